#pragma once

#include "platform/Dialogs.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A test's wait ends when what it waits for has come, never at a wall-clock
// limit that a busy machine can outrun; a wait for something that never
// comes is ended by CTest's own time-out. Qt's waits must be given a limit:
// this one lies beyond any CTest time-out.
constexpr int WaitWithoutLimitMs = std::numeric_limits<int>::max();

// Answers every message box and modal dialog of the code under test from a
// queue, and records what was shown. Installed for the lifetime of the
// object; an unexpected box gets the default answer and is recorded, so a
// test fails on the record, never hangs.
class ScriptedDialogs {
public:
    struct Shown {
        std::string caption;
        std::string text;
        Platform::MessageButtons buttons;
        Platform::MessageIcon icon;
        std::optional<Platform::MessageAnswer> defaultAnswer;
        QString shownText; // the text as the box shows it
    };

    ScriptedDialogs();
    ~ScriptedDialogs();

    void Answer(Platform::MessageAnswer answer) { messageAnswers.push_back(answer); }
    void AnswerModal(bool accept) { modalAnswers.push_back(accept); }

    const std::vector<Shown> &Messages() const { return messages; }
    const std::vector<std::string> &Modals() const { return modals; }

private:
    std::deque<Platform::MessageAnswer> messageAnswers;
    std::deque<bool> modalAnswers;
    std::vector<Shown> messages;
    std::vector<std::string> modals;
};

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string &Path() const { return path; }
    std::string File(const std::string &name) const { return path + "/" + name; }

private:
    std::string path;
};

// While it lives, a write past the given size fails in this process (the
// system's file-size limit, with its signal ignored), as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    unsigned long savedLimit = 0;
    void (*savedHandler)(int) = nullptr;
};

// A small file system of its own (tmpfs) of that many bytes, mounted on the
// folder while the object lives, so that writes into it fail as on a full
// disk once it is full. It is mounted in a mount namespace of the calling
// thread's own: nothing outside the test sees it, and nothing stays mounted
// however the test ends. Mounted() is false where the system does not let
// the test make that namespace or mount (no right to, a sandbox), and a
// test then skips what needs it.
class SmallFileSystem {
public:
    SmallFileSystem(std::string folder, unsigned long bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    bool Mounted() const { return mounted; }

private:
    std::string folder;
    bool mounted = false;
};

// While it lives, the calling thread is held to the permissions of files and
// folders as any user is, also where the tests run as root: the
// capabilities that pass over them leave the thread's effective set, and
// come back with the object's end.
class HeldToFilePermissions {
public:
    HeldToFilePermissions();
    ~HeldToFilePermissions();
    HeldToFilePermissions(const HeldToFilePermissions &) = delete;
    HeldToFilePermissions &operator=(const HeldToFilePermissions &) = delete;

private:
    std::uint32_t savedEffective[2] = {};
};

// The temporary file that Platform::WriteFileAtomically leaves beside the
// file at the path when it is killed part-way (here by the file-size
// limit's signal, in a child process, as a power cut or a kill would stop
// it): its name in the folder, empty when the write left none or was not
// killed.
std::string LeftoverOfKilledWrite(const std::string &path);

// The number of descriptors this process holds open: the same before and
// after a call that closes everything it opens.
std::size_t OpenDescriptorCount();

// A named pipe at the path, and a writer that comes and goes at once for
// every reader that opens it and waits there for a writer. A reader that
// should never open the pipe then gets an empty pipe instead of waiting
// for ever, so that its test fails instead of hanging.
class PipeWithPassingWriter {
public:
    explicit PipeWithPassingWriter(std::string path);
    ~PipeWithPassingWriter();
    PipeWithPassingWriter(const PipeWithPassingWriter &) = delete;
    PipeWithPassingWriter &operator=(const PipeWithPassingWriter &) = delete;
    // Whether a reader came and was let go.
    bool ReaderCame() const { return readerCame; }

private:
    std::string path;
    std::atomic<bool> stop{false};
    std::atomic<bool> readerCame{false};
    std::thread writer;
};

// A named pipe at the path, and a reader that comes and goes at once, again
// and again, so that a writer that should never open the pipe, and waits
// there for a reader, is let go instead of waiting for ever: its test then
// fails instead of hanging. The pipe is watched, so that a writer that came
// is known, whether it wrote or not.
class PipeWithPassingReader {
public:
    explicit PipeWithPassingReader(std::string path);
    ~PipeWithPassingReader();
    PipeWithPassingReader(const PipeWithPassingReader &) = delete;
    PipeWithPassingReader &operator=(const PipeWithPassingReader &) = delete;
    // Whether anything opened the pipe to write and has closed it since.
    bool WriterCame();

private:
    std::string path;
    int watch = -1;
    bool writerCame = false;
    std::atomic<bool> stop{false};
    std::thread reader;
};

void WriteFile(const std::string &path, const std::string &bytes);

// Everything under the folder by its path relative to it, links not
// followed: a file's bytes, "link to " and a link's text, "folder", or
// "pipe" for a named pipe; a folder that cannot be entered shows without
// what it holds.
std::map<std::string, std::string> FolderTree(const std::string &folder);
std::string ReadFile(const std::string &path);

// Appends the CRC trailer that makes the text a valid style sheet.
std::string WithTrailer(const std::string &body);
