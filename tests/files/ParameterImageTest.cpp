#include "files/core/ParameterImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RecordCase {
    const char *what;
    int param;
    int value;
    ImageBytes record; // empty: no record
};

// Byte layouts of the three record kinds: number high byte first; a word
// record's first byte is 0x40 plus bits 8-11; its value is the two's
// complement low and high bytes.
const RecordCase RecordCases[] = {
    {"byte record", 0x0012, 5, {0x00, 0x12, 0x05}},
    {"byte record keeps the low byte", 0x1FFF, 300, {0x1F, 0xFF, 0x2C}},
    {"combo entry without index (-1) is 0xFF", 0x0101, -1, {0x01, 0x01, 0xFF}},
    {"word record 300", 0x4123, 300, {0x41, 0x23, 0x2C, 0x01}},
    {"word record -300 (0xFED4)", 0x4123, -300, {0x41, 0x23, 0xD4, 0xFE}},
    {"word record -1 (0xFFFF)", 0x4F00, -1, {0x4F, 0x00, 0xFF, 0xFF}},
    {"word record 32767", 0x4001, 32767, {0x40, 0x01, 0xFF, 0x7F}},
    {"bit 12 of a word number is not carried", 0x5A34, 1, {0x4A, 0x34, 0x01, 0x00}},
    {"array-kind numbers are never settings", 0x2001, 1, {}},
    {"no parameter", -1, 1, {}},
    {"kind 3", 0x6000, 1, {}},
    {"kind 7", 0xE123, 1, {}},
};

TEST(ParameterImageTest, RecordOfOneSetting)
{
    for (const RecordCase &row : RecordCases) {
        ImageBytes image{0xAA};
        const bool appended = AppendParameterRecord(image, row.param, row.value);
        ImageBytes expected{0xAA};
        expected.insert(expected.end(), row.record.begin(), row.record.end());
        EXPECT_EQ(image, expected) << row.what;
        EXPECT_EQ(appended, !row.record.empty()) << row.what;
    }
}

TEST(ParameterImageTest, KindFromBits13To15)
{
    EXPECT_EQ(RecordKindOf(0x1FFF), RecordKind::Byte);
    EXPECT_EQ(RecordKindOf(0x2087), RecordKind::Array);
    EXPECT_EQ(RecordKindOf(0x5FFF), RecordKind::Word);
    EXPECT_EQ(RecordKindOf(0x6000), RecordKind::Invalid);
    EXPECT_EQ(RecordKindOf(-1), RecordKind::Invalid);
    // Only the low 16 bits count.
    EXPECT_EQ(RecordKindOf(0x10012), RecordKind::Byte);
}

TEST(ParameterImageTest, RecordsInListOrder)
{
    const ImageBytes image = BuildParameterRecords({{0x0001, 1}, {-1, 9}, {0x4002, 0x1234}, {0x0003, 0}});
    EXPECT_EQ(image, (ImageBytes{0x00, 0x01, 0x01, 0x40, 0x02, 0x34, 0x12, 0x00, 0x03, 0x00}));
}

// An image with one record of each valid kind: a byte record, an array
// record with three payload bytes and a word record.
const ImageBytes MixedImage{0x00, 0x05, 0x07, 0x20, 0x87, 0x03, 0x00, 0x00,
                            0x00, 0x0A, 0x0B, 0x0C, 0x41, 0x10, 0x34, 0x12};

TEST(ParameterImageTest, ScanMeetsEveryRecord)
{
    std::vector<ImageRecord> met;
    const ScanEnd end = ScanImageRecords(MixedImage.data(), MixedImage.size(), [&](const ImageRecord &record) {
        met.push_back(record);
        return true;
    });
    EXPECT_EQ(end, ScanEnd::End);
    ASSERT_EQ(met.size(), 3u);
    EXPECT_EQ(met[0].kind, RecordKind::Byte);
    EXPECT_EQ(met[0].value, 7);
    EXPECT_EQ(met[1].kind, RecordKind::Array);
    EXPECT_EQ(met[1].number, 0x2087);
    EXPECT_EQ(met[1].position, 3u);
    EXPECT_EQ(met[1].length, 3u);
    EXPECT_EQ(met[1].payloadAt, 9u);
    EXPECT_EQ(met[1].size, 9u);
    EXPECT_EQ(met[2].kind, RecordKind::Word);
    EXPECT_EQ(met[2].number, 0x4110);
    EXPECT_EQ(met[2].value, 0x1234);
}

struct ScanEndCase {
    const char *what;
    ImageBytes image;
    ScanEnd end;
    std::size_t records;
};

const ScanEndCase ScanEndCases[] = {
    {"empty image", {}, ScanEnd::End, 0},
    {"array length beyond the image",
     {0x00, 0x01, 0x02, 0x20, 0x87, 0x05, 0x00, 0x00, 0x00, 0x01},
     ScanEnd::Truncated,
     1},
    {"array head cut", {0x20, 0x87, 0x05}, ScanEnd::Truncated, 0},
    {"word record cut", {0x00, 0x01, 0x02, 0x40, 0x01, 0x02}, ScanEnd::Truncated, 1},
    {"lone byte", {0x00}, ScanEnd::Truncated, 0},
    // A kind without a length: nothing behind it can be found.
    {"invalid kind", {0x00, 0x01, 0x02, 0x60, 0x00, 0x00, 0x01, 0x03}, ScanEnd::InvalidKind, 1},
};

TEST(ParameterImageTest, ScanStopsInsideTheImage)
{
    for (const ScanEndCase &row : ScanEndCases) {
        std::size_t records = 0;
        // Read from a copy of exactly its size, so that a read past the end
        // shows under the address sanitizer.
        const std::vector<unsigned char> exact(row.image);
        const ScanEnd end = ScanImageRecords(exact.data(), exact.size(), [&](const ImageRecord &) {
            ++records;
            return true;
        });
        EXPECT_EQ(end, row.end) << row.what;
        EXPECT_EQ(records, row.records) << row.what;
    }
}

struct LookupCase {
    const char *what;
    int param;
    ParameterLookup::Found found;
    int value;
};

// The image: byte 0x0005 = 7, array 0x2087, word 0x4110 = 0xFED4 (-300
// written), byte 0x0005 again = 9, word 0x4A34 (written from 0x5A34).
const ImageBytes LookupImage{0x00, 0x05, 0x07, 0x20, 0x87, 0x01, 0x00, 0x00, 0x00, 0x00, 0x41,
                             0x10, 0xD4, 0xFE, 0x00, 0x05, 0x09, 0x4A, 0x34, 0x01, 0x00};

const LookupCase LookupCases[] = {
    {"first record decides", 0x0005, ParameterLookup::Found::Value, 7},
    {"word reads back 0 to 65535", 0x4110, ParameterLookup::Found::Value, 0xFED4},
    {"array record: no value", 0x2087, ParameterLookup::Found::NoValue, 0},
    {"bit 12 set: not found again", 0x5A34, ParameterLookup::Found::None, 0},
    {"no parameter", -1, ParameterLookup::Found::None, 0},
    {"absent", 0x0006, ParameterLookup::Found::None, 0},
};

TEST(ParameterImageTest, LookUpComparesAll16Bits)
{
    for (const LookupCase &row : LookupCases) {
        const ParameterLookup lookup = LookUpParameter(LookupImage.data(), LookupImage.size(), row.param);
        EXPECT_EQ(lookup.found, row.found) << row.what;
        if (row.found == ParameterLookup::Found::Value) {
            EXPECT_EQ(lookup.value, row.value) << row.what;
        }
    }
}

TEST(ParameterImageTest, ApplyGivesEverySettingOfANumberItsValue)
{
    // Two radio buttons share 0x0005; 0x0006 has no record.
    std::vector<std::pair<std::size_t, int>> calls;
    ApplyParameterRecords(LookupImage.data(), LookupImage.size(), {0x0005, 0x0006, 0x0005, 0x2087},
                          [&](std::size_t index, int value) { calls.emplace_back(index, value); });
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, int>>{{0, 7}, {2, 7}}));
}

TEST(ParameterImageTest, BuildAndApplyRoundTrip)
{
    // What a byte element and a word element get back from their own image.
    const std::vector<ImageItem> items{{0x0010, 200}, {0x4011, 1000}, {0x4012, -1}};
    const ImageBytes image = BuildParameterRecords(items);
    std::vector<int> values(3, 0);
    ApplyParameterRecords(image.data(), image.size(), {0x0010, 0x4011, 0x4012},
                          [&](std::size_t index, int value) { values[index] = value; });
    EXPECT_EQ(values, (std::vector<int>{200, 1000, 65535}));
}

TEST(ParameterImageTest, RangeValueFromARecord)
{
    struct Row {
        const char *what;
        int stored;
        RecordKind kind;
        int minimum, maximum;
        int value;
    };
    const Row rows[] = {
        // -500 went out as the word 0xFE0C (65036).
        {"negative word", 0xFE0C, RecordKind::Word, -500, 3000, -500},
        // -1 went out as the word 0xFFFF.
        {"minus one word", 0xFFFF, RecordKind::Word, -10, 10, -1},
        {"positive word", 300, RecordKind::Word, -500, 3000, 300},
        // A range reaching above 32767 is read without a sign.
        {"unsigned word range", 40000, RecordKind::Word, 0, 60000, 40000},
        // The signed reading would lie below the range too: the record's own.
        {"neither reading fits", 0xFF00, RecordKind::Word, -10, 10, 0xFF00},
        {"above a range without negatives", 0xFFFF, RecordKind::Word, 0, 99, 0xFFFF},
        // -5 went out as the byte 0xFB.
        {"negative byte", 0xFB, RecordKind::Byte, -10, 10, -5},
        {"unsigned byte range", 0xFB, RecordKind::Byte, 0, 255, 0xFB},
        // 0xFB is a negative byte but no negative word.
        {"low half of a word", 0x00FB, RecordKind::Word, -10, 100, 0xFB},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RangeValueFromRecord(row.stored, row.kind, row.minimum, row.maximum), row.value) << row.what;
}

TEST(ParameterImageTest, EveryArrayRecordOfANumber)
{
    const ImageBytes image{0x21, 0x88, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                           0x02, 0x21, 0x88, 0x02, 0x00, 0x00, 0x00, 0x05, 0x06};
    const std::vector<ImageRecord> found = FindArrayRecords(image.data(), image.size(), ADFRecordNumber);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].payloadAt, 6u);
    EXPECT_EQ(found[1].payloadAt, 16u);
    EXPECT_EQ(found[1].length, 2u);
}

TEST(ParameterImageTest, ADFDumpText)
{
    // The block of a blank Rule 1.
    const ImageBytes blank{0x21, 0x88, 0x01, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(ADFHexDumpText(blank.data(), blank.size()), "21 88 1 0 0 0 0 ");
    EXPECT_EQ(ADFHexDumpText(nullptr, 0), "");
}

struct LimitCase {
    const char *what;
    ADFSizes sizes;
    ADFLimits limits;
    bool exceeds;
};

const LimitCase LimitCases[] = {
    {"equal is within", {100, 20, 10}, {false, 100, 20, 10}, false},
    {"total over", {101, 20, 10}, {false, 100, 20, 10}, true},
    {"action over", {100, 21, 10}, {false, 100, 20, 10}, true},
    {"criteria over", {100, 20, 11}, {false, 100, 20, 10}, true},
    {"generic: never", {1000, 1000, 1000}, {true, 0, 0, 0}, false},
};

TEST(ParameterImageTest, ADFSizesAgainstLimits)
{
    for (const LimitCase &row : LimitCases)
        EXPECT_EQ(ADFSizesExceedLimits(row.sizes, row.limits), row.exceeds) << row.what;
}

} // namespace
