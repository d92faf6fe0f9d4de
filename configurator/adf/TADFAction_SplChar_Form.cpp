#include "adf/TADFAction_SplChar_Form.h"

#include "ui_TADFAction_SplChar_Form.h"

TADFAction_SplChar_Form *ADFAction_SplChar_Form = nullptr;

TADFAction_SplChar_Form::TADFAction_SplChar_Form(QWidget *parent) : QDialog(parent), ui(new Ui::TADFAction_SplChar_Form)
{
    ui->setupUi(this);
}

TADFAction_SplChar_Form::~TADFAction_SplChar_Form()
{
    delete ui;
}
