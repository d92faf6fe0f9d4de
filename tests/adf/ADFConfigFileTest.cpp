/*
 * Saves ADF rules in the files window's configuration file and opens them again, with the rules
 * codec installed after the base setup. BuildRulesInCode fills two rules and charges their bytes
 * to the budget step by step, so the saved sizes can be checked against it. One test compares the
 * [ADFParameters] and [CADFSize] sections byte for byte and runs a save, open and save cycle. The
 * other raises the saved size past the sheet's limit and checks that the rules are then not
 * applied.
 */
#include "FilesWindowTestSupport.h"

#include "adf/ADFRulesGlue.h"
#include "adf/core/ADFActionText.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFCodec.h"
#include "adf/core/ADFRuleStore.h"

namespace {

class ADFConfigFileTest : public FilesWindowTest {
protected:
    void SetUp() override
    {
        FilesWindowTest::SetUp();
        InstallADFRulesCodec();
    }

    static std::string &Action(int rule, int k) { return ADFRuleField(rule, ADFFieldFirstAction + k - 1); }

    // Rules as the rule pages and the action dialog make them, charged to the
    // budget step by step as the pages charge them.
    static void BuildRulesInCode()
    {
        // Rule 1 is active while its criteria and actions are charged, with ActiveADFRule counting
        // from 0.
        ActiveADFRule = 0;
        ADFRuleField(1, ADFFieldCodeTypeMode) = ADFSelectCode;
        ADFRuleField(1, ADFFieldCodeTypeSummary) = "2  Code(s) ";
        ADFRuleField(1, ADFFieldFirstCodeType + 0) = "PDF";
        ADFRuleField(1, ADFFieldFirstCodeType + 1) = "Code 39";
        AddCriteriaCost(ADFSelectCode, 2);
        ADFRuleField(1, ADFFieldLengthMode) = ADFEnterLength;
        ADFRuleField(1, ADFFieldLength) = "12";
        AddCriteriaCost(ADFEnterLength, 1);
        ADFRuleField(1, ADFFieldMatchString) = "AB";
        ADFRuleField(1, ADFFieldPosition) = "3";
        AddCriteriaCost("StringCheck", 4);
        const char *const actions[] = {"Skip   ahead   5   character(s)", "Send   up to   <CR>", "Move  to   ''A''",
                                       "Turn   on   rule   set   2", "Send   alt   key   <ALT -A>"};
        for (int k = 1; k <= 5; ++k)
            AddActionCost(Action(1, k) = ADFNumberPrefix(k) + actions[k - 1]);

        // Add Rule.
        ++ADFRuleCount;
        AppendBlankADFRule(ADFRuleCount);
        ActiveADFRule = 1;
        // The new rule's overhead is marked pending, not charged. The total of 30 counts 3 bytes
        // for rule 2 beyond its actions, and these flags leave them to be charged with those
        // actions.
        ADFBudget.RuleOverheadCharged = false;
        ADFBudget.RuleOverheadPending = true;
        AddActionCost(Action(2, 1) = ADFNumberPrefix(1) + "Send   pause");
        AddActionCost(Action(2, 2) = ADFNumberPrefix(2) + "Beep   twice");
    }

    // The [ADFParameters] and [CADFSize] sections of a saved file.
    std::string ADFSections(const std::string &name)
    {
        const std::string text = ReadFile(UserFile(name));
        // The section runs from the newline before [ADFParameters] up to, but not including, the
        // newline before [CRC]. If either is missing, the result is an empty string.
        const std::size_t from = text.find("\n[ADFParameters]\n");
        const std::size_t to = text.find("\n[CRC]");
        return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
    }
};

TEST_F(ADFConfigFileTest, RulesSavedAndOpenedAgainAreTheSameRules)
{
    Form();
    ASSERT_EQ(ADFRuleCount, 1);
    BuildRulesInCode();
    // Rule 1: criteria 2 x 2 + 2 + 2 + 2, actions 5 x 2 and the block's 4;
    // rule 2: actions 1 + 2 and the rule's 3.
    ASSERT_EQ(TotalADFSize(), 30);
    EncodeADFRules();
    const std::vector<unsigned char> block = ADFEncodeBuffer;

    ASSERT_TRUE(Files().SaveConfigFile(UserFile("Rules")));
    const std::string sections = ADFSections("Rules");
    // [ADFParameters] holds the whole encoded buffer, header included, as its byte count, a space
    // and the raw bytes. [CADFSize] holds the total 30, then 10 and 10, which match
    // MaxADFActionSize and MaxADFCriteriaSize after opening.
    const std::string expected = "\n[ADFParameters]\n" + std::to_string(block.size()) + " " +
                                 std::string(block.begin(), block.end()) + "\n[CADFSize]\n30 10 10 ";
    EXPECT_EQ(sections, expected);

    // Restore empties the rules; opening the file brings them back.
    ResetADFRules();
    ASSERT_EQ(TotalADFSize(), 0);
    ASSERT_EQ(Files().OpenConfigFile(UserFile("Rules")), ParamsAndFiles::OpenDone);
    ASSERT_EQ(ADFRuleCount, 2);
    EXPECT_EQ(ADFRuleField(1, ADFFieldCodeTypeMode), "Select  Code");
    // The opened rule carries the decoder's forms, so "2  Code(s) " becomes "2 Code " and the
    // actions get the decoder's spacing.
    EXPECT_EQ(ADFRuleField(1, ADFFieldCodeTypeSummary), "2 Code ");
    EXPECT_EQ(ADFRuleField(1, ADFFieldFirstCodeType + 0), "PDF");
    EXPECT_EQ(ADFRuleField(1, ADFFieldFirstCodeType + 1), "Code 39");
    EXPECT_EQ(ADFRuleField(1, ADFFieldLengthMode), "Enter Length");
    EXPECT_EQ(ADFRuleField(1, ADFFieldLength), "12");
    EXPECT_EQ(ADFRuleField(1, ADFFieldMatchString), "AB");
    EXPECT_EQ(ADFRuleField(1, ADFFieldPosition), "3");
    EXPECT_EQ(Action(1, 2), "2.               Send   up  to   <CR>");
    EXPECT_EQ(Action(1, 3), "3.               Move   to   ''A''");
    EXPECT_EQ(Action(1, 6), "6. ");
    EXPECT_EQ(Action(2, 2), "2.               Beep   twice");
    // Opening charges the budget again from the decoded rules and arrives at the same 30.
    EXPECT_EQ(TotalADFSize(), 30);
    EXPECT_EQ(MaxADFActionSize(), 10);
    EXPECT_EQ(MaxADFCriteriaSize(), 10);
    EXPECT_FALSE(ADFModified || ADFRuleAdded || ADFActionInserted);

    // Saved again, the file carries the same block and numbers.
    ASSERT_TRUE(Files().SaveConfigFile(UserFile("Again")));
    EXPECT_EQ(ADFSections("Again"), expected);
    const std::vector<std::string> opened = ADFRuleStore;
    ASSERT_EQ(Files().OpenConfigFile(UserFile("Again")), ParamsAndFiles::OpenDone);
    // Opening the resaved file gives a store equal to the one it was saved from.
    EXPECT_EQ(ADFRuleStore, opened);
}

TEST_F(ADFConfigFileTest, FileBeyondTheLimitsLeavesTheBlankRule)
{
    Form();
    BuildRulesInCode();
    ASSERT_TRUE(Files().SaveConfigFile(UserFile("Rules")));
    // The sheet's buffer limit is 1024: a file that claims more is answered
    // Yes and applied without its rules.
    std::string text = ReadFile(UserFile("Rules"));
    const std::size_t sizes = text.find("\n[CADFSize]\n30 ");
    ASSERT_NE(sizes, std::string::npos);
    // The 15 characters replaced are the newline, the section name, the newline and "30 ", so the
    // total now claims 2000.
    text.replace(sizes, 15, "\n[CADFSize]\n2000 ");
    // The text's last five characters are cut, and WithTrailer completes the edited text before it
    // is written.
    text.erase(text.size() - 5);
    WriteFile(UserFile("Big"), WithTrailer(text));
    // With the question answered Yes, opening completes without the rules: one blank rule and
    // nothing charged.
    dialogs.Answer(Platform::MessageAnswer::Yes);
    ASSERT_EQ(Files().OpenConfigFile(UserFile("Big")), ParamsAndFiles::OpenDone);
    EXPECT_EQ(ADFRuleCount, 1);
    EXPECT_EQ(Action(1, 1), "1. ");
    EXPECT_EQ(TotalADFSize(), 0);
}

} // namespace
