// Every dialog of the program as the modal seam shows it: a dialog border
// of a fixed size, with a caption and a close button and nothing to
// minimise or maximise it with, transient for the main window.
#include "adf/TADFAction.h"
#include "adf/TADFAction_SplChar_Form.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/TADFMoveForm.h"
#include "comm/TCommunicateForm.h"
#include "comm/TLogDialogForm.h"
#include "files/TNewFileForm.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "platform/Dialogs.h"
#include "print/TPrintForm.h"
#include "shell/Startup.h"
#include "shell/TAboutDialogForm.h"
#include "shell/TMainForm.h"

#include "DemoProduct.h"
#include "ProgramState.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class DialogFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        InstallDemoProduct(folder, DemoSettingsSheetBody);
        CreateForms();
        MainForm->show();
        QApplication::processEvents();
        ASSERT_TRUE(MainForm->FirstActivationDone());
    }

    void TearDown() override
    {
        Platform::SetModalHandler(nullptr);
        ResetProgramState();
    }

    TempDir folder;
    ScriptedDialogs dialogs;
};

TEST_F(DialogFrameTest, EveryDialogHasAFixedBorderACaptionAndACloseButtonOnly)
{
    const std::pair<const char *, QDialog *> rows[] = {
        {"About", AboutDialogForm},
        {"SaveAs", SaveAsForm},
        {"Print", PrintForm},
        {"OpenFile", OpenFileForm},
        {"NewFile", NewFileForm},
        {"LogViewer", LogDialogForm},
        {"ADFAction", ADFAction},
        {"CodeType", ADFCodeTypePopupMenu},
        {"SpecialCharacter", ADFAction_SplChar_Form},
        // Its form names minimise and maximise icons, which a dialog
        // border without a system menu does not show.
        {"Move", ADFMoveForm},
        {"Communicate", CommunicateForm},
    };
    for (const auto &[name, form] : rows) {
        ASSERT_NE(form, nullptr) << name;
        Qt::WindowFlags shown;
        QSize minimum, maximum, size;
        QWindow *transientParent = nullptr;
        Platform::SetModalHandler([&](QDialog &dialog) {
            shown = dialog.windowFlags();
            minimum = dialog.minimumSize();
            maximum = dialog.maximumSize();
            size = dialog.size();
            dialog.winId();
            transientParent = dialog.windowHandle()->transientParent();
            return int(QDialog::Rejected);
        });
        Platform::ExecModal(*form);
        EXPECT_EQ(shown & Qt::WindowType_Mask, Qt::Dialog) << name;
        for (Qt::WindowType hint :
             {Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint})
            EXPECT_TRUE(shown & hint) << name << " " << std::hex << hint;
        EXPECT_FALSE(shown & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint | Qt::FramelessWindowHint))
            << name;
        // Not sizeable.
        EXPECT_EQ(minimum, maximum) << name;
        EXPECT_EQ(size, minimum) << name;
        EXPECT_EQ(transientParent, MainForm->windowHandle()) << name;
    }
}

} // namespace
