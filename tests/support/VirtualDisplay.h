#pragma once

// An X server of the test's own (Xvfb), on a display it picks itself, named
// in DISPLAY while the object lives.

#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class VirtualDisplay {
public:
    // Starts the server; check Started() before using the display.
    explicit VirtualDisplay(const char *serverProgram)
    {
        if (const char *display = std::getenv("DISPLAY"))
            previousDisplay = display;
        // The server picks a free display and names it on its standard
        // output.
        server.start(serverProgram, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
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
