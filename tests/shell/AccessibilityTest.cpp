// Every window and dialog of the build this program links, as a screen
// reader or a test robot finds them through the accessibility tree: each
// control it presents and each menu item has a name and a role, every
// settings page is reachable as a page tab, and the action panels' pop-up
// menu is in the tree while it is open.
#include "adf/TADFAction.h"
#include "adf/TADFAction_SplChar_Form.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/TADFMoveForm.h"
#include "comm/TCommunicateForm.h"
#include "comm/TLogDialogForm.h"
#include "files/TNewFileForm.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "platform/HelpWindow.h"
#include "platform/UpDown.h"
#include "print/TPrintForm.h"
#include "shell/Startup.h"
#include "shell/TAboutDialogForm.h"
#include "shell/TMainForm.h"
#include "state/ProductGlobals.h"
#include "variants/BuildVariant.h"

#include "ui_TMainForm.h"

#include "AccessibilityCheck.h"
#include "ProgramState.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The demo product sheets this build runs: its own product's and the
// generic one.
std::vector<std::string> DemoSheets()
{
    return {ThisBuild.auxiliaryPortBuild ? "SarnetLX40Aux.sss" : "SarnetLX40.sss", "PellwickGeneric.sss"};
}

// The program as start-up leaves it on a demo product sheet, all twelve
// windows made and the first activation done.
class AccessibilityTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ResetProgramState();
        const std::string samples = QUILLET_SAMPLES_DIR;
        BaseDir = folder.Path();
        ProductDisplayName = "Pellwick Sarnet LX-40";
        StyleSheetFileName = GetParam();
        StyleSheetPath = BaseDir + StyleSheetFolder + StyleSheetFileName;
        WriteFile(StyleSheetPath, ReadFile(samples + "/StyleSheetFiles/" + StyleSheetFileName));
        WriteFile(BaseDir + HelpFolder + "QUILLET.HLP", ReadFile(samples + "/HelpFiles/QUILLET.HLP"));
        WriteFile(BaseDir + UserFolder + "CheckoutLanes.dat", ReadFile(samples + "/UserFiles/CheckoutLanes.dat"));
        CreateForms();
        MainForm->show();
        QApplication::processEvents();
        ASSERT_TRUE(MainForm->FirstActivationDone());
    }

    void TearDown() override { ResetProgramState(); }

    TempDir folder;
    ScriptedDialogs dialogs;
};

TEST_P(AccessibilityTest, EveryControlAndMenuItemOfTheMainWindowHasANameAndARole)
{
    const AccessibilityReport report = CheckWindowAccessibility(MainForm);
    EXPECT_TRUE(report.failures.empty()) << FailureLines(report.failures);
    // The tool bar, the File Info tab, the Standard Interfaces panels, the
    // settings and the rule page; the four menus.
    EXPECT_GT(report.controlsChecked, 80);
    EXPECT_GT(report.menuItemsChecked, 20);
}

TEST_P(AccessibilityTest, EverySettingsPageIsReachableAsAPageTab)
{
    const AccessibilityReport report = CheckWindowAccessibility(MainForm);
    const Ui::TMainForm &ui = *MainForm->ui;
    for (const QTabWidget *pages : {ui.MainPageControl, ui.ComOptionsPageControl, ui.SymbologiesPageControl,
                                    ui.OtherSettingsPageControl, ui.ADFRulePageControl}) {
        QStringList expected;
        for (int index = 0; index < pages->count(); ++index)
            expected << SpokenTabText(pages, index);
        EXPECT_FALSE(expected.isEmpty()) << ControlName(pages);
        EXPECT_EQ(ReachedPageTabs(report, pages), expected) << ControlName(pages);
    }
}

TEST_P(AccessibilityTest, EveryControlOfEveryDialogHasANameAndARole)
{
    for (QDialog *dialog : std::initializer_list<QDialog *>{AboutDialogForm, SaveAsForm, PrintForm, OpenFileForm,
                                                            NewFileForm, LogDialogForm, ADFAction, ADFCodeTypePopupMenu,
                                                            ADFAction_SplChar_Form, ADFMoveForm, CommunicateForm}) {
        dialog->show();
        QApplication::processEvents();
        const AccessibilityReport report = CheckWindowAccessibility(dialog);
        EXPECT_TRUE(report.failures.empty()) << ControlName(dialog) << FailureLines(report.failures);
        // At least the dialog's own buttons.
        EXPECT_GE(report.controlsChecked, 2) << ControlName(dialog);
        dialog->hide();
    }
    // The help window, open on the contents topic.
    ASSERT_EQ(Platform::ShowHelpContext(1), Platform::HelpResult::Shown);
    QWidget *help = Platform::HelpViewer();
    const AccessibilityReport report = CheckWindowAccessibility(help);
    EXPECT_TRUE(report.failures.empty()) << ControlName(help) << FailureLines(report.failures);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(help);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Quillet Help");
    help->hide();
}

TEST_P(AccessibilityTest, TheActionPanelsPopUpMenuIsInTheTreeWhileItIsOpen)
{
    MainForm->ui->ADFRulesMenuItem->trigger();
    auto *panel = MainForm->findChild<QLabel *>("ActionPanel1");
    ASSERT_NE(panel, nullptr);
    QTest::mousePress(panel, Qt::RightButton, Qt::NoModifier, QPoint(20, 8));
    QMenu *menu = WaitForOpenMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> failures = CheckOpenMenu(menu, MainForm);
    EXPECT_TRUE(failures.empty()) << FailureLines(failures);
    EXPECT_EQ(SpokenMenuItems(menu), (QStringList{"Edit", "Copy", "Paste", "Insert", "Delete"}));
    menu->hide();
    QTest::mouseRelease(panel, Qt::RightButton, Qt::NoModifier, QPoint(20, 8));
}

// The action panels open the action dialog on a click and the pop-up menu
// on a right press; the keyboard and a reader reach all twenty.
TEST_P(AccessibilityTest, EveryActionPanelIsReachedByTabAndPressable)
{
    MainForm->ui->ADFRulesMenuItem->trigger();
    const QList<QLabel *> panels =
        MainForm->findChildren<QLabel *>(QRegularExpression("^ActionPanel[0-9]+$"), Qt::FindChildrenRecursively);
    EXPECT_EQ(panels.size(), 20);
    for (QLabel *panel : panels) {
        const std::vector<std::string> failures = CheckPressable(panel);
        EXPECT_TRUE(failures.empty()) << FailureLines(failures);
    }
    const AccessibilityReport report = CheckWindowAccessibility(MainForm);
    for (QLabel *panel : panels)
        EXPECT_TRUE(report.reached.contains(panel)) << ControlName(panel);
}

// With the ADF Rules tab shown, as a reader walks it: every control that
// takes the focus is named, and each arrow of the criteria up-downs says
// which number it steps, on every rule's page. The up-downs stay enabled
// while their edits are off.
TEST_P(AccessibilityTest, TheRulePagesArrowsSayWhatTheyStep)
{
    MainForm->ui->ADFRulesMenuItem->trigger();
    MainForm->ui->AddRuleMenuItem->trigger();
    QApplication::processEvents();
    const AccessibilityReport report = CheckWindowAccessibility(MainForm);
    EXPECT_TRUE(report.failures.empty()) << FailureLines(report.failures);
    // The up-down has no meta-object of its own: found by its name.
    const QList<QWidget *> upDowns =
        MainForm->ui->ADFRulePageControl->findChildren<QWidget *>(QRegularExpression("^(Length|Position)UpDown$"));
    ASSERT_EQ(upDowns.size(), 4);
    for (QWidget *widget : upDowns) {
        auto *upDown = static_cast<UpDown *>(widget);
        const QString stepped = upDown->objectName() == "LengthUpDown" ? "Length" : "Position";
        EXPECT_EQ(upDown->UpButton()->accessibleName(), stepped + " up");
        EXPECT_EQ(upDown->DownButton()->accessibleName(), stepped + " down");
        EXPECT_TRUE(upDown->isEnabled()) << ControlName(upDown);
        EXPECT_FALSE(upDown->Associate()->isEnabled()) << ControlName(upDown);
    }
}

// The check itself: what it refuses and what it lets pass.
TEST(AccessibilityCheckTest, RefusesAnUnnamedFocusableControlAndTwoButtonsOfOneName)
{
    struct Case {
        const char *what;
        std::function<void(QWidget &)> build;
        std::string failure; // empty: none
    };
    auto button = [](QWidget *parent, const char *name) {
        auto *arrow = new QToolButton(parent);
        arrow->setArrowType(Qt::UpArrow);
        arrow->setAccessibleName(name);
        return arrow;
    };
    auto tabs = [](QWidget &window, const char *name) {
        auto *pages = new QTabWidget(&window);
        pages->setAccessibleName(name);
        pages->addTab(new QWidget, "First");
        pages->addTab(new QWidget, "Second");
        return pages;
    };
    const Case cases[] = {
        {"a tab widget without a name", [&](QWidget &window) { tabs(window, ""); }, "focusable, no name"},
        {"a named tab widget", [&](QWidget &window) { tabs(window, "Rules"); }, ""},
        {"two buttons called Up on one window",
         [&](QWidget &window) {
             button(&window, "Up");
             button(&window, "Up");
         },
         "named \"Up\" as"},
        {"two buttons called Up on one page",
         [&](QWidget &window) {
             QTabWidget *pages = tabs(window, "Rules");
             button(pages->widget(0), "Up");
             button(pages->widget(0), "Up");
         },
         "named \"Up\" as"},
        {"a button called Step up on each of two pages",
         [&](QWidget &window) {
             QTabWidget *pages = tabs(window, "Rules");
             button(pages->widget(0), "Step up");
             button(pages->widget(1), "Step up");
         },
         ""},
        {"a button called Step up in each of two titled boxes",
         [&](QWidget &window) {
             button(new QGroupBox("Length", &window), "Step up");
             button(new QGroupBox("Position", &window), "Step up");
         },
         ""},
        {"one button called Up", [&](QWidget &window) { button(&window, "Up"); }, "named \"Up\", not what it steps"},
        {"one button called Down", [&](QWidget &window) { button(&window, "Down"); },
         "named \"Down\", not what it steps"},
        {"an up-down not told what it steps", [&](QWidget &window) { new UpDown(&window); },
         "named \"Up\", not what it steps"},
        {"buttons that say what they step",
         [&](QWidget &window) {
             button(&window, "Length up");
             button(&window, "Position up");
         },
         ""},
    };
    for (const Case &row : cases) {
        QWidget window;
        window.setAccessibleName("Window");
        row.build(window);
        window.show();
        QApplication::processEvents();
        const AccessibilityReport report = CheckWindowAccessibility(&window);
        const std::string lines = FailureLines(report.failures);
        if (row.failure.empty())
            EXPECT_TRUE(report.failures.empty()) << row.what << lines;
        else
            EXPECT_NE(lines.find(row.failure), std::string::npos) << row.what << lines;
    }
}

// The generic sheet hides the Standard Interfaces tab.
class GenericSheetAccessibilityTest : public AccessibilityTest {};

// Qt's tab bar offers a hidden tab to a reader as a page tab like any
// other; choosing it there must not open the page the style sheet hides
// (the generic sheet's Standard Interfaces).
TEST_P(GenericSheetAccessibilityTest, ChoosingAHiddenPageTabKeepsAShownPage)
{
    QTabWidget *pages = MainForm->ui->ComOptionsPageControl;
    const int hidden = pages->indexOf(MainForm->ui->CorvaneTabSheet);
    ASSERT_FALSE(pages->isTabVisible(hidden));
    MainForm->ui->ComOptionsMenuItem->trigger();
    const QString shown = pages->tabText(pages->currentIndex());
    ActivateAccessibility();
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(pages->tabBar());
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface *tab = bar->child(hidden);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->role(), QAccessible::PageTab);
    QAccessibleActionInterface *actions = tab->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_TRUE(pages->isTabVisible(pages->currentIndex()));
    EXPECT_EQ(pages->tabText(pages->currentIndex()).toStdString(), shown.toStdString());
    EXPECT_FALSE(MainForm->ui->CorvaneTabSheet->isVisible());
}

INSTANTIATE_TEST_SUITE_P(DemoSheets, AccessibilityTest, ::testing::ValuesIn(DemoSheets()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(DemoSheets, GenericSheetAccessibilityTest, ::testing::Values("PellwickGeneric.sss"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param.substr(0, info.param.find('.'));
                         });

} // namespace
