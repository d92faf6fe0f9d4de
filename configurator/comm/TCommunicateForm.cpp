/*
 * Runs the Communicate dialog. On show it restores the stored COM port. On OK it hides itself,
 * opens the communication log and fills CommunicationCycles.Settings from the port box, the two
 * radio groups, the product globals and the time-outs. It then runs one write or read cycle with
 * the scanner and closes the log. WriteToDevice and ReadFromDevice each reset the shared cycle
 * state on success and on failure: the port-opened and failure-box flags, the dropped flags, the
 * sent image and the received message. While the form exists, its own ADF-only query is installed
 * in ADFOnlySelected.
 */
#include "comm/TCommunicateForm.h"

#include "ui_TCommunicateForm.h"
#include "ui_TMainForm.h"

#include "comm/CommWindow.h"
#include "comm/CommunicationRun.h"
#include "comm/ScannerLink.h"
#include "comm/core/WriteReport.h"
#include "files/FileDialogSupport.h"
#include "files/MainWindowFiles.h"
#include "files/ParamsAndFiles.h"
#include "files/TSaveAsForm.h"
#include "files/core/ADFBlockSeam.h"
#include "platform/Dialogs.h"
#include "platform/FormFont.h"
#include "platform/HelpWindow.h"
#include "platform/StoredPort.h"
#include "state/CycleFlags.h"
#include "state/ProductGlobals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>

// CommunicateADFOnlySelected answers false while this pointer is null.
TCommunicateForm *CommunicateForm = nullptr;

namespace {

const char CommunicateCaption[] = "Communicate";
const char LogOpenFailedMessage[] = "Error in log file opening";
const char ErrorCaption[] = "Error";
const char InfoCaption[] = "Info";
const char WriteFailedMessage[] = "Writing to Scanner Failed!";
const char ReadFailedMessage[] = "Reading from Scanner Failed!";
const char SaveQuestion[] = "Do you want to save the data received";
const char ReadCaption[] = "Read from device";
constexpr int HelpContextCommunicate = 32;
// The number of entries in the port box; a stored port index must be below it.
constexpr int PortCount = 4;
// The pause before the progress bar empties after a run.
constexpr int SettleMs = 250;

// Returns the index of the first checked button among `count` buttons, or -1 when none is checked;
// every pointer in `items` must be non-null.
int ItemIndex(const QRadioButton *const *items, int count)
{
    for (int i = 0; i < count; ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}

// Does nothing when the connected comm window has no progress callback.
void ShowProgress(int percent)
{
    if (const auto &show = ConnectedCommWindow().showProgress)
        show(percent);
}

// Skipped when no main form is connected.
void RepaintStatusBar()
{
    if (Ui::TMainForm *ui = ConnectedCommWindow().ui)
        ui->MainStatusBar->repaint();
}

// True only when a main form is connected and its CorvaneTabSheet tab is present and visible in
// ComOptionsPageControl; the write report is shaped by this.
bool StandardInterfacesShown()
{
    const Ui::TMainForm *ui = ConnectedCommWindow().ui;
    if (!ui)
        return false;
    const int index = ui->ComOptionsPageControl->indexOf(ui->CorvaneTabSheet);
    return index >= 0 && ui->ComOptionsPageControl->isTabVisible(index);
}

// False while no Communicate dialog exists or while its ADF-only button is not the checked one.
bool CommunicateADFOnlySelected()
{
    return CommunicateForm && CommunicateForm->ParametersADFItemIndex() == static_cast<int>(TransferChoice::ADFOnly);
}

} // namespace

TCommunicateForm::TCommunicateForm(QWidget *parent) : QDialog(parent), ui(new Ui::TCommunicateForm)
{
    ui->setupUi(this);
    Platform::SetFormFont(*this);
    // A dialog border, not sizeable; the modal seam gives it its caption
    // and close button.
    setFixedSize(size());
    SetFileDialogToolButtonIcons(*this);
    // The array positions are the values that OKToolButtonClick casts to CommOperation and
    // TransferChoice, so this order must match those enumerations.
    operationItems[0] = ui->WriteDefaultsRadioButton;
    operationItems[1] = ui->WriteCurrentRadioButton;
    operationItems[2] = ui->ReadDefaultsRadioButton;
    operationItems[3] = ui->ReadCurrentRadioButton;
    parametersADFItems[0] = ui->ParametersOnlyRadioButton;
    parametersADFItems[1] = ui->ADFOnlyRadioButton;
    parametersADFItems[2] = ui->BothRadioButton;
    connect(ui->OKToolButton, &QToolButton::clicked, this, &TCommunicateForm::OKToolButtonClick);
    connect(ui->CancelToolButton, &QToolButton::clicked, this, &TCommunicateForm::CancelToolButtonClick);
    connect(ui->HelpToolButton, &QToolButton::clicked, this, &TCommunicateForm::HelpToolButtonClick);
    // F1 and the Help button open the same help context.
    Platform::OnHelpKey(*this, [this] { HelpToolButtonClick(); });
    // Only the user's choice is stored, not the selection made on activation.
    connect(ui->PortComboBox, &QComboBox::activated, this, &TCommunicateForm::PortComboBoxChange);
    // The form sees the keys before its controls.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // The destructor puts the default query back, but only if this one is still installed.
    ADFOnlySelected = CommunicateADFOnlySelected;
}

TCommunicateForm::~TCommunicateForm()
{
    // Leaves alone a query installed by something else after this form was built.
    if (ADFOnlySelected == CommunicateADFOnlySelected)
        ADFOnlySelected = DefaultADFOnlySelected;
    delete ui;
}

int TCommunicateForm::OperationItemIndex() const
{
    // Returns -1 when no operation button is checked.
    return ItemIndex(operationItems, 4);
}

void TCommunicateForm::SetOperationItemIndex(int index)
{
    // An index out of range is ignored and keeps the current selection.
    if (index >= 0 && index < 4)
        operationItems[index]->setChecked(true);
}

int TCommunicateForm::ParametersADFItemIndex() const
{
    return ItemIndex(parametersADFItems, 3);
}

void TCommunicateForm::SetParametersADFItemIndex(int index)
{
    if (index >= 0 && index < 3)
        parametersADFItems[index]->setChecked(true);
}

void TCommunicateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing reads the port from storage again, not from the state the box was left in.
    FormActivate();
}

void TCommunicateForm::FormActivate()
{
    // A port never stored, or a value that names no port, selects COM 1.
    int index = 0;
    // Only a single digit below PortCount is accepted. For example, "2" selects the third entry
    // (COM 3), while "4" or "12" leave index 0.
    if (const std::optional<std::string> stored = Platform::ReadPortInfo())
        if (stored->size() == 1 && (*stored)[0] >= '0' && (*stored)[0] < '0' + PortCount)
            index = (*stored)[0] - '0';
    ui->PortComboBox->setCurrentIndex(index);
}

void TCommunicateForm::PortComboBoxChange()
{
    // Stores the index as a decimal digit string, the form FormActivate reads back.
    Platform::WritePortInfo(std::to_string(ui->PortComboBox->currentIndex()));
}

bool TCommunicateForm::FormKeyPress(int key)
{
    // Both the main Return key and the keypad Enter run the operation.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OKToolButtonClick();
        return true;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

bool TCommunicateForm::eventFilter(QObject *watched, QEvent *event)
{
    // Every child passes its key presses here first, so Enter and Esc reach FormKeyPress even when
    // a control would take them; other events go on as usual.
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TCommunicateForm::keyPressEvent(QKeyEvent *event)
{
    // Keys the form does not take get the default dialog handling.
    if (!FormKeyPress(event->key()))
        QDialog::keyPressEvent(event);
}

void TCommunicateForm::CancelToolButtonClick()
{
    reject();
}

void TCommunicateForm::HelpToolButtonClick()
{
    Platform::ShowHelpContext(HelpContextCommunicate);
}

void TCommunicateForm::OKToolButtonClick()
{
    // The run scope and the ownership guard last until this method returns, so they cover the
    // whole cycle and the closing of the log.
    const CommunicationRunScope run;
    // The person may work in another program while the run lasts: what the
    // run shows from now on belongs to the window the dialog was opened
    // from, which it reports to, and is no answer to what they type there.
    const Platform::ShownOnOwnAccount ownAccount(parentWidget() ? parentWidget()->window() : nullptr);
    // The dialog is hidden before the run, and accept() ends it on every path.
    hide();
    // When the log does not open, the run ends before any setting is filled or the port is
    // touched.
    if (OpenCommunicationLog() != 0) {
        Platform::ShowMessageBox(LogOpenFailedMessage, CommunicateCaption);
        accept();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The link gets the painting clock for its time-outs and waits before the cycle starts.
    ScannerLink.SetClock(PaintingClock());
    CycleSettings &settings = CommunicationCycles.Settings;
    settings.portIndex = ui->PortComboBox->currentIndex();
    settings.operation = static_cast<CommOperation>(OperationItemIndex());
    settings.choice = static_cast<TransferChoice>(ParametersADFItemIndex());
    settings.product = {GenericStyleSheet, ProductRevision, ProductVariant1, ProductVariant2, ProductVariant3};
    // The long response time-out is the answer window of the time-outs.
    const ResponseTimeouts timeouts = CommunicationTimeouts();
    settings.normalResponseTimeout = timeouts.normal;
    settings.longResponseTimeout = timeouts.answerWindow;
    if (settings.operation == CommOperation::WriteDefaults || settings.operation == CommOperation::WriteCurrent)
        WriteToDevice();
    else
        ReadFromDevice();
    // Reached on both outcomes of the cycle; only the log-open failure above returns before it.
    CommunicationLog.Close();
    QApplication::restoreOverrideCursor();
    accept();
}

void TCommunicateForm::EndOfOperation()
{
    // Drops the sent image, including its storage, and the received message after every cycle,
    // whatever its outcome.
    ScannerCycles &cycles = CommunicationCycles;
    cycles.SentImage.clear();
    cycles.SentImage.shrink_to_fit();
    cycles.SentImageLength = 0;
    ScannerLink.FreeReceivedMessage();
}

void TCommunicateForm::WriteToDevice()
{
    ScannerCycles &cycles = CommunicationCycles;
    // Only WriteCurrent sends the editor's parameter image. WriteDefaults sends an empty image
    // with mode 2 and zeroed ADF sizes.
    const bool current = cycles.Settings.operation == CommOperation::WriteCurrent;
    std::vector<std::uint8_t> image;
    cycles.Settings.adfImageLength = 0;
    cycles.Settings.maxADFCriteriaSize = 0;
    cycles.Settings.maxADFActionSize = 0;
    if (current && ParamsAndFilesInstance) {
        ImageBytes copy;
        // The transfer choice 0 to 2 is passed one higher; for example, Both (index 2) passes 3.
        ParamsAndFilesInstance->BuildParameterImage(ParametersADFItemIndex() + 1, &copy);
        image.assign(copy.begin(), copy.end());
        cycles.Settings.adfImageLength = ParamsAndFilesInstance->GetADFImageLength();
        const ADFSizes sizes = CurrentADFBlockCodec().sizes();
        cycles.Settings.maxADFCriteriaSize = sizes.largestCriteria;
        cycles.Settings.maxADFActionSize = sizes.largestAction;
    }
    // On failure the box shows only when the port was opened and the cycle left ShowFailureBox
    // set. Every flag is then reset so the next run starts from the defaults.
    if (!cycles.WriteToScanner(image, current ? 1 : 2)) {
        if (cycles.PortOpened && cycles.ShowFailureBox)
            Platform::ShowMessageBox(WriteFailedMessage, ErrorCaption);
        EndOfOperation();
        cycles.ADFDropped = false;
        ScannerLink.ArrayRecordsDropped = false;
        cycles.PortOpened = false;
        cycles.ShowFailureBox = true;
        ShowProgress(0);
        RepaintStatusBar();
        return;
    }
    cycles.PortOpened = false;
    cycles.ShowFailureBox = true;
    PaintingClock().SleepMs(SettleMs);
    ShowProgress(0);
    RepaintStatusBar();
    // The report reads SentImage and the received payload, so EndOfOperation has to come after it.
    ReportWriteResult(cycles.SentImageLength, cycles.SentImage.data());
    EndOfOperation();
    cycles.ADFDropped = false;
    ScannerLink.ArrayRecordsDropped = false;
}

void TCommunicateForm::ReadFromDevice()
{
    ScannerCycles &cycles = CommunicationCycles;
    // ReadCurrent asks for the current parameters; any other operation asks for the defaults.
    const std::uint8_t which =
        cycles.Settings.operation == CommOperation::ReadCurrent ? ParamRequestCurrent : ParamRequestDefaults;
    if (!cycles.ReadFromScanner(which)) {
        if (cycles.PortOpened && cycles.ShowFailureBox)
            Platform::ShowMessageBox(ReadFailedMessage, ErrorCaption);
        EndOfOperation();
        cycles.PortOpened = false;
        cycles.ShowFailureBox = true;
        // ReadCycleActive is cleared on both paths once the cycle is over.
        ReadCycleActive = false;
        ShowProgress(0);
        RepaintStatusBar();
        return;
    }
    // The received payload is applied before EndOfOperation frees it, with the same +1 transfer
    // selector as the write.
    if (ParamsAndFilesInstance)
        ParamsAndFilesInstance->ApplyParameterImage(ScannerLink.ReceivedPayload(), ScannerLink.ReceivedPayloadLength(),
                                                    ParametersADFItemIndex() + 1);
    FocusMainToolBar();
    PaintingClock().SleepMs(SettleMs);
    ShowProgress(0);
    RepaintStatusBar();
    // The save dialog opens only on Yes and only when the save-as form exists.
    if (Platform::ShowMessageBox(SaveQuestion, ReadCaption, Platform::MessageButtons::YesNo) ==
            Platform::MessageAnswer::Yes &&
        SaveAsForm)
        Platform::ExecModal(*SaveAsForm);
    EndOfOperation();
    cycles.PortOpened = false;
    cycles.ShowFailureBox = true;
    ReadCycleActive = false;
}

void TCommunicateForm::ReportWriteResult(int sentImageLength, const std::uint8_t *sentImage)
{
    const ScannerCycles &cycles = CommunicationCycles;
    // Only a WriteCurrent run gets a report; WriteDefaults shows nothing afterwards.
    if (cycles.Settings.operation != CommOperation::WriteCurrent)
        return;
    WriteReportInput input;
    input.sent = sentImage;
    // A null image gives length 0, and a negative length is clamped to 0.
    input.sentLength = sentImage ? static_cast<std::size_t>(std::max(sentImageLength, 0)) : 0;
    input.answer = ScannerLink.ReceivedPayload();
    input.answerLength = ScannerLink.ReceivedPayloadLength();
    input.choice = cycles.Settings.choice;
    input.arrayRecordsDropped = ScannerLink.ArrayRecordsDropped;
    input.standardInterfacesShown = StandardInterfacesShown();
    input.adfDropped = cycles.ADFDropped;
    const std::string text = WriteReportText(input);
    // An empty report text shows no box.
    if (!text.empty())
        Platform::ShowMessageBox(text, InfoCaption);
}
