#include "shell/TMainForm.h"

#include "ui_TMainForm.h"

#include "adf/core/ADFBudget.h"
#include "adf/core/ADFRuleStore.h"
#include "elements/ControlList.h"
#include "files/TNewFileForm.h"
#include "files/TSaveAsForm.h"
#include "platform/Dialogs.h"
#include "platform/HelpWindow.h"
#include "platform/SingleInstance.h"
#include "shell/Startup.h"
#include "state/ChangeFlags.h"
#include "state/ProductGlobals.h"

#include "Contrast.h"
#include "DemoProduct.h"
#include "ProgramState.h"
#include "TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace {

const char HelpFileText[] = "[1] Contents\n"
                            "[2] Overview\n"
                            "[3] Quick Startup\n"
                            "[21] ADF Rules Tab\n"
                            "[22] Com Options Tab\n"
                            "[23] File Info Tab\n"
                            "[24] Other Settings Tab\n"
                            "[26] Symbologies Tab\n";

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        InstallDemoProduct(folder, sheetBody);
        WriteFile(BaseDir + HelpFolder + "QUILLET.HLP", HelpFileText);
    }

    void TearDown() override
    {
        // Frees the window, its Save As dialog and what its first
        // activation made.
        ResetProgramState();
        form = nullptr;
    }

    TMainForm &Form()
    {
        if (!form) {
            form = new TMainForm();
            MainForm = form;
            SaveAsForm = new TSaveAsForm(form);
        }
        return *form;
    }

    TempDir folder;
    std::string sheetBody = "; demo\r\n";
    TMainForm *form = nullptr;
    ScriptedDialogs dialogs;
};

TEST_F(MainFormTest, CaptionHelpFileAndPlatformAtCreation)
{
    // The platform flags are the window's to set, at its creation.
    ASSERT_FALSE(IsNTPlatform);
    ASSERT_FALSE(IsWin9xPlatform);
    TMainForm &main = Form();
    EXPECT_EQ(main.windowTitle(), "Quillet Demo Scanner");
    EXPECT_EQ(Platform::HelpFile(), folder.Path() + "/HelpFiles/QUILLET.HLP");
    EXPECT_TRUE(IsNTPlatform);
    EXPECT_FALSE(IsWin9xPlatform);
    EXPECT_EQ(main.OnlyOneQuilletMessage, Platform::RegisterWindowMessage("OnlyOneQuillet"));
    EXPECT_EQ(main.StatusPanelText(0), "Ready");
    EXPECT_FALSE(main.ui->ADFEditMenuItem->menuAction()->isEnabled());
    EXPECT_FALSE(main.DeleteFileToolButton->isEnabled());
    EXPECT_FALSE(main.ui->DeleteMenuItem->isEnabled());
}

TEST_F(MainFormTest, StandardInterfacesPageFollowsTheCorvaneKey)
{
    struct Row {
        const char *body;
        bool visible;
    };
    const Row rows[] = {{"corvaneenbld=1\r\n", true}, {"corvaneenbld=0\r\n", false}, {"; no key\r\n", true}};
    for (const Row &row : rows) {
        WriteFile(StyleSheetPath, WithTrailer(row.body));
        TMainForm main;
        const int index = main.ui->ComOptionsPageControl->indexOf(main.ui->CorvaneTabSheet);
        EXPECT_EQ(main.ui->ComOptionsPageControl->isTabVisible(index), row.visible) << row.body;
    }
}

TEST_F(MainFormTest, HiddenStandardInterfacesNeverStaysTheCurrentPage)
{
    // A generic sheet hides the Standard Interfaces tab, the first of the
    // Com Options pages; the sheet's own first page is then current, on
    // every path that shows Com Options.
    WriteFile(StyleSheetPath, WithTrailer("generic\r\ncorvaneenbld=0\r\ntab name=\"Com Options\"\r\n"
                                          "page caption=\"Serial Host\"\r\ngroup caption=\"Baud\"\r\n"
                                          "check caption=\"Fast\" param=1 index=1 print=C001VV\r\n"
                                          "page caption=\"Second\"\r\npage caption=\"Third\"\r\n"));
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();
    ASSERT_TRUE(main.FirstActivationDone());
    QTabWidget *pages = main.ui->ComOptionsPageControl;
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(main.ui->CorvaneTabSheet)));
    EXPECT_TRUE(pages->isTabVisible(pages->currentIndex()));
    EXPECT_EQ(pages->tabText(pages->currentIndex()), "Serial Host");
    // Every tab the sheet made is shown again after the build.
    for (int index = pages->indexOf(main.ui->CorvaneTabSheet) + 1; index < pages->count(); ++index)
        EXPECT_TRUE(pages->isTabVisible(index)) << index;
    EXPECT_TRUE(pages->tabBar()->isVisible() || !pages->isVisible());

    main.ui->ComOptionsMenuItem->trigger();
    EXPECT_EQ(pages->tabText(pages->currentIndex()), "Serial Host");
    main.ui->MainPageControl->setCurrentWidget(main.ui->FileInfoTabSheet);
    QTabBar *tabs = main.ui->MainPageControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                      tabs->tabRect(main.ui->MainPageControl->indexOf(main.ui->ComOptionsTabSheet)).center());
    EXPECT_EQ(main.ui->MainPageControl->currentWidget(), main.ui->ComOptionsTabSheet);
    EXPECT_TRUE(pages->currentWidget()->isVisible());
    EXPECT_EQ(pages->tabText(pages->currentIndex()), "Serial Host");
}

TEST_F(MainFormTest, WithoutAWindowManagerTheWindowFillsTheScreen)
{
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();
    ASSERT_TRUE(main.FirstActivationDone());
    // The offscreen platform, like a bare X server, has no window manager.
    EXPECT_EQ(main.frameGeometry(), main.screen()->availableGeometry());
    EXPECT_TRUE(main.isMaximized());
}

TEST_F(MainFormTest, MainTabsAndToolButtonsHaveTheirSizes)
{
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();
    QTabBar *tabs = main.ui->MainPageControl->tabBar();
    EXPECT_EQ(main.ui->MainPageControl->iconSize(), QSize(35, 35));
    for (int tab = 0; tab < tabs->count(); ++tab) {
        EXPECT_EQ(tabs->tabRect(tab).size(), QSize(165, 40)) << tab;
        const QIcon picture = tabs->tabIcon(tab);
        ASSERT_FALSE(picture.isNull()) << tab;
        EXPECT_EQ(picture.pixmap(QSize(35, 35)).size(), QSize(35, 35)) << tab;
    }
    // Every tool button: no keyboard focus, and a picture of the full size,
    // the Communicate button's included.
    const QList<QToolButton *> buttons = main.ui->MainToolBar->findChildren<QToolButton *>();
    ASSERT_GE(buttons.size(), 8);
    int toolButtons = 0;
    for (QToolButton *button : buttons) {
        if (!button->objectName().endsWith("ToolButton"))
            continue; // the tool bar's own extension button
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
        EXPECT_EQ(button->icon().availableSizes().value(0), QSize(37, 40)) << button->objectName().toStdString();
        ++toolButtons;
    }
    EXPECT_EQ(toolButtons, 8);
    // The page controls inside the main tabs are in the window's Arial 8,
    // not in the main tabs' bold.
    for (QWidget *pageControl :
         std::initializer_list<QWidget *>{main.ui->ComOptionsPageControl, main.ui->SymbologiesPageControl,
                                          main.ui->ADFRulePageControl, main.ui->OtherSettingsPageControl}) {
        EXPECT_EQ(pageControl->font().family(), "Arial") << pageControl->objectName().toStdString();
        EXPECT_EQ(pageControl->font().pointSize(), 8) << pageControl->objectName().toStdString();
        EXPECT_FALSE(pageControl->font().bold()) << pageControl->objectName().toStdString();
    }
}

// Every tool-button picture, as the enabled button shows it, has strokes
// that stand out from the tool bar at the 3:1 the WCAG ask of the parts of
// a control; the style's blank sheet for New file, drawn in light grey,
// looked like a disabled button's.
TEST_F(MainFormTest, ToolButtonPicturesReadAsEnabled)
{
    TMainForm &main = Form();
    const QColor ground = main.ui->MainToolBar->palette().color(QPalette::Window);
    int checked = 0;
    for (QToolButton *button : main.ui->MainToolBar->findChildren<QToolButton *>()) {
        if (!button->objectName().endsWith("ToolButton"))
            continue; // the tool bar's own extension button
        const QImage picture = button->icon().pixmap(QSize(37, 40), QIcon::Normal).toImage();
        QColor darkest = ground;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (pixel.alpha() > 200 && Luminance(pixel) < Luminance(darkest))
                    darkest = pixel;
            }
        }
        EXPECT_GE(Contrast(darkest, ground), 3.0)
            << button->objectName().toStdString() << " " << darkest.name().toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

// The main tabs' pictures stand inside their tabs: no picture pixel on a
// tab's outer rows and columns, where it would touch the tab's edge (and,
// for File Info, the window's left edge).
TEST_F(MainFormTest, MainTabPicturesStandInsideTheirTabs)
{
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();
    QTabBar *tabs = main.ui->MainPageControl->tabBar();
    const QImage drawn = tabs->grab().toImage();
    // The same bar with see-through pictures of the same size: what differs
    // is the pictures.
    std::vector<QIcon> pictures;
    QPixmap clear(main.ui->MainPageControl->iconSize());
    clear.fill(Qt::transparent);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        pictures.push_back(tabs->tabIcon(tab));
        tabs->setTabIcon(tab, QIcon(clear));
    }
    const QImage plain = tabs->grab().toImage();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setTabIcon(tab, pictures[static_cast<std::size_t>(tab)]);
        const QRect area = tabs->tabRect(tab);
        QRect picture;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (drawn.pixel(x, y) != plain.pixel(x, y))
                    picture |= QRect(x, y, 1, 1);
        ASSERT_FALSE(picture.isEmpty()) << tab;
        constexpr int Margin = 3;
        EXPECT_TRUE(area.adjusted(Margin, Margin, -Margin, -Margin).contains(picture))
            << tab << ": picture " << picture.x() << "," << picture.y() << " " << picture.width() << "x"
            << picture.height() << " in tab " << area.x() << "," << area.y() << " " << area.width() << "x"
            << area.height();
    }
}

// Counts the highlight pixels on one row of the status bar.
std::pair<int, int> ProgressBarSpan(TMainForm &main)
{
    QImage image = main.ui->MainStatusBar->grab().toImage();
    const QRgb highlight = main.StatusPanel(1)->palette().color(QPalette::Highlight).rgb();
    int first = -1;
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, 12) == highlight) {
            if (first < 0)
                first = x;
            ++count;
        }
    }
    return {first, count};
}

TEST_F(MainFormTest, ShowProgressWidths)
{
    TMainForm &main = Form();
    main.resize(1028, 756);
    main.show();
    struct Row {
        int percent;
        int width;
    };
    // width = percent * 144 / 100, truncated.
    const Row rows[] = {{0, 0}, {10, 14}, {33, 47}, {66, 95}, {100, 144}};
    for (const Row &row : rows) {
        main.ShowProgress(row.percent);
        EXPECT_EQ(ProgressRect.left, 284 + row.width);
        EXPECT_EQ(ProgressRect.top, 22);
        EXPECT_EQ(ProgressRect.right, 284);
        EXPECT_EQ(ProgressRect.bottom, 4);
        auto [first, count] = ProgressBarSpan(main);
        EXPECT_EQ(count, row.width) << row.percent << "%";
        if (row.width > 0) {
            EXPECT_EQ(first, 285) << row.percent << "%";
        }
    }
    // A repaint paints the last stored bar again.
    main.ShowProgress(66);
    main.ui->MainStatusBar->repaint();
    EXPECT_EQ(ProgressBarSpan(main).second, 95);
}

TEST_F(MainFormTest, LastStatusPanelReachesTheRightEdge)
{
    // Panels 0 to 2 keep their widths 280, 150 and 320; the last one, 150 at
    // design, takes the rest of the bar, as a status bar's last part does,
    // so the buffer text of a fresh rule is shown whole.
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();
    main.SetStatusPanelText(3, "Available ADF Buffer Size  :  100 %");
    // The bar as wide as the window at its design width and on a wider
    // screen (the offscreen screen itself is narrower).
    QWidget *bar = main.ui->MainStatusBar;
    for (int width : {1028, 1280}) {
        bar->resize(width, bar->height());
        const QWidget *last = main.StatusPanel(3);
        EXPECT_EQ(main.StatusPanel(2)->geometry(), QRect(430, 0, 320, 24)) << width;
        EXPECT_EQ(last->x(), 750) << width;
        EXPECT_EQ(last->x() + last->width(), width);
        EXPECT_LE(last->fontMetrics().horizontalAdvance(QString::fromLatin1("Available ADF Buffer Size  :  100 %")),
                  last->contentsRect().width())
            << width;
    }
}

TEST_F(MainFormTest, FileInfoCaptionsAreBoldOnTheToolTipColour)
{
    // "File Name: ", "Date: " and "Notes: " as drawn: inside the bevel the
    // caption's ground is the tool-tip colour, as on a block's title.
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();
    const QColor toolTip = QApplication::palette().color(QPalette::ToolTipBase);
    ASSERT_NE(toolTip, QApplication::palette().color(QPalette::Window));
    for (QLabel *caption : {main.ui->FileNamePanel, main.ui->DatePanel, main.ui->NotesPanel}) {
        EXPECT_TRUE(caption->font().bold()) << caption->objectName().toStdString();
        const QImage image = caption->grab().toImage();
        EXPECT_EQ(image.pixelColor(4, 4), toolTip) << caption->objectName().toStdString();
        EXPECT_EQ(image.pixelColor(image.width() - 5, image.height() - 5), toolTip)
            << caption->objectName().toStdString();
    }
}

// The file name and the date are shown, not edited: disabled, yet as drawn
// their text stands out from the ground at the least contrast the WCAG ask
// for text, 4.5:1 (the style's own disabled grey gives about 2:1).
TEST_F(MainFormTest, FileInfoValuesAreLegibleThoughDisabled)
{
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();
    main.ui->FileNameEdit->setText("CheckoutLanes");
    ASSERT_FALSE(main.ui->FileNameEdit->isEnabled());
    ASSERT_FALSE(main.ui->DateTimePicker->isEnabled());
    for (QWidget *value : std::initializer_list<QWidget *>{main.ui->FileNameEdit, main.ui->DateTimePicker}) {
        const std::string name = value->objectName().toStdString();
        // The text area inside the frame: its commonest colour is the
        // ground, its darkest the text.
        const QImage image = value->grab(value->rect().adjusted(4, 4, -4, -4)).toImage();
        std::map<QRgb, int> counts;
        QColor darkest = Qt::white;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                ++counts[pixel.rgb()];
                if (Luminance(pixel) < Luminance(darkest))
                    darkest = pixel;
            }
        }
        ASSERT_FALSE(counts.empty()) << name;
        const auto ground = std::max_element(counts.begin(), counts.end(),
                                             [](const auto &a, const auto &b) { return a.second < b.second; });
        EXPECT_GE(Contrast(darkest, QColor::fromRgb(ground->first)), 4.5)
            << name << " " << darkest.name().toStdString() << " on " << QColor(ground->first).name().toStdString();
    }
}

TEST_F(MainFormTest, ResizeIndentsTheToolBarAndCentresTheOutline)
{
    // Laid out without being shown: the offscreen screen is narrower than
    // the window's design width.
    TMainForm &main = Form();
    main.ui->MainPageControl->setCurrentWidget(main.ui->FileInfoTabSheet);
    auto layOut = [&main](int width, int height) {
        main.resize(width, height);
        main.layout()->activate();
        main.ui->MainPageControl->resize(main.centralWidget()->size());
        main.ui->FileInfoScrollBox->resize(main.ui->FileInfoTabSheet->size());
        main.FormResize();
    };
    layOut(1028, 756);
    ASSERT_EQ(main.ui->MainToolBar->width(), 1028);
    EXPECT_EQ(main.ToolBarIndent(), 647);
    const int scrollWidth = main.ui->FileInfoScrollBox->width();
    const int scrollHeight = main.ui->FileInfoScrollBox->height();
    EXPECT_EQ(main.ui->OutlinePanel->x(), std::max(0, (scrollWidth - 616) / 2));
    EXPECT_EQ(main.ui->OutlinePanel->y(), std::max(0, (scrollHeight - 345) / 2));
    // A File Info tab narrower and lower than the outline.
    main.ui->FileInfoScrollBox->resize(500, 300);
    main.FormResize();
    EXPECT_EQ(main.ui->OutlinePanel->x(), 0);
    EXPECT_EQ(main.ui->OutlinePanel->y(), 0);
}

// A right click or the menu key on the tool bar or the menu bar opens no
// menu: the window has none there, and Qt's own would offer to hide the tool
// bar with nothing in the program to bring it back.
TEST_F(MainFormTest, ToolBarAndMenuBarOpenNoMenuAndTheToolBarStays)
{
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();
    ASSERT_TRUE(main.FirstActivationDone());
    QToolBar *toolBar = main.ui->MainToolBar;
    QWidget *menuBar = main.menuBar();
    struct Row {
        const char *where;
        QWidget *widget;
        QPoint at;
        QContextMenuEvent::Reason reason;
    };
    const Row rows[] = {
        {"tool bar, in front of the buttons", toolBar, QPoint(3, toolBar->height() / 2), QContextMenuEvent::Mouse},
        {"tool bar, by the keyboard", toolBar, QPoint(3, toolBar->height() / 2), QContextMenuEvent::Keyboard},
        {"a tool button", main.NewFileToolButton, main.NewFileToolButton->rect().center(), QContextMenuEvent::Mouse},
        {"menu bar, on a menu", menuBar, QPoint(5, menuBar->height() / 2), QContextMenuEvent::Mouse},
        {"menu bar, after the menus", menuBar, QPoint(menuBar->width() - 3, menuBar->height() / 2),
         QContextMenuEvent::Mouse},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(row.widget->isVisible()) << row.where;
        QContextMenuEvent event(row.reason, row.at, row.widget->mapToGlobal(row.at));
        QApplication::sendEvent(row.widget, &event);
        QApplication::processEvents();
        QStringList shown;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu *>(window) && window->isVisible()) {
                shown << window->objectName();
                window->close();
            }
        }
        EXPECT_TRUE(shown.isEmpty()) << row.where << ": " << shown.join(", ").toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << row.where;
        EXPECT_TRUE(toolBar->isVisible()) << row.where;
    }
    // Nor is it dragged off or torn away.
    EXPECT_FALSE(toolBar->isMovable());
    EXPECT_FALSE(toolBar->isFloatable());
}

TEST_F(MainFormTest, HelpContextByActiveTab)
{
    TMainForm &main = Form();
    main.show();
    struct Row {
        QWidget *page;
        const char *topic;
    };
    const Row rows[] = {
        {main.ui->FileInfoTabSheet, "File Info Tab"},           {main.ui->ComOptionsTabSheet, "Com Options Tab"},
        {main.ui->SymbologiesTabSheet, "Symbologies Tab"},      {main.ui->ADFRulesTabSheet, "ADF Rules Tab"},
        {main.ui->OtherSettingsTabSheet, "Other Settings Tab"},
    };
    for (const Row &row : rows) {
        main.ui->MainPageControl->setCurrentWidget(row.page);
        QTest::keyClick(&main, Qt::Key_F1);
        ASSERT_NE(Platform::HelpBrowser(), nullptr);
        EXPECT_TRUE(Platform::HelpViewer()->windowTitle().endsWith(row.topic)) << row.topic;
    }
    main.ui->MainPageControl->setCurrentWidget(main.ui->ADFRulesTabSheet);
    main.HelpToolButton->click();
    EXPECT_TRUE(Platform::HelpViewer()->windowTitle().endsWith("ADF Rules Tab"));
    main.ui->QuickStartupBitBtn->click();
    EXPECT_TRUE(Platform::HelpViewer()->windowTitle().endsWith("Quick Startup"));
    main.ui->NQuilletOverview1->trigger();
    EXPECT_TRUE(Platform::HelpViewer()->windowTitle().endsWith("Overview"));
    main.ui->HelpTopicsMenuItem->trigger();
    EXPECT_TRUE(Platform::HelpViewer()->windowTitle().endsWith("Contents"));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MainFormTest, AppHookRestoresAMinimisedWindow)
{
    TMainForm &main = Form();
    main.showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(main.AppHook(main.OnlyOneQuilletMessage + 1));
    EXPECT_TRUE(main.isMinimized());
    EXPECT_TRUE(main.AppHook(main.OnlyOneQuilletMessage));
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
}

TEST_F(MainFormTest, FirstActivationRunsOnce)
{
    TMainForm &main = Form();
    main.ui->MainPageControl->setCurrentWidget(main.ui->OtherSettingsTabSheet);
    main.ui->DateTimePicker->setDate(QDate(2000, 1, 1));
    SettingsModified = true;
    main.show();
    QApplication::processEvents();
    ASSERT_TRUE(main.FirstActivationDone());
    ASSERT_NE(ElementList, nullptr);
    EXPECT_EQ(main.ui->MainPageControl->currentWidget(), main.ui->FileInfoTabSheet);
    EXPECT_EQ(main.ui->DateTimePicker->date(), QDate::currentDate());
    EXPECT_FALSE(SettingsModified);
    EXPECT_TRUE(main.isMaximized());

    ControlList *first = ElementList;
    main.ui->MainPageControl->setCurrentWidget(main.ui->SymbologiesTabSheet);
    main.FormActivate();
    EXPECT_EQ(ElementList, first);
    EXPECT_EQ(main.ui->MainPageControl->currentWidget(), main.ui->SymbologiesTabSheet);
}

TEST_F(MainFormTest, ClosePathAsksWhileChangesArePending)
{
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();

    // Nothing saved yet: the question comes even with nothing touched.
    dialogs.Answer(Platform::MessageAnswer::Cancel);
    main.close();
    EXPECT_TRUE(main.isVisible());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Save File");
    EXPECT_EQ(dialogs.Messages()[0].text, "\nDo you want to save the changes?\n\n");
    EXPECT_EQ(dialogs.Messages()[0].buttons, Platform::MessageButtons::YesNoCancel);

    // Yes with no file name shows Save As; cancelled, nothing was saved and
    // the window stays with its changes.
    dialogs.Answer(Platform::MessageAnswer::Yes);
    dialogs.AnswerModal(false);
    main.close();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(dialogs.Modals(), std::vector<std::string>{"SaveAsForm"});
    EXPECT_FALSE(ContentSaved);

    // Saved and untouched: no question.
    ContentSaved = true;
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(dialogs.Messages().size(), 2u);

    // One keystroke in the notes asks again.
    main.show();
    QTest::keyClick(main.ui->NotesMemo, Qt::Key_A);
    EXPECT_TRUE(NotesModified);
    dialogs.Answer(Platform::MessageAnswer::No);
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(dialogs.Messages().size(), 3u);
}

TEST_F(MainFormTest, LauncherCloseRequestAsksAndKeepsTheChangesOnCancel)
{
    // The launcher asks to close and hangs up at once, while the save
    // question is still open in its modal loop. Each answer does what it
    // does on any close.
    TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    std::filesystem::create_directories(BaseDir + "/UserFiles");
    TMainForm &main = Form();
    Platform::InstanceListener listener;
    ConnectInstanceListener(listener);
    ASSERT_TRUE(listener.Listen());
    main.show();
    QApplication::processEvents();

    struct Row {
        Platform::MessageAnswer answer;
        bool staysOpen;
        bool saved;
    };
    const Row rows[] = {
        {Platform::MessageAnswer::Cancel, true, false},
        {Platform::MessageAnswer::No, false, false},
        {Platform::MessageAnswer::Yes, false, true},
    };
    const std::string file = BaseDir + "/UserFiles/Lane1.dat";
    for (const Row &row : rows) {
        const std::string answer = Platform::AnswerText(row.answer);
        main.show();
        main.ui->FileNameEdit->setText("Lane1");
        main.ui->NotesMemo->clear();
        QTest::keyClicks(main.ui->NotesMemo, "Till four");
        ASSERT_TRUE(NotesModified) << answer;

        std::atomic<bool> hungUp{false};
        int questions = 0;
        Platform::SetMessageBoxHandler([&](const Platform::MessageBoxRequest &request) {
            ++questions;
            EXPECT_EQ(request.text, "\nDo you want to save the changes?\n\n") << answer;
            // A person takes a while to answer; the launcher's socket goes
            // meanwhile. The window's end of it is unconnected then, and
            // may be deleted only once the loop that runs this question has
            // returned: a socket that hung up before the question came is
            // not deleted while it is open.
            QEventLoop modal;
            const auto connected = [&listener]() {
                const QList<QLocalSocket *> sockets = listener.findChildren<QLocalSocket *>();
                return std::any_of(sockets.begin(), sockets.end(), [](const QLocalSocket *socket) {
                    return socket->state() != QLocalSocket::UnconnectedState;
                });
            };
            while (!hungUp || connected())
                modal.processEvents(QEventLoop::AllEvents, 20);
            return row.answer;
        });
        std::thread launcher([&hungUp]() {
            Platform::RequestClose(static_cast<long>(::getpid()));
            hungUp = true;
        });
        while (!(hungUp && questions == 1))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        launcher.join();
        QApplication::processEvents();
        Platform::SetMessageBoxHandler(nullptr);

        EXPECT_EQ(questions, 1) << answer;
        EXPECT_EQ(main.isVisible(), row.staysOpen) << answer;
        EXPECT_EQ(main.ui->NotesMemo->toPlainText(), "Till four") << answer;
        EXPECT_EQ(std::filesystem::exists(file), row.saved) << answer;
        if (row.saved) {
            EXPECT_NE(ReadFile(file).find("Till four"), std::string::npos);
        }
    }
    unsetenv("XDG_RUNTIME_DIR");
}

const char CloseQuestion[] = "\nDo you want to save the changes?\n\n";
const char NewOpenQuestion[] = "\nDo you want to save the changes you made?\n\n";

// The launcher's close request over the window's socket, with the window
// listening as at start-up, on a configuration never saved whose notes
// were changed.
class CloseRequestTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        std::filesystem::create_directories(BaseDir + "/UserFiles");
        Form();
        NewFileForm = new TNewFileForm(form);
        ConnectInstanceListener(listener);
        ASSERT_TRUE(listener.Listen());
        form->show();
        QApplication::processEvents();
        QTest::keyClicks(form->ui->NotesMemo, "Till four");
    }

    void TearDown() override
    {
        Platform::SetMessageBoxHandler(nullptr);
        Platform::SetModalHandler(nullptr);
        MainFormTest::TearDown();
        unsetenv("XDG_RUNTIME_DIR");
    }

    // A fresh start for a row: the window shown, without a name, unsaved.
    void Reopen()
    {
        form->show();
        form->ui->FileNameEdit->clear();
        ContentSaved = false;
        questions.clear();
        modals.clear();
    }

    // Sends the request from another thread, as the launcher does, and runs
    // this thread's events (those of an open dialog included) until the
    // window's socket has answered it, then what the answer set going.
    void RequestCloseAsTheLauncher()
    {
        std::atomic<bool> answered{false};
        std::thread launcher([&answered]() {
            Platform::RequestClose(static_cast<long>(::getpid()));
            answered = true;
        });
        while (!answered)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        launcher.join();
        RunPostedEvents();
    }

    // Runs the events posted so far and those they post in turn.
    static void RunPostedEvents()
    {
        for (int round = 0; round < 4; ++round)
            QApplication::processEvents();
    }

    // Records every question and answers it; whileOpen runs while it is up.
    void AnswerQuestions(Platform::MessageAnswer answer, std::function<void()> whileOpen = {})
    {
        Platform::SetMessageBoxHandler([this, answer, whileOpen](const Platform::MessageBoxRequest &request) {
            questions.push_back(request.text);
            if (whileOpen)
                whileOpen();
            return answer;
        });
    }

    // Records every modal dialog and answers it; whileOpen runs while it is
    // shown, before its own button is pressed.
    void AnswerModals(std::function<bool()> accept, std::function<void()> whileOpen = {})
    {
        Platform::SetModalHandler([this, accept, whileOpen](QDialog &dialog) {
            modals.push_back(dialog.objectName().toStdString());
            dialog.show();
            if (whileOpen)
                whileOpen();
            return Platform::AnswerModal(dialog, accept());
        });
    }

    // The configuration file written, without ".dat", removed for the next
    // row; empty when none was.
    std::string TakeSavedName() const
    {
        for (const auto &entry : std::filesystem::directory_iterator(BaseDir + "/UserFiles"))
            if (entry.path().extension() == ".dat") {
                std::filesystem::remove(entry.path());
                return entry.path().stem().string();
            }
        return {};
    }

    TempDir runtime;
    Platform::InstanceListener listener;
    std::vector<std::string> questions;
    std::vector<std::string> modals;
};

struct CloseAnswerCase {
    const char *what;
    Platform::MessageAnswer answer;
    bool saveAsAccepted; // the Save As dialog that Yes shows, the configuration having no name
    bool staysOpen;
    const char *saved; // the file written, without ".dat"
};

// The answers do what they do on any close: Cancel keeps the window with its
// changes, No closes, Yes saves (through Save As, the configuration having
// no name) and closes, and a cancelled Save As keeps the window.
const CloseAnswerCase CloseAnswerCases[] = {
    {"Cancel", Platform::MessageAnswer::Cancel, false, true, ""},
    {"No", Platform::MessageAnswer::No, false, false, ""},
    {"Yes, saved", Platform::MessageAnswer::Yes, true, false, "NewFile1"},
    {"Yes, Save As cancelled", Platform::MessageAnswer::Yes, false, true, ""},
};

TEST_F(CloseRequestTest, RequestsWhileSaveAsIsOpenAreHandledOnceAfterIt)
{
    for (const CloseAnswerCase &row : CloseAnswerCases) {
        SCOPED_TRACE(row.what);
        Reopen();
        std::vector<std::string> questionsWhileOpen{"not closed yet"};
        AnswerQuestions(row.answer);
        // The person is still choosing a name in the menu's Save As when the
        // launcher ends; it asks twice. The Save As that Yes shows later is
        // answered as the row says.
        AnswerModals([&]() { return modals.size() > 1 && row.saveAsAccepted; },
                     [&]() {
                         if (modals.size() > 1)
                             return;
                         RequestCloseAsTheLauncher();
                         RequestCloseAsTheLauncher();
                         questionsWhileOpen = questions;
                     });
        form->ui->SaveAsMenuItem->trigger();
        EXPECT_EQ(questionsWhileOpen, std::vector<std::string>{});
        while (questions.empty())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        RunPostedEvents();

        EXPECT_EQ(questions, std::vector<std::string>{CloseQuestion});
        const std::vector<std::string> expectedModals = row.answer == Platform::MessageAnswer::Yes
                                                            ? std::vector<std::string>{"SaveAsForm", "SaveAsForm"}
                                                            : std::vector<std::string>{"SaveAsForm"};
        EXPECT_EQ(modals, expectedModals);
        EXPECT_EQ(form->isVisible(), row.staysOpen);
        EXPECT_EQ(form->ui->NotesMemo->toPlainText(), "Till four");
        EXPECT_EQ(TakeSavedName(), row.saved);
    }
}

TEST_F(CloseRequestTest, RequestDuringTheCloseQuestionAsksOnce)
{
    for (const CloseAnswerCase &row : CloseAnswerCases) {
        SCOPED_TRACE(row.what);
        Reopen();
        // The person closes the window; the launcher asks while the question
        // is up, and again while the Save As that Yes shows is.
        AnswerQuestions(row.answer, [this]() { RequestCloseAsTheLauncher(); });
        AnswerModals([&]() { return row.saveAsAccepted; }, [this]() { RequestCloseAsTheLauncher(); });
        form->close();
        RunPostedEvents();

        // The person's answer stands for the launcher's request too.
        EXPECT_EQ(questions, std::vector<std::string>{CloseQuestion});
        EXPECT_EQ(modals.size(), row.answer == Platform::MessageAnswer::Yes ? 1u : 0u);
        EXPECT_EQ(form->isVisible(), row.staysOpen);
        EXPECT_EQ(TakeSavedName(), row.saved);
    }
}

TEST_F(CloseRequestTest, RequestDuringTheNewQuestionWaitsForItAndTheNewDialog)
{
    // New's own save question, answered No, then the New dialog, cancelled;
    // the launcher asks during each. Its close question comes after both,
    // once, and Cancel keeps the window.
    std::vector<std::string> shownBeforeTheNewDialogClosed{"not shown yet"};
    AnswerQuestions(Platform::MessageAnswer::No, [this]() {
        if (questions.size() == 1)
            RequestCloseAsTheLauncher();
    });
    AnswerModals([]() { return false; },
                 [&]() {
                     RequestCloseAsTheLauncher();
                     shownBeforeTheNewDialogClosed = questions;
                 });
    form->ui->NewMenuItem->trigger();
    EXPECT_EQ(shownBeforeTheNewDialogClosed, std::vector<std::string>{NewOpenQuestion});
    AnswerQuestions(Platform::MessageAnswer::Cancel);
    while (questions.size() < 2)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    RunPostedEvents();
    EXPECT_EQ(questions, (std::vector<std::string>{NewOpenQuestion, CloseQuestion}));
    EXPECT_EQ(modals, std::vector<std::string>{"NewFileForm"});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(CloseRequestTest, ProgramEndedByThePersonWhileARequestWaits)
{
    // The person answers their own close question with No while the
    // launcher's request waits on it; the program ends and frees its window
    // before the request's turn comes.
    AnswerQuestions(Platform::MessageAnswer::No, [this]() { RequestCloseAsTheLauncher(); });
    form->close();
    EXPECT_FALSE(form->isVisible());
    ResetProgramState();
    form = nullptr;
    RunPostedEvents();
    EXPECT_EQ(questions, std::vector<std::string>{CloseQuestion});
}

TEST_F(MainFormTest, PageCommandsAndTheADFEditMenu)
{
    TMainForm &main = Form();
    QAction *adfEdit = main.ui->ADFEditMenuItem->menuAction();
    main.ui->ADFRulesMenuItem->trigger();
    EXPECT_EQ(main.ui->MainPageControl->currentWidget(), main.ui->ADFRulesTabSheet);
    EXPECT_TRUE(adfEdit->isEnabled());
    // Simulator only disables the menu; the tab stays.
    main.ui->SimulatorMenuItem->trigger();
    EXPECT_EQ(main.ui->MainPageControl->currentWidget(), main.ui->ADFRulesTabSheet);
    EXPECT_FALSE(adfEdit->isEnabled());
    main.ui->SymbologiesMenuItem->trigger();
    EXPECT_EQ(main.ui->MainPageControl->currentWidget(), main.ui->SymbologiesTabSheet);
    EXPECT_FALSE(adfEdit->isEnabled());
    // The user's change of tab enables it exactly on the ADF Rules tab.
    main.show();
    QTabBar *tabs = main.ui->MainPageControl->tabBar();
    const int adfIndex = main.ui->MainPageControl->indexOf(main.ui->ADFRulesTabSheet);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(adfIndex).center());
    EXPECT_EQ(main.ui->MainPageControl->currentWidget(), main.ui->ADFRulesTabSheet);
    EXPECT_TRUE(adfEdit->isEnabled());
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    EXPECT_FALSE(adfEdit->isEnabled());
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(adfIndex).center());
    EXPECT_TRUE(adfEdit->isEnabled());
    main.ui->ComOptionsMenuItem->trigger();
    EXPECT_EQ(main.ui->MainPageControl->currentWidget(), main.ui->ComOptionsTabSheet);
    EXPECT_FALSE(adfEdit->isEnabled());
}

TEST_F(MainFormTest, ResetFileInfo)
{
    TMainForm &main = Form();
    main.ui->FileNameEdit->setText("NewFile1");
    main.setWindowTitle("Quillet Demo Scanner - NewFile1.dat");
    main.ui->NotesMemo->setPlainText("notes");
    main.ui->DateTimePicker->setDate(QDate(2001, 2, 3));
    SettingsModified = true;
    main.ResetFileInfo();
    EXPECT_TRUE(main.ui->FileNameEdit->text().isEmpty());
    EXPECT_EQ(main.windowTitle(), "Quillet Demo Scanner");
    EXPECT_TRUE(main.ui->NotesMemo->toPlainText().isEmpty());
    EXPECT_EQ(main.ui->DateTimePicker->date(), QDate::currentDate());
    EXPECT_FALSE(SettingsModified);
}

TEST_F(MainFormTest, DisabledCodeTypesAreCollectedFromTheCodeTypesGroup)
{
    // Disabled checks 1 and 7 of "Code Types" are collected, in list order;
    // an enabled check, a disabled radio and a check of the next group are
    // not; a group named in lower case is not the Code Types group.
    sheetBody = "tab name=\"Symbologies\"\r\npage caption=\"Codes\"\r\n"
                "group caption=\"code types\"\r\n"
                "check caption=\"Early\" param=3 enbld=0\r\n"
                "group caption=\"Code Types\"\r\n"
                "check caption=\"A\" param=1 enbld=0\r\n"
                "check caption=\"B\" param=2\r\n"
                "radio caption=\"C\" param=5 enbld=0\r\n"
                "check caption=\"D\" param=7 enbld=0\r\n"
                "group caption=\"Other\"\r\n"
                "check caption=\"E\" param=9 enbld=0\r\n";
    WriteFile(StyleSheetPath, WithTrailer(sheetBody));
    DisabledCodeTypeParams.clear();
    TMainForm &main = Form();
    main.FormActivate();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(DisabledCodeTypeParams, (std::vector<int>{1, 7}));
    DisabledCodeTypeParams.clear();
}

TEST_F(MainFormTest, FirstActivationSetsUpABlankADFRuleOneOnce)
{
    WriteFile(StyleSheetPath, WithTrailer("adfbuffer size=100 actionsize=20 criteriasize=30\r\n"));
    TMainForm &main = Form();
    main.FormActivate();
    EXPECT_TRUE(ADFInitialised);
    ASSERT_EQ(ADFRuleCount, 1);
    EXPECT_EQ(ADFRuleField(1, ADFFieldName), "Rule 1");
    EXPECT_EQ(ADFLimitsInForce.ADFBufferLimit, 100);
    EXPECT_EQ(ADFLimitsInForce.ADFActionLimit, 20);
    EXPECT_EQ(ADFLimitsInForce.ADFCriteriaLimit, 30);
    EXPECT_EQ(main.StatusPanelText(2), "Available Current Rule -> Criteria : 100 %, Action : 100 %");
    EXPECT_EQ(main.StatusPanelText(3), "Available ADF Buffer Size  :  100 %");
    // Budget texts reach the window's panels from then on.
    AddActionCost("1.               Send   pause");
    EXPECT_EQ(main.StatusPanelText(3), "Available ADF Buffer Size : 95.00%");
}

TEST_F(MainFormTest, GenericStyleSheetLeavesTheADFPanelsEmpty)
{
    WriteFile(StyleSheetPath, WithTrailer("generic\r\n"));
    TMainForm &main = Form();
    main.FormActivate();
    ASSERT_EQ(ADFRuleCount, 1);
    EXPECT_TRUE(ADFLimitsInForce.GenericStyleSheet);
    EXPECT_EQ(main.StatusPanelText(2), "");
    EXPECT_EQ(main.StatusPanelText(3), "");
}

TEST_F(MainFormTest, FailedPageBuildEndsWithoutTheSaveQuestion)
{
    // A group before any page breaks the order of the sheet.
    WriteFile(StyleSheetPath, WithTrailer("tab name=\"Com Options\"\r\ngroup\r\n"));
    TMainForm &main = Form();
    main.show();
    QApplication::processEvents();
    ASSERT_TRUE(main.FirstActivationDone());
    EXPECT_FALSE(main.isVisible());
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Stylesheet file not good.");
    EXPECT_EQ(dialogs.Messages()[1].text, "Not able to build dynamic GUI.");
    EXPECT_EQ(dialogs.Messages()[1].caption, "Error");
    EXPECT_EQ(dialogs.Messages()[1].buttons, Platform::MessageButtons::OK);
}

} // namespace
