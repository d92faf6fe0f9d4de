/*
 * Declares the launcher's product name and version through the platform's version-resource macro.
 */
#include "platform/VersionInfo.h"

QUILLET_VERSION_RESOURCE("Quillet", "2.7.0.0")
