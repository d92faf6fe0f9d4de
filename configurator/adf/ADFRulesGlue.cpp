#include "adf/ADFRulesGlue.h"

#include "adf/ADFRulePage.h"

#include "adf/core/ADFBudget.h"
#include "adf/core/ADFCodec.h"
#include "adf/core/ADFRuleStore.h"
#include "files/core/ADFBlockSeam.h"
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

void InstallADFRulesCodec()
{
    ADFBlockCodec codec;
    codec.encode = [] {
        EncodeADFRules();
        return ImageBytes(ADFEncodeBuffer.begin(), ADFEncodeBuffer.end());
    };
    codec.decode = [](const ImageBytes &payload) {
        ADFDecodeBuffer.assign(payload.begin(), payload.end());
        DecodeADFRules(ADFDecodeBuffer);
        // The other decoded pages are built when they are shown.
        if (ADFRulePage *page = ActiveADFRulePage())
            page->EnsureBuilt();
    };
    codec.reset = [] { ResetADFRules(); };
    codec.sizes = [] { return ADFSizes{TotalADFSize(), MaxADFActionSize(), MaxADFCriteriaSize()}; };
    InstallADFBlockCodec(codec);
}
