#pragma once

// The start of a Qt witness program, one that an X11 test starts on an X
// server of its own: the program's X connection, and a window shown until
// the server has exposed it.

#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>

// The application's X connection; null, said on standard error, when the
// program is not on an X display.
inline xcb_connection_t *WitnessConnection(QApplication &application)
{
    auto *x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        std::fprintf(stderr, "not on an X display\n");
        return nullptr;
    }
    return x11->connection();
}

// Shows the window with the title, 320 by 240, and returns once it is
// exposed.
inline void ShowWitnessWindow(QWidget &window, const char *title)
{
    window.setWindowTitle(title);
    window.resize(320, 240);
    window.show();
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
