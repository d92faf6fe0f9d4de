#include "comm/ScannerLink.h"

#include "state/Capabilities.h"
#include "state/ProductGlobals.h"

#include <cstdio>

SpciLink ScannerLink = [] {
    SpciLink link(CommunicationLog, SteadyClock());
    link.NewMultipacketing = &NewMultipacketing;
    return link;
}();

std::optional<CapabilitiesValues> TakeScannerCapabilities()
{
    std::optional<CapabilitiesValues> values = ScannerLink.TakeCapabilities();
    if (values)
        StandardInterfacesLength = values->StandardInterfacesLength;
    return values;
}

std::string CommunicationLogPath()
{
    return BaseDir + UserFolder + CommunicationLogFileName;
}

int OpenCommunicationLog()
{
    const std::string path = CommunicationLogPath();
    std::remove(path.c_str());
    return CommunicationLog.Open(path);
}
