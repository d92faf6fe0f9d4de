#pragma once

// The launcher's entry: the single-instance rule, the two windows and the
// message loop. Returns the exit code, 0 in every case.
int WinMain();

// Creates the application object and runs WinMain.
int RunLauncher(int argc, char **argv);
