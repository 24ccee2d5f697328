// The deletion of a customer is one store of the invoices' journal (its kills and power cuts are
// among the cases of stores_killed_test and doc_crash_states_test). Here what comes between a
// stopped deletion or store and its completion: a new customer stored by the editor in the chain the
// deletion unlinks from stays indexed; a deletion while a stopped store waits for a missing file is
// refused and the waiting store kept.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/umas.h"
#include "customers/arp0.h"
#include "customers/arpel.h"
#include "helpers/docstores.h"
#include "invoicing/tim.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/journal.h"
#include "screen/scr.h"
#include "upgrades/old_layouts.h"

namespace {

using TESTS::DocOp;

class CustomerDeletionStopped : public TESTS::DocStores {
protected:
    static bool pending() {
        return PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state == PLAT::Journal::State::PENDING;
    }
    static std::vector<std::string> names() {
        std::vector<std::string> v;
        for (const ARP0::Listed& l : ARP0::listAll(0)) {
            std::string s = l.R.EA;
            s.erase(s.find_last_not_of(' ') + 1);
            v.push_back(s);
        }
        return v;
    }
    static bool listed(const char* utf8) {
        const std::vector<std::string> v = names();
        return std::find(v.begin(), v.end(), PLAT::gr(utf8)) != v.end();
    }
};

TEST_F(CustomerDeletionStopped, ACustomerStoredBeforeTheCompletionStaysIndexed) {
    const TESTS::DocCase& deletion = TESTS::DOC_CASES[size_t(DocOp::DELETED_CUSTOMER)];
    const int stops = eachPendingStop(DocOp::DELETED_CUSTOMER, [&](const std::string& what) {
        // Another clerk stores a new name that sorts right after the deleted one, in its chain.
        screens.clear();
        for (unsigned char c : PLAT::gr("ΑΛΦΑ Β")) con->ch(c);
        con->key(PLAT::SC::F1);
        keepScreens();  // then Esc at every wait: the notice of the completion, the name
        SCR::CALLM(7, true);  // as the customers menu does
        ARPEL::STPE(0);
        EXPECT_TRUE(told(deletion)) << what << ": the completion before the store was not told";
        EXPECT_FALSE(pending()) << what;
        EXPECT_TRUE(listed("ΑΛΦΑ Β")) << what;
        EXPECT_FALSE(listed("ΑΛΦΑ Α.Ε.")) << what;
        start();
        EXPECT_TRUE(listed("ΑΛΦΑ Β")) << what << ": unlinked again after the store";
        EXPECT_FALSE(listed("ΑΛΦΑ Α.Ε.")) << what;
        EXPECT_TRUE(ARP0::checkIndex(0).empty()) << what << ": " << ARP0::checkIndex(0).front();
        expectSound(what);
    });
    EXPECT_GE(stops, 3);
}

TEST_F(CustomerDeletionStopped, ADeletionWhileAStoppedStoreWaitsIsRefusedAndTheStoreKept) {
    bool once = false;
    eachPendingStop(DocOp::NEW_INVOICE, [&](const std::string& what) {
        if (once) return;
        once = true;
        // The store waits for its day chain, moved away.
        TESTS::writeFile(dir() + "/TH.KEEP", TESTS::readFile(dir() + "/TH.DAT"));
        std::remove((dir() + "/TH.DAT").c_str());
        const std::string journal = TESTS::readFile(dir() + "/TJOURNAL.DAT");
        const auto before = data();
        ARP0::RR0 r;
        ASSERT_TRUE(ARP0::readRecord(0, A, r));
        JOURNALS::RECOVERY late;
        EXPECT_EQ(ARPEL::DELETECUSTOMER(0, A, r.EA, late), ARPEL::Deleted::REFUSED) << what;
        EXPECT_EQ(late.STUCK.FILE, "TH.DAT") << what;
        EXPECT_TRUE(late.STUCK.MISSING) << what;
        EXPECT_TRUE(data() == before) << what << ": written while refused";
        EXPECT_EQ(TESTS::readFile(dir() + "/TJOURNAL.DAT"), journal) << what << ": the waiting store was lost";
        // The file back, the store is completed and the deletion made.
        TESTS::writeFile(dir() + "/TH.DAT", TESTS::readFile(dir() + "/TH.KEEP"));
        std::remove((dir() + "/TH.KEEP").c_str());
        EXPECT_EQ(ARPEL::DELETECUSTOMER(0, A, r.EA, late), ARPEL::Deleted::DONE) << what;
        EXPECT_TRUE(late.DONE) << what;
        EXPECT_FALSE(pending()) << what;
        EXPECT_FALSE(listed("ΑΛΦΑ Α.Ε.")) << what;
        expectSound(what);
    });
    EXPECT_TRUE(once);
}

}  // namespace
