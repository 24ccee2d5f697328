// The real program on the demo as `make run` lays it out, declaration 2001 stored with its side
// files "2001.T44", "2001.O1" and "2001.02" (of its item 02): 2001 opened in the editor and renumbered 2002, the
// program killed (SIGKILL) right after each change the renumbering makes on the disk in turn.
// Started again once, the company choice completes what was stopped; the store checker (dstchk)
// then finds the stores sound and the declaration indexed under one of the two numbers, and the
// side files stand whole under that number and under no other: the next declaration numbered 2001
// inherits nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/killrun.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

const char* const EXTS[] = {".T44", ".O1", ".02"};

std::string sideBytes(const std::string& ext) { return "side file " + ext + " of the declaration\r\n"; }

// The store checker's verdict with the expectation that neither number is stored: its exit code
// without expectations, and which of the numbers it finds indexed ("" when none, "both" when both).
struct Verdict {
    int rc = -1;
    std::string out, indexed;
};
Verdict checker(const std::string& dir) {
    Verdict v;
    const KILLRUN::Checked strict = KILLRUN::dstchk(dir);
    v.rc = strict.rc;
    v.out = strict.out;
    const std::string expect = dir + "/../checker.expect";
    TESTS::writeFile(expect, "D 2001\t-\r\nD 2002\t-\r\n");
    const std::string found = KILLRUN::dstchk(dir, "--expect " + expect).out;
    const bool a = found.find("declaration 2001: stored") != std::string::npos;
    const bool b = found.find("declaration 2002: stored") != std::string::npos;
    v.indexed = a && b ? "both" : a ? "2001" : b ? "2002" : "";
    return v;
}

// Starts the program (its kill armed at the renumbering's k-th change, none with 0), opens 2001
// from the list of imports and gives it the number 2002. True when the program was killed; else it
// is ended normally.
bool renumber(const std::string& work, int k) {
    fs::remove(work + "/.exitcode");
    TESTS::Tmux t(work, KILLRUN::command(k, "DJOURNAL.DAT"));
    EXPECT_TRUE(DEMOE2E::newDeclaration(t, "1", "ΕΙΣΑΓΩΓΗΣ", "2001")) << t.screen();
    t.keys("Enter");
    EXPECT_TRUE(t.waitFor("GOODS OF 2001")) << t.screen();
    EXPECT_TRUE(t.waitFor("αα   2")) << t.screen();
    t.keys("Up");
    EXPECT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.keys("C-y");
    t.text("2002");
    t.keys("Enter");
    EXPECT_TRUE(t.waitFor("ΝΑ ΑΛΛΑΞΕΙ Ο ΑΡΙΘΜΟΣ (Ν/Ο)")) << t.screen();
    t.text("Ν");
    if (KILLRUN::killed(t, k)) return true;
    EXPECT_TRUE(t.waitFor("αα   2")) << t.screen();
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

// Each range of the renumbering's changes is a test of its own (none runs long on a busy machine).
class SideFilesKilledEndToEnd : public ::testing::TestWithParam<KILLRUN::Range> {};

TEST_P(SideFilesKilledEndToEnd, ARenumberingKilledAfterAnyWriteLeavesTheSideFilesUnderTheIndexedNumber) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const KILLRUN::Range range = GetParam();
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "2001", "030126", {{2, "IM"}, {12, "GOODS OF 2001"}}));
    // Its item 02 (sheet 2), whose container file "2001.02" goes with it.
    ASSERT_TRUE(TESTS::storeSheetItem("2001", 2, 2));
    UMAS::releaseAllLocks();
    for (const char* e : EXTS) TESTS::writeFile(dir + "/2001" + e, sideBytes(e));
    const KILLRUN::Kept kept(work.file("DATABASE"));
    // The side files agree with the number the checker finds indexed, which is one of the two.
    auto agree = [&](const std::string& what) -> std::string {
        const Verdict v = checker(dir);
        EXPECT_EQ(v.rc, 0) << what << "\n" << v.out;
        if (v.indexed != "2001" && v.indexed != "2002") {
            ADD_FAILURE() << what << ": indexed " << (v.indexed.empty() ? "neither" : v.indexed) << "\n" << v.out;
            return v.indexed;
        }
        const std::string other = v.indexed == "2001" ? "2002" : "2001";
        for (const char* e : EXTS) {
            EXPECT_EQ(TESTS::exists(dir + "/" + v.indexed + e) ? TESTS::readFile(dir + "/" + v.indexed + e) : "(missing)",
                      sideBytes(e))
                << what << ": " << v.indexed << e;
            EXPECT_FALSE(TESTS::exists(dir + "/" + other + e)) << what << ": " << other << e << " left behind";
        }
        return v.indexed;
    };

    // The renumbering uninterrupted.
    ASSERT_FALSE(renumber(work.path(), 0));
    EXPECT_EQ(agree("uninterrupted"), "2002");
    const CRASH::Folder fresh = KILLRUN::declarationStores(dir);

    int kills = 0, completed = 0, asNew = 0;
    bool ended = false;
    const int k = KILLRUN::eachKill(
        range, kept,
        [&](int k) {
            if (renumber(work.path(), k)) return true;
            ended = true;
            return false;
        },
        [&](int k) {
            ++kills;
            const bool pending =
                PLAT::Journal("DATABASE\\ARXEIO0\\DJOURNAL.DAT").read().state != PLAT::Journal::State::CLEAR;
            // Killed past the store (at a later change of the session): the last state to look at.
            const bool past = !pending && KILLRUN::declarationStores(dir) == fresh;
            const std::string told = KILLRUN::choose(work.path());
            if (!told.empty()) {
                ++completed;
                EXPECT_NE(told.find("ΔΙΑΣΑΦΗΣΗ 2002: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
            }
            EXPECT_EQ(!told.empty(), pending) << told;
            asNew += agree("killed after change " + std::to_string(k)) == "2002";
            if (past) ended = true;
            return !past;
        },
        80);
    if (range.first == 1) {
        EXPECT_GT(completed, 0) << "stopped renumberings completed at the restart";
        EXPECT_GT(asNew, 0);
    }
    if (range.open()) {
        EXPECT_TRUE(ended) << "the renumbering's changes were not all stopped";
        EXPECT_GT(k, 5) << "the renumbering's changes were stopped one by one";
    }
    std::printf("[ killed ] 2001 renumbered 2002 with its side files: killed after each of changes %d to %d, %d completed\n",
                range.first, range.first + kills - 1, completed);
}

INSTANTIATE_TEST_SUITE_P(Changes, SideFilesKilledEndToEnd,
                         ::testing::Values(KILLRUN::Range{1, 7}, KILLRUN::Range{8, 14}, KILLRUN::Range{15, 21},
                                           KILLRUN::Range{22, 0}),
                         [](const ::testing::TestParamInfo<KILLRUN::Range>& i) { return KILLRUN::name(i.param); });

}  // namespace
