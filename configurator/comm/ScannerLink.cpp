/*
 * Builds the program's scanner link and handles the path and file of the communication log.
 */
#include "comm/ScannerLink.h"

#include "state/ProductGlobals.h"

#include <cstdio>

SpciLink NewScannerLink()
{
    SpciLink link(CommunicationLog, SteadyClock());
    // Only the address is stored, so changes to NewMultipacketing after construction still reach
    // the link.
    link.NewMultipacketing = &NewMultipacketing;
    return link;
}

SpciLink ScannerLink = NewScannerLink();

std::string CommunicationLogPath()
{
    return BaseDir + UserFolder + CommunicationLogFileName;
}

int OpenCommunicationLog()
{
    const std::string path = CommunicationLogPath();
    // If no earlier log exists, the failure of remove is ignored.
    std::remove(path.c_str());
    return CommunicationLog.Open(path);
}
