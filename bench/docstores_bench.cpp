// The stores of invoices, credit notes and receipts as a company ages: company 2 of the demo as
// `make run` lays it out, filled with agency-years through the program's own stores
// (tests/helpers/agency.h: per agency-year 5000 import declarations with an item, 6000 invoices,
// 300 credit notes, 3000 receipts, 300 customers), so that the journals "TJOURNAL.DAT" and
// "AJOURNAL.DAT" and their count files are the ones the company's own stores left. At one and at
// five agency-years (KORVEX_BENCH_YEARS=7 goes on to seven), with the folder in memory (a memory
// file system where there is one): the median of a new and of a changed invoice, credit note and
// receipt, each with the part spent on the processor, and the company choice that completes an
// invoice store stopped right after its journal was written (a child process killed there), beside
// the choice with nothing to complete. Aims: every store at five years within 1.2 times one year
// (flat), and the completion at the company choice under 50 ms.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../tests/helpers/agency.h"
#include "bench.h"
#include "common/umas.h"
#include "config/params.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/journal.h"
#include "platform/process.h"
#include "shell/korvex.h"
#include "shell/start.h"

namespace fs = std::filesystem;

namespace {

// The processor time of this thread so far, in ms.
double cpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void choose() {
    PARAMS::AREKTEL = 1;
    UMAS::PATH = PARAMS::GETDATABASEPATH() + "ARXEIO1\\";
    PARAMS::loadCompanyTables();
    KORVEX::afterChoice();
}

// An invoice (kind 0) or credit note (2) of number N stored anew, or changed when it is stored.
bool invoice(uint8_t kind, int number, const std::string& hm, const std::string& customer, double fee) {
    TIM::TIMOS t(kind);
    t.SETSEIRA("");
    TIM0::TM = UMAS::LEJU(std::to_string(number), 6);
    UMAS::LOCK("FTIM");
    t.CHO();
    if (APODI::BOO) {
        t.RUF();
    } else {
        t.CLLS();
        t.BOX();
        TIM0::HM = hm;
        APODI::EA = customer;
        APODI::CHEP();
        APODI::BON = APODI::EA;
    }
    UMAS::UNLOC("FTIM");
    TIM0::XR[1] = fee;
    return t.KTT(true, false);
}

// A collection receipt of number N stored anew, or changed when it is stored.
bool receipt(int number, const std::string& hm, const std::string& customer, const std::string& amount) {
    APOD0::APODS a(true);
    a.KV = std::to_string(number);
    a.CHO();
    bool zb = false;
    if (APODI::BOO) {
        a.RUF(zb);
    } else {
        a.CLLS();
        a.HM = hm;
        APODI::EA = customer;
        APODI::CHEP();
        APODI::BON = APODI::EA;
    }
    a.BKV = a.KV;
    a.PS = amount;
    return a.KTT();
}

struct Line {
    double ms = 0, cpu = 0;  // medians
};

struct Size {
    std::vector<Line> stores;  // in the order of kinds()
    Line stopped, quiet;       // the company choice with a stopped invoice store, and with none
};

struct Kind {
    const char* name;
    std::function<bool(int k, int size)> store;
};

constexpr int REPS = 40;

std::vector<Kind> kinds() {
    const std::vector<std::string>& names = AGENCY::customers();
    auto who = [&names](int k) { return names[size_t(k * 7919) % names.size()]; };
    auto day = [](int k) { return AGENCY::detail::dateOf(0, k * 13 % 336); };
    // Numbers the agency-years do not take: invoices and credit notes from 90000, receipts from
    // 60000, REPS of them for each size measured.
    return {
        {"new invoice", [=](int k, int s) { return invoice(0, 90000 + s * 100 + k, day(k), who(k), 100 + k); }},
        {"changed invoice", [=](int k, int s) { return invoice(0, 1 + k * 37, day(k), who(k), 200 + s * 100 + k); }},
        {"new credit note", [=](int k, int s) { return invoice(2, 90000 + s * 100 + k, day(k), who(k), 10 + k); }},
        {"changed credit note", [=](int k, int s) { return invoice(2, 1 + k * 5, day(k), who(k), 20 + s * 100 + k); }},
        {"new receipt", [=](int k, int s) { return receipt(60000 + s * 100 + k, day(k), who(k), std::to_string(5 + k)); }},
        {"changed receipt", [=](int k, int s) { return receipt(1 + k * 37, day(k), who(k), std::to_string(7 + s * 100 + k)); }},
    };
}

// The company choice after an invoice store stopped once its journal was written (and one of its
// writes made): the child that stores is killed there, and the choice completes the store.
bool stopInvoiceStore(int number) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        PLAT::killAfterWrites(2, "TJOURNAL.DAT");
        invoice(0, number, AGENCY::detail::dateOf(0, number % 336), AGENCY::customers().front(), 55);
        _exit(3);  // not stopped: the store did not reach its journal
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

Size measure(int size) {
    Size out;
    for (const Kind& kind : kinds()) {
        std::vector<double> t, c;
        for (int k = 0; k < REPS; ++k) {
            const auto a = BENCH::Clock::now();
            const double c0 = cpuMs();
            const bool ok = kind.store(k, size);
            t.push_back(BENCH::msSince(a));
            c.push_back(cpuMs() - c0);
            if (!ok) std::printf("invoice and receipt stores: %s %d refused\n", kind.name, k);
        }
        out.stores.push_back({BENCH::median(t), BENCH::median(c)});
    }
    constexpr int CHOICES = 10;
    std::vector<double> st, sc, qt, qc;
    for (int k = 0; k < CHOICES; ++k) {
        const int number = 95000 + size * 100 + k;
        if (!stopInvoiceStore(number)) {
            std::printf("invoice and receipt stores: the store of invoice %d was not stopped\n", number);
            continue;
        }
        if (PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state != PLAT::Journal::State::PENDING)
            std::printf("invoice and receipt stores: no stopped store left for invoice %d\n", number);
        auto a = BENCH::Clock::now();
        double c0 = cpuMs();
        choose();
        st.push_back(BENCH::msSince(a));
        sc.push_back(cpuMs() - c0);
        if (PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state != PLAT::Journal::State::CLEAR)
            std::printf("invoice and receipt stores: the stopped store of invoice %d was not completed\n", number);
        a = BENCH::Clock::now();
        c0 = cpuMs();
        choose();
        qt.push_back(BENCH::msSince(a));
        qc.push_back(cpuMs() - c0);
    }
    if (!st.empty()) out.stopped = {BENCH::median(st), BENCH::median(sc)};
    if (!qt.empty()) out.quiet = {BENCH::median(qt), BENCH::median(qc)};
    return out;
}

int told = 0;

void docStoresBench() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PLAT::keepFreedMemory();  // as the program does
    const fs::path old = fs::current_path();
    char tmpl[] = "/dev/shm/korvex-docstores-XXXXXX";
    if (!fs::is_directory("/dev/shm")) std::snprintf(tmpl, sizeof tmpl, "/tmp/korvex-docstores-XXXXXX");
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return;
    }
    const fs::path base = tmpl, root = base / "demo";
    fs::copy(fs::path(KORVEX_BINARY_DIR) / "demo", root, fs::copy_options::recursive);
    auto hc = std::make_unique<PLAT::HeadlessConsole>();
    PLAT::HeadlessConsole* con = hc.get();
    con->onIdle = [con] {
        // The completion of the stopped store is told, as it should be.
        if (con->dump().find("ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ") != std::string::npos) {
            con->ch(27);
            return;
        }
        if (told++ < 3) std::fprintf(stderr, "invoice and receipt stores: a notice waited for a key:\n%s\n", con->dump().c_str());
        con->ch(27);
    };
    PLAT::setConsole(std::move(hc));
    UMAS::USER_ID = "1";
    fs::current_path(root);
    START::ARXI();
    choose();

    const char* env = std::getenv("KORVEX_BENCH_YEARS");
    const int last = std::clamp(env ? std::atoi(env) : 5, 1, 9);
    std::vector<int> at = {1, 5};
    if (last > 5) at.push_back(last);
    std::vector<std::pair<int, Size>> sizes;
    const AGENCY::Scale scale;
    const std::vector<Kind> ks = kinds();
    for (int y = 0; y < std::max(last, 5); ++y) {
        std::string why;
        // The declarations' numbers of the agency-years after the fifth would overflow the sheet
        // items' index of their first digit: those years hold the documents of the invoices'
        // and receipts' kinds and the customers only.
        AGENCY::Scale year = scale;
        if (y >= 5) year.declarations = 0;
        if (!AGENCY::addYear(y, year, &why)) {
            std::printf("invoice and receipt stores: agency-year %d not stored (%s)\n", y + 1, why.c_str());
            break;
        }
        if (std::find(at.begin(), at.end(), y + 1) == at.end()) continue;
        UMAS::releaseAllLocks();
        const Size s = measure(int(sizes.size()));
        sizes.emplace_back(y + 1, s);
        for (size_t i = 0; i < ks.size(); ++i)
            std::printf("store at %d agency-years: %-20s median %6.3f ms, %6.3f ms of it on the processor\n", y + 1,
                        ks[i].name, s.stores[i].ms, s.stores[i].cpu);
        std::printf("company choice at %d agency-years completing a stopped invoice store: median %6.2f ms (%6.2f ms "
                    "processor); with nothing to complete %6.2f ms (aim: under 50)\n",
                    y + 1, s.stopped.ms, s.stopped.cpu, s.quiet.ms);
    }
    if (sizes.size() >= 2) {
        const Size &one = sizes[0].second, &five = sizes[1].second;
        bool flat = true;
        for (size_t i = 0; i < ks.size(); ++i) {
            const double r = five.stores[i].cpu / one.stores[i].cpu;
            flat = flat && r < 1.2;
            std::printf("store, five years / one year: %-20s time %.2f, processor %.2f (aim: within 1.2)\n", ks[i].name,
                        five.stores[i].ms / one.stores[i].ms, r);
        }
        if (!flat) std::printf("invoice and receipt stores: a store grew with the company\n");
    }
    if (told) std::printf("invoice and receipt stores: %d notices waited for a key\n", told);
    UMAS::releaseAllLocks();
    fs::current_path(old);
    fs::remove_all(base);
}

BENCH::Register reg("docstores", docStoresBench);

}  // namespace
