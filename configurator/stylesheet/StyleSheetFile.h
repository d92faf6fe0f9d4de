#pragma once

#include "stylesheet/core/TokenList.h"

#include <memory>
#include <string>

// Reads and tokenizes the style sheet at the path; no list when the file
// cannot be opened or a quoted string is not closed.
std::unique_ptr<TokenList> TokenizeStyleSheet(const std::string &path);
