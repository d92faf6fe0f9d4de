#include "adf/ADFState.h"

#include "adf/ADFRuleCommands.h"
#include "adf/ADFRulePage.h"
#include "adf/TADFAction.h"
#include "adf/TADFAction_SplChar_Form.h"
#include "adf/TADFCodeTypePopupMenu.h"
#include "adf/TADFMoveForm.h"
#include "adf/core/ADFCoreState.h"

void ResetADFState()
{
    ADFAction = nullptr;
    ADFAction_SplChar_Form = nullptr;
    ADFCodeTypePopupMenu = nullptr;
    ADFMoveForm = nullptr;
    SpecialCharChoice = 0;
    CodeTypeDialogState = CodeTypeDialogStateRecord();

    // The page objects go before the model they show; every entry of
    // ADFRulePages is left null.
    DeleteAllADFRulePages();
    ADFRuleWindowParts = ADFRuleWindow();
    ADFPopUpSelectedAction = 0;
    CodeLengthTyped = StartPositionTyped = MatchStringBlockedKey = false;
    MatchStringLastKey = 0;
    CodeTypeBackup = {};

    ResetADFCoreState();
}
