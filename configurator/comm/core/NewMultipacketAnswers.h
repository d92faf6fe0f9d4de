#pragma once

#include "comm/core/Crc16.h"
#include "comm/core/NewMultipacketCut.h"
#include "comm/core/SpciPackets.h"
#include "records/core/ImageRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Calls `take(packet, length)` with each whole message among bytes read off
// the line, from `from` on: a packet is taken where its length field, its
// kind and its CRC hold; anywhere else the search goes on at the next byte.
// `packet` points at its length field, `length` is its L.
template <typename Take> void ForEachWholeMessage(const std::vector<std::uint8_t> &bytes, std::size_t from, Take take)
{
    const std::size_t size = bytes.size();
    for (std::size_t at = from; at + SPCIPacket::HeaderSize + SPCIPacket::CrcSize <= size;) {
        const std::uint8_t *packet = bytes.data() + at;
        const std::size_t length = ReadWord(packet);
        if (length < SPCIPacket::HeaderSize || at + length + SPCIPacket::CrcSize > size ||
            packet[SPCIPacket::TypeOffset] != PacketTypeMessage || Crc16(packet, length) != ReadWord(packet + length)) {
            ++at;
            continue;
        }
        take(packet, length);
        at += length + SPCIPacket::CrcSize;
    }
}

// What the scanner said it stored while one message went out by new
// multipacketing, over all of its tries, whichever packet each answer was
// paired with: every Param Send read, and every whole Param Send among the
// input thrown away unread (the flush before a later try and the wait for a
// quiet line before a retry throw away whole answers too). The collected
// answer of the write is built from it.
class MessageAnswers {
public:
    // Input thrown away during the message, from its first packet on, as it
    // came; the packet layer adds to it.
    std::vector<std::uint8_t> discarded;

    // Takes the records of one Param Send the scanner sent (its payload).
    void Add(const std::uint8_t *payload, std::size_t length) { listed_.Add(payload, length); }
    // The whole Param Sends listing nothing among the input thrown away.
    std::size_t EmptyAnswersDiscarded() const;
    // Takes what the whole Param Sends among the input thrown away list,
    // and forgets that input.
    void TakeDiscarded();
    // The collected answer, laid out as ReceiveBuffer is: `head` (type to
    // packet number), then every record the packets carried that any answer
    // listed with the value sent, as sent and in the order sent; then the
    // records of `joined` (the answers the packets took, joined, with two
    // bytes in the place of the CRC) that were never sent, as far as one
    // message holds them; then two bytes in the place of the CRC. It holds
    // no record the scanner did not list.
    std::vector<std::uint8_t> Collect(std::vector<std::uint8_t> head, const std::vector<NewMultipacket> &packets,
                                      const std::vector<std::uint8_t> &joined) const;
    void Clear();

private:
    ListedRecords listed_;
};
