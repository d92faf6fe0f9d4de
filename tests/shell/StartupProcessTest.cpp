// Whole-program start-up: the configuration program runs as its own process
// in a scratch working directory, every message box answered from a dialog
// script and reported on standard error.
#include "platform/SingleInstance.h"

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class StartupProcessTest : public ProgramRunTest {
protected:
    QProcess *Start(const std::string &argumentText, const std::string &answers)
    {
        return StartProgram(QUILLET_S_PROGRAM, {QString::fromStdString(argumentText)}, answers);
    }

    void WriteSheet(const std::string &name, const std::string &bytes)
    {
        WriteFile(work.File("StyleSheetFiles/" + name), bytes);
    }
};

const std::string GoodSheet = "; demo product\r\ncorvaneenbld=1\r\n";

struct RefusedStart {
    const char *name;
    const char *argumentText;
    const char *expectedLine;
};

TEST_F(StartupProcessTest, RefusedStartsShowTheirMessageAndExitZero)
{
    WriteSheet("good.sss", WithTrailer(GoodSheet));
    std::string edited = WithTrailer(GoodSheet);
    edited[3] = 'X'; // one body byte changed after signing
    WriteSheet("edited.sss", edited);
    std::filesystem::create_directory(work.File("StyleSheetFiles/folder.sss"));

    const RefusedStart rows[] = {
        {"missing style sheet", "\"Demo\" \"missing.sss\"", "Error | Stylesheet file not found. | OK\n"},
        {"folder in its place", "\"Demo\" \"folder.sss\"", "Error | Stylesheet file not found. | OK\n"},
        {"empty command line", "", "Error | Stylesheet file not found. | OK\n"},
        {"wrong trailer", "\"Demo\" \"edited.sss\"",
         "Error | Unable to launch program. Style sheet is corrupted. | OK\n"},
    };
    for (const RefusedStart &row : rows) {
        QProcess *process = Start(row.argumentText, "OK\n");
        ASSERT_TRUE(WaitForEnd(process)) << row.name;
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << row.name;
        EXPECT_EQ(process->exitCode(), 0) << row.name;
        // The message, and nothing else: no main window came up.
        EXPECT_EQ(ScriptLines(process), row.expectedLine) << row.name;
    }
}

TEST_F(StartupProcessTest, GoodSheetStartsTheMainWindow)
{
    WriteSheet("good.sss", WithTrailer(GoodSheet));
    QProcess *process = Start("\"Demo Scanner\" \"good.sss\"", "No\n");
    ASSERT_TRUE(WaitForWindow(process)) << ScriptLines(process);
    // Closed as the launcher closes it: the close path asks to save.
    EXPECT_TRUE(Platform::RequestClose(process->processId()));
    ASSERT_TRUE(WaitForEnd(process));
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_EQ(ScriptLines(process), "Save File | \\nDo you want to save the changes?\\n\\n | Yes/No/Cancel\n");
}

TEST_F(StartupProcessTest, CancelledCloseRequestLeavesTheProgramRunning)
{
    WriteSheet("good.sss", WithTrailer(GoodSheet));
    QProcess *process = Start("\"Demo Scanner\" \"good.sss\"", "Cancel\nNo\n");
    ASSERT_TRUE(WaitForWindow(process)) << ScriptLines(process);
    const std::string question = "Save File | \\nDo you want to save the changes?\\n\\n | Yes/No/Cancel\n";
    EXPECT_TRUE(Platform::RequestClose(process->processId()));
    // Cancel answered: the program still runs and takes the next request.
    std::string lines;
    QElapsedTimer timer;
    timer.start();
    while (lines.empty() && process->state() == QProcess::Running && timer.elapsed() < ProcessTimeoutMs) {
        process->waitForReadyRead(50);
        lines += ScriptLines(process);
    }
    EXPECT_EQ(lines, question);
    EXPECT_EQ(process->state(), QProcess::Running);
    EXPECT_TRUE(Platform::RequestClose(process->processId()));
    ASSERT_TRUE(WaitForEnd(process));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_EQ(lines + ScriptLines(process), question + question);
}

TEST_F(StartupProcessTest, SecondStartRaisesTheRunningOneAndExits)
{
    // A running Tarvik: its lock and its socket held by this test.
    FakeRunningProgram running;
    ASSERT_TRUE(running.Start("OneQuilletAllowed"));

    // Its own style sheet is missing, and is never looked at.
    QProcess *second = Start("\"Demo\" \"missing.sss\"", "OK\n");
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(ScriptLines(second), "");
    EXPECT_EQ(running.Received(), Platform::RegisterWindowMessage("OnlyOneQuillet"));
}

TEST_F(StartupProcessTest, SecondRealStartLeavesTheFirstRunning)
{
    WriteSheet("good.sss", WithTrailer(GoodSheet));
    QProcess *first = Start("\"Demo Scanner\" \"good.sss\"", "No\n");
    ASSERT_TRUE(WaitForWindow(first));
    QProcess *second = Start("\"Demo Scanner\" \"good.sss\"", "");
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(Platform::RequestClose(first->processId()));
    EXPECT_TRUE(WaitForEnd(first));
}

TEST_F(StartupProcessTest, SheetThatCannotBeBuiltEndsTheProgram)
{
    WriteSheet("bad.sss", WithTrailer("tab name=\"Com Options\"\r\ngroup\r\n"));
    QProcess *process = Start("\"Demo\" \"bad.sss\"", "OK\nOK\n");
    ASSERT_TRUE(WaitForEnd(process));
    EXPECT_EQ(process->exitCode(), 0);
    // No save question: a half-built configuration is never saved.
    EXPECT_EQ(ScriptLines(process), "Error | Stylesheet file not good. | OK\n"
                                    "Error | Not able to build dynamic GUI. | OK\n");
}

} // namespace
