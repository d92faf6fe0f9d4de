/*
 * Gathers the Param Send answers of one new-multipacket write, both those read and those found in
 * discarded input, into listed records, and builds the collected answer from them.
 */
#include "comm/core/NewMultipacketAnswers.h"

#include "comm/core/SpciPacketLayer.h"

#include <set>

std::size_t MessageAnswers::EmptyAnswersDiscarded() const
{
    std::size_t empty = 0;
    // Counts the Param Sends whose L equals the header size, that is, those carrying no records.
    ForEachWholeMessage(discarded, 0, [&empty](const std::uint8_t *packet, std::size_t length) {
        if (packet[SPCIPacket::OpcodeOffset] == OpParamSend && packet[SPCIPacket::SubCodeOffset] == SubParamSend &&
            length == SPCIPacket::HeaderSize)
            ++empty;
    });
    return empty;
}

void MessageAnswers::TakeDiscarded()
{
    ForEachWholeMessage(discarded, 0, [this](const std::uint8_t *packet, std::size_t length) {
        // The records of whole Param Sends in the discarded input are added as if they had been
        // read; emptying `discarded` afterwards keeps the same bytes from being taken twice.
        if (packet[SPCIPacket::OpcodeOffset] == OpParamSend && packet[SPCIPacket::SubCodeOffset] == SubParamSend)
            listed_.Add(packet + SPCIPacket::PayloadOffset, length - SPCIPacket::HeaderSize);
    });
    discarded.clear();
}

std::vector<std::uint8_t> MessageAnswers::Collect(std::vector<std::uint8_t> head,
                                                  const std::vector<NewMultipacket> &packets,
                                                  const std::vector<std::uint8_t> &joined) const
{
    // The vector keeps the sent order for the first loop, and the set answers whether a record of
    // `joined` was sent.
    const std::vector<std::vector<std::uint8_t>> sent = RecordsSent(packets);
    const std::set<std::vector<std::uint8_t>> sentSet(sent.begin(), sent.end());
    std::vector<std::uint8_t> collected = std::move(head);
    for (const std::vector<std::uint8_t> &record : sent) {
        if (listed_.Lists(record))
            collected.insert(collected.end(), record.begin(), record.end());
    }
    // The last two bytes of `joined` stand in for the CRC and are kept out of the records, so
    // `joined` must hold at least two bytes.
    const std::size_t joinedEnd = joined.size() - SPCIPacket::CrcSize;
    for (std::size_t at = ReceiveState::PayloadIndex; at < joinedEnd;) {
        const RecordSpan record = NextRecord(joined.data(), joinedEnd, at);
        // Scanning stops at the first record that cannot be read whole.
        if (record.kind == RecordKind::Invalid || !record.whole)
            break;
        const auto begin = joined.begin() + static_cast<long>(at);
        std::vector<std::uint8_t> bytes(begin, begin + static_cast<long>(record.size));
        at += record.size;
        if (sentSet.count(bytes) > 0)
            continue;
        // Stops at the first record that would push the bytes beyond PayloadIndex past MaxPayload;
        // smaller records after it are dropped too.
        if (collected.size() - ReceiveState::PayloadIndex + bytes.size() > SPCIPacket::MaxPayload)
            break;
        collected.insert(collected.end(), bytes.begin(), bytes.end());
    }
    // Two zero bytes stand in for the CRC, as in the ReceiveBuffer layout.
    collected.push_back(0);
    collected.push_back(0);
    return collected;
}

void MessageAnswers::Clear()
{
    discarded.clear();
    listed_.Clear();
}
