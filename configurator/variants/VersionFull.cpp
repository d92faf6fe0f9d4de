/*
 * Declares the program's version resource with the full build's file version.
 */
#include "platform/VersionInfo.h"
#include "variants/BuildVariant.h"

QUILLET_VERSION_RESOURCE("Quillet", QUILLET_FULL_BUILD_VERSION)
