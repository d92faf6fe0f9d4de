#include "elements/core/ParseNumber.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char *text;
    int result;
    int value; // the target's value afterwards; it starts at 777
};

const ParseCase ParseCases[] = {
    // The worked examples of the attribute reader.
    {"12h", 1, 18},
    {"1Ah", 1, 26},
    {"12", 1, 12},
    {"0x1Fh", 1, 31},
    {"12abc", 1, 12},
    {"h", -1, 777},
    // Empty and blank texts leave the target alone.
    {"", -1, 777},
    {"   ", -1, 777},
    {" \t\r\n", -1, 777},
    // No number at the start.
    {"abc", 0, 777},
    {"-", 0, 777},
    {"xh", 0, 777},
    // Signs and leading white space, as "%d" and "%x" read them.
    {"  -5", 1, -5},
    {"+7", 1, 7},
    {" 1ah", 1, 26},
    {"-10h", 1, -16},
    // Trailer forms of 0x001A.
    {"001AH", 1, 26},
    {"  1aH", 1, 26},
    {"   26", 1, 26},
    // Beyond 32 bits the value wraps instead of overflowing.
    {"4294967297", 1, 1},
    {"100000001h", 1, 1},
    {"FFFFFFFFh", 1, -1},
};

TEST(ParseNumberTest, Table)
{
    for (const ParseCase &row : ParseCases) {
        int target = 777;
        EXPECT_EQ(ParseNumber(row.text, target), row.result) << '"' << row.text << '"';
        EXPECT_EQ(target, row.value) << '"' << row.text << '"';
    }
}

TEST(ReadDecimal, ReadsLikeTheDecimalConversion)
{
    EXPECT_EQ(ReadDecimal("100h"), 100);
    EXPECT_EQ(ReadDecimal("  -12"), -12);
    EXPECT_EQ(ReadDecimal("+7x"), 7);
    EXPECT_EQ(ReadDecimal("h"), 0);
    EXPECT_EQ(ReadDecimal(""), 0);
    EXPECT_EQ(ReadDecimal("4294967297"), 1); // beyond 32 bits it wraps
}

} // namespace
