#pragma once

#include "comm/core/SpciLink.h"

#include <optional>

// The program's one link to the scanner: it writes to CommunicationLog,
// measures time on the steady clock and takes its multipacketing scheme
// from the style sheet's NewMultipacketing. Its Port is the port of the
// current run.
extern SpciLink ScannerLink;

// Takes the Capabilities reply in ScannerLink's ReceiveBuffer: the link's
// values and the Standard Interfaces length of the next parameter image.
std::optional<CapabilitiesValues> TakeScannerCapabilities();
