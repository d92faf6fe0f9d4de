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
// scanner the window is repainted now and then, so a wait of many seconds
// never leaves it unpainted. No user input is taken meanwhile: the mouse and
// the keyboard are thrown away, but a request to close the window reaches
// it, which keeps it for after the run.
LinkClock &PaintingClock();

// Marks the time from the Communicate dialog's OK to the end of its run.
class CommunicationRunScope {
public:
    CommunicationRunScope();
    ~CommunicationRunScope();
    CommunicationRunScope(const CommunicationRunScope &) = delete;
    CommunicationRunScope &operator=(const CommunicationRunScope &) = delete;
};
bool CommunicationRunning();
