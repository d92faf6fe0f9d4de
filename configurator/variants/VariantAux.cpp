#include "variants/BuildVariant.h"

#include "state/Capabilities.h"

const BuildVariant &ThisBuild = AuxiliaryPortBuildVariant;
const bool AuxiliaryPortBuild = AuxiliaryPortBuildVariant.auxiliaryPortBuild;

// Constant-initialised from the table, so that it holds its value before
// any code runs, whatever the order in which the libraries start.
int StandardInterfacesLength = AuxiliaryPortBuildVariant.initialStandardInterfacesLength;

void ResetBuildVariantState()
{
    StandardInterfacesLength = ThisBuild.initialStandardInterfacesLength;
}
