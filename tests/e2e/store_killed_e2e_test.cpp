// The real program on the demo as `make run` lays it out, with declarations 1500, 1700 and 2001
// stored: 1500 opened, changed and stored with F4, the program killed (SIGKILL) right after each
// change its store makes on the disk in turn. Started again, the company choice completes what was
// stopped and tells it; 1500 is then the old form or the new one, whole, in its day and customer
// lists, every store file byte for byte the old folder's or the new one's, and `dstchk --strict`
// finds the stores sound.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>

#include "e2e/demo_e2e.h"
#include "helpers/crashstates.h"
#include "helpers/killrun.h"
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

// Starts the program (its kill armed at the store's k-th change, none with 0), opens 1500 from the
// list of imports, types B1 into box 3 and stores with F4. True when the program was killed; else
// it is ended normally.
bool changeAndStore(const std::string& work, int k) {
    fs::remove(work + "/.exitcode");
    TESTS::Tmux t(work, KILLRUN::command(k, "DJOURNAL.DAT"));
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
    if (KILLRUN::killed(t, k)) return true;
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

// Each range of the store's changes is a test of its own (none runs long on a busy machine).
class StoreKilledEndToEnd : public ::testing::TestWithParam<KILLRUN::Range> {};

TEST_P(StoreKilledEndToEnd, AChangedDeclarationKilledAfterAnyWriteIsOldOrNewWhole) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const KILLRUN::Range range = GetParam();
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_TRUE(store("1500", "020126", "A4"));
    ASSERT_TRUE(store("1700", "020126", "A4"));
    ASSERT_TRUE(store("2001", "030126", "A4"));
    const KILLRUN::Kept kept(work.file("DATABASE"));
    const CRASH::Folder old = KILLRUN::declarationStores(dir);

    // The store uninterrupted: the new folder.
    ASSERT_FALSE(changeAndStore(work.path(), 0));
    const CRASH::Folder fresh = KILLRUN::declarationStores(dir);
    ASSERT_NE(old, fresh);
    ASSERT_EQ(box3Of("1500"), "B1");

    int kills = 0, completed = 0;
    bool ended = false;
    const int k = KILLRUN::eachKill(
        range, kept,
        [&](int k) {
            if (changeAndStore(work.path(), k)) return true;
            ended = true;
            return false;
        },
        [&](int) {
            ++kills;
            // Killed past the store (at a later change of the session): the last state to look at.
            const bool past = KILLRUN::declarationStores(dir) == fresh &&
                              PLAT::Journal("DATABASE\\ARXEIO0\\DJOURNAL.DAT").read().state == PLAT::Journal::State::CLEAR;
            const std::string told = KILLRUN::choose(work.path());
            const CRASH::Folder got = KILLRUN::declarationStores(dir);
            std::string why;
            EXPECT_TRUE(CRASH::wholeOneOf(got, old, fresh, {}, &why)) << why;
            const std::string b3 = box3Of("1500");
            EXPECT_TRUE(b3 == "A4" || b3 == "B1") << b3;
            // Once the journal holds the store, the restart completes it and tells it.
            if (b3 == "B1" && got != fresh) ADD_FAILURE() << "new form, not the new folder";
            if (!told.empty()) {
                ++completed;
                EXPECT_NE(told.find("ΔΙΑΣΑΦΗΣΗ 1500: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
            }
            const KILLRUN::Checked c = KILLRUN::dstchk(dir);
            EXPECT_EQ(c.rc, 0) << c.out;
            if (past) ended = true;
            return !past;
        },
        60);
    if (range.first == 1) {
        EXPECT_GT(completed, 0) << "stopped stores completed at the restart";
    }
    if (range.open()) {
        EXPECT_TRUE(ended) << "the store's changes were not all stopped";
        EXPECT_GT(k, 5) << "the store's changes were stopped one by one";
    }
    std::printf("[ killed ] 1500 changed and stored: killed after each of changes %d to %d, %d completed and told\n",
                range.first, range.first + kills - 1, completed);
}

INSTANTIATE_TEST_SUITE_P(Changes, StoreKilledEndToEnd,
                         ::testing::Values(KILLRUN::Range{1, 6}, KILLRUN::Range{7, 12}, KILLRUN::Range{13, 0}),
                         [](const ::testing::TestParamInfo<KILLRUN::Range>& i) { return KILLRUN::name(i.param); });

}  // namespace
