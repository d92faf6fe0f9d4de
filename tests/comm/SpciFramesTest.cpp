#include "comm/core/SpciPackets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Sealed(Bytes packet)
{
    StampCrc(packet);
    return packet;
}

struct FixedMessageCase {
    const char *name;
    Bytes packet;   // as built, CRC room at the end
    Bytes expected; // on the line
};

// Each row: the message table of the packet layer (bytes before the CRC and
// the CRC bytes as they come out), and the messages the cycles build.
const FixedMessageCase FixedMessages[] = {
    {"Init SPCI", InitSPCIMessage(), {0x08, 0x00, 0x01, 0x03, 0xFF, 0x00, 0x01, 0x00, 0xCA, 0x07}},
    {"Revision Request", RevisionRequestMessage(), {0x08, 0x00, 0x01, 0x04, 0x02, 0x00, 0x01, 0x00, 0x4E, 0x6B}},
    {"CMD_ACK", CmdAckMessage(), {0x08, 0x00, 0x01, 0x02, 0x01, 0x00, 0x01, 0x00, 0xC6, 0x2F}},
    {"CMD_NAK 1", CmdNakMessage(1), {0x09, 0x00, 0x01, 0x02, 0x02, 0x00, 0x01, 0x00, 0x01, 0x67, 0xBD}},
    {"CMD_NAK 4", CmdNakMessage(4), {0x09, 0x00, 0x01, 0x02, 0x02, 0x00, 0x01, 0x00, 0x04, 0xA7, 0xBE}},
    {"CMD_NAK 5", CmdNakMessage(5), {0x09, 0x00, 0x01, 0x02, 0x02, 0x00, 0x01, 0x00, 0x05, 0x66, 0x7E}},
};

TEST(SpciFramesTest, FixedMessagesAreTheTableBytes)
{
    for (const FixedMessageCase &row : FixedMessages)
        EXPECT_EQ(Sealed(row.packet), row.expected) << row.name;
}

struct BuiltMessageCase {
    const char *name;
    Bytes packet;
    Bytes beforeCrc; // the bytes the cycles put before the CRC
};

const std::uint8_t Image[] = {0x00, 0x10, 0x01, 0x40, 0x05, 0x34, 0x12};

const BuiltMessageCase BuiltMessages[] = {
    {"Param Request current", ParamRequestMessage(0xFE), {0x0A, 0x00, 0x01, 0x04, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFE}},
    {"Param Request defaults", ParamRequestMessage(0xFD), {0x0A, 0x00, 0x01, 0x04, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFD}},
    {"Set Defaults", SetDefaultsMessage(), {0x08, 0x00, 0x01, 0x03, 0x11, 0x00, 0x01, 0x00}},
    // Param Send: image length + 8, 01 08 01 02 01 00, the image.
    {"Param Send",
     ParamSendMessage(Image, sizeof Image),
     {0x0F, 0x00, 0x01, 0x08, 0x01, 0x02, 0x01, 0x00, 0x00, 0x10, 0x01, 0x40, 0x05, 0x34, 0x12}},
    // MPCH for 4 packets and 40 bytes: 0A 00 02 02, count, total.
    {"MPCH", BuildMPCH(0x02, 4, 40), {0x0A, 0x00, 0x02, 0x02, 0x04, 0x00, 0x28, 0x00, 0x00, 0x00}},
};

TEST(SpciFramesTest, BuiltMessagesCarryTheirBytesAndCrc)
{
    for (const BuiltMessageCase &row : BuiltMessages) {
        Bytes sealed = Sealed(row.packet);
        ASSERT_EQ(sealed.size(), row.beforeCrc.size() + 2) << row.name;
        EXPECT_TRUE(std::equal(row.beforeCrc.begin(), row.beforeCrc.end(), sealed.begin())) << row.name;
        // The CRC field is the CRC-16 of everything before it, low byte first.
        Bytes again = sealed;
        again[again.size() - 1] ^= 0xFF;
        StampCrc(again);
        EXPECT_EQ(again, sealed) << row.name;
    }
}

TEST(SpciFramesTest, MpchTotalIsFourBytesLittleEndian)
{
    Bytes header = BuildMPCH(0x02, 300, 0x0001FFFF);
    EXPECT_EQ(header[4], 0x2C);
    EXPECT_EQ(header[5], 0x01);
    EXPECT_EQ(header[6], 0xFF);
    EXPECT_EQ(header[7], 0xFF);
    EXPECT_EQ(header[8], 0x01);
    EXPECT_EQ(header[9], 0x00);
}

TEST(SpciFramesTest, HexDumpOfInitSpci)
{
    // The log shows Init SPCI as ten groups, each followed by one blank.
    EXPECT_EQ(HexDumpLine(Sealed(InitSPCIMessage())), "0x08 0x00 0x01 0x03 0xFF 0x00 0x01 0x00 0xCA 0x07 ");
    EXPECT_EQ(HexDumpLine(Bytes{0x0A, 0xAB}), "0x0A 0xAB ");
    EXPECT_EQ(HexDumpLine(Bytes{}), "");
}

TEST(SpciFramesTest, TooLongForTheLengthFieldIsNoPacket)
{
    const Bytes image(65528, 0);
    EXPECT_TRUE(ParamSendMessage(image.data(), image.size()).empty());
    const Bytes largest(65527, 0);
    EXPECT_EQ(PacketLength(ParamSendMessage(largest.data(), largest.size())), 65535u);
}

} // namespace
