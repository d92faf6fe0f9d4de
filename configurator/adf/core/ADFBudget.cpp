/*
 * Keeps a running byte estimate of the rule set against the buffer, criteria and action limits
 * handed in through SetADFBudgetLimits. Each cost call loads the target rule's pair from
 * ADFRuleSizes into ADFBudget and adjusts TotalBytes and that rule's section. It then decides
 * acceptance, clamps negatives, recomputes the free percentages, writes status panels 2 and 3 and
 * stores the pair back. A caller sets ADFBudget.Removing just before a call to turn a charge into
 * a release, and the cost call clears it again. Action costs come from a word table matched
 * against the action text, criteria costs from fixed per-item prices.
 */
#include "adf/core/ADFBudget.h"

#include "adf/core/ADFRuleStore.h"

#include <charconv>
#include <string_view>

// Copied whole by SetADFBudgetLimits and zero until then; Available leaves a percentage untouched
// for any limit of 0 or below.
ADFBudgetLimits ADFLimitsInForce;
ADFBudgetState ADFBudget;
// Grown on demand by LoadRulePair and by the decoder, with new entries at 0, so a rule index the
// table has not reached yet reads as 0 bytes in both sections.
std::vector<int> ADFRuleSizes;

void SetADFBudgetLimits(const ADFBudgetLimits &limits)
{
    ADFLimitsInForce = limits;
}

namespace {

// Group words, then the action words of each group with their bytes. Only
// the words count: the parameter is never read.
struct ActionWords {
    std::string_view words;
    int bytes;
};
struct Group {
    std::string_view word;
    std::vector<ActionWords> actions;
};

// Built once, on first use. ADFActionCost matches a group word first and then keeps adding letters
// to that same word, so an action word can only match if it begins with its group word, as every
// entry here does.
const std::vector<Group> &Groups()
{
    static const std::vector<Group> groups = {
        {"Skip", {{"Skipahead", 2}, {"Skipback", 2}, {"Skiptostart", 1}}},
        {"Send",
         {{"Sendnext", 2},
          {"Sendupto", 2},
          {"Sendvalue", 1},
          {"Sendpause", 1},
          {"Sendallthatremains", 1},
          {"Sendascii", 2},
          {"Sendalt", 2},
          {"Sendother", 2},
          {"Sendpf", 2},
          {"Sendfunction", 2},
          {"Sendnumeric", 2},
          {"Sendextended", 2}}},
        {"Move", {{"Moveto", 2}, {"Movepasta", 2}}},
        {"Remove", {{"Removeall", 1}, {"Removeleading", 1}}},
        {"Stop", {{"Stopspace", 1}, {"Stopzero", 1}, {"Stoppadspaces", 2}, {"Stoppadzeros", 2}}},
        {"Turn", {{"Turnon", 2}, {"Turnoff", 2}}},
        {"Beep", {}},
        {"Pad", {{"Padspaces", 2}, {"Padzeros", 2}}},
    };
    return groups;
}

// Percentage of a limit still free; a limit of 0 leaves the value alone.
void Available(float &value, int used, int limit)
{
    if (limit <= 0)
        return;
    // Example: 30 bytes used of a limit of 80 gives (1 - 0.375) * 100 = 62.5; use beyond the limit
    // gives a negative value, which is held at 0.
    value = static_cast<float>((1.0 - static_cast<double>(used) / limit) * 100.0);
    if (value < 0.0f)
        value = 0.0f;
}

// The index of the rule a cost call works on: the active page, or the rule
// being built while the decoder loads (its page does not exist yet).
int CostRuleIndex()
{
    // While decoding, ADFRuleCount counts only the finished rules, so with two rules decoded the
    // rule being built is index 2.
    const int index = ADFLoading ? ADFRuleCount : ActiveADFRule;
    return index < 0 ? 0 : index;
}

void LoadRulePair(int index)
{
    // Index i owns entries 2i and 2i + 1, so index 3 needs at least 8 entries; this growth is also
    // what keeps the store-back at the end of each cost call in range.
    if (ADFRuleSizes.size() < static_cast<std::size_t>(2 * index + 2))
        ADFRuleSizes.resize(static_cast<std::size_t>(2 * index + 2), 0);
    ADFBudget.RuleCriteriaBytes = ADFRuleSizes[2 * index];
    ADFBudget.RuleActionBytes = ADFRuleSizes[2 * index + 1];
}

void ClampCounts()
{
    // Only negative counts change. Releases subtract without a floor, so this keeps the stored
    // sizes, and the next call's starting point, at 0 or above.
    if (ADFBudget.TotalBytes < 1)
        ADFBudget.TotalBytes = 0;
    if (ADFBudget.RuleCriteriaBytes < 1)
        ADFBudget.RuleCriteriaBytes = 0;
    if (ADFBudget.RuleActionBytes < 1)
        ADFBudget.RuleActionBytes = 0;
}

void ComputePercentages()
{
    Available(ADFBudget.BufferAvailable, ADFBudget.TotalBytes, ADFLimitsInForce.ADFBufferLimit);
    Available(ADFBudget.CriteriaAvailable, ADFBudget.RuleCriteriaBytes, ADFLimitsInForce.ADFCriteriaLimit);
    Available(ADFBudget.ActionAvailable, ADFBudget.RuleActionBytes, ADFLimitsInForce.ADFActionLimit);
}

// An edit that fills the buffer exactly is accepted whatever the rule's
// section holds; one that goes beyond it is not.
bool Accept(int ruleBytes, int ruleLimit)
{
    // Below the buffer limit only the rule's own section limit decides. With a buffer limit of
    // 200, a total of 150 and an action limit of 40, a rule at 41 action bytes is refused. At or
    // over the buffer limit, only a total exactly at the limit passes.
    if (ADFBudget.TotalBytes < ADFLimitsInForce.ADFBufferLimit) {
        ADFBudget.BufferFull = false;
        return ruleBytes <= ruleLimit;
    }
    ADFBudget.BufferFull = true;
    return ADFBudget.TotalBytes == ADFLimitsInForce.ADFBufferLimit;
}

void ShowBudgetTexts(bool blankBeforeArrow)
{
    // Once the total is over the buffer limit the panels keep their last texts; RemoveRuleCost
    // writes its own "Full" text for that case.
    if (ADFLimitsInForce.GenericStyleSheet || ADFBudget.TotalBytes > ADFLimitsInForce.ADFBufferLimit)
        return;
    ShowADFStatusText(2, ADFRuleBudgetText(blankBeforeArrow));
    ShowADFStatusText(3, ADFBufferBudgetText());
}

int SumOfActionBytes()
{
    int sum = 0;
    // Odd entries are the action halves of the pairs.
    for (std::size_t entry = 1; entry < ADFRuleSizes.size(); entry += 2)
        sum += ADFRuleSizes[entry];
    return sum;
}

} // namespace

int ADFActionCost(const std::string &text)
{
    // Blanks are dropped before matching, so "Send next" and "Sendnext" build the same word, and
    // comparisons are exact and case-sensitive. The first full match wins: "Send next 4" builds
    // "S", "Se" … "Send" (the group), then "Sendn" … "Sendnext", which returns 2. A text shorter
    // than 15 characters, or one that ends before any match, costs 0.
    std::string word;
    const Group *group = nullptr;
    for (std::size_t at = 14; at < text.size(); ++at) {
        if (text[at] == ' ')
            continue;
        word += text[at];
        if (group) {
            // Once "Beep" is recognised, the next character fixes the cost.
            if (group->word == "Beep")
                return 2;
            for (const ActionWords &action : group->actions)
                if (word == action.words)
                    return action.bytes;
            continue;
        }
        // "Crunch" belongs to no group and costs 1 as soon as its six letters are read, whatever
        // follows them.
        if (word == "Crunch")
            return 1;
        for (const Group &candidate : Groups())
            if (word == candidate.word)
                group = &candidate;
    }
    return 0;
}

int AddActionCost(const std::string &text)
{
    // The rule's stored pair is loaded first, so RuleActionBytes here is this rule's own section,
    // not whatever the previous call left for another rule.
    const int index = CostRuleIndex();
    LoadRulePair(index);
    ADFBudgetState &budget = ADFBudget;
    const int cost = ADFActionCost(text);
    if (budget.Removing) {
        const int before = budget.RuleActionBytes;
        budget.TotalBytes -= cost;
        budget.RuleActionBytes -= cost;
        // The overhead goes only with the rule's last action bytes; a text
        // that costs nothing releases nothing.
        if (cost > 0 && before > 0 && budget.RuleActionBytes <= 0) {
            // ADFRuleSizes still holds this rule's action bytes from before the release, because
            // the pair is stored back only at the end. A lone rule losing its only 2-byte action
            // gives a sum of 2 and releases 4; a second rule with 3 action bytes would make the
            // sum 5 and release 3.
            const int sum = SumOfActionBytes();
            if (sum == 1 || sum == 2) {
                budget.TotalBytes -= 4;
                budget.HeaderCharged = false;
                budget.RuleOverheadCharged = false;
            } else {
                budget.TotalBytes -= 3;
                budget.HeaderCharged = true;
                budget.RuleOverheadPending = true;
            }
        }
    } else {
        budget.TotalBytes += cost;
        budget.RuleActionBytes += cost;
        // While decoding, only the first rule pays the 4-byte overhead; each later rule pays 3 on
        // its first charged action, through the LoadOverheadPending flag that DecodeRule sets per
        // rule. Example: a first decoded rule whose first action costs 2 takes the total from 0 to
        // 6.
        if (ADFLoading) {
            if (!budget.RuleOverheadCharged && ADFRuleCount == 0 && budget.RuleActionBytes >= 1) {
                budget.TotalBytes += 4;
                budget.RuleOverheadCharged = true;
                budget.HeaderCharged = true;
            } else if (!budget.RuleOverheadCharged && ADFRuleCount > 0 && budget.LoadOverheadPending) {
                budget.TotalBytes += 3;
                budget.RuleOverheadCharged = true;
                budget.LoadOverheadPending = false;
            }
        } else if (!budget.RuleOverheadCharged && !budget.HeaderCharged && budget.RuleActionBytes >= 1) {
            budget.TotalBytes += 4;
            budget.RuleOverheadCharged = true;
            budget.HeaderCharged = true;
        } else if (budget.HeaderCharged && (budget.RuleActionBytes == 1 || budget.RuleActionBytes == 2) &&
                   budget.RuleOverheadPending) {
            budget.TotalBytes += 3;
            budget.RuleOverheadCharged = true;
            budget.RuleOverheadPending = false;
        }
    }
    // Under a generic style sheet ActionAccepted keeps its previous value and BufferFull is not
    // touched.
    if (!ADFLimitsInForce.GenericStyleSheet)
        budget.ActionAccepted = Accept(budget.RuleActionBytes, ADFLimitsInForce.ADFActionLimit);
    ClampCounts();
    ComputePercentages();
    ShowBudgetTexts(true);
    // Stored after clamping, so a release never leaves a negative size in the table.
    ADFRuleSizes[2 * index + 1] = budget.RuleActionBytes;
    budget.Removing = false;
    return budget.TotalBytes;
}

int AddCriteriaCost(const std::string &text, int amount)
{
    const int index = CostRuleIndex();
    LoadRulePair(index);
    ADFBudgetState &budget = ADFBudget;
    // Cleared first, so under a generic style sheet, where Accept is not called, the flag ends
    // false.
    budget.CriteriaAccepted = false;
    int bytes = 0;
    // Prices are 2 bytes per selected code type, 2 for an entered length and amount bytes for a
    // match string (the decoder passes the string length plus 2). A length is charged under the
    // Enter Length text but released under the Any Length text. Any other text changes no count
    // but still refreshes the flags and panels. Example: releasing 3 selected code types subtracts
    // 6.
    if (budget.Removing) {
        if (text == ADFSelectCode || text == ADFAnyCode)
            bytes = -2 * amount;
        else if (text == ADFAnyLength)
            bytes = -2;
        else if (text == "StringCheck")
            bytes = -amount;
    } else {
        if (text == ADFSelectCode)
            bytes = 2 * amount;
        else if (text == ADFEnterLength)
            bytes = 2;
        else if (text == "StringCheck")
            bytes = amount;
    }
    budget.TotalBytes += bytes;
    budget.RuleCriteriaBytes += bytes;
    if (!ADFLimitsInForce.GenericStyleSheet)
        budget.CriteriaAccepted = Accept(budget.RuleCriteriaBytes, ADFLimitsInForce.ADFCriteriaLimit);
    ClampCounts();
    ComputePercentages();
    ShowBudgetTexts(false);
    ADFRuleSizes[2 * index] = budget.RuleCriteriaBytes;
    budget.Removing = false;
    return budget.TotalBytes;
}

int ReleaseActionCost(const std::string &text)
{
    // AddActionCost reads the flag and clears it before returning, so it covers exactly this one
    // call.
    ADFBudget.Removing = true;
    return AddActionCost(text);
}

int ReleaseCriteriaCost(const std::string &text, int amount)
{
    ADFBudget.Removing = true;
    return AddCriteriaCost(text, amount);
}

int RemoveRuleCost(int first)
{
    ADFBudgetState &budget = ADFBudget;
    // The whole record, ADFFieldsPerRule texts starting at first, must lie within the used store;
    // otherwise nothing changes and the current total is returned.
    if (first < 0 || first + ADFFieldsPerRule > ADFStoreUsed())
        return budget.TotalBytes;
    const std::string *record = &ADFRuleStore[static_cast<std::size_t>(first)];
    // The prices mirror the charging calls: 2 per ticked code type, 2 for an entered length, and 2
    // plus its length for a match string (7 for five characters).
    if (record[ADFFieldCodeTypeMode] != ADFAnyCode)
        for (int i = 0; i < ADFCodeTypeCount; ++i)
            if (record[ADFFieldFirstCodeType + i] == ADFCodeTypeNames[i])
                budget.TotalBytes -= 2;
    if (record[ADFFieldLengthMode] == ADFEnterLength)
        budget.TotalBytes -= 2;
    if (!record[ADFFieldMatchString].empty())
        budget.TotalBytes -= 2 + static_cast<int>(record[ADFFieldMatchString].size());
    bool overheadReleased = false;
    // Every action's cost is released, plus 3 bytes once, at the first action that costs anything.
    // The 4-byte block overhead is not released here.
    for (int k = 0; k < ADFActionsPerRule; ++k) {
        const int cost = ADFActionCost(record[ADFFieldFirstAction + k]);
        budget.TotalBytes -= cost;
        if (cost > 0 && !overheadReleased) {
            budget.TotalBytes -= 3;
            budget.RuleOverheadCharged = false;
            overheadReleased = true;
        }
    }
    if (ADFLimitsInForce.GenericStyleSheet) {
        budget.BufferFull = false;
        return budget.TotalBytes;
    }
    // ADFRuleSizes holds whatever the caller has left for the rule. When no action bytes remain
    // anywhere, the total drops to 0, including any leftover criteria and overhead bytes.
    if (SumOfActionBytes() == 0)
        budget.TotalBytes = 0;
    // Only panel 3 is written; panel 2 keeps its previous rule text.
    if (budget.TotalBytes > ADFLimitsInForce.ADFBufferLimit) {
        budget.BufferFull = true;
        ShowADFStatusText(3, " ADF Buffer Size  :  Full");
    } else {
        budget.BufferFull = false;
        Available(budget.BufferAvailable, budget.TotalBytes, ADFLimitsInForce.ADFBufferLimit);
        ShowADFStatusText(3, ADFBufferBudgetText());
    }
    return budget.TotalBytes;
}

int MaxADFCriteriaSize()
{
    // Entries are compared as unsigned; with no rules the result is 0.
    unsigned largest = 0;
    for (std::size_t entry = 0; entry < ADFRuleSizes.size(); entry += 2)
        if (static_cast<unsigned>(ADFRuleSizes[entry]) > largest)
            largest = static_cast<unsigned>(ADFRuleSizes[entry]);
    return static_cast<int>(largest);
}

int MaxADFActionSize()
{
    unsigned largest = 0;
    for (std::size_t entry = 1; entry < ADFRuleSizes.size(); entry += 2)
        if (static_cast<unsigned>(ADFRuleSizes[entry]) > largest)
            largest = static_cast<unsigned>(ADFRuleSizes[entry]);
    return static_cast<int>(largest);
}

int TotalADFSize()
{
    return ADFBudget.TotalBytes;
}

std::string FormatADFPercentage(float value)
{
    char text[64];
    // to_chars ignores the locale, and 64 characters hold any float in fixed notation with two
    // decimals.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

std::string ADFRuleBudgetText(bool blankBeforeArrow)
{
    return std::string(blankBeforeArrow ? "Available Current Rule -> Criteria : "
                                        : "Available Current Rule-> Criteria : ") +
           FormatADFPercentage(ADFBudget.CriteriaAvailable) + "%  , " +
           "Action : " + FormatADFPercentage(ADFBudget.ActionAvailable) + "%";
}

std::string ADFBufferBudgetText()
{
    return "Available ADF Buffer Size : " + FormatADFPercentage(ADFBudget.BufferAvailable) + "%";
}

void RefreshADFBudgetDisplay()
{
    ComputePercentages();
    // Unlike the cost calls, this writes both panels even when the total is over the buffer limit.
    // The percentages are recomputed even for a generic style sheet.
    if (ADFLimitsInForce.GenericStyleSheet)
        return;
    ShowADFStatusText(2, ADFRuleBudgetText(true));
    ShowADFStatusText(3, ADFBufferBudgetText());
}
