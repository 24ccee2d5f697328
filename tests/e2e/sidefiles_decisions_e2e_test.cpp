// The real program on the demo: the side files follow what the clerk decides. Declaration 500,
// stored with a tax base ("500.V1") and an item 02 with a tax base and vehicles ("500.V2",
// "500.O2"): the item deleted takes its side files; renumbered to 501 it leaves "501.V1" and no
// "500.V1"; 501 given a box-44 row and left unstored has no box-44 file; a new 502 given a
// box-44 row and left unstored leaves no file under 502.
#include <gtest/gtest.h>

#include "e2e/demo_e2e.h"
#include "documents/ekextra.h"
#include "helpers/fixture.h"

namespace {

// On box 92 of the open declaration: Tab opens the box-44 list, one row is typed, the list closed.
bool box44Row(TESTS::Tmux& t, const std::vector<std::pair<std::string, std::string>>& fill) {
    if (!DEMOE2E::fillTo(t, "αα  92", fill)) return false;
    t.keys("Tab");
    if (!t.waitFor("ΘΕΣΗ 44")) return false;
    DEMOE2E::typeFields(t, {"N935", "REF1"});
    t.keys("Escape");
    return t.waitGone("ΘΕΣΗ 44");
}

// Esc, and yes to leaving unstored: back in the declarations' menu.
bool leaveUnstored(TESTS::Tmux& t) {
    t.keys("Escape");
    if (!t.waitFor("ΕΞΟΔΟΣ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ")) return false;
    t.text("Ν");
    return t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ");
}

TEST(SideFilesEndToEnd, TheSideFilesFollowTheClerksDecision) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0") + "/";
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "500", "030126", {{2, "IM"}, {16, "2"}, {18, "2"}}));
    for (int b = 1; b <= BOD::SHEET_BOXES; ++b) BOD::BOS(BOD::BIS, BOD::GB, b, "");
    BOD::BOS(BOD::BIS, BOD::GB, 1, "02");
    BOD::BOS(BOD::BIS, BOD::GB, 3, "02");
    BOD::BOS(BOD::BIS, BOD::GB, 10, "500");
    ASSERT_TRUE(TESTS::storeSheetItem("500", 2, 2));
    UMAS::releaseAllLocks();
    EKEXTRA::VASTABLE bases;
    bases.L[0] = {"00", "ΒΑΣΗ", "555.5"};
    EKEXTRA::WRITEVAS(UMAS::PATH + "500.V1", bases);
    bases.L[0].VASPER = "BASE2";
    EKEXTRA::WRITEVAS(UMAS::PATH + "500.V2", bases);
    EKEXTRA::PINAYT cars;
    cars.V[0].ON = "TOYOTA";
    EKEXTRA::WRITECARS(UMAS::PATH + "500.O2", cars);

    TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
    ASSERT_TRUE(DEMOE2E::newDeclaration(t, "1", "ΕΙΣΑΓΩΓΗΣ", "500")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();

    // Item 02 (sheet 2) deleted with F5: its tax base and vehicles go with it.
    t.keys("F6");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    DEMOE2E::typeFields(t, {"02", "", "02"});
    t.keys("F5");
    ASSERT_TRUE(t.waitFor("ΔΙΑΓΡΑΦΗ ΕΙΔΟΥΣ")) << t.screen();
    t.text("Ν");
    ASSERT_TRUE(t.waitGone("ΔΙΑΓΡΑΦΗ ΕΙΔΟΥΣ")) << t.screen();
    EXPECT_FALSE(TESTS::exists(dir + "500.V2")) << t.screen();
    EXPECT_FALSE(TESTS::exists(dir + "500.O2"));
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();

    // Renumbered to 501: the tax base goes with it.
    t.keys("Up");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.keys("C-y");
    t.text("501");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("ΝΑ ΑΛΛΑΞΕΙ Ο ΑΡΙΘΜΟΣ (Ν/Ο)")) << t.screen();
    t.text("Ν");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    EXPECT_TRUE(TESTS::exists(dir + "501.V1"));
    EXPECT_FALSE(TESTS::exists(dir + "500.V1"));

    // The stored 501 given a box-44 row and left unstored: no box-44 file.
    ASSERT_TRUE(box44Row(t, {})) << t.screen();
    EXPECT_TRUE(TESTS::exists(dir + "501.T44")) << "the list writes its file as it closes";
    ASSERT_TRUE(leaveUnstored(t)) << t.screen();
    EXPECT_FALSE(TESTS::exists(dir + "501.T44"));
    EXPECT_TRUE(TESTS::exists(dir + "501.V1"));

    // A new 502 given a box-44 row and left unstored: nothing under 502.
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.text("502");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    ASSERT_TRUE(box44Row(t, {{"αα   2", "IM"}, {"αα  16", "1"}, {"αα  18", "1"}})) << t.screen();
    ASSERT_TRUE(leaveUnstored(t)) << t.screen();
    for (const auto& [name, bytes] : TESTS::folderFiles(work.file("DATABASE/ARXEIO0")))
        EXPECT_NE(name.rfind("502.", 0), 0u) << name << " left under 502";

    // From the declarations' menu out of the program, as from the invoices' menu.
    EXPECT_EQ(DEMOE2E::endFromInvoicesMenu(t), 0) << t.screen();
}

}  // namespace
