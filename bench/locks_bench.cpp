// Four workstations storing at once: each a process of its own on the demo's company (the demo as
// `make run` lays it out, in a memory folder where there is one), storing invoices and receipts
// one after the other, as fast as it can, for a bounded time (KORVEX_BENCH_LOCKS_SECONDS, 20 by
// default), every store of the shared customers. Printed: the stores of each workstation and its
// longest single store, then the fewest stores of one workstation against the most. Aim: no
// workstation passed over, the fewest at least half the most; no single store waiting over 2 s.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "common/umas.h"
#include "config/params.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/console.h"
#include "platform/process.h"
#include "shell/korvex.h"
#include "shell/start.h"

namespace fs = std::filesystem;

namespace {

constexpr int WORKSTATIONS = 4;

void choose() {
    PARAMS::AREKTEL = 1;
    UMAS::PATH = PARAMS::GETDATABASEPATH() + "ARXEIO1\\";
    PARAMS::loadCompanyTables();
    KORVEX::afterChoice();
}

// A new invoice of number N for the customer found under NAME.
bool invoice(int number, const char* hm, const char* name, double fee) {
    TIM::TIMOS t(0);
    t.SETSEIRA("");
    TIM0::TM = UMAS::LEJU(std::to_string(number), 6);
    UMAS::LOCK("FTIM");
    t.CHO();
    t.CLLS();
    t.BOX();
    TIM0::HM = hm;
    APODI::EA = APODI::FOLDNAME(name);
    APODI::CHEP();
    APODI::BON = APODI::EA;
    UMAS::UNLOC("FTIM");
    TIM0::XR[1] = fee;
    return t.KTT(true, false);
}

// A new collection receipt of number N for the customer found under NAME.
bool receipt(int number, const char* hm, const char* name, const std::string& amount) {
    APOD0::APODS a(true);
    a.KV = std::to_string(number);
    a.CHO();
    a.CLLS();
    a.HM = hm;
    APODI::EA = APODI::FOLDNAME(name);
    APODI::CHEP();
    APODI::BON = APODI::EA;
    a.BKV = a.KV;
    a.PS = amount;
    return a.KTT();
}

struct Result {
    int stores = 0, refused = 0;
    double longestMs = 0;
};

// Workstation W storing until SECONDS have passed; its result written to FD.
[[noreturn]] void workstation(int w, double seconds, int fd) {
    auto hc = std::make_unique<PLAT::HeadlessConsole>();
    PLAT::HeadlessConsole* con = hc.get();
    con->onIdle = [con] { con->ch(27); };  // a notice (a refusal) left with Esc
    PLAT::setConsole(std::move(hc));
    UMAS::USER_ID = std::to_string(w + 1);
    choose();
    const char* names[] = {"ΑΛΕΞΙΟΥ", "KOSTA"};
    Result r;
    const auto t0 = BENCH::Clock::now();
    // Numbers no other workstation takes: invoices from 90000, receipts from 50000, SPAN of each.
    constexpr int SPAN = 3000;
    for (int i = 0; i < 2 * SPAN && BENCH::msSince(t0) < seconds * 1000; ++i) {
        const auto a = BENCH::Clock::now();
        const bool ok = i % 2 == 0 ? invoice(90000 + w * SPAN + i / 2, "101226", names[i / 2 % 2], 10 + i % 50)
                                   : receipt(50000 + w * SPAN + i / 2, "111226", names[i / 2 % 2], std::to_string(1 + i % 30));
        r.longestMs = std::max(r.longestMs, BENCH::msSince(a));
        ++(ok ? r.stores : r.refused);
        if (!ok && r.refused == 1) std::fprintf(stderr, "workstation %d: a store refused:\n%s\n", w + 1, con->dump().c_str());
    }
    UMAS::releaseAllLocks();
    (void)!write(fd, &r, sizeof r);
    _exit(0);
}

void locksBench() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* env = std::getenv("KORVEX_BENCH_LOCKS_SECONDS");
    const double seconds = env ? std::max(1.0, std::atof(env)) : 20.0;
    const fs::path old = fs::current_path();
    char tmpl[] = "/dev/shm/korvex-locks-XXXXXX";
    if (!fs::is_directory("/dev/shm")) std::snprintf(tmpl, sizeof tmpl, "/tmp/korvex-locks-XXXXXX");
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return;
    }
    const fs::path base = tmpl, root = base / "demo";
    fs::copy(fs::path(KORVEX_BINARY_DIR) / "demo", root, fs::copy_options::recursive);
    PLAT::setConsole(std::make_unique<PLAT::HeadlessConsole>());
    UMAS::USER_ID = "1";
    fs::current_path(root);
    START::ARXI();
    choose();
    UMAS::releaseAllLocks();

    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        return;
    }
    std::fflush(stdout);
    std::vector<pid_t> pids;
    for (int w = 0; w < WORKSTATIONS; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            workstation(w, seconds, fds[1]);
        }
        pids.push_back(pid);
    }
    close(fds[1]);
    std::vector<Result> results;
    Result r;
    while (read(fds[0], &r, sizeof r) == ssize_t(sizeof r)) results.push_back(r);
    close(fds[0]);
    for (pid_t p : pids) waitpid(p, nullptr, 0);

    int fewest = 1 << 30, most = 0;
    double longest = 0;
    for (size_t w = 0; w < results.size(); ++w) {
        const Result& x = results[w];
        std::printf("four workstations storing for %.0f s: workstation %zu: %5d stores (%d refused), longest store %7.1f ms\n",
                    seconds, w + 1, x.stores, x.refused, x.longestMs);
        fewest = std::min(fewest, x.stores);
        most = std::max(most, x.stores);
        longest = std::max(longest, x.longestMs);
    }
    if (int(results.size()) != WORKSTATIONS) std::printf("four workstations storing: %zu workstations reported\n", results.size());
    if (most > 0)
        std::printf("four workstations storing: the fewest stores of one workstation against the most: %d / %d = %.2f "
                    "(aim: at least 0.5); longest single store %.1f ms (aim: under 2000)\n",
                    fewest, most, double(fewest) / most, longest);
    fs::current_path(old);
    fs::remove_all(base);
}

BENCH::Register reg("locks", locksBench);

}  // namespace
