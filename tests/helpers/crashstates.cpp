/*
 * Builds folder images, which are maps from path to bytes, from the disk and from recorded file
 * events, and lists the images that a stop or power cut could leave. Every key passes through
 * norm, so snapshots, events and restores name the same file the same way. applyOne replays one
 * event into an image. forEachState replays each prefix of the events, and at each flush boundary
 * it also drops or tears unflushed data writes. It removes duplicate images with a 64-bit FNV-1a
 * hash before handing each one on. wholeOneOf then judges a recovered image against the old and
 * the new image.
 */
#include "helpers/crashstates.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace CRASH {

namespace fs = std::filesystem;

namespace {

// Strips leading "./", collapses doubled slashes and drops "/./" segments, repeating each step
// until none is left. For example, "./a//./b" becomes "a//./b", then "a/./b", then "a/b". It does
// not resolve "..".
std::string norm(std::string p) {
    while (p.rfind("./", 0) == 0) p.erase(0, 2);
    for (size_t i; (i = p.find("//")) != std::string::npos;) p.erase(i, 1);
    for (size_t i; (i = p.find("/./")) != std::string::npos;) p.erase(i, 2);
    return p;
}

// The trailing slash stops "data" from matching "database/x". An empty dir stays empty, and every
// path then counts as under it.
bool under(const std::string& path, const std::string& dir) {
    const std::string d = norm(dir.empty() || dir.back() == '/' ? dir : dir + "/");
    return norm(path).rfind(d, 0) == 0;
}

std::string base(const std::string& p) {
    const size_t s = p.find_last_of('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

// A pattern ending in '*' is a case-insensitive prefix match on the base name: "TJOURNAL*" matches
// "tjournal.bak", and a lone "*" matches every name.
bool ignored(const std::string& path, const std::set<std::string>& ignore) {
    const std::string b = base(path);
    for (const std::string& i : ignore) {
        if (!i.empty() && i.back() == '*') {
            if (b.size() >= i.size() - 1 && strncasecmp(b.c_str(), i.c_str(), i.size() - 1) == 0) return true;
        } else if (strcasecmp(b.c_str(), i.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// LIMIT caps how many of a write's bytes land, which is how a torn write is modelled. A write past
// the file's end leaves zeros in the gap: writing 100 bytes at offset 1000 into a 500-byte file
// gives 1100 bytes, with 500..999 zero. CREATE keeps any existing content. RENAME and LINK of a
// missing source do nothing. FLUSH events do not change the image.
void applyOne(Folder& f, const PLAT::FileEvent& e, size_t limit) {
    const std::string p = norm(e.path);
    switch (e.kind) {
        case PLAT::FileEvent::WRITE: {
            std::string& s = f[p];
            const size_t n = std::min(limit, e.bytes.size());
            if (s.size() < size_t(e.off) + n) s.resize(size_t(e.off) + n, '\0');
            std::copy(e.bytes.begin(), e.bytes.begin() + std::ptrdiff_t(n), s.begin() + e.off);
            break;
        }
        case PLAT::FileEvent::CUT: f[p].resize(size_t(e.off), '\0'); break;
        case PLAT::FileEvent::CREATE: f.try_emplace(p); break;
        case PLAT::FileEvent::REMOVE: f.erase(p); break;
        case PLAT::FileEvent::RENAME: {
            auto it = f.find(p);
            if (it != f.end()) {
                std::string bytes = std::move(it->second);
                f.erase(it);
                f[norm(e.path2)] = std::move(bytes);
            }
            break;
        }
        case PLAT::FileEvent::LINK: {
            auto it = f.find(p);
            if (it != f.end()) f[norm(e.path2)] = it->second;
            break;
        }
        case PLAT::FileEvent::FLUSH:
        case PLAT::FileEvent::FLUSHDIR: break;
    }
}

// Only writes and cuts can be lost to a power cut; the other events are taken as made in order.
bool isData(const PLAT::FileEvent& e) { return e.kind == PLAT::FileEvent::WRITE || e.kind == PLAT::FileEvent::CUT; }

}  // namespace

// Counts the span from the first sector to the last sector touched. 30 bytes at 500 gives 529/512
// − 500/512 + 1 = 2 sectors, and 512 bytes at 512 gives 1.
size_t sectorsOf(int64_t off, size_t n) {
    if (n == 0) return 0;
    return size_t((off + int64_t(n) - 1) / 512 - off / 512 + 1);
}

// Bit k of SECTORS selects the write's k-th sector, clipped to the write's own bytes. For 30 bytes
// at 500 with mask 2, only bytes 12..29 land at 512..529, and 500..511 keep their old content.
void writeSectors(std::string& file, int64_t off, const std::string& bytes, uint64_t sectors) {
    const int64_t first = off / 512;
    for (size_t k = 0; k < sectorsOf(off, bytes.size()); ++k) {
        if (k >= 64 || !(sectors & (uint64_t(1) << k))) continue;
        const int64_t from = std::max<int64_t>(off, (first + int64_t(k)) * 512);
        const int64_t to = std::min<int64_t>(off + int64_t(bytes.size()), (first + int64_t(k) + 1) * 512);
        // The file grows only up to the end of a sector actually written, so a skipped last sector
        // does not lengthen it.
        if (int64_t(file.size()) < to) file.resize(size_t(to), '\0');
        std::copy(bytes.begin() + (from - off), bytes.begin() + (to - off), file.begin() + from);
    }
}

// NAMES is captured by value, so the predicate outlives the caller's set. An offset of 0 is
// excluded, which leaves out the first-sector write of a pending record.
Sectored journalClears(const std::set<std::string>& names) {
    return [names](const PLAT::FileEvent& e) {
        return e.kind == PLAT::FileEvent::WRITE && e.off > 0 && ignored(e.path, names);
    };
}

// Pairs a write at 512 with the next taken write when that is a 512-byte write at 0 to the same
// path. For example, 1536 bytes at 512 followed by 512 bytes at 0 give one 2048-byte record, first
// sector first. Adjacency is judged among the taken writes only.
std::vector<std::string> journalRecords(const std::vector<PLAT::FileEvent>& events,
                                        const std::function<bool(const PLAT::FileEvent&)>& takes) {
    std::vector<const PLAT::FileEvent*> writes;
    for (const PLAT::FileEvent& e : events)
        if (e.kind == PLAT::FileEvent::WRITE && takes(e)) writes.push_back(&e);
    std::vector<std::string> out;
    for (size_t i = 0; i < writes.size(); ++i) {
        if (writes[i]->off == 512 && i + 1 < writes.size() && writes[i + 1]->off == 0 && writes[i + 1]->bytes.size() == 512 &&
            writes[i + 1]->path == writes[i]->path) {
            out.push_back(writes[i + 1]->bytes + writes[i]->bytes);
            ++i;
        } else {
            out.push_back(writes[i]->bytes);
        }
    }
    return out;
}

// A missing dir gives an empty image rather than an error.
Folder snapshot(const std::string& dir) {
    Folder f;
    if (!fs::exists(dir)) return f;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        f[norm(e.path().string())] = ss.str();
    }
    return f;
}

// Removes extra files first and then rewrites every file of f that lies under dir. Directories
// that end up empty are left in place. A failed write throws.
void restore(const std::string& dir, const Folder& f) {
    if (fs::exists(dir)) {
        std::vector<fs::path> gone;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && !f.count(norm(e.path().string()))) gone.push_back(e.path());
        for (const auto& p : gone) fs::remove(p);
    }
    for (const auto& [p, bytes] : f) {
        if (!under(p, dir)) continue;
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("restore " + p);
    }
}

void applyEvents(Folder& f, const std::vector<PLAT::FileEvent>& events, const std::string& dir) {
    for (const auto& e : events)
        if (under(e.path, dir)) applyOne(f, e, e.bytes.size());
}

// Gathers the images from forEachState, in its order and with its duplicates already removed.
std::vector<State> states(const Folder& before, const std::vector<PLAT::FileEvent>& all, const std::string& dir,
                          const Sectored& sectored) {
    std::vector<State> out;
    forEachState(before, all, dir, [&](const State& s) { out.push_back(s); }, sectored);
    return out;
}

size_t forEachState(const Folder& before, const std::vector<PLAT::FileEvent>& all, const std::string& dir,
                    const std::function<void(const State&)>& fn, const Sectored& sectored) {
    std::vector<PLAT::FileEvent> ev;
    for (const auto& e : all)
        if (under(e.path, dir)) ev.push_back(e);
    std::set<uint64_t> seen;
    size_t count = 0;
    auto add = [&](std::string how, Folder f) {
        // This is the FNV-1a offset basis. Each path is hashed with its terminating NUL and its
        // length before its bytes, so the boundaries between paths and contents can't shift. The
        // map's sorted order makes the hash depend only on the contents.
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* p, size_t n) {
            const auto* c = static_cast<const unsigned char*>(p);
            for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
        };
        for (const auto& [p, b] : f) {
            const uint64_t n = b.size();
            mix(p.data(), p.size() + 1);
            mix(&n, sizeof n);
            mix(b.data(), b.size());
        }
        // A repeated image is skipped before fn, so neither fn nor count sees it twice.
        if (!seen.insert(h).second) return;
        ++count;
        fn(State{std::move(how), std::move(f)});
    };
    // The image after the first k events, some unflushed data events dropped and one maybe torn
    // (at tornAt bytes, or over the sectors `mask` names when it is not 0).
    auto build = [&](size_t k, const std::set<size_t>& lost, size_t torn, size_t tornAt, uint64_t mask = 0) {
        // The torn event goes through writeSectors when a mask is given, and otherwise through
        // applyOne cut to tornAt bytes. Lost events are skipped entirely.
        Folder f = before;
        for (size_t i = 0; i < k; ++i) {
            if (lost.count(i)) continue;
            if (i == torn && mask != 0)
                writeSectors(f[norm(ev[i].path)], ev[i].off, ev[i].bytes, mask);
            else
                applyOne(f, ev[i], i == torn ? tornAt : ev[i].bytes.size());
        }
        return f;
    };
    // size_t(-1) never equals an event index, so passing it tears nothing.
    const size_t NONE = size_t(-1);
    for (size_t k = 0; k <= ev.size(); ++k) {
        add("stop after " + std::to_string(k), build(k, {}, NONE, 0));
        // At a boundary, ev[k] is the flush itself and is not yet applied, so the writes before it
        // may still be lost.
        const bool boundary = k == ev.size() || ev[k].kind == PLAT::FileEvent::FLUSH ||
                              ev[k].kind == PLAT::FileEvent::FLUSHDIR;
        if (!boundary) continue;
        // The data events of the prefix not followed (within it) by a flush of their file.
        std::vector<size_t> open;
        // Only a FLUSH of the same normalized path counts, not FLUSHDIR. With events "write a,
        // flush a, write a, flush a", k=1 leaves {0} open and k=3 leaves {2}.
        for (size_t i = 0; i < k; ++i) {
            if (!isData(ev[i])) continue;
            bool flushed = false;
            for (size_t j = i + 1; j < k && !flushed; ++j)
                flushed = ev[j].kind == PLAT::FileEvent::FLUSH && norm(ev[j].path) == norm(ev[i].path);
            if (!flushed) open.push_back(i);
        }
        // With nothing unflushed, the prefix image added above is the only state.
        if (open.empty()) continue;
        const std::string at = "cut at " + std::to_string(k);
        auto named = [&](const std::set<size_t>& lost) {
            std::string s = at + " losing {";
            for (size_t i : lost) s += std::to_string(i) + ",";
            return s + "}";
        };
        for (size_t i : open) add(named({i}), build(k, {i}, NONE, 0));
        const std::set<size_t> every(open.begin(), open.end());
        add(named(every), build(k, every, NONE, 0));
        // With at most 8 open writes, the 1u << 8 masks fit. The single and all-lost cases found
        // again here are dropped by the hash.
        if (open.size() <= 8)
            for (uint32_t m = 1; m < (1u << open.size()); ++m) {
                std::set<size_t> lost;
                for (size_t b = 0; b < open.size(); ++b)
                    if (m & (1u << b)) lost.insert(open[b]);
                add(named(lost), build(k, lost, NONE, 0));
            }
        // Tears at every multiple of 4096 below the size, so a 10000-byte write tears at 4096 and
        // at 8192.
        for (size_t i : open)
            if (ev[i].kind == PLAT::FileEvent::WRITE)
                for (size_t t = 4096; t < ev[i].bytes.size(); t += 4096)
                    add(at + " tearing " + std::to_string(i) + " at " + std::to_string(t), build(k, {}, i, t));
        for (size_t i : open) {
            if (!sectored || ev[i].kind != PLAT::FileEvent::WRITE || !sectored(ev[i])) continue;
            const size_t n = sectorsOf(ev[i].off, ev[i].bytes.size());
            // Masks 0 and all are left out, because they equal the write dropped and the write
            // whole. Three sectors give masks 1..6, and twelve give 4094.
            const uint64_t all = n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
            std::vector<uint64_t> masks;
            if (n <= 12) {
                for (uint64_t m = 1; m < all; ++m) masks.push_back(m);
            } else {
                for (size_t b = 0; b < n && b < 64; ++b) {
                    masks.push_back(uint64_t(1) << b);
                    masks.push_back(all & ~(uint64_t(1) << b));
                }
            }
            for (uint64_t m : masks)
                add(at + " tearing " + std::to_string(i) + " over sectors " + std::to_string(m), build(k, {}, i, 0, m));
        }
    }
    return count;
}

// Each side is compared in two passes: files of got that are absent or different in want, then
// files of want absent from got. Ignored names are skipped in both passes. WHY is set only when
// neither side matches.
bool wholeOneOf(const Folder& got, const Folder& a, const Folder& b, const std::set<std::string>& ignore,
                std::string* why) {
    auto differ = [&](const Folder& want) -> std::string {
        for (const auto& [p, bytes] : got) {
            if (ignored(p, ignore)) continue;
            auto it = want.find(p);
            if (it == want.end()) return p + " should not exist";
            if (it->second != bytes) {
                // Stops at the first unequal byte, or at the shorter length when one file is a
                // prefix of the other.
                size_t i = 0;
                while (i < bytes.size() && i < it->second.size() && bytes[i] == it->second[i]) ++i;
                return p + " differs at byte " + std::to_string(i) + " (size " + std::to_string(bytes.size()) +
                       ", expected " + std::to_string(it->second.size()) + ")";
            }
        }
        for (const auto& [p, bytes] : want)
            if (!ignored(p, ignore) && !got.count(p)) return p + " is missing";
        return {};
    };
    const std::string da = differ(a);
    if (da.empty()) return true;
    const std::string db = differ(b);
    if (db.empty()) return true;
    if (why) *why = "against the old state: " + da + "; against the new state: " + db;
    return false;
}

}  // namespace CRASH
