/*
 * Commands on the set of rules (add, delete, move) and the wiring between the window's rule tabs
 * and the rule model. ConnectADFRulePages stores the window's parts in ADFRuleWindowParts and
 * hooks the model's observer, so the model creates and frees pages through CreateADFRulePage and
 * DeleteAllADFRulePages. Both keep ADFRulePages indexed by rule number from 1. Deleting a rule
 * takes out its fields, its size pair and its page together, shifts the later pages down and then
 * renames every tab. Tab changes made here run under ADFTabChangeByCode, so ADFRuleTabChanged
 * reports only the user's choices.
 */
#include "adf/ADFRuleCommands.h"

#include "adf/ADFRulePopUpCommands.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/TADFMoveForm.h"
#include "adf/core/ADFBudget.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>

namespace {

const char BufferFullMessage[] = "Exceeding ADF Rule Buffer Size Limit";
const char TooManyRulesMessage[] = "No more than 208 ADF Rules can be created";
const char CannotMoveMessage[] = "Rule 1 can't be Moved";

// The percentage of a limit still free: 300 used of a limit of 1200 gives 75. Every caller checks
// that the limit is above 0 first; usage beyond the limit gives a negative value.
float Percentage(int used, int limit)
{
    return static_cast<float>((1.0 - static_cast<double>(used) / limit) * 100.0);
}

// Rule n's name goes on tab n-1 and on page n's title; a tab beyond the tab widget's count is
// skipped, and so is a missing page.
void RenameRules()
{
    QTabWidget *pageControl = ADFRuleWindowParts.pageControl;
    for (int rule = 1; rule <= ADFRuleCount; ++rule) {
        const QString name = FromAnsi(ADFRuleNames[static_cast<std::size_t>(rule)]);
        if (pageControl && rule - 1 < pageControl->count())
            pageControl->setTabText(rule - 1, name);
        if (ADFRulePage *page = ADFRulePages[static_cast<std::size_t>(rule)])
            page->SetTitle(name);
    }
}

} // namespace

void ConnectADFRulePages(const ADFRuleWindow &window)
{
    ADFRuleWindowParts = window;
    // From here on the model builds and frees pages through these two functions; clearing the
    // rules also drops a fresh code-type selection.
    ADFObserver.createRulePage = CreateADFRulePage;
    ADFObserver.deleteAllRulePages = DeleteAllADFRulePages;
    ADFObserver.rulesCleared = [] { CodeTypeDialogState.FreshSelect = false; };
    // The page objects go with the window; their tab sheets may be gone
    // already, which the pages notice. The page control is asked nothing
    // while it goes.
    QObject::connect(window.pageControl, &QObject::destroyed, [] {
        // The page control is cleared first, so DeleteAllADFRulePages finds no current tab and
        // frees every page in turn; then the rest of the parts are emptied.
        ADFRuleWindowParts.pageControl = nullptr;
        DeleteAllADFRulePages();
        ADFRuleWindowParts = ADFRuleWindow();
    });
    // The current tab is the active rule, whoever changed it.
    QObject::connect(window.pageControl, &QTabWidget::currentChanged, window.pageControl,
                     [](int index) { ActiveADFRule = index; });
    // The pop-up items act on the active rule, whichever page is shown.
    QObject::connect(window.editEnterItem, &QAction::triggered, window.pageControl,
                     [] { ADFPanelPopUpEditEnterClick(); });
    QObject::connect(window.copyItem, &QAction::triggered, window.pageControl, [] { ADFPanelPopUpCopyClick(); });
    QObject::connect(window.pasteItem, &QAction::triggered, window.pageControl, [] { ADFPanelPopUpPasteClick(); });
    QObject::connect(window.insertItem, &QAction::triggered, window.pageControl, [] { ADFPanelPopUpInsertClick(); });
    QObject::connect(window.deleteItem, &QAction::triggered, window.pageControl, [] { ADFPanelPopUpDeleteClick(); });
}

void CreateADFRulePage(int ruleNumber)
{
    // Rule numbers run from 1 to ADFMaxRules, the indexes of ADFRulePages; without a page control
    // nothing is built.
    if (ruleNumber < 1 || ruleNumber > ADFMaxRules || !ADFRuleWindowParts.pageControl)
        return;
    ADFRulePage *&entry = ADFRulePages[static_cast<std::size_t>(ruleNumber)];
    // A page already held for this number is freed and replaced, so a second call for the same
    // rule gives it a new page, not a second one.
    delete entry;
    entry = new ADFRulePage(ADFRuleWindowParts.owner, ADFRuleWindowParts.pageControl);
    // The new page makes its tab current, so the active rule is read back from the tab widget.
    ActiveADFRule = ADFRuleWindowParts.pageControl->currentIndex();
}

void DeleteAllADFRulePages()
{
    // Tab changes while pages go count as made by code, so ADFRuleTabChanged does nothing.
    const ADFTabChangeByCode byCode;
    // When the current page goes, the tab widget shows another, and a page
    // shown for the first time makes its controls: freeing the pages from
    // the first one up built each next one for nothing. So the current page
    // goes last, when no other is left to take its place.
    const QTabWidget *pageControl = ADFRuleWindowParts.pageControl;
    const QWidget *current = pageControl ? pageControl->currentWidget() : nullptr;
    ADFRulePage *currentPage = nullptr;
    // Every entry is nulled, including entry 0, which holds no page; the page of the current tab
    // is set aside.
    for (auto page = ADFRulePages.rbegin(); page != ADFRulePages.rend(); ++page) {
        if (*page && current && (*page)->RuleTabSheet == current)
            currentPage = *page;
        else
            delete *page;
        *page = nullptr;
    }
    delete currentPage;
}

void AddADFRule()
{
    // The flag is set even when the rule is refused below.
    ADFRuleAdded = true;
    if (ADFBudget.BufferFull) {
        ShowADFInformation(BufferFullMessage);
        return;
    }
    // The rule store holds 208 rules.
    if (ADFRuleCount >= ADFMaxRules) {
        ShowADFInformation(TooManyRulesMessage);
        return;
    }
    // A new rule starts with no criteria or action bytes and with its overhead still to be
    // charged.
    ADFBudget.RuleOverheadPending = true;
    ADFBudget.RuleOverheadCharged = false;
    ADFBudget.RuleCriteriaBytes = 0;
    ADFBudget.RuleActionBytes = 0;
    ADFBudget.CriteriaAvailable = 0.0f;
    ADFBudget.ActionAvailable = 0.0f;
    // With a buffer limit of 0 the buffer percentage keeps its old value.
    if (ADFLimitsInForce.ADFBufferLimit > 0)
        ADFBudget.BufferAvailable = Percentage(ADFBudget.TotalBytes, ADFLimitsInForce.ADFBufferLimit);
    CodeTypeDialogState.FreshSelect = false;
    CodeTypeDialogState.LoadFromRule = false;
    ADFRefreshing = false;
    ADFActionInserted = false;
    // The status panels get budget texts only without the generic style sheet.
    if (!ADFLimitsInForce.GenericStyleSheet) {
        ShowADFStatusText(2, ADFResetRuleStatus);
        ShowADFStatusText(3, ADFBufferBudgetText());
    }
    InitialiseADFRuleDefaults();
    InitialiseADFActionPlaceholders();
    // The count goes up before the blank rule is appended and its page built, because the page is
    // built for rule ADFRuleCount.
    ++ADFRuleCount;
    AppendBlankADFRule(ADFRuleCount);
    CreateADFRulePage(ADFRuleCount);
}

void DeleteADFRule()
{
    CodeTypeDialogState.FreshSelect = false;
    ADFRefreshing = false;
    ADFActionInserted = false;
    // The last remaining rule is not removed; the whole rule set is reset instead.
    if (ADFRuleCount <= 1) {
        ResetADFRules();
        ADFModified = true;
        return;
    }
    ADFModified = true;
    // ActiveADFRule is 0-based: the rule's fields start at ADFFieldsPerRule times it, its sizes at
    // twice it, and its page is entry index+1.
    const int index = ActiveADFRule;
    if (index < 0 || index >= ADFRuleCount)
        return;
    // The rule's cost is released while its fields are still in the store, before they are erased.
    RemoveRuleCost(ADFFieldsPerRule * index);
    ADFRuleStore.erase(ADFRuleStore.begin() + ADFFieldsPerRule * index,
                       ADFRuleStore.begin() + ADFFieldsPerRule * (index + 1));
    ADFRuleSizes.erase(ADFRuleSizes.begin() + 2 * index, ADFRuleSizes.begin() + 2 * index + 2);
    {
        const ADFTabChangeByCode byCode;
        // Freeing the page also frees its tab sheet; the later pages move down one entry so that
        // entry n stays rule n.
        delete ADFRulePages[static_cast<std::size_t>(index + 1)];
        for (int rule = index + 1; rule < ADFRuleCount; ++rule)
            ADFRulePages[static_cast<std::size_t>(rule)] = ADFRulePages[static_cast<std::size_t>(rule + 1)];
        ADFRulePages[static_cast<std::size_t>(ADFRuleCount)] = nullptr;
        // With 5 rules, deleting index 2 leaves 4 and shows index 2, the former rule 4; deleting
        // index 4 leaves 4 and shows index 0.
        --ADFRuleCount;
        // The tab that followed the deleted one, or the first when it was
        // the last.
        ADFRuleWindowParts.pageControl->setCurrentIndex(index < ADFRuleCount ? index : 0);
        // The index is read back from the tab widget because no tab-change handling runs while
        // byCode lives.
        ActiveADFRule = ADFRuleWindowParts.pageControl->currentIndex();
    }
    // Tab texts and titles are set again from ADFRuleNames for rules 1 to the new count.
    RenameRules();
    if (ADFLimitsInForce.GenericStyleSheet)
        return;
    const int active = ActiveADFRule;
    // The budget figures now describe the rule that became active; counts below 1 are set to 0.
    ADFBudget.RuleCriteriaBytes = ADFRuleSizes[static_cast<std::size_t>(2 * active)];
    ADFBudget.RuleActionBytes = ADFRuleSizes[static_cast<std::size_t>(2 * active + 1)];
    for (int *count : {&ADFBudget.TotalBytes, &ADFBudget.RuleCriteriaBytes, &ADFBudget.RuleActionBytes})
        if (*count < 1)
            *count = 0;
    // Here the percentages are held at 0, and a limit of 0 leaves the value as it was.
    auto available = [](float &value, int used, int limit) {
        if (limit > 0)
            value = std::max(0.0f, Percentage(used, limit));
    };
    available(ADFBudget.BufferAvailable, ADFBudget.TotalBytes, ADFLimitsInForce.ADFBufferLimit);
    available(ADFBudget.CriteriaAvailable, ADFBudget.RuleCriteriaBytes, ADFLimitsInForce.ADFCriteriaLimit);
    available(ADFBudget.ActionAvailable, ADFBudget.RuleActionBytes, ADFLimitsInForce.ADFActionLimit);
    // Past the buffer limit the status panels are left as they are.
    if (ADFBudget.TotalBytes <= ADFLimitsInForce.ADFBufferLimit) {
        ShowADFStatusText(2, ADFRuleBudgetText(false));
        ShowADFStatusText(3, ADFBufferBudgetText());
    }
}

void MoveADFRule()
{
    // Moving needs at least two rules; the move form does the rest.
    if (ADFRuleCount < 2) {
        ShowADFInformation(CannotMoveMessage);
        return;
    }
    if (ADFMoveForm)
        Platform::ExecModal(*ADFMoveForm);
}

std::string ADFRulePercentagesText(int index)
{
    // The index is 0-based; entries 2i and 2i+1 of ADFRuleSizes hold the rule's criteria and
    // action bytes. Criteria of 150 with a limit of 600 reads 75.
    const int criteria = ADFRuleSizes[static_cast<std::size_t>(2 * index)];
    const int actions = ADFRuleSizes[static_cast<std::size_t>(2 * index + 1)];
    const float criteriaLeft =
        ADFLimitsInForce.ADFCriteriaLimit > 0 ? Percentage(criteria, ADFLimitsInForce.ADFCriteriaLimit) : 0.0f;
    const float actionsLeft =
        ADFLimitsInForce.ADFActionLimit > 0 ? Percentage(actions, ADFLimitsInForce.ADFActionLimit) : 0.0f;
    return "Available Current Rule -> Criteria : " + FormatADFPercentage(criteriaLeft) + "%  , " +
           "Action : " + FormatADFPercentage(actionsLeft) + "%";
}

void ADFRuleTabChanged()
{
    // Changes made under ADFTabChangeByCode are ignored here.
    if (!ADFRuleWindowParts.pageControl || ADFTabChangeByCode::Active())
        return;
    ActiveADFRule = ADFRuleWindowParts.pageControl->currentIndex();
    const int index = ActiveADFRule;
    // Nothing is shown under the generic style sheet, for an index outside the rules, or before
    // the rule's size pair exists.
    if (ADFLimitsInForce.GenericStyleSheet || index < 0 || index + 1 > ADFRuleCount ||
        ADFRuleSizesUsed() < 2 * index + 2)
        return;
    ShowADFStatusText(2, ADFRulePercentagesText(index));
    // An action size of 2 or less sets the rule overhead pending again.
    if (!ADFBudget.RuleOverheadPending && ADFRuleSizes[static_cast<std::size_t>(2 * index + 1)] <= 2)
        ADFBudget.RuleOverheadPending = true;
}
