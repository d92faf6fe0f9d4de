// BP_ON and BP_OFF with a recorder in place of the speaker's I/O ports, so
// the exact port traffic is checked and no hardware is reached.

#include "Fenwick.h"
#include "SpeakerPorts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace {

struct PortAccess {
    enum Kind { In, Out } kind;
    std::uint16_t port;
    std::uint8_t value;

    bool operator==(const PortAccess &) const = default;
};

void PrintTo(const PortAccess &access, std::ostream *os)
{
    *os << (access.kind == PortAccess::In ? "in " : "out ") << std::hex << "0x" << access.port << " 0x"
        << int(access.value);
}

PortAccess In(std::uint16_t port, std::uint8_t value)
{
    return {PortAccess::In, port, value};
}

PortAccess Out(std::uint16_t port, std::uint8_t value)
{
    return {PortAccess::Out, port, value};
}

class RecordingPorts final : public Fenwick::SpeakerPorts {
public:
    explicit RecordingPorts(std::uint8_t speakerControl) : speakerControl(speakerControl) {}

    std::uint8_t PortIn(std::uint16_t port) override
    {
        const std::uint8_t value = port == Fenwick::SpeakerControlPort ? speakerControl : 0xFF;
        accesses.push_back(In(port, value));
        return value;
    }

    void PortOut(std::uint16_t port, std::uint8_t value) override { accesses.push_back(Out(port, value)); }

    std::uint8_t speakerControl;
    std::vector<PortAccess> accesses;
};

// Puts ports in place for the lifetime of a test, before any tone call.
class ReplacedPorts {
public:
    explicit ReplacedPorts(Fenwick::SpeakerPorts &ports) : previous(Fenwick::ReplaceSpeakerPorts(&ports)) {}
    ~ReplacedPorts() { Fenwick::ReplaceSpeakerPorts(previous); }
    ReplacedPorts(const ReplacedPorts &) = delete;
    ReplacedPorts &operator=(const ReplacedPorts &) = delete;

private:
    Fenwick::SpeakerPorts *previous;
};

struct ToneCase {
    const char *name;
    std::optional<int> frequency; // empty: BP_OFF
    std::uint8_t speakerControl;  // what port 0x61 reads
    std::vector<PortAccess> expected;
};

// Ports: 0x61 speaker gate (bits 0 and 1), 0x43 8254 control, 0x42 channel 2.
// Divisors are 1193181 Hz / frequency, truncated; 0xB6 selects channel 2,
// low then high byte, mode 3, binary.
const ToneCase ToneCases[] = {
    // 18 Hz and below are ignored without touching a port.
    {"18 Hz", 18, 0x00, {}},
    {"1 Hz", 1, 0x00, {}},
    {"0 Hz", 0, 0x00, {}},
    {"negative", -440, 0x00, {}},
    {"INT_MIN", INT_MIN, 0x00, {}},
    // 1193181 / 19 = 62799 exactly = 0xF54F; speaker off, so gate and mode first.
    {"19 Hz from off", 19, 0x00, {In(0x61, 0x00), Out(0x61, 0x03), Out(0x43, 0xB6), Out(0x42, 0x4F), Out(0x42, 0xF5)}},
    // 1193181 / 440 = 2711 = 0x0A97; the other bits of port 0x61 are kept.
    {"440 Hz from off",
     440,
     0x30,
     {In(0x61, 0x30), Out(0x61, 0x33), Out(0x43, 0xB6), Out(0x42, 0x97), Out(0x42, 0x0A)}},
    // Already sounding: only the divisor is reloaded, port 0x43 is not written.
    {"440 Hz while on", 440, 0x33, {In(0x61, 0x33), Out(0x42, 0x97), Out(0x42, 0x0A)}},
    // Either gate bit counts as on.
    {"440 Hz while gate only", 440, 0x01, {In(0x61, 0x01), Out(0x42, 0x97), Out(0x42, 0x0A)}},
    {"440 Hz while data only", 440, 0x02, {In(0x61, 0x02), Out(0x42, 0x97), Out(0x42, 0x0A)}},
    // 1193181 / 1000 = 1193 = 0x04A9.
    {"1000 Hz from off",
     1000,
     0x00,
     {In(0x61, 0x00), Out(0x61, 0x03), Out(0x43, 0xB6), Out(0x42, 0xA9), Out(0x42, 0x04)}},
    // Above the clock rate the divisor is 0 (the 8254's 65536).
    {"above the clock",
     1193182,
     0x00,
     {In(0x61, 0x00), Out(0x61, 0x03), Out(0x43, 0xB6), Out(0x42, 0x00), Out(0x42, 0x00)}},
    // BP_OFF clears both gate bits and keeps the rest.
    {"off while on", std::nullopt, 0x33, {In(0x61, 0x33), Out(0x61, 0x30)}},
    // BP_OFF while off still writes the value back, bits still clear.
    {"off while off", std::nullopt, 0x30, {In(0x61, 0x30), Out(0x61, 0x30)}},
};

TEST(SpeakerToneTest, PortTrafficOfEveryTone)
{
    for (const ToneCase &row : ToneCases) {
        SCOPED_TRACE(row.name);
        RecordingPorts ports(row.speakerControl);
        ReplacedPorts replaced(ports);
        if (row.frequency)
            BP_ON(*row.frequency);
        else
            BP_OFF();
        EXPECT_EQ(ports.accesses, row.expected);
    }
}

std::vector<int> requestedCounts;

void RecordToneRequest(int timerCount)
{
    requestedCounts.push_back(timerCount);
}

struct ConsoleStep {
    const char *name;
    std::optional<int> frequency; // empty: BP_OFF
    std::vector<int> expectedCounts;
};

// Where the ports are out of reach the same traffic becomes console tone
// requests, which take the 8254 count and 0 for silence. The steps run in
// order on one emulation, since it remembers port 0x61.
const ConsoleStep ConsoleSteps[] = {
    {"ignored while off", 18, {}},
    // 1193181 / 440 = 2711.
    {"440 Hz from off", 440, {2711}},
    // Already on: the new count sounds at once. 1193181 / 1000 = 1193.
    {"1000 Hz while on", 1000, {1193}},
    {"off", std::nullopt, {0}},
    {"off again", std::nullopt, {0}},
    // Count 0 is the 8254's 65536.
    {"above the clock", 1193182, {65536}},
    {"off after it", std::nullopt, {0}},
};

TEST(SpeakerToneTest, ConsoleEmulationTurnsPortTrafficIntoToneRequests)
{
    Fenwick::ConsoleToneEmulation console(RecordToneRequest);
    ReplacedPorts replaced(console);
    for (const ConsoleStep &step : ConsoleSteps) {
        SCOPED_TRACE(step.name);
        requestedCounts.clear();
        if (step.frequency)
            BP_ON(*step.frequency);
        else
            BP_OFF();
        EXPECT_EQ(requestedCounts, step.expectedCounts);
    }
}

} // namespace
