#pragma once

// Puts every global of the communication subsystem back as it stands at
// process start: no dialogs, the log closed and writing to its file, the
// port of the last run closed, the link without Capabilities and with the
// first MaxPacketSize, the cycles' settings and run state as before any run,
// this build's time-outs, and no main window to report to. The dialogs are
// the main window's children: free the window first.
void ResetCommState();
