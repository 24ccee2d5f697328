// Fuzz target: the reader of a journal file and of the count file beside it, over bytes that
// anything may have damaged (PLAT::decodeJournal, PLAT::decodeJournalCount: what Journal::read and
// lastSizes take from the disk). Input: the file's bytes. The reader never reads past them; a
// pending record's ops each name one file of the folder (no folder part, never "." or ".."), at an
// offset of 0 or more, a removal with no bytes, and so does the state of the files it names (and the
// marks of a bound record, each a piece of one file within the bounds kept); a record the reader takes reads back the same once
// written again; a damaged one says why and holds nothing; a count file is taken only whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/journal.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool oneFile(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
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
    if (const auto c = PLAT::decodeJournalCount(bytes)) {
        check(c->folderId.size() == 16);
        check(PLAT::encodeJournalCount(*c) == bytes);
    }
    return 0;
}
