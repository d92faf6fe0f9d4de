#include "variants/BuildVariant.h"

#include "state/Capabilities.h"

const BuildVariant &ThisBuild = FullBuild;
const bool AuxiliaryPortBuild = FullBuild.auxiliaryPortBuild;

// Constant-initialised from the table, so that it holds its value before
// any code runs, whatever the order in which the libraries start.
int StandardInterfacesLength = FullBuild.initialStandardInterfacesLength;

void ResetBuildVariantState()
{
    StandardInterfacesLength = ThisBuild.initialStandardInterfacesLength;
}
