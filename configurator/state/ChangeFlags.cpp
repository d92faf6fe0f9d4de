/*
 * Defines the save-question flags, all false at process start.
 */
#include "state/ChangeFlags.h"

#include "state/ADFFlags.h"

bool SettingsModified = false;
bool NotesModified = false;
bool ContentSaved = false;

// True from the start until ContentSaved is set, and again whenever any settings, notes or ADF
// change flag is raised.
bool ChangesPending()
{
    return !ContentSaved || SettingsModified || NotesModified || ADFModified || ADFRuleAdded || ADFActionInserted;
}
