#include "platform/Process.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
    const char *commandLine;
    Words words;
};

TEST(ProcessTest, CommandLineSplitsAtBlanksOutsideQuotes)
{
    // Rows follow the Windows rule: blanks separate words only outside
    // double quotes, and the quotes are removed.
    const SplitCase rows[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"\"prog\"", {"prog"}},
        {"\"\"", {""}},
        {"\"my prog\" a  b\tc", {"my prog", "a", "b", "c"}},
        {"  lead trail  ", {"lead", "trail"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"x; rm -rf ~ $(id) `id` | cat\"", {"x; rm -rf ~ $(id) `id` | cat"}},
        {"\"prog\" \"x y\"", {"prog", "x y"}},
        {"\"open", {"open"}},
    };
    for (const SplitCase &row : rows)
        EXPECT_EQ(Platform::SplitCommandLine(row.commandLine), row.words) << row.commandLine;
}

class StartProcessTest : public ::testing::Test {
protected:
    // A program that writes its argument count and arguments, one a line.
    std::string WriteRecorder(const std::string &name)
    {
        const std::string path = work.File(name);
        WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + work.File("args.txt") + "\"\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    static int WaitFor(long processId)
    {
        int status = 0;
        EXPECT_EQ(::waitpid(static_cast<pid_t>(processId), &status, 0), processId);
        return status;
    }

    TempDir work;
};

TEST_F(StartProcessTest, ArgumentsReachTheProgramUnchanged)
{
    const std::string program = WriteRecorder("recorder.sh");
    const long processId = Platform::StartProcess(program, {"a b", "$(touch pwned)", "; echo hi", "\"q\""});
    ASSERT_GT(processId, 0);
    const int status = WaitFor(processId);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(work.File("args.txt")), "4\na b\n$(touch pwned)\n; echo hi\n\"q\"\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(StartProcessTest, TheProgramGetsTheStartersEnvironment)
{
    // A serial device named for COM 1 before Kestrova starts reaches the
    // program it starts.
    const std::string program = work.File("environment.sh");
    WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$QUILLET_COM1\" > \"" + work.File("env.txt") + "\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_EQ(::setenv("QUILLET_COM1", "/dev/ttyUSB0", 1), 0);
    const long processId = Platform::StartProcess(program, {});
    ::unsetenv("QUILLET_COM1");
    ASSERT_GT(processId, 0);
    const int status = WaitFor(processId);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(work.File("env.txt")), "/dev/ttyUSB0\n");
}

struct FailedStart {
    const char *name;
    std::string program;
    int error;
};

TEST_F(StartProcessTest, FailedStartsGiveZeroAndTheReason)
{
    WriteFile(work.File("plain.txt"), "not a program\n");
    const FailedStart rows[] = {
        {"empty name", "", ENOENT},
        {"missing file", work.File("missing.exe"), ENOENT},
        {"not executable", work.File("plain.txt"), EACCES},
        {"a folder", work.Path(), EACCES},
    };
    for (const FailedStart &row : rows) {
        EXPECT_EQ(Platform::StartProcess(row.program, {}), 0) << row.name;
        EXPECT_EQ(Platform::LastError(), row.error) << row.name;
        EXPECT_FALSE(Platform::SystemMessageText(row.error).empty()) << row.name;
    }
    EXPECT_EQ(Platform::SystemMessageText(ENOENT), "No such file or directory");
}

struct LookupCase {
    const char *name;
    std::string expected;
};

TEST_F(StartProcessTest, ProgramNameIsLookedUpAsWindowsLooksItUp)
{
    // Three folders hold programs of the same names: the starting program's
    // own folder, the working directory and a PATH folder.
    const std::string own = work.File("own");
    const std::string cwd = work.File("cwd");
    const std::string onPath = work.File("on path");
    for (const std::string &folder : {own, cwd, onPath})
        std::filesystem::create_directories(folder);
    auto program = [](const std::string &path) {
        WriteFile(path, "#!/bin/sh\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    };
    program(own + "/first");
    program(cwd + "/first");
    program(onPath + "/first");
    program(cwd + "/second");
    program(onPath + "/second");
    program(onPath + "/third");
    WriteFile(own + "/plain", "not a program\n"); // not executable: passed over
    program(onPath + "/plain");
    std::filesystem::create_directories(own + "/folder"); // a folder is no program

    const LookupCase rows[] = {
        {"first", own + "/first"},    // the own folder comes first
        {"second", "second"},         // then the working directory
        {"third", onPath + "/third"}, // then PATH
        {"plain", onPath + "/plain"},
        {"folder", "folder"}, // found nowhere: unchanged
        {"missing", "missing"},
        {"sub/first", "sub/first"}, // a path is never looked up
        {"", ""},
    };
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(cwd);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ("::" + onPath + ":/nonexistent").c_str(), 1);
    for (const LookupCase &row : rows)
        EXPECT_EQ(Platform::FindProgramFile(row.name, own), row.expected) << row.name;
    // Without an own folder the working directory is first.
    EXPECT_EQ(Platform::FindProgramFile("first", ""), "first");
    setenv("PATH", savedPath.c_str(), 1);
    std::filesystem::current_path(previous);
}

TEST_F(StartProcessTest, TextViewerGetsTheFileAsItsOneArgument)
{
    const std::string viewer = WriteRecorder("viewer.sh");
    setenv("QUILLET_TEXT_VIEWER", viewer.c_str(), 1);
    const long processId = Platform::StartTextViewer(work.File("a folder/Product Support.txt"));
    unsetenv("QUILLET_TEXT_VIEWER");
    ASSERT_GT(processId, 0);
    WaitFor(processId);
    EXPECT_EQ(ReadFile(work.File("args.txt")), "1\n" + work.File("a folder/Product Support.txt") + "\n");

    setenv("QUILLET_TEXT_VIEWER", work.File("no-viewer").c_str(), 1);
    EXPECT_EQ(Platform::StartTextViewer(work.File("x.txt")), 0);
    EXPECT_EQ(Platform::LastError(), ENOENT);
    unsetenv("QUILLET_TEXT_VIEWER");
}

struct EndCase {
    const char *script;
    Platform::ProcessEnd end;
};

TEST_F(StartProcessTest, EndOfAProgramTellsSuccessFromFailure)
{
    // Rows: the wait status as POSIX defines it; xdg-open ends with 3 when
    // it has no program for the file's type.
    const EndCase rows[] = {
        {"exit 0", Platform::ProcessEnd::Succeeded},
        {"exit 3", Platform::ProcessEnd::Failed},
        {"kill -TERM $$", Platform::ProcessEnd::Failed},
    };
    const std::string program = work.File("ends.sh");
    for (const EndCase &row : rows) {
        WriteFile(program, std::string("#!/bin/sh\n") + row.script + "\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        const long processId = Platform::StartProcess(program, {});
        ASSERT_GT(processId, 0);
        // Wait for its end without collecting it: that is the check's job.
        siginfo_t info{};
        ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOWAIT), 0);
        EXPECT_EQ(Platform::CheckProcessEnd(processId), row.end) << row.script;
        // Collected by the first check: its id is no longer ours.
        EXPECT_EQ(Platform::CheckProcessEnd(processId), Platform::ProcessEnd::Unknown) << row.script;
    }
    WriteFile(program, "#!/bin/sh\nexec sleep 30\n");
    const long running = Platform::StartProcess(program, {});
    ASSERT_GT(running, 0);
    EXPECT_EQ(Platform::CheckProcessEnd(running), Platform::ProcessEnd::Running);
    ::kill(static_cast<pid_t>(running), SIGKILL);
    WaitFor(running);
    EXPECT_EQ(Platform::CheckProcessEnd(1), Platform::ProcessEnd::Unknown);
}

TEST_F(StartProcessTest, CloseRequestGoesOnlyToARunningProgramOfOurOwn)
{
    TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // A program without an instance socket and without a window cannot be
    // asked, and is not ended in any other way.
    const std::string sleeper = work.File("sleeper.sh");
    WriteFile(sleeper, "#!/bin/sh\nexec sleep 300\n");
    std::filesystem::permissions(sleeper, std::filesystem::perms::owner_all);
    const long running = Platform::StartProcess(sleeper, {});
    ASSERT_GT(running, 0);
    EXPECT_FALSE(Platform::PostCloseRequest(running));
    EXPECT_EQ(::waitpid(static_cast<pid_t>(running), nullptr, WNOHANG), 0);
    // A signal sent before ours would have been the one to end it.
    ::kill(static_cast<pid_t>(running), SIGKILL);
    const int status = WaitFor(running);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // One that has ended gets nothing, and neither does a stranger.
    const long ended = Platform::StartProcess(WriteRecorder("quick.sh"), {});
    ASSERT_GT(ended, 0);
    // Wait for its end without collecting it: that is the close request's job.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(Platform::PostCloseRequest(ended));
    EXPECT_FALSE(Platform::PostCloseRequest(1));
    EXPECT_FALSE(Platform::PostCloseRequest(0));
    unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
