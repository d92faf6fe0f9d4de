/*
 * The New File dialog: each time it is shown it proposes the first unused "NewFile" name, and OK
 * starts a new configuration only after the typed name passes the dialog's name check, fits the
 * folder and names no existing file. Any failed check leaves the dialog open for another try.
 * FileDialogKeyPreview sends form keys to FormKeyPress, whose action is OK, and edit keys through
 * FilterNameKey.
 */
#include "files/TNewFileForm.h"

#include "ui_TNewFileForm.h"

#include "files/FileDialogSupport.h"
#include "files/MainWindowFiles.h"
#include "platform/Dialogs.h"
#include "platform/HelpWindow.h"
#include "platform/Win1252.h"

TNewFileForm *NewFileForm = nullptr;

namespace {

const char NewFileNameStem[] = "NewFile";
const char ExistsStart[] = "File ";
const char ExistsEnd[] = ".dat already exists!";
// Help context passed to Platform::ShowHelpContext by both the Help button and the help key.
constexpr int HelpContextNewFile = 28;

} // namespace

TNewFileForm::TNewFileForm(QWidget *parent) : QDialog(parent), ui(new Ui::TNewFileForm)
{
    ui->setupUi(this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(size());
    SetFileDialogToolButtonIcons(*this);
    connect(ui->OKToolButton, &QToolButton::clicked, this, &TNewFileForm::OKToolButtonClick);
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TNewFileForm::CancelToolButtonClick);
    connect(ui->HelpToolButton, &QToolButton::clicked, this, &TNewFileForm::HelpToolButtonClick);
    Platform::OnHelpKey(*this, [this] { HelpToolButtonClick(); });
    keyPreview = new FileDialogKeyPreview(
        *this, *ui->FileNameEdit, [this](char key) { return FormKeyPress(key); },
        [this](char &key) { FileNameEditKeyPress(key); });
}

TNewFileForm::~TNewFileForm()
{
    delete ui;
}

std::string TNewFileForm::NextNewFileName()
{
    // Example: with NewFile1 and NewFile2 in use, numbers 1 and 2 fail ConfigNameInUse and
    // NewFile3 is returned.
    for (int number = 1;; ++number) {
        const std::string name = NewFileNameStem + std::to_string(number);
        if (!ConfigNameInUse(name))
            return name;
    }
}

void TNewFileForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show, so the proposal takes in files created since the dialog's last use.
    FormActivate();
}

void TNewFileForm::FormActivate()
{
    ui->FileNameEdit->setText(FromAnsi(NextNewFileName()));
    ui->FileNameEdit->setFocus();
}

void TNewFileForm::OKToolButtonClick()
{
    const QString text = ui->FileNameEdit->text();
    // The name is checked as typed text before ToAnsi converts it.
    if (!CheckDialogName(text))
        return;
    const std::string name = ToAnsi(text);
    if (!CheckNameFitsFolder(name))
        return;
    // A used name shows "File <name>.dat already exists!" and keeps the dialog open for another
    // name.
    if (ConfigNameInUse(name)) {
        Platform::ShowMessageBox(ExistsStart + name + ExistsEnd, FileErrorCaption);
        return;
    }
    StartNewConfiguration(name);
    accept();
}

void TNewFileForm::CancelToolButtonClick()
{
    reject();
}

void TNewFileForm::FileNameEditKeyPress(char &key)
{
    FilterNameKey(key);
}

bool TNewFileForm::FormKeyPress(char key)
{
    return FileDialogFormKey(*this, key, [this] { OKToolButtonClick(); });
}

void TNewFileForm::HelpToolButtonClick()
{
    Platform::ShowHelpContext(HelpContextNewFile);
}
