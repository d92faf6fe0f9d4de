/*
 * Holds the ADF rule store with its state flags, and carries out the reset. ClearADFState deletes
 * the pages and empties the flags, budget, print lists and store. BuildBlankADFRuleOne then
 * restores the defaults and appends Rule 1 with its page, and ResetADFRules runs these two in that
 * order. Records are appended in the fixed field order that the ADFRuleField numbers assume. The
 * window is reached only through the ADFObserver callbacks, and each one is skipped when unset.
 */
#include "adf/core/ADFRuleStore.h"

#include "adf/core/ADFBudget.h"
#include "adf/core/ADFPrintLists.h"

std::vector<std::string> ADFRuleStore;
int ADFRuleCount = 0;
int ActiveADFRule = -1;
std::vector<unsigned char> ADFEncodeBuffer;
int ADFEncodeLength = 0;
std::vector<unsigned char> ADFDecodeBuffer;
std::array<std::string, 26> ADFLoadedRule;

bool ADFInitialised = false;
bool ADFModified = false;
bool ADFRuleAdded = false;
bool ADFActionInserted = false;
bool ADFLoading = false;
bool ADFRefreshing = false;

ADFModelObserver ADFObserver;
std::string ADFRuleStatusText;
std::string ADFBufferStatusText;

const char ADFResetRuleStatus[] = "Available Current Rule -> Criteria : 100 %, Action : 100 %";
const char ADFResetBufferStatus[] = "Available ADF Buffer Size  :  100 %";

std::string &ADFRuleField(int rule, int field)
{
    // The rule number counts from 1, and at() throws std::out_of_range past the store. Example:
    // rule 2, field 47 is index 70 + 47 = 117.
    return ADFRuleStore.at(static_cast<std::size_t>((rule - 1) * ADFFieldsPerRule + field));
}

void ShowADFStatusText(int panel, const std::string &text)
{
    (panel == 2 ? ADFRuleStatusText : ADFBufferStatusText) = text;
    if (ADFObserver.showStatusText)
        ADFObserver.showStatusText(panel, text);
}

void AppendBlankADFRule(int ruleNumber)
{
    // The fields go in this order: the name (0), mode (1), summary (2), 43 empty code-type fields
    // (3 to 45), length mode, length, match string, position (46 to 49), then 20 actions (50 to
    // 69), making 70. A rule number outside 0 to 259 throws through at().
    ADFRuleStore.push_back(ADFRuleNames.at(static_cast<std::size_t>(ruleNumber)));
    ADFRuleStore.push_back(ADFRuleDefaults[ADFDefaultCodeTypeMode]);
    ADFRuleStore.push_back(ADFRuleDefaults[ADFDefaultCodeTypeSummary]);
    ADFRuleStore.insert(ADFRuleStore.end(), ADFCodeTypeCount, std::string());
    ADFRuleStore.push_back(ADFRuleDefaults[ADFDefaultLengthMode]);
    ADFRuleStore.push_back(ADFRuleDefaults[ADFDefaultLength]);
    ADFRuleStore.push_back(ADFRuleDefaults[ADFDefaultMatchString]);
    ADFRuleStore.push_back(ADFRuleDefaults[ADFDefaultPosition]);
    for (const std::string &placeholder : ADFActionPlaceholders)
        ADFRuleStore.push_back(placeholder);
    // Each rule gets two size entries starting at zero, so ADFRuleSizes grows in step with the
    // records.
    ADFRuleSizes.push_back(0);
    ADFRuleSizes.push_back(0);
}

void ClearADFState(bool clearBuffers)
{
    if (ADFObserver.deleteAllRulePages)
        ADFObserver.deleteAllRulePages();
    ADFRuleCount = 0;
    ActiveADFRule = -1;

    ADFBudget.BufferFull = false;
    ADFRuleAdded = false;
    ADFModified = false;
    ADFLoading = false;
    ADFRefreshing = false;
    ADFActionInserted = false;
    ADFBudget.RuleOverheadCharged = false;
    ADFBudget.HeaderCharged = false;
    if (ADFObserver.rulesCleared)
        ADFObserver.rulesCleared();
    ADFInitialised = true;

    ADFEncodeLength = 0;
    ADFBudget.TotalBytes = 0;
    ADFBudget.RuleCriteriaBytes = 0;
    ADFBudget.RuleActionBytes = 0;
    ADFBudget.CriteriaAvailable = 0.0f;
    ADFBudget.ActionAvailable = 0.0f;
    ClearADFPrintLists();

    ADFRuleStore.clear();
    ADFRuleSizes.clear();
    if (clearBuffers) {
        ADFEncodeBuffer.clear();
        ADFDecodeBuffer.clear();
    }
}

void BuildBlankADFRuleOne(bool refreshBudget)
{
    // The defaults and placeholders are rewritten before AppendBlankADFRule copies them, because
    // the rule pages use them as working texts and may have changed them.
    InitialiseADFRuleDefaults();
    InitialiseADFActionPlaceholders();
    ADFRuleCount = 1;
    if (!ADFLimitsInForce.GenericStyleSheet) {
        ShowADFStatusText(2, ADFResetRuleStatus);
        ShowADFStatusText(3, ADFResetBufferStatus);
    }
    AppendBlankADFRule(ADFRuleCount);
    // ResetADFRules passes false here, so after a plain reset the panels keep the reset texts
    // written above.
    if (refreshBudget)
        RefreshADFBudgetDisplay();
    if (ADFObserver.createRulePage)
        ADFObserver.createRulePage(1);
    // This is set last, once the page exists; page index 0 is Rule 1.
    ActiveADFRule = 0;
}

void ResetADFRules()
{
    ClearADFState(true);
    BuildBlankADFRuleOne(false);
}

char ADFDisplayCharacter(unsigned char byte)
{
    // Example: a tab (0x09) and 0x7F both show as a blank, while bytes of 0x80 and above pass
    // through unchanged.
    return byte < 0x20 || byte == 0x7F ? ' ' : static_cast<char>(byte);
}
