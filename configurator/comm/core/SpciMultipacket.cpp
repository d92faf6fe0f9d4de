#include "comm/core/SpciLink.h"

#include "comm/core/Crc16.h"
#include "comm/core/NewMultipacketCut.h"
#include "comm/core/SpciLinkLines.h"
#include "records/core/ImageRecords.h"

#include <algorithm>
#include <optional>
#include <set>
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
const char PacketSizeLessThanLine[] = "Maximum Packet Size in Capabilites reply is less than permissible value";
const char PacketSizeLessThenLine[] = "Maximum Packet Size in Capabilites reply is less then permissible value";
const char InvalidRecordSendLine[] = "Parameter sending failed (EC 202)";
const char InvalidRecordAnswerLine[] = "Receiving Parameters failed (EC203)";
const char InvalidRecordReceiveLine[] = "Receiving Parameters failed (EC201)";
const char SendingNewPacketLine[] = "Sending New Multipacketing Data Packet";
const char ReceivingNewResponseLine[] = "Receiving response for Data Packet sent";
const char AckNewHeaderLine[] = "Sending CMD_ACK for the Multipacket Header received";
const char ReceivingNewPacketLine[] = "Receiving New Multipacketing data Packet";
const char OtherPacketsAnswerLine[] = "Received response belongs to another Data Packet, discarded!!";

// Sizes from the scanner that cannot be right; refused before they are used.
const char TotalLengthInvalidLine[] = "MultiPacket Control Header total length invalid!!";
const char DataExceedsTotalLine[] = "Received data exceeds MultiPacket total length!!";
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
    // must be of the same kind.
    std::vector<std::uint8_t> message;
    for (bool more = true; more;) {
        Log(ReceivingNewPacketLine);
        if (!ReceivePacket())
            return false;
        if (message.empty()) {
            message.assign(Received.ReceiveBuffer.begin(), Received.ReceiveBuffer.begin() + ReceiveState::PayloadIndex);
        } else if (Received.Opcode() != message[ReceiveState::IndexOf(SPCIPacket::OpcodeOffset)] ||
                   Received.SubCode() != message[ReceiveState::IndexOf(SPCIPacket::SubCodeOffset)]) {
            return FailReceive(ReceiveCause::Protocol, {});
        }
        if (message.size() - ReceiveState::PayloadIndex + ReceivedPayloadLength() > SPCIPacket::MaxPayload)
            return FailReceive(ReceiveCause::BadLength, DataExceedsTotalLine);
        AppendReceivedPayload(message);
        more = Received.Flags() & FlagMorePackets;
        if (idleBeyondBound())
            return FailReceive(ReceiveCause::Protocol, TooManyNewPacketsLine);
        Log(AckPacketLine);
        if (!SendControl(CmdAckMessage()))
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

int SpciLink::DataPacketWindow() const
{
    return Windows.LongForDataPackets ? Windows.Long : ResponseTimeout;
}

std::int64_t SpciLink::ReadingGrace() const
{
    const std::size_t largest = static_cast<std::size_t>(std::max(Capabilities.MaxPacketSize, 0));
    return PacketReadLimit(largest) - ResponseTimeout;
}

bool SpciLink::SendNewDataPacket(std::vector<NewMultipacket> &packets, std::size_t index, bool *answeredOnceMore)
{
    const bool onceMore = answeredOnceMore != nullptr;
    PacketAccount &account = accounts_[index];
    // Each attempt waits for its answer the response time-out from the time
    // its packet went out, whatever comes meanwhile: an answer discarded
    // gives the packet no more time, so a scanner that keeps sending answers
    // of no use holds the write no longer than one that falls silent.
    std::int64_t sentAt = 0;
    // Input lost while this packet is under way: thrown away before a retry
    // or after a late answer, or damaged on the line. It may have been the
    // answer to any send still owed one, so these are held to have had every
    // answer their sends may bring: held to have one still coming, they
    // would take for theirs a later packet's own answer that repeats theirs,
    // and refuse it.
    // This is settled before each send, so that a resend does not take for
    // the late answer of the send before it something that arrived while
    // it went out, when that late answer may have been thrown away already.
    std::uint64_t discardedSeen = InputDiscarded();
    bool damaged = false;
    const auto settleLostAnswers = [&] {
        if (!damaged && InputDiscarded() == discardedSeen)
            return;
        for (PacketAccount &each : accounts_)
            each.attributed = std::max(each.attributed, each.Sends());
        damaged = false;
        discardedSeen = InputDiscarded();
    };
    AttemptHooks hooks;
    // The message's send has flushed the input already. A send that failed
    // before it put a byte on the line has no answer coming and does not
    // count; one that failed later may still have reached the scanner, and
    // counts.
    int attempts = 0;
    hooks.send = [&](std::vector<std::uint8_t> &request) {
        settleLostAnswers();
        const bool sent = SendPacket(request);
        sentAt = clock_->NowMs();
        if (LastSendBegan()) {
            account.sentAt.push_back(sentAt);
            account.arrivedBySend.push_back(ArrivedBySendEnd());
            ++sendsInTry_;
        }
        // A send that failed, or a packet sent again, is the line's doing.
        if (!sent || ++attempts > 1)
            tryTrouble_ = true;
        return sent;
    };
    hooks.receive = [&] {
        const int window = DataPacketWindow();
        for (;;) {
            const int normal = ResponseTimeout;
            ResponseTimeout = window;
            const bool received = ReceiveSPCIMessage(sentAt);
            ResponseTimeout = normal;
            if (!received) {
                if (Received.LastCause != ReceiveCause::ResponseTimeout &&
                    Received.LastCause != ReceiveCause::Abandoned)
                    damaged = true;
                tryTrouble_ = true;
                return false;
            }
            switch (JudgeAnswer(packets, index)) {
            case AnswerFate::Taken:
                return true;
            case AnswerFate::Discarded:
                Log(OtherPacketsAnswerLine);
                break;
            case AnswerFate::Replaced:
                break;
            }
            // What arrived within the time-out is read; a line that keeps
            // sending answers of no use does not hold the attempt longer.
            if (clock_->NowMs() - sentAt > window + ReadingGrace())
                return FailReceive(ReceiveCause::ResponseTimeout, ResponseTimeoutLine);
        }
    };
    // A packet sent once more on the host's own account has one attempt: its
    // trouble ends that send only, and what the packet had stands.
    hooks.attempts = onceMore ? 1 : Attempts;
    lastReply_ = ReplyClass::TryAgain;
    const std::size_t discardedFrom = discarded_.size();
    const bool answered =
        RunAttempts(packets[index].bytes, {SendingNewPacketLine, SendingNewPacketLine, ReceivingNewResponseLine},
                    OpParamSend, SubParamSend, hooks);
    settleLostAnswers();
    // A CMD_NAK that ends the request ends it also when the wait for a quiet
    // line threw it away after the answer was taken: the message goes again.
    if (DiscardedNakEndsRequest(discardedFrom))
        return false;
    if (!onceMore)
        return answered;
    *answeredOnceMore = answered;
    if (answered)
        return true;
    tryTrouble_ = true;
    return lastReply_ != ReplyClass::EndsRequest;
}

SpciLink::AnswerFate SpciLink::JudgeAnswer(const std::vector<NewMultipacket> &packets, std::size_t waited)
{
    const bool listening = waited >= packets.size();
    // An honest scanner on an honest line gives every send that reached it
    // one answer, after the send and before the host sends on: anything else
    // that comes shows that the line loses, holds back, copies or adds
    // answers.
    const bool nak =
        Received.ReceiveBuffer.size() >= 3 && Received.Opcode() == OpCmdNak && Received.SubCode() == SubCmdNak;
    if (Received.ReceiveBuffer.size() < ReceiveState::PayloadIndex || Received.Type() != PacketTypeMessage ||
        Received.Opcode() != OpParamSend || Received.SubCode() != SubParamSend) {
        if (nak)
            ++answersInTry_;
        if (!nak || listening || answersInTry_ > sendsInTry_)
            tryTrouble_ = true;
        if (listening)
            return AnswerFate::Discarded;
        // A CMD_NAK is the scanner's answer to the send it refused; a stray
        // of another kind answers nothing, and the send still has its answer
        // coming.
        if (nak)
            ++accounts_[waited].attributed;
        return AnswerFate::Taken;
    }
    if (++answersInTry_ > sendsInTry_)
        tryTrouble_ = true;
    const AnswerFate fate = JudgeParamSend(packets, waited);
    if (fate != AnswerFate::Taken)
        tryTrouble_ = true;
    return fate;
}

SpciLink::AnswerFate SpciLink::JudgeParamSend(const std::vector<NewMultipacket> &packets, std::size_t waited)
{
    const bool listening = waited >= packets.size();
    const std::uint8_t *payload = ReceivedPayload();
    const std::size_t length = ReceivedPayloadLength();
    const std::vector<std::uint8_t> records(payload, payload + length);
    // Whatever becomes of it here, what it lists the scanner stored.
    listed_.Add(payload, length);
    const bool empty = length == 0;
    // An empty answer that is not the waited packet's own has come before:
    // this one may be a copy of it.
    const bool othersEmptyBefore = !listening && emptyAnswers_ > accounts_[waited].emptyAnswers;
    if (empty)
        ++emptyAnswers_;

    std::vector<bool> pairs(packets.size());
    bool pairsWithAny = false;
    for (std::size_t packet = 0; packet < packets.size(); ++packet) {
        pairs[packet] = AnswerPairsWithPacket(packets[packet].bytes, payload, length);
        pairsWithAny = pairsWithAny || pairs[packet];
    }

    // An answer that lists records of a packet whose answer stands
    // provisional is that packet's own, which the empty one taken for it was
    // a copy of another packet's; but only when it comes within the packet's
    // response time-out from its last send, by when the packet's own answer
    // comes.
    if (!empty) {
        const std::int64_t now = clock_->NowMs();
        for (std::size_t packet = 0; packet < packets.size(); ++packet) {
            if (packet != waited && pairs[packet] && accounts_[packet].provisional &&
                now - accounts_[packet].LastSentAt() <= DataPacketWindow() + ReadingGrace()) {
                accounts_[packet].answer = records;
                accounts_[packet].provisional = false;
                return AnswerFate::Replaced;
            }
        }
    }
    if (listening)
        return AnswerFate::Discarded;

    // The scanner answers a packet once it has had the whole of it, and
    // answers its sends in order: an answer that had begun to arrive before
    // the earliest send of the waited packet still owed an answer was
    // through (its last send, when none is owed) answers something else.
    const PacketAccount &current = accounts_[waited];
    const std::size_t earliestOwed = current.Owes() ? current.attributed : current.Sends() - 1;
    if (current.Sends() > 0 && ReceivedPacketStart() < current.arrivedBySend[earliestOwed]) {
        bool pairsWithOthers = false;
        for (std::size_t packet = 0; packet < packets.size(); ++packet)
            pairsWithOthers = pairsWithOthers || (packet != waited && pairs[packet]);
        if (!pairsWithOthers)
            return AnswerFate::Discarded;
        pairs[waited] = false;
    }

    // A packet that has had fewer answers than sends still has one coming.
    auto owing = [&](bool repeatsItsAnswer) -> std::optional<std::size_t> {
        for (std::size_t packet = 0; packet < packets.size(); ++packet) {
            if (packet == waited || !pairs[packet] || !accounts_[packet].Owes())
                continue;
            if (!repeatsItsAnswer || accounts_[packet].answer == records)
                return packet;
        }
        return std::nullopt;
    };
    const auto lateOne = [&](std::size_t packet) {
        ++accounts_[packet].attributed;
        if (empty)
            ++accounts_[packet].emptyAnswers;
        return AnswerFate::Discarded;
    };
    if (pairsWithAny && !pairs[waited]) {
        // Another packet's answer: a late one of that packet's sends when it
        // still has one coming (the one that repeats its answer first), else
        // a copy or an answer left from before, which counts for nobody.
        std::optional<std::size_t> late = owing(true);
        if (!late)
            late = owing(false);
        if (late)
            return lateOne(*late);
        return AnswerFate::Discarded;
    }
    if (pairsWithAny) {
        // The waited packet could have brought it, and others too: it is
        // theirs only when it repeats the answer of one that still has one
        // coming. Only the waited packet could have brought it: it is its
        // answer, as a copy of an old one cannot be told from it.
        if (const std::optional<std::size_t> late = owing(true))
            return lateOne(*late);
    }
    // Taken, also when it lists records that no packet carried.
    PacketAccount &account = accounts_[waited];
    ++account.attributed;
    account.answer = records;
    if (empty)
        ++account.emptyAnswers;
    account.provisional = packets[waited].keepsAnswer && empty && othersEmptyBefore;
    return AnswerFate::Taken;
}

bool SpciLink::ReadWhatHasCome(const std::vector<NewMultipacket> &packets)
{
    const int window = DataPacketWindow();
    const std::int64_t start = clock_->NowMs();
    // A line that keeps sending holds this no longer than a wait for an
    // answer.
    while (RxCount() > 0 && clock_->NowMs() - start <= window + ReadingGrace()) {
        if (!ReceiveListening(packets))
            return false;
    }
    return true;
}

bool SpciLink::ReadUntilQuiet(const std::vector<NewMultipacket> &packets)
{
    const int window = DataPacketWindow();
    const std::int64_t start = clock_->NowMs();
    std::int64_t quietSince = start;
    for (;;) {
        // The time is taken before the queue is looked at, as a wait for a
        // quiet line takes it.
        const std::int64_t now = clock_->NowMs();
        if (RxCount() > 0) {
            if (!ReceiveListening(packets))
                return false;
            quietSince = clock_->NowMs();
        } else if (now - quietSince > InterCharacterTimeout) {
            return true;
        }
        // A line that keeps sending holds this no longer than a wait for an
        // answer.
        if (now - start > window + ReadingGrace() || OutOfTime())
            return true;
        clock_->SleepMs(1);
    }
}

bool SpciLink::ReceiveListening(const std::vector<NewMultipacket> &packets)
{
    const int normal = ResponseTimeout;
    ResponseTimeout = DataPacketWindow();
    const bool received = ReceiveSPCIMessage();
    ResponseTimeout = normal;
    if (!received) {
        tryTrouble_ = true;
        return true;
    }
    // A CMD_NAK that ends the request answers one of the packets: the
    // message is to go again, whatever stood provisional.
    if (ClassifyReply(OpParamSend, SubParamSend) == ReplyClass::EndsRequest)
        return false;
    if (JudgeAnswer(packets, packets.size()) == AnswerFate::Discarded)
        Log(OtherPacketsAnswerLine);
    return true;
}

bool SpciLink::ListenForProvisionalAnswers(const std::vector<NewMultipacket> &packets)
{
    // What came meanwhile is read whenever it came: an answer that came
    // while a send waited for CTS may be the own one of a packet.
    if (!ReadWhatHasCome(packets))
        return false;
    const int window = DataPacketWindow();
    for (;;) {
        // The last send of a packet whose answer stands provisional.
        std::optional<std::int64_t> lastSentAt;
        for (const PacketAccount &account : accounts_) {
            if (account.provisional)
                lastSentAt = std::max(lastSentAt.value_or(account.LastSentAt()), account.LastSentAt());
        }
        if (!lastSentAt || OutOfTime())
            return true;
        const std::int64_t waited = clock_->NowMs() - *lastSentAt;
        if (RxCount() > 0 && waited <= window + ReadingGrace()) {
            if (!ReceiveListening(packets))
                return false;
            continue;
        }
        if (waited > window)
            return true;
        clock_->SleepMs(1);
    }
}

namespace {

// Calls `take` with each whole message among bytes thrown away, from `from`
// on: a packet is taken where its length field, its kind and its CRC hold;
// anywhere else the search goes on at the next byte.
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

} // namespace

void SpciLink::TakeDiscardedAnswers()
{
    ForEachWholeMessage(discarded_, 0, [this](const std::uint8_t *packet, std::size_t length) {
        if (packet[SPCIPacket::OpcodeOffset] == OpParamSend && packet[SPCIPacket::SubCodeOffset] == SubParamSend)
            listed_.Add(packet + SPCIPacket::PayloadOffset, length - SPCIPacket::HeaderSize);
    });
    discarded_.clear();
}

bool SpciLink::DiscardedNakEndsRequest(std::size_t from)
{
    bool ends = false;
    ForEachWholeMessage(discarded_, from, [&](const std::uint8_t *packet, std::size_t length) {
        if (ends || packet[SPCIPacket::OpcodeOffset] != OpCmdNak || packet[SPCIPacket::SubCodeOffset] != SubCmdNak)
            return;
        // Read as it came, the CMD_NAK is the last message received.
        const std::vector<std::uint8_t> message(packet + SPCIPacket::TypeOffset, packet + length + SPCIPacket::CrcSize);
        const ReceiveState kept = Received;
        Received.ReceiveBuffer = message;
        Received.ReceiveLength = static_cast<int>(length);
        ends = ClassifyReply(OpParamSend, SubParamSend) == ReplyClass::EndsRequest;
        if (!ends)
            Received = kept;
    });
    return ends;
}

bool SpciLink::SendNewMultipacket(const std::vector<std::uint8_t> &message)
{
    NewMultipacketCut cut = CutNewMultipackets(message, static_cast<std::size_t>(Capabilities.MaxPacketSize));
    const std::size_t length = std::min(PacketLength(message), message.size());
    const std::vector<std::uint8_t> payload(message.begin() + SPCIPacket::PayloadOffset,
                                            message.begin() + static_cast<long>(length));
    // What the scanner listed counts for every try of the message; any other
    // message starts afresh. Each try pairs the answers with its own sends:
    // what an earlier try's sends are still owed may come or not, and a try
    // whose answers come at once should lose no time waiting for them.
    const bool laterTry = (message[SPCIPacket::FlagsOffset] & FlagRetransmission) && !messageUnderWay_.empty() &&
                          payload == messageUnderWay_;
    accounts_.assign(cut.packets.size(), {});
    tryTrouble_ = false;
    sendsInTry_ = 0;
    answersInTry_ = 0;
    discardedAtTryStart_ = InputDiscarded();
    if (!laterTry) {
        emptyAnswers_ = 0;
        listed_.Clear();
        messageUnderWay_ = payload;
        // What the flush before this first try threw away came before the
        // message.
        discarded_.clear();
        KeepDiscarded = &discarded_;
    }

    // The scanner answers every packet with a Param Send, once for each time
    // it receives it; the answers are paired with the packets by the records
    // they list.
    std::vector<std::uint8_t> head;
    for (std::size_t index = 0; index < cut.packets.size(); ++index) {
        if (!SendNewDataPacket(cut.packets, index))
            return false;
        if (head.empty())
            head.assign(Received.ReceiveBuffer.begin(), Received.ReceiveBuffer.begin() + ReceiveState::PayloadIndex);
    }

    switch (cut.end) {
    case CutEnd::Complete:
        break;
    case CutEnd::ArrayRecordsDropped:
        ArrayRecordsDropped = true;
        break;
    case CutEnd::PacketSizeRefused:
        Log(PacketSizeLessThanLine);
        PacketSizeRefused = true;
        return false;
    case CutEnd::ArrayPacketSizeRefused:
        Log(PacketSizeLessThenLine);
        PacketSizeRefused = true;
        return false;
    case CutEnd::InvalidRecord:
        Log(InvalidRecordSendLine);
        return false;
    }
    // No packet went out: there is no answer to give.
    if (head.empty())
        return false;

    // A packet whose answer may be a copy, its own having perhaps been lost,
    // is asked once more at once, rather than waited on: a scanner that
    // refused its records then costs one more send and its answer. What it
    // takes then stands. Only where the try has shown that the line loses,
    // holds back, copies or adds answers may that answer be a copy too, and
    // the packet's own answer is waited for as long as it may come.
    // It is asked once the line has been quiet for a moment: the own answer
    // may be right behind the copy, and may come in several packets, which
    // a send in their midst would break off.
    const auto provisional = [](const PacketAccount &account) { return account.provisional; };
    if (std::any_of(accounts_.begin(), accounts_.end(), provisional) && !ReadUntilQuiet(cut.packets))
        return false;
    bool resent = false;
    for (std::size_t index = 0; index < cut.packets.size(); ++index) {
        if (!accounts_[index].provisional)
            continue;
        resent = true;
        accounts_[index].provisional = false;
        cut.packets[index].bytes[SPCIPacket::FlagsOffset] |= FlagRetransmission;
        bool answered = false;
        if (!SendNewDataPacket(cut.packets, index, &answered))
            return false;
        // The send or its answer failed: the answer the packet had stands,
        // still open to its own.
        if (!answered)
            accounts_[index].provisional = true;
    }
    if (resent && TryShowedTrouble() && !ListenForProvisionalAnswers(cut.packets))
        return false;

    // The answers the packets took, joined under the head of the first.
    std::vector<std::uint8_t> joined = head;
    for (std::size_t index = 0; index < cut.packets.size(); ++index) {
        if (!cut.packets[index].keepsAnswer)
            continue;
        const std::vector<std::uint8_t> &answer = accounts_[index].answer;
        if (joined.size() - ReceiveState::PayloadIndex + answer.size() > SPCIPacket::MaxPayload)
            return FailReceive(ReceiveCause::BadLength, DataExceedsTotalLine);
        joined.insert(joined.end(), answer.begin(), answer.end());
    }
    joined.push_back(0);
    joined.push_back(0);
    if (!JoinArrayChunks(joined, InvalidRecordAnswerLine))
        return false;

    // The collected answer lists every record sent that the scanner listed
    // in any of its answers during the message, as it was sent and in the
    // order sent, whichever packet took that answer; then the records the
    // joined answers hold that were never sent, as far as one message holds
    // them. It holds no record the scanner did not list.
    TakeDiscardedAnswers();
    const std::vector<std::vector<std::uint8_t>> sent = RecordsSent(cut.packets);
    const std::set<std::vector<std::uint8_t>> sentSet(sent.begin(), sent.end());
    std::vector<std::uint8_t> collected = std::move(head);
    for (const std::vector<std::uint8_t> &record : sent) {
        if (listed_.Lists(record))
            collected.insert(collected.end(), record.begin(), record.end());
    }
    const std::size_t joinedEnd = joined.size() - SPCIPacket::CrcSize;
    for (std::size_t at = ReceiveState::PayloadIndex; at < joinedEnd;) {
        const RecordSpan record = NextRecord(joined.data(), joinedEnd, at);
        if (record.kind == RecordKind::Invalid || !record.whole)
            break;
        const auto begin = joined.begin() + static_cast<long>(at);
        std::vector<std::uint8_t> bytes(begin, begin + static_cast<long>(record.size));
        at += record.size;
        if (sentSet.count(bytes) > 0)
            continue;
        if (collected.size() - ReceiveState::PayloadIndex + bytes.size() > SPCIPacket::MaxPayload)
            break;
        collected.insert(collected.end(), bytes.begin(), bytes.end());
    }
    collected.push_back(0);
    collected.push_back(0);
    Received.ReceiveLength = static_cast<int>(collected.size());
    Received.ReceiveBuffer = std::move(collected);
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
