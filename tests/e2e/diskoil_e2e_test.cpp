// The real program in a terminal: a new excise declaration of the demo installation sent by
// Alt-F2 with the spirits answer, the stand-in client's copy equal to its golden file (the clock
// fixed), and "ANAF.DAT" moved to the reference; and one whose excise tax line is picked from the
// demo's tax table, written by Shift-F3 without an error line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "e2e/demo_e2e.h"

namespace {

TEST(ExciseEndToEnd, ASpiritsDeclarationSentToTheStandInClient) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    if (!TESTS::haveFixedClock()) GTEST_SKIP() << "libfaketime is not installed";
    TESTS::TempWorkDir work;
    DEMOE2E::install(work, "41");
    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand(std::string("KORVEX_JAVA=") + KORVEX_JICIS));
    ASSERT_TRUE(DEMOE2E::newDeclaration(t, "5", "Ε.Φ.Κ.", "900")) << t.screen();
    ASSERT_TRUE(DEMOE2E::fillTo(t, "αα  85",
                                {{"αα   2", "IM"}, {"αα  11", "123456789"}, {"αα   3", "41"}, {"αα  16", "1"},
                                 {"αα  18", "1"}, {"αα  20", "42"}, {"αα  22", "KAVA"}, {"αα  72", "OINOS"},
                                 {"αα  79", "22042110 00"}, {"αα  84", "4000"}}))
        << t.screen();
    t.keys("M-F2");
    ASSERT_TRUE(t.waitFor("ΟΙΝΟΠΝΕΥΜΑΤΩΔΗ")) << t.screen();
    t.keys("Enter");
    // The item's wine lines come first: left as they are.
    ASSERT_TRUE(t.waitFor("ΚΡΑΣΙΑ ΕΙΔΟΥΣ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΝΑ ΓΙΝΕΙ ΑΠΟΣΤΟΛΗ ΔΕΦΚ")) << t.screen();
    t.text("Ν");
    ASSERT_TRUE(t.waitFor("ΑΡΙΘΜΟΣ ΣΦΑΛΜΑΤΩΝ:   0")) << t.screen() << TESTS::readFile(work.file("ERROR.TXT"));
    const std::string copy = work.file("drives/c/jicis/JICIS-INPUT.TXT");
    const std::string sent = DEMOE2E::fileOnce(copy, [](const std::string& s) { return !s.empty(); });
    ASSERT_FALSE(sent.empty()) << "the stand-in client got the send";
    const std::string golden = std::string(KORVEX_SOURCE_DIR) + "/tests/golden/diskoil/send_e2e.txt";
    if (std::getenv("KORVEX_UPDATE_GOLDEN")) TESTS::writeFile(golden, sent);
    EXPECT_EQ(sent, TESTS::readFile(golden));
    EXPECT_EQ(sent, TESTS::readFile(work.file("inp.txt")));
    t.keys("Space");
    const std::string anaf = DEMOE2E::fileOnce(work.file("DATABASE/ARXEIO0/ANAF.DAT"),
                                               [](const std::string& s) { return s.find("42") != std::string::npos; });
    EXPECT_NE(anaf.find("42"), std::string::npos) << anaf;
}

// The demo as `make run` lays it out: the spirits tax taken with Tab from the demo's tax table onto
// the item's first tax line, worked out on the litres of box 89, and the excise run writes its tax
// segment with no error line.
TEST(ExciseEndToEnd, AnExciseTaxFromTheDemosTablePassesTheRun) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    if (!TESTS::haveFixedClock()) GTEST_SKIP() << "libfaketime is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    TESTS::writeFile(work.file("DATABASE/ARXEIO0/ANAF.DAT"), "41\r\n");
    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(DEMOE2E::newDeclaration(t, "5", "Ε.Φ.Κ.", "900")) << t.screen();
    ASSERT_TRUE(DEMOE2E::fillTo(t, "αα  89",
                                {{"αα   2", "IM"}, {"αα  11", "123456789"}, {"αα   3", "41"}, {"αα  16", "1"},
                                 {"αα  18", "1"}, {"αα  20", "42"}, {"αα  72", "OYZO"},
                                 {"αα  79", "2208909100"}, {"αα  84", "4000"}}))
        << t.screen();
    t.text("03:120");
    ASSERT_TRUE(t.waitFor("03:120")) << t.screen();
    // Box 25 cleared: the consignee taken from the customers fills it with the customer's tax
    // office, too long for the place of loading the run writes from it.
    for (int i = 0; i < 100 && t.screen().find("αα  25") == std::string::npos; ++i) {
        const std::string before = t.screen();
        t.keys("Up");
        t.waitFor([&](const std::string& now) { return now != before; }, 2000);
    }
    ASSERT_TRUE(t.waitFor("αα  25")) << t.screen();
    t.keys("C-y");
    ASSERT_TRUE(t.waitGone("ΔΟΥ:ΚΑΛΑΜΑΤΑΣ")) << t.screen();
    ASSERT_TRUE(DEMOE2E::fillTo(t, "αα 101", {})) << t.screen();
    // The table opens on the code typed into the tax line; Enter takes it with its rate.
    t.text("201");
    t.keys("Tab");
    ASSERT_TRUE(t.waitFor("ΦΟΡΟΙ - ΕΠΙΒΑΡΥΝΣΕΙΣ")) << t.screen();
    ASSERT_TRUE(t.waitFor("Ε.Φ.Κ.ΑΛΚΟΟΛΗΣ")) << t.screen();
    t.keys("Enter");
    t.keys("Enter");
    ASSERT_TRUE(t.waitGone("ΦΟΡΟΙ - ΕΠΙΒΑΡΥΝΣΕΙΣ")) << t.screen();
    ASSERT_TRUE(t.waitFor("3060.00")) << t.screen();
    t.keys("S-F3");
    ASSERT_TRUE(t.waitFor("ΟΙΝΟΠΝΕΥΜΑΤΩΔΗ")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("ΚΡΑΣΙΑ ΕΙΔΟΥΣ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΝΑ ΓΙΝΕΙ ΔΙΣΚΕΤΑ ΔΕΦΚ")) << t.screen();
    t.text("Ν");
    ASSERT_TRUE(t.waitFor("ΑΡΙΘΜΟΣ ΣΦΑΛΜΑΤΩΝ:   0")) << t.screen() << TESTS::readFile(work.file("ERROR.TXT"));
    const std::string excise = DEMOE2E::fileOnce(work.file("drives/c/ICIS/DEFKOIL/D42.TXT"),
                                                 [](const std::string& s) { return !s.empty(); });
    EXPECT_NE(excise.find("0010:1~1~2208909100~"), std::string::npos) << excise;
    EXPECT_NE(excise.find("~201~3060.00~A~0~"), std::string::npos) << excise;
}

}  // namespace
