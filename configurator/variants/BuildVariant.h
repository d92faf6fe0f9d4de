#pragma once

#include "files/core/StandardInterfaces.h"
#include "print/core/StandardInterfacesPrintRows.h"

#include <iterator>
#include <span>
#include <vector>

// Everything in which the auxiliary-port build of the configuration program
// differs from the full build, as one table per build. Each program links
// exactly one of the two variant libraries, which makes its table ThisBuild.

// The file versions of the two builds; macros, since the version resource
// is put together from string literals.
#define QUILLET_FULL_BUILD_VERSION "1.0.13.0"
#define QUILLET_AUX_BUILD_VERSION "1.0.7.0"

// The fifth panel of the Standard Interfaces page.
enum class FifthPanel { WandEmulation, AuxiliaryRS232Port };

// A widget of the main window that a build places apart from the form, by
// object name, in the coordinates of its parent.
struct WidgetPlace {
    const char *name;
    int x;
    int y;
    int width;
    int height;
};

// The auxiliary-port build's Standard Interfaces page: Single RS232C on top,
// then Wedge across the full width with its check boxes in two columns on
// the right, the auxiliary port, and USB Configuration beside IBM 46xx.
// clang-format off
inline constexpr WidgetPlace AuxiliaryPortPlaces[] = {
    {"CorvaneScrollBoxContents", 0, 0, 900, 910},
    {"SingleRS232MainPanel", 100, 25, 778, 267},
    {"IBMWedgeMainPanel", 100, 290, 778, 166},
    {"AuxRS232MainPanel", 100, 454, 778, 224},
    {"USBConfigMainPanel", 100, 676, 390, 224},
    {"IBM46xxMainPanel", 488, 676, 390, 225},
    {"IBMWedgeICCheckBox", 408, 24, 170, 17},
    {"IBMWedgeEKCheckBox", 584, 24, 190, 17},
    {"IBMWedgeSCLCheckBox", 408, 50, 170, 17},
    {"IBMWedgeCLOCheckBox", 584, 50, 170, 17},
    {"IBMWedgeISCDCheckBox", 408, 76, 170, 17},
    {"IBMWedgeFKMCheckBox", 584, 76, 170, 17},
    {"IBMWedgeFNSCheckBox", 408, 102, 170, 17},
    {"IBMWedgeSMBLabel", 408, 131, 130, 16},
    {"IBMWedgeSMBPanel", 576, 129, 185, 20},
};
// clang-format on

// The auxiliary-port build's USB Configuration items, in index order.
inline constexpr const char *AuxiliaryPortUSBTypes[] = {"Hardware Default", "IBM Handheld", "IBM Table Top",
                                                        "HID Keyoard"};
inline constexpr const char *AuxiliaryPortUSBCountries[] = {
    "North American",   "Windows French",   "Windows German",       "French Canadian Win95/98",
    "Windows Canadian", "Windows Spanish",  "Windows Italian",      "Windows Swedish",
    "Windows UK",       "Windows Japanese", "Portuguese Brazilian", "French Canadian Win2000/XP"};

struct BuildVariant {
    bool auxiliaryPortBuild;
    FifthPanel fifthPanel;
    const char *fifthPanelCaption;
    // The tag of the fifth panel's sub-record in the Standard Interfaces
    // block, which its printed barcodes name too.
    const char *fifthPanelTag;
    // Which panels the Standard Interfaces block carries and how.
    const StandardInterfacesLayout *standardInterfaces;
    // What a panel's combo box shows for a byte of the block that is no item
    // of its list: no selection (UnlistedIsNoSelection), or the first item.
    int unlistedComboIndex;
    // Items of the USB Configuration panel's "USB Type" and "Country Code"
    // in place of the form's; empty: the form's own.
    std::span<const char *const> usbDeviceTypes;
    std::span<const char *const> usbCountries;
    // Item counts of those two lists.
    int usbDeviceTypeCount;
    int countryCount;
    // Whether the USB panel has the VELTA status-handshake check box.
    bool statusHandshake;
    bool simulatorMenuItem;
    // Milliseconds the scanner may take to answer: every wait, except the
    // answer to Param Send or Set Defaults, to each data packet of a new
    // multipacketing Param Send and to a Param Request sent in several
    // packets, which wait answerWindowResponseTimeout.
    int normalResponseTimeout;
    int answerWindowResponseTimeout;
    // StandardInterfacesLength until a scanner's Capabilities reply.
    int initialStandardInterfacesLength;
    // The Standard Interfaces page on the print-out: its panels in print
    // order and the number of settings they hold.
    std::vector<StandardInterfacesPrintPanel> (*standardInterfacesPrintPanels)();
    int printedStandardInterfacesSettings;
    // Captions and sizes of the main window that differ.
    const char *altNumericKeypadCaption;   // Wedge panel
    const char *ignoreUnknownCharsCaption; // Single RS232C panel
    int clientWidth;
    int clientHeight;
    int mainTabWidth;
    const char *headingFont; // panel headings and page controls
    const char *fileVersion;
    // Widgets of the main window placed apart from the form.
    std::span<const WidgetPlace> places;
};

inline constexpr BuildVariant FullBuild{
    .auxiliaryPortBuild = false,
    .fifthPanel = FifthPanel::WandEmulation,
    .fifthPanelCaption = "Wand Emulation",
    .fifthPanelTag = "XGA",
    .standardInterfaces = &FullBuildStandardInterfaces,
    .unlistedComboIndex = UnlistedIsNoSelection,
    .usbDeviceTypes = {},
    .usbCountries = {},
    .usbDeviceTypeCount = 8,
    .countryCount = 11,
    .statusHandshake = true,
    .simulatorMenuItem = true,
    .normalResponseTimeout = 20000,
    .answerWindowResponseTimeout = 20000,
    .initialStandardInterfacesLength = 0,
    .standardInterfacesPrintPanels = StandardInterfacesPrintPanels,
    .printedStandardInterfacesSettings = 45,
    .altNumericKeypadCaption = "Enable Alt Numeric Keypad",
    .ignoreUnknownCharsCaption = "Ignore Unknown Chars",
    .clientWidth = 1028,
    .clientHeight = 706,
    .mainTabWidth = 165,
    .headingFont = "Arial",
    .fileVersion = QUILLET_FULL_BUILD_VERSION,
    .places = {},
};

inline constexpr BuildVariant AuxiliaryPortBuildVariant{
    .auxiliaryPortBuild = true,
    .fifthPanel = FifthPanel::AuxiliaryRS232Port,
    .fifthPanelCaption = "Auxiliary RS232 Port",
    .fifthPanelTag = "ASP",
    .standardInterfaces = &AuxiliaryPortStandardInterfaces,
    .unlistedComboIndex = UnlistedIsFirstItem,
    .usbDeviceTypes = AuxiliaryPortUSBTypes,
    .usbCountries = AuxiliaryPortUSBCountries,
    .usbDeviceTypeCount = 4,
    .countryCount = 12,
    .statusHandshake = false,
    .simulatorMenuItem = false,
    .normalResponseTimeout = 10000,
    .answerWindowResponseTimeout = 20000,
    // Room for the count, the zero byte and all five sub-records of this
    // build (2 + 13 + 13 + 13 + 11 + 13 = 65 bytes).
    .initialStandardInterfacesLength = 80,
    .standardInterfacesPrintPanels = AuxiliaryPortPrintPanels,
    .printedStandardInterfacesSettings = 47,
    .altNumericKeypadCaption = "Enable Alternate Num Keypad",
    .ignoreUnknownCharsCaption = "Ignore Unknown Characters",
    .clientWidth = 1024,
    .clientHeight = 702,
    .mainTabWidth = 145,
    .headingFont = "MS Sans Serif",
    .fileVersion = QUILLET_AUX_BUILD_VERSION,
    .places = AuxiliaryPortPlaces,
};

static_assert(std::size(AuxiliaryPortUSBTypes) == AuxiliaryPortBuildVariant.usbDeviceTypeCount);
static_assert(std::size(AuxiliaryPortUSBCountries) == AuxiliaryPortBuildVariant.countryCount);

// The table of this program's build.
extern const BuildVariant &ThisBuild;
// True in the auxiliary-port build; ThisBuild.auxiliaryPortBuild.
extern const bool AuxiliaryPortBuild;

// Puts the globals that start from this build's table back to their start
// values: StandardInterfacesLength, which each variant defines.
void ResetBuildVariantState();
