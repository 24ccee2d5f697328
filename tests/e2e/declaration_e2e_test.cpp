// The real program in a terminal: from the main menu to a new import declaration, a few boxes
// typed and stored, and the declaration opened again from its number; a change of a stored
// declaration into a text of the same characters' weight is asked about on leaving and stored, and
// so is a change made only in the packages of box 68.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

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

// The goods record of the stored declaration NUMBER as the store gives it back (empty when it does
// not load).
BOD::MOT goodsOf(const std::string& number) {
    PLAT::setThrowOnExit(true);
    TESTS::headless();
    TESTS::loadMasks();
    UMAS::PATH = "DATABASE\\ARXEIO0\\";
    if (!BOD::SETFORM("IMP")) return {};
    BOD::TM = UMAS::LEJU(number, 10);
    BOD::AY = BOD::MOT{};
    if (!EK0::CHO().found || !EK0::DISF_RUF(true)) return {};
    return BOD::AY;
}

// On box 68 of the open declaration 200: F10 opens its packages, whose row 2 the screen shows.
bool packagesOfBox68(TESTS::Tmux& t) {
    if (!DEMOE2E::fillTo(t, "αα  68", {})) return false;
    t.keys("F10");
    return t.waitFor("ΣΥΣΚΕΥΑΣΙΕΣ ΕΙΔΟΥΣ");
}

// A change made only in the packages of box 68 (row 2's kind, which the goods record keeps) is a
// change of the declaration: Esc asks before leaving it unstored, F4 stores it, Esc then leaves at
// once, and the declaration opens with it.
TEST(DeclarationEndToEnd, APackageKindChangedAloneIsAskedAboutAndStored) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dism = work.file("DATABASE/ARXEIO0/DISM.DAT");
    const std::string question = "ΕΞΟΔΟΣ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ";
    auto open200 = [&](TESTS::Tmux& t) {
        t.keys("Enter");
        if (!t.waitFor("αα   1")) return false;
        t.text("200");
        t.keys("Enter");
        return t.waitFor("αα   2");
    };

    TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
    // Declaration 200, box 2 "IM A", on box 68 the packages' row 2 "PK PALLETS 7", stored.
    ASSERT_TRUE(DEMOE2E::newDeclaration(t, "1", "ΕΙΣΑΓΩΓΗΣ", "200")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(DEMOE2E::fillTo(t, "αα  68", {{"αα   2", "IM A"}, {"αα  16", "1"}, {"αα  18", "1"}})) << t.screen();
    t.keys("F10");
    ASSERT_TRUE(t.waitFor("ΣΥΣΚΕΥΑΣΙΕΣ ΕΙΔΟΥΣ")) << t.screen();
    DEMOE2E::typeFields(t, {"", "", "", "PK", "PALLETS", "7"});  // Enter on each: Esc would give a field back
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΣΥΣΚΕΥΑΣΙΕΣ ΕΙΔΟΥΣ")) << t.screen();
    t.keys("F4");
    const std::string first = DEMOE2E::fileOnce(dism, [](const std::string& s) { return !s.empty(); });
    ASSERT_FALSE(first.empty()) << "stored";
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    ASSERT_EQ(goodsOf("200").AP, "PK");

    // Opened again: row 2's kind typed "CT" and nothing else.
    ASSERT_TRUE(open200(t)) << t.screen();
    ASSERT_TRUE(packagesOfBox68(t)) << t.screen();
    DEMOE2E::typeFields(t, {"", "", "", "CT"});
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΣΥΣΚΕΥΑΣΙΕΣ ΕΙΔΟΥΣ")) << t.screen();

    // Unstored: Esc asks, and "no" keeps the form.
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(question)) << t.screen();
    t.text("O");
    ASSERT_TRUE(t.waitGone(question)) << t.screen();
    EXPECT_EQ(TESTS::readFile(dism), first) << "nothing stored yet";

    // F4 stores it, and Esc then asks nothing.
    t.keys("F4");
    EXPECT_NE(DEMOE2E::fileOnce(dism, [&](const std::string& s) { return s != first; }), first) << "stored";
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    EXPECT_EQ(t.screen().find(question), std::string::npos) << t.screen();
    const BOD::MOT goods = goodsOf("200");
    EXPECT_EQ(goods.AP, "CT");
    EXPECT_EQ(goods.AK, "PALLETS");

    // Opened again: row 2 reads "CT PALLETS", and leaving untouched asks nothing.
    ASSERT_TRUE(open200(t)) << t.screen();
    ASSERT_TRUE(packagesOfBox68(t)) << t.screen();
    const std::string shown = t.screen();
    std::string row2;
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);)
        if (line.find("PALLETS") != std::string::npos) row2 = line;
    EXPECT_NE(row2.find("CT "), std::string::npos) << shown;
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΣΥΣΚΕΥΑΣΙΕΣ ΕΙΔΟΥΣ")) << t.screen();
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

// Declaration 101 stored, its box 1 emptied and F4: the store is refused with why on row 23. The
// clerk, typing on, gives the number again and Enter: every key lands, the number stays 101 and
// nothing asks to renumber; the stored declaration is as it was.
TEST(DeclarationEndToEnd, TheKeysTypedOnAfterARefusedStoreLandWhole) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    auto companies = INSTALL::demoCompanies();
    INSTALL::makeInstallation(work.path(), "DATABASE", companies, KORVEX_MSK);
    const std::string dism = work.file("DATABASE/ARXEIO0/DISM.DAT");

    TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(companies[0][0])) << t.screen();
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΕΙΣΑΓΩΓΗΣ")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.text("101");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    t.text("IM");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
    t.keys("F4");
    for (int i = 0; i < 100 && TESTS::readFile(dism).empty(); ++i) usleep(50000);
    const std::string stored = TESTS::readFile(dism);
    ASSERT_FALSE(stored.empty()) << "stored";
    t.keys("Up");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    t.keys("Up");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    // Typed on without waiting for the refusal.
    t.keys("C-y");
    t.keys("F4");
    t.text("101");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    const std::string s = t.screen();
    EXPECT_EQ(s.find("ΝΑ ΑΛΛΑΞΕΙ"), std::string::npos) << s;
    EXPECT_EQ(s.find("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), std::string::npos) << s;
    EXPECT_NE(s.find("101"), std::string::npos) << s;
    EXPECT_EQ(TESTS::readFile(dism), stored);
    t.keys("Escape");  // the form as stored: no question
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    EXPECT_EQ(TESTS::readFile(dism), stored);
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(companies[0][0])) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
}

}  // namespace
