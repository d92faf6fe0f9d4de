#include "platform/FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The descriptor is closed on every way out, an exception from the reader
// included.
class ReadDescriptor {
public:
    explicit ReadDescriptor(int descriptor) : descriptor(descriptor) {}
    ~ReadDescriptor()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    ReadDescriptor(const ReadDescriptor &) = delete;
    ReadDescriptor &operator=(const ReadDescriptor &) = delete;
    int get() const { return descriptor; }

private:
    int descriptor;
};

bool IsRegularFile(const struct stat &info)
{
    return S_ISREG(info.st_mode);
}

// Only a regular file has an end to read to. A named pipe without a writer
// would block the open and the reads, a device such as /dev/zero never
// ends, a folder cannot be read. The name is looked at before the open, so
// that a device behind it is never opened (opening a serial line changes
// its modem lines); the open does not wait for a pipe's writer, and the
// open file is checked again, since the name may have been replaced in
// between. -1 for anything but a regular file; its size otherwise.
int OpenRegularFile(const std::string &path, off_t &size)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !IsRegularFile(info))
        return -1;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    if (::fstat(descriptor, &info) != 0 || !IsRegularFile(info)) {
        ::close(descriptor);
        return -1;
    }
    size = info.st_size;
    return descriptor;
}

bool ReadToTheEnd(int descriptor, const std::function<void(const char *, std::size_t)> &reader)
{
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        reader(chunk, static_cast<std::size_t>(got));
    }
}

} // namespace

bool ReadFileInPieces(const std::string &path, const std::function<void(const char *, std::size_t)> &reader)
{
    off_t size = 0;
    const ReadDescriptor file(OpenRegularFile(path, size));
    return file.get() >= 0 && ReadToTheEnd(file.get(), reader);
}

bool ReadFileBytes(const std::string &path, std::string &bytes)
{
    bytes.clear();
    off_t size = 0;
    const ReadDescriptor file(OpenRegularFile(path, size));
    if (file.get() < 0)
        return false;
    // The size is what the file holds now; it may still change while read.
    bytes.reserve(static_cast<std::size_t>(size));
    return ReadToTheEnd(file.get(), [&bytes](const char *data, std::size_t length) { bytes.append(data, length); });
}

} // namespace Platform
