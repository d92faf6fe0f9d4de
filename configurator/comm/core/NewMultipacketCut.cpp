#include "comm/core/NewMultipacketCut.h"

#include "comm/core/SpciPackets.h"
#include "records/core/ImageRecords.h"

#include <algorithm>

namespace {

// The smallest packet that takes a byte record: the header, the record and
// the CRC.
constexpr std::size_t SmallestByteRecordPacket = SPCIPacket::HeaderSize + ByteRecordSize + SPCIPacket::CrcSize;
static_assert(SmallestByteRecordPacket == 13);

// The smallest packet that takes a chunk: the header, the chunk's head, one
// data byte and the CRC.
constexpr std::size_t SmallestChunkPacket = SPCIPacket::HeaderSize + ArrayRecordHeadSize + 1 + SPCIPacket::CrcSize;
static_assert(SmallestChunkPacket == 17);

// What a packet holds besides a chunk's data: the header, the chunk's head
// and the CRC; MaxPacketSize less this is the most data one chunk carries.
constexpr std::size_t ChunkPacketOverhead = SPCIPacket::HeaderSize + ArrayRecordHeadSize + SPCIPacket::CrcSize;
static_assert(ChunkPacketOverhead == 16);

} // namespace

NewMultipacketCut CutNewMultipackets(const std::vector<std::uint8_t> &message, std::size_t maxPacketSize)
{
    NewMultipacketCut cut;
    const std::size_t length = PacketLength(message);
    const std::vector<std::uint8_t> head(message.begin(), message.begin() + SPCIPacket::HeaderSize);
    // Records go into a packet while its L, everything but the CRC, stays
    // within MaxPacketSize less the CRC.
    const std::size_t roomForRecords = maxPacketSize - SPCIPacket::CrcSize;

    std::vector<std::uint8_t> packet = head;
    auto close = [&](bool keepsAnswer) {
        WriteWord(&packet[SPCIPacket::LengthOffset], static_cast<unsigned>(packet.size()));
        packet.resize(packet.size() + SPCIPacket::CrcSize, 0);
        cut.packets.push_back({std::move(packet), keepsAnswer});
        packet = head;
    };
    auto append = [&](std::size_t position, std::size_t size) {
        packet.insert(packet.end(), message.begin() + static_cast<long>(position),
                      message.begin() + static_cast<long>(position + size));
    };
    auto end = [&](CutEnd how) {
        cut.end = how;
        return cut;
    };

    std::size_t position = SPCIPacket::PayloadOffset;
    std::size_t chunkOffset = 0; // data of the current array record already cut
    while (position < length) {
        const RecordSpan record = NextRecord(message.data(), length, position);
        switch (record.kind) {
        case RecordKind::Byte:
            if (maxPacketSize < SmallestByteRecordPacket)
                return end(CutEnd::PacketSizeRefused);
            if (!record.whole)
                return end(CutEnd::InvalidRecord);
            if (packet.size() + ByteRecordSize > roomForRecords) {
                close(true);
                continue;
            }
            append(position, ByteRecordSize);
            position += ByteRecordSize;
            break;
        case RecordKind::Word:
            if (!record.whole)
                return end(CutEnd::InvalidRecord);
            if (packet.size() + WordRecordSize > roomForRecords) {
                // Not even an empty packet takes it.
                if (packet.size() == SPCIPacket::HeaderSize)
                    return end(CutEnd::PacketSizeRefused);
                close(true);
                continue;
            }
            append(position, WordRecordSize);
            position += WordRecordSize;
            break;
        case RecordKind::Array: {
            // A chunk travels alone.
            if (packet.size() > SPCIPacket::HeaderSize)
                close(true);
            if (maxPacketSize < SmallestChunkPacket) {
                if (position == SPCIPacket::PayloadOffset)
                    return end(CutEnd::ArrayPacketSizeRefused);
                return end(CutEnd::ArrayRecordsDropped);
            }
            if (!record.whole)
                return end(CutEnd::InvalidRecord);
            const std::size_t dataLength = record.size - ArrayRecordHeadSize;
            const std::size_t chunk = std::min(dataLength - chunkOffset, maxPacketSize - ChunkPacketOverhead);
            // The chunk's head is laid out as the record's: the number, then
            // the chunk's length and offset words in the places of the
            // record's own.
            const std::size_t chunkHead = packet.size();
            append(position, ArrayLengthAt);
            packet.resize(chunkHead + ArrayRecordHeadSize);
            WriteWord(&packet[chunkHead + ArrayLengthAt], static_cast<unsigned>(chunk));
            WriteWord(&packet[chunkHead + ArrayOffsetAt], static_cast<unsigned>(chunkOffset));
            append(position + ArrayRecordHeadSize + chunkOffset, chunk);
            const bool continues = chunkOffset + chunk < dataLength;
            close(!continues);
            if (continues) {
                chunkOffset += chunk;
            } else {
                chunkOffset = 0;
                position += record.size;
            }
            break;
        }
        case RecordKind::Invalid:
            return end(CutEnd::InvalidRecord);
        }
    }
    if (packet.size() > SPCIPacket::HeaderSize)
        close(true);
    return end(CutEnd::Complete);
}

namespace {

// Whether the data an array record of the answer holds, [answerStart,
// answerEnd) of the record's data, reach into those a chunk carried. A
// record without data, in the answer or in the packet, tells no chunk from
// another and reaches into every one.
bool DataReach(std::size_t answerStart, std::size_t answerEnd, std::size_t chunkStart, std::size_t chunkEnd)
{
    if (answerStart == answerEnd || chunkStart == chunkEnd)
        return true;
    return std::max(answerStart, chunkStart) < std::min(answerEnd, chunkEnd);
}

// The records a packet carried: the numbers of its byte and word records,
// sorted, and its chunks.
struct CarriedRecords {
    std::vector<int> numbers;
    struct Chunk {
        int number;
        std::size_t start;
        std::size_t end;
    };
    std::vector<Chunk> chunks;
    bool whole = true; // every record of the packet could be read
};

CarriedRecords RecordsOf(const std::vector<std::uint8_t> &packet)
{
    CarriedRecords carried;
    const std::size_t length = std::min(PacketLength(packet), packet.size());
    for (std::size_t at = SPCIPacket::PayloadOffset; at < length;) {
        const RecordSpan record = NextRecord(packet.data(), length, at);
        if (record.kind == RecordKind::Invalid || !record.whole) {
            carried.whole = false;
            break;
        }
        const int number = ReadRecordNumber(&packet[at]);
        if (record.kind == RecordKind::Array) {
            const std::size_t start = ReadWord(&packet[at + ArrayOffsetAt]);
            carried.chunks.push_back({number, start, start + record.size - ArrayRecordHeadSize});
        } else {
            carried.numbers.push_back(number);
        }
        at += record.size;
    }
    std::sort(carried.numbers.begin(), carried.numbers.end());
    return carried;
}

// Whether the packet carried a chunk of record `number` whose data those of
// [start, end) reach into.
bool ChunkCarried(const CarriedRecords &carried, int number, std::size_t start, std::size_t end)
{
    // A packet carries at most one chunk.
    return std::any_of(carried.chunks.begin(), carried.chunks.end(), [&](const CarriedRecords::Chunk &chunk) {
        return chunk.number == number && DataReach(start, end, chunk.start, chunk.end);
    });
}

} // namespace

bool AnswerPairsWithPacket(const std::vector<std::uint8_t> &packet, const std::uint8_t *answer,
                           std::size_t answerLength)
{
    if (answerLength == 0)
        return true;
    const CarriedRecords carried = RecordsOf(packet);
    if (!carried.whole)
        return false;
    // The chunks of one array record that follow one another in the answer
    // are judged together, as the join takes them for one record: the
    // packet carried them when its chunk is among the data of any of them.
    // A scanner that answers a chunk with every chunk it holds so far lists
    // the chunks of earlier packets beside the one it answers.
    bool inRecord = false;
    int recordNumber = 0;
    bool recordCarried = false;
    for (std::size_t at = 0; at < answerLength;) {
        const RecordSpan record = NextRecord(answer, answerLength, at);
        if (record.kind == RecordKind::Invalid || !record.whole)
            return false;
        const int number = ReadRecordNumber(answer + at);
        const bool continues = inRecord && record.kind == RecordKind::Array && number == recordNumber;
        if (inRecord && !continues && !recordCarried)
            return false;
        inRecord = record.kind == RecordKind::Array;
        if (record.kind != RecordKind::Array) {
            if (!std::binary_search(carried.numbers.begin(), carried.numbers.end(), number))
                return false;
        } else {
            const std::size_t start = ReadWord(answer + at + ArrayOffsetAt);
            const std::size_t end = start + record.size - ArrayRecordHeadSize;
            recordNumber = number;
            recordCarried = (continues && recordCarried) || ChunkCarried(carried, number, start, end);
        }
        at += record.size;
    }
    return !inRecord || recordCarried;
}

std::vector<std::vector<std::uint8_t>> RecordsSent(const std::vector<NewMultipacket> &packets)
{
    std::vector<std::vector<std::uint8_t>> records;
    // The array record whose chunks are being put together.
    std::vector<std::uint8_t> array;
    auto endArray = [&] {
        if (array.empty())
            return;
        WriteWord(&array[ArrayLengthAt], static_cast<unsigned>(array.size() - ArrayRecordHeadSize));
        records.push_back(std::move(array));
        array.clear();
    };
    for (const NewMultipacket &packet : packets) {
        const std::vector<std::uint8_t> &bytes = packet.bytes;
        const std::size_t length = std::min(PacketLength(bytes), bytes.size());
        for (std::size_t at = SPCIPacket::PayloadOffset; at < length;) {
            const RecordSpan record = NextRecord(bytes.data(), length, at);
            if (record.kind == RecordKind::Invalid || !record.whole)
                break;
            const auto begin = bytes.begin() + static_cast<long>(at);
            if (record.kind == RecordKind::Array) {
                // A chunk continues the record when it starts where the data
                // so far end; a chunk at offset 0 starts a record.
                const std::size_t offset = ReadWord(&bytes[at + ArrayOffsetAt]);
                const bool continues = !array.empty() && offset > 0 &&
                                       ReadRecordNumber(&array[0]) == ReadRecordNumber(&bytes[at]) &&
                                       offset == array.size() - ArrayRecordHeadSize;
                if (!continues) {
                    endArray();
                    array.assign(begin, begin + static_cast<long>(ArrayRecordHeadSize));
                    WriteWord(&array[ArrayOffsetAt], 0);
                }
                array.insert(array.end(), begin + static_cast<long>(ArrayRecordHeadSize),
                             begin + static_cast<long>(record.size));
            } else {
                endArray();
                records.emplace_back(begin, begin + static_cast<long>(record.size));
            }
            at += record.size;
        }
    }
    endArray();
    return records;
}

void ListedRecords::Add(const std::uint8_t *answer, std::size_t length)
{
    std::size_t at = 0;
    while (at < length) {
        const RecordSpan record = NextRecord(answer, length, at);
        if (record.kind == RecordKind::Invalid || !record.whole)
            return;
        at += record.size;
    }
    for (at = 0; at < length;) {
        const RecordSpan record = NextRecord(answer, length, at);
        const std::uint8_t *begin = answer + at;
        if (record.kind == RecordKind::Array) {
            arrays_[ReadRecordNumber(begin)].insert(
                {ReadWord(begin + ArrayOffsetAt),
                 std::vector<std::uint8_t>(begin + ArrayRecordHeadSize, begin + record.size)});
        } else {
            plain_.insert(std::vector<std::uint8_t>(begin, begin + record.size));
        }
        at += record.size;
    }
}

bool ListedRecords::Lists(const std::vector<std::uint8_t> &record) const
{
    if (record.empty())
        return false;
    const RecordSpan span = NextRecord(record.data(), record.size(), 0);
    if (span.kind == RecordKind::Invalid || !span.whole)
        return false;
    if (span.kind != RecordKind::Array)
        return plain_.count(std::vector<std::uint8_t>(record.begin(), record.begin() + static_cast<long>(span.size))) >
               0;
    const auto listed = arrays_.find(ReadRecordNumber(record.data()));
    if (listed == arrays_.end())
        return false;
    const std::size_t length = span.size - ArrayRecordHeadSize;
    const std::uint8_t *data = record.data() + ArrayRecordHeadSize;
    // A record without data is listed as it stands.
    if (length == 0)
        return listed->second.count({0, {}}) > 0;
    std::vector<bool> covered(length, false);
    for (const auto &[offset, chunk] : listed->second) {
        if (chunk.empty() || offset + chunk.size() > length || !std::equal(chunk.begin(), chunk.end(), data + offset))
            continue;
        std::fill(covered.begin() + static_cast<long>(offset),
                  covered.begin() + static_cast<long>(offset + chunk.size()), true);
    }
    return std::all_of(covered.begin(), covered.end(), [](bool held) { return held; });
}

void ListedRecords::Clear()
{
    plain_.clear();
    arrays_.clear();
}
