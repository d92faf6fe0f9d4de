/*
 * Builds small relocatable ELF files in memory and checks that Platform::ReadVersionResource finds
 * the version section and splits its NUL-ended Key=Value entries into product name and file
 * version. The reader returns the section's byte count. ElfShape says which class, byte order,
 * section name, type and contents to vary. MakeElf lays out header, name table, contents and
 * section table through ElfWriter's byte-order-aware writers. Each test writes the result into a
 * TempDir before reading it. Where no section is read, the tests expect 0 and outputs left as they
 * were.
 */
#include "platform/VersionReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The explicit length of 40 keeps the embedded NULs, where the char-pointer constructor would stop
// at the first one: each entry is 19 characters plus a NUL.
const std::string Resource = std::string("ProductName=Quillet\0FileVersion=2.7.0.0\0", 40);

struct ElfShape {
    // True selects the 64-bit ELF class, false the 32-bit one.
    bool wide = true;
    bool bigEndian = false;
    std::string sectionName = ".quillet_version";
    std::uint32_t sectionType = 1; // PROGBITS
    std::string contents = Resource;
};

class ElfWriter {
public:
    ElfWriter(bool wide, bool bigEndian) : wide(wide), bigEndian(bigEndian) {}

    void Number(std::string &out, std::uint64_t value, unsigned width) const
    {
        for (unsigned i = 0; i < width; ++i) {
            // Big-endian writes the highest byte first: 0x0102 at width 2 gives bytes 01 02, and
            // little-endian gives 02 01.
            const unsigned shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
            out += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    // Fields whose width follows the ELF class: 8 bytes in 64-bit files, 4 in 32-bit ones.
    void Address(std::string &out, std::uint64_t value) const { Number(out, value, wide ? 8 : 4); }

    // Elf32_Shdr / Elf64_Shdr: name, type, flags, addr, offset, size, link,
    // info, addralign, entsize.
    void SectionHeader(std::string &out, std::uint32_t name, std::uint32_t type, std::uint64_t offset,
                       std::uint64_t size) const
    {
        Number(out, name, 4);
        Number(out, type, 4);
        Address(out, 0);
        Address(out, 0);
        Address(out, offset);
        Address(out, size);
        Number(out, 0, 4);
        Number(out, 0, 4);
        // An addralign of 1 asks no alignment of the section.
        Address(out, 1);
        Address(out, 0);
    }

    bool wide;
    bool bigEndian;
};

// A minimal relocatable file: a null section, the name table and one section.
std::string MakeElf(const ElfShape &shape)
{
    const ElfWriter writer(shape.wide, shape.bigEndian);
    // The header and section-header entry sizes of the two ELF classes.
    const std::size_t headerSize = shape.wide ? 64 : 52;
    const std::size_t entrySize = shape.wide ? 64 : 40;
    // Puts .shstrtab at offset 1 and the section's name at offset 11, which is the length of the
    // leading NUL, .shstrtab and its NUL. The SectionHeader calls below use these two offsets.
    const std::string names = std::string("\0.shstrtab\0", 11) + shape.sectionName + std::string(1, '\0');
    const std::uint64_t namesOffset = headerSize;
    const std::uint64_t contentsOffset = namesOffset + names.size();
    // The section table goes last, after header, names and contents. For the default shape this is
    // 64 + 28 + 40 = 132, and the file ends at 132 + 3 × 64 = 324.
    const std::uint64_t tableOffset = contentsOffset + shape.contents.size();

    std::string file = "\x7f"
                       "ELF";
    // Identification bytes: class 2 for 64-bit or 1 for 32-bit, then data encoding 2 for
    // big-endian or 1 for little-endian, then version 1, padded to 16 bytes.
    file += static_cast<char>(shape.wide ? 2 : 1);
    file += static_cast<char>(shape.bigEndian ? 2 : 1);
    file += '\1';
    file.resize(16, '\0');
    writer.Number(file, 1, 2);  // e_type: relocatable
    writer.Number(file, 62, 2); // e_machine
    writer.Number(file, 1, 4);  // e_version
    writer.Address(file, 0);    // e_entry
    writer.Address(file, 0);    // e_phoff
    writer.Address(file, tableOffset);
    writer.Number(file, 0, 4); // e_flags
    writer.Number(file, headerSize, 2);
    writer.Number(file, 0, 2); // e_phentsize
    writer.Number(file, 0, 2); // e_phnum
    writer.Number(file, entrySize, 2);
    writer.Number(file, 3, 2); // e_shnum
    writer.Number(file, 1, 2); // e_shstrndx
    // Guards the field list: the fields written so far must add up to exactly the header size of
    // the class.
    EXPECT_EQ(file.size(), headerSize);
    file += names;
    file += shape.contents;
    writer.SectionHeader(file, 0, 0, 0, 0);
    // Section 1 is the name table, type 3 being a string table, as e_shstrndx above names it.
    writer.SectionHeader(file, 1, 3, namesOffset, names.size());
    writer.SectionHeader(file, 11, shape.sectionType, contentsOffset, shape.contents.size());
    return file;
}

struct ReadCase {
    const char *name;
    ElfShape shape;
    int size;
    const char *productName;
    const char *fileVersion;
};

TEST(VersionReaderTest, ReadsTheSectionOfEveryElfClassAndByteOrder)
{
    ElfShape wideBig;
    wideBig.bigEndian = true;
    ElfShape narrowLittle;
    narrowLittle.wide = false;
    ElfShape narrowBig;
    narrowBig.wide = false;
    narrowBig.bigEndian = true;
    ElfShape otherName;
    otherName.sectionName = ".quillet_versions";
    ElfShape noBits;
    noBits.sectionType = 8;
    ElfShape empty;
    empty.contents = "";
    ElfShape onlyVersion;
    onlyVersion.contents = std::string("FileVersion=1.0.13.0\0", 21);
    ElfShape unterminated;
    unterminated.contents = std::string("ProductName=Quillet\0FileVersion=1.0.7.0", 39);

    // Sizes are the section's byte counts: "ProductName=Quillet" and
    // "FileVersion=2.7.0.0" with a NUL each make 40.
    const ReadCase rows[] = {
        {"64-bit little-endian", ElfShape{}, 40, "Quillet", "2.7.0.0"},
        {"64-bit big-endian", wideBig, 40, "Quillet", "2.7.0.0"},
        {"32-bit little-endian", narrowLittle, 40, "Quillet", "2.7.0.0"},
        {"32-bit big-endian", narrowBig, 40, "Quillet", "2.7.0.0"},
        {"another section name", otherName, 0, "before", "before"},
        {"section without bytes", noBits, 0, "before", "before"},
        {"empty section", empty, 0, "before", "before"},
        {"no product name", onlyVersion, 21, "", "1.0.13.0"},
        {"last entry without its NUL", unterminated, 39, "Quillet", "1.0.7.0"},
    };
    TempDir folder;
    for (const ReadCase &row : rows) {
        WriteFile(folder.File("program"), MakeElf(row.shape));
        // Seeded so a row can show that a refused read leaves both outputs untouched.
        std::string productName = "before", fileVersion = "before";
        EXPECT_EQ(Platform::ReadVersionResource(folder.File("program"), productName, fileVersion), row.size)
            << row.name;
        EXPECT_EQ(productName, row.productName) << row.name;
        EXPECT_EQ(fileVersion, row.fileVersion) << row.name;
    }
}

TEST(VersionReaderTest, FilesThatAreNoProgramHaveNoResource)
{
    TempDir folder;
    WriteFile(folder.File("text"), "ProductName=Quillet\nFileVersion=2.7.0.0\n");
    WriteFile(folder.File("empty"), "");
    const std::string candidates[] = {folder.File("text"), folder.File("empty"), folder.File("missing"), folder.Path()};
    for (const std::string &path : candidates) {
        std::string productName = "before", fileVersion = "before";
        EXPECT_EQ(Platform::ReadVersionResource(path, productName, fileVersion), 0) << path;
        EXPECT_EQ(productName, "before") << path;
        EXPECT_EQ(fileVersion, "before") << path;
    }
}

TEST(VersionReaderTest, CutOrGarbledFilesNeverReadOutsideTheFile)
{
    const std::string whole = MakeElf(ElfShape{});
    TempDir folder;
    // The section table stands last, so every cut loses it.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        WriteFile(folder.File("cut"), whole.substr(0, length));
        std::string productName, fileVersion;
        EXPECT_EQ(Platform::ReadVersionResource(folder.File("cut"), productName, fileVersion), 0) << length;
    }
    // Every header byte set to 0xFF in turn: huge offsets, sizes and counts.
    for (std::size_t index = 16; index < 64; ++index) {
        std::string garbled = whole;
        garbled[index] = '\xFF';
        WriteFile(folder.File("garbled"), garbled);
        std::string productName, fileVersion;
        const int size = Platform::ReadVersionResource(folder.File("garbled"), productName, fileVersion);
        // A changed byte may fall in a field the reader does not use, so a full 40-byte read is
        // allowed as well as a refusal, but no other count is.
        EXPECT_TRUE(size == 0 || size == 40) << index;
    }
}

} // namespace
