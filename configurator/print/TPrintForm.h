#pragma once

#include <QDialog>

namespace Ui {
class TPrintForm;
}

class TPrintForm : public QDialog {
public:
    explicit TPrintForm(QWidget *parent = nullptr);
    ~TPrintForm() override;

    Ui::TPrintForm *ui;
};

extern TPrintForm *PrintForm;
