// The program's own temporary folders (see tempfolder.h): made, filled with copies, and removed on
// every way out, a stop by a signal included.
#include "platform/tempfolder.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/fatal.h"
#include "platform/oslock.h"

namespace PLAT {

namespace {

// The folders to remove, kept where a signal handler reads them: a path in a fixed buffer each.
constexpr int SLOTS = 4;
struct Slot {
    char path[PATH_MAX];
    volatile sig_atomic_t used;
};
Slot slots[SLOTS];

constexpr int STOPS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction earlier[4];
bool installed = false;

// The entries of a folder as getdents64 gives them.
struct Dirent64 {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// Removes the entry NAME of the folder AT and, for a folder, all it holds, with only calls that a
// signal handler may make (no memory taken): the entries listed again until none is left, as a
// removal in the middle of a listing may make the listing pass over some. Folders deeper than a
// copy makes are left (never made by a copy).
void removeTree(int at, const char* name, int depth) {
    if (::unlinkat(at, name, 0) == 0 || errno == ENOENT) return;
    if (errno != EISDIR && errno != EPERM) return;
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (depth < 8) {
        alignas(8) char buf[4096];
        for (int pass = 0; pass < 10000; ++pass) {
            if (::lseek(fd, 0, SEEK_SET) < 0) break;
            bool any = false;
            for (;;) {
                const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
                if (n <= 0) break;
                for (long off = 0; off < n;) {
                    const Dirent64* d = reinterpret_cast<const Dirent64*>(buf + off);
                    off += d->reclen;
                    if (d->name[0] == '.' && (d->name[1] == 0 || (d->name[1] == '.' && d->name[2] == 0))) continue;
                    any = true;
                    removeTree(fd, d->name, depth + 1);
                }
            }
            if (!any) break;
        }
    }
    ::close(fd);
    ::unlinkat(at, name, AT_REMOVEDIR);
}

void removeSlot(int i) {
    if (i < 0 || i >= SLOTS || !slots[i].used) return;
    removeTree(AT_FDCWD, slots[i].path, 0);
    slots[i].used = 0;
}

void onStop(int sig, siginfo_t* info, void* context) {
    for (int i = 0; i < SLOTS; ++i) removeSlot(i);
    int k = 0;
    while (k < 4 && STOPS[k] != sig) ++k;
    if (k < 4) {
        const struct sigaction& e = earlier[k];
        if (e.sa_flags & SA_SIGINFO) {
            if (e.sa_sigaction) e.sa_sigaction(sig, info, context);
        } else if (e.sa_handler != SIG_DFL && e.sa_handler != SIG_IGN) {
            e.sa_handler(sig);
        }
    }
    // Ended as the signal ends a program that does not handle it.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::raise(sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + sig);
}

// Installed once, over the handlers the program had (run after the removal); a signal the program
// ignores stays ignored.
void install() {
    if (installed) return;
    installed = true;
    struct sigaction sa {};
    sa.sa_sigaction = onStop;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int s : STOPS) sigaddset(&sa.sa_mask, s);
    for (int k = 0; k < 4; ++k) {
        ::sigaction(STOPS[k], nullptr, &earlier[k]);
        if (!(earlier[k].sa_flags & SA_SIGINFO) && earlier[k].sa_handler == SIG_IGN) continue;
        ::sigaction(STOPS[k], &sa, nullptr);
    }
}

// The stop signals held back (a folder made and not yet known to the handler would be left).
struct Held {
    sigset_t was;
    Held() {
        sigset_t stops;
        sigemptyset(&stops);
        for (int s : STOPS) sigaddset(&stops, s);
        ::sigprocmask(SIG_BLOCK, &stops, &was);
    }
    ~Held() { ::sigprocmask(SIG_SETMASK, &was, nullptr); }
};

// The test mode (see tempfolder.h).
struct CopyTestMode {
    int report = -1;
    long pauseAfter = 0;
    long copies = 0;
    CopyTestMode() {
        if (const char* r = std::getenv("KORVEX_COPY_REPORT"); r && *r)
            report = ::open(r, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (const char* p = std::getenv("KORVEX_PAUSE_AFTER_COPIES"); p && *p) pauseAfter = std::atol(p);
    }
    void copied(const std::string& name) {
        ++copies;
        if (report >= 0) {
            const std::string line = std::to_string(copies) + " " + name + "\n";
            for (size_t done = 0; done < line.size();) {
                const ssize_t w = ::write(report, line.data() + done, line.size() - done);
                if (w <= 0) break;
                done += size_t(w);
            }
        }
        if (pauseAfter > 0 && copies == pauseAfter)
            for (;;) ::pause();
    }
};

CopyTestMode& testMode() {
    static CopyTestMode m;
    return m;
}

std::string errorText(const std::string& what, const std::string& file) {
    return what + " " + file + ": " + std::strerror(errno);
}

// The temporary folder ($TMPDIR, else /tmp), without a "/" at its end.
std::string temporaryBase() {
    const char* t = std::getenv("TMPDIR");
    std::string base = t && *t ? t : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

// The marker of a folder of the program's own, and what it holds.
constexpr const char* MARKER = ".KORVEX-TEMP";
constexpr const char* MARKER_NEW = ".KORVEX-TEMP.new";
constexpr char MARKER_TEXT[] = "KORVEX TEMPORARY FOLDER\n";
constexpr size_t MARKER_LEN = sizeof MARKER_TEXT - 1;

// The marker made in the folder DIR, locked, and only then given its name, so that no other program
// ever finds it unlocked while this one keeps the folder; the open marker, -1 when it cannot be
// made (errno set).
int makeMarker(const std::string& dir) {
    const std::string fresh = dir + "/" + MARKER_NEW;
    const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    bool ok = ::write(fd, MARKER_TEXT, MARKER_LEN) == ssize_t(MARKER_LEN) && tryLockFd(fd) &&
              ::rename(fresh.c_str(), (dir + "/" + MARKER).c_str()) == 0;
    if (!ok) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// The folder NAME of the folder BASE (open) holds the marker, and no program holds it locked.
bool leftBehind(int base, const char* name) {
    const int dirFd = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return false;
    const int fd = ::openat(dirFd, MARKER, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    ::close(dirFd);
    if (fd < 0) return false;
    char buf[MARKER_LEN + 1];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    const bool ours = n == ssize_t(MARKER_LEN) && std::memcmp(buf, MARKER_TEXT, MARKER_LEN) == 0;
    // Taken, the lock is kept until the folder is removed (closed after it).
    const bool left = ours && tryLockFd(fd);
    if (left) removeTree(base, name, 0);
    ::close(fd);
    return left;
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
    const std::string base = temporaryBase();
    std::string tmpl = base + "/" + prefix + ".XXXXXX";
    Held held;
    install();
    int free = 0;
    while (free < SLOTS && slots[free].used) ++free;
    if (free == SLOTS || tmpl.size() >= PATH_MAX) {
        why = "no temporary folder: too many, or its name too long";
        return;
    }
    if (!::mkdtemp(tmpl.data())) {
        why = errorText("no temporary folder in", base);
        return;
    }
    std::memcpy(slots[free].path, tmpl.c_str(), tmpl.size() + 1);
    slots[free].used = 1;
    slot = free;
    dir = tmpl;
    cleanup = addCleanup([i = free] { removeSlot(i); });
    marker = makeMarker(dir);
    if (marker < 0) {
        why = errorText("no marker in", dir);
        removeCleanup(cleanup);
        removeSlot(slot);
        slot = -1;
        dir.clear();
    }
}

TempFolder::~TempFolder() { remove(); }

void TempFolder::remove() {
    if (slot < 0) return;
    {
        Held held;
        removeCleanup(cleanup);
        removeSlot(slot);
    }
    // Let go once the folder is gone: no other program removes it meanwhile.
    if (marker >= 0) ::close(marker);
    marker = -1;
    slot = -1;
    dir.clear();
}

int TempFolder::removeLeftovers(const std::string& prefix) {
    const std::string base = temporaryBase();
    const int baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0) return 0;
    std::vector<std::string> names;
    if (DIR* d = ::fdopendir(::dup(baseFd))) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // "<prefix>." and the six characters mkdtemp draws.
            if (name.size() == prefix.size() + 7 && name.compare(0, prefix.size(), prefix) == 0 &&
                name[prefix.size()] == '.')
                names.push_back(name);
        }
        ::closedir(d);
    }
    int removed = 0;
    for (const std::string& n : names)
        if (leftBehind(baseFd, n.c_str())) ++removed;
    ::close(baseFd);
    return removed;
}

bool TempFolder::copyIn(const std::string& from, const std::string& name) {
    if (dir.empty()) return false;
    const std::string to = dir + "/" + name;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        why = errorText("open", from);
        return false;
    }
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = from + ": not a file";
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        why = errorText("create", to);
        ::close(in);
        return false;
    }
    bool ok = true;
    bool plain = false;  // copy_file_range not to be had here: read and write
    char buf[65536];
    for (;;) {
        ssize_t n;
        if (!plain) {
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                plain = true;
                continue;
            }
        } else {
            n = ::read(in, buf, sizeof buf);
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out, buf + done, size_t(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    n = -1;
                    break;
                }
                done += w;
            }
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = errorText("copy", from);
            ok = false;
        }
        if (n <= 0) break;
    }
    ::close(in);
    if (::close(out) != 0 && ok) {
        why = errorText("write", to);
        ok = false;
    }
    if (ok) testMode().copied(name);
    return ok;
}

}  // namespace PLAT
