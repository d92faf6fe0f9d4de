#include "comm/core/ScannerCycles.h"
#include "comm/core/SpciLink.h"

#include "MemoryLinkTest.h"
#include "ScannerSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class SpciExchangeTest : public MemoryLinkTest {
protected:
    SpciExchangeTest()
    {
        link.Port = port.Port();
        link.Capabilities.MaxPacketCount = 400;
    }

    bool InitSpci()
    {
        Bytes request = InitSPCIMessage();
        return link.RunAttempts(request, InitLines, OpCapabilitiesReply, SubCapabilitiesReply);
    }

    // Byte records 00 nn vv.
    static Bytes ByteRecords(int count, int first = 0x10)
    {
        Bytes records;
        for (int i = 0; i < count; ++i)
            records.insert(records.end(), {0x00, static_cast<std::uint8_t>(first + i), static_cast<std::uint8_t>(i)});
        return records;
    }
    static Bytes ArrayRecord(std::uint8_t high, std::uint8_t low, int length)
    {
        Bytes record = {high, low, static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8),
                        0,    0};
        for (int i = 0; i < length; ++i)
            record.push_back(static_cast<std::uint8_t>(0xA0 + i));
        return record;
    }
};

// ------------------------------------------------------------ one request

TEST_F(SpciExchangeTest, InitSpciLogsEveryStepAndTakesTheCapabilities)
{
    ASSERT_TRUE(InitSpci());
    const Bytes reply =
        sim::Frame(0x05, 0x01, 0, 1, {0, 0,    0, 0,    0,    80,   64,   0,    0,    1,    64,   0,    128,
                                      0, 0x90, 1, 0x03, 0xFF, 0x04, 0x02, 0x04, 0x01, 0x08, 0x01, 0x03, 0x11});
    const std::vector<std::string> expected = {
        "Sending Init SPCI message",
        "0x08 0x00 0x01 0x03 0xFF 0x00 0x01 0x00 0xCA 0x07 ",
        "Receiving Capabilities reply message",
        HexDumpLine(reply),
    };
    EXPECT_EQ(Lines(), expected);

    const auto values = link.TakeCapabilities();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->StandardInterfacesLength, 80);
    EXPECT_EQ(link.Capabilities.MaxPacketSize, 64);
    EXPECT_EQ(link.Capabilities.ScannerADFBufferSize, 256);
    EXPECT_EQ(link.Capabilities.ScannerADFCriteriaSize, 64);
    EXPECT_EQ(link.Capabilities.ScannerADFActionSize, 128);
    EXPECT_EQ(link.Capabilities.MaxPacketCount, 400);
    EXPECT_TRUE(link.IsSupported(0x04, 0x02));
    EXPECT_TRUE(link.IsSupported(0x03, 0x11));
    EXPECT_FALSE(link.IsSupported(0x03, 0x12));
}

TEST_F(SpciExchangeTest, AFlushCountsOnlyTheBytesItTook)
{
    // A driver may hand over fewer bytes than its queue reported: only those
    // are thrown away, and the rest are counted when they are taken later.
    port.Deliver(Bytes(10, 0x55));
    port.readsAtMost = 4;
    link.FlushInput();
    EXPECT_EQ(link.InputDiscarded(), 4u);
    link.FlushInput();
    link.FlushInput();
    EXPECT_EQ(link.InputDiscarded(), 10u);
}

TEST_F(SpciExchangeTest, StaleInputIsDiscardedBeforeARequestGoesOut)
{
    port.Deliver({0x08, 0x00, 0x01, 0x05, 0x03, 0x00, 0x01, 0x00, 0x11, 0x22});
    ASSERT_TRUE(InitSpci());
    EXPECT_EQ(link.Received.ReceiveBuffer[1], OpCapabilitiesReply);
}

// ------------------------------------------------------------- handshake

TEST_F(SpciExchangeTest, NoClearToSendFailsTheSendWithRtsLow)
{
    port.ctsNeverOn = true;
    Bytes packet = InitSPCIMessage();
    const auto start = clock.now;
    EXPECT_FALSE(link.SendPacket(packet));
    EXPECT_GT(clock.now - start, 20000);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Permission not received, Timeout!!"});
    EXPECT_FALSE(port.rts);
    EXPECT_TRUE(port.written.empty());
}

TEST_F(SpciExchangeTest, ClearToSendThatNeverDropsFailsTheEndOfTheHandshake)
{
    port.ctsStuckOn = true;
    link.ResponseTimeout = 500;
    Bytes packet = InitSPCIMessage();
    EXPECT_FALSE(link.SendPacket(packet));
    const std::vector<std::string> expected = {"0x08 0x00 0x01 0x03 0xFF 0x00 0x01 0x00 0xCA 0x07 ",
                                               "End H/S not performed, communication error!!"};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(port.written.size(), 10u);
}

TEST_F(SpciExchangeTest, AWriteErrorFailsTheSendCleanly)
{
    port.refuseWrites = true;
    Bytes packet = InitSPCIMessage();
    EXPECT_FALSE(link.SendPacket(packet));
    EXPECT_EQ(Lines(), std::vector<std::string>{"Comm Transmit Error!!"});
    EXPECT_FALSE(port.rts);
}

// ------------------------------------------------------ receive failures

TEST_F(SpciExchangeTest, SilentScannerTimesOutOnEveryAttempt)
{
    for (int i = 0; i < 3; ++i)
        engine.AddFault({sim::FaultKind::Silent});
    const auto start = clock.now;
    EXPECT_FALSE(InitSpci());
    EXPECT_EQ(Count("Response Timeout has occured!!"), 3);
    EXPECT_EQ(Count("Retrying Init SPCI message"), 2);
    EXPECT_EQ(link.Received.LastCause, ReceiveCause::ResponseTimeout);
    // Three waits of just over 20 s each, not more.
    EXPECT_GT(clock.now - start, 60000);
    EXPECT_LT(clock.now - start, 61000);
    // The retries carry the retransmission bit.
    const auto inits = ReceivedOf(OpInitSPCI, SubInitSPCI);
    ASSERT_EQ(inits.size(), 3u);
    EXPECT_EQ(inits[0][5], 0x00);
    EXPECT_EQ(inits[1][5], 0x01);
    EXPECT_EQ(inits[2][5], 0x01);
}

TEST_F(SpciExchangeTest, AnAnswerWithinTheTimeoutIsTaken)
{
    engine.AddFault({sim::FaultKind::Late, 19000});
    EXPECT_TRUE(InitSpci());
    EXPECT_EQ(ReceivedOf(OpInitSPCI, SubInitSPCI).size(), 1u);
}

TEST_F(SpciExchangeTest, BadCrcIsRetriedWithTheRetransmissionBit)
{
    engine.AddFault({sim::FaultKind::CorruptCrc});
    EXPECT_TRUE(InitSpci());
    EXPECT_EQ(Count("Received Message CRC check failed!!"), 1);
    const auto inits = ReceivedOf(OpInitSPCI, SubInitSPCI);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[1][5], FlagRetransmission);
}

TEST_F(SpciExchangeTest, APacketCutShortLogsWhatCameThenTheTimeout)
{
    engine.AddFault({sim::FaultKind::Cut, 6});
    Bytes request = InitSPCIMessage();
    ASSERT_TRUE(link.SendSPCIMessage(request));
    EXPECT_FALSE(link.ReceivePacket());
    EXPECT_EQ(link.Received.LastCause, ReceiveCause::InterCharacterTimeout);
    const auto all = Lines();
    ASSERT_GE(all.size(), 2u);
    // The two length bytes and the four bytes after them, then the time-out.
    EXPECT_EQ(all[all.size() - 2].size(), 6u * 5);
    EXPECT_EQ(all.back(), "Inter Character Timeout has occured!!");
}

TEST_F(SpciExchangeTest, APacketThatHasArrivedIsReadWithoutWaiting)
{
    // Only a gap in the bytes is waited for, not each byte.
    const Bytes reply = sim::Frame(0x08, 0x01, 0, 1, ByteRecords(40));
    port.Deliver(reply);
    const auto start = clock.now;
    ASSERT_TRUE(link.ReceivePacket());
    EXPECT_EQ(clock.now, start);
    EXPECT_EQ(Lines(), std::vector<std::string>{HexDumpLine(reply)});
}

struct GapCase {
    const char *name;
    std::size_t cut; // bytes before the gap
    int gapMs;       // the wait for the bytes after it
    int secondGapMs; // 0: none; else a second gap, 40 bytes later
    bool received;
    std::size_t dumped; // bytes in the dump line before the time-out line; 0: no dump
};

TEST_F(SpciExchangeTest, EachGapInAPacketHasTheInterCharacterTimeoutAfresh)
{
    // 130 bytes on the line, held up once or twice.
    const Bytes reply = sim::Frame(0x08, 0x01, 0, 1, ByteRecords(40));
    const GapCase rows[] = {
        {"between the length bytes, 250 ms", 1, 250, 0, true, 0},
        {"between the length bytes, 300 ms", 1, 300, 0, false, 0},
        {"in the packet, 250 ms twice", 50, 250, 250, true, 0},
        {"in the packet, 200 ms then 300 ms", 50, 200, 300, false, 90},
        {"in the packet, 300 ms", 50, 300, 0, false, 50},
    };
    for (const GapCase &row : rows) {
        const std::int64_t start = clock.now;
        port.Deliver(Bytes(reply.begin(), reply.begin() + static_cast<long>(row.cut)));
        std::size_t at = row.cut;
        int delay = row.gapMs;
        if (row.secondGapMs > 0) {
            port.Deliver(Bytes(reply.begin() + static_cast<long>(at), reply.begin() + static_cast<long>(at + 40)),
                         delay);
            at += 40;
            delay += row.secondGapMs;
        }
        port.Deliver(Bytes(reply.begin() + static_cast<long>(at), reply.end()), delay);

        EXPECT_EQ(link.ReceivePacket(), row.received) << row.name;
        std::vector<std::string> expected;
        if (row.received) {
            EXPECT_EQ(clock.now - start, row.gapMs + row.secondGapMs) << row.name;
            expected.push_back(HexDumpLine(reply));
        } else {
            EXPECT_EQ(link.Received.LastCause, ReceiveCause::InterCharacterTimeout) << row.name;
            if (row.dumped > 0)
                expected.push_back(HexDumpLine(reply.data(), row.dumped));
            expected.push_back("Inter Character Timeout has occured!!");
        }
        EXPECT_EQ(Lines(), expected) << row.name;

        // The rest of a failed packet arrives and is thrown away.
        clock.now += 1000;
        link.FlushInput();
        lines.str("");
    }
}

// Line time in ms of the bytes of a packet with length field L (L + 2 on
// the line, ten bits each) at a speed, rounded up.
std::int64_t LineTimeMs(std::int64_t length, long baud)
{
    return ((length + 2) * 10 * 1000 + baud - 1) / baud;
}

struct ChatterCase {
    const char *name;
    std::uint8_t noise; // the byte the line repeats, so the length field is noise twice
    long baud;
    int responseTimeout;
};

TEST_F(SpciExchangeTest, ALineThatNeverGoesQuietEndsThePacketAfterItsLineTime)
{
    // A byte every 100 ms, for ever: no gap reaches the inter-character
    // time-out, and a length field read from the noise would take hours at
    // that pace.
    const ChatterCase rows[] = {
        {"length 0x5555 at 9600 baud", 0x55, 9600, 20000},
        {"length 0xFFFF at 9600 baud", 0xFF, 9600, 20000},
        {"length 0x5555 at 19200 baud", 0x55, 19200, 20000},
        {"length 0x5555 with a ten-second response time-out", 0x55, 9600, 10000},
    };
    for (const ChatterCase &row : rows) {
        port.Port()->BaudRate = row.baud;
        link.ResponseTimeout = row.responseTimeout;
        port.StartChatter(row.noise, 100);
        const std::int64_t start = clock.now;
        EXPECT_FALSE(link.ReceivePacket()) << row.name;
        EXPECT_EQ(link.Received.LastCause, ReceiveCause::InterCharacterTimeout) << row.name;
        // Counted from the first byte, which comes after 100 ms.
        const std::int64_t elapsed = clock.now - start - 100;
        const std::int64_t limit = LineTimeMs(row.noise * 257, row.baud) + row.responseTimeout;
        EXPECT_GT(elapsed, limit) << row.name;
        EXPECT_LE(elapsed, limit + 100) << row.name;
        // As after a gap: what came, then the time-out.
        const auto all = Lines();
        ASSERT_EQ(all.size(), 2u) << row.name;
        const std::size_t dumped = all[0].size() / 5;
        EXPECT_GT(dumped, 2u) << row.name;
        EXPECT_EQ(all[0], HexDumpLine(Bytes(dumped, row.noise))) << row.name;
        EXPECT_EQ(all[1], "Inter Character Timeout has occured!!") << row.name;

        port.StopChatter();
        clock.now += 1000;
        link.FlushInput();
        lines.str("");
    }
}

TEST_F(SpciExchangeTest, TheNoPacketLimitLeavesRoomForTheSlowestWorkingExchange)
{
    // A good packet after a silence as long as the slowest working exchange
    // can make it: three attempts, each a packet of MaxPacketSize sent, its
    // answer read to the packet's limit, and a quiet-line wait. With short
    // packets that is far below five minutes, and five minutes hold; with
    // packets of 64 KB at 9600 baud it is about nine minutes.
    const struct {
        const char *name;
        int maxPacketSize;
        long baud;
        std::int64_t silenceMs;
        bool received;
    } rows[] = {
        {"packets of 20 bytes, a second under five minutes", 20, 9600, 299000, true},
        {"packets of 20 bytes, a second over five minutes", 20, 9600, 301000, false},
        {"packets of 64 KB at 115200 baud, a second over five minutes", 0xFFFF, 115200, 301000, false},
        {"packets of 64 KB at 9600 baud, three slowest attempts", 0xFFFF, 9600,
         3 * (LineTimeMs(0xFFFF, 9600) + (LineTimeMs(0xFFFF, 9600) + 20000) + 20000), true},
    };
    const Bytes reply = sim::Frame(0x08, 0x01, 0, 1, ByteRecords(4));
    for (const auto &row : rows) {
        port.Port()->BaudRate = row.baud;
        link.Capabilities.MaxPacketSize = row.maxPacketSize;
        link.StartNoPacketLimit();
        // The silence passes in waits that end without a packet; the last
        // second of it in the wait for this one.
        clock.now += row.silenceMs - 1000;
        port.Deliver(reply, 1000);
        EXPECT_EQ(link.ReceivePacket(), row.received) << row.name;
        EXPECT_EQ(link.Abandoned(), !row.received) << row.name;
        link.EndNoPacketLimit();
        clock.now += 1000;
        link.FlushInput();
        lines.str("");
    }
}

// The link's clock as the program's: every sleep and every pause is a turn
// in which the program around the link gets the processor and paints its
// window. The times come from the fixture's clock, which the port sees too.
class TurnRecordingClock : public LinkClock {
public:
    explicit TurnRecordingClock(FakeClock &clock) : clock_(clock) {}
    std::int64_t NowMs() override { return clock_.NowMs(); }
    void SleepMs(int milliseconds) override
    {
        turns.push_back(clock_.now);
        clock_.SleepMs(milliseconds);
    }
    void Pause() override
    {
        turns.push_back(clock_.now);
        clock_.Pause();
    }
    std::vector<std::int64_t> turns;

private:
    FakeClock &clock_;
};

TEST_F(SpciExchangeTest, AReadThatWaitsInTheDriverGivesTheProgramItsTurns)
{
    // The device driver waits for input by itself; the wait in each gap of a
    // packet still lets the program have its turn, however long the packet
    // takes.
    port.UseDriverWait();
    TurnRecordingClock turns(clock);
    link.SetClock(turns);
    const Bytes reply = sim::Frame(0x08, 0x01, 0, 1, ByteRecords(40));
    const struct {
        const char *name;
        std::uint8_t noise; // 0: the packet paced at 50 ms a byte
        bool received;
    } rows[] = {{"a packet paced at 50 ms a byte", 0, true}, {"a line that never goes quiet", 0x55, false}};
    for (const auto &row : rows) {
        if (row.noise)
            port.StartChatter(row.noise, 100);
        else
            for (std::size_t i = 0; i < reply.size(); ++i)
                port.Deliver({reply[i]}, static_cast<int>(i) * 50);
        turns.turns.clear();
        const std::int64_t start = clock.now;
        EXPECT_EQ(link.ReceivePacket(), row.received) << row.name;
        // The longest stretch of the read without a turn, the ends included.
        std::int64_t longest = 0;
        std::int64_t last = start;
        for (std::int64_t at : turns.turns) {
            longest = std::max(longest, at - last);
            last = at;
        }
        longest = std::max(longest, clock.now - last);
        EXPECT_GT(clock.now - start, 5000) << row.name;
        EXPECT_LE(longest, 10) << row.name;

        port.StopChatter();
        clock.now += 1000;
        link.FlushInput();
        lines.str("");
    }
    link.SetClock(clock);
}

TEST_F(SpciExchangeTest, APacketPacedWithinItsLineTimeIsTaken)
{
    // 130 bytes on the line, one at a time: 136 ms of line time at 9600 baud
    // and the 20 s response time-out give the packet 20136 ms.
    const Bytes reply = sim::Frame(0x08, 0x01, 0, 1, ByteRecords(40));
    ASSERT_EQ(reply.size(), 130u);
    const struct {
        int paceMs;
        bool received;
    } rows[] = {{150, true}, {160, false}};
    for (const auto &row : rows) {
        const std::int64_t start = clock.now;
        for (std::size_t i = 0; i < reply.size(); ++i)
            port.Deliver({reply[i]}, static_cast<int>(i) * row.paceMs);
        EXPECT_EQ(link.ReceivePacket(), row.received) << row.paceMs;
        if (row.received) {
            EXPECT_EQ(clock.now - start, 129 * row.paceMs);
        } else {
            EXPECT_EQ(link.Received.LastCause, ReceiveCause::InterCharacterTimeout);
            EXPECT_EQ(clock.now - start, LineTimeMs(128, 9600) + 20000 + 1);
            EXPECT_EQ(Lines().back(), "Inter Character Timeout has occured!!");
        }
        clock.now += 30000;
        link.FlushInput();
        lines.str("");
    }
}

TEST_F(SpciExchangeTest, ALyingLengthFieldIsRetried)
{
    // Length field 5: shorter than the header the layers above read.
    engine.AddFault({sim::FaultKind::LyingLength});
    ASSERT_TRUE(InitSpci());
    EXPECT_EQ(Count("Received Packet length invalid!!"), 1);
    EXPECT_EQ(ReceivedOf(OpInitSPCI, SubInitSPCI).size(), 2u);
    EXPECT_EQ(link.Received.ReceiveBuffer[1], OpCapabilitiesReply);
}

TEST_F(SpciExchangeTest, EmptyLengthFieldFailsWithoutALogLine)
{
    port.Deliver({0x00, 0x00});
    EXPECT_FALSE(link.ReceivePacket());
    EXPECT_EQ(link.Received.LastCause, ReceiveCause::EmptyLength);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(SpciExchangeTest, LengthBelowTheHeaderIsAFailedReceive)
{
    port.Deliver({0x05, 0x00, 0x01, 0x05, 0x01});
    EXPECT_FALSE(link.ReceivePacket());
    EXPECT_EQ(link.Received.LastCause, ReceiveCause::BadLength);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Received Packet length invalid!!"});
}

TEST_F(SpciExchangeTest, ShortCapabilitiesReplyIsAFailedReceive)
{
    // Fifteen payload bytes: one short of the fixed fields.
    port.Deliver(sim::Frame(0x05, 0x01, 0, 1, Bytes(15, 0x20)));
    EXPECT_FALSE(link.ReceiveSPCIMessage());
    EXPECT_EQ(link.Received.LastCause, ReceiveCause::BadLength);
    EXPECT_TRUE(Logged("Capabilities reply shorter than permissible length!!"));
}

// ------------------------------------------------------------ CMD_NAK

struct NakCase {
    int reason;
    const char *line; // empty: the request is tried again
};

// Reasons 4, 5 and 6 end the request at once with their line; reason 1 is
// answered with a retransmission.
const NakCase NakCases[] = {
    {4, "CMD_NAK InterPacket Timeout Received!!"},
    {5, "CMD_NAK Sequence Received!!"},
    {6, "CMD_NAK Denied Received!!"},
    {1, ""},
};

TEST_F(SpciExchangeTest, NakReasons)
{
    for (const NakCase &row : NakCases) {
        engine.Received.clear();
        lines.str("");
        engine.AddFault({sim::FaultKind::Nak, row.reason});
        const bool done = InitSpci();
        const auto inits = ReceivedOf(OpInitSPCI, SubInitSPCI);
        if (*row.line) {
            EXPECT_FALSE(done) << row.reason;
            EXPECT_EQ(inits.size(), 1u) << row.reason;
            EXPECT_EQ(Lines().back(), row.line) << row.reason;
        } else {
            EXPECT_TRUE(done) << row.reason;
            ASSERT_EQ(inits.size(), 2u) << row.reason;
            EXPECT_EQ(inits[1][5], FlagRetransmission) << row.reason;
        }
    }
}

TEST_F(SpciExchangeTest, ClassifyReply)
{
    port.Deliver(sim::Frame(0x02, 0x01, 0, 1, {}));
    ASSERT_TRUE(link.ReceivePacket());
    EXPECT_EQ(link.ClassifyReply(0x02, 0x01), ReplyClass::Expected);
    // An acknowledgement where something else was expected: try again.
    EXPECT_EQ(link.ClassifyReply(0x08, 0x01), ReplyClass::TryAgain);
    // A CMD_NAK with a reason that ends nothing: try again.
    port.Deliver(sim::Frame(0x02, 0x02, 0, 1, {7}));
    ASSERT_TRUE(link.ReceivePacket());
    EXPECT_EQ(link.ClassifyReply(0x08, 0x01), ReplyClass::TryAgain);
    // A CMD_NAK Denied ends the request.
    port.Deliver(sim::Frame(0x02, 0x02, 0, 1, {NakDenied}));
    ASSERT_TRUE(link.ReceivePacket());
    EXPECT_EQ(link.ClassifyReply(0x08, 0x01), ReplyClass::EndsRequest);
}

// ------------------------------------------- classic multipacketing, send

struct ClassicSplitCase {
    Bytes image;
    std::size_t packets;
    std::size_t lastLength; // length field of the last data packet
};

// MaxPacketSize 20 leaves 10 data bytes per packet: 40 bytes make four
// packets with length field 18; 41 bytes make five, the last one with one
// data byte and length field 9.
TEST_F(SpciExchangeTest, ClassicSendSplitsIntoNumberedDataPackets)
{
    const ClassicSplitCase cases[] = {
        {[] {
             Bytes b = ByteRecords(12);
             b.insert(b.end(), {0x40, 0x05, 0x01, 0x02});
             return b;
         }(),
         4, 18},
        {[] {
             Bytes b = ByteRecords(11);
             b.insert(b.end(), {0x40, 0x05, 0x01, 0x02, 0x40, 0x06, 0x03, 0x04});
             return b;
         }(),
         5, 9},
    };
    for (const ClassicSplitCase &row : cases) {
        engine.Received.clear();
        engine.Config().MaxPacketSize = 20;
        link.Capabilities.MaxPacketSize = 20;
        link.SentInPackets = false;
        Bytes message = ParamSendMessage(row.image.data(), row.image.size());
        ASSERT_TRUE(link.SendSPCIMessage(message)) << row.image.size();
        EXPECT_TRUE(link.SentInPackets);

        ASSERT_EQ(engine.Received.size(), row.packets + 1);
        const Bytes &header = engine.Received[0];
        EXPECT_EQ(header, [&] {
            Bytes h =
                BuildMPCH(0x02, static_cast<std::uint16_t>(row.packets), static_cast<std::uint32_t>(row.image.size()));
            StampCrc(h);
            return h;
        }());
        Bytes data;
        for (std::size_t n = 1; n <= row.packets; ++n) {
            const Bytes &packet = engine.Received[n];
            EXPECT_EQ(packet[3], OpParamSend);
            EXPECT_EQ(packet[5], FlagHostData);
            EXPECT_EQ(packet[6] | (packet[7] << 8), static_cast<int>(n));
            EXPECT_EQ(PacketLength(packet), n == row.packets ? row.lastLength : 18u);
            data.insert(data.end(), packet.begin() + 8, packet.end() - 2);
        }
        EXPECT_EQ(data, row.image);
        EXPECT_TRUE(Logged("Receiving response of Data Packet Sent"));

        // The scanner lists what it stored in a classic multipacket answer.
        link.ExpectAnswer(OpParamSend, SubParamSend);
        ASSERT_TRUE(link.ReceiveSPCIMessage());
        EXPECT_EQ(link.Received.ReceiveLength, static_cast<int>(row.image.size() + 8));
        EXPECT_EQ(Payload(), row.image);
    }
}

TEST_F(SpciExchangeTest, ClassicSendLogsEveryStep)
{
    // 25 data bytes with MaxPacketSize 20: the header and three data packets,
    // the last one answered with its own line.
    engine.Config().MaxPacketSize = 20;
    link.Capabilities.MaxPacketSize = 20;
    Bytes image = ByteRecords(7);
    image.insert(image.end(), {0x40, 0x05, 0x01, 0x02});
    Bytes message = ParamSendMessage(image.data(), image.size());
    ASSERT_TRUE(link.SendSPCIMessage(message));
    const std::vector<std::string> expected = {
        "Sending MultiPacket Control Header", "Receiving Response of MultiPacket Control Header",
        "Sending Data Packet No. 1",          "Receiving response of Data Packet sent",
        "Sending Data Packet No. 2",          "Receiving response of Data Packet sent",
        "Sending Data Packet No. 3",          "Receiving response of Data Packet Sent",
    };
    EXPECT_EQ(StepLines(), expected);
}

TEST_F(SpciExchangeTest, ARetransmittedHeaderCarriesFlags03)
{
    engine.Config().MaxPacketSize = 20;
    link.Capabilities.MaxPacketSize = 20;
    engine.AddFault({sim::FaultKind::CorruptCrc}); // the header's acknowledgement
    const Bytes image = ByteRecords(5);
    Bytes message = ParamSendMessage(image.data(), image.size());
    ASSERT_TRUE(link.SendSPCIMessage(message));
    std::vector<Bytes> headers;
    for (const Bytes &packet : engine.Received)
        if (packet[2] == PacketTypeMPCH)
            headers.push_back(packet);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0][3], 0x02);
    EXPECT_EQ(headers[1][3], 0x03);
    EXPECT_EQ(Count("Retrying MultiPacket Control Header"), 1);
}

TEST_F(SpciExchangeTest, MoreDataPacketsThanTheScannerTakesSendsNothing)
{
    link.Capabilities.MaxPacketSize = 20;
    link.Capabilities.MaxPacketCount = 3;
    const Bytes image = ByteRecords(13);
    Bytes message = ParamSendMessage(image.data(), image.size());
    EXPECT_FALSE(link.SendSPCIMessage(message));
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(Lines(), std::vector<std::string>{"Number of Data packet required to send this message are more that "
                                                "Scanner is capable of Processing!!"});
}

TEST_F(SpciExchangeTest, ARetransmittedDataPacketCarriesFlags03)
{
    engine.Config().MaxPacketSize = 20;
    link.Capabilities.MaxPacketSize = 20;
    // MPCH acknowledged, data packet 1's acknowledgement damaged.
    engine.AddFault({});
    engine.AddFault({sim::FaultKind::CorruptCrc});
    const Bytes image = ByteRecords(5);
    Bytes message = ParamSendMessage(image.data(), image.size());
    ASSERT_TRUE(link.SendSPCIMessage(message));
    EXPECT_EQ(Count("Sending Data Packet No. 1"), 2);
    const auto packets = ReceivedOf(OpParamSend, SubParamSend);
    ASSERT_GE(packets.size(), 3u);
    EXPECT_EQ(packets[0][5], 0x02);
    EXPECT_EQ(packets[1][5], 0x03);
    EXPECT_EQ(packets[2][5], 0x02);
}

// ---------------------------------------- classic multipacketing, receive

class ClassicReceiveTest : public SpciExchangeTest {
protected:
    void SetUp() override
    {
        engine.Config().MaxPacketSize = 20; // 10 data bytes per packet
        link.ExpectAnswer(OpParamSend, SubParamSend);
    }
    bool Request()
    {
        Bytes request = ParamRequestMessage(ParamRequestCurrent);
        return link.SendSPCIMessage(request) && link.ReceiveSPCIMessage();
    }
};

TEST_F(ClassicReceiveTest, ADamagedDataPacketIsAskedForAgain)
{
    engine.AddFault({}); // MPCH
    engine.AddFault({}); // packet 1
    engine.AddFault({sim::FaultKind::CorruptCrc});
    ASSERT_TRUE(Request());
    EXPECT_EQ(Count("Receiving Data Packet No. 2"), 2);
    EXPECT_EQ(ReceivedOf(OpCmdNak, SubCmdNak).size(), 1u);
    EXPECT_EQ(ReceivedOf(OpCmdNak, SubCmdNak)[0][8], NakResend);
    EXPECT_EQ(Payload(), engine.CurrentImage);
    EXPECT_TRUE(Logged("Sending ACK for MultiPacket Header received"));
    EXPECT_TRUE(Logged("Sending CMD_ACK for first Data packet"));
    EXPECT_TRUE(Logged("Sending CMD_ACK for the packet received"));
    EXPECT_TRUE(Logged("Sending CMD_ACK for the last packet"));
}

TEST_F(ClassicReceiveTest, ResendRequestsForOnePacketAreCapped)
{
    engine.AddFault({});
    for (int i = 0; i < 11; ++i)
        engine.AddFault({sim::FaultKind::CorruptCrc});
    EXPECT_FALSE(Request());
    EXPECT_EQ(ReceivedOf(OpCmdNak, SubCmdNak).size(), 10u);
    EXPECT_EQ(Lines().back(), "Received Packet damaged too often, receiving abandoned!!");
}

TEST_F(ClassicReceiveTest, AnOutOfSequencePacketEndsTheReceiveWithNak5)
{
    engine.AddFault({});
    engine.AddFault({});
    engine.AddFault({sim::FaultKind::WrongNumber});
    EXPECT_FALSE(Request());
    EXPECT_TRUE(Logged("Received Packet number invalid!! Sending CMD_NAK Sequence"));
    const auto naks = ReceivedOf(OpCmdNak, SubCmdNak);
    ASSERT_EQ(naks.size(), 1u);
    EXPECT_EQ(naks[0][8], NakSequence);
}

struct AckFailureCase {
    int acceptedWrites; // host packets that go out before the line refuses
    bool logged;        // "Packet ACK sending usuccessfull!!"
};

// The host writes the Param Request, the acknowledgement of the header, then
// one per data packet. Only a failed acknowledgement of the first data packet
// has its own line; a later one just fails the message.
const AckFailureCase AckFailureCases[] = {
    {2, true},
    {3, false},
};

TEST_F(ClassicReceiveTest, AFailedAcknowledgementOfADataPacket)
{
    for (const AckFailureCase &row : AckFailureCases) {
        lines.str("");
        port.acceptedWrites = row.acceptedWrites;
        EXPECT_FALSE(Request()) << row.acceptedWrites;
        EXPECT_EQ(Count("Packet ACK sending usuccessfull!!"), row.logged ? 1 : 0) << row.acceptedWrites;
        EXPECT_EQ(link.Received.LastCause, ReceiveCause::Protocol) << row.acceptedWrites;
        port.acceptedWrites = -1;
        // What the scanner still sends is discarded before the next request.
        clock.now += 100000;
    }
}

TEST_F(ClassicReceiveTest, ThreeHundredDataPacketsAreNumberedInSixteenBits)
{
    engine.Config().MaxPacketSize = 12; // two data bytes per packet
    engine.CurrentImage = ByteRecords(200);
    ASSERT_TRUE(Request());
    EXPECT_EQ(Payload(), engine.CurrentImage);
    EXPECT_TRUE(Logged("Receiving Data Packet No. 300"));
}

TEST_F(ClassicReceiveTest, AnAbsurdTotalIsRefusedBeforeAnythingIsStored)
{
    engine.AddFault({sim::FaultKind::AbsurdTotal});
    EXPECT_FALSE(Request());
    EXPECT_EQ(link.Received.LastCause, ReceiveCause::BadLength);
    EXPECT_EQ(Lines().back(), "MultiPacket Control Header total length invalid!!");
    EXPECT_TRUE(ReceivedOf(OpCmdAck, SubCmdAck).empty());
}

TEST_F(ClassicReceiveTest, SilenceBetweenPacketsIsAnsweredWithNak4)
{
    engine.AddFault({});
    engine.AddFault({sim::FaultKind::Silent});
    EXPECT_FALSE(Request());
    EXPECT_TRUE(Logged("InterPacket Timeout occured, sending CMD_NAK InterPacket Timeout"));
    const auto naks = ReceivedOf(OpCmdNak, SubCmdNak);
    ASSERT_EQ(naks.size(), 1u);
    EXPECT_EQ(naks[0][8], NakInterPacketTimeout);
}

TEST_F(ClassicReceiveTest, ReceiveLogsEveryStep)
{
    // 24 data bytes, ten per packet: three data packets.
    engine.CurrentImage = ByteRecords(8);
    ASSERT_TRUE(Request());
    EXPECT_EQ(Payload(), engine.CurrentImage);
    const std::vector<std::string> expected = {
        "Sending ACK for MultiPacket Header received", "Receiving Data Packet No. 1",
        "Sending CMD_ACK for first Data packet",       "Receiving Data Packet No. 2",
        "Sending CMD_ACK for the packet received",     "Receiving Data Packet No. 3",
        "Sending CMD_ACK for the last packet",
    };
    EXPECT_EQ(StepLines(), expected);
}

struct BrokenSequenceCase {
    int goodPackets; // data packets that come before the fault
    sim::FaultKind fault;
    std::uint8_t nakReason;
    const char *line; // the last line logged
};

// Data packet 1 and the later ones have lines of their own for a packet
// number out of sequence and for a silence after the acknowledgement.
const BrokenSequenceCase BrokenSequenceCases[] = {
    {0, sim::FaultKind::WrongNumber, NakSequence, "Received Packet number invalid, sending CMD_NAK sequence"},
    {1, sim::FaultKind::WrongNumber, NakSequence, "Received Packet number invalid!! Sending CMD_NAK Sequence"},
    {0, sim::FaultKind::Silent, NakInterPacketTimeout,
     "InterPacket Timeout occured, sending CMD_NAK InterPacket Timeout"},
    {1, sim::FaultKind::Silent, NakInterPacketTimeout,
     "Inter Packet Timeout occured!! Sending CMD_NAK InterPacket Timeout"},
};

TEST_F(ClassicReceiveTest, ABrokenSequenceEndsWithTheLineOfItsPacket)
{
    for (const BrokenSequenceCase &row : BrokenSequenceCases) {
        SCOPED_TRACE(row.line);
        lines.str("");
        engine.Received.clear();
        engine.ClearFaults();
        engine.AddFault({}); // MPCH
        for (int i = 0; i < row.goodPackets; ++i)
            engine.AddFault({});
        engine.AddFault({row.fault});
        EXPECT_FALSE(Request());
        EXPECT_EQ(StepLines().back(), row.line);
        const auto naks = ReceivedOf(OpCmdNak, SubCmdNak);
        ASSERT_EQ(naks.size(), 1u);
        EXPECT_EQ(naks[0][8], row.nakReason);
        // What the scanner still sends is discarded before the next request.
        clock.now += 100000;
    }
}

struct TotalCase {
    std::uint16_t count;
    std::uint32_t total;
    int payloadBytes; // in data packet 1
    bool received;
    const char *line;
};

// The announced total bounds the message both ways; a message complete in
// packet 1 does not wait for a packet 2 that will never come.
const TotalCase TotalCases[] = {
    {2, 5, 8, false, "Received data exceeds MultiPacket total length!!"},
    {1, 20, 8, false, "Received data short of MultiPacket total length!!"},
    {3, 8, 8, true, "Sending CMD_ACK for first Data packet"},
};

TEST_F(ClassicReceiveTest, DataMustMatchTheAnnouncedTotal)
{
    for (const TotalCase &row : TotalCases) {
        lines.str("");
        port.Deliver(sim::ControlHeader(0, row.count, row.total));
        // Data packet 1 comes after the host's acknowledgement.
        port.Deliver(sim::Frame(0x08, 0x01, 0, 1, Bytes(static_cast<std::size_t>(row.payloadBytes), 0x07)), 50);
        const auto start = clock.now;
        EXPECT_EQ(link.ReceiveSPCIMessage(), row.received) << row.total;
        EXPECT_TRUE(Logged(row.line)) << row.total;
        if (!row.received) {
            EXPECT_EQ(Lines().back(), row.line) << row.total;
        }
        EXPECT_LT(clock.now - start, 1000) << row.total;
        if (row.received) {
            EXPECT_EQ(link.Received.ReceiveLength, 16);
        }
    }
}

// ------------------------------------------------- new multipacketing

class NewMultipacketTest : public SpciExchangeTest {
protected:
    void SetUp() override
    {
        link.NewMultipacketing = &on;
        link.Capabilities.MaxPacketSize = 20;
        engine.Config().MaxPacketSize = 20;
        link.ExpectAnswer(OpParamSend, SubParamSend);
    }
    bool Send(const Bytes &image)
    {
        Bytes message = ParamSendMessage(image.data(), image.size());
        return link.SendSPCIMessage(message);
    }
    bool on = true;
};

TEST_F(NewMultipacketTest, RepliesWithoutRecordsInSeveralPacketsAreTakenAsTheyCame)
{
    // A scanner that takes packets of 16 bytes and sends none longer splits
    // its Capabilities reply of 26 bytes into three and its Reply Revision
    // of 8 into two. Neither carries parameter records, so nothing in them
    // is joined or refused as one.
    engine.Config().NewMultipacketing = true;
    engine.Config().MaxPacketSize = 16;
    ASSERT_TRUE(InitSpci()) << Lines().back();
    EXPECT_EQ(Count("Receiving New Multipacketing data Packet"), 5);
    const auto values = link.TakeCapabilities();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->StandardInterfacesLength, engine.Config().StandardInterfacesLength);
    EXPECT_EQ(link.Capabilities.MaxPacketSize, 16);
    EXPECT_EQ(link.Capabilities.MaxPacketCount, engine.Config().MaxPacketCount);
    EXPECT_TRUE(link.IsSupported(OpParamSend, SubParamSend));

    Bytes request = RevisionRequestMessage();
    ASSERT_TRUE(link.RunAttempts(request, RevisionLines, OpReplyRevision, SubReplyRevision)) << Lines().back();
    const std::string revision = (engine.Config().Revision + "     ").substr(0, 5) + engine.Config().Variant;
    EXPECT_EQ(Payload(), Bytes(revision.begin(), revision.end()));
}

TEST_F(NewMultipacketTest, RecordsAreCutAlongTheirBoundaries)
{
    // Five byte records (length field 23) go out as packets of three and two
    // records, L 17 and 14; both answers are joined.
    const Bytes image = ByteRecords(5);
    ASSERT_TRUE(Send(image));
    const auto packets = ReceivedOf(OpParamSend, SubParamSend);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(PacketLength(packets[0]), 17u);
    EXPECT_EQ(PacketLength(packets[1]), 14u);
    EXPECT_EQ(packets[0][5], FlagHostData);
    EXPECT_EQ(Payload(), image);
    EXPECT_TRUE(link.SentInPackets);
    EXPECT_EQ(Count("Sending New Multipacketing Data Packet"), 2);
    EXPECT_EQ(Count("Receiving response for Data Packet sent"), 2);
}

TEST_F(NewMultipacketTest, AnArrayRecordGoesOutInChunks)
{
    // Ten data bytes, MaxPacketSize 20: chunks of 4, 4 and 2 at offsets 0, 4
    // and 8; only the answer to the last one is kept.
    const Bytes image = ArrayRecord(0x20, 0x87, 10);
    ASSERT_TRUE(Send(image));
    const auto packets = ReceivedOf(OpParamSend, SubParamSend);
    ASSERT_EQ(packets.size(), 3u);
    const int sizes[] = {4, 4, 2};
    const int offsets[] = {0, 4, 8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(packets[i][8], 0x20);
        EXPECT_EQ(packets[i][9], 0x87);
        EXPECT_EQ(packets[i][10] | (packets[i][11] << 8), sizes[i]);
        EXPECT_EQ(packets[i][12] | (packets[i][13] << 8), offsets[i]);
        EXPECT_EQ(PacketLength(packets[i]), 14u + sizes[i]);
    }
    EXPECT_EQ(Payload(), image);
}

TEST_F(NewMultipacketTest, AnArrayThatExactlyFillsAPacketEndsThere)
{
    const Bytes image = ArrayRecord(0x20, 0x87, 4);
    Bytes twoRecords = ByteRecords(1);
    twoRecords.insert(twoRecords.end(), image.begin(), image.end());
    ASSERT_TRUE(Send(twoRecords));
    EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(), 2u);
    EXPECT_EQ(Payload(), twoRecords);
}

TEST_F(NewMultipacketTest, OnlyTheRepeatedPacketCarriesTheRetransmissionBit)
{
    engine.AddFault({sim::FaultKind::CorruptCrc});
    ASSERT_TRUE(Send(ByteRecords(5)));
    const auto packets = ReceivedOf(OpParamSend, SubParamSend);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0][5], 0x02);
    EXPECT_EQ(packets[1][5], 0x03);
    EXPECT_EQ(packets[2][5], 0x02);
}

TEST_F(NewMultipacketTest, ALateAnswerToADataPacketIsNotTakenForTheAnswerToItsRetry)
{
    // The answer to the first packet comes after the response time-out.
    // Read as the answer to the retry, it would leave the retry's own answer
    // to be taken for the second packet's, and every answer after it one
    // packet late.
    link.ResponseTimeout = 1000;
    struct Row {
        const char *why;
        int delayMs;
    };
    const Row rows[] = {
        {"while the line is awaited quiet before the retry", 1100},
        {"after the line was quiet, before the answer to the retry", 1600},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        lines.str("");
        engine.Received.clear();
        engine.AddFault({sim::FaultKind::Late, row.delayMs});
        const Bytes image = ByteRecords(5);
        ASSERT_TRUE(Send(image));
        EXPECT_EQ(Count("Response Timeout has occured!!"), 1);
        const auto packets = ReceivedOf(OpParamSend, SubParamSend);
        ASSERT_EQ(packets.size(), 3u);
        EXPECT_EQ(packets[1][5], 0x03);
        EXPECT_EQ(Payload(), image);
        // Nothing of the exchange is left over for the next request.
        clock.now += 100000;
        EXPECT_EQ(port.Port()->Operations.RxCount(port.Port()), 0);
    }
}

TEST_F(NewMultipacketTest, AnAnswerIsPairedWithThePacketByTheRecordsItLists)
{
    // Five byte records go out as two packets, B1 to B3 and B4 with B5. The
    // scanner's own answer to the second packet is lost; another Param Send
    // comes while the host waits for it.
    const Bytes image = ByteRecords(5);
    struct Row {
        const char *why;
        Bytes other;    // the Param Send that comes
        bool discarded; // or taken as the second packet's answer
        Bytes secondsAnswer;
    };
    const Row rows[] = {
        {"the first packet's answer again: the retry's answer is awaited", ByteRecords(3), true,
         Bytes(image.begin() + 9, image.end())},
        {"a record neither packet carried: it is the answer", {0x00, 0x30, 0x01}, false, {0x00, 0x30, 0x01}},
        {"no records: it is the answer", {}, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        lines.str("");
        engine.Received.clear();
        engine.AddFault({});
        engine.AddFault({sim::FaultKind::Silent});
        bool delivered = false;
        port.afterLook = [&] {
            if (!delivered && ReceivedOf(OpParamSend, SubParamSend).size() == 2) {
                delivered = true;
                port.Deliver(sim::Frame(OpParamSend, SubParamSend, 0, 1, row.other), 100);
            }
        };
        ASSERT_TRUE(Send(image));
        EXPECT_EQ(Count("Received response belongs to another Data Packet, discarded!!"), row.discarded ? 1 : 0);
        EXPECT_EQ(Count("Response Timeout has occured!!"), row.discarded ? 1 : 0);
        EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(), row.discarded ? 3u : 2u);
        Bytes joined = ByteRecords(3);
        joined.insert(joined.end(), row.secondsAnswer.begin(), row.secondsAnswer.end());
        EXPECT_EQ(Payload(), joined);
        clock.now += 100000;
    }
}

TEST_F(NewMultipacketTest, AScannerThatKeepsAnsweringAnotherPacketHoldsAnAttemptNoLongerThanItsTimeout)
{
    // Once the second packet has gone out, the first packet's answer comes
    // again and again: two hundred times 5 ms apart, or for 25 s back to
    // back, one byte a millisecond, so that the line never rests between two
    // copies. Every copy read is discarded with its line. The attempt ends
    // its response time-out after its packet went out, with the line time of
    // a packet being read then: no copy that comes later is read. The retry,
    // once the line has been quiet, is answered.
    const Bytes image = ByteRecords(5);
    const Bytes copy = sim::Frame(OpParamSend, SubParamSend, 0, 1, ByteRecords(3));
    const std::int64_t copyTime = static_cast<std::int64_t>(copy.size()) - 1;
    const std::int64_t attemptEnds = link.ResponseTimeout + link.PacketReadLimit(20) - link.ResponseTimeout;
    struct Row {
        const char *why;
        bool backToBack; // the next copy starts as one ends
        std::int64_t floodMs;
        int discarded;            // most copies read
        std::int64_t retryWithin; // ms after the second packet's first send
    };
    const Row rows[] = {
        {"two hundred copies", false, 1000, 200, link.ResponseTimeout + 2 * SpciLink::InterCharacterTimeout},
        {"copies back to back", true, 25000, static_cast<int>(attemptEnds / copyTime + 1),
         25000 + 2 * SpciLink::InterCharacterTimeout},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        lines.str("");
        engine.Received.clear();
        engine.AddFault({});
        engine.AddFault({sim::FaultKind::Silent});
        std::vector<std::int64_t> sentAt;
        std::int64_t nextCopyAt = 0;
        port.afterLook = [&] {
            const std::size_t sent = ReceivedOf(OpParamSend, SubParamSend).size();
            if (sent > sentAt.size())
                sentAt.push_back(clock.now);
            if (sent < 2)
                return;
            if (nextCopyAt == 0)
                nextCopyAt = sentAt[1] + 5;
            for (; nextCopyAt <= clock.now + 20 && nextCopyAt <= sentAt[1] + row.floodMs;) {
                if (!row.backToBack) {
                    port.Deliver(copy, static_cast<int>(nextCopyAt - clock.now));
                    nextCopyAt += 5;
                    continue;
                }
                for (std::size_t i = 0; i < copy.size(); ++i)
                    port.Deliver({copy[i]}, static_cast<int>(nextCopyAt + static_cast<std::int64_t>(i) - clock.now));
                nextCopyAt += copyTime;
            }
        };
        ASSERT_TRUE(Send(image));
        port.afterLook = nullptr;
        EXPECT_EQ(Count("Response Timeout has occured!!"), 1);
        const int discarded = Count("Received response belongs to another Data Packet, discarded!!");
        EXPECT_EQ(discarded, Count(HexDumpLine(copy)) - 1);
        EXPECT_GT(discarded, row.discarded / 2);
        EXPECT_LE(discarded, row.discarded);
        const auto packets = ReceivedOf(OpParamSend, SubParamSend);
        ASSERT_EQ(packets.size(), 3u);
        EXPECT_EQ(packets[2][5], FlagHostData | FlagRetransmission);
        ASSERT_EQ(sentAt.size(), 3u);
        EXPECT_GT(sentAt[2] - sentAt[1], link.ResponseTimeout);
        EXPECT_LE(sentAt[2] - sentAt[1], row.retryWithin);
        EXPECT_EQ(Payload(), image);
        clock.now += 100000;
    }
}

TEST_F(NewMultipacketTest, PacketSizesTooSmallForTheRecords)
{
    // MaxPacketSize 16: the byte record goes, the array record after it is
    // left out without a line.
    link.Capabilities.MaxPacketSize = 16;
    engine.Config().MaxPacketSize = 16;
    Bytes image = ByteRecords(3);
    const Bytes array = ArrayRecord(0x21, 0x88, 6);
    image.insert(image.end(), array.begin(), array.end());
    ASSERT_TRUE(Send(image));
    EXPECT_TRUE(link.ArrayRecordsDropped);
    EXPECT_FALSE(link.PacketSizeRefused);
    EXPECT_EQ(Payload(), ByteRecords(3));
    EXPECT_FALSE(Logged("Maximum Packet Size in Capabilites reply is less then permissible value"));

    // An array record first: refused.
    lines.str("");
    EXPECT_FALSE(Send(array));
    EXPECT_TRUE(link.PacketSizeRefused);
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"Maximum Packet Size in Capabilites reply is less then permissible value"});

    // A byte record below 13, and a word record that fits no packet.
    link.PacketSizeRefused = false;
    link.Capabilities.MaxPacketSize = 12;
    lines.str("");
    EXPECT_FALSE(Send(ByteRecords(5)));
    EXPECT_TRUE(link.PacketSizeRefused);
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"Maximum Packet Size in Capabilites reply is less than permissible value"});
    link.PacketSizeRefused = false;
    link.Capabilities.MaxPacketSize = 13;
    EXPECT_FALSE(Send({0x40, 0x01, 0x02, 0x03, 0x40, 0x02, 0x03, 0x04}));
    EXPECT_TRUE(link.PacketSizeRefused);
}

TEST_F(NewMultipacketTest, AnInvalidRecordKindStopsTheSend)
{
    EXPECT_FALSE(Send({0x00, 0x01, 0x02, 0x60, 0x01, 0x02, 0x00, 0x01, 0x02, 0x00, 0x05, 0x06}));
    EXPECT_EQ(Lines().back(), "Parameter sending failed (EC 202)");
}

TEST_F(NewMultipacketTest, TheScannersAnswerIsJoinedAgain)
{
    // The scanner answers a Param Request by new multipacketing: its array
    // record comes in chunks over several packets and is one record again.
    engine.Config().NewMultipacketing = true;
    engine.Config().MaxPacketSize = 30;
    engine.CurrentImage = ByteRecords(2);
    const Bytes array = ArrayRecord(0x20, 0x87, 30);
    engine.CurrentImage.insert(engine.CurrentImage.end(), array.begin(), array.end());
    Bytes request = ParamRequestMessage(ParamRequestCurrent);
    ASSERT_TRUE(link.SendSPCIMessage(request));
    ASSERT_TRUE(link.ReceiveSPCIMessage());
    EXPECT_EQ(Payload(), engine.CurrentImage);
    EXPECT_EQ(Count("Receiving New Multipacketing data Packet"), 4);
    EXPECT_TRUE(Logged("Sending CMD_ACK for the Multipacket Header received"));
}

TEST_F(NewMultipacketTest, AFirstDataPacketWithoutMoreToComeIsFollowedByOneMore)
{
    // A long answer takes at least two data packets: after the first the
    // host reads one more whatever the first's flags say, and from the
    // second on goes on while a packet asks for more. A header with a single
    // data packet is no answer of this scheme: the wait for the second
    // packet fails at the response time-out. Each packet carries one byte
    // record of its own and comes after the acknowledgement of the one
    // before.
    struct Row {
        const char *why;
        std::vector<std::uint8_t> flags; // of each data packet the scanner sends
        std::size_t joined;              // packets the message is made of; 0: no message
    };
    const Row rows[] = {
        {"a single packet that asks for no more", {0}, 0},
        {"two packets that ask for no more", {0, 0}, 2},
        {"the second asks for more, the third does not", {0, 0x04, 0}, 3},
        {"the first asks for more, the second does not", {0x04, 0}, 2},
        {"the second asks for no more: the third is none of the message", {0x04, 0, 0}, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        lines.str("");
        engine.Received.clear();
        port.Deliver(sim::ControlHeader(0x04, 3, 100));
        for (std::size_t i = 0; i < row.flags.size(); ++i)
            port.Deliver(sim::Frame(0x08, 0x01, row.flags[i], 1, ByteRecords(1, static_cast<int>(0x10 + i))),
                         static_cast<int>(40 * (i + 1)));
        const auto start = clock.now;
        EXPECT_EQ(link.ReceiveSPCIMessage(), row.joined > 0);
        if (row.joined > 0) {
            Bytes expected;
            for (std::size_t i = 0; i < row.joined; ++i) {
                const Bytes record = ByteRecords(1, static_cast<int>(0x10 + i));
                expected.insert(expected.end(), record.begin(), record.end());
            }
            EXPECT_EQ(Payload(), expected);
            EXPECT_LT(clock.now - start, 1000);
        } else {
            EXPECT_EQ(link.Received.LastCause, ReceiveCause::ResponseTimeout);
            EXPECT_EQ(Lines().back(), "Response Timeout has occured!!");
            EXPECT_GT(clock.now - start, link.ResponseTimeout);
            EXPECT_LT(clock.now - start, link.ResponseTimeout + 1000);
        }
        // The header and each packet of the message, or the single packet,
        // are acknowledged; a packet after the message is not.
        const std::size_t acknowledged = row.joined > 0 ? row.joined : 1;
        EXPECT_EQ(ReceivedOf(OpCmdAck, SubCmdAck).size(), 1 + acknowledged);
        EXPECT_EQ(Count("Receiving New Multipacketing data Packet"), static_cast<int>(row.joined > 0 ? row.joined : 2));
        clock.now += 100000;
        link.FlushInput();
    }
}

TEST_F(NewMultipacketTest, AnEarlierAnswerBeforeTheFirstDataPacketLeavesTheScannersWholeAnswer)
{
    // The scanner answers a Param Request by new multipacketing: its two
    // byte records, then its Standard Interfaces block in chunks. Between its
    // header and its first data packet an answer left from an earlier
    // message comes, a Param Send in one packet that lists nothing or the
    // record the scanner stored then, as it holds it. It is read as the
    // first data packet and starts the message; the scanner's packets after
    // it are all read, and the message is its records followed by the
    // scanner's whole answer. Nothing of the answer
    // is left on the line for the next request. The scanner takes the
    // acknowledgement of the earlier answer for one of its own packets and
    // sends each of its packets one acknowledgement early: the first comes
    // right behind the earlier answer, each later one right behind the one
    // before, and none is thrown away as the host acknowledges the packet
    // before it.
    engine.Config().NewMultipacketing = true;
    engine.Config().MaxPacketSize = 30;
    engine.CurrentImage = ByteRecords(2);
    const Bytes array = ArrayRecord(0x20, 0x87, 30);
    engine.CurrentImage.insert(engine.CurrentImage.end(), array.begin(), array.end());
    struct Row {
        const char *why;
        Bytes earlier; // what the earlier answer lists
    };
    const Row rows[] = {
        {"an answer that lists nothing", {}},
        {"an answer that lists the scanner's first record", ByteRecords(1)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        lines.str("");
        engine.AddFault({}); // the header
        engine.AddFault({sim::FaultKind::StaleFirst, 0, row.earlier});
        Bytes request = ParamRequestMessage(ParamRequestCurrent);
        ASSERT_TRUE(link.SendSPCIMessage(request));
        ASSERT_TRUE(link.ReceiveSPCIMessage()) << Lines().back();
        Bytes expected = row.earlier;
        expected.insert(expected.end(), engine.CurrentImage.begin(), engine.CurrentImage.end());
        EXPECT_EQ(Payload(), expected);
        // The earlier answer and the scanner's four data packets.
        EXPECT_EQ(Count("Receiving New Multipacketing data Packet"), 5);
        clock.now += 100000;
        EXPECT_EQ(port.Available(), 0);
    }
}

TEST_F(NewMultipacketTest, EmptyPacketsThatAskForMoreCountTowardTheAnnouncedPackets)
{
    struct Row {
        std::uint16_t announced; // the header's count
        int maxPacketCount;      // from the Capabilities reply
        bool received;
    };
    // Two empty packets that ask for more, then the records: three packets.
    // The bound is the larger of the two counts: a header without a count
    // is held to the Capabilities reply.
    const Row rows[] = {{3, 1, true}, {2, 1, false}, {0, 3, true}, {0, 2, false}, {2, 3, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.announced << " " << row.maxPacketCount);
        lines.str("");
        link.Capabilities.MaxPacketCount = row.maxPacketCount;
        port.Deliver(sim::ControlHeader(0x04, row.announced, 6));
        // Each after the acknowledgement of the one before.
        port.Deliver(sim::Frame(0x08, 0x01, 0x04, 1, {}), 40);
        port.Deliver(sim::Frame(0x08, 0x01, 0x04, 2, {}), 80);
        port.Deliver(sim::Frame(0x08, 0x01, 0, 3, ByteRecords(2)), 120);
        EXPECT_EQ(link.ReceiveSPCIMessage(), row.received);
        if (row.received) {
            EXPECT_EQ(Payload(), ByteRecords(2));
        } else {
            EXPECT_EQ(Lines().back(), "Received more Data packets than the Scanner announced!!");
            EXPECT_EQ(link.Received.LastCause, ReceiveCause::Protocol);
        }
        clock.now += 1000;
        link.FlushInput();
    }
}

TEST_F(NewMultipacketTest, PacketsThatCarryDataAreNotCountedAgainstTheBound)
{
    // A header without a count, a scanner that takes at most two packets a
    // message, and an answer in three packets that each carry records.
    link.Capabilities.MaxPacketCount = 2;
    port.Deliver(sim::ControlHeader(0x04, 0, 9));
    port.Deliver(sim::Frame(0x08, 0x01, 0x04, 1, ByteRecords(1, 0x10)), 40);
    port.Deliver(sim::Frame(0x08, 0x01, 0x04, 2, ByteRecords(1, 0x11)), 80);
    port.Deliver(sim::Frame(0x08, 0x01, 0, 3, ByteRecords(1, 0x12)), 120);
    ASSERT_TRUE(link.ReceiveSPCIMessage());
    Bytes expected = ByteRecords(1, 0x10);
    for (const std::uint8_t first : {0x11, 0x12}) {
        const Bytes next = ByteRecords(1, first);
        expected.insert(expected.end(), next.begin(), next.end());
    }
    EXPECT_EQ(Payload(), expected);
}

TEST_F(NewMultipacketTest, AScannerThatNeverStopsAskingForMoreIsHeldToItsHeader)
{
    // The answer needs two packets; the scanner announces two and allows at
    // most two a message, then sends empty packets that ask for more,
    // without end.
    engine.Config().NewMultipacketing = true;
    engine.Config().MaxPacketSize = 30;
    link.Capabilities.MaxPacketCount = 2;
    engine.CurrentImage = ByteRecords(12);
    engine.AddFault({}); // the header
    engine.AddFault({sim::FaultKind::EmptyMore, 1000000});
    Bytes request = ParamRequestMessage(ParamRequestCurrent);
    ASSERT_TRUE(link.SendSPCIMessage(request));
    EXPECT_FALSE(link.ReceiveSPCIMessage());
    EXPECT_EQ(Lines().back(), "Received more Data packets than the Scanner announced!!");
    EXPECT_EQ(Count("Receiving New Multipacketing data Packet"), 2);
    // The header and the first packet are acknowledged, the second is not.
    EXPECT_EQ(ReceivedOf(OpCmdAck, SubCmdAck).size(), 2u);
}

TEST_F(NewMultipacketTest, AScannerThatNeverStopsAskingForMoreEndsAtItsCapabilities)
{
    // The scanner's Capabilities allow 400 packets a message: the receive
    // ends there, not at the end of the scanner's patience.
    engine.Config().NewMultipacketing = true;
    engine.Config().MaxPacketSize = 30;
    engine.CurrentImage = ByteRecords(12);
    engine.AddFault({});
    engine.AddFault({sim::FaultKind::EmptyMore, 1000000});
    Bytes request = ParamRequestMessage(ParamRequestCurrent);
    ASSERT_TRUE(link.SendSPCIMessage(request));
    EXPECT_FALSE(link.ReceiveSPCIMessage());
    EXPECT_EQ(Lines().back(), "Received more Data packets than the Scanner announced!!");
    EXPECT_EQ(Count("Receiving New Multipacketing data Packet"), 400);
}

TEST_F(NewMultipacketTest, JoiningChunks)
{
    const std::string invalid = "Receiving Parameters failed (EC201)";
    const std::string notWhole = "Received Data Packets do not join to a whole message!!";
    struct JoinCase {
        const char *why;
        Bytes payload;
        Bytes joined;     // empty: refused
        std::string line; // the line of a refusal
    };
    const JoinCase cases[] = {
        {"the second chunk starts where the first ended",
         {0x20, 0x87, 2, 0, 0, 0, 1, 2, 0x20, 0x87, 3, 0, 2, 0, 3, 4, 5, 0x00, 0x10, 0x01},
         {0x20, 0x87, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0x00, 0x10, 0x01},
         ""},
        {"three chunks",
         {0x20, 0x87, 1, 0, 0, 0, 1, 0x20, 0x87, 1, 0, 1, 0, 2, 0x20, 0x87, 2, 0, 2, 0, 3, 4},
         {0x20, 0x87, 4, 0, 0, 0, 1, 2, 3, 4},
         ""},
        {"a record of the same number further on stays apart",
         {0x20, 0x87, 1, 0, 0, 0, 1, 0x00, 0x10, 0x01, 0x20, 0x87, 1, 0, 0, 0, 2},
         {0x20, 0x87, 1, 0, 0, 0, 1, 0x00, 0x10, 0x01, 0x20, 0x87, 1, 0, 0, 0, 2},
         ""},
        {"a lone chunk that does not start at offset 0",
         {0x00, 0x10, 0x01, 0x20, 0x87, 2, 0, 44, 0, 1, 2},
         {},
         notWhole},
        {"a chunk further on that does not start at offset 0",
         {0x20, 0x87, 1, 0, 0, 0, 1, 0x00, 0x10, 0x01, 0x20, 0x87, 1, 0, 1, 0, 2},
         {},
         notWhole},
        {"a gap between two chunks", {0x20, 0x87, 2, 0, 0, 0, 1, 2, 0x20, 0x87, 1, 0, 3, 0, 4}, {}, notWhole},
        {"two chunks that overlap", {0x20, 0x87, 2, 0, 0, 0, 1, 2, 0x20, 0x87, 2, 0, 1, 0, 2, 3}, {}, notWhole},
        {"a chunk that came twice", {0x20, 0x87, 2, 0, 0, 0, 1, 2, 0x20, 0x87, 2, 0, 0, 0, 1, 2}, {}, notWhole},
        {"a record of an invalid kind", {0x00, 0x10, 0x01, 0x80, 0x00}, {}, invalid},
        {"an array record running past the end", {0x20, 0x87, 9, 0, 0, 0, 1}, {}, invalid},
    };
    for (const JoinCase &row : cases) {
        SCOPED_TRACE(row.why);
        lines.str("");
        Bytes message = {1, 8, 1, 0, 1, 0};
        message.insert(message.end(), row.payload.begin(), row.payload.end());
        message.insert(message.end(), {0, 0});
        const bool joined = link.JoinArrayChunks(message, invalid);
        EXPECT_EQ(joined, !row.joined.empty());
        if (joined) {
            EXPECT_EQ(Bytes(message.begin() + 6, message.end() - 2), row.joined);
            EXPECT_TRUE(Lines().empty());
        } else {
            EXPECT_EQ(Lines(), std::vector<std::string>{row.line});
        }
    }
}

TEST_F(NewMultipacketTest, AReceivedAnswerWhoseChunksDoNotJoinIsRefused)
{
    // The middle packet of the Standard Interfaces block was lost on the
    // scanner's side: the chunks at offsets 0 and 8 leave a gap.
    port.Deliver(sim::ControlHeader(0x04, 2, 20));
    port.Deliver(sim::Frame(0x08, 0x01, 0x04, 1, {0x20, 0x87, 4, 0, 0, 0, 1, 2, 3, 4}), 40);
    port.Deliver(sim::Frame(0x08, 0x01, 0, 1, {0x20, 0x87, 2, 0, 8, 0, 9, 10}), 80);
    EXPECT_FALSE(link.ReceiveSPCIMessage());
    EXPECT_EQ(Lines().back(), "Received Data Packets do not join to a whole message!!");
    EXPECT_EQ(link.Received.LastCause, ReceiveCause::Protocol);
}

TEST_F(NewMultipacketTest, NoPacketOfAnAnswerThatBrokeOffIsTakenForTheWholeAnswer)
{
    // The answer's last packet comes after the receive gave up. Numbered 1
    // and asking for no more, it looks like a message in one packet; it is
    // refused until an answer has been received whole.
    const Bytes last = sim::Frame(0x08, 0x01, 0, 1, {0x20, 0x87, 2, 0, 4, 0, 5, 6});
    port.Deliver(sim::ControlHeader(0x04, 2, 12));
    port.Deliver(sim::Frame(0x08, 0x01, 0x04, 1, {0x20, 0x87, 4, 0, 0, 0, 1, 2, 3, 4}), 40);
    EXPECT_FALSE(link.ReceiveSPCIMessage());
    EXPECT_EQ(link.Received.LastCause, ReceiveCause::ResponseTimeout);
    port.Deliver(last);
    EXPECT_FALSE(link.ReceiveSPCIMessage());
    EXPECT_EQ(Lines().back(), "Received Data Packet is not a whole message!!");

    // The next request's answer is awaited afresh.
    link.ExpectAnswer(OpParamSend, SubParamSend);
    port.Deliver(last);
    EXPECT_TRUE(link.ReceiveSPCIMessage());
}

// ------------------------------------------ data packets out of place

TEST_F(SpciExchangeTest, ADataPacketOfAMultipacketMessageIsNoWholeMessage)
{
    struct Row {
        std::uint8_t flags;
        std::uint16_t number;
        bool whole;
    };
    // A packet that asks for more, or one numbered beyond the first.
    const Row rows[] = {{0, 1, true}, {FlagMorePackets, 1, false}, {0, 2, false}, {0, 300, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.number);
        lines.str("");
        port.Deliver(sim::Frame(0x08, 0x01, row.flags, row.number, ByteRecords(2)));
        EXPECT_EQ(link.ReceiveSPCIMessage(), row.whole);
        if (!row.whole) {
            EXPECT_EQ(Lines().back(), "Received Data Packet is not a whole message!!");
            EXPECT_EQ(link.Received.LastCause, ReceiveCause::Protocol);
        }
    }
}

TEST_F(SpciExchangeTest, ARetryAfterAFailedReceiveWaitsForTheLineToBeQuiet)
{
    // The first answer is cut off; its rest follows after a gap longer than
    // the inter-character time-out, and must not be read as the answer to
    // the retry.
    const Bytes reply = sim::Frame(0x05, 0x03, 0, 1, {'Q', 'V', '2', '1', '0', 'A', 'B', 'C'});
    engine.AddFault({sim::FaultKind::Silent});
    Bytes request = RevisionRequestMessage();
    // After the request has gone out.
    port.Deliver(Bytes(reply.begin(), reply.begin() + 6), 10);
    port.Deliver(Bytes(reply.begin() + 6, reply.end()), 400);
    ASSERT_TRUE(link.RunAttempts(request, RevisionLines, OpReplyRevision, SubReplyRevision));
    EXPECT_EQ(Count("Inter Character Timeout has occured!!"), 1);
    EXPECT_EQ(Count("Retrying Revision Request message"), 1);
    EXPECT_EQ(ReceivedOf(OpRevisionRequest, SubRevisionRequest).size(), 2u);
    EXPECT_EQ(Payload(), (Bytes{'Q', 'V', '2', '1', '0', 'A', 'B', 'C'}));
    EXPECT_FALSE(Logged("Received Message CRC check failed!!"));
}

TEST_F(SpciExchangeTest, APauseRightAfterLookingAtTheQueueIsNoQuietTime)
{
    // The line chatters for ever. The host is held up for 300 ms once,
    // right after it found the queue empty; bytes came in the meantime, so
    // the line was never quiet for the inter-character time-out.
    port.StartChatter(0x55, 100);
    int looks = 0;
    port.afterLook = [&] {
        if (++looks == 5)
            clock.now += 300;
    };
    const std::int64_t start = clock.now;
    link.AwaitQuietLine();
    // Only the response time-out ends the wait.
    EXPECT_GT(clock.now - start, link.ResponseTimeout);
    EXPECT_GT(looks, 5);
}

// ------------------------------------------------------- Capabilities

TEST_F(SpciExchangeTest, ARefusedPacketSizeIsNotAdopted)
{
    port.Deliver(sim::Frame(0x05, 0x01, 0, 1, {0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    ASSERT_TRUE(link.ReceiveSPCIMessage());
    const auto values = link.TakeCapabilities();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->MaxPacketSize, 11);
    EXPECT_EQ(link.Capabilities.MaxPacketSize, 20);
}

TEST_F(SpciExchangeTest, IsSupportedReadsOnlyPairsBeforeTheCrc)
{
    struct SupportCase {
        Bytes pairs;
        std::uint8_t opcode, subCode;
        bool supported;
    };
    const SupportCase cases[] = {
        // A pair in the last two bytes of the payload is found.
        {{0x04, 0x02, 0x08, 0x01}, 0x08, 0x01, true},
        // An odd byte at the end is no pair, and the CRC is never one.
        {{0x04, 0x02, 0x08}, 0x08, 0x03, false},
        {{}, 0x04, 0x02, false},
    };
    for (const SupportCase &row : cases) {
        Bytes payload(16, 0);
        payload[6] = 20;
        payload.insert(payload.end(), row.pairs.begin(), row.pairs.end());
        Bytes frame = sim::Frame(0x05, 0x01, 0, 1, payload);
        // Make the CRC bytes look like the pair asked for: it must not count.
        link.Received.ReceiveBuffer.assign(frame.begin() + 2, frame.end());
        link.Received.ReceiveLength = static_cast<int>(link.Received.ReceiveBuffer.size());
        link.Received.ReceiveBuffer[link.Received.ReceiveBuffer.size() - 2] = 0x03;
        link.Received.ReceiveBuffer[link.Received.ReceiveBuffer.size() - 1] = 0x11;
        ASSERT_TRUE(link.TakeCapabilities());
        EXPECT_EQ(link.IsSupported(row.opcode, row.subCode), row.supported);
        EXPECT_FALSE(link.IsSupported(0x03, 0x11));
    }
}

} // namespace

namespace {

struct AnswerCase {
    bool sentInPackets;
    int damagedAnswers;
    bool received;
    std::size_t resendRequests;
};

// After a multipacket request a damaged answer is asked for again, ten times
// in a row at most; after a one-packet request the attempt pattern retries
// instead.
const AnswerCase AnswerCases[] = {
    {true, 1, true, 1},
    {true, 10, true, 10},
    {true, 11, false, 10},
    {false, 1, false, 0},
};

TEST_F(SpciExchangeTest, ReceiveAnswerAsksForADamagedAnswerAgain)
{
    for (const AnswerCase &row : AnswerCases) {
        engine.Received.clear();
        for (int i = 0; i < row.damagedAnswers; ++i)
            engine.AddFault({sim::FaultKind::CorruptCrc});
        link.SentInPackets = row.sentInPackets;
        Bytes request = RevisionRequestMessage();
        ASSERT_TRUE(link.SendSPCIMessage(request));
        EXPECT_EQ(link.ReceiveAnswer(), row.received) << row.damagedAnswers;
        EXPECT_EQ(ReceivedOf(OpCmdNak, SubCmdNak).size(), row.resendRequests) << row.damagedAnswers;
        link.SentInPackets = false;
    }
}

} // namespace
