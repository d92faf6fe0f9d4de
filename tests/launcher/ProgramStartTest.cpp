#include "ProgramStart.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramStartTest, ConfiguratorGetsTheQuotedFieldsAsOneArgument)
{
    // Nothing is escaped or removed: blanks and quotes inside the fields stay.
    const ProgramCommand plain = ConfiguratorCommand("/work", "QuilletS.exe", "Pellwick Sarnet LX-40", "SarnetLX40");
    EXPECT_EQ(plain.program, "/work/QuilletS.exe");
    EXPECT_EQ(plain.arguments, std::vector<std::string>{"\"Pellwick Sarnet LX-40\" \"SarnetLX40.sss\""});
    EXPECT_EQ(LauncherArgumentText(" A \"B\" ", ""), "\" A \"B\" \" \".sss\"");
    // At the root the folder and the file name meet with two separators.
    EXPECT_EQ(ConfiguratorCommand("/", "QuilletO.exe", "N", "a").program, "//QuilletO.exe");
    const ProgramCommand external = QuilletPCommand("/work dir");
    EXPECT_EQ(external.program, "/work dir/QuilletP.exe");
    EXPECT_TRUE(external.arguments.empty());
}

struct ListCommandCase {
    const char *argument;
    const char *program;
    std::vector<std::string> arguments;
};

TEST(ProgramStartTest, ProductListCommandIsTheArgumentAsOneQuotedWord)
{
    const ListCommandCase rows[] = {
        {"tools/run.sh", "tools/run.sh", {}},
        {"my tool; $(id) `id` | x", "my tool; $(id) `id` | x", {}},
        {"", "", {}},
        // A quote in the argument ends the quoted word, as on Windows.
        {"prog.sh\" \"x y", "prog.sh", {"x y"}},
        {"x%PRODUCTINFO", "x%PRODUCTINFO", {}},
    };
    for (const ListCommandCase &row : rows) {
        // No program of these names lies in a folder that does not exist.
        const ProgramCommand command = ProductListCommand(row.argument, "/nonexistent");
        EXPECT_EQ(command.program, row.program) << row.argument;
        EXPECT_EQ(command.arguments, row.arguments) << row.argument;
    }
}

} // namespace
