#pragma once

#include <QDialog>

namespace Ui {
class TADFAction;
}

class TADFAction : public QDialog {
public:
    explicit TADFAction(QWidget *parent = nullptr);
    ~TADFAction() override;

    Ui::TADFAction *ui;
};

extern TADFAction *ADFAction;
