// The link at the pace of its line: writes a configuration file's parameter
// image to the scanner on COM1 (QUILLET_COM1) through the write cycle, then
// reads the current values back through the read cycle, on the termios
// driver, with the log written to a file as a run writes it. For each cycle
// it prints one line: the bytes exchanged, the seconds from the first byte
// to the last, the line time of those bytes, the step pauses between them,
// and the ratio of the time taken to line time and pauses.
//
// Usage: LinkBenchmark CONFIG.dat LOG [--new-multipacketing] [--baud N]
#include "comm/SerialPortDriver.h"
#include "comm/core/ErrorLog.h"
#include "comm/core/LinkClock.h"
#include "comm/core/ScannerCycles.h"
#include "comm/core/SpciLink.h"
#include "comm/core/SpciPackets.h"
#include "files/core/ConfigFile.h"
#include "files/core/ParameterImage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Sleeps of at least this long are the cycles' step pauses; the packet layer
// sleeps only a few milliseconds at a time.
constexpr int StepPauseMs = 25;

// What went over the line in one cycle, as the host saw it. A byte the host
// writes is on the line for one byte time from the moment it is written; a
// byte it reads has just arrived.
struct Meter {
    SerialPortOperations device{};
    Clock::duration byteTime{};
    bool started = false;
    Clock::time_point first{};
    Clock::time_point last{};
    long bytes = 0;
    std::vector<std::pair<Clock::time_point, int>> pauses;
};

Meter meter;

void Sent(Clock::time_point at, long count)
{
    if (count <= 0)
        return;
    if (!meter.started) {
        meter.started = true;
        meter.first = at;
    }
    meter.bytes += count;
    meter.last = std::max(meter.last, at + count * meter.byteTime);
}

void Received(long count)
{
    if (count <= 0)
        return;
    meter.bytes += count;
    meter.last = std::max(meter.last, Clock::now());
}

int MeteredWriteBlock(SerialPort *port, const void *data, long count)
{
    const Clock::time_point at = Clock::now();
    const int result = meter.device.WriteBlock(port, data, count);
    Sent(at, port->ByteCount);
    return result;
}

int MeteredWriteByte(SerialPort *port, int value)
{
    const Clock::time_point at = Clock::now();
    const int result = meter.device.WriteByte(port, value);
    Sent(at, result < 0 ? 0 : 1);
    return result;
}

int MeteredReadBlock(SerialPort *port, void *buffer, long count)
{
    const int result = meter.device.ReadBlock(port, buffer, count);
    Received(result < 0 ? 0 : port->ByteCount);
    return result;
}

int MeteredReadByte(SerialPort *port)
{
    const int result = meter.device.ReadByte(port);
    Received(result < 0 ? 0 : 1);
    return result;
}

// The steady clock, noting the step pauses.
class MeteredClock : public LinkClock {
public:
    std::int64_t NowMs() override { return SteadyClock().NowMs(); }
    void SleepMs(int milliseconds) override
    {
        if (milliseconds >= StepPauseMs)
            meter.pauses.emplace_back(Clock::now(), milliseconds);
        SteadyClock().SleepMs(milliseconds);
    }
    void Pause() override { SteadyClock().Pause(); }
};

class BenchHost : public CycleHost {
public:
    void ShowProgress(int) override {}
    void ShowStatus(const std::string &) override {}
    void RepaintMainWindow() override {}
    SerialPort *OpenPort(int index) override
    {
        SerialPort *port = OpenSerialPort(index, 9600, 'N', 8, 1);
        if (port->Status >= 0) {
            meter.device = port->Operations;
            port->Operations.WriteBlock = MeteredWriteBlock;
            port->Operations.WriteByte = MeteredWriteByte;
            port->Operations.ReadBlock = MeteredReadBlock;
            port->Operations.ReadByte = MeteredReadByte;
        }
        return port;
    }
    void ShowErrorBox(const std::string &text) override { std::fprintf(stderr, "LinkBenchmark: %s\n", text.c_str()); }
    void CapabilitiesTaken(const CapabilitiesValues &) override {}
};

void Report(const char *cycle, long baud)
{
    const double lineTime = static_cast<double>(meter.bytes) * 10.0 / static_cast<double>(baud);
    // The pauses between the first byte and the last; the one after a run's
    // last acknowledgement begins while it is still on the line and ends
    // after it.
    int pauseMs = 0;
    for (const auto &[at, milliseconds] : meter.pauses)
        if (at >= meter.first && at + std::chrono::milliseconds(milliseconds) <= meter.last)
            pauseMs += milliseconds;
    const double pauses = pauseMs / 1000.0;
    const double elapsed = Seconds(meter.last - meter.first).count();
    std::printf("%s bytes=%ld elapsed=%.4f line=%.4f pauses=%.3f ratio=%.4f\n", cycle, meter.bytes, elapsed, lineTime,
                pauses, elapsed / (lineTime + pauses));
    std::fflush(stdout);
}

// Every record written is in the image read back.
bool HoldsEveryRecord(const std::vector<std::uint8_t> &readBack, const std::vector<std::uint8_t> &written)
{
    bool holds = true;
    ScanImageRecords(written.data(), written.size(), [&](const ImageRecord &record) {
        const auto first = written.begin() + static_cast<long>(record.position);
        const auto last = first + static_cast<long>(record.size);
        holds = std::search(readBack.begin(), readBack.end(), first, last) != readBack.end();
        return holds;
    });
    return holds;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: LinkBenchmark CONFIG.dat LOG [--new-multipacketing] [--baud N]\n");
        return 2;
    }
    bool newMultipacketing = false;
    long baud = 9600;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--new-multipacketing")
            newMultipacketing = true;
        else if (option == "--baud" && i + 1 < argc)
            baud = std::max(1L, std::atol(argv[++i]));
    }

    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "LinkBenchmark: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ConfigFileRead file = ReadConfigFile(bytes);
    if (file.status != ConfigFileRead::Status::Read || !file.parameterImage || file.products.empty()) {
        std::fprintf(stderr, "LinkBenchmark: %s holds no product and parameter image\n", argv[1]);
        return 1;
    }
    const std::vector<std::uint8_t> image(file.parameterImage->begin(), file.parameterImage->end());

    ErrorLog log;
    if (log.Open(argv[2]) != 0) {
        std::fprintf(stderr, "LinkBenchmark: cannot write %s\n", argv[2]);
        return 1;
    }
    MeteredClock clock;
    SpciLink link(log, clock);
    link.NewMultipacketing = &newMultipacketing;
    BenchHost host;
    bool readCycleActive = false;
    ScannerCycles cycles(link, host, readCycleActive);
    const ConfigProductHeader &product = file.products.front();
    cycles.Settings.product = {product.generic, product.revision, product.variant1, product.variant2, product.variant3};
    cycles.Settings.choice = TransferChoice::ParametersOnly;

    const Clock::duration byteTime =
        std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10'000'000'000LL / baud));
    meter = {};
    meter.byteTime = byteTime;
    cycles.Settings.operation = CommOperation::WriteCurrent;
    if (!cycles.WriteToScanner(image, 1)) {
        std::fprintf(stderr, "LinkBenchmark: the write failed (see %s)\n", argv[2]);
        return 1;
    }
    Report("write", baud);
    const std::vector<std::uint8_t> written = cycles.SentImage;

    meter = {};
    meter.byteTime = byteTime;
    cycles.Settings.operation = CommOperation::ReadCurrent;
    if (!cycles.ReadFromScanner(ParamRequestCurrent)) {
        std::fprintf(stderr, "LinkBenchmark: the read failed (see %s)\n", argv[2]);
        return 1;
    }
    Report("read", baud);
    const std::vector<std::uint8_t> readBack(link.ReceivedPayload(),
                                             link.ReceivedPayload() + link.ReceivedPayloadLength());
    log.Close();
    if (!HoldsEveryRecord(readBack, written)) {
        std::fprintf(stderr, "LinkBenchmark: the values read back are not those written\n");
        return 1;
    }
    return 0;
}
