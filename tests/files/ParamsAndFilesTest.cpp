#include "FilesWindowTestSupport.h"
#include "SyncWatch.h"

#include "ui_TOpenFileForm.h"

#include "files/FileCommands.h"
#include "files/core/ConfigFile.h"
#include "platform/FileBytes.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

const char CorruptedMessage[] = "\nError in file opening. File is corrupted.\n";
const char NotOpenedMessage[] = "\nThe file selected was not opened!\n";

std::string GoldenPath()
{
    return std::string(QUILLET_TEST_DATA_DIR) + "/files/Golden.dat";
}

class ParamsAndFilesTest : public FilesWindowTest {
protected:
    void ChangeSettings()
    {
        Form();
        ChangeDemoSettings();
    }

    std::vector<int> Values()
    {
        Form();
        return DemoSettingValues();
    }

    // Opens a file of UserFiles through the Open dialog's OK.
    void OpenThroughDialog(const std::string &name)
    {
        Form();
        OpenFileForm->ui->SelectedFileEdit->setText(QString::fromStdString(name));
        OpenFileForm->OKToolButtonClick();
    }

    // A known configuration: the golden file's.
    void SetUpGoldenConfiguration()
    {
        ChangeSettings();
        Ui().SingleRS232BRComboBox->setCurrentIndex(5); // "19200 Baud"
        Ui().NotesMemo->setPlainText("Shelf 4\nNight shift");
        ShowName("Golden");
    }
};

TEST_F(ParamsAndFilesTest, ImageOfTheSettingsAtDefaultsAndAfterChanges)
{
    SetCorvaneShown(false);
    ImageBytes image;
    Files().BuildParameterImage(ParamsAndFiles::ParametersFlag, &image);
    // Byte records [number high][number low][value]; the word record of
    // 0x4025 carries -500 as 0xFE0C, low byte first.
    EXPECT_EQ(image, (ImageBytes{0x00, 0x20, 0x00, 0x00, 0x21, 0x00, 0x00, 0x23, 0x00, 0x40, 0x25, 0x0C, 0xFE, 0x00,
                                 0x24, 0x00}));
    EXPECT_EQ(Files().ParameterImage(), image);

    ChangeSettings();
    Files().BuildParameterImage(ParamsAndFiles::ParametersFlag, &image);
    // Only the checked radio button of the group: 9600 (index 3).
    EXPECT_EQ(image, (ImageBytes{0x00, 0x20, 0x03, 0x00, 0x21, 0x02, 0x00, 0x23, 0x01, 0x40, 0x25, 0x2C, 0x01, 0x00,
                                 0x24, 0x63}));
    // No ADF part was asked for.
    EXPECT_EQ(Files().GetADFImageLength(), 0);
}

TEST_F(ParamsAndFilesTest, ImageAppliedBackToAFreshList)
{
    SetCorvaneShown(false);
    ChangeSettings();
    ImageBytes image;
    Files().BuildParameterImage(ParamsAndFiles::ParametersFlag, &image);
    ElementList->ResetAllElements();
    ASSERT_EQ(Values(), (std::vector<int>{0, 0, 0, -500, 0}));
    Files().ApplyParameterImage(image.data(), image.size(), ParamsAndFiles::ParametersFlag);
    EXPECT_EQ(Values(), (std::vector<int>{3, 2, 1, 300, 99}));
}

// The range at its default -500 travels as the word 0xFE0C and comes back
// as -500, not as 65036 cut down to the range's 3000.
TEST_F(ParamsAndFilesTest, NegativeWordAppliedBack)
{
    SetCorvaneShown(false);
    ImageBytes image;
    Files().BuildParameterImage(ParamsAndFiles::ParametersFlag, &image);
    ASSERT_EQ(ImageBytes(image.begin() + 9, image.begin() + 13), (ImageBytes{0x40, 0x25, 0x0C, 0xFE}));
    Element(0x4025).SetValue(300);
    Files().ApplyParameterImage(image.data(), image.size(), ParamsAndFiles::ParametersFlag);
    EXPECT_EQ(Element(0x4025).GetValue(), -500);
}

TEST_F(ParamsAndFilesTest, ApplyLeavesSettingsWithoutARecord)
{
    SetCorvaneShown(false);
    ChangeSettings();
    // Parity 0 by a byte record, an array record numbered like the check
    // box (no value), an unknown number, then a record kind without a
    // length: nothing behind it is read.
    const ImageBytes image{0x00, 0x21, 0x00, 0x00, 0x23, 0x00, 0x20, 0x23, 0x01, 0x00, 0x00,
                           0x00, 0x07, 0x00, 0x77, 0x05, 0x60, 0x00, 0x00, 0x00, 0x24, 0x01};
    // The check box's first record (value 0) decides.
    Files().ApplyParameterImage(image.data(), image.size(), ParamsAndFiles::ParametersFlag);
    EXPECT_EQ(Values(), (std::vector<int>{3, 0, 0, 300, 99}));
    // Flags without the parameters bit leave every setting alone.
    const ImageBytes parity{0x00, 0x21, 0x02};
    Files().ApplyParameterImage(parity.data(), parity.size(), ParamsAndFiles::ADFFlag);
    EXPECT_EQ(Element(0x21).GetValue(), 0);
}

TEST_F(ParamsAndFilesTest, StandardInterfacesBlockOnlyWhileItsTabIsShown)
{
    ImageBytes image;
    Files().BuildParameterImage(ParamsAndFiles::ParametersFlag, &image);
    // Before any scanner answered: 80 bytes of payload, all panels at
    // defaults (count 0).
    ASSERT_EQ(image.size(), 16u + 86u);
    EXPECT_EQ(ImageBytes(image.begin() + 16, image.begin() + 24),
              (ImageBytes{0x20, 0x87, 80, 0x00, 0x00, 0x00, 0x00, 0x00}));

    // A block with the baud rate at 19200: applied while the tab is shown,
    // ignored while it is hidden or "ADF Only" is chosen.
    Ui().SingleRS232BRComboBox->setCurrentIndex(5);
    Files().BuildParameterImage(ParamsAndFiles::ParametersFlag, &image);
    Ui().SingleRS232BRComboBox->setCurrentIndex(4);
    ADFOnlySelected = [] { return true; };
    Files().ApplyParameterImage(image.data(), image.size(), ParamsAndFiles::BothFlags);
    ADFOnlySelected = [] { return false; };
    EXPECT_EQ(Ui().SingleRS232BRComboBox->currentIndex(), 4);
    SetCorvaneShown(false);
    Files().ApplyParameterImage(image.data(), image.size(), ParamsAndFiles::BothFlags);
    EXPECT_EQ(Ui().SingleRS232BRComboBox->currentIndex(), 4);
    SetCorvaneShown(true);
    Files().ApplyParameterImage(image.data(), image.size(), ParamsAndFiles::ADFFlag);
    EXPECT_EQ(Ui().SingleRS232BRComboBox->currentIndex(), 5);

    SetCorvaneShown(false);
    Files().BuildParameterImage(ParamsAndFiles::ParametersFlag, &image);
    EXPECT_EQ(image.size(), 16u);
}

TEST_F(ParamsAndFilesTest, ADFPartThroughTheSeam)
{
    const std::string dump = BaseDir + "/ADFHexSendTest.dat";
    ImageBytes copy;
    Files().BuildParameterImage(ParamsAndFiles::ParametersFlag, &copy);
    EXPECT_FALSE(std::filesystem::exists(dump));
    EXPECT_EQ(Files().GetADFImageLength(), 0);

    // The blank Rule 1 until the ADF model plugs in; the copy is the ADF
    // image alone with flags 2.
    Files().BuildParameterImage(ParamsAndFiles::ADFFlag, &copy);
    EXPECT_EQ(copy, BlankRuleBlock());
    EXPECT_EQ(Files().GetADFImageLength(), 7);
    EXPECT_EQ(ReadFile(dump), "21 88 1 0 0 0 0 ");

    // Both: the parameter image, then the ADF image.
    Files().BuildParameterImage(ParamsAndFiles::BothFlags, &copy);
    ImageBytes joined = Files().ParameterImage();
    joined.insert(joined.end(), Files().ADFImage().begin(), Files().ADFImage().end());
    EXPECT_EQ(copy, joined);

    // Every 0x2188 record is decoded in turn, with its payload.
    std::vector<ImageBytes> decoded;
    ADFBlockCodec codec;
    codec.decode = [&](const ImageBytes &payload) { decoded.push_back(payload); };
    InstallADFBlockCodec(codec);
    const ImageBytes two{0x21, 0x88, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02, 0x21, 0x88, 0x01, 0x00, 0x00, 0x00, 0x09};
    Files().ApplyParameterImage(two.data(), two.size(), ParamsAndFiles::ParametersFlag);
    EXPECT_TRUE(decoded.empty());
    Files().ApplyParameterImage(two.data(), two.size(), ParamsAndFiles::ADFFlag);
    EXPECT_EQ(decoded, (std::vector<ImageBytes>{{0x01, 0x02}, {0x09}}));
}

TEST_F(ParamsAndFilesTest, GoldenFile)
{
    SetUpGoldenConfiguration();
    ASSERT_TRUE(SaveConfiguration());
    const std::string written = ReadFile(UserFile("Golden"));
    // After a deliberate format change, QUILLET_RENEW_GOLDEN=1 writes the
    // golden file anew; review its diff before committing it.
    if (std::getenv("QUILLET_RENEW_GOLDEN"))
        WriteFile(GoldenPath(), written);
    EXPECT_EQ(written, ReadFile(GoldenPath())) << "written to " << UserFile("Golden");
    // The save counts as the configuration on disk.
    EXPECT_TRUE(ContentSaved);
    EXPECT_FALSE(SettingsModified || NotesModified);
    EXPECT_EQ(Ui().DateTimePicker->date(), QDate(2026, 6, 5));
}

// The half of the test below that runs in a process of its own: a fresh
// program opens the golden file and must show every setting it holds. It is
// no test of its own: the test list leaves it out, and the test below runs
// it by name.
class GoldenFileChildProcess : public ParamsAndFilesTest {};

TEST_F(GoldenFileChildProcess, DISABLED_OpensTheGoldenFile)
{
    const char *golden = std::getenv("QUILLET_GOLDEN_FILE");
    ASSERT_NE(golden, nullptr) << "run by ParamsAndFilesTest.GoldenFileOpensInAFreshProcess";
    WriteFile(UserFile("Golden"), ReadFile(golden));
    LocalToday = [] { return ConfigDate{1, 1, 2030}; };
    Ui().NotesMemo->setPlainText("old");
    OpenThroughDialog("Golden");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Values(), (std::vector<int>{3, 2, 1, 300, 99}));
    EXPECT_EQ(Ui().SingleRS232BRComboBox->currentIndex(), 5);
    EXPECT_EQ(Ui().NotesMemo->toPlainText(), "Shelf 4\nNight shift");
    EXPECT_EQ(Ui().FileNameEdit->text(), "Golden");
    EXPECT_EQ(Ui().DateTimePicker->date(), QDate(2026, 6, 5));
    EXPECT_EQ(Form().windowTitle(), "Quillet Demo Scanner - Golden.dat");
    EXPECT_TRUE(ContentSaved);
    EXPECT_FALSE(SettingsModified || NotesModified);
}

TEST_F(ParamsAndFilesTest, GoldenFileOpensInAFreshProcess)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUILLET_GOLDEN_FILE", QString::fromStdString(GoldenPath()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("/proc/self/exe", {"--gtest_also_run_disabled_tests",
                                   "--gtest_filter=GoldenFileChildProcess.DISABLED_OpensTheGoldenFile"});
    // As long as the child takes: a slow machine makes this test slow, not
    // failed.
    ASSERT_TRUE(child.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The configuration file shipped in the demo working directory, made by the
// program on the demo product: it opens there without a question.
class ShippedSampleTest : public FilesWindowTest {
protected:
    void SetUp() override
    {
        const std::string demoSheet = ReadFile(std::string(QUILLET_SAMPLES_DIR) + "/StyleSheetFiles/SarnetLX40.sss");
        sheet = demoSheet.substr(0, demoSheet.size() - 5);
        FilesWindowTest::SetUp();
    }
};

TEST_F(ShippedSampleTest, OpensOnTheDemoProduct)
{
    WriteFile(UserFile("CheckoutLanes"), ReadFile(std::string(QUILLET_SAMPLES_DIR) + "/UserFiles/CheckoutLanes.dat"));
    Form();
    OpenFileForm->ui->SelectedFileEdit->setText("CheckoutLanes");
    OpenFileForm->OKToolButtonClick();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Ui().FileNameEdit->text(), "CheckoutLanes");
    // "19200 Baud" of the serial host page and the Standard Interfaces
    // panels' Single RS232C stop bits.
    EXPECT_EQ(Element(0x20, 4).GetValue(), 4);
    EXPECT_TRUE(dynamic_cast<RadioButton &>(Element(0x20, 4)).IsChecked());
    EXPECT_TRUE(Ui().SingleRS232SB2BitRadioButton->isChecked());
    EXPECT_TRUE(Ui().IBMWedgeSCLCheckBox->isChecked());
}

struct CorruptCase {
    const char *what;
    std::string (*bytes)(const std::string &golden);
};

const CorruptCase CorruptCases[] = {
    {"wrong trailer", [](const std::string &g) { return g.substr(0, g.size() - 2) + "0H"; }},
    {"truncated", [](const std::string &g) { return g.substr(0, g.size() - 30); }},
    {"empty", [](const std::string &) { return std::string(); }},
    {"four bytes", [](const std::string &) { return std::string("  0H"); }},
    // Trailers that match the lies.
    {"length beyond the file",
     [](const std::string &) {
         using namespace std::string_literals;
         return WithTrailer("[FileInfo]\nFileName=X\nNotes=\n[Parameters]\n500 \x00\x21\x02"s);
     }},
    {"negative length", [](const std::string &) { return WithTrailer("[Parameters]\n-3 \n[CRC]\n"); }},
    {"overflowing length",
     [](const std::string &) { return WithTrailer("[ADFParameters]\n99999999999999999999 \n[CRC]\n"); }},
};

TEST_F(ParamsAndFilesTest, OpenRefusesCorruptFiles)
{
    const std::string golden = ReadFile(GoldenPath());
    ASSERT_FALSE(golden.empty());
    ChangeSettings();
    ShowName("Before");
    Ui().NotesMemo->setPlainText("keep");
    for (const CorruptCase &row : CorruptCases) {
        WriteFile(UserFile("Bad"), row.bytes(golden));
        const std::size_t shown = dialogs.Messages().size();
        OpenThroughDialog("Bad");
        ASSERT_EQ(dialogs.Messages().size(), shown + 1) << row.what;
        EXPECT_EQ(dialogs.Messages().back().text, CorruptedMessage) << row.what;
        EXPECT_EQ(dialogs.Messages().back().caption, "Open file") << row.what;
        // Nothing of the file reached the screen.
        EXPECT_EQ(Ui().FileNameEdit->text(), "Before") << row.what;
        EXPECT_EQ(Form().windowTitle(), "Quillet Demo Scanner - Before.dat") << row.what;
        EXPECT_EQ(Ui().NotesMemo->toPlainText(), "keep") << row.what;
        EXPECT_EQ(Values(), (std::vector<int>{3, 2, 1, 300, 99})) << row.what;
    }
}

// The golden file with its first notes line replaced, trailer made anew.
std::string GoldenWithNotesLine(const std::string &line)
{
    std::string body = ReadFile(GoldenPath());
    body.resize(body.size() - 5);
    const std::string first = "Notes=Shelf 4\x0B";
    const std::size_t at = body.find(first);
    if (at == std::string::npos)
        return {};
    return WithTrailer(body.replace(at, first.size(), "Notes=" + line + "\x0B"));
}

struct NotesLineCase {
    const char *what;
    std::size_t length;
    bool opens;
};

// A line is one word of that many letters: the memo's hardest case, since
// it lays a line out whole and searches every word for a place to break.
const NotesLineCase NotesLineCases[] = {
    {"at the limit", ParamsAndFiles::MaxNotesLineLength, true},
    {"one beyond", ParamsAndFiles::MaxNotesLineLength + 1, false},
    {"a megabyte", std::size_t(1) << 20, false},
};

// A file whose notes hold a line the memo cannot show in reasonable time is
// refused before anything is asked or changed, and stays on disk as it was.
TEST_F(ParamsAndFilesTest, OpenRefusesANotesLineTooLongToShow)
{
    const std::string refused = "\nNot able to open file. A line of its notes is longer than " +
                                std::to_string(ParamsAndFiles::MaxNotesLineLength) + " characters.\n";
    for (const NotesLineCase &row : NotesLineCases) {
        ChangeSettings();
        ShowName("Before");
        Ui().NotesMemo->setPlainText("keep");
        const std::string line(row.length, 'x');
        const std::string bytes = GoldenWithNotesLine(line);
        ASSERT_FALSE(bytes.empty());
        WriteFile(UserFile("Long"), bytes);
        const std::size_t shown = dialogs.Messages().size();

        OpenThroughDialog("Long");

        EXPECT_EQ(ReadFile(UserFile("Long")), bytes) << row.what;
        if (row.opens) {
            EXPECT_EQ(dialogs.Messages().size(), shown) << row.what;
            EXPECT_EQ(Ui().NotesMemo->toPlainText(), QString::fromStdString(line + "\nNight shift")) << row.what;
            EXPECT_EQ(Ui().FileNameEdit->text(), "Long") << row.what;
            continue;
        }
        ASSERT_EQ(dialogs.Messages().size(), shown + 1) << row.what;
        EXPECT_EQ(dialogs.Messages().back().text, refused) << row.what;
        EXPECT_EQ(dialogs.Messages().back().caption, "Open file") << row.what;
        EXPECT_EQ(Ui().NotesMemo->toPlainText(), "keep") << row.what;
        EXPECT_EQ(Ui().FileNameEdit->text(), "Before") << row.what;
        EXPECT_EQ(Form().windowTitle(), "Quillet Demo Scanner - Before.dat") << row.what;
        EXPECT_EQ(Values(), (std::vector<int>{3, 2, 1, 300, 99})) << row.what;
    }
}

enum class NotAFile { NamedPipe, LinkToEndlessDevice, Folder };

struct NotAFileCase {
    const char *what;
    NotAFile kind;
};

// Names in UserFiles that are no regular file: nothing to read to an end.
const NotAFileCase NotAFileCases[] = {
    {"named pipe", NotAFile::NamedPipe},
    {"link to /dev/zero", NotAFile::LinkToEndlessDevice},
    {"folder", NotAFile::Folder},
};

// Such a name is listed and exists, but opening it says the file cannot be
// used, at once: the window never waits for a pipe's writer nor reads an
// endless device, and nothing stays open.
TEST_F(ParamsAndFilesTest, OpenRefusesWhatIsNoRegularFile)
{
    ChangeSettings();
    ShowName("Before");
    Ui().NotesMemo->setPlainText("keep");
    OpenFileForm->show();
    for (const NotAFileCase &row : NotAFileCases) {
        const std::string path = UserFile("X");
        std::unique_ptr<PipeWithPassingWriter> pipe;
        switch (row.kind) {
        case NotAFile::NamedPipe:
            pipe = std::make_unique<PipeWithPassingWriter>(path);
            break;
        case NotAFile::LinkToEndlessDevice:
            std::filesystem::create_symlink("/dev/zero", path);
            // A reader that read on would fill the memory: stop here if the
            // device is read at all.
            ASSERT_FALSE(Platform::ReadFileInPieces(
                path, [](const char *, std::size_t) { throw std::runtime_error("the device was read"); }));
            break;
        case NotAFile::Folder:
            std::filesystem::create_directory(path);
            break;
        }
        const std::size_t openBefore = OpenDescriptorCount();
        const std::size_t shown = dialogs.Messages().size();

        OpenThroughDialog("X");

        ASSERT_EQ(dialogs.Messages().size(), shown + 1) << row.what;
        EXPECT_EQ(dialogs.Messages().back().text, CorruptedMessage) << row.what;
        EXPECT_EQ(dialogs.Messages().back().caption, "Open file") << row.what;
        EXPECT_TRUE(OpenFileForm->isVisible()) << row.what;
        EXPECT_EQ(Ui().NotesMemo->toPlainText(), "keep") << row.what;
        EXPECT_EQ(Ui().FileNameEdit->text(), "Before") << row.what;
        EXPECT_EQ(OpenDescriptorCount(), openBefore) << row.what;
        if (pipe) {
            EXPECT_FALSE(pipe->ReaderCame()) << row.what;
        }
        pipe.reset();
        std::filesystem::remove(path);
    }
    OpenFileForm->hide();
}

ConfigFileContent OtherFile(bool generic, const std::string &styleSheet, const std::string &revision)
{
    ConfigFileContent content;
    content.product = {generic, styleSheet, revision, "AB", "C", "D"};
    content.fileName = "Other";
    content.date = {2, 3, 2025};
    content.notes = {"from elsewhere"};
    content.parameterImage = {0x00, 0x21, 0x02};
    content.adfImage = BlankRuleBlock();
    return content;
}

TEST_F(ParamsAndFilesTest, ProductCheck)
{
    struct Row {
        const char *what;
        ConfigFileContent content;
        bool asks;
        Platform::MessageAnswer answer;
        bool opened;
    };
    const Row rows[] = {
        {"same product", OtherFile(false, "", "DEMO1"), false, Platform::MessageAnswer::Yes, true},
        {"other revision, Yes", OtherFile(false, "", "DEMO2"), true, Platform::MessageAnswer::Yes, true},
        {"other revision, No", OtherFile(false, "", "DEMO2"), true, Platform::MessageAnswer::No, false},
        // A generic header names the style sheet, whatever the sheet says.
        {"generic header of this sheet", OtherFile(true, "demo.sss", ""), false, Platform::MessageAnswer::Yes, true},
        {"generic header of another sheet", OtherFile(true, "other.sss", ""), true, Platform::MessageAnswer::No, false},
    };
    for (const Row &row : rows) {
        ShowName("Before");
        Element(0x21).SetValue(0);
        WriteFile(UserFile("Other"), WriteConfigFile(row.content));
        const std::size_t shown = dialogs.Messages().size();
        if (row.asks)
            dialogs.Answer(row.answer);
        OpenThroughDialog("Other");
        const std::size_t expectedMessages = shown + (row.asks ? 1 : 0) + (row.opened ? 0 : 1);
        ASSERT_EQ(dialogs.Messages().size(), expectedMessages) << row.what;
        if (row.asks) {
            EXPECT_EQ(dialogs.Messages()[shown].text, "Selected file is of different product, Want to continue ?")
                << row.what;
            EXPECT_EQ(dialogs.Messages()[shown].caption, "Info") << row.what;
            EXPECT_EQ(dialogs.Messages()[shown].buttons, Platform::MessageButtons::YesNo) << row.what;
        }
        if (!row.opened) {
            EXPECT_EQ(dialogs.Messages().back().text, NotOpenedMessage) << row.what;
        }
        EXPECT_EQ(Ui().FileNameEdit->text(), row.opened ? "Other" : "Before") << row.what;
        EXPECT_EQ(Element(0x21).GetValue(), row.opened ? 2 : 0) << row.what;
    }
}

TEST_F(ParamsAndFilesTest, ADFSizeQuestion)
{
    int resets = 0;
    int decodes = 0;
    ADFBlockCodec codec;
    codec.reset = [&] { ++resets; };
    codec.decode = [&](const ImageBytes &) { ++decodes; };
    InstallADFBlockCodec(codec);
    ConfigFileContent within = OtherFile(false, "", "DEMO1");
    within.adfSizes = {1024, 200, 60};
    ConfigFileContent beyond = OtherFile(false, "", "DEMO1");
    beyond.adfSizes = {1025, 10, 10};
    WriteFile(UserFile("Within"), WriteConfigFile(within));
    WriteFile(UserFile("Beyond"), WriteConfigFile(beyond));

    OpenThroughDialog("Within");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(Files().FileADFSizes(), (ADFSizes{1024, 200, 60}));

    // No: the file counts as not opened, the numbers of the file before stay.
    ShowName("Within");
    dialogs.Answer(Platform::MessageAnswer::No);
    OpenThroughDialog("Beyond");
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[0].text, "ADF Buffer size of the file opened exceeds the current scanners ADF rule "
                                          "buffer size\n\t\t\tDo you want to continue?");
    EXPECT_EQ(dialogs.Messages()[1].text, NotOpenedMessage);
    EXPECT_EQ(Files().FileADFSizes(), (ADFSizes{1024, 200, 60}));
    EXPECT_EQ(Ui().FileNameEdit->text(), "Within");
    EXPECT_EQ(resets, 0);

    // Yes: settings applied, the rules reset instead of decoded.
    dialogs.Answer(Platform::MessageAnswer::Yes);
    OpenThroughDialog("Beyond");
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(Ui().FileNameEdit->text(), "Beyond");
    EXPECT_EQ(Element(0x21).GetValue(), 2);

    // The numbers of a file never govern an image from a scanner.
    const ImageBytes fromScanner = BlankRuleBlock();
    Files().ApplyParameterImage(fromScanner.data(), fromScanner.size(), ParamsAndFiles::BothFlags);
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(resets, 1);

    // A file without the section clears them.
    std::string withoutSizes = WriteConfigFile(within);
    withoutSizes = withoutSizes.substr(0, withoutSizes.find("\n[CADFSize]"));
    WriteFile(UserFile("NoSizes"), WithTrailer(withoutSizes));
    OpenThroughDialog("NoSizes");
    EXPECT_EQ(Files().FileADFSizes(), (ADFSizes{}));
    EXPECT_FALSE(Files().ADFSizeExceedsScanner());
}

// A file that is not opened changes nothing the close question looks at:
// the notes put back are no change of the user's.
TEST_F(ParamsAndFilesTest, DeclinedOpenLeavesTheChangeFlags)
{
    ConfigFileContent beyond = OtherFile(false, "", "DEMO1");
    beyond.adfSizes = {1025, 10, 10};
    WriteFile(UserFile("Beyond"), WriteConfigFile(beyond));
    ShowName("Saved");
    Ui().NotesMemo->setPlainText("on disk");
    NotesModified = false;
    SettingsModified = false;
    ContentSaved = true;

    dialogs.Answer(Platform::MessageAnswer::No);
    OpenThroughDialog("Beyond");
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].text, NotOpenedMessage);
    EXPECT_EQ(Ui().NotesMemo->toPlainText(), "on disk");
    EXPECT_FALSE(NotesModified);
    EXPECT_FALSE(ChangesPending());
}

// A save that fails is told, and the changes stay pending. The system may
// stop the write part-way (the file-size limit, as a full disk would): the
// old file stays as it was. Or the folder cannot be flushed to the disk
// once the new file has taken the old one's place (EIO, as from a failing
// disk): the file holds the new configuration, which a power cut may yet
// undo, so the save is no save to count on either.
TEST_F(ParamsAndFilesTest, FailedSaveIsToldAndTheChangesStayPending)
{
    const struct {
        const char *what;
        bool folderFlushFails; // else the write stops part-way
        bool oldFileStays;
    } rows[] = {
        {"the write stops part-way", false, true},
        {"the folder's flush fails after the rename", true, false},
    };
    const std::string old = ReadFile(GoldenPath());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        WriteFile(UserFile("Keep"), old);
        ShowName("Keep");
        ChangeSettings();
        SettingsModified = true;
        const std::size_t messagesBefore = dialogs.Messages().size();

        bool saved = true;
        {
            std::optional<FileSizeLimit> limit;
            std::optional<SyncWatch> watch;
            if (row.folderFlushFails)
                watch.emplace([](int descriptor) { return DescriptorIsFolder(descriptor) ? EIO : 0; });
            else
                limit.emplace(64);
            saved = SaveConfiguration();
        }
        EXPECT_FALSE(saved);
        const std::string file = ReadFile(UserFile("Keep"));
        if (row.oldFileStays)
            EXPECT_EQ(file, old);
        else
            EXPECT_NE(file.find("FileName=Keep\n"), std::string::npos);
        ASSERT_EQ(dialogs.Messages().size(), messagesBefore + 1);
        EXPECT_EQ(dialogs.Messages().back().text, "Error in file saving.");
        EXPECT_EQ(dialogs.Messages().back().caption, "Error");
        EXPECT_TRUE(SettingsModified);
        EXPECT_FALSE(ContentSaved);
        // Nothing but the file itself in UserFiles.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("UserFiles")),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

} // namespace
