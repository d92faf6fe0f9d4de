#include "comm/core/SpciLink.h"

#include "comm/core/Crc16.h"

#include <algorithm>
#include <string>

namespace {

// Packet layer.
const char PermissionTimeoutLine[] = "Permission not received, Timeout!!";
const char TransmitErrorLine[] = "Comm Transmit Error!!";
const char EndHandshakeLine[] = "End H/S not performed, communication error!!";
const char ResponseTimeoutLine[] = "Response Timeout has occured!!";
const char InterCharacterTimeoutLine[] = "Inter Character Timeout has occured!!";
const char CrcFailedLine[] = "Received Message CRC check failed!!";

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

// Answers that end a request.
const char NakInterPacketLine[] = "CMD_NAK InterPacket Timeout Received!!";
const char NakSequenceLine[] = "CMD_NAK Sequence Received!!";
const char NakDeniedLine[] = "CMD_NAK Denied Received!!";

// New multipacketing.
const char PacketSizeLessThanLine[] = "Maximum Packet Size in Capabilites reply is less than permissible value";
const char PacketSizeLessThenLine[] = "Maximum Packet Size in Capabilites reply is less then permissible value";
const char InvalidRecordSendLine[] = "Parameter sending failed (EC 202)";
const char InvalidRecordAnswerLine[] = "Receiving Parameters failed (EC203)";
const char InvalidRecordReceiveLine[] = "Receiving Parameters failed (EC201)";
const char SendingNewPacketLine[] = "Sending New Multipacketing Data Packet";
const char ReceivingNewResponseLine[] = "Receiving response for Data Packet sent";
const char AckNewHeaderLine[] = "Sending CMD_ACK for the Multipacket Header received";
const char ReceivingNewPacketLine[] = "Receiving New Multipacketing data Packet";

// Sizes from the scanner that cannot be right; refused before they are used.
const char PacketLengthInvalidLine[] = "Received Packet length invalid!!";
const char TotalLengthInvalidLine[] = "MultiPacket Control Header total length invalid!!";
const char DataExceedsTotalLine[] = "Received data exceeds MultiPacket total length!!";
const char DataShortOfTotalLine[] = "Received data short of MultiPacket total length!!";
const char TooManyResendsLine[] = "Received Packet damaged too often, receiving abandoned!!";
const char CapabilitiesShortLine[] = "Capabilities reply shorter than permissible length!!";
const char StrayDataPacketLine[] = "Received Data Packet is not a whole message!!";
const char TooManyNewPacketsLine[] = "Received more Data packets than MultiPacket Control Header announced!!";

const bool NoNewMultipacketing = false;

unsigned Word(const std::vector<std::uint8_t> &bytes, std::size_t index)
{
    return static_cast<unsigned>(bytes[index]) | (static_cast<unsigned>(bytes[index + 1]) << 8);
}

void PutWord(std::vector<std::uint8_t> &bytes, std::size_t index, std::size_t value)
{
    bytes[index] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[index + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Record kinds: bits 5 to 7 of a record's first byte.
constexpr int ByteRecord = 0;
constexpr int ArrayRecord = 1;
constexpr int WordRecord = 2;
constexpr std::size_t ByteRecordSize = 3;
constexpr std::size_t WordRecordSize = 4;
constexpr std::size_t ArrayHeadSize = 6;

int RecordKind(std::uint8_t firstByte)
{
    return firstByte >> 5;
}

// Index of the payload in a buffer laid out as ReceiveBuffer.
constexpr std::size_t BufferPayload = 6;

} // namespace

SpciLink::SpciLink(ErrorLog &log, LinkClock &clock)
    : NewMultipacketing(&NoNewMultipacketing), log_(&log), clock_(&clock)
{
}

long SpciLink::RxCount()
{
    if (!Port)
        return 0;
    const long count = Port->Operations.RxCount(Port);
    return count > 0 ? count : 0;
}

void SpciLink::WaitForInput(int milliseconds)
{
    // The driver's wait ends as soon as a byte is there; without one, the
    // queue is polled after a sleep.
    if (Port && Port->WaitForInput)
        Port->WaitForInput(Port, milliseconds);
    else
        clock_->SleepMs(milliseconds);
}

bool SpciLink::CtsOn()
{
    if (!Port)
        return false;
    const int status = Port->Operations.ModemStatus(Port);
    return status >= 0 && (status & ModemCts);
}

// ---------------------------------------------------------------- packets

bool SpciLink::SendPacket(std::vector<std::uint8_t> &packet)
{
    const std::size_t length = PacketLength(packet);
    if (length < 2 || !Port)
        return false;
    StampCrc(packet);
    const std::size_t total = length + SPCIPacket::CrcSize;

    std::int64_t start = clock_->NowMs();
    Port->Operations.SetRts(Port, true);
    while (!CtsOn()) {
        if (clock_->NowMs() - start > ResponseTimeout) {
            Port->Operations.SetRts(Port, false);
            Log(PermissionTimeoutLine);
            return false;
        }
        clock_->SleepMs(1);
    }

    // One write path: the driver writes every byte or fails.
    if (Port->Operations.WriteBlock(Port, packet.data(), static_cast<long>(total)) < 0) {
        Port->Operations.SetRts(Port, false);
        Log(TransmitErrorLine);
        return false;
    }
    // Let the bytes leave the transmit queue before the handshake ends.
    start = clock_->NowMs();
    while (Port->Operations.TxCount(Port) > 0 && clock_->NowMs() - start <= ResponseTimeout)
        clock_->SleepMs(1);
    clock_->SleepMs(2);
    Log(HexDumpLine(packet.data(), total));

    Port->Operations.SetRts(Port, false);
    start = clock_->NowMs();
    while (CtsOn()) {
        if (clock_->NowMs() - start > ResponseTimeout) {
            Log(EndHandshakeLine);
            return false;
        }
        clock_->SleepMs(1);
    }
    return true;
}

bool SpciLink::FailReceive(ReceiveCause cause, std::string_view line)
{
    LastReceiveCause = cause;
    if (!line.empty())
        Log(line);
    return false;
}

bool SpciLink::ReceivePacket()
{
    LastReceiveCause = ReceiveCause::None;
    const std::int64_t start = clock_->NowMs();
    while (RxCount() < 1) {
        if (clock_->NowMs() - start > ResponseTimeout)
            return FailReceive(ReceiveCause::ResponseTimeout, ResponseTimeoutLine);
        clock_->SleepMs(1);
    }
    if (!ReadPacketBytes())
        return false;

    const std::size_t length = static_cast<std::size_t>(ReceiveLength);
    std::vector<std::uint8_t> covered(length);
    covered[0] = static_cast<std::uint8_t>(length & 0xFF);
    covered[1] = static_cast<std::uint8_t>(length >> 8);
    std::copy(ReceiveBuffer.begin(), ReceiveBuffer.begin() + static_cast<long>(length - 2), covered.begin() + 2);
    if (Crc16(covered.data(), covered.size()) != Word(ReceiveBuffer, length - 2))
        return FailReceive(ReceiveCause::CrcMismatch, CrcFailedLine);
    return true;
}

bool SpciLink::ReadPacketBytes()
{
    std::int64_t start = clock_->NowMs();
    while (RxCount() < 2) {
        if (clock_->NowMs() - start > InterCharacterTimeout)
            return FailReceive(ReceiveCause::InterCharacterTimeout, InterCharacterTimeoutLine);
        clock_->Pause();
    }
    std::uint8_t lengthBytes[2] = {0, 0};
    if (Port->Operations.ReadBlock(Port, lengthBytes, 2) < 0 || Port->ByteCount != 2)
        return FailReceive(ReceiveCause::InterCharacterTimeout, InterCharacterTimeoutLine);
    const std::size_t length = lengthBytes[0] | (static_cast<std::size_t>(lengthBytes[1]) << 8);
    if (length == 0)
        return FailReceive(ReceiveCause::EmptyLength, {});
    // Shorter than the header: the fields the layers above read are not there.
    if (length < SPCIPacket::HeaderSize)
        return FailReceive(ReceiveCause::BadLength, PacketLengthInvalidLine);

    ReceiveBuffer.assign(length, 0);
    ReceiveLength = 0;
    std::vector<std::uint8_t> dump(lengthBytes, lengthBytes + 2);
    dump.reserve(length + 2);
    // What has arrived is read in one go; only an empty queue is waited on,
    // and each gap has the inter-character time-out afresh.
    std::size_t got = 0;
    while (got < length) {
        long waiting = RxCount();
        if (waiting < 1) {
            start = clock_->NowMs();
            while ((waiting = RxCount()) < 1) {
                if (clock_->NowMs() - start > InterCharacterTimeout) {
                    Log(HexDumpLine(dump));
                    return FailReceive(ReceiveCause::InterCharacterTimeout, InterCharacterTimeoutLine);
                }
                WaitForInput(1);
            }
        }
        const long wanted = std::min(waiting, static_cast<long>(length - got));
        if (Port->Operations.ReadBlock(Port, ReceiveBuffer.data() + got, wanted) < 0 || Port->ByteCount < 1) {
            Log(HexDumpLine(dump));
            return FailReceive(ReceiveCause::InterCharacterTimeout, InterCharacterTimeoutLine);
        }
        const std::size_t read = static_cast<std::size_t>(std::min(Port->ByteCount, wanted));
        dump.insert(dump.end(), ReceiveBuffer.begin() + static_cast<long>(got),
                    ReceiveBuffer.begin() + static_cast<long>(got + read));
        got += read;
    }
    ReceiveLength = static_cast<int>(length);
    Log(HexDumpLine(dump));
    return true;
}

void SpciLink::AwaitQuietLine()
{
    const std::int64_t start = clock_->NowMs();
    std::int64_t quietSince = start;
    for (;;) {
        if (RxCount() > 0) {
            FlushInput();
            quietSince = clock_->NowMs();
        } else if (clock_->NowMs() - quietSince > InterCharacterTimeout) {
            return;
        }
        if (clock_->NowMs() - start > ResponseTimeout)
            return;
        clock_->SleepMs(1);
    }
}

void SpciLink::FlushInput()
{
    const long waiting = RxCount();
    if (waiting > 0) {
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(waiting));
        Port->Operations.ReadBlock(Port, scratch.data(), waiting);
    }
}

// --------------------------------------------------------------- messages

bool SpciLink::SendSPCIMessage(std::vector<std::uint8_t> &message)
{
    const std::size_t length = PacketLength(message);
    if (length < SPCIPacket::HeaderSize)
        return false;
    FlushInput();
    if (static_cast<long>(length + SPCIPacket::CrcSize) <= MaxPacketSize)
        return SendPacket(message);
    SentInPackets = true;
    if (NewMultipacketing && *NewMultipacketing)
        return SendNewMultipacket(message);
    return SendClassicMultipacket(message);
}

bool SpciLink::SendControl(std::vector<std::uint8_t> message)
{
    return SendSPCIMessage(message);
}

bool SpciLink::RunAttempts(std::vector<std::uint8_t> &request, const AttemptLines &lines, std::uint8_t opcode,
                           std::uint8_t subCode, int sleepAfterFailedSendMs)
{
    // The MPCH keeps its flags at offset 3, every other packet at 5.
    const std::size_t flagsOffset = request.size() > 2 && request[SPCIPacket::TypeOffset] == PacketTypeMPCH
                                        ? MPCH::FlagsOffset
                                        : SPCIPacket::FlagsOffset;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Log(attempt == 1 ? lines.Sending : lines.Retrying);
        if (!SendSPCIMessage(request)) {
            request[flagsOffset] |= FlagRetransmission;
            if (sleepAfterFailedSendMs > 0)
                clock_->SleepMs(sleepAfterFailedSendMs);
            continue;
        }
        Log(lines.Receiving);
        if (!ReceiveSPCIMessage()) {
            request[flagsOffset] |= FlagRetransmission;
            if (attempt < 3)
                AwaitQuietLine();
            continue;
        }
        const int verdict = ClassifyReply(opcode, subCode);
        if (verdict == 3)
            return true;
        if (verdict == 2)
            return false;
        request[flagsOffset] |= FlagRetransmission;
    }
    return false;
}

bool SpciLink::SendClassicMultipacket(const std::vector<std::uint8_t> &message)
{
    const std::size_t length = PacketLength(message);
    const std::size_t dataLength = length - SPCIPacket::HeaderSize;
    const std::size_t perPacket = static_cast<std::size_t>(MaxPacketSize) - 10;
    const std::size_t count = (dataLength + perPacket - 1) / perPacket;
    if (count > static_cast<std::size_t>(std::max(MaxPacketCount, 0))) {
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

bool SpciLink::CheckReceivedMessage()
{
    // The host reads sixteen fixed payload bytes of a Capabilities reply.
    if (ReceiveBuffer.size() >= 3 && ReceiveBuffer[1] == OpCapabilitiesReply &&
        ReceiveBuffer[2] == SubCapabilitiesReply && ReceivedPayloadLength() < CapabilitiesFixedPayload)
        return FailReceive(ReceiveCause::BadLength, CapabilitiesShortLine);
    return true;
}

bool SpciLink::IsStrayDataPacket() const
{
    if (ReceiveBuffer[0] != PacketTypeMessage)
        return false;
    // A packet that asks for more, or one numbered beyond the first, is a
    // data packet of a multipacket message: a message in one packet carries
    // packet number 1.
    const unsigned number = Word(ReceiveBuffer, 4);
    if ((ReceiveBuffer[3] & FlagMorePackets) || number > 1)
        return true;
    // The first data packet of an answer that broke off looks like a whole
    // message of that kind, but carries only part of the announced data.
    return brokenAnswer_.active && ReceiveBuffer[1] == brokenAnswer_.opcode &&
           ReceiveBuffer[2] == brokenAnswer_.subCode && ReceivedPayloadLength() < brokenAnswer_.total;
}

bool SpciLink::ReceiveSPCIMessage()
{
    if (!ReceivePacket())
        return false;
    if (ReceiveBuffer[0] != PacketTypeMPCH) {
        if (IsStrayDataPacket())
            return FailReceive(ReceiveCause::Protocol, StrayDataPacketLine);
        brokenAnswer_ = {};
        return CheckReceivedMessage();
    }
    // An MPCH must hold its count and total.
    if (ReceiveLength < static_cast<int>(MPCH::Length))
        return FailReceive(ReceiveCause::BadLength, PacketLengthInvalidLine);
    const bool received = (ReceiveBuffer[1] & FlagMorePackets) ? ReceiveNewMultipacket() : ReceiveClassicMultipacket();
    if (received)
        brokenAnswer_ = {};
    return received && CheckReceivedMessage();
}

bool SpciLink::WaitForPacket(std::string_view timeoutLine)
{
    const std::int64_t start = clock_->NowMs();
    while (RxCount() < 1) {
        if (clock_->NowMs() - start > InterPacketTimeout) {
            Log(timeoutLine);
            SendControl(CmdNakMessage(NakInterPacketTimeout));
            LastReceiveCause = ReceiveCause::ResponseTimeout;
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
        if (LastReceiveCause != ReceiveCause::CrcMismatch && LastReceiveCause != ReceiveCause::InterCharacterTimeout)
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
    const unsigned count = Word(ReceiveBuffer, 2);
    const std::uint32_t total = Word(ReceiveBuffer, 4) | (static_cast<std::uint32_t>(Word(ReceiveBuffer, 6)) << 16);
    // The rebuilt message must fit a 16-bit length field.
    if (total > SPCIPacket::MaxPayload)
        return FailReceive(ReceiveCause::BadLength, TotalLengthInvalidLine);
    // Until the message is complete, its data packets are no answer of their
    // own.
    brokenAnswer_ = {true, ExpectedOpcode, ExpectedSubCode, total};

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
        if (Word(ReceiveBuffer, 4) != number) {
            Log(number == 1 ? FirstNumberInvalidLine : NumberInvalidLine);
            SendControl(CmdNakMessage(NakSequence));
            return FailReceive(ReceiveCause::Protocol, {});
        }
        if (ClassifyReply(ExpectedOpcode, ExpectedSubCode) != 3) {
            SendControl(CmdNakMessage(NakSequence));
            return FailReceive(ReceiveCause::Protocol, {});
        }
        if (number == 1) {
            rebuilt.assign(SPCIPacket::HeaderSize, 0);
            PutWord(rebuilt, 0, total + SPCIPacket::HeaderSize);
            rebuilt[SPCIPacket::TypeOffset] = PacketTypeMessage;
            rebuilt[SPCIPacket::OpcodeOffset] = ReceiveBuffer[1];
            rebuilt[SPCIPacket::SubCodeOffset] = ReceiveBuffer[2];
            rebuilt[SPCIPacket::NumberOffset] = 1;
        }
        const std::size_t payload = ReceivedPayloadLength();
        if (rebuilt.size() - SPCIPacket::HeaderSize + payload > total)
            return FailReceive(ReceiveCause::BadLength, DataExceedsTotalLine);
        rebuilt.insert(rebuilt.end(), ReceiveBuffer.begin() + BufferPayload,
                       ReceiveBuffer.begin() + static_cast<long>(BufferPayload + payload));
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
            ReceiveBuffer.assign(rebuilt.begin() + 2, rebuilt.end());
            ReceiveLength = static_cast<int>(total + SPCIPacket::HeaderSize);
            return true;
        }
    }
    return FailReceive(ReceiveCause::BadLength, DataShortOfTotalLine);
}

bool SpciLink::ReceiveNewMultipacket()
{
    // The header's count bounds the data packets as in the classic scheme,
    // at least one: packets without payload add nothing to the message, so
    // its size alone cannot end a scanner that keeps asking for more.
    const unsigned count = std::max(Word(ReceiveBuffer, 2), 1u);
    Log(AckNewHeaderLine);
    if (!SendControl(CmdAckMessage()))
        return FailReceive(ReceiveCause::Protocol, {});

    Log(ReceivingNewPacketLine);
    if (!ReceivePacket())
        return false;
    std::vector<std::uint8_t> message(ReceiveBuffer.begin(), ReceiveBuffer.end() - SPCIPacket::CrcSize);
    const std::uint8_t opcode = ReceiveBuffer[1];
    const std::uint8_t subCode = ReceiveBuffer[2];
    bool more = ReceiveBuffer[3] & FlagMorePackets;
    unsigned received = 1;
    if (more && received >= count)
        return FailReceive(ReceiveCause::Protocol, TooManyNewPacketsLine);
    Log(AckPacketLine);
    if (!SendControl(CmdAckMessage()))
        return FailReceive(ReceiveCause::Protocol, {});

    while (more) {
        Log(ReceivingNewPacketLine);
        if (!ReceivePacket())
            return false;
        if (ReceiveBuffer[1] != opcode || ReceiveBuffer[2] != subCode)
            return FailReceive(ReceiveCause::Protocol, {});
        const std::size_t payload = ReceivedPayloadLength();
        if (message.size() - BufferPayload + payload > SPCIPacket::MaxPayload)
            return FailReceive(ReceiveCause::BadLength, DataExceedsTotalLine);
        message.insert(message.end(), ReceiveBuffer.begin() + BufferPayload,
                       ReceiveBuffer.begin() + static_cast<long>(BufferPayload + payload));
        more = ReceiveBuffer[3] & FlagMorePackets;
        if (more && ++received >= count)
            return FailReceive(ReceiveCause::Protocol, TooManyNewPacketsLine);
        Log(AckPacketLine);
        if (!SendControl(CmdAckMessage()))
            return FailReceive(ReceiveCause::Protocol, {});
    }

    message.push_back(0);
    message.push_back(0);
    if (!JoinArrayChunks(message, InvalidRecordReceiveLine))
        return FailReceive(ReceiveCause::Protocol, {});
    ReceiveLength = static_cast<int>(message.size());
    ReceiveBuffer = std::move(message);
    return true;
}

bool SpciLink::SendNewMultipacket(const std::vector<std::uint8_t> &message)
{
    const std::size_t length = PacketLength(message);
    const std::size_t maxSize = static_cast<std::size_t>(MaxPacketSize);
    const std::vector<std::uint8_t> head(message.begin(), message.begin() + SPCIPacket::HeaderSize);

    std::vector<std::uint8_t> packet = head;
    std::vector<std::uint8_t> collected;
    bool haveHead = false;

    // Sends the packet being built and collects the scanner's answer; the
    // answer to a chunk after which more of its record follows is not kept.
    auto sendPacket = [&](bool chunkContinues) -> bool {
        PutWord(packet, 0, packet.size());
        packet.resize(packet.size() + SPCIPacket::CrcSize, 0);
        bool accepted = false;
        for (int attempt = 1; attempt <= 3 && !accepted; ++attempt) {
            Log(SendingNewPacketLine);
            if (!SendPacket(packet)) {
                packet[SPCIPacket::FlagsOffset] |= FlagRetransmission;
                continue;
            }
            Log(ReceivingNewResponseLine);
            if (SendParametersActive)
                ResponseTimeout = LongResponseTimeout;
            const bool received = ReceiveSPCIMessage();
            if (SendParametersActive)
                ResponseTimeout = NormalResponseTimeout;
            if (!received) {
                packet[SPCIPacket::FlagsOffset] |= FlagRetransmission;
                continue;
            }
            const int verdict = ClassifyReply(OpParamSend, SubParamSend);
            if (verdict == 2)
                return false;
            if (verdict == 1) {
                packet[SPCIPacket::FlagsOffset] |= FlagRetransmission;
                continue;
            }
            accepted = true;
        }
        if (!accepted)
            return false;
        if (!haveHead) {
            collected.assign(ReceiveBuffer.begin(), ReceiveBuffer.begin() + BufferPayload);
            haveHead = true;
        }
        if (!chunkContinues) {
            const std::size_t payload = ReceivedPayloadLength();
            if (collected.size() - BufferPayload + payload > SPCIPacket::MaxPayload)
                return FailReceive(ReceiveCause::BadLength, DataExceedsTotalLine);
            collected.insert(collected.end(), ReceiveBuffer.begin() + BufferPayload,
                             ReceiveBuffer.begin() + static_cast<long>(BufferPayload + payload));
        }
        packet = head;
        return true;
    };

    std::size_t position = SPCIPacket::PayloadOffset;
    std::size_t chunkOffset = 0; // data of the current array record already sent
    while (position < length) {
        const int kind = RecordKind(message[position]);
        if (kind == ByteRecord) {
            if (maxSize < 13) {
                Log(PacketSizeLessThanLine);
                PacketSizeRefused = true;
                return false;
            }
            if (position + ByteRecordSize > length) {
                Log(InvalidRecordSendLine);
                return false;
            }
            if (packet.size() + ByteRecordSize > maxSize - 2) {
                if (!sendPacket(false))
                    return false;
                continue;
            }
            packet.insert(packet.end(), message.begin() + static_cast<long>(position),
                          message.begin() + static_cast<long>(position + ByteRecordSize));
            position += ByteRecordSize;
        } else if (kind == WordRecord) {
            if (position + WordRecordSize > length) {
                Log(InvalidRecordSendLine);
                return false;
            }
            if (packet.size() + WordRecordSize > maxSize - 2) {
                // Not even an empty packet takes it.
                if (packet.size() == SPCIPacket::HeaderSize) {
                    Log(PacketSizeLessThanLine);
                    PacketSizeRefused = true;
                    return false;
                }
                if (!sendPacket(false))
                    return false;
                continue;
            }
            packet.insert(packet.end(), message.begin() + static_cast<long>(position),
                          message.begin() + static_cast<long>(position + WordRecordSize));
            position += WordRecordSize;
        } else if (kind == ArrayRecord) {
            if (packet.size() > SPCIPacket::HeaderSize) {
                if (!sendPacket(false))
                    return false;
            }
            if (maxSize < 17) {
                if (position == SPCIPacket::PayloadOffset) {
                    Log(PacketSizeLessThenLine);
                    PacketSizeRefused = true;
                    return false;
                }
                ArrayRecordsDropped = true;
                break;
            }
            if (position + ArrayHeadSize > length) {
                Log(InvalidRecordSendLine);
                return false;
            }
            const std::size_t dataLength = Word(message, position + 2);
            if (position + ArrayHeadSize + dataLength > length) {
                Log(InvalidRecordSendLine);
                return false;
            }
            const std::size_t chunk = std::min(dataLength - chunkOffset, maxSize - 16);
            packet.push_back(message[position]);
            packet.push_back(message[position + 1]);
            packet.resize(packet.size() + 4);
            PutWord(packet, packet.size() - 4, chunk);
            PutWord(packet, packet.size() - 2, chunkOffset);
            const auto data = message.begin() + static_cast<long>(position + ArrayHeadSize + chunkOffset);
            packet.insert(packet.end(), data, data + static_cast<long>(chunk));
            const bool continues = chunkOffset + chunk < dataLength;
            if (!sendPacket(continues))
                return false;
            if (continues) {
                chunkOffset += chunk;
            } else {
                chunkOffset = 0;
                position += ArrayHeadSize + dataLength;
            }
        } else {
            Log(InvalidRecordSendLine);
            return false;
        }
    }
    if (packet.size() > SPCIPacket::HeaderSize && !sendPacket(false))
        return false;
    if (!haveHead)
        return false;

    collected.push_back(0);
    collected.push_back(0);
    if (!JoinArrayChunks(collected, InvalidRecordAnswerLine))
        return false;
    ReceiveLength = static_cast<int>(collected.size());
    ReceiveBuffer = std::move(collected);
    return true;
}

bool SpciLink::JoinArrayChunks(std::vector<std::uint8_t> &message, std::string_view failureLine)
{
    if (message.size() < BufferPayload + SPCIPacket::CrcSize) {
        Log(failureLine);
        return false;
    }
    std::size_t end = message.size() - SPCIPacket::CrcSize;
    std::size_t position = BufferPayload;
    // The array record that the one at `position` would continue, when it
    // directly precedes it. Chunks are joined only when they follow one
    // another: a record with the same number further on stays a record.
    bool haveArray = false;
    std::size_t arrayStart = 0;
    unsigned arrayNumber = 0;
    std::size_t arrayLength = 0;
    while (position < end) {
        const int kind = RecordKind(message[position]);
        if (kind == ByteRecord || kind == WordRecord) {
            const std::size_t size = kind == ByteRecord ? ByteRecordSize : WordRecordSize;
            if (position + size > end)
                break;
            position += size;
            haveArray = false;
            continue;
        }
        if (kind != ArrayRecord || position + ArrayHeadSize > end)
            break;
        const unsigned number = (static_cast<unsigned>(message[position]) << 8) | message[position + 1];
        const std::size_t dataLength = Word(message, position + 2);
        if (position + ArrayHeadSize + dataLength > end)
            break;
        if (haveArray && number == arrayNumber && arrayLength + dataLength <= 0xFFFF) {
            arrayLength += dataLength;
            PutWord(message, arrayStart + 2, arrayLength);
            message.erase(message.begin() + static_cast<long>(position),
                          message.begin() + static_cast<long>(position + ArrayHeadSize));
            end -= ArrayHeadSize;
            position += dataLength;
        } else {
            haveArray = true;
            arrayStart = position;
            arrayNumber = number;
            arrayLength = dataLength;
            position += ArrayHeadSize + dataLength;
        }
    }
    if (position != end) {
        Log(failureLine);
        return false;
    }
    return true;
}

int SpciLink::ClassifyReply(std::uint8_t opcode, std::uint8_t subCode)
{
    if (ReceiveBuffer.size() < 3)
        return 1;
    if (ReceiveBuffer[1] == opcode && ReceiveBuffer[2] == subCode)
        return 3;
    if (ReceiveBuffer[1] == OpCmdNak && ReceiveBuffer[2] == SubCmdNak && ReceivedPayloadLength() >= 1) {
        switch (ReceiveBuffer[BufferPayload]) {
        case NakInterPacketTimeout:
            Log(NakInterPacketLine);
            return 2;
        case NakSequence:
            Log(NakSequenceLine);
            return 2;
        case NakDenied:
            Log(NakDeniedLine);
            return 2;
        default:
            break;
        }
    }
    return 1;
}

bool SpciLink::IsSupported(std::uint8_t opcode, std::uint8_t subCode) const
{
    const std::size_t length = ScannerCapabilities.size();
    if (length < BufferPayload + CapabilitiesFixedPayload + SPCIPacket::CrcSize)
        return false;
    const std::size_t crc = length - SPCIPacket::CrcSize;
    // Only pairs that end before the CRC are pairs.
    for (std::size_t i = BufferPayload + CapabilitiesFixedPayload; i + 2 <= crc; i += 2) {
        if (ScannerCapabilities[i] == opcode && ScannerCapabilities[i + 1] == subCode)
            return true;
    }
    return false;
}

std::optional<CapabilitiesValues> SpciLink::TakeCapabilities()
{
    if (ReceiveBuffer.size() < BufferPayload + CapabilitiesFixedPayload + SPCIPacket::CrcSize)
        return std::nullopt;
    ScannerCapabilities = ReceiveBuffer;
    const std::uint8_t *payload = ReceiveBuffer.data() + BufferPayload;
    auto word = [payload](int offset) { return payload[offset] | (payload[offset + 1] << 8); };
    CapabilitiesValues values;
    values.StandardInterfacesLength = payload[5];
    values.MaxPacketSize = word(6);
    values.ScannerADFBufferSize = word(8);
    values.ScannerADFCriteriaSize = word(10);
    values.ScannerADFActionSize = word(12);
    values.MaxPacketCount = word(14);
    // A refused size is not adopted: the fixed messages of the next run
    // must still go out in one packet.
    if (values.MaxPacketSize >= MinimumMaxPacketSize)
        MaxPacketSize = values.MaxPacketSize;
    ScannerADFBufferSize = values.ScannerADFBufferSize;
    ScannerADFCriteriaSize = values.ScannerADFCriteriaSize;
    ScannerADFActionSize = values.ScannerADFActionSize;
    MaxPacketCount = values.MaxPacketCount;
    return values;
}

bool SpciLink::ReceiveAnswer()
{
    for (int resends = 0;; ++resends) {
        if (ReceiveSPCIMessage())
            return true;
        const bool damaged =
            LastReceiveCause == ReceiveCause::CrcMismatch || LastReceiveCause == ReceiveCause::InterCharacterTimeout;
        if (!damaged || !SentInPackets)
            return false;
        if (resends == MaxResendRequests) {
            Log(TooManyResendsLine);
            return false;
        }
        if (!SendControl(CmdNakMessage(NakResend)))
            return false;
    }
}

void SpciLink::FreeReceivedMessage()
{
    ReceiveBuffer.clear();
    ReceiveBuffer.shrink_to_fit();
    ReceiveLength = 0;
}

void SpciLink::EndRun()
{
    ScannerCapabilities.clear();
    SentInPackets = false;
    brokenAnswer_ = {};
}

const std::uint8_t *SpciLink::ReceivedPayload() const
{
    return ReceiveBuffer.size() > BufferPayload ? ReceiveBuffer.data() + BufferPayload : nullptr;
}

std::size_t SpciLink::ReceivedPayloadLength() const
{
    const std::size_t size = std::min(ReceiveBuffer.size(), static_cast<std::size_t>(std::max(ReceiveLength, 0)));
    return size >= BufferPayload + SPCIPacket::CrcSize ? size - BufferPayload - SPCIPacket::CrcSize : 0;
}
