/*
 * Prints the Standard Interfaces panels inside the Com Options job: a bold heading, then for each
 * panel of the build a title and one line per row, each with a barcode in alternating columns
 * while barcodes are on. Every caption and value is read from the main window's controls, found by
 * object name under the page captured when the print began. The job moves the shared
 * Layout().CurrentY itself, and PrintPage does the wrapping, page breaks and barcode placement.
 */
#include "print/PrintJobs.h"

#include "print/PrintPage.h"
#include "print/core/StandardInterfacesPrintRows.h"

#include "platform/Win1252.h"
#include "variants/BuildVariant.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

// When the tab was hidden at print start there is no page, so every lookup yields null: titles and
// captions print empty and each row's state stays -1.
QWidget *PrintJobs::StandardInterfacesControl(const char *name) const
{
    const QWidget *panels = mainWindow.standardInterfacesPage;
    return panels ? panels->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
}

void PrintJobs::PrintStandardInterfaces()
{
    // A gap of 600 layout units, one inch at 1/600 inch per unit, below whatever the job printed
    // before.
    layout.CurrentY = Scaled(layout.CurrentY, 600, layout.ScaleY);
    // One column index runs through all panels, so barcodes keep alternating across panel
    // boundaries.
    int column = 0;
    page.SetPrintFont(PageFontSize, true);
    page.PrintWrappedText(Scaled(layout.LeftEdge, 200, layout.ScaleX), "Standard Interfaces");
    layout.CurrentY = Scaled(layout.CurrentY, 150, layout.ScaleY);
    for (const StandardInterfacesPrintPanel &panel : ThisBuild.standardInterfacesPrintPanels())
        PrintStandardInterfacesPanel(panel, column);
}

void PrintJobs::PrintStandardInterfacesPanel(const StandardInterfacesPrintPanel &panel, int &column)
{
    const int titleX = Scaled(layout.LeftEdge, 200, layout.ScaleX);

    page.SetPrintFont(panel.titleSize, true);
    // A missing group box still prints an empty title line, and the step after the title still
    // applies.
    const auto *header = qobject_cast<QGroupBox *>(StandardInterfacesControl(panel.headerPanel));
    page.PrintWrappedText(titleX, header ? ToAnsi(header->title()) : std::string());
    layout.CurrentY = Scaled(layout.CurrentY, panel.stepAfterTitle, layout.ScaleY);
    page.SetPrintFont(TextFontSize, false);

    for (const StandardInterfacesPrintRow &row : panel.rows) {
        QWidget *captionControl = StandardInterfacesControl(row.captionFrom);
        QWidget *stateControl = StandardInterfacesControl(row.stateFrom);
        std::string caption;
        if (const auto *label = qobject_cast<QLabel *>(captionControl))
            caption = ToAnsi(label->text());
        else if (const auto *box = qobject_cast<QCheckBox *>(captionControl))
            caption = ToAnsi(box->text());
        // -1 stands for a state control that was not found or is of another type; it goes
        // unchanged to SelectState and to the barcode data.
        int state = -1;
        std::string value;
        switch (row.control) {
        case StandardInterfacesControl::Combo:
            // A combo's value is its shown text; the row's table is not consulted.
            if (const auto *combo = qobject_cast<QComboBox *>(stateControl)) {
                state = combo->currentIndex();
                value = ToAnsi(combo->currentText());
            }
            break;
        case StandardInterfacesControl::Check:
            if (const auto *box = qobject_cast<QCheckBox *>(stateControl))
                state = box->isChecked() ? 1 : 0;
            value = SelectState(row, state).valueText;
            break;
        case StandardInterfacesControl::RadioPair:
            // Only the first button of the pair is read: checked gives 1, anything else 0.
            if (const auto *first = qobject_cast<QRadioButton *>(stateControl))
                state = first->isChecked() ? 1 : 0;
            value = SelectState(row, state).valueText;
            break;
        }

        const std::string line = caption + Separator + value;
        if (BarcodesOn()) {
            // The barcode's y is 400 units below the caption's last line, the same offset given to
            // KeepCaptionWithBarcode, so the fit test matches what is drawn.
            const std::string data = StandardInterfacesDataText(row, state);
            page.KeepCaptionWithBarcode(line, data, column,
                                        [this](int lastTop) { return Scaled(lastTop, 400, layout.ScaleY); });
            page.PrintWrappedText(layout.TextColumn[column], line);
            page.DrawBarcodeOnPage(data, column, Scaled(layout.CurrentY, 400, layout.ScaleY));
            // DrawBarcodeOnPage may already have broken the page and reset the column; the flip
            // comes after that.
            column = 1 - column;
            // The next row starts 1000 units below the caption's last line, not below the
            // barcode's end.
            layout.CurrentY = Scaled(layout.CurrentY, 1000, layout.ScaleY);
        } else {
            page.PrintWrappedText(layout.TextColumn[column], line);
            layout.CurrentY = Scaled(layout.CurrentY, row.stepWithoutBarcodes, layout.ScaleY);
        }
        // A margin of 200 units above BottomLimit: with ScaleY 1 and BottomLimit 6000, a CurrentY
        // above 5800 breaks the page and puts the column back at 0.
        if (static_cast<float>(layout.CurrentY) > static_cast<float>(layout.BottomLimit) - 200.0F * layout.ScaleY)
            page.PageBreak(column);
    }
}
