// The state of the files a pending store was written over, and the check of the files against it
// before a completion: what a stopped store can leave fits, anything else does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>

#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "platform/fileops.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace {

using PLAT::JournalOp;

// A store over a folder "CO": a record in the middle of A.DAT, a region of A.DAT over a sector's
// bound, B.DAT grown past a page, C.TXT written whole (new), D.TXT removed.
const std::vector<JournalOp>& storeOps() {
    static const std::vector<JournalOp> ops = {
        {JournalOp::WRITE, "A.DAT", 100, "new record"},
        {JournalOp::WRITE, "A.DAT", 600, std::string(600, 'x')},
        {JournalOp::WRITE, "B.DAT", 50, std::string(5000, 'b')},
        {JournalOp::WHOLE, "C.TXT", 0, "counter 7\r\n"},
        {JournalOp::REMOVE, "D.TXT", 0, ""},
        {JournalOp::WRITE, "A.DAT", 104, "REC"},  // over the first write
    };
    return ops;
}

void seed(TESTS::TempWorkDir& w) {
    PLAT::makeDirs("CO");
    for (const char* f : {"A.DAT", "B.DAT", "C.TXT", "D.TXT"}) std::remove(w.file(std::string("CO/") + f).c_str());
    TESTS::writeFile(w.file("CO/A.DAT"), std::string(1500, 'a'));
    TESTS::writeFile(w.file("CO/B.DAT"), std::string(50, 'B'));
    TESTS::writeFile(w.file("CO/D.TXT"), "side file");
}

// A whole content written as the commit writes it: in place from the start, then the file cut to
// its size; only the first `upTo` bytes reach the file (a stop inside the write), and no cut.
void writeWhole(const std::string& path, const std::string& bytes, size_t upTo) {
    PLAT::File f(path, PLAT::File::READWRITE_CREATE);
    f.writeAt(0, bytes.data(), upTo);
    if (upTo == bytes.size()) f.truncate(int64_t(bytes.size()));
}

// Makes ops [0, n) on the folder, as applying the journal does; `lose` skips one of them (a write
// that a power cut lost while later ones reached the disk).
void apply(size_t n, int lose = -1) {
    for (size_t i = 0; i < n; ++i) {
        if (int(i) == lose) continue;
        const JournalOp& op = storeOps()[i];
        const std::string p = "CO\\" + op.file;
        switch (op.kind) {
            case JournalOp::WRITE: {
                PLAT::File f(p, PLAT::File::READWRITE_CREATE);
                f.writeAt(op.off, op.bytes.data(), op.bytes.size());
                break;
            }
            case JournalOp::WHOLE: writeWhole(p, op.bytes, op.bytes.size()); break;
            case JournalOp::REMOVE: PLAT::removeFile(p); break;
            case JournalOp::RENAME: PLAT::renameFile(p, "CO\\" + op.bytes); break;
            case JournalOp::CUT: {
                PLAT::File f(p, PLAT::File::READWRITE);
                f.truncate(op.off);
                break;
            }
        }
    }
}

void patch(const std::string& path, int64_t off, const std::string& bytes) {
    PLAT::File f(path, PLAT::File::READWRITE_CREATE);
    f.writeAt(off, bytes.data(), bytes.size());
}

}  // namespace

TEST(JournalState, TheFilesFitWhereTheStoppedStoreCanHaveLeftThemAndNowhereElse) {
    TESTS::TempWorkDir w;
    seed(w);
    const std::vector<JournalOp>& ops = storeOps();
    const std::vector<PLAT::JournalBefore> before = PLAT::journalBefore("CO\\", ops);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[0].file, "A.DAT");
    EXPECT_TRUE(before[0].existed);
    EXPECT_EQ(before[0].size, 1500);
    EXPECT_FALSE(before[2].existed);  // C.TXT
    EXPECT_EQ(before[3].whole, PLAT::crc32("side file", 9));
    // A.DAT's regions: [100,104) [104,107) [107,110), then [600,1024) and [1024,1200) (a sector's bound).
    const auto pieces = PLAT::journalPieces(ops, "A.DAT");
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[3].off, 600);
    EXPECT_EQ(pieces[3].end, 1024);
    EXPECT_EQ(before[0].pieces.size(), pieces.size());

    struct Case {
        const char* what;
        std::function<void()> make;
        bool fits, made, anyNew;
        const char* blamed;  // in the fault, or the file waited for
    };
    const std::vector<Case> cases = {
        {"untouched", [] {}, true, false, false, ""},
        {"after op 1", [] { apply(1); }, true, false, true, ""},
        {"after op 2", [] { apply(2); }, true, false, true, ""},
        {"after op 3", [] { apply(3); }, true, false, true, ""},
        {"after op 4", [] { apply(4); }, true, false, true, ""},
        {"after op 5", [] { apply(5); }, true, false, true, ""},
        {"fully applied", [] { apply(6); }, true, true, true, ""},
        {"applied twice", [] { apply(6); apply(6); }, true, true, true, ""},
        {"an earlier write lost, a later one over it kept", [] { apply(6, 0); }, true, false, true, ""},
        {"a growing write torn at a page", [] { apply(2); patch("CO\\B.DAT", 50, std::string(4096 - 50, 'b')); }, true, false, true, ""},
        {"foreign bytes in a region", [] { apply(6); patch("CO\\A.DAT", 100, "LATER STORE"); }, false, false, true, "A.DAT"},
        {"foreign bytes in an untouched region", [] { patch("CO\\A.DAT", 700, "LATER"); }, false, false, false, "A.DAT"},
        {"another store's bytes beside a region, in its sector", [] { apply(6); patch("CO\\A.DAT", 120, "NEIGHBOUR"); }, true, true, true, ""},
        {"the bytes before a grown file's old end changed", [] { apply(3); patch("CO\\B.DAT", 10, "OTHER"); }, true, false, true, ""},
        {"a size no op reaches", [] { patch("CO\\B.DAT", 50, std::string(6000, 'b')); }, false, false, false, "B.DAT"},
        {"a file written within its end, appended to by another store", [] { apply(3); patch("CO\\A.DAT", 1500, "NEW CUSTOMER"); }, true, false, true, ""},
        {"fully applied, then appended to by another store", [] { apply(6); patch("CO\\A.DAT", 1500, "NEW CUSTOMER"); }, true, true, true, ""},
        {"appended to, and a region written over by another store", [] { apply(6); patch("CO\\A.DAT", 1500, "NEW"); patch("CO\\A.DAT", 100, "LATER STORE"); }, false, false, true, "A.DAT"},
        {"a file the store grows found longer", [] { apply(6); patch("CO\\B.DAT", 5050, "LATER RECORD"); }, false, false, true, "B.DAT"},
        {"a file written in place gone", [] { std::remove("CO/A.DAT"); }, true, false, false, "A.DAT"},
        {"a file written whole, other content", [] { PLAT::writeWholeAtomic("CO\\C.TXT", "counter 9\r\n"); }, false, false, false, "C.TXT"},
        {"a removed file changed", [] { PLAT::writeWholeAtomic("CO\\D.TXT", "other file"); }, false, false, false, "D.TXT"},
        {"a removed file gone, nothing else", [] { PLAT::removeFile("CO\\D.TXT"); }, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed(w);
        c.make();
        const PLAT::JournalFit fit = PLAT::journalFit("CO\\", ops, before);
        EXPECT_EQ(fit.fits, c.fits) << fit.fault;
        EXPECT_EQ(fit.made, c.made);
        EXPECT_EQ(fit.anyNew, c.anyNew);
        // The bytes before the end of a file the store grows, which no store writes meanwhile:
        // another folder's, or changed since (a completion is then refused, see Journal::read).
        EXPECT_EQ(fit.contextChanged, std::string(c.what) == "the bytes before a grown file's old end changed");
        if (!c.fits) {
            EXPECT_EQ(fit.fault.rfind(c.blamed, 0), 0u) << fit.fault;
        }
        if (std::string(c.what) == "a file written in place gone") {
            EXPECT_EQ(fit.missing, "A.DAT");
        }
    }
}

// The records a commit wrote into the journal file: the pending one, then the clear one after it.
std::vector<std::string> recordsWritten() {
    return CRASH::journalRecords(PLAT::recordedFileEvents(), [](const PLAT::FileEvent& e) { return e.path == "CO/J.DAT"; });
}

// The pending record PENDING as the version before this one wrote it: its binding after its ops
// (the journals that version left, read by this one as it read them).
std::string previousForm(const std::string& pending) {
    PLAT::JournalRecord r = PLAT::decodeJournal(pending);
    r.bindingFirst = false;
    return PLAT::encodeJournal(r);
}

// A journal J whose record at its start is a pending one of this version's form, that record
// rewritten as the version before wrote it (previousForm), the bytes after it as they are.
std::string previousFormJournal(const std::string& j) {
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(j[5 + size_t(i)])) << (8 * i);
    return previousForm(j.substr(0, 13 + len)) + j.substr(13 + len);
}

// A clear record torn in its writing over the pending record (as an earlier version wrote it in
// place) is clear: the count file it names tells the store made. The first count file of a folder
// leaves no temporary file beside it.
TEST(JournalState, AClearRecordTornInItsWritingIsClearAndTheFirstCountLeavesNoTemporaryFile) {
    TESTS::TempWorkDir w;
    seed(w);
    PLAT::Journal j("CO\\J.DAT");
    PLAT::recordFileEvents(true);
    j.commit({JournalOp{JournalOp::WRITE, "A.DAT", 100, std::string(3000, 'n')}}, "STORE 1");
    PLAT::recordFileEvents(false);
    const std::vector<std::string> records = recordsWritten();
    ASSERT_EQ(records.size(), 2u);
    // As the version before wrote its pending record, whose clear record earlier versions tore.
    const std::string pending = previousForm(records[0]), clear = records[1];
    ASSERT_EQ(PLAT::decodeJournal(clear).state, PLAT::Journal::State::CLEAR);
    ASSERT_GT(pending.size(), clear.size());
    for (const std::string& f : PLAT::findFiles("CO\\*")) EXPECT_TRUE(f[0] != '.') << f << " left";
    for (size_t torn : {size_t(41), (41 + clear.size()) / 2, clear.size() - 1}) {
        SCOPED_TRACE(torn);
        TESTS::writeFile(w.file("CO/J.DAT"), clear.substr(0, torn) + pending.substr(torn));
        EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR) << j.read().fault;
        EXPECT_EQ(j.countState(), PLAT::Journal::CountState::SOUND);
    }
    // Torn within its binding: the pending record's binding, further on, names the store counted.
    TESTS::writeFile(w.file("CO/J.DAT"), clear.substr(0, 30) + pending.substr(30));
    EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR) << j.read().fault;
    // A pending record damaged while its store is not counted is no clear one.
    const std::string counted = TESTS::readFile(w.file("CO/J.SEQ"));
    PLAT::JournalCount was = *PLAT::decodeJournalCount(counted);
    --was.storeCount;
    TESTS::writeFile(w.file("CO/J.SEQ"), PLAT::encodeJournalCount(was));
    TESTS::writeFile(w.file("CO/J.DAT"), clear.substr(0, 30) + pending.substr(30));
    EXPECT_EQ(j.read().state, PLAT::Journal::State::DAMAGED);
    std::string flipped = pending;
    flipped[pending.size() / 2] ^= 1;
    TESTS::writeFile(w.file("CO/J.DAT"), flipped);
    EXPECT_EQ(j.read().state, PLAT::Journal::State::DAMAGED);
    TESTS::writeFile(w.file("CO/J.SEQ"), counted);
    // With the count file gone, the journal naming it: missing; a fresh folder: nothing to say.
    std::remove(w.file("CO/J.SEQ").c_str());
    TESTS::writeFile(w.file("CO/J.DAT"), clear);
    EXPECT_EQ(j.countState(), PLAT::Journal::CountState::MISSING);
    TESTS::writeFile(w.file("CO/J.SEQ"), "KVXS damaged");
    EXPECT_EQ(j.countState(), PLAT::Journal::CountState::DAMAGED);
    std::remove(w.file("CO/J.SEQ").c_str());
    std::remove(w.file("CO/J.DAT").c_str());
    EXPECT_EQ(j.countState(), PLAT::Journal::CountState::FRESH);
}

namespace {

// Twelve files of 2000 bytes in "CO", and a store through J.DAT that writes three records in each:
// the clear record after it holds their sizes and marks, three sectors' worth; the pending record
// holds its binding past them.
std::vector<JournalOp> storeIntoEach(char c) {
    std::vector<JournalOp> ops;
    for (int i = 0; i < 12; ++i)
        for (int off : {100, 700, 1300})
            ops.push_back({JournalOp::WRITE, "F" + std::to_string(10 + i) + ".DAT", off, std::string(100, c)});
    return ops;
}

// PENDING with the sectors of CLEAR that SECTORS names (bit k: its k-th 512-byte sector) written over
// it in place, as earlier versions wrote a clear record; the file as long as the longer of them.
std::string tornOver(const std::string& pending, const std::string& clear, uint64_t sectors) {
    std::string torn = pending;
    CRASH::writeSectors(torn, 0, clear, sectors);
    return torn;
}

// A record of the version that kept a clear record's binding after its sizes, and a pending one's
// with no state after it: R's bytes as that version wrote them.
std::string olderRecord(PLAT::JournalRecord r) {
    if (r.state == PLAT::Journal::State::PENDING) {
        r.bindingFirst = false;  // that version wrote the binding after the ops
        r.stated = false;
        r.before.clear();
        r.marks.clear();
        return PLAT::encodeJournal(r);
    }
    std::string body;
    auto u16 = [&](uint32_t v) { body += char(v & 0xFF), body += char(v >> 8); };
    auto i64 = [&](uint64_t v) {
        for (int i = 0; i < 8; ++i) body += char((v >> (8 * i)) & 0xFF);
    };
    u16(uint32_t(r.sizes.size()));
    for (const auto& [name, size] : r.sizes) {
        body += char(name.size());
        body += name;
        i64(uint64_t(size));
    }
    body += "KVXB" + r.folderId;
    i64(r.storeCount);
    std::string b = "KVXJ";
    b += '\0';
    for (int i = 0; i < 4; ++i) b += char((body.size() >> (8 * i)) & 0xFF);
    uint32_t c = PLAT::crc32(b.data(), b.size());
    c = PLAT::crc32(body.data(), body.size(), c);
    for (int i = 0; i < 4; ++i) b += char((c >> (8 * i)) & 0xFF);
    return b + body;
}

// The stores whose clear records earlier versions tore: the last store through J.DAT over twelve
// files written in three places each (its marks kept), and a store's ops; what its pending record
// holds before its binding sets where that binding stands against the clear record's sectors.
struct TornCase {
    const char* name;
    std::function<std::vector<JournalOp>()> ops;
    // Where the pending record's binding lies: the clear record's sector it is in (-1 past it).
    int bindingUnder;
};

// A deletion: two records freed, a description and sizes before its binding, which lies under the
// clear record's second sector.
std::vector<JournalOp> deletionLike() {
    return {{JournalOp::WRITE, "F10.DAT", 100, std::string(8, '\0')}, {JournalOp::WRITE, "F11.DAT", 700, std::string(300, 'd')}};
}
// An item store: a record and its index entry, the binding under the clear record's third sector.
std::vector<JournalOp> itemLike() {
    return {{JournalOp::WRITE, "F12.DAT", 1300, std::string(80, 'i')}, {JournalOp::WRITE, "F13.DAT", 700, std::string(800, 'i')}};
}

}  // namespace

// A finished store is never set aside, nor applied again, whatever a power cut let reach the disk of
// the clear record after it: the count file moved on, flushed, is the store's end, and nothing after
// it is flushed, renamed or waited for. The pending record stays whole at the journal's start and
// the clear record follows it: whole, the journal is clear with the store's marks; torn over any of
// its sectors, cut or lost, the journal is clear all the same, and the marks are unknown until the
// next store keeps them again.
TEST(JournalState, AFinishedStoreIsNeverSetAsideWhateverOfItsClearRecordReachedTheDisk) {
    TESTS::TempWorkDir w;
    PLAT::makeDirs("CO");
    for (int i = 0; i < 12; ++i) TESTS::writeFile(w.file("CO/F" + std::to_string(10 + i) + ".DAT"), std::string(2000, 'a'));
    PLAT::Journal j("CO\\J.DAT");
    j.commit(storeIntoEach('1'), "STORE 1");
    const CRASH::Folder before = CRASH::snapshot("CO");
    PLAT::recordFileEvents(true);
    j.commit(storeIntoEach('2'), "STORE 2");
    PLAT::recordFileEvents(false);
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    const CRASH::Folder after = CRASH::snapshot("CO");
    const std::vector<PLAT::JournalMark> marks = j.lastMarks();
    ASSERT_EQ(marks.size(), 36u);
    const std::vector<std::string> records = recordsWritten();
    ASSERT_EQ(records.size(), 2u);
    const std::string pending = records[0], clear = records[1];
    ASSERT_GT(clear.size(), 1024u) << "the clear record spans three sectors";
    ASSERT_EQ(PLAT::decodeJournal(clear).marks, marks);

    // The pending record at the journal's start, flushed; the clear record after it; after the
    // count's flush nothing is flushed, renamed or linked.
    size_t counted = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        const PLAT::FileEvent& e = events[i];
        if (e.kind == PLAT::FileEvent::WRITE && e.path == "CO/J.DAT") {
            // The pending record's first sector last, the rest before it; the clear record after.
            if (e.off == 0) EXPECT_EQ(pending.substr(0, 512), e.bytes);
            else if (e.off == 512) EXPECT_EQ(pending.substr(512), e.bytes);
            else EXPECT_EQ(clear, e.bytes);
            EXPECT_TRUE(e.off == 0 || e.off == 512 || e.off == int64_t(pending.size())) << e.off;
        }
        if (e.kind == PLAT::FileEvent::FLUSH && e.path == "CO/J.SEQ") counted = i;
        if (i > counted) {
            EXPECT_EQ(e.kind, PLAT::FileEvent::WRITE) << e.path << " after the count moved on";
        }
    }
    EXPECT_LT(counted, events.size());
    EXPECT_EQ(events.back().path, "CO/J.DAT");

    // Every state a stop or a power cut leaves, the clear record torn over every set of its sectors
    // among them: after the count moved on the journal is clear, never made again, the files as
    // the store left them, its marks kept or unknown; the next store keeps them again.
    const std::string countAfter = after.at("CO/J.SEQ");
    size_t finished = 0, unknown = 0;
    CRASH::forEachState(before, events, "CO", [&](const CRASH::State& s) {
        if (s.files.count("CO/J.SEQ") == 0 || s.files.at("CO/J.SEQ") != countAfter) return;
        SCOPED_TRACE(s.how);
        ++finished;
        CRASH::restore("CO", s.files);
        const PLAT::Journal::Read r = j.read();
        ASSERT_EQ(r.state, PLAT::Journal::State::CLEAR) << r.fault;
        const auto kept = j.lastMarks();
        if (kept.empty()) {
            ++unknown;
        } else {
            EXPECT_EQ(kept, marks);
        }
        std::string why;
        EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), after, after, {"J.DAT"}, &why)) << why;
        j.commit(storeIntoEach('3'), "STORE 3");
        EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR);
        EXPECT_EQ(j.lastMarks().size(), 36u);
    }, CRASH::journalClears({"J.DAT"}));
    EXPECT_GE(finished, 8u) << "the clear record's three sectors, each set of them on the disk";
    EXPECT_GT(unknown, 0u);
}

// A clear record that an earlier version tore in its writing in place over the pending record (any
// of its sectors on the disk, the first or not; the pending record's binding past it, or under its
// later sectors as after a deletion or an item store), or that the version before it wrote with its
// binding after its sizes, is read as the clear it is where the count file tells the store finished:
// never set aside nor made again; its marks are unknown, and the next store keeps them again. Where
// the count file tells the store not counted, a pending record whose binding is left is damaged.
TEST(JournalState, AClearRecordAnEarlierVersionToreIsClearForEveryRecordLength) {
    const TornCase cases[] = {
        {"a store into twelve files", [] { return storeIntoEach('2'); }, -1},
        {"a deletion", deletionLike, 1},
        {"an item store", itemLike, 2},
    };
    for (const TornCase& c : cases) {
        SCOPED_TRACE(c.name);
        TESTS::TempWorkDir w;
        PLAT::makeDirs("CO");
        for (int i = 0; i < 30; ++i) TESTS::writeFile(w.file("CO/F" + std::to_string(10 + i) + ".DAT"), std::string(2000, 'a'));
        PLAT::Journal j("CO\\J.DAT");
        // The sizes of thirty files kept, and three marks in each of twelve: the clear record
        // spans three sectors.
        std::vector<JournalOp> first = storeIntoEach('1');
        for (int i = 12; i < 30; ++i) first.push_back({JournalOp::WRITE, "F" + std::to_string(10 + i) + ".DAT", 0, "x"});
        j.commit(first, "STORE 1");
        PLAT::recordFileEvents(true);
        j.commit(c.ops(), "-DECLARATION 2001");
        PLAT::recordFileEvents(false);
        const std::vector<std::string> records = recordsWritten();
        ASSERT_EQ(records.size(), 2u);
        const CRASH::Folder after = CRASH::snapshot("CO");
        const PLAT::JournalRecord p = PLAT::decodeJournal(records[0]), cl = PLAT::decodeJournal(records[1]);
        for (int older = 0; older < 2; ++older) {
            SCOPED_TRACE(older ? "the binding after the sizes" : "the binding first");
            const std::string pending = older ? olderRecord(p) : previousForm(records[0]);
            const std::string clear = older ? olderRecord(cl) : records[1];
            const size_t sectors = CRASH::sectorsOf(0, clear.size());
            const size_t binding = pending.rfind("KVXB");
            if (!older) {
                ASSERT_GE(sectors, 3u);
                ASSERT_EQ(binding / 512 < sectors ? int(binding / 512) : -1, c.bindingUnder) << binding << " of " << sectors;
            }
            for (uint64_t got = 1; got + 1 < (uint64_t(1) << sectors); ++got) {
                SCOPED_TRACE("sectors reached: " + std::to_string(got));
                CRASH::restore("CO", after);
                TESTS::writeFile(w.file("CO/J.DAT"), tornOver(pending, clear, got));
                const PLAT::Journal::Read r = j.read();
                EXPECT_EQ(r.state, PLAT::Journal::State::CLEAR) << r.fault;
                EXPECT_TRUE(j.lastMarks().empty());
                EXPECT_TRUE(j.lastSizes().empty());
                EXPECT_EQ(j.countState(), PLAT::Journal::CountState::SOUND);
                std::string why;
                EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), after, after, {"J.DAT"}, &why)) << why;

                // The count one behind: the store not counted; a pending record whose own binding is
                // left is damaged.
                const std::string torn = tornOver(pending, clear, got);
                PLAT::JournalCount behind = *PLAT::decodeJournalCount(after.at("CO/J.SEQ"));
                --behind.storeCount;
                TESTS::writeFile(w.file("CO/J.SEQ"), PLAT::encodeJournalCount(behind));
                if (torn.compare(binding, 28, pending, binding, 28) == 0) {
                    EXPECT_EQ(j.read().state, PLAT::Journal::State::DAMAGED);
                }
                TESTS::writeFile(w.file("CO/J.SEQ"), after.at("CO/J.SEQ"));

                // The next store keeps the marks again.
                j.commit(storeIntoEach('3'), "STORE 3");
                EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR);
                EXPECT_EQ(j.lastMarks().size(), 36u);
            }
        }
    }
}

// A journal cut anywhere, or damaged by the disk in any byte of its pending record's binding, ends
// nothing, and a pending record that is not whole is never applied: it is read as clear where the
// count file tells its store finished (a cut that leaves its binding's identity and a byte of its
// count, the first in which the count file's count and the one before it differ; a damage in the
// binding alone), and otherwise damaged, to be told and set aside. A cut after the whole pending
// record changes nothing of how its store is completed. The records of the versions before, whose
// pending record holds its binding after its ops, and a clear record at the start. This version's
// pending record holds its binding in its first part, with a check of its own: cut within that
// part, or damaged in any byte of its binding, it no longer tells which store it is of, and is
// damaged whatever the count file says; cut after it, the count file decides as above.
TEST(JournalState, AJournalCutOrDamagedInItsBindingIsClearWhereItsStoreFinishedAndElseDamaged) {
    using State = PLAT::Journal::State;
    TESTS::TempWorkDir w;
    PLAT::makeDirs("CO");
    for (int i = 0; i < 4; ++i) TESTS::writeFile(w.file("CO/F" + std::to_string(10 + i) + ".DAT"), std::string(2000, 'a'));
    PLAT::Journal j("CO\\J.DAT");
    // Two stores into two files each, its sizes and marks kept: every part of each record kind, small
    // enough to be cut at every length.
    j.commit(deletionLike(), "STORE 1");
    PLAT::recordFileEvents(true);
    j.commit(itemLike(), "STORE 2");
    PLAT::recordFileEvents(false);
    const std::vector<std::string> records = recordsWritten();
    ASSERT_EQ(records.size(), 2u);
    const CRASH::Folder after = CRASH::snapshot("CO");
    const std::string finished = after.at("CO/J.SEQ");
    PLAT::JournalCount count = *PLAT::decodeJournalCount(finished);
    --count.storeCount;
    const std::string behind = PLAT::encodeJournalCount(count);
    const std::string older = olderRecord(PLAT::decodeJournal(records[0]));

    struct Kind {
        const char* name;
        std::string file;
        size_t pendingEnd;  // 0: no pending record
        bool firstPart;     // this version's form: the binding and its check at the record's start
    };
    const size_t firstEnd = 13 + 28 + 4;  // the first part's end
    const Kind kinds[] = {
        {"a store of this version, its clear record after it", records[0] + records[1], records[0].size(), true},
        {"a store of the version before, its clear record after it", previousForm(records[0]) + records[1],
         previousForm(records[0]).size(), false},
        {"a pending record of the version before", older, older.size(), false},
        {"a clear record at the start", records[1], 0, false},
    };
    auto readAs = [&](const std::string& journal, const std::string& countFile) {
        TESTS::writeFile(w.file("CO/J.DAT"), journal);
        TESTS::writeFile(w.file("CO/J.SEQ"), countFile);
        const PLAT::Journal::Read r = j.read();
        // Nor does anything else a store or the company choice asks of the journal end the program.
        j.lastSizes();
        j.lastMarks();
        j.countState();
        j.firstRestored();
        return r.state;
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const size_t binding = k.pendingEnd ? k.file.rfind("KVXB", k.pendingEnd) : 0;
        ASSERT_NE(binding, std::string::npos);
        for (size_t len = 0; len <= k.file.size(); ++len) {
            SCOPED_TRACE("cut to " + std::to_string(len));
            const std::string cut = k.file.substr(0, len);
            if (!k.pendingEnd) {
                const bool bindingLeft = len == 0 || len >= 13 + 28;
                EXPECT_EQ(readAs(cut, finished), bindingLeft ? State::CLEAR : State::DAMAGED);
                continue;
            }
            const bool whole = len >= k.pendingEnd;
            const bool counted = len == 0 || whole || (k.firstPart ? len >= firstEnd : len > binding + 20);
            EXPECT_EQ(readAs(cut, finished), counted ? State::CLEAR : State::DAMAGED);
            // The count file one behind (put back without the journal): the clear record after the
            // pending one, whole, tells the store made and counted; else the store waits.
            const bool clearAfter = len == k.file.size() && k.file.size() > k.pendingEnd;
            EXPECT_EQ(readAs(cut, behind), len == 0 || clearAfter ? State::CLEAR : whole ? State::PENDING : State::DAMAGED);
        }
        if (!k.pendingEnd) continue;
        // Every byte of the binding damaged: its store finished, clear (but in this version's form,
        // whose first part then fails its own check); not counted, damaged.
        if (k.firstPart) {
            ASSERT_EQ(binding, 13u);
        }
        for (size_t at = binding; at < binding + 28; ++at) {
            SCOPED_TRACE("damaged at " + std::to_string(at));
            std::string damaged = k.file;
            damaged[at] = char(damaged[at] ^ 0x5A);
            EXPECT_EQ(readAs(damaged, finished), k.firstPart ? State::DAMAGED : State::CLEAR);
            EXPECT_EQ(readAs(damaged, behind), State::DAMAGED);
        }
        // A damaged record set aside leaves a clear journal.
        ASSERT_EQ(readAs(k.file.substr(0, binding + 10), finished), State::DAMAGED);
        EXPECT_EQ(j.setAside(), "J.B01");
        EXPECT_EQ(j.read().state, State::CLEAR);
        std::remove(w.file("CO/J.B01").c_str());
    }
}

// The count file decides what a pending record that fails its check was: every byte of a store's
// pending record damaged (each turned to other bits, and to 0), its first sector zeroed, the record
// over no older journal, a shorter one and a longer one (the bytes of the store before behind it:
// its clear record, which names the count file as it stood before the store, or, the version
// before's, its binding), with the count file telling the store finished (its clear record after
// it, or lost) and not (its store half made in the files). Finished, the journal is clear, never
// made again; not finished, it is damaged, to be told and set aside, never applied and never
// cleared, whatever the older bytes behind it say. A zeroed first sector hides which store the
// record was of: damaged, whatever the count file says; so does, in this version's form, any byte
// of the first part that names the store (its head but for the record's checksum, its binding,
// their check), which alone tells which store the record is.
TEST(JournalState, ARecordThatFailsItsCheckIsClearOnlyWhereTheCountFileTellsItsStoreFinished) {
    using State = PLAT::Journal::State;
    const struct Older {
        const char* name;
        std::vector<JournalOp> ops;  // the store before (none: the record is the journal's first)
    } olders[] = {
        {"no older journal", {}},
        {"a shorter older journal", {{JournalOp::WRITE, "F10.DAT", 10, "x"}}},
        {"a longer older journal", {{JournalOp::WRITE, "F11.DAT", 0, std::string(1900, 'l')}}},
    };
    // The store whose pending record is damaged: records in three files (marks kept behind the
    // state), the first write alone made where it stopped.
    const std::vector<JournalOp> store = {{JournalOp::WRITE, "F12.DAT", 300, std::string(120, 's')},
                                          {JournalOp::WRITE, "F13.DAT", 700, std::string(90, 't')},
                                          {JournalOp::WRITE, "F10.DAT", 1500, "TOTAL"}};
    for (const Older& o : olders) {
        SCOPED_TRACE(o.name);
        TESTS::TempWorkDir w;
        PLAT::makeDirs("CO");
        for (int i = 0; i < 4; ++i) TESTS::writeFile(w.file("CO/F" + std::to_string(10 + i) + ".DAT"), std::string(2000, 'a'));
        PLAT::Journal j("CO\\J.DAT");
        if (!o.ops.empty()) j.commit(o.ops, "STORE 1");
        const CRASH::Folder before = CRASH::snapshot("CO");
        PLAT::recordFileEvents(true);
        j.commit(store, "STORE 2");
        PLAT::recordFileEvents(false);
        const CRASH::Folder after = CRASH::snapshot("CO");
        const std::vector<std::string> records = recordsWritten();
        ASSERT_EQ(records.size(), 2u);
        // The records of this version's form, and as the version before wrote them over its own
        // journals (the store before's pending record in its form too).
        for (const bool previous : {false, true}) {
            SCOPED_TRACE(previous ? "the version before's form" : "this version's form");
            const std::string pending = previous ? previousForm(records[0]) : records[0];
            std::string older = before.count("CO/J.DAT") ? before.at("CO/J.DAT") : std::string();
            if (previous && !older.empty()) older = previousFormJournal(older);
            if (std::string(o.name) == "a longer older journal") {
                if (previous) {
                    ASSERT_GT(older.rfind("KVXB"), pending.size()) << "the store before's binding lies behind the record";
                } else {
                    ASSERT_GT(older.rfind("KVXC"), pending.size()) << "the store before's clear record lies behind the record";
                }
            }
            if (std::string(o.name) == "a shorter older journal") {
                ASSERT_LT(older.size(), pending.size());
            }
            // Where a damaged byte hides which store the record is of: in this version's form, its first
            // part (the head's tag, state and length, the binding, their check).
            const auto namesStore = [&](size_t at) { return !previous && at < 45 && (at < 9 || at >= 13); };
            CRASH::Folder finished = after;
            if (previous) finished["CO/J.DAT"] = previousFormJournal(after.at("CO/J.DAT"));
            // The journal with the pending record flushed over the older one; the clear record after it.
            std::string stopped = older;
            if (stopped.size() < pending.size()) stopped.resize(pending.size());
            stopped.replace(0, pending.size(), pending);
            CRASH::Folder half = before;
            half["CO/J.DAT"] = stopped;
            half["CO/F12.DAT"].replace(300, 120, std::string(120, 's'));
            if (!before.count("CO/J.SEQ")) {
                PLAT::JournalCount first = *PLAT::decodeJournalCount(after.at("CO/J.SEQ"));
                --first.storeCount;
                half["CO/J.SEQ"] = PLAT::encodeJournalCount(first);
            }
            const struct Count {
                const char* name;
                const CRASH::Folder* files;
                bool clearAfter;
                bool finished;
            } counts[] = {
                {"finished, its clear record after it", &finished, true, true},
                {"finished, its clear record lost", &finished, false, true},
                {"not finished, half made", &half, false, false},
            };
            // The journal read; with ALL, completed where it is not pending (nothing is written), and
            // whatever else a store or the company choice asks of it asked too (nothing ends).
            auto readAs = [&](const std::string& journal, bool all = true) {
                TESTS::writeFile(w.file("CO/J.DAT"), journal);
                const PLAT::Journal::Read r = j.read();
                if (all) {
                    j.lastSizes();
                    j.lastMarks();
                    j.firstRestored();
                    if (r.state != State::PENDING) {
                        EXPECT_FALSE(j.complete(r));
                    }
                }
                return r.state;
            };
            for (const Count& c : counts) {
                SCOPED_TRACE(c.name);
                const std::string journal = c.clearAfter ? finished.at("CO/J.DAT") : stopped;
                CRASH::restore("CO", *c.files);
                TESTS::writeFile(w.file("CO/J.DAT"), journal);
                ASSERT_EQ(j.read().state, c.finished ? State::CLEAR : State::PENDING);
                const State want = c.finished ? State::CLEAR : State::DAMAGED;
                for (size_t at = 0; at < pending.size(); ++at) {
                    for (const bool zero : {false, true}) {
                        std::string damaged = journal;
                        if (zero && damaged[at] == 0) continue;
                        damaged[at] = zero ? '\0' : char(damaged[at] ^ 0xA5);
                        const State got = readAs(damaged, at % 8 == 0);
                        if (got != (namesStore(at) ? State::DAMAGED : want)) ADD_FAILURE() << "byte " << at << (zero ? " zeroed" : " damaged") << " read as " << int(got);
                    }
                }
                std::string zeroed = journal;
                std::fill_n(zeroed.begin(), std::min<size_t>(512, zeroed.size()), '\0');
                EXPECT_EQ(readAs(zeroed), State::DAMAGED) << "the first sector zeroed";
                // Nothing was written; set aside, the journal is clear and the files as they were.
                std::string why;
                EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), *c.files, *c.files, {"J.DAT"}, &why)) << why;
                EXPECT_EQ(j.setAside(), "J.B01");
                EXPECT_EQ(j.read().state, State::CLEAR);
                EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), *c.files, *c.files, {"J.DAT", "J.B01"}, &why)) << why;
            }
        }
    }
}

// A store whose pending record a power cut stopped before its first sector was written (never
// flushed, so nothing of the store was made) leaves the records of the store before it in that
// sector and behind the sectors that reached the disk: the journal reads clear, and what that store
// kept (sizes, marks) is still known, from its clear record there, which names the count file as it
// stands.
TEST(JournalState, APendingRecordStoppedBeforeItsFirstSectorKeepsWhatTheStoreBeforeLeft) {
    TESTS::TempWorkDir w;
    PLAT::makeDirs("CO");
    for (int i = 0; i < 12; ++i) TESTS::writeFile(w.file("CO/F" + std::to_string(10 + i) + ".DAT"), std::string(2000, 'a'));
    PLAT::Journal j("CO\\J.DAT");
    j.commit(storeIntoEach('1'), "STORE 1");
    j.commit(storeIntoEach('2'), "STORE 2");
    const CRASH::Folder after = CRASH::snapshot("CO");
    const auto sizes = j.lastSizes();
    const auto marks = j.lastMarks();
    ASSERT_EQ(marks.size(), 36u);
    PLAT::recordFileEvents(true);
    j.commit({{JournalOp::WHOLE, "G.DAT", 0, std::string(262144, 'g')}}, "COUNTS");
    PLAT::recordFileEvents(false);
    const std::string large = recordsWritten().at(0);
    for (const uint64_t sectors : {2, 6, 14}) {
        SCOPED_TRACE("sectors reached: " + std::to_string(sectors));
        CRASH::restore("CO", after);
        std::string journal = after.at("CO/J.DAT");
        CRASH::writeSectors(journal, 0, large, sectors);
        TESTS::writeFile(w.file("CO/J.DAT"), journal);
        EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR);
        EXPECT_EQ(j.lastSizes(), sizes);
        EXPECT_EQ(j.lastMarks(), marks);
        EXPECT_FALSE(j.firstRestored());
        EXPECT_EQ(j.countState(), PLAT::Journal::CountState::SOUND);
    }
}

namespace {

// A pending journal J.DAT of the folder "CO" over the files as they stand, with its count file at
// store 7: what a store leaves once its journal is flushed.
void pendingJournal(const std::vector<JournalOp>& ops, const std::string& name = "J") {
    PLAT::JournalRecord r;
    r.state = PLAT::Journal::State::PENDING;
    r.what = "STORE";
    r.ops = ops;
    r.bound = r.stated = true;
    r.folderId = std::string(16, 'i');
    r.storeCount = 7;
    r.before = PLAT::journalBefore("CO\\", ops);
    const std::string count = PLAT::encodeJournalCount({r.folderId, 7}), record = PLAT::encodeJournal(r);
    PLAT::writeSynced("CO\\" + name + ".SEQ", count.data(), count.size());
    PLAT::writeSynced("CO\\" + name + ".DAT", record.data(), record.size());
}

std::map<std::string, std::string> storeFiles(TESTS::TempWorkDir& w) {
    auto files = TESTS::folderFiles(w.file("CO"));
    files.erase("J.DAT");
    files.erase("J.SEQ");
    return files;
}

// The journal completed: the store whole in the files (WANT) and counted, the journal clear.
void expectCompleted(TESTS::TempWorkDir& w, const std::map<std::string, std::string>& want) {
    PLAT::Journal j("CO\\J.DAT");
    const PLAT::Journal::Read r = j.read();
    ASSERT_EQ(r.state, PLAT::Journal::State::PENDING) << r.fault;
    EXPECT_TRUE(j.complete(r));
    EXPECT_TRUE(storeFiles(w) == want);
    EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR);
    const auto count = PLAT::decodeJournalCount(TESTS::readFile(w.file("CO/J.SEQ")));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->storeCount, 8u);
}

std::string pattern(size_t n, char base) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(base + char(i % 23));
    return s;
}

}  // namespace

// A whole content is written in place (from the start, then cut): stopped inside that write at any
// sector or page, the file ends between its old size (or 0) and the new one holding the new bytes'
// first part, or keeps its old size with them over its first bytes. Each such state, and the store
// found whole with its count not moved on, is completed to the finished store and counted.
TEST(JournalState, AWholeContentStoppedAtAnySectorIsCompletedToTheFinishedStore) {
    TESTS::TempWorkDir w;
    const std::vector<JournalOp> ops = {
        {JournalOp::WRITE, "A.DAT", 100, "new record"},
        {JournalOp::WHOLE, "N.T44", 0, pattern(748, 'a')},     // a side file copied: new
        {JournalOp::WHOLE, "V.DAT", 0, pattern(51200, 'b')},   // grown from 3000 bytes
        {JournalOp::WHOLE, "S.DAT", 0, pattern(2000, 'c')},    // shrunk from 9000 bytes
    };
    auto seedWhole = [&] {
        PLAT::makeDirs("CO");
        for (const std::string& f : PLAT::findFiles("CO\\*")) PLAT::removeFile("CO\\" + f);
        TESTS::writeFile(w.file("CO/A.DAT"), std::string(1500, 'a'));
        TESTS::writeFile(w.file("CO/V.DAT"), std::string(3000, 'v'));
        TESTS::writeFile(w.file("CO/S.DAT"), std::string(9000, 's'));
    };
    auto make = [&](size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const JournalOp& op = ops[i];
            if (op.kind == JournalOp::WHOLE) {
                writeWhole("CO\\" + op.file, op.bytes, op.bytes.size());
            } else {
                patch("CO\\" + op.file, op.off, op.bytes);
            }
        }
    };
    seedWhole();
    make(ops.size());
    const auto finished = storeFiles(w);
    int states = 0;
    for (size_t i = 1; i < ops.size(); ++i) {
        const JournalOp& op = ops[i];
        // Every 512-byte boundary, so every 4 KB page's too.
        for (size_t k = 0; k < op.bytes.size(); k += 512) {
            SCOPED_TRACE(op.file + " stopped at " + std::to_string(k));
            seedWhole();
            pendingJournal(ops);
            make(i);
            writeWhole("CO\\" + op.file, op.bytes, k);
            expectCompleted(w, finished);
            ++states;
        }
    }
    EXPECT_EQ(states, 2 + 100 + 4);
    // Found whole, the count not moved on (stopped before it): counted by the completion.
    seedWhole();
    pendingJournal(ops);
    make(ops.size());
    expectCompleted(w, finished);
}

// A file renamed and then written under its new name in one store, stopped before the rename,
// after it or after the write, is completed (the new name renamed over an older file or not).
TEST(JournalState, ARenameThenAWriteToTheNewNameIsCompletedWhereverItStopped) {
    TESTS::TempWorkDir w;
    const std::vector<JournalOp> ops = {
        {JournalOp::RENAME, "2001.T44", 0, "2002.T44"},
        {JournalOp::WRITE, "2002.T44", 600, "ROW 2002"},
    };
    for (bool over : {false, true}) {
        auto seedRename = [&] {
            PLAT::makeDirs("CO");
            for (const std::string& f : PLAT::findFiles("CO\\*")) PLAT::removeFile("CO\\" + f);
            TESTS::writeFile(w.file("CO/2001.T44"), pattern(1000, 'r'));
            if (over) TESTS::writeFile(w.file("CO/2002.T44"), pattern(700, 'o'));
        };
        seedRename();
        PLAT::renameFile("CO\\2001.T44", "CO\\2002.T44");
        patch("CO\\2002.T44", 600, "ROW 2002");
        const auto finished = storeFiles(w);
        for (int stop = 0; stop <= 2; ++stop) {
            SCOPED_TRACE(std::string(over ? "over an older file, " : "") + "stopped after op " + std::to_string(stop));
            seedRename();
            pendingJournal(ops);
            if (stop >= 1) PLAT::renameFile("CO\\2001.T44", "CO\\2002.T44");
            if (stop >= 2) patch("CO\\2002.T44", 600, "ROW 2002");
            expectCompleted(w, finished);
        }
        // The new name holding, where the store writes, bytes that neither the renamed file nor the
        // write put there.
        seedRename();
        pendingJournal(ops);
        PLAT::renameFile("CO\\2001.T44", "CO\\2002.T44");
        patch("CO\\2002.T44", 600, "FOREIGN!");
        EXPECT_EQ(PLAT::Journal("CO\\J.DAT").read().state, PLAT::Journal::State::DAMAGED);
    }
}

// Another store appends to a file the stopped store writes within its end (a new customer after a
// receipt's posting): the stopped store is completed, the appended record kept.
TEST(JournalState, AStoppedStoreIsCompletedOverAFileAnotherStoreAppendedTo) {
    TESTS::TempWorkDir w;
    const std::vector<JournalOp> ops = {
        {JournalOp::WRITE, "A.DAT", 100, "TOTL"},
        {JournalOp::WRITE, "A.DAT", 1200, "TOTAL TWO"},
        {JournalOp::WHOLE, "C.TXT", 0, "counter 7\r\n"},
    };
    for (size_t stop = 0; stop <= ops.size(); ++stop) {
        SCOPED_TRACE(stop);
        seed(w);
        pendingJournal(ops);
        for (size_t i = 0; i < stop; ++i) {
            if (ops[i].kind == JournalOp::WHOLE)
                writeWhole("CO\\" + ops[i].file, ops[i].bytes, ops[i].bytes.size());
            else
                patch("CO\\" + ops[i].file, ops[i].off, ops[i].bytes);
        }
        patch("CO\\A.DAT", 1500, std::string(302, 'N'));
        auto want = storeFiles(w);
        want["A.DAT"].replace(100, 4, "TOTL");
        want["A.DAT"].replace(1200, 9, "TOTAL TWO");
        want["C.TXT"] = "counter 7\r\n";
        expectCompleted(w, want);
    }
}

// A file of counters that its kind makes again whole (PLAT::JournalRemade), found gone, cut, other
// at the stopped store's bytes, or changed before what a write past its end appends: the completion
// makes it again whole in place of the store's writes into it, with the store's other writes, and
// tells it (Read::remade). Found as the store can have left it, the store's writes are made into
// it as ever. The store's other files are checked as ever: one holding other bytes, or a journal of
// another folder, is never applied, and nothing is written, the counters included.
TEST(JournalState, AFileItsKindMakesAgainWholeIsMadeSoAndTheOtherFilesAreCheckedAsEver) {
    TESTS::TempWorkDir w;
    static const bool registered = PLAT::remadeByCompletion(
        "RJ.DAT", {[](const std::string& f) { return f == "N.CNT"; }, [] { return std::string(64, 'Z'); }});
    ASSERT_TRUE(registered);
    const std::vector<JournalOp> within = {{JournalOp::WRITE, "A.DAT", 100, "new record"},
                                           {JournalOp::WRITE, "N.CNT", 8, "0008"}};
    const std::vector<JournalOp> past = {{JournalOp::WRITE, "A.DAT", 100, "new record"},
                                         {JournalOp::WRITE, "N.CNT", 40, "0041"}};
    auto files = [&] {
        auto f = TESTS::folderFiles(w.file("CO"));
        for (const char* j : {"RJ.DAT", "RJ.SEQ", "J.DAT", "J.SEQ"}) f.erase(j);
        return f;
    };
    const struct Case {
        const char* what;
        const std::vector<JournalOp>* ops;
        std::function<void()> counters;
        bool remade;
    } cases[] = {
        {"as the store found them", &within, [] {}, false},
        {"the store's write made", &within, [] { patch("CO\\N.CNT", 8, "0008"); }, false},
        {"gone", &within, [] { PLAT::removeFile("CO\\N.CNT"); }, true},
        {"cut", &within, [] { PLAT::File("CO\\N.CNT", PLAT::File::READWRITE).truncate(4); }, true},
        {"cut just past the store's write", &within, [] { PLAT::File("CO\\N.CNT", PLAT::File::READWRITE).truncate(12); },
         true},
        {"other at the store's bytes", &within, [] { patch("CO\\N.CNT", 8, "XXXX"); }, true},
        {"written past their end, found as before", &past, [] {}, false},
        {"written past their end, gone", &past, [] { PLAT::removeFile("CO\\N.CNT"); }, true},
        {"written past their end, changed before it", &past, [] { patch("CO\\N.CNT", 20, "YY"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seed(w);
        TESTS::writeFile(w.file("CO/N.CNT"), std::string(32, '0'));
        pendingJournal(*c.ops, "RJ");
        c.counters();
        auto want = files();
        want["A.DAT"].replace(100, 10, "new record");
        if (c.remade) {
            want["N.CNT"] = std::string(64, 'Z');
        } else {
            const JournalOp& op = c.ops->back();
            want["N.CNT"].resize(std::max(want["N.CNT"].size(), size_t(op.off) + op.bytes.size()));
            want["N.CNT"].replace(size_t(op.off), op.bytes.size(), op.bytes);
        }
        PLAT::Journal j("CO\\RJ.DAT");
        const PLAT::Journal::Read r = j.read();
        ASSERT_EQ(r.state, PLAT::Journal::State::PENDING) << r.fault;
        EXPECT_EQ(r.remade, c.remade ? std::vector<std::string>{"N.CNT"} : std::vector<std::string>{});
        EXPECT_TRUE(j.complete(r));
        EXPECT_TRUE(files() == want);
        EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR);
    }
    // The counters gone, and the store's other file not as it can have left it, or the journal of
    // another folder: never applied, nothing written.
    const struct Refused {
        const char* what;
        std::function<void()> damage;
    } refused[] = {
        {"another file holding other bytes", [] { patch("CO\\A.DAT", 100, "FOREIGN!!!"); }},
        {"another folder's journal", [] {
             const std::string count = PLAT::encodeJournalCount({std::string(16, 'o'), 7});
             PLAT::writeSynced("CO\\RJ.SEQ", count.data(), count.size());
         }},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.what);
        seed(w);
        TESTS::writeFile(w.file("CO/N.CNT"), std::string(32, '0'));
        pendingJournal(within, "RJ");
        PLAT::removeFile("CO\\N.CNT");
        c.damage();
        const auto before = files();
        PLAT::Journal j("CO\\RJ.DAT");
        const PLAT::Journal::Read r = j.read();
        EXPECT_EQ(r.state, PLAT::Journal::State::DAMAGED);
        EXPECT_FALSE(j.complete(r));
        EXPECT_TRUE(files() == before);
    }
}

namespace {

// The shapes of the stores of the three journals, over a folder "CO" of record files: an invoice
// (records written in place in three files, one grown, a counter written whole), a receipt (two
// records in place), a declaration (a record, an index entry and a side file of some sectors, its
// record longer than twelve sectors).
struct StoreShape {
    const char* kind;
    std::function<std::vector<JournalOp>(char)> ops;
};
const std::vector<StoreShape>& storeShapes() {
    static const std::vector<StoreShape> shapes = {
        {"invoices",
         [](char c) {
             return std::vector<JournalOp>{{JournalOp::WRITE, "TM.DAT", 300, std::string(700, c)},
                                           {JournalOp::WRITE, "TI.DAT", 40, std::string(12, c)},
                                           {JournalOp::WRITE, "MF.DAT", 1200, std::string(900, c)},
                                           {JournalOp::WHOLE, "AKAR.DAT", 0, std::string(4, c)}};
         }},
        {"receipts",
         [](char c) {
             return std::vector<JournalOp>{{JournalOp::WRITE, "AM.DAT", 600, std::string(300, c)},
                                           {JournalOp::WRITE, "MF.DAT", 100, std::string(40, c)}};
         }},
        {"declarations",
         [](char c) {
             return std::vector<JournalOp>{{JournalOp::WRITE, "DISM.DAT", 1000, std::string(2400, c)},
                                           {JournalOp::WRITE, "DISI.DAT", 30, std::string(14, c)},
                                           {JournalOp::WHOLE, "2001.T44", 0, std::string(4000, c)}};
         }},
    };
    return shapes;
}

void seedRecords() {
    PLAT::makeDirs("CO");
    for (const char* f : {"TM.DAT", "TI.DAT", "MF.DAT", "AM.DAT", "DISM.DAT", "DISI.DAT"})
        TESTS::writeFile(std::string("CO/") + f, std::string(3000, 'r'));
}

// The journal J.DAT before a store: what the older journal holds, by the last store through it.
struct Older {
    const char* what;
    // The stores through the journal before (their bytes: longer or shorter records).
    std::vector<std::vector<JournalOp>> stores;
    bool previousForm = false;  // the last one's pending record as the version before wrote it
};

// The last store's pending record (and the clear record after it) rewritten in the form of the
// version before this one: its binding after its ops.
void toPreviousForm(const std::string& path) {
    const std::string b = TESTS::readFile(path);
    ASSERT_EQ(uint8_t(b.at(4)), 2u);
    TESTS::writeFile(path, previousFormJournal(b));
}

}  // namespace

// A power cut inside a store's pending write, before its flush, leaves the journal's first sector as
// the store before left it, whatever other sectors of the new record reached the disk, over an empty,
// a shorter or a longer older journal (its clear record before or past the new record's end, or a
// pending record of the version before, whose binding lies past the new record's end): the journal
// reads clear, nothing is set aside or applied, the files stand as before, and the store made again
// goes through. Its first sector written last, the record is whole on the disk before any file is
// touched: damaged after that (any byte of it changed, its first sector zeroed), with the store half
// made or not yet begun, it is never read as clear.
TEST(JournalState, APendingWriteStoppedBeforeItsFlushIsNeverDamageAndOneDamagedAfterItIsNeverClear) {
    using State = PLAT::Journal::State;
    TESTS::TempWorkDir w;
    const std::vector<JournalOp> small = {{JournalOp::WRITE, "TI.DAT", 10, "n"}};
    const std::vector<JournalOp> large = {{JournalOp::WRITE, "TM.DAT", 0, std::string(3000, 'L')},
                                          {JournalOp::WRITE, "AM.DAT", 0, std::string(3000, 'L')},
                                          {JournalOp::WRITE, "DISM.DAT", 0, std::string(3000, 'L')}};
    const std::vector<JournalOp> longer = {{JournalOp::WRITE, "MF.DAT", 0, std::string(2000, 'l')}};
    const std::vector<Older> olders = {
        {"an empty journal", {}},
        {"a shorter journal", {small}},
        {"a longer journal, its clear record past the new record's end", {large}},
        {"a longer journal, its clear record before the new record's end", {longer}},
        {"a longer journal of the version before, its binding past the new record's end", {large}, true},
    };
    for (const StoreShape& shape : storeShapes()) {
        for (const Older& older : olders) {
            SCOPED_TRACE(std::string(shape.kind) + " over " + older.what);
            std::filesystem::remove_all(w.file("CO"));
            seedRecords();
            PLAT::Journal j("CO\\J.DAT");
            for (const auto& ops : older.stores) j.commit(ops, "EARLIER");
            if (older.previousForm) toPreviousForm(w.file("CO/J.DAT"));
            const CRASH::Folder before = CRASH::snapshot("CO");
            const std::string countBefore = before.count("CO/J.SEQ") ? before.at("CO/J.SEQ") : std::string();
            PLAT::recordFileEvents(true);
            j.commit(shape.ops('S'), "STORE");
            PLAT::recordFileEvents(false);
            const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
            const CRASH::Folder after = CRASH::snapshot("CO");
            const std::string pending = recordsWritten().at(0);
            ASSERT_EQ(PLAT::decodeJournal(pending).state, State::PENDING);
            // The events until the first write of a store file: the journal's (and its count file's
            // on a first store).
            std::vector<PLAT::FileEvent> journalOnly;
            for (const PLAT::FileEvent& e : events) {
                const bool journal = e.path.rfind("CO/J.", 0) == 0 || e.path.rfind("CO/.J.", 0) == 0 || e.path == "CO";
                if (e.kind == PLAT::FileEvent::WRITE && !journal) break;
                journalOnly.push_back(e);
            }
            size_t states = 0;
            CRASH::forEachState(
                before, journalOnly, "CO",
                [&](const CRASH::State& st) {
                    ++states;
                    SCOPED_TRACE(st.how);
                    CRASH::restore("CO", st.files);
                    const std::string journal = st.files.count("CO/J.DAT") ? st.files.at("CO/J.DAT") : std::string();
                    const bool whole = journal.size() >= pending.size() && journal.compare(0, pending.size(), pending) == 0;
                    const PLAT::Journal::Read r = j.read();
                    if (whole) {
                        // Whole on the disk: completed to the finished store.
                        ASSERT_EQ(r.state, State::PENDING) << r.fault;
                        EXPECT_TRUE(j.complete(r));
                        std::string why;
                        EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), after, after, {"J.DAT"}, &why)) << why;
                        return;
                    }
                    ASSERT_EQ(r.state, State::CLEAR) << r.fault;
                    std::string why;
                    EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), st.files, st.files, {}, &why)) << why;
                    EXPECT_NE(j.countState(), PLAT::Journal::CountState::DAMAGED);
                    j.lastSizes();
                    // The store made again goes through, the journal clear after it.
                    j.commit(shape.ops('T'), "AGAIN");
                    EXPECT_EQ(j.read().state, State::CLEAR);
                    const auto count = PLAT::decodeJournalCount(TESTS::readFile(w.file("CO/J.SEQ")));
                    ASSERT_TRUE(count);
                    EXPECT_EQ(count->storeCount, older.stores.size() + 1);
                    for (const JournalOp& op : shape.ops('T')) {
                        if (op.kind != JournalOp::WRITE) continue;
                        EXPECT_EQ(TESTS::readFile(w.file("CO/" + op.file)).substr(size_t(op.off), op.bytes.size()), op.bytes);
                    }
                    for (const std::string& f : PLAT::findFiles("CO\\J.B*")) ADD_FAILURE() << f << " set aside";
                },
                CRASH::journalClears({"J.DAT"}));
            EXPECT_GT(states, 2u);

            // Damaged after its flush: with nothing of the store made yet, and with its first
            // file written; the count file behind.
            for (const bool begun : {false, true}) {
                CRASH::Folder flushed = before;
                flushed["CO/J.DAT"] = before.count("CO/J.DAT") ? before.at("CO/J.DAT") : std::string();
                CRASH::writeSectors(flushed["CO/J.DAT"], 0, pending, ~uint64_t(0));
                if (pending.size() > 64 * 512) continue;
                if (older.stores.empty()) flushed["CO/J.SEQ"] = after.at("CO/J.SEQ");  // its count, not moved on
                if (!older.stores.empty()) flushed["CO/J.SEQ"] = countBefore;
                {
                    PLAT::JournalCount k = *PLAT::decodeJournalCount(flushed["CO/J.SEQ"]);
                    k.storeCount = PLAT::decodeJournal(pending).storeCount;
                    flushed["CO/J.SEQ"] = PLAT::encodeJournalCount(k);
                }
                if (begun) {
                    const JournalOp op = shape.ops('S').front();
                    std::string& f = flushed["CO/" + op.file];
                    f.replace(size_t(op.off), op.bytes.size(), op.bytes);
                }
                CRASH::restore("CO", flushed);
                ASSERT_EQ(j.read().state, State::PENDING) << j.read().fault;
                const std::string whole = flushed["CO/J.DAT"];
                // Every byte over the store half made; every eleventh over the store not begun.
                for (size_t at = 0; at < pending.size(); at += begun ? 1 : 11) {
                    std::string damaged = whole;
                    damaged[at] = char(damaged[at] ^ 0x5A);
                    TESTS::writeFile(w.file("CO/J.DAT"), damaged);
                    const State got = j.read().state;
                    if (got != State::DAMAGED) ADD_FAILURE() << "byte " << at << " damaged read as " << int(got);
                }
                std::string zeroed = whole;
                std::fill_n(zeroed.begin(), std::min<size_t>(512, zeroed.size()), '\0');
                TESTS::writeFile(w.file("CO/J.DAT"), zeroed);
                EXPECT_EQ(j.read().state, State::DAMAGED) << "the first sector zeroed";
            }
        }
    }
}

// The version before this one wrote a pending record's binding after its ops: one of its stores
// stopped in a folder upgraded since (its record whole on the disk, some of its files written) is
// completed as it was, and the next store goes on.
TEST(JournalState, AStoppedStoreOfTheVersionBeforeIsCompleted) {
    TESTS::TempWorkDir w;
    seedRecords();
    PLAT::Journal j("CO\\J.DAT");
    j.commit(storeShapes()[0].ops('1'), "FIRST");
    const CRASH::Folder before = CRASH::snapshot("CO");
    PLAT::recordFileEvents(true);
    j.commit(storeShapes()[0].ops('2'), "SECOND");
    PLAT::recordFileEvents(false);
    const CRASH::Folder after = CRASH::snapshot("CO");
    PLAT::JournalRecord r = PLAT::decodeJournal(recordsWritten().at(0));
    ASSERT_EQ(r.state, PLAT::Journal::State::PENDING);
    ASSERT_TRUE(r.bindingFirst);
    r.bindingFirst = false;
    const std::string older = PLAT::encodeJournal(r);
    ASSERT_EQ(older[4], 1);
    CRASH::Folder stopped = before;
    stopped["CO/J.DAT"] = older;
    const JournalOp& first = r.ops.front();
    stopped["CO/" + first.file].replace(size_t(first.off), first.bytes.size(), first.bytes);
    CRASH::restore("CO", stopped);
    const PLAT::Journal::Read got = j.read();
    ASSERT_EQ(got.state, PLAT::Journal::State::PENDING) << got.fault;
    EXPECT_FALSE(got.made);
    EXPECT_TRUE(j.complete(got));
    std::string why;
    EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), after, after, {"J.DAT"}, &why)) << why;
    EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR);
    j.commit(storeShapes()[1].ops('3'), "THIRD");
    EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR);
    EXPECT_EQ(PLAT::decodeJournalCount(TESTS::readFile(w.file("CO/J.SEQ")))->storeCount, 3u);
}
