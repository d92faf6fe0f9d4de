/*
 * Checks the key and rule-set catalogues. Looking up a name gives its position, the position gives
 * its code, the code leads back to the same position, and the position gives the item text shown
 * for it. Also checks the catalogue sizes, that lookups match whole names only, and the rule-name,
 * placeholder and code-type tables, including the inverse of the code-type codes.
 */
#include "adf/core/ADFCatalogues.h"
#include "adf/core/ADFRuleNames.h"

#include <gtest/gtest.h>

namespace {

// One catalogue entry: position indexes names and items, while code can differ from it, as with 25
// and 89 for "<ALT -Y>", which is 64 higher.
struct NameCase {
    const ADFCatalogue *catalogue;
    const char *name;
    int position;
    int code;
    const char *item;
};

// Positions, codes and item texts of the catalogue table and its worked
// examples; the items of 38, 34 and the left brace differ from the rule.
const NameCase NameCases[] = {
    {&AltKeyCatalogue, "<ALT -Y>", 25, 89, "2089      <ALT -Y>"},
    {&AltKeyCatalogue, "<ALT -2>", 0, 64, "2064      <ALT -2>"},
    {&AltKeyCatalogue, "<ALT ->", 28, 92, "2092      <ALT ->"},
    {&AltKeyCatalogue, "<ALT -->", 31, 95, "2095      <ALT -->"},
    {&AsciiKeyCatalogue, "<CTRL2>", 0, 0, "1000      <CTRL2>"},
    {&AsciiKeyCatalogue, "<CTRL>", 28, 28, "1028      <CTRL>"},
    {&AsciiKeyCatalogue, "<&&>", 38, 38, "1038      <&>"},
    {&AsciiKeyCatalogue, "<''>", 34, 34, "1034      <''>"},
    {&AsciiKeyCatalogue, "<>>", 62, 62, "1062      <>>"},
    {&AsciiKeyCatalogue, "<\x91>", 96, 96, "1096      <\x91>"},
    {&AsciiKeyCatalogue, "<{>", 123, 123, "1123\t   <{>"},
    {&AsciiKeyCatalogue, "<UNDEFINED>", 127, 127, "1127      <UNDEFINED>"},
    {&CommandKeyCatalogue, "<PA1>", 0, 1, "3001      <PA1>"},
    {&CommandKeyCatalogue, "<CMD10>", 11, 12, "3012      <CMD10>"},
    {&CommandKeyCatalogue, "<\xA5>", 12, 13, "3013      <\xA5>"},
    {&CommandKeyCatalogue, "<|>", 20, 21, "3021      <|>"},
    {&CommandKeyCatalogue, "<\x89>", 21, 22, "3022      <\x89>"},
    {&PFKeyCatalogue, "<PF30>", 29, 30, "4030      <PF30>"},
    {&FunctionKeyCatalogue, "<F1>", 0, 1, "5001      <F1>"},
    {&FunctionKeyCatalogue, "<F39>", 38, 39, "5039      <F39>"},
    {&NumericKeyCatalogue, "<UNDEFINED>", 2, 44, "6044      <UNDEFINED>"},
    {&NumericKeyCatalogue, "<Enter>", 16, 58, "6058      <Enter>"},
    {&NumericKeyCatalogue, "<00>", 18, 60, "6060      <00>"},
    {&ExtendedKeyCatalogue, "<Enter>", 12, 13, "7013      <Enter>"},
    {&ExtendedKeyCatalogue, "<TAB>", 8, 9, "7009      <TAB>"},
    {&ExtendedKeyCatalogue, "<BackTab>", 18, 19, "7019      <BackTab>"},
    {&SpecialCharCatalogue, "<TAB>", 9, 9, "09          <TAB>"},
    {&SpecialCharCatalogue, "<S0>", 14, 14, "0E          <S0>"},
    {&SpecialCharCatalogue, "<SP>", 32, 32, "20          <SP>"},
    {&RuleSetCatalogue, "rule   set   3", 2, 3, "RULE   SET   3"},
};

TEST(ADFCatalogues, NamesGiveTheirPositionCodeAndItem)
{
    for (const NameCase &c : NameCases) {
        SCOPED_TRACE(c.name);
        // Name to position, position to code, and code back to position must agree for every row.
        EXPECT_EQ(c.catalogue->Position(c.name), c.position);
        EXPECT_EQ(c.catalogue->Code(c.position), c.code);
        EXPECT_EQ(c.catalogue->PositionOfCode(c.code), c.position);
        // Key items start with a digit and then the code in three digits, as in 2089; special
        // characters give the code as two hex digits, as in 0E for 14.
        EXPECT_EQ(c.catalogue->items[c.position], c.item);
    }
}

TEST(ADFCatalogues, SizesAndExactComparison)
{
    EXPECT_EQ(RuleSetCatalogue.Count(), 4);
    EXPECT_EQ(SpecialCharCatalogue.Count(), 33);
    EXPECT_EQ(AsciiKeyCatalogue.Count(), 128);
    EXPECT_EQ(AltKeyCatalogue.Count(), 32);
    EXPECT_EQ(CommandKeyCatalogue.Count(), 22);
    EXPECT_EQ(PFKeyCatalogue.Count(), 30);
    EXPECT_EQ(FunctionKeyCatalogue.Count(), 39);
    EXPECT_EQ(NumericKeyCatalogue.Count(), 19);
    EXPECT_EQ(ExtendedKeyCatalogue.Count(), 19);
    for (const ADFCatalogue *catalogue :
         {&RuleSetCatalogue, &SpecialCharCatalogue, &AsciiKeyCatalogue, &AltKeyCatalogue, &CommandKeyCatalogue,
          &PFKeyCatalogue, &FunctionKeyCatalogue, &NumericKeyCatalogue, &ExtendedKeyCatalogue}) {
        // Names and items are parallel, with one entry per position.
        ASSERT_EQ(catalogue->items.size(), catalogue->names.size());
        // No two names of one catalogue are equal, so a name is a position.
        for (int p = 0; p < catalogue->Count(); ++p)
            EXPECT_EQ(catalogue->Position(catalogue->names[p]), p) << catalogue->names[p];
    }
    // "<CTRL>" is a whole name, never a part of "<CTRLA>".
    EXPECT_EQ(AsciiKeyCatalogue.Position("<CTRL"), -1);
    // The name is "<&&>"; the item text "<&>" is not a name.
    EXPECT_EQ(AsciiKeyCatalogue.Position("<&>"), -1);
    // Alt codes run from 64 to 95 for positions 0 to 31, so 63 and 96 fall outside.
    EXPECT_EQ(AltKeyCatalogue.PositionOfCode(63), -1);
    EXPECT_EQ(AltKeyCatalogue.PositionOfCode(96), -1);
    EXPECT_EQ(ADFKeyCatalogue(0), nullptr);
    // Index 6 gives the numeric keys, whose items start with 6; "<Enter>" there has code 58 =
    // 0x3A, which the parser writes after the nibbles 4 and 6.
    EXPECT_EQ(ADFKeyCatalogue(6), &NumericKeyCatalogue);
}

TEST(ADFRuleNames, NamesPlaceholdersAndCodeTypeFields)
{
    EXPECT_EQ(ADFRuleNames[60], "Rule 60");
    EXPECT_EQ(ADFRuleNames[61], "Rule 61");
    EXPECT_EQ(ADFRuleNames[259], "Rule 259");
    // Placeholder k holds the text for action k + 1.
    EXPECT_EQ(ADFActionPlaceholders[8], "9. ");
    EXPECT_EQ(ADFActionPlaceholders[9], "10. ");
    EXPECT_EQ(ADFEmptyActionText(20), "20. ");
    EXPECT_EQ(ADFCodeTypeNames[0], "PDF");
    EXPECT_EQ(ADFCodeTypeNames[42], "UPC Composite - CCAB");
    EXPECT_EQ(ADFCodeTypeNames[14], "MSI / Plessey");
    // Its two blanks matter: in the criteria cost table, the single-blank "Select Code" charges
    // nothing.
    EXPECT_EQ(ADFCodeTypeModeItems[1], "Select  Code");
    EXPECT_EQ(ADFLengthModeItems[1], "Enter Length");
}

TEST(ADFRuleNames, CodeTypeCodesAndTheirInverse)
{
    // The decoder's inverse of the code table: index c for 0x00 to 0x18,
    // c + 2 for 0x19 to 0x1F, c + 3 for 0x23 to 0x27; 0x1E and 0x20 to 0x22
    // belong to no code type.
    for (int code = 0; code <= 0x2F; ++code) {
        // -1 means the code belongs to no code type.
        int expected = -1;
        // For example, 0x19 gives 27 and 0x27 gives 42, the UPC Composite - CCAB entry checked
        // above.
        if (code <= 0x18)
            expected = code;
        else if (code <= 0x1F && code != 0x1E)
            expected = code + 2;
        else if (code >= 0x23 && code <= 0x27)
            expected = code + 3;
        EXPECT_EQ(ADFCodeTypeOfCode(code), expected) << code;
    }
    int withoutCode = 0;
    for (int code : ADFCodeTypeCodes)
        withoutCode += code < 0;
    // Below index 43 the inverse never reaches 25, 26, 32 or 34 to 37, which makes seven indices
    // and matches this count.
    EXPECT_EQ(withoutCode, 7);
}

} // namespace
