/*
 * Builds the fixed parameter lists during static initialisation: four rule sets, the 33
 * control-character names for bytes 0x00 to 0x20, and seven key families. Each list holds parallel
 * item texts and names plus a code base. The item texts put the code in front of the name, and
 * only the names go into action texts. The Position, Code and PositionOfCode lookups translate
 * between a name, its list position and its code. ADFKeyCatalogue picks a key family by its
 * catalogue digit, which is also the first character of each of that family's item texts.
 */
#include "adf/core/ADFCatalogues.h"

#include <cstdio>

int ADFCatalogue::Position(const std::string &name) const
{
    // Linear search, so a duplicated name resolves to its first position.
    for (int position = 0; position < Count(); ++position)
        if (names[position] == name)
            return position;
    return -1;
}

int ADFCatalogue::Code(int position) const
{
    // Example: in the ALT catalogue (base 64), position 1 has code 65; a position of Count() or
    // beyond gives -1.
    return position >= 0 && position < Count() ? position + base : -1;
}

int ADFCatalogue::PositionOfCode(int code) const
{
    const int position = code - base;
    return position >= 0 && position < Count() ? position : -1;
}

namespace {

// A key item: the catalogue digit, the key byte in three decimal digits, six
// blanks, the name ("2065      <ALT -A>").
std::string KeyItem(int digit, int keyByte, const std::string &name)
{
    // Three digits for the key byte keep the codes the same width: digit 3 with byte 5 gives
    // "3005".
    char code[16];
    std::snprintf(code, sizeof code, "%d%03d", digit, keyByte);
    return code + std::string("      ") + name;
}

ADFCatalogue KeyCatalogue(int digit, int base, std::vector<std::string> names)
{
    ADFCatalogue catalogue;
    catalogue.base = base;
    catalogue.digit = digit;
    // The items are built from names before names is moved into the catalogue; in the other order
    // the loop would read a moved-from vector.
    for (int position = 0; position < static_cast<int>(names.size()); ++position)
        catalogue.items.push_back(KeyItem(digit, position + base, names[position]));
    catalogue.names = std::move(names);
    return catalogue;
}

std::vector<std::string> Bracketed(char first, char last, const std::string &lead)
{
    std::vector<std::string> names;
    // Inclusive on both ends: 'A' to 'Z' gives 26 names.
    for (char c = first; c <= last; ++c)
        names.push_back("<" + lead + c + ">");
    return names;
}

std::vector<std::string> Numbered(const std::string &lead, int first, int last)
{
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n)
        names.push_back("<" + lead + std::to_string(n) + ">");
    return names;
}

ADFCatalogue BuildRuleSets()
{
    ADFCatalogue catalogue;
    // Rule set n has code n, and items and names differ only in case. The decoder takes the name
    // at position set - 1 for a set of 1 to 4.
    catalogue.base = 1;
    for (int set = 1; set <= 4; ++set) {
        catalogue.items.push_back("RULE   SET   " + std::to_string(set));
        catalogue.names.push_back("rule   set   " + std::to_string(set));
    }
    return catalogue;
}

ADFCatalogue BuildSpecialChars()
{
    static const char *const names[] = {
        "<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>", "<BS>",  "<TAB>", "<LF>",
        "<VT>",  "<FF>",  "<CR>",  "<S0>",  "<S1>",  "<DLE>", "<DC1>", "<DC2>", "<DC3>", "<DC4>", "<NAK>",
        "<SYN>", "<ETB>", "<CAN>", "<EM>",  "<SUB>", "<ESC>", "<FS>",  "<GS>",  "<RS>",  "<US>",  "<SP>",
    };
    ADFCatalogue catalogue;
    // One name per byte from 0x00 to 0x20, with base 0, so position equals byte. For example, 0x0D
    // gives the item "0D", ten blanks, then "<CR>".
    for (int code = 0; code <= 0x20; ++code) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", code);
        catalogue.items.push_back(hex + std::string(10, ' ') + names[code]);
        catalogue.names.push_back(names[code]);
    }
    return catalogue;
}

ADFCatalogue BuildAsciiKeys()
{
    std::vector<std::string> names = {"<CTRL2>"};
    for (const std::string &name : Bracketed('A', 'Z', "CTRL"))
        names.push_back(name);
    for (const char *name : {"<CTRL[>", "<CTRL>", "<CTRL]>", "<CTRL6>", "<CTRL->", "<Space>", "<!>", "<''>"})
        names.push_back(name);
    // The 35 names before this loop fill positions 0 to 34, so from here each printable byte lands
    // at the position equal to its own value, and "<UNDEFINED>" takes 127.
    for (int byte = 35; byte <= 126; ++byte) {
        if (byte == 38)
            names.push_back("<&&>");
        else if (byte == 96)
            names.push_back("<\x91>"); // left single quotation mark in place of the grave accent
        else
            names.push_back(std::string("<") + static_cast<char>(byte) + ">");
    }
    names.push_back("<UNDEFINED>");
    ADFCatalogue catalogue = KeyCatalogue(1, 0, std::move(names));
    // The two items that differ from the rule.
    catalogue.items[38] = "1038      <&>";
    catalogue.items[0x7B] = "1123\t   <{>";
    return catalogue;
}

ADFCatalogue BuildAltKeys()
{
    std::vector<std::string> names = {"<ALT -2>"};
    for (const std::string &name : Bracketed('A', 'Z', "ALT -"))
        names.push_back(name);
    for (const char *name : {"<ALT -[>", "<ALT ->", "<ALT -]>", "<ALT -6>", "<ALT -->"})
        names.push_back(name);
    // Base 64 puts "<ALT -2>" at code 64 and the 32 names at codes 64 to 95.
    return KeyCatalogue(2, 64, std::move(names));
}

ADFCatalogue BuildCommandKeys()
{
    std::vector<std::string> names = {"<PA1>", "<PA2>"};
    for (const std::string &name : Numbered("CMD", 1, 10))
        names.push_back(name);
    // Yen, pound, currency, not, degree, one half, pilcrow, section, bar,
    // per mille (Windows-1252).
    for (const char *name :
         {"<\xA5>", "<\xA3>", "<\xA4>", "<\xAC>", "<\xB0>", "<\xBD>", "<\xB6>", "<\xA7>", "<|>", "<\x89>"})
        names.push_back(name);
    // 22 names with codes 1 to 22.
    return KeyCatalogue(3, 1, std::move(names));
}

ADFCatalogue BuildNumericKeys()
{
    std::vector<std::string> names = {"<*>", "<+>", "<UNDEFINED>", "<->", "<.>", "</>"};
    for (const std::string &name : Bracketed('0', '9', ""))
        names.push_back(name);
    for (const char *name : {"<Enter>", "<NumLock>", "<00>"})
        names.push_back(name);
    // Base 42 gives each named character its ASCII value: "<*>" is 42, "<0>" is 48 and "<9>" is
    // 57. "<Enter>", "<NumLock>" and "<00>" follow at 58 to 60.
    return KeyCatalogue(6, 42, std::move(names));
}

ADFCatalogue BuildExtendedKeys()
{
    return KeyCatalogue(7, 1,
                        {"<Break>", "<Delete>", "<PageUp>", "<End>", "<PageDown>", "<Pause>", "<ScrollLock>",
                         "<Backspace>", "<TAB>", "<PrintScreen>", "<Insert>", "<Home>", "<Enter>", "<Escape>",
                         "<UpArrow>", "<DownArrow>", "<LeftArrow>", "<RightArrow>", "<BackTab>"});
}

} // namespace

// All are defined in this one file, so they are constructed in this order.
const ADFCatalogue RuleSetCatalogue = BuildRuleSets();
const ADFCatalogue SpecialCharCatalogue = BuildSpecialChars();
const ADFCatalogue AsciiKeyCatalogue = BuildAsciiKeys();
// PF1 to PF30 take codes 1 to 30 under digit 4; F1 to F39 below take codes 1 to 39 under digit 5.
const ADFCatalogue PFKeyCatalogue = KeyCatalogue(4, 1, Numbered("PF", 1, 30));
const ADFCatalogue AltKeyCatalogue = BuildAltKeys();
const ADFCatalogue CommandKeyCatalogue = BuildCommandKeys();
const ADFCatalogue FunctionKeyCatalogue = KeyCatalogue(5, 1, Numbered("F", 1, 39));
const ADFCatalogue NumericKeyCatalogue = BuildNumericKeys();
const ADFCatalogue ExtendedKeyCatalogue = BuildExtendedKeys();

const ADFCatalogue *ADFKeyCatalogue(int digit)
{
    // Each case matches the digit its builder passed to KeyCatalogue, and the decoder uses the
    // same digit after the action nibble 4.
    switch (digit) {
    case 1:
        return &AsciiKeyCatalogue;
    case 2:
        return &AltKeyCatalogue;
    case 3:
        return &CommandKeyCatalogue;
    case 4:
        return &PFKeyCatalogue;
    case 5:
        return &FunctionKeyCatalogue;
    case 6:
        return &NumericKeyCatalogue;
    case 7:
        return &ExtendedKeyCatalogue;
    default:
        return nullptr;
    }
}
