// libfenwick.so as an outside caller sees it: loaded with dlopen, every
// export looked up by its exported name.

#include "Fenwick.h"
#include "comm/core/Crc16.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The types come from the public header; the addresses only from dlsym.
struct FenwickExports {
    decltype(&ZS_COMPUTE_CRC) computeCrc = nullptr;
    decltype(&ZS_CHECK_CRC) checkCrc = nullptr;
    decltype(&ZS_CRC) crc = nullptr;
    decltype(&ZS_FILE_CRC) fileCrc = nullptr;
    decltype(&ZS_SCRAMBLE) scramble = nullptr;
    decltype(&ZS_UNSCRAMBLE) unscramble = nullptr;
    decltype(&BP_ON) toneOn = nullptr;
    decltype(&BP_OFF) toneOff = nullptr;
};

// C++ linkage: the names encode void (char *, char *, unsigned short).
constexpr char ScrambleExportName[] = "_Z11ZS_SCRAMBLEPcS_t";
constexpr char UnscrambleExportName[] = "_Z13ZS_UNSCRAMBLEPcS_t";

constexpr int Multiplier = 251;

std::string HexForm(std::uint16_t value)
{
    char text[5];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::vector<char> RandomBytes(std::size_t length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<char> bytes(length);
    for (char &c : bytes)
        c = static_cast<char>(byte(generator));
    return bytes;
}

class FenwickExportsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        library = dlopen(FENWICK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            loadError = dlerror();
            return;
        }
        Resolve(exports.computeCrc, "ZS_COMPUTE_CRC");
        Resolve(exports.checkCrc, "ZS_CHECK_CRC");
        Resolve(exports.crc, "ZS_CRC");
        Resolve(exports.fileCrc, "ZS_FILE_CRC");
        Resolve(exports.scramble, ScrambleExportName);
        Resolve(exports.unscramble, UnscrambleExportName);
        Resolve(exports.toneOn, "BP_ON");
        Resolve(exports.toneOff, "BP_OFF");
    }

    static void TearDownTestSuite()
    {
        if (library != nullptr)
            dlclose(library);
        library = nullptr;
        exports = {};
    }

    void SetUp() override
    {
        ASSERT_NE(library, nullptr) << loadError;
        ASSERT_NE(exports.computeCrc, nullptr);
        ASSERT_NE(exports.checkCrc, nullptr);
        ASSERT_NE(exports.crc, nullptr);
        ASSERT_NE(exports.fileCrc, nullptr);
        ASSERT_NE(exports.scramble, nullptr);
        ASSERT_NE(exports.unscramble, nullptr);
        ASSERT_NE(exports.toneOn, nullptr);
        ASSERT_NE(exports.toneOff, nullptr);
    }

    template <typename Function> static void Resolve(Function &target, const char *name)
    {
        target = reinterpret_cast<Function>(dlsym(library, name));
    }

    // Byte value -> its scrambled value, learnt through one-byte buffers,
    // where position 0 always maps to itself.
    static std::vector<unsigned char> LearnBitPermutation()
    {
        std::vector<unsigned char> permuted(256);
        for (int value = 0; value < 256; ++value) {
            char source = static_cast<char>(value);
            char destination = 0;
            exports.scramble(&source, &destination, 1);
            permuted[value] = static_cast<unsigned char>(destination);
        }
        return permuted;
    }

    static inline void *library = nullptr;
    static inline std::string loadError;
    static inline FenwickExports exports;
};

TEST_F(FenwickExportsTest, CppExportsCarryTheirTypesInTheirNames)
{
    EXPECT_EQ(dlsym(library, "ZS_SCRAMBLE"), nullptr);
    EXPECT_EQ(dlsym(library, "ZS_UNSCRAMBLE"), nullptr);
}

struct ComputeCrcCase {
    const char *text;
    int result;
    const char *nibbleForm;
};

const ComputeCrcCase ComputeCrcCases[] = {
    // The CRC-16/USB check value: "123456789" gives 0xB4C8.
    {"\x02"
     "123456789\x03",
     0xB4C8, ";4<8"},
    // Check value; nothing before the STX is covered.
    {"header\x02"
     "123456789\x03",
     0xB4C8, ";4<8"},
    // Check value; nothing from the ETX on is covered, not even a new frame.
    {"\x02"
     "123456789\x03trailer\x02x",
     0xB4C8, ";4<8"},
    // Check value; a second STX inside the frame is skipped, the rest counts.
    {"\x02"
     "1234\x02"
     "56789\x03",
     0xB4C8, ";4<8"},
    // The NUL ends an open frame: CRC-16/USB of "1234" is 0xCF45.
    {"\x02"
     "1234",
     0xCF45, "<?45"},
    // No STX covers nothing: the complement of the initial 0xFFFF.
    {"123456789", 0x0000, "0000"},
    // Empty text: as above.
    {"", 0x0000, "0000"},
    // Empty frame: as above.
    {"\x02\x03", 0x0000, "0000"},
    // CRC-16/USB of "EGL" is 0xEFAD: nibbles 14, 15, 10, 13 become > ? : =
    {"\x02"
     "EGL\x03",
     0xEFAD, ">?:="},
    // Bytes above 0x7F are fed unsigned: CRC-16/USB of FF 80 is 0x1FBE.
    {"\x02\xFF\x80\x03", 0x1FBE, "1?;>"},
};

TEST_F(FenwickExportsTest, ComputeCrcCoversTheFrame)
{
    for (const ComputeCrcCase &row : ComputeCrcCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        char out[6] = "#####";
        EXPECT_EQ(exports.computeCrc(row.text, out), row.result);
        EXPECT_STREQ(out, row.nibbleForm);
        EXPECT_EQ(exports.checkCrc(row.text, row.nibbleForm), 0);
    }
}

TEST_F(FenwickExportsTest, FramedCrcEqualsCrc16OfThePayload)
{
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> byte(0x04, 0xFF);
    for (int round = 0; round < 200; ++round) {
        std::string payload(static_cast<std::size_t>(round), '\0');
        for (char &c : payload)
            c = static_cast<char>(byte(generator));
        const std::string text = "lead\x02" + payload + "\x03tail";
        char out[5];
        EXPECT_EQ(exports.computeCrc(text.c_str(), out), Crc16(payload.data(), payload.size()));
    }
}

struct CheckCrcCase {
    const char *text;
    const char *expected;
    int result;
};

const char CheckText[] = "\x02"
                         "123456789\x03";

const CheckCrcCase CheckCrcCases[] = {
    // Nibble form of the check value 0xB4C8.
    {CheckText, ";4<8", 0},
    // The hexadecimal form is not the nibble form.
    {CheckText, "B4C8", 1},
    // First character differs.
    {CheckText, ":4<8", 1},
    // Last character differs.
    {CheckText, ";4<9", 1},
    // Text without STX: CRC 0.
    {"123456789", "0000", 0},
};

TEST_F(FenwickExportsTest, CheckCrcComparesTheNibbleForm)
{
    for (const CheckCrcCase &row : CheckCrcCases) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(exports.checkCrc(row.text, row.expected), row.result);
    }
    // The four characters need no NUL behind them.
    const char unterminated[4] = {';', '4', '<', '8'};
    EXPECT_EQ(exports.checkCrc(CheckText, unterminated), 0);
}

struct CrcCase {
    const char *data;
    const char *crcText;
    int result;
    const char *crcTextAfter;
};

const CrcCase CrcCases[] = {
    // Register over the check text, before the final complement: ~0xB4C8.
    {"123456789", "FFFF", 0, "4B37"},
    // Lower case is read, upper case written.
    {"123456789", "ffff", 0, "4B37"},
    // Nothing fed: the register is only rewritten.
    {"", "abcd", 0, "ABCD"},
    // Three characters: wrong length, unchanged.
    {"123456789", "FFF", 1, "FFF"},
    // Five characters: wrong length, unchanged.
    {"123456789", "FFFFF", 1, "FFFFF"},
    // Empty: wrong length, unchanged.
    {"123456789", "", 1, ""},
    // A G in each place: not hexadecimal, unchanged.
    {"123456789", "GFFF", 2, "GFFF"},
    {"123456789", "FGFF", 2, "FGFF"},
    {"123456789", "FFGF", 2, "FFGF"},
    {"123456789", "FFFG", 2, "FFFG"},
    // A byte above 0x7F is not a digit.
    {"123456789",
     "FF\xC6"
     "F",
     2,
     "FF\xC6"
     "F"},
    {"123456789", "F FF", 2, "F FF"},
};

TEST_F(FenwickExportsTest, CrcContinuesTheRegister)
{
    for (const CrcCase &row : CrcCases) {
        SCOPED_TRACE(row.crcText);
        char crcText[8];
        std::memset(crcText, '#', sizeof crcText);
        std::strcpy(crcText, row.crcText);
        const std::string untouchedTail(crcText + std::strlen(crcText) + 1, crcText + sizeof crcText);

        EXPECT_EQ(exports.crc(row.data, static_cast<unsigned>(std::strlen(row.data)), crcText), row.result);
        EXPECT_STREQ(crcText, row.crcTextAfter);
        EXPECT_EQ(std::string(crcText + std::strlen(crcText) + 1, crcText + sizeof crcText), untouchedTail);
    }
}

TEST_F(FenwickExportsTest, CrcInPiecesEqualsCrc16OfTheWhole)
{
    // "1234" then "56789" leaves the register of the check text, ~0xB4C8.
    char crcText[5] = "FFFF";
    ASSERT_EQ(exports.crc("1234", 4, crcText), 0);
    EXPECT_STREQ(crcText, "30BA");
    ASSERT_EQ(exports.crc("56789", 5, crcText), 0);
    EXPECT_STREQ(crcText, "4B37");

    // Random data in uneven pieces, complemented at the end by the caller.
    const std::vector<char> data = RandomBytes(3000, 11);
    std::strcpy(crcText, "FFFF");
    std::size_t offset = 0;
    for (std::size_t piece = 1; offset < data.size(); piece = piece * 3 + 1) {
        const std::size_t length = std::min(piece, data.size() - offset);
        ASSERT_EQ(exports.crc(data.data() + offset, static_cast<unsigned>(length), crcText), 0);
        offset += length;
    }
    const auto reg = static_cast<std::uint16_t>(std::strtoul(crcText, nullptr, 16));
    EXPECT_EQ(static_cast<std::uint16_t>(reg ^ 0xFFFF), Crc16(data.data(), data.size()));
}

class FenwickFileCrcTest : public FenwickExportsTest {
protected:
    void SetUp() override
    {
        FenwickExportsTest::SetUp();
        std::string pattern = testing::TempDir() + "fenwick-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    std::string WriteFile(const std::string &name, const std::vector<char> &bytes)
    {
        const std::string path = (folder / name).string();
        std::ofstream file(path, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path folder;
};

TEST_F(FenwickFileCrcTest, FileCrcEqualsCrc16OfItsBytes)
{
    const std::string checkText = "123456789";
    struct FileCase {
        const char *name;
        std::vector<char> bytes;
        const char *expected; // nullptr: the in-process Crc16 of the bytes
    };
    const FileCase cases[] = {
        // The CRC-16/USB check value.
        {"check", {checkText.begin(), checkText.end()}, "B4C8"},
        // Nothing covered: the complement of 0xFFFF.
        {"empty", {}, "0000"},
        // Exactly one 1024-byte read block.
        {"block", RandomBytes(1024, 1), nullptr},
        // One byte more than a block: read in two blocks.
        {"block-plus-one", RandomBytes(1025, 2), nullptr},
        // Several blocks and a part.
        {"several-blocks", RandomBytes(5000, 3), nullptr},
    };
    for (const FileCase &row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = WriteFile(row.name, row.bytes);
        const std::string expected =
            row.expected != nullptr ? row.expected : HexForm(Crc16(row.bytes.data(), row.bytes.size()));
        char out[6] = "#####";
        EXPECT_EQ(exports.fileCrc(path.c_str(), out), 0);
        EXPECT_STREQ(out, expected.c_str());
    }
}

TEST_F(FenwickFileCrcTest, FileThatCannotBeReadLeavesOutUntouched)
{
    const std::string missing = (folder / "missing").string();
    const std::string directory = folder.string();
    const char *cases[] = {
        // Cannot be opened.
        missing.c_str(),
        // Opens, but the first read fails (EISDIR).
        directory.c_str(),
        // Opens, but the first read fails (EIO: address 0 is not mapped).
        "/proc/self/mem",
    };
    for (const char *path : cases) {
        SCOPED_TRACE(path);
        char out[6] = "zzzzy";
        EXPECT_EQ(exports.fileCrc(path, out), 1);
        EXPECT_EQ(std::string(out, sizeof out), std::string("zzzzy\0", 6));
    }
}

TEST_F(FenwickExportsTest, EmptyBuffersAreNotTouched)
{
    char source[4] = {1, 2, 3, 4};
    char destination[4] = {5, 6, 7, 8};
    exports.scramble(source, destination, 0);
    exports.unscramble(source, destination, 0);
    EXPECT_EQ(std::string(source, 4), std::string("\1\2\3\4", 4));
    EXPECT_EQ(std::string(destination, 4), std::string("\5\6\7\10", 4));
}

TEST_F(FenwickExportsTest, BitsOfEveryByteArePermuted)
{
    const std::vector<unsigned char> permuted = LearnBitPermutation();
    // All bits clear or all set stay so under any bit permutation.
    EXPECT_EQ(permuted[0x00], 0x00);
    EXPECT_EQ(permuted[0xFF], 0xFF);

    unsigned singleBitImages = 0;
    bool anyBitMoved = false;
    for (int bit = 0; bit < 8; ++bit) {
        const unsigned image = permuted[1u << bit];
        EXPECT_EQ(image & (image - 1), 0u) << "one bit in, one bit out";
        EXPECT_NE(image, 0u);
        singleBitImages |= image;
        anyBitMoved = anyBitMoved || image != (1u << bit);
    }
    EXPECT_EQ(singleBitImages, 0xFFu) << "eight bits go to eight places";
    EXPECT_TRUE(anyBitMoved) << "the permutation is not the identity";

    for (int value = 0; value < 256; ++value) {
        char source = static_cast<char>(permuted[value]);
        char restored = 0;
        exports.unscramble(&source, &restored, 1);
        EXPECT_EQ(static_cast<unsigned char>(restored), value);
    }
}

TEST_F(FenwickExportsTest, ScrambleRoundTripRestoresLengthsCoprimeWithTheMultiplier)
{
    const std::vector<unsigned char> permuted = LearnBitPermutation();
    // None shares a factor with 251; 65535 is the largest length.
    const unsigned short lengths[] = {1, 2, 250, 252, 1000, 65535};
    for (unsigned short length : lengths) {
        SCOPED_TRACE(length);
        std::vector<char> source = RandomBytes(length, length);
        std::vector<char> scrambled(length, 0);
        exports.scramble(source.data(), scrambled.data(), length);

        // Position i takes the byte at (i * 251) mod length.
        for (int i = 0; i < length; ++i) {
            const unsigned char original = static_cast<unsigned char>(source[(i * Multiplier) % length]);
            ASSERT_EQ(static_cast<unsigned char>(scrambled[i]), permuted[original]) << "position " << i;
        }

        std::vector<char> restored(length, 0);
        exports.unscramble(scrambled.data(), restored.data(), length);
        EXPECT_EQ(restored, source);
    }
}

TEST_F(FenwickExportsTest, LengthsSharingTheMultiplierRestoreOnlyItsMultiples)
{
    const std::vector<unsigned char> permuted = LearnBitPermutation();
    // 251, twice it, and its largest multiple that fits 16 bits.
    const unsigned short lengths[] = {251, 502, 65511};
    constexpr char Fill = 0x5A;
    for (unsigned short length : lengths) {
        SCOPED_TRACE(length);
        std::vector<char> source = RandomBytes(length, length);
        std::vector<char> scrambled(length, 0);
        exports.scramble(source.data(), scrambled.data(), length);
        if (length == Multiplier) {
            // Every position maps to position 0.
            for (char c : scrambled)
                ASSERT_EQ(static_cast<unsigned char>(c), permuted[static_cast<unsigned char>(source[0])]);
        }

        std::vector<char> restored(length, Fill);
        exports.unscramble(scrambled.data(), restored.data(), length);
        for (int p = 0; p < length; ++p) {
            if (p % Multiplier == 0)
                ASSERT_EQ(restored[p], source[p]) << "position " << p;
            else
                ASSERT_EQ(restored[p], Fill) << "position " << p;
        }
    }
}

} // namespace
