#include "adf/ADFActionDialogSeam.h"

#include "adf/TADFAction.h"
#include "platform/Dialogs.h"

bool ShowADFActionDialog()
{
    // The dialog empties the result whenever it opens, so an old text can
    // never be taken for this showing's answer.
    ADFActionResult.clear();
    if (ADFAction)
        Platform::ExecModal(*ADFAction);
    return !ADFActionResult.empty();
}
