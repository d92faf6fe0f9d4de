#pragma once

#include "elements/BaseClass.h"

#include <QLabel>
#include <QPointer>

// A line of static text in a group. It has no value and no caption of its
// own for the readers: the print-out prints nothing for it.
class Label : public BaseClass {
public:
    Label(QWidget *owner, QWidget *parent, int left, int top, int height);
    ~Label() override;

    void SetCaption(const std::string &text) override;
    void SetHelp(const std::string &text) override;

    QLabel *GetControl() const { return textControl; }

private:
    QPointer<QLabel> textControl;
};
