#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Programming barcodes are Code 128 in code set B: Start B, FNC3 (which
// tells the scanner that the symbol programs it), one value per data
// character, the modulo-103 check value and Stop.

// The code value list of one programming barcode; its capacity of 100
// values is what limits a data text to 96 characters.
constexpr std::size_t Code128ValueCapacity = 100;
constexpr std::size_t Code128MaxDataLength = Code128ValueCapacity - 4;

constexpr std::uint8_t Code128StartB = 104;
constexpr std::uint8_t Code128Fnc3 = 96;
constexpr std::uint8_t Code128Stop = 106;

// Quiet zone on either side of the bars, in modules.
constexpr std::uint8_t Code128QuietZone = 20;

// Module widths: element 0 and element count - 1 are the quiet zones,
// elements at odd positions are bars and those at even positions spaces.
struct BarcodeWidths {
    std::int32_t count = 0;
    std::array<std::uint8_t, 1000> widths{};

    // The sum of all widths, quiet zones included.
    int TotalModules() const;
};

// Why a data text cannot be a programming barcode; an empty text when it can.
// Code set B holds the character codes 32 to 127 only, and the value list
// has room for 96 data characters.
std::string Code128Refusal(const std::string &text);

// The code value list of a data text: Start B, FNC3, the data, the check
// value, Stop. Empty for a text that Code128Refusal refuses.
std::vector<std::uint8_t> Code128Values(const std::string &text);

// The widths of a data text. A text that Code128Refusal refuses gives no
// widths at all (count 0): a barcode that scans as something else would
// program the scanner wrongly.
BarcodeWidths EncodeCode128(const std::string &text);

// The widths of a list of code values: the quiet zone, each value's pattern
// in order, the quiet zone.
BarcodeWidths Code128Widths(const std::uint8_t *values, int count);

// The bar and space widths of one code value (0 to 106) as digits, bar
// first: six for the values 0 to 105, seven for Stop.
const char *Code128Pattern(int value);
