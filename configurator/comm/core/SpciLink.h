#pragma once

#include "comm/core/ErrorLog.h"
#include "comm/core/LinkClock.h"
#include "comm/core/SerialPort.h"
#include "comm/core/SpciPackets.h"

#include <cstdint>
#include <optional>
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
};

// The values of a Capabilities reply (payload offsets 5 to 15).
struct CapabilitiesValues {
    int StandardInterfacesLength = 0;
    int MaxPacketSize = 0;
    int ScannerADFBufferSize = 0;
    int ScannerADFCriteriaSize = 0;
    int ScannerADFActionSize = 0;
    int MaxPacketCount = 0;
};

// The smallest MaxPacketSize a scanner may ask for: the fixed messages and
// the MPCH are 12 bytes on the line.
constexpr int MinimumMaxPacketSize = 12;
// Payload bytes in front of the supported-requests list.
constexpr std::size_t CapabilitiesFixedPayload = 16;

// Texts of the three lines of one request in the attempt pattern.
struct AttemptLines {
    std::string_view Sending;
    std::string_view Retrying;
    std::string_view Receiving;
};

// The host side of SPCI over one serial port: packets with their handshake,
// time-outs and CRC check; messages of any length by classic or new
// multipacketing; the attempt pattern; the Capabilities values. Every step
// writes its line to the log. The port, the log and the clock are handed in.
class SpciLink {
public:
    SpciLink(ErrorLog &log, LinkClock &clock);

    void SetLog(ErrorLog &log) { log_ = &log; }
    ErrorLog &CurrentLog() { return *log_; }
    void SetClock(LinkClock &clock) { clock_ = &clock; }
    LinkClock &Clock() { return *clock_; }

    // The port of the current run.
    SerialPort *Port = nullptr;

    // Chooses the scheme for the host's long messages; points at the
    // program's flag, which the style sheet sets.
    const bool *NewMultipacketing = nullptr;

    // Longest wait in ms for the first byte of an answer and for each CTS
    // change of the handshake. Callers may set it; a wait fails when more
    // than this has passed.
    int ResponseTimeout = 20000;
    // The values the new-multipacketing send switches between while it
    // waits for the answer to a Param Send packet.
    int NormalResponseTimeout = 20000;
    int LongResponseTimeout = 20000;
    bool SendParametersActive = false;

    static constexpr int InterCharacterTimeout = 250;
    static constexpr int InterPacketTimeout = 2550;
    // Resend requests in a row for one packet before the receive is given up.
    static constexpr int MaxResendRequests = 10;

    // Capabilities values; MaxPacketSize holds 20 until the first reply.
    int MaxPacketSize = 20;
    int MaxPacketCount = 0;
    int ScannerADFBufferSize = 0;
    int ScannerADFCriteriaSize = 0;
    int ScannerADFActionSize = 0;
    // The last Capabilities reply as it stood in ReceiveBuffer; empty outside
    // a run.
    std::vector<std::uint8_t> ScannerCapabilities;

    // The last packet or message received, without its length field: type,
    // opcode, sub-code, flags, packet number (2), payload, CRC (2).
    // ReceiveLength is its L.
    std::vector<std::uint8_t> ReceiveBuffer;
    int ReceiveLength = 0;

    bool SentInPackets = false;
    bool ArrayRecordsDropped = false;
    bool PacketSizeRefused = false;
    ReceiveCause LastReceiveCause = ReceiveCause::None;

    // The answer the current request waits for; every data packet of a
    // classic multipacket answer is compared with it.
    std::uint8_t ExpectedOpcode = 0;
    std::uint8_t ExpectedSubCode = 0;
    void ExpectAnswer(std::uint8_t opcode, std::uint8_t subCode)
    {
        ExpectedOpcode = opcode;
        ExpectedSubCode = subCode;
        brokenAnswer_ = {};
    }

    // Packet layer.
    bool SendPacket(std::vector<std::uint8_t> &packet);
    bool ReceivePacket();
    bool ReadPacketBytes();
    void FlushInput();

    // Message layer.
    bool SendSPCIMessage(std::vector<std::uint8_t> &message);
    bool ReceiveSPCIMessage();
    // 3: the expected message; 2: a CMD_NAK that ends the request (reasons
    // 4, 5, 6); 1: anything else.
    int ClassifyReply(std::uint8_t opcode, std::uint8_t subCode);
    bool IsSupported(std::uint8_t opcode, std::uint8_t subCode) const;

    // A request and its answer in at most three attempts; each failed attempt
    // sets the retransmission bit of the request. sleepAfterFailedSendMs is
    // the pause the cycles take after a failed send.
    bool RunAttempts(std::vector<std::uint8_t> &request, const AttemptLines &lines, std::uint8_t opcode,
                     std::uint8_t subCode, int sleepAfterFailedSendMs = 0);

    // Before a retry after a failed receive: discards what the scanner still
    // sends until the line has been quiet for the inter-character time-out,
    // so that the remains of the failed answer are not read as the answer to
    // the retry. A line that is never quiet is left after the response
    // time-out.
    void AwaitQuietLine();

    // Receives the answer to a request. After a request that went out in
    // several packets, an answer damaged on the line (CRC mismatch,
    // inter-character time-out) is asked for again with CMD_NAK reason 1, at
    // most MaxResendRequests times in a row.
    bool ReceiveAnswer();

    // Frees the last message received, at the end of an operation.
    void FreeReceivedMessage();

    // Takes the Capabilities reply in ReceiveBuffer: keeps it as
    // ScannerCapabilities and adopts its values. A MaxPacketSize below 12 is
    // refused and the previous value stays. Returns the values as received,
    // or nothing when the reply is too short to hold them.
    std::optional<CapabilitiesValues> TakeCapabilities();

    // Ends a run's state: forgets the Capabilities reply and the
    // multipacket flag.
    void EndRun();

    // The payload of the message in ReceiveBuffer.
    const std::uint8_t *ReceivedPayload() const;
    std::size_t ReceivedPayloadLength() const;

    // Joins the chunks of array records that follow one another with the
    // same number, in a message laid out as ReceiveBuffer is. False (with
    // failureLine logged) on a record of an invalid kind or a record that
    // runs past the end.
    bool JoinArrayChunks(std::vector<std::uint8_t> &message, std::string_view failureLine);

private:
    void Log(std::string_view line) { log_->WriteLine(line); }
    bool SendControl(std::vector<std::uint8_t> message);
    bool WaitForPacket(std::string_view timeoutLine);
    bool ReceiveDataPacket(std::string_view line);
    bool ReceiveClassicMultipacket();
    bool ReceiveNewMultipacket();
    bool SendClassicMultipacket(const std::vector<std::uint8_t> &message);
    bool SendNewMultipacket(const std::vector<std::uint8_t> &message);
    bool FailReceive(ReceiveCause cause, std::string_view line);
    bool CheckReceivedMessage();
    bool IsStrayDataPacket() const;
    long RxCount();
    void WaitForInput(int milliseconds);
    bool CtsOn();

    ErrorLog *log_;
    LinkClock *clock_;

    // A classic multipacket answer to the current request that broke off
    // before its data were complete: its data packets may still come, and
    // none of them is the whole answer.
    struct BrokenAnswer {
        bool active = false;
        std::uint8_t opcode = 0;
        std::uint8_t subCode = 0;
        std::uint32_t total = 0;
    };
    BrokenAnswer brokenAnswer_;
};
