#pragma once

#include <string>

// Numbers of style-sheet attributes and trailers: decimal, or hexadecimal
// when the text ends in h or H. Returns 1 when a number was read into the
// target, 0 when the text does not begin with a number, -1 when it is empty
// or blank; on 0 and -1 the target keeps its value. Values beyond 32 bits
// wrap.
int ParseNumber(const std::string &text, int &target);

// A decimal number at the start of the text (the adfbuffer sizes, a range's
// edit box): leading blanks and a sign allowed, reading stops at the first
// non-digit (so a trailing h is ignored), no digits give 0. Beyond 32 bits
// it wraps, as every number of the sheet does.
int ReadDecimal(const std::string &text);
