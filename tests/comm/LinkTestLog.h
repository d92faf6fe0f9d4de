#pragma once

// What the link tests read back: the log the link wrote, line by line, the
// packets the scanner received and the payload the link took in.
#include "comm/core/SpciLink.h"

#include "ScannerSimulator.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace linktest {

using Bytes = std::vector<std::uint8_t>;

inline std::vector<std::string> LogLines(const std::ostringstream &log)
{
    std::vector<std::string> result;
    std::istringstream text(log.str());
    for (std::string line; std::getline(text, line);)
        result.push_back(line);
    return result;
}

// The log without the packet dumps.
inline std::vector<std::string> LogStepLines(const std::ostringstream &log)
{
    std::vector<std::string> steps;
    for (const std::string &line : LogLines(log))
        if (line.rfind("0x", 0) != 0)
            steps.push_back(line);
    return steps;
}

inline int LogCount(const std::ostringstream &log, const std::string &line)
{
    const auto all = LogLines(log);
    return static_cast<int>(std::count(all.begin(), all.end(), line));
}

// Packets the scanner received of one kind (opcode, sub-code).
inline std::vector<Bytes> ReceivedPackets(const sim::Engine &engine, std::uint8_t opcode, std::uint8_t subCode)
{
    std::vector<Bytes> result;
    for (const Bytes &packet : engine.Received)
        if (packet[2] == 1 && packet[3] == opcode && packet[4] == subCode)
            result.push_back(packet);
    return result;
}

inline Bytes ReceivedPayload(const SpciLink &link)
{
    return Bytes(link.ReceivedPayload(), link.ReceivedPayload() + link.ReceivedPayloadLength());
}

} // namespace linktest
