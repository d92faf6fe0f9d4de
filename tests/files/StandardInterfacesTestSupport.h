#pragma once

#include "files/core/StandardInterfaces.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// One sub-record: tag, 0x00, its whole length, then the data bytes.
inline Bytes SubRecord(const char *tag, const Bytes &fields)
{
    Bytes bytes{static_cast<unsigned char>(tag[0]), static_cast<unsigned char>(tag[1]),
                static_cast<unsigned char>(tag[2]), 0x00, static_cast<unsigned char>(5 + fields.size())};
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    return bytes;
}

// A whole block: head for payload length L, the count, a zero byte, the
// sub-records back to back and zeros to the end of the payload.
inline Bytes Block(int payloadLength, int count, std::initializer_list<Bytes> subRecords)
{
    Bytes bytes{
        0x20, 0x87, static_cast<unsigned char>(payloadLength & 0xFF), static_cast<unsigned char>(payloadLength >> 8),
        0x00, 0x00};
    if (payloadLength > 0)
        bytes.push_back(static_cast<unsigned char>(count));
    if (payloadLength > 1)
        bytes.push_back(0x00);
    for (const Bytes &subRecord : subRecords)
        bytes.insert(bytes.end(), subRecord.begin(), subRecord.end());
    bytes.resize(6 + payloadLength, 0x00);
    return bytes;
}

// The data bytes of each sub-record with its panel at its defaults, as the
// coding tables give them: 9600 baud is 0 and a 2 s response time-out 20;
// "Both" sets Wedge field 3 bit 2; a leading margin of 80 ms is 80.
inline Bytes DefaultMHA()
{
    return {0x00, 0x00, 0x00, 20, 0x00, 0x00, 0x00, 0x00};
}
inline Bytes DefaultXAA()
{
    return {0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00};
}
inline Bytes DefaultXUA()
{
    return {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}
inline Bytes DefaultXPA()
{
    return {0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}
inline Bytes DefaultXGA()
{
    return {0x00, 80, 0x00, 0x00, 0x00, 0x00};
}

inline Bytes DefaultFields(const std::string &tag)
{
    if (tag == "MHA")
        return DefaultMHA();
    if (tag == "XAA")
        return DefaultXAA();
    if (tag == "XUA")
        return DefaultXUA();
    if (tag == "XPA")
        return DefaultXPA();
    return DefaultXGA();
}

// A combo box's byte, or group of bits, holding a value that is no item of
// its list: every combo box of the full build whose field can hold one. The
// list lengths come from the panels' item lists; the byte puts the value
// into its field with the other bits of the byte clear.
struct UnlistedCase {
    const char *name;
    const char *tag;
    int field;
    unsigned char byte;
    // The field's bits: all of them set is how no selection goes out.
    unsigned char mask;
    std::function<int(const StandardInterfacesPanels &)> setting;
};

inline const UnlistedCase UnlistedCases[] = {
    {"wand terminal type 0xC9 of 3", "XGA", 0, 0xC9, 0xFF, [](auto &p) { return p.wandEmulation.terminalType; }},
    {"wedge terminal type 4 of 4", "XAA", 0, 4, 0xFF, [](auto &p) { return p.wedge.terminalType; }},
    {"wedge country code 11 of 11", "XAA", 1, 11, 0xFF, [](auto &p) { return p.wedge.countryCode; }},
    {"parity 5 of 5 (bits 4-6)", "MHA", 1, 0x50, 0x70, [](auto &p) { return p.singleRS232.parity; }},
    {"software handshaking 5 of 5 (bits 4-7)", "MHA", 2, 0x50, 0xF0,
     [](auto &p) { return p.singleRS232.softwareHandshaking; }},
    {"hardware handshaking 15 of 5 (bits 0-3)", "MHA", 2, 0x0F, 0x0F,
     [](auto &p) { return p.singleRS232.hardwareHandshaking; }},
    {"Nixdorf beep/LED 3 of 3 (bits 4-5)", "MHA", 4, 0x30, 0x30, [](auto &p) { return p.singleRS232.nixdorfBeepLed; }},
    {"retail format type 7 of 7 (bits 0-2)", "MHA", 4, 0x07, 0x07,
     [](auto &p) { return p.singleRS232.retailFormatType; }},
};

// Bytes placed at the very end of a readable and writable page, right in
// front of a page that cannot be touched: a read or write past them ends the
// test process at once instead of passing unnoticed.
class GuardedBytes {
public:
    explicit GuardedBytes(const Bytes &bytes) : size(bytes.size())
    {
        pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t pages = (size + pageSize - 1) / pageSize + 1;
        mappedSize = (pages + 1) * pageSize;
        void *mapped = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        base = static_cast<unsigned char *>(mapped);
        unsigned char *guard = base + pages * pageSize;
        mprotect(guard, pageSize, PROT_NONE);
        data = guard - size;
        if (size)
            std::memcpy(data, bytes.data(), size);
    }
    ~GuardedBytes() { munmap(base, mappedSize); }
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    unsigned char *Data() { return data; }
    int Size() const { return static_cast<int>(size); }
    Bytes Contents() const { return Bytes(data, data + size); }

private:
    std::size_t size;
    std::size_t pageSize = 0;
    std::size_t mappedSize = 0;
    unsigned char *base = nullptr;
    unsigned char *data = nullptr;
};
