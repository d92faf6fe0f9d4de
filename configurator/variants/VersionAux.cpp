/*
 * Declares the program's version resource with the auxiliary-port build's file version.
 */
#include "platform/VersionInfo.h"
#include "variants/BuildVariant.h"

QUILLET_VERSION_RESOURCE("Quillet", QUILLET_AUX_BUILD_VERSION)
