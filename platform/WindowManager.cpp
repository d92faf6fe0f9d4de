#include "platform/WindowManager.h"

#include "platform/Dialogs.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace Platform {

namespace {

struct Free {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, Free>;

// What a pager says of itself in the requests it sends a window manager.
constexpr std::uint32_t SourcePager = 2;
// The desktop of a window shown on every desktop.
constexpr std::uint32_t AllDesktops = 0xFFFFFFFF;

xcb_atom_t Atom(xcb_connection_t *connection, const char *name, bool onlyIfExists = false)
{
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first 32-bit word of a window's property; none where the window, the
// property or a value of that type is missing.
std::optional<std::uint32_t> PropertyWord(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_generic_error_t *error = nullptr;
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1), &error));
    std::free(error);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
}

// The root window of the connection's first screen; none without a screen.
xcb_window_t FirstRoot(xcb_connection_t *connection)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// An EWMH window manager names a check window of its own in this property
// of the root window while it runs, and names the window again in the same
// property of the window itself. A manager that ended without clearing the
// root's property leaves it naming a window that is gone.
bool X11WindowManagerRuns(xcb_connection_t *connection, xcb_window_t root)
{
    if (root == XCB_WINDOW_NONE)
        return false;
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK", true);
    const std::optional<std::uint32_t> named = PropertyWord(connection, root, check, XCB_ATOM_WINDOW);
    return named && *named != XCB_WINDOW_NONE && PropertyWord(connection, *named, check, XCB_ATOM_WINDOW) == named;
}

// The connection Qt draws this program's windows on; none off X.
xcb_connection_t *OwnConnection()
{
    if (QGuiApplication::platformName() != "xcb")
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The connection Qt draws on, where no window manager runs on its server;
// none elsewhere. Only there does the program itself move the keyboard.
xcb_connection_t *BareServerConnection()
{
    xcb_connection_t *own = OwnConnection();
    return own && !X11WindowManagerRuns(own, FirstRoot(own)) ? own : nullptr;
}

// A connection of its own to the server DISPLAY names, closed as it goes:
// its round trips and events do not mix with those Qt waits for.
class SeparateConnection {
public:
    SeparateConnection() : connection_(xcb_connect(nullptr, &screenNumber_)) {}
    ~SeparateConnection() { xcb_disconnect(connection_); }
    SeparateConnection(const SeparateConnection &) = delete;
    SeparateConnection &operator=(const SeparateConnection &) = delete;

    // None where the server could not be reached.
    xcb_connection_t *Get() const { return xcb_connection_has_error(connection_) ? nullptr : connection_; }
    int ScreenNumber() const { return screenNumber_; }

private:
    int screenNumber_ = 0;
    xcb_connection_t *connection_;
};

// Whether the window on this connection's server is one of this process's
// own: the connection is opened afresh from DISPLAY, which need not be the
// server the program draws on.
bool IsOwnWindow(xcb_connection_t *connection, xcb_window_t window)
{
    return PropertyWord(connection, window, Atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL) ==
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
        // An error on this connection of our own is one of the requests
        // above refused: no notice comes then, and the current time stands.
        if (event->response_type == 0)
            break;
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

// A request to the window manager about one window, sent as EWMH has it:
// to the root window, for whoever manages the root's children.
void SendToWindowManager(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                         std::initializer_list<std::uint32_t> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
}

// A window on another desktop than the one shown is moved to the one shown,
// as a pager moves it: activated where it is, it would stay out of sight
// (a manager may only mark it as asking for attention). A window shown on
// every desktop is where the person is already.
void MoveToCurrentDesktop(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window)
{
    const std::optional<std::uint32_t> current =
        PropertyWord(connection, root, Atom(connection, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    const xcb_atom_t windowDesktop = Atom(connection, "_NET_WM_DESKTOP");
    const std::optional<std::uint32_t> desktop = PropertyWord(connection, window, windowDesktop, XCB_ATOM_CARDINAL);
    if (!current || !desktop || *desktop == *current || *desktop == AllDesktops)
        return;
    SendToWindowManager(connection, root, window, windowDesktop, {*current, SourcePager});
}

// Asks the window manager to activate the window, with the source of a
// pager or taskbar and the time of the request: EWMH managers un-minimise,
// raise and focus the window for it. The window and the boxes and dialogs
// open over it are first moved to the desktop shown. The request is sent
// also where no manager has announced itself: there it reaches nobody.
void AskX11WindowManagerToActivate(xcb_window_t window, const std::vector<xcb_window_t> &modalWindows)
{
    const SeparateConnection separate;
    xcb_connection_t *connection = separate.Get();
    if (!connection)
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < separate.ScreenNumber() && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0 || !IsOwnWindow(connection, window))
        return;
    const xcb_window_t root = screens.data->root;
    MoveToCurrentDesktop(connection, root, window);
    for (xcb_window_t modal : modalWindows)
        if (IsOwnWindow(connection, modal))
            MoveToCurrentDesktop(connection, root, modal);
    const xcb_atom_t activeWindow = Atom(connection, "_NET_ACTIVE_WINDOW");
    if (activeWindow == XCB_ATOM_NONE)
        return;
    // A pager has no active window of its own.
    SendToWindowManager(connection, root, window, activeWindow,
                        {SourcePager, ServerTime(connection, root), XCB_WINDOW_NONE});
    // A round trip: the server has passed the requests on before the
    // connection closes.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Gives the window the keyboard where no window manager does. The time is
// the server's own as it carries the request out: the last event this
// program saw may be older than the last move of the focus (to the window
// the person works in, or to the root window as a dialog closed), and the
// server ignores a request older than that.
void GiveKeyboard(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

// Whether the window is on the screen and can take the keyboard.
bool CanTakeKeyboard(const QWidget *window)
{
    return window && window->isVisible() && !window->isMinimized() && window->windowHandle() &&
           window->windowHandle()->isVisible();
}

// Where the keyboard is: the window that has it, or none, the root window
// or the pointer's root, where no window has it. None when the connection
// breaks.
ReplyPtr<xcb_get_input_focus_reply_t> KeyboardFocus(xcb_connection_t *connection)
{
    return ReplyPtr<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool NoWindowHasKeyboard(xcb_window_t focused, xcb_window_t root)
{
    return focused == root || focused == XCB_WINDOW_NONE || focused == XCB_INPUT_FOCUS_POINTER_ROOT;
}

// Whether the window is one of this program's own top-level windows.
bool IsProgramWindow(xcb_connection_t *connection, xcb_window_t window)
{
    for (const QWindow *own : QGuiApplication::allWindows())
        if (own->handle() && static_cast<xcb_window_t>(own->winId()) == window)
            return true;
    return IsOwnWindow(connection, window);
}

// Keeps the keyboard with another program's window that has it while the
// X server maps a box or dialog of the program's own account (see
// LeaveKeyboardWithOtherProgram). Qt asks for the keyboard as it handles the
// window's mapping, with the time of the last event it has taken in; this
// filter runs just before, on the same connection.
class KeyboardKeeper : public QAbstractNativeEventFilter {
public:
    static KeyboardKeeper &Instance()
    {
        static KeyboardKeeper keeper;
        return keeper;
    }

    void Expect(xcb_window_t window)
    {
        if (!installed) {
            installed = true;
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
        if (std::find(expected.begin(), expected.end(), window) == expected.end())
            expected.push_back(window);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            return false;
        const xcb_window_t mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event)->window;
        const auto found = std::find(expected.begin(), expected.end(), mapped);
        if (found == expected.end())
            return false;
        expected.erase(found);
        KeepKeyboard(mapped);
        return false;
    }

private:
    static void KeepKeyboard(xcb_window_t mapped)
    {
        xcb_connection_t *own = BareServerConnection();
        if (!own)
            return;
        const ReplyPtr<xcb_get_input_focus_reply_t> focus = KeyboardFocus(own);
        if (!focus || NoWindowHasKeyboard(focus->focus, FirstRoot(own)) || IsProgramWindow(own, focus->focus))
            return;
        // Every event the program has taken in is older than the server's
        // time now; once that time has moved on, the keyboard is given anew
        // where it is. The server's clock is read on a connection of its
        // own, whose events nobody else waits for.
        const SeparateConnection separate;
        xcb_connection_t *clock = separate.Get();
        if (!clock || !IsOwnWindow(clock, mapped))
            return;
        const xcb_window_t clockRoot = FirstRoot(clock);
        const xcb_timestamp_t taken = ServerTime(clock, clockRoot);
        if (taken == XCB_CURRENT_TIME)
            return;
        for (;;) {
            const xcb_timestamp_t now = ServerTime(clock, clockRoot);
            if (now == XCB_CURRENT_TIME)
                return;
            if (static_cast<std::int32_t>(now - taken) > 0)
                break;
            QThread::usleep(200);
        }
        xcb_set_input_focus(own, focus->revert_to, focus->focus, XCB_CURRENT_TIME);
        xcb_flush(own);
    }

    bool installed = false;
    std::vector<xcb_window_t> expected;
};

// The window the person is left in once the closed one has gone.
QWidget *KeyboardHeir(const QWidget &closedWindow, QWidget *openedFrom)
{
    // A box or dialog still open blocks every other window of the program:
    // the keys must go to the one on top, the last opened.
    const std::vector<QWidget *> modals = ModalWindowsShown();
    for (auto modal = modals.rbegin(); modal != modals.rend(); ++modal)
        if (*modal != &closedWindow && CanTakeKeyboard(*modal))
            return *modal;
    if (openedFrom && openedFrom != &closedWindow && CanTakeKeyboard(openedFrom->window()))
        return openedFrom->window();
    // The window it belongs to, where it was opened while another program
    // had the keyboard.
    const QWindow *closed = closedWindow.windowHandle();
    if (const QWindow *owner = closed ? closed->transientParent() : nullptr)
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == owner && widget != &closedWindow && CanTakeKeyboard(widget))
                return widget;
    if (closedWindow.parentWidget() && CanTakeKeyboard(closedWindow.parentWidget()->window()))
        return closedWindow.parentWidget()->window();
    for (QWidget *shown : TopLevelWindowsShown())
        if (shown != &closedWindow && CanTakeKeyboard(shown))
            return shown;
    return nullptr;
}

} // namespace

bool HasWindowManager()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == "xcb") {
        xcb_connection_t *connection = OwnConnection();
        return connection && X11WindowManagerRuns(connection, FirstRoot(connection));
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
    xcb_connection_t *own = OwnConnection();
    if (!own)
        return;
    const std::vector<QWidget *> modals = ModalWindowsShown();
    if (!X11WindowManagerRuns(own, FirstRoot(own))) {
        // Nobody else stacks the windows here or gives the keyboard: the
        // boxes and dialogs open over the window go above it in the order
        // they were opened, and the last opened takes the keyboard, which
        // the window cannot use while they are open.
        QWidget *top = &window;
        for (QWidget *modal : modals) {
            modal->raise();
            top = modal;
        }
        GiveKeyboard(own, static_cast<xcb_window_t>(top->winId()));
    }
    // The requests above leave first, so that a manager sees the window
    // mapped again before it is asked to activate it.
    xcb_flush(own);
    std::vector<xcb_window_t> modalWindows;
    for (QWidget *modal : modals)
        modalWindows.push_back(static_cast<xcb_window_t>(modal->winId()));
    AskX11WindowManagerToActivate(static_cast<xcb_window_t>(window.winId()), modalWindows);
}

void ShowStartedWindow(QWidget &window)
{
    // From its first window on, the program follows where the keyboard must
    // go as its windows close.
    WatchTopLevelWindows();
    window.show();
    xcb_connection_t *own = BareServerConnection();
    if (!own)
        return;
    // The window is mapped by now, on the same connection as this request.
    GiveKeyboard(own, static_cast<xcb_window_t>(window.winId()));
}

void ReturnKeyboardFrom(QWidget &closedWindow, QWidget *openedFrom, bool hadKeyboard)
{
    xcb_connection_t *own = BareServerConnection();
    if (!own || (!openedFrom && !hadKeyboard))
        return;
    const xcb_window_t root = FirstRoot(own);
    QWidget *heir = KeyboardHeir(closedWindow, openedFrom);
    if (!heir)
        return;
    // Only the keyboard that fell with the closed window: where the person
    // has since given it to another program's window, it stays there. The
    // answer comes after the window's unmapping, asked on the same
    // connection.
    const ReplyPtr<xcb_get_input_focus_reply_t> focus = KeyboardFocus(own);
    if (!focus)
        return;
    const xcb_window_t focused = focus->focus;
    QWindow *closed = closedWindow.windowHandle();
    if (!NoWindowHasKeyboard(focused, root) && !(closed && focused == static_cast<xcb_window_t>(closed->winId())))
        return;
    GiveKeyboard(own, static_cast<xcb_window_t>(heir->winId()));
}

void LeaveKeyboardWithOtherProgram(QWidget &window)
{
    if (!BareServerConnection())
        return;
    KeyboardKeeper::Instance().Expect(static_cast<xcb_window_t>(window.winId()));
}

namespace {

// Where the keyboard goes once the program started here as the process
// has ended: see ReturnKeyboardWhenEnded.
void KeyboardBackFromEnded(QWidget &window, long processId)
{
    xcb_connection_t *own = BareServerConnection();
    if (!own)
        return;
    const xcb_window_t root = FirstRoot(own);
    QWidget *heir = &window;
    const std::vector<QWidget *> modals = ModalWindowsShown();
    for (auto modal = modals.rbegin(); modal != modals.rend(); ++modal)
        if (CanTakeKeyboard(*modal)) {
            heir = *modal;
            break;
        }
    if (!CanTakeKeyboard(heir))
        return;
    // The ended program's windows may still be there for a moment, the
    // keyboard with them: the X server removes them once it has seen the
    // connection close.
    const ReplyPtr<xcb_get_input_focus_reply_t> focus = KeyboardFocus(own);
    if (!focus)
        return;
    const xcb_window_t focused = focus->focus;
    if (!NoWindowHasKeyboard(focused, root) && PropertyWord(own, focused, Atom(own, "_NET_WM_PID"),
                                                            XCB_ATOM_CARDINAL) != static_cast<std::uint32_t>(processId))
        return;
    GiveKeyboard(own, static_cast<xcb_window_t>(heir->winId()));
}

// Whether the child process has ended, without collecting it: its id stays
// its own until whoever started it collects it.
bool ChildEnded(long processId)
{
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true;
    return info.si_pid != 0;
}

// How often a child is looked at where the system cannot tell its end.
constexpr int EndCheckIntervalMs = 100;

} // namespace

void ReturnKeyboardWhenEnded(QWidget &window, long processId)
{
    if (processId <= 0 || !OwnConnection())
        return;
    QPointer<QWidget> target(&window);
    auto ended = [target, processId]() {
        if (target)
            KeyboardBackFromEnded(*target, processId);
    };
    // The system tells the end of a process through a descriptor that
    // becomes readable then; a system without it is asked now and then.
    const long descriptor = ::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0);
    if (descriptor >= 0) {
        auto *notifier = new QSocketNotifier(static_cast<qintptr>(descriptor), QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QObject::destroyed, [descriptor]() { ::close(static_cast<int>(descriptor)); });
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, ended]() {
            notifier->setEnabled(false);
            notifier->deleteLater();
            ended();
        });
        return;
    }
    auto *timer = new QTimer(&window);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, processId, ended]() {
        if (!ChildEnded(processId))
            return;
        timer->stop();
        timer->deleteLater();
        ended();
    });
    timer->start(EndCheckIntervalMs);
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
