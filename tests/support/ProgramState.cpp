#include "ProgramState.h"

#include "adf/ADFState.h"
#include "comm/CommState.h"
#include "elements/ElementsState.h"
#include "files/FilesState.h"
#include "print/PrintState.h"
#include "shell/ShellState.h"
#include "state/SharedState.h"
#include "variants/BuildVariant.h"

void ResetProgramState()
{
    // Top floor first: the main window goes with the dialogs it parents,
    // then each subsystem lets go of what pointed into it.
    ResetShellState();
    ResetPrintState();
    ResetADFState();
    ResetCommState();
    ResetFilesState();
    ResetElementsState();
    ResetSharedState();
    ResetBuildVariantState();
}
