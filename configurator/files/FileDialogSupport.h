#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QDialog;
class QLineEdit;
class QListWidget;

// What the New, Open and Save As dialogs share: bare names (no folder, no
// ".dat"), the name filter of their edits, the key preview of the form and
// the list of the configuration files in UserFiles.

extern const char FileNameMissingMessage[]; // "File name missing!"
extern const char BadFileNameMessage[];
extern const char NameOutsideCodePageMessage[];
extern const char NameWithControlCharacterMessage[];
extern const char FileErrorCaption[]; // "Error"
extern const std::string NotesLineTooLongSaveMessage;

// The file in BaseDir + "/UserFiles/" that a name (Windows-1252) stands
// for: the ".dat" file the lists show under that name when there is one,
// whatever its spelling on disk; otherwise the name + ".dat" spelled in the
// system's encoding of file names, as a new file gets it.
std::string ConfigFilePath(const std::string &name);
bool ConfigFileExists(const std::string &name);

// Whether UserFiles holds an entry under the name, whatever it is: a name
// that a save would write through (a link, also one that leads nowhere) is
// taken as much as a file's.
bool ConfigNameInUse(const std::string &name);

// A name with a path separator, or "." or "..", would put a file outside
// UserFiles or name no file of its own; such a name is refused.
bool IsBareFileName(const std::string &name);

// A name from a dialog's edit: "File name missing!" for an empty one, a
// refusal for one with a character that Windows-1252 lacks, that the File
// Info cannot hold or that is no bare name; false after any of these
// messages.
bool CheckDialogName(const QString &name);

// A name (Windows-1252) with a character that the File Info's name line
// cannot hold, a line feed above all, is refused with a message: a file
// saved under it would never open again. False after the message.
bool CheckNameFitsFileInfo(const std::string &name);

// Whether the configuration's notes may be saved; false after a message
// when one of their lines is longer than a file that opens may hold.
bool CheckNotesFitFile();

// Whether the name's file may be made in UserFiles; false after a message
// when its name on disk, ".dat" included, is longer than the folder takes.
bool CheckNameFitsFolder(const std::string &name);

// Digits, letters A to Z and a to z, and backspace pass the name filter.
bool NameKeyAllowed(char key);

// Drops a key the name filter refuses: the key becomes 0.
void FilterNameKey(char &key);

// The form's own keys: Enter (13) runs the dialog's OK, Escape (27) closes
// the dialog. True when the key was one of them.
bool FileDialogFormKey(QDialog &dialog, char key, const std::function<void()> &ok);

// A selected entry of the list goes into the dialog's name edit.
void CopySelectedName(const QListWidget &list, QLineEdit &nameEdit);

// Fills the list with the ".dat" files of UserFiles, without their ".dat",
// in name order, and selects the first entry without running the list's
// change handler. Each file shows as the user reads its name (see
// Platform::FileNameText); of several files that read as one name, the
// list shows that name once and it stands for one of them.
void ListConfigFiles(QListWidget &list);

// The form sees every key first: formKey gets the key's character and
// returns true when it took the key; then nameKey may refuse a key for the
// name edit by setting it to 0, which drops it with a beep. Keys without a
// character (arrows, Delete) reach the controls untouched.
class FileDialogKeyPreview : public QObject {
public:
    FileDialogKeyPreview(QDialog &dialog, QLineEdit &nameEdit, std::function<bool(char)> formKey,
                         std::function<void(char &)> nameKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit &nameEdit;
    std::function<bool(char)> formKey;
    std::function<void(char &)> nameKey;
};

// The three tool buttons' pictures.
void SetFileDialogToolButtonIcons(QDialog &dialog);
