// Shows a top-level window titled "Front witness" on the X display it is
// given and brings it to the front through the platform layer, then writes
// "brought" and keeps the window until its standard input gives a line or
// ends, so that whoever listens on the display can look at the window.
// With the argument "foreign" the window's _NET_WM_PID names another
// process before it is brought to the front.
#include "platform/WindowManager.h"

#include "QtWitness.h"
#include "XAtom.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    xcb_connection_t *connection = WitnessConnection(application);
    if (!connection)
        return 2;
    QWidget window;
    ShowWitnessWindow(window, "Front witness");
    if (argc > 1 && std::strcmp(argv[1], "foreign") == 0) {
        // A process id that is not this one; the parent's is at hand.
        const auto other = static_cast<std::uint32_t>(::getppid());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                            InternAtom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &other);
        // A round trip: the server holds the new value before another
        // connection reads it.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    Platform::BringToFront(window);
    std::printf("brought\n");
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    return 0;
}
