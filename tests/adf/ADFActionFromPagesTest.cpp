#include "TestSupport.h"

#include "adf/ADFActionPanel.h"
#include "adf/ADFRuleCommands.h"
#include "adf/ADFRulePage.h"
#include "adf/ADFState.h"
#include "adf/TADFAction.h"
#include "adf/TADFAction_SplChar_Form.h"
#include "adf/core/ADFActionContract.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFCodec.h"
#include "adf/core/ADFRuleStore.h"

#include "ui_TADFAction.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A rule tab with its action panels and pop-up menu, as the main window
// hands them to the rule pages, and the real action dialog behind them.
class ADFActionFromPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<QWidget>();
        pageControl = new QTabWidget(owner.get());
        popUp = new QMenu(owner.get());
        editItem = popUp->addAction("Edit/Enter");
        QAction *copy = popUp->addAction("Copy");
        QAction *paste = popUp->addAction("Paste");
        insertItem = popUp->addAction("Insert");
        QAction *remove = popUp->addAction("Delete");
        stringPopUp = new QMenu(owner.get());
        ConnectADFRulePages({owner.get(), pageControl, popUp, editItem, copy, paste, insertItem, remove, stringPopUp});
        // Budgets are the rule pages' business; a generic sheet sets none.
        SetADFBudgetLimits({0, 0, 0, true});
        ADFAction = new TADFAction(owner.get());
        ADFAction_SplChar_Form = new TADFAction_SplChar_Form(ADFAction);
        ResetADFRules();
        Platform::SetModalHandler([this](QDialog &dialog) {
            dialog.show();
            QApplication::processEvents();
            if (person)
                person(*ADFAction->ui);
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        });
    }

    void TearDown() override
    {
        Platform::SetModalHandler(nullptr);
        // The pages go while the tabs they are on still stand.
        ResetADFState();
        owner.reset();
    }

    ADFActionPanel *Panel(int position) { return ADFRulePages[1]->ActionPanels[static_cast<std::size_t>(position)]; }

    // The person's choice in the dialog: an action, then OK.
    static std::function<void(Ui::TADFAction &)> Choose(int action, std::function<void(Ui::TADFAction &)> more = {})
    {
        return [action, more](Ui::TADFAction &ui) {
            ui.ADFActionList->setCurrentRow(action);
            if (more)
                more(ui);
            QTest::mouseClick(ui.ToolButton1, Qt::LeftButton);
        };
    }

    void ClickPanel(int position, std::function<void(Ui::TADFAction &)> choice)
    {
        person = std::move(choice);
        QTest::mouseClick(Panel(position), Qt::LeftButton);
    }

    void PopUp(int position, QAction *item, std::function<void(Ui::TADFAction &)> choice)
    {
        person = std::move(choice);
        QTest::mousePress(Panel(position), Qt::RightButton);
        QTest::mouseRelease(Panel(position), Qt::RightButton);
        popUp->hide();
        item->trigger();
    }

    std::unique_ptr<QWidget> owner;
    QTabWidget *pageControl = nullptr;
    QMenu *popUp = nullptr;
    QMenu *stringPopUp = nullptr;
    QAction *editItem = nullptr;
    QAction *insertItem = nullptr;
    std::function<void(Ui::TADFAction &)> person;
    ScriptedDialogs dialogs;
};

TEST_F(ADFActionFromPagesTest, ActionsChosenEditedAndInsertedOnThePagesEncodeAsTheirNibbles)
{
    // A click on panel 1: Skip ahead 5 characters.
    ClickPanel(1, Choose(0, [](Ui::TADFAction &ui) {
                   ui.ADFActionEditNoOfChar->selectAll();
                   QTest::keyClicks(ui.ADFActionEditNoOfChar, "5");
               }));
    EXPECT_EQ(ADFRuleField(1, ADFFieldFirstAction), "1.               Skip   ahead   5   character(s)");
    EXPECT_EQ(ADFRulePages[1]->ActionCaption(1), "1.               Skip   ahead   5   character(s)");

    // A right click on panel 2 and Edit: Beep once, numbered 2 and captioned
    // for action 2 although the last click was on panel 1.
    PopUp(2, editItem, Choose(27, [](Ui::TADFAction &) {
              EXPECT_EQ(ADFAction->windowTitle(), "Quillet - Action 2 of Rule 1 details");
          }));
    EXPECT_EQ(ADFRuleField(1, ADFFieldFirstAction + 1), "2.               Beep   once");

    // A right click on panel 1 and Insert: Send pause at 1, the others move
    // down and keep their words.
    PopUp(1, insertItem, Choose(6));
    EXPECT_EQ(ADFRuleField(1, ADFFieldFirstAction), "1.               Send   pause");
    EXPECT_EQ(ADFRuleField(1, ADFFieldFirstAction + 1), "2.               Skip   ahead   5   character(s)");
    EXPECT_EQ(ADFRuleField(1, ADFFieldFirstAction + 2), "3.               Beep   once");

    // A cancelled click leaves the panel as it was.
    ClickPanel(4, [](Ui::TADFAction &ui) { QTest::mouseClick(ui.ToolButton3, Qt::LeftButton); });
    EXPECT_EQ(ADFRuleField(1, ADFFieldFirstAction + 3), "4. ");

    // Any code; the head 1 1, F, then 8 (pause), 3 3 0 5 (skip ahead 5),
    // A 0 1 (beep once) and the pad E: twelve nibbles in one rule.
    EncodeADFRules();
    EXPECT_EQ(ADFEncodeBuffer, (std::vector<unsigned char>{0x21, 0x88, 0x08, 0x00, 0x00, 0x00, 0x01, 0x0C, 0x11, 0xF8,
                                                           0x33, 0x05, 0xA0, 0x1E}));
}

} // namespace
