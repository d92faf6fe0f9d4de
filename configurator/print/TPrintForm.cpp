/*
 * The modal Print dialog: its tick boxes choose the parts, and OK prints each ticked part as a
 * document of its own. OK counts the ticked parts, lets the Printer choose a printer for that many
 * documents, reads the main window through ReadMainWindow, lays the page out, and runs the
 * matching PrintJobs calls in a fixed order. It then shows one box for any parts that failed and
 * closes. The PrintPage member refers to the owned Printer, and Enter and Esc are handled from
 * every child control through an event filter.
 */
#include "print/TPrintForm.h"

#include "ui_TPrintForm.h"

#include "platform/Dialogs.h"
#include "platform/FormFont.h"
#include "platform/FormKeys.h"
#include "platform/HelpWindow.h"
#include "platform/Printer.h"
#include "print/PrintJobs.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include <functional>
#include <utility>

TPrintForm *PrintForm = nullptr;

namespace {

// The print still goes on after this box; barcodes are then left out.
const char NoBitmapsText[] = "Printer cannot display bitmaps.";

constexpr int HelpContextPrint = 30;

} // namespace

TPrintForm::TPrintForm(QWidget *parent)
    : QDialog(parent), ui(new Ui::TPrintForm), printer(std::make_unique<Platform::Printer>())
{
    ui->setupUi(this);
    Platform::SetFormFont(*this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(389, 224);
    ui->OKToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->HelpToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    ui->CancelToolButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(ui->OKToolButton, &QToolButton::clicked, this, &TPrintForm::OKToolButtonClick);
    connect(ui->HelpToolButton, &QToolButton::clicked, this, &TPrintForm::HelpToolButtonClick);
    // F1 goes to the same handler as the Help button.
    Platform::OnHelpKey(*this, [this] { HelpToolButtonClick(); });
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TPrintForm::CancelToolButtonClick);
    connect(ui->PrinterSetupButton, &QPushButton::clicked, this, &TPrintForm::PrinterSetupButtonClick);
    // Key preview: Enter prints and Esc closes from any control.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// The page is declared after the printer, so it is destroyed before the printer it refers to.
TPrintForm::~TPrintForm()
{
    delete ui;
}

void TPrintForm::keyPressEvent(QKeyEvent *event)
{
    // Keys reaching the dialog itself are treated as the filtered children's keys are.
    if (const int key = Platform::FormKeyOf(*event))
        FormKeyPress(key);
    else
        QDialog::keyPressEvent(event);
}

bool TPrintForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // A form key is consumed here, so the focused control never sees Enter or Esc. The filter
        // covers only children that existed at construction.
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
    // Each part ticked is a print job of its own, in this order.
    const std::pair<const QCheckBox *, std::function<void(PrintJobs &)>> parts[] = {
        {ui->FileInfoCheckBox, [](PrintJobs &jobs) { jobs.PrintFileInfo(); }},
        {ui->ComOptionsCheckBox, [](PrintJobs &jobs) { jobs.PrintSection("Com Options"); }},
        {ui->SymbologiesCheckBox, [](PrintJobs &jobs) { jobs.PrintSection("Symbologies"); }},
        {ui->ADFRulesCheckBox, [](PrintJobs &jobs) { jobs.PrintADFRules(); }},
        {ui->OtherSettingsCheckBox, [](PrintJobs &jobs) { jobs.PrintSection("Other Settings"); }},
        {ui->SPCIBarCodeCheckBox, [](PrintJobs &jobs) { jobs.PrintSPCIBarcode(); }},
    };
    // With three boxes ticked, for example, ChoosePrinter is asked for 3 documents; a cancelled
    // choice returns with nothing printed and the dialog still open.
    int documents = 0;
    for (const auto &[box, print] : parts)
        documents += box->isChecked() ? 1 : 0;
    if (!printer->ChoosePrinter(this, documents))
        return;
    // The owner is redrawn before the jobs run without returning to the event loop.
    if (QWidget *owner = parentWidget())
        owner->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Without a reader the print gets an empty window: no file name, no notes and no Standard
    // Interfaces page.
    const PrintedMainWindow mainWindow = ReadMainWindow ? ReadMainWindow() : PrintedMainWindow();

    // StartPrint must come before any job: it clears the failure lists and builds the layout the
    // jobs read.
    page.StartPrint();
    PrinterCanBlit = printer->CanDrawBitmaps();
    const bool barcodesTicked = ui->ProgrammingBarCodesCheckBox->isChecked();
    if (barcodesTicked && !PrinterCanBlit)
        Platform::ShowMessageBox(NoBitmapsText, DeviceErrorCaption);

    // One PrintJobs serves every part; each call begins and ends its own document on the page.
    PrintJobs jobs(page, mainWindow, barcodesTicked);
    for (const auto &[box, print] : parts)
        if (box->isChecked())
            print(jobs);

    // The wait cursor is restored before EndPrint's box appears.
    QApplication::restoreOverrideCursor();
    page.EndPrint();
    // The dialog closes after a print even when parts failed.
    close();
}
