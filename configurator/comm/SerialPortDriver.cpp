/*
 * Implements the device serial-port driver. OpenSerialPort takes a new port, attaches a heap
 * DeviceRecord holding the platform device, then opens and configures the device; only after both
 * succeed does it install the device operation table. On failure, the port keeps what
 * NewSerialPort gave it, with Status set. Every operation reaches the device through the record in
 * DriverData, and errors are stored in Status through Fail. CloseSerialPort closes the device,
 * deletes the record, and unlinks and frees the port.
 */
#include "comm/SerialPortDriver.h"

#include "platform/SerialDevice.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <thread>

namespace {

using Platform::SerialDevice;

// The driver record behind a device port.
struct DeviceRecord {
    SerialDevice Device;
    int LineErrors = 0; // accumulated line errors (break, framing, overrun, parity bits)
};

DeviceRecord &Record(SerialPort *port)
{
    // DriverData must hold a DeviceRecord, which is true only between a successful attach and
    // DropRecord.
    return *static_cast<DeviceRecord *>(port->DriverData);
}
SerialDevice &Device(SerialPort *port)
{
    return Record(port).Device;
}

// The system's error, as the port reports it.
int MapError(int negatedErrno)
{
    // The device reports errors as negated errno values, so they are negated back here. Example:
    // -EBUSY maps to SerialPortAccessDenied, and any errno not listed maps to
    // SerialPortOtherError.
    switch (-negatedErrno) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
        return SerialPortNoSuchPort;
    case EACCES:
    case EPERM:
    case EBUSY:
        return SerialPortAccessDenied;
    default:
        return SerialPortOtherError;
    }
}

int Fail(SerialPort *port, int code)
{
    // The code is stored in Status and also returned, so callers can return Fail(...) in one step.
    port->Status = code;
    return code;
}

// Longest wait for room in the output before a write counts as failed.
constexpr int WriteRoomTimeoutMs = 2000;

int DeviceWriteBlock(SerialPort *port, const void *data, long count)
{
    int error = 0;
    // The write waits up to 2000 ms for room. Any short count, even a partial one, fails the whole
    // write, and ByteCount tells how many bytes went out.
    port->ByteCount = Device(port).Write(data, count, WriteRoomTimeoutMs, &error);
    if (port->ByteCount < count)
        return Fail(port, SerialPortShortWrite);
    return 0;
}

int DeviceReadBlock(SerialPort *port, void *buffer, long count)
{
    // ByteCount is zeroed first, so a failed read reports no bytes. A read of nothing returns
    // SerialPortNothingRead without changing Status.
    port->ByteCount = 0;
    const long got = Device(port).Read(buffer, count);
    if (got <= 0)
        return SerialPortNothingRead;
    port->ByteCount = got;
    return 0;
}

int DeviceWaitForInput(SerialPort *port, int milliseconds)
{
    return Device(port).WaitReadable(milliseconds);
}

int DeviceReadByte(SerialPort *port)
{
    unsigned char value = 0;
    const int result = DeviceReadBlock(port, &value, 1);
    // On success the byte comes back as a non-negative int from 0 to 255, so 0xFF cannot be
    // mistaken for a negative result.
    return result < 0 ? result : value;
}

int DeviceWriteByte(SerialPort *port, int value)
{
    const unsigned char byte = static_cast<unsigned char>(value);
    return DeviceWriteBlock(port, &byte, 1);
}

int DeviceSetParameters(SerialPort *port, long baudRate, char parity, int dataBits, int stopBits)
{
    // Only the upper bound of the baud rate is checked here.
    if (baudRate > 115200)
        return Fail(port, SerialPortBadBaudRate);
    char letter = parity;
    // Lower-case parity letters are folded, so 'n' is accepted as 'N'.
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter != 'E' && letter != 'M' && letter != 'N' && letter != 'O' && letter != 'S')
        return Fail(port, SerialPortBadParity);
    if (stopBits != 1 && stopBits != 2)
        return Fail(port, SerialPortBadStopBits);
    const int result = Device(port).Configure(baudRate, letter, dataBits, stopBits);
    if (result < 0)
        return Fail(port, MapError(result));
    // The rate is read back from the device, so the port shows the rate actually set.
    port->BaudRate = Device(port).BaudRate();
    return port->Status;
}

int DeviceSetXonXoff(SerialPort *port, bool on)
{
    const int result = Device(port).SetSoftwareFlow(on);
    return result < 0 ? Fail(port, MapError(result)) : 0;
}

int DeviceSetRtsCts(SerialPort *port, bool on)
{
    const int result = Device(port).SetHardwareFlow(on);
    return result < 0 ? Fail(port, MapError(result)) : 0;
}

// termios has no DSR output flow control; DTR follows the switch.
int DeviceSetDtrDsr(SerialPort *port, bool on)
{
    const int result = Device(port).SetDtr(on);
    return result < 0 ? Fail(port, MapError(result)) : 0;
}

int DeviceSetDtr(SerialPort *port, bool on)
{
    // The device result is ignored here, unlike in DeviceSetDtrDsr, so this always reports 0.
    Device(port).SetDtr(on);
    return 0;
}

int DeviceSetRts(SerialPort *port, bool on)
{
    Device(port).SetRts(on);
    return 0;
}

long DeviceTxCount(SerialPort *port)
{
    const long count = Device(port).OutputCount();
    // A failed query, which gives a negative count, reads as an empty queue.
    return count < 0 ? 0 : count;
}

long DeviceTxFree(SerialPort *port)
{
    // The free room is the fixed queue size minus the current count; for example, with 10 bytes
    // queued the result is SerialPortQueueSize - 10.
    return SerialPortQueueSize - DeviceTxCount(port);
}

long DeviceRxCount(SerialPort *port)
{
    const long count = Device(port).InputCount();
    return count < 0 ? 0 : count;
}

long DeviceRxFree(SerialPort *port)
{
    return SerialPortQueueSize - DeviceRxCount(port);
}

int DeviceClearTx(SerialPort *port)
{
    const int result = Device(port).DiscardOutput();
    return result < 0 ? Fail(port, MapError(result)) : 0;
}

int DeviceModemStatus(SerialPort *port)
{
    const int lines = Device(port).ModemLines();
    // A failed query reads as no modem lines set.
    if (lines < 0)
        return 0;
    int status = 0;
    if (lines & SerialDevice::LineCts)
        status |= ModemCts;
    if (lines & SerialDevice::LineDsr)
        status |= ModemDsr;
    if (lines & SerialDevice::LineRing)
        status |= ModemRing;
    if (lines & SerialDevice::LineCarrier)
        status |= ModemCarrier;
    return status;
}

int DeviceLineStatus(SerialPort *port)
{
    // Only the four line-error bits are passed on.
    return Record(port).LineErrors & (LineBreak | LineFraming | LineOverrun | LineParity);
}

int DeviceClearErrors(SerialPort *port)
{
    Record(port).LineErrors = 0;
    return 0;
}

int DeviceClearStatus(SerialPort *port)
{
    port->Status = SerialPortOk;
    return 0;
}

int DeviceSendBreak(SerialPort *port, int milliseconds)
{
    Device(port).Break(true);
    // This blocks the calling thread for the whole break.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    Device(port).Break(false);
    return 0;
}

int DeviceDump(SerialPort *port, SerialPortDumpLine line, void *context)
{
    // When no line sink is given, nothing is written.
    if (!line)
        return 0;
    SerialDevice &device = Device(port);
    // Each line fits in 160 bytes; snprintf cuts longer text.
    char text[160];
    // A blank line opens the dump.
    line(context, "");
    std::snprintf(text, sizeof text, "Port type:  MS Windows  DCB BaudRate: %ld", device.BaudRate());
    line(context, text);
    std::snprintf(text, sizeof text, "ByteSize: %d  Parity: %c  StopBits: %d", device.DataBits(), device.Parity(),
                  device.StopBits());
    line(context, text);
    std::snprintf(text, sizeof text, "Device: %s", device.HasModemLines() ? "modem lines" : "no modem lines");
    line(context, text);
    std::snprintf(text, sizeof text, "Rx queue size: %ld  Rx count: %ld", SerialPortQueueSize, DeviceRxCount(port));
    line(context, text);
    std::snprintf(text, sizeof text, "Tx queue size: %ld  Tx count: %ld", SerialPortQueueSize, DeviceTxCount(port));
    line(context, text);
    std::snprintf(text, sizeof text, "Line errors: 0x%02X", DeviceLineStatus(port));
    line(context, text);
    const int modem = DeviceModemStatus(port);
    std::snprintf(text, sizeof text, "CTS: %d  DSR: %d", (modem & ModemCts) ? 1 : 0, (modem & ModemDsr) ? 1 : 0);
    line(context, text);
    std::snprintf(text, sizeof text, "RI: %d  DCD: %d", (modem & ModemRing) ? 1 : 0, (modem & ModemCarrier) ? 1 : 0);
    line(context, text);
    std::snprintf(text, sizeof text, "Status: %d", port->Status);
    line(context, text);
    return 0;
}

int DeviceClose(SerialPort *port)
{
    // Closing through the table frees the port as well, so the pointer is invalid afterwards.
    return CloseSerialPort(port);
}

SerialPortOperations DeviceOperations()
{
    // The table starts from the null operations, so any operation not set below keeps its null
    // behaviour. WaitForInput is not in the table and is set separately.
    SerialPortOperations operations = NullSerialPortOperations();
    operations.ReadByte = DeviceReadByte;
    operations.WriteByte = DeviceWriteByte;
    operations.Close = DeviceClose;
    operations.SetParameters = DeviceSetParameters;
    operations.SetXonXoff = DeviceSetXonXoff;
    operations.SetRtsCts = DeviceSetRtsCts;
    operations.SetDtrDsr = DeviceSetDtrDsr;
    operations.SetDtr = DeviceSetDtr;
    operations.SetRts = DeviceSetRts;
    operations.TxFree = DeviceTxFree;
    operations.TxCount = DeviceTxCount;
    operations.RxFree = DeviceRxFree;
    operations.RxCount = DeviceRxCount;
    operations.ClearTx = DeviceClearTx;
    operations.WriteBlock = DeviceWriteBlock;
    operations.ReadBlock = DeviceReadBlock;
    operations.Dump = DeviceDump;
    operations.SendBreak = DeviceSendBreak;
    operations.ModemStatus = DeviceModemStatus;
    operations.LineStatus = DeviceLineStatus;
    operations.ClearErrors = DeviceClearErrors;
    operations.ClearStatus = DeviceClearStatus;
    return operations;
}

void DropRecord(SerialPort *port)
{
    // DriverData is set to null so that a later CloseSerialPort skips the device close.
    delete static_cast<DeviceRecord *>(port->DriverData);
    port->DriverData = nullptr;
}

} // namespace

SerialPort *OpenSerialPort(int index, long baudRate, char parity, int dataBits, int stopBits)
{
    SerialPort *port = NewSerialPort();
    // A fallback port is returned unchanged, with no record attached.
    if (port->Kind == SerialPortKindFallback)
        return port;
    auto *record = new (std::nothrow) DeviceRecord;
    // If allocation fails, the new port is unlinked and freed, and a fallback port is returned
    // instead.
    if (!record) {
        UnlinkSerialPort(port);
        FreeSerialPort(port);
        return FallbackSerialPort();
    }
    port->DriverData = record;
    port->PortNumber = index;
    port->Kind = SerialPortKindDevice;

    // The record is attached before the open, so DropRecord can free it on any failure.
    const int opened = record->Device.Open(SerialDevice::DevicePath(index));
    if (opened < 0) {
        // If the open fails, only Status tells of it: the port has no record and keeps the
        // operations of NewSerialPort.
        port->Status = MapError(opened);
        DropRecord(port);
        return port;
    }
    // Configuration failures such as a bad parity letter are set in Status by Fail. The device is
    // then closed and the record dropped.
    const int status = DeviceSetParameters(port, baudRate, parity, dataBits, stopBits);
    if (status < 0) {
        // Not left open behind the null driver.
        record->Device.Close();
        DropRecord(port);
        port->Status = status;
        return port;
    }
    // The device operations are installed only after both the open and the configuration have
    // succeeded.
    port->Operations = DeviceOperations();
    port->WaitForInput = DeviceWaitForInput;
    return port;
}

int CloseSerialPort(SerialPort *port)
{
    int result = 0;
    // A port without a record is only unlinked and freed.
    if (port->DriverData) {
        const int closed = Device(port).Close();
        // A failed close is mapped and returned, but the port is freed anyway.
        if (closed < 0)
            result = MapError(closed);
        DropRecord(port);
    }
    UnlinkSerialPort(port);
    FreeSerialPort(port);
    return result;
}
