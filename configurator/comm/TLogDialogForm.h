/*
 * Declares the dialog that displays the communication log file, and a global pointer to it that
 * starts out null.
 */
#pragma once

#include <QDialog>

namespace Ui {
class TLogDialogForm;
}

// Shows the last communication run's log, read-only.
class TLogDialogForm : public QDialog {
public:
    explicit TLogDialogForm(QWidget *parent = nullptr);
    ~TLogDialogForm() override;

    Ui::TLogDialogForm *ui;

    void FormActivate();
    void CancelToolButtonClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TLogDialogForm *LogDialogForm;
