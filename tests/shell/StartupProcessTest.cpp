// Whole-program start-up: the configuration program runs as its own process
// in a scratch working directory, every message box answered from a dialog
// script and reported on standard error.
#include "platform/SingleInstance.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int ProcessTimeoutMs = 20000;

class StartupProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(work.File("StyleSheetFiles"));
        std::filesystem::create_directories(work.File("UserFiles"));
        std::filesystem::create_directories(runtime.Path());
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    }

    void TearDown() override
    {
        for (QProcess *process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(ProcessTimeoutMs);
            }
            delete process;
        }
        unsetenv("XDG_RUNTIME_DIR");
    }

    QProcess *Start(const std::string &argumentText, const std::string &answers)
    {
        // Each process reads its own answers when it shows its first box.
        const std::string answersFile = work.File("answers" + std::to_string(processes.size()) + ".txt");
        WriteFile(answersFile, answers);
        auto *process = new QProcess();
        processes.push_back(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(work.File("config")));
        environment.insert("QUILLET_DIALOG_SCRIPT", QString::fromStdString(answersFile));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(QString::fromStdString(work.Path()));
        process->start(QUILLET_S_PROGRAM, {QString::fromStdString(argumentText)});
        EXPECT_TRUE(process->waitForStarted(ProcessTimeoutMs));
        return process;
    }

    // Runs the event loop of this process until the child ends, so that a
    // listener here can answer the child's broadcast.
    static bool WaitForEnd(QProcess *process)
    {
        QElapsedTimer timer;
        timer.start();
        while (process->state() != QProcess::NotRunning && timer.elapsed() < ProcessTimeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process->waitForFinished(20);
        }
        return process->state() == QProcess::NotRunning;
    }

    // The main window listens on its socket once it is up.
    bool WaitForMainWindow(QProcess *process)
    {
        const std::string socket = runtime.File("OnlyOneQuillet-" + std::to_string(process->processId()));
        QElapsedTimer timer;
        timer.start();
        while (!std::filesystem::exists(socket) && timer.elapsed() < ProcessTimeoutMs) {
            if (process->state() == QProcess::NotRunning)
                return false;
            process->waitForFinished(50);
        }
        return std::filesystem::exists(socket);
    }

    void WriteSheet(const std::string &name, const std::string &bytes)
    {
        WriteFile(work.File("StyleSheetFiles/" + name), bytes);
    }

    // The dialog script's lines on standard error, without the platform
    // plugin's own chatter.
    static std::string ErrorOutput(QProcess *process)
    {
        std::string lines;
        for (const QByteArray &line : process->readAllStandardError().split('\n'))
            if (line.contains(" | "))
                lines += line.toStdString() + "\n";
        return lines;
    }

    TempDir work;
    TempDir runtime;
    std::vector<QProcess *> processes;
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
        EXPECT_EQ(ErrorOutput(process), row.expectedLine) << row.name;
    }
}

TEST_F(StartupProcessTest, GoodSheetStartsTheMainWindow)
{
    WriteSheet("good.sss", WithTrailer(GoodSheet));
    QProcess *process = Start("\"Demo Scanner\" \"good.sss\"", "No\n");
    ASSERT_TRUE(WaitForMainWindow(process)) << ErrorOutput(process);
    // Closed as the launcher closes it: the close path asks to save.
    EXPECT_TRUE(Platform::RequestClose(process->processId()));
    ASSERT_TRUE(WaitForEnd(process));
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_EQ(ErrorOutput(process), "Save File | \\nDo you want to save the changes?\\n\\n | Yes/No/Cancel\n");
}

TEST_F(StartupProcessTest, SecondStartRaisesTheRunningOneAndExits)
{
    // A running Tarvik: its lock and its socket held by this test.
    ASSERT_TRUE(Platform::AcquireInstanceLock("OneQuilletAllowed"));
    Platform::InstanceListener running;
    unsigned received = 0;
    running.SetHook([&received](unsigned message) {
        received = message;
        return true;
    });
    ASSERT_TRUE(running.Listen());

    // Its own style sheet is missing, and is never looked at.
    QProcess *second = Start("\"Demo\" \"missing.sss\"", "OK\n");
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(ErrorOutput(second), "");
    EXPECT_EQ(received, Platform::RegisterWindowMessage("OnlyOneQuillet"));
}

TEST_F(StartupProcessTest, SecondRealStartLeavesTheFirstRunning)
{
    WriteSheet("good.sss", WithTrailer(GoodSheet));
    QProcess *first = Start("\"Demo Scanner\" \"good.sss\"", "No\n");
    ASSERT_TRUE(WaitForMainWindow(first));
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
    EXPECT_EQ(ErrorOutput(process), "Error | Stylesheet file not good. | OK\n"
                                    "Error | Not able to build dynamic GUI. | OK\n");
}

} // namespace
