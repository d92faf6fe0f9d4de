/*
 * Defines the disabled code-type list, which stays empty until the main window's first activation
 * fills it.
 */
#include "state/DisabledCodeTypes.h"

std::vector<int> DisabledCodeTypeParams;
