#pragma once

#include <functional>
#include <memory>
#include <string>

class QPainter;
class QPrinter;
class QWidget;

// The printer of the print-out. The user chooses it in the system print
// dialog; when the environment variable QUILLET_PRINT_PDF names a folder,
// no dialog is shown and every document goes to the next numbered PDF file
// in that folder, at 600 dots per inch.
namespace Platform {

// What a print job asks of the printer's device, in printer dots: the
// resolution, the printable area and where it lies on the paper.
struct PrinterMetrics {
    int dotsPerInchX = 0;
    int dotsPerInchY = 0;
    int printableWidth = 0;
    int printableHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
};

class Printer {
public:
    Printer();
    ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    // The system print dialog (through the modal seam): false when the user
    // cancels it. It gives the printer and the number of copies.
    bool ChoosePrinter(QWidget *parent);
    // The system printer set-up dialog (through the modal seam).
    void ShowSetupDialog(QWidget *parent);

    // Begins one document titled title on the painter, with the copies
    // chosen: its own spooler job, or the next PDF file. False when the
    // painter cannot begin (no printer, a folder that cannot be written).
    bool BeginDocument(QPainter &painter, const std::string &title);
    void NewPage();
    void EndDocument(QPainter &painter);

    PrinterMetrics Metrics() const;
    int Copies() const { return copies; }
    // Whether the printer can show the drawn barcodes; every Qt printer can,
    // unless a test says otherwise.
    bool CanDrawBitmaps() const;
    // The PDF file the last document went to; empty on a system printer.
    const std::string &LastPdfFile() const { return lastPdfFile; }

private:
    std::unique_ptr<QPrinter> printer;
    std::string pdfFolder;
    std::string lastPdfFile;
    int copies = 1;
};

// The folder of QUILLET_PRINT_PDF, or empty.
std::string PrintPdfFolder();
// The next numbered file "Quillet-NNNN.pdf" in the folder: one above the
// highest number there, from 1.
std::string NextPdfFile(const std::string &folder);

// Test seam: answers whether the chosen printer can draw bitmaps.
void SetPrinterBitmapSupportHandler(std::function<bool()> handler);

} // namespace Platform
