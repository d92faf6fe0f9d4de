#pragma once

#include <string>

struct TrailerCase {
    const char *name;
    std::string body;
    std::string trailer;
    bool accepted;
};

// A body whose CRC-16/USB is 0xB4C8 (the catalogue check value), 46280 decimal.
inline const std::string CheckBody = "123456789";
// A body whose CRC-16/USB is 0x001A, the value of the worked example: leading
// zeros, blanks and decimal all stand for it.
inline const std::string Crc1ABody = "rO0";

inline const TrailerCase TrailerCases[] = {
    {"lower-case hex with blanks", CheckBody, "b4c8H", true},
    {"upper-case hex", CheckBody, "B4C8h", true},
    {"decimal", CheckBody, "46280", true},
    {"wrong value", CheckBody, "b4c9H", false},
    {"five blanks", CheckBody, "     ", false},
    {"not a number", CheckBody, "zzzzz", false},
    {"hex with leading zeros", Crc1ABody, "001AH", true},
    {"hex padded with blanks", Crc1ABody, "  1aH", true},
    {"decimal padded with blanks", Crc1ABody, "   26", true},
    {"decimal read as hex is another value", Crc1ABody, "  26H", false},
    // The CRC of no bytes is 0: a file of exactly five bytes can match.
    {"empty body, zero", "", "    0", true},
    {"empty body, zero hex", "", "   0H", true},
    {"empty body, one", "", "    1", false},
};
