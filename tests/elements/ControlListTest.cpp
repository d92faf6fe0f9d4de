/*
 * Tests ControlList, the ordered list of elements: finding combos by name, putting every element
 * back to its default in one pass, and freeing elements in reverse order of addition. The fixture
 * replaces the global ElementList with a list headed by a Page, and the helpers add elements in
 * the order a style sheet would. Reset is checked across a check box, a combo, radio runs in
 * separate parent widgets and a range, together with which of these changes raise
 * SettingsModified. The freeing tests watch destructor order and the removal of a page's tab.
 */
#include "ElementTestSupport.h"

#include "ProgramState.h"
#include "elements/Block.h"
#include "elements/CheckBox.h"
#include "elements/Combo.h"
#include "elements/ComboItem.h"
#include "elements/ControlList.h"
#include "elements/Label.h"
#include "elements/Page.h"
#include "elements/RadioButton.h"
#include "elements/Range.h"
#include "state/ChangeFlags.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

#include <vector>

namespace {

class ControlListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        ElementList = new ControlList();
        ElementList->Add(new Page());
    }
    void TearDown() override { ResetProgramState(); }

    template <typename Element> Element *Add(QWidget *parent = nullptr)
    {
        // A null parent means the host; passing a group widget puts radio buttons in a separate
        // platform group.
        auto *element = new Element(&host, parent ? parent : &host, 10, 10, 20);
        ElementList->Add(element);
        return element;
    }

    Combo *AddNamedCombo(const std::string &name)
    {
        auto *combo = Add<Combo>();
        combo->SetName(name);
        return combo;
    }

    void AddEntry(const std::string &comboName, const std::string &index)
    {
        auto *item = new ComboItem();
        TokenList line = AttributeLine({{"item", "Entry " + index}, {"index", index}, {"combo", comboName}});
        item->LoadAttributes(&line);
        // An ASSERT in a void helper returns only from the helper, so a failed lookup ends this
        // entry, not the test.
        ASSERT_NE(item->GetCombo(), nullptr);
    }

    RadioButton *AddRadio(int index, QWidget *parent = nullptr)
    {
        auto *radio = Add<RadioButton>(parent);
        radio->SetIndex(std::to_string(index));
        return radio;
    }

    HostWindow host;
};

TEST_F(ControlListTest, FindComboComparesNamesExactlyAndTakesTheEarlier)
{
    Add<CheckBox>();
    Combo *first = AddNamedCombo("baud");
    // Two combos share the name baud: only the earlier one in the list is ever found.
    Combo *second = AddNamedCombo("baud");
    Combo *mixed = AddNamedCombo("Parity");
    EXPECT_EQ(ElementList->FindCombo("baud"), first);
    EXPECT_NE(ElementList->FindCombo("baud"), second);
    EXPECT_EQ(ElementList->FindCombo("Parity"), mixed);
    // Names compare case sensitively, so lower-case parity finds nothing.
    EXPECT_EQ(ElementList->FindCombo("parity"), nullptr);
    EXPECT_EQ(ElementList->FindCombo(""), nullptr); // every combo here has a name
}

TEST_F(ControlListTest, ResetPutsEveryElementToItsDefault)
{
    QWidget groupA(&host);
    QWidget groupB(&host);
    auto *check = Add<CheckBox>(&groupA);
    check->SetIndex("1");
    Combo *combo = AddNamedCombo("c");
    AddEntry("c", "5");
    AddEntry("c", "6");
    RadioButton *first = AddRadio(1, &groupA);
    RadioButton *second = AddRadio(2, &groupA);
    // Minimum 3, maximum 10 and step 1 before the position, so the reset default is 3.
    auto *range = new Range(&host, &host, 3, 10, 1, 10, 10, 20);
    ElementList->Add(range);
    RadioButton *otherRun = AddRadio(7, &groupB);
    AddRadio(8, &groupB);

    check->SetValue(1);
    combo->SetValue(6);
    second->SetValue(2);
    range->SetValue(8);
    // otherRun carries index 7, so the value 8 does not check it.
    otherRun->SetValue(8); // no match: nothing checked in group B
    QSignalSpy activated(combo->GetListControl(), &QComboBox::activated);
    SettingsModified = false;

    // Reset selects the combo's first entry (index 5), checks the first button of each radio run
    // and shows the range's minimum.
    ElementList->ResetAllElements();

    EXPECT_FALSE(check->IsChecked());
    EXPECT_EQ(combo->GetListControl()->currentIndex(), 0);
    EXPECT_EQ(combo->GetValue(), 5);
    EXPECT_EQ(activated.count(), 0); // the entry is selected directly
    EXPECT_TRUE(first->IsChecked());
    EXPECT_FALSE(second->IsChecked());
    EXPECT_EQ(range->GetValue(), 3);
    EXPECT_EQ(range->GetEditBox()->text(), "3");
    // otherRun is the first button of group B's run, so reset checks it.
    EXPECT_TRUE(otherRun->IsChecked());
    // The check box and the radio buttons changed state: their clicks count.
    EXPECT_TRUE(SettingsModified);
}

TEST_F(ControlListTest, TwoRunsInOneGroupEndWithTheLaterRunsFirstChecked)
{
    RadioButton *runOne = AddRadio(1);
    AddRadio(2);
    // The label ends one run and starts another, yet all four buttons share the host as parent, so
    // checking runTwo's first button clears runOne's.
    Add<Label>();
    RadioButton *runTwo = AddRadio(3);
    AddRadio(4);
    ElementList->ResetAllElements();
    EXPECT_FALSE(runOne->IsChecked()); // one parent: one group for the platform
    EXPECT_TRUE(runTwo->IsChecked());
}

TEST_F(ControlListTest, ResetWithRadioAlreadyCheckedLeavesTheFlag)
{
    RadioButton *first = AddRadio(1);
    AddRadio(2);
    first->SetValue(1);
    SettingsModified = false;
    // The first button is already checked, so reset changes nothing and no click reaches the flag.
    ElementList->ResetAllElements();
    EXPECT_TRUE(first->IsChecked());
    EXPECT_FALSE(SettingsModified); // it was checked: no click
}

// Records the order in which elements are freed.
std::vector<int> FreedOrder;

class Recorded : public Label {
public:
    Recorded(QWidget *host, int number) : Label(host, host, 10, 10, 20), number(number) {}
    // Each destructor records its own number, giving the order in which the list freed them.
    ~Recorded() override { FreedOrder.push_back(number); }

private:
    int number;
};

TEST_F(ControlListTest, FreesLastToFirst)
{
    FreedOrder.clear();
    auto *list = new ControlList();
    // Added 1 to 4, so freeing last to first records 4, 3, 2, 1.
    for (int number = 1; number <= 4; ++number)
        list->Add(new Recorded(&host, number));
    delete list;
    EXPECT_EQ(FreedOrder, (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(ControlListTest, ItemsAreFreedBeforeTheirBlockAndPage)
{
    // The page's controls outlive nothing that still points into them.
    QTabWidget pageControl(&host);
    // Building the page adds its tab sheet to pageControl.
    auto *page = new Page(&host, &pageControl);
    ElementList->Add(page);
    auto *block = new Block(&host, page->GetScrollBox()->Client(), 100, 25, 390, 130);
    ElementList->Add(block);
    // The check box sits in the block's scroll box, which sits in the page's: freeing last to
    // first removes the check box, then the block, then the page.
    auto *check = new CheckBox(&host, block->GetScrollBox()->Client(), 10, 10, 20);
    ElementList->Add(check);
    EXPECT_EQ(pageControl.count(), 1);
    delete ElementList;
    ElementList = nullptr;
    // Freeing the page through the list removes its tab.
    EXPECT_EQ(pageControl.count(), 0);
    // The global again holds a list, as SetUp left it.
    ElementList = new ControlList();
}

} // namespace
