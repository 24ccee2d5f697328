// The declaration and sheet stores all or nothing: a store stopped after its journal was flushed is
// completed by the company choice or the next store and told; a damaged journal is told, kept aside
// and never applied, and the stores wait for the checker; a store file cut shorter than the last
// store left it, or a free area lying on a stored declaration, refuses the store; a group of
// updates is one store or nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "helpers/crashstates.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "unit/store_fixture.h"

using namespace STORETEST;
using PLAT::gr;

namespace {

const std::set<std::string> JOURNALS = {"DJOURNAL.DAT", "DJOURNAL.B*", "DJOURNAL.CHK"};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class StoreJournal : public DeclStore {
protected:
    // The folder before an update, as a stop right after its journal was written and flushed
    // leaves it (no store file touched), and as the whole update leaves it. The folder is left
    // in the stopped state.
    struct Stopped {
        CRASH::Folder before, stopped, after;
    };
    Stopped stopAfterJournal(const std::function<void()>& update) {
        Stopped s;
        s.before = CRASH::snapshot("CO");
        PLAT::recordFileEvents(true);
        update();
        const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
        PLAT::recordFileEvents(false);
        s.after = CRASH::snapshot("CO");
        std::vector<PLAT::FileEvent> head;
        // Its first sector is written last, then flushed.
        bool firstSector = false;
        for (const PLAT::FileEvent& e : events) {
            head.push_back(e);
            firstSector = firstSector || (e.kind == PLAT::FileEvent::WRITE && e.off == 0 && endsWith(e.path, "DJOURNAL.DAT"));
            if (firstSector && e.kind == PLAT::FileEvent::FLUSH && endsWith(e.path, "DJOURNAL.DAT")) break;
        }
        s.stopped = s.before;
        CRASH::applyEvents(s.stopped, head, "CO");
        CRASH::restore("CO", s.stopped);
        return s;
    }
    // Declarations 21 (customer 7), 22 and 23, and item 2 of sheet 2 of 21.
    void base() {
        for (const char* n : {"21", "22", "23"}) {
            newDeclaration(n);
            setDate("010124");
            BOD::PR = n[1] == '1' ? 7 : BOD::NO_CUSTOMER;
            setBox(2, std::string("GOODS ") + n);
            store();
        }
        item("21", "0202", "ITEM");
    }
    static STORE::Result item(const std::string& number, const std::string& sheetItem, const std::string& text) {
        for (int i = 1; i <= BOD::SHEET_BOXES; ++i) BOD::BOS(BOD::BIS, BOD::GB, i, "");
        BOD::BOS(BOD::BIS, BOD::GB, 10, number);
        BOD::BOS(BOD::BIS, BOD::GB, 23, text);
        BOD::BM = STORE::padKey(number + sheetItem, 14);
        EKDO::CHOB();
        return EKDO::KATB();
    }
    static STORE::Result replace(const std::string& n, const std::string& box2) {
        newDeclaration(n);
        EXPECT_TRUE(EK0::CHO().found);
        EXPECT_TRUE(EK0::DISF_RUF(true));
        setBox(2, box2);
        setDate("020124");
        BOD::PR = 9;
        return EK0::KATD();
    }
    static STORE::Result remove(const std::string& n) {
        newDeclaration(n);
        EXPECT_TRUE(EK0::CHO().found);
        EXPECT_TRUE(EK0::DISF_RUF(false));
        return BOD::DELD();
    }
    static std::string box2Of(const std::string& n) {
        newDeclaration(n);
        if (!EK0::CHO().found || !EK0::DISF_RUF(true)) return "-";
        std::string s = BOD::SOB(BOD::DIA, BOD::GV, 2);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    static bool sound() {
        STORE::CheckOptions o;
        o.strict = true;
        const STORE::Report r = STORE::check("CO/", o);
        for (const std::string& e : r.errors) ADD_FAILURE() << e;
        return r.errors.empty();
    }
};

// A store stopped once its journal is on the disk is made whole by the company choice, told by
// its document; a second completion finds nothing to do.
TEST_F(StoreJournal, AStoppedStoreIsCompletedAtTheCompanyChoiceAndTold) {
    base();
    struct Case {
        const char* name;
        std::function<void()> update;
        const char* told;
    };
    const Case cases[] = {
        {"a changed declaration", [] { replace("21", "CHANGED"); },
         "ΔΙΑΣΑΦΗΣΗ 21: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (DISM.DAT)"},
        {"a deleted declaration", [] { remove("22"); }, "ΔΙΑΣΑΦΗΣΗ 22: ΔΙΑΚΟΠΕΙΣΑ ΔΙΑΓΡΑΦΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (DISI.DAT)"},
        {"a changed item", [] { item("21", "0202", "CHANGED"); },
         "ΕΙΔΟΣ 21/02/02: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (BISM.DAT)"},
    };
    const CRASH::Folder start = CRASH::snapshot("CO");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRASH::restore("CO", start);
        const Stopped s = stopAfterJournal(c.update);
        std::string why;
        EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), s.before, s.before, JOURNALS, &why))
            << "no store file touched before the completion: " << why;
        EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{gr(c.told)});
        EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), s.after, s.after, JOURNALS, &why)) << why;
        const CRASH::Folder done = CRASH::snapshot("CO");
        EXPECT_TRUE(STORE::recover("CO/").empty());
        EXPECT_EQ(CRASH::snapshot("CO"), done) << "a second completion changes nothing";
        EXPECT_TRUE(sound());
    }
}

// Before it writes, a store completes a stopped one, whatever its kind, and tells it.
TEST_F(StoreJournal, AStoppedStoreIsCompletedByTheNextStore) {
    base();
    stopAfterJournal([] { replace("21", "CHANGED"); });
    EXPECT_EQ(box2Of("21"), "GOODS 21") << "the old form until the completion";
    const STORE::Result r = item("23", "0201", "NEXT");
    ASSERT_TRUE(r.stored) << PLAT::cp737ToUtf8(r.refusal);
    EXPECT_EQ(r.notices, std::vector<std::string>{gr("ΔΙΑΣΑΦΗΣΗ 21: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (DISM.DAT)")});
    EXPECT_EQ(box2Of("21"), "CHANGED");
    EXPECT_TRUE(STORE::recover("CO/").empty());
    EXPECT_TRUE(sound());
}

// A journal that fails its check (cut, random bytes, one byte of a written record flipped) is
// never applied: the company choice names it and keeps it aside; the store files being sound,
// the stores go on.
TEST_F(StoreJournal, ADamagedJournalIsToldKeptAsideAndNeverApplied) {
    base();
    const CRASH::Folder start = CRASH::snapshot("CO");
    std::mt19937 rnd(5);
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"cut", [](std::string& j) { j.resize(j.size() - 100); }},
        {"random bytes", [&](std::string& j) {
             for (char& c : j) c = char(rnd());
             j[0] = 1;
         }},
        {"a byte of the record flipped", [](std::string& j) {
             const size_t at = j.find("NEWGOODS");
             ASSERT_NE(at, std::string::npos);
             j[at + 3] ^= 0x20;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRASH::restore("CO", start);
        const Stopped s = stopAfterJournal([] { replace("21", "NEWGOODS"); });
        std::string j = TESTS::readFile("CO/DJOURNAL.DAT");
        c.damage(j);
        TESTS::writeFile("CO/DJOURNAL.DAT", j);
        EXPECT_EQ(STORE::recover("CO/"),
                  std::vector<std::string>{gr("ΑΡΧΕΙΟ DJOURNAL.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ DJOURNAL.B01")});
        EXPECT_EQ(TESTS::readFile("CO/DJOURNAL.B01"), j) << "kept for inspection";
        std::string why;
        EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), s.before, s.before, JOURNALS, &why)) << why;
        EXPECT_EQ(box2Of("21"), "GOODS 21");
        // The checker finds the files sound: the next store goes on.
        EXPECT_TRUE(replace("21", "AFTER").stored);
        EXPECT_EQ(box2Of("21"), "AFTER");
        EXPECT_FALSE(TESTS::exists("CO/DJOURNAL.CHK"));
        EXPECT_TRUE(sound());
    }
}

// After a damaged journal, with a store file that fails the checker, every store of the two
// kinds is refused naming that file, until the file is sound again.
TEST_F(StoreJournal, AfterADamagedJournalTheStoresWaitForTheChecker) {
    base();
    stopAfterJournal([] { replace("21", "NEWGOODS"); });
    std::string j = TESTS::readFile("CO/DJOURNAL.DAT");
    j[j.size() / 2] ^= 1;
    TESTS::writeFile("CO/DJOURNAL.DAT", j);
    // Partition 3's freed-slot count beyond what a partition keeps.
    const std::string disn = file("DISN.DAT");
    std::string bad = disn;
    PLAT::putW(reinterpret_cast<uint8_t*>(bad.data()) + 2 * 2 * STORE::FREED_PER_PARTITION, 60);
    TESTS::writeFile("CO/DISN.DAT", bad);
    EXPECT_EQ(STORE::recover("CO/"),
              (std::vector<std::string>{gr("ΑΡΧΕΙΟ DJOURNAL.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ DJOURNAL.B01"),
                                        gr("ΑΡΧΕΙΟ DISN.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΔΙΑΣΑΦΗΣΕΩΝ")}));
    const auto held = snapshot();
    EXPECT_EQ(replace("21", "REFUSED").refusal, gr("ΤΟ ΑΡΧΕΙΟ DISN.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
    EXPECT_EQ(item("21", "0203", "REFUSED").refusal, gr("ΤΟ ΑΡΧΕΙΟ DISN.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
    EXPECT_EQ(remove("22").refusal, gr("ΤΟ ΑΡΧΕΙΟ DISN.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΔΙΑΓΡΑΦΗΚΕ"));
    EXPECT_EQ(snapshot(), held);
    EXPECT_EQ(STORE::recover("CO/"),
              std::vector<std::string>{gr("ΑΡΧΕΙΟ DISN.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΔΙΑΣΑΦΗΣΕΩΝ")})
        << "told at every company choice while it lasts";
    // Mended: the stores go on.
    TESTS::writeFile("CO/DISN.DAT", disn);
    EXPECT_TRUE(replace("21", "AFTER").stored);
    EXPECT_TRUE(STORE::recover("CO/").empty());
    EXPECT_TRUE(sound());
}

// A pending store waiting for a file that is gone is never made (it would create the file): told
// at the company choice, the stores refused naming the file, completed once the file is back.
TEST_F(StoreJournal, AStoreWaitingForAMissingFileIsTold) {
    base();
    const Stopped s = stopAfterJournal([] { replace("21", "CHANGED"); });
    const std::string dipe = file("DIPE.DAT");
    std::filesystem::remove("CO/DIPE.DAT");
    EXPECT_EQ(STORE::recover("CO/"),
              std::vector<std::string>{gr("ΔΙΑΣΑΦΗΣΗ 21: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ - ΛΕΙΠΕΙ ΤΟ ΑΡΧΕΙΟ DIPE.DAT")});
    EXPECT_FALSE(TESTS::exists("CO/DIPE.DAT"));
    EXPECT_EQ(item("23", "0201", "NEXT").refusal, gr("ΑΡΧΕΙΟ DIPE.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
    TESTS::writeFile("CO/DIPE.DAT", dipe);
    EXPECT_EQ(STORE::recover("CO/"),
              std::vector<std::string>{gr("ΔΙΑΣΑΦΗΣΗ 21: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (DISM.DAT)")});
    std::string why;
    EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot("CO"), s.after, s.after, JOURNALS, &why)) << why;
}

// A record file found shorter than the last store left it was cut: a store would write past its
// end over what was there (here, inside the later area of a chained declaration whose first area
// is not the furthest). Refused naming the file, nothing written; the checker tells it too.
TEST_F(StoreJournal, AFileCutShorterThanTheLastStoreLeftItRefusesTheStore) {
    for (const char* n : {"31", "32"}) {
        newDeclaration(n);
        setBox(2, std::string(20, 'A'));
        store();
    }
    remove("31");  // its area is free
    newDeclaration("33");
    for (int b = 2; b <= 40; ++b) setBox(b, std::string(12, 'C'));
    store();  // the free area first, then an area at the end
    const STORE::Found f33 = STORE::find("CO/", STORE::DECL, STORE::padKey("33", 10));
    ASSERT_TRUE(f33.found);
    ASSERT_EQ(f33.pos, 0) << "chained from the freed area";
    const int64_t size = int64_t(file("DISM.DAT").size());
    std::filesystem::resize_file("CO/DISM.DAT", uintmax_t(size - 30));
    const auto before = snapshot();
    newDeclaration("34");
    setBox(2, "NEW");
    EXPECT_EQ(EK0::KATD().refusal, gr("ΤΟ ΑΡΧΕΙΟ DISM.DAT ΕΧΕΙ ΚΟΠΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
    EXPECT_EQ(snapshot(), before);
    const STORE::Report r = STORE::check("CO/");
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.file, "DISM.DAT");
    bool told = false;
    for (const std::string& e : r.errors) told |= e.find(": cut") != std::string::npos;
    EXPECT_TRUE(told) << r.errors.front();

    // The sheets' record file the same.
    std::filesystem::resize_file("CO/DISM.DAT", uintmax_t(size));
    EXPECT_TRUE(item("32", "0201", "ONE").stored);
    std::filesystem::resize_file("CO/BISM.DAT", uintmax_t(std::filesystem::file_size("CO/BISM.DAT") - 1));
    EXPECT_EQ(item("32", "0202", "TWO").refusal, gr("ΤΟ ΑΡΧΕΙΟ BISM.DAT ΕΧΕΙ ΚΟΠΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
}

// A free area that lies on a stored declaration (a damaged "DISD.DAT") is never taken: the store
// is refused naming the file and the declaration keeps its bytes.
TEST_F(StoreJournal, AFreeAreaOnAStoredDeclarationIsNeverTaken) {
    newDeclaration("2001");
    setBox(2, "KEEP ME");
    store();
    newDeclaration("1500");
    store();
    const STORE::Found f = STORE::find("CO/", STORE::DECL, STORE::padKey("2001", 10));
    ASSERT_TRUE(f.found);
    ASSERT_EQ(f.pos, 0);
    const uint16_t siz = PLAT::getWBE(reinterpret_cast<const uint8_t*>(file("DISM.DAT").data()));
    struct Case {
        const char* name;
        int32_t pos;
        uint16_t size;
    };
    const Case cases[] = {
        {"the declaration's own area", 0, siz},
        {"an area inside it", 20, 20},
    };
    const auto sound = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& [n, b] : sound) TESTS::writeFile("CO/" + n, b);
        std::string d(12, '\0');
        STORE::RD0{1, 0}.encode(reinterpret_cast<uint8_t*>(d.data()));
        STORE::RD0{c.pos, c.size}.encode(reinterpret_cast<uint8_t*>(d.data()) + 6);
        std::string disd = sound.at("DISD.DAT");
        disd.replace(0, d.size(), d);
        TESTS::writeFile("CO/DISD.DAT", disd);
        const auto before = snapshot();
        newDeclaration("1700");
        setBox(2, "WOULD OVERWRITE");
        EXPECT_EQ(EK0::KATD().refusal, gr("ΤΟ ΑΡΧΕΙΟ DISD.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(box2Of("2001"), "KEEP ME");
    }
}

// The updates of a group are one store of the journal, or none at all when one is refused.
TEST_F(StoreJournal, AGroupIsOneStoreOrNothing) {
    base();
    const auto start = snapshot();
    {
        // Refused at its last update (a key that is no number): the deletion before it is undone.
        STORE::Group g("CO/", STORE::declDoc("21"), true);
        EXPECT_TRUE(remove("21").stored);
        EXPECT_FALSE(EK0::CHO().found) << "the group's own reads see its updates";
        EXPECT_FALSE(item("0", "0101", "BAD").stored);
        EXPECT_EQ(g.end().refusal, gr("ΛΑΘΟΣ ΚΛΕΙΔΙ ΦΥΛΛΟΥ"));
    }
    EXPECT_EQ(snapshot(), start);
    EXPECT_EQ(box2Of("21"), "GOODS 21");
    {
        // Left without end(): nothing.
        STORE::Group g("CO/", STORE::declDoc("21"), true);
        remove("21");
    }
    EXPECT_EQ(snapshot(), start);

    PLAT::recordFileEvents(true);
    STORE::Result r;
    {
        STORE::Group g("CO/", STORE::declDoc("21"), true);
        remove("21");
        BOD::BM = STORE::padKey("210202", 14);
        ASSERT_TRUE(EKDO::CHOB().found);
        EXPECT_TRUE(EKDO::DELB().stored);
        r = g.end();
    }
    const auto events = PLAT::recordedFileEvents();
    PLAT::recordFileEvents(false);
    EXPECT_TRUE(r.stored);
    // The journal written, then the clear record after it.
    const size_t journalWrites =
        CRASH::journalRecords(events, [](const PLAT::FileEvent& e) { return endsWith(e.path, "DJOURNAL.DAT"); }).size();
    EXPECT_EQ(journalWrites, 2u) << "one store: written, then cleared";
    EXPECT_EQ(box2Of("21"), "-");
    EXPECT_TRUE(STORE::itemsOf("CO/", "21").items.empty());
    EXPECT_TRUE(sound());
}

// A group's updates each plan over what the ones before it left, in the group as in separate
// stores: a deletion's freed slot and areas are what the next store of the same partition takes,
// and every number and item stands where separate stores would have left it.
TEST_F(StoreJournal, AGroupsUpdatesLeaveWhatSeparateStoresLeave) {
    base();
    const CRASH::Folder start = CRASH::snapshot("CO");
    auto updates = [] {
        EXPECT_TRUE(remove("21").stored);
        BOD::BM = STORE::padKey("210202", 14);
        EXPECT_TRUE(EKDO::CHOB().found);
        EXPECT_TRUE(EKDO::DELB().stored);
        for (const char* n : {"24", "25", "21"}) {
            newDeclaration(n);
            setDate("030124");
            setBox(2, std::string("AGAIN ") + n);
            EXPECT_TRUE(store().stored) << n;
        }
        EXPECT_TRUE(item("25", "0101", "ITEM 25").stored);
        EXPECT_TRUE(remove("24").stored);
        EXPECT_TRUE(item("21", "0303", "ITEM 21").stored);
    };
    updates();
    const auto separate = snapshot();
    ASSERT_TRUE(sound());

    CRASH::restore("CO", start);
    {
        STORE::Group g("CO/", STORE::declDoc("21"), false);
        updates();
        EXPECT_TRUE(g.end().stored);
    }
    EXPECT_EQ(snapshot(), separate);
    EXPECT_EQ(box2Of("21"), "AGAIN 21");
    EXPECT_EQ(box2Of("24"), "-");
    EXPECT_EQ(box2Of("25"), "AGAIN 25");
    EXPECT_EQ(STORE::itemsOf("CO/", "21").items.size(), 1u);
    EXPECT_TRUE(sound());
}

}  // namespace

// A store file put back from an older copy (of the declarations or of their items, the evening
// before beside the stores made since): told at the company choice naming it, and every store of
// the declarations and their items refused naming it with nothing written (no second declaration
// of a number the copy lost); the checker names it. Shorter, it is told at the company choice as
// cut, and the stores refuse it as cut. What the notice says stops, stops: a declaration, its
// deletion and an item alike. The matching file put back, the stores go on.
TEST_F(StoreJournal, AFilePutBackFromAnOlderCopyIsToldAndRefusesTheStores) {
    base();
    struct Case {
        const char* file;
        std::function<void()> since;  // the stores after the copy
        bool sameSize;
    } cases[] = {
        {"DISI.DAT", [] {
             for (const char* n : {"103", "9001"}) {
                 newDeclaration(n);
                 setBox(2, "STORED SINCE");
                 store();
             }
         }, true},
        {"DISM.DAT", [] { EXPECT_TRUE(replace("22", "CHANGED").stored); }, true},
        {"DISD.DAT", [] { EXPECT_TRUE(remove("23").stored); }, true},
        {"BISI.DAT", [] { EXPECT_TRUE(item("22", "0201", "NEW").stored); }, true},
        {"BISN.DAT", [] {
             BOD::BM = STORE::padKey("210202", 14);
             ASSERT_TRUE(EKDO::CHOB().found);
             EXPECT_TRUE(EKDO::DELB().stored);
         }, true},
        {"BISM.DAT", [] { EXPECT_TRUE(item("21", "0202", "CHANGED").stored); }, false},
        {"DISM.DAT", [] {
             newDeclaration("104");
             for (int b = 2; b <= 40; ++b) setBox(b, std::string(12, 'N'));
             store();
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.sameSize ? " of the same size" : " shorter"));
        const CRASH::Folder start = CRASH::snapshot("CO");
        const std::string older = file(c.file);
        c.since();
        const std::string newer = file(c.file);
        ASSERT_NE(older, newer);
        ASSERT_EQ(older.size() == newer.size(), c.sameSize);
        TESTS::writeFile(std::string("CO/") + c.file, older);

        const std::string first =
            c.sameSize ? gr("ΤΟ ΑΡΧΕΙΟ ") + c.file + gr(" ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ")
                       : c.file + gr(": κόπηκε σε ") + std::to_string(older.size()) +
                             gr(" bytes, η τελευταία καταχώρηση άφησε ") + std::to_string(newer.size());
        EXPECT_EQ(STORE::recover("CO/"),
                  (std::vector<std::string>{first, gr("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΔΙΑΣΑΦΗΣΕΩΝ - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ")}));

        const auto before = snapshot();
        const std::string why = gr("ΤΟ ΑΡΧΕΙΟ ") + c.file + gr(c.sameSize ? " ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ - " : " ΕΧΕΙ ΚΟΠΕΙ - ");
        EXPECT_EQ(item("22", "0201", "NEW").refusal, why + gr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
        // The number the older index lost, stored again: refused, no second record of it.
        newDeclaration("103");
        setBox(2, "AGAIN");
        EXPECT_EQ(EK0::KATD().refusal, why + gr("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
        EXPECT_EQ(remove("21").refusal, why + gr("ΔΕΝ ΔΙΑΓΡΑΦΗΚΕ"));
        EXPECT_EQ(snapshot(), before) << "written";
        const STORE::Report r = STORE::check("CO/");
        ASSERT_FALSE(r.errors.empty());
        EXPECT_EQ(r.file, c.file) << r.errors.front();

        // The matching file back: nothing told, the stores go on.
        TESTS::writeFile(std::string("CO/") + c.file, newer);
        EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{});
        EXPECT_TRUE(sound());
        EXPECT_TRUE(item("22", "0201", "NEW").stored);
        EXPECT_TRUE(replace("21", "GOES ON").stored);
        CRASH::restore("CO", start);
    }
}

// The store counts ("DISG.DAT") hold nothing but counters: lost, cut, zeroed or put back from an
// older copy, they are told once and made again, and every store goes on, an item's first or a
// declaration's. Made again, every number's stored state differs from any it had (a snapshot of
// side files taken over it is never put back), and the checker finds the folder sound. A store
// that meets them so before any company choice makes them again and tells it.
TEST_F(StoreJournal, LostOrChangedStoreCountsAreMadeAgainAndTheStoresGoOn) {
    base();
    const std::string G = STORE::GENERATIONS_FILE;
    const std::string older = file(G);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(replace("22", "ROUND " + std::to_string(i)).stored);
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* told;
    } cases[] = {
        {"deleted", [&] { std::filesystem::remove("CO/" + G); }, "ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        {"cut", [&] { std::filesystem::resize_file("CO/" + G, 64); }, "ΤΟ ΑΡΧΕΙΟ DISG.DAT ΕΧΕΙ ΚΟΠΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        {"put back from before the last stores", [&] { TESTS::writeFile("CO/" + G, older); },
         "ΤΟ ΑΡΧΕΙΟ DISG.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        {"zeroed", [&] { TESTS::writeFile("CO/" + G, std::string(file(G).size(), '\0')); },
         "ΤΟ ΑΡΧΕΙΟ DISG.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
    };
    const CRASH::Folder start = CRASH::snapshot("CO");
    const std::vector<std::string> numbers = {"21", "22", "23", "77"};
    for (const bool atChoice : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (atChoice ? ", at the company choice" : ", at the first store"));
            CRASH::restore("CO", start);
            std::map<std::string, std::string> states;
            for (const std::string& n : numbers) states[n] = STORE::storedState("CO/", n);
            c.damage();
            if (atChoice) {
                EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{gr(c.told)});
                EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{}) << "told once";
            } else {
                const STORE::Result r = item("21", "0203", "FIRST");
                ASSERT_TRUE(r.stored) << PLAT::cp737ToUtf8(r.refusal);
                EXPECT_EQ(r.notices, std::vector<std::string>{gr(c.told)});
            }
            EXPECT_EQ(file(G).size(), 65536u * 4);
            for (const std::string& n : numbers) EXPECT_NE(STORE::storedState("CO/", n), states[n]) << n;
            const STORE::Result i = item("23", "0201", "AFTER");
            EXPECT_TRUE(i.stored) << PLAT::cp737ToUtf8(i.refusal);
            EXPECT_TRUE(i.notices.empty());
            const STORE::Result d = replace("22", "AFTER");
            EXPECT_TRUE(d.stored) << PLAT::cp737ToUtf8(d.refusal);
            EXPECT_TRUE(d.notices.empty());
            EXPECT_TRUE(remove("23").stored);
            EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{});
            EXPECT_TRUE(sound());
        }
    }

    // Made again at the company choice and stopped by a power cut before the first sector of its
    // pending record was written: nothing of it was made; the next company choice tells them lost
    // again and makes them whole, and the stores go on.
    CRASH::restore("CO", start);
    std::filesystem::remove("CO/" + G);
    const CRASH::Folder lost = CRASH::snapshot("CO");
    PLAT::recordFileEvents(true);
    EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{gr("ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ")});
    PLAT::recordFileEvents(false);
    const auto records = CRASH::journalRecords(PLAT::recordedFileEvents(), [](const PLAT::FileEvent& e) {
        return e.path == std::string("CO/") + STORE::JOURNAL_FILE;
    });
    ASSERT_FALSE(records.empty());
    const std::string pending = records.front();
    ASSERT_GT(pending.size(), 65536u * 4);
    CRASH::restore("CO", lost);
    std::string journal = lost.at(std::string("CO/") + STORE::JOURNAL_FILE);
    CRASH::writeSectors(journal, 0, pending, 6);  // its second and third sectors
    TESTS::writeFile(std::string("CO/") + STORE::JOURNAL_FILE, journal);
    EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{gr("ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ")});
    EXPECT_EQ(file(G).size(), 65536u * 4);
    EXPECT_TRUE(replace("22", "AFTER THE CUT").stored);
    EXPECT_EQ(file(G).size(), 65536u * 4);
    EXPECT_TRUE(sound());

    // A store file cut besides: the store is refused and writes nothing, the counts included; the
    // company choice makes them again and tells the cut file, which still stops the stores.
    CRASH::restore("CO", start);
    std::filesystem::remove("CO/" + G);
    const size_t dism = file("DISM.DAT").size();
    std::filesystem::resize_file("CO/DISM.DAT", dism - 1);
    const auto before = snapshot();
    EXPECT_EQ(item("23", "0201", "CUT").refusal, gr("ΤΟ ΑΡΧΕΙΟ DISM.DAT ΕΧΕΙ ΚΟΠΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(TESTS::exists("CO/" + G));
    EXPECT_EQ(STORE::recover("CO/"),
              (std::vector<std::string>{gr("ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"),
                                        "DISM.DAT" + gr(": κόπηκε σε ") + std::to_string(dism - 1) +
                                            gr(" bytes, η τελευταία καταχώρηση άφησε ") + std::to_string(dism),
                                        gr("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΔΙΑΣΑΦΗΣΕΩΝ - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ")}));
    EXPECT_EQ(replace("22", "CUT").refusal, gr("ΤΟ ΑΡΧΕΙΟ DISM.DAT ΕΧΕΙ ΚΟΠΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
}

namespace {

// The store counts as made again whole: one counter value, its top bit set, in every place but
// at most `moved` (stores made since).
bool remadeWhole(const std::string& g, size_t moved) {
    if (g.size() != 65536u * 4) return false;
    std::map<uint32_t, size_t> values;
    for (size_t at = 0; at < g.size(); at += 4) ++values[PLAT::getDW(reinterpret_cast<const uint8_t*>(g.data()) + at)];
    const auto base = std::max_element(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return (base->first & 0x80000000u) != 0 && base->second + moved >= 65536u;
}

std::string itemText(const std::string& number, const std::string& sheetItem) {
    BOD::BM = STORE::padKey(number + sheetItem, 14);
    if (!EKDO::CHOB().found) return "-";
    const std::string s = BOD::SOB(BOD::BIS, BOD::GB, 23);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace

// A store stopped once its journal was on the disk, the store counts then lost, cut or zeroed: the
// stopped store is completed all the same (its declaration or item found as it stored it), the
// counts made again whole at a value no earlier file held in place of its write into them (a
// write of a counter past the file's end, whose journal keeps the bytes before it, included), and
// told once, at the company choice or by the next store; the stores go on and the checker finds
// the folder sound.
TEST_F(StoreJournal, AStoppedStoreIsCompletedOverLostStoreCounts) {
    base();
    const std::string G = STORE::GENERATIONS_FILE;
    const CRASH::Folder start = CRASH::snapshot("CO");
    // A new number whose first store writes its counter past the end of the counts' file.
    std::string grows;
    for (int n = 100; n < 300 && grows.empty(); ++n) {
        const size_t size = file(G).size();
        newDeclaration(std::to_string(n));
        setBox(2, "PROBE");
        store();
        if (file(G).size() > size) grows = std::to_string(n);
        CRASH::restore("CO", start);
    }
    ASSERT_FALSE(grows.empty());
    struct Update {
        const char* what;
        std::function<void()> update;
        std::function<std::string()> stored;  // what it stored, read back
        std::string told;
    } updates[] = {
        {"a changed declaration", [] { replace("21", "STOPPED"); }, [] { return box2Of("21"); },
         "ΔΙΑΣΑΦΗΣΗ 21: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (DISM.DAT)"},
        {"a new declaration growing the counts",
         [&] {
             newDeclaration(grows);
             setBox(2, "STOPPED");
             EK0::KATD();
         },
         [&] { return box2Of(grows); }, "ΔΙΑΣΑΦΗΣΗ " + grows + ": ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (DISM.DAT)"},
        {"an item", [] { item("22", "0201", "STOPPED"); }, [] { return itemText("22", "0201"); },
         "ΕΙΔΟΣ 22/02/01: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (BISM.DAT)"},
    };
    struct Damage {
        const char* what;
        std::function<void()> damage;
        const char* told;
    } damages[] = {
        {"deleted", [&] { std::filesystem::remove("CO/" + G); }, "ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        {"cut", [&] { std::filesystem::resize_file("CO/" + G, 64); }, "ΤΟ ΑΡΧΕΙΟ DISG.DAT ΕΧΕΙ ΚΟΠΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        {"zeroed", [&] { TESTS::writeFile("CO/" + G, std::string(file(G).size(), '\0')); },
         "ΤΟ ΑΡΧΕΙΟ DISG.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
    };
    const std::vector<std::string> numbers = {"21", "22", "23", grows};
    for (const Update& u : updates) {
        for (const Damage& d : damages) {
            for (const bool atChoice : {true, false}) {
                SCOPED_TRACE(std::string(u.what) + ", the counts " + d.what +
                             (atChoice ? ", at the company choice" : ", by the next store"));
                CRASH::restore("CO", start);
                std::map<std::string, std::string> states;
                for (const std::string& n : numbers) states[n] = STORE::storedState("CO/", n);
                const Stopped s = stopAfterJournal(u.update);
                ASSERT_NE(s.after.at("CO/" + G), s.before.at("CO/" + G)) << "the store writes the counts";
                d.damage();
                const std::vector<std::string> told = {gr(u.told.c_str()), gr(d.told)};
                if (atChoice) {
                    EXPECT_EQ(STORE::recover("CO/"), told);
                    EXPECT_TRUE(remadeWhole(file(G), 0));
                    EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{}) << "told once";
                } else {
                    const STORE::Result r = replace("23", "NEXT");
                    ASSERT_TRUE(r.stored) << PLAT::cp737ToUtf8(r.refusal);
                    EXPECT_EQ(r.notices, told);
                    EXPECT_TRUE(remadeWhole(file(G), 1));
                }
                EXPECT_EQ(u.stored(), "STOPPED") << "completed";
                // Every number's stored state is one it never had: no snapshot taken over an
                // earlier one is put back.
                for (const std::string& n : numbers) EXPECT_NE(STORE::storedState("CO/", n), states[n]) << n;
                const STORE::Result next = replace("22", "AFTER");
                EXPECT_TRUE(next.stored) << PLAT::cp737ToUtf8(next.refusal);
                EXPECT_TRUE(next.notices.empty());
                EXPECT_TRUE(item("21", "0203", "AFTER").stored);
                EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{});
                EXPECT_TRUE(sound());
            }
        }
    }
}

// The store counts made again, and the journal's pending record found with only its first three
// sectors, the rest the longer record of the store before: no power cut leaves this (the first
// sector is written only once the rest is flushed), so it is a record damaged after its flush, its
// later sectors lost to the disk. The journal is set aside and told, and the counts are whole all
// the same, whether the damage came after their writing in place (as the company choice orders it)
// or before it; a store after it leaves them whole, and the checker finds the folder sound.
TEST_F(StoreJournal, StoreCountsMadeAgainWhoseJournalWasTornAndSetAsideAreWhole) {
    base();
    const std::string G = STORE::GENERATIONS_FILE, J = std::string("CO/") + STORE::JOURNAL_FILE;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(replace("22", "ROUND " + std::to_string(i)).stored);
    std::filesystem::remove("CO/" + G);
    const CRASH::Folder lost = CRASH::snapshot("CO");
    PLAT::recordFileEvents(true);
    ASSERT_EQ(STORE::recover("CO/"), std::vector<std::string>{gr("ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ")});
    PLAT::recordFileEvents(false);
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    std::vector<PLAT::FileEvent> head;
    for (const PLAT::FileEvent& e : events) {
        if (e.kind == PLAT::FileEvent::WRITE && e.path == J) break;
        head.push_back(e);
    }
    const auto records = CRASH::journalRecords(events, [&](const PLAT::FileEvent& e) { return e.path == J; });
    ASSERT_FALSE(records.empty());
    const std::string pending = records.front();
    ASSERT_GT(pending.size(), 65536u * 4);
    for (const bool countsWritten : {true, false}) {
        SCOPED_TRACE(countsWritten ? "damaged after the counts were written in place" : "damaged with the counts still gone");
        CRASH::Folder state = lost;
        if (countsWritten) CRASH::applyEvents(state, head, "CO");
        std::string journal = lost.at(J);
        ASSERT_LT(journal.size(), pending.size());
        CRASH::writeSectors(journal, 0, pending, 7);
        state[J] = journal;
        CRASH::restore("CO", state);
        EXPECT_EQ(TESTS::exists("CO/" + G), countsWritten);
        const std::vector<std::string> told = STORE::recover("CO/");
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front(), gr("ΑΡΧΕΙΟ DJOURNAL.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ DJOURNAL.B01"));
        if (!countsWritten) {
            EXPECT_NE(std::find(told.begin(), told.end(), gr("ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ")), told.end());
        }
        EXPECT_TRUE(remadeWhole(file(G), 0));
        EXPECT_EQ(STORE::recover("CO/"), std::vector<std::string>{}) << "told once";
        EXPECT_TRUE(replace("22", "AFTER THE CUT").stored);
        EXPECT_TRUE(remadeWhole(file(G), 1));
        EXPECT_TRUE(sound());
    }
}
