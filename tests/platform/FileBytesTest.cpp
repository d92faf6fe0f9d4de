#include "platform/FileBytes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Stands for a caller that cannot take the bytes it is handed: the reading
// ends with the exception, and whatever it opened must still be closed.
struct ReaderGaveUp : std::runtime_error {
    ReaderGaveUp() : std::runtime_error("reader gave up") {}
};

enum class Kind { NamedPipe, LinkToEndlessDevice, Folder, Missing };

struct NotAFileCase {
    const char *what;
    Kind kind;
};

// Named by its row, not by its bytes, in the test's parameter line.
void PrintTo(const NotAFileCase &row, std::ostream *out)
{
    *out << row.what;
}

// Names of a configuration file that are no regular file: a named pipe
// without a writer (an open that waits for one never returns), a link to
// /dev/zero (a read that never ends), a folder, and no file at all.
const NotAFileCase NotAFileCases[] = {
    {"named pipe", Kind::NamedPipe},
    {"link to /dev/zero", Kind::LinkToEndlessDevice},
    {"folder", Kind::Folder},
    {"missing", Kind::Missing},
};

class NotAFileTest : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFileTest, IsRefusedWithoutReadingAndLeavesNothingOpen)
{
    const NotAFileCase &row = GetParam();
    TempDir folder;
    const std::string path = folder.File("X.dat");
    std::unique_ptr<PipeWithPassingWriter> pipe;
    switch (row.kind) {
    case Kind::NamedPipe:
        pipe = std::make_unique<PipeWithPassingWriter>(path);
        break;
    case Kind::LinkToEndlessDevice:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
    case Kind::Folder:
        std::filesystem::create_directory(path);
        break;
    case Kind::Missing:
        break;
    }
    const std::size_t openBefore = OpenDescriptorCount();

    bool readerCalled = false;
    bool pieces = true;
    EXPECT_NO_THROW(pieces = Platform::ReadFileInPieces(path, [&readerCalled](const char *, std::size_t) {
                        readerCalled = true;
                        throw ReaderGaveUp();
                    }));
    EXPECT_FALSE(pieces);
    EXPECT_FALSE(readerCalled);

    // The endless device is left to the reader above, which stops it.
    if (row.kind != Kind::LinkToEndlessDevice) {
        std::string bytes = "old";
        EXPECT_FALSE(Platform::ReadFileBytes(path, bytes));
    }

    EXPECT_EQ(OpenDescriptorCount(), openBefore);
    if (pipe) {
        EXPECT_FALSE(pipe->ReaderCame()) << "the pipe was opened for reading";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFileTest, ::testing::ValuesIn(NotAFileCases),
                         [](const auto &info) { return std::to_string(info.index); });

TEST(FileBytesTest, ReadsARegularFileAndALinkToOne)
{
    TempDir folder;
    std::string content(200000, '\0');
    for (std::size_t at = 0; at < content.size(); ++at)
        content[at] = static_cast<char>(at * 7);
    WriteFile(folder.File("a.dat"), content);
    std::filesystem::create_symlink("a.dat", folder.File("link.dat"));
    const std::size_t openBefore = OpenDescriptorCount();
    for (const char *name : {"a.dat", "link.dat"}) {
        std::string bytes;
        EXPECT_TRUE(Platform::ReadFileBytes(folder.File(name), bytes)) << name;
        EXPECT_EQ(bytes, content) << name;
    }
    EXPECT_EQ(OpenDescriptorCount(), openBefore);
}

TEST(FileBytesTest, AReaderThatGivesUpLeavesNothingOpen)
{
    TempDir folder;
    WriteFile(folder.File("a.dat"), "bytes");
    const std::size_t openBefore = OpenDescriptorCount();
    EXPECT_THROW(
        Platform::ReadFileInPieces(folder.File("a.dat"), [](const char *, std::size_t) { throw ReaderGaveUp(); }),
        ReaderGaveUp);
    EXPECT_EQ(OpenDescriptorCount(), openBefore);
}

} // namespace
