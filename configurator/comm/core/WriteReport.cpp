/*
 * Compares the image sent in a write with the records the scanner answered with, and turns the
 * outcome into the text of the report. Each sent record is searched for, byte for byte, among the
 * answer's records; one not found is counted by its record number as Standard Interfaces, ADF or
 * other parameters. One answer record of an invalid kind voids the whole comparison, and the
 * report is then empty.
 */
#include "comm/core/WriteReport.h"

#include "records/core/ImageRecords.h"

#include <algorithm>

namespace {

const char ParametersNotStored[] = "Some Parameters were not stored by Scanner";
const char ArrayRecordsNotSent[] =
    "Maximum packet size less than permissible value, hence Array type parameters were not sent";
const char StandardInterfacesNotStored[] = "Standard Interfaces Parameters were not stored by Scanner";
const char ADFNotSent[] = "ADF buffer size exceeded, hence ADF parameters were not sent";
const char ADFNotStored[] = "ADF parameters were not stored by Scanner";

// The length of the record at `at` within `length` bytes, 0 when it runs
// past them; -1 for a record of an invalid kind.
long RecordLength(const std::uint8_t *bytes, std::size_t length, std::size_t at)
{
    const RecordSpan record = NextRecord(bytes, length, at);
    if (record.kind == RecordKind::Invalid)
        return -1;
    // A record that does not lie wholly within the buffer gives 0, which ends the callers' walks.
    return record.whole ? static_cast<long>(record.size) : 0;
}

enum class Found { Yes, No, InvalidAnswer };

Found FindInAnswer(const WriteReportInput &input, const std::uint8_t *record, std::size_t size)
{
    std::size_t at = 0;
    while (at < input.answerLength) {
        const long length = RecordLength(input.answer, input.answerLength, at);
        if (length < 0)
            return Found::InvalidAnswer;
        // A truncated answer record counts as no match, so the sent record is reported as not
        // stored.
        if (length == 0)
            return Found::No;
        if (static_cast<std::size_t>(length) == size && std::equal(record, record + size, input.answer + at))
            return Found::Yes;
        at += static_cast<std::size_t>(length);
    }
    return Found::No;
}

} // namespace

WriteReportCounts CountRecordsNotStored(const WriteReportInput &input)
{
    WriteReportCounts counts;
    std::size_t at = 0;
    while (at < input.sentLength) {
        const long length = RecordLength(input.sent, input.sentLength, at);
        // A sent record that is invalid or runs past sentLength stops the count; records after it
        // are neither searched for nor counted.
        if (length <= 0)
            break;
        const std::uint8_t *record = input.sent + at;
        // The answer is scanned from its start for each sent record, so a record repeated in the
        // image matches the same answer record each time.
        const Found found = FindInAnswer(input, record, static_cast<std::size_t>(length));
        if (found == Found::InvalidAnswer) {
            counts.invalidAnswer = true;
            return counts;
        }
        if (found == Found::No) {
            const int number = ReadRecordNumber(record);
            if (number == StandardInterfacesRecordNumber)
                ++counts.standardInterfaces;
            else if (number == ADFRecordNumber)
                ++counts.adf;
            else
                ++counts.parameters;
        }
        at += static_cast<std::size_t>(length);
    }
    return counts;
}

std::string WriteReportText(const WriteReportInput &input)
{
    const WriteReportCounts counts = CountRecordsNotStored(input);
    if (counts.invalidAnswer)
        return {};
    std::string text;
    auto add = [&text](const char *piece) { text += std::string(piece) + "\n\n"; };
    if (input.choice != TransferChoice::ADFOnly && counts.parameters > 0)
        add(ParametersNotStored);
    // When array records were dropped, only the parameters message can precede this one; Standard
    // Interfaces and ADF go unreported.
    if (input.arrayRecordsDropped) {
        add(ArrayRecordsNotSent);
        return text;
    }
    if (input.standardInterfacesShown && input.choice != TransferChoice::ADFOnly && counts.standardInterfaces > 0)
        add(StandardInterfacesNotStored);
    if (input.choice != TransferChoice::ParametersOnly) {
        // A dropped ADF block replaces the not-stored message, whatever counts.adf holds.
        if (input.adfDropped)
            add(ADFNotSent);
        else if (counts.adf > 0)
            add(ADFNotStored);
    }
    return text;
}
