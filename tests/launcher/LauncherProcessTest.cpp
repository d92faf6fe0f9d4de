// The launcher as its own process in a scratch working directory, every
// message box answered from a dialog script and reported on standard error.
#include "platform/SingleInstance.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

constexpr int ProcessTimeoutMs = 20000;

const std::string ProductList = "%VERSION1.4\r\nPellwick Sarnet LX-40|SarnetLX40|0\r\n"
                                "Pellwick Product Support|%PRODUCTINFO|2\r\n";

class LauncherProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(work.File("StyleSheetFiles"));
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

    QProcess *Start(const std::string &answers)
    {
        const std::string answersFile = work.File("answers" + std::to_string(processes.size()) + ".txt");
        WriteFile(answersFile, answers);
        auto *process = new QProcess();
        processes.push_back(process);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path()));
        environment.insert("QUILLET_DIALOG_SCRIPT", QString::fromStdString(answersFile));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(QString::fromStdString(work.Path()));
        process->start(KESTROVA_PROGRAM, {});
        EXPECT_TRUE(process->waitForStarted(ProcessTimeoutMs));
        return process;
    }

    // Runs this process's event loop meanwhile, so that a listener here can
    // answer the child's broadcast.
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

    bool WaitForWindow(QProcess *process)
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

    static std::string ScriptLines(QProcess *process)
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
    ASSERT_TRUE(Platform::AcquireInstanceLock("OneMirelAllowed"));
    Platform::InstanceListener running;
    unsigned received = 0;
    running.SetHook([&received](unsigned message) {
        received = message;
        return true;
    });
    ASSERT_TRUE(running.Listen());

    // Its product list is missing, and is never looked for.
    QProcess *second = Start("OK\n");
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(ScriptLines(second), "");
    EXPECT_EQ(received, Platform::RegisterWindowMessage("OnlyOneQuillet"));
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
