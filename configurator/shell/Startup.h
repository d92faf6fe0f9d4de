#pragma once

#include <string>

// The program entry: builds the argument text from the process arguments,
// creates the application object and runs WinMain. Always returns 0.
int RunConfigurator(int argc, char **argv);

// Start-up from the launcher's argument text to the end of the message loop.
// The application object must exist. Returns the exit code, 0 on every path.
int WinMain(const std::string &argumentText);

// The two messages of a refused start.
extern const char StyleSheetNotFoundMessage[];
extern const char StyleSheetCorruptedMessage[];
