#pragma once

#include <string>

namespace Platform {

// The working directory as the system reports it; "." when it cannot be
// named (removed, say), which still reaches it: never the root of the file
// system.
std::string CurrentDirectory();

// True for a regular file; a folder in its place does not count.
bool FileExists(const std::string &path);

} // namespace Platform
