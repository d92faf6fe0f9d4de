// The read and write cycles against the simulator's engine behind an
// in-memory port, on a clock that moves only when the cycle waits.

#include "comm/core/ScannerCycles.h"
#include "comm/core/WriteReport.h"

#include "MemoryLinkTest.h"
#include "ScannerSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class FakeHost : public CycleHost {
public:
    explicit FakeHost(MemoryPort &port) : port_(port) {}

    void ShowProgress(int percent) override { progress.push_back(percent); }
    void ShowStatus(const std::string &text) override { statuses.push_back(text); }
    void RepaintMainWindow() override { ++repaints; }
    SerialPort *OpenPort(int index) override
    {
        openedIndex = index;
        if (openStatus < 0) {
            // A port record whose open failed: the null driver.
            SerialPort *failed = NewSerialPort();
            failed->Status = openStatus;
            return failed;
        }
        port_.Port()->Status = 0;
        return port_.Port();
    }
    void ShowErrorBox(const std::string &text) override { boxes.push_back(text); }
    void CapabilitiesTaken(const CapabilitiesValues &values) override
    {
        standardInterfacesLength = values.StandardInterfacesLength;
    }

    std::vector<int> progress;
    std::vector<std::string> statuses;
    std::vector<std::string> boxes;
    int repaints = 0;
    int openedIndex = -1;
    int openStatus = 0;
    int standardInterfacesLength = -1;

private:
    MemoryPort &port_;
};

// The in-memory port is not closed by the cycle's Close: it only notes it.
int CountCloses = 0;

class ScannerCyclesTest : public MemoryLinkTest {
protected:
    ScannerCyclesTest() : host(port), cycles(link, host, readCycleActive)
    {
        port.Port()->Operations.Close = [](SerialPort *) {
            ++CountCloses;
            return 0;
        };
        CountCloses = 0;
        cycles.Settings.product = {false, "QV210", "A", "XB", "C"};
        cycles.Settings.portIndex = 2;
    }

    static Bytes ADFBlock(int payload)
    {
        Bytes block = {0x21, 0x88, static_cast<std::uint8_t>(payload & 0xFF), static_cast<std::uint8_t>(payload >> 8),
                       0,    0};
        for (int i = 0; i < payload; ++i)
            block.push_back(static_cast<std::uint8_t>(i + 1));
        return block;
    }
    bool WriteCurrent(const Bytes &image, TransferChoice choice, int adfImageLength = 0)
    {
        cycles.Settings.operation = CommOperation::WriteCurrent;
        cycles.Settings.choice = choice;
        cycles.Settings.adfImageLength = adfImageLength;
        return cycles.WriteToScanner(image, 1);
    }

    // The next row of a table starts with no log, no status, nothing
    // received and no faults left from the row before.
    void StartAfresh()
    {
        lines.str("");
        host.statuses.clear();
        engine.Received.clear();
        engine.ClearFaults();
    }

    // A read that succeeded holds every value the scanner has; one that
    // failed says so and never claimed the answer. What is still on its way
    // is then discarded by the next run's first send.
    void ExpectReadWholeOrFailed(bool read)
    {
        if (read) {
            EXPECT_EQ(Payload(), engine.CurrentImage);
            EXPECT_EQ(host.statuses.back(), "Reading from Scanner Successfull!");
        } else {
            EXPECT_FALSE(Logged("Param Request Successfull!"));
            EXPECT_EQ(Lines().back(), "Reading from Scanner failed!!");
            EXPECT_EQ(host.statuses.back(), "Reading from Scanner failed!!");
        }
        clock.now += 100000;
    }

    FakeHost host;
    bool readCycleActive = false;
    ScannerCycles cycles;
};

const Bytes Parameters = {0x00, 0x10, 0x07, 0x40, 0x05, 0x34, 0x12, 0x00, 0x13, 0x01};

TEST_F(ScannerCyclesTest, AWriteStoresTheImageAndReportsItsProgress)
{
    ASSERT_TRUE(WriteCurrent(Parameters, TransferChoice::ParametersOnly));
    EXPECT_EQ(host.openedIndex, 2);
    EXPECT_EQ(host.progress, (std::vector<int>{10, 33, 66, 100}));
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"Connecting to Scanner...", "Writing to Scanner...",
                                                       "Writing to Scanner Successfull!"}));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.standardInterfacesLength, 80);
    EXPECT_EQ(cycles.SentImage, Parameters);
    EXPECT_EQ(Payload(), Parameters); // the records the scanner stored
    const auto sends = ReceivedOf(OpParamSend, SubParamSend);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0][5], FlagHostData);
    EXPECT_TRUE(cycles.PortOpened);
    EXPECT_EQ(CountCloses, 1);
    EXPECT_FALSE(cycles.WriteCycleActive);
    EXPECT_TRUE(link.Capabilities.ScannerCapabilities.empty());
}

TEST_F(ScannerCyclesTest, AReadLeavesTheScannersValuesInTheReceiveBuffer)
{
    engine.CurrentImage = Parameters;
    ASSERT_TRUE(cycles.ReadFromScanner(ParamRequestCurrent));
    EXPECT_TRUE(readCycleActive);
    EXPECT_EQ(Payload(), Parameters);
    EXPECT_EQ(host.statuses.back(), "Reading from Scanner Successfull!");
    EXPECT_EQ(host.progress, (std::vector<int>{10, 33, 66, 100}));
    ASSERT_TRUE(cycles.ReadFromScanner(ParamRequestDefaults));
    EXPECT_EQ(Payload(), engine.DefaultImage);
    const auto requests = ReceivedOf(OpParamRequest, SubParamRequest);
    ASSERT_EQ(requests.size(), 2u);
    // Param Request: 0A 00 01 04 01 00 01 00 00 FE, then FD.
    EXPECT_EQ(Bytes(requests[0].begin(), requests[0].end() - 2),
              (Bytes{0x0A, 0x00, 0x01, 0x04, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFE}));
    EXPECT_EQ(requests[1][9], 0xFD);
}

TEST_F(ScannerCyclesTest, EveryStepOfACycleIsLoggedInOrder)
{
    // The first steps of both cycles; an empty line follows "Connecting to
    // Scanner..." and every successful step.
    const std::vector<std::string> opening = {
        "Connecting to Scanner...",         "",
        "Sending Init SPCI message",        "Receiving Capabilities reply message",
        "SPCI Initialization Successfull!", "",
        "Sending Revision Request message", "Receiving Reply Revision message",
        "Request Revision Successfull!",    "",
    };
    struct Row {
        CommOperation operation;
        std::vector<std::string> last;
    };
    const Row rows[] = {
        {CommOperation::ReadCurrent,
         {"Sending Param Request message", "Receiving Param Send message", "Param Request Successfull!", "",
          "Reading from Scanner Successfull!"}},
        {CommOperation::WriteDefaults,
         {"Sending Set Defaults message", "Receiving Response from Scanner", "Set Defaults successfull!", "",
          "Writing to Scanner Successfull!"}},
    };
    engine.CurrentImage = Parameters; // one packet
    for (const Row &row : rows) {
        lines.str("");
        cycles.Settings.operation = row.operation;
        ASSERT_TRUE(row.operation == CommOperation::ReadCurrent ? cycles.ReadFromScanner(ParamRequestCurrent)
                                                                : cycles.WriteToScanner({}, 2));
        std::vector<std::string> expected = opening;
        expected.insert(expected.end(), row.last.begin(), row.last.end());
        EXPECT_EQ(StepLines(), expected);
    }
}

TEST_F(ScannerCyclesTest, TheRevisionCheck)
{
    struct Row {
        const char *why;
        ScannerIdentity product;
        sim::Fault fault;
        bool passes;
        const char *line; // null: none
        bool box;
    };
    // The simulator answers "QV210" with variants "ABC".
    const Row rows[] = {
        {"match", {false, "QV210", "XA", "B", "CZ"}, {}, true, nullptr, false},
        {"generic takes any scanner", {true, "OTHER", "", "", ""}, {}, true, nullptr, false},
        {"revision differs",
         {false, "QV211", "A", "B", "C"},
         {},
         false,
         "Revision String received from Scanner does not match with open style sheet!!",
         true},
        {"second variant missing",
         {false, "QV210", "A", "XY", "C"},
         {},
         false,
         "Revision String received from Scanner does not match with open style sheet!!",
         true},
        {"an empty list matches nothing",
         {false, "QV210", "A", "B", ""},
         {},
         false,
         "Revision String received from Scanner does not match with open style sheet!!",
         true},
        {"seven payload bytes",
         {false, "QV210", "A", "B", "C"},
         {sim::FaultKind::ShortPayload, 7},
         false,
         "Revision String received from Scanner is not of standard length!!",
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        lines.str("");
        host.boxes.clear();
        cycles.Settings.product = row.product;
        // Init SPCI is answered as it is; the fault hits Reply Revision.
        engine.AddFault({});
        engine.AddFault(row.fault);
        EXPECT_EQ(cycles.ReadFromScanner(ParamRequestCurrent), row.passes);
        if (row.line) {
            EXPECT_EQ(Count(row.line), 1);
        }
        EXPECT_EQ(host.boxes.size(), row.box ? 1u : 0u);
        if (row.box) {
            EXPECT_EQ(host.boxes[0], "Connected Scanner does not match with opened style sheet!!");
        }
        EXPECT_EQ(cycles.ShowFailureBox, !row.box);
        EXPECT_EQ(Count("Request Revision Successfull!"), row.passes ? 1 : 0);
        cycles.ShowFailureBox = true;
    }
}

TEST_F(ScannerCyclesTest, ADFSizeChecksBeforeAWrite)
{
    struct Row {
        const char *why;
        int scannerBuffer;
        int blockPayload;
        int maxCriteria;
        TransferChoice choice;
        bool succeeds;
        bool dropped;
        const char *line; // null: no ADF line
    };
    // The simulator's criteria and action limits are 64 and 128.
    const Row rows[] = {
        {"no ADF support, parameters only: no check", 0, 10, 0, TransferChoice::ParametersOnly, true, false, nullptr},
        {"no ADF support, both", 0, 10, 0, TransferChoice::Both, false, false,
         "ADF Parameters not supported by connected Scanner"},
        {"block too big, both: sent without it", 256, 300, 0, TransferChoice::Both, true, true,
         "ADF buffer size exceeds the value Supported by Scanner"},
        {"block too big, ADF only", 256, 300, 0, TransferChoice::ADFOnly, false, true,
         "ADF buffer size exceeds the value Supported by Scanner"},
        {"criteria too big, both", 256, 10, 65, TransferChoice::Both, true, true,
         "ADF Criteria size exceeds the value Supported by Scanner"},
        {"within the sizes", 256, 256, 64, TransferChoice::Both, true, false, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        lines.str("");
        engine.Config().ADFBufferSize = row.scannerBuffer;
        engine.Received.clear();
        cycles.ADFDropped = false;
        cycles.Settings.maxADFCriteriaSize = row.maxCriteria;
        Bytes image = row.choice == TransferChoice::ADFOnly ? Bytes() : Parameters;
        const Bytes block = ADFBlock(row.blockPayload);
        if (row.choice != TransferChoice::ParametersOnly)
            image.insert(image.end(), block.begin(), block.end());
        EXPECT_EQ(WriteCurrent(image, row.choice, static_cast<int>(block.size())), row.succeeds);
        EXPECT_EQ(cycles.ADFDropped, row.dropped);
        for (const char *line : {"ADF Parameters not supported by connected Scanner",
                                 "ADF buffer size exceeds the value Supported by Scanner",
                                 "ADF Criteria size exceeds the value Supported by Scanner",
                                 "ADF Action size exceeds the value Supported by Scanner"})
            EXPECT_EQ(Count(line), row.line && std::string(row.line) == line ? 1 : 0) << line;
        if (row.succeeds && row.dropped) {
            // The Param Send carries the other records only.
            EXPECT_EQ(cycles.SentImageLength, static_cast<int>(image.size()) - (row.blockPayload + 6));
            EXPECT_EQ(cycles.SentImage, Parameters);
        }
        if (!row.succeeds) {
            EXPECT_TRUE(ReceivedOf(OpParamSend, SubParamSend).empty());
        }
    }
}

TEST_F(ScannerCyclesTest, ASmallADFBlockIsPaddedToTheScannersBuffer)
{
    // 100 payload bytes against a buffer of 256: the last 156 are 0.
    Bytes image = Parameters;
    const Bytes block = ADFBlock(100);
    image.insert(image.end(), block.begin(), block.end());
    ASSERT_TRUE(WriteCurrent(image, TransferChoice::Both, static_cast<int>(block.size())));
    ASSERT_EQ(cycles.SentImageLength, static_cast<int>(Parameters.size() + 6 + 256));
    const std::size_t head = Parameters.size();
    EXPECT_EQ(cycles.SentImage[head + 2], 0x00); // length field 256, low byte first
    EXPECT_EQ(cycles.SentImage[head + 3], 0x01);
    EXPECT_TRUE(std::equal(block.begin() + 6, block.end(), cycles.SentImage.begin() + static_cast<long>(head + 6)));
    EXPECT_TRUE(std::all_of(cycles.SentImage.begin() + static_cast<long>(head + 6 + 100), cycles.SentImage.end(),
                            [](std::uint8_t b) { return b == 0; }));
    // The scanner stored the padded block as it came.
    EXPECT_EQ(Payload(), cycles.SentImage);
}

TEST_F(ScannerCyclesTest, WriteDefaultsSendsSetDefaultsAndARetryCarriesFlagOne)
{
    engine.CurrentImage = Parameters;
    cycles.Settings.operation = CommOperation::WriteDefaults;
    // Init, Revision answered; the first CMD_ACK arrives damaged.
    engine.AddFault({});
    engine.AddFault({});
    engine.AddFault({sim::FaultKind::CorruptCrc});
    ASSERT_TRUE(cycles.WriteToScanner({}, 2));
    const auto sent = ReceivedOf(OpSetDefaults, SubSetDefaults);
    ASSERT_EQ(sent.size(), 2u);
    // Set Defaults: 08 00 01 03 11 00 01 00.
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].end() - 2), (Bytes{0x08, 0x00, 0x01, 0x03, 0x11, 0x00, 0x01, 0x00}));
    EXPECT_EQ(sent[1][5], 0x01);
    EXPECT_EQ(Count("Retrying Set Defaults message"), 1);
    EXPECT_EQ(Count("Set Defaults successfull!"), 1);
    EXPECT_EQ(engine.CurrentImage, engine.DefaultImage);
}

TEST_F(ScannerCyclesTest, CapabilitiesThatCannotBeRightEndTheCycle)
{
    struct Row {
        int maxPacketSize;
        int maxPacketCount;
        const char *line;
    };
    const Row rows[] = {
        {64, 0, "Maximum Packet Number in Capabilites reply is less than permissible value"},
        {11, 400, "Maximum Packet Size in Capabilites reply is less than permissible value"},
    };
    for (const Row &row : rows) {
        lines.str("");
        CountCloses = 0;
        engine.Config().MaxPacketSize = row.maxPacketSize;
        engine.Config().MaxPacketCount = row.maxPacketCount;
        EXPECT_FALSE(cycles.ReadFromScanner(ParamRequestCurrent));
        EXPECT_EQ(Count(row.line), 1);
        EXPECT_EQ(Count("SPCI Initialization Successfull!"), 0);
        EXPECT_EQ(Lines().back(), "Reading from Scanner failed!!");
        EXPECT_EQ(CountCloses, 1);
        EXPECT_TRUE(cycles.PortOpened);
    }
}

TEST_F(ScannerCyclesTest, APortThatDoesNotOpen)
{
    struct Row {
        int status;
        const char *line;
        bool box;
    };
    const Row rows[] = {
        {SerialPortNoSuchPort, "Port open failed!!", true},
        {SerialPortAccessDenied, "Port open failed!!", true},
        {SerialPortNotSupported, "Operating System does not supports the Application!!", false},
        {SerialPortOutOfMemory, "Not enough memory to run the Program!!", false},
    };
    for (const Row &row : rows) {
        lines.str("");
        host.boxes.clear();
        host.openStatus = row.status;
        EXPECT_FALSE(cycles.WriteToScanner({}, 2));
        EXPECT_FALSE(cycles.PortOpened);
        EXPECT_EQ(Lines(),
                  (std::vector<std::string>{"Connecting to Scanner...", "", row.line, "Writing to Scanner failed!!"}));
        EXPECT_EQ(host.boxes, row.box ? std::vector<std::string>{"Port Open failed!!"} : std::vector<std::string>{});
        EXPECT_EQ(host.statuses.back(), "Writing to Scanner failed!!");
        EXPECT_EQ(cycles.ScannerPort, nullptr);
    }
}

TEST_F(ScannerCyclesTest, ARequestTheScannerDoesNotListIsNotSent)
{
    struct Row {
        std::pair<std::uint8_t, std::uint8_t> missing;
        CommOperation operation;
        const char *line;
    };
    const Row rows[] = {
        {{0x04, 0x02},
         CommOperation::ReadCurrent,
         "Capabilites Reply indicate that Request Revision message is not supported by Scanner"},
        {{0x04, 0x01},
         CommOperation::ReadCurrent,
         "Capabilites Reply indicate that Param Request message is not supported by Scanner"},
        {{0x08, 0x01},
         CommOperation::WriteCurrent,
         "Capabilites Reply indicate that Param Send message is not supported by Scanner"},
        {{0x03, 0x11},
         CommOperation::WriteDefaults,
         "Capabilites Reply indicate that Set Defaults message is not supported by Scanner"},
    };
    const auto all = engine.Config().Supported;
    for (const Row &row : rows) {
        lines.str("");
        engine.Config().Supported = all;
        std::erase(engine.Config().Supported, row.missing);
        engine.Received.clear();
        cycles.Settings.operation = row.operation;
        const bool read = row.operation == CommOperation::ReadCurrent;
        EXPECT_FALSE(read ? cycles.ReadFromScanner(ParamRequestCurrent)
                          : cycles.WriteToScanner(Parameters, row.operation == CommOperation::WriteDefaults ? 2 : 1));
        const auto logged = Lines();
        ASSERT_GE(logged.size(), 2u);
        EXPECT_EQ(logged[logged.size() - 2], row.line);
        EXPECT_EQ(logged.back(), read ? "Reading from Scanner failed!!" : "Writing to Scanner failed!!");
        EXPECT_TRUE(ReceivedOf(row.missing.first, row.missing.second).empty());
    }
}

TEST_F(ScannerCyclesTest, ResponseTimeoutsOfTheAnswerWindows)
{
    // The auxiliary-port build's numbers: 10 s, and 20 s for the answer to
    // Param Send or Set Defaults.
    cycles.Settings.normalResponseTimeout = 10000;
    cycles.Settings.longResponseTimeout = 20000;
    struct Row {
        const char *why;
        int lateAnswer; // which answer of the scanner comes late
        int delayMs;
        const char *retryLine; // logged when the first wait gave up
        bool awaited;
    };
    const Row rows[] = {
        {"a Set Defaults answer after 15 s is awaited", 2, 15000, "Retrying Set Defaults message", true},
        {"a Set Defaults answer after 20.5 s is not", 2, 20500, "Retrying Set Defaults message", false},
        {"a Capabilities reply after 15 s is not", 0, 15000, "Retrying Init SPCI message", false},
        {"a Reply Revision after 9.5 s is", 1, 9500, "Retrying Revision Request message", true},
        {"a Reply Revision after 10.5 s is not", 1, 10500, "Retrying Revision Request message", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        lines.str("");
        for (int i = 0; i < row.lateAnswer; ++i)
            engine.AddFault({});
        engine.AddFault({sim::FaultKind::Late, row.delayMs});
        // The retry is answered; the run goes on.
        EXPECT_TRUE(cycles.WriteToScanner({}, 2));
        EXPECT_EQ(Count(row.retryLine), row.awaited ? 0 : 1);
        EXPECT_EQ(Count("Response Timeout has occured!!"), row.awaited ? 0 : 1);
        EXPECT_EQ(link.ResponseTimeout, 10000);
        // An answer still on its way is discarded by the next run's first
        // send.
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, ASilentScannerFailsWithinTheTimeouts)
{
    for (int i = 0; i < 3; ++i)
        engine.AddFault({sim::FaultKind::Silent});
    const std::int64_t start = clock.now;
    EXPECT_FALSE(cycles.ReadFromScanner(ParamRequestCurrent));
    EXPECT_EQ(Count("Response Timeout has occured!!"), 3);
    EXPECT_EQ(Count("Retrying Init SPCI message"), 2);
    EXPECT_EQ(Lines().back(), "Reading from Scanner failed!!");
    EXPECT_LT(clock.now - start, 3 * 20000 + 1000);
    EXPECT_TRUE(cycles.PortOpened);
    EXPECT_TRUE(cycles.ShowFailureBox);
    EXPECT_EQ(CountCloses, 1);
    // The next run works.
    ASSERT_TRUE(cycles.ReadFromScanner(ParamRequestCurrent));
}

TEST_F(ScannerCyclesTest, ALineThatNeverGoesQuietEndsTheReadAfterItsAttempts)
{
    // Another device on the port sends a byte every 100 ms, for ever; the
    // length field of the "answer" is read from its noise.
    const struct {
        std::uint8_t noise;
        std::int64_t packetLimitMs; // line time of L + 2 bytes at 9600 baud, and the response time-out
    } rows[] = {
        {0x55, 22758 + 20000}, // 0x5555: 21847 bytes
        {0xFF, 68268 + 20000}, // 0xFFFF: 65537 bytes
    };
    for (const auto &row : rows) {
        port.StartChatter(row.noise, 100);
        const std::int64_t start = clock.now;
        EXPECT_FALSE(cycles.ReadFromScanner(ParamRequestCurrent));
        const std::int64_t elapsed = clock.now - start;
        EXPECT_EQ(Count("Inter Character Timeout has occured!!"), 3);
        EXPECT_EQ(Count("Retrying Init SPCI message"), 2);
        EXPECT_EQ(Lines().back(), "Reading from Scanner failed!!");
        EXPECT_TRUE(cycles.ShowFailureBox);
        // Three attempts, each a first byte within 100 ms and a packet held
        // to its limit, and a wait for a quiet line, held to the response
        // time-out, before each retry; but never longer than the link goes
        // without a whole packet.
        EXPECT_GT(elapsed, std::min(3 * row.packetLimitMs + 2 * 20000, SpciLink::NoPacketLimit));
        EXPECT_LT(elapsed, std::min(3 * (row.packetLimitMs + 300) + 2 * (20000 + 100), SpciLink::NoPacketLimit + 100));
        if (row.noise == 0x55) {
            EXPECT_LT(elapsed, 180000); // three minutes
        }

        // The scanner is back: the next run works.
        port.StopChatter();
        ASSERT_TRUE(cycles.ReadFromScanner(ParamRequestCurrent));
        EXPECT_EQ(Payload(), engine.CurrentImage);
        lines.str("");
    }
}

TEST_F(ScannerCyclesTest, ALineThatStartsChatteringAfterAGoodAnswerEndsTheRunWithinFiveMinutes)
{
    // The scanner answers until its answer to the parameters is due; from
    // then on the line carries a byte every 100 ms, for ever, in its place.
    // Each packet read from that noise fails only after its line time, and
    // after a request that went out in several packets each failed read is
    // asked for again: the run must still end, with its failure, once the
    // link has gone five minutes without a whole packet.
    engine.Config().MaxPacketSize = 20;
    const Bytes image = sim::DemoImage(165); // 193 bytes: twenty data packets
    struct Row {
        const char *why;
        bool write;
        std::uint8_t noise;
        const char *failedLine;
        // The link reached its limit; a read of 0x5555 ends before it, after
        // three attempts of 42.8 s.
        bool abandoned;
    };
    const Row rows[] = {
        {"read, length 0x5555", false, 0x55, "Reading from Scanner failed!!", false},
        {"read, length 0xFFFF", false, 0xFF, "Reading from Scanner failed!!", true},
        {"write by classic multipacketing, stored, length 0x5555", true, 0x55, "Writing to Scanner failed!!", true},
        {"write by classic multipacketing, stored, length 0xFFFF", true, 0xFF, "Writing to Scanner failed!!", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        StartAfresh();
        const std::size_t storedBefore = ReceivedOf(OpParamSend, SubParamSend).size();
        std::int64_t chatterFrom = -1;
        port.afterLook = [&] {
            if (chatterFrom >= 0 || lines.str().find("Receiving Param Send message") == std::string::npos)
                return;
            chatterFrom = clock.now;
            port.DropPending();
            port.StartChatter(row.noise, 100);
        };
        const bool done = row.write ? WriteCurrent(image, TransferChoice::ParametersOnly)
                                    : cycles.ReadFromScanner(ParamRequestCurrent);
        port.afterLook = nullptr;
        EXPECT_FALSE(done);
        ASSERT_GE(chatterFrom, 0);
        if (row.write) { // the scanner had the whole image
            EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(), storedBefore + 20);
        }
        EXPECT_LE(clock.now - chatterFrom, SpciLink::NoPacketLimit + 1000);
        EXPECT_EQ(Count("No whole packet received for five minutes, communication abandoned!!"), row.abandoned ? 1 : 0);
        EXPECT_EQ(Lines().back(), row.failedLine);
        EXPECT_EQ(host.statuses.back(), row.failedLine);
        EXPECT_TRUE(cycles.PortOpened);
        EXPECT_TRUE(cycles.ShowFailureBox);

        // The scanner is back: the next run works.
        port.StopChatter();
        clock.now += 1000;
        lines.str("");
        ASSERT_TRUE(row.write ? WriteCurrent(image, TransferChoice::ParametersOnly)
                              : cycles.ReadFromScanner(ParamRequestCurrent));
        EXPECT_EQ(Payload(), row.write ? image : engine.CurrentImage);
    }
}

TEST_F(ScannerCyclesTest, ALateFirstDataPacketIsNeverTakenForTheWholeAnswer)
{
    // The scanner's values need twenty data packets of ten bytes; the first
    // comes too late after the header, while the host's retry is answered
    // in time.
    engine.Config().MaxPacketSize = 20;
    engine.CurrentImage = sim::DemoImage(165);
    ASSERT_EQ(engine.CurrentImage.size(), 193u);
    struct Row {
        const char *why;
        std::vector<int> lateFirstPackets; // ms after the header's acknowledgement, per answer
        bool read;
        std::size_t requests;
    };
    const Row rows[] = {
        {"just past the inter-packet time-out", {2560}, true, 2}, {"before the line is quiet again", {2700}, true, 2},
        {"after the line was quiet again", {2900}, true, 3},      {"long after", {6000}, true, 3},
        {"late in every answer", {2700, 2700, 2700}, false, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        StartAfresh();
        // The Capabilities reply comes as a header and three data packets, the
        // Reply Revision in one packet.
        for (int i = 0; i < 5; ++i)
            engine.AddFault({});
        for (int delay : row.lateFirstPackets) {
            engine.AddFault({}); // the header
            engine.AddFault({sim::FaultKind::Late, delay});
        }
        const bool read = cycles.ReadFromScanner(ParamRequestCurrent);
        EXPECT_EQ(read, row.read);
        EXPECT_EQ(Count("InterPacket Timeout occured, sending CMD_NAK InterPacket Timeout"),
                  static_cast<int>(row.lateFirstPackets.size()));
        EXPECT_EQ(ReceivedOf(OpParamRequest, SubParamRequest).size(), row.requests);
        ExpectReadWholeOrFailed(read);
    }
}

TEST_F(ScannerCyclesTest, ALateFirstDataPacketOfAWritesAnswerIsNeverTakenForTheAnswerToTheRetry)
{
    // The image goes out in twenty data packets of ten bytes, and the
    // scanner's answer comes back in as many; the first of the answer comes
    // too late after its header, and before the line would be quiet again.
    engine.Config().MaxPacketSize = 20;
    const Bytes image = sim::DemoImage(165);
    // Init and Revision (a header and three data packets, then one packet),
    // the image's header and data packets, the answer's header.
    for (int i = 0; i < 5 + 21 + 1; ++i)
        engine.AddFault({});
    engine.AddFault({sim::FaultKind::Late, 2700});
    ASSERT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
    EXPECT_EQ(Count("InterPacket Timeout occured, sending CMD_NAK InterPacket Timeout"), 1);
    EXPECT_EQ(Count("Retrying Param Send message"), 1);
    EXPECT_FALSE(Logged("Received Data Packet is not a whole message!!"));
    EXPECT_EQ(Payload(), image);
}

TEST_F(ScannerCyclesTest, ANewMultipacketingWriteTakesTheJoinedAnswer)
{
    engine.Config().MaxPacketSize = 36;
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    Bytes image = Parameters;
    const Bytes block = ADFBlock(50);
    image.insert(image.end(), block.begin(), block.end());
    ASSERT_TRUE(WriteCurrent(image, TransferChoice::Both, static_cast<int>(block.size())));
    // Padded to 256 and sent in chunks; the answer joins them again.
    EXPECT_EQ(cycles.SentImageLength, static_cast<int>(Parameters.size()) + 6 + 256);
    EXPECT_EQ(Payload(), cycles.SentImage);
    EXPECT_EQ(Count("Receiving Param Send message"), 0);
    EXPECT_GT(ReceivedOf(OpParamSend, SubParamSend).size(), 10u);
}

// The demo image with other values than the scanner holds by default: two
// byte records, the word record and the whole Standard Interfaces block.
Bytes ChangedImage()
{
    Bytes image = sim::DemoImage(80);
    image[2] = 0x09;
    image[5] = 0x01;
    image[20] = 0x22;
    for (std::size_t i = 28; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(image[i] ^ 0x5A);
    return image;
}

// ChangedImage with the byte record 0x0030 after the Standard Interfaces
// block, which goes out in a packet of its own.
Bytes ChangedImageAndARecordAfterTheBlock()
{
    Bytes image = ChangedImage();
    image.insert(image.end(), {0x00, 0x30, 0x01});
    return image;
}

TEST_F(ScannerCyclesTest, ALateLastPacketOfANewMultipacketingAnswerIsNeverTakenForTheWholeAnswer)
{
    // In 64-byte packets the scanner's values come as a header, the byte
    // and word records, and the Standard Interfaces block in chunks of 48
    // and 32 bytes; every data packet carries number 1. The last chunk comes
    // after the response time-out and the quiet line that follows it,
    // before the answer to the retry.
    engine.Config().NewMultipacketing = true;
    engine.CurrentImage = ChangedImage();
    struct Row {
        const char *why;
        std::vector<int> delays; // per packet of the scanner after the Reply Revision; 0: in time
        bool read;
    };
    const Row rows[] = {
        {"late in the first answer", {0, 0, 0, 20600}, true},
        // The second answer's header is thrown away with the late packet;
        // the third answer is late as well.
        {"late in the first and the last answer", {0, 0, 0, 20600, 0, 0, 0, 0, 20600}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        StartAfresh();
        engine.AddFault({}); // the Capabilities reply
        engine.AddFault({}); // the Reply Revision
        for (int delay : row.delays)
            engine.AddFault(delay > 0 ? sim::Fault{sim::FaultKind::Late, delay} : sim::Fault{});
        const bool read = cycles.ReadFromScanner(ParamRequestCurrent);
        EXPECT_EQ(read, row.read);
        EXPECT_EQ(Count("Response Timeout has occured!!"), row.read ? 1 : 2);
        EXPECT_EQ(Count("Received Data Packet is not a whole message!!"), 1);
        ExpectReadWholeOrFailed(read);
    }
}

// What a read shows of an image: the first record of each number gives the
// setting its value, and the first Standard Interfaces block the block.
std::map<int, Bytes> ValuesShown(const Bytes &image)
{
    std::map<int, Bytes> values;
    for (std::size_t at = 0; at < image.size();) {
        const RecordSpan record = NextRecord(image.data(), image.size(), at);
        if (!record.whole)
            break;
        values.emplace(ReadRecordNumber(&image[at]), Bytes(image.begin() + static_cast<long>(at),
                                                           image.begin() + static_cast<long>(at + record.size)));
        at += record.size;
    }
    return values;
}

TEST_F(ScannerCyclesTest, AnEarlierAnswerBeforeTheFirstDataPacketOfANewMultipacketingAnswerLeavesTheScannersValues)
{
    // The scanner's values come as a header and data packets: in 64-byte
    // packets the byte and word records, then the Standard Interfaces block
    // in chunks of 48 and 32 bytes; in 40-byte packets the records, then
    // chunks of 24, 24, 24 and 8. Between the header and the first data
    // packet an answer left from an earlier write comes, a Param Send in one
    // packet that lists nothing, or the record 0x0011 the scanner stored
    // then, as it holds it. It starts the message and the scanner's packets
    // all follow in it: the first request's read holds the scanner's whole
    // answer after what the earlier one listed, and every setting and the
    // block show the scanner's values. Taking the acknowledgement of the
    // earlier answer for one of its own packets, the scanner sends each of
    // its packets one acknowledgement early, right behind the one before:
    // none is thrown away as the host acknowledges the one before it.
    engine.Config().NewMultipacketing = true;
    engine.CurrentImage = ChangedImage();
    const Bytes storedEarlier(engine.CurrentImage.begin() + 3, engine.CurrentImage.begin() + 6);
    ASSERT_EQ(storedEarlier, (Bytes{0x00, 0x11, 0x01}));
    for (const int maxPacketSize : {64, 40}) {
        for (const Bytes &earlier : {Bytes{}, storedEarlier}) {
            SCOPED_TRACE("packets of " + std::to_string(maxPacketSize) +
                         (earlier.empty() ? ", an answer listing nothing" : ", an answer listing a record"));
            StartAfresh();
            engine.Config().MaxPacketSize = maxPacketSize;
            engine.AddFault({}); // the Capabilities reply
            engine.AddFault({}); // the Reply Revision
            engine.AddFault({}); // the header
            engine.AddFault({sim::FaultKind::StaleFirst, 0, earlier});
            ASSERT_TRUE(cycles.ReadFromScanner(ParamRequestCurrent)) << Lines().back();
            EXPECT_EQ(host.statuses.back(), "Reading from Scanner Successfull!");
            EXPECT_EQ(ReceivedOf(OpParamRequest, SubParamRequest).size(), 1u);
            Bytes expected = earlier;
            expected.insert(expected.end(), engine.CurrentImage.begin(), engine.CurrentImage.end());
            EXPECT_EQ(Payload(), expected);
            EXPECT_EQ(ValuesShown(Payload()), ValuesShown(engine.CurrentImage));
            port.DropPending();
            clock.now += 100000;
        }
    }
}

TEST_F(ScannerCyclesTest, ALateAnswerNeverShiftsTheAnswersOfANewMultipacketingWrite)
{
    // The scanner answers every packet it receives, in order. The answer to
    // one packet comes after the response time-out, while the host waits
    // for the answer to its retry; the answer to the retry follows it. In
    // 64-byte packets the image goes out as the byte and word records, then
    // the Standard Interfaces block in chunks of 48 and 32 bytes; in 20-byte
    // packets as three byte records, three more, the word record, then
    // twenty chunks of 4 bytes (packets 4 to 23), whose answers come in
    // several packets from the second chunk on. The scanner answers a chunk
    // with the record as it holds it so far, from offset 0, or with every
    // chunk of it that it holds so far, each at its own offset.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImage();
    struct Row {
        int maxPacketSize;
        std::size_t packets;  // of the image
        int latePacket;       // whose answer comes late
        int retryAnswerAfter; // ms after the late answer
        bool echoEveryChunk;
    };
    std::vector<Row> rows;
    for (const int retryAnswerAfter : {0, 300, 1000, 3000}) {
        for (const int latePacket : {1, 2}) {
            rows.push_back({64, 3, latePacket, retryAnswerAfter, false});
            rows.push_back({20, 23, latePacket, retryAnswerAfter, false});
        }
        // Chunk packets with chunks after them, whose answers come in several
        // packets: the answer to the retry comes after the line was quiet.
        if (retryAnswerAfter > SpciLink::InterCharacterTimeout) {
            for (const int latePacket : {5, 14, 22}) {
                for (const bool echoEveryChunk : {false, true})
                    rows.push_back({20, 23, latePacket, retryAnswerAfter, echoEveryChunk});
            }
        }
    }
    for (const Row &row : rows) {
        SCOPED_TRACE("packets of " + std::to_string(row.maxPacketSize) + ", packet " + std::to_string(row.latePacket) +
                     " answered late, its retry " + std::to_string(row.retryAnswerAfter) + " ms after" +
                     (row.echoEveryChunk ? ", every chunk held echoed" : ""));
        StartAfresh();
        sim::Settings settings;
        settings.MaxPacketSize = row.maxPacketSize;
        settings.EchoEveryChunkHeld = row.echoEveryChunk;
        settings.AnswersInOrder = true;
        engine = sim::Engine(settings);
        // The Capabilities reply and the Reply Revision are the first two
        // answers.
        engine.AddAnswerFault(2 + row.latePacket, {sim::FaultKind::Late, 20600});
        engine.AddAnswerFault(3 + row.latePacket, {sim::FaultKind::AfterLast, row.retryAnswerAfter});
        ASSERT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
        EXPECT_EQ(engine.CurrentImage, image);
        EXPECT_EQ(Count("Response Timeout has occured!!"), 1);
        // The late packet twice, then each of the others once.
        EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(), row.packets + 1);
        // An answer to the retry that comes while the line is awaited quiet
        // is thrown away unread; one that comes later is read and discarded.
        EXPECT_EQ(Count("Received response belongs to another Data Packet, discarded!!"),
                  row.retryAnswerAfter > SpciLink::InterCharacterTimeout ? 1 : 0);
        // The joined answer lists every record, so the report has nothing to
        // say.
        EXPECT_EQ(Payload(), cycles.SentImage);
        WriteReportInput report;
        report.sent = cycles.SentImage.data();
        report.sentLength = static_cast<std::size_t>(cycles.SentImageLength);
        const Bytes answer = Payload();
        report.answer = answer.data();
        report.answerLength = answer.size();
        report.standardInterfacesShown = true;
        EXPECT_EQ(WriteReportText(report), "");
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, AScannerThatRepeatsAnOldAnswerHoldsAWriteAboutAsLongAsOneThatFallsSilent)
{
    // The scanner answers the image's first packet and then no packet more,
    // but sends that answer again every 19 s, each time within the response
    // time-out of the packet the host waits for. Each attempt's wait ends
    // its response time-out after its packet went out, whatever comes
    // meanwhile. On the message's first try the repeats come while the
    // second packet waits, and are discarded; on each later try the first
    // packet takes the next repeat as its answer, which cannot be told from
    // a prompt answer to its send, and the second packet then waits as on
    // the first try. So the write fails no later than against a scanner that
    // falls silent after the first packet, but for the wait for that repeat
    // on each later try. In 128-byte packets the image goes out in two
    // packets, the byte and word records and the Standard Interfaces block;
    // in 20-byte packets in twenty-eight.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = sim::DemoImage(100);
    for (const int maxPacketSize : {128, 20}) {
        SCOPED_TRACE("packets of " + std::to_string(maxPacketSize));
        // How long the write took on the link's clock, falling silent and
        // repeating.
        std::int64_t took[2] = {};
        // The repeating scanner: when the first packet went out on each try,
        // and when the first answer went.
        std::vector<std::int64_t> firstPacketSent;
        for (const sim::ParamSendHabit habit :
             {sim::ParamSendHabit::SilentAfterFirst, sim::ParamSendHabit::RepeatFirstAnswer}) {
            const bool repeats = habit == sim::ParamSendHabit::RepeatFirstAnswer;
            SCOPED_TRACE(repeats ? "repeating its answer" : "falling silent");
            StartAfresh();
            sim::Settings settings;
            settings.MaxPacketSize = maxPacketSize;
            settings.ParamSends = habit;
            engine = sim::Engine(settings);
            std::size_t seen = 0;
            Bytes firstPacketRecords;
            firstPacketSent.clear();
            port.afterLook = [&] {
                for (; seen < engine.Received.size(); ++seen) {
                    const Bytes &packet = engine.Received[seen];
                    if (packet[2] != 1 || packet[3] != OpParamSend || packet[4] != SubParamSend)
                        continue;
                    const Bytes records(packet.begin() + 8, packet.end() - 2);
                    if (firstPacketRecords.empty())
                        firstPacketRecords = records;
                    if (records == firstPacketRecords)
                        firstPacketSent.push_back(clock.now);
                }
            };
            const std::int64_t start = clock.now;
            EXPECT_FALSE(WriteCurrent(image, TransferChoice::ParametersOnly));
            took[repeats] = clock.now - start;
            port.afterLook = nullptr;
            EXPECT_EQ(host.statuses.back(), "Writing to Scanner failed!!");
            // Repeating, the first packet is answered on every try and the
            // second goes out three times on each; falling silent, the first
            // packet goes out three times on each later try.
            const std::size_t tries = SpciLink::Attempts;
            EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(),
                      repeats ? tries * (1 + SpciLink::Attempts) : 1 + SpciLink::Attempts * tries);
            EXPECT_EQ(firstPacketSent.size(), repeats ? tries : 1 + SpciLink::Attempts * (tries - 1));
            // The answer to the first packet was taken once on each try it
            // was answered; every other time it was read it was discarded,
            // with one line each.
            const Bytes answer = sim::Frame(OpParamSend, SubParamSend, 0, 1, firstPacketRecords);
            const int taken = repeats ? static_cast<int>(tries) : 1;
            const int discarded = Count(HexDumpLine(answer)) - taken;
            EXPECT_EQ(discarded > 0, repeats);
            EXPECT_EQ(Count("Received response belongs to another Data Packet, discarded!!"), discarded);
            // The repeats still to come go with the run.
            port.DropPending();
            clock.now += 100000;
        }
        // The first answer went out as the first packet came and reached the
        // host a moment later; the repeats follow it every period. On each
        // later try the first packet waits until the next of them.
        ASSERT_EQ(firstPacketSent.size(), static_cast<std::size_t>(SpciLink::Attempts));
        const std::int64_t period = sim::Settings{}.RepeatPeriodMs;
        const std::int64_t firstAnswerCame = firstPacketSent[0] + 1;
        std::int64_t waitsForRepeats = 0;
        for (std::size_t attempt = 1; attempt < firstPacketSent.size(); ++attempt) {
            const std::int64_t since = firstPacketSent[attempt] - firstAnswerCame;
            waitsForRepeats += (since / period + 1) * period - since;
        }
        EXPECT_GT(took[1], took[0]);
        EXPECT_LE(took[1], took[0] + waitsForRepeats);
    }
}

// The report of the last write, as the Communicate dialog shows it with the
// Standard Interfaces page shown.
std::string ReportOfTheWrite(const ScannerCycles &cycles, const Bytes &answer)
{
    WriteReportInput report;
    report.sent = cycles.SentImage.data();
    report.sentLength = static_cast<std::size_t>(cycles.SentImageLength);
    report.answer = answer.data();
    report.answerLength = answer.size();
    report.standardInterfacesShown = true;
    return WriteReportText(report);
}

// Answers of a scanner to a new-multipacketing write of ChangedImage. The
// Capabilities reply and the Reply Revision are its first two answers, so
// the answer to the n-th send of an image packet is answer n + 2. In 64-byte
// packets the image goes out as its byte and word records, then the Standard
// Interfaces block in chunks of 48 and 32 bytes; in 20-byte packets as
// three byte records, three more, the word record, then twenty chunks of 4
// bytes (packets 4 to 23).
constexpr std::size_t FirstImageAnswer = 3;

TEST_F(ScannerCyclesTest, AScannerThatAnswersEverySendOnceIsNeverRefusedWhateverComesBeside)
{
    // Beside its answers the scanner sends copies of them, right after or
    // while the next packet waits, and answers left from an earlier write of
    // the same image that list the records of a later packet, before the
    // answer to the packet that waits. The message may be sent again after a
    // CMD_NAK Denied, with the copies of the first try's answers counted
    // nowhere. Every copy and stale answer is discarded with its line, every
    // answer to a send is taken, and the write stores every record. A send
    // lost on the line is sent again after the response time-out; the
    // answers of the packets after it, which list the chunks of its answer
    // beside their own, are their own.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImage();
    // The stale answers of an earlier write: the records of the second
    // packet, and of the third.
    const Bytes staleSecond64 = [&] {
        Bytes records = {0x20, 0x87, 48, 0, 0, 0};
        records.insert(records.end(), image.begin() + 28, image.begin() + 28 + 48);
        return records;
    }();
    const Bytes staleSecond20(image.begin() + 12, image.begin() + 15);
    const Bytes staleThird20(image.begin() + 18, image.begin() + 22);
    struct Row {
        const char *why;
        int maxPacketSize;
        std::vector<std::pair<std::size_t, sim::Fault>> faults; // by send of an image packet, from 1
        int strays;                                             // copies and stale answers read
        int tries;
        int lost = 0; // sends lost on the line
    };
    const Row rows[] = {
        {"the first packet's answer twice, the third packet denied",
         64,
         {{1, {sim::FaultKind::Twice, 0}}, {3, {sim::FaultKind::Nak, 6}}},
         1,
         2},
        {"the first packet's answer twice, the third packet denied",
         20,
         {{1, {sim::FaultKind::Twice, 0}}, {3, {sim::FaultKind::Nak, 6}}},
         1,
         2},
        {"the copy while the second packet waits, the third packet denied",
         64,
         {{1, {sim::FaultKind::Twice, 100}}, {3, {sim::FaultKind::Nak, 6}}},
         1,
         2},
        {"the copy while the second packet waits, the third packet denied",
         20,
         {{1, {sim::FaultKind::Twice, 100}}, {3, {sim::FaultKind::Nak, 6}}},
         1,
         2},
        {"a stale answer to the second packet while the first waits",
         64,
         {{1, {sim::FaultKind::StaleFirst, 100, staleSecond64}}},
         1,
         1},
        {"a stale answer to the second packet while the first waits",
         20,
         {{1, {sim::FaultKind::StaleFirst, 100, staleSecond20}}},
         1,
         1},
        {"stale answers to the next packet while each of the first two waits",
         20,
         {{1, {sim::FaultKind::StaleFirst, 100, staleSecond20}}, {2, {sim::FaultKind::StaleFirst, 100, staleThird20}}},
         2,
         1},
        {"every answer in one packet twice",
         64,
         {{1, {sim::FaultKind::Twice, 0}}, {2, {sim::FaultKind::Twice, 100}}},
         2,
         1},
        {"every answer in one packet twice",
         20,
         {{1, {sim::FaultKind::Twice, 100}},
          {2, {sim::FaultKind::Twice, 0}},
          {3, {sim::FaultKind::Twice, 100}},
          {4, {sim::FaultKind::Twice, 100}}},
         4,
         1},
        {"the first chunk's first send lost", 64, {{2, {sim::FaultKind::Silent}}}, 0, 1, 1},
        {"the first chunk's first send lost", 20, {{4, {sim::FaultKind::Silent}}}, 0, 1, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.why) + ", packets of " + std::to_string(row.maxPacketSize));
        StartAfresh();
        sim::Settings settings;
        settings.MaxPacketSize = row.maxPacketSize;
        settings.AnswersInOrder = true;
        engine = sim::Engine(settings);
        for (const auto &[packet, fault] : row.faults)
            engine.AddAnswerFault(FirstImageAnswer - 1 + packet, fault);
        EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
        EXPECT_EQ(engine.CurrentImage, image);
        EXPECT_EQ(Count("Retrying Param Send message"), row.tries - 1);
        EXPECT_EQ(Count("CMD_NAK Denied Received!!"), row.tries - 1);
        // No answer was refused: each packet went out once on each try, and
        // once more after a send that was lost.
        EXPECT_EQ(Count("Response Timeout has occured!!"), row.lost);
        const std::size_t packets = row.maxPacketSize == 64 ? 3 : 23;
        EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(),
                  (row.tries == 1 ? 0 : 3) + packets + static_cast<std::size_t>(row.lost));
        EXPECT_EQ(Count("Received response belongs to another Data Packet, discarded!!"), row.strays);
        EXPECT_EQ(Payload(), cycles.SentImage);
        EXPECT_EQ(ReportOfTheWrite(cycles, Payload()), "");
        port.DropPending();
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, AnAnswerThatCameWhileThePacketWentOutIsNotItsAnswer)
{
    // An empty Param Send, left from before, comes while a send of the first
    // packet of the image goes out. The scanner cannot have answered a send
    // it did not yet have, so the empty one is discarded and the packet's own
    // answer, listing its records, makes the report:
    // - on the first send, whose answer follows 300 ms later;
    // - on the resend after a response time-out, when the first send's
    //   answer came 100 ms past its time-out, while the link waited for a
    //   quiet line, and was thrown away with the line's remains: that late
    //   answer gone, the empty one is no late answer of the first send
    //   either.
    // In 20-byte packets the first packet carries byte records only; in
    // 64-byte packets the byte and word records.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImage();
    const Bytes stray = sim::Frame(OpParamSend, SubParamSend, 0, 1, {});
    struct Row {
        const char *why;
        int answerDelayMs; // of the first send's answer
        int strayOnSend;   // the send of the first packet the stray comes with
        int timeouts;
    };
    const Row rows[] = {
        {"while the first send goes out", 300, 1, 0},
        {"while the resend goes out, the late answer thrown away", 20100, 2, 1},
    };
    for (const Row &row : rows) {
        for (const int maxPacketSize : {64, 20}) {
            SCOPED_TRACE(std::string(row.why) + ", packets of " + std::to_string(maxPacketSize));
            StartAfresh();
            sim::Settings settings;
            settings.MaxPacketSize = maxPacketSize;
            settings.AnswersInOrder = true;
            engine = sim::Engine(settings);
            engine.AddAnswerFault(FirstImageAnswer, {sim::FaultKind::Late, row.answerDelayMs});
            bool delivered = false;
            port.afterLook = [&] {
                if (!delivered && Count("Sending New Multipacketing Data Packet") == row.strayOnSend) {
                    delivered = true;
                    port.Deliver(stray);
                }
            };
            EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
            port.afterLook = nullptr;
            EXPECT_TRUE(delivered);
            EXPECT_EQ(engine.CurrentImage, image);
            EXPECT_EQ(Count("Response Timeout has occured!!"), row.timeouts);
            EXPECT_EQ(Count("Received response belongs to another Data Packet, discarded!!"), 1);
            EXPECT_EQ(Payload(), cycles.SentImage);
            EXPECT_EQ(ReportOfTheWrite(cycles, Payload()), "");
            port.DropPending();
            clock.now += 100000;
        }
    }
}

TEST_F(ScannerCyclesTest, AnAnswerAlreadyThereWhenTheHostFirstLooksAfterTheSendIsTaken)
{
    // On a line whose driver holds nothing once the write returns (a
    // pseudo-terminal), a program held up right after the write may find the
    // scanner's answer already waiting at its first look. That answer came
    // after the packet was through and is the packet's own: taken at once,
    // with nothing discarded and no time-out.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImage();
    port.sentBytesHeld = false;
    port.answerAfterMs = 0;
    for (const int maxPacketSize : {64, 20}) {
        SCOPED_TRACE("packets of " + std::to_string(maxPacketSize));
        StartAfresh();
        sim::Settings settings;
        settings.MaxPacketSize = maxPacketSize;
        settings.AnswersInOrder = true;
        engine = sim::Engine(settings);
        EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
        EXPECT_EQ(engine.CurrentImage, image);
        EXPECT_EQ(Count("Received response belongs to another Data Packet, discarded!!"), 0);
        EXPECT_EQ(Count("Response Timeout has occured!!"), 0);
        EXPECT_EQ(Payload(), cycles.SentImage);
        EXPECT_EQ(ReportOfTheWrite(cycles, Payload()), "");
        port.DropPending();
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, AnEmptyAnswerThatComesTwiceOrLateNeverHidesWhatTheScannerStored)
{
    // The scanner answers a chunk of the Standard Interfaces block after
    // which more of the block follows with a Param Send that lists nothing,
    // and the block's last chunk with the block. Such an empty answer comes
    // twice, the copy right after it or while the next chunk waits; or late,
    // past the response time-out, and the answer to the resend after it. An
    // empty answer pairs with every packet, so the copy may be read while the
    // block's last chunk waits; the block's own answer must still make the
    // report. With three byte records after the block, a copy of every
    // answer in one packet shifts the answers the chunks take further and
    // further, up to the packet after the block. The scanner answers in
    // order: a packet that comes while its answer in several packets waits
    // for acknowledgements is answered after it. Where the scanner sends
    // the block's answer by new multipacketing, the copy held back past its
    // header lies before its first data packet: it starts that answer, and
    // the block follows in it.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes trailing = {0x00, 0x30, 0x01, 0x00, 0x31, 0x02, 0x00, 0x32, 0x03};
    struct Row {
        const char *why;
        int maxPacketSize;
        std::vector<std::pair<std::size_t, sim::Fault>> faults; // by send of an image packet, from 1
        bool recordsAfterTheBlock;
        int timeouts;
        bool longAnswersInPackets = false; // the scanner's own new multipacketing
    };
    std::vector<std::pair<std::size_t, sim::Fault>> everyOnePacketAnswerTwice;
    for (std::size_t packet = 1; packet <= 24; ++packet) {
        if (packet != 23)
            everyOnePacketAnswerTwice.push_back({packet, {sim::FaultKind::Twice, packet % 2 ? 100 : 0}});
    }
    const Row rows[] = {
        {"the first chunk's answer twice", 64, {{2, {sim::FaultKind::Twice, 0}}}, false, 0},
        {"the first chunk's answer again while the last waits", 64, {{2, {sim::FaultKind::Twice, 100}}}, false, 0},
        {"the first chunk's answer late, and again after the resend",
         64,
         {{2, {sim::FaultKind::Late, 20600}}, {3, {sim::FaultKind::AfterLast, 1000}}},
         false,
         1},
        {"the first chunk's answer late, and again right after it",
         20,
         {{4, {sim::FaultKind::Late, 20600}}, {5, {sim::FaultKind::AfterLast, 0}}},
         false,
         1},
        {"the last but one chunk's answer again while the last waits",
         20,
         {{22, {sim::FaultKind::Twice, 100}}},
         false,
         0},
        {"the first chunk's answer again while the second waits", 20, {{4, {sim::FaultKind::Twice, 100}}}, false, 0},
        {"the last but one chunk's answer late, and again after the resend",
         20,
         {{22, {sim::FaultKind::Late, 20600}}, {23, {sim::FaultKind::AfterLast, 1000}}},
         false,
         1},
        {"every answer in one packet twice, records after the block", 20, everyOnePacketAnswerTwice, true, 0},
        {"the first chunk's answer again 30 ms after the header of the last chunk's answer",
         64,
         {{2, {sim::FaultKind::TwiceAfterNext, 30}}},
         false,
         0,
         true},
        {"the last but one chunk's answer again 30 ms after the header of the last chunk's answer",
         20,
         {{22, {sim::FaultKind::TwiceAfterNext, 30}}},
         false,
         0,
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.why) + ", packets of " + std::to_string(row.maxPacketSize));
        StartAfresh();
        sim::Settings settings;
        settings.MaxPacketSize = row.maxPacketSize;
        settings.EmptyAnswerToUnfinishedChunk = true;
        settings.AnswersInOrder = true;
        settings.NewMultipacketing = row.longAnswersInPackets;
        engine = sim::Engine(settings);
        for (const auto &[packet, fault] : row.faults)
            engine.AddAnswerFault(FirstImageAnswer - 1 + packet, fault);
        Bytes image = ChangedImage();
        if (row.recordsAfterTheBlock)
            image.insert(image.end(), trailing.begin(), trailing.end());
        EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
        EXPECT_EQ(host.statuses.back(), "Writing to Scanner Successfull!");
        EXPECT_EQ(engine.CurrentImage, image);
        EXPECT_EQ(Count("Retrying Param Send message"), 0);
        EXPECT_EQ(Count("Response Timeout has occured!!"), row.timeouts);
        EXPECT_EQ(Payload(), cycles.SentImage);
        EXPECT_EQ(ReportOfTheWrite(cycles, Payload()), "");
        // The block's answer was taken whole: no packet went twice.
        if (row.longAnswersInPackets) {
            EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(), row.maxPacketSize == 64 ? 3u : 23u);
        }
        port.DropPending();
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, TheSecondTryOfANewMultipacketingWriteTakesTheAnswersOfItsSends)
{
    // In 128-byte packets the image goes out in two packets. The scanner
    // answers the first and not the three sends of the second, so the first
    // try of the message fails; on the second try it answers both. Each of
    // those answers is one for a send of its packet, and is taken.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = sim::DemoImage(100);
    sim::Settings settings;
    settings.MaxPacketSize = 128;
    engine = sim::Engine(settings);
    // The Capabilities reply and the Reply Revision are the first two
    // answers, the first packet's the third.
    for (int answer = 4; answer <= 6; ++answer)
        engine.AddAnswerFault(answer, {sim::FaultKind::Silent});
    ASSERT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
    EXPECT_EQ(Count("Retrying Param Send message"), 1);
    EXPECT_EQ(Count("Response Timeout has occured!!"), 3);
    EXPECT_EQ(Count("Received response belongs to another Data Packet, discarded!!"), 0);
    EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(), 6u);
    EXPECT_EQ(Payload(), cycles.SentImage);
}

TEST_F(ScannerCyclesTest, ALateEmptyAnswerNeverCostsAPacketItsOwnOnThisTryOrALaterOne)
{
    // The scanner stores none of one packet's records and answers it with a
    // Param Send that lists none, late; the answer to its retry follows after
    // the line was quiet, while the host waits for the next packet. An
    // answer that lists nothing could be that packet's as well, but it
    // repeats the answer of the packet that still has one coming: it is
    // discarded, and the next packet takes its own. The three sends of the
    // packet after that go unanswered, and the message is
    // sent again: on that try the scanner answers every packet once, and
    // each answer is taken; the packet whose records it refused goes once
    // more at the try's end, since its empty answer may be a copy of one
    // the first try had. In 20-byte packets the image goes out as three
    // byte records, three more, the word record and the Standard Interfaces
    // block in 4-byte chunks; in 64-byte packets as the byte and word
    // records, then chunks of 48 and 32 bytes, each answered with every
    // chunk held.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = sim::DemoImage(80);
    struct Row {
        int maxPacketSize;
        std::set<unsigned> refused; // the records of the packet answered late
        int latePacket;             // from 1
        std::size_t packets;        // of the image
    };
    const Row rows[] = {
        {20, {0x0013, 0x0020, 0x0101}, 2, 23},
        {64, {0x0010, 0x0011, 0x0012, 0x0013, 0x0020, 0x0101, 0x4005}, 1, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("packets of " + std::to_string(row.maxPacketSize));
        StartAfresh();
        sim::Settings settings;
        settings.MaxPacketSize = row.maxPacketSize;
        settings.RefusedParameters = row.refused;
        settings.EchoEveryChunkHeld = true;
        engine = sim::Engine(settings);
        // The Capabilities reply and the Reply Revision are the first two
        // answers, then one for each send.
        const int late = 2 + row.latePacket;
        engine.AddAnswerFault(late, {sim::FaultKind::Late, 20600});
        engine.AddAnswerFault(late + 1, {sim::FaultKind::AfterLast, 1000});
        for (int unanswered = late + 3; unanswered <= late + 5; ++unanswered)
            engine.AddAnswerFault(unanswered, {sim::FaultKind::Silent});
        ASSERT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
        EXPECT_EQ(Count("Retrying Param Send message"), 1);
        // The late packet and the unanswered one, then every packet once
        // and the refused one once more.
        EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(),
                  static_cast<std::size_t>(row.latePacket) + 5 + row.packets + 1);
        EXPECT_EQ(Count("Response Timeout has occured!!"), 4);
        EXPECT_EQ(Count("Received response belongs to another Data Packet, discarded!!"), 1);
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, AnswersThatCrossATryComeTwiceOrNeverComeNeverMakeAnUntrueReport)
{
    // The scanner stores every packet it receives and answers every send of
    // it once: a chunk of the Standard Interfaces block after which more of
    // the block follows with a Param Send that lists nothing, the block's
    // last chunk with the block. Besides, copies of answers come, answers
    // are lost, a CMD_NAK makes the message go again, or the host sends
    // into a line that gives no CTS. However the answers are paired with the
    // packets, the write stores every record and its report says so: an
    // answer still owed by a send of the try before is not the answer of a
    // packet of the next; a send that never went out owes nothing; a CMD_NAK
    // Denied that comes while an answer stands that may be a copy still ends
    // the try; and a packet whose answer may be a copy, its own lost, is sent
    // again. In 64-byte packets the image goes out as its byte and word
    // records, then the block in chunks of 48 and 32 bytes; in 20-byte
    // packets as three byte records, three more, the word record, then
    // twenty chunks of 4 bytes (packets 4 to 23). What the scanner says it
    // stored counts also where the host throws it away.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImage();
    const Bytes strayAck = sim::Frame(OpCmdAck, SubCmdAck, 0, 1, {});
    const Bytes emptyAnswer = sim::Frame(OpParamSend, SubParamSend, 0, 1, {});
    const Bytes denied = sim::Frame(OpCmdNak, SubCmdNak, 0, 1, {NakDenied});
    // The scanner's answer to the first packet in 64-byte packets: its byte
    // and word records.
    const Bytes firstPacketsAnswer =
        sim::Frame(OpParamSend, SubParamSend, 0, 1, Bytes(image.begin(), image.begin() + 22));
    struct Row {
        const char *why;
        int maxPacketSize;
        std::vector<std::pair<std::size_t, sim::Fault>> faults; // by send of an image packet that arrives, from 1
        std::size_t strayAcksFor;       // a packet (from 1) whose sends each get a stray CMD_ACK at once,
                                        // their own answers coming 4 s after its third
        std::set<std::size_t> noCtsFor; // packets (from 1) whose first send finds no CTS
        // Packets that reach the host, each this long after the scanner has
        // received the given number of image packets.
        std::size_t deliverAfter;
        std::vector<std::pair<Bytes, int>> deliveries;
        int tries;
        int timeouts;
        std::size_t received; // image packets the scanner received
    };
    const Row rows[] = {
        {"a copy of the first chunk's answer held back past the last chunk's CMD_NAK",
         64,
         {{2, {sim::FaultKind::TwiceAfterNext, 300}}, {3, {sim::FaultKind::Nak, 6}}},
         0,
         {},
         0,
         {},
         2,
         0,
         6},
        {"a copy of the first chunk's answer while the last chunk waits, whose own answer is lost",
         64,
         {{2, {sim::FaultKind::Twice, 100}}, {3, {sim::FaultKind::Silent}}},
         0,
         {},
         0,
         {},
         1,
         0,
         4},
        {"a copy of the first chunk's answer while the last chunk waits, which is denied",
         64,
         {{2, {sim::FaultKind::Twice, 100}}, {3, {sim::FaultKind::Nak, 6}}},
         0,
         {},
         0,
         {},
         2,
         0,
         6},
        {"stray CMD_ACKs end a try while the first chunk's answers are on their way",
         64,
         {{2, {sim::FaultKind::Silent}}, {3, {sim::FaultKind::Silent}}, {4, {sim::FaultKind::Silent}}},
         2,
         {},
         0,
         {},
         2,
         0,
         7},
        {"the answer to the first packet's first send comes late and lists nothing, the one to its retry is "
         "thrown away with the line's remains; after that time-out the answer listing nothing may be another "
         "send's, and the first packet goes once more",
         64,
         {{1, {sim::FaultKind::Silent}}, {2, {sim::FaultKind::Silent}}},
         0,
         {},
         2,
         {{emptyAnswer, 1}, {firstPacketsAnswer, 50}},
         1,
         1,
         5},
        {"the first packet's first send unanswered, an empty stray taken for the retry's answer, the CMD_NAK Denied "
         "after it thrown away with the line's remains",
         64,
         {{1, {sim::FaultKind::Silent}}, {2, {sim::FaultKind::Silent}}},
         0,
         {},
         2,
         {{emptyAnswer, 1}, {denied, 5}},
         2,
         1,
         5},
        {"no CTS for the first chunk's first send", 20, {}, 0, {4}, 0, {}, 1, 0, 23},
        {"no CTS for the first send of three chunks", 20, {}, 0, {4, 6, 8}, 0, {}, 1, 0, 23},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.why) + ", packets of " + std::to_string(row.maxPacketSize));
        StartAfresh();
        sim::Settings settings;
        settings.MaxPacketSize = row.maxPacketSize;
        settings.EmptyAnswerToUnfinishedChunk = true;
        engine = sim::Engine(settings);
        for (const auto &[send, fault] : row.faults)
            engine.AddAnswerFault(FirstImageAnswer - 1 + send, fault);
        const auto imagePacketsReceived = [&] { return ReceivedOf(OpParamSend, SubParamSend).size(); };
        // The stray CMD_ACKs come with the packet's first three sends, the
        // empty answers the scanner owes them 4 s after the third.
        std::size_t strays = 0;
        bool delivered = false;
        port.afterLook = [&] {
            if (!delivered && row.deliverAfter > 0 && imagePacketsReceived() == row.deliverAfter) {
                delivered = true;
                for (const auto &[packet, delayMs] : row.deliveries)
                    port.Deliver(packet, delayMs);
            }
            if (row.strayAcksFor == 0)
                return;
            const std::size_t received = imagePacketsReceived();
            if (strays < 3 && received == row.strayAcksFor + strays) {
                ++strays;
                port.Deliver(strayAck, 1);
                if (strays == 3) {
                    for (int answer = 0; answer < 3; ++answer)
                        port.Deliver(emptyAnswer, 4000);
                }
            }
        };
        // CTS stays off for the first send of each packet listed: the send
        // that begins once the packets before it have arrived.
        std::set<std::size_t> withheld;
        int withheldRaise = -1;
        port.ctsWithheld = [&] {
            if (port.rtsRaises == withheldRaise)
                return true;
            const std::size_t next = imagePacketsReceived() + 1;
            if (row.noCtsFor.count(next) == 0 || withheld.count(next) > 0)
                return false;
            withheld.insert(next);
            withheldRaise = port.rtsRaises;
            return true;
        };
        EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
        port.afterLook = nullptr;
        port.ctsWithheld = nullptr;
        EXPECT_EQ(host.statuses.back(), "Writing to Scanner Successfull!");
        EXPECT_EQ(engine.CurrentImage, image);
        EXPECT_EQ(Count("Retrying Param Send message"), row.tries - 1);
        EXPECT_EQ(Count("Permission not received, Timeout!!"), static_cast<int>(row.noCtsFor.size()));
        EXPECT_EQ(Count("Response Timeout has occured!!"), row.timeouts);
        EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(), row.received);
        EXPECT_EQ(Payload(), cycles.SentImage);
        EXPECT_EQ(ReportOfTheWrite(cycles, Payload()), "");
        port.DropPending();
        clock.now += 100000;
    }
}

} // namespace

namespace {

// Records the scanner did not store, by what the report of the last write
// counts.
WriteReportCounts NotStored(const ScannerCycles &cycles, const Bytes &answer)
{
    WriteReportInput report;
    report.sent = cycles.SentImage.data();
    report.sentLength = static_cast<std::size_t>(cycles.SentImageLength);
    report.answer = answer.data();
    report.answerLength = answer.size();
    return CountRecordsNotStored(report);
}

} // namespace

TEST_F(ScannerCyclesTest, AScannerThatRefusesRecordsEndsTheWriteAtTheLinesPace)
{
    // An honest scanner on an honest line answers every packet at once with
    // the records it stored: nothing for a packet whose records it refused.
    // An answer listing nothing after another such answer may be a copy of
    // it, so that packet goes out once more; its answer is the scanner's
    // word, and the write ends as soon as it has come. Against the same
    // write that stores everything the refusals cost those sends and their
    // answers, never a response time-out, and the report counts exactly the
    // records refused. In 20-byte packets the image goes out as three byte
    // records, three more, the word record, then twenty chunks of 4 bytes;
    // in 64-byte packets as its byte and word records, then the Standard
    // Interfaces block in chunks of 48 and 32 bytes, then what follows it.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const std::set<unsigned> byteRecords = {0x0010, 0x0011, 0x0012, 0x0013, 0x0020, 0x0101};
    std::set<unsigned> everything = byteRecords;
    everything.insert({0x4005, 0x2087, 0x0030});
    struct Row {
        const char *why;
        int maxPacketSize;
        std::set<unsigned> refused;
        bool emptyChunkAnswers; // a chunk that more of its block follows is answered with nothing
        bool recordAfterTheBlock;
        int parameters; // records the report counts as not stored
        int standardInterfaces;
    };
    const Row rows[] = {
        {"two packets of byte records refused", 20, byteRecords, false, false, 6, 0},
        {"a record refused after the chunks' empty answers", 64, {0x0030}, true, true, 1, 0},
        {"a record refused after the chunks' empty answers", 20, {0x0030}, true, true, 1, 0},
        {"an array record refused", 64, {0x2087}, true, false, 0, 1},
        {"an array record refused", 20, {0x2087}, false, false, 0, 1},
        {"nothing stored", 64, everything, true, true, 8, 1},
        {"nothing stored", 20, everything, false, true, 8, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.why) + ", packets of " + std::to_string(row.maxPacketSize));
        const Bytes image = row.recordAfterTheBlock ? ChangedImageAndARecordAfterTheBlock() : ChangedImage();
        // The same write stored whole, then with the refusals.
        std::int64_t took[2] = {};
        std::size_t sends[2] = {};
        for (const bool refusing : {false, true}) {
            StartAfresh();
            sim::Settings settings;
            settings.MaxPacketSize = row.maxPacketSize;
            settings.EmptyAnswerToUnfinishedChunk = row.emptyChunkAnswers;
            if (refusing)
                settings.RefusedParameters = row.refused;
            engine = sim::Engine(settings);
            const std::int64_t start = clock.now;
            EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
            took[refusing] = clock.now - start;
            sends[refusing] = ReceivedOf(OpParamSend, SubParamSend).size();
            EXPECT_EQ(host.statuses.back(), "Writing to Scanner Successfull!");
            EXPECT_EQ(Count("Response Timeout has occured!!"), 0);
            EXPECT_EQ(Count("Retrying Param Send message"), 0);
            const WriteReportCounts counts = NotStored(cycles, Payload());
            EXPECT_EQ(counts.parameters, refusing ? row.parameters : 0);
            EXPECT_EQ(counts.standardInterfaces, refusing ? row.standardInterfaces : 0);
            port.DropPending();
            clock.now += 100000;
        }
        // A moment's quiet line, then at most one more send of each packet,
        // each a few ms on this line.
        const std::size_t packets = sends[0];
        EXPECT_LE(sends[1], 2 * packets);
        EXPECT_LE(took[1],
                  took[0] + SpciLink::InterCharacterTimeout + 10 + static_cast<std::int64_t>(sends[1] - packets) * 50)
            << took[0] << " ms stored whole, " << packets << " and " << sends[1] << " sends";
    }
}

TEST_F(ScannerCyclesTest, TheTroubleOfASendOnceMoreEndsThatSendOnly)
{
    // In 64-byte packets the image goes out as its byte and word records,
    // the Standard Interfaces block in chunks of 48 and 32 bytes, and a byte
    // record after it, which the scanner refuses. It answers the block's
    // first chunk and that record with a Param Send that lists nothing; the
    // second of those may be a copy of the first, so the last packet goes
    // once more. That send is the host's own: CTS withheld from it, or a
    // stray CMD_ACK in place of its answer, ends that send, not the try,
    // and the write reports what the answers it had say.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImageAndARecordAfterTheBlock();
    const std::size_t packets = 4;
    const Bytes strayAck = sim::Frame(OpCmdAck, SubCmdAck, 0, 1, {});
    struct Row {
        const char *why;
        bool withholdCts;
        bool strayAck;
    };
    const Row rows[] = {
        {"CTS withheld", true, false},
        {"a stray CMD_ACK before its answer", false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        StartAfresh();
        sim::Settings settings;
        settings.EmptyAnswerToUnfinishedChunk = true;
        settings.RefusedParameters = {0x0030};
        engine = sim::Engine(settings);
        const auto imagePacketsReceived = [&] { return ReceivedOf(OpParamSend, SubParamSend).size(); };
        // CTS stays off for every send once the scanner has every packet.
        if (row.withholdCts)
            port.ctsWithheld = [&] { return imagePacketsReceived() >= packets; };
        // A stray CMD_ACK comes as each send after the packets arrives, the
        // scanner's answer 50 ms later.
        std::size_t strays = packets;
        if (row.strayAck) {
            for (std::size_t send = packets + 1; send <= 3 * packets; ++send)
                engine.AddAnswerFault(FirstImageAnswer - 1 + send, {sim::FaultKind::Late, 50});
            port.afterLook = [&] {
                if (imagePacketsReceived() > strays) {
                    strays = imagePacketsReceived();
                    port.Deliver(strayAck, 1);
                }
            };
        }
        EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
        port.ctsWithheld = nullptr;
        port.afterLook = nullptr;
        EXPECT_EQ(host.statuses.back(), "Writing to Scanner Successfull!");
        EXPECT_EQ(Count("Retrying Param Send message"), 0);
        EXPECT_EQ(Count("Permission not received, Timeout!!"), row.withholdCts ? 1 : 0);
        EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(), packets + (row.withholdCts ? 0 : 1));
        const WriteReportCounts counts = NotStored(cycles, Payload());
        EXPECT_EQ(counts.parameters, 1);
        EXPECT_EQ(counts.standardInterfaces, 0);
        port.DropPending();
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, ATryWhoseAnswersComeAtOnceLosesNoTimeToAnEarlierTrysSends)
{
    // On the message's first try the answer to one packet's first send is
    // lost; the packet goes again and takes the answer to its retry, and the
    // next packet's send is answered with CMD_NAK Sequence, which ends the
    // try. The answers of the two packets list nothing: the scanner refused
    // their records, or they are chunks of the Standard Interfaces block
    // after which more of it follows. On the second try the scanner answers
    // every send at once, and no response time-out passes, whatever the
    // first try's sends may still have been owed. In 20-byte packets the
    // image goes out as three byte records, three more, the word record,
    // then twenty chunks of 4 bytes (packets 4 to 23).
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImage();
    struct Row {
        const char *why;
        std::set<unsigned> refused;
        bool emptyChunkAnswers;
        std::size_t lostSend; // from 1; the send after its retry is denied
        int parametersNotStored;
    };
    const Row rows[] = {
        {"the byte records refused, the first packet's answer lost",
         {0x0010, 0x0011, 0x0012, 0x0013, 0x0020, 0x0101},
         false,
         1,
         6},
        {"the first chunk's answer lost", {}, true, 4, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        StartAfresh();
        sim::Settings settings;
        settings.MaxPacketSize = 20;
        settings.RefusedParameters = row.refused;
        settings.EmptyAnswerToUnfinishedChunk = row.emptyChunkAnswers;
        engine = sim::Engine(settings);
        engine.AddAnswerFault(FirstImageAnswer - 1 + row.lostSend, {sim::FaultKind::Silent});
        engine.AddAnswerFault(FirstImageAnswer + 1 + row.lostSend, {sim::FaultKind::Nak, NakSequence});
        EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
        EXPECT_EQ(Count("Retrying Param Send message"), 1);
        EXPECT_EQ(Count("Response Timeout has occured!!"), 1);
        const WriteReportCounts counts = NotStored(cycles, Payload());
        EXPECT_EQ(counts.parameters, row.parametersNotStored);
        EXPECT_EQ(counts.standardInterfaces, 0);
        port.DropPending();
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, OnALineThatCopiesAPacketAskedOnceMoreHasEveryAttempt)
{
    // In 64-byte packets the image goes out as its byte and word records,
    // the Standard Interfaces block in chunks of 48 and 32 bytes, and a byte
    // record after it; the scanner stores everything. The line copies the
    // answer to the first packet, on the try where the last packet's answer
    // is lost or on the try before it, which CMD_NAK Denied to the second
    // packet ends. In place of the lost answer an empty answer comes: it may
    // be a copy of the first chunk's. CTS is withheld from the send once more
    // that asks the scanner again. On a line that has shown copies during
    // the message that answer tells nothing of what the scanner stored: the
    // packet goes in the attempts every packet has, and the scanner's answer
    // to the second says what it stored.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImageAndARecordAfterTheBlock();
    const std::size_t packets = 4;
    const Bytes emptyAnswer = sim::Frame(OpParamSend, SubParamSend, 0, 1, {});
    struct Row {
        const char *why;
        bool earlierTry; // the copy comes on a try of its own before
    };
    const Row rows[] = {{"copies on the same try", false}, {"copies on the try before", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        StartAfresh();
        sim::Settings settings;
        settings.EmptyAnswerToUnfinishedChunk = true;
        engine = sim::Engine(settings);
        engine.AddAnswerFault(FirstImageAnswer, {sim::FaultKind::Twice, 0});
        // The first try ends at the second packet, which sends 2 counts.
        const std::size_t sendsBefore = row.earlierTry ? 2 : 0;
        if (row.earlierTry)
            engine.AddAnswerFault(FirstImageAnswer + 1, {sim::FaultKind::Nak, NakDenied});
        engine.AddAnswerFault(FirstImageAnswer - 1 + sendsBefore + packets, {sim::FaultKind::Silent});
        const std::size_t lastPacket = sendsBefore + packets;
        const auto imagePacketsReceived = [&] { return ReceivedOf(OpParamSend, SubParamSend).size(); };
        bool copied = false;
        port.afterLook = [&] {
            if (!copied && imagePacketsReceived() == lastPacket) {
                copied = true;
                port.Deliver(emptyAnswer, 1);
            }
        };
        // CTS stays off for the send that begins once the scanner has the
        // last packet, until the host gives that send up.
        int withheldRaise = -1;
        port.ctsWithheld = [&] {
            if (withheldRaise < 0 && imagePacketsReceived() == lastPacket)
                withheldRaise = port.rtsRaises;
            return port.rtsRaises == withheldRaise;
        };
        EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
        port.afterLook = nullptr;
        port.ctsWithheld = nullptr;
        EXPECT_EQ(Count("Permission not received, Timeout!!"), 1);
        EXPECT_EQ(Count("Retrying Param Send message"), row.earlierTry ? 1 : 0);
        EXPECT_EQ(ReceivedOf(OpParamSend, SubParamSend).size(), lastPacket + 1);
        EXPECT_EQ(engine.CurrentImage, image);
        EXPECT_EQ(ReportOfTheWrite(cycles, Payload()), "");
        port.DropPending();
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, CtsWithheldBeforeASendOnceMoreIsNoSignOfCopies)
{
    // In 64-byte packets the image goes out as its byte and word records,
    // the Standard Interfaces block in chunks of 48 and 32 bytes, and a byte
    // record after it, which the scanner refuses. It answers the block's
    // first chunk and that record with a Param Send that lists nothing, so
    // the last packet goes once more. On every try CTS is withheld from the
    // first send of the first packet and from that send once more: a send
    // that never went out brings no answer and no copy of one, so the empty
    // answer the last packet had is the scanner's word, and the write ends
    // "ok" on the first try with the record counted as not stored.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImageAndARecordAfterTheBlock();
    sim::Settings settings;
    settings.EmptyAnswerToUnfinishedChunk = true;
    settings.RefusedParameters = {0x0030};
    engine = sim::Engine(settings);
    // A try sends the first packet twice (its first send withheld), the
    // other three once, and the last once more (withheld): six sends.
    port.ctsWithheld = [&] {
        const int send = Count("Sending New Multipacketing Data Packet");
        return send > 0 && (send % 6 == 1 || send % 6 == 0);
    };
    EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
    port.ctsWithheld = nullptr;
    EXPECT_EQ(host.statuses.back(), "Writing to Scanner Successfull!");
    EXPECT_EQ(Count("Retrying Param Send message"), 0);
    EXPECT_GE(Count("Permission not received, Timeout!!"), 2);
    const WriteReportCounts counts = NotStored(cycles, Payload());
    EXPECT_EQ(counts.parameters, 1);
    EXPECT_EQ(counts.standardInterfaces, 0);
}

TEST_F(ScannerCyclesTest, ACopyHeldBackPastTheQuietLineNeverHidesTheBlocksOwnAnswer)
{
    // In 40-byte packets the image goes out as its byte and word records,
    // the Standard Interfaces block in chunks of 24, 24, 24 and 8 bytes, and
    // a byte record after it; the scanner stores everything, answers a chunk
    // that more of the block follows with a Param Send that lists nothing and
    // the block's last chunk with the block, in several packets. The line
    // copies every answer in one packet and holds each copy back until 300
    // ms after the scanner's next packet, and loses the answer to the
    // block's last chunk, in whose place such a copy comes. The copies keep
    // coming after the line has been quiet for a moment, while the block's
    // last chunk goes once more and its answer comes: whatever the host
    // takes for that answer, the report never says the block was not
    // stored.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    const Bytes image = ChangedImageAndARecordAfterTheBlock();
    for (const bool newAnswers : {false, true}) {
        SCOPED_TRACE(newAnswers ? "long answers by new multipacketing" : "long answers by classic multipacketing");
        StartAfresh();
        sim::Settings settings;
        settings.MaxPacketSize = 40;
        settings.NewMultipacketing = newAnswers;
        settings.EmptyAnswerToUnfinishedChunk = true;
        settings.ParamSendAnswerCopyMs = 300;
        settings.CopyAfterNextPacket = true;
        engine = sim::Engine(settings);
        engine.AddAnswerFault(FirstImageAnswer - 1 + 5, {sim::FaultKind::Silent});
        const bool written = WriteCurrent(image, TransferChoice::ParametersOnly);
        EXPECT_EQ(engine.CurrentImage, image);
        if (written) {
            EXPECT_EQ(ReportOfTheWrite(cycles, Payload()), "");
        }
        port.DropPending();
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, OnceTheLineHasShownTroubleAnEmptyAnswerWaitsForThePacketsOwn)
{
    // In 20-byte packets an image of byte records goes out three records a
    // packet. The scanner refuses all but the last record and answers each
    // packet of refused records with a Param Send listing nothing. An answer
    // listing nothing that belongs to another send comes while the packet
    // of the stored record waits, and another one after its send once more,
    // while that packet's own answers come later. The line has shown trouble
    // before: an answer listing nothing does not stand before the packet's
    // own answer has had its time-out, and the report counts only the
    // refused records as not stored. The answers the rows deliver themselves
    // are those the scanner gives, in the order it gives them.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    // Two packets: three refused records, and the stored one.
    const Bytes twoPackets = {0x00, 0x10, 0x09, 0x00, 0x11, 0x01, 0x00, 0x12, 0x05, 0x00, 0x13, 0x07};
    // Three packets: twice three refused records, and the stored one.
    const Bytes threePackets = {0x00, 0x10, 0x09, 0x00, 0x11, 0x01, 0x00, 0x12, 0x05, 0x00, 0x13,
                                0x07, 0x00, 0x14, 0x02, 0x00, 0x15, 0x03, 0x00, 0x16, 0x04};
    const Bytes strayNak = sim::Frame(OpCmdNak, SubCmdNak, 0, 1, {NakResend});
    const Bytes refusal = sim::Frame(OpParamSend, SubParamSend, 0, 1, {});
    struct Delivery {
        std::size_t after; // image packets the scanner has received
        Bytes packet;
        int delayMs;
    };
    struct Row {
        const char *why;
        const Bytes &image;
        std::vector<std::pair<std::size_t, sim::Fault>> faults; // by send of an image packet, from 1
        std::vector<Delivery> deliveries;
        // CTS stays off for the first send that begins once this many image
        // packets have come to the scanner; 0: never.
        std::size_t noCtsAfter;
        int tries;
    };
    const auto lastPacketsAnswer = [](const Bytes &image) {
        return sim::Frame(OpParamSend, SubParamSend, 0, 1, Bytes(image.end() - 3, image.end()));
    };
    const Row rows[] = {
        {"two stray CMD_NAK 1 make the first packet go three times; the scanner answers every send in order, a "
         "second apart",
         twoPackets,
         {{1, {sim::FaultKind::Silent}},
          {2, {sim::FaultKind::Silent}},
          {3, {sim::FaultKind::Silent}},
          {4, {sim::FaultKind::AfterLast, 1000}}},
         {{1, strayNak, 1}, {2, strayNak, 1}, {3, refusal, 1000}, {3, refusal, 2000}, {3, refusal, 3000}},
         0,
         1},
        {"the first two sends of the first packet unanswered and the second packet denied; on the second try "
         "the late answers of those sends come while the second packet waits and after its send once more, its "
         "own answer to its send lost and to its send once more three seconds late",
         twoPackets,
         {{1, {sim::FaultKind::Silent}},
          {2, {sim::FaultKind::Silent}},
          {4, {sim::FaultKind::Nak, NakDenied}},
          {6, {sim::FaultKind::Silent}},
          {8, {sim::FaultKind::Silent}}},
         {{6, refusal, 50}, {8, refusal, 50}, {8, lastPacketsAnswer(twoPackets), 3000}},
         0,
         2},
        {"the last packet's own answer lost and a copy of the second packet's empty answer in its place; CTS is "
         "withheld from the second packet's send once more until the host gives it up, and the last packet's "
         "send once more takes another such copy, its own answer two seconds late",
         threePackets,
         {{3, {sim::FaultKind::Silent}}, {4, {sim::FaultKind::Silent}}},
         {{3, refusal, 1}, {4, refusal, 1}, {4, lastPacketsAnswer(threePackets), 2000}},
         3,
         1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        StartAfresh();
        sim::Settings settings;
        settings.MaxPacketSize = 20;
        // Every record but the last.
        for (std::size_t at = 0; at + 3 < row.image.size(); at += 3)
            settings.RefusedParameters.insert(0x0010 + static_cast<unsigned>(at / 3));
        engine = sim::Engine(settings);
        for (const auto &[send, fault] : row.faults)
            engine.AddAnswerFault(FirstImageAnswer - 1 + send, fault);
        const auto imagePacketsReceived = [&] { return ReceivedOf(OpParamSend, SubParamSend).size(); };
        std::size_t deliveredFor = 0;
        port.afterLook = [&] {
            const std::size_t received = imagePacketsReceived();
            if (received == deliveredFor)
                return;
            deliveredFor = received;
            for (const Delivery &delivery : row.deliveries) {
                if (delivery.after == received)
                    port.Deliver(delivery.packet, delivery.delayMs);
            }
        };
        int withheldRaise = -1;
        port.ctsWithheld = [&] {
            if (withheldRaise < 0 && row.noCtsAfter > 0 && imagePacketsReceived() == row.noCtsAfter)
                withheldRaise = port.rtsRaises;
            return port.rtsRaises == withheldRaise;
        };
        EXPECT_TRUE(WriteCurrent(row.image, TransferChoice::ParametersOnly));
        port.afterLook = nullptr;
        port.ctsWithheld = nullptr;
        EXPECT_EQ(Count("Retrying Param Send message"), row.tries - 1);
        EXPECT_EQ(Count("Permission not received, Timeout!!"), row.noCtsAfter > 0 ? 1 : 0);
        const WriteReportCounts counts = NotStored(cycles, Payload());
        EXPECT_EQ(counts.parameters, static_cast<int>(settings.RefusedParameters.size()));
        port.DropPending();
        clock.now += 100000;
    }
}

TEST_F(ScannerCyclesTest, ABrokenAnswerRefusesOnlyThePacketThatMayStillBeOnItsWay)
{
    // In 64-byte packets the image goes out as its byte and word records,
    // then the Standard Interfaces block in chunks of 48 and 32 bytes; the
    // scanner answers the first chunk with a Param Send listing nothing and
    // the last one with the block, by new multipacketing. The first data
    // packet of that answer comes damaged and the two sends after it go
    // unanswered, so the message is sent again; the scanner stored
    // everything and answers every later send at once. It sends a data
    // packet only once the one before was acknowledged: of the answer that
    // broke off, at most one packet may still come, and only that one is
    // refused as no whole message. The later answers are taken, and the
    // write reports everything stored.
    const bool newScheme = true;
    link.NewMultipacketing = &newScheme;
    sim::Settings settings;
    settings.NewMultipacketing = true;
    settings.EmptyAnswerToUnfinishedChunk = true;
    engine = sim::Engine(settings);
    const Bytes image = ChangedImage();
    // The Capabilities reply in one packet, the Reply Revision, the answers
    // to the first two packets and the last chunk's MPCH go as they are.
    for (int packet = 0; packet < 5; ++packet)
        engine.AddFault({});
    engine.AddFault({sim::FaultKind::CorruptCrc});
    engine.AddFault({sim::FaultKind::Silent});
    engine.AddFault({sim::FaultKind::Silent});
    EXPECT_TRUE(WriteCurrent(image, TransferChoice::ParametersOnly));
    EXPECT_EQ(engine.CurrentImage, image);
    EXPECT_LE(Count("Received Data Packet is not a whole message!!"), 1);
    EXPECT_EQ(ReportOfTheWrite(cycles, Payload()), "");
}
