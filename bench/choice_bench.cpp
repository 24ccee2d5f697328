// The company choice (Enter on a company to its main menu: the conversions, the completion of a
// stopped store, the checks of the company's files) on company 2 of the demo as `make run` lays it
// out, empty, and filled by the bench with one and with five agency-years through the program's
// own stores (tests/helpers/agency.h: per agency-year 5000 import declarations with a continuation
// item each, 6000 invoices, 300 credit notes, 3000 receipts, 300 customers). Printed at each size:
// the time of the choice with the company's files in memory (a memory file system where there is
// one, else /tmp after a first choice) and the bytes it reads (the process's read bytes, all of
// them from the installation's folders), and the ratios of five years to one. Aims: five years
// within 1.2 times one year, and the choice within 2 ms of the empty demo company. Then the choice
// of the one agency-year after its store counts ("DISG.DAT") were lost and made again: a store whose
// pending record is a quarter of a megabyte, the largest a store makes, whose journal the choice
// reads what it needs of (the bytes of "DJOURNAL.DAT" it reads are printed beside its size). Aim:
// what the choice costs before.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tests/helpers/agency.h"
#include "bench.h"
#include "common/umas.h"
#include "config/params.h"
#include "platform/console.h"
#include "platform/files.h"
#include "shell/korvex.h"
#include "shell/start.h"

namespace fs = std::filesystem;

namespace {

// Bytes this process has read so far (read and pread calls, whatever they read).
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long v = -1;
    while (io >> key >> v)
        if (key == "rchar:") return v;
    return -1;
}

struct Choice {
    double ms = 0;        // median
    double worst = 0;
    long long bytes = 0;  // of one choice
    uint64_t journal = 0;  // of "DJOURNAL.DAT" in one choice
};

int told = 0;  // notices the choices waited on

// The company choice of company 2 of the installation ROOT, REPS times after two unmeasured ones.
Choice choose(const fs::path& root, int reps) {
    fs::current_path(root);
    auto once = [] {
        // What the company list does once Enter chose company 2, then the sequence after a choice.
        PARAMS::AREKTEL = 1;
        UMAS::PATH = PARAMS::GETDATABASEPATH() + "ARXEIO1\\";
        PARAMS::loadCompanyTables();
        KORVEX::afterChoice();
    };
    once();
    once();
    Choice c;
    const long long b0 = bytesRead();
    PLAT::countReads(true);
    once();
    c.bytes = bytesRead() - b0;
    c.journal = PLAT::bytesRead("DJOURNAL.DAT");
    PLAT::countReads(false);
    std::vector<double> t;
    for (int i = 0; i < reps; ++i) {
        const auto a = BENCH::Clock::now();
        once();
        t.push_back(BENCH::msSince(a));
    }
    c.ms = BENCH::median(t);
    c.worst = *std::max_element(t.begin(), t.end());
    return c;
}

void choiceBench() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path old = fs::current_path();
    char tmpl[] = "/dev/shm/korvex-choice-XXXXXX";
    if (!fs::is_directory("/dev/shm")) std::snprintf(tmpl, sizeof tmpl, "/tmp/korvex-choice-XXXXXX");
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return;
    }
    const fs::path base = tmpl, empty = base / "empty", one = base / "one", five = base / "five";
    const fs::path demo = fs::path(KORVEX_BINARY_DIR) / "demo";
    fs::copy(demo, empty, fs::copy_options::recursive);
    fs::copy(demo, five, fs::copy_options::recursive);

    auto hc = std::make_unique<PLAT::HeadlessConsole>();
    PLAT::HeadlessConsole* con = hc.get();
    con->onIdle = [con] {
        if (told++ < 3) std::fprintf(stderr, "choice bench: a notice waited for a key:\n%s\n", con->dump().c_str());
        con->ch(27);
    };
    PLAT::setConsole(std::move(hc));
    UMAS::USER_ID = "1";
    fs::current_path(empty);
    START::ARXI();

    // The agency-years, stored in the five years' installation; a copy after the first.
    const AGENCY::Scale scale;
    fs::current_path(five);
    UMAS::PATH = PARAMS::GETDATABASEPATH() + "ARXEIO1\\";
    PARAMS::loadCompanyTables();
    KORVEX::afterChoice();
    for (int y = 0; y < 5; ++y) {
        const auto a = BENCH::Clock::now();
        std::string why;
        if (!AGENCY::addYear(y, scale, &why)) {
            std::printf("company choice: agency-year %d not stored (%s)\n", y + 1, why.c_str());
            fs::current_path(old);
            fs::remove_all(base);
            return;
        }
        std::printf("agency-year %d stored (%d declarations with an item, %d invoices, %d credit notes, %d receipts, "
                    "%d customers): %.1f s\n",
                    y + 1, scale.declarations, scale.invoices, scale.credits, scale.receipts, scale.customers,
                    BENCH::msSince(a) / 1000);
        if (y == 0) {
            fs::current_path(old);
            fs::copy(five, one, fs::copy_options::recursive);
            fs::current_path(five);
        }
    }
    UMAS::releaseAllLocks();

    constexpr int REPS = 40;
    const Choice e = choose(empty, REPS), o = choose(one, REPS), f = choose(five, REPS);
    auto line = [](const char* what, const Choice& c) {
        std::printf("company choice, %-22s median %6.2f ms, worst %6.2f ms, %8.1f KB read\n", what, c.ms, c.worst,
                    double(c.bytes) / 1024);
    };
    line("empty demo company:", e);
    line("one agency-year:", o);
    line("five agency-years:", f);
    std::printf("company choice, five years / one year: time %.2f, bytes read %.2f (aim: within 1.2)\n", f.ms / o.ms,
                double(f.bytes) / double(o.bytes));
    std::printf("company choice against the empty demo company: one year %+.2f ms, five years %+.2f ms (aim: within 2 ms)\n",
                o.ms - e.ms, f.ms - e.ms);
    // The store counts lost: the first choice makes them again whole, through the journal.
    fs::remove(one / "DATABASE" / "ARXEIO1" / "DISG.DAT");
    const Choice l = choose(one, REPS);
    line("one year, large journal:", l);
    std::printf("company choice after the store counts made again: %+.2f ms against before, DJOURNAL.DAT %.1f KB read of "
                "%.1f KB (before: %.1f KB)\n",
                l.ms - o.ms, double(l.journal) / 1024,
                double(fs::file_size(one / "DATABASE" / "ARXEIO1" / "DJOURNAL.DAT")) / 1024, double(o.journal) / 1024);
    if (told) std::printf("company choice: %d notices waited for a key\n", told);
    fs::current_path(old);
    fs::remove_all(base);
}

BENCH::Register reg("choice", choiceBench);

}  // namespace
