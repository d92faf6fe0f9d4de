#include "files/FileCrc.h"

#include "platform/FileBytes.h"

bool CheckFileCrc(const std::string &path)
{
    // A folder or a read error is no file to check.
    std::string bytes;
    return Platform::ReadFileBytes(path, bytes) && CheckCrcTrailer(bytes);
}
