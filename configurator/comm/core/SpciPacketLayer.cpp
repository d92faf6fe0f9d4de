#include "comm/core/SpciPacketLayer.h"

#include "comm/core/Crc16.h"
#include "comm/core/SpciLinkLines.h"

#include <algorithm>

namespace {

// Packet layer.
const char PermissionTimeoutLine[] = "Permission not received, Timeout!!";
const char TransmitErrorLine[] = "Comm Transmit Error!!";
const char EndHandshakeLine[] = "End H/S not performed, communication error!!";
const char InterCharacterTimeoutLine[] = "Inter Character Timeout has occured!!";
const char CrcFailedLine[] = "Received Message CRC check failed!!";
const char AbandonedLine[] = "No whole packet received for five minutes, communication abandoned!!";

} // namespace

long SpciPacketLayer::RxCount()
{
    if (!Port)
        return 0;
    const long count = Port->Operations.RxCount(Port);
    return count > 0 ? count : 0;
}

void SpciPacketLayer::WaitForInput(int milliseconds)
{
    // The driver's wait ends as soon as a byte is there; without one, the
    // queue is polled after a sleep. The driver's wait does not go through
    // the clock, so the clock's pause follows it: the program around the
    // link gets its turn (its window is painted) in every gap, however long
    // the packet takes.
    if (Port && Port->WaitForInput) {
        Port->WaitForInput(Port, milliseconds);
        clock_->Pause();
    } else {
        clock_->SleepMs(milliseconds);
    }
}

void SpciPacketLayer::StartNoPacketLimit()
{
    limitRunning_ = true;
    abandoned_ = false;
    lastPacketAt_ = clock_->NowMs();
}

void SpciPacketLayer::EndNoPacketLimit()
{
    limitRunning_ = false;
    abandoned_ = false;
}

bool SpciPacketLayer::OutOfTime()
{
    if (abandoned_)
        return true;
    if (!limitRunning_ || clock_->NowMs() - lastPacketAt_ <= NoPacketLimitNow())
        return false;
    abandoned_ = true;
    Log(AbandonedLine);
    return true;
}

bool SpciPacketLayer::CtsOn()
{
    if (!Port)
        return false;
    const int status = Port->Operations.ModemStatus(Port);
    return status >= 0 && (status & ModemCts);
}

// ---------------------------------------------------------------- packets

bool SpciPacketLayer::SendPacket(std::vector<std::uint8_t> &packet)
{
    lastSendBegan_ = false;
    const std::size_t length = PacketLength(packet);
    if (length < 2 || !Port || abandoned_)
        return false;
    StampCrc(packet);
    const std::size_t total = length + SPCIPacket::CrcSize;

    std::int64_t start = clock_->NowMs();
    Port->Operations.SetRts(Port, true);
    while (!CtsOn()) {
        if (clock_->NowMs() - start > ResponseTimeout || OutOfTime()) {
            Port->Operations.SetRts(Port, false);
            Log(PermissionTimeoutLine);
            return false;
        }
        clock_->SleepMs(1);
    }

    // One write path: the driver writes every byte or fails.
    arrivedBySendEnd_ = InputArrived();
    lastSendBegan_ = true;
    if (Port->Operations.WriteBlock(Port, packet.data(), static_cast<long>(total)) < 0) {
        Port->Operations.SetRts(Port, false);
        Log(TransmitErrorLine);
        return false;
    }
    // Let the bytes leave the transmit queue before the handshake ends.
    // What had arrived at a look after which the queue still held bytes of
    // the packet came before the other end had the whole of it. Once the
    // queue is empty the packet may be through at any moment, and the
    // program may be held up before it looks again: a look then may already
    // see the answer, so the mark stays at the last look known to be early.
    start = clock_->NowMs();
    for (;;) {
        const std::uint64_t arrived = InputArrived();
        if (Port->Operations.TxCount(Port) <= 0)
            break;
        arrivedBySendEnd_ = arrived;
        if (clock_->NowMs() - start > ResponseTimeout || OutOfTime())
            break;
        clock_->SleepMs(1);
    }
    clock_->SleepMs(2);
    Log(HexDumpLine(packet.data(), total));

    Port->Operations.SetRts(Port, false);
    start = clock_->NowMs();
    while (CtsOn()) {
        if (clock_->NowMs() - start > ResponseTimeout || OutOfTime()) {
            Log(EndHandshakeLine);
            return false;
        }
        clock_->SleepMs(1);
    }
    return true;
}

bool SpciPacketLayer::FailReceive(ReceiveCause cause, std::string_view line)
{
    Received.LastCause = cause;
    if (!line.empty())
        Log(line);
    return false;
}

bool SpciPacketLayer::ReceivePacket()
{
    return ReceivePacket(clock_->NowMs());
}

bool SpciPacketLayer::ReceivePacket(std::int64_t waitFrom)
{
    Received.LastCause = ReceiveCause::None;
    if (abandoned_)
        return FailReceive(ReceiveCause::Abandoned, {});
    while (RxCount() < 1) {
        if (clock_->NowMs() - waitFrom > ResponseTimeout || OutOfTime())
            return FailReceive(ReceiveCause::ResponseTimeout, ResponseTimeoutLine);
        clock_->SleepMs(1);
    }
    if (!ReadPacketBytes())
        return false;

    // The CRC covers the packet as it came: the length field, then the
    // buffer up to the CRC, which stands at its end.
    const std::vector<std::uint8_t> &buffer = Received.ReceiveBuffer;
    const std::size_t length = static_cast<std::size_t>(Received.ReceiveLength);
    const std::size_t crcIndex = ReceiveState::IndexOf(length);
    std::uint8_t lengthField[2];
    WriteWord(lengthField, static_cast<unsigned>(length));
    Crc16Stream crc;
    crc.Add(lengthField, sizeof lengthField);
    crc.Add(buffer.data(), crcIndex);
    if (crc.Value() != ReadWord(&buffer[crcIndex]))
        return FailReceive(ReceiveCause::CrcMismatch, CrcFailedLine);
    lastPacketAt_ = clock_->NowMs();
    return true;
}

std::int64_t SpciPacketLayer::PacketReadLimit(std::size_t length) const
{
    const long speed = Port && Port->BaudRate > 0 ? Port->BaudRate : DefaultLineSpeed;
    const std::int64_t bits = static_cast<std::int64_t>(length + SPCIPacket::CrcSize) * BitsPerByte;
    // Whole milliseconds, rounded up.
    return (bits * 1000 + speed - 1) / speed + ResponseTimeout;
}

bool SpciPacketLayer::ReadPacketBytes()
{
    const std::int64_t start = clock_->NowMs();
    while (RxCount() < 2) {
        if (clock_->NowMs() - start > InterCharacterTimeout || OutOfTime())
            return FailReceive(ReceiveCause::InterCharacterTimeout, InterCharacterTimeoutLine);
        clock_->Pause();
    }
    std::uint8_t lengthBytes[2] = {0, 0};
    receivedPacketStart_ = InputTaken();
    Port->ByteCount = 0;
    const bool lengthRead = Port->Operations.ReadBlock(Port, lengthBytes, 2) >= 0;
    inputRead_ += static_cast<std::uint64_t>(std::clamp(Port->ByteCount, 0L, 2L));
    if (!lengthRead || Port->ByteCount != 2)
        return FailReceive(ReceiveCause::InterCharacterTimeout, InterCharacterTimeoutLine);
    const std::size_t length = ReadWord(lengthBytes);
    if (length == 0)
        return FailReceive(ReceiveCause::EmptyLength, {});
    // Shorter than the header: the fields the layers above read are not there.
    if (length < SPCIPacket::HeaderSize)
        return FailReceive(ReceiveCause::BadLength, PacketLengthInvalidLine);

    std::vector<std::uint8_t> &buffer = Received.ReceiveBuffer;
    buffer.assign(length, 0);
    Received.ReceiveLength = 0;
    std::vector<std::uint8_t> dump(lengthBytes, lengthBytes + 2);
    dump.reserve(length + 2);
    // What has arrived is read in one go; only an empty queue is waited on.
    // Each gap has the inter-character time-out afresh, and no gap runs past
    // the limit of the whole packet.
    const std::int64_t limit = PacketReadLimit(length);
    std::size_t got = 0;
    while (got < length) {
        long waiting = RxCount();
        if (waiting < 1) {
            const std::int64_t gapStart = clock_->NowMs();
            while ((waiting = RxCount()) < 1) {
                const std::int64_t now = clock_->NowMs();
                if (now - gapStart > InterCharacterTimeout || now - start > limit || OutOfTime()) {
                    Log(HexDumpLine(dump));
                    return FailReceive(ReceiveCause::InterCharacterTimeout, InterCharacterTimeoutLine);
                }
                WaitForInput(1);
            }
        }
        const long wanted = std::min(waiting, static_cast<long>(length - got));
        if (Port->Operations.ReadBlock(Port, buffer.data() + got, wanted) < 0 || Port->ByteCount < 1) {
            Log(HexDumpLine(dump));
            return FailReceive(ReceiveCause::InterCharacterTimeout, InterCharacterTimeoutLine);
        }
        const std::size_t read = static_cast<std::size_t>(std::min(Port->ByteCount, wanted));
        inputRead_ += read;
        dump.insert(dump.end(), buffer.begin() + static_cast<long>(got),
                    buffer.begin() + static_cast<long>(got + read));
        got += read;
    }
    Received.ReceiveLength = static_cast<int>(length);
    Log(HexDumpLine(dump));
    return true;
}

void SpciPacketLayer::AwaitQuietLine()
{
    const std::int64_t start = clock_->NowMs();
    std::int64_t quietSince = start;
    for (;;) {
        // The time is taken before the queue is looked at: an empty queue
        // shows the line quiet up to the look, and a pause between the two
        // must not count as quiet time. After a flush the time is taken
        // again, the queue being empty from then on.
        const std::int64_t now = clock_->NowMs();
        if (RxCount() > 0) {
            FlushInput();
            quietSince = clock_->NowMs();
        } else if (now - quietSince > InterCharacterTimeout) {
            return;
        }
        if (now - start > ResponseTimeout || OutOfTime())
            return;
        clock_->SleepMs(1);
    }
}

std::uint64_t SpciPacketLayer::InputArrived()
{
    return InputTaken() + static_cast<std::uint64_t>(std::max(RxCount(), 0L));
}

void SpciPacketLayer::FlushInput()
{
    const long waiting = RxCount();
    if (waiting > 0) {
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(waiting));
        Port->ByteCount = 0;
        Port->Operations.ReadBlock(Port, scratch.data(), waiting);
        const long taken = std::clamp(Port->ByteCount, 0L, waiting);
        inputDiscarded_ += static_cast<std::uint64_t>(taken);
        if (KeepDiscarded)
            KeepDiscarded->insert(KeepDiscarded->end(), scratch.begin(), scratch.begin() + taken);
    }
}

void SpciPacketLayer::FreeReceivedMessage()
{
    Received.ReceiveBuffer.clear();
    Received.ReceiveBuffer.shrink_to_fit();
    Received.ReceiveLength = 0;
}

const std::uint8_t *SpciPacketLayer::ReceivedPayload() const
{
    return Received.ReceiveBuffer.size() > ReceiveState::PayloadIndex
               ? Received.ReceiveBuffer.data() + ReceiveState::PayloadIndex
               : nullptr;
}

std::size_t SpciPacketLayer::ReceivedPayloadLength() const
{
    const std::size_t size =
        std::min(Received.ReceiveBuffer.size(), static_cast<std::size_t>(std::max(Received.ReceiveLength, 0)));
    return size >= ReceiveState::PayloadIndex + SPCIPacket::CrcSize
               ? size - ReceiveState::PayloadIndex - SPCIPacket::CrcSize
               : 0;
}
