// The store checker's verdict is the program's, file by file: a store file of any kind cut, gone,
// put back from an older copy, zeroed, overwritten with random bytes or with bytes appended, which
// the company choice tells and a store that writes it refuses (never ending the program), is an
// error of the checker naming it (exit 1); bytes appended that the stores write past are no fault; a
// file the program makes again whole with nothing lost (the
// declarations' store counts, a journal's count file over sound files) is a warning (exit 0), and
// the stores go on. The checker looks first, the company choice after it, then a store of the kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "customers/arpel.h"
#include "declarations/store.h"
#include "helpers/docstores.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "upgrades/old_layouts.h"

using TESTS::DocOp;

namespace {

class CheckerVerdict : public TESTS::DocStores {
protected:
    void SetUp() override {
        DocStores::SetUp();
        if (HasFatalFailure()) return;
        // The item headings the stores worked with, in the folder's parameter file, for the checker.
        std::string headings(PARAMS::PARTIM1_SIZE, '\0');
        PARAMS::encodePARTIM1(PARAMS::PARTIM1, reinterpret_cast<uint8_t*>(headings.data()));
        TESTS::writeFile(path("PARTIM1.dat"), headings);
        // Declarations and a continuation item stored through their journal.
        ASSERT_TRUE(storeDeclaration("1500"));
        ASSERT_TRUE(storeDeclaration("1501"));
        ASSERT_TRUE(storeItem("1500", 1, 1));
        base = OLD::snapshot(dir());
    }

    std::string path(const std::string& name) const { return dir() + "/" + name; }

    // A declaration as the editor stores it: boxes 1 to 289 (box 8 its date), the customer's record
    // number, ten item texts, the eight tax-kind bytes and the seven texts of its item's tail.
    static bool storeDeclaration(const std::string& number) {
        std::string d;
        for (int i = 1; i <= STORE::MAIN_BOXES; ++i)
            STORE::putField(d, i == 1 ? number : i == 8 ? "180326" : i == 2 ? "GOODS" : "", true);
        STORE::putField(d, "3", true);
        for (int i = 0; i < 10; ++i) STORE::putField(d, "", true);
        d += std::string(8, '\0');
        for (int i = 0; i < 7; ++i) STORE::putField(d, "", true);
        STORE::Request r;
        r.key = STORE::padKey(number, 10);
        r.data = d;
        r.date = "180326";
        r.cust = 3;
        return STORE::storeDecl(UMAS::PATH, r).stored;
    }
    // A continuation item: its boxes (box 10 its declaration), ten texts and the tax-kind bytes.
    static bool storeItem(const std::string& number, int sheet, int item) {
        char k[32];
        std::snprintf(k, sizeof k, "%s%02d%02d", number.c_str(), sheet, item);
        std::string d;
        for (int i = 1; i <= STORE::SHEET_BOXES + 10; ++i) STORE::putField(d, i == 10 ? number : "", true);
        d += std::string(8, '\0');
        STORE::Request r;
        r.key = STORE::padKey(k, 14);
        r.data = d;
        return STORE::storeSheet(UMAS::PATH, r).stored;
    }

    // A new customer of set MN through the customer editor's store: true when it was written.
    static bool storeCustomer(int MN, const char* utf8Name) {
        ARP0::RR0 c;
        c.EA = ARP0::KEY(PLAT::gr(utf8Name));
        c.AF = "099999999";
        return ARPEL::STORECUSTOMER(MN, c).st == ARP0::Stored::WRITTEN;
    }

    // The store checker on the folder: its exit code and output.
    std::pair<int, std::string> dstchk() {
        const std::string out = work->file("checker.out");
        const int rc = std::system((std::string(KORVEX_DSTCHK) + " --euro 340.75 " + dir() + " > " + out + " 2>&1").c_str());
        return {WEXITSTATUS(rc), TESTS::readFile(out)};
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// Each cell: a file of a kind's stores, what became of it, what the company choice tells of it (the
// start of a line of its box), and the checker's verdict; then the next store of its kind, refused
// and writing nothing where the verdict is an error, made where it is a warning. The files of the
// table of the invoices', credit notes', receipts' and customers' files against every store (in
// the documents' cut files test) are left out but for the cells it lacks.
TEST_F(CheckerVerdict, TheCheckersVerdictIsTheProgramsForEveryKindOfStoreFile) {
    // ZEROED: every byte 0, the size kept; RANDOM: random bytes, the size kept; APPENDED: 777 bytes
    // added at the end.
    enum Damage { CUT, GONE, OLDER, ZEROED, RANDOM, APPENDED };
    enum Verdict { ERROR, WARNING, SOUND };
    enum Store { DECLARATION, ITEM, INVOICE, CREDIT, RECEIPT, CUSTOMER };
    struct Cell {
        const char* file;
        Damage damage;
        Verdict verdict;
        Store store;       // the store tried after the company choice; OLDER: the store after the copy
        const char* told;  // the start of a line of the company choice's box (UTF-8), and what
                           // follows in it after a "|
    } cells[] = {
        // The declarations' and their items' stores: every file of either refuses both.
        {"DISI.DAT", OLDER, ERROR, DECLARATION, "ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ"},
        {"DISM.DAT", CUT, ERROR, DECLARATION, "DISM.DAT: κόπηκε σε "},
        {"DISH.DAT", GONE, ERROR, DECLARATION, "DISH.DAT: δεν υπάρχει, η τελευταία καταχώρηση άφησε "},
        {"BISM.DAT", CUT, ERROR, DECLARATION, "BISM.DAT: κόπηκε σε "},
        {"DISI.DAT", GONE, ERROR, DECLARATION, "DISI.DAT: δεν υπάρχει"},
        {"BISI.DAT", GONE, ERROR, ITEM, "BISI.DAT: δεν υπάρχει"},
        {"DIPE.DAT", GONE, ERROR, DECLARATION, "DIPE.DAT: δεν υπάρχει"},
        // Files the journal keeps no size of, and sizes or heads that no store leaves: judged by
        // themselves, whatever the last store left.
        {"DISD.DAT", GONE, ERROR, DECLARATION, "DISD.DAT: δεν υπάρχει"},
        {"DISN.DAT", GONE, ERROR, DECLARATION, "DISN.DAT: δεν υπάρχει"},
        {"DISN.DAT", CUT, ERROR, DECLARATION, "DISN.DAT: 4500 bytes, λιγότερα από 9000"},
        {"DISN.DAT", APPENDED, ERROR, DECLARATION, "DISN.DAT: 9777 bytes, όχι πολλαπλάσιο του 2"},
        {"DISH.DAT", APPENDED, ERROR, DECLARATION, "DISH.DAT: |bytes, όχι πολλαπλάσιο του 6"},
        {"DIPE.DAT", APPENDED, ERROR, DECLARATION, "DIPE.DAT: |bytes, όχι πολλαπλάσιο του 6"},
        {"DISI.DAT", APPENDED, ERROR, DECLARATION, "DISI.DAT: "},
        {"DISI.DAT", ZEROED, ERROR, DECLARATION, "DISI.DAT: η κεφαλή 1 είναι εκτός ορίων"},
        {"DISI.DAT", RANDOM, ERROR, DECLARATION, "DISI.DAT: η κεφαλή 1 είναι εκτός ορίων"},
        {"BISD.DAT", GONE, ERROR, DECLARATION, "BISD.DAT: δεν υπάρχει"},
        {"BISN.DAT", GONE, ERROR, DECLARATION, "BISN.DAT: δεν υπάρχει"},
        {"BISN.DAT", APPENDED, ERROR, DECLARATION, "BISN.DAT: 9777 bytes, όχι πολλαπλάσιο του 2"},
        {"BISI.DAT", ZEROED, ERROR, ITEM, "BISI.DAT: η κεφαλή 1 είναι εκτός ορίων"},
        // Bytes appended to a record file or the free areas: the stores write past them, nothing
        // lost; 777 bytes are whole records of "BISI.DAT" (21 bytes each), never named by a list.
        {"DISM.DAT", APPENDED, SOUND, DECLARATION, ""},
        {"DISD.DAT", APPENDED, SOUND, DECLARATION, ""},
        {"BISM.DAT", APPENDED, SOUND, DECLARATION, ""},
        {"BISI.DAT", APPENDED, SOUND, DECLARATION, ""},
        // The store counts: made again whole, nothing lost.
        {"DISG.DAT", GONE, WARNING, DECLARATION, "ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        {"DISG.DAT", CUT, WARNING, DECLARATION, "ΤΟ ΑΡΧΕΙΟ DISG.DAT ΕΧΕΙ ΚΟΠΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        {"DISG.DAT", ZEROED, WARNING, DECLARATION, "ΤΟ ΑΡΧΕΙΟ DISG.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"},
        // The journals' count files: the files checked against each other, found sound, a new one.
        {"DJOURNAL.SEQ", GONE, WARNING, DECLARATION, "ΑΡΧΕΙΟ DJOURNAL.SEQ ΔΕΝ ΥΠΑΡΧΕΙ - ΤΑ ΑΡΧΕΙΑ ΕΛΕΓΧΟΝΤΑΙ ΜΕΤΑΞΥ ΤΟΥΣ"},
        {"TJOURNAL.SEQ", CUT, WARNING, INVOICE, "ΑΡΧΕΙΟ TJOURNAL.SEQ ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΤΑ ΑΡΧΕΙΑ ΕΛΕΓΧΟΝΤΑΙ ΜΕΤΑΞΥ ΤΟΥΣ"},
        {"AJOURNAL.SEQ", GONE, WARNING, RECEIPT, "ΑΡΧΕΙΟ AJOURNAL.SEQ ΔΕΝ ΥΠΑΡΧΕΙ - ΤΑ ΑΡΧΕΙΑ ΕΛΕΓΧΟΝΤΑΙ ΜΕΤΑΞΥ ΤΟΥΣ"},
        // Put back from before the last store, with the journal clear: nothing to tell or refuse.
        {"DJOURNAL.SEQ", OLDER, SOUND, DECLARATION, ""},
        {"TJOURNAL.SEQ", OLDER, SOUND, INVOICE, ""},
        // The documents' and the customers' files.
        {"MF.DAT", CUT, ERROR, RECEIPT, "MF.DAT: κόπηκε σε "},  // to half its records
        {"TD.DAT", CUT, ERROR, INVOICE, "TD.DAT: κόπηκε σε "},
        {"AH.DAT", GONE, ERROR, RECEIPT, "AH.DAT: δεν υπάρχει"},
        {"IF.DAT", GONE, ERROR, CUSTOMER, "IF.DAT: δεν υπάρχει"},
        {"XMF.DAT", GONE, ERROR, CUSTOMER, "XMF.DAT: δεν υπάρχει"},
        // The counts and freed positions of the customers: the customers' stores refuse (the
        // documents' stores, which write none of them, go on).
        {"PD.DAT", GONE, ERROR, CUSTOMER, "PD.DAT: δεν υπάρχει"},
        {"HF.DAT", GONE, ERROR, CUSTOMER, "HF.DAT: δεν υπάρχει"},
        {"PN.DAT", GONE, ERROR, CUSTOMER, "PN.DAT: δεν υπάρχει"},
        // The count of customers made zeroed or cut: a new customer would be counted from it.
        {"HF.DAT", ZEROED, ERROR, CUSTOMER, "HF.DAT: μετρά 0 πελάτες, το MF.DAT έχει "},
        {"HF.DAT", CUT, ERROR, CUSTOMER, "HF.DAT: 1 bytes, λιγότερα από 2"},
        {"PN.DAT", APPENDED, ERROR, CUSTOMER, "PN.DAT: 16777 bytes αντί 16000"},
        {"IF.DAT", ZEROED, ERROR, CUSTOMER, "IF.DAT: η κεφαλή 1 είναι εκτός ορίων"},
        // The documents' files: a record file, a chain or an index of a size no store leaves; the
        // stacks of freed records and the counts of records made, which the journals keep no size
        // of; an index gone, under a store that reads it before it is refused.
        {"TM.DAT", APPENDED, ERROR, INVOICE, "TM.DAT: |bytes, όχι πολλαπλάσιο του 1638"},
        {"TH.DAT", APPENDED, ERROR, INVOICE, "TH.DAT: |bytes, όχι πολλαπλάσιο του 4"},
        {"TI.DAT", APPENDED, ERROR, INVOICE, "TI.DAT: θέσεις για 100388 αριθμούς, όχι για 100000"},
        {"SPE.DAT", APPENDED, ERROR, CREDIT, "SPE.DAT: |bytes, όχι πολλαπλάσιο του 4"},
        {"AH.DAT", APPENDED, ERROR, RECEIPT, "AH.DAT: |bytes, όχι πολλαπλάσιο του 4"},
        {"AI.DAT", APPENDED, ERROR, RECEIPT, "AI.DAT: ονομάζει την εγγραφή "},
        {"AI.DAT", GONE, ERROR, RECEIPT, "AI.DAT: δεν υπάρχει"},
        {"SD.DAT", GONE, ERROR, CREDIT, "SD.DAT: δεν υπάρχει"},
        {"HDT.DAT", GONE, ERROR, INVOICE, "HDT.DAT: δεν υπάρχει"},
        {"HDT.DAT", GONE, ERROR, CREDIT, "HDT.DAT: δεν υπάρχει"},
        {"HDA.DAT", GONE, ERROR, RECEIPT, "HDA.DAT: δεν υπάρχει"},
        {"HDA.DAT", CUT, ERROR, RECEIPT, "HDA.DAT: 1 bytes, λιγότερα από 2"},
        {"TD.DAT", APPENDED, ERROR, INVOICE, "TD.DAT: 2777 bytes, όχι πολλαπλάσιο του 2"},
        {"TD.DAT", RANDOM, ERROR, INVOICE, "TD.DAT: ο μετρητής είναι εκτός ορίων"},
        {"XPD.DAT", GONE, ERROR, CUSTOMER, "XPD.DAT: δεν υπάρχει"},
        {"MF.DAT", APPENDED, ERROR, CUSTOMER, "MF.DAT: "},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::string(c.file) + (c.damage == CUT       ? " cut"
                                            : c.damage == GONE     ? " gone"
                                            : c.damage == OLDER    ? " older"
                                            : c.damage == ZEROED   ? " zeroed"
                                            : c.damage == RANDOM   ? " random"
                                                                   : " appended"));
        OLD::restore(base, dir());
        const std::string was = TESTS::readFile(path(c.file));
        ASSERT_TRUE(TESTS::exists(path(c.file)));
        if (c.damage == OLDER) {
            if (c.store == DECLARATION)
                ASSERT_TRUE(storeDeclaration("1502"));
            else
                run(c.store == RECEIPT ? DocOp::NEW_RECEIPT : DocOp::NEW_INVOICE);
            const std::string now = TESTS::readFile(path(c.file));
            ASSERT_NE(now, was);
            ASSERT_EQ(now.size(), was.size());
            TESTS::writeFile(path(c.file), was);
        } else if (c.damage == ZEROED) {
            TESTS::writeFile(path(c.file), std::string(was.size(), '\0'));
        } else if (c.damage == RANDOM) {
            std::mt19937 rng(2026);
            std::string r(was.size(), '\0');
            for (char& b : r) b = char(rng());
            TESTS::writeFile(path(c.file), r);
        } else if (c.damage == APPENDED) {
            TESTS::writeFile(path(c.file), was + std::string(777, 'x'));
        } else if (c.damage == CUT) {
            TESTS::writeFile(path(c.file), was.substr(0, was.size() / 2));
        } else {
            std::remove(path(c.file).c_str());
        }

        // The checker first: it writes nothing, the company choice finds what it found.
        const auto [rc, out] = dstchk();
        const std::string named = std::string(c.verdict == WARNING ? "warning: " : "ERROR: ") + c.file + ":";
        if (c.verdict == SOUND)
            EXPECT_EQ(out.find(std::string(c.file) + ":"), std::string::npos) << out;
        else
            EXPECT_NE(out.find(named), std::string::npos) << out;
        if (c.verdict == WARNING || c.verdict == SOUND) {
            EXPECT_EQ(rc, 0) << out;
            EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        } else {
            EXPECT_EQ(rc, 1) << out;
        }
        start();
        const std::vector<std::string> lines = toldLines();
        if (c.verdict == SOUND)
            EXPECT_EQ(lines, std::vector<std::string>{});
        else
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&, told = std::string(c.told)](const std::string& l) {
                                        const size_t bar = told.find('|');
                                        if (bar == std::string::npos) return l.rfind(told, 0) == 0;
                                        return l.rfind(told.substr(0, bar), 0) == 0 &&
                                               l.find(told.substr(bar + 1), bar) != std::string::npos;
                                    }))
                << joined(lines) << out;

        const auto before = data();
        screens.clear();
        const bool stored = c.store == DECLARATION ? storeDeclaration("1503")
                            : c.store == ITEM      ? storeItem("1500", 1, 2)
                            : c.store == CUSTOMER  ? storeCustomer(c.file[0] == 'X' ? 1 : 0, "ΓΑΜΜΑ")
                            : c.store == CREDIT    ? storeInvoice(2, 12, "ΒΗΤΑ", "150326", 10)
                                                   : next(c.store == RECEIPT);
        if (c.verdict == ERROR) {
            EXPECT_FALSE(stored);
            EXPECT_TRUE(data() == before) << "written";
        } else {
            EXPECT_TRUE(stored) << (screens.empty() ? "" : screens.back());
        }
    }
}

// A customers' file of random bytes (its size kept): every record is damaged, and every store that
// reads a record of it refuses it, writing nothing: the invoices' and the receipts' (which post to
// their customer's record) as the customer editor's (a customer stored again, or one whose name's
// place in the index lies beside damaged records); the checker names the file.
TEST_F(CheckerVerdict, ACustomersFileOfRandomBytesIsRefusedByEveryStoreThatReadsIt) {
    const std::string was = TESTS::readFile(path("MF.DAT"));
    std::mt19937 rng(2026);
    std::string r(was.size(), '\0');
    for (char& b : r) b = char(rng());
    TESTS::writeFile(path("MF.DAT"), r);
    const auto [rc, out] = dstchk();
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("ERROR: MF.DAT:"), std::string::npos) << out;
    start();
    struct Store {
        const char* what;
        std::function<bool()> run;
    };
    const Store stores[] = {
        {"an invoice", [&] { return next(false); }},
        {"a receipt", [&] { return next(true); }},
        {"a customer stored again", [&] { return storeCustomer(0, "ΑΛΦΑ Α.Ε."); }},
        {"a new customer", [&] { return storeCustomer(0, "ΑΛΦΑ Β.Ε."); }},
    };
    for (const Store& s : stores) {
        SCOPED_TRACE(s.what);
        const auto before = data();
        screens.clear();
        EXPECT_FALSE(s.run());
        EXPECT_TRUE(data() == before) << "written";
    }
    // Told by the customer editor's store in the words of its other refusals.
    EXPECT_EQ(PLAT::cp737ToUtf8(ARP0::storedMessage(ARP0::Stored::DAMAGED)), "ΤΟ ΑΡΧΕΙΟ MF.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ");
}

// The sound folder: no error, no warning of the files, exit 0.
TEST_F(CheckerVerdict, ASoundFolderIsSound) {
    const auto [rc, out] = dstchk();
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
}

// Each file of the stores deleted before the company choice: the checker names it (an error; the
// declarations' store counts, made again whole, a warning), the company choice goes on and tells it
// naming the file, and the next store of a kind that writes it is refused with nothing written.
// None ends the program: the conversions of the company choice pass over a store file gone.
TEST_F(CheckerVerdict, EachStoreFileDeletedIsToldAndRefusedAndTheCompanyChoiceGoesOn) {
    enum Store { DECLARATION, INVOICE, SERIES, CREDIT, RECEIPT, CUSTOMER, FOREIGN };
    struct Gone {
        const char* file;
        Store refused;
    } files[] = {
        {"DISM.DAT", DECLARATION}, {"DISI.DAT", DECLARATION}, {"DISD.DAT", DECLARATION}, {"DISN.DAT", DECLARATION},
        {"DISH.DAT", DECLARATION}, {"DIPE.DAT", DECLARATION}, {"BISM.DAT", DECLARATION}, {"BISI.DAT", DECLARATION},
        {"BISD.DAT", DECLARATION}, {"BISN.DAT", DECLARATION}, {"TM.DAT", INVOICE},        {"TI.DAT", INVOICE},
        {"TI_CD.DAT", SERIES},     {"TD.DAT", INVOICE},        {"HDT.DAT", INVOICE},      {"TH.DAT", INVOICE},
        {"TPE.DAT", INVOICE},      {"SM.DAT", CREDIT},         {"SI.DAT", CREDIT},        {"SD.DAT", CREDIT},
        {"SH.DAT", CREDIT},        {"SPE.DAT", CREDIT},        {"AM.DAT", RECEIPT},       {"AI.DAT", RECEIPT},
        {"AH.DAT", RECEIPT},       {"APE.DAT", RECEIPT},       {"HDA.DAT", RECEIPT},      {"MF.DAT", RECEIPT},
        {"IF.DAT", CUSTOMER},      {"HF.DAT", CUSTOMER},       {"PD.DAT", CUSTOMER},      {"PN.DAT", CUSTOMER},
        {"XMF.DAT", FOREIGN},      {"XIF.DAT", FOREIGN},       {"XHF.DAT", FOREIGN},      {"XPD.DAT", FOREIGN},
        {"XPN.DAT", FOREIGN},
    };
    for (const Gone& g : files) {
        SCOPED_TRACE(g.file);
        OLD::restore(base, dir());
        ASSERT_TRUE(TESTS::exists(path(g.file)));
        std::remove(path(g.file).c_str());

        const auto [rc, out] = dstchk();
        EXPECT_EQ(rc, 1) << out;
        EXPECT_NE(out.find(std::string("ERROR: ") + g.file + ": "), std::string::npos) << out;
        EXPECT_EQ(out.find("the company choice ends at it"), std::string::npos) << out;

        try {
            start();
        } catch (const PLAT::ProgramExit& e) {
            UMAS::releaseAllLocks();
            ADD_FAILURE() << "the company choice ended: " << e.message;
            continue;
        }
        const std::vector<std::string> lines = toldLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.rfind(std::string(g.file) + ": ", 0) == 0; }))
            << joined(lines) << out;

        const auto before = data();
        screens.clear();
        const bool stored = g.refused == DECLARATION ? storeDeclaration("1503")
                            : g.refused == SERIES    ? storeInvoice(0, 175, "ΒΗΤΑ", "150326", 10, "ΓΔ")
                            : g.refused == CREDIT    ? storeInvoice(2, 12, "ΒΗΤΑ", "150326", 10)
                            : g.refused == CUSTOMER  ? storeCustomer(0, "ΓΑΜΜΑ")
                            : g.refused == FOREIGN   ? storeCustomer(1, "ΓΑΜΜΑ")
                                                     : next(g.refused == RECEIPT);
        EXPECT_FALSE(stored);
        EXPECT_TRUE(data() == before) << "written";
        EXPECT_FALSE(TESTS::exists(path(g.file))) << "made again";
    }
    // The store counts: made again whole at the company choice, the stores go on.
    OLD::restore(base, dir());
    std::remove(path(STORE::GENERATIONS_FILE).c_str());
    const auto [rc, out] = dstchk();
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("warning: DISG.DAT: missing"), std::string::npos) << out;
    start();
    EXPECT_EQ(toldLines(), std::vector<std::string>{"ΑΡΧΕΙΟ DISG.DAT ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"});
    EXPECT_TRUE(storeDeclaration("1503"));
}

}  // namespace
