#include "files/TOpenFileForm.h"

#include "ui_TOpenFileForm.h"

TOpenFileForm *OpenFileForm = nullptr;

TOpenFileForm::TOpenFileForm(QWidget *parent) : QDialog(parent), ui(new Ui::TOpenFileForm)
{
    ui->setupUi(this);
}

TOpenFileForm::~TOpenFileForm()
{
    delete ui;
}
