#pragma once

// Inside the library only: the one way the tone functions reach the I/O
// ports of the speaker. The shared library keeps all of this hidden; a test
// links the library's objects statically and puts a recorder in place.

#include <atomic>
#include <cstdint>

namespace Fenwick {

constexpr std::uint16_t Channel2CounterPort = 0x42;
constexpr std::uint16_t TimerControlPort = 0x43;
// Bit 0 gates timer channel 2, bit 1 lets its output reach the speaker.
constexpr std::uint16_t SpeakerControlPort = 0x61;
constexpr std::uint8_t SpeakerGateBits = 0x03;

class SpeakerPorts {
public:
    virtual ~SpeakerPorts() = default;
    virtual std::uint8_t PortIn(std::uint16_t port) = 0;
    virtual void PortOut(std::uint16_t port, std::uint8_t value) = 0;
};

// The ports the tone functions use: the replacement when one is in place,
// the machine's otherwise.
SpeakerPorts &ActiveSpeakerPorts();

// Puts ports in place of the machine's (nullptr goes back to the machine's)
// and returns the replacement that was in place before.
SpeakerPorts *ReplaceSpeakerPorts(SpeakerPorts *ports);

// Stands in for ports 0x42, 0x43 and 0x61 where the process may not execute
// I/O instructions: it follows the writes as the 8254 and the speaker gate
// would and hands each change of the sound to request as the timer count
// (0 for silence), which is what the console's KIOCSOUND takes. Port 0x61
// reads back the last value written to it, since the console cannot be asked.
class ConsoleToneEmulation final : public SpeakerPorts {
public:
    using ToneRequest = void (*)(int timerCount);

    explicit ConsoleToneEmulation(ToneRequest request);

    std::uint8_t PortIn(std::uint16_t port) override;
    void PortOut(std::uint16_t port, std::uint8_t value) override;

private:
    ToneRequest request;
    std::atomic<std::uint8_t> speakerControl{0};
    // The 8254 takes a 16-bit count low byte first; -1 while none is pending.
    std::atomic<int> pendingLowByte{-1};
};

} // namespace Fenwick
