#pragma once

#include <string>

class TMainForm;

// Reads the style sheet and builds the settings pages of the Com Options,
// Symbologies and Other Settings tabs; false when the sheet is not good.
bool BuildDynamicGUI(TMainForm *form, const std::string &styleSheetPath);

// Expands a product's variant letters: "A-D;F" gives "ABCDF". The result
// holds at most 25 characters.
std::string ExpandVariantList(const std::string &letters);

// The adfbuffer sizes: decimal only, leading blanks and a sign allowed,
// reading stops at the first non-digit (so a trailing h is ignored), no
// digits give 0.
int ReadDecimal(const std::string &text);
