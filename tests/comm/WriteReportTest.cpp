// The report after a write: which kinds of records the scanner's answer
// does not list.

#include "comm/core/WriteReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Records: byte 00 10 07, word 40 05 34 12, Standard Interfaces block
// 20 87 with 3 data bytes, ADF block 21 88 with 2 data bytes.
const Bytes ByteRec = {0x00, 0x10, 0x07};
// The kind sits in the top three bits of the first byte, so 0x00 gives a three-byte byte record
// and 0x40 a four-byte word record. 0x20 and 0x21 start blocks whose header is the two number
// bytes, a little-endian data length (03 00 and 02 00 here) and two zero bytes, followed by that
// many data bytes.
const Bytes WordRec = {0x40, 0x05, 0x34, 0x12};
const Bytes SIBlock = {0x20, 0x87, 0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC};
const Bytes ADFBlock = {0x21, 0x88, 0x02, 0x00, 0x00, 0x00, 0x11, 0x22};

// Concatenates the parts in the order given, so rows can build answers that list the same records
// in another order.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each expected report line ends in a blank line, and when several apply they are simply joined in
// the order the combined rows below show.
const char Params[] = "Some Parameters were not stored by Scanner\n\n";
const char SI[] = "Standard Interfaces Parameters were not stored by Scanner\n\n";
const char ADFNotStored[] = "ADF parameters were not stored by Scanner\n\n";
const char ADFNotSent[] = "ADF buffer size exceeded, hence ADF parameters were not sent\n\n";
const char ArrayNotSent[] =
    "Maximum packet size less than permissible value, hence Array type parameters were not sent\n\n";

// One case: the records sent and the scanner's answer, plus the flags copied into
// WriteReportInput; text is the whole expected report, empty when nothing is reported.
struct Row {
    const char *why;
    Bytes sent;
    Bytes answer;
    TransferChoice choice;
    bool arrayDropped;
    bool siShown;
    bool adfDropped;
    std::string text;
};

TEST(WriteReportTest, Texts)
{
    const Bytes all = Join({ByteRec, WordRec, SIBlock, ADFBlock});
    // The same records with one byte changed, the SI block's last data byte and the byte record's
    // value (07 to 08), show that a record counts as stored only when the answer echoes it byte
    // for byte.
    Bytes changedSI = SIBlock;
    changedSI.back() = 0xCD;
    Bytes otherValue = ByteRec;
    otherValue[2] = 0x08;
    // Rows also show the switches. A hidden Standard Interfaces page or ParametersOnly silences
    // that kind's line even though it is missing, adfDropped swaps the not-stored ADF line for the
    // not-sent one, and ADFOnly leaves unanswered parameters unreported.
    const Row rows[] = {
        {"everything stored", all, all, TransferChoice::Both, false, true, false, ""},
        {"stored in another order", all, Join({ADFBlock, SIBlock, WordRec, ByteRec}), TransferChoice::Both, false, true,
         false, ""},
        // A write with Both where one byte record is not echoed.
        {"one byte record missing", all, Join({WordRec, SIBlock, ADFBlock}), TransferChoice::Both, false, true, false,
         Params},
        {"a byte record with another value", all, Join({otherValue, WordRec, SIBlock, ADFBlock}), TransferChoice::Both,
         false, true, false, Params},
        {"Standard Interfaces refused", all, Join({ByteRec, WordRec, ADFBlock}), TransferChoice::Both, false, true,
         false, SI},
        {"a block differing in one data byte", all, Join({ByteRec, WordRec, changedSI, ADFBlock}), TransferChoice::Both,
         false, true, false, SI},
        {"Standard Interfaces page hidden", all, Join({ByteRec, WordRec, ADFBlock}), TransferChoice::Both, false, false,
         false, ""},
        {"ADF refused", all, Join({ByteRec, WordRec, SIBlock}), TransferChoice::Both, false, true, false, ADFNotStored},
        {"ADF refused, parameters only says nothing of it", Join({ByteRec, ADFBlock}), ByteRec,
         TransferChoice::ParametersOnly, false, true, false, ""},
        {"ADF dropped before sending", Join({ByteRec, WordRec, SIBlock}), Join({ByteRec, WordRec, SIBlock}),
         TransferChoice::Both, false, true, true, ADFNotSent},
        {"ADF only: parameters are not reported", Join({ByteRec, ADFBlock}), Bytes(), TransferChoice::ADFOnly, false,
         true, false, ADFNotStored},
        {"array records left out", Join({ByteRec, WordRec}), WordRec, TransferChoice::Both, true, true, true,
         std::string(Params) + ArrayNotSent},
        {"everything missing", all, Bytes(), TransferChoice::Both, false, true, false,
         std::string(Params) + SI + ADFNotStored},
        // The walk stays within the answer: a block whose length runs past
        // its end is no record.
        {"answer cut inside a block", all, Join({ByteRec, WordRec, Bytes(SIBlock.begin(), SIBlock.end() - 1)}),
         TransferChoice::Both, false, true, false, std::string(SI) + ADFNotStored},
        // A record of kind 3 to 7 in the answer ends the report silently.
        {"invalid kind in the answer", all, Join({WordRec, {0x60, 0x01, 0x02}, ByteRec}), TransferChoice::Both, false,
         true, false, ""},
    };
    // The input holds pointers into the row's own vectors, which live until the end of each pass
    // of the loop.
    for (const Row &row : rows) {
        WriteReportInput input;
        input.sent = row.sent.data();
        input.sentLength = row.sent.size();
        input.answer = row.answer.data();
        input.answerLength = row.answer.size();
        input.choice = row.choice;
        input.arrayRecordsDropped = row.arrayDropped;
        input.standardInterfacesShown = row.siShown;
        input.adfDropped = row.adfDropped;
        EXPECT_EQ(WriteReportText(input), row.text) << row.why;
    }
}

TEST(WriteReportTest, CountsPerKind)
{
    // Two byte records (00 10 and 00 11), a word record and both blocks are sent, and only the
    // word record comes back, so the counts are per record: 2 parameters and 1 of each block.
    const Bytes sent = Join({ByteRec, WordRec, {0x00, 0x11, 0x01}, SIBlock, ADFBlock});
    WriteReportInput input;
    input.sent = sent.data();
    input.sentLength = sent.size();
    const Bytes answer = Join({WordRec});
    input.answer = answer.data();
    input.answerLength = answer.size();
    // CountRecordsNotStored gets only the sent and answer streams here; the choice and flags are
    // not set.
    const WriteReportCounts counts = CountRecordsNotStored(input);
    EXPECT_EQ(counts.parameters, 2);
    EXPECT_EQ(counts.standardInterfaces, 1);
    EXPECT_EQ(counts.adf, 1);
    EXPECT_FALSE(counts.invalidAnswer);
}

} // namespace
