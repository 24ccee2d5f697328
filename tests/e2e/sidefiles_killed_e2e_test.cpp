// The real program on the demo as `make run` lays it out, declaration 2001 stored with its side
// files "2001.T44", "2001.O1" and "2001.02": 2001 opened in the editor and renumbered 2002, the
// program killed (SIGKILL) right after each change the renumbering makes on the disk in turn.
// Started again once, the company choice completes what was stopped; the store checker (dstchk)
// then finds the stores sound and the declaration indexed under one of the two numbers, and the
// side files stand whole under that number and under no other: the next declaration numbered 2001
// inherits nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "e2e/demo_e2e.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

const char* const EXTS[] = {".T44", ".O1", ".02"};

bool storeFile(const std::string& path) {
    const std::string b = path.substr(path.find_last_of('/') + 1);
    return b.rfind("DIS", 0) == 0 || b == "DIPE.DAT" || b.rfind("BIS", 0) == 0;
}
std::map<std::string, std::string> storeFiles(const std::string& dir) {
    std::map<std::string, std::string> f;
    for (const auto& e : fs::directory_iterator(dir))
        if (storeFile(e.path().string())) f[e.path().string()] = TESTS::readFile(e.path().string());
    return f;
}

std::string sideBytes(const std::string& ext) { return "side file " + ext + " of the declaration\r\n"; }

// The store checker's verdict with the expectation that neither number is stored: its exit code
// without expectations, and which of the numbers it finds indexed ("" when none, "both" when both).
struct Verdict {
    int rc = -1;
    std::string out, indexed;
};
Verdict checker(const std::string& dir) {
    Verdict v;
    const std::string out = dir + "/../checker.out", expect = dir + "/../checker.expect";
    int rc = std::system((std::string(KORVEX_DSTCHK) + " --strict " + dir + " > " + out + " 2>&1").c_str());
    v.rc = WEXITSTATUS(rc);
    v.out = TESTS::readFile(out);
    TESTS::writeFile(expect, "D 2001\t-\r\nD 2002\t-\r\n");
    std::system((std::string(KORVEX_DSTCHK) + " --expect " + expect + " " + dir + " > " + out + " 2>&1").c_str());
    const std::string found = TESTS::readFile(out);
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
    const std::string env = k > 0 ? "KORVEX_KILL_AFTER_WRITES=" + std::to_string(k) + ":DJOURNAL.DAT " : "";
    TESTS::Tmux t(work, env + KORVEX_BIN + " 1");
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
    const int code = t.waitExit(k > 0 ? 5000 : 1000);
    if (code == 128 + SIGKILL) return true;
    EXPECT_EQ(code, -1) << t.screen();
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

TEST(SideFilesKilledEndToEnd, ARenumberingKilledAfterAnyWriteLeavesTheSideFilesUnderTheIndexedNumber) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "2001", "030126", {{2, "IM"}, {12, "GOODS OF 2001"}}));
    UMAS::releaseAllLocks();
    for (const char* e : EXTS) TESTS::writeFile(dir + "/2001" + e, sideBytes(e));
    const std::string base = work.path() + "/../" + fs::path(work.path()).filename().string() + ".base";
    fs::copy(work.file("DATABASE"), base, fs::copy_options::recursive);
    auto reset = [&] {
        fs::remove_all(work.file("DATABASE"));
        fs::copy(base, work.file("DATABASE"), fs::copy_options::recursive);
    };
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
    const auto fresh = storeFiles(dir);

    int k = 1, kills = 0, completed = 0, asNew = 0;
    for (;; ++k) {
        SCOPED_TRACE("killed after change " + std::to_string(k));
        reset();
        const bool killed = renumber(work.path(), k);
        if (!killed) break;
        ++kills;
        const bool pending =
            PLAT::Journal("DATABASE\\ARXEIO0\\DJOURNAL.DAT").read().state != PLAT::Journal::State::CLEAR;
        // Killed past the store (at a later change of the session): the last state to look at.
        const bool past = !pending && storeFiles(dir) == fresh;
        const std::string told = restart(work.path());
        if (!told.empty()) {
            ++completed;
            EXPECT_NE(told.find("ΔΙΑΣΑΦΗΣΗ 2002: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
        }
        EXPECT_EQ(!told.empty(), pending) << told;
        asNew += agree("killed after change " + std::to_string(k)) == "2002";
        if (past) break;
        ASSERT_LT(k, 80);
    }
    EXPECT_GT(k, 5) << "the renumbering's changes were stopped one by one";
    EXPECT_GT(completed, 0) << "stopped renumberings completed at the restart";
    EXPECT_GT(asNew, 0);
    std::printf("[ killed ] 2001 renumbered 2002 with its side files: killed after each of %d changes, %d completed\n",
                kills, completed);
    fs::remove_all(base);
}

}  // namespace
