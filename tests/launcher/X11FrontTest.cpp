// A second start of a program brings the running copy to the front, on a
// real X server of the test's own with a real window manager (openbox). The
// running copy lies under the window the person clicked into last, or is
// minimised besides; the second start is the real program's own. A running
// copy of the other program of ours comes to the front for the same start,
// and must end up below the copy of the program started again.
#include "TestSupport.h"
#include "VirtualDisplay.h"
#include "XAtom.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <poll.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Only a guard against a hang: every wait below ends as soon as the X server
// reports what it waits for. A run that has not seen it by then has failed.
constexpr std::chrono::seconds HangGuard(60);

// ICCCM window states.
constexpr std::uint32_t NormalState = 1, IconicState = 3;

// The test's own connection to its X server: it reads what the window
// manager publishes on the root window and on the programs' windows, and
// asks the manager for what a person would do with the mouse.
class X11Session {
public:
    X11Session() : connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        Watch(root);
    }

    ~X11Session() { xcb_disconnect(connection); }

    X11Session(const X11Session &) = delete;
    X11Session &operator=(const X11Session &) = delete;

    bool Connected() const { return root != XCB_WINDOW_NONE; }

    // Property changes of the window wake the waits.
    void Watch(xcb_window_t window)
    {
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection);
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
        QProcess tool;
        tool.start(XDOTOOL_PROGRAM, {"mousemove", "--sync", "--window", QString::number(window), QString::number(x),
                                     QString::number(y), "click", "1"});
        tool.waitForFinished(WaitWithoutLimitMs);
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
            do
                std::free(event);
            while ((event = xcb_poll_for_queued_event(connection)));
        }
        return true;
    }

private:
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
};

enum class Program { Tarvik, Kestrova, Another };

// The running program, the window that covers it and has the focus (a
// window of the other program, which comes to the front for the broadcast
// as well, or a window of a program that is not one of ours), and whether
// the running program's window is minimised besides.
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
        if (std::string(OPENBOX_PROGRAM).empty())
            GTEST_SKIP() << "openbox is not installed";
        if (std::string(XDOTOOL_PROGRAM).empty())
            GTEST_SKIP() << "xdotool is not installed";
        std::filesystem::create_directories(work.File("StyleSheetFiles"));
        std::filesystem::create_directories(work.File("UserFiles"));
        WriteFile(work.File("StyleSheetFiles/Demo.sss"), WithTrailer("; demo product\r\ncorvaneenbld=1\r\n"));
        WriteFile(work.File("StyleSheetFiles/Wrapper.wdf"), "Demo Scanner|Demo|0\r\n");
        display = std::make_unique<VirtualDisplay>(XVFB_PROGRAM);
        ASSERT_TRUE(display->Started()) << "the X server did not start";
        session = std::make_unique<X11Session>();
        ASSERT_TRUE(session->Connected());
        windowManager.setProcessEnvironment(Environment());
        windowManager.setStandardOutputFile(QProcess::nullDevice());
        windowManager.setStandardErrorFile(QProcess::nullDevice());
        windowManager.start(OPENBOX_PROGRAM, {"--sm-disable"});
        ASSERT_TRUE(windowManager.waitForStarted(WaitWithoutLimitMs));
        ASSERT_TRUE(session->WaitFor([this] { return session->WindowManagerRuns(); }))
            << "the window manager did not come up";
    }

    void TearDown() override
    {
        for (QProcess *process : programs) {
            process->kill();
            process->waitForFinished(WaitWithoutLimitMs);
            delete process;
        }
        session.reset();
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            windowManager.waitForFinished(WaitWithoutLimitMs);
        }
        display.reset();
    }

    // The programs run on the test's X server, in the scratch working
    // directory, with the runtime folder for their locks and sockets.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", QString::fromStdString(display->Display()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(work.File("config")));
        environment.insert("QUILLET_DIALOG_SCRIPT", QString::fromStdString(work.File("answers.txt")));
        return environment;
    }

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
        const std::string title = program == Program::Tarvik ? "Quillet Demo Scanner" : "Quillet";
        xcb_window_t window = XCB_WINDOW_NONE;
        if (!session->WaitFor([&] {
                window = session->ProgramWindow(process->processId(), title);
                return window != XCB_WINDOW_NONE;
            }))
            return XCB_WINDOW_NONE;
        session->Watch(window);
        if (program == Program::Tarvik && !session->WaitFor([&] { return session->IsMaximised(window); }))
            return XCB_WINDOW_NONE;
        return window;
    }

    TempDir work;
    TempDir runtime;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<X11Session> session;
    QProcess windowManager;
    std::vector<QProcess *> programs;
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
    const xcb_window_t window = StartShown(row.program);
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE)) << "the running copy's window did not come up";
    xcb_window_t cover = XCB_WINDOW_NONE;
    if (row.cover == Program::Another) {
        cover = session->ShowCover();
        ASSERT_TRUE(session->WaitFor([&] { return session->IsManaged(cover); }));
    } else {
        cover = StartShown(row.cover);
        ASSERT_NE(cover, xcb_window_t(XCB_WINDOW_NONE)) << "the covering window did not come up";
    }
    // The person clicks into the covering window and so works there.
    session->Click(cover);
    ASSERT_TRUE(session->WaitFor([&] { return session->ActiveWindow() == cover && session->TopWindow() == cover; }));
    if (row.minimised) {
        session->Minimise(window);
        ASSERT_TRUE(session->WaitFor([&] { return session->WindowState(window) == IconicState; }));
    }

    // The second start of the running program, which asks and ends.
    QProcess *second = Start(row.program);
    ASSERT_TRUE(second->waitForFinished(WaitWithoutLimitMs));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(session->WaitFor([&] {
        return session->ActiveWindow() == window && session->TopWindow() == window &&
               session->WindowState(window) == NormalState;
    })) << "active "
        << session->ActiveWindow() << ", on top " << session->TopWindow() << ", running copy " << window;
    // Only the second start has ended.
    for (const QProcess *program : programs)
        EXPECT_EQ(program->state() == QProcess::NotRunning, program == second);
}

INSTANTIATE_TEST_SUITE_P(RunningCopies, X11FrontTest, ::testing::ValuesIn(FrontCases),
                         [](const ::testing::TestParamInfo<FrontCase> &info) { return info.param.name; });

} // namespace
