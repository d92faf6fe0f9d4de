#pragma once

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
