#pragma once

// Real barcode readers as the oracle of the print-out: a PDF page is
// rendered with pdftoppm, cut into the bands of rows that can hold bars, and
// every band is read back with zbarimg (text and check symbol) and
// ZXingReader (which also reports FNC3 as reader initialisation). The tools
// run side by side and are waited for as long as they take: a slow machine
// makes a test slow, never failed; CTest's own time-out is the only cap.
#include <cstddef>
#include <string>
#include <vector>

bool ToolAvailable(const char *tool);

// Renders every page in grey at the resolution as uncompressed PGM files
// (quick to write and to read); returns them in page order.
std::vector<std::string> RenderPages(const std::string &pdf, int dotsPerInch = 300);

// Where a band of a rendered page lies: its file, page and top-left corner
// on the page in pixels.
struct Band {
    std::string file;
    std::size_t page;
    int left;
    int top;
};

struct ZXingResult {
    std::string text;
    bool readerInit = false;
    int left = -1; // the symbol's top-left corner in pixels
    int top = -1;
};

// What both readers read in the bands of the rendered pages; positions are
// on the page.
struct BandReadings {
    std::vector<Band> bands;
    std::vector<std::vector<ZXingResult>> zxing; // per band
    std::vector<std::vector<std::string>> zbar;  // per band
};

BandReadings ReadBands(const std::vector<std::string> &pageImages);

// Every Code 128 text that one reader, zbarimg, finds on the printed pages:
// enough to show that nothing was printed as a barcode.
std::vector<std::string> BarcodeTexts(const std::string &pdf);

// One text line of a page as pdftotext lays it out, in points; the words
// joined by single blanks.
struct PageLine {
    std::string text;
    double xMin = 0;
    double yMin = 0;
    double yMax = 0;
};

// The text lines of every page, in page order, as pdftotext lays them
// out.
std::vector<std::vector<PageLine>> PageLines(const std::string &pdf);

// Blank runs become single blanks, as pdftotext reads them back.
std::string Collapsed(const std::string &text);

// A printed barcode with the text line it stands under.
struct PrintedBarcode {
    int page = 0;
    std::string caption;
    std::string data;
    bool readerInit = false;
    bool zbarRead = false;      // zbarimg read the same text in the band (check symbol right)
    bool captionOnPage = false; // its caption stands above it on its own page
    int left = 0;               // pixels at 300 dpi
    int top = 0;
};

// Reads every barcode of every page (rendered at 300 dpi) in print order
// and pairs each with the nearest line above it that starts at most 150
// pixels to its left. A barcode that opens a page after its caption has
// been printed at the bottom of the page before gets that page's last line,
// and is marked as apart from its caption.
// The rendered pages are left in pageImages when asked for.
std::vector<PrintedBarcode> ReadPrintedBarcodes(const std::string &pdf, std::vector<std::string> *pageImages = nullptr);
