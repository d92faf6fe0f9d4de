#include "ProgramStart.h"

#include "platform/Process.h"

long LastProcessId = 0;

namespace {

const char StyleSheetExtension[] = ".sss";
const char QuilletPFile[] = "QuilletP.exe";

} // namespace

std::string LauncherArgumentText(const std::string &displayName, const std::string &argument)
{
    // The configuration program reads the fields by position: one blank
    // between closing and opening quote, nothing after the last quote.
    return "\"" + displayName + "\" \"" + argument + StyleSheetExtension + "\"";
}

ProgramCommand ConfiguratorCommand(const std::string &workingDirectory, const std::string &programFile,
                                   const std::string &displayName, const std::string &argument)
{
    return {workingDirectory + "/" + programFile, {LauncherArgumentText(displayName, argument)}};
}

ProgramCommand QuilletPCommand(const std::string &workingDirectory)
{
    // The Windows command line quotes the path with a blank before the
    // closing quote; Windows drops trailing blanks of a file name, so the
    // program started is the file itself, with no arguments.
    return {workingDirectory + "/" + QuilletPFile, {}};
}

ProgramCommand ProductListCommand(const std::string &argument, const std::string &launcherFolder)
{
    // The whole argument is the program's path; a double quote inside it
    // ends the quoted word as it would on Windows. No shell is involved, so
    // nothing in the argument is run as a command of its own.
    std::vector<std::string> words = Platform::SplitCommandLine("\"" + argument + "\"");
    ProgramCommand command;
    if (!words.empty()) {
        command.program = Platform::FindProgramFile(words.front(), launcherFolder);
        command.arguments.assign(words.begin() + 1, words.end());
    }
    return command;
}

long RunProgram(const ProgramCommand &command)
{
    Platform::ReapEndedProcesses(LastProcessId);
    return Platform::StartProcess(command.program, command.arguments);
}

void CloseLastProgram()
{
    if (LastProcessId != 0)
        Platform::PostCloseRequest(LastProcessId);
}
