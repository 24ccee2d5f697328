// The declarations' count file "DJOURNAL.SEQ" lost (deleted) together with what may have happened
// to the store files it guards: before the first store the files are checked by the store checker.
// Sound (nothing else lost, or every declaration deleted beforehand): the declaration is stored, a
// new count file written, and the checker finds it stored. Damaged (the index cut to half while it
// still names a declaration of a lower partition, the index emptied, the record file cut, the day
// chains cut, which a store would otherwise link through): the store is refused naming the file,
// nothing is written (the count file neither), and a number stored already is not stored again.
#include <filesystem>

#include "platform/codepage.h"
#include "platform/journal.h"
#include "unit/store_fixture.h"

using namespace STORETEST;

namespace {

enum class Lost { NOTHING_ELSE, INDEX_HALVED, INDEX_EMPTIED, RECORDS_CUT, DAYS_CUT, EVERY_DECLARATION_DELETED };

void keep(const std::string& file, size_t bytes) {
    const std::string img = TESTS::readFile("CO/" + file);
    ASSERT_LT(bytes, img.size()) << file;
    TESTS::writeFile("CO/" + file, img.substr(0, bytes));
}

void put(const std::string& number, const std::string& goods) {
    newDeclaration(number);
    setDate("010126");
    setBox(2, goods);
    store();
}

}  // namespace

TEST_F(DeclStore, ALostCountFileHasTheStoreFilesCheckedBeforeTheFirstStore) {
    struct Case {
        Lost lost;
        const char* name;
        const char* blamed;  // the file the refusal names; none: stored
    } cases[] = {
        {Lost::NOTHING_ELSE, "the count file only", nullptr},
        {Lost::INDEX_HALVED, "DISI.DAT cut to half, 2001 still named", "DISI.DAT"},
        {Lost::INDEX_EMPTIED, "DISI.DAT emptied", "DISI.DAT"},
        {Lost::RECORDS_CUT, "DISM.DAT cut to half", "DISM.DAT"},
        {Lost::DAYS_CUT, "DISH.DAT cut to half, losing the heads of later days", "DISH.DAT"},
        {Lost::EVERY_DECLARATION_DELETED, "every declaration deleted beforehand", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("CO");
        std::filesystem::create_directories("CO");
        STORE::installFiles("CO/");
        put("2001", "FIRST");
        put("8001", "SECOND");
        if (c.lost == Lost::EVERY_DECLARATION_DELETED)
            for (const char* n : {"2001", "8001"}) {
                newDeclaration(n);
                ASSERT_TRUE(EK0::CHO().found);
                ASSERT_TRUE(EK0::DISF_RUF(false));
                ASSERT_TRUE(BOD::DELD().stored);
            }
        const PLAT::Journal journal("CO\\DJOURNAL.DAT");
        ASSERT_EQ(journal.countState(), PLAT::Journal::CountState::SOUND);
        std::filesystem::remove("CO/DJOURNAL.SEQ");
        switch (c.lost) {
            case Lost::INDEX_HALVED: keep("DISI.DAT", file("DISI.DAT").size() / 2); break;
            case Lost::INDEX_EMPTIED: keep("DISI.DAT", 0); break;
            case Lost::RECORDS_CUT: keep("DISM.DAT", file("DISM.DAT").size() / 2); break;
            case Lost::DAYS_CUT: keep("DISH.DAT", file("DISH.DAT").size() / 2); break;
            default: break;
        }
        const auto before = snapshot();
        // 8001 typed again: a new declaration where the index no longer names it, its record read
        // where it does (not where the record file lost it).
        newDeclaration("8001");
        const bool found = EK0::CHO().found;
        const bool read = found && EK0::DISF_RUF(false);
        EXPECT_EQ(read, found && c.lost != Lost::RECORDS_CUT);
        setDate("020126");
        setBox(2, "AGAIN");
        const STORE::Result r = EK0::KATD();
        if (c.blamed) {
            EXPECT_FALSE(r.stored) << "8001 stored over a damaged " << c.blamed;
            EXPECT_NE(PLAT::cp737ToUtf8(r.refusal).find(std::string(c.blamed) + " ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ"), std::string::npos)
                << PLAT::cp737ToUtf8(r.refusal);
            EXPECT_EQ(snapshot(), before);
            EXPECT_FALSE(std::filesystem::exists("CO/DJOURNAL.SEQ")) << "a count file written over damaged files";
            continue;
        }
        EXPECT_TRUE(r.stored) << PLAT::cp737ToUtf8(r.refusal);
        EXPECT_EQ(found, c.lost == Lost::NOTHING_ELSE);
        EXPECT_EQ(journal.countState(), PLAT::Journal::CountState::SOUND) << "no new count file";
        const STORE::Report rep = STORE::check("CO/");
        EXPECT_TRUE(rep.errors.empty()) << rep.errors.front();
        EXPECT_EQ(rep.declarations, c.lost == Lost::NOTHING_ELSE ? 2u : 1u);
    }
}
