#include "platform/FileStore.h"

#include "SyncWatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

// A failed expectation names the outcome.
void PrintTo(WriteOutcome outcome, std::ostream *out)
{
    *out << (outcome == WriteOutcome::Written      ? "Written"
             : outcome == WriteOutcome::NotWritten ? "NotWritten"
                                                   : "FolderNotFlushed");
}

} // namespace Platform

namespace {

constexpr auto Written = Platform::WriteOutcome::Written;
constexpr auto NotWritten = Platform::WriteOutcome::NotWritten;
constexpr auto FolderNotFlushed = Platform::WriteOutcome::FolderNotFlushed;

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
    ASSERT_EQ(Platform::WriteFileAtomically(path, "new"), Written);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

TEST(FileStoreTest, NoFolderNoFile)
{
    TempDir folder;
    EXPECT_EQ(Platform::WriteFileAtomically(folder.File("missing/a.dat"), "x"), NotWritten);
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

    Platform::WriteOutcome outcome = Written;
    {
        const FileSizeLimit limit(1024);
        outcome = Platform::WriteFileAtomically(path, std::string(4096, 'n'));
    }

    EXPECT_EQ(outcome, NotWritten);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

// A write killed part-way leaves its temporary behind. The next write of
// a.dat removes exactly those of a.dat: its real leftover and one that
// differs only in mkstemp's six letters; the user's own copies beside it
// (a.dat.backup, a.dat.saving-abc123), the leftover of b.dat, look-alikes
// of other lengths or letters, folders and links stay as they are.
TEST(FileStoreTest, WriteRemovesOnlyItsOwnStaleTemporaries)
{
    enum class Kind { File, Folder, Link };
    struct Entry {
        std::string name;
        Kind kind;
        bool removed;
    };
    TempDir folder;
    const std::string path = folder.File("a.dat");
    WriteFile(path, "old");
    const std::string own = LeftoverOfKilledWrite(path);
    const std::string ofB = LeftoverOfKilledWrite(folder.File("b.dat"));
    ASSERT_GT(own.size(), 6u);
    ASSERT_FALSE(ofB.empty());
    ASSERT_NE(own, ofB);
    // The leftover without mkstemp's six letters.
    const std::string stem = own.substr(0, own.size() - 6);
    const Entry entries[] = {
        {own, Kind::File, true},
        {stem + "Z9y8X7", Kind::File, true},
        {stem + "000000", Kind::File, true},
        {ofB, Kind::File, false},
        {"a.dat.backup", Kind::File, false},
        {"a.dat.202412", Kind::File, false},
        {"a.dat.saving-abc123", Kind::File, false},
        {"x" + stem + "abc123", Kind::File, false},
        {stem + "abc12", Kind::File, false},
        {stem + "abc1234", Kind::File, false},
        {stem + "ab_123", Kind::File, false},
        {stem + "ab.123", Kind::File, false},
        {stem + "ab*123", Kind::File, false},
        {stem + "abc123.bak", Kind::File, false},
        {stem + "Fold01", Kind::Folder, false},
        {stem + "Link01", Kind::Link, false},
        {"target", Kind::File, false},
    };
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

    ASSERT_EQ(Platform::WriteFileAtomically(path, "new"), Written);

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

    ASSERT_FALSE(LeftoverOfKilledWrite(path).empty());
    EXPECT_EQ(ReadFile(path), old);
    ASSERT_EQ(FilesIn(folder.Path()), 3u);

    ASSERT_EQ(Platform::WriteFileAtomically(path, "new"), Written);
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

struct LinkCase {
    const char *what;
    std::vector<std::string> folders;                       // made first
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    std::vector<std::pair<std::string, std::string>> links; // name, text ("@" is the test folder)
    const char *written;                                    // the file that gets the bytes; none when the write fails
    // Second names of links made above, as "ln -P" (and "cp -al", and
    // backups made with hard links) gives them: name, the link's first name.
    std::vector<std::pair<std::string, std::string>> secondNames = {};
};

// A chain of links from user/a.dat to user/real.dat in which every hop
// passes user/d, a link to its own folder: a.dat -> d/l1 -> d/l2 ... ->
// d/real.dat, hops links besides d. The system follows two links a hop.
std::vector<std::pair<std::string, std::string>> ChainThroughAFolderLink(int hops)
{
    std::vector<std::pair<std::string, std::string>> links = {{"user/d", "."}};
    std::string from = "user/a.dat";
    for (int hop = 1; hop < hops; ++hop) {
        links.emplace_back(from, "d/l" + std::to_string(hop));
        from = "user/l" + std::to_string(hop);
    }
    links.emplace_back(from, "d/real.dat");
    return links;
}

// A save of user/a.dat when that name is a link: the file at the end of the
// links gets the new bytes and every link stays as it was, or the write
// fails and nothing changes. Link texts are relative to the link's own
// folder, as the system reads them.
const LinkCase LinkCases[] = {
    {"relative link to a file elsewhere",
     {"user", "shared"},
     {{"shared/real.dat", "old"}},
     {{"user/a.dat", "../shared/real.dat"}},
     "shared/real.dat"},
    {"absolute link to a file elsewhere",
     {"user", "shared"},
     {{"shared/real.dat", "old"}},
     {{"user/a.dat", "@/shared/real.dat"}},
     "shared/real.dat"},
    {"chain of links, each relative to its own folder",
     {"user", "middle", "shared"},
     {{"shared/real.dat", "old"}},
     {{"user/a.dat", "../middle/hop.dat"}, {"middle/hop.dat", "../shared/real.dat"}},
     "shared/real.dat"},
    {"link through a linked folder and back up out of it",
     {"user", "deep", "deep/er"},
     {{"deep/real.dat", "old"}},
     {{"dirlink", "deep/er"}, {"user/a.dat", "../dirlink/hop.dat"}, {"deep/er/hop.dat", "../real.dat"}},
     "deep/real.dat"},
    {"link that leads nowhere, into a folder that exists",
     {"user", "shared"},
     {},
     {{"user/a.dat", "../shared/new.dat"}},
     "shared/new.dat"},
    {"link that leads nowhere, into no folder", {"user"}, {}, {{"user/a.dat", "../gone/new.dat"}}, nullptr},
    {"link to a folder", {"user", "shared"}, {{"shared/inside", "inside"}}, {{"user/a.dat", "../shared"}}, nullptr},
    {"loop of links", {"user"}, {}, {{"user/a.dat", "b.dat"}, {"user/b.dat", "a.dat"}}, nullptr},
    // The system counts the links it passes in folder names too, and
    // follows 40 in one path: the file could not be opened by its name.
    {"chain of 40 links the system follows, through a link to the folder",
     {"user"},
     {{"user/real.dat", "old"}},
     ChainThroughAFolderLink(20),
     "user/real.dat"},
    {"chain of 42 links the system does not follow, through a link to the folder",
     {"user"},
     {{"user/real.dat", "old"}},
     ChainThroughAFolderLink(21),
     nullptr},
    {"a folder of the name itself", {"user", "user/a.dat"}, {{"user/a.dat/inside", "inside"}}, {}, nullptr},
    // The link a.dat -> next has a second name in shared, and user/next
    // leads to it there: from shared, its text leads to shared/next. The
    // system follows the three links, no loop, whether shared/next is there
    // or is made.
    {"a link met again under its second name in another folder, its end there",
     {"user", "shared"},
     {{"shared/next", "old"}},
     {{"user/a.dat", "next"}, {"user/next", "../shared/a.dat"}},
     "shared/next",
     {{"shared/a.dat", "user/a.dat"}}},
    {"a link met again under its second name in another folder, its end not there yet",
     {"user", "shared"},
     {},
     {{"user/a.dat", "next"}, {"user/next", "../shared/a.dat"}},
     "shared/next",
     {{"shared/a.dat", "user/a.dat"}}},
    // There shared/next leads back to the second name in its own folder,
    // which leads to shared/next again: a loop.
    {"a loop through a link's second name",
     {"user", "shared"},
     {},
     {{"user/a.dat", "next"}, {"user/next", "../shared/a.dat"}, {"shared/next", "a.dat"}},
     nullptr,
     {{"shared/a.dat", "user/a.dat"}}},
};

void PrintTo(const LinkCase &row, std::ostream *out)
{
    *out << row.what;
}

class LinkWriteTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkWriteTest, TheFileAtTheEndOfTheLinksGetsTheBytes)
{
    const LinkCase &row = GetParam();
    TempDir folder;
    for (const std::string &name : row.folders)
        std::filesystem::create_directory(folder.File(name));
    for (const auto &[name, bytes] : row.files)
        WriteFile(folder.File(name), bytes);
    for (const auto &[name, text] : row.links)
        std::filesystem::create_symlink(text.front() == '@' ? folder.Path() + text.substr(1) : text, folder.File(name));
    for (const auto &[name, link] : row.secondNames)
        ASSERT_EQ(::linkat(AT_FDCWD, folder.File(link).c_str(), AT_FDCWD, folder.File(name).c_str(), 0), 0) << name;
    std::map<std::string, std::string> expected = FolderTree(folder.Path());
    if (row.written)
        expected[row.written] = "new";

    EXPECT_EQ(Platform::WriteFileAtomically(folder.File("user/a.dat"), "new"), row.written ? Written : NotWritten);

    // The links stay links, no temporary is left, and nothing else changes.
    EXPECT_EQ(FolderTree(folder.Path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkWriteTest, ::testing::ValuesIn(LinkCases),
                         [](const auto &info) { return std::to_string(info.index); });

// Only a regular file is replaced. A named pipe, or a device, at the end
// of the links or under the name itself is no file to replace, as a folder
// is not: the write fails and leaves it and the link as they were (a save
// as root through a link to a device would otherwise put a file in its
// place).
TEST(FileStoreTest, ANamedPipeIsNoFileToReplace)
{
    const struct {
        const char *what;
        const char *linkText; // user/a.dat is a link holding this; none: a.dat is the pipe itself
    } rows[] = {
        {"link to a named pipe elsewhere", "../shared/pipe"},
        {"a named pipe of the name itself", nullptr},
    };
    for (const auto &row : rows) {
        TempDir folder;
        std::filesystem::create_directory(folder.File("user"));
        std::filesystem::create_directory(folder.File("shared"));
        const std::string pipe = row.linkText ? folder.File("shared/pipe") : folder.File("user/a.dat");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << row.what;
        if (row.linkText)
            std::filesystem::create_symlink(row.linkText, folder.File("user/a.dat"));
        const std::map<std::string, std::string> before = FolderTree(folder.Path());

        EXPECT_EQ(Platform::WriteFileAtomically(folder.File("user/a.dat"), "new"), NotWritten) << row.what;
        EXPECT_EQ(FolderTree(folder.Path()), before) << row.what;
    }
}

// A file the user may not write is not replaced, though its folder would
// let a new file take its place: a read-only configuration stays as it is,
// also when it is reached through a link.
TEST(FileStoreTest, AFileTheUserMayNotWriteStays)
{
    const struct {
        const char *what;
        const char *linkText; // user/a.dat is a link holding this; none: a.dat is the file itself
    } rows[] = {
        {"the file itself", nullptr},
        {"through a link", "../shared/a.dat"},
    };
    for (const auto &row : rows) {
        TempDir folder;
        std::filesystem::create_directory(folder.File("user"));
        std::filesystem::create_directory(folder.File("shared"));
        const std::string file = row.linkText ? folder.File("shared/a.dat") : folder.File("user/a.dat");
        WriteFile(file, "old");
        ::chmod(file.c_str(), 0444);
        if (row.linkText)
            std::filesystem::create_symlink(row.linkText, folder.File("user/a.dat"));
        const std::map<std::string, std::string> before = FolderTree(folder.Path());
        {
            HeldToFilePermissions heldToPermissions;
            ASSERT_NE(::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS), 0)
                << "a read-only file takes writing here";
            EXPECT_EQ(Platform::WriteFileAtomically(folder.File("user/a.dat"), "new"), NotWritten) << row.what;
        }
        EXPECT_EQ(FolderTree(folder.Path()), before) << row.what;
    }
}

// Where the file's name is as long as the folder allows, its temporary
// still fits: the file is made, replaced, and a killed write's leftover of
// it goes with the next write.
TEST(FileStoreTest, NamesAsLongAsTheFolderAllows)
{
    const struct {
        const char *what;
        std::string name;
    } rows[] = {
        {"238 M's and .dat, 242 bytes", std::string(238, 'M') + ".dat"},
        {"251 M's and .dat, 255 bytes", std::string(251, 'M') + ".dat"},
        {"251 bytes E9 and .dat, as a single-byte code page names it", std::string(251, '\xE9') + ".dat"},
    };
    TempDir folder;
    // The usual Linux file systems; the rows' lengths are chosen for it.
    ASSERT_EQ(::pathconf(folder.Path().c_str(), _PC_NAME_MAX), 255);
    for (const auto &row : rows) {
        const std::string path = folder.File(row.name);
        ASSERT_EQ(Platform::WriteFileAtomically(path, "first"), Written) << row.what;
        EXPECT_FALSE(LeftoverOfKilledWrite(path).empty()) << row.what;
        ASSERT_EQ(Platform::WriteFileAtomically(path, "second"), Written) << row.what;
        EXPECT_EQ(ReadFile(path), "second") << row.what;
        EXPECT_EQ(FilesIn(folder.Path()), 1u) << row.what;
        std::filesystem::remove(path);
    }
}

// The new bytes reach the disk before the rename makes them the file, and
// the rename reaches it after: the temporary beside the file at the end of
// the link is synced while that file still holds the old bytes, then its
// folder once the file holds the new ones.
TEST(FileStoreTest, TheFileIsSyncedBeforeItsRenameAndTheFolderAfter)
{
    TempDir folder;
    std::filesystem::create_directory(folder.File("user"));
    std::filesystem::create_directory(folder.File("shared"));
    const std::string real = folder.File("shared/real.dat");
    WriteFile(real, "old");
    std::filesystem::create_symlink("../shared/real.dat", folder.File("user/a.dat"));
    const std::string shared = std::filesystem::canonical(folder.File("shared")).string();
    const std::string root = std::filesystem::canonical(folder.Path()).string();
    struct Sync {
        std::string path;
        std::string fileHolds;
    };
    std::vector<Sync> syncs;
    Platform::WriteOutcome outcome = NotWritten;
    {
        const SyncWatch watch([&](int descriptor) {
            const std::string path = DescriptorPath(descriptor);
            if (path.compare(0, root.size(), root) == 0)
                syncs.push_back({path, ReadFile(real)});
            return 0;
        });
        outcome = Platform::WriteFileAtomically(folder.File("user/a.dat"), "new");
    }

    ASSERT_EQ(outcome, Written);
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(std::filesystem::path(syncs[0].path).parent_path().string(), shared);
    EXPECT_NE(syncs[0].path, shared + "/real.dat");
    EXPECT_EQ(syncs[0].fileHolds, "old");
    EXPECT_EQ(syncs[1].path, shared);
    EXPECT_EQ(syncs[1].fileHolds, "new");
}

// A sync that fails is told. Before the rename it fails the write: the old
// file stays as it was and nothing is written. After it, when the folder
// will not sync, the file already holds the new bytes, yet they are not
// known to outlive a power cut: the write says so apart, as neither written
// nor not written, so that the caller can tell the user what became of the
// file. A file system that cannot sync a folder at all says EINVAL, and the
// rename stands.
TEST(FileStoreTest, AFailingSyncFailsTheWrite)
{
    const struct {
        const char *what;
        bool folder; // the folder's sync fails, else the file's
        int error;
        Platform::WriteOutcome outcome;
        const char *fileHolds;
    } rows[] = {
        {"the file's sync fails", false, EIO, NotWritten, "old"},
        {"the folder's sync fails", true, EIO, FolderNotFlushed, "new"},
        {"the file system cannot sync a folder", true, EINVAL, Written, "new"},
    };
    for (const auto &row : rows) {
        TempDir folder;
        const std::string path = folder.File("a.dat");
        WriteFile(path, "old");
        Platform::WriteOutcome outcome = Written;
        {
            const SyncWatch watch(
                [&row](int descriptor) { return DescriptorIsFolder(descriptor) == row.folder ? row.error : 0; });
            outcome = Platform::WriteFileAtomically(path, "new");
        }

        EXPECT_EQ(outcome, row.outcome) << row.what;
        EXPECT_EQ(ReadFile(path), row.fileHolds) << row.what;
        // No temporary is left.
        EXPECT_EQ(FilesIn(folder.Path()), 1u) << row.what;
    }
}

} // namespace
