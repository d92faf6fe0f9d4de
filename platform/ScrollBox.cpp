#include "platform/ScrollBox.h"

#include <QChildEvent>
#include <QEvent>

#include <algorithm>

ScrollBox::ScrollBox(QWidget *parent) : QScrollArea(parent)
{
    auto *client = new QWidget();
    setWidget(client);
    client->installEventFilter(this);
}

bool ScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == widget()) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
            UpdateRange();
        }
        break;
    case QEvent::ChildRemoved:
        if (watched == widget())
            UpdateRange();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched != widget())
            UpdateRange();
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void ScrollBox::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    UpdateRange();
}

void ScrollBox::UpdateRange()
{
    QWidget *client = widget();
    if (!client)
        return;
    int right = viewport()->width();
    int bottom = viewport()->height();
    for (QObject *object : client->children()) {
        if (!object->isWidgetType())
            continue;
        auto *control = static_cast<QWidget *>(object);
        if (!control->isVisibleTo(client))
            continue;
        right = std::max(right, control->x() + control->width());
        bottom = std::max(bottom, control->y() + control->height());
    }
    if (client->size() != QSize(right, bottom))
        client->resize(right, bottom);
}
