/*
 * Formats, renumbers and reads back the action texts of ADF rules. The ADFActionKinds table gives
 * each kind its dialog and decoder wording, its suffixes, its parameter kind and its key
 * catalogue. Parsing drops blanks and grows a single word one character at a time. The word must
 * first equal a family word such as "Send" and then one of that family's keywords, whose opening
 * nibbles a reader chosen by the kind's parameter extends. Any failure leaves the action with kind
 * -1 and no nibbles.
 */
#include "adf/core/ADFActionText.h"

#include "adf/core/ADFCatalogues.h"

#include <string_view>

// Example: position 9 gives "9." and 15 blanks, 17 characters; position 12 gives "12." and 13
// blanks, 16 characters.
std::string ADFNumberPrefix(int position)
{
    return std::to_string(position) + "." + std::string(position <= 9 ? 15 : 13, ' ');
}

std::string RenumberADFActionText(const std::string &text, int position)
{
    // The first 14 characters are taken as the old prefix. Example: "3." with 15 blanks and "Beep
    // once" has its first non-blank after 14 at index 17, so position 10 gives "10.", 13 blanks
    // and "Beep   once". A text of 14 characters or fewer gives the bare prefix.
    const std::size_t words = text.size() > 14 ? text.find_first_not_of(' ', 14) : std::string::npos;
    return ADFNumberPrefix(position) + (words == std::string::npos ? std::string() : text.substr(words));
}

std::string ShiftADFActionText(const std::string &text, int position)
{
    const std::size_t point = text.find('.');
    // A text without a point comes back unchanged.
    if (point == std::string::npos)
        return text;
    // A text that is only the number, the point and one blank, such as "4. ", keeps that short
    // form: position 5 gives "5. ".
    if (text.size() == point + 2 && text[point + 1] == ' ')
        return std::to_string(position) + ". ";
    // Example: "9." with 15 blanks and words, shifted to 10, gives "10." with the same 15 blanks.
    return std::to_string(position) + text.substr(point);
}

std::string ADFQuotedCharacter(char character)
{
    // Example: 'x' gives "''x''", five characters, the form that ReadQuoted expects.
    return std::string("''") + character + "''";
}

using PK = ADFParameterKind;

// Each row holds the list item, the dialog's words, the decoder's words, the two suffixes, the
// parameter kind and the key catalogue digit. The dialog and decoder forms differ only in blanks,
// which the parser drops, except in the last row, which only the decoder fills.
const ADFActionKind ADFActionKinds[ADFDialogActionCount + 1] = {
    {"Skip ahead", "Skip   ahead   ", "Skip   ahead   ", "   character(s)", "  character(s)", PK::Count, 0},
    {"Skip back", "Skip   back   ", "Skip   back   ", "   character(s)", "  character(s)", PK::Count, 0},
    {"Skip to start", "Skip   to   start", "Skip   to   start", "", "", PK::None, 0},
    {"Send next", "Send   next   ", "Send   next   ", "   character(s)", "  character(s)", PK::Count, 0},
    {"Send up to", "Send   up to   ", "Send   up  to   ", "", "", PK::Character, 0},
    {"Send all that remains", "Send   all   that   remains", "Send   all   that   remains", "", "", PK::None, 0},
    {"Send pause", "Send   pause", "Send   pause", "", "", PK::None, 0},
    {"Move to", "Move  to   ", "Move   to   ", "", "", PK::Character, 0},
    {"Move past a ", "Move   past   a   ", "Move   past   a   ", "", "", PK::QuotedOnly, 0},
    {"Remove all spaces", "Remove   all   spaces", "Remove   all   spaces", "", "", PK::None, 0},
    {"Crunch all spaces", "Crunch   all   spaces", "Crunch   all   spaces", "", "", PK::None, 0},
    {"Stop space removal", "Stop   space   removal", "Stop   space   removal", "", "", PK::None, 0},
    {"Remove leading zeros", "Remove   leading   zeros", "Remove   leading   zeros", "", "", PK::None, 0},
    {"Stop zero removal", "Stop   zero   removal", "Stop   zero   removal", "", "", PK::None, 0},
    {"Stop pad spaces", "Stop   pad   spaces", "Stop   pad   spaces", "", "", PK::None, 0},
    {"Stop pad zeros ", "Stop   pad   zeros", "Stop   pad   zeros", "", "", PK::None, 0},
    {"Pad data with spaces", "Pad   spaces   to   length   ", "Pad   spaces   to   length   ", "", "", PK::Count, 0},
    {"Pad data with zeros", "Pad   zeros   to   length   ", "Pad   zeros   to   length   ", "", "", PK::Count, 0},
    {"Enable rule set", "Turn   on   ", "Turn   on   ", "", "", PK::RuleSet, 0},
    {"Disable rule set", "Turn   off   ", "Turn   off   ", "", "", PK::RuleSet, 0},
    {"Send Alt key", "Send   alt   key   ", "Send   alt   key   ", "", "", PK::Key, 2},
    {"Send Ascii key", "Send   ascii   key   ", "Send   ascii   key   ", "", "", PK::Key, 1},
    {"Send Command key", "Send   other   key   ", "Send   other   key   ", "", "", PK::Key, 3},
    {"Send Extended key", "Send   extended   key   ", "Send   extended   key   ", "", "", PK::Key, 7},
    {"Send Function key", "Send   function   key   ", "Send   function   key   ", "", "", PK::Key, 5},
    {"Send Numeric key", "Send   numeric   key   ", "Send   numeric   key   ", "", "", PK::Key, 6},
    {"Send Special key", "Send   pf   key   ", "Send   pf   key   ", "", "", PK::Key, 4},
    {"Beep once", "Beep   once", "Beep   once", "", "", PK::None, 0},
    {"Beep twice", "Beep   twice", "Beep   twice", "", "", PK::None, 0},
    {"Beep thrice", "Beep   thrice", "Beep   thrice", "", "", PK::None, 0},
    {"", "", "Send   value   ", "", "", PK::Value, 0},
};

bool ReadADFDecimal(const std::string &text, int &value)
{
    // Empty text fails.
    if (text.empty())
        return false;
    int result = 0;
    for (char c : text) {
        // Any character other than a digit fails, blanks and signs included.
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
        // Holding the sum at 65535 after each digit keeps it from overflowing int; "70000" reads
        // as 65535.
        if (result > 65535)
            result = 65535;
    }
    value = result;
    return true;
}

using namespace ADFKind;

namespace {

// A keyword of a family: the action's words without blanks, its kind and the
// nibbles that open its code.
struct Keyword {
    // Compared with the blank-free word gathered so far.
    std::string_view word;
    int kind;
    // The parameter's nibbles are appended after these.
    std::vector<unsigned char> nibbles;
};

struct Family {
    std::string_view word;
    std::vector<Keyword> keywords;
};

const std::vector<Family> &Families()
{
    // Built once, on the first call. Each Turn keyword includes the rule-set number, so eight
    // keywords cover on and off for sets 1 to 4. Stop pad spaces and Stop pad zeros open like
    // their Pad actions, followed by a zero byte.
    static const std::vector<Family> families = {
        {"Skip",
         {{"Skipahead", SkipAhead, {3, 3}}, {"Skipback", SkipBack, {3, 4}}, {"Skiptostart", SkipToStart, {3, 1}}}},
        {"Send",
         {{"Sendnext", SendNext, {1, 0}},
          {"Sendupto", SendUpTo, {1, 1}},
          {"Sendvalue", SendValue, {7}},
          {"Sendpause", SendPause, {8}},
          {"Sendallthatremains", SendAllThatRemains, {0}},
          {"Sendasciikey", SendAsciiKey, {4, 1}},
          {"Sendaltkey", SendAltKey, {4, 2}},
          {"Sendotherkey", SendOtherKey, {4, 3}},
          {"Sendpfkey", SendPFKey, {4, 4}},
          {"Sendfunctionkey", SendFunctionKey, {4, 5}},
          {"Sendnumerickey", SendNumericKey, {4, 6}},
          {"Sendextendedkey", SendExtendedKey, {4, 7}}}},
        {"Move", {{"Moveto", MoveTo, {3, 0}}, {"Movepasta", MovePastA, {3, 5}}}},
        {"Remove", {{"Removeallspaces", RemoveAllSpaces, {6, 0}}, {"Removeleadingzeros", RemoveLeadingZeros, {6, 4}}}},
        {"Stop",
         {{"Stopspaceremoval", StopSpaceRemoval, {6, 2}},
          {"Stoppadspaces", StopPadSpaces, {6, 3, 0, 0}},
          {"Stopzeroremoval", StopZeroRemoval, {6, 5}},
          {"Stoppadzeros", StopPadZeros, {6, 6, 0, 0}}}},
        {"Pad", {{"Padspacestolength", PadSpaces, {6, 3}}, {"Padzerostolength", PadZeros, {6, 6}}}},
        {"Turn",
         {{"Turnonruleset1", TurnOn, {9, 1, 1}},
          {"Turnonruleset2", TurnOn, {9, 2, 1}},
          {"Turnonruleset3", TurnOn, {9, 3, 1}},
          {"Turnonruleset4", TurnOn, {9, 4, 1}},
          {"Turnoffruleset1", TurnOff, {9, 1, 0}},
          {"Turnoffruleset2", TurnOff, {9, 2, 0}},
          {"Turnoffruleset3", TurnOff, {9, 3, 0}},
          {"Turnoffruleset4", TurnOff, {9, 4, 0}}}},
        {"Beep",
         {{"Beeponce", BeepOnce, {0xA, 0, 1}},
          {"Beeptwice", BeepTwice, {0xA, 0, 2}},
          {"Beepthrice", BeepThrice, {0xA, 0, 3}}}},
    };
    return families;
}

void AppendByte(std::vector<unsigned char> &nibbles, int value)
{
    // High nibble first: 0x41 gives 4 and then 1.
    nibbles.push_back(static_cast<unsigned char>((value >> 4) & 0x0F));
    nibbles.push_back(static_cast<unsigned char>(value & 0x0F));
}

std::size_t SkipBlanks(const std::string &text, std::size_t at)
{
    // Returns text.size() when only blanks remain.
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at;
}

// Two apostrophes, the character, two apostrophes, from the first non-blank
// character at or after at.
bool ReadQuoted(const std::string &text, std::size_t at, char &character)
{
    at = SkipBlanks(text, at);
    // Five characters are needed from the first non-blank. The middle one is taken whatever it is,
    // so it can be a blank or an apostrophe.
    if (text.size() < at + 5)
        return false;
    if (text.compare(at, 2, "''") != 0 || text.compare(at + 3, 2, "''") != 0)
        return false;
    character = text[at + 2];
    return true;
}

// A name from its "<" to the ">" that completes a name of the catalogue;
// a ">" that completes none is collected and the reading goes on, so "<>>"
// is found at its second ">". Characters before the "<" are passed over.
int ReadName(const std::string &text, std::size_t at, const ADFCatalogue &catalogue, std::string &name)
{
    // -1 when no "<" follows at.
    const std::size_t open = text.find('<', at);
    if (open == std::string::npos)
        return -1;
    for (std::size_t close = text.find('>', open + 1); close != std::string::npos; close = text.find('>', close + 1)) {
        // The compared text runs from the "<" to this ">" inclusive, and the returned name keeps
        // both brackets.
        const int position = catalogue.Position(text.substr(open, close - open + 1));
        if (position >= 0) {
            name = text.substr(open, close - open + 1);
            return position;
        }
    }
    // When no ">" completes a name, the result is -1 and name is left as it was.
    return -1;
}

// The count of Skip ahead, Skip back and Send next: the non-blank characters
// up to the first "c"; of the pad actions: every non-blank character to the
// end of the text.
bool ReadCount(const std::string &text, std::size_t at, bool toEnd, std::string &digits, int &value)
{
    // digits is cleared first and keeps what was gathered even when the read fails.
    digits.clear();
    bool ended = toEnd;
    for (; at < text.size(); ++at) {
        // Example: "   12   character(s)" gathers "12" up to the "c" and reads 12. Blanks between
        // digits are dropped, so "1 2" also reads 12. A count that is not a pad count and has no
        // "c" fails.
        if (!toEnd && text[at] == 'c') {
            ended = true;
            break;
        }
        if (text[at] != ' ')
            digits += text[at];
    }
    // Pad counts end at the end of the text without a "c"; in either case the digits must read as
    // a decimal.
    return ended && ReadADFDecimal(digits, value);
}

void ReadParameter(const std::string &text, std::size_t at, const Keyword &keyword, ADFParsedAction &action)
{
    // A copy is extended, so a failed read leaves the action without nibbles.
    std::vector<unsigned char> nibbles = keyword.nibbles;
    const ADFActionKind &kind = ADFActionKinds[keyword.kind];
    switch (kind.parameter) {
    case ADFParameterKind::Count: {
        int value = 0;
        // Pad spaces and Pad zeros read to the end of the text; the other counts stop at "c".
        if (!ReadCount(text, at, keyword.kind == PadSpaces || keyword.kind == PadZeros, action.parameter, value))
            return;
        // Only the low byte is kept: 300 becomes 44, nibbles 2 and 12.
        AppendByte(nibbles, value & 0xFF);
        break;
    }
    case ADFParameterKind::Character:
    case ADFParameterKind::QuotedOnly: {
        const std::size_t start = SkipBlanks(text, at);
        char character = 0;
        // The quoted form is tried first, so a quoted "<" is taken as the character itself.
        if (ReadQuoted(text, start, character)) {
            action.parameter = std::string(1, character);
            // Example: 'A' is byte 0x41 and is appended as nibbles 4 and 1.
            AppendByte(nibbles, static_cast<unsigned char>(character));
        } else if (kind.parameter == ADFParameterKind::Character && start < text.size() && text[start] == '<') {
            // Reached only for Character kinds whose first non-blank is "<"; the special
            // character's catalogue code replaces the byte.
            const int position = ReadName(text, start, SpecialCharCatalogue, action.parameter);
            if (position < 0)
                return;
            AppendByte(nibbles, SpecialCharCatalogue.Code(position));
        } else {
            return;
        }
        break;
    }
    case ADFParameterKind::Value: {
        char digit = 0;
        // The value is a single nibble, so '3' appends 3 and '7' fails.
        if (!ReadQuoted(text, at, digit) || digit < '1' || digit > '6')
            return;
        action.parameter = std::string(1, digit);
        nibbles.push_back(static_cast<unsigned char>(digit - '0'));
        break;
    }
    case ADFParameterKind::Key: {
        const ADFCatalogue &catalogue = *ADFKeyCatalogue(kind.keyCatalogueDigit);
        const int position = ReadName(text, at, catalogue, action.parameter);
        if (position < 0)
            return;
        AppendByte(nibbles, catalogue.Code(position));
        break;
    }
    case ADFParameterKind::RuleSet:
        // Nothing after the keyword is read: the set number comes from the keyword's second
        // nibble, so "Turnonruleset3" gives "3".
        action.parameter = std::string(1, static_cast<char>('0' + nibbles[1]));
        break;
    case ADFParameterKind::None:
        break;
    }
    // Reached only when the parameter was read; every early return above leaves kind -1 and no
    // nibbles.
    action.kind = keyword.kind;
    action.nibbles = std::move(nibbles);
}

} // namespace

ADFParsedAction ParseADFActionText(const std::string &text)
{
    ADFParsedAction action;
    std::string word;
    const Family *family = nullptr;
    // The first four characters belong to the number prefix and are passed over.
    for (std::size_t at = 4; at < text.size(); ++at) {
        if (text[at] == ' ')
            continue;
        word += text[at];
        // Once a family is chosen, each added character is tried against its keywords, and the
        // first equal keyword ends the parse.
        if (family) {
            for (const Keyword &keyword : family->keywords)
                if (word == keyword.word) {
                    ReadParameter(text, at + 1, keyword, action);
                    return action;
                }
            continue;
        }
        // "Crunchallspaces" has no family and is checked only while no family is chosen.
        if (word == "Crunchallspaces") {
            action.kind = CrunchAllSpaces;
            action.nibbles = {6, 1};
            return action;
        }
        // A family is chosen once the gathered word equals its word, such as "Send" after four
        // non-blank characters.
        for (const Family &candidate : Families())
            if (word == candidate.word)
                family = &candidate;
    }
    // A text whose words never reach a keyword returns kind -1 and no nibbles.
    return action;
}
