#include "files/core/CrcTrailer.h"

#include "comm/core/Crc16.h"
#include "elements/core/ParseNumber.h"

#include <cstdio>

std::string FormatCrcTrailer(std::uint16_t crc)
{
    char text[8];
    std::snprintf(text, sizeof text, "%4xH", static_cast<unsigned>(crc));
    return text;
}

bool CheckCrcTrailer(const std::string &bytes)
{
    if (bytes.size() < CrcTrailerLength)
        return false;
    const std::size_t bodyLength = bytes.size() - CrcTrailerLength;
    const std::string trailer = bytes.substr(bodyLength);
    int stored = 0;
    if (ParseNumber(trailer, stored) != 1)
        return false;
    return stored == static_cast<int>(Crc16(bytes.data(), bodyLength));
}
