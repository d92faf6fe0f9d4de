#include "ProgramState.h"

#include "adf/ADFActionDialogSeam.h"
#include "adf/ADFRuleCommands.h"
#include "adf/TADFAction.h"
#include "adf/TADFAction_SplChar_Form.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/TADFMoveForm.h"
#include "adf/core/ADFBudget.h"
#include "comm/CommWindow.h"
#include "comm/CommunicationRun.h"
#include "comm/ScannerLink.h"
#include "comm/TCommunicateForm.h"
#include "comm/TLogDialogForm.h"
#include "elements/ControlList.h"
#include "files/ParamsAndFiles.h"
#include "files/StandardInterfacesPanels.h"
#include "files/TNewFileForm.h"
#include "files/TOpenFileForm.h"
#include "files/TSaveAsForm.h"
#include "files/core/ADFBlockSeam.h"
#include "print/TPrintForm.h"
#include "shell/TAboutDialogForm.h"
#include "shell/TMainForm.h"
#include "state/ADFFlags.h"
#include "state/Capabilities.h"
#include "state/ChangeFlags.h"
#include "state/CycleFlags.h"
#include "state/ProductGlobals.h"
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

    // The rule pages' tabs went with the window; the page objects and the
    // model's hooks into the window go now.
    DeleteAllADFRulePages();
    ADFObserver = ADFModelObserver();
    ADFRuleWindowParts = ADFRuleWindow();
    ADFBudget = ADFBudgetState();
    SetADFBudgetLimits({});
    ADFActionClipboard.clear();
    ADFActionResult.clear();
    ADFActionNumber = ADFSelectedAction = ADFPopUpSelectedAction = 0;
    ADFEditSelected = false;
    CodeTypeDialogState = CodeTypeDialogStateRecord();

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

    StandardInterfacesState = StandardInterfacesCodec(*ThisBuild.standardInterfaces);
    StandardInterfacesLength = ThisBuild.initialStandardInterfacesLength;
    CapabilitiesReceived = ReadCycleActive = false;
    InstallADFStandIn();
    LocalToday = DefaultLocalToday;
    ADFOnlySelected = DefaultADFOnlySelected;
    DisabledCodeTypeParams.clear();
    ProgressRect = TRect();

    // The scanner link and the cycles as before any run: no port, no
    // Capabilities, the first MaxPacketSize, this build's time-outs.
    CommunicationLog.Close();
    CommunicationLog.UseStream(nullptr);
    if (CommunicationCycles.ScannerPort)
        CommunicationCycles.ScannerPort->Operations.Close(CommunicationCycles.ScannerPort);
    ScannerLink = SpciLink(CommunicationLog, SteadyClock());
    ScannerLink.NewMultipacketing = &NewMultipacketing;
    CommunicationCycles.Settings = CycleSettings();
    CommunicationCycles.ScannerPort = nullptr;
    CommunicationCycles.PortOpened = false;
    CommunicationCycles.ShowFailureBox = true;
    CommunicationCycles.WriteCycleActive = false;
    CommunicationCycles.ADFDropped = false;
    CommunicationCycles.ADFPayloadLength = 0;
    CommunicationCycles.SentImage.clear();
    CommunicationCycles.SentImageLength = 0;
    CommunicationTimeouts = BuildResponseTimeouts;
    ConnectCommWindow({});
}
