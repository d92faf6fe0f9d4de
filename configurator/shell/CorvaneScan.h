#pragma once

#include <string>

enum class CorvaneVisibility { Hide, Show, Unchanged };

// Looks through the raw bytes of the style sheet for the key "corvaneenbld"
// (compared in lower case): the first 0 or 1 among the three bytes after it
// hides or shows the Standard Interfaces page. A byte that breaks a partial
// match is consumed and not tried again as the start of the key.
CorvaneVisibility ScanCorvaneKey(const std::string &styleSheetPath);
