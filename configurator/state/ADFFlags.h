#pragma once

// Change flags of the ADF rules; they take part in the save questions.
extern bool ADFModified;
extern bool ADFRuleAdded;
extern bool ADFActionInserted;
// Set once the rule store has had its first reset to a blank Rule 1.
extern bool ADFInitialised;
