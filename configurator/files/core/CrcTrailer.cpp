/*
 * Writes and checks the five-character CRC trailer that ends a file. CheckCrcTrailer hands a whole
 * file to CrcTrailerCheck in one Add. Add keeps the last five bytes seen out of the CRC until
 * later bytes push them in, so Matches can compare them, read as a number, with the CRC of
 * everything before.
 */
#include "files/core/CrcTrailer.h"

#include "comm/core/Crc16.h"
#include "elements/core/ParseNumber.h"

#include <cstdio>

std::string FormatCrcTrailer(std::uint16_t crc)
{
    char text[8];
    // Width 4 plus "H" gives exactly five characters, so 0x1a becomes "  1aH".
    std::snprintf(text, sizeof text, "%4xH", static_cast<unsigned>(crc));
    return text;
}

void CrcTrailerCheck::Add(const char *data, std::size_t length)
{
    if (length >= CrcTrailerLength) {
        // The bytes held back and all but the last five of these are body.
        body.Add(lastBytes.data(), lastBytes.size());
        body.Add(data, length - CrcTrailerLength);
        lastBytes.assign(data + length - CrcTrailerLength, CrcTrailerLength);
        return;
    }
    lastBytes.append(data, length);
    // With four held and three added, seven are held and the first two go into the CRC.
    if (lastBytes.size() > CrcTrailerLength) {
        const std::size_t spare = lastBytes.size() - CrcTrailerLength;
        body.Add(lastBytes.data(), spare);
        lastBytes.erase(0, spare);
    }
}

bool CrcTrailerCheck::Matches() const
{
    if (lastBytes.size() < CrcTrailerLength)
        return false;
    int stored = 0;
    if (ParseNumber(lastBytes, stored) != 1)
        return false;
    return stored == static_cast<int>(body.Value());
}

bool CheckCrcTrailer(const std::string &bytes)
{
    CrcTrailerCheck check;
    check.Add(bytes.data(), bytes.size());
    return check.Matches();
}
