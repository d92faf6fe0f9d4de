#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One frame of the SPCI protocol on the serial line, in both directions.
// Multi-byte fields are little-endian. The length field L counts the bytes
// from offset 0 to the end of the payload; the CRC-16 of those L bytes
// follows, low byte first, so the packet on the line is L + 2 bytes.
struct SPCIPacket {
    static constexpr std::size_t LengthOffset = 0;
    static constexpr std::size_t TypeOffset = 2;
    static constexpr std::size_t OpcodeOffset = 3;
    static constexpr std::size_t SubCodeOffset = 4;
    static constexpr std::size_t FlagsOffset = 5;
    static constexpr std::size_t NumberOffset = 6;
    static constexpr std::size_t PayloadOffset = 8;
    // The smallest packet, without payload, has L = 8.
    static constexpr std::size_t HeaderSize = 8;
    static constexpr std::size_t CrcSize = 2;
    // A 16-bit length field leaves this much payload for one message.
    static constexpr std::size_t MaxPayload = 65535 - HeaderSize;
};

// The MultiPacket Control Header that announces a message sent as several
// data packets: L (always 10), type 2, flags, packet count (2 bytes), total
// payload length (4 bytes), CRC.
struct MPCH {
    static constexpr std::size_t Length = 10;
    static constexpr std::size_t FlagsOffset = 3;
    static constexpr std::size_t CountOffset = 4;
    static constexpr std::size_t TotalOffset = 6;
};

// Packet types.
constexpr std::uint8_t PacketTypeMessage = 1;
constexpr std::uint8_t PacketTypeMPCH = 2;

// Flag bits.
constexpr std::uint8_t FlagRetransmission = 0x01; // the same packet sent again
constexpr std::uint8_t FlagHostData = 0x02;       // Param Send, classic data packets
constexpr std::uint8_t FlagMorePackets = 0x04;    // new multipacketing: another packet follows
                                                  // (in an MPCH: new multipacketing announced)

// Opcodes and sub-codes of the messages.
constexpr std::uint8_t OpInitSPCI = 0x03, SubInitSPCI = 0xFF;
constexpr std::uint8_t OpCapabilitiesReply = 0x05, SubCapabilitiesReply = 0x01;
constexpr std::uint8_t OpRevisionRequest = 0x04, SubRevisionRequest = 0x02;
constexpr std::uint8_t OpReplyRevision = 0x05, SubReplyRevision = 0x03;
constexpr std::uint8_t OpParamRequest = 0x04, SubParamRequest = 0x01;
constexpr std::uint8_t OpParamSend = 0x08, SubParamSend = 0x01;
constexpr std::uint8_t OpSetDefaults = 0x03, SubSetDefaults = 0x11;
constexpr std::uint8_t OpCmdAck = 0x02, SubCmdAck = 0x01;
constexpr std::uint8_t OpCmdNak = 0x02, SubCmdNak = 0x02;

// CMD_NAK reasons.
constexpr std::uint8_t NakResend = 1;
constexpr std::uint8_t NakInterPacketTimeout = 4;
constexpr std::uint8_t NakSequence = 5;
constexpr std::uint8_t NakDenied = 6;

// Param Request's second payload byte.
constexpr std::uint8_t ParamRequestCurrent = 0xFE;
constexpr std::uint8_t ParamRequestDefaults = 0xFD;

// A packet of L + 2 bytes with the length field and header filled in and
// room for the CRC at the end (left 0).
std::vector<std::uint8_t> BuildSPCIPacket(std::uint8_t opcode, std::uint8_t subCode, std::uint8_t flags,
                                          std::uint16_t packetNumber, const std::uint8_t *payload,
                                          std::size_t payloadLength);
std::vector<std::uint8_t> BuildSPCIPacket(std::uint8_t opcode, std::uint8_t subCode, std::uint8_t flags,
                                          std::uint16_t packetNumber, const std::vector<std::uint8_t> &payload = {});

// An MPCH with room for its CRC.
std::vector<std::uint8_t> BuildMPCH(std::uint8_t flags, std::uint16_t packetCount, std::uint32_t totalLength);

// The fixed messages, sent as they stand, each with room for its CRC.
std::vector<std::uint8_t> InitSPCIMessage();
std::vector<std::uint8_t> RevisionRequestMessage();
std::vector<std::uint8_t> CmdAckMessage();
std::vector<std::uint8_t> CmdNakMessage(std::uint8_t reason);
// The messages the cycles build at run time.
std::vector<std::uint8_t> ParamRequestMessage(std::uint8_t which);
std::vector<std::uint8_t> SetDefaultsMessage();
std::vector<std::uint8_t> ParamSendMessage(const std::uint8_t *image, std::size_t imageLength);

// The length field of a packet buffer (0 when it is shorter than two bytes).
std::size_t PacketLength(const std::vector<std::uint8_t> &packet);

// Writes the CRC of the first L bytes into bytes L and L + 1.
void StampCrc(std::vector<std::uint8_t> &packet);

// The log's dump of a packet: each byte as "0x" and two upper-case
// hexadecimal digits followed by one blank.
std::string HexDumpLine(const std::uint8_t *bytes, std::size_t count);
inline std::string HexDumpLine(const std::vector<std::uint8_t> &bytes)
{
    return HexDumpLine(bytes.data(), bytes.size());
}
