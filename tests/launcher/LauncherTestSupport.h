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
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

    // Whether the child has ended; it stays unreaped for WaitForChild.
    static bool HasEnded(long processId)
    {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
               info.si_pid != 0;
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

    // The lines a recording program wrote, once it has written all of them:
    // working directory, process id, argument count, arguments. Waits as
    // long as that takes.
    std::vector<std::string> WaitForRun(const std::string &program, std::string folder = {})
    {
        if (folder.empty())
            folder = work.Path();
        for (;;) {
            std::vector<std::string> lines;
            std::istringstream in(ReadFile(folder + "/" + program + ".run"));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= 3 && lines.size() == 3 + std::stoul(lines[2]))
                return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Starts, through OK, a program that has neither an instance socket nor
    // a window, closes the launcher's window as the launcher ends, then
    // finds that program still running: the SIGKILL sent here is the one
    // that ends it, so nothing was sent before.
    void CloseLauncherOverAWindowlessProgram()
    {
        WriteRecorder("QuilletP.exe", "exec sleep 300\n");
        WriteProductList("Other|x|1\r\n");
        form->FormActivate();
        form->OKButtonClick();
        const long started = LastProcessId;
        ASSERT_GT(started, 0);
        ASSERT_EQ(WaitForRun("QuilletP.exe").size(), 3u);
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
