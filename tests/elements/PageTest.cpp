/*
 * Tests Page in its two forms: the main-tab heading built without widgets, and a page that adds a
 * tab sheet with a filling scroll box to a QTabWidget. Further tests check that Tab moves between
 * settings in two blocks past their scroll boxes, that freeing a page removes its tab, and how the
 * Label element sizes itself and treats caption, help and enabling. Blocks and check boxes are
 * parented to scroll-box clients in the order a style sheet builds them.
 */
#include "ElementTestSupport.h"
#include "TestSupport.h"

#include "elements/Block.h"
#include "elements/CheckBox.h"
#include "elements/Label.h"
#include "elements/Page.h"
#include "platform/ScrollBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Page, MainTabHasNoControlButACaption)
{
    // A page built with no arguments has no tab sheet or scroll box but still keeps a caption.
    Page heading;
    EXPECT_EQ(heading.GetType(), "main-tab");
    EXPECT_EQ(heading.GetScrollBox(), nullptr);
    EXPECT_EQ(heading.GetTabSheet(), nullptr);
    heading.SetCaption("Com Options");
    EXPECT_EQ(heading.GetCaption(), "Com Options");
}

TEST(Page, SheetComesAfterTheTabsThePageControlHas)
{
    HostWindow host;
    QTabWidget pageControl(&host);
    pageControl.setGeometry(0, 0, 1000, 600);
    auto *standardInterfaces = new QWidget();
    pageControl.addTab(standardInterfaces, "Standard Interfaces");
    // A hidden tab is already there, so the new sheet must go after it at index 1 and still be
    // visible itself.
    pageControl.setTabVisible(0, false);
    host.show();

    Page page(&host, &pageControl);
    EXPECT_EQ(page.GetType(), "page");
    ASSERT_EQ(pageControl.count(), 2);
    EXPECT_EQ(pageControl.widget(1), page.GetTabSheet());
    EXPECT_EQ(pageControl.tabText(1), ""); // no caption yet
    page.SetCaption("Interface");
    EXPECT_EQ(pageControl.tabText(1), "Interface");
    EXPECT_EQ(page.GetCaption(), "Interface");
    EXPECT_TRUE(pageControl.isTabVisible(1));
    // The scroll box fills the sheet at once, so the page layout can use
    // its width.
    EXPECT_EQ(page.GetScrollBox()->parentWidget(), page.GetTabSheet());
    EXPECT_EQ(page.GetScrollBox()->geometry(), page.GetTabSheet()->rect());
    // The page control is 1000 wide, so a width above 900 shows the box took the sheet's size.
    EXPECT_GT(page.GetScrollBox()->width(), 900);
}

// The scroll boxes of a page and of its blocks are no tab stops: Tab goes
// from a setting in one block to the setting in the next.
TEST(Page, TabGoesFromSettingToSettingPastTheScrollBoxes)
{
    HostWindow host;
    host.resize(1000, 600);
    QTabWidget pageControl(&host);
    pageControl.setGeometry(0, 0, 1000, 600);
    Page page(&host, &pageControl);
    QWidget *pageClient = page.GetScrollBox()->Client();
    // Made in the order a style sheet makes them.
    Block first(&host, pageClient, 100, 25, 390, 130);
    CheckBox firstCheck(&host, first.GetScrollBox()->Client(), 10, 10, 20);
    Block second(&host, pageClient, 500, 25, 390, 130);
    CheckBox secondCheck(&host, second.GetScrollBox()->Client(), 10, 10, 20);
    host.show();
    host.activateWindow();
    // Key focus only moves inside an active window, so the test waits until the host is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host, WaitWithoutLimitMs));
    firstCheck.GetControl()->setFocus();
    // Lets pending events run so the focus change has happened before it is checked.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), firstCheck.GetControl());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), secondCheck.GetControl())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
}

TEST(Page, FreeingThePageRemovesItsTab)
{
    HostWindow host;
    QTabWidget pageControl(&host);
    auto *page = new Page(&host, &pageControl);
    EXPECT_EQ(pageControl.count(), 1);
    // Freeing the page removes its tab from the control.
    delete page;
    EXPECT_EQ(pageControl.count(), 0);
}

TEST(Label, TextSizesTheControlAndHasNoCaptionForReaders)
{
    HostWindow host;
    Label label(&host, &host, 10, 54, 20);
    EXPECT_EQ(label.GetType(), "");
    label.SetCaption("Applies to all interfaces");
    label.SetHelp("Note");
    EXPECT_EQ(label.GetControl()->text(), "Applies to all interfaces");
    // The width follows the text's size hint, so a longer text widens the label.
    EXPECT_EQ(label.GetControl()->width(), label.GetControl()->sizeHint().width());
    EXPECT_EQ(label.GetControl()->geometry().topLeft(), QPoint(10, 54));
    EXPECT_EQ(label.GetControl()->toolTip(), "Note");
    // The text is shown, yet GetCaption stays empty: a label gives no caption for readers.
    EXPECT_EQ(label.GetCaption(), "");
    label.SetEnabled(false);
    EXPECT_TRUE(label.IsEnabled()); // enbld has no effect on a label
}

} // namespace
