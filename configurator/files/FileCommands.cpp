/*
 * Carries out the main window's file commands (New, Open, Save, Save As, Restore, Delete and the
 * close question) on global state. The window's widgets arrive once through
 * ConnectMainWindowParts. Every helper checks its pointer first, so calls made before that, or
 * after an empty set of parts is connected, change no widget. New, Open and Close first pass
 * through ChangesMayGo, which may save. The commands then reset the element list, the ADF block
 * codec and the change flags in a set order.
 */
#include "files/FileCommands.h"

#include "ui_TMainForm.h"

#include "elements/ControlList.h"
#include "files/FileDialogSupport.h"
#include "files/MainWindowFiles.h"
#include "files/ParamsAndFiles.h"
#include "files/TNewFileForm.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "files/core/ADFBlockSeam.h"
#include "platform/Dialogs.h"
#include "platform/FileStore.h"
#include "platform/Win1252.h"
#include "state/ADFFlags.h"
#include "state/ChangeFlags.h"
#include "state/ProductGlobals.h"

#include <QMainWindow>
#include <QToolButton>

namespace {

const char CaptionPrefix[] = "Quillet ";
const char SaveFileCaption[] = "Save File";
const char ErrorCaption[] = "Error";
const char CloseQuestion[] = "\nDo you want to save the changes?\n\n";
const char NewOpenQuestion[] = "\nDo you want to save the changes you made?\n\n";
const char SaveErrorMessage[] = "Error in file saving.";
const char ClearCaption[] = "Clear";
const char RestoreQuestion[] = "Unsaved changes are there. Are you sure you want to restore the contents?\n";
const char DeleteFileCaption[] = "Delete file";
const char DeleteQuestion[] = "Are you sure you want to delete this file?\n";
const char DeleteFailedMessage[] = "Not able to delete the file.";

// Default-constructed, so every pointer is null and resetFileInfo is empty until the window
// connects.
MainWindowParts Connected;

// Whether the configuration may be discarded: no changes pending, No, or
// Yes and a save that wrote the file.
bool ChangesMayGo(const char *question)
{
    if (!ChangesPending())
        return true;
    // Cancel, and any answer other than Yes or No, keeps the configuration.
    switch (Platform::ShowMessageBox(question, SaveFileCaption, Platform::MessageButtons::YesNoCancel)) {
    case Platform::MessageAnswer::Yes:
        // A Save As dialog that was cancelled or a failed write returns false here, so the calling
        // command stops.
        return SaveConfiguration();
    case Platform::MessageAnswer::No:
        return true;
    default:
        return false;
    }
}

void ResetElements()
{
    if (ElementList)
        ElementList->ResetAllElements();
}

} // namespace

void ConnectMainWindowParts(const MainWindowParts &parts)
{
    // Replaces any earlier parts. Passing empty parts disconnects the window.
    Connected = parts;
}

const MainWindowParts &ConnectedMainWindow()
{
    return Connected;
}

std::string ConfigurationName()
{
    // Empty when no window is connected. SaveConfiguration then treats the configuration as
    // unnamed.
    return Connected.ui ? ToAnsi(Connected.ui->FileNameEdit->text()) : std::string();
}

std::string PlainCaption()
{
    return CaptionPrefix + ProductDisplayName;
}

void ShowConfigurationName(const std::string &name)
{
    if (Connected.ui)
        Connected.ui->FileNameEdit->setText(FromAnsi(name));
    if (Connected.window)
        Connected.window->setWindowTitle(FromAnsi(PlainCaption() + " - " + name + ".dat"));
}

void SetDeleteCommandsEnabled(bool enabled)
{
    if (Connected.deleteFileToolButton)
        Connected.deleteFileToolButton->setEnabled(enabled);
    if (Connected.ui)
        Connected.ui->DeleteMenuItem->setEnabled(enabled);
}

void FocusMainToolBar()
{
    if (Connected.ui)
        Connected.ui->MainToolBar->setFocus();
}

void StartNewConfiguration(const std::string &name)
{
    ResetElements();
    if (Connected.resetFileInfo)
        Connected.resetFileInfo();
    CurrentADFBlockCodec().reset();
    // Nothing has been written under the new name yet.
    ContentSaved = false;
    FocusMainToolBar();
    ShowConfigurationName(name);
}

bool SaveConfiguration()
{
    const std::string name = ConfigurationName();
    // True only when the Save As dialog was accepted.
    if (name.empty())
        return SaveAsForm && Platform::ExecModal(*SaveAsForm) == QDialog::Accepted;
    // Checked before anything is written. The check shows its own message, so no save error
    // follows.
    if (!CheckNotesFitFile())
        return false;
    // A name with '/', or "." or "..", is refused with the same message as a write that failed.
    if (IsBareFileName(name) && ParamsAndFilesInstance &&
        ParamsAndFilesInstance->SaveConfigFile(ConfigFilePath(name))) {
        // The file now exists, so Delete becomes available.
        SetDeleteCommandsEnabled(true);
        return true;
    }
    Platform::ShowMessageBox(SaveErrorMessage, ErrorCaption);
    return false;
}

void SaveConfigurationAs()
{
    if (SaveAsForm)
        Platform::ExecModal(*SaveAsForm);
}

void NewConfiguration()
{
    if (ChangesMayGo(NewOpenQuestion) && NewFileForm)
        Platform::ExecModal(*NewFileForm);
}

void OpenConfiguration()
{
    if (ChangesMayGo(NewOpenQuestion) && OpenFileForm)
        Platform::ExecModal(*OpenFileForm);
}

void RestoreConfiguration()
{
    // Changed notes alone, or a configuration never saved, ask nothing.
    if ((SettingsModified || ADFModified || ADFRuleAdded || ADFActionInserted) &&
        Platform::ShowMessageBox(RestoreQuestion, ClearCaption, Platform::MessageButtons::YesNo) !=
            Platform::MessageAnswer::Yes)
        return;
    ResetElements();
    // NotesModified is not cleared here, unlike the settings and ADF flags below.
    if (Connected.ui)
        Connected.ui->NotesMemo->clear();
    if (ParamsAndFilesInstance)
        ParamsAndFilesInstance->ResetStandardInterfaces();
    CurrentADFBlockCodec().reset();
    // After the resets, so that the changes they signal do not count.
    ADFModified = false;
    SettingsModified = false;
    FocusMainToolBar();
}

void DeleteConfiguration()
{
    // No and Cancel both leave the file and the configuration as they are.
    if (Platform::ShowMessageBox(DeleteQuestion, DeleteFileCaption, Platform::MessageButtons::YesNoCancel) !=
        Platform::MessageAnswer::Yes)
        return;
    const std::string name = ConfigurationName();
    // On either failure only the message is shown and no state is reset.
    if (!IsBareFileName(name) || !Platform::RemoveFile(ConfigFilePath(name))) {
        Platform::ShowMessageBox(DeleteFailedMessage, DeleteFileCaption);
        return;
    }
    // The Standard Interfaces panels stay as they are.
    ResetElements();
    if (Connected.resetFileInfo)
        Connected.resetFileInfo();
    CurrentADFBlockCodec().reset();
    ADFModified = false;
    SettingsModified = false;
    NotesModified = false;
    // Unlike StartNewConfiguration, which sets ContentSaved false, Delete clears every change flag
    // and sets ContentSaved true.
    ContentSaved = true;
    FocusMainToolBar();
    // The file is gone, so there is nothing left to delete.
    SetDeleteCommandsEnabled(false);
}

bool MayCloseMainWindow()
{
    // Same path as New and Open, with the close wording of the question.
    return ChangesMayGo(CloseQuestion);
}
