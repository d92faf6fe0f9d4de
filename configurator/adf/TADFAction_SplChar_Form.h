#pragma once

#include <QDialog>

namespace Ui {
class TADFAction_SplChar_Form;
}

class TADFAction_SplChar_Form : public QDialog {
public:
    explicit TADFAction_SplChar_Form(QWidget *parent = nullptr);
    ~TADFAction_SplChar_Form() override;

    Ui::TADFAction_SplChar_Form *ui;
};

extern TADFAction_SplChar_Form *ADFAction_SplChar_Form;
