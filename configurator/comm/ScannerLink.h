#pragma once

#include "comm/core/SpciLink.h"

#include <optional>
#include <string>

// The program's one link to the scanner: it writes to CommunicationLog,
// measures time on the steady clock and takes its multipacketing scheme
// from the style sheet's NewMultipacketing. Its Port is the port of the
// current run.
extern SpciLink ScannerLink;
// The link as the program starts with it.
SpciLink NewScannerLink();

// BaseDir + "/UserFiles/" + "Quillet.log".
std::string CommunicationLogPath();

// Starts the log of a run: deletes the last run's file and opens a new one.
// 0 when open, -1 when the file cannot be written.
int OpenCommunicationLog();
