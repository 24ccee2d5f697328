// Every kind of store of the declaration and sheet stores, stopped at every point: each store is
// made once with the file operations recorded; from them every disk state that a process stop
// (after any operation) or a power cut (at any flush, unflushed writes lost in any combination,
// a long write torn at a 4096-byte boundary) can leave is built; on each the completion of the
// company choice runs. The store files must then be, byte for byte, the old folder's or the new
// folder's, the checker must find them sound (records in their day and customer lists), and a
// second completion must change nothing. The renumberings, the deletion with items and the copy
// from a template run through the editor, as the clerk makes them; the side files of the
// declarations ("100.T44", ...) are among the files of every state: they follow the store whole or
// not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/ek0.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/journal.h"

using namespace BOD;
using PLAT::gr;

namespace {

constexpr uint8_t ENTER = 13, ESC = 27;
const char* const DIR = "DATABASE/ARXEIO0";

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string baseName(const std::string& p) { return p.substr(p.find_last_of('/') + 1); }
// The files of the stores, their journal and its count, and the declarations' side files ("100.T44",
// named after their number): what the crash states are about.
bool storeFile(const std::string& path) {
    const std::string b = upper(baseName(path));
    return b.rfind("DIS", 0) == 0 || b == "DIPE.DAT" || b.rfind("BIS", 0) == 0 || b.rfind("DJOURNAL.", 0) == 0 ||
           (!b.empty() && std::isdigit(static_cast<unsigned char>(b[0])));
}
// The side files of the base folder's declarations 100 and 300.
const char* const SIDE_100[] = {"100.T44", "100.O1", "100.02", "100.L2"};
const char* const SIDE_300[] = {"300.T44", "300.O2"};  // "300.O2": the vehicles of its item 02
std::string sideBytes(const std::string& name) { return "side file " + name + "\r\n"; }

// A state: each file's bytes (shared between the states that agree on it), nullptr when missing.
using Image = std::shared_ptr<const std::string>;
using State = std::map<std::string, Image>;

// The journal's clear records, torn by a power cut over any set of their sectors.
const CRASH::Sectored CLEARS = CRASH::journalClears({"DJOURNAL.DAT"});

// The states as CRASH::forEachState gives them, one at a time: after every prefix of the events,
// and at each flush boundary with unflushed writes lost (each alone, all, every subset of at most
// 8), a long write torn at each 4096-byte boundary, or the journal's clear record torn over every
// set of its sectors. Distinct ones only; their number. Built
// otherwise than the helper builds them, for the time a renumbering's states take (the helper
// copies and hashes the whole folder, 2.7 MB of indexes, for each of some thousands of choices):
// each file is built from the events kept on it alone (files joined by a rename, a side file moved
// to a new number, are built together), once for each distinct choice of them, and the states
// share the images of the files they agree on.
size_t eachState(const CRASH::Folder& before, const std::vector<PLAT::FileEvent>& ev,
                 const std::function<void(const State&)>& fn) {
    std::set<std::string> files;
    for (const auto& [p, b] : before) files.insert(p);
    // The files built together: each file's unit, named by one of its files.
    std::map<std::string, std::string> unit;
    std::function<std::string(const std::string&)> unitOf = [&](const std::string& f) -> std::string {
        auto it = unit.find(f);
        if (it == unit.end() || it->second == f) return f;
        return it->second = unitOf(it->second);
    };
    for (const PLAT::FileEvent& e : ev) {
        files.insert(e.path);
        if (e.kind == PLAT::FileEvent::RENAME || e.kind == PLAT::FileEvent::LINK) {
            files.insert(e.path2);
            const std::string a = unitOf(e.path), b = unitOf(e.path2);
            if (a != b) unit[b] = a;
        }
    }
    std::map<std::string, std::vector<std::string>> units;
    for (const std::string& f : files) units[unitOf(f)].push_back(f);
    std::vector<std::string> evUnit;
    for (const PLAT::FileEvent& e : ev) evUnit.push_back(unitOf(e.path));
    std::map<std::string, std::map<std::vector<int64_t>, std::map<std::string, std::pair<Image, size_t>>>> memo;
    std::set<size_t> seen;
    size_t n = 0;
    auto build = [&](size_t k, const std::set<size_t>& lost, size_t torn, size_t at, uint64_t mask = 0) {
        State st;
        size_t h = 0;
        for (const auto& [u, members] : units) {
            std::vector<int64_t> key;
            for (size_t i = 0; i < k; ++i)
                if (evUnit[i] == u && !lost.count(i)) {
                    key.push_back(int64_t(i));
                    if (i == torn) key.push_back(mask ? int64_t(mask) + (int64_t(1) << 50) : -int64_t(at));
                }
            auto& slot = memo[u][key];
            if (slot.empty()) {
                CRASH::Folder one;
                for (const std::string& f : members)
                    if (before.count(f)) one[f] = before.at(f);
                for (size_t i = 0; i < k; ++i)
                    if (evUnit[i] == u && !lost.count(i)) {
                        if (i == torn && mask != 0) {
                            CRASH::writeSectors(one[ev[i].path], ev[i].off, ev[i].bytes, mask);
                            continue;
                        }
                        PLAT::FileEvent e = ev[i];
                        if (i == torn) e.bytes.resize(at);
                        CRASH::applyEvents(one, {e}, DIR);
                    }
                for (const std::string& f : members) {
                    auto& s = slot[f];
                    s.second = 1;
                    if (one.count(f)) {
                        s.first = std::make_shared<const std::string>(std::move(one[f]));
                        s.second = std::hash<std::string>()(*s.first) | 2;
                    }
                }
            }
            for (const std::string& f : members) {
                st[f] = slot.at(f).first;
                h = h * 1000003u ^ std::hash<std::string>()(f) ^ slot.at(f).second;
            }
        }
        if (!seen.insert(h).second) return;
        ++n;
        fn(st);
    };
    auto isData = [&](size_t i) { return ev[i].kind == PLAT::FileEvent::WRITE || ev[i].kind == PLAT::FileEvent::CUT; };
    const size_t NONE = size_t(-1);
    for (size_t k = 0; k <= ev.size(); ++k) {
        build(k, {}, NONE, 0);
        if (k < ev.size() && ev[k].kind != PLAT::FileEvent::FLUSH && ev[k].kind != PLAT::FileEvent::FLUSHDIR) continue;
        std::vector<size_t> open;
        for (size_t i = 0; i < k; ++i) {
            if (!isData(i)) continue;
            bool flushed = false;
            for (size_t j = i + 1; j < k && !flushed; ++j)
                flushed = ev[j].kind == PLAT::FileEvent::FLUSH && ev[j].path == ev[i].path;
            if (!flushed) open.push_back(i);
        }
        if (open.empty()) continue;
        for (size_t i : open) build(k, {i}, NONE, 0);
        build(k, std::set<size_t>(open.begin(), open.end()), NONE, 0);
        if (open.size() <= 8)
            for (uint32_t m = 1; m < (1u << open.size()); ++m) {
                std::set<size_t> lost;
                for (size_t b = 0; b < open.size(); ++b)
                    if (m & (1u << b)) lost.insert(open[b]);
                build(k, lost, NONE, 0);
            }
        for (size_t i : open)
            if (ev[i].kind == PLAT::FileEvent::WRITE)
                for (size_t t = 4096; t < ev[i].bytes.size(); t += 4096) build(k, {}, i, t);
        // The journal's clear record torn over every set of its sectors.
        for (size_t i : open) {
            if (!CLEARS(ev[i])) continue;
            const size_t s = std::min<size_t>(CRASH::sectorsOf(ev[i].off, ev[i].bytes.size()), 12);
            for (uint64_t m = 1; m + 1 < (uint64_t(1) << s); ++m) build(k, {}, i, 0, m);
        }
    }
    return n;
}

class StoreCrash : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        // A memory file system: the flushes of thousands of completions cost nothing.
        work.reset();
        work = std::make_unique<TESTS::TempWorkDir>("/dev/shm");
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        for (auto& p : UMAS::PAREDE) p.TIMI = 0;
        ASSERT_TRUE(SETFORM("IMP"));
        LL = 23;
    }
    void TearDown() override {
        PLAT::recordFileEvents(false);
        con->onIdle = nullptr;
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }

    // ---- The folder's declarations and items, made through the store ----
    static void declaration(const std::string& n, const std::string& date, int cust, int len) {
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        BOS(DIA, GV, 1, n);
        BOS(DIA, GV, 8, date);
        for (int b = 2; b < 2 + len; ++b)
            if (b != 8) BOS(DIA, GV, b, "X" + n);
        TM = UMAS::LEJU(n, 10);
        HM = date;
        PR = cust;
        BOO = false;
        CSM.clear();
        AY = MOT{};
    }
    static bool load(const std::string& n) {
        TM = UMAS::LEJU(n, 10);
        return EK0::CHO().found && EK0::DISF_RUF(true);
    }
    static STORE::Result item(const std::string& number, const std::string& sheetItem, const std::string& text) {
        for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
        BOS(BIS, GB, 1, sheetItem.substr(0, 2));
        BOS(BIS, GB, 3, sheetItem.substr(2, 2));
        BOS(BIS, GB, 10, number);
        BOS(BIS, GB, 23, text);
        AYB = MOT{};
        BM = UMAS::LEJU(number + sheetItem, 14);
        EKDO::CHOB();
        return EKDO::KATB();
    }
    // Declarations of two days and customers, one deleted (its area free), and items.
    void base() {
        declaration("100", "011226", 3, 30);
        ASSERT_TRUE(EK0::KATD().stored);
        declaration("150", "011226", NO_CUSTOMER, 4);
        ASSERT_TRUE(EK0::KATD().stored);
        declaration("300", "021226", 4, 12);
        ASSERT_TRUE(EK0::KATD().stored);
        declaration("400", "021226", 3, 8);
        ASSERT_TRUE(EK0::KATD().stored);
        ASSERT_TRUE(load("150"));
        ASSERT_TRUE(DELD().stored);
        for (const char* it : {"0202", "0204"}) ASSERT_TRUE(item("100", it, "GOODS").stored);
        ASSERT_TRUE(item("300", "0202", "OTHER").stored);
        for (const char* f : SIDE_100) TESTS::writeFile(std::string(DIR) + "/" + f, sideBytes(f));
        for (const char* f : SIDE_300) TESTS::writeFile(std::string(DIR) + "/" + f, sideBytes(f));
    }
    // The side file NAME holds what FROM's side file of its kind held (FROM "": missing).
    static void expectSide(const std::string& name, const std::string& from) {
        const std::string p = std::string(DIR) + "/" + name;
        if (from.empty())
            EXPECT_FALSE(TESTS::exists(p)) << name;
        else
            EXPECT_EQ(TESTS::exists(p) ? TESTS::readFile(p) : "(missing)", sideBytes(from)) << name;
    }

    // ---- The editor ----
    // Runs the declaration editor of imports with the keys queued (KD, YPOD: opened from a template
    // slot); when they are used up it is left with Esc (and "N" should it ask).
    void edit(const std::string& kd = "", int ypod = 0) {
        con->onIdle = [&] {
            if (con->pending() > 0) return;
            con->ch(ESC);
            con->ch('N');
        };
        try {
            EK0::DISF(kd, "IMP", ypod);
        } catch (const PLAT::ScriptEnd&) {
            ADD_FAILURE() << "the editor did not return";
        }
        con->onIdle = nullptr;
        PLAT::Event e;
        while (con->poll(e)) {
        }
    }
    // Opens FROM and gives it the number TO (yes to the question; with replacing, yes to replacing
    // TO's stored declaration).
    void renumber(const std::string& from, const std::string& to, bool replacing) {
        con->keys(from);
        con->ch(ENTER);
        con->click(GV.COL(1), GV.ROW(1));
        con->keys(std::string(1, char(25)));
        con->keys(to);
        con->ch(ENTER);
        con->ch('N');
        if (replacing) con->ch('N');
        edit();
    }
    // Opens the template FROM from its slot and gives the copy the number TO (yes to the question).
    void fromTemplate(const std::string& from, const std::string& to) {
        con->ch(ENTER);
        con->click(GV.COL(1), GV.ROW(1));
        con->keys(std::string(1, char(25)));
        con->keys(to);
        con->ch(ENTER);
        con->ch('N');
        edit(from, 1);
    }
    void deleteByF5(const std::string& n) {
        con->keys(n);
        con->ch(ENTER);
        con->key(PLAT::SC::F5);
        con->ch('N');
        edit();
    }

    // ---- The states ----
    static CRASH::Folder storeFiles() {
        CRASH::Folder f;
        for (const auto& e : std::filesystem::directory_iterator(DIR)) {
            const std::string p = std::string(DIR) + "/" + e.path().filename().string();
            if (e.is_regular_file() && storeFile(p)) f[p] = TESTS::readFile(p);
        }
        return f;
    }
    // Makes the store files of the folder those of f.
    static void put(const CRASH::Folder& f) {
        for (const auto& [p, b] : storeFiles())
            if (!f.count(p)) std::filesystem::remove(p);
        for (const auto& [p, b] : f) TESTS::writeFile(p, b);
    }
    // A file's size (-1 when missing), the time of its last change and its inode (a file renamed
    // over another keeps its own time, and may have the other's size).
    struct Stamp {
        int64_t size = -1;
        int64_t ns = 0;
        uint64_t ino = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp(const std::string& p) {
        struct stat st;
        if (::stat(p.c_str(), &st) != 0) return {};
        return {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, uint64_t(st.st_ino)};
    }
    // The journal's set-aside copies and mark that a completion may leave.
    static std::vector<std::string> asideFiles() {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(DIR)) {
            const std::string b = upper(e.path().filename().string());
            if (b.rfind("DJOURNAL.", 0) == 0 && b != "DJOURNAL.DAT" && b != "DJOURNAL.SEQ") v.push_back(e.path().string());
        }
        return v;
    }
    // The first difference of the store files of `got` from `want`, the journal's own files left
    // out; empty when none.
    static std::string differs(const State& got, const State& want) {
        auto journal = [](const std::string& p) { return upper(baseName(p)).rfind("DJOURNAL.", 0) == 0; };
        std::set<std::string> paths;
        for (const auto& [p, i] : got) paths.insert(p);
        for (const auto& [p, i] : want) paths.insert(p);
        for (const std::string& p : paths) {
            if (journal(p)) continue;
            const auto g = got.find(p), w = want.find(p);
            const Image a = g == got.end() ? nullptr : g->second, b = w == want.end() ? nullptr : w->second;
            if (a == b || (a && b && *a == *b)) continue;
            if (!a || !b) return p + (a ? " should not exist" : " is missing");
            size_t i = 0;
            while (i < a->size() && i < b->size() && (*a)[i] == (*b)[i]) ++i;
            return p + " differs at byte " + std::to_string(i) + " (size " + std::to_string(a->size()) + ", expected " +
                   std::to_string(b->size()) + ")";
        }
        return "";
    }
    // Runs the store with its operations recorded, then every state it can leave; returns the
    // number of states. Only the files the store wrote differ between the states: they alone are
    // rewritten from state to state (a file whose size and time did not move is not read again),
    // and the checker runs once for each distinct outcome.
    size_t everyState(const std::string& name, const std::function<void()>& run) {
        const CRASH::Folder start = storeFiles();
        PLAT::recordFileEvents(true);
        run();
        std::vector<PLAT::FileEvent> events;
        std::set<std::string> touched;
        for (const PLAT::FileEvent& e : PLAT::recordedFileEvents())
            if (storeFile(e.path)) {
                events.push_back(e);
                touched.insert(e.path);
                if (!e.path2.empty()) touched.insert(e.path2);
            }
        PLAT::recordFileEvents(false);
        CRASH::Folder before;
        State old, fresh;
        for (const std::string& p : touched) {
            if (start.count(p)) {
                before[p] = start.at(p);
                old[p] = std::make_shared<const std::string>(start.at(p));
            }
            if (std::filesystem::exists(p)) fresh[p] = std::make_shared<const std::string>(TESTS::readFile(p));
        }
        EXPECT_FALSE(differs(old, fresh).empty()) << name << ": the store wrote nothing";
        State disk = fresh;
        std::map<std::string, Stamp> stamps;
        for (const std::string& p : touched) stamps[p] = stamp(p);
        auto reread = [&] {
            State f;
            for (const std::string& p : touched) {
                const Stamp now = stamp(p);
                if (now.size < 0) continue;
                f[p] = now == stamps[p] && disk.count(p) ? disk.at(p) : std::make_shared<const std::string>(TESTS::readFile(p));
            }
            return f;
        };
        std::map<const std::string*, size_t> hashes;
        std::set<size_t> checked;
        size_t told = 0, bad = 0;
        const size_t n = eachState(before, events, [&](const State& state) {
            if (bad >= 3) return;
            for (const auto& [p, want] : state) {
                const auto have = disk.find(p);
                if (!want) {
                    if (have != disk.end()) std::filesystem::remove(p), disk.erase(p);
                } else if (have == disk.end() || (have->second != want && *have->second != *want)) {
                    TESTS::writeFile(p, *want);
                    disk[p] = want;
                }
                stamps[p] = stamp(p);
            }
            const std::vector<std::string> lines = STORE::recover(UMAS::PATH);
            told += !lines.empty();
            const State got = reread();
            disk = got;
            for (const std::string& p : touched) stamps[p] = stamp(p);
            const std::string fromOld = differs(got, old), fromNew = differs(got, fresh);
            if (!fromOld.empty() && !fromNew.empty()) {
                ++bad;
                ADD_FAILURE() << name << ": neither the old nor the new state: against the old " << fromOld
                              << "; against the new " << fromNew;
            }
            size_t h = 0;
            for (const auto& [p, i] : got) {
                auto it = hashes.find(i.get());
                if (it == hashes.end()) it = hashes.emplace(i.get(), std::hash<std::string>()(*i)).first;
                h = h * 1000003u ^ it->second;
            }
            if (checked.insert(h).second) {
                STORE::CheckOptions strict;
                strict.strict = true;
                const STORE::Report r = STORE::check(UMAS::PATH, strict);
                if (!r.errors.empty()) {
                    ++bad;
                    ADD_FAILURE() << name << ": the checker: " << r.errors.front();
                }
            }
            const std::vector<std::string> aside = asideFiles();
            const bool quiet = STORE::recover(UMAS::PATH).empty();
            const State again = reread();
            bool same = again.size() == got.size();
            for (const auto& [p, i] : again) same = same && got.count(p) && (got.at(p) == i || *got.at(p) == *i);
            if (!quiet || !same || asideFiles() != aside) {
                ++bad;
                ADD_FAILURE() << name << ": a second completion changed something";
            }
            for (const std::string& f : aside) std::filesystem::remove(f);
        });
        // The same states as the shared helper gives (which builds each one whole: asked only where
        // the store is short).
        if (events.size() <= 24) {
            EXPECT_EQ(CRASH::forEachState(before, events, DIR, [](const CRASH::State&) {}, CLEARS), n) << name;
        }
        std::printf("[ crash states ] %-48s %4zu states, %4zu completed or told\n", name.c_str(), n, told);
        put(start);
        return n;
    }
};

// The kinds of store, each made once on the base folder.
enum Kind { NEW_DECL, CHANGED_DECL, DELETED_DECL, NEW_ITEM, CHANGED_ITEM, DELETED_ITEM, FREE_FORGOTTEN, RENUMBERED,
            RENUMBERED_OVER, DELETED_WITH_ITEMS, FROM_TEMPLATE };

class StoreCrashKind : public StoreCrash, public ::testing::WithParamInterface<Kind> {
protected:
    // The store of the kind: its name and the run.
    std::pair<const char*, std::function<void()>> store(Kind k) {
        switch (k) {
            case NEW_DECL:
                return {"new declaration over a free area", [] {
                            declaration("500", "031226", 4, 40);
                            EXPECT_TRUE(EK0::KATD().stored);
                        }};
            case CHANGED_DECL:
                return {"changed declaration: other date and customer", [] {
                            ASSERT_TRUE(load("300"));
                            BOS(DIA, GV, 2, "CHANGED");
                            BOS(DIA, GV, 8, "051226");
                            HM = "051226";
                            PR = 5;
                            EXPECT_TRUE(EK0::KATD().stored);
                        }};
            case DELETED_DECL:
                return {"deleted declaration", [] {
                            ASSERT_TRUE(load("400"));
                            EXPECT_TRUE(DELD().stored);
                        }};
            case NEW_ITEM: return {"new item", [] { EXPECT_TRUE(item("300", "0203", "NEW").stored); }};
            case CHANGED_ITEM: return {"changed item", [] { EXPECT_TRUE(item("100", "0204", "CHANGED").stored); }};
            case DELETED_ITEM:
                return {"deleted item", [] {
                            BM = UMAS::LEJU("1000202", 14);
                            ASSERT_TRUE(EKDO::CHOB().found);
                            EXPECT_TRUE(EKDO::DELB().stored);
                        }};
            case FREE_FORGOTTEN: return {"free areas forgotten", [] { STORE::clearFree(UMAS::PATH, 2000); }};
            case RENUMBERED:
                return {"renumbered with its items and side files (editor)", [this] {
                            renumber("100", "200", false);
                            EXPECT_TRUE(STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("200", 10)).found);
                            EXPECT_EQ(STORE::itemsOf(UMAS::PATH, "200").items.size(), 2u);
                            for (const std::string f : SIDE_100) {
                                expectSide("200" + f.substr(3), f);
                                expectSide(f, "");
                            }
                        }};
            case RENUMBERED_OVER:
                return {"renumbered over 300, its items and side files replaced (editor)", [this] {
                            renumber("100", "300", true);
                            EXPECT_FALSE(STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("100", 10)).found);
                            EXPECT_EQ(STORE::itemsOf(UMAS::PATH, "300").items.size(), 2u);
                            EXPECT_TRUE(STORE::itemsOf(UMAS::PATH, "100").items.empty());
                            for (const std::string f : SIDE_100) {
                                expectSide("300" + f.substr(3), f);
                                expectSide(f, "");
                            }
                            expectSide("300.O2", "");
                        }};
            case DELETED_WITH_ITEMS:
                return {"deleted with its items and side files (editor, F5)", [this] {
                            deleteByF5("100");
                            EXPECT_FALSE(STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("100", 10)).found);
                            EXPECT_TRUE(STORE::itemsOf(UMAS::PATH, "100").items.empty());
                            for (const char* f : SIDE_100) expectSide(f, "");
                            expectSide("300.T44", "300.T44");
                        }};
            case FROM_TEMPLATE:
                return {"copied from template 100 with its side files (editor)", [this] {
                            fromTemplate("100", "500");
                            EXPECT_TRUE(STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("500", 10)).found);
                            EXPECT_TRUE(STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("100", 10)).found);
                            for (const std::string f : SIDE_100) {
                                expectSide("500" + f.substr(3), f);
                                expectSide(f, f);
                            }
                        }};
        }
        return {"", [] {}};
    }
};

TEST_P(StoreCrashKind, WholeOldOrWholeNewAfterAnyStop) {
    base();
    const auto [name, run] = store(GetParam());
    EXPECT_GT(everyState(name, run), 5u) << name;
}

// The clear record an earlier version wrote in place over the pending record of the store, torn
// over every set of its sectors (the first among them or not; the pending record's binding under
// its later sectors, as after a deletion or an item store), after the store finished: the
// completion tells nothing and sets nothing aside, the store files as the store left them, sound.
TEST_P(StoreCrashKind, AClearRecordAnEarlierVersionToreIsClear) {
    base();
    const auto [name, run] = store(GetParam());
    PLAT::recordFileEvents(true);
    run();
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    PLAT::recordFileEvents(false);
    std::string pending, clear, journal;
    for (const PLAT::FileEvent& e : events)
        if (e.kind == PLAT::FileEvent::WRITE && upper(baseName(e.path)) == "DJOURNAL.DAT") journal = e.path;
    const auto records = CRASH::journalRecords(events, [&](const PLAT::FileEvent& e) { return e.path == journal; });
    if (records.size() >= 2) pending = records.front(), clear = records.back();
    ASSERT_FALSE(pending.empty() || clear.empty()) << name;
    // The count file's flush ends the store: nothing after it is flushed, renamed or waited for.
    size_t counted = events.size(), flushes = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const PLAT::FileEvent& e = events[i];
        const bool flush = e.kind == PLAT::FileEvent::FLUSH || e.kind == PLAT::FileEvent::FLUSHDIR;
        flushes += flush;
        if (flush && upper(baseName(e.path)) == "DJOURNAL.SEQ") counted = i;
        if (i > counted) {
            EXPECT_EQ(e.kind, PLAT::FileEvent::WRITE) << name << ": " << e.path << " after the count moved on";
        }
    }
    EXPECT_LT(counted, events.size()) << name;
    const CRASH::Folder after = storeFiles();
    const size_t sectors = std::min<size_t>(CRASH::sectorsOf(0, clear.size()), 12);
    for (uint64_t got = 1; got + 1 < (uint64_t(1) << sectors); ++got) {
        SCOPED_TRACE(std::string(name) + ", sectors reached " + std::to_string(got));
        std::string bytes = pending;
        CRASH::writeSectors(bytes, 0, clear, got);
        TESTS::writeFile(journal, bytes);
        EXPECT_EQ(STORE::recover(UMAS::PATH), std::vector<std::string>{});
        EXPECT_EQ(asideFiles(), std::vector<std::string>{});
        for (const auto& [p, b] : storeFiles()) {
            if (upper(baseName(p)).rfind("DJOURNAL.", 0) != 0) {
                EXPECT_TRUE(after.count(p) && after.at(p) == b) << p;
            }
        }
        STORE::CheckOptions strict;
        strict.strict = true;
        const STORE::Report r = STORE::check(UMAS::PATH, strict);
        EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        if (HasFailure()) break;
    }
    std::printf("[ torn clears  ] %-48s %zu sectors, pending record of %zu bytes, %zu flushes\n", name,
                CRASH::sectorsOf(0, clear.size()), pending.size(), flushes);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StoreCrashKind,
                         ::testing::Values(NEW_DECL, CHANGED_DECL, DELETED_DECL, NEW_ITEM, CHANGED_ITEM, DELETED_ITEM,
                                           FREE_FORGOTTEN, RENUMBERED, RENUMBERED_OVER, DELETED_WITH_ITEMS,
                                           FROM_TEMPLATE));

}  // namespace
