#pragma once

// The page state of the print-out, in printer dots: x from the left and y
// from the top of the printable area. A layout unit is 1/600 inch, ScaleX
// and ScaleY dots each.
struct PrintLayout {
    int CurrentY = 0;
    int LeftEdge = 0;
    int TopOfPage = 0;
    int BottomLimit = 0;
    int UsableWidth = 0;
    float ScaleX = 1.0F;
    float ScaleY = 1.0F;
    // The printable area itself: nothing may be drawn beyond it.
    int PrintableWidth = 0;
    int PrintableHeight = 0;
    int DotsPerInchY = 0;
    int TextColumn[2] = {};
    int BarcodeColumn[2] = {};
};

// Set by every print when the printer can show the barcodes.
extern bool PrinterCanBlit;

// The caption of the boxes that report what a printer cannot do.
inline constexpr char DeviceErrorCaption[] = "Device Error";

// Font sizes in points: job titles, page headings, text.
constexpr int HeadingFontSize = 15;
constexpr int PageFontSize = 13;
constexpr int TextFontSize = 11;

inline int Scaled(int base, int units, float scale)
{
    return static_cast<int>(static_cast<float>(base) + static_cast<float>(units) * scale);
}
