#pragma once

// Puts the configuration program's globals back as they stand at process
// start: frees the main window (and the dialogs it parents), the element
// list and the ParamsAndFiles object, clears the product globals and the
// change flags, and restores the Standard Interfaces state of this build.
// Fixtures call it in SetUp and TearDown instead of resetting by hand.
void ResetProgramState();

// The twelve windows of the configuration program as start-up makes them,
// the dialogs parented by the main window, each in its global.
void CreateProgramWindows();
