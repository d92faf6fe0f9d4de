#include "platform/FileStore.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

namespace {

// A file's temporary is ".saving-", eight hexadecimal digits that stand for
// the file's name, "-" and the six letters or digits that mkstemp puts in
// place of the X's: 23 bytes whatever the name's length, so that a name as
// long as the folder allows still has room for its temporary. The digits
// tie a temporary to the name it was made for, so that a write removes the
// leftovers of its own name only; the leading dot keeps it out of sight.
constexpr char TemporaryMark[] = ".saving-";
constexpr char TemporaryLetterTemplate[] = "XXXXXX";
constexpr std::size_t TemporaryLetters = sizeof(TemporaryLetterTemplate) - 1;

// Linux follows at most 40 links in one path; it follows no longer chain.
constexpr int MaxLinkHops = 40;

bool IsTemporaryLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// FNV-1a of the name's bytes: the same digits in every run of the program,
// which a leftover must be found by.
std::string TemporaryStem(const std::string &fileName)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : fileName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
    return TemporaryMark + std::string(digits) + "-";
}

bool IsTemporaryOf(const std::string &entry, const std::string &stem)
{
    if (entry.size() != stem.size() + TemporaryLetters || entry.compare(0, stem.size(), stem) != 0)
        return false;
    for (std::size_t at = stem.size(); at < entry.size(); ++at)
        if (!IsTemporaryLetter(entry[at]))
            return false;
    return true;
}

// A write killed part-way leaves its temporary file behind, and nothing else
// would ever remove it. Only regular files of this user that match the name
// exactly go; folders, links and other users' files stay, whatever they are
// called.
void RemoveStaleTemporaries(const FolderAndName &file)
{
    if (file.fileName.empty())
        return;
    DIR *directory = ::opendir(file.folder.c_str());
    if (!directory)
        return;
    const int folderDescriptor = ::dirfd(directory);
    const std::string stem = TemporaryStem(file.fileName);
    // Names first, removals after: the listing is not disturbed under way.
    std::vector<std::string> stale;
    while (const dirent *entry = ::readdir(directory)) {
        if (IsTemporaryOf(entry->d_name, stem))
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

bool ReadLink(const std::string &path, std::string &target)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            target = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The chain of links followed one link at a time, each relative text from
// its own link's folder, as the kernel reads it.
LinkChainEnd FollowLinksOneByOne(const std::string &path)
{
    LinkChainEnd end;
    end.path = path;
    // The links met so far, each with the folder it was met in. A link's
    // relative text leads on from that folder, so the same link met again
    // in the same folder leads the same way again, for ever: a loop. The
    // same link met in another folder (a second name of it, as a copy made
    // with hard links has) leads elsewhere, and the chain goes on; a chain
    // that never comes back to where it was is only too long.
    struct LinkMet {
        dev_t folderDevice;
        ino_t folderInode;
        dev_t linkDevice;
        ino_t linkInode;
        bool operator==(const LinkMet &) const = default;
    };
    std::vector<LinkMet> links;
    for (int hops = 0; hops <= MaxLinkHops; ++hops) {
        struct stat info {};
        if (::lstat(end.path.c_str(), &info) != 0) {
            end.error = errno;
            end.kind = end.error == ELOOP ? LinkChainEndKind::TooManyLinks : LinkChainEndKind::NoEntry;
            return end;
        }
        if (!S_ISLNK(info.st_mode)) {
            end.kind = S_ISREG(info.st_mode)   ? LinkChainEndKind::RegularFile
                       : S_ISDIR(info.st_mode) ? LinkChainEndKind::Folder
                                               : LinkChainEndKind::OtherFile;
            return end;
        }
        // The link's own entry was just looked up in its folder, so the
        // folder is there to be asked for its identity.
        struct stat folder {};
        ::stat(SplitPath(end.path).folder.c_str(), &folder);
        const LinkMet link{folder.st_dev, folder.st_ino, info.st_dev, info.st_ino};
        if (std::find(links.begin(), links.end(), link) != links.end()) {
            end.kind = LinkChainEndKind::LinkLoop;
            return end;
        }
        links.push_back(link);
        std::string target;
        if (!ReadLink(end.path, target) || target.empty()) {
            end.kind = LinkChainEndKind::BrokenLink;
            return end;
        }
        end.path = target.front() == '/' ? target : SplitPath(end.path).folder + "/" + target;
    }
    end.kind = LinkChainEndKind::TooManyLinks;
    return end;
}

// The file a write of the path replaces. A name that is a symbolic link (a
// configuration kept on a shared folder or another disk) stands for the file
// at the end of its chain of links: that file gets the new bytes and the
// links stay as they are. A link that leads nowhere gets its file made, when
// the folder it names exists, so that the link works again. False when
// what is at the end is no regular file (a folder, a named pipe, a device:
// nothing a configuration replaces, as a folder of the name itself is not),
// for a loop of links, a chain longer than the system follows, or a link
// that cannot be read.
bool ResolveWriteTarget(std::string &path)
{
    const LinkChainEnd end = FollowLinkChain(path);
    path = end.path;
    return end.kind == LinkChainEndKind::RegularFile || (end.kind == LinkChainEndKind::NoEntry && end.error == ENOENT);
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

// A rename is a change of the folder, which the disk holds only once the
// folder itself is synced: until then a power cut may bring the old file
// back, or no file at all. A folder that may be written but not read cannot
// be opened to be synced, and a file system that cannot sync a folder says
// EINVAL; the rename stands in both cases.
bool SyncFolder(const std::string &folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return true;
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    ::close(descriptor);
    return synced;
}

} // namespace

WriteOutcome WriteFileAtomically(const std::string &path, const std::string &bytes)
{
    std::string target = path;
    if (!ResolveWriteTarget(target))
        return WriteOutcome::NotWritten;
    // The rename below needs only the folder's consent; a file the user may
    // not write is kept as it is, as writing it in place would refuse.
    if (::faccessat(AT_FDCWD, target.c_str(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return WriteOutcome::NotWritten;
    const FolderAndName file = SplitPath(target);
    RemoveStaleTemporaries(file);
    std::string temporary = file.folder + "/" + TemporaryStem(file.fileName) + TemporaryLetterTemplate;
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return WriteOutcome::NotWritten;
    bool written =
        WriteAll(descriptor, bytes) && ::fchmod(descriptor, ModeFor(target)) == 0 && ::fsync(descriptor) == 0;
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return WriteOutcome::NotWritten;
    }
    // From here on the old content is gone, whatever the folder's flush
    // says.
    return SyncFolder(file.folder) ? WriteOutcome::Written : WriteOutcome::FolderNotFlushed;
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

bool NameInUse(const std::string &path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool RemoveFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0;
}

FolderAndName SplitPath(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

LinkChainEnd FollowLinkChain(const std::string &path)
{
    LinkChainEnd end = FollowLinksOneByOne(path);
    if (end.kind == LinkChainEndKind::LinkLoop || end.kind == LinkChainEndKind::TooManyLinks)
        return end;
    // Each step counts the links of its own name only. The kernel counts
    // every link it follows on the whole way, those it passes in folder
    // names too (a link to "." on every hop counts once more each time),
    // and gives up at its limit, so it is asked itself. An open with O_PATH
    // reads and makes nothing and does not wait on a pipe; a file that is
    // not there yet is looked up as far as an open that creates it goes.
    const int descriptor = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
    } else if (errno == ELOOP) {
        end.kind = LinkChainEndKind::TooManyLinks;
        end.error = ELOOP;
    }
    return end;
}

} // namespace Platform
