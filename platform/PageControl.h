#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QStackedWidget;
class QStyleOptionTabWidgetFrame;
class QToolButton;
class TabStrip;

// A page control for pages made in numbers: a strip of tabs over a stack of
// pages, drawn with the style's tab-widget pieces so that it looks like
// QTabWidget and answers to the same calls. Its tabs are a plain list that is
// measured only when the strip is painted or asked for a tab's place, so
// adding a page costs the same however many there are; QTabBar lays out and
// hit-tests all its tabs on every insert, which made a style sheet of many
// pages take a time that grew with the square of their number.
class PageControl : public QWidget {
    Q_OBJECT

public:
    explicit PageControl(QWidget *parent = nullptr);
    ~PageControl() override;

    // The page is reparented to the control; the first page becomes current.
    int addTab(QWidget *page, const QString &text);
    // Takes the page off the control without deleting it. A page that is
    // deleted leaves the control by itself.
    void removeTab(int index);
    int count() const;
    QWidget *widget(int index) const;
    int indexOf(const QWidget *page) const;

    QString tabText(int index) const;
    void setTabText(int index, const QString &text);
    // A hidden tab keeps its place and its page; hiding the current one
    // makes the next shown tab current, or the one before it.
    bool isTabVisible(int index) const;
    void setTabVisible(int index, bool visible);

    int currentIndex() const;
    QWidget *currentWidget() const;

    // Where the tab is drawn in the strip; empty for a hidden tab or one
    // scrolled out of view.
    QRect tabRect(int index) const;
    int tabAt(const QPoint &position) const;
    QWidget *tabStrip() const;

    // Places the strip and the page area for the control's present size,
    // also while it is hidden and gets no resize events, so that a page
    // built before it is shown can be measured.
    void SettleLayout();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget *page);

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TabStrip;

    struct Tab {
        QString text;
        int left = 0;   // in the strip's whole row, scrolling aside
        int width = -1; // measured when first laid out
        int shortcutId = 0;
        bool visible = true;
    };

    void PageRemoved(int index);
    void InvalidateTabsFrom(int index);
    void LayOutTabs();
    int TabWidth(const QString &text) const;
    int StripHeight() const;
    int ScrollButtonWidth() const;
    int AvailableStripWidth() const;
    int ScrollOffset() const;
    QStyleOptionTabWidgetFrame FrameOption() const;
    void ScrollBy(int steps);
    void ScrollToShow(int index);
    void UpdateScrollButtons();
    int NextVisible(int from, int step, bool wrap) const;
    void SelectNextVisible(int step, bool wrap);
    void ShortcutPressed(int shortcutId);
    void GrabMnemonic(Tab &tab);
    bool ValidIndex(int index) const;

    QStackedWidget *stack = nullptr;
    TabStrip *strip = nullptr;
    QToolButton *leftButton = nullptr;
    QToolButton *rightButton = nullptr;
    std::vector<Tab> tabs;
    int current = -1;
    int visibleCount = 0;
    // The row is laid out when it is drawn or hit, from the first tab that
    // changed since.
    int dirtyFrom = 0;
    bool placeButtons = true;
    bool bringCurrentIntoView = false;
    int rowWidth = 0;
    mutable int stripHeight = -1;
    int firstShown = 0; // the tab at the strip's left edge
};
