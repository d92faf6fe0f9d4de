#pragma once

#include "elements/BaseClass.h"

#include <QCheckBox>
#include <QPointer>

// A setting that stands for one value when checked and 0 when not.
class CheckBox : public BaseClass {
public:
    CheckBox(QWidget *owner, QWidget *parent, int left, int top, int height);
    ~CheckBox() override;

    void SetParam(const std::string &text) override;
    int GetValue() override;
    void SetValue(int value) override;
    void SetEnabled(bool enabled) override;
    void SetIndex(const std::string &text) override;
    void SetCaption(const std::string &text) override;
    std::string GetCaption() override;
    std::string GetPrintText() override;
    void SetHelp(const std::string &text) override;
    void SetDefault() override;

    bool IsChecked() const;
    int GetIndex() const { return index; }
    QCheckBox *GetControl() const { return control; }

private:
    int index = 0;
    QWidget *owner = nullptr;
    // The main window may free the control first when the program ends.
    QPointer<QCheckBox> control;
};
