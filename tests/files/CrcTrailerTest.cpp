#include "files/core/CrcTrailer.h"

#include "TrailerCases.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(CrcTrailerTest, PiecesGiveTheSameAnswerAsTheWholeFile)
{
    // Every row, fed in pieces of each size from one byte up, so that the
    // pieces split the body, the trailer and the border between them.
    for (const TrailerCase &row : TrailerCases) {
        const std::string bytes = row.body + row.trailer;
        for (std::size_t piece = 1; piece <= bytes.size() + 1; ++piece) {
            CrcTrailerCheck check;
            for (std::size_t start = 0; start < bytes.size(); start += piece)
                check.Add(bytes.data() + start, std::min(piece, bytes.size() - start));
            EXPECT_EQ(check.Matches(), row.accepted) << row.name << ", pieces of " << piece;
        }
    }
    // Pieces of mixed sizes, empty ones among them.
    CrcTrailerCheck check;
    const std::string bytes = CheckBody + "b4c8H";
    for (std::size_t start = 0, piece = 0; start < bytes.size(); start += piece, piece = (piece + 3) % 7)
        check.Add(bytes.data() + start, std::min(piece, bytes.size() - start));
    EXPECT_TRUE(check.Matches());
}

TEST(CrcTrailerTest, FewerThanFiveBytesFail)
{
    for (const std::string &bytes : {std::string(), std::string("0"), std::string("   0")})
        EXPECT_FALSE(CheckCrcTrailer(bytes)) << bytes.size() << " bytes";
}

} // namespace
