#pragma once

// Puts every global of the ADF subsystem back as it stands at process start:
// no dialogs, no rule pages and no window parts for them, the pages' shared
// key and code-type state cleared, and the ADF model (ResetADFCoreState).
// The dialogs and the pages' tabs are the main window's children: free the
// window first.
void ResetADFState();
