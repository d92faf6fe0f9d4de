#include "print/PrintJobs.h"
#include "print/PrintMainWindow.h"
#include "print/TPrintForm.h"

#include "ui_TMainForm.h"
#include "ui_TPrintForm.h"

#include "adf/core/ADFRuleNames.h"
#include "adf/core/ADFRuleStore.h"
#include "elements/ControlList.h"
#include "platform/Dialogs.h"
#include "platform/HelpWindow.h"
#include "platform/Printer.h"
#include "shell/TMainForm.h"
#include "state/ADFFlags.h"
#include "state/ChangeFlags.h"
#include "state/ProductGlobals.h"

#include "PrintFormFixture.h"
#include "SyncWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<std::string, std::string>; // caption line, data text

// The 45 Standard Interfaces settings of a main window at its defaults, in
// print order: the line (caption, separator, value) and the barcode data.
// Values from the panels' defaults; data texts from the setting tables
// (prefix, the state's value, suffix).
const std::vector<Pair> StandardInterfacesAtDefaults = {
    {"Terminal Type: AT", "SXAAH200004"},
    {"Country Code: North American", "SXAAH20100"},
    {"Keystroke Delay: 0 ms", "SXAAH20200"},
    {"Ignore Unknown Chars: Enable", "SXAAH1030100"},
    {"Caps Lock: Disable", "SXAAH1060100"},
    {"Inter Scan Code Delay: Disable", "SXAAH1033100"},
    {"Enable Alt Numeric Keypad: Disable", "SXAAH1062100"},
    {"Caps Lock Override: Disable", "SXAAH1061100"},
    {"Function Key Mapping: Disable", "SXAAH1034100"},
    {"FN1 Substitution: Disable", "SXAAH1065100"},
    {"Send Make and Break: Send Make and Break", "SXAAH1032101"},
    {"Convert Wedge Data: Do Not Convert Wedge Data", "SXAAH1063200"},
    {"Baud Rate: 9600 Baud", "SMHAH20000"},
    {"Parity: None", "SMHAH1014300"},
    {"Hardware Handshaking: None", "SMHAH1020400"},
    {"Software Handshaking: None", "SMHAH1024400"},
    {"Stop Bits: 1 Bit", "SMHAH1017100"},
    {"Data Bits: 8 Bits", "SMHAH1013100"},
    {"RTS State: Low", "SMHAH1043100"},
    {"Serial Response Timeout: 2 Sec", "SMHAH20300"},
    {"Retail Format Type: Standard Host (None)", "SMHAH10403005"},
    {"Intercharacter Delay: 0 ms", "SMHAH20500"},
    {"Beep on Bel: Disable", "SMHAH1011100"},
    {"Check Receive Errors: Enable", "SMHAH1010100"},
    {"Ignore Unknown Chars: Enable", "SMHAH1012100"},
    {"Nixdorf Beep/LED Options: Normal Operation", "SMHAH1044200"},
    {"USB Type: Hardware Default", "SXUAH20000"},
    {"Country Code: North American", "SXUAH20100"},
    {"Keystroke Delay: 0 ms", "SXUAH20200"},
    {"Ignore Unknown Chars: Enable", "SXUAH1030100"},
    {"Caps Lock Override: Disable", "SXUAH1036100"},
    {"VELTA Status Handshake (if supported): Enable", "SXUAH1042100"},
    {"Emulate Keypad: Disable", "SXUAH1052100"},
    {"FN1 Substitution: Disable", "SXUAH1040100"},
    {"Function Key Mapping: Disable", "SXUAH1055100"},
    {"Simulated Caps Lock: Disable", "SXUAH1056100"},
    {"Convert Case: No Case Conversion", "SXUAH1053200"},
    {"Port Address: None Selected", "SXPAB10002003"},
    {"Convert Unknown Code Types to Code 39: Disable", "SXPAB1005100"},
    {"Terminal Type: Varnok", "SXGAF200007"},
    {"Leading Margin: 80 ms", "SXGAF20100"},
    {"Wand Bar Out: High", "SXGAF1031100"},
    {"Ignore Unknown Chars: Enable", "SXGAF1030100"},
    {"Convert to Code 39: Disable", "SXGAF1032100"},
    {"Full ASCII Conversion: Disable", "SXGAF1034100"},
};

// The demo product's Com Options settings at their defaults (first radio
// button of a group, first combo entry, range minimum, box not ticked): the
// line and the data text of the setting's print template, its V digits
// replaced by the value in hexadecimal.
const std::vector<Pair> ComOptionsSectionAtDefaults = {
    {"Baud Rate: 1200 Baud", "C02000"},             // group title, radio index 0
    {"Parity: None", "C02100"},                     // entry index 0
    {"Data Bits: 7 Data Bits", "C02207"},           // entry index 7
    {"Two Stop Bits: Disable", "C02300"},           // not ticked: 0
    {"Intercharacter Delay (ms): 0", "C02400"},     // minimum 0
    {"Response Time-out (10 ms): 10", "C4025000A"}, // minimum 10, four digits
    {"Country: USA", "C03000"},
    {"Caps Lock On: Disable", "C03100"},
    {"Numeric Keypad: Disable", "C03200"},
    {"Prefix Character: 0", "C03300"},
    {"Suffix Character: 0", "C03400"},
    {"Send Enter after Data: Disable", "C03500"},
    {"Key Delay (ms): 0", "C03600"},
};

// The demo product's Symbologies and Other Settings at their defaults, by
// the same rules; disabled settings print too.
const std::vector<Pair> SymbologiesAtDefaults = {
    {"Code 39: Disable", "C10000"},
    {"Code 128: Disable", "C10100"},
    {"UPC/EAN: Disable", "C10200"},
    {"Interleaved 2 of 5: Disable", "C10300"},
    {"Codabar: Disable", "C10400"},
    {"Code 93: Disable", "C10500"},     // disabled in the sheet
    {"MSI Plessey: Disable", "C10600"}, // disabled in the sheet
    {"Full ASCII: Disable", "C11000"},
    {"Transmit Check Digit: Disable", "C11100"},
    {"Minimum Length: 1", "C11201"},
    {"Minimum Length: 2", "C11302"},
    {"Maximum Length: 2", "C11402"},
    {"UPC/EAN: No Supplementals", "C11500"}, // the group's title, not the check box's caption
    {"Data Matrix: Disable", "C12000"},
    {"QR Code: Disable", "C12100"},
    {"Aztec: Disable", "C12200"},
    {"PDF417: Disable", "C12300"},
    {"MicroPDF417: Disable", "C12400"},
};

const std::vector<Pair> OtherSettingsAtDefaults = {
    {"Beeper Volume: Off", "C20000"},
    {"Beep Tone: Low Pitch", "C20100"},
    {"Trigger Mode: Level", "C20200"},
    {"Illumination Off after (s): 0", "C42030000"},
};

class PrintFormTest : public PrintFormFixture {
protected:
    void SetUp() override { OpenMainWindow("Sarnet LX-40", "SarnetLX40.sss"); }

    void TearDown() override
    {
        ADFRulesForPrint = RuleStorePrintSource();
        Platform::SetPrinterBitmapSupportHandler(nullptr);
        PrintFormFixture::TearDown();
    }

    // Prints the ticked jobs; returns the PDF files written.
    std::vector<std::string> PrintJobs(std::initializer_list<QCheckBox *> jobs, bool barcodes)
    {
        for (QCheckBox *job : jobs)
            job->setChecked(true);
        Print().ProgrammingBarCodesCheckBox->setChecked(barcodes);
        print->OKToolButtonClick();
        return print->PrintedFiles();
    }

    // Dark pixels outside the printable area of a page rendered at 300 dpi:
    // the PDF printer leaves a sixth of an inch (50 pixels) on every side.
    static int InkOutsidePrintableArea(const std::string &page)
    {
        const QImage image = QImage(QString::fromStdString(page)).convertToFormat(QImage::Format_Grayscale8);
        constexpr int Margin = 50;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            const uchar *row = image.constScanLine(y);
            const bool marginRow = y < Margin || y >= image.height() - Margin;
            for (int x = 0; x < image.width(); ++x) {
                if (!marginRow && x == Margin)
                    x = std::max(x, image.width() - Margin);
                if (row[x] < 128)
                    ++outside;
            }
        }
        return outside;
    }
};

TEST_F(PrintFormTest, StandardInterfacesAfterChanges)
{
    Ui::TMainForm &ui = Main();
    ui.IBMWedgeKDComboBox->setCurrentIndex(1);
    ui.IBMWedgeICCheckBox->setChecked(false);
    ui.IBMWedgeSCLCheckBox->setChecked(true);
    ui.IBMWedgeSMBRRadioButton->setChecked(true);
    ui.IBMWedgeCWDComboBox->setCurrentIndex(1);
    ui.SingleRS232BRComboBox->setCurrentIndex(7);
    ui.SingleRS232ParityComboBox->setCurrentIndex(1);
    ui.SingleRS232SB2BitRadioButton->setChecked(true);
    ui.SingleRS232SRTComboBox->setCurrentIndex(-1);
    ui.SingleRS232RFTComboBox->setCurrentIndex(1);
    ui.USBConfigCCComboBox->setCurrentIndex(9);
    ui.USBConfigSSHCheckBox->setChecked(false);
    ui.IBM46xxPAComboBox->setCurrentIndex(1);
    ui.WandEmulLMComboBox->setCurrentIndex(1);
    ui.WandEmulWBOLRadioButton->setChecked(true);

    // Rows by position in print order, with the line and data text the
    // setting tables give for the new state.
    std::vector<Pair> expected = StandardInterfacesAtDefaults;
    expected[2] = {"Keystroke Delay: 20 ms", "SXAAH20214"};
    expected[3] = {"Ignore Unknown Chars: Disable", "SXAAH1030101"}; // ticked is 00
    expected[4] = {"Caps Lock: Enable", "SXAAH1060101"};
    expected[10] = {"Send Make and Break: Send Make Only", "SXAAH1032100"};
    expected[11] = {"Convert Wedge Data: Convert Wedge Data to Lower Case", "SXAAH1063202"};
    expected[12] = {"Baud Rate: 57600 Baud", "SMHAH20009"};
    expected[13] = {"Parity: Even", "SMHAH1014301"};
    expected[16] = {"Stop Bits: 2 Bit", "SMHAH1017101"};
    expected[19] = {"Serial Response Timeout:", "SMHAH20300"}; // no selection: the (other) row
    expected[20] = {"Retail Format Type: ICL Host", "SMHAH10403015"};
    expected[27] = {"Country Code: Windows French Canadian 2000/XP", "SXUAH20111"};
    expected[31] = {"VELTA Status Handshake (if supported): Disable", "SXUAH1042101"};
    expected[37] = {"Port Address: Port 5B", "SXPAB10002013"};
    expected[40] = {"Leading Margin: 140 ms", "SXGAF2018C"};
    expected[41] = {"Wand Bar Out: Low", "SXGAF1031101"};

    const std::vector<std::string> files = PrintJobs({Print().ComOptionsCheckBox}, true);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<PrintedBarcode> barcodes = ReadPrintedBarcodes(files[0]);
    ExpectEveryReaderAgrees(barcodes);
    ExpectCaptionsOnTheirBarcodesPages(barcodes);
    EXPECT_EQ(Pairs(barcodes, 'S'), CollapsedRows(expected));
}

TEST_F(PrintFormTest, StandardInterfacesWithoutBarcodesStandInOneColumn)
{
    const std::vector<std::string> files = PrintJobs({Print().ComOptionsCheckBox}, false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(BarcodeTexts(files[0]).empty());

    // Each setting's line in print order: its page, left edge and top, in
    // pixels at 300 dpi, where a layout unit is half a pixel.
    struct Placed {
        std::size_t page;
        double x;
        double y;
    };
    std::vector<Placed> settings;
    double titleX = -1;
    const std::vector<std::vector<PageLine>> pages = PageLines(files[0]);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        std::vector<PageLine> lines = pages[page];
        std::stable_sort(lines.begin(), lines.end(),
                         [](const PageLine &a, const PageLine &b) { return a.yMin < b.yMin; });
        for (const PageLine &line : lines) {
            if (line.text == "Standard Interfaces")
                titleX = line.xMin * 300.0 / 72.0;
            if (titleX >= 0 && settings.size() < StandardInterfacesAtDefaults.size() &&
                line.text == Collapsed(StandardInterfacesAtDefaults[settings.size()].first))
                settings.push_back({page, line.xMin * 300.0 / 72.0, line.yMin * 300.0 / 72.0});
        }
    }
    ASSERT_EQ(settings.size(), 45u);

    // Steps without barcodes: 125 units, 300 after settings 12, 24, 25, 32
    // to 36 and 45, 400 after setting 39; a panel's last setting is followed
    // by the next panel's title and the 200 units under it.
    const std::set<std::size_t> longer = {12, 24, 25, 32, 33, 34, 35, 36, 45};
    const std::set<std::size_t> panelEnds = {12, 26, 37, 39};
    for (std::size_t setting = 1; setting <= 45; ++setting) {
        const Placed &line = settings[setting - 1];
        // Every line at L + 300 units, 100 right of the titles at L + 200.
        EXPECT_NEAR(line.x - titleX, 50.0, 1.0) << "setting " << setting;
        if (setting == 45)
            break;
        const Placed &below = settings[setting];
        if (below.page != line.page)
            continue;
        const int step = (setting == 39           ? 400
                          : longer.count(setting) ? 300
                                                  : 125) +
                         (panelEnds.count(setting) ? 200 : 0);
        EXPECT_NEAR(below.y - line.y, step / 2.0, 1.0) << "after setting " << setting;
    }
}

TEST_F(PrintFormTest, StandardInterfacesOnlyWhileTheirTabIsShown)
{
    const int index = Main().ComOptionsPageControl->indexOf(Main().CorvaneTabSheet);
    Main().ComOptionsPageControl->setTabVisible(index, false);
    const std::vector<std::string> files = PrintJobs({Print().ComOptionsCheckBox}, true);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<PrintedBarcode> barcodes = ReadPrintedBarcodes(files[0]);
    EXPECT_TRUE(Pairs(barcodes, 'S').empty());
    EXPECT_EQ(Pairs(barcodes, 'C'), ComOptionsSectionAtDefaults);
    for (const std::vector<PageLine> &page : PageLines(files[0]))
        for (const PageLine &line : page)
            EXPECT_NE(line.text, "Standard Interfaces");
}

} // namespace
namespace {

// The printed rows of every page, top to bottom: the lines that stand at
// one height joined left to right (pdftotext parts a row at a wide gap).
std::vector<std::string> Texts(const std::vector<std::vector<PageLine>> &pages)
{
    std::vector<std::string> texts;
    for (std::vector<PageLine> page : pages) {
        std::stable_sort(page.begin(), page.end(), [](const PageLine &a, const PageLine &b) {
            return std::abs(a.yMin - b.yMin) >= 2.0 ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        double rowTop = -100;
        for (const PageLine &line : page) {
            if (std::abs(line.yMin - rowTop) < 2.0 && !texts.empty()) {
                texts.back() += " " + line.text;
            } else {
                texts.push_back(line.text);
                rowTop = line.yMin;
            }
        }
    }
    return texts;
}

// The default print-out: every job of the demo product at its defaults,
// with barcodes, printed and read back once for all the tests of this
// suite, which CTest runs in one process.
struct DefaultPrintOut {
    std::string baseDir;
    int bottomLimit = 0;
    std::vector<std::vector<std::vector<PageLine>>> lines; // per job and page
    std::vector<std::vector<PrintedBarcode>> barcodes;     // per job that has any
    std::vector<std::string> fileInfoBarcodes;             // what one reader finds there
    std::vector<int> comOptionsInkOutside;                 // per page
    std::vector<ScriptedDialogs::Shown> messages;
    bool cursorRestored = false;
};

class DefaultPrintOutTest : public PrintFormTest {
protected:
    const DefaultPrintOut &Printed()
    {
        static std::unique_ptr<DefaultPrintOut> printed;
        if (!printed)
            printed = std::make_unique<DefaultPrintOut>(PrintAndRead());
        return *printed;
    }

private:
    DefaultPrintOut PrintAndRead()
    {
        Main().FileNameEdit->setText("Counter 3");
        Main().DateTimePicker->setDate(QDate(2026, 3, 14));
        Main().NotesMemo->setPlainText("First note\nSecond note");
        ADFRulesForPrint.ruleCount = [] { return 1; };
        ADFRulesForPrint.ruleName = [](int rule) { return "Rule " + std::to_string(rule); };
        ADFRulesForPrint.barcodeList = [] { return std::vector<std::string>{"Rule 1", "0"}; };
        const std::vector<std::string> files =
            PrintJobs({Print().FileInfoCheckBox, Print().ComOptionsCheckBox, Print().SymbologiesCheckBox,
                       Print().ADFRulesCheckBox, Print().OtherSettingsCheckBox, Print().SPCIBarCodeCheckBox},
                      true);
        // The test that printed goes on with a dialog whose boxes are
        // unticked, as in every other test.
        for (QCheckBox *job : {Print().FileInfoCheckBox, Print().ComOptionsCheckBox, Print().SymbologiesCheckBox,
                               Print().ADFRulesCheckBox, Print().OtherSettingsCheckBox, Print().SPCIBarCodeCheckBox,
                               Print().ProgrammingBarCodesCheckBox})
            job->setChecked(false);
        DefaultPrintOut printed;
        printed.baseDir = BaseDir;
        printed.bottomLimit = print->Layout().BottomLimit;
        printed.messages = dialogs.Messages();
        printed.cursorRestored = QApplication::overrideCursor() == nullptr;
        printed.lines.resize(files.size());
        printed.barcodes.resize(files.size());
        // The jobs are read side by side, each into its own places.
        std::vector<std::future<void>> readers;
        for (std::size_t job = 0; job < files.size(); ++job)
            readers.push_back(std::async(std::launch::async, [&printed, &files, job] {
                printed.lines[job] = PageLines(files[job]);
                // File Info and ADF Rules (a rule without entries) are read
                // for their text only.
                if (job == 0) {
                    printed.fileInfoBarcodes = BarcodeTexts(files[job]);
                } else if (job != 3) {
                    std::vector<std::string> pages;
                    printed.barcodes[job] = ReadPrintedBarcodes(files[job], &pages);
                    if (job == 1)
                        for (const std::string &page : pages)
                            printed.comOptionsInkOutside.push_back(InkOutsidePrintableArea(page));
                }
            }));
        for (std::future<void> &reader : readers)
            reader.get();
        return printed;
    }
};

TEST_F(DefaultPrintOutTest, StandardInterfacesAtDefaultsDecodeBesideTheirLines)
{
    ASSERT_EQ(Printed().barcodes.size(), 6u);
    const std::vector<PrintedBarcode> &barcodes = Printed().barcodes[1];
    ExpectEveryReaderAgrees(barcodes);
    ExpectCaptionsOnTheirBarcodesPages(barcodes);
    EXPECT_EQ(Pairs(barcodes, 'S'), CollapsedRows(StandardInterfacesAtDefaults));
    EXPECT_EQ(Pairs(barcodes, 'C'), ComOptionsSectionAtDefaults);
    EXPECT_TRUE(Printed().messages.empty());
}

TEST_F(DefaultPrintOutTest, EveryJobIsItsOwnDocumentInOrder)
{
    ASSERT_EQ(Printed().lines.size(), 6u);

    // File Info: text only, in bold after the title.
    const std::vector<std::string> fileInfo = Texts(Printed().lines[0]);
    const std::vector<std::string> expectedInfo = {
        "File Info",
        "File Name: Counter 3",
        Collapsed("Directory:     " + Printed().baseDir + "/UserFiles/"),
        Collapsed("Created on:     " +
                  QLocale::system().toString(QDate(2026, 3, 14), QLocale::ShortFormat).toStdString()),
        "Notes:",
        "First note",
        "Second note"};
    EXPECT_EQ(fileInfo, expectedInfo);
    EXPECT_TRUE(Printed().fileInfoBarcodes.empty());

    EXPECT_EQ(Texts(Printed().lines[1])[0], "Com Options");
    const std::vector<PrintedBarcode> &symbologies = Printed().barcodes[2];
    ExpectEveryReaderAgrees(symbologies);
    ExpectCaptionsOnTheirBarcodesPages(symbologies);
    EXPECT_EQ(Pairs(symbologies, 'C'), SymbologiesAtDefaults);
    EXPECT_EQ(Texts(Printed().lines[3])[0], "ADF Rules");
    const std::vector<PrintedBarcode> &other = Printed().barcodes[4];
    ExpectEveryReaderAgrees(other);
    ExpectCaptionsOnTheirBarcodesPages(other);
    EXPECT_EQ(Pairs(other, 'C'), OtherSettingsAtDefaults);
    const std::vector<PrintedBarcode> &spci = Printed().barcodes[5];
    ExpectEveryReaderAgrees(spci);
    ExpectCaptionsOnTheirBarcodesPages(spci);
    EXPECT_EQ(Pairs(spci, 'S'), (std::vector<Pair>{{"SPCI Mode: Duplication", "SXSAC10101016"}}));
    EXPECT_EQ(Texts(Printed().lines[5])[0], "SPCI Barcode");
    EXPECT_TRUE(Printed().messages.empty());
    EXPECT_TRUE(Printed().cursorRestored);
}

// The notes lines the File Info job prints, as the configuration file keeps
// them: no line for an empty memo, none after a final line break, but an
// empty line between two breaks.
TEST_F(PrintFormTest, NotesLinesOfTheMemo)
{
    const std::pair<QString, std::vector<std::string>> cases[] = {
        {"", {}},
        {"First note", {"First note"}},
        {"First note\n", {"First note"}},
        {"First note\n\nThird note", {"First note", "", "Third note"}},
        {"First note\n\n", {"First note", ""}},
    };
    for (const auto &[text, lines] : cases) {
        Main().NotesMemo->setPlainText(text);
        EXPECT_EQ(ReadMainWindowForPrint(Main()).notes, lines) << text.toStdString();
    }
}

// The working directory is a system name (UTF-8 here); the File Info
// page shows its letters, not its bytes read as Windows-1252.
TEST_F(PrintFormTest, DirectoryWithALetterBeyondAscii)
{
    const std::string saved = BaseDir;
    BaseDir = "/home/tech/w\xC3\xB6rk";
    const std::vector<std::string> files = PrintJobs({Print().FileInfoCheckBox}, false);
    BaseDir = saved;
    ASSERT_EQ(files.size(), 1u);
    std::vector<std::string> texts;
    for (const std::vector<PageLine> &page : PageLines(files[0]))
        for (const PageLine &line : page)
            texts.push_back(line.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "/home/tech/w\xC3\xB6rk/UserFiles/"), texts.end())
        << ::testing::PrintToString(texts);
}

// A text of numbered words: "<tag>w1 <tag>w2 ..."; every word its own.
std::string NumberedWords(const std::string &tag, int count)
{
    std::string text;
    for (int word = 1; word <= count; ++word)
        text += (word > 1 ? " " : "") + tag + "w" + std::to_string(word);
    return text;
}

// Every word of every page's text, as pdftotext reads it.
std::multiset<std::string> PrintedWords(const std::vector<std::vector<PageLine>> &pages)
{
    std::multiset<std::string> words;
    for (const std::vector<PageLine> &page : pages)
        for (const PageLine &line : page) {
            std::istringstream in(line.text);
            for (std::string word; in >> word;)
                words.insert(word);
        }
    return words;
}

TEST_F(DefaultPrintOutTest, NothingOutsideThePrintableArea)
{
    // No text line starts below BottomLimit, 400 layout units above the
    // bottom of the printable area; the printable area begins a sixth of an
    // inch (12 points) down the paper.
    const auto expectAboveTheBottomLimit = [](const std::vector<std::vector<PageLine>> &pages, int limit) {
        for (const std::vector<PageLine> &page : pages)
            for (const PageLine &line : page)
                EXPECT_LE(line.yMin, (limit + 100) * 72.0 / 600.0) << line.text;
    };

    // The default Com Options job runs over several pages.
    ASSERT_EQ(Printed().lines.size(), 6u);
    EXPECT_GT(Printed().comOptionsInkOutside.size(), 1u);
    for (std::size_t page = 0; page < Printed().comOptionsInkOutside.size(); ++page)
        EXPECT_EQ(Printed().comOptionsInkOutside[page], 0) << "Com Options page " << page + 1;
    expectAboveTheBottomLimit(Printed().lines[1], Printed().bottomLimit);

    // Short notes, then long ones that wrap into ten lines and more: some of
    // them run into the bottom of a page.
    QString notes = QString("A line of notes\n").repeated(120);
    std::vector<std::string> longNotes;
    for (int note = 1; note <= 12; ++note) {
        longNotes.push_back(NumberedWords("n" + std::to_string(note), 100 + 3 * note));
        notes += QString::fromStdString(longNotes.back()) + "\n";
    }
    Main().NotesMemo->setPlainText(notes);
    const std::vector<std::string> files = PrintJobs({Print().FileInfoCheckBox}, true);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<std::string> pages = RenderPages(files[0]);
    EXPECT_GT(pages.size(), 1u);
    for (const std::string &page : pages)
        EXPECT_EQ(InkOutsidePrintableArea(page), 0) << page;
    const std::vector<std::vector<PageLine>> fileInfo = PageLines(files[0]);
    expectAboveTheBottomLimit(fileInfo, print->Layout().BottomLimit);

    // Every note line made it, over the page breaks, and every word of the
    // long ones.
    int notesLines = 0;
    for (const std::string &text : Texts(fileInfo))
        notesLines += text == "A line of notes" ? 1 : 0;
    EXPECT_EQ(notesLines, 120);
    const std::multiset<std::string> words = PrintedWords(fileInfo);
    for (const std::string &note : longNotes) {
        std::istringstream in(note);
        for (std::string word; in >> word;)
            EXPECT_EQ(words.count(word), 1u) << word;
    }
}

TEST_F(PrintFormTest, ADFRulesWithBarcodesFromTheHighestRuleDown)
{
    // Two rules; Rule 2 has two criteria, one with a data text no barcode
    // can carry and one too wide for a column at the full module.
    ADFRulesForPrint.ruleCount = [] { return 2; };
    ADFRulesForPrint.ruleName = [](int rule) { return "Rule " + std::to_string(rule); };
    const std::string wide = "7A" + std::string(44, 'W');
    ADFRulesForPrint.barcodeList = [wide] {
        return std::vector<std::string>{
            "Rule 2",    "6",  "Code Length 4", "7A04", "Bad Data", std::string("7A\x01", 3),
            "Wide Data", wide, "Rule 1",        "0"};
    };
    const std::vector<std::string> files = PrintJobs({Print().ADFRulesCheckBox}, true);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<Pair> pairs = ReadAllPairs(files[0]);
    const std::vector<Pair> expected = {
        {"Erase All Rules", "80"}, {"Begin New Rule", "7B1211"}, {"Code Length 4", "7A04"}, {"Wide Data", wide},
        {"Save Rule", "4"},        {"Begin New Rule", "7B1211"}, {"Save Rule", "4"}};
    EXPECT_EQ(pairs, expected);
    const std::vector<std::string> texts = Texts(PageLines(files[0]));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "NOTE: Scan the ADF Rules barcodes in the order printed"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Bad Data"), texts.end());
    const auto rule2 = std::find(texts.begin(), texts.end(), "Rule 2");
    const auto rule1 = std::find(texts.begin(), texts.end(), "Rule 1");
    ASSERT_NE(rule2, texts.end());
    ASSERT_NE(rule1, texts.end());
    EXPECT_LT(rule2, rule1);
}

// Rule captions and rule lines that wrap, many of them, so that some wrap
// near the bottom of a page: each stays above BottomLimit, whole, and with
// barcodes each caption on its barcode's page.
TEST_F(PrintFormTest, ADFRulesThatWrapNearTheBottomStayOnThePage)
{
    std::vector<std::string> captions;
    std::vector<std::string> list = {"Rule 1", "0"};
    for (int entry = 1; entry <= 24; ++entry) {
        captions.push_back(NumberedWords("c" + std::to_string(entry), 18 + entry % 4 * 6));
        list.push_back(captions.back());
        list.push_back("6A14" + std::to_string(100 + entry));
    }
    list[1] = std::to_string(2 * captions.size());
    ADFRulesForPrint.ruleCount = [] { return 1; };
    ADFRulesForPrint.ruleName = [](int rule) { return "Rule " + std::to_string(rule); };
    ADFRulesForPrint.barcodeList = [list] { return list; };
    ADFRulesForPrint.printText = [captions] {
        std::vector<std::string> lines = {"Rule 1"};
        for (const std::string &caption : captions)
            lines.push_back(caption + " " + caption);
        return lines;
    };

    const double bottomLimit = [this] {
        PrintJobs({Print().ADFRulesCheckBox}, false);
        return (print->Layout().BottomLimit + 100) * 72.0 / 600.0;
    }();
    const std::string text = print->PrintedFiles().at(0);
    const std::string withBarcodes = PrintJobs({Print().ADFRulesCheckBox}, true).at(0);
    // The barcodes' read-back renders their pages; the text's are rendered
    // here.
    std::vector<std::string> barcodePages;
    const std::vector<Pair> pairs = ReadAllPairs(withBarcodes, &barcodePages);
    for (const std::string &file : {text, withBarcodes}) {
        const std::vector<std::string> pages = file == text ? RenderPages(text) : barcodePages;
        EXPECT_GT(pages.size(), 2u) << file;
        for (const std::string &page : pages)
            EXPECT_EQ(InkOutsidePrintableArea(page), 0) << page;
        const std::vector<std::vector<PageLine>> lines = PageLines(file);
        for (const std::vector<PageLine> &page : lines)
            for (const PageLine &line : page)
                EXPECT_LE(line.yMin, bottomLimit) << line.text;
        // Every word, as often as it was printed.
        const std::multiset<std::string> words = PrintedWords(lines);
        for (const std::string &caption : captions) {
            std::istringstream in(caption);
            for (std::string word; in >> word;)
                EXPECT_EQ(words.count(word), file == text ? 2u : 1u) << word;
        }
    }

    std::vector<Pair> expected = {{"Erase All Rules", "80"}, {"Begin New Rule", "7B1211"}};
    for (std::size_t entry = 0; entry < captions.size(); ++entry)
        expected.emplace_back(captions[entry], list[3 + 2 * entry]);
    expected.emplace_back("Save Rule", "4");
    EXPECT_EQ(pairs, expected);
}

TEST_F(PrintFormTest, ADFRulesAsTextWrapAndLeaveTheChangeFlag)
{
    ADFRulesForPrint.ruleCount = [] { return 1; };
    const std::string longLine = "Rule 1 sends the data with every character after the third one, then a "
                                 "carriage return and a line feed to the host";
    const std::string longWord(120, 'X');
    ADFRulesForPrint.printText = [=] { return std::vector<std::string>{"Rule 1", "", longLine, longWord}; };
    ADFModified = true;
    const std::vector<std::string> files = PrintJobs({Print().ADFRulesCheckBox}, false);
    EXPECT_TRUE(ADFModified);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<std::vector<PageLine>> pages = PageLines(files[0]);
    std::vector<std::string> texts = Texts(pages);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "ADF Rules");
    EXPECT_EQ(texts[1], "Rule 1");
    // The long line wraps at blanks, the long word at the last character
    // that fits; nothing is lost.
    std::string joined;
    std::string xs;
    for (std::size_t i = 2; i < texts.size(); ++i) {
        if (texts[i][0] == 'X')
            xs += texts[i];
        else
            joined += (joined.empty() ? "" : " ") + texts[i];
    }
    EXPECT_EQ(joined, longLine);
    EXPECT_EQ(xs, longWord);
    EXPECT_GT(texts.size(), 5u);
    ADFModified = false;
}

TEST_F(PrintFormTest, NoBoxTickedPrintsNothingAndCloses)
{
    print->show();
    print->OKToolButtonClick();
    EXPECT_TRUE(print->PrintedFiles().empty());
    EXPECT_FALSE(print->isVisible());
    EXPECT_TRUE(dialogs.Modals().empty()); // the PDF printer needs no dialog
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PrintFormTest, CancelledSystemPrintDialogKeepsTheDialogOpen)
{
    unsetenv("QUILLET_PRINT_PDF");
    TPrintForm systemPrint(main);
    ConnectPrintForm(systemPrint, *main->ui);
    systemPrint.ui->FileInfoCheckBox->setChecked(true);
    systemPrint.show();
    dialogs.AnswerModal(false);
    systemPrint.OKToolButtonClick();
    EXPECT_EQ(dialogs.Modals(), std::vector<std::string>{"PrintDialog"});
    EXPECT_TRUE(systemPrint.isVisible());
    EXPECT_TRUE(systemPrint.PrintedFiles().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PrintFormTest, PrinterWithoutBitmapsPrintsTextAfterOneBox)
{
    Platform::SetPrinterBitmapSupportHandler([] { return false; });
    const std::vector<std::string> files = PrintJobs({Print().SymbologiesCheckBox, Print().SPCIBarCodeCheckBox}, true);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Device Error");
    EXPECT_EQ(dialogs.Messages()[0].text, "Printer cannot display bitmaps.");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(BarcodeTexts(files[0]).empty());
    EXPECT_TRUE(BarcodeTexts(files[1]).empty());
    const std::vector<std::string> texts = Texts(PageLines(files[1]));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "SPCI Mode: Duplication"), texts.end());

    // A capable printer at the next OK prints the barcodes again.
    Platform::SetPrinterBitmapSupportHandler(nullptr);
    print->OKToolButtonClick();
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    ASSERT_EQ(print->PrintedFiles().size(), 2u);
    EXPECT_EQ(Pairs(ReadPrintedBarcodes(print->PrintedFiles()[1]), 'S').size(), 1u);
}

TEST_F(PrintFormTest, PrinterThatCannotStartGivesOneBox)
{
    const std::string missing = pdfFolder.File("no/such/folder");
    setenv("QUILLET_PRINT_PDF", missing.c_str(), 1);
    TPrintForm failing(main);
    ConnectPrintForm(failing, *main->ui);
    failing.ui->FileInfoCheckBox->setChecked(true);
    failing.ui->SymbologiesCheckBox->setChecked(true);
    failing.ui->SPCIBarCodeCheckBox->setChecked(true);
    failing.OKToolButtonClick();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Device Error");
    EXPECT_TRUE(failing.PrintedFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PrintFormTest, EnterPrintsAndEscapeCloses)
{
    Print().SPCIBarCodeCheckBox->setChecked(true);
    print->show();
    QTest::keyClick(Print().FileInfoCheckBox, Qt::Key_Return);
    EXPECT_EQ(print->PrintedFiles().size(), 1u);
    EXPECT_FALSE(print->isVisible());
    print->show();
    QTest::keyClick(Print().PrinterSetupButton, Qt::Key_Escape);
    EXPECT_FALSE(print->isVisible());
    EXPECT_EQ(print->PrintedFiles().size(), 1u);
}

TEST_F(PrintFormTest, DialogStartsUntickedWithPrinterSelected)
{
    for (QCheckBox *box :
         {Print().FileInfoCheckBox, Print().ComOptionsCheckBox, Print().SymbologiesCheckBox, Print().ADFRulesCheckBox,
          Print().OtherSettingsCheckBox, Print().SPCIBarCodeCheckBox, Print().ProgrammingBarCodesCheckBox})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(Print().PrinterRadioButton->isChecked());
    EXPECT_EQ(print->windowTitle(), "Print");
    EXPECT_EQ(print->size(), QSize(389, 224));
    EXPECT_EQ(print->font().family(), "Arial");
    EXPECT_EQ(print->font().pixelSize(), 11);
}

TEST_F(PrintFormTest, HelpShowsThePrintTopic)
{
    Platform::SetHelpFile(std::string(QUILLET_SAMPLES_DIR) + "/HelpFiles/QUILLET.HLP");
    QTest::mouseClick(Print().HelpToolButton, Qt::LeftButton);
    ASSERT_NE(Platform::HelpBrowser(), nullptr);
    EXPECT_TRUE(Platform::HelpBrowser()->toPlainText().startsWith("Tick the parts of the configuration to print"))
        << Platform::HelpBrowser()->toPlainText().toStdString();
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(PrintFormTest, PrintMenuItemAndToolButtonShowTheDialog)
{
    dialogs.AnswerModal(false);
    dialogs.AnswerModal(false);
    main->ui->PrintMenuItem->trigger();
    QTest::mouseClick(main->PrintToolButton, Qt::LeftButton);
    EXPECT_EQ(dialogs.Modals(), (std::vector<std::string>{"PrintForm", "PrintForm"}));
    EXPECT_TRUE(print->PrintedFiles().empty());
}

TEST_F(PrintFormTest, PrinterSetupShowsTheSystemDialog)
{
    dialogs.AnswerModal(false);
    QTest::mouseClick(Print().PrinterSetupButton, Qt::LeftButton);
    EXPECT_EQ(dialogs.Modals(), std::vector<std::string>{"PrinterSetupDialog"});
    EXPECT_TRUE(print->PrintedFiles().empty());
}

// The rules of the rule store, by the worked example of its barcode list:
// Rule 1 selects PDF with a code length of 12 and skips ahead 5 characters;
// Rule 2 is blank.
void StoreTwoRules()
{
    ResetADFRules();
    ADFRuleField(1, ADFFieldCodeTypeMode) = ADFSelectCode;
    ADFRuleField(1, ADFFieldCodeTypeSummary) = "1  Code(s) ";
    ADFRuleField(1, ADFFieldFirstCodeType + 0) = ADFCodeTypeNames[0];
    ADFRuleField(1, ADFFieldLengthMode) = ADFEnterLength;
    ADFRuleField(1, ADFFieldLength) = "12";
    ADFRuleField(1, ADFFieldFirstAction) = "1.               Skip   ahead   5   character(s)";
    ++ADFRuleCount;
    AppendBlankADFRule(ADFRuleCount);
}

TEST_F(PrintFormTest, ADFRulesOfTheRuleStoreWithBarcodes)
{
    StoreTwoRules();
    ADFModified = false;
    const std::vector<std::string> files = PrintJobs({Print().ADFRulesCheckBox}, true);
    ASSERT_EQ(files.size(), 1u);
    const std::vector<Pair> pairs = ReadAllPairs(files[0]);
    const std::vector<Pair> expected = {
        {"Erase All Rules", "80"}, {"Begin New Rule", "7B1211"}, // Rule 2: nothing but its frame
        {"Save Rule", "4"},        {"Begin New Rule", "7B1211"}, // Rule 1
        {"PDF", "6C13D00"},        {"Code Length: 12", "6C1370C"}, {"Skip Ahead 5 character(s)", "6A143305"},
        {"Save Rule", "4"}};
    EXPECT_EQ(pairs, expected);
    EXPECT_FALSE(ADFModified);
}

TEST_F(PrintFormTest, ADFRulesOfTheRuleStoreAsText)
{
    StoreTwoRules();
    ADFModified = true;
    const std::vector<std::string> files = PrintJobs({Print().ADFRulesCheckBox}, false);
    ASSERT_EQ(files.size(), 1u);
    // A print is not a save: the rules stay marked as changed.
    EXPECT_TRUE(ADFModified);
    const std::vector<std::string> texts = Texts(PageLines(files[0]));
    const auto rule2 = std::find(texts.begin(), texts.end(), "Rule 2");
    const auto rule1 = std::find(texts.begin(), texts.end(), "Rule 1");
    ASSERT_NE(rule2, texts.end());
    ASSERT_NE(rule1, texts.end());
    EXPECT_LT(rule2, rule1);
    EXPECT_NE(std::find(rule1, texts.end(), "Code Length: Enter Length , Code Value: 12"), texts.end());
    EXPECT_NE(std::find(rule1, texts.end(), "1. Skip ahead 5 character(s)"), texts.end());
    EXPECT_TRUE(BarcodeTexts(files[0]).empty());
    ADFModified = false;
}

// The numbered files of a print to a chosen file: the chosen file first,
// then the name with the document's number before its suffix.
TEST(NumberedOutputFileTest, NumberStandsBeforeTheSuffix)
{
    const struct {
        std::string chosen;
        int number;
        std::string expected;
    } cases[] = {
        {"/home/ann/Config.pdf", 1, "/home/ann/Config.pdf"},
        {"/home/ann/Config.pdf", 2, "/home/ann/Config-2.pdf"},
        {"/home/ann/Config.pdf", 6, "/home/ann/Config-6.pdf"},
        {"/home/ann/Scanner 4.v2.pdf", 3, "/home/ann/Scanner 4.v2-3.pdf"},
        {"/home/ann/Config", 2, "/home/ann/Config-2"},
        {"/home/ann.d/Config", 2, "/home/ann.d/Config-2"},
    };
    for (const auto &row : cases)
        EXPECT_EQ(Platform::NumberedOutputFile(row.chosen, row.number), row.expected)
            << row.chosen << " #" << row.number;
}

// A print to a file chosen in the system print dialog: the dialog leaves
// the PDF format and the file name on the printer, as it does when the user
// picks "Print to File".
class PrintToFileTest : public PrintFormTest {
protected:
    void SetUp() override
    {
        PrintFormTest::SetUp();
        if (IsSkipped())
            return;
        unsetenv("QUILLET_PRINT_PDF");
        form = std::make_unique<TPrintForm>(main);
        ConnectPrintForm(*form, *main->ui);
        Platform::SetModalHandler([this](QDialog &dialog) {
            auto &printDialog = dynamic_cast<QPrintDialog &>(dialog);
            offeredFiles.push_back(printDialog.printer()->outputFileName().toStdString());
            printDialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            printDialog.printer()->setOutputFileName(QString::fromStdString(chosen));
            // The output file field as the user typed it, when a test says.
            if (!typed.empty()) {
                auto *field = printDialog.findChild<QLineEdit *>("filename");
                if (!field)
                    ADD_FAILURE() << "the print dialog has no output file field";
                else
                    field->setText(QString::fromStdString(typed));
            }
            return static_cast<int>(QDialog::Accepted);
        });
    }

    void TearDown() override
    {
        Platform::SetModalHandler(nullptr);
        form.reset();
        PrintFormTest::TearDown();
    }

    void Tick(std::size_t jobs)
    {
        QCheckBox *const boxes[] = {form->ui->FileInfoCheckBox,      form->ui->ComOptionsCheckBox,
                                    form->ui->SymbologiesCheckBox,   form->ui->ADFRulesCheckBox,
                                    form->ui->OtherSettingsCheckBox, form->ui->SPCIBarCodeCheckBox};
        for (std::size_t job = 0; job < std::size(boxes); ++job)
            boxes[job]->setChecked(job < jobs);
        form->ui->ProgrammingBarCodesCheckBox->setChecked(true);
    }

    std::string Numbered(int number) const { return Platform::NumberedOutputFile(chosen, number); }

    static std::string Contents(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The messages of a print since messagesBefore: the question whether
    // to replace files, then the box at the end of the print with the text.
    void ExpectQuestionThenDeviceErrorBox(std::size_t messagesBefore, const std::string &text) const
    {
        ASSERT_EQ(dialogs.Messages().size(), messagesBefore + 2);
        EXPECT_EQ(dialogs.Messages()[messagesBefore].buttons, Platform::MessageButtons::YesNo);
        const ScriptedDialogs::Shown &box = dialogs.Messages().back();
        EXPECT_EQ(box.caption, "Device Error");
        EXPECT_EQ(box.buttons, Platform::MessageButtons::OK);
        EXPECT_EQ(box.icon, Platform::MessageIcon::Error);
        EXPECT_EQ(box.text, text);
    }

    // A PDF from its header to its end mark: no part cut off.
    static bool WholePdf(const std::string &bytes)
    {
        return bytes.rfind("%PDF-", 0) == 0 && bytes.size() > 6 && bytes.compare(bytes.size() - 6, 6, "%%EOF\n") == 0;
    }

    TempDir output;
    std::string chosen = output.File("Config.pdf");
    std::unique_ptr<TPrintForm> form;
    std::vector<std::string> offeredFiles; // what the system print dialog showed
    std::string typed;                     // the output file field, when set
};

TEST_F(PrintToFileTest, EveryJobGoesToAFileOfItsOwn)
{
    Tick(6);
    form->show();
    form->OKToolButtonClick();

    const std::vector<std::string> expectedFiles = {chosen,      Numbered(2), Numbered(3),
                                                    Numbered(4), Numbered(5), Numbered(6)};
    EXPECT_EQ(form->PrintedFiles(), expectedFiles);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_FALSE(form->isVisible());

    // Each file holds its own job, from its title on its first page to its
    // last page; the jobs of more than one page keep all of them.
    const std::string titles[] = {"File Info", "Com Options",    "Symbologies",
                                  "ADF Rules", "Other Settings", "SPCI Barcode"};
    std::size_t pages = 0;
    for (std::size_t job = 0; job < expectedFiles.size(); ++job) {
        const std::vector<std::vector<PageLine>> lines = PageLines(expectedFiles[job]);
        ASSERT_FALSE(lines.empty()) << expectedFiles[job];
        ASSERT_FALSE(lines[0].empty()) << expectedFiles[job];
        EXPECT_EQ(lines[0][0].text, titles[job]) << expectedFiles[job];
        const std::vector<std::string> texts = Texts(lines);
        for (std::size_t other = 0; other < expectedFiles.size(); ++other) {
            if (other != job) {
                EXPECT_EQ(std::count(texts.begin(), texts.end(), titles[other]), 0)
                    << titles[other] << " in " << expectedFiles[job];
            }
        }
        pages += lines.size();
    }
    // The Com Options job alone runs over several pages.
    EXPECT_GT(PageLines(expectedFiles[1]).size(), 1u);
    EXPECT_GT(pages, expectedFiles.size());
    EXPECT_FALSE(std::filesystem::exists(Numbered(7)));

    // The next print offers the file the user chose, not a numbered one.
    form->OKToolButtonClick();
    EXPECT_EQ(offeredFiles.back(), chosen);
}

// Numbered files that exist already are replaced only when the user says
// so; No prints nothing and leaves the Print dialog open, as a cancelled
// system print dialog does. Files beyond the print's own are not asked for.
TEST_F(PrintToFileTest, ExistingNumberedFilesAreReplacedOnlyWhenTheUserSaysSo)
{
    const struct {
        std::size_t jobs;
        std::vector<int> existing; // numbers of files already there
        bool asked;
        Platform::MessageAnswer answer; // to the question, when asked
        bool printed;
    } cases[] = {
        {3, {3}, true, Platform::MessageAnswer::No, false},
        {3, {2, 3}, true, Platform::MessageAnswer::Yes, true},
        {2, {3, 4}, false, {}, true},
        {1, {2}, false, {}, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(testing::Message() << row.jobs << " jobs, " << row.existing.size() << " files there");
        for (const auto &entry : std::filesystem::directory_iterator(output.Path()))
            std::filesystem::remove(entry.path());
        for (int number : row.existing)
            std::ofstream(Numbered(number)) << "kept " << number;
        const std::size_t messagesBefore = dialogs.Messages().size();
        if (row.asked)
            dialogs.Answer(row.answer);
        Tick(row.jobs);
        form->show();
        form->OKToolButtonClick();

        const bool asked = dialogs.Messages().size() > messagesBefore;
        EXPECT_EQ(asked, row.asked);
        if (asked) {
            const ScriptedDialogs::Shown &box = dialogs.Messages().back();
            EXPECT_EQ(box.caption, "Print");
            EXPECT_EQ(box.buttons, Platform::MessageButtons::YesNo);
            for (int number : row.existing) {
                const std::string name = std::filesystem::path(Numbered(number)).filename().string();
                EXPECT_NE(box.text.find(name), std::string::npos) << box.text;
            }
        }
        EXPECT_EQ(form->isVisible(), !row.printed);
        EXPECT_EQ(std::filesystem::exists(chosen), row.printed);
        if (row.printed) {
            EXPECT_EQ(form->PrintedFiles().size(), row.jobs);
        }
        for (int number : row.existing) {
            const bool replaced = row.printed && static_cast<std::size_t>(number) <= row.jobs;
            EXPECT_EQ(Contents(Numbered(number)) == "kept " + std::to_string(number), !replaced) << Numbered(number);
            if (replaced) {
                EXPECT_EQ(PageLines(Numbered(number)).at(0).at(0).text, number == 2 ? "Com Options" : "Symbologies");
            }
        }
    }
}

// The system print dialog asks before it replaces the file its output file
// field names, read from the working directory, but writes a relative name
// into the home folder. A chosen file that exists and that the dialog did
// not ask about is asked about with the numbered files; one it asked about
// is not asked about again.
TEST_F(PrintToFileTest, AnExistingChosenFileTheDialogDidNotAskAboutIsAskedFor)
{
    const struct {
        const char *what;
        bool relative; // the field holds the bare name, else the whole path
        bool exists;
        bool asked;
        Platform::MessageAnswer answer; // to the question, when asked
        bool printed;
    } cases[] = {
        {"relative name, No", true, true, true, Platform::MessageAnswer::No, false},
        {"relative name, Yes", true, true, true, Platform::MessageAnswer::Yes, true},
        {"relative name of a new file", true, false, false, {}, true},
        {"whole path, asked by the dialog", false, true, false, {}, true},
    };
    ASSERT_NE(QDir::current().absoluteFilePath("Config.pdf").toStdString(), chosen);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        for (const auto &entry : std::filesystem::directory_iterator(output.Path()))
            std::filesystem::remove(entry.path());
        if (row.exists)
            std::ofstream(chosen) << "kept";
        typed = row.relative ? "Config.pdf" : chosen;
        const std::size_t messagesBefore = dialogs.Messages().size();
        if (row.asked)
            dialogs.Answer(row.answer);
        Tick(2);
        form->show();
        form->OKToolButtonClick();

        ASSERT_EQ(dialogs.Messages().size(), messagesBefore + (row.asked ? 1 : 0));
        if (row.asked) {
            EXPECT_NE(dialogs.Messages().back().text.find("\nConfig.pdf\n"), std::string::npos)
                << dialogs.Messages().back().text;
        }
        EXPECT_EQ(form->isVisible(), !row.printed);
        EXPECT_EQ(Contents(chosen) == "kept", row.exists && !row.printed);
        EXPECT_EQ(std::filesystem::exists(Numbered(2)), row.printed);
    }
}

// Gives every file and folder under the folder back to its owner's hands,
// so that the next case can clear it.
void RemoveEverythingIn(const std::string &folder)
{
    using std::filesystem::perms;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_symlink()) // its own rights are never asked; its end may be gone
            std::filesystem::permissions(entry.path(), perms::owner_all, std::filesystem::perm_options::add);
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
}

// The lines of the box for the numbered files 2 to 4 of a chosen name with
// that stem, each too long for its folder.
std::vector<std::string> NumberedNamesTooLong(const std::string &stem)
{
    std::vector<std::string> lines;
    for (int number = 2; number <= 4; ++number)
        lines.push_back(stem + "-" + std::to_string(number) + ".pdf (name too long)");
    return lines;
}

// A chain of links from the name to end in which every hop passes "d", a
// link to the folder itself: name -> d/name-1 -> d/name-2 ... -> d/end, of
// hops links besides d. The system follows two links for each hop.
void MakeChainThroughAFolderLink(const std::string &folder, const std::string &name, int hops, const std::string &end)
{
    if (!std::filesystem::is_symlink(folder + "/d"))
        std::filesystem::create_directory_symlink(".", folder + "/d");
    std::string from = name;
    for (int hop = 1; hop < hops; ++hop) {
        const std::string next = name + "-" + std::to_string(hop);
        std::filesystem::create_symlink("d/" + next, folder + "/" + from);
        from = next;
    }
    std::filesystem::create_symlink("d/" + end, folder + "/" + from);
}

// Before a job prints, every file the print would write is checked. The PDF
// is written as a save writes a file, into a new file beside it that then
// takes its name, so an existing file must take writing and its folder new
// files, and a new one needs a folder that takes new files, and names of
// that length. A symbolic link is judged
// where its chain ends, as the writer follows it. The files that cannot be
// written are named in one box with the reason; nothing is printed and the
// Print dialog stays open, so that another file can be chosen, as after No
// to the replace question.
TEST_F(PrintToFileTest, FilesThatCannotBeWrittenAreNamedAndNothingIsPrinted)
{
    using std::filesystem::perms;
    // Also where the tests run as root, permissions hold as for any user.
    const HeldToFilePermissions heldToPermissions;
    const std::string probe = output.File("probe");
    WriteFile(probe, "");
    std::filesystem::permissions(probe, perms::owner_read);
    ASSERT_FALSE(std::ofstream(probe, std::ios::app).is_open()) << "a read-only file takes writing here";
    // The long names below are made for the limit of the folder the test
    // runs in (255 bytes on most file systems).
    const long nameLimit = ::pathconf(output.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameLimit, 8);
    const std::size_t stemAtLimit = static_cast<std::size_t>(nameLimit) - 4; // before ".pdf"
    const struct {
        const char *what;
        std::string folder; // of the chosen file "Dir.pdf"
        std::function<void(const std::string &folder)> prepare;
        std::vector<std::string> named; // the lines of the box that name the files
        std::string chosenName = "Dir.pdf";
    } cases[] = {
        {"a numbered file is a folder",
         "out",
         [](const std::string &folder) { std::filesystem::create_directories(folder + "/Dir-3.pdf"); },
         {"Dir-3.pdf (a folder)"}},
        // Opening a pipe to write the PDF would wait for a reader.
        {"a numbered file is a pipe",
         "out",
         [](const std::string &folder) { ASSERT_EQ(::mkfifo((folder + "/Dir-4.pdf").c_str(), 0666), 0); },
         {"Dir-4.pdf (not a regular file)"}},
        {"a numbered file exists read-only",
         "out",
         [](const std::string &folder) {
             WriteFile(folder + "/Dir-2.pdf", "kept");
             std::filesystem::permissions(folder + "/Dir-2.pdf", perms::owner_read | perms::group_read);
         },
         {"Dir-2.pdf (read-only)"}},
        // Each file is written as a save writes one, into a new file beside
        // it that then takes its name: the chosen file that exists needs a
        // folder that takes new names as much as the numbered ones.
        {"the folder is read-only and only the chosen file exists",
         "out",
         [](const std::string &folder) {
             WriteFile(folder + "/Dir.pdf", "kept");
             std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec);
         },
         {"Dir.pdf (its folder is read-only)", "Dir-2.pdf (its folder is read-only)",
          "Dir-3.pdf (its folder is read-only)", "Dir-4.pdf (its folder is read-only)"}},
        {"the folder is missing",
         "missing",
         [](const std::string &) {},
         {"Dir.pdf (its folder does not exist)", "Dir-2.pdf (its folder does not exist)",
          "Dir-3.pdf (its folder does not exist)", "Dir-4.pdf (its folder does not exist)"}},
        // The writer makes the file a link that leads nowhere names, in the
        // folder the link names, not in the link's own.
        {"numbered files are links into a missing folder, a read-only folder and to themselves",
         "out",
         [](const std::string &folder) {
             std::filesystem::create_directories(folder + "/locked");
             std::filesystem::permissions(folder + "/locked", perms::owner_read | perms::owner_exec);
             std::filesystem::create_symlink("gone/Part.pdf", folder + "/Dir-2.pdf");
             std::filesystem::create_symlink("locked/Part.pdf", folder + "/Dir-3.pdf");
             std::filesystem::create_symlink("Dir-4.pdf", folder + "/Dir-4.pdf");
         },
         {"Dir-2.pdf (a link into a folder that does not exist)", "Dir-3.pdf (a link into a read-only folder)",
          "Dir-4.pdf (a link loop)"}},
        // A folder that cannot be entered takes no file, whatever else it
        // allows; the folders inside it cannot be reached.
        {"numbered files are links into a folder that cannot be entered, through one, into a missing one",
         "out",
         [](const std::string &folder) {
             std::filesystem::create_directories(folder + "/shut/inner");
             std::filesystem::permissions(folder + "/shut", perms::owner_read | perms::owner_write);
             std::filesystem::create_symlink("shut/Part.pdf", folder + "/Dir-2.pdf");
             std::filesystem::create_symlink("shut/inner/Part.pdf", folder + "/Dir-3.pdf");
             std::filesystem::create_symlink("gone/deeper/Part.pdf", folder + "/Dir-4.pdf");
         },
         {"Dir-2.pdf (a link into a folder that cannot be entered)",
          "Dir-3.pdf (a folder on its way cannot be entered)", "Dir-4.pdf (a link into a folder that does not exist)"}},
        {"the folder can be written but not entered",
         "out",
         [](const std::string &folder) {
             std::filesystem::permissions(folder, perms::owner_read | perms::owner_write | perms::group_read |
                                                      perms::group_write | perms::others_read | perms::others_write);
         },
         {"Dir.pdf (its folder cannot be entered)", "Dir-2.pdf (its folder cannot be entered)",
          "Dir-3.pdf (its folder cannot be entered)", "Dir-4.pdf (its folder cannot be entered)"}},
        {"the folder lies in a folder that can be read but not entered",
         "closed/inner",
         [](const std::string &folder) {
             std::filesystem::permissions(std::filesystem::path(folder).parent_path(),
                                          perms::owner_read | perms::owner_write | perms::group_read |
                                              perms::others_read);
         },
         {"Dir.pdf (a folder on its way cannot be entered)", "Dir-2.pdf (a folder on its way cannot be entered)",
          "Dir-3.pdf (a folder on its way cannot be entered)", "Dir-4.pdf (a folder on its way cannot be entered)"}},
        // A chain is followed link by link, relative texts from each link's
        // own folder; the system follows at most 40 links in one path.
        {"numbered files are chains of links",
         "out",
         [](const std::string &folder) {
             std::filesystem::create_directories(folder + "/open");
             std::filesystem::create_directories(folder + "/locked");
             std::filesystem::permissions(folder + "/locked", perms::owner_read | perms::owner_exec);
             std::filesystem::create_symlink("open/hop", folder + "/Dir-2.pdf");
             std::filesystem::create_symlink("Part.pdf", folder + "/open/hop");
             std::filesystem::create_symlink("hop-a", folder + "/Dir-3.pdf");
             std::filesystem::create_symlink(folder + "/locked/Part.pdf", folder + "/hop-a");
             std::filesystem::create_symlink("chain-1", folder + "/Dir-4.pdf");
             for (int link = 1; link < 40; ++link)
                 std::filesystem::create_symlink("chain-" + std::to_string(link + 1),
                                                 folder + "/chain-" + std::to_string(link));
             std::filesystem::create_symlink("open/End.pdf", folder + "/chain-40");
         },
         {"Dir-3.pdf (a link into a read-only folder)", "Dir-4.pdf (too many links on its way)"}},
        // The system counts the links it passes in folder names too: 40 in
        // all it follows (Dir-2.pdf, 20 hops), 42 it does not (Dir-3.pdf,
        // 21 hops, though no more than 21 links stand in the chain itself).
        {"numbered files are chains of links that each pass a link to the folder itself",
         "out",
         [](const std::string &folder) {
             MakeChainThroughAFolderLink(folder, "Dir-2.pdf", 20, "End-2.pdf");
             MakeChainThroughAFolderLink(folder, "Dir-3.pdf", 21, "End-3.pdf");
         },
         {"Dir-3.pdf (too many links on its way)"}},
        // The chosen name fits the folder's limit (254 and 255 bytes where it
        // is 255); its numbered names, two bytes longer, do not.
        {"the chosen name is one byte under the folder's limit", "out", [](const std::string &) {},
         NumberedNamesTooLong(std::string(stemAtLimit - 1, 'L')), std::string(stemAtLimit - 1, 'L') + ".pdf"},
        {"the chosen name is as long as the folder's limit", "out", [](const std::string &) {},
         NumberedNamesTooLong(std::string(stemAtLimit, 'L')), std::string(stemAtLimit, 'L') + ".pdf"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        RemoveEverythingIn(output.Path());
        const std::string folder = output.File(row.folder);
        if (row.folder != "missing")
            std::filesystem::create_directories(folder);
        row.prepare(folder);
        chosen = folder + "/" + row.chosenName;
        typed = chosen; // the system print dialog asked about the chosen file
        const std::map<std::string, std::string> before = FolderTree(output.Path());
        const std::size_t messagesBefore = dialogs.Messages().size();
        Tick(4);
        form->show();
        form->OKToolButtonClick();

        ASSERT_EQ(dialogs.Messages().size(), messagesBefore + 1);
        const ScriptedDialogs::Shown &box = dialogs.Messages().back();
        EXPECT_EQ(box.caption, "Print");
        EXPECT_EQ(box.buttons, Platform::MessageButtons::OK);
        std::string named;
        for (const std::string &line : row.named)
            named += line + "\n";
        EXPECT_EQ(box.text, "Every part is printed to a file of its own. These files cannot be written:\n" + named +
                                "\nNothing is printed. Please choose another file.");
        EXPECT_EQ(FolderTree(output.Path()), before);
        EXPECT_TRUE(form->isVisible());

        // The choice is made again: the system print dialog offers the file
        // chosen, and another one prints every part.
        const std::string offered = chosen;
        std::filesystem::create_directories(output.File("another"));
        chosen = typed = output.File("another/Dir.pdf");
        form->OKToolButtonClick();
        EXPECT_EQ(offeredFiles.back(), offered);
        EXPECT_EQ(dialogs.Messages().size(), messagesBefore + 1);
        EXPECT_EQ(form->PrintedFiles(), (std::vector<std::string>{chosen, Numbered(2), Numbered(3), Numbered(4)}));
        EXPECT_FALSE(form->isVisible());
    }
    RemoveEverythingIn(output.Path());
}

// In the real system print dialog, already shown: chooses printing to a
// file, types the name into the output file field and clicks Print. False,
// with a failure, when the dialog has no such controls.
bool TypeIntoTheDialogAndClickPrint(QPrintDialog &dialog, const std::string &typed)
{
    auto *printers = dialog.findChild<QComboBox *>("printers");
    auto *field = dialog.findChild<QLineEdit *>("filename");
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    if (!printers || !field || !buttons || !buttons->button(QDialogButtonBox::Ok)) {
        ADD_FAILURE() << "the print dialog has no printer list, file field or Print button";
        return false;
    }
    printers->setCurrentIndex(printers->count() - 1); // "Print to File (PDF)"
    field->setText(QString::fromStdString(typed));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QApplication::processEvents();
    return true;
}

// Print in the system print dialog checks the file its field names by
// opening it to write, which on a named pipe would wait for a reader for
// ever, the whole program with it. A pipe typed there (or a link to one) is
// named in the box before that check, with nothing opened and nothing
// printed, and the dialog stays open for another file. Here the real
// dialog runs, its own controls set and its Print button clicked; the pipe
// lets a writer go at once, and boxes the dialog shows of its own are
// closed, so that a return of the fault fails the test instead of hanging
// it.
TEST_F(PrintToFileTest, APipeTypedInThePrintDialogIsRefusedAndTheDialogStaysOpen)
{
    const struct {
        const char *what;
        std::string typed; // into the dialog's file field
        std::string shown; // the name in the box
        bool homeHere;     // the home folder is the pipe's, the working directory another
    } cases[] = {
        {"the pipe itself", output.File("Pipe.pdf"), "Pipe.pdf", false},
        {"a link to the pipe", output.File("Link.pdf"), "Link.pdf", false},
        // A relative name is written into the home folder, and judged there.
        {"a relative name, the pipe in the home folder", "Pipe.pdf", "Pipe.pdf", true},
    };
    PipeWithPassingReader pipe(output.File("Pipe.pdf"));
    std::filesystem::create_symlink("Pipe.pdf", output.File("Link.pdf"));
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ASSERT_NE(QDir::currentPath().toStdString(), output.Path());
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        setenv("HOME", row.homeHere ? output.Path().c_str() : home.c_str(), 1);
        const std::size_t messagesBefore = dialogs.Messages().size();
        const std::string another = output.File("Another.pdf");
        std::filesystem::remove(another);
        std::filesystem::remove(output.File("Another-2.pdf"));
        std::vector<std::string> ownBoxesOfTheDialog;
        bool refusedWhileOpen = false;
        std::size_t messagesWhileOpen = 0;
        const std::map<std::string, std::string> before = FolderTree(output.Path());
        std::map<std::string, std::string> whileOpen;
        Platform::SetModalHandler([&](QDialog &dialog) {
            auto &printDialog = dynamic_cast<QPrintDialog &>(dialog);
            QTimer closeOwnBoxes;
            QObject::connect(&closeOwnBoxes, &QTimer::timeout, [&ownBoxesOfTheDialog] {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    auto *box = qobject_cast<QMessageBox *>(window);
                    if (!box || !box->isVisible())
                        continue;
                    ownBoxesOfTheDialog.push_back(box->text().toStdString());
                    if (QAbstractButton *no = box->button(QMessageBox::No))
                        no->click();
                    else
                        box->reject();
                }
            });
            closeOwnBoxes.start(10);
            dialog.show();
            QApplication::processEvents();
            if (!TypeIntoTheDialogAndClickPrint(printDialog, row.typed))
                return static_cast<int>(QDialog::Rejected);
            refusedWhileOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
            messagesWhileOpen = dialogs.Messages().size();
            whileOpen = FolderTree(output.Path());
            // Another file, in the same dialog, prints.
            TypeIntoTheDialogAndClickPrint(printDialog, another);
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        });
        Tick(2);
        form->show();
        form->OKToolButtonClick();

        EXPECT_TRUE(refusedWhileOpen);
        EXPECT_EQ(whileOpen, before);
        EXPECT_FALSE(pipe.WriterCame());
        EXPECT_EQ(ownBoxesOfTheDialog, std::vector<std::string>());
        ASSERT_EQ(messagesWhileOpen, messagesBefore + 1);
        const ScriptedDialogs::Shown &box = dialogs.Messages().at(messagesBefore);
        EXPECT_EQ(box.caption, "Print");
        EXPECT_EQ(box.buttons, Platform::MessageButtons::OK);
        EXPECT_EQ(box.text, "Every part is printed to a file of its own. These files cannot be written:\n" + row.shown +
                                " (not a regular file)\n\nNothing is printed. Please choose another file.");
        EXPECT_EQ(dialogs.Messages().size(), messagesBefore + 1);
        EXPECT_EQ(form->PrintedFiles(), (std::vector<std::string>{another, output.File("Another-2.pdf")}));
        EXPECT_EQ(FolderTree(output.Path()).at("Pipe.pdf"), "pipe");
    }
    setenv("HOME", home.c_str(), 1);
    Platform::SetModalHandler(nullptr);
}

// A link that leads nowhere, typed in the system print dialog, is printed
// through: the print makes the file where the chain of links ends and the
// link stays. The dialog's own check, which makes a missing file and
// removes it again by the typed name, would take the link away instead,
// leave an empty file where it led and print into the link's place.
TEST_F(PrintToFileTest, ALinkThatLeadsNowhereTypedInThePrintDialogStaysALink)
{
    const struct {
        const char *what;
        std::string typed;                        // a link in the output folder
        std::map<std::string, std::string> links; // made before, by name in the output folder
        std::string end;                          // where the chain ends, in the output folder
    } cases[] = {
        {"a link into a folder", output.File("Link.pdf"), {{"Link.pdf", "made/Part.pdf"}}, "made/Part.pdf"},
        {"a chain with an absolute hop",
         output.File("Chain.pdf"),
         {{"Chain.pdf", output.File("made/hop")}, {"made/hop", "../made/End.pdf"}},
         "made/End.pdf"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        RemoveEverythingIn(output.Path());
        std::filesystem::create_directories(output.File("made"));
        for (const auto &[name, target] : row.links)
            std::filesystem::create_symlink(target, output.File(name));
        Platform::SetModalHandler([&](QDialog &dialog) {
            dialog.show();
            QApplication::processEvents();
            TypeIntoTheDialogAndClickPrint(dynamic_cast<QPrintDialog &>(dialog), row.typed);
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        });
        Tick(2);
        form->show();
        form->OKToolButtonClick();

        const std::map<std::string, std::string> after = FolderTree(output.Path());
        for (const auto &[name, target] : row.links)
            EXPECT_EQ(after.count(name) ? after.at(name) : "", "link to " + target) << name;
        EXPECT_EQ(Contents(output.File(row.end)).rfind("%PDF", 0), 0u);
        const std::string second = Platform::NumberedOutputFile(row.typed, 2);
        EXPECT_EQ(form->PrintedFiles(), (std::vector<std::string>{row.typed, second}));
        EXPECT_EQ(Contents(second).rfind("%PDF", 0), 0u);
        EXPECT_EQ(after.size(), row.links.size() + 3) << "the folder, the end and the second part, no more";
    }
    Platform::SetModalHandler(nullptr);
    RemoveEverythingIn(output.Path());
}

// A print into a disk that fills up part-way: every part is written whole
// or not at all, as a save writes a file, and the parts that were not are
// named in one box after the print; a file a part was to replace (here
// Config-3.pdf, after Yes to the question) stays as it was. The disk is a
// small file system of the test's own where the system lets the test mount
// one; the same writes also fail at the process's file-size limit, as on a
// full disk, which runs wherever the test runs.
TEST_F(PrintToFileTest, APrintIntoAFullDiskWritesEveryPartWholeOrNamesIt)
{
    const struct {
        const char *what;
        unsigned long diskBytes; // a small file system of that size, else none
        unsigned long sizeLimit; // else writes fail past this size
    } cases[] = {
        // The four parts take some 80 KB, File Info the least (8 KB), Com
        // Options the most (40 KB): every row is too small for the whole
        // print, and the larger ones take some of the parts.
        {"a file system of 8 KB", 8 * 1024, 0},   // Config-3.pdf takes a page of two: no part fits
        {"a file system of 40 KB", 40 * 1024, 0}, // some parts fit
        {"a file system of 60 KB", 60 * 1024, 0}, // more parts fit, not all
        {"writes fail past 8 KB", 0, 8 * 1024},   // File Info alone fits
        {"writes fail past 16 KB", 0, 16 * 1024}, // File Info and ADF Rules fit
    };
    const std::string titles[] = {"File Info", "Com Options", "Symbologies", "ADF Rules"};
    const std::string kept = "kept 3";
    std::size_t rowsRun = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        RemoveEverythingIn(output.Path());
        const std::string disk = output.File("disk");
        std::filesystem::create_directories(disk);
        std::optional<SmallFileSystem> smallDisk;
        if (row.diskBytes != 0) {
            smallDisk.emplace(disk, row.diskBytes);
            if (!smallDisk->Mounted()) {
                std::cout << "Row left out, " << row.what << ": the system does not let the test mount one\n";
                continue;
            }
        }
        ++rowsRun;
        chosen = typed = disk + "/Config.pdf";
        WriteFile(Numbered(3), kept);
        dialogs.Answer(Platform::MessageAnswer::Yes); // replace Config-3.pdf
        const std::size_t messagesBefore = dialogs.Messages().size();
        Tick(4);
        form->show();
        {
            std::optional<FileSizeLimit> limit;
            if (row.sizeLimit != 0)
                limit.emplace(row.sizeLimit);
            form->OKToolButtonClick();
        }

        std::vector<std::string> written;
        std::string notWritten;
        std::map<std::string, std::string> expectedTree;
        for (int number = 1; number <= 4; ++number) {
            const std::string file = Numbered(number);
            const std::string name = std::filesystem::path(file).filename().string();
            const std::string &title = titles[number - 1];
            const std::string bytes = Contents(file);
            if (WholePdf(bytes)) {
                written.push_back(file);
                EXPECT_EQ(PageLines(file).at(0).at(0).text, title) << name;
                expectedTree[name] = bytes;
            } else {
                notWritten += title + " (" + name + ")\n";
                // Not a byte of the part: the file stays as it was, or is
                // not there.
                if (number == 3) {
                    EXPECT_EQ(bytes, kept) << name;
                    expectedTree[name] = kept;
                } else {
                    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file))) << name;
                }
            }
        }
        EXPECT_EQ(form->PrintedFiles(), written);
        EXPECT_NE(notWritten, "") << "the disk took every part";
        // No temporary file is left beside them.
        EXPECT_EQ(FolderTree(disk), expectedTree);
        ExpectQuestionThenDeviceErrorBox(
            messagesBefore, "These parts could not be printed whole:\n" + notWritten +
                                "\nNothing of them is written; a file they were to replace stays as it was.");
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_GE(rowsRun, 2u);
    RemoveEverythingIn(output.Path());
}

// The folder of a printed part is flushed to the disk after its new file
// has taken the old one's place. Where that flush fails (EIO, as from a
// failing disk) the part is printed: its file is the new whole PDF and what
// it replaced is gone, but the disk has not confirmed it. The box names
// such parts apart from those not written, whose words stay as they are.
// The syncs of the print's files are made to fail part by part: a part's
// file is synced before its rename, its folder after.
TEST_F(PrintToFileTest, APartWhoseFolderFlushFailsIsToldPrintedButMayNotBeSafe)
{
    enum class Sync { Whole, FolderFails, FileFails };
    // The box's words for the parts not written, and for the parts printed
    // whose folder's flush failed.
    const std::string notWritten = "These parts could not be printed whole:\n";
    const std::string notWrittenEnd = "\n\nNothing of them is written; a file they were to replace stays as it was.";
    const std::string notSafe = "These parts are printed, but may not be safe on the disk:\n";
    const std::string notSafeEnd = "\n\nTheir files are whole, but their folder could not be flushed to the disk; a "
                                   "power cut may still bring back a file they replaced, or leave none.";
    const struct {
        const char *what;
        std::vector<Sync> parts; // File Info, Com Options, Symbologies
        std::string box;
    } cases[] = {
        {"the first part's folder flush fails",
         {Sync::FolderFails, Sync::Whole, Sync::Whole},
         notSafe + "File Info (Config.pdf)" + notSafeEnd},
        {"the first part's folder flush fails, the second part's file sync too",
         {Sync::FolderFails, Sync::FileFails, Sync::Whole},
         notWritten + "Com Options (Config-2.pdf)" + notWrittenEnd + "\n\n" + notSafe + "File Info (Config.pdf)" +
             notSafeEnd},
        {"the first and the last part's folder flushes fail",
         {Sync::FolderFails, Sync::Whole, Sync::FolderFails},
         notSafe + "File Info (Config.pdf)\nSymbologies (Config-3.pdf)" + notSafeEnd},
    };
    const std::string titles[] = {"File Info", "Com Options", "Symbologies"};
    const std::string folder = std::filesystem::canonical(output.Path()).string();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        RemoveEverythingIn(output.Path());
        typed = chosen; // the dialog asked about the chosen file
        for (int number = 1; number <= 3; ++number)
            WriteFile(Numbered(number), "old " + std::to_string(number));
        dialogs.Answer(Platform::MessageAnswer::Yes); // replace Config-2.pdf and Config-3.pdf
        const std::size_t messagesBefore = dialogs.Messages().size();
        Tick(3);
        form->show();
        {
            // Each part syncs its file first; the part under way is counted
            // by those syncs.
            std::size_t part = 0;
            const SyncWatch watch([&](int descriptor) {
                if (DescriptorPath(descriptor).rfind(folder, 0) != 0)
                    return 0;
                const bool isFolder = DescriptorIsFolder(descriptor);
                if (!isFolder)
                    ++part;
                const Sync sync = part >= 1 && part <= row.parts.size() ? row.parts[part - 1] : Sync::Whole;
                return sync == (isFolder ? Sync::FolderFails : Sync::FileFails) ? EIO : 0;
            });
            form->OKToolButtonClick();
        }

        std::vector<std::string> printed;
        std::map<std::string, std::string> expectedTree;
        for (int number = 1; number <= 3; ++number) {
            const std::string file = Numbered(number);
            const std::string name = std::filesystem::path(file).filename().string();
            const std::string bytes = Contents(file);
            if (row.parts[number - 1] == Sync::FileFails) {
                EXPECT_EQ(bytes, "old " + std::to_string(number)) << name;
            } else {
                // The new PDF of the part stands in the old file's place.
                EXPECT_TRUE(WholePdf(bytes)) << name;
                EXPECT_EQ(PageLines(file).at(0).at(0).text, titles[number - 1]) << name;
                printed.push_back(file);
            }
            expectedTree[name] = bytes;
        }
        EXPECT_EQ(form->PrintedFiles(), printed);
        // No temporary file is left beside them.
        EXPECT_EQ(FolderTree(output.Path()), expectedTree);
        ExpectQuestionThenDeviceErrorBox(messagesBefore, row.box);
        EXPECT_FALSE(form->isVisible());
    }
    RemoveEverythingIn(output.Path());
}

// A link with a second name: H-2.pdf -> next, the same link also named
// c/H-2.pdf (as "ln -P", "cp -al" and backups made with hard links give
// it), and next -> ../c/H-2.pdf. Met in c, the link's text leads to c/next:
// the system follows the three links, no loop, and the part is printed
// there, over a file there after the question, or into a new one. The
// links stay as they were.
TEST_F(PrintToFileTest, AChainThroughALinksSecondNamePrintsWhereTheSystemLeads)
{
    const struct {
        const char *what;
        bool endThere; // c/next exists before the print
    } cases[] = {
        {"c/next there", true},
        {"c/next not there", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        RemoveEverythingIn(output.Path());
        std::filesystem::create_directories(output.File("out"));
        std::filesystem::create_directories(output.File("c"));
        chosen = typed = output.File("out/H.pdf");
        std::filesystem::create_symlink("next", Numbered(2));
        ASSERT_EQ(::linkat(AT_FDCWD, Numbered(2).c_str(), AT_FDCWD, output.File("c/H-2.pdf").c_str(), 0), 0);
        std::filesystem::create_symlink("../c/H-2.pdf", output.File("out/next"));
        if (row.endThere) {
            WriteFile(output.File("c/next"), "kept");
            dialogs.Answer(Platform::MessageAnswer::Yes);
        }
        const std::size_t messagesBefore = dialogs.Messages().size();
        Tick(2);
        form->show();
        form->OKToolButtonClick();

        ASSERT_EQ(dialogs.Messages().size(), messagesBefore + (row.endThere ? 1 : 0));
        if (row.endThere) {
            EXPECT_EQ(dialogs.Messages().back().buttons, Platform::MessageButtons::YesNo);
            EXPECT_NE(dialogs.Messages().back().text.find("\nH-2.pdf\n"), std::string::npos);
        }
        EXPECT_EQ(form->PrintedFiles(), (std::vector<std::string>{chosen, Numbered(2)}));
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(PageLines(output.File("c/next")).at(0).at(0).text, "Com Options");
        const std::map<std::string, std::string> after = FolderTree(output.Path());
        EXPECT_EQ(after.at("out/H-2.pdf"), "link to next");
        EXPECT_EQ(after.at("c/H-2.pdf"), "link to next");
        EXPECT_EQ(after.at("out/next"), "link to ../c/H-2.pdf");
        EXPECT_EQ(after.size(), 7u) << "two folders, three links, the two parts, no more";
    }
    RemoveEverythingIn(output.Path());
}

// While the question before numbered files are replaced shows, one of them
// becomes a named pipe, or a link to one. Yes then finds it as the check
// before the question would have: it is named with the reason, nothing is
// printed and the Print dialog stays open. Nothing opens the pipe to write,
// which would wait there for a reader, and the whole window with it; the
// pipe lets such a writer go at once (and a write into it fails instead of
// ending the test), so that a return of the fault fails the test instead of
// hanging it.
TEST_F(PrintToFileTest, ANumberedFileThatBecomesAPipeDuringTheQuestionIsRefused)
{
    const struct {
        const char *what;
        bool throughALink; // Config-2.pdf becomes a link to the pipe, else the pipe itself
    } cases[] = {
        {"the file becomes a pipe", false},
        {"the file becomes a link to a pipe", true},
    };
    const auto savedPipeSignal = std::signal(SIGPIPE, SIG_IGN);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        RemoveEverythingIn(output.Path());
        chosen = typed = output.File("Config.pdf");
        WriteFile(Numbered(2), "kept");
        const std::string pipePath = row.throughALink ? output.File("Pipe") : Numbered(2);
        std::unique_ptr<PipeWithPassingReader> pipe;
        std::vector<Platform::MessageBoxRequest> shown;
        Platform::SetMessageBoxHandler([&](const Platform::MessageBoxRequest &request) {
            shown.push_back(request);
            if (request.buttons != Platform::MessageButtons::YesNo)
                return Platform::MessageAnswer::OK;
            std::filesystem::remove(Numbered(2));
            pipe = std::make_unique<PipeWithPassingReader>(pipePath);
            if (row.throughALink)
                std::filesystem::create_symlink("Pipe", Numbered(2));
            return Platform::MessageAnswer::Yes;
        });
        Tick(2);
        form->show();
        form->OKToolButtonClick();
        Platform::SetMessageBoxHandler(nullptr);

        ASSERT_TRUE(pipe);
        EXPECT_FALSE(pipe->WriterCame());
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].caption, "Print");
        EXPECT_EQ(shown[1].buttons, Platform::MessageButtons::OK);
        EXPECT_EQ(shown[1].text,
                  "Every part is printed to a file of its own. These files cannot be written:\n"
                  "Config-2.pdf (not a regular file)\n\nNothing is printed. Please choose another file.");
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->PrintedFiles().empty());
        EXPECT_FALSE(std::filesystem::exists(chosen));
        const std::map<std::string, std::string> after = FolderTree(output.Path());
        EXPECT_EQ(after.at(row.throughALink ? "Pipe" : "Config-2.pdf"), "pipe");
        pipe.reset();
    }
    std::signal(SIGPIPE, savedPipeSignal);
    RemoveEverythingIn(output.Path());
}

// While the question before numbered files are replaced shows, another of
// them comes into being (another program, a sync, a second print). Yes
// agrees to replace the files the question named, no other: the file made
// meanwhile is asked about in the question again, which names the files
// there then and keeps them on Return, as the first does. No ends the print
// as it does the first time; while files keep coming, every round asks.
TEST_F(PrintToFileTest, ANumberedFileMadeDuringTheQuestionIsNotReplacedUnasked)
{
    const struct {
        const char *what;
        int madeWhileAsked; // during question k (from 1) Config-(k+2).pdf is made, for the first so many
        std::vector<Platform::MessageAnswer> answers; // to the questions in turn
    } cases[] = {
        {"one file made, then No", 1, {Platform::MessageAnswer::Yes, Platform::MessageAnswer::No}},
        {"one file made, then Yes", 1, {Platform::MessageAnswer::Yes, Platform::MessageAnswer::Yes}},
        {"a file made during each of two questions, then Yes",
         2,
         {Platform::MessageAnswer::Yes, Platform::MessageAnswer::Yes, Platform::MessageAnswer::Yes}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        RemoveEverythingIn(output.Path());
        chosen = typed = output.File("Config.pdf");
        WriteFile(Numbered(2), "asked about");
        std::vector<Platform::MessageBoxRequest> shown;
        Platform::SetMessageBoxHandler([&](const Platform::MessageBoxRequest &request) {
            shown.push_back(request);
            if (request.buttons != Platform::MessageButtons::YesNo)
                return Platform::MessageAnswer::OK;
            const int asked = static_cast<int>(shown.size());
            if (asked <= row.madeWhileAsked)
                WriteFile(Numbered(asked + 2), "made while asked");
            return asked <= static_cast<int>(row.answers.size()) ? row.answers[static_cast<std::size_t>(asked - 1)]
                                                                 : Platform::MessageAnswer::No;
        });
        Tick(4);
        form->show();
        form->OKToolButtonClick();
        Platform::SetMessageBoxHandler(nullptr);

        ASSERT_EQ(shown.size(), row.answers.size());
        for (std::size_t asked = 0; asked < shown.size(); ++asked) {
            SCOPED_TRACE("question " + std::to_string(asked + 1));
            EXPECT_EQ(shown[asked].buttons, Platform::MessageButtons::YesNo);
            EXPECT_EQ(shown[asked].defaultAnswer, Platform::MessageAnswer::No);
            // Each names the files there when it shows, no other.
            for (int number = 2; number <= 4; ++number) {
                const bool there = number <= static_cast<int>(asked) + 2;
                EXPECT_EQ(shown[asked].text.find("\nConfig-" + std::to_string(number) + ".pdf\n") != std::string::npos,
                          there)
                    << shown[asked].text;
            }
        }
        const bool printed = row.answers.back() == Platform::MessageAnswer::Yes;
        if (printed) {
            EXPECT_EQ(form->PrintedFiles(), (std::vector<std::string>{chosen, Numbered(2), Numbered(3), Numbered(4)}));
            for (int number = 1; number <= 4; ++number)
                EXPECT_EQ(Contents(Numbered(number)).rfind("%PDF-", 0), 0u) << Numbered(number);
            EXPECT_FALSE(form->isVisible());
        } else {
            EXPECT_TRUE(form->PrintedFiles().empty());
            EXPECT_FALSE(std::filesystem::exists(chosen));
            EXPECT_EQ(Contents(Numbered(2)), "asked about");
            EXPECT_TRUE(Contents(Numbered(3)) == "made while asked") << "Config-3.pdf was replaced after No";
            EXPECT_TRUE(form->isVisible());
        }
    }
    RemoveEverythingIn(output.Path());
}

// A shared folder with the sticky bit (as /tmp) lets only a file's owner,
// or the folder's, replace it, while another user who may write the file
// can still write it in place. The print writes every file whole into a new
// one that then takes its name, so such a file is named with its reason
// before anything is printed, as every file the print cannot write is, and
// stays as it was: never found out only after the print, in the box of
// parts not printed whole. A file the user owns, one in the user's own
// sticky folder or one in a folder without the sticky bit is printed.
TEST_F(PrintToFileTest, AFileOfAnotherUserInAStickyFolderIsNamedBeforeThePrint)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another user";
    const uid_t me = ::geteuid();
    const struct {
        const char *what;
        uid_t fileOwner;
        uid_t folderOwner;
        mode_t folderMode;
        bool throughALink; // Config.pdf is a link, in a folder of the user's, to the file in the shared folder
        bool named;        // else printed
    } cases[] = {
        {"another user's file in another user's sticky folder", 65534, 65533, 01777, false, true},
        {"the same through a link", 65534, 65533, 01777, true, true},
        {"the user's own file in another user's sticky folder", me, 65533, 01777, false, false},
        {"another user's file in the user's own sticky folder", 65534, me, 01777, false, false},
        {"another user's file in another user's folder without the sticky bit", 65534, 65533, 0777, false, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        RemoveEverythingIn(output.Path());
        const std::string shared = output.File("shared");
        std::filesystem::create_directories(shared);
        ASSERT_EQ(::chown(shared.c_str(), row.folderOwner, row.folderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), row.folderMode), 0);
        const std::string file = shared + "/Config.pdf";
        WriteFile(file, "another user's");
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(::chown(file.c_str(), row.fileOwner, row.fileOwner), 0);
        if (row.throughALink) {
            chosen = typed = output.File("Config.pdf");
            std::filesystem::create_symlink("shared/Config.pdf", chosen);
        } else {
            chosen = typed = file;
        }
        const std::size_t messagesBefore = dialogs.Messages().size();
        Tick(1);
        form->show();
        {
            // Also where the tests run as root, permissions hold as for any user.
            const HeldToFilePermissions heldToPermissions;
            form->OKToolButtonClick();
        }

        if (row.named) {
            ASSERT_EQ(dialogs.Messages().size(), messagesBefore + 1);
            const ScriptedDialogs::Shown &box = dialogs.Messages().back();
            EXPECT_EQ(box.caption, "Print");
            EXPECT_EQ(box.buttons, Platform::MessageButtons::OK);
            EXPECT_EQ(box.text, "Every part is printed to a file of its own. These files cannot be written:\n"
                                "Config.pdf (a file of another user in a shared folder)\n\n"
                                "Nothing is printed. Please choose another file.");
            EXPECT_EQ(Contents(file), "another user's");
            EXPECT_TRUE(form->PrintedFiles().empty());
            EXPECT_TRUE(form->isVisible());
        } else {
            EXPECT_EQ(dialogs.Messages().size(), messagesBefore);
            EXPECT_EQ(Contents(file).rfind("%PDF-", 0), 0u);
            EXPECT_EQ(form->PrintedFiles(), std::vector<std::string>{chosen});
            EXPECT_FALSE(form->isVisible());
        }
    }
    RemoveEverythingIn(output.Path());
}

// The question before files are replaced keeps them unless the user says
// Yes: Return answers No, as the system print dialog's own question just
// before it does. File names show as the file system gives them, those
// outside Windows-1252 too, in the question and in the box of files that
// cannot be written.
TEST_F(PrintToFileTest, NamesShowAsTheyAreAndTheReplaceQuestionDefaultsToNo)
{
    const std::string outsideTheCodePage = "\xC5\xBB\xC3\xB3"
                                           "d\xC5\xBA \xE2\x82\xAC"; // Z with dot, o acute, d, z acute, euro
    const struct {
        const char *what;
        std::string stem;      // of the chosen file
        bool folderInTheWay;   // the second file is a folder, else a file there already
        std::string shownLine; // how the box names it, in UTF-8
    } cases[] = {
        {"plain name, file there", "Dir", false, "\nDir-2.pdf\n"},
        {"name in Windows-1252, file there", "Caf\xC3\xA9", false, "\nCaf\xC3\xA9-2.pdf\n"},
        {"name outside Windows-1252, file there", outsideTheCodePage, false, "\n" + outsideTheCodePage + "-2.pdf\n"},
        {"name outside Windows-1252, folder in the way", outsideTheCodePage, true,
         "\n" + outsideTheCodePage + "-2.pdf (a folder)\n"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        RemoveEverythingIn(output.Path());
        chosen = typed = output.File(row.stem + ".pdf");
        if (row.folderInTheWay)
            std::filesystem::create_directories(Numbered(2));
        else
            WriteFile(Numbered(2), "kept");
        const std::size_t messagesBefore = dialogs.Messages().size();
        Tick(2);
        form->show();
        form->OKToolButtonClick(); // the box is left unanswered: No, or OK

        ASSERT_EQ(dialogs.Messages().size(), messagesBefore + 1);
        const ScriptedDialogs::Shown &box = dialogs.Messages().back();
        EXPECT_TRUE(box.shownText.contains(QString::fromStdString(row.shownLine))) << box.shownText.toStdString();
        if (row.folderInTheWay) {
            EXPECT_EQ(box.buttons, Platform::MessageButtons::OK);
        } else {
            EXPECT_EQ(box.buttons, Platform::MessageButtons::YesNo);
            EXPECT_EQ(box.defaultAnswer, Platform::MessageAnswer::No);
            EXPECT_EQ(Contents(Numbered(2)), "kept");
        }
        EXPECT_FALSE(std::filesystem::exists(chosen));
        EXPECT_TRUE(form->isVisible());
    }
}

} // namespace
