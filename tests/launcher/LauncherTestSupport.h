#pragma once

// A scratch working directory for the launcher: the test process moves into
// it, with its own runtime folder for the instance sockets, and comes back.

#include "ProgramStart.h"
#include "TSelectProductForm.h"
#include "TStdAboutBox.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class LauncherWorkDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        std::filesystem::create_directories(work.File("StyleSheetFiles"));
        std::filesystem::current_path(work.Path());
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", work.File("config").c_str(), 1);
    }

    void TearDown() override
    {
        std::filesystem::current_path(previous);
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CONFIG_HOME");
    }

    void WriteProductList(const std::string &bytes) { WriteFile(work.File("StyleSheetFiles/Wrapper.wdf"), bytes); }

    // A program that records where it ran, its id and its arguments, one a
    // line, in "<name>.run" in the working directory, then ends.
    void WriteRecorder(const std::string &name, const std::string &tail = "")
    {
        const std::string path = work.File(name);
        // The name is taken from $0, never written into the script, where
        // the shell would expand what it holds.
        WriteFile(path, "#!/bin/sh\n{ pwd; echo $$; echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
                        "> \"$(basename \"$0\").run\"\n" +
                            tail);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    // Waits as long as the child runs and returns its wait status; -1 when
    // it is no child of this process.
    static int WaitForChild(long processId)
    {
        for (;;) {
            int status = 0;
            const pid_t result = ::waitpid(static_cast<pid_t>(processId), &status, WNOHANG);
            if (result == processId)
                return status;
            if (result < 0 && errno != EINTR)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    TempDir work;
    TempDir runtime;
    std::filesystem::path previous;
};

// The launcher's window and its About box, made as start-up makes them, in
// the scratch working directory, and freed with what they left behind.
class LauncherWindowTest : public LauncherWorkDir {
protected:
    void SetUp() override
    {
        LauncherWorkDir::SetUp();
        LastProcessId = 0;
        StdAboutBox = new TStdAboutBox(nullptr, work.File("no-such-launcher"));
        form = new TSelectProductForm();
        SelectProductForm = form;
    }

    void TearDown() override
    {
        delete form;
        form = nullptr;
        SelectProductForm = nullptr;
        delete StdAboutBox;
        StdAboutBox = nullptr;
        LastProcessId = 0;
        ProductArguments.clear();
        ProductProgramCodes.clear();
        LauncherWorkDir::TearDown();
    }

    // Closes the launcher's window as the launcher ends, then finds the
    // program it started still running: the SIGKILL sent here is the one
    // that ends it, so nothing was sent before.
    void CloseLauncherAndExpectRunning(long started)
    {
        delete form;
        form = nullptr;
        SelectProductForm = nullptr;
        EXPECT_EQ(::waitpid(static_cast<pid_t>(started), nullptr, WNOHANG), 0);
        ::kill(static_cast<pid_t>(started), SIGKILL);
        const int status = WaitForChild(started);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }

    TSelectProductForm *form = nullptr;
};
