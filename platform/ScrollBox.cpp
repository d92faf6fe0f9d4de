#include "platform/ScrollBox.h"

#include <QChildEvent>
#include <QEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

ScrollBox::ScrollBox(QWidget *parent) : QScrollArea(parent)
{
    // A box only holds controls: Tab goes from control to control, never
    // to a box.
    setFocusPolicy(Qt::NoFocus);
    auto *client = new QWidget();
    setWidget(client);
    client->installEventFilter(this);
}

bool ScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *client = widget();
    if (watched == client) {
        if (event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType()) {
                child->installEventFilter(this);
                auto *control = static_cast<QWidget *>(child);
                // A control counts once it is shown; the one whose show
                // is still to come arrives with its Show event.
                if (control->isVisibleTo(client))
                    Extend(control->geometry());
            }
        } else if (event->type() == QEvent::ChildRemoved) {
            ShrinkLater();
        } else if (event->type() == QEvent::Show) {
            // Controls moved while the client was hidden reported nothing:
            // their events wait for the showing. Measure once, now.
            MeasureControls();
        }
        return QScrollArea::eventFilter(watched, event);
    }
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || control->parentWidget() != client)
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move: {
        const auto *move = static_cast<QMoveEvent *>(event);
        if (control->isVisibleTo(client)) {
            const QRect before(move->oldPos(), control->size());
            if (before.right() + 1 >= contentRight || before.bottom() + 1 >= contentBottom)
                ShrinkLater();
            Extend(control->geometry());
        }
        break;
    }
    case QEvent::Resize: {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (control->isVisibleTo(client)) {
            const QRect before(control->pos(), resize->oldSize());
            if ((before.right() + 1 >= contentRight && resize->size().width() < resize->oldSize().width()) ||
                (before.bottom() + 1 >= contentBottom && resize->size().height() < resize->oldSize().height()))
                ShrinkLater();
            Extend(control->geometry());
        }
        break;
    }
    // Shown to the client also while the client itself is hidden, as on a
    // page that is not the current one; the geometry is current even then.
    case QEvent::ShowToParent:
    case QEvent::Show:
        Extend(control->geometry());
        break;
    case QEvent::HideToParent:
        ShrinkLater();
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void ScrollBox::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    FitClient();
}

void ScrollBox::Extend(const QRect &area)
{
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    if (right <= contentRight && bottom <= contentBottom)
        return;
    contentRight = std::max(contentRight, right);
    contentBottom = std::max(contentBottom, bottom);
    FitClient();
}

void ScrollBox::ShrinkLater()
{
    if (measurePending)
        return;
    measurePending = true;
    QTimer::singleShot(0, this, [this]() {
        measurePending = false;
        MeasureControls();
    });
}

void ScrollBox::MeasureControls()
{
    QWidget *client = widget();
    if (!client)
        return;
    contentRight = 0;
    contentBottom = 0;
    for (QObject *object : client->children()) {
        if (!object->isWidgetType())
            continue;
        auto *control = static_cast<QWidget *>(object);
        if (!control->isVisibleTo(client))
            continue;
        contentRight = std::max(contentRight, control->x() + control->width());
        contentBottom = std::max(contentBottom, control->y() + control->height());
    }
    FitClient();
}

void ScrollBox::FitClient()
{
    QWidget *client = widget();
    if (!client)
        return;
    const QSize size(std::max(viewport()->width(), contentRight), std::max(viewport()->height(), contentBottom));
    if (client->size() != size)
        client->resize(size);
}
