/*
 * Makes the rule page's tab and lays out its controls, either at once for a rule made by hand or,
 * for a decoded rule, through EnsureBuilt the first time its tab is shown. BuildControls places
 * every control at fixed pixel positions inside a scroll area of fixed size. It wires each
 * widget's signals and event filters to the page's handlers, then fills the controls from the
 * deferred decoded record or from default values. Built() holds once the scroll box exists, so
 * EnsureBuilt runs BuildControls no more than once for a page. ColourPanels and
 * ActionPanelHighlighted treat an action panel's background colour as the record of which panel is
 * highlighted.
 */
#include "adf/ADFRulePage.h"

#include "adf/ADFActionDialogSeam.h"
#include "adf/ADFActionPanel.h"
#include "adf/ADFRulePageSupport.h"
#include "adf/core/ADFBudget.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

// The rule page's widgets: the criteria panel and the twenty action panels
// at their fixed places, their colours and fonts, and the filters that hand
// their mouse and key events to the page's handlers.

namespace {

const QColor PanelNormal(206, 231, 255);
const QColor PanelHighlighted(0, 255, 255);
const QColor CriteriaColour(164, 209, 255);
const QColor InfoBackground(255, 255, 225); // clInfoBk
const QColor ActiveCaption(10, 36, 106);    // clActiveCaption
const QColor Navy(0, 0, 128);

// One kind of event of a widget (a mouse move, a show), to one handler.
class EventFilter : public QObject {
public:
    // The watched widget is also the filter's parent, so Qt deletes the filter together with that
    // widget.
    EventFilter(QObject *parent, QEvent::Type type, std::function<void()> handler)
        : QObject(parent), type(type), onEvent(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            onEvent();
        // The filter only watches: returning false lets the widget handle the event as it normally
        // would.
        return false;
    }

private:
    QEvent::Type type;
    std::function<void()> onEvent;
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
        // The handler's result decides what happens: true swallows the key so the edit never sees
        // it, and false passes it on. Events of any other type always pass.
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
        // The page's handler hears every key first, including the paste, cut, undo and redo keys
        // that are refused just below.
        onKeyDown(event->key(), event->modifiers().testFlag(Qt::ControlModifier));
        if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
            event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
            // Accepting the event without calling the base class drops the key, so the edit's text
            // stays as it was.
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Both the press and the release of the middle button are swallowed, so the base class
        // never sees a middle-button click.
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

// The Window, Base and Button roles are all set so that frames, edits and combo boxes each take
// the colour. Plain widgets paint the Window colour only when auto-fill is on.
void SetBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// These are the text roles that match the three background roles used by SetBackground.
void SetTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// Starts from the tab widget's font, so the page keeps its family and changes only the size and
// the weight.
QFont FontOf(const QWidget *pageControl, int pointSize, bool bold)
{
    QFont font = pageControl->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

ADFRulePage::ADFRulePage(QWidget *ownerComponent, QTabWidget *pageControl)
    : OwnerComponent(ownerComponent), PageControl(pageControl)
{
    ADFPopUpSelectedAction = 0;
    ADFActionNumber = 0;
    ADFSelectedAction = 0;
    ADFEditSelected = false;
    // Only a page made outside decoding resets the rule defaults and the dialog's result. A
    // decoded page keeps what the decoder set.
    if (!ADFLoading) {
        InitialiseADFRuleDefaults();
        ADFActionResult.clear();
    }

    // at() throws std::out_of_range when ADFRuleCount is past the end of the name list.
    const std::string name = ADFRuleNames.at(static_cast<std::size_t>(ADFRuleCount));
    Title = FromAnsi(name);
    RuleTabSheet = new QWidget;
    RuleTabSheet->setObjectName("RuleTabSheet");
    {
        // The inner block limits this guard to the addTab call, and a second guard surrounds
        // setCurrentWidget below.
        const ADFTabChangeByCode byCode;
        pageControl->addTab(RuleTabSheet, Title);
    }
    if (ADFLoading) {
        // A decoded rule: its controls are made when its page is first
        // shown or used. Every control made and filled sends accessibility
        // events, and a screen reader asks back about each one; made for
        // all rules of a file at once (up to 208 pages of some fifty
        // controls) that kept the window busy answering for most of a
        // minute. The page shows the rule as it was decoded.
        DeferredRule = ADFLoadedRule;
        // The filter stays installed after the page is built. Any later show calls EnsureBuilt,
        // which returns at once because Built() then holds.
        RuleTabSheet->installEventFilter(new EventFilter(RuleTabSheet, QEvent::Show, [this] {
            // Each decoded page is the current one for a moment; the one
            // current at the end is built once the decoding is done.
            if (!ADFLoading)
                EnsureBuilt();
        }));
    } else {
        // A page made outside decoding is built at once.
        BuildControls();
    }

    const ADFTabChangeByCode byCode;
    pageControl->setCurrentWidget(RuleTabSheet);
}

bool ADFRulePage::Built() const
{
    // RuleScrollBox is the first control BuildControls makes, so its presence marks the page as
    // built.
    return RuleScrollBox != nullptr;
}

void ADFRulePage::EnsureBuilt()
{
    // Returns without building when the page is already built or when it has no tab sheet.
    if (Built() || !RuleTabSheet)
        return;
    // The criteria handlers leave the store alone while the controls take
    // the decoded texts, as they do while the decoder builds a page.
    const bool loading = ADFLoading;
    // The old value is saved and restored rather than set to false afterwards, so a call made
    // while ADFLoading is already true leaves it true.
    ADFLoading = true;
    BuildControls();
    ADFLoading = loading;
}

void ADFRulePage::SetTitle(const QString &title)
{
    // This works before the page is built: Title keeps the text, and BuildControls gives it to the
    // label. adjustSize widens the label to fit the new text.
    Title = title;
    if (TitleLabel) {
        TitleLabel->setText(title);
        TitleLabel->adjustSize();
    }
}

void ADFRulePage::BuildControls()
{
    QTabWidget *pageControl = PageControl;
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
    // The controls reach at most x 701 and y 538, because FrameShape spans 276+425 and 8+530. The
    // extra 8 is a margin. When the tab is smaller than this, the scroll area shows scroll bars.
    content->setFixedSize(701 + 8, 538 + 8);
    // Without mouse tracking, MouseMove events arrive only while a button is held. The sheet is
    // tracked too, so moves over its margins also reach TabSheetMouseMove.
    content->setMouseTracking(true);
    content->installEventFilter(new EventFilter(content, QEvent::MouseMove, [this] { TabSheetMouseMove(); }));
    RuleScrollBox->setWidget(content);
    RuleTabSheet->setMouseTracking(true);
    RuleTabSheet->installEventFilter(new EventFilter(RuleTabSheet, QEvent::MouseMove, [this] { TabSheetMouseMove(); }));

    const QFont editFont = FontOf(pageControl, 8, true);
    const QFont captionFont = FontOf(pageControl, 10, true);

    FrameShape = new QFrame(content);
    FrameShape->setObjectName("FrameShape");
    FrameShape->setGeometry(276, 8, 425, 530);
    FrameShape->setFrameStyle(QFrame::Box | QFrame::Plain);
    FrameShape->setLineWidth(1);
    SetBackground(FrameShape, InfoBackground);
    // Mouse events pass through the frame to the widget beneath it, so moves over the frame still
    // reach the content's filter.
    FrameShape->setAttribute(Qt::WA_TransparentForMouseEvents);

    TitleLabel = new QLabel(Title, content);
    TitleLabel->setObjectName("TitleLabel");
    TitleLabel->setFont(captionFont);
    TitleLabel->move(464, 16);
    TitleLabel->setFixedHeight(16);
    TitleLabel->adjustSize();
    SetBackground(TitleLabel, InfoBackground);
    SetTextColour(TitleLabel, Qt::black);

    CriteriaPanel = new QFrame(content);
    CriteriaPanel->setObjectName("CriteriaPanel");
    // The panel sits 8 pixels inside FrameShape on each side, since 276+8 is 284 and 284+409 is
    // 693, which is 701 minus 8. All positions below are relative to this panel.
    CriteriaPanel->setGeometry(284, 32, 409, 500);
    CriteriaPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CriteriaPanel->setLineWidth(1);
    SetBackground(CriteriaPanel, CriteriaColour);
    CriteriaPanel->setMouseTracking(true);
    CriteriaPanel->installEventFilter(
        new EventFilter(CriteriaPanel, QEvent::MouseMove, [this] { CriteriaPanelMouseMove(); }));

    // CaptionLabel is overwritten by every call, so after building it points at the last caption
    // made, which is "Actions".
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
        // The number edits are plain QLineEdits with at most three digits, so they hold values up
        // to 999 before the up-down's limits apply.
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
        // RuleTabSheet is the context object, so the connection is dropped when the sheet is
        // deleted.
        QObject::connect(edit, &QLineEdit::textChanged, RuleTabSheet, [this, change] { (this->*change)(); });
        QLineEdit *const numberEdit = edit;
        UpDown *const numberUpDown = upDown;
        edit->installEventFilter(
            new KeyDownFilter(edit, [this, numberEdit, numberUpDown, &typed, keyDown](QKeyEvent *event) {
                (this->*keyDown)();
                // Up and Down step the value by +1 or -1 and are swallowed, so the edit never
                // moves its cursor for them. Any other key reaches the edit after the page's
                // key-down handler has run.
                if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
                    StepNumberEdit(numberEdit, numberUpDown, typed, event->key() == Qt::Key_Up ? 1 : -1);
                    return true;
                }
                return false;
            }));
        // The handler ignores which of the two buttons was clicked and only calls the page's click
        // method.
        upDown->SetClickHandler([this, click](UpDown::Button) { (this->*click)(); });
    };

    addLabel("Criteria", 8, 8, ActiveCaption);
    QLabel *codeTypeLabel = addLabel("Code Type", 30, 26, Qt::white);

    CodeTypeComboBox = new QComboBox(CriteriaPanel);
    placeEdit(CodeTypeComboBox, "CodeTypeComboBox", 216, 17, 100, 21);
    // A list's own name is its current item: the caption beside it names
    // it for a screen reader.
    codeTypeLabel->setBuddy(CodeTypeComboBox);
    for (const std::string &item : ADFCodeTypeModeItems)
        CodeTypeComboBox->addItem(FromAnsi(item));
    // activated is emitted only when the user picks an item, not when setCurrentIndex is called.
    // Filling the control below therefore does not run the change handler, unlike textChanged on
    // the edits.
    QObject::connect(CodeTypeComboBox, &QComboBox::activated, RuleTabSheet, [this] { CodeTypeComboBoxChange(); });

    CodeTypeEdit = new QLineEdit(CriteriaPanel);
    placeEdit(CodeTypeEdit, "CodeTypeEdit", 328, 17, 65, 21);
    CodeTypeEdit->setAccessibleName("Code Type");
    // The summary edit is only filled by code. The user can neither type into it nor focus it.
    CodeTypeEdit->setReadOnly(true);
    CodeTypeEdit->setEnabled(false);

    QLabel *lengthLabel = addLabel("Code Length", 30, 48, Qt::white);
    LengthComboBox = new QComboBox(CriteriaPanel);
    placeEdit(LengthComboBox, "LengthComboBox", 216, 44, 100, 21);
    lengthLabel->setBuddy(LengthComboBox);
    for (const std::string &item : ADFLengthModeItems)
        LengthComboBox->addItem(FromAnsi(item));
    QObject::connect(LengthComboBox, &QComboBox::activated, RuleTabSheet, [this] { CodeLengthComboBoxChange(); });

    addNumberEdit(LengthEdit, "LengthEdit", 44, LengthUpDown, "LengthUpDown", QRect(376, 45, 16, 21), LengthMin,
                  LengthMax, LengthIncrement, CodeLengthTyped, &ADFRulePage::CodeLengthEditChange,
                  &ADFRulePage::CodeLengthEditKeyDown, &ADFRulePage::CodeLengthUpDownClick);
    LengthEdit->setAccessibleName("Code Length");
    LengthUpDown->SetSteppedName("Length");

    addLabel("String", 30, 72, Qt::white);
    StringEdit =
        new MatchStringLineEdit(CriteriaPanel, [this](int key, bool control) { MatchStringEditKeyDown(key, control); });
    placeEdit(StringEdit, "StringEdit", 216, 70, 177, 21);
    StringEdit->setAccessibleName("String");
    StringEdit->setMaxLength(10);
    StringEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    // With no window menu, or one that has no items, a right click shows nothing at all. The
    // custom policy already keeps the edit's own menu away.
    QObject::connect(StringEdit, &QWidget::customContextMenuRequested, RuleTabSheet, [this](const QPoint &at) {
        // The window's pop-up menu without items: the edit's own Cut, Copy
        // and Paste menu never appears.
        if (ADFRuleWindowParts.stringEditPopUp && !ADFRuleWindowParts.stringEditPopUp->isEmpty())
            ADFRuleWindowParts.stringEditPopUp->popup(StringEdit->mapToGlobal(at));
    });
    // textChanged also fires when the edit is filled by code. EnsureBuilt's ADFLoading guard
    // covers that case.
    QObject::connect(StringEdit, &QLineEdit::textChanged, RuleTabSheet, [this] { MatchStringEditChange(); });

    addLabel("Starting at position", 30, 94, Qt::white);
    addNumberEdit(PositionEdit, "PositionEdit", 94, PositionUpDown, "PositionUpDown", QRect(376, 88, 16, 24),
                  PositionMin, PositionMax, PositionIncrement, StartPositionTyped,
                  &ADFRulePage::StartPositionEditChange, &ADFRulePage::StartPositionEditKeyDown,
                  &ADFRulePage::StartPositionUpDownClick);
    PositionEdit->setAccessibleName("Starting at position");
    PositionUpDown->SetSteppedName("Position");

    addLabel("Actions", 8, 115, ActiveCaption);

    QFont panelFont = FontOf(pageControl, 10, false);
    // ActionPanels is indexed 1 to ADFActionsPerRule, and entry 0 is unused. With twenty panels,
    // panel 1 starts at y 135 and panel 20 at 135+18*19=477, ending at 495, inside the criteria
    // panel's height of 500.
    for (int k = 1; k <= ADFActionsPerRule; ++k) {
        auto *panel = new ADFActionPanel(k, CriteriaPanel);
        panel->setObjectName(QString("ActionPanel%1").arg(k));
        panel->setGeometry(8, 135 + 18 * (k - 1), 393, 18);
        panel->setFont(panelFont);
        SetBackground(panel, PanelNormal);
        SetTextColour(panel, Navy);
        panel->setText(QString("%1.").arg(k));
        // Each handler captures k, so the page's methods are told which position was touched.
        panel->onMove = [this, k] { ActionPanelMouseMove(k); };
        panel->onPress = [this, k](bool right, const QPoint &at) { ActionPanelMouseDown(k, right, at); };
        panel->onClick = [this, k] { ActionPanelClick(k); };
        // When the window has a panel pop-up menu, Qt's context-menu event is suppressed here and
        // right clicks come only through onPress.
        if (ADFRuleWindowParts.panelPopUp)
            panel->setContextMenuPolicy(Qt::PreventContextMenu);
        ActionPanels[static_cast<std::size_t>(k)] = panel;
    }

    if (DeferredRule) {
        const std::array<std::string, 26> &loaded = *DeferredRule;
        // Item 0 stands for "any code" and item 1 for every other mode. The length combo box below
        // uses the same split.
        CodeTypeComboBox->setCurrentIndex(loaded[ADFLoadedCodeTypeMode] == ADFAnyCode ? 0 : 1);
        CodeTypeEdit->setText(FromAnsi(loaded[ADFLoadedCodeTypeSummary]));
        LengthComboBox->setCurrentIndex(loaded[ADFLoadedLengthMode] == ADFAnyLength ? 0 : 1);
        const std::string &length = loaded[ADFLoadedLength];
        LengthEdit->setText(FromAnsi(length));
        // For example, "0" with the any-length mode leaves the edit disabled, while "12", or any
        // other length mode, enables it.
        LengthEdit->setEnabled((AllDigits(length) && DecimalValue(length) > 0) ||
                               loaded[ADFLoadedLengthMode] != ADFAnyLength);
        // AllDigits is true for an empty string, and DecimalValue then gives 0, so an empty length
        // puts the up-down at 0. A non-digit text also gives 0.
        LengthUpDown->SetPosition(AllDigits(length) ? DecimalValue(length) : 0);
        StringEdit->setText(FromAnsi(loaded[ADFLoadedMatchString]));
        const std::string &position = loaded[ADFLoadedPosition];
        PositionEdit->setText(FromAnsi(position));
        // The position edit is on when it holds a positive number or when there is a match string
        // to position.
        PositionEdit->setEnabled((AllDigits(position) && DecimalValue(position) > 0) ||
                                 !loaded[ADFLoadedMatchString].empty());
        PositionUpDown->SetPosition(AllDigits(position) ? DecimalValue(position) : 0);
        for (int k = 1; k <= ADFActionsPerRule; ++k)
            SetActionCaption(k, loaded[static_cast<std::size_t>(ADFLoadedFirstAction - 1 + k)]);
    } else {
        CodeTypeComboBox->setCurrentIndex(0);
        // LengthEdit and PositionEdit keep the "0" that addNumberEdit gave them.
        CodeTypeEdit->setText(FromAnsi(ADFAnyCode));
        LengthComboBox->setCurrentIndex(0);
        LengthUpDown->SetPosition(0);
        StringEdit->setText(QString());
        PositionUpDown->SetPosition(0);
    }
    // The decoded record is dropped once its values are in the controls.
    DeferredRule.reset();
    // Made while the sheet is shown, the box shows at once.
    RuleScrollBox->show();
}

bool ADFRulePage::ActionPanelHighlighted(int position) const
{
    // The panels exist only after building, so the page is built before its colours are read.
    // Positions outside 1 to ADFActionsPerRule give false.
    const_cast<ADFRulePage *>(this)->EnsureBuilt();
    return ValidPosition(position) &&
           ActionPanels[static_cast<std::size_t>(position)]->palette().color(QPalette::Window) == PanelHighlighted;
}

void ADFRulePage::ColourPanels(int highlighted)
{
    // A highlighted value of 0, or any value outside the positions, returns every panel to the
    // normal colour. This does not build the page, so the panels must already exist.
    for (int k = 1; k <= ADFActionsPerRule; ++k)
        SetBackground(ActionPanels[static_cast<std::size_t>(k)], k == highlighted ? PanelHighlighted : PanelNormal);
}
