#pragma once

#include <string>

// Splits the launcher's argument text ("name" "file.sss") by position: the
// first character is skipped, the display name runs to the first quote after
// it, the two characters after that quote are skipped and the file name runs
// to the last character, which is dropped. Nothing is trimmed or checked.
void SplitLauncherCommandLine(const std::string &argumentText, std::string &displayName, std::string &fileName);
