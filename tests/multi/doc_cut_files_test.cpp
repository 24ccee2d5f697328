// The files of the invoice, credit-note and receipt stores found shorter than the last store of
// their kind left them (the sizes their journal keeps), or put back from an older copy (the marks
// it keeps): told at the company choice and the stores and deletions of their kind refused, naming
// the file, while the other kinds go on; no false alarm after a mixed use of every store; the record
// file that lost documents named before the index and stack whose entries now name records past
// its end; and the store checker's word on the journals "TJOURNAL.DAT" and "AJOURNAL.DAT" (pending,
// damaged, held back) and on the files they find cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "customers/arpel.h"
#include "declarations/store.h"
#include "helpers/crashstates.h"
#include "helpers/docstores.h"
#include "helpers/invoices.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/codepage.h"
#include "platform/journal.h"
#include "upgrades/old_layouts.h"
#include "upgrades/rebuilds.h"

using TESTS::DocOp;

namespace {

class DocCutFiles : public TESTS::DocStores {
protected:
    std::string path(const std::string& name) const { return dir() + "/" + name; }
    // The lines of the company choice's box of problems, as the screens kept show them.
    std::vector<std::string> toldLines() const {
        std::vector<std::string> out;
        for (const std::string& s : screens) {
            std::istringstream in(s);
            std::string row;
            bool inBox = false;
            while (std::getline(in, row)) {
                if (row.find("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ") != std::string::npos) {
                    inBox = true;
                    continue;
                }
                if (!inBox) continue;
                const std::string t = UMAS::trim(row);
                if (t.empty()) break;
                out.push_back(t);
            }
        }
        return out;
    }
    // The store checker on the folder: its exit code and output.
    std::pair<int, std::string> dstchk() {
        // The item headings the stores worked with, in the folder's parameter file.
        std::string headings(PARAMS::PARTIM1_SIZE, '\0');
        PARAMS::encodePARTIM1(PARAMS::PARTIM1, reinterpret_cast<uint8_t*>(headings.data()));
        TESTS::writeFile(dir() + "/PARTIM1.dat", headings);
        const std::string out = work->file("checker.out");
        const int rc = std::system((std::string(KORVEX_DSTCHK) + " --euro 340.75 " + dir() + " > " + out + " 2>&1").c_str());
        return {WEXITSTATUS(rc), TESTS::readFile(out)};
    }
    // The folder as a store of the kind leaves it once its journal is flushed, before any other write.
    void stoppedAfterItsJournal(bool receipt) {
        const CRASH::Folder before = CRASH::snapshot(rel());
        PLAT::recordFileEvents(true);
        ASSERT_TRUE(next(receipt));
        std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
        PLAT::recordFileEvents(false);
        const std::string journal = receipt ? "AJOURNAL.DAT" : "TJOURNAL.DAT";
        size_t last = 0;
        while (last < events.size() &&
               !(events[last].kind == PLAT::FileEvent::FLUSH && events[last].path.size() >= journal.size() &&
                 events[last].path.compare(events[last].path.size() - journal.size(), journal.size(), journal) == 0))
            ++last;
        ASSERT_LT(last, events.size());
        CRASH::Folder f = before;
        CRASH::applyEvents(f, std::vector<PLAT::FileEvent>(events.begin(), events.begin() + long(last) + 1), rel());
        CRASH::restore(rel(), f);
    }
    static std::string torn() {
        std::mt19937 g(12);
        std::string s(3000, '\0');
        for (char& c : s) c = char(g() & 0xFF);
        s[0] = 1;
        return s;
    }
};

// A power cut lost the last record of the record file and tore the journal of the store after it:
// the company choice tells the journal set aside, then names the record file, and only it, as the
// file that keeps the stores of its kind refused (not the index or the free stack whose entries
// now name records past its end); the next store is refused naming it.
TEST_F(DocCutFiles, TheRecordFileThatLostDocumentsIsNamedFirst) {
    for (bool receipt : {false, true}) {
        const std::string rec = receipt ? "AM.DAT" : "TM.DAT";
        SCOPED_TRACE(rec);
        OLD::restore(base, dir());
        const size_t one = receipt ? APOD0::TRECAP::SIZE : TIM0::RTIM::SIZE;
        const std::string img = TESTS::readFile(path(rec));
        TESTS::writeFile(path(rec), img.substr(0, img.size() - one));
        const std::string journal = receipt ? "AJOURNAL.DAT" : "TJOURNAL.DAT";
        TESTS::writeFile(path(journal), torn());

        start();
        const std::vector<std::string> lines = toldLines();
        ASSERT_EQ(lines.size(), 3u) << (screens.empty() ? "" : screens.back());
        EXPECT_EQ(lines[0], "ΑΡΧΕΙΟ " + journal + " ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ " +
                                journal.substr(0, journal.size() - 4) + ".B01");
        EXPECT_EQ(lines[1], "ΑΡΧΕΙΟ " + rec + " ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ " +
                                (receipt ? "ΑΠΟΔΕΙΞΕΩΝ" : "ΤΙΜΟΛΟΓΙΩΝ"));
        EXPECT_EQ(lines[2], rec + ": " + (receipt ? "1 εγγραφές, το AI.DAT ονομάζει την εγγραφή 1"
                                                   : "2 εγγραφές, το TI.DAT ονομάζει την εγγραφή 2"));
        const auto before = data();
        screens.clear();
        EXPECT_FALSE(next(receipt));
        EXPECT_TRUE(shown("ΑΡΧΕΙΟ " + rec + " ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << (screens.empty() ? "" : screens.back());
        EXPECT_TRUE(data() == before) << "written";
        // The store checker names it first among the kind's files.
        const auto [rc, out] = dstchk();
        EXPECT_EQ(rc, 1);
        const size_t first = out.find("ERROR: " + rec + ": of ");
        EXPECT_NE(first, std::string::npos) << out;
        EXPECT_LT(first, out.find(receipt ? "ERROR: AI.DAT" : "ERROR: TI.DAT")) << out;
    }
}

// An index, record or chain file shorter than the last store of its kind left it: told at the
// company choice with both sizes; every store and deletion of its kind is refused naming the file
// and writes nothing, the other kinds go on. A receipt index emptied would otherwise let a stored
// number be stored again.
TEST_F(DocCutFiles, AFileCutShorterThanTheLastStoreLeftItIsToldAndRefusesItsKind) {
    enum Kind { INVOICES, CREDITS, RECEIPTS };
    struct Case {
        const char* file;
        size_t keep;  // bytes kept
        Kind kind;
        const char* told;
    } cases[] = {
        {"AI.DAT", 0, RECEIPTS, "AI.DAT: κόπηκε σε 0 bytes, η τελευταία καταχώρηση άφησε 130000"},
        {"AI.DAT", 8, RECEIPTS, "AI.DAT: κόπηκε σε 8 bytes, η τελευταία καταχώρηση άφησε 130000"},
        {"APE.DAT", 40000, RECEIPTS, "APE.DAT: κόπηκε σε 40000 bytes, η τελευταία καταχώρηση άφησε 40004"},
        {"TI.DAT", 346, INVOICES, "TI.DAT: κόπηκε σε 346 bytes, η τελευταία καταχώρηση άφησε 200000"},
        {"SI.DAT", 100, CREDITS, "SI.DAT: κόπηκε σε 100 bytes, η τελευταία καταχώρηση άφησε 200000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.keep) + " bytes");
        OLD::restore(base, dir());
        ASSERT_GT(TESTS::readFile(path(c.file)).size(), c.keep);
        TESTS::writeFile(path(c.file), TESTS::readFile(path(c.file)).substr(0, c.keep));
        start();
        EXPECT_EQ(toldLines(), std::vector<std::string>{c.told});

        const auto before = data();
        screens.clear();
        const std::string refused = std::string("ΑΡΧΕΙΟ ") + c.file + " ΚΑΤΕΣΤΡΑΜΜΕΝΟ.";
        switch (c.kind) {
            case RECEIPTS:
                EXPECT_FALSE(storeReceipt(true, 1, "ΑΛΦΑ", "190326", "10.00"));
                EXPECT_FALSE(storeReceipt(true, 3, "ΒΗΤΑ", "190326", "10.00")) << "a change of a stored receipt";
                break;
            case INVOICES:
                EXPECT_FALSE(next(false));
                EXPECT_FALSE(deleteInvoice(0, 5));
                break;
            case CREDITS:
                EXPECT_FALSE(storeInvoice(2, 12, "ΒΗΤΑ", "180326", 30));
                EXPECT_FALSE(deleteInvoice(2, 11));
                break;
        }
        EXPECT_TRUE(shown(refused)) << (screens.empty() ? "" : screens.back());
        EXPECT_TRUE(data() == before) << "written";
        // The other kinds go on.
        EXPECT_TRUE(next(c.kind != RECEIPTS));
        if (c.kind == CREDITS) {
            EXPECT_TRUE(next(false)) << "the invoices go on";
        }
    }
    // Grown (a store of another version, a copy over it): nothing told, nothing refused.
    OLD::restore(base, dir());
    TESTS::writeFile(path("APE.DAT"), TESTS::readFile(path("APE.DAT")) + std::string(4, '\0'));
    start();
    EXPECT_EQ(toldLines(), std::vector<std::string>{});
    EXPECT_TRUE(next(true));
}

// The store checker on the journals of the invoice and receipt stores, as on the declarations':
// a pending one is a warning, a damaged one and a file cut below what the last store left are
// errors, a mark of stores held back after a damaged journal is a warning.
TEST_F(DocCutFiles, TheStoreCheckerTellsTheDocumentJournals) {
    {
        const auto [rc, out] = dstchk();
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(out.find("JOURNAL"), std::string::npos) << out;
    }
    for (bool receipt : {false, true}) {
        const std::string journal = receipt ? "AJOURNAL.DAT" : "TJOURNAL.DAT";
        SCOPED_TRACE(journal);
        OLD::restore(base, dir());
        stoppedAfterItsJournal(receipt);
        ASSERT_EQ(PLAT::Journal(UMAS::PATH + journal).read().state, PLAT::Journal::State::PENDING);
        auto [rc, out] = dstchk();
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("warning: " + journal + ": a stopped store waits for its completion"), std::string::npos) << out;

        TESTS::writeFile(path(journal), torn());
        std::tie(rc, out) = dstchk();
        EXPECT_EQ(rc, 1) << out;
        EXPECT_NE(out.find("ERROR: " + journal + ": damaged ("), std::string::npos) << out;
    }
    OLD::restore(base, dir());
    TESTS::writeFile(path("AI.DAT"), "");
    TESTS::writeFile(path("TJOURNAL.CHK"), "TJOURNAL.B01\r\n");
    const auto [rc, out] = dstchk();
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("ERROR: AI.DAT: 0 bytes, the last store left 130000: cut"), std::string::npos) << out;
    EXPECT_NE(out.find("warning: TJOURNAL.CHK: stores wait for the checker after a damaged journal"), std::string::npos)
        << out;
}

// A customer's details changed through the customer editor's store (outside the journals).
ARPEL::CustomerStored changeCustomer(uint16_t n, const char* address) {
    ARP0::RR0 r;
    EXPECT_TRUE(ARP0::readRecord(0, n, r));
    r.DI = PLAT::gr(address);
    return ARPEL::STORECUSTOMER(0, r);
}

// A file of invoices, credit notes, receipts or the customers put back from an older copy of the
// same size (taken before the last store that wrote it): told at the company choice naming it, in
// two lines; every store and deletion that writes it refused naming it, nothing written; the store
// checker says ERROR naming it. Put back shorter, it is told as cut. The matching file put back,
// nothing is told and the stores go on.
TEST_F(DocCutFiles, AFilePutBackFromAnOlderCopyIsToldAndRefusesItsKind) {
    enum Kind { INVOICES, CREDITS, RECEIPTS, CUSTOMERS };
    struct Case {
        const char* file;
        Kind kind;
        DocOp since;  // the store after the copy
    } cases[] = {
        {"TI.DAT", INVOICES, DocOp::NEW_INVOICE},
        {"TM.DAT", INVOICES, DocOp::NEW_INVOICE},  // the record of a deleted invoice taken again
        {"SI.DAT", CREDITS, DocOp::NEW_CREDIT},
        {"AI.DAT", RECEIPTS, DocOp::NEW_RECEIPT},
        {"AM.DAT", RECEIPTS, DocOp::CHANGED_RECEIPT},
        {"MF.DAT", CUSTOMERS, DocOp::CHANGED_INVOICE},
        {"APE.DAT", RECEIPTS, DocOp::NEW_RECEIPT},  // a node appended since: the copy is shorter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OLD::restore(base, dir());
        const std::string older = TESTS::readFile(path(c.file));
        run(c.since);
        const std::string newer = TESTS::readFile(path(c.file));
        ASSERT_NE(older, newer);
        const bool same = older.size() == newer.size();
        TESTS::writeFile(path(c.file), older);

        start();
        const char* kindName = c.kind == RECEIPTS ? "ΑΠΟΔΕΙΞΕΩΝ" : "ΤΙΜΟΛΟΓΙΩΝ";
        if (same) {
            EXPECT_EQ(toldLines(), (std::vector<std::string>{
                                       std::string("ΤΟ ΑΡΧΕΙΟ ") + c.file + " ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ",
                                       std::string("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ") + kindName +
                                           " - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ"}));
        } else {
            const std::vector<std::string> lines = toldLines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind(std::string(c.file) + ": κόπηκε σε ", 0), 0u) << lines[0];
        }

        const auto before = data();
        screens.clear();
        switch (c.kind) {
            case RECEIPTS:
                EXPECT_FALSE(next(true));
                EXPECT_FALSE(deleteReceipt(true, 3));
                break;
            case INVOICES:
                EXPECT_FALSE(next(false));
                EXPECT_FALSE(deleteInvoice(0, 5));
                break;
            case CREDITS:
                EXPECT_FALSE(storeInvoice(2, 13, "ΒΗΤΑ", "180326", 30));
                EXPECT_FALSE(deleteInvoice(2, 11));
                break;
            case CUSTOMERS: {
                EXPECT_FALSE(next(false)) << "an invoice posts to the customers' totals";
                EXPECT_EQ(changeCustomer(B, "ΟΔΟΣ 2").older, c.file);
                ARP0::RR0 r;
                ASSERT_TRUE(ARP0::readRecord(0, A, r));
                JOURNALS::RECOVERY late;
                EXPECT_EQ(ARPEL::DELETECUSTOMER(0, A, r.EA, late), ARPEL::Deleted::REFUSED);
                EXPECT_EQ(late.STUCK.FILE, c.file);
                EXPECT_TRUE(late.STUCK.OLDER);
                break;
            }
        }
        EXPECT_TRUE(shown(std::string("ΑΡΧΕΙΟ ") + c.file + (same ? " ΠΑΛΑΙΟΤΕΡΟ." : " ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")))
            << (screens.empty() ? "" : screens.back());
        EXPECT_TRUE(data() == before) << "written";
        {
            const auto [rc, out] = dstchk();
            EXPECT_EQ(rc, 1) << out;
            if (same) {
                EXPECT_NE(out.find(std::string("ERROR: ") + c.file + ": older than the last store"), std::string::npos) << out;
            }
        }

        // The matching file back: nothing told, the stores go on.
        TESTS::writeFile(path(c.file), newer);
        start();
        EXPECT_EQ(toldLines(), std::vector<std::string>{});
        switch (c.kind) {
            case RECEIPTS: EXPECT_TRUE(next(true)); break;
            case INVOICES: EXPECT_TRUE(next(false)); break;
            case CREDITS: EXPECT_TRUE(storeInvoice(2, 13, "ΒΗΤΑ", "180326", 30)); break;
            case CUSTOMERS: EXPECT_EQ(changeCustomer(B, "ΟΔΟΣ 2").st, ARP0::Stored::WRITTEN); break;
        }
    }
}

// No false alarm: invoices, credit notes, receipts, their deletions, customers changed and added
// through the customer editor (outside the journals), a customer deleted, a declaration stored and
// the declarations' free areas cleared by the lists: the company choice tells nothing and the
// checker finds nothing older. The marks still tell an index put back afterwards.
TEST_F(DocCutFiles, AMixedUseOfEveryStoreIsNoOlderCopy) {
    for (DocOp op : {DocOp::NEW_INVOICE, DocOp::NEW_RECEIPT})
        run(op);
    EXPECT_EQ(changeCustomer(B, "ΟΔΟΣ 2").st, ARP0::Stored::WRITTEN);
    const uint16_t C = TESTS::addCustomer("ΓΑΜΜΑ");
    {
        ARP0::RR0 r;
        r.EA = ARP0::KEY(PLAT::gr("ΔΕΛΤΑ"));
        r.AF = "099999999";
        r.DI = PLAT::gr("ΟΔΟΣ 3");
        EXPECT_EQ(ARPEL::STORECUSTOMER(0, r).st, ARP0::Stored::WRITTEN) << "a name put into the index";
    }
    for (DocOp op : {DocOp::NEW_CREDIT, DocOp::DELETED_INVOICE, DocOp::CHANGED_RECEIPT, DocOp::DELETED_RECEIPT,
                     DocOp::CHANGED_INVOICE})
        run(op);
    EXPECT_EQ(changeCustomer(A, "ΟΔΟΣ 4").st, ARP0::Stored::WRITTEN);
    EXPECT_TRUE(storeInvoice(0, 301, "ΓΑΜΜΑ", "190326", 15));
    EXPECT_EQ(changeCustomer(C, "ΟΔΟΣ 5").st, ARP0::Stored::WRITTEN);
    run(DocOp::DELETED_CUSTOMER);
    EXPECT_TRUE(next(true));
    // A declaration, and the lists clearing the free areas of its record file.
    {
        STORE::Request r;
        r.key = "1500";
        STORE::putField(r.data, "1500", true);
        STORE::putField(r.data, "GOODS", false);
        r.date = "180326";
        r.cust = 3;
        EXPECT_TRUE(STORE::storeDecl(UMAS::PATH, r).stored);
        STORE::clearFree(UMAS::PATH, 1000);
    }
    start();
    EXPECT_EQ(toldLines(), std::vector<std::string>{});
    const std::string tiBefore = TESTS::readFile(path("TI.DAT"));
    EXPECT_TRUE(next(false));
    EXPECT_TRUE(storeInvoice(0, 302, "ΒΗΤΑ", "190326", 12));
    const auto [rc, out] = dstchk();
    EXPECT_EQ(out.find("older"), std::string::npos) << out;
    (void)rc;
    TESTS::writeFile(path("TI.DAT"), tiBefore);
    start();
    EXPECT_EQ(toldLines(), (std::vector<std::string>{"ΤΟ ΑΡΧΕΙΟ TI.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ",
                                                     "ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΤΙΜΟΛΟΓΙΩΝ - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ"}));
}

// A conversion of the company choice rewrites a store file outside the journals, here with the very
// bytes the file held before the last store: the program's own write, no older copy put back; the
// marks are taken anew from it. The file of before the conversion put back by hand is then told.
TEST_F(DocCutFiles, AConversionsRewriteIsNoOlderCopy) {
    const std::string older = TESTS::readFile(path("TI.DAT"));
    EXPECT_TRUE(next(false));
    const std::string newer = TESTS::readFile(path("TI.DAT"));
    ASSERT_NE(older, newer);
    REBUILDS::MECH::writeTable("TI.DAT", std::vector<uint8_t>(older.begin(), older.end()));
    start();
    EXPECT_EQ(toldLines(), std::vector<std::string>{});
    TESTS::writeFile(path("TI.DAT"), newer);
    start();
    EXPECT_EQ(toldLines(), (std::vector<std::string>{"ΤΟ ΑΡΧΕΙΟ TI.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ",
                                                     "ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΤΙΜΟΛΟΓΙΩΝ - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ"}));
}

}  // namespace
