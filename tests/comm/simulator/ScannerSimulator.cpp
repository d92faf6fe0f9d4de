/*
 * Simulates the scanner end of the serial link for tests. Engine takes host bytes through Feed,
 * cuts them into length-prefixed frames checked by CRC and follows the host's multipacket
 * messages. It answers each message (capabilities, revision, parameter image request and store,
 * set defaults) and can corrupt, delay, split or repeat its answers through queued faults, each
 * call returning the bytes to send with their timing. Answers larger than one packet wait in
 * pending_ and go out one per host acknowledgement, while messages arriving meanwhile wait in
 * waiting_. PtySimulator runs an Engine on a thread behind a pseudo-terminal, pacing output like a
 * serial line and saving the parameter images whenever they change.
 */
#include "ScannerSimulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// Reads a little-endian 16-bit value; index + 1 must lie inside bytes. For example, 0A 00 gives
// 10.
unsigned Word(const Bytes &bytes, std::size_t index)
{
    return bytes[index] | (bytes[index + 1] << 8);
}

// Two lowercase hex digits per byte with no separator, the form SaveState writes and Unhex reads
// back.
std::string Hex(const Bytes &bytes)
{
    static const char Digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += Digits[b >> 4];
        text += Digits[b & 15];
    }
    return text;
}

// Reads two digits at a time; a trailing odd digit is ignored, and a pair that is not hex makes
// std::stoi throw.
Bytes Unhex(const std::string &text)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Size of the record at `at` (0 when it is not a valid record).
std::size_t RecordSize(const Bytes &records, std::size_t at)
{
    // The kind is the top three bits of the first byte: kind 0 is a three-byte byte record, kind 2
    // a four-byte word record, and kind 1 a block with a six-byte header whose bytes 2 and 3 hold
    // the data length. Kinds 3 to 7 and records running past the end give 0, which ends every walk
    // over records. Example: 20 87 03 00 00 00 AA BB CC is a block of 6 + 3 = 9 bytes.
    const int kind = records[at] >> 5;
    if (kind == 0)
        return at + 3 <= records.size() ? 3 : 0;
    if (kind == 2)
        return at + 4 <= records.size() ? 4 : 0;
    // The whole header must be present before its length word is read.
    if (kind == 1 && at + 6 <= records.size()) {
        const std::size_t size = 6 + Word(records, at + 2);
        return at + size <= records.size() ? size : 0;
    }
    return 0;
}

// The record number is the first two bytes big-endian, kind bits included, so 20 87 gives 0x2087
// as BlockCapacity expects.
unsigned Number(const Bytes &records, std::size_t at)
{
    return (records[at] << 8) | records[at + 1];
}

} // namespace

// CRC with reflected polynomial 0xA001 and start value 0xFFFF, computed one bit at a time; the
// result is complemented.
std::uint16_t BitwiseCrc16(const std::uint8_t *data, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return static_cast<std::uint16_t>(~crc);
}

// Trusts the length field in bytes 0 and 1. The frame is cut or zero-padded to that length plus
// two, and the CRC of the first length bytes is written low byte first. Faults that change header
// bytes call it so the frame still passes the CRC check.
void Reseal(Bytes &frame)
{
    const std::size_t length = Word(frame, 0);
    frame.resize(length + 2);
    const std::uint16_t crc = BitwiseCrc16(frame.data(), length);
    frame[length] = crc & 0xFF;
    frame[length + 1] = crc >> 8;
}

// Builds a data frame: little-endian length 8 + payload size, type 1, opcode, sub-code, flags,
// little-endian packet number, payload, CRC. An acknowledgement Frame(0x02, 0x01, 0, 1, {}) thus
// gives 08 00 01 02 01 00 01 00 and its CRC.
Bytes Frame(std::uint8_t opcode, std::uint8_t subCode, std::uint8_t flags, std::uint16_t number, const Bytes &payload)
{
    const std::size_t length = 8 + payload.size();
    Bytes frame = {
        static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8), 1, opcode, subCode, flags,
        static_cast<std::uint8_t>(number & 0xFF), static_cast<std::uint8_t>(number >> 8)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    Reseal(frame);
    return frame;
}

// Builds the type 2 multipacket header: fixed length 10, flags, the packet count as two bytes and
// the total payload size as four, both little-endian. Flags 04, count 4 and total 40 give 0A 00 02
// 04 04 00 28 00 00 00.
Bytes ControlHeader(std::uint8_t flags, std::uint16_t count, std::uint32_t total)
{
    Bytes frame = {10,
                   0,
                   2,
                   flags,
                   static_cast<std::uint8_t>(count & 0xFF),
                   static_cast<std::uint8_t>(count >> 8),
                   static_cast<std::uint8_t>(total & 0xFF),
                   static_cast<std::uint8_t>((total >> 8) & 0xFF),
                   static_cast<std::uint8_t>((total >> 16) & 0xFF),
                   static_cast<std::uint8_t>((total >> 24) & 0xFF)};
    Reseal(frame);
    return frame;
}

// Six byte records and one word record come first, then a Standard Interfaces block 20 87 whose
// data length is the argument, the same setting the capabilities answer reports.
Bytes DemoImage(int standardInterfacesLength)
{
    Bytes image = {
        0x00, 0x10, 0x01, // byte records
        0x00, 0x11, 0x00, 0x00, 0x12, 0x05, 0x00, 0x13, 0x7F, 0x00,
        0x20, 0x02, 0x01, 0x01, 0x33, 0x40, 0x05, 0x34, 0x12, // a word record
    };
    const std::size_t length = static_cast<std::size_t>(standardInterfacesLength);
    image.insert(image.end(),
                 {0x20, 0x87, static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8), 0, 0});
    // Fill bytes are i * 7 + 3 kept to eight bits: 3, 10, 17 and so on.
    for (std::size_t i = 0; i < length; ++i)
        image.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    return image;
}

// Both images start as the demo image; PtySimulator may replace them from a saved state file
// afterwards.
Engine::Engine(Settings settings) : settings_(std::move(settings))
{
    DefaultImage = DemoImage(settings_.StandardInterfacesLength);
    CurrentImage = DefaultImage;
}

// Bytes are buffered until a whole frame is present, so a frame may arrive across several calls
// and several frames in one; leftovers stay in input_ for the next call.
std::vector<Output> Engine::Feed(const std::uint8_t *data, std::size_t length)
{
    std::vector<Output> out;
    input_.insert(input_.end(), data, data + length);
    while (input_.size() >= 2) {
        const std::size_t frameLength = Word(input_, 0);
        // The length counts the bytes before the CRC, so anything under the eight-byte header
        // cannot be a frame.
        if (frameLength < 8) {
            // Not a frame start: nothing that follows can be trusted.
            input_.clear();
            break;
        }
        if (input_.size() < frameLength + 2)
            break;
        // A frame occupies its length plus the two CRC bytes.
        Bytes packet(input_.begin(), input_.begin() + static_cast<long>(frameLength + 2));
        input_.erase(input_.begin(), input_.begin() + static_cast<long>(frameLength + 2));
        // A bad CRC is answered with a NAK carrying 1, the same code the host uses to ask for a
        // resend, and the packet is neither recorded in Received nor handled.
        if (BitwiseCrc16(packet.data(), frameLength) != Word(packet, frameLength)) {
            Emit(Frame(0x02, 0x02, 0, 1, {1}), out);
            continue;
        }
        Received.push_back(packet);
        HandlePacket(packet, out);
    }
    return out;
}

// Every outgoing packet passes here so that faults apply to it. A fault armed for the current
// answer wins; otherwise the next one queued in faults_ is used up, or else the
// default-constructed Fault applies.
void Engine::Emit(Bytes packet, std::vector<Output> &out)
{
    Fault fault;
    if (answerFault_) {
        fault = *answerFault_;
        answerFault_.reset();
    } else if (!faults_.empty()) {
        fault = faults_.front();
        faults_.pop_front();
    }
    // Stored before any fault changes it, so a resend request gets the packet as built, including
    // one a Silent fault swallowed.
    lastSent_ = packet;
    Output output;
    switch (fault.Kind) {
    case FaultKind::None:
        break;
    // Nothing goes out and answerStarted_ stays as it was, so the host is treated as not having
    // seen this packet.
    case FaultKind::Silent:
        return;
    case FaultKind::Late:
        output.DelayMs = fault.Value;
        break;
    case FaultKind::AfterLast:
        output.DelayMs = fault.Value;
        output.AfterLastSent = true;
        break;
    case FaultKind::CorruptCrc:
        packet.back() ^= 0x5A;
        break;
    // The answer is replaced by a NAK with the fault's value, and any multipacket answer under way
    // is dropped.
    case FaultKind::Nak:
        packet = Frame(0x02, 0x02, 0, 1, {static_cast<std::uint8_t>(fault.Value)});
        DropAnswer();
        break;
    case FaultKind::Cut:
        // A positive value is the number of bytes kept; otherwise half the packet goes out.
        packet.resize(fault.Value > 0 ? static_cast<std::size_t>(fault.Value) : packet.size() / 2);
        break;
    // The length field is set to the value (5 when not positive) and the packet cut to that many
    // bytes, at least two, with no CRC; with the default it is five bytes claiming length 5.
    case FaultKind::LyingLength:
        packet[0] = static_cast<std::uint8_t>(fault.Value > 0 ? fault.Value : 5);
        packet[1] = 0;
        packet.resize(std::max<std::size_t>(Word(packet, 0), 2));
        break;
    case FaultKind::AbsurdTotal:
        // Instead of the answer, a multipacket header goes out announcing 2 packets and a total of
        // 0x00100000 bytes; the real answer is dropped.
        packet = ControlHeader(0, 2, 0x00100000);
        DropAnswer();
        break;
    case FaultKind::WrongNumber:
        // Only the low byte of the packet number is bumped, and the CRC is redone so the frame
        // still checks.
        packet[6] = static_cast<std::uint8_t>(packet[6] + 1);
        Reseal(packet);
        break;
    case FaultKind::EmptyMore:
        // With value n, the real packet returns to the head of pending_, and n empty packets with
        // flags 0x04 and the same opcode, sub-code and number go first: one now, the other n - 1
        // on each acknowledgement in HandlePacket. Value 0 sends the packet unchanged.
        if (fault.Value > 0) {
            pending_.push_front(packet);
            emptyPacket_ = Frame(packet[3], packet[4], 0x04, static_cast<std::uint16_t>(Word(packet, 6)), {});
            emptyPackets_ = fault.Value - 1;
            awaitingAck_ = true;
            packet = emptyPacket_;
        }
        break;
    case FaultKind::Twice:
    // Both kinds take effect after the switch.
    case FaultKind::TwiceAfterNext:
        break;
    case FaultKind::StaleFirst:
        // A parameter answer with the fault's records goes out at once, and the real packet
        // follows value milliseconds after it.
        out.push_back({0, false, Frame(0x08, 0x01, 0, 1, fault.Records)});
        output.DelayMs = fault.Value;
        output.AfterLastSent = true;
        break;
    case FaultKind::ShortPayload: {
        // The length field is lowered to 8 plus the value, never raised, and Reseal cuts the
        // payload to match with a valid CRC. Value 3 on a frame of length 20 leaves length 11 and
        // 13 bytes.
        const std::size_t length = std::min<std::size_t>(8 + static_cast<std::size_t>(fault.Value), Word(packet, 0));
        packet[0] = static_cast<std::uint8_t>(length & 0xFF);
        packet[1] = static_cast<std::uint8_t>(length >> 8);
        Reseal(packet);
        break;
    }
    }
    output.Data = std::move(packet);
    // The first copy goes out at once and the second value milliseconds after it.
    if (fault.Kind == FaultKind::Twice) {
        out.push_back(output);
        output.DelayMs = fault.Value;
        output.AfterLastSent = true;
    }
    // A copy held back goes out after the packet that follows it.
    std::optional<Output> copy = std::exchange(heldCopy_, std::nullopt);
    // This packet is repeated after the next packet Emit sends; until there is one it stays held.
    if (fault.Kind == FaultKind::TwiceAfterNext)
        heldCopy_ = Output{fault.Value, true, output.Data};
    out.push_back(std::move(output));
    if (copy)
        out.push_back(std::move(*copy));
    // Tells HandlePacket that the host has been sent a packet of the current answer.
    answerStarted_ = true;
}

void Engine::HandlePacket(const Bytes &packet, std::vector<Output> &out)
{
    // Once fallen silent after a parameter send, the engine ignores every packet, resend requests
    // included.
    if (fallenSilent_)
        return;
    const std::uint8_t type = packet[2];
    if (type == 2) {
        // The host announces a message in numbered data packets.
        receiving_ = true;
        // The count is two bytes and the total four, read as two little-endian words, so a header
        // with count 2 and total 300 sets count_ 2 and total_ 300.
        count_ = Word(packet, 4);
        total_ = Word(packet, 6) | (Word(packet, 8) << 16);
        expectedNumber_ = 1;
        message_.clear();
        // Any answer of ours under way is given up before the header is acknowledged.
        DropAnswer();
        Emit(Frame(0x02, 0x01, 0, 1, {}), out);
        return;
    }
    const std::uint8_t opcode = packet[3];
    const std::uint8_t subCode = packet[4];
    const std::uint8_t flags = packet[5];
    const unsigned number = Word(packet, 6);
    // The payload is what lies between the eight-byte header and the CRC.
    const Bytes payload(packet.begin() + 8, packet.end() - 2);

    // A resend request repeats the last packet, whatever it was.
    if (opcode == 0x02 && subCode == 0x02 && !payload.empty() && payload[0] == 1 && !lastSent_.empty()) {
        // The repeat passes through Emit again, so a fault may hit it too.
        Emit(lastSent_, out);
        return;
    }
    // While a multipacket answer waits, an ACK sends the next empty packet, then the next queued
    // packet, and after the last one ends the wait. Any other acknowledgement code drops the
    // answer. Messages that waited are then answered.
    if (opcode == 0x02 && awaitingAck_) {
        if (subCode == 0x01) {
            if (emptyPackets_ > 0) {
                --emptyPackets_;
                Emit(emptyPacket_, out);
            } else if (pending_.empty()) {
                awaitingAck_ = false;
            } else {
                Bytes next = pending_.front();
                pending_.pop_front();
                awaitingAck_ = true;
                Emit(next, out);
            }
        } else {
            DropAnswer();
        }
        AnswerWaiting(out);
        return;
    }
    // Acknowledgements with no answer under way are ignored.
    if (opcode == 0x02)
        return;

    // Flag 0x02 marks a data packet; it counts only while a header has announced a message.
    if (receiving_ && (flags & 0x02)) {
        // A data packet of the host's classic multipacket message. One sent
        // again is acknowledged again and not stored twice.
        if ((flags & 0x01) && number + 1 == expectedNumber_) {
            // Flag 0x01 marks a repeat of the packet just stored, so only the ACK is repeated.
            Emit(Frame(0x02, 0x01, 0, 1, {}), out);
            return;
        }
        // A packet out of sequence, or a later one with another opcode or sub-code than the first,
        // ends the reception with NAK 5.
        if (number != expectedNumber_ || (number > 1 && (opcode != messageOpcode_ || subCode != messageSubCode_))) {
            receiving_ = false;
            Emit(Frame(0x02, 0x02, 0, 1, {5}), out);
            return;
        }
        messageOpcode_ = opcode;
        messageSubCode_ = subCode;
        message_.insert(message_.end(), payload.begin(), payload.end());
        ++expectedNumber_;
        Emit(Frame(0x02, 0x01, 0, 1, {}), out);
        // The message is complete once total_ bytes have arrived or the packet numbered count_
        // has, and bytes past total_ are trimmed. With count 2 and total 300, packet 2 completes
        // it.
        if (message_.size() >= total_ || number >= count_) {
            receiving_ = false;
            Bytes whole = message_;
            whole.resize(std::min<std::size_t>(whole.size(), total_));
            HandleMessage(messageOpcode_, messageSubCode_, whole, out);
        }
        return;
    }
    // Any other packet ends an announced message that has not finished.
    receiving_ = false;
    if (awaitingAck_) {
        // A message that comes while an answer in several packets waits for
        // the host's acknowledgements is answered once that answer is done:
        // the scanner answers every message once, in order. Only a host that
        // asks again for a message still to be answered has given up the
        // answer under way, as has one that never saw its first packet; the
        // answer is dropped and the messages waiting are answered in turn.
        const Message message{opcode, subCode, payload};
        // Equal opcode, sub-code and payload count as the same message; the new message is queued
        // in either case.
        const bool asksAgain =
            message == answering_ || std::find(waiting_.begin(), waiting_.end(), message) != waiting_.end();
        waiting_.push_back(message);
        // In in-order mode, or when the host has seen part of the answer and is not repeating
        // itself, the message simply waits its turn. Otherwise the answer is dropped and the
        // queue, this message included, is answered now.
        if (settings_.AnswersInOrder || (answerStarted_ && !asksAgain))
            return;
        DropAnswer();
        AnswerWaiting(out);
        return;
    }
    HandleMessage(opcode, subCode, payload, out);
}

// Answers queued messages in arrival order until one starts a multipacket answer; the rest wait
// for that answer's acknowledgements.
void Engine::AnswerWaiting(std::vector<Output> &out)
{
    while (!awaitingAck_ && !waiting_.empty()) {
        const Message message = waiting_.front();
        waiting_.pop_front();
        HandleMessage(message.opcode, message.subCode, message.payload, out);
    }
}

// Each handled message counts as one answer, numbered from 1. A fault registered in answerFaults_
// for that number is armed for this answer only and then removed.
void Engine::HandleMessage(std::uint8_t opcode, std::uint8_t subCode, const Bytes &payload, std::vector<Output> &out)
{
    DropAnswer();
    answering_ = {opcode, subCode, payload};
    const auto fault = answerFaults_.find(++answered_);
    if (fault != answerFaults_.end()) {
        answerFault_ = fault->second;
        answerFaults_.erase(fault);
    }
    if (opcode == 0x03 && subCode == 0xFF) {
        // Capabilities: five zero bytes, the Standard Interfaces length as one byte, five
        // little-endian words, then each supported opcode and sub-code pair.
        Bytes capabilities(5, 0);
        auto word = [&capabilities](int value) {
            capabilities.push_back(static_cast<std::uint8_t>(value & 0xFF));
            capabilities.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
        };
        capabilities.push_back(static_cast<std::uint8_t>(settings_.StandardInterfacesLength));
        word(settings_.MaxPacketSize);
        word(settings_.ADFBufferSize);
        word(settings_.ADFCriteriaSize);
        word(settings_.ADFActionSize);
        word(settings_.MaxPacketCount);
        for (const auto &[op, sub] : settings_.Supported) {
            capabilities.push_back(op);
            capabilities.push_back(sub);
        }
        Answer(0x05, 0x01, capabilities, out);
    } else if (opcode == 0x04 && subCode == 0x02) {
        // Eight characters: the revision padded or cut to five and the variant to three, so
        // revision 1.2 and variant AB give 1.2, two blanks, AB and one blank.
        std::string text = (settings_.Revision + "     ").substr(0, 5) + (settings_.Variant + "   ").substr(0, 3);
        Answer(0x05, 0x03, Bytes(text.begin(), text.end()), out);
    } else if (opcode == 0x04 && subCode == 0x01) {
        // The second payload byte selects the image: 0xFD returns the defaults, and any other
        // value or a shorter payload the current image.
        const bool defaults = payload.size() >= 2 && payload[1] == 0xFD;
        Answer(0x08, 0x01, defaults ? DefaultImage : CurrentImage, out);
    } else if (opcode == 0x08 && subCode == 0x01) {
        // Faults chosen here apply only if none is armed for this answer. The NakParamSend-th send
        // is refused with NAK 6; otherwise an answer that fits in one packet may be sent twice as
        // configured.
        const Bytes stored = StoreRecords(payload);
        ++paramSends_;
        if (!answerFault_ && paramSends_ == settings_.NakParamSend)
            answerFault_ = Fault(FaultKind::Nak, 6);
        else if (!answerFault_ && settings_.ParamSendAnswerCopyMs >= 0 &&
                 stored.size() + 10 <= static_cast<std::size_t>(settings_.MaxPacketSize))
            answerFault_ = Fault(settings_.CopyAfterNextPacket ? FaultKind::TwiceAfterNext : FaultKind::Twice,
                                 settings_.ParamSendAnswerCopyMs);
        Answer(0x08, 0x01, stored, out);
        // Under any habit but AnswerEvery, this answer is the last; every later packet is ignored.
        fallenSilent_ = settings_.ParamSends != ParamSendHabit::AnswerEvery;
        if (settings_.ParamSends == ParamSendHabit::RepeatFirstAnswer && !out.empty() && settings_.RepeatPeriodMs > 0) {
            // Three hours of repeats.
            const Bytes answer = out.back().Data;
            // One repeat every RepeatPeriodMs after the last sent packet; a period of 1000 ms
            // gives 10800 repeats.
            for (int repeat = 0; repeat < 3 * 3600 * 1000 / settings_.RepeatPeriodMs; ++repeat)
                out.push_back({settings_.RepeatPeriodMs, true, answer});
        }
    } else if (opcode == 0x03 && subCode == 0x11) {
        // Set defaults copies the default image over the current one and answers with a bare ACK.
        CurrentImage = DefaultImage;
        ImageChanged = true;
        Emit(Frame(0x02, 0x01, 0, 1, {}), out);
    } else {
        // Any other message is refused with NAK 6.
        Emit(Frame(0x02, 0x02, 0, 1, {6}), out);
    }
    // Kept for this answer alone, had it no packet.
    answerFault_.reset();
}

// Stores the records of a parameter send into CurrentImage and returns what the answer lists. The
// walk stops at the first invalid record, and refused numbers are skipped without storing or
// listing. A record replaces the one of the same number in place, or is appended when the image
// has none.
Bytes Engine::StoreRecords(const Bytes &records)
{
    Bytes stored;
    std::size_t at = 0;
    while (at < records.size()) {
        const std::size_t size = RecordSize(records, at);
        if (size == 0)
            break;
        const unsigned number = Number(records, at);
        const Bytes record(records.begin() + static_cast<long>(at), records.begin() + static_cast<long>(at + size));
        at += size;
        if (settings_.RefusedParameters.count(number))
            continue;
        // Find the record of that number in the current image.
        std::size_t place = 0;
        bool found = false;
        while (place < CurrentImage.size()) {
            const std::size_t existing = RecordSize(CurrentImage, place);
            if (existing == 0)
                break;
            if (Number(CurrentImage, place) == number) {
                found = true;
                break;
            }
            place += existing;
        }
        Bytes result = record;
        Bytes answered;
        // Whether the answer lists the record at all.
        bool listed = true;
        if ((record[0] >> 5) == 1) {
            // An array chunk lands at its offset; the answer is the whole
            // record as it now stands.
            const std::size_t offset = Word(record, 4);
            // A chunk at offset 0 starts from empty data, while a later chunk keeps the stored
            // data and grows it as needed. Example: stored data of 3 bytes and a 4-byte chunk at
            // offset 2 give 6 bytes, with bytes 2 to 5 replaced.
            Bytes data;
            if (found && offset > 0) {
                data.assign(CurrentImage.begin() + static_cast<long>(place + 6),
                            CurrentImage.begin() + static_cast<long>(place + RecordSize(CurrentImage, place)));
            }
            data.resize(std::max(data.size(), offset + (size - 6)));
            std::copy(record.begin() + 6, record.end(), data.begin() + static_cast<long>(offset));
            // The stored record always has offset 0 and a length equal to the data now held.
            result = {record[0],
                      record[1],
                      static_cast<std::uint8_t>(data.size() & 0xFF),
                      static_cast<std::uint8_t>(data.size() >> 8),
                      0,
                      0};
            result.insert(result.end(), data.begin(), data.end());
            // Only blocks with a capacity can go unlisted: with a capacity of 40, a 20-byte chunk
            // at offset 0 is stored but not echoed.
            if (settings_.EmptyAnswerToUnfinishedChunk && offset + (size - 6) < BlockCapacity(number))
                listed = false;
            if (settings_.EchoEveryChunkHeld) {
                // A chunk at offset 0 starts the record afresh.
                std::map<std::size_t, std::size_t> &held = heldChunks_[number];
                if (offset == 0)
                    held.clear();
                held[offset] = size - 6;
                // The map keeps held chunks sorted by offset, and each is echoed with the data now
                // stored at its place.
                for (const auto &[chunkOffset, chunkLength] : held) {
                    if (chunkOffset + chunkLength > data.size())
                        continue;
                    answered.insert(answered.end(),
                                    {record[0], record[1], static_cast<std::uint8_t>(chunkLength & 0xFF),
                                     static_cast<std::uint8_t>(chunkLength >> 8),
                                     static_cast<std::uint8_t>(chunkOffset & 0xFF),
                                     static_cast<std::uint8_t>(chunkOffset >> 8)});
                    answered.insert(answered.end(), data.begin() + static_cast<long>(chunkOffset),
                                    data.begin() + static_cast<long>(chunkOffset + chunkLength));
                }
            }
        }
        // Byte and word records, and blocks without chunk echoes, are answered with the stored
        // form.
        if (answered.empty())
            answered = result;
        if (found) {
            const std::size_t existing = RecordSize(CurrentImage, place);
            CurrentImage.erase(CurrentImage.begin() + static_cast<long>(place),
                               CurrentImage.begin() + static_cast<long>(place + existing));
            CurrentImage.insert(CurrentImage.begin() + static_cast<long>(place), result.begin(), result.end());
        } else {
            CurrentImage.insert(CurrentImage.end(), result.begin(), result.end());
        }
        // Set for every stored record, even one that changes nothing, so PtySimulator saves the
        // state.
        ImageChanged = true;
        if (listed)
            stored.insert(stored.end(), answered.begin(), answered.end());
    }
    return stored;
}

// Capacities for the blocks numbered 0x2087 and 0x2188 come from the settings; any other number
// gives 0.
std::size_t Engine::BlockCapacity(unsigned number) const
{
    if (number == 0x2087)
        return static_cast<std::size_t>(settings_.StandardInterfacesLength);
    if (number == 0x2188)
        return static_cast<std::size_t>(settings_.ADFBufferSize);
    return 0;
}

std::vector<Bytes> Engine::SplitRecords(std::uint8_t opcode, std::uint8_t subCode, const Bytes &payload) const
{
    // New multipacketing: whole byte and word records per packet, an array
    // record in chunks of its own.
    const std::size_t maxSize = static_cast<std::size_t>(settings_.MaxPacketSize);
    std::vector<Bytes> payloads;
    // Each piece is at most MaxPacketSize - 10 bytes: with 64, a 120-byte payload goes out as 54,
    // 54 and 12.
    if (opcode != 0x08 || subCode != 0x01) {
        // Not a parameter image: plain pieces.
        for (std::size_t at = 0; at < payload.size(); at += maxSize - 10)
            payloads.emplace_back(payload.begin() + static_cast<long>(at),
                                  payload.begin() + static_cast<long>(std::min(payload.size(), at + maxSize - 10)));
        return payloads;
    }
    Bytes current;
    std::size_t at = 0;
    while (at < payload.size()) {
        const std::size_t size = RecordSize(payload, at);
        // From an invalid record on, the rest travels unparsed with the records gathered so far.
        if (size == 0) {
            current.insert(current.end(), payload.begin() + static_cast<long>(at), payload.end());
            break;
        }
        // A block is flushed apart from other records and sent as chunks, each with its own
        // six-byte header carrying length and offset.
        if ((payload[at] >> 5) == 1) {
            if (!current.empty())
                payloads.push_back(std::move(current));
            current.clear();
            const std::size_t dataLength = size - 6;
            std::size_t offset = 0;
            do {
                // A chunk leaves room for the frame header, chunk header and CRC, 16 bytes in all.
                // With 64, 100 data bytes go as 48 at offset 0, 48 at 48 and 4 at 96. An empty
                // block still yields one empty chunk.
                const std::size_t chunk = std::min(dataLength - offset, maxSize - 16);
                Bytes piece = {payload[at],
                               payload[at + 1],
                               static_cast<std::uint8_t>(chunk & 0xFF),
                               static_cast<std::uint8_t>(chunk >> 8),
                               static_cast<std::uint8_t>(offset & 0xFF),
                               static_cast<std::uint8_t>(offset >> 8)};
                piece.insert(piece.end(), payload.begin() + static_cast<long>(at + 6 + offset),
                             payload.begin() + static_cast<long>(at + 6 + offset + chunk));
                payloads.push_back(std::move(piece));
                offset += chunk;
            } while (offset < dataLength);
        } else {
            // Byte and word records are packed whole while the frame stays within MaxPacketSize.
            if (8 + current.size() + size + 2 > maxSize) {
                payloads.push_back(std::move(current));
                current.clear();
            }
            current.insert(current.end(), payload.begin() + static_cast<long>(at),
                           payload.begin() + static_cast<long>(at + size));
        }
        at += size;
    }
    if (!current.empty())
        payloads.push_back(std::move(current));
    return payloads;
}

// Forgets the multipacket answer under way; messages in waiting_ and a held copy stay.
void Engine::DropAnswer()
{
    pending_.clear();
    emptyPackets_ = 0;
    awaitingAck_ = false;
    answerStarted_ = false;
}

void Engine::Answer(std::uint8_t opcode, std::uint8_t subCode, const Bytes &payload, std::vector<Output> &out)
{
    const std::size_t maxSize = static_cast<std::size_t>(settings_.MaxPacketSize);
    // Ten bytes go to the header and CRC, so a payload of up to MaxPacketSize - 10 fits in one
    // frame.
    if (payload.size() + 10 <= maxSize) {
        Emit(Frame(opcode, subCode, 0, 1, payload), out);
        return;
    }
    DropAnswer();
    if (settings_.NewMultipacketing) {
        // Packets wait in pending_ and go out one per ACK after the header; all but the last carry
        // flag 0x04.
        std::vector<Bytes> payloads = SplitRecords(opcode, subCode, payload);
        // The data packets of this scheme carry no running number: each is
        // numbered 1, as a message in one packet is.
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            const std::uint8_t flags = i + 1 < payloads.size() ? 0x04 : 0x00;
            pending_.push_back(Frame(opcode, subCode, flags, 1, payloads[i]));
        }
        awaitingAck_ = true;
        Emit(ControlHeader(0x04, static_cast<std::uint16_t>(payloads.size()),
                           static_cast<std::uint32_t>(payload.size())),
             out);
        return;
    }
    // Classic scheme: fixed slices numbered from 1, with header flags 0. With 64 and 120 bytes,
    // three packets of 54, 54 and 12.
    const std::size_t perPacket = maxSize - 10;
    const std::size_t count = (payload.size() + perPacket - 1) / perPacket;
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t first = n * perPacket;
        const Bytes part(payload.begin() + static_cast<long>(first),
                         payload.begin() + static_cast<long>(std::min(payload.size(), first + perPacket)));
        pending_.push_back(Frame(opcode, subCode, 0, static_cast<std::uint16_t>(n + 1), part));
    }
    awaitingAck_ = true;
    Emit(ControlHeader(0x00, static_cast<std::uint16_t>(count), static_cast<std::uint32_t>(payload.size())), out);
}

// Writes to a side file and renames it over path, so the state file is replaced whole; returns
// false when writing or renaming fails.
bool Engine::SaveState(const std::string &path) const
{
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << "current " << Hex(CurrentImage) << "\n"
             << "default " << Hex(DefaultImage) << "\n";
        if (!file.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Reads key and value pairs. Unknown keys are ignored, and true only says that the file opened.
bool Engine::LoadState(const std::string &path)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string key, value;
    while (file >> key >> value) {
        if (key == "current")
            CurrentImage = Unhex(value);
        else if (key == "default")
            DefaultImage = Unhex(value);
    }
    return true;
}

// ------------------------------------------------------------- pty server

PtySimulator::PtySimulator(Settings settings) : engine_(std::move(settings)) {}

PtySimulator::~PtySimulator()
{
    Stop();
}

// Opens a pseudo-terminal whose slave side, at slavePath_, is what the host opens. Failing to open
// the slave here is not fatal.
bool PtySimulator::Start()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return false;
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        master_ = -1;
        return false;
    }
    slavePath_ = name;
    // Holding the slave open keeps the master readable between the host's
    // runs; raw mode so no byte is changed or echoed.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) {
        termios settings{};
        if (::tcgetattr(slave_, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(slave_, TCSANOW, &settings);
        }
    }
    // Saved images are loaded before the thread starts, replacing the demo images.
    if (!statePath_.empty())
        engine_.LoadState(statePath_);
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// Serve sees stop_ within one 10 ms poll. Descriptors are reset to -1, so a second call does
// nothing further.
void PtySimulator::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

// Reads host bytes, feeds them to the engine under mutex_, saves the state when the image changed,
// then writes each output at its time.
void PtySimulator::Serve()
{
    using Clock = std::chrono::steady_clock;
    const int baud = engine_.Config().PaceBaud;
    const bool paced = baud > 0;
    // Ten bit times per byte: at 9600 baud a byte takes 1,041,666 ns.
    const auto byteTime = paced ? std::chrono::nanoseconds(10'000'000'000LL / baud) : std::chrono::nanoseconds(0);
    // When the last byte read from the host has wholly arrived, and when the
    // last byte sent has left.
    Clock::time_point received{};
    Clock::time_point sent{};

    std::uint8_t buffer[4096];
    while (!stop_) {
        pollfd ready{master_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 10);
        if (polled <= 0 || !(ready.revents & POLLIN)) {
            // On hangup, while no host holds the slave, a short sleep keeps the loop from
            // spinning.
            if (polled > 0 && (ready.revents & (POLLHUP | POLLERR)))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno != EINTR && errno != EAGAIN)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Bytes read together count as arriving back to back, from now or from the end of the
        // previous read, whichever is later.
        if (paced)
            received = std::max(received, Clock::now()) + got * byteTime;
        std::vector<Output> outputs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outputs = engine_.Feed(buffer, static_cast<std::size_t>(got));
            if (engine_.ImageChanged && !statePath_.empty()) {
                engine_.SaveState(statePath_);
                engine_.ImageChanged = false;
            }
        }
        for (const Output &output : outputs) {
            const auto delay = std::chrono::milliseconds(output.DelayMs);
            if (paced) {
                // Nothing goes out before the frame that it answers is in.
                Clock::time_point next =
                    output.AfterLastSent ? std::max(sent + delay, received) : std::max(sent, received + delay);
                // Each byte waits its own byte time, so output leaves at the line rate. An
                // AfterLastSent output counts its delay from the end of the previous output,
                // others from the end of the input.
                for (std::size_t i = 0; i < output.Data.size() && !stop_; ++i) {
                    next += byteTime;
                    std::this_thread::sleep_until(next);
                    while (::write(master_, &output.Data[i], 1) < 0 && (errno == EINTR || errno == EAGAIN))
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                sent = next;
                continue;
            }
            // Unpaced, the delay counts from now, or from the last write for AfterLastSent, and
            // the wait is broken into steps so that Stop is seen within 5 ms.
            const Clock::time_point due = (output.AfterLastSent ? sent : Clock::now()) + delay;
            while (Clock::now() < due && !stop_)
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(5)));
            std::size_t written = 0;
            // Partial writes continue where they stopped; any other error gives up the rest of the
            // output.
            while (written < output.Data.size() && !stop_) {
                const ssize_t wrote = ::write(master_, output.Data.data() + written, output.Data.size() - written);
                if (wrote > 0)
                    written += static_cast<std::size_t>(wrote);
                else if (wrote < 0 && errno != EINTR && errno != EAGAIN)
                    break;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            sent = Clock::now();
        }
    }
}

} // namespace sim
