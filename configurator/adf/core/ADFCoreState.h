#pragma once

// Puts every global of the ADF model back as it stands at process start: no
// rules, no observer, no budget limits and nothing charged, empty print lists
// and buffers, the blank rule's texts, an empty action clipboard and the
// action dialog's contract as before any showing. Unlike ResetADFRules it
// builds no Rule 1 and tells no observer.
void ResetADFCoreState();
