/*
 * Checks the ADF rule codec end to end. Rules are written into the shared rule store, encoded into
 * ADFEncodeBuffer, decoded back into the store, and encoded again to show the result is stable. In
 * a payload the first byte is the rule count. Each rule is a nibble-count byte followed by nibbles
 * packed two to a byte: the head 1 1, the criteria, the separator F, then the actions, with E
 * padding an odd count. Table-driven loops cover the dialog's actions, the decoder's texts and
 * malformed payloads. After decoding, the tests also check the budget, the status texts and the
 * rule-page observer.
 */
#include "ADFTestSupport.h"

#include "adf/core/ADFCatalogues.h"
#include "adf/core/ADFCodec.h"

#include <random>

namespace {

using ADFCodecTest = ADFTest;

// Action 1's number prefix as the decoder writes it, a number and a run of spaces before the
// action words. Where both are compared with decoded text it matches ADFNumberPrefix(1).
const std::string P1 = "1.               ";

// The records of every rule, for comparing whole rule sets.
std::vector<std::string> Records()
{
    // Returns a copy, so a snapshot taken before a later decode can be compared with the store
    // after it.
    return ADFRuleStore;
}

// Puts the texts into consecutive action positions, 20 to a rule.
void PlaceActions(const std::vector<std::string> &afterPrefix)
{
    // Rounds up, so 41 texts need 3 rules. Rules are only added here, never removed, so a store
    // that already holds more rules keeps them.
    const int rules = static_cast<int>((afterPrefix.size() + 19) / 20);
    while (ADFRuleCount < rules) {
        ++ADFRuleCount;
        AppendBlankADFRule(ADFRuleCount);
    }
    for (std::size_t i = 0; i < afterPrefix.size(); ++i) {
        // Text i goes to rule i / 20 + 1 at action slot i % 20 + 1, with that slot's own prefix in
        // front; for example, i = 45 lands in rule 3, action 6.
        const int rule = static_cast<int>(i / 20) + 1, k = static_cast<int>(i % 20) + 1;
        ADFRuleField(rule, ADFFieldFirstAction + k - 1) = ADFNumberPrefix(k) + afterPrefix[i];
    }
}

TEST_F(ADFCodecTest, NoActionGivesTheEmptyBlock)
{
    // Rules with criteria but no action are not written.
    SelectCodeTypes(1, {1});
    EncodeADFRules();
    // The buffer holds six bytes before the payload, and here byte 2 equals the payload length 1.
    // The payload is just the rule-count byte 0.
    EXPECT_EQ(ADFEncodeBuffer, Bytes({0x21, 0x88, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(ADFEncodeLength, 1);
}

TEST_F(ADFCodecTest, WorkedExampleEncodesByteForByteAndDecodesBack)
{
    // "Select  Code" with Code 39 only, Any Length, no string, Skip ahead 5.
    SelectCodeTypes(1, {1});
    Action(1, 1) = P1 + "Skip   ahead   5   character(s)";
    EncodeADFRules();
    // Payload 01 0A 11 D0 1F 33 05 is one rule of 10 nibbles: head 1 1, D 0 1 for Code 39, F, then
    // 3 3 0 5 for Skip ahead 5. The even count needs no pad, and header byte 2 again equals the
    // length 7.
    EXPECT_EQ(ADFEncodeBuffer, Bytes({0x21, 0x88, 0x07, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x11, 0xD0, 0x1F, 0x33, 0x05}));
    EXPECT_EQ(ADFEncodeLength, 7);

    // Decoding fills every field in the decoder's own forms, which differ from the dialog's. The
    // summary reads "1 Code ", fields 47 and 49 come back as "0", and the skip count is followed
    // by two spaces rather than three.
    DecodeADFRules(Bytes({0x01, 0x0A, 0x11, 0xD0, 0x1F, 0x33, 0x05}));
    ASSERT_EQ(ADFRuleCount, 1);
    EXPECT_EQ(ADFRuleField(1, 0), "Rule 1");
    EXPECT_EQ(ADFRuleField(1, 1), "Select  Code");
    EXPECT_EQ(ADFRuleField(1, 2), "1 Code ");
    for (int i = 0; i < ADFCodeTypeCount; ++i)
        EXPECT_EQ(ADFRuleField(1, ADFFieldFirstCodeType + i), i == 1 ? "Code 39" : "");
    EXPECT_EQ(ADFRuleField(1, 46), "Any Length");
    EXPECT_EQ(ADFRuleField(1, 47), "0");
    EXPECT_EQ(ADFRuleField(1, 48), "");
    EXPECT_EQ(ADFRuleField(1, 49), "0");
    EXPECT_EQ(Action(1, 1), P1 + "Skip   ahead   5  character(s)");
    for (int k = 2; k <= 20; ++k)
        EXPECT_EQ(Action(1, k), std::to_string(k) + ". ");
    // Decoding alone leaves none of the loading or change flags set.
    EXPECT_FALSE(ADFLoading || ADFModified || ADFRuleAdded || ADFActionInserted);
}

TEST_F(ADFCodecTest, PadNibbleAndDecodedPauseRule)
{
    Action(1, 1) = P1 + "Send   pause";
    Action(1, 2) = "2.               Send   all   that   remains";
    EncodeADFRules();
    // Nibbles 1 1 F 8 0 make five, so E pads them to six, and the count byte 06 includes the pad.
    EXPECT_EQ(EncodedPayload(), Bytes({0x01, 0x06, 0x11, 0xF8, 0x0E}));

    ResetADFRules();
    // The pad nibble is not read as an action, so only two actions come back.
    DecodeADFRules(Bytes({0x01, 0x06, 0x11, 0xF8, 0x0E}));
    EXPECT_EQ(Action(1, 1), "1.               Send   pause");
    EXPECT_EQ(Action(1, 2), "2.               Send   all   that   remains");
    EXPECT_EQ(Action(1, 3), "3. ");
}

TEST_F(ADFCodecTest, OnlyRulesWithActionsAreWrittenAndComeBackRenumbered)
{
    AddRules(3);
    SelectCodeTypes(2, {35}); // QR Code has no code: the rule is for any code type
    ADFRuleField(2, ADFFieldLengthMode) = "Enter Length";
    ADFRuleField(2, ADFFieldLength) = "";
    Action(2, 1) = P1 + "Beep   once";
    EncodeADFRules();
    // W = 1; head, length criterion with the empty length as 0, F, A 0 1.
    EXPECT_EQ(EncodedPayload(), Bytes({0x01, 0x0A, 0x11, 0x70, 0x0F, 0xA0, 0x1E}));

    DecodeADFRules(EncodedPayload());
    // The only rule with an action was rule 2, and it is read back as the single rule Rule 1.
    ASSERT_EQ(ADFRuleCount, 1);
    EXPECT_EQ(ADFRuleField(1, 0), "Rule 1");
    // The QR Code selection gave no code criterion, so the rule decodes as Any Code.
    EXPECT_EQ(ADFRuleField(1, 1), "Any  Code");
    EXPECT_EQ(ADFRuleField(1, 46), "Enter Length");
    EXPECT_EQ(ADFRuleField(1, 47), "0");
    EXPECT_EQ(Action(1, 1), P1 + "Beep   once");
}

TEST_F(ADFCodecTest, RulesOneAndThreeComeBackAsRulesOneAndTwo)
{
    // Rule 2 has no action and is not written.
    AddRules(3);
    Action(1, 1) = P1 + "Send   pause";
    SelectCodeTypes(3, {1});
    Action(3, 1) = P1 + "Beep   once";
    EncodeADFRules();
    // W = 2; rule 1: 1 1 F 8; rule 3: 1 1 D 0 1 F A 0 1 and the pad E.
    EXPECT_EQ(EncodedPayload(), Bytes({0x02, 0x04, 0x11, 0xF8, 0x0A, 0x11, 0xD0, 0x1F, 0xA0, 0x1E}));

    // Rules are renamed by their place in the payload, so rule 3 is read back as Rule 2.
    DecodeADFRules(EncodedPayload());
    ASSERT_EQ(ADFRuleCount, 2);
    EXPECT_EQ(ADFRuleField(1, ADFFieldName), "Rule 1");
    EXPECT_EQ(Action(1, 1), P1 + "Send   pause");
    EXPECT_EQ(ADFRuleField(2, ADFFieldName), "Rule 2");
    EXPECT_EQ(ADFRuleField(2, ADFFieldFirstCodeType + 1), "Code 39");
    EXPECT_EQ(Action(2, 1), P1 + "Beep   once");
}

// One row of the round-trip table: the text as typed, the nibbles it must encode to, and the text
// the decoder writes for those nibbles.
struct DialogAction {
    std::string dialog; // after the prefix, as the action dialog writes it
    std::vector<unsigned char> nibbles;
    std::string decoded; // after the prefix, as the decoder writes it
};

// The 30 actions of the dialog's list in list order (plus the special-
// character forms of "Send up to" and "Move to"), their nibbles from the
// action table and the decoder's form of each.
const std::vector<DialogAction> DialogActions = {
    {"Skip   ahead   12   character(s)", {3, 3, 0, 0xC}, "Skip   ahead   12  character(s)"},
    {"Skip   back   3   character(s)", {3, 4, 0, 3}, "Skip   back   3  character(s)"},
    {"Skip   to   start", {3, 1}, "Skip   to   start"},
    {"Send   next   255   character(s)", {1, 0, 0xF, 0xF}, "Send   next   255  character(s)"},
    {"Send   up to   ''A''", {1, 1, 4, 1}, "Send   up  to   ''A''"},
    {"Send   all   that   remains", {0}, "Send   all   that   remains"},
    {"Send   pause", {8}, "Send   pause"},
    {"Move  to   ''z''", {3, 0, 7, 0xA}, "Move   to   ''z''"},
    {"Move   past   a   ''-''", {3, 5, 2, 0xD}, "Move   past   a   ''-''"},
    {"Remove   all   spaces", {6, 0}, "Remove   all   spaces"},
    {"Crunch   all   spaces", {6, 1}, "Crunch   all   spaces"},
    {"Stop   space   removal", {6, 2}, "Stop   space   removal"},
    {"Remove   leading   zeros", {6, 4}, "Remove   leading   zeros"},
    {"Stop   zero   removal", {6, 5}, "Stop   zero   removal"},
    {"Stop   pad   spaces", {6, 3, 0, 0}, "Stop   pad   spaces"},
    {"Stop   pad   zeros", {6, 6, 0, 0}, "Stop   pad   zeros"},
    {"Pad   spaces   to   length   5", {6, 3, 0, 5}, "Pad   spaces   to   length   5"},
    {"Pad   zeros   to   length   30", {6, 6, 1, 0xE}, "Pad   zeros   to   length   30"},
    {"Turn   on   rule   set   3", {9, 3, 1}, "Turn   on   rule   set   3"},
    {"Turn   off   rule   set   1", {9, 1, 0}, "Turn   off   rule   set   1"},
    {"Send   alt   key   <ALT -A>", {4, 2, 4, 1}, "Send   alt   key   <ALT -A>"},
    {"Send   ascii   key   <&&>", {4, 1, 2, 6}, "Send   ascii   key   <&&>"},
    {"Send   other   key   <CMD1>", {4, 3, 0, 3}, "Send   other   key   <CMD1>"},
    {"Send   extended   key   <BackTab>", {4, 7, 1, 3}, "Send   extended   key   <BackTab>"},
    {"Send   function   key   <F1>", {4, 5, 0, 1}, "Send   function   key   <F1>"},
    {"Send   numeric   key   <*>", {4, 6, 2, 0xA}, "Send   numeric   key   <*>"},
    {"Send   pf   key   <PF30>", {4, 4, 1, 0xE}, "Send   pf   key   <PF30>"},
    {"Beep   once", {0xA, 0, 1}, "Beep   once"},
    {"Beep   twice", {0xA, 0, 2}, "Beep   twice"},
    {"Beep   thrice", {0xA, 0, 3}, "Beep   thrice"},
    {"Send   up to   <NUL>", {1, 1, 0, 0}, "Send   up  to   <NUL>"},
    {"Move  to   <CR>", {3, 0, 0, 0xD}, "Move   to   <CR>"},
    {"Skip   ahead   015   character(s)", {3, 3, 0, 0xF}, "Skip   ahead   15  character(s)"},
};

TEST_F(ADFCodecTest, EveryDialogActionEncodesDecodesAndEncodesAgainIdentically)
{
    for (const DialogAction &action : DialogActions) {
        SCOPED_TRACE(action.dialog);
        ResetADFRules();
        // Slots 1 to 6 stay empty, and the payload built below has no trace of the slot, only the
        // action itself.
        Action(1, 7) = "7.               " + action.dialog;
        EncodeADFRules();
        std::vector<unsigned char> nibbles = {1, 1, 0xF};
        nibbles.insert(nibbles.end(), action.nibbles.begin(), action.nibbles.end());
        // An odd count gets the pad E. Send pause gives 1 1 F 8, four nibbles, while Skip to start
        // gives 1 1 F 3 1, five, padded to six.
        if (nibbles.size() % 2)
            nibbles.push_back(0xE);
        // The payload is the rule count 1, then the nibble count including any pad, then the
        // nibbles packed high nibble first.
        std::vector<unsigned char> payload = {1, static_cast<unsigned char>(nibbles.size())};
        for (std::size_t i = 0; i < nibbles.size(); i += 2)
            payload.push_back(static_cast<unsigned char>(nibbles[i] << 4 | nibbles[i + 1]));
        ASSERT_EQ(EncodedPayload(), payload);

        DecodeADFRules(payload);
        // The decoder numbers actions by their place among the rule's actions.
        EXPECT_EQ(Action(1, 1), P1 + action.decoded);
        // A second encode must reproduce the payload, and a second decode must reproduce this
        // snapshot. That shows the decoder's forms are a fixed point even where they differ from
        // the dialog's.
        const std::vector<std::string> decoded = Records();
        EncodeADFRules();
        EXPECT_EQ(EncodedPayload(), payload);
        DecodeADFRules(EncodedPayload());
        EXPECT_EQ(Records(), decoded);
    }
}

// Every name of every catalogue, every special character and every byte as a
// quoted character survives a write and a read unchanged.
TEST_F(ADFCodecTest, EveryCatalogueNameAndEveryByteRoundTrips)
{
    // Each key catalogue is paired with the action words its names follow.
    const struct {
        const ADFCatalogue *catalogue;
        const char *words;
    } keys[] = {{&AsciiKeyCatalogue, "Send   ascii   key   "},       {&AltKeyCatalogue, "Send   alt   key   "},
                {&CommandKeyCatalogue, "Send   other   key   "},     {&PFKeyCatalogue, "Send   pf   key   "},
                {&FunctionKeyCatalogue, "Send   function   key   "}, {&NumericKeyCatalogue, "Send   numeric   key   "},
                {&ExtendedKeyCatalogue, "Send   extended   key   "}};
    std::vector<std::string> texts;
    for (const auto &key : keys)
        for (const std::string &name : key.catalogue->names)
            texts.push_back(key.words + name);
    for (const std::string &name : SpecialCharCatalogue.names) {
        texts.push_back("Send   up to   " + name);
        texts.push_back("Move  to   " + name);
    }
    // All 256 byte values appear quoted after Move past a, while Send up to and Move to take only
    // those above 0x20. The byte loop alone therefore adds 256 + 2 × 223 = 702 texts.
    for (int byte = 0; byte <= 0xFF; ++byte) {
        texts.push_back("Move   past   a   " + ADFQuotedCharacter(static_cast<char>(byte)));
        if (byte > 0x20) {
            texts.push_back("Send   up to   " + ADFQuotedCharacter(static_cast<char>(byte)));
            texts.push_back("Move  to   " + ADFQuotedCharacter(static_cast<char>(byte)));
        }
    }
    // The texts must fit in 208 full rules, the most the decoder keeps, as
    // RulesBeyondTheLimitAreIgnored shows.
    ASSERT_LE(texts.size(), 20u * 208u);
    PlaceActions(texts);
    EncodeADFRules();
    // The whole buffer, header included, is kept for the byte-for-byte comparison after the round
    // trip.
    const std::vector<unsigned char> first = ADFEncodeBuffer;
    // Every text yields: each rule keeps all 20 actions.
    ASSERT_EQ(first[6], static_cast<unsigned char>((texts.size() + 19) / 20));

    DecodeADFRules(EncodedPayload());
    const std::vector<std::string> decoded = Records();
    // Texts are compared by their nibbles, not their wording, because the decoder writes its own
    // spacing. Slot positions follow PlaceActions: rule i / 20 + 1, action i % 20 + 1.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ParseADFActionText(Action(static_cast<int>(i / 20) + 1, static_cast<int>(i % 20) + 1)).nibbles,
                  ParseADFActionText(ADFNumberPrefix(1) + texts[i]).nibbles)
            << texts[i];
    EncodeADFRules();
    EXPECT_EQ(ADFEncodeBuffer, first);
    DecodeADFRules(EncodedPayload());
    EXPECT_EQ(Records(), decoded);
}

// One row of the decoder table: an action's nibbles and the text the decoder must write for them.
struct DecodedText {
    std::vector<unsigned char> actionNibbles;
    std::string text; // after the prefix of action 1; empty: no action
};

// The decoder's table and its worked examples. The stored texts keep every
// byte itself: a quoted double quote stays a double quote, a backslash a
// backslash.
const std::vector<DecodedText> DecodedTexts = {
    {{1, 1, 0, 0xD}, "Send   up  to   <CR>"},
    {{1, 1, 4, 1}, "Send   up  to   ''A''"},
    {{1, 1, 2, 0}, "Send   up  to   <SP>"},
    {{3, 5, 2, 2}, "Move   past   a   ''\"''"},
    {{3, 5, 0, 0xD}, "Move   past   a   ''\r''"},
    {{3, 0, 0xE, 9}, "Move   to   ''\xE9''"},
    {{6, 3, 0, 0}, "Stop   pad   spaces"},
    {{6, 3, 0, 5}, "Pad   spaces   to   length   5"},
    {{6, 6, 0, 0}, "Stop   pad   zeros"},
    {{6, 6, 1, 0xE}, "Pad   zeros   to   length   30"},
    {{7, 3}, "Send   value   ''3''"},
    {{9, 4, 0}, "Turn   off   rule   set   4"},
    {{9, 2, 1}, "Turn   on   rule   set   2"},
    {{4, 6, 3, 0xA}, "Send   numeric   key   <Enter>"},
    {{4, 2, 5, 0xF}, "Send   alt   key   <ALT -->"},
    {{4, 1, 7, 0xF}, "Send   ascii   key   <UNDEFINED>"},
    // Combinations the table does not list yield nothing.
    {{2}, ""},
    {{7, 0}, ""},
    {{7, 7}, ""},
    {{9, 5, 1}, ""},
    {{9, 1, 2}, ""},
    {{0xA, 0, 4}, ""},
    {{4, 8}, ""},
    {{4, 2, 0, 0}, ""},   // alt keys are 64 to 95
    {{4, 4, 1, 0xF}, ""}, // pf keys are 1 to 30
    {{6, 7}, ""},
    {{3, 2}, ""},
    {{1, 2}, ""},
};

TEST_F(ADFCodecTest, DecodedActionTexts)
{
    for (const DecodedText &c : DecodedTexts) {
        std::vector<unsigned char> nibbles = {1, 1, 0xF};
        nibbles.insert(nibbles.end(), c.actionNibbles.begin(), c.actionNibbles.end());
        nibbles.push_back(8); // a Send pause after it shows where reading went on
        if (nibbles.size() % 2)
            nibbles.push_back(0xE);
        std::vector<unsigned char> payload = {1, static_cast<unsigned char>(nibbles.size())};
        for (std::size_t i = 0; i < nibbles.size(); i += 2)
            payload.push_back(static_cast<unsigned char>(nibbles[i] << 4 | nibbles[i + 1]));
        DecodeADFRules(payload);
        SCOPED_TRACE(c.text);
        // An unlisted combination leaves no action, so the pause moves up to action 1. A listed
        // one keeps the pause at action 2.
        if (c.text.empty()) {
            EXPECT_EQ(Action(1, 1), P1 + "Send   pause");
        } else {
            EXPECT_EQ(Action(1, 1), P1 + c.text);
            EXPECT_EQ(Action(1, 2), "2.               Send   pause");
            // Lossless: the text encodes to the nibbles it came from.
            EXPECT_EQ(ParseADFActionText(Action(1, 1)).nibbles, c.actionNibbles);
        }
    }
}

TEST_F(ADFCodecTest, DecodedMatchStringKeepsItsBytes)
{
    // 1 1 9 03 02 41 5C F 8 E, 14 nibbles: the string "A\" at position 3.
    DecodeADFRules(Bytes({0x01, 0x0E, 0x11, 0x90, 0x30, 0x24, 0x15, 0xCF, 0x8E}));
    // The field holds the two bytes 0x41 and 0x5C as they were, and the encoder writes the same 14
    // nibbles back.
    EXPECT_EQ(ADFRuleField(1, ADFFieldMatchString), "A\\");
    EXPECT_EQ(ADFRuleField(1, ADFFieldPosition), "3");
    EncodeADFRules();
    EXPECT_EQ(EncodedPayload(), Bytes({0x01, 0x0E, 0x11, 0x90, 0x30, 0x24, 0x15, 0xCF, 0x8E}));
}

TEST_F(ADFCodecTest, TwentyFirstActionIsDropped)
{
    // 1 1 F plus 21 actions make 24 nibbles, an even count, so the count byte is 0x18 and no pad
    // is added.
    std::vector<unsigned char> nibbles = {1, 1, 0xF};
    nibbles.insert(nibbles.end(), 20, 8);
    nibbles.push_back(0); // the 21st: Send all that remains
    std::vector<unsigned char> payload = {1, static_cast<unsigned char>(nibbles.size())};
    for (std::size_t i = 0; i < nibbles.size(); i += 2)
        payload.push_back(static_cast<unsigned char>(nibbles[i] << 4 | nibbles[i + 1]));
    DecodeADFRules(payload);
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(Action(1, k), ADFNumberPrefix(k) + "Send   pause");
    // ADFRuleSizes[1] is rule 1's action bytes: 20 pauses at 1 byte each, and nothing for the
    // dropped one.
    EXPECT_EQ(ADFRuleSizes[1], 20);
}

TEST_F(ADFCodecTest, DecodingChargesTheBudgetAndShowsItsTexts)
{
    // A buffer of 100 with both per-rule limits at 20. The payload has rule count 2, then rules of
    // 10 and 4 nibbles.
    SetLimits(100, 20, 20);
    // Rule 1: Code 39 and Skip ahead; rule 2: Send pause.
    DecodeADFRules(Bytes({0x02, 0x0A, 0x11, 0xD0, 0x1F, 0x33, 0x05, 0x04, 0x11, 0xF8}));
    ASSERT_EQ(ADFRuleCount, 2);
    // The last decoded rule is left active, counted from 0.
    EXPECT_EQ(ActiveADFRule, 1);
    // 2 + 2 + 4 for rule 1, 1 + 3 for rule 2.
    EXPECT_EQ(TotalADFSize(), 12);
    // Two sizes per rule, criteria then actions: Code 39 costs 2, Skip ahead 2 and Send pause 1.
    EXPECT_EQ(ADFRuleSizes, (std::vector<int>{2, 2, 0, 1}));
    EXPECT_EQ(MaxADFCriteriaSize(), 2);
    EXPECT_EQ(MaxADFActionSize(), 2);
    // The rule line is for the active rule 2: 0 of 20 criteria bytes used gives 100.00%, and 1 of
    // 20 action bytes gives 95.00%. The buffer line is 12 of 100 used, 88.00%.
    EXPECT_EQ(ADFRuleStatusText, "Available Current Rule -> Criteria : 100.00%  , Action : 95.00%");
    EXPECT_EQ(ADFBufferStatusText, "Available ADF Buffer Size : 88.00%");
    // The criteria handlers' working texts hold the last rule's.
    EXPECT_EQ(ADFRuleDefaults[ADFDefaultCodeTypeMode], "Any  Code");
    EXPECT_EQ(ADFActionPlaceholders[0], "1. ");
}

TEST_F(ADFCodecTest, EmptyBlockDecodesToBlankRuleWithFormattedPercentages)
{
    SetLimits(100, 20, 20);
    std::vector<int> pages;
    ADFObserver.createRulePage = [&](int rule) { pages.push_back(rule); };
    // A payload holding only the rule count 0 still leaves one blank rule, with its page built and
    // nothing charged.
    DecodeADFRules(Bytes({0x00}));
    EXPECT_EQ(ADFRuleCount, 1);
    // Each rule takes 70 store entries, whatever payload produced it.
    EXPECT_EQ(ADFStoreUsed(), 70);
    EXPECT_EQ(pages, std::vector<int>{1});
    EXPECT_EQ(ADFRuleStatusText, "Available Current Rule -> Criteria : 100.00%  , Action : 100.00%");
    EXPECT_EQ(ADFBufferStatusText, "Available ADF Buffer Size : 100.00%");
}

TEST_F(ADFCodecTest, PagesAreBuiltWhileLoadingFromTheLoadedRule)
{
    std::vector<std::string> seen;
    // The page callback runs during the load, once each rule is appended, and reads that rule from
    // ADFLoadedRule.
    ADFObserver.createRulePage = [&](int rule) {
        EXPECT_TRUE(ADFLoading);
        EXPECT_EQ(rule, ADFRuleCount);
        seen.push_back(ADFLoadedRule[ADFLoadedFirstAction]);
        seen.push_back(ADFLoadedRule[ADFLoadedFirstAction + 1]);
    };
    DecodeADFRules(Bytes({0x01, 0x04, 0x11, 0xF8}));
    // In the loaded rule an empty slot is the full prefix with its spaces, unlike the store's "2.
    // " form.
    EXPECT_EQ(seen, (std::vector<std::string>{P1 + "Send   pause", "2.               "}));
    EXPECT_FALSE(ADFLoading);
}

// A malformed payload, how many rules survive it, and the payload those rules encode to.
struct LyingPayload {
    const char *what;
    std::vector<unsigned char> payload;
    int rules;                            // rules decoded
    std::vector<unsigned char> reencoded; // payload of the block written from them
};

// Only whole, valid parts survive. A rule whose nibbles run past the payload is dropped, unknown
// codes and out-of-catalogue keys are skipped, and a repeated code type is written once. A
// repeated length keeps the later value. An action whose count or string runs past the rule's
// nibbles leaves the rule with no action, so the rule is not written.
const std::vector<LyingPayload> LyingPayloads = {
    {"nothing at all", {}, 1, {0x00}},
    {"rule count without rules", {0x03}, 1, {0x00}},
    {"third rule missing",
     {0x03, 0x0A, 0x11, 0xD0, 0x1F, 0x33, 0x05, 0x04, 0x11, 0xF8},
     2,
     {0x02, 0x0A, 0x11, 0xD0, 0x1F, 0x33, 0x05, 0x04, 0x11, 0xF8}},
    {"nibble count beyond the payload", {0x01, 0x0A, 0x11, 0xD0}, 1, {0x00}},
    {"second rule cut short", {0x02, 0x04, 0x11, 0xF8, 0x06, 0x11}, 1, {0x01, 0x04, 0x11, 0xF8}},
    {"odd nibble count", {0x01, 0x05, 0x11, 0xF8, 0x77}, 1, {0x01, 0x04, 0x11, 0xF8}},
    {"unknown code bytes", {0x01, 0x0E, 0x11, 0xD3, 0x0D, 0x1E, 0xD2, 0x0F, 0x80}, 1, {0x01, 0x06, 0x11, 0xF8, 0x0E}},
    {"code type twice", {0x01, 0x0A, 0x11, 0xD0, 0x1D, 0x01, 0xF8}, 1, {0x01, 0x08, 0x11, 0xD0, 0x1F, 0x8E}},
    {"length twice", {0x01, 0x0A, 0x11, 0x70, 0x57, 0x06, 0xF8}, 1, {0x01, 0x08, 0x11, 0x70, 0x6F, 0x8E}},
    {"key byte outside its catalogue", {0x01, 0x08, 0x11, 0xF4, 0x20, 0x08}, 1, {0x01, 0x04, 0x11, 0xF8}},
    {"count past the rule's nibbles", {0x01, 0x06, 0x11, 0xF3, 0x30}, 1, {0x00}},
    {"string past the rule's nibbles", {0x01, 0x08, 0x11, 0x90, 0x30, 0x54}, 1, {0x00}},
    {"rules without nibbles", {0x02, 0x00, 0x00}, 2, {0x00}},
};

TEST_F(ADFCodecTest, TruncatedAndLyingPayloadsKeepTheWholeRules)
{
    for (const LyingPayload &c : LyingPayloads) {
        SCOPED_TRACE(c.what);
        // The payload sits alone in memory of its exact size, so a read
        // beyond it shows under AddressSanitizer.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.payload.size() + (c.payload.empty() ? 1 : 0)]);
        std::copy(c.payload.begin(), c.payload.end(), exact.get());
        DecodeADFRules(exact.get(), static_cast<int>(c.payload.size()));
        EXPECT_EQ(ADFRuleCount, c.rules);
        // Whatever the payload, every rule in the store has its 70 entries and 2 size slots.
        EXPECT_EQ(ADFStoreUsed(), 70 * ADFRuleCount);
        EXPECT_EQ(ADFRuleSizesUsed(), 2 * ADFRuleCount);
        EncodeADFRules();
        EXPECT_EQ(EncodedPayload(), c.reencoded);
    }
}

TEST_F(ADFCodecTest, RulesBeyondTheLimitAreIgnored)
{
    // A rule count of 255, more than the store takes, followed by 255 rules of 04 11 F8, each a
    // single Send pause.
    std::vector<unsigned char> payload = {0xFF};
    for (int rule = 0; rule < 255; ++rule)
        payload.insert(payload.end(), {0x04, 0x11, 0xF8});
    DecodeADFRules(payload);
    EXPECT_EQ(ADFRuleCount, 208);
    EXPECT_EQ(ADFRuleField(208, 0), "Rule 208");
    EncodeADFRules();
    EXPECT_EQ(ADFEncodeBuffer[6], 208);
    // 1 count byte plus 3 bytes for each of the 208 rules gives 625.
    EXPECT_EQ(ADFEncodeLength, 1 + 208 * 3);
}

// Random payloads: no crash, no read outside them, a consistent store, and
// what was decoded writes and reads back unchanged.
TEST_F(ADFCodecTest, RandomPayloadsDecodeToAStableRuleSet)
{
    // A fixed seed makes each round produce the same bytes again, so a round number reported in a
    // failure can be reproduced.
    std::mt19937 random(20261212);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = random() % 400;
        // One spare byte lets size 0 still get storage, while the length passed stays size.
        std::unique_ptr<unsigned char[]> payload(new unsigned char[size + 1]);
        for (std::size_t i = 0; i < size; ++i)
            payload[i] = static_cast<unsigned char>(random());
        if (size > 0 && round % 2)
            payload[0] = static_cast<unsigned char>(random() % 6); // few rules, read further
        DecodeADFRules(payload.get(), static_cast<int>(size));
        ASSERT_GE(ADFRuleCount, 1);
        ASSERT_LE(ADFRuleCount, 208);
        ASSERT_EQ(ADFStoreUsed(), 70 * ADFRuleCount);
        ASSERT_EQ(ADFRuleSizesUsed(), 2 * ADFRuleCount);
        EncodeADFRules();
        const std::vector<unsigned char> first = ADFEncodeBuffer;
        // Six header bytes precede the payload in the buffer.
        ASSERT_EQ(first.size(), static_cast<std::size_t>(ADFEncodeLength) + 6);
        // The first decode of random bytes need not encode back to them. From the first encode on,
        // encoding and decoding must repeat exactly.
        DecodeADFRules(EncodedPayload());
        const std::vector<std::string> decoded = Records();
        EncodeADFRules();
        ASSERT_EQ(ADFEncodeBuffer, first) << "round " << round;
        DecodeADFRules(EncodedPayload());
        ASSERT_EQ(Records(), decoded) << "round " << round;
    }
}

} // namespace
