// The company installer (mkcompany) from outside, with the real program in a terminal: on a folder
// that is not there it lays out a working installation whose one company opens, stores a
// declaration and is found sound by the store checker; added to the demo the company is the third
// of the choice, its files those of the demo's second company without its customers, and its
// journals have an identity of their own; an existing company folder, a folder that is no
// installation and a name the program cannot hold are refused, naming what is wrong, and nothing
// changes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/tmux.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

const std::string NEW_NAME = "ΝΕΑ ΕΚΤΕΛΩΝΙΣΤΙΚΗ Ε.Π.Ε.";

// mkcompany FOLDER NAME: its exit code and what it printed.
std::pair<int, std::string> mkcompany(const std::string& folder, const std::string& name) {
    const std::string out = folder + ".mkcompany.out";
    const int rc = std::system((std::string(KORVEX_MKCOMPANY) + " '" + folder + "' '" + name + "' > '" + out + "' 2>&1").c_str());
    const std::string said = TESTS::readFile(out);
    fs::remove(out);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, said};
}

std::pair<int, std::string> checker(const std::string& dir) {
    const std::string out = dir + ".checker.out";
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " --strict " + dir + " > " + out + " 2>&1").c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, TESTS::readFile(out)};
}

// Every file and folder under dir: relative path to bytes ("<folder>" for a folder).
std::map<std::string, std::string> tree(const std::string& dir) {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        t[rel] = e.is_directory() ? "<folder>" : TESTS::readFile(e.path().string());
    }
    return t;
}

// The count file beside journal NAME ("DJOURNAL") of company folder dir.
std::optional<PLAT::JournalCount> countOf(const std::string& dir, const std::string& name) {
    return PLAT::decodeJournalCount(TESTS::readFile(dir + "/" + name + ".SEQ"));
}

// In the program started in work: the company at position `downs` of the choice (named NAME), a
// new import declaration NUMBER typed and stored with F4 (its record file DISM.DAT in dir grows),
// and the program ended.
void storeDeclaration(const std::string& work, int downs, const std::string& name, const std::string& dir,
                      const std::string& number) {
    TESTS::Tmux t(work, std::string(KORVEX_BIN) + " 1");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    ASSERT_TRUE(t.waitFor(std::to_string(downs + 1) + ". " + name)) << t.screen();
    for (int i = 0; i < downs; ++i) t.keys("Down");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
    EXPECT_EQ(t.line(1).rfind(name, 0), 0u) << t.screen();
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΕΙΣΑΓΩΓΗΣ")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.text(number);
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    t.text("IM");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
    t.text("A4");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   4")) << t.screen();
    const std::string dism = dir + "/DISM.DAT";
    t.keys("F4");
    for (int i = 0; i < 100 && TESTS::readFile(dism).empty(); ++i) usleep(50000);
    EXPECT_FALSE(TESTS::readFile(dism).empty()) << "stored\n" << t.screen();
    t.keys("Escape");  // stored: no question
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0) << t.screen();
}

TEST(MkcompanyEndToEnd, AFreshFolderBecomesAnInstallationWhoseCompanyStoresSoundly) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    const std::string inst = work.file("agency");
    const auto [rc, said] = mkcompany(inst, NEW_NAME);
    ASSERT_EQ(rc, 0) << said;
    const std::string dir = inst + "/DATABASE/ARXEIO0";
    EXPECT_NE(said.find(dir), std::string::npos) << said;
    // The working folder as the demo's, without the demo's companies.
    for (const char* f : {"KORVEX.MSK", "DATABASE.TXT", "TELONIA.TXT", "partim4.INI", "CC315A.TXT", "TARIC/FPA87.TXT"})
        EXPECT_TRUE(fs::is_regular_file(inst + "/" + f)) << f;
    for (const char* d : {"ETC", "drives/c/XML", "drives/c/jicis"}) EXPECT_TRUE(fs::is_directory(inst + "/" + d)) << d;
    EXPECT_FALSE(fs::exists(inst + "/DATABASE/ARXEIO1"));
    EXPECT_EQ(TESTS::readFile(dir + "/HDD.DAT"), std::string(2, '\0')) << "the export counter";
    EXPECT_EQ(TESTS::readFile(dir + "/MF.DAT"), "") << "no customers";
    EXPECT_EQ(TESTS::readFile(dir + "/DISM.DAT"), "") << "no declarations";
    const auto before = countOf(dir, "DJOURNAL");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->storeCount, 0u);

    storeDeclaration(inst, 0, NEW_NAME, dir, "500");
    // The count file was taken as a folder with no store yet: its identity kept, one store counted.
    const auto after = countOf(dir, "DJOURNAL");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->folderId, before->folderId);
    EXPECT_EQ(after->storeCount, 1u);
    const auto [crc, out] = checker(dir);
    EXPECT_EQ(crc, 0) << out;
}

TEST(MkcompanyEndToEnd, AddedToTheDemoItIsTheThirdCompanyWithJournalsOfItsOwn) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const auto [rc, said] = mkcompany(work.path(), NEW_NAME);
    ASSERT_EQ(rc, 0) << said;
    const std::string dir = work.file("DATABASE/ARXEIO2");
    EXPECT_NE(said.find("company 3"), std::string::npos) << said;

    // Every file as the demo's second company was laid out, less its customers, and the count files.
    const auto mine = TESTS::folderFiles(dir), second = TESTS::folderFiles(work.file("DATABASE/ARXEIO1"));
    auto customers = [](const std::string& f) {
        const std::string s = f[0] == 'X' ? f.substr(1) : f;
        return s == "MF.DAT" || s == "HF.DAT" || s == "PD.DAT" || s == "IF.DAT" || s == "PN.DAT";
    };
    for (const auto& [f, bytes] : second) {
        if (customers(f)) continue;
        ASSERT_TRUE(mine.count(f)) << f;
        EXPECT_TRUE(mine.at(f) == bytes) << f;
    }
    for (const auto& [f, bytes] : mine)
        EXPECT_TRUE(second.count(f) || (f.size() > 4 && f.compare(f.size() - 4, 4, ".SEQ") == 0)) << f;
    EXPECT_EQ(TESTS::readFile(dir + "/MF.DAT"), "");

    // The first company's journal draws its identity at its first store; the third had its own.
    storeDeclaration(work.path(), 0, INSTALL::demoCompanies()[0][0], work.file("DATABASE/ARXEIO0"), "700");
    storeDeclaration(work.path(), 2, NEW_NAME, dir, "700");
    const auto first = countOf(work.file("DATABASE/ARXEIO0"), "DJOURNAL"), third = countOf(dir, "DJOURNAL");
    ASSERT_TRUE(first && third);
    EXPECT_NE(first->folderId, third->folderId);
    EXPECT_EQ(third->storeCount, 1u);
    for (const char* j : {"TJOURNAL", "AJOURNAL"}) {
        const auto c = countOf(dir, j);
        ASSERT_TRUE(c) << j;
        EXPECT_NE(c->folderId, third->folderId) << j << ": each journal its own";
        EXPECT_EQ(c->storeCount, 0u) << j;
    }
    // Another company added to another copy never shares it.
    TESTS::TempWorkDir other;
    ASSERT_TRUE(DEMOE2E::layOutDemo(other));
    ASSERT_EQ(mkcompany(other.path(), NEW_NAME).first, 0);
    EXPECT_NE(countOf(other.file("DATABASE/ARXEIO2"), "DJOURNAL")->folderId, third->folderId);
    const auto [crc, out] = checker(dir);
    EXPECT_EQ(crc, 0) << out;
}

TEST(MkcompanyEndToEnd, WhatItCannotInstallIsRefusedNamedAndNothingChanges) {
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string notInstalled = work.file("papers");
    fs::create_directories(notInstalled);
    TESTS::writeFile(notInstalled + "/LETTER.TXT", "x");
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string folder, name, told;
    };
    const Case cases[] = {
        {"the third company's folder exists", [&] { fs::create_directories(work.file("DATABASE/arxeio2/OLD")); },
         work.path(), NEW_NAME, work.file("DATABASE/arxeio2") + " (nothing was changed)"},
        {"the folder holds files but no company list", [] {}, notInstalled, NEW_NAME, "no company list"},
        {"a name longer than the list holds", [] {}, work.path(), std::string(41, 'A'), "longer than 40 characters"},
        {"a name the code page lacks", [] {}, work.path(), "ΕΤΑΙΡΕΙΑ €", "cannot show"},
        {"a blank name", [] {}, work.path(), "  ", "empty"},
    };
    for (const Case& c : cases) {
        c.prepare();
        const auto was = tree(work.path());
        const auto [rc, said] = mkcompany(c.folder, c.name);
        EXPECT_EQ(rc, 1) << c.what << ": " << said;
        EXPECT_NE(said.find(c.told), std::string::npos) << c.what << ": " << said;
        EXPECT_TRUE(tree(work.path()) == was) << c.what;
    }
}

}  // namespace
