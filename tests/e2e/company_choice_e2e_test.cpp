// The real program on the demo as `make run` lays it out, its second company filled through the
// program's own stores with one and then three agency-years: the first at a tenth of its size (500
// import declarations with a continuation item each, 600 invoices, 30 credit notes, 300 receipts
// and 30 customers, which the choice's reads need to reach their bound), the next two at a
// twentieth each (growing the folder by more than 1 MB; tests/helpers/agency.h), laid out in memory
// where the system offers it
// (/dev/shm: the thousands of stores' flushes then cost nothing and wait on no disk that other work
// keeps busy; the bytes read are the same), measured from outside: the bytes the process reads
// (/proc/PID/io) from its start to that company's main menu grow from one year to three by at most
// 20 % and 64 KB, the company choice's own share (from the company list to the main menu) too. The
// company choice's work is bounded by what may have changed since the last store, not by the
// company's age.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/demo_e2e.h"
#include "helpers/agency.h"
#include "helpers/fixture.h"
#include "helpers/tmux.h"
#include "platform/fatal.h"

namespace {

namespace fs = std::filesystem;

// The bytes process PID has read so far (its read and pread calls), -1 when it is gone.
long long bytesRead(int pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long v = -1;
    while (io >> key >> v)
        if (key == "rchar:") return v;
    return -1;
}

struct Read {
    long long toList = -1;  // from the start to the company list
    long long toMenu = -1;  // from the start to the main menu of company 2
};

// The program started on the installation in WORK, company 2 chosen: what it read.
Read startAndChoose(TESTS::TempWorkDir& work) {
    Read r;
    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    if (!t.waitFor("4.30")) return r;
    int pid = 0;
    const int shell = std::stoi(t.format("#{pane_pid}"));
    for (int i = 0; i < 100 && pid == 0; ++i) {
        pid = TESTS::childNamed(shell, "korvex");
        if (pid == 0) usleep(20000);
    }
    if (pid == 0) return r;
    usleep(200000);  // the list drawn, the program waits for a key
    r.toList = bytesRead(pid);
    t.keys("Down");
    t.keys("Enter");
    if (!t.waitFor("1-9→Επιλογή", 20000)) return r;
    usleep(200000);
    r.toMenu = bytesRead(pid);
    t.keys("Escape");
    if (t.waitFor("4.30")) t.keys("End");
    t.waitExit();
    return r;
}

TEST(CompanyChoiceEndToEnd, TheBytesReadToTheMainMenuDoNotGrowWithTheCompanysAge) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists("/proc/self/io")) GTEST_SKIP() << "no /proc/PID/io";
    TESTS::TempWorkDir work("/dev/shm");
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    PLAT::setThrowOnExit(true);
    TESTS::headless();
    TESTS::loadMasks();
    UMAS::PATH = "DATABASE\\ARXEIO1\\";
    UMAS::USER_ID = "1";
    UMAS::EURO = 340.75;
    auto fill = [&](int from, int to, double part) {
        for (int y = from; y < to; ++y) {
            std::string why;
            ASSERT_TRUE(AGENCY::addYear(y, AGENCY::Scale::part(part), &why)) << "year " << y + 1 << ": " << why;
        }
        UMAS::releaseAllLocks();
    };
    const std::string folder = work.file("DATABASE/ARXEIO1");
    auto stored = [&] {
        long long n = 0;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) n += (long long)e.file_size();
        return n;
    };

    fill(0, 1, 0.1);
    ASSERT_FALSE(HasFailure());
    const long long size1 = stored();
    const Read one = startAndChoose(work);
    ASSERT_GT(one.toList, 0);
    ASSERT_GT(one.toMenu, one.toList);
    fill(1, 3, 0.05);
    ASSERT_FALSE(HasFailure());
    const long long size3 = stored();
    const Read three = startAndChoose(work);
    ASSERT_GT(three.toList, 0);
    ASSERT_GT(three.toMenu, three.toList);

    const long long choice1 = one.toMenu - one.toList, choice3 = three.toMenu - three.toList;
    std::printf("company folder: %lld KB at one year, %lld KB at three\n", size1 / 1024, size3 / 1024);
    std::printf("read from the start to the main menu: %lld bytes at one year, %lld at three; the company choice %lld "
                "and %lld\n",
                one.toMenu, three.toMenu, choice1, choice3);
    // The company grew by more than what its choice may read more.
    EXPECT_GT(size3 - size1, 1024 * 1024);
    EXPECT_LE(three.toMenu, one.toMenu + one.toMenu / 5 + 64 * 1024);
    EXPECT_LE(choice3, choice1 + choice1 / 5 + 64 * 1024);
}

}  // namespace
