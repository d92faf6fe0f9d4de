// F1 in a dialog opens that dialog's help context, as its Help button does,
// while the dialog is up modally as the program shows it.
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
#include "print/TPrintForm.h"
#include "shell/Startup.h"
#include "shell/TAboutDialogForm.h"
#include "shell/TMainForm.h"
#include "state/ProductGlobals.h"

#include "DemoProduct.h"
#include "ProgramState.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// One topic for every help context a window of the program opens, titled
// after the context, so that the caption tells which one was opened.
const char HelpFileText[] = "[12] Context 12\nMove.\n"
                            "[18] Context 18\nSave As.\n"
                            "[21] Context 21\n[22] Context 22\n[23] Context 23\n"
                            "[24] Context 24\n[26] Context 26\n"
                            "[27] Context 27\nActions.\n"
                            "[28] Context 28\nNew.\n"
                            "[29] Context 29\nOpen.\n"
                            "[30] Context 30\nPrint.\n"
                            "[32] Context 32\nCommunicate.\n"
                            "[36] Context 36\nCode types.\n"
                            "[90] Context 90\nSpecial characters.\n";

struct HelpKeyRow {
    const char *dialog;
    QDialog *(*window)();
    int context; // 0: the dialog has no help context
};

// The help contexts the dialogs' Help buttons open.
const HelpKeyRow HelpKeyRows[] = {
    {"SaveAs", []() -> QDialog * { return SaveAsForm; }, 18},
    {"OpenFile", []() -> QDialog * { return OpenFileForm; }, 29},
    {"NewFile", []() -> QDialog * { return NewFileForm; }, 28},
    {"Print", []() -> QDialog * { return PrintForm; }, 30},
    {"Communicate", []() -> QDialog * { return CommunicateForm; }, 32},
    {"ADFAction", []() -> QDialog * { return ADFAction; }, 27},
    {"SpecialCharacter", []() -> QDialog * { return ADFAction_SplChar_Form; }, 90},
    {"CodeType", []() -> QDialog * { return ADFCodeTypePopupMenu; }, 36},
    {"Move", []() -> QDialog * { return ADFMoveForm; }, 12},
    // The log viewer's Help button is disabled and it has no help context;
    // the About box's likewise.
    {"LogViewer", []() -> QDialog * { return LogDialogForm; }, 0},
    {"About", []() -> QDialog * { return AboutDialogForm; }, 0},
};

void PrintTo(const HelpKeyRow &row, std::ostream *out)
{
    *out << row.dialog;
}

class HelpKeyTest : public ::testing::TestWithParam<HelpKeyRow> {
protected:
    void SetUp() override
    {
        ResetProgramState();
        InstallDemoProduct(folder, DemoSettingsSheetBody);
        WriteFile(BaseDir + HelpFolder + "QUILLET.HLP", HelpFileText);
        CreateForms();
        MainForm->show();
        QApplication::processEvents();
        ASSERT_TRUE(MainForm->FirstActivationDone());
        if (Platform::HelpBrowser())
            Platform::HelpViewer()->hide();
    }

    void TearDown() override
    {
        if (Platform::HelpBrowser())
            Platform::HelpViewer()->hide();
        ResetProgramState();
    }

    TempDir folder;
    ScriptedDialogs dialogs;
};

TEST_P(HelpKeyTest, F1OpensTheDialogsHelpContext)
{
    QDialog *dialog = GetParam().window();
    ASSERT_NE(dialog, nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->activateWindow();
    // A dialog counts as active while its main window is; the keys go to
    // the one the platform has activated.
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, WaitWithoutLimitMs));
    QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
    QApplication::processEvents();
    QWidget *browser = Platform::HelpViewer();
    if (GetParam().context == 0) {
        EXPECT_TRUE(browser == nullptr || !browser->isVisible());
    } else {
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->isVisible());
        EXPECT_EQ(browser->windowTitle(), QString("Quillet Help - Context %1").arg(GetParam().context));
    }
    EXPECT_TRUE(dialogs.Messages().empty());
    // The dialog stays open, as after its Help button.
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();
    dialog->setWindowModality(Qt::NonModal);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, HelpKeyTest, ::testing::ValuesIn(HelpKeyRows),
                         [](const ::testing::TestParamInfo<HelpKeyRow> &info) { return info.param.dialog; });

} // namespace
