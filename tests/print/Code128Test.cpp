#include "print/core/Code128.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct EncodeCase {
    std::string text;
    std::vector<int> values; // Start B, FNC3, data, check, Stop
    int elements;
    int modules;
};

// Check values worked by hand: 104 + sum of value x position (FNC3 at 1),
// modulo 103. Every text of n characters has 6n + 27 elements and
// 11n + 86 modules (two quiet zones of 20, 11 per value, 13 for Stop).
const EncodeCase EncodeCases[] = {
    // (1) No data: 104 + 96 = 200, 200 mod 103 = 97.
    {"", {104, 96, 97, 106}, 27, 86},
    // (2) Erase All Rules: 104 + 96 + 24*2 + 16*3 = 296 -> 90; 108 modules.
    {"80", {104, 96, 24, 16, 90, 106}, 39, 108},
    // (3) Save Rule: 104 + 96 + 20*2 = 240 -> 34.
    {"4", {104, 96, 20, 34, 106}, 33, 97},
    // (4) Begin New Rule: 104 + 96 + 46 + 102 + 68 + 90 + 102 + 119 = 727 -> 6.
    {"7B1211", {104, 96, 23, 34, 17, 18, 17, 17, 6, 106}, 63, 152},
    // (5) SPCI mode Duplication: check 45, 229 modules.
    {"SXSAC10101016", {104, 96, 51, 56, 51, 33, 35, 17, 16, 17, 16, 17, 16, 17, 22, 45, 106}, 105, 229},
    // (6) The first and last characters of code set B: blank is 0, DEL 95.
    // 104 + 96 + 0*2 + 95*3 = 485 -> 485 - 412 = 73.
    {std::string(" \x7F"), {104, 96, 0, 95, 73, 106}, 39, 108},
    // (7) A Standard Interfaces text: 104 + 96 + 51*2 + 56*3 + 33*4 + 33*5 + 40*6 +
    // 18*7 + 16*8 + 16*9 + 16*10 + 16*11 + 20*12 = 1981 -> 1981 - 1957 = 24.
    {"SXAAH200004", {104, 96, 51, 56, 33, 33, 40, 18, 16, 16, 16, 16, 20, 24, 106}, 93, 207},
};

TEST(Code128Test, ValuesElementsAndModules)
{
    for (const EncodeCase &row : EncodeCases) {
        const std::vector<std::uint8_t> values = Code128Values(row.text);
        EXPECT_EQ(std::vector<int>(values.begin(), values.end()), row.values) << row.text;
        const BarcodeWidths widths = EncodeCode128(row.text);
        EXPECT_EQ(widths.count, row.elements) << row.text;
        EXPECT_EQ(widths.TotalModules(), row.modules) << row.text;
        EXPECT_EQ(widths.count, 6 * static_cast<int>(row.text.size()) + 27) << row.text;
        EXPECT_EQ(widths.TotalModules(), 11 * static_cast<int>(row.text.size()) + 86) << row.text;
    }
}

// Reads the widths back into code values through the pattern table, the way
// a decoder does, so a width out of place shows as a wrong value.
std::vector<int> ReadBack(const BarcodeWidths &widths)
{
    std::vector<int> values;
    int position = 1;
    while (position < widths.count - 1) {
        const int length = widths.count - 1 - position == 7 ? 7 : 6;
        std::string digits;
        for (int i = 0; i < length; ++i)
            digits += static_cast<char>('0' + widths.widths[static_cast<std::size_t>(position + i)]);
        int found = -1;
        for (int value = 0; value <= 106; ++value)
            if (digits == Code128Pattern(value))
                found = value;
        values.push_back(found);
        position += length;
    }
    return values;
}

TEST(Code128Test, WidthsFollowThePatternsBetweenTheQuietZones)
{
    for (const EncodeCase &row : EncodeCases) {
        const BarcodeWidths widths = EncodeCode128(row.text);
        ASSERT_GE(widths.count, 27);
        EXPECT_EQ(widths.widths[0], 20);
        EXPECT_EQ(widths.widths[static_cast<std::size_t>(widths.count - 1)], 20);
        // The first bar is the first element of Start B (2 modules), the last
        // bar the last element of Stop (2 modules).
        EXPECT_EQ(widths.widths[1], 2);
        EXPECT_EQ(widths.widths[static_cast<std::size_t>(widths.count - 2)], 2);
        EXPECT_EQ(ReadBack(widths), row.values) << row.text;
    }
}

// The symbology's own rules for its table: 107 distinct patterns; every
// symbol character is 11 modules with an even number of bar modules (the
// decoders' self-check); Stop is 13 modules and ends on a bar.
TEST(Code128Test, PatternTableKeepsTheSymbologyRules)
{
    std::set<std::string> seen;
    for (int value = 0; value <= 105; ++value) {
        const std::string pattern = Code128Pattern(value);
        ASSERT_EQ(pattern.size(), 6u) << value;
        int modules = 0;
        int barModules = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const int width = pattern[i] - '0';
            EXPECT_GE(width, 1) << value;
            EXPECT_LE(width, 4) << value;
            modules += width;
            if (i % 2 == 0)
                barModules += width;
        }
        EXPECT_EQ(modules, 11) << value;
        EXPECT_EQ(barModules % 2, 0) << value;
        EXPECT_TRUE(seen.insert(pattern).second) << "duplicate pattern at " << value;
    }
    EXPECT_STREQ(Code128Pattern(106), "2331112");
    EXPECT_STREQ(Code128Pattern(107), "");
    EXPECT_STREQ(Code128Pattern(-1), "");
}

TEST(Code128Test, LongestTextFillsAllHundredValues)
{
    const std::string longest(96, 'Z');
    EXPECT_EQ(Code128Values(longest).size(), 100u);
    EXPECT_EQ(EncodeCode128(longest).count, 603);
    EXPECT_EQ(Code128Refusal(longest), "");
}

struct RefusedCase {
    std::string text;
    const char *reason;
};

// Texts that cannot be a code set B symbol after FNC3 get no widths at all.
const RefusedCase RefusedCases[] = {
    {std::string(97, 'Z'), "data text of 97 characters is longer than 96"},
    {std::string("AB\x1F", 3), "character code 31 at position 2 is not in code set B"},
    {std::string("\x80", 1), "character code 128 at position 0 is not in code set B"},
    {std::string("A\0B", 3), "character code 0 at position 1 is not in code set B"},
    {std::string("\xE9", 1), "character code 233 at position 0 is not in code set B"},
};

TEST(Code128Test, UnencodableTextsGiveNoWidths)
{
    for (const RefusedCase &row : RefusedCases) {
        EXPECT_EQ(Code128Refusal(row.text), row.reason);
        EXPECT_TRUE(Code128Values(row.text).empty());
        EXPECT_EQ(EncodeCode128(row.text).count, 0);
    }
}

TEST(Code128Test, WidthsOfAValueList)
{
    // Start B alone between the quiet zones: 20, 2 1 1 2 1 4, 20.
    const std::uint8_t startOnly[] = {104};
    const BarcodeWidths widths = Code128Widths(startOnly, 1);
    ASSERT_EQ(widths.count, 8);
    const int expected[] = {20, 2, 1, 1, 2, 1, 4, 20};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(widths.widths[static_cast<std::size_t>(i)], expected[i]) << i;
}

} // namespace
