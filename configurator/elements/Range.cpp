#include "elements/Range.h"

#include "elements/core/ParseNumber.h"
#include "platform/Beep.h"
#include "platform/UpDown.h"
#include "platform/Win1252.h"
#include "state/ChangeFlags.h"
#include "stylesheet/core/TokenList.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>

namespace {

// Hands the key presses of one edit box to its element before the edit
// sees them.
class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QObject *parent, std::function<bool(const QKeyEvent &)> handler)
        : QObject(parent), handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            return handler(static_cast<const QKeyEvent &>(*event));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QKeyEvent &)> handler;
};

// The whole text as a decimal number: leading blanks, a sign and digits,
// nothing after them; a number beyond an int is cut to the int's limit.
// None for a text that is no number, which only pasting brings.
std::optional<int> WholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype position = 0;
    bool negative = false;
    if (position < trimmed.size() && (trimmed[position] == '+' || trimmed[position] == '-')) {
        negative = trimmed[position] == '-';
        ++position;
    }
    if (position == trimmed.size())
        return std::nullopt;
    long long value = 0;
    for (; position < trimmed.size(); ++position) {
        const QChar character = trimmed[position];
        if (character < '0' || character > '9')
            return std::nullopt;
        if (value <= INT_MAX)
            value = value * 10 + (character.unicode() - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

Range::Range(QWidget *owner, QWidget *parent, int minimum, int maximum, int step, int left, int top, int height)
    : step(step), minimum(minimum), maximum(maximum)
{
    captionLabel = new QLabel(parent);
    captionLabel->setTextFormat(Qt::PlainText);
    captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    captionLabel->setGeometry(left, top, 10, height);
    captionLabel->show();

    editBox = new QLineEdit(parent);
    editBox->setGeometry(left + captionLabel->width(), top, TextWidth(owner, "XXXX"), height - 4);
    editBox->show();
    editBox->installEventFilter(
        new KeyPressFilter(editBox, [this](const QKeyEvent &event) { return EditBoxKeyPress(event); }));
    QObject::connect(editBox, &QLineEdit::textChanged, [this](const QString &) { EditBoxChange(); });

    upDown = new UpDown(parent);
    upDown->SetAssociate(editBox);
    upDown->resize(MenuCheckMarkWidth() + 5, height - 2);
    AttachUpDown();
    upDown->show();
    upDown->SetClickHandler([](UpDown::Button) { SettingsModified = true; });

    upDown->SetMin(minimum);
    upDown->SetMax(maximum);
    upDown->SetPosition(minimum);
    upDown->SetIncrement(step);
    ShowNumber(minimum);
    typeName = "range";
}

Range::~Range()
{
    delete upDown;
    delete editBox;
    delete captionLabel;
}

void Range::LoadAttributes(TokenList *tokens)
{
    AttributeList attributes;
    if (tokens)
        tokens->ReadAttributes(attributes);
    // A range has no index and no name: its SetIndex and SetName are the
    // base ones, which do nothing, so the generic reader covers the rest.
    for (const NameValuePair &pair : attributes) {
        if (pair.name == "min")
            SetMin(pair.value);
        else if (pair.name == "max")
            SetMax(pair.value);
        else if (pair.name == "units")
            SetIncrement(pair.value);
        else
            ApplyGenericAttribute(pair);
    }
}

void Range::SetParam(const std::string &text)
{
    ParseNumber(text, paramNumber);
}

int Range::GetValue()
{
    return upDown ? upDown->Position() : minimum;
}

void Range::SetValue(int value)
{
    if (upDown)
        upDown->SetPosition(value);
    ShowNumber(value);
}

void Range::SetEnabled(bool enabled)
{
    enabledFlag = enabled;
    if (editBox)
        editBox->setEnabled(enabled);
    if (upDown)
        upDown->setEnabled(enabled);
}

void Range::SetCaption(const std::string &text)
{
    caption = text;
    if (!captionLabel || !editBox)
        return;
    captionLabel->resize(TextWidth(captionLabel, text), captionLabel->height());
    captionLabel->setText(FromAnsi(text));
    // The caption is a label beside the edit: a screen reader says it as
    // the edit's name.
    editBox->setAccessibleName(captionLabel->text());
    if (upDown)
        upDown->SetSteppedName(captionLabel->text());
    editBox->move(captionLabel->x() + captionLabel->width() + 5, editBox->y());
    AttachUpDown();
}

std::string Range::GetCaption()
{
    return caption;
}

std::string Range::GetPrintText()
{
    const int value = editBox ? ReadDecimal(ToAnsi(editBox->text())) : 0;
    return ApplyPrintTemplate(printTemplate, value);
}

void Range::SetHelp(const std::string &text)
{
    const QString hint = FromAnsi(text);
    if (editBox)
        editBox->setToolTip(hint);
    if (captionLabel)
        captionLabel->setToolTip(hint);
    if (upDown)
        upDown->setToolTip(hint);
}

void Range::SetDefault()
{
    if (upDown)
        upDown->SetPosition(minimum);
    ShowNumber(minimum);
}

void Range::SetMin(const std::string &text)
{
    ParseNumber(text, minimum);
    if (upDown) {
        upDown->SetMin(minimum);
        upDown->SetPosition(minimum);
    }
    ShowNumber(minimum);
}

void Range::SetMax(const std::string &text)
{
    ParseNumber(text, maximum);
    if (upDown)
        upDown->SetMax(maximum);
}

void Range::SetIncrement(const std::string &text)
{
    ParseNumber(text, step);
    if (upDown)
        upDown->SetIncrement(step);
}

bool Range::EditBoxKeyPress(const QKeyEvent &event)
{
    // Keys that type no character (arrows, Delete, Home, End) and the focus
    // keys never reach a key-press handler on the platform this follows.
    const int key = event.key();
    if (event.text().isEmpty() || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete)
        return false;
    if (key == Qt::Key_Backspace) // passes without counting as a change
        return false;
    const QChar character = event.text().at(0);
    if (character >= '0' && character <= '9') {
        SettingsModified = true;
        return false;
    }
    Platform::Beep();
    SettingsModified = true;
    return true;
}

void Range::EditBoxChange()
{
    // The handler's own corrections change the text again; they must not
    // run it a second time.
    if (limitRuleRunning || !editBox)
        return;
    limitRuleRunning = true;
    const std::optional<int> number = WholeNumber(editBox->text());
    if (!number || *number < minimum) {
        Platform::Beep();
        editBox->setText(QString::number(minimum));
    } else if (*number > maximum) {
        Platform::Beep();
        editBox->setText(QString::number(maximum));
    }
    limitRuleRunning = false;
}

void Range::AttachUpDown()
{
    if (upDown && editBox)
        upDown->move(editBox->x() + editBox->width(), editBox->y());
}

void Range::ShowNumber(int value)
{
    if (!editBox)
        return;
    const QString text = QString::number(value);
    if (editBox->text() == text) {
        // The edit raises no change for the text it already shows, yet a
        // value outside the limits must still be corrected.
        EditBoxChange();
        return;
    }
    editBox->setText(text);
}
