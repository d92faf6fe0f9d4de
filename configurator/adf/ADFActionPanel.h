#pragma once

#include <QLabel>

#include <functional>

// One action panel of a rule page: a one-line caption that reports the
// pointer moving over it, a press of either button (with the pointer's
// screen position) and a click of the left button.
class ADFActionPanel : public QLabel {
public:
    explicit ADFActionPanel(QWidget *parent = nullptr);

    std::function<void()> onMove;
    std::function<void(bool rightButton, const QPoint &globalPosition)> onPress;
    std::function<void()> onClick;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
