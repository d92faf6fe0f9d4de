/*
 * Lets the user move the active rule to another place in the rule order. Each showing runs
 * FormActivate, which puts the active rule's label in the edit and fills the combo with one
 * "Before Rule" place per rule, up to 210, and a final "Move to End". OK closes the dialog and
 * turns the combo index into a target numbered from 1. MoveADFRuleRecord then rotates the rule's
 * fields in ADFRuleStore and its size pair in ADFRuleSizes, and RewriteADFRulePages reloads every
 * page and tab from the store. ActiveADFRule counts from 0 here, while the move numbers rules from
 * 1.
 */
#include "adf/TADFMoveForm.h"

#include "ui_TADFMoveForm.h"

#include "adf/ADFActionPanel.h"
#include "adf/ADFRuleCommands.h"
#include "adf/ADFRulePage.h"
#include "adf/core/ADFBudget.h"
#include "platform/FormFont.h"
#include "platform/FormKeys.h"
#include "platform/HelpWindow.h"
#include "platform/UpDown.h"
#include "platform/Win1252.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>

TADFMoveForm *ADFMoveForm = nullptr;

namespace {

constexpr int HelpContextMove = 12;

// Entry r-1 is 18 blanks, "Rule", three blanks and r, so index 0 is the label of rule 1 and index
// 209 is the label of rule 210.
std::array<std::string, 210> BuildRuleLabels()
{
    std::array<std::string, 210> labels;
    for (std::size_t r = 1; r <= labels.size(); ++r)
        labels[r - 1] = std::string(18, ' ') + "Rule   " + std::to_string(r);
    return labels;
}

// Entries 0 to 209 read "Before Rule   1" to "Before Rule   210"; entry 210 is "Move to End",
// which FormActivate always adds last.
std::array<std::string, 211> BuildTargetLabels()
{
    std::array<std::string, 211> labels;
    for (std::size_t t = 1; t <= 210; ++t)
        labels[t - 1] = "Before Rule   " + std::to_string(t);
    labels[210] = "Move to End";
    return labels;
}

void SetColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill, the Window colour set in the palette is not painted behind the widget.
    widget->setAutoFillBackground(true);
}

} // namespace

// Both tables are built once at static initialisation and shared by every showing of the dialog.
const std::array<std::string, 210> MoveRuleLabels = BuildRuleLabels();
const std::array<std::string, 211> MoveTargetLabels = BuildTargetLabels();

TADFMoveForm::TADFMoveForm(QWidget *parent) : QDialog(parent), ui(new Ui::TADFMoveForm)
{
    ui->setupUi(this);
    Platform::SetFormFont(*this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(217, 201);
    SetColour(ui->ADFSwapToolBar, QColor(152, 180, 199));
    SetColour(ui->ContainerPanel, QColor(215, 223, 238));
    SetColour(ui->SwapRuleFromTitlePanel, QColor(255, 255, 225));
    SetColour(ui->SwapRuleToTitlePanel, QColor(255, 255, 225));
    for (QWidget *navy : {static_cast<QWidget *>(ui->MoveRuleEdit), static_cast<QWidget *>(ui->ADFSwapToCombo)}) {
        QPalette palette = navy->palette();
        palette.setColor(QPalette::Text, QColor(0, 0, 128));
        navy->setPalette(palette);
    }
    ui->MoveRuleEdit->setLayoutDirection(Qt::RightToLeft);
    ui->OKToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->HelpToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    ui->CancelToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(ui->OKToolButton, &QToolButton::clicked, this, &TADFMoveForm::OKToolButtonClick);
    connect(ui->HelpToolButton, &QToolButton::clicked, this, &TADFMoveForm::HelpToolButtonClick);
    // The help key goes to the same handler as the Help button, which shows help context 12.
    Platform::OnHelpKey(*this, [this] { HelpToolButtonClick(); });
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TADFMoveForm::CancelToolButtonClick);
}

TADFMoveForm::~TADFMoveForm()
{
    delete ui;
}

void TADFMoveForm::showEvent(QShowEvent *event)
{
    // Refilling on each show keeps the edit and the combo in step with the current active rule and
    // rule count.
    QDialog::showEvent(event);
    FormActivate();
}

void TADFMoveForm::FormActivate()
{
    // Clearing first stops items from piling up over repeated showings.
    ui->ADFSwapToCombo->clear();
    const int index = ActiveADFRule;
    // An active rule outside 0 to 209 leaves the edit with whatever text it held before.
    if (index >= 0 && index < static_cast<int>(MoveRuleLabels.size()))
        ui->MoveRuleEdit->setText(FromAnsi(MoveRuleLabels[static_cast<std::size_t>(index)]));
    // With one rule or none the combo stays empty, its current index is -1, and OK moves nothing.
    if (ADFRuleCount <= 1)
        return;
    // Example: with 5 rules the combo holds "Before Rule   1" to "Before Rule   5" at indexes 0 to
    // 4 and "Move to End" at index 5; with more than 210 rules only the first 210 places are
    // offered.
    const int places = std::min(ADFRuleCount, 210);
    for (int t = 0; t < places; ++t)
        ui->ADFSwapToCombo->addItem(FromAnsi(MoveTargetLabels[static_cast<std::size_t>(t)]));
    ui->ADFSwapToCombo->addItem(FromAnsi(MoveTargetLabels[210]));
    ui->ADFSwapToCombo->setCurrentIndex(0);
}

void TADFMoveForm::OKToolButtonClick()
{
    // accept() only closes the dialog; the rest of the handler still runs after it.
    accept();
    const int rule = ActiveADFRule + 1;
    // Example with 5 rules: index 5 is the last item and gives target 6, after rule 5; index 2
    // gives target 3, in front of rule 3.
    const int selected = ui->ADFSwapToCombo->currentIndex();
    // "Move to End" is the last item, whatever the number of places above.
    const int target = selected == ui->ADFSwapToCombo->count() - 1 ? ADFRuleCount + 1 : selected + 1;
    // An empty combo gives -1 and skips the move, but the pages are still rewritten.
    if (selected >= 0)
        MoveADFRuleRecord(rule, target);
    RewriteADFRulePages();
}

void TADFMoveForm::CancelToolButtonClick()
{
    reject();
}

void TADFMoveForm::HelpToolButtonClick()
{
    Platform::ShowHelpContext(HelpContextMove);
}

void TADFMoveForm::FormKeyPress(int key)
{
    if (key == Platform::FormKeyEnter)
        OKToolButtonClick();
    else if (key == Platform::FormKeyEscape)
        reject();
}

void TADFMoveForm::keyPressEvent(QKeyEvent *event)
{
    if (const int key = Platform::FormKeyOf(*event))
        FormKeyPress(key);
    else
        QDialog::keyPressEvent(event);
}

void MoveADFRuleRecord(int rule, int target)
{
    const int count = ADFRuleCount;
    // Moving a rule in front of itself or in front of the next rule leaves the order unchanged, so
    // those targets return at once. So do out-of-range numbers, and a store or size list too short
    // to hold every rule's fields and two sizes per rule.
    if (rule < 1 || rule > count || target < 1 || target > count + 1 || target == rule || target == rule + 1 ||
        count * ADFFieldsPerRule > ADFStoreUsed() || ADFRuleSizesUsed() < 2 * count)
        return;
    // A rotation of the records between the two places; the other rules
    // keep their relative order, and the pairs move with their records.
    auto records = ADFRuleStore.begin();
    auto pairs = ADFRuleSizes.begin();
    const int from = rule - 1;
    // Moving down turns the block from the rule to just before the target left by one record.
    // Example: rule 2 with target 5 gives from 1 and to 4, so records 1 to 3 (rules 2, 3, 4)
    // become old rules 3, 4, 2.
    if (target > rule) {
        const int to = target - 1; // the rule ends as rule target - 1
        std::rotate(records + from * ADFFieldsPerRule, records + (from + 1) * ADFFieldsPerRule,
                    records + to * ADFFieldsPerRule);
        // Each rule owns two consecutive entries of ADFRuleSizes, so the same rotation runs with a
        // stride of 2.
        std::rotate(pairs + 2 * from, pairs + 2 * (from + 1), pairs + 2 * to);
    } else {
        const int to = target - 1; // the rule ends as rule target
        std::rotate(records + to * ADFFieldsPerRule, records + from * ADFFieldsPerRule,
                    records + (from + 1) * ADFFieldsPerRule);
        std::rotate(pairs + 2 * to, pairs + 2 * from, pairs + 2 * (from + 1));
    }
}

void RewriteADFRulePages()
{
    // Without a tab control, the tab texts and the final tab change are skipped, but the pages are
    // still refreshed.
    QTabWidget *pageControl = ADFRuleWindowParts.pageControl;
    for (int w = 1; w <= ADFRuleCount; ++w) {
        // The flags are set again at the start of each rule, before any page control changes, and
        // ADFRefreshing is cleared only after the last rule.
        ADFModified = true;
        ADFLoading = false;
        ADFRefreshing = true;
        // ADFRuleNames and ADFRulePages are indexed by rule number from 1, while tab indexes start
        // at 0.
        const QString name = FromAnsi(ADFRuleNames[static_cast<std::size_t>(w)]);
        if (pageControl && w - 1 < pageControl->count())
            pageControl->setTabText(w - 1, name);
        ADFRulePage *page = ADFRulePages[static_cast<std::size_t>(w)];
        // A rule without a page, or one whose fields the store does not hold in full, gets only
        // its new tab text.
        if (!page || w * ADFFieldsPerRule > ADFStoreUsed())
            continue;
        page->EnsureBuilt();
        page->SetTitle(name);
        // Combo index 0 stands for any code type (and, below, any length); every other field value
        // shows as index 1.
        page->CodeTypeComboBox->setCurrentIndex(ADFRuleField(w, ADFFieldCodeTypeMode) == ADFAnyCode ? 0 : 1);
        page->CodeTypeEdit->setText(FromAnsi(ADFRuleField(w, ADFFieldCodeTypeSummary)));
        page->LengthComboBox->setCurrentIndex(ADFRuleField(w, ADFFieldLengthMode) == ADFAnyLength ? 0 : 1);
        // A length of "0" disables the length edit and its up-down and shows "0"; any other length
        // is shown as stored.
        const std::string &length = ADFRuleField(w, ADFFieldLength);
        const std::string &matchString = ADFRuleField(w, ADFFieldMatchString);
        const std::string &position = ADFRuleField(w, ADFFieldPosition);
        // The up-downs follow their edits.
        page->LengthEdit->setEnabled(length != "0");
        page->LengthUpDown->setEnabled(length != "0");
        page->LengthEdit->setText(length != "0" ? FromAnsi(length) : QString("0"));
        page->StringEdit->setText(FromAnsi(matchString));
        // The position stays editable when it is non-zero or a match string is set; for example,
        // position "0" with string "AB" stays enabled.
        const bool positionOn = position != "0" || !matchString.empty();
        page->PositionEdit->setEnabled(positionOn);
        page->PositionUpDown->setEnabled(positionOn);
        page->PositionEdit->setText(FromAnsi(position));
        // Action k reads field ADFFieldFirstAction + k - 1, so action 1 reads ADFFieldFirstAction
        // itself.
        for (int k = 1; k <= ADFActionsPerRule; ++k)
            page->SetActionCaption(k, ADFRuleField(w, ADFFieldFirstAction - 1 + k));
        // Status pane 2 gets the rule's percentages only outside the generic style sheet and only
        // when the size list holds this rule's pair, so the text of the last such rule is what
        // remains.
        if (!ADFLimitsInForce.GenericStyleSheet && ADFRuleSizesUsed() >= 2 * w)
            ShowADFStatusText(2, ADFRulePercentagesText(w - 1));
    }
    ADFLoading = false;
    ADFRefreshing = false;
    if (pageControl && ADFRuleCount >= 1) {
        const ADFTabChangeByCode byCode;
        // After any move the last rule's tab is selected, not the moved rule's. ActiveADFRule is
        // read back from the control, so it matches the tab actually shown.
        pageControl->setCurrentIndex(ADFRuleCount - 1);
        ActiveADFRule = pageControl->currentIndex();
    }
}
