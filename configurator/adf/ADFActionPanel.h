#pragma once

#include <QLabel>

#include <functional>

// One action panel of a rule page: a one-line caption that reports the
// pointer moving over it, a press of either button (with the pointer's
// screen position) and a click of the left button. The keyboard reaches it
// as well: it takes the focus in tab order and shows a focus frame; Return,
// Enter and Space do what a left click does, the Menu key and Shift+F10 what
// a right press does. A screen reader finds it as a button named after its
// position and action, which it can press or open the menu of.
class ADFActionPanel : public QLabel {
    Q_OBJECT

public:
    // position: the panel's action position, 1 to 20.
    explicit ADFActionPanel(int position, QWidget *parent = nullptr);

    int Position() const { return position; }
    // What a reader says: "Action 3: Send all that remains" for a held
    // action (blank runs said as one), "Action 4 empty" for an empty one.
    QString SpokenName() const;

    // A left press and click, or a right press at the panel, as from the
    // keyboard or a reader.
    void PressAsClick();
    void PressForMenu();

    std::function<void()> onMove;
    std::function<void(bool rightButton, const QPoint &globalPosition)> onPress;
    std::function<void()> onClick;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int position;
};
