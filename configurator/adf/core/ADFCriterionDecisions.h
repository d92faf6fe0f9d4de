#pragma once

#include <string>

// What the rule page's criteria handlers decide against the byte budget.
// Each decision reads the budget of the active rule, charges and releases
// its criteria bytes through AddCriteriaCost in the order the budget needs
// (a charge the budget does not accept is released again at once), and
// returns what the page is to store and show. The page applies the result
// to its controls and the rule's record and decides nothing itself.

// The length mode: "Any Length" or "Enter Length".

// What becomes of the length edit and its up-down.
enum class ADFLengthEdit {
    Enable,  // on, the length kept
    Disable, // off, the length kept
    Reset,   // the length "0" in the edit, the up-down and the record; both off
};

struct ADFLengthModeDecision {
    bool changed = false; // false: the stored mode was picked again, nothing happens
    std::string mode;     // the length mode the rule holds afterwards
    ADFLengthEdit lengthEdit = ADFLengthEdit::Reset;
    // The item the combo box shows afterwards; -1 leaves the user's pick (a
    // generic style sheet refuses nothing).
    int comboIndex = -1;
    // The combo box is back at "Any Length" already while the message is up.
    bool comboBackBeforeMessage = false;
    std::string message; // the refusal to show; empty: none
};

// The user picked the length mode selected on the active rule, which stores
// the mode stored.
ADFLengthModeDecision DecideADFLengthMode(const std::string &selected, const std::string &stored);

// The match string: up to 10 characters, two bytes for the criterion and
// one per character.

// The Windows virtual-key codes of the keys that tell a deletion from
// typing; the page keeps the low byte of the last key that went down in a
// match-string edit.
constexpr unsigned char ADFKeyBackspace = 0x08;
constexpr unsigned char ADFKeyEnd = 0x23;
constexpr unsigned char ADFKeyDelete = 0x2E;

enum class ADFMatchStringOutcome {
    Ignored,  // nothing happens
    Restored, // the edit shows the stored string again
    Stored,   // the edit's text becomes the rule's match string
};

// What becomes of the starting-position edit and its up-down once the
// string is stored.
enum class ADFPositionEdit {
    Keep,          // as they are
    Reset,         // the position "0" in the edit and the record; both off
    Enable,        // on
    EnableAndShow, // on, and the edit shows the stored position again
};

struct ADFMatchStringDecision {
    ADFMatchStringOutcome outcome = ADFMatchStringOutcome::Ignored;
    bool modified = false; // the rules count as changed, also after a refusal
    std::string message;   // the refusal to show before the string is restored
    ADFPositionEdit positionEdit = ADFPositionEdit::Keep;
};

// The match-string edit of the active rule changed from storedText to
// editText. lastKey is the last key that went down in the edit; blockedKey
// says it was a paste, cut or undo, whose change is always undone.
ADFMatchStringDecision DecideADFMatchString(const std::string &storedText, const std::string &editText,
                                            unsigned char lastKey, bool blockedKey);

// The code types: "Any  Code", or "Select  Code" with the code types ticked
// in the code-type dialog, two bytes each.

// The budget a code-type change runs under, fixed when it starts.
enum class ADFCodeTypeBudget {
    Generic,    // a generic style sheet: nothing refused, no message
    FullBuffer, // the buffer was full when the change started
    Normal,
};

struct ADFCodeTypeStart {
    // False when the rule's criteria bytes are past their limit already: the
    // criterion cannot change, and the combo box keeps the user's pick.
    bool allowed = true;
    std::string message; // with a refusal, the message to show; empty: none
    ADFCodeTypeBudget budget = ADFCodeTypeBudget::Normal;
    int criteriaBytes = 0; // the rule's criteria bytes at the start
};

// The user picked an item of the code-type combo box on the active rule.
ADFCodeTypeStart StartADFCodeTypeChange();

enum class ADFCodeTypeOutcome {
    Unchanged, // the rule keeps its code types
    AnyCode,   // the rule returns to "Any  Code" with no code type
    Summary,   // the rule keeps the dialog's selection of count code types
    Restore,   // refused: the count code types from before the dialog come back
};

struct ADFCodeTypeDecision {
    ADFCodeTypeOutcome outcome = ADFCodeTypeOutcome::Unchanged;
    int count = 0;        // the code types the summary shows (Summary, Restore)
    bool modified = true; // whether a return to "Any  Code" counts as a change
    std::string message;  // the refusal to show; empty: none
    // The message comes after the outcome is applied; else before it.
    bool messageAfterOutcome = false;
    // Code types ("Select  Code") whose charge the page releases after the
    // message and before the outcome.
    int releaseAfterMessage = 0;
};

// "Any  Code" picked on a rule that holds selectedCount code types.
ADFCodeTypeDecision DecideADFAnyCode(int selectedCount);

// How the code-type dialog closed.
struct ADFCodeTypeSelection {
    bool cancelled = false;
    int selectedCount = 0; // ticked when it closed
    int previousCount = 0; // ticked when it opened
};

// "Select  Code" picked and the dialog closed, on a change that started as
// start tells.
ADFCodeTypeDecision DecideADFCodeTypeSelection(const ADFCodeTypeStart &start, const ADFCodeTypeSelection &selection);
