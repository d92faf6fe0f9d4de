/*
 * Tests ResetADFRules, the layout of rule records in ADFRuleStore, and ADFDisplayCharacter. A
 * reset empties the store down to one blank rule and clears the change flags. It notifies the
 * observer hooks once each: delete the pages, create the page for rule 1, and report that the
 * rules were cleared. Each rule takes 70 store slots and two size entries.
 */
#include "ADFTestSupport.h"

#include "adf/core/ADFPrintLists.h"

namespace {

using ADFRuleStoreTest = ADFTest;

TEST_F(ADFRuleStoreTest, ResetLeavesOneBlankRuleOneWithItsPage)
{
    // The limits are the buffer, action and criteria sizes, in that order.
    SetLimits(100, 20, 20);
    AddRules(5);
    SelectCodeTypes(1, {0, 1});
    // Every flag is raised here so the reset has to lower each one.
    ADFModified = ADFRuleAdded = ADFActionInserted = true;
    ADFActionPlaceholders[3] = "changed";
    ADFRuleDefaults[ADFDefaultLength] = "12";
    ADFRuleDefaults[ADFDefaultCodeTypeSummary] = "2  Code(s) ";
    BuildADFPrintText();
    int deleted = 0, cleared = 0;
    std::vector<int> created;
    // The hooks are set after the setup, so they count only the reset's own calls.
    ADFObserver.deleteAllRulePages = [&] { ++deleted; };
    ADFObserver.createRulePage = [&](int rule) { created.push_back(rule); };
    ADFObserver.rulesCleared = [&] { ++cleared; };

    ResetADFRules();

    EXPECT_EQ(ADFRuleCount, 1);
    // One rule is 70 store slots and two size entries, criteria and action.
    EXPECT_EQ(ADFStoreUsed(), 70);
    EXPECT_EQ(ADFRuleSizesUsed(), 2);
    EXPECT_EQ(ActiveADFRule, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(created, std::vector<int>{1});
    EXPECT_FALSE(ADFModified || ADFRuleAdded || ADFActionInserted || ADFLoading || ADFRefreshing);
    EXPECT_TRUE(ADFInitialised);
    EXPECT_EQ(ADFPrintTextCount, 0);
    // The blank record: name, modes and defaults, no code type, the
    // empty-position texts whatever the working copies held.
    const std::vector<std::string> head = {"Rule 1", "Any  Code", "Any  Code"};
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(ADFRuleField(1, f), head[f]);
    for (int f = ADFFieldFirstCodeType; f < ADFFieldLengthMode; ++f)
        EXPECT_EQ(ADFRuleField(1, f), "");
    EXPECT_EQ(ADFRuleField(1, ADFFieldLengthMode), "Any Length");
    EXPECT_EQ(ADFRuleField(1, ADFFieldLength), "0");
    EXPECT_EQ(ADFRuleField(1, ADFFieldMatchString), "");
    EXPECT_EQ(ADFRuleField(1, ADFFieldPosition), "0");
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(Action(1, k), std::to_string(k) + ". ");
    EXPECT_EQ(ADFRuleDefaults[ADFDefaultLength], "0");
    // The code-type summary is blank again, on the record and in print.
    BuildADFPrintText();
    // The blank rule prints its usual 33 lines.
    ASSERT_EQ(ADFPrintTextCount, 33);
    EXPECT_EQ(ADFPrintText[4], "Code Type selected: Any  Code");
    EXPECT_EQ(ADFRuleStatusText, "Available Current Rule -> Criteria : 100 %, Action : 100 %");
    EXPECT_EQ(ADFBufferStatusText, "Available ADF Buffer Size  :  100 %");
}

TEST_F(ADFRuleStoreTest, GenericStyleSheetResetWritesNoStatusText)
{
    // A generic style sheet with zero limits makes the reset produce no status text.
    SetLimits(0, 0, 0, true);
    ResetADFRules();
    EXPECT_TRUE(shown.empty());
}

TEST_F(ADFRuleStoreTest, RecordsStartAtSeventyTimesTheirIndex)
{
    AddRules(2);
    // Rule 2 starts at slot 70. Field 1 lands at 71, and action 20, the record's last slot 69,
    // lands at 139.
    EXPECT_EQ(&ADFRuleField(2, ADFFieldCodeTypeMode), &ADFRuleStore[71]);
    EXPECT_EQ(&Action(2, 20), &ADFRuleStore[139]);
    EXPECT_EQ(ADFRuleStore[70], "Rule 2");
    EXPECT_EQ(ADFRuleSizesUsed(), 4);
    // Only two rules exist, so asking for rule 3 throws.
    EXPECT_THROW(ADFRuleField(3, 0), std::out_of_range);
}

TEST(ADFDisplayCharacter, ControlBytesShowAsBlanks)
{
    // Control bytes such as CR and DEL show as blanks; a printable byte or a byte above 0x7F shows
    // as itself.
    EXPECT_EQ(ADFDisplayCharacter(0x0D), ' ');
    EXPECT_EQ(ADFDisplayCharacter(0x7F), ' ');
    EXPECT_EQ(ADFDisplayCharacter('"'), '"');
    EXPECT_EQ(ADFDisplayCharacter(0xE9), '\xE9');
}

} // namespace
