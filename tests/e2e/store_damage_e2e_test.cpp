// The real program in a terminal on the demo with stored declarations, their record files damaged
// from outside: "DISM.DAT" or "BISM.DAT" cut shorter than the last store left it refuses the store
// of a new declaration or item naming the file as cut, with every store file as it was and the store
// checker naming the short file; an index entry that names another declaration's record opens as
// damaged, never as that declaration, and F5 on it frees none of its bytes; an item whose record
// lies beyond a cut "BISM.DAT" is told in Greek within row 23; a renumbering onto a number whose
// entry names another declaration's record is refused before the clerk is asked to replace it;
// "DISI.DAT" put back from the demo's older copy after 1500 was stored is told at the company
// choice, and F4 on 1500 stores no second 1500; "DISG.DAT" (the store counts) deleted after 1500 is
// told and made again at the company choice, and 1501 and 1502 are stored.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <tuple>

#include "e2e/demo_e2e.h"
#include "platform/codec.h"
#include "platform/files.h"

namespace {

const char* const STORE_FILES[] = {"DISM.DAT", "DISD.DAT", "DISI.DAT", "DISN.DAT", "DISH.DAT",
                                   "DIPE.DAT", "BISM.DAT", "BISD.DAT", "BISI.DAT", "BISN.DAT"};

std::map<std::string, std::string> storeFiles(const std::string& dir) {
    std::map<std::string, std::string> m;
    for (const char* f : STORE_FILES) m[f] = TESTS::readFile(dir + "/" + f);
    return m;
}

// The store checker on the folder: its exit code and what it printed.
std::pair<int, std::string> checker(const std::string& dir) {
    const std::string out = dir + "/../checker.out";
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " " + dir + " > " + out + " 2>&1").c_str());
    return {WEXITSTATUS(rc), TESTS::readFile(out)};
}

// Item SHEET/ITEM of declaration NUMBER with TEXT in box 4, stored by this process (the demo's
// import form is loaded by storeDeclaration).
bool storeItem(const std::string& number, const std::string& sheet, const std::string& item, const std::string& text) {
    for (int b = 1; b <= BOD::SHEET_BOXES; ++b) BOD::BOS(BOD::BIS, BOD::GB, b, "");
    BOD::AYB = BOD::MOT{};
    BOD::BOS(BOD::BIS, BOD::GB, 1, sheet);
    BOD::BOS(BOD::BIS, BOD::GB, 3, item);
    BOD::BOS(BOD::BIS, BOD::GB, 4, text);
    BOD::BOS(BOD::BIS, BOD::GB, 10, number);
    BOD::BM = UMAS::LEJU(number + sheet + item, 14);
    BOD::BOB = false;
    return EKDO::KATB().stored;
}

// From the list of import declarations: a declaration opened by its number (box 1 left).
void openNumber(TESTS::Tmux& t, const std::string& number) {
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.text(number);
    t.keys("Enter");
}

// From the program's start: the first company chosen past the notice of its company choice that
// shows TOLD (the box read with Enter), the list of import declarations, and the declaration NUMBER
// opened; the opening tells it again until the next key (Home, which acts in box 2), and the form
// waits on box 2.
void openPastNotices(TESTS::Tmux& t, const std::string& told, const std::string& number) {
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(told)) << t.screen();
    EXPECT_NE(t.screen().find("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΔΙΑΣΑΦΗΣΕΩΝ"), std::string::npos) << t.screen();
    t.keys("Enter");  // the box read
    ASSERT_TRUE(t.waitGone(told)) << t.screen();
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΕΙΣΑΓΩΓΗΣ")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.text(number);
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(told)) << t.screen();
    t.keys("Home");
    ASSERT_TRUE(t.waitGone(told)) << t.screen();
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
}

void endFromForm(TESTS::Tmux& t) {
    for (int i = 0; i < 6 && !t.waitFor("4.30", 300); ++i) {
        t.keys("Escape");
        if (t.waitFor("(Ν/Ο)", 300)) t.text("N");
    }
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
}

}  // namespace

// 777 bytes appended to "DISH.DAT" (the day chains), which no store leaves (not a whole number of
// nodes): the checker names it, the company choice tells it, and the store of a new declaration is
// refused naming it with every store file as it was; the bytes taken off again, the checker finds
// the folder sound and the store is made.
TEST(StoreDamageEndToEnd, BytesAppendedToAChainFileAreToldRefusedAndNamedByTheChecker) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "1500", "020126", {{12, "GOODS OF 1500"}}));
    const std::string dish = TESTS::readFile(dir + "/DISH.DAT");
    TESTS::writeFile(dir + "/DISH.DAT", dish + std::string(777, 'x'));
    const auto grown = storeFiles(dir);

    auto [rc, out] = checker(dir);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("ERROR: DISH.DAT: "), std::string::npos) << out;
    {
        TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
        openPastNotices(t, "DISH.DAT: " + std::to_string(dish.size() + 777) + " bytes, όχι πολλαπλάσιο του 6", "3001");
        t.text("IM");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
        t.keys("F4");
        ASSERT_TRUE(t.waitFor("ΤΟ ΑΡΧΕΙΟ DISH.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ")) << t.screen();
        EXPECT_EQ(storeFiles(dir), grown);
        endFromForm(t);
    }
    EXPECT_EQ(storeFiles(dir), grown);

    TESTS::writeFile(dir + "/DISH.DAT", dish);
    std::tie(rc, out) = checker(dir);
    EXPECT_EQ(rc, 0) << out;
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "3001", "020126", {{12, "GOODS OF 3001"}}));
}

TEST(StoreDamageEndToEnd, ACutDeclarationFileRefusesTheStoreAndARecordOfAnotherNumberIsNeverShown) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    // 2001 undated: its entry is the only thing naming its record.
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "2001", "", {{12, "GOODS OF 2001"}}));
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "1500", "020126", {{12, "GOODS OF 1500"}}));
    const auto sound = storeFiles(dir);

    // "DISM.DAT" cut to nothing: the new declaration 3001 is refused naming the file.
    TESTS::writeFile(dir + "/DISM.DAT", "");
    const auto cut = storeFiles(dir);
    {
        TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
        // Told at the company choice, as the invoices' files are.
        openPastNotices(t, "DISM.DAT: κόπηκε σε 0 bytes", "3001");
        t.text("IM");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
        t.keys("F4");
        ASSERT_TRUE(t.waitFor("ΤΟ ΑΡΧΕΙΟ DISM.DAT ΕΧΕΙ ΚΟΠΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ")) << t.screen();
        EXPECT_EQ(storeFiles(dir), cut);
        endFromForm(t);
    }
    EXPECT_EQ(storeFiles(dir), cut);
    auto [rc, out] = checker(dir);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("DISM.DAT: 0 bytes, shorter than what is named"), std::string::npos) << out;

    // The files whole, 3001 stored; then 2001's index entry damaged to name 3001's record.
    for (const auto& [f, b] : sound) TESTS::writeFile(dir + "/" + f, b);
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "3001", "010126", {{12, "GOODS OF 3001"}}));
    const STORE::Found of3001 = STORE::find(dir + "/", STORE::DECL, "3001");
    const STORE::Found of2001 = STORE::find(dir + "/", STORE::DECL, "2001");
    ASSERT_TRUE(of3001.found && of2001.found);
    {
        uint8_t b[4];
        PLAT::putL(b, of3001.pos);
        PLAT::File i(dir + "/DISI.DAT", PLAT::File::READWRITE);
        i.writeAt(int64_t(of2001.slot) * 17, b, 4);
    }
    const std::string dism = TESTS::readFile(dir + "/DISM.DAT"), disd = TESTS::readFile(dir + "/DISD.DAT");
    {
        TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
        ASSERT_TRUE(DEMOE2E::newDeclaration(t, "1", "ΕΙΣΑΓΩΓΗΣ", "2001")) << t.screen();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("ΚΑΤΕΣΤΡΑΜΜΕΝΗ ΣΤΟ ΑΡΧΕΙΟ DISM.DAT")) << t.screen();
        EXPECT_EQ(t.screen().find("GOODS OF 3001"), std::string::npos) << t.screen();
        t.keys("Home");  // clears the message (and acts: the cursor to the start of box 2)
        ASSERT_TRUE(t.waitGone("ΚΑΤΕΣΤΡΑΜΜΕΝΗ")) << t.screen();
        EXPECT_EQ(t.screen().find("GOODS OF 3001"), std::string::npos) << t.screen();
        // F5: the damaged 2001 deleted; 3001's bytes are not freed, its day-chain node is kept.
        t.keys("F5");
        ASSERT_TRUE(t.waitFor("(Ν/Ο)")) << t.screen();
        t.text("N");
        ASSERT_TRUE(t.waitGone("(Ν/Ο)")) << t.screen();
        for (int i = 0; i < 100 && STORE::find(dir + "/", STORE::DECL, "2001").found; ++i) usleep(50000);
        EXPECT_FALSE(STORE::find(dir + "/", STORE::DECL, "2001").found);
        EXPECT_EQ(TESTS::readFile(dir + "/DISD.DAT"), disd);
        EXPECT_EQ(TESTS::readFile(dir + "/DISM.DAT"), dism);
        // 3001 opens as itself.
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
        openNumber(t, "3001");
        ASSERT_TRUE(t.waitFor("GOODS OF 3001")) << t.screen();
        endFromForm(t);
    }
    auto [rc2, out2] = checker(dir);
    EXPECT_EQ(rc2, 0) << out2;
    EXPECT_EQ(out2.find("not in its day chain"), std::string::npos) << out2;
}

// 2001's index entry damaged to name 1500's record: 1500 renumbered to 2001 is refused naming the
// index before the clerk is asked to replace 2001, and no store file nor 2001's side file changes.
TEST(StoreDamageEndToEnd, ARenumberingOntoAnEntryLeadingToAnotherRecordIsRefused) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "2001", "010126", {{12, "GOODS OF 2001"}}));
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "1500", "020126", {{12, "GOODS OF 1500"}}));
    TESTS::writeFile(dir + "/2001.T44", "ROWS OF 2001");
    const STORE::Found of1500 = STORE::find(dir + "/", STORE::DECL, "1500");
    const STORE::Found of2001 = STORE::find(dir + "/", STORE::DECL, "2001");
    ASSERT_TRUE(of1500.found && of2001.found);
    {
        uint8_t b[4];
        PLAT::putL(b, of1500.pos);
        PLAT::File i(dir + "/DISI.DAT", PLAT::File::READWRITE);
        i.writeAt(int64_t(of2001.slot) * 17, b, 4);
    }
    const auto before = storeFiles(dir);
    {
        TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
        ASSERT_TRUE(DEMOE2E::newDeclaration(t, "1", "ΕΙΣΑΓΩΓΗΣ", "1500")) << t.screen();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("GOODS OF 1500")) << t.screen();
        ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
        t.keys("Up");
        ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
        t.keys("C-y");
        t.text("2001");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("ΝΑ ΑΛΛΑΞΕΙ Ο ΑΡΙΘΜΟΣ (Ν/Ο)")) << t.screen();
        t.text("Ν");
        ASSERT_TRUE(t.waitFor("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΑΝΤΙΚΑΤΑΣΤΑΘΗΚΕ")) << t.screen();
        EXPECT_EQ(t.screen().find("ΥΠΑΡΧΕΙ ΗΔΗ"), std::string::npos) << t.screen();
        t.keys("Home");  // clears the message (and acts: the cursor to the start of box 1)
        ASSERT_TRUE(t.waitGone("ΑΝΤΙΚΑΤΑΣΤΑΘΗΚΕ")) << t.screen();
        EXPECT_NE(t.screen().find("GOODS OF 1500"), std::string::npos) << "the form stays 1500\n" << t.screen();
        endFromForm(t);
    }
    EXPECT_EQ(storeFiles(dir), before);
    EXPECT_EQ(TESTS::readFile(dir + "/2001.T44"), "ROWS OF 2001");
    EXPECT_TRUE(STORE::find(dir + "/", STORE::DECL, "1500").found);
}

TEST(StoreDamageEndToEnd, ACutSheetFileRefusesTheStoreOfAnItem) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "2001", "010126", {{16, "02"}, {18, "3"}, {12, "GOODS OF 2001"}}));
    ASSERT_TRUE(storeItem("2001", "02", "02", "ITEM OF 2001"));
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "1001", "010126", {{16, "02"}, {18, "3"}, {12, "GOODS OF 1001"}}));
    TESTS::writeFile(dir + "/BISM.DAT", "");
    const auto cut = storeFiles(dir);
    {
        TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
        openPastNotices(t, "BISM.DAT: κόπηκε σε 0 bytes", "1001");
        t.keys("F6");
        ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
        t.text("02");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
        t.text("02");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   4")) << t.screen();
        t.text("ITEM OF 1001");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   5")) << t.screen();
        t.keys("F4");
        ASSERT_TRUE(t.waitFor("ΤΟ ΑΡΧΕΙΟ BISM.DAT ΕΧΕΙ ΚΟΠΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ")) << t.screen();
        EXPECT_EQ(storeFiles(dir), cut);
        endFromForm(t);
    }
    EXPECT_EQ(storeFiles(dir), cut);
    auto [rc, out] = checker(dir);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("BISM.DAT: 0 bytes, shorter than what is named"), std::string::npos) << out;
}

// An item whose record lies beyond the end of a cut "BISM.DAT": opening it tells the clerk in Greek,
// whole within row 23; the checker's own words (English) are left to dstchk, which names the file.
TEST(StoreDamageEndToEnd, ADamagedItemIsToldInGreekWithinItsRow) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "2001", "010126", {{16, "02"}, {18, "3"}, {12, "GOODS OF 2001"}}));
    ASSERT_TRUE(storeItem("2001", "02", "02", "ITEM OF 2001"));
    TESTS::writeFile(dir + "/BISM.DAT", "");
    {
        TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
        openPastNotices(t, "BISM.DAT: κόπηκε σε 0 bytes", "2001");
        ASSERT_TRUE(t.waitFor("GOODS OF 2001")) << t.screen();
        t.keys("F6");
        ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
        t.text("02");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
        t.text("02");
        t.keys("Enter");
        const std::string told = "ΤΟ ΕΙΔΟΣ ΕΙΝΑΙ ΚΑΤΕΣΤΡΑΜΜΕΝΟ ΣΤΟ ΑΡΧΕΙΟ BISM.DAT (έλεγχος: dstchk)";
        ASSERT_TRUE(t.waitForLine(23, told)) << t.screen();
        const std::string row = t.line(23);
        EXPECT_EQ(row.find_first_not_of(' ', row.find(told) + told.size()), std::string::npos) << row;
        for (const char* english : {"area", "beyond", "file", "damaged"})
            EXPECT_EQ(row.find(english), std::string::npos) << row;
        t.keys("Home");  // clears the message (and acts: the cursor to the start of its box)
        ASSERT_TRUE(t.waitGone("ΚΑΤΕΣΤΡΑΜΜΕΝΟ")) << t.screen();
        endFromForm(t);
    }
    auto [rc, out] = checker(dir);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("BISM.DAT"), std::string::npos) << out;
}

// The demo's "DISI.DAT" put back over the index that names 1500, stored since: the company choice
// tells it naming the file before anything is stored; F4 on the form 1500 opens as (the index no
// more names it) is refused naming the file, and no second 1500 reaches "DISM.DAT"; the checker
// says ERROR. The newer index back, 1500 is stored again as itself.
TEST(StoreDamageEndToEnd, AnIndexPutBackFromAnOlderCopyIsToldAndStoresNoSecondDeclaration) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string older = TESTS::readFile(dir + "/DISI.DAT");
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "1500", "020126", {{12, "GOODS OF 1500"}}));
    const std::string newer = TESTS::readFile(dir + "/DISI.DAT");
    ASSERT_NE(older, newer);
    ASSERT_EQ(older.size(), newer.size());
    TESTS::writeFile(dir + "/DISI.DAT", older);
    const auto restored = storeFiles(dir);
    {
        TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
        ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ")) << t.screen();
        EXPECT_NE(t.screen().find("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΔΙΑΣΑΦΗΣΕΩΝ - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ"), std::string::npos)
            << t.screen();
        t.keys("Enter");  // the box read
        ASSERT_TRUE(t.waitGone("ΠΑΛΑΙΟΤΕΡΟ")) << t.screen();
        t.text("1");
        ASSERT_TRUE(t.waitFor("ΕΙΣΑΓΩΓΗΣ")) << t.screen();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
        t.text("1500");
        t.keys("Enter");
        // The opening tells it again, until the next key (Home, which acts in box 2).
        ASSERT_TRUE(t.waitFor("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ")) << t.screen();
        t.keys("Home");
        ASSERT_TRUE(t.waitGone("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ")) << t.screen();
        ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
        t.text("IM");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
        t.keys("F4");
        ASSERT_TRUE(t.waitFor("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ")) << t.screen();
        EXPECT_EQ(storeFiles(dir), restored);
        endFromForm(t);
    }
    EXPECT_EQ(storeFiles(dir), restored) << "a second 1500 stored";
    auto [rc, out] = checker(dir);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("ERROR: DISI.DAT: older than the last store"), std::string::npos) << out;

    TESTS::writeFile(dir + "/DISI.DAT", newer);
    std::tie(rc, out) = checker(dir);
    EXPECT_EQ(rc, 0) << out;
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "1500", "020126", {{12, "GOODS OF 1500 AGAIN"}}));
}

// The demo with declaration 1500 stored and "DISG.DAT" (the store counts) deleted: the company
// choice tells it and makes it again; declarations 1501 and 1502 are stored through the editor,
// and the checker calls the folder sound, before the company choice as after it.
TEST(StoreDamageEndToEnd, LostStoreCountsAreMadeAgainAndTheDeclarationsGoOn) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "1500", "020126", {{12, "GOODS OF 1500"}}));
    ASSERT_TRUE(TESTS::exists(dir + "/DISG.DAT"));
    std::remove((dir + "/DISG.DAT").c_str());
    // The checker, before the company choice: what the program makes again with nothing lost is a
    // warning, not damage.
    {
        const auto [rc, out] = checker(dir);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("warning: DISG.DAT: missing"), std::string::npos) << out;
    }
    const auto storedAs = [&](const std::string& number) {
        for (int i = 0; i < 200 && !STORE::find(dir + "/", STORE::DECL, number).found; ++i) usleep(50000);
        return STORE::find(dir + "/", STORE::DECL, number).found;
    };
    {
        TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
        ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor("ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ")) << t.screen();
        EXPECT_EQ(t.screen().find("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ"), std::string::npos) << t.screen();
        t.keys("Enter");  // the box read
        ASSERT_TRUE(t.waitGone("DISG.DAT")) << t.screen();
        t.text("1");
        ASSERT_TRUE(t.waitFor("ΕΙΣΑΓΩΓΗΣ")) << t.screen();
        for (const char* number : {"1501", "1502"}) {
            SCOPED_TRACE(number);
            openNumber(t, number);
            ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
            t.text("IM");
            t.keys("Enter");
            ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
            t.keys("F4");
            ASSERT_TRUE(storedAs(number)) << t.screen();
            EXPECT_EQ(t.screen().find("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), std::string::npos) << t.screen();
            t.keys("Escape");
            ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
        }
        endFromForm(t);
    }
    EXPECT_TRUE(STORE::find(dir + "/", STORE::DECL, "1500").found);
    auto [rc, out] = checker(dir);
    EXPECT_EQ(rc, 0) << out;
}
