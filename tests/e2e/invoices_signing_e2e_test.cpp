// The real program in a terminal with the stand-in signing server running: a new invoice of a
// signing series printed with Shift-F1 to a file port, each copy carrying its signature line, then
// cancelled with Shift-F10; on the demo as `make run` lays it out, Esc while a copy's signature is on
// its way, the copies left unprinted told, and the reprint that prints them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "common/umas.h"
#include "config/params.h"
#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/tmux.h"
#include "invoicing/tim0.h"
#include "platform/codepage.h"
#include "shell/install.h"
#include "shell/install_customers.h"

namespace fs = std::filesystem;

namespace {

using TESTS::count;

TEST(InvoicesEndToEnd, SignedCopiesPrintedThenCancelled) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    auto companies = INSTALL::demoCompanies();
    INSTALL::makeInstallation(work.path(), "DATABASE", companies, KORVEX_MSK);
    const std::string dir = work.file("DATABASE/ARXEIO0");
    TESTS::writeFile(dir + "/NOM.DAT", INSTALL::codeTableImage("NOM", {"DATES|010120|311249", "@24", "EUR|ΕΥΡΩ|EUR|1||340.75"}));
    INSTALL::seedDemoCustomers(dir);
    INSTALL::makeSigningSettings(work.path(), dir, "C:\\EAFDSS", "drives/c/EAFDSS", 1, "KVX00000001");
    // The unnamed series signs and prints two copies on LPT1, which appends to printed.prn.
    PARAMS::SEIRESTABLE s{};
    s[0].AA = 1;
    s[0].PORTA = 1;
    s[0].EMUL = 1;
    s[0].MIKSEL = 66;
    s[0].POLAP = 2;
    s[0].FORMIX = 1;
    std::string b(PARAMS::SEIRES_SIZE, '\0');
    PARAMS::encodeSEIRES(s, reinterpret_cast<uint8_t*>(b.data()));
    fs::remove(dir + "/SEIRES.DAT");
    TESTS::writeFile(dir + "/SEIRES.DAT", b);
    std::string layout(PARAMS::PARTIM4_SIZE, '\0');
    PARAMS::RECPARTIM4{PLAT::gr("@Αρ."), 0, 0, 5, 1, 0, 0}.encode(reinterpret_cast<uint8_t*>(layout.data()));
    PARAMS::RECPARTIM4{"", 0, 0, 10, 2, 0, 0}.encode(reinterpret_cast<uint8_t*>(layout.data()) + 2 * 37);
    fs::remove(dir + "/PARTIM4.dat");
    TESTS::writeFile(dir + "/PARTIM4.dat", layout);
    TESTS::writeFile(work.file("PORTS.TXT"), "LPT1 |cat >> printed.prn\r\n");
    const std::string printed = work.file("printed.prn");

    const DEMOE2E::SigningServer server({"--state", work.file("SRVSTATE"), work.file("drives/c/EAFDSS")});

    TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
    ASSERT_TRUE(DEMOE2E::openInvoiceEditor(t, companies[0][0])) << t.screen();
    ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
    t.text("100");
    t.keys("Enter");
    ASSERT_TRUE(DEMOE2E::storeAndPrint(t)) << t.screen();
    std::string out;
    for (int i = 0; i < 200 && count(out = TESTS::readFile(printed), "KVX00000001") < 2; ++i) usleep(50000);
    EXPECT_EQ(count(out, "KVX00000001"), 2) << out;
    EXPECT_EQ(count(out, PLAT::gr("ΑΛΕΞΙΟΥ ΚΩΝΣΤΑΝΤΙΝΟΣ")), 2);
    ASSERT_TRUE(t.waitFor("2....", 10000)) << t.screen();  // started over: the next number

    // Opened again and cancelled from its first charge line.
    t.keys("C-y");
    t.text("1");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ")) << t.screen();
    t.keys("Enter");  // date
    t.keys("Enter");  // declaration
    t.keys("Enter");  // the customer, confirmed by the load
    t.keys("S-F10");
    ASSERT_TRUE(t.waitFor("ΑΚΥΡΩΤΙΚΟ ΤΠΥ")) << t.screen();
    t.text("N");
    for (int i = 0; i < 200 && count(out = TESTS::readFile(printed), PLAT::gr("ΑΚΥΡΩΤΙΚΟ του ΤΠΥ")) < 2; ++i)
        usleep(50000);
    EXPECT_EQ(count(out, PLAT::gr("ΑΚΥΡΩΤΙΚΟ του ΤΠΥ")), 2) << out;
    for (int i = 0; i < 100 && !TESTS::exists(dir + "/AKAR.DAT"); ++i) usleep(50000);
    EXPECT_EQ(TESTS::readFile(dir + "/AKAR.DAT"), std::string("\x01\0\0\0", 4));
    ASSERT_TRUE(t.waitFor("2....", 10000)) << t.screen();
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0) << t.screen();

    const std::string rec = TESTS::readFile(dir + "/TM.DAT");
    ASSERT_EQ(rec.size(), TIM0::RTIM::SIZE);
    const TIM0::RTIM r = TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(rec.data()));
    EXPECT_GT(r.PAIPS[1], 0);
    EXPECT_GT(r.PAIPS[2], r.PAIPS[1]);
    EXPECT_EQ(r.AKNUM, 1);
    EXPECT_GT(r.AKPAIP, r.PAIPS[2]);
}

// Esc while copy 2's signature is on its way, after the server took the request: the device signs
// it all the same, so the wait ends (the box said Esc would) and the print stops before copy 2,
// whose record keeps the request. The answer comes later; the reprint first stores copy 2's
// signature (told), then prints copies 1 and 2 with their own marks and signs copy 3. Every
// signature the server counted is on a printed copy and in the invoice. The server answers only
// when the test lets it (--answers), so that the Esc lands while copy 2's request is taken and
// unanswered.
TEST(InvoicesEndToEnd, EscWhileCopy2IsSignedLosesNoSignature) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string port = work.file("drives/ports/LPT1");
    const std::string answers = work.file("ANSWERS"), log = work.file("SRV.LOG");
    TESTS::writeFile(answers, "1");  // copy 1 is answered at once
    const DEMOE2E::SigningServer server({"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--state",
                                         work.file("SRVSTATE"), "--now", "10/12/26 09:05", "--answers", answers,
                                         "--log", log});
    // The total counters of the signatures the server gave.
    auto serverTotals = [&] {
        std::vector<int32_t> v;
        std::istringstream in(TESTS::readFile(work.file("SRVSTATE/journal.txt")));
        for (std::string line; std::getline(in, line);) v.push_back(int32_t(std::stol(line)));
        return v;
    };
    auto marks = [&] {
        const std::string rec = TESTS::readFile(dir + "/TM.DAT");
        return rec.size() == TIM0::RTIM::SIZE ? TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(rec.data()))
                                              : TIM0::RTIM{};
    };

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(DEMOE2E::openInvoiceEditor(t)) << t.screen();
    ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
    t.text("100");
    t.keys("Enter");
    t.keys("S-F1");
    ASSERT_TRUE(t.waitFor("ΣΤΟΙΧΕΙΑ ΤΙΜΟΛΟΓΙΟΥ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("(Ν/Ο)")) << t.screen();
    t.text("N");
    // The server has taken copy 2's request (its second) and the box says Esc leaves the wait: Esc.
    for (int i = 0; i < 400 && count(TESTS::readFile(log), "take ") < 2; ++i) usleep(50000);
    ASSERT_EQ(count(TESTS::readFile(log), "take "), 2) << TESTS::readFile(log);
    ASSERT_TRUE(t.waitFor("Η ΕΑΦΔΣΣ έλαβε την αίτηση: αναμονή (ESC: αργότερα)", 10000)) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitForLine(22, "ΔΕΝ ΤΥΠΩΘΗΚΑΝ ΤΑ ΑΝΤΙΓΡΑΦΑ 2-3.", 20000)) << t.screen();
    std::string out = TESTS::readFile(port);
    EXPECT_EQ(count(out, "KVX00000001"), 1) << out;
    TIM0::RTIM r = marks();
    EXPECT_EQ(serverTotals(), (std::vector<int32_t>{r.PAIPS[1]}));
    EXPECT_GT(r.PAIPS[1], 0);
    EXPECT_EQ(r.PAIPS[2], 0);
    EXPECT_TRUE(TESTS::exists(dir + "/SGN1.DAT")) << "copy 2's record keeps its request";
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΔΕΝ ΤΥΠΩΘΗΚ")) << t.screen();
    // The answer comes after the wait.
    TESTS::writeFile(answers, "100");
    for (int i = 0; i < 400 && serverTotals().size() < 2; ++i) usleep(50000);
    ASSERT_EQ(serverTotals().size(), 2u);

    // The reprint: copy 2's signature stored first and told, then copies 1 and 2 with their own
    // marks, copy 3 signed now.
    t.keys("S-F1");
    ASSERT_TRUE(t.waitFor("ΣΤΟΙΧΕΙΑ ΤΙΜΟΛΟΓΙΟΥ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ", 10000)) << t.screen();
    EXPECT_TRUE(t.waitFor("ΤΙΜΟΛΟΓΙΟ 1 ΑΝΤΙΓΡΑΦΟ 2")) << t.screen();
    r = marks();
    EXPECT_EQ(serverTotals(), (std::vector<int32_t>{r.PAIPS[1], r.PAIPS[2]}));
    EXPECT_FALSE(TESTS::exists(dir + "/SGN1.DAT"));
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ")) << t.screen();
    t.text("N");
    for (int i = 0; i < 400 && count(out = TESTS::readFile(port), "KVX00000001") < 4; ++i) usleep(50000);
    EXPECT_EQ(count(out, "KVX00000001"), 4) << out;
    r = marks();
    EXPECT_GT(r.PAIPS[3], r.PAIPS[2]);
    const std::vector<int32_t> totals = serverTotals();
    EXPECT_EQ(totals, (std::vector<int32_t>{r.PAIPS[1], r.PAIPS[2], r.PAIPS[3]}));
    // Copy 1 carries its signature in both prints, copies 2 and 3 in the reprint.
    for (size_t c = 0; c < totals.size(); ++c)
        EXPECT_EQ(count(out, " " + UMAS::LZ(std::to_string(totals[c]), 8) + " "), c < 1 ? 2 : 1) << totals[c];
    EXPECT_FALSE(t.waitFor("ΔΕΝ ΤΥΠΩΘΗΚ", 1000)) << t.screen();
}

}  // namespace
