#include "SyncWatch.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

namespace {

std::function<int(int)> &Watch()
{
    static std::function<int(int)> watch;
    return watch;
}

} // namespace

// Defined in the test program, this fsync is the one the code under test
// calls; the system's own is found behind it.
extern "C" int fsync(int descriptor)
{
    using Fsync = int (*)(int);
    static const Fsync systemFsync = [] {
        Fsync found = nullptr;
        void *symbol = ::dlsym(RTLD_NEXT, "fsync");
        std::memcpy(&found, &symbol, sizeof found);
        return found;
    }();
    if (Watch()) {
        if (const int error = Watch()(descriptor)) {
            errno = error;
            return -1;
        }
    }
    return systemFsync(descriptor);
}

SyncWatch::SyncWatch(std::function<int(int)> watch)
{
    Watch() = std::move(watch);
}

SyncWatch::~SyncWatch()
{
    Watch() = nullptr;
}

std::string DescriptorPath(int descriptor)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error).string();
}

bool DescriptorIsFolder(int descriptor)
{
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
}
