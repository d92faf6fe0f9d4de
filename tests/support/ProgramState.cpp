#include "ProgramState.h"

#include "adf/TADFAction.h"
#include "adf/TADFAction_SplChar_Form.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/TADFMoveForm.h"
#include "comm/TCommunicateForm.h"
#include "comm/TLogDialogForm.h"
#include "elements/ControlList.h"
#include "files/ParamsAndFiles.h"
#include "files/StandardInterfacesPanels.h"
#include "files/TNewFileForm.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "print/TPrintForm.h"
#include "shell/TAboutDialogForm.h"
#include "shell/TMainForm.h"
#include "state/ADFFlags.h"
#include "state/Capabilities.h"
#include "state/ChangeFlags.h"
#include "state/ProductGlobals.h"
#include "variants/BuildVariant.h"

void ResetProgramState()
{
    // The dialogs are the main window's children and go with it.
    delete MainForm;
    MainForm = nullptr;
    AboutDialogForm = nullptr;
    SaveAsForm = nullptr;
    PrintForm = nullptr;
    OpenFileForm = nullptr;
    NewFileForm = nullptr;
    CommunicateForm = nullptr;
    LogDialogForm = nullptr;
    ADFAction = nullptr;
    ADFAction_SplChar_Form = nullptr;
    ADFCodeTypePopupMenu = nullptr;
    ADFMoveForm = nullptr;

    delete ElementList;
    ElementList = nullptr;
    delete ParamsAndFilesInstance;
    ParamsAndFilesInstance = nullptr;

    StyleSheetFileName.clear();
    StyleSheetPath.clear();
    ProductDisplayName.clear();
    ProductRevision.clear();
    ProductVariant1.clear();
    ProductVariant2.clear();
    ProductVariant3.clear();
    BaseDir.clear();
    GenericStyleSheet = false;
    NewMultipacketing = false;
    ADFBufferLimit = ADFActionLimit = ADFCriteriaLimit = 0;

    SettingsModified = NotesModified = ContentSaved = false;
    ADFModified = ADFRuleAdded = ADFActionInserted = ADFInitialised = false;

    StandardInterfacesState = StandardInterfacesCodec();
    StandardInterfacesLength = ThisBuild.initialStandardInterfacesLength;
    DisabledCodeTypeParams.clear();
    ProgressRect = TRect();
}
