#pragma once

// Frees the main window, and with it every dialog it parents, and puts the
// shell's globals back as they stand at process start. Each subsystem's own
// reset then clears its pointers to those dialogs, so this one goes first.
void ResetShellState();
