/*
 * A tabbed page widget: a QStackedWidget holds the pages, while the control keeps its own vector
 * of tabs in the same order, with caption, visibility, measured width, left edge in the row and
 * mnemonic shortcut id, which TabStrip reads to draw and hit-test. Layout is lazy: edits record
 * the first changed tab in dirtyFrom or raise the placeButtons and bringCurrentIntoView flags, and
 * LayOutTabs settles them when painting, hit-testing or scrolling needs positions. When the row is
 * wider than the strip, two arrow buttons at its right end scroll by whole tabs, and firstShown
 * names the first tab in view. Every removal reaches PageRemoved through the stack's widgetRemoved
 * signal, which keeps the tabs aligned with the pages.
 */
#include "platform/PageControl.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>
#include <limits>

// The strip the tabs are drawn on. It keeps nothing of its own: the tabs
// are the page control's.
class TabStrip : public QWidget {
public:
    // The strip is a child of the control, so the pointer it keeps lasts as long as the strip
    // does.
    explicit TabStrip(PageControl *control) : QWidget(control), control(control)
    {
        // As a tab bar: reached with the Tab key, not taken by a click.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // Mnemonics are grabbed as shortcuts on the strip, so their events arrive here; the control
    // matches the id to a tab, and the event counts as handled.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            control->ShortcutPressed(static_cast<QShortcutEvent *>(event)->shortcutId());
            return true;
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *) override;

    // Other buttons are ignored so that they pass to the parent; a click past the last tab or on
    // the arrows' area selects nothing.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const int index = control->tabAt(event->position().toPoint());
        if (index >= 0)
            control->setCurrentIndex(index);
    }

    // Left and Right step to the neighbouring shown tab without wrapping and are consumed even at
    // either end; every other key goes on to the page control, which handles Ctrl+Tab.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (event->key() == Qt::Key_Left) {
                control->SelectNextVisible(-1, false);
                return;
            }
            if (event->key() == Qt::Key_Right) {
                control->SelectNextVisible(1, false);
                return;
            }
        }
        event->ignore();
    }

private:
    // The tabs, current index and scroll position are read straight from here; the strip caches
    // nothing.
    PageControl *control;
};

// The layout is brought up to date before drawing, and the clip keeps tabs out from under the
// arrow buttons when the row scrolls.
void TabStrip::paintEvent(QPaintEvent *)
{
    control->LayOutTabs();
    const std::vector<PageControl::Tab> &tabs = control->tabs;
    const int available = control->AvailableStripWidth();
    const int offset = control->ScrollOffset();
    QStylePainter painter(this);
    painter.setClipRect(0, 0, available, height());

    // Tabs that touch the shown part of the row, each with the shown tabs
    // next to it, so that the style can draw the joins.
    auto optionFor = [&](int index, int previous, int next) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        const PageControl::Tab &tab = tabs[index];
        // Row coordinates become strip coordinates: with the first shown tab at 120, a tab at 200
        // is drawn at 80.
        option.rect = QRect(tab.left - offset, 0, tab.width, height());
        option.text = tab.text;
        option.shape = QTabBar::RoundedNorth;
        option.row = 0;
        // Drawn as the tab of a framed page area, as a tab widget's bar is.
        option.features |= QStyleOptionTab::HasFrame;
        option.tabIndex = index;
        const bool isCurrent = index == control->current;
        if (isCurrent) {
            option.state |= QStyle::State_Selected;
            if (hasFocus())
                option.state |= QStyle::State_HasFocus;
        }
        if (isActiveWindow())
            option.state |= QStyle::State_Active;
        // A neighbour of -1 means no shown tab on that side; the next one counts even when it lies
        // past the clip.
        if (previous < 0 && next < 0)
            option.position = QStyleOptionTab::OnlyOneTab;
        else if (previous < 0)
            option.position = QStyleOptionTab::Beginning;
        else if (next < 0)
            option.position = QStyleOptionTab::End;
        else
            option.position = QStyleOptionTab::Middle;
        if (previous >= 0 && previous == control->current)
            option.selectedPosition = QStyleOptionTab::PreviousIsSelected;
        else if (next >= 0 && next == control->current)
            option.selectedPosition = QStyleOptionTab::NextIsSelected;
        else
            option.selectedPosition = QStyleOptionTab::NotAdjacent;
        return option;
    };

    // The first tab in view is drawn as the row's beginning even when scrolled tabs lie before it.
    int previous = -1;
    int selectedPrevious = -1;
    int selectedNext = -1;
    const int count = static_cast<int>(tabs.size());
    for (int index = control->firstShown; index < count; ++index) {
        if (!tabs[index].visible)
            continue;
        // Positions only grow along the row, so the first tab starting past the visible width ends
        // the loop; a tab cut by the edge is still drawn and clipped.
        if (tabs[index].left - offset >= available)
            break;
        const int next = control->NextVisible(index + 1, 1, false);
        // The current tab's neighbours are kept and its drawing deferred, so that it can be
        // painted over the tabs beside it.
        if (index == control->current) {
            selectedPrevious = previous;
            selectedNext = next;
        } else {
            painter.drawControl(QStyle::CE_TabBarTab, optionFor(index, previous, next));
        }
        previous = index;
    }
    // The current tab last, over its neighbours.
    const int current = control->current;
    // These are the conditions under which the loop reached the current tab; a tab scrolled out of
    // view on either side is not drawn.
    if (current >= 0 && current < count && tabs[current].visible && current >= control->firstShown &&
        tabs[current].left - offset < available)
        painter.drawControl(QStyle::CE_TabBarTab, optionFor(current, selectedPrevious, selectedNext));
}

// The arrow buttons are children of the strip and stay hidden until the row overflows; they repeat
// while held and take no focus, so the keyboard stays on the strip.
PageControl::PageControl(QWidget *parent) : QWidget(parent)
{
    stack = new QStackedWidget(this);
    stack->setObjectName(QStringLiteral("qt_tabwidget_stackedwidget"));
    strip = new TabStrip(this);
    strip->setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
    for (QToolButton **button : {&leftButton, &rightButton}) {
        *button = new QToolButton(strip);
        (*button)->setAutoRepeat(true);
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->hide();
    }
    leftButton->setArrowType(Qt::LeftArrow);
    rightButton->setArrowType(Qt::RightArrow);
    connect(leftButton, &QToolButton::clicked, this, [this] { ScrollBy(-1); });
    connect(rightButton, &QToolButton::clicked, this, [this] { ScrollBy(1); });
    // removeTab and any other removal from the stack both arrive here, so the tab list is changed
    // in that one place only.
    connect(stack, &QStackedWidget::widgetRemoved, this, &PageControl::PageRemoved);
    setFocusPolicy(Qt::TabFocus);
    // Focus given to the control goes to the strip, which draws the focused current tab and takes
    // the arrow keys.
    setFocusProxy(strip);
    // With no tabs the strip height is zero, so the stack takes the whole frame at first.
    SettleLayout();
}

// The stack's pages are removed while the base destructor deletes the children, after this
// object's members are gone; PageRemoved must not run then.
PageControl::~PageControl()
{
    // The pages go with the stack; the tabs need no news of it.
    disconnect(stack, nullptr, this, nullptr);
}

// A null page is refused with -1. The stack appends, so the returned index is also the new tab's
// place in the tab list; the first page added becomes current.
int PageControl::addTab(QWidget *page, const QString &text)
{
    if (!page)
        return -1;
    const int index = stack->addWidget(page);
    Tab tab;
    tab.text = text;
    tabs.push_back(std::move(tab));
    GrabMnemonic(tabs.back());
    ++visibleCount;
    // The strip's height goes from zero to a tab's height, so strip and stack need new geometry.
    if (visibleCount == 1)
        SettleLayout();
    InvalidateTabsFrom(index);
    if (current < 0)
        setCurrentIndex(index);
    return index;
}

// Only the stack is told; PageRemoved, through the signal, updates the tabs. An index out of range
// finds no page and does nothing.
void PageControl::removeTab(int index)
{
    if (QWidget *page = widget(index))
        stack->removeWidget(page);
}

int PageControl::count() const
{
    return static_cast<int>(tabs.size());
}

QWidget *PageControl::widget(int index) const
{
    return stack->widget(index);
}

int PageControl::indexOf(const QWidget *page) const
{
    return stack->indexOf(page);
}

QString PageControl::tabText(int index) const
{
    return ValidIndex(index) ? tabs[index].text : QString();
}

// An equal caption changes nothing. A new one is measured again, and its mnemonic grabbed again,
// as the letter after the & may differ.
void PageControl::setTabText(int index, const QString &text)
{
    if (!ValidIndex(index))
        return;
    Tab &tab = tabs[index];
    if (tab.text == text)
        return;
    tab.text = text;
    tab.width = -1;
    GrabMnemonic(tab);
    InvalidateTabsFrom(index);
}

bool PageControl::isTabVisible(int index) const
{
    return ValidIndex(index) && tabs[index].visible;
}

// A change to the same state returns at once; whether the current tab was shown is read before the
// change.
void PageControl::setTabVisible(int index, bool visible)
{
    if (!ValidIndex(index) || tabs[index].visible == visible)
        return;
    const bool currentWasVisible = isTabVisible(current);
    tabs[index].visible = visible;
    // A hidden tab's mnemonic is switched off so that its key cannot select it.
    if (tabs[index].shortcutId != 0)
        strip->setShortcutEnabled(tabs[index].shortcutId, visible);
    visibleCount += visible ? 1 : -1;
    // This covers the changes between zero and one shown tab, where the strip's height appears or
    // vanishes.
    if (visibleCount <= 1)
        SettleLayout();
    InvalidateTabsFrom(index);
    // The page is hidden by hand, since the stack would keep showing it while it is current. A
    // hidden current tab passes to the next shown one after it, else before: with tabs 0 to 3,
    // hiding current 3 while 2 is hidden gives 1.
    if (!visible) {
        if (QWidget *page = widget(index))
            page->hide();
        if (index == current) {
            int next = NextVisible(index + 1, 1, false);
            if (next < 0)
                next = NextVisible(index - 1, -1, false);
            if (next >= 0)
                setCurrentIndex(next);
        }
    } else if (!currentWasVisible) {
        // With nothing shown current, the tab that comes back takes its
        // place; its page, hidden with it, shows again also where it was
        // the current one all along.
        setCurrentIndex(index);
        if (QWidget *page = widget(index))
            page->show();
    }
}

int PageControl::currentIndex() const
{
    return current;
}

QWidget *PageControl::currentWidget() const
{
    return widget(current);
}

// An index out of range, or the current one, emits nothing; otherwise the next layout scrolls the
// new tab into view.
void PageControl::setCurrentIndex(int index)
{
    if (!ValidIndex(index) || index == current)
        return;
    current = index;
    stack->setCurrentIndex(index);
    bringCurrentIntoView = true;
    strip->update();
    emit currentChanged(index);
}

void PageControl::setCurrentWidget(QWidget *page)
{
    setCurrentIndex(indexOf(page));
}

// The rectangle is in strip coordinates and is empty for a hidden tab or one scrolled wholly out
// of view; a tab cut by an edge keeps its full width.
QRect PageControl::tabRect(int index) const
{
    if (!ValidIndex(index) || !tabs[index].visible)
        return {};
    auto *self = const_cast<PageControl *>(this);
    self->LayOutTabs();
    const Tab &tab = tabs[index];
    const QRect shown(tab.left - ScrollOffset(), 0, tab.width, strip->height());
    if (shown.right() < 0 || shown.left() >= AvailableStripWidth())
        return {};
    return shown;
}

// A point outside the strip's visible part, arrows included, hits no tab. Layout is a cache, hence
// the const_cast.
int PageControl::tabAt(const QPoint &position) const
{
    if (position.x() < 0 || position.x() >= AvailableStripWidth() || position.y() < 0 ||
        position.y() >= strip->height())
        return -1;
    auto *self = const_cast<PageControl *>(this);
    self->LayOutTabs();
    // The row is in order: the tab under the point is found by halving.
    const int rowX = position.x() + ScrollOffset();
    int low = 0;
    int high = count() - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const Tab &tab = tabs[middle];
        if (tab.left + (tab.visible ? tab.width : 0) <= rowX)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // Hidden tabs are skipped; past the row's end NextVisible gives -1.
    const int found = NextVisible(low, 1, false);
    if (found < 0 || tabs[found].left > rowX)
        return -1;
    return found;
}

QWidget *PageControl::tabStrip() const
{
    return strip;
}

// The options describe a frame with the strip on top and no corner widgets, for the style to place
// and draw.
QStyleOptionTabWidgetFrame PageControl::FrameOption() const
{
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option.shape = QTabBar::RoundedNorth;
    option.tabBarSize = QSize(width(), StripHeight());
    option.tabBarRect = strip->geometry();
    // An option's sizes start out invalid, -1 by -1, which would put the
    // strip a pixel left of the frame.
    option.leftCornerWidgetSize = QSize(0, 0);
    option.rightCornerWidgetSize = QSize(0, 0);
    return option;
}

// The style places strip and stack as it would in a tab widget; both flags make the next layout
// place the arrows again and bring the current tab back into view.
void PageControl::SettleLayout()
{
    const QStyleOptionTabWidgetFrame option = FrameOption();
    strip->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this));
    stack->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this));
    // The row itself stays as it is; what shows of it may not.
    placeButtons = true;
    bringCurrentIntoView = true;
    strip->update();
    update();
}

// The page area is at least 200 by 100, or the current page's hint if larger, plus the frame on
// both sides and the strip.
QSize PageControl::sizeHint() const
{
    const QStyleOptionTabWidgetFrame option = FrameOption();
    QSize page(200, 100);
    if (QWidget *shown = currentWidget())
        page = page.expandedTo(shown->sizeHint());
    const int frame = 2 * option.lineWidth;
    return {page.width() + frame, page.height() + frame + StripHeight()};
}

// Room for both arrows and the frame; the page itself may shrink to nothing.
QSize PageControl::minimumSizeHint() const
{
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return {ScrollButtonWidth() * 2 + frame, StripHeight() + frame};
}

void PageControl::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option = FrameOption();
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

void PageControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SettleLayout();
}

// The keypad flag is dropped so that the keypad's PgUp and PgDn count too; these keys wrap round
// the ends, unlike the strip's arrow keys. Other keys go on to the parent.
void PageControl::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and Ctrl+PgDn go round the shown tabs, as in a tabbed dialog.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers.testFlag(Qt::ControlModifier)) {
        if ((key == Qt::Key_Tab && !modifiers.testFlag(Qt::ShiftModifier)) || key == Qt::Key_PageDown) {
            SelectNextVisible(1, true);
            return;
        }
        if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && modifiers.testFlag(Qt::ShiftModifier)) ||
            key == Qt::Key_PageUp) {
            SelectNextVisible(-1, true);
            return;
        }
    }
    event->ignore();
}

// Font and style set every size, so the cached strip height and every tab width are measured again
// before the base class sees the change.
void PageControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        stripHeight = -1;
        for (Tab &tab : tabs)
            tab.width = -1;
        InvalidateTabsFrom(0);
        SettleLayout();
    }
    QWidget::changeEvent(event);
}

// The index is the stack's, which matches the tab list until the erase below. The tab's shortcut
// is released and the first tab in view shifts down with the rest.
void PageControl::PageRemoved(int index)
{
    if (!ValidIndex(index))
        return;
    if (tabs[index].shortcutId != 0)
        strip->releaseShortcut(tabs[index].shortcutId);
    if (tabs[index].visible)
        --visibleCount;
    tabs.erase(tabs.begin() + index);
    if (firstShown > index)
        --firstShown;
    InvalidateTabsFrom(index);
    if (visibleCount == 0)
        SettleLayout();
    // The same page stays current under an index one lower, which is announced.
    if (index < current) {
        --current;
        stack->setCurrentIndex(current);
        emit currentChanged(current);
        return;
    }
    if (index != current)
        return;
    // The tab after the removed one takes its place, else the one before.
    current = -1;
    int next = NextVisible(index, 1, false);
    if (next < 0)
        next = NextVisible(index - 1, -1, false);
    if (next >= 0)
        setCurrentIndex(next);
    else
        emit currentChanged(-1);
}

// Several edits before the next layout merge into one pass from the earliest changed tab.
void PageControl::InvalidateTabsFrom(int index)
{
    dirtyFrom = std::min(dirtyFrom, index);
    // A tab that grows, comes or goes can push the current one out of view,
    // or make the row scroll and the arrows cover it.
    bringCurrentIntoView = true;
    strip->update();
}

// dirtyFrom at the integer maximum means clean; with no flag raised either, nothing is done.
void PageControl::LayOutTabs()
{
    if (dirtyFrom > count() && !placeButtons && !bringCurrentIntoView)
        return;
    placeButtons = false;
    // Tabs before the first changed one keep their places, so that pages
    // added one at a time are each laid out once. Where tabs at the end
    // went, the first changed one is one past the last: only the row's
    // width changes.
    if (dirtyFrom <= count()) {
        // A hidden tab gets the left edge it would have but adds no width, so edges never decrease
        // along the row, which tabAt's halving relies on. Widths 50 and 60 give edges 0 and 50 and
        // a row of 110.
        int left = 0;
        if (dirtyFrom > 0) {
            const Tab &before = tabs[dirtyFrom - 1];
            left = before.left + (before.visible ? before.width : 0);
        }
        for (int index = dirtyFrom; index < count(); ++index) {
            Tab &tab = tabs[index];
            tab.left = left;
            if (!tab.visible)
                continue;
            if (tab.width < 0)
                tab.width = TabWidth(tab.text);
            left += tab.width;
        }
        rowWidth = left;
    }
    // All flags are cleared before the calls below, which reach AvailableStripWidth and so
    // LayOutTabs again: the early return then ends that recursion.
    dirtyFrom = std::numeric_limits<int>::max();
    const bool scrolls = rowWidth > strip->width();
    const int buttonWidth = ScrollButtonWidth();
    // The arrows sit together at the strip's right end, left arrow first.
    leftButton->setGeometry(strip->width() - 2 * buttonWidth, 0, buttonWidth, strip->height());
    rightButton->setGeometry(strip->width() - buttonWidth, 0, buttonWidth, strip->height());
    leftButton->setVisible(scrolls);
    rightButton->setVisible(scrolls);
    if (!scrolls)
        firstShown = 0;
    // This keeps the first shown tab in range after tabs at the end were removed.
    firstShown = std::clamp(firstShown, 0, std::max(count() - 1, 0));
    if (bringCurrentIntoView) {
        // Cleared before ScrollToShow, which calls back into LayOutTabs, or it would recurse
        // without end.
        bringCurrentIntoView = false;
        ScrollToShow(current);
    }
    if (scrolls) {
        // No room left at the row's end while tabs before it are out of
        // view, as after the strip has grown.
        const int available = AvailableStripWidth();
        // Tabs are taken back into view while the rest of the row still fits: with 200 available
        // and a row 300 wide, a tab at 120 leaves 180 and comes back; one at 40 leaves 260 and
        // stops it.
        for (int before = NextVisible(firstShown - 1, -1, false);
             before >= 0 && rowWidth - tabs[before].left <= available; before = NextVisible(firstShown - 1, -1, false))
            firstShown = before;
    }
    UpdateScrollButtons();
}

// The & is not counted in the width, as the caption is drawn with the letter underlined; the
// height is passed only because the style sizes from both.
int PageControl::TabWidth(const QString &text) const
{
    // As a tab bar sizes its tabs: the text and the style's spacing around it.
    QStyleOptionTab option;
    option.initFrom(strip);
    option.shape = QTabBar::RoundedNorth;
    option.text = text;
    const int horizontalSpace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, strip);
    const int verticalSpace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, strip);
    const QFontMetrics metrics = fontMetrics();
    const QSize contents(metrics.size(Qt::TextShowMnemonic, text).width() + horizontalSpace,
                         metrics.height() + verticalSpace);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, strip).width();
}

// No shown tab means no strip. The height is measured once, with no text, as it is the same for
// every tab, and holds until a font or style change resets it.
int PageControl::StripHeight() const
{
    if (visibleCount == 0)
        return 0;
    if (stripHeight < 0) {
        QStyleOptionTab option;
        option.initFrom(strip);
        option.shape = QTabBar::RoundedNorth;
        const int horizontalSpace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, strip);
        const int verticalSpace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, strip);
        const QSize contents(horizontalSpace, fontMetrics().height() + verticalSpace);
        stripHeight = style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, strip).height();
    }
    return stripHeight;
}

int PageControl::ScrollButtonWidth() const
{
    return style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, strip);
}

// When the row scrolls, the arrows take their width from the strip: a 300-pixel strip with
// 20-pixel buttons leaves 260, never below zero.
int PageControl::AvailableStripWidth() const
{
    const_cast<PageControl *>(this)->LayOutTabs();
    if (rowWidth > strip->width())
        return std::max(strip->width() - 2 * ScrollButtonWidth(), 0);
    return strip->width();
}

// The row is scrolled to the left edge of the first tab in view; with no tabs the offset is zero.
int PageControl::ScrollOffset() const
{
    return ValidIndex(firstShown) ? tabs[firstShown].left : 0;
}

// Steps pass over hidden tabs and stop at the row's ends without wrapping.
void PageControl::ScrollBy(int steps)
{
    LayOutTabs();
    const int next = NextVisible(firstShown + steps, steps, false);
    if (next < 0)
        return;
    // Not past the point where the last tab is at the right edge.
    if (steps > 0 && rowWidth - ScrollOffset() <= AvailableStripWidth())
        return;
    firstShown = next;
    UpdateScrollButtons();
    strip->update();
}

// A tab left of the view becomes the first shown. For one to the right, tabs leave the view one at
// a time until its right edge fits; a tab wider than the view ends up first and is clipped.
void PageControl::ScrollToShow(int index)
{
    if (!ValidIndex(index) || !tabs[index].visible)
        return;
    if (index < firstShown) {
        firstShown = index;
        return;
    }
    const int available = AvailableStripWidth();
    const int right = tabs[index].left + tabs[index].width;
    while (firstShown < index && right - ScrollOffset() > available) {
        const int next = NextVisible(firstShown + 1, 1, false);
        if (next < 0)
            break;
        firstShown = next;
    }
}

// Left is enabled once the row is scrolled at all, right while the row's end lies beyond the view.
void PageControl::UpdateScrollButtons()
{
    leftButton->setEnabled(ScrollOffset() > 0);
    rightButton->setEnabled(rowWidth - ScrollOffset() > AvailableStripWidth());
}

// At most every tab is looked at once, starting at from and moving by step. Without wrap, leaving
// the range gives -1; with wrap and 4 tabs, -1 becomes 3 and 4 becomes 0. -1 also when no tab is
// shown.
int PageControl::NextVisible(int from, int step, bool wrap) const
{
    const int total = count();
    if (total == 0)
        return -1;
    int index = from;
    for (int looked = 0; looked < total; ++looked, index += step) {
        if (index < 0 || index >= total) {
            if (!wrap)
                return -1;
            index = (index + total) % total;
        }
        if (tabs[index].visible)
            return index;
    }
    return -1;
}

void PageControl::SelectNextVisible(int step, bool wrap)
{
    // With no current tab (-1) and step 1 the search starts at the first tab.
    const int next = NextVisible(current + step, step, wrap);
    if (next >= 0)
        setCurrentIndex(next);
}

// An id that belongs to no tab is ignored.
void PageControl::ShortcutPressed(int shortcutId)
{
    for (int index = 0; index < count(); ++index) {
        if (tabs[index].shortcutId == shortcutId) {
            setCurrentIndex(index);
            return;
        }
    }
}

// The old shortcut is released first so that a changed caption does not leave its former letter
// active; a hidden tab's new one starts disabled.
void PageControl::GrabMnemonic(Tab &tab)
{
    if (tab.shortcutId != 0)
        strip->releaseShortcut(tab.shortcutId);
    tab.shortcutId = 0;
    // Only a caption with an & has a mnemonic; the others cost nothing.
    if (tab.text.contains(QLatin1Char('&')))
        tab.shortcutId = strip->grabShortcut(QKeySequence::mnemonic(tab.text));
    if (tab.shortcutId != 0 && !tab.visible)
        strip->setShortcutEnabled(tab.shortcutId, false);
}

// The tab list's size, which matches the stack's page count.
bool PageControl::ValidIndex(int index) const
{
    return index >= 0 && index < count();
}
