// The launcher's window in this process: the product list read from the
// working directory, and OK pressed through the window's own handler, with
// small recording programs standing in for the programs it starts.
#include "ProgramStart.h"
#include "TSelectProductForm.h"
#include "TStdAboutBox.h"
#include "platform/Dialogs.h"
#include "platform/SingleInstance.h"

#include "LauncherTestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sstream>

namespace {

constexpr long NoStartYet = 987654; // no process of ours: never signalled

class SelectProductFormTest : public LauncherWindowTest {
protected:
    QComboBox *Combo() const { return form->findChild<QComboBox *>("ProductComboBox"); }
    QString WdfLabel() const { return StdAboutBox->findChild<QLabel *>("lblWDF")->text(); }

    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < Combo()->count(); ++i)
            items.push_back(Combo()->itemText(i).toStdString());
        return items;
    }

    // True once the started program listens on its instance socket, false
    // when it ends first. Waits as long as the program takes to come up.
    bool WaitForInstanceSocket(long started) const
    {
        const std::string socket = runtime.File("OnlyOneQuillet-" + std::to_string(started));
        while (!std::filesystem::exists(socket)) {
            if (HasEnded(started))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Starts the real configuration program (as QuilletS.exe in the working
    // folder) on a style sheet it accepts, its dialogs answered from the
    // script lines given; returns its process, listening on its socket.
    long StartConfigurationProgram(const std::string &answers)
    {
        WriteFile(work.File("StyleSheetFiles/Demo.sss"), WithTrailer("; demo product\r\ncorvaneenbld=1\r\n"));
        WriteFile(work.File("answers.txt"), answers);
        WriteProductList("Demo Scanner|Demo|0\r\n");
        form->FormActivate();
        setenv("QUILLET_DIALOG_SCRIPT", work.File("answers.txt").c_str(), 1);
        form->OKButtonClick();
        unsetenv("QUILLET_DIALOG_SCRIPT");
        const long started = LastProcessId;
        if (started <= 0 || !WaitForInstanceSocket(started))
            return 0;
        return started;
    }
};

TEST_F(SelectProductFormTest, WindowHasItsComponentsWhereTheyBelong)
{
    struct Placed {
        const char *name;
        QRect geometry;
    };
    // Positions and sizes in pixels of the client area.
    const Placed rows[] = {
        {"OKButton", {318, 135, 78, 27}}, {"ExitButton", {542, 368, 78, 27}}, {"ProductComboBox", {52, 134, 242, 28}},
        {"Label2", {50, 87, 162, 20}},    {"btnInfo", {447, 368, 79, 27}},
    };
    for (const Placed &row : rows) {
        auto *widget = form->findChild<QWidget *>(row.name);
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_EQ(widget->geometry(), row.geometry) << row.name;
    }
    EXPECT_EQ(form->windowTitle(), "Quillet");
    EXPECT_EQ(form->size(), QSize(638, 445));
    EXPECT_TRUE(form->findChild<QPushButton *>("OKButton")->isDefault());
    EXPECT_FALSE(Combo()->isEditable());
    EXPECT_EQ(form->findChild<QLabel *>("Label2")->text(), "Select a product:");
    // A single fixed border with a system menu and a minimise box:
    // customised, so that a window manager offers no maximise button, and
    // of a fixed size, which a manager cannot maximise either.
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    for (Qt::WindowType hint : {Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint})
        EXPECT_TRUE(flags & hint) << std::hex << hint;
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->minimumSize(), QSize(638, 445));
    EXPECT_EQ(form->maximumSize(), QSize(638, 445));
    const QList<QAction *> items = form->PopupMenu1->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->objectName(), "AboutQuillet1");
    EXPECT_EQ(items[0]->text(), "&About Quillet");
    EXPECT_EQ(items[1]->objectName(), "SupportedProductInfo");
    EXPECT_EQ(items[1]->text(), "&Supported Product Info");
}

TEST_F(SelectProductFormTest, EveryActivationRereadsTheList)
{
    WriteProductList("%VERSION1.4\r\nPellwick Sarnet LX-40|SarnetLX40|0\r\n"
                     "Pellwick Sarnet LX-40 (Aux Port)|SarnetLX40|3\r\nbroken line\r\n"
                     "Pellwick Product Support|%PRODUCTINFO|2\r\n");
    form->FormActivate();
    const std::vector<std::string> names = {"Pellwick Sarnet LX-40", "Pellwick Sarnet LX-40 (Aux Port)",
                                            "Pellwick Product Support"};
    EXPECT_EQ(Items(), names);
    EXPECT_EQ(ProductArguments, (std::vector<std::string>{"SarnetLX40", "SarnetLX40", "%PRODUCTINFO"}));
    EXPECT_EQ(ProductProgramCodes, (std::vector<std::string>{"0", "3", "2"}));
    EXPECT_EQ(Combo()->currentIndex(), 0);
    EXPECT_EQ(WdfLabel(), "WDF   Ver: 1.4");

    // Again: each entry once, and the first selected anew.
    Combo()->setCurrentIndex(2);
    form->FormActivate();
    EXPECT_EQ(Items(), names);
    EXPECT_EQ(Combo()->currentIndex(), 0);

    // A list without a version keeps the version read before; an empty list
    // selects nothing.
    WriteProductList("Name|Arg|\r\n");
    form->FormActivate();
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(ProductArguments.empty());
    EXPECT_EQ(Combo()->currentIndex(), -1);
    EXPECT_EQ(WdfLabel(), "WDF   Ver: 1.4");
    // Windows-1252 names reach the list as the characters they stand for.
    WriteProductList("%VERSION \x80 2\r\nCaf\xe9 \x93Pro\x94|a|0\r\n");
    form->FormActivate();
    EXPECT_EQ(Combo()->itemText(0), QString::fromUtf8("Café “Pro”"));
    EXPECT_EQ(WdfLabel(), QString::fromUtf8("WDF   Ver:  € 2"));
}

TEST_F(SelectProductFormTest, MissingListEndsTheLauncher)
{
    const char *const rows[] = {"no file", "a folder in its place"};
    for (const char *row : rows) {
        if (std::string(row) == "a folder in its place")
            std::filesystem::create_directories(work.File("StyleSheetFiles/Wrapper.wdf"));
        TSelectProductForm window;
        window.show();
        ScriptedDialogs dialogs;
        window.FormActivate();
        ASSERT_EQ(dialogs.Messages().size(), 1u) << row;
        EXPECT_EQ(dialogs.Messages()[0].caption, "Error") << row;
        EXPECT_EQ(dialogs.Messages()[0].text, "WDF not found. Exiting") << row;
        EXPECT_EQ(dialogs.Messages()[0].icon, Platform::MessageIcon::Warning) << row;
        EXPECT_FALSE(window.isVisible()) << row;
        // Closing is not answered by another reading.
        window.FormActivate();
        EXPECT_EQ(dialogs.Messages().size(), 1u) << row;
    }
}

TEST_F(SelectProductFormTest, UnreadableListKeepsTheListShown)
{
    WriteProductList("A|a|0\r\nB|b|1\r\n");
    form->FormActivate();
    // A file that exists but fails to read, for root as for anyone: this
    // process's memory file, whose offset 0 is never mapped.
    std::filesystem::remove(work.File("StyleSheetFiles/Wrapper.wdf"));
    std::filesystem::create_symlink("/proc/self/mem", work.File("StyleSheetFiles/Wrapper.wdf"));
    ScriptedDialogs dialogs;
    form->FormActivate();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Cannot open file \"" + work.File("StyleSheetFiles/Wrapper.wdf") + "\".");
    EXPECT_EQ(Items(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ProductProgramCodes, (std::vector<std::string>{"0", "1"}));
}

enum class Remembered { TheNewProgram, Nothing, AsBefore };

struct OkCase {
    const char *name;
    std::string line;
    const char *program; // the recording program expected to run, "" for none
    std::vector<std::string> arguments;
    std::vector<std::string> messages; // "caption | text"
    Remembered remembered;
};

TEST_F(SelectProductFormTest, OkStartsTheProgramOfTheSelectedEntry)
{
    for (const char *name : {"QuilletS.exe", "QuilletO.exe", "QuilletP.exe", "tool.sh", "odd; $(touch pwned) name.sh",
                             "prog.sh", "viewer.sh"})
        WriteRecorder(name);
    WriteFile(work.File("ProductSupport.txt"), "Support desk\r\n");
    setenv("QUILLET_TEXT_VIEWER", work.File("viewer.sh").c_str(), 1);
    const std::string noFile = "Error | No such file or directory";

    // Command lines by program code: 0 and 3 the configuration program with
    // the quoted fields, 1 QuilletP.exe without them, 2 the argument as the
    // program, or the support text for "%PRODUCTINFO" at its start.
    const OkCase rows[] = {
        {"code 0",
         "Pellwick Sarnet LX-40|SarnetLX40|0",
         "QuilletS.exe",
         {"\"Pellwick Sarnet LX-40\" \"SarnetLX40.sss\""},
         {},
         Remembered::TheNewProgram},
        {"code 3",
         "Pellwick Sarnet LX-40 (Aux Port)|SarnetLX40|3",
         "QuilletO.exe",
         {"\"Pellwick Sarnet LX-40 (Aux Port)\" \"SarnetLX40.sss\""},
         {},
         Remembered::TheNewProgram},
        {"blanks kept, rest of code ignored",
         " Blank | arg |0abc",
         "QuilletS.exe",
         {"\" Blank \" \" arg .sss\""},
         {},
         Remembered::TheNewProgram},
        {"quote in a field",
         "Say \"Hi\"|a\"b|0",
         "QuilletS.exe",
         {"\"Say \"Hi\"\" \"a\"b.sss\""},
         {},
         Remembered::TheNewProgram},
        {"code 1", "Other|ignored|1", "QuilletP.exe", {}, {}, Remembered::TheNewProgram},
        {"code 2", "Tool|tool.sh|2", "tool.sh", {}, {}, Remembered::TheNewProgram},
        {"code 2 without a shell",
         "Odd|odd; $(touch pwned) name.sh|2",
         "odd; $(touch pwned) name.sh",
         {},
         {},
         Remembered::TheNewProgram},
        {"code 2 split as Windows does", "Split|prog.sh\" \"x y|2", "prog.sh", {"x y"}, {}, Remembered::TheNewProgram},
        {"support text",
         "Support|%PRODUCTINFO|2",
         "viewer.sh",
         {work.File("ProductSupport.txt")},
         {},
         Remembered::AsBefore},
        {"support text, more after the mark",
         "Support|%PRODUCTINFO page 2|2",
         "viewer.sh",
         {work.File("ProductSupport.txt")},
         {},
         Remembered::AsBefore},
        {"mark later in the argument", "Late|x%PRODUCTINFO|2", "", {}, {noFile}, Remembered::Nothing},
        {"lower-case mark", "Lower|%productinfo|2", "", {}, {noFile}, Remembered::Nothing},
        {"code 2 with an empty argument", "Empty||2", "", {}, {noFile}, Remembered::Nothing},
        {"code with a blank first",
         "Blank code|a| 0",
         "",
         {},
         {"Error | Invalid WDF Parse Result: EXE"},
         Remembered::AsBefore},
        {"unknown code", "Nine|a|9", "", {}, {"Error | Invalid WDF Parse Result: EXE"}, Remembered::AsBefore},
    };
    const std::string workingDirectory = std::filesystem::canonical(work.Path()).string();
    for (const OkCase &row : rows) {
        WriteProductList("First|first|x\r\n" + row.line + "\r\n");
        form->FormActivate();
        Combo()->setCurrentIndex(1);
        LastProcessId = NoStartYet;
        ScriptedDialogs dialogs;
        form->OKButtonClick();

        std::vector<std::string> messages;
        for (const ScriptedDialogs::Shown &shown : dialogs.Messages()) {
            messages.push_back(shown.caption + " | " + shown.text);
            EXPECT_EQ(shown.icon, Platform::MessageIcon::Information) << row.name;
        }
        EXPECT_EQ(messages, row.messages) << row.name;
        switch (row.remembered) {
        case Remembered::TheNewProgram:
            EXPECT_NE(LastProcessId, NoStartYet) << row.name;
            EXPECT_GT(LastProcessId, 0) << row.name;
            break;
        case Remembered::Nothing:
            EXPECT_EQ(LastProcessId, 0) << row.name;
            break;
        case Remembered::AsBefore:
            EXPECT_EQ(LastProcessId, NoStartYet) << row.name;
            break;
        }
        if (*row.program) {
            const std::vector<std::string> run = WaitForRun(row.program);
            ASSERT_GE(run.size(), 3u) << row.name;
            EXPECT_EQ(run[0], workingDirectory) << row.name;
            if (row.remembered == Remembered::TheNewProgram) {
                EXPECT_EQ(run[1], std::to_string(LastProcessId)) << row.name;
            }
            EXPECT_EQ(std::vector<std::string>(run.begin() + 3, run.end()), row.arguments) << row.name;
            std::filesystem::remove(work.File(std::string(row.program) + ".run"));
        }
        // The window stays as it was.
        EXPECT_EQ(Combo()->currentIndex(), 1) << row.name;
    }
    EXPECT_FALSE(std::filesystem::exists(work.File("pwned")));
    unsetenv("QUILLET_TEXT_VIEWER");
}

TEST_F(SelectProductFormTest, FailedStartForgetsTheProgramStartedBefore)
{
    WriteRecorder("QuilletS.exe", "exec sleep 30\n");
    WriteProductList("Scanner|Scanner|0\r\nAux|Scanner|3\r\n");
    form->FormActivate();
    form->OKButtonClick();
    const long running = LastProcessId;
    ASSERT_GT(running, 0);
    ASSERT_EQ(WaitForRun("QuilletS.exe").size(), 4u);

    // QuilletO.exe is missing: the start fails and nothing is remembered.
    Combo()->setCurrentIndex(1);
    ScriptedDialogs dialogs;
    form->OKButtonClick();
    EXPECT_EQ(LastProcessId, 0);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "No such file or directory");

    // So closing the launcher leaves the first program running.
    delete form;
    form = nullptr;
    SelectProductForm = nullptr;
    EXPECT_EQ(::waitpid(static_cast<pid_t>(running), nullptr, WNOHANG), 0);
    ::kill(static_cast<pid_t>(running), SIGKILL);
    WaitForChild(running);
}

TEST_F(SelectProductFormTest, ClosingTheLauncherLeavesAProgramWithoutSocketOrWindowRunning)
{
    // Only a window can be asked to close; a program without one is never
    // ended in any other way.
    CloseLauncherOverAWindowlessProgram();
}

TEST_F(SelectProductFormTest, ClosingTheLauncherClosesTheConfigurationProgram)
{
    // The real configuration program, with a style sheet it accepts; its
    // save question on closing is answered No from a dialog script.
    std::filesystem::create_symlink(QUILLET_S_PROGRAM, work.File("QuilletS.exe"));
    const long started = StartConfigurationProgram("No\n");
    ASSERT_GT(started, 0);

    delete form;
    form = nullptr;
    SelectProductForm = nullptr;
    // Its own close path ran: it ended by itself, not by a signal.
    const int status = WaitForChild(started);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(SelectProductFormTest, ClosingTheLauncherAfterACancelledCloseAsksAgain)
{
    // A close request whose save question was cancelled leaves the program
    // running; the launcher's request when it ends is a request of its own
    // and asks again. The program's script lines go to a file of their own.
    const std::string program = work.File("QuilletS.exe");
    WriteFile(program, std::string("#!/bin/sh\nexec \"") + QUILLET_S_PROGRAM + "\" \"$@\" 2>>tarvik.err\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // No answer fits the first question: the box's own default, Cancel.
    const long started = StartConfigurationProgram("OK\nNo\n");
    ASSERT_GT(started, 0);
    const std::string question = "Save File | \\nDo you want to save the changes?\\n\\n | Yes/No/Cancel\n";
    auto questions = [this, &question] {
        const std::string lines = ReadFile(work.File("tarvik.err"));
        int count = 0;
        for (std::size_t at = lines.find(question); at != std::string::npos; at = lines.find(question, at + 1))
            ++count;
        return count;
    };
    ASSERT_TRUE(Platform::RequestClose(started));
    while (questions() < 1 && !HasEnded(started))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(questions(), 1);
    EXPECT_FALSE(HasEnded(started));

    // The launcher's request is answered No: the program closes by itself.
    delete form;
    form = nullptr;
    SelectProductForm = nullptr;
    const int status = WaitForChild(started);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(questions(), 2);
}

TEST_F(SelectProductFormTest, OkOnAnEmptyListDoesNothing)
{
    WriteProductList("%VERSION1\r\n");
    form->FormActivate();
    LastProcessId = NoStartYet;
    ScriptedDialogs dialogs;
    form->findChild<QPushButton *>("OKButton")->click();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(LastProcessId, NoStartYet);
}

TEST_F(SelectProductFormTest, EnterPressesOkFromAnywhereButAnotherButton)
{
    // An invalid program code makes a press of OK visible as its message.
    WriteProductList("Bad|x|9\r\n");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, WaitWithoutLimitMs));
    ScriptedDialogs dialogs;
    for (const char *name : {"ProductComboBox", "OKButton"}) {
        auto *widget = form->findChild<QWidget *>(name);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClick(widget, Qt::Key_Enter);
    }
    ASSERT_EQ(dialogs.Messages().size(), 4u);
    for (const auto &message : dialogs.Messages())
        EXPECT_EQ(message.text, "Invalid WDF Parse Result: EXE");
    // The focused Exit button takes Enter itself, as on Windows.
    auto *exitButton = form->findChild<QPushButton *>("ExitButton");
    exitButton->setFocus();
    QTest::keyClick(exitButton, Qt::Key_Return);
    EXPECT_EQ(dialogs.Messages().size(), 4u);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SelectProductFormTest, DropDownShowsTheLongestNameBelowTheBox)
{
    const std::string longName = "Pellwick Sarnet LX-40 Extended Range (Aux Port) Demonstration";
    WriteProductList("A|a|0\r\n" + longName + "|b|0\r\n");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, WaitWithoutLimitMs));
    Combo()->showPopup();
    QApplication::processEvents();
    QWidget *popup = Combo()->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const QFontMetrics metrics(Combo()->view()->font());
    EXPECT_GE(Combo()->view()->viewport()->width(), metrics.horizontalAdvance(QString::fromStdString(longName)));
    // The list opens under the box, clear of OK beside it.
    const QRect okOnScreen(form->findChild<QPushButton *>("OKButton")->mapToGlobal(QPoint(0, 0)), QSize(78, 27));
    EXPECT_GE(popup->geometry().top(), Combo()->mapToGlobal(QPoint(0, Combo()->height())).y());
    EXPECT_FALSE(popup->geometry().intersects(okOnScreen));
    Combo()->hidePopup();
}

TEST_F(SelectProductFormTest, SupportTextMessages)
{
    ScriptedDialogs dialogs;
    // No support text in the working directory.
    form->SupportedProductInfoClick();
    // A viewer that cannot be started.
    WriteFile(work.File("ProductSupport.txt"), "Support desk\r\n");
    setenv("QUILLET_TEXT_VIEWER", work.File("missing-viewer").c_str(), 1);
    form->SupportedProductInfoClick();
    unsetenv("QUILLET_TEXT_VIEWER");
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Error");
    EXPECT_EQ(dialogs.Messages()[0].text, "Cannot open ProductSupport.txt");
    EXPECT_EQ(dialogs.Messages()[1].caption, "Error");
    // The message names the file's real path.
    EXPECT_EQ(dialogs.Messages()[1].text,
              "Could not display " + std::filesystem::current_path().string() + "/ProductSupport.txt");
}

TEST_F(SelectProductFormTest, SupportViewerThatEndsInFailureIsReported)
{
    WriteFile(work.File("ProductSupport.txt"), "Support desk\r\n");
    struct ViewerCase {
        const char *tail;
        bool reported;
    };
    const ViewerCase rows[] = {
        {"exit 3\n", true}, // xdg-open with no program for text files
        {"exit 0\n", false},
    };
    for (const ViewerCase &row : rows) {
        WriteRecorder("viewer.sh", row.tail);
        setenv("QUILLET_TEXT_VIEWER", work.File("viewer.sh").c_str(), 1);
        ScriptedDialogs dialogs;
        form->SupportedProductInfoClick();
        unsetenv("QUILLET_TEXT_VIEWER");
        // Started, so nothing is said yet; the end decides.
        EXPECT_TRUE(dialogs.Messages().empty()) << row.tail;
        auto *watch = form->findChild<QTimer *>("ViewerWatch");
        ASSERT_NE(watch, nullptr);
        while (watch->isActive())
            QTest::qWait(10);
        EXPECT_FALSE(watch->isActive()) << row.tail;
        if (!row.reported) {
            EXPECT_TRUE(dialogs.Messages().empty()) << row.tail;
            continue;
        }
        ASSERT_EQ(dialogs.Messages().size(), 1u) << row.tail;
        EXPECT_EQ(dialogs.Messages()[0].caption, "Error");
        EXPECT_EQ(dialogs.Messages()[0].text,
                  "Could not display " + std::filesystem::current_path().string() + "/ProductSupport.txt");
    }
}

TEST_F(SelectProductFormTest, SupportTextPathWithBlanksIsOneArgument)
{
    const std::string folder = work.File("with blanks");
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    WriteFile(folder + "/ProductSupport.txt", "Support desk\r\n");
    WriteRecorder("viewer.sh");
    setenv("QUILLET_TEXT_VIEWER", work.File("viewer.sh").c_str(), 1);
    ScriptedDialogs dialogs;
    form->findChild<QAction *>("SupportedProductInfo")->trigger();
    unsetenv("QUILLET_TEXT_VIEWER");
    EXPECT_TRUE(dialogs.Messages().empty());
    // The recorder writes into the working directory it inherited.
    const std::vector<std::string> run = WaitForRun("viewer.sh", folder);
    ASSERT_EQ(run.size(), 4u);
    EXPECT_EQ(run[0], std::filesystem::canonical(folder).string());
    EXPECT_EQ(run[3], folder + "/ProductSupport.txt");
}

TEST_F(SelectProductFormTest, AboutBoxReturnRereadsTheList)
{
    WriteProductList("%VERSION2.0\r\nA|a|0\r\nB|b|0\r\nC|c|0\r\n");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, WaitWithoutLimitMs));
    EXPECT_EQ(Items().size(), 3u);
    Combo()->setCurrentIndex(2);
    ScriptedDialogs dialogs;
    dialogs.AnswerModal(true);
    // The box takes the activation; closing it gives it back.
    form->findChild<QAction *>("AboutQuillet1")->trigger();
    ASSERT_EQ(dialogs.Modals(), std::vector<std::string>{"StdAboutBox"});
    EXPECT_FALSE(StdAboutBox->isVisible());
    EXPECT_EQ(StdAboutBox->result(), QDialog::Accepted);
    EXPECT_EQ(WdfLabel(), "WDF   Ver: 2.0");
    // The offscreen platform, like a bare X server, has no window manager
    // to give the activation back to the window under the closed box: the
    // closing itself counts as the window's new activation.
    QApplication::processEvents();
    EXPECT_EQ(Items(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Combo()->currentIndex(), 0);
}

TEST_F(SelectProductFormTest, AboutBoxClosingReadsTheListOnceWithOrWithoutAWindowManager)
{
    // The box takes the activation from the window; a window manager gives
    // it back when the box closes, before or after the box's own loop has
    // ended; without one it never comes back. Each reading of a list that
    // cannot be read says so once: one message is one reading.
    enum class GivenBack { Never, WhileTheBoxCloses, AfterTheBoxClosed };
    struct Row {
        const char *name;
        GivenBack givenBack;
    };
    const Row rows[] = {
        {"no window manager", GivenBack::Never},
        {"activation while the box closes", GivenBack::WhileTheBoxCloses},
        {"activation after the box closed", GivenBack::AfterTheBoxClosed},
    };
    WriteProductList("A|a|0\r\nB|b|0\r\n");
    form->FormActivate();
    std::filesystem::remove(work.File("StyleSheetFiles/Wrapper.wdf"));
    std::filesystem::create_symlink("/proc/self/mem", work.File("StyleSheetFiles/Wrapper.wdf"));
    QEvent activate(QEvent::WindowActivate);
    QEvent deactivate(QEvent::WindowDeactivate);
    for (const Row &row : rows) {
        ScriptedDialogs dialogs;
        Platform::SetModalHandler([&](QDialog &) {
            QApplication::sendEvent(form, &deactivate);
            if (row.givenBack == GivenBack::WhileTheBoxCloses)
                QApplication::sendEvent(form, &activate);
            return int(QDialog::Accepted);
        });
        form->AboutQuillet1Click();
        if (row.givenBack == GivenBack::AfterTheBoxClosed)
            QApplication::sendEvent(form, &activate);
        EXPECT_EQ(dialogs.Messages().size(), 1u) << row.name;
    }
}

TEST_F(SelectProductFormTest, ChoosingFromTheDropDownKeepsTheChoice)
{
    WriteProductList("A|a|0\r\nB|b|0\r\nC|c|0\r\n");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, WaitWithoutLimitMs));
    // The drop-down is a pop-up: opening and closing it is no new activation
    // of the window, so the list is not read again over the user's choice.
    Combo()->showPopup();
    QApplication::processEvents();
    QTest::keyClick(Combo()->view(), Qt::Key_Down);
    QTest::keyClick(Combo()->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(Combo()->view()->isVisible());
    EXPECT_EQ(Combo()->currentIndex(), 1);
}

TEST_F(SelectProductFormTest, LateFirstFocusKeepsTheChoice)
{
    // Without a window manager the first showing stands for the activation;
    // the window system reports the focus only later, for instance when the
    // drop-down closes over the user's choice. That report is no new
    // activation; losing the activation and getting it back is one.
    WriteProductList("A|a|0\r\nB|b|0\r\nC|c|0\r\n");
    form->show();
    QApplication::processEvents();
    ASSERT_EQ(Items().size(), 3u);
    Combo()->setCurrentIndex(2);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form, &activate);
    EXPECT_EQ(Combo()->currentIndex(), 2);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(form, &deactivate);
    QApplication::sendEvent(form, &activate);
    EXPECT_EQ(Combo()->currentIndex(), 0);
}

TEST_F(SelectProductFormTest, InfoButtonOpensTheMenuAtItsCorner)
{
    WriteProductList("A|a|0\r\n");
    form->show();
    auto *info = form->findChild<QPushButton *>("btnInfo");
    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    EXPECT_EQ(form->PopupMenu1->pos(), info->mapToGlobal(QPoint(0, 0)));
    form->PopupMenu1->hide();
}

TEST_F(SelectProductFormTest, ExitAndTheRestoreMessage)
{
    WriteProductList("A|a|0\r\n");
    form->show();
    form->showMinimized();
    EXPECT_FALSE(form->AppHook(Platform::RegisterWindowMessage("Other")));
    EXPECT_TRUE(form->AppHook(Platform::RegisterWindowMessage("OnlyOneQuillet")));
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(form->isVisible());
    form->findChild<QPushButton *>("ExitButton")->click();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
