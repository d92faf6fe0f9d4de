/*
 * The modal dialog in which a rule page picks one action and its parameter. Changing the list's
 * row runs ADFActionListClick, which takes an ActionRow from RowOf to decide which parameter
 * controls are enabled, how they are captioned and which combos are refilled. OK reads every
 * control into ADFActionInputs and leaves the text from ComposeADFActionText in ADFActionResult.
 * FormCreate sets the Skip ahead state once, at construction, and FormActivate sets it again at
 * each non-spontaneous showing. An event filter on every child sends Enter and Esc to FormKeyPress
 * before the focused control sees them, and it keeps the count edit to digits.
 */
#include "adf/TADFAction.h"

#include "adf/TADFAction_SplChar_Form.h"
#include "adf/core/ADFActionCompose.h"
#include "adf/core/ADFActionContract.h"
#include "adf/core/ADFActionText.h"
#include "adf/core/ADFCatalogues.h"
#include "adf/core/ADFRuleNames.h"
#include "adf/core/ADFRuleStore.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "platform/FormKeys.h"
#include "platform/HelpWindow.h"
#include "platform/Win1252.h"

#include "ui_TADFAction.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

// Null until a dialog is assigned; the special-character form checks it before writing into this
// dialog's combo.
TADFAction *ADFAction = nullptr;

namespace {

constexpr int HelpContext = 27;
constexpr char CharacterMissingText[] = "Enter valid charater";
constexpr char CharacterMissingCaption[] = "Information";

// How choosing an action sets up the parameter controls. Whatever a row does
// not name is disabled, the labels read their first captions and the count
// restarts at 1 within 1 to 255.
struct ActionRow {
    const char *countLabel = nullptr; // count enabled under this caption
    // The up-down's upper bound; countDigits caps the edit's length to match, so 255 needs 3
    // digits and 30 needs 2.
    int countMaximum = 255;
    int countDigits = 3;
    const char *characterLabel = nullptr; // character edit enabled under this caption
    bool specialOffered = false;          // "or" and the special-character combo enabled
    // Refills the special-character combo even where specialOffered leaves it disabled.
    bool specialRefilled = false;
    const char *ruleSetLabel = nullptr; // rule-set combo enabled and refilled
    const ADFCatalogue *keys = nullptr; // key combo enabled and refilled
};

constexpr char CountCaption[] = "Number of Characters";
constexpr char StringCaption[] = "String";
constexpr char RuleSetCaption[] = "Turn On / Off";

// Actions outside the switch reach the default, which enables the key combo only when the action's
// ADFActionKinds entry takes a Key parameter; any other action gets the row that disables
// everything. PadZeros, for example, gives the caption "Pad Zeros", a maximum of 30 and 2 digits.
ActionRow RowOf(int action)
{
    using namespace ADFKind;
    ActionRow row;
    switch (action) {
    case SkipAhead:
    case SkipBack:
    case SendNext:
        row.countLabel = CountCaption;
        break;
    case SendUpTo:
    case MoveTo:
        row.characterLabel = StringCaption;
        row.specialOffered = true;
        row.specialRefilled = true;
        break;
    case MovePastA:
        // Only a typed character: the combo is filled but stays disabled.
        row.characterLabel = "Character";
        row.specialRefilled = true;
        break;
    case PadSpaces:
    case PadZeros:
        row.countLabel = action == PadSpaces ? "Pad Spaces" : "Pad Zeros";
        row.countMaximum = 30;
        row.countDigits = 2;
        break;
    case TurnOn:
        row.ruleSetLabel = "Turn On";
        break;
    case TurnOff:
        row.ruleSetLabel = "Turn Off";
        break;
    default:
        // action is a valid index here because ADFActionListClick returns before calling RowOf for
        // rows outside 0 to ADFDialogActionCount - 1.
        if (ADFActionKinds[action].parameter == ADFParameterKind::Key)
            row.keys = ADFKeyCatalogue(ADFActionKinds[action].keyCatalogueDigit);
        break;
    }
    return row;
}

void Refill(QComboBox *combo, const ADFCatalogue &catalogue)
{
    // Signals are blocked, so clearing and refilling the combo emits no index changes; it ends on
    // the first item.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string &item : catalogue.items)
        combo->addItem(FromAnsi(item));
    combo->setCurrentIndex(0);
}

} // namespace

TADFAction::TADFAction(QWidget *parent) : QDialog(parent), ui(new Ui::TADFAction)
{
    ui->setupUi(this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(size());

    ui->ADFActionUpDown->SetAssociate(ui->ADFActionEditNoOfChar);
    ui->ADFActionUpDown->SetClickHandler([this](UpDown::Button) { ADFActionUpDownChangingEx(); });
    // Digits only, whether typed or pasted; typed refusals beep in the key
    // filter before the validator sees them.
    ui->ADFActionEditNoOfChar->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), ui->ADFActionEditNoOfChar));

    // Each row change, by mouse or by arrow keys, sets up the parameter controls again.
    connect(ui->ADFActionList, &QListWidget::currentRowChanged, this, [this](int) { ADFActionListClick(); });
    connect(ui->ADFActionEditNoOfChar, &QLineEdit::textChanged, this,
            [this](const QString &) { ADFActionEditNoOfCharChange(); });
    connect(ui->ToolButton1, &QToolButton::clicked, this, &TADFAction::ToolButton1Click);
    connect(ui->ToolButton2, &QToolButton::clicked, this, &TADFAction::ToolButton2Click);
    // The help key does what the Help button does.
    Platform::OnHelpKey(*this, [this] { ToolButton2Click(); });
    connect(ui->ToolButton3, &QToolButton::clicked, this, &TADFAction::ToolButton3Click);
    connect(ui->ADFActionAsciiButton, &QToolButton::clicked, this, &TADFAction::ADFActionAsciiButtonClick);

    // Key preview: the dialog sees every key before the focused control.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // Runs last, after the controls, connections and filters exist.
    FormCreate();
}

TADFAction::~TADFAction()
{
    delete ui;
}

void TADFAction::FormCreate()
{
    ADFActionResult.clear();
    {
        // The row is selected with the list's signals blocked, so ADFActionListClick does not run;
        // the lines below set the Skip ahead state by hand.
        const QSignalBlocker blocker(ui->ADFActionList);
        ui->ADFActionList->setCurrentRow(ADFKind::SkipAhead);
    }
    SetCountCaption(CountCaption);
    ui->ADFActionLabelNoofChar->setEnabled(true);
    ui->ADFActionEditNoOfChar->setEnabled(true);
    ui->ADFActionUpDown->setEnabled(true);
    // The minimum is set only here. RestartCount changes only the maximum and the position, so the
    // count's minimum stays 1 for every action.
    ui->ADFActionUpDown->SetMin(1);
    RestartCount(255, 3);
    for (QWidget *widget :
         {static_cast<QWidget *>(ui->ADFActionString1), static_cast<QWidget *>(ui->ADFActionEditString1),
          static_cast<QWidget *>(ui->ADFActionSpecialChar), static_cast<QWidget *>(ui->ADFActionComboSpecialChar),
          static_cast<QWidget *>(ui->ADFActionKeyCode), static_cast<QWidget *>(ui->ADFActionComboKeyCode),
          static_cast<QWidget *>(ui->ADFActionTurnOn), static_cast<QWidget *>(ui->ADFActionComboTurnOnOff)})
        widget->setEnabled(false);
    ui->ADFActionOr1->setVisible(false);
    ui->ADFActionEditString1->clear();
    ui->ADFActionComboKeyCode->clear();
    ui->ADFActionComboTurnOnOff->clear();
}

// Runs at each showing. It clears the key and rule-set combos and refills the special-character
// combo, so those combos never carry a choice from an earlier showing.
void TADFAction::FormActivate()
{
    ui->ADFActionKeyCode->setEnabled(false);
    ui->ADFActionComboKeyCode->setEnabled(false);
    ui->ADFActionTurnOn->setEnabled(false);
    ui->ADFActionComboTurnOnOff->setEnabled(false);
    ui->ADFActionComboKeyCode->clear();
    ui->ADFActionComboTurnOnOff->clear();

    // "Quillet - Action 3 of Rule 2 details"; a position outside 1 to 20
    // keeps the caption it has.
    const int position = ADFDialogPosition();
    // ActiveADFRule counts from 0 and ADFRuleNames from 1, so ActiveADFRule 1 reads
    // ADFRuleNames[2].
    const int ruleNumber = ActiveADFRule + 1;
    if (position >= 1 && position <= ADFActionsPerRule && ruleNumber >= 1 && ruleNumber < ADFRuleNameCount)
        setWindowTitle(
            FromAnsi("Quillet - Action " + std::to_string(position) + " of " + ADFRuleNames[ruleNumber] + " details"));

    ADFActionResult.clear();
    Refill(ui->ADFActionComboSpecialChar, SpecialCharCatalogue);

    SetCountCaption(CountCaption);
    ui->ADFActionLabelNoofChar->setEnabled(true);
    ui->ADFActionEditNoOfChar->setEnabled(true);
    ui->ADFActionUpDown->setEnabled(true);
    RestartCount(255, 3);
    ui->ADFActionString1->setText(StringCaption);
    ui->ADFActionString1->setEnabled(false);
    ui->ADFActionEditString1->setEnabled(false);
    ui->ADFActionOr1->setVisible(false);
    ui->ADFActionSpecialChar->setEnabled(false);
    ui->ADFActionComboSpecialChar->setEnabled(false);
    ui->ADFActionTurnOn->setText(RuleSetCaption);

    ui->ADFActionEditString1->clear();

    ui->ADFActionList->setFocus();
    // The controls above already match Skip ahead, so the list's signal stays blocked while the
    // row is selected.
    const QSignalBlocker blocker(ui->ADFActionList);
    ui->ADFActionList->setCurrentRow(ADFKind::SkipAhead);
}

void TADFAction::ADFActionListClick()
{
    const int action = ui->ADFActionList->currentRow();
    // currentRow is -1 when no row is current; that case and any row past the dialog's actions
    // change nothing.
    if (action < 0 || action >= ADFDialogActionCount)
        return;
    const ActionRow row = RowOf(action);

    const bool countEnabled = row.countLabel != nullptr;
    // Send pause keeps its count disabled, yet the caption reads "Number of Seconds"; any other
    // action without a count shows the first caption.
    SetCountCaption(row.countLabel                 ? row.countLabel
                    : action == ADFKind::SendPause ? "Number of Seconds"
                                                   : CountCaption);
    ui->ADFActionLabelNoofChar->setEnabled(countEnabled);
    ui->ADFActionEditNoOfChar->setEnabled(countEnabled);
    ui->ADFActionUpDown->setEnabled(countEnabled);
    // Runs for every action, even those with the count disabled, so the count always returns to 1
    // within the row's range (1 to 255 with 3 digits by default).
    RestartCount(row.countMaximum, row.countDigits);

    // The character edit keeps what was typed, whichever action comes next.
    ui->ADFActionString1->setText(row.characterLabel ? row.characterLabel : StringCaption);
    ui->ADFActionString1->setEnabled(row.characterLabel != nullptr);
    ui->ADFActionEditString1->setEnabled(row.characterLabel != nullptr);

    ui->ADFActionOr1->setVisible(row.specialOffered);
    if (row.specialRefilled)
        Refill(ui->ADFActionComboSpecialChar, SpecialCharCatalogue);
    ui->ADFActionSpecialChar->setEnabled(row.specialOffered);
    ui->ADFActionComboSpecialChar->setEnabled(row.specialOffered);

    if (row.keys)
        Refill(ui->ADFActionComboKeyCode, *row.keys);
    ui->ADFActionKeyCode->setEnabled(row.keys != nullptr);
    ui->ADFActionComboKeyCode->setEnabled(row.keys != nullptr);

    if (row.ruleSetLabel)
        Refill(ui->ADFActionComboTurnOnOff, RuleSetCatalogue);
    ui->ADFActionTurnOn->setText(row.ruleSetLabel ? row.ruleSetLabel : RuleSetCaption);
    ui->ADFActionTurnOn->setEnabled(row.ruleSetLabel != nullptr);
    ui->ADFActionComboTurnOnOff->setEnabled(row.ruleSetLabel != nullptr);
}

// Reads every control, whether enabled or not; ComposeADFActionText decides which of them the
// chosen action uses.
void TADFAction::ToolButton1Click()
{
    ADFActionInputs inputs;
    inputs.action = ui->ADFActionList->currentRow();
    inputs.position = ADFDialogPosition();
    inputs.count = ToAnsi(ui->ADFActionEditNoOfChar->text());
    inputs.character = ToAnsi(ui->ADFActionEditString1->text());
    // A combo that was cleared and not refilled (for example the key combo under Skip ahead)
    // reports index -1.
    inputs.specialChar = ui->ADFActionComboSpecialChar->currentIndex();
    inputs.ruleSet = ui->ADFActionComboTurnOnOff->currentIndex();
    inputs.key = ui->ADFActionComboKeyCode->currentIndex();

    std::string text;
    const ADFComposeResult result = ComposeADFActionText(inputs, text);
    // ADFActionResult takes the composed text whatever the result. Only Composed closes the
    // dialog. CharacterMissing shows a message and keeps the dialog open, and any other result
    // keeps it open silently.
    ADFActionResult = text;
    if (result == ADFComposeResult::CharacterMissing)
        Platform::ShowMessageBox(CharacterMissingText, CharacterMissingCaption, Platform::MessageButtons::OK,
                                 Platform::MessageIcon::Information);
    if (result == ADFComposeResult::Composed)
        accept();
}

void TADFAction::ToolButton2Click()
{
    Platform::ShowHelpContext(HelpContext);
}

void TADFAction::ToolButton3Click()
{
    // Only this button clears ADFEditSelected; Esc closes through reject alone.
    ADFEditSelected = false;
    reject();
}

void TADFAction::ADFActionAsciiButtonClick()
{
    // Nothing happens while the table dialog does not exist; when it does, its OK writes the
    // chosen code into this dialog's special-character combo.
    if (ADFAction_SplChar_Form)
        Platform::ExecModal(*ADFAction_SplChar_Form);
}

void TADFAction::FormKeyPress(int key)
{
    if (key == Platform::FormKeyEnter)
        ToolButton1Click();
    else if (key == Platform::FormKeyEscape)
        reject();
}

// Typing "5" passes, "a" beeps and is discarded, and Ctrl+V passes so that the validator can
// filter the pasted text.
bool TADFAction::ADFActionEditNoOfCharKeyPress(const QKeyEvent &event)
{
    // Keys that type no character (arrows, Delete, Home) and the editing
    // shortcuts (a paste included: the validator keeps it to digits) pass.
    const QString typed = event.text();
    if (typed.isEmpty() || event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return false;
    // Control characters such as Tab ("\t", below 0x20) pass so that focus can move.
    if ((event.modifiers() & Qt::ControlModifier) || typed.at(0).unicode() < 0x20)
        return false;
    if (typed.at(0) >= '0' && typed.at(0) <= '9')
        return false;
    Platform::Beep();
    return true;
}

// Clamps the count to the up-down's range. With a range of 1 to 30, "45" becomes "30", and "0" or
// text that ReadADFDecimal does not read becomes "1".
void TADFAction::ADFActionEditNoOfCharChange()
{
    // The corrections change the text again; they must not run this twice.
    if (countRuleRunning)
        return;
    // setText emits textChanged at once and re-enters this method, and the flag makes that inner
    // call return.
    countRuleRunning = true;
    const std::string text = ToAnsi(ui->ADFActionEditNoOfChar->text());
    const int minimum = ui->ADFActionUpDown->Min();
    const int maximum = ui->ADFActionUpDown->Max();
    int count = 0;
    if (!ReadADFDecimal(text, count) || count < minimum)
        ui->ADFActionEditNoOfChar->setText(QString::number(minimum));
    else if (count > maximum)
        ui->ADFActionEditNoOfChar->setText(QString::number(maximum));
    countRuleRunning = false;
}

void TADFAction::ADFActionUpDownChangingEx()
{
    // The edit's textChanged then runs the clamp on the new text.
    ui->ADFActionEditNoOfChar->setText(QString::number(ui->ADFActionUpDown->Position()));
}

void TADFAction::SetCountCaption(const char *caption)
{
    ui->ADFActionLabelNoofChar->setText(caption);
    // The label names the edit as its buddy; the arrows beside it are
    // named after it too, so that a reader says what they step.
    ui->ADFActionUpDown->SetSteppedName(caption);
}

void TADFAction::RestartCount(int maximum, int digits)
{
    // The maximum is set before the position. Setting the text last makes the clamp run, and it
    // leaves "1" as it is because the minimum is 1.
    ui->ADFActionUpDown->SetMax(maximum);
    ui->ADFActionUpDown->SetPosition(1);
    ui->ADFActionEditNoOfChar->setMaxLength(digits);
    ui->ADFActionEditNoOfChar->setText("1");
}

void TADFAction::showEvent(QShowEvent *event)
{
    // Each showing by a rule page starts afresh; a window system's own
    // re-show (after minimising) is no new showing.
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

void TADFAction::keyPressEvent(QKeyEvent *event)
{
    // Reaches here only when no child's filter took the key, for example when the dialog itself
    // has the focus.
    if (const int key = Platform::FormKeyOf(*event))
        FormKeyPress(key);
    else
        QDialog::keyPressEvent(event);
}

bool TADFAction::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        // Consuming Enter and Esc here stops the focused control, or QDialog's default button,
        // from handling them as well.
        if (const int formKey = Platform::FormKeyOf(key)) {
            FormKeyPress(formKey);
            return true;
        }
        if (watched == ui->ADFActionEditNoOfChar)
            return ADFActionEditNoOfCharKeyPress(key);
    }
    // A QListWidget's mouse events arrive at its viewport, which is one of the children filtered
    // here. A double click over blank space runs OK with the current row unchanged.
    if (event->type() == QEvent::MouseButtonDblClick && watched == ui->ADFActionList->viewport()) {
        // A double click first chooses the item under it, then runs OK.
        const QPoint where = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (QListWidgetItem *item = ui->ADFActionList->itemAt(where))
            ui->ADFActionList->setCurrentItem(item);
        ToolButton1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
