/*
 * The Open File dialog: each show refills the list with the folder's configuration files and
 * proposes the first one, and picking an item copies its name into the edit. OK, reached by the
 * button, a double-click or FormKeyPress, checks the name and that its file exists, then asks
 * ParamsAndFilesInstance to open it. Success shows the name, enables the delete commands, clears
 * the change flags and accepts. Every failure shows a message and leaves the dialog open.
 */
#include "files/TOpenFileForm.h"

#include "ui_TOpenFileForm.h"

#include "files/FileDialogSupport.h"
#include "files/MainWindowFiles.h"
#include "files/ParamsAndFiles.h"
#include "platform/Dialogs.h"
#include "platform/HelpWindow.h"
#include "platform/Win1252.h"
#include "state/ChangeFlags.h"

TOpenFileForm *OpenFileForm = nullptr;

namespace {

const char MissingFileStart[] = "File ";
const char MissingFileEnd[] = ".dat does not exist!";
const char OpenFileCaption[] = "Open file";
const char CorruptedMessage[] = "\nError in file opening. File is corrupted.\n";
const char NotOpenedMessage[] = "\nNot able to open file.\n";
const char DeclinedMessage[] = "\nThe file selected was not opened!\n";
// Built once at start-up from ParamsAndFiles::MaxNotesLineLength, so the message names the same
// limit that class defines.
const std::string NotesLineTooLongMessage = "\nNot able to open file. A line of its notes is longer than " +
                                            std::to_string(ParamsAndFiles::MaxNotesLineLength) + " characters.\n";
constexpr int HelpContextOpenFile = 29;

} // namespace

TOpenFileForm::TOpenFileForm(QWidget *parent) : QDialog(parent), ui(new Ui::TOpenFileForm)
{
    ui->setupUi(this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(size());
    SetFileDialogToolButtonIcons(*this);
    connect(ui->OKToolButton, &QToolButton::clicked, this, &TOpenFileForm::OKToolButtonClick);
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TOpenFileForm::CancelToolButtonClick);
    connect(ui->HelpToolButton, &QToolButton::clicked, this, &TOpenFileForm::HelpToolButtonClick);
    Platform::OnHelpKey(*this, [this] { HelpToolButtonClick(); });
    connect(ui->ExistingFilesFileListBox, &QListWidget::itemSelectionChanged, this,
            &TOpenFileForm::ExistingFilesFileListBoxChange);
    // A double-click runs OK, which reads the name from the edit where the selection change put
    // it.
    connect(ui->ExistingFilesFileListBox, &QListWidget::itemDoubleClicked, this, &TOpenFileForm::OKToolButtonClick);
    keyPreview = new FileDialogKeyPreview(
        *this, *ui->SelectedFileEdit, [this](char key) { return FormKeyPress(key); },
        [this](char &key) { SelectedFileEditKeyPress(key); });
}

TOpenFileForm::~TOpenFileForm()
{
    delete ui;
}

void TOpenFileForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TOpenFileForm::FormActivate()
{
    // Refreshed on each show, so the list follows files added or deleted since the last use.
    ListConfigFiles(*ui->ExistingFilesFileListBox);
    // With an empty folder the edit keeps the text of its last use.
    if (ui->ExistingFilesFileListBox->count() > 0)
        ui->SelectedFileEdit->setText(ui->ExistingFilesFileListBox->item(0)->text());
    ui->SelectedFileEdit->setFocus();
}

void TOpenFileForm::OKToolButtonClick()
{
    const QString text = ui->SelectedFileEdit->text();
    if (!CheckDialogName(text))
        return;
    const std::string name = ToAnsi(text);
    // Checked before opening, so a missing file gets its own "File <name>.dat does not exist!"
    // message instead of an open result.
    if (!ConfigFileExists(name)) {
        Platform::ShowMessageBox(MissingFileStart + name + MissingFileEnd, FileErrorCaption);
        return;
    }
    // Without a ParamsAndFiles instance the attempt counts as OpenNotReadable and shows "Not able
    // to open file."
    const int result = ParamsAndFilesInstance ? ParamsAndFilesInstance->OpenConfigFile(ConfigFilePath(name))
                                              : ParamsAndFiles::OpenNotReadable;
    switch (result) {
    case ParamsAndFiles::OpenDone:
        ShowConfigurationName(name);
        SetDeleteCommandsEnabled(true);
        FocusMainToolBar();
        // The content is now what the file holds: no notes or settings change is pending and it
        // counts as saved.
        NotesModified = false;
        SettingsModified = false;
        ContentSaved = true;
        accept();
        return;
    case ParamsAndFiles::OpenCorrupted:
        Platform::ShowMessageBox(CorruptedMessage, OpenFileCaption);
        return;
    case ParamsAndFiles::OpenNotReadable:
        Platform::ShowMessageBox(NotOpenedMessage, OpenFileCaption);
        return;
    case ParamsAndFiles::OpenNotesLineTooLong:
        Platform::ShowMessageBox(NotesLineTooLongMessage, OpenFileCaption);
        return;
    // Any other result, including values this switch does not name, shows the not-opened message.
    default:
        Platform::ShowMessageBox(DeclinedMessage, OpenFileCaption);
        return;
    }
}

void TOpenFileForm::CancelToolButtonClick()
{
    reject();
}

void TOpenFileForm::SelectedFileEditKeyPress(char &key)
{
    FilterNameKey(key);
}

void TOpenFileForm::ExistingFilesFileListBoxChange()
{
    CopySelectedName(*ui->ExistingFilesFileListBox, *ui->SelectedFileEdit);
}

bool TOpenFileForm::FormKeyPress(char key)
{
    return FileDialogFormKey(*this, key, [this] { OKToolButtonClick(); });
}

void TOpenFileForm::HelpToolButtonClick()
{
    Platform::ShowHelpContext(HelpContextOpenFile);
}
