#include "comm/TLogDialogForm.h"

#include "ui_TLogDialogForm.h"

TLogDialogForm *LogDialogForm = nullptr;

TLogDialogForm::TLogDialogForm(QWidget *parent) : QDialog(parent), ui(new Ui::TLogDialogForm)
{
    ui->setupUi(this);
}

TLogDialogForm::~TLogDialogForm()
{
    delete ui;
}
