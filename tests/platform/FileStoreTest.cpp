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
