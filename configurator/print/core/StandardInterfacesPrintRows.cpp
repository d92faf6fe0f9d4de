/*
 * Describes, as plain data, every setting of each Standard Interfaces panel that the print-out
 * shows. Each row records its caption and state controls, the data-text prefix, its states with
 * their printed texts and hexadecimal values, an optional suffix and the layout step used without
 * barcodes. The Check, Combo and Radio helpers fix the shape of each control kind. SelectState and
 * StandardInterfacesDataText turn a control's current state into the text a barcode encodes. The
 * auxiliary-port build reuses most panels of the full build and derives its USB panel by editing a
 * copy of the full one, matching rows by state-control name.
 */
#include "print/core/StandardInterfacesPrintRows.h"

#include <string>
#include <utility>

namespace {

using Control = StandardInterfacesControl;

// Check boxes whose bit means "on" print 01 when ticked; those whose bit
// switches a check off ("Ignore Unknown Chars" and the like) print 00.
std::vector<StandardInterfacesState> TickedIsOne()
{
    // Neither state is marked other, so a check-box state other than 0 or 1 falls through
    // SelectState to NoState and prints 00.
    return {{1, "Enable", "01"}, {0, "Disable", "00"}};
}

// Here an unmatched state also prints 00 through NoState, which is the same value a ticked box
// prints.
std::vector<StandardInterfacesState> TickedIsZero()
{
    return {{1, "Enable", "00"}, {0, "Disable", "01"}};
}

// The check box names both the caption and the state, because its own text is the caption; the
// default step of 125 holds unless a panel passes a longer one.
StandardInterfacesPrintRow Check(const char *checkBox, const char *prefix, std::vector<StandardInterfacesState> states,
                                 int step = 125)
{
    return {Control::Check, checkBox, checkBox, prefix, std::move(states), "", step};
}

// The suffix defaults to empty, so only rows that pass one, such as the Wedge terminal type with
// "4", add characters after the value.
StandardInterfacesPrintRow Combo(const char *label, const char *combo, const char *prefix,
                                 std::vector<StandardInterfacesState> states, const char *suffix = "", int step = 125)
{
    return {Control::Combo, label, combo, prefix, std::move(states), suffix, step};
}

// The first button's selection is state 1 and everything else state 0; neither state is marked
// other, and the step is always 125.
StandardInterfacesPrintRow Radio(const char *label, const char *firstButton, const char *prefix, const char *firstText,
                                 const char *firstValue, const char *otherText, const char *otherValue)
{
    return {Control::RadioPair,
            label,
            firstButton,
            prefix,
            {{1, firstText, firstValue}, {0, otherText, otherValue}},
            "",
            125};
}

// NoState has namespace lifetime, so SelectState can hand out a reference to it; it prints 00 and
// carries state -1, which no listed state uses.
const StandardInterfacesState NoState{-1, "", "00", true};

} // namespace

// The returned reference points into row.states or at NoState, so it stays valid only while the
// row lives and its states vector is not changed.
const StandardInterfacesState &SelectState(const StandardInterfacesPrintRow &row, int state)
{
    const StandardInterfacesState *other = nullptr;
    for (const StandardInterfacesState &candidate : row.states) {
        // The first state whose number matches wins; any later state with the same number is never
        // reached.
        if (candidate.state == state)
            return candidate;
        // If several states were marked other, the last one seen would be used; every table here
        // marks at most one.
        if (candidate.other)
            other = &candidate;
    }
    return other ? *other : NoState;
}

std::string StandardInterfacesDataText(const StandardInterfacesPrintRow &row, int state)
{
    // For the Wedge terminal type at index 1 this gives "SXAAH200" + "01" + "4" = "SXAAH200014",
    // well under the 96 characters Code128Refusal allows.
    return std::string(row.prefix) + SelectState(row, state).dataValue + row.suffix;
}

StandardInterfacesPrintPanel WedgePrintPanel()
{
    // The fields are, in order: the panel whose caption is the title, a 12-point title, a step of
    // 150 after it, then the rows in print order.
    return {"IBMWedgeMainPanel",
            12,
            150,
            {
                Combo("IBMWedgeTTLabel", "IBMWedgeTTComboBox", "SXAAH200",
                      {{0, "AT", "00", true}, {1, "XT", "01"}, {2, "NCR7052", "02"}, {3, "PS2", "03"}}, "4"),
                Combo("IBMWedgeCountryCodeLabel", "IBMWedgeCCComboBox", "SXAAH201",
                      {{0, "North American", "00", true},
                       {1, "French", "01"},
                       {2, "German", "02"},
                       {3, "French Canadian Win95/98", "03"},
                       {4, "Spanish", "04"},
                       {5, "Italian", "05"},
                       {6, "Swedish", "06"},
                       {7, "British", "07"},
                       {8, "Japanese", "08"},
                       {9, "Portuguese Brazilian", "09"},
                       {10, "French Canadian Win2000/XP", "0A"}}),
                Combo("IBMWedgeKeystrokeDelayLabel", "IBMWedgeKDComboBox", "SXAAH202",
                      {{0, "0 ms", "00", true}, {1, "20 ms", "14"}, {2, "40 ms", "28"}}),
                Check("IBMWedgeICCheckBox", "SXAAH10301", TickedIsZero()),
                Check("IBMWedgeSCLCheckBox", "SXAAH10601", TickedIsOne()),
                Check("IBMWedgeISCDCheckBox", "SXAAH10331", TickedIsOne()),
                Check("IBMWedgeEKCheckBox", "SXAAH10621", TickedIsOne()),
                Check("IBMWedgeCLOCheckBox", "SXAAH10611", TickedIsOne()),
                Check("IBMWedgeFKMCheckBox", "SXAAH10341", TickedIsOne()),
                Check("IBMWedgeFNSCheckBox", "SXAAH10651", TickedIsOne()),
                Radio("IBMWedgeSMBLabel", "IBMWedgeSMBLRadioButton", "SXAAH10321", "Send Make and Break", "01",
                      "Send Make Only", "00"),
                Combo("IBMWedgeCWDLabel", "IBMWedgeCWDComboBox", "SXAAH10632",
                      {{0, "Convert Wedge Data to Upper Case", "01"},
                       {1, "Convert Wedge Data to Lower Case", "02"},
                       {2, "Do Not Convert Wedge Data", "00", true}},
                      "", 300),
            }};
}

StandardInterfacesPrintPanel SingleRS232PrintPanel()
{
    // Both handshake combos share this list; only state 0 has a text, since a combo box's
    // valueText is not what the print-out shows.
    const std::vector<StandardInterfacesState> handshakes = {
        {0, "None", "00", true}, {1, "", "01"}, {2, "", "02"}, {3, "", "03"}, {4, "", "04"}};
    return {
        "SingleRS232MainPanel",
        12,
        200,
        {
            Combo("SingleRS232BRLabel", "SingleRS232BRComboBox", "SMHAH200",
                  {{0, "600 Baud", "03"},
                   {1, "1200 Baud", "04"},
                   {2, "2400 Baud", "05"},
                   {3, "4800 Baud", "06"},
                   {4, "9600 Baud", "00", true},
                   {5, "19200 Baud", "07"},
                   {6, "38400 Baud", "08"},
                   {7, "57600 Baud", "09"},
                   {8, "115200 Baud", "0A"}}),
            Combo(
                "SingleRS232ParityLabel", "SingleRS232ParityComboBox", "SMHAH10143",
                {{0, "None", "00", true}, {1, "Even", "01"}, {2, "Odd", "02"}, {3, "Mark", "03"}, {4, "Space", "04"}}),
            Combo("SingleRS232HHLabel", "SingleRS232HHComboBox", "SMHAH10204", handshakes),
            Combo("SingleRS232SHLabel", "SingleRS232SHComboBox", "SMHAH10244", handshakes),
            Radio("SingleRS232SBLabel", "SingleRS232SB1BitRadioButton", "SMHAH10171", "1 Bit", "00", "2 Bit", "01"),
            Radio("SingleRS232DBLabel", "SingleRS232DB7BitsRadioButton", "SMHAH10131", "7 Bits", "01", "8 Bits", "00"),
            Radio("SingleRS232RTSSLabel", "SingleRS232RTSStateLRadioButton", "SMHAH10431", "Low", "00", "High", "01"),
            // "2 Sec" prints 00, though the block holds 20 tenths for it.
            Combo("SingleRS232SRTLabel", "SingleRS232SRTComboBox", "SMHAH203",
                  {{0, "2 Sec", "00", true},
                   {1, "2.5 Sec", "19"},
                   {2, "5 Sec", "32"},
                   {3, "7.5 Sec", "4B"},
                   {4, "9.9 Sec ", "63"}}),
            Combo("SingleRS232RFTLabel", "SingleRS232RFTComboBox", "SMHAH10403",
                  {{0, "Standard Host (None)", "00", true},
                   {1, "ICL Host", "01"},
                   {2, "Fujitsu Host", "02"},
                   {3, "Nixdorf Mode A or BULL BRT", "03"},
                   {4, "Nixdorf Mode B or OPOS", "04"},
                   {5, "Olivetti ORS4500", "05"},
                   {6, "Omron", "06"}},
                  "5"),
            Combo("SingleRS232IDLabel", "SingleRS232IDComboBox", "SMHAH205",
                  {{0, "0 ms", "00", true},
                   {1, "25 ms", "19"},
                   {2, "50 ms", "32"},
                   {3, "75 ms", "4B"},
                   {4, "99 ms", "63"}}),
            Check("SingleRS232BOBCheckBox", "SMHAH10111", TickedIsOne()),
            Check("SingleRS232CRECheckBox", "SMHAH10101", TickedIsZero(), 300),
            Check("SingleRS232ICCheckBox", "SMHAH10121", TickedIsZero(), 300),
            Combo("SingleRS232NBLLabel", "SingleRS232NBLComboBox", "SMHAH10442",
                  {{0, "Normal Operation", "00", true},
                   {1, "Beep/LED after transmission", "01"},
                   {2, "Beep/LED after CTS pulse", "02"}}),
        }};
}

StandardInterfacesPrintPanel USBConfigPrintPanel()
{
    return {"USBConfigMainPanel",
            12,
            200,
            {
                Combo("USBConfigUSBTLabel", "USBConfigUSBTComboBox", "SXUAH200",
                      {{0, "Hardware Default", "00", true},
                       {1, "IBM Handheld", "01"},
                       {2, "IBM Table Top", "02"},
                       {3, "HID Keyboard", "03"},
                       {4, "Simple COM Port Emulation", "05"},
                       {5, "USB OPOS Handheld", "08"},
                       {6, "VELTA with Imaging", "09"},
                       {7, "VELTA without Imaging", "0A"}}),
                Combo("USBConfigCCLabel", "USBConfigCCComboBox", "SXUAH201",
                      {{0, "North American", "00", true},
                       {1, "Windows French", "09"},
                       {2, "Windows German", "0A"},
                       {3, "Windows French Canadian 95/98", "0B"},
                       {4, "Windows Spanish", "0C"},
                       {5, "Windows Italian", "0D"},
                       {6, "Windows Swedish", "0E"},
                       {7, "Windows UK", "0F"},
                       {8, "Windows Japan", "10"},
                       {9, "Windows French Canadian 2000/XP", "11"},
                       {10, "Portuguese Brazilian", "12"}}),
                Combo("USBConfigKDLabel", "USBConfigKDComboBox", "SXUAH202",
                      {{0, "0 ms", "00", true}, {1, "20 ms", "14"}, {2, "40 ms", "28"}}),
                Check("USBConfigICCheckBox", "SXUAH10301", TickedIsZero()),
                Check("USBConfigCapLockCheckBox", "SXUAH10361", TickedIsOne()),
                Check("USBConfigSSHCheckBox", "SXUAH10421", TickedIsZero(), 300),
                Check("USBConfigEKCheckBox", "SXUAH10521", TickedIsOne(), 300),
                Check("USBConfigFNSCheckBox", "SXUAH10401", TickedIsOne(), 300),
                Check("USBConfigFKMCheckBox", "SXUAH10551", TickedIsOne(), 300),
                Check("USBConfigSCLCheckBox", "SXUAH10561", TickedIsOne(), 300),
                Combo("USBConfigCVCLabel", "USBConfigCVCComboBox", "SXUAH10532",
                      {{0, "No Case Conversion", "00", true},
                       {1, "Convert all to Upper Case", "01"},
                       {2, "Convert all to Lower Case", "02"}}),
            }};
}

StandardInterfacesPrintPanel IBM46xxPrintPanel()
{
    return {
        "IBM46xxMainPanel",
        12,
        200,
        {
            Combo("IBM46xxPALabel", "IBM46xxPAComboBox", "SXPAB10002",
                  {{0, "None Selected", "00", true}, {1, "Port 5B", "01"}, {2, "Port 9B", "02"}, {3, "Port 17", "03"}},
                  "3"),
            Check("IBM46xxCC39CheckBox", "SXPAB10051", TickedIsOne(), 400),
        }};
}

StandardInterfacesPrintPanel WandEmulationPrintPanel()
{
    // Wand Emulation has a 13-point title, one point larger than the first four panels of the full
    // build.
    return {"WandEmulMainPanel",
            13,
            200,
            {
                Combo("WandEmulTTLabel", "WandEmulTTComboBox", "SXGAF200",
                      {{0, "Varnok", "00", true}, {1, "MSI", "01"}, {2, "Varnok (Dravon)", "02"}}, "7"),
                // "80 ms" prints 00, though the block holds 80 (50 hex) for it.
                Combo("WandEmulLMLabel", "WandEmulLMComboBox", "SXGAF201",
                      {{0, "80 ms", "00", true}, {1, "140 ms", "8C"}, {2, "200 ms", "C8"}}),
                Radio("WandEmulWBOLabel", "WandEmulWBOLRadioButton", "SXGAF10311", "Low", "01", "High", "00"),
                Check("WandEmulICCheckBox", "SXGAF10301", TickedIsZero()),
                Check("WandEmulCC39CheckBox", "SXGAF10321", TickedIsOne()),
                Check("WandEmulFACCheckBox", "SXGAF10341", TickedIsOne(), 300),
            }};
}

std::vector<StandardInterfacesPrintPanel> StandardInterfacesPrintPanels()
{
    // Each panel function builds fresh data on every call, so callers can edit the returned panels
    // freely.
    return {WedgePrintPanel(), SingleRS232PrintPanel(), USBConfigPrintPanel(), IBM46xxPrintPanel(),
            WandEmulationPrintPanel()};
}

// The auxiliary-port build's USB Configuration panel: four device types,
// twelve countries (the twelfth has no code of its own and prints the first
// one's), no status handshake, whose longer step falls to Caps Lock
// Override.
StandardInterfacesPrintPanel AuxiliaryPortUSBConfigPrintPanel()
{
    // Starts from a full copy of the full build's USB panel, so rows not matched below keep that
    // panel's captions, prefixes and steps.
    StandardInterfacesPrintPanel panel = USBConfigPrintPanel();
    std::vector<StandardInterfacesPrintRow> rows;
    for (StandardInterfacesPrintRow &row : panel.rows) {
        // The name is copied into a std::string so that the comparisons below test the text, not
        // the pointer.
        const std::string from = row.stateFrom;
        // Skipping this row is what removes the status handshake check box from this build's
        // print-out.
        if (from == "USBConfigSSHCheckBox")
            continue;
        // The device-type list is cut to four states, each keeping its full-build value.
        if (from == "USBConfigUSBTComboBox")
            row.states = {{0, "Hardware Default", "00", true},
                          {1, "IBM Handheld", "01"},
                          {2, "IBM Table Top", "02"},
                          {3, "HID Keyoard", "03"}};
        else if (from == "USBConfigCCComboBox")
            row.states = {{0, "North American", "00", true},
                          {1, "Windows French", "09"},
                          {2, "Windows German", "0A"},
                          {3, "French Canadian Win95/98", "0B"},
                          {4, "Windows Canadian", "0C"},
                          {5, "Windows Spanish", "0D"},
                          {6, "Windows Italian", "0E"},
                          {7, "Windows Swedish", "0F"},
                          {8, "Windows UK", "10"},
                          {9, "Windows Japanese", "11"},
                          {10, "Portuguese Brazilian", "12"},
                          {11, "French Canadian Win2000/XP", "00"}};
        else if (from == "USBConfigCapLockCheckBox")
            row.stepWithoutBarcodes = 300;
        // Every kept row is moved across in its original order, so the print order matches the
        // full panel without the skipped row.
        rows.push_back(std::move(row));
    }
    // panel.rows now holds moved-from rows, and replacing it drops them.
    panel.rows = std::move(rows);
    return panel;
}

StandardInterfacesPrintPanel AuxRS232PrintPanel()
{
    // The auxiliary RS232 panel, like Wand Emulation, uses a 13-point title and a step of 200
    // after it.
    return {
        "AuxRS232MainPanel",
        13,
        200,
        {
            // "9600 Baud" prints 07 though the block holds 0 for it; an
            // unlisted index or none prints the 1200-baud row.
            Combo("AuxRS232BRLabel", "AuxRS232BRComboBox", "SASPH200",
                  {{0, "1200 Baud", "04", true},
                   {1, "2400 Baud", "05"},
                   {2, "4800 Baud", "06"},
                   {3, "9600 Baud", "07"},
                   {4, "19200 Baud", "08"},
                   {5, "38400 Baud", "09"},
                   {6, "57600 Baud", "0A"}}),
            Combo(
                "AuxRS232ParityLabel", "AuxRS232ParityComboBox", "SASPH10143",
                {{0, "None", "00", true}, {1, "Even", "01"}, {2, "Odd", "02"}, {3, "Mark", "03"}, {4, "Space", "04"}}),
            // "2 Sec" prints 00, though the block holds 20 (14 hex).
            Combo("AuxRS232SRTLabel", "AuxRS232SRTComboBox", "SASPH203",
                  {{0, "2 Sec", "00", true},
                   {1, "2.5 Sec", "19"},
                   {2, "5 Sec", "32"},
                   {3, "7.5 Sec", "4B"},
                   {4, "9.9 Sec", "63"}}),
            Combo("AuxRS232HHLabel", "AuxRS232HHComboBox", "SASPH10204",
                  {{0, "None", "00", true},
                   {1, "Standard", "01"},
                   {2, "Option 1", "02"},
                   {3, "Option 2", "03"},
                   {4, "Option 3", "04"}}),
            Combo("AuxRS232SHLabel", "AuxRS232SHComboBox", "SASPH10244",
                  {{0, "None", "00", true},
                   {1, "ACK/NAK", "01"},
                   {2, "ACK/NAK with ENQ", "02"},
                   {3, "ENQ Only", "03"},
                   {4, "XON/XOFF", "04"}}),
            Radio("AuxRS232StopBitLabel", "AuxRS232SBOneRadioButton", "SASPH10171", "One", "00", "Two", "01"),
            Radio("AuxRS232AFLabel", "AuxRS232AF7RadioButton", "SASPH10131", "Seven", "01", "Eight", "00"),
            Radio("AuxRS232RTSStateLabel", "AuxRS232RTSLRadioButton", "SASPH10431", "Low", "00", "High", "01"),
            Check("AuxRS232CheckParityCheckBox", "SASPH10101", TickedIsZero()),
        }};
}

std::vector<StandardInterfacesPrintPanel> AuxiliaryPortPrintPanels()
{
    // The auxiliary RS232 panel takes the fifth place, where the full build prints Wand Emulation.
    return {WedgePrintPanel(), SingleRS232PrintPanel(), AuxiliaryPortUSBConfigPrintPanel(), IBM46xxPrintPanel(),
            AuxRS232PrintPanel()};
}
