// The bytes a store frees or takes are checked against what the live entries name, through the
// areas themselves: an area another live entry names (of any partition) is never freed; a store
// that would take bytes a live entry names, from the free stack or past the end of the record
// file, is refused naming the file, with the journal's sizes known and nothing written; entries
// that are no longer live (freed slots, slots past the kept fifty) hold nothing back.
#include <algorithm>
#include <filesystem>

#include "declarations/store_journal.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "unit/store_fixture.h"

using namespace STORETEST;
using PLAT::gr;

namespace {

// Sets RE of the index entry found for key to pos (an index damaged to name other bytes).
void pointEntry(const STORE::Layout& L, const std::string& key, int32_t pos) {
    const STORE::Found f = STORE::find("CO/", L, key);
    ASSERT_TRUE(f.found) << key;
    uint8_t b[4];
    PLAT::putL(b, pos);
    PLAT::File i(std::string("CO/") + L.I, PLAT::File::READWRITE);
    i.writeAt(int64_t(f.slot) * L.recSize, b, 4);
}

int32_t posOf(const std::string& number) {
    const STORE::Found f = STORE::find("CO/", STORE::DECL, STORE::padKey(number, 10));
    EXPECT_TRUE(f.found) << number;
    return f.pos;
}

std::vector<STORE::Area> areasOf(const std::string& number) {
    const STORE::Chain c = STORE::readChain(STORE::fileSource("CO/DISM.DAT"), posOf(number), false);
    EXPECT_TRUE(c.ok) << c.error;
    return c.areas;
}

STORE::Result put(const std::string& number, int boxes, char fill = 'X') {
    newDeclaration(number);
    for (int b = 2; b < 2 + boxes; ++b) setBox(b, std::string(12, fill));
    return EK0::KATD();
}

// The bytes of the areas, as the record file holds them.
std::string bytesOf(const std::vector<STORE::Area>& areas) {
    const std::string m = TESTS::readFile("CO/DISM.DAT");
    std::string s;
    for (const STORE::Area& a : areas) s += m.substr(size_t(a.pos), a.SIZ);
    return s;
}

}  // namespace

// Declaration 5001 chained over two areas (a freed small area, then one at the end of the file).
// Another partition's entry (6001) damaged to name its first area, a byte inside it, or the start
// of its second area: deleting 5001, storing it changed and renumbering it (one group) all go
// through, and free none of its areas; a later store of the same size takes none of its bytes.
// With no entry naming them the same three free the areas.
TEST_F(DeclStore, AnAreaAnotherLiveEntryNamesIsNeverFreed) {
    enum class Names { NOTHING, FIRST_AREA, INSIDE_FIRST, SECOND_AREA };
    enum class Op { DELETE, REPLACE, RENUMBER };
    const std::pair<Names, const char*> targets[] = {{Names::NOTHING, "nothing (sound)"},
                                                      {Names::FIRST_AREA, "the first area"},
                                                      {Names::INSIDE_FIRST, "a byte inside the first area"},
                                                      {Names::SECOND_AREA, "the second area"}};
    const std::pair<Op, const char*> ops[] = {{Op::DELETE, "deleted"}, {Op::REPLACE, "stored changed"}, {Op::RENUMBER, "renumbered"}};

    ASSERT_TRUE(put("31", 1).stored);
    ASSERT_TRUE(put("32", 1).stored);
    newDeclaration("31");
    ASSERT_TRUE(EK0::CHO().found);
    ASSERT_TRUE(EK0::DISF_RUF(false));
    ASSERT_TRUE(BOD::DELD().stored);
    ASSERT_TRUE(put("5001", 40).stored);
    ASSERT_TRUE(put("6001", 1).stored);
    const std::vector<STORE::Area> areas = areasOf("5001");
    ASSERT_EQ(areas.size(), 2u) << "chained from the freed area";
    // The journal with the files: it keeps the sizes the last store left them.
    auto sound = snapshot();
    for (const char* j : {"DJOURNAL.DAT", "DJOURNAL.SEQ"}) sound[j] = file(j);

    for (const auto& [target, targetName] : targets)
        for (const auto& [op, opName] : ops) {
            SCOPED_TRACE(std::string(opName) + ", another entry naming " + targetName);
            for (auto& [f, b] : sound) TESTS::writeFile("CO/" + f, b);
            if (target == Names::FIRST_AREA) pointEntry(STORE::DECL, STORE::padKey("6001", 10), areas[0].pos);
            if (target == Names::INSIDE_FIRST) pointEntry(STORE::DECL, STORE::padKey("6001", 10), areas[0].pos + 8);
            if (target == Names::SECOND_AREA) pointEntry(STORE::DECL, STORE::padKey("6001", 10), areas[1].pos);
            const std::string disd = file("DISD.DAT"), held = bytesOf(areas);

            newDeclaration("5001");
            ASSERT_TRUE(EK0::CHO().found);
            ASSERT_TRUE(EK0::DISF_RUF(true));
            STORE::Result r;
            if (op == Op::DELETE) {
                r = BOD::DELD();
            } else if (op == Op::REPLACE) {
                setBox(2, "CHANGED");
                r = EK0::KATD();
            } else {
                STORE::Group g("CO/", STORE::declDoc("7001"), false);
                BOD::DELD();
                r = STORE::joined(put("7001", 40), g.end());
            }
            ASSERT_TRUE(r.stored) << PLAT::cp737ToUtf8(r.refusal);
            if (target == Names::NOTHING) {
                EXPECT_NE(file("DISD.DAT"), disd) << "the areas are freed";
                continue;
            }
            EXPECT_EQ(file("DISD.DAT"), disd) << "no area freed";
            ASSERT_TRUE(put("8001", 40, 'Z').stored);
            EXPECT_EQ(bytesOf(areas), held) << "the areas another entry names keep their bytes";
            EXPECT_FALSE(STORE::check("CO/").errors.empty()) << "the checker tells the damaged index";
        }
}

// With the journal knowing the sizes the last store left, a store that would write over bytes a
// live entry names is refused naming the file, and nothing is written: a free area on another
// partition's declaration (its own area, one inside it, one reaching over its start), an entry
// naming a position past the end of the record file, a declaration whose area runs past the end
// (cut, with an older journal that knew the file shorter still); the sheets' record file the same.
// The checker tells each.
TEST_F(DeclStore, AStoreOverBytesALiveEntryNamesIsRefusedNamingTheFile) {
    ASSERT_TRUE(put("2001", 1).stored);
    ASSERT_TRUE(put("2002", 1).stored);
    // The journal as it was before 1500 was stored: it knows a shorter record file.
    const std::string olderJournal = file("DJOURNAL.DAT"), olderCount = file("DJOURNAL.SEQ");
    ASSERT_TRUE(put("1500", 3).stored);
    newDeclaration("1500");
    ASSERT_TRUE(EK0::CHO().found);
    for (const char* n : {"2001", "1500"}) {
        for (int i = 1; i <= BOD::SHEET_BOXES; ++i) BOD::BOS(BOD::BIS, BOD::GB, i, "");
        BOD::BOS(BOD::BIS, BOD::GB, 10, n);
        BOD::BM = STORE::padKey(std::string(n) + "0102", 14);
        BOD::BOB = false;
        ASSERT_TRUE(EKDO::KATB().stored);
    }
    const int32_t p2001 = posOf("2001"), p2002 = posOf("2002");
    const std::string dism = file("DISM.DAT");
    const int64_t mSize = int64_t(dism.size());
    const uint16_t siz2001 = PLAT::getWBE(reinterpret_cast<const uint8_t*>(dism.data()) + p2001);
    const int64_t bSize = int64_t(file("BISM.DAT").size());

    auto freeArea = [](int32_t pos, uint16_t size) {
        return [=] {
            std::string d(12, '\0');
            STORE::RD0{1, 0}.encode(reinterpret_cast<uint8_t*>(d.data()));
            STORE::RD0{pos, size}.encode(reinterpret_cast<uint8_t*>(d.data()) + 6);
            PLAT::File f("CO/DISD.DAT", PLAT::File::READWRITE);
            f.writeAt(0, d.data(), d.size());
        };
    };
    auto newDecl = [] { return put("3001", 1); };
    auto newItem = [] {
        for (int i = 1; i <= BOD::SHEET_BOXES; ++i) BOD::BOS(BOD::BIS, BOD::GB, i, "");
        BOD::BOS(BOD::BIS, BOD::GB, 10, "3001");
        BOD::BM = STORE::padKey("30010102", 14);
        BOD::BOB = false;
        return EKDO::KATB();
    };
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::function<STORE::Result()> store;
        const char* file;
    };
    const Case cases[] = {
        {"a free area that is 2002's own", freeArea(p2002, siz2001), newDecl, "DISD.DAT"},
        {"a free area inside 2001's", freeArea(p2001 + 20, 20), newDecl, "DISD.DAT"},
        {"a free area reaching over 2002's start", freeArea(p2002 - 12, 40), newDecl, "DISD.DAT"},
        {"2001 named past the end of the record file", [&] { pointEntry(STORE::DECL, STORE::padKey("2001", 10), int32_t(mSize + 64)); },
         newDecl, "DISM.DAT"},
        {"2001 named 2 bytes before the end", [&] { pointEntry(STORE::DECL, STORE::padKey("2001", 10), int32_t(mSize - 2)); },
         newDecl, "DISM.DAT"},
        {"1500's area cut short, with a journal that knew a shorter file",
         [&] {
             std::filesystem::resize_file("CO/DISM.DAT", uintmax_t(mSize - 1));
             TESTS::writeFile("CO/DJOURNAL.DAT", olderJournal);
             TESTS::writeFile("CO/DJOURNAL.SEQ", olderCount);
         },
         newDecl, "DISM.DAT"},
        {"item 20010102 named past the end of the sheets' file",
         [&] { pointEntry(STORE::SHEET, STORE::padKey("20010102", 14), int32_t(bSize + 8)); }, newItem, "BISM.DAT"},
    };
    auto sound = snapshot();
    for (const char* j : {"DJOURNAL.DAT", "DJOURNAL.SEQ"}) sound[j] = file(j);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& [f, b] : sound) TESTS::writeFile("CO/" + f, b);
        c.damage();
        const auto before = snapshot();
        const STORE::Result r = c.store();
        EXPECT_FALSE(r.stored);
        EXPECT_EQ(PLAT::cp737ToUtf8(r.refusal), std::string("ΤΟ ΑΡΧΕΙΟ ") + c.file + " ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ");
        EXPECT_EQ(snapshot(), before);
        // Found by the areas the store touched, not by reading what the whole index names.
        EXPECT_TRUE(STORE::JOURNAL::sizeChecked("CO/", std::string(c.file) == "BISM.DAT" ? "BISM.DAT" : "DISM.DAT"));
        EXPECT_FALSE(STORE::check("CO/").errors.empty());
    }
    for (auto& [f, b] : sound) TESTS::writeFile("CO/" + f, b);
    EXPECT_TRUE(newDecl().stored);
    EXPECT_TRUE(newItem().stored);
}

// Sixty declarations of partition 5 deleted (49 of their slots kept for reuse, the rest left as
// they were, naming the freed areas): sixty of partition 3 of the same size take those areas, none
// refused; deleted and stored again, their areas are freed and taken again; the store is sound.
TEST_F(DeclStore, SlotsNoLongerLinkedHoldNoAreaBack) {
    auto number = [](int d, int i) { return std::to_string(d) + std::to_string(100 + i); };
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(put(number(5, i), 2).stored);
    for (int i = 0; i < 60; ++i) {
        newDeclaration(number(5, i));
        ASSERT_TRUE(EK0::CHO().found);
        ASSERT_TRUE(EK0::DISF_RUF(false));
        ASSERT_TRUE(BOD::DELD().stored);
    }
    const int64_t size = int64_t(file("DISM.DAT").size());
    for (int i = 0; i < 60; ++i) {
        const STORE::Result r = put(number(3, i), 2);
        ASSERT_TRUE(r.stored) << number(3, i) << ": " << PLAT::cp737ToUtf8(r.refusal);
        EXPECT_LT(r.pos, size) << "a freed area taken";
    }
    EXPECT_EQ(int64_t(file("DISM.DAT").size()), size);
    for (int i = 0; i < 10; ++i) {
        newDeclaration(number(3, i));
        ASSERT_TRUE(EK0::CHO().found);
        ASSERT_TRUE(EK0::DISF_RUF(false));
        ASSERT_TRUE(BOD::DELD().stored);
        EXPECT_EQ(STORE::RD0::decode(reinterpret_cast<const uint8_t*>(file("DISD.DAT").data())).RP, i + 1);
    }
    for (int i = 0; i < 10; ++i) EXPECT_LT(put(number(7, i), 2).pos, size);
    STORE::CheckOptions o;
    o.strict = true;
    const STORE::Report rep = STORE::check("CO/", o);
    for (const std::string& e : rep.errors) ADD_FAILURE() << e;
}
