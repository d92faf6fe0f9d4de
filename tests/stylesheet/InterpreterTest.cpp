#include "stylesheet/Interpreter.h"

// The element headers hold guarded pointers to controls that they only
// declare; the complete control classes come first.
#include "platform/UpDown.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "elements/Block.h"
#include "elements/CheckBox.h"
#include "elements/Combo.h"
#include "elements/ControlList.h"
#include "elements/Page.h"
#include "elements/RadioButton.h"
#include "files/FileCrc.h"
#include "platform/ScrollBox.h"
#include "shell/TMainForm.h"
#include "state/ProductGlobals.h"
#include "ui_TMainForm.h"

#include "ProgramState.h"
#include "TestSupport.h"

#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char NotGoodMessage[] = "Stylesheet file not good.";

struct VariantCase {
    std::string letters;
    std::string expanded;
};

// The rows of the variant-list rule; the last ones are cut to 25 characters.
const std::vector<VariantCase> VariantCases = {
    {"A-D;F", "ABCDF"},
    {"A;C;E", "ACE"},
    {"A;C-E", "ACDE"},
    {"B", "B"},
    {"AB", "A"},
    {"", ""},
    {"abcd", "a"},
    {"a-d", "abcd"},
    {"D-A", "D"}, // a range downwards adds nothing
    {"A-D-F", "ABCDEF"},
    {"A;", "A"}, // the last character is never examined itself
    {"A-", "A"},
    {"A-Z", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    {"A-Y;Z", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    {"0-9;A-Z", "0123456789ABCDEFGHIJKLMNO"},
    {"A-\xFF", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
};

// The row as it names its test: bytes outside printable ASCII as \xHH, so
// that the test names, and the test log, stay plain text.
void PrintTo(const VariantCase &row, std::ostream *out)
{
    static const char digits[] = "0123456789ABCDEF";
    *out << '"';
    for (unsigned char c : row.letters) {
        if (c >= 0x20 && c < 0x7F)
            *out << static_cast<char>(c);
        else
            *out << "\\x" << digits[c >> 4] << digits[c & 0x0F];
    }
    *out << '"';
}

class ExpandVariantListTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ExpandVariantListTest, Expands)
{
    EXPECT_EQ(ExpandVariantList(GetParam().letters), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExpandVariantListTest, ::testing::ValuesIn(VariantCases));

template <typename T> T *ElementAt(int index)
{
    return dynamic_cast<T *>(ElementList->Items(index));
}

QRect BlockRect(int index)
{
    Block *block = ElementAt<Block>(index);
    if (block == nullptr)
        return {};
    return {block->GetLeft(), block->GetTop(), block->GetFrame()->width(), block->GetHeight()};
}

class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        NewForm(1200);
    }

    void TearDown() override
    {
        DropForm();
        ResetProgramState();
    }

    void NewForm(int width)
    {
        DropForm();
        ElementList = new ControlList();
        form = new TMainForm();
        form->resize(width, 800);
    }

    void DropForm()
    {
        delete ElementList;
        ElementList = nullptr;
        delete form;
        form = nullptr;
    }

    bool Build(const std::string &body)
    {
        const std::string path = folder.File("sheet.sss");
        WriteFile(path, WithTrailer(body));
        return BuildDynamicGUI(form->SettingsPages(), path);
    }

    // A fresh window whose first settings page has a scroll box of the given
    // width, as in the worked example of the layout.
    void NewFormWithScrollBoxWidth(int width)
    {
        ASSERT_TRUE(Build("tab name=\"Com Options\"\npage\ngroup\n"));
        const int measured = ElementAt<Page>(1)->GetScrollBox()->width();
        NewForm(1200 + width - measured);
    }

    std::vector<std::string> Types() const
    {
        std::vector<std::string> types;
        for (BaseClass *element : ElementList->Elements())
            types.push_back(element->GetType());
        return types;
    }

    ScriptedDialogs dialogs;
    TempDir folder;
    TMainForm *form = nullptr;
};

struct OrderCase {
    const char *name;
    std::string body;
    int elementsBefore; // what was built before the stop
};

// Every sheet here breaks an order rule, or cannot be read at all.
const std::vector<OrderCase> OrderCases = {
    {"PageBeforeAnyTab", "page caption=x\n", 0},
    {"PageAfterAnUnknownTab", "tab name=\"Com Settings\"\npage\n", 1},
    {"UnquotedTabNameMatchesNothing", "tab name=symbologies\npage\n", 1},
    {"GroupWithoutPage", "tab name=\"Com Options\"\ngroup\n", 1},
    {"CheckWithoutGroup", "tab name=\"Com Options\"\npage\ncheck\n", 2},
    {"RadioWithoutGroup", "tab name=\"Com Options\"\npage\nradio\n", 2},
    {"LabelWithoutGroup", "tab name=\"Com Options\"\npage\nlabel\n", 2},
    {"ComboWithoutGroup", "tab name=\"Com Options\"\npage\ncombo\n", 2},
    {"RangeWithoutGroup", "tab name=\"Com Options\"\npage\nrange\n", 2},
    {"ItemAfterANewPage", "tab name=\"Com Options\"\npage\ngroup\ncheck\npage\ncheck\n", 5},
    {"CheckAfterPagesOfTwoTabs",
     "tab name=\"Symbologies\"\npage\npage\npage\ntab name=\"Other Settings\"\npage\npage\ncheck\n", 7},
    {"ComboItemWithoutCombo", "comboitem combo=x item=a\n", 0},
    {"ComboItemNamesAnotherCase",
     "tab name=\"Com Options\"\npage\ngroup\ncombo name=\"Parity\"\ncomboitem combo=parity item=a\n", 4},
    {"UnclosedQuote", "tab name=\"Com Options\npage\n", 0},
};

void PrintTo(const OrderCase &row, std::ostream *out)
{
    *out << row.name;
}

class OrderRuleTest : public InterpreterTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderRuleTest, StopsWithNotGood)
{
    EXPECT_FALSE(Build(GetParam().body));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, NotGoodMessage);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Error");
    EXPECT_EQ(dialogs.Messages()[0].buttons, Platform::MessageButtons::OK);
    EXPECT_EQ(ElementList->Count(), GetParam().elementsBefore);
    // The tab bars are kept quiet while the sheet is read; however the
    // reading ends, they and every page made are shown again.
    for (QTabWidget *pages :
         {form->ui->ComOptionsPageControl, form->ui->SymbologiesPageControl, form->ui->OtherSettingsPageControl}) {
        EXPECT_FALSE(pages->tabBar()->isHidden()) << pages->objectName().toStdString();
        for (int index = 0; index < pages->count(); ++index) {
            const bool madeBySheet = pages->widget(index) != form->ui->CorvaneTabSheet;
            EXPECT_TRUE(!madeBySheet || pages->isTabVisible(index))
                << pages->objectName().toStdString() << " " << index;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OrderRuleTest, ::testing::ValuesIn(OrderCases),
                         [](const ::testing::TestParamInfo<OrderCase> &info) { return info.param.name; });

TEST_F(InterpreterTest, MissingFileIsNotGood)
{
    EXPECT_FALSE(BuildDynamicGUI(form->SettingsPages(), folder.File("absent.sss")));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, NotGoodMessage);
}

TEST_F(InterpreterTest, EmptySheetBuildsNothing)
{
    EXPECT_TRUE(Build(""));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(ElementList->Count(), 0);
}

TEST_F(InterpreterTest, UnquotedKeywordValueIsWalkedAsATag)
{
    // "caption=page" stops the page's attributes at the keyword, which then
    // makes a second page; "caption=radio" likewise makes a radio button.
    ASSERT_TRUE(Build("tab name=\"Com Options\"\npage caption=page\ngroup\ncheck caption=radio\n"));
    EXPECT_TRUE(dialogs.Messages().empty());
    const std::vector<std::string> expected = {"main-tab", "page", "page", "block", "check", "radio"};
    EXPECT_EQ(Types(), expected);
    EXPECT_EQ(form->ui->ComOptionsPageControl->count(), 3);
    auto *radio = ElementAt<RadioButton>(5);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->GetControl()->y(), 32);
}

TEST_F(InterpreterTest, ProductTagsSetTheGlobals)
{
    ASSERT_TRUE(Build("product revision=\"Rev-B\" variant1=A-D variant2=\"A;C-E\"\n"
                      "adfbuffer size=100h actionsize=\" 40\" criteriasize=20 other=1\n"
                      "product variant2=\"X\" variant3=\"B-C\"\n"
                      "generic\nnewmultipacketing\n"));
    EXPECT_EQ(ProductRevision, "Rev-B");
    EXPECT_EQ(ProductVariant1, "abcd"); // unquoted, so lower-cased first
    EXPECT_EQ(ProductVariant2, "X");    // the later line wins
    EXPECT_EQ(ProductVariant3, "BC");
    EXPECT_EQ(ADFBufferLimit, 100); // decimal only
    EXPECT_EQ(ADFActionLimit, 40);
    EXPECT_EQ(ADFCriteriaLimit, 20);
    EXPECT_TRUE(GenericStyleSheet);
    EXPECT_TRUE(NewMultipacketing);
    EXPECT_EQ(ElementList->Count(), 0);
}

TEST_F(InterpreterTest, TabChoosesThePageControlAndAddsAHeading)
{
    ASSERT_TRUE(Build("tab name=\"Symbologies\"\npage caption=\"Linear\"\n"
                      "tab name=\"Other Settings\"\npage caption=\"Beeper\"\n"
                      "tab name=\"Nowhere\"\npage caption=\"Still Other\"\n"
                      "tab caption=\"x\" name=\"Com Options\"\npage\n"));
    const std::vector<std::string> expected = {"main-tab", "page", "main-tab", "page", "main-tab", "page", "page"};
    EXPECT_EQ(Types(), expected);
    EXPECT_EQ(ElementList->Items(0)->GetCaption(), "Symbologies");
    EXPECT_EQ(ElementList->Items(4)->GetCaption(), "Nowhere");
    EXPECT_EQ(form->ui->SymbologiesPageControl->count(), 1);
    EXPECT_EQ(form->ui->SymbologiesPageControl->tabText(0), QString("Linear"));
    ASSERT_EQ(form->ui->OtherSettingsPageControl->count(), 3);
    EXPECT_EQ(form->ui->OtherSettingsPageControl->tabText(1), QString("Still Other"));
    // A tab whose first attribute is not its name does nothing: the last page
    // joins Other Settings, and Com Options keeps only Standard Interfaces.
    EXPECT_EQ(form->ui->OtherSettingsPageControl->tabText(2), QString());
    EXPECT_EQ(form->ui->ComOptionsPageControl->count(), 1);
}

// The worked example of the two-column layout, with its numbers.
TEST_F(InterpreterTest, WorkedExampleLayout)
{
    NewFormWithScrollBoxWidth(1000);
    ASSERT_TRUE(Build("tab name=\"Com Options\"\n"
                      "page\n"
                      "group\ncheck\ncheck\n"
                      "group\nradio\nradio\nradio\nradio\n"
                      "group\ncombo name=c\ncomboitem combo=c item=one\ncomboitem combo=c item=two\n"));
    EXPECT_TRUE(dialogs.Messages().empty());
    const std::vector<std::string> expected = {"main-tab", "page",  "block", "check", "check", "block",
                                               "radio",    "radio", "radio", "radio", "block", "combo"};
    ASSERT_EQ(Types(), expected);
    EXPECT_EQ(ElementAt<Page>(1)->GetScrollBox()->width(), 1000);
    EXPECT_EQ(BlockRect(2), QRect(100, 25, 390, 130));
    EXPECT_EQ(BlockRect(5), QRect(488, 25, 390, 258));
    EXPECT_EQ(BlockRect(10), QRect(100, 153, 390, 130));
    EXPECT_EQ(ElementAt<CheckBox>(3)->GetControl()->pos(), QPoint(10, 10));
    EXPECT_EQ(ElementAt<CheckBox>(4)->GetControl()->pos(), QPoint(10, 32));
    for (int radio = 0; radio < 4; ++radio)
        EXPECT_EQ(ElementAt<RadioButton>(6 + radio)->GetControl()->pos(), QPoint(10, 10 + 22 * radio));
    EXPECT_EQ(ElementAt<RadioButton>(6)->GetControl()->height(), 20);
    Combo *combo = ElementAt<Combo>(11);
    EXPECT_EQ(combo->GetLabel()->pos(), QPoint(10, 10));
    EXPECT_EQ(combo->GetListControl()->count(), 2);
    // The grown block's parts keep their differences to the frame.
    Block *grown = ElementAt<Block>(5);
    EXPECT_EQ(grown->GetInnerPanel()->height(), 248);
    EXPECT_EQ(grown->GetScrollBox()->height(), 208);
    EXPECT_EQ(grown->GetTitlePanel()->height(), 25);
}

struct LayoutCase {
    const char *name;
    std::string groups; // the page's lines after "tab" and "page"
    std::vector<QRect> blocks;
};

const std::string Three = "check\ncheck\ncheck\n";
const std::string Four = "radio\nradio\nradio\nradio\n";

// With a block width of 390, as in the worked example: left x 100, right
// x 488, 130 high and 128 apart; 258 after the fourth item; the end of the
// page evens out the columns.
const std::vector<LayoutCase> LayoutCases = {
    // Without the third group the right column is longer: block 1 grows.
    {"RightLongerGrowsTheLastLeft", "group\n" + Three + "group\n" + Four, {{100, 25, 390, 258}, {488, 25, 390, 258}}},
    // The third group goes under the left one and is widened to both columns.
    {"ThirdGroupIsWidened",
     "group\n" + Three + "group\n" + Three + "group\n",
     {{100, 25, 390, 130}, {488, 25, 390, 130}, {100, 153, 778, 130}}},
    // The left column is longer while the current block stands right.
    {"LeftLongerGrowsTheLastRight", "group\n" + Four + "group\n", {{100, 25, 390, 258}, {488, 25, 390, 258}}},
    // The right block reaches below the top of the last left one.
    {"LeftLongerWithRightReachingDown",
     "group\ngroup\n" + Four + "group\n" + Four,
     {{100, 25, 390, 130}, {488, 25, 390, 386}, {100, 153, 390, 258}}},
    {"SingleGroupKeepsHalfWidth",
     "group\n" + Four + "check\ncheck\ncheck\ncheck\ncheck\ncheck\n",
     {{100, 25, 390, 258}}},
    {"TieGoesLeft",
     "group\ngroup\ngroup\ngroup\n",
     {{100, 25, 390, 130}, {488, 25, 390, 130}, {100, 153, 390, 130}, {488, 153, 390, 130}}},
    // A comboitem takes no room; a tab line keeps the current block.
    {"ComboItemsAndTabsKeepTheItemPosition",
     "group\ncombo name=c\ncomboitem combo=c item=a\ncomboitem combo=c item=b\ntab name=\"Symbologies\"\n"
     "check\ncheck\n",
     {{100, 25, 390, 130}}},
};

void PrintTo(const LayoutCase &row, std::ostream *out)
{
    *out << row.name;
}

class LayoutTest : public InterpreterTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, PlacesTheBlocks)
{
    NewFormWithScrollBoxWidth(1000);
    ASSERT_TRUE(Build("tab name=\"Com Options\"\npage\n" + GetParam().groups));
    std::vector<QRect> blocks;
    for (int index = 0; index < ElementList->Count(); ++index)
        if (ElementList->Items(index)->GetType() == "block")
            blocks.push_back(BlockRect(index));
    EXPECT_EQ(blocks, GetParam().blocks);
}

INSTANTIATE_TEST_SUITE_P(Rows, LayoutTest, ::testing::ValuesIn(LayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase> &info) { return info.param.name; });

TEST_F(InterpreterTest, BlockWidthIsKeptForLaterPages)
{
    NewFormWithScrollBoxWidth(1000);
    ASSERT_TRUE(Build("tab name=\"Com Options\"\npage\ngroup\n"
                      "tab name=\"Symbologies\"\npage\ngroup\ngroup\n"));
    EXPECT_EQ(BlockRect(2), QRect(100, 25, 390, 130));
    EXPECT_EQ(BlockRect(5), QRect(100, 25, 390, 130));
    EXPECT_EQ(BlockRect(6), QRect(488, 25, 390, 130));
}

TEST_F(InterpreterTest, WidenedBlockKeepsItsMargins)
{
    NewFormWithScrollBoxWidth(1000);
    ASSERT_TRUE(Build("tab name=\"Com Options\"\npage\ngroup\ngroup\ngroup\n"));
    Block *wide = ElementAt<Block>(4);
    EXPECT_EQ(wide->GetFrame()->width(), 778);
    EXPECT_EQ(wide->GetInnerPanel()->width(), 768);
    EXPECT_EQ(wide->GetTitlePanel()->width(), 758);
    EXPECT_EQ(wide->GetScrollBox()->width(), 758);
}

TEST_F(InterpreterTest, DemoStyleSheetBuilds)
{
    const std::string path = std::string(QUILLET_SAMPLES_DIR) + "/StyleSheetFiles/SarnetLX40.sss";
    EXPECT_TRUE(CheckFileCrc(path));
    ASSERT_TRUE(BuildDynamicGUI(form->SettingsPages(), path));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(ElementList->Count(), 72);
    // Five characters: files and scanners carry the revision as five bytes.
    EXPECT_EQ(ProductRevision, "SLX40");
    EXPECT_EQ(ProductVariant1, "ABCDF");
    EXPECT_EQ(ProductVariant2, "ACDE");
    EXPECT_EQ(ProductVariant3, "B");
    EXPECT_EQ(ADFBufferLimit, 1024);
    EXPECT_EQ(ADFActionLimit, 200);
    EXPECT_EQ(ADFCriteriaLimit, 60);
    EXPECT_TRUE(NewMultipacketing);
    EXPECT_FALSE(GenericStyleSheet);
    EXPECT_EQ(form->ui->ComOptionsPageControl->count(), 3);
    EXPECT_EQ(form->ui->SymbologiesPageControl->count(), 2);
    EXPECT_EQ(form->ui->OtherSettingsPageControl->count(), 1);
    std::vector<std::string> types = Types();
    for (const char *type : {"main-tab", "page", "block", "check", "radio", "combo", "range", ""})
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
    // The Code Types group holds seven code types, two of them disabled.
    const auto codeTypes = std::find_if(ElementList->Elements().begin(), ElementList->Elements().end(),
                                        [](BaseClass *element) { return element->GetCaption() == "Code Types"; });
    ASSERT_NE(codeTypes, ElementList->Elements().end());
    int enabled = 0;
    int disabled = 0;
    for (auto element = codeTypes + 1; element != ElementList->Elements().end() && (*element)->GetType() == "check";
         ++element)
        ++((*element)->IsEnabled() ? enabled : disabled);
    EXPECT_EQ(enabled, 5);
    EXPECT_EQ(disabled, 2);
}

TEST_F(InterpreterTest, GenericDemoStyleSheetBuilds)
{
    const std::string path = std::string(QUILLET_SAMPLES_DIR) + "/StyleSheetFiles/PellwickGeneric.sss";
    EXPECT_TRUE(CheckFileCrc(path));
    ASSERT_TRUE(BuildDynamicGUI(form->SettingsPages(), path));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(GenericStyleSheet);
    EXPECT_EQ(ADFBufferLimit, 0);
    EXPECT_EQ(ElementList->Count(), 16);
}

} // namespace
