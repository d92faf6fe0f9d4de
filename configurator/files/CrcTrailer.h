#pragma once

#include <cstdint>
#include <string>

// The five characters at the end of a style sheet or configuration file: the
// CRC-16 of every byte before them. Written as "%4xH"; read as any number
// the attribute reader accepts (decimal, or hexadecimal ending in h or H,
// leading blanks allowed).
constexpr std::size_t CrcTrailerLength = 5;

std::string FormatCrcTrailer(std::uint16_t crc);

// True when the file's trailer matches the bytes before it; false also when
// the file cannot be read or is too short.
bool CheckFileCrc(const std::string &path);
