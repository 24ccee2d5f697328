// The company installer (mkcompany) from outside, with the real program in a terminal: on a folder
// that is not there it lays out a working installation whose one company opens, stores a
// declaration and is found sound by the store checker; added to the demo the company is the third
// of the choice, its files those of the demo's second company without its customers, and its
// journals have an identity of their own; an existing company folder, a folder that is no
// installation and a name or line the program cannot hold (a control character among them) are
// refused, naming what is wrong, and nothing changes. A set-up stopped part-way (by a file-size
// limit) is finished by the same command again, as if made in one go; the company's lines given
// as options stand in "KORVEX.INI" in code page 737.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/tmux.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

const std::string NEW_NAME = "ΝΕΑ ΕΚΤΕΛΩΝΙΣΤΙΚΗ Ε.Π.Ε.";

// mkcompany OPTIONS FOLDER NAME (each option and value quoted as it is), under a file-size limit of
// `blocks` blocks of 512 bytes when not 0: its exit code (-1 when it was stopped by a signal) and
// what it printed.
std::pair<int, std::string> mkcompany(const std::string& folder, const std::string& name,
                                      const std::vector<std::string>& options = {}, int blocks = 0) {
    const std::string out = folder + ".mkcompany.out";
    std::string cmd = std::string("exec ") + KORVEX_MKCOMPANY;
    for (const std::string& o : options) cmd += " '" + o + "'";
    cmd += " '" + folder + "' '" + name + "'";
    if (blocks > 0) cmd = "sh -c \"ulimit -c 0; ulimit -f " + std::to_string(blocks) + "; " + cmd + "\"";
    const int rc = std::system((cmd + " > '" + out + "' 2>&1").c_str());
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
        std::string folder, name;
        std::vector<std::string> options;
        std::string told;
    };
    const Case cases[] = {
        {"the third company's folder exists", [&] { fs::create_directories(work.file("DATABASE/arxeio2/OLD")); },
         work.path(), NEW_NAME, {}, work.file("DATABASE/arxeio2") + " (nothing was changed)"},
        {"the folder holds files but no company list", [] {}, notInstalled, NEW_NAME, {}, "no company list"},
        {"a name longer than the list holds", [] {}, work.path(), std::string(41, 'A'), {}, "longer than 40 characters"},
        {"a name the code page lacks", [] {}, work.path(), "ΕΤΑΙΡΕΙΑ €", {}, "cannot show"},
        {"a blank name", [] {}, work.path(), "  ", {}, "empty"},
        // A line break would put lines of its own into the company list.
        {"a name with a line break", [] {}, work.path(), "ΑΛΦΑ\r\nCOMPANIES=9", {}, "the name holds the control character CR"},
        {"a name with a line feed", [] {}, work.path(), "ΑΛΦΑ\nCOMPANIES=9", {}, "the name holds the control character LF"},
        {"a name with a tab", [] {}, work.path(), "ΑΛΦΑ\tΒΗΤΑ", {}, "the name holds the control character TAB"},
        {"a name with an escape", [] {}, work.path(), "ΑΛΦΑ\x1b[2J", {}, "the name holds the control character ESC"},
        {"a name with DEL", [] {}, work.path(), "ΑΛΦΑ\x7f", {}, "the name holds the control character DEL"},
        {"a name with another control character", [] {}, work.path(), "ΑΛΦΑ\x01", {}, "the name holds the control character 0x01 at byte 9"},
        {"a line with a line break", [] {}, work.path(), NEW_NAME, {"--line3", "ΟΔΟΣ 1\r\nTOWN=X"}, "--line3 holds the control character CR"},
        {"a tax number with a tab", [] {}, work.path(), NEW_NAME, {"--afm=099999999\t"}, "--afm holds the control character TAB"},
        {"a town the code page lacks", [] {}, work.path(), NEW_NAME, {"--town", "ΠΕΙΡΑΙΑΣ €"}, "--town \"ΠΕΙΡΑΙΑΣ €\" holds a character the program cannot show"},
        {"a line longer than the list holds", [] {}, work.path(), NEW_NAME, {"--line9", std::string(41, 'B')}, "--line9"},
    };
    for (const Case& c : cases) {
        c.prepare();
        const auto was = tree(work.path());
        const auto [rc, said] = mkcompany(c.folder, c.name, c.options);
        EXPECT_EQ(rc, 1) << c.what << ": " << said;
        EXPECT_NE(said.find(c.told), std::string::npos) << c.what << ": " << said;
        EXPECT_TRUE(tree(work.path()) == was) << c.what;
    }
    // An option it does not know, or one without its text: the usage, nothing changed.
    const auto was = tree(work.path());
    for (const std::vector<std::string>& o : {std::vector<std::string>{"--line1", "X"}, std::vector<std::string>{"--addres", "X"},
                                              std::vector<std::string>{"--town"}}) {
        const auto [rc, said] = mkcompany(work.path(), NEW_NAME, o);
        EXPECT_EQ(rc, 2) << o[0] << ": " << said;
        EXPECT_NE(said.find("usage: mkcompany"), std::string::npos) << said;
    }
    EXPECT_TRUE(tree(work.path()) == was);
}

// The files of a working folder made by mkcompany, the count files' identities (drawn at random)
// left out.
std::map<std::string, std::string> made(const std::string& folder) {
    auto t = tree(folder);
    for (auto& [f, bytes] : t)
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".SEQ") == 0) bytes = "(count file)";
    return t;
}

// A set-up stopped by a file-size limit (on a fresh folder in the mask file's write or in the
// company folder's, on an installation in the company folder's), then the same command again: the
// folder as one run without a stop leaves it, and the company list names the company only once.
TEST(MkcompanyEndToEnd, ASetUpStoppedPartWayIsFinishedByTheSameCommandAgain) {
    TESTS::TempWorkDir work;
    const std::string second = "ΔΕΥΤΕΡΗ ΕΤΑΙΡΕΙΑ";
    // Made in one go, to compare with.
    const std::string whole = work.file("whole");
    ASSERT_EQ(mkcompany(whole, NEW_NAME).first, 0);
    const auto oneCompany = made(whole);
    ASSERT_EQ(mkcompany(whole, second).first, 0);
    const auto twoCompanies = made(whole);

    struct Case {
        const char* what;
        bool installed;  // the first company made before the stopped run
        int blocks;
    };
    for (const Case c : {Case{"a fresh folder, stopped in the mask file", false, 150},
                         Case{"a fresh folder, stopped in the company folder", false, 1000},
                         Case{"an installation, stopped in the company folder", true, 150}}) {
        SCOPED_TRACE(c.what);
        const std::string inst = work.file(c.installed ? "agency-added" : "agency-" + std::to_string(c.blocks));
        if (c.installed) {
            ASSERT_EQ(mkcompany(inst, NEW_NAME).first, 0);
        }
        const std::string name = c.installed ? second : NEW_NAME;
        const std::string ini = inst + "/DATABASE/KORVEX.INI";
        const std::string listBefore = c.installed ? TESTS::readFile(ini) : "";
        const auto [stoppedRc, stoppedSaid] = mkcompany(inst, name, {}, c.blocks);
        ASSERT_NE(stoppedRc, 0) << stoppedSaid;
        EXPECT_EQ(c.installed || TESTS::exists(ini) ? TESTS::readFile(ini) : "", listBefore) << "the list as it was";
        ASSERT_TRUE(TESTS::exists(inst + "/MKCOMPANY.RUN")) << "the set-up in progress is marked";

        const auto [rc, said] = mkcompany(inst, name);
        ASSERT_EQ(rc, 0) << said;
        EXPECT_NE(said.find("finishing the set-up of company " + std::string(c.installed ? "2" : "1")), std::string::npos)
            << said;
        EXPECT_TRUE(made(inst) == (c.installed ? twoCompanies : oneCompany)) << "as made in one go";
        const auto [crc, out] = checker(inst + (c.installed ? "/DATABASE/ARXEIO1" : "/DATABASE/ARXEIO0"));
        EXPECT_EQ(crc, 0) << out;
        // Once finished, the same command adds the next company.
        const auto [nextRc, nextSaid] = mkcompany(inst, "ΤΡΙΤΗ");
        EXPECT_EQ(nextRc, 0) << nextSaid;
        EXPECT_NE(nextSaid.find(c.installed ? "company 3" : "company 2"), std::string::npos) << nextSaid;
    }
    // Stopped in the write of the mark itself: its temporary file alone is no mark, and the folder
    // is a fresh one.
    const std::string inMark = work.file("agency-mark");
    fs::create_directories(inMark);
    TESTS::writeFile(inMark + "/.MKCOMPANY.RUN.a1B2c3", "ARXEIO0\r\n");
    const auto [rc, said] = mkcompany(inMark, NEW_NAME);
    ASSERT_EQ(rc, 0) << said;
    EXPECT_TRUE(made(inMark) == oneCompany);
}

// The company's lines given as options: "KORVEX.INI" holds them, in code page 737, at their keys.
TEST(MkcompanyEndToEnd, TheCompanysLinesGivenAsOptionsStandInTheListInCodePage737) {
    TESTS::TempWorkDir work;
    const std::string inst = work.file("agency");
    const auto [rc, said] = mkcompany(inst, "ΑΒΓ Ο.Ε.",
                                      {"--line3", "ΟΔΟΣ ΔΕΛΤΑ 12", "--afm=Α.Φ.Μ.: 099999999 Δ.Ο.Υ. ΠΕΙΡΑΙΑ", "--town",
                                       "ΠΕΙΡΑΙΑΣ", "--line6", "1234", "--line2", "Customs brokers"});
    ASSERT_EQ(rc, 0) << said;
    // The bytes of code page 737: Α 80, Β 81, Γ 82, Δ 83, Ε 84, Ι 88, Λ 8A, Μ 8B, Ο 8E, Π 8F, Ρ 90,
    // Σ 91, Τ 92, Υ 93, Φ 94.
    const std::string expected =
        "COMPANIES=1\r\n"
        "NAME=\x80\x81\x82 \x8e.\x84.\r\n"
        "LINE2=Customs brokers\r\n"
        "LINE3=\x8e\x83\x8e\x91 \x83\x84\x8a\x92\x80 12\r\n"
        "LINE4=\r\n"
        "AFM=\x80.\x94.\x8b.: 099999999 \x83.\x8e.\x93. \x8f\x84\x88\x90\x80\x88\x80\r\n"
        "LINE6=1234\r\n"
        "TOWN=\x8f\x84\x88\x90\x80\x88\x80\x91\r\n"
        "LINE8=\r\n"
        "LINE9=\r\n";
    EXPECT_EQ(TESTS::readFile(inst + "/DATABASE/KORVEX.INI"), expected);
}

}  // namespace
