// The demo's signing through the real program on two workstations, where the device keeps an
// answer back:
// - The stand-in server takes copy 1's request of invoice 1 and never answers; workstation 1 is
//   killed while it waits. The company choices of both workstations and the opening of invoice 1
//   each wait for the device a few seconds at most, and tell the record that still waits; the
//   invoice is not printed meanwhile, and the request is never sent again.
// - The cancellation of a signed invoice 1 is signed while "TPE.DAT" is away, so that its store is
//   refused: the record stays workstation 1's while it runs (another workstation's company choice
//   leaves it), and workstation 1's next Shift-F10 stores it. The device signed one cancellation,
//   the invoice holds it, and the store checker finds the company sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/killrun.h"
#include "helpers/tmux.h"
#include "invoicing/tim0.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

using TESTS::count;

// A company choice or an opening waits for the device about 3 s in all: on a busy machine it is
// still well within this.
constexpr double BOUND_S = 8.0;
constexpr const char* MAIN_MENU = "1-9→Επιλογή";
constexpr const char* WAIT_BOX = "Αναμονή της σήμανσης από την ΕΑΦΔΣΣ";

// The program on workstation WS, its clock held.
std::string onWorkstation(const char* ws) {
    return TESTS::fixedClockEnv("2026-12-10 09:05:00") + KORVEX_BIN + " " + ws;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The company choice from the start screen: how long it took from the Enter on the company list to
// the main menu (the clerk's key on each box it told included), what its boxes told, and whether
// the wait for the device was shown meanwhile.
struct Choice {
    bool menu = false;
    double seconds = 0;
    std::string told;
    std::string waitBox;  // the screen with the box of the wait for the device, if one was seen
};

Choice chooseCompany(TESTS::Tmux& t) {
    Choice c;
    if (!t.waitFor("4.30", 20000)) return c;
    const auto box = [](const std::string& sc) { return sc.find("Πατήστε ένα πλήκτρο") != std::string::npos; };
    const auto start = std::chrono::steady_clock::now();
    t.keys("Enter");
    for (int boxes = 0; boxes < 10; ++boxes) {
        std::string sc;
        const bool came = t.waitFor(
            [&](const std::string& now) {
                if (c.waitBox.empty() && now.find(WAIT_BOX) != std::string::npos) c.waitBox = now;
                sc = now;
                return box(now) || now.find(MAIN_MENU) != std::string::npos;
            },
            20000);
        if (!came || !box(sc)) break;
        c.told += sc;
        t.keys("Enter");
        if (!t.waitFor([&](const std::string& now) { return now != sc; }, 20000)) break;
    }
    c.menu = t.waitFor(MAIN_MENU, 20000);
    c.seconds = secondsSince(start);
    return c;
}

// In the invoice editor's number field: invoice N typed and Enter. False when it did not load.
bool openInvoice(TESTS::Tmux& t, int n) {
    t.keys("C-y");
    t.text(std::to_string(n));
    t.keys("Enter");
    return t.waitFor("ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ", 20000);
}

// The lines of a file (none when it is missing).
std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> v;
    std::istringstream in(TESTS::readFile(path));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) v.push_back(line);
    return v;
}

// Invoice 1 as "TM.DAT" holds it.
TIM0::RTIM invoice1(const std::string& dir) {
    const std::string img = TESTS::readFile(dir + "/TM.DAT");
    return img.size() >= TIM0::RTIM::SIZE ? TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(img.data()))
                                          : TIM0::RTIM{};
}

// The total counter of a journal line of the server ("total<TAB>day<TAB>...").
int32_t totalOf(const std::string& line) { return int32_t(std::stol(line.substr(0, line.find('\t')))); }

TEST(DemoSigningWaitsEndToEnd, AnUnansweredCopyOfAKilledWorkstationHoldsNoChoiceOrOpeningLongAndIsNeverSentAgain) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string log = work.file("SRV.LOG"), state = work.file("SRVSTATE");
    const DEMOE2E::SigningServer server(
        {"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--state", state, "--now", "10/12/26 09:05", "--no-answer", "--log", log});
    const auto takes = [&] { return count(TESTS::readFile(log), "take "); };

    // Workstation 1 stores invoice 1 and waits for copy 1's signature, which the server took: killed.
    {
        TESTS::Tmux one(work.path(), onWorkstation("1"));
        ASSERT_TRUE(DEMOE2E::openInvoiceEditor(one)) << one.screen();
        ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(one)) << one.screen();
        one.text("100");
        one.keys("Enter");
        ASSERT_TRUE(DEMOE2E::storeAndPrint(one)) << one.screen();
        ASSERT_TRUE(one.waitFor("Η ΕΑΦΔΣΣ έλαβε την αίτηση: αναμονή (ESC: αργότερα)", 20000)) << one.screen();
        ASSERT_EQ(takes(), 1) << TESTS::readFile(log);
        const int pid = TESTS::childNamed(std::stoi(one.format("#{pane_pid}")), "korvex");
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        ASSERT_EQ(one.waitExit(20000), 128 + SIGKILL) << one.screen();
    }
    ASSERT_EQ(invoice1(dir).PAIPS[1], 0) << "stored unsigned";
    ASSERT_TRUE(TESTS::exists(dir + "/SGN1.DAT"));

    // Workstation 2: the company choice waits for the device a moment, shown, and tells the record.
    fs::remove(work.file(".exitcode"));
    {
        TESTS::Tmux two(work.path(), onWorkstation("2"));
        const Choice c = chooseCompany(two);
        ASSERT_TRUE(c.menu) << two.screen();
        std::printf("workstation 2's company choice: %.1f s\n", c.seconds);
        EXPECT_LT(c.seconds, BOUND_S);
        EXPECT_NE(c.told.find("SGN1.DAT"), std::string::npos) << c.told;
        EXPECT_NE(c.told.find("ΕΚΚΡΕΜΕΙ ΣΗΜΑΝΣΗ"), std::string::npos) << c.told;
        EXPECT_NE(c.waitBox.find("ΤΙΜΟΛΟΓΙΟ 1 ΑΝΤΙΓΡΑΦΟ 1"), std::string::npos) << c.waitBox;
        EXPECT_NE(c.waitBox.find("ESC: συνέχεια χωρίς αναμονή"), std::string::npos) << c.waitBox;

        // The editor proposes invoice 1, stored unsigned with its signature waiting, and tells so;
        // then invoice 1 opened. Each completes what waits first, within the bound.
        two.text("6");
        ASSERT_TRUE(two.waitFor("ΠΙΣΤΩΤΙΚΑ ΤΙΜΟΛΟΓΙΑ", 20000)) << two.screen();
        const auto editor = std::chrono::steady_clock::now();
        two.text("1");
        ASSERT_TRUE(two.waitFor("ΤΟ 1 ΠΕΡΙΜΕΝΕΙ ΣΗΜΑΝΣΗ ΕΑΦΔΣΣ", 20000)) << two.screen();
        std::printf("workstation 2's invoice editor: %.1f s\n", secondsSince(editor));
        EXPECT_LT(secondsSince(editor), BOUND_S);
        two.keys("Escape");
        ASSERT_TRUE(two.waitGone("ΠΕΡΙΜΕΝΕΙ ΣΗΜΑΝΣΗ ΕΑΦΔΣΣ")) << two.screen();
        const auto opening = std::chrono::steady_clock::now();
        two.keys("C-y");
        two.text("1");
        two.keys("Enter");
        ASSERT_TRUE(two.waitFor("ΑΛΕΞΙΟΥ ΚΩΝΣΤΑΝΤΙΝΟΣ", 20000)) << two.screen();
        std::printf("workstation 2's opening of invoice 1: %.1f s\n", secondsSince(opening));
        EXPECT_LT(secondsSince(opening), BOUND_S);
        // Opened with its signature waiting: told as the proposal was, the cursor left on the number.
        ASSERT_TRUE(two.waitFor("ΤΟ 1 ΠΕΡΙΜΕΝΕΙ ΣΗΜΑΝΣΗ ΕΑΦΔΣΣ", 20000)) << two.screen();
        two.keys("Escape");
        ASSERT_TRUE(two.waitGone("ΠΕΡΙΜΕΝΕΙ ΣΗΜΑΝΣΗ ΕΑΦΔΣΣ")) << two.screen();

        // Its print is refused: copy 1's record still waits.
        for (int i = 0; i < 5; ++i) two.keys("Enter");  // the number, the date, the declaration, the customer, the reference
        two.keys("S-F1");
        ASSERT_TRUE(two.waitFor("ΣΤΟΙΧΕΙΑ ΤΙΜΟΛΟΓΙΟΥ", 20000)) << two.screen();
        two.keys("Escape");
        ASSERT_TRUE(two.waitFor("ΕΚΚΡΕΜΕΙ Η ΣΗΜΑΝΣΗ: ΤΙΜΟΛΟΓΙΟ 1 ΑΝΤΙΓΡΑΦΟ 1", 20000)) << two.screen();
        EXPECT_TRUE(two.waitFor("ΔΕΝ ΓΙΝΕΤΑΙ ΕΚΤΥΠΩΣΗ ΤΟΥ ΠΑΡΑΣΤΑΤΙΚΟΥ. Πατήστε ESC.")) << two.screen();
        two.keys("Escape");
        EXPECT_TRUE(two.waitGone("ΕΚΚΡΕΜΕΙ Η ΣΗΜΑΝΣΗ")) << two.screen();
        EXPECT_EQ(invoice1(dir).PAIPS[1], 0);
    }

    // Workstation 1 started again: its own record, still unanswered, holds its choice no longer.
    fs::remove(work.file(".exitcode"));
    {
        TESTS::Tmux one(work.path(), onWorkstation("1"));
        const Choice c = chooseCompany(one);
        ASSERT_TRUE(c.menu) << one.screen();
        std::printf("workstation 1's company choice, started again: %.1f s\n", c.seconds);
        EXPECT_LT(c.seconds, BOUND_S);
        EXPECT_NE(c.told.find("ΕΚΚΡΕΜΕΙ ΣΗΜΑΝΣΗ"), std::string::npos) << c.told;
        one.keys("Escape");
        ASSERT_TRUE(one.waitFor("4.30")) << one.screen();
        one.keys("End");
        EXPECT_EQ(one.waitExit(), 0) << one.screen();
    }

    // One request in all, never answered: nothing signed, and the record still waits for it.
    EXPECT_EQ(takes(), 1) << TESTS::readFile(log);
    EXPECT_TRUE(linesOf(state + "/journal.txt").empty());
    EXPECT_EQ(invoice1(dir).PAIPS[1], 0);
    EXPECT_TRUE(TESTS::exists(dir + "/SGN1.DAT"));
}

TEST(DemoSigningWaitsEndToEnd, ACancellationWhoseStoreWasRefusedStaysItsRunningWorkstationsAndIsStoredByItsNextPrint) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string log = work.file("SRV.LOG"), state = work.file("SRVSTATE"), answers = work.file("ANSWERS");
    constexpr int COPIES = 3;  // the demo's first company signs and prints three copies
    TESTS::writeFile(answers, std::to_string(COPIES));
    const DEMOE2E::SigningServer server({"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--state", state, "--now",
                                         "10/12/26 09:05", "--answers", answers, "--log", log});
    const auto takes = [&] { return count(TESTS::readFile(log), "take "); };
    const std::string journal = state + "/journal.txt";

    TESTS::Tmux one(work.path(), onWorkstation("1"));
    ASSERT_TRUE(DEMOE2E::openInvoiceEditor(one)) << one.screen();
    ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(one)) << one.screen();
    one.text("100");
    one.keys("Enter");
    ASSERT_TRUE(DEMOE2E::storeAndPrint(one)) << one.screen();
    ASSERT_TRUE(one.waitFor("2....", 30000)) << one.screen();  // signed and printed: started over
    ASSERT_EQ(linesOf(journal).size(), size_t(COPIES));
    for (int c = 1; c <= COPIES; ++c) ASSERT_GT(invoice1(dir).PAIPS[size_t(c)], 0) << "copy " << c;

    // The cancellation asked; the server takes its request and holds it.
    ASSERT_TRUE(openInvoice(one, 1)) << one.screen();
    for (int i = 0; i < 4; ++i) one.keys("Enter");  // the date, the declaration, the customer, the reference
    one.keys("S-F10");
    ASSERT_TRUE(one.waitFor("ΑΚΥΡΩΤΙΚΟ ΤΠΥ", 20000)) << one.screen();
    one.text("N");
    for (int i = 0; i < 400 && takes() < COPIES + 1; ++i) usleep(50000);
    ASSERT_EQ(takes(), COPIES + 1) << TESTS::readFile(log);
    ASSERT_TRUE(one.waitFor("Η ΕΑΦΔΣΣ έλαβε την αίτηση", 20000)) << one.screen();

    // "TPE.DAT" away, then the answer let out: signed, and its store refused.
    fs::rename(dir + "/TPE.DAT", dir + "/TPE.DAT.away");
    TESTS::writeFile(answers, std::to_string(COPIES + 1));
    ASSERT_TRUE(one.waitFor("ΑΡΧΕΙΟ TPE.DAT ΔΕΝ ΥΠΑΡΧΕΙ.", 20000)) << one.screen();
    EXPECT_TRUE(one.waitFor("ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ")) << one.screen();
    one.keys("Escape");
    ASSERT_TRUE(one.waitGone("ΑΡΧΕΙΟ TPE.DAT")) << one.screen();
    EXPECT_NE(one.line(2).find("Αρ.    1 "), std::string::npos) << one.screen();
    EXPECT_NE(one.line(2).find("ΑΛΕΞΙΟΥ"), std::string::npos) << one.screen();
    const std::vector<std::string> signedAll = linesOf(journal);
    ASSERT_EQ(signedAll.size(), size_t(COPIES + 1));
    EXPECT_EQ(invoice1(dir).AKNUM, 0) << "not stored";
    const std::string kept = TESTS::readFile(dir + "/SGN1.DAT");
    ASSERT_FALSE(kept.empty()) << "the signed cancellation is kept for its completion";
    fs::rename(dir + "/TPE.DAT.away", dir + "/TPE.DAT");

    // Workstation 2's company choice leaves it: workstation 1 runs and holds it.
    fs::remove(work.file(".exitcode"));
    {
        TESTS::Tmux two(work.path(), onWorkstation("2"));
        const Choice c = chooseCompany(two);
        ASSERT_TRUE(c.menu) << two.screen();
        EXPECT_EQ(c.told.find("ΔΙΑΚΟΠΕΙΣΑ"), std::string::npos) << c.told;
        EXPECT_EQ(TESTS::readFile(dir + "/SGN1.DAT"), kept);
        EXPECT_EQ(invoice1(dir).AKNUM, 0);
        two.keys("Escape");
        ASSERT_TRUE(two.waitFor("4.30")) << two.screen();
        two.keys("End");
        EXPECT_EQ(two.waitExit(), 0) << two.screen();
    }

    // Workstation 1's next Shift-F10 completes its own record first, then asks for the reprint.
    fs::remove(work.file(".exitcode"));
    one.keys("S-F10");
    ASSERT_TRUE(one.waitFor("ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ", 20000)) << one.screen();
    EXPECT_TRUE(one.waitFor("ΤΙΜΟΛΟΓΙΟ 1 ΑΚΥΡΩΤΙΚΟ 1")) << one.screen();
    EXPECT_EQ(invoice1(dir).AKNUM, 1);
    one.keys("Escape");
    ASSERT_TRUE(one.waitFor("ΝΑ ΞΑΝΑΤΥΠΩΘΕΙ ΤΟ ΑΚΥΡΩΤΙΚΟ (Ν/Ο);", 20000)) << one.screen();
    // The reprint fetches the signature the device gave; it signs nothing new.
    TESTS::writeFile(answers, "100");
    one.text("N");
    ASSERT_TRUE(one.waitFor("2....", 30000)) << one.screen();
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(one), 0) << one.screen();

    // One cancellation signed, and invoice 1 holds it.
    EXPECT_EQ(linesOf(journal), signedAll);
    // The texts the device signed (in the printer's code page): the copies, then cancellation 1.
    const std::string cancellation = PLAT::cp737ToCp1253(PLAT::gr("ΑΚΥΡΩΤΙΚΟ του ΤΠΥ με Αριθ: 1 "));
    for (size_t i = 0; i < signedAll.size(); ++i)
        EXPECT_EQ(count(TESTS::readFile(state + "/signed/" + std::to_string(totalOf(signedAll[i])) + ".txt"), cancellation),
                  i == size_t(COPIES) ? 1 : 0)
            << signedAll[i];
    const TIM0::RTIM r = invoice1(dir);
    EXPECT_EQ(r.AKNUM, 1);
    EXPECT_EQ(r.AKPAIP, totalOf(signedAll.back()));
    EXPECT_FALSE(TESTS::exists(dir + "/SGN1.DAT"));
    const KILLRUN::Checked checked = KILLRUN::dstchk(dir);
    EXPECT_EQ(checked.rc, 0) << checked.out;
}

}  // namespace
