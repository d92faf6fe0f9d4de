#include "files/core/CrcTrailer.h"

#include "TrailerCases.h"

#include <gtest/gtest.h>

namespace {

TEST(CrcTrailerTest, WrittenAsFourLowerCaseHexDigitsPaddedWithBlanks)
{
    EXPECT_EQ(FormatCrcTrailer(0x001A), "  1aH");
    EXPECT_EQ(FormatCrcTrailer(0xB4C8), "b4c8H");
    EXPECT_EQ(FormatCrcTrailer(0), "   0H");
}

TEST(CrcTrailerTest, AcceptanceTableOverBytes)
{
    for (const TrailerCase &row : TrailerCases)
        EXPECT_EQ(CheckCrcTrailer(row.body + row.trailer), row.accepted) << row.name;
}

TEST(CrcTrailerTest, FewerThanFiveBytesFail)
{
    for (const std::string &bytes : {std::string(), std::string("0"), std::string("   0")})
        EXPECT_FALSE(CheckCrcTrailer(bytes)) << bytes.size() << " bytes";
}

} // namespace
