// Stores and deletions of invoices, credit notes and receipts killed (SIGKILL) right after each of
// their writes to the disk, then the program started again (the company choice) or the next store
// of the kind made: every record, index, chain, counter and customer total ends exactly as an
// uninterrupted run leaves it (the store made whole, posted once) or as before the store, and the
// clerk is told which document was completed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "helpers/docstores.h"
#include "helpers/invoices.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "platform/fatal.h"
#include "platform/journal.h"
#include "upgrades/old_layouts.h"

namespace {

class StoresKilled : public TESTS::DocStores {
protected:
    // The folder's data as an uninterrupted run leaves it: the operation, then the company choice
    // (or the next store).
    std::map<std::string, std::string> uninterrupted(const TESTS::DocCase& c, bool nextStore) {
        OLD::restore(base, dir());
        run(c.op);
        if (nextStore)
            EXPECT_TRUE(next(c.receipt));
        else
            start();
        expectSound(nextStore ? "uninterrupted, then the next store" : "uninterrupted");
        return data();
    }
    bool pending() const {
        for (const char* j : {TIM::TJOURNAL, APOD0::AJOURNAL})
            if (PLAT::Journal(UMAS::PATH + j).read().state != PLAT::Journal::State::CLEAR) return true;
        return false;
    }

    // The case killed after each of its writes in turn, until a run ends by itself; after each
    // kill the program is started again (odd writes) or the next store is made (even writes).
    void everyWrite(const TESTS::DocCase& c) {
        SCOPED_TRACE(c.name);
        const auto before = data();
        const auto atStart = uninterrupted(c, false), atNext = uninterrupted(c, true);
        // The next store alone, on the folder as before the operation.
        OLD::restore(base, dir());
        ASSERT_TRUE(next(c.receipt));
        const auto nextOnly = data();
        int n = 1;
        for (;; ++n) {
            OLD::restore(base, dir());
            const int status = killedAfter(c.op, n);
            if (WIFEXITED(status)) {
                ASSERT_EQ(WEXITSTATUS(status), 0) << "write " << n;
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "write " << n;
            const bool nextStore = n % 2 == 0;
            const bool wasPending = pending();
            const std::string what = std::string(c.name) + ", killed after write " + std::to_string(n) +
                                     (nextStore ? ", then the next store" : ", then a start");
            if (nextStore) {
                screens.clear();
                keepScreens();
                EXPECT_TRUE(next(c.receipt)) << what;
            } else {
                start();
            }
            const auto got = data();
            // Killed before its journal held the whole store, nothing of it is there; after, all.
            if (nextStore)
                EXPECT_TRUE(got == atNext || got == nextOnly) << what;
            else
                EXPECT_TRUE(got == atStart || got == before) << what;
            EXPECT_EQ(told(c), wasPending) << what << (wasPending ? ": the clerk was not told" : ": told of nothing");
            EXPECT_FALSE(pending()) << what;
            expectSound(what);
            if (HasFailure()) break;
        }
        // The journal, its flush, the writes of the store, their flushes, the journal cleared.
        EXPECT_GE(n, 8) << c.name;
        std::printf("[          ] %s: killed after each of %d writes\n", c.name, n - 1);
    }
};

class StoreKilled : public StoresKilled, public ::testing::WithParamInterface<TESTS::DocCase> {};

// Each case is a test of its own (none runs long on a busy machine).
TEST_P(StoreKilled, StoresAndDeletionsKilledAfterEveryWrite) { everyWrite(GetParam()); }

std::string caseName(const ::testing::TestParamInfo<TESTS::DocCase>& i) {
    switch (i.param.op) {
        case TESTS::DocOp::NEW_INVOICE: return "NewInvoice";
        case TESTS::DocOp::CHANGED_INVOICE: return "ChangedInvoice";
        case TESTS::DocOp::NEW_SERIES_INVOICE: return "NewSeriesInvoice";
        case TESTS::DocOp::DELETED_INVOICE: return "DeletedInvoice";
        case TESTS::DocOp::NEW_CREDIT: return "NewCreditNote";
        case TESTS::DocOp::DELETED_CREDIT: return "DeletedCreditNote";
        case TESTS::DocOp::NEW_RECEIPT: return "NewReceipt";
        case TESTS::DocOp::CHANGED_RECEIPT: return "ChangedReceipt";
        case TESTS::DocOp::DELETED_RECEIPT: return "DeletedReceipt";
        case TESTS::DocOp::DELETED_CUSTOMER: return "DeletedCustomer";
        case TESTS::DocOp::CANCELLED_INVOICE: return "CancelledInvoice";
    }
    return "Case" + std::to_string(i.index);
}

INSTANTIATE_TEST_SUITE_P(Documents, StoreKilled, ::testing::ValuesIn(TESTS::DOC_CASES), caseName);

// The cancellation of signed invoice 173 of customer A killed after each of its writes: the
// cancellation's number and the reversal of the invoice's posting are there together or not at
// all, and the uninterrupted run leaves A's debit total without the invoice.
TEST_F(StoresKilled, ACancellationKilledAfterEveryWrite) {
    {
        TIM::TIMOS t(0);
        ASSERT_TRUE(TESTS::openDoc(t, 173));
        t.PAIPS[1] = 42;  // signed by hand
        ASSERT_TRUE(t.KTT(false, false));
    }
    base = OLD::snapshot(dir());
    const int32_t before = TESTS::customerXR(A);
    const std::string tm = TESTS::readFile(dir() + "/TM.DAT");
    const TESTS::DocCase cancelled{TESTS::DocOp::CANCELLED_INVOICE, "signed invoice cancelled", "ΤΙΜΟΛΟΓΙΟ 173", false,
                                   false};
    everyWrite(cancelled);

    OLD::restore(base, dir());
    run(TESTS::DocOp::CANCELLED_INVOICE);
    TIM::TIMOS t(0);
    ASSERT_TRUE(TESTS::openDoc(t, 173));
    EXPECT_EQ(t.AKNUM, 1);
    bool ok = true;
    const int32_t posted = int32_t(TIM0::ROUND(APODI::DRACHMAS(TIM0::TOTAL(t.R0), t.R0.HM, ok)));
    ASSERT_GT(posted, 0);
    EXPECT_EQ(TESTS::customerXR(A), before - posted);
}

}  // namespace
