/*
 * A fixed-size About dialog that its Cancel button, or Esc pressed in any of its controls, closes;
 * CreateForms creates the one AboutDialogForm under the main window.
 */
#pragma once

#include <QDialog>

namespace Ui {
class TAboutDialogForm;
}

class TAboutDialogForm : public QDialog {
public:
    explicit TAboutDialogForm(QWidget *parent = nullptr);
    ~TAboutDialogForm() override;

    void FormKeyPress(int key);
    void CancelToolButtonClick();

    Ui::TAboutDialogForm *ui;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TAboutDialogForm *AboutDialogForm;
