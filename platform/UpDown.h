#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;

// The up-down control: two arrow buttons that step a position between a
// minimum and a maximum. When it has an associated edit, a click writes the
// new position into the edit as decimal text (which raises the edit's own
// change handler); then the click handler runs with the button pressed.
// Like the Windows control, it takes its position back from the edit's text
// whenever that text holds a whole number within its limits, so what the
// user typed is the position that a reader gets and a click steps from.
class UpDown : public QWidget {
public:
    enum class Button { Up, Down };

    explicit UpDown(QWidget *parent = nullptr);

    int Position() const;
    void SetPosition(int value);
    int Min() const { return minimum; }
    void SetMin(int value) { minimum = value; }
    int Max() const { return maximum; }
    void SetMax(int value) { maximum = value; }
    int Increment() const { return increment; }
    void SetIncrement(int value) { increment = value; }

    void SetAssociate(QLineEdit *edit) { associate = edit; }
    QLineEdit *Associate() const { return associate; }

    void SetClickHandler(std::function<void(Button)> handler) { clickHandler = std::move(handler); }

    // What the control steps, in the names a screen reader says for its
    // buttons: "Length" names them "Length up" and "Length down". Until it
    // is given they are "Up" and "Down", which on a window with two
    // up-downs tell nobody which one a press steps.
    void SetSteppedName(const QString &name);

    // What a click of one arrow does.
    void Click(Button button);

    QToolButton *UpButton() const { return upButton; }
    QToolButton *DownButton() const { return downButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Refreshed from the associated edit on every read.
    mutable int position = 0;
    int minimum = 0;
    int maximum = 100;
    int increment = 1;
    QPointer<QLineEdit> associate;
    QToolButton *upButton = nullptr;
    QToolButton *downButton = nullptr;
    std::function<void(Button)> clickHandler;
};
