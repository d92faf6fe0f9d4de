#pragma once

// The device side of SPCI, for tests and for trying the program without a
// scanner. It has its own frame codec and a bitwise CRC, written apart from
// the program's, so that one shared mistake cannot hide in both sides.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// CRC-16/USB computed bit by bit.
std::uint16_t BitwiseCrc16(const std::uint8_t *data, std::size_t length);

// A frame as it stands on the line: length field, type, opcode, sub-code,
// flags, packet number, payload, CRC.
Bytes Frame(std::uint8_t opcode, std::uint8_t subCode, std::uint8_t flags, std::uint16_t number, const Bytes &payload);
Bytes ControlHeader(std::uint8_t flags, std::uint16_t count, std::uint32_t total);
void Reseal(Bytes &frame); // recomputes the CRC after a change

enum class ParamSendHabit { AnswerEvery, SilentAfterFirst, RepeatFirstAnswer };

struct Settings {
    std::string Revision = "QV210";
    std::string Variant = "ABC";
    int StandardInterfacesLength = 80;
    int MaxPacketSize = 64;
    int ADFBufferSize = 256;
    int ADFCriteriaSize = 64;
    int ADFActionSize = 128;
    int MaxPacketCount = 400;
    // Supported requests as (opcode, sub-code).
    std::vector<std::pair<std::uint8_t, std::uint8_t>> Supported = {
        {0x03, 0xFF}, {0x04, 0x02}, {0x04, 0x01}, {0x08, 0x01}, {0x03, 0x11}};
    // Long answers by new multipacketing instead of the classic scheme.
    bool NewMultipacketing = false;
    // Parameter numbers (first two bytes of a record) the scanner does not
    // store; they are left out of its answer too.
    std::set<unsigned> RefusedParameters;
    // Paces the pseudo-terminal as a serial line of this many baud (ten bits
    // a byte): a frame from the host counts as arrived one byte time per
    // byte after its first byte, and each byte sent leaves one byte time
    // after the one before. 0: as fast as the pseudo-terminal goes.
    int PaceBaud = 0;
    // Answers a chunk of an array record with every chunk of that record it
    // holds so far, each with its own head at its own offset, instead of
    // with the record as it now stands from offset 0.
    bool EchoEveryChunkHeld = false;
    // What the scanner does once it has answered its first Param Send: go
    // on answering, answer no packet more, or answer no packet more but send
    // that one answer again every RepeatPeriodMs, for longer than any write
    // lasts.
    ParamSendHabit ParamSends = ParamSendHabit::AnswerEvery;
    int RepeatPeriodMs = 19000;
    // A message that comes while a multipacket answer waits for its
    // acknowledgements is answered once that answer is done, unless it asks
    // again for a message still to be answered or the answer's first packet
    // never went out: the host gave the answer up, and the message replaces
    // it. Answering in order, however late, it waits also then; a host that
    // never acknowledges the answer (it threw the header away) holds the
    // scanner.
    bool AnswersInOrder = false;
    // Answers a chunk of the Standard Interfaces or the ADF block after which
    // more of the block follows (by the sizes its Capabilities reply gives)
    // with a Param Send that lists nothing; the answer to the block's last
    // chunk lists the block.
    bool EmptyAnswerToUnfinishedChunk = false;
    // Sends each answer to a Param Send that fits one packet twice, the copy
    // this many ms after the first went out, as a line that duplicates a
    // packet would; below 0, once. A fault set for the answer goes first.
    int ParamSendAnswerCopyMs = -1;
    // The copy comes ParamSendAnswerCopyMs after the scanner's next packet
    // instead, held back on the line past the next answer.
    bool CopyAfterNextPacket = false;
    // Answers the n-th Param Send the scanner gets (from 1) with CMD_NAK 6
    // instead of its answer, once; 0, none.
    int NakParamSend = 0;
};

// What the scanner does to the next packet it sends.
enum class FaultKind {
    None,
    Silent,         // the packet is not sent
    Late,           // sent after Value ms
    AfterLast,      // sent Value ms after the scanner's packet before it went
                    // out, however soon the host's packet came: a scanner that
                    // answers packets in order, once for each it received
    CorruptCrc,     // last byte flipped
    Nak,            // a CMD_NAK with reason Value instead of the answer
    Cut,            // only the first Value bytes (half when 0)
    LyingLength,    // length field says Value (below the header when 0)
    AbsurdTotal,    // an MPCH announcing a total no message can have
    WrongNumber,    // packet number one too high
    ShortPayload,   // payload cut to Value bytes, CRC made right
    EmptyMore,      // Value empty data packets that ask for more come first,
                    // each waiting for its acknowledgement
    Twice,          // sent, then a copy of it Value ms after it went out
    TwiceAfterNext, // sent, then a copy of it Value ms after the scanner's
                    // next packet went out: a copy that the line holds
                    // back past the next answer
    StaleFirst,     // first a Param Send listing Records, an answer left from
                    // an earlier message, then the packet Value ms after it
};

struct Fault {
    Fault() = default;
    Fault(FaultKind kind, int value = 0, Bytes records = {}) : Kind(kind), Value(value), Records(std::move(records)) {}
    FaultKind Kind = FaultKind::None;
    int Value = 0;
    Bytes Records; // of the stale answer (StaleFirst)
};

struct Output {
    int DelayMs = 0;
    // DelayMs counts from the time the scanner's output before this one went
    // out, not from the packet this one answers.
    bool AfterLastSent = false;
    Bytes Data;
};

// A demo parameter image: byte and word records and a Standard Interfaces
// block of the given length.
Bytes DemoImage(int standardInterfacesLength);

// The scanner's protocol engine: bytes from the host in, bytes to the host
// out. Not thread-safe on its own.
class Engine {
public:
    explicit Engine(Settings settings = {});

    std::vector<Output> Feed(const std::uint8_t *data, std::size_t length);
    std::vector<Output> Feed(const Bytes &data) { return Feed(data.data(), data.size()); }

    // Faults for the next packets the scanner sends, in order (a None keeps
    // a packet as it is).
    void AddFault(Fault fault) { faults_.push_back(fault); }
    void ClearFaults()
    {
        faults_.clear();
        answerFaults_.clear();
    }
    // A fault for the first packet of the n-th message the scanner answers
    // (from 1), in place of the next of the faults above; it counts every
    // message answered from now on.
    void AddAnswerFault(std::size_t answer, Fault fault) { answerFaults_[answered_ + answer] = fault; }

    Settings &Config() { return settings_; }
    Bytes CurrentImage;
    Bytes DefaultImage;
    // Every intact packet from the host, as it came.
    std::vector<Bytes> Received;
    // Set whenever the image changes.
    bool ImageChanged = false;

    bool SaveState(const std::string &path) const;
    bool LoadState(const std::string &path);

private:
    void HandlePacket(const Bytes &packet, std::vector<Output> &out);
    void HandleMessage(std::uint8_t opcode, std::uint8_t subCode, const Bytes &payload, std::vector<Output> &out);
    void Answer(std::uint8_t opcode, std::uint8_t subCode, const Bytes &payload, std::vector<Output> &out);
    void Emit(Bytes packet, std::vector<Output> &out);
    // Forgets the multipacket answer under way: nothing more of it is sent.
    void DropAnswer();
    Bytes StoreRecords(const Bytes &records);
    std::vector<Bytes> SplitRecords(std::uint8_t opcode, std::uint8_t subCode, const Bytes &payload) const;

    Settings settings_;
    std::deque<Fault> faults_;
    Bytes input_;

    // The host's classic multipacket message being received.
    bool receiving_ = false;
    unsigned expectedNumber_ = 0;
    unsigned count_ = 0;
    std::uint32_t total_ = 0;
    std::uint8_t messageOpcode_ = 0;
    std::uint8_t messageSubCode_ = 0;
    Bytes message_;

    // The scanner's own multipacket answer: packets waiting for the host's
    // acknowledgement, and the last packet sent (for a resend request).
    std::deque<Bytes> pending_;
    bool awaitingAck_ = false;
    // Empty packets still to come before the pending ones.
    int emptyPackets_ = 0;
    Bytes emptyPacket_;
    Bytes lastSent_;
    // A packet of the answer under way has gone out.
    bool answerStarted_ = false;

    // The chunks of each array record held so far, by record number: offset
    // and data length.
    std::map<unsigned, std::map<std::size_t, std::size_t>> heldChunks_;
    // The data length the scanner holds for an array record of this number:
    // the sizes of its Capabilities reply; 0 for any other record.
    std::size_t BlockCapacity(unsigned number) const;
    // A copy of a packet sent, waiting for the scanner's next packet to go
    // out after it (TwiceAfterNext), and its delay.
    std::optional<Output> heldCopy_;
    // The first Param Send has been answered, and the scanner's habit says
    // no packet more is.
    bool fallenSilent_ = false;

    // Messages answered so far, the faults for the first packet of later
    // answers by their number, and the one for the answer under way.
    std::size_t answered_ = 0;
    // Param Sends received so far (NakParamSend).
    int paramSends_ = 0;
    std::map<std::size_t, Fault> answerFaults_;
    std::optional<Fault> answerFault_;
    // The message answered last, and those that came while its answer in
    // several packets was under way.
    struct Message {
        std::uint8_t opcode = 0;
        std::uint8_t subCode = 0;
        Bytes payload;
        bool operator==(const Message &) const = default;
    };
    Message answering_;
    std::deque<Message> waiting_;
    void AnswerWaiting(std::vector<Output> &out);
};

// The engine on the master side of a pseudo-terminal, served by a thread.
class PtySimulator {
public:
    explicit PtySimulator(Settings settings = {});
    ~PtySimulator();

    // Opens the pseudo-terminal and starts serving. False when no
    // pseudo-terminal could be had.
    bool Start();
    void Stop();
    const std::string &SlavePath() const { return slavePath_; }

    // Keeps the image in this file across runs of the simulator.
    void SetStateFile(const std::string &path) { statePath_ = path; }

    // Runs f on the engine while the server is held off.
    template <typename F> auto WithEngine(F f)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(engine_);
    }

private:
    void Serve();

    Engine engine_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string statePath_;
};

} // namespace sim
