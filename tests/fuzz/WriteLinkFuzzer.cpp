// A write of the current values by new multipacketing, through the write
// cycle as the program runs it, against an honest scanner: it answers every
// send of a data packet it receives exactly once, with the records it stored
// (or with a CMD_NAK, having stored them), within the response time-out.
// Beside those answers the input adds what a line and a scanner add: an
// answer lost on the line, an answer held past the time-out (the host's
// resend is answered as well), a copy of an answer right after it or up to
// 300 ms later, CMD_ACKs that answer nothing, sends that never go out (CTS
// withheld: the scanner receives nothing and owes nothing), and answers the
// scanner did not give in this write (stale answers listing a packet's
// records, empty answers). Nothing stops at a try's end: what is on its way
// when the host flushes and starts the next try of the message arrives in
// that try, as on a real line. Everything runs in memory on a clock that
// moves only when the link waits; both directions of the line take the time
// 9600 baud gives their bytes, so the scanner sees a packet only once the
// host has sent all of it.
//
// What must hold:
//  1. A scanner that answers honestly is never refused: unless CMD_NAKs and
//     the attempts the line spoiled may end all three tries, the write
//     succeeds.
//  2. A write reports every record stored only when the scanner stored every
//     record.
//  3. The report says exactly which records the scanner stored.
//  4. No wait for an answer outlasts the response time-out from its send
//     (and the line time of the answer being read), and the whole write ends
//     within the time three tries may take, each with every packet's three
//     attempts and three more for a packet whose answer may be a copy.
//     Where the line adds nothing (no answer copied, stray, lost, delayed or
//     held past the time-out, no CMD_NAK, no CMD_ACK, no CTS withheld, no
//     repeating scanner, no packet cut by a flush), the write ends at the
//     line's pace whatever the scanner stores: within the line time of its
//     requests, packets and answers, the write cycle's own pauses, one more
//     send of each packet whose answer may be a copy (an empty answer the
//     joined answer keeps, after another packet's empty answer) with its
//     answer and one wait for a quiet line before those sends, and a margin
//     shorter than any further wait for a quiet line or a time-out.
// A scanner that answers some sends and then only repeats an old answer is
// a mode of its own: its write must fail, within the same bound.
//
// The line never takes the answers of two sends of a packet in a row (lost,
// or held past the time-out): without that bound no host could tell a copy
// of an empty answer, its own answer lost every time, from its own answer
// listing nothing, however often it sent the packet again. Within it, 2 and
// 3 are judged in every run whatever the pairing did: whatever copies, late
// and lost answers, CMD_ACKs, CMD_NAKs, unsent sends and tries come, an
// honest scanner lists every record it stored in an answer the host can
// have, and lists no other. They are left unjudged only where no host can
// decide:
//  - A stray lists a record the scanner did not store (an answer left from a
//    write that stored it): it cannot be told from the answer of a scanner
//    that stored it.
//  - An answer the scanner did not give in this write (one that repeats no
//    answer given before it) could be the awaited packet's (it lists no
//    record the packet did not carry), lists other records than the
//    packet's own answer, and comes after the packet was sent and before
//    that answer: nothing tells the host that another answer is still to
//    come. Nor can a host tell such an answer that comes during or after a
//    packet's resend, while an earlier send of it still has its answer to
//    come, from that late answer; nor an own answer that lists nothing,
//    after another empty answer came, from a copy of that one when such an
//    answer listing records the packet carried follows it within the
//    time-out. An answer that had come whole before the host had sent the
//    whole packet is never that packet's answer, and copies of answers the
//    scanner gave are told apart by what they repeat, except:
//  - Before the line has shown anything (a CMD_NAK or CMD_ACK, a stray or
//    an answer held past its time-out that lists records not taken for the
//    waiting packet's, a response time-out, a send given up for want of
//    CTS, more answers than sends), an answer listing nothing that is not a
//    packet's own comes after the packet's last send, none of its own
//    answers has come within its time-out while the host read (its own
//    answers lost, or late), and the line shows nothing until the host has
//    stopped reading or that time-out has passed. A host that costs an
//    honest scanner on an honest line no time takes it for the scanner's
//    refusal, as it must the honest answer it looks like. Two copies of an
//    earlier empty answer, each coming as the scanner's own answer would,
//    one for the packet's send and one for its send once more, with its own
//    answers coming later, are such a case. Only 3 is left unjudged there,
//    and only for the records that packet carried.
//  - A busy line holds an answer back past its time-out behind other
//    packets after the answer to the send before it was lost or late: the
//    bound above is broken by the line's own traffic, and 3 is left
//    unjudged for the records that packet carried.
//  - The host flushes its input before every try: a packet on its way then
//    loses its first bytes, and its rest, read as the start of a packet,
//    garbles what comes after it, which may hide any answer. After such a
//    cut 2 and 3 are judged only while every answer came whole.
// 1 is judged where 2 and 3 are, except after a cut, and except where the
// CMD_NAKs and the attempts the line spoiled may have ended every try: a
// try ends when one packet's three attempts fail, a send that never went out
// and a CMD_ACK or a stray CMD_NAK 1 taken for the answer spoil one attempt
// each, a lost answer
// or one held past the time-out two (its own, and the one whose answer the
// host may take for it), and unsent sends alone end a try only where three
// of its sends in a row are withheld. A wait that reads the rest of a cut
// packet may last as long as a packet of the greatest length takes to read.
//
// Input: a header of HeaderSize bytes, then, for every data packet the
// scanner receives, in order, its script: a flag byte, a delay byte, a byte
// of more choices and a byte for each stray answer when the flags ask for
// them. When the input runs out the scanner answers every further packet at
// once and adds nothing.
//   header 0: bits 0-1 the response time-out (20, 10, 3, 1 s); bit 2 the
//             repeating scanner; bits 3-7 its period (500 ms + 100 ms each)
//   header 1: MaxPacketSize, 20 + value % 109
//   header 2: byte records, value % 9
//   header 3: word records, value % 6
//   header 4: the long array record's data: between one chunk and a byte
//             and three chunks and a byte
//   header 5: the second array record's data (none when value % 3 is 0)
//   header 6-7: a bit for each record of the image, in order: 1 when the
//             scanner does not store it
//   header 8: bits 0-3 where the long array record stands among the byte
//             and word records, bits 4-7 where the second one does
//   header 9: bits 0-1 the answer to a chunk that more of its record
//             follows: empty, the chunk, every chunk held, the record so far
//             from offset 0; bit 2 the answer to a record's last chunk:
//             the record from offset 0, every chunk held; bits 3-4 the
//             array records' numbers; bits 5-7 the sends the repeating
//             scanner answers before it falls silent
//   header 10: a bit for each byte or word record: 1 puts a word record in
//             its place
//   header 11-12: a bit for each of the first 16 data packet sends of a
//             try: 1 withholds CTS, so that the send never goes out
//   header 13: bit 0 the CMD_ACKs that answer nothing come as CMD_NAKs
//             that ask for the packet again, which the scanner never sent
//   packet flags: bits 0-1 the answer's delay: none, 4 ms for each unit of
//             the delay byte, a share of the time-out, past the time-out;
//             bit 2 a CMD_NAK instead of the answer; bit 3 a byte of more
//             choices follows; bit 4 the answer comes twice; bits 5 and 6 a
//             stray answer each; bit 7 the answer is lost
//   more choices: bits 0-1 the CMD_NAK's reason: 6, 4, 5, 6; bits 2-5 how
//             long after the answer its copy comes, 20 ms each; bit 6 a
//             CMD_ACK (or a stray CMD_NAK 1, by header 13) as the scanner
//             has the packet, bit 7 one half-way to the answer
//   stray byte: bits 0-1 a copy of an earlier answer, a stale answer for a
//             packet of the message as the scanner stores it, an empty
//             answer, a stale answer listing every record of a packet;
//             bits 2-3 when: while the host still sends its packet, before
//             the answer (bits 4-7 sixteenths of its delay after the send),
//             right after it, 50 ms and more after it; bits 4-7 which
//             earlier answer or which packet
#include "FuzzCheck.h"
#include "ScriptedPort.h"

#include "comm/core/ErrorLog.h"
#include "comm/core/NewMultipacketCut.h"
#include "comm/core/ScannerCycles.h"
#include "comm/core/SpciLink.h"
#include "comm/core/SpciPackets.h"
#include "comm/core/WriteReport.h"
#include "records/core/ImageRecords.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <streambuf>
#include <string>
#include <utility>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t HeaderSize = 14;
constexpr int Tries = 3;    // the write cycle's attempts of the whole message
constexpr int Attempts = 3; // each data packet's attempts within a try
// How far the clock leaps when the host polls while nothing is on its way
// in either direction; it never leaps past the next byte.
constexpr std::int64_t LeapMs = 100;
// The time-out the link waits for a quiet line after a failed receive.
constexpr std::int64_t QuietMs = SpciPacketLayer::InterCharacterTimeout;
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max() / 4;
// Answers held past the time-out in one write: a scanner that answers every
// send late is a silent one.
constexpr int MaxLateAnswers = 2;
// Stray or repeated answers beside the honest ones in one write, beyond one
// for each packet of the message.
constexpr int MoreExtras = 3;

const char ResponseTimeoutLine[] = "Response Timeout has occured!!";

// What the host adds to the line time of a write on a line that adds
// nothing. The write cycle pauses 25 ms after each step it finishes and
// before each step it starts: after the Init SPCI, before and after the
// Revision Request, before and after the Param Send.
constexpr std::int64_t CyclePausesMs = 5 * 25;
// Each exchange beside its line time: the 2 ms the host waits once its
// transmit queue is empty, and the byte's time the scanner takes before it
// answers. The clock never leaps past the next byte, so a poll adds
// nothing.
constexpr std::int64_t ExchangeSlackMs = 3;
// What the bound leaves over beyond those: less than the wait for a quiet
// line and far less than the shortest response time-out, either of which
// a write on such a line never needs.
constexpr std::int64_t PaceMarginMs = 50;

// Ten bits a byte at 9600 baud: when byte i of a packet has come, and how
// long a packet of n bytes takes.
std::int64_t ByteOffsetMs(std::size_t i)
{
    return static_cast<std::int64_t>(i) * 10000 / 9600;
}
std::int64_t LineMs(std::size_t n)
{
    return (static_cast<std::int64_t>(n) * 10000 + 9599) / 9600;
}

Bytes Frame(std::uint8_t opcode, std::uint8_t subCode, const Bytes &payload)
{
    Bytes frame = BuildSPCIPacket(opcode, subCode, 0, 1, payload);
    StampCrc(frame);
    return frame;
}

Bytes PayloadOfFrame(const Bytes &frame)
{
    return Bytes(frame.begin() + SPCIPacket::PayloadOffset, frame.end() - SPCIPacket::CrcSize);
}

// The records a packet of the host's carried: the numbers of its byte and
// word records and its chunk, if it carried one.
struct Carried {
    std::vector<int> numbers;
    bool hasChunk = false;
    int chunkNumber = 0;
    std::size_t chunkStart = 0;
    std::size_t chunkEnd = 0;
};

Carried CarriedBy(const Bytes &packet)
{
    Carried carried;
    const std::size_t length = std::min(PacketLength(packet), packet.size());
    for (std::size_t at = SPCIPacket::PayloadOffset; at < length;) {
        const RecordSpan record = NextRecord(packet.data(), length, at);
        if (record.kind == RecordKind::Invalid || !record.whole)
            break;
        const int number = ReadRecordNumber(&packet[at]);
        if (record.kind == RecordKind::Array) {
            carried.hasChunk = true;
            carried.chunkNumber = number;
            carried.chunkStart = ReadWord(&packet[at + ArrayOffsetAt]);
            carried.chunkEnd = carried.chunkStart + record.size - ArrayRecordHeadSize;
        } else {
            carried.numbers.push_back(number);
        }
        at += record.size;
    }
    return carried;
}

// Whether a scanner could have given this answer to the packet: it lists no
// record the packet did not carry. An array record must be of the packet's
// chunk's number; of the array records of that number that follow one
// another, one must reach into the chunk's data (a record without data
// reaches into every chunk), as every answer a scanner gives to a chunk
// holds it. An empty answer could answer any packet.
bool CouldAnswer(const Bytes &answer, const Bytes &packet)
{
    const Carried carried = CarriedBy(packet);
    bool inGroup = false;
    bool groupReaches = false;
    for (std::size_t at = 0; at < answer.size();) {
        const RecordSpan record = NextRecord(answer.data(), answer.size(), at);
        if (record.kind == RecordKind::Invalid || !record.whole)
            return false;
        const int number = ReadRecordNumber(&answer[at]);
        if (record.kind != RecordKind::Array) {
            if (inGroup && !groupReaches)
                return false;
            inGroup = false;
            if (std::find(carried.numbers.begin(), carried.numbers.end(), number) == carried.numbers.end())
                return false;
        } else {
            if (!carried.hasChunk || number != carried.chunkNumber)
                return false;
            const std::size_t start = ReadWord(&answer[at + ArrayOffsetAt]);
            const std::size_t end = start + record.size - ArrayRecordHeadSize;
            const bool reaches = start == end || (start < carried.chunkEnd && carried.chunkStart < end);
            groupReaches = (inGroup && groupReaches) || reaches;
            inGroup = true;
        }
        at += record.size;
    }
    return !inGroup || groupReaches;
}

// The image the write sends and what the scanner does with each record.
struct ImageRecordInfo {
    std::size_t at = 0;
    std::size_t size = 0;
    int number = 0;
    bool stored = true;
};

struct Image {
    Bytes bytes;
    std::vector<ImageRecordInfo> records;

    const ImageRecordInfo *Find(int number) const
    {
        for (const ImageRecordInfo &record : records)
            if (record.number == number)
                return &record;
        return nullptr;
    }
};

Bytes ArrayRecord(int number, std::size_t length)
{
    Bytes record = {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF), 0, 0, 0, 0};
    WriteWord(&record[ArrayLengthAt], static_cast<unsigned>(length));
    for (std::size_t i = 0; i < length; ++i)
        record.push_back(static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(number)));
    return record;
}

Image BuildImage(const std::uint8_t *header, std::size_t maxPacketSize)
{
    const std::size_t chunk = maxPacketSize - 16;
    const int byteRecords = header[2] % 9;
    const int wordRecords = header[3] % 6;
    const int total = byteRecords + wordRecords;
    std::vector<Bytes> records;
    int bytesMade = 0;
    int wordsMade = 0;
    for (int i = 0; i < total; ++i) {
        const bool word = wordsMade < wordRecords && (((header[10] >> (i % 8)) & 1) || bytesMade == byteRecords);
        if (word) {
            records.push_back({0x41, static_cast<std::uint8_t>(0x20 + wordsMade), static_cast<std::uint8_t>(i),
                               static_cast<std::uint8_t>(0x80 + i)});
            ++wordsMade;
        } else {
            records.push_back({0x00, static_cast<std::uint8_t>(0x10 + bytesMade), static_cast<std::uint8_t>(0x30 + i)});
            ++bytesMade;
        }
    }
    static const int arrayNumbers[] = {0x2030, StandardInterfacesRecordNumber, ADFRecordNumber, 0x2031};
    const int longNumber = arrayNumbers[header[9] >> 3 & 3];
    const int shortNumber = arrayNumbers[((header[9] >> 3) + 1) & 3];
    // The long record takes from two to four chunks.
    const std::size_t longLength = chunk + 1 + header[4] % (2 * chunk + 1);
    records.insert(records.begin() + (header[8] & 0x0F) % (records.size() + 1), ArrayRecord(longNumber, longLength));
    if (header[5] % 3 != 0) {
        const std::size_t shortLength = 1 + (header[5] >> 2) % (chunk + 8);
        records.insert(records.begin() + (header[8] >> 4) % (records.size() + 1),
                       ArrayRecord(shortNumber, shortLength));
    }

    Image image;
    const unsigned refused = header[6] | static_cast<unsigned>(header[7]) << 8;
    for (std::size_t i = 0; i < records.size(); ++i) {
        ImageRecordInfo info;
        info.at = image.bytes.size();
        info.size = records[i].size();
        info.number = ReadRecordNumber(records[i].data());
        info.stored = ((refused >> i) & 1) == 0;
        image.records.push_back(info);
        image.bytes.insert(image.bytes.end(), records[i].begin(), records[i].end());
    }
    return image;
}

// A packet of the scanner's on its way to the host.
enum class Origin {
    Setup,  // the answers before the Param Send
    Answer, // the answer to a send of a data packet
    Nak,    // a CMD_NAK in place of that answer
    Late,   // that answer, held past the time-out
    Stray,  // a stray or repeated answer beside the honest ones, or a copy
    Repeat, // the repeating scanner's old answer
};

const char *OriginName(Origin origin)
{
    switch (origin) {
    case Origin::Setup:
        return "setup";
    case Origin::Answer:
        return "answer";
    case Origin::Nak:
        return "CMD_NAK";
    case Origin::Late:
        return "late answer";
    case Origin::Stray:
        return "stray";
    case Origin::Repeat:
        return "repeat";
    }
    return "?";
}

struct Arrival {
    std::int64_t wanted = 0;
    std::int64_t begin = -1; // when its first byte came; -1 if it never began
    Bytes frame;
    Origin origin = Origin::Setup;
    int send = -1; // the send it answers (Answer, Nak, Late)
    // A stray that lists a record the scanner did not store.
    bool lies = false;
    std::size_t taken = 0; // bytes of it the host has read or thrown away
    // When the host first read or threw away a byte of it; -1 if never.
    std::int64_t firstTakenAt = -1;
    // When the host's flush before a send last took bytes of it and left the
    // rest, still on its way, to be read as the start of a packet; -1 if
    // never. A rest may be cut again by the flush before a later send.
    std::int64_t cutAt = -1;
    // When the host first read from the rest each cut left.
    std::vector<std::int64_t> restReads;
    bool restUnread = false;
    bool IsParamSend() const { return frame[SPCIPacket::OpcodeOffset] == OpParamSend; }
    Bytes Payload() const { return PayloadOfFrame(frame); }
};

struct HostSend {
    std::int64_t start = 0;
    std::int64_t done = 0; // the scanner has all of it
    Bytes bytes;
    int packet = -1; // the data packet of the message it is, or -1
    int answer = -1; // the arrival that answers it, or -1
};

// A line of the link's log that tells of a wait: a packet received, or a
// response time-out.
struct WaitEnd {
    std::int64_t at;
    bool timeout;
};

struct Settings {
    int timeout = 20000;
    bool repeating = false;
    int repeatPeriod = 500;
    std::size_t maxPacketSize = 20;
    int chunkStyle = 0;
    int lastChunkStyle = 0;
    int answeredBeforeSilence = 1;
    // A bit for each data packet send of a try, counted from the try's
    // start: 1 withholds CTS from it, so that it never goes out.
    unsigned ctsWithheld = 0;
    // The messages that answer nothing come as CMD_NAKs that ask for the
    // packet again instead of as CMD_ACKs: the host sends the packet again,
    // and the scanner answers every send.
    bool strayNaks = false;
};

class ScriptedScanner : public LinkClock {
public:
    ScriptedScanner(const Settings &settings, const Image &image, const NewMultipacketCut &cut,
                    fuzz::InputReader &script)
        : settings(settings), image(image), cut(cut), script(script)
    {
        fuzz::BindScriptedPort(port, *this);
        port.BaudRate = 9600;
        SerialPortOperations &ops = port.Operations;
        ops.SetRts = [](SerialPort *p, bool on) {
            ScriptedScanner &self = Self(p);
            if (on && !self.rts)
                self.RtsRaised();
            if (!on && self.ctsWithheld)
                self.ctsGivenUp.push_back(self.now);
            if (!on)
                self.ctsWithheld = false;
            self.rts = on;
            return 0;
        };
        ops.ModemStatus = [](SerialPort *p) { return ModemDsr | (Self(p).rts && !Self(p).ctsWithheld ? ModemCts : 0); };
        ops.TxCount = [](SerialPort *p) { return Self(p).TxCount(); };
    }

    SerialPort *Port() { return &port; }
    int Timeout() const { return settings.timeout; }

    // The cycle starts a try of the message: its sends are counted afresh.
    void TryStarts()
    {
        inTry = true;
        sendsInTry = 0;
    }

    std::int64_t NowMs() override { return now; }
    void SleepMs(int milliseconds) override { Advance(milliseconds); }
    void Pause() override { Advance(1); }

    // A hard stop for a write that would go on for ever, and how much later
    // it comes for each packet the host's flush cut in two.
    std::int64_t hardLimit = Never;
    std::int64_t perCut = 0;

    std::vector<HostSend> sends;
    std::vector<Arrival> arrivals;
    std::vector<WaitEnd> waitEnds;
    int naks = 0;
    int lates = 0;
    int losts = 0;
    int acks = 0; // CMD_ACKs and CMD_NAKs that answer nothing
    int ctsFailures = 0;
    // When the host gave up each send whose CTS was withheld.
    std::vector<std::int64_t> ctsGivenUp;
    int extras = 0;
    int cuts = 0;
    // Answers and CMD_NAKs the scanner gives later than at once.
    int delays = 0;
    bool lastUseWasWrite = false;
    // The bytes the host has thrown away unread so far, and their count at
    // its last send.
    std::function<std::uint64_t()> inputDiscarded;
    std::uint64_t discardedAtLastWrite = 0;
    // Every packet the host logged as received, as its log shows it.
    std::set<std::string> receivedDumps;
    std::int64_t now = 1000;
    // When the host last looked at its input: what began to arrive after it
    // never reached the host.
    std::int64_t lastLookAt = 0;

private:
    template <typename Device> friend void fuzz::BindScriptedPort(SerialPort &, Device &);
    static ScriptedScanner &Self(SerialPort *p) { return *static_cast<ScriptedScanner *>(p->DriverData); }

    void Advance(std::int64_t milliseconds)
    {
        Pump();
        // Only a poll leaps: a sleep of a length of its own is a pause the
        // host chose.
        std::int64_t step = milliseconds;
        const std::int64_t next = NextEvent();
        // Soon after the host took bytes it may be timing a gap inside a
        // packet, which a leap would jump over: it polls a millisecond at a
        // time then, as on a real line.
        const bool timingAGap = now < lastReadAt + QuietMs + LeapMs;
        if (milliseconds <= 1 && next > now + milliseconds && !timingAGap)
            step = std::min(LeapMs, next - now);
        now += step;
        Pump();
        FUZZ_CHECK(now <= hardLimit + cuts * perCut, "the write goes on far past every time-out");
    }

    // The earliest moment something changes on the line.
    std::int64_t NextEvent() const
    {
        std::int64_t next = Never;
        if (txUntil > now)
            next = txUntil;
        if (!pending.empty())
            next = std::min(next, std::max(pending.begin()->first, lineFree));
        for (std::size_t i = arrived; i < rx.size(); ++i) {
            if (rx[i].at > now) {
                next = std::min(next, rx[i].at);
                break;
            }
        }
        if (nextRepeat < Never)
            next = std::min(next, std::max(nextRepeat, lineFree));
        return std::max(next, now + 1);
    }

    // Puts on the line every packet whose time has come (the line carries
    // one packet after another), and counts the bytes that have come.
    void Pump()
    {
        for (;;) {
            if (nextRepeat < Never && std::max(nextRepeat, lineFree) <= now &&
                (pending.empty() || nextRepeat < pending.begin()->first)) {
                Schedule(repeated, Origin::Repeat, -1, nextRepeat);
                nextRepeat += settings.repeatPeriod;
            }
            if (pending.empty())
                break;
            const std::int64_t begin = std::max(pending.begin()->first, lineFree);
            if (begin > now)
                break;
            const int index = pending.begin()->second;
            Arrival &arrival = arrivals[static_cast<std::size_t>(index)];
            pending.erase(pending.begin());
            arrival.begin = begin;
            for (std::size_t i = 0; i < arrival.frame.size(); ++i)
                rx.push_back({begin + ByteOffsetMs(i), arrival.frame[i], index});
            lineFree = begin + LineMs(arrival.frame.size());
        }
        while (arrived < rx.size() && rx[arrived].at <= now)
            ++arrived;
    }

    int Schedule(const Bytes &frame, Origin origin, int send, std::int64_t wanted)
    {
        Arrival arrival;
        arrival.wanted = wanted;
        arrival.frame = frame;
        arrival.origin = origin;
        arrival.send = send;
        arrivals.push_back(std::move(arrival));
        const int index = static_cast<int>(arrivals.size()) - 1;
        pending.emplace(wanted, index);
        return index;
    }

    // The host asks to send; withheld, CTS stays off until it gives up.
    void RtsRaised()
    {
        if (!inTry)
            return;
        const int index = sendsInTry++;
        if (index < 16 && ((settings.ctsWithheld >> index) & 1)) {
            ctsWithheld = true;
            ++ctsFailures;
        }
    }

    long TxCount() const
    {
        if (txUntil <= now)
            return 0;
        return static_cast<long>((txUntil - now) * 9600 / 10000) + 1;
    }

    long Available()
    {
        Pump();
        lastLookAt = now;
        return static_cast<long>(arrived);
    }

    int Read(void *buffer, long count)
    {
        Pump();
        lastLookAt = now;
        auto *bytes = static_cast<std::uint8_t *>(buffer);
        port.ByteCount = 0;
        while (port.ByteCount < count && !rx.empty() && rx.front().at <= now) {
            bytes[port.ByteCount++] = rx.front().value;
            Arrival &arrival = arrivals[static_cast<std::size_t>(rx.front().arrival)];
            if (arrival.restUnread) {
                arrival.restReads.push_back(now);
                arrival.restUnread = false;
            }
            if (arrival.taken == 0)
                arrival.firstTakenAt = now;
            ++arrival.taken;
            rx.pop_front();
            arrived = arrived > 0 ? arrived - 1 : 0;
        }
        if (port.ByteCount == 0)
            return SerialPortNothingRead;
        lastUseWasWrite = false;
        lastReadAt = now;
        return 0;
    }

    int Write(const void *data, long count)
    {
        Pump();
        const auto *bytes = static_cast<const std::uint8_t *>(data);
        // The host flushes its input before every send. A packet on its way
        // then loses the bytes that had come, and the rest is read as the
        // start of another.
        const std::uint64_t discarded = inputDiscarded ? inputDiscarded() : 0;
        const bool flushed = discarded != discardedAtLastWrite;
        discardedAtLastWrite = discarded;
        for (Arrival &arrival : arrivals) {
            if (flushed && arrival.taken > 0 && arrival.taken < arrival.frame.size() && arrival.cutAt < now) {
                arrival.cutAt = now;
                arrival.restUnread = true;
                ++cuts;
            }
        }
        HostSend send;
        send.start = now;
        send.done = now + LineMs(static_cast<std::size_t>(count));
        send.bytes.assign(bytes, bytes + count);
        txUntil = send.done;
        port.ByteCount = count;
        lastUseWasWrite = true;
        sends.push_back(send);
        Receive(static_cast<int>(sends.size()) - 1);
        return 0;
    }

    // The scanner has the host's packet once its last byte is through.
    void Receive(int index)
    {
        HostSend &send = sends[static_cast<std::size_t>(index)];
        const Bytes &packet = send.bytes;
        if (packet.size() < SPCIPacket::HeaderSize + SPCIPacket::CrcSize)
            return;
        const std::uint8_t opcode = packet[SPCIPacket::OpcodeOffset];
        const std::uint8_t subCode = packet[SPCIPacket::SubCodeOffset];
        if (opcode == OpInitSPCI && subCode == SubInitSPCI) {
            Schedule(CapabilitiesReply(), Origin::Setup, index, send.done);
        } else if (opcode == OpRevisionRequest && subCode == SubRevisionRequest) {
            const std::string revision = "SLX40ABC";
            Schedule(Frame(OpReplyRevision, SubReplyRevision, Bytes(revision.begin(), revision.end())), Origin::Setup,
                     index, send.done);
        } else if (opcode == OpParamSend && subCode == SubParamSend) {
            send.packet = PacketOfTheMessage(packet);
            FUZZ_CHECK(send.packet >= 0, "every data packet the host sends is one of the message's packets");
            AnswerDataPacket(index);
        }
    }

    Bytes CapabilitiesReply() const
    {
        // Standard Interfaces length 80, no ADF buffer, up to 400 packets;
        // Revision Request and Param Send supported.
        Bytes payload(5, 0);
        payload.push_back(80);
        const unsigned words[] = {static_cast<unsigned>(settings.maxPacketSize), 0, 0, 0, 400};
        for (unsigned word : words) {
            payload.push_back(static_cast<std::uint8_t>(word & 0xFF));
            payload.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        payload.insert(payload.end(), {OpRevisionRequest, SubRevisionRequest, OpParamSend, SubParamSend});
        return Frame(OpCapabilitiesReply, SubCapabilitiesReply, payload);
    }

    int PacketOfTheMessage(const Bytes &packet) const
    {
        const std::size_t length = PacketLength(packet);
        for (std::size_t i = 0; i < cut.packets.size(); ++i) {
            const Bytes &own = cut.packets[i].bytes;
            if (PacketLength(own) == length && length <= packet.size() &&
                std::equal(own.begin() + SPCIPacket::PayloadOffset, own.begin() + static_cast<long>(length),
                           packet.begin() + SPCIPacket::PayloadOffset))
                return static_cast<int>(i);
        }
        return -1;
    }

    // A chunk's record with its data from `start` to `end`.
    Bytes ChunkRecord(int number, std::size_t start, std::size_t end) const
    {
        const ImageRecordInfo *record = image.Find(number);
        Bytes chunk = {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF), 0, 0, 0, 0};
        WriteWord(&chunk[ArrayLengthAt], static_cast<unsigned>(end - start));
        WriteWord(&chunk[ArrayOffsetAt], static_cast<unsigned>(start));
        const std::size_t data = record->at + ArrayRecordHeadSize;
        chunk.insert(chunk.end(), image.bytes.begin() + static_cast<long>(data + start),
                     image.bytes.begin() + static_cast<long>(data + end));
        return chunk;
    }

    // What the scanner lists for a packet: the records it stored of those
    // the packet carried (all of them with `everything`); a chunk by the
    // answer style, with the chunks `held` of its record.
    Bytes AnswerPayload(const Bytes &packet, const std::map<std::size_t, std::size_t> &held, bool everything) const
    {
        const Carried carried = CarriedBy(packet);
        Bytes payload;
        for (int number : carried.numbers) {
            const ImageRecordInfo *record = image.Find(number);
            if (record && (everything || record->stored))
                payload.insert(payload.end(), image.bytes.begin() + static_cast<long>(record->at),
                               image.bytes.begin() + static_cast<long>(record->at + record->size));
        }
        if (!carried.hasChunk)
            return payload;
        const ImageRecordInfo *record = image.Find(carried.chunkNumber);
        if (!record || !(everything || record->stored))
            return payload;
        const std::size_t length = record->size - ArrayRecordHeadSize;
        const bool last = carried.chunkEnd == length;
        const int style = everything ? 3 : last ? (settings.lastChunkStyle ? 2 : 3) : settings.chunkStyle;
        Bytes listed;
        switch (style) {
        case 0: // nothing until the record is whole
            break;
        case 1: // the chunk alone
            listed = ChunkRecord(carried.chunkNumber, carried.chunkStart, carried.chunkEnd);
            break;
        case 2: // every chunk held, each with its own head
            for (const auto &[offset, size] : held) {
                const Bytes one = ChunkRecord(carried.chunkNumber, offset, offset + size);
                listed.insert(listed.end(), one.begin(), one.end());
            }
            break;
        default: // the record so far, from offset 0
            listed = ChunkRecord(carried.chunkNumber, 0, carried.chunkEnd);
            break;
        }
        payload.insert(payload.end(), listed.begin(), listed.end());
        return payload;
    }

    // The chunks of a record the message's packets carry up to packet
    // `upTo`: those a scanner holds that received them in order.
    std::map<std::size_t, std::size_t> ChunksUpTo(std::size_t upTo) const
    {
        std::map<std::size_t, std::size_t> held;
        const Carried last = CarriedBy(cut.packets[upTo].bytes);
        for (std::size_t i = 0; i <= upTo; ++i) {
            const Carried carried = CarriedBy(cut.packets[i].bytes);
            if (carried.hasChunk && carried.chunkNumber == last.chunkNumber)
                held[carried.chunkStart] = carried.chunkEnd - carried.chunkStart;
        }
        return held;
    }

public:
    // Whether a send's answer is lost, or comes (or is still to come) past
    // the time-out: held back, or behind other packets on the line.
    bool MissedAnswer(int index) const
    {
        const HostSend &send = sends[static_cast<std::size_t>(index)];
        if (send.answer < 0)
            return true;
        const Arrival &answer = arrivals[static_cast<std::size_t>(send.answer)];
        const std::int64_t by = send.done + settings.timeout;
        return answer.begin >= 0 ? answer.begin > by : now > by || answer.wanted > by;
    }

private:
    // The kinds of stray answer a stray byte asks for.
    enum class StrayKind { Copy, Stale, Empty, StaleAll };

    // A stray answer: a copy of an answer the scanner gave, a stale answer
    // for a packet of the message as the scanner stores it (or listing
    // every record of the packet, stored or not), or an empty answer.
    Bytes StrayFrame(std::uint8_t code, bool &lies)
    {
        lies = false;
        const unsigned which = code >> 4;
        switch (static_cast<StrayKind>(code & 3)) {
        case StrayKind::Copy: {
            std::vector<int> answers;
            for (std::size_t i = 0; i < arrivals.size(); ++i)
                if ((arrivals[i].origin == Origin::Answer || arrivals[i].origin == Origin::Late) &&
                    arrivals[i].IsParamSend())
                    answers.push_back(static_cast<int>(i));
            if (answers.empty())
                return Frame(OpParamSend, SubParamSend, {});
            return arrivals[static_cast<std::size_t>(answers[answers.size() - 1 - which % answers.size()])].frame;
        }
        case StrayKind::Stale:
        case StrayKind::StaleAll: {
            const std::size_t packet = which % cut.packets.size();
            const bool everything = (code & 3) == static_cast<int>(StrayKind::StaleAll);
            const Bytes &bytes = cut.packets[packet].bytes;
            if (everything) {
                const Carried carried = CarriedBy(bytes);
                for (int number : carried.numbers)
                    lies = lies || !image.Find(number)->stored;
                lies = lies || (carried.hasChunk && !image.Find(carried.chunkNumber)->stored);
            }
            return Frame(OpParamSend, SubParamSend, AnswerPayload(bytes, ChunksUpTo(packet), everything));
        }
        case StrayKind::Empty:
            break;
        }
        return Frame(OpParamSend, SubParamSend, {});
    }

    void AnswerDataPacket(int index)
    {
        HostSend &send = sends[static_cast<std::size_t>(index)];
        // The scanner starts its answer a byte's time after the packet came.
        const std::int64_t done = send.done + 1;
        const Carried carried = CarriedBy(send.bytes);
        ++dataSends;

        if (settings.repeating) {
            if (answeredSends >= settings.answeredBeforeSilence) {
                if (nextRepeat == Never && !repeated.empty())
                    nextRepeat = done + settings.repeatPeriod;
                return;
            }
            ++answeredSends;
            std::map<std::size_t, std::size_t> &held = heldChunks[carried.chunkNumber];
            if (carried.hasChunk) {
                if (carried.chunkStart == 0)
                    held.clear();
                held[carried.chunkStart] = carried.chunkEnd - carried.chunkStart;
            }
            repeated = Frame(OpParamSend, SubParamSend, AnswerPayload(send.bytes, held, false));
            const std::uint8_t delay = script.Byte();
            send.answer = Schedule(repeated, Origin::Answer, index, done + delay * 4);
            return;
        }

        const std::uint8_t flags = script.Byte();
        const std::uint8_t delayByte = script.Byte();
        const std::uint8_t more = (flags & 0x08) ? script.Byte() : 0;
        const std::uint8_t strayA = (flags & 0x20) ? script.Byte() : 0;
        const std::uint8_t strayB = (flags & 0x40) ? script.Byte() : 0;
        const bool nak = (flags & 0x04) != 0;
        // The line loses an answer, or the scanner holds it past the
        // time-out, never for two sends of a packet in a row: a host that
        // sends a packet again when in doubt has its answer then.
        const auto last = lastSendOf.find(send.packet);
        const bool missedLast = last != lastSendOf.end() && MissedAnswer(last->second);
        lastSendOf[send.packet] = index;
        bool lost = (flags & 0x80) != 0 && !missedLast;
        int delayClass = flags & 3;
        if (delayClass == 3 && (nak || lates >= MaxLateAnswers || missedLast))
            delayClass = 2;
        std::int64_t delay = 0;
        switch (delayClass) {
        case 1:
            delay = delayByte * 4;
            break;
        case 2:
            delay = (settings.timeout - 200) * delayByte / 255;
            break;
        case 3:
            delay = settings.timeout + 300 + delayByte * 8;
            ++lates;
            break;
        default:
            break;
        }
        if (delay > 0)
            ++delays;

        // Strays that come first: while the host still sends, or before the
        // answer.
        const std::size_t maxExtras = cut.packets.size() + MoreExtras;
        auto stray = [&](std::uint8_t code, std::int64_t at) {
            if (static_cast<std::size_t>(extras) >= maxExtras)
                return;
            ++extras;
            bool lies = false;
            const Bytes frame = StrayFrame(code, lies);
            const int made = Schedule(frame, Origin::Stray, -1, at);
            arrivals[static_cast<std::size_t>(made)].lies = lies;
        };
        // A CMD_ACK (or a CMD_NAK that asks for the packet again) that
        // answers nothing: as the scanner has the packet, or half-way to the
        // answer.
        auto cmdAck = [&](std::int64_t at) {
            if (static_cast<std::size_t>(extras) >= maxExtras)
                return;
            ++extras;
            ++acks;
            const Bytes frame =
                settings.strayNaks ? Frame(OpCmdNak, SubCmdNak, {NakResend}) : Frame(OpCmdAck, SubCmdAck, {});
            Schedule(frame, Origin::Stray, -1, at);
        };
        if (more & 0x40)
            cmdAck(done);
        if (more & 0x80)
            cmdAck(done + delay / 2);
        const std::uint8_t strays[] = {strayA, strayB};
        const bool wanted[] = {(flags & 0x20) != 0, (flags & 0x40) != 0};
        for (int i = 0; i < 2; ++i) {
            if (!wanted[i])
                continue;
            const int when = strays[i] >> 2 & 3;
            if (when == 0)
                stray(strays[i], send.start);
            else if (when == 1)
                stray(strays[i], done + delay * (strays[i] >> 4) / 16);
        }

        // The scanner stores what the packet carries (it holds the chunk from
        // now on; a chunk at offset 0 starts its record afresh), also when
        // it refuses the packet or its answer is lost.
        std::map<std::size_t, std::size_t> &held = heldChunks[carried.chunkNumber];
        if (carried.hasChunk) {
            if (carried.chunkStart == 0)
                held.clear();
            held[carried.chunkStart] = carried.chunkEnd - carried.chunkStart;
        }
        Bytes answer;
        if (!nak) {
            answer = Frame(OpParamSend, SubParamSend, AnswerPayload(send.bytes, held, false));
        } else {
            static const std::uint8_t reasons[] = {NakDenied, NakInterPacketTimeout, NakSequence, NakDenied};
            answer = Frame(OpCmdNak, SubCmdNak, {reasons[more & 3]});
        }
        if (lost) {
            ++losts;
        } else if (nak) {
            ++naks;
            send.answer = Schedule(answer, Origin::Nak, index, done + delay);
        } else {
            send.answer = Schedule(answer, delayClass == 3 ? Origin::Late : Origin::Answer, index, done + delay);
        }
        // A copy of the answer, right after it or up to 300 ms later.
        if ((flags & 0x10) && !nak && !lost && static_cast<std::size_t>(extras) < maxExtras) {
            ++extras;
            Schedule(answer, Origin::Stray, -1, done + delay + ((more >> 2) & 15) * 20);
        }
        for (int i = 0; i < 2; ++i) {
            if (!wanted[i])
                continue;
            const int when = strays[i] >> 2 & 3;
            if (when == 2)
                stray(strays[i], done + delay);
            else if (when == 3)
                stray(strays[i], done + delay + 50 + (strays[i] >> 4) * 40);
        }
    }

    const Settings &settings;
    const Image &image;
    const NewMultipacketCut &cut;
    fuzz::InputReader &script;
    SerialPort port;
    bool rts = false;
    std::int64_t txUntil = 0;
    std::int64_t lineFree = 0;
    std::multimap<std::int64_t, int> pending; // by the time wanted, then in order made
    struct LineByte {
        std::int64_t at; // when it has come
        std::uint8_t value;
        int arrival; // of the packet it belongs to
    };
    std::deque<LineByte> rx; // in the order the bytes come
    // How many bytes at the front of rx had come at the last look: a host
    // that polls a full queue for long does not count it afresh each time.
    std::size_t arrived = 0;
    std::map<int, std::map<std::size_t, std::size_t>> heldChunks;
    // The last send of each packet of the message.
    std::map<int, int> lastSendOf;
    // A try of the message is under way, and how many data packet sends it
    // has asked for.
    bool inTry = false;
    int sendsInTry = 0;
    bool ctsWithheld = false;
    int dataSends = 0;
    int answeredSends = 0;
    Bytes repeated;
    std::int64_t nextRepeat = Never;
    std::int64_t lastReadAt = -Never;
};

class QuietHost : public CycleHost {
public:
    explicit QuietHost(SerialPort *port) : port(port) {}
    void ShowProgress(int) override {}
    void ShowStatus(const std::string &) override {}
    void RepaintMainWindow() override {}
    SerialPort *OpenPort(int) override { return port; }
    void ShowErrorBox(const std::string &) override {}
    void CapabilitiesTaken(const CapabilitiesValues &) override {}

private:
    SerialPort *port;
};

// The link's log: the time of every packet received and of every response
// time-out. With WRITE_FUZZ_LOG=1 the lines go to standard error as well,
// each with the clock's time.
class WaitRecorder : public std::streambuf {
public:
    WaitRecorder(ScriptedScanner &scanner, bool echo) : scanner(scanner), echo(echo) {}

protected:
    std::streamsize xsputn(const char *s, std::streamsize count) override
    {
        for (std::streamsize i = 0; i < count; ++i)
            Put(s[i]);
        return count;
    }
    int overflow(int c) override
    {
        if (c != traits_type::eof())
            Put(static_cast<char>(c));
        return traits_type::not_eof(c);
    }

private:
    void Put(char c)
    {
        if (c != '\n') {
            text += c;
            return;
        }
        if (echo)
            std::cerr << scanner.now << " ms: " << text << "\n";
        if (text == ParamSendLines.Sending || text == ParamSendLines.Retrying)
            scanner.TryStarts();
        if (text == ResponseTimeoutLine)
            scanner.waitEnds.push_back({scanner.now, true});
        else if (text.rfind("0x", 0) == 0 && !scanner.lastUseWasWrite) {
            scanner.waitEnds.push_back({scanner.now, false});
            scanner.receivedDumps.insert(text);
        }
        text.clear();
    }

    ScriptedScanner &scanner;
    bool echo;
    std::string text;
};

// Whether a Param Send is one the scanner did not give in this write: a
// stray that repeats no answer given before it.
bool IsForeign(const ScriptedScanner &scanner, std::size_t index)
{
    const Arrival &arrival = scanner.arrivals[index];
    if (arrival.origin == Origin::Repeat)
        return true;
    if (arrival.origin != Origin::Stray || !arrival.IsParamSend())
        return false;
    for (std::size_t a = 0; a < index; ++a) {
        const Arrival &given = scanner.arrivals[a];
        if ((given.origin == Origin::Answer || given.origin == Origin::Late) && given.frame == arrival.frame)
            return false;
    }
    return true;
}

// A packet cut in two by a flush garbles what follows it: once an answer of
// the scanner's has been lost in that garbage, the host cannot know what it
// said.
bool CutHidAnAnswer(const ScriptedScanner &scanner, std::string &why)
{
    if (scanner.cuts == 0)
        return false;
    for (const Arrival &arrival : scanner.arrivals) {
        if (arrival.begin < 0 || (arrival.origin != Origin::Answer && arrival.origin != Origin::Late) ||
            !arrival.IsParamSend() || scanner.receivedDumps.count(HexDumpLine(arrival.frame)) > 0)
            continue;
        why = "a flush cut a packet in two, and the " + std::string(OriginName(arrival.origin)) + " at " +
              std::to_string(arrival.begin) + " ms never came whole";
        return true;
    }
    return false;
}

// Whether a host can tell the answers it needs from the answers the scanner
// did not give in this write: in the time each data packet's send waits,
// every such answer that could be the packet's and comes before its own
// answer lists what its own answer lists. An answer that had come whole
// before the whole packet was sent cannot be its answer; one that comes past
// the time-out is not waited for.
bool ForeignAnswersToldApart(const ScriptedScanner &scanner, const Settings &settings, std::int64_t end,
                             std::string &why)
{
    const std::vector<HostSend> &sends = scanner.sends;
    for (std::size_t s = 0; s < sends.size(); ++s) {
        const HostSend &send = sends[s];
        if (send.packet < 0)
            continue;
        const std::int64_t nextWrite = s + 1 < sends.size() ? sends[s + 1].start : end;
        // The host may take what begins to arrive until its time-out has
        // passed at its next look, which comes up to a leap of the clock
        // later.
        const std::int64_t windowEnd = std::min(nextWrite, send.done + settings.timeout + LeapMs + 50);
        const Arrival *own = send.answer >= 0 ? &scanner.arrivals[static_cast<std::size_t>(send.answer)] : nullptr;
        const std::int64_t ownBegin = own && own->begin >= 0 ? own->begin : Never;
        for (std::size_t a = 0; a < scanner.arrivals.size(); ++a) {
            const Arrival &other = scanner.arrivals[a];
            if (static_cast<int>(a) == send.answer || other.begin < 0 ||
                other.begin + LineMs(other.frame.size()) <= send.done || other.begin > windowEnd ||
                other.begin >= ownBegin || !IsForeign(scanner, a))
                continue;
            if (!CouldAnswer(other.Payload(), send.bytes))
                continue;
            if (own && own->IsParamSend() && other.Payload() == own->Payload())
                continue;
            why = "send " + std::to_string(s) + " (packet " + std::to_string(send.packet + 1) + "): the " +
                  OriginName(other.origin) + " at " + std::to_string(other.begin) +
                  " ms could be its answer and comes before it";
            return false;
        }
        // While an earlier send of the same packet still has its answer to
        // come, an answer arriving during or after this send may be that
        // late one, whatever its records.
        for (std::size_t e = 0; e < s; ++e) {
            const HostSend &earlier = sends[e];
            if (earlier.packet != send.packet)
                continue;
            const Arrival *late =
                earlier.answer >= 0 ? &scanner.arrivals[static_cast<std::size_t>(earlier.answer)] : nullptr;
            if (late && late->begin >= 0 && late->begin < send.start)
                continue;
            for (std::size_t a = 0; a < scanner.arrivals.size(); ++a) {
                const Arrival &other = scanner.arrivals[a];
                if (static_cast<int>(a) == send.answer || static_cast<int>(a) == earlier.answer ||
                    other.begin < send.start || other.begin > windowEnd || other.begin >= ownBegin ||
                    !IsForeign(scanner, a) || !CouldAnswer(other.Payload(), send.bytes) ||
                    (late && late->IsParamSend() && other.Payload() == late->Payload()))
                    continue;
                why = "send " + std::to_string(s) + " (packet " + std::to_string(send.packet + 1) + "): the " +
                      OriginName(other.origin) + " at " + std::to_string(other.begin) +
                      " ms may be the late answer of send " + std::to_string(e);
                return false;
            }
        }
        // An answer that lists nothing, taken for the packet after another
        // empty answer came, may be a copy of that one: an answer listing
        // records the packet carried that comes within its time-out after
        // it is then taken for the packet's own. The empty one may be its
        // own answer or one that came after the send and before it; or,
        // while an earlier send of the packet still has its answer to come,
        // one that came while it went out.
        bool earlierOwes = false;
        for (std::size_t e = 0; e < s; ++e) {
            const Arrival *late =
                sends[e].answer >= 0 ? &scanner.arrivals[static_cast<std::size_t>(sends[e].answer)] : nullptr;
            earlierOwes = earlierOwes ||
                          (sends[e].packet == send.packet && !(late && late->begin >= 0 && late->begin < send.start));
        }
        for (const Arrival &empty : scanner.arrivals) {
            if (empty.begin < 0 || !empty.IsParamSend() || !empty.Payload().empty() ||
                (earlierOwes ? empty.begin < send.start : empty.begin + LineMs(empty.frame.size()) <= send.done) ||
                empty.begin > windowEnd || empty.begin > ownBegin)
                continue;
            bool emptyBefore = false;
            for (const Arrival &other : scanner.arrivals)
                emptyBefore = emptyBefore || (&other != &empty && other.begin >= 0 && other.begin < empty.begin &&
                                              other.IsParamSend() && other.Payload().empty());
            if (!emptyBefore)
                continue;
            for (std::size_t a = 0; a < scanner.arrivals.size(); ++a) {
                const Arrival &other = scanner.arrivals[a];
                if (!IsForeign(scanner, a) || other.begin < 0 || other.begin <= empty.begin ||
                    other.begin > send.done + settings.timeout + LineMs(settings.maxPacketSize) + 50 ||
                    !other.IsParamSend() || other.Payload().empty() || !CouldAnswer(other.Payload(), send.bytes) ||
                    (own && own->IsParamSend() && own->begin >= 0 && other.Payload() == own->Payload()))
                    continue;
                why = "send " + std::to_string(s) + " (packet " + std::to_string(send.packet + 1) +
                      "): the empty answer at " + std::to_string(empty.begin) +
                      " ms it may take may be a copy, and the " + OriginName(other.origin) + " at " +
                      std::to_string(other.begin) + " ms could be its own";
                return false;
            }
        }
    }
    return true;
}

// Whether the line and the scanner added nothing to the write: every send
// went out and was answered at once, once, by its own answer; nothing was
// lost, copied or cut, no stray, CMD_ACK or CMD_NAK came.
bool LineAddsNothing(const ScriptedScanner &scanner, const Settings &settings)
{
    return !settings.repeating && scanner.ctsFailures == 0 && scanner.naks == 0 && scanner.lates == 0 &&
           scanner.losts == 0 && scanner.acks == 0 && scanner.extras == 0 && scanner.delays == 0 && scanner.cuts == 0;
}

// The line time of the exchanges a write needs on a line that adds nothing,
// with the slack of each: the Init SPCI and the Revision Request with their
// replies; each packet of the message with its answer; and once more each
// packet whose answer may be a copy, with the same answer. Such an answer is
// one the joined answer keeps that lists nothing after another packet's
// answer listed nothing: a copy of that one looks the same, and the host
// may ask the packet again to tell them apart. Only empty answers are
// alike: one that lists records pairs with the packet that carried them.
// Before it asks again the host may wait once for the line to fall quiet:
// a packet's own answer may be right behind the copy, and may come in
// several packets, which a send in their midst would break off.
std::int64_t PacedWriteMs(const ScriptedScanner &scanner, const NewMultipacketCut &cut)
{
    std::int64_t total = 0;
    std::set<std::uint8_t> requests;
    std::vector<const Arrival *> answers(cut.packets.size(), nullptr);
    bool messageStarted = false;
    for (std::size_t s = 0; s < scanner.sends.size(); ++s) {
        const HostSend &send = scanner.sends[s];
        messageStarted = messageStarted || send.packet >= 0;
        if (send.packet >= 0) {
            if (!answers[static_cast<std::size_t>(send.packet)] && send.answer >= 0)
                answers[static_cast<std::size_t>(send.packet)] =
                    &scanner.arrivals[static_cast<std::size_t>(send.answer)];
            continue;
        }
        // The requests before the message, each once.
        if (messageStarted || send.bytes.size() <= SPCIPacket::OpcodeOffset ||
            !requests.insert(send.bytes[SPCIPacket::OpcodeOffset]).second)
            continue;
        total += LineMs(send.bytes.size()) + ExchangeSlackMs;
        for (const Arrival &arrival : scanner.arrivals)
            if (arrival.origin == Origin::Setup && arrival.send == static_cast<int>(s))
                total += LineMs(arrival.frame.size());
    }
    bool emptyBefore = false;
    bool askedAgain = false;
    for (std::size_t p = 0; p < cut.packets.size(); ++p) {
        const Arrival *answer = answers[p];
        const std::int64_t exchange =
            LineMs(cut.packets[p].bytes.size()) + (answer ? LineMs(answer->frame.size()) : 0) + ExchangeSlackMs;
        const bool empty = answer && answer->IsParamSend() && answer->Payload().empty();
        const bool mayBeCopy = empty && emptyBefore && cut.packets[p].keepsAnswer;
        total += mayBeCopy ? 2 * exchange : exchange;
        emptyBefore = emptyBefore || empty;
        askedAgain = askedAgain || mayBeCopy;
    }
    return total + (askedAgain ? QuietMs : 0);
}

// Whether an answer listing records shows the host that something is
// amiss: unless it could be the answer to the last data packet sent before
// it, and is the first answer to come after that send, it is another
// packet's or comes while no packet waits.
bool ListedAnswerShows(const ScriptedScanner &scanner, const Arrival &arrival)
{
    const HostSend *last = nullptr;
    for (const HostSend &send : scanner.sends)
        if (send.packet >= 0 && send.start <= arrival.begin)
            last = &send;
    if (!last || arrival.begin + LineMs(arrival.frame.size()) <= last->done ||
        !CouldAnswer(arrival.Payload(), last->bytes))
        return true;
    for (const Arrival &other : scanner.arrivals)
        if (&other != &arrival && other.origin != Origin::Setup && other.begin >= last->done &&
            other.begin < arrival.begin)
            return true;
    return false;
}

// The first moment the line showed the host something an honest line does
// not: a CMD_NAK of any reason or a CMD_ACK; a stray, or an answer held past
// its time-out, that lists records and is not taken for the answer of the
// packet that waits; an answer a repeating scanner repeats; a response
// time-out the host waited out; a send given up for want of CTS; more
// answers on the line than sends had gone out. What comes on the line shows
// it once the host takes its first byte, to read it or to throw it away: a
// host that waits for CTS meanwhile sees nothing of it before. An answer
// that lists nothing and comes as an answer would shows nothing: it may be
// the scanner's refusal. Never when nothing was shown.
std::int64_t TroubleShownAt(const ScriptedScanner &scanner)
{
    // What comes on the line shows the host something once it takes it.
    const auto seenAt = [](const Arrival &arrival) { return arrival.firstTakenAt >= 0 ? arrival.firstTakenAt : Never; };
    std::int64_t first = Never;
    std::vector<std::pair<std::int64_t, std::int64_t>> answersAt; // begun, seen
    for (const Arrival &arrival : scanner.arrivals) {
        if (arrival.begin < 0 || arrival.origin == Origin::Setup)
            continue;
        if (arrival.IsParamSend())
            answersAt.emplace_back(arrival.begin, seenAt(arrival));
        // An answer past its time-out shows itself only by what it lists:
        // the time-out it missed shows only where the host waited it out.
        const bool shows = !arrival.IsParamSend() || arrival.origin == Origin::Repeat ||
                           ((arrival.origin == Origin::Stray || arrival.origin == Origin::Late) &&
                            !arrival.Payload().empty() && ListedAnswerShows(scanner, arrival));
        if (shows)
            first = std::min(first, seenAt(arrival));
    }
    for (const WaitEnd &waitEnd : scanner.waitEnds)
        if (waitEnd.timeout)
            first = std::min(first, waitEnd.at);
    for (std::int64_t givenUp : scanner.ctsGivenUp)
        first = std::min(first, givenUp);
    std::sort(answersAt.begin(), answersAt.end());
    for (std::size_t i = 0; i < answersAt.size(); ++i) {
        std::size_t sends = 0;
        for (const HostSend &send : scanner.sends)
            sends += send.packet >= 0 && send.start <= answersAt[i].first;
        if (i + 1 > sends) {
            first = std::min(first, answersAt[i].second);
            break;
        }
    }
    return first;
}

// The packets whose report no host that costs an honest line no time can
// make true: an answer listing nothing that was not the packet's own came
// after its last send, within that send's time-out, none of the packet's own
// answers had come within its time-out while the host read, and the line
// showed nothing (TroubleShownAt) before the host stopped reading or that
// time-out passed. Such an answer looks exactly like the scanner's refusal
// of the packet, which an honest scanner on an honest line gives: the host
// takes it for the scanner's word at the line's pace, and what the scanner
// stored of the packet never reaches it. Once the line has shown anything
// while the packet's own answer may still come and the host still reads,
// also after such an answer stood, the host has time to wait for that own
// answer, and the packet is judged.
std::set<std::size_t> CopiesStoodInUnseen(const ScriptedScanner &scanner, const Image &image,
                                          const NewMultipacketCut &cut, std::string &why)
{
    const auto stored = [&](int number) {
        const ImageRecordInfo *record = image.Find(number);
        return record && record->stored;
    };
    const std::int64_t troubleAt = TroubleShownAt(scanner);
    std::set<std::size_t> unseen;
    for (std::size_t p = 0; p < cut.packets.size(); ++p) {
        const Carried carried = CarriedBy(cut.packets[p].bytes);
        bool storesOne = carried.hasChunk && stored(carried.chunkNumber);
        for (int number : carried.numbers)
            storesOne = storesOne || stored(number);
        const HostSend *last = nullptr;
        bool ownCame = false;
        for (const HostSend &send : scanner.sends) {
            if (send.packet != static_cast<int>(p))
                continue;
            last = &send;
            const Arrival *own = send.answer >= 0 ? &scanner.arrivals[static_cast<std::size_t>(send.answer)] : nullptr;
            ownCame = ownCame || (own && own->IsParamSend() && own->begin >= 0 && own->begin < scanner.lastLookAt &&
                                  own->begin <= send.done + scanner.Timeout());
        }
        if (!storesOne || !last || ownCame)
            continue;
        for (std::size_t a = 0; a < scanner.arrivals.size(); ++a) {
            const Arrival &copy = scanner.arrivals[a];
            if (static_cast<int>(a) == last->answer || copy.begin < last->done ||
                copy.begin > last->done + scanner.Timeout() ||
                troubleAt <= std::min(scanner.lastLookAt, last->done + scanner.Timeout()) ||
                copy.begin >= scanner.lastLookAt || !copy.IsParamSend() || !copy.Payload().empty())
                continue;
            why = "packet " + std::to_string(p + 1) + ": its own answers never came in time, and the " +
                  OriginName(copy.origin) + " at " + std::to_string(copy.begin) +
                  " ms listing nothing came after its last send, and the line showed nothing while its own answer "
                  "could come";
            unseen.insert(p);
            break;
        }
    }
    return unseen;
}

// The packets two of whose sends in a row had their answers lost or past
// the time-out: the scanner keeps to the bound above, but a busy line can
// hold an answer back past its time-out behind other packets, and the bound
// no longer holds for them.
std::set<std::size_t> PacketsPastTheBound(const ScriptedScanner &scanner, std::string &why)
{
    std::set<std::size_t> past;
    std::map<int, int> lastSendOf;
    for (std::size_t s = 0; s < scanner.sends.size(); ++s) {
        const int packet = scanner.sends[s].packet;
        if (packet < 0)
            continue;
        const auto last = lastSendOf.find(packet);
        if (last != lastSendOf.end() && scanner.MissedAnswer(last->second) &&
            scanner.MissedAnswer(static_cast<int>(s)) && past.insert(static_cast<std::size_t>(packet)).second)
            why = "packet " + std::to_string(packet + 1) + ": the answers of sends " + std::to_string(last->second) +
                  " and " + std::to_string(s) + " were both lost or held past the time-out";
        lastSendOf[packet] = static_cast<int>(s);
    }
    return past;
}

void PrintTimeline(const ScriptedScanner &scanner)
{
    std::fprintf(stderr, "timeline (ms on the link clock):\n");
    std::size_t a = 0;
    const auto printArrival = [&](const Arrival &arrival) {
        if (arrival.begin < 0)
            return;
        std::fprintf(stderr, "  %8lld   <- %s%s", static_cast<long long>(arrival.begin), OriginName(arrival.origin),
                     arrival.send >= 0 ? (" to send " + std::to_string(arrival.send)).c_str() : "");
        fuzz::PrintBytes("", arrival.Payload());
    };
    std::vector<const Arrival *> ordered;
    for (const Arrival &arrival : scanner.arrivals)
        ordered.push_back(&arrival);
    std::sort(ordered.begin(), ordered.end(), [](const Arrival *x, const Arrival *y) { return x->begin < y->begin; });
    for (std::size_t s = 0; s < scanner.sends.size(); ++s) {
        const HostSend &send = scanner.sends[s];
        for (; a < ordered.size() && ordered[a]->begin < send.start; ++a)
            printArrival(*ordered[a]);
        const std::string what = send.packet >= 0 ? "data packet " + std::to_string(send.packet + 1) : "request";
        std::fprintf(stderr, "  %8lld-> send %zu done %lld, %s, flags %02x\n", static_cast<long long>(send.start), s,
                     static_cast<long long>(send.done), what.c_str(),
                     send.bytes.size() > SPCIPacket::FlagsOffset ? send.bytes[SPCIPacket::FlagsOffset] : 0);
    }
    for (; a < ordered.size(); ++a)
        printArrival(*ordered[a]);
}

// A broken property with the exchange that broke it.
#define WRITE_CHECK(condition, what)                                                                                   \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "property broken: %s; the exchange:\n", what);                                        \
            PrintTimeline(scanner);                                                                                    \
        }                                                                                                              \
        FUZZ_CHECK(condition, what);                                                                                   \
    } while (false)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::uint8_t header[HeaderSize] = {};
    for (std::size_t i = 0; i < HeaderSize && i < size; ++i)
        header[i] = data[i];
    fuzz::InputReader script(size > HeaderSize ? data + HeaderSize : data, size > HeaderSize ? size - HeaderSize : 0);

    Settings settings;
    static const int timeouts[] = {20000, 10000, 3000, 1000};
    settings.timeout = timeouts[header[0] & 3];
    settings.repeating = (header[0] & 0x04) != 0;
    settings.repeatPeriod = 500 + (header[0] >> 3) * 100;
    settings.maxPacketSize = 20 + header[1] % 109;
    settings.chunkStyle = header[9] & 3;
    settings.lastChunkStyle = header[9] >> 2 & 1;
    settings.ctsWithheld = header[11] | static_cast<unsigned>(header[12]) << 8;
    settings.strayNaks = (header[13] & 1) != 0;

    const Image image = BuildImage(header, settings.maxPacketSize);
    const NewMultipacketCut cut =
        CutNewMultipackets(ParamSendMessage(image.bytes.data(), image.bytes.size()), settings.maxPacketSize);
    FUZZ_CHECK(cut.end == CutEnd::Complete && cut.packets.size() >= 2, "the image goes out in several packets");
    const std::size_t packets = cut.packets.size();
    settings.answeredBeforeSilence = 1 + static_cast<int>((header[9] >> 5) % (packets - 1));

    ScriptedScanner scanner(settings, image, cut, script);

    // The bound of the whole write: the Init SPCI and Revision Request
    // exchanges, then three tries of the message. A try gives every packet
    // three attempts, each sending its packet, waiting the time-out, reading
    // an answer and waiting for a quiet line; a packet whose answer may be a
    // copy of another's, its own perhaps lost, may then go out once more in
    // three attempts, with a wait for answers still to come before and
    // after. Every answer beside the honest ones may hold a quiet line up
    // once more.
    const std::int64_t longestAnswer = LineMs(std::max<std::size_t>(image.bytes.size() * 2, 64) + 10);
    const std::int64_t longestPacket = LineMs(settings.maxPacketSize);
    const std::int64_t attempt = longestPacket + 5 + settings.timeout + LeapMs + longestAnswer + 2 * QuietMs +
                                 longestAnswer + LeapMs + LeapMs + 10;
    const std::int64_t setup = 2000;
    const std::int64_t perExtra = QuietMs + longestAnswer + LeapMs;
    const std::int64_t perTry = static_cast<std::int64_t>(2 * Attempts * packets + 2) * attempt;
    const std::int64_t bound = setup + Tries * perTry + static_cast<std::int64_t>(packets + MoreExtras) * perExtra * 3;
    scanner.hardLimit = scanner.now + 4 * bound + 60000;
    scanner.perCut = 4 * (LineMs(std::numeric_limits<std::uint16_t>::max() + SPCIPacket::CrcSize) +
                          2 * settings.timeout + 2 * QuietMs);
    // A wait ends the time-out after its send, its answer read by then.
    const std::int64_t waitLimit = settings.timeout + 2 + LeapMs + longestAnswer + 5;

    ErrorLog log;
    static const bool showLog = std::getenv("WRITE_FUZZ_LOG") != nullptr;
    WaitRecorder recorder(scanner, showLog);
    std::ostream logStream(&recorder);
    log.UseStream(&logStream);
    SpciLink link(log, scanner);
    scanner.inputDiscarded = [&link] { return link.InputDiscarded(); };
    const bool newMultipacketing = true;
    link.NewMultipacketing = &newMultipacketing;
    QuietHost host(scanner.Port());
    bool readCycleActive = false;
    ScannerCycles cycles(link, host, readCycleActive);
    cycles.Settings.operation = CommOperation::WriteCurrent;
    cycles.Settings.choice = TransferChoice::ParametersOnly;
    cycles.Settings.product.generic = true;
    cycles.Settings.normalResponseTimeout = settings.timeout;
    cycles.Settings.longResponseTimeout = settings.timeout;

    const std::int64_t started = scanner.now;
    const bool written = cycles.WriteToScanner(image.bytes, 1);
    const std::int64_t ended = scanner.now;
    if (showLog) {
        std::cerr << "write " << (written ? "succeeded" : "failed") << " after " << ended - started << " ms\n";
        PrintTimeline(scanner);
    }

    // A packet cut in two by a flush leaves its rest to be read as the start
    // of a packet, whose length is then any the garbage gives: while the
    // line stays busy, that read may last as long as a packet of the
    // greatest length takes.
    const std::int64_t garbledRead =
        LineMs(std::numeric_limits<std::uint16_t>::max() + SPCIPacket::CrcSize) + settings.timeout + QuietMs;
    const std::int64_t garbledBound =
        static_cast<std::int64_t>(scanner.cuts) * (garbledRead + QuietMs + settings.timeout);

    // 4: every wait ends by its time-out, the whole write by its bound.
    for (const WaitEnd &waitEnd : scanner.waitEnds) {
        const HostSend *last = nullptr;
        for (const HostSend &send : scanner.sends)
            if (send.start <= waitEnd.at)
                last = &send;
        if (!last || last->packet < 0)
            continue;
        bool readsGarbage = false;
        for (const Arrival &arrival : scanner.arrivals)
            for (std::int64_t at : arrival.restReads)
                readsGarbage = readsGarbage || (at >= last->start && at <= waitEnd.at);
        // A send given up for want of CTS put nothing on the line; what came
        // while it waited is read after it, from then on.
        std::int64_t from = last->done;
        for (std::int64_t givenUp : scanner.ctsGivenUp)
            if (givenUp > from && givenUp <= waitEnd.at)
                from = givenUp;
        if (waitEnd.at - from > waitLimit + (readsGarbage ? garbledRead : 0))
            std::fprintf(stderr, "a wait from %lld ms ends at %lld ms (%s), the time-out being %d ms\n",
                         static_cast<long long>(from), static_cast<long long>(waitEnd.at),
                         waitEnd.timeout ? "time-out" : "packet received", settings.timeout);
        WRITE_CHECK(waitEnd.at - from <= waitLimit + (readsGarbage ? garbledRead : 0),
                    "a wait for an answer outlasts the response time-out");
    }
    if (ended - started > bound + garbledBound)
        std::fprintf(stderr, "the write took %lld ms, the bound being %lld ms\n",
                     static_cast<long long>(ended - started), static_cast<long long>(bound + garbledBound));
    WRITE_CHECK(ended - started <= bound + garbledBound,
                "the write ends within three tries of every packet's attempts and a resend of each");
    if (LineAddsNothing(scanner, settings)) {
        const std::int64_t paced = PacedWriteMs(scanner, cut) + CyclePausesMs + PaceMarginMs;
        if (ended - started > paced)
            std::fprintf(stderr, "on a line that adds nothing the write took %lld ms, the line's pace being %lld ms\n",
                         static_cast<long long>(ended - started), static_cast<long long>(paced));
        WRITE_CHECK(ended - started <= paced, "on a line that adds nothing the write outlasts the line's pace and "
                                              "one more send of each packet whose answer may be a copy");
    }

    if (settings.repeating) {
        // Once it falls silent, a scanner that repeats an answer listing
        // records gives no packet after them an answer.
        bool listsRecords = false;
        for (const Arrival &arrival : scanner.arrivals)
            if (arrival.origin == Origin::Repeat)
                listsRecords = arrival.Payload().size() > 0;
        WRITE_CHECK(!written || !listsRecords, "a write to a scanner that only repeats an old answer succeeds");
        return 0;
    }

    // 2 and 3 hold wherever the scanner lists only what it stored and the
    // host can tell its answers from those it did not give in this write.
    std::string why;
    bool judged = ForeignAnswersToldApart(scanner, settings, ended, why) && !CutHidAnAnswer(scanner, why);
    // The records of a packet whose report no host can make true at the
    // line's pace are left out of 3; the rest of the write is judged.
    std::string unseenWhy;
    std::set<std::size_t> unseen = CopiesStoodInUnseen(scanner, image, cut, unseenWhy);
    const std::set<std::size_t> pastTheBound = PacketsPastTheBound(scanner, unseenWhy);
    unseen.insert(pastTheBound.begin(), pastTheBound.end());
    std::set<int> unjudgedRecords;
    for (std::size_t p : unseen) {
        const Carried carried = CarriedBy(cut.packets[p].bytes);
        unjudgedRecords.insert(carried.numbers.begin(), carried.numbers.end());
        if (carried.hasChunk)
            unjudgedRecords.insert(carried.chunkNumber);
    }
    if (showLog && !unseen.empty())
        std::cerr << "check 3 leaves out what " << unseen.size() << " packet(s) carried: " << unseenWhy << "\n";
    for (const Arrival &arrival : scanner.arrivals) {
        if (judged && arrival.lies && arrival.begin >= 0) {
            why = "the stray at " + std::to_string(arrival.begin) + " ms lists a record the scanner did not store";
            judged = false;
        }
    }
    if (showLog && !judged)
        std::cerr << "checks 1 to 3 do not apply: " << why << "\n";
    if (!judged)
        return 0;

    // 1: refused only when CMD_NAKs and the attempts the line spoiled may
    // end all three tries, or a packet cut in two by a flush garbled the
    // line, which may cost any attempt its answer. A try ends when one
    // packet's three attempts fail. A send that never went out, a stray
    // CMD_ACK taken for the answer, spoil one attempt each; a lost answer, or
    // one held past the time-out, two: its own, and the one whose answer
    // the host may take for it when it comes (or would have come) later.
    // Sends that never went out alone end a try only where three of a
    // try's sends in a row are withheld.
    int missed = 0;
    for (std::size_t s = 0; s < scanner.sends.size(); ++s)
        missed += scanner.sends[s].packet >= 0 && scanner.MissedAnswer(static_cast<int>(s)) ? 1 : 0;
    const int spoiled = 2 * missed + scanner.acks;
    bool withheldInARow = false;
    for (int i = 0; i + 2 < 16; ++i)
        withheldInARow = withheldInARow || ((settings.ctsWithheld >> i) & 7) == 7;
    const int triesSpoiled = withheldInARow ? Tries : spoiled == 0 ? 0 : (spoiled + scanner.ctsFailures) / Attempts;
    if (scanner.naks + triesSpoiled < Tries && scanner.cuts == 0)
        WRITE_CHECK(written, "a write to a scanner that answers every send is refused");
    if (!written)
        return 0;

    // 2 and 3: the report against what the scanner stored.
    WriteReportInput report;
    report.sent = cycles.SentImage.data();
    report.sentLength = cycles.SentImage.size();
    report.answer = link.ReceivedPayload();
    report.answerLength = link.ReceivedPayloadLength();
    const WriteReportCounts counts = CountRecordsNotStored(report);
    WRITE_CHECK(!counts.invalidAnswer, "the joined answer holds only valid records");
    bool everyRecordStored = true;
    for (const ImageRecordInfo &record : image.records)
        everyRecordStored = everyRecordStored && record.stored;
    if (counts.parameters == 0 && counts.standardInterfaces == 0 && counts.adf == 0 && !everyRecordStored)
        fuzz::PrintBytes("joined answer", report.answer, report.answerLength);
    WRITE_CHECK(counts.parameters > 0 || counts.standardInterfaces > 0 || counts.adf > 0 || everyRecordStored,
                "the write reports every record stored, and the scanner refused one");
    for (const ImageRecordInfo &record : image.records) {
        if (unjudgedRecords.count(record.number) > 0)
            continue;
        WriteReportInput one = report;
        one.sent = image.bytes.data() + record.at;
        one.sentLength = record.size;
        const WriteReportCounts found = CountRecordsNotStored(one);
        const bool reportedStored = found.parameters == 0 && found.standardInterfaces == 0 && found.adf == 0;
        if (reportedStored != record.stored) {
            std::fprintf(stderr, "record %04x: stored %d, reported stored %d\n", record.number, record.stored,
                         reportedStored);
            fuzz::PrintBytes("joined answer", report.answer, report.answerLength);
        }
        WRITE_CHECK(reportedStored == record.stored, "the report says a record was stored that was not, or the "
                                                     "other way round");
    }
    link.FreeReceivedMessage();
    return 0;
}
