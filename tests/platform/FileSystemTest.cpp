/*
 * Checks how stored file-name bytes become readable text and back, and which entries of a folder
 * count as regular files. Bytes that form valid UTF-8 are decoded with combining marks composed.
 * Any other name has each byte read alone in a single-byte character set. The listing returns
 * names as their raw bytes, includes a link whose target is a regular file, and returns nothing
 * for a missing folder.
 */
#include "platform/FileSystem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// How a file name reads, and whether it is the system's UTF-8.
TEST(FileSystemTest, FileNameText)
{
    // Decomposed and composed e acute read alike. In a name that is not valid UTF-8, every byte
    // reads alone, as the cut-short, overlong and surrogate rows show.
    const struct {
        const char *what;
        const char *name;     // bytes as stored
        const char16_t *text; // as it reads
        bool utf8;
    } rows[] = {
        {"ASCII", "Shop", u"Shop", true},
        {"composed e acute", "Caf\xC3\xA9", u"Caf\u00E9", true},
        {"e and a combining acute", "Cafe\xCC\x81", u"Caf\u00E9", true},
        {"o and a combining ogonek", "o\xCC\xA8", u"\u01EB", true},
        {"byte-order mark kept", "\xEF\xBB\xBFx", u"\uFEFFx", true},
        {"e acute as one byte", "Caf\xE9", u"Caf\u00E9", false},
        {"0x80 is the euro sign", "\x80", u"\u20AC", false},
        {"a sequence cut short", "Caf\xC3", u"Caf\u00C3", false},
        {"an overlong slash", "\xC0\xAF", u"\u00C0\u00AF", false},
        {"an encoded surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u20AC", false},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(Platform::FileNameText(row.name), QStringView(row.text).toString()) << row.what;
        EXPECT_EQ(Platform::IsUtf8FileName(row.name), row.utf8) << row.what;
    }
    // Composed text maps back to its UTF-8 bytes.
    EXPECT_EQ(Platform::SystemFileName(QString::fromUtf8("Caf\xC3\xA9")), "Caf\xC3\xA9");
}

// Regular files by their stored bytes, a link that leads to one among them;
// folders and broken links are none.
TEST(FileSystemTest, RegularFileNames)
{
    TempDir folder;
    WriteFile(folder.File("Caf\xE9.dat"), "");
    WriteFile(folder.File("Cafe\xCC\x81.dat"), "");
    WriteFile(folder.File(".hidden"), "");
    std::filesystem::create_directory(folder.File("Folder.dat"));
    // Link.dat is listed by its own name because its target is a regular file; Broken.dat has no
    // target and is not listed.
    std::filesystem::create_symlink(folder.File(".hidden"), folder.File("Link.dat"));
    std::filesystem::create_symlink(folder.File("missing"), folder.File("Broken.dat"));
    std::vector<std::string> names = Platform::RegularFileNames(folder.Path());
    // The listing's order is not relied on, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Cafe\xCC\x81.dat", "Caf\xE9.dat", "Link.dat"}));
    EXPECT_TRUE(Platform::RegularFileNames(folder.File("missing")).empty());
}

} // namespace
