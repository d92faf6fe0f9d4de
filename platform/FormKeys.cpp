/*
 * Turns a key press into the character code a dialog answers itself: Enter, Escape, or zero.
 */
#include "platform/FormKeys.h"

#include <QKeyEvent>

namespace Platform {

int FormKeyOf(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return FormKeyEnter;
    case Qt::Key_Escape:
        return FormKeyEscape;
    default:
        return 0;
    }
}

} // namespace Platform
