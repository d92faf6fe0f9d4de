#include "ElementTestSupport.h"

#include "elements/Label.h"
#include "elements/Page.h"
#include "platform/ScrollBox.h"

#include <gtest/gtest.h>

#include "platform/PageControl.h"
#include <QLabel>

namespace {

TEST(Page, MainTabHasNoControlButACaption)
{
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
    PageControl pageControl(&host);
    pageControl.setGeometry(0, 0, 1000, 600);
    auto *standardInterfaces = new QWidget();
    pageControl.addTab(standardInterfaces, "Standard Interfaces");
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
    EXPECT_GT(page.GetScrollBox()->width(), 900);
}

TEST(Page, FreeingThePageRemovesItsTab)
{
    HostWindow host;
    PageControl pageControl(&host);
    auto *page = new Page(&host, &pageControl);
    EXPECT_EQ(pageControl.count(), 1);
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
    EXPECT_EQ(label.GetControl()->width(), label.GetControl()->sizeHint().width());
    EXPECT_EQ(label.GetControl()->geometry().topLeft(), QPoint(10, 54));
    EXPECT_EQ(label.GetControl()->toolTip(), "Note");
    EXPECT_EQ(label.GetCaption(), "");
    label.SetEnabled(false);
    EXPECT_TRUE(label.IsEnabled()); // enbld has no effect on a label
}

} // namespace
