/*
 * Resets every communication global in one call. The port of the last run is closed through its
 * own operations before the pointer is dropped. The link and the cycle state are then rebuilt, the
 * build's time-outs put back, and the window parts disconnected.
 */
#include "comm/CommState.h"

#include "comm/CommWindow.h"
#include "comm/CommunicationRun.h"
#include "comm/ScannerLink.h"
#include "comm/TCommunicateForm.h"
#include "comm/TLogDialogForm.h"
#include "comm/core/ErrorLog.h"

void ResetCommState()
{
    CommunicateForm = nullptr;
    LogDialogForm = nullptr;

    CommunicationLog.Close();
    CommunicationLog.UseStream(nullptr);
    // This must come before the pointer is set to null below, or the last port would no longer be
    // reachable to close.
    if (CommunicationCycles.ScannerPort)
        CommunicationCycles.ScannerPort->Operations.Close(CommunicationCycles.ScannerPort);
    ScannerLink = NewScannerLink();
    CommunicationCycles.Settings = CycleSettings();
    CommunicationCycles.ScannerPort = nullptr;
    CommunicationCycles.PortOpened = false;
    CommunicationCycles.ShowFailureBox = true;
    CommunicationCycles.WriteCycleActive = false;
    CommunicationCycles.ADFDropped = false;
    CommunicationCycles.ADFPayloadLength = 0;
    CommunicationCycles.SentImage.clear();
    CommunicationCycles.SentImageLength = 0;
    // This replaces any shortened time-out function that a test installed.
    CommunicationTimeouts = BuildResponseTimeouts;
    ConnectCommWindow({});
}
