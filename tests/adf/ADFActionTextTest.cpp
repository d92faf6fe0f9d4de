/*
 * Checks the text form of rule actions: the number prefix each action line starts with,
 * renumbering a line when it is pasted or moved by an insert, reading the action words back into
 * the nibbles the encoder writes along with the parameter shown, and the bounded decimal reader.
 * The parse table pairs each sample line with its expected nibbles, and an empty list marks text
 * that yields no action.
 */
#include "adf/core/ADFActionText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "1." and 15 blanks, "10." and 13 blanks.
const std::string P1 = "1.               ";
const std::string P3 = "3.               ";
const std::string P12 = "12.             ";

TEST(ADFActionText, NumberPrefixes)
{
    EXPECT_EQ(ADFNumberPrefix(1), P1);
    // The prefix width is not fixed: it loses one character from 10 on, so the action words start
    // one column earlier.
    EXPECT_EQ(ADFNumberPrefix(9).size(), 17u);
    EXPECT_EQ(ADFNumberPrefix(10).size(), 16u);
    EXPECT_EQ(ADFNumberPrefix(12), P12);
}

TEST(ADFActionText, RenumberingForPasteAndInsert)
{
    // Paste: after the first 14 characters, blanks dropped, new prefix.
    EXPECT_EQ(RenumberADFActionText(P3 + "Send   pause", 12), P12 + "Send   pause");
    EXPECT_EQ(RenumberADFActionText(P3 + "Send   pause", 2), "2.               Send   pause");
    // From a two-digit prefix of 16 characters, dropping the first 14 leaves two blanks, which are
    // dropped as well, while the two blanks inside "Move  to" stay.
    EXPECT_EQ(RenumberADFActionText(P12 + "Move  to   ''A''", 4), "4.               Move  to   ''A''");
    // Insert: the number replaced, the point and the rest kept, so 9 to 10
    // keeps the 15 blanks.
    EXPECT_EQ(ShiftADFActionText("9.               Beep   once", 10), "10.               Beep   once");
    // An empty placeholder keeps its single blank after the point.
    EXPECT_EQ(ShiftADFActionText("9. ", 10), "10. ");
    // The whole number is replaced, not only its last digit.
    EXPECT_EQ(ShiftADFActionText("19. ", 20), "20. ");
}

struct ParseCase {
    std::string text;
    std::vector<unsigned char> nibbles; // empty: the text yields nothing
    // What the parser reports as the action's argument; it is compared only when nibbles is not
    // empty.
    std::string parameter;
};

// Nibbles of the action table; worked examples of the encoder and of the
// action grammar.
const std::vector<ParseCase> ParseCases = {
    {P1 + "Skip   ahead   5   character(s)", {3, 3, 0, 5}, "5"},
    {P1 + "Skip   ahead   5  character(s)", {3, 3, 0, 5}, "5"}, // the decoder's two blanks
    {P1 + "Skip   ahead   224   character(s)", {3, 3, 0xE, 0}, "224"},
    {P1 + "Skip   ahead   015   character(s)", {3, 3, 0, 0xF}, "015"},
    {P1 + "Skip   back   255   character(s)", {3, 4, 0xF, 0xF}, "255"},
    {P1 + "Send   next   7   character(s)", {1, 0, 0, 7}, "7"},
    {P1 + "Skip   ahead   5", {}, ""}, // no "c": no count
    {P12 + "Send   up to   <CR>", {1, 1, 0, 0xD}, "<CR>"},
    {P12 + "Send   up  to   <CR>", {1, 1, 0, 0xD}, "<CR>"},
    {P1 + "Send   up to   <SP>", {1, 1, 2, 0}, "<SP>"},
    {P1 + "Send   up  to   <SP>", {1, 1, 2, 0}, "<SP>"}, // both forms name 0x20
    {P1 + "Send   up to   <CR", {}, ""},
    {P1 + "Send   up to   <XX>", {}, ""},
    {P1 + "Move  to   ''A''", {3, 0, 4, 1}, "A"},
    {P1 + "Move   to   ''A''", {3, 0, 4, 1}, "A"},
    // A typed apostrophe, blank or "<" is read by position and sent as itself.
    {P1 + "Send   up to   ''''''", {1, 1, 2, 7}, "'"},
    {P1 + "Send   up to   '' ''", {1, 1, 2, 0}, " "},
    {P1 + "Move  to   ''<''", {3, 0, 3, 0xC}, "<"},
    {P1 + "Move   past   a   ''-''", {3, 5, 2, 0xD}, "-"},
    {P1 + "Move   past   a   '' ''", {3, 5, 2, 0}, " "},
    {P1 + "Move   past   a   ''\xE9''", {3, 5, 0xE, 9}, "\xE9"},
    {P1 + "Move   past   a   <CR>", {}, ""}, // a name is no quoted character
    {P1 + "Send   pf   key   <PF1>", {4, 4, 0, 1}, "<PF1>"},
    {P1 + "Send   alt   key   <ALT -2>", {4, 2, 4, 0}, "<ALT -2>"},
    {P1 + "Send   alt   key   <ALT ->", {4, 2, 5, 0xC}, "<ALT ->"},
    {P1 + "Send   ascii   key   <>>", {4, 1, 3, 0xE}, "<>>"},
    {P1 + "Send   ascii   key   <<>", {4, 1, 3, 0xC}, "<<>"},
    {P1 + "Send   ascii   key   <&&>", {4, 1, 2, 6}, "<&&>"},
    {P1 + "Send   other   key   <\xA5>", {4, 3, 0, 0xD}, "<\xA5>"},
    {P1 + "Send   numeric   key   <Enter>", {4, 6, 3, 0xA}, "<Enter>"},
    {P1 + "Send   extended   key   <Enter>", {4, 7, 0, 0xD}, "<Enter>"},
    {P1 + "Send   function   key   <F40>", {}, ""},
    {P1 + "Send   all   that   remains", {0}, ""},
    {P1 + "Send   pause", {8}, ""},
    {P1 + "Send   value   ''3''", {7, 3}, "3"},
    {P1 + "Send   value   ''7''", {}, ""},
    {P1 + "Crunch   all   spaces", {6, 1}, ""},
    {P1 + "Remove   all   spaces", {6, 0}, ""},
    {P1 + "Stop   pad   zeros", {6, 6, 0, 0}, ""},
    {P1 + "Pad   zeros   to   length   30", {6, 6, 1, 0xE}, "30"},
    {P1 + "Pad   spaces   to   length   ", {}, ""},
    {"20.             Turn   off   rule   set   4", {9, 4, 0}, "4"},
    {P1 + "Turn   on   rule   set   2", {9, 2, 1}, "2"},
    {"20.             Beep   thrice", {0xA, 0, 3}, ""},
    {"9. ", {}, ""},
    {"10. ", {}, ""},
    {P1 + "Jump   ahead", {}, ""},
};

TEST(ADFActionText, ParsingYieldsTheActionNibbles)
{
    // Each row runs under a trace of its own text, so a failure names the line it came from.
    for (const ParseCase &c : ParseCases) {
        SCOPED_TRACE(c.text);
        const ADFParsedAction action = ParseADFActionText(c.text);
        EXPECT_EQ(action.nibbles, c.nibbles);
        // A text that yields no nibbles has its parameter left unchecked.
        if (!c.nibbles.empty()) {
            EXPECT_EQ(action.parameter, c.parameter);
        }
    }
}

TEST(ADFActionText, DecimalReading)
{
    // Starts at -1 so that the first read of 0 is seen to write the value.
    int value = -1;
    EXPECT_TRUE(ReadADFDecimal("0", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(ReadADFDecimal("255", value));
    EXPECT_EQ(value, 255);
    // Values past 65535 are clamped to 65535 rather than refused.
    EXPECT_TRUE(ReadADFDecimal("99999999999", value));
    EXPECT_EQ(value, 65535);
    // Blanks on either side, a sign, trailing letters and the empty string all fail, and value is
    // not checked after a failure.
    for (const char *text : {"", " 5", "5 ", "-1", "1a"})
        EXPECT_FALSE(ReadADFDecimal(text, value)) << text;
}

} // namespace
