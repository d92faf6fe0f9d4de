/*
 * Starts the program: RunConfigurator captures the arguments and makes the application object,
 * then WinMain splits the launcher's text and refuses to go on if a copy already runs or the style
 * sheet is missing or corrupt. It then builds the forms, wires the instance listener and runs the
 * message loop. CreateForms fills the form globals, and DestroyForms nulls them once the loop
 * ends.
 */
#include "shell/Startup.h"

#include "adf/ADFRulesGlue.h"
#include "adf/TADFAction.h"
#include "adf/TADFAction_SplChar_Form.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/TADFMoveForm.h"
#include "comm/TCommunicateForm.h"
#include "comm/TLogDialogForm.h"
#include "files/FileCrc.h"
#include "files/TNewFileForm.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/SingleInstance.h"
#include "platform/WindowManager.h"
#include "print/TPrintForm.h"
#include "shell/LauncherCommandLine.h"
#include "shell/TAboutDialogForm.h"
#include "shell/TMainForm.h"
#include "state/ProductGlobals.h"

#include <QApplication>

#include <exception>

const char StyleSheetNotFoundMessage[] = "Stylesheet file not found.";
const char StyleSheetCorruptedMessage[] = "Unable to launch program. Style sheet is corrupted.";

namespace {

const char InstanceLockName[] = "OneQuilletAllowed";
// TMainForm registers the same text, and its AppHook answers only that message.
const char OnlyOneQuilletName[] = "OnlyOneQuillet";
const char ErrorCaption[] = "Error";

void DestroyForms()
{
    // The dialogs are children of the main window and go with it.
    delete MainForm;
    // Nulled so that the listener's hooks, which live until the try block ends, find no main
    // window.
    MainForm = nullptr;
    CommunicateForm = nullptr;
    ADFMoveForm = nullptr;
    ADFAction_SplChar_Form = nullptr;
    ADFCodeTypePopupMenu = nullptr;
    ADFAction = nullptr;
    LogDialogForm = nullptr;
    NewFileForm = nullptr;
    OpenFileForm = nullptr;
    PrintForm = nullptr;
    SaveAsForm = nullptr;
    AboutDialogForm = nullptr;
}

} // namespace

void CreateForms()
{
    // Comes first because every dialog below takes it as parent; deleting it frees all eleven.
    MainForm = new TMainForm();
    AboutDialogForm = new TAboutDialogForm(MainForm);
    SaveAsForm = new TSaveAsForm(MainForm);
    PrintForm = new TPrintForm(MainForm);
    OpenFileForm = new TOpenFileForm(MainForm);
    NewFileForm = new TNewFileForm(MainForm);
    LogDialogForm = new TLogDialogForm(MainForm);
    ADFAction = new TADFAction(MainForm);
    ADFCodeTypePopupMenu = new TADFCodeTypePopupMenu(MainForm);
    ADFAction_SplChar_Form = new TADFAction_SplChar_Form(MainForm);
    ADFMoveForm = new TADFMoveForm(MainForm);
    CommunicateForm = new TCommunicateForm(MainForm);
}

void ConnectInstanceListener(Platform::InstanceListener &listener)
{
    // Without a main window the hook returns false, so the message counts as not taken.
    listener.SetHook([](unsigned message) { return MainForm && MainForm->AppHook(message); });
    listener.SetCloseHandler([]() {
        if (MainForm)
            MainForm->CloseOnRequest();
    });
}

int WinMain(const std::string &argumentText)
{
    try {
        // Fills ProductDisplayName and StyleSheetFileName, which the path below and the window
        // caption use.
        SplitLauncherCommandLine(argumentText, ProductDisplayName, StyleSheetFileName);
        if (!Platform::AcquireInstanceLock(InstanceLockName)) {
            // Another copy runs: ask it (and a running launcher) to come to
            // the front, and end. The copy is asked last, so that it ends
            // up above the launcher.
            Platform::BroadcastMessage(OnlyOneQuilletName, Platform::InstanceLockHolder(InstanceLockName));
            return 0;
        }
        BaseDir = Platform::CurrentDirectory();
        StyleSheetPath = BaseDir + StyleSheetFolder + StyleSheetFileName;
        if (!Platform::FileExists(StyleSheetPath)) {
            Platform::ShowMessageBox(StyleSheetNotFoundMessage, ErrorCaption);
            return 0;
        }
        // An altered sheet is refused before any form exists.
        if (!CheckFileCrc(StyleSheetPath)) {
            Platform::ShowMessageBox(StyleSheetCorruptedMessage, ErrorCaption);
            return 0;
        }
        // The ADF rules travel in the parameter image and the files.
        InstallADFRulesCodec();
        CreateForms();
        // The listener outlives DestroyForms within this block; the hooks' null checks cover that
        // gap.
        Platform::InstanceListener listener;
        ConnectInstanceListener(listener);
        listener.Listen();
        Platform::ShowStartedWindow(*MainForm);
        // Blocks until the message loop ends; only then are the forms freed.
        QApplication::exec();
        DestroyForms();
    } catch (const std::exception &error) {
        Platform::ShowException(error.what());
    } catch (...) {
        Platform::ShowException("Unknown exception.");
    }
    return 0;
}

int RunConfigurator(int argc, char **argv)
{
    // Taken before the application object removes the options it knows.
    const std::string argumentText = Platform::ArgumentText(argc, argv);
    // Lives until WinMain returns, so the application object exists throughout, as WinMain
    // requires.
    Platform::GuardedApplication application(argc, argv);
    return WinMain(argumentText);
}
