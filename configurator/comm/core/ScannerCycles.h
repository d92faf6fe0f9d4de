#pragma once

#include "comm/core/ErrorLog.h"
#include "comm/core/SerialPort.h"
#include "comm/core/SpciLink.h"

#include <cstdint>
#include <string>
#include <vector>

// The log lines of each request's attempts: the first send, a retry, and
// the wait for the answer.
inline constexpr AttemptLines InitLines = {"Sending Init SPCI message", "Retrying Init SPCI message",
                                           "Receiving Capabilities reply message"};
inline constexpr AttemptLines RevisionLines = {"Sending Revision Request message", "Retrying Revision Request message",
                                               "Receiving Reply Revision message"};
inline constexpr AttemptLines ParamRequestLines = {"Sending Param Request message", "Retrying Param Request message",
                                                   "Receiving Param Send message"};
inline constexpr AttemptLines ParamSendLines = {"Sending Param Send message", "Retrying Param Send message",
                                                "Receiving Param Send message"};
inline constexpr AttemptLines SetDefaultsLines = {"Sending Set Defaults message", "Retrying Set Defaults message",
                                                  "Receiving Response from Scanner"};

// The four operations of the Communicate dialog, in the order of its
// Operation group.
enum class CommOperation { WriteDefaults = 0, WriteCurrent = 1, ReadDefaults = 2, ReadCurrent = 3 };

// What a run transfers, in the order of the Parameters / ADF group. The
// item index + 1 is the flag set of the parameter image (1 parameters,
// 2 ADF, 3 both).
enum class TransferChoice { ParametersOnly = 0, ADFOnly = 1, Both = 2 };

// The scanner the open style sheet is for.
struct ScannerIdentity {
    bool generic = false; // a generic style sheet takes any scanner
    std::string revision; // five characters
    std::string variant1; // the characters allowed at each variant position
    std::string variant2;
    std::string variant3;
};

// What one run is asked to do, and the numbers it checks against.
struct CycleSettings {
    int portIndex = 0; // 0 is COM1
    CommOperation operation = CommOperation::WriteDefaults;
    TransferChoice choice = TransferChoice::ParametersOnly;
    ScannerIdentity product;
    // Bytes of the ADF parameter block of the image being written, head
    // included; the largest criteria and action sizes of its rules.
    int adfImageLength = 0;
    int maxADFCriteriaSize = 0;
    int maxADFActionSize = 0;
    // Milliseconds the scanner may take to answer: every wait but the answer
    // windows of Param Send, Set Defaults and a Param Request sent in
    // several packets, which wait the long value.
    int normalResponseTimeout = 20000;
    int longResponseTimeout = 20000;
};

// What a cycle needs of the program around it.
class CycleHost {
public:
    virtual ~CycleHost() = default;
    virtual void ShowProgress(int percent) = 0;
    virtual void ShowStatus(const std::string &text) = 0;
    virtual void RepaintMainWindow() = 0;
    // Opens COM port index + 1 at 9600 baud, no parity, 8 data bits, 1 stop
    // bit. Always returns a port; it opened when its status is 0 or more.
    virtual SerialPort *OpenPort(int index) = 0;
    // A message box with caption "Error" and an OK button.
    virtual void ShowErrorBox(const std::string &text) = 0;
    // A Capabilities reply has been taken: its Standard Interfaces length
    // sizes the next parameter image.
    virtual void CapabilitiesTaken(const CapabilitiesValues &values) = 0;
    // The image a Param Send carries. The image handed to the write was
    // built before this run's Capabilities reply; the host may build it again
    // now, so that its Standard Interfaces block has the length this scanner
    // asked for.
    virtual std::vector<std::uint8_t> ImageToSend(const std::vector<std::uint8_t> &built) { return built; }
};

// The read and write cycles: open the port, initialise SPCI, check the
// scanner against the style sheet, then request, send or restore the
// parameters; every step is logged and reported on the status bar. One run
// at a time; the run state outlives a cycle for the dialog to settle.
class ScannerCycles {
public:
    ScannerCycles(SpciLink &link, CycleHost &host, bool &readCycleActive);

    CycleSettings Settings;

    // Run state.
    SerialPort *ScannerPort = nullptr;
    bool PortOpened = false;
    // Cleared once the revision check has shown its own box, so the dialog
    // shows no second one.
    bool ShowFailureBox = true;
    bool &ReadCycleActive;
    bool WriteCycleActive = false;
    // The ADF block exceeds one of the scanner's ADF sizes and is left out.
    bool ADFDropped = false;
    unsigned ADFPayloadLength = 0;
    // The image as it went out in the Param Send.
    std::vector<std::uint8_t> SentImage;
    int SentImageLength = 0;

    // Request kind 0xFE (current values) or 0xFD (defaults). On success the
    // scanner's Param Send is in the link's ReceiveBuffer.
    bool ReadFromScanner(std::uint8_t which);
    // Mode 1 sends the image with Param Send (on success the records the
    // scanner stored are in ReceiveBuffer); mode 2 sends Set Defaults.
    bool WriteToScanner(const std::vector<std::uint8_t> &image, int mode);

    // The steps.
    bool OpenAndInitialise();
    bool RequestRevision();
    bool RequestParameters(std::uint8_t which);
    bool SendParameters(const std::vector<std::uint8_t> &image, int length, int mode);
    void EndCycle();

private:
    void Log(const std::string &line) { link_.CurrentLog().WriteLine(line); }
    void Status(const std::string &text) { host_.ShowStatus(text); }
    void Sleep(int milliseconds) { link_.Clock().SleepMs(milliseconds); }
    bool Fail(const char *failedLine);
    bool Unsupported(const char *line, const char *failedLine);
    bool ConnectAndIdentify(const char *failedLine);
    bool Succeed(const char *succeededLine);
    bool StepDone(const char *doneLine);
    bool RevisionMatches() const;
    bool CheckADFSizes();
    // Awaits the answer of a request that went out; the answer windows wait
    // the long response time-out.
    bool AwaitAnswer(bool longWindow);
    void StartTimeouts();

    SpciLink &link_;
    CycleHost &host_;
};
