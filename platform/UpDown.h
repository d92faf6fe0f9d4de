#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// The up-down control: two arrow buttons that step a position between a
// minimum and a maximum. When it has an associated edit, a click writes the
// new position into the edit as decimal text (which raises the edit's own
// change handler); then the click handler runs with the button pressed.
class UpDown : public QWidget {
public:
    enum class Button { Up, Down };

    explicit UpDown(QWidget *parent = nullptr);

    int Position() const { return position; }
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

    // What a click of one arrow does.
    void Click(Button button);

    QToolButton *UpButton() const { return upButton; }
    QToolButton *DownButton() const { return downButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int position = 0;
    int minimum = 0;
    int maximum = 100;
    int increment = 1;
    QLineEdit *associate = nullptr;
    QToolButton *upButton = nullptr;
    QToolButton *downButton = nullptr;
    std::function<void(Button)> clickHandler;
};
