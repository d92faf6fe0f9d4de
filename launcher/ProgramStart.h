#pragma once

#include <string>
#include <vector>

// The programs that the OK button starts, and the closing of the last one.

// The process id of the last program started through OK; 0 when there is
// none to close.
extern long LastProcessId;

// A program file and its arguments, ready to start without a shell.
struct ProgramCommand {
    std::string program;
    std::vector<std::string> arguments;
};

// The text the configuration program takes its product from: the display
// name and the style-sheet file name, each in double quotes, one blank
// between them. Nothing in either is escaped or removed.
std::string LauncherArgumentText(const std::string &displayName, const std::string &argument);

// Codes 0 and 3: the configuration program build in the working directory,
// with the launcher argument text as its one argument.
ProgramCommand ConfiguratorCommand(const std::string &workingDirectory, const std::string &programFile,
                                   const std::string &displayName, const std::string &argument);

// Code 1: "QuilletP.exe" in the working directory, without product fields.
ProgramCommand QuilletPCommand(const std::string &workingDirectory);

// Code 2: the argument in double quotes, split as a Windows command line;
// a program name without "/" is looked for in the launcher's own folder,
// the working directory and PATH, in this order.
ProgramCommand ProductListCommand(const std::string &argument, const std::string &launcherFolder);

// Starts the program and returns its process id, 0 when it could not be
// started (Platform::LastError() says why). Never waits for it.
long RunProgram(const ProgramCommand &command);

// Asks the last program started through OK to close, if it still runs.
void CloseLastProgram();
