#pragma once

#include <QScrollArea>

// A scroll box: controls are placed on its client at fixed positions, and
// the client grows to enclose them, so that controls beyond the visible
// area are reached by scrolling.
class ScrollBox : public QScrollArea {
public:
    explicit ScrollBox(QWidget *parent);

    // The parent of the controls placed in the box.
    QWidget *Client() const { return widget(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateRange();
};
