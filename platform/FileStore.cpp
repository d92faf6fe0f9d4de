#include "platform/FileStore.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Platform {

namespace {

// A file's temporary is its name, ".saving-" and the six letters or digits
// that mkstemp puts in place of the X's. The word in the middle keeps the
// user's own copies apart: a.dat.backup or a.dat.202412 is no temporary.
constexpr char TemporaryMark[] = ".saving-";
constexpr char TemporaryLetterTemplate[] = "XXXXXX";
constexpr std::size_t TemporaryMarkLength = sizeof(TemporaryMark) - 1;
constexpr std::size_t TemporaryLetters = sizeof(TemporaryLetterTemplate) - 1;

bool IsTemporaryLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsTemporaryOf(const std::string &entry, const std::string &fileName)
{
    const std::size_t lettersAt = fileName.size() + TemporaryMarkLength;
    if (entry.size() != lettersAt + TemporaryLetters || entry.compare(0, fileName.size(), fileName) != 0 ||
        entry.compare(fileName.size(), TemporaryMarkLength, TemporaryMark) != 0)
        return false;
    for (std::size_t at = lettersAt; at < entry.size(); ++at)
        if (!IsTemporaryLetter(entry[at]))
            return false;
    return true;
}

// A write killed part-way leaves its temporary file behind, and nothing else
// would ever remove it. Only regular files of this user that match the name
// exactly go; folders, links and other users' files stay, whatever they are
// called.
void RemoveStaleTemporaries(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    if (fileName.empty())
        return;
    DIR *directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    const int folderDescriptor = ::dirfd(directory);
    // Names first, removals after: the listing is not disturbed under way.
    std::vector<std::string> stale;
    while (const dirent *entry = ::readdir(directory)) {
        if (IsTemporaryOf(entry->d_name, fileName))
            stale.emplace_back(entry->d_name);
    }
    for (const std::string &name : stale) {
        struct stat info {};
        if (::fstatat(folderDescriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlinkat(folderDescriptor, name.c_str(), 0);
    }
    ::closedir(directory);
}

bool WriteAll(int descriptor, const std::string &bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// The mode a new file of that name would get: the old file's, or what the
// user's umask leaves of rw-rw-rw-.
mode_t ModeFor(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool WriteFileAtomically(const std::string &path, const std::string &bytes)
{
    RemoveStaleTemporaries(path);
    std::string temporary = path + TemporaryMark + TemporaryLetterTemplate;
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    bool written = WriteAll(descriptor, bytes) && ::fchmod(descriptor, ModeFor(path)) == 0 && ::fsync(descriptor) == 0;
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteFileBytes(const std::string &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool PathExists(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool RemoveFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0;
}

} // namespace Platform
