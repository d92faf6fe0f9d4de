#include "files/core/StandardInterfaces.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Block head: number 0x2087 high byte first, payload length, array offset.
constexpr unsigned char BlockNumberHigh = 0x20;
constexpr unsigned char BlockNumberLow = 0x87;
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

const char *const TagTexts[] = {"XSA", "SSI", "MHA", "XAA", "XUA", "XPA", "XGA"};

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
// "North American" is 0, the Windows layouts follow from 9.
const CodeTable USBCountryCodes{{0, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 0};
const CodeTable LeadingMarginCodes{{80, 140, 200}, 0};

constexpr int WedgeTerminalTypes = 4;
constexpr int WedgeCountries = 11;
constexpr int Parities = 5;
constexpr int Handshakes = 5;
constexpr int NixdorfOptions = 3;
constexpr int RetailFormats = 7;
constexpr int PortAddresses = 4;
constexpr int WandTerminalTypes = 3;

// An index stored as a whole byte: no selection goes out as 0xFF, and a byte
// that is no item comes back as no selection.
unsigned char EncodeIndexByte(int index)
{
    return static_cast<unsigned char>(index);
}

int DecodeIndex(int value, int itemCount)
{
    return value >= 0 && value < itemCount ? value : NoSelection;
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

void WriteUSBConfig(FieldWriter &fields, const USBConfigSettings &s)
{
    fields.Set(0, USBTypeCodes.Encode(s.usbType));
    fields.Set(1, USBCountryCodes.Encode(s.countryCode));
    fields.Set(2, KeystrokeDelayCodes.Encode(s.keystrokeDelay));
    fields.Set(3, Bit(s.capsLockOverride, 6) | Bit(!s.ignoreUnknownChars, 0), 0xBE);
    fields.Set(4, Bit(!s.statusHandshake, 2) | Bit(s.fn1Substitution, 0), 0xFA);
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

} // namespace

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
    auto headByte = [&](int offset) { return offset < available ? block[offset] : 0; };
    const int total = HeadSize + headByte(2) + 256 * headByte(3);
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

    // Data bytes of a found sub-record; those beyond its own length or the
    // kept block read as 0.
    auto fieldsOf = [this](StandardInterfacesTag tag) {
        const int offset = offsets[TagIndex(tag)];
        const int length = KeptByte(offset + LengthByte);
        return [this, offset, length](int field) {
            return SubRecordHeadSize + field < length ? KeptByte(offset + SubRecordHeadSize + field) : 0;
        };
    };

    StandardInterfacesPanels panels;
    if (Offset(StandardInterfacesTag::XGA)) {
        const auto field = fieldsOf(StandardInterfacesTag::XGA);
        WandEmulationSettings &s = panels.wandEmulation;
        s.terminalType = DecodeIndex(field(0), WandTerminalTypes);
        s.leadingMargin = LeadingMarginCodes.Decode(field(1));
        s.fullAsciiConversion = IsBitSet(field(3), 4);
        s.convertToCode39 = IsBitSet(field(3), 2);
        s.wandBarOutLow = IsBitSet(field(3), 1);
        s.ignoreUnknownChars = !IsBitSet(field(3), 0);
    }
    if (Offset(StandardInterfacesTag::MHA)) {
        const auto field = fieldsOf(StandardInterfacesTag::MHA);
        SingleRS232Settings &s = panels.singleRS232;
        s.baudRate = BaudRateCodes.Decode(field(0));
        s.twoStopBits = IsBitSet(field(1), 7);
        s.parity = DecodeIndex(BitsOf(field(1), 4, 3), Parities);
        s.sevenDataBits = IsBitSet(field(1), 3);
        s.ignoreUnknownChars = !IsBitSet(field(1), 2);
        s.beepOnBel = IsBitSet(field(1), 1);
        s.checkReceiveErrors = !IsBitSet(field(1), 0);
        s.softwareHandshaking = DecodeIndex(BitsOf(field(2), 4, 4), Handshakes);
        s.hardwareHandshaking = DecodeIndex(BitsOf(field(2), 0, 4), Handshakes);
        s.serialResponseTimeout = ResponseTimeoutCodes.Decode(field(3));
        s.nixdorfBeepLed = DecodeIndex(BitsOf(field(4), 4, 2), NixdorfOptions);
        s.rtsHigh = IsBitSet(field(4), 3);
        s.retailFormatType = DecodeIndex(BitsOf(field(4), 0, 3), RetailFormats);
        s.intercharacterDelay = IntercharacterDelayCodes.Decode(field(5));
    }
    if (Offset(StandardInterfacesTag::XAA)) {
        const auto field = fieldsOf(StandardInterfacesTag::XAA);
        WedgeSettings &s = panels.wedge;
        s.terminalType = DecodeIndex(field(0), WedgeTerminalTypes);
        s.countryCode = DecodeIndex(field(1), WedgeCountries);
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
    if (Offset(StandardInterfacesTag::XUA)) {
        const auto field = fieldsOf(StandardInterfacesTag::XUA);
        USBConfigSettings &s = panels.usbConfig;
        s.usbType = USBTypeCodes.Decode(field(0));
        s.countryCode = USBCountryCodes.Decode(field(1));
        s.keystrokeDelay = KeystrokeDelayCodes.Decode(field(2));
        s.capsLockOverride = IsBitSet(field(3), 6);
        s.ignoreUnknownChars = !IsBitSet(field(3), 0);
        s.statusHandshake = !IsBitSet(field(4), 2);
        s.fn1Substitution = IsBitSet(field(4), 0);
        s.simulatedCapsLock = IsBitSet(field(5), 6);
        s.functionKeyMapping = IsBitSet(field(5), 5);
        const int caseBits = field(5) & (UpperCaseBit | LowerCaseBit);
        s.convertCase = caseBits == UpperCaseBit ? 1 : caseBits == LowerCaseBit ? 2 : 0;
        s.emulateKeypad = IsBitSet(field(5), 2);
    }
    if (Offset(StandardInterfacesTag::XPA)) {
        const auto field = fieldsOf(StandardInterfacesTag::XPA);
        IBM46xxSettings &s = panels.ibm46xx;
        s.convertToCode39 = IsBitSet(field(0), 5);
        s.portAddress = DecodeIndex(BitsOf(field(0), 0, 2), PortAddresses);
    }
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
    block[2] = static_cast<unsigned char>(length);
    block[3] = 0;
    block[4] = 0;
    block[5] = 0;

    // Every kept sub-record, known or not, counts while its head lies
    // inside this block; new ones are counted as they are placed.
    auto keptHeadInside = [&](int offset) { return offset != 0 && offset + SubRecordHeadSize <= blockSize; };
    int count = 0;
    for (int offset : walked)
        if (keptHeadInside(offset))
            ++count;

    struct PanelEntry {
        StandardInterfacesTag tag;
        int length;
        bool atDefaults;
        void (*write)(FieldWriter &, const StandardInterfacesPanels &);
    };
    const PanelEntry entries[] = {
        {StandardInterfacesTag::MHA, SingleRS232Length, panels.singleRS232 == SingleRS232Settings{},
         [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteSingleRS232(f, p.singleRS232); }},
        {StandardInterfacesTag::XAA, WedgeLength, panels.wedge == WedgeSettings{},
         [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteWedge(f, p.wedge); }},
        {StandardInterfacesTag::XUA, USBConfigLength, panels.usbConfig == USBConfigSettings{},
         [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteUSBConfig(f, p.usbConfig); }},
        {StandardInterfacesTag::XPA, IBM46xxLength, panels.ibm46xx == IBM46xxSettings{},
         [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteIBM46xx(f, p.ibm46xx); }},
        {StandardInterfacesTag::XGA, WandEmulationLength, panels.wandEmulation == WandEmulationSettings{},
         [](FieldWriter &f, const StandardInterfacesPanels &p) { WriteWandEmulation(f, p.wandEmulation); }},
    };

    int end = End();
    for (const PanelEntry &entry : entries) {
        int offset = Offset(entry.tag);
        int limit = 0;
        if (offset != 0) {
            // Written where the decoded block had it, within its own length.
            if (!keptHeadInside(offset))
                continue;
            limit = std::min(blockSize, offset + block[offset + LengthByte]);
        } else {
            if (entry.atDefaults)
                continue;
            if (end + entry.length > blockSize)
                continue;
            offset = end;
            end += entry.length;
            limit = offset + entry.length;
            std::memcpy(&block[offset], TagTexts[TagIndex(entry.tag)], 3);
            block[offset + 3] = 0;
            block[offset + LengthByte] = static_cast<unsigned char>(entry.length);
            // A new sub-record carries nothing: its data bytes start at 0.
            std::fill(block.begin() + offset + SubRecordHeadSize, block.begin() + limit, 0);
            ++count;
        }
        FieldWriter fields(block, offset, limit);
        entry.write(fields, panels);
    }

    if (CountOffset < blockSize)
        block[CountOffset] = static_cast<unsigned char>(count);
    if (CountOffset + 1 < blockSize)
        block[CountOffset + 1] = 0;

    if (image && position >= 0 && position < imageLength)
        std::copy_n(block.begin(), std::min(blockSize, imageLength - position), image + position);
    return position + blockSize;
}
