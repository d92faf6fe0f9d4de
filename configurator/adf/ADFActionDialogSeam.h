#pragma once

#include <string>

// The contract between the action panels and the ADF action dialog: the
// panels set the position globals before they show the dialog and read its
// result afterwards; nothing else passes between them.

// The position that a panel click opens the dialog for.
extern int ADFActionNumber;
// The position of the last press on an action panel (0: none).
extern int ADFSelectedAction;
// Set by a press on an action panel: the dialog numbers its text with
// ADFSelectedAction instead of ADFActionNumber. Cancel clears it.
extern bool ADFEditSelected;
// The action text composed by the dialog's OK; empty after a cancel.
extern std::string ADFActionResult;

// Shows the one ADF action dialog modally (through the platform's modal
// seam) and returns whether it composed an action, that is whether
// ADFActionResult is non-empty afterwards.
bool ShowADFActionDialog();
