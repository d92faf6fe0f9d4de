/*
 * Holds the state shared by the rule pages and the page methods for the action panels. Pressing a
 * panel records its position for the pop-up menu. Clicking it runs the action dialog and writes
 * the result into the active rule's action field only if the budget accepts its cost; otherwise
 * the previous action and its cost are put back. Captions are read and written through
 * EnsureBuilt, because a page may not have made its panels yet.
 */
#include "adf/ADFRulePage.h"

#include "adf/ADFActionDialogSeam.h"
#include "adf/ADFActionPanel.h"
#include "adf/ADFRulePageSupport.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFBudgetMessages.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"

#include <QMenu>

ADFRuleWindow ADFRuleWindowParts;
std::array<ADFRulePage *, ADFMaxRules + 1> ADFRulePages{};
int ADFPopUpSelectedAction = 0;
bool CodeLengthTyped = false;
bool StartPositionTyped = false;
bool MatchStringBlockedKey = false;
unsigned char MatchStringLastKey = 0;
std::array<std::string, 50> CodeTypeBackup;

namespace {

const char InformationCaption[] = "Information";

// It is a count, not a flag, so nested ADFTabChangeByCode objects keep changes marked as made by
// code until the outermost one ends.
int TabChangesByCode = 0;

} // namespace

void ShowADFInformation(const std::string &text)
{
    Platform::ShowMessageBox(text, InformationCaption, Platform::MessageButtons::OK,
                             Platform::MessageIcon::Information);
}

ADFTabChangeByCode::ADFTabChangeByCode()
{
    ++TabChangesByCode;
}

ADFTabChangeByCode::~ADFTabChangeByCode()
{
    --TabChangesByCode;
}

bool ADFTabChangeByCode::Active()
{
    return TabChangesByCode > 0;
}

ADFRulePage *ActiveADFRulePage()
{
    const int index = ActiveADFRule;
    // ActiveADFRule is 0-based and pages are kept from entry 1, so rule index i is entry i+1.
    if (!ValidRule(index) || index + 1 >= static_cast<int>(ADFRulePages.size()))
        return nullptr;
    return ADFRulePages[static_cast<std::size_t>(index + 1)];
}

int CountSelectedCodeTypes()
{
    const int rule = ActiveADFRule + 1;
    if (!ValidRule(rule - 1))
        return 0;
    int count = 0;
    // A field counts only when it equals ADFCodeTypeNames[k] exactly.
    for (int k = 0; k < ADFCodeTypeCount; ++k)
        if (ADFRuleField(rule, ADFFieldFirstCodeType + k) == ADFCodeTypeNames[static_cast<std::size_t>(k)])
            ++count;
    return count;
}

ADFRulePage::~ADFRulePage()
{
    // The tab sheet owns every control of the page; the window may have
    // freed it already when it closed.
    delete RuleTabSheet.data();
}

void ADFRulePage::SetActionCaption(int position, const std::string &text)
{
    // Building first makes sure panel k exists; the caption is converted with FromAnsi.
    EnsureBuilt();
    if (ValidPosition(position))
        ActionPanels[static_cast<std::size_t>(position)]->setText(FromAnsi(text));
}

std::string ADFRulePage::ActionCaption(int position) const
{
    // Building is lazy, so even this read may make the controls.
    const_cast<ADFRulePage *>(this)->EnsureBuilt();
    return ValidPosition(position) ? ToAnsi(ActionPanels[static_cast<std::size_t>(position)]->text()) : std::string();
}

void ADFRulePage::TabSheetMouseMove()
{
    // Panel 0 means none: moving over the sheet or the criteria clears the highlight.
    ColourPanels(0);
}

void ADFRulePage::CriteriaPanelMouseMove()
{
    ColourPanels(0);
}

void ADFRulePage::ActionPanelMouseMove(int position)
{
    ColourPanels(position);
}

void ADFRulePage::ActionPanelMouseDown(int position, bool rightButton, const QPoint &globalPosition)
{
    ColourPanels(position);
    // The edit selection and the pop-up selection both take this position, so a right press
    // followed by a pop-up item acts on this panel.
    ADFSelectedAction = position;
    ADFPopUpSelectedAction = position;
    ADFEditSelected = true;
    if (rightButton && ADFRuleWindowParts.panelPopUp)
        ADFRuleWindowParts.panelPopUp->popup(globalPosition);
}

void ADFRulePage::ActionPanelClick(int position)
{
    const int rule = ActiveADFRule + 1;
    if (!ValidRule(rule - 1) || !ValidPosition(position))
        return;
    const bool generic = ADFLimitsInForce.GenericStyleSheet;
    if (!generic && ADFBudget.BufferFull) {
        ShowADFInformation(ADFBufferExceeded);
        return;
    }
    ADFActionNumber = position;
    ADFEditSelected = false;
    // ADFActionNumber and the edit flag are set before the action limit is checked, so they change
    // even when the click is refused.
    if (!generic && ADFRuleActionBytes(rule - 1) >= ADFLimitsInForce.ADFActionLimit) {
        ShowADFInformation(ADFClickActionExceeded);
        return;
    }
    if (!ShowADFActionDialog())
        return;
    const std::string previous = ActionField(rule, position);
    // The old action's cost is released first so that the new one is weighed without it; released
    // tells whether there is a cost to put back.
    const bool released = ReleaseHeldAction(previous, position);
    AddActionCost(ADFActionResult);
    if (generic || ADFBudget.ActionAccepted) {
        ActionField(rule, position) = ADFActionResult;
        SetActionCaption(position, ADFActionResult);
        ADFBudget.ActionAccepted = false;
    } else {
        // On refusal the new cost is taken back, the old action's cost returns if it had been
        // released, and the panel shows the old text again.
        ReleaseActionCost(ADFActionResult);
        if (released)
            AddActionCost(previous);
        SetActionCaption(position, previous);
        if (ADFBudget.BufferFull)
            ShowADFInformation(ADFClickRuleExceeded);
    }
    // The result is emptied and the rule marked modified whichever branch ran.
    ADFActionResult.clear();
    ADFModified = true;
}
