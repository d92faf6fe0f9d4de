#include "shell/CorvaneScan.h"

#include <cstdio>

namespace {

const char CorvaneKey[] = "corvaneenbld";
constexpr int CorvaneKeyLength = 12;

int LowerAscii(int byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

} // namespace

CorvaneVisibility ScanCorvaneKey(const std::string &styleSheetPath)
{
    std::FILE *file = std::fopen(styleSheetPath.c_str(), "rb");
    if (!file)
        return CorvaneVisibility::Hide;
    CorvaneVisibility result = CorvaneVisibility::Unchanged;
    while (!std::feof(file) && !std::ferror(file)) {
        bool matched = true;
        for (int k = 0; k < CorvaneKeyLength; ++k) {
            int byte = std::fgetc(file);
            if (byte == EOF || LowerAscii(byte) != CorvaneKey[k]) {
                matched = false;
                break;
            }
        }
        if (!matched)
            continue;
        result = CorvaneVisibility::Hide;
        for (int i = 0; i < 3; ++i) {
            int byte = std::fgetc(file);
            if (byte == '0') {
                result = CorvaneVisibility::Hide;
                break;
            }
            if (byte == '1') {
                result = CorvaneVisibility::Show;
                break;
            }
        }
        break;
    }
    // A file that cannot be read (a folder, say) counts as one that cannot
    // be opened.
    if (std::ferror(file) && result == CorvaneVisibility::Unchanged)
        result = CorvaneVisibility::Hide;
    std::fclose(file);
    return result;
}
