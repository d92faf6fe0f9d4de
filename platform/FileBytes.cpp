#include "platform/FileBytes.h"

#include <cstdio>

namespace Platform {

bool ReadFileInPieces(const std::string &path, const std::function<void(const char *, std::size_t)> &reader)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        reader(chunk, got);
    // A folder opens, but reading it fails.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

bool ReadFileBytes(const std::string &path, std::string &bytes)
{
    bytes.clear();
    return ReadFileInPieces(path, [&bytes](const char *data, std::size_t length) { bytes.append(data, length); });
}

} // namespace Platform
