/*
 * Moves settings between the main window's Standard Interfaces panels and plain settings structs,
 * lays the page out for the build, and carries out the panel operations of ParamsAndFiles. Each
 * Read function turns a panel's controls into a settings struct and each Show function does the
 * reverse; ReadStandardInterfaces gathers all five, and the encoder hands them to
 * StandardInterfacesCodecInUse while the decoder shows what the codec returns. The fifth panel is
 * picked through the FifthPanels table by ThisBuild.fifthPanel, so Wand Emulation and the
 * auxiliary RS232 port share one path. ArrangeStandardInterfacesPage deletes the frame of the
 * fifth panel this build lacks and, without status handshake, the USB status-handshake check box;
 * BuildStandardInterfacesBlocks then moves each remaining group box into a block of its own.
 */
#include "files/StandardInterfacesPanels.h"

#include "ui_TMainForm.h"

#include "files/ParamsAndFiles.h"
#include "state/Capabilities.h"
#include "variants/BuildVariant.h"

#include "elements/Block.h"
#include "platform/ScrollBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <map>
#include <span>
#include <utility>
#include <vector>

// The one codec that every encode, decode and End call in this file goes through, built from the
// build's Standard Interfaces layout and its unlisted-combo index.
StandardInterfacesCodec StandardInterfacesCodecInUse{*ThisBuild.standardInterfaces, ThisBuild.unlistedComboIndex};

namespace {

// Every Show function selects through this, so a decoded value with no matching item, say 5 in a
// three-item combo box, clears the selection instead of picking an item.
void Select(QComboBox *combo, int index)
{
    // An index that is no item leaves the combo box without a selection.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : NoSelection);
}

// Checks one button of a pair; the pair's own panel unchecks the other.
void CheckOneOf(QRadioButton *whenSet, QRadioButton *otherwise, bool set)
{
    (set ? whenSet : otherwise)->setChecked(true);
}

// One of the two fifth panels: its frame in the form and how its settings
// are read, shown and started.
struct FifthPanelGlue {
    // Matched against ThisBuild.fifthPanel by ThisFifthPanel and ArrangeStandardInterfacesPage.
    FifthPanel panel;
    // A pointer to member, so the one table serves whatever form object is passed;
    // ArrangeStandardInterfacesPage deletes through it and BuildStandardInterfacesBlocks finds the
    // panel through it.
    QGroupBox *Ui::TMainForm::*frame;
    // Fills only this panel's member of StandardInterfacesPanels; the other fifth panel's member
    // stays default-constructed.
    void (*read)(const Ui::TMainForm &, StandardInterfacesPanels &);
    void (*show)(Ui::TMainForm &, const StandardInterfacesPanels &);
    // The panel's combo boxes at their start items, in the order the window
    // sets them at creation.
    void (*startItems)(Ui::TMainForm &, std::vector<std::pair<QComboBox *, int>> &);
    // What the panel needs beyond the form, if anything.
    void (*arrange)(Ui::TMainForm &);
};

// Two entries; Wand Emulation needs no arrange step, so its last pointer is null and callers test
// it before calling.
const FifthPanelGlue FifthPanels[] = {
    {FifthPanel::WandEmulation, &Ui::TMainForm::WandEmulMainPanel,
     [](const Ui::TMainForm &ui, StandardInterfacesPanels &p) { p.wandEmulation = ReadWandEmulation(ui); },
     [](Ui::TMainForm &ui, const StandardInterfacesPanels &p) { ShowWandEmulation(ui, p.wandEmulation); },
     [](Ui::TMainForm &ui, std::vector<std::pair<QComboBox *, int>> &items) {
         // Default-constructed settings give the start items, so the window starts with this panel
         // at the same values the AtDefaults tests compare against.
         const WandEmulationSettings wand;
         items.emplace_back(ui.WandEmulTTComboBox, wand.terminalType);
         items.emplace_back(ui.WandEmulLMComboBox, wand.leadingMargin);
     },
     nullptr},
    {FifthPanel::AuxiliaryRS232Port, &Ui::TMainForm::AuxRS232MainPanel,
     [](const Ui::TMainForm &ui, StandardInterfacesPanels &p) { p.auxRS232 = ReadAuxRS232(ui); },
     [](Ui::TMainForm &ui, const StandardInterfacesPanels &p) { ShowAuxRS232(ui, p.auxRS232); },
     [](Ui::TMainForm &ui, std::vector<std::pair<QComboBox *, int>> &items) {
         // As for Wand Emulation, the start items are the default settings' indexes.
         const AuxRS232Settings aux;
         items.emplace_back(ui.AuxRS232BRComboBox, aux.baudRate);
         items.emplace_back(ui.AuxRS232ParityComboBox, aux.parity);
         items.emplace_back(ui.AuxRS232SRTComboBox, aux.serialResponseTimeout);
         items.emplace_back(ui.AuxRS232HHComboBox, aux.hardwareHandshaking);
         items.emplace_back(ui.AuxRS232SHComboBox, aux.softwareHandshaking);
     },
     [](Ui::TMainForm &ui) {
         // Tab order within the panel: baud rate, time-out, stop bits,
         // receive errors, software and hardware handshaking, parity, ASCII
         // format, RTS state.
         QWidget *const order[] = {
             ui.AuxRS232BRComboBox,          ui.AuxRS232SRTComboBox,    ui.AuxRS232SBOneRadioButton,
             ui.AuxRS232CheckParityCheckBox, ui.AuxRS232SHComboBox,     ui.AuxRS232HHComboBox,
             ui.AuxRS232ParityComboBox,      ui.AuxRS232AF7RadioButton, ui.AuxRS232RTSLRadioButton};
         // Chains each widget after the one before it: nine widgets give eight setTabOrder calls.
         for (std::size_t i = 1; i < std::size(order); ++i)
             QWidget::setTabOrder(order[i - 1], order[i]);
     }},
};

// A linear search over the table; when no entry names the build's panel, the first entry, Wand
// Emulation, is used.
const FifthPanelGlue &ThisFifthPanel()
{
    for (const FifthPanelGlue &glue : FifthPanels)
        if (glue.panel == ThisBuild.fifthPanel)
            return glue;
    return FifthPanels[0];
}

// An empty item list keeps the items the form already has. Signals are blocked so that clearing
// and refilling emit no index changes; item texts are read as Latin-1.
void ReplaceItems(QComboBox *combo, std::span<const char *const> items)
{
    if (items.empty())
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const char *item : items)
        combo->addItem(QString::fromLatin1(item));
}

} // namespace

// Combo boxes give their current index, which is -1 when nothing is selected; Select writes such
// values back as no selection.
SingleRS232Settings ReadSingleRS232(const Ui::TMainForm &ui)
{
    SingleRS232Settings s;
    s.baudRate = ui.SingleRS232BRComboBox->currentIndex();
    s.parity = ui.SingleRS232ParityComboBox->currentIndex();
    s.hardwareHandshaking = ui.SingleRS232HHComboBox->currentIndex();
    s.softwareHandshaking = ui.SingleRS232SHComboBox->currentIndex();
    s.serialResponseTimeout = ui.SingleRS232SRTComboBox->currentIndex();
    s.retailFormatType = ui.SingleRS232RFTComboBox->currentIndex();
    s.intercharacterDelay = ui.SingleRS232IDComboBox->currentIndex();
    s.nixdorfBeepLed = ui.SingleRS232NBLComboBox->currentIndex();
    s.twoStopBits = ui.SingleRS232SB2BitRadioButton->isChecked();
    // Seven data bits whenever the 8-bit button is not checked, so a pair with neither button
    // checked reads as seven bits.
    s.sevenDataBits = !ui.SingleRS232DB8BitsRadioButton->isChecked();
    // Likewise RTS counts as high whenever the low button is unchecked.
    s.rtsHigh = !ui.SingleRS232RTSStateLRadioButton->isChecked();
    s.beepOnBel = ui.SingleRS232BOBCheckBox->isChecked();
    s.checkReceiveErrors = ui.SingleRS232CRECheckBox->isChecked();
    s.ignoreUnknownChars = ui.SingleRS232ICCheckBox->isChecked();
    return s;
}

WedgeSettings ReadWedge(const Ui::TMainForm &ui)
{
    WedgeSettings s;
    s.terminalType = ui.IBMWedgeTTComboBox->currentIndex();
    s.countryCode = ui.IBMWedgeCCComboBox->currentIndex();
    s.keystrokeDelay = ui.IBMWedgeKDComboBox->currentIndex();
    s.convertWedgeData = ui.IBMWedgeCWDComboBox->currentIndex();
    s.makeAndBreak = ui.IBMWedgeSMBLRadioButton->isChecked();
    s.ignoreUnknownChars = ui.IBMWedgeICCheckBox->isChecked();
    s.interScanCodeDelay = ui.IBMWedgeISCDCheckBox->isChecked();
    s.altNumericKeypad = ui.IBMWedgeEKCheckBox->isChecked();
    s.capsLockOverride = ui.IBMWedgeCLOCheckBox->isChecked();
    s.capsLock = ui.IBMWedgeSCLCheckBox->isChecked();
    s.functionKeyMapping = ui.IBMWedgeFKMCheckBox->isChecked();
    s.fn1Substitution = ui.IBMWedgeFNSCheckBox->isChecked();
    return s;
}

USBConfigSettings ReadUSBConfig(const Ui::TMainForm &ui)
{
    USBConfigSettings s;
    s.usbType = ui.USBConfigUSBTComboBox->currentIndex();
    s.countryCode = ui.USBConfigCCComboBox->currentIndex();
    s.keystrokeDelay = ui.USBConfigKDComboBox->currentIndex();
    s.convertCase = ui.USBConfigCVCComboBox->currentIndex();
    s.ignoreUnknownChars = ui.USBConfigICCheckBox->isChecked();
    // Without the check box the setting stays at its default.
    if (ui.USBConfigSSHCheckBox)
        s.statusHandshake = ui.USBConfigSSHCheckBox->isChecked();
    s.capsLockOverride = ui.USBConfigCapLockCheckBox->isChecked();
    s.emulateKeypad = ui.USBConfigEKCheckBox->isChecked();
    s.fn1Substitution = ui.USBConfigFNSCheckBox->isChecked();
    s.functionKeyMapping = ui.USBConfigFKMCheckBox->isChecked();
    s.simulatedCapsLock = ui.USBConfigSCLCheckBox->isChecked();
    return s;
}

IBM46xxSettings ReadIBM46xx(const Ui::TMainForm &ui)
{
    IBM46xxSettings s;
    s.portAddress = ui.IBM46xxPAComboBox->currentIndex();
    s.convertToCode39 = ui.IBM46xxCC39CheckBox->isChecked();
    return s;
}

WandEmulationSettings ReadWandEmulation(const Ui::TMainForm &ui)
{
    WandEmulationSettings s;
    s.terminalType = ui.WandEmulTTComboBox->currentIndex();
    s.leadingMargin = ui.WandEmulLMComboBox->currentIndex();
    s.wandBarOutLow = ui.WandEmulWBOLRadioButton->isChecked();
    s.ignoreUnknownChars = ui.WandEmulICCheckBox->isChecked();
    s.convertToCode39 = ui.WandEmulCC39CheckBox->isChecked();
    s.fullAsciiConversion = ui.WandEmulFACCheckBox->isChecked();
    return s;
}

AuxRS232Settings ReadAuxRS232(const Ui::TMainForm &ui)
{
    AuxRS232Settings s;
    s.baudRate = ui.AuxRS232BRComboBox->currentIndex();
    s.parity = ui.AuxRS232ParityComboBox->currentIndex();
    s.serialResponseTimeout = ui.AuxRS232SRTComboBox->currentIndex();
    s.hardwareHandshaking = ui.AuxRS232HHComboBox->currentIndex();
    s.softwareHandshaking = ui.AuxRS232SHComboBox->currentIndex();
    // Each radio pair is read from one button only; which button is read differs from pair to
    // pair, so a pair with neither checked reads as two stop bits, seven bits and RTS high.
    s.twoStopBits = !ui.AuxRS232SBOneRadioButton->isChecked();
    s.sevenBits = !ui.AuxRS232AF8RadioButton->isChecked();
    s.rtsHigh = !ui.AuxRS232RTSLRadioButton->isChecked();
    s.checkReceiveErrors = ui.AuxRS232CheckParityCheckBox->isChecked();
    return s;
}

// The four panels every build has, then the build's fifth panel through the table.
StandardInterfacesPanels ReadStandardInterfaces(const Ui::TMainForm &ui)
{
    StandardInterfacesPanels panels;
    panels.singleRS232 = ReadSingleRS232(ui);
    panels.wedge = ReadWedge(ui);
    panels.usbConfig = ReadUSBConfig(ui);
    panels.ibm46xx = ReadIBM46xx(ui);
    ThisFifthPanel().read(ui, panels);
    return panels;
}

// Shows only the build's fifth panel from its member of the panels struct.
void ShowFifthPanel(Ui::TMainForm &ui, const StandardInterfacesPanels &panels)
{
    ThisFifthPanel().show(ui, panels);
}

// Mirrors ReadSingleRS232 field by field; each radio pair is set by checking one of its two
// buttons.
void ShowSingleRS232(Ui::TMainForm &ui, const SingleRS232Settings &s)
{
    Select(ui.SingleRS232BRComboBox, s.baudRate);
    Select(ui.SingleRS232ParityComboBox, s.parity);
    Select(ui.SingleRS232HHComboBox, s.hardwareHandshaking);
    Select(ui.SingleRS232SHComboBox, s.softwareHandshaking);
    Select(ui.SingleRS232SRTComboBox, s.serialResponseTimeout);
    Select(ui.SingleRS232RFTComboBox, s.retailFormatType);
    Select(ui.SingleRS232IDComboBox, s.intercharacterDelay);
    Select(ui.SingleRS232NBLComboBox, s.nixdorfBeepLed);
    CheckOneOf(ui.SingleRS232SB2BitRadioButton, ui.SingleRS232SB1BitRadioButton, s.twoStopBits);
    CheckOneOf(ui.SingleRS232DB7BitsRadioButton, ui.SingleRS232DB8BitsRadioButton, s.sevenDataBits);
    CheckOneOf(ui.SingleRS232RTSStateHRadioButton, ui.SingleRS232RTSStateLRadioButton, s.rtsHigh);
    ui.SingleRS232BOBCheckBox->setChecked(s.beepOnBel);
    ui.SingleRS232CRECheckBox->setChecked(s.checkReceiveErrors);
    ui.SingleRS232ICCheckBox->setChecked(s.ignoreUnknownChars);
}

void ShowWedge(Ui::TMainForm &ui, const WedgeSettings &s)
{
    Select(ui.IBMWedgeTTComboBox, s.terminalType);
    Select(ui.IBMWedgeCCComboBox, s.countryCode);
    Select(ui.IBMWedgeKDComboBox, s.keystrokeDelay);
    Select(ui.IBMWedgeCWDComboBox, s.convertWedgeData);
    CheckOneOf(ui.IBMWedgeSMBLRadioButton, ui.IBMWedgeSMBRRadioButton, s.makeAndBreak);
    ui.IBMWedgeICCheckBox->setChecked(s.ignoreUnknownChars);
    ui.IBMWedgeISCDCheckBox->setChecked(s.interScanCodeDelay);
    ui.IBMWedgeEKCheckBox->setChecked(s.altNumericKeypad);
    ui.IBMWedgeCLOCheckBox->setChecked(s.capsLockOverride);
    ui.IBMWedgeSCLCheckBox->setChecked(s.capsLock);
    ui.IBMWedgeFKMCheckBox->setChecked(s.functionKeyMapping);
    ui.IBMWedgeFNSCheckBox->setChecked(s.fn1Substitution);
}

void ShowUSBConfig(Ui::TMainForm &ui, const USBConfigSettings &s)
{
    Select(ui.USBConfigUSBTComboBox, s.usbType);
    Select(ui.USBConfigCCComboBox, s.countryCode);
    Select(ui.USBConfigKDComboBox, s.keystrokeDelay);
    Select(ui.USBConfigCVCComboBox, s.convertCase);
    ui.USBConfigICCheckBox->setChecked(s.ignoreUnknownChars);
    // With the check box removed the statusHandshake value is not shown anywhere.
    if (ui.USBConfigSSHCheckBox)
        ui.USBConfigSSHCheckBox->setChecked(s.statusHandshake);
    ui.USBConfigCapLockCheckBox->setChecked(s.capsLockOverride);
    ui.USBConfigEKCheckBox->setChecked(s.emulateKeypad);
    ui.USBConfigFNSCheckBox->setChecked(s.fn1Substitution);
    ui.USBConfigFKMCheckBox->setChecked(s.functionKeyMapping);
    ui.USBConfigSCLCheckBox->setChecked(s.simulatedCapsLock);
}

void ShowIBM46xx(Ui::TMainForm &ui, const IBM46xxSettings &s)
{
    Select(ui.IBM46xxPAComboBox, s.portAddress);
    ui.IBM46xxCC39CheckBox->setChecked(s.convertToCode39);
}

void ShowWandEmulation(Ui::TMainForm &ui, const WandEmulationSettings &s)
{
    Select(ui.WandEmulTTComboBox, s.terminalType);
    Select(ui.WandEmulLMComboBox, s.leadingMargin);
    CheckOneOf(ui.WandEmulWBOLRadioButton, ui.WandEmulWBOHRadioButton, s.wandBarOutLow);
    ui.WandEmulICCheckBox->setChecked(s.ignoreUnknownChars);
    ui.WandEmulCC39CheckBox->setChecked(s.convertToCode39);
    ui.WandEmulFACCheckBox->setChecked(s.fullAsciiConversion);
}

void ShowAuxRS232(Ui::TMainForm &ui, const AuxRS232Settings &s)
{
    Select(ui.AuxRS232BRComboBox, s.baudRate);
    Select(ui.AuxRS232ParityComboBox, s.parity);
    Select(ui.AuxRS232SRTComboBox, s.serialResponseTimeout);
    Select(ui.AuxRS232HHComboBox, s.hardwareHandshaking);
    Select(ui.AuxRS232SHComboBox, s.softwareHandshaking);
    CheckOneOf(ui.AuxRS232SBTwoRadioButton, ui.AuxRS232SBOneRadioButton, s.twoStopBits);
    CheckOneOf(ui.AuxRS232AF7RadioButton, ui.AuxRS232AF8RadioButton, s.sevenBits);
    CheckOneOf(ui.AuxRS232RTSHRadioButton, ui.AuxRS232RTSLRadioButton, s.rtsHigh);
    ui.AuxRS232CheckParityCheckBox->setChecked(s.checkReceiveErrors);
}

// Must run before anything reads or shows the fifth panel: the frame of the panel this build lacks
// is deleted here, and only ThisFifthPanel's controls are touched afterwards.
void ArrangeStandardInterfacesPage(Ui::TMainForm &ui)
{
    for (const FifthPanelGlue &glue : FifthPanels)
        if (glue.panel != ThisBuild.fifthPanel)
            delete (ui.*glue.frame);

    // Only while the box still exists, so a second call finds the pointer null and skips the
    // removal.
    if (!ThisBuild.statusHandshake && ui.USBConfigSSHCheckBox) {
        // The check boxes below it move up into its row.
        const int row = ui.USBConfigEKCheckBox->y() - ui.USBConfigSSHCheckBox->y();
        const int removedAt = ui.USBConfigSSHCheckBox->y();
        delete ui.USBConfigSSHCheckBox;
        // Nulled so that ReadUSBConfig, ShowUSBConfig and later calls of this function see the box
        // as missing; each tests the pointer.
        ui.USBConfigSSHCheckBox = nullptr;
        for (QWidget *control : ui.USBConfigMainPanel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (control->y() > removedAt)
                control->move(control->x(), control->y() - row);
    }
    // The build's USB device types and countries replace the form's items; an empty list leaves
    // them.
    ReplaceItems(ui.USBConfigUSBTComboBox, ThisBuild.usbDeviceTypes);
    ReplaceItems(ui.USBConfigCCComboBox, ThisBuild.usbCountries);
    ui.IBMWedgeEKCheckBox->setText(QString::fromLatin1(ThisBuild.altNumericKeypadCaption));
    ui.SingleRS232ICCheckBox->setText(QString::fromLatin1(ThisBuild.ignoreUnknownCharsCaption));

    // Each place names a widget in the tab sheet; a name not found there is skipped.
    for (const WidgetPlace &place : ThisBuild.places) {
        QWidget *widget = ui.CorvaneTabSheet->findChild<QWidget *>(QString::fromLatin1(place.name));
        if (!widget)
            continue;
        // The scroll box contents keep their position and only get a minimum size; every other
        // named widget gets the full geometry.
        if (widget == ui.CorvaneScrollBoxContents)
            widget->setMinimumSize(place.width, place.height);
        else
            widget->setGeometry(place.x, place.y, place.width, place.height);
    }

    // Runs after the placements; only the auxiliary RS232 port has such a step.
    if (ThisFifthPanel().arrange)
        ThisFifthPanel().arrange(ui);
}

// The start items are each settings struct's defaults; signals are blocked for each combo box
// while its index is set.
void SetStandardInterfacesStartItems(Ui::TMainForm &ui)
{
    const SingleRS232Settings rs232;
    const WedgeSettings wedge;
    const USBConfigSettings usb;
    const IBM46xxSettings ibm46xx;
    // The fifth panel's combo boxes first, then the others.
    std::vector<std::pair<QComboBox *, int>> startItems;
    // The fifth panel's pairs come first in the list, so they are set first.
    ThisFifthPanel().startItems(ui, startItems);
    const std::pair<QComboBox *, int> otherItems[] = {
        {ui.IBMWedgeTTComboBox, wedge.terminalType},
        {ui.IBMWedgeCCComboBox, wedge.countryCode},
        {ui.IBMWedgeKDComboBox, wedge.keystrokeDelay},
        {ui.IBMWedgeCWDComboBox, wedge.convertWedgeData},
        {ui.SingleRS232BRComboBox, rs232.baudRate},
        {ui.SingleRS232ParityComboBox, rs232.parity},
        {ui.SingleRS232HHComboBox, rs232.hardwareHandshaking},
        {ui.SingleRS232SHComboBox, rs232.softwareHandshaking},
        {ui.SingleRS232SRTComboBox, rs232.serialResponseTimeout},
        {ui.SingleRS232RFTComboBox, rs232.retailFormatType},
        {ui.SingleRS232IDComboBox, rs232.intercharacterDelay},
        {ui.SingleRS232NBLComboBox, rs232.nixdorfBeepLed},
        {ui.USBConfigUSBTComboBox, usb.usbType},
        {ui.USBConfigCCComboBox, usb.countryCode},
        {ui.USBConfigKDComboBox, usb.keystrokeDelay},
        {ui.USBConfigCVCComboBox, usb.convertCase},
        {ui.IBM46xxPAComboBox, ibm46xx.portAddress},
    };
    // The other panels' combo boxes follow, in the order of the array.
    startItems.insert(startItems.end(), std::begin(otherItems), std::end(otherItems));
    for (const auto &[combo, item] : startItems) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(item);
    }
}

void BuildStandardInterfacesBlocks(Ui::TMainForm &ui)
{
    // A panel's first row of controls sits 22 below the top of its group
    // box, under the title. In the block the group box lies in the scroll box
    // with that title row above the top edge, out of sight, and its controls
    // move down by 10 (and left by 2), so that the first row is 10 from the
    // top and left as a style-sheet block's first item is; the block's
    // heading shows the title.
    constexpr int TitleRowHidden = 22;
    constexpr int FirstRowTop = 10;
    // The heading, the margins and the frame are this much taller than the
    // panel was.
    constexpr int HeadingExtra = 40;

    // The five group boxes that become blocks, the fifth one taken through the table; the deleted
    // frame of the other fifth panel is never reached.
    QGroupBox *const panels[] = {ui.IBMWedgeMainPanel, ui.*ThisFifthPanel().frame, ui.SingleRS232MainPanel,
                                 ui.USBConfigMainPanel, ui.IBM46xxMainPanel};
    // Each row of panels moves down by the growth of the rows above it.
    std::map<int, int> rowShift;
    // Groups the panels by their design top; panels sharing a top form one row.
    for (QGroupBox *panel : panels)
        rowShift[panel->y()] = 0;
    int shift = 0;
    // The map visits rows from the smallest top down, each row shifted by 40 for every row above
    // it: tops 0, 0, 200, 200 and 400 give shifts 0, 40 and 80.
    for (auto &[top, rowOffset] : rowShift) {
        rowOffset = shift;
        shift += HeadingExtra;
    }
    QWidget *page = ui.CorvaneScrollBoxContents;
    int bottom = 0;
    for (QGroupBox *panel : panels) {
        // Read before the group box is moved or reparented, so the block is placed from the form's
        // design.
        const QRect design = panel->geometry();
        // The block's top adds its row's shift, and its height grows by HeadingExtra to hold the
        // heading, margins and frame.
        const BlockControls block = MakeBlockControls(page, design.x(), design.y() + rowShift[design.y()],
                                                      design.width(), design.height() + HeadingExtra);
        // The block's frame is named after the panel, with "Frame" appended.
        block.frame->setObjectName(panel->objectName() + "Frame");
        block.titlePanel->setText(panel->title());
        QWidget *body = block.scrollBox->Client();
        panel->setFlat(true);
        // A flat group box draws nothing but its title row.
        for (QObject *child : panel->children())
            if (child->isWidgetType())
                static_cast<QWidget *>(child)->move(static_cast<QWidget *>(child)->pos() + QPoint(-2, FirstRowTop));
        // Exactly the visible area of the scroll box, so that it shows no
        // scroll bars; placed before it moves in, so that the box never
        // measures it at its old place.
        const int frame = 2 * block.scrollBox->frameWidth();
        // At y -22 the title row lies above the visible area, and 22 is added to the height so the
        // box still reaches the bottom: a 300 by 200 scroll box with frame width 1 gives a box 298
        // wide and 220 high.
        panel->setGeometry(0, -TitleRowHidden, block.scrollBox->width() - frame,
                           block.scrollBox->height() - frame + TitleRowHidden);
        // Reparenting hides a widget in Qt, hence the show that follows.
        panel->setParent(body);
        panel->show();
        // The lowest block edge of the five, used to size the page.
        bottom = std::max(bottom, block.frame->y() + block.frame->height());
    }
    // The page keeps at least 900 of width and gets 25 of space below the lowest block.
    page->setMinimumSize(std::max(page->minimumWidth(), 900), bottom + 25);
}

// Calls click on any change of a Standard Interfaces control. activated fires only on a user's
// choice, but toggled also fires when code sets a check box or radio button, as the Show functions
// do.
void ConnectStandardInterfacesClicks(Ui::TMainForm &ui, QObject *receiver, std::function<void()> click)
{
    for (QComboBox *combo : ui.CorvaneTabSheet->findChildren<QComboBox *>())
        QObject::connect(combo, &QComboBox::activated, receiver, [click] { click(); });
    for (QCheckBox *check : ui.CorvaneTabSheet->findChildren<QCheckBox *>())
        QObject::connect(check, &QCheckBox::toggled, receiver, [click] { click(); });
    for (QRadioButton *radio : ui.CorvaneTabSheet->findChildren<QRadioButton *>())
        QObject::connect(radio, &QRadioButton::toggled, receiver, [click](bool checked) {
            // Only the button becoming checked calls click, so switching a pair's choice calls it
            // once, not twice.
            if (checked)
                click();
        });
}

// The operations of ParamsAndFiles on the panels. Without the window's
// controls there are no panels to read or set: they count as standing at
// defaults.

int ParamsAndFiles::EncodeStandardInterfaces(unsigned char *image, int imageLength, int position)
{
    // Without the window the default panels are encoded.
    const StandardInterfacesPanels panels = ui ? ReadStandardInterfaces(*ui) : StandardInterfacesPanels{};
    // The payload length is the one StandardInterfacesPayloadLength gives for the next image.
    return StandardInterfacesCodecInUse.Encode(panels, StandardInterfacesPayloadLength(), image, imageLength, position);
}

void ParamsAndFiles::DecodeStandardInterfaces(const unsigned char *image, int imageLength, int position)
{
    // The block is decoded even without the window; only showing it is skipped.
    const StandardInterfacesPanels panels = StandardInterfacesCodecInUse.Decode(image, imageLength, position);
    if (!ui)
        return;
    // The fifth panel first, then the four every build has.
    ShowFifthPanel(*ui, panels);
    ShowSingleRS232(*ui, panels.singleRS232);
    ShowWedge(*ui, panels.wedge);
    ShowUSBConfig(*ui, panels.usbConfig);
    ShowIBM46xx(*ui, panels.ibm46xx);
}

int ParamsAndFiles::StandardInterfacesEnd() const
{
    // Whatever the codec reports as the end of the block.
    return StandardInterfacesCodecInUse.End();
}

// The fifth panel is reset through the table, so whichever panel the build has gets its defaults;
// each Set function below tests for the window itself.
void ParamsAndFiles::ResetStandardInterfaces()
{
    // The fifth panel first: Wand Emulation or the auxiliary RS232 port.
    if (ui)
        ShowFifthPanel(*ui, StandardInterfacesPanels{});
    SetSingleRS232Defaults();
    SetWedgeDefaults();
    SetUSBConfigDefaults();
    SetIBM46xxDefaults();
}

// The two fifth panels: a build without the panel has nothing to test or
// set, and its panel counts as standing at its defaults.
bool ParamsAndFiles::WandEmulationAtDefaults()
{
    // True with no window or with the other fifth panel in this build; otherwise the panel read
    // from the screen is compared with default-constructed settings.
    return !ui || ThisBuild.fifthPanel != FifthPanel::WandEmulation ||
           ReadWandEmulation(*ui) == WandEmulationSettings{};
}

void ParamsAndFiles::SetWandEmulationDefaults()
{
    // Changes nothing in a build whose fifth panel is the auxiliary RS232 port.
    if (ui && ThisBuild.fifthPanel == FifthPanel::WandEmulation)
        ShowWandEmulation(*ui, WandEmulationSettings{});
}

bool ParamsAndFiles::AuxRS232AtDefaults()
{
    // Same rule as for Wand Emulation, for the auxiliary-port build.
    return !ui || ThisBuild.fifthPanel != FifthPanel::AuxiliaryRS232Port || ReadAuxRS232(*ui) == AuxRS232Settings{};
}

void ParamsAndFiles::SetAuxRS232Defaults()
{
    if (ui && ThisBuild.fifthPanel == FifthPanel::AuxiliaryRS232Port)
        ShowAuxRS232(*ui, AuxRS232Settings{});
}

bool ParamsAndFiles::SingleRS232AtDefaults()
{
    // Compares the panel as read, radio pairs included, with the default settings.
    return !ui || ReadSingleRS232(*ui) == SingleRS232Settings{};
}

void ParamsAndFiles::SetSingleRS232Defaults()
{
    // Without the window there is nothing to set.
    if (ui)
        ShowSingleRS232(*ui, SingleRS232Settings{});
}

bool ParamsAndFiles::WedgeAtDefaults()
{
    return !ui || ReadWedge(*ui) == WedgeSettings{};
}

void ParamsAndFiles::SetWedgeDefaults()
{
    if (ui)
        ShowWedge(*ui, WedgeSettings{});
}

bool ParamsAndFiles::USBConfigAtDefaults()
{
    // ReadUSBConfig leaves a missing status handshake at its default.
    return !ui || ReadUSBConfig(*ui) == USBConfigSettings{};
}

void ParamsAndFiles::SetUSBConfigDefaults()
{
    if (ui)
        ShowUSBConfig(*ui, USBConfigSettings{});
}

bool ParamsAndFiles::IBM46xxAtDefaults()
{
    // Only the port address and the Code 39 conversion are compared.
    return !ui || ReadIBM46xx(*ui) == IBM46xxSettings{};
}

void ParamsAndFiles::SetIBM46xxDefaults()
{
    if (ui)
        ShowIBM46xx(*ui, IBM46xxSettings{});
}
