#pragma once

#include "comm/core/SerialPort.h"

#include <cstdint>

namespace fuzz {

// A device port whose reads and writes go to a scanner played in memory:
// Device's Write(data, count), Available() and Read(buffer, count). The
// modem lines and the transmit queue are left for the caller to set.
template <typename Device> void BindScriptedPort(SerialPort &port, Device &device)
{
    port.Operations = NullSerialPortOperations();
    port.DriverData = &device;
    port.Kind = SerialPortKindDevice;
    SerialPortOperations &ops = port.Operations;
    ops.WriteBlock = [](SerialPort *p, const void *data, long count) {
        return static_cast<Device *>(p->DriverData)->Write(data, count);
    };
    ops.RxCount = [](SerialPort *p) { return static_cast<Device *>(p->DriverData)->Available(); };
    ops.ReadBlock = [](SerialPort *p, void *buffer, long count) {
        return static_cast<Device *>(p->DriverData)->Read(buffer, count);
    };
    ops.ReadByte = [](SerialPort *p) {
        std::uint8_t value = 0;
        const int result = static_cast<Device *>(p->DriverData)->Read(&value, 1);
        return result < 0 ? result : static_cast<int>(value);
    };
    ops.Close = [](SerialPort *) { return 0; };
}

} // namespace fuzz
