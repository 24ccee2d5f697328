// The seed corpus of the journal's fuzz target (tests/fuzz-corpus/journal/): real journals as the
// stores write them now, pending (as a stop right after the journal's flush leaves it) and cleared,
// of each kind (declarations "DJOURNAL.DAT", with a renumbering's side files; invoices
// "TJOURNAL.DAT"; receipts "AJOURNAL.DAT"), and a count file; beside them, kept by hand, cleared
// journals of the version before the marks ("cleared-older-unmarked") and of the one before their
// orders ("cleared-older-unordered"). Each seed reads back as its name says;
// with KORVEX_UPDATE_CORPUS set, the seeds are written anew from the stores made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "declarations/store.h"
#include "helpers/crashstates.h"
#include "helpers/docstores.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

const std::string CORPUS = std::string(KORVEX_SOURCE_DIR) + "/tests/fuzz-corpus/journal";

class JournalCorpus : public TESTS::DocStores {
protected:
    // The journal's record once flushed during `store` (its first write there), and the clear record
    // the store wrote after it.
    std::pair<std::string, std::string> journals(const std::string& name, const std::function<void()>& store) {
        PLAT::recordFileEvents(true);
        store();
        const auto events = PLAT::recordedFileEvents();
        PLAT::recordFileEvents(false);
        std::string pending, cleared;
        const auto records =
            CRASH::journalRecords(events, [&](const PLAT::FileEvent& e) { return fs::path(e.path).filename() == name; });
        if (!records.empty()) pending = records.front();
        if (records.size() >= 2) cleared = records.back();
        EXPECT_FALSE(pending.empty()) << name;
        EXPECT_FALSE(cleared.empty()) << name;
        return {pending, cleared};
    }
    // A declaration stored through the store, with the fields of its number and goods.
    static STORE::Result declaration(const std::string& number, const std::string& goods) {
        STORE::Request r;
        r.key = number;
        STORE::putField(r.data, number, true);
        STORE::putField(r.data, goods, false);
        r.date = "180326";
        r.cust = 3;
        return STORE::storeDecl(UMAS::PATH, r);
    }
};

TEST_F(JournalCorpus, TheSeedsAreRealJournalsOfEachKindInTheFormatWrittenNow) {
    STORE::installFiles(UMAS::PATH);
    std::map<std::string, std::string> seeds;
    auto keep = [&](const std::string& stem, const std::pair<std::string, std::string>& j) {
        seeds["pending-" + stem] = j.first;
        seeds["cleared-" + stem] = j.second;
    };
    keep("declaration", journals(STORE::JOURNAL_FILE, [] { EXPECT_TRUE(declaration("1500", "GOODS").stored); }));
    // A renumbering with side files: the declaration stored under the new number, the old one
    // deleted, its side files renamed to the new number (RENAME ops).
    TESTS::writeFile(dir() + "/1500.T44", std::string(646, 'T'));
    TESTS::writeFile(dir() + "/1500.O1", std::string(120, 'O'));
    keep("renumbering", journals(STORE::JOURNAL_FILE, [] {
             STORE::Group g(UMAS::PATH, STORE::declDoc("1500"), false);
             const STORE::Found f = STORE::find(UMAS::PATH, STORE::DECL, STORE::padKey("1500", 10));
             ASSERT_TRUE(f.found);
             EXPECT_TRUE(STORE::deleteDecl(UMAS::PATH, STORE::Old{f.pos, STORE::padKey("1500", 10), "180326", 3}).stored);
             EXPECT_TRUE(declaration("1600", "GOODS").stored);
             ASSERT_TRUE(g.holds());
             EXPECT_TRUE(PLAT::renameExisting(UMAS::PATH + "1500.T44", UMAS::PATH + "1600.T44"));
             EXPECT_TRUE(PLAT::renameExisting(UMAS::PATH + "1500.O1", UMAS::PATH + "1600.O1"));
             EXPECT_TRUE(g.end().stored);
         }));
    keep("invoice", journals(TIM::TJOURNAL, [&] { run(TESTS::DocOp::NEW_INVOICE); }));
    keep("invoice-deleted", journals(TIM::TJOURNAL, [&] { run(TESTS::DocOp::DELETED_INVOICE); }));
    keep("credit-note", journals(TIM::TJOURNAL, [&] { run(TESTS::DocOp::NEW_CREDIT); }));
    keep("receipt", journals(APOD0::AJOURNAL, [&] { run(TESTS::DocOp::NEW_RECEIPT); }));
    keep("receipt-changed", journals(APOD0::AJOURNAL, [&] { run(TESTS::DocOp::CHANGED_RECEIPT); }));
    seeds["count"] = TESTS::readFile(dir() + "/DJOURNAL.SEQ");

    // Each seed as its name says.
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        if (name == "count") {
            EXPECT_TRUE(PLAT::decodeJournalCount(bytes));
            continue;
        }
        const PLAT::JournalRecord r = PLAT::decodeJournal(bytes);
        EXPECT_EQ(r.state, name.rfind("pending", 0) == 0 ? PLAT::Journal::State::PENDING : PLAT::Journal::State::CLEAR);
        EXPECT_TRUE(r.bound);
        // A cleared journal keeps the marks of what its stores wrote in place.
        if (name.rfind("cleared", 0) == 0) {
            EXPECT_FALSE(r.marks.empty());
        }
        // Each mark with the order of the store that left it.
        for (const PLAT::JournalMark& m : r.marks) EXPECT_GT(m.order, 0u) << m.file;
        if (name == "pending-renumbering") {
            size_t renames = 0;
            for (const PLAT::JournalOp& op : r.ops) renames += op.kind == PLAT::JournalOp::RENAME;
            EXPECT_EQ(renames, 2u);
        }
    }
    if (std::getenv("KORVEX_UPDATE_CORPUS")) {
        fs::create_directories(CORPUS);
        for (const auto& [name, bytes] : seeds) TESTS::writeFile(CORPUS + "/" + name, bytes);
        return;
    }
    // The corpus holds every seed, each of the format of the one made here (its bytes differ: the
    // folder's identity is drawn at random).
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(CORPUS + "/" + name)) << "run with KORVEX_UPDATE_CORPUS=1";
        const std::string kept = TESTS::readFile(CORPUS + "/" + name);
        if (name == "count") {
            EXPECT_TRUE(PLAT::decodeJournalCount(kept));
            continue;
        }
        const PLAT::JournalRecord a = PLAT::decodeJournal(kept), b = PLAT::decodeJournal(bytes);
        EXPECT_EQ(a.state, b.state);
        EXPECT_EQ(a.bound, b.bound);
        EXPECT_EQ(a.bindingFirst, b.bindingFirst);
        EXPECT_EQ(a.stated, b.stated);
        EXPECT_EQ(a.before.size(), b.before.size());
        EXPECT_EQ(a.what, b.what);
        EXPECT_EQ(a.ops.size(), b.ops.size());
        EXPECT_EQ(a.marks.size(), b.marks.size());
        for (size_t i = 0; i < a.marks.size() && i < b.marks.size(); ++i) EXPECT_EQ(a.marks[i].order > 0, b.marks[i].order > 0);
    }
}

}  // namespace
