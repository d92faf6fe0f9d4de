#include "adf/ADFRulesGlue.h"

#include "adf/core/ADFBudget.h"
#include "adf/core/ADFRuleStore.h"
#include "state/ProductGlobals.h"

void ConnectADFStatusPanels(std::function<void(int panel, const std::string &text)> showStatusText)
{
    ADFObserver.showStatusText = std::move(showStatusText);
}

void DisconnectADFFromWindow()
{
    ADFObserver = ADFModelObserver();
}

void InitialiseADFRules()
{
    SetADFBudgetLimits({ADFBufferLimit, ADFActionLimit, ADFCriteriaLimit, GenericStyleSheet});
    if (!ADFInitialised)
        ResetADFRules();
}
