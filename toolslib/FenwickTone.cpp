#include "Fenwick.h"
#include "SpeakerPorts.h"

#include <cstdint>

namespace {

using Fenwick::Channel2CounterPort;
using Fenwick::SpeakerControlPort;
using Fenwick::SpeakerGateBits;
using Fenwick::TimerControlPort;

constexpr int TimerClock = 1193181;
// Below 19 Hz the divisor no longer fits the 16-bit counter.
constexpr int LowestIgnoredFrequency = 18;
// Channel 2, low byte then high byte, mode 3 (square wave), binary counting.
constexpr std::uint8_t Channel2SquareWave = 0xB6;

std::uint8_t PortIn(std::uint16_t port)
{
    return Fenwick::ActiveSpeakerPorts().PortIn(port);
}

void PortOut(std::uint16_t port, std::uint8_t value)
{
    Fenwick::ActiveSpeakerPorts().PortOut(port, value);
}

} // namespace

extern "C" void BP_ON(int frequency)
{
    if (frequency <= LowestIgnoredFrequency)
        return;
    // Above the clock rate the divisor is 0, which the 8254 counts as 65536.
    const unsigned divisor = static_cast<unsigned>(TimerClock / frequency);

    const std::uint8_t speakerControl = PortIn(SpeakerControlPort);
    // A tone already sounding keeps its mode and only takes the new divisor,
    // so its pitch changes without a break.
    if ((speakerControl & SpeakerGateBits) == 0) {
        PortOut(SpeakerControlPort, static_cast<std::uint8_t>(speakerControl | SpeakerGateBits));
        PortOut(TimerControlPort, Channel2SquareWave);
    }
    PortOut(Channel2CounterPort, static_cast<std::uint8_t>(divisor & 0xFF));
    PortOut(Channel2CounterPort, static_cast<std::uint8_t>((divisor >> 8) & 0xFF));
}

extern "C" void BP_OFF(void)
{
    const std::uint8_t speakerControl = PortIn(SpeakerControlPort);
    PortOut(SpeakerControlPort, static_cast<std::uint8_t>(speakerControl & ~SpeakerGateBits));
}
