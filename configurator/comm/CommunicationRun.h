#pragma once

#include "comm/core/LinkClock.h"
#include "comm/core/ScannerCycles.h"

// The program's read and write cycles, on ScannerLink, reporting to the
// main window handed over in CommWindow.
extern ScannerCycles CommunicationCycles;

// Milliseconds the scanner may take to answer, outside and inside the
// answer windows. This build's numbers unless a test shortens them.
struct ResponseTimeouts {
    int normal;
    int answerWindow;
};
extern ResponseTimeouts (*CommunicationTimeouts)();
ResponseTimeouts BuildResponseTimeouts();

// The clock of a run: the steady clock, and while the run waits for the
// scanner the window is repainted now and then (no user input is taken),
// so a wait of many seconds never leaves it unpainted.
LinkClock &PaintingClock();
