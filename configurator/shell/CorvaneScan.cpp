/*
 * Reads a style sheet's raw bytes and looks for a key that switches the Standard Interfaces page
 * on or off.
 */
#include "shell/CorvaneScan.h"

#include "platform/FileBytes.h"

namespace {

const char CorvaneKey[] = "corvaneenbld";
// This must equal the number of characters in CorvaneKey, which holds no upper-case letters
// because the bytes are lowered before the comparison.
constexpr int CorvaneKeyLength = 12;

int LowerAscii(int byte)
{
    // Only the ASCII letters A to Z are lowered; every other byte is compared as it is.
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

} // namespace

CorvaneVisibility ScanCorvaneKey(const std::string &styleSheetPath)
{
    // A file that cannot be opened or read (a folder, say) hides the page.
    std::string bytes;
    if (!Platform::ReadFileBytes(styleSheetPath, bytes))
        return CorvaneVisibility::Hide;
    std::size_t position = 0;
    while (position < bytes.size()) {
        bool matched = true;
        for (int k = 0; k < CorvaneKeyLength; ++k) {
            if (position >= bytes.size() ||
                LowerAscii(static_cast<unsigned char>(bytes[position++])) != CorvaneKey[k]) {
                matched = false;
                break;
            }
        }
        if (!matched)
            continue;
        // When fewer than three bytes follow the key, the loop stops early and the page is hidden.
        for (int i = 0; i < 3 && position < bytes.size(); ++i) {
            const char byte = bytes[position++];
            if (byte == '0')
                return CorvaneVisibility::Hide;
            if (byte == '1')
                return CorvaneVisibility::Show;
        }
        return CorvaneVisibility::Hide;
    }
    // Reached only when the key never appears, which includes an empty file.
    return CorvaneVisibility::Unchanged;
}
