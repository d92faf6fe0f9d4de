#pragma once

#include <QDialog>

namespace Ui {
class TOpenFileForm;
}

class TOpenFileForm : public QDialog {
public:
    explicit TOpenFileForm(QWidget *parent = nullptr);
    ~TOpenFileForm() override;

    Ui::TOpenFileForm *ui;
};

extern TOpenFileForm *OpenFileForm;
