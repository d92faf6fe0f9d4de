#include "platform/HelpWindow.h"

#include "platform/Dialogs.h"
#include "platform/Win1252.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QWindow>

#include <cstdlib>
#include <fstream>
#include <utility>

namespace Platform {

namespace {

std::string helpFilePath;
QTextBrowser *helpBrowser = nullptr;

const char HelpCaption[] = "Quillet Help";

// "[23] File Info" gives 23 and "File Info".
bool ParseTopicHeader(const std::string &line, int &context, std::string &title)
{
    if (line.size() < 3 || line[0] != '[')
        return false;
    std::size_t close = line.find(']');
    if (close == std::string::npos || close == 1)
        return false;
    int number = 0;
    for (std::size_t i = 1; i < close; ++i) {
        if (line[i] < '0' || line[i] > '9' || number > 100000)
            return false;
        number = number * 10 + (line[i] - '0');
    }
    context = number;
    std::size_t start = line.find_first_not_of(' ', close + 1);
    title = start == std::string::npos ? std::string() : line.substr(start);
    return true;
}

} // namespace

HelpResult LoadHelpTopic(const std::string &helpFile, int context, HelpTopic &topic)
{
    std::ifstream in(helpFile, std::ios::binary);
    if (!in)
        return HelpResult::NoFile;
    std::string line;
    bool inTopic = false;
    bool found = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == ';')
            continue;
        int number = 0;
        std::string title;
        if (ParseTopicHeader(line, number, title)) {
            if (found)
                break;
            inTopic = number == context;
            if (inTopic) {
                found = true;
                topic.title = title;
                topic.text.clear();
            }
            continue;
        }
        if (inTopic)
            topic.text += line + "\n";
    }
    if (in.bad())
        return HelpResult::NoFile;
    return found ? HelpResult::Shown : HelpResult::NoTopic;
}

void SetHelpFile(const std::string &path)
{
    helpFilePath = path;
}

const std::string &HelpFile()
{
    return helpFilePath;
}

HelpResult ShowHelpContext(int context)
{
    HelpTopic topic;
    HelpResult result = LoadHelpTopic(helpFilePath, context, topic);
    if (result == HelpResult::NoFile) {
        ShowMessageBox("Cannot open the help file " + helpFilePath + ".", HelpCaption, MessageButtons::OK,
                       MessageIcon::Warning);
        return result;
    }
    if (result == HelpResult::NoTopic) {
        ShowMessageBox("The help file " + helpFilePath + " has no topic for context " + std::to_string(context) + ".",
                       HelpCaption, MessageButtons::OK, MessageIcon::Warning);
        return result;
    }
    // The window that asks is the one the user works in.
    QWidget *requester = QApplication::activeWindow();
    if (!helpBrowser) {
        // A window of its own that holds the topic's text: a reader
        // announces it as a window by its caption, then reads the text.
        auto *window = new QMainWindow();
        window->setObjectName("HelpWindow");
        window->setAttribute(Qt::WA_QuitOnClose, false);
        helpBrowser = new QTextBrowser(window);
        helpBrowser->setObjectName("HelpBrowser");
        window->setCentralWidget(helpBrowser);
        // Escape closes it: where no window manager gives it a title bar,
        // there is no other way to.
        auto *closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        QObject::connect(closeKey, &QShortcut::activated, window, &QWidget::close);
        // The topics line up their columns with blanks.
        // Courier New is Liberation Mono under fontconfig, as Arial is
        // Liberation Sans; any fixed-pitch face stands in where it is missing.
        QFont font("Courier New", 10);
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        helpBrowser->setFont(font);
        // Lines are kept as the file has them, and the window is wide
        // enough for the file's 78-column lines.
        helpBrowser->setLineWrapMode(QTextEdit::NoWrap);
        const int columns = QFontMetrics(font).horizontalAdvance(QString(80, QLatin1Char('M')));
        window->resize(columns + 2 * helpBrowser->frameWidth() + 2 * 4 +
                           helpBrowser->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                       420);
    }
    QWidget *window = helpBrowser->window();
    if (requester == window)
        requester = nullptr;
    // The contents topic is titled as the window is: its name once.
    const bool titledAsWindow = topic.title.empty() || topic.title == HelpCaption;
    const QString caption =
        FromAnsi(titledAsWindow ? std::string(HelpCaption) : std::string(HelpCaption) + " - " + topic.title);
    window->setWindowTitle(caption);
    // The text is named after the topic it holds, as the caption is.
    helpBrowser->setAccessibleName(caption);
    helpBrowser->setPlainText(FromAnsi(topic.text));
    if (!window->isVisible()) {
        // It opens centred on the window that asked for it, else on the
        // screen; once open it stays where the user put it.
        QRect area;
        if (requester)
            area = requester->frameGeometry();
        else if (const QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid()) {
            QRect placed = window->frameGeometry();
            placed.moveCenter(area.center());
            window->move(placed.topLeft());
        }
    }
    // Asked for from an open modal dialog, the help window belongs to that
    // dialog, which would otherwise hold all input until it closes: the
    // help could be read but not scrolled or closed.
    window->winId();
    window->windowHandle()->setTransientParent(QGuiApplication::modalWindow());
    // Closed, it gives the keyboard back to the window it was opened from.
    WatchTopLevelWindows();
    window->show();
    window->raise();
    // It takes the keyboard, so that Escape closes it at once; where no
    // window manager hands out the focus, nobody else would give it.
    window->activateWindow();
    helpBrowser->setFocus();
    return result;
}

void OnHelpKey(QWidget &window, std::function<void()> help)
{
    auto *helpKey = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    helpKey->setContext(Qt::WindowShortcut);
    QObject::connect(helpKey, &QShortcut::activated, &window, std::move(help));
}

QTextBrowser *HelpBrowser()
{
    return helpBrowser;
}

QWidget *HelpViewer()
{
    return helpBrowser ? helpBrowser->window() : nullptr;
}

} // namespace Platform
