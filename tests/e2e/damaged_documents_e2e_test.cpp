// The real program in a terminal on the demo as `make run` lays it out, its second company holding
// three invoices, a credit note and two receipts, its files damaged from outside one at a time: the
// company choice and the customer's ledger card name the damaged file and the card's totals say they
// lack its documents; the period's movements name a damaged day chain or invoice file in place of
// "no invoices"; a store refused names the damaged file; and a lost counter never proposes the
// number of a stored receipt or invoice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "common/umas.h"
#include "config/params.h"
#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "helpers/journalstores.h"
#include "helpers/tmux.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "shell/install.h"

namespace {

namespace fs = std::filesystem;

const std::string DIR = "DATABASE/ARXEIO1";

// The line of the screen that holds NEEDLE (empty when none does).
std::string lineWith(const std::string& screen, const std::string& needle) {
    const size_t at = screen.find(needle);
    if (at == std::string::npos) return "";
    const size_t from = screen.rfind('\n', at);
    const size_t to = screen.find('\n', at);
    const size_t b = from == std::string::npos ? 0 : from + 1;
    return screen.substr(b, (to == std::string::npos ? screen.size() : to) - b);
}

std::string randomOfSize(size_t n) {
    std::mt19937 rng(2026);
    std::string b(n, '\0');
    for (char& c : b) c = char(rng());
    return b;
}

// The demo laid out in WORK, its second company given, by this process through the stores of the
// invoice editor and the receipt book: invoices 1 to 3 of ΑΛΕΞΙΟΥ (fees of 30, 30 and 40 with VAT at
// 24 %: 37.20, 37.20, 49.60), credit note 1 (12.40), collection receipt 1 of 60.00 and collection
// receipt 2 of KOSTA of 20.00, all of December 2026. The files of the company folder as stored.
std::map<std::string, std::string> companyWithDocuments(TESTS::TempWorkDir& work) {
    EXPECT_TRUE(DEMOE2E::layOutDemo(work));
    PLAT::setThrowOnExit(true);
    TESTS::headless();
    TESTS::loadMasks();
    UMAS::PATH = "DATABASE\\ARXEIO1\\";
    UMAS::USER_ID = "1";
    UMAS::EURO = 340.75;
    TIM0::FP = "24";
    TIM0::SEIRA.clear();
    if (!PLAT::fileExists(UMAS::PATH + "SI.DAT")) {
        const std::string b = TESTS::readFile(DIR + "/PSEIRES.DAT");
        PARAMS::SEIRES_CREATEFILES(1, PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(b.data())));
    }
    auto document = [](int kind, int n, const char* hm, double fee) {
        TIM::TIMOS t{static_cast<uint8_t>(kind)};
        EXPECT_FALSE(TESTS::openDoc(t, n));
        TIM0::HM = hm;
        TESTS::setCustomer("ΑΛΕΞΙΟΥ");
        TIM0::XR[18] = fee;
        EXPECT_TRUE(t.KTT(false, false)) << kind << " " << n;
    };
    document(0, 1, "011226", 30);
    document(0, 2, "021226", 30);
    document(0, 3, "031226", 40);
    document(2, 1, "041226", 10);
    auto receipt = [](int n, const char* hm, const char* name, const char* ps) {
        EXPECT_TRUE(JSTORES::receipt(n, hm, name, ps)) << n;
    };
    receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60");
    receipt(2, "061226", "KOSTA", "20");
    UMAS::releaseAllLocks();
    return TESTS::folderFiles(DIR, true);
}

void restore(const std::map<std::string, std::string>& sound) {
    for (const auto& [name, bytes] : sound) TESTS::writeFile(DIR + "/" + name, bytes);
}

// From the start screen: the second company chosen; the box of its files' problems, when one comes,
// read into TOLD and taken away. False when the main menu did not come.
bool chooseSecondCompany(TESTS::Tmux& t, std::string* told = nullptr) {
    if (!t.waitFor("4.30")) return false;
    t.keys("Down");
    t.keys("Enter");
    for (int i = 0; i < 100; ++i) {
        const std::string s = t.screen();
        if (s.find("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ") != std::string::npos) {
            if (told) *told = s;
            t.keys("Enter");
            if (!t.waitGone("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ")) return false;
            break;
        }
        if (s.find("1-9→Επιλογή") != std::string::npos) break;
        usleep(50000);
    }
    return t.waitFor("1-9→Επιλογή");
}

// From a document editor: left with Esc, nothing stored (Ο where it asks), back on the invoices'
// menu; with BACKTOCHOICE on from there to the start screen. False when a screen did not come.
bool leaveUnstored(TESTS::Tmux& t, bool backToChoice = false) {
    t.keys("Escape");
    if (t.waitFor("(Ν/Ο)", 1000)) t.text("O");  // not stored
    if (!t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) return false;
    if (!backToChoice) return true;
    t.keys("Escape");
    if (!t.waitFor("1-9→Επιλογή")) return false;
    t.keys("Escape");
    return t.waitFor("4.30");
}

TEST(DamagedDocumentsEndToEnd, TheCompanyChoiceAndTheReportsNameTheDamagedFileAndSayTheTotalsLackIt) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::map<std::string, std::string> sound = companyWithDocuments(work);
    ASSERT_FALSE(HasFailure());
    const std::string customer = "ΑΛΕΞΙΟΥ ΚΩΝΣΤΑΝΤΙΝΟΣ";

    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* file;         // the file the program names
        bool missing;
        const char* told;         // the company choice's line
        const char* totals;       // the card's totals: debit, credit, balance
        bool card;                // the ledger card reads the file
        bool period;              // the movements of the period read the file
    };
    auto emptied = [](const char* f) { return [f] { TESTS::writeFile(DIR + "/" + f, ""); }; };
    auto removed = [](const char* f) { return [f] { fs::remove(DIR + "/" + f); }; };
    auto random = [&sound](const char* f) {
        return [f, &sound] { TESTS::writeFile(DIR + "/" + f, randomOfSize(sound.at(f).size())); };
    };
    const Case cases[] = {
        {"sound", [] {}, nullptr, false, nullptr, "111.60      60.00      51.60", false, false},
        {"TM.DAT emptied", emptied("TM.DAT"), "TM.DAT", false, "TM.DAT: 0 εγγραφές, το TI.DAT ονομάζει την εγγραφή 2",
         "-12.40      60.00     -72.40", true, true},
        {"AM.DAT emptied", emptied("AM.DAT"), "AM.DAT", false, "AM.DAT: 0 εγγραφές, το AI.DAT ονομάζει την εγγραφή 1",
         "111.60       0.00     111.60", true, false},
        {"SM.DAT deleted", removed("SM.DAT"), "SM.DAT", true, "SM.DAT: δεν υπάρχει, το SI.DAT ονομάζει την εγγραφή 0",
         "124.00      60.00      64.00", true, false},
        {"SM.DAT emptied", emptied("SM.DAT"), "SM.DAT", false, "SM.DAT: 0 εγγραφές, το SI.DAT ονομάζει την εγγραφή 0",
         "124.00      60.00      64.00", true, false},
        {"SM.DAT cut", [&sound] { TESTS::writeFile(DIR + "/SM.DAT", sound.at("SM.DAT").substr(0, 819)); }, "SM.DAT", false,
         "SM.DAT: 819 bytes, όχι πολλαπλάσιο του 1638", "124.00      60.00      64.00", true, false},
        // Damaged inside (a record, a chain's links) at its size: told by the report that reads it,
        // not by the company choice, which reads no record and walks no chain.
        {"SM.DAT random", random("SM.DAT"), "SM.DAT", false, nullptr, "124.00      60.00      64.00", true, false},
        {"SPE.DAT deleted", removed("SPE.DAT"), "SPE.DAT", true, "SPE.DAT: δεν υπάρχει", "124.00      60.00      64.00",
         true, false},
        {"SPE.DAT emptied", emptied("SPE.DAT"), "SPE.DAT", false, "SPE.DAT: 0 κόμβοι, λιγότεροι από τις 10000 κεφαλές",
         "124.00      60.00      64.00", true, false},
        {"SPE.DAT random", random("SPE.DAT"), "SPE.DAT", false, nullptr, "124.00      60.00      64.00", true, false},
        {"TPE.DAT emptied", emptied("TPE.DAT"), "TPE.DAT", false, "TPE.DAT: 0 κόμβοι, λιγότεροι από τις 10000 κεφαλές",
         "-12.40      60.00     -72.40", true, false},
        {"TH.DAT emptied", emptied("TH.DAT"), "TH.DAT", false, "TH.DAT: 0 κόμβοι, λιγότεροι από τις 22320 κεφαλές",
         "111.60      60.00      51.60", false, true},
        {"APE.DAT emptied", emptied("APE.DAT"), "APE.DAT", false, "APE.DAT: 0 κόμβοι, λιγότεροι από τις 10000 κεφαλές",
         "111.60       0.00     111.60", true, false},
    };

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore(sound);
        c.damage();
        std::string told;
        ASSERT_TRUE(chooseSecondCompany(t, &told)) << t.screen();
        if (c.told)
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
        else
            EXPECT_EQ(told, "");
        const std::string notice = c.file ? std::string("ΑΡΧΕΙΟ ") + c.file + (c.missing ? " ΔΕΝ ΥΠΑΡΧΕΙ." : " ΚΑΤΕΣΤΡΑΜΜΕΝΟ.") : "";

        // The ledger card from the first of December: the file named, then the totals with the line
        // that says they lack its documents.
        t.text("7");
        ASSERT_TRUE(t.waitFor("3. ΚΑΡΤΕΛΑ ΠΕΛΑΤΗ")) << t.screen();
        t.keys("Down");
        t.keys("Down");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("╡ ΚΑΡΤΕΛΑ ΠΕΛΑΤΗ ╞")) << t.screen();
        ASSERT_TRUE(DEMOE2E::customer(t, "αλε", customer)) << t.screen();
        t.keys("C-y");
        t.text("0112");
        t.keys("Enter");
        t.keys("Enter");  // to today
        if (c.card) {
            ASSERT_TRUE(t.waitFor(notice)) << t.screen();
            EXPECT_NE(t.screen().find("ΛΕΙΠΟΥΝ ΠΑΡΑΣΤΑΤΙΚΑ. Πατήστε ESC."), std::string::npos) << t.screen();
            t.keys("Escape");
            ASSERT_TRUE(t.waitGone(notice)) << t.screen();
        }
        ASSERT_TRUE(t.waitFor("ΣΥΝΟΛΑ:")) << t.screen();
        ASSERT_TRUE(t.waitFor(c.totals)) << t.screen();
        std::string s = t.screen();
        EXPECT_NE(lineWith(s, "ΣΥΝΟΛΑ:").find(c.totals), std::string::npos) << s;
        if (c.card)
            EXPECT_NE(lineWith(s, "ΕΛΛΙΠΗ ΣΥΝΟΛΑ:").find(std::string(c.file) + (c.missing ? " ΔΕΝ ΥΠΑΡΧΕΙ" : " ΚΑΤΕΣΤΡΑΜΜΕΝΟ")),
                      std::string::npos)
                << s;
        else
            EXPECT_EQ(s.find("ΕΛΛΙΠΗ"), std::string::npos) << s;
        t.keys("Escape");  // the list, then the customer prompt
        ASSERT_TRUE(t.waitGone("ΕΛΛΙΠΗ")) << t.screen();
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor("6. ΚΙΝΗΣΕΙΣ ΠΕΡΙΟΔΟΥ")) << t.screen();

        // The movements of the period: a damaged invoice file or day chain is named in place of "no
        // invoices in the period".
        if (c.period) {
            t.keys("Down");
            t.keys("Down");
            t.keys("Down");
            t.keys("Enter");
            ASSERT_TRUE(t.waitFor("ΚΙΝΗΣΕΙΣ ΠΕΡΙΟΔΟΥ ╞")) << t.screen();
            t.keys("C-y");
            t.text("0112");
            t.keys("Enter");
            t.keys("Enter");
            ASSERT_TRUE(t.waitFor(notice)) << t.screen();
            t.keys("Escape");
            ASSERT_TRUE(t.waitGone(notice)) << t.screen();
            EXPECT_EQ(t.screen().find("ΔΕΝ ΒΡΕΘΗΚΑΝ"), std::string::npos) << t.screen();
            t.keys("Escape");
            ASSERT_TRUE(t.waitFor("6. ΚΙΝΗΣΕΙΣ ΠΕΡΙΟΔΟΥ")) << t.screen();
        }
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    }
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(DamagedDocumentsEndToEnd, AStoreRefusedNamesTheDamagedFileNeverASoundOneACustomerOrADate) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::map<std::string, std::string> sound = companyWithDocuments(work);
    ASSERT_FALSE(HasFailure());
    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(chooseSecondCompany(t)) << t.screen();
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΓΕΝΙΚΟ ΣΥΝΟΛΟ")) << t.screen();
    ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
    t.text("5");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("5.00")) << t.screen();
    // Each file damaged in turn under the invoice on screen; F1 refused naming it, nothing written.
    bool first = true;
    for (const char* f : {"TM.DAT", "TPE.DAT", "TH.DAT"}) {
        SCOPED_TRACE(f);
        restore(sound);
        TESTS::writeFile(DIR + "/" + f, "");
        const auto before = TESTS::folderFiles(DIR, true);
        // a refused store leaves the cursor on the number: number, date, declaration, name looked
        // up, confirmed
        if (!first)
            for (int i = 0; i < 5; ++i) t.keys("Enter");
        first = false;
        t.keys("F1");
        const std::string said = std::string("ΑΡΧΕΙΟ ") + f + " ΚΑΤΕΣΤΡΑΜΜΕΝΟ.";
        ASSERT_TRUE(t.waitFor(said)) << t.screen();
        EXPECT_NE(t.screen().find("ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ. Πατήστε ESC."), std::string::npos) << t.screen();
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone(said)) << t.screen();
        EXPECT_EQ(TESTS::folderFiles(DIR, true), before);
    }
    restore(sound);
    ASSERT_TRUE(leaveUnstored(t)) << t.screen();

    // A collection receipt with "AM.DAT" emptied, then cut to its first record.
    t.text("3");
    ASSERT_TRUE(t.waitFor("ΕΙΣΠΡΑΞΕΩΣ")) << t.screen();
    t.text("7");
    t.keys("Enter");
    t.keys("Enter");  // today
    t.keys("Enter");  // no declaration
    ASSERT_TRUE(DEMOE2E::customer(t, "αλε", "ΑΛΕΞΙΟΥ ΚΩΝΣΤΑΝΤΙΝΟΣ")) << t.screen();
    t.text("30");
    t.keys("Enter");
    for (const std::string& am : {std::string(), sound.at("AM.DAT").substr(0, APOD0::TRECAP::SIZE)}) {
        SCOPED_TRACE(am.size());
        restore(sound);
        TESTS::writeFile(DIR + "/AM.DAT", am);
        const auto before = TESTS::folderFiles(DIR, true);
        t.keys("F1");
        ASSERT_TRUE(t.waitFor("ΑΡΧΕΙΟ AM.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << t.screen();
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone("ΑΡΧΕΙΟ AM.DAT")) << t.screen();
        EXPECT_EQ(TESTS::folderFiles(DIR, true), before);
        t.keys("Enter");  // from the number field, where a refused store leaves the cursor, to the date
        usleep(100000);
    }
    restore(sound);
    ASSERT_TRUE(leaveUnstored(t)) << t.screen();
    EXPECT_EQ(DEMOE2E::endFromInvoicesMenu(t), 0);
}

// "AI.DAT" emptied in a company holding receipts 1 and 2: the company choice tells it (the journal of
// the receipts keeps the size the last store left it), and a receipt typed as number 1 (an empty
// form, the index naming nothing) or proposed by Tab is refused naming the file: no receipt number
// is ever stored twice, nothing is written, and once the index is back the store checker finds
// every receipt once.
TEST(DamagedDocumentsEndToEnd, AnEmptiedReceiptIndexIsToldAndNoReceiptNumberIsStoredTwice) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::map<std::string, std::string> sound = companyWithDocuments(work);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(sound.at("AI.DAT").size(), 130000u);
    TESTS::writeFile(DIR + "/AI.DAT", "");
    const auto before = TESTS::folderFiles(DIR, true);

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    std::string told;
    ASSERT_TRUE(chooseSecondCompany(t, &told)) << t.screen();
    EXPECT_NE(told.find("AI.DAT: κόπηκε σε 0 bytes, η τελευταία καταχώρηση άφησε 130000"), std::string::npos) << told;
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    struct Case {
        const char* what;
        const char* keys;  // typed into the number field ("" for Tab)
    } cases[] = {{"receipt 1 typed", "1"}, {"the number proposed", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.text("3");
        ASSERT_TRUE(t.waitFor("ΕΙΣΠΡΑΞΕΩΣ")) << t.screen();
        if (*c.keys) {
            t.text(c.keys);
        } else {
            t.keys("Tab");
            usleep(300000);
            if (t.screen().find("Πατήστε ESC") != std::string::npos) t.keys("Escape");
        }
        t.keys("Enter");
        t.keys("Enter");  // today
        t.keys("Enter");  // no declaration
        ASSERT_TRUE(DEMOE2E::customer(t, "αλε", "ΑΛΕΞΙΟΥ ΚΩΝΣΤΑΝΤΙΝΟΣ")) << t.screen();
        t.text("30");
        t.keys("Enter");
        t.keys("F1");
        ASSERT_TRUE(t.waitFor("ΑΡΧΕΙΟ AI.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << t.screen();
        EXPECT_NE(t.screen().find("ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ. Πατήστε ESC."), std::string::npos) << t.screen();
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone("ΑΡΧΕΙΟ AI.DAT")) << t.screen();
        EXPECT_EQ(TESTS::folderFiles(DIR, true), before) << "written";
        ASSERT_TRUE(leaveUnstored(t)) << t.screen();
    }
    EXPECT_EQ(DEMOE2E::endFromInvoicesMenu(t), 0);

    // Every receipt of the record file once, numbered 1 and 2; with the index back, sound.
    const std::string am = TESTS::readFile(DIR + "/AM.DAT");
    ASSERT_EQ(am.size(), 2 * APOD0::TRECAP::SIZE);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(APOD0::TRECAP::decode(reinterpret_cast<const uint8_t*>(am.data()) + size_t(i) * APOD0::TRECAP::SIZE).KV, i + 1);
    TESTS::writeFile(DIR + "/AI.DAT", sound.at("AI.DAT"));
    const std::string out = work.file("dstchk.out");
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " --euro 340.75 " + work.file(DIR) + " > " + out + " 2>&1").c_str());
    EXPECT_EQ(TESTS::readFile(out).find("AI.DAT"), std::string::npos) << TESTS::readFile(out);
    EXPECT_EQ(TESTS::readFile(out).find("AM.DAT"), std::string::npos) << TESTS::readFile(out);
    (void)rc;
}

// The receipt with the number proposed by Tab, then typed and stored: what the file of a kind's last
// number held does not matter, the proposal is never a stored receipt.
TEST(DamagedDocumentsEndToEnd, ALostCounterNeverProposesAStoredReceiptOrInvoice) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::map<std::string, std::string> sound = companyWithDocuments(work);
    ASSERT_FALSE(HasFailure());
    const std::string receipt1 = sound.at("AM.DAT").substr(0, APOD0::TRECAP::SIZE);
    ASSERT_EQ(sound.at("ARAP1.DAT"), "2\r\n");

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(chooseSecondCompany(t)) << t.screen();
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    struct Case {
        const char* what;
        std::optional<std::string> arap1;
        const char* said;
        int proposed;
    } cases[] = {
        {"deleted", std::nullopt, "ΑΡΧΕΙΟ ARAP1.DAT ΔΕΝ ΥΠΑΡΧΕΙ.", 3},
        {"emptied", std::string(), "ΑΡΧΕΙΟ ARAP1.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.", 4},
        {"random", randomOfSize(9), "ΑΡΧΕΙΟ ARAP1.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.arap1)
            TESTS::writeFile(DIR + "/ARAP1.DAT", *c.arap1);
        else
            fs::remove(DIR + "/ARAP1.DAT");
        t.text("3");
        ASSERT_TRUE(t.waitFor("ΕΙΣΠΡΑΞΕΩΣ")) << t.screen();
        t.keys("Tab");
        ASSERT_TRUE(t.waitFor(c.said)) << t.screen();
        const std::string proposed = "ΠΡΟΤΕΙΝΕΤΑΙ Ο " + std::to_string(c.proposed) + ". Πατήστε ESC.";
        EXPECT_NE(t.screen().find(proposed), std::string::npos) << t.screen();
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone(c.said)) << t.screen();
        ASSERT_TRUE(t.waitForLine(7, std::to_string(c.proposed))) << t.screen();
        // Taken: a new receipt, whatever the keys of the clerk do to it.
        t.keys("Enter");
        t.keys("Enter");  // today
        t.keys("Enter");  // no declaration
        ASSERT_TRUE(DEMOE2E::customer(t, "αλε", "ΑΛΕΞΙΟΥ ΚΩΝΣΤΑΝΤΙΝΟΣ")) << t.screen();
        t.text("50");
        t.keys("Enter");
        t.keys("F1");
        const std::string am = DEMOE2E::fileOnce(DIR + "/AM.DAT", [&](const std::string& b) {
            return b.size() >= size_t(c.proposed) * APOD0::TRECAP::SIZE;
        });
        EXPECT_EQ(am.size(), size_t(c.proposed) * APOD0::TRECAP::SIZE);
        EXPECT_EQ(am.substr(0, APOD0::TRECAP::SIZE), receipt1) << "stored receipt 1 is as it was";
        const APOD0::TRECAP r = APOD0::TRECAP::decode(reinterpret_cast<const uint8_t*>(am.data()) +
                                                      size_t(c.proposed - 1) * APOD0::TRECAP::SIZE);
        EXPECT_EQ(r.KV, c.proposed);
        EXPECT_EQ(r.PS, 5000);
        EXPECT_EQ(DEMOE2E::fileOnce(DIR + "/ARAP1.DAT", [&](const std::string& b) { return b == std::to_string(c.proposed) + "\r\n"; }),
                  std::to_string(c.proposed) + "\r\n");
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    }

    // The invoice series whose counter in "SEIRES.DAT" is lost (the file made again by the company
    // choice, with its first number, which invoice 1 to 3 already hold): the editor tells that number
    // as used, not the file as damaged (a file of the twelve slots cannot tell a number made again
    // from one typed so), proposes 4, and 4 is stored as a new invoice.
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    fs::remove(DIR + "/SEIRES.DAT");
    ASSERT_TRUE(chooseSecondCompany(t)) << t.screen();
    ASSERT_TRUE(TESTS::exists(DIR + "/SEIRES.DAT"));
    const std::string seires = TESTS::readFile(DIR + "/SEIRES.DAT");
    ASSERT_EQ(seires.size(), PARAMS::SEIRES_SIZE);
    const int32_t first = PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(seires.data()))[0].AA;
    ASSERT_TRUE(first >= 1 && first <= 3) << first;
    const std::string tm = TESTS::readFile(DIR + "/TM.DAT");
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    t.text("1");
    const std::string used = "Ο ΑΡΙΘΜΟΣ " + std::to_string(first) + " ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ ΗΔΗ.";
    ASSERT_TRUE(t.waitFor(used)) << t.screen();
    EXPECT_NE(t.screen().find("ΠΡΟΤΕΙΝΕΤΑΙ Ο 4. Πατήστε ESC."), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("ΚΑΤΕΣΤΡΑΜΜΕΝΟ"), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone(used)) << t.screen();
    ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
    t.text("5");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("6.20")) << t.screen();
    t.keys("F1");
    const std::string after =
        DEMOE2E::fileOnce(DIR + "/TM.DAT", [&](const std::string& b) { return b.size() > tm.size(); });
    ASSERT_EQ(after.size(), tm.size() + TIM0::RTIM::SIZE);
    EXPECT_EQ(after.substr(0, tm.size()), tm) << "the stored invoices are as they were";
    EXPECT_EQ(UMAS::trim(TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(after.data()) + tm.size()).TM), "4");
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0);
}

// The company's indexes damaged from outside, as the clerk meets it: over "AI.DAT" of random bytes
// the receipt number proposed names it and is the one after the last number (not a number the
// random bytes give, nor the last-number file blamed), and the receipt store names it; bytes
// appended to "TI.DAT" are told at the company choice, by the number proposed and by the invoice
// store, never "TM.DAT"; "SI.DAT" deleted is told at the company choice and when the credit notes
// are opened, which they are again once it is back. Nothing is written.
TEST(DamagedDocumentsEndToEnd, ADamagedIndexOrALostCreditNoteIndexIsNamedNeverASoundFile) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::map<std::string, std::string> sound = companyWithDocuments(work);
    ASSERT_FALSE(HasFailure());
    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());

    // "AI.DAT" random.
    TESTS::writeFile(DIR + "/AI.DAT", randomOfSize(sound.at("AI.DAT").size()));
    ASSERT_TRUE(chooseSecondCompany(t)) << t.screen();
    const auto withRandomIndex = TESTS::folderFiles(DIR, true);
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    t.text("3");
    ASSERT_TRUE(t.waitFor("ΕΙΣΠΡΑΞΕΩΣ")) << t.screen();
    t.keys("Tab");
    ASSERT_TRUE(t.waitFor("ΑΡΧΕΙΟ AI.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << t.screen();
    EXPECT_NE(t.screen().find("ΠΡΟΤΕΙΝΕΤΑΙ Ο 3. Πατήστε ESC."), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΑΡΧΕΙΟ AI.DAT")) << t.screen();
    ASSERT_TRUE(t.waitForLine(7, "3")) << t.screen();
    t.keys("Enter");
    t.keys("Enter");  // today
    t.keys("Enter");  // no declaration
    ASSERT_TRUE(DEMOE2E::customer(t, "αλε", "ΑΛΕΞΙΟΥ ΚΩΝΣΤΑΝΤΙΝΟΣ")) << t.screen();
    t.text("30");
    t.keys("Enter");
    t.keys("F1");
    ASSERT_TRUE(t.waitFor("ΑΡΧΕΙΟ AI.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << t.screen();
    EXPECT_NE(t.screen().find("ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ. Πατήστε ESC."), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΑΡΧΕΙΟ AI.DAT")) << t.screen();
    EXPECT_EQ(TESTS::folderFiles(DIR, true), withRandomIndex) << "written";
    ASSERT_TRUE(leaveUnstored(t, true)) << t.screen();

    // Bytes appended to "TI.DAT".
    restore(sound);
    TESTS::writeFile(DIR + "/TI.DAT", sound.at("TI.DAT") + randomOfSize(200));
    std::string told;
    ASSERT_TRUE(chooseSecondCompany(t, &told)) << t.screen();
    EXPECT_NE(told.find("TI.DAT: θέσεις για 100100 αριθμούς, όχι για 100000"), std::string::npos) << told;
    EXPECT_EQ(told.find("TM.DAT"), std::string::npos) << told;
    const auto withLongIndex = TESTS::folderFiles(DIR, true);
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΑΡΧΕΙΟ TI.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << t.screen();
    EXPECT_NE(t.screen().find("ΠΡΟΤΕΙΝΕΤΑΙ Ο 4. Πατήστε ESC."), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΑΡΧΕΙΟ TI.DAT")) << t.screen();
    ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
    t.text("5");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("5.00")) << t.screen();
    t.keys("F1");
    ASSERT_TRUE(t.waitFor("ΑΡΧΕΙΟ TI.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << t.screen();
    EXPECT_NE(t.screen().find("ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ. Πατήστε ESC."), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΑΡΧΕΙΟ TI.DAT")) << t.screen();
    EXPECT_EQ(TESTS::folderFiles(DIR, true), withLongIndex) << "written";
    ASSERT_TRUE(leaveUnstored(t, true)) << t.screen();

    // "SI.DAT" deleted.
    restore(sound);
    fs::remove(DIR + "/SI.DAT");
    told.clear();
    ASSERT_TRUE(chooseSecondCompany(t, &told)) << t.screen();
    EXPECT_NE(told.find("SI.DAT: δεν υπάρχει"), std::string::npos) << told;
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    t.text("2");
    ASSERT_TRUE(t.waitFor("ΑΡΧΕΙΟ SI.DAT ΔΕΝ ΥΠΑΡΧΕΙ.")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΑΡΧΕΙΟ SI.DAT")) << t.screen();
    EXPECT_FALSE(TESTS::exists(DIR + "/SI.DAT"));
    TESTS::writeFile(DIR + "/SI.DAT", sound.at("SI.DAT"));
    t.text("2");
    ASSERT_TRUE(t.waitFor("ΓΕΝΙΚΟ ΣΥΝΟΛΟ")) << t.screen();
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0);
}

}  // namespace
