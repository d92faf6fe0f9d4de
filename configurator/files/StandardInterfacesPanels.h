#pragma once

#include "files/core/StandardInterfaces.h"

// The codec's state for the whole run; only a decode changes it.
extern StandardInterfacesCodec StandardInterfacesState;

namespace Ui
{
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
StandardInterfacesPanels ReadStandardInterfaces(const Ui::TMainForm &ui);

void ShowSingleRS232(Ui::TMainForm &ui, const SingleRS232Settings &settings);
void ShowWedge(Ui::TMainForm &ui, const WedgeSettings &settings);
void ShowUSBConfig(Ui::TMainForm &ui, const USBConfigSettings &settings);
void ShowIBM46xx(Ui::TMainForm &ui, const IBM46xxSettings &settings);
void ShowWandEmulation(Ui::TMainForm &ui, const WandEmulationSettings &settings);
