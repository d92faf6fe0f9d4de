#pragma once

#include "files/core/CrcTrailer.h"

#include <string>

// True when the file's trailer matches the bytes before it; false also when
// the file cannot be read or is too short.
bool CheckFileCrc(const std::string &path);
