#pragma once

#include <QPainter>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

namespace Platform {
class Printer;
}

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

// base plus units layout units at the scale, truncated toward zero as every
// position of the print-out is.
inline int Scaled(int base, int units, float scale)
{
    return static_cast<int>(static_cast<float>(base) + static_cast<float>(units) * scale);
}

// The page of the print-out on the chosen printer: one document per job,
// the layout and fonts on its pages, wrapped text, page breaks and where a
// barcode stands. The jobs read and advance Layout().CurrentY themselves.
class PrintPage {
public:
    explicit PrintPage(Platform::Printer &printer);

    // Before the first job of a print: the layout from the printer's
    // metrics, and no document printed yet.
    void StartPrint();
    // The document of the part, begun at TopOfPage in the text font. False
    // when the printer cannot begin it; then no later job of the print
    // begins.
    bool BeginJob(const std::string &part);
    // Ends the job's document; a part that did not reach the printer or its
    // file whole, or whose file's folder could not be flushed to the disk,
    // is kept for the box at the end of the print.
    void EndJob();
    // After the last job: one box that names every part of the print that
    // was not printed whole, and apart from them every part printed to a
    // file that may not be safe on the disk, when there is one.
    void EndPrint();
    // A new page: CurrentY back at TopOfPage, the column index at 0.
    void PageBreak(int &column);

    void SetPrintFont(int points, bool bold, bool underline = false);
    int FontPixelHeight(int points) const;
    // Prints the text at x on the current line, wrapped at blanks. A line
    // that would cross BottomLimit goes on at the top of the next page.
    void PrintWrappedText(int x, const std::string &text);

    // A caption and its barcode stand on one page: the page breaks before
    // the caption when the caption, wrapped at the text column, or the
    // barcode would not fit below CurrentY. barcodeY gives the y passed to
    // DrawBarcode from the top of the caption's last line. Also picks the
    // column the barcode fits in.
    void KeepCaptionWithBarcode(const std::string &caption, const std::string &data, int &column,
                                const std::function<int(int)> &barcodeY);
    // A caption at the text column and its barcode lineStep below it, kept
    // on one page and in the column the barcode fits in; CurrentY ends
    // lineStep below the barcode and the column index goes to the other
    // column.
    void PrintCaptionAndBarcode(const std::string &caption, const std::string &data, int &column, int lineStep);
    // Draws at the barcode column with its top edge at y - 110, after a page
    // break when it would cross the bottom of the printable area; returns
    // DrawBarcode's point.
    QPoint DrawBarcodeOnPage(const std::string &data, int &column, int y);

    PrintLayout &Layout() { return layout; }
    const PrintLayout &Layout() const { return layout; }
    // The PDF files the print wrote whole, one per job.
    const std::vector<std::string> &PrintedFiles() const { return printedFiles; }

private:
    void PrintLine(int x, int y, const std::string &text);
    int TextWidth(const std::string &text) const;
    // The lines a text printed at x is broken into.
    std::vector<std::string> WrapLines(int x, const std::string &text) const;
    // Where the next line of a wrapped text has its top.
    int NextLineTop(int y) const;
    // Whether a text line with its top at y crosses BottomLimit.
    bool CrossesBottom(int y) const;
    // Whether a barcode drawn at y at the module crosses the bottom of the
    // printable area.
    bool BarcodeCrossesBottom(int y, int module) const;
    // A new page, CurrentY at its top.
    void StartNextPage();
    // The barcode lineStep below CurrentY; CurrentY goes lineStep below it
    // and the column index to the other column.
    void PlaceBarcode(const std::string &data, int &column, int lineStep);
    // Barcode placement: the column a barcode fits in (the right column's
    // overflow moves it to the left one) and the module that makes it fit.
    int FitBarcode(const std::string &data, int &column) const;

    Platform::Printer &printer;
    QPainter painter;
    PrintLayout layout;
    bool printingStopped = false;
    std::vector<std::string> printedFiles;
    // The part of the job under way; each part not printed whole with the
    // file it was to go to (empty on a printer), and each part printed
    // whose file's folder could not be flushed, with that file.
    std::string currentPart;
    struct PartAndFile {
        std::string part;
        std::string file;
    };
    std::vector<PartAndFile> partsNotPrinted;
    std::vector<PartAndFile> partsNotFlushed;
};
