/*
 * Gives whole-file reading, writing, deleting and listing in a folder by DOS-style path, with
 * every failure returned as an empty list, nullopt or false rather than thrown. Paths go through
 * resolve. A write goes to a temporary named with a trailing "~", which is synced and then renamed
 * over the name. Name changes go through the HOOK calls with Told::LISTED, so the kept folder
 * listing follows them. HOOK::made marks each completed write or removal.
 */
#include "platform/exchfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/filehooks.h"
#include "platform/files.h"

namespace PLAT {

std::vector<std::string> findFiles(const std::string& dosDir, const std::string& pattern) {
    std::vector<std::string> out;
    // An empty folder, or one that resolves to "", means the working folder.
    std::string dir = dosDir.empty() ? std::string(".") : resolve(dosDir);
    if (dir.empty()) dir = ".";
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (struct dirent* e = readdir(d)) {
        // Without FNM_PERIOD, "*" would also match these two entries.
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) == 0) out.emplace_back(e->d_name);
    }
    closedir(d);
    // readdir gives no fixed order, so the names are sorted.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> tryReadWhole(const std::string& dosPath) {
    std::string p = resolve(dosPath);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // A folder or other non-regular file reads as missing.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return out;
}

bool tryWriteWhole(const std::string& dosPath, const std::string& bytes) {
    std::string p = resolve(dosPath);
    std::string tmp = p + "~";
    // A temporary left behind by an earlier write is not announced as created a second time.
    const bool existed = ::access(tmp.c_str(), F_OK) == 0;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (!existed) HOOK::nameChanged(FileEvent::CREATE, tmp, "", HOOK::Told::LISTED);
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure, so the loop cannot spin.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    // The rename comes only after the sync, so the name holds either the old content or all of the
    // new.
    if (ok && !HOOK::renameName(tmp, p, HOOK::Told::LISTED)) ok = false;
    if (!ok) HOOK::removeName(tmp, HOOK::Told::LISTED);
    // A change of the exchange is a point a test may stop the program at, as any other.
    if (ok) HOOK::made(p);
    return ok;
}

bool tryRemove(const std::string& dosPath) {
    const std::string p = resolve(dosPath);
    // Only the call that actually removed the name reports true and counts as a change.
    if (!HOOK::removeName(p, HOOK::Told::LISTED)) return false;
    HOOK::made(p);
    return true;
}

bool canOpenForReading(const std::string& dosPath) {
    std::string p = resolve(dosPath);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace PLAT
