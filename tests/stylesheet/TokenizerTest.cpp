/*
 * Drives the tokenizer with table rows of raw bytes, compares each token's text and kind through
 * Describe, and checks that unclosed quotes make it fail and which line it records for each token.
 * It then exercises the list's cursor: PeekToken looks without moving, while NextToken and
 * AcceptToken advance only when a token is there, and AcceptToken only when the token is of the
 * asked kind. ReadAttributes is run from just after a tag word, and each row checks its result,
 * the pairs it left and the token at the cursor afterwards.
 */
#include "stylesheet/core/TokenList.h"

#include "TokenSummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One tokenizer row. name becomes the test's suffix, bytes go to TokenizeStyleSheetText unchanged
// so embedded NULs count, and expected lists each token's text and kind in order.
struct TokenizerCase {
    const char *name;
    std::string bytes;
    std::vector<ExpectedToken> expected;
};

// Each row follows a character rule or a consequence the readers rely on.
const std::vector<TokenizerCase> TokenizerCases = {
    // The worked example: eleven tokens.
    {"ExampleLine",
     "check caption=\"Enable Code 39\" param=12h print=Ab12VV\n",
     {{"check", 1},
      {"caption", 1},
      {"=", 3},
      {"Enable Code 39", 5},
      {"param", 1},
      {"=", 3},
      {"12h", 5},
      {"print", 1},
      {"=", 3},
      {"Ab12VV", 5},
      {LF, 4}}},
    {"EmptyFile", "", {}},
    {"CommentsOnly", "' one\n'two\n' three without line feed", {}},
    {"CarriageReturnsDropped", "check\r\nradio\r\n", {{"check", 1}, {LF, 4}, {"radio", 1}, {LF, 4}}},
    {"CtrlZEndsTheText",
     "check\n\x1A"
     "radio\n",
     {{"check", 1}, {LF, 4}}},
    {"NulIsADelimiterOfKindZero",
     std::string("ab\0cd\n", 6),
     {{"ab", 5}, {std::string(1, '\0'), 0}, {"cd", 5}, {LF, 4}}},
    {"EmptyQuotesGiveNoToken", "caption = \"\"\n", {{"caption", 1}, {"=", 3}, {LF, 4}}},
    {"TextBeforeAQuoteJoinsIt", "abc\"Def Ghi\"\n", {{"abcDef Ghi", 5}, {LF, 4}}},
    {"TextAfterAQuoteStartsANewWord", "\"Def\"GHI \n", {{"Def", 5}, {"ghi", 5}, {LF, 4}}},
    {"QuotedKeywordIsAValue", "name=\"page\"\n", {{"name", 1}, {"=", 3}, {"page", 5}, {LF, 4}}},
    {"WordsAreLowerCased", "CHECK Caption=ABC\n", {{"check", 1}, {"caption", 1}, {"=", 3}, {"abc", 5}, {LF, 4}}},
    {"Windows1252LettersAreLowerCased", "\xC4\xD6X\n", {{"\xE4\xF6x", 5}, {LF, 4}}},
    {"PrintKeepsTheNextWordsCase",
     "PRINT = Ab12VV Caption\n",
     {{"print", 1}, {"=", 3}, {"Ab12VV", 5}, {"caption", 1}, {LF, 4}}},
    {"QuotedValueDoesNotClearThePrintFlag",
     "Print \"Q\" Word Next\n",
     {{"print", 1}, {"Q", 5}, {"Word", 5}, {"next", 5}, {LF, 4}}},
    {"ComboItemAndCorvaneAreValues",
     "comboitem corvaneenbld=1\n",
     {{"comboitem", 5}, {"corvaneenbld", 5}, {"=", 3}, {"1", 5}, {LF, 4}}},
    {"CommaAndControlCharacterWord",
     "min=1,max=\t\n",
     {{"min", 1}, {"=", 3}, {"1", 5}, {",", 2}, {"max", 1}, {"=", 3}, {"", 5}, {LF, 4}}},
    // A line ending in a comment gives no end of line: the next line's
    // attributes run on, and a word touching the apostrophe is continued.
    {"CommentJoinsTheNextLine",
     "check caption=x ' a comment\n param=5\n",
     {{"check", 1}, {"caption", 1}, {"=", 3}, {"x", 5}, {"param", 1}, {"=", 3}, {"5", 5}, {LF, 4}}},
    {"WordTouchingACommentIsContinued", "ab' note\ncd \n", {{"abcd", 5}, {LF, 4}}},
    // The trailer has no delimiter after it; a last line without a line
    // feed is lost with it when the trailer does not begin with a blank.
    {"TrailerIsNeverAToken", "check\n 1a2bH", {{"check", 1}, {LF, 4}}},
    {"LastWordJoinsTheTrailer", "check radio1a2bH", {{"check", 1}}},
};

// Lets gtest name a failing row by its name instead of dumping its bytes, which may hold NUL or
// control characters.
void PrintTo(const TokenizerCase &row, std::ostream *out)
{
    *out << row.name;
}

class TokenizerTableTest : public ::testing::TestWithParam<TokenizerCase> {};

TEST_P(TokenizerTableTest, GivesTheTokens)
{
    const TokenizerCase &row = GetParam();
    std::unique_ptr<TokenList> list = TokenizeStyleSheetText(row.bytes);
    ASSERT_NE(list, nullptr);
    // Comparing the Describe strings rather than the vectors makes a mismatch print every token of
    // both sides.
    EXPECT_EQ(Describe(Summary(*list)), Describe(row.expected));
}

// The generator uses each row's name as the test name, so names must stay unique and made of
// letters, digits and underscores as gtest requires.
INSTANTIATE_TEST_SUITE_P(Rows, TokenizerTableTest, ::testing::ValuesIn(TokenizerCases),
                         [](const ::testing::TestParamInfo<TokenizerCase> &info) { return info.param.name; });

TEST(Tokenizer, UnclosedQuoteGivesNoList)
{
    // A quote still open at a line feed or at the end of the text makes the whole call fail with
    // null rather than return a partial list.
    EXPECT_EQ(TokenizeStyleSheetText("check caption=\"abc\nradio\n"), nullptr);
    EXPECT_EQ(TokenizeStyleSheetText("check caption=\"abc"), nullptr);
    // Even when it is closed on the next line, a quote that crosses a line feed fails; the
    // carriage return before the feed changes nothing.
    EXPECT_EQ(TokenizeStyleSheetText("check caption=\"abc\r\n\"\n"), nullptr);
}

TEST(Tokenizer, LineNumbersCountLineFeedsAndComments)
{
    // "b" runs on across its comment into "c": the joined word ends on line 4.
    std::unique_ptr<TokenList> list = TokenizeStyleSheetText("a\r\n' note\nb'x\nc\n\"d\"\n");
    ASSERT_NE(list, nullptr);
    std::vector<std::pair<std::string, int>> lines;
    for (const Token &token : list->Tokens())
        lines.emplace_back(token.text, token.line);
    const std::vector<std::pair<std::string, int>> expected = {{"a", 1}, {LF, 1},  {"bc", 4},
                                                               {LF, 4},  {"d", 5}, {LF, 5}};
    EXPECT_EQ(lines, expected);
}

TEST(TokenCursor, NextPeekAndAcceptStopAtTheEnd)
{
    std::unique_ptr<TokenList> list = TokenizeStyleSheetText("page\n");
    ASSERT_NE(list, nullptr);
    // AcceptToken with a kind other than the current token's returns null and leaves the cursor
    // where it was.
    EXPECT_EQ(list->AcceptToken(TokenValue), nullptr);
    EXPECT_EQ(list->Cursor(), 0u);
    ASSERT_NE(list->PeekToken(), nullptr);
    EXPECT_EQ(list->PeekToken()->text, "page");
    // A matching AcceptToken consumes the token, so the line feed is next, and NextToken then
    // steps past it.
    ASSERT_NE(list->AcceptToken(TokenKeyword), nullptr);
    ASSERT_NE(list->NextToken(), nullptr);
    // Past the end every call returns null, and the cursor stops at the token count, 2 here,
    // rather than running on.
    EXPECT_EQ(list->NextToken(), nullptr);
    EXPECT_EQ(list->PeekToken(), nullptr);
    EXPECT_EQ(list->AcceptToken(TokenEndOfLine), nullptr);
    EXPECT_EQ(list->Cursor(), 2u);
}

// One attribute row. result is what ReadAttributes returns, and pairs are the name and value pairs
// it leaves, in order; a failing row keeps the pairs read before the fault, as
// StrayNameThenEqualsSign shows.
struct AttributeCase {
    const char *name;
    std::string bytes;
    bool result;
    std::vector<std::pair<std::string, std::string>> pairs;
    const char *nextText; // the token at the cursor afterwards, or none
};

// The attribute reader is called with the cursor after the tag word.
const std::vector<AttributeCase> AttributeCases = {
    {"ExampleLineGivesThreePairs",
     "check caption=\"Enable Code 39\" param=12h print=Ab12VV\nradio\n",
     true,
     {{"caption", "Enable Code 39"}, {"param", "12h"}, {"print", "Ab12VV"}},
     "radio"},
    {"CommasAndStrayWordsAreSkipped",
     "check param=1, stray help=\"h\"\nradio\n",
     true,
     {{"param", "1"}, {"help", "h"}},
     "radio"},
    {"LineWithoutAttributes", "check\nradio\n", true, {}, "radio"},
    {"TokensRunOutBeforeTheLineEnds", "check param=1 ", true, {{"param", "1"}}, nullptr},
    // An unquoted keyword value ends the attributes and stays at the cursor.
    {"UnquotedKeywordValue", "check caption=page index=1\n", false, {}, "page"},
    {"MissingEqualsSign", "check param 5 index=1\n", false, {}, "5"},
    {"EqualsSignWhereANameShouldBe", "check =5 index=1\n", false, {}, "5"},
    {"StrayNameThenEqualsSign", "check param=1 foo=3\n", false, {{"param", "1"}}, "3"},
    {"NulIsSkipped", std::string("check param=1\0index=2\n", 22), true, {{"param", "1"}, {"index", "2"}}, nullptr},
    {"NoTokensLeft", "check ", false, {}, nullptr},
};

void PrintTo(const AttributeCase &row, std::ostream *out)
{
    *out << row.name;
}

class AttributeTableTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeTableTest, ReadsThePairs)
{
    const AttributeCase &row = GetParam();
    std::unique_ptr<TokenList> list = TokenizeStyleSheetText(row.bytes);
    ASSERT_NE(list, nullptr);
    // Steps over the tag word, so the reader starts on the first attribute name as it expects.
    ASSERT_NE(list->NextToken(), nullptr);
    // The stale pair checks that ReadAttributes empties the list first: no row expects it back,
    // whatever the result.
    AttributeList attributes{{9, "stale", "pair"}};
    EXPECT_EQ(list->ReadAttributes(attributes), row.result);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const NameValuePair &pair : attributes)
        pairs.emplace_back(pair.name, pair.value);
    EXPECT_EQ(pairs, row.pairs);
    // The token left at the cursor shows where reading stopped; after a complete line the line
    // feed is consumed and the next tag, such as radio, comes next.
    const Token *next = list->PeekToken();
    if (row.nextText == nullptr)
        EXPECT_EQ(next, nullptr);
    else {
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->text, row.nextText);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, AttributeTableTest, ::testing::ValuesIn(AttributeCases),
                         [](const ::testing::TestParamInfo<AttributeCase> &info) { return info.param.name; });

TEST(TokenCursor, ReadAttributesOnAnEmptyListIsFalse)
{
    // A text that is only a comment gives an empty list, and reading attributes with no token at
    // all reports false and adds nothing.
    std::unique_ptr<TokenList> list = TokenizeStyleSheetText("' only a comment\n");
    ASSERT_NE(list, nullptr);
    AttributeList attributes;
    EXPECT_FALSE(list->ReadAttributes(attributes));
    EXPECT_TRUE(attributes.empty());
}

TEST(TokenCursor, PairsCarryTheLineOfTheirName)
{
    std::unique_ptr<TokenList> list = TokenizeStyleSheetText("\n\ncheck caption=a 'joined\nparam=2\n");
    ASSERT_NE(list, nullptr);
    // The two blank lines each give an end-of-line token, and both are skipped before the tag
    // word.
    list->NextToken();
    list->NextToken();
    ASSERT_EQ(list->NextToken()->text, "check");
    AttributeList attributes;
    EXPECT_TRUE(list->ReadAttributes(attributes));
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[0].line, 3);
    EXPECT_EQ(attributes[1].line, 4);
}

} // namespace
