#include "elements/RadioButton.h"

#include "elements/core/ParseNumber.h"
#include "platform/Win1252.h"
#include "state/ChangeFlags.h"

#include <QRadioButton>

RadioButton::RadioButton(QWidget *owner, QWidget *parent, int left, int top, int height) : owner(owner)
{
    control = new QRadioButton(parent);
    control->setGeometry(left, top, control->width(), height);
    control->show();
    // The platform clicks a radio button whenever it becomes checked, by
    // the user or by the program; the buttons it clears are not clicked.
    QObject::connect(control, &QRadioButton::toggled, [](bool checked) {
        if (checked)
            SettingsModified = true;
    });
    typeName = "radio";
}

RadioButton::~RadioButton()
{
    delete control;
}

void RadioButton::SetParam(const std::string &text)
{
    ParseNumber(text, paramNumber);
}

int RadioButton::GetValue()
{
    return index;
}

void RadioButton::SetValue(int value)
{
    // Every button of a run gets the same value; only the one that carries
    // it changes, so a value that no button carries keeps the group's state.
    if (value == index)
        Check();
}

void RadioButton::SetEnabled(bool enabled)
{
    enabledFlag = enabled;
    if (control)
        control->setEnabled(enabled);
}

void RadioButton::SetIndex(const std::string &text)
{
    ParseNumber(text, index);
}

void RadioButton::SetCaption(const std::string &text)
{
    if (!control)
        return;
    control->setText(FromAnsi(text));
    control->resize(TextWidth(owner, text) + 2 * MenuCheckMarkWidth(), control->height());
}

std::string RadioButton::GetCaption()
{
    return control ? ToAnsi(control->text()) : std::string();
}

std::string RadioButton::GetPrintText()
{
    return ApplyPrintTemplate(printTemplate, index & 0xFF);
}

void RadioButton::SetHelp(const std::string &text)
{
    if (control)
        control->setToolTip(FromAnsi(text));
}

bool RadioButton::IsChecked() const
{
    return control && control->isChecked();
}

void RadioButton::Check()
{
    if (control)
        control->setChecked(true);
}
