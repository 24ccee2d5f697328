// The real program on the demo installation as laid out, its domestic customer file overwritten
// with random bytes of its own size: box 22 of a new import fills nothing from it and tells it, F4
// stores only what was typed, the invoice editor takes no customer and tells it, and the store
// checker names the damaged records. (The company choice, whose work does not grow with the
// customers stored, reads no customer record: the lookups that read them tell the damage.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "declarations/bod.h"
#include "declarations/store_form.h"
#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/tmux.h"
#include "platform/codepage.h"

namespace {

bool hasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 32) return true;
    return false;
}

TEST(CustomersEndToEnd, ARandomCustomerFileIsToldAndNeverCopied) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string mfPath = work.file("DATABASE/ARXEIO0/MF.DAT");
    std::string mf = TESTS::readFile(mfPath);
    ASSERT_GE(mf.size(), 302u);
    ASSERT_EQ(mf.size() % 302, 0u);
    std::mt19937 rng(2026);
    for (char& c : mf) c = char(rng());
    TESTS::writeFile(mfPath, mf);
    const std::string dism = work.file("DATABASE/ARXEIO0/DISM.DAT");
    const size_t stored = TESTS::readFile(dism).size();

    // The store checker names the damaged records.
    const std::string out = work.file("dstchk.out");
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " " + work.file("DATABASE/ARXEIO0") + " > " + out + " 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    EXPECT_NE(TESTS::readFile(out).find("ERROR: MF.DAT: " + std::to_string(mf.size() / 302) +
                                        " damaged customer records, the first 0"),
              std::string::npos)
        << TESTS::readFile(out);

    TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();

    // A new import: box 22 looked up by the first letters of a demo customer.
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΕΙΣΑΓΩΓΗΣ")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.text("500");
    ASSERT_TRUE(DEMOE2E::fillTo(t, "αα  22", {{"αα   2", "IM"}, {"αα  16", "1"}, {"αα  18", "1"}})) << t.screen();
    t.text("αλε");
    t.keys("Enter");
    const std::string told = "ΤΟ ΑΡΧΕΙΟ MF.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - Ο ΠΕΛΑΤΗΣ ΔΕΝ ΒΡΕΘΗΚΕ";
    ASSERT_TRUE(t.waitFor(told)) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitGone(told)) << t.screen();
    t.keys("F4");
    for (int i = 0; i < 100 && TESTS::readFile(dism).size() == stored; ++i) usleep(50000);
    ASSERT_NE(TESTS::readFile(dism).size(), stored) << "stored";
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();

    // The invoice editor's customer lookup takes nothing from the file and says why.
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΠΙΣΤΩΤΙΚΑ ΤΙΜΟΛΟΓΙΑ")) << t.screen();
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΓΕΝΙΚΟ ΣΥΝΟΛΟ")) << t.screen();
    t.keys("Enter");  // the proposed number
    t.keys("Enter");  // today
    t.keys("Enter");  // no declaration
    t.text("αλε");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("ΑΡΧΕΙΟ MF.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << t.screen();
    EXPECT_NE(t.screen().find("Ο ΠΕΛΑΤΗΣ ΔΕΝ ΒΡΕΘΗΚΕ."), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΚΑΤΕΣΤΡΑΜΜΕΝΟ")) << t.screen();
    // Rows 2 to 4 of the editor hold the customer's name, address, town and tax number: only the
    // typed name is there.
    for (int y = 2; y <= 4; ++y) EXPECT_EQ(t.line(y).find("ΑΛΕΞ"), std::string::npos) << t.screen();

    // The stored declaration: box 22 as typed, the boxes around it and the customer fields empty.
    PLAT::setThrowOnExit(true);
    TESTS::headless();
    TESTS::loadMasks();
    UMAS::PATH = "DATABASE\\ARXEIO0\\";
    ASSERT_TRUE(BOD::SETFORM("IMP"));
    BOD::TM = UMAS::LEJU("500", 10);
    BOD::LL = 23;
    EK0::CHO();
    ASSERT_TRUE(BOD::BOO);
    ASSERT_TRUE(EK0::DISF_RUF(true));
    EXPECT_EQ(UMAS::CUTLEADSPACES(BOD::SOB(BOD::DIA, BOD::GV, 22)), PLAT::gr("ΑΛΕ"));
    for (int b : {21, 24, 25}) EXPECT_EQ(UMAS::CUTLEADSPACES(BOD::SOB(BOD::DIA, BOD::GV, b)), "") << b;
    // Box 23 holds only the separator of an empty address and town, as after any lookup that finds
    // no customer.
    EXPECT_EQ(UMAS::CUTLEADSPACES(BOD::SOB(BOD::DIA, BOD::GV, 23)), " -");
    for (const std::string* f : {&BOD::AF, &BOD::ON, &BOD::DI, &BOD::PO, &BOD::TK, &BOD::EP, &BOD::EF, &BOD::SX})
        EXPECT_FALSE(hasControl(*f)) << *f;
    EXPECT_FALSE(hasControl(BOD::EA));
    EXPECT_EQ(BOD::PR, BOD::NO_CUSTOMER);
}

// "PD.DAT" (the count of deleted customers) and "HF.DAT" (of customers made) deleted, each in its
// turn: the company choice tells it, the invoice editor's customer lookup still finds the customer
// (the index is walked without the counts) and the invoice is stored with the program running, and
// the store checker names the file.
TEST(CustomersEndToEnd, AMissingCountOfTheCustomersIsToldAndNeverEndsTheProgram) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    for (const std::string file : {"PD.DAT", "HF.DAT"}) {
        SCOPED_TRACE(file);
        TESTS::TempWorkDir work;
        ASSERT_TRUE(DEMOE2E::layOutDemo(work));
        const std::string dir = work.file("DATABASE/ARXEIO0");
        ASSERT_EQ(std::remove((dir + "/" + file).c_str()), 0);

        const std::string out = work.file("dstchk.out");
        const int rc = std::system((std::string(KORVEX_DSTCHK) + " " + dir + " > " + out + " 2>&1").c_str());
        EXPECT_EQ(WEXITSTATUS(rc), 1);
        EXPECT_NE(TESTS::readFile(out).find("ERROR: " + file + ": δεν υπάρχει"), std::string::npos) << TESTS::readFile(out);

        TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
        ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor(file + ": δεν υπάρχει")) << t.screen();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
        t.text("6");
        ASSERT_TRUE(t.waitFor("ΠΙΣΤΩΤΙΚΑ ΤΙΜΟΛΟΓΙΑ")) << t.screen();
        t.text("1");
        ASSERT_TRUE(t.waitFor("ΓΕΝΙΚΟ ΣΥΝΟΛΟ")) << t.screen();
        const size_t stored = TESTS::readFile(dir + "/TM.DAT").size();
        ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
        t.text("5");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("5.00")) << t.screen();
        t.keys("F1");
        for (int i = 0; i < 100 && TESTS::readFile(dir + "/TM.DAT").size() == stored; ++i) usleep(50000);
        EXPECT_GT(TESTS::readFile(dir + "/TM.DAT").size(), stored) << t.screen();
        // Whatever the store printed, the editor is back on a number, the program running.
        for (int i = 0; i < 6 && !t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ", 500); ++i) {
            t.keys("Escape");
            if (t.waitFor("(Ν/Ο)", 300)) t.text("N");
        }
        ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
        EXPECT_EQ(DEMOE2E::endFromInvoicesMenu(t), 0);
    }
}


// "MF.DAT" deleted from the demo's first company: the company choice tells it and the company is
// entered; the balances, the ledger card's lookup and picker, and the customer picker of an invoice
// and of a receipt name the file and go back; nothing is written and the program ends with exit 0.
TEST(CustomersEndToEnd, AMissingCustomerFileIsToldByTheScreensThatReadItAndNeverEndsTheProgram) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_EQ(std::remove((dir + "/MF.DAT").c_str()), 0);
    const std::string told = "ΤΟ ΑΡΧΕΙΟ MF.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΚΑΝΕΝΑΣ ΠΕΛΑΤΗΣ ΔΕΝ ΔΙΑΒΑΣΤΗΚΕ";
    // Each notice dismissed with a key, the screen behind it back.
    auto toldAndGone = [&](TESTS::Tmux& t) {
        if (!t.waitFor(told)) return false;
        t.keys("Enter");
        return t.waitGone(told);
    };

    TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("MF.DAT: δεν υπάρχει")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
    const auto before = TESTS::folderFiles(dir, true);

    // The balances (the customers menu's fourth item): told, back to the menu.
    t.text("7");
    ASSERT_TRUE(t.waitFor("4. ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ")) << t.screen();
    t.keys("Down");
    t.keys("Down");
    t.keys("Down");
    t.keys("Enter");
    ASSERT_TRUE(toldAndGone(t)) << t.screen();
    ASSERT_TRUE(t.waitFor("4. ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ")) << t.screen();

    // The ledger card: a name looked up, then the picker: each told, back at the customer prompt.
    t.keys("Up");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("╡ ΚΑΡΤΕΛΑ ΠΕΛΑΤΗ ╞")) << t.screen();
    t.text("αλε");
    t.keys("Enter");
    ASSERT_TRUE(toldAndGone(t)) << t.screen();
    t.keys("Tab");
    ASSERT_TRUE(toldAndGone(t)) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("4. ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();

    // The customer picker (Tab in the customer field) of a new invoice and of a new receipt, each
    // left unstored.
    t.text("6");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    for (const auto& [item, heading] : {std::pair<const char*, const char*>{"1", "ΓΕΝΙΚΟ ΣΥΝΟΛΟ"}, {"3", "ΕΙΣΠΡΑΞΕΩΣ"}}) {
        SCOPED_TRACE(heading);
        t.text(item);
        ASSERT_TRUE(t.waitFor(heading)) << t.screen();
        if (std::string(item) == "3") t.text("1");
        t.keys("Enter");  // the proposed number
        t.keys("Enter");  // today
        t.keys("Enter");  // no declaration
        t.text("αλε");
        t.keys("Tab");
        ASSERT_TRUE(toldAndGone(t)) << t.screen();
        for (int i = 0; i < 6 && !t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ", 500); ++i) {
            t.keys("Escape");
            if (t.waitFor("(Ν/Ο)", 300)) t.text("O");
        }
        ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    }

    EXPECT_EQ(TESTS::folderFiles(dir, true), before) << "nothing written";
    EXPECT_EQ(DEMOE2E::endFromInvoicesMenu(t), 0);
}

}  // namespace
