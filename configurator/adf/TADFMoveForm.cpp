#include "adf/TADFMoveForm.h"

#include "ui_TADFMoveForm.h"

TADFMoveForm *ADFMoveForm = nullptr;

TADFMoveForm::TADFMoveForm(QWidget *parent) : QDialog(parent), ui(new Ui::TADFMoveForm)
{
    ui->setupUi(this);
}

TADFMoveForm::~TADFMoveForm()
{
    delete ui;
}
