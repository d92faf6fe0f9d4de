#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QObject;
class QWidget;

// Every message box and every modal show of the program goes through here,
// so that nothing waits for a person when the program runs under a test.
//
// In a test process, install handlers (SetMessageBoxHandler,
// SetModalHandler). For a whole program run, the environment variable
// QUILLET_DIALOG_SCRIPT names a file: every box and modal dialog then writes
// one line "caption | text | buttons" to standard error and takes its answer
// from the next line of that file.
namespace Platform {

enum class MessageButtons { OK, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { OK, Cancel, Yes, No };

// The program's own texts are Windows-1252; a text that names files as the
// file system gives them is UTF-8, so that a name outside the code page
// shows as it is.
enum class MessageTextEncoding { Windows1252, Utf8 };

struct MessageBoxRequest {
    std::string text;    // bytes in textEncoding
    std::string caption; // Windows-1252 bytes
    MessageButtons buttons = MessageButtons::OK;
    MessageIcon icon = MessageIcon::None;
    // The button that Return presses; unset, the first one (OK or Yes).
    std::optional<MessageAnswer> defaultAnswer;
    MessageTextEncoding textEncoding = MessageTextEncoding::Windows1252;
};

// Shows a modal message box and returns the button pressed. Closing the box
// without a button counts as Cancel where there is one, else No, else OK.
MessageAnswer ShowMessageBox(const std::string &text, const std::string &caption,
                             MessageButtons buttons = MessageButtons::OK, MessageIcon icon = MessageIcon::None);
// The same for a box that the request describes in full.
MessageAnswer ShowMessageBox(const MessageBoxRequest &request);

// The text of a box as the user reads it.
QString MessageBoxText(const MessageBoxRequest &request);

// Shows the dialog modally; returns QDialog::Accepted or QDialog::Rejected.
int ExecModal(QDialog &dialog);

// The message boxes and modal dialogs shown through here that are open now;
// a box shown from an open dialog counts on top of it.
int OpenModalCount();

// The message boxes and modal dialogs on the screen now, the first opened
// first, with those Qt opens itself from one of them: each belongs above the
// window it was opened from and above those opened before it.
std::vector<QWidget *> ModalWindowsShown();

// The program's top-level windows on the screen now (main windows, the
// help window, boxes and dialogs; no menus), the first opened first, once
// WatchTopLevelWindows has run.
std::vector<QWidget *> TopLevelWindowsShown();

// From now on follows the program's top-level windows as they open and
// close: which is on the screen, which window each was opened from, and
// where the keyboard goes when one closes. The boxes and dialogs shown
// through here start it themselves; a program starts it before its first
// window shows.
void WatchTopLevelWindows();

// Runs the action from the event loop once no message box or modal dialog
// shown through here is open: on the loop's next turn when none is, else
// after the last one has closed. An action that reaches its turn while a
// dialog has opened meanwhile waits for that one too. Nothing runs once the
// context object is gone.
void WhenNoModalOpen(QObject *context, std::function<void()> action);

// While one lives, the boxes and dialogs shown through here come up on the
// program's own account, as those at the end of a run that the person
// started and may have left to work in another program meanwhile. Where no
// window of the program is active, a box belongs to the window given (the
// one the run reports to), or to the dialog of the program open over it;
// on an X server without a window manager, a box or dialog that comes up
// while another program has the keyboard leaves the keyboard there, so
// that what the person types there never answers it unseen.
class ShownOnOwnAccount {
public:
    explicit ShownOnOwnAccount(QWidget *window);
    ~ShownOnOwnAccount();
    ShownOnOwnAccount(const ShownOnOwnAccount &) = delete;
    ShownOnOwnAccount &operator=(const ShownOnOwnAccount &) = delete;

private:
    bool wasActive;
    QPointer<QWidget> previousWindow;
};

// Test seam: while a handler is installed it answers instead of a person.
using MessageBoxHandler = std::function<MessageAnswer(const MessageBoxRequest &)>;
using ModalHandler = std::function<int(QDialog &)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
void SetModalHandler(ModalHandler handler);

// The texts used in the script lines and answers.
std::string ButtonsText(MessageButtons buttons);
std::string AnswerText(MessageAnswer answer);

// Runs a scripted answer of a modal form: shows it without blocking, presses
// its OK or Cancel button (by object name) or accepts or rejects it, and
// returns the dialog's result.
int AnswerModal(QDialog &dialog, bool accept);

} // namespace Platform
