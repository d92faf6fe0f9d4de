#include "adf/TADFAction.h"

#include "ui_TADFAction.h"

TADFAction *ADFAction = nullptr;

TADFAction::TADFAction(QWidget *parent) : QDialog(parent), ui(new Ui::TADFAction)
{
    ui->setupUi(this);
}

TADFAction::~TADFAction()
{
    delete ui;
}
