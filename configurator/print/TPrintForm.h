#pragma once

#include "print/PrintJobs.h"
#include "print/PrintMainWindow.h"
#include "print/PrintPage.h"

#include <QDialog>
#include <QPainter>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;
struct StandardInterfacesPrintPanel;

namespace Ui {
class TPrintForm;
}

namespace Platform {
class Printer;
}

class TPrintForm : public QDialog {
public:
    explicit TPrintForm(QWidget *parent = nullptr);
    ~TPrintForm() override;

    Ui::TPrintForm *ui;

    // Reads the main window when a print starts; set by the window's Print
    // command.
    std::function<PrintedMainWindow()> ReadMainWindow;

    void OKToolButtonClick();
    void CancelToolButtonClick();
    void FormKeyPress(int key);
    void PrinterSetupButtonClick();
    void HelpToolButtonClick();

    // One settings section as one print job.
    void PrintSection(const std::string &sectionName);
    // Prints the text at x on the current line, wrapped at blanks. A line
    // that would cross BottomLimit goes on at the top of the next page.
    void PrintWrappedText(int x, const std::string &text);
    // The Standard Interfaces panels, inside the Com Options job.
    void PrintStandardInterfaces();

    const PrintLayout &Layout() const { return layout; }
    // The PDF files the last print wrote, one per job.
    const std::vector<std::string> &PrintedFiles() const { return printedFiles; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetUpLayout();
    bool BeginJob();
    void EndJob();
    void PageBreak(int &column);
    bool BarcodesOn() const;
    void SetPrintFont(int points, bool bold, bool underline = false);
    int FontPixelHeight(int points) const;
    void PrintLine(int x, int y, const std::string &text);
    int TextWidth(const std::string &text) const;
    // The lines a text printed at x is broken into.
    std::vector<std::string> WrapLines(int x, const std::string &text) const;
    // Whether a text line with its top at y crosses BottomLimit.
    bool CrossesBottom(int y) const;
    // Barcode placement: the column a barcode fits in (the right column's
    // overflow moves it to the left one) and the module that makes it fit.
    int FitBarcode(const std::string &data, int &column) const;
    void PlaceBarcode(const std::string &data, int &column, int lineStep);
    // Draws at the barcode column with its top edge at y - 110, after a page
    // break when it would cross the bottom of the printable area; returns
    // DrawBarcode's point.
    QPoint DrawBarcodeOnPage(const std::string &data, int &column, int y);
    // A caption and its barcode stand on one page: the page breaks before
    // the caption when the caption, wrapped at the text column, or the
    // barcode would not fit below CurrentY. barcodeY gives the y passed to
    // DrawBarcode from the top of the caption's last line. Also picks the
    // column the barcode fits in.
    void KeepCaptionWithBarcode(const std::string &caption, const std::string &data, int &column,
                                const std::function<int(int)> &barcodeY);

    void PrintFileInfo();
    void PrintADFRules();
    void PrintSPCIBarcode();
    void PrintStandardInterfacesPanel(const StandardInterfacesPrintPanel &panel, int &column);

    // A Standard Interfaces control by its object name, or none.
    QWidget *StandardInterfacesControl(const char *name) const;

    std::unique_ptr<Platform::Printer> printer;
    QPainter painter;
    PrintLayout layout;
    PrintedMainWindow mainWindow;
    bool printingStopped = false;
    std::vector<std::string> printedFiles;
};

extern TPrintForm *PrintForm;
