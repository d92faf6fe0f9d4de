#pragma once

#include <string>
#include <vector>

// Starting other programs, as a Windows program starts them: no shell ever
// sees the command, the new program inherits the working directory, the
// environment and the open handles, and nobody waits for it.
namespace Platform {

// Splits a command line into words as a Windows command line is split:
// blanks and tabs outside double quotes separate words, and the quotes
// themselves are removed. Nothing else in the text has a meaning, so ";",
// "$(...)" or "|" stay literal parts of a word.
std::vector<std::string> SplitCommandLine(const std::string &commandLine);

// Starts the program file (a path without "/" is taken in the working
// directory, never looked up on PATH) with these arguments. Returns the new
// process id, 0 when the program could not be started; LastError() then
// holds the reason.
long StartProcess(const std::string &program, const std::vector<std::string> &arguments);

// The program file that a name stands for, found as Windows finds the
// program of a command line: a name without "/" is looked for in the
// starting program's own folder, then in the working directory, then in
// each folder of PATH, and the first executable file found is taken. A name
// with "/" is a path already. A name found nowhere is returned unchanged, so
// its start fails as a missing file in the working directory.
std::string FindProgramFile(const std::string &name, const std::string &ownFolder);

// Shows a text file to the user: the program named by QUILLET_TEXT_VIEWER,
// else xdg-open, with the file as its one argument. Returns the process id,
// 0 when the viewer could not be started (LastError() holds the reason).
long StartTextViewer(const std::string &filePath);

// How a program started here stands. An ended one is collected, and then
// Unknown, as is a process that was never started here.
enum class ProcessEnd {
    Running,
    Succeeded, // exit status 0
    Failed,    // another exit status, or ended by a signal
    Unknown,
};
ProcessEnd CheckProcessEnd(long processId);

// The reason of the last failed start of this thread, as an errno value.
int LastError();

// The system's text for an error code.
std::string SystemMessageText(int errorCode);

// Collects every program started here that has ended, except the one whose
// id is kept: that id must stay ours until it is closed, so that it can
// never name somebody else's process when it is reused.
void ReapEndedProcesses(long keptProcessId);

// Asks a program started here to close its main window: over its instance
// socket when it listens, else through its first titled top-level window
// (WindowClose.h). A program with neither receives nothing, and neither
// does one that has already ended or that was not started here. Does not
// wait for the program to end. True when a request went out.
bool PostCloseRequest(long processId);

} // namespace Platform
