// The state of the files a pending store was written over: taken before the store (journalBefore),
// and the files on the disk checked against it before a completion (journalFit).
//
// A stop or a power cut in a store's writes leaves each file at a size it had before, or after some
// of its ops, or on the way of an op that grows it (a write past the end, or a whole content, which
// is written in place from the file's start and then cut: any size from where the file ended to
// the content's end), and each piece of a region it writes (journalPieces: within one sector and
// wholly inside or outside every op) holding its old bytes, the bytes of one of the ops that write
// it (an op lost while a later one over the same bytes reached the disk included), or zeros where
// an op cut the file below it. A file created by the store may be missing, or of 0 bytes; a file it
// removes, there as it was, or gone. A file the store writes in place within its end may be found
// longer: another store appended to it meanwhile (a new customer), which leaves the store's pieces
// alone. Anything else was not left by this store: another store made since over its pieces
// (restored pieces of a backup), another company's files, or damage. A file the store renames is as
// one it removes: there as it was, or gone (its content, written by an earlier store, is under the
// new name); a name a file is renamed to and then written holds, once the rename is made, the
// renamed file's bytes where nothing wrote yet.
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/files.h"
#include "platform/journal_internal.h"

namespace PLAT {

namespace {

constexpr int64_t SECTOR = 512;

// The bytes [off, end) of an open file, zeros past its end (and for a missing file).
std::string bytesAt(File& f, int64_t size, int64_t off, int64_t end) {
    std::string b(size_t(end - off), '\0');
    if (f.isOpen() && off < size) f.readSome(off, b.data(), size_t(std::min(end, size) - off));
    return b;
}

// The CRC-32 of n zeros (n at most a sector: a piece is within one).
uint32_t zerosCrc(int64_t n) {
    static const std::vector<uint32_t> table = [] {
        const std::string zeros(size_t(SECTOR), '\0');
        std::vector<uint32_t> t(size_t(SECTOR) + 1);
        for (size_t k = 0; k < t.size(); ++k) t[k] = crc32(zeros.data(), k);
        return t;
    }();
    return table[size_t(std::clamp<int64_t>(n, 0, SECTOR))];
}

// The bytes of the pieces, one after the other, as the file of `size` bytes holds them (zeros past
// its end; all zeros for a file that is not open): a run of touching pieces read at once.
std::string piecesBytes(File& f, int64_t size, const std::vector<JournalPiece>& ps) {
    std::string out;
    size_t i = 0;
    while (i < ps.size()) {
        size_t j = i + 1;
        while (j < ps.size() && ps[j].off == ps[j - 1].end) ++j;
        out += bytesAt(f, size, ps[i].off, ps[j - 1].end);
        i = j;
    }
    return out;
}

// The CRC-32 of the last sector's worth of bytes before `end` (the size a file had before a store
// that grows it: what the store appends after), the pieces' bytes taken as zeros, as the file of
// `size` bytes holds them.
uint32_t tailBefore(File& f, int64_t size, int64_t end, const std::vector<JournalPiece>& ps) {
    const int64_t s = std::max<int64_t>(0, end - SECTOR);
    std::string b = bytesAt(f, size, s, end);
    for (const JournalPiece& p : ps)
        if (p.end > s && p.off < end)
            std::fill(b.begin() + (std::max(p.off, s) - s), b.begin() + (std::min(p.end, end) - s), '\0');
    return crc32(b.data(), b.size());
}

// Whether the ops write past the end of a file of `size` bytes.
bool grows(const std::vector<JournalOp>& ops, const std::string& file, int64_t size) {
    for (const JournalOp& op : ops)
        if (op.file == file && op.kind == JournalOp::WRITE && op.off + int64_t(op.bytes.size()) > size) return true;
    return false;
}

// Whether the ops only write into the file in place (no cut, no whole content, no removal).
bool inPlaceOnly(const std::vector<JournalOp>& ops, const std::string& file) {
    for (const JournalOp& op : ops)
        if (op.file == file && op.kind != JournalOp::WRITE) return false;
    return true;
}

// The first piece at or after off (pieces sorted and apart).
size_t pieceAt(const std::vector<JournalPiece>& ps, int64_t off) {
    return size_t(std::lower_bound(ps.begin(), ps.end(), off, [](const JournalPiece& p, int64_t o) { return p.off < o; }) -
                  ps.begin());
}

// The point below which an op leaves the file's bytes (a cut, a whole content, a removal at 0);
// -1 for a write.
int64_t cutPoint(const JournalOp& op) {
    switch (op.kind) {
        case JournalOp::CUT: return op.off;
        case JournalOp::WHOLE: return int64_t(op.bytes.size());
        case JournalOp::REMOVE: return 0;
        default: return -1;
    }
}

// The name a file is renamed to by the ops when a later op writes under that name (its pieces are
// then those of the new name, holding the renamed file's bytes once the rename is made); "" else.
std::string renamedInto(const std::vector<JournalOp>& ops, const std::string& file) {
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind != JournalOp::RENAME || ops[i].file != file) continue;
        for (size_t k = i + 1; k < ops.size(); ++k)
            if (ops[k].file == ops[i].bytes && (ops[k].kind == JournalOp::WRITE || ops[k].kind == JournalOp::WHOLE))
                return ops[i].bytes;
    }
    return {};
}

std::string sizeText(int64_t n) { return n < 0 ? std::string("missing") : std::to_string(n) + " bytes"; }

}  // namespace

std::vector<JournalPiece> journalPieces(const std::vector<JournalOp>& ops, const std::string& file) {
    std::vector<std::pair<int64_t, int64_t>> regions;
    std::set<int64_t> bounds;
    for (const JournalOp& op : ops) {
        if (op.file != file) continue;
        if (op.kind == JournalOp::WRITE || op.kind == JournalOp::WHOLE) {
            const int64_t off = op.kind == JournalOp::WHOLE ? 0 : op.off;
            const int64_t end = off + int64_t(op.bytes.size());
            if (end > off) regions.emplace_back(off, end);
            bounds.insert(off);
            bounds.insert(end);
        }
        if (const int64_t c = cutPoint(op); c > 0) bounds.insert(c);
    }
    std::sort(regions.begin(), regions.end());
    std::vector<JournalPiece> out;
    int64_t covered = 0;  // the end of what was split already
    for (const auto& [off0, end] : regions) {
        int64_t at = std::max(off0, covered);
        while (at < end) {
            int64_t next = std::min(end, (at / SECTOR + 1) * SECTOR);
            if (auto b = bounds.upper_bound(at); b != bounds.end() && *b < next) next = *b;
            out.push_back({at, next});
            at = next;
        }
        covered = std::max(covered, end);
    }
    return out;
}

std::vector<JournalBefore> journalBefore(const std::string& dosFolder, const std::vector<JournalOp>& ops) {
    std::vector<JournalBefore> out;
    std::set<std::string> seen;
    for (const JournalOp& first : ops) {
        if (!seen.insert(first.file).second) continue;
        JournalBefore b;
        b.file = first.file;
        File f;
        b.existed = f.open(dosFolder + first.file, File::READ, false);
        b.size = b.existed ? f.size() : 0;
        bool onlyRemoved = true;
        for (const JournalOp& op : ops)
            if (op.file == first.file && op.kind != JournalOp::REMOVE && op.kind != JournalOp::RENAME) onlyRemoved = false;
        if (onlyRemoved) {
            if (b.existed) {
                const std::string all = bytesAt(f, b.size, 0, b.size);
                b.whole = crc32(all.data(), all.size());
                // Renamed to a name the ops then write: its bytes where they write them.
                if (const std::string to = renamedInto(ops, first.file); !to.empty()) {
                    const std::vector<JournalPiece> pieces = journalPieces(ops, to);
                    const std::string old = piecesBytes(f, b.size, pieces);
                    size_t at = 0;
                    for (const JournalPiece& p : pieces) {
                        b.pieces.push_back(crc32(old.data() + at, size_t(p.end - p.off)));
                        at += size_t(p.end - p.off);
                    }
                }
            }
        } else {
            const std::vector<JournalPiece> pieces = journalPieces(ops, first.file);
            const std::string old = piecesBytes(f, b.existed ? b.size : 0, pieces);
            size_t at = 0;
            for (const JournalPiece& p : pieces) {
                b.pieces.push_back(crc32(old.data() + at, size_t(p.end - p.off)));
                at += size_t(p.end - p.off);
            }
            if (b.existed && b.size > 0 && inPlaceOnly(ops, first.file) && grows(ops, first.file, b.size))
                b.context = {tailBefore(f, b.size, b.size, pieces)};
        }
        out.push_back(std::move(b));
    }
    return out;
}

JournalFit journalFit(const std::string& dosFolder, const std::vector<JournalOp>& ops,
                      const std::vector<JournalBefore>& before, const std::map<std::string, int64_t>& sizesKnown) {
    JournalFit fit;
    fit.fits = fit.made = true;
    auto fail = [&](const std::string& file, const std::string& why) {
        if (fit.fits) fit.fault = file + ": " + why;
        fit.fits = false;
    };
    const bool stated = !before.empty() || ops.empty();
    std::set<std::string> seen;
    for (const JournalOp& first : ops) {
        if (!seen.insert(first.file).second) continue;
        const std::string& name = first.file;
        const JournalBefore* was = nullptr;
        for (const JournalBefore& b : before)
            if (b.file == name) was = &b;
        if (stated && !was) {
            fail(name, "not in the state the journal names");
            continue;
        }
        // Its ops, and a rename to its name: from then on it holds the renamed file's bytes.
        std::vector<const JournalOp*> mine;
        for (const JournalOp& op : ops)
            if (op.file == name || (op.kind == JournalOp::RENAME && op.bytes == name)) mine.push_back(&op);
        const JournalBefore* renamedIn = nullptr;
        // The sizes the file may have (when there): before, after each op, at the end of each
        // write (an earlier op lost), 0 when created or made anew; and what the whole store leaves.
        int64_t beforeSize = -2;  // -2: unknown (an older version's journal that kept none)
        if (was)
            beforeSize = was->existed ? was->size : -1;
        else
            for (const auto& [k, v] : sizesKnown)
                if (k == name) beforeSize = v;
        bool removes = false, writesIn = false;
        std::set<int64_t> sizes;
        // A write that grows the file may reach the disk in part (its first pages): any size
        // between where the file ended and the write's end.
        std::vector<std::pair<int64_t, int64_t>> growing;
        if (beforeSize >= 0) sizes.insert(beforeSize);
        if (beforeSize == -1) sizes.insert(0);
        int64_t size = beforeSize;
        for (const JournalOp* op : mine) {
            switch (op->kind) {
                case JournalOp::WRITE:
                    writesIn = true;
                    if (op->off + int64_t(op->bytes.size()) > std::max<int64_t>(size, 0))
                        growing.emplace_back(std::max<int64_t>({size, op->off, 0}), op->off + int64_t(op->bytes.size()));
                    size = std::max<int64_t>(std::max<int64_t>(size, 0), op->off + int64_t(op->bytes.size()));
                    sizes.insert(op->off + int64_t(op->bytes.size()));
                    break;
                case JournalOp::CUT:
                    writesIn = true;
                    size = op->off;
                    break;
                case JournalOp::WHOLE:
                    // Written in place from its start, then cut: stopped in the write, the file
                    // ends anywhere from where it ended to the content's end.
                    if (int64_t(op->bytes.size()) > std::max<int64_t>(size, 0))
                        growing.emplace_back(std::max<int64_t>(size, 0), int64_t(op->bytes.size()));
                    size = int64_t(op->bytes.size());
                    break;
                case JournalOp::RENAME:
                    if (op->file != name) {
                        // Renamed to this name: the renamed file's size (nothing when it was gone).
                        for (const JournalBefore& b : before)
                            if (b.file == op->file && b.existed) renamedIn = &b;
                        if (renamedIn) size = renamedIn->size;
                        break;
                    }
                    removes = true;  // its name goes: there as it was, or gone
                    size = -1;
                    break;
                case JournalOp::REMOVE:
                    removes = true;
                    size = -1;
                    break;
            }
            sizes.insert(size >= 0 ? size : 0);
        }
        const int64_t after = size;
        File f;
        const bool there = f.open(dosFolder + name, File::READ, false);
        const int64_t now = there ? f.size() : -1;
        // A file the store writes in place within its end, found longer: another store appended
        // to it since (a new customer after a receipt's posting). Its pieces tell the rest.
        const bool grownByOther = was && was->existed && now > was->size && inPlaceOnly(ops, name) &&
                                  !grows(ops, name, was->size) && !renamedIn;
        if (now != after && !grownByOther) fit.made = false;
        if (!there) {
            if (beforeSize == -1 || removes || (beforeSize == -2 && !writesIn)) continue;
            if (writesIn) {
                if (fit.missing.empty()) fit.missing = name;
                continue;
            }
            fail(name, "missing");
            continue;
        }
        const bool grown = std::any_of(growing.begin(), growing.end(), [&](const auto& g) { return now > g.first && now < g.second; });
        if (beforeSize != -2 && !sizes.count(now) && !grown && !grownByOther) {
            fail(name, sizeText(now) + ", the store leaves it " + sizeText(after) + " over " + sizeText(beforeSize));
            continue;
        }
        const std::vector<JournalPiece> pieces = journalPieces(ops, name);
        const std::string renamedTo = renamedInto(ops, name);
        const size_t piecesKept = renamedTo.empty() ? pieces.size() : journalPieces(ops, renamedTo).size();
        if ((was && !was->pieces.empty() && was->pieces.size() != piecesKept) ||
            (renamedIn && renamedIn->pieces.size() != pieces.size())) {
            fail(name, "the journal's state does not match its ops");
            continue;
        }
        if (was && pieces.empty() && removes && was->existed) {
            // A file the store only removes: there as it was.
            const std::string all = bytesAt(f, now, 0, now);
            if (now != was->size || crc32(all.data(), all.size()) != was->whole) fail(name, "changed since");
            else fit.made = false;
            continue;
        }
        if (was && was->context.size() == 1 && tailBefore(f, now, was->size, pieces) != was->context[0])
            fit.contextChanged = true;
        // Each piece as the ops leave it: the op that writes it last (-1 none, -2 a cut after it:
        // zeros), whether a cut reaches it at some point, and whether it holds some op's bytes now.
        const std::string disk = piecesBytes(f, now, pieces);
        std::vector<size_t> at(pieces.size() + 1, 0);
        for (size_t i = 0; i < pieces.size(); ++i) at[i + 1] = at[i] + size_t(pieces[i].end - pieces[i].off);
        std::vector<const char*> last(pieces.size(), nullptr);
        std::vector<char> lastZero(pieces.size(), 0), zeroed(pieces.size(), 0), byOp(pieces.size(), 0);
        for (const JournalOp* op : mine) {
            if (op->kind == JournalOp::WRITE || op->kind == JournalOp::WHOLE) {
                const int64_t off = op->kind == JournalOp::WHOLE ? 0 : op->off;
                const int64_t end = off + int64_t(op->bytes.size());
                for (size_t i = pieceAt(pieces, off); i < pieces.size() && pieces[i].end <= end; ++i) {
                    const char* w = op->bytes.data() + (pieces[i].off - off);
                    last[i] = w;
                    lastZero[i] = 0;
                    // A piece that the file's end cuts (a write that reached the disk in part) is
                    // compared on the part that is there.
                    const size_t in = size_t(std::clamp<int64_t>(now - pieces[i].off, 0, pieces[i].end - pieces[i].off));
                    if (!byOp[i] && disk.compare(at[i], in, w, in) == 0) byOp[i] = 1;
                }
            }
            if (const int64_t c = cutPoint(*op); c >= 0)
                for (size_t i = pieceAt(pieces, c); i < pieces.size(); ++i) zeroed[i] = lastZero[i] = 1;
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            const JournalPiece& p = pieces[i];
            const size_t len = at[i + 1] - at[i];
            const char* here = disk.data() + at[i];
            const uint32_t got = crc32(here, len);
            const size_t in = size_t(std::clamp<int64_t>(now - p.off, 0, p.end - p.off));
            const bool endCuts = in < len;
            const bool pastOldEnd = beforeSize == -1 || (beforeSize >= 0 && p.off >= beforeSize);
            const bool isZero = got == zerosCrc(int64_t(len));
            const bool old = (was && !was->pieces.empty() && got == was->pieces[i]) || (renamedIn && got == renamedIn->pieces[i]);
            const bool isFinal = lastZero[i] ? isZero : last[i] && std::memcmp(here, last[i], len) == 0;
            const bool oldIsFinal = was && !was->pieces.empty() &&
                                    (lastZero[i] ? was->pieces[i] == zerosCrc(int64_t(len))
                                                 : last[i] && crc32(last[i], len) == was->pieces[i]);
            if (!isFinal) fit.made = false;
            if (isFinal && !oldIsFinal && (stated || !old)) fit.anyNew = true;
            bool zerosThere = false;
            if (endCuts) zerosThere = std::all_of(here, here + in, [](char c) { return c == 0; });
            if (stated && !(old || byOp[i] || ((zeroed[i] || (endCuts && pastOldEnd)) && (isZero || zerosThere)))) {
                fail(name, "bytes " + std::to_string(p.off) + " to " + std::to_string(p.end) +
                               " hold neither what they held before the store nor what it writes");
                break;
            }
        }
    }
    // An older version's journal names no state: it fits where the sizes do (checked above), and
    // shows its store made only when the whole of it is in the files.
    if (!stated) fit.anyNew = fit.made;
    return fit;
}

}  // namespace PLAT
