/*
 * Builds the about box and checks its fixed texts, disabled help button, tool-bar geometry and
 * size, then that Return leaves it shown while Escape or a click on the cancel button hides it.
 */
#include "shell/TAboutDialogForm.h"

#include "ui_TAboutDialogForm.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutDialogTest, EscapeAndCancelCloseTheBoxNothingElseDoes)
{
    TAboutDialogForm about;
    EXPECT_EQ(about.windowTitle(), "Quillet");
    EXPECT_EQ(about.ui->ProductName->text(), "Quillet  Configuration  Manager");
    EXPECT_EQ(about.ui->Version->text(), "Version 2.7.0.0");
    EXPECT_FALSE(about.ui->HelpToolButton->isEnabled());
    EXPECT_EQ(about.ui->PrintFileToolBar->geometry(), QRect(0, 0, 302, 25));
    EXPECT_EQ(about.size(), QSize(302, 183));

    about.show();
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_TRUE(about.isVisible());
    QTest::keyClick(about.ui->CancelToolButton, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());

    // Shown again because Escape already hid it; the click must close a visible box.
    about.show();
    about.ui->CancelToolButton->click();
    EXPECT_FALSE(about.isVisible());
}

} // namespace
