#pragma once

#include <string>

namespace Platform {

// A serial device on termios: raw 8N1 by default, non-blocking with poll(),
// held exclusively. On a device without modem lines (a pseudo-terminal,
// where the modem ioctls fail) the lines are kept here instead: CTS follows
// our RTS and DSR reads as on, so an RTS/CTS handshake runs unchanged.
class SerialDevice {
public:
    SerialDevice() = default;
    SerialDevice(const SerialDevice &) = delete;
    SerialDevice &operator=(const SerialDevice &) = delete;
    ~SerialDevice();

    // The device of COM n (index 0 is COM1): the path in the environment
    // variable QUILLET_COM<n>, else /dev/ttyS<n-1>.
    static std::string DevicePath(int index);

    // Opens the device for reading and writing without becoming its
    // controlling terminal, exclusively (TIOCEXCL and an flock, which also
    // holds against a second opener with privileges), in raw mode. Returns 0
    // or the negated errno of the failure.
    int Open(const std::string &path);
    bool IsOpen() const { return fd_ >= 0; }
    // Drops DTR and RTS and closes. Returns 0 or the negated errno.
    int Close();

    // Line settings: baud rate, parity letter (N, E, O, M, S), data bits 5
    // to 8, stop bits 1 or 2. Returns 0, or the negated errno when the
    // system refuses them (an unknown baud rate gives -EINVAL).
    int Configure(long baudRate, char parity, int dataBits, int stopBits);
    int SetSoftwareFlow(bool on);
    int SetHardwareFlow(bool on);

    int SetRts(bool on);
    int SetDtr(bool on);
    // The modem lines that come in, as ModemLine bits, or the negated errno.
    enum ModemLine { LineCts = 0x1, LineDsr = 0x2, LineRing = 0x4, LineCarrier = 0x8 };
    int ModemLines();
    bool HasModemLines() const { return modemLines_; }

    // Bytes waiting to be read, bytes waiting to go out; negative on error.
    long InputCount();
    long OutputCount();

    // Waits until a byte can be read, at most timeoutMs. Returns 1 when one
    // can, 0 after the time-out, or the negated errno.
    int WaitReadable(int timeoutMs);
    // Reads what waits, at most count bytes, without blocking. Returns the
    // bytes read (0 when nothing waits) or the negated errno.
    long Read(void *buffer, long count);
    // Writes every byte: loops over partial writes, waits with poll() while
    // the output is full (up to timeoutMs for each wait), retries on EINTR.
    // Returns the bytes written, which is count unless an error or the
    // time-out stopped it; errorOut gets the negated errno then.
    long Write(const void *data, long count, int timeoutMs, int *errorOut = nullptr);

    int DiscardOutput();
    int DiscardInput();
    int Break(bool on);

    // Current settings for a dump.
    long BaudRate() const { return baudRate_; }
    char Parity() const { return parity_; }
    int DataBits() const { return dataBits_; }
    int StopBits() const { return stopBits_; }

private:
    int fd_ = -1;
    bool modemLines_ = true;
    bool rts_ = false;
    long baudRate_ = 0;
    char parity_ = 'N';
    int dataBits_ = 8;
    int stopBits_ = 1;
};

} // namespace Platform
