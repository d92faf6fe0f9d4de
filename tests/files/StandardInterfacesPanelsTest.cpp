/*
 * Tests the Standard Interfaces page of the main window and its link to the block that
 * ParamsAndFiles encodes and decodes. They cover the page's controls, item lists and start states,
 * its layout, which changes set SettingsModified, and round trips from block to controls and back.
 * The fixture opens the main window. Its Encode first stores the payload length in the global
 * StandardInterfacesLength, which the encoder then reads. Decoded state stays in `files` after a
 * reset, so a test that decodes and then encodes depends on that order of calls.
 */
#include "files/StandardInterfacesPanels.h"
#include "elements/Block.h"
#include "files/ParamsAndFiles.h"
#include "files/core/ConfigFile.h"
#include "files/core/ParameterImage.h"
#include "platform/ScrollBox.h"
#include "print/core/StandardInterfacesPrintRows.h"
#include "shell/TMainForm.h"

#include "ui_TMainForm.h"

#include "elements/ControlList.h"
#include "state/Capabilities.h"
#include "state/ChangeFlags.h"
#include "state/CycleFlags.h"
#include "state/ProductGlobals.h"
#include "variants/BuildVariant.h"

#include "DemoProduct.h"
#include "PanelsWindowFixture.h"
#include "ProgramState.h"
#include "StandardInterfacesTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(StandardInterfacesLengthTest, FullBuildStartsAtZero)
{
    // Until a scanner has answered, the full build's block is its head alone:
    // at start, and again once the build's globals are put back after a
    // scanner's Capabilities reply gave its length.
    EXPECT_EQ(StandardInterfacesLength, 0);
    // 80 stands for a length a scanner's Capabilities reply would give; ResetBuildVariantState
    // must put the global back to 0, or the next encode would carry a stale payload length.
    StandardInterfacesLength = 80;
    ResetBuildVariantState();
    EXPECT_EQ(StandardInterfacesLength, 0);
}

// Gives each test a main window plus Encode and Decode helpers that go through `files`, as the
// program itself does, rather than through a codec of its own.
class StandardInterfacesPanelsTest : public PanelsWindowFixture {
protected:
    // The encoder is handed the length a scanner gave.
    void SetUp() override { OpenMainWindow(true); }

    // Shows the page as the user would see it.
    void ShowPage()
    {
        // The form is shown and events are processed before the tab is switched, and again after
        // it, so the page has real geometry and visible scroll bars for the layout checks and
        // mouse clicks. Tests that need geometry or clicks call this first.
        form->show();
        QApplication::processEvents();
        ui->MainPageControl->setCurrentWidget(ui->ComOptionsTabSheet);
        ui->ComOptionsPageControl->setCurrentWidget(ui->CorvaneTabSheet);
        QApplication::processEvents();
    }

    // The image holds `position` leading bytes, a 6-byte head and the payload, all filled with
    // 0xEE so that any byte the encoder leaves alone shows up in a comparison. For example,
    // payload 80 at position 3 gives an 89-byte image.
    Bytes Encode(int payloadLength, int position = 0, int *returned = nullptr)
    {
        // The encoder takes its payload length from this global, not from an argument, so it is
        // set before every encode.
        StandardInterfacesLength = payloadLength;
        Bytes image(position + 6 + payloadLength, 0xEE);
        // The returned end is absolute within the image: 3 + 86 for a default 80-byte payload
        // written at position 3.
        const int end = files->EncodeStandardInterfaces(image.data(), static_cast<int>(image.size()), position);
        if (returned)
            *returned = end;
        // Only the bytes from `position` on are returned, so expected blocks can be built with
        // Block() no matter where the block was written.
        return Bytes(image.begin() + position, image.end());
    }

    void Decode(const Bytes &block)
    {
        // GuardedBytes makes a read past the end of the block end the test, so a decoder that
        // trusts a bad sub-record length is caught here.
        GuardedBytes guarded(block);
        files->DecodeStandardInterfaces(guarded.Data(), guarded.Size(), 0);
    }

    // True only when all five panel checks hold. Tests use it after a reset or decode to show that
    // nothing is left off its defaults.
    bool AllAtDefaults()
    {
        return files->WandEmulationAtDefaults() && files->SingleRS232AtDefaults() && files->WedgeAtDefaults() &&
               files->USBConfigAtDefaults() && files->IBM46xxAtDefaults();
    }
};

// One combo box by object name, with its exact item texts in order and the index it holds right
// after the main window is built.
struct ComboRow {
    const char *name;
    std::vector<const char *> items;
    int startItem;
};

// Item lists from the field-coding tables; start items from the main
// window's creation ("Do Not Convert Wedge Data" and "9600 Baud").
const ComboRow ComboRows[] = {
    {"IBMWedgeTTComboBox", {"AT", "XT", "NCR7052", "PS2"}, 0},
    {"IBMWedgeCCComboBox",
     {"North American", "French", "German", "French Canadian Win95/98", "Spanish", "Italian", "Swedish", "British",
      "Japanese", "Portuguese Brazilian", "French Canadian Win2000/XP"},
     0},
    {"IBMWedgeKDComboBox", {"0 ms", "20 ms", "40 ms"}, 0},
    {"IBMWedgeCWDComboBox",
     {"Convert Wedge Data to Upper Case", "Convert Wedge Data to Lower Case", "Do Not Convert Wedge Data"},
     2},
    {"SingleRS232BRComboBox",
     {"600 Baud", "1200 Baud", "2400 Baud", "4800 Baud", "9600 Baud", "19200 Baud", "38400 Baud", "57600 Baud",
      "115200 Baud"},
     4},
    {"SingleRS232ParityComboBox", {"None", "Even", "Odd", "Mark", "Space"}, 0},
    {"SingleRS232SHComboBox", {"None", "ACK/NAK", "ACK/NAK with ENQ", "ENQ only", "XON/XOFF"}, 0},
    {"SingleRS232HHComboBox",
     {"None", "RTS/CTS Standard", "RTS/CTS Option 1", "RTS/CTS Option 2", "RTS/CTS Option 3"},
     0},
    {"SingleRS232SRTComboBox", {"2 Sec", "2.5 Sec", "5 Sec", "7.5 Sec", "9.9 Sec "}, 0},
    {"SingleRS232NBLComboBox", {"Normal Operation", "Beep/LED after transmission", "Beep/LED after CTS pulse"}, 0},
    {"SingleRS232RFTComboBox",
     {"Standard Host (None)", "ICL Host", "Fujitsu Host", "Nixdorf Mode A or BULL BRT", "Nixdorf Mode B or OPOS",
      "Olivetti ORS4500", "Omron"},
     0},
    {"SingleRS232IDComboBox", {"0 ms", "25 ms", "50 ms", "75 ms", "99 ms"}, 0},
    {"USBConfigUSBTComboBox",
     {"Hardware Default", "IBM Handheld", "IBM Table Top", "HID Keyboard", "Simple COM Port Emulation",
      "USB OPOS Handheld", "VELTA with Imaging", "VELTA without Imaging"},
     0},
    {"USBConfigCCComboBox",
     {"North American", "Windows French", "Windows German", "Windows French Canadian 95/98", "Windows Spanish",
      "Windows Italian", "Windows Swedish", "Windows UK", "Windows Japan", "Windows French Canadian 2000/XP",
      "Portuguese Brazilian"},
     0},
    {"USBConfigKDComboBox", {"0 ms", "20 ms", "40 ms"}, 0},
    {"USBConfigCVCComboBox", {"No Case Conversion", "Convert all to Upper Case", "Convert all to Lower Case"}, 0},
    {"IBM46xxPAComboBox", {"None Selected", "Port 5B", "Port 9B", "Port 17"}, 0},
    {"WandEmulTTComboBox", {"Varnok", "MSI", "Varnok (Dravon)"}, 0},
    {"WandEmulLMComboBox", {"80 ms", "140 ms", "200 ms"}, 0},
};

// One check box or radio button by object name, with its caption and whether it starts checked.
struct ButtonRow {
    const char *name;
    const char *caption;
    bool startChecked;
};

// Captions and start states from the panel defaults.
const ButtonRow CheckBoxRows[] = {
    {"SingleRS232ICCheckBox", "Ignore Unknown Chars", true},
    {"SingleRS232BOBCheckBox", "Beep on Bel", false},
    {"SingleRS232CRECheckBox", "Check Receive Errors", true},
    {"IBMWedgeFKMCheckBox", "Function Key Mapping", false},
    {"IBMWedgeISCDCheckBox", "Inter Scan Code Delay", false},
    {"IBMWedgeICCheckBox", "Ignore Unknown Chars", true},
    {"IBMWedgeFNSCheckBox", "FN1 Substitution", false},
    {"IBMWedgeEKCheckBox", "Enable Alt Numeric Keypad", false},
    {"IBMWedgeCLOCheckBox", "Caps Lock Override", false},
    {"IBMWedgeSCLCheckBox", "Caps Lock", false},
    {"USBConfigCapLockCheckBox", "Caps Lock Override", false},
    {"USBConfigICCheckBox", "Ignore Unknown Chars", true},
    {"USBConfigSSHCheckBox", "VELTA Status Handshake (if supported)", true},
    {"USBConfigFNSCheckBox", "FN1 Substitution", false},
    {"USBConfigSCLCheckBox", "Simulated Caps Lock", false},
    {"USBConfigFKMCheckBox", "Function Key Mapping", false},
    {"USBConfigEKCheckBox", "Emulate Keypad", false},
    {"IBM46xxCC39CheckBox", "Convert Unknown Code Types to Code 39", false},
    {"WandEmulFACCheckBox", "Full ASCII Conversion", false},
    {"WandEmulCC39CheckBox", "Convert to Code 39", false},
    {"WandEmulICCheckBox", "Ignore Unknown Chars", true},
};

// The radio buttons come in pairs of one group each; in every pair exactly one starts checked, so
// the click test below can click only the unchecked one.
const ButtonRow RadioRows[] = {
    {"SingleRS232SB1BitRadioButton", "1 bit", true},    {"SingleRS232SB2BitRadioButton", "2 bits", false},
    {"SingleRS232DB7BitsRadioButton", "7 bits", false}, {"SingleRS232DB8BitsRadioButton", "8 bits", true},
    {"SingleRS232RTSStateLRadioButton", "Low", true},   {"SingleRS232RTSStateHRadioButton", "High", false},
    {"IBMWedgeSMBLRadioButton", "Both", true},          {"IBMWedgeSMBRRadioButton", "Make Only", false},
    {"WandEmulWBOLRadioButton", "Low", false},          {"WandEmulWBOHRadioButton", "High", true},
};

// The expected counts equal the row counts of the three tables (19, 21, 10). A control added to
// the page without a table row therefore fails here.
TEST_F(StandardInterfacesPanelsTest, FiftyControlsWithTheirItemsAndStartStates)
{
    QWidget *page = ui->CorvaneTabSheet;
    EXPECT_EQ(page->findChildren<QComboBox *>().size(), 19);
    EXPECT_EQ(page->findChildren<QCheckBox *>().size(), 21);
    EXPECT_EQ(page->findChildren<QRadioButton *>().size(), 10);
    for (const ComboRow &row : ComboRows) {
        auto *combo = page->findChild<QComboBox *>(row.name);
        ASSERT_NE(combo, nullptr) << row.name;
        // A non-editable box can show only its items or nothing, which the no-selection tests rely
        // on when they expect empty text.
        EXPECT_FALSE(combo->isEditable()) << row.name;
        QStringList items;
        for (int index = 0; index < combo->count(); ++index)
            items << combo->itemText(index);
        QStringList expected;
        for (const char *item : row.items)
            expected << item;
        EXPECT_EQ(items, expected) << row.name;
        EXPECT_EQ(combo->currentIndex(), row.startItem) << row.name;
    }
    for (const ButtonRow &row : CheckBoxRows) {
        auto *check = page->findChild<QCheckBox *>(row.name);
        ASSERT_NE(check, nullptr) << row.name;
        EXPECT_EQ(check->text(), row.caption) << row.name;
        EXPECT_EQ(check->isChecked(), row.startChecked) << row.name;
    }
    for (const ButtonRow &row : RadioRows) {
        auto *radio = page->findChild<QRadioButton *>(row.name);
        ASSERT_NE(radio, nullptr) << row.name;
        EXPECT_EQ(radio->text(), row.caption) << row.name;
        EXPECT_EQ(radio->isChecked(), row.startChecked) << row.name;
    }
    // The five group boxes and their titles; the layout test below looks up each one's frame and
    // block parts from these.
    const std::pair<const char *, const char *> panels[] = {{"IBMWedgeMainPanel", "Wedge"},
                                                            {"WandEmulMainPanel", "Wand Emulation"},
                                                            {"SingleRS232MainPanel", "Single RS232C"},
                                                            {"USBConfigMainPanel", "USB Configuration"},
                                                            {"IBM46xxMainPanel", "IBM 46xx"}};
    for (const auto &[name, title] : panels) {
        auto *panel = page->findChild<QGroupBox *>(name);
        ASSERT_NE(panel, nullptr) << name;
        EXPECT_EQ(panel->title(), title);
    }
}

TEST_F(StandardInterfacesPanelsTest, PanelsAreBuiltLikeStyleSheetBlocks)
{
    ShowPage();
    // A style-sheet block beside them, as the page builder makes one.
    QWidget *page = ui->CorvaneScrollBoxContents;
    // A reference block made the same way the page builder makes one. Only its palettes and frame
    // styles are compared; its position does not matter.
    const BlockControls reference = MakeBlockControls(page, 1000, 25, 390, 130);
    const std::pair<QGroupBox *, const char *> panels[] = {{ui->IBMWedgeMainPanel, "Wedge"},
                                                           {ui->WandEmulMainPanel, "Wand Emulation"},
                                                           {ui->SingleRS232MainPanel, "Single RS232C"},
                                                           {ui->USBConfigMainPanel, "USB Configuration"},
                                                           {ui->IBM46xxMainPanel, "IBM 46xx"}};
    std::vector<QRect> frames;
    for (const auto &[panel, caption] : panels) {
        // Each panel's frame is found by the panel's object name plus "Frame"; renaming a panel
        // without its frame breaks this lookup.
        auto *frame = page->findChild<QFrame *>(panel->objectName() + "Frame");
        ASSERT_NE(frame, nullptr) << caption;
        frames.push_back(frame->geometry());
        // Frame, inner panel, heading and scroll box are laid out as a
        // block's: the inner panel 5 in, the heading and scroll box 10 in.
        const QRect outer = frame->geometry();
        QLabel *heading = nullptr;
        QFrame *inner = nullptr;
        ScrollBox *box = nullptr;
        // The block parts are found by geometry relative to the frame. For a frame at (0, 0, 400,
        // 200), the heading is at (10, 10, 380, 25), the inner panel at (5, 5, 390, 190) and the
        // scroll box at (10, 40, 380, 150). The box starts just below the heading's 10 + 25 pixels
        // plus a 5-pixel gap.
        for (QObject *child : page->children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (!widget)
                continue;
            if (widget->geometry() == QRect(outer.x() + 10, outer.y() + 10, outer.width() - 20, 25))
                heading = qobject_cast<QLabel *>(widget);
            else if (widget->geometry() == outer.adjusted(5, 5, -5, -5) && widget != frame)
                inner = qobject_cast<QFrame *>(widget);
            else if (widget->geometry() == outer.adjusted(10, 40, -10, -10))
                box = dynamic_cast<ScrollBox *>(widget);
        }
        // Any part whose geometry is off by even one pixel is not found, so layout changes fail
        // here instead of further down.
        ASSERT_NE(heading, nullptr) << caption;
        ASSERT_NE(inner, nullptr) << caption;
        ASSERT_NE(box, nullptr) << caption;
        EXPECT_EQ(heading->text(), caption);
        EXPECT_TRUE(heading->font().bold()) << caption;
        // The same palette roles and bevels as the style-sheet block.
        EXPECT_EQ(heading->palette().color(QPalette::Window), reference.titlePanel->palette().color(QPalette::Window));
        EXPECT_EQ(box->Client()->palette().color(QPalette::Window),
                  reference.scrollBox->Client()->palette().color(QPalette::Window));
        EXPECT_EQ(inner->palette().color(QPalette::Window), reference.innerPanel->palette().color(QPalette::Window));
        EXPECT_EQ(frame->frameStyle(), reference.frame->frameStyle());
        EXPECT_EQ(inner->frameStyle(), reference.innerPanel->frameStyle());
        // The panel's controls live in the block's scroll box, all of them
        // in sight: the box needs no scroll bars.
        EXPECT_EQ(panel->parentWidget(), box->Client()) << caption;
        EXPECT_EQ(panel->title(), caption);
        // Scroll bar visibility is only meaningful once the page is shown, which is why this test
        // calls ShowPage first.
        EXPECT_FALSE(box->verticalScrollBar()->isVisible()) << caption;
        EXPECT_FALSE(box->horizontalScrollBar()->isVisible()) << caption;
        // The panel is the box's visible area: nothing is cut off.
        EXPECT_EQ(ControlsOutOfSight(panel), std::vector<std::string>()) << caption;
    }
    // Rows do not overlap by more than the blocks' two pixels.
    for (std::size_t a = 0; a < frames.size(); ++a)
        for (std::size_t b = a + 1; b < frames.size(); ++b) {
            // Neighbouring block frames may share a border up to 2 pixels wide or tall; any larger
            // intersection counts as overlapping rows.
            const QRect overlap = frames[a].intersected(frames[b]);
            EXPECT_TRUE(overlap.isEmpty() || overlap.width() <= 2 || overlap.height() <= 2) << a << " " << b;
        }
}

// Checks the start state both through the controls and through the encoder, which writes no
// sub-record for panels at their defaults when nothing has been decoded.
TEST_F(StandardInterfacesPanelsTest, EveryPanelStartsAtItsDefaults)
{
    EXPECT_EQ(ui->IBMWedgeCWDComboBox->currentText(), "Do Not Convert Wedge Data");
    EXPECT_EQ(ui->SingleRS232BRComboBox->currentText(), "9600 Baud");
    EXPECT_TRUE(AllAtDefaults());
    // Building the window sets its controls from code, and that must not count as a user change.
    EXPECT_FALSE(SettingsModified);
    // Nothing decoded, all at defaults: count 0, a zero byte and zeros.
    EXPECT_EQ(Encode(80), Block(80, 0, {}));
}

// SettingsModified is cleared before each control, so every control has to raise the flag itself
// rather than pass on one raised earlier.
TEST_F(StandardInterfacesPanelsTest, UserClicksSetSettingsModified)
{
    ShowPage();
    for (const ButtonRow &row : CheckBoxRows) {
        auto *check = ui->CorvaneTabSheet->findChild<QCheckBox *>(row.name);
        SettingsModified = false;
        // The click lands 5 pixels from the left edge at half height. ShowPage must have run, or
        // the widget would have no size to click in.
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(5, check->height() / 2));
        EXPECT_NE(check->isChecked(), row.startChecked) << row.name;
        EXPECT_TRUE(SettingsModified) << row.name;
    }
    for (const ButtonRow &row : RadioRows) {
        // Already-checked radio buttons are skipped: clicking them changes nothing, as the next
        // test shows.
        if (row.startChecked)
            continue;
        auto *radio = ui->CorvaneTabSheet->findChild<QRadioButton *>(row.name);
        SettingsModified = false;
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(5, radio->height() / 2));
        EXPECT_TRUE(radio->isChecked()) << row.name;
        EXPECT_TRUE(SettingsModified) << row.name;
    }
    for (const ComboRow &row : ComboRows) {
        auto *combo = ui->CorvaneTabSheet->findChild<QComboBox *>(row.name);
        SettingsModified = false;
        combo->setFocus();
        // Down moves to the next item unless the start item is the last. For example, "Do Not
        // Convert Wedge Data" is index 2 of 3, so Up is pressed and index 1 is selected.
        QTest::keyClick(combo, row.startItem + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_NE(combo->currentIndex(), row.startItem) << row.name;
        EXPECT_TRUE(SettingsModified) << row.name;
    }
}

// Clicking the radio button that is already checked leaves its state as it was, and the flag with
// it.
TEST_F(StandardInterfacesPanelsTest, ClickingTheCheckedRadioButtonChangesNothing)
{
    ShowPage();
    SettingsModified = false;
    QTest::mouseClick(ui->IBMWedgeSMBLRadioButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
    EXPECT_TRUE(ui->IBMWedgeSMBLRadioButton->isChecked());
    EXPECT_FALSE(SettingsModified);
}

// A start index of 0 moves the box to 1 and any other start moves it to 0, so every box really
// changes, from code only.
TEST_F(StandardInterfacesPanelsTest, SettingAComboItemInCodeIsNoClick)
{
    for (const ComboRow &row : ComboRows) {
        auto *combo = ui->CorvaneTabSheet->findChild<QComboBox *>(row.name);
        combo->setCurrentIndex(row.startItem == 0 ? 1 : 0);
    }
    EXPECT_FALSE(SettingsModified);
    // Nor does a reset or a decode that sets combo boxes alone.
    files->ResetStandardInterfaces();
    EXPECT_FALSE(SettingsModified);
    EXPECT_TRUE(AllAtDefaults());
    // The expected result is that MHA data byte 0 = 9 reads as "57600 Baud". The block leaves
    // every button as it was, since a changed button would set the flag, as the next test shows.
    Decode(Block(80, 2, {SubRecord("MHA", {9, 0x40, 0x44, 99, 0x26, 75, 0, 0}), SubRecord("XPA", {3, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(ui->SingleRS232BRComboBox->currentText(), "57600 Baud");
    EXPECT_FALSE(SettingsModified);
}

// Reset and decode set buttons through their click handlers, so a changed button sets
// SettingsModified even with no user click. Code that calls them has to clear the flag afterwards.
TEST_F(StandardInterfacesPanelsTest, ResetAndDecodeRunTheClickHandlerForButtons)
{
    // A check box whose state the reset or the decoder changes, and a radio
    // button they check, count as clicked; callers clear the flag themselves.
    ui->IBMWedgeCLOCheckBox->setChecked(true);
    SettingsModified = false;
    files->ResetStandardInterfaces();
    EXPECT_TRUE(SettingsModified);
    EXPECT_FALSE(ui->IBMWedgeCLOCheckBox->isChecked());

    SettingsModified = false;
    // XGA data byte 3 = 0x02 is expected to check the Low bar-out button, a change from the
    // default High, so the flag goes up.
    Decode(Block(80, 1, {SubRecord("XGA", {0, 80, 0, 0x02, 0, 0})}));
    EXPECT_TRUE(ui->WandEmulWBOLRadioButton->isChecked());
    EXPECT_TRUE(SettingsModified);

    // Decoding the same again changes no button.
    SettingsModified = false;
    // The second, identical decode finds every button already in its target state, so no handler
    // runs and the flag stays clear.
    Decode(Block(80, 1, {SubRecord("XGA", {0, 80, 0, 0x02, 0, 0})}));
    EXPECT_FALSE(SettingsModified);
}

// Index 5 is "19200 Baud", which the encoder writes as MHA data byte 0 = 7. The other bytes keep
// their defaults, 20 being the 2 s time-out. Only MHA is off its defaults, so the count is 1.
TEST_F(StandardInterfacesPanelsTest, BaudRateFromTheControlsAsInTheWorkedExample)
{
    ui->SingleRS232BRComboBox->setCurrentIndex(5);
    int end = 0;
    const Bytes block = Encode(80, 3, &end);
    // The block was written at position 3, so the returned end is 3 + 6 + 80.
    EXPECT_EQ(end, 3 + 86);
    EXPECT_EQ(block, Block(80, 1, {SubRecord("MHA", {7, 0x00, 0x00, 20, 0x00, 0, 0x00, 0x00})}));
    EXPECT_FALSE(files->SingleRS232AtDefaults());
}

TEST_F(StandardInterfacesPanelsTest, PayloadLengthComesFromStandardInterfacesLength)
{
    // One payload length and the end position the encoder returns for it.
    struct Row {
        int length;
        int end;
    };
    // Block = 6 + L bytes; L is one byte (the Capabilities reply's).
    const Row rows[] = {{0, 6}, {2, 8}, {80, 86}, {255, 261}};
    // Puts the USB panel off its defaults so there is a sub-record to write. The loop checks only
    // the end and the two length bytes, so it holds whether or not the sub-record fits the
    // payload.
    ui->USBConfigEKCheckBox->setChecked(true);
    for (const Row &row : rows) {
        int end = 0;
        const Bytes block = Encode(row.length, 0, &end);
        EXPECT_EQ(end, row.end) << row.length;
        // Byte 2 is the low length byte and byte 3 stays 0, so 255 is the largest length that
        // keeps byte 3 clear.
        EXPECT_EQ(block[2], row.length) << row.length;
        EXPECT_EQ(block[3], 0) << row.length;
    }
}

TEST_F(StandardInterfacesPanelsTest, PayloadLengthBeforeAnyScannerAnswered)
{
    // Until a scanner has answered, the block has room for the panels (80),
    // or the length of the block last decoded; a decoded block of length 0
    // (a file written before any scanner contact) gives 80 again.
    CapabilitiesReceived = false;
    StandardInterfacesLength = 0;
    // With no Capabilities reply and no block decoded, the encoder leaves room for the panels: 80
    // bytes.
    EXPECT_EQ(files->StandardInterfacesPayloadLength(), 80);
    // A decoded length of 100 is kept as the payload length while no scanner has answered.
    Decode(Block(100, 0, {}));
    EXPECT_EQ(files->StandardInterfacesPayloadLength(), 100);
    // A decoded length of 0 marks a file saved before any scanner contact, so the fallback of 80
    // applies again.
    Decode(Block(0, 0, {}));
    EXPECT_EQ(files->StandardInterfacesPayloadLength(), 80);
    // Once a scanner has answered, its length counts, 0 included.
    CapabilitiesReceived = true;
    // After a Capabilities reply, StandardInterfacesLength is used as it stands, even when it is
    // 0.
    EXPECT_EQ(files->StandardInterfacesPayloadLength(), 0);
}

// Each sub-record is a three-letter tag, a zero byte, and a length byte counting its own 5-byte
// header plus data: MHA has 8 data bytes and length 13. XSA is no panel of this page, so it is
// only carried and must come back unchanged.
TEST_F(StandardInterfacesPanelsTest, GoldenBlockSetsEveryPanel)
{
    // A block as a scanner might send it, every panel away from defaults.
    // clang-format off
    const Bytes golden = {
        0x20, 0x87, 80,   0x00, 0x00, 0x00, 6,    0x00,                               // head, count 6
        'X',  'S',  'A',  0x00, 7,    0x5A, 0xA5,                                     // XSA at 8
        'M',  'H',  'A',  0x00, 13,   8,    0xAD, 0x32, 50,   0x1A, 25,   0x00, 0x00, // MHA at 15
        'X',  'A',  'A',  0x00, 13,   1,    4,    20,   0x19, 0x00, 0x00, 0x37, 0x00, // XAA at 28
        'X',  'U',  'A',  0x00, 13,   9,    10,   40,   0x41, 0x05, 0x6C, 0x00, 0x00, // XUA at 41
        'X',  'P',  'A',  0x00, 11,   0x22, 0x00, 0x00, 0x00, 0x00, 0x00,             // XPA at 54
        'X',  'G',  'A',  0x00, 11,   1,    200,  0x00, 0x17, 0x00, 0x00,             // XGA at 65
    };
    // clang-format on
    Bytes block = golden;
    // Padded with zeros to the full 6 + 80 bytes, the same way the encoder fills the unused
    // payload.
    block.resize(86, 0x00);
    Decode(block);

    // "MHA": 38400 baud; 2 stop bits, Odd, 7 bits, unknown chars not
    // ignored, no bel, receive errors not checked; ENQ only and RTS/CTS
    // Option 1; 5 s; Beep/LED after transmission, RTS High, Fujitsu; 25 ms.
    EXPECT_EQ(ui->SingleRS232BRComboBox->currentText(), "38400 Baud");
    EXPECT_TRUE(ui->SingleRS232SB2BitRadioButton->isChecked());
    EXPECT_EQ(ui->SingleRS232ParityComboBox->currentText(), "Odd");
    EXPECT_TRUE(ui->SingleRS232DB7BitsRadioButton->isChecked());
    EXPECT_FALSE(ui->SingleRS232ICCheckBox->isChecked());
    EXPECT_FALSE(ui->SingleRS232BOBCheckBox->isChecked());
    EXPECT_FALSE(ui->SingleRS232CRECheckBox->isChecked());
    EXPECT_EQ(ui->SingleRS232SHComboBox->currentText(), "ENQ only");
    EXPECT_EQ(ui->SingleRS232HHComboBox->currentText(), "RTS/CTS Option 1");
    EXPECT_EQ(ui->SingleRS232SRTComboBox->currentText(), "5 Sec");
    EXPECT_EQ(ui->SingleRS232NBLComboBox->currentText(), "Beep/LED after transmission");
    EXPECT_TRUE(ui->SingleRS232RTSStateHRadioButton->isChecked());
    EXPECT_EQ(ui->SingleRS232RFTComboBox->currentText(), "Fujitsu Host");
    EXPECT_EQ(ui->SingleRS232IDComboBox->currentText(), "25 ms");

    // "XAA": XT, Spanish, 20 ms; key mapping, scan code delay, Make Only,
    // unknown chars not ignored; FN1, lower case, keypad, override, caps.
    EXPECT_EQ(ui->IBMWedgeTTComboBox->currentText(), "XT");
    EXPECT_EQ(ui->IBMWedgeCCComboBox->currentText(), "Spanish");
    EXPECT_EQ(ui->IBMWedgeKDComboBox->currentText(), "20 ms");
    EXPECT_TRUE(ui->IBMWedgeFKMCheckBox->isChecked());
    EXPECT_TRUE(ui->IBMWedgeISCDCheckBox->isChecked());
    EXPECT_TRUE(ui->IBMWedgeSMBRRadioButton->isChecked());
    EXPECT_FALSE(ui->IBMWedgeICCheckBox->isChecked());
    EXPECT_TRUE(ui->IBMWedgeFNSCheckBox->isChecked());
    EXPECT_EQ(ui->IBMWedgeCWDComboBox->currentText(), "Convert Wedge Data to Lower Case");
    EXPECT_TRUE(ui->IBMWedgeEKCheckBox->isChecked());
    EXPECT_TRUE(ui->IBMWedgeCLOCheckBox->isChecked());
    EXPECT_TRUE(ui->IBMWedgeSCLCheckBox->isChecked());

    // "XUA": code 9 "VELTA with Imaging", code 10 "Windows German", 40 ms;
    // override and unknown chars not ignored; no handshake, FN1; simulated
    // caps lock, key mapping, upper case, keypad.
    EXPECT_EQ(ui->USBConfigUSBTComboBox->currentText(), "VELTA with Imaging");
    EXPECT_EQ(ui->USBConfigCCComboBox->currentText(), "Windows German");
    EXPECT_EQ(ui->USBConfigKDComboBox->currentText(), "40 ms");
    EXPECT_TRUE(ui->USBConfigCapLockCheckBox->isChecked());
    EXPECT_FALSE(ui->USBConfigICCheckBox->isChecked());
    EXPECT_FALSE(ui->USBConfigSSHCheckBox->isChecked());
    EXPECT_TRUE(ui->USBConfigFNSCheckBox->isChecked());
    EXPECT_TRUE(ui->USBConfigSCLCheckBox->isChecked());
    EXPECT_TRUE(ui->USBConfigFKMCheckBox->isChecked());
    EXPECT_EQ(ui->USBConfigCVCComboBox->currentText(), "Convert all to Upper Case");
    EXPECT_TRUE(ui->USBConfigEKCheckBox->isChecked());

    // "XPA": Code 39, Port 9B.
    EXPECT_TRUE(ui->IBM46xxCC39CheckBox->isChecked());
    EXPECT_EQ(ui->IBM46xxPAComboBox->currentText(), "Port 9B");

    // "XGA": MSI, 200 ms; full ASCII, Code 39, bar out Low, unknown chars
    // not ignored.
    EXPECT_EQ(ui->WandEmulTTComboBox->currentText(), "MSI");
    EXPECT_EQ(ui->WandEmulLMComboBox->currentText(), "200 ms");
    EXPECT_TRUE(ui->WandEmulFACCheckBox->isChecked());
    EXPECT_TRUE(ui->WandEmulCC39CheckBox->isChecked());
    EXPECT_TRUE(ui->WandEmulWBOLRadioButton->isChecked());
    EXPECT_FALSE(ui->WandEmulICCheckBox->isChecked());

    // Written back unchanged from the controls.
    EXPECT_EQ(Encode(80), block);
    // The end of the last sub-record: 8 for the head and count, 7 for XSA, 3 × 13 for MHA, XAA and
    // XUA, and 2 × 11 for XPA and XGA, which gives 76.
    EXPECT_EQ(files->StandardInterfacesEnd(), 76);
}

// This build, unlike the auxiliary-port build's codec, leaves a combo box with no selection when
// its field holds a value that has no item.
TEST_F(StandardInterfacesPanelsTest, AnUnlistedByteLeavesTheComboBoxWithoutASelection)
{
    // Wand terminal type 0xC9, wedge terminal type 9 and country 11, parity
    // 7, handshakes 5, Nixdorf 3 and retail format 7 are no items of their
    // combo boxes.
    ui->WandEmulTTComboBox->setCurrentIndex(1);
    ui->IBMWedgeCCComboBox->setCurrentIndex(4);
    ui->SingleRS232ParityComboBox->setCurrentIndex(2);
    const Bytes block = Block(80, 3,
                              {SubRecord("XGA", {0xC9, 80, 0, 0, 0, 0}), SubRecord("XAA", {9, 11, 0, 0x04, 0, 0, 0, 0}),
                               SubRecord("MHA", {0, 0x70, 0x55, 20, 0x37, 0, 0, 0})});
    Decode(block);
    QComboBox *const unlisted[] = {ui->WandEmulTTComboBox,        ui->IBMWedgeTTComboBox,    ui->IBMWedgeCCComboBox,
                                   ui->SingleRS232ParityComboBox, ui->SingleRS232SHComboBox, ui->SingleRS232HHComboBox,
                                   ui->SingleRS232NBLComboBox,    ui->SingleRS232RFTComboBox};
    for (QComboBox *combo : unlisted) {
        const std::string name = combo->objectName().toStdString();
        // NoSelection is expected as the current index, which is why every box's text is empty.
        EXPECT_EQ(combo->currentIndex(), NoSelection) << name;
        EXPECT_EQ(combo->currentText(), "") << name;
        // The print-out takes the row marked other.
        int rows = 0;
        // Each combo box must feed exactly one row of the print-out, and that row must report the
        // other state when there is no selection.
        for (const StandardInterfacesPrintPanel &panel : ThisBuild.standardInterfacesPrintPanels())
            for (const StandardInterfacesPrintRow &row : panel.rows)
                if (name == row.stateFrom) {
                    ++rows;
                    EXPECT_TRUE(SelectState(row, combo->currentIndex()).other) << name;
                }
        EXPECT_EQ(rows, 1) << name;
    }
    EXPECT_EQ(
        StandardInterfacesDataText(WandEmulationPrintPanel().rows.front(), ui->WandEmulTTComboBox->currentIndex()),
        "SXGAF200007");

    // Saved to a file, no selection goes out as all ones in its field: 0xFF
    // for a whole byte.
    StandardInterfacesLength = 80;
    const std::string path = folder.File("Unlisted.dat");
    ASSERT_TRUE(files->SaveConfigFile(path));
    const ConfigFileRead read = ReadConfigFile(ReadFile(path));
    ASSERT_TRUE(read.parameterImage.has_value());
    const ImageBytes &image = *read.parameterImage;
    const std::vector<ImageRecord> blocks =
        FindArrayRecords(image.data(), image.size(), StandardInterfacesRecordNumber);
    ASSERT_EQ(blocks.size(), 1u);
    const Bytes saved(image.begin() + static_cast<long>(blocks.front().position),
                      image.begin() + static_cast<long>(blocks.front().position + blocks.front().size));
    // A field with no selection is written as all ones: whole bytes as 0xFF, MHA's handshake byte
    // as 0xFF. Fields whose unlisted value was already all ones, such as parity 7 in 0x70, come
    // out as they went in.
    EXPECT_EQ(saved,
              Block(80, 3,
                    {SubRecord("XGA", {0xFF, 80, 0, 0, 0, 0}), SubRecord("XAA", {0xFF, 0xFF, 0, 0x04, 0, 0, 0, 0}),
                     SubRecord("MHA", {0, 0x70, 0xFF, 20, 0x37, 0, 0, 0})}));
}

// The USB controls are moved off their defaults first. A decode whose block has no XUA must reset
// them, while the XPA present is still applied (Port 5B, index 1).
TEST_F(StandardInterfacesPanelsTest, BlockWithoutUSBSetsUSBDefaults)
{
    ui->USBConfigUSBTComboBox->setCurrentIndex(3);
    ui->USBConfigSSHCheckBox->setChecked(false);
    ui->USBConfigCVCComboBox->setCurrentIndex(2);
    Decode(Block(80, 1, {SubRecord("XPA", {1, 0, 0, 0, 0, 0})}));
    EXPECT_TRUE(files->USBConfigAtDefaults());
    EXPECT_EQ(ui->IBM46xxPAComboBox->currentIndex(), 1);
}

// The block mixes an unknown SSI sub-record with panel sub-records whose data holds bits and bytes
// that belong to no control. A reset must clear only the control bits and leave the rest in place.
TEST_F(StandardInterfacesPanelsTest, RestoreKeepsTheDecodedSubRecords)
{
    const Bytes block = Block(80, 6,
                              {SubRecord("SSI", {0x01, 0x02, 0x03}), SubRecord("XGA", {2, 140, 0x11, 0x1F, 0x22, 0x33}),
                               SubRecord("MHA", {7, 0x80, 0x11, 25, 0xC1, 50, 0x44, 0x55}),
                               SubRecord("XAA", {1, 1, 20, 0xFF, 0x66, 0x77, 0xFF, 0x88}),
                               SubRecord("XUA", {1, 9, 20, 0xFF, 0xFF, 0xFF, 0x99, 0xAA}),
                               SubRecord("XPA", {0xFF, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0})});
    Decode(block);
    EXPECT_FALSE(AllAtDefaults());
    files->ResetStandardInterfaces();
    EXPECT_TRUE(AllAtDefaults());
    EXPECT_EQ(ui->IBMWedgeCWDComboBox->currentIndex(), 2);
    EXPECT_EQ(ui->SingleRS232BRComboBox->currentIndex(), 4);

    // Every sub-record comes back where it was, with default values and its
    // carried bytes and bits, and counted.
    const Bytes expected =
        Block(80, 6,
              {SubRecord("SSI", {0x01, 0x02, 0x03}), SubRecord("XGA", {0, 80, 0x11, 0x08, 0x22, 0x33}),
               SubRecord("MHA", {0, 0x00, 0x00, 20, 0xC0, 0, 0x44, 0x55}),
               SubRecord("XAA", {0, 0, 0, 0xE6, 0x66, 0x77, 0xC0, 0x88}),
               SubRecord("XUA", {0, 0, 0, 0xBE, 0xFA, 0x80, 0x99, 0xAA}),
               SubRecord("XPA", {0xDC, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0})});
    EXPECT_EQ(Encode(80), expected);
}

// One control change with the member functions that test and reset the panel it belongs to, called
// through pointers to members.
struct PanelDefaultsRow {
    const char *name;
    std::function<void(Ui::TMainForm &)> change;
    bool (ParamsAndFiles::*atDefaults)();
    void (ParamsAndFiles::*setDefaults)();
};

// One control of each panel moved off the panel's defaults.
const PanelDefaultsRow PanelDefaultsRows[] = {
    {"wand terminal", [](Ui::TMainForm &ui) { ui.WandEmulTTComboBox->setCurrentIndex(1); },
     &ParamsAndFiles::WandEmulationAtDefaults, &ParamsAndFiles::SetWandEmulationDefaults},
    {"wand bar out", [](Ui::TMainForm &ui) { ui.WandEmulWBOLRadioButton->setChecked(true); },
     &ParamsAndFiles::WandEmulationAtDefaults, &ParamsAndFiles::SetWandEmulationDefaults},
    {"RS232 1200 baud", [](Ui::TMainForm &ui) { ui.SingleRS232BRComboBox->setCurrentIndex(1); },
     &ParamsAndFiles::SingleRS232AtDefaults, &ParamsAndFiles::SetSingleRS232Defaults},
    {"RS232 RTS high", [](Ui::TMainForm &ui) { ui.SingleRS232RTSStateHRadioButton->setChecked(true); },
     &ParamsAndFiles::SingleRS232AtDefaults, &ParamsAndFiles::SetSingleRS232Defaults},
    {"RS232 receive errors", [](Ui::TMainForm &ui) { ui.SingleRS232CRECheckBox->setChecked(false); },
     &ParamsAndFiles::SingleRS232AtDefaults, &ParamsAndFiles::SetSingleRS232Defaults},
    {"wedge upper case", [](Ui::TMainForm &ui) { ui.IBMWedgeCWDComboBox->setCurrentIndex(0); },
     &ParamsAndFiles::WedgeAtDefaults, &ParamsAndFiles::SetWedgeDefaults},
    {"wedge make only", [](Ui::TMainForm &ui) { ui.IBMWedgeSMBRRadioButton->setChecked(true); },
     &ParamsAndFiles::WedgeAtDefaults, &ParamsAndFiles::SetWedgeDefaults},
    {"USB handshake", [](Ui::TMainForm &ui) { ui.USBConfigSSHCheckBox->setChecked(false); },
     &ParamsAndFiles::USBConfigAtDefaults, &ParamsAndFiles::SetUSBConfigDefaults},
    {"USB convert case", [](Ui::TMainForm &ui) { ui.USBConfigCVCComboBox->setCurrentIndex(1); },
     &ParamsAndFiles::USBConfigAtDefaults, &ParamsAndFiles::SetUSBConfigDefaults},
    {"46xx port", [](Ui::TMainForm &ui) { ui.IBM46xxPAComboBox->setCurrentIndex(3); },
     &ParamsAndFiles::IBM46xxAtDefaults, &ParamsAndFiles::SetIBM46xxDefaults},
    {"46xx code 39", [](Ui::TMainForm &ui) { ui.IBM46xxCC39CheckBox->setChecked(true); },
     &ParamsAndFiles::IBM46xxAtDefaults, &ParamsAndFiles::SetIBM46xxDefaults},
};

// After each row's panel reset, AllAtDefaults must hold as well. That proves each SetXDefaults is
// enough for its own change, and that no row's change leaks into the next one.
TEST_F(StandardInterfacesPanelsTest, EachPanelTestAndReset)
{
    ParamsAndFiles &operations = *files;
    for (const PanelDefaultsRow &row : PanelDefaultsRows) {
        row.change(*ui);
        EXPECT_FALSE((operations.*row.atDefaults)()) << row.name;
        (operations.*row.setDefaults)();
        EXPECT_TRUE((operations.*row.atDefaults)()) << row.name;
        EXPECT_TRUE(AllAtDefaults()) << row.name;
    }
}

// A reset restores the controls but keeps the layout of the last decoded block, so the unknown SSI
// comes back on encode. Only a new decode, here of an empty block, replaces that layout.
TEST_F(StandardInterfacesPanelsTest, NewConfigurationKeepsTheDecodedState)
{
    // The decoded state lives on through a reset and is changed only by the
    // next decode.
    Decode(Block(80, 1, {SubRecord("SSI", {0x42})}));
    files->ResetStandardInterfaces();
    EXPECT_EQ(Encode(80), Block(80, 1, {SubRecord("SSI", {0x42})}));
    Decode(Block(80, 0, {}));
    EXPECT_EQ(Encode(80), Block(80, 0, {}));
}

} // namespace
