#include "platform/Printer.h"

#include "platform/Dialogs.h"
#include "platform/Win1252.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <cstdlib>

namespace Platform {

namespace {

// A PDF stands in for a printer of 600 dots per inch whose print head cannot
// reach the outer sixth of an inch of the paper.
constexpr int PdfResolution = 600;
constexpr double PdfUnprintableMarginInch = 1.0 / 6.0;

const char ReplaceFilesCaption[] = "Print";
const char ReplaceFilesText[] = "Every part is printed to a file of its own. These files exist already:";
const char ReplaceFilesQuestion[] = "Do you want to replace them?";

// Whether the system print dialog has asked before it replaces the file
// chosen in it. It asks about the file its output file field names read
// from the working directory, but writes a relative name into the home
// folder; a file there was never asked about. Without that field (another
// dialog) the dialog is trusted.
bool DialogAskedForChosenFile(const QPrintDialog &dialog, const std::string &chosenFile)
{
    const auto *field = dialog.findChild<QLineEdit *>("filename");
    if (!field)
        return true;
    return QFileInfo(field->text()).absoluteFilePath() ==
           QFileInfo(QString::fromStdString(chosenFile)).absoluteFilePath();
}

std::function<bool()> &BitmapSupportHandler()
{
    static std::function<bool()> handler;
    return handler;
}

} // namespace

std::string PrintPdfFolder()
{
    const char *folder = std::getenv("QUILLET_PRINT_PDF");
    return folder && *folder ? std::string(folder) : std::string();
}

std::string NextPdfFile(const std::string &folder)
{
    static const QRegularExpression numbered("^Quillet-(\\d+)\\.pdf$");
    int highest = 0;
    const QStringList names = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return folder + "/" + QString("Quillet-%1.pdf").arg(highest + 1, 4, 10, QChar('0')).toStdString();
}

std::string NumberedOutputFile(const std::string &chosenFile, int number)
{
    if (number <= 1)
        return chosenFile;
    const QFileInfo chosen(QString::fromStdString(chosenFile));
    QString name = chosen.completeBaseName() + "-" + QString::number(number);
    if (!chosen.suffix().isEmpty())
        name += "." + chosen.suffix();
    return QDir(chosen.path()).filePath(name).toStdString();
}

void SetPrinterBitmapSupportHandler(std::function<bool()> handler)
{
    BitmapSupportHandler() = std::move(handler);
}

Printer::Printer() : printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), pdfFolder(PrintPdfFolder())
{
    if (!pdfFolder.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(PdfResolution);
        const double margin = PdfUnprintableMarginInch * 25.4;
        printer->setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    }
}

Printer::~Printer() = default;

bool Printer::ChoosePrinter(QWidget *parent, int documents)
{
    if (!pdfFolder.empty()) {
        copies = 1;
        return true;
    }
    // The dialog offers the file the user chose last, not the numbered file
    // of the last document.
    if (!outputFile.empty())
        printer->setOutputFileName(QString::fromStdString(outputFile));
    QPrintDialog dialog(printer.get(), parent);
    dialog.setObjectName("PrintDialog");
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    copies = std::max(1, printer->copyCount());
    // The numbered files beside the chosen one are asked for here, and the
    // chosen file too when the dialog asked about another one.
    outputFile = printer->outputFileName().toStdString();
    documentNumber = 0;
    return MayReplaceOutputFiles(documents, !outputFile.empty() && !DialogAskedForChosenFile(dialog, outputFile));
}

bool Printer::MayReplaceOutputFiles(int documents, bool chosenFileToo) const
{
    if (outputFile.empty())
        return true;
    std::string existing;
    for (int number = chosenFileToo ? 1 : 2; number <= documents; ++number) {
        const QFileInfo file(QString::fromStdString(NumberedOutputFile(outputFile, number)));
        if (file.exists())
            existing += "\n" + ToAnsi(file.fileName());
    }
    if (existing.empty())
        return true;
    const std::string text = ReplaceFilesText + existing + "\n\n" + ReplaceFilesQuestion;
    return ShowMessageBox(text, ReplaceFilesCaption, MessageButtons::YesNo, MessageIcon::Warning) == MessageAnswer::Yes;
}

void Printer::ShowSetupDialog(QWidget *parent)
{
    QPageSetupDialog dialog(printer.get(), parent);
    dialog.setObjectName("PrinterSetupDialog");
    ExecModal(dialog);
}

bool Printer::BeginDocument(QPainter &painter, const std::string &title)
{
    printer->setDocName(QString::fromStdString(title));
    printer->setCopyCount(copies);
    if (!pdfFolder.empty()) {
        lastPdfFile = NextPdfFile(pdfFolder);
        printer->setOutputFileName(QString::fromStdString(lastPdfFile));
    } else if (!outputFile.empty()) {
        lastPdfFile = NumberedOutputFile(outputFile, ++documentNumber);
        printer->setOutputFileName(QString::fromStdString(lastPdfFile));
    } else {
        lastPdfFile.clear();
    }
    return painter.begin(printer.get());
}

void Printer::NewPage()
{
    printer->newPage();
}

void Printer::EndDocument(QPainter &painter)
{
    painter.end();
}

PrinterMetrics Printer::Metrics() const
{
    PrinterMetrics metrics;
    metrics.dotsPerInchX = printer->logicalDpiX();
    metrics.dotsPerInchY = printer->logicalDpiY();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    metrics.printableWidth = page.width();
    metrics.printableHeight = page.height();
    metrics.physicalOffsetX = page.left();
    metrics.physicalOffsetY = page.top();
    return metrics;
}

bool Printer::CanDrawBitmaps() const
{
    if (BitmapSupportHandler())
        return BitmapSupportHandler()();
    return true;
}

} // namespace Platform
