// Two workstations on one company folder. Workstation 1 (a child process) renumbers, deletes or
// stores with F4 a declaration with side files and is killed (SIGKILL) right after each change its
// store makes on the disk in turn; workstation 2 (this process) then opens the old number, the new
// number or a free number, and the company choice follows. Every side file must then stand where
// the uninterrupted store (or, stopped before its journal was whole, no store) leaves it: opening a
// number completes the stopped store before it puts back a snapshot or removes a leftover.
//
// The free number's clean-up: only side files of the number go, and none while the record file
// holds a declaration of the number that the index lost (an index restored from an older copy, an
// entry zeroed); an ordinary opening of a free number lists no folder and reads no record file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>

#include "common/journals.h"
#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/ek0.h"
#include "declarations/ekdo.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "documents/ekextra.h"
#include "helpers/fixture.h"
#include "helpers/killrun.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "screen/scr.h"

using namespace BOD;
using PLAT::gr;
namespace SC = PLAT::SC;

namespace {

constexpr uint8_t ENTER = 13, ESC = 27;
const std::string OLD = "2001", NEW = "2002", FREE = "3000";

EKEXTRA::THESI44 rows(int n) {
    EKEXTRA::THESI44 t;
    for (int r = 0; r < n; ++r) {
        t.CODE[size_t(r)] = "N93" + std::to_string(r);
        t.REF[size_t(r)] = "REF" + std::to_string(r + 1);
    }
    return t;
}

class SideFilesOpened : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        dir = company(0) + "/";
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        for (auto& p : UMAS::PAREDE) p.TIMI = 0;
        UMAS::LOGOTYPO[7] = gr("ΘΕΣΣΑΛΟΝΙΚΗ");
        ASSERT_TRUE(SETFORM("IMP"));
    }
    void TearDown() override {
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }

    // Import declaration NUMBER of two forms stored, with its item 02 of sheet 2 when item is true.
    void storeDeclaration(const std::string& number, bool item = true) {
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        BOS(DIA, GV, 1, number);
        BOS(DIA, GV, 2, "IM A");
        BOS(DIA, GV, 8, "101226");
        BOS(DIA, GV, 16, "02");
        BOS(DIA, GV, 18, "02");
        BOS(DIA, GV, 142, "    IMP");
        TM = UMAS::LEJU(number, 10);
        HM = "101226";
        PR = NO_CUSTOMER;
        AY = MOT{};
        BOO = false;
        CSM.clear();
        UMAS::LOCK("FDIA");
        ASSERT_TRUE(EK0::KATD().stored);
        UMAS::UNLOC("FDIA");
        if (item) {
            ASSERT_TRUE(TESTS::storeSheetItem(number, 2, 2));
        }
        UMAS::releaseAllLocks();
    }

    // Runs the declaration editor with the scripted snaps (as the screen tests do); left with Esc
    // and "Ν" when they are used up. The screens the snaps saw are kept.
    std::vector<std::string> seen;
    int ypod = 0;  // the editor opened from a template slot
    void edit(std::vector<std::function<void()>> snaps) {
        size_t next = 0;
        bool leaving = false;
        seen.clear();
        con->onIdle = [&] {
            if (leaving || con->pending() > 0) return;
            seen.push_back(con->dump());
            if (next < snaps.size()) {
                snaps[next++]();
                if (con->pending() > 0) return;
            }
            leaving = true;
            con->ch(ESC);
            con->ch('N');
        };
        try {
            EK0::DISF("", "IMP", ypod);
        } catch (const PLAT::ScriptEnd&) {
            ADD_FAILURE() << "the editor did not return";
        }
        con->onIdle = nullptr;
        PLAT::Event ev;
        while (con->poll(ev)) {
        }
    }
    // Opens NUMBER from box 1 and leaves it, pressing a key at every message on the way.
    std::string told;
    void openAndLeave(const std::string& number) {
        con->keys(number);
        con->ch(ENTER);
        told.clear();
        std::vector<std::function<void()>> snaps;
        for (int i = 0; i < 6; ++i)
            snaps.push_back([&] {
                told += con->dump();
                con->ch(ESC);
            });
        edit(snaps);
    }
    bool indexed(const std::string& number) const {
        return STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU(number, 10)).found;
    }
    std::string file(const std::string& name) const { return TESTS::exists(dir + name) ? TESTS::readFile(dir + name) : "(missing)"; }

    std::string dir;
};

// ---- A stopped store, another workstation, the completion -------------------------------------

enum class Op { RENUMBER, TEMPLATE, F4_SIDE, DELETE, DELETE_ITEM };
const char* nameOf(Op op) {
    switch (op) {
    case Op::RENUMBER: return "renumbering";
    case Op::TEMPLATE: return "template copy";
    case Op::F4_SIDE: return "F4 with a second box-44 row";
    case Op::DELETE: return "deletion";
    case Op::DELETE_ITEM: return "item deletion";
    }
    return "";
}

// One case of the table: the store stopped, and the number the other workstation opens (each a
// test of its own, so that none runs long on a busy machine).
struct Stopped {
    Op op;
    std::string opened;
};

class SideFilesStopped : public SideFilesOpened, public ::testing::WithParamInterface<Stopped> {};

TEST_P(SideFilesStopped, TheStoreIsCompletedBeforeAnotherWorkstationActsOnSideFiles) {
    const Op op = GetParam().op;
    const std::string opened = GetParam().opened;
    const std::string t44 = rows(1).encode(), t44two = rows(2).encode();
    const std::string o1 = std::string(EKEXTRA::PINAYT::SIZE, 'V'), c02 = std::string(EKEXTRA::CONTBUF::SIZE, 'C');
    const std::string o2 = std::string(EKEXTRA::PINAYT::SIZE, 'W');
    storeDeclaration(OLD);
    TESTS::writeFile(dir + OLD + ".T44", t44);
    TESTS::writeFile(dir + OLD + ".O1", o1);
    TESTS::writeFile(dir + OLD + ".02", c02);  // item 02's containers
    TESTS::writeFile(dir + OLD + ".O2", o2);   // and vehicles
    const KILLRUN::Kept kept(company(0));

    // Workstation 1's session, killed after change k of its store (0: not armed).
    auto session = [&](Op op, int k) {
        return TESTS::runInChild([&] {
            PLAT::setThrowOnExit(false);
            if (k > 0) PLAT::killAfterWrites(k, "DJOURNAL.DAT");
            con->keys(OLD);
            con->ch(ENTER);
            std::vector<std::function<void()>> snaps;
            ypod = op == Op::TEMPLATE ? 1 : 0;
            switch (op) {
            case Op::RENUMBER:
            case Op::TEMPLATE:
                snaps = {[&] { for (int i = 0; i < 4; ++i) con->key(SC::PGUP); },
                         [&] {
                             con->click(GV.COL(1), GV.ROW(1) + 23 - LL);
                             con->ch(25);  // Ctrl-Y
                             con->keys(NEW);
                             con->ch(ENTER);
                             con->ch('N');  // yes: the new number
                         },
                         [&] { con->ch(ESC); }};
                break;
            case Op::F4_SIDE:
                snaps = {[&] {
                             // What the box-44 editor writes for a second row.
                             EKEXTRA::WRITET44(EKEXTRA::SIDENAME(OLD, ".T44"), rows(2));
                             con->key(SC::F4);
                         },
                         [&] { con->ch(ESC); }};
                break;
            case Op::DELETE:
                snaps = {[&] {
                             con->key(SC::F5);
                             con->ch('N');
                         },
                         [&] { con->ch(ESC); }};
                break;
            case Op::DELETE_ITEM:
                snaps = {[&] {
                             con->key(SC::F6);
                             for (const char* k : {"02", "", "02"}) {
                                 con->keys(k);
                                 con->ch(ENTER);
                             }
                         },
                         [&] {
                             con->key(SC::F5);
                             con->ch('N');
                         },
                         [&] { con->ch(ESC); },
                         [&] { con->ch(ESC); }};
                break;
            }
            edit(snaps);
            return 0;
        });
    };

    {
        {
            int completedSeen = 0, runs = 0;
            for (int k = 1;; ++k) {
                SCOPED_TRACE(std::string(nameOf(op)) + " killed after change " + std::to_string(k) + ", " + opened + " opened");
                ASSERT_LT(k, 60) << "still killed";
                kept.putBack();
                PLAT::readFolderOnce(UMAS::PATH);
                const int st = session(op, k);
                if (!WIFSIGNALED(st)) {
                    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
                    break;
                }
                ++runs;
                PLAT::readFolderOnce(UMAS::PATH);
                const PLAT::Journal::State js = PLAT::Journal(UMAS::PATH + STORE::JOURNAL_FILE).read().state;
                ASSERT_NE(js, PLAT::Journal::State::DAMAGED);
                // The store is (or will be) in the files: its journal waits, or it was made whole
                // and the session's snapshot went with it.
                const bool pending = js == PLAT::Journal::State::PENDING;
                const bool made = pending || !TESTS::exists(dir + OLD + ".OPN");
                // Workstation 2 opens a number while the store stands stopped.
                openAndLeave(opened);
                if (pending) {
                    ++completedSeen;
                    EXPECT_NE(told.find("ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << "the completion is told\n" << told;
                }
                // The company choice, then the declaration's number claimed once more (a snapshot
                // of a session stopped before its store is put back by that claim).
                {
                    JOURNALS::Settled s(JOURNALS::ALL);
                }
                openAndLeave(indexed(NEW) ? NEW : OLD);
                ASSERT_EQ(PLAT::Journal(UMAS::PATH + STORE::JOURNAL_FILE).read().state, PLAT::Journal::State::CLEAR);
                EXPECT_FALSE(TESTS::exists(dir + OLD + ".OPN"));
                // The stores sound, as the store checker (dstchk --strict) finds them.
                STORE::CheckOptions strict;
                strict.strict = true;
                const STORE::Report checked = STORE::check(UMAS::PATH, strict);
                EXPECT_TRUE(checked.errors.empty()) << checked.errors.front();
                switch (op) {
                case Op::RENUMBER: {
                    ASSERT_NE(indexed(OLD), indexed(NEW)) << "one of the numbers holds the declaration";
                    const std::string at = indexed(OLD) ? OLD : NEW, other = indexed(OLD) ? NEW : OLD;
                    EXPECT_EQ(file(at + ".T44"), t44) << at;
                    EXPECT_EQ(file(at + ".O1"), o1) << at;
                    EXPECT_EQ(file(at + ".02"), c02) << at;
                    EXPECT_EQ(file(at + ".O2"), o2) << at;
                    EXPECT_TRUE(EKEXTRA::SIDEFILESOF(other).empty()) << other << " keeps a side file";
                    break;
                }
                case Op::TEMPLATE:
                    // The template stays as it was; the copy has its side files or none.
                    ASSERT_TRUE(indexed(OLD));
                    for (const std::string& n : indexed(NEW) ? std::vector<std::string>{OLD, NEW} : std::vector<std::string>{OLD}) {
                        EXPECT_EQ(file(n + ".T44"), t44) << n;
                        EXPECT_EQ(file(n + ".O1"), o1) << n;
                        EXPECT_EQ(file(n + ".02"), c02) << n;
                        EXPECT_EQ(file(n + ".O2"), o2) << n;
                    }
                    if (!indexed(NEW)) {
                        EXPECT_TRUE(EKEXTRA::SIDEFILESOF(NEW).empty());
                    }
                    break;
                case Op::DELETE_ITEM: {
                    ASSERT_TRUE(indexed(OLD));
                    const bool item = !STORE::itemsOf(UMAS::PATH, OLD).items.empty();
                    EXPECT_EQ(file(OLD + ".T44"), t44);
                    EXPECT_EQ(file(OLD + ".O1"), o1);
                    EXPECT_EQ(file(OLD + ".02"), item ? c02 : "(missing)");
                    EXPECT_EQ(file(OLD + ".O2"), item ? o2 : "(missing)");
                    break;
                }
                case Op::F4_SIDE:
                    ASSERT_TRUE(indexed(OLD));
                    // Made: the second row stands; not made (stopped before its journal was whole):
                    // the file as the declaration was opened.
                    EXPECT_EQ(file(OLD + ".T44"), made ? t44two : t44);
                    EXPECT_EQ(file(OLD + ".O1"), o1);
                    break;
                case Op::DELETE:
                    if (indexed(OLD)) {
                        EXPECT_EQ(file(OLD + ".T44"), t44);
                        EXPECT_EQ(file(OLD + ".02"), c02);
                    } else {
                        EXPECT_TRUE(EKEXTRA::SIDEFILESOF(OLD).empty());
                    }
                    break;
                }
                if (HasFatalFailure()) break;
            }
            EXPECT_GT(runs, 2) << nameOf(op) << ": the store's changes were stopped one by one";
            EXPECT_GT(completedSeen, 0) << nameOf(op) << ": a stopped store was completed by the opening";
        }
    }
}

std::string caseName(const ::testing::TestParamInfo<Stopped>& i) {
    static const char* const ops[] = {"Renumbering", "TemplateCopy", "F4WithSideChange", "Deletion", "ItemDeletion"};
    return std::string(ops[int(i.param.op)]) + "Then" +
           (i.param.opened == OLD ? "Old" : i.param.opened == NEW ? "New" : "Free") + "NumberOpened";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SideFilesStopped,
    ::testing::Values(Stopped{Op::RENUMBER, OLD}, Stopped{Op::RENUMBER, NEW}, Stopped{Op::RENUMBER, FREE},
                      Stopped{Op::TEMPLATE, OLD}, Stopped{Op::TEMPLATE, NEW}, Stopped{Op::TEMPLATE, FREE},
                      Stopped{Op::F4_SIDE, OLD}, Stopped{Op::F4_SIDE, NEW}, Stopped{Op::F4_SIDE, FREE},
                      Stopped{Op::DELETE, OLD}, Stopped{Op::DELETE, NEW}, Stopped{Op::DELETE, FREE},
                      Stopped{Op::DELETE_ITEM, OLD}, Stopped{Op::DELETE_ITEM, NEW}, Stopped{Op::DELETE_ITEM, FREE}),
    caseName);

// ---- The free number's clean-up ----------------------------------------------------------------

// Only the side files of the number go; other files beginning with it stay.
TEST_F(SideFilesOpened, TheCleanUpRemovesOnlyTheNumbersSideFiles) {
    const struct {
        const char* name;
        bool goes;
    } cases[] = {{"3000.T44", true}, {"3000.t44", true}, {"3000.V1", true},  {"3000.O12", true}, {"3000.07", true},
                 {"3000.7", true},   {"3000.eur", true}, {"3000.TIT", true}, {"3000.XLS", false}, {"3000.TXT", false},
                 {"30000.T44", false}, {"300.T44", false}, {"3000.V100", false}, {"3000.T44.BAK", false}};
    for (const auto& c : cases) TESTS::writeFile(dir + c.name, "LEFT");
    PLAT::readFolderOnce(UMAS::PATH);
    openAndLeave(FREE);
    for (const auto& c : cases) EXPECT_EQ(TESTS::exists(dir + c.name), !c.goes) << c.name;
}

// The index does not name 2001, but the record file holds it outside every free area: its side
// file is kept and the damage told, naming the index. A declaration deleted as the store deletes
// (its areas freed) leaves nothing that keeps a leftover.
TEST_F(SideFilesOpened, TheCleanUpKeepsASideFileWhenTheRecordFileHoldsTheNumber) {
    storeDeclaration("1500", false);
    const std::string olderIndex = TESTS::readFile(dir + "DISI.DAT");
    storeDeclaration(OLD, false);
    const std::string t44 = rows(1).encode();
    const STORE::Found f = STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU(OLD, 10));
    ASSERT_TRUE(f.found);
    const std::string index = TESTS::readFile(dir + "DISI.DAT");
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"an older copy of the index", [&] { TESTS::writeFile(dir + "DISI.DAT", olderIndex); }},
        {"the entry zeroed",
         [&] {
             std::string z = index;
             std::fill_n(z.begin() + f.slot * STORE::DECL.recSize, STORE::DECL.recSize, '\0');
             TESTS::writeFile(dir + "DISI.DAT", z);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TESTS::writeFile(dir + "DISI.DAT", index);
        TESTS::writeFile(dir + OLD + ".T44", t44);
        c.damage();
        ASSERT_EQ(TESTS::readFile(dir + "DISI.DAT").size(), index.size());
        ASSERT_FALSE(indexed(OLD));
        PLAT::readFolderOnce(UMAS::PATH);
        openAndLeave(OLD);
        EXPECT_EQ(file(OLD + ".T44"), t44) << "kept";
        EXPECT_NE(told.find("DISI.DAT"), std::string::npos) << "the damage is told\n" << told;
        EXPECT_NE(told.find("DISM.DAT"), std::string::npos) << told;
    }
    // Sound again, the declaration deleted the way the editor deletes it: a leftover then goes.
    TESTS::writeFile(dir + "DISI.DAT", index);
    ASSERT_TRUE(indexed(OLD));
    TM = UMAS::LEJU(OLD, 10);
    ASSERT_TRUE(EK0::CHO().found);
    ASSERT_TRUE(EK0::DISF_RUF(true));
    UMAS::LOCK("FDIA");
    ASSERT_TRUE(BOD::DELD().refusal.empty());
    UMAS::releaseAllLocks();
    TESTS::writeFile(dir + OLD + ".T44", t44);
    PLAT::readFolderOnce(UMAS::PATH);
    openAndLeave(OLD);
    EXPECT_FALSE(TESTS::exists(dir + OLD + ".T44"));
    EXPECT_EQ(told.find("DISI.DAT"), std::string::npos) << told;
}

// The free-area list lost after 2001 was deleted ("DISD.DAT" cleared, as the lists clear it on a
// damaged chain): 2001's record bytes are still in the record file. Deleted by this version (its
// record marked) or by an older one (unmarked: the entry its deletion unlinked still names it, no
// chain does), opening 2001 gives a new form without a word and removes the leftover, and 1700
// renumbered onto 2001 takes the number. An entry zeroed with the free areas lost still keeps the
// leftover and tells it, and the renumbering onto the number is refused, nothing written.
TEST_F(SideFilesOpened, ADeletedNumberIsFreeOnceTheFreeAreasAreLost) {
    const struct {
        const char* what;
        bool unmark;   // deleted by an older version
        bool zeroed;   // not deleted: its entry zeroed
    } cases[] = {{"deleted", false, false}, {"deleted by an older version", true, false}, {"the entry zeroed", false, true}};
    const std::string t44 = rows(1).encode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeDeclaration(OLD, false);
        storeDeclaration("1700", false);
        const int32_t p1700 = STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("1700", 10)).pos;
        const STORE::Found f = STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU(OLD, 10));
        ASSERT_TRUE(f.found);
        const char first = TESTS::readFile(dir + "DISM.DAT")[size_t(f.pos) + 4];
        if (c.zeroed) {
            std::string z = TESTS::readFile(dir + "DISI.DAT");
            std::fill_n(z.begin() + f.slot * STORE::DECL.recSize, STORE::DECL.recSize, '\0');
            TESTS::writeFile(dir + "DISI.DAT", z);
        } else {
            // Deleted the way the editor deletes it.
            TM = UMAS::LEJU(OLD, 10);
            ASSERT_TRUE(EK0::CHO().found);
            ASSERT_TRUE(EK0::DISF_RUF(true));
            UMAS::LOCK("FDIA");
            ASSERT_TRUE(BOD::DELD().refusal.empty());
            UMAS::releaseAllLocks();
        }
        UMAS::LOCK("FDIA");
        BOD::CLEARDISD();
        UMAS::releaseAllLocks();
        if (c.unmark) {
            std::string m = TESTS::readFile(dir + "DISM.DAT");
            m[size_t(f.pos) + 4] = first;
            TESTS::writeFile(dir + "DISM.DAT", m);
            // An older version's deletion left no marks of what it wrote: the byte put back here is
            // that deletion's, not an older copy of the file.
            JOURNALS::RENEWMARKS(UMAS::PATH, "DISM.DAT");
        }
        ASSERT_FALSE(indexed(OLD));
        TESTS::writeFile(dir + OLD + ".T44", t44);
        PLAT::readFolderOnce(UMAS::PATH);
        openAndLeave(OLD);
        EXPECT_EQ(told.find("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ") == std::string::npos, !c.zeroed) << told;
        EXPECT_EQ(file(OLD + ".T44"), c.zeroed ? t44 : "(missing)");

        // 1700 renumbered onto 2001.
        TESTS::writeFile(dir + OLD + ".T44", t44);
        PLAT::readFolderOnce(UMAS::PATH);
        const auto before = TESTS::folderFiles(dir, true);
        con->keys("1700");
        con->ch(ENTER);
        std::string shown;
        edit({[&] { for (int i = 0; i < 4; ++i) con->key(SC::PGUP); },
              [&] {
                  con->click(GV.COL(1), GV.ROW(1) + 23 - LL);
                  con->ch(25);
                  con->keys(OLD);
                  con->ch(ENTER);
                  con->ch('N');
              },
              [&] {
                  shown = con->dump();
                  // Refused, the form is back on 1700's stored version: F4 would replace it.
                  if (c.zeroed) {
                      EXPECT_TRUE(BOO);
                      EXPECT_EQ(XN, p1700);
                  }
                  con->ch(ESC);
              }});
        EXPECT_NE(indexed(OLD), c.zeroed);
        EXPECT_EQ(indexed("1700"), c.zeroed);
        if (c.zeroed) {
            EXPECT_NE(shown.find("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ"), std::string::npos) << shown;
            EXPECT_EQ(TESTS::folderFiles(dir, true), before) << "nothing written";
            break;  // the last case
        }
        {
            EXPECT_TRUE(EKEXTRA::SIDEFILESOF(OLD).empty()) << "the leftover went";
            STORE::CheckOptions strict;
            strict.strict = true;
            const STORE::Report rep = STORE::check(UMAS::PATH, strict);
            EXPECT_TRUE(rep.errors.empty()) << rep.errors.front();
        }
        for (const std::string& n : {OLD, std::string("1700")}) {
            TM = UMAS::LEJU(n, 10);
            if (!EK0::CHO().found) continue;
            ASSERT_TRUE(EK0::DISF_RUF(true));
            UMAS::LOCK("FDIA");
            ASSERT_TRUE(BOD::DELD().refusal.empty());
            UMAS::releaseAllLocks();
        }
    }
}

// Opening a free number with nothing left under it looks at the names the company choice listed:
// it lists no folder. A renumbering to a free number neither.
TEST_F(SideFilesOpened, OpeningAFreeNumberListsNoFolder) {
    storeDeclaration(OLD);
    TESTS::writeFile(dir + OLD + ".T44", rows(1).encode());
    PLAT::readFolderOnce(UMAS::PATH);
    const uint64_t before = PLAT::folderListings();
    openAndLeave(FREE);
    EXPECT_EQ(PLAT::folderListings(), before) << "opening a free number";
    con->keys(OLD);
    con->ch(ENTER);
    edit({[&] { for (int i = 0; i < 4; ++i) con->key(SC::PGUP); },
          [&] {
              con->click(GV.COL(1), GV.ROW(1) + 23 - LL);
              con->ch(25);
              con->keys(NEW);
              con->ch(ENTER);
              con->ch('N');
          },
          [&] { con->ch(ESC); }});
    EXPECT_TRUE(indexed(NEW));
    EXPECT_EQ(file(NEW + ".T44"), rows(1).encode());
    EXPECT_EQ(PLAT::folderListings(), before) << "renumbering to a free number";
}

// The stored state changes with every store that writes the declaration, its deletion and a
// renumbering onto its number, and not with the stores of other numbers. A number deleted is free
// again, its state another than before it was ever stored: a snapshot taken then is stale too.
TEST_F(SideFilesOpened, TheStoredStateFollowsTheNumbersDeclaration) {
    EXPECT_EQ(EK0::STOREDSTATE(OLD), EK0::STOREDSTATE(FREE)) << "a free number's is fixed";
    const std::string free = EK0::STOREDSTATE(OLD);
    storeDeclaration(OLD, false);
    const std::string first = EK0::STOREDSTATE(OLD);
    EXPECT_NE(first, free);
    EXPECT_EQ(EK0::STOREDSTATE("  " + OLD + " "), first) << "box 1 in any form";
    storeDeclaration("1500", false);
    EXPECT_EQ(EK0::STOREDSTATE(OLD), first) << "another number stored";
    // Stored again with a change.
    TM = UMAS::LEJU(OLD, 10);
    ASSERT_TRUE(EK0::CHO().found);
    ASSERT_TRUE(EK0::DISF_RUF(true));
    BOS(DIA, GV, 2, "IM B");
    UMAS::LOCK("FDIA");
    ASSERT_TRUE(EK0::KATD().stored);
    UMAS::releaseAllLocks();
    const std::string second = EK0::STOREDSTATE(OLD);
    EXPECT_NE(second, first);
    UMAS::LOCK("FDIA");
    ASSERT_TRUE(BOD::DELD().refusal.empty());
    UMAS::releaseAllLocks();
    const std::string deleted = EK0::STOREDSTATE(OLD);
    EXPECT_EQ(deleted.substr(0, 1), free) << "deleted: no declaration holds it";
    EXPECT_NE(deleted, free) << "deleted: a store of the number";
    EXPECT_NE(deleted, second);
}

}  // namespace
