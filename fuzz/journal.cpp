// Fuzz target: the reader of a journal file and of the count file beside it, over bytes that
// anything may have damaged (PLAT::decodeJournal, PLAT::decodeJournalCount: what Journal::read and
// lastSizes take from the disk). Input: the file's bytes. The reader never reads past them; a
// pending record's ops each name one file of the folder (no folder part, never "." or ".."), at an
// offset of 0 or more, a removal with no bytes, and so does the state of the files it names (and the
// marks of a bound record, each a piece of one file within the bounds kept); a record the reader takes reads back the same once
// written again; a damaged one says why and holds nothing; a count file is taken only whole.
// The bytes are then put in a folder as a journal file, beside a count file that names the folder
// of the first binding they hold with the count of a store finished, of one not counted, and none
// (Journal::read and what the stores and the company choice ask of a journal): nothing ends the
// reading, a journal that is not whole is never pending, and one whose store is not counted is never
// read as clear where its record is not whole, nor where it is whole but damaged afterwards (a byte
// changed, its first byte or first sector zeroed), whatever bytes of older records lie behind it.
// A pending record of this version's form stopped by a power cut before its first sector was
// written (any of its other sectors on the disk, over the records of the store before) is clear.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "platform/tempfolder.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool oneFile(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The scratch folder, once per process, removed at its end.
const std::string& folder() {
    static PLAT::TempFolder scratch("korvex-fuzz");
    static const std::string dir = [] {
        if (!scratch.made()) {
            std::fprintf(stderr, "fuzz: %s\n", scratch.error().c_str());
            std::abort();
        }
        return scratch.path() + "/";
    }();
    return dir;
}

void put(const std::string& name, const std::string& bytes) {
    PLAT::File f(folder() + name, PLAT::File::CREATE);
    if (!bytes.empty()) f.writeAt(0, bytes.data(), bytes.size());
}

// The journal file BYTES read in the folder with each count file.
void readInFolder(const std::string& bytes, const PLAT::JournalRecord& r) {
    using PLAT::Journal;
    put("J.DAT", bytes);
    // The first binding the bytes hold (a clear record's or a pending one's), its identity and count.
    std::string id(16, 'i');
    uint64_t count = 0;
    const size_t at = std::min(bytes.find("KVXB"), bytes.find("KVXC"));
    if (at != std::string::npos) {
        id = bytes.substr(at + 4, 16);
        id.resize(16, '\0');
        for (size_t i = 0; i < 8 && at + 20 + i < bytes.size(); ++i) count |= uint64_t(uint8_t(bytes[at + 20 + i])) << (8 * i);
    }
    uint32_t len = 0;
    for (size_t i = 0; i < 4 && 5 + i < bytes.size(); ++i) len |= uint32_t(uint8_t(bytes[5 + i])) << (8 * i);
    const bool whole = bytes.size() >= 13 && bytes.size() - 13 >= len;
    // A pending record not whole whose one binding names the count file's count (its store not
    // counted) is never read as clear.
    const bool oneBinding = bytes.find("KVXC") == std::string::npos && at != std::string::npos &&
                            bytes.find("KVXB", at + 1) == std::string::npos;
    // 0: the count the binding names (the store not counted), 1: the next (finished), 2: none.
    for (int ahead = 0; ahead < 3; ++ahead) {
        if (ahead == 2)
            PLAT::removeFile(folder() + "J.SEQ");
        else
            put("J.SEQ", PLAT::encodeJournalCount({id, count + uint64_t(ahead)}));
        Journal j(folder() + "J.DAT");
        const Journal::Read got = j.read();
        if (got.state == Journal::State::PENDING) check(whole && r.state == Journal::State::PENDING);
        if (ahead == 0 && oneBinding && !whole && bytes.size() >= 13 && bytes[4] == 1)
            check(got.state != Journal::State::CLEAR);
        // A record of this version's form whose binding, at its start, names the count file's count:
        // whole or not, damaged or not, its store is not counted and it is never clear.
        if (ahead == 0 && bytes.size() >= 13 && bytes[4] == 2 && at == 13) check(got.state != Journal::State::CLEAR);
        j.lastSizes();
        j.lastMarks();
        j.countState();
        j.firstRestored();
    }
}

// A pending record the bytes hold whole, damaged by the disk after its store began (a byte of it
// changed, its first byte or its first sector zeroed), whatever older bytes lie behind it (bindings
// of earlier stores among them), beside a count file that has not counted its store: never read as
// clear, nor applied. (Where its own binding is the only one of its folder within it, and no clear
// record of its store counted follows: a store's bytes never hold a binding, and a clear record
// after it tells the store counted.)
void damagedUncounted(const std::string& bytes, const PLAT::JournalRecord& r) {
    using PLAT::Journal;
    if (r.state != Journal::State::PENDING || !r.bound) return;
    uint32_t len = 0;
    for (size_t i = 0; i < 4; ++i) len |= uint32_t(uint8_t(bytes[5 + i])) << (8 * i);
    const size_t end = 13 + size_t(len);
    const std::string own = bytes.substr(0, end), binding = "KVXB" + r.folderId;
    if (own.find(binding) != own.rfind(binding)) return;
    std::string counted = "KVXC" + r.folderId;
    for (size_t i = 0; i < 8; ++i) counted.push_back(char(((r.storeCount + 1) >> (8 * i)) & 0xFF));
    if (bytes.find(counted) != std::string::npos) return;
    std::string changed = bytes, first = bytes, sector = bytes;
    const size_t at = PLAT::crc32(bytes.data(), bytes.size()) % end;
    changed[at] = char(changed[at] ^ 0x5A);
    first[0] = 0;
    std::fill_n(sector.begin(), std::min<size_t>(512, sector.size()), '\0');
    put("J.SEQ", PLAT::encodeJournalCount({r.folderId, r.storeCount}));
    for (const std::string* damaged : {&changed, &first, &sector}) {
        put("J.DAT", *damaged);
        Journal j(folder() + "J.DAT");
        check(j.read().state == Journal::State::DAMAGED);
    }
}

// A pending record of this version's form that the bytes hold whole, written as a store writes it
// over the journal of the store before (that store's pending record, counted, and bytes of older
// records behind it: the input's) and stopped by a power cut before its first sector was written,
// any of its other sectors on the disk: never damaged, never pending, but clear, the count file
// counting the store before. Once whole on the disk, that record damaged anywhere (a byte changed,
// its first sector zeroed) is never clear.
void tornBeforeItsFirstSector(const std::string& bytes, const PLAT::JournalRecord& r) {
    using PLAT::Journal;
    if (r.state != Journal::State::PENDING || !r.bound || !r.bindingFirst || r.storeCount == 0) return;
    PLAT::JournalRecord before = r;
    --before.storeCount;
    const std::string older = PLAT::encodeJournal(before) + bytes;
    const std::string rec = PLAT::encodeJournal(r);
    put("J.SEQ", PLAT::encodeJournalCount({r.folderId, r.storeCount}));
    const uint32_t h = PLAT::crc32(bytes.data(), bytes.size());
    const size_t sectors = (rec.size() + 511) / 512;
    for (const uint64_t mask : {~uint64_t(1), uint64_t(h) << 1, uint64_t(~h) << 1, uint64_t(2)}) {
        std::string torn = older;
        for (size_t k = 1; k < sectors && k < 64; ++k) {
            if (!(mask & (uint64_t(1) << k))) continue;
            const size_t from = k * 512, to = std::min(rec.size(), from + 512);
            if (torn.size() < to) torn.resize(to, '\0');
            torn.replace(from, to - from, rec, from, to - from);
        }
        put("J.DAT", torn);
        Journal j(folder() + "J.DAT");
        const Journal::State got = j.read().state;
        // (Where no sector reached the record of the store before, that record is read whole, as
        // ever: the files decide whether its counted store is in them.)
        const size_t kept = older.size() - bytes.size();
        if (torn.compare(0, kept, older, 0, kept) != 0) check(got == Journal::State::CLEAR);
    }
    std::string whole = older;
    if (whole.size() < rec.size()) whole.resize(rec.size());
    whole.replace(0, rec.size(), rec);
    std::string changed = whole, sector = whole;
    const size_t at = h % rec.size();
    changed[at] = char(changed[at] ^ 0x5A);
    std::fill_n(sector.begin(), std::min<size_t>(512, rec.size()), '\0');
    for (const std::string* damaged : {&changed, &sector}) {
        put("J.DAT", *damaged);
        Journal j(folder() + "J.DAT");
        check(j.read().state == Journal::State::DAMAGED);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    using PLAT::Journal;
    using PLAT::JournalOp;
    const PLAT::JournalRecord r = PLAT::decodeJournal(bytes);
    switch (r.state) {
        case Journal::State::PENDING: {
            size_t held = r.what.size();
            for (const JournalOp& op : r.ops) {
                check(oneFile(op.file));
                check(op.off >= 0);
                check(op.kind >= JournalOp::WRITE && op.kind <= JournalOp::RENAME);
                if (op.kind == JournalOp::REMOVE) check(op.off == 0 && op.bytes.empty() && r.bound);
                if (op.kind == JournalOp::RENAME) check(op.off == 0 && oneFile(op.bytes) && r.bound);
                held += op.file.size() + op.bytes.size();
            }
            check(held <= size);
            [[fallthrough]];
        }
        case Journal::State::CLEAR: {
            check(r.fault.empty());
            check(!r.bound || r.folderId.size() == 16);
            check(r.state == Journal::State::PENDING || (r.ops.empty() && r.what.empty() && !r.stated));
            check(!r.stated || r.bound);
            for (const PLAT::JournalBefore& b : r.before) check(oneFile(b.file) && b.size >= 0);
            check(r.marks.empty() || (r.bound && (r.state == Journal::State::CLEAR || r.stated)));
            for (const PLAT::JournalMark& m : r.marks)
                check(oneFile(m.file) && m.off >= 0 && m.len > 0 && m.len <= PLAT::MARK_BYTES &&
                      m.was.size() <= PLAT::MARK_HISTORY);
            const std::string again = PLAT::encodeJournal(r);
            check(PLAT::decodeJournal(again) == r);
            break;
        }
        case Journal::State::DAMAGED:
            check(!r.fault.empty());
            check(r.ops.empty() && r.sizes.empty() && !r.bound && r.before.empty() && r.marks.empty());
            break;
    }
    readInFolder(bytes, r);
    damagedUncounted(bytes, r);
    tornBeforeItsFirstSector(bytes, r);
    if (const auto c = PLAT::decodeJournalCount(bytes)) {
        check(c->folderId.size() == 16);
        check(PLAT::encodeJournalCount(*c) == bytes);
    }
    return 0;
}
