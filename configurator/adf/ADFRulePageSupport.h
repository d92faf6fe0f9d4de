#pragma once

#include "adf/core/ADFBudget.h"
#include "adf/core/ADFRuleNames.h"
#include "adf/core/ADFRuleStore.h"

#include <string>

// What the files of the rule page share: the active rule's record and its
// action fields, the release of an action's bytes, and the digits of the
// number edits.

inline bool ValidRule(int index)
{
    return index >= 0 && index < ADFRuleCount && (index + 1) * ADFFieldsPerRule <= ADFStoreUsed();
}

inline bool ValidPosition(int position)
{
    return position >= 1 && position <= ADFActionsPerRule;
}

inline std::string &ActionField(int rule, int position)
{
    return ADFRuleField(rule, ADFFieldFirstAction - 1 + position);
}

inline bool HoldsAction(const std::string &text, int position)
{
    return text != ADFEmptyActionText(position);
}

// Gives the budget back for the text of an action field when it holds an
// action, not the position's empty text; true when it did.
inline bool ReleaseHeldAction(const std::string &text, int position)
{
    if (!HoldsAction(text, position))
        return false;
    ReleaseActionCost(text);
    return true;
}

inline bool AllDigits(const std::string &text)
{
    for (char character : text)
        if (character < '0' || character > '9')
            return false;
    return true;
}

inline int DecimalValue(const std::string &text)
{
    int value = 0;
    for (char character : text)
        value = value * 10 + (character - '0');
    return value;
}
