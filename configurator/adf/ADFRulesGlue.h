#pragma once

#include <functional>
#include <string>

// Between the ADF model of adf/core and the main window. The model reaches
// the window only through ADFObserver: the window connects its status panels
// here, and the rule pages will plug their builder and removal into the same
// observer (createRulePage, deleteAllRulePages).

// Status-bar panels 2 and 3 show the ADF budget texts from now on.
void ConnectADFStatusPanels(std::function<void(int panel, const std::string &text)> showStatusText);
// The window is going: the model writes to it no more.
void DisconnectADFFromWindow();

// Plugs the rules' encoder, decoder, reset and size numbers into the
// parameter image and the configuration file (once, at program start).
void InstallADFRulesCodec();

// The ADF step of the main window's first activation, after the settings
// pages were built from the style sheet: the budget takes the sheet's
// adfbuffer limits and generic flag, and while the rules have never been set
// up they become one blank Rule 1 with its page, panels 2 and 3 showing the
// reset texts (not with a generic style sheet).
void InitialiseADFRules();
