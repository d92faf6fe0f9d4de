/*
 * Reads the file's bytes, then tokenizes them; a failed read gives no list.
 */
#include "stylesheet/StyleSheetFile.h"

#include "platform/FileBytes.h"

std::unique_ptr<TokenList> TokenizeStyleSheet(const std::string &path)
{
    std::string bytes;
    if (!Platform::ReadFileBytes(path, bytes))
        return nullptr;
    return TokenizeStyleSheetText(bytes);
}
