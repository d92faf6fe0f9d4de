/*
 * Checks that TokenizeStyleSheet turns a file's raw bytes into the same tokens the text tokenizer
 * gives, and that it returns null when the path is absent or cannot be read.
 */
#include "stylesheet/StyleSheetFile.h"

#include "TestSupport.h"
#include "TokenSummary.h"

#include <gtest/gtest.h>

namespace {

TEST(Tokenizer, MissingOrUnreadableFileGivesNoList)
{
    TempDir folder;
    EXPECT_EQ(TokenizeStyleSheet(folder.File("absent.sss")), nullptr);
    // A folder opens on Linux but cannot be read.
    EXPECT_EQ(TokenizeStyleSheet(folder.Path()), nullptr);
}

TEST(Tokenizer, ReadsTheFileAsItsBytes)
{
    TempDir folder;
    const std::string path = folder.File("sheet.sss");
    WriteFile(path, WithTrailer("tab name=\"Com Options\"\r\n"));
    std::unique_ptr<TokenList> list = TokenizeStyleSheet(path);
    ASSERT_NE(list, nullptr);
    // The carriage return before the line feed gives no token.
    EXPECT_EQ(Describe(Summary(*list)), Describe({{"tab", 1}, {"name", 1}, {"=", 3}, {"Com Options", 5}, {LF, 4}}));
}

} // namespace
