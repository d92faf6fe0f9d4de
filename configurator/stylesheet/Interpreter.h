#pragma once

#include <string>

class TMainForm;

// Reads the style sheet and builds the settings pages of the Com Options,
// Symbologies and Other Settings tabs; false when the sheet is not good.
bool BuildDynamicGUI(TMainForm *form, const std::string &styleSheetPath);
