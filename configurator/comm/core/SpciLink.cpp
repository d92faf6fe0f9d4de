#include "comm/core/SpciLink.h"

#include "comm/core/SpciLinkLines.h"

#include <algorithm>

namespace {

// Answers that end a request.
const char NakInterPacketLine[] = "CMD_NAK InterPacket Timeout Received!!";
const char NakSequenceLine[] = "CMD_NAK Sequence Received!!";
const char NakDeniedLine[] = "CMD_NAK Denied Received!!";

// Sizes from the scanner that cannot be right; refused before they are used.
const char CapabilitiesShortLine[] = "Capabilities reply shorter than permissible length!!";
const char StrayDataPacketLine[] = "Received Data Packet is not a whole message!!";

const bool NoNewMultipacketing = false;

} // namespace

SpciLink::SpciLink(ErrorLog &log, LinkClock &clock)
    : SpciPacketLayer(log, clock), NewMultipacketing(&NoNewMultipacketing)
{
}

// --------------------------------------------------------------- messages

bool SpciLink::SendSPCIMessage(std::vector<std::uint8_t> &message)
{
    const std::size_t length = PacketLength(message);
    if (length < SPCIPacket::HeaderSize)
        return false;
    FlushInput();
    if (static_cast<long>(length + SPCIPacket::CrcSize) <= Capabilities.MaxPacketSize)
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

std::int64_t SpciLink::NoPacketLimitNow() const
{
    const std::size_t largest = static_cast<std::size_t>(std::max(Capabilities.MaxPacketSize, 0));
    const std::int64_t readLimit = PacketReadLimit(largest);
    const std::int64_t lineTime = readLimit - ResponseTimeout;
    const std::int64_t attempt = lineTime + readLimit + ResponseTimeout;
    return std::max(NoPacketLimit, Attempts * attempt);
}

bool SpciLink::RunAttempts(std::vector<std::uint8_t> &request, const AttemptLines &lines, std::uint8_t opcode,
                           std::uint8_t subCode, int sleepAfterFailedSendMs)
{
    AttemptHooks hooks;
    hooks.pauseAfterFailedSendMs = sleepAfterFailedSendMs;
    return RunAttempts(request, lines, opcode, subCode, hooks);
}

bool SpciLink::RunAttempts(std::vector<std::uint8_t> &request, const AttemptLines &lines, std::uint8_t opcode,
                           std::uint8_t subCode, const AttemptHooks &hooks)
{
    // The MPCH keeps its flags at offset 3, every other packet at 5.
    const std::size_t flagsOffset = request.size() > 2 && request[SPCIPacket::TypeOffset] == PacketTypeMPCH
                                        ? MPCH::FlagsOffset
                                        : SPCIPacket::FlagsOffset;
    // Every failed attempt marks the request as sent again.
    auto markRetransmission = [&] { request[flagsOffset] |= FlagRetransmission; };
    // A receive of this request failed: the request may have reached the
    // scanner twice, and two answers may come.
    bool receiveFailed = false;
    const int attempts = hooks.attempts > 0 ? hooks.attempts : Attempts;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // Past the no-packet limit nothing more goes out.
        if (Abandoned())
            return false;
        Log(attempt == 1 ? lines.Sending : lines.Retrying);
        const bool sent = hooks.send ? hooks.send(request) : SendSPCIMessage(request);
        if (!sent) {
            markRetransmission();
            if (hooks.pauseAfterFailedSendMs > 0)
                clock_->SleepMs(hooks.pauseAfterFailedSendMs);
            if (hooks.giveUpAfterFailedSend && hooks.giveUpAfterFailedSend())
                return false;
            continue;
        }
        if (!hooks.answerAlreadyIn || !hooks.answerAlreadyIn()) {
            Log(lines.Receiving);
            const bool received = hooks.receive ? hooks.receive() : ReceiveSPCIMessage();
            if (!received) {
                markRetransmission();
                receiveFailed = true;
                if (attempt < attempts)
                    AwaitQuietLine();
                continue;
            }
        }
        switch (ClassifyReply(opcode, subCode)) {
        case ReplyClass::Expected:
            // The answer taken may be the late one to the first send; then the
            // answer to the retry follows it. Left in the queue, it would be
            // read as the answer to the next request, and every answer after
            // it one request late.
            if (receiveFailed)
                AwaitQuietLine();
            return true;
        case ReplyClass::EndsRequest:
            return false;
        case ReplyClass::TryAgain:
            markRetransmission();
            break;
        }
    }
    return false;
}

bool SpciLink::CheckReceivedMessage()
{
    // The host reads sixteen fixed payload bytes of a Capabilities reply.
    if (Received.ReceiveBuffer.size() >= 3 && Received.Opcode() == OpCapabilitiesReply &&
        Received.SubCode() == SubCapabilitiesReply && ReceivedPayloadLength() < CapabilitiesFixedPayload)
        return FailReceive(ReceiveCause::BadLength, CapabilitiesShortLine);
    return true;
}

bool SpciLink::IsStrayDataPacket() const
{
    if (Received.Type() != PacketTypeMessage)
        return false;
    // A packet that asks for more, or one numbered beyond the first, is a
    // data packet of a multipacket message: a message in one packet carries
    // packet number 1.
    if ((Received.Flags() & FlagMorePackets) || Received.Number() > 1)
        return true;
    // A data packet of an answer that broke off looks like a whole message
    // of that kind, but carries only part of the answer: the first packet of
    // a numbered answer holds less than the announced data; in the other
    // scheme every packet is numbered 1, and the last one asks for no more.
    return brokenAnswer_.active && Received.Opcode() == brokenAnswer_.opcode &&
           Received.SubCode() == brokenAnswer_.subCode &&
           (brokenAnswer_.unnumbered || ReceivedPayloadLength() < brokenAnswer_.total);
}

bool SpciLink::ReceiveSPCIMessage()
{
    return ReceiveSPCIMessage(clock_->NowMs());
}

bool SpciLink::ReceiveSPCIMessage(std::int64_t waitFrom)
{
    if (!ReceivePacket(waitFrom))
        return false;
    if (Received.Type() != PacketTypeMPCH) {
        if (IsStrayDataPacket()) {
            // The scanner sends a data packet only once the one before was
            // acknowledged: of an answer that broke off, no more than one
            // packet may still come. Once one is refused, what looks like a
            // whole message is one.
            brokenAnswer_ = {};
            return FailReceive(ReceiveCause::Protocol, StrayDataPacketLine);
        }
        brokenAnswer_ = {};
        return CheckReceivedMessage();
    }
    // An MPCH must hold its count and total.
    if (Received.ReceiveLength < static_cast<int>(MPCH::Length))
        return FailReceive(ReceiveCause::BadLength, PacketLengthInvalidLine);
    const bool received =
        (Received.MPCHFlags() & FlagMorePackets) ? ReceiveNewMultipacket() : ReceiveClassicMultipacket();
    if (received)
        brokenAnswer_ = {};
    return received && CheckReceivedMessage();
}

ReplyClass SpciLink::ClassifyReply(std::uint8_t opcode, std::uint8_t subCode)
{
    lastReply_ = Classify(opcode, subCode);
    return lastReply_;
}

ReplyClass SpciLink::Classify(std::uint8_t opcode, std::uint8_t subCode)
{
    if (Received.ReceiveBuffer.size() < 3)
        return ReplyClass::TryAgain;
    if (Received.Opcode() == opcode && Received.SubCode() == subCode)
        return ReplyClass::Expected;
    if (Received.Opcode() == OpCmdNak && Received.SubCode() == SubCmdNak && ReceivedPayloadLength() >= 1) {
        switch (*ReceivedPayload()) {
        case NakInterPacketTimeout:
            Log(NakInterPacketLine);
            return ReplyClass::EndsRequest;
        case NakSequence:
            Log(NakSequenceLine);
            return ReplyClass::EndsRequest;
        case NakDenied:
            Log(NakDeniedLine);
            return ReplyClass::EndsRequest;
        default:
            break;
        }
    }
    return ReplyClass::TryAgain;
}

bool SpciLink::IsSupported(std::uint8_t opcode, std::uint8_t subCode) const
{
    const std::vector<std::uint8_t> &reply = Capabilities.ScannerCapabilities;
    const std::size_t firstPair = ReceiveState::PayloadIndex + CapabilitiesFixedPayload;
    if (reply.size() < firstPair + SPCIPacket::CrcSize)
        return false;
    const std::size_t crc = reply.size() - SPCIPacket::CrcSize;
    // Only pairs that end before the CRC are pairs.
    for (std::size_t i = firstPair; i + 2 <= crc; i += 2) {
        if (reply[i] == opcode && reply[i + 1] == subCode)
            return true;
    }
    return false;
}

std::optional<CapabilitiesValues> SpciLink::TakeCapabilities()
{
    if (Received.ReceiveBuffer.size() < ReceiveState::PayloadIndex + CapabilitiesFixedPayload + SPCIPacket::CrcSize)
        return std::nullopt;
    Capabilities.ScannerCapabilities = Received.ReceiveBuffer;
    const std::uint8_t *payload = Received.ReceiveBuffer.data() + ReceiveState::PayloadIndex;
    auto word = [payload](int offset) { return static_cast<int>(ReadWord(payload + offset)); };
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
        Capabilities.MaxPacketSize = values.MaxPacketSize;
    Capabilities.ScannerADFBufferSize = values.ScannerADFBufferSize;
    Capabilities.ScannerADFCriteriaSize = values.ScannerADFCriteriaSize;
    Capabilities.ScannerADFActionSize = values.ScannerADFActionSize;
    Capabilities.MaxPacketCount = values.MaxPacketCount;
    return values;
}

bool SpciLink::ReceiveAnswer()
{
    for (int resends = 0;; ++resends) {
        if (ReceiveSPCIMessage())
            return true;
        const bool damaged = Received.LastCause == ReceiveCause::CrcMismatch ||
                             Received.LastCause == ReceiveCause::InterCharacterTimeout;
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

void SpciLink::EndRun()
{
    Capabilities.ScannerCapabilities.clear();
    SentInPackets = false;
    brokenAnswer_ = {};
    accounts_.clear();
    emptyAnswers_ = 0;
    answers_.Clear();
    messageUnderWay_.clear();
    KeepDiscarded = nullptr;
}
