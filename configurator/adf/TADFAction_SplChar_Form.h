#pragma once

#include <QDialog>

#include <array>

namespace Ui {
class TADFAction_SplChar_Form;
}

class QKeyEvent;
class QLabel;

// The table of the 33 special characters 00 to 20 hex, from which the
// action dialog's "Send up to" and "Move to" take their special character.
class TADFAction_SplChar_Form : public QDialog {
public:
    static constexpr int RowCount = 33;

    explicit TADFAction_SplChar_Form(QWidget *parent = nullptr);
    ~TADFAction_SplChar_Form() override;

    void FormCreate();
    void FormActivate();
    // The click of row label k (1 to 33): chooses row k.
    void LabelClick(int row);
    // The double click of any row: chooses the row and confirms it.
    void LabelDblClick(int row);
    void OKToolButtonClick();
    void CancelToolButtonClick();
    void HelpToolButtonClick();
    // Enter (13) runs OK, Esc (27) closes.
    void FormKeyPress(int key);

    // Label1 to Label33.
    QLabel *RowLabel(int row) const;

    Ui::TADFAction_SplChar_Form *ui;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QLabel *, RowCount> rows{};
};

// The code (0 to 32) of the chosen row.
extern int SpecialCharChoice;

extern TADFAction_SplChar_Form *ADFAction_SplChar_Form;
