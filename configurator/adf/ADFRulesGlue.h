#pragma once

#include "adf/core/ADFBudget.h"

#include <functional>
#include <string>

// Between the ADF model of adf/core and the main window. The window hands in
// what it owns (its status bar, the style sheet's limits); the model reaches
// it only through ADFObserver. The rule pages plug their builder and their
// removal into the same observer.

// Status-bar panels 2 and 3 show the ADF budget texts from now on.
void ConnectADFStatusPanels(std::function<void(int panel, const std::string &text)> showStatusText);

// The ADF step of the main window's first activation: the budget takes the
// style sheet's limits, and while the rules have never been set up they
// become one blank Rule 1 with its page and the panels their reset texts.
void InitialiseADFRules(const ADFBudgetLimits &limits);
