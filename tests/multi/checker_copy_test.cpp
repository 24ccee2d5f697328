// The store checker's copy of a company with a stopped store: made of the files the completion and
// the checks read (not the declarations' side files), and never left in the temporary folder: not
// when the checker is stopped by a signal in the middle of its copying, not when the copy cannot be
// made (its own exit code); the company folder never changes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "helpers/crashstates.h"
#include "platform/journal.h"
#include "unit/store_fixture.h"

using namespace STORETEST;

namespace {

namespace fs = std::filesystem;

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The files of a folder tree, relative names.
std::vector<std::string> filesUnder(const std::string& dir) {
    std::vector<std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir).string());
    return out;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class CheckerCopy : public DeclStore {
protected:
    // Declarations 21 to 23 stored, then 21 changed and stopped right after its journal was flushed
    // (a store pending); SIDES side files of declarations and a few other files beside them.
    void stoppedStore(int sides) {
        for (const char* n : {"21", "22", "23"}) {
            newDeclaration(n);
            setDate("010124");
            setBox(2, std::string("GOODS ") + n);
            ASSERT_TRUE(store().stored);
        }
        const CRASH::Folder before = CRASH::snapshot("CO");
        PLAT::recordFileEvents(true);
        newDeclaration("21");
        ASSERT_TRUE(EK0::CHO().found);
        ASSERT_TRUE(EK0::DISF_RUF(true));
        setBox(2, "CHANGED");
        ASSERT_TRUE(EK0::KATD().stored);
        const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
        PLAT::recordFileEvents(false);
        std::vector<PLAT::FileEvent> head;
        // The journal's first sector is written last (the rest of its record before it), then flushed.
        bool firstSector = false;
        for (const PLAT::FileEvent& e : events) {
            head.push_back(e);
            firstSector = firstSector || (e.kind == PLAT::FileEvent::WRITE && e.off == 0 && endsWith(e.path, "DJOURNAL.DAT"));
            if (firstSector && e.kind == PLAT::FileEvent::FLUSH && endsWith(e.path, "DJOURNAL.DAT")) break;
        }
        CRASH::Folder stopped = before;
        CRASH::applyEvents(stopped, head, "CO");
        CRASH::restore("CO", stopped);
        ASSERT_EQ(PLAT::Journal("CO\\DJOURNAL.DAT").read().state, PLAT::Journal::State::PENDING);
        for (int i = 0; i < sides; ++i) TESTS::writeFile("CO/" + std::to_string(1000 + i) + ".T44", "side file");
        for (int i = 0; i < 60; ++i) TESTS::writeFile("CO/NOTE" + std::to_string(i) + ".TXT", "a note");
        fs::create_directories("tmp");
    }

    // The checker on "CO" with the temporary folder TMPDIR and the environment ENV added, its output
    // in "checker.out"; its process id.
    static pid_t start(const std::string& tmpdir, const std::vector<std::pair<std::string, std::string>>& env,
                       const std::vector<std::string>& args = {"--strict", "CO"}) {
        const pid_t pid = fork();
        if (pid != 0) return pid;
        setenv("TMPDIR", tmpdir.c_str(), 1);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        const int out = ::open("checker.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv{const_cast<char*>(KORVEX_DSTCHK)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KORVEX_DSTCHK, argv.data());
        _exit(127);
    }
    static int wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    // Waits (a bound many times what it takes) until the copy report has LINES lines.
    static bool reported(const std::string& report, size_t lines) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            const std::string r = TESTS::readFile(report);
            if (size_t(std::count(r.begin(), r.end(), '\n')) >= lines) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

// Stopped by SIGTERM, SIGINT or SIGHUP in the middle of its copying, the checker leaves nothing in
// the temporary folder and ends as the signal ends it; the company folder is as it was.
TEST_F(CheckerCopy, StoppedByASignalInTheMiddleOfItsCopyItLeavesNothing) {
    stoppedStore(3000);
    const CRASH::Folder company = CRASH::snapshot("CO");
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string report = work->file("copies.txt");
        std::remove(report.c_str());
        const pid_t pid = start(work->file("tmp"), {{"KORVEX_COPY_REPORT", report}, {"KORVEX_PAUSE_AFTER_COPIES", "40"}});
        ASSERT_TRUE(reported(report, 40)) << TESTS::readFile("checker.out");
        // Paused after its 40th copy: the copy is there, in the middle.
        const std::vector<std::string> copy = filesUnder("tmp");
        EXPECT_GE(copy.size(), 41u);
        ASSERT_EQ(::kill(pid, sig), 0);
        const int status = wait(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(filesUnder("tmp"), std::vector<std::string>{});
        EXPECT_EQ(CRASH::snapshot("CO"), company);
    }
}

// Killed by SIGKILL in the middle of its copying (or by a power cut), the checker leaves its copy
// behind; the next run removes every such copy at its start, and only those: not the copy a running
// checker keeps, nor a folder of the same name without the checker's marker, nor one of another
// name. Nothing of the checker's is left once the running one is stopped.
TEST_F(CheckerCopy, ACopyLeftByAKilledCheckerIsRemovedByTheNextRunNotOneARunningCheckerKeeps) {
    stoppedStore(0);
    const CRASH::Folder company = CRASH::snapshot("CO");
    const std::string tmp = work->file("tmp");
    fs::create_directories("tmp/dstchk.keep01");
    TESTS::writeFile("tmp/dstchk.keep01/DISM.DAT", "not the checker's");
    fs::create_directories("tmp/other.abcdef");
    TESTS::writeFile("tmp/other.abcdef/.KORVEX-TEMP", "KORVEX TEMPORARY FOLDER\n");
    const std::vector<std::string> others = sorted(filesUnder("tmp"));
    // The checkers' copies: the folders of their name but the one above.
    auto copies = [] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator("tmp")) {
            const std::string n = e.path().filename().string();
            if (n.rfind("dstchk.", 0) == 0 && n != "dstchk.keep01") out.push_back(n);
        }
        return sorted(out);
    };
    // A checker paused after its 40th copy.
    auto paused = [&](const std::string& report) {
        std::remove(report.c_str());
        const pid_t pid = start(tmp, {{"KORVEX_COPY_REPORT", report}, {"KORVEX_PAUSE_AFTER_COPIES", "40"}});
        EXPECT_TRUE(reported(report, 40)) << TESTS::readFile("checker.out");
        return pid;
    };

    // Killed twice: each run removes at its start the copy the run before it left, and leaves its own.
    std::vector<std::string> left;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = paused(work->file("copies.txt"));
        const std::vector<std::string> own = copies();
        ASSERT_EQ(own.size(), 1u);
        EXPECT_NE(own, left);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        const int status = wait(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(copies(), own) << "the killed run left its copy";
        EXPECT_GE(filesUnder("tmp/" + own[0]).size(), 41u);
        left = own;
    }

    // The next checker removes it at its start, and keeps its own while it runs.
    const pid_t running = paused(work->file("copies2.txt"));
    const std::vector<std::string> held = copies();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(held, left);
    const std::vector<std::string> heldFiles = sorted(filesUnder("tmp/" + held[0]));

    // One more run to its end leaves the running checker's copy as it is, and removes its own.
    const int status = wait(start(tmp, {}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << TESTS::readFile("checker.out");
    EXPECT_EQ(copies(), held);
    EXPECT_EQ(sorted(filesUnder("tmp/" + held[0])), heldFiles);

    ASSERT_EQ(::kill(running, SIGTERM), 0);
    wait(running);
    EXPECT_EQ(sorted(filesUnder("tmp")), others);
    EXPECT_EQ(CRASH::snapshot("CO"), company);
}

// The copy holds what the completion and the checks read, not the side files: the verdict is the
// one without them, and the temporary folder is left empty.
TEST_F(CheckerCopy, TheCopyLeavesTheSideFilesOutAndIsRemovedAfterTheRun) {
    stoppedStore(0);
    const std::string report = work->file("copies.txt");
    const int alone = wait(start(work->file("tmp"), {{"KORVEX_COPY_REPORT", report}}));
    ASSERT_TRUE(WIFEXITED(alone)) << alone;
    const std::string without = TESTS::readFile("checker.out");
    EXPECT_NE(without.find("DJOURNAL.DAT: a stopped store waits"), std::string::npos) << without;
    const std::string copiedWithout = TESTS::readFile(report);

    for (int i = 0; i < 500; ++i) TESTS::writeFile("CO/" + std::to_string(1000 + i) + ".T44", "side file");
    const CRASH::Folder company = CRASH::snapshot("CO");
    EXPECT_EQ(wait(start(work->file("tmp"), {{"KORVEX_COPY_REPORT", report}})), alone);
    EXPECT_EQ(TESTS::readFile("checker.out"), without);
    EXPECT_EQ(TESTS::readFile(report), copiedWithout);
    EXPECT_EQ(copiedWithout.find(".T44"), std::string::npos);
    EXPECT_NE(copiedWithout.find(" DISM.DAT\n"), std::string::npos) << copiedWithout;
    EXPECT_NE(copiedWithout.find(" NOTE7.TXT\n"), std::string::npos);
    EXPECT_EQ(filesUnder("tmp"), std::vector<std::string>{});
    EXPECT_EQ(CRASH::snapshot("CO"), company);
}

// A copy that cannot be made (no temporary folder; a file of the company that cannot be read, met
// in the middle of the copy) ends the checker with its own exit code, 3, apart from the usage's 2,
// and leaves nothing behind.
TEST_F(CheckerCopy, ACopyThatCannotBeMadeHasItsOwnExitCodeAndLeavesNothing) {
    stoppedStore(0);
    const CRASH::Folder company = CRASH::snapshot("CO");
    int status = wait(start(work->file("no such folder"), {}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status << TESTS::readFile("checker.out");
    EXPECT_NE(TESTS::readFile("checker.out").find("no temporary copy"), std::string::npos);

    fs::create_symlink("GONE.TXT", "CO/ZZLINK.TXT");  // leads nowhere: cannot be read
    status = wait(start(work->file("tmp"), {}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status << TESTS::readFile("checker.out");
    EXPECT_NE(TESTS::readFile("checker.out").find("ZZLINK.TXT"), std::string::npos) << TESTS::readFile("checker.out");
    EXPECT_EQ(filesUnder("tmp"), std::vector<std::string>{});
    fs::remove("CO/ZZLINK.TXT");
    EXPECT_EQ(CRASH::snapshot("CO"), company);

    status = wait(start(work->file("tmp"), {}, {"--no-such-switch"}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
}

}  // namespace
