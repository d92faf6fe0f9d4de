#include "print/TPrintForm.h"

#include "ui_TPrintForm.h"

TPrintForm *PrintForm = nullptr;

TPrintForm::TPrintForm(QWidget *parent) : QDialog(parent), ui(new Ui::TPrintForm)
{
    ui->setupUi(this);
}

TPrintForm::~TPrintForm()
{
    delete ui;
}
