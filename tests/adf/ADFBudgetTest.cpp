#include "ADFTestSupport.h"

namespace {

using ADFBudgetTest = ADFTest;

const std::string P1 = "1.               ";

struct CostCase {
    std::string text;
    int bytes;
};

// The cost table: only the words count, never the parameter.
const std::vector<CostCase> CostCases = {
    {P1 + "Skip   ahead   5   character(s)", 2},
    {P1 + "Skip   to   start", 1},
    {P1 + "Crunch   all   spaces", 1},
    {"7. ", 0},
    {"17. ", 0},
    {P1 + "Send   alt   key   <ALT -A>", 2},
    {P1 + "Send   all   that   remains", 1},
    {P1 + "Send   next   255   character(s)", 2},
    {P1 + "Send   next   1   character(s)", 2},
    {P1 + "Send   value   ''3''", 1},
    {P1 + "Send   pause", 1},
    {P1 + "Move  to   <CR>", 2},
    {P1 + "Remove   leading   zeros", 1},
    {P1 + "Stop   space   removal", 1},
    {P1 + "Stop   pad   zeros", 2},
    {P1 + "Pad   spaces   to   length   5", 2},
    {P1 + "Turn   off   rule   set   4", 2},
    {"20.             Beep   thrice", 2},
    {"10.               Beep   once", 2}, // moved by Insert from 9 to 10
    {P1 + "Jump", 0},
};

TEST_F(ADFBudgetTest, ActionCosts)
{
    for (const CostCase &c : CostCases)
        EXPECT_EQ(ADFActionCost(c.text), c.bytes) << c.text;
}

// Add Rule's budget step: a new rule of its own with no bytes yet.
void AddRuleAndActivate()
{
    ++ADFRuleCount;
    AppendBlankADFRule(ADFRuleCount);
    ActiveADFRule = ADFRuleCount - 1;
    ADFBudget.RuleOverheadCharged = false;
    ADFBudget.RuleOverheadPending = true;
}

int Release(const std::string &text)
{
    ADFBudget.Removing = true;
    return AddActionCost(text);
}

TEST_F(ADFBudgetTest, OverheadsOfTheFirstActionsAndTheirRelease)
{
    SetLimits(100, 20, 20);
    // The worked example: 2 + 4, then 2, then 1 + 3 in a new rule.
    EXPECT_EQ(AddActionCost(P1 + "Skip   ahead   5   character(s)"), 6);
    EXPECT_EQ(AddActionCost("2.               Move  to   <CR>"), 8);
    AddRuleAndActivate();
    EXPECT_EQ(AddActionCost(P1 + "Send   pause"), 12);
    EXPECT_FALSE(ADFBudget.RuleOverheadPending);
    // Releasing it takes 1 and 3; other rules still have actions.
    EXPECT_EQ(Release(P1 + "Send   pause"), 8);
    EXPECT_TRUE(ADFBudget.RuleOverheadPending);
    EXPECT_TRUE(ADFBudget.HeaderCharged);
    EXPECT_FALSE(ADFBudget.Removing);
    EXPECT_EQ(ADFRuleSizes, (std::vector<int>{0, 4, 0, 0}));
}

TEST_F(ADFBudgetTest, ReleasingTheOnlyActionOfTheBlankBlock)
{
    SetLimits(100, 20, 20);
    EXPECT_EQ(AddActionCost(P1 + "Skip   ahead   5   character(s)"), 6);
    EXPECT_EQ(Release(P1 + "Skip   ahead   5   character(s)"), 0);
    EXPECT_FALSE(ADFBudget.HeaderCharged);
    EXPECT_FALSE(ADFBudget.RuleOverheadCharged);
    // Charging again pays the block overhead again.
    EXPECT_EQ(AddActionCost(P1 + "Beep   once"), 6);
}

TEST_F(ADFBudgetTest, ReleasingATextThatCostsNothingReleasesNoOverhead)
{
    SetLimits(100, 20, 20);
    AddActionCost(P1 + "Send   pause");
    ASSERT_EQ(ADFBudget.TotalBytes, 5);
    AddRuleAndActivate();
    // Rule 2 has no action bytes: releasing its empty position changes nothing.
    EXPECT_EQ(Release("3. "), 5);
    EXPECT_TRUE(ADFBudget.RuleOverheadPending);
    EXPECT_EQ(AddActionCost(P1 + "Send   pause"), 9);
}

TEST_F(ADFBudgetTest, AcceptanceAtTheLimits)
{
    SetLimits(10, 4, 6);
    EXPECT_EQ(AddActionCost(P1 + "Skip   back   1   character(s)"), 6);
    EXPECT_TRUE(ADFBudget.ActionAccepted);
    // The rule's action bytes reach the action limit exactly: accepted.
    EXPECT_EQ(AddActionCost("2.               Skip   back   1   character(s)"), 8);
    EXPECT_TRUE(ADFBudget.ActionAccepted);
    EXPECT_FALSE(ADFBudget.BufferFull);
    // One byte more in the rule, the buffer still below its limit: refused.
    EXPECT_EQ(AddActionCost("3.               Send   pause"), 9);
    EXPECT_FALSE(ADFBudget.ActionAccepted);
    Release("3.               Send   pause");
    // Filling the buffer exactly is accepted whatever the rule holds, and
    // sets BufferFull; one byte beyond it is refused.
    EXPECT_EQ(AddCriteriaCost(ADFEnterLength, 1), 10);
    EXPECT_TRUE(ADFBudget.CriteriaAccepted);
    EXPECT_TRUE(ADFBudget.BufferFull);
    EXPECT_EQ(AddCriteriaCost("StringCheck", 1), 11);
    EXPECT_FALSE(ADFBudget.CriteriaAccepted);
    EXPECT_TRUE(ADFBudget.BufferFull);
    // Beyond the limit the panels keep their texts.
    EXPECT_EQ(ADFBufferStatusText, "Available ADF Buffer Size : 0.00%");
}

TEST_F(ADFBudgetTest, StatusTexts)
{
    SetLimits(100, 8, 20);
    AddActionCost(P1 + "Skip   ahead   5   character(s)");
    AddActionCost("2.               Send   next   5   character(s)");
    AddActionCost("3.               Send   pause");
    ASSERT_EQ(ADFBudget.RuleActionBytes, 5);
    // 5 of 8 action bytes used: 37.50 after "Action : ".
    EXPECT_EQ(ADFRuleStatusText, "Available Current Rule -> Criteria : 100.00%  , Action : 37.50%");
    EXPECT_EQ(ADFBufferStatusText, "Available ADF Buffer Size : 91.00%");
    AddCriteriaCost(ADFSelectCode, 3);
    EXPECT_EQ(ADFRuleStatusText, "Available Current Rule-> Criteria : 70.00%  , Action : 37.50%");
    EXPECT_EQ(ADFBufferStatusText, "Available ADF Buffer Size : 85.00%");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().panel, 3);
}

struct CriteriaCase {
    const char *text;
    int amount;
    bool removing;
    int change;
};

// The criterion table: what is charged and released for each text.
const std::vector<CriteriaCase> CriteriaCases = {
    {"Select  Code", 3, false, 6}, {"Select  Code", 3, true, -6}, {"Any  Code", 3, false, 0},
    {"Any  Code", 3, true, -6},    {"Enter Length", 7, false, 2}, {"Enter Length", 1, true, 0},
    {"Any Length", 1, false, 0},   {"Any Length", 7, true, -2},   {"StringCheck", 5, false, 5},
    {"StringCheck", 5, true, -5},  {"Select Code", 3, false, 0},  {"Length", 1, false, 0},
};

TEST_F(ADFBudgetTest, CriteriaCosts)
{
    SetLimits(100, 20, 20);
    for (const CriteriaCase &c : CriteriaCases) {
        SCOPED_TRACE(c.text);
        ADFBudget.TotalBytes = 50;
        ADFRuleSizes[0] = 10;
        ADFBudget.Removing = c.removing;
        EXPECT_EQ(AddCriteriaCost(c.text, c.amount), 50 + c.change);
        EXPECT_EQ(ADFRuleSizes[0], 10 + c.change);
        EXPECT_FALSE(ADFBudget.Removing);
    }
}

TEST_F(ADFBudgetTest, CountsNeverGoBelowZero)
{
    SetLimits(100, 20, 20);
    ADFBudget.Removing = true;
    EXPECT_EQ(AddCriteriaCost(ADFAnyLength, 1), 0);
    EXPECT_EQ(ADFRuleSizes[0], 0);
}

TEST_F(ADFBudgetTest, GenericStyleSheetNeverRefusesNorWrites)
{
    SetLimits(0, 0, 0, true);
    ADFBudget.ActionAccepted = true;
    for (int k = 1; k <= 20; ++k)
        AddActionCost(ADFNumberPrefix(k) + "Skip   ahead   5   character(s)");
    AddCriteriaCost(ADFSelectCode, 43);
    EXPECT_EQ(TotalADFSize(), 40 + 4 + 86);
    EXPECT_FALSE(ADFBudget.BufferFull);
    EXPECT_TRUE(ADFBudget.ActionAccepted); // left as it was
    EXPECT_FALSE(ADFBudget.CriteriaAccepted);
    EXPECT_EQ(RemoveRuleCost(0), TotalADFSize());
    EXPECT_FALSE(ADFBudget.BufferFull);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(MaxADFActionSize(), 40);
    EXPECT_EQ(MaxADFCriteriaSize(), 86);
}

TEST_F(ADFBudgetTest, StyleSheetWithoutBufferTag)
{
    // Not generic, all limits 0: the first cost call fills the buffer, no
    // percentage is computed, texts only while nothing is charged.
    AddCriteriaCost(ADFAnyLength, 1);
    EXPECT_TRUE(ADFBudget.BufferFull);
    EXPECT_EQ(shown.size(), 2u);
    AddActionCost(P1 + "Send   pause");
    EXPECT_TRUE(ADFBudget.BufferFull);
    EXPECT_FALSE(ADFBudget.ActionAccepted);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(ADFBudget.ActionAvailable, 0.0f);
}

TEST_F(ADFBudgetTest, RemoveRuleReleasesEverythingItCosts)
{
    SetLimits(100, 20, 20);
    AddActionCost(P1 + "Send   pause"); // rule 1: 1 + 4
    AddRuleAndActivate();
    SelectCodeTypes(2, {0, 42}); // "UPC Composite - CCAB" counts like the others
    AddCriteriaCost(ADFSelectCode, 2);
    ADFRuleField(2, ADFFieldLengthMode) = ADFEnterLength;
    AddCriteriaCost(ADFEnterLength, 1);
    ADFRuleField(2, ADFFieldMatchString) = "AB";
    AddCriteriaCost("StringCheck", 4);
    Action(2, 1) = P1 + "Skip   ahead   5   character(s)";
    Action(2, 2) = "2.               Beep   once";
    AddActionCost(Action(2, 1));
    AddActionCost(Action(2, 2));
    ASSERT_EQ(TotalADFSize(), 5 + 4 + 2 + 4 + 4 + 3);

    EXPECT_EQ(RemoveRuleCost(70), 5);
    EXPECT_FALSE(ADFBudget.BufferFull);
    EXPECT_EQ(ADFBufferStatusText, "Available ADF Buffer Size : 95.00%");
    EXPECT_FALSE(ADFBudget.RuleOverheadCharged);
}

TEST_F(ADFBudgetTest, RemoveRuleOverTheLimitShowsFull)
{
    SetLimits(10, 20, 20);
    AddCriteriaCost(ADFSelectCode, 8);
    AddActionCost(P1 + "Send   pause");
    AddRuleAndActivate();
    EXPECT_EQ(RemoveRuleCost(70), 21);
    EXPECT_TRUE(ADFBudget.BufferFull);
    EXPECT_EQ(ADFBufferStatusText, " ADF Buffer Size  :  Full");
}

TEST_F(ADFBudgetTest, LargestSizes)
{
    EXPECT_EQ(MaxADFActionSize(), 0);
    ADFRuleSizes = {7, 0, 1, 5, 3, 3};
    EXPECT_EQ(MaxADFActionSize(), 5);
    EXPECT_EQ(MaxADFCriteriaSize(), 7);
    ADFRuleSizes.clear();
    EXPECT_EQ(MaxADFCriteriaSize(), 0);
}

TEST(ADFBudgetFormat, TwoDecimalsWhateverTheLocale)
{
    EXPECT_EQ(FormatADFPercentage(37.5f), "37.50");
    EXPECT_EQ(FormatADFPercentage(100.0f), "100.00");
    EXPECT_EQ(FormatADFPercentage(0.0f), "0.00");
    EXPECT_EQ(FormatADFPercentage(2.0f / 3.0f * 100.0f), "66.67");
}

} // namespace
