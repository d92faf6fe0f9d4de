#include "platform/FileStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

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

// A write killed part-way leaves "a.dat." and six letters or digits behind.
// The next write of a.dat removes exactly those of a.dat; look-alikes of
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
        {"a.dat.abc123", Kind::File, true},    {"a.dat.Z9y8X7", Kind::File, true},
        {"b.dat.abc123", Kind::File, false},   {"xa.dat.abc123", Kind::File, false},
        {"A.dat.abc123", Kind::File, false},   {"a.dat.abc12", Kind::File, false},
        {"a.dat.abc1234", Kind::File, false},  {"a.dat.ab_123", Kind::File, false},
        {"a.dat.ab.123", Kind::File, false},   {"a.dat.ab*123", Kind::File, false},
        {"a.datXabc123", Kind::File, false},   {"a.dat.abc123.bak", Kind::File, false},
        {"a.dat.Fold01", Kind::Folder, false}, {"a.dat.Link01", Kind::Link, false},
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
