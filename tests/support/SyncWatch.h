#pragma once

#include <functional>
#include <string>

// While it lives, every fsync in the test program's process (its own code
// and the libraries it loads alike) passes the watch first: the watch sees the descriptor before the sync is done, and
// an error it returns fails the sync with that errno instead (0: the sync
// is done), so that a test can see what was synced and in which order, and
// make a sync fail as a failing disk would. Only a program that uses it
// links the stand-in for the system's fsync.
class SyncWatch {
public:
    explicit SyncWatch(std::function<int(int)> watch);
    ~SyncWatch();
    SyncWatch(const SyncWatch &) = delete;
    SyncWatch &operator=(const SyncWatch &) = delete;
};

// The path the descriptor is open on, as the system names it; empty when
// it names none.
std::string DescriptorPath(int descriptor);

// Whether the descriptor is open on a folder.
bool DescriptorIsFolder(int descriptor);
