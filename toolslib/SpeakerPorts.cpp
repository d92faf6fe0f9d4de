#include "SpeakerPorts.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/io.h>)
#include <sys/io.h>
#define FENWICK_HAS_PORT_IO 1
#else
#define FENWICK_HAS_PORT_IO 0
#endif

namespace Fenwick {

namespace {

constexpr int FullCount = 65536;

std::atomic<SpeakerPorts *> replacementPorts{nullptr};

void RequestConsoleTone(int timerCount)
{
    // O_NOCTTY: the console must never become the caller's controlling
    // terminal. Opened per request so no descriptor outlives the call.
    const int console = open("/dev/console", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (console < 0)
        return;
    ioctl(console, KIOCSOUND, timerCount);
    close(console);
}

#if FENWICK_HAS_PORT_IO
// ioperm grants the calling thread only, so it is asked at every access: a
// grant remembered from another thread would fault in this one.
bool MayAccessPort(std::uint16_t port)
{
    return ioperm(port, 1, 1) == 0;
}
#endif

class MachineSpeakerPorts final : public SpeakerPorts {
public:
    std::uint8_t PortIn(std::uint16_t port) override
    {
#if FENWICK_HAS_PORT_IO
        if (MayAccessPort(port))
            return inb(port);
#endif
        return console.PortIn(port);
    }

    void PortOut(std::uint16_t port, std::uint8_t value) override
    {
#if FENWICK_HAS_PORT_IO
        if (MayAccessPort(port)) {
            outb(value, port);
            return;
        }
#endif
        console.PortOut(port, value);
    }

private:
    ConsoleToneEmulation console{RequestConsoleTone};
};

} // namespace

ConsoleToneEmulation::ConsoleToneEmulation(ToneRequest request) : request(request) {}

std::uint8_t ConsoleToneEmulation::PortIn(std::uint16_t port)
{
    // Nothing but the speaker gate is read back; other ports float high.
    return port == SpeakerControlPort ? speakerControl.load() : 0xFF;
}

void ConsoleToneEmulation::PortOut(std::uint16_t port, std::uint8_t value)
{
    switch (port) {
    case SpeakerControlPort:
        speakerControl = value;
        // With both bits set the sound starts once the count is loaded.
        if ((value & SpeakerGateBits) != SpeakerGateBits)
            request(0);
        break;
    case TimerControlPort:
        // A control word restarts the low-then-high byte order of the count.
        pendingLowByte = -1;
        break;
    case Channel2CounterPort: {
        const int lowByte = pendingLowByte.exchange(-1);
        if (lowByte < 0) {
            pendingLowByte = value;
            break;
        }
        const int count = lowByte | (value << 8);
        if ((speakerControl.load() & SpeakerGateBits) == SpeakerGateBits)
            request(count == 0 ? FullCount : count);
        break;
    }
    default:
        break;
    }
}

SpeakerPorts &ActiveSpeakerPorts()
{
    static MachineSpeakerPorts machinePorts;
    SpeakerPorts *replacement = replacementPorts.load();
    return replacement != nullptr ? *replacement : machinePorts;
}

SpeakerPorts *ReplaceSpeakerPorts(SpeakerPorts *ports)
{
    return replacementPorts.exchange(ports);
}

} // namespace Fenwick
