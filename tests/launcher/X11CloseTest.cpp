// The launcher's closing of the last program it started, on a real X server
// of the test's own: a program that is not one of ours is asked through its
// window, as a person closing that window would ask it.
#include "ProgramStart.h"
#include "TSelectProductForm.h"
#include "TStdAboutBox.h"
#include "platform/SingleInstance.h"

#include "LauncherTestSupport.h"
#include "VirtualDisplay.h"
#include "XAtom.h"

#include <QProcess>
#include <QStringList>

#include <memory>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

// How the test's X server runs: with the X Resource extension, which names
// the process of a local client, or without it, as some servers do.
enum class Server { WithClientProcesses, WithoutClientProcesses };

class X11CloseTest : public LauncherWindowTest {
protected:
    void SetUp() override
    {
        LauncherWindowTest::SetUp();
        QStringList arguments;
        if (ServerKind() == Server::WithoutClientProcesses)
            arguments << "-extension"
                      << "X-Resource";
        display = std::make_unique<VirtualDisplay>(XVFB_PROGRAM, arguments);
        ASSERT_TRUE(display->Started()) << "the X server did not start";
    }

    virtual Server ServerKind() const { return Server::WithClientProcesses; }

    void TearDown() override
    {
        LauncherWindowTest::TearDown();
        display.reset();
    }

    // The witness's log once it holds the given line, or as it stands when
    // the witness has ended without writing it.
    std::string WaitForLog(long witness, const std::string &line)
    {
        std::string log = ReadFile(work.File("witness.log"));
        while (log.find(line + "\n") == std::string::npos && !HasEnded(witness)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            log = ReadFile(work.File("witness.log"));
        }
        return log;
    }

    // Changes the witnesses' mark property of the root window. The X server
    // delivers a client's events in the order it handled the requests that
    // caused them, so a witness still running writes what it was sent
    // before, then "mark", and ends.
    static void SendMark()
    {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        const xcb_atom_t mark = InternAtom(connection, WITNESS_MARK_PROPERTY);
        ASSERT_NE(mark, xcb_atom_t(XCB_ATOM_NONE));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const std::uint32_t value = 1;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, mark, XCB_ATOM_CARDINAL, 32, 1, &value);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        xcb_disconnect(connection);
    }

    // The ids of the shown windows with exactly this title.
    static std::vector<std::string> ShownWindows(const std::string &title)
    {
        QProcess tool;
        tool.start(XDOTOOL_PROGRAM, {"search", "--onlyvisible", "--name", QString::fromStdString("^" + title + "$")});
        tool.waitForFinished(WaitWithoutLimitMs);
        std::vector<std::string> windows;
        for (const QByteArray &line : tool.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                windows.push_back(line.trimmed().toStdString());
        return windows;
    }

    // The first shown window with this title, once there is one; empty when
    // the program ends first.
    static std::string WaitUntilShown(const std::string &title, long program)
    {
        for (;;) {
            const std::vector<std::string> windows = ShownWindows(title);
            if (!windows.empty())
                return windows.front();
            if (HasEnded(program))
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Gives the window the keyboard and presses the keys there, as a person
    // would.
    static void PressKeys(const std::string &window, const QStringList &keys)
    {
        QProcess tool;
        tool.start(XDOTOOL_PROGRAM,
                   QStringList{"windowfocus", "--sync", QString::fromStdString(window), "key", "--clearmodifiers"} +
                       keys);
        tool.waitForFinished(WaitWithoutLimitMs);
    }

    std::unique_ptr<VirtualDisplay> display;
};

// A program started through OK, the X server it runs on, and what the
// program wrote once the launcher had ended and the mark had come.
struct CloseCase {
    const char *name;
    const char *program;
    Server server;
    const char *log;
};

// Named by its row, not by its bytes, in the test's parameter line.
void PrintTo(const CloseCase &row, std::ostream *out)
{
    *out << row.name;
}

class X11CloseCaseTest : public X11CloseTest, public ::testing::WithParamInterface<CloseCase> {
protected:
    Server ServerKind() const override { return GetParam().server; }
};

const CloseCase CloseCases[] = {
    // Its windows name the process: the first titled one that is not
    // "TApplication" is asked, the untitled and hidden ones above it are
    // not, and the program closes before the mark.
    {"NamedProcess", CLOSE_WITNESS_PROGRAM, Server::WithClientProcesses, "ready\ntitled\n"},
    // No window names the process; the X server knows it made them.
    {"UnnamedProcess", CLOSE_WITNESS_WITHOUT_PROCESS_ID_PROGRAM, Server::WithClientProcesses, "ready\ntitled\n"},
    // Only an untitled and a "TApplication" window: nothing is asked.
    {"NoTitledWindow", CLOSE_WITNESS_WITHOUT_TITLED_WINDOW_PROGRAM, Server::WithClientProcesses, "ready\nmark\n"},
    // Without the extension the window's own word is all there is.
    {"NamedProcessWithoutExtension", CLOSE_WITNESS_PROGRAM, Server::WithoutClientProcesses, "ready\ntitled\n"},
    {"UnnamedProcessWithoutExtension", CLOSE_WITNESS_WITHOUT_PROCESS_ID_PROGRAM, Server::WithoutClientProcesses,
     "ready\nmark\n"},
};

TEST_P(X11CloseCaseTest, ClosingTheLauncherAsksTheProgramsTitledWindowToClose)
{
    WriteProductList(std::string("Witness|") + GetParam().program + "|2\r\n");
    form->FormActivate();
    form->OKButtonClick();
    const long started = LastProcessId;
    ASSERT_GT(started, 0);
    ASSERT_EQ(WaitForLog(started, "ready"), "ready\n");

    delete form;
    form = nullptr;
    SelectProductForm = nullptr;
    SendMark();
    // The program ended by itself, on the request or on the mark; it was
    // never ended in another way.
    const int status = WaitForChild(started);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(work.File("witness.log")), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Witnesses, X11CloseCaseTest, ::testing::ValuesIn(CloseCases),
                         [](const ::testing::TestParamInfo<CloseCase> &info) { return info.param.name; });

TEST_F(X11CloseTest, ClosingTheLauncherWhileTheConfigurationProgramShowsSaveAs)
{
    if (std::string(XDOTOOL_PROGRAM).empty())
        GTEST_SKIP() << "xdotool is not installed";
    // The real configuration program on this X server, with real dialogs;
    // its standard error goes to a file of its own.
    const std::string program = work.File("QuilletS.exe");
    WriteFile(program, std::string("#!/bin/sh\nexec \"") + QUILLET_S_PROGRAM + "\" \"$@\" 2>>tarvik.err\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(work.File("UserFiles"));
    WriteFile(work.File("StyleSheetFiles/Demo.sss"), WithTrailer("; demo product\r\ncorvaneenbld=1\r\n"));
    WriteProductList("Demo Scanner|Demo|0\r\n");
    form->FormActivate();
    const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    form->OKButtonClick();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    const long started = LastProcessId;
    ASSERT_GT(started, 0);

    // The person opens File > Save As and has not chosen a name yet when the
    // launcher ends.
    const std::string mainWindow = WaitUntilShown("Quillet Demo Scanner", started);
    ASSERT_FALSE(mainWindow.empty());
    PressKeys(mainWindow, {"alt+f", "a"});
    const std::string saveAs = WaitUntilShown("Save As", started);
    ASSERT_FALSE(saveAs.empty());
    delete form;
    form = nullptr;
    SelectProductForm = nullptr;
    // Answered only after the program has taken up the close request: no
    // question has come over the open dialog.
    Platform::BroadcastMessage("QuilletCloseTestMark");
    ASSERT_TRUE(ShownWindows("Save File").empty());

    // Save As cancelled: then the save question, once; Yes shows Save As
    // again, the configuration having no name, and its OK saves and ends
    // the program.
    PressKeys(saveAs, {"Escape"});
    const std::string question = WaitUntilShown("Save File", started);
    ASSERT_FALSE(question.empty());
    EXPECT_EQ(ShownWindows("Save File").size(), 1u);
    PressKeys(question, {"alt+y"});
    // Shown anew, in a window of its own.
    const std::string saveAsAgain = WaitUntilShown("Save As", started);
    ASSERT_FALSE(saveAsAgain.empty());
    PressKeys(saveAsAgain, {"Return"});
    const int status = WaitForChild(started);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::is_regular_file(work.File("UserFiles/NewFile1.dat")));
    EXPECT_EQ(ReadFile(work.File("tarvik.err")).find("Recursive"), std::string::npos)
        << ReadFile(work.File("tarvik.err"));
}

TEST_F(X11CloseTest, AProgramWithoutAWindowIsLeftRunning)
{
    // On an X display as without one: nothing asks a program that has no
    // window, and nothing ends it.
    CloseLauncherOverAWindowlessProgram();
}

} // namespace
