// A second start of a program brings the running copy to the front, on a
// real X server of the test's own with a real window manager (openbox). The
// running copy lies under the window the person clicked into last, or is
// minimised besides; the second start is the real program's own. A running
// copy of the other program of ours comes to the front for the same start,
// and must end up below the copy of the program started again. Under a
// manager with two desktops, a running copy on the desktop not shown comes
// to the one shown.
//
// On a bare X server, where no window manager stacks the windows or moves
// the keyboard, the running copy comes to the front with the dialog it has
// open above it, and the keyboard goes to the dialog, or to the window when
// none is open; a dialog that closes leaves the keyboard to its window.
// Any window of the program that closes there, a dialog opened over another
// one, the help window, the question a close request asks while another
// program has the keyboard, leaves the keyboard to the window the person is
// left in.
#include "ScannerSimulator.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"
#include "XAtom.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Only a guard against a hang: every wait below ends as soon as the X server
// reports what it waits for. A run that has not seen it by then has failed.
constexpr std::chrono::seconds HangGuard(60);

// Well beyond the moment Qt keeps a window active after the keyboard has
// left it for another program's window.
constexpr std::chrono::milliseconds ActiveWindowGrace(1000);

// ICCCM window states.
constexpr std::uint32_t NormalState = 1, IconicState = 3;

// EWMH: the desktop of a window on every desktop; what a pager says of
// itself in its requests. NoDesktop stands for a property not set.
constexpr std::uint32_t AllDesktops = 0xFFFFFFFF, SourcePager = 2, NoDesktop = 0xFFFFFFFE;

// The test's own connection to its X server: it reads what the window
// manager publishes on the root window and on the programs' windows, or
// without a manager what the server itself shows, asks the manager for
// what a person would do with the mouse, and plays the person at the mouse
// and the keyboard.
class X11Session {
public:
    X11Session() : connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        protocols = InternAtom(connection, "WM_PROTOCOLS");
        ping = InternAtom(connection, "_NET_WM_PING");
        // Without a window manager, the top-level windows' mapping,
        // unmapping and restacking are what wake the waits.
        Watch(root, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    }

    ~X11Session() { xcb_disconnect(connection); }

    X11Session(const X11Session &) = delete;
    X11Session &operator=(const X11Session &) = delete;

    bool Connected() const { return root != XCB_WINDOW_NONE; }

    // Property changes of the window wake the waits, and whatever else
    // is asked for.
    void Watch(xcb_window_t window, std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE)
    {
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection);
    }

    // The keyboard's moves to and from the window wake the waits as well.
    void WatchFocus(xcb_window_t window)
    {
        Watch(window, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }

    // The same, and the keys that reach the window go to the key log.
    void WatchKeys(xcb_window_t window)
    {
        Watch(window, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                          XCB_EVENT_MASK_KEY_PRESS);
    }

    // The window manager's ping to a program's window, and its answer: once
    // it has come, the program has handled every event the X server sent
    // it before the ping, the showing of its windows among them. False
    // when no answer comes.
    bool Ping(xcb_window_t window)
    {
        // The answer goes to the root window, for whoever follows its
        // structure.
        Watch(root,
              XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        const std::uint32_t mark = ++pingsSent;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = mark;
        message.data.data32[2] = window;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
        return WaitFor([&] { return pingAnswered == mark; });
    }

    // The window the window is transient for, that owns it; none when it
    // names none.
    xcb_window_t TransientFor(xcb_window_t window)
    {
        const std::vector<std::uint32_t> owner = Cardinals(window, "WM_TRANSIENT_FOR");
        return owner.empty() ? xcb_window_t(XCB_WINDOW_NONE) : owner.front();
    }

    // The shown top-level windows with this title, whichever process they
    // are of, the lowest first.
    std::vector<xcb_window_t> ShownTitled(const std::string &title)
    {
        std::vector<xcb_window_t> windows;
        for (xcb_window_t window : ShownStacking())
            if (Text(window, "_NET_WM_NAME") == title)
                windows.push_back(window);
        return windows;
    }

    std::vector<std::uint32_t> Cardinals(xcb_window_t window, const char *property)
    {
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, window, InternAtom(connection, property),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    std::string Text(xcb_window_t window, const char *property)
    {
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, window, InternAtom(connection, property),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr);
        std::string text;
        if (reply && reply->format == 8)
            text.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        return text;
    }

    bool WindowManagerRuns() { return !Cardinals(root, "_NET_SUPPORTING_WM_CHECK").empty(); }

    xcb_window_t ActiveWindow()
    {
        const std::vector<std::uint32_t> active = Cardinals(root, "_NET_ACTIVE_WINDOW");
        return active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active.front();
    }

    // The managed window on top of all others.
    xcb_window_t TopWindow()
    {
        const std::vector<std::uint32_t> stacking = Cardinals(root, "_NET_CLIENT_LIST_STACKING");
        return stacking.empty() ? xcb_window_t(XCB_WINDOW_NONE) : stacking.back();
    }

    std::uint32_t WindowState(xcb_window_t window)
    {
        const std::vector<std::uint32_t> state = Cardinals(window, "WM_STATE");
        return state.empty() ? 0 : state.front();
    }

    bool IsMaximised(xcb_window_t window)
    {
        const std::vector<std::uint32_t> state = Cardinals(window, "_NET_WM_STATE");
        auto has = [&state](xcb_atom_t atom) {
            for (std::uint32_t value : state)
                if (value == atom)
                    return true;
            return false;
        };
        return has(InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT")) &&
               has(InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    }

    // The managed window of the process with this title; none while there
    // is none.
    xcb_window_t ProgramWindow(long processId, const std::string &title)
    {
        for (std::uint32_t window : Cardinals(root, "_NET_CLIENT_LIST")) {
            const std::vector<std::uint32_t> owner = Cardinals(window, "_NET_WM_PID");
            if (!owner.empty() && owner.front() == static_cast<std::uint32_t>(processId) &&
                Text(window, "_NET_WM_NAME") == title)
                return window;
        }
        return XCB_WINDOW_NONE;
    }

    // The window that has the keyboard.
    xcb_window_t Focus()
    {
        xcb_get_input_focus_reply_t *reply =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return focus;
    }

    // Whether the X server shows the window: it and every window it lies in
    // are mapped.
    bool IsShown(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }

    // The top-level windows the X server shows, the lowest first; without a
    // window manager these are the windows of the programs themselves.
    std::vector<xcb_window_t> ShownStacking()
    {
        std::vector<xcb_window_t> shown;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        if (!tree)
            return shown;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            if (IsShown(children[i]))
                shown.push_back(children[i]);
        std::free(tree);
        return shown;
    }

    // Where a shown top-level window stands among those shown, from the
    // bottom; -1 for one not shown.
    int StackingIndex(xcb_window_t window)
    {
        const std::vector<xcb_window_t> shown = ShownStacking();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == window)
                return static_cast<int>(i);
        return -1;
    }

    // The shown top-level windows of the process with this title, found
    // without a window manager's list, the lowest first.
    std::vector<xcb_window_t> ShownTopLevels(long processId, const std::string &title)
    {
        std::vector<xcb_window_t> windows;
        for (xcb_window_t window : ShownStacking()) {
            const std::vector<std::uint32_t> owner = Cardinals(window, "_NET_WM_PID");
            if (!owner.empty() && owner.front() == static_cast<std::uint32_t>(processId) &&
                Text(window, "_NET_WM_NAME") == title)
                windows.push_back(window);
        }
        return windows;
    }

    // The shown top-level window of the process with this title; none
    // while there is none.
    xcb_window_t ShownTopLevel(long processId, const std::string &title)
    {
        const std::vector<xcb_window_t> windows = ShownTopLevels(processId, title);
        return windows.empty() ? xcb_window_t(XCB_WINDOW_NONE) : windows.front();
    }

    // Whether a pop-up menu of the process is open: a shown top-level
    // window that no window manager frames.
    bool PopupShown(long processId)
    {
        for (xcb_window_t window : ShownStacking()) {
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
            const bool unframed = attributes && attributes->override_redirect;
            std::free(attributes);
            const std::vector<std::uint32_t> owner = Cardinals(window, "_NET_WM_PID");
            if (unframed && !owner.empty() && owner.front() == static_cast<std::uint32_t>(processId))
                return true;
        }
        return false;
    }

    // The width of the window.
    int Width(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        const int width = geometry ? geometry->width : 0;
        std::free(geometry);
        return width;
    }

    int ScreenWidth() const { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->width_in_pixels; }

    // Gives the window the keyboard, as a click into it does where a window
    // manager runs.
    void GiveKeyboard(xcb_window_t window)
    {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }

    // The desktop the window manager shows, and the one the window is on.
    std::uint32_t CurrentDesktop()
    {
        const std::vector<std::uint32_t> desktop = Cardinals(root, "_NET_CURRENT_DESKTOP");
        return desktop.empty() ? NoDesktop : desktop.front();
    }
    std::uint32_t Desktop(xcb_window_t window)
    {
        const std::vector<std::uint32_t> desktop = Cardinals(window, "_NET_WM_DESKTOP");
        return desktop.empty() ? NoDesktop : desktop.front();
    }
    std::uint32_t DesktopCount()
    {
        const std::vector<std::uint32_t> count = Cardinals(root, "_NET_NUMBER_OF_DESKTOPS");
        return count.empty() ? 0 : count.front();
    }

    // What a pager asks to move the window to a desktop.
    void MoveToDesktop(xcb_window_t window, std::uint32_t desktop)
    {
        SendToRoot(window, "_NET_WM_DESKTOP", {desktop, SourcePager});
    }

    bool IsManaged(xcb_window_t window)
    {
        for (std::uint32_t managed : Cardinals(root, "_NET_CLIENT_LIST"))
            if (managed == window)
                return true;
        return false;
    }

    // A plain window of the test's own that covers the whole screen.
    xcb_window_t ShowCover()
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        static const char title[] = "Cover";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof title - 1, title);
        xcb_map_window(connection, window);
        xcb_flush(connection);
        return window;
    }

    // The person clicks into the window, at the middle of its lower edge
    // (the status bar of the configuration program, the picture of the
    // launcher), through the X server's test extension as a real mouse
    // would. The window manager, which sees the click first, comes to the
    // front with it and takes its time as the last time the person worked;
    // it handles the click before any request that reaches it later.
    void Click(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        const int x = geometry ? geometry->width / 2 : 0, y = geometry ? geometry->height - 4 : 0;
        std::free(geometry);
        ClickAt(window, x, y);
    }

    // The person clicks at this point of the window.
    void ClickAt(xcb_window_t window, int x, int y)
    {
        RunTool({"mousemove", "--sync", "--window", QString::number(window), QString::number(x), QString::number(y),
                 "click", "1"});
    }

    // The person presses the key (xdotool's name, such as "alt+h"), which
    // goes to the window that has the keyboard.
    void Key(const char *key) { RunTool({"key", key}); }

    // What a window manager sends when the person closes the window with
    // its title bar's close button.
    void AskToClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = InternAtom(connection, "WM_PROTOCOLS");
        message.data.data32[0] = InternAtom(connection, "WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
    }

    // What the minimise button of the window's title bar asks.
    void Minimise(xcb_window_t window) { SendToRoot(window, "WM_CHANGE_STATE", {IconicState, 0, 0}); }

    // Waits until the condition holds, looking again at every change the X
    // server reports; false only when the hang guard ends the wait.
    bool WaitFor(const std::function<bool()> &condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + HangGuard;
        while (!condition()) {
            xcb_generic_event_t *event = NextEvent(giveUp);
            if (!event)
                return false;
            do {
                Record(event);
                std::free(event);
            } while ((event = xcb_poll_for_queued_event(connection)));
        }
        return true;
    }

    // Takes in the events the X server has sent so far.
    void TakeEvents()
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            Record(event);
            std::free(event);
        }
    }

    // The windows that the keyboard went to, in turn, as the X server
    // reported it to the windows watched for it since the log was cleared.
    std::vector<xcb_window_t> focusLog;
    // The windows watched for keys that a key reached, in turn.
    std::vector<xcb_window_t> keyLog;

private:
    void Record(const xcb_generic_event_t *event)
    {
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
            keyLog.push_back(reinterpret_cast<const xcb_key_press_event_t *>(event)->event);
            return;
        }
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (message->window == root && message->type == protocols && message->data.data32[0] == ping)
                pingAnswered = message->data.data32[1];
            return;
        }
        if ((event->response_type & 0x7F) != XCB_FOCUS_IN)
            return;
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        // The window itself took the keyboard, not one it holds or the one
        // under the pointer.
        const bool itself = focus->detail == XCB_NOTIFY_DETAIL_ANCESTOR ||
                            focus->detail == XCB_NOTIFY_DETAIL_INFERIOR || focus->detail == XCB_NOTIFY_DETAIL_NONLINEAR;
        if (focus->mode == XCB_NOTIFY_MODE_NORMAL && itself)
            focusLog.push_back(focus->event);
    }

    // The next event, once the X server has sent one; none when the
    // connection breaks or the hang guard's time has come.
    xcb_generic_event_t *NextEvent(std::chrono::steady_clock::time_point giveUp)
    {
        xcb_generic_event_t *event = xcb_poll_for_queued_event(connection);
        while (!event && !xcb_connection_has_error(connection)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return nullptr;
            pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&readable, 1, static_cast<int>(left.count()));
            event = xcb_poll_for_event(connection);
        }
        return event;
    }

    static void RunTool(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(XDOTOOL_PROGRAM, arguments);
        tool.waitForFinished(WaitWithoutLimitMs);
    }

    void SendToRoot(xcb_window_t window, const char *type, const std::vector<std::uint32_t> &data)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = InternAtom(connection, type);
        for (std::size_t i = 0; i < data.size() && i < 5; ++i)
            message.data.data32[i] = data[i];
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
    }

    xcb_connection_t *connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t ping = XCB_ATOM_NONE;
    std::uint32_t pingsSent = 0;
    std::uint32_t pingAnswered = 0;
};

enum class Program { Tarvik, Kestrova, Another };

const char *Title(Program program)
{
    return program == Program::Tarvik ? "Quillet Demo Scanner" : "Quillet";
}

// The real programs on an X server of the test's own, in a scratch working
// directory, under openbox or on the bare server. With scripted answers, no
// dialog waits for a person; without them, a dialog shows as it would to
// one.
class X11Programs {
public:
    // False with the reason where a tool the run needs is missing.
    static bool ToolsInstalled(bool windowManager, std::string &missing)
    {
        if (windowManager && std::string(OPENBOX_PROGRAM).empty())
            missing = "openbox is not installed";
        else if (std::string(XDOTOOL_PROGRAM).empty())
            missing = "xdotool is not installed";
        return missing.empty();
    }

    // Empty when the server, and the window manager if asked for, came
    // up; else what did not. A number of desktops starts the manager with
    // a configuration of the test's own that sets them up.
    std::string Begin(bool windowManager, bool scriptedAnswers, int desktops = 0)
    {
        answersScripted = scriptedAnswers;
        std::filesystem::create_directories(work.File("StyleSheetFiles"));
        std::filesystem::create_directories(work.File("UserFiles"));
        WriteFile(work.File("StyleSheetFiles/Demo.sss"), WithTrailer("; demo product\r\ncorvaneenbld=1\r\n"));
        WriteFile(work.File("StyleSheetFiles/Wrapper.wdf"), "Demo Scanner|Demo|0\r\n");
        display = std::make_unique<VirtualDisplay>(XVFB_PROGRAM);
        if (!display->Started())
            return "the X server did not start";
        session = std::make_unique<X11Session>();
        if (!session->Connected())
            return "no connection to the X server";
        if (!windowManager)
            return {};
        manager.setProcessEnvironment(Environment());
        manager.setStandardOutputFile(QProcess::nullDevice());
        manager.setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{"--sm-disable"};
        if (desktops > 0) {
            WriteFile(work.File("rc.xml"), "<?xml version=\"1.0\"?>\n"
                                           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                                           "  <desktops><number>" +
                                               std::to_string(desktops) +
                                               "</number><firstdesk>1</firstdesk></desktops>\n"
                                               "</openbox_config>\n");
            arguments << "--config-file" << QString::fromStdString(work.File("rc.xml"));
        }
        manager.start(OPENBOX_PROGRAM, arguments);
        if (!manager.waitForStarted(WaitWithoutLimitMs))
            return "the window manager did not start";
        if (!session->WaitFor([this] { return session->WindowManagerRuns(); }))
            return "the window manager did not come up";
        return {};
    }

    ~X11Programs()
    {
        for (QProcess *process : programs) {
            process->kill();
            process->waitForFinished(WaitWithoutLimitMs);
            delete process;
        }
        session.reset();
        if (manager.state() != QProcess::NotRunning) {
            manager.terminate();
            manager.waitForFinished(WaitWithoutLimitMs);
        }
        display.reset();
    }

    // Ends the window manager as a crash would, without a word to the X
    // server.
    void KillWindowManager()
    {
        manager.kill();
        manager.waitForFinished(WaitWithoutLimitMs);
    }

    X11Session &Session() { return *session; }

    // The path of a file in the working directory the programs start in.
    std::string WorkFile(const std::string &name) { return work.File(name); }

    // Puts a file into the working directory the programs start in.
    void WriteWorkFile(const std::string &name, const std::string &bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(work.File(name)).parent_path());
        WriteFile(work.File(name), bytes);
    }
    const std::vector<QProcess *> &Programs() const { return programs; }

    // The device of COM port 1 for the programs started from now on.
    void SetFirstPort(const std::string &device) { firstPort = device; }

    QProcess *Start(Program program)
    {
        auto *process = new QProcess();
        programs.push_back(process);
        process->setProcessEnvironment(Environment());
        process->setWorkingDirectory(QString::fromStdString(work.Path()));
        if (program == Program::Tarvik)
            process->start(QUILLET_S_PROGRAM, {"\"Demo Scanner\" \"Demo.sss\""});
        else
            process->start(KESTROVA_PROGRAM, QStringList{});
        EXPECT_TRUE(process->waitForStarted(WaitWithoutLimitMs));
        return process;
    }

    // Starts the program and waits until the window manager shows its main
    // window; a configuration program's window also until it is maximised,
    // as it is on its first activation, so that nothing of its own start
    // brings it up again later. None when that does not come.
    xcb_window_t StartShown(Program program)
    {
        const QProcess *process = Start(program);
        xcb_window_t window = XCB_WINDOW_NONE;
        if (!session->WaitFor([&] {
                window = session->ProgramWindow(process->processId(), Title(program));
                return window != XCB_WINDOW_NONE;
            }))
            return XCB_WINDOW_NONE;
        session->Watch(window);
        if (program == Program::Tarvik && !session->WaitFor([&] { return session->IsMaximised(window); }))
            return XCB_WINDOW_NONE;
        return window;
    }

    // The same on the bare server, where the configuration program
    // maximises its window itself.
    xcb_window_t StartShownWithoutWindowManager(Program program)
    {
        const QProcess *process = Start(program);
        xcb_window_t window = XCB_WINDOW_NONE;
        if (!session->WaitFor([&] {
                window = session->ShownTopLevel(process->processId(), Title(program));
                return window != XCB_WINDOW_NONE &&
                       (program != Program::Tarvik || session->Width(window) >= session->ScreenWidth());
            }))
            return XCB_WINDOW_NONE;
        session->WatchFocus(window);
        return window;
    }

    // The second start of the running program, which asks and ends.
    void StartAgain(Program program)
    {
        QProcess *second = Start(program);
        ASSERT_TRUE(second->waitForFinished(WaitWithoutLimitMs));
        EXPECT_EQ(second->exitCode(), 0);
        // Only the second start has ended.
        for (const QProcess *running : programs)
            EXPECT_EQ(running->state() == QProcess::NotRunning, running == second);
    }

private:
    // The programs run on the test's X server, in the scratch working
    // directory, with the runtime folder for their locks and sockets.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", QString::fromStdString(display->Display()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(work.File("config")));
        // The print dialog shows, as it does to a person.
        environment.remove("QUILLET_PRINT_PDF");
        if (answersScripted)
            environment.insert("QUILLET_DIALOG_SCRIPT", QString::fromStdString(work.File("answers.txt")));
        else
            environment.remove("QUILLET_DIALOG_SCRIPT");
        if (firstPort.empty())
            environment.remove("QUILLET_COM1");
        else
            environment.insert("QUILLET_COM1", QString::fromStdString(firstPort));
        return environment;
    }

    TempDir work;
    TempDir runtime;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<X11Session> session;
    QProcess manager;
    std::vector<QProcess *> programs;
    bool answersScripted = true;
    std::string firstPort;
};

// The running program, the window that covers it and has the focus (a
// window of the other program, which comes to the front for the broadcast
// as well, or a window of a program that is not one of ours), and whether
// the running program's window is minimised besides.
// The shown window of the first running program with the title that is
// not one of those open already, once it has the keyboard; none when that
// does not come.
xcb_window_t ShownWindowWithKeyboard(X11Programs &run, const char *title, const std::vector<xcb_window_t> &open)
{
    X11Session &session = run.Session();
    const long processId = run.Programs().front()->processId();
    xcb_window_t window = XCB_WINDOW_NONE;
    if (!session.WaitFor([&] {
            for (xcb_window_t shown : session.ShownTopLevels(processId, title))
                if (std::find(open.begin(), open.end(), shown) == open.end())
                    window = shown;
            return window != XCB_WINDOW_NONE;
        }))
        return XCB_WINDOW_NONE;
    session.WatchFocus(window);
    return session.WaitFor([&] { return session.Focus() == window; }) ? window : xcb_window_t(XCB_WINDOW_NONE);
}

struct FrontCase {
    const char *name;
    Program program;
    Program cover;
    bool minimised;
};

void PrintTo(const FrontCase &row, std::ostream *out)
{
    *out << row.name;
}

class X11FrontTest : public ::testing::TestWithParam<FrontCase> {
protected:
    void SetUp() override
    {
        std::string missing;
        if (!X11Programs::ToolsInstalled(true, missing))
            GTEST_SKIP() << missing;
        const std::string failed = run.Begin(true, true);
        ASSERT_TRUE(failed.empty()) << failed;
    }

    X11Programs run;
};

const FrontCase FrontCases[] = {
    // The launcher's window on top, the one the person worked in last.
    {"TarvikUnderKestrova", Program::Tarvik, Program::Kestrova, false},
    {"TarvikMinimised", Program::Tarvik, Program::Kestrova, true},
    // The configuration program's maximised window over the launcher.
    {"KestrovaUnderTarvik", Program::Kestrova, Program::Tarvik, false},
    // A window that does not come to the front for the broadcast.
    {"TarvikUnderAnotherProgram", Program::Tarvik, Program::Another, false},
    {"KestrovaUnderAnotherProgram", Program::Kestrova, Program::Another, false},
};

TEST_P(X11FrontTest, SecondStartBringsTheRunningCopyToTheFront)
{
    const FrontCase &row = GetParam();
    X11Session &session = run.Session();
    const xcb_window_t window = run.StartShown(row.program);
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE)) << "the running copy's window did not come up";
    xcb_window_t cover = XCB_WINDOW_NONE;
    if (row.cover == Program::Another) {
        cover = session.ShowCover();
        ASSERT_TRUE(session.WaitFor([&] { return session.IsManaged(cover); }));
    } else {
        cover = run.StartShown(row.cover);
        ASSERT_NE(cover, xcb_window_t(XCB_WINDOW_NONE)) << "the covering window did not come up";
    }
    // The person clicks into the covering window and so works there.
    session.Click(cover);
    ASSERT_TRUE(session.WaitFor([&] { return session.ActiveWindow() == cover && session.TopWindow() == cover; }));
    if (row.minimised) {
        session.Minimise(window);
        ASSERT_TRUE(session.WaitFor([&] { return session.WindowState(window) == IconicState; }));
    }

    run.StartAgain(row.program);
    EXPECT_TRUE(session.WaitFor([&] {
        return session.ActiveWindow() == window && session.TopWindow() == window &&
               session.WindowState(window) == NormalState;
    })) << "active "
        << session.ActiveWindow() << ", on top " << session.TopWindow() << ", running copy " << window;
}

INSTANTIATE_TEST_SUITE_P(RunningCopies, X11FrontTest, ::testing::ValuesIn(FrontCases),
                         [](const ::testing::TestParamInfo<FrontCase> &info) { return info.param.name; });

// A dialog that the person opens from the dialog open before it, with a key.
struct FurtherDialog {
    const char *key;
    const char *title;
};

// A modal dialog of a running program, and how the person opens it: a key
// or a click that opens the menu, then the item's key; once the dialog has
// closed, the key that opens the menu again from where the keyboard is in
// the window. Further dialogs may open over it in turn, among them one that
// Qt opens itself. The server may have had a window manager that has gone
// without a word, leaving the root window naming its check window.
struct DialogCase {
    const char *name;
    Program program;
    const char *dialogTitle; // none: no dialog open
    const char *menuKey;     // none: a click at menuClickX, menuClickY
    int menuClickX, menuClickY;
    const char *itemKey;
    const char *menuKeyAgain;
    bool windowManagerGone;
    std::vector<FurtherDialog> further;
};

void PrintTo(const DialogCase &row, std::ostream *out)
{
    *out << row.name;
}

// The configuration program's Help > About and Tools > Communicate, and
// the launcher's About box from its Info button (at 447, 368, 79 by 27),
// which keeps the keyboard in the window once the box has closed. From
// File > Print, Return opens the print dialog, whose printer's properties
// are a dialog Qt opens itself.
const DialogCase DialogCases[] = {
    {"TarvikAbout", Program::Tarvik, "Quillet", "alt+h", 0, 0, "a", "alt+h", false, {}},
    {"TarvikCommunicate", Program::Tarvik, "Communicate", "alt+t", 0, 0, "m", "alt+t", false, {}},
    {"KestrovaAbout", Program::Kestrova, "About Quillet", nullptr, 486, 381, "a", "space", false, {}},
    {"TarvikPrinterProperties",
     Program::Tarvik,
     "Print",
     "alt+f",
     0,
     0,
     "p",
     "alt+f",
     false,
     {{"Return", "Print"}, {"alt+r", "Printer Properties"}}},
};

const DialogCase AloneCases[] = {
    {"TarvikAlone", Program::Tarvik, nullptr, nullptr, 0, 0, nullptr, nullptr, false, {}},
    {"KestrovaAlone", Program::Kestrova, nullptr, nullptr, 0, 0, nullptr, nullptr, false, {}},
    {"TarvikAloneAfterAWindowManager", Program::Tarvik, nullptr, nullptr, 0, 0, nullptr, nullptr, true, {}},
};

// The running program's main window with the keyboard, as the person left
// it; none when it did not come up.
xcb_window_t StartWithKeyboard(X11Programs &run, Program program)
{
    const xcb_window_t window = run.StartShownWithoutWindowManager(program);
    if (window == XCB_WINDOW_NONE)
        return window;
    X11Session &session = run.Session();
    session.GiveKeyboard(window);
    return session.WaitFor([&] { return session.Focus() == window; }) ? window : xcb_window_t(XCB_WINDOW_NONE);
}

// Another program's window covers the screen, and the person clicks into
// it, where it takes the keyboard as a program does on a click; none when
// that does not come.
xcb_window_t CoverWithKeyboard(X11Programs &run)
{
    X11Session &session = run.Session();
    const xcb_window_t cover = session.ShowCover();
    session.WatchFocus(cover);
    if (!session.WaitFor([&] { return session.ShownStacking().back() == cover; }))
        return XCB_WINDOW_NONE;
    session.Click(cover);
    session.GiveKeyboard(cover);
    return session.WaitFor([&] { return session.Focus() == cover; }) ? cover : xcb_window_t(XCB_WINDOW_NONE);
}

// The programs on an X server without a window manager.
// A test of its own X server with no window manager.
template <typename Case> class X11BareTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        std::string missing;
        if (!X11Programs::ToolsInstalled(false, missing))
            GTEST_SKIP() << missing;
        const std::string failed = run.Begin(false, false);
        ASSERT_TRUE(failed.empty()) << failed;
    }

    X11Programs run;
};

class X11BareDisplayTest : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override
    {
        const bool windowManagerGone = GetParam().windowManagerGone;
        std::string missing;
        if (!X11Programs::ToolsInstalled(windowManagerGone, missing))
            GTEST_SKIP() << missing;
        const std::string failed = run.Begin(windowManagerGone, false);
        ASSERT_TRUE(failed.empty()) << failed;
        if (windowManagerGone) {
            run.KillWindowManager();
            ASSERT_TRUE(run.Session().WindowManagerRuns()) << "the root window no longer names a check window";
        }
    }

    // Opens the row's dialog from the window with the keyboard; the
    // dialog's window once it has the keyboard, none when it does not come.
    xcb_window_t OpenDialog(const DialogCase &row, xcb_window_t window, const char *menuKey)
    {
        X11Session &session = run.Session();
        const long processId = run.Programs().front()->processId();
        if (menuKey)
            session.Key(menuKey);
        else
            session.ClickAt(window, row.menuClickX, row.menuClickY);
        if (!session.WaitFor([&] { return session.PopupShown(processId); }))
            return XCB_WINDOW_NONE;
        session.Key(row.itemKey);
        return DialogWithKeyboard(row.dialogTitle, {});
    }

    // Opens the further dialog from the one with the keyboard, the
    // dialogs open so far given; its window once it has the keyboard.
    xcb_window_t OpenFurtherDialog(const FurtherDialog &further, const std::vector<xcb_window_t> &open)
    {
        run.Session().Key(further.key);
        return DialogWithKeyboard(further.title, open);
    }

    // The row's dialog and the further ones, opened in turn from the window
    // with the keyboard: their windows, the first opened first, once the
    // last has the keyboard; empty when one does not come.
    std::vector<xcb_window_t> OpenDialogs(const DialogCase &row, xcb_window_t window)
    {
        std::vector<xcb_window_t> open{OpenDialog(row, window, row.menuKey)};
        for (const FurtherDialog &further : row.further) {
            if (open.back() == XCB_WINDOW_NONE)
                break;
            open.push_back(OpenFurtherDialog(further, open));
        }
        if (open.back() == XCB_WINDOW_NONE)
            return {};
        return open;
    }

    X11Programs run;

private:
    xcb_window_t DialogWithKeyboard(const char *title, const std::vector<xcb_window_t> &open)
    {
        return ShownWindowWithKeyboard(run, title, open);
    }
};

class X11BareFrontTest : public X11BareDisplayTest {};

// The running copy lies under another program's window, which has the
// keyboard. It comes up with the keyboard; the dialogs it has open come up
// above it, each above the one it was opened from, and the last keeps the
// keyboard.
TEST_P(X11BareFrontTest, SecondStartBringsTheRunningCopyToTheFrontWithTheKeyboard)
{
    const DialogCase &row = GetParam();
    X11Session &session = run.Session();
    const xcb_window_t window = StartWithKeyboard(run, row.program);
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE)) << "the running copy's window did not come up";
    std::vector<xcb_window_t> dialogs;
    if (row.dialogTitle) {
        dialogs = OpenDialogs(row, window);
        ASSERT_FALSE(dialogs.empty()) << "the dialogs did not come up";
    }
    const xcb_window_t cover = CoverWithKeyboard(run);
    ASSERT_NE(cover, xcb_window_t(XCB_WINDOW_NONE)) << "the cover did not take the keyboard";

    run.StartAgain(row.program);
    std::vector<xcb_window_t> stacked{cover, window};
    stacked.insert(stacked.end(), dialogs.begin(), dialogs.end());
    EXPECT_TRUE(session.WaitFor([&] {
        for (std::size_t i = 1; i < stacked.size(); ++i)
            if (session.StackingIndex(stacked[i]) <= session.StackingIndex(stacked[i - 1]))
                return false;
        return session.Focus() == stacked.back() && session.ShownStacking().back() == stacked.back();
    })) << "keyboard "
        << session.Focus() << ", on top " << session.ShownStacking().back() << ", running copy " << window
        << ", its last dialog " << stacked.back();
}

INSTANTIATE_TEST_SUITE_P(Alone, X11BareFrontTest, ::testing::ValuesIn(AloneCases),
                         [](const ::testing::TestParamInfo<DialogCase> &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(OpenDialogs, X11BareFrontTest, ::testing::ValuesIn(DialogCases),
                         [](const ::testing::TestParamInfo<DialogCase> &info) { return info.param.name; });

class X11BareDialogTest : public X11BareDisplayTest {};

// With the keyboard on the last dialog, Esc closes it; the keyboard is back
// in the window or dialog it was opened from, where the keys open it again.
TEST_P(X11BareDialogTest, DialogClosedWithEscapeLeavesTheKeyboardToItsWindow)
{
    const DialogCase &row = GetParam();
    X11Session &session = run.Session();
    const xcb_window_t window = StartWithKeyboard(run, row.program);
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE)) << "the running copy's window did not come up";
    std::vector<xcb_window_t> dialogs = OpenDialogs(row, window);
    ASSERT_FALSE(dialogs.empty()) << "the dialogs did not come up";
    const xcb_window_t closing = dialogs.back();
    dialogs.pop_back();
    const xcb_window_t opener = dialogs.empty() ? window : dialogs.back();

    session.Key("Escape");
    EXPECT_TRUE(session.WaitFor([&] { return !session.IsShown(closing) && session.Focus() == opener; }))
        << "keyboard " << session.Focus() << ", opened from " << opener;
    const xcb_window_t again = row.further.empty() ? OpenDialog(row, window, row.menuKeyAgain)
                                                   : OpenFurtherDialog(row.further.back(), dialogs);
    EXPECT_NE(again, xcb_window_t(XCB_WINDOW_NONE)) << "the keys did not reach the window";
}

INSTANTIATE_TEST_SUITE_P(OpenDialogs, X11BareDialogTest, ::testing::ValuesIn(DialogCases),
                         [](const ::testing::TestParamInfo<DialogCase> &info) { return info.param.name; });

// A step of the person from the window with the keyboard: a key, or a click
// at a point of that window; it opens a menu, a window of the program with
// this title that takes the keyboard, or nothing the X server shows.
struct PersonStep {
    const char *key; // none: a click at x, y
    int x, y;
    bool opensMenu;
    const char *opens;
};

// Windows opened in turn from the main window, the last one closed with a
// key, or with a click into it; the window that must have the keyboard then
// (0 the main window, k the k-th opened), and a key that shows the keys
// reach it: it closes that window, or opens a menu of the main window. A
// scanner may answer on COM 1.
struct HeirCase {
    const char *name;
    std::vector<PersonStep> steps;
    const char *closeKey;
    std::size_t heir;
    const char *proofKey;
    bool scanner = false;
    int closeX = 0, closeY = 0; // where the close is clicked without a key
};

void PrintTo(const HeirCase &row, std::ostream *out)
{
    *out << row.name;
}

// The ADF Rules tab, its first action panel's action dialog, and that
// dialog's ASCII button, which opens the special character picker over it.
const std::vector<PersonStep> PickerSteps = {
    {"alt+d", 0, 0, false, nullptr},
    {nullptr, 400, 307, false, "Quillet - Action 1 of Rule 1 details"},
    {nullptr, 28, 13, false, "Quillet - Special Character Selection"},
};

// Tools > Communicate, Read Current Values From Device (at 218, 161), OK:
// the dialog goes while the scanner is read, then the program asks whether
// to save what came (only after a read that succeeded), and Yes opens Save
// As, whose parent is the main window.
const std::vector<PersonStep> SaveAfterReadSteps = {
    {"alt+t", 0, 0, true, nullptr},      {"m", 0, 0, false, "Communicate"},
    {nullptr, 218, 161, false, nullptr}, {"Return", 0, 0, false, "Read from device"},
    {"Return", 0, 0, false, "Save As"},
};

const HeirCase HeirCases[] = {
    // The picker's parent is the main window, which the action dialog
    // still blocks.
    {"PickerClosedWithEscape", PickerSteps, "Escape", 1, "Escape"},
    {"PickerClosedWithOK", PickerSteps, "Return", 1, "Escape"},
    // The help window is no dialog: nobody owns it.
    {"HelpFromTheMainWindow", {{"F1", 0, 0, false, "Quillet Help - File Info Tab"}}, "Escape", 0, "alt+h"},
    {"HelpFromCommunicate",
     {{"alt+t", 0, 0, true, nullptr},
      {"m", 0, 0, false, "Communicate"},
      {"F1", 0, 0, false, "Quillet Help - Communicate"}},
     "Escape",
     1,
     "Escape"},
    // Once Save As has gone, with Esc or its Cancel button (at 240, 15), so
    // has the read's run and its dialog: the person is back in the main
    // window.
    {"SaveAsAfterAReadClosedWithEscape", SaveAfterReadSteps, "Escape", 0, "alt+h", true},
    {"SaveAsAfterAReadCancelled", SaveAfterReadSteps, nullptr, 0, "alt+h", true, 240, 15},
};

// A help file of two topics, and a style sheet of a product without an ADF
// budget, whose action dialog opens on any action panel.
void WriteHeirFiles(X11Programs &run)
{
    run.WriteWorkFile("HelpFiles/QUILLET.HLP", "[23] File Info Tab\r\nThe file's name, date and notes.\r\n"
                                               "[32] Communicate\r\nReading and writing the scanner's settings.\r\n");
    run.WriteWorkFile("StyleSheetFiles/Demo.sss", WithTrailer("; demo product\r\ngeneric\r\ncorvaneenbld=1\r\n"));
}

class X11BareKeyboardTest : public X11BareTest<HeirCase> {
protected:
    void SetUp() override
    {
        X11BareTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteHeirFiles(run);
    }

    xcb_window_t WindowWithKeyboard(const char *title, const std::vector<xcb_window_t> &open)
    {
        return ShownWindowWithKeyboard(run, title, open);
    }

    // Takes the steps from the main window: the windows they opened, the
    // main window first, the last opened last; empty when one did not come.
    std::vector<xcb_window_t> TakeSteps(xcb_window_t window, const std::vector<PersonStep> &steps)
    {
        X11Session &session = run.Session();
        const long processId = run.Programs().front()->processId();
        std::vector<xcb_window_t> open{window};
        for (const PersonStep &step : steps) {
            if (step.key)
                session.Key(step.key);
            else
                session.ClickAt(open.back(), step.x, step.y);
            if (step.opensMenu && !session.WaitFor([&] { return session.PopupShown(processId); }))
                return {};
            if (step.opens) {
                open.push_back(WindowWithKeyboard(step.opens, open));
                if (open.back() == XCB_WINDOW_NONE)
                    return {};
            }
        }
        return open;
    }

    // Whether the proof key reached the window: it closed it, or opened a
    // menu of the main window.
    bool KeyReached(xcb_window_t window, bool mainWindow, const char *key)
    {
        X11Session &session = run.Session();
        const long processId = run.Programs().front()->processId();
        session.Key(key);
        if (mainWindow)
            return session.WaitFor([&] { return session.PopupShown(processId); });
        return session.WaitFor([&] { return !session.IsShown(window); });
    }
};

// The last window opened closes with a key; the keyboard is in the window
// the person is left in, which the next key reaches.
TEST_P(X11BareKeyboardTest, WindowClosedLeavesTheKeyboardWhereThePersonIsLeft)
{
    const HeirCase &row = GetParam();
    X11Session &session = run.Session();
    sim::PtySimulator scanner;
    if (row.scanner) {
        ASSERT_TRUE(scanner.Start()) << "no pseudo-terminal for the scanner";
        run.SetFirstPort(scanner.SlavePath());
    }
    const xcb_window_t window = StartWithKeyboard(run, Program::Tarvik);
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE)) << "the program's window did not come up";
    const std::vector<xcb_window_t> open = TakeSteps(window, row.steps);
    ASSERT_FALSE(open.empty()) << "the windows did not come up";
    const xcb_window_t closing = open.back();
    const xcb_window_t heir = open.at(row.heir);

    session.TakeEvents();
    session.focusLog.clear();
    if (row.closeKey)
        session.Key(row.closeKey);
    else
        session.ClickAt(closing, row.closeX, row.closeY);
    EXPECT_TRUE(session.WaitFor([&] { return !session.IsShown(closing) && session.Focus() == heir; }))
        << "keyboard " << session.Focus() << ", the window the person is left in " << heir;
    // Straight there: a window that a dialog still open blocks cannot use
    // the keys, and whether the program's own request passes them on
    // depends on how soon it makes it.
    session.TakeEvents();
    for (xcb_window_t focused : session.focusLog)
        EXPECT_TRUE(focused == heir || std::find(open.begin(), open.end(), focused) == open.end())
            << "the keyboard went to " << focused << " on its way to " << heir;
    EXPECT_TRUE(KeyReached(heir, row.heir == 0, row.proofKey)) << "the keys did not reach the window";
}

INSTANTIATE_TEST_SUITE_P(NestedWindows, X11BareKeyboardTest, ::testing::ValuesIn(HeirCases),
                         [](const ::testing::TestParamInfo<HeirCase> &info) { return info.param.name; });

// A close request from outside while another program has the keyboard: the
// save question comes up with the keyboard, and after Cancel the keyboard
// stays in the program, in its main window, which the person is left in.
TEST_F(X11BareKeyboardTest, CloseQuestionCancelledLeavesTheKeyboardToTheMainWindow)
{
    X11Session &session = run.Session();
    const xcb_window_t window = StartWithKeyboard(run, Program::Tarvik);
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE)) << "the program's window did not come up";
    const xcb_window_t cover = CoverWithKeyboard(run);
    ASSERT_NE(cover, xcb_window_t(XCB_WINDOW_NONE)) << "the cover did not take the keyboard";
    // The person has worked in the other program a while before the close
    // request comes. Qt keeps its window active for a moment after the
    // keyboard has left, in case it comes straight back; a question opened
    // within that moment belongs to the main window, one opened later to no
    // window. The pause only lets that moment pass, so that the test meets
    // the case a person meets: the result never depends on it.
    std::this_thread::sleep_for(ActiveWindowGrace);

    session.AskToClose(window);
    const xcb_window_t question = WindowWithKeyboard("Save File", {});
    ASSERT_NE(question, xcb_window_t(XCB_WINDOW_NONE)) << "the save question did not come up with the keyboard";
    session.Key("Escape");
    EXPECT_TRUE(session.WaitFor([&] { return !session.IsShown(question) && session.Focus() == window; }))
        << "keyboard " << session.Focus() << ", the main window " << window;
    EXPECT_TRUE(KeyReached(window, true, "alt+h")) << "the keys did not reach the main window";
}

// Holds the scanner's answers back from the start until let go.
class ScannerHold {
public:
    explicit ScannerHold(sim::PtySimulator &scanner)
    {
        std::promise<void> held;
        std::future<void> holding = held.get_future();
        std::future<void> letGo = released.get_future();
        thread = std::thread([&scanner, &held, letGo = std::move(letGo)]() mutable {
            scanner.WithEngine([&](auto &) {
                held.set_value();
                letGo.wait();
            });
        });
        holding.wait();
    }

    ~ScannerHold()
    {
        LetGo();
        thread.join();
    }

    ScannerHold(const ScannerHold &) = delete;
    ScannerHold &operator=(const ScannerHold &) = delete;

    void LetGo()
    {
        if (!letGone) {
            letGone = true;
            released.set_value();
        }
    }

private:
    std::promise<void> released;
    bool letGone = false;
    std::thread thread;
};

// Tools > Communicate and Read Current Values From Device, at 218, 161.
const std::vector<PersonStep> ReadChosenSteps = {
    {"alt+t", 0, 0, true, nullptr},
    {"m", 0, 0, false, "Communicate"},
    {nullptr, 218, 161, false, nullptr},
};

// The person starts a read and, while the scanner takes its time, works in
// another program. The read's end comes up with a box, the question whether
// to save what came or the word that the read failed: it belongs to the
// main window, the keyboard stays where the person types, so that a space
// meant for the other program does not answer the box unseen, and once
// the box has been closed (as a window manager closes it) the keyboard is
// still there.
TEST_F(X11BareKeyboardTest, BoxAtARunsEndLeavesTheKeyboardWithTheProgramThePersonTypesIn)
{
    X11Session &session = run.Session();
    sim::PtySimulator scanner;
    ASSERT_TRUE(scanner.Start()) << "no pseudo-terminal for the scanner";
    run.SetFirstPort(scanner.SlavePath());
    const xcb_window_t window = StartWithKeyboard(run, Program::Tarvik);
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE)) << "the program's window did not come up";
    const std::vector<xcb_window_t> open = TakeSteps(window, ReadChosenSteps);
    ASSERT_FALSE(open.empty()) << "the Communicate dialog did not come up";
    const xcb_window_t communicate = open.back();

    ScannerHold hold(scanner);
    session.Key("Return");
    ASSERT_TRUE(session.WaitFor([&] { return !session.IsShown(communicate); })) << "the read did not begin";
    const xcb_window_t cover = CoverWithKeyboard(run);
    ASSERT_NE(cover, xcb_window_t(XCB_WINDOW_NONE)) << "the cover did not take the keyboard";
    session.WatchKeys(cover);
    hold.LetGo();

    const long processId = run.Programs().front()->processId();
    xcb_window_t box = XCB_WINDOW_NONE;
    ASSERT_TRUE(session.WaitFor([&] {
        for (const char *title : {"Read from device", "Error"})
            for (xcb_window_t shown : session.ShownTopLevels(processId, title))
                box = shown;
        return box != XCB_WINDOW_NONE;
    })) << "no box came at the read's end";
    session.WatchFocus(box);
    // The program has handled the box's showing, and with it any request
    // of its own for the keyboard.
    ASSERT_TRUE(session.Ping(box)) << "the program did not answer";
    EXPECT_EQ(session.Focus(), cover) << "the box took the keyboard";
    EXPECT_EQ(session.TransientFor(box), window) << "the box does not belong to the main window";

    session.keyLog.clear();
    session.Key("space");
    EXPECT_TRUE(session.WaitFor([&] { return !session.keyLog.empty() || !session.IsShown(box); }));
    EXPECT_EQ(session.keyLog, std::vector<xcb_window_t>{cover}) << "the space did not reach the other program";
    ASSERT_TRUE(session.IsShown(box)) << "the space answered the box";

    session.AskToClose(box);
    ASSERT_TRUE(session.WaitFor([&] { return !session.IsShown(box); })) << "the box did not close";
    ASSERT_TRUE(session.Ping(window)) << "the program did not answer";
    EXPECT_EQ(session.Focus(), cover) << "the keyboard left the other program";
}

// How the program the launcher started ends: closed by the person (its
// window's close, then No to the save question), or without a word.
struct EndCase {
    const char *name;
    bool closedByThePerson;
};

void PrintTo(const EndCase &row, std::ostream *out)
{
    *out << row.name;
}

const EndCase EndCases[] = {
    {"ClosedByThePerson", true},
    {"EndedWithoutAWord", false},
};

class X11BareEndTest : public X11BareTest<EndCase> {};

// The launcher starts the configuration program with its OK button (at 318,
// 135, 78 by 27), which comes up with the keyboard. When it ends, its
// windows take the keyboard with them: it goes back to the launcher, where
// the person is left, not to the root window, where keys reach the launcher
// only while the mouse pointer is over it.
TEST_P(X11BareEndTest, TheKeyboardGoesBackToTheLauncherWhenTheProgramItStartedEnds)
{
    const EndCase &row = GetParam();
    X11Session &session = run.Session();
    run.WriteWorkFile("QuilletS.exe", std::string("#!/bin/sh\nexec \"") + QUILLET_S_PROGRAM + "\" \"$@\"\n");
    std::filesystem::permissions(run.WorkFile("QuilletS.exe"), std::filesystem::perms::owner_all);
    const xcb_window_t launcher = StartWithKeyboard(run, Program::Kestrova);
    ASSERT_NE(launcher, xcb_window_t(XCB_WINDOW_NONE)) << "the launcher's window did not come up";

    session.ClickAt(launcher, 357, 148);
    xcb_window_t started = XCB_WINDOW_NONE;
    ASSERT_TRUE(session.WaitFor([&] {
        const std::vector<xcb_window_t> shown = session.ShownTitled(Title(Program::Tarvik));
        started = shown.empty() ? xcb_window_t(XCB_WINDOW_NONE) : shown.front();
        return started != XCB_WINDOW_NONE && session.Width(started) >= session.ScreenWidth();
    })) << "the configuration program did not come up";
    session.WatchFocus(started);
    ASSERT_TRUE(session.WaitFor([&] { return session.Focus() == started; }))
        << "the configuration program did not take the keyboard";
    const std::vector<std::uint32_t> processId = session.Cardinals(started, "_NET_WM_PID");
    ASSERT_FALSE(processId.empty());

    if (row.closedByThePerson) {
        session.AskToClose(started);
        xcb_window_t question = XCB_WINDOW_NONE;
        ASSERT_TRUE(session.WaitFor([&] {
            const std::vector<xcb_window_t> shown = session.ShownTitled("Save File");
            question = shown.empty() ? xcb_window_t(XCB_WINDOW_NONE) : shown.front();
            return question != XCB_WINDOW_NONE || !session.IsShown(started);
        }));
        if (question != XCB_WINDOW_NONE) {
            session.WatchFocus(question);
            ASSERT_TRUE(session.WaitFor([&] { return session.Focus() == question; }));
            session.Key("alt+n");
        }
    } else {
        ASSERT_EQ(::kill(static_cast<pid_t>(processId.front()), SIGKILL), 0);
    }
    EXPECT_TRUE(session.WaitFor([&] { return !session.IsShown(started) && session.Focus() == launcher; }))
        << "keyboard " << session.Focus() << ", the launcher's window " << launcher;
}

INSTANTIATE_TEST_SUITE_P(Ends, X11BareEndTest, ::testing::ValuesIn(EndCases),
                         [](const ::testing::TestParamInfo<EndCase> &info) { return info.param.name; });

// A program started while the keyboard is in another window: the launcher's,
// which started it, or another program's.
struct StartCase {
    const char *name;
    Program started;
    Program before;
};

void PrintTo(const StartCase &row, std::ostream *out)
{
    *out << row.name;
}

const StartCase StartCases[] = {
    {"TarvikFromKestrova", Program::Tarvik, Program::Kestrova},
    {"KestrovaOverAnotherProgram", Program::Kestrova, Program::Another},
};

class X11BareStartTest : public X11BareTest<StartCase> {};

// Where no window manager gives a new window the keyboard, the program's
// window takes it as it comes up: the keys the person types next go to
// the program just started, not to the window under it.
TEST_P(X11BareStartTest, AProgramStartedTakesTheKeyboard)
{
    const StartCase &row = GetParam();
    X11Session &session = run.Session();
    const xcb_window_t before =
        row.before == Program::Another ? CoverWithKeyboard(run) : StartWithKeyboard(run, row.before);
    ASSERT_NE(before, xcb_window_t(XCB_WINDOW_NONE)) << "the window the person works in did not come up";

    const xcb_window_t window = run.StartShownWithoutWindowManager(row.started);
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE)) << "the program's window did not come up";
    EXPECT_TRUE(session.WaitFor([&] { return session.Focus() == window; }))
        << "keyboard " << session.Focus() << ", the program's window " << window << ", before it " << before;
}

INSTANTIATE_TEST_SUITE_P(Starts, X11BareStartTest, ::testing::ValuesIn(StartCases),
                         [](const ::testing::TestParamInfo<StartCase> &info) { return info.param.name; });

// A running copy on a desktop of its own while the window manager shows
// another one, with a dialog open or not; or on every desktop.
struct DesktopCase {
    const char *name;
    Program program;
    bool aboutOpen;
    bool onEveryDesktop;
};

void PrintTo(const DesktopCase &row, std::ostream *out)
{
    *out << row.name;
}

const DesktopCase DesktopCases[] = {
    {"TarvikOnTheOtherDesktop", Program::Tarvik, false, false},
    {"TarvikWithItsAboutOnTheOtherDesktop", Program::Tarvik, true, false},
    {"KestrovaOnTheOtherDesktop", Program::Kestrova, false, false},
    // Shown wherever the person is: it stays on every desktop.
    {"TarvikOnEveryDesktop", Program::Tarvik, false, true},
};

class X11DesktopFrontTest : public ::testing::TestWithParam<DesktopCase> {
protected:
    void SetUp() override
    {
        std::string missing;
        if (!X11Programs::ToolsInstalled(true, missing))
            GTEST_SKIP() << missing;
        // Two desktops, the first one shown.
        const std::string failed = run.Begin(true, false, 2);
        ASSERT_TRUE(failed.empty()) << failed;
        X11Session &session = run.Session();
        ASSERT_TRUE(session.WaitFor([&] { return session.DesktopCount() == 2 && session.CurrentDesktop() == 0; }))
            << session.DesktopCount() << " desktops, desktop " << session.CurrentDesktop() << " shown";
    }

    X11Programs run;
};

TEST_P(X11DesktopFrontTest, SecondStartBringsTheRunningCopyToTheDesktopShown)
{
    const DesktopCase &row = GetParam();
    X11Session &session = run.Session();
    const xcb_window_t window = run.StartShown(row.program);
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE)) << "the running copy's window did not come up";
    const long processId = run.Programs().front()->processId();
    xcb_window_t dialog = XCB_WINDOW_NONE;
    if (row.aboutOpen) {
        ASSERT_TRUE(session.WaitFor([&] { return session.ActiveWindow() == window; }));
        session.Key("alt+h");
        ASSERT_TRUE(session.WaitFor([&] { return session.PopupShown(processId); }));
        session.Key("a");
        ASSERT_TRUE(session.WaitFor([&] {
            dialog = session.ProgramWindow(processId, "Quillet");
            return dialog != XCB_WINDOW_NONE && session.ActiveWindow() == dialog;
        }));
        session.Watch(dialog);
    }
    std::vector<xcb_window_t> windows{window};
    if (dialog != XCB_WINDOW_NONE)
        windows.push_back(dialog);
    const std::uint32_t away = row.onEveryDesktop ? AllDesktops : 1;
    for (xcb_window_t shown : windows)
        session.MoveToDesktop(shown, away);
    ASSERT_TRUE(session.WaitFor([&] {
        for (xcb_window_t shown : windows)
            if (session.Desktop(shown) != away || session.IsShown(shown) != row.onEveryDesktop)
                return false;
        return true;
    })) << "the running copy did not go to desktop "
        << away;

    run.StartAgain(row.program);
    const xcb_window_t active = dialog != XCB_WINDOW_NONE ? dialog : window;
    EXPECT_TRUE(session.WaitFor([&] {
        for (xcb_window_t shown : windows) {
            const std::uint32_t desktop = session.Desktop(shown);
            if (!session.IsShown(shown) || desktop != (row.onEveryDesktop ? AllDesktops : session.CurrentDesktop()))
                return false;
        }
        return session.ActiveWindow() == active;
    })) << "shown desktop "
        << session.CurrentDesktop() << ", the window's " << session.Desktop(window) << ", active "
        << session.ActiveWindow() << ", running copy " << window << ", its dialog " << dialog;
}

INSTANTIATE_TEST_SUITE_P(RunningCopies, X11DesktopFrontTest, ::testing::ValuesIn(DesktopCases),
                         [](const ::testing::TestParamInfo<DesktopCase> &info) { return info.param.name; });

} // namespace
