#pragma once

// The main window's file commands; each of its handlers is one call here.

// Save: the Save As dialog while the configuration has no name, else the
// file of its name. True when the configuration was written.
bool SaveConfiguration();
void SaveConfigurationAs();
// New and Open ask to save pending changes first; Cancel, or a save that
// did not happen, ends them there.
void NewConfiguration();
void OpenConfiguration();
// Settings, notes, Standard Interfaces panels and ADF rules to their
// defaults; name, date and caption stay.
void RestoreConfiguration();
// Deletes the configuration's file and leaves a blank configuration.
void DeleteConfiguration();
// The close path's question: true when the window may close.
bool MayCloseMainWindow();
