#pragma once

#include "adf/ADFRulePage.h"

// The main window's rule commands and the glue between its rule tabs and
// the ADF model. The window's handlers are one-line calls into here.

// The window hands in what the rule pages use of it; from then on the model
// builds and removes the pages through its observer, and the tab that is
// current is the active rule.
void ConnectADFRulePages(const ADFRuleWindow &window);

// ADF Edit > Add Rule, Delete Rule and Move Rule.
void AddADFRule();
void DeleteADFRule();
void MoveADFRule();
// The current rule tab changed: when the user chose it, the budget text of
// its rule.
void ADFRuleTabChanged();

// Panel 2's text for the rule of a 0-based index from its size pair: the
// percentages are not held at 0, and a limit of 0 gives 0.
std::string ADFRulePercentagesText(int index);

// The rule-page builder of the model's observer: the page of a rule that is
// already in the store, kept in ADFRulePages.
void CreateADFRulePage(int ruleNumber);
// Frees every rule page with its tab.
void DeleteAllADFRulePages();
