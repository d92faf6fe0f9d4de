#include "files/TSaveAsForm.h"

#include "ui_TSaveAsForm.h"

TSaveAsForm *SaveAsForm = nullptr;

TSaveAsForm::TSaveAsForm(QWidget *parent) : QDialog(parent), ui(new Ui::TSaveAsForm)
{
    ui->setupUi(this);
}

TSaveAsForm::~TSaveAsForm()
{
    delete ui;
}
