// The capture of a store's writes: while a Capture is open, the file layer's writes to its folder
// are held in memory (an overlay of pages over each file) and handed over as journal ops; reads see
// them.
#include <cerrno>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/fatal.h"
#include "platform/filehooks.h"
#include "platform/files.h"

namespace PLAT {

namespace {

constexpr int64_t PAGE = 4096;

struct Overlay {
    int fd = -1;           // the file on the disk, read-only; -1 when it is not there
    int64_t valid = 0;     // bytes of the disk's content that still show through
    int64_t logical = -1;  // the size as the capture sees it; -1 missing
    std::map<int64_t, std::vector<uint8_t>> pages;
    ~Overlay() {
        if (fd >= 0) ::close(fd);
    }
};

struct CaptureState {
    std::string folder;  // resolved, ending in "/" (empty: the working folder)
    std::map<std::string, std::unique_ptr<Overlay>> files;
    std::vector<JournalOp> ops;
    // The bytes of each file a RENAME op of ops moves (by the op's index): should a later op name
    // the old name again, take() gives the rename as the new name written whole and the old one
    // removed.
    std::map<size_t, std::string> renamed;
};

CaptureState* cap = nullptr;

std::string nameIn(const std::string& path) { return path.substr(cap->folder.size()); }

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

Overlay& overlay(const std::string& path) {
    auto it = cap->files.find(path);
    if (it != cap->files.end()) return *it->second;
    auto o = std::make_unique<Overlay>();
    int fd = -1;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) != 0) fatal("size", path);
        o->fd = fd;
        o->valid = o->logical = int64_t(st.st_size);
    } else if (errno != ENOENT && errno != ENOTDIR) {
        fatal("open", path);
    }
    return *cap->files.emplace(path, std::move(o)).first->second;
}

std::vector<uint8_t>& page(const std::string& path, Overlay& o, int64_t p) {
    auto it = o.pages.find(p);
    if (it != o.pages.end()) return it->second;
    std::vector<uint8_t> buf(size_t(PAGE), 0);
    if (o.fd >= 0 && p * PAGE < o.valid) {
        const size_t want = size_t(std::min(PAGE, o.valid - p * PAGE));
        size_t got = 0;
        while (got < want) {
            ssize_t r = pread(o.fd, buf.data() + got, want - got, off_t(p * PAGE + int64_t(got)));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) fatal("read", path);
            if (r == 0) break;
            got += size_t(r);
        }
    }
    return o.pages.emplace(p, std::move(buf)).first->second;
}

void putBytes(const std::string& path, Overlay& o, int64_t off, const void* buf, size_t n) {
    const auto* in = static_cast<const uint8_t*>(buf);
    int64_t at = off;
    size_t left = n;
    while (left > 0) {
        const int64_t p = at / PAGE, in0 = at % PAGE;
        const size_t k = size_t(std::min<int64_t>(int64_t(left), PAGE - in0));
        std::memcpy(page(path, o, p).data() + in0, in, k);
        in += k;
        at += int64_t(k);
        left -= k;
    }
    o.logical = std::max<int64_t>(std::max<int64_t>(o.logical, 0), off + int64_t(n));
}

void cutTo(Overlay& o, int64_t n) {
    for (auto it = o.pages.begin(); it != o.pages.end();) {
        const int64_t start = it->first * PAGE;
        if (start >= n) {
            it = o.pages.erase(it);
            continue;
        }
        if (start + PAGE > n) std::fill(it->second.begin() + (n - start), it->second.end(), 0);
        ++it;
    }
    o.valid = std::min(o.valid, n);
    o.logical = n;
}

}  // namespace

Capture::Capture(const std::string& dosFolder) {
    if (cap) fatal("capture", dosFolder, "a capture is open already");
    cap = new CaptureState;
    std::string f = resolve(dosFolder);
    if (!f.empty() && f.back() != '/') f += '/';
    cap->folder = f;
}

Capture::~Capture() {
    delete cap;
    cap = nullptr;
}

namespace {

bool names(const JournalOp& op, const std::string& name) {
    return op.file == name || (op.kind == JournalOp::RENAME && op.bytes == name);
}

// The ops with each RENAME made repeatable (see JournalOp::RENAME): the ops on its new name before
// it dropped (the rename replaces that file whole), and a rename whose old name a later op names
// again given as the new name written whole and the old one removed.
std::vector<JournalOp> repeatable(std::vector<JournalOp> ops, std::map<size_t, std::string>& renamed) {
    if (renamed.empty()) return ops;
    std::vector<bool> dropped(ops.size(), false), whole(ops.size(), false);
    for (const auto& [at, bytes] : renamed) {
        const JournalOp& r = ops[at];
        for (size_t i = at + 1; i < ops.size() && !whole[at]; ++i) whole[at] = names(ops[i], r.file);
        for (size_t i = 0; i < at; ++i)
            if (ops[i].kind != JournalOp::RENAME && ops[i].file == r.bytes) dropped[i] = true;
    }
    std::vector<JournalOp> out;
    out.reserve(ops.size() + renamed.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        if (dropped[i]) continue;
        if (whole[i]) {
            out.push_back(JournalOp{JournalOp::WHOLE, ops[i].bytes, 0, std::move(renamed.at(i))});
            out.push_back(JournalOp{JournalOp::REMOVE, ops[i].file, 0, {}});
            continue;
        }
        out.push_back(std::move(ops[i]));
    }
    return out;
}

}  // namespace

std::vector<JournalOp> Capture::take() {
    if (!cap) return {};
    std::vector<JournalOp> ops = repeatable(std::move(cap->ops), cap->renamed);
    delete cap;
    cap = nullptr;
    return ops;
}

namespace HOOK {

bool captured(const std::string& path) {
    if (!cap) return false;
    if (path.size() <= cap->folder.size() || path.compare(0, cap->folder.size(), cap->folder) != 0) return false;
    return path.find('/', cap->folder.size()) == std::string::npos;
}

void capWrite(const std::string& path, int64_t off, const void* buf, size_t n) {
    Overlay& o = overlay(path);
    putBytes(path, o, off, buf, n);
    JournalOp op{JournalOp::WRITE, nameIn(path), off, std::string(static_cast<const char*>(buf), n)};
    cap->ops.push_back(std::move(op));
}

void capCut(const std::string& path, int64_t size) {
    Overlay& o = overlay(path);
    cutTo(o, size);
    cap->ops.push_back(JournalOp{JournalOp::CUT, nameIn(path), size, {}});
}

void capWhole(const std::string& path, const std::string& bytes) {
    Overlay& o = overlay(path);
    o.pages.clear();
    o.valid = 0;
    o.logical = 0;
    putBytes(path, o, 0, bytes.data(), bytes.size());
    cap->ops.push_back(JournalOp{JournalOp::WHOLE, nameIn(path), 0, bytes});
}

void capRemove(const std::string& path) {
    Overlay& o = overlay(path);
    o.pages.clear();
    if (o.fd >= 0) ::close(o.fd);
    o.fd = -1;
    o.valid = 0;
    o.logical = -1;
    cap->ops.push_back(JournalOp{JournalOp::REMOVE, nameIn(path), 0, {}});
}

bool capRename(const std::string& from, const std::string& to) {
    if (!captured(from) || !captured(to)) fatal("rename " + from + " to", to, "a rename out of the store's folder");
    std::optional<std::string> bytes = capImage(from);
    if (!bytes) return false;
    if (from == to) return true;
    const std::string a = nameIn(from), b = nameIn(to);
    bool held = overlay(from).fd < 0;  // not on the disk as the capture sees it
    for (const JournalOp& op : cap->ops) held = held || names(op, a);
    if (held) {
        capWhole(to, *bytes);
        capRemove(from);
        return true;
    }
    // A file as it stands on the disk: renamed there, its bytes where they are. The capture sees
    // them under the new name (the disk's file stays open under the old one), the old name missing.
    auto src = cap->files.find(from);
    std::unique_ptr<Overlay> moved = std::move(src->second);
    auto dst = cap->files.find(to);
    if (dst != cap->files.end()) dst->second = std::move(moved);
    else cap->files.emplace(to, std::move(moved));
    src->second = std::make_unique<Overlay>();
    cap->renamed[cap->ops.size()] = std::move(*bytes);
    cap->ops.push_back(JournalOp{JournalOp::RENAME, a, 0, b});
    return true;
}

void capList(const std::string& dirIn, const std::string& pattern, std::vector<std::string>& names) {
    if (!cap) return;
    std::string dir = dirIn == "." ? std::string() : dirIn;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (dir != cap->folder) return;
    bool changed = false;
    for (const auto& [path, o] : cap->files) {
        const std::string name = nameIn(path);
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        const auto at = std::find(names.begin(), names.end(), name);
        if (o->logical >= 0 && at == names.end()) {
            names.push_back(name);
            changed = true;
        } else if (o->logical < 0 && at != names.end()) {
            names.erase(at);
        }
    }
    if (changed) std::sort(names.begin(), names.end());
}

bool capFolder(const std::string& folder) { return cap && folder == cap->folder; }

bool capNoCase(const std::string& folder, const std::string& name, std::string& found) {
    if (!capFolder(folder)) return false;
    // The folder as the store sees it: the disk as the store found it, then what the store itself
    // made or removed (its overlays; 1 there, 0 gone, -1 not touched).
    auto own = [&](const std::string& n) -> int {
        const auto it = cap->files.find(folder + n);
        if (it == cap->files.end()) return -1;
        return it->second->logical >= 0 ? 1 : 0;
    };
    // The name as spelled is one look.
    const int asSpelled = own(name);
    if (asSpelled == 1 || (asSpelled < 0 && onDisk(folder + name))) {
        found = name;
        return true;
    }
    CaseMatch m(name);
    const std::string up = upper(name);
    for (const auto& [path, o] : cap->files)
        if (o->logical >= 0 && path.size() == folder.size() + name.size() && path.compare(0, folder.size(), folder) == 0 &&
            upper(path.substr(folder.size())) == up)
            m.offer(path.substr(folder.size()));
    // The folder's kept listing, each name confirmed on the disk unless the store made or removed it.
    for (const std::string& n : keptSpellings(folder, name))
        if (n != name && own(n) < 0 && onDisk(folder + n)) m.offer(n);
    found = m.result();
    return m.found();
}

int64_t capSize(const std::string& path) { return overlay(path).logical; }

size_t capRead(const std::string& path, int, int64_t off, void* buf, size_t n) {
    Overlay& o = overlay(path);
    if (o.logical <= off) return 0;
    n = size_t(std::min<int64_t>(int64_t(n), o.logical - off));
    auto* out = static_cast<uint8_t*>(buf);
    int64_t at = off;
    size_t left = n;
    while (left > 0) {
        const int64_t p = at / PAGE, in0 = at % PAGE;
        size_t k = size_t(std::min<int64_t>(int64_t(left), PAGE - in0));
        auto it = o.pages.find(p);
        if (it != o.pages.end()) {
            std::memcpy(out, it->second.data() + in0, k);
        } else {
            // Pages the capture holds nothing of are read straight from the disk, a run at a time.
            size_t run = k;
            while (run < left && !o.pages.count((at + int64_t(run)) / PAGE))
                run += size_t(std::min<int64_t>(int64_t(left - run), PAGE));
            const int64_t onDisk = o.fd >= 0 ? std::clamp<int64_t>(o.valid - at, 0, int64_t(run)) : 0;
            size_t got = 0;
            while (got < size_t(onDisk)) {
                ssize_t r = pread(o.fd, out + got, size_t(onDisk) - got, off_t(at + int64_t(got)));
                if (r < 0 && errno == EINTR) continue;
                if (r < 0) fatal("read", path);
                if (r == 0) break;
                got += size_t(r);
            }
            std::memset(out + got, 0, run - got);
            k = run;
        }
        out += k;
        at += int64_t(k);
        left -= k;
    }
    return n;
}

std::optional<std::string> capImage(const std::string& path) {
    Overlay& o = overlay(path);
    if (o.logical < 0) return std::nullopt;
    std::string s(size_t(o.logical), '\0');
    capRead(path, -1, 0, s.data(), s.size());
    return s;
}

}  // namespace HOOK

}  // namespace PLAT
