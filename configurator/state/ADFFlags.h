#pragma once

// The ADF change flags live with the rule store.
#include "adf/core/ADFRuleStore.h"
