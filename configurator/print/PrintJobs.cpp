/*
 * Prints the settings report as a series of jobs on a PrintPage: file info, each settings section,
 * the ADF rules and the SPCI barcode. Each job opens with BeginJob, which can decline it, and
 * closes with EndJob. Between these calls it advances the shared layout's CurrentY and calls
 * PageBreak when the next row would pass BottomLimit. Section lines come from the global element
 * list through PrintedLine. When barcodes are on, each line is printed beside its programming
 * barcode. ADF rule data is read only through ADFRulesForPrint.
 */
#include "print/PrintJobs.h"

#include "print/PrintPage.h"

#include "adf/core/ADFPrintLists.h"
#include "adf/core/ADFRuleStore.h"
#include "elements/BaseClass.h"
#include "elements/CheckBox.h"
#include "elements/Combo.h"
#include "elements/ControlList.h"
#include "elements/RadioButton.h"
#include "elements/Range.h"
#include "platform/Win1252.h"
#include "state/ProductGlobals.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>

// Binds the print source to the rule store's globals. Each list call rebuilds its global list,
// then copies only its first Count entries; that count is clamped to the vector's size, and a
// negative count copies none.
ADFPrintSource RuleStorePrintSource()
{
    ADFPrintSource source;
    source.ruleCount = [] { return ADFRuleCount; };
    source.ruleName = [](int rule) {
        // Rule 0 and any rule at or past ADFRuleNameCount give an empty name.
        return rule > 0 && rule < ADFRuleNameCount ? ADFRuleNames[static_cast<std::size_t>(rule)] : std::string();
    };
    source.barcodeList = [] {
        BuildADFBarcodeList();
        const auto used = std::min(ADFBarcodeList.size(), static_cast<std::size_t>(std::max(0, ADFBarcodeListCount)));
        return std::vector<std::string>(ADFBarcodeList.begin(), ADFBarcodeList.begin() + static_cast<long>(used));
    };
    source.printText = [] {
        BuildADFPrintText();
        const auto used = std::min(ADFPrintText.size(), static_cast<std::size_t>(std::max(0, ADFPrintTextCount)));
        return std::vector<std::string>(ADFPrintText.begin(), ADFPrintText.begin() + static_cast<long>(used));
    };
    return source;
}

// PrintADFRules checks each function of this object before calling it, so an empty function counts
// as no rules or no lines.
ADFPrintSource ADFRulesForPrint = RuleStorePrintSource();

namespace {

// The titles of the jobs that are not settings sections, which also name
// them in the box of parts not printed.
const char FileInfoTitle[] = "File Info";
const char ADFRulesTitle[] = "ADF Rules";
const char SPCIBarcodeTitle[] = "SPCI Barcode";

const char EnableText[] = "Enable";
const char DisableText[] = "Disable";

// The programming barcodes that erase and frame the ADF rules and set the
// scanner's SPCI mode.
const char EraseAllRulesBarcode[] = "80";
const char BeginNewRuleBarcode[] = "7B1211";
const char SaveRuleBarcode[] = "4";
const char SPCIModeBarcode[] = "SXSAC10101016";

} // namespace

// A radio button prints only when checked, as its group title and caption. A check box prints
// Enable or Disable. A combo box prints its current text and a range its edit text, each empty
// when the control is missing. Any other element prints nothing.
std::optional<std::string> PrintedLine(BaseClass &element, const std::string &groupTitle)
{
    if (const auto *radio = dynamic_cast<const RadioButton *>(&element)) {
        if (!radio->IsChecked())
            return std::nullopt;
        return groupTitle + Separator + element.GetCaption();
    }
    if (const auto *check = dynamic_cast<const CheckBox *>(&element))
        return element.GetCaption() + Separator + (check->IsChecked() ? EnableText : DisableText);
    if (const auto *combo = dynamic_cast<const Combo *>(&element)) {
        const QComboBox *list = combo->GetListControl();
        return element.GetCaption() + Separator + (list ? ToAnsi(list->currentText()) : std::string());
    }
    if (const auto *range = dynamic_cast<const Range *>(&element)) {
        const QLineEdit *edit = range->GetEditBox();
        return element.GetCaption() + Separator + (edit ? ToAnsi(edit->text()) : std::string());
    }
    return std::nullopt;
}

PrintJobs::PrintJobs(PrintPage &page, const PrintedMainWindow &mainWindow, bool barcodesTicked)
    : page(page), layout(page.Layout()), mainWindow(mainWindow), barcodesTicked(barcodesTicked)
{
}

bool PrintJobs::BarcodesOn() const
{
    // Barcodes need both the user's tick and a printer that can blit.
    return barcodesTicked && PrinterCanBlit;
}

void PrintJobs::PrintFileInfo()
{
    if (!page.BeginJob(FileInfoTitle))
        return;
    page.SetPrintFont(HeadingFontSize, true, true);
    page.PrintWrappedText(layout.LeftEdge, FileInfoTitle);
    layout.CurrentY += 3 * page.FontPixelHeight(HeadingFontSize);

    // s is the text row step, the font height plus 10 dots; the file-info lines are spaced in
    // multiples of it.
    const int s = page.FontPixelHeight(TextFontSize) + 10;
    page.SetPrintFont(TextFontSize, true);
    page.PrintWrappedText(layout.LeftEdge, "File Name:     " + mainWindow.fileName);
    layout.CurrentY += 4 * s;
    // The working directory is spelled as the system spells names; the page
    // prints Windows-1252 text.
    page.PrintWrappedText(layout.LeftEdge,
                          "Directory:     " + ToAnsi(QFile::decodeName(QByteArray::fromStdString(BaseDir))) +
                              UserFolder);
    layout.CurrentY += 4 * s;
    page.PrintWrappedText(layout.LeftEdge, "Created on:     " + ToAnsi(QLocale::system().toString(
                                                                    mainWindow.created, QLocale::ShortFormat)));
    layout.CurrentY += 4 * s;
    page.PrintWrappedText(layout.LeftEdge, "Notes:");
    layout.CurrentY += 3 * s;

    page.SetPrintFont(TextFontSize, false);
    int column = 0;
    // Notes are indented from the left edge by 100 before scaling along ScaleX.
    const int noteX = Scaled(layout.LeftEdge, 100, layout.ScaleX);
    for (const std::string &line : mainWindow.notes) {
        // The break is tested before each note, so a note never starts below BottomLimit.
        if (layout.CurrentY + s > layout.BottomLimit)
            page.PageBreak(column);
        page.PrintWrappedText(noteX, line);
        layout.CurrentY += 2 * s;
    }
    page.EndJob();
}

void PrintJobs::PrintSection(const std::string &sectionName)
{
    // CurrentY is reset even when BeginJob then declines the section.
    layout.CurrentY = layout.TopOfPage;
    int column = 0;
    const int r = page.FontPixelHeight(TextFontSize) + 100;
    // g reserves 50 more dots below a row whenever barcodes are ticked, also when the printer
    // cannot blit.
    const int g = barcodesTicked ? 50 : 0;
    if (!page.BeginJob(sectionName))
        return;

    page.SetPrintFont(HeadingFontSize, true, true);
    page.PrintWrappedText(layout.LeftEdge, sectionName);
    layout.CurrentY += page.FontPixelHeight(HeadingFontSize);

    // The Standard Interfaces panels print under the Com Options heading, ahead of that section's
    // elements.
    if (mainWindow.standardInterfacesPage && sectionName == "Com Options")
        PrintStandardInterfaces();

    page.SetPrintFont(PageFontSize, true);
    const int hp = page.FontPixelHeight(PageFontSize) + 120;
    const int headingX = Scaled(layout.LeftEdge, 200, layout.ScaleX);

    const std::vector<BaseClass *> none;
    // Without an element list the section prints only its heading.
    const std::vector<BaseClass *> &elements = ElementList ? ElementList->Elements() : none;
    // If no main tab carries the section's caption, start stays at the size and the loop below
    // runs zero times.
    std::size_t start = elements.size();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->GetType() == "main-tab" && elements[i]->GetCaption() == sectionName) {
            start = i;
            break;
        }
    }

    std::string groupTitle;
    // A row needs room for a page heading step, a text row and the barcode gap before it is
    // started.
    auto breakTest = [&] {
        if (layout.CurrentY + hp + r + g > layout.BottomLimit)
            page.PageBreak(column);
    };
    // Elements belong to the section from its main tab up to the next main tab.
    for (std::size_t i = start + 1; i < elements.size(); ++i) {
        BaseClass *element = elements[i];
        breakTest();
        const std::string type = element->GetType();
        if (type == "main-tab")
            break;
        // A page element prints its caption as a sub-heading, two heading steps below the last
        // row.
        if (type == "page") {
            page.SetPrintFont(PageFontSize, true);
            layout.CurrentY += 2 * hp;
            breakTest();
            page.PrintWrappedText(headingX, element->GetCaption());
            page.SetPrintFont(TextFontSize, false);
            layout.CurrentY += hp;
            continue;
        }
        // A block only names the group; its caption prefixes the lines of the radio buttons that
        // follow it.
        if (type == "block") {
            groupTitle = element->GetCaption();
            continue;
        }
        const std::optional<std::string> line = PrintedLine(*element, groupTitle);
        if (!line)
            continue;
        if (BarcodesOn()) {
            // The setting's line stays beside its barcode, on its page and in
            // its column: a barcode too wide for the right column takes both
            // to the left one.
            page.PrintCaptionAndBarcode(*line, element->GetPrintText(), column, r);
        } else {
            page.PrintWrappedText(layout.TextColumn[column], *line);
            layout.CurrentY += r;
        }
    }
    page.EndJob();
}

void PrintJobs::PrintADFRules()
{
    if (!page.BeginJob(ADFRulesTitle))
        return;
    int column = 0;
    page.SetPrintFont(TextFontSize, false);
    const int r = page.FontPixelHeight(TextFontSize) + 100;
    const int g = barcodesTicked ? 50 : 0;

    page.SetPrintFont(HeadingFontSize, true, true);
    page.PrintWrappedText(layout.LeftEdge, ADFRulesTitle);
    layout.CurrentY += page.FontPixelHeight(HeadingFontSize);
    layout.CurrentY += 2 * r;
    auto test = [&] {
        if (layout.CurrentY + r + g > layout.BottomLimit)
            page.PageBreak(column);
    };

    // With no rule count function, no rules are printed.
    const int ruleCount = ADFRulesForPrint.ruleCount ? ADFRulesForPrint.ruleCount() : 0;
    if (BarcodesOn()) {
        const std::vector<std::string> list =
            ADFRulesForPrint.barcodeList ? ADFRulesForPrint.barcodeList() : std::vector<std::string>();
        // k walks the barcode list, which holds for each rule a name slot, then an entry count,
        // then caption and data pairs.
        std::size_t k = 0;
        auto entry = [&list](std::size_t at) { return at < list.size() ? list[at] : std::string(); };

        page.SetPrintFont(PageFontSize, true);
        page.PrintWrappedText(layout.TextColumn[column], "NOTE: Scan the ADF Rules barcodes in the order printed");
        layout.CurrentY += 2 * r;

        page.SetPrintFont(TextFontSize, false);
        layout.CurrentY += 2 * r;
        // Erase All Rules keeps the column index.
        int eraseColumn = column;
        page.PrintCaptionAndBarcode("Erase All Rules", EraseAllRulesBarcode, eraseColumn, r);

        // Rules are printed from the highest number down to 1.
        for (int rule = ruleCount; rule >= 1; --rule) {
            page.SetPrintFont(PageFontSize, true);
            page.PrintWrappedText(layout.TextColumn[column],
                                  ADFRulesForPrint.ruleName ? ADFRulesForPrint.ruleName(rule) : "");
            layout.CurrentY += 2 * r;
            ++k; // the rule's name
            test();
            page.SetPrintFont(TextFontSize, false);
            page.PrintCaptionAndBarcode("Begin New Rule", BeginNewRuleBarcode, column, r);
            test();
            // A missing or non-numeric count entry gives 0, so the rule prints no pairs.
            const int entries = std::atoi(entry(k).c_str());
            ++k;
            // The count is of entries, not pairs: a count of 4 gives two caption and barcode pairs
            // and moves k on by 4.
            for (int used = 0; used < entries; used += 2) {
                const std::string caption = entry(k);
                const std::string data = entry(k + 1);
                k += 2;
                // The caption's page is decided with its barcode, so that the
                // two never stand on different pages.
                page.PrintCaptionAndBarcode(caption, data, column, r);
                test();
            }
            page.PrintCaptionAndBarcode("Save Rule", SaveRuleBarcode, column, r);
            test();
        }
    } else {
        // Without barcodes the prepared text lines print one per row in the left column.
        const std::vector<std::string> lines =
            ADFRulesForPrint.printText ? ADFRulesForPrint.printText() : std::vector<std::string>();
        page.SetPrintFont(TextFontSize, false);
        layout.CurrentY += r;
        for (const std::string &line : lines) {
            page.PrintWrappedText(layout.TextColumn[0], line);
            layout.CurrentY += r;
            test();
        }
    }
    page.EndJob();
}

void PrintJobs::PrintSPCIBarcode()
{
    if (!page.BeginJob(SPCIBarcodeTitle))
        return;
    page.SetPrintFont(HeadingFontSize, true, true);
    page.PrintWrappedText(layout.LeftEdge, SPCIBarcodeTitle);
    // The SPCI line is placed with Scaled from the current position, not by a font height step.
    layout.CurrentY = Scaled(layout.CurrentY, 800, layout.ScaleY);
    page.SetPrintFont(TextFontSize, false);
    page.PrintWrappedText(layout.TextColumn[0], std::string("SPCI Mode") + ":   " + "Duplication");
    if (BarcodesOn()) {
        int column = 0;
        // The column is local, so the SPCI barcode starts in the left column.
        page.DrawBarcodeOnPage(SPCIModeBarcode, column, Scaled(layout.CurrentY, 400, layout.ScaleY));
    }
    page.EndJob();
}
