#pragma once

// Puts every global of the print subsystem back as it stands at process
// start: no Print dialog, no printer known to draw barcodes, and the rule
// store's own print lists. The dialog is the main window's child: free the
// window first.
void ResetPrintState();
