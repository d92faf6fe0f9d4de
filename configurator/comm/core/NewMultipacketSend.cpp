#include "comm/core/SpciLink.h"

#include "comm/core/NewMultipacketAnswers.h"
#include "comm/core/SpciLinkLines.h"

#include <algorithm>
#include <optional>
#include <string>

// The host's side of new multipacketing: a Param Send cut into packets that
// are each a whole message, every packet answered by a Param Send of the
// records the scanner stored.

namespace {

const char PacketSizeLessThanLine[] = "Maximum Packet Size in Capabilites reply is less than permissible value";
const char PacketSizeLessThenLine[] = "Maximum Packet Size in Capabilites reply is less then permissible value";
const char InvalidRecordSendLine[] = "Parameter sending failed (EC 202)";
const char InvalidRecordAnswerLine[] = "Receiving Parameters failed (EC203)";
const char SendingNewPacketLine[] = "Sending New Multipacketing Data Packet";
const char ReceivingNewResponseLine[] = "Receiving response for Data Packet sent";
const char OtherPacketsAnswerLine[] = "Received response belongs to another Data Packet, discarded!!";

} // namespace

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
    int attemptsMade = 0;
    hooks.send = [&](std::vector<std::uint8_t> &request) {
        settleLostAnswers();
        // A packet sent again after a failed attempt shows trouble; the send
        // once more on the host's own account does not.
        if (++attemptsMade > 1)
            troubleShown_ = true;
        const bool sent = SendPacket(request);
        // A handshake that failed (CTS never given, or never taken back)
        // shows trouble as well, also on that send once more.
        if (!sent)
            troubleShown_ = true;
        sentAt = clock_->NowMs();
        if (LastSendBegan()) {
            account.sentAt.push_back(sentAt);
            account.arrivedBySend.push_back(ArrivedBySendEnd());
            ++sendsInMessage_;
        }
        return sent;
    };
    hooks.receive = [&] {
        const int window = DataPacketWindow();
        for (;;) {
            if (!ReceiveInDataPacketWindow(sentAt)) {
                damaged = damaged || ReceiveBrokeOff();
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
    const std::size_t discardedFrom = answers_.discarded.size();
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
    return answered || lastReply_ != ReplyClass::EndsRequest;
}

SpciLink::AnswerFate SpciLink::JudgeAnswer(const std::vector<NewMultipacket> &packets, std::size_t waited)
{
    const bool listening = waited >= packets.size();
    // An honest scanner on an honest line gives every send that reached it
    // one answer listing the records it stored, after the send and before
    // the host sends on: anything else that comes shows trouble. A CMD_NAK
    // of any reason does too: it may be the line's as well as the scanner's,
    // and the scanner may still answer the send it seems to refuse.
    const bool nak =
        Received.ReceiveBuffer.size() >= 3 && Received.Opcode() == OpCmdNak && Received.SubCode() == SubCmdNak;
    if (Received.ReceiveBuffer.size() < ReceiveState::PayloadIndex || Received.Type() != PacketTypeMessage ||
        Received.Opcode() != OpParamSend || Received.SubCode() != SubParamSend) {
        troubleShown_ = true;
        if (nak)
            ++answersInMessage_;
        if (listening)
            return AnswerFate::Discarded;
        // A CMD_NAK is the scanner's answer to the send it refused; a stray
        // of another kind answers nothing, and the send still has its answer
        // coming.
        if (nak)
            ++accounts_[waited].attributed;
        return AnswerFate::Taken;
    }
    if (++answersInMessage_ > sendsInMessage_)
        troubleShown_ = true;
    const AnswerFate fate = JudgeParamSend(packets, waited);
    if (fate != AnswerFate::Taken)
        troubleShown_ = true;
    return fate;
}

SpciLink::AnswerFate SpciLink::JudgeParamSend(const std::vector<NewMultipacket> &packets, std::size_t waited)
{
    const bool listening = waited >= packets.size();
    const std::uint8_t *payload = ReceivedPayload();
    const std::size_t length = ReceivedPayloadLength();
    const std::vector<std::uint8_t> records(payload, payload + length);
    // Whatever becomes of it here, what it lists the scanner stored.
    answers_.Add(payload, length);
    const bool empty = length == 0;
    // An empty answer that is not the waited packet's own has come before,
    // read or thrown away unread: this one may be a copy of it.
    const bool othersEmptyBefore =
        !listening && emptyAnswers_ + answers_.EmptyAnswersDiscarded() > accounts_[waited].emptyAnswers;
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
    // Taken, also when it lists records that no packet carried. An empty
    // one that had begun to arrive before the packet's latest send was
    // through is the late answer of an earlier send at best, the latest
    // send's own still to come: it may be a stray as well.
    PacketAccount &account = accounts_[waited];
    const bool beforeLatestSend =
        !account.arrivedBySend.empty() && ReceivedPacketStart() < account.arrivedBySend.back();
    ++account.attributed;
    account.answer = records;
    if (empty)
        ++account.emptyAnswers;
    account.provisional =
        packets[waited].keepsAnswer && empty && (othersEmptyBefore || beforeLatestSend || TroubleShown());
    return AnswerFate::Taken;
}

void SpciLink::HoldEmptyAnswersOpen(const std::vector<NewMultipacket> &packets)
{
    for (std::size_t index = 0; index < packets.size(); ++index) {
        if (packets[index].keepsAnswer && accounts_[index].answer.empty())
            accounts_[index].provisional = true;
    }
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
    std::int64_t quietSince = clock_->NowMs();
    // Nothing is read past the response time-out of the last send, as no
    // wait for an answer reads past it.
    std::int64_t lastSent = 0;
    for (const PacketAccount &account : accounts_)
        lastSent = std::max(lastSent, account.LastSentAt());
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
        if (now - lastSent > window + ReadingGrace() || OutOfTime())
            return true;
        clock_->SleepMs(1);
    }
}

bool SpciLink::ReceiveBrokeOff() const
{
    return Received.LastCause != ReceiveCause::ResponseTimeout && Received.LastCause != ReceiveCause::Abandoned;
}

bool SpciLink::ReceiveInDataPacketWindow(std::int64_t waitFrom)
{
    const int normal = ResponseTimeout;
    ResponseTimeout = DataPacketWindow();
    const bool received = ReceiveSPCIMessage(waitFrom);
    ResponseTimeout = normal;
    if (!received) {
        troubleShown_ = true;
        if (ReceiveBrokeOff())
            ++brokenReceives_;
    }
    return received;
}

bool SpciLink::ReceiveListening(const std::vector<NewMultipacket> &packets)
{
    if (!ReceiveInDataPacketWindow(clock_->NowMs()))
        return true;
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

bool SpciLink::DiscardedNakEndsRequest(std::size_t from)
{
    bool ends = false;
    ForEachWholeMessage(answers_.discarded, from, [&](const std::uint8_t *packet, std::size_t length) {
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
    // What the scanner listed, and whether the line has shown trouble, count
    // for every try of the message; any other message starts afresh. Each
    // try pairs the answers with its own sends: what an earlier try's sends
    // are still owed may come or not, and a try whose answers come at once
    // should lose no time waiting for them.
    const bool laterTry = (message[SPCIPacket::FlagsOffset] & FlagRetransmission) && !messageUnderWay_.empty() &&
                          payload == messageUnderWay_;
    accounts_.assign(cut.packets.size(), {});
    // A later try comes after a try that failed.
    troubleShown_ = laterTry;
    if (!laterTry) {
        sendsInMessage_ = 0;
        answersInMessage_ = 0;
        discardedAtMessageStart_ = InputDiscarded();
        emptyAnswers_ = 0;
        answers_.Clear();
        messageUnderWay_ = payload;
        // What the flush before this first try threw away came before the
        // message.
        KeepDiscarded = &answers_.discarded;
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
    // refused its records then costs one more send and its answer, and what
    // the packet takes then stands. That send is the host's own: its trouble
    // (no CTS, a stray, no answer) ends that send only, and the answer the
    // packet had stands, still open to its own. This is what a message on
    // whose line nothing has happened is owed. Once the line has shown
    // trouble, in any try of the message, truth comes before time: every
    // answer listing nothing that the joined answer keeps may be another
    // send's, of this try or an earlier one, whenever it came, and no such
    // answer stands before the packet's own answer has had its time-out.
    // Where the trouble showed before these sends, each such packet goes
    // once more in the attempts every packet has, whose failure sends the
    // message again; where it showed only during them, the packets are
    // waited for, not sent again. A packet is asked once the line has been
    // quiet for a moment: the own answer may be right behind the copy, and
    // may come in several packets, which a send in their midst would break
    // off.
    const auto holdOpenOnTrouble = [&] {
        if (TroubleShown())
            HoldEmptyAnswersOpen(cut.packets);
    };
    holdOpenOnTrouble();
    const auto provisional = [](const PacketAccount &account) { return account.provisional; };
    if (std::any_of(accounts_.begin(), accounts_.end(), provisional) && !ReadUntilQuiet(cut.packets))
        return false;
    holdOpenOnTrouble();
    const bool troubleShown = TroubleShown();
    const std::size_t brokenBefore = brokenReceives_;
    for (std::size_t index = 0; index < cut.packets.size(); ++index) {
        if (!accounts_[index].provisional)
            continue;
        accounts_[index].provisional = false;
        cut.packets[index].bytes[SPCIPacket::FlagsOffset] |= FlagRetransmission;
        bool answered = false;
        if (!SendNewDataPacket(cut.packets, index, troubleShown ? nullptr : &answered))
            return false;
        if (troubleShown || answered)
            continue;
        // What came while the send waited is read now.
        accounts_[index].provisional = true;
        if (!ReadWhatHasCome(cut.packets))
            return false;
    }
    holdOpenOnTrouble();
    if (TroubleShown() && !ListenForProvisionalAnswers(cut.packets))
        return false;
    // On a line that has shown trouble, an answer that broke off since may
    // have been the own answer of a packet whose answer still may be a copy:
    // what the scanner stored of it is not known, and the message goes
    // again.
    if (TroubleShown() && brokenReceives_ != brokenBefore &&
        std::any_of(accounts_.begin(), accounts_.end(), provisional))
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
    // in any of its answers during the message, whichever packet took that
    // answer.
    answers_.TakeDiscarded();
    std::vector<std::uint8_t> collected = answers_.Collect(std::move(head), cut.packets, joined);
    Received.ReceiveLength = static_cast<int>(collected.size());
    Received.ReceiveBuffer = std::move(collected);
    return true;
}
