// The demo's cancellation numbers through the real program on two workstations, with the signing
// stand-in running: invoices 1 to 4 for ΑΛΕΞΙΟΥ signed; workstation 2 at the cancellation question
// of invoice 2 and workstation 1 at that of invoice 1 at the same time, both answer Ν: two numbers,
// "AKAR.DAT" the higher. Then workstation 2 killed right after its cancellation of invoice 3 wrote
// the invoices' store count, and workstation 1 cancels invoice 4: a new number. Last, invoice 5:
// Shift-F10 answered Ο, then a mark typed by hand: the invoice is not cancelled, and ΑΛΕΞΙΟΥ's
// total is as the signing left it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/tmux.h"
#include "invoicing/tim0.h"
#include "platform/codec.h"

namespace {

// The program on workstation WS, with ENV before it.
std::string onWorkstation(const char* ws, const std::string& env = "") {
    return TESTS::fixedClockEnv("2026-12-10 09:05:00") + env + (env.empty() ? "" : " ") + KORVEX_BIN + " " + ws;
}

// In the invoice editor's number field: invoice N opened, and the cursor taken to the amount of
// its first charge line. False when it did not load.
bool openInvoice(TESTS::Tmux& t, int n) {
    t.keys("C-y");
    t.text(std::to_string(n));
    t.keys("Enter");
    if (!t.waitFor("ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ")) return false;
    for (int i = 0; i < 4; ++i) t.keys("Enter");  // the date, the declaration, the customer, the reference
    return true;
}

// Shift-F10 on the charge line: the cancellation's question. False when it did not come.
bool atTheQuestion(TESTS::Tmux& t) {
    t.keys("S-F10");
    return t.waitFor("ΑΚΥΡΩΤΙΚΟ ΤΠΥ");
}

// The cancellation number of record R of "TM.DAT" (-1 when there is none).
int32_t aknum(const std::string& tm, size_t r) {
    const std::string img = TESTS::readFile(tm);
    if (img.size() < (r + 1) * TIM0::RTIM::SIZE) return -1;
    return TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(img.data()) + r * TIM0::RTIM::SIZE).AKNUM;
}

int32_t akar(const std::string& dir) {
    const std::string b = TESTS::readFile(dir + "/AKAR.DAT");
    return b.size() == 4 ? PLAT::getL(reinterpret_cast<const uint8_t*>(b.data())) : -1;
}

TEST(DemoCancelNumbersEndToEnd, TwoWorkstationsAtOnceAndOneKilledAfterItsStoreGiveNewNumbers) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string tm = dir + "/TM.DAT";
    const DEMOE2E::SigningServer server({"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--now", "10/12/26 09:05"});

    TESTS::Tmux one(work.path(), onWorkstation("1"));
    ASSERT_TRUE(DEMOE2E::openInvoiceEditor(one)) << one.screen();
    for (int n = 1; n <= 5; ++n) {
        ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(one)) << one.screen();
        one.text("100");
        one.keys("Enter");
        ASSERT_TRUE(DEMOE2E::storeAndPrint(one)) << one.screen();
        ASSERT_TRUE(one.waitFor(std::to_string(n + 1) + "....", 30000)) << one.screen();  // signed: started over
    }
    ASSERT_EQ(TESTS::readFile(tm).size(), 5 * TIM0::RTIM::SIZE);

    // Both at the question at once; workstation 2 answers first, then workstation 1.
    {
        TESTS::Tmux two(work.path(), onWorkstation("2"));
        ASSERT_TRUE(DEMOE2E::openInvoiceEditor(two)) << two.screen();
        ASSERT_TRUE(openInvoice(two, 2)) << two.screen();
        ASSERT_TRUE(atTheQuestion(two)) << two.screen();
        ASSERT_TRUE(openInvoice(one, 1)) << one.screen();
        ASSERT_TRUE(atTheQuestion(one)) << one.screen();
        two.text("N");
        ASSERT_TRUE(two.waitFor("6....", 30000)) << two.screen();  // printed: started over
        one.text("N");
        ASSERT_TRUE(one.waitFor("6....", 30000)) << one.screen();
        EXPECT_EQ(aknum(tm, 1), 1);
        EXPECT_EQ(aknum(tm, 0), 2);
        EXPECT_EQ(akar(dir), 2);
        two.keys("Escape");
    }

    // Workstation 2 killed right after its cancellation of invoice 3 wrote the store count: the
    // invoice holds number 3, kept in "AKAR.DAT" with it.
    std::filesystem::remove(work.file(".exitcode"));
    {
        TESTS::Tmux two(work.path(), onWorkstation("2", "KORVEX_KILL_AFTER_WRITES=1:TJOURNAL.SEQ"));
        ASSERT_TRUE(DEMOE2E::openInvoiceEditor(two)) << two.screen();
        ASSERT_TRUE(openInvoice(two, 3)) << two.screen();
        ASSERT_TRUE(atTheQuestion(two)) << two.screen();
        two.text("N");
        ASSERT_EQ(two.waitExit(30000), 128 + SIGKILL) << two.screen();
    }
    EXPECT_EQ(aknum(tm, 2), 3);
    EXPECT_EQ(akar(dir), 3);

    // Workstation 1 cancels invoice 4: number 4.
    ASSERT_TRUE(openInvoice(one, 4)) << one.screen();
    ASSERT_TRUE(atTheQuestion(one)) << one.screen();
    one.text("N");
    ASSERT_TRUE(one.waitFor("6....", 30000)) << one.screen();
    EXPECT_EQ(aknum(tm, 3), 4);
    EXPECT_EQ(akar(dir), 4);
    std::set<int32_t> numbers;
    for (size_t r = 0; r < 4; ++r) numbers.insert(aknum(tm, r));
    EXPECT_EQ(numbers, (std::set<int32_t>{1, 2, 3, 4}));

    // Invoice 5: Ο at the question, then a mark typed by hand (Shift-F4, Shift-F9, 7, Enter).
    const std::string customers = TESTS::readFile(dir + "/MF.DAT");
    ASSERT_TRUE(openInvoice(one, 5)) << one.screen();
    ASSERT_TRUE(atTheQuestion(one)) << one.screen();
    one.text("O");
    ASSERT_TRUE(one.waitGone("ΑΚΥΡΩΤΙΚΟ ΤΠΥ")) << one.screen();
    one.keys("S-F4");
    ASSERT_TRUE(one.waitFor("Α/Α ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ:")) << one.screen();
    one.keys("S-F9");
    one.text("7");
    one.keys("Enter");
    auto mark = [&] {
        const std::string img = TESTS::readFile(tm);
        return TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(img.data()) + 4 * TIM0::RTIM::SIZE).PAIPS[1];
    };
    for (int i = 0; i < 200 && mark() != 7; ++i) usleep(50000);
    EXPECT_EQ(mark(), 7) << one.screen();
    EXPECT_EQ(aknum(tm, 4), 0);
    EXPECT_EQ(akar(dir), 4);
    EXPECT_EQ(TESTS::readFile(dir + "/MF.DAT"), customers);
    std::filesystem::remove(work.file(".exitcode"));
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(one), 0) << one.screen();
}

// Invoices 1 to 3 for ΑΛΕΞΙΟΥ signed, 1 and 2 cancelled (numbers 1 and 2), then "AKAR.DAT" zeroed
// (00 00 00 00): the cancellation of invoice 3 tells the file and takes number 3, and the checker
// finds every number once.
TEST(DemoCancelNumbersEndToEnd, AZeroedAkarAfterTwoCancellationsTheNextTakes3) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string tm = dir + "/TM.DAT";
    const DEMOE2E::SigningServer server({"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--now", "10/12/26 09:05"});

    TESTS::Tmux one(work.path(), onWorkstation("1"));
    ASSERT_TRUE(DEMOE2E::openInvoiceEditor(one)) << one.screen();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(one)) << one.screen();
        one.text("100");
        one.keys("Enter");
        ASSERT_TRUE(DEMOE2E::storeAndPrint(one)) << one.screen();
        ASSERT_TRUE(one.waitFor(std::to_string(n + 1) + "....", 30000)) << one.screen();
    }
    for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(openInvoice(one, n)) << one.screen();
        ASSERT_TRUE(atTheQuestion(one)) << one.screen();
        one.text("N");
        ASSERT_TRUE(one.waitFor("4....", 30000)) << one.screen();
        EXPECT_EQ(aknum(tm, size_t(n - 1)), n);
    }
    EXPECT_EQ(akar(dir), 2);

    TESTS::writeFile(dir + "/AKAR.DAT", std::string(4, '\0'));
    ASSERT_TRUE(openInvoice(one, 3)) << one.screen();
    ASSERT_TRUE(atTheQuestion(one)) << one.screen();
    one.text("N");
    ASSERT_TRUE(one.waitFor("ΑΡΧΕΙΟ AKAR.DAT ΠΑΛΑΙΟΤΕΡΟ", 30000)) << one.screen();
    EXPECT_TRUE(one.waitFor("ΞΑΝΑΓΡΑΦΤΗΚΕ ΜΕ 2")) << one.screen();
    one.keys("Escape");
    ASSERT_TRUE(one.waitFor("4....", 30000)) << one.screen();
    EXPECT_EQ(aknum(tm, 2), 3);
    EXPECT_EQ(akar(dir), 3);
    std::filesystem::remove(work.file(".exitcode"));
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(one), 0) << one.screen();
    const std::string out = work.file("dstchk.out");
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " --strict " + dir + " > " + out + " 2>&1").c_str());
    EXPECT_EQ(rc, 0) << TESTS::readFile(out);
}

}  // namespace
