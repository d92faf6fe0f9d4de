#include "files/TNewFileForm.h"

#include "ui_TNewFileForm.h"

TNewFileForm *NewFileForm = nullptr;

TNewFileForm::TNewFileForm(QWidget *parent) : QDialog(parent), ui(new Ui::TNewFileForm)
{
    ui->setupUi(this);
}

TNewFileForm::~TNewFileForm()
{
    delete ui;
}
