#include "platform/Dialogs.h"

#include "platform/Win1252.h"
#include "platform/WindowManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMargins>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace Platform {

namespace {

MessageBoxHandler &CurrentMessageBoxHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

ModalHandler &CurrentModalHandler()
{
    static ModalHandler handler;
    return handler;
}

int &OpenModals()
{
    static int count = 0;
    return count;
}

struct WaitingAction {
    QPointer<QObject> context;
    std::function<void()> action;
};

// The actions that wait for the open boxes and dialogs to close.
std::vector<WaitingAction> &WaitingActions()
{
    static std::vector<WaitingAction> actions;
    return actions;
}

void RunOnNextTurn(const QPointer<QObject> &context, const std::function<void()> &action)
{
    if (!context)
        return;
    QMetaObject::invokeMethod(
        context.data(),
        [context, action]() {
            // Between the post and this turn a dialog may have opened (a Yes
            // to the save question opens Save As): wait for it as well.
            if (OpenModals() > 0) {
                WaitingActions().push_back({context, action});
                return;
            }
            action();
        },
        Qt::QueuedConnection);
}

// Counts a box or dialog as open for as long as it is shown; when the last
// one closes, the waiting actions have their turn.
class OpenModal {
public:
    OpenModal() { ++OpenModals(); }
    ~OpenModal()
    {
        if (--OpenModals() > 0)
            return;
        std::vector<WaitingAction> waiting;
        waiting.swap(WaitingActions());
        for (const WaitingAction &entry : waiting)
            RunOnNextTurn(entry.context, entry.action);
    }
    OpenModal(const OpenModal &) = delete;
    OpenModal &operator=(const OpenModal &) = delete;
};

// A top-level window of the program on the screen, with the window the
// person worked in as it opened (none when another program had the
// keyboard), and whether it is a box or dialog that blocks its program.
struct ShownWindow {
    QPointer<QWidget> window;
    QPointer<QWidget> openedFrom;
    bool modal = false;
    // Whether it has had the keyboard since it opened.
    bool hadKeyboard = false;
};

std::vector<ShownWindow> &WindowsShown()
{
    static std::vector<ShownWindow> windows;
    return windows;
}

// The windows that get the keyboard and give it up: the main windows, the
// dialogs and boxes, the help window; not menus, tool tips or the like.
bool IsKeyboardWindow(const QWidget &widget)
{
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

// Keeps the list of the program's top-level windows on the screen, in the
// order they opened: the main window, the help window, the boxes and dialogs
// shown through here and those Qt opens itself from one of them (the print
// dialog's printer properties, its file chooser, its question before it
// replaces a file). When one has closed, the keyboard goes on to the window
// the person is left in. A window that the window manager minimises or
// restores stays in its place in the list.
class WindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowActivate && watched->isWidgetType()) {
            for (ShownWindow &entry : WindowsShown())
                if (entry.window == watched)
                    entry.hadKeyboard = true;
            return false;
        }
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!IsKeyboardWindow(*window))
            return false;
        QPointer<QWidget> openedFrom;
        bool hadKeyboard = false;
        std::vector<ShownWindow> &shown = WindowsShown();
        std::erase_if(shown, [window, &openedFrom, &hadKeyboard](const ShownWindow &entry) {
            if (entry.window == window) {
                openedFrom = entry.openedFrom;
                hadKeyboard = entry.hadKeyboard;
            }
            return !entry.window || entry.window == window;
        });
        if (type == QEvent::Show) {
            // The window is not active yet: the active one is where the
            // person opened it from.
            QWidget *active = QApplication::activeWindow();
            shown.push_back({window, active != window ? active : nullptr, window->isModal(), active == window});
        } else {
            ReturnKeyboardFrom(*window, openedFrom.data(), hadKeyboard);
        }
        return false;
    }
};

// The window that boxes and dialogs shown on the program's own account
// belong to, while they are.
struct OwnAccount {
    bool active = false;
    QPointer<QWidget> window;
};

OwnAccount &CurrentOwnAccount()
{
    static OwnAccount account;
    return account;
}

// The window a box belongs to: the one the person works in. Where no
// window of the program is active, a box shown on the program's own account
// belongs to the dialog of the program open on top, else to the window of
// the run; left alone, it would stand by itself, which a window manager
// may put anywhere, under the program's window among them.
QWidget *BoxOwner()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const OwnAccount &account = CurrentOwnAccount();
    if (!account.active)
        return nullptr;
    const std::vector<QWidget *> modals = ModalWindowsShown();
    if (!modals.empty())
        return modals.back();
    return account.window.data();
}

} // namespace

ShownOnOwnAccount::ShownOnOwnAccount(QWidget *window)
    : wasActive(CurrentOwnAccount().active), previousWindow(CurrentOwnAccount().window)
{
    CurrentOwnAccount() = {true, window};
}

ShownOnOwnAccount::~ShownOnOwnAccount()
{
    CurrentOwnAccount() = {wasActive, previousWindow};
}

void WatchTopLevelWindows()
{
    static QPointer<QCoreApplication> watched;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || watched == application)
        return;
    watched = application;
    application->installEventFilter(new WindowWatch(application));
}

namespace {

// The answers of QUILLET_DIALOG_SCRIPT, read once, consumed in order.
class DialogScript {
public:
    static DialogScript &Instance()
    {
        static DialogScript script;
        return script;
    }

    bool Active() const { return active; }

    // The next answer, trimmed; empty when the script has run out.
    std::string NextAnswer()
    {
        if (next >= answers.size())
            return {};
        return answers[next++];
    }

private:
    DialogScript()
    {
        const char *path = std::getenv("QUILLET_DIALOG_SCRIPT");
        if (!path || !*path)
            return;
        active = true;
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            std::size_t start = line.find_first_not_of(" \t");
            answers.push_back(start == std::string::npos ? std::string() : line.substr(start));
        }
    }

    bool active = false;
    std::vector<std::string> answers;
    std::size_t next = 0;
};

// One line per box: line ends inside the text are written as \n so that the
// line stays one line.
std::string Escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

void WriteScriptLine(const std::string &caption, const std::string &text, const std::string &buttons)
{
    std::string line = Escaped(caption) + " | " + Escaped(text) + " | " + buttons + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

MessageAnswer DefaultAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OK:
        return MessageAnswer::OK;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::YesNoCancel:
        return MessageAnswer::Cancel;
    }
    return MessageAnswer::OK;
}

bool Allowed(MessageButtons buttons, MessageAnswer answer)
{
    switch (buttons) {
    case MessageButtons::OK:
        return answer == MessageAnswer::OK;
    case MessageButtons::YesNo:
        return answer == MessageAnswer::Yes || answer == MessageAnswer::No;
    case MessageButtons::YesNoCancel:
        return answer != MessageAnswer::OK;
    }
    return false;
}

MessageAnswer ScriptedMessageAnswer(const MessageBoxRequest &request)
{
    WriteScriptLine(request.caption, request.text, ButtonsText(request.buttons));
    std::string answer = DialogScript::Instance().NextAnswer();
    for (MessageAnswer candidate : {MessageAnswer::OK, MessageAnswer::Cancel, MessageAnswer::Yes, MessageAnswer::No}) {
        if (answer == AnswerText(candidate) && Allowed(request.buttons, candidate))
            return candidate;
    }
    return DefaultAnswer(request.buttons);
}

// The frame a window manager puts round a window, as measured on one that
// it shows; none where it shows none.
QMargins FrameMargins(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// A dialog opens centred on the screen of the window that owns it, frame
// included. Qt's own placement assumes a frame 40 pixels high for a dialog
// the window manager has not framed yet, so a dialog opened the first time
// stood that much too high; its frame is taken to be its owner's (a move
// before the first showing places the frame). Once placed, a dialog opens
// again where it was.
void PlaceCentred(QDialog &dialog)
{
    if (dialog.testAttribute(Qt::WA_Moved))
        return;
    const QWidget *owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = owner && owner->isVisible() ? FrameMargins(*owner) : QMargins();
    QRect placed(QPoint(), dialog.size().grownBy(frame));
    placed.moveCenter(screen->availableGeometry().center());
    dialog.move(placed.topLeft());
}

// What a dialog's frame offers: its caption and a close button, which
// closes it as Escape does; never minimise or maximise, since a modal
// dialog minimised takes its whole program out of sight. For a caption
// without any button Qt gives the window manager no list of the functions
// the window allows, which leaves minimise and maximise to the manager;
// with the close button it lists exactly move, resize and close. Set once,
// before the dialog's first showing: changing the flags of a window makes
// it anew.
void UseDialogFrame(QDialog &dialog)
{
    const Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dialog.windowFlags() != frame)
        dialog.setWindowFlags(frame);
    // A dialog without an owner belongs to the window the user works in,
    // so that the window manager keeps it above that window and treats the
    // two as one.
    if (dialog.parentWidget())
        return;
    QWindow *owner = QGuiApplication::modalWindow();
    if (!owner && QApplication::activeWindow() && QApplication::activeWindow() != &dialog)
        owner = QApplication::activeWindow()->windowHandle();
    if (!owner)
        return;
    dialog.winId();
    dialog.windowHandle()->setTransientParent(owner);
}

QMessageBox::StandardButton StandardButton(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::OK:
        return QMessageBox::Ok;
    case MessageAnswer::Cancel:
        return QMessageBox::Cancel;
    case MessageAnswer::Yes:
        return QMessageBox::Yes;
    case MessageAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

MessageAnswer ShowRealMessageBox(const MessageBoxRequest &request)
{
    QMessageBox box(BoxOwner());
    box.setWindowTitle(FromAnsi(request.caption));
    // A file name is text, never markup: a name holding "<b>" shows as typed.
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageBoxText(request));
    switch (request.icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (request.buttons) {
    case MessageButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // Left alone, Qt makes the first button the default, as the program's
    // boxes always had it.
    if (request.defaultAnswer)
        box.setDefaultButton(StandardButton(*request.defaultAnswer));
    WatchTopLevelWindows();
    if (CurrentOwnAccount().active)
        LeaveKeyboardWithOtherProgram(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Ok:
        return MessageAnswer::OK;
    default:
        return DefaultAnswer(request.buttons);
    }
}

} // namespace

std::string ButtonsText(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OK:
        return "OK";
    case MessageButtons::YesNo:
        return "Yes/No";
    case MessageButtons::YesNoCancel:
        return "Yes/No/Cancel";
    }
    return "OK";
}

std::string AnswerText(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::OK:
        return "OK";
    case MessageAnswer::Cancel:
        return "Cancel";
    case MessageAnswer::Yes:
        return "Yes";
    case MessageAnswer::No:
        return "No";
    }
    return "OK";
}

QString MessageBoxText(const MessageBoxRequest &request)
{
    if (request.textEncoding == MessageTextEncoding::Utf8)
        return QString::fromStdString(request.text);
    return FromAnsi(request.text);
}

MessageAnswer ShowMessageBox(const std::string &text, const std::string &caption, MessageButtons buttons,
                             MessageIcon icon)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = icon;
    return ShowMessageBox(request);
}

MessageAnswer ShowMessageBox(const MessageBoxRequest &request)
{
    const OpenModal open;
    if (CurrentMessageBoxHandler())
        return CurrentMessageBoxHandler()(request);
    if (DialogScript::Instance().Active())
        return ScriptedMessageAnswer(request);
    return ShowRealMessageBox(request);
}

int AnswerModal(QDialog &dialog, bool accept)
{
    // Shown without blocking so that the form's activation handlers run as
    // they would for a person; then its own OK or Cancel button is pressed.
    dialog.show();
    QApplication::processEvents();
    static const char *const okNames[] = {"OKToolButton", "OKButton", "ToolButton1", "OkButton"};
    static const char *const cancelNames[] = {"CancelToolButton", "CancelButton", "ToolButton3"};
    QAbstractButton *button = nullptr;
    auto findButton = [&dialog](const auto &names) -> QAbstractButton * {
        for (const char *name : names)
            if (auto *found = dialog.findChild<QAbstractButton *>(QString::fromLatin1(name)))
                return found;
        return nullptr;
    };
    button = accept ? findButton(okNames) : findButton(cancelNames);
    if (button && button->isEnabled())
        button->click();
    QApplication::processEvents();
    if (dialog.isVisible()) {
        if (accept)
            dialog.accept();
        else
            dialog.reject();
    }
    return dialog.result();
}

int ExecModal(QDialog &dialog)
{
    UseDialogFrame(dialog);
    PlaceCentred(dialog);
    const OpenModal open;
    if (CurrentModalHandler())
        return CurrentModalHandler()(dialog);
    if (DialogScript::Instance().Active()) {
        WriteScriptLine(ToAnsi(dialog.windowTitle()), ToAnsi(dialog.objectName()), "OK/Cancel");
        std::string answer = DialogScript::Instance().NextAnswer();
        return AnswerModal(dialog, answer == "OK");
    }
    WatchTopLevelWindows();
    if (CurrentOwnAccount().active)
        LeaveKeyboardWithOtherProgram(dialog);
    return dialog.exec();
}

int OpenModalCount()
{
    return OpenModals();
}

std::vector<QWidget *> ModalWindowsShown()
{
    std::vector<QWidget *> windows;
    for (const ShownWindow &shown : WindowsShown())
        if (shown.modal && shown.window && shown.window->isVisible())
            windows.push_back(shown.window.data());
    return windows;
}

std::vector<QWidget *> TopLevelWindowsShown()
{
    std::vector<QWidget *> windows;
    for (const ShownWindow &shown : WindowsShown())
        if (shown.window && shown.window->isVisible())
            windows.push_back(shown.window.data());
    return windows;
}

void WhenNoModalOpen(QObject *context, std::function<void()> action)
{
    RunOnNextTurn(QPointer<QObject>(context), action);
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    CurrentMessageBoxHandler() = std::move(handler);
}

void SetModalHandler(ModalHandler handler)
{
    CurrentModalHandler() = std::move(handler);
}

} // namespace Platform
