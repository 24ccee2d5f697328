// The clock the end-to-end tests give the program: its time of day stands still, so that a golden
// file holding the time (a send's "0905") matches however long the test runs on a busy machine.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "helpers/tmux.h"

namespace {

// What COMMAND printed, run by the shell.
std::string output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 256> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

TEST(FixedClock, TheTimeOfDayStandsStillAcrossAWait) {
    if (!TESTS::haveFixedClock()) GTEST_SKIP() << "libfaketime is not installed";
    // A second and more apart (the shell's sleep runs on the real clock): the same second twice.
    const std::string got = output(TESTS::fixedClockEnv("2026-12-10 09:05:00") +
                                   "sh -c 'date +%Y%m%d%H%M%S; sleep 1.2; date +%Y%m%d%H%M%S'");
    EXPECT_EQ(got, "20261210090500\n20261210090500\n");
}

}  // namespace
