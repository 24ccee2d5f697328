// The journal of all-or-nothing stores: commit, read, completion and setting aside, and the making
// of a store's ops on the disk. The record's bytes are in journal_record.cpp, the count file in
// journal_count.cpp, the capture of writes in journal_capture.cpp, the test modes (recorded file
// events, the kill after n writes) in journal_testmodes.cpp.
#include "platform/journal.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "platform/fatal.h"
#include "platform/filehooks.h"
#include "platform/files.h"
#include "platform/journal_internal.h"
#include "platform/syncall.h"

namespace PLAT {

void JRN::syncData(int fd, const std::string& path) {
    if (fdatasync(fd) != 0) fatal("sync", path);
    HOOK::record(FileEvent::FLUSH, path);
}

void JRN::syncFolder(const std::string& dir) {
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) fatal("open folder", dir);
    if (fsync(dfd) != 0) fatal("sync", dir);
    ::close(dfd);
    HOOK::record(FileEvent::FLUSHDIR, dir);
}

using namespace JRN;

// The record at AT of the journal file F: its head and the body its length gives (bytes after it,
// left from a longer record, are not read). A length beyond the file reads what is there, which
// fails the check.
std::string JRN::recordAt(File& f, int64_t at) {
    std::string b(HEAD, '\0');
    b.resize(f.readSome(at, b.data(), HEAD));
    if (b.size() < HEAD || b.compare(0, 4, "KVXJ") != 0) return b;
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(b[5 + size_t(i)])) << (8 * i);
    const int64_t size = f.size();
    const size_t want = size_t(std::min<int64_t>(int64_t(len), std::max<int64_t>(0, size - at - int64_t(HEAD))));
    b.resize(HEAD + want);
    b.resize(HEAD + f.readSome(at + int64_t(HEAD), b.data() + HEAD, want));
    return b;
}

namespace {

// The first bytes of the journal at DOS: as many as a record of this version's form holds in its
// first part (fewer at the file's end; "" when it is missing).
std::string firstBytes(const std::string& dos) {
    File f;
    if (!f.open(dos, File::READ, false)) return {};
    std::string b(FIRST_SIZE, '\0');
    b.resize(f.readSome(0, b.data(), FIRST_SIZE));
    return b;
}

// The journal's record (the one at its start); "" when the file is missing.
std::string readRecord(const std::string& dos) {
    File f;
    if (!f.open(dos, File::READ, false)) return {};
    return recordAt(f, 0);
}

// The journal as its last store left it. A store's pending record stays at the journal's start once
// the store is made and counted: its clear record is written after it, in place and not waited for
// (see Journal::commit). RECORD is the record at the start and CLEAR, where one follows a pending
// record and names the store of its binding (the same folder, its count + 1), that clear record:
// the journal is clear, and the clear record holds what the store left. END: where the records
// read end.
//
// Only the pending record's head and binding are read to judge the clear record after it (its ops'
// bytes are passed over, see bindingOffset): the clear record follows a store counted and made, and
// whatever became of the pending record's other bytes since, nothing of it is to be made again. (A
// pending record written again at the start over an earlier one of the same length names the count
// the clear record after it names, never the one before: its store is judged in full.) Where no
// such clear record follows, the pending record is read and checked whole.
struct Settled {
    JournalRecord record;
    bool clearAfter = false;
    int64_t end = 0;
    // The journal does not begin as a record of this layout, and its first byte is 0: an older
    // version's clear journal, read CLEAR here; Journal::read asks the count file whether it is one.
    bool olderForm = false;
};

// The binding's offset found last in each journal file, by the file and the pending record's head
// (its length and its CRC-32 over the whole record): a pending record read again is walked once.
// The binding's bytes are read from the disk every time.
std::optional<int64_t> knownBinding(File& f, const std::string& head) {
    static std::map<std::string, std::pair<std::string, int64_t>> known;
    const auto it = known.find(f.path());
    if (it != known.end() && it->second.first == head) return it->second.second;
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(head[5 + size_t(i)])) << (8 * i);
    const std::optional<int64_t> at =
        bindingOffset([&](int64_t off, char* buf, size_t n) { return f.readSome(off, buf, n); }, len);
    if (at) known[f.path()] = {head, *at};
    return at;
}

Settled settled(const std::string& dos) {
    Settled s;
    File f;
    if (!f.open(dos, File::READ, false)) return s;
    std::string head(FIRST_SIZE, '\0');
    head.resize(f.readSome(0, head.data(), FIRST_SIZE));
    const std::optional<FirstPart> fp = firstPart(head);
    if (head.size() > HEAD) head.resize(HEAD);
    // A head whose magic or state a byte of damage changed still tells where its binding and the
    // clear record after it stand: the store they name was counted, whatever else became of it.
    // A record of this version's form tells it in its first part, where that holds its check (the
    // rest of the record may hold anything since: a later store's pending record stopped before
    // its first sector was written, damage); its first part damaged, it tells nothing.
    if (head.size() == HEAD && headLike(head) && head[4] != 0 && (!fp || fp->sound)) {
        uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(head[5 + size_t(i)])) << (8 * i);
        const int64_t after = int64_t(HEAD) + int64_t(len);
        std::string binding(BIND_SIZE, '\0');
        const std::optional<int64_t> at = fp ? std::optional<int64_t>(int64_t(HEAD)) : knownBinding(f, head);
        if (at && *at + int64_t(BIND_SIZE) <= after &&
            f.readSome(*at, binding.data(), BIND_SIZE) == BIND_SIZE && binding.compare(0, 4, "KVXB") == 0) {
            uint64_t count = 0;
            for (size_t i = 0; i < 8; ++i) count |= uint64_t(uint8_t(binding[4 + ID_SIZE + i])) << (8 * i);
            const std::string next = recordAt(f, after);
            JournalRecord clear = decodeJournal(next);
            if (clear.state == Journal::State::CLEAR && clear.bound && clear.folderId == binding.substr(4, ID_SIZE) &&
                clear.storeCount == count + 1) {
                s.record = std::move(clear);
                s.clearAfter = true;
                s.end = after + int64_t(next.size());
                return s;
            }
        }
    }
    const std::string first = recordAt(f, 0);
    s.record = decodeJournal(first);
    s.end = int64_t(first.size());
    s.olderForm = !first.empty() && first[0] == 0 && !headLike(first);
    if (s.record.state != Journal::State::PENDING || !s.record.bound) return s;
    const std::string next = recordAt(f, int64_t(first.size()));
    JournalRecord clear = decodeJournal(next);
    if (clear.state != Journal::State::CLEAR || !clear.bound || clear.folderId != s.record.folderId ||
        clear.storeCount != s.record.storeCount + 1)
        return s;
    s.record = std::move(clear);
    s.clearAfter = true;
    s.end += int64_t(next.size());
    return s;
}

}  // namespace

JournalRecord JRN::settledRecord(const std::string& dos) { return settled(dos).record; }

namespace {

// A bound pending record whose store the count file K tells made and counted (its clear record
// lost, or not yet written).
bool countedBy(const JournalRecord& r, const Count& k) {
    return r.state == Journal::State::PENDING && r.bound && k.state == Count::OK && k.c.folderId == r.folderId &&
           k.c.storeCount == r.storeCount + 1;
}

std::string folderOf(const std::string& resolved) {
    const size_t slash = resolved.find_last_of('/');
    return slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
}

// The file a clear record is written to before it is renamed over the journal at DOS: the journal's
// name with the extension ".CLR" (a DOS path).
std::string asideOf(const std::string& dos) {
    const size_t slash = dos.find_last_of("\\/");
    const size_t dot = dos.find_last_of('.');
    const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? dos : dos.substr(0, dot);
    return stem + ".CLR";
}


// Writes a store's pending record at the start of the journal file, flushed, its first sector
// last: all but that sector written and flushed, then that sector, flushed (the folder too when the
// journal file is new). A power cut before the first flush ends leaves the journal's first sector
// as the last store left it, which tells that store finished by the count file as it stands (see
// tellsFinished): the sectors of the new record found behind it wrote nothing, and the store was
// not made. Once the first sector is on the disk, the record is whole there: a record that then
// fails its check was damaged after its flush, its store perhaps half made, and is never taken for
// one not made. A record of one sector is written at once.
void writePending(const std::string& path, const std::string& rec) {
    constexpr size_t SECTOR = 512;
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    File f(path, File::READWRITE_CREATE);
    if (rec.size() > SECTOR) {
        f.writeAt(int64_t(SECTOR), rec.data() + SECTOR, rec.size() - SECTOR);
        syncData(f.handle(), path);
    }
    f.writeAt(0, rec.data(), std::min(rec.size(), SECTOR));
    syncData(f.handle(), path);
    f.close();
    if (!existed) syncFolder(folderOf(path));
}

// Whether the first sector of the journal at DOS tells, by itself, that the last store the count
// file COUNT counts finished: a pending record of this version's form whose first part holds its
// check and names the store before the count (the count moved on past it), or a clear record whose
// binding, at its start, names the count. Whatever a later pending record stopped before its first
// sector was written left behind that sector, the journal still reads clear.
bool tellsFinished(const std::string& dos, const JournalCount& count) {
    const std::string b = firstBytes(dos);
    if (const std::optional<FirstPart> fp = firstPart(b))
        return fp->sound && fp->folderId == count.folderId && fp->storeCount + 1 == count.storeCount;
    if (b.size() < HEAD + BIND_SIZE || b.compare(0, 4, "KVXJ") != 0 || b[4] != 0 || b.compare(HEAD, 4, CLEAR_TAG) != 0)
        return false;
    uint64_t n = 0;
    for (size_t i = 0; i < 8; ++i) n |= uint64_t(uint8_t(b[HEAD + 4 + ID_SIZE + i])) << (8 * i);
    return b.compare(HEAD + 4, ID_SIZE, count.folderId) == 0 && n == count.storeCount;
}

// Puts a clear record in place of the journal at DOS whole, flushed: written to the file of the
// journal's name with the extension ".CLR" beside it, flushed, and renamed over it, the folder
// flushed. For a clear record that no store precedes (marks taken again, an older version's journal
// completed): written in place over the journal, a power cut could leave some of its sectors on the
// disk and not others, and neither record whole. The ".CLR" file is written only under the
// journal's lock; one left by a stop before its rename is removed by the next store.
void writeClear(const std::string& dos, const JournalRecord& clear) {
    const std::string rec = encodeJournal(clear);
    const std::string path = resolve(dos);
    File f(asideOf(dos), File::CREATE);
    f.writeAt(0, rec.data(), rec.size());
    syncData(f.handle(), f.path());
    const std::string tmp = f.path();
    f.close();
    if (!HOOK::renameName(tmp, path)) fatal("rename " + tmp + " to", path);
    std::string dir = folderOf(path);
    if (dir.size() > 1) dir.pop_back();  // the folder's name, as the other flushes of a folder tell it
    syncFolder(dir);
}

// The clear record after a store, written after its pending record (which ends at AT) in the
// journal file, and not flushed: the count file moved on before tells the store made, whatever of
// the clear record reaches the disk (see Journal::read). The next store's pending record, flushed,
// takes the journal's start again. The bytes a larger store left after them are cut away: they are
// never read, and whatever of the cut reaches the disk, the pending record stands.
void writeClearAfter(const std::string& path, int64_t at, const JournalRecord& clear) {
    const std::string rec = encodeJournal(clear);
    File f(path, File::READWRITE);
    f.writeAt(at, rec.data(), rec.size());
    const int64_t end = at + int64_t(rec.size());
    if (f.size() > end + 65536) f.truncate(end);
}

// A RENAME op made (see JournalOp::RENAME): the file renamed over the new name, its open handle
// (should the ops have written it) going with it; false when it is missing (renamed already).
bool renameOp(const std::string& dir, const JournalOp& op, std::map<std::string, std::unique_ptr<File>>& open) {
    const std::string from = dir + op.file, to = dir + op.bytes;
    if (!HOOK::renameName(from, to)) {
        if (errno == ENOENT) return false;
        fatal("rename " + from + " to", to);
    }
    open.erase(op.bytes);
    auto it = open.find(op.file);
    if (it != open.end()) {
        open[op.bytes] = std::move(it->second);
        open.erase(op.file);
    }
    return true;
}

// Flushes every file the ops wrote and, when they changed its entries, the folder: all the flushes
// made together and each waited for (one flush per file, their waits overlapping). Where there are
// more of them than the flushes made at once, the writeback of the files whose flush waits for
// another to end is started first. Recorded in the order of the files, the folder last.
void syncTogether(const std::string& dir, std::map<std::string, std::unique_ptr<File>>& open, bool folder) {
    size_t at = 0;
    for (auto& [name, f] : open)
        if (at++ >= SYNC_AT_ONCE) sync_file_range(f->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    std::vector<SyncJob> jobs;
    jobs.reserve(open.size() + 1);
    for (auto& [name, f] : open) jobs.push_back(SyncJob{f->handle(), false, 0});
    int dfd = -1;
    if (folder) {
        dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0) fatal("open folder", dir);
        jobs.push_back(SyncJob{dfd, true, 0});
    }
    syncAll(jobs);
    if (dfd >= 0) ::close(dfd);
    size_t i = 0;
    for (auto& [name, f] : open) {
        if (jobs[i].error != 0) {
            errno = jobs[i].error;
            fatal("sync", f->path());
        }
        HOOK::record(FileEvent::FLUSH, f->path());
        ++i;
    }
    if (folder) {
        if (jobs[i].error != 0) {
            errno = jobs[i].error;
            fatal("sync", dir);
        }
        HOOK::record(FileEvent::FLUSHDIR, dir);
    }
}

// Makes the ops on the disk and flushes every file they wrote; the sizes they left (-1: removed).
std::map<std::string, int64_t> applyOps(const std::string& dir, const std::vector<JournalOp>& ops) {
    std::map<std::string, std::unique_ptr<File>> open;
    std::set<std::string> removed;
    bool created = false;
    for (const JournalOp& op : ops) {
        auto it = open.find(op.file);
        if (op.kind == JournalOp::REMOVE) {
            if (it != open.end()) open.erase(it);
            const std::string p = resolve(dir + op.file);
            if (!HOOK::removeName(p) && errno != ENOENT) fatal("erase", p);
            removed.insert(op.file);
            created = true;  // the folder changed: flushed at the end
            continue;
        }
        if (op.kind == JournalOp::RENAME) {
            if (renameOp(dir, op, open)) {
                removed.insert(op.file);
                removed.erase(op.bytes);
                created = true;
            }
            continue;
        }
        removed.erase(op.file);
        if (it == open.end()) {
            const std::string p = dir + op.file;
            if (::access(p.c_str(), F_OK) != 0) created = true;
            auto f = std::make_unique<File>();
            f->open(p, File::READWRITE_CREATE);
            it = open.emplace(op.file, std::move(f)).first;
        }
        File& f = *it->second;
        switch (op.kind) {
            case JournalOp::WRITE: f.writeAt(op.off, op.bytes.data(), op.bytes.size()); break;
            case JournalOp::CUT: f.truncate(op.off); break;
            case JournalOp::WHOLE:
                f.writeAt(0, op.bytes.data(), op.bytes.size());
                f.truncate(int64_t(op.bytes.size()));
                break;
            case JournalOp::REMOVE:
            case JournalOp::RENAME: break;
        }
    }
    syncTogether(dir, open, created);
    std::map<std::string, int64_t> sizes;
    for (auto& [name, f] : open) {
        sizes[name] = f->size();
        f->close();
    }
    for (const std::string& name : removed) sizes[name] = -1;
    return sizes;
}

// The sizes of the files of the ops as they stand (-1: missing), for a store found made.
std::map<std::string, int64_t> sizesNow(const std::string& dir, const std::vector<JournalOp>& ops) {
    std::map<std::string, int64_t> sizes;
    for (const JournalOp& op : ops) {
        if (sizes.count(op.file)) continue;
        struct stat st;
        sizes[op.file] = ::stat(resolve(dir + op.file).c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
    }
    return sizes;
}

// The sizes kept after a store: the files it wrote in place (and those kept already) as it left
// them; the files it removed no more.
void keepSizes(std::map<std::string, int64_t>& sizes, const std::vector<JournalOp>& ops,
               const std::map<std::string, int64_t>& after) {
    std::set<std::string> inPlace;
    for (const JournalOp& op : ops)
        if (op.kind == JournalOp::WRITE || op.kind == JournalOp::CUT) inPlace.insert(op.file);
    for (const auto& [name, size] : after) {
        if (size < 0)
            sizes.erase(name);
        else if (inPlace.count(name) || sizes.count(name))
            sizes[name] = size;
    }
}

// The files the kinds make again whole (remadeByCompletion), by the file name of their journals
// in capitals.
std::map<std::string, JournalRemade>& remakers() {
    static std::map<std::string, JournalRemade> m;
    return m;
}

std::string upperName(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// What the kind of the journal at DOS makes again whole; null when nothing.
const JournalRemade* remakerOf(const std::string& dos) {
    const size_t slash = dos.find_last_of("\\/");
    const auto it = remakers().find(upperName(slash == std::string::npos ? dos : dos.substr(slash + 1)));
    return it == remakers().end() ? nullptr : &it->second;
}

// Whether a file of a pending record that its kind could make again stands as the stopped store can
// have left it: there (or never there before the store), fitting its part of the record's state,
// and, written in place only, no shorter than it was before the store (in-place writes never
// shorten a file; a size among their ends is only one of a write that grows it).
bool standsAsLeft(const std::string& folder, const JournalRecord& r, const std::string& file) {
    std::vector<JournalOp> own;
    bool inPlace = true;
    for (const JournalOp& op : r.ops) {
        // A file renamed, or renamed to, is left to the whole record's check.
        if (op.kind == JournalOp::RENAME && (op.file == file || op.bytes == file)) return true;
        if (op.file != file) continue;
        own.push_back(op);
        if (op.kind != JournalOp::WRITE) inPlace = false;
    }
    const JournalFit fit = journalFit(folder, own, r.stated ? r.before : std::vector<JournalBefore>{},
                                      r.stated ? std::map<std::string, int64_t>{} : r.sizes);
    if (!fit.fits || !fit.missing.empty() || fit.contextChanged) return false;
    int64_t before = -1;
    if (r.stated) {
        for (const JournalBefore& b : r.before)
            if (b.file == file && b.existed) before = b.size;
    } else if (const auto it = r.sizes.find(file); it != r.sizes.end()) {
        before = it->second;
    }
    return !inPlace || before < 0 || fileSize(folder + file) >= before;
}

// The ops without those on FILES.
std::vector<JournalOp> without(const std::vector<JournalOp>& ops, const std::vector<std::string>& files) {
    std::vector<JournalOp> out;
    for (const JournalOp& op : ops)
        if (std::find(files.begin(), files.end(), op.file) == files.end()) out.push_back(op);
    return out;
}

// What a completion does with a pending record over the folder as it stands: makes its ops again
// (APPLY), only clears it, its store being in the files already (CLEAR), or nothing, the record
// not fitting the folder (NONE, why in `fault`). Either way it makes the files in `remade` again
// whole (their kind's JournalRemade), and the record's ops on them are neither checked nor made.
struct Plan {
    enum { APPLY, CLEAR, NONE } what = NONE;
    std::string fault;
    std::string missing;  // APPLY: a file it writes into is gone; it waits for it
    std::vector<std::string> remade;
};

Plan plan(const std::string& folder, const JournalRecord& r, const Count& k, const JournalRemade* remaker) {
    Plan p;
    p.fault = misfit(r, k);
    if (!p.fault.empty()) return p;
    std::vector<JournalOp> ops = r.ops;
    if (remaker) {
        std::set<std::string> seen;
        for (const JournalOp& op : r.ops)
            if (seen.insert(op.file).second && remaker->which(op.file) && !standsAsLeft(folder, r, op.file))
                p.remade.push_back(op.file);
        ops = without(r.ops, p.remade);
    }
    const bool counted = r.bound && k.state == Count::OK && k.c.storeCount == r.storeCount + 1;
    // An older version's journal, which names neither its folder nor the state it was written over,
    // is made again only where nothing counts stores (a folder that version left): where a count
    // file is, it can be of an earlier store, and the files cannot show which.
    const bool countsStores = !r.bound && (k.state != Count::MISSING || !findFiles(folder + "*JOURNAL.SEQ").empty());
    const JournalFit fit = journalFit(folder, ops, r.stated ? r.before : std::vector<JournalBefore>{},
                                      r.stated ? std::map<std::string, int64_t>{} : r.sizes);
    if (fit.made || (counted && fit.anyNew)) {
        // Made (counted and some of it in the files: a later store of another kind may have
        // changed a file they share since; nothing is written again).
        p.what = Plan::CLEAR;
    } else if (fit.fits && !fit.contextChanged && (r.stated || (r.bound ? !counted : !countsStores))) {
        // Over the state it was written over, or a part of its own writes (with the count moved
        // on and none of it in the files: the count was restored without the files; made now).
        p.what = Plan::APPLY;
        p.missing = fit.missing;
    } else {
        p.fault = !fit.fits ? "the files are not as the store left them: " + fit.fault
                  : fit.contextChanged ? std::string("the files changed beside what the store writes")
                  : r.bound ? std::string("counted as made, and not in the files")
                            : std::string("an older version's journal in a folder that counts its stores");
        return p;
    }
    p.fault.clear();
    return p;
}

JournalRecord clearRecord(const std::map<std::string, int64_t>& sizes, bool bound, const std::string& id, uint64_t count,
                          const std::vector<JournalMark>& marks = {}) {
    JournalRecord r;
    r.sizes = sizes;
    r.marks = marks;
    r.bound = bound;
    r.folderId = id;
    r.storeCount = count;
    return r;
}

// A reader of B for bindingOffset.
std::function<size_t(int64_t, char*, size_t)> readerOf(const std::string& b) {
    return [&b](int64_t off, char* buf, size_t want) {
        const size_t from = size_t(std::min<int64_t>(off, int64_t(b.size())));
        const size_t got = std::min(want, b.size() - from);
        std::copy_n(b.data() + from, got, buf);
        return got;
    };
}

// Whether the record at the start of B, its head's state 0 (clear), is a pending record whose state
// byte the disk changed: its heads, walked within its length, lead to a binding, and the parts after
// that binding end where its length ends. (A clear record holds no such heads.)
bool pendingShaped(const std::string& b) {
    if (b.size() < HEAD) return false;
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(b[5 + size_t(i)])) << (8 * i);
    const std::optional<int64_t> at = bindingOffset(readerOf(b), len);
    if (!at || size_t(*at) + BIND_SIZE > b.size() || b.compare(size_t(*at), 4, "KVXB") != 0) return false;
    const std::optional<size_t> e = partsEnd(b, size_t(*at) + BIND_SIZE);
    return e && *e == HEAD + size_t(len);
}

// The bytes that judge a journal at DOS whose record at the start fails its check: that record as
// far as its head gives its length (to the file's end at most), and the record after it, where a
// store's clear record follows its pending one. Where the heads of a pending record, walked within
// the file, put its binding past that length (the length damaged), the record as far as the
// parts after its binding go. Bytes further on, left from longer records of earlier stores, are
// never read: they tell nothing of the store at the start.
std::string recordSpan(const std::string& dos) {
    File f;
    if (!f.open(dos, File::READ, false)) return {};
    std::string b(HEAD, '\0');
    b.resize(f.readSome(0, b.data(), HEAD));
    if (b.size() < HEAD || !headLike(b)) return b;
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(b[5 + size_t(i)])) << (8 * i);
    const int64_t size = f.size();
    const int64_t end = int64_t(HEAD) + int64_t(len);
    int64_t upTo = std::min(end, size);
    if (b[4] != 0) {
        const std::optional<int64_t> at = bindingOffset([&](int64_t off, char* buf, size_t n) { return f.readSome(off, buf, n); },
                                                        uint32_t(std::min<int64_t>(size - int64_t(HEAD), UINT32_MAX)));
        if (at && *at + int64_t(BIND_SIZE) > upTo && *at + int64_t(BIND_SIZE) <= size) {
            // The parts after it (its state and marks) are read to their end, a store's worth at most.
            constexpr int64_t PARTS = 1 << 20;
            std::string tail(size_t(std::min(size - *at, int64_t(BIND_SIZE) + PARTS)), '\0');
            tail.resize(f.readSome(*at, tail.data(), tail.size()));
            if (tail.compare(0, 4, "KVXB") == 0) {
                const std::optional<size_t> e = partsEnd(tail, BIND_SIZE);
                upTo = *at + int64_t(e ? *e : BIND_SIZE);
            }
        }
    }
    b.resize(size_t(upTo));
    b.resize(HEAD + f.readSome(int64_t(HEAD), b.data() + HEAD, b.size() - HEAD));
    if (b[4] == 0 && !pendingShaped(b)) {
        // A clear record torn in its writing in place over the pending record, as earlier versions
        // wrote it: that pending record lies under it and past it, as far as the file goes.
        b.resize(size_t(size));
        b.resize(HEAD + f.readSome(int64_t(HEAD), b.data() + HEAD, b.size() - HEAD));
        return b;
    }
    if (int64_t(b.size()) == end) b += recordAt(f, end);
    return b;
}

// Whether a whole 512-byte sector of the disk within the first END bytes of B holds only zeros: the
// disk lost it (a clear record's sectors written in place hold the clear record's bytes).
bool zeroedSector(const std::string& b, size_t end) {
    end = std::min(end, b.size());
    for (size_t at = 0; at + 512 <= end; at += 512)
        if (std::all_of(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 512), [](char c) { return c == 0; }))
            return true;
    return false;
}

// Whether the journal B (recordSpan), whose record at the start fails its check, is clear by the
// count file K as it stands: the count file tells the store of that record finished, or that
// record never reached the disk whole (so none of its store was made) over the records of a store
// the count file counts. Nothing else makes a record that fails its check clear: a store not
// counted whose pending record the disk damaged afterwards, over bytes of older records behind it
// or not, is damaged, to be told and set aside; the files may hold half of it.
//
// A clear record torn in its writing in place over the pending record, as earlier versions wrote it
// (unflushed, after the count moved on), its sectors reaching the disk in any order and any number:
// its first sector on the disk is the clear record's: its head, and its binding to the count file
// as it stands, at its start (or, as one version wrote it, at its end, after the sizes). Else the
// first sector is the pending record's: the store is counted where the pending record's own
// binding names the count before the count file's. That binding stands where the heads before it
// put it, walked within the record's length, or, that length damaged, within the file (the parts
// after it then tell where the record ends); else it is the one of the folder that the state or
// the record's end follows. Where none is left of it, the clear record's later sectors took its
// place (a pending record whose sectors all hold their own bytes passes its check), unless a
// sector of it holds only zeros, which no clear record wrote there. A binding that is the pending
// record's own naming any other count, or another folder, is a store not counted: damaged.
//
// A pending record written over the records of the store before it and stopped before it was
// flushed (a power cut: its sectors reached the disk in part) holds, within its own length, bytes
// of those records: the binding of that store's pending record, naming the count before the count
// file's. Found there, nothing of the store at the start was made. Found only past the record's
// end, it tells nothing: those bytes are left from an older, longer journal, whatever became of
// the record at the start.
bool tornClear(const std::string& b, const Count& k) {
    if (k.state != Count::OK || b.size() < HEAD || !headLike(b)) return false;
    const std::string& id = k.c.folderId;
    const uint64_t n = k.c.storeCount;
    auto countAt = [&](size_t at) {
        uint64_t count = 0;
        for (int i = 0; i < 8; ++i) count |= uint64_t(uint8_t(b[at + size_t(i)])) << (8 * i);
        return count;
    };
    auto bindingAt = [&](size_t at, const char* tag, uint64_t count) {
        return at + 4 + ID_SIZE + 8 <= b.size() && b.compare(at, 4, tag) == 0 && b.compare(at + 4, ID_SIZE, id) == 0 &&
               countAt(at + 4 + ID_SIZE) == count;
    };
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(b[5 + size_t(i)])) << (8 * i);
    const size_t end = HEAD + size_t(len);
    bool clearHead = b[4] == 0;
    if (clearHead && (bindingAt(HEAD, CLEAR_TAG, n) || (end >= HEAD + 4 + ID_SIZE + 8 && bindingAt(end - 4 - ID_SIZE - 8, "KVXB", n))))
        return true;
    if (n == 0) return false;
    // Where the record's own bytes end: for a clear record torn over the pending one, the whole
    // file (recordSpan), the pending record under it and past it.
    size_t spanEnd = clearHead ? b.size() : std::min(end, b.size());
    if (clearHead && pendingShaped(b)) {
        clearHead = false;
        spanEnd = std::min(end, b.size());
    }
    bool own = false;
    if (!clearHead) {
        // The pending record's own binding, where the heads before it read: the count it names
        // tells whether its store was counted, also where the record is cut in it (the identity and
        // a byte of the count there at least: the count before the count file's and the count
        // file's own differ in their first byte), or where the disk damaged it alone (the record's
        // CRC-32 holds with the binding of one count or the other in its place).
        auto walk = [&](uint64_t bound) { return bindingOffset(readerOf(b), uint32_t(std::min<uint64_t>(bound, UINT32_MAX))); };
        const auto at = walk(len);
        auto bindingOf = [&](uint64_t count) {
            std::string w = "KVXB" + id;
            for (int i = 0; i < 8; ++i) w.push_back(char((count >> (8 * i)) & 0xFF));
            return w;
        };
        std::optional<size_t> ownAt;
        if (at && size_t(*at) + BIND_SIZE <= end) {
            const size_t p = size_t(*at);
            if (p < b.size() && b.size() < p + BIND_SIZE) {
                const size_t there = b.size() - p;
                return there > 4 + ID_SIZE && b.compare(p, there, bindingOf(n - 1), 0, there) == 0;
            }
            // (Tried whatever the binding names: a byte of damage in its count can make the count
            // file's count read as the one before it.)
            if (b.size() >= end) {
                std::string whole = b.substr(0, end);
                for (const uint64_t count : {n, n - 1}) {
                    whole.replace(p, BIND_SIZE, bindingOf(count));
                    if (parse(whole).state != Journal::State::DAMAGED) return count == n - 1;
                }
            }
            if (p + BIND_SIZE <= b.size() && b.compare(p, 4, "KVXB") == 0) ownAt = p;
        }
        // Its length damaged: the heads walked to the file's end.
        if (!ownAt && b.size() > HEAD) {
            const auto again = walk(b.size() - HEAD);
            if (again && size_t(*again) + BIND_SIZE <= b.size() && b.compare(size_t(*again), 4, "KVXB") == 0)
                ownAt = size_t(*again);
        }
        if (ownAt) {
            // Its own binding there whole (what follows it may be damaged): no clear record took
            // its place. The parts after it end the record's own bytes.
            if (bindingAt(*ownAt, "KVXB", n - 1)) return true;
            own = true;
            if (const auto e = partsEnd(b, *ownAt + BIND_SIZE)) spanEnd = std::min(spanEnd, *e);
        }
    }
    for (size_t at = b.find("KVXB", HEAD); at != std::string::npos && at + BIND_SIZE <= spanEnd;
         at = b.find("KVXB", at + 1)) {
        if (bindingAt(at, "KVXB", n - 1)) return true;
        const size_t after = at + BIND_SIZE;
        if (!clearHead && after <= end &&
            (after == end || (after + 4 <= b.size() && b.compare(after, 4, "KVXF") == 0)))
            own = true;
    }
    return !clearHead && !own && end > 512 && b.size() >= end && !zeroedSector(b, end);
}

// The clear record of the last store counted, where the journal at DOS reads clear only by its
// bytes (tornClear): a store's pending record written over the start of the journal file and
// stopped before it was flushed whole (none of the store was made) leaves the records of the store
// before after its first sectors, the clear record that follows that store's pending record among
// them. A whole clear record found there (within the record at the start, or right after it) that
// names the count file K as it stands (its folder and its count) holds what that store left, and
// no store has written since.
std::optional<JournalRecord> clearWithin(const std::string& dos, const Count& k) {
    if (k.state != Count::OK || firstPart(firstBytes(dos))) return std::nullopt;
    const std::string b = recordSpan(dos);
    if (!tornClear(b, k)) return std::nullopt;
    for (size_t at = b.find("KVXJ", 1); at != std::string::npos; at = b.find("KVXJ", at + 1)) {
        if (at + HEAD > b.size() || b[at + 4] != 0) continue;
        uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(b[at + 5 + size_t(i)])) << (8 * i);
        if (b.size() - at - HEAD < len) continue;
        JournalRecord r = decodeJournal(b.substr(at, HEAD + len));
        if (r.state == Journal::State::CLEAR && r.bound && r.folderId == k.c.folderId && r.storeCount == k.c.storeCount)
            return r;
    }
    return std::nullopt;
}

// Whether the journal at DOS, which does not begin as a record of this layout and whose first byte
// is 0 (Settled::olderForm), is the clear journal of an older version by the count file K beside it:
// in a folder that version left, no count file is there; a count file drawn since counts no store
// made through the journal yet (a first store stopped before its pending record reached the disk).
// A count file that counts stores, or a damaged one, or a first sector of zeros (what the disk
// leaves of a record it lost, never what an older version wrote), or the binding of this folder in
// the journal, whole or cut (a record of this version, written for this very folder): the record
// at its start was lost, and its store may be half made in the files. (Counting no store, the
// journal holds at most the folder's first store: it is read whole.)
bool olderClearAgreed(const std::string& dos, const Count& k) {
    if (k.state == Count::MISSING) return true;
    if (k.state != Count::OK || k.c.storeCount != 0) return false;
    const std::string b = readWhole(dos).value_or(std::string());
    const size_t first = std::min<size_t>(512, b.size());
    if (std::all_of(b.begin(), b.begin() + std::ptrdiff_t(first), [](char c) { return c == 0; })) return false;
    // The binding, or as much of it as the file holds where it is cut in it.
    for (size_t at = b.find("KVXB"); at != std::string::npos; at = b.find("KVXB", at + 1)) {
        const size_t there = std::min(ID_SIZE, b.size() - at - 4);
        if (b.compare(at + 4, there, k.c.folderId, 0, there) == 0) return false;
    }
    return true;
}

}  // namespace

// ---- Journal -----------------------------------------------------------------------------------

Journal::Journal(std::string dosPath) : dos(std::move(dosPath)) {}

std::string Journal::folder() const {
    const size_t slash = dos.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : dos.substr(0, slash + 1);
}

std::string Journal::countFile() const {
    const size_t slash = dos.find_last_of("\\/");
    const size_t dot = dos.find_last_of('.');
    const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? dos : dos.substr(0, dot);
    return stem + ".SEQ";
}

Journal::CountState Journal::countState() const {
    const Count k = readCount(countFile());
    if (k.state == Count::OK) return CountState::SOUND;
    // Whether the journal names a folder: a clear or pending record that names one, or a clear
    // one torn in its writing.
    const std::string b = readRecord(dos);
    const JournalRecord r = decodeJournal(b);
    const std::optional<FirstPart> fp = firstPart(b);
    const bool names = r.bound || (fp && fp->sound) ||
                       (b.size() >= HEAD + 4 && b.compare(0, 4, "KVXJ") == 0 && b[4] == 0 && b.compare(HEAD, 4, CLEAR_TAG) == 0);
    if (!names) return CountState::FRESH;
    return k.state == Count::MISSING ? CountState::MISSING : CountState::DAMAGED;
}

namespace {

// What the journal at DOS keeps of the files its last stores wrote (their sizes and marks), where
// it is this folder's: a clear record bound to the folder's identity (or an older version's, which
// names none and keeps only sizes), a pending one that may be completed here; nothing from a
// damaged record or one of another folder.
struct KeptState {
    std::map<std::string, int64_t> sizes;
    std::vector<JournalMark> marks;
};
KeptState keptState(const std::string& dos, const std::string& countFile) {
    const JournalRecord r = settled(dos).record;
    if (r.state == Journal::State::DAMAGED) {
        if (const std::optional<JournalRecord> c = clearWithin(dos, readCount(countFile))) return {c->sizes, c->marks};
        return {};
    }
    if (r.state == Journal::State::PENDING) {
        // A store counted whose clear record was lost: what it left is unknown, and the next store
        // keeps it again.
        const Count k = readCount(countFile);
        if (!misfit(r, k).empty() || countedBy(r, k)) return {};
        return {r.sizes, r.marks};
    }
    // A clear record that names another folder (or one whose count file is gone) keeps sizes of
    // files that are not these.
    if (r.bound) {
        const Count k = readCount(countFile);
        if (k.state != Count::OK || k.c.folderId != r.folderId) return {};
    }
    return {r.sizes, r.marks};
}

}  // namespace

std::map<std::string, int64_t> Journal::lastSizes() const { return keptState(dos, countFile()).sizes; }

std::vector<JournalMark> Journal::lastMarks() const { return keptState(dos, countFile()).marks; }

namespace {

// The clear record of the journal at DOS when it is bound to the count file as it stands: the one
// whose marks are this folder's, as its last store left them.
std::optional<JournalRecord> clearOfFolder(const std::string& dos, const std::string& countFile) {
    JournalRecord r = settled(dos).record;
    const Count k = readCount(countFile);
    if (r.state == Journal::State::DAMAGED) return clearWithin(dos, k);
    if (r.state != Journal::State::CLEAR || !r.bound) return std::nullopt;
    if (k.state != Count::OK || k.c.folderId != r.folderId || k.c.storeCount != r.storeCount) return std::nullopt;
    return r;
}

}  // namespace

JournalRestored Journal::firstRestored(const std::function<bool(const std::string&)>& which,
                                       const std::vector<JournalMark>& others) const {
    const std::optional<JournalRecord> r = clearOfFolder(dos, countFile());
    if (!r) return {};
    return checkMarks(folder(), r->marks, which, others);
}

void Journal::renewMarks(const std::vector<std::string>& files) const {
    std::optional<JournalRecord> r = clearOfFolder(dos, countFile());
    if (!r || r->marks.empty()) return;
    if (JRN::renewMarks(r->marks, folder(), files)) writeClear(dos, *r);
}

JournalRestored Journal::checkConverted(const std::vector<std::string>& files, const std::vector<JournalMark>& others) const {
    std::optional<JournalRecord> r = clearOfFolder(dos, countFile());
    if (!r || r->marks.empty()) return {};
    const JournalRestored older = JRN::keepConverted(r->marks, folder(), files, others);
    if (older) writeClear(dos, *r);
    return older;
}

void Journal::commit(const std::vector<JournalOp>& ops, const std::string& what) {
    if (ops.empty()) return;
    const std::string path = resolve(dos);
    const std::string dir = folderOf(path);
    for (const JournalOp& op : ops)
        if (!fileName(op.file)) fatal("journal", path, "a file outside the folder");
    auto [sizes, marks] = keptState(dos, countFile());
    const Count k = readCount(countFile());
    const JournalCount count = k.state == Count::OK ? k.c : newCount(countFile());
    removeClearLeftover();
    // The state the store is written over, from the files as they stand (the capture held them).
    // The journal's first sector tells, by itself, that the count file's last store finished
    // (see writePending); else a clear record of it takes the journal's place first.
    if (!tellsFinished(dos, count)) writeClear(dos, clearRecord(sizes, true, count.folderId, count.storeCount, marks));
    JournalRecord pending;
    pending.state = State::PENDING;
    pending.what = what;
    pending.ops = ops;
    pending.sizes = sizes;
    pending.bound = pending.bindingFirst = pending.stated = true;
    pending.folderId = count.folderId;
    pending.storeCount = count.storeCount;
    pending.before = journalBefore(folder(), ops);
    pending.marks = marks;
    const std::string rec = encodeJournal(pending);
    writePending(path, rec);
    const std::vector<JournalMark> was = marksBefore(folder(), ops);
    keepSizes(sizes, ops, applyOps(dir, ops));
    keepMarks(marks, folder(), ops, orderAfter(dos, marks), was);
    // The store is made and flushed: the count moves on, flushed, and that is the store's end (a
    // pending journal one count behind is read as clear, nothing is written again). The clear
    // record follows, not waited for (see writeClearAfter).
    const JournalCount next{count.folderId, count.storeCount + 1};
    writeCount(countFile(), next);
    writeClearAfter(path, int64_t(rec.size()), clearRecord(sizes, true, next.folderId, next.storeCount, marks));
}

Journal::Read Journal::read() const {
    Read out;
    const Settled s = settled(dos);
    const JournalRecord& r = s.record;
    out.state = r.state;
    out.fault = r.fault;
    const Count k = readCount(countFile());
    if (s.olderForm && !olderClearAgreed(dos, k)) {
        out.state = State::DAMAGED;
        out.fault = "not a journal of this version, and the count file beside it counts stores";
        return out;
    }
    if (r.state == State::DAMAGED) {
        // A record of this version's form is judged by its first part alone: the count file tells
        // its store finished (what follows it may since hold the sectors of a later store's pending
        // record that a power cut stopped before its first sector was written, which wrote
        // nothing), or it was flushed whole before any file was touched and damaged since.
        if (const std::optional<FirstPart> fp = firstPart(firstBytes(dos))) {
            if (fp->sound && k.state == Count::OK && k.c.folderId == fp->folderId && k.c.storeCount == fp->storeCount + 1) {
                out.state = State::CLEAR;
                out.fault.clear();
            } else if (!fp->sound) {
                out.fault = "its first part damaged";
            }
            return out;
        }
        if (tornClear(recordSpan(dos), k)) {
            out.state = State::CLEAR;
            out.fault.clear();
        }
    }
    if (r.state != State::PENDING) return out;
    const Plan p = plan(folder(), r, k, remakerOf(dos));
    // A store the count file tells made and counted, its clear record lost: clear, whatever became
    // of the files since (a later store of another kind wrote over them), never made again, but
    // where none of it is in them (put back from before it, with the journal and the count file
    // from after: made now).
    if (countedBy(r, k) && p.what != Plan::APPLY) {
        out.state = State::CLEAR;
        out.fault.clear();
        return out;
    }
    if (p.what == Plan::NONE) {
        out.state = State::DAMAGED;
        out.fault = p.fault;
        return out;
    }
    out.what = r.what;
    out.ops = r.ops;
    out.folderId = r.folderId;
    out.storeCount = r.storeCount;
    out.made = p.what == Plan::CLEAR;
    out.remade = p.remade;
    return out;
}

bool Journal::complete(const Read& pending) {
    if (pending.state != State::PENDING) return false;
    const std::string path = resolve(dos);
    const std::string dir = folderOf(path);
    // The journal read again, under the caller's locks: still the one read, and still fitting.
    const std::string rec = readRecord(dos);
    const JournalRecord r = decodeJournal(rec);
    if (r.state != State::PENDING || r.ops != pending.ops || r.what != pending.what || r.folderId != pending.folderId ||
        r.storeCount != pending.storeCount)
        return false;
    const Count k = readCount(countFile());
    const JournalRemade* remaker = remakerOf(dos);
    const Plan p = plan(folder(), r, k, remaker);
    if (p.what == Plan::NONE || !p.missing.empty() || (countedBy(r, k) && p.what != Plan::APPLY)) return false;
    if (settled(dos).clearAfter) return false;
    auto [sizes, marks] = keptState(dos, countFile());
    const JournalCount next{r.folderId, r.storeCount + 1};
    // A store found in the files with its count not moved on is made again (the same bytes, its
    // files flushed): the count then tells it, before the journal is cleared.
    const bool uncounted = r.bound && k.c.storeCount == r.storeCount;
    const bool apply = p.what == Plan::APPLY || uncounted;
    // The files made again whole go with the store's other writes (or alone, the store being in
    // the files already); made twice, they are made once.
    std::vector<JournalOp> ops = without(r.ops, p.remade), made;
    if (apply) made = ops;
    for (const std::string& file : p.remade) made.push_back(JournalOp{JournalOp::WHOLE, file, 0, remaker->whole()});
    std::map<std::string, int64_t> after = apply ? std::map<std::string, int64_t>{} : sizesNow(dir, ops);
    if (!made.empty())
        for (const auto& [name, size] : applyOps(dir, made)) after[name] = size;
    ops.insert(ops.end(), made.end() - std::ptrdiff_t(p.remade.size()), made.end());
    keepSizes(sizes, ops, after);
    keepMarks(marks, folder(), ops, orderAfter(dos, marks));
    if (uncounted) writeCount(countFile(), next);
    if (r.bound)
        writeClearAfter(path, int64_t(rec.size()), clearRecord(sizes, true, next.folderId, next.storeCount, marks));
    else
        writeClear(dos, clearRecord(sizes, false, {}, 0));
    return true;
}

bool remadeByCompletion(const std::string& journalName, JournalRemade how) {
    remakers()[upperName(journalName)] = std::move(how);
    return true;
}

void Journal::removeClearLeftover() const {
    if (::access(resolve(asideOf(dos)).c_str(), F_OK) == 0) removeFile(asideOf(dos));
}

std::string Journal::setAside() {
    const std::string path = resolve(dos);
    const std::string dir = folderOf(path);
    std::string base = path.substr(dir.size());
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
    for (int k = 1; k < 1000; ++k) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".B%02d", k);
        const std::string name = base + ext;
        if (HOOK::linkName(path, dir + name)) {
            syncFolder(dir);
            // The damaged journal is kept under the new name (the same file); a clear journal, a
            // new file, takes the journal's name.
            writeWholeAtomic(dos, encodeJournal(JournalRecord{}));
            return name;
        }
        if (errno == ENOENT) return std::string();
        if (errno != EEXIST) fatal("link " + path + " as", dir + name);
    }
    fatal("journal", path, "no free name to keep it aside");
}

}  // namespace PLAT
