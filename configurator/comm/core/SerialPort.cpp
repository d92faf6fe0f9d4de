/*
 * Keeps every live serial port record on a singly linked list headed by PortList. NewSerialPort
 * allocates a record, gives it the null operations, pushes it on the list and registers
 * CloseAllSerialPorts to run at exit once. If allocation fails, it hands out the single static
 * Fallback record instead, marked out of memory. Each null operation except Close and ClearStatus
 * refuses with SerialPortNotSupported. Close unlinks the record and frees it; FreeSerialPort never
 * deletes Fallback.
 */
#include "comm/core/SerialPort.h"

#include <cstdlib>
#include <new>

namespace {

SerialPort *PortList = nullptr;
bool ExitHandlerRegistered = false;
SerialPort Fallback;

// Records the refusal in the port's status as well as returning it, so callers that only read
// Status see it too.
int Refuse(SerialPort *port)
{
    port->Status = SerialPortNotSupported;
    return SerialPortNotSupported;
}

int NullReadByte(SerialPort *port)
{
    return Refuse(port);
}
int NullWriteByte(SerialPort *port, int)
{
    return Refuse(port);
}
int NullSetParameters(SerialPort *port, long, char, int, int)
{
    return Refuse(port);
}
int NullSwitch(SerialPort *port, bool)
{
    return Refuse(port);
}
long NullCount(SerialPort *port)
{
    return Refuse(port);
}
int NullWriteBlock(SerialPort *port, const void *, long)
{
    return Refuse(port);
}
int NullReadBlock(SerialPort *port, void *, long)
{
    return Refuse(port);
}
int NullSendBreak(SerialPort *port, int)
{
    return Refuse(port);
}

// Closing a port with null operations removes it from the list, so CloseAllSerialPorts can move on
// to the next.
int NullClose(SerialPort *port)
{
    UnlinkSerialPort(port);
    FreeSerialPort(port);
    return 0;
}

int NullDump(SerialPort *port, SerialPortDumpLine line, void *context)
{
    if (line) {
        line(context, "Port dump not supported for this driver");
        line(context, "");
    }
    return Refuse(port);
}

// The only null operation that succeeds: it resets the status to SerialPortOk.
int NullClearStatus(SerialPort *port)
{
    port->Status = SerialPortOk;
    return 0;
}

// Entries follow the field order of SerialPortOperations; Close is the fourth entry.
const SerialPortOperations NullOperations = {
    NullReadByte, Refuse,         NullWriteByte,   NullClose, NullSetParameters, NullSwitch, NullSwitch,
    NullSwitch,   NullSwitch,     NullSwitch,      NullCount, NullCount,         NullCount,  NullCount,
    Refuse,       NullWriteBlock, NullReadBlock,   NullDump,  NullSendBreak,     Refuse,     Refuse,
    Refuse,       Refuse,         NullClearStatus,
};

void LinkSerialPort(SerialPort *port)
{
    // New records go to the head of the list.
    port->Next = PortList;
    PortList = port;
}

void RegisterExitHandler()
{
    if (!ExitHandlerRegistered) {
        ExitHandlerRegistered = true;
        std::atexit(CloseAllSerialPorts);
    }
}

} // namespace

const SerialPortOperations &NullSerialPortOperations()
{
    return NullOperations;
}

SerialPort *FallbackSerialPort()
{
    // One shared object: handing it out again relinks it once and resets it.
    UnlinkSerialPort(&Fallback);
    Fallback = SerialPort{};
    Fallback.Operations = NullOperations;
    Fallback.PortNumber = -1;
    Fallback.Kind = SerialPortKindFallback;
    Fallback.Status = SerialPortOutOfMemory;
    LinkSerialPort(&Fallback);
    RegisterExitHandler();
    return &Fallback;
}

SerialPort *NewSerialPort()
{
    auto *port = new (std::nothrow) SerialPort;
    if (!port)
        return FallbackSerialPort();
    port->Operations = NullOperations;
    LinkSerialPort(port);
    RegisterExitHandler();
    return port;
}

void UnlinkSerialPort(SerialPort *port)
{
    // Walking with a pointer to each link lets the head and inner nodes be unlinked the same way;
    // a port that is not on the list is left as it is.
    for (SerialPort **link = &PortList; *link; link = &(*link)->Next) {
        if (*link == port) {
            *link = port->Next;
            port->Next = nullptr;
            return;
        }
    }
}

void FreeSerialPort(SerialPort *port)
{
    if (port != &Fallback)
        delete port;
}

SerialPort *FirstSerialPort()
{
    return PortList;
}

void CloseAllSerialPorts()
{
    // Each pass closes the current head, and the loop ends only when the list is empty.
    while (PortList) {
        SerialPort *port = PortList;
        port->Operations.Close(port);
        // A Close that failed to unlink must not stop the exit handler.
        if (PortList == port)
            UnlinkSerialPort(port);
    }
}
