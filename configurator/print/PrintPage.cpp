#include "print/PrintPage.h"

#include "platform/Dialogs.h"
#include "platform/FileStore.h"
#include "platform/Printer.h"
#include "platform/Win1252.h"
#include "print/DrawBarcode.h"

#include <QFont>

bool PrinterCanBlit = false;

namespace {

const char DocumentTitle[] = "Quillet";
const char PrinterNotStartedText[] = "Printer cannot be started. Nothing more is printed.";
const char PartsNotPrintedText[] = "These parts could not be printed whole:";
const char PartsNotWrittenEnd[] = "Nothing of them is written; a file they were to replace stays as it was.";
const char PartsNotFlushedText[] = "These parts are printed, but may not be safe on the disk:";
const char PartsNotFlushedEnd[] = "Their files are whole, but their folder could not be flushed to the disk; a power "
                                  "cut may still bring back a file they replaced, or leave none.";

} // namespace

PrintPage::PrintPage(Platform::Printer &printer) : printer(printer) {}

void PrintPage::StartPrint()
{
    printedFiles.clear();
    partsNotPrinted.clear();
    partsNotFlushed.clear();
    printingStopped = false;
    const Platform::PrinterMetrics metrics = printer.Metrics();
    layout.ScaleX = static_cast<float>(metrics.dotsPerInchX) * (1.0F / 600.0F);
    layout.ScaleY = static_cast<float>(metrics.dotsPerInchY) * (1.0F / 600.0F);
    layout.DotsPerInchY = metrics.dotsPerInchY;
    layout.LeftEdge = 4 * metrics.physicalOffsetX;
    layout.TopOfPage = 4 * metrics.physicalOffsetY;
    layout.BottomLimit = static_cast<int>(static_cast<float>(metrics.printableHeight) - 400.0F * layout.ScaleY);
    layout.UsableWidth = metrics.printableWidth - layout.LeftEdge;
    layout.PrintableWidth = metrics.printableWidth;
    layout.PrintableHeight = metrics.printableHeight;
    layout.TextColumn[0] = Scaled(layout.LeftEdge, 300, layout.ScaleX);
    layout.TextColumn[1] = Scaled(layout.LeftEdge, 2000, layout.ScaleX);
    layout.BarcodeColumn[0] = Scaled(layout.LeftEdge, 200, layout.ScaleX);
    layout.BarcodeColumn[1] = Scaled(layout.LeftEdge, 2000, layout.ScaleX);
    layout.CurrentY = layout.TopOfPage;
}

bool PrintPage::BeginJob(const std::string &part)
{
    if (printingStopped)
        return false;
    currentPart = part;
    layout.CurrentY = layout.TopOfPage;
    if (!printer.BeginDocument(painter, DocumentTitle)) {
        // One box for the whole print: the jobs after this one would fail
        // the same way.
        printingStopped = true;
        Platform::ShowMessageBox(PrinterNotStartedText, DeviceErrorCaption, Platform::MessageButtons::OK,
                                 Platform::MessageIcon::Error);
        return false;
    }
    SetPrintFont(TextFontSize, false);
    return true;
}

void PrintPage::EndJob()
{
    // A part that did not come through whole is named at the end of the
    // print, and the later parts still print: a disk that is too full for
    // one may take a smaller one.
    const Platform::WriteOutcome outcome = printer.EndDocument(painter);
    if (outcome == Platform::WriteOutcome::NotWritten) {
        partsNotPrinted.push_back({currentPart, printer.LastPdfFile()});
        return;
    }
    // A file whose folder could not be flushed is the part's new file all
    // the same, and what it replaced is gone: the part is printed.
    if (outcome == Platform::WriteOutcome::FolderNotFlushed)
        partsNotFlushed.push_back({currentPart, printer.LastPdfFile()});
    if (!printer.LastPdfFile().empty())
        printedFiles.push_back(printer.LastPdfFile());
}

void PrintPage::EndPrint()
{
    if (partsNotPrinted.empty() && partsNotFlushed.empty())
        return;
    // Appends the parts to the text, one a line, each with its file's name;
    // true when one of them went to a file.
    const auto listParts = [](std::string &text, const std::vector<PartAndFile> &parts) {
        bool toFiles = false;
        for (const PartAndFile &part : parts) {
            text += "\n" + part.part;
            if (!part.file.empty()) {
                text += " (" + Platform::SplitPath(part.file).fileName + ")";
                toFiles = true;
            }
        }
        return toFiles;
    };
    std::string text;
    if (!partsNotPrinted.empty()) {
        text = PartsNotPrintedText;
        if (listParts(text, partsNotPrinted))
            text += std::string("\n\n") + PartsNotWrittenEnd;
    }
    if (!partsNotFlushed.empty()) {
        if (!text.empty())
            text += "\n\n";
        text += PartsNotFlushedText;
        listParts(text, partsNotFlushed);
        text += std::string("\n\n") + PartsNotFlushedEnd;
    }
    Platform::MessageBoxRequest request;
    request.text = text;
    request.caption = DeviceErrorCaption;
    request.buttons = Platform::MessageButtons::OK;
    request.icon = Platform::MessageIcon::Error;
    // The file names as the file system gives them.
    request.textEncoding = Platform::MessageTextEncoding::Utf8;
    Platform::ShowMessageBox(request);
}

void PrintPage::StartNextPage()
{
    printer.NewPage();
    layout.CurrentY = layout.TopOfPage;
}

void PrintPage::PageBreak(int &column)
{
    StartNextPage();
    column = 0;
}

int PrintPage::FontPixelHeight(int points) const
{
    return points * layout.DotsPerInchY / 72;
}

void PrintPage::SetPrintFont(int points, bool bold, bool underline)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(FontPixelHeight(points));
    font.setBold(bold);
    font.setUnderline(underline);
    painter.setFont(font);
}

int PrintPage::TextWidth(const std::string &text) const
{
    return painter.fontMetrics().horizontalAdvance(FromAnsi(text));
}

void PrintPage::PrintLine(int x, int y, const std::string &text)
{
    // Text stands with its top at y.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), FromAnsi(text));
}

std::vector<std::string> PrintPage::WrapLines(int x, const std::string &text) const
{
    const double wrapWidth =
        static_cast<double>(layout.UsableWidth) - 500.0 * static_cast<double>(layout.ScaleX) - static_cast<double>(x);
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty()) {
        if (TextWidth(rest) <= wrapWidth) {
            lines.push_back(rest);
            break;
        }
        // Break after the last blank whose line still fits; a broken-off
        // line keeps its blank.
        std::size_t lineLength = 0;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] != ' ')
                continue;
            if (TextWidth(rest.substr(0, i + 1)) > wrapWidth)
                break;
            lineLength = i + 1;
        }
        // A word too wide for a line of its own is broken at the last
        // character that fits, so that no text is lost.
        if (lineLength == 0) {
            lineLength = 1;
            while (lineLength < rest.size() && TextWidth(rest.substr(0, lineLength + 1)) <= wrapWidth)
                ++lineLength;
        }
        lines.push_back(rest.substr(0, lineLength));
        rest.erase(0, lineLength);
    }
    return lines;
}

int PrintPage::NextLineTop(int y) const
{
    return Scaled(y, 125, layout.ScaleY);
}

bool PrintPage::CrossesBottom(int y) const
{
    return y + painter.font().pixelSize() > layout.BottomLimit;
}

bool PrintPage::BarcodeCrossesBottom(int y, int module) const
{
    return y - BarcodeTopOffset + BarcodeHeight(painter, module) > layout.PrintableHeight;
}

void PrintPage::PrintWrappedText(int x, const std::string &text)
{
    const std::vector<std::string> lines = WrapLines(x, text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            layout.CurrentY = NextLineTop(layout.CurrentY);
        // The jobs test the bottom before a text; a text that wraps past it
        // goes on at the same x on the next page rather than off the paper.
        if (CrossesBottom(layout.CurrentY) && layout.CurrentY > layout.TopOfPage)
            StartNextPage();
        PrintLine(x, layout.CurrentY, lines[i]);
    }
}

int PrintPage::FitBarcode(const std::string &data, int &column) const
{
    int module = BarcodeModule(painter);
    if (column == 1 && layout.BarcodeColumn[1] + BarcodeWidth(data, module) > layout.PrintableWidth)
        column = 0;
    const int modules = BarcodeWidth(data, 1);
    const int room = layout.PrintableWidth - layout.BarcodeColumn[column];
    if (modules > 0 && modules * module > room)
        module = std::max(1, room / modules);
    return module;
}

QPoint PrintPage::DrawBarcodeOnPage(const std::string &data, int &column, int y)
{
    int module = FitBarcode(data, column);
    if (BarcodeCrossesBottom(y, module)) {
        // The barcode would cross the bottom of the printable area: it opens
        // the next page, at the same distance below the line position.
        const int lineOffset = y - layout.CurrentY;
        PageBreak(column);
        module = FitBarcode(data, column);
        y = layout.CurrentY + lineOffset;
    }
    return DrawBarcode(data, layout.BarcodeColumn[column], y, painter, module);
}

void PrintPage::KeepCaptionWithBarcode(const std::string &caption, const std::string &data, int &column,
                                       const std::function<int(int)> &barcodeY)
{
    const int module = FitBarcode(data, column);
    // Lines only step down, so the caption fits when its last line does.
    const std::size_t lineCount = WrapLines(layout.TextColumn[column], caption).size();
    int lastTop = layout.CurrentY;
    for (std::size_t line = 1; line < lineCount; ++line)
        lastTop = NextLineTop(lastTop);
    const bool fits = !CrossesBottom(lastTop) && !BarcodeCrossesBottom(barcodeY(lastTop), module);
    if (!fits && layout.CurrentY > layout.TopOfPage)
        PageBreak(column);
}

void PrintPage::PrintCaptionAndBarcode(const std::string &caption, const std::string &data, int &column, int lineStep)
{
    KeepCaptionWithBarcode(caption, data, column, [lineStep](int lastTop) { return lastTop + 2 * lineStep; });
    PrintWrappedText(layout.TextColumn[column], caption);
    layout.CurrentY += lineStep;
    PlaceBarcode(data, column, lineStep);
}

void PrintPage::PlaceBarcode(const std::string &data, int &column, int lineStep)
{
    const QPoint end = DrawBarcodeOnPage(data, column, layout.CurrentY + lineStep);
    layout.CurrentY = end.y() + lineStep;
    column = 1 - column;
}
