#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16/USB: reflected polynomial 0xA001, initial value 0xFFFF, result
// complemented. Protects every packet on the serial line and is the value of
// the trailer at the end of style sheets and configuration files.
std::uint16_t Crc16(const void *data, std::size_t length);
