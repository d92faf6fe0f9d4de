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

// Whether the packet carried the answer's record that starts at `record`.
bool PacketCarried(const std::vector<std::uint8_t> &packet, const std::uint8_t *record, const RecordSpan &span)
{
    const std::size_t length = std::min(PacketLength(packet), packet.size());
    const int number = ReadRecordNumber(record);
    for (std::size_t at = SPCIPacket::PayloadOffset; at < length;) {
        const RecordSpan carried = NextRecord(packet.data(), length, at);
        if (carried.kind == RecordKind::Invalid || !carried.whole)
            return false;
        if (carried.kind == span.kind && ReadRecordNumber(&packet[at]) == number) {
            if (span.kind != RecordKind::Array)
                return true;
            const std::size_t answerStart = ReadWord(record + ArrayOffsetAt);
            const std::size_t chunkStart = ReadWord(&packet[at + ArrayOffsetAt]);
            if (DataReach(answerStart, answerStart + span.size - ArrayRecordHeadSize, chunkStart,
                          chunkStart + carried.size - ArrayRecordHeadSize))
                return true;
        }
        at += carried.size;
    }
    return false;
}

} // namespace

bool AnswerPairsWithPacket(const std::vector<std::uint8_t> &packet, const std::uint8_t *answer,
                           std::size_t answerLength)
{
    for (std::size_t at = 0; at < answerLength;) {
        const RecordSpan record = NextRecord(answer, answerLength, at);
        if (record.kind == RecordKind::Invalid || !record.whole || !PacketCarried(packet, answer + at, record))
            return false;
        at += record.size;
    }
    return true;
}
