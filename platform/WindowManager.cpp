#include "platform/WindowManager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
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

struct Free {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, Free>;

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window on this connection's server is one of this process's
// own: the connection is opened afresh from DISPLAY, which need not be the
// server the program draws on.
bool IsOwnWindow(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t processId = Atom(connection, "_NET_WM_PID");
    if (processId == XCB_ATOM_NONE)
        return false;
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, processId, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    return *static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get())) ==
           static_cast<std::uint32_t>(::getpid());
}

// The X server's time now. The protocol has no request for it; the time
// stamp of a property change is the usual way: a window of our own that
// nobody sees, an empty append to one of its properties, and the
// notification the server always sends for it. XCB_CURRENT_TIME when the
// connection breaks.
xcb_timestamp_t ServerTime(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_window_t clock = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, clock, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, clock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (ReplyPtr<xcb_generic_event_t> event{xcb_wait_for_event(connection)}) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
        if (notify->window == clock) {
            time = notify->time;
            break;
        }
    }
    xcb_destroy_window(connection, clock);
    return time;
}

// Asks the window manager to activate the window, with the source of a
// pager or taskbar (2) and the time of the request: EWMH managers un-minimise,
// raise and focus the window for it.
void AskX11WindowManagerToActivate(xcb_window_t window)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    struct Disconnect {
        xcb_connection_t *connection;
        ~Disconnect() { xcb_disconnect(connection); }
    } disconnect{connection};
    if (xcb_connection_has_error(connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0 || !IsOwnWindow(connection, window))
        return;
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t activeWindow = Atom(connection, "_NET_ACTIVE_WINDOW");
    if (activeWindow == XCB_ATOM_NONE)
        return;
    constexpr std::uint32_t SourcePager = 2;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindow;
    message.data.data32[0] = SourcePager;
    message.data.data32[1] = ServerTime(connection, root);
    message.data.data32[2] = XCB_WINDOW_NONE; // a pager has no active window of its own
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    // A round trip: the server has passed the request on before the
    // connection closes.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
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

void BringToFront(QWidget &window)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
    if (QGuiApplication::platformName() != "xcb")
        return;
    // The requests above leave first, so that the manager sees the window
    // mapped again before it is asked to activate it.
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
        xcb_flush(x11->connection());
    AskX11WindowManagerToActivate(static_cast<xcb_window_t>(window.winId()));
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
