#include "platform/Process.h"

#include "platform/SingleInstance.h"
#include "platform/WindowClose.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Platform {

namespace {

thread_local int lastError = 0;

// Every child still unreaped; a zombie keeps its id from being reused.
std::set<long> &StartedProcesses()
{
    static std::set<long> processes;
    return processes;
}

long Spawn(const std::string &program, const std::vector<std::string> &arguments, bool searchPath)
{
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A clean signal state, and a process group of its own: the program is
    // independent of the one that started it, as on Windows.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    sigset_t defaultSignals;
    sigemptyset(&defaultSignals);
    sigaddset(&defaultSignals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t processId = 0;
    const int error = searchPath
                          ? ::posix_spawnp(&processId, program.c_str(), nullptr, &attributes, argv.data(), environ)
                          : ::posix_spawn(&processId, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0 || processId <= 0) {
        lastError = error != 0 ? error : ECHILD;
        return 0;
    }
    StartedProcesses().insert(processId);
    return processId;
}

// True when the child has ended (it is then collected). A process that is
// not a child of ours counts as ended: it is not ours to signal.
bool HasEnded(long processId)
{
    int status = 0;
    const pid_t result = ::waitpid(static_cast<pid_t>(processId), &status, WNOHANG);
    if (result == 0)
        return false;
    StartedProcesses().erase(processId);
    return true;
}

bool IsExecutableFile(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string FindProgramFile(const std::string &name, const std::string &ownFolder)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    std::vector<std::string> folders;
    if (!ownFolder.empty())
        folders.push_back(ownFolder);
    folders.push_back(".");
    if (const char *path = std::getenv("PATH")) {
        // Empty entries would stand for the working directory, which has
        // had its turn already.
        const std::string list = path;
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            if (end > start)
                folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const std::string &folder : folders) {
        const std::string candidate = folder + "/" + name;
        if (IsExecutableFile(candidate))
            return folder == "." ? name : candidate;
    }
    return name;
}

std::vector<std::string> SplitCommandLine(const std::string &commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true; // "" is an empty word of its own
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        word += c;
        inWord = true;
    }
    if (inWord)
        words.push_back(word);
    return words;
}

long StartProcess(const std::string &program, const std::vector<std::string> &arguments)
{
    if (program.empty()) {
        lastError = ENOENT;
        return 0;
    }
    return Spawn(program, arguments, false);
}

long StartTextViewer(const std::string &filePath)
{
    const char *viewer = std::getenv("QUILLET_TEXT_VIEWER");
    const std::string program = viewer && *viewer ? viewer : "xdg-open";
    return Spawn(program, {filePath}, true);
}

int LastError()
{
    return lastError;
}

std::string SystemMessageText(int errorCode)
{
    char buffer[256] = {};
    // The GNU strerror_r may return a static text instead of filling buffer.
    const char *text = ::strerror_r(errorCode, buffer, sizeof buffer);
    return text && *text ? text : "Error " + std::to_string(errorCode) + ".";
}

ProcessEnd CheckProcessEnd(long processId)
{
    if (processId <= 0 || StartedProcesses().count(processId) == 0)
        return ProcessEnd::Unknown;
    int status = 0;
    const pid_t result = ::waitpid(static_cast<pid_t>(processId), &status, WNOHANG);
    if (result == 0)
        return ProcessEnd::Running;
    StartedProcesses().erase(processId);
    if (result < 0)
        return ProcessEnd::Unknown;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ProcessEnd::Succeeded : ProcessEnd::Failed;
}

void ReapEndedProcesses(long keptProcessId)
{
    const std::set<long> processes = StartedProcesses();
    for (long processId : processes)
        if (processId != keptProcessId)
            HasEnded(processId);
}

bool PostCloseRequest(long processId)
{
    if (processId <= 0 || StartedProcesses().count(processId) == 0 || HasEnded(processId))
        return false;
    // Our own programs listen on their instance socket; any other program
    // can only be asked through its window. One without either is left
    // alone: it is never ended in any other way.
    return RequestClose(processId) || PostWindowCloseRequest(processId);
}

} // namespace Platform
