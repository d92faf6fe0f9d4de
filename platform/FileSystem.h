#pragma once

#include <QString>

#include <string>
#include <vector>

namespace Platform {

// The working directory as the system reports it; "." when it cannot be
// named (removed, say), which still reaches it: never the root of the file
// system.
std::string CurrentDirectory();

// True for a regular file; a folder in its place does not count.
bool FileExists(const std::string &path);

// The names of a folder's regular files (a link counts when it leads to
// one), as the folder stores them: bytes, in whatever encoding the program
// that named the file used. Empty when the folder cannot be read.
std::vector<std::string> RegularFileNames(const std::string &folder);

// Whether a file name is UTF-8, the encoding in which this system names
// its files.
bool IsUtf8FileName(const std::string &name);

// A file name as the user reads it. A UTF-8 name is decoded and composed:
// a system that stores an accented letter as its letter and a combining
// accent shows the same name as one that stores the accented letter. A name
// that is no UTF-8 came from an older system or an archive that named its
// files in a single-byte code page, and is read as Windows-1252, in which
// every byte stands for a character.
QString FileNameText(const std::string &name);

// The name this system gives a new file with that text.
std::string SystemFileName(const QString &text);

// The longest name in bytes that the folder's file system takes for one of
// its entries (255 on the usual Linux file systems).
std::size_t FolderNameLimit(const std::string &folder);

} // namespace Platform
