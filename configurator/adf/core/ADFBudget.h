#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The running estimate, in whole bytes, of what the rules will occupy in the
// scanner's ADF buffer, against the limits of the style sheet's adfbuffer
// tag: one limit for the whole buffer, two per rule (criteria and actions).
// Every edit of a criterion or an action, every decoded rule and every
// deleted rule passes through the cost operations below; they decide whether
// the edit fits, keep the per-rule sizes and write the status texts. The
// estimate is a fixed cost per item plus overheads (4 bytes when the block
// gets its first action, 3 when another rule gets its first one); it is not
// computed from the encoded block.

// Handed in from the style sheet. A generic style sheet sets no budget: the
// counts are still kept, but nothing is refused and no text is written.
struct ADFBudgetLimits {
    int ADFBufferLimit = 0;
    int ADFActionLimit = 0;
    int ADFCriteriaLimit = 0;
    bool GenericStyleSheet = false;
};
extern ADFBudgetLimits ADFLimitsInForce;
void SetADFBudgetLimits(const ADFBudgetLimits &limits);

struct ADFBudgetState {
    int TotalBytes = 0;        // all rules, overheads included
    int RuleCriteriaBytes = 0; // of the rule of the last cost call
    int RuleActionBytes = 0;
    bool BufferFull = false; // TotalBytes reached the buffer limit at the last cost call
    bool Removing = false;   // set by a caller: the next cost call releases instead of charging
    bool ActionAccepted = false;
    bool CriteriaAccepted = false;
    float BufferAvailable = 0.0f; // percentages still free
    float CriteriaAvailable = 0.0f;
    float ActionAvailable = 0.0f;
    bool HeaderCharged = false;       // the 4-byte block overhead is counted
    bool RuleOverheadCharged = false; // the rule being edited or loaded paid its overhead
    bool RuleOverheadPending = false; // the next first action of a rule pays 3 bytes
    bool LoadOverheadPending = false; // the decoded rule's first action pays 3 bytes
};
extern ADFBudgetState ADFBudget;

// One (criteria bytes, action bytes) pair per rule, in rule order: rule r
// (from 1) at 2(r - 1) and 2(r - 1) + 1.
extern std::vector<int> ADFRuleSizes;
inline int ADFRuleSizesUsed()
{
    return static_cast<int>(ADFRuleSizes.size());
}
// The criteria or action bytes of the rule at index (from 0); 0 for a rule
// the sizes do not hold.
inline int ADFRuleCriteriaBytes(int index)
{
    return index >= 0 && 2 * index < ADFRuleSizesUsed() ? ADFRuleSizes[static_cast<std::size_t>(2 * index)] : 0;
}
inline int ADFRuleActionBytes(int index)
{
    return index >= 0 && 2 * index + 1 < ADFRuleSizesUsed() ? ADFRuleSizes[static_cast<std::size_t>(2 * index + 1)] : 0;
}

// The bytes of one action text, read from its 15th character by its words
// alone; 0 for a text without action words (an empty position).
int ADFActionCost(const std::string &text);

// Charge (or, with ADFBudget.Removing set, release) one action or criterion
// on the active rule (the rule being built while ADFLoading is set). They
// set the accepted flags and BufferFull, update the percentages and status
// texts, store the rule's pair back, clear Removing and return TotalBytes.
// The criterion texts are "Select  Code" and "Any  Code" (amount: code types
// selected), "Enter Length", "Any Length" and "StringCheck" (amount: bytes).
int AddActionCost(const std::string &text);
int AddCriteriaCost(const std::string &text, int amount);
// The same calls with Removing set: they release what the charge took.
int ReleaseActionCost(const std::string &text);
int ReleaseCriteriaCost(const std::string &text, int amount);
// Releases everything the rule whose record starts at text first costs;
// ADFRuleSizes is left to the caller. Writes panel 3.
int RemoveRuleCost(int first);

int MaxADFCriteriaSize();
int MaxADFActionSize();
int TotalADFSize();

// A percentage in fixed notation with two decimals ("37.50"), whatever the
// locale.
std::string FormatADFPercentage(float value);
// Recomputes the percentages for the limits above 0 and, unless the style
// sheet is generic, writes both panels as after a decoded rule.
void RefreshADFBudgetDisplay();
// Panel 2 from the current percentages; the criteria operation writes it
// without the blank before "->".
std::string ADFRuleBudgetText(bool blankBeforeArrow);
// Panel 3 from the current percentage.
std::string ADFBufferBudgetText();
