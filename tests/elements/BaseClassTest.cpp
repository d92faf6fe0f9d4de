/*
 * Checks the two things every element shares through BaseClass: the print template rule, and the
 * generic attribute reader. The rule is driven row by row through the static ApplyPrintTemplate,
 * then through each value class's GetPrintText, where the class picks the number that goes in. The
 * reader tests build token lines, with AttributeLine or token by token. They then inspect the
 * element's getters and where the line's cursor stopped.
 */
#include "ElementTestSupport.h"

#include "elements/BaseClass.h"
#include "elements/CheckBox.h"
#include "elements/Combo.h"
#include "elements/ComboItem.h"
#include "elements/RadioButton.h"
#include "elements/Range.h"

#include <gtest/gtest.h>

#include <string>

#include <QCheckBox>
#include <QLineEdit>

namespace {

// One row of the template table: the template, the value given, the print text expected, and the
// reason shown when the row fails.
struct TemplateCase {
    const char *printTemplate;
    int value;
    const char *expected;
    const char *source;
};

// Read from the rows: each capital V cuts one character from the template's end, and the value
// follows in upper-case hex, zero-padded to the V count but never shortened. For "AVB" and 1, one
// character goes, leaving "AV1". For "XVVVV" and -2, four go, and all eight digits FFFFFFFE stay.
const TemplateCase TemplateCases[] = {
    {"6B0A1VV", 1, "6B0A101", "checked check box, template ending in VV"},
    {"6B0A1VV", 0, "6B0A100", "unchecked check box"},
    {"5A0VV", 300 & 0xFF, "5A02C", "radio index 300 keeps its low 8 bits, 2C"},
    {"7C0VV", 6, "7C006", "combo entry with index 6"},
    {"7C0VV", 4660 & 0xFFF, "7C0234", "combo index 0x1234: low 12 bits need three digits"},
    {"8D0VV", 12, "8D00C", "range showing 12"},
    {"8D0VV", 300, "8D012C", "range showing 300: the value needs three digits"},
    {"ABC", 5, "ABC5", "no V: whole template and at least one digit"},
    {"ABC", 0, "ABC0", "no V and the value 0 still gives one digit"},
    {"VVV", 0x1F, "01F", "as many V as characters: just the value"},
    {"", 0xA, "A", "empty template"},
    {"AVB", 1, "AV1", "V anywhere counts, the last characters go"},
    {"Xvv", 1, "Xvv1", "only capital V counts"},
    {"XVV", -1, "XFFFFFFFF", "negative: 32-bit two's complement, eight digits"},
    {"XVVVV", -2, "XFFFFFFFE", "negative with fewer V than its eight digits"},
    {"XVVVVVVVVVV", 0x2A, "X000000002A", "more V than the value needs: zero padding"},
};

class PrintTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(PrintTemplate, FollowsTheTemplateRule)
{
    const TemplateCase &row = GetParam();
    EXPECT_EQ(BaseClass::ApplyPrintTemplate(row.printTemplate, row.value), row.expected) << row.source;
}

// Instances are named by row index because the source texts hold spaces and colons, which gtest
// does not accept in test names.
INSTANTIATE_TEST_SUITE_P(Table, PrintTemplate, ::testing::ValuesIn(TemplateCases),
                         [](const ::testing::TestParamInfo<TemplateCase> &info) {
                             return "Row" + std::to_string(info.index);
                         });

// The same rule reached through each value class, with the print value that
// class supplies.
TEST(PrintText, EachClassSuppliesItsOwnPrintValue)
{
    HostWindow host;

    CheckBox check(&host, &host, 10, 10, 20);
    check.SetIndex("7");
    check.SetPrint("6B0A1VV");
    check.SetValue(1);
    EXPECT_EQ(check.GetPrintText(), "6B0A101"); // the state, not the index 7
    check.SetValue(0);
    EXPECT_EQ(check.GetPrintText(), "6B0A100");

    RadioButton radio(&host, &host, 10, 32, 20);
    radio.SetIndex("300");
    radio.SetPrint("5A0VV");
    EXPECT_EQ(radio.GetPrintText(), "5A02C"); // low 8 bits, checked or not

    Combo combo(&host, &host, 10, 54, 20);
    auto *item = new ComboItem();
    // The h suffix makes the index hex, 0x1234, and the combo prints with its item's template,
    // keeping the low 12 bits, 0x234.
    TokenList line = AttributeLine({{"item", "Wide"}, {"index", "1234h"}, {"print", "7C0VV"}});
    item->LoadAttributes(&line); // joins no combo: ElementList is empty here
    combo.AddItem(item);
    EXPECT_EQ(combo.GetPrintText(), "7C0234"); // the item's template, low 12 bits

    Range range(&host, &host, 1, 1000, 1, 10, 76, 20);
    range.SetPrint("8D0VV");
    range.SetValue(300);
    EXPECT_EQ(range.GetPrintText(), "8D012C");
    range.SetValue(12);
    EXPECT_EQ(range.GetPrintText(), "8D00C");
}

TEST(PrintText, RangeReadsTheNumberAtTheStartOfItsEditBox)
{
    HostWindow host;
    // -5 reaches the template unmasked, as all eight digits of its 32-bit two's complement, unlike
    // the masked radio and combo values.
    Range range(&host, &host, -50, 100, 1, 10, 10, 20);
    range.SetPrint("VV");
    range.SetValue(-5);
    EXPECT_EQ(range.GetPrintText(), "FFFFFFFB"); // not masked
}

struct EnabledCase {
    const char *value;
    bool enabled;
};

// Only the exact text 1 enables.
const EnabledCase EnabledCases[] = {{"1", true}, {"0", false}, {"true", false}, {"yes", false}, {"01", false}};

TEST(GenericAttributeReader, EnbldEnablesOnlyForOne)
{
    HostWindow host;
    // Each row gets a fresh check box, and both the element's flag and its Qt control's are
    // checked, so the attribute must reach the widget too.
    for (const EnabledCase &row : EnabledCases) {
        CheckBox check(&host, &host, 10, 10, 20);
        TokenList line = AttributeLine({{"enbld", row.value}});
        check.LoadAttributes(&line);
        EXPECT_EQ(check.IsEnabled(), row.enabled) << row.value;
        EXPECT_EQ(check.GetControl()->isEnabled(), row.enabled) << row.value;
    }
}

TEST(GenericAttributeReader, AppliesEveryPairInOrderAndTheLaterValueWins)
{
    HostWindow host;
    CheckBox check(&host, &host, 10, 10, 20);
    // Caption comes twice and the second wins; "12h" is read as hex, 0x12; min changes nothing
    // asserted here.
    TokenList line = AttributeLine({{"caption", "First"},
                                    {"param", "12h"},
                                    {"index", "3"},
                                    {"help", "A hint"},
                                    {"print", "6B0VV"},
                                    {"min", "5"},
                                    {"caption", "Second"}});
    check.LoadAttributes(&line);
    EXPECT_EQ(check.GetCaption(), "Second");
    EXPECT_EQ(check.GetParam(), 0x12);
    check.SetValue(1);
    // Once checked, the box reports its index 3 as its value, not 1.
    EXPECT_EQ(check.GetValue(), 3);
    EXPECT_EQ(check.GetControl()->toolTip().toStdString(), "A hint");
    EXPECT_EQ(check.GetPrint(), "6B0VV");
    EXPECT_EQ(line.Cursor(), line.Count()); // the whole line, end of line included
}

TEST(GenericAttributeReader, KeepsThePairsReadBeforeASyntaxError)
{
    HostWindow host;
    CheckBox check(&host, &host, 10, 10, 20);
    TokenList line;
    // Built token by token so that a keyword can stand where a value belongs.
    line.Append({"caption", TokenKeyword, 1});
    line.Append({"=", TokenEquals, 1});
    line.Append({"Kept", TokenValue, 1});
    line.Append({"param", TokenKeyword, 1});
    line.Append({"=", TokenEquals, 1});
    line.Append({"page", TokenKeyword, 1}); // a keyword where a value belongs
    line.Append({"\n", TokenEndOfLine, 1});
    check.LoadAttributes(&line);
    EXPECT_EQ(check.GetCaption(), "Kept");
    // Reading stops at the bad pair: param keeps -1, its value when none was read, and the cursor
    // stays on the offending token.
    EXPECT_EQ(check.GetParam(), -1);
    ASSERT_NE(line.PeekToken(), nullptr);
    EXPECT_EQ(line.PeekToken()->text, "page"); // left for the interpreter
}

TEST(GenericAttributeReader, NumbersThatAreNoNumbersKeepTheField)
{
    HostWindow host;
    CheckBox check(&host, &host, 10, 10, 20);
    TokenList line = AttributeLine({{"param", "abc"}, {"index", ""}});
    // Neither "abc" nor an empty text counts as a number, so param stays -1 and index stays 0, the
    // values of a fresh check box.
    check.LoadAttributes(&line);
    EXPECT_EQ(check.GetParam(), -1);
    EXPECT_EQ(check.GetIndex(), 0);
}

} // namespace
