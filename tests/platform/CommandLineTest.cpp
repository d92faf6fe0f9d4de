#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, ArgumentTextAsWindowsWouldHaveIt)
{
    char program[] = "QuilletS.exe";
    char one[] = "\"Scanner A\" \"a.sss\"";
    char first[] = "Scanner A";
    char second[] = "a.sss";
    {
        char *argv[] = {program};
        EXPECT_EQ(Platform::ArgumentText(1, argv), "");
    }
    {
        // The launcher's quoted fields arrive as one argument.
        char *argv[] = {program, one};
        EXPECT_EQ(Platform::ArgumentText(2, argv), "\"Scanner A\" \"a.sss\"");
    }
    {
        // Typed as two arguments in a shell: rebuilt with quotes.
        char *argv[] = {program, first, second};
        EXPECT_EQ(Platform::ArgumentText(3, argv), "\"Scanner A\" \"a.sss\"");
    }
}

} // namespace
