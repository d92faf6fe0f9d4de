#pragma once

#include <string>

namespace Platform {
class InstanceListener;
}

// The program entry: builds the argument text from the process arguments,
// creates the application object and runs WinMain. Always returns 0.
int RunConfigurator(int argc, char **argv);

// Start-up from the launcher's argument text to the end of the message loop.
// The application object must exist. Returns the exit code, 0 on every path.
int WinMain(const std::string &argumentText);

// What the program's instance socket does: the registered messages reach
// the main window's hook, and a close request (the launcher's, when it ends)
// runs the main window's close path, save question included.
void ConnectInstanceListener(Platform::InstanceListener &listener);

// The twelve windows of the program, the main window and the dialogs it
// parents, created once in this order; the main window frees them all.
void CreateForms();

// The two messages of a refused start.
extern const char StyleSheetNotFoundMessage[];
extern const char StyleSheetCorruptedMessage[];
