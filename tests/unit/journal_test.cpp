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
    // The sizes are carried over stores that write other files.
    {
        PLAT::Capture cap("CO\\");
        PLAT::writeWholeAtomic("CO\\D.TXT", "d");
        j.commit(cap.take(), "STORE 2");
    }
    EXPECT_EQ(j.lastSizes().at("B.DAT"), 5050);
    EXPECT_EQ(j.lastSizes().at("D.TXT"), 1);
}

TEST(Journal, APendingStoreIsCompletedOnceAndADamagedOneNeverApplied) {
    TESTS::TempWorkDir w;
    seedFolder();
    const auto ops = capturedSmallStore();
    const CRASH::Folder before = CRASH::snapshot("CO");
    Journal j("CO\\J.DAT");
    PLAT::recordFileEvents(true);
    j.commit(ops, "STORE 1");
    PLAT::recordFileEvents(false);
    const auto events = PLAT::recordedFileEvents();
    const CRASH::Folder after = CRASH::snapshot("CO");
    // The journal as it stood once flushed: the run's first write.
    auto first = std::find_if(events.begin(), events.end(), [](const PLAT::FileEvent& e) { return e.kind == PLAT::FileEvent::WRITE; });
    ASSERT_NE(first, events.end());
    ASSERT_EQ(first->path, "CO/J.DAT");
    const std::string pending = first->bytes;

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
    // An older version's clear journal (first byte 0) and an empty one are clear.
    TESTS::writeFile(w.file("CO/J.DAT"), std::string(1, '\0') + bytes(100, 'z'));
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
    TESTS::writeFile(w.file("CO/J.DAT"), "");
    EXPECT_EQ(j.read().state, Journal::State::CLEAR);
}

// Every state a stop or a power cut can leave in a commit completes to the old or the new folder.
TEST(Journal, EveryCrashStateOfACommitCompletesWhole) {
    TESTS::TempWorkDir w;
    seedFolder();
    // An earlier store leaves a clear journal with sizes, as in a company that has stored before.
    Journal j("CO\\J.DAT");
    {
        PLAT::Capture cap("CO\\");
        PLAT::File a("CO\\A.DAT", PLAT::File::READWRITE);
        a.writeAt(0, "first", 5);
        a.close();
        j.commit(cap.take(), "STORE 0");
    }
    const auto ops = capturedSmallStore();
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
        EXPECT_TRUE(CRASH::wholeOneOf(done, before, after, {"J.DAT", "J.B*"}, &why)) << why;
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
    for (int n : {1, 2, 4}) {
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
        // The journal's write is change 1 (its creation counts before it); then the ops in order.
        const std::string a = TESTS::readFile(w.file("CO/A.DAT"));
        EXPECT_EQ(a[0], 'x');
        EXPECT_EQ(a.substr(100, 10) == "new record", n >= 3);
        EXPECT_EQ(Journal("CO\\J.DAT").read().state, n >= 2 ? Journal::State::PENDING : Journal::State::CLEAR);
    }
}

// A large store's journal does not slow the stores after it: the bytes it left are cut at the next
// commit, and reads take only the record. A capture reads runs of pages it holds nothing of from
// the disk, around the pages it holds.
TEST(Journal, ALargeStoreLeavesNoLongJournalAndCapturedReadsMixDiskAndHeldPages) {
    TESTS::TempWorkDir w;
    seedFolder();
    Journal j("CO\\J.DAT");
    j.commit({JournalOp{JournalOp::WRITE, "BIG.DAT", 0, bytes(300000, 'g')}}, "BIG");
    EXPECT_GT(PLAT::fileSize("CO\\J.DAT"), 300000);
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
