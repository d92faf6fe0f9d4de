/*
 * Tests ScanCorvaneKey, which reads a style sheet file and returns Show, Hide or Unchanged from
 * what follows the first occurrence of the key. A table of byte strings drives one test: each row
 * is written to a file in a temporary folder, scanned, and compared with its expected result. A
 * second test checks that a file that cannot be read yields Hide.
 */
#include "shell/CorvaneScan.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct ScanCase {
    const char *name;
    // A std::string, so the row with a NUL keeps it; that row passes length 14, the 12-byte key
    // plus the NUL and the 1.
    std::string bytes;
    CorvaneVisibility visibility;
};

const ScanCase ScanCases[] = {
    {"equals and 1 shows", "[x]\ncorvaneenbld=1\n", CorvaneVisibility::Show},
    {"equals and 0 hides", "corvaneenbld=0", CorvaneVisibility::Hide},
    {"capitals are compared in lower case", "CORVANEENBLD=1", CorvaneVisibility::Show},
    // The 1 is the fourth byte after the key: out of reach.
    {"blank, equals, blank, 1 hides", "corvaneenbld = 1", CorvaneVisibility::Hide},
    {"blank and 1 shows", "corvaneenbld 1", CorvaneVisibility::Show},
    {"no key keeps the page", "[page caption=\"x\"]", CorvaneVisibility::Unchanged},
    {"empty file keeps the page", "", CorvaneVisibility::Unchanged},
    // The second c breaks the match at the key's second character and is
    // not tried again as its first.
    {"doubled first letter", "ccorvaneenbld=0", CorvaneVisibility::Unchanged},
    {"first seven letters twice", "corvanecorvaneenbld=0", CorvaneVisibility::Unchanged},
    {"end of file right after the key hides", "corvaneenbld", CorvaneVisibility::Hide},
    {"end of file after the equals sign hides", "corvaneenbld=", CorvaneVisibility::Hide},
    {"first occurrence decides", "corvaneenbld=0 corvaneenbld=1", CorvaneVisibility::Hide},
    {"inside a comment or a longer word", "; xcorvaneenbld1x", CorvaneVisibility::Show},
    {"key cut off by the end of file", "corvaneen", CorvaneVisibility::Unchanged},
    {"digit after a NUL byte",
     std::string("corvaneenbld\0"
                 "1",
                 14),
     CorvaneVisibility::Show},
};

TEST(CorvaneScanTest, Table)
{
    TempDir folder;
    for (const ScanCase &row : ScanCases) {
        WriteFile(folder.File("sheet.sss"), row.bytes);
        // The row's name labels any failure, since all rows share one test.
        EXPECT_EQ(ScanCorvaneKey(folder.File("sheet.sss")), row.visibility) << row.name;
    }
}

TEST(CorvaneScanTest, UnreadableFileHides)
{
    TempDir folder;
    EXPECT_EQ(ScanCorvaneKey(folder.File("missing.sss")), CorvaneVisibility::Hide);
    // The name exists but is a directory, so it cannot be read as a file.
    std::filesystem::create_directory(folder.File("folder.sss"));
    EXPECT_EQ(ScanCorvaneKey(folder.File("folder.sss")), CorvaneVisibility::Hide);
}

} // namespace
