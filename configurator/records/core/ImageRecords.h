#pragma once

#include <cstddef>
#include <cstdint>

// The byte layout that the parameter image and the SPCI frames carrying it
// share: the kinds of the image's records, the record that starts at a
// place, and the 16-bit little-endian words of both (record lengths and
// offsets, packet lengths, packet numbers, CRCs).
//
// Every record starts with its 16-bit parameter number, high byte first;
// bits 13 to 15 of the number, bits 5 to 7 of its first byte, give its kind:
//   byte record   0x00-0x1F  [number high][number low][value]
//   array record  0x20-0x3F  [number high][number low][length low][length high]
//                            [offset low][offset high] then length bytes
//   word record   0x40-0x5F  [0x40 + bits 8-11][number low][value low][value high]
// Kinds 3 to 7 (first byte 0x60 and up) occur in no valid image; they carry
// no length, so nothing can be read past one.

enum class RecordKind { Byte, Array, Word, Invalid };

constexpr std::size_t ByteRecordSize = 3;
constexpr std::size_t WordRecordSize = 4;
constexpr std::size_t ArrayRecordHeadSize = 6;
// Places within a record: the value of a byte or word record, the length
// and offset words of an array record's head.
constexpr std::size_t RecordValueAt = 2;
constexpr std::size_t ArrayLengthAt = 2;
constexpr std::size_t ArrayOffsetAt = 4;

// The two array records with numbers of their own.
constexpr int StandardInterfacesRecordNumber = 0x2087;
constexpr int ADFRecordNumber = 0x2188;

// The 16-bit little-endian word at `at`: low byte first.
inline unsigned ReadWord(const std::uint8_t *at)
{
    return static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1]) << 8;
}

// Writes the low 16 bits of value at `at`, low byte first; a negative value
// goes out as its two's complement.
inline void WriteWord(std::uint8_t *at, unsigned value)
{
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The parameter number a record starts with, high byte first.
inline int ReadRecordNumber(const std::uint8_t *at)
{
    return at[0] << 8 | at[1];
}

// The kind that bits 13 to 15 of the number's low 16 bits give; -1, the
// number of an element without a parameter, is Invalid.
inline RecordKind RecordKindOf(int number)
{
    switch ((number & 0xFFFF) >> 13) {
    case 0:
        return RecordKind::Byte;
    case 1:
        return RecordKind::Array;
    case 2:
        return RecordKind::Word;
    default:
        return RecordKind::Invalid;
    }
}

// The record that starts at `at` (before `length`) of an image of `length`
// bytes. Its kind comes from its first byte alone. Its size is the whole
// record, head included, as far as the head says it: 0 for an invalid kind
// or for an array record whose head is cut off. It is whole when it lies
// inside the image; the next record starts `size` bytes further on.
struct RecordSpan {
    RecordKind kind = RecordKind::Invalid;
    std::size_t size = 0;
    bool whole = false;
};

inline RecordSpan NextRecord(const std::uint8_t *image, std::size_t length, std::size_t at)
{
    RecordSpan record;
    record.kind = RecordKindOf(image[at] << 8);
    const std::size_t left = length - at;
    switch (record.kind) {
    case RecordKind::Byte:
        record.size = ByteRecordSize;
        break;
    case RecordKind::Word:
        record.size = WordRecordSize;
        break;
    case RecordKind::Array:
        if (left >= ArrayRecordHeadSize)
            record.size = ArrayRecordHeadSize + ReadWord(image + at + ArrayLengthAt);
        break;
    case RecordKind::Invalid:
        break;
    }
    record.whole = record.size != 0 && record.size <= left;
    return record;
}
