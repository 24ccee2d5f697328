// The state a side-file snapshot is checked against changes with every store of its number, a
// store of side files alone included, and with no store of another number; a session finds its
// snapshot replaced or removed while it works and still undoes its own changes; a session opened
// while a stopped session's snapshot waits (the stores held back) tells the clerk that its side
// changes cannot be undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/ek0.h"
#include "declarations/ekdo.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "documents/ekextra.h"
#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "screen/scr.h"

using namespace BOD;
using PLAT::gr;
namespace SC = PLAT::SC;

namespace {

constexpr uint8_t ENTER = 13, ESC = 27;
const std::string NUMBER = "200";

class SnapshotMark : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        for (auto& p : UMAS::PAREDE) p.TIMI = 0;
        UMAS::LOGOTYPO[7] = gr("ΘΕΣΣΑΛΟΝΙΚΗ");
        ASSERT_TRUE(SETFORM("IMP"));
    }
    void TearDown() override {
        EKEXTRA::KEEPING().begin("", "");
        EKEXTRA::KEEPING().told();
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }
    std::string disk(const std::string& name) const { return company(0) + "/" + name; }
    std::string read(const std::string& name) const { return TESTS::exists(disk(name)) ? TESTS::readFile(disk(name)) : "-"; }

public:

    // Declaration NUMBER of two forms with item 2 of sheet 2 (a new one, or the stored one written
    // again unchanged).
    void storeDeclaration(const std::string& number = NUMBER) {
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        TM = UMAS::LEJU(number, 10);
        BOO = false;
        if (EK0::CHO().found) {
            ASSERT_TRUE(EK0::DISF_RUF(false));
        }
        BOS(DIA, GV, 1, number);
        BOS(DIA, GV, 2, "IM A");
        BOS(DIA, GV, 8, "101226");
        BOS(DIA, GV, 16, "02");
        BOS(DIA, GV, 18, "02");
        BOS(DIA, GV, 142, "    IMP");
        TM = UMAS::LEJU(number, 10);
        HM = "101226";
        PR = NO_CUSTOMER;
        CSM.clear();
        ASSERT_TRUE(EK0::KATD().stored);
        for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
        BOS(BIS, GB, 1, "02");
        BOS(BIS, GB, 3, "02");
        BOS(BIS, GB, 10, number);
        AYB = MOT{};
        BM = UMAS::LEJU(number + "0202", 14);
        EKDO::CHOB();  // replaced when it is stored
        ASSERT_TRUE(EKDO::KATB().stored);
    }

    // Runs the declaration editor with the snaps (as the side-change tests do); when they are used
    // up it is left with Esc and "Ν". The screens of the notices met on the way are kept.
    std::vector<std::string> shown;
    // A file whose content is kept at each notice shown (name in the folder; "" none).
    std::string watch;
    std::vector<std::string> watched;
    bool leftByRunner = false;
    void edit(std::vector<std::function<void()>> snaps) {
        size_t next = 0;
        bool leaving = false;
        int notices = 0;
        con->onIdle = [&] {
            if (con->pending() > 0) return;
            const std::string screen = con->dump();
            bool notice = false;
            for (const char* t : {"ΦΥΛΑΧΤΗΚΕ", "ΑΝΑΜΟΝΗ", "ΕΜΕΙΝΑΝ", "ΓΡΑΦΤΗΚΕ ΞΑΝΑ", "ΚΑΤΕΣΤΡΑΜΜΕΝΟ", "ΑΛΛΟΙΩΘΕΙ"})
                notice = notice || screen.find(t) != std::string::npos;
            if (notice && ++notices < 20) {
                shown.push_back(screen);
                if (!watch.empty()) watched.push_back(read(watch));
                con->ch(ENTER);
                return;
            }
            if (next < snaps.size()) {
                snaps[next++]();
                if (con->pending() > 0) return;
            }
            if (leaving) return;
            leaving = true;
            con->ch(ESC);
            con->ch('N');
        };
        try {
            EK0::DISF("", "IMP", 0);
        } catch (const PLAT::ScriptEnd&) {
            ADD_FAILURE() << "the editor did not return\n" << con->dump();
        }
        con->onIdle = nullptr;
        leftByRunner = leaving;
        PLAT::Event ev;
        while (con->poll(ev)) {
        }
        EXPECT_EQ(next, snaps.size()) << "every snap ran";
        EXPECT_EQ(SCR::STACKPOINTER(), 0) << "the screen is restored";
    }
    // The number opened and left at once; the notices shown.
    std::vector<std::string> openAndLeave(const std::string& number = NUMBER) {
        shown.clear();
        con->keys(number);
        con->ch(ENTER);
        edit({});
        return shown;
    }
    bool told(const std::string& text) const {
        for (const std::string& s : shown)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    // PgDn until the page row ROW shows; the view then ends at LL.
    void pageTo(int row, int last) {
        int ll = 23;
        while (row > ll && ll < last) {
            ll = std::min(ll + 23, last);
            con->key(SC::PGDN);
        }
    }
    void openItem2() {
        con->key(SC::F6);
        for (const char* k : {"02", "", "02"}) {
            con->keys(k);
            con->ch(ENTER);
        }
    }
};

// A side editor that writes no form box, worked in the open declaration: the side file it
// writes, whether it is an item's, and the snaps of the editor run that write it (each leaves a key
// queued).
struct SideOnly {
    const char* what;
    std::string ext;
    bool sheet;
    std::vector<std::function<void()>> snaps;
};

}  // namespace

// A store that changed nothing but a side file moves the number's stored state on: a copy of the
// snapshot taken before it (a backup made while the declaration was open), put back afterwards, is
// never applied at the next opening; it is kept aside as "200.OP1" and told, and the side file
// stays as stored.
TEST_F(SnapshotMark, ACopyTakenBeforeASideOnlyStoreIsNeverPutBack) {
    auto onBox = [this](const GGV& G, int box, bool sheet) {
        return [this, &G, box, sheet] {
            if (sheet) openItem2();
            pageTo(G.ROW(box), sheet ? SHEET_UPPER_ROWS : FRONTLINES - 23);
            if (con->pending() == 0) con->key(SC::PGUP);  // the first page already: a key all the same
        };
    };
    const SideOnly cases[] = {
        {"containers (F10 on box 72)", ".01", false,
         {onBox(GV, 72, false),
          [this] {
              con->click(GV.COL(72), GV.ROW(72) + 23 - LL);
              con->key(SC::F10);
              con->keys("CSQU305438");
              con->ch(ENTER);
              con->key(SC::F4);
              con->ch(ESC);
          }}},
        {"TIR data", ".TIT", false,
         {[this] {
             EKEXTRA::ST_TIR t;
             t.T[0] = "TIR7";
             EKEXTRA::WRITETIT(EKEXTRA::SIDEFILE(".TIT"), t);
             con->key(SC::PGUP);
         }}},
        {"transport document", ".EGR", false,
         {[this] {
             EKEXTRA::EGRDOC d;
             d.EGGRCODE = "N730";
             d.EGGRNAME = "CMR7";
             EKEXTRA::WRITEEGR(EKEXTRA::SIDEFILE(".EGR"), d);
             con->key(SC::PGUP);
         }}},
        {"item 02: box-40 list read from the main page's (F10 on box 38)", ".L2", true,
         {onBox(GB, 38, true),
          [this] {
              con->click(GB.COL(38), GB.ROW(38) + 23 - LL);
              con->key(SC::F10);
          }}},
    };
    for (const SideOnly& sc : cases) {
        SCOPED_TRACE(sc.what);
        storeDeclaration();
        TESTS::writeFile(disk(NUMBER + ".L1"), std::string(EKEXTRA::TDILOS::SIZE, 'R'));
        const std::string dism = TESTS::readFile(disk("DISM.DAT"));
        std::string copy;
        con->keys(NUMBER);
        con->ch(ENTER);
        shown.clear();
        std::vector<std::function<void()>> snaps = sc.snaps;
        snaps.push_back([&] {
            EXPECT_NE(read(NUMBER + sc.ext), "-") << "the editor wrote the side file";
            copy = read(NUMBER + ".OPN");
            EXPECT_NE(copy, "-") << "the snapshot is kept while the declaration is open";
            con->key(SC::F4);
            con->ch(ESC);
        });
        if (sc.sheet) snaps.push_back([&] { con->ch(ESC); });  // the main page did not change
        edit(snaps);
        EXPECT_FALSE(leftByRunner) << "stored: Esc left at once";
        const std::string stored = read(NUMBER + sc.ext);
        ASSERT_NE(stored, "-");
        ASSERT_NE(copy, "-");
        EXPECT_EQ(read(NUMBER + ".OPN"), "-") << "the store dropped the snapshot";
        if (!sc.sheet) {
            EXPECT_EQ(TESTS::readFile(disk("DISM.DAT")), dism) << "the record was not written";
        }

        TESTS::writeFile(disk(NUMBER + ".OPN"), copy);  // the backup's copy put back
        openAndLeave();
        EXPECT_TRUE(told(NUMBER + ".OPN ΔΕΝ ΑΝΗΚΕΙ ΣΤΗ ΔΙΑΣΑΦΗΣΗ - ΦΥΛΑΧΤΗΚΕ ΩΣ " + NUMBER + ".OP1")) << shown.size();
        EXPECT_EQ(read(NUMBER + sc.ext), stored) << "the stored side file stays";
        EXPECT_EQ(read(NUMBER + ".OP1"), copy);
        EXPECT_EQ(read(NUMBER + ".OPN"), "-");
        for (const std::string& e : {sc.ext, std::string(".OP1"), std::string(".L1")}) std::remove(disk(NUMBER + e).c_str());
    }
}

// The same through the in-process store (the declaration written again unchanged, as a test or
// an upgrade stores it), and through a store of its item alone, or its deletion and a new
// declaration of the number: every one moves the number's state on, and a copy of the snapshot
// taken before it is kept aside.
TEST_F(SnapshotMark, EveryStoreOfTheNumberMovesItsStateOn) {
    struct Store {
        const char* what;
        std::function<void(SnapshotMark&)> store;
    };
    const Store stores[] = {
        {"the declaration written again unchanged", [](SnapshotMark& t) { t.storeDeclaration(); }},
        {"its item written again unchanged",
         [](SnapshotMark&) {
             BM = UMAS::LEJU(NUMBER + "0202", 14);
             ASSERT_TRUE(EKDO::CHOB().found);
             ASSERT_TRUE(EKDO::RUFB(23, false));
             ASSERT_TRUE(EKDO::KATB().stored);
         }},
        {"deleted, then stored anew",
         [](SnapshotMark& t) {
             TM = UMAS::LEJU(NUMBER, 10);
             ASSERT_TRUE(EK0::CHO().found);
             ASSERT_TRUE(EK0::DISF_RUF(false));
             ASSERT_TRUE(DELD().refusal.empty());
             t.storeDeclaration();
         }},
    };
    for (const Store& s : stores) {
        SCOPED_TRACE(s.what);
        storeDeclaration();
        TESTS::writeFile(disk(NUMBER + ".TIT"), "STORED 1");
        const std::string before = EK0::STOREDSTATE(NUMBER);
        EKEXTRA::KEEPING().begin(NUMBER, before);
        EKEXTRA::WRITETIT(UMAS::PATH + NUMBER + ".TIT", EKEXTRA::ST_TIR{});
        const std::string copy = read(NUMBER + ".OPN");
        ASSERT_NE(copy, "-");
        // Stored with the side file, as F4 stores it.
        {
            STORE::Group g(UMAS::PATH, STORE::declDoc(NUMBER), false);
            s.store(*this);
            ASSERT_TRUE(g.holds());
            EKEXTRA::KEEPING().commit({});
            ASSERT_TRUE(g.end().refusal.empty());
        }
        EKEXTRA::KEEPING().begin("", "");
        EXPECT_NE(EK0::STOREDSTATE(NUMBER), before);
        const std::string stored = read(NUMBER + ".TIT");
        TESTS::writeFile(disk(NUMBER + ".OPN"), copy);
        EXPECT_NE(EKEXTRA::KEEPING().recover(NUMBER, EK0::STOREDSTATE(NUMBER)), "");
        EXPECT_EQ(read(NUMBER + ".TIT"), stored);
        EXPECT_EQ(read(NUMBER + ".OP1"), copy);
        std::remove(disk(NUMBER + ".OP1").c_str());
    }
}

// Stores of other numbers leave a number's state alone: a stopped session's snapshot of 2001 is
// still put back after another workstation stored 1500 (and deleted and renumbered others).
TEST_F(SnapshotMark, AStoppedSessionIsPutBackAfterOtherNumbersWereStored) {
    storeDeclaration("2001");
    TESTS::writeFile(disk("2001.TIT"), "STORED 1");
    EKEXTRA::KEEPING().begin("2001", EK0::STOREDSTATE("2001"));
    EKEXTRA::WRITETIT(UMAS::PATH + "2001.TIT", EKEXTRA::ST_TIR{});
    EKEXTRA::KEEPING().begin("", "");  // stopped
    const std::string state = EK0::STOREDSTATE("2001");
    storeDeclaration("1500");
    storeDeclaration("1500");
    storeDeclaration("1600");
    TM = UMAS::LEJU("1600", 10);
    ASSERT_TRUE(EK0::CHO().found);
    ASSERT_TRUE(EK0::DISF_RUF(false));
    ASSERT_TRUE(DELD().refusal.empty());
    ASSERT_EQ(EK0::STOREDSTATE("2001"), state);
    EXPECT_TRUE(openAndLeave("2001").empty());
    EXPECT_EQ(read("2001.TIT"), "STORED 1") << "put back at the opening";
    EXPECT_EQ(read("2001.OPN"), "-");
    EXPECT_EQ(read("2001.OP1"), "-");
}

// A folder from before the store counts were kept (no "DISG.DAT"): a number's state reads as it
// did, so a snapshot taken then is still put back; the first store makes the file and moves the
// state on.
TEST_F(SnapshotMark, AFolderWithoutCountsReadsAsBefore) {
    storeDeclaration("2001");
    // As an older version left it: no counts, and no size of them kept by the last store.
    std::remove(disk(STORE::GENERATIONS_FILE).c_str());
    std::remove(disk(STORE::JOURNAL_FILE).c_str());
    const std::string state = EK0::STOREDSTATE("2001");
    EXPECT_EQ(state.find('G'), std::string::npos) << state;
    EKEXTRA::KEEPING().begin("2001", state);
    EKEXTRA::WRITETIT(UMAS::PATH + "2001.TIT", EKEXTRA::ST_TIR{});
    EKEXTRA::KEEPING().begin("", "");
    EXPECT_EQ(EKEXTRA::KEEPING().recover("2001", EK0::STOREDSTATE("2001")), "");
    EXPECT_EQ(read("2001.TIT"), "-") << "put back";
    storeDeclaration("2001");
    EXPECT_TRUE(TESTS::exists(disk(STORE::GENERATIONS_FILE)));
    EXPECT_NE(EK0::STOREDSTATE("2001"), state);
    EXPECT_TRUE(STORE::check(company(0) + "/").errors.empty());
}

// The store counts lost, cut or zeroed while a stopped session's snapshot of 2001 waits: the company
// choice tells it once and makes them again, the declarations and their items go on, and the
// snapshot, taken over a count no number holds any more, is kept aside and told at the opening,
// never put back.
TEST_F(SnapshotMark, LostStoreCountsKeepAWaitingSnapshotAside) {
    const std::string G = disk(STORE::GENERATIONS_FILE);
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* told;
    } cases[] = {
        {"deleted", [&] { std::remove(G.c_str()); }, "ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        {"cut", [&] { TESTS::writeFile(G, TESTS::readFile(G).substr(0, 16)); },
         "ΤΟ ΑΡΧΕΙΟ DISG.DAT ΕΧΕΙ ΚΟΠΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        {"zeroed", [&] { TESTS::writeFile(G, std::string(TESTS::readFile(G).size(), '\0')); },
         "ΤΟ ΑΡΧΕΙΟ DISG.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeDeclaration("2001");
        TESTS::writeFile(disk("2001.TIT"), "STORED 1");
        EKEXTRA::KEEPING().begin("2001", EK0::STOREDSTATE("2001"));
        EKEXTRA::WRITETIT(UMAS::PATH + "2001.TIT", EKEXTRA::ST_TIR{});
        EKEXTRA::KEEPING().begin("", "");  // stopped
        const std::string written = read("2001.TIT"), snapshot = read("2001.OPN");
        ASSERT_NE(snapshot, "-");
        c.damage();
        EXPECT_EQ(STORE::recover(company(0) + "/"), std::vector<std::string>{gr(c.told)});
        EXPECT_EQ(STORE::recover(company(0) + "/"), std::vector<std::string>{}) << "told once";
        storeDeclaration("1500");  // a declaration and its item
        openAndLeave("2001");
        EXPECT_TRUE(told("2001.OPN ΔΕΝ ΑΝΗΚΕΙ ΣΤΗ ΔΙΑΣΑΦΗΣΗ - ΦΥΛΑΧΤΗΚΕ ΩΣ 2001.OP1")) << shown.size();
        EXPECT_EQ(read("2001.TIT"), written) << "never put back";
        EXPECT_EQ(read("2001.OP1"), snapshot);
        EXPECT_EQ(read("2001.OPN"), "-");
        EXPECT_TRUE(STORE::check(company(0) + "/").errors.empty());
        for (const char* e : {".TIT", ".OP1"}) std::remove(disk(std::string("2001") + e).c_str());
    }
}

// A store of 1500 stopped once its journal is on the disk, then the store counts lost, while a
// stopped session's snapshot of 2001 waits: the company choice completes the store, makes the
// counts again and tells both, once; the snapshot, taken over a count no number holds any more,
// is kept aside and told at the opening, never put back.
TEST_F(SnapshotMark, AStoppedStoreOverLostStoreCountsKeepsAWaitingSnapshotAside) {
    storeDeclaration("1500");
    storeDeclaration("2001");
    TESTS::writeFile(disk("2001.TIT"), "STORED 1");
    EKEXTRA::KEEPING().begin("2001", EK0::STOREDSTATE("2001"));
    EKEXTRA::WRITETIT(UMAS::PATH + "2001.TIT", EKEXTRA::ST_TIR{});
    EKEXTRA::KEEPING().begin("", "");  // stopped
    const std::string written = read("2001.TIT"), snapshot = read("2001.OPN");
    ASSERT_NE(snapshot, "-");
    // 1500 stored again and stopped once its journal's record is on the disk: the folder as it was,
    // the record in the journal.
    const CRASH::Folder before = CRASH::snapshot(company(0));
    PLAT::recordFileEvents(true);
    storeDeclaration("1500");
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    PLAT::recordFileEvents(false);
    const auto records = CRASH::journalRecords(events, [](const PLAT::FileEvent& e) {
        return e.path.size() >= 12 && e.path.compare(e.path.size() - 12, 12, STORE::JOURNAL_FILE) == 0;
    });
    ASSERT_FALSE(records.empty());
    CRASH::restore(company(0), before);
    PLAT::File(disk(STORE::JOURNAL_FILE), PLAT::File::READWRITE).writeAt(0, records.front().data(), records.front().size());
    std::remove(disk(STORE::GENERATIONS_FILE).c_str());
    EXPECT_EQ(STORE::recover(company(0) + "/"),
              (std::vector<std::string>{gr("ΔΙΑΣΑΦΗΣΗ 1500: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (DISM.DAT)"),
                                        gr("ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ")}));
    EXPECT_EQ(STORE::recover(company(0) + "/"), std::vector<std::string>{}) << "told once";
    storeDeclaration("1501");
    openAndLeave("2001");
    EXPECT_TRUE(told("2001.OPN ΔΕΝ ΑΝΗΚΕΙ ΣΤΗ ΔΙΑΣΑΦΗΣΗ - ΦΥΛΑΧΤΗΚΕ ΩΣ 2001.OP1")) << shown.size();
    EXPECT_EQ(read("2001.TIT"), written) << "never put back";
    EXPECT_EQ(read("2001.OP1"), snapshot);
    EXPECT_EQ(read("2001.OPN"), "-");
    EXPECT_TRUE(STORE::check(company(0) + "/").errors.empty());
}

namespace {

// How the session's snapshot file is found when the session looks at it again.
struct Replaced {
    const char* what;
    // Makes it so; the bytes put under the name ("-": none).
    std::function<std::string(const std::string& path, const std::string& backup)> make;
    std::string notice;  // what the clerk is told (UTF-8)
};

const Replaced REPLACED[] = {
    {"the backup's copy put over it",
     [](const std::string& path, const std::string& backup) {
         TESTS::writeFile(path, backup);
         return backup;
     },
     "201.OPN ΑΝΤΙΚΑΤΑΣΤΑΘΗΚΕ - ΦΥΛΑΧΤΗΚΕ ΩΣ 201.OP1"},
    {"damaged bytes put over it",
     [](const std::string& path, const std::string&) {
         TESTS::writeFile(path, "NOT A SNAPSHOT");
         return std::string("NOT A SNAPSHOT");
     },
     "201.OPN ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ 201.OP1"},
    {"removed",
     [](const std::string& path, const std::string&) {
         std::remove(path.c_str());
         return std::string("-");
     },
     "201.OPN ΔΕΝ ΥΠΗΡΧΕ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
};

}  // namespace

// A session's snapshot replaced (a backup's copy, damaged bytes) or removed while it works: the
// session tells it the next time it looks (its next side write, its store, its leaving), keeps
// what stood there aside, writes its own again, and leaving unstored still puts back what it
// changed; a stop after the next look is put back by the next opening.
TEST_F(SnapshotMark, ASessionFindsItsSnapshotReplacedTellsItAndStillUndoes) {
    enum Next { SIDE_WRITE, STORE_CHECK, LEAVE };
    const struct {
        const char* what;
        Next next;
    } nexts[] = {{"its next side write", SIDE_WRITE}, {"its store", STORE_CHECK}, {"its leaving", LEAVE}};
    for (const Replaced& r : REPLACED)
        for (const auto& n : nexts) {
            SCOPED_TRACE(std::string(r.what) + ", told at " + n.what);
            storeDeclaration("201");
            TESTS::writeFile(disk("201.T44"), "STORED");
            const std::string state = EK0::STOREDSTATE("201");
            // An earlier session's snapshot, as a backup made during the day holds it.
            EKEXTRA::KEEPING().begin("201", state);
            EKEXTRA::WRITET44(UMAS::PATH + "201.T44", EKEXTRA::THESI44{});
            const std::string backup = read("201.OPN");
            EKEXTRA::KEEPING().restore({});
            EKEXTRA::KEEPING().begin("", "");
            ASSERT_EQ(read("201.T44"), "STORED");

            EKEXTRA::KEEPING().begin("201", state);
            EKEXTRA::THESI44 row;
            row.CODE[0] = "N935";
            EKEXTRA::WRITET44(UMAS::PATH + "201.T44", row);
            const std::string put = r.make(disk("201.OPN"), backup);
            switch (n.next) {
            case SIDE_WRITE: EKEXTRA::WRITETIT(UMAS::PATH + "201.TIT", EKEXTRA::ST_TIR{}); break;
            case STORE_CHECK: EKEXTRA::KEEPING().check(); break;
            case LEAVE: EKEXTRA::KEEPING().restore({}); break;
            }
            const std::vector<std::string> told = EKEXTRA::KEEPING().told();
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], gr(("ΑΡΧΕΙΟ " + r.notice).c_str()));
            EXPECT_EQ(read("201.OP1"), put) << "what stood there kept aside whole";
            if (n.next != LEAVE) {
                EXPECT_TRUE(EKEXTRA::KEEPING().changed({}));
                EXPECT_TRUE(EKEXTRA::KEEPING().told().empty()) << "told once";
                // Stopped here: the next opening puts back the session's own snapshot.
                EKEXTRA::KEEPING().begin("", "");
                EXPECT_EQ(EKEXTRA::KEEPING().recover("201", EK0::STOREDSTATE("201")), "");
            }
            EXPECT_EQ(read("201.T44"), "STORED") << "the session's change undone";
            EXPECT_EQ(read("201.TIT"), "-");
            EXPECT_EQ(read("201.OPN"), "-");
            EKEXTRA::KEEPING().begin("", "");
            for (const char* e : {".OP1", ".T44"}) std::remove(disk(std::string("201") + e).c_str());
        }
}

// Issue's case through the editor: the backup's "201.OPN" copied over the live one while 201 is
// open with a box-44 row written; Esc asks, tells the replacement, and Ν leaves with the row
// undone. Stored with F4 instead, the row stays and no snapshot is left but the one kept aside.
TEST_F(SnapshotMark, TheEditorTellsAReplacedSnapshotAndUndoesTheRow) {
    for (const bool store : {false, true}) {
        SCOPED_TRACE(store ? "F4" : "Esc, Ν");
        storeDeclaration("201");
        TESTS::writeFile(disk("201.T44"), "STORED");
        EKEXTRA::KEEPING().begin("201", EK0::STOREDSTATE("201"));
        EKEXTRA::WRITET44(UMAS::PATH + "201.T44", EKEXTRA::THESI44{});
        const std::string backup = read("201.OPN");
        EKEXTRA::KEEPING().restore({});
        EKEXTRA::KEEPING().begin("", "");
        std::string written;
        bool askedOnEsc = false;
        shown.clear();
        con->keys("201");
        con->ch(ENTER);
        std::vector<std::function<void()>> snaps = {
            [&] {
                EKEXTRA::THESI44 row;
                row.CODE[0] = "N935";
                EKEXTRA::WRITET44(EKEXTRA::SIDEFILE(".T44"), row);
                written = read("201.T44");
                TESTS::writeFile(disk("201.OPN"), backup);
                if (store)
                    con->key(SC::F4);
                else
                    con->ch(ESC);
            },
            [&] {
                if (store) {
                    con->ch(ESC);
                    return;
                }
                askedOnEsc = con->dump().find("ΕΞΟΔΟΣ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ") != std::string::npos;
                con->ch('N');
            },
        };
        edit(snaps);
        EXPECT_FALSE(leftByRunner);
        EXPECT_TRUE(told("201.OPN ΑΝΤΙΚΑΤΑΣΤΑΘΗΚΕ - ΦΥΛΑΧΤΗΚΕ ΩΣ 201.OP1")) << shown.size();
        EXPECT_EQ(read("201.OP1"), backup);
        EXPECT_EQ(read("201.OPN"), "-");
        if (store) {
            EXPECT_EQ(read("201.T44"), written) << "stored";
        } else {
            EXPECT_TRUE(askedOnEsc);
            EXPECT_EQ(read("201.T44"), "STORED") << "the discarded row undone";
        }
        for (const char* e : {".OP1", ".T44"}) std::remove(disk(std::string("201") + e).c_str());
    }
}

// The stores held back (a damaged journal set aside, the checker blaming a file) with a stopped
// session's sound snapshot of 2001 waiting: a new session on 2001 cannot keep its own. The clerk is
// told before its first side write, Esc asks about the change, and leaving tells that it stayed;
// the stopped session's snapshot is left for the claim that puts it back.
TEST_F(SnapshotMark, HeldBackStoresWithAWaitingSnapshotTellTheClerkBeforeTheFirstSideWrite) {
    storeDeclaration("2001");
    TESTS::writeFile(disk("2001.TIT"), "STORED");
    EKEXTRA::KEEPING().begin("2001", EK0::STOREDSTATE("2001"));
    EKEXTRA::WRITETIT(UMAS::PATH + "2001.TIT", EKEXTRA::ST_TIR{});
    EKEXTRA::KEEPING().begin("", "");  // stopped
    const std::string stopped = read("2001.OPN");
    ASSERT_NE(stopped, "-");
    // The stores held back: a damaged journal set aside, and the checker blames the freed slots.
    std::string disn = TESTS::readFile(disk("DISN.DAT"));
    disn[2 * 2 * STORE::FREED_PER_PARTITION] = char(60);
    TESTS::writeFile(disk("DISN.DAT"), disn);
    TESTS::writeFile(disk(STORE::JOURNAL_HELD), "DJOURNAL.B01\r\n");
    ASSERT_FALSE(STORE::settledForSideFiles(company(0) + "/"));

    bool askedOnEsc = false;
    watch = "2001.01";
    shown.clear();
    con->keys("2001");
    con->ch(ENTER);
    edit({[&] {
              pageTo(GV.ROW(72), FRONTLINES - 23);
              if (con->pending() == 0) con->key(SC::PGUP);
          },
          [&] {
              con->click(GV.COL(72), GV.ROW(72) + 23 - LL);
              con->key(SC::F10);  // the container list opens, and writes its file: told first
          },
          [&] {
              con->keys("CSQU305438");
              con->ch(ENTER);
              con->key(SC::F4);
              con->ch(ESC);
          },
          [&] {
              EXPECT_NE(read("2001.01"), "-") << "written";
              con->ch(ESC);
          },
          [&] {
              askedOnEsc = con->dump().find("ΕΞΟΔΟΣ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ") != std::string::npos;
              con->ch('N');
          }});
    EXPECT_FALSE(leftByRunner);
    EXPECT_TRUE(askedOnEsc) << "the side file's change counts";
    ASSERT_TRUE(told("2001.OPN ΣΕ ΑΝΑΜΟΝΗ - ΟΙ ΑΛΛΑΓΕΣ ΘΑ ΜΕΙΝΟΥΝ ΚΑΙ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ"));
    ASSERT_FALSE(watched.empty());
    EXPECT_EQ(watched[0], "-") << "told before the side file was written";
    EXPECT_TRUE(told("ΟΙ ΑΛΛΑΓΕΣ ΣΤΑ ΑΡΧΕΙΑ ΤΗΣ ΔΙΑΣΑΦΗΣΗΣ 2001 ΕΜΕΙΝΑΝ - ΔΕΝ ΑΝΑΙΡΕΘΗΚΑΝ"));
    EXPECT_NE(read("2001.01"), "-") << "the change stays";
    EXPECT_EQ(read("2001.OPN"), stopped) << "the stopped session's snapshot waits still";
    EXPECT_EQ(read("2001.OP1"), "-");
}

// An item stored with F4 moves the declaration number's state on; the side files the session still
// keeps (the main page's box-44 list) are then kept over the state it left: a stop right after is
// put back at the next opening, not kept aside.
TEST_F(SnapshotMark, AfterAnItemsStoreTheSessionKeepsOverTheStateItLeft) {
    storeDeclaration();
    TESTS::writeFile(disk(NUMBER + ".T44"), "STORED");
    std::string atStop, t44AtStop, v2AtStop;
    con->keys(NUMBER);
    con->ch(ENTER);
    edit({[&] {
              EKEXTRA::THESI44 row;
              row.CODE[0] = "N935";
              EKEXTRA::WRITET44(EKEXTRA::SIDEFILE(".T44"), row);
              openItem2();
          },
          [&] {
              EKEXTRA::VASTABLE v;
              v.L[0].VASCODE = "555";
              EKEXTRA::WRITEVAS(UMAS::PATH + NUMBER + ".V2", v);
              con->key(SC::F4);  // the item stored: its side file alone changed
          },
          [&] {
              // The disk as a stop here leaves it.
              atStop = read(NUMBER + ".OPN");
              t44AtStop = read(NUMBER + ".T44");
              v2AtStop = read(NUMBER + ".V2");
              con->ch(ESC);
          },
          [&] { con->ch(ESC); },
          [&] { con->ch('N'); }});
    ASSERT_NE(atStop, "-");
    ASSERT_NE(v2AtStop, "-");
    EXPECT_EQ(read(NUMBER + ".T44"), "STORED") << "left unstored";
    EXPECT_EQ(read(NUMBER + ".V2"), v2AtStop) << "stored with the item";
    TESTS::writeFile(disk(NUMBER + ".OPN"), atStop);
    TESTS::writeFile(disk(NUMBER + ".T44"), t44AtStop);
    EXPECT_EQ(EKEXTRA::KEEPING().recover(NUMBER, EK0::STOREDSTATE(NUMBER)), "");
    EXPECT_EQ(read(NUMBER + ".T44"), "STORED");
    EXPECT_EQ(read(NUMBER + ".V2"), v2AtStop);
    EXPECT_EQ(read(NUMBER + ".OPN"), "-");
}
