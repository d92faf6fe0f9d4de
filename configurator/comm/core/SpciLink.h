#pragma once

#include "comm/core/NewMultipacketAnswers.h"
#include "comm/core/NewMultipacketCut.h"
#include "comm/core/SpciPacketLayer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// The values of a Capabilities reply (payload offsets 5 to 15).
struct CapabilitiesValues {
    int StandardInterfacesLength = 0;
    int MaxPacketSize = 0;
    int ScannerADFBufferSize = 0;
    int ScannerADFCriteriaSize = 0;
    int ScannerADFActionSize = 0;
    int MaxPacketCount = 0;
};

// What an answer is to the request that waits for it, as ClassifyReply
// tells it; the numbers are the ones the protocol's description gives.
enum class ReplyClass {
    TryAgain = 1,    // anything else: the request is sent again
    EndsRequest = 2, // a CMD_NAK with reason 4, 5 or 6
    Expected = 3,    // the message the request waits for
};

// The smallest MaxPacketSize a scanner may ask for: the fixed messages and
// the MPCH are 12 bytes on the line.
constexpr int MinimumMaxPacketSize = 12;
// Payload bytes in front of the supported-requests list.
constexpr std::size_t CapabilitiesFixedPayload = 16;

// Texts of the three lines of one request in the attempt pattern.
struct AttemptLines {
    std::string_view Sending;
    std::string_view Retrying;
    std::string_view Receiving;
};

// What differs between the requests that run the attempt pattern; a hook
// left empty takes the plain step.
struct AttemptHooks {
    // Sends the request once; SendSPCIMessage when empty.
    std::function<bool(std::vector<std::uint8_t> &request)> send;
    // The pause after a failed send, in ms.
    int pauseAfterFailedSendMs = 0;
    // Asked after a failed send and its pause: true gives the request up at
    // once.
    std::function<bool()> giveUpAfterFailedSend;
    // Asked after a send: true when the answer came in with the send itself
    // and nothing is to be received.
    std::function<bool()> answerAlreadyIn;
    // Receives the answer; ReceiveSPCIMessage when empty.
    std::function<bool()> receive;
    // Attempts at most; 0 takes the pattern's three.
    int attempts = 0;
};

// The Capabilities values the link works with. MaxPacketSize holds 20
// until the first Capabilities reply of the process and keeps the last
// value it accepted afterwards.
struct LinkCapabilities {
    int MaxPacketSize = 20;
    int MaxPacketCount = 0;
    int ScannerADFBufferSize = 0;
    int ScannerADFCriteriaSize = 0;
    int ScannerADFActionSize = 0;
    // The last Capabilities reply as it stood in ReceiveBuffer; empty outside
    // a run.
    std::vector<std::uint8_t> ScannerCapabilities;
};

// The response time-outs of a run in ms: every wait takes Normal; the
// answers of the requests that store parameters take Long.
struct ResponseWindows {
    int Normal = 20000;
    int Long = 20000;
    // While a Param Send goes out by new multipacketing, the answer to each
    // of its packets waits Long.
    bool LongForDataPackets = false;
};

// The host side of SPCI over one serial port, on top of the packet layer:
// messages of any length by classic or new multipacketing, the attempt
// pattern, the classification of answers and the Capabilities values.
// Every step writes its line to the log.
class SpciLink : public SpciPacketLayer {
public:
    SpciLink(ErrorLog &log, LinkClock &clock);

    // Chooses the scheme for the host's long messages; points at the
    // program's flag, which the style sheet sets.
    const bool *NewMultipacketing = nullptr;

    ResponseWindows Windows;
    static constexpr int InterPacketTimeout = 2550;
    // Resend requests in a row for one packet before the receive is given up.
    static constexpr int MaxResendRequests = 10;

    LinkCapabilities Capabilities;

    // Five minutes, or the time three attempts of a working exchange may take
    // with packets of MaxPacketSize: each sends one, reads the answer to its
    // limit and waits for a quiet line. Packets of many kilobytes at a low
    // speed take longer than five minutes that way.
    std::int64_t NoPacketLimitNow() const override;

    // The last message of the current request went out in more than one
    // packet; cleared by the caller once it has the answer.
    bool SentInPackets = false;
    // New multipacketing left array records out, the packets being too small
    // for them.
    bool ArrayRecordsDropped = false;
    // New multipacketing refused a message, the packets being too small.
    bool PacketSizeRefused = false;

    // The answer the current request waits for; every data packet of a
    // classic multipacket answer is compared with it.
    void ExpectAnswer(std::uint8_t opcode, std::uint8_t subCode)
    {
        expectedOpcode_ = opcode;
        expectedSubCode_ = subCode;
        brokenAnswer_ = {};
    }

    // Sends a message (a packet buffer with its length field filled in and
    // room for the CRC) in one packet, or by classic or new multipacketing
    // when it is longer than MaxPacketSize.
    bool SendSPCIMessage(std::vector<std::uint8_t> &message);
    // Waits for one message and leaves it in ReceiveBuffer, put back
    // together when it came in several packets.
    bool ReceiveSPCIMessage();
    // The same, with the wait for the message's first packet counted from
    // `waitFrom` (ReceivePacket).
    bool ReceiveSPCIMessage(std::int64_t waitFrom);
    // Classifies the message in ReceiveBuffer against the expected one; logs
    // the line of a CMD_NAK that ends the request.
    ReplyClass ClassifyReply(std::uint8_t opcode, std::uint8_t subCode);
    // Whether the pair stands among the supported requests of the kept
    // Capabilities reply.
    bool IsSupported(std::uint8_t opcode, std::uint8_t subCode) const;

    // A request and its answer in at most three attempts: the sending line
    // (the retrying line from the second attempt on), the send, the
    // receiving line, the receive and ClassifyReply against (opcode,
    // subCode). Each failed attempt sets the retransmission bit of the
    // request; an answer that ends the request ends it at once. A retry
    // after a failed receive first waits for a quiet line, whatever the
    // request: a late answer read as the answer to the retry would leave the
    // retry's own answer for the next request to take. For the same reason
    // an answer taken after a failed receive is followed by a wait for a
    // quiet line, which discards the second answer when both sends reached
    // the scanner.
    static constexpr int Attempts = 3;
    bool RunAttempts(std::vector<std::uint8_t> &request, const AttemptLines &lines, std::uint8_t opcode,
                     std::uint8_t subCode, const AttemptHooks &hooks);
    // The plain pattern; sleepAfterFailedSendMs is the pause the cycles take
    // after a failed send.
    bool RunAttempts(std::vector<std::uint8_t> &request, const AttemptLines &lines, std::uint8_t opcode,
                     std::uint8_t subCode, int sleepAfterFailedSendMs = 0);

    // Receives the answer to a request. After a request that went out in
    // several packets, an answer damaged on the line (CRC mismatch,
    // inter-character time-out) is asked for again with CMD_NAK reason 1, at
    // most MaxResendRequests times in a row.
    bool ReceiveAnswer();

    // Takes the Capabilities reply in ReceiveBuffer: keeps it as
    // ScannerCapabilities and adopts its values. A MaxPacketSize below 12 is
    // refused and the previous value stays. Returns the values as received,
    // or nothing when the reply is too short to hold them.
    std::optional<CapabilitiesValues> TakeCapabilities();

    // Ends a run's state: forgets the Capabilities reply and the
    // multipacket flag.
    void EndRun();

    // Joins the chunks of array records that follow one another with the
    // same number, in a message laid out as ReceiveBuffer is. False (with
    // failureLine logged) on a record of an invalid kind or a record that
    // runs past the end; false with a line of its own when a record's first
    // chunk does not start at offset 0 or a chunk does not start where the
    // one before it ended.
    bool JoinArrayChunks(std::vector<std::uint8_t> &message, std::string_view failureLine);

private:
    bool SendControl(std::vector<std::uint8_t> message);
    bool CheckReceivedMessage();
    bool IsStrayDataPacket() const;

    // Multipacketing.
    bool SendClassicMultipacket(const std::vector<std::uint8_t> &message);
    bool WaitForPacket(std::string_view timeoutLine);
    bool ReceiveDataPacket(std::string_view line);
    bool ReceiveClassicMultipacket();
    bool ReceiveNewMultipacket();
    bool SendNewMultipacket(const std::vector<std::uint8_t> &message);
    // Sends packet `index` of the message and takes its answer. Answers that
    // come meanwhile and are not its own (late answers to other packets,
    // copies, answers left from an earlier message) are discarded with a line
    // each, and the answer of an earlier packet whose answer stands
    // provisional takes that answer's place. Each attempt waits the response
    // time-out from the time its packet went out, however many come. With
    // `answeredOnceMore`, the packet goes once more on the host's own
    // account, in one attempt: false only when a CMD_NAK ends the request,
    // and whether it took an answer is left there.
    bool SendNewDataPacket(std::vector<NewMultipacket> &packets, std::size_t index, bool *answeredOnceMore = nullptr);

    // What becomes of a message read while packet `waited` of a
    // new-multipacketing message waits for its answer (`waited` equal to the
    // number of packets: none waits, the last packet has had its answer).
    enum class AnswerFate {
        Taken,     // the waited packet's answer; anything but a Param Send is
                   // left to ClassifyReply
        Discarded, // another packet's answer, a copy or a stray
        Replaced,  // the own answer of a packet whose answer stood provisional
    };
    // Judges the Param Send in ReceiveBuffer by the packets it pairs with
    // (the records it lists) and by what this try of the message has had,
    // and keeps the account.
    AnswerFate JudgeAnswer(const std::vector<NewMultipacket> &packets, std::size_t waited);
    // The same for a Param Send.
    AnswerFate JudgeParamSend(const std::vector<NewMultipacket> &packets, std::size_t waited);
    // Reads and judges, with no packet waiting, what has come by now.
    // False when a CMD_NAK that ends the request comes.
    bool ReadWhatHasCome(const std::vector<NewMultipacket> &packets);
    // The same until the line has been quiet for the inter-character
    // time-out.
    bool ReadUntilQuiet(const std::vector<NewMultipacket> &packets);
    // Waits for one message for the data packets' response time-out from
    // `waitFrom`; a wait that fails counts as an answer lost, one that broke
    // off after its first byte as broken too.
    bool ReceiveInDataPacketWindow(std::int64_t waitFrom);
    // Whether the last receive that failed broke off after its first byte
    // (a message damaged or cut short), rather than finding nothing.
    bool ReceiveBrokeOff() const;
    // Reads and judges one message, with no packet waiting. False when it is
    // a CMD_NAK that ends the request.
    bool ReceiveListening(const std::vector<NewMultipacket> &packets);
    // Reads what has come, then reads on while an answer stands provisional,
    // until the response time-out from the last send of each such packet has
    // passed or every such answer has been replaced. False when a CMD_NAK
    // that ends the request comes meanwhile.
    bool ListenForProvisionalAnswers(const std::vector<NewMultipacket> &packets);
    // The response time-out of a data packet's answer.
    int DataPacketWindow() const;
    // How long past its time-out a wait goes on reading what has already
    // arrived: the line time of the largest packet.
    std::int64_t ReadingGrace() const;
    // Appends the payload of the packet in ReceiveBuffer to a message being
    // put back together.
    void AppendReceivedPayload(std::vector<std::uint8_t> &message) const;

    std::uint8_t expectedOpcode_ = 0;
    std::uint8_t expectedSubCode_ = 0;
    // What ClassifyReply last made of an answer.
    ReplyClass lastReply_ = ReplyClass::TryAgain;
    ReplyClass Classify(std::uint8_t opcode, std::uint8_t subCode);

    // A multipacket answer to the current request that broke off before its
    // data were complete: its data packet still on its way may come, and is
    // not the whole answer. Once one such packet has been refused, no more
    // of the answer comes unasked.
    struct BrokenAnswer {
        bool active = false;
        std::uint8_t opcode = 0;
        std::uint8_t subCode = 0;
        // The data its header announced (classic multipacketing).
        std::uint32_t total = 0;
        // Sent by new multipacketing: its header's total is not to be
        // trusted and its packets carry no number, so no packet of that kind
        // is the whole answer.
        bool unnumbered = false;
    };
    BrokenAnswer brokenAnswer_;

    // What the try of the new-multipacketing message under way has had of
    // each of its packets. The scanner answers every send of a packet that
    // reached it once, in the order the packets went out. An answer that
    // several packets could have brought
    // (one that lists nothing, or chunks of a record that several packets
    // carried) is a late one of another packet only when that packet has had
    // fewer answers than sends and the answer repeats its own; else it is the
    // waited packet's. What a packet takes decides only when it has its
    // answer and when it is sent again: the joined answer lists each record
    // sent that any answer of the message listed (answers_).
    struct PacketAccount {
        // When its sends went out, those that put a byte on the line: one
        // that failed before has no answer coming.
        std::vector<std::int64_t> sentAt;
        std::size_t attributed = 0; // answers taken as its own or known as late ones of its sends
        // Where the input stood when each of those sends was through: what
        // had arrived by then came before the scanner had the packet.
        std::vector<std::uint64_t> arrivedBySend;
        std::vector<std::uint8_t> answer; // the payload of the answer it took
        // Answers listing nothing that it took or that were known as late
        // ones of its sends.
        std::size_t emptyAnswers = 0;
        // Its answer lists nothing and may be a copy of another packet's
        // empty answer: the packet's own answer, when it lists records, takes
        // its place; when none comes, the packet is sent again, its own
        // answer having perhaps been lost.
        bool provisional = false;
        std::size_t Sends() const { return sentAt.size(); }
        bool Owes() const { return attributed < Sends(); }
        std::int64_t LastSentAt() const { return sentAt.empty() ? 0 : sentAt.back(); }
    };
    std::vector<PacketAccount> accounts_;
    // Param Sends listing nothing that came during the message.
    std::size_t emptyAnswers_ = 0;
    // Everything the scanner's Param Sends listed during the message, also
    // among the input thrown away.
    MessageAnswers answers_;
    // Whether the bytes thrown away from `from` on hold a CMD_NAK that ends
    // the request; it is logged as read, and left in ReceiveBuffer.
    bool DiscardedNakEndsRequest(std::size_t from);
    // The payload of the message under way; a later try is the same message
    // with the retransmission bit.
    std::vector<std::uint8_t> messageUnderWay_;
    // Whether the line has shown, in any try of the message under way,
    // anything an honest scanner on an honest line does not bring: a wait
    // for an answer that failed, a CMD_NAK of any reason, a send whose
    // handshake failed, a packet sent again after a failed attempt, a try of
    // the message after one that failed, a stray, an answer that was not the
    // waited packet's, more answers than sends, or input thrown away. Until
    // it has, the message owes the line its pace; once it has, an answer
    // listing nothing may be another send's, of this try or an earlier one,
    // and stands for a packet only once the packet's own answer has had its
    // time-out.
    bool troubleShown_ = false;
    bool TroubleShown() const { return troubleShown_ || InputDiscarded() != discardedAtMessageStart_; }
    // Marks the answer of every packet whose answer the joined answer keeps
    // and lists nothing as one that may be a copy.
    void HoldEmptyAnswersOpen(const std::vector<NewMultipacket> &packets);
    // Receives that broke off after their first byte: a message damaged or
    // cut short on the line.
    std::size_t brokenReceives_ = 0;
    std::size_t sendsInMessage_ = 0;   // sends that put a byte on the line
    std::size_t answersInMessage_ = 0; // Param Sends and CMD_NAKs read
    std::uint64_t discardedAtMessageStart_ = 0;
};
