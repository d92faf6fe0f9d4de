#pragma once

// The cycles with this build's response time-outs against the simulator's
// engine behind an in-memory port, on a clock that moves only when the
// cycle waits: a 12 s answer costs no real time.

#include "comm/CommunicationRun.h"
#include "comm/core/ScannerCycles.h"

#include "MemoryLinkTest.h"

#include <cstdint>
#include <string>
#include <vector>

class TimeoutHost : public CycleHost {
public:
    explicit TimeoutHost(MemoryPort &port) : port_(port) {}
    void ShowProgress(int) override {}
    void ShowStatus(const std::string &) override {}
    void RepaintMainWindow() override {}
    SerialPort *OpenPort(int) override
    {
        port_.Port()->Status = 0;
        return port_.Port();
    }
    void ShowErrorBox(const std::string &) override {}
    void CapabilitiesTaken(const CapabilitiesValues &) override {}

private:
    MemoryPort &port_;
};

class TimeoutWindowsTest : public MemoryLinkTest {
protected:
    TimeoutWindowsTest() : host(port), cycles(link, host, readCycleActive)
    {
        port.Port()->Operations.Close = [](SerialPort *) { return 0; };
        cycles.Settings.product = {false, "QV210", "A", "XB", "C"};
        // What the Communicate dialog hands the cycles: this build's numbers.
        const ResponseTimeouts timeouts = CommunicationTimeouts();
        cycles.Settings.normalResponseTimeout = timeouts.normal;
        cycles.Settings.longResponseTimeout = timeouts.answerWindow;
    }

    // The scanner's n-th answer of the run (0 Capabilities, 1 Reply
    // Revision, 2 the answer to Param Send) comes after delayMs.
    void AnswerLate(int answer, int delayMs)
    {
        for (int i = 0; i < answer; ++i)
            engine.AddFault({});
        engine.AddFault({sim::FaultKind::Late, delayMs});
    }

    bool WriteParameters()
    {
        cycles.Settings.operation = CommOperation::WriteCurrent;
        cycles.Settings.choice = TransferChoice::ParametersOnly;
        return cycles.WriteToScanner(Parameters, 1);
    }

    // Parameters with a 50-byte ADF block, more than one packet of 36 bytes
    // holds.
    bool WriteInPackets(bool newScheme)
    {
        engine.Config().MaxPacketSize = 36;
        newMultipacketing = newScheme;
        link.NewMultipacketing = &newMultipacketing;
        std::vector<std::uint8_t> image = Parameters;
        const std::vector<std::uint8_t> block = {0x21, 0x88, 50, 0, 0, 0};
        image.insert(image.end(), block.begin(), block.end());
        image.resize(image.size() + 50, 0x11);
        cycles.Settings.operation = CommOperation::WriteCurrent;
        cycles.Settings.choice = TransferChoice::Both;
        cycles.Settings.adfImageLength = 56;
        return cycles.WriteToScanner(image, 1);
    }

    bool newMultipacketing = false;
    const std::vector<std::uint8_t> Parameters = {0x00, 0x10, 0x07, 0x40, 0x05, 0x34, 0x12, 0x00, 0x13, 0x01};
    TimeoutHost host;
    bool readCycleActive = false;
    ScannerCycles cycles;
};
