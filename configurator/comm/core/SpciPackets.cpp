/*
 * Builds the byte frames of the SPCI protocol and finishes them for the line. Each builder fills
 * the length field, header and payload of a zeroed buffer two bytes longer than L and leaves the
 * CRC slot at 0, so StampCrc must run after the last change to a packet and before it is sent. The
 * fixed messages all carry packet number 1, and HexDumpLine renders a packet for the log.
 */
#include "comm/core/SpciPackets.h"

#include "comm/core/Crc16.h"
#include "records/core/ImageRecords.h"

std::vector<std::uint8_t> BuildSPCIPacket(std::uint8_t opcode, std::uint8_t subCode, std::uint8_t flags,
                                          std::uint16_t packetNumber, const std::uint8_t *payload,
                                          std::size_t payloadLength)
{
    // A longer message cannot be described by the 16-bit length field.
    if (payloadLength > SPCIPacket::MaxPayload)
        return {};
    // L counts header and payload but not the CRC: a two-byte payload gives L = 10 and a 12-byte
    // buffer, an empty one L = 8 and 10 bytes.
    const std::size_t length = SPCIPacket::HeaderSize + payloadLength;
    std::vector<std::uint8_t> packet(length + SPCIPacket::CrcSize, 0);
    WriteWord(&packet[SPCIPacket::LengthOffset], static_cast<unsigned>(length));
    packet[SPCIPacket::TypeOffset] = PacketTypeMessage;
    packet[SPCIPacket::OpcodeOffset] = opcode;
    packet[SPCIPacket::SubCodeOffset] = subCode;
    packet[SPCIPacket::FlagsOffset] = flags;
    WriteWord(&packet[SPCIPacket::NumberOffset], packetNumber);
    for (std::size_t i = 0; i < payloadLength; ++i)
        packet[SPCIPacket::PayloadOffset + i] = payload[i];
    return packet;
}

std::vector<std::uint8_t> BuildSPCIPacket(std::uint8_t opcode, std::uint8_t subCode, std::uint8_t flags,
                                          std::uint16_t packetNumber, const std::vector<std::uint8_t> &payload)
{
    return BuildSPCIPacket(opcode, subCode, flags, packetNumber, payload.data(), payload.size());
}

std::vector<std::uint8_t> BuildMPCH(std::uint8_t flags, std::uint16_t packetCount, std::uint32_t totalLength)
{
    // As with a message, the last two bytes stay 0 for StampCrc; byte 1, the high byte of L, also
    // stays 0.
    std::vector<std::uint8_t> header(MPCH::Length + SPCIPacket::CrcSize, 0);
    header[0] = MPCH::Length;
    header[SPCIPacket::TypeOffset] = PacketTypeMPCH;
    header[MPCH::FlagsOffset] = flags;
    WriteWord(&header[MPCH::CountOffset], packetCount);
    // The 32-bit total, low word first.
    WriteWord(&header[MPCH::TotalOffset], totalLength & 0xFFFF);
    // For a total of 0x00012345, offset 6 gets the word 0x2345 and offset 8 the word 0x0001.
    WriteWord(&header[MPCH::TotalOffset + 2], totalLength >> 16);
    return header;
}

std::vector<std::uint8_t> InitSPCIMessage()
{
    return BuildSPCIPacket(OpInitSPCI, SubInitSPCI, 0, 1);
}

std::vector<std::uint8_t> RevisionRequestMessage()
{
    return BuildSPCIPacket(OpRevisionRequest, SubRevisionRequest, 0, 1);
}

std::vector<std::uint8_t> CmdAckMessage()
{
    return BuildSPCIPacket(OpCmdAck, SubCmdAck, 0, 1);
}

std::vector<std::uint8_t> CmdNakMessage(std::uint8_t reason)
{
    return BuildSPCIPacket(OpCmdNak, SubCmdNak, 0, 1, &reason, 1);
}

std::vector<std::uint8_t> ParamRequestMessage(std::uint8_t which)
{
    // The first payload byte is always 0; which goes second, e.g. ParamRequestCurrent.
    const std::uint8_t payload[2] = {0x00, which};
    return BuildSPCIPacket(OpParamRequest, SubParamRequest, 0, 1, payload, 2);
}

std::vector<std::uint8_t> SetDefaultsMessage()
{
    return BuildSPCIPacket(OpSetDefaults, SubSetDefaults, 0, 1);
}

std::vector<std::uint8_t> ParamSendMessage(const std::uint8_t *image, std::size_t imageLength)
{
    return BuildSPCIPacket(OpParamSend, SubParamSend, FlagHostData, 1, image, imageLength);
}

std::size_t PacketLength(const std::vector<std::uint8_t> &packet)
{
    if (packet.size() < 2)
        return 0;
    // The field is returned as written, without a check against the buffer's size.
    return ReadWord(&packet[SPCIPacket::LengthOffset]);
}

void StampCrc(std::vector<std::uint8_t> &packet)
{
    const std::size_t length = PacketLength(packet);
    // A buffer short of L + 2 bytes is extended with zeros so the CRC has room; a longer one keeps
    // its extra bytes, which the CRC does not cover.
    if (packet.size() < length + SPCIPacket::CrcSize)
        packet.resize(length + SPCIPacket::CrcSize, 0);
    const std::uint16_t crc = Crc16(packet.data(), length);
    WriteWord(&packet[length], crc);
}

std::string HexDumpLine(const std::uint8_t *bytes, std::size_t count)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(count * 5);
    // Each byte takes five characters, e.g. 0x3A gives "0x3A ", so the line ends in a blank.
    for (std::size_t i = 0; i < count; ++i) {
        line += "0x";
        line += Digits[bytes[i] >> 4];
        line += Digits[bytes[i] & 0x0F];
        line += ' ';
    }
    return line;
}
