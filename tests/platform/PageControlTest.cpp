#include "platform/PageControl.h"

#include "TestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class PageControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(600, 400);
        pages = new PageControl(host.get());
        pages->setGeometry(0, 0, 600, 400);
    }

    void AddPages(const std::vector<QString> &captions)
    {
        for (const QString &caption : captions)
            pages->addTab(new QWidget(), caption);
    }

    QPoint CentreOf(int index) const { return pages->tabRect(index).center(); }

    std::unique_ptr<QWidget> host;
    PageControl *pages = nullptr;
};

TEST_F(PageControlTest, FirstPageBecomesCurrentAndTheOthersWait)
{
    QSignalSpy changes(pages, &PageControl::currentChanged);
    EXPECT_EQ(pages->currentIndex(), -1);
    auto *first = new QWidget();
    auto *second = new QWidget();
    EXPECT_EQ(pages->addTab(first, "Serial"), 0);
    EXPECT_EQ(pages->addTab(second, "Keyboard"), 1);
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(pages->currentWidget(), first);
    EXPECT_EQ(pages->widget(1), second);
    EXPECT_EQ(pages->indexOf(second), 1);
    EXPECT_EQ(pages->tabText(1), "Keyboard");
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 0);
    pages->setTabText(1, "USB");
    EXPECT_EQ(pages->tabText(1), "USB");
    EXPECT_EQ(pages->tabText(5), QString());
}

// Which tab is current after tabs are hidden and shown again, as a tab
// widget chooses it.
TEST_F(PageControlTest, HidingAndShowingChoosesTheCurrentTabAsATabWidget)
{
    struct Step {
        int index;
        bool visible;
    };
    struct Row {
        const char *name;
        int current;
        std::vector<Step> steps;
        int expected;
    };
    const std::vector<Row> rows = {
        {"HidingCurrentTakesTheNext", 1, {{1, false}}, 2},
        {"HidingTheLastTakesTheOneBefore", 3, {{3, false}}, 2},
        {"SkipsHiddenOnesAfter", 1, {{2, false}, {1, false}}, 3},
        {"HidingAnotherLeavesCurrent", 1, {{3, false}}, 1},
        {"AllHiddenLeavesCurrentWhereItWas", 0, {{1, false}, {2, false}, {3, false}, {0, false}}, 0},
        {"ShownTabTakesTheHiddenCurrentsPlace", 0, {{1, false}, {2, false}, {3, false}, {0, false}, {2, true}}, 2},
        {"ShowingWithAShownCurrentLeavesIt", 0, {{2, false}, {2, true}}, 0},
        {"ShowingTheHiddenCurrentAgainKeepsIt", 0, {{1, false}, {2, false}, {3, false}, {0, false}, {0, true}}, 0},
    };
    for (const Row &row : rows) {
        SetUp();
        AddPages({"A", "B", "C", "D"});
        pages->setCurrentIndex(row.current);
        for (const Step &step : row.steps)
            pages->setTabVisible(step.index, step.visible);
        EXPECT_EQ(pages->currentIndex(), row.expected) << row.name;
        EXPECT_EQ(pages->currentWidget(), pages->widget(row.expected)) << row.name;
        // The current page shows exactly while its tab does.
        EXPECT_EQ(pages->currentWidget()->isHidden(), !pages->isTabVisible(row.expected)) << row.name;
    }
}

TEST_F(PageControlTest, DeletedPageTakesItsTabAlong)
{
    AddPages({"A", "B", "C"});
    QWidget *last = pages->widget(2);
    pages->setCurrentIndex(1);
    QSignalSpy changes(pages, &PageControl::currentChanged);
    delete pages->widget(1);
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(1), "C");
    // The tab after the one that went is current, and shown.
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(pages->currentWidget(), last);
    // A tab going before the current one moves it, and says so.
    delete pages->widget(0);
    EXPECT_EQ(pages->currentIndex(), 0);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).toInt(), 0);
    EXPECT_EQ(pages->tabText(0), "C");
    QWidget *kept = pages->widget(0);
    pages->removeTab(0);
    EXPECT_EQ(pages->count(), 0);
    EXPECT_EQ(pages->currentIndex(), -1);
    delete kept;
    // Pages freed after the control do not reach back into it.
    AddPages({"X"});
    QPointer<QWidget> survivor = pages->widget(0);
    delete pages;
    EXPECT_TRUE(survivor.isNull());
}

TEST_F(PageControlTest, ClickingATabMakesItCurrent)
{
    AddPages({"Serial", "Keyboard Wedge", "USB"});
    pages->setTabVisible(1, false);
    host->show();
    EXPECT_TRUE(pages->tabRect(1).isEmpty());
    // The shown tabs follow each other without a gap or an overlap.
    EXPECT_EQ(pages->tabRect(2).left(), pages->tabRect(0).right() + 1);
    QTest::mouseClick(pages->tabStrip(), Qt::LeftButton, {}, CentreOf(2));
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_TRUE(pages->widget(2)->isVisible());
    EXPECT_FALSE(pages->widget(0)->isVisible());
    QTest::mouseClick(pages->tabStrip(), Qt::RightButton, {}, CentreOf(0));
    EXPECT_EQ(pages->currentIndex(), 2);
    // Past the last tab there is no tab to click.
    const QPoint beyond(pages->tabRect(2).right() + 5, CentreOf(2).y());
    EXPECT_EQ(pages->tabAt(beyond), -1);
    QTest::mouseClick(pages->tabStrip(), Qt::LeftButton, {}, CentreOf(0));
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST_F(PageControlTest, KeysMoveAlongTheShownTabs)
{
    AddPages({"A", "B", "C", "D"});
    pages->setTabVisible(2, false);
    host->show();
    QTest::keyClick(pages->tabStrip(), Qt::Key_Right);
    EXPECT_EQ(pages->currentIndex(), 1);
    QTest::keyClick(pages->tabStrip(), Qt::Key_Right);
    EXPECT_EQ(pages->currentIndex(), 3);
    QTest::keyClick(pages->tabStrip(), Qt::Key_Right); // no way round with arrows
    EXPECT_EQ(pages->currentIndex(), 3);
    QTest::keyClick(pages->widget(3), Qt::Key_Tab, Qt::ControlModifier); // round with Ctrl+Tab
    EXPECT_EQ(pages->currentIndex(), 0);
    QTest::keyClick(pages->widget(0), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 3);
    QTest::keyClick(pages->tabStrip(), Qt::Key_Left);
    EXPECT_EQ(pages->currentIndex(), 1);
}

TEST_F(PageControlTest, MoreTabsThanRoomScrollTheStrip)
{
    std::vector<QString> captions;
    for (int number = 0; number < 60; ++number)
        captions.push_back(QString("Page %1").arg(number));
    AddPages(captions);
    host->show();
    const auto buttons = pages->tabStrip()->findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 2);
    QToolButton *left = buttons[0]->arrowType() == Qt::LeftArrow ? buttons[0] : buttons[1];
    QToolButton *right = left == buttons[0] ? buttons[1] : buttons[0];
    pages->tabRect(0); // lays the row out
    EXPECT_TRUE(left->isVisible());
    EXPECT_FALSE(left->isEnabled());
    EXPECT_TRUE(right->isEnabled());
    EXPECT_FALSE(pages->tabRect(0).isEmpty());
    EXPECT_TRUE(pages->tabRect(59).isEmpty());

    // The current tab is brought into view, wholly, left of the buttons.
    pages->setCurrentIndex(59);
    const QRect last = pages->tabRect(59);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LE(last.right(), left->geometry().left());
    EXPECT_TRUE(pages->tabRect(0).isEmpty());
    EXPECT_FALSE(right->isEnabled());
    QTest::mouseClick(pages->tabStrip(), Qt::LeftButton, {}, CentreOf(59));
    EXPECT_EQ(pages->currentIndex(), 59);
    // Widened, the row leaves no room at its end for a tab that is out of
    // view at its start (the captions' digits are all as wide).
    pages->resize(900, 400);
    const QRect widened = pages->tabRect(59);
    ASSERT_FALSE(widened.isEmpty());
    EXPECT_LT(left->geometry().left() - widened.right() - 1, widened.width());
    EXPECT_TRUE(pages->tabRect(0).isEmpty());
    pages->resize(600, 400);

    left->click();
    EXPECT_TRUE(right->isEnabled());
    for (int step = 0; step < 100; ++step)
        left->click();
    EXPECT_FALSE(pages->tabRect(0).isEmpty());
    EXPECT_EQ(pages->tabRect(0).left(), 0);
    EXPECT_EQ(pages->currentIndex(), 59);

    // With the tabs at the end gone the rest fit, and the arrows go.
    while (pages->count() > 3)
        delete pages->widget(pages->count() - 1);
    EXPECT_FALSE(pages->tabRect(2).isEmpty());
    EXPECT_FALSE(left->isVisible());
    // A tab before the current one grows past the room: the current tab
    // stays in view, left of the arrows.
    pages->setCurrentIndex(2);
    pages->tabRect(2);
    pages->setTabText(0, QString(200, QLatin1Char('W')));
    const QRect current = pages->tabRect(2);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_TRUE(left->isVisible());
    EXPECT_LE(current.right(), left->geometry().left());
}

TEST_F(PageControlTest, MnemonicSelectsItsTab)
{
    AddPages({"&Serial", "&Keyboard", "Plain"});
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get(), WaitWithoutLimitMs));
    QTest::keyClick(host.get(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    // A hidden tab's mnemonic does nothing.
    pages->setTabVisible(0, false);
    QTest::keyClick(host.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    pages->setTabVisible(0, true);
    QTest::keyClick(host.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(pages->currentIndex(), 0);
}

// The strip and the page area fall where a tab widget puts its tab bar and
// its pages, and the tabs are as wide as a tab bar makes them, so the page
// layout measured on a page is the same as with a tab widget; and the two
// look the same, pixel for pixel.
TEST_F(PageControlTest, LaidOutAndDrawnAsATabWidget)
{
    QFont font("Arial");
    font.setPointSize(8);
    QTabWidget reference(host.get());
    reference.setGeometry(0, 0, 600, 400);
    reference.setFont(font);
    pages->setFont(font);
    const std::vector<QString> captions = {"Standard Interfaces", "Serial Host", "&Data Format", "Beeper"};
    for (const QString &caption : captions) {
        reference.addTab(new QWidget(), caption);
        pages->addTab(new QWidget(), caption);
    }
    reference.setCurrentIndex(1);
    pages->setCurrentIndex(1);
    host->show();
    QApplication::processEvents();
    auto *referencePages = reference.findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    auto *ownPages = pages->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(referencePages, nullptr);
    ASSERT_NE(ownPages, nullptr);
    EXPECT_EQ(ownPages->geometry(), referencePages->geometry());
    EXPECT_EQ(pages->tabStrip()->geometry().topLeft(), reference.tabBar()->geometry().topLeft());
    EXPECT_EQ(pages->tabStrip()->height(), reference.tabBar()->height());
    for (int index = 0; index < static_cast<int>(captions.size()); ++index)
        EXPECT_EQ(pages->tabRect(index).width(), reference.tabBar()->tabRect(index).width()) << index;
    EXPECT_TRUE(pages->grab().toImage() == reference.grab().toImage());
}

} // namespace
