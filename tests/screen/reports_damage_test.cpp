// A company holding three invoices, a credit note and two receipts, its files damaged one at a time:
// the reports name the damaged file and their totals lack its documents, the company choice's check
// names it, a store is refused naming it, and the numbers proposed for a new receipt never open a
// stored one.
#include <filesystem>
#include <random>

#include "invoicing/apod0.h"
#include "invoicing/docfiles.h"
#include "reports/arp1.h"
#include "reports_fixture.h"

using namespace REPTEST;

namespace {

namespace fs = std::filesystem;

class DamagedFiles : public Reports {
protected:
    uint16_t alpha = 0;
    std::map<std::string, std::string> sound;
    void SetUp() override {
        Reports::SetUp();
        alpha = TESTS::addCustomer("ΑΛΦΑ ΕΜΠΟΡΙΚΗ");
        TESTS::addCustomer("ΒΗΤΑ ΜΕΤΑΦΟΡΙΚΗ");
        // line 1 carries VAT at 24 %: 37.20, 37.20 and 49.60; the credit note 12.40
        store(0, 1, "011226", "ΑΛΦΑ", 30);
        store(0, 2, "021226", "ΑΛΦΑ", 30);
        store(0, 3, "031226", "ΑΛΦΑ", 40);
        store(2, 1, "041226", "ΑΛΦΑ", 10);
        receipt(1, "051226", "ΑΛΦΑ", "60");
        receipt(2, "061226", "ΒΗΤΑ", "20");
        for (const auto& [name, bytes] : TESTS::folderFiles(company(0))) sound[name] = bytes;
    }
    void restore() {
        for (const auto& [name, bytes] : sound) TESTS::writeFile(file(name), bytes);
    }
    ARP2::KARPCARD card() {
        APODI::EA = ARP0::KEY(gr("ΑΛΦΑ ΕΜΠΟΡΙΚΗ"));
        APODI::AF = "099999999 ";
        return ARP2::KARPSEARCH(alpha, APODI::EA, APODI::AF, "011226", "101226");
    }
    ARP2::TIMPLIST invoices() {
        return ARP2::TIMPSEARCH(alpha, ARP0::KEY(gr("ΑΛΦΑ ΕΜΠΟΡΙΚΗ")), "099999999 ", UMAS::HMVAL("011226"),
                                UMAS::HMVAL("101226"));
    }
    ARP1::KIPRLIST period() { return ARP1::KIPRCOLLECT(4, UMAS::HMVAL("011226"), UMAS::HMVAL("101226")); }
    // The text of mask 42 that the next refusal shows (rows 22 and 23), answered with Esc.
    std::string row22, row23;
    void noteAndEsc() {
        auto done = std::make_shared<bool>(false);
        con->onIdle = [this, done] {
            if (*done) return;
            *done = true;
            row22 = UMAS::trim(con->text(3, 22, 36));
            row23 = UMAS::trim(con->text(3, 23, 36));
            con->ch(27);
        };
    }
};

std::string randomOfSize(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string b(n, '\0');
    for (char& c : b) c = char(rng());
    return b;
}

// The one file a report or the company choice names, and whether it is missing.
std::string named(const DOCFILES::FAULTS& f) {
    std::string s;
    for (const auto& g : f.list) s += (s.empty() ? "" : ",") + g.FILE + (g.MISSING ? " missing" : "");
    return s;
}

}  // namespace

// Each file damaged as a clerk may find it: the reports that read the file name it (the others read none),
// their totals are those of the documents still readable, and the company choice names the file
// when it is missing, shorter than its indexes or heads name, or shorter than the last store left
// it. What lies inside the records and the chains (a damaged record, a link out of bounds, a node
// naming a record past the end) is told by the reports that read them: the company choice reads
// no record and walks no chain.
TEST_F(DamagedFiles, ReportsAndTheCompanyChoiceNameTheDamagedFile) {
    {
        SCOPED_TRACE("sound");
        const ARP2::KARPCARD C = card();
        EXPECT_TRUE(C.FAULTS.empty());
        EXPECT_NEAR(C.SX, 111.6, 1e-9);
        EXPECT_NEAR(C.SP, 60, 1e-9);
        EXPECT_NEAR(period().S1, 124, 1e-9);
        EXPECT_NEAR(invoices().SX, 124, 1e-9);
        EXPECT_EQ(DOCFILES::CHECK(), std::vector<std::string>{});
    }
    using Damage = std::function<void()>;
    auto emptied = [this](const char* f) -> Damage { return [this, f] { TESTS::writeFile(file(f), ""); }; };
    auto removed = [this](const char* f) -> Damage { return [this, f] { fs::remove(file(f)); }; };
    auto random = [this](const char* f) -> Damage {
        return [this, f] { TESTS::writeFile(file(f), randomOfSize(sound[f].size(), 2026)); };
    };
    auto half = [this](const char* f) -> Damage {
        return [this, f] { TESTS::writeFile(file(f), sound[f].substr(0, sound[f].size() / 2)); };
    };
    struct Case {
        const char* what;
        Damage damage;
        const char* fault;  // what the reports that meet it name
        bool card, period, invoices;  // which of them meet it
        double cardSX, cardSP, periodS1, invoicesSX;
        std::string check;  // the company choice's line (its beginning); empty: none, the reports tell it
    } cases[] = {
        {"TM.DAT emptied", emptied("TM.DAT"), "TM.DAT", true, true, true, -12.4, 60, 0, 0,
         "TM.DAT: 0 εγγραφές, το TI.DAT ονομάζει την εγγραφή 2"},
        {"TM.DAT cut to half", half("TM.DAT"), "TM.DAT", true, true, true, 37.2 - 12.4, 60, 37.2, 37.2,
         "TM.DAT: 2457 bytes, όχι πολλαπλάσιο του 1638"},
        {"SM.DAT deleted", removed("SM.DAT"), "SM.DAT missing", true, false, false, 124, 60, 124, 124,
         "SM.DAT: δεν υπάρχει, το SI.DAT ονομάζει την εγγραφή 0"},
        {"SM.DAT emptied", emptied("SM.DAT"), "SM.DAT", true, false, false, 124, 60, 124, 124,
         "SM.DAT: 0 εγγραφές, το SI.DAT ονομάζει την εγγραφή 0"},
        {"SM.DAT random", random("SM.DAT"), "SM.DAT", true, false, false, 124, 60, 124, 124, ""},
        {"SPE.DAT deleted", removed("SPE.DAT"), "SPE.DAT missing", true, false, false, 124, 60, 124, 124,
         "SPE.DAT: δεν υπάρχει"},
        {"SPE.DAT emptied", emptied("SPE.DAT"), "SPE.DAT", true, false, false, 124, 60, 124, 124,
         "SPE.DAT: 0 κόμβοι, λιγότεροι από τις 10000 κεφαλές"},
        {"SPE.DAT random", random("SPE.DAT"), "SPE.DAT", true, false, false, 124, 60, 124, 124, ""},
        {"AM.DAT emptied", emptied("AM.DAT"), "AM.DAT", true, false, false, 111.6, 0, 124, 124,
         "AM.DAT: 0 εγγραφές, το AI.DAT ονομάζει την εγγραφή 1"},
        {"TPE.DAT emptied", emptied("TPE.DAT"), "TPE.DAT", true, false, true, -12.4, 60, 124, 0,
         "TPE.DAT: 0 κόμβοι, λιγότεροι από τις 10000 κεφαλές"},
        {"TH.DAT emptied", emptied("TH.DAT"), "TH.DAT", false, true, false, 111.6, 60, 0, 124,
         "TH.DAT: 0 κόμβοι, λιγότεροι από τις 22320 κεφαλές"},
        {"APE.DAT emptied", emptied("APE.DAT"), "APE.DAT", true, false, false, 111.6, 0, 124, 124,
         "APE.DAT: 0 κόμβοι, λιγότεροι από τις 10000 κεφαλές"},
        {"TH.DAT: a node linked past the file's end", [this] {
             std::string b = sound["TH.DAT"];
             const size_t at = size_t(UMAS::HMVAL("021226")) * 4;
             b.replace(at, 4, std::string("\x01\x00\xff\xff", 4));
             TESTS::writeFile(file("TH.DAT"), b);
         },
         "TH.DAT", false, true, false, 111.6, 60, 124, 124, ""},
        {"TPE.DAT: a node naming a record past the end of a sound TM.DAT", [this] {
             std::string b = sound["TPE.DAT"];
             b.replace(size_t(alpha) * 4, 2, std::string("\x09\x00", 2));
             TESTS::writeFile(file("TPE.DAT"), b);
         },
         "TPE.DAT", true, false, true, 111.6 - 37.2, 60, 124, 124 - 37.2, ""},
        // Shorter than the last store left them: told by the company choice (and the stores
        // refused), whether or not a report reads the file.
        {"AI.DAT emptied", emptied("AI.DAT"), "", false, false, false, 111.6, 60, 124, 124,
         "AI.DAT: κόπηκε σε 0 bytes, η τελευταία καταχώρηση άφησε 130000"},
        {"AI.DAT deleted", removed("AI.DAT"), "", false, false, false, 111.6, 60, 124, 124,
         "AI.DAT: δεν υπάρχει, η τελευταία καταχώρηση άφησε 130000 bytes"},
        {"TI.DAT emptied", emptied("TI.DAT"), "", false, false, false, 111.6, 60, 124, 124,
         "TI.DAT: κόπηκε σε 0 bytes, η τελευταία καταχώρηση άφησε 200000"},
        {"TPE.DAT cut by its last node", [this] { TESTS::writeFile(file("TPE.DAT"), sound["TPE.DAT"].substr(0, 10001 * 4)); },
         "TPE.DAT", true, false, true, 111.6 - 49.6, 60, 124, 124 - 49.6,
         "TPE.DAT: κόπηκε σε 40004 bytes, η τελευταία καταχώρηση άφησε 40008"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore();
        c.damage();
        const ARP2::KARPCARD C = card();
        EXPECT_EQ(named(C.FAULTS), c.card ? c.fault : "");
        EXPECT_NEAR(C.SX, c.cardSX, 1e-9);
        EXPECT_NEAR(C.SP, c.cardSP, 1e-9);
        const ARP1::KIPRLIST P = period();
        EXPECT_EQ(named(P.FAULTS), c.period ? c.fault : "");
        EXPECT_NEAR(P.S1, c.periodS1, 1e-9);
        const ARP2::TIMPLIST L = invoices();
        EXPECT_EQ(named(L.FAULTS), c.invoices ? c.fault : "");
        EXPECT_NEAR(L.SX, c.invoicesSX, 1e-9);
        const std::vector<std::string> told = DOCFILES::CHECK();
        if (c.check.empty()) {
            EXPECT_EQ(told, std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].substr(0, gr(c.check.c_str()).size()), gr(c.check.c_str()));
    }
}

// A company that never held credit notes has none of their files, and nothing is missing. (No store
// of its journal wrote them either: the journal that wrote this one's credit note goes with them.)
TEST_F(DamagedFiles, NoCreditNoteFilesWithoutCreditNotes) {
    for (const char* f : {"SM.DAT", "SI.DAT", "SD.DAT", "SH.DAT", "SPE.DAT", "TJOURNAL.DAT"}) fs::remove(file(f));
    const ARP2::KARPCARD C = card();
    EXPECT_TRUE(C.FAULTS.empty());
    EXPECT_NEAR(C.SX, 124, 1e-9);
    EXPECT_EQ(DOCFILES::CHECK(), std::vector<std::string>{});
}

// A chain whose last node links back into it: every document is counted once, and the chain file is
// told as damaged by the report that walks it (what followed the node that now loops is lost); the
// company choice, which walks no chain, says nothing of it.
TEST_F(DamagedFiles, AChainInALoopIsTold) {
    std::string b = sound["TPE.DAT"];
    // invoice 1 is in the head, invoices 2 and 3 in appended nodes 10000 and 10001
    b.replace(10001 * 4 + 2, 2, std::string("\x10\x27", 2));  // 10001 links back to 10000
    TESTS::writeFile(file("TPE.DAT"), b);
    const ARP2::KARPCARD C = card();
    EXPECT_EQ(named(C.FAULTS), "TPE.DAT");
    EXPECT_NEAR(C.SX, 111.6, 1e-9);
    EXPECT_EQ(DOCFILES::CHECK(), std::vector<std::string>{});
}

// The ledger card on screen with "TM.DAT" emptied: the file is named before the card, the totals
// stand with the line that says they lack documents, and the screen under that line comes back when
// the card is left.
TEST_F(DamagedFiles, TheLedgerCardOnScreenSaysItsTotalsLackDocuments) {
    TESTS::writeFile(file("TM.DAT"), "");
    SCR::CALLM(22, true);  // as the customers menu does
    session([] { ARP2::KARP(); },
            {{typed(gr("ΑΛ")) + std::vector<PLAT::Event>{ENTER}, nullptr},
             {{ENTER}, nullptr},
             {date("011226") + std::vector<PLAT::Event>{ENTER} + date("101226") + std::vector<PLAT::Event>{ENTER},
              [&] {
                  EXPECT_EQ(UMAS::trim(at(3, 22, 36)), gr("ΑΡΧΕΙΟ TM.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ."));
                  EXPECT_EQ(UMAS::trim(at(3, 23, 36)), gr("ΛΕΙΠΟΥΝ ΠΑΡΑΣΤΑΤΙΚΑ. Πατήστε ESC."));
              }},
             {{ESC},
              [&] {
                  EXPECT_NE(row(23).find("-12.40"), std::string::npos) << row(23);
                  EXPECT_EQ(UMAS::trim(row(24)), gr("ΕΛΛΙΠΗ ΣΥΝΟΛΑ: TM.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ"));
                  EXPECT_EQ(con->attr(3, 24), 0x4F);
              }},
             {{SF1}, nullptr},
             {typed(gr("Ν")),
              [&] {
                  const std::string p = printed();
                  EXPECT_NE(p.find(gr("ΕΛΛΙΠΗ ΣΥΝΟΛΑ: TM.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ")), std::string::npos);
              }},
             {{ESC}, [&] { EXPECT_EQ(row(24).find(gr("ΕΛΛΙΠΗ")), std::string::npos) << row(24); }},
             {{ESC}, nullptr}});
    SCR::RECALL();
}

// The invoice and receipt stores refused for a damaged file name that file: never a sound chain, a
// customer or a date.
TEST_F(DamagedFiles, AStoreRefusedNamesTheDamagedFile) {
    struct Case {
        const char* file;
        std::string bytes;
        bool invoice;
    } cases[] = {
        {"TM.DAT", "", true},
        {"TPE.DAT", "", true},
        {"TH.DAT", "", true},
        {"AM.DAT", "", false},
        {"AM.DAT", sound["AM.DAT"].substr(0, APOD0::TRECAP::SIZE), false},  // cut to half: one whole record
        // Indexes and chains shorter than the last store left them.
        {"AI.DAT", "", false},
        {"AI.DAT", sound["AI.DAT"].substr(0, 4), false},
        {"TPE.DAT", sound["TPE.DAT"].substr(0, 10001 * 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.bytes.size()) + " bytes");
        restore();
        TESTS::writeFile(file(c.file), c.bytes);
        const auto before = TESTS::folderFiles(company(0));
        noteAndEsc();
        if (c.invoice) {
            TIM::TIMOS t;
            ASSERT_FALSE(TESTS::openDoc(t, 4));
            TIM0::HM = "071226";
            TESTS::setCustomer("ΑΛΦΑ");
            TIM0::XR[1] = 5;
            EXPECT_FALSE(t.KTT(true, false));
        } else {
            APOD0::APODS a(true);
            a.KV = a.BKV = "3";
            a.CHO();
            a.CLLS();
            a.HM = "071226";
            TESTS::setCustomer("ΑΛΦΑ");
            a.PS = "5";
            EXPECT_FALSE(a.KTT());
        }
        EXPECT_EQ(row22, gr((std::string("ΑΡΧΕΙΟ ") + c.file + " ΚΑΤΕΣΤΡΑΜΜΕΝΟ.").c_str()));
        EXPECT_EQ(row23, gr("ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ. Πατήστε ESC."));
        EXPECT_EQ(TESTS::folderFiles(company(0)), before);
    }
    con->onIdle = nullptr;
}

// The number proposed for a new receipt never opens a stored one: past the kind's last number and
// the highest receipt of the kind, the first number whose slot is free. A last-number file that is
// missing while receipts of its kind are stored, unreadable, or behind them is told.
TEST_F(DamagedFiles, TheProposedReceiptNumberIsNeverAStoredOne) {
    receipt(5, "071226", "ΑΛΦΑ", "10", true);  // a payment, number 5: ARAP2.DAT holds 5
    struct Case {
        const char* what;
        bool collection;
        std::optional<std::string> last;  // the last-number file; nullopt: missing
        int32_t N;
        const char* fault;
    } cases[] = {
        {"sound", true, "2\r\n", 3, ""},
        {"receipts deleted after the last", true, "7\r\n", 8, ""},
        {"deleted", true, std::nullopt, 3, "ARAP1.DAT missing"},
        {"emptied", true, "", 3, "ARAP1.DAT"},
        {"random", true, randomOfSize(12, 7), 3, "ARAP1.DAT"},
        {"behind the stored receipts", true, "1\r\n", 3, "ARAP1.DAT"},
        {"a number that cannot be typed", true, "99999\r\n", 3, "ARAP1.DAT"},
        {"payments: behind the stored payment", false, "2\r\n", 6, "ARAP2.DAT"},
        {"payments deleted", false, std::nullopt, 6, "ARAP2.DAT missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string f = file(APOD0::LASTFILE(c.collection));
        if (c.last)
            TESTS::writeFile(f, *c.last);
        else
            fs::remove(f);
        const APOD0::PROPOSAL p = APOD0::PROPOSE(c.collection);
        EXPECT_EQ(p.N, c.N);
        EXPECT_EQ(p.FAULT.FILE + (p.FAULT.MISSING ? " missing" : ""), c.fault);
    }
    // Without any payment stored, a missing ARAP2.DAT is not told: the first free number.
    restore();
    fs::remove(file("ARAP2.DAT"));
    const APOD0::PROPOSAL p = APOD0::PROPOSE(false);
    EXPECT_EQ(p.N, 3);
    EXPECT_FALSE(p.FAULT);
}
