#pragma once

// The contract between the action panels and the ADF action dialog: the
// panels set the position globals before they show the dialog and read its
// result afterwards; nothing else passes between them.
#include "adf/core/ADFActionContract.h"

// Shows the one ADF action dialog modally (through the platform's modal
// seam) and returns whether it composed an action, that is whether
// ADFActionResult is non-empty afterwards.
bool ShowADFActionDialog();
