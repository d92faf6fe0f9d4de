#include "files/FileCrc.h"

#include "platform/FileBytes.h"

bool CheckFileCrc(const std::string &path)
{
    // One pass over the file, which is never held whole; a folder or a read
    // error is no file to check.
    CrcTrailerCheck check;
    const bool read =
        Platform::ReadFileInPieces(path, [&check](const char *data, std::size_t length) { check.Add(data, length); });
    return read && check.Matches();
}
