/*
 * Implements the check-box setting element on a platform check box made in the constructor. Its
 * value is the element's index while checked and 0 while not. Every toggle of the box, by the user
 * or by the program, sets SettingsModified. The control is held as a QPointer, so each method
 * checks it for null before touching it.
 */
#include "elements/CheckBox.h"

#include "elements/core/ParseNumber.h"
#include "platform/Win1252.h"
#include "state/ChangeFlags.h"

#include <QCheckBox>

CheckBox::CheckBox(QWidget *owner, QWidget *parent, int left, int top, int height) : owner(owner)
{
    control = new QCheckBox(parent);
    // The width is the box's current width only until SetCaption resizes it to fit its text.
    control->setGeometry(left, top, control->width(), height);
    control->show();
    // The platform reports every change of the checked state, also those
    // the program makes, and each one counts as a change of the settings.
    QObject::connect(control, &QCheckBox::toggled, [](bool) { SettingsModified = true; });
    typeName = "check";
}

CheckBox::~CheckBox()
{
    // If the main window has already freed the control, the QPointer reads null and this delete
    // does nothing.
    delete control;
}

void CheckBox::SetParam(const std::string &text)
{
    ParseNumber(text, paramNumber);
}

int CheckBox::GetValue()
{
    // With index 5, a checked box gives 5 and an unchecked one gives 0, so an index of 0 reads 0
    // in both states.
    return IsChecked() ? index : 0;
}

void CheckBox::SetValue(int value)
{
    if (control)
        control->setChecked(value != 0);
}

void CheckBox::SetEnabled(bool enabled)
{
    enabledFlag = enabled;
    if (control)
        control->setEnabled(enabled);
}

void CheckBox::SetIndex(const std::string &text)
{
    ParseNumber(text, index);
}

void CheckBox::SetCaption(const std::string &text)
{
    if (!control)
        return;
    control->setText(FromAnsi(text));
    // The new width is the caption's width in the owner's font plus twice the check-mark width.
    control->resize(TextWidth(owner, text) + 2 * MenuCheckMarkWidth(), control->height());
}

std::string CheckBox::GetCaption()
{
    return control ? ToAnsi(control->text()) : std::string();
}

std::string CheckBox::GetPrintText()
{
    // The state is printed, not the index.
    return ApplyPrintTemplate(printTemplate, IsChecked() ? 1 : 0);
}

void CheckBox::SetHelp(const std::string &text)
{
    if (control)
        control->setToolTip(FromAnsi(text));
}

void CheckBox::SetDefault()
{
    // Unchecking a box that was checked still sets SettingsModified, through the toggled handler.
    if (control)
        control->setChecked(false);
}

bool CheckBox::IsChecked() const
{
    return control && control->isChecked();
}
