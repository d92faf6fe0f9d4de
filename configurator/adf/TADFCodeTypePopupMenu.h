#pragma once

#include <QDialog>

#include <array>

class QCheckBox;

namespace Ui {
class TADFCodeTypePopupMenu;
}

// How the Code Type handler of a rule page and the code-type dialog talk.
struct CodeTypeDialogStateRecord {
    bool FreshSelect = false;  // the next activation first unticks every box
    bool LoadFromRule = false; // activation loads the active rule, OK writes it back
    bool Cancelled = false;    // the dialog was left other than by OK
    int SelectedCount = 0;     // boxes ticked when OK wrote the rule
    int PreviousCount = 0;     // code types the rule held when the dialog opened
};
extern CodeTypeDialogStateRecord CodeTypeDialogState;

// The parameter number that disables each code type's box when the style
// sheet lists it as disabled; -1 where no number does.
extern const std::array<int, 43> ADFCodeTypeParams;

// The modal dialog in which the active rule's code types are ticked.
class TADFCodeTypePopupMenu : public QDialog {
public:
    explicit TADFCodeTypePopupMenu(QWidget *parent = nullptr);
    ~TADFCodeTypePopupMenu() override;

    Ui::TADFCodeTypePopupMenu *ui;

    // The check box of code type k, in the order of the rule's fields.
    QCheckBox *CodeTypeBox(int index) const;

    void FormCreate();
    void OKToolButtonClick();
    void CancelToolButtonClick();
    void HelpToolButtonClick();
    void FormKeyPress(int key);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    std::array<QCheckBox *, 43> boxes{};
    bool closingByOK = false;
};

extern TADFCodeTypePopupMenu *ADFCodeTypePopupMenu;
