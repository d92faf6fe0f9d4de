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
    // The extent of the visible controls grows with each control that is
    // added, moved, resized or shown beyond it, at once and without looking
    // at the other controls, so that filling a box stays linear in its
    // controls. When one that reached the edge shrinks, moves in, is hidden
    // or removed, the extent is measured anew from all of them, once, when
    // the event loop next runs.
    void Extend(const QRect &area);
    void ShrinkLater();
    void MeasureControls();
    void FitClient();

    int contentRight = 0;
    int contentBottom = 0;
    bool measurePending = false;
};
