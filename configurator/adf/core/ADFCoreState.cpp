/*
 * Resets the ADF globals group by group: the rule store and selection, the encode and decode
 * buffers, the status flags and texts, the budget and per-rule sizes, the print lists, the blank
 * rule's texts and placeholders, and the action dialog's state.
 */
#include "adf/core/ADFCoreState.h"

#include "adf/core/ADFActionContract.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFPrintLists.h"
#include "adf/core/ADFRuleNames.h"
#include "adf/core/ADFRuleStore.h"

void ResetADFCoreState()
{
    ADFObserver = ADFModelObserver();
    ADFRuleStore.clear();
    ADFRuleCount = 0;
    // -1 marks that no rule is active.
    ActiveADFRule = -1;
    ADFEncodeBuffer.clear();
    ADFEncodeLength = 0;
    ADFDecodeBuffer.clear();
    ADFLoadedRule = {};
    ADFInitialised = ADFModified = ADFRuleAdded = ADFActionInserted = false;
    ADFLoading = ADFRefreshing = false;
    ADFRuleStatusText.clear();
    ADFBufferStatusText.clear();

    // A fresh limits object and budget state replace whatever limits were read and charged before.
    ADFLimitsInForce = ADFBudgetLimits();
    ADFBudget = ADFBudgetState();
    ADFRuleSizes.clear();

    // Empty ADFPrintText and ADFBarcodeList; ADFPrintTextCount and
    // ADFBarcodeListCount 0.
    ClearADFPrintLists();

    // ADFRuleDefaults and ADFActionPlaceholders hold their texts from
    // program start.
    InitialiseADFRuleDefaults();
    InitialiseADFActionPlaceholders();
    ADFActionClipboard.clear();

    ADFActionNumber = ADFSelectedAction = 0;
    ADFEditSelected = false;
    ADFActionResult.clear();
}
