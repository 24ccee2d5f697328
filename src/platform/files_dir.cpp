// Renaming files, listing a folder by pattern, and the folder listings the process keeps: each
// folder's names read once (at the company choice for the company folder, on first need for
// another), so that a name missing as spelled is looked for without reading the folder again. The
// names this process changes meanwhile are told to the listings in one place (HOOK::nameChanged),
// through which every link, rename, removal and creation of the file layer goes.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/fatal.h"
#include "platform/filehooks.h"
#include "platform/files.h"

namespace PLAT {

namespace {

uint64_t listings = 0;

std::string folded(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The hidden temporary that writeWholeAtomic and writeWholeNew make beside a file while they write
// it: "." + the file's name + "." + six letters or digits (mkostemp's). The file's name, given
// back in `of`, never starts with "." (the program names no hidden files).
bool temporaryName(const std::string& entry, std::string& of) {
    constexpr size_t TAIL = 6;
    if (entry.size() < 1 + 1 + 1 + TAIL || entry[0] != '.' || entry[1] == '.') return false;
    if (entry[entry.size() - TAIL - 1] != '.') return false;
    for (size_t i = entry.size() - TAIL; i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    of = entry.substr(1, entry.size() - TAIL - 2);
    return true;
}

// A hash of the name's upper-case form (FNV-1a).
uint32_t caselessHash(const char* s, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = (unsigned char)s[i];
        h = (h ^ (c >= 'a' && c <= 'z' ? c - 32u : c)) * 16777619u;
    }
    return h;
}

// Whether a begins with the first n bytes of b, without regard to ASCII case.
bool beginsCaseless(const std::string& a, const std::string& b, size_t n) {
    if (a.size() < n || b.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x != y && (x >= 'a' && x <= 'z' ? x - 32u : x) != (y >= 'a' && y <= 'z' ? y - 32u : y)) return false;
    }
    return true;
}

// The names of one folder as its listing found them, with the files this process made there since
// and without those it removed.
struct Kept {
    dev_t dev = 0;  // the folder listed (0, 0: it was not there)
    ino_t ino = 0;
    // Kept by readFolderOnce: answers until the next call. Any other listing answers while the
    // folder's time of change is the one it had when it was listed, unless that was in the second
    // of the listing (a change made then may not show in it).
    bool pinned = false;
    struct timespec changed {};
    bool unsure = false;
    // The names in the order they came ("" for one removed since), and a table of their indexes
    // (plus one; 0 an empty slot) by the hash of their upper-case form, open addressing: a look-up
    // is a hash and a few compares, the listing costs no sorting.
    std::vector<std::string> names;
    std::vector<uint32_t> table;
    // The same indexes by the hash of the name's stem, its part up to and including its first "."
    // ("2001." of "2001.T44"): the names of one declaration number are a few probes, not a pass
    // over a folder of tens of thousands of names. Names without a "." are not in it.
    std::vector<uint32_t> stems;
    size_t live = 0;

    static size_t stemOf(const std::string& n) {
        const size_t dot = n.find('.');
        return dot == std::string::npos ? 0 : dot + 1;
    }
    // The hidden temporaries of the listing, by the upper-case form of the name of the file each was
    // written for.
    std::map<std::string, std::vector<std::string>> temporaries;

    void index(uint32_t i) {
        const size_t mask = table.size() - 1;
        size_t at = caselessHash(names[i].data(), names[i].size()) & mask;
        while (table[at] != 0) at = (at + 1) & mask;
        table[at] = i + 1;
        if (const size_t n = stemOf(names[i])) {
            at = caselessHash(names[i].data(), n) & mask;
            while (stems[at] != 0) at = (at + 1) & mask;
            stems[at] = i + 1;
        }
    }
    void rebuild() {
        size_t want = 16;
        while (want < names.size() + names.size() / 2 + 2) want *= 2;
        if (table.size() == want) {
            std::fill(table.begin(), table.end(), 0u);
            std::fill(stems.begin(), stems.end(), 0u);
        } else {
            table.assign(want, 0);
            stems.assign(want, 0);
        }
        for (uint32_t i = 0; i < names.size(); ++i)
            if (!names[i].empty()) index(i);
    }
    // Each live entry whose stem equals stem (a name's part up to and including its first ".")
    // without regard to case, given to each(index).
    template <class F>
    void ofStem(const std::string& stem, F each) const {
        if (stems.empty()) return;
        const size_t mask = stems.size() - 1;
        for (size_t at = caselessHash(stem.data(), stem.size()) & mask; stems[at] != 0; at = (at + 1) & mask) {
            const uint32_t i = stems[at] - 1;
            if (!names[i].empty() && stemOf(names[i]) == stem.size() && beginsCaseless(names[i], stem, stem.size()))
                each(i);
        }
    }
    // Each entry equal to name without regard to case, given to each(index).
    template <class F>
    void alike(const std::string& name, F each) const {
        if (table.empty()) return;
        const size_t mask = table.size() - 1;
        for (size_t at = caselessHash(name.data(), name.size()) & mask; table[at] != 0; at = (at + 1) & mask) {
            const uint32_t i = table[at] - 1;
            if (names[i].size() == name.size() && beginsCaseless(names[i], name, name.size())) each(i);
        }
    }
    void add(const std::string& name) {
        bool there = false;
        alike(name, [&](uint32_t i) { there = there || names[i] == name; });
        if (there) return;
        names.push_back(name);
        ++live;
        if (names.size() + names.size() / 4 + 2 > table.size())
            rebuild();
        else
            index(uint32_t(names.size() - 1));
    }
    void drop(const std::string& name) {
        int64_t gone = -1;
        alike(name, [&](uint32_t i) {
            if (names[i] == name) gone = i;
        });
        if (gone >= 0) {
            // Left in the table (its slot keeps the probe chains whole) as an empty name.
            names[size_t(gone)].clear();
            --live;
        }
        std::string of;
        if (temporaryName(name, of))
            if (auto t = temporaries.find(folded(of)); t != temporaries.end()) {
                t->second.erase(std::remove(t->second.begin(), t->second.end(), name), t->second.end());
                if (t->second.empty()) temporaries.erase(t);
            }
    }
};

// By the folder's absolute path, ending in "/".
std::unordered_map<std::string, Kept> kept;

std::string currentFolder() {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) fatal("current folder", ".");
    return buf;
}

// folder: resolved ("" the working folder), with or without its final "/".
std::string keyOf(const std::string& folder) {
    std::string key = !folder.empty() && folder[0] == '/' ? folder : currentFolder() + "/" + folder;
    if (key.find("//") != std::string::npos || key.find("/.") != std::string::npos)
        key = std::filesystem::path(key).lexically_normal().string();
    if (key.empty() || key.back() != '/') key += '/';
    return key;
}

bool folderStat(const std::string& folder, struct stat& st) {
    return stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Lists the folder into k, whose memory is used again (a company folder's listing is large, and
// memory the process takes anew costs more than the listing itself).
void listFolder(const std::string& folder, Kept& k) {
    k.dev = 0;
    k.ino = 0;
    k.changed = {};
    k.unsure = false;
    k.pinned = false;
    k.names.clear();
    k.temporaries.clear();
    k.live = 0;
    struct stat st;
    if (folderStat(folder, st)) {
        k.dev = st.st_dev;
        k.ino = st.st_ino;
        k.changed = st.st_mtim;
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        k.unsure = now.tv_sec - st.st_mtim.tv_sec <= 1;
    }
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        k.rebuild();
        return;
    }
    ++listings;
    // The entries are read a megabyte at a time: a folder of tens of thousands of names in one or
    // two reads (a round of network reads each where the folder is shared), not one per 32 KB.
    static std::vector<char> buf(size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::getdents64(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buf.data() + at);
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            k.names.emplace_back(e->d_name);
            std::string of;
            if (e->d_name[0] == '.' && temporaryName(e->d_name, of)) k.temporaries[folded(of)].push_back(e->d_name);
        }
    }
    ::close(fd);
    k.live = k.names.size();
    k.rebuild();
}

// The kept listing of the folder, read now when there is none, when the folder under that path is
// no more the one listed (removed, or another put in its place), or, for a folder not kept by
// readFolderOnce (a small one: the working folder, "ETC", a drive's), when it changed since.
Kept& keptFor(const std::string& folder) {
    const std::string key = keyOf(folder);
    auto it = kept.find(key);
    bool pinned = false;
    if (it != kept.end()) {
        const Kept& k = it->second;
        struct stat st;
        if (!folderStat(folder, st)) return it->second;
        if (st.st_dev == k.dev && st.st_ino == k.ino) {
            if (k.pinned) return it->second;
            if (!k.unsure && st.st_mtim.tv_sec == k.changed.tv_sec && st.st_mtim.tv_nsec == k.changed.tv_nsec)
                return it->second;
        }
        pinned = k.pinned;
    }
    Kept& k = kept[key];
    listFolder(folder, k);
    k.pinned = pinned;
    return k;
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A temporary left by a write that did not end: older than a write can take, and no writer holds
// the lock that writeWholeAtomic holds on its temporary while it writes.
bool stale(const std::string& path) {
    constexpr time_t SAFE_AGE = 10 * 60;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - st.st_mtim.tv_sec <= SAFE_AGE) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    int r;
    do r = fcntl(fd, F_OFD_GETLK, &fl);
    while (r != 0 && errno == EINTR);
    ::close(fd);
    return r != 0 || fl.l_type == F_UNLCK;
}

void removeTemporary(Kept& k, const std::string& folder, const std::string& name) {
    const std::string path = folder + name;
    if (!stale(path)) return;
    if (HOOK::removeName(path)) return;
    if (errno != ENOENT) fatal("erase", path);
    // Removed meanwhile by another workstation's clean-up.
    k.drop(name);
}

// The kept listing of the file's folder, if any, with the file made (there = true) or removed.
void named(const std::string& path, bool there) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty() || kept.empty()) return;
    const auto it = kept.find(keyOf(folder));
    if (it == kept.end()) return;
    if (there)
        it->second.add(name);
    else
        it->second.drop(name);
}

}  // namespace

void readFolderOnce(const std::string& dosFolder) {
    const std::string folder = withSlash(resolve(dosFolder));
    Kept& k = kept[keyOf(folder)];
    listFolder(folder, k);
    k.pinned = true;
}

std::vector<std::string> namesBeginning(const std::string& dosFolder, const std::string& prefix) {
    const std::string folder = withSlash(resolve(dosFolder));
    const Kept& k = keptFor(folder);
    std::vector<std::string> out;
    auto take = [&](const std::string& n) {
        if (!n.empty() && beginsCaseless(n, prefix, prefix.size()) && HOOK::onDisk(folder + n)) out.push_back(n);
    };
    if (!prefix.empty() && Kept::stemOf(prefix) == prefix.size())
        k.ofStem(prefix, [&](uint32_t i) { take(k.names[i]); });  // a stem: a few probes
    else
        for (const std::string& n : k.names) take(n);
    // In the folder of an open store, the folder as the store sees it.
    if (HOOK::capFolder(folder)) {
        std::string pattern;
        for (char c : prefix) {
            if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
            pattern += c;
        }
        HOOK::capList(folder, pattern + "*", out);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

uint64_t folderListings() { return listings; }

void removeStaleTemporaries(const std::string& dosFolder) {
    const std::string folder = withSlash(resolve(dosFolder));
    Kept& k = keptFor(folder);
    std::vector<std::string> found;
    for (const auto& [of, names] : k.temporaries) found.insert(found.end(), names.begin(), names.end());
    for (const std::string& n : found) removeTemporary(k, folder, n);
}

namespace HOOK {

std::vector<std::string> keptSpellings(const std::string& folder, const std::string& name) {
    const Kept& k = keptFor(folder);
    std::vector<std::string> out;
    k.alike(name, [&](uint32_t i) { out.push_back(k.names[i]); });
    std::sort(out.begin(), out.end());
    return out;
}

void nameChanged(FileEvent::Kind kind, const std::string& path, const std::string& to, Told told) {
    const bool two = kind == FileEvent::RENAME || kind == FileEvent::LINK;
    if (told != Told::LISTED) record(kind, path, 0, nullptr, 0, two ? to : std::string());
    if (told == Told::COUNTED) made(two ? to : path);
    if (kind == FileEvent::REMOVE || kind == FileEvent::RENAME) named(path, false);
    if (kind == FileEvent::CREATE) named(path, true);
    if (two) named(to, true);
}

bool linkName(const std::string& from, const std::string& to, Told told) {
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    nameChanged(FileEvent::LINK, from, to, told);
    return true;
}

bool renameName(const std::string& from, const std::string& to, Told told) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    nameChanged(FileEvent::RENAME, from, to, told);
    return true;
}

bool removeName(const std::string& path, Told told) {
    if (::unlink(path.c_str()) != 0) return false;
    nameChanged(FileEvent::REMOVE, path, "", told);
    return true;
}

void clearTemporariesOf(const std::string& folder, const std::string& name) {
    if (kept.empty()) return;
    const auto it = kept.find(keyOf(folder));
    if (it == kept.end()) return;
    const auto t = it->second.temporaries.find(folded(name));
    if (t == it->second.temporaries.end()) return;
    const std::vector<std::string> found = t->second;
    for (const std::string& n : found) removeTemporary(it->second, withSlash(folder), n);
}

}  // namespace HOOK

bool renameExisting(const std::string& fromDosPath, const std::string& toDosPath) {
    std::string from = resolve(fromDosPath);
    if (!fileExists(fromDosPath)) return false;
    std::string to = resolve(toDosPath);
    if (HOOK::captured(from) || HOOK::captured(to)) return HOOK::capRename(from, to);
    if (!HOOK::renameName(from, to)) fatal("rename", from);
    return true;
}

std::vector<std::string> findFiles(const std::string& dosPattern) {
    std::string s = dosPattern;
    std::replace(s.begin(), s.end(), '\\', '/');
    size_t slash = s.find_last_of('/');
    std::string dirPart = slash == std::string::npos ? "" : dosPattern.substr(0, slash + 1);
    std::string pat = slash == std::string::npos ? s : s.substr(slash + 1);
    std::string dir = dirPart.empty() ? std::string(".") : resolve(dirPart);
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    ++listings;
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (e->d_type == DT_DIR) continue;
        if (fnmatch(pat.c_str(), e->d_name, FNM_CASEFOLD) == 0) out.push_back(e->d_name);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    HOOK::capList(dir, pat, out);
    return out;
}

namespace HOOK {
void countListing() { ++listings; }
}  // namespace HOOK

}  // namespace PLAT
