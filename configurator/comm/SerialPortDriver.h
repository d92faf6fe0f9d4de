#pragma once

#include "comm/core/SerialPort.h"

// Opens COM port `index` + 1 (index 0 is COM1) with the given line settings.
// Always returns a port; it succeeded when its status is 0 or more. A port
// whose open failed keeps the null driver and stays in the list of ports.
SerialPort *OpenSerialPort(int index, long baudRate, char parity, int dataBits, int stopBits);

// The device driver's Close: drops DTR and RTS, closes the device, unlinks
// and frees the port. 0, or the mapped error of the close.
int CloseSerialPort(SerialPort *port);
