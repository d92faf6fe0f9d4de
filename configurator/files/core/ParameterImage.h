#pragma once

#include "records/core/ImageRecords.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The parameter image: the byte form of a configuration that the scanner
// understands, in configuration files and on the serial line alike. Records
// (laid out in records/core/ImageRecords.h) follow each other with no
// header, count or terminator.
using ImageBytes = std::vector<unsigned char>;

// One setting taken into the image: its parameter number and its value.
struct ImageItem {
    int param = -1;
    int value = 0;
};

// Appends the record of one setting: a byte record carries the value's low
// byte, a word record its two's-complement low and high bytes. A number of
// any other kind appends nothing (settings are never array records).
// Returns whether a record was appended.
bool AppendParameterRecord(ImageBytes &image, int param, int value);

// The records of the settings in the order given.
ImageBytes BuildParameterRecords(const std::vector<ImageItem> &items);

// One record as the scan meets it.
struct ImageRecord {
    std::size_t position = 0; // of its first byte in the image
    std::size_t size = 0;     // whole record, head included
    int number = 0;           // first byte * 256 + second byte
    RecordKind kind = RecordKind::Invalid;
    int value = 0;             // byte record: 0-255; word record: 0-65535
    std::size_t length = 0;    // array record: payload bytes
    int offset = 0;            // array record: place of a chunk
    std::size_t payloadAt = 0; // array record: position of the payload
};

// Why a scan stopped.
enum class ScanEnd {
    End,         // every byte was read as records, or the visitor stopped it
    InvalidKind, // a record of kind 3 to 7: nothing behind it can be found
    Truncated,   // a record that reaches past the end of the image
};

// Visits the records from the first byte in order while the visitor returns
// true. Never reads a byte outside the image.
ScanEnd ScanImageRecords(const unsigned char *image, std::size_t length,
                         const std::function<bool(const ImageRecord &)> &visit);

// What the image holds for one parameter number: the first record whose
// number equals it in all 16 bits decides. An array record of that number
// ends the search without a value.
struct ParameterLookup {
    enum class Found { None, Value, NoValue };
    Found found = Found::None;
    int value = 0;
};

ParameterLookup LookUpParameter(const unsigned char *image, std::size_t length, int param);

// Applies the image to a list of settings by their parameter numbers: for
// every number with a value in the image, setValue(index in the list,
// value). Settings without a record are not called and keep their values.
void ApplyParameterRecords(const unsigned char *image, std::size_t length, const std::vector<int> &params,
                           const std::function<void(std::size_t, int)> &setValue);

// The value a range setting takes from a byte or word record. The record
// holds 8 or 16 bits, and a negative setting goes out as their two's
// complement, so -500 comes back from a word as 65036. Read without a sign
// the value is the record's; only where that lies above the range and the
// signed reading lies within it is the signed reading meant. Ranges that
// reach into the upper half of the record's values keep the unsigned
// reading.
int RangeValueFromRecord(int stored, RecordKind kind, int minimum, int maximum);

// Every array record with this number, in image order.
std::vector<ImageRecord> FindArrayRecords(const unsigned char *image, std::size_t length, int number);

// The text of the ADF test dump: every byte as "%x " (lower-case hexadecimal
// without leading zeros, then a blank), no line break anywhere.
std::string ADFHexDumpText(const unsigned char *bytes, std::size_t length);

// The [CADFSize] numbers of a configuration file: the whole ADF size, the
// largest action size and the largest criteria size of its rules.
struct ADFSizes {
    int total = 0;
    int largestAction = 0;
    int largestCriteria = 0;
    bool operator==(const ADFSizes &) const = default;
};

// The style sheet's ADF limits; a generic style sheet sets none.
struct ADFLimits {
    bool generic = false;
    int buffer = 0;
    int action = 0;
    int criteria = 0;
};

// Whether a file's ADF sizes exceed the limits (equal is within them).
bool ADFSizesExceedLimits(const ADFSizes &sizes, const ADFLimits &limits);
