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

} // namespace
