#include "files/core/StandardInterfaces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Block head: number 0x2087 high byte first, payload length, array offset.
constexpr unsigned char BlockNumberHigh = StandardInterfacesRecordNumber >> 8;
constexpr unsigned char BlockNumberLow = StandardInterfacesRecordNumber & 0xFF;
// Count of sub-records, a zero byte, then the sub-records from offset 8.
constexpr int CountOffset = 6;
constexpr int FirstSubRecord = 8;
// Sub-record head: three tag letters, a zero byte, the whole length.
constexpr int SubRecordHeadSize = 5;
constexpr int LengthByte = 4;

constexpr int SingleRS232Length = 13;
constexpr int WedgeLength = 13;
constexpr int USBConfigLength = 13;
constexpr int IBM46xxLength = 11;
constexpr int WandEmulationLength = 11;
constexpr int AuxRS232Length = 13;

const char *const TagTexts[] = {"XSA", "SSI", "MHA", "XAA", "XUA", "XPA", "XGA", "ASP"};
static_assert(std::size(TagTexts) == static_cast<std::size_t>(StandardInterfacesTag::Count));

int TagIndex(StandardInterfacesTag tag)
{
    return static_cast<int>(tag);
}

// A combo box whose items stand for codes other than their index. A code
// not in the table selects the item that the scanner treats as its default,
// and an item outside the table (no selection) is written as that code too.
struct CodeTable {
    std::vector<unsigned char> codes;
    int otherIndex;

    unsigned char Encode(int index) const
    {
        if (index < 0 || index >= static_cast<int>(codes.size()))
            index = otherIndex;
        return codes[index];
    }

    int Decode(unsigned char code) const
    {
        const auto found = std::find(codes.begin(), codes.end(), code);
        return found == codes.end() ? otherIndex : static_cast<int>(found - codes.begin());
    }
};

// 9600 baud is code 0, the scanner's own default.
const CodeTable BaudRateCodes{{3, 4, 5, 6, 0, 7, 8, 9, 10}, 4};
// Tenths of a second.
const CodeTable ResponseTimeoutCodes{{20, 25, 50, 75, 99}, 0};
const CodeTable IntercharacterDelayCodes{{0, 25, 50, 75, 99}, 0};
const CodeTable KeystrokeDelayCodes{{0, 20, 40}, 0};
const CodeTable USBTypeCodes{{0, 1, 2, 3, 5, 8, 9, 10}, 0};
// The auxiliary-port build's four device types are their own indexes; the
// full build's further types read as "Hardware Default".
const CodeTable AuxUSBTypeCodes{{0, 1, 2, 3}, 0};
// "North American" is 0, the Windows layouts follow from 9.
const CodeTable USBCountryCodes{{0, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 0};
// The twelfth country, "French Canadian Win2000/XP", has no code of its own
// in the scanner's table and goes out as "North American".
const CodeTable AuxUSBCountryCodes{{0, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0}, 0};
const CodeTable LeadingMarginCodes{{80, 140, 200}, 0};
// The auxiliary port's own baud codes: 9600 baud is 0, the scanner's
// default, and 19200 baud is 8 (the Single RS232C port's 7).
const CodeTable AuxBaudRateCodes{{4, 5, 6, 0, 8, 9, 10}, 3};

constexpr int WedgeTerminalTypes = 4;
constexpr int WedgeCountries = 11;
constexpr int Parities = 5;
constexpr int Handshakes = 5;
constexpr int NixdorfOptions = 3;
constexpr int RetailFormats = 7;
constexpr int PortAddresses = 4;
constexpr int WandTerminalTypes = 3;

// An index stored as a whole byte: no selection goes out as 0xFF.
unsigned char EncodeIndexByte(int index)
{
    return static_cast<unsigned char>(index);
}

// An index stored in a group of bits; kept inside its group, so that no
// selection cannot spill into a neighbouring setting.
unsigned char IndexBits(int index, int shift, int width)
{
    const int mask = (1 << width) - 1;
    return static_cast<unsigned char>((index & mask) << shift);
}

int BitsOf(int byte, int shift, int width)
{
    return (byte >> shift) & ((1 << width) - 1);
}

unsigned char Bit(bool set, int bit)
{
    return set ? static_cast<unsigned char>(1 << bit) : 0;
}

bool IsBitSet(int byte, int bit)
{
    return (byte >> bit) & 1;
}

// Case conversion takes bits 3 and 4: one of them alone picks a direction.
constexpr unsigned char UpperCaseBit = 0x08;
constexpr unsigned char LowerCaseBit = 0x10;

unsigned char CaseBits(bool upper, bool lower)
{
    return upper ? UpperCaseBit : lower ? LowerCaseBit : 0;
}

// The data bytes of one sub-record as the encoder writes them: every write
// stays inside the sub-record and the block, and keeps the carried bits.
class FieldWriter {
public:
    FieldWriter(std::vector<unsigned char> &block, int offset, int limit)
        : block(block), fieldsStart(offset + SubRecordHeadSize), limit(limit)
    {
    }

    void Set(int field, unsigned char value, unsigned char carriedMask = 0)
    {
        const int at = fieldsStart + field;
        if (at >= limit)
            return;
        block[at] = static_cast<unsigned char>((block[at] & carriedMask) | (value & ~carriedMask));
    }

private:
    std::vector<unsigned char> &block;
    int fieldsStart;
    int limit;
};

// The data bytes of one found sub-record as the decoder reads them: those
// beyond its own length or the kept block read as 0.
class FieldReader {
public:
    FieldReader(const std::vector<unsigned char> &block, int offset, int unlistedIndex)
        : block(block), fieldsStart(offset + SubRecordHeadSize),
          fieldCount(ByteAt(offset + LengthByte) - SubRecordHeadSize), unlistedIndex(unlistedIndex)
    {
    }

    int operator()(int field) const { return field < fieldCount ? ByteAt(fieldsStart + field) : 0; }

    // A combo box's item index as stored (a whole byte or a group of bits);
    // a value that is no item of its list gives the build's unlisted index.
    int Index(int value, int itemCount) const { return value >= 0 && value < itemCount ? value : unlistedIndex; }

private:
    int ByteAt(int at) const { return at >= 0 && at < static_cast<int>(block.size()) ? block[at] : 0; }

    const std::vector<unsigned char> &block;
    int fieldsStart;
    int fieldCount;
    int unlistedIndex;
};

void WriteSingleRS232(FieldWriter &fields, const SingleRS232Settings &s)
{
    fields.Set(0, BaudRateCodes.Encode(s.baudRate));
    fields.Set(1, Bit(s.twoStopBits, 7) | IndexBits(s.parity, 4, 3) | Bit(s.sevenDataBits, 3) |
                      Bit(!s.ignoreUnknownChars, 2) | Bit(s.beepOnBel, 1) | Bit(!s.checkReceiveErrors, 0));
    fields.Set(2, IndexBits(s.softwareHandshaking, 4, 4) | IndexBits(s.hardwareHandshaking, 0, 4));
    fields.Set(3, ResponseTimeoutCodes.Encode(s.serialResponseTimeout));
    fields.Set(4, IndexBits(s.nixdorfBeepLed, 4, 2) | Bit(s.rtsHigh, 3) | IndexBits(s.retailFormatType, 0, 3), 0xC0);
    fields.Set(5, IntercharacterDelayCodes.Encode(s.intercharacterDelay));
}

void WriteWedge(FieldWriter &fields, const WedgeSettings &s)
{
    fields.Set(0, EncodeIndexByte(s.terminalType));
    fields.Set(1, EncodeIndexByte(s.countryCode));
    fields.Set(2, KeystrokeDelayCodes.Encode(s.keystrokeDelay));
    fields.Set(3,
               Bit(s.functionKeyMapping, 4) | Bit(s.interScanCodeDelay, 3) | Bit(s.makeAndBreak, 2) |
                   Bit(!s.ignoreUnknownChars, 0),
               0xE2);
    fields.Set(6,
               Bit(s.fn1Substitution, 5) | CaseBits(s.convertWedgeData == 0, s.convertWedgeData == 1) |
                   Bit(s.altNumericKeypad, 2) | Bit(s.capsLockOverride, 1) | Bit(s.capsLock, 0),
               0xC0);
}

// How a build codes its USB panel: the device types and countries it
// offers, and whether it has the status handshake (field 4 bit 2; carried
// unchanged by a build without it).
struct USBCoding {
    const CodeTable &types;
    const CodeTable &countries;
    bool statusHandshake;
};
const USBCoding FullUSBCoding{USBTypeCodes, USBCountryCodes, true};
const USBCoding AuxUSBCoding{AuxUSBTypeCodes, AuxUSBCountryCodes, false};

void WriteUSBConfig(FieldWriter &fields, const USBConfigSettings &s, const USBCoding &coding)
{
    fields.Set(0, coding.types.Encode(s.usbType));
    fields.Set(1, coding.countries.Encode(s.countryCode));
    fields.Set(2, KeystrokeDelayCodes.Encode(s.keystrokeDelay));
    fields.Set(3, Bit(s.capsLockOverride, 6) | Bit(!s.ignoreUnknownChars, 0), 0xBE);
    if (coding.statusHandshake)
        fields.Set(4, Bit(!s.statusHandshake, 2) | Bit(s.fn1Substitution, 0), 0xFA);
    else
        fields.Set(4, Bit(s.fn1Substitution, 0), 0xFE);
    fields.Set(5,
               Bit(s.simulatedCapsLock, 6) | Bit(s.functionKeyMapping, 5) |
                   CaseBits(s.convertCase == 1, s.convertCase == 2) | Bit(s.emulateKeypad, 2),
               0x80);
}

void WriteIBM46xx(FieldWriter &fields, const IBM46xxSettings &s)
{
    fields.Set(0, Bit(s.convertToCode39, 5) | IndexBits(s.portAddress, 0, 2), 0xDC);
}

void WriteWandEmulation(FieldWriter &fields, const WandEmulationSettings &s)
{
    fields.Set(0, EncodeIndexByte(s.terminalType));
    fields.Set(1, LeadingMarginCodes.Encode(s.leadingMargin));
    fields.Set(3,
               Bit(s.fullAsciiConversion, 4) | Bit(s.convertToCode39, 2) | Bit(s.wandBarOutLow, 1) |
                   Bit(!s.ignoreUnknownChars, 0),
               0xE8);
}

void WriteAuxRS232(FieldWriter &fields, const AuxRS232Settings &s)
{
    fields.Set(0, AuxBaudRateCodes.Encode(s.baudRate));
    fields.Set(1,
               Bit(s.twoStopBits, 7) | IndexBits(s.parity, 4, 3) | Bit(s.sevenBits, 3) | Bit(!s.checkReceiveErrors, 0),
               0x06);
    fields.Set(2, IndexBits(s.softwareHandshaking, 4, 4) | IndexBits(s.hardwareHandshaking, 0, 4));
    fields.Set(3, ResponseTimeoutCodes.Encode(s.serialResponseTimeout));
    fields.Set(4, Bit(s.rtsHigh, 3), 0xF7);
}

void ReadSingleRS232(const FieldReader &field, SingleRS232Settings &s)
{
    s.baudRate = BaudRateCodes.Decode(field(0));
    s.twoStopBits = IsBitSet(field(1), 7);
    s.parity = field.Index(BitsOf(field(1), 4, 3), Parities);
    s.sevenDataBits = IsBitSet(field(1), 3);
    s.ignoreUnknownChars = !IsBitSet(field(1), 2);
    s.beepOnBel = IsBitSet(field(1), 1);
    s.checkReceiveErrors = !IsBitSet(field(1), 0);
    s.softwareHandshaking = field.Index(BitsOf(field(2), 4, 4), Handshakes);
    s.hardwareHandshaking = field.Index(BitsOf(field(2), 0, 4), Handshakes);
    s.serialResponseTimeout = ResponseTimeoutCodes.Decode(field(3));
    s.nixdorfBeepLed = field.Index(BitsOf(field(4), 4, 2), NixdorfOptions);
    s.rtsHigh = IsBitSet(field(4), 3);
    s.retailFormatType = field.Index(BitsOf(field(4), 0, 3), RetailFormats);
    s.intercharacterDelay = IntercharacterDelayCodes.Decode(field(5));
}

void ReadWedge(const FieldReader &field, WedgeSettings &s)
{
    s.terminalType = field.Index(field(0), WedgeTerminalTypes);
    s.countryCode = field.Index(field(1), WedgeCountries);
    s.keystrokeDelay = KeystrokeDelayCodes.Decode(field(2));
    s.functionKeyMapping = IsBitSet(field(3), 4);
    s.interScanCodeDelay = IsBitSet(field(3), 3);
    s.makeAndBreak = IsBitSet(field(3), 2);
    s.ignoreUnknownChars = !IsBitSet(field(3), 0);
    s.fn1Substitution = IsBitSet(field(6), 5);
    const int caseBits = field(6) & (UpperCaseBit | LowerCaseBit);
    s.convertWedgeData = caseBits == UpperCaseBit ? 0 : caseBits == LowerCaseBit ? 1 : 2;
    s.altNumericKeypad = IsBitSet(field(6), 2);
    s.capsLockOverride = IsBitSet(field(6), 1);
    s.capsLock = IsBitSet(field(6), 0);
}

void ReadUSBConfig(const FieldReader &field, USBConfigSettings &s, const USBCoding &coding)
{
    s.usbType = coding.types.Decode(field(0));
    s.countryCode = coding.countries.Decode(field(1));
    s.keystrokeDelay = KeystrokeDelayCodes.Decode(field(2));
    s.capsLockOverride = IsBitSet(field(3), 6);
    s.ignoreUnknownChars = !IsBitSet(field(3), 0);
    if (coding.statusHandshake)
        s.statusHandshake = !IsBitSet(field(4), 2);
    s.fn1Substitution = IsBitSet(field(4), 0);
    s.simulatedCapsLock = IsBitSet(field(5), 6);
    s.functionKeyMapping = IsBitSet(field(5), 5);
    const int caseBits = field(5) & (UpperCaseBit | LowerCaseBit);
    s.convertCase = caseBits == UpperCaseBit ? 1 : caseBits == LowerCaseBit ? 2 : 0;
    s.emulateKeypad = IsBitSet(field(5), 2);
}

void ReadIBM46xx(const FieldReader &field, IBM46xxSettings &s)
{
    s.convertToCode39 = IsBitSet(field(0), 5);
    s.portAddress = field.Index(BitsOf(field(0), 0, 2), PortAddresses);
}

void ReadWandEmulation(const FieldReader &field, WandEmulationSettings &s)
{
    s.terminalType = field.Index(field(0), WandTerminalTypes);
    s.leadingMargin = LeadingMarginCodes.Decode(field(1));
    s.fullAsciiConversion = IsBitSet(field(3), 4);
    s.convertToCode39 = IsBitSet(field(3), 2);
    s.wandBarOutLow = IsBitSet(field(3), 1);
    s.ignoreUnknownChars = !IsBitSet(field(3), 0);
}

void ReadAuxRS232(const FieldReader &field, AuxRS232Settings &s)
{
    s.baudRate = AuxBaudRateCodes.Decode(field(0));
    s.twoStopBits = IsBitSet(field(1), 7);
    s.parity = field.Index(BitsOf(field(1), 4, 3), Parities);
    s.sevenBits = IsBitSet(field(1), 3);
    s.checkReceiveErrors = !IsBitSet(field(1), 0);
    s.softwareHandshaking = field.Index(BitsOf(field(2), 4, 4), Handshakes);
    s.hardwareHandshaking = field.Index(BitsOf(field(2), 0, 4), Handshakes);
    s.serialResponseTimeout = ResponseTimeoutCodes.Decode(field(3));
    s.rtsHigh = IsBitSet(field(4), 3);
}

// One panel of a build: its sub-record and how its settings are coded.
struct PanelCoding {
    StandardInterfacesTag tag;
    int length;
    bool (*atDefaults)(const StandardInterfacesPanels &);
    void (*write)(FieldWriter &, const StandardInterfacesPanels &);
    void (*read)(const FieldReader &, StandardInterfacesPanels &);
};

const PanelCoding SingleRS232Coding{
    StandardInterfacesTag::MHA, SingleRS232Length,
    [](const StandardInterfacesPanels &p) { return p.singleRS232 == SingleRS232Settings{}; },
    [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteSingleRS232(f, p.singleRS232); },
    [](const FieldReader &f, StandardInterfacesPanels &p) { ReadSingleRS232(f, p.singleRS232); }};
const PanelCoding WedgeCoding{StandardInterfacesTag::XAA, WedgeLength,
                              [](const StandardInterfacesPanels &p) { return p.wedge == WedgeSettings{}; },
                              [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteWedge(f, p.wedge); },
                              [](const FieldReader &f, StandardInterfacesPanels &p) { ReadWedge(f, p.wedge); }};
const PanelCoding FullUSBConfigCoding{
    StandardInterfacesTag::XUA, USBConfigLength,
    [](const StandardInterfacesPanels &p) { return p.usbConfig == USBConfigSettings{}; },
    [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteUSBConfig(f, p.usbConfig, FullUSBCoding); },
    [](const FieldReader &f, StandardInterfacesPanels &p) { ReadUSBConfig(f, p.usbConfig, FullUSBCoding); }};
// Without a status handshake its setting is no part of the panel's defaults.
const PanelCoding AuxUSBConfigCoding{
    StandardInterfacesTag::XUA, USBConfigLength,
    [](const StandardInterfacesPanels &p) {
        USBConfigSettings settings = p.usbConfig;
        settings.statusHandshake = USBConfigSettings{}.statusHandshake;
        return settings == USBConfigSettings{};
    },
    [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteUSBConfig(f, p.usbConfig, AuxUSBCoding); },
    [](const FieldReader &f, StandardInterfacesPanels &p) { ReadUSBConfig(f, p.usbConfig, AuxUSBCoding); }};
const PanelCoding IBM46xxCoding{StandardInterfacesTag::XPA, IBM46xxLength,
                                [](const StandardInterfacesPanels &p) { return p.ibm46xx == IBM46xxSettings{}; },
                                [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteIBM46xx(f, p.ibm46xx); },
                                [](const FieldReader &f, StandardInterfacesPanels &p) { ReadIBM46xx(f, p.ibm46xx); }};
const PanelCoding WandEmulationCoding{
    StandardInterfacesTag::XGA, WandEmulationLength,
    [](const StandardInterfacesPanels &p) { return p.wandEmulation == WandEmulationSettings{}; },
    [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteWandEmulation(f, p.wandEmulation); },
    [](const FieldReader &f, StandardInterfacesPanels &p) { ReadWandEmulation(f, p.wandEmulation); }};
const PanelCoding AuxRS232Coding{
    StandardInterfacesTag::ASP, AuxRS232Length,
    [](const StandardInterfacesPanels &p) { return p.auxRS232 == AuxRS232Settings{}; },
    [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteAuxRS232(f, p.auxRS232); },
    [](const FieldReader &f, StandardInterfacesPanels &p) { ReadAuxRS232(f, p.auxRS232); }};

} // namespace

// The panels in the order the encoder writes them.
struct StandardInterfacesLayout {
    std::array<const PanelCoding *, 5> panels;
};

const StandardInterfacesLayout FullBuildStandardInterfaces{
    {&SingleRS232Coding, &WedgeCoding, &FullUSBConfigCoding, &IBM46xxCoding, &WandEmulationCoding}};
const StandardInterfacesLayout AuxiliaryPortStandardInterfaces{
    {&SingleRS232Coding, &WedgeCoding, &AuxUSBConfigCoding, &IBM46xxCoding, &AuxRS232Coding}};

const char *StandardInterfacesTagText(StandardInterfacesTag tag)
{
    return TagTexts[TagIndex(tag)];
}

bool StandardInterfacesCodec::CodesPanel(StandardInterfacesTag tag) const
{
    for (const PanelCoding *panel : layout->panels)
        if (panel->tag == tag)
            return true;
    return false;
}

int StandardInterfacesCodec::KeptByte(int offset) const
{
    return offset >= 0 && offset < static_cast<int>(kept.size()) ? kept[offset] : 0;
}

int StandardInterfacesCodec::End() const
{
    int end = FirstSubRecord;
    for (int offset : walked)
        end = std::max(end, offset + KeptByte(offset + LengthByte));
    return end;
}

StandardInterfacesPanels StandardInterfacesCodec::Decode(const unsigned char *image, int imageLength, int position)
{
    const int available = image && position >= 0 && position < imageLength ? imageLength - position : 0;
    const unsigned char *block = available > 0 ? image + position : nullptr;
    // The head as far as the image holds it; what is missing reads as 0.
    std::uint8_t head[HeadSize] = {};
    std::copy_n(block, std::min(available, HeadSize), head);
    const int total = HeadSize + static_cast<int>(ReadWord(head + ArrayLengthAt));
    // A block that runs past the image is read as far as the image goes.
    const int blockSize = std::min(total, available);

    decoded = true;
    // The payload length is one byte wherever the block goes next.
    decodedPayloadLength = std::clamp(blockSize - HeadSize, 0, 255);
    offsets.fill(0);
    walked.clear();
    kept.assign(block, block + std::max(0, blockSize));
    const int count = KeptByte(CountOffset);

    // The walk steps by each sub-record's length byte, at most count times
    // and only while a whole sub-record head lies inside the block; the
    // first sub-record of a tag is the one.
    int at = FirstSubRecord;
    for (int step = 0; step < count && at + SubRecordHeadSize <= blockSize; ++step) {
        walked.push_back(at);
        for (int tag = 0; tag < static_cast<int>(StandardInterfacesTag::Count); ++tag)
            if (offsets[tag] == 0 && std::memcmp(&kept[at], TagTexts[tag], 3) == 0)
                offsets[tag] = at;
        at += kept[at + LengthByte];
    }

    StandardInterfacesPanels panels;
    for (const PanelCoding *panel : layout->panels)
        if (const int offset = Offset(panel->tag))
            panel->read(FieldReader(kept, offset, unlistedIndex), panels);
    return panels;
}

int StandardInterfacesCodec::Encode(const StandardInterfacesPanels &panels, int payloadLength, unsigned char *image,
                                    int imageLength, int position) const
{
    const int length = std::max(0, payloadLength);
    const int blockSize = HeadSize + length;
    std::vector<unsigned char> block(blockSize, 0);
    if (decoded)
        std::copy_n(kept.begin(), std::min(blockSize, static_cast<int>(kept.size())), block.begin());

    block[0] = BlockNumberHigh;
    block[1] = BlockNumberLow;
    // The payload length comes from one byte of the Capabilities reply; the
    // length field's high byte stays 0.
    block[ArrayLengthAt] = static_cast<unsigned char>(length);
    block[ArrayLengthAt + 1] = 0;
    block[4] = 0;
    block[5] = 0;

    // Every kept sub-record, known or not, counts while its head lies
    // inside this block; new ones are counted as they are placed.
    auto keptHeadInside = [&](int offset) { return offset != 0 && offset + SubRecordHeadSize <= blockSize; };
    int count = 0;
    for (int offset : walked)
        if (keptHeadInside(offset))
            ++count;

    int end = End();
    // A new sub-record goes where the decoder's walk comes next: after the
    // last sub-record it met. One shorter than its own head leaves the walk
    // in place or inside that head: a new one there would overwrite the
    // head, and the next decode would walk elsewhere.
    const bool walkGoesOn = walked.empty() || KeptByte(walked.back() + LengthByte) >= SubRecordHeadSize;
    for (const PanelCoding *entry : layout->panels) {
        int offset = Offset(entry->tag);
        int limit = 0;
        if (offset != 0) {
            // Written where the decoded block had it, within its own length.
            if (!keptHeadInside(offset))
                continue;
            limit = std::min(blockSize, offset + block[offset + LengthByte]);
        } else {
            if (entry->atDefaults(panels) || !walkGoesOn)
                continue;
            if (end + entry->length > blockSize)
                continue;
            offset = end;
            end += entry->length;
            limit = offset + entry->length;
            std::memcpy(&block[offset], TagTexts[TagIndex(entry->tag)], 3);
            block[offset + 3] = 0;
            block[offset + LengthByte] = static_cast<unsigned char>(entry->length);
            // A new sub-record carries nothing: its data bytes start at 0.
            std::fill(block.begin() + offset + SubRecordHeadSize, block.begin() + limit, 0);
            ++count;
        }
        FieldWriter fields(block, offset, limit);
        entry->write(fields, panels);
    }

    if (CountOffset < blockSize)
        block[CountOffset] = static_cast<unsigned char>(count);
    if (CountOffset + 1 < blockSize)
        block[CountOffset + 1] = 0;

    if (image && position >= 0 && position < imageLength)
        std::copy_n(block.begin(), std::min(blockSize, imageLength - position), image + position);
    return position + blockSize;
}
