#include "ProgramState.h"

#include "adf/ADFState.h"
#include "adf/TADFAction.h"
#include "adf/TADFAction_SplChar_Form.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/TADFMoveForm.h"
#include "comm/CommState.h"
#include "comm/TCommunicateForm.h"
#include "comm/TLogDialogForm.h"
#include "elements/ElementsState.h"
#include "files/FilesState.h"
#include "files/TNewFileForm.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "print/PrintState.h"
#include "print/TPrintForm.h"
#include "shell/ShellState.h"
#include "shell/TAboutDialogForm.h"
#include "shell/TMainForm.h"
#include "state/SharedState.h"
#include "variants/BuildVariant.h"

void CreateProgramWindows()
{
    MainForm = new TMainForm();
    AboutDialogForm = new TAboutDialogForm(MainForm);
    SaveAsForm = new TSaveAsForm(MainForm);
    PrintForm = new TPrintForm(MainForm);
    OpenFileForm = new TOpenFileForm(MainForm);
    NewFileForm = new TNewFileForm(MainForm);
    LogDialogForm = new TLogDialogForm(MainForm);
    ADFAction = new TADFAction(MainForm);
    ADFCodeTypePopupMenu = new TADFCodeTypePopupMenu(MainForm);
    ADFAction_SplChar_Form = new TADFAction_SplChar_Form(MainForm);
    ADFMoveForm = new TADFMoveForm(MainForm);
    CommunicateForm = new TCommunicateForm(MainForm);
}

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
