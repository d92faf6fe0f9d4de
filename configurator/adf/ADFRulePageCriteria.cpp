/*
 * Handles the criteria controls of a rule page: the code-type and code-length combos, the
 * code-length and start-position number edits with their up-downs, and the match-string edit. Each
 * handler writes the active rule's fields in ADFRuleStore directly. The Decide functions of
 * ADFCriterionDecisions make the choices about budget and mode, and the handlers here carry them
 * out on the controls, the rule fields and ADFModified. The number edits store a value only after
 * a key-down has set their typed flag, so text put in by code is not taken as input;
 * QSignalBlocker keeps the handlers' own edits from running them again.
 */
#include "adf/ADFRulePage.h"

#include "adf/ADFRulePageSupport.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/core/ADFCriterionDecisions.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "platform/UpDown.h"
#include "platform/Win1252.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <string>

namespace {

// What the code-type edit shows for a selection of count code types.
std::string CodeTypeCountText(int count)
{
    // For 3 this gives "3  Code ", with two spaces before Code and one after.
    return std::to_string(count) + "  Code ";
}

} // namespace

void ADFRulePage::EnableLength(bool enabled)
{
    LengthEdit->setEnabled(enabled);
    LengthUpDown->setEnabled(enabled);
}

void ADFRulePage::ResetLength()
{
    const int rule = ActiveADFRule + 1;
    // The edit, the up-down and the field all go to 0 before the controls are disabled; the field
    // is written only for a valid rule.
    LengthEdit->setText("0");
    LengthUpDown->SetPosition(0);
    if (ValidRule(rule - 1))
        ADFRuleField(rule, ADFFieldLength) = "0";
    EnableLength(false);
}

void ADFRulePage::EnablePosition(bool enabled)
{
    PositionEdit->setEnabled(enabled);
    PositionUpDown->setEnabled(enabled);
}

void ADFRulePage::ResetPosition()
{
    const int rule = ActiveADFRule + 1;
    // The edit is disabled first: if NumberEditChange runs for the new "0", it finds the edit
    // disabled and only clears the typed flag.
    EnablePosition(false);
    PositionEdit->setText("0");
    if (ValidRule(rule - 1))
        ADFRuleField(rule, ADFFieldPosition) = "0";
}

void ADFRulePage::CodeLengthComboBoxChange()
{
    if (ADFLoading || ADFRefreshing)
        return;
    const int rule = ActiveADFRule + 1;
    if (!ValidRule(rule - 1))
        return;
    // Index 1 selects the second item; any other index, including -1, counts as the first.
    const int index = LengthComboBox->currentIndex() == 1 ? 1 : 0;
    const ADFLengthModeDecision decision = DecideADFLengthMode(ADFLengthModeItems[static_cast<std::size_t>(index)],
                                                               ADFRuleField(rule, ADFFieldLengthMode));
    // An unchanged decision leaves the combo, the field and ADFModified untouched.
    if (!decision.changed)
        return;
    // Some decisions put the combo back on its first item before the message is shown.
    if (decision.comboBackBeforeMessage)
        LengthComboBox->setCurrentIndex(0);
    ADFRuleField(rule, ADFFieldLengthMode) = decision.mode;
    if (!decision.message.empty())
        ShowADFInformation(decision.message);
    switch (decision.lengthEdit) {
    case ADFLengthEdit::Enable:
        EnableLength(true);
        break;
    case ADFLengthEdit::Disable:
        EnableLength(false);
        break;
    case ADFLengthEdit::Reset:
        ResetLength();
        break;
    }
    ADFModified = true;
    // A negative comboIndex leaves the combo where it is.
    if (decision.comboIndex >= 0)
        LengthComboBox->setCurrentIndex(decision.comboIndex);
}

void ADFRulePage::CodeLengthEditKeyDown()
{
    // Only a key-down marks the edit as typed, so NumberEditChange ignores text set by code.
    CodeLengthTyped = true;
}

void ADFRulePage::StartPositionEditKeyDown()
{
    StartPositionTyped = true;
}

void ADFRulePage::CodeLengthEditChange()
{
    NumberEditChange(LengthEdit, CodeLengthTyped, ADFFieldLength, LengthMin, LengthMax);
}

void ADFRulePage::StartPositionEditChange()
{
    NumberEditChange(PositionEdit, StartPositionTyped, ADFFieldPosition, PositionMin, PositionMax);
}

void ADFRulePage::NumberEditChange(QLineEdit *edit, bool &typed, int field, int lower, int upper)
{
    // The handler's own writes to the edit must not run it again.
    const QSignalBlocker blocker(edit);
    // Text put in by code is not stored, and neither is any change made while loading.
    if (ADFLoading || !typed)
        return;
    const std::string text = ToAnsi(edit->text());
    // Non-digit text becomes "0" with a beep; the typed flag stays set, so the next change is
    // still taken as input.
    if (!AllDigits(text)) {
        Platform::Beep();
        edit->setText("0");
        return;
    }
    const int index = ActiveADFRule;
    // Refreshing, a disabled edit or no active rule ends the input without storing it.
    if (ADFRefreshing || !edit->isEnabled() || !ValidRule(index)) {
        typed = false;
        return;
    }
    const std::string old = ADFRuleField(index + 1, field);
    // Out-of-range text is replaced by the nearer bound: with LengthMax 255, typing 300 shows and
    // stores 255; empty text gives the lower bound.
    if (text.empty() || DecimalValue(text) < lower)
        edit->setText(QString::number(lower));
    else if (DecimalValue(text) > upper)
        edit->setText(QString::number(upper));
    // The value is stored re-formatted as a number, so "007" is kept as "7"; the rule is marked
    // modified only when the value differs from the old field.
    const std::string value = std::to_string(DecimalValue(ToAnsi(edit->text())));
    ADFRuleField(index + 1, field) = value;
    if (value != old)
        ADFModified = true;
    typed = false;
}

void ADFRulePage::StepNumberEdit(QLineEdit *edit, UpDown *upDown, bool &typed, int step)
{
    // The arrow keys step the edit like its up-down while the up-down is on;
    // the edit's change handler takes the new text as typed.
    if (!upDown->isEnabled() || !edit->isEnabled())
        return;
    // With typed set, the change handler stores the stepped text. Worked through: position 254,
    // increment 1 and step +1 give 255; at 255 the clamp to the up-down's range keeps it at 255.
    typed = true;
    const int next = std::clamp(upDown->Position() + step * upDown->Increment(), upDown->Min(), upDown->Max());
    edit->setText(QString::number(next));
}

void ADFRulePage::CodeLengthUpDownClick()
{
    StoreUpDownPosition(LengthUpDown, ADFFieldLength);
}

void ADFRulePage::StartPositionUpDownClick()
{
    StoreUpDownPosition(PositionUpDown, ADFFieldPosition);
}

void ADFRulePage::StoreUpDownPosition(const UpDown *upDown, int field)
{
    const int index = ActiveADFRule;
    if (!ValidRule(index))
        return;
    // The up-down's position is stored as the field's text, and the rule is marked modified even
    // when the value is the same.
    ADFRuleField(index + 1, field) = std::to_string(upDown->Position());
    ADFModified = true;
}

void ADFRulePage::MatchStringEditKeyDown(int key, bool controlHeld)
{
    // The edit refuses paste, cut and undo itself; the system clipboard is
    // left alone.
    MatchStringBlockedKey = controlHeld && (key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Z);
    // Backspace, Delete and End map to their ADF key codes; any other key keeps its low byte.
    switch (key) {
    case Qt::Key_Backspace:
        MatchStringLastKey = ADFKeyBackspace;
        break;
    case Qt::Key_Delete:
        MatchStringLastKey = ADFKeyDelete;
        break;
    case Qt::Key_End:
        MatchStringLastKey = ADFKeyEnd;
        break;
    default:
        // Letters and digits have the same virtual-key code as Qt's key code.
        MatchStringLastKey = static_cast<unsigned char>(key & 0xFF);
        // A low byte equal to one of those three codes is set to 0, so another key cannot pass for
        // Backspace, Delete or End.
        if (MatchStringLastKey == ADFKeyBackspace || MatchStringLastKey == ADFKeyDelete ||
            MatchStringLastKey == ADFKeyEnd)
            MatchStringLastKey = 0;
        break;
    }
}

void ADFRulePage::RestoreMatchString(int rule)
{
    // Signals are blocked so that putting back the stored text does not run MatchStringEditChange
    // again.
    const QSignalBlocker blocker(StringEdit);
    StringEdit->setText(FromAnsi(ADFRuleField(rule, ADFFieldMatchString)));
}

void ADFRulePage::MatchStringEditChange()
{
    if (ADFLoading || ADFRefreshing)
        return;
    const int rule = ActiveADFRule + 1;
    if (!ValidRule(rule - 1))
        return;
    const std::string editText = ToAnsi(StringEdit->text());
    // The decision compares the stored string with the edit's text, using the last key and whether
    // a blocked shortcut was pressed.
    const ADFMatchStringDecision decision = DecideADFMatchString(ADFRuleField(rule, ADFFieldMatchString), editText,
                                                                 MatchStringLastKey, MatchStringBlockedKey);
    if (decision.modified)
        ADFModified = true;
    if (!decision.message.empty())
        ShowADFInformation(decision.message);
    // Ignored leaves the edit's text unstored; Restored puts the stored text back in the edit.
    switch (decision.outcome) {
    case ADFMatchStringOutcome::Ignored:
        return;
    case ADFMatchStringOutcome::Restored:
        RestoreMatchString(rule);
        return;
    case ADFMatchStringOutcome::Stored:
        break;
    }
    // Only a stored outcome writes the field and then adjusts the position edit.
    ADFRuleField(rule, ADFFieldMatchString) = editText;
    switch (decision.positionEdit) {
    case ADFPositionEdit::Keep:
        break;
    case ADFPositionEdit::Reset:
        ResetPosition();
        break;
    case ADFPositionEdit::Enable:
        EnablePosition(true);
        break;
    case ADFPositionEdit::EnableAndShow: {
        EnablePosition(true);
        // The stored position is shown with the edit's signals blocked, so the position edit's
        // change handling does not run.
        const QSignalBlocker blocker(PositionEdit);
        PositionEdit->setText(FromAnsi(ADFRuleField(rule, ADFFieldPosition)));
        break;
    }
    }
}

void ADFRulePage::ReturnToAnyCode(int rule, bool modified)
{
    // Any code means no code type is selected: the mode and the summary both hold ADFAnyCode and
    // every code-type field is emptied.
    ADFRuleField(rule, ADFFieldCodeTypeMode) = ADFAnyCode;
    ADFRuleField(rule, ADFFieldCodeTypeSummary) = ADFAnyCode;
    for (int k = 0; k < ADFCodeTypeCount; ++k)
        ADFRuleField(rule, ADFFieldFirstCodeType + k).clear();
    CodeTypeComboBox->setCurrentIndex(0);
    ShowCodeTypeText(ADFAnyCode);
    if (modified)
        ADFModified = true;
}

void ADFRulePage::ShowCodeTypeText(const std::string &summary)
{
    // The summary is also kept in ADFRuleDefaults, which ShowCodeTypeSummary then copies into the
    // rule.
    ADFRuleDefaults[ADFDefaultCodeTypeSummary] = summary;
    CodeTypeEdit->setText(FromAnsi(summary));
}

void ADFRulePage::ShowCodeTypeSummary(int rule, int count)
{
    ShowCodeTypeText(CodeTypeCountText(count));
    ADFRuleField(rule, ADFFieldCodeTypeSummary) = ADFRuleDefaults[ADFDefaultCodeTypeSummary];
    ADFModified = true;
}

void ADFRulePage::RestoreCodeTypes(int rule, int count)
{
    // The combo goes back to its second item, and the code types saved in CodeTypeBackup before
    // the dialog opened are written back.
    CodeTypeComboBox->setCurrentIndex(1);
    ShowCodeTypeText(CodeTypeCountText(count));
    for (int k = 0; k < ADFCodeTypeCount; ++k)
        ADFRuleField(rule, ADFFieldFirstCodeType + k) = CodeTypeBackup[static_cast<std::size_t>(k)];
    ADFModified = true;
}

void ADFRulePage::CodeTypeComboBoxChange()
{
    // The default summary and the dialog's results are reset before any early return, so a refused
    // or skipped change keeps none from an earlier run.
    ADFRuleDefaults[ADFDefaultCodeTypeSummary] = " ";
    CodeTypeDialogState.Cancelled = false;
    CodeTypeDialogState.SelectedCount = 0;
    const int rule = ActiveADFRule + 1;
    if (ADFLoading || ADFRefreshing || !ValidRule(rule - 1))
        return;
    // A refused start shows its message, if any, and leaves the rule untouched.
    const ADFCodeTypeStart start = StartADFCodeTypeChange();
    if (!start.allowed) {
        if (!start.message.empty())
            ShowADFInformation(start.message);
        return;
    }
    const int index = CodeTypeComboBox->currentIndex() == 1 ? 1 : 0;
    // The chosen mode is kept in ADFRuleDefaults and in the rule's field before any decision is
    // made.
    ADFRuleDefaults[ADFDefaultCodeTypeMode] = ADFCodeTypeModeItems[static_cast<std::size_t>(index)];
    const std::string mode = ADFRuleDefaults[ADFDefaultCodeTypeMode];
    ADFRuleField(rule, ADFFieldCodeTypeMode) = mode;

    // Going back to any code decides from how many code types the rule had selected.
    if (mode == ADFAnyCode) {
        ApplyCodeTypeDecision(rule, DecideADFAnyCode(CountSelectedCodeTypes()));
        return;
    }

    CodeTypeDialogState.FreshSelect = true;
    CodeTypeDialogState.LoadFromRule = true;
    // The selection is backed up only when a budget applies, so that RestoreCodeTypes can put back
    // a refused selection.
    if (start.budget != ADFCodeTypeBudget::Generic)
        for (int k = 0; k < ADFCodeTypeCount; ++k)
            CodeTypeBackup[static_cast<std::size_t>(k)] = ADFRuleField(rule, ADFFieldFirstCodeType + k);
    // Without the code-type dialog the results stay as reset above: not cancelled, with 0
    // selected.
    if (ADFCodeTypePopupMenu)
        Platform::ExecModal(*ADFCodeTypePopupMenu);
    ADFCodeTypeSelection selection;
    selection.cancelled = CodeTypeDialogState.Cancelled;
    selection.selectedCount = CodeTypeDialogState.SelectedCount;
    selection.previousCount = CodeTypeDialogState.PreviousCount;
    ApplyCodeTypeDecision(rule, DecideADFCodeTypeSelection(start, selection));
}

void ADFRulePage::ApplyCodeTypeDecision(int rule, const ADFCodeTypeDecision &decision)
{
    // The decision says whether its message comes before or after the outcome; any criteria
    // release happens after the earlier message point and before the outcome.
    if (!decision.messageAfterOutcome && !decision.message.empty())
        ShowADFInformation(decision.message);
    // A releaseAfterMessage of 0 or less releases nothing.
    if (decision.releaseAfterMessage > 0)
        ReleaseCriteriaCost(ADFSelectCode, decision.releaseAfterMessage);
    switch (decision.outcome) {
    case ADFCodeTypeOutcome::Unchanged:
        break;
    case ADFCodeTypeOutcome::AnyCode:
        ReturnToAnyCode(rule, decision.modified);
        break;
    case ADFCodeTypeOutcome::Summary:
        ShowCodeTypeSummary(rule, decision.count);
        break;
    case ADFCodeTypeOutcome::Restore:
        RestoreCodeTypes(rule, decision.count);
        break;
    }
    if (decision.messageAfterOutcome && !decision.message.empty())
        ShowADFInformation(decision.message);
}
