#include "print/core/StandardInterfacesPrintRows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A setting by its panel and its place in the panel's print order.
const StandardInterfacesPrintRow &Row(const StandardInterfacesPrintPanel &panel, std::size_t number)
{
    return panel.rows.at(number - 1);
}

struct DataTextCase {
    StandardInterfacesPrintPanel (*panel)();
    std::size_t setting; // place in the panel, from 1
    int state;           // combo index, or 1 ticked / first button, 0 not
    const char *dataText;
};

// Rows from the worked examples of the data-text grammar and the setting
// tables (prefix + the state's value + suffix).
const DataTextCase DataTextCases[] = {
    {WedgePrintPanel, 1, 1, "SXAAH200014"},          // Terminal Type "XT", suffix 4
    {WedgePrintPanel, 3, 1, "SXAAH20214"},           // Keystroke Delay "20 ms": 14 hex
    {WedgePrintPanel, 12, 1, "SXAAH1063202"},        // bits 3-4, lower case
    {WedgePrintPanel, 11, 0, "SXAAH1032100"},        // "Send Make Only"
    {SingleRS232PrintPanel, 2, 1, "SMHAH1014301"},   // Parity "Even"
    {SingleRS232PrintPanel, 9, 1, "SMHAH10403015"},  // Retail Format "ICL Host", suffix 5
    {SingleRS232PrintPanel, 1, 4, "SMHAH20000"},     // "9600 Baud" prints 00
    {SingleRS232PrintPanel, 1, 7, "SMHAH20009"},     // "57600 Baud"
    {SingleRS232PrintPanel, 1, 8, "SMHAH2000A"},     // "115200 Baud"
    {SingleRS232PrintPanel, 8, 0, "SMHAH20300"},     // "2 Sec" prints 00, not 14 hex
    {SingleRS232PrintPanel, 5, 0, "SMHAH1017101"},   // second stop-bit button: "2 Bit"
    {USBConfigPrintPanel, 2, 9, "SXUAH20111"},       // "Windows French Canadian 2000/XP"
    {IBM46xxPrintPanel, 1, 1, "SXPAB10002013"},      // Port Address "Port 5B", suffix 3
    {WandEmulationPrintPanel, 1, 0, "SXGAF200007"},  // Terminal Type "Varnok", suffix 7
    {WandEmulationPrintPanel, 2, 0, "SXGAF20100"},   // "80 ms" prints 00, not 50 hex
    {WandEmulationPrintPanel, 3, 1, "SXGAF1031101"}, // Wand Bar Out "Low"
    // An index without a row, and no selection, take the row marked other.
    {SingleRS232PrintPanel, 1, 9, "SMHAH20000"},
    {SingleRS232PrintPanel, 1, -1, "SMHAH20000"},
    {WedgePrintPanel, 12, -1, "SXAAH1063200"},
};

TEST(StandardInterfacesPrintRowsTest, DataTexts)
{
    for (const DataTextCase &row : DataTextCases)
        EXPECT_EQ(StandardInterfacesDataText(Row(row.panel(), row.setting), row.state), row.dataText) << row.dataText;
}

// Check boxes whose bit switches a check off print 00 when ticked: every
// "Ignore Unknown Chars", "Check Receive Errors" and the status handshake;
// all others print 01 when ticked.
TEST(StandardInterfacesPrintRowsTest, CheckBoxPolarity)
{
    const std::set<std::string> tickedIsZero = {"IBMWedgeICCheckBox",    "SingleRS232CRECheckBox",
                                                "SingleRS232ICCheckBox", "USBConfigICCheckBox",
                                                "USBConfigSSHCheckBox",  "WandEmulICCheckBox"};
    int checkBoxes = 0;
    for (const StandardInterfacesPrintPanel &panel : StandardInterfacesPrintPanels())
        for (const StandardInterfacesPrintRow &row : panel.rows) {
            if (row.control != StandardInterfacesControl::Check)
                continue;
            ++checkBoxes;
            const bool zero = tickedIsZero.count(row.stateFrom) > 0;
            EXPECT_STREQ(SelectState(row, 1).dataValue, zero ? "00" : "01") << row.stateFrom;
            EXPECT_STREQ(SelectState(row, 0).dataValue, zero ? "01" : "00") << row.stateFrom;
            EXPECT_STREQ(SelectState(row, 1).valueText, "Enable");
            EXPECT_STREQ(SelectState(row, 0).valueText, "Disable");
        }
    EXPECT_EQ(checkBoxes, 21); // 7 Wedge, 3 Single RS232C, 7 USB, 1 IBM 46xx, 3 Wand Emulation
}

// 45 settings in five panels: 12, 14, 11, 2 and 6; the Wand Emulation title
// is larger; the steps without barcodes are 125 units but where the tables
// give 300 (settings 12, 24, 25, 32 to 36, 45) or 400 (setting 39).
TEST(StandardInterfacesPrintRowsTest, PanelsInPrintOrder)
{
    const std::vector<StandardInterfacesPrintPanel> panels = StandardInterfacesPrintPanels();
    ASSERT_EQ(panels.size(), 5u);
    const char *headers[] = {"IBMWedgeMainPanel", "SingleRS232MainPanel", "USBConfigMainPanel", "IBM46xxMainPanel",
                             "WandEmulMainPanel"};
    const std::size_t sizes[] = {12, 14, 11, 2, 6};
    const int titleSizes[] = {12, 12, 12, 12, 13};
    const int titleSteps[] = {150, 200, 200, 200, 200};
    std::vector<int> steps;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        EXPECT_STREQ(panels[i].headerPanel, headers[i]);
        EXPECT_EQ(panels[i].rows.size(), sizes[i]);
        EXPECT_EQ(panels[i].titleSize, titleSizes[i]);
        EXPECT_EQ(panels[i].stepAfterTitle, titleSteps[i]);
        for (const StandardInterfacesPrintRow &row : panels[i].rows)
            steps.push_back(row.stepWithoutBarcodes);
    }
    ASSERT_EQ(steps.size(), 45u);
    const std::set<int> longer = {12, 24, 25, 32, 33, 34, 35, 36, 45};
    for (int setting = 1; setting <= 45; ++setting) {
        const int expected = setting == 39 ? 400 : longer.count(setting) ? 300 : 125;
        EXPECT_EQ(steps[static_cast<std::size_t>(setting - 1)], expected) << "setting " << setting;
    }
}

} // namespace
