#include "adf/TADFCodeTypePopupMenu.h"

#include "ui_TADFCodeTypePopupMenu.h"

TADFCodeTypePopupMenu *ADFCodeTypePopupMenu = nullptr;

TADFCodeTypePopupMenu::TADFCodeTypePopupMenu(QWidget *parent) : QDialog(parent), ui(new Ui::TADFCodeTypePopupMenu)
{
    ui->setupUi(this);
}

TADFCodeTypePopupMenu::~TADFCodeTypePopupMenu()
{
    delete ui;
}
