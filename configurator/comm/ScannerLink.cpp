#include "comm/ScannerLink.h"

#include "comm/Capabilities.h"
#include "shell/ProductGlobals.h"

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
