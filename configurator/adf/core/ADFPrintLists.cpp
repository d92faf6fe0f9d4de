/*
 * Holds the two print lists and builds them from the rule store. One is a readable listing of each
 * stored rule's fields. The other is a barcode list of caption and data pairs that spell each
 * rule's criteria and actions as nibble strings, each rule opened by its name and a count. Both
 * walk the rules from the last stored down to Rule 1 and end by setting their count to the list's
 * size. ClearADFPrintLists empties both.
 */
#include "adf/core/ADFPrintLists.h"

#include "adf/core/ADFActionText.h"
#include "adf/core/ADFRuleStore.h"

#include <algorithm>

std::vector<std::string> ADFPrintText;
int ADFPrintTextCount = 0;
std::vector<std::string> ADFBarcodeList;
int ADFBarcodeListCount = 0;

void ClearADFPrintLists()
{
    ADFPrintText.clear();
    ADFPrintTextCount = 0;
    ADFBarcodeList.clear();
    ADFBarcodeListCount = 0;
}

using namespace ADFKind;

namespace {

int StoredRules()
{
    // The smaller of the rule count and the whole rules the store holds. A count of 5 with fields
    // for 3.5 rules gives 3, so no field past the store is read.
    return std::min(ADFRuleCount, ADFStoreUsed() / ADFFieldsPerRule);
}

// The seven code types the scanner cannot select by code print no line.
bool Printable(int codeType)
{
    // A negative code means the code type has no selection code.
    return ADFCodeTypeCodes[static_cast<std::size_t>(codeType)] >= 0;
}

const char HexDigits[] = "0123456789ABCDEF";

std::string Hex2(int value)
{
    // Two uppercase hex digits of the low byte: 300 gives "2C".
    return {HexDigits[(value >> 4) & 0x0F], HexDigits[value & 0x0F]};
}

// "6C1" or "6A1", the digit count, the digits.
std::string BarcodeData(const char *prefix, const std::vector<unsigned char> &nibbles)
{
    // The prefix "6A1" with nibbles 3, 0, 5 gives "6A13305".
    std::string data = prefix + std::to_string(nibbles.size());
    for (unsigned char nibble : nibbles)
        data += HexDigits[nibble & 0x0F];
    return data;
}

int DecimalByte(const std::string &text)
{
    int value = 0;
    // An unreadable text gives 0, and a value above 255 keeps only its low byte, so 300 gives 44.
    return ReadADFDecimal(text, value) ? value & 0xFF : 0;
}

// The readable caption of a parsed action, built from its kind and its parameter text.
std::string ActionCaption(const ADFParsedAction &action)
{
    const std::string &p = action.parameter;
    switch (action.kind) {
    case SkipAhead:
        return "Skip Ahead " + p + " character(s)";
    case SkipBack:
        return "Skip back " + p + " character(s)";
    case SendNext:
        return "Send next " + p + " character(s)";
    case SendUpTo:
        return "Send up to " + p + " character(s)";
    case MoveTo:
        return "Move to " + p + " character(s)";
    case MovePastA:
        // An empty parameter is shown as a blank.
        return "Move past a " + ADFQuotedCharacter(p.empty() ? ' ' : p[0]);
    case StopPadZeros:
        return "Stop pad zeros";
    case PadSpaces:
        return "Pad spaces to length " + p;
    case PadZeros:
        return "Pad zeros to length " + p;
    case TurnOn:
        return "Turn on Rule set " + p;
    case TurnOff:
        // The caption of rule set 1 has two blanks before "set".
        return p == "1" ? "Turn off Rule  set 1" : "Turn off Rule set " + p;
    case SendAltKey:
        return "Send alt key " + p;
    case SendAsciiKey:
        return "Send ascii key " + p;
    case SendOtherKey:
        return "Send other key " + p;
    case SendExtendedKey:
        return "Send extended key " + p;
    case SendFunctionKey:
        return "Send function key " + p;
    case SendNumericKey:
        return "Send numeric key " + p;
    case SendPFKey:
        return "Send pf key " + p;
    case SendValue:
        return "Send value '" + p + "'";
    default:
        // The kinds without a parameter print their list entry's words.
        return ADFActionKinds[action.kind].listItem;
    }
}

} // namespace

void BuildADFPrintText()
{
    ADFPrintText.clear();
    // Rules go in from the highest stored number down.
    for (int rule = StoredRules(); rule >= 1; --rule) {
        ADFPrintText.push_back(ADFRuleNames[static_cast<std::size_t>(rule)]);
        ADFPrintText.push_back("Criteria ");
        ADFPrintText.push_back(" ");
        ADFPrintText.push_back("Code Type: " + ADFRuleField(rule, ADFFieldCodeTypeMode));
        ADFPrintText.push_back("Code Type selected: " + ADFRuleField(rule, ADFFieldCodeTypeSummary));
        for (int i = 0; i < ADFCodeTypeCount; ++i) {
            const std::string &name = ADFCodeTypeNames[static_cast<std::size_t>(i)];
            // A code type prints only when its field holds its own name and it has a selection
            // code.
            if (!Printable(i) || ADFRuleField(rule, ADFFieldFirstCodeType + i) != name)
                continue;
            ADFPrintText.push_back("     " + (name == "UPC Composite - CCAB" ? std::string("UPC Composite") : name) +
                                   ":   Enable");
        }
        ADFPrintText.push_back("Code Length: " + ADFRuleField(rule, ADFFieldLengthMode) +
                               "  , Code Value: " + ADFRuleField(rule, ADFFieldLength));
        ADFPrintText.push_back("String: " + ADFRuleField(rule, ADFFieldMatchString));
        ADFPrintText.push_back("String at position: " + ADFRuleField(rule, ADFFieldPosition));
        ADFPrintText.push_back(" ");
        ADFPrintText.push_back("Action ");
        ADFPrintText.push_back(" ");
        // Every action field is printed, the blank ones too.
        for (int k = 1; k <= ADFActionsPerRule; ++k)
            ADFPrintText.push_back(ADFRuleField(rule, ADFFieldFirstAction + k - 1));
        ADFPrintText.push_back(" ");
        ADFPrintText.push_back(" ");
    }
    ADFPrintTextCount = static_cast<int>(ADFPrintText.size());
}

void BuildADFBarcodeList()
{
    ADFBarcodeList.clear();
    for (int rule = StoredRules(); rule >= 1; --rule) {
        ADFBarcodeList.push_back(ADFRuleField(rule, ADFFieldName));
        // A placeholder for the number of entries that follow the rule's name, filled in once the
        // rule is done.
        const std::size_t countEntry = ADFBarcodeList.size();
        ADFBarcodeList.emplace_back();
        auto append = [](const std::string &caption, const std::string &data) {
            ADFBarcodeList.push_back(caption);
            ADFBarcodeList.push_back(data);
        };
        // Code types are listed only when the rule is not on Any Code.
        if (ADFRuleField(rule, ADFFieldCodeTypeMode) != ADFAnyCode)
            for (int i = 0; i < ADFCodeTypeCount; ++i) {
                const std::string &name = ADFCodeTypeNames[static_cast<std::size_t>(i)];
                // Each ticked code type gives the nibble D and its code byte, so a code 0x1A gives
                // "6C13D1A".
                if (Printable(i) && ADFRuleField(rule, ADFFieldFirstCodeType + i) == name)
                    append(name, "6C13D" + Hex2(ADFCodeTypeCodes[static_cast<std::size_t>(i)]));
            }
        // The length criterion is the nibble 7 and the length byte, so a length of 12 gives
        // "6C1370C".
        if (ADFRuleField(rule, ADFFieldLengthMode) != ADFAnyLength)
            append("Code Length: " + ADFRuleField(rule, ADFFieldLength),
                   "6C137" + Hex2(DecimalByte(ADFRuleField(rule, ADFFieldLength))));
        const std::string &match = ADFRuleField(rule, ADFFieldMatchString);
        if (!match.empty()) {
            const std::string &position = ADFRuleField(rule, ADFFieldPosition);
            // The nibble count is 5 plus 2 per character: the 9, two nibbles of position, two of
            // length and two per character. "AB" at position 3 gives "6C1" "9" "9" "03" "02"
            // "4142".
            std::string data = "6C1" + std::to_string(5 + 2 * match.size()) + "9" + Hex2(DecimalByte(position)) +
                               Hex2(static_cast<int>(match.size() & 0xFF));
            for (char c : match)
                data += Hex2(static_cast<unsigned char>(c));
            append("String: " + match + "  , Starting at position: " + position, data);
        }
        for (int k = 1; k <= ADFActionsPerRule; ++k) {
            const ADFParsedAction action = ParseADFActionText(ADFRuleField(rule, ADFFieldFirstAction + k - 1));
            // Only an action that yields nibbles gets a caption and data.
            if (action.Yields())
                append(ActionCaption(action), BarcodeData("6A1", action.nibbles));
        }
        // The count becomes the number of strings after it, two per criterion or action, so two
        // code types and one action give 6.
        ADFBarcodeList[countEntry] = std::to_string(ADFBarcodeList.size() - countEntry - 1);
    }
    ADFBarcodeListCount = static_cast<int>(ADFBarcodeList.size());
}
