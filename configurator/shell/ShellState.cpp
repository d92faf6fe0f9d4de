/*
 * Frees the main window with its child dialogs and zeroes the shell's globals.
 */
#include "shell/ShellState.h"

#include "shell/TAboutDialogForm.h"
#include "shell/TMainForm.h"

void ResetShellState()
{
    delete MainForm;
    MainForm = nullptr;
    AboutDialogForm = nullptr;
    ProgressRect = TRect();
    IsWin9xPlatform = IsNTPlatform = false;
}
