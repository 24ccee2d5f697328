// A journal's count file lost (deleted) together with what may have happened to the files it
// guards, for invoices, credit notes and receipts: before the first store of the kind its files are
// checked against each other as the store checker checks them. Sound (nothing else lost, or every
// document of the kind deleted beforehand): the store is made and a new count file written, and the
// checker finds the stores sound with the document added. Damaged (the index cut to half while it
// still names a lower number, the index emptied, the record file cut): every store and deletion of
// the kind is refused naming the file, nothing is written (the count file neither), and a number
// stored already is never stored again; the other journal's kind goes on. Hidden copies of count
// files that an earlier version left are removed at the company choice.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/umas.h"
#include "helpers/docstores.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/journal.h"
#include "upgrades/old_layouts.h"

namespace {

class DocCountLost : public TESTS::DocStores {
protected:
    std::string path(const std::string& name) const { return dir() + "/" + name; }
    void cut(const std::string& name, size_t keep) {
        const std::string img = TESTS::readFile(path(name));
        ASSERT_LT(keep, img.size()) << name;
        TESTS::writeFile(path(name), img.substr(0, keep));
    }
};

// What the folder's documents of each kind are (see DocStores): invoices 5 and 173 (record 1 free),
// credit note 11, collection receipt 3 and payment receipt 4.
struct Kind {
    const char* name;
    bool receipt;
    uint8_t type;         // the invoice screen's kind: 0 invoices, 2 credit notes
    const char* rec;      // the record file
    const char* index;    // the number index
    const char* count;    // the count file of the kind's journal
    int stored;           // a number stored in the lower half of the index
    int high;             // a number of the upper half of the index
    size_t recSize;       // the record size
};
const Kind KINDS[] = {
    {"invoices", false, 0, "TM.DAT", "TI.DAT", "TJOURNAL.SEQ", 5, 60000, TIM0::RTIM::SIZE},
    {"credit notes", false, 2, "SM.DAT", "SI.DAT", "TJOURNAL.SEQ", 11, 60000, TIM0::RTIM::SIZE},
    {"receipts", true, 0, "AM.DAT", "AI.DAT", "AJOURNAL.SEQ", 3, 40000, APOD0::TRECAP::SIZE},
};

enum class Lost { NOTHING_ELSE, INDEX_HALVED, INDEX_EMPTIED, RECORDS_CUT, EVERY_DOCUMENT_DELETED };
struct Case {
    Lost lost;
    const char* name;
    bool sound;
};
const Case CASES[] = {
    {Lost::NOTHING_ELSE, "the count file only", true},
    {Lost::INDEX_HALVED, "the index cut to half, a lower number still named", false},
    {Lost::INDEX_EMPTIED, "the index emptied", false},
    {Lost::RECORDS_CUT, "the record file cut by its last record", false},
    {Lost::EVERY_DOCUMENT_DELETED, "every document of the kind deleted beforehand", true},
};

TEST_F(DocCountLost, TheFilesAreCheckedAgainstEachOtherBeforeTheFirstStore) {
    for (const Kind& k : KINDS) {
        // A document of the kind numbered N: stored (or changed, when its number is found).
        auto store = [&](int n) {
            return k.receipt ? storeReceipt(true, n, "ΒΗΤΑ", "190326", "10.00")
                             : storeInvoice(k.type, n, "ΒΗΤΑ", "190326", 10);
        };
        for (const Case& c : CASES) {
            SCOPED_TRACE(std::string(k.name) + ", " + c.name);
            OLD::restore(base, dir());
            start();
            int number = 300;  // the number typed after the loss
            switch (c.lost) {
                case Lost::NOTHING_ELSE: break;
                case Lost::INDEX_HALVED:
                    ASSERT_TRUE(store(k.high));
                    number = k.high;
                    break;
                case Lost::INDEX_EMPTIED: number = k.stored; break;
                case Lost::RECORDS_CUT: break;
                case Lost::EVERY_DOCUMENT_DELETED:
                    if (k.receipt) {
                        ASSERT_TRUE(deleteReceipt(true, 3));
                        ASSERT_TRUE(deleteReceipt(false, 4));
                    } else if (k.type == 2) {
                        ASSERT_TRUE(deleteInvoice(2, 11));
                    } else {
                        ASSERT_TRUE(deleteInvoice(0, 5));
                        ASSERT_TRUE(deleteInvoice(0, 173));
                    }
                    number = k.stored;
                    break;
            }
            const int64_t documents = TIM::CHECKSTORES().DOCUMENTS;
            std::filesystem::remove(path(k.count));
            const std::string index = TESTS::readFile(path(k.index));
            switch (c.lost) {
                case Lost::INDEX_HALVED: cut(k.index, index.size() / 2); break;
                case Lost::INDEX_EMPTIED: cut(k.index, 0); break;
                case Lost::RECORDS_CUT: cut(k.rec, TESTS::readFile(path(k.rec)).size() - k.recSize); break;
                default: break;
            }
            const auto before = data();
            screens.clear();
            if (c.sound) {
                EXPECT_TRUE(store(number));
                EXPECT_EQ(PLAT::Journal(UMAS::PATH + k.count).countState(), PLAT::Journal::CountState::SOUND)
                    << "no new count file";
                expectSound(k.name);
                EXPECT_EQ(TIM::CHECKSTORES().DOCUMENTS, documents + 1);
                // Counted from the new count file on: the next store does not check again.
                EXPECT_TRUE(store(number + 1));
                continue;
            }
            const std::string file = c.lost == Lost::RECORDS_CUT ? k.rec : k.index;
            EXPECT_FALSE(store(number)) << "number " << number << " stored over a damaged " << file;
            EXPECT_TRUE(shown("ΑΡΧΕΙΟ " + file + " ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << (screens.empty() ? "" : screens.back());
            if (c.lost == Lost::INDEX_HALVED) {
                const bool deleted = k.receipt ? deleteReceipt(true, 3) : deleteInvoice(k.type, k.stored);
                EXPECT_FALSE(deleted) << "a deletion made";
            }
            EXPECT_TRUE(data() == before) << "written";
            EXPECT_FALSE(std::filesystem::exists(path(k.count))) << "a count file written over damaged files";
            // The other journal's kind goes on.
            EXPECT_TRUE(next(!k.receipt));
        }
    }
}

// Copies of the count files that an earlier version's whole-file writes left hidden when it was
// stopped go at the company choice; other files stay.
TEST_F(DocCountLost, HiddenCopiesOfTheCountFilesAreRemovedAtTheCompanyChoice) {
    const char* left[] = {".AJOURNAL.SEQ.Qz81aB", ".TJOURNAL.SEQ.000000", ".tjournal.seq.x1Y2z3", ".DJOURNAL.SEQ.abcdef"};
    const char* kept[] = {".SEIRES.DAT.Qz81aB", "AJOURNAL.SEQ.TXT", ".AJOURNAL.DAT.Qz81aB"};
    for (const char* f : left) TESTS::writeFile(path(f), "KVXS");
    for (const char* f : kept) TESTS::writeFile(path(f), "kept");
    const std::string seq = TESTS::readFile(path("AJOURNAL.SEQ"));
    start();
    for (const char* f : left) EXPECT_FALSE(std::filesystem::exists(path(f))) << f;
    for (const char* f : kept) EXPECT_TRUE(std::filesystem::exists(path(f))) << f;
    EXPECT_EQ(TESTS::readFile(path("AJOURNAL.SEQ")), seq);
}

}  // namespace
