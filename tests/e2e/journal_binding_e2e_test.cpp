// The real program on the demo as `make run` lays it out, its two companies holding declarations,
// invoices and receipts stored by this process through the stores. A store's journal belongs to its
// company folder and to the state it was written over: the pending journals of a declaration, an
// invoice and a receipt of the second company copied into the first (another company's journals),
// and the same journals copied back into the second after later stores of each kind (a restored
// backup of stale journals), are each set aside and told at the company choice, never applied:
// every file of the company, every record, chain and customer total, stays as it was, and the store
// checker (dstchk) finds the company sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/umas.h"
#include "config/params.h"
#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "helpers/journalstores.h"
#include "helpers/killrun.h"
#include "helpers/tmux.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

using namespace JSTORES;

// Each journal written into the company folder DIR, the company chosen (row DOWN): every one is
// told set aside (kept as ".B01") and none completed; the data as before; the checker finds it
// sound; a second start tells nothing of them.
void expectSetAside(const std::string& work, const std::string& dir, int down, const std::map<std::string, std::string>& pending,
                    const std::string& what) {
    SCOPED_TRACE(what);
    const auto before = data(dir);
    for (const auto& [name, bytes] : pending) TESTS::writeFile(dir + "/" + name, bytes);
    const std::string told = KILLRUN::choose(work, down);
    for (const auto& [name, bytes] : pending) {
        const std::string aside = name.substr(0, name.find('.')) + ".B01";
        EXPECT_NE(told.find(aside), std::string::npos) << aside << " not told:\n" << told;
        EXPECT_EQ(TESTS::exists(dir + "/" + aside) ? TESTS::readFile(dir + "/" + aside) : "", bytes) << aside;
        EXPECT_EQ(PLAT::Journal(dir + "/" + name).read().state, PLAT::Journal::State::CLEAR) << name;
    }
    EXPECT_EQ(told.find("ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
    const std::string diff = difference(data(dir), before);
    EXPECT_EQ(diff, "") << "applied";
    const KILLRUN::Checked c = KILLRUN::dstchk(dir);
    EXPECT_EQ(c.rc, 0) << c.out;
    const std::string again = KILLRUN::choose(work, down);
    for (const auto& [name, bytes] : pending)
        EXPECT_EQ(again.find(name.substr(0, name.find('.')) + ".B"), std::string::npos) << "told again:\n" << again;
    EXPECT_EQ(difference(data(dir), before), "");
}

TEST(JournalBindingEndToEnd, AnotherCompanysJournalAndAStaleJournalAreSetAsideAndToldNeverApplied) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string one = "DATABASE/ARXEIO0", two = "DATABASE/ARXEIO1";

    // The first company: a declaration and a receipt of its own (its first series signs invoices,
    // through a signing server this test does not start: it stores none).
    workIn(one);
    ASSERT_TRUE(declaration("2001", "011226", "GOODS OF THE FIRST COMPANY"));
    ASSERT_TRUE(receipt(1, "021226", "ΑΛΕΞΙΟΥ", "35"));
    UMAS::releaseAllLocks();

    // The second company: declarations, invoices and receipts; the journals of one store of each
    // kind kept as they stood pending.
    workIn(two);
    ASSERT_TRUE(declaration("2001", "011226", "GOODS 2001"));
    ASSERT_TRUE(invoice(1, "011226", 30));
    ASSERT_TRUE(invoice(2, "021226", 30));
    ASSERT_TRUE(receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60"));
    ASSERT_TRUE(receipt(2, "061226", "KOSTA", "20"));
    std::map<std::string, std::string> pending;
    pending["DJOURNAL.DAT"] = pendingOf("DJOURNAL.DAT", [] { return declaration("2002", "031226", "GOODS 2002"); });
    pending["TJOURNAL.DAT"] = pendingOf("TJOURNAL.DAT", [] { return invoice(3, "031226", 40); });
    pending["AJOURNAL.DAT"] = pendingOf("AJOURNAL.DAT", [] { return receipt(3, "071226", "KOSTA", "20"); });
    for (const auto& [name, bytes] : pending) ASSERT_EQ(PLAT::decodeJournal(bytes).state, PLAT::Journal::State::PENDING);
    // Later stores of each kind: 2002 changed, 3001 stored, invoice 4, receipt 4.
    ASSERT_TRUE(declaration("2002", "041226", "GOODS 2002 CHANGED"));
    ASSERT_TRUE(declaration("3001", "041226", "GOODS 3001"));
    ASSERT_TRUE(invoice(4, "041226", 50));
    ASSERT_TRUE(receipt(4, "081226", "KOSTA", "20"));
    UMAS::releaseAllLocks();

    // Each company chosen once, as it then stands (its first choice may lay out files of its own).
    KILLRUN::choose(work.path(), 0);
    KILLRUN::choose(work.path(), 1);
    for (const std::string& dir : {one, two}) {
        const KILLRUN::Checked c = KILLRUN::dstchk(dir);
        ASSERT_EQ(c.rc, 0) << dir << "\n" << c.out;
    }

    // The second company's pending journals copied into the first: another company's.
    expectSetAside(work.path(), one, 0, pending, "the journals of another company");
    // Copied back into the second company after the later stores: stale.
    expectSetAside(work.path(), two, 1, pending, "the journals of earlier stores");
}

}  // namespace
