#include "files/core/StandardInterfaces.h"

#include "StandardInterfacesCodecFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class StandardInterfacesCodecTest : public StandardInterfacesCodecFixture {
protected:
    StandardInterfacesCodecTest() : StandardInterfacesCodecFixture(FullBuildStandardInterfaces, UnlistedIsNoSelection)
    {
    }
};

TEST_F(StandardInterfacesCodecTest, AllPanelsAtDefaultsAndNothingDecoded)
{
    // Count 0, a zero byte and zeros.
    int end = 0;
    const Bytes image = Encode(StandardInterfacesPanels{}, 80, &end);
    EXPECT_EQ(image, Block(80, 0, {}));
    EXPECT_EQ(end, 86);
    EXPECT_EQ(codec.End(), 8);
    EXPECT_FALSE(codec.Decoded());
}

TEST_F(StandardInterfacesCodecTest, ZeroLengthIsTheHeadAlone)
{
    StandardInterfacesPanels panels;
    panels.singleRS232.baudRate = 5;
    panels.wedge.capsLock = true;
    Bytes image(10, 0xEE);
    const int end = codec.Encode(panels, 0, image.data(), 10, 2);
    EXPECT_EQ(end, 8);
    EXPECT_EQ(image, (Bytes{0xEE, 0xEE, 0x20, 0x87, 0x00, 0x00, 0x00, 0x00, 0xEE, 0xEE}));
    // Decoding such a block sets every panel to its defaults.
    EXPECT_EQ(Decode(Block(0, 0, {})), StandardInterfacesPanels{});
    EXPECT_TRUE(codec.Decoded());
}

TEST_F(StandardInterfacesCodecTest, OnlyTheBaudRateChanged)
{
    // The worked example: "19200 Baud", nothing decoded, L = 80.
    StandardInterfacesPanels panels;
    panels.singleRS232.baudRate = 5;
    const Bytes image = Encode(panels, 80);
    EXPECT_EQ(image[6], 1);
    EXPECT_EQ(Bytes(image.begin() + 8, image.begin() + 21),
              (Bytes{'M', 'H', 'A', 0x00, 13, 7, 0x00, 0x00, 20, 0x00, 0, 0x00, 0x00}));
    EXPECT_EQ(image, Block(80, 1, {SubRecord("MHA", {7, 0x00, 0x00, 20, 0x00, 0, 0x00, 0x00})}));
}

// One setting away from its default: the sub-record that the encoder writes
// for it alone and the byte that setting puts into one of its fields.
struct FieldCase {
    const char *name;
    std::function<void(StandardInterfacesPanels &)> change;
    const char *tag;
    int field;
    unsigned char expected;
};

// Expected bytes from the field-coding tables of each panel; every other
// field keeps its panel's default byte.
const FieldCase FieldCases[] = {
    // "MHA" field 0: baud index 0->3, 4->0, 5->7, 8->10.
    {"baud 600", [](auto &p) { p.singleRS232.baudRate = 0; }, "MHA", 0, 3},
    {"baud 4800", [](auto &p) { p.singleRS232.baudRate = 3; }, "MHA", 0, 6},
    {"baud 19200", [](auto &p) { p.singleRS232.baudRate = 5; }, "MHA", 0, 7},
    {"baud 115200", [](auto &p) { p.singleRS232.baudRate = 8; }, "MHA", 0, 10},
    // "MHA" field 1: bit 7 "2 bits", bits 4-6 parity, bit 3 not "8 bits",
    // bit 2 not "Ignore Unknown Chars", bit 1 "Beep on Bel", bit 0 not
    // "Check Receive Errors".
    {"2 stop bits", [](auto &p) { p.singleRS232.twoStopBits = true; }, "MHA", 1, 0x80},
    {"parity Even", [](auto &p) { p.singleRS232.parity = 1; }, "MHA", 1, 0x10},
    {"parity Space", [](auto &p) { p.singleRS232.parity = 4; }, "MHA", 1, 0x40},
    {"7 data bits", [](auto &p) { p.singleRS232.sevenDataBits = true; }, "MHA", 1, 0x08},
    {"RS232 unknown chars", [](auto &p) { p.singleRS232.ignoreUnknownChars = false; }, "MHA", 1, 0x04},
    {"beep on bel", [](auto &p) { p.singleRS232.beepOnBel = true; }, "MHA", 1, 0x02},
    {"receive errors", [](auto &p) { p.singleRS232.checkReceiveErrors = false; }, "MHA", 1, 0x01},
    // "MHA" field 2: software handshaking bits 4-7, hardware bits 0-3.
    {"XON/XOFF", [](auto &p) { p.singleRS232.softwareHandshaking = 4; }, "MHA", 2, 0x40},
    {"RTS/CTS Option 2", [](auto &p) { p.singleRS232.hardwareHandshaking = 3; }, "MHA", 2, 0x03},
    // "MHA" field 3: tenths of a second.
    {"time-out 2.5 s", [](auto &p) { p.singleRS232.serialResponseTimeout = 1; }, "MHA", 3, 25},
    {"time-out 9.9 s", [](auto &p) { p.singleRS232.serialResponseTimeout = 4; }, "MHA", 3, 99},
    // "MHA" field 4: Nixdorf bits 4-5, bit 3 not "Low", retail format 0-2.
    {"Nixdorf CTS pulse", [](auto &p) { p.singleRS232.nixdorfBeepLed = 2; }, "MHA", 4, 0x20},
    {"RTS high", [](auto &p) { p.singleRS232.rtsHigh = true; }, "MHA", 4, 0x08},
    {"Omron", [](auto &p) { p.singleRS232.retailFormatType = 6; }, "MHA", 4, 0x06},
    // "MHA" field 5: milliseconds.
    {"delay 75 ms", [](auto &p) { p.singleRS232.intercharacterDelay = 3; }, "MHA", 5, 75},
    {"delay 99 ms", [](auto &p) { p.singleRS232.intercharacterDelay = 4; }, "MHA", 5, 99},

    // "XAA" fields 0 to 2: terminal and country indexes, delay in ms.
    {"wedge PS2", [](auto &p) { p.wedge.terminalType = 3; }, "XAA", 0, 3},
    {"wedge French Canadian 2000", [](auto &p) { p.wedge.countryCode = 10; }, "XAA", 1, 10},
    {"wedge delay 20 ms", [](auto &p) { p.wedge.keystrokeDelay = 1; }, "XAA", 2, 20},
    {"wedge delay 40 ms", [](auto &p) { p.wedge.keystrokeDelay = 2; }, "XAA", 2, 40},
    // "XAA" field 3: bit 4 key mapping, bit 3 scan code delay, bit 2 "Both",
    // bit 0 not "Ignore Unknown Chars"; "Both" is the default.
    {"wedge key mapping", [](auto &p) { p.wedge.functionKeyMapping = true; }, "XAA", 3, 0x14},
    {"wedge scan code delay", [](auto &p) { p.wedge.interScanCodeDelay = true; }, "XAA", 3, 0x0C},
    {"wedge make only", [](auto &p) { p.wedge.makeAndBreak = false; }, "XAA", 3, 0x00},
    {"wedge unknown chars", [](auto &p) { p.wedge.ignoreUnknownChars = false; }, "XAA", 3, 0x05},
    // "XAA" field 6: bit 5 FN1, bits 3-4 case, bit 2 keypad, bit 1 caps lock
    // override, bit 0 caps lock.
    {"wedge FN1", [](auto &p) { p.wedge.fn1Substitution = true; }, "XAA", 6, 0x20},
    {"wedge upper case", [](auto &p) { p.wedge.convertWedgeData = 0; }, "XAA", 6, 0x08},
    {"wedge lower case", [](auto &p) { p.wedge.convertWedgeData = 1; }, "XAA", 6, 0x10},
    {"wedge keypad", [](auto &p) { p.wedge.altNumericKeypad = true; }, "XAA", 6, 0x04},
    {"wedge caps lock override", [](auto &p) { p.wedge.capsLockOverride = true; }, "XAA", 6, 0x02},
    {"wedge caps lock", [](auto &p) { p.wedge.capsLock = true; }, "XAA", 6, 0x01},

    // "XUA" field 0: type codes 0, 1, 2, 3, 5, 8, 9, 10.
    {"USB COM port", [](auto &p) { p.usbConfig.usbType = 4; }, "XUA", 0, 5},
    {"USB OPOS", [](auto &p) { p.usbConfig.usbType = 5; }, "XUA", 0, 8},
    {"USB VELTA without", [](auto &p) { p.usbConfig.usbType = 7; }, "XUA", 0, 10},
    // "XUA" field 1: index k -> k + 8.
    {"USB Windows French", [](auto &p) { p.usbConfig.countryCode = 1; }, "XUA", 1, 9},
    {"USB Portuguese", [](auto &p) { p.usbConfig.countryCode = 10; }, "XUA", 1, 18},
    {"USB delay 40 ms", [](auto &p) { p.usbConfig.keystrokeDelay = 2; }, "XUA", 2, 40},
    // "XUA" fields 3 to 5.
    {"USB caps lock override", [](auto &p) { p.usbConfig.capsLockOverride = true; }, "XUA", 3, 0x40},
    {"USB unknown chars", [](auto &p) { p.usbConfig.ignoreUnknownChars = false; }, "XUA", 3, 0x01},
    {"USB no handshake", [](auto &p) { p.usbConfig.statusHandshake = false; }, "XUA", 4, 0x04},
    {"USB FN1", [](auto &p) { p.usbConfig.fn1Substitution = true; }, "XUA", 4, 0x01},
    {"USB simulated caps", [](auto &p) { p.usbConfig.simulatedCapsLock = true; }, "XUA", 5, 0x40},
    {"USB key mapping", [](auto &p) { p.usbConfig.functionKeyMapping = true; }, "XUA", 5, 0x20},
    {"USB upper case", [](auto &p) { p.usbConfig.convertCase = 1; }, "XUA", 5, 0x08},
    {"USB lower case", [](auto &p) { p.usbConfig.convertCase = 2; }, "XUA", 5, 0x10},
    {"USB keypad", [](auto &p) { p.usbConfig.emulateKeypad = true; }, "XUA", 5, 0x04},

    // "XPA" field 0: bit 5 Code 39, bits 0-1 port address.
    {"46xx code 39", [](auto &p) { p.ibm46xx.convertToCode39 = true; }, "XPA", 0, 0x20},
    {"46xx port 17", [](auto &p) { p.ibm46xx.portAddress = 3; }, "XPA", 0, 0x03},

    // "XGA" field 0 index, field 1 margin in ms, field 3 flags.
    {"wand Dravon", [](auto &p) { p.wandEmulation.terminalType = 2; }, "XGA", 0, 2},
    {"wand margin 140", [](auto &p) { p.wandEmulation.leadingMargin = 1; }, "XGA", 1, 140},
    {"wand margin 200", [](auto &p) { p.wandEmulation.leadingMargin = 2; }, "XGA", 1, 200},
    {"wand full ASCII", [](auto &p) { p.wandEmulation.fullAsciiConversion = true; }, "XGA", 3, 0x10},
    {"wand code 39", [](auto &p) { p.wandEmulation.convertToCode39 = true; }, "XGA", 3, 0x04},
    {"wand bar out low", [](auto &p) { p.wandEmulation.wandBarOutLow = true; }, "XGA", 3, 0x02},
    {"wand unknown chars", [](auto &p) { p.wandEmulation.ignoreUnknownChars = false; }, "XGA", 3, 0x01},
};

TEST_F(StandardInterfacesCodecTest, EachSettingInItsField)
{
    for (const FieldCase &row : FieldCases) {
        StandardInterfacesCodec fresh{FullBuildStandardInterfaces, UnlistedIsNoSelection};
        StandardInterfacesPanels panels;
        row.change(panels);
        Bytes image(86, 0xEE);
        fresh.Encode(panels, 80, image.data(), 86, 0);
        Bytes fields = DefaultFields(row.tag);
        fields[row.field] = row.expected;
        EXPECT_EQ(image, Block(80, 1, {SubRecord(row.tag, fields)})) << row.name;
        // And the block reads back as the same settings.
        GuardedBytes guarded(image);
        EXPECT_EQ(fresh.Decode(guarded.Data(), guarded.Size(), 0), panels) << row.name;
    }
}

// One byte of one sub-record, the rest at its defaults: the setting that
// the decoder reads from it.
struct DecodeCase {
    const char *name;
    const char *tag;
    int field;
    unsigned char byte;
    std::function<int(const StandardInterfacesPanels &)> setting;
    int expected;
};

// Expected values from the decoding side of the coding tables and their
// "any other" rows; bytes that are no item index are UnlistedCases.
const DecodeCase DecodeCases[] = {
    {"baud 0 is 9600", "MHA", 0, 0, [](auto &p) { return p.singleRS232.baudRate; }, 4},
    {"baud 3 is 600", "MHA", 0, 3, [](auto &p) { return p.singleRS232.baudRate; }, 0},
    {"baud 10 is 115200", "MHA", 0, 10, [](auto &p) { return p.singleRS232.baudRate; }, 8},
    {"unknown baud 1", "MHA", 0, 1, [](auto &p) { return p.singleRS232.baudRate; }, 4},
    {"unknown baud 2", "MHA", 0, 2, [](auto &p) { return p.singleRS232.baudRate; }, 4},
    {"unknown baud 0xFF", "MHA", 0, 0xFF, [](auto &p) { return p.singleRS232.baudRate; }, 4},
    {"parity Mark", "MHA", 1, 0x30, [](auto &p) { return p.singleRS232.parity; }, 3},
    {"hardware handshake 4", "MHA", 2, 0x04, [](auto &p) { return p.singleRS232.hardwareHandshaking; }, 4},
    {"time-out 20", "MHA", 3, 20, [](auto &p) { return p.singleRS232.serialResponseTimeout; }, 0},
    {"time-out 75", "MHA", 3, 75, [](auto &p) { return p.singleRS232.serialResponseTimeout; }, 3},
    {"time-out other", "MHA", 3, 30, [](auto &p) { return p.singleRS232.serialResponseTimeout; }, 0},
    {"time-out 0", "MHA", 3, 0, [](auto &p) { return p.singleRS232.serialResponseTimeout; }, 0},
    {"retail format beside carried bits", "MHA", 4, 0xC1, [](auto &p) { return p.singleRS232.retailFormatType; }, 1},
    {"delay 25", "MHA", 5, 25, [](auto &p) { return p.singleRS232.intercharacterDelay; }, 1},
    {"delay other", "MHA", 5, 20, [](auto &p) { return p.singleRS232.intercharacterDelay; }, 0},
    {"wedge country 10", "XAA", 1, 10, [](auto &p) { return p.wedge.countryCode; }, 10},
    {"wedge delay 20", "XAA", 2, 20, [](auto &p) { return p.wedge.keystrokeDelay; }, 1},
    {"wedge delay other", "XAA", 2, 30, [](auto &p) { return p.wedge.keystrokeDelay; }, 0},
    {"wedge both case bits", "XAA", 6, 0x18, [](auto &p) { return p.wedge.convertWedgeData; }, 2},
    {"wedge upper case", "XAA", 6, 0x08, [](auto &p) { return p.wedge.convertWedgeData; }, 0},
    {"wedge make only", "XAA", 3, 0x00, [](auto &p) { return int(p.wedge.makeAndBreak); }, 0},
    {"USB type 5", "XUA", 0, 5, [](auto &p) { return p.usbConfig.usbType; }, 4},
    {"USB type 9", "XUA", 0, 9, [](auto &p) { return p.usbConfig.usbType; }, 6},
    {"USB type other 4", "XUA", 0, 4, [](auto &p) { return p.usbConfig.usbType; }, 0},
    {"USB type other 11", "XUA", 0, 11, [](auto &p) { return p.usbConfig.usbType; }, 0},
    {"USB country 9", "XUA", 1, 9, [](auto &p) { return p.usbConfig.countryCode; }, 1},
    {"USB country 18", "XUA", 1, 18, [](auto &p) { return p.usbConfig.countryCode; }, 10},
    {"USB country other 8", "XUA", 1, 8, [](auto &p) { return p.usbConfig.countryCode; }, 0},
    {"USB country other 19", "XUA", 1, 19, [](auto &p) { return p.usbConfig.countryCode; }, 0},
    {"USB both case bits", "XUA", 5, 0x18, [](auto &p) { return p.usbConfig.convertCase; }, 0},
    {"USB lower case", "XUA", 5, 0x10, [](auto &p) { return p.usbConfig.convertCase; }, 2},
    {"USB handshake off", "XUA", 4, 0x04, [](auto &p) { return int(p.usbConfig.statusHandshake); }, 0},
    {"46xx port 9B", "XPA", 0, 0x02, [](auto &p) { return p.ibm46xx.portAddress; }, 2},
    {"46xx port beside carried bits", "XPA", 0, 0xDD, [](auto &p) { return p.ibm46xx.portAddress; }, 1},
    {"wand margin 200", "XGA", 1, 200, [](auto &p) { return p.wandEmulation.leadingMargin; }, 2},
    {"wand margin other", "XGA", 1, 0, [](auto &p) { return p.wandEmulation.leadingMargin; }, 0},
    {"wand bar out low", "XGA", 3, 0x02, [](auto &p) { return int(p.wandEmulation.wandBarOutLow); }, 1},
};

TEST_F(StandardInterfacesCodecTest, EachFieldByteReadBack)
{
    for (const DecodeCase &row : DecodeCases) {
        Bytes fields = DefaultFields(row.tag);
        fields[row.field] = row.byte;
        const StandardInterfacesPanels panels = Decode(Block(80, 1, {SubRecord(row.tag, fields)}));
        EXPECT_EQ(row.setting(panels), row.expected) << row.name;
    }
}

TEST_F(StandardInterfacesCodecTest, AnUnlistedByteLeavesTheComboBoxWithoutASelection)
{
    for (const UnlistedCase &row : UnlistedCases) {
        StandardInterfacesCodec fresh{FullBuildStandardInterfaces, UnlistedIsNoSelection};
        Bytes fields = DefaultFields(row.tag);
        fields[row.field] = row.byte;
        const Bytes block = Block(80, 1, {SubRecord(row.tag, fields)});
        GuardedBytes guarded(block);
        const StandardInterfacesPanels panels = fresh.Decode(guarded.Data(), guarded.Size(), 0);
        EXPECT_EQ(row.setting(panels), NoSelection) << row.name;

        // Written back, no selection fills its own field with ones and
        // leaves the bits beside it alone; it reads back as no selection.
        Bytes image(86, 0xEE);
        fresh.Encode(panels, 80, image.data(), 86, 0);
        fields[row.field] = row.mask;
        EXPECT_EQ(image, Block(80, 1, {SubRecord(row.tag, fields)})) << row.name;
        StandardInterfacesCodec again{FullBuildStandardInterfaces, UnlistedIsNoSelection};
        GuardedBytes written(image);
        EXPECT_EQ(again.Decode(written.Data(), written.Size(), 0), panels) << row.name;
    }
}

TEST_F(StandardInterfacesCodecTest, NoSelectionStaysInsideItsBits)
{
    // A combo box without a selection must not spill into its neighbours'
    // bits: it goes out as all ones in its own group, 0xFF for a whole byte.
    StandardInterfacesPanels panels;
    panels.singleRS232.parity = NoSelection;
    panels.wedge.terminalType = NoSelection;
    const Bytes image = Encode(panels, 80);
    Bytes mha = DefaultMHA();
    mha[1] = 0x70;
    Bytes xaa = DefaultXAA();
    xaa[0] = 0xFF;
    EXPECT_EQ(image, Block(80, 2, {SubRecord("MHA", mha), SubRecord("XAA", xaa)}));
    EXPECT_EQ(Decode(image), panels);
}

TEST_F(StandardInterfacesCodecTest, XSAAndSSIComeBackUnchanged)
{
    // A decoded block with "XSA" and "SSI" and no panel sub-record, encoded
    // again with the panels at defaults and the same L: the same bytes.
    const Bytes block =
        Block(80, 2, {SubRecord("XSA", {0x11, 0x22, 0x33, 0x44}), SubRecord("SSI", {0xA5, 0x5A, 0xFF})});
    EXPECT_EQ(Decode(block), StandardInterfacesPanels{});
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::XSA), 8);
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::SSI), 17);
    EXPECT_EQ(codec.End(), 25);
    EXPECT_EQ(Encode(StandardInterfacesPanels{}, 80), block);

    // A panel that leaves its defaults goes after them.
    StandardInterfacesPanels panels;
    panels.ibm46xx.portAddress = 1;
    EXPECT_EQ(Encode(panels, 80), Block(80, 3,
                                        {SubRecord("XSA", {0x11, 0x22, 0x33, 0x44}),
                                         SubRecord("SSI", {0xA5, 0x5A, 0xFF}), SubRecord("XPA", {1, 0, 0, 0, 0, 0})}));
}

TEST_F(StandardInterfacesCodecTest, DecodedPanelIsWrittenAgainAtItsDefaults)
{
    // The block held "XAA": with the Wedge panel at its defaults, "XAA" is
    // still written, with the default values, where it was, and counted.
    Bytes wedge = DefaultXAA();
    wedge[6] = 0x01; // Caps Lock
    const Bytes block = Block(80, 2, {SubRecord("SSI", {0x01, 0x02}), SubRecord("XAA", wedge)});
    const StandardInterfacesPanels decoded = Decode(block);
    EXPECT_TRUE(decoded.wedge.capsLock);
    EXPECT_EQ(Encode(StandardInterfacesPanels{}, 80),
              Block(80, 2, {SubRecord("SSI", {0x01, 0x02}), SubRecord("XAA", DefaultXAA())}));
}

TEST_F(StandardInterfacesCodecTest, CarriedBitsSurvive)
{
    // Every carried byte and bit set, every coded bit at its default.
    Bytes mha = DefaultMHA();
    mha[4] |= 0xC0;
    mha[6] = 0xAB;
    mha[7] = 0xCD;
    Bytes xaa = DefaultXAA();
    xaa[3] |= 0xE2;
    xaa[4] = 0x12;
    xaa[5] = 0x34;
    xaa[6] |= 0xC0;
    xaa[7] = 0x56;
    Bytes xua = DefaultXUA();
    xua[3] |= 0xBE;
    xua[4] |= 0xFA;
    xua[5] |= 0x80;
    xua[6] = 0x78;
    xua[7] = 0x9A;
    Bytes xpa = DefaultXPA();
    xpa[0] |= 0xDC;
    xpa[1] = 0x01;
    xpa[2] = 0x02;
    xpa[3] = 0x03;
    xpa[4] = 0x04;
    xpa[5] = 0x05;
    Bytes xga = DefaultXGA();
    xga[2] = 0xBC;
    xga[3] |= 0xE8;
    xga[4] = 0xDE;
    xga[5] = 0xF0;
    const Bytes block = Block(90, 5,
                              {SubRecord("XGA", xga), SubRecord("MHA", mha), SubRecord("XAA", xaa),
                               SubRecord("XUA", xua), SubRecord("XPA", xpa)});
    const StandardInterfacesPanels decoded = Decode(block);
    EXPECT_EQ(decoded, StandardInterfacesPanels{});
    EXPECT_EQ(Encode(decoded, 90), block);

    // Changed settings change their own bits alone.
    StandardInterfacesPanels changed;
    changed.singleRS232.retailFormatType = 5;
    changed.wedge.capsLock = true;
    changed.usbConfig.fn1Substitution = true;
    changed.ibm46xx.portAddress = 2;
    changed.wandEmulation.convertToCode39 = true;
    Bytes expected = block;
    expected[8 + 5 + 3] |= 0x04;  // XGA at 8, field 3
    expected[19 + 5 + 4] |= 0x05; // MHA at 19, field 4
    expected[32 + 5 + 6] |= 0x01; // XAA at 32, field 6
    expected[45 + 5 + 4] |= 0x01; // XUA at 45, field 4
    expected[58 + 5 + 0] |= 0x02; // XPA at 58, field 0
    EXPECT_EQ(Encode(changed, 90), expected);
}

TEST_F(StandardInterfacesCodecTest, USBLowBitsOfField5AreAlwaysZero)
{
    // Field 5 bits 0 and 1 are written as 0, not carried.
    Bytes xua = DefaultXUA();
    xua[5] = 0x83;
    Decode(Block(80, 1, {SubRecord("XUA", xua)}));
    xua[5] = 0x80;
    EXPECT_EQ(Encode(StandardInterfacesPanels{}, 80), Block(80, 1, {SubRecord("XUA", xua)}));
}

TEST_F(StandardInterfacesCodecTest, MissingPanelGetsItsDefaults)
{
    const StandardInterfacesPanels panels = Decode(Block(80, 1, {SubRecord("XAA", {3, 2, 40, 0x05, 0, 0, 0x3F, 0})}));
    EXPECT_EQ(panels.usbConfig, USBConfigSettings{});
    EXPECT_EQ(panels.singleRS232, SingleRS232Settings{});
    EXPECT_EQ(panels.wedge.terminalType, 3);
    EXPECT_EQ(panels.wedge.countryCode, 2);
    EXPECT_EQ(panels.wedge.keystrokeDelay, 2);
    EXPECT_FALSE(panels.wedge.ignoreUnknownChars);
    EXPECT_TRUE(panels.wedge.fn1Substitution);
    EXPECT_EQ(panels.wedge.convertWedgeData, 2);
}

TEST_F(StandardInterfacesCodecTest, UnknownTagIsCarriedAndCounted)
{
    // "ZZZ" lies between two known sub-records: it stays where it is and
    // keeps its place in the count, so the next decode still walks past it
    // to "MHA"; a new sub-record follows the last one.
    const Bytes zzz = SubRecord("ZZZ", {0x77, 0x77, 0x77, 0x77, 0x77});
    const Bytes block = Block(80, 3, {SubRecord("XSA", {0x01}), zzz, SubRecord("MHA", DefaultMHA())});
    Decode(block);
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::MHA), 24);
    EXPECT_EQ(codec.End(), 37);
    StandardInterfacesPanels panels;
    panels.wedge.capsLock = true;
    Bytes wedge = DefaultXAA();
    wedge[6] = 0x01;
    const Bytes encoded = Encode(panels, 80);
    EXPECT_EQ(encoded,
              Block(80, 4, {SubRecord("XSA", {0x01}), zzz, SubRecord("MHA", DefaultMHA()), SubRecord("XAA", wedge)}));
    EXPECT_EQ(Decode(encoded).wedge, panels.wedge);
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::XAA), 37);
}

TEST_F(StandardInterfacesCodecTest, NewSubRecordGoesAfterUnknownOnes)
{
    // An unknown sub-record after the last known one is part of the used
    // block: a new sub-record never lands on top of it.
    const Bytes zzz = SubRecord("ZZZ", Bytes(12, 0xFF));
    const Bytes block = Block(80, 2, {SubRecord("XSA", {0x01}), zzz});
    Decode(block);
    EXPECT_EQ(codec.End(), 31);
    StandardInterfacesPanels panels;
    panels.wandEmulation.terminalType = 1;
    EXPECT_EQ(Encode(panels, 80), Block(80, 3, {SubRecord("XSA", {0x01}), zzz, SubRecord("XGA", {1, 80, 0, 0, 0, 0})}));
}

TEST_F(StandardInterfacesCodecTest, ForeignBlockSurvivesByteForByte)
{
    // A block of another firmware or of the other build: an unknown tag
    // ("ASP", the other build's fifth panel) before known ones, another
    // between them, carried bits set, and bytes after the sub-records.
    // Decoded and encoded again with the panels it gave, every byte stays.
    Bytes mha = DefaultMHA();
    mha[0] = 7;    // 19200 baud
    mha[4] = 0xC8; // carried bits 6-7 and RTS high
    mha[6] = 0x5A; // carried field
    Bytes block = Block(120, 4,
                        {SubRecord("ASP", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}), SubRecord("MHA", mha),
                         SubRecord("QQQ", {0x01}), SubRecord("XPA", {0xE1, 9, 9, 9, 9, 9})});
    block[100] = 0xAB;
    const StandardInterfacesPanels panels = Decode(block);
    EXPECT_EQ(panels.singleRS232.baudRate, 5);
    EXPECT_TRUE(panels.singleRS232.rtsHigh);
    EXPECT_EQ(panels.ibm46xx.portAddress, 1);
    EXPECT_TRUE(panels.ibm46xx.convertToCode39);
    EXPECT_EQ(Encode(panels, 120), block);
    // Back at its defaults, every panel that the block carried is still
    // written where it was.
    Bytes atDefaults = block;
    atDefaults[21 + 5] = 0x00; // MHA field 0: 9600 baud
    atDefaults[21 + 9] = 0xC0; // MHA field 4: carried bits only
    atDefaults[40 + 5] = 0xC0; // XPA field 0: carried bits 6-7 only
    EXPECT_EQ(Encode(StandardInterfacesPanels{}, 120), atDefaults);
}

TEST_F(StandardInterfacesCodecTest, NoNewSubRecordAfterOneShorterThanItsHead)
{
    // The walk ends on a sub-record whose length byte is below the 5 head
    // bytes: it stays in place (0) or steps into that head (3), so a changed
    // panel gets no sub-record there, and the block reads back as written.
    for (const unsigned char length : {0, 3}) {
        SCOPED_TRACE(static_cast<int>(length));
        const Bytes block = Block(80, 2, {SubRecord("XSA", {1, 2}), {'Q', 'Q', 'Q', 0x00, length}});
        Decode(block);
        StandardInterfacesPanels panels;
        panels.singleRS232.baudRate = 5;
        const Bytes encoded = Encode(panels, 80);
        EXPECT_EQ(encoded, block);
        EXPECT_EQ(Encode(Decode(encoded), 80), encoded);
    }
}

TEST_F(StandardInterfacesCodecTest, EndFollowsTheLastKnownSubRecord)
{
    EXPECT_EQ(codec.End(), 8);
    Decode(Block(80, 2, {SubRecord("XPA", DefaultXPA()), SubRecord("SSI", {1, 2, 3})}));
    EXPECT_EQ(codec.End(), 27);
    // A block without known sub-records forgets the offsets.
    Decode(Block(80, 0, {}));
    EXPECT_EQ(codec.End(), 8);
    EXPECT_TRUE(codec.Decoded());
}

TEST_F(StandardInterfacesCodecTest, WalkStopsAfterCount)
{
    // Only the counted sub-records are looked at.
    const StandardInterfacesPanels panels =
        Decode(Block(80, 1, {SubRecord("SSI", {1}), SubRecord("XPA", {0x03, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(panels.ibm46xx.portAddress, 0);
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::XPA), 0);
}

// Truncated and garbled blocks: each sits at the very end of readable
// memory, so a read past the image ends the test.
struct GarbledCase {
    const char *name;
    Bytes image;
    int position;
    int end;
};

const GarbledCase GarbledCases[] = {
    {"empty image", {}, 0, 8},
    {"two head bytes", {0x20, 0x87}, 0, 8},
    {"head without payload bytes", {0x20, 0x87, 80, 0x00, 0x00, 0x00}, 0, 8},
    {"position past the image", {0x20, 0x87, 80, 0, 0, 0, 1, 0}, 9, 8},
    {"negative position", {0x20, 0x87, 80, 0, 0, 0, 1, 0}, -4, 8},
    {"L runs past the image", {0x20, 0x87, 80, 0x00, 0x00, 0x00, 1, 0x00, 'M', 'H', 'A', 0x00, 13, 7}, 0, 21},
    {"head of a sub-record cut off", {0x20, 0x87, 80, 0x00, 0x00, 0x00, 1, 0x00, 'M', 'H', 'A', 0x00}, 0, 8},
    {"length byte 0 and a large count", Block(20, 255, {{'X', 'G', 'A', 0x00, 0x00}}), 0, 8},
    {"length byte past the block", Block(20, 5, {SubRecord("SSI", {1}), {'X', 'A', 'A', 0x00, 0xF0}}), 0, 254},
    {"L high byte set", {0x20, 0x87, 0x10, 0x27, 0x00, 0x00, 2, 0x00, 'X', 'U', 'A', 0x00, 13, 5, 9}, 0, 21},
};

TEST_F(StandardInterfacesCodecTest, GarbledBlocksNeverReadOutside)
{
    for (const GarbledCase &row : GarbledCases) {
        StandardInterfacesCodec fresh{FullBuildStandardInterfaces, UnlistedIsNoSelection};
        GuardedBytes guarded(row.image);
        fresh.Decode(guarded.Data(), guarded.Size(), row.position);
        EXPECT_TRUE(fresh.Decoded()) << row.name;
        EXPECT_EQ(fresh.End(), row.end) << row.name;
        // Encoding from what was kept stays inside the block and the image.
        Bytes out(6 + 80, 0);
        GuardedBytes target(out);
        EXPECT_EQ(fresh.Encode(StandardInterfacesPanels{}, 80, target.Data(), target.Size(), 0), 86) << row.name;
    }
}

TEST_F(StandardInterfacesCodecTest, CutOffSubRecordReadsOnlyWhatIsThere)
{
    // "MHA" whose fields end with the image: the baud rate is read, the
    // missing bytes count as 0.
    GuardedBytes guarded({0x20, 0x87, 80, 0x00, 0x00, 0x00, 1, 0x00, 'M', 'H', 'A', 0x00, 13, 7});
    const StandardInterfacesPanels panels = codec.Decode(guarded.Data(), guarded.Size(), 0);
    EXPECT_EQ(panels.singleRS232.baudRate, 5);
    EXPECT_EQ(panels.singleRS232.serialResponseTimeout, 0);
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::MHA), 8);
}

TEST_F(StandardInterfacesCodecTest, ShortSubRecordIsNotReadOrWrittenBeyondItsLength)
{
    // An "MHA" of 7 bytes holds fields 0 and 1 only; "XSA" right after it
    // must not be taken for its fields nor overwritten by them.
    const Bytes block = Block(80, 2, {SubRecord("MHA", {10, 0x80}), SubRecord("XSA", {0x33, 0x44, 0x55, 0x66})});
    const StandardInterfacesPanels panels = Decode(block);
    EXPECT_EQ(panels.singleRS232.baudRate, 8);
    EXPECT_TRUE(panels.singleRS232.twoStopBits);
    EXPECT_EQ(panels.singleRS232.serialResponseTimeout, 0);
    StandardInterfacesPanels changed = panels;
    changed.singleRS232.intercharacterDelay = 4;
    changed.singleRS232.baudRate = 0;
    Bytes expected = block;
    expected[13] = 3;
    EXPECT_EQ(Encode(changed, 80), expected);
}

TEST_F(StandardInterfacesCodecTest, LongBlockIsKeptWhole)
{
    // L = 200: the walk reaches "XAA" at offset 120, and every byte of the
    // block survives a decode and an encode.
    Bytes block = Block(200, 3, {SubRecord("MHA", {7, 0, 0, 20, 0, 0, 0, 0})});
    const Bytes wedge = SubRecord("XAA", {3, 0, 0, 0x04, 0, 0, 0, 0});
    std::copy(wedge.begin(), wedge.end(), block.begin() + 120);
    block[21] = 'X'; // an unknown sub-record that leads the walk to offset 120
    block[22] = 'Y';
    block[23] = 'Z';
    block[25] = 99;
    block[190] = 0x42;
    const StandardInterfacesPanels panels = Decode(block);
    EXPECT_EQ(panels.singleRS232.baudRate, 5);
    EXPECT_EQ(panels.wedge.terminalType, 3);
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::XAA), 120);
    EXPECT_EQ(codec.End(), 133);
    EXPECT_EQ(codec.DecodedPayloadLength(), 200);
    EXPECT_EQ(Encode(panels, 200), block);
}

TEST_F(StandardInterfacesCodecTest, PayloadTooSmallForTheSubRecords)
{
    // A new sub-record that does not fit wholly into the block is left out
    // and not counted.
    StandardInterfacesPanels panels;
    panels.singleRS232.baudRate = 5;
    panels.wedge.capsLock = true;
    EXPECT_EQ(Encode(panels, 10), Block(10, 0, {}));
    EXPECT_EQ(Encode(panels, 15), Block(15, 1, {SubRecord("MHA", {7, 0, 0, 20, 0, 0, 0, 0})}));
    EXPECT_EQ(Encode(panels, 1), (Bytes{0x20, 0x87, 1, 0, 0, 0, 0}));

    // A kept sub-record whose head is no longer inside a shorter block is
    // not counted; one that is keeps its place and its count.
    Decode(Block(80, 2, {SubRecord("XSA", {1, 2, 3, 4}), SubRecord("MHA", DefaultMHA())}));
    EXPECT_EQ(Encode(StandardInterfacesPanels{}, 10),
              (Bytes{0x20, 0x87, 10, 0, 0, 0, 1, 0, 'X', 'S', 'A', 0, 9, 1, 2, 3}));
}

TEST_F(StandardInterfacesCodecTest, EncoderWritesNothingOutsideTheImage)
{
    // An image with room for only part of the block gets that part.
    StandardInterfacesPanels panels;
    panels.singleRS232.baudRate = 5;
    GuardedBytes image(Bytes(14, 0xEE));
    EXPECT_EQ(codec.Encode(panels, 80, image.Data(), image.Size(), 2), 88);
    EXPECT_EQ(image.Contents(), (Bytes{0xEE, 0xEE, 0x20, 0x87, 80, 0, 0, 0, 1, 0, 'M', 'H', 'A', 0}));
}

TEST_F(StandardInterfacesCodecTest, EncodeAtAPositionReturnsTheNextOne)
{
    Bytes image(100, 0xEE);
    EXPECT_EQ(codec.Encode(StandardInterfacesPanels{}, 80, image.data(), 100, 9), 95);
    EXPECT_EQ(image[8], 0xEE);
    EXPECT_EQ(image[9], 0x20);
    EXPECT_EQ(image[95], 0xEE);
}

TEST_F(StandardInterfacesCodecTest, DecodeAtAPosition)
{
    Bytes image{0x01, 0x00, 0x05, 0x40, 0x10, 0x2C, 0x01};
    const Bytes block = Block(20, 1, {SubRecord("XPA", {0x21, 0, 0, 0, 0, 0})});
    image.insert(image.end(), block.begin(), block.end());
    GuardedBytes guarded(image);
    const StandardInterfacesPanels panels = codec.Decode(guarded.Data(), guarded.Size(), 7);
    EXPECT_EQ(panels.ibm46xx.portAddress, 1);
    EXPECT_TRUE(panels.ibm46xx.convertToCode39);
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::XPA), 8);
}

} // namespace
