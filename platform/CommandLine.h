#pragma once

#include <string>

namespace Platform {

// The argument text a Windows program would have received: with exactly one
// argument, that argument (the launcher passes its quoted fields as one);
// with several, each wrapped in quotes and joined with one blank.
std::string ArgumentText(int argc, char **argv);

} // namespace Platform
