// The marks of the files that a journal's stores write in place (Journal::lastMarks): kept after
// each store, checked against the files (Journal::firstRestored), and taken again after a writer
// other than the stores (Journal::renewMarks).
//
// The sizes the journal keeps tell a file cut since the last store; the marks tell one put back
// from an older copy of the same size or longer: a piece the last stores wrote holds again what it
// held before one of them (each piece keeps a CRC-32 of its bytes after the store and of its bytes
// before the last few stores that wrote just it). A piece holding bytes of no earlier state was not
// put back but damaged; the readers and the store checker, which read the records, tell that, and
// the marks do not stand in their way (a damaged declaration can still be deleted). A mark costs
// what the stores wrote (at most MARKS_PER_FILE pieces of at most MARK_BYTES a file), and so does
// its check: never a read of a whole file, whatever the company's age.
//
// Files that the stores of two journals write (the customers' totals: the invoices' debit, the
// receipts' credit) hold pieces of both; a store of one journal may write over a piece of the
// other's, and that piece then differs while the file is sound. The check is given the other
// journal's marks: a piece that one of them overlaps and matches was written since by that store,
// where that store came later. Each mark keeps the order of the store that left it: one more than
// the highest order any mark of the journals writing together holds (they write a file they share
// under one lock, so the later store reads the earlier one's marks), so an order is later than
// that of every mark left before it. Without the order, a piece the other journal's store wrote
// before a change would excuse a copy put back from between the two, and the change would be lost.
#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "platform/files.h"
#include "platform/journal_internal.h"

namespace PLAT {

namespace {

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The files of a folder opened for reading once each, by name (nullptr: missing).
struct OpenFiles {
    std::string folder;
    std::map<std::string, std::unique_ptr<File>> open;
    File* get(const std::string& name) {
        auto it = open.find(name);
        if (it != open.end()) return it->second.get();
        auto f = std::make_unique<File>();
        if (!f->open(folder + name, File::READ, false)) f.reset();
        return open.emplace(name, std::move(f)).first->second.get();
    }
    // The CRC-32 of [off, off + len) of the file; false when it is missing or ends before.
    bool crcOf(const std::string& name, int64_t off, int64_t len, uint32_t& crc) {
        File* f = get(name);
        if (!f || f->size() < off + len) return false;
        std::string b(size_t(len), '\0');
        if (f->readSome(off, b.data(), b.size()) != b.size()) return false;
        crc = crc32(b.data(), b.size());
        return true;
    }
};

struct Span {
    int64_t off, end;
};

// The regions one store's ops write in place into FILE, merged where they touch or overlap, each
// cut where a later op of the store cuts the file.
std::vector<Span> written(const std::vector<JournalOp>& ops, const std::string& file) {
    std::vector<Span> spans;
    for (const JournalOp& op : ops) {
        if (op.file != file) continue;
        if (op.kind == JournalOp::WRITE && !op.bytes.empty()) {
            spans.push_back({op.off, op.off + int64_t(op.bytes.size())});
        } else if (op.kind == JournalOp::CUT) {
            std::vector<Span> kept;
            for (Span s : spans)
                if (s.off < op.off) kept.push_back({s.off, std::min(s.end, op.off)});
            spans = std::move(kept);
        }
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.off < b.off; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (!merged.empty() && s.off <= merged.back().end)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }
    return merged;
}

// The files the ops write otherwise than in place (whole, removed, renamed from or to): they keep
// no marks.
std::set<std::string> notInPlace(const std::vector<JournalOp>& ops) {
    std::set<std::string> out;
    for (const JournalOp& op : ops)
        if (op.kind == JournalOp::WHOLE || op.kind == JournalOp::REMOVE || op.kind == JournalOp::RENAME) {
            out.insert(op.file);
            if (op.kind == JournalOp::RENAME) out.insert(op.bytes);
        }
    return out;
}

// MORE added to the earlier states WAS of a piece whose own CRC-32 is OWN: each once, at most
// MARK_HISTORY, never its own.
void addStates(std::vector<uint32_t>& was, uint32_t own, const std::vector<uint32_t>& more) {
    for (uint32_t c : more)
        if (was.size() < MARK_HISTORY && c != own && std::find(was.begin(), was.end(), c) == was.end()) was.push_back(c);
}

}  // namespace

std::vector<JournalMark> JRN::marksBefore(const std::string& dosFolder, const std::vector<JournalOp>& ops) {
    std::vector<JournalMark> out;
    std::set<std::string> seen;
    const std::set<std::string> whole = notInPlace(ops);
    OpenFiles disk{dosFolder, {}};
    for (const JournalOp& op : ops) {
        if (whole.count(op.file) || !seen.insert(op.file).second) continue;
        for (const Span& s : written(ops, op.file)) {
            JournalMark m{op.file, s.off, std::min(s.end - s.off, MARK_BYTES), 0, {}};
            if (disk.crcOf(op.file, m.off, m.len, m.crc)) out.push_back(m);
        }
    }
    return out;
}

namespace {

// The groups of journals writing the same files (journalsWritingTogether), by file name.
std::vector<std::vector<std::string>>& together() {
    static std::vector<std::vector<std::string>> groups;
    return groups;
}

std::string fileNameOf(const std::string& dos) {
    const size_t slash = dos.find_last_of("\\/");
    return slash == std::string::npos ? dos : dos.substr(slash + 1);
}

// The highest order the marks of the journal at DOS hold, whatever folder it was written in (a
// higher order than needed orders nothing wrongly); 0 when it is missing or does not read. A store's
// clear record follows its pending record in the file: where it does, its marks are the store's.
uint64_t highestOrder(const std::string& dos) {
    uint64_t high = 0;
    for (const JournalMark& m : JRN::settledRecord(dos).marks) high = std::max(high, m.order);
    return high;
}

}  // namespace

uint64_t JRN::orderAfter(const std::string& dos, const std::vector<JournalMark>& marks) {
    uint64_t high = 0;
    for (const JournalMark& m : marks) high = std::max(high, m.order);
    const std::string name = fileNameOf(dos), folder = dos.substr(0, dos.size() - name.size());
    for (const std::vector<std::string>& group : together()) {
        if (std::none_of(group.begin(), group.end(), [&](const std::string& g) { return sameName(g, name); })) continue;
        for (const std::string& other : group)
            if (!sameName(other, name)) high = std::max(high, highestOrder(folder + other));
    }
    return high + 1;
}

bool journalsWritingTogether(const std::vector<std::string>& journalNames) {
    together().push_back(journalNames);
    return true;
}

void JRN::keepMarks(std::vector<JournalMark>& marks, const std::string& dosFolder, const std::vector<JournalOp>& ops,
                    uint64_t order, const std::vector<JournalMark>& before) {
    // The files the store names, and those of them it writes otherwise than in place.
    std::vector<std::string> files;
    for (const JournalOp& op : ops)
        if (std::find(files.begin(), files.end(), op.file) == files.end()) files.push_back(op.file);
    const std::set<std::string> whole = notInPlace(ops);
    auto drop = [&marks](const std::string& file, auto&& which) {
        marks.erase(std::remove_if(marks.begin(), marks.end(),
                                   [&](const JournalMark& m) { return sameName(m.file, file) && which(m); }),
                    marks.end());
    };
    for (const std::string& file : whole) drop(file, [](const JournalMark&) { return true; });
    OpenFiles disk{dosFolder, {}};
    for (const std::string& file : files) {
        if (whole.count(file)) continue;
        const std::vector<Span> spans = written(ops, file);
        File* f = disk.get(file);
        const int64_t size = f ? f->size() : -1;
        // The file's pieces of the earlier stores: the newest first.
        std::vector<JournalMark> older;
        for (auto it = marks.begin(); it != marks.end();) {
            if (sameName(it->file, file)) {
                older.push_back(*it);
                it = marks.erase(it);
            } else {
                ++it;
            }
        }
        std::vector<JournalMark> fresh;
        for (const Span& s : spans) {
            if (fresh.size() == MARKS_PER_FILE) break;
            JournalMark m{file, s.off, std::min(s.end - s.off, MARK_BYTES), 0, {}, order};
            if (!disk.crcOf(file, m.off, m.len, m.crc)) continue;
            // What the piece held before this store, then before the earlier stores that wrote
            // just this piece.
            for (const JournalMark& b : before)
                if (b.file == file && b.off == m.off && b.len == m.len) addStates(m.was, m.crc, {b.crc});
            for (const JournalMark& o : older)
                if (o.off == m.off && o.len == m.len) {
                    addStates(m.was, m.crc, {o.crc});
                    addStates(m.was, m.crc, o.was);
                }
            fresh.push_back(m);
        }
        // The earlier pieces this store wrote over, or now past the file's end (cut by it), go; the
        // rest follow the new ones up to the bound.
        for (const JournalMark& m : older) {
            if (fresh.size() == MARKS_PER_FILE) break;
            if (m.off + m.len > size) continue;
            const bool over = std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return m.off < s.end && s.off < m.off + m.len; });
            if (!over) fresh.push_back(m);
        }
        marks.insert(marks.end(), fresh.begin(), fresh.end());
    }
}

namespace {

// A piece of OTHERS left by a later store than M's that overlaps M and holds its bytes: M's piece
// was written since by that journal's store. (Two marks of earlier versions, which kept no order,
// are taken as that version took them: the other's as the later.)
bool writtenSince(OpenFiles& disk, const JournalMark& m, const std::vector<JournalMark>& others) {
    return std::any_of(others.begin(), others.end(), [&](const JournalMark& o) {
        uint32_t c = 0;
        return (o.order > m.order || (o.order == 0 && m.order == 0)) && sameName(o.file, m.file) &&
               o.off < m.off + m.len && m.off < o.off + o.len && disk.crcOf(m.file, o.off, o.len, c) && c == o.crc;
    });
}

}  // namespace

JournalRestored JRN::checkMarks(const std::string& dosFolder, const std::vector<JournalMark>& marks,
                                const std::function<bool(const std::string&)>& which,
                                const std::vector<JournalMark>& others) {
    OpenFiles disk{dosFolder, {}};
    for (const JournalMark& m : marks) {
        if (which && !which(m.file)) continue;
        uint32_t crc = 0;
        if (!disk.crcOf(m.file, m.off, m.len, crc) || crc == m.crc) continue;
        if (std::find(m.was.begin(), m.was.end(), crc) == m.was.end()) continue;
        if (!writtenSince(disk, m, others)) return {m.file, m.off, m.len};
    }
    return {};
}

bool JRN::renewMarks(std::vector<JournalMark>& marks, const std::string& dosFolder, const std::vector<std::string>& files) {
    OpenFiles disk{dosFolder, {}};
    bool changed = false;
    for (auto it = marks.begin(); it != marks.end();) {
        const bool named = std::any_of(files.begin(), files.end(), [&](const std::string& f) { return sameName(f, it->file); });
        if (!named) {
            ++it;
            continue;
        }
        uint32_t crc = 0;
        if (!disk.crcOf(it->file, it->off, it->len, crc)) {
            it = marks.erase(it);
            changed = true;
            continue;
        }
        if (crc != it->crc) {
            // What the other writer wrote over is now an earlier state of the piece.
            std::vector<uint32_t> was{it->crc};
            addStates(was, crc, it->was);
            was.erase(std::remove(was.begin(), was.end(), crc), was.end());
            it->was = std::move(was);
            it->crc = crc;
            changed = true;
        }
        ++it;
    }
    return changed;
}

JournalRestored JRN::keepConverted(std::vector<JournalMark>& marks, const std::string& dosFolder,
                                   const std::vector<std::string>& files, const std::vector<JournalMark>& others) {
    OpenFiles disk{dosFolder, {}};
    JournalRestored first;
    for (JournalMark& m : marks) {
        const bool named = std::any_of(files.begin(), files.end(), [&](const std::string& f) { return sameName(f, m.file); });
        if (!named) continue;
        uint32_t crc = 0;
        // A piece now past the file's end: the sizes tell a file cut.
        if (!disk.crcOf(m.file, m.off, m.len, crc) || crc == m.crc || writtenSince(disk, m, others)) continue;
        std::vector<uint32_t> was{crc};
        for (uint32_t c : m.was)
            if (c != crc && was.size() < MARK_HISTORY) was.push_back(c);
        m.was = std::move(was);
        if (!first) first = {m.file, m.off, m.len};
    }
    return first;
}

}  // namespace PLAT
