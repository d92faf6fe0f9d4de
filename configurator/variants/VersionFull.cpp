#include "platform/VersionInfo.h"

QUILLET_VERSION_RESOURCE("Quillet", "1.0.13.0")
