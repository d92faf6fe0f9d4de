#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16/USB: reflected polynomial 0xA001, initial value 0xFFFF, result
// complemented. Protects every packet on the serial line and is the value of
// the trailer at the end of style sheets and configuration files.
std::uint16_t Crc16(const void *data, std::size_t length);

// The same CRC over bytes that arrive in pieces: Value() after the last piece
// equals Crc16 of all of them in one buffer.
class Crc16Stream {
public:
    void Add(const void *data, std::size_t length);
    std::uint16_t Value() const;

private:
    std::uint16_t crc = 0xFFFF;
};
