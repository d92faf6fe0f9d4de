#pragma once

// Puts every global of the file subsystem back as it stands at process
// start: no dialogs, no ParamsAndFiles object, no main window parts, the
// Standard Interfaces codec of this build as no decode has touched it, the
// ADF stand-in in the parameter image, and the real date and "Both" choice.
// The dialogs are the main window's children: free the window first.
void ResetFilesState();
