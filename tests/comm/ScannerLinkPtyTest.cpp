// The link end to end: the termios driver on the slave side of a
// pseudo-terminal, the scanner simulator on the master side.

#include "comm/SerialPortDriver.h"
#include "comm/core/ScannerCycles.h"
#include "comm/core/SpciLink.h"
#include "comm/core/WriteReport.h"

#include "LinkTestLog.h"
#include "ScannerSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path TemporaryFolder()
{
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto folder =
        std::filesystem::temp_directory_path() / ("scannerlink-" + std::to_string(::getpid()) + "-" + test->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

class ScannerLinkPtyTest : public ::testing::Test {
protected:
    ScannerLinkPtyTest() : link(log, SteadyClock()) {}

    void StartSimulator(sim::Settings settings = {})
    {
        simulator = std::make_unique<sim::PtySimulator>(std::move(settings));
        ASSERT_TRUE(simulator->Start());
        ::setenv("QUILLET_COM1", simulator->SlavePath().c_str(), 1);
    }

    void OpenPort()
    {
        link.Port = OpenSerialPort(0, 9600, 'N', 8, 1);
        ASSERT_EQ(link.Port->Status, 0);
    }

    void SetUp() override
    {
        folder = TemporaryFolder();
        log.UseStream(&lines);
    }

    void TearDown() override
    {
        if (link.Port && link.Port->Status >= 0)
            link.Port->Operations.Close(link.Port);
        link.Port = nullptr;
        if (simulator)
            simulator->Stop();
        std::filesystem::remove_all(folder);
    }

    std::vector<std::string> Lines() const { return linktest::LogLines(lines); }
    int Count(const std::string &line) const { return linktest::LogCount(lines, line); }

    std::vector<Bytes> ReceivedOf(std::uint8_t opcode, std::uint8_t subCode)
    {
        return simulator->WithEngine(
            [&](sim::Engine &engine) { return linktest::ReceivedPackets(engine, opcode, subCode); });
    }
    void AddFault(sim::Fault fault)
    {
        simulator->WithEngine([&](sim::Engine &engine) { engine.AddFault(fault); });
    }

    Bytes Payload() const { return linktest::ReceivedPayload(link); }

    // A write of the image by new multipacketing through the write cycle,
    // whose answer must list every record sent.
    // Answers to data packets are late past the long time-out.
    // `opened` sees the port the write opens; the normal response time-out
    // bounds every other wait, the one for CTS too.
    void ExpectWriteStoresEveryRecord(const Bytes &image, TransferChoice choice = TransferChoice::ParametersOnly,
                                      int adfImageLength = 0, int longResponseTimeout = 2000,
                                      const std::function<void(SerialPort *)> &opened = {},
                                      int normalResponseTimeout = 20000);

    bool Initialise()
    {
        Bytes request = InitSPCIMessage();
        link.ExpectAnswer(OpCapabilitiesReply, SubCapabilitiesReply);
        return link.RunAttempts(request, InitLines, OpCapabilitiesReply, SubCapabilitiesReply, 25) &&
               link.TakeCapabilities().has_value();
    }
    bool RequestParameters(std::uint8_t which)
    {
        Bytes request = ParamRequestMessage(which);
        link.ExpectAnswer(OpParamSend, SubParamSend);
        const bool done = link.RunAttempts(request, ParamRequestLines, OpParamSend, SubParamSend, 25);
        link.SentInPackets = false;
        return done;
    }
    bool SendParameters(const Bytes &image)
    {
        Bytes request = ParamSendMessage(image.data(), image.size());
        link.ExpectAnswer(OpParamSend, SubParamSend);
        // The new scheme has the joined answer already.
        if (link.NewMultipacketing && *link.NewMultipacketing) {
            const bool sent = link.SendSPCIMessage(request);
            return sent && link.ClassifyReply(OpParamSend, SubParamSend) == ReplyClass::Expected;
        }
        const bool done = link.RunAttempts(request, ParamSendLines, OpParamSend, SubParamSend, 25);
        link.SentInPackets = false;
        return done;
    }

    std::filesystem::path folder;
    std::unique_ptr<sim::PtySimulator> simulator;
    std::ostringstream lines;
    ErrorLog log;
    SpciLink link;
};

TEST_F(ScannerLinkPtyTest, EveryRequestWithClassicMultipacketingBothWays)
{
    sim::Settings settings;
    settings.MaxPacketSize = 40; // the demo image needs four packets
    StartSimulator(settings);
    OpenPort();

    ASSERT_TRUE(Initialise());
    EXPECT_EQ(link.Capabilities.MaxPacketSize, 40);
    EXPECT_TRUE(link.IsSupported(OpRevisionRequest, SubRevisionRequest));

    Bytes revision = RevisionRequestMessage();
    link.ExpectAnswer(OpReplyRevision, SubReplyRevision);
    ASSERT_TRUE(link.RunAttempts(revision, RevisionLines, OpReplyRevision, SubReplyRevision, 25));
    const Bytes revisionText = Payload();
    EXPECT_EQ(std::string(revisionText.begin(), revisionText.end()), "QV210ABC");

    ASSERT_TRUE(RequestParameters(ParamRequestCurrent));
    const Bytes defaults = sim::DemoImage(80);
    EXPECT_EQ(Payload(), defaults);
    EXPECT_EQ(Count("Receiving Data Packet No. 4"), 1);

    // A changed image goes out in several packets and comes back listed.
    Bytes changed = defaults;
    changed[2] = 0x09;
    changed[changed.size() - 1] = 0xEE;
    lines.str("");
    ASSERT_TRUE(SendParameters(changed));
    EXPECT_EQ(Payload(), changed);
    EXPECT_EQ(Count("Sending Data Packet No. 4"), 1);
    EXPECT_EQ(Count("Receiving response of Data Packet Sent"), 1);

    ASSERT_TRUE(RequestParameters(ParamRequestCurrent));
    EXPECT_EQ(Payload(), changed);
    ASSERT_TRUE(RequestParameters(ParamRequestDefaults));
    EXPECT_EQ(Payload(), defaults);

    Bytes setDefaults = SetDefaultsMessage();
    ASSERT_TRUE(link.RunAttempts(setDefaults, SetDefaultsLines, OpCmdAck, SubCmdAck, 25));
    ASSERT_TRUE(RequestParameters(ParamRequestCurrent));
    EXPECT_EQ(Payload(), defaults);
}

TEST_F(ScannerLinkPtyTest, TheScannerKeepsItsImageAcrossRuns)
{
    StartSimulator();
    OpenPort();
    ASSERT_TRUE(Initialise());
    ASSERT_TRUE(SendParameters({0x00, 0x12, 0x44}));
    link.Port->Operations.Close(link.Port);

    OpenPort();
    ASSERT_TRUE(Initialise());
    ASSERT_TRUE(RequestParameters(ParamRequestCurrent));
    EXPECT_EQ(Payload()[8], 0x44); // third byte record, value byte
}

TEST_F(ScannerLinkPtyTest, NewMultipacketingSplitsAndJoinsArrayRecords)
{
    sim::Settings settings;
    settings.MaxPacketSize = 36; // twenty data bytes per array chunk; Capabilities in one packet
    settings.NewMultipacketing = true;
    StartSimulator(settings);
    OpenPort();
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    ASSERT_TRUE(Initialise());

    Bytes image = {0x00, 0x10, 0x05, 0x40, 0x05, 0x78, 0x56};
    const Bytes block = [] {
        Bytes record = {0x20, 0x87, 50, 0, 0, 0};
        for (int i = 0; i < 50; ++i)
            record.push_back(static_cast<std::uint8_t>(i));
        return record;
    }();
    image.insert(image.end(), block.begin(), block.end());
    ASSERT_TRUE(SendParameters(image)) << lines.str();
    EXPECT_EQ(Payload(), image);
    // One packet of two records, then chunks of 20, 20 and 10.
    const auto packets = ReceivedOf(OpParamSend, SubParamSend);
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(PacketLength(packets[0]), 15u);
    EXPECT_EQ(PacketLength(packets[1]), 34u);
    EXPECT_EQ(PacketLength(packets[3]), 24u);
    EXPECT_EQ(packets[3][12], 40); // offset of the last chunk

    // The scanner's own answer comes by new multipacketing and is joined.
    ASSERT_TRUE(RequestParameters(ParamRequestCurrent));
    const Bytes current = simulator->WithEngine([](sim::Engine &engine) { return engine.CurrentImage; });
    EXPECT_EQ(Payload(), current);
    EXPECT_GT(Count("Receiving New Multipacketing data Packet"), 4);
}

TEST_F(ScannerLinkPtyTest, ARetryCarriesTheRetransmissionBit)
{
    StartSimulator();
    OpenPort();
    AddFault({sim::FaultKind::CorruptCrc});
    ASSERT_TRUE(Initialise());
    EXPECT_EQ(Count("Received Message CRC check failed!!"), 1);
    EXPECT_EQ(Count("Retrying Init SPCI message"), 1);
    const auto inits = ReceivedOf(OpInitSPCI, SubInitSPCI);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0][5], 0x00);
    EXPECT_EQ(inits[1][5], FlagRetransmission);
}

TEST_F(ScannerLinkPtyTest, NakReasonsFourFiveSixEndTheRequestAtOnce)
{
    StartSimulator();
    OpenPort();
    const std::pair<int, const char *> rows[] = {
        {4, "CMD_NAK InterPacket Timeout Received!!"},
        {5, "CMD_NAK Sequence Received!!"},
        {6, "CMD_NAK Denied Received!!"},
    };
    for (const auto &[reason, line] : rows) {
        simulator->WithEngine([](sim::Engine &engine) { engine.Received.clear(); });
        lines.str("");
        AddFault({sim::FaultKind::Nak, reason});
        Bytes revision = RevisionRequestMessage();
        EXPECT_FALSE(link.RunAttempts(revision, RevisionLines, OpReplyRevision, SubReplyRevision, 25));
        EXPECT_EQ(ReceivedOf(OpRevisionRequest, SubRevisionRequest).size(), 1u) << reason;
        EXPECT_EQ(Lines().back(), line);
    }
}

// The steady clock, adding up the sleeps the link asks for. A busy machine
// lets fewer of them pass in the same time, so their sum bounds the link's
// waits from above without a wall-clock limit.
class SleepTallyClock : public LinkClock {
public:
    std::int64_t NowMs() override { return SteadyClock().NowMs(); }
    void SleepMs(int milliseconds) override
    {
        sleptMs += milliseconds;
        SteadyClock().SleepMs(milliseconds);
    }
    void Pause() override { SteadyClock().Pause(); }
    std::int64_t sleptMs = 0;
};

TEST_F(ScannerLinkPtyTest, SilentScannerTimesOutWithinTheResponseTimeout)
{
    StartSimulator();
    OpenPort();
    SleepTallyClock clock;
    link.SetClock(clock);
    link.ResponseTimeout = 300;
    for (int i = 0; i < 3; ++i)
        AddFault({sim::FaultKind::Silent});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Initialise());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    link.SetClock(SteadyClock());
    EXPECT_EQ(Count("Response Timeout has occured!!"), 3);
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    // Three attempts, each at most four waits of the response time-out (the
    // handshake's two, the sending and the answer) and the pause after the
    // write: a longer time-out sleeps more.
    constexpr int PerAttemptMs = 4 * (300 + 1) + 2;
    EXPECT_LE(clock.sleptMs, 3 * PerAttemptMs);
}

TEST_F(ScannerLinkPtyTest, ALateAnswerWithinTheResponseTimeoutIsTaken)
{
    StartSimulator();
    OpenPort();
    // Far beyond the delay: the answer ends the wait, however slow the
    // machine.
    link.ResponseTimeout = 60000;
    AddFault({sim::FaultKind::Late, 300});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Initialise());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(Count("Retrying Init SPCI message"), 0);
}

TEST_F(ScannerLinkPtyTest, APacketCutShortEndsInTheInterCharacterTimeout)
{
    StartSimulator();
    OpenPort();
    AddFault({sim::FaultKind::Cut, 12});
    ASSERT_TRUE(Initialise()); // the retry is answered in full
    const auto all = Lines();
    const auto timeout = std::find(all.begin(), all.end(), "Inter Character Timeout has occured!!");
    ASSERT_NE(timeout, all.end());
    // The dump before it holds the twelve bytes that came.
    EXPECT_EQ((timeout - 1)->size(), 12u * 5);
    EXPECT_EQ(Count("Retrying Init SPCI message"), 1);
}

// A device that is no scanner on a pseudo-terminal: once started it sends
// one byte every 20 ms until it is stopped, and reads nothing.
class ChatteringLine {
public:
    ~ChatteringLine()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (master_ >= 0)
            ::close(master_);
    }
    bool Open()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return false;
        const char *name = ::ptsname(master_);
        slavePath_ = name ? name : "";
        return !slavePath_.empty();
    }
    void Start(std::uint8_t value)
    {
        thread_ = std::thread([this, value] {
            while (!stop_) {
                if (::write(master_, &value, 1) < 0)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    const std::string &SlavePath() const { return slavePath_; }

private:
    int master_ = -1;
    std::string slavePath_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(ScannerLinkPtyTest, ALineThatNeverGoesQuietEndsThePacketInTheInterCharacterTimeout)
{
    ChatteringLine line;
    ASSERT_TRUE(line.Open());
    ::setenv("QUILLET_COM1", line.SlavePath().c_str(), 1);
    link.Port = OpenSerialPort(0, 115200, 'N', 8, 1);
    ASSERT_EQ(link.Port->Status, 0);
    // The speed the port was set to is what the packet is measured by.
    EXPECT_EQ(link.Port->BaudRate, 115200);
    // Room enough for the first byte on a busy machine; the packet's bound
    // is its line time (about 1.9 s) plus this.
    link.ResponseTimeout = 2000;
    line.Start(0x55);
    // The length field 0x5555 is read from the noise; no gap reaches the
    // inter-character time-out.
    EXPECT_FALSE(link.ReceivePacket());
    EXPECT_EQ(link.Received.LastCause, ReceiveCause::InterCharacterTimeout);
    EXPECT_EQ(Lines().back(), "Inter Character Timeout has occured!!");
}

TEST_F(ScannerLinkPtyTest, AnAbsurdMultipacketTotalIsAFailedReceive)
{
    sim::Settings settings;
    settings.MaxPacketSize = 40;
    StartSimulator(settings);
    OpenPort();
    ASSERT_TRUE(Initialise());
    for (int i = 0; i < 3; ++i)
        AddFault({sim::FaultKind::AbsurdTotal});
    EXPECT_FALSE(RequestParameters(ParamRequestCurrent));
    EXPECT_EQ(Count("MultiPacket Control Header total length invalid!!"), 3);
}

// A read cycle on the real port; the window is not there.
class PtyCycleHost : public CycleHost {
public:
    void ShowProgress(int) override {}
    void ShowStatus(const std::string &text) override { statuses.push_back(text); }
    void RepaintMainWindow() override {}
    SerialPort *OpenPort(int index) override
    {
        SerialPort *port = OpenSerialPort(index, 9600, 'N', 8, 1);
        if (opened && port->Status >= 0)
            opened(port);
        return port;
    }
    void ShowErrorBox(const std::string &text) override { boxes.push_back(text); }
    void CapabilitiesTaken(const CapabilitiesValues &) override {}

    std::vector<std::string> statuses;
    std::vector<std::string> boxes;
    std::function<void(SerialPort *)> opened;
};

TEST_F(ScannerLinkPtyTest, ALateFirstDataPacketIsNeverTakenForTheWholeAnswer)
{
    // Twenty data packets of ten bytes; the first comes 2.7 s after the
    // header's acknowledgement, the retry is answered in time. However fast
    // the machine, the read brings every value or fails.
    sim::Settings settings;
    settings.MaxPacketSize = 20;
    StartSimulator(settings);
    const Bytes image = sim::DemoImage(165);
    simulator->WithEngine([&](sim::Engine &engine) { engine.CurrentImage = image; });
    // The Capabilities reply comes as a header and three data packets, the
    // Reply Revision in one packet, then the header of the values.
    for (int i = 0; i < 6; ++i)
        AddFault({});
    AddFault({sim::FaultKind::Late, 2700});

    PtyCycleHost host;
    bool readCycleActive = false;
    ScannerCycles cycles(link, host, readCycleActive);
    cycles.Settings.product = {false, "QV210", "A", "B", "C"};
    if (cycles.ReadFromScanner(ParamRequestCurrent)) {
        EXPECT_EQ(Payload(), image);
        EXPECT_EQ(host.statuses.back(), "Reading from Scanner Successfull!");
    } else {
        EXPECT_EQ(Lines().back(), "Reading from Scanner failed!!");
        EXPECT_EQ(host.statuses.back(), "Reading from Scanner failed!!");
    }
    EXPECT_TRUE(host.boxes.empty());
}

// The scanner holds the image, and the write's report has nothing to say.
void ScannerLinkPtyTest::ExpectWriteStoresEveryRecord(const Bytes &image, TransferChoice choice, int adfImageLength,
                                                      int longResponseTimeout,
                                                      const std::function<void(SerialPort *)> &opened,
                                                      int normalResponseTimeout)
{
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    PtyCycleHost host;
    host.opened = opened;
    bool readCycleActive = false;
    ScannerCycles cycles(link, host, readCycleActive);
    cycles.Settings.product = {false, "QV210", "A", "B", "C"};
    cycles.Settings.operation = CommOperation::WriteCurrent;
    cycles.Settings.choice = choice;
    cycles.Settings.adfImageLength = adfImageLength;
    cycles.Settings.longResponseTimeout = longResponseTimeout;
    cycles.Settings.normalResponseTimeout = normalResponseTimeout;
    const bool written = cycles.WriteToScanner(image, 1);
    link.NewMultipacketing = nullptr;
    ASSERT_TRUE(written) << lines.str();
    EXPECT_EQ(simulator->WithEngine([](sim::Engine &engine) { return engine.CurrentImage; }), image);
    EXPECT_EQ(Payload(), cycles.SentImage);
    WriteReportInput report;
    report.sent = cycles.SentImage.data();
    report.sentLength = cycles.SentImage.size();
    const Bytes answer = Payload();
    report.answer = answer.data();
    report.answerLength = answer.size();
    report.choice = choice;
    report.standardInterfacesShown = true;
    EXPECT_EQ(WriteReportText(report), "") << lines.str();
}

// The demo image with other values than the scanner holds: a byte record
// and the Standard Interfaces block of the given length.
Bytes ChangedImage(int standardInterfacesLength)
{
    Bytes image = sim::DemoImage(standardInterfacesLength);
    image[2] = 0x09;
    for (std::size_t i = 28; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(image[i] ^ 0x5A);
    return image;
}

TEST_F(ScannerLinkPtyTest, ALateAnswerAndTheAnswerToItsRetryNeverShiftAWritesAnswers)
{
    // In 64-byte packets by new multipacketing the image goes out as its byte
    // and word records, then the Standard Interfaces block in chunks of 48
    // and 32 bytes. The scanner answers the first chunk 2.6 s late, past the
    // 2 s window of a data packet's answer, and the retry 1 s after that,
    // while the host waits for the answer to the last chunk. Whatever the
    // machine's speed, the write stores every record and its answer says
    // so.
    for (const int baud : {0, 9600}) {
        SCOPED_TRACE(baud);
        lines.str("");
        sim::Settings settings;
        settings.PaceBaud = baud;
        StartSimulator(settings);
        // The Capabilities reply, the Reply Revision, the answer to the
        // records.
        for (int i = 0; i < 3; ++i)
            AddFault({});
        AddFault({sim::FaultKind::Late, 2600});
        AddFault({sim::FaultKind::AfterLast, 1000});
        ExpectWriteStoresEveryRecord(ChangedImage(80));
        simulator->Stop();
    }
}

TEST_F(ScannerLinkPtyTest, ALateAnswerOfAScannerThatEchoesEveryChunkNeverShiftsAWritesAnswers)
{
    // In 20-byte packets the image goes out as three byte records, three
    // more, the word record, then the Standard Interfaces block in six
    // chunks of 4 bytes. The scanner answers each chunk with every chunk of
    // the block it holds so far, in several packets from the second chunk
    // on, and answers in order: the third chunk's answer comes 2.6 s late,
    // past the 2 s window, the answer to its retry 1 s after that, while the
    // host waits for the answer to the fourth chunk.
    for (const int baud : {0, 9600}) {
        SCOPED_TRACE(baud);
        lines.str("");
        sim::Settings settings;
        settings.MaxPacketSize = 20;
        settings.EchoEveryChunkHeld = true;
        settings.AnswersInOrder = true;
        settings.PaceBaud = baud;
        StartSimulator(settings);
        // The Capabilities reply and the Reply Revision come first; the third
        // chunk is the image's sixth packet.
        simulator->WithEngine([](sim::Engine &engine) {
            engine.AddAnswerFault(2 + 6, {sim::FaultKind::Late, 2600});
            engine.AddAnswerFault(2 + 7, {sim::FaultKind::AfterLast, 1000});
        });
        ExpectWriteStoresEveryRecord(ChangedImage(24));
        simulator->Stop();
    }
}

TEST_F(ScannerLinkPtyTest, ACopyOfAnAnswerNeverFailsAWriteNorHidesWhatWasStored)
{
    // In 64-byte packets the image goes out as its byte and word records,
    // then the Standard Interfaces block in chunks of 48 and 32 bytes. The
    // scanner sends a copy of one answer 0.1 s after it, while the next
    // packet waits: of the first packet's, and then denies the third packet
    // so that the message is sent again; or of its empty answer to the first
    // chunk, read while the block's last chunk waits. Whatever the machine's
    // speed, the write stores every record and its answer says so.
    struct Row {
        const char *why;
        bool emptyChunkAnswers;
        std::vector<std::pair<std::size_t, sim::Fault>> faults; // by answer, from 1
    };
    const Row rows[] = {
        // The Capabilities reply and the Reply Revision are the first two
        // answers.
        {"a copy of the first packet's answer, the third packet denied",
         false,
         {{3, {sim::FaultKind::Twice, 100}}, {5, {sim::FaultKind::Nak, 6}}}},
        {"a copy of the empty answer to the first chunk", true, {{4, {sim::FaultKind::Twice, 100}}}},
    };
    for (const Row &row : rows) {
        for (const int baud : {0, 9600}) {
            SCOPED_TRACE(std::string(row.why) + ", " + std::to_string(baud) + " baud");
            lines.str("");
            sim::Settings settings;
            settings.PaceBaud = baud;
            settings.EmptyAnswerToUnfinishedChunk = row.emptyChunkAnswers;
            StartSimulator(settings);
            simulator->WithEngine([&](sim::Engine &engine) {
                for (const auto &[answer, fault] : row.faults)
                    engine.AddAnswerFault(answer, fault);
            });
            ExpectWriteStoresEveryRecord(ChangedImage(80));
            EXPECT_EQ(Count("Received response belongs to another Data Packet, discarded!!"),
                      row.emptyChunkAnswers ? 0 : 1);
            simulator->Stop();
        }
    }
}

TEST_F(ScannerLinkPtyTest, AnAnswerInSeveralPacketsReadWhileALaterPacketWaitsSaysWhatWasStored)
{
    // The image of a write of parameters and ADF, in 40-byte packets: four
    // packets of byte and word records, the Standard Interfaces block in
    // four chunks, the ADF block in eleven. The scanner sends every answer
    // that fits one packet twice, the copy 0.1 s after it, answers a chunk
    // after which more of its block follows with a Param Send that lists
    // nothing and denies the third packet, so that the message is sent
    // again. On that try the copy of the empty answer to the block's third
    // chunk is taken for the answer to its last, and the first ADF chunk
    // goes out before that chunk's own answer, which lists the block in
    // several packets, has come. Whatever the machine's speed, the write
    // stores every record and its answer says so.
    Bytes records = {0x00, 0x20, 0x00, 0x00, 0x21, 0x00, 0x00, 0x22, 0x07, 0x00, 0x23, 0x00, 0x00, 0x24,
                     0x00, 0x40, 0x25, 0x0A, 0x00, 0x00, 0x30, 0x00, 0x00, 0x31, 0x00, 0x00, 0x32, 0x00};
    for (const std::uint8_t number : {0x33, 0x34, 0x35, 0x36})
        records.insert(records.end(), {0x00, number, 0x00});
    for (const std::uint8_t number :
         {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x20, 0x21, 0x22, 0x23, 0x24})
        records.insert(records.end(), {0x01, number, 0x00});
    records.insert(records.end(), {0x02, 0x00, 0x00, 0x02, 0x01, 0x00, 0x02, 0x02, 0x00, 0x42, 0x03, 0x00, 0x00});
    const auto imageWith = [&](std::uint8_t value) {
        Bytes image = records;
        image.insert(image.end(), {0x20, 0x87, 80, 0, 0, 0});
        image.insert(image.end(), 80, value);
        image.insert(image.end(), {0x21, 0x88, 0x00, 0x01, 0, 0});
        image.insert(image.end(), 256, value);
        return image;
    };
    const Bytes image = imageWith(0x00);
    for (const int baud : {0, 9600}) {
        SCOPED_TRACE(baud);
        lines.str("");
        sim::Settings settings;
        settings.NewMultipacketing = true;
        settings.MaxPacketSize = 40;
        settings.ParamSendAnswerCopyMs = 100;
        settings.EmptyAnswerToUnfinishedChunk = true;
        settings.NakParamSend = 3;
        settings.PaceBaud = baud;
        StartSimulator(settings);
        simulator->WithEngine([&](sim::Engine &engine) { engine.CurrentImage = imageWith(0x5A); });
        // The program's own long time-out.
        ExpectWriteStoresEveryRecord(image, TransferChoice::Both, 256 + 6, 20000);
        EXPECT_EQ(Count("CMD_NAK Denied Received!!"), 1);
        simulator->Stop();
    }
}

// The pseudo-terminal lets CTS follow RTS; this holds it off for chosen
// sends of a port: the n-th time RTS goes up, from 1.
struct WithheldCts {
    static inline int (*modemStatus)(SerialPort *) = nullptr;
    static inline int (*setRts)(SerialPort *, bool) = nullptr;
    static inline int raises = 0;
    static inline bool rts = false;
    static inline std::set<int> sends;

    static void Install(SerialPort *port, std::set<int> withheld)
    {
        modemStatus = port->Operations.ModemStatus;
        setRts = port->Operations.SetRts;
        raises = 0;
        rts = false;
        sends = std::move(withheld);
        port->Operations.SetRts = [](SerialPort *on, bool raise) {
            rts = raise;
            if (raise)
                ++raises;
            return setRts(on, raise);
        };
        port->Operations.ModemStatus = [](SerialPort *of) {
            const int status = modemStatus(of);
            return rts && sends.count(raises) > 0 ? status & ~ModemCts : status;
        };
    }
};

TEST_F(ScannerLinkPtyTest, AnswersThatCrossATryComeTwiceOrNeverComeNeverMakeAnUntrueReport)
{
    // The scanner stores every packet it receives and answers every send of
    // it once: a chunk of the Standard Interfaces block after which more of
    // the block follows with a Param Send that lists nothing, the block's
    // last chunk with the block. Besides, copies of answers come, an answer
    // is lost, a CMD_NAK makes the message go again, or a send finds no CTS.
    // Whatever the machine's speed, the write stores every record and its
    // report says so. In 64-byte packets the image goes out as its byte and
    // word records, then the block in chunks of 48 and 32 bytes; in 40-byte
    // packets the block goes in chunks of 24, 24, 24 and 8. The Capabilities
    // reply and the Reply Revision are the scanner's first two answers, and
    // the host's first two sends.
    struct Row {
        const char *why;
        int maxPacketSize;
        std::vector<std::pair<std::size_t, sim::Fault>> faults; // by answer, from 1
        int copyMs;                                             // every one-packet answer twice; below 0, once
        int nakOnce;                                            // the n-th Param Send denied
        std::set<int> noCts;                                    // the host's sends that find no CTS, from 1
        int naks;
        // Response time-outs; below 0 not counted: a copy that comes before
        // the next packet has gone out, on a machine held up that long, is no
        // answer to it, and the packet waits for its own.
        int timeouts;
    };
    const Row rows[] = {
        {"a copy of the first chunk's answer held back past the last chunk's CMD_NAK, read on the next try",
         64,
         {{4, {sim::FaultKind::TwiceAfterNext, 300}}, {5, {sim::FaultKind::Nak, 6}}},
         -1,
         0,
         {},
         1,
         -1},
        {"a copy of the first chunk's answer while the last chunk waits, whose own answer is lost",
         64,
         {{4, {sim::FaultKind::Twice, 100}}, {5, {sim::FaultKind::Silent}}},
         -1,
         0,
         {},
         0,
         -1},
        {"every answer twice, the last chunk denied after a copy of the first chunk's answer",
         64,
         {},
         300,
         3,
         {},
         1,
         -1},
        {"no CTS for the first chunk's first send", 40, {}, -1, 0, {4}, 0, 0},
    };
    for (const Row &row : rows) {
        for (const int baud : {0, 9600}) {
            SCOPED_TRACE(std::string(row.why) + ", " + std::to_string(baud) + " baud");
            lines.str("");
            sim::Settings settings;
            settings.MaxPacketSize = row.maxPacketSize;
            settings.EmptyAnswerToUnfinishedChunk = true;
            settings.ParamSendAnswerCopyMs = row.copyMs;
            settings.NakParamSend = row.nakOnce;
            settings.PaceBaud = baud;
            StartSimulator(settings);
            simulator->WithEngine([&](sim::Engine &engine) {
                for (const auto &[answer, fault] : row.faults)
                    engine.AddAnswerFault(answer, fault);
            });
            const std::set<int> noCts = row.noCts;
            ExpectWriteStoresEveryRecord(
                ChangedImage(80), TransferChoice::ParametersOnly, 0, 2000,
                [&](SerialPort *port) { WithheldCts::Install(port, noCts); }, 1500);
            EXPECT_EQ(Count("CMD_NAK Denied Received!!"), row.naks);
            EXPECT_EQ(Count("Retrying Param Send message"), row.naks);
            EXPECT_EQ(Count("Permission not received, Timeout!!"), static_cast<int>(row.noCts.size()));
            if (row.timeouts >= 0) {
                EXPECT_EQ(Count("Response Timeout has occured!!"), row.timeouts);
            }
            simulator->Stop();
        }
    }
}

TEST_F(ScannerLinkPtyTest, ARefusedParameterIsNotListedInTheAnswer)
{
    sim::Settings settings;
    settings.RefusedParameters = {0x0011};
    StartSimulator(settings);
    OpenPort();
    ASSERT_TRUE(Initialise());
    ASSERT_TRUE(SendParameters({0x00, 0x10, 0x02, 0x00, 0x11, 0x03, 0x00, 0x12, 0x04}));
    EXPECT_EQ(Payload(), (Bytes{0x00, 0x10, 0x02, 0x00, 0x12, 0x04}));
}

TEST_F(ScannerLinkPtyTest, TheLogFileOfARequest)
{
    StartSimulator();
    OpenPort();
    const std::string path = (folder / "Quillet.log").string();
    ErrorLog file;
    link.SetLog(file);
    ASSERT_EQ(file.Open(path), 0);
    Bytes revision = RevisionRequestMessage();
    ASSERT_TRUE(link.RunAttempts(revision, RevisionLines, OpReplyRevision, SubReplyRevision, 25));
    file.Close();
    link.SetLog(log);

    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The reply: length 16, type 1, 05 03, flags 0, packet 1, "QV210ABC".
    const Bytes reply = sim::Frame(0x05, 0x03, 0, 1, {'Q', 'V', '2', '1', '0', 'A', 'B', 'C'});
    EXPECT_EQ(text.str(), "Sending Revision Request message\n"
                          "0x08 0x00 0x01 0x04 0x02 0x00 0x01 0x00 0x4E 0x6B \n"
                          "Receiving Reply Revision message\n" +
                              HexDumpLine(reply) + "\n");
    EXPECT_EQ(HexDumpLine(reply).substr(0, 40), "0x10 0x00 0x01 0x05 0x03 0x00 0x01 0x00 ");
}

// ------------------------------------------------------------ the driver

TEST_F(ScannerLinkPtyTest, OpeningPorts)
{
    StartSimulator();
    struct OpenCase {
        const char *device; // null: the simulator's
        long baud;
        char parity;
        int stopBits;
        int status;
    };
    const std::string missing = (folder / "no-such-port").string();
    const OpenCase cases[] = {
        {missing.c_str(), 9600, 'N', 1, SerialPortNoSuchPort},
        {nullptr, 200000, 'N', 1, SerialPortBadBaudRate},
        {nullptr, 9600, 'X', 1, SerialPortBadParity},
        {nullptr, 9600, 'N', 3, SerialPortBadStopBits},
        {nullptr, 9600, 'n', 1, SerialPortOk}, // lower case accepted
    };
    for (const OpenCase &row : cases) {
        ::setenv("QUILLET_COM3", row.device ? row.device : simulator->SlavePath().c_str(), 1);
        SerialPort *port = OpenSerialPort(2, row.baud, row.parity, 8, row.stopBits);
        EXPECT_EQ(port->Status, row.status) << row.baud << row.parity << row.stopBits;
        EXPECT_EQ(port->PortNumber, 2);
        // A port that failed holds nothing open: the next open finds the
        // device free.
        port->Operations.Close(port);
    }
}

TEST_F(ScannerLinkPtyTest, APortInUseIsRefused)
{
    StartSimulator();
    OpenPort();
    SerialPort *second = OpenSerialPort(0, 9600, 'N', 8, 1);
    EXPECT_EQ(second->Status, SerialPortAccessDenied);
    second->Operations.Close(second);
    // Closed, the port can be had again.
    link.Port->Operations.Close(link.Port);
    link.Port = nullptr;
    OpenPort();
}

TEST_F(ScannerLinkPtyTest, ClearToSendFollowsRtsOnAPseudoTerminal)
{
    StartSimulator();
    OpenPort();
    SerialPort *port = link.Port;
    port->Operations.SetRts(port, true);
    EXPECT_TRUE(port->Operations.ModemStatus(port) & ModemCts);
    port->Operations.SetRts(port, false);
    EXPECT_FALSE(port->Operations.ModemStatus(port) & ModemCts);
    EXPECT_TRUE(port->Operations.ModemStatus(port) & ModemDsr);
    std::uint8_t buffer[4];
    EXPECT_EQ(port->Operations.ReadBlock(port, buffer, 4), SerialPortNothingRead);
    EXPECT_EQ(port->ByteCount, 0);
}

TEST_F(ScannerLinkPtyTest, TheDriverWaitsForInputUntilItArrives)
{
    StartSimulator();
    OpenPort();
    SerialPort *port = link.Port;
    ASSERT_NE(port->WaitForInput, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->WaitForInput(port, 50), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    Bytes request = InitSPCIMessage();
    ASSERT_TRUE(link.SendPacket(request));
    EXPECT_EQ(port->WaitForInput(port, 60000), 1);
    EXPECT_GT(port->Operations.RxCount(port), 0);
}

TEST_F(ScannerLinkPtyTest, APacedSimulatorTakesTheLineTimeOfEveryByte)
{
    sim::Settings settings;
    settings.PaceBaud = 9600;
    StartSimulator(settings);
    OpenPort();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Initialise());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Init SPCI and the Capabilities reply, ten bits a byte.
    const long bytes = 10 + link.Received.ReceiveLength + 2;
    EXPECT_GE(elapsed, std::chrono::microseconds(bytes * 10'000'000 / 9600));
}

// ------------------------------------------------- the standalone program

#ifdef SCANNER_SIMULATOR_PROGRAM
struct SimulatorProcess {
    pid_t pid = 0;
    std::string path;

    bool Start(const std::string &stateFile)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::string program = SCANNER_SIMULATOR_PROGRAM;
        std::string option = "--state";
        std::string file = stateFile;
        char *argv[] = {program.data(), option.data(), file.data(), nullptr};
        const int started = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (started != 0) {
            ::close(pipeEnds[0]);
            return false;
        }
        FILE *out = ::fdopen(pipeEnds[0], "r");
        char line[256] = {};
        const bool got = std::fgets(line, sizeof line, out) != nullptr;
        std::fclose(out);
        path = line;
        while (!path.empty() && path.back() == '\n')
            path.pop_back();
        return got && !path.empty();
    }

    void Stop()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
            pid = 0;
        }
    }
    ~SimulatorProcess() { Stop(); }
};

TEST_F(ScannerLinkPtyTest, TheStandaloneSimulatorKeepsItsImageInItsStateFile)
{
    const std::string state = (folder / "scanner.state").string();
    {
        SimulatorProcess process;
        ASSERT_TRUE(process.Start(state));
        ::setenv("QUILLET_COM1", process.path.c_str(), 1);
        OpenPort();
        ASSERT_TRUE(Initialise());
        ASSERT_TRUE(SendParameters({0x00, 0x13, 0x55}));
        link.Port->Operations.Close(link.Port);
        link.Port = nullptr;
    }
    SimulatorProcess process;
    ASSERT_TRUE(process.Start(state));
    ::setenv("QUILLET_COM1", process.path.c_str(), 1);
    OpenPort();
    ASSERT_TRUE(Initialise());
    ASSERT_TRUE(RequestParameters(ParamRequestCurrent));
    EXPECT_EQ(Payload()[11], 0x55); // fourth byte record, value byte
}
#endif

} // namespace
