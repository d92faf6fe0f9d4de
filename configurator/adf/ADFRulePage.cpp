#include "adf/ADFRulePage.h"

#include "adf/ADFActionDialogSeam.h"
#include "adf/ADFActionPanel.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/core/ADFActionText.h"
#include "adf/core/ADFBudget.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "platform/UpDown.h"
#include "platform/Win1252.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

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
const char BufferExceeded[] = "ADF Rules created exceeds buffer size limit";
const char CriteriaExceeded[] = "Current ADF Rule Criteria section exceeds buffer size limit";
const char CodeTypeExceeded[] = "Current Code type section exceeds buffer size limit, so current selections are not "
                                "accepted";
const char ClickActionExceeded[] = "Current ADF Rule Action section exceeds buffer size limit";
const char ClickRuleExceeded[] = "ADF Rule exceeds buffer size limit";
const char PopUpActionExceeded[] = "Current ADF Rule Action created exceeding buffer size limit";
const char StringCheck[] = "StringCheck";
const char CodeTypeSummarySuffix[] = "  Code ";

// Windows virtual-key codes of the keys the match-string handler tells apart.
constexpr unsigned char KeyBackspace = 0x08;
constexpr unsigned char KeyEnd = 0x23;
constexpr unsigned char KeyDelete = 0x2E;

const QColor PanelNormal(206, 231, 255);
const QColor PanelHighlighted(0, 255, 255);
const QColor CriteriaColour(164, 209, 255);
const QColor InfoBackground(255, 255, 225); // clInfoBk
const QColor ActiveCaption(10, 36, 106);    // clActiveCaption
const QColor Navy(0, 0, 128);

int TabChangesByCode = 0;

// Mouse moves over a widget, to one handler.
class MouseMoveFilter : public QObject {
public:
    MouseMoveFilter(QObject *parent, std::function<void()> handler) : QObject(parent), onMove(std::move(handler)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            onMove();
        return false;
    }

private:
    std::function<void()> onMove;
};

// Key downs in an edit, before the edit acts on them.
class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QObject *parent, std::function<bool(QKeyEvent *)> handler)
        : QObject(parent), onKey(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            return onKey(static_cast<QKeyEvent *>(event));
        return false;
    }

private:
    std::function<bool(QKeyEvent *)> onKey;
};

// The match-string edit takes text from the keyboard only. Paste, cut, undo
// and redo, the middle-button paste and drops are refused here, so that no
// text can be pasted into a match string while the system clipboard is left
// as other programs put it.
class MatchStringLineEdit : public QLineEdit {
public:
    MatchStringLineEdit(QWidget *parent, std::function<void(int, bool)> keyDown)
        : QLineEdit(parent), onKeyDown(std::move(keyDown))
    {
        setAcceptDrops(false);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        onKeyDown(event->key(), event->modifiers().testFlag(Qt::ControlModifier));
        if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
            event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::MiddleButton) {
            event->accept();
            return;
        }
        QLineEdit::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::MiddleButton) {
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }

private:
    std::function<void(int, bool)> onKeyDown;
};

void SetBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void SetTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QFont FontOf(const QWidget *pageControl, int pointSize, bool bold)
{
    QFont font = pageControl->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

bool ValidRule(int index)
{
    return index >= 0 && index < ADFRuleCount && (index + 1) * ADFFieldsPerRule <= ADFStoreUsed();
}

bool ValidPosition(int position)
{
    return position >= 1 && position <= ADFActionsPerRule;
}

std::string &ActionField(int rule, int position)
{
    return ADFRuleField(rule, ADFFieldFirstAction - 1 + position);
}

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
    return {ActiveADFRule + 1, position, ValidPosition(position) ? ActiveADFRulePage() : nullptr};
}

bool HoldsAction(const std::string &text, int position)
{
    return text != ADFEmptyActionText(position);
}

void ReleaseAction(const std::string &text)
{
    ADFBudget.Removing = true;
    AddActionCost(text);
}

// Gives the budget back for the text of an action field when it holds an
// action, not the position's empty text; true when it did.
bool ReleaseHeldAction(const std::string &text, int position)
{
    if (!HoldsAction(text, position))
        return false;
    ReleaseAction(text);
    return true;
}

void ChargeCriterion(const std::string &kind, int amount)
{
    AddCriteriaCost(kind, amount);
}

void ReleaseCriterion(const std::string &kind, int amount)
{
    ADFBudget.Removing = true;
    AddCriteriaCost(kind, amount);
}

// The test that comes before every command that can add action bytes to the
// active rule; true when the command may go on.
bool ActionBudgetGate(const char *firstMessage, const char *secondMessage)
{
    if (ADFLimitsInForce.GenericStyleSheet)
        return true;
    if (ADFBudget.BufferFull) {
        ShowADFInformation(firstMessage);
        return false;
    }
    const int index = ActiveADFRule;
    const int actionBytes =
        index >= 0 && ADFRuleSizesUsed() > 2 * index + 1 ? ADFRuleSizes[static_cast<std::size_t>(2 * index + 1)] : 0;
    if (actionBytes >= ADFLimitsInForce.ADFActionLimit) {
        ShowADFInformation(secondMessage);
        return false;
    }
    return true;
}

// The byte cost of a match string of the given length: the criterion's two
// bytes and one per character.
int MatchStringCost(int length)
{
    return length == 0 ? 0 : length + 2;
}

bool AllDigits(const std::string &text)
{
    for (char character : text)
        if (character < '0' || character > '9')
            return false;
    return true;
}

int DecimalValue(const std::string &text)
{
    int value = 0;
    for (char character : text)
        value = value * 10 + (character - '0');
    return value;
}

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
    for (int k = 0; k < ADFCodeTypeCount; ++k)
        if (ADFRuleField(rule, ADFFieldFirstCodeType + k) == ADFCodeTypeNames[static_cast<std::size_t>(k)])
            ++count;
    return count;
}

ADFRulePage::ADFRulePage(QWidget *ownerComponent, QTabWidget *pageControl) : OwnerComponent(ownerComponent)
{
    ADFPopUpSelectedAction = 0;
    ADFActionNumber = 0;
    ADFSelectedAction = 0;
    ADFEditSelected = false;
    if (!ADFLoading) {
        InitialiseADFRuleDefaults();
        ADFActionResult.clear();
    }

    const std::string name = ADFRuleNames.at(static_cast<std::size_t>(ADFRuleCount));
    RuleTabSheet = new QWidget;
    RuleTabSheet->setObjectName("RuleTabSheet");
    {
        const ADFTabChangeByCode byCode;
        pageControl->addTab(RuleTabSheet, FromAnsi(name));
    }
    auto *layout = new QVBoxLayout(RuleTabSheet);
    layout->setContentsMargins(0, 0, 0, 0);
    RuleScrollBox = new QScrollArea(RuleTabSheet);
    RuleScrollBox->setObjectName("RuleScrollBox");
    RuleScrollBox->setFrameShape(QFrame::NoFrame);
    // The box holds the rule's controls; Tab goes between those.
    RuleScrollBox->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(RuleScrollBox);
    auto *content = new QWidget;
    content->setObjectName("RuleScrollBoxContent");
    content->setFixedSize(701 + 8, 538 + 8);
    content->setMouseTracking(true);
    content->installEventFilter(new MouseMoveFilter(content, [this] { TabSheetMouseMove(); }));
    RuleScrollBox->setWidget(content);
    RuleTabSheet->setMouseTracking(true);
    RuleTabSheet->installEventFilter(new MouseMoveFilter(RuleTabSheet, [this] { TabSheetMouseMove(); }));

    const QFont editFont = FontOf(pageControl, 8, true);
    const QFont captionFont = FontOf(pageControl, 10, true);

    FrameShape = new QFrame(content);
    FrameShape->setObjectName("FrameShape");
    FrameShape->setGeometry(276, 8, 425, 530);
    FrameShape->setFrameStyle(QFrame::Box | QFrame::Plain);
    FrameShape->setLineWidth(1);
    SetBackground(FrameShape, InfoBackground);
    FrameShape->setAttribute(Qt::WA_TransparentForMouseEvents);

    TitleLabel = new QLabel(FromAnsi(name), content);
    TitleLabel->setObjectName("TitleLabel");
    TitleLabel->setFont(captionFont);
    TitleLabel->move(464, 16);
    TitleLabel->setFixedHeight(16);
    TitleLabel->adjustSize();
    SetBackground(TitleLabel, InfoBackground);
    SetTextColour(TitleLabel, Qt::black);

    CriteriaPanel = new QFrame(content);
    CriteriaPanel->setObjectName("CriteriaPanel");
    CriteriaPanel->setGeometry(284, 32, 409, 500);
    CriteriaPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CriteriaPanel->setLineWidth(1);
    SetBackground(CriteriaPanel, CriteriaColour);
    CriteriaPanel->setMouseTracking(true);
    CriteriaPanel->installEventFilter(new MouseMoveFilter(CriteriaPanel, [this] { CriteriaPanelMouseMove(); }));

    auto addLabel = [&](const char *text, int left, int top, const QColor &colour) {
        auto *label = new QLabel(text, CriteriaPanel);
        label->setFont(captionFont);
        label->move(left, top);
        label->setFixedHeight(16);
        label->adjustSize();
        SetTextColour(label, colour);
        CaptionLabel = label;
        return label;
    };
    auto placeEdit = [&](QWidget *widget, const char *objectName, int left, int top, int width, int height) {
        widget->setObjectName(objectName);
        widget->setGeometry(left, top, width, height);
        widget->setFont(editFont);
        SetBackground(widget, InfoBackground);
    };

    // A three-digit number edit, off until its criterion is chosen, with its
    // up-down; the arrow keys step the edit like the up-down.
    using Handler = void (ADFRulePage::*)();
    auto addNumberEdit = [&](QLineEdit *&edit, const char *editName, int editTop, UpDown *&upDown,
                             const char *upDownName, const QRect &upDownPlace, int lower, int upper, int increment,
                             bool &typed, Handler change, Handler keyDown, Handler click) {
        edit = new QLineEdit(CriteriaPanel);
        placeEdit(edit, editName, 328, editTop, 49, 21);
        edit->setMaxLength(3);
        edit->setText("0");
        edit->setEnabled(false);
        upDown = new UpDown(CriteriaPanel);
        upDown->setObjectName(upDownName);
        upDown->setGeometry(upDownPlace);
        upDown->SetMin(lower);
        upDown->SetMax(upper);
        upDown->SetIncrement(increment);
        upDown->SetAssociate(edit);
        QObject::connect(edit, &QLineEdit::textChanged, RuleTabSheet, [this, change] { (this->*change)(); });
        QLineEdit *const numberEdit = edit;
        UpDown *const numberUpDown = upDown;
        edit->installEventFilter(
            new KeyDownFilter(edit, [this, numberEdit, numberUpDown, &typed, keyDown](QKeyEvent *event) {
                (this->*keyDown)();
                if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
                    StepNumberEdit(numberEdit, numberUpDown, typed, event->key() == Qt::Key_Up ? 1 : -1);
                    return true;
                }
                return false;
            }));
        upDown->SetClickHandler([this, click](UpDown::Button) { (this->*click)(); });
    };

    addLabel("Criteria", 8, 8, ActiveCaption);
    addLabel("Code Type", 30, 26, Qt::white);

    CodeTypeComboBox = new QComboBox(CriteriaPanel);
    placeEdit(CodeTypeComboBox, "CodeTypeComboBox", 216, 17, 100, 21);
    CodeTypeComboBox->setAccessibleName("Code Type");
    for (const std::string &item : ADFCodeTypeModeItems)
        CodeTypeComboBox->addItem(FromAnsi(item));
    QObject::connect(CodeTypeComboBox, &QComboBox::activated, RuleTabSheet, [this] { CodeTypeComboBoxChange(); });

    CodeTypeEdit = new QLineEdit(CriteriaPanel);
    placeEdit(CodeTypeEdit, "CodeTypeEdit", 328, 17, 65, 21);
    CodeTypeEdit->setAccessibleName("Code Type");
    CodeTypeEdit->setReadOnly(true);
    CodeTypeEdit->setEnabled(false);

    addLabel("Code Length", 30, 48, Qt::white);
    LengthComboBox = new QComboBox(CriteriaPanel);
    placeEdit(LengthComboBox, "LengthComboBox", 216, 44, 100, 21);
    LengthComboBox->setAccessibleName("Code Length");
    for (const std::string &item : ADFLengthModeItems)
        LengthComboBox->addItem(FromAnsi(item));
    QObject::connect(LengthComboBox, &QComboBox::activated, RuleTabSheet, [this] { CodeLengthComboBoxChange(); });

    addNumberEdit(LengthEdit, "LengthEdit", 44, LengthUpDown, "LengthUpDown", QRect(376, 45, 16, 21), LengthMin,
                  LengthMax, LengthIncrement, CodeLengthTyped, &ADFRulePage::CodeLengthEditChange,
                  &ADFRulePage::CodeLengthEditKeyDown, &ADFRulePage::CodeLengthUpDownClick);
    LengthEdit->setAccessibleName("Code Length");

    addLabel("String", 30, 72, Qt::white);
    StringEdit =
        new MatchStringLineEdit(CriteriaPanel, [this](int key, bool control) { MatchStringEditKeyDown(key, control); });
    placeEdit(StringEdit, "StringEdit", 216, 70, 177, 21);
    StringEdit->setAccessibleName("String");
    StringEdit->setMaxLength(10);
    StringEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(StringEdit, &QWidget::customContextMenuRequested, RuleTabSheet, [this](const QPoint &at) {
        // The window's pop-up menu without items: the edit's own Cut, Copy
        // and Paste menu never appears.
        if (ADFRuleWindowParts.stringEditPopUp && !ADFRuleWindowParts.stringEditPopUp->isEmpty())
            ADFRuleWindowParts.stringEditPopUp->popup(StringEdit->mapToGlobal(at));
    });
    QObject::connect(StringEdit, &QLineEdit::textChanged, RuleTabSheet, [this] { MatchStringEditChange(); });

    addLabel("Starting at position", 30, 94, Qt::white);
    addNumberEdit(PositionEdit, "PositionEdit", 94, PositionUpDown, "PositionUpDown", QRect(376, 88, 16, 24),
                  PositionMin, PositionMax, PositionIncrement, StartPositionTyped,
                  &ADFRulePage::StartPositionEditChange, &ADFRulePage::StartPositionEditKeyDown,
                  &ADFRulePage::StartPositionUpDownClick);
    PositionEdit->setAccessibleName("Starting at position");

    addLabel("Actions", 8, 115, ActiveCaption);

    QFont panelFont = FontOf(pageControl, 10, false);
    for (int k = 1; k <= ADFActionsPerRule; ++k) {
        auto *panel = new ADFActionPanel(CriteriaPanel);
        panel->setObjectName(QString("ActionPanel%1").arg(k));
        panel->setGeometry(8, 135 + 18 * (k - 1), 393, 18);
        panel->setFont(panelFont);
        SetBackground(panel, PanelNormal);
        SetTextColour(panel, Navy);
        panel->setText(QString("%1.").arg(k));
        panel->onMove = [this, k] { ActionPanelMouseMove(k); };
        panel->onPress = [this, k](bool right, const QPoint &at) { ActionPanelMouseDown(k, right, at); };
        panel->onClick = [this, k] { ActionPanelClick(k); };
        if (ADFRuleWindowParts.panelPopUp)
            panel->setContextMenuPolicy(Qt::PreventContextMenu);
        ActionPanels[static_cast<std::size_t>(k)] = panel;
    }

    if (ADFLoading) {
        const std::array<std::string, 26> &loaded = ADFLoadedRule;
        CodeTypeComboBox->setCurrentIndex(loaded[ADFLoadedCodeTypeMode] == ADFAnyCode ? 0 : 1);
        CodeTypeEdit->setText(FromAnsi(loaded[ADFLoadedCodeTypeSummary]));
        LengthComboBox->setCurrentIndex(loaded[ADFLoadedLengthMode] == ADFAnyLength ? 0 : 1);
        const std::string &length = loaded[ADFLoadedLength];
        LengthEdit->setText(FromAnsi(length));
        LengthEdit->setEnabled((AllDigits(length) && DecimalValue(length) > 0) ||
                               loaded[ADFLoadedLengthMode] != ADFAnyLength);
        LengthUpDown->SetPosition(AllDigits(length) ? DecimalValue(length) : 0);
        StringEdit->setText(FromAnsi(loaded[ADFLoadedMatchString]));
        const std::string &position = loaded[ADFLoadedPosition];
        PositionEdit->setText(FromAnsi(position));
        PositionEdit->setEnabled((AllDigits(position) && DecimalValue(position) > 0) ||
                                 !loaded[ADFLoadedMatchString].empty());
        PositionUpDown->SetPosition(AllDigits(position) ? DecimalValue(position) : 0);
        for (int k = 1; k <= ADFActionsPerRule; ++k)
            SetActionCaption(k, loaded[static_cast<std::size_t>(ADFLoadedFirstAction - 1 + k)]);
    } else {
        CodeTypeComboBox->setCurrentIndex(0);
        CodeTypeEdit->setText(FromAnsi(ADFAnyCode));
        LengthComboBox->setCurrentIndex(0);
        LengthUpDown->SetPosition(0);
        StringEdit->setText(QString());
        PositionUpDown->SetPosition(0);
    }

    const ADFTabChangeByCode byCode;
    pageControl->setCurrentWidget(RuleTabSheet);
}

ADFRulePage::~ADFRulePage()
{
    // The tab sheet owns every control of the page; the window may have
    // freed it already when it closed.
    delete RuleTabSheet.data();
}

void ADFRulePage::SetActionCaption(int position, const std::string &text)
{
    if (ValidPosition(position))
        ActionPanels[static_cast<std::size_t>(position)]->setText(FromAnsi(text));
}

std::string ADFRulePage::ActionCaption(int position) const
{
    return ValidPosition(position) ? ToAnsi(ActionPanels[static_cast<std::size_t>(position)]->text()) : std::string();
}

bool ADFRulePage::ActionPanelHighlighted(int position) const
{
    return ValidPosition(position) &&
           ActionPanels[static_cast<std::size_t>(position)]->palette().color(QPalette::Window) == PanelHighlighted;
}

void ADFRulePage::ColourPanels(int highlighted)
{
    for (int k = 1; k <= ADFActionsPerRule; ++k)
        SetBackground(ActionPanels[static_cast<std::size_t>(k)], k == highlighted ? PanelHighlighted : PanelNormal);
}

void ADFRulePage::TabSheetMouseMove()
{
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
        ShowADFInformation(BufferExceeded);
        return;
    }
    ADFActionNumber = position;
    ADFEditSelected = false;
    if (!generic && ADFRuleSizes[static_cast<std::size_t>(2 * (rule - 1) + 1)] >= ADFLimitsInForce.ADFActionLimit) {
        ShowADFInformation(ClickActionExceeded);
        return;
    }
    if (!ShowADFActionDialog())
        return;
    const std::string previous = ActionField(rule, position);
    const bool released = ReleaseHeldAction(previous, position);
    AddActionCost(ADFActionResult);
    if (generic || ADFBudget.ActionAccepted) {
        ActionField(rule, position) = ADFActionResult;
        SetActionCaption(position, ADFActionResult);
        ADFBudget.ActionAccepted = false;
    } else {
        ReleaseAction(ADFActionResult);
        if (released)
            AddActionCost(previous);
        SetActionCaption(position, previous);
        if (ADFBudget.BufferFull)
            ShowADFInformation(ClickRuleExceeded);
    }
    ADFActionResult.clear();
    ADFModified = true;
}

void ADFRulePage::ADFPanelPopUpEditEnterClick()
{
    if (!ActionBudgetGate(BufferExceeded, BufferExceeded))
        return;
    const auto [rule, position, page] = ActionTargetAt(ADFSelectedAction);
    if (!page)
        return;
    const std::string previous = ActionField(rule, position);
    const bool wasAction = ReleaseHeldAction(previous, position);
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

void ADFRulePage::ADFPanelPopUpDeleteClick()
{
    ADFBudget.BufferFull = false;
    const auto [rule, position, page] = ActionTargetAt(ADFPopUpSelectedAction);
    if (!page)
        return;
    const std::string previous = ActionField(rule, position);
    ReleaseHeldAction(previous, position);
    std::string &placeholder = ADFActionPlaceholders[static_cast<std::size_t>(position - 1)];
    placeholder = ADFEmptyActionText(position);
    page->SetActionCaption(position, placeholder);
    ActionField(rule, position) = placeholder;
    ADFPopUpSelectedAction = 0;
    ADFModified = true;
}

void ADFRulePage::ADFPanelPopUpCopyClick()
{
    ADFActionClipboard.clear();
    const int position = ADFPopUpSelectedAction;
    const int rule = ActiveADFRule + 1;
    if (!ValidPosition(position) || !ValidRule(rule - 1))
        return;
    ADFActionClipboard = ActionField(rule, position);
    ADFPopUpSelectedAction = 0;
}

void ADFRulePage::ADFPanelPopUpPasteClick()
{
    if (!ActionBudgetGate(BufferExceeded, PopUpActionExceeded))
        return;
    const auto [rule, position, page] = ActionTargetAt(ADFPopUpSelectedAction);
    if (!page)
        return;
    const std::string previous = ActionField(rule, position);
    ReleaseHeldAction(previous, position);
    const std::string pasted = RenumberADFActionText(ADFActionClipboard, position);
    ADFActionResult = pasted;
    AddActionCost(ADFActionResult);
    ActionField(rule, position) = pasted;
    page->SetActionCaption(position, pasted);
    ADFActionResult.clear();
    ADFModified = true;
    ADFPopUpSelectedAction = 0;
}

void ADFRulePage::ADFPanelPopUpInsertClick()
{
    if (!ActionBudgetGate(BufferExceeded, PopUpActionExceeded))
        return;
    const auto [rule, position, page] = ActionTargetAt(ADFSelectedAction);
    if (!page)
        return;
    if (!ShowADFActionDialog())
        return;
    std::array<std::string, ADFActionsPerRule + 1> old;
    for (int j = 1; j <= ADFActionsPerRule; ++j)
        old[static_cast<std::size_t>(j)] = ActionField(rule, j);
    AddActionCost(ADFActionResult);
    std::array<std::string, ADFActionsPerRule + 1> moved;
    for (int j = 1; j <= ADFActionsPerRule; ++j) {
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
    ShowADFInformation(ADFBudget.BufferFull ? BufferExceeded : CriteriaExceeded);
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
        ShowADFInformation(BufferExceeded);
        RestoreMatchString(rule);
        return;
    }
    if (ruleAtLimit && t > s) {
        ShowADFInformation(CriteriaExceeded);
        RestoreMatchString(rule);
        return;
    }
    if (difference < 0)
        ReleaseCriterion(StringCheck, -difference);
    else if (difference > 0) {
        ChargeCriterion(StringCheck, difference);
        if (!generic && !ADFBudget.CriteriaAccepted) {
            ReleaseCriterion(StringCheck, difference);
            ShowADFInformation(CriteriaExceeded);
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
                ShowADFInformation(BufferExceeded);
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
        ShowADFInformation(ADFBudget.BufferFull ? BufferExceeded : CodeTypeExceeded);
        return;
    }
    ShowADFInformation(fullBranch && ADFBudget.BufferFull ? BufferExceeded : CodeTypeExceeded);
    if (charged)
        ReleaseCriterion(mode, added);
    if (before == 0)
        ReturnToAnyCode(rule, true);
    else
        RestoreCodeTypes(rule, before);
}
