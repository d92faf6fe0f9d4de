/*
 * Writes and checks the five-character CRC trailer of a file. The checker reads the whole file
 * into memory and parses the last five bytes as a number. It then compares that number with the
 * CRC-16 of every byte before them.
 */
#include "files/CrcTrailer.h"

#include "comm/Crc16.h"
#include "elements/ParseNumber.h"

#include <cstdio>
#include <vector>

std::string FormatCrcTrailer(std::uint16_t crc)
{
    char text[8];
    // The width of 4 pads with spaces, so 0x1a becomes "  1aH" and 0xbeef becomes "beefH". Five
    // characters and the terminator fit the 8-byte buffer.
    std::snprintf(text, sizeof text, "%4xH", static_cast<unsigned>(crc));
    return text;
}

bool CheckFileCrc(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<char> bytes;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    // A folder or a read error is no file to check.
    if (readError || bytes.size() < CrcTrailerLength)
        return false;
    // The body is everything but the last five bytes. A file of exactly five bytes has an empty
    // body.
    const std::size_t bodyLength = bytes.size() - CrcTrailerLength;
    const std::string trailer(bytes.begin() + static_cast<std::ptrdiff_t>(bodyLength), bytes.end());
    int stored = 0;
    // The H suffix makes ParseNumber read the trailer as hexadecimal, and the padding spaces are
    // skipped as leading blanks.
    if (ParseNumber(trailer, stored) != 1)
        return false;
    return stored == static_cast<int>(Crc16(bytes.data(), bodyLength));
}
