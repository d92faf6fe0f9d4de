/*
 * Test helpers that put the program in controlled conditions and then read back what it did.
 * Scripted message boxes and dialogs, scratch folders, polling pipe partners, file size limits, a
 * small tmpfs and dropped file capabilities are each objects that change process or thread state
 * in their constructor and undo it in their destructor. The free functions count descriptors, read
 * and write files and snapshot a folder tree. WithTrailer signs a sheet body with a check value
 * computed here, without using the program's own CRC code.
 */
#include "TestSupport.h"

#include "platform/FileStore.h"

#include <QDialog>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <linux/capability.h>
#include <sched.h>
#include <set>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// The trailer helper must not depend on the configurator's own CRC code,
// so that a fault there is not hidden by the same fault here.
unsigned short ReferenceCrc16(const std::string &bytes)
{
    // The CRC is reflected with polynomial 0xA001, starts at 0xFFFF and is inverted at the end, so
    // an empty body gives 0xFFFF ^ 0xFFFF = 0.
    unsigned crc = 0xFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return static_cast<unsigned short>(crc ^ 0xFFFF);
}

} // namespace

ScriptedDialogs::ScriptedDialogs()
{
    // Each box is recorded with its full text before it is answered, so tests can check the boxes
    // shown even when no answer was scripted.
    Platform::SetMessageBoxHandler([this](const Platform::MessageBoxRequest &request) {
        messages.push_back({request.caption, request.text, request.buttons, request.icon, request.defaultAnswer,
                            Platform::MessageBoxText(request)});
        // With no answer queued, the box gets the least committing reply its buttons allow: OK, No
        // or Cancel.
        if (messageAnswers.empty()) {
            switch (request.buttons) {
            case Platform::MessageButtons::OK:
                return Platform::MessageAnswer::OK;
            case Platform::MessageButtons::YesNo:
                return Platform::MessageAnswer::No;
            case Platform::MessageButtons::YesNoCancel:
                return Platform::MessageAnswer::Cancel;
            }
        }
        // Queued answers are used in order, one per box.
        Platform::MessageAnswer answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    });
    // Dialogs are recorded by object name; an empty queue rejects the dialog, and a queued true
    // accepts it.
    Platform::SetModalHandler([this](QDialog &dialog) {
        modals.push_back(dialog.objectName().toStdString());
        bool accept = false;
        if (!modalAnswers.empty()) {
            accept = modalAnswers.front();
            modalAnswers.pop_front();
        }
        return Platform::AnswerModal(dialog, accept);
    });
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Both handlers capture this, so they are cleared before the queues they use are destroyed.
    Platform::SetMessageBoxHandler(nullptr);
    Platform::SetModalHandler(nullptr);
}

std::size_t OpenDescriptorCount()
{
    std::size_t count = 0;
    // The iteration holds its own descriptor on /proc/self/fd open, so that descriptor is in the
    // count; compare counts taken this way rather than treating one as absolute.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

PipeWithPassingWriter::PipeWithPassingWriter(std::string pipePath) : path(std::move(pipePath))
{
    ::mkfifo(path.c_str(), 0600);
    // The thread polls every 10 ms until stop is set, and readerCame stays true once any reader
    // has been seen.
    writer = std::thread([this] {
        // Opening the writing end without waiting succeeds only while a
        // reader has the pipe open; closing it again ends that reader's
        // reading with an empty pipe.
        while (!stop) {
            const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0) {
                readerCame = true;
                ::close(descriptor);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

PipeWithPassingWriter::~PipeWithPassingWriter()
{
    // stop must be set before join, or the polling thread never ends; the 10 ms sleep bounds the
    // wait.
    stop = true;
    writer.join();
}

PipeWithPassingReader::PipeWithPassingReader(std::string pipePath) : path(std::move(pipePath))
{
    ::mkfifo(path.c_str(), 0600);
    // Only a descriptor opened to write reports its close as a write.
    watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // If inotify could not be set up, WriterCame reports only false.
    if (watch >= 0)
        ::inotify_add_watch(watch, path.c_str(), IN_CLOSE_WRITE);
    reader = std::thread([this] {
        // Opening the reading end without waiting always succeeds, and it
        // lets go every writer waiting in its open at that moment, even once
        // closed again.
        while (!stop) {
            const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0)
                ::close(descriptor);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

PipeWithPassingReader::~PipeWithPassingReader()
{
    stop = true;
    reader.join();
    if (watch >= 0)
        ::close(watch);
}

bool PipeWithPassingReader::WriterCame()
{
    alignas(inotify_event) char events[4096];
    // Every pending event is drained, and any one of them sets the sticky flag.
    while (watch >= 0 && ::read(watch, events, sizeof events) > 0)
        writerCame = true;
    return writerCame;
}

TempDir::TempDir()
{
    // mkdtemp fills in the XXXXXX in place; if it fails, path keeps its default value.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
    if (char *made = ::mkdtemp(pattern.data()))
        path = made;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is saved and changed; the hard limit stays as it was. Ignoring SIGXFSZ
    // makes a write past the limit fail with EFBIG instead of killing the process.
    savedLimit = limit.rlim_cur;
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedLimit;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler);
}

namespace {

// Moves the calling thread, once, into a mount namespace of its own whose
// mounts do not reach the namespace it came from; false where the system
// refuses.
bool InOwnMountNamespace()
{
    // The static runs the unshare only on the first call; later calls, even from other threads,
    // get the stored result. The recursive private remount keeps new mounts from propagating back.
    static const bool own =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

} // namespace

SmallFileSystem::SmallFileSystem(std::string mountFolder, unsigned long bytes) : folder(std::move(mountFolder))
{
    // The size option caps the tmpfs, so writes run out of space once that many bytes are used.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted =
        InOwnMountNamespace() && ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // A detaching unmount succeeds even while something is still open inside the folder.
    if (mounted)
        ::umount2(folder.c_str(), MNT_DETACH);
}

namespace {

// The capabilities of the calling thread, two words of each set.
bool ThreadCapabilities(__user_cap_data_struct (&data)[2])
{
    // Version 3 of the header uses two data entries, so capabilities 0 to 63 are split over two
    // 32-bit words.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

void SetThreadCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    ::syscall(SYS_capset, &header, data);
}

} // namespace

HeldToFilePermissions::HeldToFilePermissions()
{
    __user_cap_data_struct data[2] = {};
    if (!ThreadCapabilities(data))
        return;
    // Only the effective sets are saved and lowered; the permitted set is untouched, so the
    // destructor can raise them again.
    savedEffective[0] = data[0].effective;
    savedEffective[1] = data[1].effective;
    // Writing, reading and searching past the permission bits, and acting
    // as the owner of any file. All three lie in the first word.
    const std::uint32_t passOver = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH) | (1U << CAP_FOWNER);
    data[0].effective &= ~passOver;
    SetThreadCapabilities(data);
}

HeldToFilePermissions::~HeldToFilePermissions()
{
    __user_cap_data_struct data[2] = {};
    if (!ThreadCapabilities(data))
        return;
    data[0].effective = savedEffective[0];
    data[1].effective = savedEffective[1];
    SetThreadCapabilities(data);
}

// A forked child with a 1024-byte file size limit writes 4096 bytes atomically and is killed by
// SIGXFSZ partway through. The result is the name of an entry that is new in the folder, or empty
// if the fork failed, the child died some other way, or nothing new appeared.
std::string LeftoverOfKilledWrite(const std::string &path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const auto entries = [&folder] {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = entries();
    const std::string bytes(4096, 'n');
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    // In the child, SIGXFSZ is set back to its default so the write kills it, and _exit skips the
    // parent's exit handlers.
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Platform::WriteFileAtomically(path, bytes);
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) || WTERMSIG(status) != SIGXFSZ)
        return {};
    std::string left;
    // If several entries are new, the one last in name order is returned.
    for (const std::string &name : entries())
        if (!before.count(name))
            left = name;
    return left;
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    // Missing parent folders are created first, and an existing file is truncated.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> FolderTree(const std::string &folder)
{
    std::map<std::string, std::string> tree;
    // Entries that cannot be read because of permissions are skipped, and symlinks are recorded as
    // links without being followed.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink())
            tree[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            tree[name] = "folder";
        else if (entry.is_fifo())
            tree[name] = "pipe"; // reading it would wait for a writer
        else
            tree[name] = ReadFile(entry.path().string());
    }
    return tree;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string WithTrailer(const std::string &body)
{
    char trailer[8];
    // The value is written in lowercase hex, padded with spaces to four characters, then H; 0x1a2
    // gives " 1a2H". The eight bytes hold that and the terminator.
    std::snprintf(trailer, sizeof trailer, "%4xH", static_cast<unsigned>(ReferenceCrc16(body)));
    return body + trailer;
}
