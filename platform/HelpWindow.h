#pragma once

#include <functional>
#include <string>

class QTextBrowser;
class QWidget;

// Context help from the program's help file. The file is text: a line
// "[N] Title" starts the topic of context number N, the lines up to the next
// such line are its text; lines starting with ';' are comments.
namespace Platform {

enum class HelpResult { Shown, NoFile, NoTopic };

struct HelpTopic {
    std::string title;
    std::string text;
};

// Reads one topic; NoFile when the file cannot be read.
HelpResult LoadHelpTopic(const std::string &helpFile, int context, HelpTopic &topic);

void SetHelpFile(const std::string &path);
const std::string &HelpFile();

// Shows the topic of the context number in the help window, or a clear
// message when the file or the topic is missing.
HelpResult ShowHelpContext(int context);

// F1 anywhere in the window runs its help: what the window's Help button
// does, which opens the window's help context.
void OnHelpKey(QWidget &window, std::function<void()> help);

// The help window and the text it shows, once it has been shown (for
// tests).
QWidget *HelpViewer();
QTextBrowser *HelpBrowser();

} // namespace Platform
