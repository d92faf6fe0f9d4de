/*
 * Decides, for the rule page's length-mode combo box, match-string edit and code-type combo box
 * and dialog, how the active rule's criteria bytes are charged and what the page shows. Under a
 * generic style sheet nothing is refused. Otherwise each step checks BufferFull and the rule's
 * ADFCriteriaLimit, charges through AddCriteriaCost, reads CriteriaAccepted and releases a charge
 * the budget turned down. A code-type change takes two calls: StartADFCodeTypeChange records the
 * budget mode and the rule's criteria bytes before the dialog opens, and
 * DecideADFCodeTypeSelection judges the dialog's result against them once it closes.
 */
#include "adf/core/ADFCriterionDecisions.h"

#include "adf/core/ADFBudget.h"
#include "adf/core/ADFBudgetMessages.h"
#include "adf/core/ADFRuleNames.h"
#include "adf/core/ADFRuleStore.h"

namespace {

// The criterion name under which match-string bytes are charged and released.
const char StringCheck[] = "StringCheck";

// The edit takes 10 characters; a longer text is no match string.
constexpr int MatchStringMaxLength = 10;

// The byte cost of a match string of the given length: the criterion's two
// bytes and one per character.
int MatchStringCost(int length)
{
    // An empty string writes no criterion, so it costs nothing; "AB" costs 4.
    return length == 0 ? 0 : length + 2;
}

ADFMatchStringDecision StoreMatchString(ADFPositionEdit positionEdit)
{
    ADFMatchStringDecision decision;
    decision.outcome = ADFMatchStringOutcome::Stored;
    decision.modified = true;
    decision.positionEdit = positionEdit;
    return decision;
}

ADFMatchStringDecision RefuseMatchString(const char *message)
{
    ADFMatchStringDecision decision;
    decision.outcome = ADFMatchStringOutcome::Restored;
    decision.modified = true;
    decision.message = message;
    return decision;
}

// Outcomes without a summary keep count 0.
ADFCodeTypeDecision CodeTypeOutcome(ADFCodeTypeOutcome outcome, int count = 0)
{
    ADFCodeTypeDecision decision;
    decision.outcome = outcome;
    decision.count = count;
    return decision;
}

} // namespace

ADFLengthModeDecision DecideADFLengthMode(const std::string &selected, const std::string &stored)
{
    ADFLengthModeDecision decision;
    // The stored mode picked again: changed stays false, and nothing is charged or released.
    if (selected == stored)
        return decision;
    decision.changed = true;
    const bool enter = selected == ADFEnterLength;
    // Under a generic style sheet the pick is taken as it is, so one Enter Length is charged or
    // one Any Length released; comboIndex stays -1.
    if (ADFLimitsInForce.GenericStyleSheet) {
        decision.mode = selected;
        if (enter) {
            AddCriteriaCost(ADFEnterLength, 1);
            decision.lengthEdit = ADFLengthEdit::Enable;
        } else {
            ReleaseCriteriaCost(ADFAnyLength, 1);
            decision.lengthEdit = ADFLengthEdit::Reset;
        }
        return decision;
    }
    // From here the combo box is set explicitly, to 0 unless the charge below is accepted.
    decision.comboIndex = 0;
    // A switch back to Any Length only gives bytes back, so it is never refused.
    if (!enter) {
        ReleaseCriteriaCost(ADFAnyLength, 1);
        decision.mode = ADFAnyLength;
        decision.lengthEdit = ADFLengthEdit::Reset;
        return decision;
    }
    // Room means strictly below the limit, so a rule exactly at its limit is refused Enter Length.
    const bool roomInRule = ADFRuleCriteriaBytes(ActiveADFRule) < ADFLimitsInForce.ADFCriteriaLimit;
    if (!ADFBudget.BufferFull && roomInRule) {
        AddCriteriaCost(ADFEnterLength, 1);
        if (ADFBudget.CriteriaAccepted) {
            decision.mode = ADFEnterLength;
            decision.lengthEdit = ADFLengthEdit::Enable;
            decision.comboIndex = 1;
        } else {
            // Taken back without a message; the rule keeps its mode.
            ReleaseCriteriaCost(ADFAnyLength, 1);
            decision.mode = stored;
            decision.lengthEdit = ADFLengthEdit::Disable;
        }
        // Cleared after reading, so no later decision reads this charge's answer.
        ADFBudget.CriteriaAccepted = false;
        return decision;
    }
    // Refused before any charge. While the message is up the combo box
    // shows "Any Length" again, unless only the buffer is full.
    decision.mode = ADFAnyLength;
    decision.lengthEdit = ADFLengthEdit::Reset;
    // A full buffer with room in the rule gives false, so the combo box goes back only after the
    // message. A rule at its limit gives true whatever the buffer holds. With a full buffer the
    // buffer message wins.
    decision.comboBackBeforeMessage = !ADFBudget.BufferFull || !roomInRule;
    decision.message = ADFBudget.BufferFull ? ADFBufferExceeded : ADFCriteriaExceeded;
    return decision;
}

ADFMatchStringDecision DecideADFMatchString(const std::string &storedText, const std::string &editText,
                                            unsigned char lastKey, bool blockedKey)
{
    // Undone without a message; modified stays false.
    if (blockedKey) {
        ADFMatchStringDecision decision;
        decision.outcome = ADFMatchStringOutcome::Restored;
        return decision;
    }
    const int storedLength = static_cast<int>(storedText.size());
    const int editLength = static_cast<int>(editText.size());
    // More than 10 characters: Ignored, with nothing charged or stored.
    if (editLength > MatchStringMaxLength)
        return {};
    const bool generic = ADFLimitsInForce.GenericStyleSheet;
    // bufferFull and ruleAtLimit are never both true, and under a generic style sheet both are
    // false.
    const bool bufferFull = !generic && ADFBudget.BufferFull;
    const bool ruleAtLimit =
        !generic && !bufferFull && ADFRuleCriteriaBytes(ActiveADFRule) >= ADFLimitsInForce.ADFCriteriaLimit;
    // Every change is charged by the real difference of the criterion's
    // bytes: two for the criterion and one per character.
    const int difference = MatchStringCost(editLength) - MatchStringCost(storedLength);
    // An emptied string takes the starting position with it.
    const ADFPositionEdit emptied = ADFPositionEdit::Reset;

    // Delete, End and Backspace only give bytes back: never refused.
    const bool deletion = lastKey == ADFKeyDelete || lastKey == ADFKeyEnd;
    const bool backspace = lastKey == ADFKeyBackspace;
    // "ABC" to "AB" by Backspace gives a difference of 4 - 5 = -1: one byte is released and the
    // position edit is enabled. "A" to "" by Delete gives 0 - 3 = -3: three bytes are released and
    // the position is reset.
    if ((deletion || backspace) && difference <= 0) {
        if (difference < 0)
            ReleaseCriteriaCost(StringCheck, -difference);
        if (editLength == 0)
            return StoreMatchString(emptied);
        return StoreMatchString(backspace ? ADFPositionEdit::Enable : ADFPositionEdit::Keep);
    }

    // Any other change is refused outright while the buffer is full, even one that shrinks the
    // string.
    if (bufferFull)
        return RefuseMatchString(ADFBufferExceeded);
    // At the limit only growth is refused; a replacement of the same length goes on.
    if (ruleAtLimit && editLength > storedLength)
        return RefuseMatchString(ADFCriteriaExceeded);
    // A shorter string typed over a selection still gives bytes back.
    if (difference < 0)
        ReleaseCriteriaCost(StringCheck, -difference);
    else if (difference > 0) {
        AddCriteriaCost(StringCheck, difference);
        // Under a generic style sheet the charge stands whatever the budget answers.
        if (!generic && !ADFBudget.CriteriaAccepted) {
            ReleaseCriteriaCost(StringCheck, difference);
            return RefuseMatchString(ADFCriteriaExceeded);
        }
    }
    return StoreMatchString(editLength == 0 ? emptied : ADFPositionEdit::EnableAndShow);
}

ADFCodeTypeStart StartADFCodeTypeChange()
{
    ADFCodeTypeStart start;
    if (ADFLimitsInForce.GenericStyleSheet) {
        start.budget = ADFCodeTypeBudget::Generic;
        return start;
    }
    start.budget = ADFBudget.BufferFull ? ADFCodeTypeBudget::FullBuffer : ADFCodeTypeBudget::Normal;
    // Kept so the dialog's result is judged against the bytes from before it opened.
    start.criteriaBytes = ADFRuleCriteriaBytes(ActiveADFRule);
    // Only a rule past its limit, not one at it, is refused, and only a full buffer adds a
    // message.
    if (start.criteriaBytes > ADFLimitsInForce.ADFCriteriaLimit) {
        start.allowed = false;
        if (start.budget == ADFCodeTypeBudget::FullBuffer)
            start.message = ADFBufferExceeded;
    }
    return start;
}

ADFCodeTypeDecision DecideADFAnyCode(int selectedCount)
{
    // Every selected code type is released at once; with none, nothing is released.
    if (selectedCount > 0)
        ReleaseCriteriaCost(ADFAnyCode, selectedCount);
    return CodeTypeOutcome(ADFCodeTypeOutcome::AnyCode);
}

ADFCodeTypeDecision DecideADFCodeTypeSelection(const ADFCodeTypeStart &start, const ADFCodeTypeSelection &selection)
{
    const bool generic = start.budget == ADFCodeTypeBudget::Generic;
    const bool fullBuffer = start.budget == ADFCodeTypeBudget::FullBuffer;
    const int selected = selection.selectedCount;
    const int previous = selection.previousCount;

    if (selection.cancelled) {
        if (previous > 0)
            return CodeTypeOutcome(ADFCodeTypeOutcome::Unchanged);
        // A cancel on a rule without code types only puts the combo box
        // back; under the normal budget that is no change to the rules.
        ADFCodeTypeDecision decision = CodeTypeOutcome(ADFCodeTypeOutcome::AnyCode);
        decision.modified = generic || fullBuffer;
        return decision;
    }
    if (selected == 0) {
        if (previous > 0)
            ReleaseCriteriaCost(ADFSelectCode, previous);
        return CodeTypeOutcome(ADFCodeTypeOutcome::AnyCode);
    }
    // The same number of ticks or fewer only releases bytes, so it is never refused.
    if (selected <= previous) {
        if (selected < previous)
            ReleaseCriteriaCost(ADFSelectCode, previous - selected);
        return CodeTypeOutcome(ADFCodeTypeOutcome::Summary, selected);
    }
    const int added = selected - previous;
    if (generic) {
        AddCriteriaCost(ADFSelectCode, added);
        return CodeTypeOutcome(ADFCodeTypeOutcome::Summary, selected);
    }
    // The first test adds the number of new code types, not their bytes.
    bool charged = false;
    // With criteriaBytes 10, a limit of 12 and 3 new types, 13 > 12 fails, so nothing is charged
    // and the change is refused, although the types would cost 6 bytes.
    if (start.criteriaBytes + added <= ADFLimitsInForce.ADFCriteriaLimit) {
        AddCriteriaCost(ADFSelectCode, added);
        charged = true;
        const bool accepted = ADFBudget.CriteriaAccepted;
        ADFBudget.CriteriaAccepted = false;
        if (accepted)
            return CodeTypeOutcome(ADFCodeTypeOutcome::Summary, selected);
    }
    // Only a full-buffer change on a rule that had no code types, whose charge was made and turned
    // down, takes this path.
    if (fullBuffer && charged && previous == 0) {
        // The charge is released first, so the message tells whether the
        // buffer is still full without it.
        ReleaseCriteriaCost(ADFSelectCode, added);
        ADFCodeTypeDecision decision = CodeTypeOutcome(ADFCodeTypeOutcome::AnyCode);
        decision.message = ADFBudget.BufferFull ? ADFBufferExceeded : ADFCodeTypeExceeded;
        decision.messageAfterOutcome = true;
        return decision;
    }
    // Otherwise the rule gets back what it had: Any Code when it had none, else the earlier count.
    // The message reads the budget with any charge still on it, and the page releases the charge
    // only after showing it.
    ADFCodeTypeDecision decision = previous == 0 ? CodeTypeOutcome(ADFCodeTypeOutcome::AnyCode)
                                                 : CodeTypeOutcome(ADFCodeTypeOutcome::Restore, previous);
    decision.message = fullBuffer && ADFBudget.BufferFull ? ADFBufferExceeded : ADFCodeTypeExceeded;
    decision.releaseAfterMessage = charged ? added : 0;
    return decision;
}
