#include "Fenwick.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

constexpr char Stx = 0x02;
constexpr char Etx = 0x03;

constexpr std::uint16_t CrcInitial = 0xFFFF;
constexpr std::uint16_t CrcComplement = 0xFFFF;

constexpr int CrcTextWrongLength = 1;
constexpr int CrcTextNotHexadecimal = 2;
constexpr int FileCrcFailed = 1;

// Large enough for throughput, small enough for the stack.
constexpr std::size_t FileBlockSize = 1024;

struct CrcTable {
    std::uint16_t entry[256];
};

// Reflected polynomial 0xA001.
constexpr CrcTable BuildCrcTable()
{
    CrcTable table{};
    for (unsigned index = 0; index < 256; ++index) {
        std::uint16_t value = static_cast<std::uint16_t>(index);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? static_cast<std::uint16_t>((value >> 1) ^ 0xA001)
                                : static_cast<std::uint16_t>(value >> 1);
        table.entry[index] = value;
    }
    return table;
}

// Built by the compiler into read-only data, so the first calls of several
// threads cannot see a half-built table.
constexpr CrcTable Crc16Table = BuildCrcTable();

static_assert(Crc16Table.entry[1] == 0xC0C1 && Crc16Table.entry[128] == 0xA001 && Crc16Table.entry[255] == 0x4040);

std::uint16_t FeedCrc(std::uint16_t crc, const unsigned char *bytes, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>(Crc16Table.entry[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

int HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char NibbleToHexChar(unsigned value)
{
    return "0123456789ABCDEF"[value & 0x0F];
}

// 0x30 plus the nibble: 0-9 stay digits, 10-15 become : ; < = > ?
char NibbleToNibbleChar(unsigned value)
{
    return static_cast<char>(0x30 + (value & 0x0F));
}

void WriteHexForm(std::uint16_t value, char *out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = NibbleToHexChar(value >> (12 - 4 * i));
}

// Only the characters after the first STX are covered, up to ETX or the end
// of the text; a repeated STX opens nothing new and is not covered either.
std::uint16_t FramedTextCrc(const char *text)
{
    std::uint16_t crc = CrcInitial;
    if (text == nullptr)
        return static_cast<std::uint16_t>(crc ^ CrcComplement);
    bool insideFrame = false;
    for (const char *cursor = text; *cursor != '\0' && *cursor != Etx; ++cursor) {
        if (*cursor == Stx)
            insideFrame = true;
        else if (insideFrame)
            crc = FeedCrc(crc, reinterpret_cast<const unsigned char *>(cursor), 1);
    }
    return static_cast<std::uint16_t>(crc ^ CrcComplement);
}

} // namespace

extern "C" int ZS_COMPUTE_CRC(const char *text, char *out)
{
    const std::uint16_t crc = FramedTextCrc(text);
    if (out != nullptr) {
        for (int i = 0; i < 4; ++i)
            out[i] = NibbleToNibbleChar(crc >> (12 - 4 * i));
        out[4] = '\0';
    }
    return crc;
}

extern "C" int ZS_CHECK_CRC(const char *text, const char *expected)
{
    if (expected == nullptr)
        return 1;
    const std::uint16_t crc = FramedTextCrc(text);
    // expected need not be terminated: stop at the first difference.
    for (int i = 0; i < 4; ++i) {
        if (expected[i] != NibbleToNibbleChar(crc >> (12 - 4 * i)))
            return 1;
    }
    return 0;
}

extern "C" int ZS_CRC(const void *data, unsigned int length, char *crcText)
{
    if (crcText == nullptr)
        return CrcTextWrongLength;
    // Looks no further than the fifth character, so a long text is not walked.
    std::size_t textLength = 0;
    while (textLength < 5 && crcText[textLength] != '\0')
        ++textLength;
    if (textLength != 4)
        return CrcTextWrongLength;

    std::uint16_t crc = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigitValue(static_cast<unsigned char>(crcText[i]));
        if (digit < 0)
            return CrcTextNotHexadecimal;
        crc = static_cast<std::uint16_t>(crc * 16 + digit);
    }
    // The register is carried between calls as it stands: the caller applies
    // the complement once at the end of the whole data.
    if (length > 0)
        crc = FeedCrc(crc, static_cast<const unsigned char *>(data), length);
    WriteHexForm(crc, crcText);
    return 0;
}

extern "C" int ZS_FILE_CRC(const char *path, char *out)
{
    if (path == nullptr || out == nullptr)
        return FileCrcFailed;
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr)
        return FileCrcFailed;

    std::uint16_t crc = CrcInitial;
    unsigned char block[FileBlockSize];
    std::size_t blockLength = 0;
    while ((blockLength = std::fread(block, 1, sizeof block, file)) > 0)
        crc = FeedCrc(crc, block, blockLength);
    // fread gives 0 at the end and on an error alike (a directory, a failing
    // disk); the CRC of part of a file must never pass for the file's CRC.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed)
        return FileCrcFailed;

    WriteHexForm(static_cast<std::uint16_t>(crc ^ CrcComplement), out);
    out[4] = '\0';
    return 0;
}
