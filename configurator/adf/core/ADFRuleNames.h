#pragma once

#include <array>
#include <string>

// The fixed texts that every part of the ADF editor shares. Texts are
// std::string of Windows-1252 bytes.

constexpr int ADFCodeTypeCount = 43;
constexpr int ADFActionsPerRule = 20;
constexpr int ADFRuleNameCount = 260;

// Entry n is "Rule n"; entry 0 names no rule.
extern const std::array<std::string, ADFRuleNameCount> ADFRuleNames;

// Entries of ADFRuleDefaults and the record fields they fill.
enum ADFRuleDefault {
    ADFDefaultCodeTypeMode = 0,    // field 1
    ADFDefaultCodeTypeSummary = 1, // field 2
    ADFDefaultLengthMode = 2,      // field 46
    ADFDefaultLength = 3,          // field 47
    ADFDefaultMatchString = 4,     // field 48
    ADFDefaultPosition = 5,        // field 49
};

// The texts of a blank rule. The criteria handlers of the rule pages use them
// as working texts of the active rule, so whoever builds a blank rule gives
// them their initial values again first.
extern std::array<std::string, 6> ADFRuleDefaults;
void InitialiseADFRuleDefaults();

// Entry k - 1 is the text of an empty action position k: "1. " to "20. ".
extern std::array<std::string, ADFActionsPerRule> ADFActionPlaceholders;
void InitialiseADFActionPlaceholders();
// The empty-position text of position k, whatever the working copies hold.
std::string ADFEmptyActionText(int position);

// The code types in the order of the record's code-type fields (field 3 + i).
extern const std::array<std::string, ADFCodeTypeCount> ADFCodeTypeNames;
// The code byte of each code type in the ADF parameter block; -1 for the
// seven types that have none (a selection of them writes nothing).
extern const std::array<int, ADFCodeTypeCount> ADFCodeTypeCodes;
// The code type of a code byte, -1 when no type has that code.
int ADFCodeTypeOfCode(int code);

// The mode texts; the blanks inside them are part of the data.
extern const char ADFAnyCode[];     // "Any  Code"
extern const char ADFSelectCode[];  // "Select  Code"
extern const char ADFAnyLength[];   // "Any Length"
extern const char ADFEnterLength[]; // "Enter Length"
extern const std::array<std::string, 2> ADFCodeTypeModeItems;
extern const std::array<std::string, 2> ADFLengthModeItems;

// The action last copied by the action pop-up menu; independent of the
// system clipboard.
extern std::string ADFActionClipboard;
