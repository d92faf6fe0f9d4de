#pragma once

// Whole-program runs: a program of ours as its own process in a scratch
// working directory, on the offscreen platform, with its own runtime folder
// for the single-instance locks and sockets, and every message box answered
// from a dialog script and reported on standard error.
#include "TestSupport.h"

#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(work.File("StyleSheetFiles"));
        std::filesystem::create_directories(work.File("UserFiles"));
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    }

    void TearDown() override
    {
        for (QProcess *process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(-1);
            }
            delete process;
        }
        unsetenv("XDG_RUNTIME_DIR");
    }

    QProcess *StartProgram(const char *program, const QStringList &arguments, const std::string &answers)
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
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(-1));
        return process;
    }

    // Runs this process's event loop meanwhile, so that a listener here can
    // answer the child's broadcast. Waits as long as the program runs.
    static bool WaitForEnd(QProcess *process)
    {
        while (process->state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process->waitForFinished(20);
        }
        return process->state() == QProcess::NotRunning;
    }

    // A program's main window listens on its socket once it is up; false
    // when the program ends first.
    bool WaitForWindow(QProcess *process)
    {
        const std::string socket = runtime.File("OnlyOneQuillet-" + std::to_string(process->processId()));
        while (!std::filesystem::exists(socket)) {
            if (process->state() == QProcess::NotRunning)
                return false;
            process->waitForFinished(50);
        }
        return std::filesystem::exists(socket);
    }

    // The dialog script's lines on standard error, without the platform
    // plugin's own chatter.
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

// A program that runs as far as the others can tell: it holds the lock of
// its name and listens on its socket, keeping the last message it received.
class FakeRunningProgram {
public:
    // False when the lock is already held.
    bool Start(const std::string &lockName)
    {
        if (!Platform::AcquireInstanceLock(lockName))
            return false;
        listener.SetHook([this](unsigned message) {
            received = message;
            return true;
        });
        return listener.Listen();
    }

    unsigned Received() const { return received; }

private:
    Platform::InstanceListener listener;
    unsigned received = 0;
};
