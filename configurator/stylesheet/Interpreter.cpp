#include "stylesheet/Interpreter.h"

// The element headers hold guarded pointers to controls that they only
// declare; the complete control classes come first.
#include "platform/UpDown.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "elements/Block.h"
#include "elements/CheckBox.h"
#include "elements/Combo.h"
#include "elements/ComboItem.h"
#include "elements/ControlList.h"
#include "elements/Label.h"
#include "elements/Page.h"
#include "elements/RadioButton.h"
#include "elements/Range.h"
#include "elements/core/ParseNumber.h"
#include "platform/Dialogs.h"
#include "platform/ScrollBox.h"
#include "platform/Win1252.h"
#include "state/ProductGlobals.h"
#include "stylesheet/StyleSheetFile.h"

#include <QCoreApplication>
#include <QLayout>
#include <QList>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>

#include <cctype>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

const char NotGoodMessage[] = "Stylesheet file not good.";
const char ErrorCaption[] = "Error";

const char ComOptionsName[] = "Com Options";
const char SymbologiesName[] = "Symbologies";
const char OtherSettingsName[] = "Other Settings";

constexpr std::size_t MaxVariantLength = 25;
constexpr std::size_t PostedEventsFlushInterval = 256;

// The two-column layout of a settings page, in pixels. Blocks overlap their
// neighbours below by two pixels (130 high, 128 apart).
constexpr int ColumnTopStart = 25;
constexpr int LeftColumnX = 100;
constexpr int RightColumnGap = 98;    // right column x = block width + 98
constexpr int BlockWidthMargin = 110; // block width = half the scroll box - 110
constexpr int BlockHeight = 130;
constexpr int GrownBlockHeight = 258;
constexpr int BlockStep = 128;
constexpr int ItemLeft = 10;
constexpr int ItemTopStart = 10;
constexpr int ItemHeight = 20;
constexpr int ItemStep = 22;
// A block grows once its next item would start within 50 of its bottom,
// which is after its fourth item.
constexpr int GrowthMargin = 50;
constexpr int RangeMinimum = 1;
constexpr int RangeMaximum = 10;
constexpr int RangeStep = 1;

// A tab bar lays out all its shown tabs again, measuring each caption, for
// every tab added or renamed, which makes adding pages quadratic. While the
// sheet is read, the bars of the settings page controls are hidden and the
// new pages' tabs are hidden as they come, so that a layout passes over
// hidden tabs only; at the end, whatever way the reading ends, the new tabs
// and the bars are shown again and laid out once.
// Adding a tab still costs a pass over all the bar's tabs, hidden or not (the
// bar lays them out again to find the tab under the mouse and renumbers
// each one's previous-tab link), so many pages under one tab stay
// quadratic; the hiding keeps each pass cheap.
// Hiding the tab that is the bar's first or last shown one makes the bar
// look through all its tabs for the next shown one. So a page control keeps
// one shown tab ahead of the new ones (its first new tab when it had none
// shown) and the newest tab stays shown until the next one comes.
class QuietTabBars {
public:
    explicit QuietTabBars(const SettingsPageControls &controls)
    {
        for (QTabWidget *pageControl : {controls.comOptions, controls.symbologies, controls.otherSettings}) {
            if (!pageControl)
                continue;
            QTabBar *bar = pageControl->tabBar();
            if (!bar->isHidden()) {
                bar->hide();
                hiddenBars.push_back(bar);
            }
            Quieted quieted;
            quieted.pageControl = pageControl;
            for (int index = 0; index < pageControl->count() && !quieted.hasShownTab; ++index)
                quieted.hasShownTab = pageControl->isTabVisible(index);
            quietedControls.push_back(quieted);
        }
    }
    ~QuietTabBars()
    {
        for (const Quieted &quieted : quietedControls) {
            // Showing a tab while the current one is hidden makes it the
            // current one: the first new tab, as if all were shown in turn.
            QTabWidget *pageControl = quieted.pageControl;
            if (quieted.firstNew >= 0 && !pageControl->isTabVisible(pageControl->currentIndex()))
                pageControl->setCurrentIndex(quieted.firstNew);
        }
        for (const auto &[pageControl, index] : hiddenTabs)
            pageControl->setTabVisible(index, true);
        for (QTabBar *bar : hiddenBars)
            bar->show();
    }
    QuietTabBars(const QuietTabBars &) = delete;
    QuietTabBars &operator=(const QuietTabBars &) = delete;

    void HideNewTab(QTabWidget *pageControl, QWidget *tabSheet)
    {
        // The new sheet is the last tab of its page control.
        const int index = pageControl->count() - 1;
        if (index < 0 || pageControl->widget(index) != tabSheet)
            return;
        for (Quieted &quieted : quietedControls) {
            if (quieted.pageControl != pageControl)
                continue;
            if (quieted.firstNew < 0)
                quieted.firstNew = index;
            if (!quieted.hasShownTab) {
                quieted.hasShownTab = true;
                return;
            }
            if (quieted.newest >= 0) {
                pageControl->setTabVisible(quieted.newest, false);
                hiddenTabs.emplace_back(pageControl, quieted.newest);
            }
            quieted.newest = index;
            return;
        }
    }

private:
    struct Quieted {
        QTabWidget *pageControl = nullptr;
        bool hasShownTab = false; // one shown tab ahead of the new ones
        int firstNew = -1;
        int newest = -1; // shown until the next new tab comes
    };
    std::vector<QTabBar *> hiddenBars;
    std::vector<Quieted> quietedControls;
    std::vector<std::pair<QTabWidget *, int>> hiddenTabs;
};

enum class Column { Left, Right };

struct BuildState {
    SettingsPageControls controls;
    QTabWidget *pageControl = nullptr;
    Page *page = nullptr;
    Block *block = nullptr;
    int blockWidth = 0;
    int leftTop = ColumnTopStart;
    int rightTop = ColumnTopStart;
    Column column = Column::Left;
    Block *lastLeft = nullptr;
    Block *lastRight = nullptr;
    int itemY = ItemTopStart;
    QuietTabBars *quietTabBars = nullptr;
};

// A tab sheet that has never been shown has not yet had its size from its
// page control, which Qt hands out only to visible widgets. The page's
// scroll box is measured as the user will see it, so the geometry of the
// chain from the window down is settled here as the layouts would do it.
void SettleGeometry(QWidget *target)
{
    QList<QWidget *> chain;
    for (QWidget *widget = target; widget != nullptr; widget = widget->parentWidget())
        chain.prepend(widget);
    for (QWidget *widget : chain) {
        if (auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget()))
            if (!widget->isVisible())
                widget->setGeometry(stack->rect());
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            if (!tabs->isVisible()) {
                QStyleOptionTabWidgetFrame option;
                option.initFrom(tabs);
                option.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
                option.shape = tabs->tabBar()->shape();
                option.tabBarSize = tabs->tabBar()->sizeHint();
                const QRect contents = tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, tabs);
                if (auto *stack = tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
                    stack->setGeometry(contents);
            }
        }
        if (QLayout *layout = widget->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
}

int BlockBottom(const Block *block)
{
    return block->GetTop() + block->GetHeight();
}

int CurrentColumnTop(const BuildState &state)
{
    return state.column == Column::Left ? state.leftTop : state.rightTop;
}

void AddToCurrentColumnTop(BuildState &state, int amount)
{
    if (state.column == Column::Left)
        state.leftTop += amount;
    else
        state.rightTop += amount;
}

void ApplyGrowthRule(BuildState &state)
{
    if (state.block == nullptr)
        return;
    if (state.itemY + GrowthMargin > BlockHeight && state.block->GetHeight() < GrownBlockHeight) {
        state.block->SetHeight(GrownBlockHeight);
        AddToCurrentColumnTop(state, BlockStep);
    }
}

// Evens out the bottoms of the two columns of a finished page.
void ApplyEndOfPageRule(BuildState &state)
{
    if (state.lastLeft == nullptr || state.lastRight == nullptr)
        return;
    if (state.leftTop > state.rightTop) {
        if (state.column == Column::Right)
            state.lastRight->Grow(BlockStep);
        else if (BlockBottom(state.lastRight) > state.lastLeft->GetTop() + 2)
            state.lastRight->Grow(BlockStep);
        else
            state.lastLeft->Widen();
    } else if (state.leftTop < state.rightTop) {
        state.lastLeft->Grow(BlockStep);
    }
}

void ApplyProduct(TokenList &tokens)
{
    AttributeList attributes;
    tokens.ReadAttributes(attributes);
    for (const NameValuePair &pair : attributes) {
        if (pair.name == "revision")
            ProductRevision = pair.value;
        else if (pair.name == "variant1")
            ProductVariant1 = ExpandVariantList(pair.value);
        else if (pair.name == "variant2")
            ProductVariant2 = ExpandVariantList(pair.value);
        else if (pair.name == "variant3")
            ProductVariant3 = ExpandVariantList(pair.value);
    }
}

void ApplyADFBuffer(TokenList &tokens)
{
    AttributeList attributes;
    tokens.ReadAttributes(attributes);
    for (const NameValuePair &pair : attributes) {
        if (pair.name == "size")
            ADFBufferLimit = ReadDecimal(pair.value);
        else if (pair.name == "actionsize")
            ADFActionLimit = ReadDecimal(pair.value);
        else if (pair.name == "criteriasize")
            ADFCriteriaLimit = ReadDecimal(pair.value);
    }
}

void ApplyTab(BuildState &state, TokenList &tokens)
{
    AttributeList attributes;
    tokens.ReadAttributes(attributes);
    if (attributes.empty() || attributes.front().name != "name")
        return;
    const std::string &name = attributes.front().value;
    if (name == ComOptionsName)
        state.pageControl = state.controls.comOptions;
    else if (name == SymbologiesName)
        state.pageControl = state.controls.symbologies;
    else if (name == OtherSettingsName)
        state.pageControl = state.controls.otherSettings;
    Page *heading = new Page(nullptr, nullptr);
    ElementList->Add(heading);
    heading->SetCaption(name);
}

bool ApplyPage(BuildState &state, TokenList &tokens)
{
    if (state.pageControl == nullptr)
        return false;
    ApplyEndOfPageRule(state);
    Page *page = new Page(state.controls.fontOwner, state.pageControl);
    if (state.quietTabBars)
        state.quietTabBars->HideNewTab(state.pageControl, page->GetTabSheet());
    ElementList->Add(page);
    page->LoadAttributes(&tokens);
    state.page = page;
    state.leftTop = ColumnTopStart;
    state.rightTop = ColumnTopStart;
    state.column = Column::Left;
    state.block = nullptr;
    state.lastLeft = nullptr;
    state.lastRight = nullptr;
    return true;
}

bool ApplyGroup(BuildState &state, TokenList &tokens)
{
    if (state.page == nullptr)
        return false;
    ScrollBox *scrollBox = state.page->GetScrollBox();
    state.column = state.leftTop <= state.rightTop ? Column::Left : Column::Right;
    if (state.blockWidth == 0) {
        SettleGeometry(scrollBox);
        state.blockWidth = scrollBox->width() / 2 - BlockWidthMargin;
    }
    const int x = state.column == Column::Left ? LeftColumnX : state.blockWidth + RightColumnGap;
    const int y = CurrentColumnTop(state);
    Block *block = new Block(state.controls.fontOwner, scrollBox->Client(), x, y, state.blockWidth, BlockHeight);
    ElementList->Add(block);
    block->LoadAttributes(&tokens);
    state.block = block;
    (state.column == Column::Left ? state.lastLeft : state.lastRight) = block;
    state.itemY = ItemTopStart;
    AddToCurrentColumnTop(state, BlockStep);
    return true;
}

template <typename Element> bool ApplyItem(BuildState &state, TokenList &tokens)
{
    if (state.block == nullptr)
        return false;
    QWidget *parent = state.block->GetScrollBox()->Client();
    BaseClass *element;
    if constexpr (std::is_same_v<Element, Range>)
        element = new Range(state.controls.fontOwner, parent, RangeMinimum, RangeMaximum, RangeStep, ItemLeft,
                            state.itemY, ItemHeight);
    else
        element = new Element(state.controls.fontOwner, parent, ItemLeft, state.itemY, ItemHeight);
    ElementList->Add(element);
    element->LoadAttributes(&tokens);
    // A range's arrows say what they step; the group's title tells them
    // from those of a range of the same caption in another group of the
    // page ("Minimum Length" of two symbologies).
    if constexpr (std::is_same_v<Element, Range>) {
        auto *range = static_cast<Range *>(element);
        if (range->GetUpDown() && range->GetLabel())
            range->GetUpDown()->SetSteppedName(FromAnsi(state.block->GetCaption()) + " " + range->GetLabel()->text());
    }
    state.itemY += ItemStep;
    return true;
}

bool ApplyComboItem(TokenList &tokens)
{
    auto item = std::make_unique<ComboItem>();
    item->LoadAttributes(&tokens);
    if (item->GetCombo() == nullptr)
        return false;
    // The combo it joined owns it now.
    item.release();
    return true;
}

// Acts on one tag; false when the tag breaks an order rule of the sheet.
bool ApplyTag(BuildState &state, const std::string &word, TokenList &tokens)
{
    if (word == "generic")
        GenericStyleSheet = true;
    else if (word == "newmultipacketing")
        NewMultipacketing = true;
    else if (word == "product")
        ApplyProduct(tokens);
    else if (word == "adfbuffer")
        ApplyADFBuffer(tokens);
    else if (word == "tab")
        ApplyTab(state, tokens);
    else if (word == "page")
        return ApplyPage(state, tokens);
    else if (word == "group")
        return ApplyGroup(state, tokens);
    else if (word == "check")
        return ApplyItem<CheckBox>(state, tokens);
    else if (word == "radio")
        return ApplyItem<RadioButton>(state, tokens);
    else if (word == "label")
        return ApplyItem<Label>(state, tokens);
    else if (word == "combo")
        return ApplyItem<Combo>(state, tokens);
    else if (word == "range")
        return ApplyItem<Range>(state, tokens);
    else if (word == "comboitem")
        return ApplyComboItem(tokens);
    return true;
}

} // namespace

std::string ExpandVariantList(const std::string &letters)
{
    std::string result;
    if (letters.empty())
        return result;
    result.push_back(letters.front());
    // The last character is only ever read as the partner of a - or ;.
    for (std::size_t position = 0; position + 1 < letters.size() && result.size() < MaxVariantLength; ++position) {
        const char character = letters[position];
        const auto partner = static_cast<unsigned char>(letters[position + 1]);
        if (character == '-') {
            auto last = static_cast<unsigned char>(result.back());
            while (last < partner && result.size() < MaxVariantLength)
                result.push_back(static_cast<char>(++last));
        } else if (character == ';') {
            result.push_back(static_cast<char>(partner));
            ++position;
        }
    }
    return result;
}

bool BuildDynamicGUI(const SettingsPageControls &controls, const std::string &styleSheetPath)
{
    std::unique_ptr<TokenList> tokens = TokenizeStyleSheet(styleSheetPath);
    if (!tokens) {
        Platform::ShowMessageBox(NotGoodMessage, ErrorCaption);
        return false;
    }
    if (ElementList == nullptr)
        ElementList = new ControlList();

    QuietTabBars quietTabBars(controls);
    BuildState state;
    state.controls = controls;
    state.quietTabBars = &quietTabBars;
    std::size_t tagsRead = 0;
    while (const Token *token = tokens->NextToken()) {
        // Every control made posts layout and update events, and each new
        // event is compared with all those still waiting for the same
        // control; delivered now and then, the queue stays short and the
        // build linear.
        if (++tagsRead % PostedEventsFlushInterval == 0)
            QCoreApplication::sendPostedEvents();
        // Whatever its kind: a quoted tag word acts as the tag.
        const std::string word = token->text;
        if (!ApplyTag(state, word, *tokens)) {
            Platform::ShowMessageBox(NotGoodMessage, ErrorCaption);
            return false;
        }
        ApplyGrowthRule(state);
    }
    ApplyEndOfPageRule(state);
    return true;
}
