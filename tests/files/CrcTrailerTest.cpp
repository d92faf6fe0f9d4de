#include "files/CrcTrailer.h"

#include "comm/core/Crc16.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

TEST(CrcTrailerTest, WrittenAsFourLowerCaseHexDigitsPaddedWithBlanks)
{
    EXPECT_EQ(FormatCrcTrailer(0x001A), "  1aH");
    EXPECT_EQ(FormatCrcTrailer(0xB4C8), "b4c8H");
    EXPECT_EQ(FormatCrcTrailer(0), "   0H");
}

struct TrailerCase {
    const char *name;
    std::string body;
    std::string trailer;
    bool accepted;
};

// A body whose CRC-16/USB is 0xB4C8 (the catalogue check value), 46280 decimal.
const std::string CheckBody = "123456789";

const TrailerCase TrailerCases[] = {
    {"lower-case hex with blanks", CheckBody, "b4c8H", true},
    {"upper-case hex", CheckBody, "B4C8h", true},
    {"decimal", CheckBody, "46280", true},
    {"wrong value", CheckBody, "b4c9H", false},
    {"five blanks", CheckBody, "     ", false},
    {"not a number", CheckBody, "zzzzz", false},
    // The CRC of no bytes is 0: a file of exactly five bytes can match.
    {"empty body, zero", "", "    0", true},
    {"empty body, zero hex", "", "   0H", true},
    {"empty body, one", "", "    1", false},
};

TEST(CrcTrailerTest, AcceptanceTable)
{
    TempDir folder;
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
    WriteFile(folder.File("a.sss"), body + FormatCrcTrailer(Crc16("[page caption=\"Main\"]\r\n", body.size())));
    EXPECT_FALSE(CheckFileCrc(folder.File("a.sss")));
}

} // namespace
