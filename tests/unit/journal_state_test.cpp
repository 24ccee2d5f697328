// The state of the files a pending store was written over, and the check of the files against it
// before a completion: what a stopped store can leave fits, anything else does not.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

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
            case JournalOp::WHOLE: PLAT::writeWholeAtomic(p, op.bytes); break;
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

// A clear record torn in its writing (its first bytes written over the pending record) is clear: the
// count file it names tells the store made. The first count file of a folder leaves no temporary
// file beside it.
TEST(JournalState, AClearRecordTornInItsWritingIsClearAndTheFirstCountLeavesNoTemporaryFile) {
    TESTS::TempWorkDir w;
    seed(w);
    PLAT::Journal j("CO\\J.DAT");
    PLAT::recordFileEvents(true);
    j.commit({JournalOp{JournalOp::WRITE, "A.DAT", 100, std::string(3000, 'n')}}, "STORE 1");
    PLAT::recordFileEvents(false);
    std::vector<std::string> records;
    for (const PLAT::FileEvent& e : PLAT::recordedFileEvents())
        if (e.kind == PLAT::FileEvent::WRITE && e.path == "CO/J.DAT") records.push_back(e.bytes);
    ASSERT_EQ(records.size(), 2u);
    const std::string pending = records[0], clear = records[1];
    ASSERT_EQ(PLAT::decodeJournal(clear).state, PLAT::Journal::State::CLEAR);
    ASSERT_GT(pending.size(), clear.size());
    for (const std::string& f : PLAT::findFiles("CO\\*")) EXPECT_TRUE(f[0] != '.') << f << " left";
    for (size_t torn : {size_t(41), (41 + clear.size()) / 2, clear.size() - 1}) {
        SCOPED_TRACE(torn);
        TESTS::writeFile(w.file("CO/J.DAT"), clear.substr(0, torn) + pending.substr(torn));
        EXPECT_EQ(j.read().state, PLAT::Journal::State::CLEAR) << j.read().fault;
        EXPECT_EQ(j.countState(), PLAT::Journal::CountState::SOUND);
    }
    // Torn within its binding: not known, damaged.
    TESTS::writeFile(w.file("CO/J.DAT"), clear.substr(0, 30) + pending.substr(30));
    EXPECT_EQ(j.read().state, PLAT::Journal::State::DAMAGED);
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
