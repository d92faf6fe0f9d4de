#pragma once

// The port record of the scanner link: plain data and a table of 24
// operations. Every port starts with the null driver, whose operations refuse
// everything; a successful open puts the device driver's operations into the
// table. All ports ever created stay in one list whose ports are closed when
// the process ends.

// Status codes: 0, or the negative code of the last failure.
enum SerialPortStatus : int {
    SerialPortOk = 0,
    SerialPortOtherError = -1,
    SerialPortAccessDenied = -3, // the port is in use
    SerialPortOutOfMemory = -5,  // the fallback port
    SerialPortNothingRead = -8,  // nothing to read, or the read failed
    SerialPortShortWrite = -9,   // fewer bytes written than asked
    SerialPortNoSuchPort = -14,
    SerialPortNotSupported = -24, // null driver
    SerialPortBadBaudRate = -25,  // above 115200
    SerialPortBadParity = -26,    // not one of E, M, N, O, S
    SerialPortBadStopBits = -28,  // not 1 or 2
};

// Modem status bits returned by ModemStatus.
constexpr int ModemCts = 0x10;
constexpr int ModemDsr = 0x20;
constexpr int ModemRing = 0x40;
constexpr int ModemCarrier = 0x80;

// Line status bits returned by LineStatus.
constexpr int LineOverrun = 0x02;
constexpr int LineParity = 0x04;
constexpr int LineFraming = 0x08;
constexpr int LineBreak = 0x10;

// The record's kind byte.
constexpr unsigned char SerialPortKindDevice = 15;
constexpr unsigned char SerialPortKindFallback = 255;

// Receive and transmit queue sizes of a device port.
constexpr long SerialPortQueueSize = 1050;

struct SerialPort;

// Receives the lines of a port dump.
using SerialPortDumpLine = void (*)(void *context, const char *line);

// The 24 operations, in table order. Slots 2 and 23 are filled by no driver
// and keep the null behaviour.
struct SerialPortOperations {
    int (*ReadByte)(SerialPort *port);
    int (*Slot2)(SerialPort *port);
    int (*WriteByte)(SerialPort *port, int value);
    int (*Close)(SerialPort *port);
    int (*SetParameters)(SerialPort *port, long baudRate, char parity, int dataBits, int stopBits);
    int (*SetXonXoff)(SerialPort *port, bool on);
    int (*SetRtsCts)(SerialPort *port, bool on);
    int (*SetDtrDsr)(SerialPort *port, bool on);
    int (*SetDtr)(SerialPort *port, bool on);
    int (*SetRts)(SerialPort *port, bool on);
    long (*TxFree)(SerialPort *port);
    long (*TxCount)(SerialPort *port);
    long (*RxFree)(SerialPort *port);
    long (*RxCount)(SerialPort *port);
    int (*ClearTx)(SerialPort *port);
    int (*WriteBlock)(SerialPort *port, const void *data, long count);
    int (*ReadBlock)(SerialPort *port, void *buffer, long count);
    int (*Dump)(SerialPort *port, SerialPortDumpLine line, void *context);
    int (*SendBreak)(SerialPort *port, int milliseconds);
    int (*ModemStatus)(SerialPort *port);
    int (*LineStatus)(SerialPort *port);
    int (*ClearErrors)(SerialPort *port);
    int (*Slot23)(SerialPort *port);
    int (*ClearStatus)(SerialPort *port);
};

struct SerialPort {
    void *DriverData = nullptr; // the device driver's record; none for a port that never opened
    SerialPort *Next = nullptr; // next port in the list of all ports
    int PortNumber = 0;         // 0 is COM1; -1 in the fallback port
    int Status = SerialPortOk;
    unsigned char Kind = 0;
    long ByteCount = 0; // bytes moved by the last block read or write
    SerialPortOperations Operations{};
    // Waits at most the milliseconds given and returns as soon as a byte is
    // there to be read. Beside the table, which keeps its 24 operations; a
    // port without it is polled between sleeps.
    int (*WaitForInput)(SerialPort *port, int milliseconds) = nullptr;
    // The line speed in bits per second that the driver set the port to; 0
    // while it has set none. The link bounds the reading of a packet by its
    // line time at this speed.
    long BaudRate = 0;
};

// The null driver's table.
const SerialPortOperations &NullSerialPortOperations();

// A new port with the null driver, linked at the head of the list; the first
// port ever created registers the exit handler. When no memory is left, the
// fallback port (status -5) instead.
SerialPort *NewSerialPort();

// The one static fallback port: null driver, port number -1, kind 255.
SerialPort *FallbackSerialPort();

// Unlinks a port from the list (no-op for a port that is not in it), and
// frees it unless it is the fallback port.
void UnlinkSerialPort(SerialPort *port);
void FreeSerialPort(SerialPort *port);

// The head of the list of all ports.
SerialPort *FirstSerialPort();

// The exit handler: closes every port still in the list, through its own
// Close operation (every Close unlinks its port).
void CloseAllSerialPorts();
