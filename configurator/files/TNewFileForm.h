#pragma once

#include <QDialog>

namespace Ui {
class TNewFileForm;
}

class TNewFileForm : public QDialog {
public:
    explicit TNewFileForm(QWidget *parent = nullptr);
    ~TNewFileForm() override;

    Ui::TNewFileForm *ui;
};

extern TNewFileForm *NewFileForm;
