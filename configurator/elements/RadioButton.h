#pragma once

#include "elements/BaseClass.h"

#include <QPointer>
#include <QRadioButton>

// One value of a parameter whose values are the radio buttons of a group;
// the checked button's index is the value. All buttons with one parent
// control are one group for the platform.
class RadioButton : public BaseClass {
public:
    RadioButton(QWidget *owner, QWidget *parent, int left, int top, int height);
    ~RadioButton() override;

    void SetParam(const std::string &text) override;
    int GetValue() override;
    void SetValue(int value) override;
    void SetEnabled(bool enabled) override;
    void SetIndex(const std::string &text) override;
    void SetCaption(const std::string &text) override;
    std::string GetCaption() override;
    std::string GetPrintText() override;
    void SetHelp(const std::string &text) override;

    bool IsChecked() const;
    // Checks the button as a click would; the platform clears the others of
    // its group.
    void Check();
    int GetIndex() const { return index; }
    QRadioButton *GetControl() const { return control; }

private:
    int index = -1;
    QWidget *owner = nullptr;
    // The main window may free the control first when the program ends.
    QPointer<QRadioButton> control;
};
