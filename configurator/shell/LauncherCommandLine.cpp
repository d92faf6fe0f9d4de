#include "shell/LauncherCommandLine.h"

void SplitLauncherCommandLine(const std::string &argumentText, std::string &displayName, std::string &fileName)
{
    displayName.clear();
    fileName.clear();
    const std::size_t length = argumentText.size();
    if (length < 2)
        return;
    std::size_t quote = argumentText.find('"', 1);
    if (quote == std::string::npos) {
        // No second field: everything after the first character names the
        // product, and the missing file is reported as not found.
        displayName = argumentText.substr(1);
        return;
    }
    displayName = argumentText.substr(1, quote - 1);
    const std::size_t first = quote + 3;
    const std::size_t last = length - 2; // the final character is dropped
    if (length >= 2 && last + 1 > first && last >= first)
        fileName = argumentText.substr(first, last - first + 1);
}
