// The auxiliary-port build's Standard Interfaces print-out: the auxiliary
// RS232 port ("ASP", panel letter H) in place of Wand Emulation, and its USB
// Configuration panel with four device types, twelve countries and no status
// handshake.

#include "print/core/StandardInterfacesPrintRows.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const StandardInterfacesPrintRow &RowFrom(const StandardInterfacesPrintPanel &panel, const std::string &stateFrom)
{
    for (const StandardInterfacesPrintRow &row : panel.rows)
        if (stateFrom == row.stateFrom)
            return row;
    throw std::runtime_error("no row for " + stateFrom);
}

struct AuxDataTextCase {
    const char *stateFrom;
    int state; // combo index, or 1 ticked / first button, 0 not
    const char *valueText;
    const char *dataText;
};

// The nine settings at the values this build starts with, from the worked
// example, and the rows' other states from the setting table.
const AuxDataTextCase AuxDataTextCases[] = {
    {"AuxRS232BRComboBox", 3, "9600 Baud", "SASPH20007"}, // 07, not the block's 00
    {"AuxRS232ParityComboBox", 0, "None", "SASPH1014300"},
    {"AuxRS232SRTComboBox", 0, "2 Sec", "SASPH20300"}, // 00, not the block's 14 hex
    {"AuxRS232HHComboBox", 0, "None", "SASPH1020400"},
    {"AuxRS232SHComboBox", 0, "None", "SASPH1024400"},
    {"AuxRS232SBOneRadioButton", 1, "One", "SASPH1017100"},
    {"AuxRS232AF7RadioButton", 0, "Eight", "SASPH1013100"},
    {"AuxRS232RTSLRadioButton", 1, "Low", "SASPH1043100"},
    {"AuxRS232CheckParityCheckBox", 1, "Enable", "SASPH1010100"},
    // Other states.
    {"AuxRS232BRComboBox", 4, "19200 Baud", "SASPH20008"},
    {"AuxRS232BRComboBox", 6, "57600 Baud", "SASPH2000A"},
    {"AuxRS232BRComboBox", -1, "1200 Baud", "SASPH20004"}, // no selection: the 1200-baud row
    {"AuxRS232BRComboBox", 7, "1200 Baud", "SASPH20004"},
    {"AuxRS232ParityComboBox", 4, "Space", "SASPH1014304"},
    {"AuxRS232SRTComboBox", 3, "7.5 Sec", "SASPH2034B"},
    {"AuxRS232HHComboBox", 4, "Option 3", "SASPH1020404"},
    {"AuxRS232SHComboBox", 2, "ACK/NAK with ENQ", "SASPH1024402"},
    {"AuxRS232SBOneRadioButton", 0, "Two", "SASPH1017101"},
    {"AuxRS232AF7RadioButton", 1, "Seven", "SASPH1013101"},
    {"AuxRS232RTSLRadioButton", 0, "High", "SASPH1043101"},
    {"AuxRS232CheckParityCheckBox", 0, "Disable", "SASPH1010101"},
};

TEST(AuxiliaryPortPrintRowsTest, AuxiliaryPortDataTexts)
{
    const StandardInterfacesPrintPanel panel = AuxRS232PrintPanel();
    for (const AuxDataTextCase &row : AuxDataTextCases) {
        const StandardInterfacesPrintRow &printRow = RowFrom(panel, row.stateFrom);
        EXPECT_EQ(StandardInterfacesDataText(printRow, row.state), row.dataText) << row.dataText;
        EXPECT_STREQ(SelectState(printRow, row.state).valueText, row.valueText) << row.dataText;
    }
}

TEST(AuxiliaryPortPrintRowsTest, USBTypesAndCountries)
{
    const StandardInterfacesPrintPanel panel = AuxiliaryPortUSBConfigPrintPanel();
    const StandardInterfacesPrintRow &types = RowFrom(panel, "USBConfigUSBTComboBox");
    const StandardInterfacesPrintRow &countries = RowFrom(panel, "USBConfigCCComboBox");
    EXPECT_EQ(StandardInterfacesDataText(types, 0), "SXUAH20000");
    EXPECT_EQ(StandardInterfacesDataText(types, 3), "SXUAH20003");
    EXPECT_STREQ(SelectState(types, 3).valueText, "HID Keyoard");
    // No state of this build prints a device code of the full build's.
    for (int state = -1; state < 10; ++state)
        for (const char *fullOnly : {"SXUAH20005", "SXUAH20008", "SXUAH20009", "SXUAH2000A"})
            EXPECT_NE(StandardInterfacesDataText(types, state), fullOnly) << state;
    // The twelfth country has no code and prints index 0's; "Windows
    // Japanese" (9) is 11 hex.
    EXPECT_EQ(countries.states.size(), 12u);
    EXPECT_EQ(StandardInterfacesDataText(countries, 11), "SXUAH20100");
    EXPECT_EQ(StandardInterfacesDataText(countries, 9), "SXUAH20111");
    EXPECT_EQ(StandardInterfacesDataText(countries, 4), "SXUAH2010C"); // "Windows Canadian"
    for (const StandardInterfacesPrintRow &row : panel.rows)
        EXPECT_STRNE(row.stateFrom, "USBConfigSSHCheckBox");
}

// 47 settings: the 45 of the full build less the six of Wand Emulation and
// the status handshake, plus the nine of the auxiliary port. Steps without
// barcodes: Caps Lock Override (31) takes the status handshake's 300; 32 to
// 35 (the full build's 33 to 36) keep 300, 38 (the last IBM 46xx setting)
// 400, every auxiliary-port line 125.
TEST(AuxiliaryPortPrintRowsTest, PanelsInPrintOrder)
{
    const std::vector<StandardInterfacesPrintPanel> panels = AuxiliaryPortPrintPanels();
    ASSERT_EQ(panels.size(), 5u);
    const char *headers[] = {"IBMWedgeMainPanel", "SingleRS232MainPanel", "USBConfigMainPanel", "IBM46xxMainPanel",
                             "AuxRS232MainPanel"};
    const std::size_t sizes[] = {12, 14, 10, 2, 9};
    const int titleSizes[] = {12, 12, 12, 12, 13};
    std::vector<int> steps;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        EXPECT_STREQ(panels[i].headerPanel, headers[i]);
        EXPECT_EQ(panels[i].rows.size(), sizes[i]);
        EXPECT_EQ(panels[i].titleSize, titleSizes[i]);
        for (const StandardInterfacesPrintRow &row : panels[i].rows)
            steps.push_back(row.stepWithoutBarcodes);
    }
    ASSERT_EQ(steps.size(), 47u);
    const std::set<int> longer = {12, 24, 25, 31, 32, 33, 34, 35};
    for (int setting = 1; setting <= 47; ++setting) {
        const int expected = setting == 38 ? 400 : longer.count(setting) ? 300 : 125;
        EXPECT_EQ(steps[static_cast<std::size_t>(setting - 1)], expected) << "setting " << setting;
    }
    // The first four panels print as in the full build but for the USB one.
    const std::vector<StandardInterfacesPrintPanel> full = StandardInterfacesPrintPanels();
    for (std::size_t i : {0u, 1u, 3u}) {
        ASSERT_EQ(panels[i].rows.size(), full[i].rows.size());
        for (std::size_t r = 0; r < full[i].rows.size(); ++r)
            EXPECT_STREQ(panels[i].rows[r].prefix, full[i].rows[r].prefix);
    }
}

} // namespace
