// What reads the invoice, credit-note and receipt files beside a store stopped midway on another
// workstation (killed after each of its writes in turn, every stop that left its journal pending):
// the number proposed for a new document, a list that walks the chains, and the store checker.
// Each completes the stopped store first, or judges the files as its completion will leave them:
// the stopped store's own state is never told as damage, its number is never proposed, the
// completion is told, and the checker's verdict is the one it gives after the completion.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "helpers/crashstates.h"
#include "helpers/docstores.h"
#include "invoicing/apod0.h"
#include "invoicing/docfiles.h"
#include "invoicing/tim.h"
#include "platform/codepage.h"
#include "platform/journal.h"
#include "reports/arp2.h"
#include "unit/store_fixture.h"
#include "upgrades/old_layouts.h"

namespace {

// The stores stopped: a new document of each kind and series, a changed and a deleted one.
struct Stopped {
    TESTS::DocOp op;
    uint8_t kind;        // the invoice kind proposed (0 invoices, 2 credit notes); receipts: unused
    const char* series;  // the invoice series proposed (UTF-8)
    bool collection;     // the receipt kind proposed
    int32_t number;      // the stopped document's number
};
const Stopped STOPPED[] = {
    {TESTS::DocOp::NEW_RECEIPT, 0, "", true, 8},
    {TESTS::DocOp::CHANGED_RECEIPT, 0, "", false, 4},
    {TESTS::DocOp::DELETED_RECEIPT, 0, "", true, 3},
    {TESTS::DocOp::NEW_INVOICE, 0, "", false, 174},
    {TESTS::DocOp::NEW_SERIES_INVOICE, 0, "ΓΔ", false, 174},
    {TESTS::DocOp::NEW_CREDIT, 2, "", false, 12},
    {TESTS::DocOp::DELETED_INVOICE, 0, "", false, 5},
};

const TESTS::DocCase& caseOf(TESTS::DocOp op) {
    for (const TESTS::DocCase& c : TESTS::DOC_CASES)
        if (c.op == op) return c;
    return TESTS::DOC_CASES[0];
}

class Readers : public TESTS::DocStores {
protected:
    // The number the editor of the case's kind proposes, told as the Tab or the editor tells it.
    int32_t proposed(const Stopped& s, bool receipt) {
        if (receipt) {
            const APOD0::PROPOSAL p = APOD0::PROPOSE(s.collection);
            APOD0::TELL(p);
            return p.N;
        }
        TIM::TIMOS t(s.kind);
        t.SETSEIRA(PLAT::gr(s.series));
        const std::optional<int32_t> n = TIM::PROPOSENUMBER(t);
        EXPECT_TRUE(n.has_value());
        return n.value_or(-1);
    }
    // The item headings the stores worked with, in the folder's parameter file, where the store
    // checker reads them.
    void writeHeadings() {
        std::string headings(PARAMS::PARTIM1_SIZE, '\0');
        PARAMS::encodePARTIM1(PARAMS::PARTIM1, reinterpret_cast<uint8_t*>(headings.data()));
        TESTS::writeFile(dir() + "/PARTIM1.dat", headings);
    }
    // The store checker on the company folder: its exit code, its output without the lines that
    // tell a journal pending.
    std::pair<int, std::string> dstchk() {
        const std::string out = work->file("checker.out");
        const int rc =
            std::system((std::string(KORVEX_DSTCHK) + " --strict --euro 340.75 " + dir() + " > " + out + " 2>&1").c_str());
        std::string kept, all = TESTS::readFile(out);
        for (size_t at = 0; at < all.size();) {
            const size_t end = std::min(all.find('\n', at), all.size());
            const std::string line = all.substr(at, end - at);
            if (line.find("JOURNAL.DAT: a stopped store waits") == std::string::npos) kept += line + "\n";
            at = end + 1;
        }
        return {WEXITSTATUS(rc), kept};
    }
    bool anyScreenHas(const char* utf8) const { return shown(utf8); }
};

class StoppedReaders : public Readers, public ::testing::WithParamInterface<Stopped> {};

// The number proposed beside the stopped store is the one proposed after the store ran whole; the
// completion is told, and nothing is called damaged.
TEST_P(StoppedReaders, TheNumberProposedCompletesTheStoppedStoreFirst) {
    const Stopped& s = GetParam();
    const TESTS::DocCase& c = caseOf(s.op);
    OLD::restore(base, dir());
    run(s.op);
    const int32_t whole = proposed(s, c.receipt);
    const int stops = eachPendingStop(s.op, [&](const std::string& when) {
        const std::string what = std::string(c.name) + ", " + when;
        screens.clear();
        keepScreens();
        const int32_t n = proposed(s, c.receipt);
        EXPECT_EQ(n, whole) << what;
        if (!c.deletion) {
            EXPECT_NE(n, s.number) << what << ": the stopped document's own number";
        }
        EXPECT_FALSE(anyScreenHas("ΚΑΤΕΣΤΡΑΜΜΕΝΟ")) << what << ": " << (screens.empty() ? "" : screens.front());
        EXPECT_FALSE(anyScreenHas("ΔΕΝ ΥΠΑΡΧΕΙ")) << what;
        EXPECT_TRUE(told(c)) << what << ": the completion was not told";
        EXPECT_FALSE(PLAT::Journal(UMAS::PATH + journalOf(s.op)).read().state == PLAT::Journal::State::PENDING) << what;
        expectSound(what);
    });
    EXPECT_GE(stops, 3) << c.name;
}

// The store checker beside the stopped store gives the verdict it gives after the completion, and
// writes nothing in the company folder.
TEST_P(StoppedReaders, TheCheckerJudgesTheFilesAsTheCompletionLeavesThem) {
    const Stopped& s = GetParam();
    const TESTS::DocCase& c = caseOf(s.op);
    const int stops = eachPendingStop(s.op, [&](const std::string& when) {
        const std::string what = std::string(c.name) + ", " + when;
        writeHeadings();
        const auto folder = OLD::snapshot(dir());
        const auto [rc, out] = dstchk();
        EXPECT_TRUE(OLD::snapshot(dir()) == folder) << what << ": the checker wrote the company folder";
        EXPECT_EQ(rc, 0) << what << "\n" << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << what << "\n" << out;
        if (c.receipt)
            (void)APOD0::RECOVER();
        else
            (void)TIM::RECOVER();
        const auto [rcAfter, outAfter] = dstchk();
        EXPECT_EQ(rc, rcAfter) << what;
        EXPECT_EQ(out, outAfter) << what;
    });
    EXPECT_GE(stops, 3) << c.name;
}

// A list that walks the chains (the customer's card: invoices, credit notes and receipts) beside
// a stopped store of each kind: the store completed and told, no file called damaged, the card as
// after the whole store.
TEST_F(Readers, AListCompletesTheStoppedStoreFirst) {
    ARP0::RR0 a;
    ASSERT_TRUE(ARP0::readRecord(0, A, a));
    auto card = [&] { return ARP2::KARPSEARCH(A, a.EA, a.AF, "010126", "311226"); };
    for (TESTS::DocOp op : {TESTS::DocOp::NEW_RECEIPT, TESTS::DocOp::NEW_INVOICE}) {
        const TESTS::DocCase& c = caseOf(op);
        OLD::restore(base, dir());
        run(op);
        const ARP2::KARPCARD whole = card();
        ASSERT_TRUE(whole.FAULTS.empty());
        const int stops = eachPendingStop(op, [&](const std::string& when) {
            const std::string what = std::string(c.name) + ", " + when;
            const ARP2::KARPCARD got = card();
            EXPECT_TRUE(got.FAULTS.empty()) << what << ": " << (got.FAULTS.empty() ? "" : got.FAULTS.list.front().FILE);
            EXPECT_EQ(got.N(), whole.N()) << what;
            EXPECT_EQ(got.SX, whole.SX) << what;
            EXPECT_EQ(got.SP, whole.SP) << what;
            screens.clear();
            keepScreens();
            DOCFILES::TELLFAULTS(got.FAULTS);
            EXPECT_TRUE(told(c)) << what << ": the completion was not told";
            EXPECT_FALSE(anyScreenHas("ΚΑΤΕΣΤΡΑΜΜΕΝΟ")) << what;
        });
        EXPECT_GE(stops, 3) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, StoppedReaders, ::testing::ValuesIn(STOPPED),
                         [](const ::testing::TestParamInfo<Stopped>& i) {
                             switch (i.param.op) {
                                 case TESTS::DocOp::NEW_RECEIPT: return std::string("NewReceipt");
                                 case TESTS::DocOp::CHANGED_RECEIPT: return std::string("ChangedReceipt");
                                 case TESTS::DocOp::DELETED_RECEIPT: return std::string("DeletedReceipt");
                                 case TESTS::DocOp::NEW_INVOICE: return std::string("NewInvoice");
                                 case TESTS::DocOp::NEW_SERIES_INVOICE: return std::string("NewSeriesInvoice");
                                 case TESTS::DocOp::NEW_CREDIT: return std::string("NewCreditNote");
                                 case TESTS::DocOp::DELETED_INVOICE: return std::string("DeletedInvoice");
                                 default: return "Case" + std::to_string(i.index);
                             }
                         });

}  // namespace

namespace {

// The store checker beside a declaration store stopped midway gives the verdict it gives after the
// completion (the declarations counted, the stored one among them) and writes nothing in the
// company folder.
class StoppedDeclaration : public STORETEST::DeclStore {
protected:
    // The checker on "CO": its exit code, its output without the line that tells the journal
    // pending.
    static std::pair<int, std::string> dstchk() {
        const int rc = std::system((std::string(KORVEX_DSTCHK) + " --strict CO > checker.out 2>&1").c_str());
        std::string kept, all = TESTS::readFile("checker.out");
        for (size_t at = 0; at < all.size();) {
            const size_t end = std::min(all.find('\n', at), all.size());
            const std::string line = all.substr(at, end - at);
            if (line.find("DJOURNAL.DAT: a stopped store waits") == std::string::npos) kept += line + "\n";
            at = end + 1;
        }
        return {WEXITSTATUS(rc), kept};
    }
};

TEST_F(StoppedDeclaration, TheCheckerJudgesTheFilesAsTheCompletionLeavesThem) {
    using namespace STORETEST;
    auto put = [](const std::string& n, const std::string& date, int cust) {
        newDeclaration(n);
        setBox(2, std::string(20, 'B'));
        setDate(date);
        BOD::PR = cust;
        store();
    };
    put("21", "010124", 7);
    put("22", "020124", 8);
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"a new declaration", [] { newDeclaration("25"), setBox(2, std::string(60, 'N')), setDate("030124"), BOD::PR = 7, EK0::KATD(); }},
        {"a declaration replaced under another date and customer",
         [] {
             newDeclaration("21");
             EK0::CHO();
             EK0::DISF_RUF(true);
             setBox(5, std::string(30, 'R'));
             setDate("040124");
             BOD::PR = 9;
             EK0::KATD();
         }},
        {"a declaration deleted",
         [] {
             newDeclaration("22");
             EK0::CHO();
             EK0::DISF_RUF(false);
             BOD::DELD();
         }},
    };
    const CRASH::Folder base = CRASH::snapshot("CO");
    for (const Case& c : cases) {
        int pending = 0;
        for (int k = 1;; ++k) {
            CRASH::restore("CO", base);
            const int st = TESTS::runInChild([&] {
                PLAT::setThrowOnExit(false);
                PLAT::killAfterWrites(k);
                c.run();
                return 0;
            });
            const bool killed = WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
            ASSERT_TRUE(killed || (WIFEXITED(st) && WEXITSTATUS(st) == 0)) << c.name << " " << k;
            if (!killed) break;
            ASSERT_LT(k, 80) << c.name;
            if (PLAT::Journal("CO/DJOURNAL.DAT").read().state != PLAT::Journal::State::PENDING) continue;
            ++pending;
            const std::string what = std::string(c.name) + ", killed after write " + std::to_string(k);
            const CRASH::Folder stopped = CRASH::snapshot("CO");
            const auto [rc, out] = dstchk();
            EXPECT_TRUE(CRASH::snapshot("CO") == stopped) << what << ": the checker wrote the company folder";
            STORE::recover("CO/");
            const auto [rcAfter, outAfter] = dstchk();
            EXPECT_EQ(rc, 0) << what << "\n" << out;
            EXPECT_EQ(rc, rcAfter) << what;
            EXPECT_EQ(out, outAfter) << what;
            if (HasFailure()) break;
        }
        EXPECT_GE(pending, 3) << c.name;
    }
}

}  // namespace
