/*
 * Two auto-repeating arrow buttons split the widget's height, and each press goes through Click.
 * Click steps from the position read back from the associated edit, clamps it, and writes it to
 * the edit before calling the click handler.
 */
#include "platform/UpDown.h"

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

UpDown::UpDown(QWidget *parent) : QWidget(parent)
{
    upButton = new QToolButton(this);
    upButton->setArrowType(Qt::UpArrow);
    upButton->setAutoRepeat(true);
    downButton = new QToolButton(this);
    downButton->setArrowType(Qt::DownArrow);
    downButton->setAutoRepeat(true);
    // An arrow is all the buttons show; a screen reader says their names.
    SetSteppedName(QString());
    connect(upButton, &QToolButton::clicked, this, [this]() { Click(Button::Up); });
    connect(downButton, &QToolButton::clicked, this, [this]() { Click(Button::Down); });
    resize(17, 21);
}

void UpDown::SetSteppedName(const QString &name)
{
    const QString stepped = name.trimmed();
    upButton->setAccessibleName(stepped.isEmpty() ? QString("Up") : stepped + " up");
    downButton->setAccessibleName(stepped.isEmpty() ? QString("Down") : stepped + " down");
}

int UpDown::Position() const
{
    if (associate) {
        bool isNumber = false;
        const int typed = associate->text().trimmed().toInt(&isNumber);
        const int lowest = std::min(minimum, maximum);
        const int highest = std::max(minimum, maximum);
        // Text outside the limits, or text that is not a whole number, leaves the stored position
        // unchanged; with minimum 0 and maximum 100, typing 150 keeps the last position.
        if (isNumber && typed >= lowest && typed <= highest)
            position = typed;
    }
    return position;
}

void UpDown::SetPosition(int value)
{
    position = value;
}

void UpDown::Click(Button button)
{
    // Widened before the negation: the negative of the smallest int is no
    // int, and a style sheet may give that step.
    const long long step = increment;
    long long next = static_cast<long long>(Position()) + (button == Button::Up ? step : -step);
    // Maximum is applied before minimum, so if minimum exceeds maximum the minimum wins; from 99
    // with step 5 and maximum 100, 104 becomes 100.
    if (next > maximum)
        next = maximum;
    if (next < minimum)
        next = minimum;
    position = static_cast<int>(next);
    if (associate)
        associate->setText(QString::number(position));
    if (clickHandler)
        clickHandler(button);
}

void UpDown::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    upButton->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: height 21 gives 10 and 11.
    downButton->setGeometry(0, half, width(), height() - half);
}
