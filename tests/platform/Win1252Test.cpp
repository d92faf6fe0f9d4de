#include "platform/Win1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Win1252Test, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(Win1252Test, HighControlsMapToTheirCharacters)
{
    EXPECT_EQ(FromAnsi("\x80"), QString(QChar(0x20AC))); // euro sign
    EXPECT_EQ(FromAnsi("\x93\x94"), QString::fromUtf8("\u201C\u201D"));
    EXPECT_EQ(ToAnsi(QString(QChar(0x0153))), "\x9C"); // oe ligature
    EXPECT_EQ(ToAnsi(QString(QChar(0x4E2D))), "?");    // outside the code page
}

// Text that the code page holds comes back unchanged from the round trip;
// one character it lacks is enough to refuse the text.
TEST(Win1252Test, WhetherTheCodePageHoldsAText)
{
    const struct {
        const char *utf8;
        bool held;
    } rows[] = {
        {"Shop", true},
        {"Kass\xC3\xA9", true}, // e acute, Latin-1
        {"\xE2\x82\xAC"
         "100",
         true}, // euro sign, 0x80
        {"\xC5\x93"
         "uvre",
         true}, // oe ligature, 0x9C
        {"", true},
        {"\xCE\xA9mega", false},     // Greek omega
        {"\xE4\xB8\xAD", false},     // a CJK letter
        {"a\xEF\xBF\xBD", false},    // the replacement of an undecodable byte
        {"\xC2\x80", false},         // the C1 control that 0x80 no longer is
        {"\xF0\x9F\x98\x80", false}, // outside the 16-bit plane
    };
    for (const auto &row : rows) {
        const QString text = QString::fromUtf8(row.utf8);
        EXPECT_EQ(Platform::IsWin1252Text(text), row.held) << row.utf8;
        if (row.held) {
            EXPECT_EQ(FromAnsi(ToAnsi(text)), text) << row.utf8;
        }
    }
}

} // namespace
