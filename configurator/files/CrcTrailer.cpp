#include "files/CrcTrailer.h"

#include "comm/Crc16.h"
#include "elements/ParseNumber.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

std::string FormatCrcTrailer(std::uint16_t crc)
{
    char text[8];
    std::snprintf(text, sizeof text, "%4xH", static_cast<unsigned>(crc));
    return text;
}

bool CheckFileCrc(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() < CrcTrailerLength)
        return false;
    const std::size_t bodyLength = bytes.size() - CrcTrailerLength;
    const std::string trailer(bytes.begin() + static_cast<std::ptrdiff_t>(bodyLength), bytes.end());
    int stored = 0;
    if (ParseNumber(trailer, stored) != 1)
        return false;
    return stored == static_cast<int>(Crc16(bytes.data(), bodyLength));
}
