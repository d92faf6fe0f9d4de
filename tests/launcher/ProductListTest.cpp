/*
 * Table-driven tests for the product list parser: SplitProductFields cuts one line into fields,
 * and ParseProductList turns a whole text into entries and an optional version. Each test checks
 * an array of rows in a loop. Every check streams the row's line or name, so a failure names the
 * row that broke.
 */
#include "ProductList.h"

#include <gtest/gtest.h>

// Read by GoogleTest when a row fails.
void PrintTo(const ProductEntry &entry, std::ostream *out)
{
    *out << "{" << entry.displayName << "|" << entry.argument << "|" << entry.programCode << "}";
}

namespace {

using Fields = std::vector<std::string>;

// One row: a line for SplitProductFields and the fields it must return.
struct FieldCase {
    const char *line;
    Fields fields;
};

// For example, "Name|Arg|" yields two fields, while "Name|Arg||" yields three, the last one empty;
// "" yields none.
TEST(ProductListTest, FieldsSplitAtEachBar)
{
    // An empty text after the last "|" is no field; any other text is.
    const FieldCase rows[] = {
        {"Name|Arg|0", {"Name", "Arg", "0"}},
        {"Name||0", {"Name", "", "0"}},
        {"Name|Arg|", {"Name", "Arg"}},
        {"Name|Arg||", {"Name", "Arg", ""}},
        {"|Arg|0", {"", "Arg", "0"}},
        {"Name|Arg|0|more", {"Name", "Arg", "0", "more"}},
        {"Name", {"Name"}},
        {"|", {""}},
        {"", {}},
    };
    for (const FieldCase &row : rows)
        EXPECT_EQ(SplitProductFields(row.line), row.fields) << row.line;
}

// One row for ParseProductList: a name for failure messages, the input, and the expected entries,
// version flag and version text. The input is a std::string, not a C string, so a row can hold an
// embedded NUL.
struct ListCase {
    const char *name;
    std::string bytes;
    std::vector<ProductEntry> entries;
    bool hasVersion;
    const char *version;
};

TEST(ProductListTest, EntriesAndVersionComeFromTheLines)
{
    // Rows from the list's format: display name, argument and program code;
    // "%" lines are directives, and only "%VERSION" means something.
    const ListCase rows[] = {
        {"one entry", "Name|Arg|0\r\n", {{"Name", "Arg", "0"}}, false, ""},
        {"empty argument", "Name||0", {{"Name", "", "0"}}, false, ""},
        {"skipped lines",
         "Name|Arg|\r\nName|Arg||\r\n|Arg|0\r\nName\r\nName|Arg|0|more\r\n",
         {{"Name", "Arg", "0"}},
         false,
         ""},
        {"blanks are kept", " Name | Arg | 0 ", {{" Name ", " Arg ", " 0 "}}, false, ""},
        {"mixed line ends",
         "A|a|0\rB|b|1\nC|c|2\r\nD|d|3",
         {{"A", "a", "0"}, {"B", "b", "1"}, {"C", "c", "2"}, {"D", "d", "3"}},
         false,
         ""},
        {"empty lines", "\r\n\r\nA|a|0\n\n\rB|b|1\r\n\r\n", {{"A", "a", "0"}, {"B", "b", "1"}}, false, ""},
        {"a NUL ends the text",
         std::string("A|a|0\r\nB|b|1\0C|c|2\r\n", 20),
         {{"A", "a", "0"}, {"B", "b", "1"}},
         false,
         ""},
        {"version", "%VERSION1.2\r\nA|a|0", {{"A", "a", "0"}}, true, "1.2"},
        {"blank belongs to the version", "%VERSION 1.2", {}, true, " 1.2"},
        {"version alone", "%VERSION", {}, true, ""},
        {"ten characters at most", "%VERSION1234567890abc", {}, true, "1234567890"},
        {"the later version wins", "%VERSION1\r\n%VERSION2\r\n", {}, true, "2"},
        {"other directives", "%version1.2\r\n%Name|a|0\r\n%PRODUCTINFO|x|2", {}, false, ""},
        {"codes are not checked", "A|a|9\r\nB|b|x", {{"A", "a", "9"}, {"B", "b", "x"}}, false, ""},
        {"garbage", "\xff\xfe|||\x01\x02\r\n||||\r\n", {}, false, ""},
    };
    // Each row is parsed on its own, so a version from one row never carries into the next; "the
    // later version wins" gets "2" from its own two lines.
    for (const ListCase &row : rows) {
        const ProductList list = ParseProductList(row.bytes);
        EXPECT_EQ(list.entries, row.entries) << row.name;
        EXPECT_EQ(list.hasVersion, row.hasVersion) << row.name;
        EXPECT_EQ(list.version, row.version) << row.name;
    }
}

} // namespace
