#pragma once

#include <vector>

// The parameter numbers of the code types that the style sheet disables
// (the disabled check boxes of its "Code Types" group), collected once at
// the main window's first activation; the code-type dialog disables their
// boxes.
extern std::vector<int> DisabledCodeTypeParams;
