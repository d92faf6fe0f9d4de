#include "comm/core/SpciLink.h"

#include "comm/core/SpciLinkLines.h"
#include "records/core/ImageRecords.h"

#include <algorithm>
#include <string>

namespace {

// Classic multipacketing.
const char TooManyPacketsLine[] =
    "Number of Data packet required to send this message are more that Scanner is capable of Processing!!";
const char SendingHeaderLine[] = "Sending MultiPacket Control Header";
const char RetryingHeaderLine[] = "Retrying MultiPacket Control Header";
const char ReceivingHeaderResponseLine[] = "Receiving Response of MultiPacket Control Header";
const char SendingDataPacketLine[] = "Sending Data Packet No. ";
const char ReceivingDataResponseLine[] = "Receiving response of Data Packet sent";
const char ReceivingLastDataResponseLine[] = "Receiving response of Data Packet Sent";
const char AckHeaderLine[] = "Sending ACK for MultiPacket Header received";
const char AckHeaderFailedLine[] = "MPCH ACK sending unsuccessfull!!";
const char FirstInterPacketTimeoutLine[] = "InterPacket Timeout occured, sending CMD_NAK InterPacket Timeout";
const char InterPacketTimeoutLine[] = "Inter Packet Timeout occured!! Sending CMD_NAK InterPacket Timeout";
const char ReceivingDataPacketLine[] = "Receiving Data Packet No. ";
const char FirstNumberInvalidLine[] = "Received Packet number invalid, sending CMD_NAK sequence";
const char NumberInvalidLine[] = "Received Packet number invalid!! Sending CMD_NAK Sequence";
const char AckFirstPacketLine[] = "Sending CMD_ACK for first Data packet";
const char AckPacketFailedLine[] = "Packet ACK sending usuccessfull!!";
const char AckLastPacketLine[] = "Sending CMD_ACK for the last packet";
const char AckPacketLine[] = "Sending CMD_ACK for the packet received";

// New multipacketing.
const char InvalidRecordReceiveLine[] = "Receiving Parameters failed (EC201)";
const char AckNewHeaderLine[] = "Sending CMD_ACK for the Multipacket Header received";
const char ReceivingNewPacketLine[] = "Receiving New Multipacketing data Packet";

// Sizes from the scanner that cannot be right; refused before they are used.
const char TotalLengthInvalidLine[] = "MultiPacket Control Header total length invalid!!";
const char DataShortOfTotalLine[] = "Received data short of MultiPacket total length!!";
const char TooManyNewPacketsLine[] = "Received more Data packets than the Scanner announced!!";
const char ChunksDoNotJoinLine[] = "Received Data Packets do not join to a whole message!!";

} // namespace

bool SpciLink::SendClassicMultipacket(const std::vector<std::uint8_t> &message)
{
    const std::size_t length = PacketLength(message);
    const std::size_t dataLength = length - SPCIPacket::HeaderSize;
    // A data packet carries what MaxPacketSize leaves beside its header and
    // CRC.
    const std::size_t perPacket =
        static_cast<std::size_t>(Capabilities.MaxPacketSize) - (SPCIPacket::HeaderSize + SPCIPacket::CrcSize);
    const std::size_t count = (dataLength + perPacket - 1) / perPacket;
    if (count > static_cast<std::size_t>(std::max(Capabilities.MaxPacketCount, 0))) {
        Log(TooManyPacketsLine);
        return false;
    }

    std::vector<std::uint8_t> header =
        BuildMPCH(FlagHostData, static_cast<std::uint16_t>(count), static_cast<std::uint32_t>(dataLength));
    if (!RunAttempts(header, {SendingHeaderLine, RetryingHeaderLine, ReceivingHeaderResponseLine}, OpCmdAck, SubCmdAck))
        return false;

    const std::uint8_t *data = message.data() + SPCIPacket::PayloadOffset;
    for (std::size_t number = 1; number <= count; ++number) {
        const std::size_t first = (number - 1) * perPacket;
        const std::size_t size = std::min(perPacket, dataLength - first);
        std::vector<std::uint8_t> packet =
            BuildSPCIPacket(message[SPCIPacket::OpcodeOffset], message[SPCIPacket::SubCodeOffset], FlagHostData,
                            static_cast<std::uint16_t>(number), data + first, size);
        const std::string sendingLine = SendingDataPacketLine + std::to_string(number);
        const char *receivingLine = number == count ? ReceivingLastDataResponseLine : ReceivingDataResponseLine;
        if (!RunAttempts(packet, {sendingLine, sendingLine, receivingLine}, OpCmdAck, SubCmdAck))
            return false;
    }
    return true;
}

bool SpciLink::WaitForPacket(std::string_view timeoutLine)
{
    const std::int64_t start = clock_->NowMs();
    while (RxCount() < 1) {
        if (clock_->NowMs() - start > InterPacketTimeout) {
            Log(timeoutLine);
            SendControl(CmdNakMessage(NakInterPacketTimeout));
            Received.LastCause = ReceiveCause::ResponseTimeout;
            return false;
        }
        clock_->Pause();
    }
    return true;
}

bool SpciLink::ReceiveDataPacket(std::string_view line)
{
    int resends = 0;
    for (;;) {
        Log(line);
        if (ReceivePacket())
            return true;
        if (Received.LastCause != ReceiveCause::CrcMismatch &&
            Received.LastCause != ReceiveCause::InterCharacterTimeout)
            return false;
        // A line that keeps damaging the packet must not hold the program.
        if (++resends > MaxResendRequests) {
            Log(TooManyResendsLine);
            return false;
        }
        if (!SendControl(CmdNakMessage(NakResend)))
            return false;
    }
}

bool SpciLink::ReceiveClassicMultipacket()
{
    const std::uint8_t *header = Received.ReceiveBuffer.data();
    const unsigned count = ReadWord(header + ReceiveState::IndexOf(MPCH::CountOffset));
    // The 32-bit total, low word first.
    const std::size_t totalAt = ReceiveState::IndexOf(MPCH::TotalOffset);
    const std::uint32_t totalHigh = ReadWord(header + totalAt + 2);
    const std::uint32_t total = totalHigh << 16 | ReadWord(header + totalAt);
    // The rebuilt message must fit a 16-bit length field.
    if (total > SPCIPacket::MaxPayload)
        return FailReceive(ReceiveCause::BadLength, TotalLengthInvalidLine);
    // Until the message is complete, its data packets are no answer of their
    // own.
    brokenAnswer_ = {true, expectedOpcode_, expectedSubCode_, total};

    Log(AckHeaderLine);
    if (!SendControl(CmdAckMessage()))
        return FailReceive(ReceiveCause::Protocol, AckHeaderFailedLine);

    std::vector<std::uint8_t> rebuilt;
    for (unsigned number = 1; number <= count || number == 1; ++number) {
        if (!WaitForPacket(number == 1 ? FirstInterPacketTimeoutLine : InterPacketTimeoutLine))
            return false;
        const std::string receivingLine = ReceivingDataPacketLine + std::to_string(number);
        if (!ReceiveDataPacket(receivingLine))
            return false;
        if (Received.Number() != number) {
            Log(number == 1 ? FirstNumberInvalidLine : NumberInvalidLine);
            SendControl(CmdNakMessage(NakSequence));
            return FailReceive(ReceiveCause::Protocol, {});
        }
        if (ClassifyReply(expectedOpcode_, expectedSubCode_) != ReplyClass::Expected) {
            SendControl(CmdNakMessage(NakSequence));
            return FailReceive(ReceiveCause::Protocol, {});
        }
        if (number == 1) {
            rebuilt.assign(SPCIPacket::HeaderSize, 0);
            WriteWord(&rebuilt[SPCIPacket::LengthOffset], static_cast<unsigned>(total + SPCIPacket::HeaderSize));
            rebuilt[SPCIPacket::TypeOffset] = PacketTypeMessage;
            rebuilt[SPCIPacket::OpcodeOffset] = Received.Opcode();
            rebuilt[SPCIPacket::SubCodeOffset] = Received.SubCode();
            WriteWord(&rebuilt[SPCIPacket::NumberOffset], 1);
        }
        const std::size_t payload = ReceivedPayloadLength();
        if (rebuilt.size() - SPCIPacket::HeaderSize + payload > total)
            return FailReceive(ReceiveCause::BadLength, DataExceedsTotalLine);
        AppendReceivedPayload(rebuilt);
        const bool complete = rebuilt.size() - SPCIPacket::HeaderSize == total;

        if (number == 1)
            Log(AckFirstPacketLine);
        else
            Log(complete ? AckLastPacketLine : AckPacketLine);
        // Only the acknowledgement of the first data packet has a line of its
        // own when it cannot be sent.
        if (!SendControl(CmdAckMessage()))
            return FailReceive(ReceiveCause::Protocol, number == 1 ? AckPacketFailedLine : std::string_view{});
        if (complete) {
            StampCrc(rebuilt);
            // Kept without its length field, as every packet is.
            Received.ReceiveBuffer.assign(rebuilt.begin() + SPCIPacket::TypeOffset, rebuilt.end());
            Received.ReceiveLength = static_cast<int>(total + SPCIPacket::HeaderSize);
            return true;
        }
    }
    return FailReceive(ReceiveCause::BadLength, DataShortOfTotalLine);
}

bool SpciLink::ReceiveNewMultipacket()
{
    // A packet without payload that asks for more adds nothing to the
    // message, so the message's size alone cannot end a scanner that keeps
    // sending those: they are counted, against the packets the scanner
    // announced. It need not fill in this header's count, so the bound is
    // the larger of that count and the most packets of one message its
    // Capabilities reply gave, and at least one. Packets that carry data are
    // bounded by the message's size.
    const unsigned announced = ReadWord(&Received.ReceiveBuffer[ReceiveState::IndexOf(MPCH::CountOffset)]);
    const unsigned bound = std::max({announced, static_cast<unsigned>(std::max(Capabilities.MaxPacketCount, 0)), 1u});
    unsigned idlePackets = 0;
    const auto idleBeyondBound = [&] {
        return (Received.Flags() & FlagMorePackets) && ReceivedPayloadLength() == 0 && ++idlePackets >= bound;
    };
    // Until the message is complete, its data packets are no answer of their
    // own.
    brokenAnswer_ = {true, expectedOpcode_, expectedSubCode_, 0, true};
    Log(AckNewHeaderLine);
    if (!SendControl(CmdAckMessage()))
        return FailReceive(ReceiveCause::Protocol, {});

    // The message keeps the head of its first packet; every later packet
    // must be of the same kind. An answer sent this way takes at least two
    // data packets, so after the first one more is read whatever its flags
    // say; from the second on, each says whether another follows. A packet
    // that lies on the line before the scanner's first data packet (an
    // answer left from an earlier message) is read as the first: the
    // scanner's own packets still follow it into the message, none is left
    // for the next request to take.
    //
    // The scanner sends each data packet once the one before has been
    // acknowledged, and its own first one asks for more. A first packet that
    // does not is most likely another's, and its acknowledgement makes the
    // scanner send each of its packets one acknowledgement early: what has
    // arrived when the host acknowledges a packet is then the scanner's next
    // one. After such a first packet the acknowledgements go out without
    // emptying the input first. It stays in the message all the same, as a
    // scanner's own first packet that asks for no more would (nothing waits
    // then to be thrown away), so what it lists comes before the scanner's
    // answer.
    bool scannerAhead = false;
    std::vector<std::uint8_t> message;
    for (bool more = true; more;) {
        Log(ReceivingNewPacketLine);
        if (!ReceivePacket())
            return false;
        const bool first = message.empty();
        if (first) {
            message.assign(Received.ReceiveBuffer.begin(), Received.ReceiveBuffer.begin() + ReceiveState::PayloadIndex);
            scannerAhead = !(Received.Flags() & FlagMorePackets);
        } else if (Received.Opcode() != message[ReceiveState::IndexOf(SPCIPacket::OpcodeOffset)] ||
                   Received.SubCode() != message[ReceiveState::IndexOf(SPCIPacket::SubCodeOffset)]) {
            return FailReceive(ReceiveCause::Protocol, {});
        }
        if (message.size() - ReceiveState::PayloadIndex + ReceivedPayloadLength() > SPCIPacket::MaxPayload)
            return FailReceive(ReceiveCause::BadLength, DataExceedsTotalLine);
        AppendReceivedPayload(message);
        more = first || (Received.Flags() & FlagMorePackets);
        if (idleBeyondBound())
            return FailReceive(ReceiveCause::Protocol, TooManyNewPacketsLine);
        Log(AckPacketLine);
        std::vector<std::uint8_t> ack = CmdAckMessage();
        if (!(scannerAhead ? SendPacket(ack) : SendControl(std::move(ack))))
            return FailReceive(ReceiveCause::Protocol, {});
    }

    message.push_back(0);
    message.push_back(0);
    // The Capabilities reply and the Reply Revision carry no records, so
    // no chunks of theirs join: a scanner that sends no packet longer than
    // it takes may send them in several packets, and they are taken as they
    // came.
    const std::uint8_t opcode = message[ReceiveState::IndexOf(SPCIPacket::OpcodeOffset)];
    const std::uint8_t subCode = message[ReceiveState::IndexOf(SPCIPacket::SubCodeOffset)];
    const bool carriesNoRecords = (opcode == OpCapabilitiesReply && subCode == SubCapabilitiesReply) ||
                                  (opcode == OpReplyRevision && subCode == SubReplyRevision);
    if (!carriesNoRecords && !JoinArrayChunks(message, InvalidRecordReceiveLine))
        return FailReceive(ReceiveCause::Protocol, {});
    Received.ReceiveLength = static_cast<int>(message.size());
    Received.ReceiveBuffer = std::move(message);
    return true;
}

bool SpciLink::JoinArrayChunks(std::vector<std::uint8_t> &message, std::string_view failureLine)
{
    if (message.size() < ReceiveState::PayloadIndex + SPCIPacket::CrcSize) {
        Log(failureLine);
        return false;
    }
    std::size_t end = message.size() - SPCIPacket::CrcSize;
    std::size_t position = ReceiveState::PayloadIndex;
    // The array record that the one at `position` would continue, when it
    // directly precedes it. Chunks are joined only when they follow one
    // another: a record with the same number further on is a record of its
    // own, and starts at offset 0 as every record does.
    bool haveArray = false;
    std::size_t arrayStart = 0;
    int arrayNumber = 0;
    std::size_t arrayLength = 0;
    while (position < end) {
        const RecordSpan record = NextRecord(message.data(), end, position);
        if (record.kind == RecordKind::Invalid || !record.whole)
            break;
        if (record.kind != RecordKind::Array) {
            position += record.size;
            haveArray = false;
            continue;
        }
        const int number = ReadRecordNumber(&message[position]);
        const std::size_t dataLength = record.size - ArrayRecordHeadSize;
        const std::size_t offset = ReadWord(&message[position + ArrayOffsetAt]);
        // A record starts with the chunk at offset 0, and each further chunk
        // starts where the one before ended: a gap or an overlap means chunks
        // were lost or came twice, and the record is not whole.
        const bool continues = haveArray && number == arrayNumber;
        if (offset != (continues ? arrayLength : 0) || (continues && arrayLength + dataLength > 0xFFFF)) {
            Log(ChunksDoNotJoinLine);
            return false;
        }
        if (continues) {
            arrayLength += dataLength;
            WriteWord(&message[arrayStart + ArrayLengthAt], static_cast<unsigned>(arrayLength));
            message.erase(message.begin() + static_cast<long>(position),
                          message.begin() + static_cast<long>(position + ArrayRecordHeadSize));
            end -= ArrayRecordHeadSize;
            position += dataLength;
        } else {
            haveArray = true;
            arrayStart = position;
            arrayNumber = number;
            arrayLength = dataLength;
            position += ArrayRecordHeadSize + dataLength;
        }
    }
    if (position != end) {
        Log(failureLine);
        return false;
    }
    return true;
}

void SpciLink::AppendReceivedPayload(std::vector<std::uint8_t> &message) const
{
    const std::uint8_t *payload = ReceivedPayload();
    if (payload)
        message.insert(message.end(), payload, payload + ReceivedPayloadLength());
}
