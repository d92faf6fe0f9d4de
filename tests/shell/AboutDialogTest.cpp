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
    // A dialog border with its caption and no caption buttons: the window
    // manager's caption row is the only one, the strip below holds the
    // box's own buttons.
    const Qt::WindowFlags flags = about.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(about.ui->PrintFileToolBar->geometry(), QRect(0, 0, 302, 25));
    EXPECT_EQ(about.size(), QSize(302, 183));

    about.show();
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_TRUE(about.isVisible());
    QTest::keyClick(about.ui->CancelToolButton, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());

    about.show();
    about.ui->CancelToolButton->click();
    EXPECT_FALSE(about.isVisible());
}

} // namespace
