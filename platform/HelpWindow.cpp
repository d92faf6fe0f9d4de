#include "platform/HelpWindow.h"

#include "platform/Dialogs.h"
#include "platform/Win1252.h"

#include <QTextBrowser>

#include <cstdlib>
#include <fstream>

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
    if (!helpBrowser) {
        helpBrowser = new QTextBrowser();
        helpBrowser->setObjectName("HelpBrowser");
        helpBrowser->resize(520, 420);
        helpBrowser->setAttribute(Qt::WA_QuitOnClose, false);
    }
    helpBrowser->setWindowTitle(FromAnsi(std::string(HelpCaption) + " - " + topic.title));
    helpBrowser->setPlainText(FromAnsi(topic.text));
    helpBrowser->show();
    helpBrowser->raise();
    return result;
}

QTextBrowser *HelpBrowser()
{
    return helpBrowser;
}

} // namespace Platform
