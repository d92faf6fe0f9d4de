#include "comm/core/NewMultipacketCut.h"
#include "comm/core/SpciPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Join(std::initializer_list<Bytes> pieces)
{
    Bytes joined;
    for (const Bytes &piece : pieces)
        joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

// Byte records (number, value), a word record, an array record 0x2087 of
// ten data bytes A0 to A9 and one of four.
const Bytes B1 = {0x00, 0x10, 0x01}, B2 = {0x00, 0x11, 0x02}, B3 = {0x00, 0x12, 0x03}, B4 = {0x00, 0x13, 0x04},
            B5 = {0x00, 0x14, 0x05};
const Bytes W1 = {0x40, 0x05, 0x34, 0x12}, W2 = {0x40, 0x06, 0x78, 0x56};
const Bytes A10 = {0x20, 0x87, 0x0A, 0x00, 0x00, 0x00, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
const Bytes A4 = {0x20, 0x87, 0x04, 0x00, 0x00, 0x00, 0xA0, 0xA1, 0xA2, 0xA3};

struct ExpectedPacket {
    std::size_t length; // the packet's L
    Bytes records;      // what follows its header
    bool keepsAnswer;
};

struct CutCase {
    const char *name;
    std::size_t maxPacketSize;
    Bytes image;
    std::vector<ExpectedPacket> packets;
    CutEnd end;
};

// L is the 8 header bytes and the records; a packet is L + 2 bytes on the
// line, so records go in while L stays within MaxPacketSize - 2, and a
// chunk carries at most MaxPacketSize - 16 data bytes (header 8, chunk
// head 6, CRC 2).
const CutCase CutCases[] = {
    {"five byte records, 20: three fit (L 17), two follow (L 14)",
     20,
     Join({B1, B2, B3, B4, B5}),
     {{17, Join({B1, B2, B3}), true}, {14, Join({B4, B5}), true}},
     CutEnd::Complete},
    {"words and bytes share a packet, 20: a second word would make L 19",
     20,
     Join({W1, B1, W2}),
     {{15, Join({W1, B1}), true}, {12, W2, true}},
     CutEnd::Complete},
    {"ten data bytes, 20: chunks of 4, 4 and 2 at offsets 0, 4 and 8; only the last answer kept",
     20,
     A10,
     {{18, {0x20, 0x87, 0x04, 0x00, 0x00, 0x00, 0xA0, 0xA1, 0xA2, 0xA3}, false},
      {18, {0x20, 0x87, 0x04, 0x00, 0x04, 0x00, 0xA4, 0xA5, 0xA6, 0xA7}, false},
      {16, {0x20, 0x87, 0x02, 0x00, 0x08, 0x00, 0xA8, 0xA9}, true}},
     CutEnd::Complete},
    {"an array that exactly fills a packet ends there, its answer kept",
     20,
     Join({B1, A4}),
     {{11, B1, true}, {18, A4, true}},
     CutEnd::Complete},
    {"17, the smallest packet for a chunk: one data byte each",
     17,
     {0x20, 0x87, 0x02, 0x00, 0x00, 0x00, 0xA0, 0xA1},
     {{15, {0x20, 0x87, 0x01, 0x00, 0x00, 0x00, 0xA0}, false}, {15, {0x20, 0x87, 0x01, 0x00, 0x01, 0x00, 0xA1}, true}},
     CutEnd::Complete},
    {"13, the smallest packet for a byte record: one to a packet",
     13,
     Join({B1, B2}),
     {{11, B1, true}, {11, B2, true}},
     CutEnd::Complete},
    {"16: the byte records go, the array record after them is left out",
     16,
     Join({B1, B2, B3, A4}),
     {{14, Join({B1, B2}), true}, {11, B3, true}},
     CutEnd::ArrayRecordsDropped},
    {"16: an array record first is refused", 16, Join({A4, B1}), {}, CutEnd::ArrayPacketSizeRefused},
    {"12: a byte record is refused", 12, Join({B1, B2}), {}, CutEnd::PacketSizeRefused},
    {"13: a word record fits no packet", 13, W1, {}, CutEnd::PacketSizeRefused},
    {"13: the byte record's packet goes before the word record is refused",
     13,
     Join({B1, W1}),
     {{11, B1, true}},
     CutEnd::PacketSizeRefused},
    {"an invalid kind: the records gathered before it do not go",
     20,
     Join({B1, {0x60, 0x01, 0x02}}),
     {},
     CutEnd::InvalidRecord},
    {"an invalid kind after a full packet: that packet has gone",
     20,
     Join({B1, B2, B3, B4, {0x80, 0x01, 0x02}}),
     {{17, Join({B1, B2, B3}), true}},
     CutEnd::InvalidRecord},
    {"an array record that runs past the message",
     20,
     Join({B1, {0x20, 0x87, 0x09, 0x00, 0x00, 0x00, 0xA0}}),
     {{11, B1, true}},
     CutEnd::InvalidRecord},
    {"a byte record cut off at the end", 20, Join({B1, {0x00, 0x15}}), {}, CutEnd::InvalidRecord},
};

TEST(NewMultipacketCutTest, CutsAlongTheRecords)
{
    for (const CutCase &row : CutCases) {
        SCOPED_TRACE(row.name);
        const Bytes message = ParamSendMessage(row.image.data(), row.image.size());
        const NewMultipacketCut cut = CutNewMultipackets(message, row.maxPacketSize);
        EXPECT_EQ(cut.end, row.end);
        ASSERT_EQ(cut.packets.size(), row.packets.size());
        for (std::size_t i = 0; i < row.packets.size(); ++i) {
            SCOPED_TRACE(i);
            const ExpectedPacket &expected = row.packets[i];
            const Bytes &packet = cut.packets[i].bytes;
            // Length field, low byte first, then the message's own type,
            // opcode, sub-code, flags and packet number; room for the CRC.
            const Bytes header = {static_cast<std::uint8_t>(expected.length), 0x00, 0x01, 0x08, 0x01, 0x02, 0x01, 0x00};
            EXPECT_EQ(packet, Join({header, expected.records, {0x00, 0x00}}));
            EXPECT_EQ(PacketLength(packet), expected.length);
            EXPECT_LE(packet.size(), row.maxPacketSize);
            EXPECT_EQ(cut.packets[i].keepsAnswer, expected.keepsAnswer);
        }
    }
}

// The scanner answers a packet with the records of it that it stored; an
// answer is told apart from the answers to the message's other packets by
// those records.
TEST(NewMultipacketCutTest, AnAnswerPairsWithThePacketWhoseRecordsItLists)
{
    // Five byte records at 20: B1 to B3, then B4 and B5. Ten data bytes at
    // 20: chunks [0, 4), [4, 8) and [8, 10).
    const Bytes bytes = Join({B1, B2, B3, B4, B5});
    const Bytes array = A10;
    const std::vector<NewMultipacket> byteCut =
        CutNewMultipackets(ParamSendMessage(bytes.data(), bytes.size()), 20).packets;
    const std::vector<NewMultipacket> chunkCut =
        CutNewMultipackets(ParamSendMessage(array.data(), array.size()), 20).packets;
    ASSERT_EQ(byteCut.size(), 2u);
    ASSERT_EQ(chunkCut.size(), 3u);
    const Bytes *packets[] = {&byteCut[0].bytes, &byteCut[1].bytes, &chunkCut[0].bytes, &chunkCut[1].bytes,
                              &chunkCut[2].bytes};
    // The 0x2087 record as the scanner holds it after the second chunk,
    // from offset 0.
    const Bytes secondChunkSoFar = {0x20, 0x87, 0x08, 0x00, 0x00, 0x00, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    // Each chunk as the packets carry it; the first is also the record as
    // the scanner holds it after the first chunk.
    const Bytes chunkAt0 = {0x20, 0x87, 0x04, 0x00, 0x00, 0x00, 0xA0, 0xA1, 0xA2, 0xA3};
    const Bytes chunkAt4 = {0x20, 0x87, 0x04, 0x00, 0x04, 0x00, 0xA4, 0xA5, 0xA6, 0xA7};
    const Bytes chunkAt8 = {0x20, 0x87, 0x02, 0x00, 0x08, 0x00, 0xA8, 0xA9};
    struct Row {
        const char *why;
        Bytes answer;
        std::vector<bool> pairs; // with the byte packets 1 and 2, then the chunks 1 to 3
    };
    const Row rows[] = {
        {"every record of the first packet", Join({B1, B2, B3}), {true, false, false, false, false}},
        {"a record refused by the scanner is left out", Join({B1, B3}), {true, false, false, false, false}},
        {"a value the scanner changed: the number counts", {0x00, 0x10, 0x77}, {true, false, false, false, false}},
        {"the second packet's records", Join({B5, B4}), {false, true, false, false, false}},
        {"records of both packets: neither", Join({B1, B4}), {false, false, false, false, false}},
        {"a record no packet carried", {0x00, 0x30, 0x01}, {false, false, false, false, false}},
        {"no records: any packet", {}, {true, true, true, true, true}},
        {"a record of an invalid kind", Join({B1, {0x60, 0x10, 0x01}}), {false, false, false, false, false}},
        {"a record cut short", Join({B1, {0x00, 0x11}}), {false, false, false, false, false}},
        {"the first chunk as stored", chunkAt0, {false, false, true, false, false}},
        {"the record so far after the second chunk", secondChunkSoFar, {false, false, true, true, false}},
        {"the second chunk echoed at its offset", chunkAt4, {false, false, false, true, false}},
        // A scanner that answers a chunk with every chunk of the record it
        // holds so far: the chunks are taken together.
        {"the first two chunks, each at its offset", Join({chunkAt0, chunkAt4}), {false, false, true, true, false}},
        {"all three chunks, each at its offset",
         Join({chunkAt0, chunkAt4, chunkAt8}),
         {false, false, true, true, true}},
        {"the second chunk echoed twice", Join({chunkAt4, chunkAt4}), {false, false, false, true, false}},
        {"chunks of the record beside a byte record",
         Join({chunkAt0, chunkAt4, B1}),
         {false, false, false, false, false}},
        {"the chunks of another number after them",
         Join({chunkAt0, chunkAt4, {0x21, 0x88, 0x02, 0x00, 0x00, 0x00, 0xA0, 0xA1}}),
         {false, false, false, false, false}},
        {"the whole record", A10, {false, false, true, true, true}},
        {"the record without data: any chunk", {0x20, 0x87, 0x00, 0x00, 0x00, 0x00}, {false, false, true, true, true}},
        {"an array record of another number",
         {0x21, 0x88, 0x02, 0x00, 0x00, 0x00, 0xA0, 0xA1},
         {false, false, false, false, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        for (std::size_t i = 0; i < std::size(packets); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(AnswerPairsWithPacket(*packets[i], row.answer.data(), row.answer.size()), row.pairs[i]);
        }
    }
}

TEST(NewMultipacketCutTest, TheRecordsSentComeWholeFromTheirPackets)
{
    // Three byte records and the array record of ten bytes in packets of
    // 20: the byte records, then chunks of 4, 4 and 2 put back together.
    const Bytes image = Join({B1, B2, B3, A10});
    const NewMultipacketCut cut = CutNewMultipackets(ParamSendMessage(image.data(), image.size()), 20);
    ASSERT_EQ(cut.packets.size(), 4u);
    EXPECT_EQ(RecordsSent(cut.packets), (std::vector<Bytes>{B1, B2, B3, A10}));
}

TEST(NewMultipacketCutTest, ARecordIsListedAsSentWhenTheAnswersListItsValue)
{
    // Chunks of the array record at offsets 0, 4 and 8, as a scanner lists
    // them in one answer or in several.
    const Bytes chunkAt0 = {0x20, 0x87, 0x04, 0x00, 0x00, 0x00, 0xA0, 0xA1, 0xA2, 0xA3};
    const Bytes chunkAt4 = {0x20, 0x87, 0x04, 0x00, 0x04, 0x00, 0xA4, 0xA5, 0xA6, 0xA7};
    const Bytes chunkAt8 = {0x20, 0x87, 0x02, 0x00, 0x08, 0x00, 0xA8, 0xA9};
    const Bytes soFar8 = {0x20, 0x87, 0x08, 0x00, 0x00, 0x00, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    Bytes otherValue = chunkAt8;
    otherValue.back() = 0x00;
    Bytes longer = A10;
    longer[2] = 0x0B;
    longer.push_back(0xAA);
    struct Row {
        const char *why;
        std::vector<Bytes> answers;
        bool b1, w1, a10;
    };
    const Row rows[] = {
        {"nothing listed", {{}, {}}, false, false, false},
        {"each record as sent", {Join({B1, W1}), A10}, true, true, true},
        {"a byte record with another value", {{0x00, 0x10, 0x02}}, false, false, false},
        {"each chunk alone, in answers of their own", {chunkAt0, chunkAt4, chunkAt8}, false, false, true},
        {"the record so far, then the last chunk", {soFar8, chunkAt8}, false, false, true},
        {"every chunk held so far in one answer", {Join({chunkAt0, chunkAt4, chunkAt8})}, false, false, true},
        {"a chunk missing", {chunkAt0, chunkAt8}, false, false, false},
        {"the last chunk with another value", {soFar8, otherValue}, false, false, false},
        {"the record longer than sent", {longer}, false, false, false},
        {"an answer that cannot be read lists nothing", {Join({B1, {0x60, 0x00}})}, false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        ListedRecords listed;
        for (const Bytes &answer : row.answers)
            listed.Add(answer.data(), answer.size());
        EXPECT_EQ(listed.Lists(B1), row.b1);
        EXPECT_EQ(listed.Lists(W1), row.w1);
        EXPECT_EQ(listed.Lists(A10), row.a10);
    }
}

} // namespace
