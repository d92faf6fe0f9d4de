/*
 * The Save As dialog: each show refills the list of configuration files and proposes a name, and
 * picking an item copies its name into the edit. OK checks the name and its fit in the folder,
 * then the notes, asks before overwriting a name in use, and writes through
 * ParamsAndFilesInstance. Notes that do not fit and a failed write close the dialog with reject. A
 * bad name or a declined overwrite keeps it open, and only a written file accepts.
 */
#include "files/TSaveAsForm.h"

#include "ui_TSaveAsForm.h"

#include "files/FileDialogSupport.h"
#include "files/MainWindowFiles.h"
#include "files/ParamsAndFiles.h"
#include "files/TNewFileForm.h"
#include "platform/Dialogs.h"
#include "platform/HelpWindow.h"
#include "platform/Win1252.h"
#include "state/ADFFlags.h"
#include "state/CycleFlags.h"

TSaveAsForm *SaveAsForm = nullptr;

namespace {

const char OverwriteQuestionStart[] = "File ";
const char OverwriteQuestionEnd[] = ".dat already exists! Do you want to overwrite?\n";
const char SaveAsCaption[] = "Save As";
const char SaveErrorMessage[] = "Error in file saving.";
constexpr int HelpContextSaveAs = 18;

} // namespace

TSaveAsForm::TSaveAsForm(QWidget *parent) : QDialog(parent), ui(new Ui::TSaveAsForm)
{
    ui->setupUi(this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(size());
    SetFileDialogToolButtonIcons(*this);
    connect(ui->OKToolButton, &QToolButton::clicked, this, &TSaveAsForm::OKToolButtonClick);
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TSaveAsForm::CancelToolButtonClick);
    connect(ui->HelpToolButton, &QToolButton::clicked, this, &TSaveAsForm::HelpToolButtonClick);
    Platform::OnHelpKey(*this, [this] { HelpToolButtonClick(); });
    connect(ui->ExistingFilesFileListBox, &QListWidget::itemSelectionChanged, this,
            &TSaveAsForm::ExistingFilesFileListBoxChange);
    // A double-click runs OK with the name the selection copied into the edit.
    connect(ui->ExistingFilesFileListBox, &QListWidget::itemDoubleClicked, this, &TSaveAsForm::OKToolButtonClick);
    keyPreview = new FileDialogKeyPreview(
        *this, *ui->SaveAsEdit, [this](char key) { return FormKeyPress(key); },
        [this](char &key) { SaveAsEditKeyPress(key); });
}

TSaveAsForm::~TSaveAsForm()
{
    delete ui;
}

void TSaveAsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TSaveAsForm::FormActivate()
{
    ListConfigFiles(*ui->ExistingFilesFileListBox);
    // After a read the configuration that was open before is proposed.
    const std::string current = ConfigurationName();
    // Example: during a read cycle with "Shop" open the edit shows Shop; with no name, or outside
    // a read, it shows the next free name such as NewFile1.
    ui->SaveAsEdit->setText(FromAnsi(ReadCycleActive && !current.empty() ? current : TNewFileForm::NextNewFileName()));
    ui->SaveAsEdit->setFocus();
}

void TSaveAsForm::OKToolButtonClick()
{
    const QString text = ui->SaveAsEdit->text();
    // The name checks come first, so a name that fails them changes nothing and the dialog stays
    // open.
    if (!CheckDialogName(text))
        return;
    if (!CheckNameFitsFolder(ToAnsi(text)))
        return;
    // Before the overwrite question: the notes are mended in the main
    // window, not here.
    if (!CheckNotesFitFile()) {
        reject();
        return;
    }
    const std::string name = ToAnsi(text);
    // The question is asked only for a name in use; any answer but Yes keeps the dialog open for
    // another name.
    if (ConfigNameInUse(name) &&
        Platform::ShowMessageBox(OverwriteQuestionStart + name + OverwriteQuestionEnd, SaveAsCaption,
                                 Platform::MessageButtons::YesNo) != Platform::MessageAnswer::Yes)
        return;
    // A missing ParamsAndFiles instance counts as a failed write.
    if (!ParamsAndFilesInstance || !ParamsAndFilesInstance->SaveConfigFile(ConfigFilePath(name))) {
        Platform::ShowMessageBox(SaveErrorMessage, FileErrorCaption);
        reject();
        return;
    }
    ShowConfigurationName(name);
    SetDeleteCommandsEnabled(true);
    // The save cleared the other change flags.
    ADFRuleAdded = false;
    accept();
}

void TSaveAsForm::CancelToolButtonClick()
{
    reject();
}

void TSaveAsForm::SaveAsEditKeyPress(char &key)
{
    FilterNameKey(key);
}

void TSaveAsForm::ExistingFilesFileListBoxChange()
{
    CopySelectedName(*ui->ExistingFilesFileListBox, *ui->SaveAsEdit);
}

bool TSaveAsForm::FormKeyPress(char key)
{
    return FileDialogFormKey(*this, key, [this] { OKToolButtonClick(); });
}

void TSaveAsForm::HelpToolButtonClick()
{
    Platform::ShowHelpContext(HelpContextSaveAs);
}
