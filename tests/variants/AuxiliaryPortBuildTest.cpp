// The auxiliary-port build: this test program links its variant, so the
// main window, the codec and the cycles are the ones "QuilletO.exe" runs.

#include "variants/BuildVariant.h"

#include "files/FileCrc.h"
#include "files/ParamsAndFiles.h"
#include "files/StandardInterfacesPanels.h"
#include "shell/TMainForm.h"
#include "state/Capabilities.h"
#include "state/ChangeFlags.h"
#include "state/CycleFlags.h"
#include "stylesheet/Interpreter.h"

#include "ui_TMainForm.h"

#include "DemoProduct.h"
#include "PanelsWindowFixture.h"
#include "ProgramState.h"
#include "TestSupport.h"
#include "TimeoutWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(AuxiliaryPortBuildTest, TheProgramLinksTheAuxiliaryTable)
{
    EXPECT_EQ(&ThisBuild, &AuxiliaryPortBuildVariant);
    EXPECT_TRUE(AuxiliaryPortBuild);
    // 80 until a scanner has answered.
    EXPECT_EQ(StandardInterfacesLength, 80);
    EXPECT_STREQ(ThisBuild.fileVersion, "1.0.7.0");
    const ResponseTimeouts timeouts = BuildResponseTimeouts();
    EXPECT_EQ(timeouts.normal, 10000);
    EXPECT_EQ(timeouts.answerWindow, 20000);
}

class AuxiliaryPortWindowTest : public PanelsWindowFixture {
protected:
    QStringList Items(QComboBox *combo) const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
};

TEST_F(AuxiliaryPortWindowTest, TheAuxiliaryPortPanelInPlaceOfWandEmulation)
{
    EXPECT_EQ(form->findChild<QGroupBox *>("WandEmulMainPanel"), nullptr);
    EXPECT_EQ(form->findChild<QComboBox *>("WandEmulTTComboBox"), nullptr);
    ASSERT_NE(form->findChild<QGroupBox *>("AuxRS232MainPanel"), nullptr);
    EXPECT_EQ(ui->AuxRS232MainPanel->title(), "Auxiliary RS232 Port");
    EXPECT_EQ(Items(ui->AuxRS232BRComboBox), (QStringList{"1200 Baud", "2400 Baud", "4800 Baud", "9600 Baud",
                                                          "19200 Baud", "38400 Baud", "57600 Baud"}));
    EXPECT_EQ(Items(ui->AuxRS232SRTComboBox), (QStringList{"2 Sec", "2.5 Sec", "5 Sec", "7.5 Sec", "9.9 Sec"}));
    EXPECT_EQ(Items(ui->AuxRS232SHComboBox),
              (QStringList{"None", "ACK/NAK", "ACK/NAK with ENQ", "ENQ Only", "XON/XOFF"}));
    EXPECT_EQ(Items(ui->AuxRS232HHComboBox), (QStringList{"None", "Standard", "Option 1", "Option 2", "Option 3"}));
    EXPECT_EQ(Items(ui->AuxRS232ParityComboBox), (QStringList{"None", "Even", "Odd", "Mark", "Space"}));
    // Start-up: "9600 Baud", "None", "2 Sec", "None", "None", "1 bit",
    // "8 bits", "Low", "Check Receive Errors" checked.
    EXPECT_EQ(ui->AuxRS232BRComboBox->currentText(), "9600 Baud");
    EXPECT_EQ(ui->AuxRS232ParityComboBox->currentIndex(), 0);
    EXPECT_EQ(ui->AuxRS232SRTComboBox->currentIndex(), 0);
    EXPECT_EQ(ui->AuxRS232HHComboBox->currentIndex(), 0);
    EXPECT_EQ(ui->AuxRS232SHComboBox->currentIndex(), 0);
    EXPECT_TRUE(ui->AuxRS232SBOneRadioButton->isChecked());
    EXPECT_TRUE(ui->AuxRS232AF8RadioButton->isChecked());
    EXPECT_TRUE(ui->AuxRS232RTSLRadioButton->isChecked());
    EXPECT_TRUE(ui->AuxRS232CheckParityCheckBox->isChecked());
    EXPECT_TRUE(files->AuxRS232AtDefaults());
    EXPECT_TRUE(files->USBConfigAtDefaults());
}

TEST_F(AuxiliaryPortWindowTest, USBPanelCountryListMenuAndCaptions)
{
    EXPECT_EQ(ui->USBConfigSSHCheckBox, nullptr);
    EXPECT_EQ(form->findChild<QCheckBox *>("USBConfigSSHCheckBox"), nullptr);
    EXPECT_EQ(Items(ui->USBConfigUSBTComboBox),
              (QStringList{"Hardware Default", "IBM Handheld", "IBM Table Top", "HID Keyoard"}));
    EXPECT_EQ(Items(ui->USBConfigCCComboBox),
              (QStringList{"North American", "Windows French", "Windows German", "French Canadian Win95/98",
                           "Windows Canadian", "Windows Spanish", "Windows Italian", "Windows Swedish", "Windows UK",
                           "Windows Japanese", "Portuguese Brazilian", "French Canadian Win2000/XP"}));
    EXPECT_EQ(ui->USBConfigUSBTComboBox->currentIndex(), 0);
    EXPECT_EQ(ui->USBConfigCCComboBox->currentIndex(), 0);
    // The check boxes that followed the status handshake took its row: no
    // gap between the rows of check boxes.
    const int row = ui->USBConfigFKMCheckBox->y() - ui->USBConfigEKCheckBox->y();
    EXPECT_GT(row, 0);
    EXPECT_EQ(ui->USBConfigEKCheckBox->y() - ui->USBConfigICCheckBox->y(), row);

    // The Tools menu has no Simulator item.
    EXPECT_EQ(ui->SimulatorMenuItem, nullptr);
    EXPECT_EQ(form->findChild<QAction *>("SimulatorMenuItem"), nullptr);
    for (QAction *action : form->findChildren<QAction *>())
        EXPECT_NE(action->text(), "S&imulator");

    EXPECT_EQ(ui->IBMWedgeEKCheckBox->text(), "Enable Alternate Num Keypad");
    // Main tabs 145 wide (the full build's are 165).
    EXPECT_EQ(ui->MainPageControl->tabBar()->tabRect(0).width(), 145);
    EXPECT_EQ(ui->SingleRS232ICCheckBox->text(), "Ignore Unknown Characters");
}

TEST_F(AuxiliaryPortWindowTest, ThePanelsStandWhereThisBuildPutsThem)
{
    // Single RS232C on top, Wedge and the auxiliary port across the full
    // width below it, USB Configuration beside IBM 46xx at the bottom; each
    // frame's border overlaps its neighbour's by two pixels, as the page was
    // drawn. On screen each block's heading makes it 40 taller and pushes
    // every row below it down by 40.
    const struct {
        const char *frame;
        QRect drawn;
        int rowsAbove;
    } panels[] = {
        {"SingleRS232MainPanelFrame", {100, 25, 778, 267}, 0}, {"IBMWedgeMainPanelFrame", {100, 290, 778, 166}, 1},
        {"AuxRS232MainPanelFrame", {100, 454, 778, 224}, 2},   {"USBConfigMainPanelFrame", {100, 676, 390, 224}, 3},
        {"IBM46xxMainPanelFrame", {488, 676, 390, 225}, 3},
    };
    for (const auto &row : panels) {
        SCOPED_TRACE(row.frame);
        const QWidget *frame = form->findChild<QWidget *>(row.frame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->geometry(), row.drawn.adjusted(0, 40 * row.rowsAbove, 0, 40 * row.rowsAbove + 40));
        // Every control of the panel in sight, none cut off at its edge.
        const auto *panel = form->findChild<QWidget *>(QString(row.frame).remove("Frame"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(ControlsOutOfSight(panel), std::vector<std::string>());
    }
}

// Each of the nine controls away from its default, and back.
struct AuxControlCase {
    const char *name;
    std::function<void(Ui::TMainForm &)> change;
    std::function<void(Ui::TMainForm &)> back;
};

const AuxControlCase AuxControlCases[] = {
    // "1200 Baud" is not the default: 9600 is (index 3, not 0).
    {"1200 Baud", [](auto &ui) { ui.AuxRS232BRComboBox->setCurrentIndex(0); },
     [](auto &ui) { ui.AuxRS232BRComboBox->setCurrentIndex(3); }},
    {"parity Odd", [](auto &ui) { ui.AuxRS232ParityComboBox->setCurrentIndex(2); },
     [](auto &ui) { ui.AuxRS232ParityComboBox->setCurrentIndex(0); }},
    {"time-out 9.9 Sec", [](auto &ui) { ui.AuxRS232SRTComboBox->setCurrentIndex(4); },
     [](auto &ui) { ui.AuxRS232SRTComboBox->setCurrentIndex(0); }},
    {"hardware Standard", [](auto &ui) { ui.AuxRS232HHComboBox->setCurrentIndex(1); },
     [](auto &ui) { ui.AuxRS232HHComboBox->setCurrentIndex(0); }},
    {"software XON/XOFF", [](auto &ui) { ui.AuxRS232SHComboBox->setCurrentIndex(4); },
     [](auto &ui) { ui.AuxRS232SHComboBox->setCurrentIndex(0); }},
    {"2 bits", [](auto &ui) { ui.AuxRS232SBTwoRadioButton->setChecked(true); },
     [](auto &ui) { ui.AuxRS232SBOneRadioButton->setChecked(true); }},
    {"7 bits", [](auto &ui) { ui.AuxRS232AF7RadioButton->setChecked(true); },
     [](auto &ui) { ui.AuxRS232AF8RadioButton->setChecked(true); }},
    {"RTS High", [](auto &ui) { ui.AuxRS232RTSHRadioButton->setChecked(true); },
     [](auto &ui) { ui.AuxRS232RTSLRadioButton->setChecked(true); }},
    {"receive errors unchecked", [](auto &ui) { ui.AuxRS232CheckParityCheckBox->setChecked(false); },
     [](auto &ui) { ui.AuxRS232CheckParityCheckBox->setChecked(true); }},
};

TEST_F(AuxiliaryPortWindowTest, EachControlAwayFromItsDefault)
{
    for (const AuxControlCase &row : AuxControlCases) {
        SCOPED_TRACE(row.name);
        row.change(*ui);
        EXPECT_FALSE(files->AuxRS232AtDefaults());
        row.back(*ui);
        EXPECT_TRUE(files->AuxRS232AtDefaults());
    }
}

TEST_F(AuxiliaryPortWindowTest, RestoreSetsAllNineBack)
{
    for (const AuxControlCase &row : AuxControlCases)
        row.change(*ui);
    ui->USBConfigUSBTComboBox->setCurrentIndex(3); // "HID Keyoard"
    EXPECT_FALSE(files->USBConfigAtDefaults());
    files->ResetStandardInterfaces();
    EXPECT_TRUE(files->AuxRS232AtDefaults());
    EXPECT_TRUE(files->USBConfigAtDefaults());
    EXPECT_EQ(ui->AuxRS232BRComboBox->currentIndex(), 3);
    EXPECT_TRUE(ui->AuxRS232SBOneRadioButton->isChecked());
    EXPECT_FALSE(ui->AuxRS232SBTwoRadioButton->isChecked());
    EXPECT_TRUE(ui->AuxRS232AF8RadioButton->isChecked());
    EXPECT_TRUE(ui->AuxRS232RTSLRadioButton->isChecked());
    EXPECT_TRUE(ui->AuxRS232CheckParityCheckBox->isChecked());
}

TEST_F(AuxiliaryPortWindowTest, AControlOfThePanelSetsTheChangeFlag)
{
    SettingsModified = false;
    ui->AuxRS232CheckParityCheckBox->click();
    EXPECT_TRUE(SettingsModified);
    SettingsModified = false;
    ui->AuxRS232RTSHRadioButton->click();
    EXPECT_TRUE(SettingsModified);
}

TEST_F(AuxiliaryPortWindowTest, TheImageBeforeAnyScannerCarriesAnEightyByteBlock)
{
    // At start-up every panel is at its defaults: the block is 0x20 0x87
    // 0x50 0x00 0x00 0x00 and 80 zero bytes at the end of the image.
    files->BuildParameterImage(ParamsAndFiles::ParametersFlag);
    const Bytes &image = files->ParameterImage();
    ASSERT_GE(image.size(), 86u);
    Bytes expected{0x20, 0x87, 0x50, 0x00, 0x00, 0x00};
    expected.resize(86, 0x00);
    EXPECT_EQ(Bytes(image.end() - 86, image.end()), expected);

    // "19200 Baud" on the auxiliary port alone: one "ASP" sub-record.
    ui->AuxRS232BRComboBox->setCurrentIndex(4);
    files->BuildParameterImage(ParamsAndFiles::ParametersFlag);
    const Bytes &changed = files->ParameterImage();
    const Bytes payload(changed.end() - 80, changed.end() - 80 + 15);
    EXPECT_EQ(payload, (Bytes{0x01, 0x00, 'A', 'S', 'P', 0x00, 0x0D, 0x08, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(AuxiliaryPortWindowTest, ADecodedBlockSetsThePanelAndAMissingOneItsDefaults)
{
    // "ASP": 57600 baud, two stop bits, Space, seven bits, errors not
    // checked; ENQ Only / Option 2; 7.5 s; RTS High. "XUA": "HID Keyoard",
    // "Windows Japanese" (17).
    Bytes block{0x20, 0x87, 80, 0, 0,   0,   2,   0, 'A', 'S', 'P', 0, 13, 10, 0xC9, 0x33, 75,
                0x08, 0,    0,  0, 'X', 'U', 'A', 0, 13,  3,   17,  0, 0,  0,  0,    0,    0};
    block.resize(86, 0);
    files->DecodeStandardInterfaces(block.data(), static_cast<int>(block.size()), 0);
    EXPECT_EQ(ui->AuxRS232BRComboBox->currentText(), "57600 Baud");
    EXPECT_TRUE(ui->AuxRS232SBTwoRadioButton->isChecked());
    EXPECT_EQ(ui->AuxRS232ParityComboBox->currentText(), "Space");
    EXPECT_TRUE(ui->AuxRS232AF7RadioButton->isChecked());
    EXPECT_FALSE(ui->AuxRS232CheckParityCheckBox->isChecked());
    EXPECT_EQ(ui->AuxRS232SHComboBox->currentText(), "ENQ Only");
    EXPECT_EQ(ui->AuxRS232HHComboBox->currentText(), "Option 2");
    EXPECT_EQ(ui->AuxRS232SRTComboBox->currentText(), "7.5 Sec");
    EXPECT_TRUE(ui->AuxRS232RTSHRadioButton->isChecked());
    EXPECT_EQ(ui->USBConfigUSBTComboBox->currentText(), "HID Keyoard");
    EXPECT_EQ(ui->USBConfigCCComboBox->currentText(), "Windows Japanese");

    // Written back from the controls: the same bytes.
    Bytes image(86, 0xEE);
    files->EncodeStandardInterfaces(image.data(), 86, 0);
    EXPECT_EQ(image, block);

    // A block without "ASP" and "XUA" sets both panels to their defaults.
    Bytes other{0x20, 0x87, 80, 0, 0, 0, 1, 0, 'X', 'P', 'A', 0, 11, 1, 0, 0, 0, 0, 0};
    other.resize(86, 0);
    files->DecodeStandardInterfaces(other.data(), static_cast<int>(other.size()), 0);
    EXPECT_TRUE(files->AuxRS232AtDefaults());
    EXPECT_TRUE(files->USBConfigAtDefaults());
    EXPECT_EQ(ui->IBM46xxPAComboBox->currentIndex(), 1);
}

TEST_F(AuxiliaryPortWindowTest, AnUnlistedByteSelectsTheFirstItem)
{
    // Wedge terminal type 9 and country 11; parity 7, handshakes 5, Nixdorf
    // 3 and retail format 7; auxiliary port parity 7 and handshakes 5 and
    // 15: no items of their lists. This build shows the first item.
    ui->IBMWedgeCCComboBox->setCurrentIndex(4);
    ui->SingleRS232ParityComboBox->setCurrentIndex(2);
    ui->AuxRS232ParityComboBox->setCurrentIndex(2);
    Bytes block{0x20, 0x87, 80,  0,   0,   0,   3,   0,   'X',  'A',  'A',  0,    13,   9,  11,   0,
                0x04, 0,    0,   0,   0,   'M', 'H', 'A', 0,    13,   0,    0x70, 0x55, 20, 0x37, 0,
                0,    0,    'A', 'S', 'P', 0,   13,  0,   0x70, 0x5F, 0x14, 0,    0,    0,  0};
    block.resize(86, 0);
    files->DecodeStandardInterfaces(block.data(), static_cast<int>(block.size()), 0);
    for (QComboBox *combo :
         {ui->IBMWedgeTTComboBox, ui->IBMWedgeCCComboBox, ui->SingleRS232ParityComboBox, ui->SingleRS232SHComboBox,
          ui->SingleRS232HHComboBox, ui->SingleRS232NBLComboBox, ui->SingleRS232RFTComboBox, ui->AuxRS232ParityComboBox,
          ui->AuxRS232SHComboBox, ui->AuxRS232HHComboBox})
        EXPECT_EQ(combo->currentIndex(), 0) << combo->objectName().toStdString();
}

TEST_F(AuxiliaryPortWindowTest, TheDemoAuxiliaryPortProductHasAStyleSheetOfItsOwn)
{
    // The product list's entry with program code 3 starts this build; its
    // style sheet is signed and builds the pages with the Standard
    // Interfaces tab shown.
    std::ifstream list(std::string(QUILLET_SAMPLES_DIR) + "/StyleSheetFiles/Wrapper.wdf");
    std::string argument;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto first = line.find('|');
        const auto second = line.find('|', first + 1);
        if (first != std::string::npos && second != std::string::npos && line.substr(second + 1) == "3") {
            EXPECT_TRUE(argument.empty()) << "one auxiliary-port product";
            argument = line.substr(first + 1, second - first - 1);
        }
    }
    ASSERT_FALSE(argument.empty());
    EXPECT_NE(argument, "SarnetLX40");
    const std::string path = std::string(QUILLET_SAMPLES_DIR) + "/StyleSheetFiles/" + argument + ".sss";
    EXPECT_TRUE(CheckFileCrc(path));
    ASSERT_TRUE(BuildDynamicGUI(form->SettingsPages(), path));
    EXPECT_TRUE(dialogs.Messages().empty());
    const int index = ui->ComOptionsPageControl->indexOf(ui->CorvaneTabSheet);
    EXPECT_TRUE(ui->ComOptionsPageControl->isTabVisible(index));
    files->BuildParameterImage(ParamsAndFiles::ParametersFlag);
    const Bytes &image = files->ParameterImage();
    ASSERT_GT(image.size(), 86u);
    EXPECT_EQ(Bytes(image.end() - 86, image.end() - 80), (Bytes{0x20, 0x87, 0x50, 0x00, 0x00, 0x00}));
}

// The response time-outs of this build: 10 s, and 20 s in the answer
// windows of Param Send and Set Defaults.
TEST_F(TimeoutWindowsTest, AnInitAnswerAfterTwelveSecondsFails)
{
    AnswerLate(0, 12000);
    const std::int64_t start = clock.now;
    // The retry is answered; the run goes on.
    EXPECT_TRUE(WriteParameters());
    EXPECT_EQ(Count("Response Timeout has occured!!"), 1);
    EXPECT_EQ(Count("Retrying Init SPCI message"), 1);
    // The wait gave up after 10 s, not 12.
    EXPECT_LT(clock.now - start, 12000 + 10000);
    EXPECT_EQ(link.ResponseTimeout, 10000);
}

TEST_F(TimeoutWindowsTest, AParamSendAnswerAfterFifteenSecondsPasses)
{
    AnswerLate(2, 15000);
    EXPECT_TRUE(WriteParameters());
    EXPECT_EQ(Count("Response Timeout has occured!!"), 0);
    EXPECT_EQ(Count("Retrying Param Send message"), 0);
    EXPECT_EQ(link.ResponseTimeout, 10000);
}

TEST_F(TimeoutWindowsTest, ARevisionAnswerAfterTwelveSecondsFails)
{
    AnswerLate(1, 12000);
    EXPECT_TRUE(WriteParameters());
    EXPECT_EQ(Count("Response Timeout has occured!!"), 1);
    EXPECT_EQ(Count("Retrying Revision Request message"), 1);
}

TEST_F(TimeoutWindowsTest, AParamSendAnswerAfterTwentyOneSecondsFailsAndTheRetryPasses)
{
    AnswerLate(2, 21000);
    EXPECT_TRUE(WriteParameters());
    EXPECT_EQ(Count("Response Timeout has occured!!"), 1);
    EXPECT_EQ(Count("Retrying Param Send message"), 1);
    EXPECT_EQ(link.ResponseTimeout, 10000);
}

TEST_F(TimeoutWindowsTest, ADataPacketAnswerOfNewMultipacketingAfterFifteenSecondsPasses)
{
    // The scanner answers each data packet; the first answer is late.
    AnswerLate(2, 15000);
    EXPECT_TRUE(WriteInPackets(true));
    EXPECT_EQ(Count("Response Timeout has occured!!"), 0);
    EXPECT_EQ(link.ResponseTimeout, 10000);
}

TEST_F(TimeoutWindowsTest, AClassicHeaderAcknowledgedAfterFifteenSecondsFails)
{
    // The CMD_ACK to the MultiPacket Control Header is no answer window: the
    // wait gives up after 10 s and the header goes again.
    AnswerLate(2, 15000);
    EXPECT_TRUE(WriteInPackets(false));
    EXPECT_EQ(Count("Response Timeout has occured!!"), 1);
    EXPECT_EQ(link.ResponseTimeout, 10000);
}

} // namespace
