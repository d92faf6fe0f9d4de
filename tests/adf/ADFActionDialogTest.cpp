/*
 * Drives the action dialog and its special-character picker through simulated mouse and key input
 * while each is shown modally. It then checks the parameter controls, the composed text left in
 * ADFActionResult, refusals, the caption, the picker's rows and colours, and the help buttons.
 * SetUp creates both forms, resets the shared globals and installs a modal handler that stands in
 * for the user. The handler shows whichever dialog is opened, runs the script stored for it, and
 * rejects the dialog if the script left it open, recording that in stayedOpen. Show stores the
 * dialog's script before ExecModal. Pick stores the picker's script and clicks the ASCII button,
 * so the picker's script runs nested inside the dialog's.
 */
#include "TestSupport.h"

#include "adf/ADFState.h"
#include "adf/TADFAction.h"
#include "adf/TADFAction_SplChar_Form.h"
#include "adf/core/ADFActionContract.h"
#include "adf/core/ADFActionText.h"
#include "adf/core/ADFRuleStore.h"
#include "platform/Beep.h"
#include "platform/HelpWindow.h"
#include "platform/Win1252.h"

#include "ui_TADFAction.h"
#include "ui_TADFAction_SplChar_Form.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The list's expected item texts, indexed by action number 0 to 29. The trailing blanks in "Move
// past a " and "Stop pad zeros " are part of the compared text. The same array also labels
// SCOPED_TRACE output throughout the file.
const char *const ActionItems[30] = {"Skip ahead",           "Skip back",
                                     "Skip to start",        "Send next",
                                     "Send up to",           "Send all that remains",
                                     "Send pause",           "Move to",
                                     "Move past a ",         "Remove all spaces",
                                     "Crunch all spaces",    "Stop space removal",
                                     "Remove leading zeros", "Stop zero removal",
                                     "Stop pad spaces",      "Stop pad zeros ",
                                     "Pad data with spaces", "Pad data with zeros",
                                     "Enable rule set",      "Disable rule set",
                                     "Send Alt key",         "Send Ascii key",
                                     "Send Command key",     "Send Extended key",
                                     "Send Function key",    "Send Numeric key",
                                     "Send Special key",     "Beep once",
                                     "Beep twice",           "Beep thrice"};

// Shows the action dialog as a rule page does, with a person acting on it
// while it is open, and the picker likewise whenever the dialog opens it.
class ADFActionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ADFAction = new TADFAction;
        ADFAction_SplChar_Form = new TADFAction_SplChar_Form(ADFAction);
        // The dialog reads these globals when it is shown, so each test starts from position 1
        // chosen by a click, with no pop-up Edit and an empty result.
        ADFActionNumber = 1;
        ADFSelectedAction = 1;
        ADFEditSelected = false;
        ADFActionResult.clear();
        // The caption shows this value plus one: with ActiveADFRule 1 the caption reads "Rule 2".
        ActiveADFRule = 0;
        // Called for every modal showing in the test, for the dialog and the picker alike; the
        // dialog's address decides which stored script runs.
        Platform::SetModalHandler([this](QDialog &dialog) {
            // Modal, as the program shows it: it keeps the keyboard.
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            // Lets the dialog lay out and map its widgets before the script clicks at item
            // rectangles computed from that layout.
            QApplication::processEvents();
            // An empty std::function means no script was stored, and the check below skips the
            // call.
            const auto &person = &dialog == ADFAction ? inDialog : inPicker;
            if (person)
                person();
            // Delivers the events the script queued, such as a close from OK, before visibility is
            // read.
            QApplication::processEvents();
            // Runs for the picker too, but the outer dialog's handler finishes last, so after Show
            // returns this describes the dialog. Tests assert it false to prove that OK, Enter or
            // a double click actually closed it.
            stayedOpen = dialog.isVisible();
            if (stayedOpen)
                dialog.reject();
            return dialog.result();
        });
    }

    void TearDown() override
    {
        delete ADFAction;
        // Clears the globals that the dialog and picker write, such as ADFActionResult and
        // SpecialCharChoice, so no value reaches the next test.
        ResetADFState();
    }

    // The dialog's showing; returns ADFActionResult as the page reads it.
    std::string Show(std::function<void()> person)
    {
        inDialog = std::move(person);
        // Returns only after the handler has run the script and the dialog has closed.
        Platform::ExecModal(*ADFAction);
        // The global is read after the showing, as a rule page would read it, so Cancel or Esc
        // leave it empty.
        return ADFActionResult;
    }

    Ui::TADFAction &Ui() { return *ADFAction->ui; }

    // A click on the list item, as the mouse does it.
    void Choose(int action)
    {
        // The item's rectangle is only meaningful once the item is scrolled into view. Actions
        // near the end of the list, such as 29, would otherwise be clicked outside the viewport.
        QListWidget *list = Ui().ADFActionList;
        list->scrollToItem(list->item(action));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(action)).center());
    }

    void TypeCount(const QString &digits)
    {
        // The typed digits replace the whole text, so the count cases below describe exactly what
        // ends up typed.
        Ui().ADFActionEditNoOfChar->selectAll();
        QTest::keyClicks(Ui().ADFActionEditNoOfChar, digits);
    }

    // ToolButton1 is OK. Elsewhere ToolButton2 is Help and ToolButton3 is Cancel.
    void Ok() { QTest::mouseClick(Ui().ToolButton1, Qt::LeftButton); }

    // Opens the picker from the ASCII button; the person acts on it.
    void Pick(std::function<void(TADFAction_SplChar_Form &)> person)
    {
        // Stored for the handler, which runs it while the click below is still inside the picker's
        // modal showing. The click therefore returns only after the picker has closed.
        inPicker = [person] { person(*ADFAction_SplChar_Form); };
        QTest::mouseClick(Ui().ADFActionAsciiButton, Qt::LeftButton);
    }

    // Converted to a std::string so captions compare against narrow literals.
    std::string Caption() const { return ToAnsi(ADFAction->windowTitle()); }

    // Its Messages() list records every message box shown, with text, buttons and icon, so
    // refusals can be counted.
    ScriptedDialogs dialogs;
    std::function<void()> inDialog;
    std::function<void()> inPicker;
    // See SetUp's handler: true when the last modal showing was still visible after its script
    // ran.
    bool stayedOpen = false;
};

TEST_F(ADFActionDialogTest, TheListHoldsTheThirtyActionsInOrder)
{
    // Thirty items, one per action number that ComposeADFActionText accepts (0 to 29).
    ASSERT_EQ(Ui().ADFActionList->count(), 30);
    for (int action = 0; action < 30; ++action)
        EXPECT_EQ(ToAnsi(Ui().ADFActionList->item(action)->text()), ActionItems[action]) << action;
}

// The state of the parameter controls after choosing an action.
struct ControlState {
    int action;
    // Also names the up-down's arrows for accessibility, as "<label> up" and "<label> down".
    const char *countLabel;
    bool count;       // count label, edit and up-down enabled
    int countMaximum; // the up-down's maximum
    int countDigits;  // the edit's maximum length
    const char *characterLabel;
    bool character;   // character label and edit enabled
    bool special;     // "or" shown, special-character label and combo enabled
    int specialItems; // the special-character combo's items
    bool key;         // key label and combo enabled
    int keyItems;     // the key combo's items when enabled
    // Changes with the action: "Turn On" for action 18, "Turn Off" for action 19, "Turn On / Off"
    // otherwise.
    const char *ruleSetLabel;
    bool ruleSet; // rule-set label and combo enabled, 4 items
};

// Rows of the dialog's action table; a catalogue's size is its item count.
const ControlState ControlStates[] = {
    {0, "Number of Characters", true, 255, 3, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {1, "Number of Characters", true, 255, 3, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {2, "Number of Characters", false, 255, 3, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {3, "Number of Characters", true, 255, 3, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {4, "Number of Characters", false, 255, 3, "String", true, true, 33, false, 0, "Turn On / Off", false},
    {5, "Number of Characters", false, 255, 3, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {6, "Number of Seconds", false, 255, 3, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {7, "Number of Characters", false, 255, 3, "String", true, true, 33, false, 0, "Turn On / Off", false},
    {8, "Number of Characters", false, 255, 3, "Character", true, false, 33, false, 0, "Turn On / Off", false},
    {9, "Number of Characters", false, 255, 3, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {14, "Number of Characters", false, 255, 3, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {16, "Pad Spaces", true, 30, 2, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {17, "Pad Zeros", true, 30, 2, "String", false, false, 33, false, 0, "Turn On / Off", false},
    {18, "Number of Characters", false, 255, 3, "String", false, false, 33, false, 0, "Turn On", true},
    {19, "Number of Characters", false, 255, 3, "String", false, false, 33, false, 0, "Turn Off", true},
    {20, "Number of Characters", false, 255, 3, "String", false, false, 33, true, 32, "Turn On / Off", false},
    {21, "Number of Characters", false, 255, 3, "String", false, false, 33, true, 128, "Turn On / Off", false},
    {22, "Number of Characters", false, 255, 3, "String", false, false, 33, true, 22, "Turn On / Off", false},
    {23, "Number of Characters", false, 255, 3, "String", false, false, 33, true, 19, "Turn On / Off", false},
    {24, "Number of Characters", false, 255, 3, "String", false, false, 33, true, 39, "Turn On / Off", false},
    {25, "Number of Characters", false, 255, 3, "String", false, false, 33, true, 19, "Turn On / Off", false},
    {26, "Number of Characters", false, 255, 3, "String", false, false, 33, true, 30, "Turn On / Off", false},
    {29, "Number of Characters", false, 255, 3, "String", false, false, 33, false, 0, "Turn On / Off", false},
};

// Each row gets its own showing, so the expected state follows one choice from a stale start
// rather than from the previous row.
TEST_F(ADFActionDialogTest, ChoosingAnActionSetsUpItsParameterControls)
{
    for (const ControlState &row : ControlStates) {
        SCOPED_TRACE(ActionItems[row.action]);
        Show([&] {
            // Start from the other end of the list, so every row changes
            // something.
            Choose(row.action < 15 ? 21 : 4);
            // A count of 2 before the final choice makes the later check for "1" prove that
            // choosing an action resets the count.
            TypeCount("2");
            Choose(row.action);
            auto &ui = Ui();
            EXPECT_EQ(ToAnsi(ui.ADFActionLabelNoofChar->text()), row.countLabel);
            EXPECT_EQ(ui.ADFActionLabelNoofChar->isEnabled(), row.count);
            EXPECT_EQ(ui.ADFActionEditNoOfChar->isEnabled(), row.count);
            EXPECT_EQ(ui.ADFActionUpDown->isEnabled(), row.count);
            // A reader says what the arrows step, as the label beside the
            // count calls it.
            EXPECT_EQ(ToAnsi(ui.ADFActionUpDown->UpButton()->accessibleName()), std::string(row.countLabel) + " up");
            EXPECT_EQ(ToAnsi(ui.ADFActionUpDown->DownButton()->accessibleName()),
                      std::string(row.countLabel) + " down");
            EXPECT_EQ(ui.ADFActionUpDown->Min(), 1);
            EXPECT_EQ(ui.ADFActionUpDown->Max(), row.countMaximum);
            EXPECT_EQ(ui.ADFActionEditNoOfChar->maxLength(), row.countDigits);
            // Compared as a QString, since the count holds only digits.
            EXPECT_EQ(ui.ADFActionEditNoOfChar->text(), "1");
            EXPECT_EQ(ToAnsi(ui.ADFActionString1->text()), row.characterLabel);
            EXPECT_EQ(ui.ADFActionString1->isEnabled(), row.character);
            EXPECT_EQ(ui.ADFActionEditString1->isEnabled(), row.character);
            // Uses isVisibleTo because the "or" label is hidden rather than disabled, and
            // visibility must be judged relative to the dialog.
            EXPECT_EQ(ui.ADFActionOr1->isVisibleTo(ADFAction), row.special);
            EXPECT_EQ(ui.ADFActionSpecialChar->isEnabled(), row.special);
            EXPECT_EQ(ui.ADFActionComboSpecialChar->isEnabled(), row.special);
            EXPECT_EQ(ui.ADFActionComboSpecialChar->count(), row.specialItems);
            EXPECT_EQ(ui.ADFActionKeyCode->isEnabled(), row.key);
            EXPECT_EQ(ui.ADFActionComboKeyCode->isEnabled(), row.key);
            // The item count is only checked when the combo is enabled; a fresh showing leaves the
            // key combo empty (see the test below).
            if (row.key) {
                EXPECT_EQ(ui.ADFActionComboKeyCode->count(), row.keyItems);
                EXPECT_EQ(ui.ADFActionComboKeyCode->currentIndex(), 0);
            }
            EXPECT_EQ(ToAnsi(ui.ADFActionTurnOn->text()), row.ruleSetLabel);
            EXPECT_EQ(ui.ADFActionTurnOn->isEnabled(), row.ruleSet);
            EXPECT_EQ(ui.ADFActionComboTurnOnOff->isEnabled(), row.ruleSet);
            if (row.ruleSet) {
                EXPECT_EQ(ui.ADFActionComboTurnOnOff->count(), 4);
                // The rule-set combo starts at its first entry. Its item text is "RULE   SET   1",
                // while the composed text uses "rule   set   N".
                EXPECT_EQ(ToAnsi(ui.ADFActionComboTurnOnOff->currentText()), "RULE   SET   1");
            }
        });
    }
}

// A key or special-character item shows its code and then its name. The composed text uses the
// name alone, which may differ: item 38 shows "<&>" here but composes as "<&&>" in the OK test
// below.
TEST_F(ADFActionDialogTest, CombosShowTheItemTextsOfTheirCatalogues)
{
    Show([&] {
        Choose(24);
        EXPECT_EQ(ToAnsi(Ui().ADFActionComboKeyCode->itemText(0)), "5001      <F1>");
        Choose(21);
        EXPECT_EQ(ToAnsi(Ui().ADFActionComboKeyCode->itemText(38)), "1038      <&>");
        Choose(20);
        EXPECT_EQ(ToAnsi(Ui().ADFActionComboKeyCode->itemText(0)), "2064      <ALT -2>");
        Choose(4);
        EXPECT_EQ(ToAnsi(Ui().ADFActionComboSpecialChar->itemText(0)), "00          <NUL>");
        EXPECT_EQ(ToAnsi(Ui().ADFActionComboSpecialChar->itemText(32)), "20          <SP>");
    });
}

// The dialog object is reused across showings, so any state left by the first showing would show
// up in the second.
TEST_F(ADFActionDialogTest, EveryShowingStartsAfresh)
{
    // A showing that chose "Pad data with zeros", typed a character for
    // "Move past a " and picked a key...
    Show([&] {
        Choose(7);
        QTest::keyClicks(Ui().ADFActionEditString1, "q");
        Choose(8);
        Choose(22);
        Choose(17);
        TypeCount("25");
        // Escape on the list closes the dialog without composing.
        QTest::keyClick(Ui().ADFActionList, Qt::Key_Escape);
    });
    // ...leaves nothing behind for the next one.
    Show([&] {
        auto &ui = Ui();
        EXPECT_EQ(ui.ADFActionList->currentRow(), 0);
        EXPECT_EQ(ToAnsi(ui.ADFActionLabelNoofChar->text()), "Number of Characters");
        EXPECT_EQ(ToAnsi(ui.ADFActionUpDown->UpButton()->accessibleName()), "Number of Characters up");
        EXPECT_EQ(ToAnsi(ui.ADFActionUpDown->DownButton()->accessibleName()), "Number of Characters down");
        EXPECT_TRUE(ui.ADFActionEditNoOfChar->isEnabled());
        EXPECT_EQ(ui.ADFActionUpDown->Max(), 255);
        EXPECT_EQ(ui.ADFActionEditNoOfChar->maxLength(), 3);
        EXPECT_EQ(ui.ADFActionEditNoOfChar->text(), "1");
        EXPECT_EQ(ToAnsi(ui.ADFActionString1->text()), "String");
        EXPECT_FALSE(ui.ADFActionEditString1->isEnabled());
        EXPECT_EQ(ui.ADFActionEditString1->text(), "");
        EXPECT_EQ(ui.ADFActionComboSpecialChar->count(), 33);
        EXPECT_EQ(ui.ADFActionComboSpecialChar->currentIndex(), 0);
        EXPECT_FALSE(ui.ADFActionComboSpecialChar->isEnabled());
        // Both combos are filled only when an action that uses them is chosen, so a fresh showing
        // leaves them empty.
        EXPECT_EQ(ui.ADFActionComboKeyCode->count(), 0);
        EXPECT_EQ(ui.ADFActionComboTurnOnOff->count(), 0);
        EXPECT_EQ(ToAnsi(ui.ADFActionTurnOn->text()), "Turn On / Off");
        // The list takes the keyboard at once, so arrow keys choose without a click first.
        EXPECT_EQ(ADFAction->focusWidget(), ui.ADFActionList);
        QTest::keyClick(ui.ADFActionList, Qt::Key_Escape);
    });
}

TEST_F(ADFActionDialogTest, TheCountStaysADecimalWithinItsRange)
{
    struct CountCase {
        int action;
        const char *typed; // into the whole selected text
        const char *shown;
    };
    // The limits of the action table: 1 to 255 for the character counts, 1
    // to 30 for the pads; an emptied or zero count becomes the minimum.
    const CountCase cases[] = {
        {0, "0", "1"},   {0, "1", "1"},    {0, "255", "255"}, {0, "256", "255"}, {0, "300", "255"}, {0, "999", "255"},
        {1, "12", "12"}, {16, "30", "30"}, {16, "31", "30"},  {16, "45", "30"},  {17, "9", "9"},    {17, "0", "1"},
    };
    // One showing for all cases; each Choose resets the count to 1 before the new digits are
    // typed.
    Show([&] {
        for (const CountCase &row : cases) {
            SCOPED_TRACE(std::string(ActionItems[row.action]) + " " + row.typed);
            Choose(row.action);
            TypeCount(row.typed);
            EXPECT_EQ(ToAnsi(Ui().ADFActionEditNoOfChar->text()), row.shown);
        }
        // A leading zero typed in front of a count stays; a zero typed alone
        // is corrected at once.
        Choose(3);
        TypeCount("15");
        QTest::keyClick(Ui().ADFActionEditNoOfChar, Qt::Key_Home);
        QTest::keyClicks(Ui().ADFActionEditNoOfChar, "0");
        // 015 has the value 15, which is within range, so the text is kept as typed.
        // ComposeADFActionText keeps "015" in the action text as well.
        EXPECT_EQ(Ui().ADFActionEditNoOfChar->text(), "015");
        // Erasing the count puts the minimum back at once.
        Choose(0);
        TypeCount("7");
        // Backspace at the end of "7" empties the edit, and the empty count becomes the minimum 1.
        QTest::keyClick(Ui().ADFActionEditNoOfChar, Qt::Key_Backspace);
        EXPECT_EQ(Ui().ADFActionEditNoOfChar->text(), "1");
    });
}

TEST_F(ADFActionDialogTest, TheCountTakesDigitsOnlyTypedOrPasted)
{
    Show([&] {
        QLineEdit *count = Ui().ADFActionEditNoOfChar;
        TypeCount("42");
        // The beeps are counted from here, so each of the three refused keys below must add
        // exactly one.
        const int beeps = Platform::BeepCount();
        QTest::keyClicks(count, "a");
        QTest::keyClicks(count, "-");
        QTest::keyClicks(count, " ");
        EXPECT_EQ(count->text(), "42");
        EXPECT_EQ(Platform::BeepCount(), beeps + 3);

        // A paste with anything but digits changes nothing; digits go in.
        QApplication::clipboard()->setText("1a");
        count->selectAll();
        // Both paste paths are covered, the Ctrl+V key here and paste() below; each must refuse
        // "1a" and " 7" as a whole.
        QTest::keyClick(count, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(count->text(), "42");
        QApplication::clipboard()->setText(" 7");
        count->selectAll();
        count->paste();
        EXPECT_EQ(count->text(), "42");
        QApplication::clipboard()->setText("250");
        count->selectAll();
        QTest::keyClick(count, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(count->text(), "250");
        // Still plus three: a refused paste leaves the text unchanged without beeping.
        EXPECT_EQ(Platform::BeepCount(), beeps + 3);

        // The composed text carries the count as it stands.
        Ok();
    });
    EXPECT_EQ(ADFActionResult, "1.               Skip   ahead   250   character(s)");
}

// The up-down reads the edit's text, not a value it kept itself, and stops at its limits: 254 goes
// up to 255 and then stays there.
TEST_F(ADFActionDialogTest, TheUpDownStepsFromTheShownCountWithoutWrapping)
{
    Show([&] {
        UpDown *upDown = Ui().ADFActionUpDown;
        TypeCount("254");
        upDown->UpButton()->click();
        EXPECT_EQ(Ui().ADFActionEditNoOfChar->text(), "255");
        upDown->UpButton()->click();
        EXPECT_EQ(Ui().ADFActionEditNoOfChar->text(), "255");
        TypeCount("2");
        upDown->DownButton()->click();
        upDown->DownButton()->click();
        // From 2, two clicks down reach the minimum 1 and stop there.
        EXPECT_EQ(Ui().ADFActionEditNoOfChar->text(), "1");
        Choose(16);
        TypeCount("29");
        upDown->UpButton()->click();
        upDown->UpButton()->click();
        EXPECT_EQ(Ui().ADFActionEditNoOfChar->text(), "30");
        // Another action restarts the count within its own range.
        Choose(0);
        TypeCount("200");
        // The 200 typed for action 0 would be over the pad's limit of 30; choosing the pad resets
        // both the edit and the up-down to 1.
        Choose(16);
        EXPECT_EQ(Ui().ADFActionEditNoOfChar->text(), "1");
        EXPECT_EQ(upDown->Position(), 1);
    });
}

// The character typed for action 4 is kept through the switch to 8 and then 7, and action 7 puts
// it in quotes.
TEST_F(ADFActionDialogTest, TheTypedCharacterOutlivesAChangeOfAction)
{
    Show([&] {
        Choose(4);
        QTest::keyClicks(Ui().ADFActionEditString1, "x");
        Choose(8);
        Choose(7);
        EXPECT_EQ(Ui().ADFActionEditString1->text(), "x");
        Ok();
    });
    EXPECT_EQ(ADFActionResult, "1.               Move  to   ''x''");
}

TEST_F(ADFActionDialogTest, TheCaptionNamesThePositionAndTheActiveRule)
{
    // A left click on action 2, then a right click and Edit on action 7.
    ADFActionNumber = 2;
    ADFSelectedAction = 7;
    ADFEditSelected = true;
    ActiveADFRule = 1;
    // Edit is selected, so the position is ADFSelectedAction 7, not ADFActionNumber 2; the rule is
    // ActiveADFRule 1 plus one.
    Show([&] { EXPECT_EQ(Caption(), "Quillet - Action 7 of Rule 2 details"); });
    ADFEditSelected = false;
    ActiveADFRule = 2;
    // Without Edit, ADFActionNumber 2 gives the position.
    Show([&] { EXPECT_EQ(Caption(), "Quillet - Action 2 of Rule 3 details"); });
    // A position outside 1 to 20 keeps the caption it has.
    ADFActionNumber = 21;
    // Position 21 leaves the caption from the previous showing, since the same dialog object is
    // shown again.
    Show([&] { EXPECT_EQ(Caption(), "Quillet - Action 2 of Rule 3 details"); });
}

// The prefix is 17 characters wide for one-digit numbers and 16 for two-digit ones, so the words
// start at the same column either way.
TEST_F(ADFActionDialogTest, EditAndInsertNumberByTheSelectedPositionAClickByTheClickedOne)
{
    // A click on panel 3 after a mouse-down on panel 12, and the pop-up's
    // Edit or Insert on panel 12: the prefixes of 3 and 12, the same rest.
    ADFActionNumber = 3;
    ADFSelectedAction = 12;
    for (int action = 0; action < 30; ++action) {
        std::string texts[2];
        for (const bool editSelected : {false, true}) {
            ADFEditSelected = editSelected;
            texts[editSelected] = Show([&] {
                Choose(action);
                // "Z" gives action 8 its required character, so every action can compose and close
                // on OK.
                QTest::keyClicks(Ui().ADFActionEditString1, "Z");
                Ok();
            });
            // Asserting that the dialog closed proves OK was accepted for this action.
            ASSERT_FALSE(stayedOpen) << ActionItems[action];
        }
        SCOPED_TRACE(texts[0]);
        EXPECT_EQ(texts[0].substr(0, 17), "3.               ");
        EXPECT_EQ(texts[1].substr(0, 16), "12.             ");
        EXPECT_NE(texts[0][17], ' ');
        // Everything after the prefix is identical whichever position was used.
        EXPECT_EQ(texts[0].substr(17), texts[1].substr(16));
    }
}

TEST_F(ADFActionDialogTest, OkEnterAndADoubleClickComposeAndClose)
{
    ADFActionNumber = 20;
    EXPECT_EQ(Show([&] {
                  Choose(29);
                  Ok();
              }),
              "20.             Beep   thrice");
    EXPECT_FALSE(stayedOpen);

    ADFActionNumber = 3;
    EXPECT_EQ(Show([&] {
                  Choose(18);
                  Ui().ADFActionComboTurnOnOff->setCurrentIndex(2);
                  // Return in the rule-set combo confirms like OK; index 2 is the third rule set.
                  QTest::keyClick(Ui().ADFActionComboTurnOnOff, Qt::Key_Return);
              }),
              "3.               Turn   on   rule   set   3");
    EXPECT_FALSE(stayedOpen);

    // The first click of a double click chooses, the second confirms.
    EXPECT_EQ(Show([&] {
                  QListWidget *list = Ui().ADFActionList;
                  list->scrollToItem(list->item(27));
                  // A double click on the item for action 27 chooses and confirms in one gesture.
                  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                                     list->visualItemRect(list->item(27)).center());
              }),
              "3.               Beep   once");
    EXPECT_FALSE(stayedOpen);

    // The key's name, never the combo's item text.
    EXPECT_EQ(Show([&] {
                  Choose(21);
                  Ui().ADFActionComboKeyCode->setCurrentIndex(38);
                  // Enter from the keypad confirms like Return.
                  QTest::keyClick(Ui().ADFActionComboKeyCode, Qt::Key_Enter);
              }),
              "3.               Send   ascii   key   <&&>");
}

TEST_F(ADFActionDialogTest, ArrowKeysChooseAsTheMouseDoes)
{
    Show([&] {
        // Four Down presses from row 0 reach row 4, "Send up to", which enables the
        // special-character combo and disables the count.
        QTest::keyClick(Ui().ADFActionList, Qt::Key_Down);
        QTest::keyClick(Ui().ADFActionList, Qt::Key_Down);
        QTest::keyClick(Ui().ADFActionList, Qt::Key_Down);
        QTest::keyClick(Ui().ADFActionList, Qt::Key_Down);
        EXPECT_EQ(Ui().ADFActionList->currentRow(), 4);
        EXPECT_TRUE(Ui().ADFActionComboSpecialChar->isEnabled());
        EXPECT_FALSE(Ui().ADFActionEditNoOfChar->isEnabled());
        // Nothing typed and the combo at its first entry, so the text names <NUL>.
        QTest::keyClick(Ui().ADFActionList, Qt::Key_Return);
    });
    EXPECT_EQ(ADFActionResult, "1.               Send   up to   <NUL>");
}

TEST_F(ADFActionDialogTest, MovePastAWithoutACharacterIsRefusedOnceAndTheDialogStaysOpen)
{
    Show([&] {
        Choose(8);
        // Return in the empty character edit is taken as OK and refused with a message.
        QTest::keyClick(Ui().ADFActionEditString1, Qt::Key_Return);
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        // The text is compared exactly as the dialog shows it.
        EXPECT_EQ(dialogs.Messages()[0].text, "Enter valid charater");
        EXPECT_EQ(dialogs.Messages()[0].buttons, Platform::MessageButtons::OK);
        EXPECT_EQ(dialogs.Messages()[0].icon, Platform::MessageIcon::Information);
        EXPECT_TRUE(ADFAction->isVisible());
        EXPECT_EQ(ADFActionResult, "");
        // The refusal leaves the dialog open and keeps the chosen action.
        EXPECT_EQ(Ui().ADFActionList->currentRow(), 8);

        // A blank is a character.
        QTest::keyClicks(Ui().ADFActionEditString1, " ");
        Ok();
    });
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(ADFActionResult, "1.               Move   past   a   '' ''");
    // Still one message: the second OK had a character and composed.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

TEST_F(ADFActionDialogTest, CancelAndEscLeaveTheResultEmpty)
{
    // Cancel clears ADFEditSelected, Esc leaves it; both after a refused OK
    // and after choosing something that would compose.
    struct Leaving {
        bool cancel;
        int action;
    };
    for (const Leaving leaving : {Leaving{true, 8}, Leaving{false, 8}, Leaving{true, 29}, Leaving{false, 29}}) {
        ADFEditSelected = true;
        // A stale value that both ways of leaving must clear.
        ADFActionResult = "stale";
        Show([&] {
            Choose(leaving.action);
            // For action 8 a refused OK comes first, to show that its message does not stop a
            // later Cancel or Esc.
            if (leaving.action == 8)
                Ok();
            if (leaving.cancel)
                QTest::mouseClick(Ui().ToolButton3, Qt::LeftButton);
            else
                QTest::keyClick(Ui().ADFActionEditNoOfChar, Qt::Key_Escape);
        });
        EXPECT_FALSE(stayedOpen);
        // Both Cancel and Esc end with QDialog::Rejected.
        EXPECT_EQ(ADFAction->result(), QDialog::Rejected);
        EXPECT_EQ(ADFActionResult, "");
        // Cancel resets ADFEditSelected to false; Esc leaves it true.
        EXPECT_EQ(ADFEditSelected, !leaving.cancel);
    }
}

TEST_F(ADFActionDialogTest, OkTwiceLeavesOneText)
{
    Show([&] {
        Choose(27);
        // The slot is called directly, bypassing any disabling or closing between clicks. The
        // second call must not append a second text.
        ADFAction->ToolButton1Click();
        ADFAction->ToolButton1Click();
    });
    EXPECT_EQ(ADFActionResult, "1.               Beep   once");
}

// The picker's table: code, the name it shows, its description.
struct PickerRow {
    const char *code;
    const char *shown;
    const char *description;
    const char *composed; // the special character's name in the action text
};

// The picker's 33 rows, codes 00 to 20 hex; row n holds code n minus 1.
const PickerRow PickerRows[33] = {
    {"00", "<NUL>", "Null char", "<NUL>"},
    {"01", "<SOH>", "Start of Header", "<SOH>"},
    {"02", "<STX>", "Start of Text", "<STX>"},
    {"03", "<ETX>", "End of Text", "<ETX>"},
    {"04", "<EOT>", "End of Transmission", "<EOT>"},
    {"05", "<ENQ>", "Enquiry", "<ENQ>"},
    {"06", "<ACK>", "Acknowledgement", "<ACK>"},
    {"07", "<BEL>", "Bell", "<BEL>"},
    {"08", "<BS>", "Backspace", "<BS>"},
    {"09", "<TAB>", "Horizontal Tab", "<TAB>"},
    {"0A", "<LF>", "Line Feed", "<LF>"},
    {"0B", "<VT>", "Vertical Tab", "<VT>"},
    {"0C", "<FF>", "Form Feed", "<FF>"},
    {"0D", "<CR>", "Carriage Return", "<CR>"},
    // The table shows the letters; the catalogue's names, which the
    // encoder reads back, have the digits zero and one.
    {"0E", "<SO>", "Serial In / Shift Out ", "<S0>"},
    {"0F", "<SI>", "Serial Out / Shift Out", "<S1>"},
    {"10", "<DLE>", "Data Link Escape", "<DLE>"},
    {"11", "<DC1>", "XON/Device Control 1", "<DC1>"},
    {"12", "<DC2>", "Device Control 2", "<DC2>"},
    {"13", "<DC3>", "XOFF / Device Control 3", "<DC3>"},
    {"14", "<DC4>", "Device Control 4", "<DC4>"},
    {"15", "<NAK>", "Negative Acknowledgement", "<NAK>"},
    {"16", "<SYN>", "Synchronous Idle", "<SYN>"},
    {"17", "<ETB>", "End of Transmission Block", "<ETB>"},
    {"18", "<CAN>", "Cancel", "<CAN>"},
    {"19", "<EM>", "End of Medium", "<EM>"},
    {"1A", "<SUB>", "Substitute", "<SUB>"},
    {"1B", "<ESC>", "Escape", "<ESC>"},
    {"1C", "<FS>", "File Separator", "<FS>"},
    {"1D", "<GS>", "Group Separator", "<GS>"},
    {"1E", "<RS>", "Request to Send / Record Separator", "<RS>"},
    {"1F", "<US>", "Unit Separator", "<US>"},
    {"20", "<SP>", "Space", "<SP>"},
};

TEST_F(ADFActionDialogTest, ThePickerShowsOneRowPerCodeUnderItsHeading)
{
    TADFAction_SplChar_Form &picker = *ADFAction_SplChar_Form;
    EXPECT_EQ(ToAnsi(picker.windowTitle()), "Quillet - Special Character Selection");
    const std::string heading = ToAnsi(picker.ui->Panel1->text());
    EXPECT_EQ(heading, " Hex        Value                        Description");
    // Column offsets are taken from the heading, so each row's value and description must start
    // under their headings.
    const std::size_t value = heading.find("Value"), description = heading.find("Description");
    for (int row = 1; row <= 33; ++row) {
        const PickerRow &expected = PickerRows[row - 1];
        const std::string caption = ToAnsi(picker.RowLabel(row)->text());
        SCOPED_TRACE(caption);
        EXPECT_EQ(picker.RowLabel(row)->objectName(), QString("Label%1").arg(row));
        // Names such as "<EM>" and "<SUB>" are shown as they are, not as markup.
        EXPECT_EQ(picker.RowLabel(row)->textFormat(), Qt::PlainText);
        // Four blanks then the two hex digits fill the first six characters.
        EXPECT_EQ(caption.substr(0, 6), std::string("    ") + expected.code);
        EXPECT_EQ(caption.substr(value, caption.find(' ', value) - value), expected.shown);
        EXPECT_EQ(caption.substr(description), expected.description);
        // Only blanks lie between the code and the value column.
        EXPECT_EQ(caption.find_first_not_of(' ', 6), value);
    }
}

TEST_F(ADFActionDialogTest, EveryPickerRowPutsItsNameIntoSendUpToAndMoveTo)
{
    const std::pair<int, std::string> actions[] = {{4, "Send   up to   "}, {7, "Move  to   "}};
    for (const auto &[action, words] : actions) {
        for (int row = 1; row <= 33; ++row) {
            SCOPED_TRACE(std::string(words) + PickerRows[row - 1].composed);
            // Even rows confirm with a double click, odd rows with a click then OK, so both ways
            // are covered for each action.
            const bool doubleClick = row % 2 == 0;
            const std::string text = Show([&] {
                Choose(action);
                Pick([&](TADFAction_SplChar_Form &picker) {
                    if (doubleClick) {
                        // Every row confirms on a double click, row 25 too.
                        QTest::mouseDClick(picker.RowLabel(row), Qt::LeftButton);
                    } else {
                        QTest::mouseClick(picker.RowLabel(row), Qt::LeftButton);
                        QTest::mouseClick(picker.ui->OKToolButton, Qt::LeftButton);
                    }
                    EXPECT_FALSE(picker.isVisible());
                });
                // The confirmed row selects combo index row minus 1, which equals the code.
                EXPECT_EQ(Ui().ADFActionComboSpecialChar->currentIndex(), row - 1);
                Ok();
            });
            EXPECT_EQ(text, "1.               " + words + PickerRows[row - 1].composed);
            // The encoder reads the name back as the character's code.
            const ADFParsedAction parsed = ParseADFActionText(text);
            // The action's own nibbles, 1 1 for Send up to and 3 0 for Move to, are followed by
            // the code's high and low nibble: row 14 is code 0x0D, giving 0 and 0xD.
            const unsigned char first = action == 4 ? 1 : 3, second = action == 4 ? 1 : 0;
            EXPECT_EQ(parsed.nibbles,
                      (std::vector<unsigned char>{first, second, static_cast<unsigned char>((row - 1) >> 4),
                                                  static_cast<unsigned char>((row - 1) & 0xF)}));
        }
    }
}

TEST_F(ADFActionDialogTest, RowTwentyFiveConfirmsOnADoubleClick)
{
    Show([&] {
        Choose(7);
        Pick([](TADFAction_SplChar_Form &picker) { QTest::mouseDClick(picker.RowLabel(25), Qt::LeftButton); });
        Ok();
    });
    // Row 25 is code 0x18, named <CAN>.
    EXPECT_EQ(ADFActionResult, "1.               Move  to   <CAN>");
}

TEST_F(ADFActionDialogTest, ThePickerHighlightsTheChosenRowAmongStripes)
{
    // The chosen row uses its own colour; the other rows alternate, odd rows light cyan and even
    // rows white.
    const QColor chosen(161, 180, 199), odd(198, 255, 255), even(Qt::white);
    auto colour = [](int row) { return ADFAction_SplChar_Form->RowLabel(row)->palette().color(QPalette::Window); };
    Show([&] {
        Choose(4);
        Pick([&](TADFAction_SplChar_Form &picker) {
            // On opening, row 1 (code 00) is the chosen one.
            EXPECT_EQ(colour(1), chosen);
            QTest::mouseClick(picker.RowLabel(13), Qt::LeftButton);
            // Row 13 holds code 0x0C, so SpecialCharChoice follows the clicked row at once, before
            // any confirmation.
            EXPECT_EQ(SpecialCharChoice, 0x0C);
            EXPECT_EQ(colour(13), chosen);
            EXPECT_EQ(colour(1), odd);
            EXPECT_EQ(colour(11), odd);
            EXPECT_EQ(colour(12), even);
            EXPECT_EQ(colour(14), even);
            EXPECT_EQ(colour(15), odd);
            // Escape closes the picker without confirming.
            QTest::keyClick(picker.RowLabel(13), Qt::Key_Escape);
        });
        // A new showing starts at code 00, whatever was chosen before.
        Pick([&](TADFAction_SplChar_Form &) {
            // Reopening resets SpecialCharChoice to 0 and the highlight to row 1.
            EXPECT_EQ(SpecialCharChoice, 0);
            EXPECT_EQ(colour(1), chosen);
            EXPECT_EQ(colour(13), odd);
        });
        QTest::keyClick(Ui().ADFActionList, Qt::Key_Escape);
    });
}

TEST_F(ADFActionDialogTest, PickerCancelEscAndOtherActionsChangeNothing)
{
    Show([&] {
        Choose(4);
        // A non-default index, so an unwanted change would be visible.
        Ui().ADFActionComboSpecialChar->setCurrentIndex(5);
        Pick([](TADFAction_SplChar_Form &picker) {
            QTest::mouseClick(picker.RowLabel(28), Qt::LeftButton);
            QTest::mouseClick(picker.ui->CancelToolButton, Qt::LeftButton);
        });
        EXPECT_EQ(Ui().ADFActionComboSpecialChar->currentIndex(), 5);
        Pick([](TADFAction_SplChar_Form &picker) {
            QTest::mouseClick(picker.RowLabel(28), Qt::LeftButton);
            QTest::keyClick(&picker, Qt::Key_Escape);
        });
        EXPECT_EQ(Ui().ADFActionComboSpecialChar->currentIndex(), 5);
        EXPECT_TRUE(ADFAction->isVisible());

        // For any other action OK only closes the picker.
        for (int action : {0, 8}) {
            Choose(action);
            const int selected = Ui().ADFActionComboSpecialChar->currentIndex();
            Pick([](TADFAction_SplChar_Form &picker) {
                QTest::mouseClick(picker.RowLabel(28), Qt::LeftButton);
                QTest::mouseClick(picker.ui->OKToolButton, Qt::LeftButton);
                EXPECT_FALSE(picker.isVisible());
            });
            EXPECT_EQ(Ui().ADFActionComboSpecialChar->currentIndex(), selected);
            EXPECT_EQ(Ui().ADFActionList->currentRow(), action);
        }

        // Enter confirms the row chosen last.
        Choose(7);
        Pick([](TADFAction_SplChar_Form &picker) {
            QTest::mouseClick(picker.RowLabel(28), Qt::LeftButton);
            // Return on row 28 confirms code 0x1B, named <ESC>.
            QTest::keyClick(picker.RowLabel(28), Qt::Key_Return);
        });
        EXPECT_EQ(Ui().ADFActionComboSpecialChar->currentIndex(), 0x1B);
        // Coming back from the picker is no new showing.
        EXPECT_EQ(Ui().ADFActionList->currentRow(), 7);
        Ok();
    });
    EXPECT_EQ(ADFActionResult, "1.               Move  to   <ESC>");
}

TEST_F(ADFActionDialogTest, ATypedCharacterWinsOverThePickedOne)
{
    Show([&] {
        Choose(4);
        QTest::keyClicks(Ui().ADFActionEditString1, "A");
        // The double click selects row 14's code in the combo, but the typed "A" still decides the
        // text.
        Pick([](TADFAction_SplChar_Form &picker) { QTest::mouseDClick(picker.RowLabel(14), Qt::LeftButton); });
        Ok();
    });
    EXPECT_EQ(ADFActionResult, "1.               Send   up to   ''A''");
}

TEST_F(ADFActionDialogTest, HelpButtonsShowTheirContexts)
{
    // The demo help file carries the dialog's topic 27 and the picker's 90.
    Platform::SetHelpFile(QUILLET_SAMPLES_DIR "/HelpFiles/QUILLET.HLP");
    Show([&] {
        QTest::mouseClick(Ui().ToolButton2, Qt::LeftButton);
        // The first help click creates the browser; the later checks go through HelpViewer.
        ASSERT_NE(Platform::HelpBrowser(), nullptr);
        EXPECT_TRUE(Platform::HelpViewer()->windowTitle().endsWith("ADF Rule Actions"));
        Pick([](TADFAction_SplChar_Form &picker) {
            QTest::mouseClick(picker.ui->HelpToolButton, Qt::LeftButton);
            EXPECT_TRUE(Platform::HelpViewer()->windowTitle().endsWith("Special Character Selection"));
            // Help leaves the picker open, just as it leaves the dialog open.
            EXPECT_TRUE(picker.isVisible());
        });
        EXPECT_TRUE(ADFAction->isVisible());
        // The help window has the keyboard: Escape closes it, and then the
        // dialog.
        QTest::keyClick(Platform::HelpViewer()->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(Platform::HelpBrowser()->isVisible());
        EXPECT_TRUE(ADFAction->isVisible());
        QTest::keyClick(Ui().ADFActionList, Qt::Key_Escape);
    });
    EXPECT_FALSE(stayedOpen);
    // Closes the help viewer so it stays closed for the tests that follow.
    Platform::HelpViewer()->close();
}

} // namespace
