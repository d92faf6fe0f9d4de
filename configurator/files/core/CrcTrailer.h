#pragma once

#include "comm/core/Crc16.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The five characters at the end of a style sheet or configuration file: the
// CRC-16 of every byte before them. Written as "%4xH"; read as any number
// the attribute reader accepts (decimal, or hexadecimal ending in h or H,
// leading blanks allowed).
constexpr std::size_t CrcTrailerLength = 5;

std::string FormatCrcTrailer(std::uint16_t crc);

// True when the last five of the bytes (a whole file) are a trailer that
// matches the bytes before them; false when there are fewer than five.
bool CheckCrcTrailer(const std::string &bytes);

// The same check over a file read in pieces, in one pass: every byte goes
// into the CRC except the last five seen so far, which may be the trailer.
class CrcTrailerCheck {
public:
    void Add(const char *data, std::size_t length);
    // True when the bytes added end in a trailer that matches the ones
    // before it; false when fewer than five were added.
    bool Matches() const;

private:
    Crc16Stream body;
    std::string lastBytes; // at most the last five bytes added
};
