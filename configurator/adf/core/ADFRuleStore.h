#pragma once

#include "adf/core/ADFRuleNames.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// All ADF rules of the open configuration, as texts: each rule is a record of
// 70 texts in ADFRuleStore, rule r (from 1, in tab order) at (r - 1) * 70.
// Nothing about a rule is kept anywhere else.

constexpr int ADFFieldsPerRule = 70;
constexpr int ADFMaxRules = 208;

// Field numbers of a rule record.
enum ADFRuleField {
    ADFFieldName = 0,
    ADFFieldCodeTypeMode = 1,    // "Any  Code" or "Select  Code"
    ADFFieldCodeTypeSummary = 2, // shown and printed only
    ADFFieldFirstCodeType = 3,   // 3 + i holds ADFCodeTypeNames[i] when selected
    ADFFieldLengthMode = 46,     // "Any Length" or "Enter Length"
    ADFFieldLength = 47,         // decimal 0 to 255
    ADFFieldMatchString = 48,    // empty: no string criterion
    ADFFieldPosition = 49,       // decimal 0 to 255
    ADFFieldFirstAction = 50,    // 49 + k holds action k
};

// The texts in use: 70 per rule.
extern std::vector<std::string> ADFRuleStore;
inline int ADFStoreUsed()
{
    return static_cast<int>(ADFRuleStore.size());
}
extern int ADFRuleCount;
// The 0-based index of the active rule page; the rule pages keep it in step
// with the page control.
extern int ActiveADFRule;

// Field f of rule r (r from 1).
std::string &ADFRuleField(int rule, int field);

// The encoded ADFParameterBlock, head included, and its payload length.
extern std::vector<unsigned char> ADFEncodeBuffer;
extern int ADFEncodeLength;
// Where the image hands a payload to the decoder.
extern std::vector<unsigned char> ADFDecodeBuffer;

// Entries of ADFLoadedRule, the rule the decoder is building; a rule page
// built while ADFLoading is set fills its controls from it.
enum ADFLoadedField {
    ADFLoadedCodeTypeMode = 0,
    ADFLoadedCodeTypeSummary = 1,
    ADFLoadedLengthMode = 2,
    ADFLoadedLength = 3,
    ADFLoadedMatchString = 4,
    ADFLoadedPosition = 5,
    ADFLoadedFirstAction = 6, // 5 + k holds action k
};
extern std::array<std::string, 26> ADFLoadedRule;

// Change flags (they take part in the save questions) and state flags.
extern bool ADFInitialised;    // set by every reset
extern bool ADFModified;       // a rule was edited since the last reset or save
extern bool ADFRuleAdded;      // a rule was added since the last reset or save
extern bool ADFActionInserted; // an action was inserted since the last reset or save
extern bool ADFLoading;        // the decoder is building rules and pages
extern bool ADFRefreshing;     // the move dialog is rewriting the pages

// How the model reaches the window without knowing it. The window sets the
// members it serves; any member left empty is passed over.
struct ADFModelObserver {
    // Delete every rule page with its tab (a reset, the start of a decode).
    std::function<void()> deleteAllRulePages;
    // Build the page of rule ruleNumber, which is already in the store; while
    // ADFLoading is set it shows ADFLoadedRule.
    std::function<void(int ruleNumber)> createRulePage;
    // The budget texts of status-bar panels 2 and 3.
    std::function<void(int panel, const std::string &text)> showStatusText;
    // The rules were reset or are being rebuilt: dialogs drop their markers
    // (the code-type dialog's fresh-select marker).
    std::function<void()> rulesCleared;
};
extern ADFModelObserver ADFObserver;

// The last texts written to status-bar panels 2 and 3.
extern std::string ADFRuleStatusText;
extern std::string ADFBufferStatusText;
// Writes panel 2 or 3 and tells the observer.
void ShowADFStatusText(int panel, const std::string &text);

// Appends the blank record of rule ruleNumber and its (0, 0) size pair.
void AppendBlankADFRule(int ruleNumber);

// Returns the ADF state to one blank Rule 1 with its page.
void ResetADFRules();

// The character a rule page shows for a byte of a decoded text: a blank for
// control bytes; the stored text keeps the byte itself.
char ADFDisplayCharacter(unsigned char byte);

// The reset texts of panels 2 and 3.
extern const char ADFResetRuleStatus[];   // "Available Current Rule -> Criteria : 100 %, Action : 100 %"
extern const char ADFResetBufferStatus[]; // "Available ADF Buffer Size  :  100 %"

// The parts of the reset that the decoder shares: deleting the pages and
// clearing the rules, the budget and the print lists (the buffers only when
// clearBuffers is set: a decoded payload may lie there); and building the
// blank Rule 1 with its page, refreshing the budget texts after its record
// when refreshBudget is set.
void ClearADFState(bool clearBuffers);
void BuildBlankADFRuleOne(bool refreshBudget);
