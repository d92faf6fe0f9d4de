/*
 * Tests the configuration file format from both sides. WriteConfigFile's output is compared byte
 * for byte with a hand-built body plus a CRC trailer computed here. ReadConfigFile is then checked
 * on round trips, on notes and names with awkward bytes, and on malformed input that must come
 * back Corrupt with a problem text. The product-header match and the calendar check are tested on
 * their own. ProductContent supplies the shared content, and Bytes lets its binary images be
 * spliced into expected strings.
 */
#include "files/core/ConfigFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// An independent CRC-16/USB, so that a fault in the program's own is not
// hidden by the same fault here.
std::string ReferenceTrailer(const std::string &body)
{
    // CRC-16/USB: start value 0xFFFF, reflected polynomial 0xA001 and a final XOR with 0xFFFF.
    // Bits are taken low bit first.
    unsigned crc = 0xFFFF;
    for (unsigned char byte : body) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    char trailer[8];
    // "%4x" gives at most four lower-case hex digits, padded on the left with blanks, and 'H'
    // follows. For example, 0x1A becomes "  1aH". The mask keeps 16 bits because unsigned may be
    // wider, and the buffer of 8 holds the five characters and the NUL.
    std::snprintf(trailer, sizeof trailer, "%4xH", (crc ^ 0xFFFF) & 0xFFFF);
    return trailer;
}

std::string Bytes(const ImageBytes &image)
{
    // Built from iterators, so zero bytes in the image are kept rather than ending the string.
    return std::string(image.begin(), image.end());
}

ConfigFileContent ProductContent()
{
    ConfigFileContent content;
    // Fields in order: generic flag, style-sheet name, revision, then three variants.
    content.product = {false, "", "LX40A", "B", "C", "D"};
    content.fileName = "Shop7";
    content.date = {3, 11, 2026};
    content.notes = {"first", "second"};
    // Bytes that look like the file's own structure must survive.
    content.parameterImage = {0x00, 0x05, '[', 0x00, 0x0A, '\n', 0x40, 0x01, 0x0B, 0x00};
    // Seven bytes, so the expected file writes its length as "7 ".
    content.adfImage = {0x21, 0x88, 0x01, 0x00, 0x00, 0x00, 0x00};
    // Written as "12 3 4 ", each value followed by a blank.
    content.adfSizes = {12, 3, 4};
    return content;
}

TEST(ConfigFileTest, ProductFileByteForByte)
{
    // Layout: revision and first variant share a line, and each later variant has its own line.
    // Each note ends in 0x0B. Each binary section is its decimal length, one blank and the raw
    // bytes. The images go through Bytes because a literal would stop at their zero bytes. The CRC
    // covers everything up to and including "[CRC]\n".
    const std::string body = std::string("[Product]\nLX40A B\nC\nD\n"
                                         "\n[FileInfo]\nFileName=Shop7\nDate=3 11 2026\nNotes=first\x0bsecond\x0b"
                                         "\n[Parameters]\n10 ") +
                             Bytes(ProductContent().parameterImage) + "\n[ADFParameters]\n7 " +
                             Bytes(ProductContent().adfImage) + "\n[CADFSize]\n12 3 4 \n[CRC]\n";
    EXPECT_EQ(WriteConfigFile(ProductContent()), body + ReferenceTrailer(body));
}

TEST(ConfigFileTest, GenericFileWithoutNotesOrSettings)
{
    // No notes: "Notes=" runs straight into the parameter header; no
    // settings: the length 0, one blank and at once the next header.
    ConfigFileContent content;
    // A generic header writes only the style-sheet name, which is followed by an empty line.
    content.product.generic = true;
    content.product.styleSheetFileName = "My Sheet.sss";
    content.fileName = "NewFile1";
    content.date = {29, 2, 2028};
    // Default content writes zero lengths and three zero ADF sizes.
    const std::string body = "[Generic]\nMy Sheet.sss\n\n[FileInfo]\nFileName=NewFile1\nDate=29 2 2028\nNotes="
                             "\n[Parameters]\n0 \n[ADFParameters]\n0 \n[CADFSize]\n0 0 0 \n[CRC]\n";
    EXPECT_EQ(WriteConfigFile(content), body + ReferenceTrailer(body));
}

TEST(ConfigFileTest, ReadsBackWhatWasWritten)
{
    const ConfigFileContent content = ProductContent();
    const ConfigFileRead read = ReadConfigFile(WriteConfigFile(content));
    // The reader's problem text is printed only when the status is not Read.
    ASSERT_EQ(read.status, ConfigFileRead::Status::Read) << read.problem;
    ASSERT_EQ(read.products.size(), 1u);
    EXPECT_FALSE(read.products[0].generic);
    EXPECT_EQ(read.products[0].revision, "LX40A");
    EXPECT_EQ(read.products[0].variant1, "B");
    EXPECT_EQ(read.products[0].variant2, "C");
    EXPECT_EQ(read.products[0].variant3, "D");
    EXPECT_EQ(read.fileName, "Shop7");
    EXPECT_EQ(read.date, (ConfigDate{3, 11, 2026}));
    EXPECT_EQ(read.notes, content.notes);
    EXPECT_EQ(read.parameterImage, content.parameterImage);
    EXPECT_EQ(read.adfImage, content.adfImage);
    EXPECT_EQ(read.adfSizes, content.adfSizes);
}

TEST(ConfigFileTest, NotesEdgeCases)
{
    struct NotesCase {
        const char *what;
        std::vector<std::string> notes;
    };
    // The last row holds text that looks like a section header and a key. The reader must end the
    // notes at the 0x0B markers and the line feed, not at that text.
    const NotesCase cases[] = {
        {"none", {}},
        {"one empty line", {""}},
        {"blank lines between", {"a", "", "b"}},
        {"brackets and equals signs", {"[Parameters]", "x=y"}},
    };
    for (const NotesCase &row : cases) {
        ConfigFileContent content = ProductContent();
        content.notes = row.notes;
        const ConfigFileRead read = ReadConfigFile(WriteConfigFile(content));
        ASSERT_EQ(read.status, ConfigFileRead::Status::Read) << row.what;
        EXPECT_EQ(read.notes, row.notes) << row.what;
        // The image is checked too, to show that reading resumed at the right place after the
        // notes.
        EXPECT_EQ(read.parameterImage, content.parameterImage) << row.what;
    }
}

// Notes as other writers may leave them: a line feed ends a line and the
// notes wherever it stands, the end of the file ends them as far as they
// got, and a line is as long as its bytes, however many.
TEST(ConfigFileTest, NotesAsTheBytesGiveThem)
{
    using namespace std::string_literals;
    // Ends at "Notes=", so each tail starts with the notes' own bytes. None of the tails has a
    // "[CRC]" section, yet each is still read.
    const std::string head = "[Generic]\na.sss\n\n[FileInfo]\nFileName=x\nDate=1 1 2020\nNotes=";
    // 1 << 20 is 1,048,576 bytes. The reader itself takes a line of that length whole.
    const std::string longLine(1 << 20, 'x');
    struct NotesBytesCase {
        const char *what;
        std::string tail;
        std::vector<std::string> notes;
    };
    const NotesBytesCase cases[] = {
        {"line feed inside a line", "ab\ncd\x0b\n[Parameters]\n1 \x07"s, {"ab"}},
        {"line feed after the last line", "ab\x0b\n[Parameters]\n1 \x07"s, {"ab"}},
        {"end inside a line", "ab\x0b"s + "cd", {"ab", "cd"}},
        {"end after a line", "ab\x0b"s, {"ab"}},
        {"one long line", longLine + "\x0b\n[Parameters]\n1 \x07", {longLine}},
    };
    for (const NotesBytesCase &row : cases) {
        const ConfigFileRead read = ReadConfigFile(head + row.tail);
        ASSERT_EQ(read.status, ConfigFileRead::Status::Read) << row.what;
        EXPECT_EQ(read.notes, row.notes) << row.what;
    }
}

TEST(ConfigFileTest, GenericNameReadToTheEndOfItsLine)
{
    ConfigFileContent content;
    content.product.generic = true;
    content.product.styleSheetFileName = "Two Words.sss";
    // Unlike the product line, where a blank separates revision and first variant, the style-sheet
    // name keeps its blank.
    const ConfigFileRead read = ReadConfigFile(WriteConfigFile(content));
    ASSERT_EQ(read.products.size(), 1u);
    EXPECT_TRUE(read.products[0].generic);
    EXPECT_EQ(read.products[0].styleSheetFileName, "Two Words.sss");
}

TEST(ConfigFileTest, FileWithoutADFSizes)
{
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL of the three-byte image. The file has no ADF sections,
    // so both ADF fields stay empty rather than zero.
    const ConfigFileRead read = ReadConfigFile("[Generic]\na.sss\n\n[FileInfo]\nFileName=x\nDate=1 1 2020\nNotes=\n"
                                               "[Parameters]\n3 \x00\x01\x02\n[CRC]\n  0H"s);
    EXPECT_EQ(read.status, ConfigFileRead::Status::Read);
    EXPECT_FALSE(read.adfSizes.has_value());
    EXPECT_FALSE(read.adfImage.has_value());
    ASSERT_TRUE(read.parameterImage.has_value());
    EXPECT_EQ(read.parameterImage->size(), 3u);
}

struct FileInfoNameCase {
    const char *what;
    std::string name;
    bool held;
};

// Names in the File Info's "FileName=" line. A line feed would end the
// name and leave a file that never opens again; no control character is
// held, and every other byte is.
const FileInfoNameCase FileInfoNameCases[] = {
    {"letters and digits", "Shop7", true},
    {"the File Info's own signs", "a=b [FileInfo] Date=1", true},
    {"Windows-1252 letters and the euro sign", "Caf\xe9 \x80", true},
    {"delete character", "New\x7fLine", true},
    {"an unused Windows-1252 code", "New\x81Line", true},
    {"no-break space", "New\xa0Line", true},
    {"line feed", "New\nLine", false},
    {"carriage return", "New\rLine", false},
    {"tab", "New\tLine", false},
    {"vertical tab, the notes' line end", "New\vLine", false},
    {"escape", "New\x1bLine", false},
    {"unit separator, the last control character", "New\x1fLine", false},
    {"NUL", std::string("New\0Line", 8), false},
};

ConfigFileRead NameReadBack(const std::string &name)
{
    // Only the name differs from ProductContent, so any change in what follows comes from the
    // name.
    ConfigFileContent content = ProductContent();
    content.fileName = name;
    return ReadConfigFile(WriteConfigFile(content));
}

// Every name held reads back whole, and the File Info after it too.
void ExpectNameReadsBack(const std::string &name, const std::string &what)
{
    const ConfigFileRead read = NameReadBack(name);
    ASSERT_EQ(read.status, ConfigFileRead::Status::Read) << what << ": " << read.problem;
    EXPECT_EQ(read.fileName, name) << what;
    // Date, notes and image follow the name, so these checks show the name did not swallow later
    // lines.
    EXPECT_EQ(read.date, ProductContent().date) << what;
    EXPECT_EQ(read.notes, ProductContent().notes) << what;
    EXPECT_EQ(read.parameterImage, ProductContent().parameterImage) << what;
}

TEST(ConfigFileTest, NamesTheFileInfoHolds)
{
    for (const FileInfoNameCase &row : FileInfoNameCases) {
        EXPECT_EQ(FileInfoHoldsName(row.name), row.held) << row.what;
        if (row.held)
            ExpectNameReadsBack(row.name, row.what);
    }
    // Why the line feed cannot be held: the name's line ends inside it.
    EXPECT_EQ(NameReadBack("New\nLine").status, ConfigFileRead::Status::Corrupt);
}

TEST(ConfigFileTest, EveryByteHeldInANameReadsBack)
{
    for (int byte = 0; byte < 256; ++byte) {
        // Bytes 128 to 255 become negative chars on a signed-char platform, and the round trip
        // must still hold. Only bytes FileInfoHoldsName accepts are tried, so the test holds it to
        // its word for every byte.
        const std::string name = "A" + std::string(1, static_cast<char>(byte)) + "B";
        if (FileInfoHoldsName(name))
            ExpectNameReadsBack(name, "byte " + std::to_string(byte));
    }
}

struct CorruptCase {
    const char *what;
    std::string bytes;
};

// Ends with empty notes and their line feed, so each case starts at a section header.
const std::string Head = "[Generic]\na.sss\n\n[FileInfo]\nFileName=x\nDate=1 1 2020\nNotes=\n";

// "length overflows an int" uses 4294967297, which is 2^32 + 1. Cut to 32 bits it would become 1
// and fit in "ab". "by one" gives three as the length with two bytes after it. "31 2 2020" is a
// date of valid numbers that is no calendar date.
const CorruptCase CorruptCases[] = {
    {"length beyond the file", Head + "[Parameters]\n50 \x01\x02\n[CRC]\n"},
    {"length beyond the file by one", Head + "[Parameters]\n3 ab"},
    {"negative length", Head + "[Parameters]\n-2 ab\n[CRC]\n"},
    {"length overflows an int", Head + "[ADFParameters]\n4294967297 ab\n[CRC]\n"},
    {"length no number", Head + "[Parameters]\nxy ab\n[CRC]\n"},
    {"file ends after the length", Head + "[Parameters]\n0"},
    {"date no number", "[FileInfo]\nFileName=x\nDate=a 1 2020\nNotes=\n"},
    {"no calendar date", "[FileInfo]\nFileName=x\nDate=31 2 2020\nNotes=\n"},
    {"unknown File Info key", "[FileInfo]\nOwner=x\nNotes=\n"},
    {"ADF size no number", Head + "[CADFSize]\n1 x 3 \n"},
};

TEST(ConfigFileTest, MalformedFilesAreCorrupt)
{
    for (const CorruptCase &row : CorruptCases) {
        const ConfigFileRead read = ReadConfigFile(row.bytes);
        EXPECT_EQ(read.status, ConfigFileRead::Status::Corrupt) << row.what;
        // Every Corrupt result must say why.
        EXPECT_FALSE(read.problem.empty()) << row.what;
    }
}

TEST(ConfigFileTest, EndOfFileInsideANameEndsTheReading)
{
    // The file ends inside the name. The reader keeps what it got and reports Read, and the notes,
    // never reached, stay unset.
    const ConfigFileRead read = ReadConfigFile("[FileInfo]\nFileName=Half");
    EXPECT_EQ(read.status, ConfigFileRead::Status::Read);
    EXPECT_EQ(read.fileName, "Half");
    EXPECT_FALSE(read.notes.has_value());
}

struct MatchCase {
    const char *what;
    ConfigProductHeader header;
    bool matches;
};

// Style sheet, revision, then the three variants, matched against the header's fields of the same
// names.
const ProductIdentity Running{"demo.sss", "LX40A", "B", "C", "D"};

const MatchCase MatchCases[] = {
    {"same product", {false, "", "LX40A", "B", "C", "D"}, true},
    {"other revision", {false, "", "LX40B", "B", "C", "D"}, false},
    {"other third variant", {false, "", "LX40A", "B", "C", "E"}, false},
    {"same style sheet", {true, "demo.sss", "", "", "", ""}, true},
    {"style-sheet name compared with its case", {true, "Demo.sss", "", "", "", ""}, false},
};

TEST(ConfigFileTest, ProductCheck)
{
    for (const MatchCase &row : MatchCases)
        EXPECT_EQ(ProductHeaderMatches(row.header, Running), row.matches) << row.what;
    // A revision that is not five characters long never matches.
    ProductIdentity shortRevision = Running;
    shortRevision.revision = "LX4";
    // Both sides hold "LX4", so the refusal rests on the length of five alone.
    EXPECT_FALSE(ProductHeaderMatches({false, "", "LX4", "B", "C", "D"}, shortRevision));
}

TEST(ConfigFileTest, CalendarDates)
{
    // The leap rule: 2024 is divisible by 4, 2100 by 100 but not by 400, and 2000 by 400. The
    // fields are day, month, year.
    EXPECT_TRUE(IsValidConfigDate({29, 2, 2024}));
    EXPECT_FALSE(IsValidConfigDate({29, 2, 2100}));
    EXPECT_TRUE(IsValidConfigDate({29, 2, 2000}));
    EXPECT_FALSE(IsValidConfigDate({31, 4, 2026}));
    EXPECT_FALSE(IsValidConfigDate({0, 1, 2026}));
    EXPECT_FALSE(IsValidConfigDate({1, 13, 2026}));
}

} // namespace
