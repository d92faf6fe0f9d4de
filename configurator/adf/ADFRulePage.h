#pragma once

#include "adf/core/ADFRuleNames.h"
#include "adf/core/ADFRuleStore.h"

#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <string>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QTabWidget;
class QWidget;
class UpDown;
class ADFActionPanel;
struct ADFCodeTypeDecision;

// What the rule pages use of the main window: its page control of rule tabs,
// the action panels' pop-up menu with its five items, and the empty pop-up
// menu of the match-string edits. Handed in once by the window.
struct ADFRuleWindow {
    QWidget *owner = nullptr;
    QTabWidget *pageControl = nullptr;
    QMenu *panelPopUp = nullptr;
    QAction *editEnterItem = nullptr;
    QAction *copyItem = nullptr;
    QAction *pasteItem = nullptr;
    QAction *insertItem = nullptr;
    QAction *deleteItem = nullptr;
    QMenu *stringEditPopUp = nullptr;
};
extern ADFRuleWindow ADFRuleWindowParts;

// The tab sheet of one ADF rule with its criteria controls and 20 action
// panels. It holds no rule data: every handler writes the active rule's
// record in ADFRuleStore at once. The action pop-up menu's commands are in
// ADFRulePopUpCommands.h.
class ADFRulePage {
public:
    // Builds the page of rule ADFRuleCount as the last tab and makes it the
    // active one; while ADFLoading is set it shows ADFLoadedRule.
    ADFRulePage(QWidget *ownerComponent, QTabWidget *pageControl);
    virtual ~ADFRulePage();
    ADFRulePage(const ADFRulePage &) = delete;
    ADFRulePage &operator=(const ADFRulePage &) = delete;

    // A decoded rule's page makes its controls when its sheet is first
    // shown, or here when code uses them first; until then every control
    // pointer below is null. Pages of rules made on screen are built at once.
    bool Built() const;
    void EnsureBuilt();
    // The rule's name on the title label, now or when the page is built.
    void SetTitle(const QString &title);

    int LengthMin = 0;
    int LengthMax = 255;
    int LengthIncrement = 1;
    int PositionMin = 0;
    int PositionMax = 255;
    int PositionIncrement = 1;

    QWidget *OwnerComponent = nullptr;
    QTabWidget *PageControl = nullptr;
    QPointer<QWidget> RuleTabSheet;
    QScrollArea *RuleScrollBox = nullptr;
    QFrame *FrameShape = nullptr;
    QFrame *CriteriaPanel = nullptr;
    // Index 1 to 20; entry 0 holds no panel.
    std::array<ADFActionPanel *, ADFActionsPerRule + 1> ActionPanels{};
    QLabel *CaptionLabel = nullptr;
    QLabel *TitleLabel = nullptr;
    QComboBox *CodeTypeComboBox = nullptr;
    QComboBox *LengthComboBox = nullptr;
    QLineEdit *CodeTypeEdit = nullptr;
    QLineEdit *LengthEdit = nullptr;
    QLineEdit *StringEdit = nullptr;
    QLineEdit *PositionEdit = nullptr;
    UpDown *LengthUpDown = nullptr;
    UpDown *PositionUpDown = nullptr;

    // Shows a text on action panel k (1 to 20).
    void SetActionCaption(int position, const std::string &text);
    std::string ActionCaption(int position) const;
    // Whether action panel k is drawn highlighted.
    bool ActionPanelHighlighted(int position) const;

    // Action panels.
    void TabSheetMouseMove();
    void CriteriaPanelMouseMove();
    void ActionPanelMouseMove(int position);
    void ActionPanelMouseDown(int position, bool rightButton, const QPoint &globalPosition);
    void ActionPanelClick(int position);

    // Criteria (ADFRulePageCriteria.cpp): they apply what the budget
    // decisions of adf/core/ADFCriterionDecisions.h decide.
    void CodeTypeComboBoxChange();
    void CodeLengthComboBoxChange();
    void CodeLengthEditKeyDown();
    void CodeLengthEditChange();
    void CodeLengthUpDownClick();
    void MatchStringEditKeyDown(int key, bool controlHeld);
    void MatchStringEditChange();
    void StartPositionEditKeyDown();
    void StartPositionEditChange();
    void StartPositionUpDownClick();

private:
    void BuildControls();
    // The texts of a decoded rule until the page is built.
    std::optional<std::array<std::string, 26>> DeferredRule;
    QString Title;

    void ColourPanels(int highlighted);
    void NumberEditChange(QLineEdit *edit, bool &typed, int field, int lower, int upper);
    void StepNumberEdit(QLineEdit *edit, UpDown *upDown, bool &typed, int step);
    void StoreUpDownPosition(const UpDown *upDown, int field);
    void EnableLength(bool enabled);
    void ResetLength();
    void EnablePosition(bool enabled);
    void ResetPosition();
    void RestoreMatchString(int rule);
    // The code-type summary in the edit, kept as the next new rule's too.
    void ShowCodeTypeText(const std::string &summary);
    void ReturnToAnyCode(int rule, bool modified);
    void ShowCodeTypeSummary(int rule, int count);
    void RestoreCodeTypes(int rule, int count);
    void ApplyCodeTypeDecision(int rule, const ADFCodeTypeDecision &decision);
};

// The page of each rule, entries 1 to ADFRuleCount; entry 0 holds no page.
extern std::array<ADFRulePage *, ADFMaxRules + 1> ADFRulePages;

// The action position chosen by the last press on an action panel for the
// pop-up Copy, Paste and Delete items; 0 means none.
extern int ADFPopUpSelectedAction;

// Shared by all pages: which number edit was typed in, and the last key
// that went down in a match-string edit.
extern bool CodeLengthTyped;
extern bool StartPositionTyped;
extern bool MatchStringBlockedKey;
extern unsigned char MatchStringLastKey;

// The active rule's code types while the code-type dialog is open, so that a
// refused selection can be put back.
extern std::array<std::string, 50> CodeTypeBackup;

// The number of code-type fields of the active rule that hold exactly the
// name of their own code type.
int CountSelectedCodeTypes();

// The page of the active rule, or null outside a rule.
ADFRulePage *ActiveADFRulePage();

// The rule tab that code makes current raises no tab-change handling; only a
// change by the user does. While an object of this type lives, changes of
// the current tab count as made by code.
class ADFTabChangeByCode {
public:
    ADFTabChangeByCode();
    ~ADFTabChangeByCode();
    ADFTabChangeByCode(const ADFTabChangeByCode &) = delete;
    ADFTabChangeByCode &operator=(const ADFTabChangeByCode &) = delete;
    static bool Active();
};

// Budget refusals of the rule pages: an information box with OK.
void ShowADFInformation(const std::string &text);
