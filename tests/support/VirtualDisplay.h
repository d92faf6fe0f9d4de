#pragma once

// An X server of the test's own (Xvfb), on a display it picks itself, named
// in DISPLAY while the object lives.

#include "TestSupport.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class VirtualDisplay {
public:
    // Starts the server, with further arguments of its own; check Started()
    // before using the display.
    explicit VirtualDisplay(const char *serverProgram, const QStringList &moreArguments = {})
    {
        if (const char *display = std::getenv("DISPLAY"))
            previousDisplay = display;
        // The server picks a free display and names it on its standard
        // output. It must not reset when its last client has gone: a test
        // may connect again after a program has ended.
        server.start(serverProgram,
                     QStringList{"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"} +
                         moreArguments);
        if (!server.waitForStarted(WaitWithoutLimitMs))
            return;
        std::string number;
        while (number.find('\n') == std::string::npos && server.state() == QProcess::Running) {
            server.waitForReadyRead(100);
            number += server.readAllStandardOutput().toStdString();
        }
        if (number.find('\n') == std::string::npos)
            return;
        display = ":" + number.substr(0, number.find('\n'));
        setenv("DISPLAY", display.c_str(), 1);
    }

    ~VirtualDisplay()
    {
        server.terminate();
        server.waitForFinished(WaitWithoutLimitMs);
        if (previousDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", previousDisplay.c_str(), 1);
    }

    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool Started() const { return !display.empty(); }
    const std::string &Display() const { return display; }

private:
    QProcess server;
    std::string display;
    std::string previousDisplay;
};
