/*
 * Builds, scans and queries parameter images, and reports ADF sizes and dumps. ScanImageRecords
 * walks the records and hands each, already decoded, to a visitor. LookUpParameter,
 * ApplyParameterRecords and FindArrayRecords are built on that walk. AppendParameterRecord and
 * BuildParameterRecords produce records in the form the scan reads back.
 */
#include "files/core/ParameterImage.h"

#include <cstdio>

namespace {

constexpr unsigned char WordRecordMark = 0x40;

} // namespace

bool AppendParameterRecord(ImageBytes &image, int param, int value)
{
    const auto low = static_cast<unsigned char>(param & 0xFF);
    switch (RecordKindOf(param)) {
    case RecordKind::Byte:
        // A byte record: the number's high byte, its low byte, then the value's low byte.
        image.insert(image.end(),
                     {static_cast<unsigned char>((param >> 8) & 0xFF), low, static_cast<unsigned char>(value & 0xFF)});
        return true;
    case RecordKind::Word:
        // Bit 12 of the number has no place in a word record's first byte.
        image.insert(image.end(), {static_cast<unsigned char>(WordRecordMark + ((param >> 8) & 0x0F)), low, 0, 0});
        WriteWord(&image[image.size() - 2], static_cast<unsigned>(value));
        return true;
    default:
        return false;
    }
}

ImageBytes BuildParameterRecords(const std::vector<ImageItem> &items)
{
    ImageBytes image;
    // A setting of any other kind adds no bytes, and nothing marks that it was dropped.
    for (const ImageItem &item : items)
        AppendParameterRecord(image, item.param, item.value);
    return image;
}

ScanEnd ScanImageRecords(const unsigned char *image, std::size_t length,
                         const std::function<bool(const ImageRecord &)> &visit)
{
    std::size_t at = 0;
    while (at < length) {
        // Not even a whole number is left.
        if (length - at < 2)
            return ScanEnd::Truncated;
        // NextRecord gives the record's kind and size, and whether all of it fits.
        const RecordSpan span = NextRecord(image, length, at);
        if (span.kind == RecordKind::Invalid)
            return ScanEnd::InvalidKind;
        if (!span.whole)
            return ScanEnd::Truncated;
        ImageRecord record;
        record.position = at;
        record.size = span.size;
        record.number = ReadRecordNumber(image + at);
        record.kind = span.kind;
        if (span.kind == RecordKind::Byte) {
            record.value = image[at + RecordValueAt];
        } else if (span.kind == RecordKind::Word) {
            record.value = static_cast<int>(ReadWord(image + at + RecordValueAt));
        } else {
            record.length = ReadWord(image + at + ArrayLengthAt);
            record.offset = static_cast<int>(ReadWord(image + at + ArrayOffsetAt));
            record.payloadAt = at + ArrayRecordHeadSize;
        }
        // A visitor that stops the scan ends it as End, the same result as reading every byte.
        if (!visit(record))
            return ScanEnd::End;
        at += record.size;
    }
    return ScanEnd::End;
}

ParameterLookup LookUpParameter(const unsigned char *image, std::size_t length, int param)
{
    ParameterLookup lookup;
    ScanImageRecords(image, length, [&](const ImageRecord &record) {
        if (record.number != param)
            return true;
        if (record.kind == RecordKind::Array) {
            lookup.found = ParameterLookup::Found::NoValue;
        } else {
            lookup.found = ParameterLookup::Found::Value;
            lookup.value = record.value;
        }
        // Stops at the first matching record, so later records with the same number are never
        // seen.
        return false;
    });
    return lookup;
}

void ApplyParameterRecords(const unsigned char *image, std::size_t length, const std::vector<int> &params,
                           const std::function<void(std::size_t, int)> &setValue)
{
    for (std::size_t index = 0; index < params.size(); ++index) {
        // Each number starts a new scan from the first record.
        const ParameterLookup lookup = LookUpParameter(image, length, params[index]);
        if (lookup.found == ParameterLookup::Found::Value)
            setValue(index, lookup.value);
    }
}

int RangeValueFromRecord(int stored, RecordKind kind, int minimum, int maximum)
{
    const int bits = kind == RecordKind::Byte ? 8 : kind == RecordKind::Word ? 16 : 0;
    if (bits == 0)
        return stored;
    const int half = 1 << (bits - 1);
    // For a word record with stored value 65036 and a range of -1000 to 1000, half is 32768 and
    // the signed value is -500. The stored value lies above 1000 and the signed value lies within
    // the range, so the result is -500.
    const int signedValue = stored >= half ? stored - 2 * half : stored;
    if (stored > maximum && signedValue != stored && signedValue >= minimum)
        return signedValue;
    return stored;
}

std::vector<ImageRecord> FindArrayRecords(const unsigned char *image, std::size_t length, int number)
{
    std::vector<ImageRecord> found;
    ScanImageRecords(image, length, [&](const ImageRecord &record) {
        if (record.kind == RecordKind::Array && record.number == number)
            found.push_back(record);
        // Returns true to keep scanning, so every match is collected, not only the first.
        return true;
    });
    return found;
}

std::string ADFHexDumpText(const unsigned char *bytes, std::size_t length)
{
    std::string text;
    char digits[8];
    for (std::size_t index = 0; index < length; ++index) {
        // Byte 0x0A gives "a ".
        std::snprintf(digits, sizeof digits, "%x ", static_cast<unsigned>(bytes[index]));
        text += digits;
    }
    return text;
}

bool ADFSizesExceedLimits(const ADFSizes &sizes, const ADFLimits &limits)
{
    // A generic style sheet sets no limits, so no sizes exceed them.
    if (limits.generic)
        return false;
    return sizes.total > limits.buffer || sizes.largestAction > limits.action ||
           sizes.largestCriteria > limits.criteria;
}
