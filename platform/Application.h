#pragma once

#include <QApplication>

namespace Platform {

// The application object. An exception that escapes an event handler is
// shown in a message box and the program goes on, as the application's
// standard exception display does.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows the text of an exception that reached the top of the program.
void ShowException(const char *text);

} // namespace Platform
