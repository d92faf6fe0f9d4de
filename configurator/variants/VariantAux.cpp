#include "variants/Variant.h"

const bool AuxiliaryPortBuild = true;
