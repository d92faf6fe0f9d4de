/*
 * Tests how BuildADFPrintText and BuildADFBarcodeList turn the rule records into two global lists
 * of strings. Each list is read only up to its matching count. Rules come out from the last to the
 * first. A rule's printout is 33 lines, plus one line for each selected code type that prints. A
 * barcode-list block holds the rule's name, then the number of entries that follow, then pairs of
 * caption and data.
 */
#include "ADFTestSupport.h"

#include "adf/core/ADFPrintLists.h"

namespace {

using ADFPrintListsTest = ADFTest;

// The prefix that an action at position 1 carries before its words; the tests put each action text
// after it.
const std::string P1 = "1.               ";

std::vector<std::string> PrintLines()
{
    // Only the first ADFPrintTextCount entries are the built output, so the copy stops there.
    return std::vector<std::string>(ADFPrintText.begin(), ADFPrintText.begin() + ADFPrintTextCount);
}

std::vector<std::string> BarcodeEntries()
{
    // As with the print text, ADFBarcodeListCount marks where the built entries end.
    return std::vector<std::string>(ADFBarcodeList.begin(), ADFBarcodeList.begin() + ADFBarcodeListCount);
}

TEST_F(ADFPrintListsTest, BlankRulePrintsThirtyThreeLines)
{
    BuildADFPrintText();
    std::vector<std::string> expected = {"Rule 1",
                                         "Criteria ",
                                         " ",
                                         "Code Type: Any  Code",
                                         "Code Type selected: Any  Code",
                                         "Code Length: Any Length  , Code Value: 0",
                                         "String: ",
                                         "String at position: 0",
                                         " ",
                                         "Action ",
                                         " "};
    // A blank rule prints each of its twenty action positions as its empty text "k. ".
    for (int k = 1; k <= 20; ++k)
        expected.push_back(std::to_string(k) + ". ");
    // Two blank lines close each rule's block, which makes 11 + 20 + 2 = 33 lines.
    expected.push_back(" ");
    expected.push_back(" ");
    EXPECT_EQ(PrintLines(), expected);
    // Building twice gives the same lines.
    BuildADFPrintText();
    EXPECT_EQ(PrintLines(), expected);
}

TEST_F(ADFPrintListsTest, PrintTextCodeTypesAndRuleOrder)
{
    AddRules(3);
    SelectCodeTypes(1, {32, 0, 42}); // Maxi Code never prints a line
    Action(1, 1) = P1 + "Send   pause";
    BuildADFPrintText();
    const std::vector<std::string> lines = PrintLines();
    // Three blocks of 33 lines, plus two for rule 1's PDF and UPC Composite lines; Maxi Code adds
    // nothing.
    ASSERT_EQ(lines.size(), 33u * 3 + 2);
    EXPECT_EQ(lines[0], "Rule 3");
    EXPECT_EQ(lines[33], "Rule 2");
    EXPECT_EQ(lines[66], "Rule 1");
    // Rule 1's block starts at 66, so its summary line sits at 66 + 4, the same place as index 4
    // in a blank rule.
    EXPECT_EQ(lines[70], "Code Type selected: 3  Code(s) ");
    EXPECT_EQ(lines[71], "     PDF:   Enable");
    EXPECT_EQ(lines[72], "     UPC Composite:   Enable");
    EXPECT_EQ(lines[73], "Code Length: Any Length  , Code Value: 0");
    // Action 1 is at index 11 of a blank block; 66 + 11 + the two code-type lines gives 79.
    EXPECT_EQ(lines[79], P1 + "Send   pause");

    ResetADFRules();
    std::vector<int> all(ADFCodeTypeCount);
    for (int i = 0; i < ADFCodeTypeCount; ++i)
        all[i] = i;
    SelectCodeTypes(1, all);
    BuildADFPrintText();
    // With every code type selected, the single rule prints 36 lines more than the blank rule's
    // 33.
    EXPECT_EQ(ADFPrintTextCount, 69);
}

TEST_F(ADFPrintListsTest, BlankRuleGivesItsNameAndNoEntry)
{
    BuildADFBarcodeList();
    EXPECT_EQ(BarcodeEntries(), (std::vector<std::string>{"Rule 1", "0"}));
}

TEST_F(ADFPrintListsTest, WorkedBarcodeExample)
{
    SelectCodeTypes(1, {0});
    ADFRuleField(1, ADFFieldLengthMode) = ADFEnterLength;
    ADFRuleField(1, ADFFieldLength) = "12";
    Action(1, 1) = P1 + "Skip   ahead   5   character(s)";
    BuildADFBarcodeList();
    // The count "6" covers three caption and data pairs: code type, length and action.
    EXPECT_EQ(BarcodeEntries(), (std::vector<std::string>{"Rule 1", "6", "PDF", "6C13D00", "Code Length: 12", "6C1370C",
                                                          "Skip Ahead 5 character(s)", "6A143305"}));
}

TEST_F(ADFPrintListsTest, CodeTypeEntries)
{
    AddRules(3);
    SelectCodeTypes(2, {0, 39, 32}); // PDF, Rss 14, Maxi Code
    // Rule 2's count "4" is two pairs, because Maxi Code adds no entry while Rss 14 does.
    BuildADFBarcodeList();
    // Rule 3's block first, rule 1's last.
    EXPECT_EQ(BarcodeEntries(), (std::vector<std::string>{"Rule 3", "0", "Rule 2", "4", "PDF", "6C13D00", "Rss 14",
                                                          "6C13D24", "Rule 1", "0"}));
}

// One row of the table: the action text after P1, and the caption and data expected for it.
struct PairCase {
    std::string action; // after the prefix of action 1
    std::string caption;
    std::string data;
};

// The caption and data pairs of the barcode list's examples and table.
const std::vector<PairCase> PairCases = {
    {"Skip   ahead   255   character(s)", "Skip Ahead 255 character(s)", "6A1433FF"},
    {"Skip   ahead   255  character(s)", "Skip Ahead 255 character(s)", "6A1433FF"},
    {"Skip   back   3   character(s)", "Skip back 3 character(s)", "6A143403"},
    {"Skip   to   start", "Skip to start", "6A1231"},
    {"Send   next   16   character(s)", "Send next 16 character(s)", "6A141010"},
    {"Send   up to   <CR>", "Send up to <CR> character(s)", "6A14110D"},
    {"Send   up  to   ''x''", "Send up to x character(s)", "6A141178"},
    {"Move  to   <SP>", "Move to <SP> character(s)", "6A143020"},
    {"Move   past   a   ''x''", "Move past a ''x''", "6A143578"},
    {"Send   alt   key   <ALT -A>", "Send alt key <ALT -A>", "6A144241"},
    {"Send   numeric   key   <*>", "Send numeric key <*>", "6A14462A"},
    {"Send   ascii   key   <>>", "Send ascii key <>>", "6A14413E"},
    {"Send   other   key   <PA2>", "Send other key <PA2>", "6A144302"},
    {"Send   pf   key   <PF1>", "Send pf key <PF1>", "6A144401"},
    {"Send   function   key   <F12>", "Send function key <F12>", "6A14450C"},
    {"Send   extended   key   <Home>", "Send extended key <Home>", "6A14470C"},
    {"Send   value   ''3''", "Send value '3'", "6A1273"},
    {"Send   pause", "Send pause", "6A118"},
    {"Send   all   that   remains", "Send all that remains", "6A110"},
    {"Remove   all   spaces", "Remove all spaces", "6A1260"},
    {"Crunch   all   spaces", "Crunch all spaces", "6A1261"},
    {"Stop   space   removal", "Stop space removal", "6A1262"},
    {"Remove   leading   zeros", "Remove leading zeros", "6A1264"},
    {"Stop   zero   removal", "Stop zero removal", "6A1265"},
    {"Stop   pad   spaces", "Stop pad spaces", "6A146300"},
    {"Stop   pad   zeros", "Stop pad zeros", "6A146600"},
    {"Pad   spaces   to   length   5", "Pad spaces to length 5", "6A146305"},
    {"Pad   zeros   to   length   30", "Pad zeros to length 30", "6A14661E"},
    {"Turn   on   rule   set   1", "Turn on Rule set 1", "6A13911"},
    {"Turn   off   rule   set   1", "Turn off Rule  set 1", "6A13910"},
    {"Turn   off   rule   set   4", "Turn off Rule set 4", "6A13940"},
    {"Beep   once", "Beep once", "6A13A01"},
    {"Beep   thrice", "Beep thrice", "6A13A03"},
};

TEST_F(ADFPrintListsTest, ActionCaptionsAndData)
{
    for (const PairCase &c : PairCases) {
        SCOPED_TRACE(c.action);
        Action(1, 1) = P1 + c.action;
        BuildADFBarcodeList();
        // A single action gives one pair, so the count is "2".
        EXPECT_EQ(BarcodeEntries(), (std::vector<std::string>{"Rule 1", "2", c.caption, c.data}));
    }
    // Texts that yield nothing give no entry.
    Action(1, 1) = P1 + "Send   up to   <CR";
    BuildADFBarcodeList();
    // Two entries are only the rule's name and its count.
    EXPECT_EQ(ADFBarcodeListCount, 2);
}

TEST_F(ADFPrintListsTest, StringCriterion)
{
    ADFRuleField(1, ADFFieldMatchString) = "AB";
    ADFRuleField(1, ADFFieldPosition) = "3";
    BuildADFBarcodeList();
    // The string and its position make a single criterion pair.
    EXPECT_EQ(BarcodeEntries(),
              (std::vector<std::string>{"Rule 1", "2", "String: AB  , Starting at position: 3", "6C19903024142"}));

    // Ten characters give 25 digits; a byte of 0xE9 its two digits.
    ADFRuleField(1, ADFFieldMatchString) = "abcdefghi\xE9";
    ADFRuleField(1, ADFFieldPosition) = "0";
    BuildADFBarcodeList();
    // Index 3 holds the data of the string criterion's pair.
    EXPECT_EQ(ADFBarcodeList[3], "6C1259000A616263646566676869E9");
}

} // namespace
