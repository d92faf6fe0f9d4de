#pragma once

// True in the auxiliary-port build, false in the full build. Each program
// links exactly one of the two variant libraries that define it.
extern const bool AuxiliaryPortBuild;
