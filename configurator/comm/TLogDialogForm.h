#pragma once

#include <QDialog>

namespace Ui {
class TLogDialogForm;
}

class TLogDialogForm : public QDialog {
public:
    explicit TLogDialogForm(QWidget *parent = nullptr);
    ~TLogDialogForm() override;

    Ui::TLogDialogForm *ui;
};

extern TLogDialogForm *LogDialogForm;
