// The launcher's closing of the last program it started, on a real X server
// of the test's own: a program that is not one of ours is asked through its
// window, as a person closing that window would ask it.
#include "ProgramStart.h"
#include "TSelectProductForm.h"
#include "TStdAboutBox.h"
#include "platform/SingleInstance.h"

#include "LauncherTestSupport.h"

#include <QProcess>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class X11CloseTest : public LauncherWindowTest {
protected:
    void SetUp() override
    {
        LauncherWindowTest::SetUp();
        if (const char *display = std::getenv("DISPLAY"))
            previousDisplay = display;
        // The server picks a free display and names it on its standard
        // output.
        server.start(XVFB_PROGRAM, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        ASSERT_TRUE(server.waitForStarted(WaitWithoutLimitMs));
        std::string number;
        while (number.find('\n') == std::string::npos && server.state() == QProcess::Running) {
            server.waitForReadyRead(100);
            number += server.readAllStandardOutput().toStdString();
        }
        ASSERT_NE(number.find('\n'), std::string::npos) << "the X server did not start";
        setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
    }

    void TearDown() override
    {
        LauncherWindowTest::TearDown();
        server.terminate();
        server.waitForFinished(WaitWithoutLimitMs);
        if (previousDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", previousDisplay.c_str(), 1);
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

    QProcess server;
    std::string previousDisplay;
};

TEST_F(X11CloseTest, ClosingTheLauncherAsksTheProgramsTitledWindowToClose)
{
    WriteProductList(std::string("Witness|") + CLOSE_WITNESS_PROGRAM + "|2\r\n");
    form->FormActivate();
    form->OKButtonClick();
    const long started = LastProcessId;
    ASSERT_GT(started, 0);
    ASSERT_EQ(WaitForLog(started, "ready"), "ready\n");

    delete form;
    form = nullptr;
    SelectProductForm = nullptr;
    // Only its real window was asked, and the program closed by itself.
    const int status = WaitForChild(started);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(work.File("witness.log")), "ready\ntitled\n");
}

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
