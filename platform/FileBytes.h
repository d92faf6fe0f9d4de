#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Platform {

// Reads a whole file as raw bytes (no line-end translation). False when the
// file cannot be opened or read to its end, and for anything that is no
// regular file (a folder, a named pipe, a device), which is not opened for
// reading at all; the bytes are then not to be used.
bool ReadFileBytes(const std::string &path, std::string &bytes);

// Reads a file as raw bytes in pieces, handing each to the reader in file
// order, without holding the whole file. False as for ReadFileBytes.
bool ReadFileInPieces(const std::string &path, const std::function<void(const char *, std::size_t)> &reader);

} // namespace Platform
