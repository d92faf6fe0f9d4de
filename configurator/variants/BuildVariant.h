#pragma once

// Everything in which the auxiliary-port build of the configuration program
// differs from the full build, as one table per build. Each program links
// exactly one of the two variant libraries, which makes its table ThisBuild.

// The file versions of the two builds; macros, since the version resource
// is put together from string literals.
#define QUILLET_FULL_BUILD_VERSION "1.0.13.0"
#define QUILLET_AUX_BUILD_VERSION "1.0.7.0"

// The fifth panel of the Standard Interfaces page.
enum class FifthPanel { WandEmulation, AuxiliaryRS232Port };

struct BuildVariant {
    bool auxiliaryPortBuild;
    FifthPanel fifthPanel;
    const char *fifthPanelCaption;
    // The tag of the fifth panel's sub-record in the Standard Interfaces
    // block, which its printed barcodes name too.
    const char *fifthPanelTag;
    // Items of the USB Configuration panel's "USB Type" and "Country Code".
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
    // Settings of the Standard Interfaces page on the print-out.
    int printedStandardInterfacesSettings;
    // Captions and sizes of the main window that differ.
    const char *altNumericKeypadCaption;   // Wedge panel
    const char *ignoreUnknownCharsCaption; // Single RS232C panel
    int clientWidth;
    int clientHeight;
    int mainTabWidth;
    const char *headingFont; // panel headings and page controls
    const char *fileVersion;
};

inline constexpr BuildVariant FullBuild{
    .auxiliaryPortBuild = false,
    .fifthPanel = FifthPanel::WandEmulation,
    .fifthPanelCaption = "Wand Emulation",
    .fifthPanelTag = "XGA",
    .usbDeviceTypeCount = 8,
    .countryCount = 11,
    .statusHandshake = true,
    .simulatorMenuItem = true,
    .normalResponseTimeout = 20000,
    .answerWindowResponseTimeout = 20000,
    .initialStandardInterfacesLength = 0,
    .printedStandardInterfacesSettings = 45,
    .altNumericKeypadCaption = "Enable Alt Numeric Keypad",
    .ignoreUnknownCharsCaption = "Ignore Unknown Chars",
    .clientWidth = 1028,
    .clientHeight = 706,
    .mainTabWidth = 165,
    .headingFont = "Arial",
    .fileVersion = QUILLET_FULL_BUILD_VERSION,
};

inline constexpr BuildVariant AuxiliaryPortBuildVariant{
    .auxiliaryPortBuild = true,
    .fifthPanel = FifthPanel::AuxiliaryRS232Port,
    .fifthPanelCaption = "Auxiliary RS232 Port",
    .fifthPanelTag = "ASP",
    .usbDeviceTypeCount = 4,
    .countryCount = 12,
    .statusHandshake = false,
    .simulatorMenuItem = false,
    .normalResponseTimeout = 10000,
    .answerWindowResponseTimeout = 20000,
    // Room for the count, the zero byte and all five sub-records of this
    // build (2 + 13 + 13 + 13 + 11 + 13 = 65 bytes).
    .initialStandardInterfacesLength = 80,
    .printedStandardInterfacesSettings = 47,
    .altNumericKeypadCaption = "Enable Alternate Num Keypad",
    .ignoreUnknownCharsCaption = "Ignore Unknown Characters",
    .clientWidth = 1024,
    .clientHeight = 702,
    .mainTabWidth = 145,
    .headingFont = "MS Sans Serif",
    .fileVersion = QUILLET_AUX_BUILD_VERSION,
};

// The table of this program's build.
extern const BuildVariant &ThisBuild;
// True in the auxiliary-port build; ThisBuild.auxiliaryPortBuild.
extern const bool AuxiliaryPortBuild;
