#pragma once

#include "records/core/ImageRecords.h"

#include <array>
#include <vector>

// The Standard Interfaces block (array record 0x2087) and the settings of
// the five host-interface panels it carries. The panels are plain values
// here, so that the byte layout can be worked on without a window;
// StandardInterfacesPanels moves them to and from the controls.

// A combo box without a selected item.
constexpr int NoSelection = -1;
// What the decoder selects for a combo box whose byte is no item of its
// list: nothing, so that the screen does not show a value the scanner does
// not hold, or the list's first item. A build's table names its choice.
constexpr int UnlistedIsNoSelection = NoSelection;
constexpr int UnlistedIsFirstItem = 0;

// "MHA". Radio pairs are held as the button the coding looks at.
struct SingleRS232Settings {
    int baudRate = 4; // "9600 Baud"
    int parity = 0;
    int hardwareHandshaking = 0;
    int softwareHandshaking = 0;
    int serialResponseTimeout = 0;
    int retailFormatType = 0;
    int intercharacterDelay = 0;
    int nixdorfBeepLed = 0;
    bool twoStopBits = false;
    bool sevenDataBits = false;
    bool rtsHigh = false;
    bool beepOnBel = false;
    bool checkReceiveErrors = true;
    bool ignoreUnknownChars = true;
    bool operator==(const SingleRS232Settings &) const = default;
};

// "XAA".
struct WedgeSettings {
    int terminalType = 0;
    int countryCode = 0;
    int keystrokeDelay = 0;
    int convertWedgeData = 2; // "Do Not Convert Wedge Data"
    bool makeAndBreak = true; // "Both"; false is "Make Only"
    bool ignoreUnknownChars = true;
    bool interScanCodeDelay = false;
    bool altNumericKeypad = false;
    bool capsLockOverride = false;
    bool capsLock = false;
    bool functionKeyMapping = false;
    bool fn1Substitution = false;
    bool operator==(const WedgeSettings &) const = default;
};

// "XUA".
struct USBConfigSettings {
    int usbType = 0;
    int countryCode = 0;
    int keystrokeDelay = 0;
    int convertCase = 0;
    bool ignoreUnknownChars = true;
    bool statusHandshake = true;
    bool capsLockOverride = false;
    bool emulateKeypad = false;
    bool fn1Substitution = false;
    bool functionKeyMapping = false;
    bool simulatedCapsLock = false;
    bool operator==(const USBConfigSettings &) const = default;
};

// "XPA".
struct IBM46xxSettings {
    int portAddress = 0;
    bool convertToCode39 = false;
    bool operator==(const IBM46xxSettings &) const = default;
};

// "XGA".
struct WandEmulationSettings {
    int terminalType = 0;
    int leadingMargin = 0;      // "80 ms"
    bool wandBarOutLow = false; // "High"
    bool ignoreUnknownChars = true;
    bool convertToCode39 = false;
    bool fullAsciiConversion = false;
    bool operator==(const WandEmulationSettings &) const = default;
};

// "ASP", the auxiliary RS232 port. Radio pairs as the button the coding
// looks at.
struct AuxRS232Settings {
    int baudRate = 3; // "9600 Baud"
    int parity = 0;
    int serialResponseTimeout = 0; // "2 Sec"
    int hardwareHandshaking = 0;
    int softwareHandshaking = 0;
    bool twoStopBits = false;
    bool sevenBits = false; // "8 bits" selected
    bool rtsHigh = false;
    bool checkReceiveErrors = true;
    bool operator==(const AuxRS232Settings &) const = default;
};

// Default-constructed, every panel stands at its defaults. A build carries
// one of the two fifth panels, Wand Emulation or the auxiliary RS232 port;
// the other stays at its defaults and is never coded.
struct StandardInterfacesPanels {
    SingleRS232Settings singleRS232;
    WedgeSettings wedge;
    USBConfigSettings usbConfig;
    IBM46xxSettings ibm46xx;
    WandEmulationSettings wandEmulation;
    AuxRS232Settings auxRS232;
    bool operator==(const StandardInterfacesPanels &) const = default;
};

// The sub-records the codec can tell, in the order of its offset table.
enum class StandardInterfacesTag { XSA, SSI, MHA, XAA, XUA, XPA, XGA, ASP, Count };

// Which panels a build carries and how each is coded: the sub-record table
// of one build. The full build's fifth panel is Wand Emulation ("XGA") and
// its USB panel has eight device types and a status handshake; the
// auxiliary-port build has the auxiliary RS232 port ("ASP") instead, four
// USB device types, twelve countries and no status handshake.
struct StandardInterfacesLayout;
extern const StandardInterfacesLayout FullBuildStandardInterfaces;
extern const StandardInterfacesLayout AuxiliaryPortStandardInterfaces;

// The three-letter text of a tag.
const char *StandardInterfacesTagText(StandardInterfacesTag tag);

// The encoder and decoder with the state they carry from the last decoded
// block: a block read from a file or a scanner is written back with every
// byte the panels do not own, and with its sub-records where they were.
// Sub-records of tags this build does not know (another firmware's, the
// other build's fifth panel) are carried and counted like "XSA" and "SSI",
// so a block survives a decode and an encode byte for byte.
class StandardInterfacesCodec {
public:
    static constexpr int HeadSize = static_cast<int>(ArrayRecordHeadSize);

    // unlistedIndex: UnlistedIsNoSelection or UnlistedIsFirstItem, the item
    // a decoded byte that is no item of its combo box's list selects. No
    // selection is written as all ones in its field, which reads back as no
    // selection again.
    StandardInterfacesCodec(const StandardInterfacesLayout &layout, int unlistedIndex)
        : layout(&layout), unlistedIndex(unlistedIndex)
    {
    }

    // Whether the layout codes the tag's panel (XSA and SSI are no panel).
    bool CodesPanel(StandardInterfacesTag tag) const;

    // Writes the HeadSize + payloadLength bytes of the block at
    // image[position] and returns the position after them. Nothing is
    // written outside the image; a new sub-record that does not fit wholly
    // into the block is left out and not counted.
    int Encode(const StandardInterfacesPanels &panels, int payloadLength, unsigned char *image, int imageLength,
               int position) const;

    // Reads the block at image[position], never past imageLength, keeps it
    // and returns the panels it carries; a panel without a sub-record comes
    // back at its defaults.
    StandardInterfacesPanels Decode(const unsigned char *image, int imageLength, int position);

    // The end of the used part of the kept block, from its first byte: after
    // the last sub-record the walk met, known or not.
    int End() const;

    bool Decoded() const { return decoded; }
    // Payload length of the last decoded block, 0 before any decode.
    int DecodedPayloadLength() const { return decoded ? decodedPayloadLength : 0; }
    // Offset of the tag's sub-record in the kept block, 0 when it has none.
    int Offset(StandardInterfacesTag tag) const { return offsets[static_cast<int>(tag)]; }
    // Every byte of the last decoded block that the image held.
    const std::vector<unsigned char> &Kept() const { return kept; }

private:
    int KeptByte(int offset) const;

    const StandardInterfacesLayout *layout;
    int unlistedIndex;
    bool decoded = false;
    int decodedPayloadLength = 0;
    std::vector<unsigned char> kept;
    std::array<int, static_cast<int>(StandardInterfacesTag::Count)> offsets{};
    // Offsets of the sub-records the decoder's walk met, in walk order (a
    // sub-record of length 0 keeps the walk in place and comes again).
    std::vector<int> walked;
};
