#pragma once

#include <QDialog>

namespace Ui {
class TADFMoveForm;
}

class TADFMoveForm : public QDialog {
public:
    explicit TADFMoveForm(QWidget *parent = nullptr);
    ~TADFMoveForm() override;

    Ui::TADFMoveForm *ui;
};

extern TADFMoveForm *ADFMoveForm;
