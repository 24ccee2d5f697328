// The declaration store with 60000 declarations: find and load one declaration, and read one year
// (5000 declarations) by date as the list by date does; with the continuation-sheet store of 60000
// items, every kind of store (a new, a changed, a deleted declaration; a declaration renumbered or
// deleted with its items; a new, a changed, a deleted item), each made all or nothing through the
// journal, set beside one flushed rewrite of a 4 KB file on the same disk: each store should stay
// under four such rewrites. Then, in company folders of one and of seven agency-years (5000
// declarations a year, each with an item and a side file ".T44"), the stores that carry side files:
// a declaration renumbered with its item and three side files, and one copied from a template with
// its item and side file, each with its flushes counted.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/umas.h"
#include "bench.h"
#include "declarations/bod.h"
#include "declarations/dias.h"
#include "declarations/ek0_editor.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/fatal.h"
#include "platform/journal.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

std::vector<uint8_t> dia(BOD::SCB_BYTES), gv(BOD::GGV_BYTES);

// A form of four boxes to a row, every box 12 cells of free text except the number and the date.
void form() {
    BOD::DIA = BOD::SCB{dia.data(), BOD::PAGE_ROWS};
    BOD::GV = BOD::GGV{gv.data(), BOD::BOXES};
    for (size_t i = 0; i < dia.size(); i += 2) dia[i] = ' ', dia[i + 1] = 7;
    for (int i = 1; i <= BOD::BOXES; ++i) {
        BOD::GV.at(i, 1) = uint8_t(1 + ((i - 1) % 4) * 20);
        BOD::GV.at(i, 2) = uint8_t(1 + (i - 1) / 4);
        BOD::GV.at(i, 3) = 12;
        BOD::GV.at(i, 4) = BOD::TY_TEXT;
    }
    BOD::GV.at(1, 4) = BOD::TY_NUM;
    BOD::GV.at(8, 4) = BOD::TY_DATE;
    BOD::GV.at(8, 3) = 6;
}

// A typical declaration: some thirty boxes filled.
void fill(const std::string& n, const std::string& date, int cust, std::mt19937& rnd) {
    for (int i = 1; i <= BOD::BOXES; ++i) BOD::BOS(BOD::DIA, BOD::GV, i, "");
    BOD::BOS(BOD::DIA, BOD::GV, 1, n);
    BOD::BOS(BOD::DIA, BOD::GV, 8, date);
    for (int k = 0; k < 30; ++k) BOD::BOS(BOD::DIA, BOD::GV, 2 + int(rnd() % 200), std::string(1 + rnd() % 12, char('A' + rnd() % 26)));
    BOD::BOS(BOD::DIA, BOD::GV, 142, "    IMP");
    BOD::TM = STORE::padKey(n, 10);
    BOD::HM = date;
    BOD::PR = cust;
    BOD::BOO = false;
    BOD::CSM.clear();
}

// The date of day number z (1990 to 2049).
std::string dateOfDay(int z) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d%02d%02d", 1 + z % 372 % 31, 1 + z % 372 / 31, (90 + z / 372) % 100);
    return b;
}

// The processor time of this thread so far, in ms.
double cpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One whole-file rewrite of 4 KB (temporary file, flush, rename) in dir, in ms. Taken after each
// store measured, so that both see the same disk.
double flushedRewrite(const std::string& dir) {
    auto a = Clock::now();
    PLAT::writeWholeAtomic(dir + "/REWRITE.DAT", std::string(4096, 'R'));
    return ms(a, Clock::now());
}

// A sheet page of 165 boxes, five to a row, 12 cells each; boxes 1 and 3 (sheet and item) two.
std::vector<uint8_t> bis(BOD::SCB_BYTES), gb(BOD::GGV_BYTES);
void sheetForm() {
    BOD::BIS = BOD::SCB{bis.data(), BOD::SHEET_ROWS};
    BOD::GB = BOD::GGV{gb.data(), BOD::BOXES};
    for (size_t i = 0; i < bis.size(); i += 2) bis[i] = ' ', bis[i + 1] = 7;
    for (int i = 1; i <= BOD::BOXES; ++i) {
        const int n = std::min(i, BOD::SHEET_BOXES);
        BOD::GB.at(i, 1) = uint8_t(1 + ((n - 1) % 5) * 16);
        BOD::GB.at(i, 2) = uint8_t(1 + (n - 1) / 5);
        BOD::GB.at(i, 3) = 12;
        BOD::GB.at(i, 4) = BOD::TY_TEXT;
    }
    for (int b : {1, 3}) BOD::GB.at(b, 3) = 2, BOD::GB.at(b, 4) = BOD::TY_ZNUM;
}

// A typical item: some twenty boxes filled.
void fillItem(const std::string& number, std::mt19937& rnd) {
    for (int i = 1; i <= BOD::SHEET_BOXES; ++i) BOD::BOS(BOD::BIS, BOD::GB, i, "");
    BOD::BOS(BOD::BIS, BOD::GB, 1, "01");
    BOD::BOS(BOD::BIS, BOD::GB, 3, "02");
    BOD::BOS(BOD::BIS, BOD::GB, 10, number);
    for (int k = 0; k < 20; ++k)
        BOD::BOS(BOD::BIS, BOD::GB, 4 + int(rnd() % 150), std::string(1 + rnd() % 12, char('A' + rnd() % 26)));
    BOD::BM = STORE::padKey(number + "0102", 14);
    BOD::BOB = false;
}

// A sheet item of declaration number on sheet 01, item it; loads it when stored.
void itemOf(const std::string& number, int it, std::mt19937& rnd) {
    fillItem(number, rnd);
    const std::string two = std::string(1, char('0' + it / 10)) + char('0' + it % 10);
    BOD::BOS(BOD::BIS, BOD::GB, 3, two);
    BOD::BM = STORE::padKey(number + "01" + two, 14);
    EKDO::CHOB();
}

// Loads declaration n for a store that replaces or deletes it; false when it is not there.
bool open(const std::string& n) {
    BOD::TM = STORE::padKey(n, 10);
    EK0::CHO();
    return BOD::BOO && EK0::DISF_RUF(false);
}

// The renumbering of the editor, as one group: the old number's declaration and items deleted,
// the items copied under the new number, the form stored under it; then `within`, when given and
// the group still holds (the editor's side files), as part of the same store.
bool renumber(const std::string& from, const std::string& to, std::mt19937& rnd,
              const std::function<void()>& within = {}) {
    STORE::Group g(UMAS::PATH, STORE::declDoc(to), false);
    if (!open(from)) return false;
    BOD::DELD();
    for (const auto& [key, pos] : STORE::itemsOf(UMAS::PATH, from).items) {
        BOD::BM = key;
        BOD::BOB = true;
        BOD::XNB = pos;
        BOD::OOB = key;
        EKDO::RUFB(23, false);
        EKDO::DELB();
        BOD::BM = STORE::padKey(to + key.substr(from.size(), 4), 14);
        BOD::BOB = false;
        BOD::BOS(BOD::BIS, BOD::GB, 10, to);
        EKDO::KATB();
    }
    fill(to, "010124", 65000, rnd);
    EK0::KATD();
    if (within && g.holds()) within();
    return g.end().stored;
}

// The items of `from` copied under `to`, as a copy from a template makes them.
void copyItems(const std::string& from, const std::string& to) {
    for (const auto& [key, pos] : STORE::itemsOf(UMAS::PATH, from).items) {
        BOD::BM = key;
        BOD::BOB = true;
        BOD::XNB = pos;
        BOD::OOB = key;
        EKDO::RUFB(23, false);
        BOD::BM = STORE::padKey(to + key.substr(from.size(), 4), 14);
        BOD::BOB = false;
        BOD::BOS(BOD::BIS, BOD::GB, 10, to);
        EKDO::KATB();
    }
}

// The flushes one store makes (each file's and the folder's), counted on a run of its own.
struct Flushes {
    int files = 0, folders = 0;
};
Flushes countFlushes(const std::function<bool()>& run) {
    PLAT::recordFileEvents(true);
    run();
    Flushes f;
    for (const PLAT::FileEvent& e : PLAT::recordedFileEvents()) {
        f.files += e.kind == PLAT::FileEvent::FLUSH;
        f.folders += e.kind == PLAT::FileEvent::FLUSHDIR;
    }
    PLAT::recordFileEvents(false);
    return f;
}

bool deleteWithItems(const std::string& n) {
    STORE::Group g(UMAS::PATH, STORE::declDoc(n), true);
    if (!open(n)) return false;
    BOD::DELD();
    for (const auto& [key, pos] : STORE::itemsOf(UMAS::PATH, n).items) {
        BOD::BM = key;
        BOD::BOB = true;
        BOD::XNB = pos;
        BOD::OOB = key;
        EKDO::DELB();
    }
    return g.end().stored;
}

// A company folder of `years` agency-years: per year 5000 declarations, each with an item and a
// side file ".T44"; a template (number 8888888) with an item and a side file. Then a declaration
// renumbered with its item and three side files, and one copied from the template with its item
// and side file, each followed by a flushed 4 KB rewrite on the same disk.
void sideFileStores(int years) {
    char tmpl[] = "/tmp/korvex-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    UMAS::PATH = dir + "/";
    STORE::installFiles(UMAS::PATH);
    std::mt19937 rnd(11);
    const int N = 5000 * years;
    std::vector<std::string> numbers;
    for (int i = 0; i < N; ++i) numbers.push_back(std::to_string(1 + i % 9) + std::to_string(10000 + i / 9));
    const std::string TEMPLATE = "8888888";
    const int y2024 = *STORE::dayKey("010124");
    {
        STORE::Group all(UMAS::PATH, "FILL", false);
        for (int i = N - 1; i >= 0; --i) {
            fill(numbers[size_t(i)], dateOfDay(y2024 - 372 * (i / 5000) + (i / 12) % 366), i % 10 == 0 ? int(rnd() % 5000) : 65000, rnd);
            EK0::KATD();
        }
        fill(TEMPLATE, "010124", 65000, rnd);
        EK0::KATD();
        if (!all.end().stored) {
            std::printf("side files: the declarations were not stored\n");
            return;
        }
    }
    {
        STORE::Group all(UMAS::PATH, "FILL", false);
        for (int i = N - 1; i >= 0; --i) {
            itemOf(numbers[size_t(i)], 2, rnd);
            EKDO::KATB();
        }
        itemOf(TEMPLATE, 2, rnd);
        EKDO::KATB();
        if (!all.end().stored) {
            std::printf("side files: the items were not stored\n");
            return;
        }
    }
    auto side = [&](const std::string& name) {
        if (FILE* f = std::fopen((dir + "/" + name).c_str(), "wb")) {
            const std::string b = "side file " + name + "\r\n" + std::string(600, 'S');
            std::fwrite(b.data(), 1, b.size(), f);
            std::fclose(f);
        }
    };
    for (const std::string& n : numbers) side(n + ".T44");
    side(TEMPLATE + ".T44");
    sync();
    std::filesystem::remove(dir + "/DJOURNAL.DAT");
    // The company choice lists the company folder once; the stores then find names from that.
    PLAT::readFolderOnce(UMAS::PATH);

    EK0::Disf editor;
    auto fresh = [](int k) { return std::to_string(1 + k % 9) + std::to_string(200000 + k); };
    struct Kind {
        const char* name;
        std::function<bool(int k)> run;
        std::vector<double> times, cpu;
        Flushes flushes;
    };
    std::vector<Kind> kinds = {
        {"renumbered, item, 3 side files", [&](int k) {
             const std::string& from = numbers[size_t(k) * 37 % size_t(N)];
             const std::string to = fresh(k);
             // The side files of the items the declaration has, as the editor takes them.
             const std::vector<int> items = editor.itemNumbers(from);
             return renumber(from, to, rnd, [&] {
                 editor.YPOD = 0;
                 editor.followingSideFiles(true, from, to, items);
             });
         }},
        {"copied from a template, side file", [&](int k) {
             const std::string to = fresh(1000 + k);
             const std::vector<int> items = editor.itemNumbers(TEMPLATE);
             STORE::Group g(UMAS::PATH, STORE::declDoc(to), false);
             fill(to, "020124", 65000, rnd);
             EK0::KATD();
             copyItems(TEMPLATE, to);
             if (g.holds()) {
                 editor.YPOD = 1;
                 editor.followingSideFiles(false, TEMPLATE, to, items);
             }
             return g.end().stored;
         }},
    };
    constexpr int REPS = 40;
    std::vector<double> rewrite;
    for (Kind& kind : kinds) {
        for (int k = 0; k <= REPS; ++k) {
            if (kind.name[0] == 'r') {
                // The declaration's other side files, there before the renumbering as the T44 is.
                const std::string& from = numbers[size_t(k) * 37 % size_t(N)];
                side(from + ".O1");
                side(from + ".02");
            }
            if (k == REPS) {
                kind.flushes = countFlushes([&] { return kind.run(k); });
                break;
            }
            auto a = Clock::now();
            const double c = cpuMs();
            const bool ok = kind.run(k);
            kind.times.push_back(ms(a, Clock::now()));
            kind.cpu.push_back(cpuMs() - c);
            if (!ok) std::printf("%s: not stored at %d\n", kind.name, k);
            rewrite.push_back(flushedRewrite(dir));
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double r4k = median(rewrite);
    std::printf("%d agency-year%s with side files: one flushed rewrite of a 4 KB file: median %6.3f ms\n", years,
                years == 1 ? "" : "s", r4k);
    for (const Kind& kind : kinds)
        std::printf("store: %-34s median %6.3f ms = %5.2f flushed rewrites (aim: under 4), %5.3f ms on the processor, "
                    "%d file flushes + %d folder flushes\n",
                    kind.name, median(kind.times), median(kind.times) / r4k, median(kind.cpu), kind.flushes.files,
                    kind.flushes.folders);
    std::filesystem::remove_all(dir);
}

}  // namespace

void storeBench() {
    PLAT::setConsole(std::make_unique<PLAT::HeadlessConsole>());
    char tmpl[] = "/tmp/korvex-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    UMAS::PATH = dir + "/";
    STORE::installFiles(UMAS::PATH);
    form();
    sheetForm();
    std::mt19937 rnd(7);
    // 60000 declarations: numbers 6 digits, first digit 1..9; 5000 of them dated in 2024, the
    // others spread over 1990 to 2049 (the day and customer chains hold 65536 records in all); one
    // in ten has a customer. Stored in falling key order, so that filling stays quick; all of them
    // one store of the journal. Then an item for each, the same way.
    constexpr int N = 60000;
    std::vector<std::string> numbers;
    for (int i = 0; i < N; ++i) numbers.push_back(std::to_string(1 + i % 9) + std::to_string(10000 + i / 9));
    auto t0 = Clock::now();
    {
        STORE::Group all(UMAS::PATH, "FILL", false);
        for (int i = N - 1; i >= 0; --i) {
            bool thisYear = i % 12 == 0;
            const int y2024 = *STORE::dayKey("010124");
            int z = thisYear ? y2024 + (i / 12) % 366 : (i * 7) % STORE::DAY_HEADS;
            if (!thisYear && z >= y2024 && z < y2024 + 372) z += 372;  // 2024 holds its 5000 only
            fill(numbers[size_t(i)], dateOfDay(z), i % 10 == 0 ? int(rnd() % 5000) : 65000, rnd);
            STORE::Result r = EK0::KATD();
            if (!r.stored || !r.notices.empty()) {
                std::printf("store refused or not chained at %d\n", i);
                return;
            }
        }
        if (!all.end().stored) {
            std::printf("the declarations were not stored\n");
            return;
        }
    }
    auto t1 = Clock::now();
    std::printf("store 60000 declarations (one store): %8.0f ms\n", ms(t0, t1));
    {
        STORE::Group all(UMAS::PATH, "FILL", false);
        for (int i = N - 1; i >= 0; --i) {
            itemOf(numbers[size_t(i)], 2, rnd);
            if (!EKDO::KATB().stored) {
                std::printf("sheet store refused at %d\n", i);
                return;
            }
        }
        if (!all.end().stored) {
            std::printf("the items were not stored\n");
            return;
        }
    }
    std::printf("store 60000 sheet items (one store):  %8.0f ms\n", ms(t1, Clock::now()));
    // The journal file keeps the length of its largest store (tens of MB after these two): gone,
    // as after an installation, so that the stores below are timed as a clerk's are.
    std::filesystem::remove(dir + "/DJOURNAL.DAT");
    PLAT::readFolderOnce(UMAS::PATH);

    std::vector<double> find, load;
    for (int k = 0; k < 500; ++k) {
        const std::string& n = numbers[rnd() % N];
        BOD::TM = STORE::padKey(n, 10);
        auto a = Clock::now();
        EK0::CHO();
        auto b = Clock::now();
        if (!BOD::BOO) std::printf("not found: %s\n", n.c_str());
        EK0::DISF_RUF(false);
        BOD::LL = 23;
        EK0::DISF_RUF(true);
        auto c = Clock::now();
        find.push_back(ms(a, b));
        load.push_back(ms(b, c) / 2);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("find one number:       median %6.3f ms, worst %6.3f ms (aim: under 1)\n", median(find), worst(find));
    std::printf("load one declaration:  median %6.3f ms, worst %6.3f ms (aim: under 1)\n", median(load), worst(load));

    // Every kind of store, each followed by one flushed 4 KB rewrite. New numbers have 7 digits.
    constexpr int REPS = 60;
    std::vector<double> rewrite;
    struct Kind {
        const char* name;
        std::function<bool(int k)> run;
        std::vector<double> times;
        std::vector<double> cpu;  // the part of each spent on the processor (the rest waits on the disk)
    };
    auto fresh = [](int k) { return std::to_string(1 + k % 9) + std::to_string(100000 + k); };
    std::vector<Kind> kinds = {
        {"new declaration", [&](int k) {
             fill(fresh(k), "020124", k % 2 ? 17 : 65000, rnd);
             return EK0::KATD().stored;
         }},
        {"changed declaration", [&](int) {
             const std::string& n = numbers[rnd() % N];
             if (!open(n)) return false;
             BOD::CSM.clear();
             BOD::BOS(BOD::DIA, BOD::GV, 2 + int(rnd() % 200), std::string(1 + rnd() % 12, 'Z'));
             return EK0::KATD().stored;
         }},
        {"deleted declaration", [&](int k) { return open(fresh(k)) && BOD::DELD().stored; }},
        {"new item", [&](int k) {
             itemOf(numbers[size_t(k)], 3, rnd);
             return EKDO::KATB().stored;
         }},
        {"changed item", [&](int k) {
             itemOf(numbers[size_t(k)], 3, rnd);
             BOD::BOS(BOD::BIS, BOD::GB, 4 + int(rnd() % 150), std::string(1 + rnd() % 12, 'Z'));
             return BOD::BOB && EKDO::KATB().stored;
         }},
        {"deleted item", [&](int k) {
             itemOf(numbers[size_t(k)], 3, rnd);
             return BOD::BOB && EKDO::DELB().stored;
         }},
        {"renumbered with its item", [&](int k) { return renumber(numbers[size_t(k)], fresh(k), rnd); }},
        {"deleted with its item", [&](int k) { return deleteWithItems(fresh(k)); }},
    };
    for (Kind& kind : kinds) {
        for (int k = 0; k < REPS; ++k) {
            auto a = Clock::now();
            const double c = cpuMs();
            const bool ok = kind.run(k);
            kind.times.push_back(ms(a, Clock::now()));
            kind.cpu.push_back(cpuMs() - c);
            if (!ok) std::printf("%s: not stored at %d\n", kind.name, k);
            rewrite.push_back(flushedRewrite(dir));
        }
    }
    const double r4k = median(rewrite);
    std::printf("one flushed rewrite of a 4 KB file:   median %6.3f ms\n", r4k);
    for (const Kind& kind : kinds)
        std::printf("store: %-24s median %6.3f ms, worst %7.3f ms = %5.2f flushed rewrites (aim: under 4), %5.3f ms of it on the processor\n",
                    kind.name, median(kind.times), worst(kind.times), median(kind.times) / r4k, median(kind.cpu));

    // One year by date: every day chain of 2024, each declaration read by the list reader.
    std::vector<double> year;
    for (int rep = 0; rep < 5; ++rep) {
        auto a = Clock::now();
        DIAS::FT.open(UMAS::PATH + "DISM.DAT", PLAT::File::READ);
        DIAS::MFSIZE = DIAS::FT.size();
        STORE::Source dish = STORE::fileSource(UMAS::PATH + "DISH.DAT");
        std::vector<DIAS::REC> rows(6000);
        int CC = 0;
        int32_t from = *STORE::dayKey("010124"), to = *STORE::dayKey("311224");
        for (int32_t day = from; day <= to; ++day)
            for (int32_t x : STORE::walkChain(dish, day).positions) {
                DIAS::XND = x;
                ++CC;
                DIAS::RUFD(rows, 0, 0, "", "IMP", false, CC);
            }
        DIAS::FT.close();
        auto b = Clock::now();
        year.push_back(ms(a, b));
        if (rep == 0) std::printf("one year by date: %d declarations\n", CC);
    }
    std::printf("read one year by date: median %6.1f ms (aim: under 50)\n", median(year));
    std::filesystem::remove_all(dir);
    for (int years : {1, 7}) sideFileStores(years);
}

namespace {
// The stores with side files alone: BENCH=store_side (BENCH=store and a whole run take them with
// the others).
void sideFilesOnly() {
    if (!getenv("BENCH")) return;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PLAT::setConsole(std::make_unique<PLAT::HeadlessConsole>());
    form();
    sheetForm();
    for (int years : {1, 7}) sideFileStores(years);
}
BENCH::Register reg("store_side", sideFilesOnly);
}  // namespace
