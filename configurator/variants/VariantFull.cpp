#include "variants/Variant.h"

#include "state/Capabilities.h"

const bool AuxiliaryPortBuild = false;

// Until a scanner has answered, the block is its head alone.
int StandardInterfacesLength = 0;
