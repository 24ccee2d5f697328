// The company folder's size against the work of one clerk: company 2 of the demo as `make run` lays
// it out, filled through the program's own stores with one and with seven agency-years (per year
// 5000 import declarations with an item each, 6000 invoices, 300 credit notes, 3000 receipts and
// 300 customers; the declarations' numbers spread over the nine first digits), each measured as it
// is and with one side file "<number>.T44" of 748 bytes per stored declaration added to its folder
// (5000 at one year, 35,000 at seven). At each of the four, in a memory file system where there is
// one, the median time, the part of it on the processor and the readings of a folder's entries
// (PLAT::folderListings) of: the company choice; a new receipt, a new invoice and a changed
// customer; and, through the declaration editor's own steps (EK0::Disf: box 1 confirmed, its
// questions answered, F4), a changed declaration stored, a declaration with side files renumbered
// to a free number, a template with side files copied to a free number (both with the clean-up of
// what the free number may hold), a stored and a free number opened. The stores are run once more
// in the folders with side files on the disk of /tmp, each followed by one flushed rewrite of a
// 4 KB file (the unit of the store benchmark), and the flushes of one of each are counted.
// Aims printed beside each: the side files' folder within 1.2 times the same company without them,
// seven years within 1.2 times one year (flat), and each store under 4 flushed rewrites.
//
// The filled companies take minutes to build: they are kept under this build folder
// ("bench-cache/folder-*", made again whenever the program's modules or the demo change) and copied
// for each measure.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../tests/helpers/agency.h"
#include "bench.h"
#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "declarations/bod.h"
#include "declarations/ek0_editor.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "documents/ekextra.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "shell/korvex.h"
#include "shell/start.h"

namespace fs = std::filesystem;

namespace {

constexpr int DECLS_PER_YEAR = 5000;
const std::string TEMPLATE = "8888888";
constexpr int REPS = 31;  // timed runs of each operation

// Declaration I of the company (0 for the first): seven digits, the first of them 1 to 9 in turn,
// so that no partition of the indexes takes more than a ninth of them.
std::string numberOf(int i) { return std::to_string(1 + i % 9) + std::to_string(100000 + i / 9); }
// Free numbers (no declaration takes them), K from 0.
std::string freeNumber(int k) { return std::to_string(1 + k % 9) + std::to_string(600000 + k); }

PLAT::HeadlessConsole* con = nullptr;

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

// The company folder on the disk (UMAS::PATH resolved), with its slash.
std::string companyFolder() {
    std::string f = PLAT::resolve(UMAS::PATH);
    if (f.empty() || f.back() != '/') f += '/';
    return f;
}

void sideFile(const std::string& folder, const std::string& name) {
    std::string b = "side file " + name + "\r\n";
    b += std::string(748 - b.size(), 'S');
    std::ofstream(folder + name, std::ios::binary) << b;
}

// ---- The filled companies ------------------------------------------------------------------------

// The declarations of agency-year Y with their items (50 to a store, falling numbers), as
// AGENCY::addYear stores its own but numbered over every first digit.
bool addDeclarations(int Y, std::string* why) {
    AGENCY::detail::Forms::bound();
    std::mt19937 rnd(uint32_t(5000 + Y));
    const std::vector<std::string>& names = AGENCY::customers();
    constexpr int GROUP = 50;
    for (int top = DECLS_PER_YEAR - 1; top >= 0; top -= GROUP) {
        STORE::Group g(UMAS::PATH, STORE::declDoc("FILL"), false);
        for (int k = top; k > top - GROUP && k >= 0; --k) {
            const int i = Y * DECLS_PER_YEAR + k;
            const int cust = k % 4 == 0 ? int(rnd() % names.size()) : 65000;
            if (!AGENCY::detail::declaration(numberOf(i), AGENCY::detail::dateOf(Y, int(rnd() % 336)), cust, rnd)) {
                *why = "declaration " + numberOf(i);
                return false;
            }
        }
        if (!g.end().stored) {
            *why = "declarations of year " + std::to_string(Y + 1);
            return false;
        }
    }
    return true;
}

// What the kept companies were made by: the program's modules, the demo installation and this
// builder (BUILDER raised whenever it changes what it stores).
constexpr int BUILDER = 1;
std::string madeBy() {
    std::string sig = "folder-" + std::to_string(BUILDER);
    for (const char* f : {"/libkorvexlib.a", "/demo/.stamp"}) {
        struct stat st {};
        if (stat((std::string(KORVEX_BINARY_DIR) + f).c_str(), &st) != 0 &&
            stat("/proc/self/exe", &st) != 0)  // another build layout: this program itself
            st = {};
        sig += "-" + std::to_string(st.st_size) + "-" + std::to_string(st.st_mtime);
    }
    return sig;
}

// The kept companies ("one" and "seven", each an installation, and the customers' names in the
// order they were stored), built now when none made by this program's modules is there.
fs::path cachedCompanies(const fs::path& work) {
    const fs::path cacheRoot = fs::path(KORVEX_BINARY_DIR) / "bench-cache";
    const fs::path cache = cacheRoot / madeBy();
    if (fs::exists(cache / "done")) return cache;
    std::error_code ec;
    if (fs::is_directory(cacheRoot))
        for (const auto& e : fs::directory_iterator(cacheRoot))
            if (e.path().filename().string().rfind("folder-", 0) == 0) fs::remove_all(e.path(), ec);

    const fs::path build = work / "build";
    fs::copy(fs::path(KORVEX_BINARY_DIR) / "demo", build, fs::copy_options::recursive);
    fs::create_directories(cache);
    fs::current_path(build);
    choose();
    const AGENCY::Scale scale;
    AGENCY::Scale others = scale;
    others.declarations = 0;  // stored by addDeclarations
    for (int y = 0; y < 7; ++y) {
        const auto a = BENCH::Clock::now();
        std::string why;
        const bool docs = AGENCY::addYear(y, others, &why);
        const double docsMs = BENCH::msSince(a);
        if (!docs || !addDeclarations(y, &why)) {
            std::printf("folder: agency-year %d not stored (%s)\n", y + 1, why.c_str());
            fs::current_path(work);
            return {};
        }
        if (y == 0) {
            // The template: a declaration with its item, copied to new numbers in the editor.
            std::mt19937 rnd(77);
            STORE::Group g(UMAS::PATH, STORE::declDoc(TEMPLATE), false);
            if (!AGENCY::detail::declaration(TEMPLATE, AGENCY::detail::dateOf(0, 1), 65000, rnd) || !g.end().stored) {
                std::printf("folder: the template was not stored\n");
                return {};
            }
        }
        std::printf("folder: agency-year %d stored: %.1f s (%.1f s of it the customers, invoices and receipts)\n", y + 1,
                    BENCH::msSince(a) / 1000, docsMs / 1000);
        if (y == 0) {
            UMAS::releaseAllLocks();
            fs::copy(build, cache / "one", fs::copy_options::recursive);
        }
    }
    UMAS::releaseAllLocks();
    fs::current_path(work);
    fs::copy(build, cache / "seven", fs::copy_options::recursive);
    fs::remove_all(build);
    std::ofstream names(cache / "customers");
    for (const std::string& n : AGENCY::customers()) names << n << '\n';
    names.close();
    std::ofstream(cache / "done") << "1\n";
    return cache;
}

// ---- The declaration editor, step by step --------------------------------------------------------

// One run of the editor on the made-up form the declarations were stored with, each number typed
// into box 1 and confirmed with Enter as the clerk does, the questions it asks answered with the
// keys given.
struct Editor {
    EK0::Disf d;
    void begin(int ypod = 0, const std::string& kd = "") {
        d = EK0::Disf{};
        d.EXT = "IMP";
        d.YPOD = ypod;
        d.KD = kd;
        AGENCY::detail::Forms::bound();
        BOD::BTM.clear();
        EKEXTRA::KEEPING().begin("", "");
        BOD::BOO = false;
        BOD::BUNREAD = false;
        BOD::PR = BOD::NO_CUSTOMER;
        BOD::LL = 23;
        BOD::CSM = BOD::CSUMAIN();
    }
    // Box 1 confirmed with NUMBER, the questions answered with ANSWERS ("N": yes).
    void number(const std::string& n, const std::string& answers = "") {
        for (char c : answers) con->ch(uint8_t(c));
        BOD::BOS(BOD::DIA, BOD::GV, 1, n);
        d.VV = 1;
        d.K = 0;
        d.box1();
        PLAT::Event ev;
        while (con->pending() > 0) con->poll(ev);  // a question that was not asked
    }
    // Leaving: the side files put back as opened, the claim freed.
    void end() {
        EKEXTRA::KEEPING().restore({});
        EKEXTRA::KEEPING().begin("", "");
        UMAS::MHNU(BOD::BTM, "NUDI", 10);
        BOD::BTM.clear();
    }
};

// ---- The measures ------------------------------------------------------------------------------

struct Op {
    const char* name;
    bool store;                         // also set against flushed rewrites and its flushes counted
    std::function<void(int k)> before;  // not timed
    std::function<bool(int k)> run;     // timed; false when it did not do its work
    std::function<void(int k)> after;   // not timed
};

struct Figure {
    const char* name = "";
    bool store = false;
    std::vector<double> ms, cpu;  // of each timed run: its time, the part of it on the processor
    uint64_t listings = 0;        // in all the timed runs
    int files = 0, folders = 0;   // flushes of one run (stores)
    double medianMs() const { return BENCH::median(ms); }
    double medianCpu() const { return BENCH::median(cpu); }
    double listingsPerRun() const { return double(listings) / double(ms.size()); }
};

// A copy of a kept company and what was measured in it.
struct Variant {
    fs::path root;  // the installation
    int years = 1;
    bool sides = false, storesOnly = false;
    std::vector<std::string> customers;  // those the company holds
    std::vector<Figure> figures;         // in the order of the operations
    std::vector<double> rewrites;        // one flushed 4 KB rewrite in the company folder after each store
    std::set<std::string> gone;          // the declarations' numbers renumbered away
    double rewrite() const { return rewrites.empty() ? 0 : BENCH::median(rewrites); }
};

const char* current = "";  // the operation measured, for the notices
std::vector<std::pair<std::string, int>> notices;

// The operations measured, in the company of YEARS agency-years whose folder is FOLDER.
// GONE: the numbers renumbered away so far.
std::vector<Op> operations(int years, const std::string& folder, const std::vector<std::string>& customers,
                           Editor& ed, std::mt19937& rnd, std::set<std::string>& gone) {
    const int N = years * DECLS_PER_YEAR;
    auto who = [&customers](int k) { return customers[size_t(k * 7919) % customers.size()]; };
    auto day = [](int k) { return AGENCY::detail::dateOf(0, k * 13 % 336); };
    // Stored declarations met by the measures, each once, spread over the whole company.
    auto stored = [N, &gone](int k, int which) {
        for (int64_t j = int64_t(k) * 7919 + which * 104729;; ++j)
            if (!gone.count(numberOf(int(j % N)))) return numberOf(int(j % N));
    };
    // A stored declaration opened in the editor, one whose date box holds a date (the made-up
    // declarations' free text falls on it at times): its store has nothing to tell the clerk.
    auto openDated = [stored, &ed](int k, int which) {
        for (int w = which;; w += 5) {
            ed.begin();
            ed.number(stored(k, w));
            if ((BOD::BOO && UMAS::DATEOK(BOD::SOB(BOD::DIA, BOD::GV, 8))) || w > 50) return stored(k, w);
            ed.end();
        }
    };
    return {
        {"company choice", false, {}, [](int) {
             choose();
             return true;
         }, {}},
        {"new receipt", true, {}, [=](int k) {
             return AGENCY::detail::receipt(60000 + k, day(k), who(k), std::to_string(5 + k));
         }, {}},
        {"new invoice", true, {}, [=](int k) {
             return AGENCY::detail::invoice(0, 90000 + k, day(k), who(k), 100 + k);
         }, {}},
        {"changed customer", true, {}, [=, &rnd](int k) {
             ARP0::EA = who(k);
             if (!ARP0::CHO(0)) return false;
             ARP0::RR0 r = ARP0::R0;
             r.DI = "ODOS " + std::to_string(k) + " " + std::to_string(rnd() % 100000);
             return ARP0::STORE(0, r) == ARP0::Stored::WRITTEN;
         }, {}},
        {"changed declaration", true, [=, &ed, &rnd](int k) {
             openDated(k, 1);
             BOD::BOS(BOD::DIA, BOD::GV, 10 + int(rnd() % 100), "CHANGE " + std::to_string(k));
         }, [&ed](int) {
             ed.d.store();
             return BOD::BOO;
         }, [&ed](int) { ed.end(); }},
        {"renumbered with side files", true, [=, &ed, &gone](int k) {
             const std::string from = openDated(k, 2);
             gone.insert(from);
             for (const char* e : {".T44", ".O1", ".02"}) sideFile(folder, from + e);
         }, [&ed](int k) {
             ed.number(freeNumber(k), "N");
             return PLAT::fileExists(UMAS::PATH + freeNumber(k) + ".O1");
         }, [&ed](int) { ed.end(); }},
        {"template copied with side files", true, [&ed](int) {
             ed.begin(1, TEMPLATE);
             ed.number(TEMPLATE);
         }, [&ed](int k) {
             ed.number(freeNumber(1000 + k), "N");
             return PLAT::fileExists(UMAS::PATH + freeNumber(1000 + k) + ".T44");
         }, [&ed](int) { ed.end(); }},
        {"stored number opened", false, [&ed](int) { ed.begin(); }, [=, &ed](int k) {
             ed.number(stored(k, 3));
             return BOD::BOO;
         }, [&ed](int) { ed.end(); }},
        {"free number opened", false, [&ed](int) { ed.begin(); }, [&ed](int k) {
             ed.number(freeNumber(2000 + k));
             return !BOD::BOO;
         }, [&ed](int) { ed.end(); }},
    };
}

// A copy of the kept company of YEARS agency-years as the installation BASE/NAME, with a side file
// for each stored declaration added when SIDES, the side files flushed to the disk.
Variant prepare(const fs::path& cache, const fs::path& base, const std::string& name, int years, bool sides,
                bool storesOnly, const std::vector<std::string>& customers) {
    const auto m = BENCH::Clock::now();
    Variant v;
    v.root = base / name;
    v.years = years;
    v.sides = sides;
    v.storesOnly = storesOnly;
    v.customers = customers;
    v.customers.resize(std::min(customers.size(), size_t(years * AGENCY::Scale{}.customers)));
    fs::current_path(base);
    fs::copy(cache / (years == 1 ? "one" : "seven"), v.root, fs::copy_options::recursive);
    fs::current_path(v.root);
    choose();
    const std::string folder = companyFolder();
    if (sides)
        for (int i = 0; i < years * DECLS_PER_YEAR; ++i) sideFile(folder, numberOf(i) + ".T44");
    sideFile(folder, TEMPLATE + ".T44");
    sync();
    UMAS::releaseAllLocks();
    fs::current_path(base);
    std::printf("folder: %d agency-year%s, %s side files, %s: made in %.1f s\n", years, years == 1 ? "" : "s",
                sides ? "with" : "without", base.string().rfind("/dev/shm", 0) == 0 ? "in memory" : "on the disk",
                BENCH::msSince(m) / 1000);
    return v;
}

// One round of the measures in the variant V (after the company choice that opens it): REPS (or
// the given number of) timed runs of each operation, then one more that counts the flushes of a store. Round R takes numbers
// and documents of its own.
void measure(Variant& v, int round, int reps = REPS) {
    fs::current_path(v.root);
    choose();
    const std::string folder = companyFolder();
    Editor ed;
    std::mt19937 rnd(uint32_t(3 + round));
    size_t i = 0;
    for (const Op& op : operations(v.years, folder, v.customers, ed, rnd, v.gone)) {
        if (v.storesOnly && !op.store) continue;
        if (v.figures.size() <= i) v.figures.push_back({op.name, op.store, {}, {}, 0, 0, 0});
        Figure& f = v.figures[i++];
        current = op.name;
        int failed = 0;
        const int k0 = round * (REPS + 1);
        for (int k = k0; k <= k0 + reps; ++k) {
            if (op.before) op.before(k);
            if (k == k0 + reps) {
                PLAT::recordFileEvents(true);
                failed += !op.run(k);
                f.files = f.folders = 0;
                for (const PLAT::FileEvent& e : PLAT::recordedFileEvents()) {
                    f.files += e.kind == PLAT::FileEvent::FLUSH;
                    f.folders += e.kind == PLAT::FileEvent::FLUSHDIR;
                }
                PLAT::recordFileEvents(false);
                if (op.after) op.after(k);
                break;
            }
            const uint64_t l0 = PLAT::folderListings();
            const auto a = BENCH::Clock::now();
            const double c0 = cpuMs();
            failed += !op.run(k);
            f.ms.push_back(BENCH::msSince(a));
            f.cpu.push_back(cpuMs() - c0);
            f.listings += PLAT::folderListings() - l0;
            if (op.after) op.after(k);
            if (op.store) {
                // One flushed rewrite after each store, so that both see the disk alike.
                const auto r = BENCH::Clock::now();
                PLAT::writeWholeAtomic(UMAS::PATH + "REWRITE.DAT", std::string(4096, 'R'));
                v.rewrites.push_back(BENCH::msSince(r));
            }
        }
        if (failed) std::printf("folder: %s did not do its work %d times of %d\n", op.name, failed, reps + 1);
    }
    current = "";
    UMAS::releaseAllLocks();
    fs::current_path(v.root.parent_path());
}

void folderBench() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path old = fs::current_path();
    char tmpl[] = "/dev/shm/korvex-folder-XXXXXX";
    if (!fs::is_directory("/dev/shm")) std::snprintf(tmpl, sizeof tmpl, "/tmp/korvex-folder-XXXXXX");
    char diskTmpl[] = "/tmp/korvex-folder-disk-XXXXXX";
    if (!mkdtemp(tmpl) || !mkdtemp(diskTmpl)) {
        std::perror("mkdtemp");
        return;
    }
    const fs::path base = tmpl, disk = diskTmpl;
    auto hc = std::make_unique<PLAT::HeadlessConsole>();
    con = hc.get();
    con->onIdle = [] {
        // Each notice is answered; what it said is told at the end, by operation.
        // The text inside a frame ("║" is 0xBA in code page 737), else the last row written.
        std::string said, framed;
        for (int y = 1; y <= 25; ++y) {
            const std::string row = con->text(y);
            const size_t a = row.find_first_not_of(' '), b = row.find_last_not_of(' ');
            if (y >= 22 && a != std::string::npos) said = row.substr(a, b - a + 1);
            const size_t l = row.find('\xBA'), r = row.rfind('\xBA');
            if (l != std::string::npos && r > l + 1) {
                std::string in = row.substr(l + 1, r - l - 1);
                const size_t i = in.find_first_not_of(' '), j = in.find_last_not_of(' ');
                if (i != std::string::npos) framed += (framed.empty() ? "" : " / ") + in.substr(i, j - i + 1);
            }
        }
        if (!framed.empty()) said = framed + " | " + said;
        const std::string key = std::string(current) + ": " + PLAT::cp737ToUtf8(said);
        auto it = std::find_if(notices.begin(), notices.end(), [&key](const auto& n) { return n.first == key; });
        if (it == notices.end()) notices.emplace_back(key, 1);
        else ++it->second;
        con->ch(27);
    };
    PLAT::setConsole(std::move(hc));
    UMAS::USER_ID = "1";
    fs::copy(fs::path(KORVEX_BINARY_DIR) / "demo", base / "demo", fs::copy_options::recursive);
    fs::current_path(base / "demo");
    START::ARXI();
    auto finish = [&] {
        fs::current_path(old);
        fs::remove_all(base);
        fs::remove_all(disk);
    };

    const auto a = BENCH::Clock::now();
    const fs::path cache = cachedCompanies(base);
    if (cache.empty()) return finish();
    std::printf("folder: the companies of one and seven agency-years ready in %.1f s\n", BENCH::msSince(a) / 1000);
    std::vector<std::string> customers;
    {
        std::ifstream in(cache / "customers");
        for (std::string l; std::getline(in, l);)
            if (!l.empty()) customers.push_back(l);
    }
    if (customers.empty()) {
        std::printf("folder: no customers kept\n");
        return finish();
    }

    // In memory: [one year, seven years][without, with side files], measured in turn ROUNDS times,
    // so that a burst of other work on the machine falls on every one alike. On the disk, for the
    // flushed rewrites: the stores with side files, once.
    constexpr int ROUNDS = 3, DISK_REPS = 15;
    Variant at[2][2];
    for (int y = 0; y < 2; ++y)
        for (int s = 0; s < 2; ++s)
            at[y][s] = prepare(cache, base, "m" + std::to_string(y) + std::to_string(s), y ? 7 : 1, s == 1, false,
                               customers);
    const auto m = BENCH::Clock::now();
    for (int r = 0; r < ROUNDS; ++r)
        for (auto& row : at)
            for (Variant& v : row) measure(v, r);
    std::printf("folder: %d rounds measured in memory in %.1f s\n", ROUNDS, BENCH::msSince(m) / 1000);
    Variant onDisk[2];
    for (int y = 0; y < 2; ++y) {
        onDisk[y] = prepare(cache, disk, "d" + std::to_string(y), y ? 7 : 1, true, true, customers);
        const auto d = BENCH::Clock::now();
        measure(onDisk[y], 0, DISK_REPS);
        const auto e = BENCH::Clock::now();
        fs::remove_all(onDisk[y].root);
        std::printf("folder: measured on the disk in %.1f s, removed in %.1f s\n",
                    std::chrono::duration<double>(e - d).count(), BENCH::msSince(e) / 1000);
    }

    std::printf("folder: medians of %d runs in memory: ms the time, cpu the part on the processor (ms), listings the "
                "readings of a folder's entries per run; 1y, 7y: one, seven agency-years\n",
                ROUNDS * REPS);
    std::printf("folder: on the disk, medians of %d runs; one flushed rewrite of a 4 KB file: median %.3f ms (1y), "
                "%.3f ms (7y)\n",
                DISK_REPS, onDisk[0].rewrite(), onDisk[1].rewrite());
    for (size_t i = 0; i < at[0][0].figures.size(); ++i) {
        const char* op = at[0][0].figures[i].name;
        for (int y = 0; y < 2; ++y) {
            const int years = y ? 7 : 1;
            const Figure &plain = at[y][0].figures[i], &side = at[y][1].figures[i];
            std::printf("%-31s %dy: %7.3f ms %6.3f cpu %4.1f listings | %5d side files: %7.3f ms %6.3f cpu %4.1f "
                        "listings | %5.2f x (aim: within 1.2 x of itself without the side files)\n",
                        op, years, plain.medianMs(), plain.medianCpu(), plain.listingsPerRun(),
                        years * DECLS_PER_YEAR, side.medianMs(), side.medianCpu(), side.listingsPerRun(),
                        side.medianMs() / plain.medianMs());
            if (!side.store) continue;
            const auto d = std::find_if(onDisk[y].figures.begin(), onDisk[y].figures.end(),
                                        [op](const Figure& f) { return std::string(f.name) == op; });
            if (d != onDisk[y].figures.end())
                std::printf("%-31s %dy: %5d side files, on the disk: %7.3f ms = %5.2f flushed rewrites (aim: under 4); "
                            "%d file + %d folder flushes\n",
                            op, years, years * DECLS_PER_YEAR, d->medianMs(), d->medianMs() / onDisk[y].rewrite(),
                            d->files, d->folders);
        }
        auto ratio = [&at, i](int s, bool cpu) {
            const Figure &one = at[0][s].figures[i], &seven = at[1][s].figures[i];
            return cpu ? seven.medianCpu() / one.medianCpu() : seven.medianMs() / one.medianMs();
        };
        std::printf("%-31s 7y / 1y: %5.2f, cpu %5.2f | with side files: %5.2f, cpu %5.2f | (aim: flat, within 1.2)\n",
                    op, ratio(0, false), ratio(0, true), ratio(1, false), ratio(1, true));
    }
    for (const auto& [what, n] : notices) std::printf("folder: a notice waited for a key %d times: %s\n", n, what.c_str());
    finish();
}

BENCH::Register reg("folder", folderBench);

}  // namespace
