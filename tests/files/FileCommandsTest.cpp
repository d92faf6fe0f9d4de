#include "FilesWindowTestSupport.h"

#include "ui_TNewFileForm.h"
#include "ui_TOpenFileForm.h"
#include "ui_TSaveAsForm.h"

#include "files/FileCommands.h"
#include "platform/Beep.h"
#include "platform/Win1252.h"

#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <sys/stat.h>

namespace {

const char CloseQuestion[] = "\nDo you want to save the changes?\n\n";
const char NewOpenQuestion[] = "\nDo you want to save the changes you made?\n\n";

using Answer = Platform::MessageAnswer;

class FileCommandsTest : public FilesWindowTest {
protected:
    // A configuration named Work with a changed setting, never saved.
    void PendingWork()
    {
        ShowName("Work");
        Element(0x21).SetValue(2);
        SettingsModified = true;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto &shown : dialogs.Messages())
            texts.push_back(shown.text);
        return texts;
    }
};

enum class Command { Close, New, Open };

struct QuestionCase {
    const char *what;
    Command command;
    Answer answer;
    bool saveFails;
    bool goesOn;  // the window closes, or the dialog is shown
    bool written; // Work.dat holds the configuration
};

// The save question before a configuration is discarded: Yes goes on only
// when the save wrote the file; No goes on without saving; Cancel stops.
const QuestionCase QuestionCases[] = {
    {"close, Yes", Command::Close, Answer::Yes, false, true, true},
    {"close, Yes, save fails", Command::Close, Answer::Yes, true, false, false},
    {"close, No", Command::Close, Answer::No, false, true, false},
    {"close, Cancel", Command::Close, Answer::Cancel, false, false, false},
    {"New, Yes", Command::New, Answer::Yes, false, true, true},
    {"New, Yes, save fails", Command::New, Answer::Yes, true, false, false},
    {"New, No", Command::New, Answer::No, false, true, false},
    {"New, Cancel", Command::New, Answer::Cancel, false, false, false},
    {"Open, Yes", Command::Open, Answer::Yes, false, true, true},
    {"Open, Yes, save fails", Command::Open, Answer::Yes, true, false, false},
    {"Open, No", Command::Open, Answer::No, false, true, false},
    {"Open, Cancel", Command::Open, Answer::Cancel, false, false, false},
};

class SaveQuestionTest : public FileCommandsTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(SaveQuestionTest, ChangesGoOnlyWhereTheUserSaidSo)
{
    const QuestionCase &row = GetParam();
    PendingWork();
    // A folder in the file's place: the save cannot replace it.
    if (row.saveFails)
        std::filesystem::create_directories(UserFile("Work"));
    dialogs.Answer(row.answer);
    switch (row.command) {
    case Command::Close:
        Form().close();
        EXPECT_EQ(!Form().isVisible(), row.goesOn);
        EXPECT_TRUE(dialogs.Modals().empty());
        break;
    case Command::New:
        Ui().NewMenuItem->trigger();
        EXPECT_EQ(dialogs.Modals(), row.goesOn ? std::vector<std::string>{"NewFileForm"} : std::vector<std::string>{});
        break;
    case Command::Open:
        Form().OpenFileToolButton->click();
        EXPECT_EQ(dialogs.Modals(), row.goesOn ? std::vector<std::string>{"OpenFileForm"} : std::vector<std::string>{});
        break;
    }
    ASSERT_GE(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, row.command == Command::Close ? CloseQuestion : NewOpenQuestion);
    EXPECT_EQ(dialogs.Messages()[0].caption, "Save File");
    EXPECT_EQ(dialogs.Messages()[0].buttons, Platform::MessageButtons::YesNoCancel);
    if (row.saveFails) {
        ASSERT_EQ(dialogs.Messages().size(), 2u);
        EXPECT_EQ(dialogs.Messages()[1].text, "Error in file saving.");
        // The unsaved changes are still there.
        EXPECT_TRUE(SettingsModified);
        EXPECT_EQ(Element(0x21).GetValue(), 2);
    }
    EXPECT_EQ(std::filesystem::is_regular_file(UserFile("Work")), row.written);
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveQuestionTest, ::testing::ValuesIn(QuestionCases));

enum class SaveCommand { Save, SaveAs, CloseYes };

struct NotesSaveCase {
    const char *what;
    SaveCommand command;
    std::size_t length; // of the notes' second line
    bool written;
};

const NotesSaveCase NotesSaveCases[] = {
    {"Save, at the limit", SaveCommand::Save, ParamsAndFiles::MaxNotesLineLength, true},
    {"Save, one beyond", SaveCommand::Save, ParamsAndFiles::MaxNotesLineLength + 1, false},
    {"Save As, at the limit", SaveCommand::SaveAs, ParamsAndFiles::MaxNotesLineLength, true},
    {"Save As, one beyond", SaveCommand::SaveAs, ParamsAndFiles::MaxNotesLineLength + 1, false},
    {"close, Yes, at the limit", SaveCommand::CloseYes, ParamsAndFiles::MaxNotesLineLength, true},
    {"close, Yes, one beyond", SaveCommand::CloseYes, ParamsAndFiles::MaxNotesLineLength + 1, false},
};

// Named by its row, not by its bytes, in the test's parameter line.
void PrintTo(const NotesSaveCase &row, std::ostream *out)
{
    *out << row.what;
}

class NotesSaveTest : public FileCommandsTest, public ::testing::WithParamInterface<NotesSaveCase> {};

// Notes typed or pasted into the memo: a file that Open would refuse for
// a notes line too long is never written. The save is refused with a
// message, the changes stay pending and the window stays open; what is
// written opens again with the same notes.
TEST_P(NotesSaveTest, NeverAFileThatOpenRefuses)
{
    const NotesSaveCase &row = GetParam();
    const std::string refused = "Not able to save file. A line of its notes is longer than " +
                                std::to_string(ParamsAndFiles::MaxNotesLineLength) + " characters.";
    const QString notes = "first\n" + QString(static_cast<qsizetype>(row.length), 'x');
    std::string file = UserFile("Long");
    switch (row.command) {
    case SaveCommand::Save:
        ShowName("Long");
        Ui().NotesMemo->setPlainText(notes);
        Form().SaveFileToolButton->click();
        break;
    case SaveCommand::SaveAs:
        Ui().NotesMemo->setPlainText(notes);
        dialogs.AnswerModal(true);
        Ui().SaveAsMenuItem->trigger();
        EXPECT_EQ(dialogs.Modals(), std::vector<std::string>{"SaveAsForm"});
        EXPECT_FALSE(SaveAsForm->isVisible());
        file = UserFile("NewFile1");
        break;
    case SaveCommand::CloseYes:
        ShowName("Long");
        Ui().NotesMemo->setPlainText(notes);
        dialogs.Answer(Answer::Yes);
        Form().close();
        EXPECT_EQ(!Form().isVisible(), row.written);
        break;
    }
    const std::size_t questions = row.command == SaveCommand::CloseYes ? 1 : 0;
    if (row.written) {
        EXPECT_EQ(dialogs.Messages().size(), questions) << ::testing::PrintToString(Texts());
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        Ui().NotesMemo->clear();
        EXPECT_EQ(Files().LoadConfigFile(file), ParamsAndFiles::OpenDone);
        EXPECT_EQ(Ui().NotesMemo->toPlainText(), notes);
        return;
    }
    ASSERT_EQ(dialogs.Messages().size(), questions + 1);
    EXPECT_EQ(dialogs.Messages().back().text, refused);
    EXPECT_EQ(dialogs.Messages().back().caption, "Error");
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("UserFiles")));
    EXPECT_TRUE(NotesModified);
    EXPECT_TRUE(ChangesPending());
    EXPECT_EQ(Ui().NotesMemo->toPlainText(), notes);
    // Nor does a save by path write such a file.
    EXPECT_FALSE(Files().SaveConfigFile(file));
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("UserFiles")));
}

INSTANTIATE_TEST_SUITE_P(Commands, NotesSaveTest, ::testing::ValuesIn(NotesSaveCases),
                         [](const auto &info) { return std::to_string(info.index); });

TEST_F(FileCommandsTest, NoQuestionWithoutPendingChanges)
{
    ShowName("Work");
    ContentSaved = true;
    Ui().OpenMenuItem->trigger();
    Form().close();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.Modals(), std::vector<std::string>{"OpenFileForm"});
    EXPECT_FALSE(Form().isVisible());
}

TEST_F(FileCommandsTest, SaveWritesTheNamedFileAndEnablesDelete)
{
    ShowName("NewFile1");
    EXPECT_FALSE(Form().DeleteFileToolButton->isEnabled());
    Form().SaveFileToolButton->click();
    EXPECT_TRUE(std::filesystem::is_regular_file(UserFile("NewFile1")));
    EXPECT_TRUE(Form().DeleteFileToolButton->isEnabled());
    EXPECT_TRUE(Ui().DeleteMenuItem->isEnabled());
    EXPECT_TRUE(ContentSaved);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// Saves killed part-way left temporaries of Work.dat and of Other.dat; the
// next save of Work takes away Work's and nothing else, not the user's own
// copies of Work.dat either.
TEST_F(FileCommandsTest, SaveRemovesItsOwnLeftoversOnly)
{
    const std::string leftover = LeftoverOfKilledWrite(UserFile("Work"));
    const std::string otherLeftover = LeftoverOfKilledWrite(UserFile("Other"));
    ASSERT_GT(leftover.size(), 6u);
    ASSERT_FALSE(otherLeftover.empty());
    // The leftover without mkstemp's six letters.
    const std::string stem = leftover.substr(0, leftover.size() - 6);
    const std::vector<std::string> own = {leftover, stem + "000000"};
    const std::vector<std::string> others = {otherLeftover,     stem + "q3Rt9",    stem + "q3Rt9Z0",        "Other.dat",
                                             "Work.dat.backup", "Work.dat.q3Rt9Z", "Work.dat.saving-q3Rt9Z"};
    for (const auto &name : own)
        WriteFile(folder.File("UserFiles/" + name), "stale");
    for (const auto &name : others)
        WriteFile(folder.File("UserFiles/" + name), name);

    ShowName("Work");
    Form().SaveFileToolButton->click();

    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(ContentSaved);
    for (const auto &name : own)
        EXPECT_FALSE(std::filesystem::exists(folder.File("UserFiles/" + name))) << name;
    for (const auto &name : others)
        EXPECT_EQ(ReadFile(folder.File("UserFiles/" + name)), name);
    // The saved file beside them.
    EXPECT_TRUE(std::filesystem::is_regular_file(UserFile("Work")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("UserFiles")),
                            std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(others.size() + 1));
}

TEST_F(FileCommandsTest, NewFileNameProposal)
{
    WriteFile(UserFile("NewFile1"), "x");
    WriteFile(UserFile("NewFile3"), "x");
    EXPECT_EQ(TNewFileForm::NextNewFileName(), "NewFile2");
    // A link that leads nowhere holds its name: a save would write through it.
    std::filesystem::create_symlink("../elsewhere/NewFile2.dat", UserFile("NewFile2"));
    EXPECT_EQ(TNewFileForm::NextNewFileName(), "NewFile4");
}

TEST_F(FileCommandsTest, NewStartsAnUnsavedConfigurationUnderItsName)
{
    PendingWork();
    Ui().NotesMemo->setPlainText("old notes");
    Ui().SingleRS232BRComboBox->setCurrentIndex(5);
    // As after a save: nothing pending, so New asks nothing.
    ContentSaved = true;
    SettingsModified = NotesModified = false;
    int resets = 0;
    ADFBlockCodec codec;
    codec.reset = [&] { ++resets; };
    InstallADFBlockCodec(codec);
    dialogs.AnswerModal(true);
    Form().NewFileToolButton->click();
    EXPECT_EQ(NewFileForm->ui->FileNameEdit->text(), "NewFile1");
    EXPECT_EQ(Ui().FileNameEdit->text(), "NewFile1");
    EXPECT_EQ(Form().windowTitle(), "Quillet Demo Scanner - NewFile1.dat");
    EXPECT_FALSE(ContentSaved);
    EXPECT_EQ(Element(0x21).GetValue(), 0);
    EXPECT_TRUE(Ui().NotesMemo->toPlainText().isEmpty());
    EXPECT_EQ(resets, 1);
    // The panels stay; nothing is written.
    EXPECT_EQ(Ui().SingleRS232BRComboBox->currentIndex(), 5);
    EXPECT_FALSE(std::filesystem::exists(UserFile("NewFile1")));
}

struct NameCase {
    const char *what;
    const char *name;
    const char *message;
};

const char BadName[] = "A file name may not contain \"/\" and may not be \".\" or \"..\".";

// Names the dialogs refuse; the dialog stays open.
const NameCase NewNameCases[] = {
    {"empty", "", "File name missing!"},
    {"existing file", "Taken", "File Taken.dat already exists!"},
    {"link that leads nowhere", "Lost", "File Lost.dat already exists!"},
    {"path separator", "../Escape", BadName},
    {"dot", ".", BadName},
    {"dot dot", "..", BadName},
};

TEST_F(FileCommandsTest, NewRefusesNames)
{
    WriteFile(UserFile("Taken"), "x");
    std::filesystem::create_symlink("../elsewhere/Lost.dat", UserFile("Lost"));
    Form();
    NewFileForm->show();
    for (const NameCase &row : NewNameCases) {
        NewFileForm->ui->FileNameEdit->setText(row.name);
        const std::size_t shown = dialogs.Messages().size();
        NewFileForm->OKToolButtonClick();
        ASSERT_EQ(dialogs.Messages().size(), shown + 1) << row.what;
        EXPECT_EQ(dialogs.Messages().back().text, row.message) << row.what;
        EXPECT_EQ(dialogs.Messages().back().caption, "Error") << row.what;
        EXPECT_TRUE(NewFileForm->isVisible()) << row.what;
    }
    EXPECT_EQ(Ui().FileNameEdit->text(), "");
    NewFileForm->hide();
}

TEST_F(FileCommandsTest, SaveAsRefusesNamesThatLeaveUserFiles)
{
    Form();
    SaveAsForm->show();
    for (const char *name : {"../Escape", "sub/x", ".", ".."}) {
        SaveAsForm->ui->SaveAsEdit->setText(name);
        SaveAsForm->OKToolButtonClick();
        EXPECT_EQ(dialogs.Messages().back().text, BadName) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("Escape.dat")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("UserFiles")),
                            std::filesystem::directory_iterator()),
              0);
    SaveAsForm->hide();
}

TEST_F(FileCommandsTest, NameFilterOfTheEdits)
{
    Form();
    SaveAsForm->show();
    QLineEdit *edit = SaveAsForm->ui->SaveAsEdit;
    edit->setText("Ab1");
    edit->setFocus();
    const int beeps = Platform::BeepCount();
    // A blank, a dot, an accented letter and a paste are refused with a beep.
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClick(edit, Qt::Key_Period);
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
    QApplication::sendEvent(edit, &accented);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "Ab1");
    EXPECT_EQ(Platform::BeepCount() - beeps, 4);
    // Letters, digits and backspace pass.
    QTest::keyClicks(edit, "Z9");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "Ab1Z");
    EXPECT_EQ(Platform::BeepCount() - beeps, 4);
    // Escape closes the dialog.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(SaveAsForm->isVisible());
}

// Tab is no character of a name: it moves the focus on, without a beep.
TEST_F(FileCommandsTest, TabLeavesTheNameEdit)
{
    Form();
    SaveAsForm->show();
    SaveAsForm->activateWindow();
    QLineEdit *edit = SaveAsForm->ui->SaveAsEdit;
    edit->setText("Ab1");
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    const int beeps = Platform::BeepCount();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(Platform::BeepCount(), beeps);
    EXPECT_NE(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->text(), "Ab1");
    SaveAsForm->hide();
}

TEST_F(FileCommandsTest, SaveAsListsTheFilesAndAsksBeforeOverwriting)
{
    WriteFile(UserFile("beta"), "old");
    WriteFile(UserFile("Alpha"), "old");
    WriteFile(folder.File("UserFiles/notes.txt"), "x");
    Form();
    SaveAsForm->show();
    QListWidget *list = SaveAsForm->ui->ExistingFilesFileListBox;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Alpha");
    EXPECT_EQ(list->item(1)->text(), "beta");
    // Shown from the menu, the proposal is the next free name.
    EXPECT_EQ(SaveAsForm->ui->SaveAsEdit->text(), "NewFile1");
    list->setCurrentRow(1);
    EXPECT_EQ(SaveAsForm->ui->SaveAsEdit->text(), "beta");

    dialogs.Answer(Answer::No);
    SaveAsForm->OKToolButtonClick();
    EXPECT_EQ(Texts().back(), "File beta.dat already exists! Do you want to overwrite?\n");
    EXPECT_EQ(dialogs.Messages().back().caption, "Save As");
    EXPECT_TRUE(SaveAsForm->isVisible());
    EXPECT_EQ(ReadFile(UserFile("beta")), "old");

    ADFRuleAdded = true;
    dialogs.Answer(Answer::Yes);
    SaveAsForm->OKToolButtonClick();
    EXPECT_FALSE(SaveAsForm->isVisible());
    EXPECT_EQ(SaveAsForm->result(), QDialog::Accepted);
    EXPECT_NE(ReadFile(UserFile("beta")), "old");
    EXPECT_NE(ReadFile(UserFile("beta")).find("FileName=beta\n"), std::string::npos);
    EXPECT_EQ(Ui().FileNameEdit->text(), "beta");
    EXPECT_EQ(Form().windowTitle(), "Quillet Demo Scanner - beta.dat");
    EXPECT_TRUE(Form().DeleteFileToolButton->isEnabled());
    EXPECT_FALSE(ADFRuleAdded);
    EXPECT_TRUE(ContentSaved);
}

TEST_F(FileCommandsTest, SaveAsAfterAReadProposesTheOpenName)
{
    ShowName("Shop");
    ReadCycleActive = true;
    SaveAsForm->show();
    EXPECT_EQ(SaveAsForm->ui->SaveAsEdit->text(), "Shop");
    SaveAsForm->hide();
    ReadCycleActive = false;
    SaveAsForm->show();
    EXPECT_EQ(SaveAsForm->ui->SaveAsEdit->text(), "NewFile1");
    SaveAsForm->hide();
}

TEST_F(FileCommandsTest, OpenDialogMessages)
{
    Form();
    OpenFileForm->show();
    // An empty folder: the edit keeps the text of its last use.
    EXPECT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->count(), 0);
    OpenFileForm->ui->SelectedFileEdit->setText("Gone");
    OpenFileForm->hide();
    OpenFileForm->show();
    EXPECT_EQ(OpenFileForm->ui->SelectedFileEdit->text(), "Gone");
    OpenFileForm->OKToolButtonClick();
    EXPECT_EQ(Texts().back(), "File Gone.dat does not exist!");
    EXPECT_EQ(dialogs.Messages().back().caption, "Error");
    OpenFileForm->ui->SelectedFileEdit->setText("");
    OpenFileForm->OKToolButtonClick();
    EXPECT_EQ(Texts().back(), "File name missing!");
    EXPECT_TRUE(OpenFileForm->isVisible());
    OpenFileForm->hide();
}

TEST_F(FileCommandsTest, SaveThenOpenThroughTheMenus)
{
    // Save As a new name, change everything, then open the file again.
    Element(0x21).SetValue(2);
    Ui().SingleRS232BRComboBox->setCurrentIndex(5);
    Ui().NotesMemo->setPlainText("line one\nline two");
    dialogs.AnswerModal(true);
    Ui().SaveAsMenuItem->trigger();
    ASSERT_TRUE(std::filesystem::is_regular_file(UserFile("NewFile1")));

    Element(0x21).SetValue(0);
    Ui().SingleRS232BRComboBox->setCurrentIndex(4);
    Ui().NotesMemo->setPlainText("scratch");
    dialogs.Answer(Answer::No);
    dialogs.AnswerModal(true);
    Ui().OpenMenuItem->trigger();
    EXPECT_EQ(Element(0x21).GetValue(), 2);
    EXPECT_EQ(Ui().SingleRS232BRComboBox->currentIndex(), 5);
    EXPECT_EQ(Ui().NotesMemo->toPlainText(), "line one\nline two");
    EXPECT_EQ(Form().windowTitle(), "Quillet Demo Scanner - NewFile1.dat");
    EXPECT_TRUE(ContentSaved);
    EXPECT_FALSE(SettingsModified || NotesModified);
}

TEST_F(FileCommandsTest, RestoreAsksOnlyForChangedSettings)
{
    ShowName("Keep");
    Ui().NotesMemo->setPlainText("notes");
    SettingsModified = false;
    Ui().SingleRS232BRComboBox->setCurrentIndex(5);
    // Notes alone: no question; notes cleared, name and caption kept.
    Ui().ClearMenuItem->trigger();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(Ui().NotesMemo->toPlainText().isEmpty());
    EXPECT_EQ(Ui().SingleRS232BRComboBox->currentIndex(), 4);
    EXPECT_EQ(Form().windowTitle(), "Quillet Demo Scanner - Keep.dat");

    Element(0x21).SetValue(2);
    SettingsModified = true;
    Ui().ClearMenuItem->trigger();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Texts()[0], "Unsaved changes are there. Are you sure you want to restore the contents?\n");
    EXPECT_EQ(dialogs.Messages()[0].caption, "Clear");
    EXPECT_EQ(Element(0x21).GetValue(), 2); // the default answer is No
    dialogs.Answer(Answer::Yes);
    Ui().ClearMenuItem->trigger();
    EXPECT_EQ(Element(0x21).GetValue(), 0);
    EXPECT_FALSE(SettingsModified);
}

TEST_F(FileCommandsTest, DeleteLeavesABlankSavedConfiguration)
{
    ShowName("Gone");
    WriteFile(UserFile("Gone"), "x");
    SetDeleteCommandsEnabled(true);
    Element(0x21).SetValue(2);
    Ui().SingleRS232BRComboBox->setCurrentIndex(5);
    SettingsModified = NotesModified = true;

    dialogs.Answer(Answer::Cancel);
    Form().DeleteFileToolButton->click();
    EXPECT_TRUE(std::filesystem::exists(UserFile("Gone")));

    dialogs.Answer(Answer::Yes);
    Ui().DeleteMenuItem->trigger();
    EXPECT_EQ(Texts().back(), "Are you sure you want to delete this file?\n");
    EXPECT_EQ(dialogs.Messages().back().caption, "Delete file");
    EXPECT_FALSE(std::filesystem::exists(UserFile("Gone")));
    EXPECT_EQ(Ui().FileNameEdit->text(), "");
    EXPECT_EQ(Form().windowTitle(), "Quillet Demo Scanner");
    EXPECT_EQ(Element(0x21).GetValue(), 0);
    // Delete leaves the panels as they are.
    EXPECT_EQ(Ui().SingleRS232BRComboBox->currentIndex(), 5);
    EXPECT_TRUE(ContentSaved);
    EXPECT_FALSE(SettingsModified || NotesModified);
    EXPECT_FALSE(Form().DeleteFileToolButton->isEnabled());
    EXPECT_FALSE(Ui().DeleteMenuItem->isEnabled());
    // Nothing pending: Exit asks nothing.
    const std::size_t shown = dialogs.Messages().size();
    Form().close();
    EXPECT_EQ(dialogs.Messages().size(), shown);
}

TEST_F(FileCommandsTest, DeleteOfAMissingFileChangesNothing)
{
    ShowName("Never");
    Element(0x21).SetValue(2);
    dialogs.Answer(Answer::Yes);
    DeleteConfiguration();
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(Texts()[1], "Not able to delete the file.");
    EXPECT_EQ(dialogs.Messages()[1].caption, "Delete file");
    EXPECT_EQ(Element(0x21).GetValue(), 2);
    EXPECT_EQ(Ui().FileNameEdit->text(), "Never");
}

TEST_F(FileCommandsTest, NotesChangesCount)
{
    ShowName("Work");
    ContentSaved = true;
    NotesModified = false;
    QTest::keyClick(Ui().NotesMemo, Qt::Key_A);
    EXPECT_TRUE(NotesModified);
    EXPECT_TRUE(ChangesPending());
}

const char OutsideCodePage[] =
    "A file name may not contain characters outside the Western European (Windows-1252) character set.";

struct DiskNameCase {
    const char *what;
    const char *onDisk; // the file's name as another program stored it (bytes)
    const char *listed; // the name the lists show (UTF-8)
    const char *inFile; // the name as the dialogs' messages and the file hold it (Windows-1252)
    bool usable;
};

// Named by its row, not by its bytes, in the test's parameter line.
void PrintTo(const DiskNameCase &row, std::ostream *out)
{
    *out << row.what;
}

// Names that another program wrote into UserFiles. The system spells names
// in UTF-8, composed or not; an older system or an archive leaves them in a
// single-byte code page, read as Windows-1252 (0x80 is the euro sign). A
// name is usable when Windows-1252 has each of its characters, which the
// euro sign's 0x80 shows is more than Latin-1.
const DiskNameCase DiskNameCases[] = {
    {"ASCII", "Shop", "Shop", "Shop", true},
    {"e acute", "Kass\xC3\xA9", "Kass\xC3\xA9", "Kass\xE9", true},
    {"euro sign",
     "\xE2\x82\xAC"
     "Price",
     "\xE2\x82\xAC"
     "Price",
     "\x80Price", true},
    {"e and a combining acute", "Nasse\xCC\x81", "Nass\xC3\xA9", "Nass\xE9", true},
    {"e acute as one byte", "Caf\xE9", "Caf\xC3\xA9", "Caf\xE9", true},
    {"euro sign as one byte", "\x80Rate",
     "\xE2\x82\xAC"
     "Rate",
     "\x80Rate", true},
    {"omega", "\xCE\xA9mega", "\xCE\xA9mega", nullptr, false},
    {"CJK letter", "\xE4\xB8\xAD", "\xE4\xB8\xAD", nullptr, false},
    {"o and a combining ogonek", "o\xCC\xA8", "\xC7\xAB", nullptr, false},
};

// The user picks an entry of a dialog's list, which the dialog selected
// already without putting it into the edit.
void PickEntry(QListWidget &list, int row)
{
    list.setCurrentRow(-1);
    list.setCurrentRow(row);
}

// The files in UserFiles by their names on disk, in byte order.
class UserFilesTest : public FileCommandsTest {
protected:
    std::vector<std::string> UserFilesEntries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder.File("UserFiles")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

class DiskNameTest : public UserFilesTest, public ::testing::WithParamInterface<DiskNameCase> {};

// The Open list shows the file; it opens, or the name is refused with a
// message and nothing happens.
TEST_P(DiskNameTest, OpenTheListedFile)
{
    const DiskNameCase &row = GetParam();
    const std::string disk = UserFile(row.onDisk);
    ASSERT_TRUE(Files().SaveConfigFile(disk));
    ShowName("Before");
    OpenFileForm->show();
    ASSERT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->count(), 1);
    EXPECT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->item(0)->text(), QString::fromUtf8(row.listed));
    EXPECT_EQ(OpenFileForm->ui->SelectedFileEdit->text(), QString::fromUtf8(row.listed));

    OpenFileForm->OKToolButtonClick();

    if (row.usable) {
        EXPECT_TRUE(dialogs.Messages().empty()) << (dialogs.Messages().empty() ? "" : Texts().back());
        EXPECT_FALSE(OpenFileForm->isVisible());
        EXPECT_EQ(Ui().FileNameEdit->text(), QString::fromUtf8(row.listed));
        EXPECT_EQ(Form().windowTitle(),
                  QString::fromUtf8("Quillet Demo Scanner - ") + QString::fromUtf8(row.listed) + ".dat");
    } else {
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(Texts().back(), OutsideCodePage);
        EXPECT_EQ(dialogs.Messages().back().caption, "Error");
        EXPECT_TRUE(OpenFileForm->isVisible());
        EXPECT_EQ(Ui().FileNameEdit->text(), "Before");
        OpenFileForm->hide();
    }
    EXPECT_EQ(UserFilesEntries(), std::vector<std::string>{std::string(row.onDisk) + ".dat"});
}

// The name typed in the Open dialog, with its letters composed as a
// keyboard gives them, opens the file; the main window's Save then writes
// that very file again, never a second one beside it, and Delete removes it.
TEST_P(DiskNameTest, OpenTheTypedNameAndSaveItBack)
{
    const DiskNameCase &row = GetParam();
    const std::string disk = UserFile(row.onDisk);
    ShowName("Before");
    ASSERT_TRUE(Files().SaveConfigFile(disk));
    const std::string original = ReadFile(disk);
    // Listed first, so the edit starts with another name.
    WriteFile(UserFile("Aaa"), "other");
    OpenFileForm->show();
    ASSERT_EQ(OpenFileForm->ui->SelectedFileEdit->text(), "Aaa");
    OpenFileForm->ui->SelectedFileEdit->setText(QString::fromUtf8(row.listed));

    OpenFileForm->OKToolButtonClick();

    const std::vector<std::string> entries = UserFilesEntries();
    EXPECT_EQ(entries, (std::vector<std::string>{"Aaa.dat", std::string(row.onDisk) + ".dat"}));
    if (!row.usable) {
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(Texts().back(), OutsideCodePage);
        EXPECT_TRUE(OpenFileForm->isVisible());
        EXPECT_EQ(Ui().FileNameEdit->text(), "Before");
        OpenFileForm->hide();
        return;
    }
    ASSERT_TRUE(dialogs.Messages().empty()) << Texts().back();
    ASSERT_FALSE(OpenFileForm->isVisible());
    EXPECT_EQ(Ui().FileNameEdit->text(), QString::fromUtf8(row.listed));

    Ui().NotesMemo->setPlainText("changed");
    Form().SaveFileToolButton->click();

    EXPECT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_EQ(UserFilesEntries(), entries);
    const std::string saved = ReadFile(disk);
    EXPECT_NE(saved, original);
    EXPECT_NE(saved.find(std::string("FileName=") + row.inFile + "\nDate="), std::string::npos);
    EXPECT_NE(saved.find("Notes=changed\v\n"), std::string::npos);
    EXPECT_EQ(ReadFile(UserFile("Aaa")), "other");

    // Delete takes that file away, and nothing else.
    dialogs.Answer(Answer::Yes);
    Ui().DeleteMenuItem->trigger();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(UserFilesEntries(), std::vector<std::string>{"Aaa.dat"});
}

// Save As over the listed file asks the overwrite question and replaces
// that very file, whose File Info then holds the name in Windows-1252; a
// name that cannot be held is refused before any question.
TEST_P(DiskNameTest, SaveAsOverTheListedFile)
{
    const DiskNameCase &row = GetParam();
    const std::string disk = UserFile(row.onDisk);
    WriteFile(disk, "old");
    Form();
    SaveAsForm->show();
    ASSERT_EQ(SaveAsForm->ui->ExistingFilesFileListBox->count(), 1);
    EXPECT_EQ(SaveAsForm->ui->ExistingFilesFileListBox->item(0)->text(), QString::fromUtf8(row.listed));
    PickEntry(*SaveAsForm->ui->ExistingFilesFileListBox, 0);
    EXPECT_EQ(SaveAsForm->ui->SaveAsEdit->text(), QString::fromUtf8(row.listed));
    dialogs.Answer(Answer::Yes);

    SaveAsForm->OKToolButtonClick();

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(UserFilesEntries(), std::vector<std::string>{std::string(row.onDisk) + ".dat"});
    if (row.usable) {
        EXPECT_EQ(Texts().back(),
                  std::string("File ") + row.inFile + ".dat already exists! Do you want to overwrite?\n");
        EXPECT_EQ(dialogs.Messages().back().caption, "Save As");
        EXPECT_FALSE(SaveAsForm->isVisible());
        EXPECT_NE(ReadFile(disk).find(std::string("FileName=") + row.inFile + "\n"), std::string::npos);
    } else {
        EXPECT_EQ(Texts().back(), OutsideCodePage);
        EXPECT_EQ(dialogs.Messages().back().caption, "Error");
        EXPECT_TRUE(SaveAsForm->isVisible());
        EXPECT_EQ(ReadFile(disk), "old");
        SaveAsForm->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Names, DiskNameTest, ::testing::ValuesIn(DiskNameCases),
                         [](const auto &info) { return std::to_string(info.index); });

const char ControlCharacterName[] = "A file name may not contain control characters such as a line feed or a tab.";

struct ControlNameCase {
    const char *what;
    std::string name; // Windows-1252, as the dialogs' edits give it
    bool fileName;    // a file on disk may have this name
};

void PrintTo(const ControlNameCase &row, std::ostream *out)
{
    *out << row.what;
}

// Names with a control character, which the File Info's "FileName=" line
// does not hold: the line feed would end the name and leave a file that
// never opens again, and the others no key types. No file name on disk
// holds a NUL, which would cut a path short.
const ControlNameCase ControlNameCases[] = {
    {"line feed", "New\nLine", true},
    {"carriage return", "New\rLine", true},
    {"carriage return and line feed", "New\r\nLine", true},
    {"tab", "New\tLine", true},
    {"line feed at the end", "New\n", true},
    {"escape", "New\x1bLine", true},
    {"unit separator, the last control character", "New\x1fLine", true},
    {"NUL", std::string("New\0Line", 8), false},
};

std::vector<ControlNameCase> ControlFileNameCases()
{
    std::vector<ControlNameCase> cases;
    std::copy_if(std::begin(ControlNameCases), std::end(ControlNameCases), std::back_inserter(cases),
                 [](const ControlNameCase &row) { return row.fileName; });
    return cases;
}

class ControlNameTest : public UserFilesTest, public ::testing::WithParamInterface<ControlNameCase> {
protected:
    void ExpectRefused(const QDialog &dialog)
    {
        ASSERT_EQ(dialogs.Messages().size(), 1u) << ::testing::PrintToString(Texts());
        EXPECT_EQ(Texts().back(), ControlCharacterName);
        EXPECT_EQ(dialogs.Messages().back().caption, "Error");
        EXPECT_TRUE(dialog.isVisible());
    }
};

// Typed into New: refused with the message, and the configuration keeps
// its name.
TEST_P(ControlNameTest, NewRefusesTheTypedName)
{
    ShowName("Before");
    NewFileForm->show();
    NewFileForm->ui->FileNameEdit->setText(FromAnsi(GetParam().name));
    NewFileForm->OKToolButtonClick();
    ExpectRefused(*NewFileForm);
    EXPECT_EQ(Ui().FileNameEdit->text(), "Before");
    NewFileForm->hide();
}

// Typed into Save As: refused with the message before anything is written.
TEST_P(ControlNameTest, SaveAsRefusesTheTypedName)
{
    ShowName("Before");
    SaveAsForm->show();
    SaveAsForm->ui->SaveAsEdit->setText(FromAnsi(GetParam().name));
    SaveAsForm->OKToolButtonClick();
    ExpectRefused(*SaveAsForm);
    EXPECT_TRUE(UserFilesEntries().empty());
    EXPECT_EQ(Ui().FileNameEdit->text(), "Before");
    SaveAsForm->hide();
}

INSTANTIATE_TEST_SUITE_P(Names, ControlNameTest, ::testing::ValuesIn(ControlNameCases),
                         [](const auto &info) { return std::to_string(info.index); });

class ControlFileNameTest : public ControlNameTest {};

// A file that another program named so: both lists show it, Open refuses
// it with the message, Save As over it is refused before the overwrite
// question, and a save by that name writes nothing; the file keeps its
// bytes.
TEST_P(ControlFileNameTest, ListedButNeverOpenedNorReplaced)
{
    const ControlNameCase &row = GetParam();
    const std::string disk = UserFile(row.name);
    ShowName("Before");
    ASSERT_TRUE(Files().SaveConfigFile(disk));
    const std::string original = ReadFile(disk);
    const std::vector<std::string> entries{row.name + ".dat"};
    ASSERT_EQ(UserFilesEntries(), entries);

    OpenFileForm->show();
    ASSERT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->count(), 1);
    EXPECT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->item(0)->text(), FromAnsi(row.name));
    EXPECT_EQ(OpenFileForm->ui->SelectedFileEdit->text(), FromAnsi(row.name));
    OpenFileForm->OKToolButtonClick();
    ExpectRefused(*OpenFileForm);
    EXPECT_EQ(Ui().FileNameEdit->text(), "Before");
    OpenFileForm->hide();

    Ui().NotesMemo->setPlainText("changed");
    SaveAsForm->show();
    ASSERT_EQ(SaveAsForm->ui->ExistingFilesFileListBox->count(), 1);
    PickEntry(*SaveAsForm->ui->ExistingFilesFileListBox, 0);
    EXPECT_EQ(SaveAsForm->ui->SaveAsEdit->text(), FromAnsi(row.name));
    dialogs.Answer(Answer::Yes);
    SaveAsForm->OKToolButtonClick();
    EXPECT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(Texts().back(), ControlCharacterName);
    EXPECT_TRUE(SaveAsForm->isVisible());
    SaveAsForm->hide();

    // No dialog gives the configuration such a name; should it have one all
    // the same, Save refuses to write it.
    ShowName(row.name);
    Form().SaveFileToolButton->click();
    EXPECT_EQ(Texts().back(), "Error in file saving.");

    EXPECT_EQ(ReadFile(disk), original);
    EXPECT_EQ(UserFilesEntries(), entries);
}

INSTANTIATE_TEST_SUITE_P(Names, ControlFileNameTest, ::testing::ValuesIn(ControlFileNameCases()),
                         [](const auto &info) { return std::to_string(info.index); });

struct SpellingCase {
    const char *what;
    std::vector<std::string> onDisk; // file names, all read as one name
    std::string chosen;              // the one that stands for the name
};

void PrintTo(const SpellingCase &row, std::ostream *out)
{
    *out << row.what;
}

// Files that read as the same name: the one spelled as the system spells
// it comes first, then another UTF-8 spelling, then a single-byte one; an
// exact ".dat" before another case.
const SpellingCase SpellingCases[] = {
    {"composed, decomposed, one byte", {"Caf\xC3\xA9.dat", "Cafe\xCC\x81.dat", "Caf\xE9.dat"}, "Caf\xC3\xA9.dat"},
    {"decomposed, one byte", {"Caf\xE9.dat", "Cafe\xCC\x81.dat"}, "Cafe\xCC\x81.dat"},
    {"one byte in two cases", {"Caf\xE9.DAT", "Caf\xE9.dat"}, "Caf\xE9.dat"},
    {"UTF-8 in upper case, one byte", {"Caf\xE9.dat", "Caf\xC3\xA9.DAT"}, "Caf\xC3\xA9.DAT"},
    {"upper case alone", {"Caf\xC3\xA9.DAT"}, "Caf\xC3\xA9.DAT"},
};

class SpellingTest : public UserFilesTest, public ::testing::WithParamInterface<SpellingCase> {};

// The lists show the name once; Open reaches the chosen file, and Save and
// Save As write it again and leave the other files as they were.
TEST_P(SpellingTest, OneFileStandsForTheName)
{
    const SpellingCase &row = GetParam();
    for (const std::string &name : row.onDisk)
        WriteFile(folder.File("UserFiles/" + name), "old");
    ShowName("Before");
    ASSERT_TRUE(Files().SaveConfigFile(folder.File("UserFiles/" + row.chosen)));
    std::vector<std::string> entries = row.onDisk;
    std::sort(entries.begin(), entries.end());
    const auto othersUntouched = [&] {
        for (const std::string &name : row.onDisk) {
            if (name != row.chosen) {
                EXPECT_EQ(ReadFile(folder.File("UserFiles/" + name)), "old") << name;
            }
        }
        EXPECT_EQ(UserFilesEntries(), entries);
    };

    OpenFileForm->show();
    ASSERT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->count(), 1);
    EXPECT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->item(0)->text(), QString::fromUtf8("Caf\xC3\xA9"));
    OpenFileForm->OKToolButtonClick();
    ASSERT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_EQ(Ui().FileNameEdit->text(), QString::fromUtf8("Caf\xC3\xA9"));

    Ui().NotesMemo->setPlainText("saved");
    Form().SaveFileToolButton->click();
    EXPECT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_NE(ReadFile(folder.File("UserFiles/" + row.chosen)).find("Notes=saved\v\n"), std::string::npos);
    othersUntouched();

    SaveAsForm->show();
    ASSERT_EQ(SaveAsForm->ui->ExistingFilesFileListBox->count(), 1);
    SaveAsForm->ui->SaveAsEdit->setText(QString::fromUtf8("Caf\xC3\xA9"));
    Ui().NotesMemo->setPlainText("saved as");
    dialogs.Answer(Answer::Yes);
    SaveAsForm->OKToolButtonClick();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Texts().back(), "File Caf\xE9.dat already exists! Do you want to overwrite?\n");
    EXPECT_NE(ReadFile(folder.File("UserFiles/" + row.chosen)).find("Notes=saved as\v\n"), std::string::npos);
    othersUntouched();
}

INSTANTIATE_TEST_SUITE_P(Spellings, SpellingTest, ::testing::ValuesIn(SpellingCases),
                         [](const auto &info) { return std::to_string(info.index); });

// A working directory whose name has a letter beyond ASCII, as the system
// spells it: both lists show its files, and what they show opens and saves.
TEST_F(FileCommandsTest, WorkingDirectoryWithALetterBeyondAscii)
{
    Form();
    BaseDir = folder.File("w\xC3\xB6rk");
    std::filesystem::create_directories(BaseDir + "/UserFiles");
    ASSERT_TRUE(Files().SaveConfigFile(BaseDir + "/UserFiles/Shop.dat"));
    WriteFile(BaseDir + "/UserFiles/Kass\xC3\xA9.dat", "old");

    OpenFileForm->show();
    ASSERT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->count(), 2);
    EXPECT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->item(0)->text(), QString::fromUtf8("Kass\xC3\xA9"));
    EXPECT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->item(1)->text(), "Shop");
    OpenFileForm->ui->ExistingFilesFileListBox->setCurrentRow(1);
    OpenFileForm->OKToolButtonClick();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Ui().FileNameEdit->text(), "Shop");

    SaveAsForm->show();
    ASSERT_EQ(SaveAsForm->ui->ExistingFilesFileListBox->count(), 2);
    PickEntry(*SaveAsForm->ui->ExistingFilesFileListBox, 0);
    dialogs.Answer(Answer::Yes);
    SaveAsForm->OKToolButtonClick();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Texts().back(), "File Kass\xE9.dat already exists! Do you want to overwrite?\n");
    EXPECT_NE(ReadFile(BaseDir + "/UserFiles/Kass\xC3\xA9.dat").find("FileName=Kass\xE9\n"), std::string::npos);
}

const char SaveError[] = "Error in file saving.";

std::string OverwriteQuestion(const std::string &name)
{
    return "File " + name + ".dat already exists! Do you want to overwrite?\n";
}

struct LinkedFileCase {
    const char *what;
    std::vector<std::pair<std::string, std::string>> links; // name in the test folder, link text
    const char *file;                                       // the file at the end of the links
};

void PrintTo(const LinkedFileCase &row, std::ostream *out)
{
    *out << row.what;
}

// A configuration in UserFiles that is a link to a file elsewhere, as a
// shared folder or another disk is reached. Link texts are relative to the
// link's own folder.
const LinkedFileCase LinkedFileCases[] = {
    {"link to a file elsewhere", {{"UserFiles/Shared.dat", "../elsewhere/Shared.dat"}}, "elsewhere/Shared.dat"},
    {"chain of links",
     {{"UserFiles/Shared.dat", "../middle/hop.dat"}, {"middle/hop.dat", "../elsewhere/real.dat"}},
     "elsewhere/real.dat"},
};

class LinkedFileTest : public UserFilesTest, public ::testing::WithParamInterface<LinkedFileCase> {};

// The link is listed and opens; Save and Save As over it write the file at
// the end of the links, and every link stays as it was.
TEST_P(LinkedFileTest, SaveWritesTheFileTheLinkLeadsTo)
{
    const LinkedFileCase &row = GetParam();
    std::filesystem::create_directories(folder.File("elsewhere"));
    std::filesystem::create_directories(folder.File("middle"));
    ShowName("Shared");
    ASSERT_TRUE(Files().SaveConfigFile(folder.File(row.file)));
    for (const auto &[name, text] : row.links)
        std::filesystem::create_symlink(text, folder.File(name));
    const auto linksStay = [&] {
        for (const auto &[name, text] : row.links) {
            ASSERT_TRUE(std::filesystem::is_symlink(folder.File(name))) << name;
            EXPECT_EQ(std::filesystem::read_symlink(folder.File(name)).string(), text) << name;
        }
        EXPECT_EQ(UserFilesEntries(), std::vector<std::string>{"Shared.dat"});
    };
    ShowName("Before");

    OpenFileForm->show();
    ASSERT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->count(), 1);
    EXPECT_EQ(OpenFileForm->ui->SelectedFileEdit->text(), "Shared");
    OpenFileForm->OKToolButtonClick();
    ASSERT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_EQ(Ui().FileNameEdit->text(), "Shared");

    Ui().NotesMemo->setPlainText("saved");
    Form().SaveFileToolButton->click();
    EXPECT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_NE(ReadFile(folder.File(row.file)).find("Notes=saved\v\n"), std::string::npos);
    linksStay();

    SaveAsForm->show();
    SaveAsForm->ui->SaveAsEdit->setText("Shared");
    Ui().NotesMemo->setPlainText("saved as");
    dialogs.Answer(Answer::Yes);
    SaveAsForm->OKToolButtonClick();
    ASSERT_EQ(Texts(), std::vector<std::string>{OverwriteQuestion("Shared")});
    EXPECT_FALSE(SaveAsForm->isVisible());
    EXPECT_NE(ReadFile(folder.File(row.file)).find("Notes=saved as\v\n"), std::string::npos);
    linksStay();
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedFileTest, ::testing::ValuesIn(LinkedFileCases),
                         [](const auto &info) { return std::to_string(info.index); });

enum class LostKind { Link, Folder };

struct SaveAsOverCase {
    const char *what;
    LostKind kind;
    const char *linkText; // for a link: what it holds
    const char *written;  // the file the save makes; none when it fails
};

void PrintTo(const SaveAsOverCase &row, std::ostream *out)
{
    *out << row.what;
}

// Save As over a name that is taken by something other than a file. A link
// that leads nowhere is an existing name: it gets the question, and Yes
// makes the file it names when its folder exists, so that the link works
// again. A link to a folder, or to a named pipe, is refused as a folder of
// that name is: the question, then "Error in file saving." with the folder,
// the pipe and the link as they were.
const SaveAsOverCase SaveAsOverCases[] = {
    {"link that leads nowhere, into a folder that exists", LostKind::Link, "../elsewhere/Lost.dat",
     "elsewhere/Lost.dat"},
    {"link that leads nowhere, into no folder", LostKind::Link, "../gone/Lost.dat", nullptr},
    {"link to a folder", LostKind::Link, "../elsewhere", nullptr},
    {"link to a named pipe", LostKind::Link, "../elsewhere/pipe", nullptr},
    {"a folder of the name", LostKind::Folder, nullptr, nullptr},
};

class SaveAsOverTest : public UserFilesTest, public ::testing::WithParamInterface<SaveAsOverCase> {};

TEST_P(SaveAsOverTest, AsksAsOverAnExistingName)
{
    const SaveAsOverCase &row = GetParam();
    WriteFile(folder.File("elsewhere/inside"), "inside");
    ASSERT_EQ(::mkfifo(folder.File("elsewhere/pipe").c_str(), 0600), 0);
    if (row.kind == LostKind::Link)
        std::filesystem::create_symlink(row.linkText, UserFile("Lost"));
    else
        std::filesystem::create_directory(UserFile("Lost"));
    std::map<std::string, std::string> expected = FolderTree(folder.Path());
    Form();
    SaveAsForm->show();
    SaveAsForm->ui->SaveAsEdit->setText("Lost");

    dialogs.Answer(Answer::No);
    SaveAsForm->OKToolButtonClick();
    ASSERT_EQ(Texts(), std::vector<std::string>{OverwriteQuestion("Lost")});
    EXPECT_EQ(dialogs.Messages().back().caption, "Save As");
    EXPECT_TRUE(SaveAsForm->isVisible());
    EXPECT_EQ(FolderTree(folder.Path()), expected);

    dialogs.Answer(Answer::Yes);
    SaveAsForm->OKToolButtonClick();
    EXPECT_FALSE(SaveAsForm->isVisible());
    std::map<std::string, std::string> after = FolderTree(folder.Path());
    // Rewritten by every save, whatever becomes of the file.
    after.erase("ADFHexSendTest.dat");
    if (row.written) {
        EXPECT_EQ(Texts(), (std::vector<std::string>{OverwriteQuestion("Lost"), OverwriteQuestion("Lost")}));
        EXPECT_EQ(SaveAsForm->result(), QDialog::Accepted);
        EXPECT_NE(after[row.written].find("FileName=Lost\n"), std::string::npos);
        EXPECT_EQ(Ui().FileNameEdit->text(), "Lost");
        expected[row.written] = after[row.written];
    } else {
        EXPECT_EQ(Texts(), (std::vector<std::string>{OverwriteQuestion("Lost"), OverwriteQuestion("Lost"), SaveError}));
        EXPECT_EQ(dialogs.Messages().back().caption, "Error");
        EXPECT_EQ(Ui().FileNameEdit->text(), "");
    }
    // The link stays a link, and nothing else is written.
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, SaveAsOverTest, ::testing::ValuesIn(SaveAsOverCases),
                         [](const auto &info) { return std::to_string(info.index); });

struct NameLengthCase {
    const char *what;
    QString name;         // as typed
    std::string fileName; // its file's name on disk
    bool fits;
};

void PrintTo(const NameLengthCase &row, std::ostream *out)
{
    *out << row.what;
}

QString Repeated(const char *utf8, int count)
{
    return QString::fromUtf8(utf8).repeated(count);
}

// Names by their length on disk in UTF-8, ".dat" included, against the
// 255 bytes a Linux folder takes: e acute takes two bytes there, the euro
// sign three, though Windows-1252 holds each in one.
const NameLengthCase NameLengthCases[] = {
    {"238 M's, 242 bytes", Repeated("M", 238), std::string(238, 'M') + ".dat", true},
    {"251 M's, 255 bytes", Repeated("M", 251), std::string(251, 'M') + ".dat", true},
    {"125 e acute, 254 bytes", Repeated("\xC3\xA9", 125), Repeated("\xC3\xA9", 125).toStdString() + ".dat", true},
    {"83 euro signs, 253 bytes", Repeated("\xE2\x82\xAC", 83), Repeated("\xE2\x82\xAC", 83).toStdString() + ".dat",
     true},
    {"252 M's, 256 bytes", Repeated("M", 252), {}, false},
    {"126 e acute, 256 bytes", Repeated("\xC3\xA9", 126), {}, false},
    {"84 euro signs, 256 bytes", Repeated("\xE2\x82\xAC", 84), {}, false},
};

const char NameTooLong[] = "A file name may not take more than 255 bytes on disk, \".dat\" included; a character "
                           "other than A to Z, a to z and 0 to 9 may take two or three.";

class NameLengthTest : public UserFilesTest, public ::testing::WithParamInterface<NameLengthCase> {
protected:
    void SetUp() override
    {
        UserFilesTest::SetUp();
        // The usual Linux file systems; the rows' lengths are chosen for it.
        ASSERT_EQ(::pathconf(folder.File("UserFiles").c_str(), _PC_NAME_MAX), 255);
    }

    void ExpectRefused(QDialog &dialog)
    {
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(Texts().back(), NameTooLong);
        EXPECT_EQ(dialogs.Messages().back().caption, "Error");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Ui().FileNameEdit->text(), "");
        EXPECT_TRUE(UserFilesEntries().empty());
        dialog.hide();
    }
};

// New takes a name whose file fits the folder, and refuses one whose file
// could never be written, saying why.
TEST_P(NameLengthTest, NewTakesANameThatFits)
{
    const NameLengthCase &row = GetParam();
    Form();
    NewFileForm->show();
    NewFileForm->ui->FileNameEdit->setText(row.name);
    NewFileForm->OKToolButtonClick();
    if (!row.fits) {
        ExpectRefused(*NewFileForm);
        return;
    }
    EXPECT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_FALSE(NewFileForm->isVisible());
    EXPECT_EQ(Ui().FileNameEdit->text(), row.name);
    EXPECT_TRUE(UserFilesEntries().empty());

    // What New took, Save writes.
    Form().SaveFileToolButton->click();
    EXPECT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_EQ(UserFilesEntries(), std::vector<std::string>{row.fileName});
}

// Save As writes every name that fits, which then opens again; a name that
// does not is refused before anything is written.
TEST_P(NameLengthTest, SaveAsWritesANameThatFitsAndItOpens)
{
    const NameLengthCase &row = GetParam();
    Form();
    SaveAsForm->show();
    SaveAsForm->ui->SaveAsEdit->setText(row.name);
    SaveAsForm->OKToolButtonClick();
    if (!row.fits) {
        ExpectRefused(*SaveAsForm);
        return;
    }
    EXPECT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_EQ(SaveAsForm->result(), QDialog::Accepted);
    EXPECT_EQ(UserFilesEntries(), std::vector<std::string>{row.fileName});

    ShowName("Before");
    OpenFileForm->show();
    ASSERT_EQ(OpenFileForm->ui->ExistingFilesFileListBox->count(), 1);
    EXPECT_EQ(OpenFileForm->ui->SelectedFileEdit->text(), row.name);
    OpenFileForm->OKToolButtonClick();
    EXPECT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_EQ(Ui().FileNameEdit->text(), row.name);
}

INSTANTIATE_TEST_SUITE_P(Names, NameLengthTest, ::testing::ValuesIn(NameLengthCases),
                         [](const auto &info) { return std::to_string(info.index); });

// A file that an older system named in a single-byte code page, 251 bytes
// E9 and ".dat": listed and opened as 251 e acute, it saves back into that
// very file under Save and Save As, though the name spelled in UTF-8 would
// take 506 bytes.
TEST_F(UserFilesTest, ALongSingleByteNameSavesBack)
{
    const std::string onDisk = std::string(251, '\xE9') + ".dat";
    const QString name = Repeated("\xC3\xA9", 251);
    ASSERT_TRUE(Files().SaveConfigFile(folder.File("UserFiles/Short.dat")));
    std::filesystem::rename(folder.File("UserFiles/Short.dat"), folder.File("UserFiles/" + onDisk));
    ShowName("Before");

    OpenFileForm->show();
    ASSERT_EQ(OpenFileForm->ui->SelectedFileEdit->text(), name);
    OpenFileForm->OKToolButtonClick();
    ASSERT_TRUE(dialogs.Messages().empty()) << Texts().back();

    Ui().NotesMemo->setPlainText("saved");
    Form().SaveFileToolButton->click();
    EXPECT_TRUE(dialogs.Messages().empty()) << Texts().back();
    EXPECT_NE(ReadFile(folder.File("UserFiles/" + onDisk)).find("Notes=saved\v\n"), std::string::npos);

    SaveAsForm->show();
    PickEntry(*SaveAsForm->ui->ExistingFilesFileListBox, 0);
    ASSERT_EQ(SaveAsForm->ui->SaveAsEdit->text(), name);
    Ui().NotesMemo->setPlainText("saved as");
    dialogs.Answer(Answer::Yes);
    SaveAsForm->OKToolButtonClick();
    ASSERT_EQ(Texts(), std::vector<std::string>{OverwriteQuestion(std::string(251, '\xE9'))});
    EXPECT_NE(ReadFile(folder.File("UserFiles/" + onDisk)).find("Notes=saved as\v\n"), std::string::npos);
    EXPECT_EQ(UserFilesEntries(), std::vector<std::string>{onDisk});
}

} // namespace
