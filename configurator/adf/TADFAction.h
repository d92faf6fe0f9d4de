#pragma once

#include <QDialog>

namespace Ui {
class TADFAction;
}

class QKeyEvent;

// The modal dialog in which one action of a rule is chosen and given its
// parameter. A rule page sets the contract of adf/core/ADFActionContract.h,
// shows the dialog modally and reads ADFActionResult when it returns.
class TADFAction : public QDialog {
public:
    explicit TADFAction(QWidget *parent = nullptr);
    ~TADFAction() override;

    void FormCreate();
    void FormActivate();
    void ADFActionListClick();
    // OK: composes the action text into ADFActionResult and closes, or
    // refuses and stays open with ADFActionResult empty.
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ADFActionAsciiButtonClick();
    // Enter (13) runs OK, Esc (27) closes.
    void FormKeyPress(int key);
    // The count's key filter; true when the key is discarded.
    bool ADFActionEditNoOfCharKeyPress(const QKeyEvent &event);
    void ADFActionEditNoOfCharChange();
    void ADFActionUpDownChangingEx();

    Ui::TADFAction *ui;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The caption over the count, which also names its up-down's arrows.
    void SetCountCaption(const char *caption);
    // The count's range and digits of the chosen action, the edit showing 1.
    void RestartCount(int maximum, int digits);
    bool countRuleRunning = false;
};

extern TADFAction *ADFAction;
