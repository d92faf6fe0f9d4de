#pragma once

#include <string>

// The action dialog's inputs as OK reads them: which action is chosen and the
// state of each parameter control. Indexes are the selected item indexes of
// the combo boxes, -1 when nothing is selected.
struct ADFActionInputs {
    int action = -1;       // the action list's index, 0 to 29
    int position = 0;      // the action position, 1 to 20
    std::string count;     // the count edit's text
    std::string character; // the character edit's text: empty or one byte
    int specialChar = -1;  // into SpecialCharCatalogue
    int ruleSet = -1;      // into RuleSetCatalogue
    int key = -1;          // into the action's key catalogue
};

enum class ADFComposeResult {
    Composed,
    NoAction,         // no action, or one outside the list
    CharacterMissing, // "Move past a" needs a typed character
    NoPosition,       // a position outside 1 to 20
    NoParameter,      // the combo box that the action reads has no entry selected
};

// Composes the action text that the rule pages store: the number prefix of
// the position, the action's words, its parameter (a count as typed, a
// character between two pairs of apostrophes, or a catalogue's name, never
// the item text the combo shows) and, for the three character counts, the
// suffix. text is emptied first and holds the text only when Composed.
// The tests run in this order: the action, the missing character, the
// position, the parameter.
ADFComposeResult ComposeADFActionText(const ADFActionInputs &inputs, std::string &text);
