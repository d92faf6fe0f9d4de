#include "ADFTestSupport.h"

#include "adf/core/ADFActionCompose.h"
#include "adf/core/ADFActionContract.h"
#include "adf/core/ADFCodec.h"

namespace {

using ADFActionComposeTest = ADFTest;

// The payload of one rule for any code type whose only action yields the
// nibbles: the head 1 1, the end of criteria F, the action, a pad E when odd.
std::vector<unsigned char> OneActionPayload(const std::vector<unsigned char> &action)
{
    std::vector<unsigned char> nibbles = {1, 1, 0xF};
    nibbles.insert(nibbles.end(), action.begin(), action.end());
    if (nibbles.size() % 2)
        nibbles.push_back(0xE);
    std::vector<unsigned char> payload = {1, static_cast<unsigned char>(nibbles.size())};
    for (std::size_t i = 0; i < nibbles.size(); i += 2)
        payload.push_back(static_cast<unsigned char>(nibbles[i] << 4 | nibbles[i + 1]));
    return payload;
}

ADFActionInputs Inputs(int action, int position)
{
    ADFActionInputs inputs;
    inputs.action = action;
    inputs.position = position;
    // What a fresh showing leaves: count 1, nothing typed, first entries.
    inputs.count = "1";
    inputs.specialChar = 0;
    inputs.ruleSet = 0;
    inputs.key = 0;
    return inputs;
}

struct ComposeCase {
    ADFActionInputs inputs;
    std::string text;                   // the whole composed text
    std::vector<unsigned char> nibbles; // the action's nibbles in the parameter block
};

ADFActionInputs With(ADFActionInputs inputs, void (*change)(ADFActionInputs &))
{
    change(inputs);
    return inputs;
}

// Every action of the list with a typical parameter. Texts: the number
// prefix (15 blanks after the point for 1 to 9, 13 for 10 to 20), the words
// with their blank runs and the parameter as the composition rules give
// them; nibbles: the encoder's action table, every byte as two nibbles.
const std::vector<ComposeCase> ComposeCases = {
    {With(Inputs(0, 3), [](ADFActionInputs &i) { i.count = "12"; }),
     "3.               Skip   ahead   12   character(s)",
     {3, 3, 0, 0xC}},
    {With(Inputs(1, 10), [](ADFActionInputs &i) { i.count = "255"; }),
     "10.             Skip   back   255   character(s)",
     {3, 4, 0xF, 0xF}},
    {Inputs(2, 20), "20.             Skip   to   start", {3, 1}},
    {With(Inputs(3, 9), [](ADFActionInputs &i) { i.count = "224"; }),
     "9.               Send   next   224   character(s)",
     {1, 0, 0xE, 0}},
    // A typed character wins over the selected special character.
    {With(Inputs(4, 1),
          [](ADFActionInputs &i) {
              i.character = "A";
              i.specialChar = 13;
          }),
     "1.               Send   up to   ''A''",
     {1, 1, 4, 1}},
    {Inputs(5, 2), "2.               Send   all   that   remains", {0}},
    // The seconds shown for a pause never reach the text.
    {With(Inputs(6, 4), [](ADFActionInputs &i) { i.count = "7"; }), "4.               Send   pause", {8}},
    {With(Inputs(7, 5), [](ADFActionInputs &i) { i.specialChar = 0x0D; }),
     "5.               Move  to   <CR>",
     {3, 0, 0, 0xD}},
    {With(Inputs(8, 6), [](ADFActionInputs &i) { i.character = "-"; }),
     "6.               Move   past   a   ''-''",
     {3, 5, 2, 0xD}},
    {Inputs(9, 7), "7.               Remove   all   spaces", {6, 0}},
    {Inputs(10, 8), "8.               Crunch   all   spaces", {6, 1}},
    {Inputs(11, 11), "11.             Stop   space   removal", {6, 2}},
    {Inputs(12, 12), "12.             Remove   leading   zeros", {6, 4}},
    {Inputs(13, 13), "13.             Stop   zero   removal", {6, 5}},
    {Inputs(14, 14), "14.             Stop   pad   spaces", {6, 3, 0, 0}},
    {Inputs(15, 15), "15.             Stop   pad   zeros", {6, 6, 0, 0}},
    {With(Inputs(16, 16), [](ADFActionInputs &i) { i.count = "5"; }),
     "16.             Pad   spaces   to   length   5",
     {6, 3, 0, 5}},
    {With(Inputs(17, 17), [](ADFActionInputs &i) { i.count = "30"; }),
     "17.             Pad   zeros   to   length   30",
     {6, 6, 1, 0xE}},
    // The combo shows "RULE   SET   3"; the text carries the name.
    {With(Inputs(18, 18), [](ADFActionInputs &i) { i.ruleSet = 2; }),
     "18.             Turn   on   rule   set   3",
     {9, 3, 1}},
    {With(Inputs(19, 19), [](ADFActionInputs &i) { i.ruleSet = 3; }),
     "19.             Turn   off   rule   set   4",
     {9, 4, 0}},
    // Keys: the name at the combo position, its code the position plus the
    // catalogue's base.
    {Inputs(20, 1), "1.               Send   alt   key   <ALT -2>", {4, 2, 4, 0}},
    {With(Inputs(21, 2), [](ADFActionInputs &i) { i.key = 38; }),
     "2.               Send   ascii   key   <&&>",
     {4, 1, 2, 6}},
    {With(Inputs(22, 3), [](ADFActionInputs &i) { i.key = 2; }),
     "3.               Send   other   key   <CMD1>",
     {4, 3, 0, 3}},
    {With(Inputs(23, 4), [](ADFActionInputs &i) { i.key = 18; }),
     "4.               Send   extended   key   <BackTab>",
     {4, 7, 1, 3}},
    {Inputs(24, 5), "5.               Send   function   key   <F1>", {4, 5, 0, 1}},
    {Inputs(25, 6), "6.               Send   numeric   key   <*>", {4, 6, 2, 0xA}},
    {With(Inputs(26, 7), [](ADFActionInputs &i) { i.key = 29; }),
     "7.               Send   pf   key   <PF30>",
     {4, 4, 1, 0xE}},
    {Inputs(27, 8), "8.               Beep   once", {0xA, 0, 1}},
    {Inputs(28, 9), "9.               Beep   twice", {0xA, 0, 2}},
    {Inputs(29, 20), "20.             Beep   thrice", {0xA, 0, 3}},
    // Beyond one row per action: nothing typed takes the special character
    // that a fresh showing selects; a leading zero stays in the text; the
    // last special character; characters that the parser must take by
    // position; the blank of "Move past a".
    {Inputs(4, 12), "12.             Send   up to   <NUL>", {1, 1, 0, 0}},
    {With(Inputs(0, 1), [](ADFActionInputs &i) { i.count = "015"; }),
     "1.               Skip   ahead   015   character(s)",
     {3, 3, 0, 0xF}},
    {With(Inputs(7, 2), [](ADFActionInputs &i) { i.specialChar = 32; }),
     "2.               Move  to   <SP>",
     {3, 0, 2, 0}},
    {With(Inputs(4, 3), [](ADFActionInputs &i) { i.character = "'"; }),
     "3.               Send   up to   '''''",
     {1, 1, 2, 7}},
    {With(Inputs(7, 4), [](ADFActionInputs &i) { i.character = "<"; }),
     "4.               Move  to   ''<''",
     {3, 0, 3, 0xC}},
    {With(Inputs(8, 5), [](ADFActionInputs &i) { i.character = " "; }),
     "5.               Move   past   a   '' ''",
     {3, 5, 2, 0}},
};

TEST_F(ADFActionComposeTest, EveryActionComposesItsTextAndEncodesToItsNibbles)
{
    for (const ComposeCase &row : ComposeCases) {
        SCOPED_TRACE(row.text);
        std::string text;
        ASSERT_EQ(ComposeADFActionText(row.inputs, text), ADFComposeResult::Composed);
        EXPECT_EQ(text, row.text);

        ResetADFRules();
        ADFRuleField(1, ADFFieldFirstAction + row.inputs.position - 1) = text;
        EncodeADFRules();
        EXPECT_EQ(EncodedPayload(), OneActionPayload(row.nibbles));
    }
}

TEST_F(ADFActionComposeTest, ThePrefixIsTheSameForEveryActionAtEveryPosition)
{
    // 17 characters for positions 1 to 9, 16 for 10 to 20; the words follow.
    for (int action = 0; action < ADFDialogActionCount; ++action) {
        for (int position = 1; position <= 20; ++position) {
            ADFActionInputs inputs = Inputs(action, position);
            inputs.character = "x";
            std::string text;
            ASSERT_EQ(ComposeADFActionText(inputs, text), ADFComposeResult::Composed);
            const std::string number = std::to_string(position) + ".";
            const std::size_t length = position <= 9 ? 17 : 16;
            EXPECT_EQ(text.substr(0, length), number + std::string(length - number.size(), ' '));
            EXPECT_NE(text[length], ' ') << action << " at " << position;
        }
    }
}

TEST_F(ADFActionComposeTest, RefusalsComposeNothing)
{
    struct Refusal {
        ADFActionInputs inputs;
        ADFComposeResult result;
    };
    const std::vector<Refusal> refusals = {
        {Inputs(-1, 1), ADFComposeResult::NoAction},
        {Inputs(30, 1), ADFComposeResult::NoAction},
        // The missing character is looked at before the position.
        {Inputs(8, 1), ADFComposeResult::CharacterMissing},
        {Inputs(8, 0), ADFComposeResult::CharacterMissing},
        {Inputs(0, 0), ADFComposeResult::NoPosition},
        {Inputs(27, 21), ADFComposeResult::NoPosition},
        // A combo without a selection, or beyond its catalogue.
        {With(Inputs(4, 1), [](ADFActionInputs &i) { i.specialChar = -1; }), ADFComposeResult::NoParameter},
        {With(Inputs(7, 1), [](ADFActionInputs &i) { i.specialChar = 33; }), ADFComposeResult::NoParameter},
        {With(Inputs(18, 1), [](ADFActionInputs &i) { i.ruleSet = 4; }), ADFComposeResult::NoParameter},
        {With(Inputs(22, 1), [](ADFActionInputs &i) { i.key = 22; }), ADFComposeResult::NoParameter},
        {With(Inputs(21, 1), [](ADFActionInputs &i) { i.key = -1; }), ADFComposeResult::NoParameter},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(std::to_string(refusal.inputs.action) + " at " + std::to_string(refusal.inputs.position));
        std::string text = "left over";
        EXPECT_EQ(ComposeADFActionText(refusal.inputs, text), refusal.result);
        EXPECT_EQ(text, "");
    }
}

TEST(ADFActionContractTest, EditAndInsertNumberBySelectedActionAClickByActionNumber)
{
    ADFActionNumber = 2;
    ADFSelectedAction = 7;
    ADFEditSelected = true;
    EXPECT_EQ(ADFDialogPosition(), 7);
    ADFEditSelected = false;
    EXPECT_EQ(ADFDialogPosition(), 2);
}

} // namespace
