#include "platform/FileStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::size_t FilesIn(const std::string &folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(FileStoreTest, ReplacesTheWholeFile)
{
    TempDir folder;
    const std::string path = folder.File("a.dat");
    WriteFile(path, std::string(5000, 'o'));
    ASSERT_TRUE(Platform::WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

TEST(FileStoreTest, NoFolderNoFile)
{
    TempDir folder;
    EXPECT_FALSE(Platform::WriteFileAtomically(folder.File("missing/a.dat"), "x"));
    EXPECT_EQ(FilesIn(folder.Path()), 0u);
}

// A write that the system stops part-way (here the file-size limit, as a
// full disk would) leaves the old file whole and no temporary file behind.
TEST(FileStoreTest, WriteFailingPartWayKeepsTheOldFile)
{
    TempDir folder;
    const std::string path = folder.File("a.dat");
    const std::string old(3000, 'o');
    WriteFile(path, old);

    bool written = true;
    {
        const FileSizeLimit limit(1024);
        written = Platform::WriteFileAtomically(path, std::string(4096, 'n'));
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

// A write killed part-way leaves "a.dat.saving-" and six letters or digits
// behind. The next write of a.dat removes exactly those of a.dat; the
// user's own copies beside it (a.dat.backup, a.dat.202412), look-alikes of
// other names, other lengths, folders and links stay as they are.
TEST(FileStoreTest, WriteRemovesOnlyItsOwnStaleTemporaries)
{
    enum class Kind { File, Folder, Link };
    struct Entry {
        const char *name;
        Kind kind;
        bool removed;
    };
    const Entry entries[] = {
        {"a.dat.saving-abc123", Kind::File, true},
        {"a.dat.saving-Z9y8X7", Kind::File, true},
        {"a.dat.backup", Kind::File, false},
        {"a.dat.202412", Kind::File, false},
        {"a.dat.abc123", Kind::File, false},
        {"b.dat.saving-abc123", Kind::File, false},
        {"xa.dat.saving-abc123", Kind::File, false},
        {"A.dat.saving-abc123", Kind::File, false},
        {"a.dat.saving-abc12", Kind::File, false},
        {"a.dat.saving-abc1234", Kind::File, false},
        {"a.dat.saving-ab_123", Kind::File, false},
        {"a.dat.saving-ab.123", Kind::File, false},
        {"a.dat.saving-ab*123", Kind::File, false},
        {"a.datXsaving-abc123", Kind::File, false},
        {"a.dat.saving-abc123.bak", Kind::File, false},
        {"a.dat.saving-Fold01", Kind::Folder, false},
        {"a.dat.saving-Link01", Kind::Link, false},
        {"target", Kind::File, false},
    };
    TempDir folder;
    const std::string path = folder.File("a.dat");
    WriteFile(path, "old");
    for (const Entry &entry : entries) {
        const std::string file = folder.File(entry.name);
        switch (entry.kind) {
        case Kind::File:
            WriteFile(file, entry.name);
            break;
        case Kind::Folder:
            std::filesystem::create_directory(file);
            WriteFile(file + "/inside", "inside");
            break;
        case Kind::Link:
            std::filesystem::create_symlink("target", file);
            break;
        }
    }

    ASSERT_TRUE(Platform::WriteFileAtomically(path, "new"));

    EXPECT_EQ(ReadFile(path), "new");
    std::size_t kept = 1;
    for (const Entry &entry : entries) {
        const std::string file = folder.File(entry.name);
        const bool present = std::filesystem::exists(std::filesystem::symlink_status(file));
        EXPECT_EQ(present, !entry.removed) << entry.name;
        if (!present)
            continue;
        ++kept;
        switch (entry.kind) {
        case Kind::File:
            EXPECT_EQ(ReadFile(file), entry.name);
            break;
        case Kind::Folder:
            EXPECT_EQ(ReadFile(file + "/inside"), "inside") << entry.name;
            break;
        case Kind::Link:
            EXPECT_TRUE(std::filesystem::is_symlink(file)) << entry.name;
            break;
        }
    }
    EXPECT_EQ(FilesIn(folder.Path()), kept);
}

// A save that is killed part-way (here by the file-size limit's signal, in
// a child process) leaves its temporary beside the old file, which stays
// whole; the next save of that name takes the temporary away.
TEST(FileStoreTest, TheTemporaryOfAKilledWriteGoesWithTheNextWrite)
{
    TempDir folder;
    const std::string path = folder.File("a.dat");
    const std::string old(3000, 'o');
    WriteFile(path, old);
    WriteFile(folder.File("a.dat.backup"), "mine");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Platform::WriteFileAtomically(path, std::string(4096, 'n'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(ReadFile(path), old);
    ASSERT_EQ(FilesIn(folder.Path()), 3u);

    ASSERT_TRUE(Platform::WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(ReadFile(folder.File("a.dat.backup")), "mine");
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
}

TEST(FileStoreTest, RemoveAndExists)
{
    TempDir folder;
    const std::string path = folder.File("a.dat");
    EXPECT_FALSE(Platform::PathExists(path));
    EXPECT_FALSE(Platform::RemoveFile(path));
    WriteFile(path, "x");
    EXPECT_TRUE(Platform::PathExists(path));
    EXPECT_TRUE(Platform::RemoveFile(path));
    EXPECT_FALSE(Platform::PathExists(path));
    // A folder is no file to remove.
    EXPECT_FALSE(Platform::RemoveFile(folder.Path()));
}

} // namespace
