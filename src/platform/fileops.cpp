/*
 * Carries out file operations on DOS-style names: each resolves the name first and fails fatally
 * on errors it does not expect. Renames and links go through HOOK, which redirects them to an open
 * capture when it holds either path. Otherwise the target's folder is fsynced afterwards so the
 * new name lasts, and a FLUSHDIR event is recorded. FolderLock holds an exclusive flock on a
 * folder until it is destroyed.
 */
#include "platform/fileops.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/filehooks.h"
#include "platform/files.h"

namespace PLAT {

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For example, "/a" gives "/", "x/y" gives "x" and "y" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolderOf(const std::string& path) {
    int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
        HOOK::record(FileEvent::FLUSHDIR, folderOf(path));
    }
}

}  // namespace

int64_t probeReadWrite(const std::string& dosPath) {
    std::string p = resolve(dosPath);
    int fd;
    do fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    int r = fstat(fd, &st);
    // The errno from fstat is saved because close may overwrite it, and it is restored for the
    // caller.
    int e = errno;
    ::close(fd);
    if (r != 0) {
        errno = e;
        return -1;
    }
    return int64_t(st.st_size);
}

bool linkFile(const std::string& from, const std::string& to) {
    std::string f = resolve(from), t = resolve(to);
    if (!HOOK::linkName(f, t)) {
        // A target name that already exists gives false; any other failure is fatal.
        if (errno == EEXIST) return false;
        fatal("link " + f + " as", t);
    }
    syncFolderOf(t);
    return true;
}

void renameFile(const std::string& from, const std::string& to) {
    std::string f = resolve(from), t = resolve(to);
    // When the capture holds either path, it does the rename and the folder is not synced; a
    // refused rename is reported as ENOENT.
    if (HOOK::captured(f) || HOOK::captured(t)) {
        if (!HOOK::capRename(f, t)) {
            errno = ENOENT;
            fatal("rename " + f + " to", t);
        }
        return;
    }
    if (!HOOK::renameName(f, t)) fatal("rename " + f + " to", t);
    syncFolderOf(t);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(resolve(a).c_str(), &sa) != 0 || stat(resolve(b).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void writeSynced(const std::string& dosPath, const void* bytes, size_t n, const std::string& modeOf) {
    File f(dosPath, File::CREATE);
    if (!modeOf.empty()) {
        struct stat st;
        // If modeOf cannot be stat'ed, the file keeps the mode it was created with.
        if (stat(resolve(modeOf).c_str(), &st) == 0 && fchmod(f.handle(), st.st_mode & 07777) != 0)
            fatal("write", f.path());
    }
    f.truncate(0);
    f.writeAt(0, bytes, n);
    f.sync();
    f.close();
}

void makeReadOnly(const std::string& dosPath) {
    std::string f = resolve(dosPath);
    struct stat st;
    // Masking with 07555 clears every write bit, so 0644 becomes 0444.
    if (stat(f.c_str(), &st) != 0 || chmod(f.c_str(), st.st_mode & 07555) != 0) fatal("make read-only", f);
}

FolderLock::FolderLock(const std::string& dosDir) {
    std::string d = resolve(dosDir);
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    if (d.empty()) d = ".";
    fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fatal("open folder", d);
    for (;;) {
        // The non-blocking lock is retried every 100 ms while another holder has it, and retried
        // at once after EINTR.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            // A file system that cannot lock folders (some network shares): no lock, as before.
            ::close(fd);
            fd = -1;
            return;
        }
        sleepMs(100);
    }
}

FolderLock::~FolderLock() {
    if (fd >= 0) ::close(fd);  // closing the only descriptor releases the lock
}

void killSelf() {
    ::raise(SIGKILL);
    _exit(137);
}

}  // namespace PLAT
