#pragma once

#include <cstdint>

// The millisecond clock the scanner link measures its time-outs with. The
// link only reads time and waits through this interface, so a test can hand
// in a clock whose time moves only when the link waits.
class LinkClock {
public:
    virtual ~LinkClock() = default;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual std::int64_t NowMs() = 0;
    // Sleeps between polls.
    virtual void SleepMs(int milliseconds) = 0;
    // A poll without sleeping: gives the processor away for a moment.
    virtual void Pause() = 0;
};

// std::chrono::steady_clock, never processor time.
class SteadyLinkClock : public LinkClock {
public:
    std::int64_t NowMs() override;
    void SleepMs(int milliseconds) override;
    void Pause() override;
};

// The clock of the program's link.
SteadyLinkClock &SteadyClock();
