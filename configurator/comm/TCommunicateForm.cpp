#include "comm/TCommunicateForm.h"

#include "ui_TCommunicateForm.h"

TCommunicateForm *CommunicateForm = nullptr;

TCommunicateForm::TCommunicateForm(QWidget *parent) : QDialog(parent), ui(new Ui::TCommunicateForm)
{
    ui->setupUi(this);
}

TCommunicateForm::~TCommunicateForm()
{
    delete ui;
}
