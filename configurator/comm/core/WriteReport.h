#pragma once

#include "comm/core/ScannerCycles.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What a write sent and what the scanner's answer listed as stored.
struct WriteReportInput {
    const std::uint8_t *sent = nullptr; // the image as it went out
    std::size_t sentLength = 0;
    const std::uint8_t *answer = nullptr; // the records of the scanner's Param Send
    std::size_t answerLength = 0;
    TransferChoice choice = TransferChoice::ParametersOnly;
    bool arrayRecordsDropped = false;     // new multipacketing left array records out
    bool standardInterfacesShown = false; // the Standard Interfaces page is shown
    bool adfDropped = false;              // the ADF block exceeded the scanner's sizes
};

// How many records of each kind the scanner did not store.
struct WriteReportCounts {
    int parameters = 0;
    int standardInterfaces = 0;
    int adf = 0;
    // The answer held a record of an invalid kind: nothing is reported.
    bool invalidAnswer = false;
};

// Looks up every record of the sent image among the records of the answer:
// a byte record equal in its 3 bytes, a word record in its 4, an array
// record in its head and data. The answer is read only within its length; a
// record that would run past it ends the walk.
WriteReportCounts CountRecordsNotStored(const WriteReportInput &input);

// The text of the "Info" box after a write of the current values, each
// piece followed by two line feeds; empty when there is nothing to say.
std::string WriteReportText(const WriteReportInput &input);
