#pragma once

#include <string>

// Texts are strings of Windows-1252 bytes; lower case follows the code
// page's own pairs, not the locale's.
char AnsiLower(char byte);
std::string AnsiLowerCase(std::string text);
