// The real program on the demo: a store stopped on one workstation, then a store of another kind
// made on a second workstation before any company choice (a new customer, a customer changed, an
// invoice, a receipt, a declaration). The second store completes the stopped one first when it
// writes a file the stopped one writes too (the customers' totals and index): the stopped journal
// is cleared before the second store's first write. Else the company choice does: the stopped
// store is always completed and never set aside, the records end as the two stores made one after
// the other leave them, and the store checker finds the company sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/umas.h"
#include "customers/arp0.h"
#include "customers/arpel.h"
#include "e2e/demo_e2e.h"
#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "helpers/journalstores.h"
#include "helpers/killrun.h"
#include "helpers/tmux.h"
#include "invoicing/apodi.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;
using namespace JSTORES;

const std::string TWO = "DATABASE/ARXEIO1";  // the company on row 1 of the list

// The number of customer NAME (UTF-8).
uint16_t customerNumber(const char* name) {
    TESTS::setCustomer(name);
    return APODI::PR;
}

struct Kind {
    const char* name;
    const char* journal;
    bool customers;  // writes the customers' files (their totals or their index)
    std::function<bool()> store;
};

// The stores that are stopped.
const std::vector<Kind>& stoppedStores() {
    static const std::vector<Kind> k = {
        {"a declaration", "DJOURNAL.DAT", false, [] { return declaration("2002", "031226", "GOODS 2002"); }},
        {"an invoice", "TJOURNAL.DAT", true, [] { return invoice(2, "031226", 40); }},
        {"a credit note", "TJOURNAL.DAT", true, [] { return invoice(1, "031226", 15, 2); }},
        {"a receipt", "AJOURNAL.DAT", true, [] { return receipt(2, "071226", "ΑΛΕΞΙΟΥ", "50"); }},
        {"a customer deletion", "TJOURNAL.DAT", true,
         [] {
             ARP0::RR0 r;
             const uint16_t n = customerNumber("KOSTA");
             if (!ARP0::readRecord(0, n, r)) return false;
             JOURNALS::RECOVERY late;
             return ARPEL::DELETECUSTOMER(0, n, r.EA, late) == ARPEL::Deleted::DONE;
         }},
    };
    return k;
}

// The stores made on the second workstation.
const std::vector<Kind>& otherStores() {
    static const std::vector<Kind> k = {
        {"a new customer", "TJOURNAL.DAT", true,
         [] {
             ARP0::RR0 c;
             c.EA = ARP0::KEY(PLAT::gr("ΝΕΟΣ ΠΕΛΑΤΗΣ"));
             c.DI = PLAT::gr("ΟΔΟΣ 2");
             return ARPEL::STORECUSTOMER(0, c).st == ARP0::Stored::WRITTEN;
         }},
        {"a customer changed", "TJOURNAL.DAT", true,
         [] {
             ARP0::RR0 r;
             if (!ARP0::readRecord(0, customerNumber("ΑΛΕΞΙΟΥ"), r)) return false;
             r.DI = PLAT::gr("ΑΛΛΗ ΟΔΟΣ 9");
             return ARPEL::STORECUSTOMER(0, r).st == ARP0::Stored::WRITTEN;
         }},
        {"an invoice", "TJOURNAL.DAT", true, [] { return invoice(3, "101226", 70); }},
        {"a receipt", "AJOURNAL.DAT", true, [] { return receipt(3, "111226", "ΑΛΕΞΙΟΥ", "12"); }},
        {"a declaration", "DJOURNAL.DAT", false, [] { return declaration("2003", "121226", "GOODS 2003"); }},
    };
    return k;
}

bool isChange(const PLAT::FileEvent& e) { return e.kind != PLAT::FileEvent::FLUSH && e.kind != PLAT::FileEvent::FLUSHDIR; }
// The change that ends a store through JOURNAL ("DJOURNAL.DAT"): its count file ("DJOURNAL.SEQ")
// moved on; the journal reads clear from then on, whatever of its clear record follows.
bool clears(const PLAT::FileEvent& e, const std::string& journal) {
    return e.kind == PLAT::FileEvent::WRITE &&
           upper(fs::path(e.path).filename().string()) == journal.substr(0, journal.find('.')) + ".SEQ";
}

// The stopped store's run: the folder before it and its file events, and where each change from
// the write of its journal's first sector on ends (a kill right after it). That sector is written
// last, the rest of the pending record before it: the store is pending from then on, and a stop
// before leaves the journal clear and nothing of the store made.
struct Recorded {
    CRASH::Folder before;
    std::vector<PLAT::FileEvent> events;
    std::vector<size_t> changes;
    size_t cleared = 0;  // the change that clears the journal (1 its first sector's write)
};

class JournalCrossEndToEnd : public ::testing::Test {
protected:
    TESTS::TempWorkDir work;
    CRASH::Folder base;

    void SetUp() override {
        if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(DEMOE2E::layOutDemo(work));
        workIn(TWO);
        ASSERT_TRUE(declaration("2001", "011226", "GOODS 2001"));
        ASSERT_TRUE(invoice(1, "011226", 30));
        ASSERT_TRUE(invoice(1, "021226", 10, 2));
        ASSERT_TRUE(receipt(1, "051226", "KOSTA", "60"));
        UMAS::releaseAllLocks();
        KILLRUN::choose(work.path(), 1);
        base = CRASH::snapshot(TWO);
    }

    // This process works in the company with the files F; a message that waits for a key (a
    // completion told at a store) is answered with Esc.
    void startFrom(const CRASH::Folder& f) {
        CRASH::restore(TWO, f);
        UMAS::releaseAllLocks();
        PLAT::HeadlessConsole& c = workIn(TWO);
        c.onIdle = [&c] { c.ch(27); };
    }
    void TearDown() override { TESTS::headless().onIdle = nullptr; }

    Recorded record(const Kind& s) {
        Recorded r;
        startFrom(base);
        r.before = base;
        PLAT::recordFileEvents(true);
        EXPECT_TRUE(s.store()) << s.name;
        r.events = PLAT::recordedFileEvents();
        PLAT::recordFileEvents(false);
        UMAS::releaseAllLocks();
        bool on = false;
        for (size_t i = 0; i < r.events.size(); ++i) {
            const std::string& p = r.events[i].path;
            if (!on && r.events[i].kind == PLAT::FileEvent::WRITE && r.events[i].off == 0 && p.size() > 12 &&
                upper(p.substr(p.size() - 12)) == s.journal)
                on = true;
            if (on && isChange(r.events[i])) r.changes.push_back(i);
            if (on && clears(r.events[i], s.journal)) r.cleared = r.changes.size();
        }
        EXPECT_GT(r.changes.size(), 3u) << s.name;
        return r;
    }

    // The store S stopped after change K (1 the journal's first sector written), then the store O made, then the
    // company choice: everything as S then O leave it (WANT), S never set aside.
    void stopThenOther(const Kind& s, const Recorded& recorded, size_t k, const Kind& o, const std::map<std::string, std::string>& want) {
        SCOPED_TRACE(std::string(s.name) + " stopped after change " + std::to_string(k) + " of " +
                     std::to_string(recorded.changes.size()) + ", then " + o.name + " on workstation 2");
        CRASH::Folder f = recorded.before;
        CRASH::applyEvents(f, std::vector<PLAT::FileEvent>(recorded.events.begin(), recorded.events.begin() + long(recorded.changes[k - 1]) + 1), TWO);
        startFrom(f);
        // Stopped before its journal was cleared, the store waits for its completion.
        const bool pending = k < recorded.cleared;
        const std::string journal = "DATABASE\\ARXEIO1\\" + std::string(s.journal);
        if (pending) {
            EXPECT_EQ(PLAT::Journal(journal).read().state, PLAT::Journal::State::PENDING);
        }
        PLAT::recordFileEvents(true);
        ASSERT_TRUE(o.store());
        const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
        PLAT::recordFileEvents(false);
        UMAS::releaseAllLocks();
        if (pending && s.customers && o.customers && std::string(s.journal) != o.journal) {
            // Both write the customers' files: the second store completes the stopped one (its
            // journal cleared) before its own journal is written, and nothing is left to the
            // company choice.
            EXPECT_EQ(PLAT::Journal(journal).read().state, PLAT::Journal::State::CLEAR) << "left to the company choice";
            size_t cleared = events.size(), own = events.size();
            for (size_t i = 0; i < events.size(); ++i) {
                if (!isChange(events[i])) continue;
                const std::string name = upper(fs::path(events[i].path).filename().string());
                if (name == s.journal || clears(events[i], s.journal)) cleared = i;
                if (name == o.journal && own == events.size()) own = i;
            }
            EXPECT_LT(cleared, events.size()) << "the second store did not complete the stopped one";
            if (*o.journal) {
                EXPECT_LT(cleared, own) << "the second store wrote its journal before the stopped one was completed";
            }
        }
        const std::string told = KILLRUN::choose(work.path(), 1);
        EXPECT_EQ(told.find("ΚΑΤΕΣΤΡΑΜΜΕΝΟ"), std::string::npos) << told;
        for (const std::string& name : PLAT::findFiles("DATABASE\\ARXEIO1\\?JOURNAL.B*")) ADD_FAILURE() << name << " set aside";
        for (const char* j : {"DJOURNAL.DAT", "TJOURNAL.DAT", "AJOURNAL.DAT"})
            EXPECT_EQ(PLAT::Journal("DATABASE\\ARXEIO1\\" + std::string(j)).read().state, PLAT::Journal::State::CLEAR) << j;
        EXPECT_EQ(difference(data(TWO), want), "");
        const KILLRUN::Checked c = KILLRUN::dstchk(TWO);
        EXPECT_EQ(c.rc, 0) << c.out;
    }

    // S stopped at the changes AT (all when empty) under each store of another kind.
    void table(const Kind& s, std::vector<size_t> at = {}) {
        const Recorded run = record(s);
        if (at.empty())
            at = {1, (run.cleared + 1) / 2, run.cleared - 1};
        for (const Kind& o : otherStores()) {
            if (std::string(o.name) == s.name) continue;
            startFrom(base);
            ASSERT_TRUE(s.store());
            ASSERT_TRUE(o.store());
            UMAS::releaseAllLocks();
            const auto want = data(TWO);
            for (size_t k : at) stopThenOther(s, run, k, o, want);
            if (HasFatalFailure()) return;
        }
    }
};

TEST_F(JournalCrossEndToEnd, AStoppedDeclarationIsCompletedAfterAStoreOfAnotherKind) { table(stoppedStores()[0]); }
TEST_F(JournalCrossEndToEnd, AStoppedInvoiceIsCompletedAfterAStoreOfAnotherKind) { table(stoppedStores()[1]); }
TEST_F(JournalCrossEndToEnd, AStoppedCreditNoteIsCompletedAfterAStoreOfAnotherKind) { table(stoppedStores()[2]); }
TEST_F(JournalCrossEndToEnd, AStoppedReceiptIsCompletedAfterAStoreOfAnotherKind) { table(stoppedStores()[3]); }
TEST_F(JournalCrossEndToEnd, AStoppedCustomerDeletionIsCompletedAfterAStoreOfAnotherKind) { table(stoppedStores()[4]); }

// A receipt stopped at each of its writes, a new customer added on workstation 2, then the company
// choice: the receipt whole, its journal never set aside.
TEST_F(JournalCrossEndToEnd, AReceiptStoppedAtAnyWriteIsCompletedAfterANewCustomerOnAnotherWorkstation) {
    const Kind& s = stoppedStores()[3];
    const Kind& o = otherStores()[0];
    const Recorded run = record(s);
    startFrom(base);
    ASSERT_TRUE(s.store());
    ASSERT_TRUE(o.store());
    UMAS::releaseAllLocks();
    const auto want = data(TWO);
    for (size_t k = 1; k <= run.changes.size(); ++k) stopThenOther(s, run, k, o, want);
}

}  // namespace
