// The real program on the demo's second company, on workstation 2, while this process, workstation
// 1, is killed inside its store of a receipt or an invoice (after its 4th, 6th or 8th change counted
// from its journal's first write): the number workstation 2 is offered for a new document completes
// the stopped store first and tells it, calls no file damaged, and is not the stopped document's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <functional>
#include <string>

#include "common/umas.h"
#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/journalstores.h"
#include "helpers/tmux.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace {

const std::string DIR = "DATABASE/ARXEIO1";

// The program on workstation 2 (this process stores as workstation 1), the second company chosen.
bool secondCompany(TESTS::Tmux& t) {
    if (!t.waitFor("4.30")) return false;
    t.keys("Down");
    t.keys("Enter");
    return t.waitFor("1-9→Επιλογή", 10000);
}

// The store STORE of this process killed after change K of JOURNAL, its pending record's write the
// first (the rest of a record longer than a sector, then its first sector, count as one: the stores
// here write records of some sectors): true when it was killed with its journal pending.
bool stopped(int k, const char* journal, const std::function<bool()>& store) {
    const int st = TESTS::runInChild([&] {
        PLAT::setThrowOnExit(false);
        PLAT::killAfterWrites(k + 1, journal);
        store();
        return 0;
    });
    return WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL &&
           PLAT::Journal(DIR + "/" + journal).read().state == PLAT::Journal::State::PENDING;
}

class StoppedProposalEndToEnd : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(DEMOE2E::layOutDemo(work));
        JSTORES::workIn(DIR);
    }
    void TearDown() override { UMAS::releaseAllLocks(); }
    std::string command() const { return TESTS::fixedClockEnv("2026-12-10 09:05:00") + KORVEX_BIN + " 2"; }
    TESTS::TempWorkDir work;
};

// Receipt 1 stored; workstation 2 in the collection receipts' screen; receipt 2 stopped on
// workstation 1; Tab on the number on workstation 2.
TEST_P(StoppedProposalEndToEnd, TheNextReceiptNumber) {
    ASSERT_TRUE(JSTORES::receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60"));
    UMAS::releaseAllLocks();
    TESTS::Tmux t(work.path(), command());
    ASSERT_TRUE(secondCompany(t)) << t.screen();
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    t.text("3");
    ASSERT_TRUE(t.waitFor("ΕΙΣΠΡΑΞΕΩΣ")) << t.screen();
    ASSERT_TRUE(stopped(GetParam(), "AJOURNAL.DAT", [] { return JSTORES::receipt(2, "061226", "KOSTA", "20"); }));
    t.keys("Tab");
    ASSERT_TRUE(t.waitFor("ΟΛΟΚΛΗΡΩΘΗΚΕ")) << t.screen();
    EXPECT_NE(t.screen().find("ΑΠΟΔΕΙΞΗ ΕΙΣΠΡΑΞΗΣ 2"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("ΚΑΤΕΣΤΡΑΜΜΕΝΟ"), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΟΛΟΚΛΗΡΩΘΗΚΕ")) << t.screen();
    EXPECT_TRUE(t.waitForLine(7, "3")) << t.screen();
    EXPECT_EQ(t.screen().find("ΚΑΤΕΣΤΡΑΜΜΕΝΟ"), std::string::npos) << t.screen();
    EXPECT_EQ(PLAT::Journal(DIR + "/AJOURNAL.DAT").read().state, PLAT::Journal::State::CLEAR);
    EXPECT_EQ(TESTS::readFile(DIR + "/ARAP1.DAT"), "2\r\n");
}

// Workstation 2 in the invoices' menu; invoice 1 stopped on workstation 1; workstation 2 opens a new
// invoice: it is offered 2, once invoice 1 is completed and told.
TEST_P(StoppedProposalEndToEnd, TheNextInvoiceNumber) {
    TESTS::Tmux t(work.path(), command());
    ASSERT_TRUE(secondCompany(t)) << t.screen();
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΠΙΣΤΩΤΙΚΑ ΤΙΜΟΛΟΓΙΑ")) << t.screen();
    ASSERT_TRUE(stopped(GetParam(), "TJOURNAL.DAT", [] { return JSTORES::invoice(1, "011226", 30); }));
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΟΛΟΚΛΗΡΩΘΗΚΕ")) << t.screen();
    EXPECT_NE(t.screen().find("ΤΙΜΟΛΟΓΙΟ 1"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("ΚΑΤΕΣΤΡΑΜΜΕΝΟ"), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΟΛΟΚΛΗΡΩΘΗΚΕ")) << t.screen();
    ASSERT_TRUE(t.waitFor("ΓΕΝΙΚΟ ΣΥΝΟΛΟ")) << t.screen();
    // The number field, after "Αρ." on row 2 (its free places dotted), holds 2.
    const std::string row = t.line(2);
    const size_t at = row.find("Αρ.");
    ASSERT_NE(at, std::string::npos) << t.screen();
    const size_t from = row.find_first_not_of(' ', at + std::string("Αρ.").size());
    ASSERT_NE(from, std::string::npos) << t.screen();
    EXPECT_EQ(row.substr(from, row.find_first_of(" .", from) - from), "2") << t.screen();
    EXPECT_EQ(PLAT::Journal(DIR + "/TJOURNAL.DAT").read().state, PLAT::Journal::State::CLEAR);
}

INSTANTIATE_TEST_SUITE_P(KilledAfterChange, StoppedProposalEndToEnd, ::testing::Values(4, 6, 8));

}  // namespace
