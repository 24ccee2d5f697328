// The journal that makes a store all or nothing, the capture of a store's writes, and the crash
// states built from recorded file events.
#include "platform/journal.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "platform/files.h"

namespace {

using PLAT::Journal;
using PLAT::JournalOp;

std::string bytes(size_t n, char c) { return std::string(n, c); }

// A small store over three files of a folder "CO": a record written in the middle of A.DAT, B.DAT
// grown, C.DAT made anew; what it writes goes through the ordinary file calls.
void smallStore() {
    PLAT::File a("CO\\A.DAT", PLAT::File::READWRITE);
    a.writeAt(100, "new record", 10);
    a.close();
    PLAT::File b("CO\\B.DAT", PLAT::File::READWRITE);
    b.writeAt(b.size(), bytes(5000, 'b').data(), 5000);
    b.close();
    PLAT::writeWholeAtomic("CO\\C.TXT", "counter 7\r\n");
}

void seedFolder() {
    PLAT::makeDirs("CO");
    PLAT::File a("CO\\A.DAT", PLAT::File::CREATE);
    a.writeAt(0, bytes(300, 'a').data(), 300);
    a.close();
    PLAT::File b("CO\\B.DAT", PLAT::File::CREATE);
    b.writeAt(0, bytes(50, 'B').data(), 50);
    b.close();
}

std::vector<JournalOp> capturedSmallStore() {
    PLAT::Capture cap("CO\\");
    smallStore();
    return cap.take();
}

// The folder after a first store through the journal J.DAT: its count file J.SEQ holds its identity
// and the count 1, as in a company that has stored before.
void countedFolder(Journal& j) {
    seedFolder();
    PLAT::Capture cap("CO\\");
    PLAT::File a("CO\\A.DAT", PLAT::File::READWRITE);
    a.writeAt(0, "first", 5);
    a.close();
    j.commit(cap.take(), "STORE 0");
}

// The journal's pending record as a run's recorded events wrote it (its first write).
// The clear record a store wrote after its pending record at the start of the journal file BYTES.
std::string clearAfter(const std::string& bytes) {
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(bytes[5 + size_t(i)])) << (8 * i);
    return bytes.substr(13 + len);
}

std::string pendingOf(const std::vector<PLAT::FileEvent>& events, const std::string& path) {
    const auto records = CRASH::journalRecords(events, [&](const PLAT::FileEvent& e) { return e.path == path; });
    if (!records.empty()) return records.front();
    ADD_FAILURE() << "no write of " << path;
    return {};
}

}  // namespace

TEST(Journal, CrcOfTheCheckValue) { EXPECT_EQ(PLAT::crc32("123456789", 9), 0xCBF43926u); }

TEST(Journal, ACaptureHoldsTheWritesAndItsReadsSeeThem) {
    TESTS::TempWorkDir w;
    seedFolder();
    const CRASH::Folder before = CRASH::snapshot("CO");
    {
        PLAT::Capture cap("CO\\");
        smallStore();
        // Nothing on the disk yet; every read of the program sees the store.
        EXPECT_EQ(CRASH::snapshot("CO"), before);
        EXPECT_EQ(PLAT::fileSize("CO\\B.DAT"), 5050);
        EXPECT_TRUE(PLAT::fileExists("CO\\C.TXT"));
        EXPECT_EQ(PLAT::readWhole("CO\\C.TXT").value_or(""), "counter 7\r\n");
        PLAT::File a("CO\\A.DAT", PLAT::File::READ);
        char got[12] = {};
        a.readAt(99, got, 12);
        EXPECT_EQ(std::string(got, 12), "anew recorda");
        PLAT::File c("CO\\C.DAT", PLAT::File::CREATE);  // made anew: not on the disk
        c.writeAt(0, "x", 1);
        EXPECT_EQ(c.size(), 1);
        c.close();
        EXPECT_FALSE(TESTS::exists(w.file("CO/C.DAT")));
        const auto ops = cap.take();
        ASSERT_EQ(ops.size(), 5u);
        EXPECT_EQ(ops[0], (JournalOp{JournalOp::WRITE, "A.DAT", 100, "new record"}));
        EXPECT_EQ(ops[2].kind, JournalOp::WHOLE);
        EXPECT_EQ(ops[3], (JournalOp{JournalOp::CUT, "C.DAT", 0, ""}));
    }
    // Out of the capture, reads see the disk again.
    EXPECT_EQ(PLAT::fileSize("CO\\B.DAT"), 50);
    EXPECT_FALSE(PLAT::fileExists("CO\\C.TXT"));
}

TEST(Journal, CommitMakesTheStoreAndKeepsTheSizes) {
    TESTS::TempWorkDir w;
    seedFolder();
    Journal j("CO\\J.DAT");
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    j.commit(capturedSmallStore(), "STORE 1");
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    EXPECT_EQ(TESTS::readFile(w.file("CO/A.DAT")).substr(98, 14), "aanew recordaa");
    EXPECT_EQ(TESTS::readFile(w.file("CO/C.TXT")), "counter 7\r\n");
    const auto sizes = j.lastSizes();
    EXPECT_EQ(sizes.at("A.DAT"), 300);
    EXPECT_EQ(sizes.at("B.DAT"), 5050);
    // A file only ever written whole is no record file that only grows: its size is not kept.
    EXPECT_FALSE(sizes.count("C.TXT"));
    // The sizes are carried over stores that write other files.
    {
        PLAT::Capture cap("CO\\");
        PLAT::writeWholeAtomic("CO\\D.TXT", "d");
        PLAT::File e("CO\\E.DAT", PLAT::File::CREATE);
        e.writeAt(0, "eee", 3);
        e.close();
        j.commit(cap.take(), "STORE 2");
    }
    EXPECT_EQ(j.lastSizes().at("B.DAT"), 5050);
    EXPECT_EQ(j.lastSizes().at("E.DAT"), 3);
    EXPECT_FALSE(j.lastSizes().count("D.TXT"));
    // A file a store removes is kept no more.
    {
        PLAT::Capture cap("CO\\");
        EXPECT_TRUE(PLAT::removeFile("CO\\E.DAT"));
        j.commit(cap.take(), "STORE 3");
    }
    EXPECT_FALSE(TESTS::exists(w.file("CO/E.DAT")));
    EXPECT_FALSE(j.lastSizes().count("E.DAT"));
    EXPECT_EQ(j.lastSizes().at("B.DAT"), 5050);
    // The count file: the folder's identity and its three stores.
    const auto count = PLAT::decodeJournalCount(TESTS::readFile(w.file("CO/J.SEQ")));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->storeCount, 3u);
    EXPECT_EQ(j.countFile(), "CO\\J.SEQ");
}

TEST(Journal, APendingStoreIsCompletedOnceAndADamagedOneNeverApplied) {
    TESTS::TempWorkDir w;
    Journal j("CO\\J.DAT");
    countedFolder(j);
    const auto ops = capturedSmallStore();
    const CRASH::Folder before = CRASH::snapshot("CO");
    PLAT::recordFileEvents(true);
    j.commit(ops, "STORE 1");
    PLAT::recordFileEvents(false);
    const auto events = PLAT::recordedFileEvents();
    const CRASH::Folder after = CRASH::snapshot("CO");
    // The journal as it stood once flushed: the run's first write, and its first write of all.
    const std::string pending = pendingOf(events, "CO/J.DAT");

    CRASH::restore("CO", before);
    TESTS::writeFile(w.file("CO/J.DAT"), pending);
    const Journal::Read r = j.read();
    ASSERT_EQ(r.state, Journal::State::PENDING);
    EXPECT_EQ(r.what, "STORE 1");
    EXPECT_EQ(r.ops, ops);
    j.complete(r);
    j.complete(j.read());  // nothing left: a second completion changes nothing
    std::string why;
    EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), after, after, {"J.DAT"}, &why)) << why;
    EXPECT_EQ(TESTS::readFile(w.file("CO/J.SEQ")), after.at("CO/J.SEQ")) << "counted once";

    // Cut, a flipped byte in the op bytes, random bytes behind the magic, a wrong state: damaged.
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"cut to half", pending.substr(0, pending.size() / 2)},
        {"a flipped byte in a record image", [&] {
             std::string s = pending;
             s[s.find("new record")] ^= 0x20;
             return s;
         }()},
        {"random bytes", "KVXJ\x01" + std::string("\x13\x77\x02\x00\xAA\xBB\xCC\xDD", 8) + bytes(600, '\x5A')},
        {"no journal of ours", "\x01" + bytes(200, 'q')},
    };
    for (const auto& [what, img] : damages) {
        SCOPED_TRACE(what);
        CRASH::restore("CO", before);
        TESTS::writeFile(w.file("CO/J.DAT"), img);
        const Journal::Read d = j.read();
        EXPECT_EQ(d.state, Journal::State::DAMAGED);
        j.complete(d);  // never applied
        EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), before, before, {"J.DAT"}, &why)) << why;
        const std::string aside = j.setAside();
        EXPECT_EQ(aside, "J.B01");
        EXPECT_EQ(TESTS::readFile(w.file("CO/J.B01")), img);
        EXPECT_EQ(j.read().state, Journal::State::CLEAR);
        std::remove(w.file("CO/J.B01").c_str());
    }
    // An older version's clear journal (first byte 0) is clear in a folder without count files, and
    // where the count file counts no store through it yet (a first store stopped before its pending
    // record reached the disk); where the count file counts stores, the record at its start was
    // lost, and its store may be half made: damaged. An empty journal and one with its sizes and no
    // binding are clear; the sizes of the last are kept.
    const std::string counted = TESTS::readFile(w.file("CO/J.SEQ"));
    TESTS::writeFile(w.file("CO/J.DAT"), std::string(1, '\0') + bytes(100, 'z'));
    EXPECT_EQ(j.read().state, Journal::State::DAMAGED);
    std::remove(w.file("CO/J.SEQ").c_str());
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    TESTS::writeFile(w.file("CO/J.SEQ"), PLAT::encodeJournalCount({std::string(16, 'n'), 0}));
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    // Holding the binding of this very folder, it is a record of this version whose start was lost.
    TESTS::writeFile(w.file("CO/J.DAT"), std::string(1, '\0') + bytes(100, 'z') + "KVXB" + bytes(16, 'n') + bytes(8, '\0'));
    EXPECT_EQ(j.read().state, Journal::State::DAMAGED);
    TESTS::writeFile(w.file("CO/J.SEQ"), counted);
    TESTS::writeFile(w.file("CO/J.DAT"), "");
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    PLAT::JournalRecord older;
    older.sizes = {{"A.DAT", 300}};
    TESTS::writeFile(w.file("CO/J.DAT"), PLAT::encodeJournal(older));
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    EXPECT_EQ(j.lastSizes().at("A.DAT"), 300);
}

// Every state a stop or a power cut can leave in a commit completes to the old or the new folder.
TEST(Journal, EveryCrashStateOfACommitCompletesWhole) {
    TESTS::TempWorkDir w;
    // An earlier store leaves a clear journal with sizes, as in a company that has stored before.
    Journal j("CO\\J.DAT");
    countedFolder(j);
    std::vector<JournalOp> ops = capturedSmallStore();
    // And a file removed, and one renamed (a RENAME op: its bytes stay where they are).
    TESTS::writeFile(w.file("CO/7.T44"), "side file");
    TESTS::writeFile(w.file("CO/7.O1"), "another");
    {
        PLAT::Capture cap("CO\\");
        EXPECT_TRUE(PLAT::removeFile("CO\\7.O1"));
        EXPECT_TRUE(PLAT::renameExisting("CO\\7.T44", "CO\\8.T44"));
        for (JournalOp& op : cap.take()) ops.push_back(std::move(op));
    }
    const CRASH::Folder before = CRASH::snapshot("CO");
    PLAT::recordFileEvents(true);
    j.commit(ops, "STORE 1");
    PLAT::recordFileEvents(false);
    const CRASH::Folder after = CRASH::snapshot("CO");
    const auto states = CRASH::states(before, PLAT::recordedFileEvents(), "CO");
    size_t damaged = 0;
    for (const CRASH::State& s : states) {
        SCOPED_TRACE(s.how);
        CRASH::restore("CO", s.files);
        Journal::Read r = j.read();
        if (r.state == Journal::State::DAMAGED) {
            ++damaged;
            j.setAside();
        }
        j.complete(r);
        const CRASH::Folder done = CRASH::snapshot("CO");
        std::string why;
        EXPECT_TRUE(CRASH::wholeOneOf(done, before, after, {"J.DAT", "J.B*", "J.SEQ"}, &why)) << why;
        j.complete(j.read());
        EXPECT_EQ(CRASH::snapshot("CO"), done);
        CRASH::restore("CO", {});
    }
    std::printf("[ journal ] %zu crash states of a commit, %zu with the journal torn\n", states.size(), damaged);
    EXPECT_GT(states.size(), 10u);
}

// The kill test mode stops the process right after the n-th change counted from the named file.
TEST(Journal, KillAfterWritesStopsAfterTheNthChangeFromTheNamedFile) {
    TESTS::TempWorkDir w;
    seedFolder();
    const auto ops = capturedSmallStore();
    const CRASH::Folder before = CRASH::snapshot("CO");
    bool pendingSeen = false;
    for (int n : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(n);
        CRASH::restore("CO", before);
        std::remove(w.file("CO/J.DAT").c_str());
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PLAT::killAfterWrites(n, "j.dat");
            PLAT::File a("CO\\A.DAT", PLAT::File::READWRITE);  // before the journal: not counted
            a.writeAt(0, "x", 1);
            a.close();
            Journal("CO\\J.DAT").commit(ops, "STORE 1");
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        // The journal's writes come first (a clear record in place of none, then the pending
        // record, its first sector last); then the ops in order: a store file written only under a
        // pending journal, and a journal never damaged by the stop.
        const std::string a = TESTS::readFile(w.file("CO/A.DAT"));
        EXPECT_EQ(a[0], 'x');
        const Journal::State got = Journal("CO\\J.DAT").read().state;
        EXPECT_NE(got, Journal::State::DAMAGED);
        if (a.substr(100, 10) == "new record") {
            EXPECT_EQ(got, Journal::State::PENDING);
        }
        pendingSeen = pendingSeen || got == Journal::State::PENDING;
    }
    EXPECT_TRUE(pendingSeen);
}

// A large store's journal does not slow the stores after it: the next store leaves the journal as
// short as its own records, and reads take only the records. A capture reads runs of pages it holds
// nothing of from the disk, around the pages it holds.
TEST(Journal, ALargeStoreLeavesNoLongJournalAndCapturedReadsMixDiskAndHeldPages) {
    TESTS::TempWorkDir w;
    seedFolder();
    Journal j("CO\\J.DAT");
    j.commit({JournalOp{JournalOp::WRITE, "BIG.DAT", 0, bytes(300000, 'g')}}, "BIG");
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    EXPECT_EQ(j.lastSizes().at("BIG.DAT"), 300000);
    j.commit({JournalOp{JournalOp::WRITE, "A.DAT", 0, "small"}}, "SMALL");
    EXPECT_LT(PLAT::fileSize("CO\\J.DAT"), 1000);
    EXPECT_EQ(j.lastSizes().at("BIG.DAT"), 300000);

    std::string disk(300000, '\0');
    for (size_t i = 0; i < disk.size(); ++i) disk[i] = char('a' + i % 23);
    TESTS::writeFile(w.file("CO/BIG.DAT"), disk);
    PLAT::Capture cap("CO\\");
    PLAT::File f("CO\\BIG.DAT", PLAT::File::READWRITE);
    f.writeAt(5000, "HELD", 4);
    f.writeAt(200000, "HELD", 4);
    f.truncate(250000);
    f.writeAt(260000, "END", 3);
    std::string want = disk.substr(0, 250000) + std::string(10000, '\0') + "END";
    want.replace(5000, 4, "HELD");
    want.replace(200000, 4, "HELD");
    std::string got(size_t(f.size()), '\0');
    EXPECT_EQ(f.readSome(0, got.data(), got.size() + 100), want.size());
    EXPECT_EQ(got, want);
    std::string mid(9000, '\0');
    f.readAt(196000, mid.data(), mid.size());
    EXPECT_EQ(mid, want.substr(196000, 9000));
}

// A journal belongs to its folder and to the store it was written over: one copied into another
// folder, and one of an earlier store copied back over later stores, fail the check as a damaged one
// does and are never applied; one whose store was made and counted, only its clear stopped, is
// clear without a write; a whole folder copied elsewhere with its journal completes there.
TEST(Journal, AJournalOfAnotherFolderOrOfAnEarlierStoreIsNeverApplied) {
    TESTS::TempWorkDir w;
    Journal j("CO\\J.DAT");
    countedFolder(j);
    const auto ops = capturedSmallStore();
    const CRASH::Folder before = CRASH::snapshot("CO");
    PLAT::recordFileEvents(true);
    j.commit(ops, "STORE 1");
    PLAT::recordFileEvents(false);
    const std::string pending = pendingOf(PLAT::recordedFileEvents(), "CO/J.DAT");
    const CRASH::Folder after = CRASH::snapshot("CO");
    const PLAT::JournalRecord rec = PLAT::decodeJournal(pending);
    ASSERT_EQ(rec.state, Journal::State::PENDING);
    EXPECT_TRUE(rec.bound);
    EXPECT_EQ(rec.storeCount, 1u);

    // The store made and counted, the clear stopped: clear, nothing written again.
    TESTS::writeFile(w.file("CO/J.DAT"), pending);
    Journal::Read r = j.read();
    ASSERT_EQ(r.state, Journal::State::CLEAR) << r.fault;
    PLAT::recordFileEvents(true);
    EXPECT_FALSE(j.complete(r));
    PLAT::recordFileEvents(false);
    EXPECT_TRUE(PLAT::recordedFileEvents().empty()) << "written again";
    EXPECT_TRUE(j.lastMarks().empty()) << "what the lost clear record held is unknown";
    std::string why;
    EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), after, after, {"J.DAT"}, &why)) << why;

    // A later store, then the journal of store 1 copied back (a restored backup): an earlier store.
    {
        PLAT::Capture cap("CO\\");
        PLAT::File a("CO\\A.DAT", PLAT::File::READWRITE);
        a.writeAt(100, "LATER STORE", 11);
        a.close();
        j.commit(cap.take(), "STORE 2");
    }
    const CRASH::Folder later = CRASH::snapshot("CO");
    TESTS::writeFile(w.file("CO/J.DAT"), pending);
    r = j.read();
    EXPECT_EQ(r.state, Journal::State::DAMAGED);
    EXPECT_NE(r.fault.find("store 1, the folder is at store 3"), std::string::npos) << r.fault;
    EXPECT_TRUE(j.lastSizes().empty());
    j.complete(r);
    EXPECT_EQ(j.setAside(), "J.B01");
    EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), later, later, {"J.DAT", "J.B01"}, &why)) << why;
    EXPECT_EQ(TESTS::readFile(w.file("CO/J.B01")), pending);

    // Another company's folder, counted or not: a journal of another folder.
    for (bool counted : {true, false}) {
        SCOPED_TRACE(counted ? "a counted folder" : "a folder that counts nothing");
        PLAT::makeDirs("C2");
        TESTS::writeFile(w.file("C2/A.DAT"), std::string(300, 'z'));
        TESTS::writeFile(w.file("C2/B.DAT"), std::string(50, 'z'));
        Journal j2("C2\\J.DAT");
        if (counted) j2.commit({JournalOp{JournalOp::WRITE, "A.DAT", 0, "own"}}, "OWN");
        const CRASH::Folder own = CRASH::snapshot("C2");
        TESTS::writeFile(w.file("C2/J.DAT"), pending);
        const Journal::Read f = j2.read();
        EXPECT_EQ(f.state, Journal::State::DAMAGED);
        EXPECT_NE(f.fault.find("another folder"), std::string::npos) << f.fault;
        j2.complete(f);
        EXPECT_EQ(j2.setAside(), "J.B01");
        EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("C2"), own, own, {"J.DAT", "J.B01"}, &why)) << why;
        // Nor does another folder's clear journal lend its sizes.
        const std::string cleared = clearAfter(later.at("CO/J.DAT"));
        ASSERT_TRUE(PLAT::decodeJournal(cleared).bound);
        ASSERT_FALSE(PLAT::decodeJournal(cleared).sizes.empty());
        TESTS::writeFile(w.file("C2/J.DAT"), cleared);
        EXPECT_TRUE(j2.lastSizes().empty());
        CRASH::restore("C2", {});
    }

    // The whole folder, as the stop left it, copied elsewhere: completed there.
    CRASH::Folder stopped;
    for (const auto& [p, b] : before) stopped["CP/" + p.substr(3)] = b;
    stopped["CP/J.DAT"] = pending;
    CRASH::restore("CP", stopped);
    Journal j3("CP\\J.DAT");
    r = j3.read();
    ASSERT_EQ(r.state, Journal::State::PENDING) << r.fault;
    j3.complete(r);
    CRASH::Folder moved;
    for (const auto& [p, b] : after) moved["CP/" + p.substr(3)] = b;
    EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CP"), moved, moved, {"J.DAT"}, &why)) << why;

    // An older version's pending journal (no binding, no state): completed in a folder that counts
    // nothing, never in one that counts its stores (where it may be of an earlier store).
    PLAT::JournalRecord older{Journal::State::PENDING, {}, "OLD", ops, {}, false, {}, 0, false, false, {}, {}};
    CRASH::restore("CO", before);
    TESTS::writeFile(w.file("CO/J.DAT"), PLAT::encodeJournal(older));
    EXPECT_EQ(j.read().state, Journal::State::DAMAGED);
    std::remove(w.file("CO/J.SEQ").c_str());
    r = j.read();
    ASSERT_EQ(r.state, Journal::State::PENDING) << r.fault;
    EXPECT_TRUE(r.folderId.empty());
    j.complete(r);
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), after, after, {"J.DAT", "J.SEQ"}, &why)) << why;
    // The next store counts the folder anew.
    j.commit({JournalOp{JournalOp::WRITE, "A.DAT", 0, "next"}}, "NEXT");
    EXPECT_TRUE(PLAT::decodeJournalCount(TESTS::readFile(w.file("CO/J.SEQ"))));
}

// A capture holds removals and renames: the folder as the capture sees it (sizes, reads, listings)
// has them, the disk not; they come out as a removal and a whole write, each made twice as once.
TEST(Journal, ACaptureHoldsRemovalsAndRenames) {
    TESTS::TempWorkDir w;
    seedFolder();
    TESTS::writeFile(w.file("CO/7.T44"), "box 44");
    TESTS::writeFile(w.file("CO/7.O1"), "cars");
    TESTS::writeFile(w.file("CO/8.T44"), "old box 44 of 8");
    const CRASH::Folder before = CRASH::snapshot("CO");
    std::vector<JournalOp> ops;
    {
        PLAT::Capture cap("CO\\");
        EXPECT_TRUE(PLAT::removeFile("CO\\7.O1"));
        EXPECT_FALSE(PLAT::removeFile("CO\\7.O1"));
        EXPECT_FALSE(PLAT::fileExists("CO\\7.O1"));
        EXPECT_TRUE(PLAT::renameExisting("CO\\7.T44", "CO\\8.T44"));
        EXPECT_FALSE(PLAT::renameExisting("CO\\7.T44", "CO\\9.T44"));
        EXPECT_EQ(PLAT::readWhole("CO\\8.T44").value_or(""), "box 44");
        PLAT::writeWholeAtomic("CO\\9.L1", "grid");
        EXPECT_EQ(PLAT::findFiles("CO\\7.*"), std::vector<std::string>{});
        EXPECT_EQ(PLAT::findFiles("CO\\*.T44"), std::vector<std::string>{"8.T44"});
        EXPECT_EQ(PLAT::findFiles("CO\\9.*"), std::vector<std::string>{"9.L1"});
        PLAT::File gone;
        EXPECT_FALSE(gone.open("CO\\7.O1", PLAT::File::READ, false));
        EXPECT_EQ(CRASH::snapshot("CO"), before);
        ops = cap.take();
    }
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0], (JournalOp{JournalOp::REMOVE, "7.O1", 0, ""}));
    EXPECT_EQ(ops[1], (JournalOp{JournalOp::RENAME, "7.T44", 0, "8.T44"}));
    Journal j("CO\\J.DAT");
    j.commit(ops, "SIDE FILES");
    const CRASH::Folder after = CRASH::snapshot("CO");
    EXPECT_FALSE(after.count("CO/7.O1") || after.count("CO/7.T44"));
    EXPECT_EQ(after.at("CO/8.T44"), "box 44");
    EXPECT_EQ(after.at("CO/9.L1"), "grid");
    EXPECT_TRUE(j.lastSizes().empty()) << "files written whole or removed are not kept";
    // The pending journal made again over the store made: the same folder.
    PLAT::JournalRecord again = PLAT::decodeJournal(clearAfter(TESTS::readFile(w.file("CO/J.DAT"))));
    again.state = Journal::State::PENDING;
    again.ops = ops;
    again.what = "SIDE FILES";
    again.storeCount -= 1;
    const auto count = PLAT::decodeJournalCount(TESTS::readFile(w.file("CO/J.SEQ")));
    ASSERT_TRUE(count);
    TESTS::writeFile(w.file("CO/J.SEQ"), PLAT::encodeJournalCount({count->folderId, count->storeCount - 1}));
    TESTS::writeFile(w.file("CO/J.DAT"), PLAT::encodeJournal(again));
    const Journal::Read r = j.read();
    ASSERT_EQ(r.state, Journal::State::PENDING) << r.fault;
    j.complete(r);
    std::string why;
    EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), after, after, {"J.DAT", "J.SEQ"}, &why)) << why;
}

namespace {

// A store through J that writes TEXT at OFF of FILE of "CO" in place.
void writeThrough(Journal& j, const std::string& file, int64_t off, const std::string& text) {
    PLAT::Capture cap("CO\\");
    PLAT::File f("CO\\" + file, PLAT::File::READWRITE);
    f.writeAt(off, text.data(), text.size());
    f.close();
    j.commit(cap.take(), "STORE");
}

}  // namespace

// The marks the journal keeps of what its last stores wrote in place: a file put back from an older
// copy of the same size (or longer) is told, naming it, whichever of the marked pieces holds its
// bytes of before a store; put back as the last store left it, nothing is told. Only the pieces are
// read: a byte changed elsewhere in the file is no business of the marks, and a piece holding bytes
// of no earlier state is damage, which the readers and the checker tell.
TEST(Journal, TheMarksTellAFilePutBackFromAnOlderCopy) {
    TESTS::TempWorkDir w;
    Journal j("CO\\J.DAT");
    countedFolder(j);
    const std::string olderA = TESTS::readFile(w.file("CO/A.DAT")), olderB = TESTS::readFile(w.file("CO/B.DAT"));
    writeThrough(j, "A.DAT", 100, "first record");
    writeThrough(j, "A.DAT", 200, "second one");
    writeThrough(j, "B.DAT", 10, "bb");
    const std::string newA = TESTS::readFile(w.file("CO/A.DAT")), newB = TESTS::readFile(w.file("CO/B.DAT"));
    EXPECT_FALSE(j.firstRestored());
    struct Case {
        const char* what;
        std::string a, b;
        const char* told;  // the file told, "" none
    } cases[] = {
        {"A.DAT of before both stores", olderA, newB, "A.DAT"},
        {"A.DAT of between them (the second record lost)", olderA.substr(0, 100) + "first record" + olderA.substr(112),
         newB, "A.DAT"},
        {"B.DAT older, longer", newA, olderB + "more bytes", "B.DAT"},
        {"a byte no store wrote changed", newA.substr(0, 50) + "X" + newA.substr(51), newB, ""},
        {"a piece damaged, not older", newA.substr(0, 100) + "XXXX" + newA.substr(104), newB, ""},
        {"both as the last stores left them", newA, newB, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TESTS::writeFile(w.file("CO/A.DAT"), c.a);
        TESTS::writeFile(w.file("CO/B.DAT"), c.b);
        EXPECT_EQ(j.firstRestored().file, c.told);
    }
    // Cut below a piece: the sizes tell it, not the marks.
    TESTS::writeFile(w.file("CO/A.DAT"), newA.substr(0, 150));
    TESTS::writeFile(w.file("CO/B.DAT"), newB);
    EXPECT_FALSE(j.firstRestored());
    EXPECT_LT(PLAT::fileSize("CO\\A.DAT"), j.lastSizes().at("A.DAT"));
    // Only the files WHICH takes are looked at.
    TESTS::writeFile(w.file("CO/A.DAT"), olderA);
    EXPECT_EQ(j.firstRestored().file, "A.DAT");
    EXPECT_FALSE(j.firstRestored([](const std::string& f) { return f != "A.DAT"; }));
}

// The marks follow the stores: a later store's piece replaces the ones it overlaps, at most
// MARKS_PER_FILE are kept per file (the newest), a file written whole or removed keeps none; a
// completion keeps them as a commit does; a writer other than the stores renews them.
TEST(Journal, TheMarksFollowTheStoresAndAreRenewedAfterOtherWriters) {
    TESTS::TempWorkDir w;
    Journal j("CO\\J.DAT");
    countedFolder(j);
    writeThrough(j, "A.DAT", 100, "0123456789");
    writeThrough(j, "A.DAT", 105, "abcdefghij");
    std::vector<PLAT::JournalMark> marks;
    for (const PLAT::JournalMark& m : j.lastMarks())
        if (m.file == "A.DAT") marks.push_back(m);
    ASSERT_EQ(marks.size(), 2u) << "the first store's piece at 0 and the later one over the first piece at 100";
    EXPECT_EQ(marks[0].off, 105);
    EXPECT_EQ(marks[0].len, 10);
    EXPECT_EQ(marks[1].off, 0);
    for (int k = 0; k < 12; ++k) writeThrough(j, "B.DAT", k * 3, "x");
    size_t bMarks = 0;
    int64_t lowest = 1000;
    for (const PLAT::JournalMark& m : j.lastMarks())
        if (m.file == "B.DAT") ++bMarks, lowest = std::min(lowest, m.off);
    EXPECT_EQ(bMarks, PLAT::MARKS_PER_FILE);
    EXPECT_EQ(lowest, 12) << "the newest pieces kept";
    {
        PLAT::Capture cap("CO\\");
        PLAT::writeWholeAtomic("CO\\B.DAT", "whole");
        j.commit(cap.take(), "WHOLE");
    }
    for (const PLAT::JournalMark& m : j.lastMarks()) EXPECT_NE(m.file, "B.DAT");

    // A stopped store completed keeps its marks as the commit would have.
    std::vector<JournalOp> ops;
    {
        PLAT::Capture cap("CO\\");
        PLAT::File a("CO\\A.DAT", PLAT::File::READWRITE);
        a.writeAt(250, "stopped", 7);
        a.close();
        ops = cap.take();
    }
    PLAT::JournalRecord pending = PLAT::decodeJournal(TESTS::readFile(w.file("CO/J.DAT")));
    pending.state = Journal::State::PENDING;
    pending.what = "STOPPED";
    pending.ops = ops;
    pending.stated = true;
    pending.before = PLAT::journalBefore("CO\\", ops);
    pending.storeCount = PLAT::decodeJournalCount(TESTS::readFile(w.file("CO/J.SEQ")))->storeCount;
    TESTS::writeFile(w.file("CO/J.DAT"), PLAT::encodeJournal(pending));
    const Journal::Read r = j.read();
    ASSERT_EQ(r.state, Journal::State::PENDING) << r.fault;
    EXPECT_FALSE(j.firstRestored()) << "not looked at while a store is pending";
    ASSERT_TRUE(j.complete(r));
    bool kept = false;
    for (const PLAT::JournalMark& m : j.lastMarks()) kept |= m.file == "A.DAT" && m.off == 250 && m.len == 7;
    EXPECT_TRUE(kept);
    EXPECT_FALSE(j.firstRestored());

    // A writer outside the journal (an upgrade's rewrite) over the marked pieces, the marks renewed:
    // the file as it left it is sound, the copy of before it an older one.
    const std::string beforeUpgrade = TESTS::readFile(w.file("CO/A.DAT"));
    std::string a = beforeUpgrade;
    a.replace(100, 20, std::string(20, 'U'));
    TESTS::writeFile(w.file("CO/A.DAT"), a);
    j.renewMarks({"a.dat"});
    EXPECT_FALSE(j.firstRestored());
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    TESTS::writeFile(w.file("CO/A.DAT"), beforeUpgrade);
    EXPECT_EQ(j.firstRestored().file, "A.DAT");
}

// A file two journals' stores write (the customers' totals): a piece of one journal that a later
// store of the other wrote over is no restored file, where the other's mark matches; a copy older
// than both is told.
const bool writingTogether = PLAT::journalsWritingTogether({"T.DAT", "A2.DAT"});

TEST(Journal, APieceTheOtherJournalWroteSinceIsNoOlderCopy) {
    ASSERT_TRUE(writingTogether);
    TESTS::TempWorkDir w;
    Journal t("CO\\T.DAT"), a("CO\\A2.DAT");
    countedFolder(t);
    const std::string older = TESTS::readFile(w.file("CO/A.DAT"));
    writeThrough(t, "A.DAT", 100, "DEBIT");
    writeThrough(a, "A.DAT", 100, "aaaaa");  // the other journal's store puts the earlier total back
    EXPECT_EQ(t.firstRestored().file, "A.DAT") << "alone, the piece holds its earlier bytes";
    EXPECT_FALSE(t.firstRestored({}, a.lastMarks()));
    EXPECT_FALSE(a.firstRestored({}, t.lastMarks()));
    writeThrough(t, "A.DAT", 200, "MORE");
    TESTS::writeFile(w.file("CO/A.DAT"), older);
    EXPECT_EQ(t.firstRestored({}, a.lastMarks()).file, "A.DAT");
}

// Only a later store of the other journal excuses a piece: one it made before a store of this
// journal (a receipt's credit, then the customer's address changed over it) matches a copy put back
// from between the two just as well, and the change would be lost. The stores of both journals are
// ordered together, a completion as a commit; marks of an earlier version, which kept no order,
// are taken as that version took them.
TEST(Journal, APieceTheOtherJournalWroteBeforeIsNoExcuse) {
    ASSERT_TRUE(writingTogether);
    TESTS::TempWorkDir w;
    Journal t("CO\\T.DAT"), a("CO\\A2.DAT");
    countedFolder(t);
    writeThrough(a, "A.DAT", 100, "CREDIT");
    const std::string between = TESTS::readFile(w.file("CO/A.DAT"));
    writeThrough(t, "A.DAT", 96, "ADDRESS OVER THE CREDIT");
    const std::string after = TESTS::readFile(w.file("CO/A.DAT"));
    auto orderAt = [](const Journal& j, int64_t off) {
        for (const PLAT::JournalMark& m : j.lastMarks())
            if (m.file == "A.DAT" && m.off == off) return m.order;
        ADD_FAILURE() << "no mark at " << off;
        return uint64_t(0);
    };
    EXPECT_LT(orderAt(a, 100), orderAt(t, 96));
    EXPECT_FALSE(t.firstRestored({}, a.lastMarks()));
    TESTS::writeFile(w.file("CO/A.DAT"), between);
    EXPECT_EQ(t.firstRestored({}, a.lastMarks()).file, "A.DAT");
    EXPECT_FALSE(a.firstRestored({}, t.lastMarks())) << "the receipt's piece is as it left it";

    // A stopped store of the other journal that puts the piece's earlier bytes back (the receipt
    // deleted), completed, is ordered as its commit would have been: after the change.
    TESTS::writeFile(w.file("CO/A.DAT"), after);
    std::vector<JournalOp> ops;
    {
        PLAT::Capture cap("CO\\");
        PLAT::File f("CO\\A.DAT", PLAT::File::READWRITE);
        f.writeAt(96, between.data() + 96, 23);
        f.close();
        ops = cap.take();
    }
    PLAT::JournalRecord pending = PLAT::decodeJournal(TESTS::readFile(w.file("CO/A2.DAT")));
    pending.state = Journal::State::PENDING;
    pending.what = "STOPPED";
    pending.ops = ops;
    pending.stated = true;
    pending.before = PLAT::journalBefore("CO\\", ops);
    TESTS::writeFile(w.file("CO/A2.DAT"), PLAT::encodeJournal(pending));
    const Journal::Read r = a.read();
    ASSERT_EQ(r.state, Journal::State::PENDING) << r.fault;
    ASSERT_TRUE(a.complete(r));
    EXPECT_GT(orderAt(a, 96), orderAt(t, 96));
    EXPECT_FALSE(a.firstRestored({}, t.lastMarks()));
    EXPECT_EQ(t.firstRestored().file, "A.DAT") << "alone, the piece holds an earlier state";
    EXPECT_FALSE(t.firstRestored({}, a.lastMarks())) << "written over since by the completed store";

    // The records of an earlier version, without orders, over the copy from between.
    TESTS::writeFile(w.file("CO/A.DAT"), between);
    auto unordered = [&w](const std::string& name) {
        PLAT::JournalRecord rec = PLAT::decodeJournal(TESTS::readFile(w.file("CO/" + name)));
        for (PLAT::JournalMark& m : rec.marks) m.order = 0;
        TESTS::writeFile(w.file("CO/" + name), PLAT::encodeJournal(rec));
    };
    writeThrough(t, "A.DAT", 96, "ADDRESS OVER THE CREDIT");
    TESTS::writeFile(w.file("CO/A.DAT"), between);
    unordered("A2.DAT");
    EXPECT_EQ(t.firstRestored({}, a.lastMarks()).file, "A.DAT") << "an ordered piece after the unordered one";
    unordered("T.DAT");
    EXPECT_FALSE(t.firstRestored({}, a.lastMarks())) << "both unordered: as the earlier version took them";
}

// A clear record of the version before the marks (sizes and binding only) still reads, without
// marks; a record with them reads back the same once written again; marks that do not read whole
// make a clear record's kept state unknown, never a false mark.
TEST(Journal, ARecordWithoutMarksStillReads) {
    const std::string older = TESTS::readFile(std::string(KORVEX_SOURCE_DIR) + "/tests/fuzz-corpus/journal/cleared-older-unmarked");
    const PLAT::JournalRecord r = PLAT::decodeJournal(older);
    EXPECT_EQ(r.state, Journal::State::CLEAR);
    EXPECT_TRUE(r.bound);
    EXPECT_FALSE(r.sizes.empty());
    EXPECT_TRUE(r.marks.empty());
    PLAT::JournalRecord m = r;
    m.marks = {{"TM.DAT", 512, 300, 0x12345678u, {1u, 2u}, 41u}, {"MF.DAT", 263, 8, 7u, {}, 40u}};
    const std::string bytes = PLAT::encodeJournal(m);
    EXPECT_EQ(PLAT::decodeJournal(bytes), m);
    // The version before the marks' orders: its marks read, each of the order 0.
    const PLAT::JournalRecord unordered =
        PLAT::decodeJournal(TESTS::readFile(std::string(KORVEX_SOURCE_DIR) + "/tests/fuzz-corpus/journal/cleared-older-unordered"));
    EXPECT_EQ(unordered.state, Journal::State::CLEAR);
    EXPECT_TRUE(unordered.bound);
    EXPECT_FALSE(unordered.sizes.empty());
    ASSERT_FALSE(unordered.marks.empty());
    for (const PLAT::JournalMark& k : unordered.marks) EXPECT_EQ(k.order, 0u);
    // Orders of another count than the marks': the record's kept state is not taken.
    {
        // The record's head (13 bytes) with its length and CRC-32 made again over the body.
        std::string b = bytes.substr(13);
        const size_t at = b.rfind("KVXO");
        ASSERT_NE(at, std::string::npos);
        b[at + 4] = 1;  // one order for two marks
        b.resize(at + 6 + 8);
        std::string rec = bytes.substr(0, 5);
        for (int i = 0; i < 4; ++i) rec.push_back(char((b.size() >> (8 * i)) & 0xFF));
        const uint32_t c = PLAT::crc32(b.data(), b.size(), PLAT::crc32(rec.data(), rec.size()));
        for (int i = 0; i < 4; ++i) rec.push_back(char((c >> (8 * i)) & 0xFF));
        const PLAT::JournalRecord cut = PLAT::decodeJournal(rec + b);
        EXPECT_EQ(cut.state, Journal::State::CLEAR);
        EXPECT_TRUE(cut.marks.empty());
        EXPECT_TRUE(cut.sizes.empty());
    }
    PLAT::JournalRecord p;
    p.state = Journal::State::PENDING;
    p.what = "W";
    p.ops = {{JournalOp::WRITE, "TM.DAT", 0, "x"}};
    p.bound = p.stated = true;
    p.folderId = std::string(16, 'i');
    p.marks = m.marks;
    EXPECT_EQ(PLAT::decodeJournal(PLAT::encodeJournal(p)), p);
    // A mark of an impossible length: the record's kept state is not taken.
    m.marks = {{"TM.DAT", 0, PLAT::MARK_BYTES + 1, 1u, {}}};
    const PLAT::JournalRecord bad = PLAT::decodeJournal(PLAT::encodeJournal(m));
    EXPECT_EQ(bad.state, Journal::State::CLEAR);
    EXPECT_TRUE(bad.marks.empty());
    EXPECT_TRUE(bad.sizes.empty());
}
