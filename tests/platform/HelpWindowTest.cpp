#include "platform/HelpWindow.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const char HelpText[] = "; comment line\n"
                        "[1] Contents\r\n"
                        "Welcome.\n"
                        "[23] File Info\n"
                        "The file name.\n"
                        "Second line.\n"
                        "[2] Overview\n";

TEST(HelpWindowTest, LoadsTheTopicOfAContextNumber)
{
    TempDir folder;
    WriteFile(folder.File("QUILLET.HLP"), HelpText);
    struct Row {
        int context;
        Platform::HelpResult result;
        const char *title;
        const char *text;
    };
    const Row rows[] = {
        {1, Platform::HelpResult::Shown, "Contents", "Welcome.\n"},
        {23, Platform::HelpResult::Shown, "File Info", "The file name.\nSecond line.\n"},
        {2, Platform::HelpResult::Shown, "Overview", ""},
        {26, Platform::HelpResult::NoTopic, "", ""},
    };
    for (const Row &row : rows) {
        Platform::HelpTopic topic;
        EXPECT_EQ(Platform::LoadHelpTopic(folder.File("QUILLET.HLP"), row.context, topic), row.result) << row.context;
        EXPECT_EQ(topic.title, row.title);
        EXPECT_EQ(topic.text, row.text);
    }
    Platform::HelpTopic topic;
    EXPECT_EQ(Platform::LoadHelpTopic(folder.File("missing.HLP"), 1, topic), Platform::HelpResult::NoFile);
}

TEST(HelpWindowTest, MissingFileOrTopicGivesAClearMessage)
{
    TempDir folder;
    WriteFile(folder.File("QUILLET.HLP"), HelpText);
    ScriptedDialogs dialogs;

    Platform::SetHelpFile(folder.File("QUILLET.HLP"));
    EXPECT_EQ(Platform::ShowHelpContext(23), Platform::HelpResult::Shown);
    ASSERT_NE(Platform::HelpBrowser(), nullptr);
    EXPECT_TRUE(Platform::HelpBrowser()->toPlainText().contains("Second line."));
    EXPECT_TRUE(dialogs.Messages().empty());

    EXPECT_EQ(Platform::ShowHelpContext(99), Platform::HelpResult::NoTopic);
    Platform::SetHelpFile(folder.File("gone.HLP"));
    EXPECT_EQ(Platform::ShowHelpContext(1), Platform::HelpResult::NoFile);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_NE(dialogs.Messages()[0].text.find("context 99"), std::string::npos);
    EXPECT_NE(dialogs.Messages()[1].text.find("gone.HLP"), std::string::npos);
}

// The help file of HelpText, with the help window closed.
class HelpWindowShownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(folder.File("QUILLET.HLP"), HelpText);
        Platform::SetHelpFile(folder.File("QUILLET.HLP"));
        if (Platform::HelpBrowser())
            Platform::HelpViewer()->hide();
    }

    TempDir folder;
    ScriptedDialogs dialogs;
};

TEST_F(HelpWindowShownTest, OpensCentredOnTheAskingWindowInAFixedPitchFont)
{
    QWidget asking;
    asking.setGeometry(40, 60, 900, 700);
    asking.show();
    asking.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&asking, WaitWithoutLimitMs));
    ASSERT_EQ(Platform::ShowHelpContext(1), Platform::HelpResult::Shown);
    QWidget *window = Platform::HelpViewer();
    // Centred within the few pixels of a frame the platform adds on showing.
    EXPECT_LE((window->frameGeometry().center() - asking.frameGeometry().center()).manhattanLength(), 6);
    // Columns aligned with blanks line up only in a fixed-pitch font.
    const QFontMetrics metrics(Platform::HelpBrowser()->font());
    EXPECT_EQ(metrics.horizontalAdvance("iiii    "), metrics.horizontalAdvance("MMMMWWWW"))
        << QFontInfo(Platform::HelpBrowser()->font()).family().toStdString();
    // Escape closes it, the one way out where no window manager draws a
    // title bar with a close button.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, WaitWithoutLimitMs));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    window->hide();
}

// A reader meets the help as a window named by its caption, and the topic's
// text inside it.
TEST_F(HelpWindowShownTest, AReaderFindsAWindowNamedByItsCaptionHoldingTheText)
{
    ASSERT_EQ(Platform::ShowHelpContext(23), Platform::HelpResult::Shown);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(Platform::HelpViewer());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Quillet Help - File Info");
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(Platform::HelpBrowser());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->parent()->object(), Platform::HelpViewer());
    EXPECT_EQ(text->text(QAccessible::Name), "Quillet Help - File Info");
    ASSERT_NE(text->textInterface(), nullptr);
    EXPECT_TRUE(text->textInterface()->text(0, text->textInterface()->characterCount()).contains("Second line."));
    Platform::HelpViewer()->hide();
}

// The caption names the topic after the window's own name, and a topic
// titled as the window is ("Quillet Help") or not at all is named once.
TEST_F(HelpWindowShownTest, CaptionNamesTheTopicAndTheWindowOnce)
{
    WriteFile(folder.File("QUILLET.HLP"), "[1] Quillet Help\nContents.\n[23] File Info Tab\nName.\n[5]\nUntitled.\n");
    const struct {
        int context;
        const char *caption;
    } rows[] = {{1, "Quillet Help"}, {23, "Quillet Help - File Info Tab"}, {5, "Quillet Help"}};
    for (const auto &row : rows) {
        ASSERT_EQ(Platform::ShowHelpContext(row.context), Platform::HelpResult::Shown) << row.context;
        EXPECT_EQ(Platform::HelpViewer()->windowTitle(), row.caption) << row.context;
    }
    Platform::HelpViewer()->hide();
}

// The demo working directory's help file answers every help context that
// the windows and dialogs open, so that no Help button there meets a
// "no topic" message.
TEST(HelpWindowTest, DemoHelpFileHasATopicForEveryContextTheProgramOpens)
{
    struct Row {
        int context;
        const char *openedBy;
    };
    const Row rows[] = {
        {1, "Help > Help Topics"},
        {2, "Help > Quillet Overview"},
        {3, "Quick Startup"},
        {12, "ADF Rule Move"},
        {18, "Save As"},
        {21, "F1 on ADF Rules"},
        {22, "F1 on Com Options"},
        {23, "F1 on File Info"},
        {24, "F1 on Other Settings"},
        {26, "F1 on Symbologies"},
        {27, "ADF rule action"},
        {28, "New File"},
        {29, "Open File"},
        {30, "Print"},
        {32, "Communicate"},
        {36, "ADF Rule Criteria"},
        {90, "Special character table"},
    };
    const std::string helpFile = std::string(QUILLET_SAMPLES_DIR) + "/HelpFiles/QUILLET.HLP";
    for (const Row &row : rows) {
        Platform::HelpTopic topic;
        EXPECT_EQ(Platform::LoadHelpTopic(helpFile, row.context, topic), Platform::HelpResult::Shown)
            << row.context << " " << row.openedBy;
        EXPECT_FALSE(topic.text.empty()) << row.context << " " << row.openedBy;
    }
}

// Help asked for from a modal dialog stays usable while the dialog is open,
// as a help viewer of its own would be: it scrolls, takes keys and closes.
TEST_F(HelpWindowShownTest, HelpFromAModalDialogIsNotBlockedByIt)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, WaitWithoutLimitMs));
    ASSERT_EQ(Platform::ShowHelpContext(1), Platform::HelpResult::Shown);
    QWidget *browser = Platform::HelpViewer();
    ASSERT_TRUE(browser->isVisible());
    // It takes the keyboard from the dialog, and Escape closes it.
    ASSERT_TRUE(QTest::qWaitFor([browser] { return QApplication::activeWindow() == browser; }, WaitWithoutLimitMs));
    QTest::keyClick(browser->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(browser->isVisible());
    dialog.hide();
    browser->hide();
}

} // namespace
