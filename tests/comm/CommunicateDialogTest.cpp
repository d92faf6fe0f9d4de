// The Communicate dialog end to end: the main window on a small demo
// product, the dialog run through its OK button, the termios driver on a
// pseudo-terminal and the scanner simulator at the other end.

#include "shell/TMainForm.h"

#include "ui_TCommunicateForm.h"
#include "ui_TLogDialogForm.h"
#include "ui_TMainForm.h"
#include "ui_TSaveAsForm.h"

#include "adf/ADFRulesGlue.h"
#include "adf/core/ADFBudget.h"
#include "adf/core/ADFCodec.h"
#include "adf/core/ADFRuleStore.h"
#include "comm/CommWindow.h"
#include "comm/CommunicationRun.h"
#include "comm/ScannerLink.h"
#include "comm/TCommunicateForm.h"
#include "comm/TLogDialogForm.h"
#include "comm/core/SpciPackets.h"
#include "elements/BaseClass.h"
#include "elements/ControlList.h"
#include "elements/RadioButton.h"
#include "files/MainWindowFiles.h"
#include "files/ParamsAndFiles.h"
#include "files/StandardInterfacesPanels.h"
#include "files/TSaveAsForm.h"
#include "state/Capabilities.h"
#include "state/CycleFlags.h"
#include "state/ProductGlobals.h"

#include "DemoProduct.h"
#include "DemoSettings.h"
#include "ProgramState.h"
#include "ScannerSimulator.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The product is the simulator's: revision "QV210", variants A, B and C.
const std::string CommDemoSheet =
    std::string("product revision=\"QV210\" variant1=\"A\" variant2=\"B-C\" variant3=\"C\"\r\n") +
    DemoSettingsSheetBody;

enum Operation { WriteDefaults = 0, WriteCurrent = 1, ReadDefaults = 2, ReadCurrent = 3 };
enum Choice { ParametersOnly = 0, ADFOnly = 1, Both = 2 };

// The records of an image, each as its bytes.
std::vector<Bytes> Records(const Bytes &image)
{
    std::vector<Bytes> records;
    std::size_t at = 0;
    while (at < image.size()) {
        const int kind = image[at] >> 5;
        std::size_t size = kind == 0 ? 3 : kind == 2 ? 4 : 0;
        if (kind == 1 && at + 6 <= image.size())
            size = 6 + (image[at + 2] | (image[at + 3] << 8));
        if (size == 0 || at + size > image.size())
            break;
        records.emplace_back(image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + size));
        at += size;
    }
    return records;
}

const Bytes *FindRecord(const std::vector<Bytes> &records, std::uint8_t high, std::uint8_t low)
{
    for (const Bytes &record : records)
        if (record[0] == high && record[1] == low)
            return &record;
    return nullptr;
}

// Where the window as it stands on the screen (what has been painted into
// it so far) differs from the window painted whole now; empty when nowhere.
QRect DifferenceFromAFullRepaint(QWidget &window)
{
    const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (onScreen.size() != whole.size())
        return QRect(QPoint(0, 0), whole.size());
    QRect differs;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (onScreen.pixel(x, y) != whole.pixel(x, y))
                differs |= QRect(x, y, 1, 1);
    return differs;
}

std::string Describe(const QRect &rect)
{
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + " at " + std::to_string(rect.x()) +
           "," + std::to_string(rect.y());
}

class CommunicateDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The settings file of the whole test process, away from the user's.
        static TempDir config;
        ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    }

    void SetUp() override
    {
        ResetProgramState();
        QSettings(QSettings::IniFormat, QSettings::UserScope, "VARNOK", "Quillet").remove("Port");
        InstallDemoProduct(folder, CommDemoSheet);
        std::filesystem::create_directories(folder.File("UserFiles"));
    }

    void TearDown() override
    {
        ResetProgramState();
        form = nullptr;
        if (simulator)
            simulator->Stop();
        ::unsetenv("QUILLET_COM1");
    }

    void StartSimulator(sim::Settings settings = {})
    {
        simulator = std::make_unique<sim::PtySimulator>(std::move(settings));
        ASSERT_TRUE(simulator->Start());
        ::setenv("QUILLET_COM1", simulator->SlavePath().c_str(), 1);
    }

    TMainForm &Form()
    {
        if (!form) {
            form = new TMainForm();
            MainForm = form;
            SaveAsForm = new TSaveAsForm(form);
            CommunicateForm = new TCommunicateForm(form);
            LogDialogForm = new TLogDialogForm(form);
            form->show();
            QApplication::processEvents();
        }
        return *form;
    }
    Ui::TMainForm &Ui() { return *Form().ui; }

    BaseClass &Element(int param, int nth = 0)
    {
        Form();
        return DemoElement(param, nth);
    }

    std::vector<int> Values()
    {
        Form();
        return DemoSettingValues();
    }
    void ChangeSettings()
    {
        Form();
        ChangeDemoSettings();
    }

    // Tools > Communicate, the operation chosen, OK.
    void Run(Operation operation, Choice choice = ParametersOnly)
    {
        Form();
        CommunicateForm->SetOperationItemIndex(operation);
        CommunicateForm->SetParametersADFItemIndex(choice);
        dialogs.AnswerModal(true);
        form->CommunicateMenuItemClick();
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadFile(folder.File("UserFiles/Quillet.log")));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    int LogCount(const std::string &line) const
    {
        const auto lines = LogLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    // Message boxes shown, as "caption: text".
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> shown;
        for (const auto &message : dialogs.Messages())
            shown.push_back(message.caption + ": " + message.text);
        return shown;
    }

    Bytes ScannerImage(bool defaults = false)
    {
        return simulator->WithEngine(
            [defaults](sim::Engine &engine) { return defaults ? engine.DefaultImage : engine.CurrentImage; });
    }
    void SetScannerImage(const Bytes &image, bool defaults = false)
    {
        simulator->WithEngine(
            [&](sim::Engine &engine) { (defaults ? engine.DefaultImage : engine.CurrentImage) = image; });
    }

    // The image the program builds now, ADF block padded as a write sends it.
    Bytes ProgramImage(int flags)
    {
        ImageBytes image;
        ParamsAndFilesInstance->BuildParameterImage(flags, &image);
        return Bytes(image.begin(), image.end());
    }

    TempDir folder;
    TMainForm *form = nullptr;
    ScriptedDialogs dialogs;
    std::unique_ptr<sim::PtySimulator> simulator;
};

TEST_F(CommunicateDialogTest, AWriteStoresTheProgramsImage)
{
    StartSimulator();
    Form();
    ChangeSettings();
    Ui().SingleRS232BRComboBox->setCurrentIndex(5);
    // The first write of the process, before any scanner answered.
    ASSERT_EQ(StandardInterfacesLength, 0);
    Run(WriteCurrent, Both);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(Form().StatusPanelText(0), "Writing to Scanner Successfull!");
    EXPECT_EQ(ProgressRect.left, ProgressRect.right); // back to 0
    EXPECT_EQ(StandardInterfacesLength, 80);

    // Every record the program sends now is stored as it is; the Standard
    // Interfaces block has this run's length, and the ADF block is padded to
    // the scanner's 256 bytes.
    const std::vector<Bytes> stored = Records(ScannerImage());
    const std::vector<Bytes> sent = Records(ProgramImage(ParamsAndFiles::BothFlags));
    for (const Bytes &record : sent) {
        if (record[0] == 0x21 && record[1] == 0x88)
            continue;
        EXPECT_NE(std::find(stored.begin(), stored.end(), record), stored.end())
            << int(record[0]) << " " << int(record[1]);
    }
    const Bytes *block = FindRecord(stored, 0x20, 0x87);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->size(), 6u + 80u);
    const Bytes *adf = FindRecord(stored, 0x21, 0x88);
    ASSERT_NE(adf, nullptr);
    EXPECT_EQ(adf->size(), 6u + 256u);
    const Bytes *adfSent = FindRecord(sent, 0x21, 0x88);
    ASSERT_NE(adfSent, nullptr);
    EXPECT_TRUE(std::equal(adfSent->begin() + 6, adfSent->end(), adf->begin() + 6));
}

TEST_F(CommunicateDialogTest, TheReportNamesWhatTheScannerDidNotStore)
{
    struct Row {
        std::set<unsigned> refused;
        Choice choice;
        std::vector<std::string> boxes;
    };
    const Row rows[] = {
        {{0x0021}, Both, {"Info: Some Parameters were not stored by Scanner\n\n"}},
        {{0x2087}, ParametersOnly, {"Info: Standard Interfaces Parameters were not stored by Scanner\n\n"}},
        {{0x2188}, Both, {"Info: ADF parameters were not stored by Scanner\n\n"}},
        {{0x0023, 0x2087},
         ParametersOnly,
         {"Info: Some Parameters were not stored by Scanner\n\nStandard Interfaces Parameters were not stored by "
          "Scanner\n\n"}},
    };
    for (const Row &row : rows) {
        sim::Settings settings;
        settings.RefusedParameters = row.refused;
        StartSimulator(settings);
        const std::size_t before = Boxes().size();
        Run(WriteCurrent, row.choice);
        const std::vector<std::string> shown = Boxes();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<long>(before), shown.end()), row.boxes);
        simulator->Stop();
    }
}

TEST_F(CommunicateDialogTest, AScannerOfAnotherRevisionShowsOneBox)
{
    StartSimulator();
    Form();
    ProductRevision = "QV211";
    Run(WriteCurrent);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Connected Scanner does not match with opened style sheet!!"}));
    EXPECT_EQ(LogCount("Revision String received from Scanner does not match with open style sheet!!"), 1);
    EXPECT_EQ(LogLines().back(), "Writing to Scanner failed!!");
    EXPECT_EQ(Form().StatusPanelText(0), "Writing to Scanner failed!!");
    EXPECT_EQ(ProgressRect.left, ProgressRect.right);
    // Nothing was sent.
    EXPECT_TRUE(simulator->WithEngine([](sim::Engine &engine) { return !engine.ImageChanged; }));
}

TEST_F(CommunicateDialogTest, ReadingTheCurrentValuesShowsThemAndOffersToSave)
{
    StartSimulator();
    Form();
    // A Standard Interfaces block of the program's own making, with one panel
    // changed; then the panels back to their defaults.
    Ui().SingleRS232BRComboBox->setCurrentIndex(5);
    const StandardInterfacesPanels changedPanels = ReadStandardInterfaces(Ui());
    ImageBytes parameters;
    StandardInterfacesLength = 80;
    CapabilitiesReceived = true;
    ParamsAndFilesInstance->BuildParameterImage(ParamsAndFiles::ParametersFlag, &parameters);
    const std::vector<Bytes> records = Records(Bytes(parameters.begin(), parameters.end()));
    const Bytes *block = FindRecord(records, 0x20, 0x87);
    ASSERT_NE(block, nullptr);
    ParamsAndFilesInstance->ResetStandardInterfaces();
    ASSERT_NE(ReadStandardInterfaces(Ui()), changedPanels);

    // The scanner holds 9600, Odd, two stop bits, 300, 99 and that block.
    Bytes current = {0x00, 0x20, 0x03, 0x00, 0x21, 0x02, 0x00, 0x23, 0x01, 0x40, 0x25, 0x2C, 0x01, 0x00, 0x24, 0x63};
    current.insert(current.end(), block->begin(), block->end());
    SetScannerImage(current);
    ShowConfigurationName("Shelf");

    dialogs.Answer(Platform::MessageAnswer::Yes);
    CommunicateForm->SetOperationItemIndex(ReadCurrent);
    CommunicateForm->SetParametersADFItemIndex(Both);
    bool activeWhileSaving = false;
    std::string proposed;
    // The Save As dialog's proposal is read while it is shown; then it is
    // cancelled.
    Platform::SetModalHandler([&](QDialog &dialog) {
        if (&dialog == SaveAsForm) {
            dialog.show();
            QApplication::processEvents();
            activeWhileSaving = ReadCycleActive;
            proposed = SaveAsForm->ui->SaveAsEdit->text().toStdString();
            dialog.reject();
            return int(QDialog::Rejected);
        }
        return Platform::AnswerModal(dialog, true);
    });
    form->CommunicateMenuItemClick();

    EXPECT_EQ(Values(), (std::vector<int>{3, 2, 1, 300, 99}));
    EXPECT_EQ(ReadStandardInterfaces(Ui()), changedPanels);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Read from device: Do you want to save the data received"}));
    EXPECT_TRUE(activeWhileSaving);
    EXPECT_EQ(proposed, "Shelf");
    EXPECT_FALSE(ReadCycleActive);
    EXPECT_EQ(Form().StatusPanelText(0), "Reading from Scanner Successfull!");
    EXPECT_EQ(LogLines().back(), "Reading from Scanner Successfull!");
}

TEST_F(CommunicateDialogTest, ReadingTheDefaultsAndNoToTheSaveQuestion)
{
    StartSimulator();
    Form();
    ChangeSettings();
    SetScannerImage({0x00, 0x20, 0x00, 0x00, 0x21, 0x00, 0x00, 0x23, 0x00, 0x40, 0x25, 0xF4, 0x01, 0x00, 0x24, 0x05},
                    true);
    dialogs.Answer(Platform::MessageAnswer::No);
    Run(ReadDefaults);
    EXPECT_EQ(Values(), (std::vector<int>{0, 0, 0, 500, 5}));
    EXPECT_EQ(dialogs.Modals(), (std::vector<std::string>{"CommunicateForm"}));
    const auto requests = simulator->WithEngine([](sim::Engine &engine) { return engine.Received; });
    const auto request = std::find_if(requests.begin(), requests.end(),
                                      [](const Bytes &packet) { return packet[3] == 0x04 && packet[4] == 0x01; });
    ASSERT_NE(request, requests.end());
    EXPECT_EQ((*request)[9], 0xFD);
}

TEST_F(CommunicateDialogTest, WriteDefaultsThenReadBringsTheScannersDefaultsBack)
{
    StartSimulator();
    Form();
    const Bytes defaults = {0x00, 0x20, 0x03, 0x00, 0x21, 0x02, 0x00, 0x23,
                            0x00, 0x40, 0x25, 0x64, 0x00, 0x00, 0x24, 0x07};
    SetScannerImage(defaults, true);
    SetScannerImage({0x00, 0x20, 0x00, 0x00, 0x21, 0x00});
    Run(WriteDefaults);
    // Write Defaults never shows the Info box.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(ScannerImage(), defaults);
    dialogs.Answer(Platform::MessageAnswer::No);
    Run(ReadCurrent);
    EXPECT_EQ(Values(), (std::vector<int>{3, 2, 0, 100, 7}));
}

TEST_F(CommunicateDialogTest, ADFRulesWrittenAndReadBackAreTheSameRules)
{
    InstallADFRulesCodec();
    StartSimulator();
    Form();
    // Rule 1: Code 39 and Skip ahead 5; rule 2: Send pause.
    DecodeADFRules(std::vector<unsigned char>{0x02, 0x0A, 0x11, 0xD0, 0x1F, 0x33, 0x05, 0x04, 0x11, 0xF8});
    const std::vector<std::string> rules = ADFRuleStore;
    const int total = TotalADFSize();
    Run(WriteCurrent, ADFOnly);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    ResetADFRules();
    dialogs.Answer(Platform::MessageAnswer::No);
    Run(ReadCurrent, ADFOnly);
    // The scanner keeps the block padded to its buffer; the rules come back.
    EXPECT_EQ(ADFRuleStore, rules);
    EXPECT_EQ(TotalADFSize(), total);
}

TEST_F(CommunicateDialogTest, ASilentScannerAndAClosedPortLeaveTheProgramUsable)
{
    StartSimulator();
    Form();
    CommunicationTimeouts = [] { return ResponseTimeouts{300, 300}; };
    simulator->WithEngine([](sim::Engine &engine) {
        for (int i = 0; i < 3; ++i)
            engine.AddFault({sim::FaultKind::Silent});
    });
    dialogs.Answer(Platform::MessageAnswer::OK);
    Run(ReadCurrent);
    // The run waited the shortened time-outs, which the link keeps to.
    EXPECT_EQ(ScannerLink.Windows.Normal, 300);
    EXPECT_EQ(ScannerLink.Windows.Long, 300);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Reading from Scanner Failed!"}));
    EXPECT_EQ(LogCount("Response Timeout has occured!!"), 3);
    EXPECT_EQ(LogLines().back(), "Reading from Scanner failed!!");
    EXPECT_FALSE(ReadCycleActive);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A port that cannot be opened: its own box only, and the log says so.
    const std::string missing = folder.File("no-such-port");
    ::setenv("QUILLET_COM1", missing.c_str(), 1);
    Run(WriteDefaults);
    EXPECT_EQ(Boxes().back(), "Error: Port Open failed!!");
    EXPECT_EQ(Boxes().size(), 2u);
    const std::vector<std::string> portFailed = {"Connecting to Scanner...", "", "Port open failed!!",
                                                 "Writing to Scanner failed!!"};
    EXPECT_EQ(LogLines(), portFailed);
    dialogs.AnswerModal(false);
    form->ViewLogMenuItemClick();
    EXPECT_EQ(LogDialogForm->ui->ErrorMemo->toPlainText().toStdString(),
              "Connecting to Scanner...\n\nPort open failed!!\nWriting to Scanner failed!!");

    // The next run works.
    ::setenv("QUILLET_COM1", simulator->SlavePath().c_str(), 1);
    dialogs.Answer(Platform::MessageAnswer::No);
    Run(ReadCurrent);
    EXPECT_EQ(Boxes().back(), "Read from device: Do you want to save the data received");
    EXPECT_EQ(LogLines().back(), "Reading from Scanner Successfull!");
}

TEST_F(CommunicateDialogTest, AWindowCloseDuringARunWaitsForTheRunAndItsBox)
{
    // The window is asked to close, as the window manager asks it, while a
    // run waits for a silent scanner, with changes pending. The run goes on
    // to its failure box over the open window; only then comes the save
    // question, once, and its No closes the window.
    StartSimulator();
    ChangeSettings();
    CommunicationTimeouts = [] { return ResponseTimeouts{300, 300}; };
    simulator->WithEngine([](sim::Engine &engine) {
        for (int i = 0; i < 3; ++i)
            engine.AddFault({sim::FaultKind::Silent});
    });
    // The request is posted as the run shows its first status text, so that
    // it reaches the window while the run waits and lets the window paint.
    CommWindowParts parts = ConnectedCommWindow();
    bool posted = false;
    parts.showStatusText = [&, show = parts.showStatusText](const std::string &text) {
        show(text);
        if (!posted) {
            posted = true;
            QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent);
        }
    };
    ConnectCommWindow(parts);
    std::vector<std::string> shown;
    Platform::SetMessageBoxHandler([&](const Platform::MessageBoxRequest &request) {
        shown.push_back(request.caption + ": " + request.text + (form->isVisible() ? "" : " (window closed)"));
        return request.caption == "Error" ? Platform::MessageAnswer::OK : Platform::MessageAnswer::No;
    });
    Run(ReadCurrent);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(LogLines().back(), "Reading from Scanner failed!!");
    // The request is handled from the event loop, once the run's dialog has
    // closed.
    for (int round = 0; round < 10 && form->isVisible(); ++round)
        QApplication::processEvents();
    Platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"Error: Reading from Scanner Failed!",
                                               "Save File: \nDo you want to save the changes?\n\n"}));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(CommunicateDialogTest, DuringACycleTheScreenIsAsAFullRepaintLeavesIt)
{
    // A cycle blocks the event loop and repaints only the status bar, the
    // one part of the window it changes; nothing else may be left stale.
    Form();
    // The shown window settles first: a layout done in one round of events
    // is painted in a later one.
    for (int round = 0; round < 20 && !DifferenceFromAFullRepaint(*form).isEmpty(); ++round)
        QApplication::processEvents();
    ASSERT_EQ(Describe(DifferenceFromAFullRepaint(*form)), "0x0 at 0,0");

    // The cycle's error box comes after the status text and progress of the
    // connecting step, with the event loop held since the dialog's OK.
    ::setenv("QUILLET_COM1", folder.File("no-such-port").c_str(), 1);
    std::vector<std::string> duringTheCycle;
    Platform::SetMessageBoxHandler([&](const Platform::MessageBoxRequest &request) {
        duringTheCycle.push_back(request.text + " over " + Form().StatusPanelText(0) + ", differing " +
                                 Describe(DifferenceFromAFullRepaint(*form)));
        return Platform::MessageAnswer::OK;
    });
    Run(WriteDefaults);
    Platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(duringTheCycle,
              std::vector<std::string>{"Port Open failed!! over Connecting to Scanner..., differing 0x0 at 0,0"});
}

TEST_F(CommunicateDialogTest, TheLogOfAWriteLineByLine)
{
    sim::Settings settings;
    settings.MaxPacketSize = 1050; // every message in one packet
    StartSimulator(settings);
    Form();
    StandardInterfacesLength = 80;
    CapabilitiesReceived = true;
    Run(WriteCurrent);
    ASSERT_TRUE(Boxes().empty());

    const Bytes image = ProgramImage(ParamsAndFiles::ParametersFlag);
    // The packets as the simulator frames them: Capabilities reply (payload:
    // 5 unused bytes, Standard Interfaces length 80, MaxPacketSize 1050,
    // ADF buffer 256, criteria 64, action 128, packet count 400, the five
    // supported requests), Reply Revision "QV210ABC", and the Param Send
    // listing the stored records.
    const Bytes capabilities =
        sim::Frame(0x05, 0x01, 0, 1, {0, 0,    0,    0,    0,    80,   0x1A, 0x04, 0x00, 0x01, 64,   0,    128,
                                      0, 0x90, 0x01, 0x03, 0xFF, 0x04, 0x02, 0x04, 0x01, 0x08, 0x01, 0x03, 0x11});
    const Bytes revision = sim::Frame(0x05, 0x03, 0, 1, {'Q', 'V', '2', '1', '0', 'A', 'B', 'C'});
    std::vector<std::uint8_t> paramSend = ParamSendMessage(image.data(), image.size());
    StampCrc(paramSend);
    const Bytes answer = sim::Frame(0x08, 0x01, 0, 1, image);
    const std::vector<std::string> expected = {
        "Connecting to Scanner...",
        "",
        "Sending Init SPCI message",
        "0x08 0x00 0x01 0x03 0xFF 0x00 0x01 0x00 0xCA 0x07 ",
        "Receiving Capabilities reply message",
        HexDumpLine(capabilities),
        "SPCI Initialization Successfull!",
        "",
        "Sending Revision Request message",
        "0x08 0x00 0x01 0x04 0x02 0x00 0x01 0x00 0x4E 0x6B ",
        "Receiving Reply Revision message",
        HexDumpLine(revision),
        "Request Revision Successfull!",
        "",
        "Sending Param Send message",
        HexDumpLine(paramSend),
        "Receiving Param Send message",
        HexDumpLine(answer),
        "Param Send cycle successfull!",
        "",
        "Writing to Scanner Successfull!",
    };
    EXPECT_EQ(LogLines(), expected);
    // The Param Send carries flags 0x02 and the image after its 8 header bytes.
    EXPECT_EQ(paramSend[5], 0x02);
}

TEST_F(CommunicateDialogTest, ThePortIsRememberedAndKeysWorkAsButtons)
{
    Form();
    // No port stored yet: COM 1.
    dialogs.AnswerModal(false);
    form->CommunicateMenuItemClick();
    EXPECT_EQ(CommunicateForm->ui->PortComboBox->currentIndex(), 0);
    // Choosing COM 3 stores the digit 2.
    CommunicateForm->ui->PortComboBox->setCurrentIndex(2);
    CommunicateForm->PortComboBoxChange();
    EXPECT_EQ(QSettings(QSettings::IniFormat, QSettings::UserScope, "VARNOK", "Quillet").value("Port/PortInfo"),
              QVariant("2"));
    CommunicateForm->ui->PortComboBox->setCurrentIndex(0);
    dialogs.AnswerModal(false);
    form->CommunicateMenuItemClick();
    EXPECT_EQ(CommunicateForm->ui->PortComboBox->currentIndex(), 2);

    // Esc closes without a run; Enter runs the operation like OK.
    std::filesystem::remove(folder.File("UserFiles/Quillet.log"));
    CommunicateForm->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(CommunicateForm->ui->PortComboBox, &escape);
    EXPECT_FALSE(CommunicateForm->isVisible());
    EXPECT_FALSE(std::filesystem::exists(folder.File("UserFiles/Quillet.log")));
    ::setenv("QUILLET_COM3", folder.File("no-such-port").c_str(), 1);
    dialogs.Answer(Platform::MessageAnswer::OK);
    CommunicateForm->show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(CommunicateForm->ui->PortComboBox, &enter);
    ::unsetenv("QUILLET_COM3");
    EXPECT_FALSE(CommunicateForm->isVisible());
    EXPECT_EQ(LogLines().at(2), "Port open failed!!");
}

TEST_F(CommunicateDialogTest, BothDialogsUseArialElevenPixelsHigh)
{
    Form();
    for (QDialog *dialog : {static_cast<QDialog *>(CommunicateForm), static_cast<QDialog *>(LogDialogForm)}) {
        EXPECT_EQ(dialog->font().family(), "Arial") << dialog->objectName().toStdString();
        EXPECT_EQ(dialog->font().pixelSize(), 11) << dialog->objectName().toStdString();
    }
}

TEST_F(CommunicateDialogTest, ALogThatCannotBeWrittenRunsNothing)
{
    StartSimulator();
    // A folder where the log file should be: it can be neither deleted nor
    // opened for writing.
    std::filesystem::create_directories(folder.File("UserFiles/Quillet.log/kept"));
    Run(WriteDefaults);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Communicate: Error in log file opening"}));
    EXPECT_TRUE(simulator->WithEngine([](sim::Engine &engine) { return engine.Received.empty(); }));
    EXPECT_FALSE(CommunicateForm->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
