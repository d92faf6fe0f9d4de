#pragma once

#include "files/core/StandardInterfaces.h"

#include <functional>

class QObject;

// The codec in use for this build's block, for the whole run; it keeps
// what the last decode found, and only a decode changes it.
extern StandardInterfacesCodec StandardInterfacesCodecInUse;

namespace Ui {
class TMainForm;
}

// The panel controls of the main window's Standard Interfaces page, read
// into and set from their plain settings. Setting a combo box's item runs no
// handler; checking a box or a radio button runs the page's click handler,
// as a change by the user would.
SingleRS232Settings ReadSingleRS232(const Ui::TMainForm &ui);
WedgeSettings ReadWedge(const Ui::TMainForm &ui);
USBConfigSettings ReadUSBConfig(const Ui::TMainForm &ui);
IBM46xxSettings ReadIBM46xx(const Ui::TMainForm &ui);
WandEmulationSettings ReadWandEmulation(const Ui::TMainForm &ui);
AuxRS232Settings ReadAuxRS232(const Ui::TMainForm &ui);
// Every panel of this build; the other build's fifth panel stays at its
// defaults.
StandardInterfacesPanels ReadStandardInterfaces(const Ui::TMainForm &ui);

void ShowSingleRS232(Ui::TMainForm &ui, const SingleRS232Settings &settings);
void ShowWedge(Ui::TMainForm &ui, const WedgeSettings &settings);
void ShowUSBConfig(Ui::TMainForm &ui, const USBConfigSettings &settings);
void ShowIBM46xx(Ui::TMainForm &ui, const IBM46xxSettings &settings);
void ShowWandEmulation(Ui::TMainForm &ui, const WandEmulationSettings &settings);
void ShowAuxRS232(Ui::TMainForm &ui, const AuxRS232Settings &settings);
// This build's fifth panel (Wand Emulation or the auxiliary RS232 port).
void ShowFifthPanel(Ui::TMainForm &ui, const StandardInterfacesPanels &panels);

// Right after the form is set up: the Standard Interfaces page of this
// build. The other build's fifth panel is removed with its controls (their
// pointers in the form are not to be used again), and so is the USB status
// handshake when the build has none, its pointer cleared; the USB lists,
// captions and places that differ are this build's.
void ArrangeStandardInterfacesPage(Ui::TMainForm &ui);

// At window creation: every combo box of the five panels to its default
// item, as no click (no handler runs). The check boxes and radio buttons
// keep the states the form gives them.
void SetStandardInterfacesStartItems(Ui::TMainForm &ui);

// At window creation: each of the five panels becomes a settings block like
// those of the style sheet (outer frame, inner panel, heading with the
// panel's caption, scroll box holding its labels and controls). The panels
// keep their names, titles and controls; the rows below grow apart by what
// the heading adds.
void BuildStandardInterfacesBlocks(Ui::TMainForm &ui);

// One click handler for every control of the five panels, run with the
// receiver as context. A combo box counts only when the user picks an item;
// a check box whenever its state changes and a radio button whenever it
// becomes checked, also when the program does it (a reset or a decoded
// block), which the callers that want the flag clear clear themselves.
void ConnectStandardInterfacesClicks(Ui::TMainForm &ui, QObject *receiver, std::function<void()> click);
