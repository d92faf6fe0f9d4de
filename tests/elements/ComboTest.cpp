/*
 * Tests the combo element, a caption label beside a non-editable QComboBox, and the combo items
 * that attach to it from style-sheet lines. The fixture installs a fresh global ElementList that
 * begins with a Page, because loading an item's attributes looks its combo up in that list.
 * AddCombo therefore adds each combo to the list before reading its attributes, and AddItem has to
 * run after the combos it names exist. The tests cover layout, the name a screen reader hears,
 * item order and lookup, selecting by index, the SettingsModified flag, the parameter rule for an
 * empty combo, enabling and help text.
 */
#include "ElementTestSupport.h"

#include "AccessibilityCheck.h"
#include "ProgramState.h"
#include "elements/Combo.h"
#include "elements/ComboItem.h"
#include "elements/ControlList.h"
#include "elements/Page.h"
#include "state/ChangeFlags.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Puts a fresh element list in place of the global one for one test.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears global state, including any list left by an earlier test, before the new list is
        // put in place.
        ResetProgramState();
        ElementList = new ControlList();
        ElementList->Add(new Page()); // every list begins with a heading
    }
    // Cleared again so the list and the elements built here do not carry into the next test.
    void TearDown() override { ResetProgramState(); }

    Combo *AddCombo(const std::string &name, int top = 10)
    {
        // Added to the list first so that items loaded afterwards can find it by name.
        auto *combo = new Combo(&host, &host, 10, top, 20);
        ElementList->Add(combo);
        // Every combo made here gets param 20h, so a combo with entries reports parameter 0x20.
        TokenList line = AttributeLine({{"caption", "Baud Rate"}, {"param", "20h"}, {"name", name}});
        combo->LoadAttributes(&line);
        return combo;
    }

    ComboItem *AddItem(const std::vector<std::pair<std::string, std::string>> &attributes)
    {
        auto *item = new ComboItem();
        TokenList line = AttributeLine(attributes);
        item->LoadAttributes(&line);
        // An item that found no combo is freed here and reported as nullptr, so a test can assert
        // on the lookup failing.
        if (!item->GetCombo()) {
            delete item;
            return nullptr;
        }
        return item;
    }

    HostWindow host;
};

TEST_F(ComboTest, ConstructorPlacesLabelAndList)
{
    Combo combo(&host, &host, 10, 32, 20);
    EXPECT_EQ(combo.GetType(), "combo");
    // Before any caption the label sits at 10,32 and is 10 wide; the list starts at x 20, is 100
    // wide and one pixel shorter than the given height of 20.
    EXPECT_EQ(combo.GetLabel()->geometry(), QRect(10, 32, 10, 20));
    EXPECT_EQ(combo.GetListControl()->geometry(), QRect(20, 32, 100, 19));
    EXPECT_FALSE(combo.GetListControl()->isEditable());
}

TEST_F(ComboTest, CaptionMovesTheListFivePixelsBesideIt)
{
    Combo *combo = AddCombo("baud");
    const int width = QFontMetrics(combo->GetLabel()->font()).horizontalAdvance("Baud Rate");
    EXPECT_EQ(combo->GetCaption(), "Baud Rate");
    EXPECT_EQ(combo->GetLabel()->width(), width);
    // The label's left edge 10, plus the caption's width, plus a gap of 5: a caption 50 pixels
    // wide puts the list at 65.
    EXPECT_EQ(combo->GetListControl()->x(), 10 + width + 5);
}

// A list's own name for a screen reader is its current item: the caption
// beside it says what the list sets, as the style sheet writes it.
TEST_F(ComboTest, TheCaptionNamesTheListForAScreenReader)
{
    // Accessibility has to be active before queryAccessibleInterface returns interfaces for the
    // widgets.
    ActivateAccessibility();
    // The second caption holds an ampersand, which must reach the spoken name unchanged.
    const std::pair<const char *, const char *> rows[] = {{"baud", "Baud Rate"}, {"link", "Send & Receive"}};
    for (const auto &[name, caption] : rows) {
        Combo *combo = AddCombo(name);
        combo->SetCaption(caption);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(combo->GetListControl());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(SpokenName(list).toStdString(), caption);
    }
}

TEST_F(ComboTest, ItemsJoinTheirCombosInLineOrder)
{
    Combo *baud = AddCombo("baud");
    Combo *parity = AddCombo("parity", 32);
    // Items name their combo through the combo attribute, so the lines for baud and parity can
    // interleave and each combo still gets its own entries in line order.
    ASSERT_NE(AddItem({{"item", "9600"}, {"index", "3"}, {"combo", "baud"}, {"print", "7C0VV"}}), nullptr);
    ASSERT_NE(AddItem({{"item", "None"}, {"index", "0"}, {"combo", "parity"}}), nullptr);
    ASSERT_NE(AddItem({{"item", "19200"}, {"index", "4"}, {"combo", "baud"}, {"print", "7C1VV"}}), nullptr);
    EXPECT_EQ(baud->ItemCount(), 2);
    EXPECT_EQ(parity->ItemCount(), 1);
    EXPECT_EQ(baud->GetListControl()->itemText(1), "19200");
    // Entry 0 is selected after every entry is added.
    EXPECT_EQ(baud->GetListControl()->currentIndex(), 0);
    EXPECT_EQ(baud->GetValue(), 3);
    // The print template 7C0VV with value 3 gives 7C003 and, below, 6 gives 7C006: the two V's are
    // replaced by the value as two digits.
    EXPECT_EQ(baud->GetPrintText(), "7C003");
    // A combo name that matches nothing makes AddItem return nullptr.
    EXPECT_EQ(AddItem({{"item", "Odd"}, {"combo", "nosuch"}}), nullptr);
}

TEST_F(ComboTest, ItemWithoutComboJoinsTheFirstUnnamedCombo)
{
    Combo *named = AddCombo("baud");
    auto *unnamed = new Combo(&host, &host, 10, 32, 20);
    ElementList->Add(unnamed);
    // With no combo attribute, the item passes over the named combo and joins the unnamed one
    // added after it.
    ASSERT_NE(AddItem({{"item", "On"}, {"index", "1"}}), nullptr);
    EXPECT_EQ(named->ItemCount(), 0);
    EXPECT_EQ(unnamed->ItemCount(), 1);
}

TEST_F(ComboTest, ItemDefaults)
{
    Combo *combo = AddCombo("baud");
    // An index that is not a number leaves the item at -1, and with only this entry the combo's
    // value is -1 too.
    ComboItem *item = AddItem({{"item", "Any"}, {"index", "x"}, {"combo", "baud"}});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), "comboitem");
    EXPECT_EQ(item->GetIndex(), -1); // no number leaves -1
    EXPECT_EQ(item->GetCombo(), combo);
    EXPECT_EQ(combo->GetValue(), -1);
}

TEST_F(ComboTest, SetValueSelectsTheFirstMatchWithoutChangeEvent)
{
    Combo *combo = AddCombo("baud");
    AddItem({{"item", "A"}, {"index", "1"}, {"combo", "baud"}});
    // B and C share index 6, and only B carries a print template, so the print text also shows
    // which of the two got selected.
    AddItem({{"item", "B"}, {"index", "6"}, {"combo", "baud"}, {"print", "7C0VV"}});
    AddItem({{"item", "C"}, {"index", "6"}, {"combo", "baud"}});
    QSignalSpy activated(combo->GetListControl(), &QComboBox::activated);
    SettingsModified = false;

    // Entry 1 (B) is selected directly rather than by a user activation, so the activated signal
    // never fires and SettingsModified stays false.
    combo->SetValue(6);
    EXPECT_EQ(combo->GetListControl()->currentIndex(), 1); // the earlier of two equal indexes
    EXPECT_EQ(combo->GetPrintText(), "7C006");
    combo->SetValue(42); // no entry carries it: selection stays
    EXPECT_EQ(combo->GetListControl()->currentIndex(), 1);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_FALSE(SettingsModified);
}

TEST_F(ComboTest, UserChoiceSetsSettingsModified)
{
    Combo *combo = AddCombo("baud");
    AddItem({{"item", "A"}, {"index", "1"}, {"combo", "baud"}});
    AddItem({{"item", "B"}, {"index", "2"}, {"combo", "baud"}});
    host.show();
    combo->GetListControl()->setFocus();
    SettingsModified = false;
    // With A selected, Down moves to B, whose index 2 becomes the value; a choice made at the
    // keyboard raises the flag.
    QTest::keyClick(combo->GetListControl(), Qt::Key_Down);
    EXPECT_EQ(combo->GetValue(), 2);
    EXPECT_TRUE(SettingsModified);
}

TEST_F(ComboTest, ComboWithoutEntriesHasNoValueRecordAndNoPrintText)
{
    Combo *combo = AddCombo("empty");
    // No entries means parameter -1 even though the line gave param 20h.
    EXPECT_EQ(combo->GetParam(), -1); // kept out of the parameter image
    EXPECT_EQ(combo->GetPrintText(), "");
    EXPECT_EQ(combo->GetValue(), -1);
    // With no entry to select, neither SetValue nor the reset leaves any selection.
    combo->SetValue(0);
    ElementList->ResetAllElements();
    EXPECT_EQ(combo->GetListControl()->currentIndex(), -1);
    // Its first entry brings the parameter number back.
    AddItem({{"item", "A"}, {"index", "0"}, {"combo", "empty"}});
    // 0x20 is the param 20h given in AddCombo.
    EXPECT_EQ(combo->GetParam(), 0x20);
}

TEST_F(ComboTest, EnabledFlagDisablesTheListOnly)
{
    Combo *combo = AddCombo("baud");
    combo->SetEnabled(false);
    EXPECT_FALSE(combo->IsEnabled());
    EXPECT_FALSE(combo->GetListControl()->isEnabled());
    EXPECT_TRUE(combo->GetLabel()->isEnabled());
}

TEST_F(ComboTest, HelpGoesToLabelAndList)
{
    Combo *combo = AddCombo("baud");
    combo->SetHelp("Speed");
    EXPECT_EQ(combo->GetLabel()->toolTip(), "Speed");
    EXPECT_EQ(combo->GetListControl()->toolTip(), "Speed");
}

} // namespace
