/*
 * Implements the static-text element: a plain-text label placed at the given position, whose
 * caption and tooltip go through FromAnsi and whose size follows its text.
 */
#include "elements/Label.h"

#include "platform/Win1252.h"

#include <QLabel>

Label::Label(QWidget *, QWidget *parent, int left, int top, int height)
{
    textControl = new QLabel(parent);
    textControl->setTextFormat(Qt::PlainText);
    textControl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The given height holds only until SetCaption calls adjustSize.
    textControl->setGeometry(left, top, textControl->width(), height);
    textControl->show();
}

Label::~Label()
{
    delete textControl;
}

void Label::SetCaption(const std::string &text)
{
    if (!textControl)
        return;
    textControl->setText(FromAnsi(text));
    // The label sizes itself to its text.
    textControl->adjustSize();
}

void Label::SetHelp(const std::string &text)
{
    if (textControl)
        textControl->setToolTip(FromAnsi(text));
}
