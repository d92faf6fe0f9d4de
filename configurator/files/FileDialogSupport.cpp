#include "files/FileDialogSupport.h"

#include "files/ParamsAndFiles.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "platform/FileStore.h"
#include "platform/FileSystem.h"
#include "platform/Win1252.h"
#include "state/ProductGlobals.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

const char FileNameMissingMessage[] = "File name missing!";
const char BadFileNameMessage[] = "A file name may not contain \"/\" and may not be \".\" or \"..\".";
const char NameOutsideCodePageMessage[] =
    "A file name may not contain characters outside the Western European (Windows-1252) character set.";
const char NameWithControlCharacterMessage[] =
    "A file name may not contain control characters such as a line feed or a tab.";
const char FileErrorCaption[] = "Error";
const std::string NotesLineTooLongSaveMessage = "Not able to save file. A line of its notes is longer than " +
                                                std::to_string(ParamsAndFiles::MaxNotesLineLength) + " characters.";

namespace {

const char ConfigFileExtension[] = ".dat";
const char NameTooLongStart[] = "A file name may not take more than ";
const char NameTooLongEnd[] =
    " bytes on disk, \".dat\" included; a character other than A to Z, a to z and 0 to 9 may take two or three.";
constexpr char Backspace = 8;
constexpr char Enter = 13;
constexpr char Escape = 27;
constexpr std::size_t ConfigExtensionLength = sizeof(ConfigFileExtension) - 1;

// A configuration file in UserFiles: the name the dialogs show for it and
// its name on disk.
struct ConfigFileEntry {
    QString text;
    std::string diskName;
};

bool HasConfigExtension(const std::string &fileName)
{
    // The mask matches as the file list box always did: ".DAT" too.
    return fileName.size() >= ConfigExtensionLength &&
           QLatin1String(fileName.data() + fileName.size() - ConfigExtensionLength,
                         static_cast<qsizetype>(ConfigExtensionLength))
                   .compare(QLatin1String(ConfigFileExtension), Qt::CaseInsensitive) == 0;
}

// Several files may read as one name: "Café" stored composed, stored as
// "e" and a combining accent, and stored as the single byte E9 of an older
// system. One of them stands for the name: the one spelled as this system
// spells it (the file a save would create), then one in another UTF-8
// spelling, then one in a single-byte code page; an exact ".dat" before
// another case; then the first in byte order. The others stay on disk as
// they are, and a save under that name never touches them.
std::tuple<int, bool, const std::string &> SpellingRank(const ConfigFileEntry &entry)
{
    const std::string stem = entry.diskName.substr(0, entry.diskName.size() - ConfigExtensionLength);
    const int spelling = stem == Platform::SystemFileName(entry.text) ? 0 : Platform::IsUtf8FileName(stem) ? 1 : 2;
    const bool otherCase = entry.diskName.compare(stem.size(), std::string::npos, ConfigFileExtension) != 0;
    return {spelling, otherCase, entry.diskName};
}

// The ".dat" files of UserFiles, one for each name they read as, in the
// order of the names.
std::vector<ConfigFileEntry> ConfigFilesOnDisk()
{
    std::map<QString, ConfigFileEntry> byText;
    for (std::string &fileName : Platform::RegularFileNames(BaseDir + UserFolder)) {
        if (!HasConfigExtension(fileName))
            continue;
        ConfigFileEntry entry{Platform::FileNameText(fileName.substr(0, fileName.size() - ConfigExtensionLength)),
                              std::move(fileName)};
        const auto found = byText.find(entry.text);
        if (found == byText.end())
            byText.emplace(entry.text, std::move(entry));
        else if (SpellingRank(entry) < SpellingRank(found->second))
            found->second = std::move(entry);
    }
    std::vector<ConfigFileEntry> entries;
    for (auto &[text, entry] : byText)
        entries.push_back(std::move(entry));
    // Name order regardless of case, as the file list box sorted the files.
    std::stable_sort(entries.begin(), entries.end(), [](const ConfigFileEntry &a, const ConfigFileEntry &b) {
        return (a.text + ConfigFileExtension).compare(b.text + ConfigFileExtension, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

} // namespace

std::string ConfigFilePath(const std::string &name)
{
    // The name is the configuration's own text (Windows-1252, as the file
    // holds it). A new file is spelled in the system's encoding, as every
    // other program names its files; a file that is there already under
    // another spelling of the same name is that file, so that opening,
    // saving and deleting reach the file the lists show.
    const QString text = FromAnsi(name);
    const std::string spelled = BaseDir + UserFolder + Platform::SystemFileName(text) + ConfigFileExtension;
    if (Platform::FileExists(spelled))
        return spelled;
    for (const ConfigFileEntry &entry : ConfigFilesOnDisk())
        if (entry.text == text)
            return BaseDir + UserFolder + entry.diskName;
    return spelled;
}

bool ConfigFileExists(const std::string &name)
{
    return Platform::PathExists(ConfigFilePath(name));
}

bool ConfigNameInUse(const std::string &name)
{
    return Platform::NameInUse(ConfigFilePath(name));
}

bool IsBareFileName(const std::string &name)
{
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

bool CheckDialogName(const QString &name)
{
    if (name.isEmpty()) {
        Platform::ShowMessageBox(FileNameMissingMessage, FileErrorCaption);
        return false;
    }
    // The name goes into the file and the caption as Windows-1252 text; a
    // character without a byte there (a list entry from a file that another
    // program named) would become another name.
    if (!Platform::IsWin1252Text(name)) {
        Platform::ShowMessageBox(NameOutsideCodePageMessage, FileErrorCaption);
        return false;
    }
    if (!CheckNameFitsFileInfo(ToAnsi(name)))
        return false;
    if (!IsBareFileName(ToAnsi(name))) {
        Platform::ShowMessageBox(BadFileNameMessage, FileErrorCaption);
        return false;
    }
    return true;
}

bool CheckNameFitsFileInfo(const std::string &name)
{
    if (FileInfoHoldsName(name))
        return true;
    Platform::ShowMessageBox(NameWithControlCharacterMessage, FileErrorCaption);
    return false;
}

bool CheckNotesFitFile()
{
    if (!ParamsAndFilesInstance || ParamsAndFilesInstance->NotesFitFile())
        return true;
    Platform::ShowMessageBox(NotesLineTooLongSaveMessage, FileErrorCaption);
    return false;
}

bool CheckNameFitsFolder(const std::string &name)
{
    // A name's bytes on disk are its UTF-8 spelling, in which a character
    // beyond ASCII takes two or three bytes: a name that fits the edit may
    // not fit the folder, and no file of that name could ever be written.
    const std::string folder = BaseDir + UserFolder;
    const std::string path = ConfigFilePath(name);
    const std::size_t limit = Platform::FolderNameLimit(folder);
    if (path.size() - path.rfind('/') - 1 <= limit)
        return true;
    Platform::ShowMessageBox(NameTooLongStart + std::to_string(limit) + NameTooLongEnd, FileErrorCaption);
    return false;
}

bool NameKeyAllowed(char key)
{
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || key == Backspace;
}

void FilterNameKey(char &key)
{
    if (!NameKeyAllowed(key))
        key = 0;
}

bool FileDialogFormKey(QDialog &dialog, char key, const std::function<void()> &ok)
{
    if (key == Enter) {
        ok();
        return true;
    }
    if (key == Escape) {
        dialog.reject();
        return true;
    }
    return false;
}

void CopySelectedName(const QListWidget &list, QLineEdit &nameEdit)
{
    if (const QListWidgetItem *item = list.currentItem())
        nameEdit.setText(item->text());
}

void ListConfigFiles(QListWidget &list)
{
    const QSignalBlocker blocker(&list);
    list.clear();
    for (const ConfigFileEntry &entry : ConfigFilesOnDisk())
        list.addItem(entry.text);
    if (list.count() > 0)
        list.setCurrentRow(0);
}

FileDialogKeyPreview::FileDialogKeyPreview(QDialog &dialog, QLineEdit &nameEdit, std::function<bool(char)> formKey,
                                           std::function<void(char &)> nameKey)
    : QObject(&dialog), nameEdit(nameEdit), formKey(std::move(formKey)), nameKey(std::move(nameKey))
{
    dialog.installEventFilter(this);
    for (QWidget *child : dialog.findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool FileDialogKeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The form's keys and a refused name key are taken at the first
    // receiver; any other key that a control leaves travels up to its
    // parents, where it is neither the form's nor the edit's.
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    char key = 0;
    switch (keyEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = Enter;
        break;
    case Qt::Key_Escape:
        key = Escape;
        break;
    case Qt::Key_Backspace:
        key = Backspace;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Moves the focus between the dialog's controls; no character of a
        // name.
        return false;
    default:
        // A control key combination is its control character, as a paste
        // (Ctrl+V, 22) is.
        if ((keyEvent->modifiers() & Qt::ControlModifier) && keyEvent->key() >= Qt::Key_A &&
            keyEvent->key() <= Qt::Key_Z)
            key = static_cast<char>(keyEvent->key() - Qt::Key_A + 1);
        else if (keyEvent->text().size() == 1)
            key = Platform::UnicodeToWin1252(keyEvent->text().at(0));
        else if (keyEvent->text().size() > 1)
            key = '?';
        break;
    }
    if (key == 0)
        return false;
    if (formKey(key))
        return true;
    if (watched != &nameEdit)
        return false;
    nameKey(key);
    if (key != 0)
        return false;
    Platform::Beep();
    return true;
}

void SetFileDialogToolButtonIcons(QDialog &dialog)
{
    const struct {
        const char *name;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {"OKToolButton", QStyle::SP_DialogOkButton},
        {"HelpToolButton", QStyle::SP_DialogHelpButton},
        {"CancelToolButton", QStyle::SP_DialogCancelButton},
    };
    for (const auto &button : buttons)
        if (auto *found = dialog.findChild<QToolButton *>(button.name))
            found->setIcon(dialog.style()->standardIcon(button.icon));
}
