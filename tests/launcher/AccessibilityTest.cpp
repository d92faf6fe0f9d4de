// The launcher's window, its Info menu and its About box as a screen reader
// or a test robot finds them through the accessibility tree.
#include "TSelectProductForm.h"
#include "TStdAboutBox.h"

#include "AccessibilityCheck.h"
#include "LauncherTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

class LauncherAccessibilityTest : public LauncherWindowTest {
protected:
    void SetUp() override
    {
        LauncherWindowTest::SetUp();
        WriteProductList("%VERSION1.2\r\nPellwick Sarnet LX-40|SarnetLX40|0\r\nSupport|%PRODUCTINFO|2\r\n");
        form->show();
        QApplication::processEvents();
    }
};

TEST_F(LauncherAccessibilityTest, EveryControlOfBothWindowsHasANameAndARole)
{
    for (QWidget *window : std::initializer_list<QWidget *>{form, StdAboutBox}) {
        window->show();
        QApplication::processEvents();
        const AccessibilityReport report = CheckWindowAccessibility(window);
        EXPECT_TRUE(report.failures.empty()) << ControlName(window) << FailureLines(report.failures);
        // OK, Exit, Info and the product list; the About box's OK.
        EXPECT_GE(report.controlsChecked, window == form ? 4 : 1) << ControlName(window);
    }
    StdAboutBox->hide();
}

TEST_F(LauncherAccessibilityTest, TheInfoMenuIsInTheTreeWhileItIsOpen)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, WaitWithoutLimitMs));
    QTest::mouseClick(form->findChild<QPushButton *>("btnInfo"), Qt::LeftButton);
    QMenu *menu = WaitForOpenMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> failures = CheckOpenMenu(menu, form);
    EXPECT_TRUE(failures.empty()) << FailureLines(failures);
    EXPECT_EQ(SpokenMenuItems(menu), (QStringList{"About Quillet", "Supported Product Info"}));
    // Nothing else, not even a separator.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(menu)->childCount(), 2);
    menu->hide();
}

} // namespace
