#pragma once

#include "records/core/ImageRecords.h"

#include <vector>

// The ADF parameter block: array record 0x2188 of the parameter image.
//   0x21 0x88, payload length P (16 bits, low byte first), offset 0x00 0x00,
//   then the payload: W, the number of rules written, and W rules, each a
//   nibble count N (even) and N / 2 bytes of nibbles, the first of each pair
//   in the high half.
// A rule's nibbles: the head 1 1; its criteria (D and a code byte per
// selected code type, 7 and the length, 9 with position, length and the
// string's bytes); F; its actions; a pad E when the count is odd.

constexpr unsigned char ADFParameterHigh = ADFRecordNumber >> 8;
constexpr unsigned char ADFParameterLow = ADFRecordNumber & 0xFF;
constexpr int ADFBlockHeadLength = ArrayRecordHeadSize;

// Builds the block of rules 1 to ADFRuleCount into ADFEncodeBuffer (exactly
// ADFEncodeLength + 6 bytes) and sets ADFEncodeLength to its payload length.
// A rule from which no action yields anything is not written.
void EncodeADFRules();

// Replaces every rule by the rules of a block's payload (the block without
// its 6-byte head), charging their bytes to the budget and building a page
// per rule. Reads only within the length bytes given: data cut short keeps
// the rules read whole before it, rules beyond 208 are ignored, and an item
// the format does not know is skipped. Leaves at least the blank Rule 1.
void DecodeADFRules(const unsigned char *payload, int length);
inline void DecodeADFRules(const std::vector<unsigned char> &payload)
{
    DecodeADFRules(payload.data(), static_cast<int>(payload.size()));
}
