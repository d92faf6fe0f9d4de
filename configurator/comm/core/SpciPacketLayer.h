#pragma once

#include "comm/core/ErrorLog.h"
#include "comm/core/LinkClock.h"
#include "comm/core/SerialPort.h"
#include "comm/core/SpciPackets.h"
#include "records/core/ImageRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Why the last packet receive failed. The message layer asks for a damaged
// packet again (CRC mismatch, inter-character time-out) and gives up on the
// rest.
enum class ReceiveCause {
    None,
    ResponseTimeout,
    InterCharacterTimeout,
    CrcMismatch,
    EmptyLength,
    BadLength, // a length field below the header, or a multipacket size out of bounds
    Protocol,  // a multipacket exchange that broke off (sequence, kind, acknowledgement)
    Abandoned, // the run has gone too long without a whole packet (NoPacketLimit)
};

// The last packet or message received, and why the last receive failed
// (that cause holds for that receive alone).
struct ReceiveState {
    // The packet without its length field: type, opcode, sub-code, flags,
    // packet number (2), payload, CRC (2). A message that came in several
    // packets is put back together in the same shape.
    std::vector<std::uint8_t> ReceiveBuffer;
    // Its L.
    int ReceiveLength = 0;
    ReceiveCause LastCause = ReceiveCause::None;

    // The buffer starts at the type byte: every field sits two bytes before
    // its place in the packet.
    static constexpr std::size_t IndexOf(std::size_t packetOffset) { return packetOffset - SPCIPacket::TypeOffset; }
    static constexpr std::size_t PayloadIndex = SPCIPacket::PayloadOffset - SPCIPacket::TypeOffset;

    std::uint8_t Type() const { return ReceiveBuffer[IndexOf(SPCIPacket::TypeOffset)]; }
    std::uint8_t Opcode() const { return ReceiveBuffer[IndexOf(SPCIPacket::OpcodeOffset)]; }
    std::uint8_t SubCode() const { return ReceiveBuffer[IndexOf(SPCIPacket::SubCodeOffset)]; }
    // The flags of a packet; of an MPCH, which has no opcode, its flags sit
    // where a packet's opcode is.
    std::uint8_t Flags() const { return ReceiveBuffer[IndexOf(SPCIPacket::FlagsOffset)]; }
    std::uint8_t MPCHFlags() const { return ReceiveBuffer[IndexOf(MPCH::FlagsOffset)]; }
    unsigned Number() const { return ReadWord(&ReceiveBuffer[IndexOf(SPCIPacket::NumberOffset)]); }
};

// The lowest layer of the host side of SPCI over one serial port: one
// packet out under the RTS/CTS handshake, one packet in with its time-outs
// and CRC check, the input queue emptied. Every packet sent or received is
// written to the log as one dump line. The port, the log and the clock are
// handed in.
class SpciPacketLayer {
public:
    SpciPacketLayer(ErrorLog &log, LinkClock &clock) : log_(&log), clock_(&clock) {}

    void SetLog(ErrorLog &log) { log_ = &log; }
    ErrorLog &CurrentLog() { return *log_; }
    void SetClock(LinkClock &clock) { clock_ = &clock; }
    LinkClock &Clock() { return *clock_; }

    // The port of the current run.
    SerialPort *Port = nullptr;

    // Longest wait in ms for the first byte of an answer and for each CTS
    // change of the handshake. Callers may set it; a wait fails when more
    // than this has passed.
    int ResponseTimeout = 20000;
    static constexpr int InterCharacterTimeout = 250;
    // The speed every run opens its port at; the line time of a packet is
    // reckoned at it when the port does not tell its own.
    static constexpr long DefaultLineSpeed = 9600;
    static constexpr int BitsPerByte = 10; // start bit, eight data bits, stop bit

    // Longest time in ms the bytes of a packet of length field L may take to
    // come in, from the wait for its length field on: the line time of its
    // L + 2 bytes at the port's speed, and the response time-out for a
    // scanner that pauses inside it. A line that keeps sending (another
    // device, a broken cable) cannot hold a packet longer, however short each
    // gap is.
    std::int64_t PacketReadLimit(std::size_t length) const;

    ReceiveState Received;

    // Writes the CRC into the last two bytes of the L + 2 bytes and sends
    // the packet.
    bool SendPacket(std::vector<std::uint8_t> &packet);
    // Whether the last SendPacket began to write the packet. One that failed
    // before (no CTS came) put nothing on the line; one that failed later
    // may have reached the other end.
    bool LastSendBegan() const { return lastSendBegan_; }
    // Waits for one packet, reads it into ReceiveBuffer and checks its CRC.
    bool ReceivePacket();
    // The same, with the wait for the packet's first byte counted from
    // `waitFrom`, a time of the link's clock at or before now: a wait that
    // goes on after packets of no use has no more time than it had.
    bool ReceivePacket(std::int64_t waitFrom);
    // The part of ReceivePacket that reads a packet once its first byte has
    // arrived. Each gap inside the packet may last the inter-character
    // time-out, the whole packet PacketReadLimit; either failure is an
    // inter-character time-out, as is the end of a read that the no-packet
    // limit cuts short.
    bool ReadPacketBytes();
    // Throws away what waits in the input queue.
    void FlushInput();
    // Bytes thrown away unread so far, by FlushInput and AwaitQuietLine.
    std::uint64_t InputDiscarded() const { return inputDiscarded_; }
    // When set, what FlushInput throws away is added here as it came.
    std::vector<std::uint8_t> *KeepDiscarded = nullptr;
    // Where the input stands, counted in bytes from the start of the run:
    // the bytes taken from the queue so far (read or thrown away), and
    // beyond them those that have arrived and wait in it.
    std::uint64_t InputTaken() const { return inputRead_ + inputDiscarded_; }
    std::uint64_t InputArrived();
    // Where the input stood at the last look before the last packet sent was
    // through (before its write, or while the transmit queue still held some
    // of it): whatever had arrived by then was sent before the other end had
    // the whole packet.
    std::uint64_t ArrivedBySendEnd() const { return arrivedBySendEnd_; }
    // Where in the input the packet last read (or tried) began.
    std::uint64_t ReceivedPacketStart() const { return receivedPacketStart_; }

    // Before a retry after a failed receive: discards what the scanner still
    // sends until the line has been quiet for the inter-character time-out,
    // so that the remains of the failed answer are not read as the answer to
    // the retry. A line that is never quiet is left after the response
    // time-out.
    void AwaitQuietLine();

    // A line that keeps sending without ever forming a packet (another
    // device, a broken cable) keeps every wait of the link alive: each gap in
    // its noise is short, each retry reads noise again. Within a run the link
    // gives up once this long has passed without a packet that passed its
    // CRC check. No exchange with a working scanner comes near it: the
    // longest packet takes its line time and a response time-out, and a
    // request that gets no answer fails after its three attempts.
    static constexpr std::int64_t NoPacketLimit = 300000; // five minutes
    // The limit that holds now: five minutes, unless the packets the scanner
    // takes are so long that a working exchange may need more.
    virtual std::int64_t NoPacketLimitNow() const { return NoPacketLimit; }
    // From here to EndNoPacketLimit the limit counts, from now on.
    void StartNoPacketLimit();
    void EndNoPacketLimit();
    // The limit has passed in this run: every wait has ended with its own
    // failure, and every send and receive fails at once until the run ends.
    bool Abandoned() const { return abandoned_; }

    // The payload of the message in ReceiveBuffer.
    const std::uint8_t *ReceivedPayload() const;
    std::size_t ReceivedPayloadLength() const;
    // Frees the last message received, at the end of an operation.
    void FreeReceivedMessage();

protected:
    void Log(std::string_view line) { log_->WriteLine(line); }
    bool FailReceive(ReceiveCause cause, std::string_view line);
    long RxCount();
    void WaitForInput(int milliseconds);
    bool CtsOn();
    // True once the no-packet limit has passed; the first time, logs it.
    // Every wait asks it beside its own time-out.
    bool OutOfTime();

    ErrorLog *log_;
    LinkClock *clock_;

private:
    bool limitRunning_ = false;
    bool abandoned_ = false;
    std::int64_t lastPacketAt_ = 0;
    std::uint64_t inputDiscarded_ = 0;
    std::uint64_t inputRead_ = 0;
    std::uint64_t receivedPacketStart_ = 0;
    std::uint64_t arrivedBySendEnd_ = 0;
    bool lastSendBegan_ = false;
};
