// The host side of every request against a scanner whose bytes come from
// the input, over an in-memory port and a clock that moves only when the
// link waits (and leaps while nothing is on its way). Every receive must
// end: no message takes more packets than a message can have, and the host
// never waits on a quiet line longer than its longest time-out allows.
// The message a successful run leaves is the scanner's: the payloads of the
// packets that carried it, joined; for a new-multipacketing answer at least
// two data packets, and for a classic answer exactly the total its header
// announced. It is applied as the program applies it.
//
// Input: a choice byte, the length of the image to write (two bytes, low
// first) and the image, then the scanner's packets, each a flag byte, a
// length (two bytes, low first) and its bytes. The scanner answers each
// packet of the host's with its next packet.
//   choice bit 0:    new multipacketing
//   choice bits 1-2: 0 write defaults, 1 write current values, 2 read
//                    defaults, 3 read current values
//   choice bit 3:    when its packets run out the scanner repeats its last
//                    one, else it falls silent
//   choice bit 4:    the auxiliary-port build's response time-outs
//   choice bit 5:    a product style sheet, else a generic one
//   choice bits 6-7: parameters only, ADF only, both
//   packet flag bit 0: the bytes lack the length field and CRC, which the
//                      scanner adds
//   packet flag bit 1: no CTS for the host's packet; it is not answered
//   packet flag bit 2: the second half comes 300 ms after the first
//   packet flag bit 3: the packet comes 3 s after the host's
//   packet flag bit 4: CTS stays on after the host's packet
//   packet flag bit 5: the host's write of its packet fails
//   packet flag bit 6: the packet follows the one before at once, without
//                      waiting for a packet of the host's (an answer right
//                      after the acknowledgement of the last data packet)
#include "FuzzCheck.h"
#include "ImageChecks.h"
#include "ScriptedPort.h"

#include "comm/core/Crc16.h"
#include "comm/core/ErrorLog.h"
#include "comm/core/ScannerCycles.h"
#include "comm/core/SpciLink.h"
#include "comm/core/SpciPackets.h"
#include "comm/core/WriteReport.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>
#include <streambuf>
#include <utility>

namespace {

// A message holds at most 65535 payload bytes and its packets are numbered
// in 16 bits: the MPCH and 65535 data packets are the most one receive can
// acknowledge in a row.
constexpr long MaxAcknowledgedInARow = 65536 + 2;
// The repeating scanner stops a little after that, so that a receive that
// goes on for ever is caught and an ordinary run stays short.
constexpr long MaxRepeats = MaxAcknowledgedInARow + 16;
// The longest time-out is 20 s; a minute on a quiet line is a wait that
// never ends.
constexpr std::int64_t MaxQuietMs = 60000;
// How far the clock leaps while nothing is on its way to the host.
constexpr int LeapMs = 1000;

enum PacketFlag : std::uint8_t {
    Framed = 0x01,
    NoCts = 0x02,
    Split = 0x04,
    Late = 0x08,
    CtsStaysOn = 0x10,
    WriteFails = 0x20,
    FollowsAtOnce = 0x40,
};

struct ScannerPacket {
    std::uint8_t flags = 0;
    std::vector<std::uint8_t> bytes;
};

// A packet on the line: one the host sent, or one it received (whole or as
// far as it came), in the order they passed.
struct LinePacket {
    bool fromHost = false;
    std::vector<std::uint8_t> bytes;
};

class ScriptedScanner : public LinkClock {
public:
    ScriptedScanner(std::vector<ScannerPacket> script, bool repeat) : script(std::move(script)), repeat(repeat)
    {
        fuzz::BindScriptedPort(port, *this);
        SerialPortOperations &ops = port.Operations;
        ops.SetRts = [](SerialPort *p, bool on) { return Self(p).SetRts(on); };
        ops.ModemStatus = [](SerialPort *p) { return Self(p).ModemStatus(); };
        ops.TxCount = [](SerialPort *) { return 0L; };
    }

    SerialPort *Port() { return &port; }

    // Every packet the host wrote and, as the link's log dumps them, every
    // packet it received.
    std::vector<LinePacket> Line;
    // Whether the port's last use was a write: the link logs the dump of a
    // packet it sent right after writing it, and that of a packet it
    // received right after reading it.
    bool LastUseWasWrite() const { return lastUseWrite; }

    std::int64_t NowMs() override { return now; }
    void SleepMs(int milliseconds) override { Advance(milliseconds); }
    void Pause() override { Advance(1); }

private:
    template <typename Device> friend void fuzz::BindScriptedPort(SerialPort &, Device &);
    static ScriptedScanner &Self(SerialPort *p) { return *static_cast<ScriptedScanner *>(p->DriverData); }

    // The packet that answers the host's next one, or none.
    const ScannerPacket *Upcoming()
    {
        if (next < script.size())
            return &script[next];
        if (repeat && !script.empty() && repeats < MaxRepeats)
            return &script.back();
        return nullptr;
    }
    void TakeUpcoming()
    {
        if (next < script.size())
            ++next;
        else
            ++repeats;
    }

    int SetRts(bool on)
    {
        Event();
        if (on && !rts) {
            ctsStuck = false;
            ctsRefused = false;
            if (const ScannerPacket *packet = Upcoming(); packet && (packet->flags & NoCts)) {
                ctsRefused = true;
                TakeUpcoming();
            }
        }
        rts = on;
        return 0;
    }

    int ModemStatus() const
    {
        const bool cts = ctsStuck || (rts && !ctsRefused);
        return ModemDsr | (cts ? ModemCts : 0);
    }

    int Write(const void *data, long count)
    {
        Event();
        const auto *bytes = static_cast<const std::uint8_t *>(data);
        const ScannerPacket *answer = Upcoming();
        if (answer && (answer->flags & WriteFails)) {
            TakeUpcoming();
            port.ByteCount = 0;
            return port.Status = SerialPortShortWrite;
        }
        // A CMD_ACK acknowledges a packet of the message being received.
        const bool ack = count >= 5 && bytes[SPCIPacket::TypeOffset] == PacketTypeMessage &&
                         bytes[SPCIPacket::OpcodeOffset] == OpCmdAck && bytes[SPCIPacket::SubCodeOffset] == SubCmdAck;
        acknowledgedInARow = ack ? acknowledgedInARow + 1 : 0;
        FUZZ_CHECK(acknowledgedInARow <= MaxAcknowledgedInARow,
                   "a receive acknowledges more packets than one message can have");
        port.ByteCount = count;
        lastUseWrite = true;
        Line.push_back({true, std::vector<std::uint8_t>(bytes, bytes + count)});
        if (answer) {
            const ScannerPacket packet = *answer;
            TakeUpcoming();
            Deliver(packet);
            // Only packets of the input follow at once; a repeated one waits.
            while (next < script.size() && (script[next].flags & FollowsAtOnce))
                Deliver(script[next++]);
        }
        return 0;
    }

    void Deliver(const ScannerPacket &packet)
    {
        std::vector<std::uint8_t> bytes;
        if (packet.flags & Framed) {
            const std::size_t length = packet.bytes.size() + 2;
            bytes = {static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8 & 0xFF)};
            bytes.insert(bytes.end(), packet.bytes.begin(), packet.bytes.end());
            const std::uint16_t crc = Crc16(bytes.data(), bytes.size());
            bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
        } else {
            bytes = packet.bytes;
        }
        ctsStuck = (packet.flags & CtsStaysOn) != 0;
        const std::int64_t at = now + ((packet.flags & Late) ? 3000 : 0);
        const std::size_t half = (packet.flags & Split) ? bytes.size() / 2 : bytes.size();
        for (std::size_t i = 0; i < bytes.size(); ++i)
            Queue(i < half ? at : at + 300, bytes[i]);
    }

    void Queue(std::int64_t at, std::uint8_t byte)
    {
        if (!rx.empty())
            at = std::max(at, rx.back().first);
        rx.emplace_back(at, byte);
    }

    long Available() const
    {
        long count = 0;
        for (const auto &entry : rx) {
            if (entry.first > now)
                break;
            ++count;
        }
        return count;
    }

    int Read(void *buffer, long count)
    {
        auto *bytes = static_cast<std::uint8_t *>(buffer);
        port.ByteCount = 0;
        while (port.ByteCount < count && !rx.empty() && rx.front().first <= now) {
            bytes[port.ByteCount++] = rx.front().second;
            rx.pop_front();
        }
        if (port.ByteCount == 0)
            return SerialPortNothingRead;
        lastUseWrite = false;
        Event();
        return 0;
    }

    void Advance(int milliseconds)
    {
        const bool onItsWay = !rx.empty() && rx.back().first > now;
        now += onItsWay ? milliseconds : std::max(milliseconds, LeapMs);
        FUZZ_CHECK(now - lastEvent <= MaxQuietMs, "the host waits on a quiet line longer than any time-out");
    }

    void Event() { lastEvent = now; }

    std::vector<ScannerPacket> script;
    bool repeat;
    std::size_t next = 0;
    long repeats = 0;
    long acknowledgedInARow = 0;
    SerialPort port;
    bool rts = false;
    bool ctsRefused = false;
    bool ctsStuck = false;
    bool lastUseWrite = false;
    std::deque<std::pair<std::int64_t, std::uint8_t>> rx;
    std::int64_t now = 1000;
    std::int64_t lastEvent = 1000;
};

class QuietHost : public CycleHost {
public:
    explicit QuietHost(SerialPort *port) : port(port) {}
    void ShowProgress(int) override {}
    void ShowStatus(const std::string &) override {}
    void RepaintMainWindow() override {}
    SerialPort *OpenPort(int) override { return port; }
    void ShowErrorBox(const std::string &) override {}
    void CapabilitiesTaken(const CapabilitiesValues &values) override
    {
        FUZZ_CHECK(values.StandardInterfacesLength >= 0 && values.StandardInterfacesLength <= 255,
                   "a one-byte Standard Interfaces length");
    }

private:
    SerialPort *port;
};

// The message the link holds: its payload lies inside what it received.
void CheckReceived(const SpciLink &link)
{
    const std::uint8_t *payload = link.ReceivedPayload();
    const std::size_t length = link.ReceivedPayloadLength();
    if (length > 0)
        FUZZ_CHECK(payload && payload >= link.Received.ReceiveBuffer.data() &&
                       payload + length <= link.Received.ReceiveBuffer.data() + link.Received.ReceiveBuffer.size(),
                   "the payload lies inside the message");
}

// The link's log as it is written: each hexadecimal dump of a packet the
// host received goes into the scanner's record of the line (the packets the
// host sent it has from their writes). With SPCI_FUZZ_LOG=1 the lines go on
// to standard error as well.
class LineRecorder : public std::streambuf {
public:
    LineRecorder(ScriptedScanner &scanner, bool echo) : scanner(scanner), echo(echo) {}

protected:
    std::streamsize xsputn(const char *s, std::streamsize count) override
    {
        for (std::streamsize i = 0; i < count; ++i)
            Put(s[i]);
        if (echo)
            std::cerr.write(s, count);
        return count;
    }

    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        Put(static_cast<char>(c));
        if (echo)
            std::cerr.put(static_cast<char>(c));
        return c;
    }

private:
    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void Put(char c)
    {
        if (c != '\n') {
            text += c;
            return;
        }
        Take();
        text.clear();
    }

    // A dump line is "0xHH " for each byte and nothing else.
    void Take()
    {
        if (text.empty() || text.size() % 5 != 0 || scanner.LastUseWasWrite())
            return;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < text.size(); i += 5) {
            const int high = HexDigit(text[i + 2]);
            const int low = HexDigit(text[i + 3]);
            if (text[i] != '0' || text[i + 1] != 'x' || high < 0 || low < 0 || text[i + 4] != ' ')
                return;
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
        scanner.Line.push_back({false, std::move(bytes)});
    }

    ScriptedScanner &scanner;
    bool echo;
    std::string text;
};

// A packet as it came: its length field matches its size and its CRC its
// bytes.
bool IsWholePacket(const std::vector<std::uint8_t> &bytes)
{
    if (bytes.size() < SPCIPacket::HeaderSize + SPCIPacket::CrcSize)
        return false;
    const std::size_t length = ReadWord(bytes.data());
    return length >= SPCIPacket::HeaderSize && bytes.size() == length + SPCIPacket::CrcSize &&
           Crc16(bytes.data(), length) == ReadWord(bytes.data() + length);
}

std::vector<std::uint8_t> PayloadOf(const std::vector<std::uint8_t> &packet)
{
    return std::vector<std::uint8_t>(packet.begin() + SPCIPacket::PayloadOffset, packet.end() - SPCIPacket::CrcSize);
}

bool IsCmdAck(const std::vector<std::uint8_t> &packet)
{
    return packet.size() > SPCIPacket::SubCodeOffset && packet[SPCIPacket::TypeOffset] == PacketTypeMessage &&
           packet[SPCIPacket::OpcodeOffset] == OpCmdAck && packet[SPCIPacket::SubCodeOffset] == SubCmdAck;
}

// The payloads of a new multipacketing message with its array records put
// back together: an array record that directly follows one of the same
// number continues it, and must start where that one ends; any other array
// record begins a record of its own, and must start at offset 0. Nothing
// when the records run past the end, a record begins elsewhere than at 0 or
// a continuation elsewhere than at the end of the one before: the scanner
// cut no record so, and no such message is taken.
std::optional<std::vector<std::uint8_t>> JoinedFromOffsetZero(std::vector<std::uint8_t> bytes)
{
    std::size_t end = bytes.size();
    std::size_t at = 0;
    bool inArray = false;
    std::size_t arrayStart = 0;
    int arrayNumber = 0;
    std::size_t arrayLength = 0;
    while (at < end) {
        const RecordSpan record = NextRecord(bytes.data(), end, at);
        if (record.kind == RecordKind::Invalid || !record.whole)
            return std::nullopt;
        if (record.kind != RecordKind::Array) {
            at += record.size;
            inArray = false;
            continue;
        }
        const int number = ReadRecordNumber(&bytes[at]);
        const unsigned offset = ReadWord(&bytes[at + ArrayOffsetAt]);
        const std::size_t dataLength = record.size - ArrayRecordHeadSize;
        const bool continues = inArray && number == arrayNumber;
        if (offset != (continues ? arrayLength : 0))
            return std::nullopt;
        if (continues) {
            arrayLength += dataLength;
            WriteWord(&bytes[arrayStart + ArrayLengthAt], static_cast<unsigned>(arrayLength));
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + ArrayRecordHeadSize));
            end -= ArrayRecordHeadSize;
            at += dataLength;
        } else {
            inArray = true;
            arrayStart = at;
            arrayNumber = number;
            arrayLength = dataLength;
            at += record.size;
        }
    }
    return bytes;
}

// The message of a successful receive against the packets the host read
// for it. A packet the host acknowledged was a header or a data packet of a
// multipacket message (the host acknowledges nothing else); the last packet
// it read, when unacknowledged, was the whole message.
void CheckMessageIsTheScanners(const SpciLink &link, const std::vector<LinePacket> &line)
{
    const std::uint8_t *payloadAt = link.ReceivedPayload();
    const std::vector<std::uint8_t> payload(payloadAt, payloadAt + (payloadAt ? link.ReceivedPayloadLength() : 0));
    std::vector<std::size_t> read; // whole packets the host read, in order
    for (std::size_t i = 0; i < line.size(); ++i)
        if (!line[i].fromHost && IsWholePacket(line[i].bytes))
            read.push_back(i);
    FUZZ_CHECK(!read.empty(), "a successful receive read a packet");
    const auto acknowledged = [&](std::size_t i) {
        for (std::size_t j = i + 1; j < line.size(); ++j)
            if (line[j].fromHost)
                return IsCmdAck(line[j].bytes);
        return false;
    };
    const std::vector<std::uint8_t> &last = line[read.back()].bytes;
    if (!acknowledged(read.back())) {
        FUZZ_CHECK(link.Received.Opcode() == last[SPCIPacket::OpcodeOffset] &&
                       link.Received.SubCode() == last[SPCIPacket::SubCodeOffset] && payload == PayloadOf(last),
                   "a message in one packet is that packet's payload");
        return;
    }

    // The header is the last acknowledged MPCH for which the acknowledged
    // packets after it make up the message; every packet read between it and
    // the end was acknowledged. A new-multipacketing message has at least two
    // data packets: it ends at the first packet after the first that asks
    // for no more, whatever the first one's flags say.
    std::vector<std::uint8_t> joined; // payloads after the candidate header
    std::vector<std::uint8_t> flags;  // of the packets after it, in order
    const auto endsAsNewMessage = [&] {
        if (flags.size() < 2 || (flags.back() & FlagMorePackets))
            return false;
        return std::all_of(flags.begin() + 1, flags.end() - 1,
                           [](std::uint8_t packetFlags) { return (packetFlags & FlagMorePackets) != 0; });
    };
    for (std::size_t k = read.size(); k-- > 0;) {
        const std::vector<std::uint8_t> &packet = line[read[k]].bytes;
        if (!acknowledged(read[k]))
            break;
        if (packet[SPCIPacket::TypeOffset] == PacketTypeMPCH && packet.size() >= MPCH::Length + SPCIPacket::CrcSize) {
            const std::uint32_t total = ReadWord(&packet[MPCH::TotalOffset]) |
                                        static_cast<std::uint32_t>(ReadWord(&packet[MPCH::TotalOffset + 2])) << 16;
            if (packet[MPCH::FlagsOffset] & FlagMorePackets) {
                if (endsAsNewMessage() && JoinedFromOffsetZero(joined) == payload)
                    return;
            } else if (payload.size() == total && joined.size() >= total &&
                       std::equal(payload.begin(), payload.end(), joined.begin())) {
                return;
            }
        }
        const std::vector<std::uint8_t> own = PayloadOf(packet);
        joined.insert(joined.begin(), own.begin(), own.end());
        flags.insert(flags.begin(), packet[SPCIPacket::FlagsOffset]);
    }
    fuzz::PrintBytes("message", payload);
    FUZZ_CHECK(false, "a multipacket message is the payloads of its data packets, joined from offset 0; a new one "
                      "ends at the first packet after the first that asks for no more, and a classic one holds "
                      "exactly the total its header announced");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool ready = [] {
        ResetADFRules();
        return true;
    }();
    (void)ready;

    fuzz::InputReader input(data, size);
    const std::uint8_t choices = input.Byte();
    const std::vector<std::uint8_t> image = input.Take(input.Word());
    std::vector<ScannerPacket> script;
    while (input.Left() > 0) {
        ScannerPacket packet;
        packet.flags = input.Byte();
        packet.bytes = input.Take(input.Word());
        script.push_back(std::move(packet));
    }

    ScriptedScanner scanner(std::move(script), (choices & 0x08) != 0);
    // Closed, the log takes the lines and writes nothing; SPCI_FUZZ_LOG=1
    // shows them, to follow what a found input makes the link do.
    ErrorLog log;
    static const bool showLog = std::getenv("SPCI_FUZZ_LOG") != nullptr;
    LineRecorder recorder(scanner, showLog);
    std::ostream logStream(&recorder);
    log.UseStream(&logStream);
    SpciLink link(log, scanner);
    const bool newMultipacketing = (choices & 0x01) != 0;
    link.NewMultipacketing = &newMultipacketing;
    QuietHost host(scanner.Port());
    bool readCycleActive = false;
    ScannerCycles cycles(link, host, readCycleActive);

    CycleSettings &settings = cycles.Settings;
    settings.operation = static_cast<CommOperation>(choices >> 1 & 3);
    settings.choice = static_cast<TransferChoice>(std::min(choices >> 6, 2));
    if (choices & 0x20)
        settings.product = {false, "SLX40", "ABCDF", "ACDE", "B"};
    else
        settings.product.generic = true;
    if (choices & 0x10)
        settings.normalResponseTimeout = 10000;
    const std::vector<ImageRecord> adfBlocks = FindArrayRecords(image.data(), image.size(), ADFRecordNumber);
    if (!adfBlocks.empty())
        settings.adfImageLength = static_cast<int>(adfBlocks.front().size);

    switch (settings.operation) {
    case CommOperation::WriteDefaults:
    case CommOperation::WriteCurrent:
        if (cycles.WriteToScanner(image, settings.operation == CommOperation::WriteCurrent ? 1 : 2)) {
            CheckReceived(link);
            // A Param Send by new multipacketing joins the answers to all
            // its packets; every other answer is one message.
            if (!(newMultipacketing && settings.operation == CommOperation::WriteCurrent))
                CheckMessageIsTheScanners(link, scanner.Line);
            if (settings.operation == CommOperation::WriteCurrent) {
                FUZZ_CHECK(cycles.SentImageLength == static_cast<int>(cycles.SentImage.size()),
                           "the length of the image sent");
                WriteReportInput report;
                report.sent = cycles.SentImage.data();
                report.sentLength = cycles.SentImage.size();
                report.answer = link.ReceivedPayload();
                report.answerLength = link.ReceivedPayloadLength();
                report.choice = settings.choice;
                report.arrayRecordsDropped = link.ArrayRecordsDropped;
                report.standardInterfacesShown = true;
                report.adfDropped = cycles.ADFDropped;
                WriteReportText(report);
            }
        }
        break;
    case CommOperation::ReadDefaults:
    case CommOperation::ReadCurrent:
        if (cycles.ReadFromScanner(settings.operation == CommOperation::ReadCurrent ? ParamRequestCurrent
                                                                                    : ParamRequestDefaults)) {
            CheckReceived(link);
            CheckMessageIsTheScanners(link, scanner.Line);
            fuzz::ApplyImage(link.ReceivedPayload(), link.ReceivedPayloadLength());
        }
        break;
    }
    if (showLog)
        std::cerr << "fake clock at " << scanner.NowMs() << " ms\n";
    link.FreeReceivedMessage();
    return 0;
}
