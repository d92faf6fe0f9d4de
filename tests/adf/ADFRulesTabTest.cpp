#include "adf/ADFActionDialogSeam.h"
#include "adf/ADFActionPanel.h"
#include "adf/ADFRuleCommands.h"
#include "adf/ADFRulePage.h"
#include "adf/ADFRulesGlue.h"
#include "adf/TADFAction.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/TADFMoveForm.h"
#include "adf/core/ADFActionText.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFCodec.h"
#include "adf/core/ADFRuleStore.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "platform/Beep.h"
#include "platform/UpDown.h"
#include "platform/Win1252.h"
#include "shell/TMainForm.h"
#include "state/ChangeFlags.h"
#include "state/ProductGlobals.h"

#include "ui_TADFCodeTypePopupMenu.h"
#include "ui_TADFMoveForm.h"
#include "ui_TMainForm.h"
#include "ui_TOpenFileForm.h"
#include "ui_TSaveAsForm.h"

#include "Contrast.h"
#include "DemoProduct.h"
#include "ProgramState.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>

namespace {

const char Info[] = "Information";
const char BufferExceeded[] = "ADF Rules created exceeds buffer size limit";
const char CriteriaExceeded[] = "Current ADF Rule Criteria section exceeds buffer size limit";
const char PopUpActionExceeded[] = "Current ADF Rule Action created exceeding buffer size limit";
const char CodeTypeExceeded[] =
    "Current Code type section exceeds buffer size limit, so current selections are not accepted";

// Action texts as the action dialog composes them, with their byte costs:
// Beep once 2, Skip to start 1, Send next 2.
std::string Beep(int k)
{
    return ADFNumberPrefix(k) + "Beep   once";
}
std::string SkipToStart(int k)
{
    return ADFNumberPrefix(k) + "Skip   to   start";
}
std::string SendNext(int k)
{
    return ADFNumberPrefix(k) + "Send   next   3   character(s)";
}

// The whole window offscreen with its ADF dialogs. Every message box is
// recorded and answered OK; every modal dialog is answered by the next step
// the test queued, which gets the dialog itself.
class ADFRulesTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        Platform::SetMessageBoxHandler([this](const Platform::MessageBoxRequest &request) {
            messages.push_back(request.caption + "|" + request.text);
            if (answers.empty())
                return Platform::MessageAnswer::OK;
            const Platform::MessageAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
        Platform::SetModalHandler([this](QDialog &dialog) {
            modals.push_back(dialog.objectName().toStdString());
            if (steps.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            auto step = std::move(steps.front());
            steps.pop_front();
            step(dialog);
            return dialog.result();
        });
    }

    void TearDown() override
    {
        EXPECT_TRUE(steps.empty()) << "dialog steps left unused";
        ResetProgramState();
        Platform::SetMessageBoxHandler(nullptr);
        Platform::SetModalHandler(nullptr);
    }

    // A style sheet with the ADF limits (buffer, action, criteria), or a
    // generic one; the window after its first activation, on the ADF tab.
    TMainForm &Open(int buffer, int action, int criteria, bool generic = false,
                    const std::string &extraSheet = std::string())
    {
        std::string sheet = generic ? "generic\r\n" : "";
        sheet += "adfbuffer size=" + std::to_string(buffer) + " actionsize=" + std::to_string(action) +
                 " criteriasize=" + std::to_string(criteria) + "\r\n" + extraSheet;
        InstallDemoProduct(folder, sheet);
        form = new TMainForm();
        MainForm = form;
        ADFAction = new TADFAction(form);
        ADFCodeTypePopupMenu = new TADFCodeTypePopupMenu(form);
        ADFMoveForm = new TADFMoveForm(form);
        SaveAsForm = new TSaveAsForm(form);
        OpenFileForm = new TOpenFileForm(form);
        std::filesystem::create_directories(folder.File("UserFiles"));
        InstallADFRulesCodec();
        form->FormActivate();
        form->ADFRulesMenuItemClick();
        messages.clear();
        return *form;
    }

    // The action dialog's next answer: a composed text, or a cancel.
    void AnswerAction(const std::string &text)
    {
        steps.push_back([text](QDialog &dialog) {
            EXPECT_EQ(&dialog, ADFAction);
            ADFActionResult = text;
        });
    }

    // The next Save As or Open dialog takes this file name and its OK.
    void AnswerSaveAs(const std::string &name)
    {
        steps.push_back([name](QDialog &dialog) {
            EXPECT_EQ(&dialog, SaveAsForm);
            dialog.show();
            QApplication::processEvents();
            SaveAsForm->ui->SaveAsEdit->setText(QString::fromStdString(name));
            Platform::AnswerModal(dialog, true);
        });
    }
    void AnswerOpen(const std::string &name)
    {
        steps.push_back([name](QDialog &dialog) {
            EXPECT_EQ(&dialog, OpenFileForm);
            dialog.show();
            QApplication::processEvents();
            OpenFileForm->ui->SelectedFileEdit->setText(QString::fromStdString(name));
            Platform::AnswerModal(dialog, true);
        });
    }
    void SaveAs(const std::string &name)
    {
        AnswerSaveAs(name);
        form->ui->SaveAsMenuItem->trigger();
    }

    QTabWidget *RuleTabs() const { return form->ui->ADFRulePageControl; }
    // The page of a rule with its controls, as the user sees it once shown.
    static ADFRulePage &Page(int rule)
    {
        ADFRulePages[rule]->EnsureBuilt();
        return *ADFRulePages[rule];
    }
    static std::string &Field(int rule, int field) { return ADFRuleField(rule, field); }
    static std::string &Action(int rule, int k) { return ADFRuleField(rule, ADFFieldFirstAction - 1 + k); }
    static int CriteriaBytes(int rule) { return ADFRuleSizes[2 * (rule - 1)]; }
    static int ActionBytes(int rule) { return ADFRuleSizes[2 * (rule - 1) + 1]; }

    // The user selects the tab of a rule.
    void SelectRule(int rule) { QTest::mouseClick(RuleTabs()->tabBar(), Qt::LeftButton, {}, TabCentre(rule - 1)); }
    QPoint TabCentre(int index) const { return RuleTabs()->tabBar()->tabRect(index).center(); }

    // A left click on an action panel of the active rule: press and click.
    void ClickPanel(int k) { QTest::mouseClick(Page(ActiveADFRule + 1).ActionPanels[k], Qt::LeftButton); }

    // A right press on action panel k, then an item of its pop-up menu.
    void PopUp(int k, QAction *item)
    {
        QTest::mousePress(Page(ActiveADFRule + 1).ActionPanels[k], Qt::RightButton);
        EXPECT_TRUE(form->ADFRulePanelPopUp->isVisible());
        form->ADFRulePanelPopUp->hide();
        item->trigger();
    }

    // An action put on panel k of the active rule through the dialog.
    void PutAction(int k, const std::string &text)
    {
        AnswerAction(text);
        ClickPanel(k);
    }

    // The user picks an item of a combo box.
    static void Pick(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    std::string Panel(int panel) const { return form->StatusPanelText(panel); }

    // Two rules as a user builds them: rule 1 with code types, length,
    // match string, position and two actions; rule 2 with one action.
    void BuildTwoRulesOnScreen()
    {
        ADFRulePage &page = Page(1);
        Pick(page.LengthComboBox, 1);
        page.LengthEdit->clear();
        QTest::keyClicks(page.LengthEdit, "12");
        QTest::keyClicks(page.StringEdit, "AB");
        page.PositionEdit->clear();
        QTest::keyClicks(page.PositionEdit, "3");
        steps.push_back([](QDialog &dialog) {
            auto &codeTypes = static_cast<TADFCodeTypePopupMenu &>(dialog);
            codeTypes.show();
            QApplication::processEvents();
            codeTypes.ui->ADFCode128->setChecked(true);
            codeTypes.ui->ADFEan13->setChecked(true);
            codeTypes.ui->OKToolButton->click();
        });
        Pick(page.CodeTypeComboBox, 1);
        PutAction(1, SendNext(1));
        PutAction(2, Beep(2));
        form->ui->AddRuleMenuItem->trigger();
        PutAction(1, SkipToStart(1));
    }

    // What the page of a rule shows: its criteria and its actions' words.
    // Blank runs carry no meaning: the decoder writes the code-type summary
    // with one blank before "Code" where the page writes two.
    static std::string Words(const std::string &text)
    {
        std::string words;
        for (char character : text)
            if (character != ' ')
                words += character;
        return words;
    }
    static std::vector<std::string> Screen(int rule)
    {
        ADFRulePage &shown = Page(rule);
        std::vector<std::string> texts = {shown.CodeTypeComboBox->currentText().toStdString(),
                                          Words(shown.CodeTypeEdit->text().toStdString()),
                                          shown.LengthComboBox->currentText().toStdString(),
                                          shown.LengthEdit->text().toStdString(),
                                          std::to_string(shown.LengthEdit->isEnabled()),
                                          shown.StringEdit->text().toStdString(),
                                          shown.PositionEdit->text().toStdString(),
                                          std::to_string(shown.PositionEdit->isEnabled())};
        for (int k = 1; k <= 20; ++k)
            texts.push_back(Words(shown.ActionCaption(k)));
        return texts;
    }

    TempDir folder;
    TMainForm *form = nullptr;
    std::vector<std::string> messages;
    std::vector<std::string> modals;
    std::deque<std::function<void(QDialog &)>> steps;
    std::deque<Platform::MessageAnswer> answers;
};

TEST_F(ADFRulesTabTest, FirstPageShowsABlankRule)
{
    Open(100, 20, 10);
    ASSERT_EQ(ADFRuleCount, 1);
    ADFRulePage &page = Page(1);
    EXPECT_EQ(RuleTabs()->count(), 1);
    EXPECT_EQ(RuleTabs()->tabText(0), "Rule 1");
    EXPECT_EQ(page.TitleLabel->text(), "Rule 1");
    EXPECT_EQ(page.CodeTypeComboBox->currentText(), "Any  Code");
    EXPECT_EQ(page.CodeTypeEdit->text(), "Any  Code");
    EXPECT_FALSE(page.CodeTypeEdit->isEnabled());
    EXPECT_EQ(page.LengthComboBox->currentText(), "Any Length");
    EXPECT_EQ(page.LengthEdit->text(), "0");
    EXPECT_FALSE(page.LengthEdit->isEnabled());
    EXPECT_TRUE(page.LengthUpDown->isEnabled());
    EXPECT_TRUE(page.StringEdit->isEnabled());
    EXPECT_EQ(page.StringEdit->maxLength(), 10);
    EXPECT_FALSE(page.PositionEdit->isEnabled());
    EXPECT_EQ(page.ActionCaption(1), "1.");
    EXPECT_EQ(page.ActionCaption(20), "20.");
    // Geometry and colours of the first and last action panels.
    EXPECT_EQ(page.ActionPanels[1]->geometry(), QRect(8, 135, 393, 18));
    EXPECT_EQ(page.ActionPanels[20]->geometry(), QRect(8, 477, 393, 18));
    EXPECT_EQ(page.ActionPanels[1]->palette().color(QPalette::Window), QColor(206, 231, 255));
    EXPECT_EQ(page.CriteriaPanel->palette().color(QPalette::Window), QColor(164, 209, 255));
}

TEST_F(ADFRulesTabTest, PanelsHighlightUnderThePointerAndAPressSelects)
{
    Open(100, 20, 10);
    ADFRulePage &page = Page(1);
    auto moveOver = [](QWidget *widget) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    };
    moveOver(page.ActionPanels[3]);
    moveOver(page.ActionPanels[4]);
    EXPECT_FALSE(page.ActionPanelHighlighted(3));
    EXPECT_TRUE(page.ActionPanelHighlighted(4));
    EXPECT_EQ(page.ActionPanels[4]->palette().color(QPalette::Window), QColor(0, 255, 255));
    moveOver(page.CriteriaPanel);
    for (int k = 1; k <= 20; ++k)
        EXPECT_FALSE(page.ActionPanelHighlighted(k)) << k;

    QTest::mousePress(page.ActionPanels[7], Qt::LeftButton);
    EXPECT_EQ(ADFSelectedAction, 7);
    EXPECT_EQ(ADFPopUpSelectedAction, 7);
    EXPECT_TRUE(ADFEditSelected);
    EXPECT_FALSE(form->ADFRulePanelPopUp->isVisible());
    // A right press shows the pop-up menu.
    QTest::mousePress(page.ActionPanels[9], Qt::RightButton);
    EXPECT_EQ(ADFPopUpSelectedAction, 9);
    EXPECT_TRUE(form->ADFRulePanelPopUp->isVisible());
    form->ADFRulePanelPopUp->hide();
}

TEST_F(ADFRulesTabTest, PanelClickStoresTheDialogsActionUnderTheBudget)
{
    Open(100, 6, 10);
    // A first action: 2 bytes and the block's 4-byte head.
    PutAction(4, Beep(4));
    EXPECT_EQ(ADFActionNumber, 4);
    EXPECT_FALSE(ADFEditSelected);
    EXPECT_EQ(Action(1, 4), Beep(4));
    EXPECT_EQ(Page(1).ActionCaption(4), Beep(4));
    EXPECT_EQ(ActionBytes(1), 2);
    EXPECT_EQ(ADFBudget.TotalBytes, 6);
    EXPECT_TRUE(ADFModified);
    EXPECT_TRUE(ADFActionResult.empty());

    // Replacing it: 2 released, 1 charged.
    PutAction(4, SkipToStart(4));
    EXPECT_EQ(ActionBytes(1), 1);

    // A cancelled dialog changes nothing.
    ADFModified = false;
    PutAction(5, "");
    EXPECT_EQ(Action(1, 5), "5. ");
    EXPECT_FALSE(ADFModified);

    // 1 + 2 + 2 = 5 bytes; the next 2 would pass the rule's 6: refused, the
    // panel shows the previous text again.
    PutAction(5, Beep(5));
    PutAction(6, Beep(6));
    PutAction(7, Beep(7));
    EXPECT_EQ(Action(1, 7), "7. ");
    EXPECT_EQ(Page(1).ActionCaption(7), "7. ");
    EXPECT_EQ(ActionBytes(1), 5);
    EXPECT_TRUE(messages.empty());
    // Filled to the limit: a click is refused before the dialog.
    PutAction(7, SkipToStart(7));
    EXPECT_EQ(ActionBytes(1), 6);
    ClickPanel(8);
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|" +
                                                 "Current ADF Rule Action section exceeds buffer size limit"});
}

// What a screen reader does when the user picks one of a panel's actions.
void DoReaderAction(ADFActionPanel *panel, const QString &action)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(panel);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(action);
}

// The keyboard and a screen reader reach an action panel as the mouse does:
// each way of pressing opens the action dialog for its position and stores
// what the dialog answers.
TEST_F(ADFRulesTabTest, KeyboardAndReaderPressesOnAPanelOpenTheActionDialog)
{
    Open(100, 20, 10);
    struct Case {
        const char *how;
        int position;
        std::function<void(ADFActionPanel *)> press;
    };
    const std::vector<Case> cases = {
        {"Return", 2, [](ADFActionPanel *panel) { QTest::keyClick(panel, Qt::Key_Return); }},
        {"Enter of the keypad", 3,
         [](ADFActionPanel *panel) { QTest::keyClick(panel, Qt::Key_Enter, Qt::KeypadModifier); }},
        {"Space", 4, [](ADFActionPanel *panel) { QTest::keyClick(panel, Qt::Key_Space); }},
        {"the reader's press action", 5,
         [](ADFActionPanel *panel) { DoReaderAction(panel, QAccessibleActionInterface::pressAction()); }},
    };
    for (const Case &row : cases) {
        ADFModified = false;
        AnswerAction(Beep(row.position));
        row.press(Page(1).ActionPanels[row.position]);
        EXPECT_EQ(modals.size(), static_cast<std::size_t>(&row - cases.data() + 1)) << row.how;
        EXPECT_EQ(ADFActionNumber, row.position) << row.how;
        EXPECT_FALSE(ADFEditSelected) << row.how;
        EXPECT_EQ(Action(1, row.position), Beep(row.position)) << row.how;
        EXPECT_EQ(Page(1).ActionCaption(row.position), Beep(row.position)) << row.how;
        EXPECT_TRUE(ADFModified) << row.how;
    }
    // Other keys do nothing of the kind.
    QTest::keyClick(Page(1).ActionPanels[6], Qt::Key_A);
    QTest::keyClick(Page(1).ActionPanels[6], Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(modals.size(), cases.size());
}

// The Menu key, Shift+F10 and the reader's show-menu action select the
// panel's action and open the pop-up menu at the panel, as a right press
// does; its items then act on that position.
TEST_F(ADFRulesTabTest, MenuKeyShiftF10AndTheReadersMenuActionOpenThePopUpAtThePanel)
{
    Open(100, 20, 10);
    PutAction(3, Beep(3));
    modals.clear();
    struct Case {
        const char *how;
        int position;
        std::function<void(ADFActionPanel *)> open;
    };
    const std::vector<Case> cases = {
        {"Menu", 3, [](ADFActionPanel *panel) { QTest::keyClick(panel, Qt::Key_Menu); }},
        {"Shift+F10", 9, [](ADFActionPanel *panel) { QTest::keyClick(panel, Qt::Key_F10, Qt::ShiftModifier); }},
        {"the reader's show-menu action", 12,
         [](ADFActionPanel *panel) { DoReaderAction(panel, QAccessibleActionInterface::showMenuAction()); }},
    };
    for (const Case &row : cases) {
        ADFRulePage &page = Page(1);
        ADFPopUpSelectedAction = ADFSelectedAction = 0;
        ADFEditSelected = false;
        row.open(page.ActionPanels[row.position]);
        EXPECT_TRUE(form->ADFRulePanelPopUp->isVisible()) << row.how;
        EXPECT_EQ(ADFPopUpSelectedAction, row.position) << row.how;
        EXPECT_EQ(ADFSelectedAction, row.position) << row.how;
        EXPECT_TRUE(ADFEditSelected) << row.how;
        EXPECT_TRUE(page.ActionPanelHighlighted(row.position)) << row.how;
        // At the panel: the menu's corner lies on the panel's bottom edge.
        const QPoint corner = page.ActionPanels[row.position]->mapFromGlobal(form->ADFRulePanelPopUp->pos());
        EXPECT_EQ(corner, QPoint(0, page.ActionPanels[row.position]->height())) << row.how;
        form->ADFRulePanelPopUp->hide();
        EXPECT_TRUE(modals.empty()) << row.how;
    }
    // Copy on the position the Menu key chose, Paste on the one the reader
    // chose.
    QTest::keyClick(Page(1).ActionPanels[3], Qt::Key_Menu);
    form->ADFRulePanelPopUp->hide();
    form->ADFPanelPopUpCopy->trigger();
    QTest::keyClick(Page(1).ActionPanels[12], Qt::Key_F10, Qt::ShiftModifier);
    form->ADFRulePanelPopUp->hide();
    form->ADFPanelPopUpPaste->trigger();
    EXPECT_EQ(Action(1, 12), Beep(12));
}

// What a reader says for a panel follows its text through every edit.
TEST_F(ADFRulesTabTest, APanelsSpokenNameFollowsItsAction)
{
    Open(100, 20, 10);
    auto spoken = [](int position) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(Page(1).ActionPanels[position]);
        return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string("(none)");
    };
    // A new page's captions are "4." and "20.", the store's empty texts
    // "4. ": both are empty positions.
    EXPECT_EQ(spoken(4), "Action 4 empty");
    EXPECT_EQ(spoken(20), "Action 20 empty");
    PutAction(4, SendNext(4));
    EXPECT_EQ(spoken(4), "Action 4: Send next 3 character(s)");
    PutAction(4, Beep(4));
    EXPECT_EQ(spoken(4), "Action 4: Beep once");
    PopUp(4, form->ADFPanelPopUpDelete);
    EXPECT_EQ(Page(1).ActionCaption(4), "4. ");
    EXPECT_EQ(spoken(4), "Action 4 empty");
    PutAction(20, SkipToStart(20));
    EXPECT_EQ(spoken(20), "Action 20: Skip to start");
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(Page(1).ActionPanels[20]);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
}

// A panel takes the focus in tab order and shows that it has it.
TEST_F(ADFRulesTabTest, AFocusedPanelDrawsItsFocusFrame)
{
    Open(100, 20, 10);
    form->show();
    form->ADFRulesMenuItemClick();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }, WaitWithoutLimitMs));
    ADFActionPanel *first = Page(1).ActionPanels[1];
    ADFActionPanel *second = Page(1).ActionPanels[2];
    ASSERT_TRUE(first->focusPolicy() & Qt::TabFocus);
    const QImage unfocused = first->grab().toImage();
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }, WaitWithoutLimitMs));
    const QImage focused = first->grab().toImage();
    EXPECT_NE(focused, unfocused);
    // Tab goes on to the next panel, and the frame with it.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->hasFocus(); }, WaitWithoutLimitMs));
    EXPECT_EQ(first->grab().toImage(), unfocused);
    // The highlight of the pointer is another thing: the frame keeps the
    // panel's colours.
    EXPECT_FALSE(Page(1).ActionPanelHighlighted(2));
}

TEST_F(ADFRulesTabTest, AddDeleteAndMoveKeepNamesStoreSizesAndPagesInStep)
{
    Open(100, 30, 10);
    // Rule 1 holds 30 bytes: a 4-byte head, then 13 Beeps of 2 bytes.
    for (int k = 1; k <= 13; ++k)
        PutAction(k, Beep(k));
    ASSERT_EQ(ADFBudget.TotalBytes, 30);

    form->ui->AddRuleMenuItem->trigger();
    EXPECT_EQ(ADFRuleCount, 2);
    EXPECT_EQ(RuleTabs()->count(), 2);
    EXPECT_EQ(RuleTabs()->currentIndex(), 1);
    EXPECT_EQ(RuleTabs()->tabText(1), "Rule 2");
    EXPECT_EQ(ActiveADFRule, 1);
    EXPECT_TRUE(ADFRuleAdded);
    EXPECT_EQ(Panel(2), "Available Current Rule -> Criteria : 100 %, Action : 100 %");
    EXPECT_EQ(Panel(3), "Available ADF Buffer Size : 70.00%");

    // Rule 2's first action pays the 3-byte rule overhead; rule 3 gets two.
    PutAction(1, SkipToStart(1));
    form->ui->AddRuleMenuItem->trigger();
    PutAction(1, SendNext(1));
    PutAction(2, Beep(2));
    EXPECT_EQ(ADFBudget.TotalBytes, 30 + 4 + 7);
    ASSERT_EQ(ADFStoreUsed(), 3 * 70);
    ASSERT_EQ(ADFRuleSizesUsed(), 6);

    // The user goes back to rule 2: panel 2 shows its percentages.
    SelectRule(2);
    EXPECT_EQ(ActiveADFRule, 1);
    EXPECT_EQ(Panel(2), "Available Current Rule -> Criteria : 100.00%  , Action : 96.67%");

    // Deleting rule 2 of three: the former rule 3 is active as "Rule 2".
    form->ui->DeleteRuleMenuItem->trigger();
    EXPECT_EQ(ADFRuleCount, 2);
    EXPECT_EQ(RuleTabs()->count(), 2);
    EXPECT_EQ(RuleTabs()->currentIndex(), 1);
    EXPECT_EQ(RuleTabs()->tabText(1), "Rule 2");
    EXPECT_EQ(Page(2).TitleLabel->text(), "Rule 2");
    EXPECT_EQ(Action(2, 1), SendNext(1));
    EXPECT_EQ(Page(2).ActionCaption(1), SendNext(1));
    EXPECT_EQ(ADFStoreUsed(), 2 * 70);
    EXPECT_EQ(ADFRuleSizes, (std::vector<int>{0, 26, 0, 4}));
    EXPECT_EQ(ADFBudget.TotalBytes, 30 + 4 + 3);
    EXPECT_EQ(Panel(2), "Available Current Rule-> Criteria : 100.00%  , Action : 86.67%");
    EXPECT_EQ(Panel(3), "Available ADF Buffer Size : 63.00%");
    EXPECT_TRUE(ADFModified);

    // Move: with rule 1 active, "Move to End" gives the order 2, 1.
    SelectRule(1);
    steps.push_back([](QDialog &dialog) {
        auto &move = static_cast<TADFMoveForm &>(dialog);
        move.show();
        QApplication::processEvents();
        EXPECT_EQ(move.ui->MoveRuleEdit->text(), "                  Rule   1");
        ASSERT_EQ(move.ui->ADFSwapToCombo->count(), 3);
        EXPECT_EQ(move.ui->ADFSwapToCombo->itemText(0), "Before Rule   1");
        EXPECT_EQ(move.ui->ADFSwapToCombo->itemText(2), "Move to End");
        move.ui->ADFSwapToCombo->setCurrentIndex(2);
        move.ui->OKToolButton->click();
    });
    ADFModified = false;
    form->ui->SwapRuleMenuItem->trigger();
    EXPECT_EQ(Action(1, 1), SendNext(1));
    EXPECT_EQ(Action(2, 13), Beep(13));
    EXPECT_EQ(Field(2, ADFFieldName), "Rule 1"); // a record keeps the name it was made with
    EXPECT_EQ(Page(1).ActionCaption(1), SendNext(1));
    EXPECT_EQ(Page(2).ActionCaption(13), Beep(13));
    EXPECT_EQ(ADFRuleSizes, (std::vector<int>{0, 4, 0, 26}));
    EXPECT_EQ(RuleTabs()->currentIndex(), 1);
    EXPECT_EQ(ActiveADFRule, 1);
    EXPECT_EQ(Panel(2), "Available Current Rule -> Criteria : 100.00%  , Action : 13.33%");
    EXPECT_TRUE(ADFModified);
    EXPECT_FALSE(ADFRefreshing);
    // A rule beyond its limit (an insert is never refused) shows a negative
    // percentage when its tab is chosen.
    ADFRuleSizes[1] = 40;
    SelectRule(1);
    EXPECT_EQ(Panel(2), "Available Current Rule -> Criteria : 100.00%  , Action : -33.33%");
    ADFRuleSizes[1] = 4;
    SelectRule(2);

    // Cancel changes nothing.
    steps.push_back([](QDialog &dialog) {
        auto &move = static_cast<TADFMoveForm &>(dialog);
        move.show();
        QApplication::processEvents();
        move.ui->ADFSwapToCombo->setCurrentIndex(0);
        move.ui->CancelToolButton->click();
    });
    form->ui->SwapRuleMenuItem->trigger();
    EXPECT_EQ(ADFRuleSizes, (std::vector<int>{0, 4, 0, 26}));

    // Deleting down to one rule, then the last one: a blank Rule 1.
    form->ui->DeleteRuleMenuItem->trigger();
    form->ui->DeleteRuleMenuItem->trigger();
    EXPECT_EQ(ADFRuleCount, 1);
    EXPECT_EQ(RuleTabs()->count(), 1);
    EXPECT_EQ(Action(1, 1), "1. ");
    EXPECT_EQ(ADFBudget.TotalBytes, 0);
    EXPECT_TRUE(ADFModified);
    EXPECT_EQ(Panel(3), "Available ADF Buffer Size  :  100 %");
    EXPECT_TRUE(messages.empty());
    form->ui->SwapRuleMenuItem->trigger();
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|Rule 1 can't be Moved"});
}

TEST_F(ADFRulesTabTest, MoveFrontAndTheOrderOfThreeRules)
{
    Open(1000, 20, 10);
    // Rule r is marked by Skip to start at position r.
    for (int rule = 1; rule <= 3; ++rule) {
        if (rule > 1)
            form->ui->AddRuleMenuItem->trigger();
        PutAction(rule, SkipToStart(rule));
    }
    struct Case {
        int active;               // rule moved
        int item;                 // combo item chosen
        std::vector<int> markers; // which rule's marker each place holds after the move
    };
    // Worked through the move rule: in front of rule t, or to the end.
    const Case cases[] = {
        {3, 0, {3, 1, 2}}, // before rule 1
        {2, 1, {3, 1, 2}}, // rule 2 before itself: unchanged (from 3, 1, 2)
        {2, 2, {3, 1, 2}}, // rule 2 before rule 3: unchanged
        {1, 3, {1, 2, 3}}, // move to end
    };
    for (const Case &c : cases) {
        SelectRule(c.active);
        steps.push_back([item = c.item](QDialog &dialog) {
            auto &move = static_cast<TADFMoveForm &>(dialog);
            move.show();
            QApplication::processEvents();
            move.ui->ADFSwapToCombo->setCurrentIndex(item);
            move.ui->OKToolButton->click();
        });
        form->ui->SwapRuleMenuItem->trigger();
        for (int place = 1; place <= 3; ++place) {
            const int marker = c.markers[place - 1];
            EXPECT_EQ(Action(place, marker), SkipToStart(marker)) << c.active << " " << c.item;
            EXPECT_EQ(Page(place).ActionCaption(marker), SkipToStart(marker));
            EXPECT_EQ(ActionBytes(place), 1);
        }
        EXPECT_EQ(RuleTabs()->currentIndex(), 2);
    }
}

TEST_F(ADFRulesTabTest, AddRuleRefusedWhenTheBufferIsFullOrAt208Rules)
{
    Open(6, 20, 10);
    PutAction(1, Beep(1)); // 2 + 4 fills the buffer exactly
    ASSERT_TRUE(ADFBudget.BufferFull);
    form->ui->AddRuleMenuItem->trigger();
    EXPECT_EQ(ADFRuleCount, 1);
    EXPECT_TRUE(ADFRuleAdded);
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|Exceeding ADF Rule Buffer Size Limit"});

    // The only rule deleted: blank again, and Add Rule works at once.
    form->ui->DeleteRuleMenuItem->trigger();
    EXPECT_FALSE(ADFBudget.BufferFull);
    messages.clear();
    for (int rule = 2; rule <= 209; ++rule)
        form->ui->AddRuleMenuItem->trigger();
    EXPECT_EQ(ADFRuleCount, 208);
    EXPECT_EQ(RuleTabs()->count(), 208);
    EXPECT_EQ(ADFStoreUsed(), 208 * 70);
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|No more than 208 ADF Rules can be created"});
}

TEST_F(ADFRulesTabTest, PopUpEditCopyPasteDelete)
{
    Open(100, 20, 10);
    PutAction(3, Beep(3));
    ASSERT_EQ(ActionBytes(1), 2);

    // Edit of a full position: released, replaced and charged.
    AnswerAction(ADFNumberPrefix(3) + "Skip   to   start");
    PopUp(3, form->ADFPanelPopUpEditEnter);
    EXPECT_EQ(Action(1, 3), SkipToStart(3));
    EXPECT_EQ(ActionBytes(1), 1);
    EXPECT_EQ(ADFSelectedAction, 0);
    // Edit cancelled: the action back, charged again; on an empty position
    // the position's own placeholder.
    AnswerAction("");
    PopUp(3, form->ADFPanelPopUpEditEnter);
    EXPECT_EQ(Action(1, 3), SkipToStart(3));
    EXPECT_EQ(ActionBytes(1), 1);
    for (int k : {9, 10}) {
        AnswerAction("");
        PopUp(k, form->ADFPanelPopUpEditEnter);
        EXPECT_EQ(Action(1, k), ADFEmptyActionText(k));
        EXPECT_EQ(Page(1).ActionCaption(k), ADFEmptyActionText(k));
    }
    EXPECT_EQ(ActionBytes(1), 1);

    // Copy from rule 1 position 3, paste into rule 2 at 12 and 7.
    PopUp(3, form->ADFPanelPopUpCopy);
    EXPECT_EQ(ADFActionClipboard, SkipToStart(3));
    EXPECT_EQ(ADFPopUpSelectedAction, 0);
    form->ui->AddRuleMenuItem->trigger();
    PopUp(12, form->ADFPanelPopUpPaste);
    PopUp(7, form->ADFPanelPopUpPaste);
    EXPECT_EQ(Action(2, 12), std::string("12.") + std::string(13, ' ') + "Skip   to   start");
    EXPECT_EQ(Action(2, 7), std::string("7.") + std::string(15, ' ') + "Skip   to   start");
    EXPECT_EQ(Page(2).ActionCaption(12), Action(2, 12));
    EXPECT_EQ(ActionBytes(2), 2);

    // Copy of an empty position pastes the bare prefix, which costs nothing
    // and releases what stood there.
    PopUp(4, form->ADFPanelPopUpCopy);
    EXPECT_EQ(ADFActionClipboard, "4. ");
    PopUp(12, form->ADFPanelPopUpPaste);
    EXPECT_EQ(Action(2, 12), ADFNumberPrefix(12));
    EXPECT_EQ(ActionBytes(2), 1);

    // Delete: the position empty, the others where they were.
    ADFModified = false;
    PopUp(7, form->ADFPanelPopUpDelete);
    EXPECT_EQ(Action(2, 7), "7. ");
    EXPECT_EQ(Page(2).ActionCaption(7), "7. ");
    EXPECT_EQ(Action(2, 12), ADFNumberPrefix(12));
    EXPECT_EQ(ActionBytes(2), 0);
    EXPECT_TRUE(ADFModified);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ADFRulesTabTest, PopUpGateRefusesPasteInsertAndEditAtTheLimits)
{
    Open(100, 4, 10);
    PutAction(1, Beep(1));
    PutAction(2, Beep(2)); // the rule's 4 action bytes reached
    PopUp(1, form->ADFPanelPopUpCopy);
    struct Case {
        QAction *TMainForm::*item;
        const char *message;
    };
    const Case cases[] = {
        {&TMainForm::ADFPanelPopUpPaste, PopUpActionExceeded},
        {&TMainForm::ADFPanelPopUpInsert, PopUpActionExceeded},
        {&TMainForm::ADFPanelPopUpEditEnter, BufferExceeded},
    };
    for (const Case &c : cases) {
        messages.clear();
        PopUp(5, form->*c.item);
        EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|" + c.message});
        EXPECT_EQ(Action(1, 5), "5. ");
        EXPECT_EQ(ADFSelectedAction, 5); // the position stays chosen
    }
    // With the buffer full every gate shows the first message.
    ADFBudget.BufferFull = true;
    messages.clear();
    PopUp(5, form->ADFPanelPopUpPaste);
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|" + BufferExceeded});
    // Delete clears it and is never refused.
    PopUp(2, form->ADFPanelPopUpDelete);
    EXPECT_FALSE(ADFBudget.BufferFull);
    EXPECT_EQ(ActionBytes(1), 2);
}

TEST_F(ADFRulesTabTest, GenericStyleSheetRefusesNothing)
{
    Open(0, 0, 0, true);
    const std::string panel2 = Panel(2);
    PutAction(1, Beep(1));
    AnswerAction(SkipToStart(2));
    PopUp(2, form->ADFPanelPopUpEditEnter);
    PopUp(1, form->ADFPanelPopUpCopy);
    PopUp(3, form->ADFPanelPopUpPaste);
    EXPECT_EQ(Action(1, 2), SkipToStart(2));
    EXPECT_EQ(Action(1, 3), Beep(3));
    EXPECT_EQ(ActionBytes(1), 5);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Panel(2), panel2);
}

TEST_F(ADFRulesTabTest, InsertShiftsRenumbersAndDropsPositionTwenty)
{
    Open(200, 60, 10);
    // Actions at 1 to 20: Beep at odd positions, Skip to start at even ones.
    for (int k = 1; k <= 20; ++k)
        PutAction(k, k % 2 ? Beep(k) : SkipToStart(k));
    const int fullBytes = ActionBytes(1); // 10 * 2 + 10 * 1
    ASSERT_EQ(fullBytes, 30);
    std::vector<std::string> before;
    for (int k = 1; k <= 20; ++k)
        before.push_back(Action(1, k));

    struct Case {
        int k; // insert position
    };
    for (const Case c : {Case{20}, Case{10}, Case{1}}) {
        std::vector<std::string> old;
        for (int j = 1; j <= 20; ++j)
            old.push_back(Action(1, j));
        const int bytes = ActionBytes(1);
        AnswerAction(SendNext(c.k));
        PopUp(c.k, form->ADFPanelPopUpInsert);
        for (int j = 1; j <= 20; ++j) {
            std::string expected;
            if (j < c.k)
                expected = old[j - 1];
            else if (j == c.k)
                expected = SendNext(c.k);
            else
                expected = std::to_string(j) + old[j - 2].substr(std::to_string(j - 1).size());
            EXPECT_EQ(Action(1, j), expected) << "insert at " << c.k << ", position " << j;
            EXPECT_EQ(Page(1).ActionCaption(j), expected);
        }
        // The budget follows the actions held: the new one in, the one
        // dropped at 20 out.
        EXPECT_EQ(ActionBytes(1), bytes + 2 - ADFActionCost(old[19]));
        EXPECT_TRUE(ADFActionInserted);
        EXPECT_EQ(ADFSelectedAction, 0);
    }
    // An action moved from 9 to 10 keeps the 15 blanks of its old prefix.
    const std::string nine = before[8]; // "9." + 15 blanks + Beep, moved by the insert at 1 to 10
    EXPECT_EQ(Action(1, 10), "10" + nine.substr(1));

    // A cancelled insert changes nothing.
    std::vector<std::string> held;
    for (int j = 1; j <= 20; ++j)
        held.push_back(Action(1, j));
    ADFActionInserted = false;
    AnswerAction("");
    PopUp(3, form->ADFPanelPopUpInsert);
    for (int j = 1; j <= 20; ++j)
        EXPECT_EQ(Action(1, j), held[j - 1]);
    EXPECT_FALSE(ADFActionInserted);
    EXPECT_EQ(ADFSelectedAction, 3);
}

TEST_F(ADFRulesTabTest, DeleteAndInsertOnAnEmptyPosition)
{
    Open(100, 20, 10);
    PutAction(1, Beep(1));
    PutAction(2, SkipToStart(2));
    const int bytes = ActionBytes(1);
    const int total = ADFBudget.TotalBytes;

    // Delete of an empty position clears a full buffer and sets the change
    // flag; the budget stays as it was.
    ADFBudget.BufferFull = true;
    ADFModified = false;
    PopUp(5, form->ADFPanelPopUpDelete);
    EXPECT_FALSE(ADFBudget.BufferFull);
    EXPECT_TRUE(ADFModified);
    EXPECT_EQ(Action(1, 5), "5. ");
    EXPECT_EQ(Page(1).ActionCaption(5), "5. ");
    EXPECT_EQ(ActionBytes(1), bytes);
    EXPECT_EQ(ADFBudget.TotalBytes, total);
    EXPECT_EQ(ADFPopUpSelectedAction, 0);

    // Insert at an empty position: the empty positions after it take the
    // texts of their new numbers; only the new action is charged, and the
    // change flag is left as it was.
    ADFModified = false;
    AnswerAction(SendNext(5));
    PopUp(5, form->ADFPanelPopUpInsert);
    for (int j = 1; j <= 20; ++j) {
        const std::string expected = j == 1   ? Beep(1)
                                     : j == 2 ? SkipToStart(2)
                                     : j == 5 ? SendNext(5)
                                              : ADFEmptyActionText(j);
        EXPECT_EQ(Action(1, j), expected) << j;
        EXPECT_EQ(Page(1).ActionCaption(j), expected) << j;
    }
    EXPECT_EQ(ActionBytes(1), bytes + 2);
    EXPECT_TRUE(ADFActionInserted);
    EXPECT_FALSE(ADFModified);
    EXPECT_EQ(ADFSelectedAction, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ADFRulesTabTest, LengthModeChargesAndRefuses)
{
    Open(100, 20, 3);
    ADFRulePage &page = Page(1);
    Pick(page.LengthComboBox, 1);
    EXPECT_EQ(Field(1, ADFFieldLengthMode), "Enter Length");
    EXPECT_EQ(CriteriaBytes(1), 2);
    EXPECT_EQ(ADFBudget.TotalBytes, 2);
    EXPECT_TRUE(page.LengthEdit->isEnabled());
    EXPECT_TRUE(ADFModified);

    // The same mode again changes nothing.
    Pick(page.LengthComboBox, 1);
    EXPECT_EQ(CriteriaBytes(1), 2);

    // Typed lengths: digits only, held within 0 to 255; 007 stores 7.
    struct Row {
        const char *typed;
        const char *shown;
        const char *stored;
        int beeps;
    };
    const Row rows[] = {
        {"300", "255", "255", 0}, // above the upper bound
        {"007", "007", "7", 0},   // leading zeros dropped in the record only
        {"a", "0", "7", 1},       // a letter: beep, "0" shown, the record kept
    };
    for (const Row &row : rows) {
        page.LengthEdit->clear();
        page.LengthEdit->setFocus();
        const int beeps = Platform::BeepCount();
        QTest::keyClicks(page.LengthEdit, row.typed);
        EXPECT_EQ(page.LengthEdit->text().toStdString(), row.shown) << row.typed;
        EXPECT_EQ(Field(1, ADFFieldLength), row.stored) << row.typed;
        EXPECT_EQ(Platform::BeepCount() - beeps, row.beeps) << row.typed;
    }
    // Typing 0 over a length sets the change flag too.
    page.LengthEdit->clear();
    QTest::keyClicks(page.LengthEdit, "9");
    ADFModified = false;
    QTest::keyClick(page.LengthEdit, Qt::Key_Backspace);
    EXPECT_EQ(page.LengthEdit->text(), "0");
    EXPECT_EQ(Field(1, ADFFieldLength), "0");
    EXPECT_TRUE(ADFModified);
    // The up-down stores its position.
    page.LengthUpDown->Click(UpDown::Button::Up);
    EXPECT_EQ(Field(1, ADFFieldLength), "1");

    // "Any Length" releases the 2 bytes and resets the length.
    Pick(page.LengthComboBox, 0);
    EXPECT_EQ(Field(1, ADFFieldLengthMode), "Any Length");
    EXPECT_EQ(Field(1, ADFFieldLength), "0");
    EXPECT_EQ(CriteriaBytes(1), 0);
    EXPECT_FALSE(page.LengthEdit->isEnabled());
    EXPECT_FALSE(page.LengthUpDown->isEnabled());

    // With the rule's criteria bytes at the limit: refused with its message.
    ADFRuleSizes[0] = 3;
    Pick(page.LengthComboBox, 1);
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|" + CriteriaExceeded});
    EXPECT_EQ(Field(1, ADFFieldLengthMode), "Any Length");
    EXPECT_EQ(page.LengthComboBox->currentIndex(), 0);
    ADFRuleSizes[0] = 0;
    // With the buffer full: the other message.
    messages.clear();
    ADFBudget.BufferFull = true;
    Pick(page.LengthComboBox, 1);
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|" + BufferExceeded});
    EXPECT_EQ(CriteriaBytes(1), 0);
}

TEST_F(ADFRulesTabTest, PositionEditTakesDigitsOnly)
{
    Open(100, 20, 20);
    ADFRulePage &page = Page(1);
    QTest::keyClicks(page.StringEdit, "AB");
    ASSERT_TRUE(page.PositionEdit->isEnabled());
    page.PositionEdit->clear();
    QTest::keyClicks(page.PositionEdit, "12");
    EXPECT_EQ(Field(1, ADFFieldPosition), "12");
    QTest::keyClicks(page.PositionEdit, "x");
    EXPECT_EQ(page.PositionEdit->text(), "0");
    EXPECT_EQ(Field(1, ADFFieldPosition), "12");
    page.PositionEdit->setText("5");
    QTest::keyClick(page.PositionEdit, Qt::Key_Up);
    EXPECT_EQ(page.PositionEdit->text(), "6");
    EXPECT_EQ(Field(1, ADFFieldPosition), "6");
}

TEST_F(ADFRulesTabTest, MatchStringIsChargedByItsLength)
{
    Open(100, 20, 8);
    ADFRulePage &page = Page(1);
    // Three letters: 3, 1 and 1 bytes (2 for the criterion, 1 a character).
    std::vector<int> after;
    for (const char *letter : {"A", "B", "C"}) {
        QTest::keyClicks(page.StringEdit, letter);
        after.push_back(CriteriaBytes(1));
    }
    EXPECT_EQ(after, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(Field(1, ADFFieldMatchString), "ABC");
    EXPECT_TRUE(page.PositionEdit->isEnabled());

    // More than the rule's 8 criteria bytes: refused, the stored string
    // shown again, once per refused key.
    QTest::keyClicks(page.StringEdit, "DEFG");
    EXPECT_EQ(Field(1, ADFFieldMatchString), "ABCDEF");
    EXPECT_EQ(CriteriaBytes(1), 8);
    EXPECT_EQ(page.StringEdit->text(), "ABCDEF");
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|" + CriteriaExceeded});

    // Selecting BC and typing X releases 1 byte.
    page.StringEdit->setSelection(1, 2);
    QTest::keyClicks(page.StringEdit, "X");
    EXPECT_EQ(Field(1, ADFFieldMatchString), "AXDEF");
    EXPECT_EQ(CriteriaBytes(1), 7);

    // Paste, cut and undo are refused, and the system clipboard is left as
    // it was.
    QApplication::clipboard()->setText("ZZZ");
    page.StringEdit->selectAll();
    QTest::keyClick(page.StringEdit, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(page.StringEdit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(page.StringEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page.StringEdit->text(), "AXDEF");
    EXPECT_EQ(Field(1, ADFFieldMatchString), "AXDEF");
    EXPECT_EQ(QApplication::clipboard()->text(), "ZZZ");
    EXPECT_FALSE(page.StringEdit->acceptDrops());

    // Delete of the whole string releases its 7 bytes and the position.
    page.StringEdit->selectAll();
    QTest::keyClick(page.StringEdit, Qt::Key_Delete);
    EXPECT_EQ(Field(1, ADFFieldMatchString), "");
    EXPECT_EQ(CriteriaBytes(1), 0);
    EXPECT_FALSE(page.PositionEdit->isEnabled());
    EXPECT_EQ(Field(1, ADFFieldPosition), "0");

    // With the buffer full a typed change is refused.
    messages.clear();
    ADFBudget.BufferFull = true;
    QTest::keyClicks(page.StringEdit, "Q");
    EXPECT_EQ(Field(1, ADFFieldMatchString), "");
    EXPECT_EQ(page.StringEdit->text(), "");
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|" + BufferExceeded});
}

TEST_F(ADFRulesTabTest, CodeTypeDialogSelectsEditsAndCancels)
{
    // The style sheet disables Code 39 (parameter 0) and UPC A (1).
    Open(100, 20, 20, false,
         "tab name=\"Symbologies\"\r\npage caption=\"Codes\"\r\ngroup caption=\"Code Types\"\r\n"
         "check caption=\"A\" param=0 enbld=0\r\ncheck caption=\"B\" param=1 enbld=0\r\n");
    ASSERT_EQ(DisabledCodeTypeParams, (std::vector<int>{0, 1}));
    ADFRulePage &page = Page(1);
    auto tick = [this](std::vector<int> on, std::vector<int> off, bool ok) {
        steps.push_back([on, off, ok](QDialog &dialog) {
            auto &codeTypes = static_cast<TADFCodeTypePopupMenu &>(dialog);
            codeTypes.show();
            QApplication::processEvents();
            EXPECT_FALSE(codeTypes.ui->ADFCode39->isEnabled());
            EXPECT_FALSE(codeTypes.ui->ADFUpcA->isEnabled());
            EXPECT_FALSE(codeTypes.ui->ADFIata->isEnabled());
            EXPECT_TRUE(codeTypes.ui->ADFPdf->isEnabled());
            for (int k : on)
                codeTypes.CodeTypeBox(k)->setChecked(true);
            for (int k : off)
                codeTypes.CodeTypeBox(k)->setChecked(false);
            if (ok)
                codeTypes.ui->OKToolButton->click();
            else
                codeTypes.reject(); // closed another way than OK
        });
    };
    // Three types: 6 bytes, the summary "3  Code ".
    tick({0, 38, 42}, {}, true);
    Pick(page.CodeTypeComboBox, 1);
    EXPECT_EQ(Field(1, ADFFieldCodeTypeMode), "Select  Code");
    EXPECT_EQ(Field(1, ADFFieldCodeTypeSummary), "3  Code ");
    EXPECT_EQ(page.CodeTypeEdit->text(), "3  Code ");
    EXPECT_EQ(Field(1, 3), "PDF");
    EXPECT_EQ(Field(1, 41), "Rss Limited");
    EXPECT_EQ(Field(1, 45), "UPC Composite - CCAB");
    EXPECT_EQ(CriteriaBytes(1), 6);

    // Again: the dialog opens with the three ticked; two unticked release 4.
    steps.push_back([](QDialog &dialog) {
        auto &codeTypes = static_cast<TADFCodeTypePopupMenu &>(dialog);
        codeTypes.show();
        QApplication::processEvents();
        EXPECT_TRUE(codeTypes.ui->ADFPdf->isChecked());
        EXPECT_TRUE(codeTypes.ui->ADFRssLimited->isChecked());
        codeTypes.ui->ADFPdf->setChecked(false);
        codeTypes.ui->ADFRssLimited->setChecked(false);
        codeTypes.ui->OKToolButton->click();
    });
    Pick(page.CodeTypeComboBox, 1);
    EXPECT_EQ(Field(1, ADFFieldCodeTypeSummary), "1  Code ");
    EXPECT_EQ(CriteriaBytes(1), 2);

    // Closed other than by OK: nothing changes.
    tick({0, 2}, {}, false);
    Pick(page.CodeTypeComboBox, 1);
    EXPECT_EQ(Field(1, 3), "");
    EXPECT_EQ(Field(1, 45), "UPC Composite - CCAB");
    EXPECT_EQ(CriteriaBytes(1), 2);
    EXPECT_EQ(page.CodeTypeComboBox->currentIndex(), 1);

    // More than the rule's 20 criteria bytes allow: refused, the previous
    // type back.
    tick({2, 3, 4, 6, 7, 9, 10, 11, 12, 13}, {}, true);
    Pick(page.CodeTypeComboBox, 1);
    EXPECT_EQ(messages, std::vector<std::string>{std::string(Info) + "|" + CodeTypeExceeded});
    EXPECT_EQ(CriteriaBytes(1), 2);
    EXPECT_EQ(Field(1, 5), "");
    EXPECT_EQ(Field(1, 45), "UPC Composite - CCAB");
    EXPECT_EQ(page.CodeTypeEdit->text(), "1  Code ");

    // "Any  Code" releases the rest and empties the fields.
    Pick(page.CodeTypeComboBox, 0);
    EXPECT_EQ(Field(1, ADFFieldCodeTypeMode), "Any  Code");
    EXPECT_EQ(Field(1, ADFFieldCodeTypeSummary), "Any  Code");
    EXPECT_EQ(Field(1, 45), "");
    EXPECT_EQ(CriteriaBytes(1), 0);

    // Cancel on a rule without types puts the combo box back.
    tick({0}, {}, false);
    Pick(page.CodeTypeComboBox, 1);
    EXPECT_EQ(page.CodeTypeComboBox->currentIndex(), 0);
    EXPECT_EQ(Field(1, ADFFieldCodeTypeMode), "Any  Code");
}

// Every caption of the code-type dialog shows whole at the dialog's font:
// check mark, spacing and text fit the box, which stays clear of its
// neighbours. At the boxes' designed 97 pixels "Canadian Postal",
// "Composite Code" and "Trioptic Code 39" were cut off.
TEST(CodeTypeDialogTest, EveryCaptionShowsWhole)
{
    TADFCodeTypePopupMenu dialog;
    const QList<QCheckBox *> boxes = dialog.ui->Panel2->findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 43);
    const QRect panel = dialog.ui->Panel2->rect();
    for (QCheckBox *box : boxes) {
        const std::string name = box->objectName().toStdString();
        EXPECT_EQ(box->font().pixelSize(), 11) << name;
        // Where the style draws the caption beside the check mark.
        QStyleOptionButton option;
        option.initFrom(box);
        option.rect = box->rect();
        option.text = box->text();
        const QRect caption = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        EXPECT_GE(caption.width(), QFontMetrics(box->font()).horizontalAdvance(box->text())) << name;
        EXPECT_TRUE(panel.contains(box->geometry())) << name;
        for (QCheckBox *other : boxes)
            EXPECT_TRUE(other == box || !other->geometry().intersects(box->geometry()))
                << name << " overlaps " << other->objectName().toStdString();
    }
}

// A code type the style sheet disables stays readable on the panel's light
// blue (4.5:1, the WCAG's least contrast for text; the style's own disabled
// grey gave 1.1:1) and still looks disabled beside one on offer: another
// colour and italics.
TEST(CodeTypeDialogTest, DisabledCodeTypesStayLegibleAndLookDisabled)
{
    TADFCodeTypePopupMenu dialog;
    dialog.show();
    const QColor ground = dialog.ui->Panel2->palette().color(QPalette::Window);
    QCheckBox *disabled = dialog.ui->ADFAustralian; // disabled in the form
    QCheckBox *enabled = dialog.ui->ADFBookland;
    ASSERT_FALSE(disabled->isEnabled());
    ASSERT_TRUE(enabled->isEnabled());
    const QColor text = disabled->palette().color(QPalette::Disabled, QPalette::WindowText);
    EXPECT_GE(Contrast(text, ground), 4.5) << text.name().toStdString() << " on " << ground.name().toStdString();
    EXPECT_NE(text, enabled->palette().color(QPalette::Active, QPalette::WindowText));
    EXPECT_TRUE(disabled->font().italic());
    EXPECT_FALSE(enabled->font().italic());

    // What is drawn: the darkest pixel of the disabled caption.
    QStyleOptionButton option;
    option.initFrom(disabled);
    const QRect textArea = disabled->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, disabled);
    const QImage image = disabled->grab(textArea).toImage();
    QColor darkest = ground;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Luminance(image.pixelColor(x, y)) < Luminance(darkest))
                darkest = image.pixelColor(x, y);
    EXPECT_GE(Contrast(darkest, ground), 4.5) << darkest.name().toStdString();

    // A box the style sheet disables when the dialog opens turns italic,
    // and back when it is enabled again.
    enabled->setEnabled(false);
    EXPECT_TRUE(enabled->font().italic());
    enabled->setEnabled(true);
    EXPECT_FALSE(enabled->font().italic());
    EXPECT_EQ(enabled->font().pixelSize(), 11);
}

TEST_F(ADFRulesTabTest, ARuleBuiltOnScreenComesBackTheSame)
{
    Open(200, 40, 40);
    BuildTwoRulesOnScreen();
    const auto rule1 = Screen(1);
    const auto rule2 = Screen(2);
    const std::vector<int> sizes = ADFRuleSizes;

    EncodeADFRules();
    const std::vector<unsigned char> payload(ADFEncodeBuffer.begin() + ADFBlockHeadLength,
                                             ADFEncodeBuffer.begin() + ADFBlockHeadLength + ADFEncodeLength);
    DecodeADFRules(payload);
    ASSERT_EQ(ADFRuleCount, 2);
    EXPECT_EQ(RuleTabs()->count(), 2);
    EXPECT_EQ(Screen(1), rule1);
    EXPECT_EQ(Screen(2), rule2);
    EXPECT_EQ(Field(1, 6), "Code 128");
    EXPECT_EQ(Field(1, 14), "EAN 13");
    EXPECT_EQ(ADFRuleSizes, sizes);
}

TEST_F(ADFRulesTabTest, RulesBuiltOnScreenSavedAndOpenedAgainAreTheSameOnScreen)
{
    // A named product, so that the file opens without the other-product
    // question.
    Open(200, 40, 40, false, "product revision=\"DEMO1\" variant1=\"A-B\" variant2=\"C\" variant3=\"D\"\r\n");
    BuildTwoRulesOnScreen();
    const auto rule1 = Screen(1);
    const auto rule2 = Screen(2);
    ASSERT_EQ(rule1[1], "2Code");
    const std::vector<int> sizes = ADFRuleSizes;
    const int total = ADFBudget.TotalBytes;

    // File > Save As under the proposed name.
    steps.push_back([](QDialog &dialog) {
        EXPECT_EQ(&dialog, SaveAsForm);
        Platform::AnswerModal(dialog, true);
    });
    form->ui->SaveAsMenuItem->trigger();
    ASSERT_TRUE(std::filesystem::is_regular_file(folder.File("UserFiles/NewFile1.dat")));
    EXPECT_FALSE(ADFModified || ADFRuleAdded || ADFActionInserted);

    // The rules change on screen: rule 2 goes, rule 1 loses an action and
    // its match string.
    form->ui->DeleteRuleMenuItem->trigger();
    ASSERT_EQ(ADFRuleCount, 1);
    PopUp(2, form->ADFPanelPopUpDelete);
    Page(1).StringEdit->selectAll();
    QTest::keyClick(Page(1).StringEdit, Qt::Key_Backspace);
    ASSERT_NE(Screen(1), rule1);

    // File > Open: the changes are not saved, the file is chosen.
    answers.push_back(Platform::MessageAnswer::No);
    AnswerOpen("NewFile1");
    form->ui->OpenMenuItem->trigger();
    EXPECT_EQ(modals.back(), "OpenFileForm");
    // The save question alone: no other-product or size question.
    EXPECT_EQ(messages, std::vector<std::string>{"Save File|\nDo you want to save the changes you made?\n\n"});
    ASSERT_EQ(ADFRuleCount, 2);
    ASSERT_EQ(RuleTabs()->count(), 2);
    EXPECT_EQ(RuleTabs()->tabText(1), "Rule 2");
    EXPECT_EQ(Screen(1), rule1);
    EXPECT_EQ(Screen(2), rule2);
    EXPECT_EQ(Field(1, 6), "Code 128");
    EXPECT_EQ(Field(1, 14), "EAN 13");
    EXPECT_EQ(ADFRuleSizes, sizes);
    EXPECT_EQ(ADFBudget.TotalBytes, total);
    EXPECT_FALSE(ADFModified || ADFRuleAdded || ADFActionInserted);

    // The code-type dialog of the opened rule shows the saved selection.
    steps.push_back([](QDialog &dialog) {
        auto &codeTypes = static_cast<TADFCodeTypePopupMenu &>(dialog);
        codeTypes.show();
        QApplication::processEvents();
        EXPECT_TRUE(codeTypes.ui->ADFCode128->isChecked());
        EXPECT_TRUE(codeTypes.ui->ADFEan13->isChecked());
        EXPECT_FALSE(codeTypes.ui->ADFCode39->isChecked());
        codeTypes.ui->CancelToolButton->click();
    });
    SelectRule(1);
    Pick(Page(1).CodeTypeComboBox, 1);
    EXPECT_EQ(Field(1, 6), "Code 128");
}

int InterfacesMade = 0;

// Counts the times the widgets it watches are turned on or off.
class EnabledChanges : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            ++count;
        return false;
    }
};

// Counts the accessible interfaces Qt makes, and leaves the making to the
// factories after it.
QAccessibleInterface *CountInterfacesMade(const QString &, QObject *)
{
    ++InterfacesMade;
    return nullptr;
}

// Opening a file makes the controls of the rule page that is shown, not
// those of every rule: each control made sends accessibility events that a
// screen reader asks back about. What opening costs grows with the rules by
// their tab sheets only.
TEST_F(ADFRulesTabTest, OpeningManyRulesMakesTheControlsOfTheShownPageOnly)
{
    Open(0, 0, 0, true);
    form->show();
    form->ADFRulesMenuItemClick();
    constexpr int Few = 3;
    constexpr int Many = 40;
    for (int rule = 1; rule <= Many; ++rule) {
        if (rule > 1)
            form->ui->AddRuleMenuItem->trigger();
        PutAction(1, Beep(1));
    }
    SaveAs("ManyRules");
    while (ADFRuleCount > Few)
        form->ui->DeleteRuleMenuItem->trigger();
    SaveAs("FewRules");
    ASSERT_TRUE(std::filesystem::is_regular_file(folder.File("UserFiles/ManyRules.dat")));
    ASSERT_TRUE(std::filesystem::is_regular_file(folder.File("UserFiles/FewRules.dat")));

    struct Cost {
        qsizetype widgets;
        int interfaces;
        int scrollButtonChanges;
    };
    auto open = [this](const char *name) {
        AnswerOpen(name);
        InterfacesMade = 0;
        QAccessible::installFactory(CountInterfacesMade);
        // The tab bar's scroll buttons.
        EnabledChanges scrollButtons;
        for (QToolButton *button : RuleTabs()->tabBar()->findChildren<QToolButton *>())
            button->installEventFilter(&scrollButtons);
        form->ui->OpenMenuItem->trigger();
        QApplication::processEvents();
        QAccessible::removeFactory(CountInterfacesMade);
        return Cost{RuleTabs()->findChildren<QWidget *>().size(), InterfacesMade, scrollButtons.count};
    };
    const Cost few = open("FewRules");
    ASSERT_EQ(ADFRuleCount, Few);
    const Cost many = open("ManyRules");
    ASSERT_EQ(ADFRuleCount, Many);
    // A tab sheet for each further rule, nothing else.
    EXPECT_LE(many.widgets - few.widgets, Many - Few);
    EXPECT_LE(many.interfaces - few.interfaces, Many - Few);
    // The tab bar lays the tabs out once, not once a rule: its scroll
    // buttons change a few times in all, not some times every rule.
    EXPECT_LT(many.scrollButtonChanges - few.scrollButtonChanges, (Many - Few) / 4);

    // The last rule's page is shown with its controls; another rule's page
    // gets them when its tab is chosen, showing the rule as it was saved.
    EXPECT_EQ(RuleTabs()->currentIndex(), Many - 1);
    EXPECT_TRUE(ADFRulePages[Many]->Built());
    EXPECT_TRUE(ADFRulePages[Many]->ActionPanels[1]->isVisible());
    EXPECT_FALSE(ADFRulePages[7]->Built());
    SelectRule(7);
    EXPECT_TRUE(ADFRulePages[7]->Built());
    EXPECT_TRUE(ADFRulePages[7]->ActionPanels[1]->isVisible());
    EXPECT_EQ(ADFRulePages[7]->ActionCaption(1), Beep(1));
    EXPECT_EQ(ADFRulePages[7]->TitleLabel->text(), "Rule 7");
    EXPECT_FALSE(ADFModified || ADFRuleAdded || ADFActionInserted);
}

// Counts the rule pages that make their controls: a page makes them on a
// widget it puts on its tab sheet, the only widget the sheet ever gets.
class PagesBuilt : public QObject {
public:
    PagesBuilt() { qApp->installEventFilter(this); }
    ~PagesBuilt() override { qApp->removeEventFilter(this); }
    // The tab sheets built, once for each time one was built.
    std::vector<const QObject *> sheets;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && watched->objectName() == "RuleTabSheet" &&
            static_cast<QChildEvent *>(event)->child()->isWidgetType())
            sheets.push_back(watched);
        return false;
    }
};

// Rules that a file replaces, or Restore, go without making the controls of
// their pages, whichever rule was shown: no page is built for the moment it
// would be current while the pages go. The page current at the end is built
// once and shows its rule.
TEST_F(ADFRulesTabTest, ReplacingManyRulesBuildsOnlyThePageThatEndsCurrent)
{
    Open(0, 0, 0, true);
    form->show();
    form->ADFRulesMenuItemClick();
    auto open = [this](const char *name) {
        AnswerOpen(name);
        form->ui->OpenMenuItem->trigger();
        QApplication::processEvents();
    };
    // The rules go into the store as Add Rule puts them there; saving
    // reads the store, not the pages.
    auto rulesInStore = [](int count) {
        while (ADFRuleCount < count) {
            ++ADFRuleCount;
            AppendBlankADFRule(ADFRuleCount);
        }
        for (int rule = 1; rule <= count; ++rule)
            Action(rule, 1) = Beep(1);
    };
    rulesInStore(5);
    SaveAs("FiveRules");
    rulesInStore(ADFMaxRules);
    SaveAs("AllRules");

    struct Row {
        const char *what;
        int rulesAfter;
        std::string firstAction;
        std::function<void()> replace;
    };
    const Row rows[] = {
        {"a file of 5 rules opened", 5, Beep(1), [&] { open("FiveRules"); }},
        {"Restore", 1, "1.",
         [this] {
             form->ui->ClearMenuItem->trigger();
             // The next Open asks to save the restored configuration: no.
             answers.push_back(Platform::MessageAnswer::No);
         }},
    };
    for (const Row &row : rows) {
        for (int rule : {1, 7, ADFMaxRules}) {
            open("AllRules");
            ASSERT_EQ(ADFRuleCount, ADFMaxRules);
            // The user looks at a rule.
            SelectRule(rule);
            ASSERT_TRUE(ADFRulePages[rule]->Built());
            const PagesBuilt built;
            row.replace();
            ASSERT_EQ(ADFRuleCount, row.rulesAfter) << row.what;
            ASSERT_EQ(RuleTabs()->count(), row.rulesAfter) << row.what;
            const int current = RuleTabs()->currentIndex() + 1;
            EXPECT_EQ(current, row.rulesAfter) << row.what << ", rule " << rule << " shown";
            EXPECT_EQ(built.sheets, std::vector<const QObject *>{ADFRulePages[current]->RuleTabSheet.data()})
                << row.what << ", rule " << rule << " shown";
            // It shows its rule.
            EXPECT_TRUE(ADFRulePages[current]->ActionPanels[1]->isVisible()) << row.what;
            EXPECT_EQ(ADFRulePages[current]->TitleLabel->text().toStdString(),
                      "Rule " + std::to_string(row.rulesAfter));
            EXPECT_EQ(ADFRulePages[current]->ActionCaption(1), row.firstAction) << row.what;
        }
    }
}

} // namespace
