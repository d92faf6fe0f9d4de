#pragma once

#include <string>
#include <vector>

// The Standard Interfaces settings as the print-out shows them: per panel,
// in print order, each setting's controls and the programming barcode of
// each of its states. The data text of a barcode is
//   "S" tag panel-letter kind byte [first-bit width] value [suffix]
// with kind 2 for a whole byte and kind 1 for a group of bits, the value in
// two upper-case hexadecimal digits; the prefix below holds everything in
// front of the value.

enum class StandardInterfacesControl { Combo, Check, RadioPair };

// One state of a setting. For a combo box the state is its item index; for
// a check box 1 ticked and 0 not; for a radio pair 1 when its first button
// is selected and 0 when not.
struct StandardInterfacesState {
    int state;
    const char *valueText; // printed for check boxes and radio pairs
    const char *dataValue; // two hexadecimal digits
    bool other = false;    // a combo box's row for unlisted indexes and no selection
};

struct StandardInterfacesPrintRow {
    StandardInterfacesControl control;
    const char *captionFrom; // object name of the label, or of the check box itself
    const char *stateFrom;   // object name of the combo box, check box or first radio button
    const char *prefix;
    std::vector<StandardInterfacesState> states;
    const char *suffix;
    int stepWithoutBarcodes; // layout units
};

struct StandardInterfacesPrintPanel {
    const char *headerPanel; // object name of the panel whose caption is the title
    int titleSize;           // points, bold
    int stepAfterTitle;      // layout units
    std::vector<StandardInterfacesPrintRow> rows;
};

// The row of a state: the listed one, else the row marked other (a combo
// box's index without a row, or no selection).
const StandardInterfacesState &SelectState(const StandardInterfacesPrintRow &row, int state);

// The data text of a setting in a state.
std::string StandardInterfacesDataText(const StandardInterfacesPrintRow &row, int state);

// The panels of the full build in print order: Wedge, Single RS232C, USB
// Configuration, IBM 46xx, Wand Emulation.
StandardInterfacesPrintPanel WedgePrintPanel();
StandardInterfacesPrintPanel SingleRS232PrintPanel();
StandardInterfacesPrintPanel USBConfigPrintPanel();
StandardInterfacesPrintPanel IBM46xxPrintPanel();
StandardInterfacesPrintPanel WandEmulationPrintPanel();
std::vector<StandardInterfacesPrintPanel> StandardInterfacesPrintPanels();

// The panels of the auxiliary-port build in print order: Wedge, Single
// RS232C, its own USB Configuration, IBM 46xx and the auxiliary RS232 port
// where the full build has Wand Emulation.
StandardInterfacesPrintPanel AuxiliaryPortUSBConfigPrintPanel();
StandardInterfacesPrintPanel AuxRS232PrintPanel();
std::vector<StandardInterfacesPrintPanel> AuxiliaryPortPrintPanels();
