#pragma once

#include <QDialog>

namespace Ui {
class TCommunicateForm;
}

class TCommunicateForm : public QDialog {
public:
    explicit TCommunicateForm(QWidget *parent = nullptr);
    ~TCommunicateForm() override;

    Ui::TCommunicateForm *ui;
};

extern TCommunicateForm *CommunicateForm;
