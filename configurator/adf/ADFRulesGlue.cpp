#include "adf/ADFRulesGlue.h"

#include "adf/ADFRulePage.h"

#include "adf/core/ADFBudget.h"
#include "adf/core/ADFCodec.h"
#include "adf/core/ADFRuleStore.h"
#include "files/core/ADFBlockSeam.h"
#include "state/ProductGlobals.h"

#include <QTabBar>
#include <QTabWidget>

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
        // A shown tab bar lays out all its tabs again for every tab added
        // or made current and turns its scroll buttons on and off each
        // time, which a screen reader hears as four events a rule. Hidden
        // and without scroll buttons while the rules are decoded, it lays
        // them out once when it is shown again.
        QTabBar *bar = ADFRuleWindowParts.pageControl ? ADFRuleWindowParts.pageControl->tabBar() : nullptr;
        const bool hideBar = bar && !bar->isHidden();
        const bool scrollButtons = bar && bar->usesScrollButtons();
        if (hideBar)
            bar->hide();
        if (scrollButtons)
            bar->setUsesScrollButtons(false);
        ADFDecodeBuffer.assign(payload.begin(), payload.end());
        DecodeADFRules(ADFDecodeBuffer);
        if (scrollButtons)
            bar->setUsesScrollButtons(true);
        if (hideBar)
            bar->show();
        // The other decoded pages are built when they are shown.
        if (ADFRulePage *page = ActiveADFRulePage())
            page->EnsureBuilt();
    };
    codec.reset = [] { ResetADFRules(); };
    codec.sizes = [] { return ADFSizes{TotalADFSize(), MaxADFActionSize(), MaxADFCriteriaSize()}; };
    InstallADFBlockCodec(codec);
}
