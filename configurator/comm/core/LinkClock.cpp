#include "comm/core/LinkClock.h"

#include <chrono>
#include <thread>

std::int64_t SteadyLinkClock::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyLinkClock::SleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SteadyLinkClock::Pause()
{
    // A bare spin would hold a processor for up to the whole inter-packet
    // wait; a few microseconds away keep the poll just as prompt at 9600 baud.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

SteadyLinkClock &SteadyClock()
{
    static SteadyLinkClock clock;
    return clock;
}
