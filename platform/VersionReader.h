#pragma once

#include <string>

// Reads the version resource of a program file: the ELF section
// ".quillet_version" that QUILLET_VERSION_RESOURCE writes.
namespace Platform {

// Returns the size of the file's version resource in bytes, 0 when the file
// has none, cannot be read or is no well-formed ELF file; the outputs are
// then left as they were. A resource without one of the two strings gives an
// empty text for it.
int ReadVersionResource(const std::string &path, std::string &productName, std::string &fileVersion);

} // namespace Platform
