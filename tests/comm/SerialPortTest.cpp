#include "comm/core/SerialPort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool InList(SerialPort *port)
{
    for (SerialPort *entry = FirstSerialPort(); entry; entry = entry->Next)
        if (entry == port)
            return true;
    return false;
}

TEST(SerialPortTest, TheNullDriverRefusesEverything)
{
    SerialPort *port = NewSerialPort();
    ASSERT_TRUE(InList(port));
    auto &ops = port->Operations;
    std::uint8_t buffer[4] = {};
    const int refusals[] = {
        ops.ReadByte(port),
        ops.Slot2(port),
        ops.WriteByte(port, 1),
        ops.SetParameters(port, 9600, 'N', 8, 1),
        ops.SetXonXoff(port, true),
        ops.SetRtsCts(port, true),
        ops.SetDtrDsr(port, true),
        ops.SetDtr(port, true),
        ops.SetRts(port, true),
        static_cast<int>(ops.TxFree(port)),
        static_cast<int>(ops.TxCount(port)),
        static_cast<int>(ops.RxFree(port)),
        static_cast<int>(ops.RxCount(port)),
        ops.ClearTx(port),
        ops.WriteBlock(port, buffer, 4),
        ops.ReadBlock(port, buffer, 4),
        ops.SendBreak(port, 10),
        ops.ModemStatus(port),
        ops.LineStatus(port),
        ops.ClearErrors(port),
        ops.Slot23(port),
    };
    for (int result : refusals)
        EXPECT_EQ(result, SerialPortNotSupported);
    EXPECT_EQ(port->Status, SerialPortNotSupported);

    std::vector<std::string> lines;
    EXPECT_EQ(
        ops.Dump(
            port,
            [](void *context, const char *line) { static_cast<std::vector<std::string> *>(context)->push_back(line); },
            &lines),
        SerialPortNotSupported);
    EXPECT_EQ(lines, (std::vector<std::string>{"Port dump not supported for this driver", ""}));

    EXPECT_EQ(ops.ClearStatus(port), 0);
    EXPECT_EQ(port->Status, 0);
    EXPECT_EQ(ops.Close(port), 0);
    EXPECT_FALSE(InList(port));
}

TEST(SerialPortTest, TheExitHandlerClosesEveryPortOnce)
{
    SerialPort *first = NewSerialPort();
    SerialPort *second = NewSerialPort();
    static int closes = 0;
    closes = 0;
    auto countingClose = [](SerialPort *port) {
        ++closes;
        UnlinkSerialPort(port);
        FreeSerialPort(port);
        return 0;
    };
    first->Operations.Close = countingClose;
    second->Operations.Close = countingClose;
    CloseAllSerialPorts();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(FirstSerialPort(), nullptr);
}

TEST(SerialPortTest, TheFallbackPortIsNeverFreed)
{
    SerialPort *port = FallbackSerialPort();
    EXPECT_EQ(port->Status, SerialPortOutOfMemory);
    EXPECT_EQ(port->PortNumber, -1);
    EXPECT_EQ(port->Kind, SerialPortKindFallback);
    EXPECT_TRUE(InList(port));
    EXPECT_EQ(port->Operations.Close(port), 0);
    EXPECT_FALSE(InList(port));
    // Still usable memory: handed out again, it is linked once more.
    EXPECT_EQ(FallbackSerialPort(), port);
    EXPECT_TRUE(InList(port));
    port->Operations.Close(port);
}

} // namespace
