/*
 * Applies a parameter image from outside the way the program applies it, with a FUZZ_CHECK on what
 * each step must keep to. ScanAndCheck walks the image's records through ScanImageRecords and
 * checks each record's place, number and size against the raw bytes. ApplyImage then copies the
 * bytes into an ExactBytes block and compares three readers with that scan: LookUpParameter for
 * each setting, FindArrayRecords for array records, and the Standard Interfaces and ADF decoders.
 * DecodeADFRules leaves its rules in the shared ADF rule store, and the checks after each decode
 * read that store.
 */
#pragma once

// A parameter image from outside (a configuration file, a scanner's Param
// Send) applied as the program applies it, with what each step must keep to.
#include "FuzzCheck.h"

#include "adf/core/ADFCodec.h"
#include "adf/core/ADFRuleStore.h"
#include "files/core/ParameterImage.h"
#include "files/core/StandardInterfaces.h"
#include "variants/BuildVariant.h"

#include <map>

namespace fuzz {

// Every record the scan hands out lies inside the image, right behind the
// one before, as its head says.
inline std::vector<ImageRecord> ScanAndCheck(const std::uint8_t *image, std::size_t length)
{
    // Each record must start at next, the end of the record before it, so the records tile the
    // image with no gap or overlap.
    std::vector<ImageRecord> records;
    std::size_t next = 0;
    const ScanEnd end = ScanImageRecords(image, length, [&](const ImageRecord &record) {
        FUZZ_CHECK(record.position == next, "records follow one another");
        FUZZ_CHECK(record.size > 0 && record.size <= length - record.position, "a record lies inside the image");
        // The number is read high byte first: the bytes 0x21 0x88 give 0x21 * 256 + 0x88 = 0x2188.
        FUZZ_CHECK(record.number == image[record.position] * 256 + image[record.position + 1],
                   "a record's number is its first two bytes");
        FUZZ_CHECK(record.kind == RecordKindOf(record.number), "a record's kind is its number's");
        switch (record.kind) {
        case RecordKind::Byte:
            FUZZ_CHECK(record.size == 3 && record.value == image[record.position + 2], "a byte record");
            break;
        case RecordKind::Word:
            // A word value is read low byte first, the other way round from the number: the bytes
            // 0x34 0x12 give 0x1234.
            FUZZ_CHECK(record.size == 4 &&
                           record.value == image[record.position + 2] + 256 * image[record.position + 3],
                       "a word record");
            break;
        case RecordKind::Array:
            FUZZ_CHECK(record.payloadAt == record.position + ArrayRecordHeadSize &&
                           record.size == ArrayRecordHeadSize + record.length,
                       "an array record's payload follows its head");
            break;
        case RecordKind::Invalid:
            FUZZ_CHECK(false, "the scan hands out no record of an invalid kind");
        }
        next += record.size;
        records.push_back(record);
        return true;
    });
    // A scan that reaches End must have consumed the image exactly. One that stops sooner must
    // stop before the last byte, so it never reports a record it could not hold.
    if (end == ScanEnd::End)
        FUZZ_CHECK(next == length, "a whole scan reads every byte");
    else
        FUZZ_CHECK(next < length, "a scan that stops early stops inside the image");
    return records;
}

// What the apply of an image does with it: the value of each setting's
// number, the Standard Interfaces block of the first record 0x2087, and the
// ADF rules of every record 0x2188.
inline void ApplyImage(const std::uint8_t *bytes, std::size_t length)
{
    const ExactBytes image(bytes, length);
    const std::vector<ImageRecord> records = ScanAndCheck(image.data(), length);

    // emplace keeps the first record of each number and ignores later ones, so the expected value
    // is that of the first occurrence.
    std::map<int, const ImageRecord *> firstOfNumber;
    for (const ImageRecord &record : records)
        firstOfNumber.emplace(record.number, &record);
    for (const auto &[number, record] : firstOfNumber) {
        const ParameterLookup lookup = LookUpParameter(image.data(), length, number);
        if (record->kind == RecordKind::Array) {
            FUZZ_CHECK(lookup.found == ParameterLookup::Found::NoValue, "an array record holds no setting's value");
        } else {
            FUZZ_CHECK(lookup.found == ParameterLookup::Found::Value && lookup.value == record->value,
                       "a setting takes the value of the first record of its number");
        }
    }
    // -1 is the number that stands for an element without a parameter, so the lookup must find
    // nothing at all for it.
    FUZZ_CHECK(LookUpParameter(image.data(), length, -1).found == ParameterLookup::Found::None,
               "an element without a parameter finds nothing");

    // Collects the array records of one number from the scan, in order, and requires
    // FindArrayRecords to give the same records at the same positions and lengths.
    auto arraysOf = [&](int number) {
        std::vector<ImageRecord> expected;
        for (const ImageRecord &record : records)
            if (record.kind == RecordKind::Array && record.number == number)
                expected.push_back(record);
        const std::vector<ImageRecord> found = FindArrayRecords(image.data(), length, number);
        FUZZ_CHECK(found.size() == expected.size(), "FindArrayRecords finds each record of the number");
        for (std::size_t i = 0; i < found.size(); ++i)
            FUZZ_CHECK(found[i].position == expected[i].position && found[i].length == expected[i].length,
                       "FindArrayRecords finds each record of the number where it is");
        return found;
    };

    const std::vector<ImageRecord> blocks = arraysOf(StandardInterfacesRecordNumber);
    if (!blocks.empty()) {
        // Both build variants decode the same first block, each with its own interface table and
        // unlisted-combo index.
        for (const BuildVariant *build : {&FullBuild, &AuxiliaryPortBuildVariant}) {
            StandardInterfacesCodec codec(*build->standardInterfaces, build->unlistedComboIndex);
            codec.Decode(image.data(), static_cast<int>(length), static_cast<int>(blocks.front().position));
            FUZZ_CHECK(codec.Kept().size() == ArrayRecordHeadSize + blocks.front().length,
                       "the decoder keeps the whole block that lies in the image");
        }
    }

    for (const ImageRecord &record : arraysOf(ADFRecordNumber)) {
        // Each ADF payload gets its own exact-size block, so a read past the payload shows up
        // under AddressSanitizer even when more of the image follows it.
        const ExactBytes payload(image.data() + record.payloadAt, record.length);
        DecodeADFRules(payload.data(), static_cast<int>(payload.size()));
        FUZZ_CHECK(ADFRuleCount >= 1 && ADFRuleCount <= ADFMaxRules, "1 to 208 rules after a decode");
        FUZZ_CHECK(ADFStoreUsed() == ADFFieldsPerRule * ADFRuleCount, "70 texts a rule");
    }
}

} // namespace fuzz
