#include "platform/VersionReader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

namespace Platform {

namespace {

const char SectionName[] = ".quillet_version";
const char ProductNameKey[] = "ProductName=";
const char FileVersionKey[] = "FileVersion=";

// A version resource is a few dozen bytes; anything far larger is not one.
constexpr std::uint64_t MaxResourceSize = 64 * 1024;
// The section names of a real program fit easily in this.
constexpr std::uint64_t MaxNameTableSize = 16 * 1024 * 1024;

constexpr unsigned SectionNoBits = 8;      // SHT_NOBITS: no bytes in the file
constexpr unsigned ExtendedIndex = 0xFFFF; // SHN_XINDEX

// Bounds-checked reads of a file of either ELF class and byte order.
class ElfFile {
public:
    explicit ElfFile(const std::string &path) : in(path, std::ios::binary)
    {
        if (!in)
            return;
        in.seekg(0, std::ios::end);
        const std::streamoff end = in.tellg();
        if (end < 0)
            return;
        fileSize = static_cast<std::uint64_t>(end);
        unsigned char ident[16] = {};
        static const unsigned char Magic[4] = {0x7f, 'E', 'L', 'F'};
        if (!Read(0, ident, sizeof ident) || std::memcmp(ident, Magic, sizeof Magic) != 0)
            return;
        if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
            return;
        wide = ident[4] == 2;
        bigEndian = ident[5] == 2;
        valid = true;
    }

    bool Valid() const { return valid; }
    bool Wide() const { return wide; }
    std::uint64_t Size() const { return fileSize; }

    bool Read(std::uint64_t offset, void *buffer, std::uint64_t length)
    {
        if (offset > fileSize || length > fileSize - offset)
            return false;
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(static_cast<char *>(buffer), static_cast<std::streamsize>(length));
        return static_cast<std::uint64_t>(in.gcount()) == length;
    }

    bool ReadBytes(std::uint64_t offset, std::uint64_t length, std::string &bytes)
    {
        if (offset > fileSize || length > fileSize - offset)
            return false;
        bytes.assign(static_cast<std::size_t>(length), '\0');
        return length == 0 || Read(offset, bytes.data(), length);
    }

    // An unsigned number of 2, 4 or 8 bytes at the offset.
    bool Number(std::uint64_t offset, unsigned width, std::uint64_t &value)
    {
        unsigned char bytes[8] = {};
        if (!Read(offset, bytes, width))
            return false;
        value = 0;
        for (unsigned i = 0; i < width; ++i) {
            const unsigned index = bigEndian ? i : width - 1 - i;
            value = (value << 8) | bytes[index];
        }
        return true;
    }

    // A field that is 4 bytes wide in 32-bit files and 8 in 64-bit ones.
    bool Address(std::uint64_t offset, std::uint64_t &value) { return Number(offset, wide ? 8 : 4, value); }

private:
    std::ifstream in;
    std::uint64_t fileSize = 0;
    bool valid = false;
    bool wide = false;
    bool bigEndian = false;
};

struct SectionHeader {
    std::uint64_t name = 0;
    std::uint64_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t link = 0;
};

bool ReadSectionHeader(ElfFile &file, std::uint64_t tableOffset, std::uint64_t entrySize, std::uint64_t index,
                       SectionHeader &header)
{
    if (index > std::numeric_limits<std::uint64_t>::max() / entrySize)
        return false;
    const std::uint64_t base = tableOffset + index * entrySize;
    if (base < tableOffset)
        return false;
    // Elf32_Shdr and Elf64_Shdr differ in the width and place of their fields.
    if (file.Wide())
        return file.Number(base, 4, header.name) && file.Number(base + 4, 4, header.type) &&
               file.Number(base + 24, 8, header.offset) && file.Number(base + 32, 8, header.size) &&
               file.Number(base + 40, 4, header.link);
    return file.Number(base, 4, header.name) && file.Number(base + 4, 4, header.type) &&
           file.Number(base + 16, 4, header.offset) && file.Number(base + 20, 4, header.size) &&
           file.Number(base + 24, 4, header.link);
}

// Finds the section's bytes; false when the file has no such section.
bool FindSection(const std::string &path, std::string &contents)
{
    ElfFile file(path);
    if (!file.Valid())
        return false;
    std::uint64_t tableOffset = 0, entrySize = 0, count = 0, namesIndex = 0;
    const std::uint64_t tableField = file.Wide() ? 40 : 32;
    const std::uint64_t sizesField = file.Wide() ? 58 : 46; // e_shentsize, e_shnum, e_shstrndx follow
    if (!file.Address(tableField, tableOffset) || !file.Number(sizesField, 2, entrySize) ||
        !file.Number(sizesField + 2, 2, count) || !file.Number(sizesField + 4, 2, namesIndex))
        return false;
    const std::uint64_t minimumEntry = file.Wide() ? 64 : 40;
    if (tableOffset == 0 || entrySize < minimumEntry)
        return false;
    // Many sections, or a far name table, are recorded in section 0.
    SectionHeader first;
    if (!ReadSectionHeader(file, tableOffset, entrySize, 0, first))
        return false;
    if (count == 0)
        count = first.size;
    if (namesIndex == ExtendedIndex)
        namesIndex = first.link;
    // The whole section table must lie inside the file.
    if (count == 0 || tableOffset > file.Size() || count > (file.Size() - tableOffset) / entrySize ||
        namesIndex >= count)
        return false;

    SectionHeader names;
    if (!ReadSectionHeader(file, tableOffset, entrySize, namesIndex, names) || names.type == SectionNoBits ||
        names.size > MaxNameTableSize)
        return false;
    std::string nameTable;
    if (!file.ReadBytes(names.offset, names.size, nameTable))
        return false;

    for (std::uint64_t index = 1; index < count; ++index) {
        SectionHeader header;
        if (!ReadSectionHeader(file, tableOffset, entrySize, index, header))
            return false;
        if (header.name >= nameTable.size())
            continue;
        // A name runs to its NUL, or to the end of a table that lacks one.
        const std::size_t nameStart = static_cast<std::size_t>(header.name);
        const std::size_t nameEnd = nameTable.find('\0', nameStart);
        if (nameTable.compare(nameStart, nameEnd == std::string::npos ? std::string::npos : nameEnd - nameStart,
                              SectionName) != 0)
            continue;
        if (header.type == SectionNoBits || header.size == 0 || header.size > MaxResourceSize)
            return false;
        return file.ReadBytes(header.offset, header.size, contents);
    }
    return false;
}

} // namespace

int ReadVersionResource(const std::string &path, std::string &productName, std::string &fileVersion)
{
    std::string contents;
    if (!FindSection(path, contents))
        return 0;
    std::string product, version;
    // "Key=Value" entries, each ended by a NUL; the last may lack its NUL.
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\0', start);
        if (end == std::string::npos)
            end = contents.size();
        const std::string entry = contents.substr(start, end - start);
        if (entry.rfind(ProductNameKey, 0) == 0)
            product = entry.substr(sizeof ProductNameKey - 1);
        else if (entry.rfind(FileVersionKey, 0) == 0)
            version = entry.substr(sizeof FileVersionKey - 1);
        start = end + 1;
    }
    productName = product;
    fileVersion = version;
    return static_cast<int>(contents.size());
}

} // namespace Platform
