#pragma once

// An in-memory port with the simulator's engine behind it, and a clock that
// moves only when the link waits: the exchange runs in microseconds however
// long its time-outs are.

#include "ScannerSimulator.h"
#include "comm/core/LinkClock.h"
#include "comm/core/SerialPort.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class FakeClock : public LinkClock {
public:
    std::int64_t NowMs() override { return now; }
    void SleepMs(int milliseconds) override { now += milliseconds; }
    void Pause() override { now += 1; }
    std::int64_t now = 1000;
};

class MemoryPort {
public:
    MemoryPort(sim::Engine &engine, FakeClock &clock) : engine_(engine), clock_(clock)
    {
        port_.Operations = NullSerialPortOperations();
        port_.DriverData = this;
        port_.Kind = SerialPortKindDevice;
        port_.BaudRate = 9600;
        auto &ops = port_.Operations;
        ops.SetRts = [](SerialPort *port, bool on) {
            Self(port).rts = on;
            Self(port).rtsChanges.push_back(on);
            if (on)
                ++Self(port).rtsRaises;
            return 0;
        };
        ops.ModemStatus = [](SerialPort *port) {
            MemoryPort &self = Self(port);
            if (self.ctsNeverOn)
                return ModemDsr;
            if (self.ctsStuckOn)
                return ModemCts | ModemDsr;
            if (self.rts && self.ctsWithheld && self.ctsWithheld())
                return ModemDsr;
            return self.rts ? ModemCts | ModemDsr : ModemDsr;
        };
        ops.WriteBlock = [](SerialPort *port, const void *data, long count) {
            MemoryPort &self = Self(port);
            if (self.refuseWrites || self.acceptedWrites == 0)
                return port->Status = SerialPortShortWrite;
            if (self.acceptedWrites > 0)
                --self.acceptedWrites;
            const auto *bytes = static_cast<const std::uint8_t *>(data);
            self.written.insert(self.written.end(), bytes, bytes + count);
            port->ByteCount = count;
            // A chattering device answers nothing.
            if (self.chatterPeriodMs_ > 0)
                return 0;
            // The scanner answers once it has had the whole packet: its first
            // byte reaches the host a moment after the write, never with it,
            // and the driver holds the packet until the host first looks at
            // its queue.
            if (self.sentBytesHeld)
                self.heldTx_ = count;
            for (const sim::Output &output : self.engine_.Feed(bytes, static_cast<std::size_t>(count)))
                self.Deliver(output.Data, output.DelayMs, output.AfterLastSent, self.clock_.now + self.answerAfterMs);
            return 0;
        };
        ops.TxCount = [](SerialPort *port) {
            MemoryPort &self = Self(port);
            return std::exchange(self.heldTx_, 0L);
        };
        ops.RxCount = [](SerialPort *port) {
            MemoryPort &self = Self(port);
            self.Chatter();
            const long count = self.Available();
            if (self.afterLook)
                self.afterLook();
            return count;
        };
        ops.ReadBlock = [](SerialPort *port, void *buffer, long count) {
            MemoryPort &self = Self(port);
            self.Chatter();
            port->ByteCount = 0;
            auto *bytes = static_cast<std::uint8_t *>(buffer);
            const long limit = self.readsAtMost >= 0 ? std::min(count, self.readsAtMost) : count;
            while (port->ByteCount < limit && self.Available() > 0) {
                bytes[port->ByteCount++] = self.rx_.front().second;
                self.rx_.pop_front();
            }
            return port->ByteCount > 0 ? 0 : static_cast<int>(SerialPortNothingRead);
        };
        ops.ReadByte = [](SerialPort *port) {
            std::uint8_t value = 0;
            const int result = port->Operations.ReadBlock(port, &value, 1);
            return result < 0 ? result : static_cast<int>(value);
        };
    }

    SerialPort *Port() { return &port_; }

    // Bytes that reach the host at now + delay, or with afterLastSent that
    // long after the bytes delivered before them (never before bytes sent
    // earlier).
    void Deliver(const std::vector<std::uint8_t> &bytes, int delayMs = 0, bool afterLastSent = false,
                 std::int64_t earliest = 0)
    {
        std::int64_t at = std::max((afterLastSent ? lastDeliveredAt_ : clock_.now) + delayMs, earliest);
        if (!rx_.empty())
            at = std::max(at, rx_.back().first);
        for (std::uint8_t b : bytes)
            rx_.emplace_back(at, b);
        lastDeliveredAt_ = at;
    }

    // From now on the line carries a byte of the given value every period,
    // for ever, and nothing written gets an answer: a device that is not a
    // scanner in this mode, or a broken cable. A period of 0 ends it.
    void StartChatter(std::uint8_t value, int periodMs)
    {
        chatterValue_ = value;
        chatterPeriodMs_ = periodMs;
        chatterNext_ = clock_.now + periodMs;
    }
    void StopChatter() { chatterPeriodMs_ = 0; }
    // Throws away what is still on its way to the host: the answer that the
    // chatter takes the place of.
    void DropPending() { rx_.clear(); }
    // Gives the port a driver's wait for input, as the device driver has: it
    // waits on the clock by itself, without the link's clock doing it.
    void UseDriverWait()
    {
        port_.WaitForInput = [](SerialPort *port, int milliseconds) {
            MemoryPort &self = Self(port);
            for (int waited = 0; waited < milliseconds && self.Available() < 1; ++waited) {
                ++self.clock_.now;
                self.Chatter();
            }
            return self.Available() > 0 ? 1 : 0;
        };
    }

    long Available() const
    {
        long count = 0;
        for (const auto &entry : rx_) {
            if (entry.first > clock_.now)
                break;
            ++count;
        }
        return count;
    }

    bool rts = false;
    bool ctsNeverOn = false;
    bool ctsStuckOn = false;
    // The driver holds a packet written until the host's first look at the
    // transmit queue; without it the queue is empty as soon as the write
    // returns, as on a pseudo-terminal.
    bool sentBytesHeld = true;
    // A driver that hands over no more than this many bytes a read, whatever
    // its queue holds; below 0, all that were asked for.
    long readsAtMost = -1;
    // How long after a packet is written the scanner's answer to it reaches
    // the host at the earliest.
    int answerAfterMs = 1;
    bool refuseWrites = false;
    // Writes taken before every further one is refused; -1: no limit.
    int acceptedWrites = -1;
    std::vector<bool> rtsChanges;
    // Times RTS was raised: one for each packet the host began to send.
    int rtsRaises = 0;
    // Asked while RTS is up: true keeps CTS off.
    std::function<bool()> ctsWithheld;
    std::vector<std::uint8_t> written;
    // Runs right after every look at the input queue (RxCount).
    std::function<void()> afterLook;

private:
    // The chattering device's bytes up to now.
    void Chatter()
    {
        if (chatterPeriodMs_ <= 0)
            return;
        for (; chatterNext_ <= clock_.now; chatterNext_ += chatterPeriodMs_)
            rx_.emplace_back(chatterNext_, chatterValue_);
    }

    static MemoryPort &Self(SerialPort *port) { return *static_cast<MemoryPort *>(port->DriverData); }

    sim::Engine &engine_;
    FakeClock &clock_;
    SerialPort port_;
    std::deque<std::pair<std::int64_t, std::uint8_t>> rx_;
    std::int64_t lastDeliveredAt_ = 0;
    long heldTx_ = 0;
    std::uint8_t chatterValue_ = 0;
    int chatterPeriodMs_ = 0;
    std::int64_t chatterNext_ = 0;
};
