// The real program on the demo as `make run` lays it out, with declarations 1500, 1700 and 2001
// stored: 1500 opened, changed and stored with F4, the program killed (SIGKILL) right after each
// change its store makes on the disk in turn. Started again, the company choice completes what was
// stopped and tells it; 1500 is then the old form or the new one, whole, in its day and customer
// lists, every store file byte for byte the old folder's or the new one's, and `dstchk --strict`
// finds the stores sound.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "e2e/demo_e2e.h"
#include "helpers/crashstates.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

// A declaration of imports stored by this process, of customer 1 (its day and customer lists).
bool store(const std::string& number, const std::string& HM, const std::string& box3) {
    PLAT::setThrowOnExit(true);
    TESTS::headless();
    TESTS::loadMasks();
    UMAS::PATH = "DATABASE\\ARXEIO0\\";
    if (!BOD::SETFORM("IMP")) return false;
    for (int b = 1; b <= BOD::BOXES; ++b) BOD::BOS(BOD::DIA, BOD::GV, b, "");
    BOD::BOS(BOD::DIA, BOD::GV, 1, number);
    BOD::BOS(BOD::DIA, BOD::GV, 2, "IM");
    BOD::BOS(BOD::DIA, BOD::GV, 3, box3);
    BOD::BOS(BOD::DIA, BOD::GV, 8, HM);
    BOD::BOS(BOD::DIA, BOD::GV, 12, "GOODS OF " + number);
    BOD::TM = UMAS::LEJU(number, 10);
    BOD::HM = HM;
    BOD::AY = BOD::MOT{};
    BOD::PR = 1;
    BOD::BOO = false;
    BOD::CSM.clear();
    return EK0::KATD().stored;
}

// Box 3 of the declaration stored under number in the company folder dir ("-" when it does not
// load).
std::string box3Of(const std::string& number) {
    BOD::TM = UMAS::LEJU(number, 10);
    if (!EK0::CHO().found || !EK0::DISF_RUF(true)) return "-";
    return UMAS::trim(BOD::SOB(BOD::DIA, BOD::GV, 3));
}

std::pair<int, std::string> checker(const std::string& dir) {
    const std::string out = dir + "/../checker.out";
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " --strict " + dir + " > " + out + " 2>&1").c_str());
    return {WEXITSTATUS(rc), TESTS::readFile(out)};
}

bool storeFile(const std::string& path) {
    const std::string b = path.substr(path.find_last_of('/') + 1);
    return b.rfind("DIS", 0) == 0 || b == "DIPE.DAT" || b.rfind("BIS", 0) == 0;
}
CRASH::Folder storeFiles(const std::string& dir) {
    CRASH::Folder f;
    for (auto& [p, b] : CRASH::snapshot(dir))
        if (storeFile(p)) f[p] = b;
    return f;
}

// Starts the program (its kill armed at the store's k-th change, none with 0), opens 1500 from the
// list of imports, types B1 into box 3 and stores with F4. True when the program was killed; else
// it is ended normally.
bool changeAndStore(const std::string& work, int k) {
    fs::remove(work + "/.exitcode");
    const std::string env = k > 0 ? "KORVEX_KILL_AFTER_WRITES=" + std::to_string(k) + ":DJOURNAL.DAT " : "";
    TESTS::Tmux t(work, env + KORVEX_BIN + " 1");
    EXPECT_TRUE(DEMOE2E::newDeclaration(t, "1", "ΕΙΣΑΓΩΓΗΣ", "1500")) << t.screen();
    t.keys("Enter");
    EXPECT_TRUE(t.waitFor("GOODS OF 1500")) << t.screen();
    EXPECT_TRUE(t.waitFor("αα   2")) << t.screen();
    t.keys("Enter");
    EXPECT_TRUE(t.waitFor("αα   3")) << t.screen();
    t.text("B1");
    t.keys("Enter");
    EXPECT_TRUE(t.waitFor("αα   4")) << t.screen();
    t.keys("F4");
    const int code = t.waitExit(k > 0 ? 5000 : 1000);
    if (code == 128 + SIGKILL) return true;
    EXPECT_EQ(code, -1) << t.screen();
    t.keys("Escape");  // stored: no question
    EXPECT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    t.keys("Escape");
    EXPECT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
    t.keys("Escape");
    EXPECT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
    return false;
}

// Starts the program and chooses the first company (the completion runs there); what it told.
std::string restart(const std::string& work) {
    fs::remove(work + "/.exitcode");
    TESTS::Tmux t(work, std::string(KORVEX_BIN) + " 1");
    EXPECT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("Enter");
    for (int i = 0; i < 200; ++i) {
        const std::string sc = t.screen();
        if (sc.find("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ") != std::string::npos || sc.find("1-9→Επιλογή") != std::string::npos) break;
        usleep(50000);
    }
    std::string told;
    if (t.screen().find("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ") != std::string::npos) {
        told = t.screen();
        t.keys("Enter");
        EXPECT_TRUE(t.waitGone("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ")) << t.screen();
    }
    EXPECT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
    t.keys("Escape");
    EXPECT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
    return told;
}

TEST(StoreKilledEndToEnd, AChangedDeclarationKilledAfterAnyWriteIsOldOrNewWhole) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_TRUE(store("1500", "020126", "A4"));
    ASSERT_TRUE(store("1700", "020126", "A4"));
    ASSERT_TRUE(store("2001", "030126", "A4"));
    const std::string base = work.path() + "/../" + fs::path(work.path()).filename().string() + ".base";
    fs::copy(work.file("DATABASE"), base, fs::copy_options::recursive);
    auto reset = [&] {
        fs::remove_all(work.file("DATABASE"));
        fs::copy(base, work.file("DATABASE"), fs::copy_options::recursive);
    };
    const CRASH::Folder old = storeFiles(dir);

    // The store uninterrupted: the new folder.
    ASSERT_FALSE(changeAndStore(work.path(), 0));
    const CRASH::Folder fresh = storeFiles(dir);
    ASSERT_NE(old, fresh);
    ASSERT_EQ(box3Of("1500"), "B1");

    int k = 1, completed = 0;
    for (;; ++k) {
        SCOPED_TRACE("killed after change " + std::to_string(k));
        reset();
        const bool killed = changeAndStore(work.path(), k);
        if (!killed) break;
        // Killed past the store (at a later change of the session): the last state to look at.
        const bool past = storeFiles(dir) == fresh &&
                          PLAT::Journal("DATABASE\\ARXEIO0\\DJOURNAL.DAT").read().state == PLAT::Journal::State::CLEAR;
        const std::string told = restart(work.path());
        std::string why;
        EXPECT_TRUE(CRASH::wholeOneOf(storeFiles(dir), old, fresh, {}, &why)) << why;
        const std::string b3 = box3Of("1500");
        EXPECT_TRUE(b3 == "A4" || b3 == "B1") << b3;
        // Once the journal holds the store, the restart completes it and tells it.
        if (b3 == "B1" && storeFiles(dir) != fresh) ADD_FAILURE() << "new form, not the new folder";
        if (!told.empty()) {
            ++completed;
            EXPECT_NE(told.find("ΔΙΑΣΑΦΗΣΗ 1500: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
        }
        auto [rc, out] = checker(dir);
        EXPECT_EQ(rc, 0) << out;
        if (past) break;
        ASSERT_LT(k, 60);
    }
    EXPECT_GT(k, 5) << "the store's changes were stopped one by one";
    EXPECT_GT(completed, 0) << "stopped stores completed at the restart";
    std::printf("[ killed ] 1500 changed and stored: killed after each of %d changes, %d completed and told\n", k, completed);
    fs::remove_all(base);
}

}  // namespace
