// The rename of a file in a store: held by the capture as a RENAME op when the file stands on the
// disk as the store found it (its bytes are not copied into the journal nor written again), made
// again by a completion without harm, and given as the new name written whole and the old one
// removed where a rename could not be made again safely.
#include <gtest/gtest.h>

#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace {

using PLAT::Journal;
using PLAT::JournalOp;

// Side files of declarations 1 to 5 in the folder "CO", and a store file written in place.
void sideFolder(TESTS::TempWorkDir& w) {
    PLAT::makeDirs("CO");
    TESTS::writeFile(w.file("CO/A.DAT"), std::string(300, 'a'));
    TESTS::writeFile(w.file("CO/1.T44"), "box 44 of 1");
    TESTS::writeFile(w.file("CO/2.T44"), "box 44 of 2");
    TESTS::writeFile(w.file("CO/3.o1"), "cars of 3");
    TESTS::writeFile(w.file("CO/5.T44"), "box 44 of 5, replaced");
    TESTS::writeFile(w.file("CO/5.O1"), "cars of 5, replaced");
}

// A renumbering's store: 1 over 5 (5's side files removed first), 2's box rewritten then moved to
// 6, 3's cars moved to 4 and a new file under 3's old name written after, A.DAT written in place.
std::vector<JournalOp> renumbering() {
    PLAT::Capture cap("CO\\");
    PLAT::File a("CO\\A.DAT", PLAT::File::READWRITE);
    a.writeAt(10, "index", 5);
    a.close();
    EXPECT_TRUE(PLAT::removeFile("CO\\5.T44"));
    EXPECT_TRUE(PLAT::removeFile("CO\\5.O1"));
    EXPECT_TRUE(PLAT::renameExisting("CO\\1.T44", "CO\\5.T44"));
    EXPECT_EQ(PLAT::readWhole("CO\\5.T44").value_or(""), "box 44 of 1");
    EXPECT_FALSE(PLAT::fileExists("CO\\1.T44"));
    PLAT::writeWholeAtomic("CO\\2.T44", "box 44 of 2, changed");
    EXPECT_TRUE(PLAT::renameExisting("CO\\2.T44", "CO\\6.T44"));
    // Looked for in another case, as the program's names may be spelled.
    EXPECT_TRUE(PLAT::fileExists("CO\\3.O1"));
    EXPECT_FALSE(PLAT::fileExists("CO\\3.O2"));
    EXPECT_TRUE(PLAT::renameExisting("CO\\3.O1", "CO\\4.O1"));
    PLAT::writeWholeAtomic("CO\\3.o1", "a new file of 3");
    EXPECT_EQ(PLAT::findFiles("CO\\5.*"), std::vector<std::string>{"5.T44"});
    return cap.take();
}

}  // namespace

TEST(JournalRename, AStoreRenamesAFileAsItStandsAndCopiesOnlyWhatItWroteOrNamesAgain) {
    TESTS::TempWorkDir w;
    sideFolder(w);
    // A store made before, as in a company that has stored before (the folder's count is there).
    Journal j("CO\\J.DAT");
    j.commit({{JournalOp::WRITE, "A.DAT", 0, "first"}}, "STORE 0");
    const CRASH::Folder before = CRASH::snapshot("CO");
    const std::vector<JournalOp> ops = renumbering();
    EXPECT_EQ(CRASH::snapshot("CO"), before) << "nothing made before the commit";
    const std::vector<JournalOp> want = {
        {JournalOp::WRITE, "A.DAT", 10, "index"},
        // 5.T44's removal is dropped: the rename replaces it.
        {JournalOp::REMOVE, "5.O1", 0, ""},
        {JournalOp::RENAME, "1.T44", 0, "5.T44"},
        // Written by the store: its bytes are only in the journal.
        {JournalOp::WHOLE, "2.T44", 0, "box 44 of 2, changed"},
        {JournalOp::WHOLE, "6.T44", 0, "box 44 of 2, changed"},
        {JournalOp::REMOVE, "2.T44", 0, ""},
        // Its old name written again after: a rename made again would move the new file.
        {JournalOp::WHOLE, "4.O1", 0, "cars of 3"},
        {JournalOp::REMOVE, "3.o1", 0, ""},
        {JournalOp::WHOLE, "3.o1", 0, "a new file of 3"},
    };
    EXPECT_EQ(ops, want);

    // Every state a stop or a power cut can leave completes to the old or the new folder, once.
    PLAT::recordFileEvents(true);
    j.commit(ops, "RENUMBERING");
    PLAT::recordFileEvents(false);
    const CRASH::Folder after = CRASH::snapshot("CO");
    EXPECT_EQ(after.at("CO/5.T44"), "box 44 of 1");
    EXPECT_FALSE(after.count("CO/1.T44") || after.count("CO/5.O1") || after.count("CO/2.T44"));
    EXPECT_EQ(after.at("CO/4.O1"), "cars of 3");
    EXPECT_EQ(after.at("CO/3.o1"), "a new file of 3");
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    int renames = 0, flushes = 0;
    for (const PLAT::FileEvent& e : events) {
        renames += e.kind == PLAT::FileEvent::RENAME && e.path == "CO/1.T44";
        flushes += e.kind == PLAT::FileEvent::FLUSH && e.path == "CO/5.T44";
    }
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(flushes, 0) << "a renamed file's bytes are not written again";
    const auto states = CRASH::states(before, events, "CO");
    for (const CRASH::State& s : states) {
        SCOPED_TRACE(s.how);
        CRASH::restore("CO", s.files);
        Journal::Read r = j.read();
        if (r.state == Journal::State::DAMAGED) j.setAside();
        j.complete(r);
        const CRASH::Folder done = CRASH::snapshot("CO");
        std::string why;
        EXPECT_TRUE(CRASH::wholeOneOf(done, before, after, {"J.DAT", "J.B*", "J.SEQ"}, &why)) << why;
        j.complete(j.read());
        EXPECT_EQ(CRASH::snapshot("CO"), done);
        CRASH::restore("CO", {});
    }
    EXPECT_GT(states.size(), 10u);
}

TEST(JournalRename, ARenameOpIsKeptOnlyInAJournalThatNamesItsFolderAndOnlyToAFileOfIt) {
    PLAT::JournalRecord r;
    r.state = Journal::State::PENDING;
    r.what = "RENUMBERING";
    r.ops = {{JournalOp::RENAME, "1.T44", 0, "5.T44"}};
    r.bound = true;
    r.folderId = std::string(16, 'i');
    r.storeCount = 3;
    EXPECT_EQ(PLAT::decodeJournal(PLAT::encodeJournal(r)), r);
    for (const JournalOp& bad : {JournalOp{JournalOp::RENAME, "1.T44", 0, "..\\5.T44"},
                                 JournalOp{JournalOp::RENAME, "1.T44", 0, ""}, JournalOp{JournalOp::RENAME, "1.T44", 4, "5.T44"}}) {
        PLAT::JournalRecord b = r;
        b.ops = {bad};
        EXPECT_EQ(PLAT::decodeJournal(PLAT::encodeJournal(b)).state, Journal::State::DAMAGED) << bad.bytes;
    }
    PLAT::JournalRecord older = r;
    older.bound = false;
    older.folderId.clear();
    older.storeCount = 0;
    EXPECT_EQ(PLAT::decodeJournal(PLAT::encodeJournal(older)).state, Journal::State::DAMAGED);
}
