// The real program in a terminal: from the main menu to a new import declaration, a few boxes
// typed and stored, and the declaration opened again from its number; a change of a stored
// declaration into a text of the same characters' weight is asked about on leaving and stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/tmux.h"
#include "shell/install.h"

namespace {

TEST(DeclarationEndToEnd, NewImportStoredAndOpenedAgain) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    auto companies = INSTALL::demoCompanies();
    INSTALL::makeInstallation(work.path(), "DATABASE", companies, KORVEX_MSK);
    const std::string dism = work.file("DATABASE/ARXEIO0/DISM.DAT");
    ASSERT_EQ(TESTS::readFile(dism).size(), 0u);

    TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(companies[0][0])) << t.screen();
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΕΙΣΑΓΩΓΗΣ")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.text("500");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    t.text("IM");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
    t.text("A4");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   4")) << t.screen();
    t.keys("F4");
    for (int i = 0; i < 100 && TESTS::readFile(dism).empty(); ++i) usleep(50000);
    EXPECT_FALSE(TESTS::readFile(dism).empty()) << "stored";
    t.keys("Escape");  // stored: no question
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();

    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.text("500");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    const std::string s = t.screen();
    EXPECT_NE(s.find("IM      A4"), std::string::npos) << s;
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(companies[0][0])) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
}

// Box 2 of the stored declaration NUMBER as the store gives it back ("-" when it does not load).
std::string box2Of(const std::string& number) {
    BOD::TM = UMAS::LEJU(number, 10);
    if (!EK0::CHO().found || !EK0::DISF_RUF(true)) return "-";
    return UMAS::trim(BOD::SOB(BOD::DIA, BOD::GV, 2));
}

// "19" and "38" weigh the same character by character (1 x '1' + 2 x '9' = 1 x '3' + 2 x '8'):
// box 2 of a stored declaration changed from one to the other is a change all the same. Esc asks
// before leaving it unstored, F4 stores it, Esc then leaves at once, and it opens as "38".
TEST(DeclarationEndToEnd, AChangeOfTheSameCharactersWeightIsAskedAboutAndStored) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "180002", "101226", {{2, "19"}, {12, "GOODS OF 180002"}}));
    ASSERT_EQ(box2Of("180002"), "19");
    const std::string dism = work.file("DATABASE/ARXEIO0/DISM.DAT");
    const std::string before = TESTS::readFile(dism);
    const std::string question = "ΕΞΟΔΟΣ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ";

    TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
    ASSERT_TRUE(DEMOE2E::newDeclaration(t, "1", "ΕΙΣΑΓΩΓΗΣ", "180002")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("GOODS OF 180002")) << t.screen();
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    t.keys("C-y");
    t.text("38");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();

    // Unstored: Esc asks, and "no" keeps the form.
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(question)) << t.screen();
    t.text("O");
    ASSERT_TRUE(t.waitGone(question)) << t.screen();
    EXPECT_EQ(TESTS::readFile(dism), before) << "nothing stored yet";

    // F4 stores it: the store's record file changes, and Esc then asks nothing.
    t.keys("F4");
    for (int i = 0; i < 100 && TESTS::readFile(dism) == before; ++i) usleep(50000);
    EXPECT_NE(TESTS::readFile(dism), before) << "stored";
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    EXPECT_EQ(t.screen().find(question), std::string::npos) << t.screen();

    // Opened again: "38", and leaving it untouched asks nothing.
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.text("180002");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("GOODS OF 180002")) << t.screen();
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    EXPECT_TRUE(t.waitForLine(2, "2 ΤΥΠΟΣ 38 ")) << t.screen();
    EXPECT_EQ(box2Of("180002"), "38");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    EXPECT_EQ(t.screen().find(question), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
}

}  // namespace
