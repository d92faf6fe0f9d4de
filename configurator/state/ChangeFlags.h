#pragma once

// The change flags that decide the save questions. Changes are pending while
// ContentSaved is false or any of the others (the ADF ones included) is set.
extern bool SettingsModified;
extern bool NotesModified;
extern bool ContentSaved;

bool ChangesPending();
