/*
 * Carries out the action panels' pop-up menu commands on the active rule's action fields, keeping
 * the action byte budget, the stored field and the panel's caption in step. Edit, Paste and Insert
 * first pass ActionBudgetGate, which a generic style sheet skips. Edit, Delete, Paste and Insert
 * find their field and page through ActionTargetAt, and a release of the old action's cost comes
 * before AddActionCost charges the new text. Texts move through two shared globals:
 * ADFActionResult, which the action dialog fills, and ADFActionClipboard, which Copy fills and
 * Paste reads. On success each command clears the selected position it used.
 */
#include "adf/ADFRulePopUpCommands.h"

#include "adf/ADFActionDialogSeam.h"
#include "adf/ADFRulePage.h"
#include "adf/ADFRulePageSupport.h"
#include "adf/core/ADFActionText.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFBudgetMessages.h"

namespace {

// The action field a pop-up command works on: the active rule's field at
// the position, on the page that shows it. No page where the position names
// no field or no page shows the active rule.
struct ActionTarget {
    int rule;
    int position;
    ADFRulePage *page;
};

ActionTarget ActionTargetAt(int position)
{
    // The rule passed on is ActiveADFRule plus one, the same numbering that Copy hands to
    // ActionField.
    return {ActiveADFRule + 1, position, ValidPosition(position) ? ActiveADFRulePage() : nullptr};
}

// The test that comes before every command that can add action bytes to the
// active rule; true when the command may go on.
bool ActionBudgetGate(const char *firstMessage, const char *secondMessage)
{
    // A generic style sheet skips both limits.
    if (ADFLimitsInForce.GenericStyleSheet)
        return true;
    if (ADFBudget.BufferFull) {
        ShowADFInformation(firstMessage);
        return false;
    }
    // The test is >=, so a rule already at the limit is refused. For example, with a limit of 100
    // and a rule already holding 100 bytes, the command stops here.
    if (ADFRuleActionBytes(ActiveADFRule) >= ADFLimitsInForce.ADFActionLimit) {
        ShowADFInformation(secondMessage);
        return false;
    }
    return true;
}

} // namespace

void ADFPanelPopUpEditEnterClick()
{
    if (!ActionBudgetGate(ADFBufferExceeded, ADFBufferExceeded))
        return;
    const auto [rule, position, page] = ActionTargetAt(ADFSelectedAction);
    if (!page)
        return;
    // The old text is copied because the field is overwritten below. Its cost is released before
    // the dialog opens, and it is charged again only if the dialog is cancelled on a held action.
    const std::string previous = ActionField(rule, position);
    const bool wasAction = ReleaseHeldAction(previous, position);
    // There are three outcomes: the dialog's result is stored; a cancelled edit of a held action
    // restores that action and its cost; or a cancelled edit of an empty position leaves the
    // position's empty text.
    if (ShowADFActionDialog()) {
        ActionField(rule, position) = ADFActionResult;
        AddActionCost(ADFActionResult);
        page->SetActionCaption(position, ADFActionResult);
        ADFActionResult.clear();
    } else if (wasAction) {
        ActionField(rule, position) = previous;
        AddActionCost(previous);
        page->SetActionCaption(position, previous);
    } else {
        ActionField(rule, position) = ADFEmptyActionText(position);
        page->SetActionCaption(position, ADFEmptyActionText(position));
        ADFActionResult.clear();
    }
    ADFSelectedAction = 0;
    ADFModified = true;
}

void ADFPanelPopUpDeleteClick()
{
    // Delete passes no gate and clears the full-buffer flag, since it only removes bytes.
    ADFBudget.BufferFull = false;
    const auto [rule, position, page] = ActionTargetAt(ADFPopUpSelectedAction);
    if (!page)
        return;
    const std::string previous = ActionField(rule, position);
    ReleaseHeldAction(previous, position);
    // The slot at position-1 in ADFActionPlaceholders also gets the empty text, and that text is
    // then used for both the caption and the field.
    std::string &placeholder = ADFActionPlaceholders[static_cast<std::size_t>(position - 1)];
    placeholder = ADFEmptyActionText(position);
    page->SetActionCaption(position, placeholder);
    ActionField(rule, position) = placeholder;
    ADFPopUpSelectedAction = 0;
    ADFModified = true;
}

void ADFPanelPopUpCopyClick()
{
    // The clipboard is cleared first, so copying at an invalid position or rule leaves it empty.
    // An empty action's text is copied like any other text.
    ADFActionClipboard.clear();
    const int position = ADFPopUpSelectedAction;
    const int rule = ActiveADFRule + 1;
    if (!ValidPosition(position) || !ValidRule(rule - 1))
        return;
    ADFActionClipboard = ActionField(rule, position);
    ADFPopUpSelectedAction = 0;
}

void ADFPanelPopUpPasteClick()
{
    if (!ActionBudgetGate(ADFBufferExceeded, ADFPopUpActionExceeded))
        return;
    const auto [rule, position, page] = ActionTargetAt(ADFPopUpSelectedAction);
    if (!page)
        return;
    const std::string previous = ActionField(rule, position);
    ReleaseHeldAction(previous, position);
    // The clipboard text passes through RenumberADFActionText with the target position before it
    // is charged, stored and shown.
    const std::string pasted = RenumberADFActionText(ADFActionClipboard, position);
    ADFActionResult = pasted;
    AddActionCost(ADFActionResult);
    ActionField(rule, position) = pasted;
    page->SetActionCaption(position, pasted);
    ADFActionResult.clear();
    ADFModified = true;
    ADFPopUpSelectedAction = 0;
}

void ADFPanelPopUpInsertClick()
{
    if (!ActionBudgetGate(ADFBufferExceeded, ADFPopUpActionExceeded))
        return;
    const auto [rule, position, page] = ActionTargetAt(ADFSelectedAction);
    if (!page)
        return;
    // Cancelling the dialog leaves every field as it was, and ADFSelectedAction stays set.
    if (!ShowADFActionDialog())
        return;
    // Both arrays are indexed 1 to ADFActionsPerRule, and entry 0 is unused.
    std::array<std::string, ADFActionsPerRule + 1> old;
    for (int j = 1; j <= ADFActionsPerRule; ++j)
        old[static_cast<std::size_t>(j)] = ActionField(rule, j);
    AddActionCost(ADFActionResult);
    std::array<std::string, ADFActionsPerRule + 1> moved;
    for (int j = 1; j <= ADFActionsPerRule; ++j) {
        // For example, inserting at 3 keeps positions 1 and 2, puts the new action at 3, and moves
        // old 3 to 4 through ShiftADFActionText with 4, and so on up to old 19 moving to 20.
        if (j < position)
            moved[static_cast<std::size_t>(j)] = old[static_cast<std::size_t>(j)];
        else if (j == position)
            moved[static_cast<std::size_t>(j)] = ADFActionResult;
        else
            moved[static_cast<std::size_t>(j)] = ShiftADFActionText(old[static_cast<std::size_t>(j - 1)], j);
        page->SetActionCaption(j, moved[static_cast<std::size_t>(j)]);
    }
    for (int j = 1; j <= ADFActionsPerRule; ++j)
        ActionField(rule, j) = moved[static_cast<std::size_t>(j)];
    // The action that falls out at position 20 leaves the rule, and its
    // bytes leave the budget with it: the budget follows the actions held.
    const std::string &dropped = old[ADFActionsPerRule];
    ReleaseHeldAction(dropped, ADFActionsPerRule);
    ADFActionInserted = true;
    ADFSelectedAction = 0;
}
