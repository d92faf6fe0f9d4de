#pragma once

#include <QDialog>

#include <array>
#include <string>

namespace Ui {
class TADFMoveForm;
}

// The labels of the move dialog, which end at rule 210: the rule being
// moved ("Rule" and its number after 18 blanks) and the places it can go
// ("Before Rule   1" to "Before Rule   210", then "Move to End").
extern const std::array<std::string, 210> MoveRuleLabels;
extern const std::array<std::string, 211> MoveTargetLabels;

// The modal dialog that moves the active rule in front of another rule or
// to the end, and then shows every rule page afresh from the store.
class TADFMoveForm : public QDialog {
public:
    explicit TADFMoveForm(QWidget *parent = nullptr);
    ~TADFMoveForm() override;

    Ui::TADFMoveForm *ui;

    void FormActivate();
    void OKToolButtonClick();
    void CancelToolButtonClick();
    void HelpToolButtonClick();
    void FormKeyPress(int key);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

extern TADFMoveForm *ADFMoveForm;

// Moves rule a (from 1) in front of rule t, or to the end when t is the
// number of rules + 1, with its size pair; the other rules keep their order.
void MoveADFRuleRecord(int rule, int target);
// Shows every rule page afresh from the store, with the guards set, and
// makes the last rule's tab the active one.
void RewriteADFRulePages();
