#pragma once

// A link test without a serial line: the simulator's engine behind an
// in-memory port, a clock that moves only when the link waits, and the link
// with its log read back line by line.
#include "comm/core/ErrorLog.h"
#include "comm/core/SpciLink.h"

#include "LinkTestLog.h"
#include "MemoryPort.h"
#include "ScannerSimulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class MemoryLinkTest : public ::testing::Test {
protected:
    MemoryLinkTest() : port(engine, clock), link(log, clock) { log.UseStream(&lines); }

    std::vector<std::string> Lines() const { return linktest::LogLines(lines); }
    int Count(const std::string &line) const { return linktest::LogCount(lines, line); }
    bool Logged(const std::string &line) const { return Count(line) > 0; }
    std::vector<std::string> StepLines() const { return linktest::LogStepLines(lines); }

    // Packets the scanner received of one kind (opcode, sub-code).
    std::vector<linktest::Bytes> ReceivedOf(std::uint8_t opcode, std::uint8_t subCode) const
    {
        return linktest::ReceivedPackets(engine, opcode, subCode);
    }

    linktest::Bytes Payload() const { return linktest::ReceivedPayload(link); }

    sim::Engine engine;
    FakeClock clock;
    MemoryPort port;
    std::ostringstream lines;
    ErrorLog log;
    SpciLink link;
};
