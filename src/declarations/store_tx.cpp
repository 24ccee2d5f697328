// A planned update over the store files: cached pages, the planned writes seen by later reads, and
// the commit that makes the writes all or nothing.
#include "declarations/store_tx.h"

#include <algorithm>
#include <cstring>

#include "declarations/store.h"
#include "declarations/store_journal.h"
#include "platform/journal.h"

namespace STORE {

std::string withSlash(const std::string& dir) {
    if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir;
    return dir + "\\";
}

namespace {

// The images the updates of the open group have kept, by file (see Tx::image).
struct Kept {
    std::string img;
    uint64_t gen = 0;
};
struct GroupImages {
    uint64_t group = 0;
    std::map<std::string, Kept> files;
};
GroupImages& groupImages() {
    static GroupImages g;
    return g;
}

uint64_t nextGeneration() {
    static uint64_t g = 0;
    return ++g;
}

// Buffers of images no update holds any more, kept with their size for the next image: an index
// is read whole into memory the buffer already has, not into fresh memory filled with zeros first.
std::vector<std::string>& spareImages() {
    static std::vector<std::string> spare;
    return spare;
}

}  // namespace

Tx::~Tx() {
    // An update of a group that committed (or only read) hands its images on to the next ones;
    // one refused leaves its buffers to be read into again.
    GroupImages& g = groupImages();
    const bool handOn = log.empty() && g.group != 0 && g.group == JOURNAL::groupSerial();
    std::vector<std::string>& spare = spareImages();
    for (auto& x : files) {
        if (handOn && x->hasImg && int64_t(x->img.size()) == x->logical)
            g.files[x->name] = Kept{std::move(x->img), x->gen};
        else if (!x->img.empty() && spare.size() < 4)
            spare.push_back(std::move(x->img));
    }
}

int Tx::open(const std::string& nm, bool write) {
    std::string path = dir + nm;
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i]->name == path) {
            if (write && !writable[i]) {
                if (!files[i]->file.open(path, PLAT::File::READWRITE, false)) throw Damaged{path, "missing", true};
                writable[i] = true;
            }
            return int(i);
        }
    auto x = std::make_unique<F>();
    x->name = path;
    if (!x->file.open(path, write ? PLAT::File::READWRITE : PLAT::File::READ, false)) throw Damaged{path, "missing", true};
    x->disk = x->logical = x->file.size();
    const std::string& resolved = x->file.path();
    const size_t slash = resolved.find_last_of('/');
    x->base = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    GroupImages& g = groupImages();
    const uint64_t group = JOURNAL::groupSerial();
    if (g.group != group) {
        // Another group (or none): what the last one kept is only memory to read into.
        for (auto& [name, kept] : g.files)
            if (spareImages().size() < 4) spareImages().push_back(std::move(kept.img));
        g = GroupImages{group, {}};
    }
    if (group != 0) {
        auto it = g.files.find(path);
        if (it != g.files.end()) {
            // Taken over only when it is the file as the group holds it now.
            if (int64_t(it->second.img.size()) == x->logical) {
                x->img = std::move(it->second.img);
                x->gen = it->second.gen;
                x->hasImg = true;
            }
            g.files.erase(it);
        }
    }
    files.push_back(std::move(x));
    writable.push_back(write);
    return int(files.size() - 1);
}

std::vector<uint8_t>& Tx::page(F& x, int64_t p) {
    auto it = x.pages.find(p);
    if (it != x.pages.end()) return it->second;
    std::vector<uint8_t> buf(size_t(PAGE), 0);
    if (p * PAGE < x.disk) x.file.readSome(p * PAGE, buf.data(), size_t(std::min(PAGE, x.disk - p * PAGE)));
    return x.pages.emplace(p, std::move(buf)).first->second;
}

void Tx::read(int f, int64_t off, void* buf, size_t n) {
    if (!inside(f, off, n)) damaged(f, "read past the end at " + std::to_string(off));
    F& x = *files[size_t(f)];
    auto* out = static_cast<uint8_t*>(buf);
    if (x.hasImg) {
        std::memcpy(out, x.img.data() + off, n);
        return;
    }
    while (n > 0) {
        int64_t p = off / PAGE, in = off % PAGE;
        size_t k = size_t(std::min<int64_t>(int64_t(n), PAGE - in));
        std::memcpy(out, page(x, p).data() + in, k);
        out += k;
        off += int64_t(k);
        n -= k;
    }
}

const std::string& Tx::image(int f) {
    F& x = *files[size_t(f)];
    if (x.hasImg) return x.img;
    std::string& out = x.img;
    std::vector<std::string>& spare = spareImages();
    if (out.empty() && !spare.empty()) {
        out = std::move(spare.back());
        spare.pop_back();
    }
    out.resize(size_t(x.logical));
    const size_t got = x.file.readSome(0, out.data(), size_t(std::min(x.disk, x.logical)));
    std::fill(out.begin() + std::ptrdiff_t(got), out.end(), '\0');
    for (const auto& [p, bytes] : x.pages) {
        const int64_t at = p * PAGE;
        if (at < x.logical) std::memcpy(out.data() + at, bytes.data(), size_t(std::min(PAGE, x.logical - at)));
    }
    x.hasImg = true;
    x.gen = nextGeneration();
    return out;
}

void Tx::write(int f, int64_t off, const void* buf, size_t n) {
    F& x = *files[size_t(f)];
    const auto* in = static_cast<const uint8_t*>(buf);
    log.push_back(W{f, off, std::vector<uint8_t>(in, in + n)});
    int64_t o = off;
    size_t left = n;
    while (left > 0) {
        int64_t p = o / PAGE, at = o % PAGE;
        size_t k = size_t(std::min<int64_t>(int64_t(left), PAGE - at));
        std::memcpy(page(x, p).data() + at, in, k);
        in += k;
        o += int64_t(k);
        left -= k;
    }
    x.logical = std::max(x.logical, off + int64_t(n));
    if (x.hasImg) {
        if (off + int64_t(n) > int64_t(x.img.size())) x.img.resize(size_t(off) + n, '\0');
        std::memcpy(x.img.data() + off, buf, n);
        x.gen = nextGeneration();
    }
}

void Tx::truncate(int f, int64_t n) {
    F& x = *files[size_t(f)];
    log.push_back(W{f, n, {}, true});
    for (auto it = x.pages.begin(); it != x.pages.end();) {
        int64_t start = it->first * PAGE;
        if (start >= n) {
            it = x.pages.erase(it);
            continue;
        }
        if (start + PAGE > n) std::fill(it->second.begin() + (n - start), it->second.end(), 0);
        ++it;
    }
    x.logical = n;
    x.disk = std::min(x.disk, n);
    if (x.hasImg) {
        x.img.resize(size_t(n), '\0');
        x.gen = nextGeneration();
    }
}

void Tx::commit(const std::string& what) {
    if (log.empty()) return;
    if (JOURNAL::grouped()) {
        // Held by the group's capture until the group ends.
        for (const W& w : log) {
            F& x = *files[size_t(w.f)];
            if (w.cut)
                x.file.truncate(w.off);
            else
                x.file.writeAt(w.off, w.bytes.data(), w.bytes.size());
        }
        log.clear();  // the images this update kept go to the group's next ones (~Tx)
        return;
    }
    std::vector<PLAT::JournalOp> ops;
    ops.reserve(log.size());
    for (W& w : log) {
        PLAT::JournalOp op;
        op.kind = w.cut ? PLAT::JournalOp::CUT : PLAT::JournalOp::WRITE;
        op.file = files[size_t(w.f)]->base;
        op.off = w.off;
        op.bytes.assign(w.bytes.begin(), w.bytes.end());
        ops.push_back(std::move(op));
    }
    log.clear();
    JOURNAL::commit(dir, ops, what);
}

}  // namespace STORE
