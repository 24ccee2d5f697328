// Flushing several files at once: each file's own flush (fdatasync; fsync for a folder), made for
// all of them together from a small pool of threads and each waited for, so that their waits on
// the disk overlap instead of following one another. One flush per file, as when they are made in
// turn: what is flushed is durable on any file system once the call returns.
#pragma once
#include <cstddef>
#include <vector>

namespace PLAT {

struct SyncJob {
    int fd = -1;
    bool folder = false;  // fsync (a folder's entries) instead of fdatasync
    int error = 0;        // the errno of a failed flush; 0 when it was made
};

// The most flushes syncAll makes at once (its threads and the caller's own).
inline constexpr size_t SYNC_AT_ONCE = 8;

// Flushes every job's file and returns once all of them are made (or failed: see each error).
// Nothing is recorded nor made fatal here: the caller does that, in its own order.
void syncAll(std::vector<SyncJob>& jobs);

}  // namespace PLAT
