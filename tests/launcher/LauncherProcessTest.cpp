// The launcher as its own process in a scratch working directory, every
// message box answered from a dialog script and reported on standard error.
#include "platform/SingleInstance.h"

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string ProductList = "%VERSION1.4\r\nPellwick Sarnet LX-40|SarnetLX40|0\r\n"
                                "Pellwick Product Support|%PRODUCTINFO|2\r\n";

class LauncherProcessTest : public ProgramRunTest {
protected:
    QProcess *Start(const std::string &answers) { return StartProgram(KESTROVA_PROGRAM, {}, answers); }
};

TEST_F(LauncherProcessTest, MissingProductListEndsTheLauncher)
{
    const char *const rows[] = {"no file", "a folder in its place"};
    for (const char *row : rows) {
        if (std::string(row) == "a folder in its place")
            std::filesystem::create_directories(work.File("StyleSheetFiles/Wrapper.wdf"));
        QProcess *process = Start("OK\n");
        ASSERT_TRUE(WaitForEnd(process)) << row;
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << row;
        EXPECT_EQ(process->exitCode(), 0) << row;
        EXPECT_EQ(ScriptLines(process), "Error | WDF not found. Exiting | OK\n") << row;
    }
}

TEST_F(LauncherProcessTest, SecondStartRaisesTheRunningOnesAndExits)
{
    // A running launcher, as far as the lock and the socket go.
    FakeRunningProgram running;
    ASSERT_TRUE(running.Start("OneMirelAllowed"));

    // Its product list is missing, and is never looked for.
    QProcess *second = Start("OK\n");
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(ScriptLines(second), "");
    EXPECT_EQ(running.Received(), Platform::RegisterWindowMessage("OnlyOneQuillet"));
}

TEST_F(LauncherProcessTest, RunsBesideTheConfigurationProgramAndClosesOnRequest)
{
    // The configuration program's lock does not stop the launcher.
    ASSERT_TRUE(Platform::AcquireInstanceLock("OneQuilletAllowed"));
    WriteFile(work.File("StyleSheetFiles/Wrapper.wdf"), ProductList);
    QProcess *first = Start("");
    ASSERT_TRUE(WaitForWindow(first)) << ScriptLines(first);

    QProcess *second = Start("");
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(ScriptLines(second), "");
    EXPECT_EQ(first->state(), QProcess::Running);

    // A close request runs the window's own close, which ends the launcher.
    EXPECT_TRUE(Platform::RequestClose(first->processId()));
    ASSERT_TRUE(WaitForEnd(first));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(ScriptLines(first), "");
}

} // namespace
