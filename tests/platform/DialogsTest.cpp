#include "platform/Dialogs.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

TEST(DialogsTest, HandlerAnswersAndRecordsMessageBoxes)
{
    ScriptedDialogs dialogs;
    dialogs.Answer(Platform::MessageAnswer::Yes);
    EXPECT_EQ(Platform::ShowMessageBox("Question?", "Save File", Platform::MessageButtons::YesNoCancel),
              Platform::MessageAnswer::Yes);
    // Unscripted: the harmless answer, never a wait.
    EXPECT_EQ(Platform::ShowMessageBox("Again?", "Save File", Platform::MessageButtons::YesNoCancel),
              Platform::MessageAnswer::Cancel);
    EXPECT_EQ(Platform::ShowMessageBox("Sure?", "Clear", Platform::MessageButtons::YesNo), Platform::MessageAnswer::No);
    ASSERT_EQ(dialogs.Messages().size(), 3u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Save File");
    EXPECT_EQ(dialogs.Messages()[0].text, "Question?");
}

TEST(DialogsTest, ScriptedModalPressesTheFormsOwnButton)
{
    ScriptedDialogs dialogs;
    QDialog dialog;
    dialog.setObjectName("SomeForm");
    auto *ok = new QToolButton(&dialog);
    ok->setObjectName("OKToolButton");
    int okClicks = 0;
    QObject::connect(ok, &QToolButton::clicked, &dialog, [&]() {
        ++okClicks;
        dialog.accept();
    });
    dialogs.AnswerModal(true);
    EXPECT_EQ(Platform::ExecModal(dialog), QDialog::Accepted);
    EXPECT_EQ(okClicks, 1);
    // No answer left: cancelled.
    EXPECT_EQ(Platform::ExecModal(dialog), QDialog::Rejected);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(dialogs.Modals(), (std::vector<std::string>{"SomeForm", "SomeForm"}));
}

// A dialog opens centred on its owner's screen, the first time as every
// time after, and where the user has put it once it has been moved.
TEST(DialogsTest, ModalDialogOpensCentredOnTheScreen)
{
    ScriptedDialogs dialogs;
    QWidget owner;
    owner.setGeometry(40, 30, 700, 500);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, WaitWithoutLimitMs));
    QDialog dialog(&owner);
    dialog.resize(300, 211);
    Platform::ExecModal(dialog);
    const QPoint centre = owner.screen()->availableGeometry().center();
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 1)
        << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();
    Platform::ExecModal(dialog);
    EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 1);
    dialog.move(10, 20);
    Platform::ExecModal(dialog);
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(10, 20));
}

// Whatever buttons a dialog asks for, the seam shows it with a caption and
// a close button only, and one without an owner belongs to the window the
// user works in.
TEST(DialogsTest, ModalDialogHasACaptionAndACloseButtonOnly)
{
    QWidget owner;
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner, WaitWithoutLimitMs));
    struct Row {
        const char *asked;
        Qt::WindowFlags flags;
    };
    const Row rows[] = {
        {"Qt's default", QDialog().windowFlags()},
        {"caption only", Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint},
        {"minimise and maximise",
         Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint},
    };
    for (const Row &row : rows) {
        QDialog dialog;
        dialog.setWindowFlags(row.flags);
        Qt::WindowFlags shown;
        QWindow *transientParent = nullptr;
        Platform::SetModalHandler([&](QDialog &modal) {
            shown = modal.windowFlags();
            modal.winId();
            transientParent = modal.windowHandle()->transientParent();
            return int(QDialog::Rejected);
        });
        Platform::ExecModal(dialog);
        Platform::SetModalHandler(nullptr);
        EXPECT_EQ(shown & Qt::WindowType_Mask, Qt::Dialog) << row.asked;
        // Customised, so that the window manager is told exactly these.
        for (Qt::WindowType hint :
             {Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint})
            EXPECT_TRUE(shown & hint) << row.asked << " " << std::hex << hint;
        EXPECT_FALSE(shown & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint | Qt::FramelessWindowHint))
            << row.asked;
        EXPECT_EQ(transientParent, owner.windowHandle()) << row.asked;
    }
}

// The boxes and dialogs on the screen, the first opened first: what comes
// up with a window brought to the front, each above the one before.
TEST(DialogsTest, ModalWindowsShownAreTheOpenBoxesAndDialogsInTheOrderOpened)
{
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    std::vector<std::vector<QWidget *>> seen;
    QWidget *box = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        QTimer::singleShot(0, &dialog, [&] {
            box = QApplication::activeModalWidget();
            seen.push_back(Platform::ModalWindowsShown());
            if (auto *shownBox = qobject_cast<QDialog *>(box))
                shownBox->reject();
        });
        Platform::ShowMessageBox("Inside", "Info");
        seen.push_back(Platform::ModalWindowsShown());
        dialog.reject();
    });
    Platform::ExecModal(dialog);
    seen.push_back(Platform::ModalWindowsShown());
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(seen[0], (std::vector<QWidget *>{&dialog, box}));
    EXPECT_EQ(seen[1], std::vector<QWidget *>{&dialog});
    EXPECT_TRUE(seen[2].empty());
}

// A dialog or box that Qt opens itself from one of ours, as the print dialog
// opens its printer properties and asks before it replaces a file, counts as
// well: it belongs above the dialog it was opened from.
TEST(DialogsTest, ModalWindowsShownHoldTheDialogsQtOpensFromOurs)
{
    QWidget owner;
    owner.show();
    struct Row {
        const char *opened;
        std::function<QDialog *(QWidget *parent)> make;
    };
    const Row rows[] = {
        {"a dialog", [](QWidget *parent) { return new QDialog(parent); }},
        {"a question",
         [](QWidget *parent) {
             return new QMessageBox(QMessageBox::Question, "Replace", "Replace it?", QMessageBox::Yes | QMessageBox::No,
                                    parent);
         }},
    };
    for (const Row &row : rows) {
        QDialog dialog(&owner);
        std::vector<QWidget *> whileOpen, afterwards;
        QWidget *inner = nullptr;
        QTimer::singleShot(0, &dialog, [&] {
            const std::unique_ptr<QDialog> own(row.make(&dialog));
            inner = own.get();
            QTimer::singleShot(0, own.get(), [&] {
                whileOpen = Platform::ModalWindowsShown();
                own->done(QDialog::Rejected);
            });
            own->exec();
            afterwards = Platform::ModalWindowsShown();
            dialog.reject();
        });
        Platform::ExecModal(dialog);
        EXPECT_EQ(whileOpen, (std::vector<QWidget *>{&dialog, inner})) << row.opened;
        EXPECT_EQ(afterwards, std::vector<QWidget *>{&dialog}) << row.opened;
        EXPECT_TRUE(Platform::ModalWindowsShown().empty()) << row.opened;
    }
}

// What waits for the open boxes and dialogs runs once the last has closed,
// also when a dialog opens straight after a box, as Save As after a Yes.
TEST(DialogsTest, WaitingActionRunsOnceNoBoxOrDialogIsOpen)
{
    std::vector<std::string> seen;
    QObject context;
    QDialog dialog;
    Platform::SetMessageBoxHandler([&](const Platform::MessageBoxRequest &) {
        seen.push_back("box " + std::to_string(Platform::OpenModalCount()));
        Platform::WhenNoModalOpen(&context, [&]() { seen.push_back("action"); });
        QApplication::processEvents();
        return Platform::MessageAnswer::Yes;
    });
    Platform::SetModalHandler([&](QDialog &) {
        seen.push_back("dialog " + std::to_string(Platform::OpenModalCount()));
        QApplication::processEvents();
        Platform::ShowMessageBox("Inside", "Save As");
        QApplication::processEvents();
        seen.push_back("dialog closes");
        return int(QDialog::Rejected);
    });
    Platform::ShowMessageBox("Question?", "Save File", Platform::MessageButtons::YesNoCancel);
    Platform::ExecModal(dialog);
    EXPECT_EQ(seen, (std::vector<std::string>{"box 1", "dialog 1", "box 2", "dialog closes"}));
    QApplication::processEvents();
    // Each call runs its action once: the box inside the dialog asked too.
    EXPECT_EQ(seen, (std::vector<std::string>{"box 1", "dialog 1", "box 2", "dialog closes", "action", "action"}));
    EXPECT_EQ(Platform::OpenModalCount(), 0);

    // With nothing open it runs on the loop's next turn.
    seen.clear();
    Platform::WhenNoModalOpen(&context, [&]() { seen.push_back("action"); });
    EXPECT_TRUE(seen.empty());
    QApplication::processEvents();
    EXPECT_EQ(seen, std::vector<std::string>{"action"});
    Platform::SetMessageBoxHandler(nullptr);
    Platform::SetModalHandler(nullptr);
}

TEST(DialogsTest, WaitingActionOfAContextGoneNeverRuns)
{
    bool ran = false;
    auto *context = new QObject();
    Platform::SetMessageBoxHandler([&](const Platform::MessageBoxRequest &) {
        Platform::WhenNoModalOpen(context, [&ran]() { ran = true; });
        delete context;
        return Platform::MessageAnswer::OK;
    });
    Platform::ShowMessageBox("Closing", "Error");
    Platform::SetMessageBoxHandler(nullptr);
    // Queued before it went, too.
    auto *queued = new QObject();
    Platform::WhenNoModalOpen(queued, [&ran]() { ran = true; });
    delete queued;
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(ran);
}

// A box shown for real: Return presses the default button the request
// names, else the first one; a text in UTF-8 shows as it is, the program's
// own Windows-1252 texts as before, and never as markup.
TEST(DialogsTest, RealBoxTakesItsDefaultButtonAndShowsItsTextAsItIs)
{
    const struct {
        const char *what;
        Platform::MessageButtons buttons;
        std::optional<Platform::MessageAnswer> defaultAnswer;
        Platform::MessageTextEncoding encoding;
        std::string text;
        Platform::MessageAnswer returnAnswer;
        QString shown;
    } cases[] = {
        {"Yes/No, No by default", Platform::MessageButtons::YesNo, Platform::MessageAnswer::No,
         Platform::MessageTextEncoding::Utf8,
         "\xC5\xBB\xC3\xB3"
         "d\xC5\xBA \xE2\x82\xAC-2.pdf",
         Platform::MessageAnswer::No,
         QString::fromUtf8("\xC5\xBB\xC3\xB3"
                           "d\xC5\xBA \xE2\x82\xAC-2.pdf")},
        {"Yes/No, the first by default", Platform::MessageButtons::YesNo, std::nullopt,
         Platform::MessageTextEncoding::Windows1252, "Caf\xE9 \x80", Platform::MessageAnswer::Yes,
         QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC")},
        {"Yes/No/Cancel, No by default", Platform::MessageButtons::YesNoCancel, Platform::MessageAnswer::No,
         Platform::MessageTextEncoding::Windows1252, "Save?", Platform::MessageAnswer::No, "Save?"},
        // A name read from the disk may hold what looks like markup.
        {"a name like markup", Platform::MessageButtons::OK, std::nullopt, Platform::MessageTextEncoding::Windows1252,
         "File <b>Bold</b>.dat does not exist!", Platform::MessageAnswer::OK, "File <b>Bold</b>.dat does not exist!"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        Platform::MessageBoxRequest request;
        request.text = row.text;
        request.caption = "Print";
        request.buttons = row.buttons;
        request.defaultAnswer = row.defaultAnswer;
        request.textEncoding = row.encoding;
        // Return is pressed in the box once it is open.
        QString shown;
        bool plain = false;
        QTimer pressReturn;
        QObject::connect(&pressReturn, &QTimer::timeout, [&]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            pressReturn.stop();
            shown = box->text();
            plain = box->textFormat() == Qt::PlainText;
            QTest::keyClick(box, Qt::Key_Return);
        });
        pressReturn.start(0);
        EXPECT_EQ(Platform::ShowMessageBox(request), row.returnAnswer);
        EXPECT_EQ(shown.toStdString(), row.shown.toStdString());
        EXPECT_TRUE(plain) << "the text is shown as it stands, never as markup";
    }
}

TEST(DialogsTest, ButtonAndAnswerTexts)
{
    EXPECT_EQ(Platform::ButtonsText(Platform::MessageButtons::YesNoCancel), "Yes/No/Cancel");
    EXPECT_EQ(Platform::AnswerText(Platform::MessageAnswer::Cancel), "Cancel");
}

} // namespace
