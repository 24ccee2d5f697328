// The real program on the demo: an invoice for ΑΛΕΞΙΟΥ stored, then cancelled as an earlier version
// left it (its posting kept in the customer's total, the company without its mark). The next company
// choice takes it out of the total, tells the clerk once before the main menu, and the choice after
// it tells nothing; the store checker finds the company sound.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/killrun.h"
#include "helpers/tmux.h"
#include "invoicing/tim0.h"
#include "platform/codec.h"
#include "upgrades/old_layouts.h"

namespace {

// From the program's start: the first company chosen; the screen that followed the choice, waited
// for until it shows WAITFOR.
std::string choose(TESTS::Tmux& t, const std::string& waitFor) {
    if (!t.waitFor("4.30")) return {};
    t.keys("Enter");
    if (!t.waitFor(waitFor)) return {};
    return t.screen();
}

int endFromMainMenu(TESTS::Tmux& t) {
    t.keys("Escape");
    if (!t.waitFor("4.30")) return -1;
    t.keys("End");
    return t.waitExit();
}

TEST(UnpostedEndToEnd, AnOlderCompanysCancelledInvoiceLeavesTheTotalOnceAndIsToldOnce) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.path() + "/DATABASE/ARXEIO0";
    ASSERT_EQ(TESTS::readFile(dir + "/OKAKYR.DAT"), std::string(4, '\0')) << "a new company is made in line";
    const std::string mf = TESTS::readFile(dir + "/MF.DAT");
    {
        TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
        ASSERT_TRUE(DEMOE2E::openInvoiceEditor(t)) << t.screen();
        ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
        t.text("100");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("124.00")) << t.screen();
        t.keys("F1");
        for (int i = 0; i < 100 && TESTS::readFile(dir + "/TM.DAT").size() != TIM0::RTIM::SIZE; ++i) usleep(50000);
        ASSERT_EQ(TESTS::readFile(dir + "/TM.DAT").size(), TIM0::RTIM::SIZE);
        EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0) << t.screen();
    }
    ASSERT_NE(TESTS::readFile(dir + "/MF.DAT"), mf) << "the invoice posted";
    // Signed and cancelled by an earlier version: its marks and its cancellation number in the
    // record, its posting left in place, and no mark in the company.
    std::string tm = TESTS::readFile(dir + "/TM.DAT");
    auto* r = reinterpret_cast<uint8_t*>(tm.data());
    PLAT::putL(r + TIM0::RTIM::O_PAIPS, 17);
    PLAT::putL(r + TIM0::RTIM::O_AKNUM, 1);
    PLAT::putL(r + TIM0::RTIM::O_AKPAIP, 18);
    TESTS::writeFile(dir + "/TM.DAT", tm);
    std::filesystem::remove(dir + "/OKAKYR.DAT");

    {
        TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
        const std::string told = choose(t, "ΕΝΗΜΕΡΩΣΗ ΑΡΧΕΙΩΝ");
        ASSERT_FALSE(told.empty()) << t.screen();
        EXPECT_NE(told.find("MF.DAT: ΑΦΑΙΡΕΘΗΚΑΝ ΑΠΟ ΤΑ ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ 1 ΑΚΥΡΩΜΕΝΟ ΠΑΡΑΣΤΑΤΙΚΟ"), std::string::npos) << told;
        EXPECT_EQ(told.find("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ"), std::string::npos) << told;
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
        // ΑΛΕΞΙΟΥ's record is again what it was before the invoice.
        EXPECT_EQ(TESTS::readFile(dir + "/MF.DAT"), mf);
        EXPECT_EQ(TESTS::readFile(dir + "/OKAKYR.DAT"), std::string(4, '\0'));
        EXPECT_EQ(endFromMainMenu(t), 0) << t.screen();
    }
    {
        TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
        const std::string menu = choose(t, "1-9→Επιλογή");
        ASSERT_FALSE(menu.empty()) << t.screen();
        EXPECT_EQ(menu.find("ΕΝΗΜΕΡΩΣΗ ΑΡΧΕΙΩΝ"), std::string::npos) << menu;
        EXPECT_EQ(TESTS::readFile(dir + "/MF.DAT"), mf);
        EXPECT_EQ(endFromMainMenu(t), 0) << t.screen();
    }
    const std::string out = work.path() + "/checker.out";
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " " + dir + " > " + out + " 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 0) << TESTS::readFile(out);
}

// On the demo, made by this version with its mark as a plain file: invoice 1 for ΑΛΕΞΙΟΥ signed and
// cancelled (its posting taken out of the total by the cancellation), the program left, the mark
// deleted and nothing else. The next company choice finds the total without the cancelled invoice:
// it writes the mark again and says so, and leaves ΑΛΕΞΙΟΥ's record byte for byte as the
// cancellation left it.
TEST(UnpostedEndToEnd, TheDemosMarkLostAfterACancellationLeavesTheCustomerAsTheCancellationLeftIt) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.path() + "/DATABASE/ARXEIO0";
    const std::string mf = TESTS::readFile(dir + "/MF.DAT");
    {
        const DEMOE2E::SigningServer server({"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--now", "10/12/26 09:05"});
        TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
        ASSERT_TRUE(DEMOE2E::openInvoiceEditor(t)) << t.screen();
        ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
        t.text("100");
        t.keys("Enter");
        ASSERT_TRUE(DEMOE2E::storeAndPrint(t)) << t.screen();
        ASSERT_TRUE(t.waitFor("2....", 30000)) << t.screen();  // signed and printed: started over
        ASSERT_NE(TESTS::readFile(dir + "/MF.DAT"), mf) << "the invoice posted";
        // Opened again and cancelled from its charge line.
        t.keys("C-y");
        t.text("1");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ")) << t.screen();
        for (int i = 0; i < 4; ++i) t.keys("Enter");  // the date, the declaration, the customer, the reference
        t.keys("S-F10");
        ASSERT_TRUE(t.waitFor("ΑΚΥΡΩΤΙΚΟ ΤΠΥ")) << t.screen();
        t.text("N");
        ASSERT_TRUE(t.waitFor("2....", 30000)) << t.screen();  // printed: started over
        EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0) << t.screen();
    }
    const std::string tm = TESTS::readFile(dir + "/TM.DAT");
    ASSERT_EQ(tm.size(), TIM0::RTIM::SIZE);
    ASSERT_EQ(TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(tm.data())).AKNUM, 1);
    const std::string cancelled = TESTS::readFile(dir + "/MF.DAT");
    EXPECT_EQ(cancelled, mf) << "the cancellation took the invoice out of ΑΛΕΞΙΟΥ's total";
    ASSERT_TRUE(std::filesystem::remove(dir + "/OKAKYR.DAT"));

    {
        TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
        const std::string told = choose(t, "ΕΝΗΜΕΡΩΣΗ ΑΡΧΕΙΩΝ");
        ASSERT_FALSE(told.empty()) << t.screen();
        EXPECT_NE(told.find("ΑΡΧΕΙΟ OKAKYR.DAT ΞΑΝΑΓΡΑΦΤΗΚΕ"), std::string::npos) << told;
        EXPECT_EQ(told.find("ΑΦΑΙΡΕΘΗΚΑΝ"), std::string::npos) << told;
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
        EXPECT_EQ(TESTS::readFile(dir + "/MF.DAT"), cancelled);
        EXPECT_EQ(TESTS::readFile(dir + "/OKAKYR.DAT"), std::string(4, '\0'));
        EXPECT_EQ(endFromMainMenu(t), 0) << t.screen();
    }
    const std::string out = work.path() + "/checker.out";
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " " + dir + " > " + out + " 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 0) << TESTS::readFile(out);
}

// On the demo: invoice 1 for ΑΛΕΞΙΟΥ signed, then its cancellation stopped (the program killed)
// after it wrote the invoice's record, its chains and "AKAR.DAT", before "MF.DAT": ΑΛΕΞΙΟΥ's total
// still holds the cancelled 124.00. The disk then zeroes the journal's first byte: nothing tells
// any more how far the store went. The company choice sets the journal aside, judges the totals
// against the documents, brings ΑΛΕΞΙΟΥ's back to what they post and tells it; the balances are
// then the ledger card's, and the store checker, which named the total before, finds the company
// sound.
TEST(UnpostedEndToEnd, AStoppedCancellationUnderAZeroedJournalBringsTheTotalInLineAndTellsIt) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.path() + "/DATABASE/ARXEIO0";
    const std::string mf = TESTS::readFile(dir + "/MF.DAT");
    const DEMOE2E::SigningServer server({"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--now", "10/12/26 09:05"});
    {
        TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
        ASSERT_TRUE(DEMOE2E::openInvoiceEditor(t)) << t.screen();
        ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
        t.text("100");
        t.keys("Enter");
        ASSERT_TRUE(DEMOE2E::storeAndPrint(t)) << t.screen();
        ASSERT_TRUE(t.waitFor("2....", 30000)) << t.screen();  // signed and printed: started over
        EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0) << t.screen();
    }
    const std::string posted = TESTS::readFile(dir + "/MF.DAT");
    ASSERT_NE(posted, mf) << "the invoice posted";
    const std::string report = work.path() + "/.killreport";
    // The cancellation of invoice 1, its kill armed at change K of the invoices' journal on (K large:
    // never reached): the program's exit status.
    auto cancel = [&](int k) {
        std::filesystem::remove(report);
        std::filesystem::remove(work.file(".exitcode"));
        TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand("KORVEX_KILL_AFTER_WRITES=" + std::to_string(k) +
                                                              ":TJOURNAL.DAT KORVEX_KILL_REPORT=.killreport"));
        EXPECT_TRUE(DEMOE2E::openInvoiceEditor(t)) << t.screen();
        t.keys("C-y");
        t.text("1");
        t.keys("Enter");
        EXPECT_TRUE(t.waitFor("ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ")) << t.screen();
        for (int i = 0; i < 4; ++i) t.keys("Enter");  // the date, the declaration, the customer, the reference
        t.keys("S-F10");
        EXPECT_TRUE(t.waitFor("ΑΚΥΡΩΤΙΚΟ ΤΠΥ")) << t.screen();
        t.text("N");
        const bool killed = !t.waitFor("2....", 30000);
        if (!killed) return DEMOE2E::endFromInvoiceEditor(t);
        return t.waitExit(30000);
    };
    const auto signedFolder = OLD::snapshot(dir);
    // Where its writes reach "MF.DAT": the change before it is the stop.
    ASSERT_EQ(cancel(100000), 0);
    int k = 0;
    {
        std::istringstream told(TESTS::readFile(report));
        int n = 0;
        for (std::string line; std::getline(told, line);) {
            ++n;
            if (line.size() >= 6 && line.compare(line.size() - 6, 6, "MF.DAT") == 0) {
                k = n - 1;
                break;
            }
        }
    }
    ASSERT_GT(k, 0) << TESTS::readFile(report);
    OLD::restore(signedFolder, dir);
    ASSERT_EQ(cancel(k), 128 + SIGKILL);
    const std::string tm = TESTS::readFile(dir + "/TM.DAT");
    ASSERT_EQ(TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(tm.data())).AKNUM, 1) << "cancelled in TM.DAT";
    ASSERT_EQ(TESTS::readFile(dir + "/MF.DAT"), posted) << "the total still holds it";
    std::string journal = TESTS::readFile(dir + "/TJOURNAL.DAT");
    ASSERT_FALSE(journal.empty());
    journal[0] = 0;
    TESTS::writeFile(dir + "/TJOURNAL.DAT", journal);
    {
        const KILLRUN::Checked c = KILLRUN::dstchk(dir, "");
        EXPECT_EQ(c.rc, 1) << c.out;
        EXPECT_NE(c.out.find("MF.DAT: customer 0 has the debit total"), std::string::npos) << c.out;
    }

    const std::string told = KILLRUN::choose(work.path());
    EXPECT_NE(told.find("ΑΡΧΕΙΟ TJOURNAL.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ"), std::string::npos) << told;
    EXPECT_NE(told.find("MF.DAT: ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ ΔΙΟΡΘΩΘΗΚΑΝ ΑΠΟ ΤΑ ΠΑΡΑΣΤΑΤΙΚΑ ΤΟΥΣ:"), std::string::npos) << told;
    EXPECT_NE(told.find("ΑΛΕΞΙΟΥ"), std::string::npos) << told;
    EXPECT_NE(told.find("124.00 -> 0.00"), std::string::npos) << told;
    EXPECT_EQ(told.find("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ"), std::string::npos) << told;
    // ΑΛΕΞΙΟΥ's record as the whole cancellation leaves it: its total without the invoice, so the
    // balances show the ledger card's 0.00.
    EXPECT_EQ(TESTS::readFile(dir + "/MF.DAT"), mf);
    const KILLRUN::Checked c = KILLRUN::dstchk(dir, "");
    EXPECT_EQ(c.rc, 0) << c.out;
    // Told once.
    EXPECT_EQ(KILLRUN::choose(work.path()).find("ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ"), std::string::npos);
}

}  // namespace
