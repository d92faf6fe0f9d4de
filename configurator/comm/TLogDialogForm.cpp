#include "comm/TLogDialogForm.h"

#include "ui_TLogDialogForm.h"

#include "comm/ScannerLink.h"
#include "files/FileDialogSupport.h"
#include "platform/FileBytes.h"
#include "platform/FormFont.h"
#include "platform/Win1252.h"

TLogDialogForm *LogDialogForm = nullptr;

TLogDialogForm::TLogDialogForm(QWidget *parent) : QDialog(parent), ui(new Ui::TLogDialogForm)
{
    ui->setupUi(this);
    Platform::SetFormFont(*this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(size());
    SetFileDialogToolButtonIcons(*this);
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TLogDialogForm::CancelToolButtonClick);
}

TLogDialogForm::~TLogDialogForm()
{
    delete ui;
}

void TLogDialogForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TLogDialogForm::FormActivate()
{
    // One entry per line, whether the lines end in a line feed or in a
    // carriage return and a line feed; a missing file shows nothing.
    std::string text;
    if (!Platform::ReadFileBytes(CommunicationLogPath(), text))
        text.clear();
    QStringList lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(FromAnsi(line));
            line.clear();
        } else {
            line += text[i];
        }
    }
    if (!line.empty())
        lines.push_back(FromAnsi(line));
    ui->ErrorMemo->setPlainText(lines.join('\n'));
}

void TLogDialogForm::CancelToolButtonClick()
{
    reject();
}
