#pragma once

#include <string>

// Files the program writes and removes.
namespace Platform {

// Replaces the file's whole content so that it is either the old file or
// the new one, never a mixture: the bytes go to a temporary file in the same
// folder, are flushed to the disk, and the temporary file is renamed over
// the old one. False when any step fails; the old file is then untouched and
// no temporary file is left behind. Temporary files of this path that an
// earlier write left when it was killed are removed first.
bool WriteFileAtomically(const std::string &path, const std::string &bytes);

// Writes the whole file in place (for files whose loss does no harm).
bool WriteFileBytes(const std::string &path, const std::string &bytes);

// True when something of that name exists (a file, a folder).
bool PathExists(const std::string &path);

// Removes a file; false when it cannot (no such file, no right, a folder).
bool RemoveFile(const std::string &path);

} // namespace Platform
