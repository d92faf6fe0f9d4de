// The launcher as its own process in a scratch working directory, every
// message box answered from a dialog script and reported on standard error.
#include "platform/SingleInstance.h"

#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(LauncherProcessTest, WithoutRuntimeFolderBothProgramsChooseTheirOwnQuietly)
{
    // Both programs end at once: no product list, no style sheet. Neither
    // may warn about XDG_RUNTIME_DIR on its way; their locks then live in
    // the private folder, which is the user's own and closed to others.
    for (const char *program : {KESTROVA_PROGRAM, QUILLET_S_PROGRAM}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("XDG_RUNTIME_DIR");
        environment.insert("QUILLET_DIALOG_SCRIPT", QString::fromStdString(work.File("none.txt")));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(work.Path()));
        process.start(program, {"\"Demo\" \"missing.sss\""});
        ASSERT_TRUE(process.waitForFinished(-1)) << program;
        const QByteArray errors = process.readAllStandardError();
        EXPECT_FALSE(errors.contains("XDG_RUNTIME_DIR")) << program << ": " << errors.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program;
    }
    const std::string folder = "/tmp/quillet-" + std::to_string(::getuid());
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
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
