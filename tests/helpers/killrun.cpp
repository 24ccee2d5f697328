/*
 * Drives the program in a terminal session for kill tests. A command is armed to be killed after
 * its k-th journal change, which the program reports to a file that killed then checks. A Kept
 * copy of the folder is put back before each run in eachKill, so every k starts from the same
 * data. choose walks the company choice and collects its boxes; dstchk runs the store checker.
 */
#include "helpers/killrun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "helpers/fixture.h"

namespace KILLRUN {

namespace fs = std::filesystem;

std::string command(int k, const std::string& journal) {
    // With k above zero the kill variables come first, count and journal joined by a colon (3 and
    // "TJOURNAL.DAT" give "3:TJOURNAL.DAT"); otherwise the plain command runs.
    const std::string env =
        k > 0 ? "KORVEX_KILL_AFTER_WRITES=" + std::to_string(k) + ":" + journal + " KORVEX_KILL_REPORT=" + REPORT + " " : "";
    return env + KORVEX_BIN + " 1";
}

bool killed(const TESTS::Tmux& t, int k) {
    // Unarmed, a second tells that the program goes on; armed, a store and the kill take well under
    // a second on a quiet machine.
    const std::string report = t.folder() + "/" + REPORT;
    const int code = t.waitExit(k > 0 ? 30000 : 1000);
    // 128 + SIGKILL is the code of a killed program; unarmed, -1 is expected, and any other code
    // fails with the screen shown.
    if (code == 128 + SIGKILL) {
        // The changes told, one a line "n path": 1 to k in turn, the stop right after the k-th.
        std::istringstream told(TESTS::readFile(report));
        int n = 0;
        for (std::string line; std::getline(told, line);)
            EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(++n)) << line;
        EXPECT_EQ(n, k) << "killed after change " << n << " where change " << k << " was named";
        return true;
    }
    EXPECT_EQ(code, -1) << "the program ended\n" << t.screen();
    return false;
}

std::string choose(const std::string& work, int down) {
    fs::remove(work + "/.exitcode");
    TESTS::Tmux t(work, std::string(KORVEX_BIN) + " 1");
    EXPECT_TRUE(t.waitFor("4.30")) << t.screen();
    for (int i = 0; i < down; ++i) t.keys("Down");
    t.keys("Enter");
    // The boxes of the company choice: the stores completed, then the problems, each taken away
    // with a key.
    auto box = [](const std::string& sc) {
        return sc.find("ΟΛΟΚΛΗΡΩΣΗ ΔΙΑΚΟΠΕΙΣΩΝ ΚΑΤΑΧΩΡΗΣΕΩΝ") != std::string::npos ||
               sc.find("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ") != std::string::npos;
    };
    std::string told;
    // At most ten boxes; after each Enter the wait for a changed screen keeps the same box from
    // being collected twice.
    for (int boxes = 0; boxes < 10; ++boxes) {
        const bool came = t.waitFor([&](const std::string& sc) {
            return box(sc) || sc.find("1-9→Επιλογή") != std::string::npos;
        });
        EXPECT_TRUE(came) << t.screen();
        const std::string sc = t.screen();
        if (!came || !box(sc)) break;
        told += sc;
        t.keys("Enter");
        EXPECT_TRUE(t.waitFor([&](const std::string& now) { return now != sc; })) << t.screen();
    }
    // After the boxes the menu is left with Escape and the program with End, which must exit with
    // 0.
    EXPECT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
    t.keys("Escape");
    EXPECT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
    return told;
}

Checked dstchk(const std::string& dir, const std::string& args) {
    const std::string out = dir + "/../checker.out";
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " " + args + " " + dir + " > " + out + " 2>&1").c_str());
    // A shell that did not exit normally gives -1; the output is kept beside the folder.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, TESTS::readFile(out)};
}

CRASH::Folder declarationStores(const std::string& dir) {
    CRASH::Folder f;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string b = e.path().filename().string();
        // Only regular files starting with DIS or BIS, and DIPE.DAT, are kept, keyed by full path.
        if (e.is_regular_file() && (b.rfind("DIS", 0) == 0 || b == "DIPE.DAT" || b.rfind("BIS", 0) == 0))
            f[dir + "/" + b] = TESTS::readFile(e.path().string());
    }
    return f;
}

Kept::Kept(const std::string& f) : folder(f), copy(f + ".kept") {
    // An earlier copy is removed first, so none of its files stays in the new one.
    fs::remove_all(copy);
    fs::copy(folder, copy, fs::copy_options::recursive);
}

Kept::~Kept() {
    std::error_code ec;
    fs::remove_all(copy, ec);
}

void Kept::putBack() const {
    // The folder is removed entirely, so files created by a killed run don't survive the restore.
    fs::remove_all(folder);
    fs::copy(copy, folder, fs::copy_options::recursive);
}

std::string name(const Range& r) {
    // An open range reads "5on", a closed one "5to9".
    return std::to_string(r.first) + (r.open() ? "on" : "to" + std::to_string(r.last));
}

int eachKill(const Range& r, const Kept& kept, const std::function<bool(int)>& run,
             const std::function<bool(int)>& after, int limit) {
    int k = r.first;
    for (;; ++k) {
        SCOPED_TRACE("killed after change " + std::to_string(k));
        kept.putBack();
        // The loop stops when run or after says so, on a fatal failure, at the closed range's end
        // or at limit; first 1, last 3 runs 1, 2, 3 and returns 3.
        if (!run(k) || !after(k) || ::testing::Test::HasFatalFailure()) break;
        if (!r.open() && k == r.last) break;
        if (k >= limit) {
            ADD_FAILURE() << "still killed after " << limit << " changes";
            break;
        }
    }
    return k;
}

}  // namespace KILLRUN
