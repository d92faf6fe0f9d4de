#include "stylesheet/core/AnsiCase.h"

#include <gtest/gtest.h>

namespace {

struct LowerCase {
    unsigned char upper;
    unsigned char lower;
};

// The code page's own pairs: ASCII, the accented capitals, and the four
// capitals that live in 0x80 to 0x9F.
const LowerCase LowerCases[] = {
    {'A', 'a'},   {'Z', 'z'},   {'a', 'a'},   {'0', '0'},   {'[', '['},   {0xC0, 0xE0},
    {0xDE, 0xFE}, {0xD7, 0xD7}, // multiplication sign has no lower case
    {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}, {0xDF, 0xDF}, {0x80, 0x80},
};

TEST(AnsiCaseTest, LowerCaseFollowsTheCodePage)
{
    for (const LowerCase &row : LowerCases)
        EXPECT_EQ(static_cast<unsigned char>(AnsiLower(static_cast<char>(row.upper))), row.lower)
            << "byte " << static_cast<int>(row.upper);
}

} // namespace
