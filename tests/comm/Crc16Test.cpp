#include "comm/core/Crc16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Crc16Case {
    std::string bytes;
    std::uint16_t crc;
};

const Crc16Case Crc16Cases[] = {
    // The catalogue's check value of CRC-16/USB.
    {"123456789", 0xB4C8},
    // No bytes: the complement of the initial value.
    {"", 0x0000},
    // Init SPCI before its CRC; on the wire as CA 07.
    {std::string("\x08\x00\x01\x03\xFF\x00\x01\x00", 8), 0x07CA},
};

TEST(Crc16Test, CheckValues)
{
    for (const Crc16Case &row : Crc16Cases)
        EXPECT_EQ(Crc16(row.bytes.data(), row.bytes.size()), row.crc) << "bytes: " << row.bytes;
}

} // namespace
