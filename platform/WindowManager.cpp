#include "platform/WindowManager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

#include <cstdlib>
#include <xcb/xcb.h>

namespace Platform {

namespace {

// An EWMH window manager names its check window in this property of the
// root window while it runs.
bool X11WindowManagerRuns(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0)
        return false;
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    bool runs = false;
    if (atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screens.data->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        if (property) {
            runs = xcb_get_property_value_length(property) >= 4;
            std::free(property);
        }
    }
    std::free(atom);
    return runs;
}

} // namespace

bool HasWindowManager()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == "xcb") {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 && x11->connection() && X11WindowManagerRuns(x11->connection());
    }
    // A Wayland compositor is the window manager; these draw on their own.
    return platform != "offscreen" && platform != "minimal" && platform != "vnc" && platform != "linuxfb" &&
           platform != "eglfs";
}

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace Platform
