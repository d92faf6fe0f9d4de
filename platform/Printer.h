#pragma once

#include "platform/FileStore.h"

#include <functional>
#include <memory>
#include <string>

class QBuffer;
class QPainter;
class QPdfWriter;
class QPrintDialog;
class QPrinter;
class QWidget;

// The printer of the print-out. The user chooses it in the system print
// dialog; when the environment variable QUILLET_PRINT_PDF names a folder,
// no dialog is shown and every document goes to the next numbered PDF file
// in that folder, at 600 dots per inch.
//
// When the user prints to a file from the system print dialog, every
// document is still a file of its own: the first goes to the file chosen,
// each later one to a numbered file beside it ("Config.pdf", "Config-2.pdf",
// "Config-3.pdf" ...), so that no document replaces another.
//
// A document that goes to a file is written as a save writes a file: whole
// into a new file beside it, which then takes the file's name, or not at
// all, so that a disk that fills up part-way leaves no file cut off and a
// file that was to be replaced stays as it was.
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
    // cancels it. It gives the printer and the number of copies. documents
    // is how many documents the print will begin. When they go to a file,
    // every file they would write is checked first: if one cannot be
    // written, a box names each such file and says why, and the answer is
    // false, before anything is printed. The dialog's own Print judges them
    // already, before the dialog opens the chosen file itself, and stays
    // open for another choice after the box. Then, when numbered files of later
    // documents exist already (or the chosen file, when the dialog asked
    // about another one), the user is asked whether to replace them, and No
    // is false too. After Yes the files are judged again, as before the
    // question: one may have changed while it showed. A numbered file that
    // came into being meanwhile is asked about in the question again, which
    // names the files there then: Yes replaces only files a question named.
    bool ChoosePrinter(QWidget *parent, int documents);
    // The system printer set-up dialog (through the modal seam).
    void ShowSetupDialog(QWidget *parent);

    // Begins one document titled title on the painter, with the copies
    // chosen: its own spooler job, the chosen file or its next numbered
    // file, or the next PDF file of the folder. False when the
    // painter cannot begin (no printer, a file that cannot be written now,
    // for the reasons the check of the system print dialog's files names).
    bool BeginDocument(QPainter &painter, const std::string &title);
    void NewPage();
    // Ends the document. NotWritten when it did not reach its printer whole,
    // or its file could not be written whole; that file then stays as it
    // was, or is not there. FolderNotFlushed when its file is written whole
    // but its folder could not be flushed to the disk afterwards.
    WriteOutcome EndDocument(QPainter &painter);

    PrinterMetrics Metrics() const;
    int Copies() const { return copies; }
    // Whether the printer can show the drawn barcodes; every Qt printer can,
    // unless a test says otherwise.
    bool CanDrawBitmaps() const;
    // The PDF file the last document went to, or was to go to; empty on a
    // system printer.
    const std::string &LastPdfFile() const { return lastPdfFile; }

private:
    // Names in one box every file of documents 1 to documents of a print
    // to the chosen file that cannot be written, with the reason; true when
    // there is none.
    bool OutputFilesWritable(const std::string &chosenFile, int documents) const;
    // Makes the dialog's Print judge the files chosen in it before the
    // dialog's own check opens one: a file that cannot be written is named
    // in the box and the dialog stays open for another choice.
    void JudgeFilesBeforeTheDialog(QPrintDialog &dialog, int documents) const;
    // Asks whether to replace the numbered files of documents 2 to
    // documents that exist already, and the chosen file of document 1 as
    // well when chosenFileToo; true when there are none. After Yes the files
    // are judged again, and asked about again while one is there that the
    // last question did not name; false at the first No.
    bool MayReplaceOutputFiles(int documents, bool chosenFileToo) const;

    std::unique_ptr<QPrinter> printer;
    // A document that goes to a file is drawn into these bytes, with the
    // printer's page layout and resolution, and written once it has ended.
    std::unique_ptr<QBuffer> pdfBytes;
    std::unique_ptr<QPdfWriter> pdfWriter;
    std::string pdfFolder;
    std::string lastPdfFile;
    // The file chosen in the system print dialog, empty for a printer, and
    // the number of the documents begun on it since.
    std::string outputFile;
    int documentNumber = 0;
    int copies = 1;
};

// The folder of QUILLET_PRINT_PDF, or empty.
std::string PrintPdfFolder();
// The next numbered file "Quillet-NNNN.pdf" in the folder: one above the
// highest number there, from 1.
std::string NextPdfFile(const std::string &folder);

// The file of the numbered document of a print to the chosen file: the
// chosen file itself for the first, else the chosen name with "-number"
// before its suffix, in the same folder.
std::string NumberedOutputFile(const std::string &chosenFile, int number);

// Test seam: answers whether the chosen printer can draw bitmaps.
void SetPrinterBitmapSupportHandler(std::function<bool()> handler);

} // namespace Platform
