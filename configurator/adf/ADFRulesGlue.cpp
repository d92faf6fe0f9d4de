#include "adf/ADFRulesGlue.h"

#include "adf/core/ADFRuleStore.h"

void ConnectADFStatusPanels(std::function<void(int panel, const std::string &text)> showStatusText)
{
    ADFObserver.showStatusText = std::move(showStatusText);
}

void InitialiseADFRules(const ADFBudgetLimits &limits)
{
    SetADFBudgetLimits(limits);
    if (!ADFInitialised)
        ResetADFRules();
}
