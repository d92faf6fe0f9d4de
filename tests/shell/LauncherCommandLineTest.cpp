#include "shell/LauncherCommandLine.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char *argumentText;
    const char *displayName;
    const char *fileName;
};

const SplitCase SplitCases[] = {
    // What the launcher writes.
    {"\"Scanner A\" \"a.sss\"", "Scanner A", "a.sss"},
    // Empty, or a single character: two empty names.
    {"", "", ""},
    {"\"", "", ""},
    // Only the quoted display name: no file name.
    {"\"Scanner A\"", "Scanner A", ""},
    // Two blanks between the fields: the file name begins with a quote.
    {"\"Scanner A\"  \"a.sss\"", "Scanner A", "\"a.sss"},
    // A third quoted field runs into the file name, less the last quote.
    {"\"A\" \"b.sss\" \"c\"", "A", "b.sss\" \"c"},
    // A blank after the last quote: the file name ends with a quote.
    {"\"A\" \"b.sss\" ", "A", "b.sss\""},
    // The first character is dropped whatever it is.
    {"xScanner A\" \"a.sss\"", "Scanner A", "a.sss"},
    // An empty display name between two quotes.
    {"\"\" \"a.sss\"", "", "a.sss"},
    // No quote after the first character: the rest names the product.
    {"\"Scanner", "Scanner", ""},
    // A file name of one character, and none at all after the separator.
    {"\"A\" \"b\"", "A", "b"},
    {"\"A\" \"", "A", ""},
    {"\"A\"", "A", ""},
};

TEST(LauncherCommandLineTest, SplitByPosition)
{
    for (const SplitCase &row : SplitCases) {
        std::string displayName = "old";
        std::string fileName = "old";
        SplitLauncherCommandLine(row.argumentText, displayName, fileName);
        EXPECT_EQ(displayName, row.displayName) << row.argumentText;
        EXPECT_EQ(fileName, row.fileName) << row.argumentText;
    }
}

} // namespace
