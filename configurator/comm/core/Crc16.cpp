/*
 * Computes the CRC-16 with a 256-entry table built at compile time. Each byte updates the running
 * value with one table lookup, and Crc16 is a single stream fed one buffer.
 */
#include "comm/core/Crc16.h"

#include <array>

namespace {

// Entry i is the value left after shifting the byte i through eight bit steps with the reflected
// polynomial.
constexpr std::array<std::uint16_t, 256> MakeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned index = 0; index < 256; ++index) {
        std::uint16_t value = static_cast<std::uint16_t>(index);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? static_cast<std::uint16_t>((value >> 1) ^ 0xA001)
                                : static_cast<std::uint16_t>(value >> 1);
        table[index] = value;
    }
    return table;
}

// Built by the compiler into constant data.
constexpr std::array<std::uint16_t, 256> Crc16Table = MakeCrc16Table();

} // namespace

void Crc16Stream::Add(const void *data, std::size_t length)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ Crc16Table[(crc ^ bytes[i]) & 0xFF]);
}

std::uint16_t Crc16Stream::Value() const
{
    // The running value itself is kept uncomplemented, so Add can go on after Value has been read.
    return static_cast<std::uint16_t>(crc ^ 0xFFFF);
}

std::uint16_t Crc16(const void *data, std::size_t length)
{
    Crc16Stream stream;
    stream.Add(data, length);
    return stream.Value();
}
