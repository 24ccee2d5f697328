// The real program on the demo: a pending journal is completed only over the state of the files
// its store was written over. A receipt's journal kept with its count file and put back after a
// later receipt (a restore of part of an older backup), and a pending journal copied with its count
// file into the other company, are set aside and told at the company choice, and nothing changes; a
// count file one ahead of a journal whose writes never reached the files is completed and told only
// once the store is in them; a count file deleted or damaged with the receipts' index emptied is
// told, and no receipt number is stored twice; a receipt's journal whose first byte or sector the
// disk zeroed after the store began is told and set aside, never read as clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "customers/arpel.h"
#include "e2e/demo_e2e.h"
#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "helpers/journalstores.h"
#include "helpers/killrun.h"
#include "helpers/tmux.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

PLAT::HeadlessConsole* console = nullptr;

using namespace JSTORES;

// The count file beside a journal.
std::string seqOf(const std::string& journal) { return journal.substr(0, journal.find('.')) + ".SEQ"; }

// The journals JOURNALS (name to bytes, count files among them) written into DIR, the company on
// row DOWN chosen: each journal told set aside (".B01"), none completed, the data as before and
// sound for the checker.
void expectSetAside(const std::string& work, const std::string& dir, int down, const std::map<std::string, std::string>& files,
                    const std::string& what) {
    SCOPED_TRACE(what);
    const auto before = data(dir);
    for (const auto& [name, bytes] : files) TESTS::writeFile(dir + "/" + name, bytes);
    const std::string told = KILLRUN::choose(work, down);
    for (const auto& [name, bytes] : files) {
        if (upper(name).find(".SEQ") != std::string::npos) continue;
        const std::string aside = name.substr(0, name.find('.')) + ".B01";
        EXPECT_NE(told.find(aside), std::string::npos) << aside << " not told:\n" << told;
        EXPECT_EQ(PLAT::Journal(dir + "/" + name).read().state, PLAT::Journal::State::CLEAR) << name;
    }
    EXPECT_EQ(told.find("ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
    EXPECT_EQ(difference(data(dir), before), "") << "applied";
    auto [rc, out] = KILLRUN::dstchk(dir);
    EXPECT_EQ(rc, 0) << out;
}

// The demo laid out in WORK and receipt 1 stored in its company folder DIR, the locks released:
// false when either failed.
bool demoWithReceipt(TESTS::TempWorkDir& work, const std::string& dir) {
    if (!DEMOE2E::layOutDemo(work)) return false;
    console = &workIn(dir);
    const bool stored = receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60");
    UMAS::releaseAllLocks();
    return stored;
}

// The receipts' count file lost and "AI.DAT" damaged in the company folder DIR: the company choice
// tells both, and receipt N typed again is refused, "AM.DAT" byte for byte as it was.
void expectReceiptRefused(const std::string& work, const std::string& dir, int n) {
    const std::string am = TESTS::readFile(dir + "/AM.DAT");
    const std::string told = KILLRUN::choose(work, 1);
    EXPECT_NE(told.find("AJOURNAL.SEQ"), std::string::npos) << told;
    EXPECT_NE(told.find("AI.DAT"), std::string::npos) << told;
    console = &workIn(dir);
    // The refusal's message waits for Esc.
    console->onIdle = [] { console->ch(27); };
    EXPECT_FALSE(receipt(n, "071226", "KOSTA", "20")) << "receipt " << n << " stored twice";
    console->onIdle = nullptr;
    UMAS::releaseAllLocks();
    EXPECT_EQ(TESTS::readFile(dir + "/AM.DAT"), am);
}

}  // namespace

TEST(JournalStateEndToEnd, AJournalPutBackWithItsCountFileOrCopiedIntoAnotherCompanyChangesNothingAndIsTold) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string one = "DATABASE/ARXEIO0", two = "DATABASE/ARXEIO1";
    console = &workIn(one);
    ASSERT_TRUE(declaration("2001", "011226", "GOODS OF THE FIRST COMPANY"));
    ASSERT_TRUE(receipt(1, "021226", "ΑΛΕΞΙΟΥ", "35"));
    UMAS::releaseAllLocks();

    console = &workIn(two);
    ASSERT_TRUE(declaration("2001", "011226", "GOODS 2001"));
    ASSERT_TRUE(invoice(1, "011226", 30));
    ASSERT_TRUE(receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60"));
    // Each kind's journal as it stood pending, with its count file as it then stood.
    std::map<std::string, std::string> kept;
    for (const char* j : {"DJOURNAL.DAT", "TJOURNAL.DAT", "AJOURNAL.DAT"})
        kept[seqOf(j)] = TESTS::readFile(two + "/" + seqOf(j));
    kept["DJOURNAL.DAT"] = pendingOf("DJOURNAL.DAT", [] { return declaration("2002", "031226", "GOODS 2002"); });
    kept["TJOURNAL.DAT"] = pendingOf("TJOURNAL.DAT", [] { return invoice(2, "031226", 40); });
    kept["AJOURNAL.DAT"] = pendingOf("AJOURNAL.DAT", [] { return receipt(2, "071226", "KOSTA", "20"); });
    for (const char* j : {"DJOURNAL.DAT", "TJOURNAL.DAT", "AJOURNAL.DAT"}) {
        ASSERT_EQ(PLAT::decodeJournal(kept[j]).state, PLAT::Journal::State::PENDING) << j;
        ASSERT_EQ(PLAT::decodeJournalCount(kept[seqOf(j)])->storeCount, PLAT::decodeJournal(kept[j]).storeCount) << j;
    }
    // Later stores of each kind: 2002 changed, invoice 2 changed, receipt 3.
    ASSERT_TRUE(declaration("2002", "041226", "GOODS 2002 CHANGED"));
    ASSERT_TRUE(invoice(2, "041226", 80));
    ASSERT_TRUE(receipt(3, "081226", "KOSTA", "25"));
    UMAS::releaseAllLocks();
    KILLRUN::choose(work.path(), 0);
    KILLRUN::choose(work.path(), 1);
    ASSERT_EQ(KILLRUN::dstchk(one).rc, 0) << KILLRUN::dstchk(one).out;
    ASSERT_EQ(KILLRUN::dstchk(two).rc, 0) << KILLRUN::dstchk(two).out;

    // Put back with their count files after the later stores: a part of an older backup.
    for (const char* j : {"DJOURNAL.DAT", "TJOURNAL.DAT", "AJOURNAL.DAT"}) {
        std::map<std::string, std::string> pair{{j, kept[j]}, {seqOf(j), kept[seqOf(j)]}};
        expectSetAside(work.path(), two, 1, pair, std::string(j) + " put back with its count file");
        fs::remove(two + "/" + std::string(j).substr(0, 8) + ".B01");
    }
    // Copied with their count files into the other company.
    for (const char* j : {"DJOURNAL.DAT", "TJOURNAL.DAT", "AJOURNAL.DAT"}) {
        std::map<std::string, std::string> pair{{j, kept[j]}, {seqOf(j), kept[seqOf(j)]}};
        expectSetAside(work.path(), one, 0, pair, std::string(j) + " copied into another company with its count file");
    }
}

TEST(JournalStateEndToEnd, ACountFileOneAheadOfAJournalNotInTheFilesIsToldCompletedOnlyOnceItIs) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::string two = "DATABASE/ARXEIO1";
    ASSERT_TRUE(demoWithReceipt(work, two));
    KILLRUN::choose(work.path(), 1);
    console = &workIn(two);
    const auto before = data(two);
    const std::string pending = pendingOf("AJOURNAL.DAT", [] { return receipt(2, "071226", "KOSTA", "20"); });
    UMAS::releaseAllLocks();
    const auto after = data(two);
    ASSERT_NE(difference(after, before), "");
    // The files as before the store, its journal pending, the count file one ahead of it.
    for (const auto& [name, bytes] : before) TESTS::writeFile(two + "/" + name, bytes);
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) fs::remove(two + "/" + name);
    TESTS::writeFile(two + "/AJOURNAL.DAT", pending);
    const PLAT::JournalRecord rec = PLAT::decodeJournal(pending);
    TESTS::writeFile(two + "/AJOURNAL.SEQ", PLAT::encodeJournalCount({rec.folderId, rec.storeCount + 1}));
    ASSERT_EQ(difference(data(two), before), "");
    const std::string told = KILLRUN::choose(work.path(), 1);
    // Told completed, and it is: the files hold the store.
    EXPECT_NE(told.find("ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
    EXPECT_EQ(difference(data(two), after), "") << "told completed, not stored";
    auto [rc, out] = KILLRUN::dstchk(two);
    EXPECT_EQ(rc, 0) << out;
}

TEST(JournalStateEndToEnd, ACountFileDeletedOrDamagedWithTheIndexEmptiedIsToldAndNoNumberIsStoredTwice) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    for (bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "the count file deleted" : "a byte of the count file changed");
        TESTS::TempWorkDir work;
        const std::string two = "DATABASE/ARXEIO1";
        ASSERT_TRUE(demoWithReceipt(work, two));
        KILLRUN::choose(work.path(), 1);
        if (deleted) {
            fs::remove(two + "/AJOURNAL.SEQ");
        } else {
            std::string s = TESTS::readFile(two + "/AJOURNAL.SEQ");
            s[10] ^= 0x01;
            TESTS::writeFile(two + "/AJOURNAL.SEQ", s);
        }
        TESTS::writeFile(two + "/AI.DAT", "");
        expectReceiptRefused(work.path(), two, 1);
    }
}

// Receipts 1 and 40000 stored, then "AJOURNAL.SEQ" deleted and "AI.DAT" cut to half (a bad copy, a
// partial restore): the index still names receipt 1, no more 40000. The company choice tells both;
// receipt 40000 typed again is refused, "AM.DAT" byte for byte as it was, and no count file is
// written. Every receipt deleted instead (their records stay in "AM.DAT", named by nothing) and
// "AJOURNAL.SEQ" deleted: a sound folder, only the count file told; the next receipt is stored, a new
// "AJOURNAL.SEQ" written, the checker finds the folder sound and the next company choice tells
// nothing more.
TEST(JournalStateEndToEnd, ALostReceiptCountFileHasTheReceiptFilesCheckedBeforeTheFirstStore) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::string two = "DATABASE/ARXEIO1";
    ASSERT_TRUE(demoWithReceipt(work, two));
    console = &workIn(two);
    ASSERT_TRUE(receipt(40000, "061226", "KOSTA", "20"));
    UMAS::releaseAllLocks();
    const KILLRUN::Kept stored(two);

    fs::remove(two + "/AJOURNAL.SEQ");
    const std::string ai = TESTS::readFile(two + "/AI.DAT");
    TESTS::writeFile(two + "/AI.DAT", ai.substr(0, ai.size() / 2));
    expectReceiptRefused(work.path(), two, 40000);
    EXPECT_FALSE(fs::exists(two + "/AJOURNAL.SEQ"));

    stored.putBack();
    console = &workIn(two);
    ASSERT_TRUE(deleteReceipt(1));
    ASSERT_TRUE(deleteReceipt(40000));
    UMAS::releaseAllLocks();
    fs::remove(two + "/AJOURNAL.SEQ");
    const std::string told = KILLRUN::choose(work.path(), 1);
    EXPECT_NE(told.find("AJOURNAL.SEQ"), std::string::npos) << told;
    EXPECT_EQ(told.find("AI.DAT"), std::string::npos) << told;
    console = &workIn(two);
    EXPECT_TRUE(receipt(2, "081226", "KOSTA", "25"));
    UMAS::releaseAllLocks();
    EXPECT_EQ(PLAT::Journal(UMAS::PATH + "AJOURNAL.DAT").countState(), PLAT::Journal::CountState::SOUND);
    auto [rc, out] = KILLRUN::dstchk(two);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(KILLRUN::choose(work.path(), 1), "");
}

namespace {

// The customers' file of company TWO put back older, as the company choice tells it (naming every
// kind of store it stops) and as an invoice NUMBER for ΑΛΕΞΙΟΥ, which writes the customers' totals
// too, meets it: refused, nothing written (WHY: what a store would have done).
void expectCustomersFileOlder(const TESTS::TempWorkDir& work, const std::string& two, int number, const char* why) {
    const std::string told = KILLRUN::choose(work.path(), 1);
    EXPECT_NE(told.find("ΤΟ ΑΡΧΕΙΟ MF.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ"), std::string::npos) << told;
    EXPECT_NE(told.find("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΤΙΜΟΛΟΓΙΩΝ, ΠΙΣΤΩΤΙΚΩΝ, ΑΠΟΔΕΙΞΕΩΝ, ΠΕΛΑΤΩΝ"), std::string::npos) << told;
    const auto before = data(two);
    console = &workIn(two);
    // The refusal's message waits for Esc.
    console->onIdle = [] { console->ch(27); };
    EXPECT_FALSE(invoice(number, "061226", 40)) << why;
    console->onIdle = nullptr;
    UMAS::releaseAllLocks();
    EXPECT_EQ(difference(data(two), before), "") << "written";
}

}  // namespace

// On the demo: the customers' file put back from a copy taken before a receipt for ΑΛΕΞΙΟΥ. The
// company choice tells it, naming every kind of store it stops; an invoice for ΑΛΕΞΙΟΥ (which
// writes the customers' totals too) is refused and writes nothing. The file the receipt left put
// back, the invoice is stored and the checker finds the company sound.
TEST(JournalStateEndToEnd, ACustomersFilePutBackFromBeforeAReceiptStopsTheInvoicesToo) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string two = "DATABASE/ARXEIO1", mf = two + "/MF.DAT";
    console = &workIn(two);
    ASSERT_TRUE(invoice(1, "011226", 30));
    const std::string older = TESTS::readFile(mf);
    ASSERT_TRUE(receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60"));
    UMAS::releaseAllLocks();
    const std::string newer = TESTS::readFile(mf);
    ASSERT_NE(older, newer);
    TESTS::writeFile(mf, older);

    expectCustomersFileOlder(work, two, 2, "an invoice stored into a customers' file older than the last receipt");

    TESTS::writeFile(mf, newer);
    console = &workIn(two);
    EXPECT_TRUE(invoice(2, "061226", 40));
    UMAS::releaseAllLocks();
    const KILLRUN::Checked c = KILLRUN::dstchk(two);
    EXPECT_EQ(c.rc, 0) << c.out;
}

// On the demo: a receipt of 60.00 for ΑΛΕΞΙΟΥ, the customers' file copied, his address changed
// through the customer editor's store, the copy put back. The receipt's piece of his record matches
// the copy, but it was written before the change: the company choice tells the file older, an
// invoice is refused and writes nothing, and the checker says ERROR naming it.
TEST(JournalStateEndToEnd, ACustomersFilePutBackFromBetweenAReceiptAndACustomerChangeIsTold) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::string two = "DATABASE/ARXEIO1", mf = two + "/MF.DAT";
    ASSERT_TRUE(demoWithReceipt(work, two));
    const std::string between = TESTS::readFile(mf);
    console = &workIn(two);
    ARP0::EA = ARP0::KEY(PLAT::gr("ΑΛΕΞΙΟΥ ΚΩΝΣΤΑΝΤΙΝΟΣ"));
    ASSERT_TRUE(ARP0::CHO(0));
    ARP0::RR0 r;
    ASSERT_TRUE(ARP0::readRecord(0, ARP0::XN, r));
    r.DI = PLAT::gr("ΝΕΑ ΟΔΟΣ 12");
    ASSERT_EQ(ARPEL::STORECUSTOMER(0, r).st, ARP0::Stored::WRITTEN);
    UMAS::releaseAllLocks();
    ASSERT_NE(TESTS::readFile(mf), between);
    TESTS::writeFile(mf, between);

    expectCustomersFileOlder(work, two, 1, "an invoice stored over the lost change");
    const KILLRUN::Checked c = KILLRUN::dstchk(two);
    EXPECT_EQ(c.rc, 1) << c.out;
    EXPECT_NE(c.out.find("ERROR: MF.DAT: older than the last store"), std::string::npos) << c.out;
}

// On the demo: receipt 2 stopped after its data writes and before its count file moved on, then the
// disk zeroes the first byte (or the first sector) of "AJOURNAL.DAT". The checker names the journal
// (an error: damaged, never applied); the company choice tells it set aside ("AJOURNAL.B01"), never
// reads it as clear nor completes it, and the files stay as the stop left them. (Read as clear, the
// half store stayed without a word.)
TEST(JournalStateEndToEnd, AReceiptsJournalWhoseStartTheDiskZeroedIsToldAndSetAsideNeverReadAsClear) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::string two = "DATABASE/ARXEIO1", journal = two + "/AJOURNAL.DAT";
    ASSERT_TRUE(demoWithReceipt(work, two));
    const CRASH::Folder before = CRASH::snapshot(two);
    console = &workIn(two);
    PLAT::recordFileEvents(true);
    ASSERT_TRUE(receipt(2, "071226", "KOSTA", "20"));
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    PLAT::recordFileEvents(false);
    UMAS::releaseAllLocks();
    // Every change up to the count file's.
    auto counted = std::find_if(events.begin(), events.end(), [](const PLAT::FileEvent& e) {
        return e.kind == PLAT::FileEvent::WRITE && upper(e.path).find("AJOURNAL.SEQ") != std::string::npos;
    });
    ASSERT_NE(counted, events.end());
    CRASH::Folder stopped = before;
    CRASH::applyEvents(stopped, std::vector<PLAT::FileEvent>(events.begin(), counted), two);
    const struct Damage {
        const char* what;
        size_t bytes;
    } damages[] = {{"the first byte zeroed", 1}, {"the first sector zeroed", 512}};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        CRASH::restore(two, stopped);
        ASSERT_EQ(PLAT::Journal(journal).read().state, PLAT::Journal::State::PENDING);
        std::string bytes = TESTS::readFile(journal);
        std::fill_n(bytes.begin(), std::min(d.bytes, bytes.size()), '\0');
        TESTS::writeFile(journal, bytes);
        const auto files = data(two);

        const KILLRUN::Checked c = KILLRUN::dstchk(two);
        EXPECT_EQ(c.rc, 1) << c.out;
        EXPECT_NE(c.out.find("ERROR: AJOURNAL.DAT: damaged"), std::string::npos) << c.out;

        const std::string told = KILLRUN::choose(work.path(), 1);
        EXPECT_NE(told.find("ΑΡΧΕΙΟ AJOURNAL.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ AJOURNAL.B01"), std::string::npos)
            << told;
        EXPECT_EQ(told.find("ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
        EXPECT_EQ(TESTS::readFile(two + "/AJOURNAL.B01"), bytes);
        EXPECT_EQ(difference(data(two), files), "") << "applied";
    }
}
