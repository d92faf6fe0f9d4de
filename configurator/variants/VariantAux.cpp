#include "variants/Variant.h"

#include "state/Capabilities.h"

const bool AuxiliaryPortBuild = true;

// The block length of the scanners this build serves, until one answers.
int StandardInterfacesLength = 80;
