#pragma once

#include <string>

// Files the program writes and removes.
namespace Platform {

// What became of a write that replaces a file.
enum class WriteOutcome {
    // The new file stands, and the disk holds it; also where its folder
    // cannot be synced at all (a folder that may be written but not read, a
    // file system that syncs no folder), as nothing better can be had there.
    Written,
    NotWritten, // the old file stays as it was, or there is none
    // The new file stands whole in the old one's place, but its folder could
    // not be flushed: until the disk holds the folder, a power cut may bring
    // the old file back, or leave none.
    FolderNotFlushed,
};

// Replaces the file's whole content so that it is either the old file or
// the new one, never a mixture: the bytes go to a temporary file in the same
// folder, are flushed to the disk, the temporary file is renamed over the
// old one and the folder is flushed too, so that the new file outlives a
// power cut. A path that is a symbolic link writes the file at the end of
// its links, beside which the temporary file is made; the links stay.
// NotWritten when any step up to the rename fails, or the path leads to
// something other than a regular file (a folder, a named pipe, a device),
// or leads through more links than the system follows in one path; the old
// file is then untouched, and no temporary file is left behind.
// FolderNotFlushed when only the folder's flush after the rename fails.
// Temporary files of that file that an earlier write left when it was
// killed are removed first.
WriteOutcome WriteFileAtomically(const std::string &path, const std::string &bytes);

// Writes the whole file in place (for files whose loss does no harm).
bool WriteFileBytes(const std::string &path, const std::string &bytes);

// True when something of that name exists (a file, a folder), following
// symbolic links.
bool PathExists(const std::string &path);

// True when the folder holds an entry of that name, whatever it is: a file,
// a folder, a symbolic link even when it leads nowhere.
bool NameInUse(const std::string &path);

// Removes a file; false when it cannot (no such file, no right, a folder).
bool RemoveFile(const std::string &path);

// The folder that holds a path's last name ("." for a bare name) and that
// name.
struct FolderAndName {
    std::string folder;
    std::string fileName;
};
FolderAndName SplitPath(const std::string &path);

// What a program that opens the path to write it meets there, once the
// kernel has followed every symbolic link.
enum class LinkChainEndKind {
    RegularFile,
    Folder,
    OtherFile,    // a named pipe, a socket, a device
    NoEntry,      // nothing by that name, or a name the system could not look up: error says why
    LinkLoop,     // a link met again in the folder it was met in: it leads back to itself, at once or through others
    TooManyLinks, // more links on the way than the system follows in one path, those in folder names too
    BrokenLink    // a link whose text cannot be read
};

struct LinkChainEnd {
    // The last name of the chain: the path itself when it is no link. For
    // NoEntry it is the file an open that creates would make.
    std::string path;
    LinkChainEndKind kind = LinkChainEndKind::NoEntry;
    int error = 0; // errno of the failed look-up, for NoEntry
};

// Follows the path's chain of symbolic links to its end, one link at a time
// as the kernel does, so that a link that leads nowhere still names the
// file that writing it would make. Whether the system follows the whole way
// is asked of the system itself.
LinkChainEnd FollowLinkChain(const std::string &path);

} // namespace Platform
