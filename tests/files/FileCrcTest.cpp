/*
 * Checks CheckFileCrc against a shared table of trailer cases, against files that are too short,
 * missing or a folder, and against a body edited after its trailer was written.
 */
#include "files/FileCrc.h"

#include "comm/core/Crc16.h"

#include "TestSupport.h"
#include "TrailerCases.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CrcTrailerTest, AcceptanceTable)
{
    TempDir folder;
    // Each row overwrites the same path, so each check sees only that row's bytes.
    for (const TrailerCase &row : TrailerCases) {
        const std::string path = folder.File("sheet.sss");
        WriteFile(path, row.body + row.trailer);
        EXPECT_EQ(CheckFileCrc(path), row.accepted) << row.name;
    }
}

TEST(CrcTrailerTest, ShortMissingAndUnreadableFilesFail)
{
    TempDir folder;
    for (const std::string &bytes : {std::string(), std::string("0"), std::string("   0")}) {
        WriteFile(folder.File("short.sss"), bytes);
        EXPECT_FALSE(CheckFileCrc(folder.File("short.sss"))) << bytes.size() << " bytes";
    }
    EXPECT_FALSE(CheckFileCrc(folder.File("missing.sss")));
    // A folder carrying a sheet's name must be refused like a missing file.
    std::filesystem::create_directory(folder.File("folder.sss"));
    EXPECT_FALSE(CheckFileCrc(folder.File("folder.sss")));
}

TEST(CrcTrailerTest, EditAfterSigningIsDetected)
{
    TempDir folder;
    std::string body = "[page caption=\"Main\"]\r\n";
    WriteFile(folder.File("a.sss"), body + FormatCrcTrailer(Crc16(body.data(), body.size())));
    EXPECT_TRUE(CheckFileCrc(folder.File("a.sss")));
    body[1] = 'P';
    // The trailer still holds the CRC of the unedited text over the same length, so only the
    // changed byte can make the check fail.
    WriteFile(folder.File("a.sss"), body + FormatCrcTrailer(Crc16("[page caption=\"Main\"]\r\n", body.size())));
    EXPECT_FALSE(CheckFileCrc(folder.File("a.sss")));
}

} // namespace
