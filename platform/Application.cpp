/*
 * Wraps every event dispatch so that an exception thrown by a handler is shown in an error box and
 * the event loop goes on.
 */
#include "platform/Application.h"

#include "platform/Dialogs.h"

#include <exception>

namespace Platform {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unknown exception.");
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void ShowException(const char *text)
{
    ShowMessageBox(text, "Quillet", MessageButtons::OK, MessageIcon::Error);
}

} // namespace Platform
