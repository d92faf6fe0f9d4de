#include "adf/ADFRulePage.h"

#include "adf/ADFRulePageSupport.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFBudgetMessages.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "platform/UpDown.h"
#include "platform/Win1252.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const char StringCheck[] = "StringCheck";
const char CodeTypeSummarySuffix[] = "  Code ";

// Windows virtual-key codes of the keys the match-string handler tells apart.
constexpr unsigned char KeyBackspace = 0x08;
constexpr unsigned char KeyEnd = 0x23;
constexpr unsigned char KeyDelete = 0x2E;

void ChargeCriterion(const std::string &kind, int amount)
{
    AddCriteriaCost(kind, amount);
}

void ReleaseCriterion(const std::string &kind, int amount)
{
    ADFBudget.Removing = true;
    AddCriteriaCost(kind, amount);
}

// The byte cost of a match string of the given length: the criterion's two
// bytes and one per character.
int MatchStringCost(int length)
{
    return length == 0 ? 0 : length + 2;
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
    const int index = LengthComboBox->currentIndex() == 1 ? 1 : 0;
    const std::string selected = ADFLengthModeItems[static_cast<std::size_t>(index)];
    std::string &mode = ADFRuleField(rule, ADFFieldLengthMode);
    if (selected == mode)
        return;
    const bool enter = selected == ADFEnterLength;
    if (ADFLimitsInForce.GenericStyleSheet) {
        mode = selected;
        if (enter) {
            ChargeCriterion(ADFEnterLength, 1);
            ADFModified = true;
            EnableLength(true);
        } else {
            ReleaseCriterion(ADFAnyLength, 1);
            ResetLength();
            ADFModified = true;
        }
        return;
    }
    const int criteria = ADFRuleSizes[static_cast<std::size_t>(2 * (rule - 1))];
    const bool roomInRule = criteria < ADFLimitsInForce.ADFCriteriaLimit;
    if (!enter) {
        mode = ADFAnyLength;
        ReleaseCriterion(ADFAnyLength, 1);
        ResetLength();
        ADFModified = true;
        LengthComboBox->setCurrentIndex(0);
        return;
    }
    if (!ADFBudget.BufferFull && roomInRule) {
        ChargeCriterion(ADFEnterLength, 1);
        if (ADFBudget.CriteriaAccepted) {
            mode = ADFEnterLength;
            EnableLength(true);
            LengthComboBox->setCurrentIndex(1);
        } else {
            ReleaseCriterion(ADFAnyLength, 1);
            EnableLength(false);
            LengthComboBox->setCurrentIndex(0);
        }
        ADFModified = true;
        ADFBudget.CriteriaAccepted = false;
        return;
    }
    // Refused: the combo box shows "Any Length" again, before the message
    // unless only the buffer is full.
    if (!ADFBudget.BufferFull || !roomInRule)
        LengthComboBox->setCurrentIndex(0);
    mode = ADFAnyLength;
    ShowADFInformation(ADFBudget.BufferFull ? ADFBufferExceeded : ADFCriteriaExceeded);
    ResetLength();
    ADFModified = true;
    LengthComboBox->setCurrentIndex(0);
}

void ADFRulePage::CodeLengthEditKeyDown()
{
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
    if (ADFLoading || !typed)
        return;
    const std::string text = ToAnsi(edit->text());
    if (!AllDigits(text)) {
        Platform::Beep();
        edit->setText("0");
        return;
    }
    const int index = ActiveADFRule;
    if (ADFRefreshing || !edit->isEnabled() || !ValidRule(index)) {
        typed = false;
        return;
    }
    const std::string old = ADFRuleField(index + 1, field);
    if (text.empty() || DecimalValue(text) < lower)
        edit->setText(QString::number(lower));
    else if (DecimalValue(text) > upper)
        edit->setText(QString::number(upper));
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
    ADFRuleField(index + 1, field) = std::to_string(upDown->Position());
    ADFModified = true;
}

void ADFRulePage::MatchStringEditKeyDown(int key, bool controlHeld)
{
    // The edit refuses paste, cut and undo itself; the system clipboard is
    // left alone.
    MatchStringBlockedKey = controlHeld && (key == Qt::Key_V || key == Qt::Key_X || key == Qt::Key_Z);
    switch (key) {
    case Qt::Key_Backspace:
        MatchStringLastKey = KeyBackspace;
        break;
    case Qt::Key_Delete:
        MatchStringLastKey = KeyDelete;
        break;
    case Qt::Key_End:
        MatchStringLastKey = KeyEnd;
        break;
    default:
        // Letters and digits have the same virtual-key code as Qt's key code.
        MatchStringLastKey = static_cast<unsigned char>(key & 0xFF);
        if (MatchStringLastKey == KeyBackspace || MatchStringLastKey == KeyDelete || MatchStringLastKey == KeyEnd)
            MatchStringLastKey = 0;
        break;
    }
}

void ADFRulePage::RestoreMatchString(int rule)
{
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
    if (MatchStringBlockedKey) {
        RestoreMatchString(rule);
        return;
    }
    const std::string stored = ADFRuleField(rule, ADFFieldMatchString);
    const std::string typedText = ToAnsi(StringEdit->text());
    const int s = static_cast<int>(stored.size());
    const int t = static_cast<int>(typedText.size());
    if (t > 10)
        return;
    ADFModified = true;
    const bool generic = ADFLimitsInForce.GenericStyleSheet;
    const bool full = !generic && ADFBudget.BufferFull;
    const int criteria = ADFRuleSizes[static_cast<std::size_t>(2 * (rule - 1))];
    const bool ruleAtLimit = !generic && !full && criteria >= ADFLimitsInForce.ADFCriteriaLimit;
    // Every change is charged by the real difference of the criterion's
    // bytes: two for the criterion and one per character.
    const int difference = MatchStringCost(t) - MatchStringCost(s);
    auto store = [&] {
        ADFRuleField(rule, ADFFieldMatchString) = typedText;
        if (t == 0)
            ResetPosition();
    };

    const bool deletion = MatchStringLastKey == KeyDelete || MatchStringLastKey == KeyEnd;
    const bool backspace = MatchStringLastKey == KeyBackspace;
    if ((deletion || backspace) && difference <= 0) {
        if (difference < 0)
            ReleaseCriterion(StringCheck, -difference);
        store();
        if (backspace && t > 0)
            EnablePosition(true);
        return;
    }

    if (full) {
        ShowADFInformation(ADFBufferExceeded);
        RestoreMatchString(rule);
        return;
    }
    if (ruleAtLimit && t > s) {
        ShowADFInformation(ADFCriteriaExceeded);
        RestoreMatchString(rule);
        return;
    }
    if (difference < 0)
        ReleaseCriterion(StringCheck, -difference);
    else if (difference > 0) {
        ChargeCriterion(StringCheck, difference);
        if (!generic && !ADFBudget.CriteriaAccepted) {
            ReleaseCriterion(StringCheck, difference);
            ShowADFInformation(ADFCriteriaExceeded);
            RestoreMatchString(rule);
            return;
        }
    }
    store();
    if (t > 0) {
        EnablePosition(true);
        const QSignalBlocker blocker(PositionEdit);
        PositionEdit->setText(FromAnsi(ADFRuleField(rule, ADFFieldPosition)));
    }
}

void ADFRulePage::ReturnToAnyCode(int rule, bool modified)
{
    ADFRuleField(rule, ADFFieldCodeTypeMode) = ADFAnyCode;
    ADFRuleField(rule, ADFFieldCodeTypeSummary) = ADFAnyCode;
    for (int k = 0; k < ADFCodeTypeCount; ++k)
        ADFRuleField(rule, ADFFieldFirstCodeType + k).clear();
    CodeTypeComboBox->setCurrentIndex(0);
    ADFRuleDefaults[ADFDefaultCodeTypeSummary] = ADFAnyCode;
    CodeTypeEdit->setText(FromAnsi(ADFAnyCode));
    if (modified)
        ADFModified = true;
}

void ADFRulePage::ShowCodeTypeSummary(int rule, int count)
{
    ADFRuleDefaults[ADFDefaultCodeTypeSummary] = std::to_string(count) + CodeTypeSummarySuffix;
    CodeTypeEdit->setText(FromAnsi(ADFRuleDefaults[ADFDefaultCodeTypeSummary]));
    ADFRuleField(rule, ADFFieldCodeTypeSummary) = ADFRuleDefaults[ADFDefaultCodeTypeSummary];
    ADFModified = true;
}

void ADFRulePage::RestoreCodeTypes(int rule, int count)
{
    CodeTypeComboBox->setCurrentIndex(1);
    ADFRuleDefaults[ADFDefaultCodeTypeSummary] = std::to_string(count) + CodeTypeSummarySuffix;
    CodeTypeEdit->setText(FromAnsi(ADFRuleDefaults[ADFDefaultCodeTypeSummary]));
    for (int k = 0; k < ADFCodeTypeCount; ++k)
        ADFRuleField(rule, ADFFieldFirstCodeType + k) = CodeTypeBackup[static_cast<std::size_t>(k)];
    ADFModified = true;
}

void ADFRulePage::CodeTypeComboBoxChange()
{
    ADFRuleDefaults[ADFDefaultCodeTypeSummary] = " ";
    CodeTypeDialogState.Cancelled = false;
    CodeTypeDialogState.SelectedCount = 0;
    const int rule = ActiveADFRule + 1;
    if (ADFLoading || ADFRefreshing || !ValidRule(rule - 1))
        return;
    const bool generic = ADFLimitsInForce.GenericStyleSheet;
    const bool fullBranch = !generic && ADFBudget.BufferFull;
    int criteria = 0;
    if (!generic) {
        criteria = ADFRuleSizes[static_cast<std::size_t>(2 * (rule - 1))];
        if (criteria > ADFLimitsInForce.ADFCriteriaLimit) {
            if (fullBranch)
                ShowADFInformation(ADFBufferExceeded);
            return;
        }
    }
    const int index = CodeTypeComboBox->currentIndex() == 1 ? 1 : 0;
    ADFRuleDefaults[ADFDefaultCodeTypeMode] = ADFCodeTypeModeItems[static_cast<std::size_t>(index)];
    const std::string mode = ADFRuleDefaults[ADFDefaultCodeTypeMode];
    ADFRuleField(rule, ADFFieldCodeTypeMode) = mode;

    if (mode == ADFAnyCode) {
        const int selected = CountSelectedCodeTypes();
        if (selected > 0)
            ReleaseCriterion(mode, selected);
        ReturnToAnyCode(rule, true);
        return;
    }

    CodeTypeDialogState.FreshSelect = true;
    CodeTypeDialogState.LoadFromRule = true;
    if (!generic)
        for (int k = 0; k < ADFCodeTypeCount; ++k)
            CodeTypeBackup[static_cast<std::size_t>(k)] = ADFRuleField(rule, ADFFieldFirstCodeType + k);
    if (ADFCodeTypePopupMenu)
        Platform::ExecModal(*ADFCodeTypePopupMenu);
    const int now = CodeTypeDialogState.SelectedCount;
    const int before = CodeTypeDialogState.PreviousCount;

    if (CodeTypeDialogState.Cancelled) {
        if (before == 0)
            ReturnToAnyCode(rule, generic || fullBranch);
        return;
    }
    if (now == 0) {
        if (before > 0)
            ReleaseCriterion(mode, before);
        ReturnToAnyCode(rule, true);
        return;
    }
    if (now <= before) {
        if (now < before)
            ReleaseCriterion(mode, before - now);
        ShowCodeTypeSummary(rule, now);
        return;
    }
    const int added = now - before;
    if (generic) {
        ChargeCriterion(mode, added);
        ShowCodeTypeSummary(rule, now);
        return;
    }
    // The first test adds the number of new code types, not their bytes.
    bool charged = false;
    if (criteria + added <= ADFLimitsInForce.ADFCriteriaLimit) {
        ChargeCriterion(mode, added);
        charged = true;
        if (ADFBudget.CriteriaAccepted) {
            ADFBudget.CriteriaAccepted = false;
            ShowCodeTypeSummary(rule, now);
            return;
        }
        ADFBudget.CriteriaAccepted = false;
    }
    if (fullBranch && charged && before == 0) {
        ReleaseCriterion(mode, added);
        ReturnToAnyCode(rule, true);
        ShowADFInformation(ADFBudget.BufferFull ? ADFBufferExceeded : ADFCodeTypeExceeded);
        return;
    }
    ShowADFInformation(fullBranch && ADFBudget.BufferFull ? ADFBufferExceeded : ADFCodeTypeExceeded);
    if (charged)
        ReleaseCriterion(mode, added);
    if (before == 0)
        ReturnToAnyCode(rule, true);
    else
        RestoreCodeTypes(rule, before);
}
