// The files of the invoice, credit-note and receipt stores found shorter than the last store of
// their kind left them (the sizes their journal keeps), or put back from an older copy (the marks
// it keeps): told at the company choice and the stores and deletions of their kind refused, naming
// the file, while the other kinds go on; no false alarm after a mixed use of every store; the record
// file that lost documents named before the index and stack whose entries now name records past
// its end; and the store checker's word on the journals "TJOURNAL.DAT" and "AJOURNAL.DAT" (pending,
// damaged, held back) and on the files they find cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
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
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/journal.h"
#include "upgrades/old_layouts.h"
#include "upgrades/rebuilds.h"

using TESTS::DocOp;

namespace {

class DocCutFiles : public TESTS::DocStores {
protected:
    std::string path(const std::string& name) const { return dir() + "/" + name; }
    // The folder as a store of the kind leaves it once its journal is flushed, before any other write.
    void stoppedAfterItsJournal(bool receipt) {
        const CRASH::Folder before = CRASH::snapshot(rel());
        PLAT::recordFileEvents(true);
        ASSERT_TRUE(next(receipt));
        std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
        PLAT::recordFileEvents(false);
        const std::string journal = receipt ? "AJOURNAL.DAT" : "TJOURNAL.DAT";
        // Its first sector is written last (the rest of its record before it), then flushed.
        auto onJournal = [&](const PLAT::FileEvent& e) {
            return e.path.size() >= journal.size() && e.path.compare(e.path.size() - journal.size(), journal.size(), journal) == 0;
        };
        size_t last = 0;
        bool firstSector = false;
        while (last < events.size()) {
            const PLAT::FileEvent& e = events[last];
            firstSector = firstSector || (e.kind == PLAT::FileEvent::WRITE && e.off == 0 && onJournal(e));
            if (firstSector && e.kind == PLAT::FileEvent::FLUSH && onJournal(e)) break;
            ++last;
        }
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

// A customer's details changed through the customer editor's store.
ARPEL::CustomerStored changeCustomer(uint16_t n, const char* address) {
    ARP0::RR0 r;
    // The customer editor opens no customer of a record file gone (its lookup finds none).
    if (!PLAT::fileExists(UMAS::PATH + "MF.DAT") || !ARP0::readRecord(0, n, r)) return {};
    r.DI = PLAT::gr(address);
    return ARPEL::STORECUSTOMER(0, r);
}

// A new customer through the customer editor's store (a name put into the index).
ARPEL::CustomerStored newCustomer(const char* name) {
    ARP0::RR0 r;
    r.EA = ARP0::KEY(PLAT::gr(name));
    r.AF = "099999999";
    r.DI = PLAT::gr("ΟΔΟΣ 3");
    return ARPEL::STORECUSTOMER(0, r);
}

// The stores of the four kinds, as the notices name them.
enum Stores : unsigned { INVOICES = 1, CREDITS = 2, RECEIPTS = 4, CUSTOMERS = 8, ALL = 15 };

std::string storeNames(unsigned s) {
    std::string out;
    for (auto [bit, name] : {std::pair{INVOICES, "ΤΙΜΟΛΟΓΙΩΝ"}, {CREDITS, "ΠΙΣΤΩΤΙΚΩΝ"}, {RECEIPTS, "ΑΠΟΔΕΙΞΕΩΝ"},
                             {CUSTOMERS, "ΠΕΛΑΤΩΝ"}})
        if (s & bit) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

// Every file of the invoices, credit notes, receipts and customers put back from an older copy
// (taken before the last store that wrote it, of its size), cut shorter than the last store left it,
// or deleted, against every store and deletion of the four kinds: each one that writes the file is
// refused and writes nothing; each other one is made. Put back older, the company choice's notice
// names exactly the stores that stopped; the store checker says ERROR naming it, whatever became of
// the file; the matching file put back, nothing is told and the stores go on. A customers' file
// older than the last receipt stops the invoices too, and a credit-note index stops the credit
// notes alone. A file the company choice's conversions open first (the record files, the invoice
// index, the customers' files) deleted is passed over by them: told and refused the same way.
TEST_F(DocCutFiles, AFileAtFaultRefusesEveryStoreThatWritesItAndNoOther) {
    enum Damage { OLDER, CUT, GONE };
    struct Case {
        const char* file;
        unsigned writers;  // the stores that write it
        DocOp since;       // OLDER: the store after the copy
        Damage damage;
    } cases[] = {
        {"TI.DAT", INVOICES, DocOp::NEW_INVOICE, OLDER},
        {"TM.DAT", INVOICES, DocOp::NEW_INVOICE, OLDER},  // the record of a deleted invoice taken again
        {"SI.DAT", CREDITS, DocOp::NEW_CREDIT, OLDER},
        {"AI.DAT", RECEIPTS, DocOp::NEW_RECEIPT, OLDER},
        {"AM.DAT", RECEIPTS, DocOp::CHANGED_RECEIPT, OLDER},
        {"MF.DAT", ALL, DocOp::NEW_RECEIPT, OLDER},      // older than the last receipt
        {"MF.DAT", ALL, DocOp::CHANGED_INVOICE, OLDER},  // older than the last invoice
        {"IF.DAT", CUSTOMERS, DocOp::DELETED_CUSTOMER, OLDER},
        {"TI.DAT", INVOICES, DocOp::NEW_INVOICE, CUT},
        {"SI.DAT", CREDITS, DocOp::NEW_INVOICE, CUT},
        {"APE.DAT", RECEIPTS, DocOp::NEW_INVOICE, CUT},
        {"MF.DAT", ALL, DocOp::NEW_INVOICE, CUT},
        {"APE.DAT", RECEIPTS, DocOp::NEW_INVOICE, GONE},
        {"TM.DAT", INVOICES, DocOp::NEW_INVOICE, GONE},
        {"TI.DAT", INVOICES, DocOp::NEW_INVOICE, GONE},
        {"AM.DAT", RECEIPTS, DocOp::NEW_INVOICE, GONE},
        {"MF.DAT", ALL, DocOp::NEW_INVOICE, GONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.damage == OLDER ? " older" : c.damage == CUT ? " cut" : " gone"));
        OLD::restore(base, dir());
        const std::string older = TESTS::readFile(path(c.file));
        std::string newer = older;
        if (c.damage == OLDER) {
            run(c.since);
            newer = TESTS::readFile(path(c.file));
            ASSERT_NE(older, newer);
            ASSERT_EQ(older.size(), newer.size());
            TESTS::writeFile(path(c.file), older);
        } else if (c.damage == CUT) {
            const size_t one = std::string(c.file) == "MF.DAT" ? ARP0::RR0::SIZE : 4;
            TESTS::writeFile(path(c.file), older.substr(0, older.size() - one));
        } else {
            std::remove(path(c.file).c_str());
        }

        // The store checker, before the company choice: an error naming the file, as the stores
        // refuse it (the customers' name index, whose size no journal keeps, is missing by itself).
        if (c.damage != OLDER) {
            const auto [rc, out] = dstchk();
            EXPECT_EQ(rc, 1) << out;
            const std::string said = c.damage == CUT                     ? " bytes, the last store left "
                                     : std::string(c.file) == "IF.DAT" ? "ERROR: IF.DAT: δεν υπάρχει"
                                                                       : "missing, the last store left ";
            EXPECT_NE(out.find(std::string("ERROR: ") + c.file + ": "), std::string::npos) << out;
            EXPECT_NE(out.find(said), std::string::npos) << out;
        }
        start();
        const std::vector<std::string> lines = toldLines();
        if (c.damage == OLDER) {
            const std::string stops = "ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ " + storeNames(c.writers);
            std::vector<std::string> want{std::string("ΤΟ ΑΡΧΕΙΟ ") + c.file + " ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ"};
            if (c.writers == ALL) {
                want.push_back(stops);
                want.push_back("ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ");
            } else {
                want.push_back(stops + " - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ");
            }
            EXPECT_EQ(lines, want);
        } else {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0].rfind(std::string(c.file) + (c.damage == CUT ? ": κόπηκε σε " : ": δεν υπάρχει"), 0), 0u)
                << lines[0];
        }

        // Each store once: refused with nothing written where it writes the file, else made.
        struct Try {
            unsigned kind;
            const char* what;
            std::function<bool()> store;
        };
        const std::vector<Try> tries = {
            {INVOICES, "invoice of ΑΛΦΑ", [&] { return storeInvoice(0, 300, "ΑΛΦΑ", "190326", 10); }},
            {INVOICES, "invoice deleted", [&] { return deleteInvoice(0, 173); }},
            {CREDITS, "credit note", [&] { return storeInvoice(2, 13, "ΒΗΤΑ", "190326", 30); }},
            {CREDITS, "credit note deleted", [&] { return deleteInvoice(2, 11); }},
            {RECEIPTS, "receipt", [&] { return next(true); }},
            {RECEIPTS, "receipt deleted", [&] { return deleteReceipt(false, 4); }},
            {CUSTOMERS, "customer changed", [&] { return changeCustomer(B, "ΟΔΟΣ 7").st == ARP0::Stored::WRITTEN; }},
            {CUSTOMERS, "customer added", [&] { return newCustomer("ΕΨΙΛΟΝ").st == ARP0::Stored::WRITTEN; }},
            {CUSTOMERS, "customer deleted",
             [&] {
                 ARP0::RR0 r;
                 JOURNALS::RECOVERY late;
                 return PLAT::fileExists(UMAS::PATH + "MF.DAT") && ARP0::readRecord(0, B, r) && ARPEL::DELETECUSTOMER(0, B, r.EA, late) == ARPEL::Deleted::DONE;
             }},
        };
        unsigned stopped = 0;
        for (const Try& t : tries) {
            SCOPED_TRACE(t.what);
            const auto before = data();
            screens.clear();
            const bool stored = t.store();
            if (c.writers & t.kind) {
                EXPECT_FALSE(stored);
                EXPECT_TRUE(data() == before) << "written";
                stopped |= stored ? 0 : t.kind;
            } else {
                EXPECT_TRUE(stored) << (screens.empty() ? "" : screens.back());
            }
        }
        EXPECT_EQ(storeNames(stopped), storeNames(c.writers)) << "what the notice says stops, stops";
        if (c.damage != OLDER) continue;
        {
            const auto [rc, out] = dstchk();
            EXPECT_EQ(rc, 1) << out;
            EXPECT_NE(out.find(std::string("ERROR: ") + c.file + ": older than the last store"), std::string::npos) << out;
        }
        // The matching file back: nothing told, the stores go on.
        TESTS::writeFile(path(c.file), newer);
        start();
        EXPECT_EQ(toldLines(), std::vector<std::string>{});
        if (c.writers & INVOICES) { EXPECT_TRUE(storeInvoice(0, 301, "ΑΛΦΑ", "190326", 10)); }
        if (c.writers & CREDITS) { EXPECT_TRUE(storeInvoice(2, 14, "ΒΗΤΑ", "190326", 30)); }
        if (c.writers & RECEIPTS) { EXPECT_TRUE(storeReceipt(true, 301, "ΑΛΦΑ", "190326", "10.00")); }
        if (c.writers & CUSTOMERS) { EXPECT_EQ(changeCustomer(A, "ΟΔΟΣ 8").st, ARP0::Stored::WRITTEN); }
    }
}

// A customer's record changed by the editor and put back by it, a receipt stored and deleted
// between: the editor's store wrote the whole record over the receipt's credit, and the receipt's
// deletion puts the bytes of the editor's earlier state back. That piece was written since by the
// receipts' store (their mark matches it): no older copy; the company choice tells nothing and an
// invoice goes on. A customer added and deleted by the editor leaves the name index as before the
// addition: no older copy either.
TEST_F(DocCutFiles, AStoreOfTheOtherJournalOverAPieceIsNoOlderCopy) {
    ARP0::RR0 a;
    ASSERT_TRUE(ARP0::readRecord(0, A, a));
    const std::string address = PLAT::cp737ToUtf8(a.DI);
    ASSERT_EQ(changeCustomer(A, "ΟΔΟΣ 9").st, ARP0::Stored::WRITTEN);
    ASSERT_TRUE(storeReceipt(true, 9, "ΑΛΦΑ", "190326", "15.00"));
    ASSERT_EQ(changeCustomer(A, address.c_str()).st, ARP0::Stored::WRITTEN);
    ASSERT_TRUE(deleteReceipt(true, 9));
    ASSERT_EQ(newCustomer("ΖΗΤΑ").st, ARP0::Stored::WRITTEN);
    {
        ARP0::RR0 z;
        ASSERT_TRUE(ARP0::readRecord(0, ARP0::XN, z));
        JOURNALS::RECOVERY late;
        ASSERT_EQ(ARPEL::DELETECUSTOMER(0, ARP0::XN, z.EA, late), ARPEL::Deleted::DONE);
    }
    start();
    EXPECT_EQ(toldLines(), std::vector<std::string>{});
    EXPECT_TRUE(storeInvoice(0, 300, "ΑΛΦΑ", "190326", 10));
    EXPECT_EQ(changeCustomer(A, "ΟΔΟΣ 10").st, ARP0::Stored::WRITTEN);
    const auto [rc, out] = dstchk();
    EXPECT_EQ(out.find("older"), std::string::npos) << out;
    (void)rc;
}

// The customers' file copied after a store of one journal and put back after a store of the other
// over the same customer (a receipt, then the customer's address changed by the editor, whose store
// writes the whole record; the other way round; a receipt after an invoice, an invoice after a
// receipt): the later store is lost, though the earlier one's piece matches the copy. Told at the company choice, every store of the four kinds refused with
// nothing written, the store checker says ERROR naming it.
TEST_F(DocCutFiles, ACustomersFilePutBackFromBetweenTheStoresOfTwoJournalsIsOlder) {
    struct Case {
        const char* what;
        std::function<bool()> first, then;
    } cases[] = {
        {"a receipt, then the address changed",
         [&] { return storeReceipt(true, 9, "ΑΛΦΑ", "190326", "60.00"); },
         [&] { return changeCustomer(A, "ΟΔΟΣ 9").st == ARP0::Stored::WRITTEN; }},
        {"the address changed, then a receipt",
         [&] { return changeCustomer(A, "ΟΔΟΣ 9").st == ARP0::Stored::WRITTEN; },
         [&] { return storeReceipt(true, 9, "ΑΛΦΑ", "190326", "60.00"); }},
        {"an invoice, then a receipt",
         [&] { return storeInvoice(0, 300, "ΑΛΦΑ", "190326", 10); },
         [&] { return storeReceipt(true, 9, "ΑΛΦΑ", "190326", "60.00"); }},
        {"a receipt, then an invoice",
         [&] { return storeReceipt(true, 9, "ΑΛΦΑ", "190326", "60.00"); },
         [&] { return storeInvoice(0, 300, "ΑΛΦΑ", "190326", 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OLD::restore(base, dir());
        ASSERT_TRUE(c.first());
        const std::string between = TESTS::readFile(path("MF.DAT"));
        ASSERT_TRUE(c.then());
        ASSERT_NE(TESTS::readFile(path("MF.DAT")), between);
        TESTS::writeFile(path("MF.DAT"), between);
        start();
        EXPECT_EQ(toldLines(), (std::vector<std::string>{"ΤΟ ΑΡΧΕΙΟ MF.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ",
                                                         "ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ " + storeNames(ALL),
                                                         "ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ"}));
        const auto before = data();
        EXPECT_FALSE(storeInvoice(0, 301, "ΑΛΦΑ", "190326", 10));
        EXPECT_FALSE(storeInvoice(2, 13, "ΒΗΤΑ", "190326", 30));
        EXPECT_FALSE(storeReceipt(true, 10, "ΑΛΦΑ", "190326", "5.00"));
        EXPECT_FALSE(changeCustomer(A, "ΟΔΟΣ 10").st == ARP0::Stored::WRITTEN);
        EXPECT_TRUE(data() == before) << "written";
        const auto [rc, out] = dstchk();
        EXPECT_EQ(rc, 1) << out;
        EXPECT_NE(out.find("ERROR: MF.DAT: older than the last store"), std::string::npos) << out;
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

// A conversion of the company choice over a file of an older layout put back from before the last
// stores (the customers' file three rounds of stores old, in the previous record size): the
// converted file is checked against the marks the stores left, found older, told, and refused by
// every store that writes it, nothing written; its marks are not taken from it. The sound file put
// back, nothing is told and the stores go on. A table rewritten whole with the bytes it held
// before the last store is found so too.
TEST_F(DocCutFiles, AConversionOverAFilePutBackFromBeforeTheLastStoresIsToldNotTaken) {
    // The customers' file as it stands, in the previous layout.
    std::string previous;
    {
        const std::string mf = TESTS::readFile(path("MF.DAT"));
        ASSERT_EQ(mf.size() % ARP0::RR0::SIZE, 0u);
        for (size_t at = 0; at < mf.size(); at += ARP0::RR0::SIZE) {
            const ARP0::RR0 r = ARP0::RR0::decode(reinterpret_cast<const uint8_t*>(mf.data() + at));
            OLD::Customer c;
            c.ea = r.EA, c.af = r.AF, c.on = r.ON, c.di = r.DI, c.po = r.PO, c.tk = r.TK, c.th1 = r.TH[0];
            c.th2 = r.TH[1], c.ep = r.EP, c.sx = r.SX, c.dk = r.DK, c.xr = r.XR, c.pi = r.PI, c.ef = r.EF;
            previous += OLD::ORECPEL(c);
        }
    }
    for (DocOp op : {DocOp::NEW_RECEIPT, DocOp::CHANGED_INVOICE, DocOp::CHANGED_RECEIPT}) run(op);
    const std::string newer = TESTS::readFile(path("MF.DAT"));
    TESTS::writeFile(path("MF.DAT"), previous);
    start();
    EXPECT_EQ(TESTS::readFile(path("MF.DAT")).size(), newer.size()) << "converted";
    EXPECT_EQ(toldLines(), (std::vector<std::string>{"ΤΟ ΑΡΧΕΙΟ MF.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ",
                                                     "ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΤΙΜΟΛΟΓΙΩΝ, ΠΙΣΤΩΤΙΚΩΝ, ΑΠΟΔΕΙΞΕΩΝ, ΠΕΛΑΤΩΝ",
                                                     "ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ"}));
    const auto before = data();
    EXPECT_FALSE(storeInvoice(0, 300, "ΑΛΦΑ", "190326", 10));
    EXPECT_FALSE(storeReceipt(true, 300, "ΑΛΦΑ", "190326", "10.00"));
    EXPECT_NE(changeCustomer(B, "ΟΔΟΣ 2").fault.FILE, "");
    EXPECT_TRUE(data() == before) << "written";
    start();
    EXPECT_EQ(toldLines().size(), 3u) << "told again at the next company choice";

    TESTS::writeFile(path("MF.DAT"), newer);
    start();
    EXPECT_EQ(toldLines(), std::vector<std::string>{});
    EXPECT_TRUE(storeInvoice(0, 300, "ΑΛΦΑ", "190326", 10));
    EXPECT_TRUE(storeReceipt(true, 300, "ΑΛΦΑ", "190326", "10.00"));
    expectSound("the sound file back");

    // A whole-table rewrite with the bytes the file held before the last store.
    const std::string olderIndex = TESTS::readFile(path("TI.DAT"));
    EXPECT_TRUE(storeInvoice(0, 301, "ΒΗΤΑ", "190326", 12));
    REBUILDS::MECH::writeTable("TI.DAT", std::vector<uint8_t>(olderIndex.begin(), olderIndex.end()));
    start();
    EXPECT_EQ(toldLines(), (std::vector<std::string>{"ΤΟ ΑΡΧΕΙΟ TI.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ",
                                                     "ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΤΙΜΟΛΟΓΙΩΝ - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ"}));
}

// An index holding entries that no store wrote (random bytes written into it, bytes appended to it)
// is the file named, never the sound record file beside it nor the last-number file: the company
// choice names it where it reads it (the index grown, or the sizes unknown), the stores of its kind
// are refused naming it and write nothing, the number proposed is the kind's own next number and
// the index is told, and the store checker names it before the record file. So with the sizes the
// journal keeps, and with the journal's count file lost (the files then checked against each
// other). With the sound index put back the stores go on.
TEST_F(DocCutFiles, AnIndexHoldingEntriesNoStoreWroteIsNamedNeverASoundFile) {
    enum Kind { INVOICES, CREDITS, RECEIPTS };
    struct Case {
        const char* file;
        bool appended;     // random bytes appended, else its bytes random
        Kind kind;
        const char* told;  // the company choice's line with the sizes known (its start), if any
    } cases[] = {
        {"AI.DAT", false, RECEIPTS, nullptr},
        {"AI.DAT", true, RECEIPTS, "AI.DAT: ονομάζει την εγγραφή "},
        {"TI.DAT", false, INVOICES, nullptr},
        {"TI.DAT", true, INVOICES, "TI.DAT: θέσεις για 100100 αριθμούς, όχι για 100000"},
        {"TI_CD.DAT", false, INVOICES, nullptr},
        {"SI.DAT", false, CREDITS, nullptr},
    };
    std::mt19937 g(96);
    auto random = [&g](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = char(g() & 0xFF);
        return s;
    };
    for (bool countLost : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (c.appended ? " appended" : " random") + (countLost ? ", count file lost" : ""));
            OLD::restore(base, dir());
            const std::string sound = TESTS::readFile(path(c.file));
            TESTS::writeFile(path(c.file), c.appended ? sound + random(200) : random(sound.size()));
            const std::string rec = c.kind == RECEIPTS ? "AM.DAT" : c.kind == CREDITS ? "SM.DAT" : "TM.DAT";
            const std::string count = c.kind == RECEIPTS ? "AJOURNAL.SEQ" : "TJOURNAL.SEQ";
            if (countLost) std::remove(path(count).c_str());

            start();
            const std::vector<std::string> lines = toldLines();
            for (const std::string& l : lines) {
                EXPECT_NE(l.rfind(rec, 0), 0u) << l;
                EXPECT_EQ(l.find("ARAP"), std::string::npos) << l;
            }
            // The count file lost first; then only the index, where a line is told (an index of
            // the size the last store left it is not read there unless its kind's files changed).
            size_t first = 0;
            if (countLost) {
                ASSERT_GE(lines.size(), 2u) << (screens.empty() ? "" : screens.back());
                EXPECT_EQ(lines[0], "ΑΡΧΕΙΟ " + count + " ΔΕΝ ΥΠΑΡΧΕΙ - ΤΑ ΑΡΧΕΙΑ ΕΛΕΓΧΟΝΤΑΙ ΜΕΤΑΞΥ ΤΟΥΣ");
                first = 1;
            } else if (c.told) {
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].rfind(c.told, 0), 0u) << lines[0];
            }
            for (size_t i = first; i < lines.size(); ++i)
                EXPECT_TRUE(lines[i].rfind(std::string(c.file) + ": ", 0) == 0 ||
                            lines[i].rfind(std::string("ΑΡΧΕΙΟ ") + c.file + " ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ", 0) == 0)
                    << lines[i];

            // The number proposed: the kind's next number, the index told.
            screens.clear();
            const std::string said = std::string("ΑΡΧΕΙΟ ") + c.file + " ΚΑΤΕΣΤΡΑΜΜΕΝΟ.";
            if (c.kind == RECEIPTS) {
                const APOD0::PROPOSAL p = APOD0::PROPOSE(true);
                EXPECT_EQ(p.FAULT.FILE, c.file);
                EXPECT_EQ(p.N, APOD0::LASTNUMBER(true) + 1);
            } else {
                TIM::TIMOS t(c.kind == CREDITS ? 2 : 0);
                t.SETSEIRA(std::string(c.file) == "TI_CD.DAT" ? PLAT::gr("ΓΔ") : "");
                const std::string img = TESTS::readFile(path(c.kind == CREDITS ? "PSEIRES.DAT" : "SEIRES.DAT"));
                const PARAMS::SEIRESTABLE s = PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(img.data()));
                const std::optional<int32_t> n = TIM::PROPOSENUMBER(t);
                ASSERT_TRUE(n.has_value());
                EXPECT_EQ(*n, s[t.FSEIR.empty() ? 0 : 1].AA);
                EXPECT_TRUE(shown(said)) << (screens.empty() ? "" : screens.back());
            }

            // Every store of the kind refused naming the index, nothing written; the other kind goes on.
            const auto before = data();
            screens.clear();
            switch (c.kind) {
                case RECEIPTS: EXPECT_FALSE(storeReceipt(true, 9, "ΑΛΦΑ", "190326", "10.00")); break;
                case INVOICES:
                    EXPECT_FALSE(storeInvoice(0, 300, "ΒΗΤΑ", "190326", 10, std::string(c.file) == "TI_CD.DAT" ? "ΓΔ" : ""));
                    break;
                case CREDITS: EXPECT_FALSE(storeInvoice(2, 12, "ΒΗΤΑ", "180326", 30)); break;
            }
            EXPECT_TRUE(shown(said)) << (screens.empty() ? "" : screens.back());
            EXPECT_FALSE(shown("ΑΡΧΕΙΟ " + rec)) << screens.back();
            EXPECT_TRUE(data() == before) << "written";

            // The store checker names the index first.
            const auto [rc, out] = dstchk();
            EXPECT_EQ(rc, 1) << out;
            const size_t named = out.find(std::string("ERROR: ") + c.file + ": ");
            EXPECT_NE(named, std::string::npos) << out;
            EXPECT_LT(named, out.find("ERROR: " + rec)) << out;

            // The sound index back: the stores go on.
            TESTS::writeFile(path(c.file), sound);
            if (countLost) start();
            EXPECT_TRUE(next(c.kind == RECEIPTS));
            if (c.kind == CREDITS) {
                EXPECT_TRUE(storeInvoice(2, 12, "ΒΗΤΑ", "180326", 30));
            }
        }
    }
}

// "SI.DAT" deleted in a company whose credit notes are in use: told at the company choice naming it
// (with the size the last store left it, and in a folder whose journal keeps no size of it), told
// when the clerk opens the credit notes from the invoices menu, and F7 on the credit-note series
// screen makes no empty one in its place (nor touches any other file), telling it again. Put back,
// nothing is told and the credit notes go on.
TEST_F(DocCutFiles, ALostCreditNoteIndexIsToldAndNeverMadeAgainEmpty) {
    const std::string si = TESTS::readFile(path("SI.DAT"));
    const std::string said = "ΑΡΧΕΙΟ SI.DAT ΔΕΝ ΥΠΑΡΧΕΙ.";
    for (bool sizesKept : {true, false}) {
        SCOPED_TRACE(sizesKept ? "the journal keeps its size" : "a journal that keeps no size of it");
        OLD::restore(base, dir());
        std::remove(path("SI.DAT").c_str());
        if (!sizesKept)
            for (const char* f : {"TJOURNAL.DAT", "TJOURNAL.SEQ"}) std::remove(path(f).c_str());
        start();
        EXPECT_EQ(toldLines(), std::vector<std::string>{sizesKept ? "SI.DAT: δεν υπάρχει, η τελευταία καταχώρηση άφησε 200000 bytes"
                                                                  : "SI.DAT: δεν υπάρχει"});

        // The credit notes opened from the invoices menu (its second entry).
        screens.clear();
        con->key(PLAT::SC::DOWN);
        con->ch(13);
        TIM::EJOD();
        EXPECT_TRUE(shown(said)) << (screens.empty() ? "" : screens.front());
        EXPECT_TRUE(shown("ΛΕΙΠΟΥΝ ΠΑΡΑΣΤΑΤΙΚΑ. Πατήστε ESC."));

        // F7 on the credit-note series screen, answered yes.
        const auto before = data();
        screens.clear();
        con->key(PLAT::SC::F7);
        con->ch(uint8_t(PLAT::gr("ν")[0]));
        PARAMS::SEIRES(1);
        EXPECT_TRUE(shown(said));
        EXPECT_FALSE(TESTS::exists(path("SI.DAT")));
        EXPECT_TRUE(data() == before) << "written";

        TESTS::writeFile(path("SI.DAT"), si);
        start();
        EXPECT_EQ(toldLines(), std::vector<std::string>{});
        EXPECT_TRUE(storeInvoice(2, 12, "ΒΗΤΑ", "180326", 30));
        EXPECT_TRUE(deleteInvoice(2, 11));
        expectSound("SI.DAT back");
    }
}

}  // namespace
