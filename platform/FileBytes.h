#pragma once

#include <string>

namespace Platform {

// Reads a whole file as raw bytes (no line-end translation). False when the
// file cannot be opened or read to its end, a folder included; the bytes are
// then not to be used.
bool ReadFileBytes(const std::string &path, std::string &bytes);

} // namespace Platform
