// The Standard Interfaces block of the auxiliary-port build: its fifth panel
// is the auxiliary RS232 port ("ASP", 13 bytes) in place of Wand Emulation,
// its USB panel has four device types, twelve countries and no status
// handshake.

#include "files/core/StandardInterfaces.h"

#include "StandardInterfacesCodecFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// "ASP" data bytes with the panel at its defaults: 9600 baud is 0, a 2 s
// time-out 20 (0x14), everything else clear.
Bytes DefaultASP()
{
    return {0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00};
}

class AuxStandardInterfacesCodecTest : public StandardInterfacesCodecFixture {
protected:
    AuxStandardInterfacesCodecTest()
        : StandardInterfacesCodecFixture(AuxiliaryPortStandardInterfaces, UnlistedIsFirstItem)
    {
    }
};

TEST_F(AuxStandardInterfacesCodecTest, StartUpBlockIsTheHeadAndEightyZeros)
{
    // 0x20 0x87 0x50 0x00 0x00 0x00, then 80 zero bytes (count 0); the
    // position after it is 86.
    int end = 0;
    const Bytes image = Encode(StandardInterfacesPanels{}, 80, &end);
    Bytes expected{0x20, 0x87, 0x50, 0x00, 0x00, 0x00};
    expected.resize(86, 0x00);
    EXPECT_EQ(image, expected);
    EXPECT_EQ(end, 86);
}

TEST_F(AuxStandardInterfacesCodecTest, OnlyNineteenTwoHundredBaudOnTheAuxiliaryPort)
{
    // The worked example: payload 0x01 0x00, then "ASP" 0x00 0x0D 0x08 0x00
    // 0x00 0x14 0x00 0x00 0x00 0x00, zeros after it.
    StandardInterfacesPanels panels;
    panels.auxRS232.baudRate = 4;
    const Bytes image = Encode(panels);
    Bytes expected{0x20, 0x87, 0x50, 0x00, 0x00, 0x00, 0x01, 0x00, 'A',  'S', 'P',
                   0x00, 0x0D, 0x08, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00};
    expected.resize(86, 0x00);
    EXPECT_EQ(image, expected);
}

// One setting of the auxiliary port away from its default and the data byte
// it gives, from the field tables of the "ASP" sub-record.
struct AuxFieldCase {
    const char *name;
    std::function<void(AuxRS232Settings &)> change;
    int field;
    unsigned char expected;
    bool readsBack = true; // no selection reads back as an item
};

const AuxFieldCase AuxFieldCases[] = {
    // Data byte 0, baud codes 4, 5, 6, 0, 8, 9, 10 for the items 0 to 6.
    {"1200 baud", [](auto &s) { s.baudRate = 0; }, 0, 4},
    {"4800 baud", [](auto &s) { s.baudRate = 2; }, 0, 6},
    {"57600 baud", [](auto &s) { s.baudRate = 6; }, 0, 10},
    // Data byte 1: bit 7 two stop bits, bits 6-4 parity, bit 3 seven bits,
    // bit 0 receive errors not checked.
    {"2 bits", [](auto &s) { s.twoStopBits = true; }, 1, 0x80},
    {"Space", [](auto &s) { s.parity = 4; }, 1, 0x40},
    {"7 bits", [](auto &s) { s.sevenBits = true; }, 1, 0x08},
    {"receive errors unchecked", [](auto &s) { s.checkReceiveErrors = false; }, 1, 0x01},
    // Data byte 2: software index in bits 7-4, hardware index in bits 3-0.
    {"XON/XOFF", [](auto &s) { s.softwareHandshaking = 4; }, 2, 0x40},
    {"Option 3", [](auto &s) { s.hardwareHandshaking = 4; }, 2, 0x04},
    // Data byte 3: tenths of a second.
    {"2.5 Sec", [](auto &s) { s.serialResponseTimeout = 1; }, 3, 25},
    {"9.9 Sec", [](auto &s) { s.serialResponseTimeout = 4; }, 3, 99},
    // Data byte 4 bit 3: RTS High.
    {"RTS High", [](auto &s) { s.rtsHigh = true; }, 4, 0x08},
    // A combo box without a selection stays inside its own bits.
    {"parity unselected", [](auto &s) { s.parity = NoSelection; }, 1, 0x70, false},
    {"hardware unselected", [](auto &s) { s.hardwareHandshaking = NoSelection; }, 2, 0x0F, false},
    {"baud unselected is 9600", [](auto &s) { s.baudRate = NoSelection; }, 0, 0, false},
};

TEST_F(AuxStandardInterfacesCodecTest, EachSettingGoesToItsFieldAndBack)
{
    for (const AuxFieldCase &row : AuxFieldCases) {
        SCOPED_TRACE(row.name);
        StandardInterfacesCodec fresh{AuxiliaryPortStandardInterfaces, UnlistedIsFirstItem};
        StandardInterfacesPanels panels;
        row.change(panels.auxRS232);
        Bytes image(86, 0);
        fresh.Encode(panels, 80, image.data(), 86, 0);
        Bytes fields = DefaultASP();
        fields[row.field] = row.expected;
        EXPECT_EQ(image, Block(80, 1, {SubRecord("ASP", fields)}));
        if (row.readsBack) {
            EXPECT_EQ(Decode(image).auxRS232, panels.auxRS232);
        }
    }
}

// A data byte of the "ASP" sub-record as the decoder reads it.
struct AuxDecodeCase {
    const char *name;
    int field;
    unsigned char byte;
    std::function<int(const AuxRS232Settings &)> setting;
    int expected;
};

const AuxDecodeCase AuxDecodeCases[] = {
    // Every baud code but 4, 5, 6, 8, 9, 10 reads as "9600 Baud" (index 3),
    // the print-out's 7 among them.
    {"baud 7", 0, 7, [](auto &s) { return s.baudRate; }, 3},
    {"baud 0", 0, 0, [](auto &s) { return s.baudRate; }, 3},
    {"baud 3", 0, 3, [](auto &s) { return s.baudRate; }, 3},
    {"baud 8", 0, 8, [](auto &s) { return s.baudRate; }, 4},
    {"baud 4", 0, 4, [](auto &s) { return s.baudRate; }, 0},
    // Time-out: 25 is 2.5 s; 0, 20 and any other value 2 s.
    {"time-out 0", 3, 0, [](auto &s) { return s.serialResponseTimeout; }, 0},
    {"time-out 20", 3, 20, [](auto &s) { return s.serialResponseTimeout; }, 0},
    {"time-out 25", 3, 25, [](auto &s) { return s.serialResponseTimeout; }, 1},
    {"time-out 75", 3, 75, [](auto &s) { return s.serialResponseTimeout; }, 3},
    // Values with no item select the first one.
    {"parity 5", 1, 0x50, [](auto &s) { return s.parity; }, 0},
    {"parity 7 beside 2 stop bits", 1, 0xF0, [](auto &s) { return s.parity; }, 0},
    {"software 15", 2, 0xF0, [](auto &s) { return s.softwareHandshaking; }, 0},
    {"hardware 5", 2, 0x05, [](auto &s) { return s.hardwareHandshaking; }, 0},
    {"hardware 3 beside software 2", 2, 0x23, [](auto &s) { return s.hardwareHandshaking; }, 3},
    {"stop bits", 1, 0x80, [](auto &s) { return int(s.twoStopBits); }, 1},
    {"seven bits", 1, 0x08, [](auto &s) { return int(s.sevenBits); }, 1},
    {"check receive errors", 1, 0x01, [](auto &s) { return int(s.checkReceiveErrors); }, 0},
    {"RTS High among carried bits", 4, 0xFF, [](auto &s) { return int(s.rtsHigh); }, 1},
    {"RTS Low among carried bits", 4, 0xF7, [](auto &s) { return int(s.rtsHigh); }, 0},
};

TEST_F(AuxStandardInterfacesCodecTest, EachFieldByteReadBack)
{
    for (const AuxDecodeCase &row : AuxDecodeCases) {
        Bytes fields = DefaultASP();
        fields[row.field] = row.byte;
        EXPECT_EQ(row.setting(Decode(Block(80, 1, {SubRecord("ASP", fields)})).auxRS232), row.expected) << row.name;
    }
}

TEST_F(AuxStandardInterfacesCodecTest, AnUnlistedByteOfTheSharedPanelsSelectsTheFirstItem)
{
    // This build keeps the first item where the full build leaves the combo
    // box without a selection.
    for (const UnlistedCase &row : UnlistedCases) {
        if (std::string(row.tag) == "XGA")
            continue; // no panel of this build
        Bytes fields = DefaultFields(row.tag);
        fields[row.field] = row.byte;
        EXPECT_EQ(row.setting(Decode(Block(80, 1, {SubRecord(row.tag, fields)}))), 0) << row.name;
    }
}

TEST_F(AuxStandardInterfacesCodecTest, UnusedBitsAndBytesOfASPAreCarried)
{
    // Line flags bits 2-1, RTS bits other than 3 and data bytes 5-7 belong
    // to no control: a decoded "ASP" is written back with them as they were.
    const Bytes block = Block(80, 1, {SubRecord("ASP", {0x07, 0x06, 0x00, 0x14, 0xF7, 0x11, 0x22, 0x33})});
    StandardInterfacesPanels panels = Decode(block);
    EXPECT_EQ(panels.auxRS232, AuxRS232Settings{});
    EXPECT_EQ(panels.auxRS232.baudRate, 3);
    EXPECT_EQ(Encode(panels), Block(80, 1, {SubRecord("ASP", {0x00, 0x06, 0x00, 0x14, 0xF7, 0x11, 0x22, 0x33})}));
    panels.auxRS232.rtsHigh = true;
    panels.auxRS232.parity = 2;
    EXPECT_EQ(Encode(panels), Block(80, 1, {SubRecord("ASP", {0x00, 0x26, 0x00, 0x14, 0xFF, 0x11, 0x22, 0x33})}));
}

TEST_F(AuxStandardInterfacesCodecTest, ADecodedASPIsWrittenBackWhereItWasEvenAtDefaults)
{
    const Bytes block = Block(80, 2, {SubRecord("XPA", {1, 0, 0, 0, 0, 0}), SubRecord("ASP", DefaultASP())});
    StandardInterfacesPanels panels = Decode(block);
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::ASP), 19);
    panels.ibm46xx.portAddress = 0;
    EXPECT_EQ(Encode(panels), Block(80, 2, {SubRecord("XPA", {0, 0, 0, 0, 0, 0}), SubRecord("ASP", DefaultASP())}));
}

TEST_F(AuxStandardInterfacesCodecTest, BlockWithoutASPOrXUASetsThemToDefaults)
{
    const StandardInterfacesPanels panels = Decode(Block(80, 1, {SubRecord("XPA", {2, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(panels.auxRS232, AuxRS232Settings{});
    EXPECT_EQ(panels.usbConfig, USBConfigSettings{});
    EXPECT_EQ(panels.ibm46xx.portAddress, 2);
}

// USB codes of this build: device types are their indexes 0-3, countries
// index + 8 for the items 1-10, the twelfth country goes out as 0.
TEST_F(AuxStandardInterfacesCodecTest, USBDeviceTypesAndCountries)
{
    struct Row {
        const char *name;
        int usbType;
        int country;
        unsigned char typeCode;
        unsigned char countryCode;
    };
    const Row rows[] = {
        {"HID Keyoard, Windows French", 3, 1, 3, 9},
        {"IBM Handheld, Portuguese Brazilian", 1, 10, 1, 18},
        {"IBM Table Top, French Canadian Win2000/XP", 2, 11, 2, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StandardInterfacesCodec fresh{AuxiliaryPortStandardInterfaces, UnlistedIsFirstItem};
        StandardInterfacesPanels panels;
        panels.usbConfig.usbType = row.usbType;
        panels.usbConfig.countryCode = row.country;
        Bytes image(86, 0);
        fresh.Encode(panels, 80, image.data(), 86, 0);
        EXPECT_EQ(image, Block(80, 1, {SubRecord("XUA", {row.typeCode, row.countryCode, 0, 0, 0, 0, 0, 0})}));
    }
    // Read back: a full-build device code (9) is "Hardware Default"; 18 is
    // "Portuguese Brazilian"; 0 is "North American".
    StandardInterfacesPanels panels = Decode(Block(80, 1, {SubRecord("XUA", {9, 18, 0, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(panels.usbConfig.usbType, 0);
    EXPECT_EQ(panels.usbConfig.countryCode, 10);
    panels = Decode(Block(80, 1, {SubRecord("XUA", {3, 0, 0, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(panels.usbConfig.usbType, 3);
    EXPECT_EQ(panels.usbConfig.countryCode, 0);
}

TEST_F(AuxStandardInterfacesCodecTest, StatusHandshakeBitIsCarriedNotCoded)
{
    // Field 4 bit 2 is the full build's status handshake: this build neither
    // reads nor writes it, and a panel at its defaults besides it is at its
    // defaults.
    const Bytes block = Block(80, 1, {SubRecord("XUA", {0, 0, 0, 0, 0x04, 0, 0, 0})});
    StandardInterfacesPanels panels = Decode(block);
    EXPECT_EQ(Encode(panels), block);
    panels.usbConfig.fn1Substitution = true;
    EXPECT_EQ(Encode(panels), Block(80, 1, {SubRecord("XUA", {0, 0, 0, 0, 0x05, 0, 0, 0})}));

    StandardInterfacesCodec fresh{AuxiliaryPortStandardInterfaces, UnlistedIsFirstItem};
    StandardInterfacesPanels untouched;
    untouched.usbConfig.statusHandshake = false;
    Bytes image(86, 0);
    fresh.Encode(untouched, 80, image.data(), 86, 0);
    EXPECT_EQ(image, Block(80, 0, {}));
}

TEST_F(AuxStandardInterfacesCodecTest, AFullBuildBlockKeepsTheOtherBuildsSubRecords)
{
    // A block written by the full build with its Wand Emulation sub-record
    // in front of the Single RS232C one and a USB type of its own: read by
    // this build and written back, "XGA" stays byte for byte and counted,
    // and a new "ASP" goes after the last sub-record.
    const Bytes xga = SubRecord("XGA", {0x01, 200, 0x00, 0x17, 0x00, 0x00});
    const Bytes mha = SubRecord("MHA", {7, 0x00, 0x00, 20, 0x00, 0x00, 0x00, 0x00});
    const Bytes xua = SubRecord("XUA", {9, 0, 0, 0, 0x04, 0, 0, 0});
    const Bytes block = Block(80, 3, {xga, mha, xua});
    StandardInterfacesPanels panels = Decode(block);
    EXPECT_EQ(panels.singleRS232.baudRate, 5);
    EXPECT_EQ(panels.usbConfig.usbType, 0);
    EXPECT_EQ(panels.wandEmulation, WandEmulationSettings{});
    EXPECT_EQ(codec.End(), 8 + 11 + 13 + 13);

    // Unchanged panels: the device code 9 becomes "Hardware Default", the
    // rest survives.
    const Bytes written = Encode(panels);
    EXPECT_EQ(written, Block(80, 3, {xga, mha, SubRecord("XUA", {0, 0, 0, 0, 0x04, 0, 0, 0})}));

    panels.auxRS232.rtsHigh = true;
    EXPECT_EQ(Encode(panels), Block(80, 4,
                                    {xga, mha, SubRecord("XUA", {0, 0, 0, 0, 0x04, 0, 0, 0}),
                                     SubRecord("ASP", {0x00, 0x00, 0x00, 0x14, 0x08, 0, 0, 0})}));
}

TEST_F(AuxStandardInterfacesCodecTest, AnASPBlockReadByTheFullBuildKeepsIt)
{
    const Bytes asp = SubRecord("ASP", {0x08, 0x80, 0x12, 25, 0x08, 0, 0, 0});
    const Bytes block = Block(80, 1, {asp});
    StandardInterfacesCodec full{FullBuildStandardInterfaces, UnlistedIsNoSelection};
    GuardedBytes guarded(block);
    StandardInterfacesPanels panels = full.Decode(guarded.Data(), guarded.Size(), 0);
    EXPECT_EQ(panels, StandardInterfacesPanels{});
    panels.wandEmulation.terminalType = 1;
    Bytes image(86, 0);
    full.Encode(panels, 80, image.data(), 86, 0);
    EXPECT_EQ(image, Block(80, 2, {asp, SubRecord("XGA", {0x01, 80, 0x00, 0x00, 0x00, 0x00})}));
}

TEST_F(AuxStandardInterfacesCodecTest, SecondDecodeForgetsTheFirstBlock)
{
    Decode(Block(80, 1, {SubRecord("ASP", DefaultASP())}));
    Decode(Block(80, 1, {SubRecord("XPA", {0, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(codec.Offset(StandardInterfacesTag::ASP), 0);
    EXPECT_EQ(Encode(StandardInterfacesPanels{}), Block(80, 1, {SubRecord("XPA", {0, 0, 0, 0, 0, 0})}));
}

TEST(StandardInterfacesLayoutTest, EachBuildCodesItsOwnFifthPanel)
{
    const StandardInterfacesCodec full{FullBuildStandardInterfaces, UnlistedIsNoSelection};
    const StandardInterfacesCodec aux{AuxiliaryPortStandardInterfaces, UnlistedIsFirstItem};
    EXPECT_TRUE(full.CodesPanel(StandardInterfacesTag::XGA));
    EXPECT_FALSE(full.CodesPanel(StandardInterfacesTag::ASP));
    EXPECT_TRUE(aux.CodesPanel(StandardInterfacesTag::ASP));
    EXPECT_FALSE(aux.CodesPanel(StandardInterfacesTag::XGA));
    EXPECT_STREQ(StandardInterfacesTagText(StandardInterfacesTag::ASP), "ASP");
}

} // namespace
