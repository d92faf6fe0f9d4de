/*
 * Defines the four ADF change flags; each starts false and any set one makes ChangesPending true.
 */
#include "state/ADFFlags.h"

bool ADFModified = false;
bool ADFRuleAdded = false;
bool ADFActionInserted = false;
bool ADFInitialised = false;
