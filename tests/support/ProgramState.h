#pragma once

// Puts the configuration program's globals back as they stand at process
// start, through each subsystem's own reset: frees the main window (and the
// dialogs it parents), the element list and the ParamsAndFiles object, and
// returns every subsystem's state to its start values for this build.
// Fixtures call it in SetUp and TearDown instead of resetting by hand.
void ResetProgramState();
