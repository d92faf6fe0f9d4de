/*
 * Runs one read or write exchange with a scanner over SPCI as a fixed chain of steps. Both cycles
 * start with ConnectAndIdentify, which opens the port, takes the Capabilities reply and checks the
 * revision. After that, ReadFromScanner requests parameters, while WriteToScanner sends either an
 * image or Set Defaults. Each step tells the link which answer to expect, hands its request to
 * SpciLink::RunAttempts and calls StepDone on success. Every outcome ends in Fail, Unsupported or
 * Succeed, and each of these calls EndCycle to close the port and reset the link's run state.
 */
#include "comm/core/ScannerCycles.h"

#include "comm/core/SpciPackets.h"
#include "records/core/ImageRecords.h"

#include <algorithm>

namespace {

// Status-bar and log texts; the failed texts close a cycle through Fail or Unsupported.
const char ConnectingText[] = "Connecting to Scanner...";
const char ReadingText[] = "Reading from Scanner...";
const char WritingText[] = "Writing to Scanner...";
const char ReadSucceededText[] = "Reading from Scanner Successfull!";
const char WriteSucceededText[] = "Writing to Scanner Successfull!";
const char ReadFailedText[] = "Reading from Scanner failed!!";
const char WriteFailedText[] = "Writing to Scanner failed!!";

// Logged ahead of the cycle's failed text when the Capabilities reply does not list the named
// opcode and subcode.
const char RevisionUnsupportedLine[] =
    "Capabilites Reply indicate that Request Revision message is not supported by Scanner";
const char ParamRequestUnsupportedLine[] =
    "Capabilites Reply indicate that Param Request message is not supported by Scanner";
const char SetDefaultsUnsupportedLine[] =
    "Capabilites Reply indicate that Set Defaults message is not supported by Scanner";
const char ParamSendUnsupportedLine[] =
    "Capabilites Reply indicate that Param Send message is not supported by Scanner";

const char SystemUnsupportedLine[] = "Operating System does not supports the Application!!";
const char NoMemoryLine[] = "Not enough memory to run the Program!!";
const char PortOpenFailedLine[] = "Port open failed!!";
const char PortOpenFailedBox[] = "Port Open failed!!";
const char PacketSizeTooSmallLine[] = "Maximum Packet Size in Capabilites reply is less than permissible value";
const char PacketCountTooSmallLine[] = "Maximum Packet Number in Capabilites reply is less than permissible value";
const char InitialisedLine[] = "SPCI Initialization Successfull!";

const char RevisionLengthLine[] = "Revision String received from Scanner is not of standard length!!";
const char RevisionMismatchLine[] = "Revision String received from Scanner does not match with open style sheet!!";
const char RevisionMismatchBox[] = "Connected Scanner does not match with opened style sheet!!";
const char ADFUnsupportedLine[] = "ADF Parameters not supported by connected Scanner";
const char ADFBufferExceededLine[] = "ADF buffer size exceeds the value Supported by Scanner";
const char ADFCriteriaExceededLine[] = "ADF Criteria size exceeds the value Supported by Scanner";
const char ADFActionExceededLine[] = "ADF Action size exceeds the value Supported by Scanner";
const char RevisionDoneLine[] = "Request Revision Successfull!";

const char ParamRequestDoneLine[] = "Param Request Successfull!";
const char SetDefaultsDoneLine[] = "Set Defaults successfull!";
const char ParamSendDoneLine[] = "Param Send cycle successfull!";

// Each step pauses this long after it repaints and after a failed send.
constexpr int StepPauseMs = 25;

// A Reply Revision: five revision characters and three variant characters.
constexpr int RevisionReplyLength = 16;
// The leading payload bytes compared with the style sheet's revision; payload bytes 5, 6 and 7
// follow as the three variant characters.
constexpr std::size_t RevisionLength = 5;

bool Contains(const std::string &allowed, std::uint8_t character)
{
    // True when the byte appears anywhere in allowed, so an empty allowed string accepts no
    // character at that position.
    return allowed.find(static_cast<char>(character)) != std::string::npos;
}

// Grows the ADF block of the image to bufferSize payload bytes, the new
// bytes 0. Walks the records up to length; a record of an invalid kind or
// one that runs past length ends the walk.
void PadADFBlock(std::vector<std::uint8_t> &image, std::size_t bufferSize)
{
    std::size_t position = 0;
    while (position < image.size()) {
        const RecordSpan record = NextRecord(image.data(), image.size(), position);
        if (record.kind == RecordKind::Invalid || !record.whole)
            return;
        std::size_t recordSize = record.size;
        // Only an array record carrying the ADF record number is grown; every other record is
        // stepped over unchanged.
        if (record.kind == RecordKind::Array && ReadRecordNumber(&image[position]) == ADFRecordNumber) {
            const std::size_t dataLength = record.size - ArrayRecordHeadSize;
            // For example, 10 data bytes with bufferSize 32 inserts 22 zeros; a block already at
            // or above bufferSize is left as it is.
            if (dataLength < bufferSize) {
                const auto end = image.begin() + static_cast<long>(position + record.size);
                // The zeros go right after the record's last byte, so every later record shifts
                // back by the inserted count.
                image.insert(end, bufferSize - dataLength, 0);
                // The array's length word is rewritten so that the record's head agrees with its
                // grown payload.
                WriteWord(&image[position + ArrayLengthAt], static_cast<unsigned>(bufferSize));
                recordSize = ArrayRecordHeadSize + bufferSize;
            }
        }
        // Advancing by the grown size lands the walk on the record that originally followed.
        position += recordSize;
    }
}

} // namespace

// readCycleActive is held by reference, so setting ReadCycleActive at the start of a read is seen
// by the owner of that flag.
ScannerCycles::ScannerCycles(SpciLink &link, CycleHost &host, bool &readCycleActive)
    : ReadCycleActive(readCycleActive), link_(link), host_(host)
{
}

void ScannerCycles::StartTimeouts()
{
    // Both windows are copied from this run's settings; every wait starts on the normal window
    // until AwaitAnswer picks the long one.
    link_.Windows.Normal = Settings.normalResponseTimeout;
    link_.Windows.Long = Settings.longResponseTimeout;
    link_.ResponseTimeout = Settings.normalResponseTimeout;
}

bool ScannerCycles::Fail(const char *failedLine)
{
    Status(failedLine);
    Log(failedLine);
    EndCycle();
    return false;
}

// Closes the cycle first, then logs the unsupported-message line and the failed line before
// showing the failed text.
bool ScannerCycles::Unsupported(const char *line, const char *failedLine)
{
    EndCycle();
    Log(line);
    Log(failedLine);
    Status(failedLine);
    return false;
}

bool ScannerCycles::StepDone(const char *doneLine)
{
    // A finished step logs its line and a blank one, lets the window repaint
    // and pauses before the next.
    Log(doneLine);
    Log("");
    host_.RepaintMainWindow();
    Sleep(StepPauseMs);
    return true;
}

bool ScannerCycles::ConnectAndIdentify(const char *failedLine)
{
    // Reading and writing open the same way: connect, then learn the
    // scanner's revision before any parameters move.
    StartTimeouts();
    Status(ConnectingText);
    host_.ShowProgress(10);
    Log(ConnectingText);
    Log("");
    // A failed open has already logged its own cause; Fail adds only the cycle's failed text and
    // closes the port.
    if (!OpenAndInitialise())
        return Fail(failedLine);
    host_.ShowProgress(33);
    // Revision Request must appear in the Capabilities reply just taken, so this check comes after
    // OpenAndInitialise.
    if (!link_.IsSupported(OpRevisionRequest, SubRevisionRequest))
        return Unsupported(RevisionUnsupportedLine, failedLine);
    if (!RequestRevision())
        return Fail(failedLine);
    host_.ShowProgress(66);
    return true;
}

bool ScannerCycles::Succeed(const char *succeededLine)
{
    EndCycle();
    Status(succeededLine);
    host_.ShowProgress(100);
    Log(succeededLine);
    return true;
}

bool ScannerCycles::ReadFromScanner(std::uint8_t which)
{
    ReadCycleActive = true;
    if (!ConnectAndIdentify(ReadFailedText))
        return false;
    Status(ReadingText);
    if (!link_.IsSupported(OpParamRequest, SubParamRequest))
        return Unsupported(ParamRequestUnsupportedLine, ReadFailedText);
    if (!RequestParameters(which))
        return Fail(ReadFailedText);
    return Succeed(ReadSucceededText);
}

bool ScannerCycles::WriteToScanner(const std::vector<std::uint8_t> &image, int mode)
{
    WriteCycleActive = true;
    if (!ConnectAndIdentify(WriteFailedText))
        return false;
    Status(WritingText);
    // Mode 2 needs Set Defaults support, and any other mode needs Param Send support.
    if (mode == 2 && !link_.IsSupported(OpSetDefaults, SubSetDefaults))
        return Unsupported(SetDefaultsUnsupportedLine, WriteFailedText);
    if (mode != 2 && !link_.IsSupported(OpParamSend, SubParamSend))
        return Unsupported(ParamSendUnsupportedLine, WriteFailedText);
    // Set Defaults carries no image of its own, so the host is asked to rebuild the image only for
    // a Param Send.
    const std::vector<std::uint8_t> toSend = mode == 2 ? image : host_.ImageToSend(image);
    const bool sent = SendParameters(toSend, static_cast<int>(toSend.size()), mode);
    // SendParameters turns the long window for data packets on; it is turned off here whether the
    // send succeeded or not.
    link_.Windows.LongForDataPackets = false;
    if (!sent)
        return Fail(WriteFailedText);
    return Succeed(WriteSucceededText);
}

bool ScannerCycles::OpenAndInitialise()
{
    // The link is armed for the Capabilities reply before the port opens, so no answer can arrive
    // unexpected.
    link_.ExpectAnswer(OpCapabilitiesReply, SubCapabilitiesReply);
    host_.RepaintMainWindow();
    ScannerPort = host_.OpenPort(Settings.portIndex);
    link_.Port = ScannerPort;
    // A null port counts as an open failure of the generic kind.
    const int status = ScannerPort ? ScannerPort->Status : SerialPortOtherError;
    if (status < 0) {
        PortOpened = false;
        // Of the three negative cases, only the generic open failure also shows an error box.
        if (status == SerialPortNotSupported) {
            Log(SystemUnsupportedLine);
        } else if (status == SerialPortOutOfMemory) {
            Log(NoMemoryLine);
        } else {
            Log(PortOpenFailedLine);
            host_.ShowErrorBox(PortOpenFailedBox);
        }
        return false;
    }
    PortOpened = true;
    link_.Received.LastCause = ReceiveCause::None;
    // Paired with EndNoPacketLimit in EndCycle.
    link_.StartNoPacketLimit();

    std::vector<std::uint8_t> request = InitSPCIMessage();
    if (!link_.RunAttempts(request, InitLines, OpCapabilitiesReply, SubCapabilitiesReply, StepPauseMs))
        return false;
    const std::optional<CapabilitiesValues> values = link_.TakeCapabilities();
    if (!values)
        return false;
    // The host receives the values before the size checks, so it sees them even when the run stops
    // here.
    host_.CapabilitiesTaken(*values);
    // A reply whose largest packet is below MinimumMaxPacketSize, or one that allows no packets,
    // ends the run.
    if (values->MaxPacketSize < MinimumMaxPacketSize) {
        Log(PacketSizeTooSmallLine);
        return false;
    }
    if (values->MaxPacketCount == 0) {
        Log(PacketCountTooSmallLine);
        return false;
    }
    return StepDone(InitialisedLine);
}

bool ScannerCycles::RevisionMatches() const
{
    const std::uint8_t *payload = link_.ReceivedPayload();
    const std::string revision(reinterpret_cast<const char *>(payload), RevisionLength);
    // All four checks must pass: the five revision bytes must equal the revision exactly, and each
    // variant byte must be in its allowed set.
    return revision == Settings.product.revision && Contains(Settings.product.variant1, payload[5]) &&
           Contains(Settings.product.variant2, payload[6]) && Contains(Settings.product.variant3, payload[7]);
}

bool ScannerCycles::CheckADFSizes()
{
    const bool adfOnly = Settings.choice == TransferChoice::ADFOnly;
    // A zero ADF buffer size fails the check even when parameters are also being sent.
    if (link_.Capabilities.ScannerADFBufferSize == 0) {
        Log(ADFUnsupportedLine);
        return false;
    }
    // This is adfImageLength minus the array head, floored at 0, so a block shorter than its head
    // counts as empty.
    ADFPayloadLength =
        static_cast<unsigned>(std::max(Settings.adfImageLength - static_cast<int>(ArrayRecordHeadSize), 0));
    // An oversize block only marks ADFDropped when parameters also go out; with ADF only there is
    // nothing left to send, so the check fails.
    if (ADFPayloadLength > static_cast<unsigned>(link_.Capabilities.ScannerADFBufferSize)) {
        Log(ADFBufferExceededLine);
        ADFDropped = true;
        if (adfOnly)
            return false;
    }
    if (Settings.maxADFCriteriaSize > link_.Capabilities.ScannerADFCriteriaSize) {
        Log(ADFCriteriaExceededLine);
        ADFDropped = true;
        if (adfOnly)
            return false;
    }
    if (Settings.maxADFActionSize > link_.Capabilities.ScannerADFActionSize) {
        Log(ADFActionExceededLine);
        ADFDropped = true;
        if (adfOnly)
            return false;
    }
    return true;
}

bool ScannerCycles::RequestRevision()
{
    link_.ExpectAnswer(OpReplyRevision, SubReplyRevision);
    host_.RepaintMainWindow();
    Sleep(StepPauseMs);
    std::vector<std::uint8_t> request = RevisionRequestMessage();
    if (!link_.RunAttempts(request, RevisionLines, OpReplyRevision, SubReplyRevision, StepPauseMs))
        return false;
    // A generic style sheet skips both the length check and the identity check, and accepts any
    // scanner.
    if (!Settings.product.generic) {
        if (link_.Received.ReceiveLength < RevisionReplyLength) {
            Log(RevisionLengthLine);
            return false;
        }
        if (!RevisionMatches()) {
            Log(RevisionMismatchLine);
            host_.ShowErrorBox(RevisionMismatchBox);
            // The mismatch has shown its own box, so the dialog is told not to show a second one.
            ShowFailureBox = false;
            return false;
        }
    }
    ShowFailureBox = true;
    // ADF sizes are checked only when writing current values with ADF included; reads and Set
    // Defaults skip this check.
    if (WriteCycleActive && Settings.operation == CommOperation::WriteCurrent &&
        Settings.choice != TransferChoice::ParametersOnly && !CheckADFSizes())
        return false;
    return StepDone(RevisionDoneLine);
}

bool ScannerCycles::AwaitAnswer(bool longWindow)
{
    // Only the request that asks for it gets the long window; afterwards the timeout always
    // returns to the normal window and SentInPackets is cleared for the next attempt.
    if (longWindow)
        link_.ResponseTimeout = link_.Windows.Long;
    const bool received = link_.ReceiveAnswer();
    link_.SentInPackets = false;
    link_.ResponseTimeout = link_.Windows.Normal;
    return received;
}

bool ScannerCycles::RequestParameters(std::uint8_t which)
{
    link_.ExpectAnswer(OpParamSend, SubParamSend);
    std::vector<std::uint8_t> request = ParamRequestMessage(which);
    host_.RepaintMainWindow();
    Sleep(StepPauseMs);
    AttemptHooks hooks;
    hooks.pauseAfterFailedSendMs = StepPauseMs;
    // The answer window is long only for a request that went out in several
    // packets.
    hooks.receive = [this] { return AwaitAnswer(link_.SentInPackets); };
    if (!link_.RunAttempts(request, ParamRequestLines, OpParamSend, SubParamSend, hooks))
        return false;
    return StepDone(ParamRequestDoneLine);
}

bool ScannerCycles::SendParameters(const std::vector<std::uint8_t> &image, int length, int mode)
{
    link_.ExpectAnswer(OpParamSend, SubParamSend);
    link_.Windows.LongForDataPackets = true;
    const bool setDefaults = mode == 2;
    std::vector<std::uint8_t> message;
    if (setDefaults) {
        message = SetDefaultsMessage();
    } else {
        // Dropping the ADF block trims adfImageLength bytes (its payload plus head) from the end
        // of the image's length.
        if (ADFDropped)
            length -= static_cast<int>(ADFPayloadLength + ArrayRecordHeadSize);
        // The clamp keeps length between 0 and the image size, so a trim larger than the length
        // gives an empty image rather than a negative count.
        length = std::clamp(length, 0, static_cast<int>(image.size()));
        SentImage.assign(image.begin(), image.begin() + length);
        // Whatever ADF block remains is grown to the scanner's buffer size before the image is
        // stored and sent.
        if (link_.Capabilities.ScannerADFBufferSize > 0)
            PadADFBlock(SentImage, static_cast<std::size_t>(link_.Capabilities.ScannerADFBufferSize));
        SentImageLength = static_cast<int>(SentImage.size());
        // One message carries at most this many payload bytes.
        if (SentImage.size() > SPCIPacket::MaxPayload)
            return false;
        message = ParamSendMessage(SentImage.data(), SentImage.size());
    }
    const AttemptLines &lines = setDefaults ? SetDefaultsLines : ParamSendLines;
    // Set Defaults is answered by a command acknowledgement, while a Param Send is answered by a
    // Param Send that carries the stored records.
    const std::uint8_t expectedOpcode = setDefaults ? OpCmdAck : OpParamSend;
    const std::uint8_t expectedSubCode = setDefaults ? SubCmdAck : SubParamSend;
    host_.RepaintMainWindow();
    Sleep(StepPauseMs);

    AttemptHooks hooks;
    hooks.pauseAfterFailedSendMs = StepPauseMs;
    // New multipacketing refused the image for the scanner's packet size: no
    // retry can do better.
    hooks.giveUpAfterFailedSend = [this] {
        if (!link_.PacketSizeRefused)
            return false;
        // The flag is consumed, so a later send does not see this refusal.
        link_.PacketSizeRefused = false;
        return true;
    };
    // New multipacketing had every packet answered as it went; the joined
    // answer is in ReceiveBuffer already.
    hooks.answerAlreadyIn = [this] {
        if (!(link_.NewMultipacketing && *link_.NewMultipacketing && link_.SentInPackets))
            return false;
        // Clearing SentInPackets keeps the next request from taking this shortcut.
        link_.SentInPackets = false;
        return true;
    };
    // Both Param Send and Set Defaults always wait the long window.
    hooks.receive = [this] { return AwaitAnswer(true); };
    if (!link_.RunAttempts(message, lines, expectedOpcode, expectedSubCode, hooks))
        return false;
    return StepDone(setDefaults ? SetDefaultsDoneLine : ParamSendDoneLine);
}

void ScannerCycles::EndCycle()
{
    // The link's run and its no-packet limit close before the port, mirroring the order in which
    // OpenAndInitialise started them.
    link_.EndRun();
    link_.EndNoPacketLimit();
    // A port that failed to open holds nothing but its record, which goes too.
    if (ScannerPort)
        ScannerPort->Operations.Close(ScannerPort);
    ScannerPort = nullptr;
    link_.Port = nullptr;
    WriteCycleActive = false;
    link_.SentInPackets = false;
}
