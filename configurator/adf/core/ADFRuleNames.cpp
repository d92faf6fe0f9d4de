/*
 * Defines the fixed texts shared by the ADF editor: the rule names, the mode texts, the code-type
 * names with their code bytes, and the working defaults and action placeholders of a blank rule.
 * The two working tables are filled during static initialisation through their Initialise
 * functions, which can be called again to restore them after the rule pages have overwritten them.
 * ADFCodeTypeOfCode maps a code byte back to its position in the names table.
 */
#include "adf/core/ADFRuleNames.h"

const char ADFAnyCode[] = "Any  Code";
const char ADFSelectCode[] = "Select  Code";
const char ADFAnyLength[] = "Any Length";
const char ADFEnterLength[] = "Enter Length";

// Built once by an immediately invoked lambda, so entry n is "Rule n"; for example, entry 12 is
// "Rule 12".
const std::array<std::string, ADFRuleNameCount> ADFRuleNames = [] {
    std::array<std::string, ADFRuleNameCount> names;
    for (int n = 0; n < ADFRuleNameCount; ++n)
        names[n] = "Rule " + std::to_string(n);
    return names;
}();

std::array<std::string, 6> ADFRuleDefaults;
std::array<std::string, ADFActionsPerRule> ADFActionPlaceholders;
std::string ADFActionClipboard;

void InitialiseADFRuleDefaults()
{
    // The order follows ADFRuleDefault: both code-type entries start as the any-code text, the
    // length mode as any length, the length and position as "0", and the match string empty.
    ADFRuleDefaults = {ADFAnyCode, ADFAnyCode, ADFAnyLength, "0", "", "0"};
}

std::string ADFEmptyActionText(int position)
{
    // Example: position 3 yields "3. ", with the trailing blank kept.
    return std::to_string(position) + ". ";
}

void InitialiseADFActionPlaceholders()
{
    // k runs from 1 to 20, so entry 0 holds "1. " and entry 19 holds "20. ".
    for (int k = 1; k <= ADFActionsPerRule; ++k)
        ADFActionPlaceholders[k - 1] = ADFEmptyActionText(k);
}

namespace {
// The tables hold their initial values from program start, before any window.
const bool ADFWorkingTextsInitialised = [] {
    // The mode texts copied here are constant char arrays, so they already hold their text when
    // this dynamic initialiser runs.
    InitialiseADFRuleDefaults();
    InitialiseADFActionPlaceholders();
    return true;
}();
} // namespace

// Index for index, this table lines up with ADFCodeTypeCodes.
const std::array<std::string, ADFCodeTypeCount> ADFCodeTypeNames = {
    "PDF",
    "Code 39",
    "Codabar",
    "Code 128",
    "Discrete 2 of 5",
    "IATA",
    "Interleaved 2 of 5",
    "Code 93",
    "UPC A",
    "UPC E",
    "EAN 8",
    "EAN 13",
    "Code 11",
    "Code 49",
    "MSI / Plessey",
    "EAN 128",
    "UPC E1",
    "Bookland EAN",
    "Trioptic Code 39",
    "Coupon Code",
    "Cue Code",
    "US Postal",
    "US Planet",
    "Canadian Postal",
    "UK Postal",
    "Japanese Postal",
    "Australian Postal",
    "Signature Capture",
    "Macro PDF",
    "ISBT 128",
    "ISBT 128 Concatenated",
    "Code 32",
    "Maxi Code",
    "Micro PDF",
    "Data Matrix",
    "QR Code",
    "Composite Code",
    "Dutch Postal",
    "Rss Limited",
    "Rss 14",
    "Rss Expanded",
    "Comp - CCC",
    "UPC Composite - CCAB",
};

const std::array<int, ADFCodeTypeCount> ADFCodeTypeCodes = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
    0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, -1,   -1,   0x19, 0x1A, 0x1B,
    0x1C, 0x1D, -1,   0x1F, -1,   -1,   -1,   -1,   0x23, 0x24, 0x25, 0x26, 0x27,
};

int ADFCodeTypeOfCode(int code)
{
    // This is a linear search where the first match wins. The code >= 0 test keeps a code of -1
    // from matching the entries marked -1, so ADFCodeTypeOfCode(-1) returns -1.
    for (int index = 0; index < ADFCodeTypeCount; ++index)
        if (ADFCodeTypeCodes[index] == code && code >= 0)
            return index;
    return -1;
}

// Index 0 is the any-mode text and index 1 the select or enter text, in both lists.
const std::array<std::string, 2> ADFCodeTypeModeItems = {ADFAnyCode, ADFSelectCode};
const std::array<std::string, 2> ADFLengthModeItems = {ADFAnyLength, ADFEnterLength};
