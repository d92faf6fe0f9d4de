/*
 * Keeps the parts handed over by the main window in a function-local static, so they exist at
 * first use whatever the initialisation order. The two Tools commands run their dialogs modally,
 * but only when those dialogs exist.
 */
#include "comm/CommWindow.h"

#include "comm/TCommunicateForm.h"
#include "comm/TLogDialogForm.h"
#include "platform/Dialogs.h"

namespace {

CommWindowParts &Parts()
{
    static CommWindowParts parts;
    return parts;
}

} // namespace

void ConnectCommWindow(const CommWindowParts &parts)
{
    // Passing a default-built CommWindowParts disconnects the window.
    Parts() = parts;
}

const CommWindowParts &ConnectedCommWindow()
{
    return Parts();
}

void CommunicateCommand()
{
    if (CommunicateForm)
        Platform::ExecModal(*CommunicateForm);
}

void ViewLogCommand()
{
    if (LogDialogForm)
        Platform::ExecModal(*LogDialogForm);
}
