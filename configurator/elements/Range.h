#pragma once

#include "elements/BaseClass.h"
#include "platform/UpDown.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class QKeyEvent;

// A numeric setting between a minimum and a maximum: a caption label, an
// edit box that takes digits only, and an up-down that steps the number.
// Limits and position are full ints.
class Range : public BaseClass {
public:
    Range(QWidget *owner, QWidget *parent, int minimum, int maximum, int step, int left, int top, int height);
    ~Range() override;

    void LoadAttributes(TokenList *tokens) override;
    void SetParam(const std::string &text) override;
    int GetValue() override;
    void SetValue(int value) override;
    void SetEnabled(bool enabled) override;
    void SetCaption(const std::string &text) override;
    std::string GetCaption() override;
    std::string GetPrintText() override;
    void SetHelp(const std::string &text) override;
    void SetDefault() override;

    void SetMin(const std::string &text);
    void SetMax(const std::string &text);
    void SetIncrement(const std::string &text);

    int GetMin() const { return minimum; }
    int GetMax() const { return maximum; }
    int GetStep() const { return step; }
    QLineEdit *GetEditBox() const { return editBox; }
    UpDown *GetUpDown() const { return upDown; }
    QLabel *GetLabel() const { return captionLabel; }

private:
    // Key-press handler of the edit box; true when the key is dropped.
    bool EditBoxKeyPress(const QKeyEvent &event);
    // Change handler of the edit box: keeps the text within the limits.
    void EditBoxChange();
    // Puts the up-down at the right edge of the edit box again.
    void AttachUpDown();
    void ShowNumber(int value);

    int step = 1;
    int minimum = 1;
    int maximum = 10;
    std::string caption;
    QPointer<UpDown> upDown;
    QPointer<QLineEdit> editBox;
    QPointer<QLabel> captionLabel;
    bool limitRuleRunning = false;
};
