// Stores and deletions of invoices, credit notes and receipts killed (SIGKILL) right after each of
// their writes to the disk, then the program started again (the company choice) or the next store
// of the kind made: every record, index, chain, counter and customer total ends exactly as an
// uninterrupted run leaves it (the store made whole, posted once) or as before the store, and the
// clerk is told which document was completed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "helpers/docstores.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "platform/fatal.h"
#include "platform/journal.h"
#include "upgrades/old_layouts.h"

namespace {

class StoreKilled : public TESTS::DocStores, public ::testing::WithParamInterface<TESTS::DocCase> {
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
    }
    return "Case" + std::to_string(i.index);
}

INSTANTIATE_TEST_SUITE_P(Documents, StoreKilled, ::testing::ValuesIn(TESTS::DOC_CASES), caseName);

}  // namespace
