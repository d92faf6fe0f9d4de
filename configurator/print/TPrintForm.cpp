#include "print/TPrintForm.h"

#include "ui_TPrintForm.h"

#include "print/DrawBarcode.h"
#include "print/core/StandardInterfacesPrintRows.h"

#include "adf/core/ADFPrintLists.h"
#include "adf/core/ADFRuleStore.h"
#include "elements/BaseClass.h"
#include "elements/CheckBox.h"
#include "elements/Combo.h"
#include "elements/ControlList.h"
#include "elements/RadioButton.h"
#include "elements/Range.h"
#include "platform/Dialogs.h"
#include "platform/FormFont.h"
#include "platform/FormKeys.h"
#include "platform/HelpWindow.h"
#include "platform/Printer.h"
#include "platform/Win1252.h"
#include "state/ProductGlobals.h"
#include "variants/BuildVariant.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

TPrintForm *PrintForm = nullptr;
bool PrinterCanBlit = false;
ADFPrintSource RuleStorePrintSource()
{
    ADFPrintSource source;
    source.ruleCount = [] { return ADFRuleCount; };
    source.ruleName = [](int rule) {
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

ADFPrintSource ADFRulesForPrint = RuleStorePrintSource();

namespace {

const char DocumentTitle[] = "Quillet";
const char Separator[] = ":   ";
const char EnableText[] = "Enable";
const char DisableText[] = "Disable";
const char DeviceErrorCaption[] = "Device Error";
const char NoBitmapsText[] = "Printer cannot display bitmaps.";
const char PrinterNotStartedText[] = "Printer cannot be started. Nothing more is printed.";

constexpr int HelpContextPrint = 30;

// Font sizes in points: job titles, page headings, text.
constexpr int HeadingFontSize = 15;
constexpr int PageFontSize = 13;
constexpr int TextFontSize = 11;

// The programming barcodes that erase and frame the ADF rules and set the
// scanner's SPCI mode.
const char EraseAllRulesBarcode[] = "80";
const char BeginNewRuleBarcode[] = "7B1211";
const char SaveRuleBarcode[] = "4";
const char SPCIModeBarcode[] = "SXSAC10101016";

int Scaled(int base, int units, float scale)
{
    return static_cast<int>(static_cast<float>(base) + static_cast<float>(units) * scale);
}

} // namespace

TPrintForm::TPrintForm(QWidget *parent)
    : QDialog(parent), ui(new Ui::TPrintForm), printer(std::make_unique<Platform::Printer>())
{
    ui->setupUi(this);
    Platform::SetFormFont(*this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(389, 224);
    ui->OKToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->HelpToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    ui->CancelToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(ui->OKToolButton, &QToolButton::clicked, this, &TPrintForm::OKToolButtonClick);
    connect(ui->HelpToolButton, &QToolButton::clicked, this, &TPrintForm::HelpToolButtonClick);
    Platform::OnHelpKey(*this, [this] { HelpToolButtonClick(); });
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TPrintForm::CancelToolButtonClick);
    connect(ui->PrinterSetupButton, &QPushButton::clicked, this, &TPrintForm::PrinterSetupButtonClick);
    // Key preview: Enter prints and Esc closes from any control.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

TPrintForm::~TPrintForm()
{
    delete ui;
}

QWidget *TPrintForm::StandardInterfacesControl(const char *name) const
{
    const QWidget *page = mainWindow.standardInterfacesPage;
    return page ? page->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
}

void TPrintForm::keyPressEvent(QKeyEvent *event)
{
    if (const int key = Platform::FormKeyOf(*event))
        FormKeyPress(key);
    else
        QDialog::keyPressEvent(event);
}

bool TPrintForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        if (const int key = Platform::FormKeyOf(static_cast<const QKeyEvent &>(*event))) {
            FormKeyPress(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPrintForm::FormKeyPress(int key)
{
    if (key == Platform::FormKeyEnter)
        OKToolButtonClick();
    else if (key == Platform::FormKeyEscape)
        close();
}

void TPrintForm::CancelToolButtonClick()
{
    close();
}

void TPrintForm::PrinterSetupButtonClick()
{
    printer->ShowSetupDialog(this);
}

void TPrintForm::HelpToolButtonClick()
{
    Platform::ShowHelpContext(HelpContextPrint);
}

void TPrintForm::OKToolButtonClick()
{
    if (!printer->ChoosePrinter(this))
        return;
    if (QWidget *owner = parentWidget())
        owner->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    printedFiles.clear();
    printingStopped = false;
    mainWindow = ReadMainWindow ? ReadMainWindow() : PrintedMainWindow();

    SetUpLayout();
    PrinterCanBlit = printer->CanDrawBitmaps();
    if (ui->ProgrammingBarCodesCheckBox->isChecked() && !PrinterCanBlit)
        Platform::ShowMessageBox(NoBitmapsText, DeviceErrorCaption);

    if (ui->FileInfoCheckBox->isChecked())
        PrintFileInfo();
    if (ui->ComOptionsCheckBox->isChecked())
        PrintSection("Com Options");
    if (ui->SymbologiesCheckBox->isChecked())
        PrintSection("Symbologies");
    if (ui->ADFRulesCheckBox->isChecked())
        PrintADFRules();
    if (ui->OtherSettingsCheckBox->isChecked())
        PrintSection("Other Settings");
    if (ui->SPCIBarCodeCheckBox->isChecked())
        PrintSPCIBarcode();

    QApplication::restoreOverrideCursor();
    close();
}

void TPrintForm::SetUpLayout()
{
    const Platform::PrinterMetrics metrics = printer->Metrics();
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

bool TPrintForm::BeginJob()
{
    if (printingStopped)
        return false;
    layout.CurrentY = layout.TopOfPage;
    if (!printer->BeginDocument(painter, DocumentTitle)) {
        // One box for the whole print: the jobs after this one would fail
        // the same way.
        printingStopped = true;
        Platform::ShowMessageBox(PrinterNotStartedText, DeviceErrorCaption, Platform::MessageButtons::OK,
                                 Platform::MessageIcon::Error);
        return false;
    }
    if (!printer->LastPdfFile().empty())
        printedFiles.push_back(printer->LastPdfFile());
    SetPrintFont(TextFontSize, false);
    return true;
}

void TPrintForm::EndJob()
{
    printer->EndDocument(painter);
}

void TPrintForm::PageBreak(int &column)
{
    printer->NewPage();
    layout.CurrentY = layout.TopOfPage;
    column = 0;
}

bool TPrintForm::BarcodesOn() const
{
    return ui->ProgrammingBarCodesCheckBox->isChecked() && PrinterCanBlit;
}

int TPrintForm::FontPixelHeight(int points) const
{
    return points * layout.DotsPerInchY / 72;
}

void TPrintForm::SetPrintFont(int points, bool bold, bool underline)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(FontPixelHeight(points));
    font.setBold(bold);
    font.setUnderline(underline);
    painter.setFont(font);
}

int TPrintForm::TextWidth(const std::string &text) const
{
    return painter.fontMetrics().horizontalAdvance(FromAnsi(text));
}

void TPrintForm::PrintLine(int x, int y, const std::string &text)
{
    // Text stands with its top at y.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), FromAnsi(text));
}

void TPrintForm::PrintWrappedText(int x, const std::string &text)
{
    const double wrapWidth =
        static_cast<double>(layout.UsableWidth) - 500.0 * static_cast<double>(layout.ScaleX) - static_cast<double>(x);
    std::string rest = text;
    while (!rest.empty()) {
        if (TextWidth(rest) <= wrapWidth) {
            PrintLine(x, layout.CurrentY, rest);
            return;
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
        PrintLine(x, layout.CurrentY, rest.substr(0, lineLength));
        layout.CurrentY = Scaled(layout.CurrentY, 125, layout.ScaleY);
        rest.erase(0, lineLength);
    }
}

int TPrintForm::FitBarcode(const std::string &data, int &column) const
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

QPoint TPrintForm::DrawBarcodeOnPage(const std::string &data, int &column, int y)
{
    int module = FitBarcode(data, column);
    if (y - BarcodeTopOffset + BarcodeHeight(painter, module) > layout.PrintableHeight) {
        // The barcode would cross the bottom of the printable area: it opens
        // the next page, at the same distance below the line position.
        const int lineOffset = y - layout.CurrentY;
        PageBreak(column);
        module = FitBarcode(data, column);
        y = layout.CurrentY + lineOffset;
    }
    return DrawBarcode(data, layout.BarcodeColumn[column], y, painter, module);
}

void TPrintForm::PlaceBarcode(const std::string &data, int &column, int lineStep)
{
    const QPoint end = DrawBarcodeOnPage(data, column, layout.CurrentY + lineStep);
    layout.CurrentY = end.y() + lineStep;
    column = 1 - column;
}

void TPrintForm::PrintFileInfo()
{
    if (!BeginJob())
        return;
    SetPrintFont(HeadingFontSize, true, true);
    PrintWrappedText(layout.LeftEdge, "File Info");
    layout.CurrentY += 3 * FontPixelHeight(HeadingFontSize);

    const int s = FontPixelHeight(TextFontSize) + 10;
    SetPrintFont(TextFontSize, true);
    PrintWrappedText(layout.LeftEdge, "File Name:     " + mainWindow.fileName);
    layout.CurrentY += 4 * s;
    PrintWrappedText(layout.LeftEdge, "Directory:     " + BaseDir + UserFolder);
    layout.CurrentY += 4 * s;
    PrintWrappedText(layout.LeftEdge,
                     "Created on:     " + ToAnsi(QLocale::system().toString(mainWindow.created, QLocale::ShortFormat)));
    layout.CurrentY += 4 * s;
    PrintWrappedText(layout.LeftEdge, "Notes:");
    layout.CurrentY += 3 * s;

    SetPrintFont(TextFontSize, false);
    int column = 0;
    const int noteX = Scaled(layout.LeftEdge, 100, layout.ScaleX);
    for (const std::string &line : mainWindow.notes) {
        if (layout.CurrentY + s > layout.BottomLimit)
            PageBreak(column);
        PrintWrappedText(noteX, line);
        layout.CurrentY += 2 * s;
    }
    EndJob();
}

void TPrintForm::PrintSection(const std::string &sectionName)
{
    layout.CurrentY = layout.TopOfPage;
    int column = 0;
    const int r = FontPixelHeight(TextFontSize) + 100;
    const int g = ui->ProgrammingBarCodesCheckBox->isChecked() ? 50 : 0;
    if (!BeginJob())
        return;

    SetPrintFont(HeadingFontSize, true, true);
    PrintWrappedText(layout.LeftEdge, sectionName);
    layout.CurrentY += FontPixelHeight(HeadingFontSize);

    if (mainWindow.standardInterfacesPage && sectionName == "Com Options")
        PrintStandardInterfaces();

    SetPrintFont(PageFontSize, true);
    const int hp = FontPixelHeight(PageFontSize) + 120;
    const int headingX = Scaled(layout.LeftEdge, 200, layout.ScaleX);

    const std::vector<BaseClass *> none;
    const std::vector<BaseClass *> &elements = ElementList ? ElementList->Elements() : none;
    std::size_t start = elements.size();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->GetType() == "main-tab" && elements[i]->GetCaption() == sectionName) {
            start = i;
            break;
        }
    }

    std::string groupTitle;
    auto breakTest = [&] {
        if (layout.CurrentY + hp + r + g > layout.BottomLimit)
            PageBreak(column);
    };
    for (std::size_t i = start + 1; i < elements.size(); ++i) {
        BaseClass *element = elements[i];
        breakTest();
        const std::string type = element->GetType();
        if (type == "main-tab")
            break;
        std::string line;
        bool printed = false;
        if (type == "page") {
            SetPrintFont(PageFontSize, true);
            layout.CurrentY += 2 * hp;
            breakTest();
            PrintWrappedText(headingX, element->GetCaption());
            SetPrintFont(TextFontSize, false);
            layout.CurrentY += hp;
            continue;
        }
        if (type == "block") {
            groupTitle = element->GetCaption();
            continue;
        }
        if (type == "radio") {
            auto *radio = dynamic_cast<RadioButton *>(element);
            if (radio && radio->IsChecked()) {
                line = groupTitle + Separator + element->GetCaption();
                printed = true;
            }
        } else if (type == "check") {
            auto *check = dynamic_cast<CheckBox *>(element);
            line = element->GetCaption() + Separator + (check && check->IsChecked() ? EnableText : DisableText);
            printed = true;
        } else if (type == "combo") {
            auto *combo = dynamic_cast<Combo *>(element);
            line = element->GetCaption() + Separator +
                   (combo && combo->GetListControl() ? ToAnsi(combo->GetListControl()->currentText()) : std::string());
            printed = true;
        } else if (type == "range") {
            auto *range = dynamic_cast<Range *>(element);
            line = element->GetCaption() + Separator +
                   (range && range->GetEditBox() ? ToAnsi(range->GetEditBox()->text()) : std::string());
            printed = true;
        }
        if (!printed)
            continue;
        std::string data;
        if (BarcodesOn()) {
            // The setting's line stays beside its barcode: a barcode too wide
            // for the right column takes both to the left one.
            data = element->GetPrintText();
            FitBarcode(data, column);
        }
        PrintWrappedText(layout.TextColumn[column], line);
        layout.CurrentY += r;
        if (BarcodesOn())
            PlaceBarcode(data, column, r);
    }
    EndJob();
}

void TPrintForm::PrintADFRules()
{
    if (!BeginJob())
        return;
    int column = 0;
    SetPrintFont(TextFontSize, false);
    const int r = FontPixelHeight(TextFontSize) + 100;
    const int g = ui->ProgrammingBarCodesCheckBox->isChecked() ? 50 : 0;

    SetPrintFont(HeadingFontSize, true, true);
    PrintWrappedText(layout.LeftEdge, "ADF Rules");
    layout.CurrentY += FontPixelHeight(HeadingFontSize);
    layout.CurrentY += 2 * r;
    auto test = [&] {
        if (layout.CurrentY + r + g > layout.BottomLimit)
            PageBreak(column);
    };

    // Prints a caption and its barcode; the caption stays beside the
    // barcode, in the column the barcode fits in.
    auto placed = [&](const std::string &caption, const std::string &data) {
        FitBarcode(data, column);
        PrintWrappedText(layout.TextColumn[column], caption);
        layout.CurrentY += r;
        PlaceBarcode(data, column, r);
    };

    const int ruleCount = ADFRulesForPrint.ruleCount ? ADFRulesForPrint.ruleCount() : 0;
    if (BarcodesOn()) {
        const std::vector<std::string> list =
            ADFRulesForPrint.barcodeList ? ADFRulesForPrint.barcodeList() : std::vector<std::string>();
        std::size_t k = 0;
        auto entry = [&list](std::size_t at) { return at < list.size() ? list[at] : std::string(); };

        SetPrintFont(PageFontSize, true);
        PrintWrappedText(layout.TextColumn[column], "NOTE: Scan the ADF Rules barcodes in the order printed");
        layout.CurrentY += 2 * r;

        SetPrintFont(TextFontSize, false);
        layout.CurrentY += 2 * r;
        PrintWrappedText(layout.TextColumn[column], "Erase All Rules");
        layout.CurrentY += r;
        // Erase All Rules keeps the column index.
        int eraseColumn = column;
        layout.CurrentY = DrawBarcodeOnPage(EraseAllRulesBarcode, eraseColumn, layout.CurrentY + r).y() + r;

        for (int rule = ruleCount; rule >= 1; --rule) {
            SetPrintFont(PageFontSize, true);
            PrintWrappedText(layout.TextColumn[column],
                             ADFRulesForPrint.ruleName ? ADFRulesForPrint.ruleName(rule) : "");
            layout.CurrentY += 2 * r;
            ++k; // the rule's name
            test();
            SetPrintFont(TextFontSize, false);
            placed("Begin New Rule", BeginNewRuleBarcode);
            test();
            const int entries = std::atoi(entry(k).c_str());
            ++k;
            for (int used = 0; used < entries; used += 2) {
                const std::string caption = entry(k);
                const std::string data = entry(k + 1);
                k += 2;
                FitBarcode(data, column);
                PrintWrappedText(layout.TextColumn[column], caption);
                layout.CurrentY += r;
                test();
                PlaceBarcode(data, column, r);
                test();
            }
            placed("Save Rule", SaveRuleBarcode);
            test();
        }
    } else {
        const std::vector<std::string> lines =
            ADFRulesForPrint.printText ? ADFRulesForPrint.printText() : std::vector<std::string>();
        SetPrintFont(TextFontSize, false);
        layout.CurrentY += r;
        for (const std::string &line : lines) {
            PrintWrappedText(layout.TextColumn[0], line);
            layout.CurrentY += r;
            test();
        }
    }
    EndJob();
}

void TPrintForm::PrintSPCIBarcode()
{
    if (!BeginJob())
        return;
    SetPrintFont(HeadingFontSize, true, true);
    PrintWrappedText(layout.LeftEdge, "SPCI Barcode");
    layout.CurrentY = Scaled(layout.CurrentY, 800, layout.ScaleY);
    SetPrintFont(TextFontSize, false);
    PrintWrappedText(layout.TextColumn[0], std::string("SPCI Mode") + ":   " + "Duplication");
    if (BarcodesOn()) {
        int column = 0;
        DrawBarcodeOnPage(SPCIModeBarcode, column, Scaled(layout.CurrentY, 400, layout.ScaleY));
    }
    EndJob();
}

void TPrintForm::PrintStandardInterfaces()
{
    layout.CurrentY = Scaled(layout.CurrentY, 600, layout.ScaleY);
    int column = 0;
    SetPrintFont(13, true);
    PrintWrappedText(Scaled(layout.LeftEdge, 200, layout.ScaleX), "Standard Interfaces");
    layout.CurrentY = Scaled(layout.CurrentY, 150, layout.ScaleY);
    for (const StandardInterfacesPrintPanel &panel : ThisBuild.standardInterfacesPrintPanels())
        PrintStandardInterfacesPanel(panel, column);
}

void TPrintForm::PrintStandardInterfacesPanel(const StandardInterfacesPrintPanel &panel, int &column)
{
    const int titleX = Scaled(layout.LeftEdge, 200, layout.ScaleX);
    const int textX[2] = {Scaled(layout.LeftEdge, 300, layout.ScaleX), Scaled(layout.LeftEdge, 2000, layout.ScaleX)};

    SetPrintFont(panel.titleSize, true);
    const auto *header = qobject_cast<QGroupBox *>(StandardInterfacesControl(panel.headerPanel));
    PrintWrappedText(titleX, header ? ToAnsi(header->title()) : std::string());
    layout.CurrentY = Scaled(layout.CurrentY, panel.stepAfterTitle, layout.ScaleY);
    SetPrintFont(TextFontSize, false);

    for (const StandardInterfacesPrintRow &row : panel.rows) {
        QWidget *captionControl = StandardInterfacesControl(row.captionFrom);
        QWidget *stateControl = StandardInterfacesControl(row.stateFrom);
        std::string caption;
        if (const auto *label = qobject_cast<QLabel *>(captionControl))
            caption = ToAnsi(label->text());
        else if (const auto *box = qobject_cast<QCheckBox *>(captionControl))
            caption = ToAnsi(box->text());
        int state = -1;
        std::string value;
        switch (row.control) {
        case StandardInterfacesControl::Combo:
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
            if (const auto *first = qobject_cast<QRadioButton *>(stateControl))
                state = first->isChecked() ? 1 : 0;
            value = SelectState(row, state).valueText;
            break;
        }

        if (BarcodesOn()) {
            const std::string data = StandardInterfacesDataText(row, state);
            FitBarcode(data, column);
            PrintWrappedText(textX[column], caption + Separator + value);
            DrawBarcodeOnPage(data, column, Scaled(layout.CurrentY, 400, layout.ScaleY));
            column = 1 - column;
            layout.CurrentY = Scaled(layout.CurrentY, 1000, layout.ScaleY);
        } else {
            PrintWrappedText(textX[column], caption + Separator + value);
            layout.CurrentY = Scaled(layout.CurrentY, row.stepWithoutBarcodes, layout.ScaleY);
        }
        if (static_cast<float>(layout.CurrentY) > static_cast<float>(layout.BottomLimit) - 200.0F * layout.ScaleY)
            PageBreak(column);
    }
}
