/*
 * Drives the criterion decision functions for the active rule 1 against a prepared budget, then
 * checks each decision and the criteria bytes it leaves charged. Arrange resets the budget, sets
 * its limits and loads a Before state. The tables give one case per row for the length mode, the
 * match string, the start of a code type change and the selection that follows it. A decision
 * reports what the page must do, such as the message to show and how to set the edit fields. It
 * also charges or releases bytes itself, and a refused code type selection can leave a release for
 * the page to do after the message.
 */
#include "ADFTestSupport.h"

#include "adf/core/ADFCriterionDecisions.h"

namespace {

using ADFCriterionDecisionsTest = ADFTest;

// The budget of the active Rule 1 before a decision.
struct Before {
    int buffer;        // ADFBufferLimit
    int criteriaLimit; // ADFCriteriaLimit
    bool generic;
    bool full; // BufferFull
    int total; // TotalBytes, the rule's criteria bytes included
    int criteria;
};

// A buffer of 100 with room to spare, the rule's criteria bytes against
// their limit.
Before Rule(int criteria, int limit = 20)
{
    // Total and criteria bytes are equal, as if rule 1 were the only rule charged.
    return {100, limit, false, false, criteria, criteria};
}
// The total at or near the buffer limit of 100.
Before Buffer(int total, int criteria, bool full)
{
    return {100, 20, false, full, total, criteria};
}
Before Generic(int criteria)
{
    // A generic budget with both limits 0 and the given bytes charged.
    return {0, 0, true, false, criteria, criteria};
}

void Arrange(const Before &before)
{
    // Starts from a fresh budget state, so no case inherits bytes or flags from the one before.
    ADFBudget = ADFBudgetState();
    // The limit between the buffer and the criteria limit is fixed at 20 for every case.
    SetADFBudgetLimits({before.buffer, 20, before.criteriaLimit, before.generic});
    ActiveADFRule = 0;
    ADFBudget.TotalBytes = before.total;
    ADFBudget.BufferFull = before.full;
    // ADFRuleSizes[0] holds rule 1's criteria bytes, the value CriteriaBytes reads back.
    ADFRuleSizes[0] = before.criteria;
}

int CriteriaBytes()
{
    return ADFRuleSizes[0];
}

const char None[] = "";
const char Any[] = "Any Length";
const char Enter[] = "Enter Length";
const char BufferMsg[] = "ADF Rules created exceeds buffer size limit";
const char CriteriaMsg[] = "Current ADF Rule Criteria section exceeds buffer size limit";
const char CodeTypeMsg[] =
    "Current Code type section exceeds buffer size limit, so current selections are not accepted";

constexpr ADFLengthEdit LengthOn = ADFLengthEdit::Enable;
constexpr ADFLengthEdit LengthOff = ADFLengthEdit::Disable;
constexpr ADFLengthEdit LengthReset = ADFLengthEdit::Reset;

struct LengthCase {
    const char *name;
    Before before;
    const char *selected;
    const char *stored;
    // What was decided: the mode kept, the length edit, the combo box's item
    // (-1 left alone) and whether it is back before the message.
    const char *mode;
    ADFLengthEdit lengthEdit;
    int comboIndex;
    bool comboBackBeforeMessage;
    const char *message;
    int criteriaAfter;
};

// The length criterion costs 2 bytes. Rule(1, 3) reaches 3 exactly and is kept, while Rule(2, 3)
// would reach 4 and is taken back. Selecting Any releases the 2. Only the generic cases leave the
// combo box alone, and when the buffer is full and the criteria are at their limit, the buffer
// message is the one given.
const LengthCase LengthCases[] = {
    {"generic, enter", Generic(0), Enter, Any, Enter, LengthOn, -1, false, None, 2},
    {"generic, any", Generic(2), Any, Enter, Any, LengthReset, -1, false, None, 0},
    {"any, the buffer full", Buffer(100, 2, true), Any, Enter, Any, LengthReset, 0, false, None, 0},
    {"enter", Rule(0, 3), Enter, Any, Enter, LengthOn, 1, false, None, 2},
    {"enter, up to the limit exactly", Rule(1, 3), Enter, Any, Enter, LengthOn, 1, false, None, 3},
    // A charge the budget does not accept is taken back without a message.
    {"enter, past the rule's limit", Rule(2, 3), Enter, Any, Any, LengthOff, 0, false, None, 2},
    {"enter, past the buffer", Buffer(99, 0, false), Enter, Any, Any, LengthOff, 0, false, None, 0},
    // Refused before any charge.
    {"enter, the criteria at the limit", Rule(3, 3), Enter, Any, Any, LengthReset, 0, true, CriteriaMsg, 3},
    {"enter, the buffer full", Buffer(100, 0, true), Enter, Any, Any, LengthReset, 0, false, BufferMsg, 0},
    {"enter, full and at the limit",
     {100, 3, false, true, 100, 3},
     Enter,
     Any,
     Any,
     LengthReset,
     0,
     true,
     BufferMsg,
     3},
};

TEST_F(ADFCriterionDecisionsTest, LengthMode)
{
    for (const LengthCase &c : LengthCases) {
        Arrange(c.before);
        const ADFLengthModeDecision decision = DecideADFLengthMode(c.selected, c.stored);
        // Every row selects a mode other than the stored one, so each counts as a change even when
        // refused.
        EXPECT_TRUE(decision.changed) << c.name;
        EXPECT_EQ(decision.mode, c.mode) << c.name;
        EXPECT_EQ(decision.lengthEdit, c.lengthEdit) << c.name;
        EXPECT_EQ(decision.comboIndex, c.comboIndex) << c.name;
        EXPECT_EQ(decision.comboBackBeforeMessage, c.comboBackBeforeMessage) << c.name;
        EXPECT_EQ(decision.message, c.message) << c.name;
        EXPECT_EQ(CriteriaBytes(), c.criteriaAfter) << c.name;
    }
}

TEST_F(ADFCriterionDecisionsTest, TheStoredLengthModeAgainChangesNothing)
{
    // Selecting the stored mode does nothing whatever the budget, including the full and generic
    // states.
    for (const Before &before : {Rule(0), Buffer(100, 2, true), Generic(2)}) {
        Arrange(before);
        const ADFLengthModeDecision decision = DecideADFLengthMode(Enter, Enter);
        EXPECT_FALSE(decision.changed);
        EXPECT_EQ(decision.message, None);
        EXPECT_EQ(CriteriaBytes(), before.criteria);
        EXPECT_EQ(ADFBudget.TotalBytes, before.total);
    }
}

constexpr unsigned char KeyA = 'A';
constexpr unsigned char Delete = ADFKeyDelete;
constexpr unsigned char Backspace = ADFKeyBackspace;
constexpr ADFMatchStringOutcome Stored = ADFMatchStringOutcome::Stored;
constexpr ADFMatchStringOutcome Restored = ADFMatchStringOutcome::Restored;
constexpr ADFPositionEdit Keep = ADFPositionEdit::Keep;
constexpr ADFPositionEdit PositionOn = ADFPositionEdit::Enable;
constexpr ADFPositionEdit PositionShown = ADFPositionEdit::EnableAndShow;
constexpr ADFPositionEdit PositionReset = ADFPositionEdit::Reset;

struct StringCase {
    const char *name;
    Before before;
    const char *stored;
    const char *edit;
    unsigned char lastKey;
    ADFMatchStringOutcome outcome;
    const char *message;
    ADFPositionEdit positionEdit;
    int criteriaAfter;
};

// Under Rule(7, 8), a first character costs 2 + 1 = 3 and would reach 10, so it is refused. A
// sixth character costs 1 and reaches 8, exactly the limit, so it is kept. Typing with the buffer
// full is refused even when the string gets shorter, while Delete and Backspace still go through.
// Passing the buffer by the charge gives the criteria message when the buffer was not marked full.
const StringCase StringCases[] = {
    // Typing is charged by the difference: 2 for the criterion, 1 a character.
    {"the first character", Rule(0), "", "A", KeyA, Stored, None, PositionShown, 3},
    {"a second character", Rule(3), "A", "AB", KeyA, Stored, None, PositionShown, 4},
    {"a character replaced", Rule(4), "AB", "AX", KeyA, Stored, None, PositionShown, 4},
    {"two characters typed over by one", Rule(5), "ABC", "AX", KeyA, Stored, None, PositionShown, 4},
    {"emptied by another key", Rule(4), "AB", "", KeyA, Stored, None, PositionReset, 0},
    // Delete, End and Backspace only give bytes back, in every state.
    {"delete of the whole string", Rule(5), "ABC", "", Delete, Stored, None, PositionReset, 0},
    {"delete of one character", Rule(5), "ABC", "AC", Delete, Stored, None, Keep, 4},
    {"end, a deletion", Rule(4), "AB", "A", ADFKeyEnd, Stored, None, Keep, 3},
    {"backspace of one character", Rule(4), "AB", "A", Backspace, Stored, None, PositionOn, 3},
    {"backspace of the last character", Rule(3), "A", "", Backspace, Stored, None, PositionReset, 0},
    {"delete, the buffer full", Buffer(100, 5, true), "ABC", "AB", Delete, Stored, None, Keep, 4},
    {"backspace, the rule at its limit", Rule(5, 5), "ABC", "AB", Backspace, Stored, None, PositionOn, 4},
    // Refused typing: the stored string comes back.
    {"typing, the buffer full", Buffer(100, 0, true), "", "Q", KeyA, Restored, BufferMsg, Keep, 0},
    {"shorter typing, the buffer full", Buffer(100, 5, true), "ABC", "AX", KeyA, Restored, BufferMsg, Keep, 5},
    {"longer, the rule at its limit", Rule(5, 5), "ABC", "ABCD", KeyA, Restored, CriteriaMsg, Keep, 5},
    {"replaced, the rule at its limit", Rule(5, 5), "ABC", "ABX", KeyA, Stored, None, PositionShown, 5},
    {"past the rule's limit by the charge", Rule(7, 8), "", "A", KeyA, Restored, CriteriaMsg, Keep, 7},
    {"up to the rule's limit exactly", Rule(7, 8), "ABCDE", "ABCDEF", KeyA, Stored, None, PositionShown, 8},
    {"past the buffer by the charge", Buffer(99, 0, false), "", "A", KeyA, Restored, CriteriaMsg, Keep, 0},
    // A generic style sheet refuses nothing but counts every byte.
    {"generic", {0, 0, true, true, 5, 5}, "ABC", "ABCD", KeyA, Stored, None, PositionShown, 6},
};

TEST_F(ADFCriterionDecisionsTest, MatchString)
{
    for (const StringCase &c : StringCases) {
        Arrange(c.before);
        const ADFMatchStringDecision decision = DecideADFMatchString(c.stored, c.edit, c.lastKey, false);
        EXPECT_EQ(decision.outcome, c.outcome) << c.name;
        EXPECT_TRUE(decision.modified) << c.name; // also when refused
        EXPECT_EQ(decision.message, c.message) << c.name;
        EXPECT_EQ(decision.positionEdit, c.positionEdit) << c.name;
        EXPECT_EQ(CriteriaBytes(), c.criteriaAfter) << c.name;
    }
}

TEST_F(ADFCriterionDecisionsTest, PasteCutOrUndoAndOverlongTextsAreNoChange)
{
    Arrange(Rule(4));
    // With the last argument true, the edit is put back without marking the rule modified or
    // giving a message.
    const ADFMatchStringDecision blocked = DecideADFMatchString("AB", "ABZZZ", 'V', true);
    EXPECT_EQ(blocked.outcome, Restored);
    EXPECT_FALSE(blocked.modified);
    EXPECT_EQ(blocked.message, None);
    // Eleven characters are ignored outright: the outcome is Ignored rather than Restored, and the
    // criteria stay at 4.
    const ADFMatchStringDecision overlong = DecideADFMatchString("AB", "ABCDEFGHIJK", KeyA, false);
    EXPECT_EQ(overlong.outcome, ADFMatchStringOutcome::Ignored);
    EXPECT_FALSE(overlong.modified);
    EXPECT_EQ(CriteriaBytes(), 4);
}

struct StartCase {
    const char *name;
    Before before;
    bool allowed;
    const char *message;
    ADFCodeTypeBudget budget;
    int criteriaBytes;
};

// The start is refused only past the criteria limit of 20 and still allowed at 20. A generic
// budget reports 0 criteria bytes to the selection.
const StartCase StartCases[] = {
    {"generic", {0, 0, true, true, 30, 30}, true, None, ADFCodeTypeBudget::Generic, 0},
    {"normal", Rule(4), true, None, ADFCodeTypeBudget::Normal, 4},
    {"the criteria at the limit", Rule(20), true, None, ADFCodeTypeBudget::Normal, 20},
    {"the buffer full", Buffer(100, 4, true), true, None, ADFCodeTypeBudget::FullBuffer, 4},
    {"past the limit: silently refused", Rule(21), false, None, ADFCodeTypeBudget::Normal, 21},
    {"past the limit, the buffer full", Buffer(100, 21, true), false, BufferMsg, ADFCodeTypeBudget::FullBuffer, 21},
};

TEST_F(ADFCriterionDecisionsTest, CodeTypeStart)
{
    for (const StartCase &c : StartCases) {
        Arrange(c.before);
        const ADFCodeTypeStart start = StartADFCodeTypeChange();
        EXPECT_EQ(start.allowed, c.allowed) << c.name;
        EXPECT_EQ(start.message, c.message) << c.name;
        EXPECT_EQ(start.budget, c.budget) << c.name;
        EXPECT_EQ(start.criteriaBytes, c.criteriaBytes) << c.name;
        // Starting a change neither charges nor releases anything.
        EXPECT_EQ(CriteriaBytes(), c.before.criteria) << c.name;
    }
}

constexpr ADFCodeTypeOutcome Unchanged = ADFCodeTypeOutcome::Unchanged;
constexpr ADFCodeTypeOutcome AnyCode = ADFCodeTypeOutcome::AnyCode;
constexpr ADFCodeTypeOutcome Summary = ADFCodeTypeOutcome::Summary;
constexpr ADFCodeTypeOutcome Restore = ADFCodeTypeOutcome::Restore;

// How the dialog closed: cancelled, or OK with code types ticked.
ADFCodeTypeSelection Cancel(int previous)
{
    // Fields in order: cancelled, code types ticked, code types selected before.
    return {true, 0, previous};
}
ADFCodeTypeSelection Ok(int selected, int previous)
{
    return {false, selected, previous};
}

struct SelectionCase {
    const char *name;
    Before before;
    ADFCodeTypeSelection selection;
    ADFCodeTypeOutcome outcome;
    int count;
    bool modified;
    const char *message;
    bool messageAfterOutcome;
    int releaseAfterMessage;
    int criteriaAfter; // once the page has released what the decision left it
};

// Each code type costs 2 bytes, so going from 3 ticked to 1 releases 4 of 6. The first check adds
// only the count of new code types: Rule(15) with 6 new reaches 21, past 20. Rule(6, 10) with 3
// new reaches 9 and passes that check, but 6 new bytes would reach 12, so it is refused with 3
// left to release after the message.
const SelectionCase SelectionCases[] = {
    {"cancel, with code types", Rule(4), Cancel(2), Unchanged, 0, true, None, false, 0, 4},
    // A cancel without code types puts the combo box back, no change to
    // the rules under the normal budget.
    {"cancel, without", Rule(0), Cancel(0), AnyCode, 0, false, None, false, 0, 0},
    {"cancel, without, generic", Generic(0), Cancel(0), AnyCode, 0, true, None, false, 0, 0},
    {"cancel, without, the buffer full", Buffer(100, 0, true), Cancel(0), AnyCode, 0, true, None, false, 0, 0},
    {"none ticked", Rule(4), Ok(0, 2), AnyCode, 0, true, None, false, 0, 0},
    {"fewer ticked", Rule(6), Ok(1, 3), Summary, 1, true, None, false, 0, 2},
    {"as many ticked", Rule(4), Ok(2, 2), Summary, 2, true, None, false, 0, 4},
    {"more ticked", Rule(0), Ok(3, 0), Summary, 3, true, None, false, 0, 6},
    {"more ticked, generic", Generic(0), Ok(30, 0), Summary, 30, true, None, false, 0, 60},
    // The first test adds the number of new code types, not their bytes;
    // the message comes before the release of a refused charge.
    {"the added count past the limit", Rule(15), Ok(6, 0), AnyCode, 0, true, CodeTypeMsg, false, 0, 15},
    {"the count passes, the bytes do not", Rule(6, 10), Ok(3, 0), AnyCode, 0, true, CodeTypeMsg, false, 3, 6},
    {"refused, code types before", Rule(2), Ok(11, 1), Restore, 1, true, CodeTypeMsg, false, 10, 2},
    {"the buffer full, code types before", Buffer(100, 2, true), Ok(2, 1), Restore, 1, true, BufferMsg, false, 1, 2},
    // Started with the buffer full and no code types: the charge is released
    // first, so the message tells what the release left.
    {"the buffer full, still full", Buffer(100, 0, true), Ok(2, 0), AnyCode, 0, true, BufferMsg, true, 0, 0},
    {"the buffer full, no longer full", Buffer(99, 0, true), Ok(2, 0), AnyCode, 0, true, CodeTypeMsg, true, 0, 0},
};

TEST_F(ADFCriterionDecisionsTest, CodeTypeSelection)
{
    for (const SelectionCase &c : SelectionCases) {
        Arrange(c.before);
        const ADFCodeTypeStart start = StartADFCodeTypeChange();
        ASSERT_TRUE(start.allowed) << c.name;
        const ADFCodeTypeDecision decision = DecideADFCodeTypeSelection(start, c.selection);
        EXPECT_EQ(decision.outcome, c.outcome) << c.name;
        EXPECT_EQ(decision.count, c.count) << c.name;
        EXPECT_EQ(decision.modified, c.modified) << c.name;
        EXPECT_EQ(decision.message, c.message) << c.name;
        EXPECT_EQ(decision.messageAfterOutcome, c.messageAfterOutcome) << c.name;
        EXPECT_EQ(decision.releaseAfterMessage, c.releaseAfterMessage) << c.name;
        // A refused selection can leave bytes for the page to give back after its message. The
        // test does that release before reading the criteria bytes.
        if (decision.releaseAfterMessage > 0)
            ReleaseCriteriaCost(ADFSelectCode, decision.releaseAfterMessage);
        EXPECT_EQ(CriteriaBytes(), c.criteriaAfter) << c.name;
    }
}

TEST_F(ADFCriterionDecisionsTest, AnyCodeReleasesTheSelectedCodeTypes)
{
    // Any Code releases 2 bytes per selected code type, so 3 selected takes rule 1 from 6 to 0,
    // and the total with it.
    Arrange(Rule(6));
    EXPECT_EQ(DecideADFAnyCode(3).outcome, AnyCode);
    EXPECT_EQ(CriteriaBytes(), 0);
    EXPECT_EQ(ADFBudget.TotalBytes, 0);
    // None selected: nothing to release.
    Arrange(Rule(6));
    const ADFCodeTypeDecision decision = DecideADFAnyCode(0);
    EXPECT_EQ(decision.outcome, AnyCode);
    // The rule is still marked modified even though nothing is released.
    EXPECT_TRUE(decision.modified);
    EXPECT_EQ(CriteriaBytes(), 6);
}

} // namespace
