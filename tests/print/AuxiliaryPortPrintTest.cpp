// The Standard Interfaces print-out of the auxiliary-port build, printed to
// PDF and read back with real barcode readers. This program links the
// auxiliary-port variant.

#include "print/PrintMainWindow.h"
#include "print/TPrintForm.h"

#include "ui_TMainForm.h"
#include "ui_TPrintForm.h"

#include "shell/TMainForm.h"
#include "state/ProductGlobals.h"
#include "variants/BuildVariant.h"

#include "PrintFormFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<std::string, std::string>; // caption line, data text

// The 47 settings of this build's main window at start-up, in print order:
// Wedge (its caption "Enable Alternate Num Keypad"), Single RS232C ("Ignore
// Unknown Characters"), USB Configuration without the status handshake,
// IBM 46xx and the auxiliary RS232 port. Data texts from the setting
// tables: prefix, the state's value, suffix.
const std::vector<Pair> AuxiliaryPortAtDefaults = {
    {"Terminal Type: AT", "SXAAH200004"},
    {"Country Code: North American", "SXAAH20100"},
    {"Keystroke Delay: 0 ms", "SXAAH20200"},
    {"Ignore Unknown Chars: Enable", "SXAAH1030100"},
    {"Caps Lock: Disable", "SXAAH1060100"},
    {"Inter Scan Code Delay: Disable", "SXAAH1033100"},
    {"Enable Alternate Num Keypad: Disable", "SXAAH1062100"},
    {"Caps Lock Override: Disable", "SXAAH1061100"},
    {"Function Key Mapping: Disable", "SXAAH1034100"},
    {"FN1 Substitution: Disable", "SXAAH1065100"},
    {"Send Make and Break: Send Make and Break", "SXAAH1032101"},
    {"Convert Wedge Data: Do Not Convert Wedge Data", "SXAAH1063200"},
    {"Baud Rate: 9600 Baud", "SMHAH20000"},
    {"Parity: None", "SMHAH1014300"},
    {"Hardware Handshaking: None", "SMHAH1020400"},
    {"Software Handshaking: None", "SMHAH1024400"},
    {"Stop Bits: 1 Bit", "SMHAH1017100"},
    {"Data Bits: 8 Bits", "SMHAH1013100"},
    {"RTS State: Low", "SMHAH1043100"},
    {"Serial Response Timeout: 2 Sec", "SMHAH20300"},
    {"Retail Format Type: Standard Host (None)", "SMHAH10403005"},
    {"Intercharacter Delay: 0 ms", "SMHAH20500"},
    {"Beep on Bel: Disable", "SMHAH1011100"},
    {"Check Receive Errors: Enable", "SMHAH1010100"},
    {"Ignore Unknown Characters: Enable", "SMHAH1012100"},
    {"Nixdorf Beep/LED Options: Normal Operation", "SMHAH1044200"},
    {"USB Type: Hardware Default", "SXUAH20000"},
    {"Country Code: North American", "SXUAH20100"},
    {"Keystroke Delay: 0 ms", "SXUAH20200"},
    {"Ignore Unknown Chars: Enable", "SXUAH1030100"},
    {"Caps Lock Override: Disable", "SXUAH1036100"},
    {"Emulate Keypad: Disable", "SXUAH1052100"},
    {"FN1 Substitution: Disable", "SXUAH1040100"},
    {"Function Key Mapping: Disable", "SXUAH1055100"},
    {"Simulated Caps Lock: Disable", "SXUAH1056100"},
    {"Convert Case: No Case Conversion", "SXUAH1053200"},
    {"Port Address: None Selected", "SXPAB10002003"},
    {"Convert Unknown Code Types to Code 39: Disable", "SXPAB1005100"},
    // The auxiliary port at start-up: "9600 Baud" prints 07 and "2 Sec" 00.
    {"Baud Rate: 9600 Baud", "SASPH20007"},
    {"Parity: None", "SASPH1014300"},
    {"Serial Response Timeout: 2 Sec", "SASPH20300"},
    {"Hardware Handshaking: None", "SASPH1020400"},
    {"Software Handshaking: None", "SASPH1024400"},
    {"Stop Bits: One", "SASPH1017100"},
    {"ASCII Format: Eight", "SASPH1013100"},
    {"RTS State: Low", "SASPH1043100"},
    {"Check Receive Errors: Enable", "SASPH1010100"},
};

class AuxiliaryPortPrintTest : public PrintFormFixture {
protected:
    void SetUp() override { OpenMainWindow("Sarnet LX-40 (Aux Port)", "SarnetLX40Aux.sss"); }

    // The Standard Interfaces rows of the Com Options job with barcodes.
    std::vector<Pair> PrintedRows()
    {
        print->ui->ComOptionsCheckBox->setChecked(true);
        print->ui->ProgrammingBarCodesCheckBox->setChecked(true);
        print->OKToolButtonClick();
        const std::vector<std::string> files = print->PrintedFiles();
        EXPECT_EQ(files.size(), 1u);
        if (files.empty())
            return {};
        const std::vector<PrintedBarcode> barcodes = ReadPrintedBarcodes(files[0]);
        ExpectEveryReaderAgrees(barcodes);
        ExpectCaptionsOnTheirBarcodesPages(barcodes);
        return Pairs(barcodes, 'S');
    }
};

TEST_F(AuxiliaryPortPrintTest, AtStartUpEveryRowDecodesBesideItsLine)
{
    ASSERT_EQ(AuxiliaryPortAtDefaults.size(), static_cast<std::size_t>(ThisBuild.printedStandardInterfacesSettings));
    EXPECT_EQ(PrintedRows(), CollapsedRows(AuxiliaryPortAtDefaults));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(AuxiliaryPortPrintTest, AfterChanges)
{
    Ui::TMainForm &ui = Main();
    ui.USBConfigUSBTComboBox->setCurrentIndex(3);
    ui.USBConfigCCComboBox->setCurrentIndex(11);
    ui.AuxRS232BRComboBox->setCurrentIndex(-1);
    ui.AuxRS232ParityComboBox->setCurrentIndex(4);
    ui.AuxRS232SRTComboBox->setCurrentIndex(2);
    ui.AuxRS232SHComboBox->setCurrentIndex(1);
    ui.AuxRS232SBTwoRadioButton->setChecked(true);
    ui.AuxRS232AF7RadioButton->setChecked(true);
    ui.AuxRS232RTSHRadioButton->setChecked(true);
    ui.AuxRS232CheckParityCheckBox->setChecked(false);

    std::vector<Pair> expected = AuxiliaryPortAtDefaults;
    expected[26] = {"USB Type: HID Keyoard", "SXUAH20003"};
    // The twelfth country has no code of its own: index 0's.
    expected[27] = {"Country Code: French Canadian Win2000/XP", "SXUAH20100"};
    // No selection: the caption, an empty value and the 1200-baud row.
    expected[38] = {"Baud Rate:", "SASPH20004"};
    expected[39] = {"Parity: Space", "SASPH1014304"};
    expected[40] = {"Serial Response Timeout: 5 Sec", "SASPH20332"};
    expected[42] = {"Software Handshaking: ACK/NAK", "SASPH1024401"};
    expected[43] = {"Stop Bits: Two", "SASPH1017101"};
    expected[44] = {"ASCII Format: Seven", "SASPH1013101"};
    expected[45] = {"RTS State: High", "SASPH1043101"};
    expected[46] = {"Check Receive Errors: Disable", "SASPH1010101"};
    EXPECT_EQ(PrintedRows(), CollapsedRows(expected));
}

} // namespace
