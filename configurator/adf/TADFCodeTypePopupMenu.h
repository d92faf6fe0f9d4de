#pragma once

#include <QDialog>

namespace Ui {
class TADFCodeTypePopupMenu;
}

class TADFCodeTypePopupMenu : public QDialog {
public:
    explicit TADFCodeTypePopupMenu(QWidget *parent = nullptr);
    ~TADFCodeTypePopupMenu() override;

    Ui::TADFCodeTypePopupMenu *ui;
};

extern TADFCodeTypePopupMenu *ADFCodeTypePopupMenu;
