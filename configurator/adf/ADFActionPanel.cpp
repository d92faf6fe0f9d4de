#include "adf/ADFActionPanel.h"

#include <QMouseEvent>

ADFActionPanel::ADFActionPanel(QWidget *parent) : QLabel(parent)
{
    setMouseTracking(true);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
}

void ADFActionPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (onMove)
        onMove();
    event->accept();
}

void ADFActionPanel::mousePressEvent(QMouseEvent *event)
{
    if (onPress)
        onPress(event->button() == Qt::RightButton, event->globalPosition().toPoint());
    event->accept();
}

void ADFActionPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a left press and release on the same panel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
    event->accept();
}
