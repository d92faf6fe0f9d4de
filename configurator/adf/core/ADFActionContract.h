#pragma once

#include <string>

// What a rule page and the action dialog hand each other around one modal
// showing. The page sets the position, shows the dialog and, when it has
// returned, takes a non-empty ADFActionResult as the action of that position.

// The position (1 to 20) of the action panel that was clicked; 0 before any.
extern int ADFActionNumber;
// The position (1 to 20) of the last mouse-down on an action panel; the
// pop-up menu's Edit and Insert number their action with it; 0 before any.
extern int ADFSelectedAction;
// Set: ADFSelectedAction applies; clear: ADFActionNumber applies. The
// dialog's Cancel clears it.
extern bool ADFEditSelected;
// The composed action text; empty when the dialog was left without one.
extern std::string ADFActionResult;

// The position that the dialog numbers its caption and its text with.
int ADFDialogPosition();
