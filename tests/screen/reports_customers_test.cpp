// The reports over all customers: the turnover list and yearly summary, one customer's totals per
// period, the balances and the catalogue with its CSV export.
#include "reports/arp1.h"
#include "reports/arp3.h"
#include "reports_fixture.h"

using namespace REPTEST;

namespace {

// Fixture over Reports that adds customer(): the customer is created, its stored record read back,
// three fields overwritten and the record written again, so a test starts from chosen XR, PI and
// SX values.
class AllCustomers : public Reports {
protected:
    // A customer with the given totals and summary flag stored directly in its record.
    uint16_t customer(const char* name, int32_t XR = 0, int32_t PI = 0, const char* SX = "") {
        const uint16_t n = TESTS::addCustomer(name);
        ARP0::RR0 r;
        // The record is read back before writing so that writeRecord rewrites the one addCustomer
        // created with its other fields kept.
        EXPECT_TRUE(ARP0::readRecord(0, n, r));
        r.XR = XR;
        r.PI = PI;
        r.SX = gr(SX);
        ARP0::writeRecord(0, n, r);
        return n;
    }
};

}  // namespace

TEST_F(AllCustomers, BalancesWithBothSwitchesAndTheScreenReduction) {
    customer("ΑΛΦΑ", 120000000, 110000000);
    customer("ΒΗΤΑ", 340750, 0);
    customer("ΓΑΜΜΑ", 100, 200);
    const ARP3::BALANCES B = ARP3::YPOPCOLLECT();
    ASSERT_EQ(B.C(), 3);
    // S1 adds the first value of each customer: 120000000 + 340750 + 100 = 120340850.
    EXPECT_EQ(B.S1, 120000000LL + 340750 + 100);
    // 340750 divided by the rate 340.75, named in the turnover test below, gives 1000.00,
    // right-aligned in 9 characters.
    EXPECT_EQ(ARP3::YPOPAMOUNT(340750, 9), "  1000.00");
    UMAS::TIMEUR = 1;
    SCR::CALLM(24, true);
    session([] { ARP3::YPOP(); },
            {{{}, [&] {
                  EXPECT_EQ(at(45, 3, 9), " 70000000") << "shown reduced";
                  EXPECT_EQ(at(56, 3, 9), " 60000000");
                  // 120000000 - 110000000 = 10000000: the difference of ΑΛΦΑ's two values.
                  EXPECT_EQ(at(67, 3, 9), " 10000000");
                  // ΓΑΜΜΑ's 100 - 200 gives -100, so a negative difference is shown with its sign.
                  EXPECT_EQ(at(67, 5, 9), "     -100");
                  EXPECT_EQ(at(5, 6, 32), std::string(32, ' '));
              }},
             {{SF1, PLAT::keyChar('N')}, nullptr},
             {{ESC}, nullptr}});
    // The printout is compared only after the session has answered the print prompt and left with
    // Esc.
    expectGolden("balances_drachmas.prn", printed());
}

TEST_F(AllCustomers, BalancesWithoutCustomers) {
    SCR::CALLM(24, true);
    session([] { ARP3::YPOP(); }, {{{}, nullptr}});
    // With nothing to list, the screen stack is expected back at 0 once YPOP returns.
    EXPECT_EQ(SCR::STACKPOINTER(), 0);
}

TEST_F(AllCustomers, CatalogueExportsByteForByte) {
    ARP0::RR0 c;
    c.EA = ARP0::KEY(gr("ΠΑΠΑΣ"));
    c.AF = "  12345";
    c.ON = gr("ΔΕΥΤΕΡΗ ΓΡΑΜΜΗ");
    c.DI = gr("ΟΔΟΣ 1;Β");
    c.PO = gr("ΆΡΤΑ ϊ");
    c.TK = "12345";
    c.TH[0] = "2100000000";
    c.EP = gr("ΕΜΠΟΡΟΣ");
    c.EF = gr("ΦΑΕ");
    ASSERT_EQ(ARP0::STORE(0, c), ARP0::Stored::WRITTEN);
    TESTS::addCustomer("ΑΛΦΑ");
    std::string name;
    // PRPECOLLECT both returns the rows and writes the export file, whose name it stores in name.
    const std::vector<ARP3::PERC> rows = ARP3::PRPECOLLECT(10, name);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(name, "Custs.csv");
    const std::string csv = TESTS::readFile("Custs.csv");
    expectGolden("custs.csv", csv);
    const size_t e = csv.find("\r\n");
    // Each line is 247 bytes before its CR LF, so the second line can be cut out at a fixed
    // offset.
    EXPECT_EQ(e, 247u);
    const std::string second = csv.substr(e + 2, 247);
    // The first field is 30 characters padded with blanks, then its separator: 31 bytes.
    EXPECT_EQ(second.substr(0, 31), std::string("\xD0\xC1\xD0\xC1\xD3") + std::string(25, ' ') + ";");
    // Offset 192 is the sum of the field widths before it; "  12345" loses its leading blanks and
    // is padded to 10 plus ";".
    EXPECT_EQ(second.substr(31 + 41 + 41 + 7 + 41 + 31, 11), "12345     ;") << "tax number without its leading blanks";
    EXPECT_EQ(second.substr(31 + 41 + 41 + 7, 6), "\xB6\xD1\xD4\xC1 \xFA") << "accented capital and iota with diaeresis";
    // the address holds a ";": one field more when split
    EXPECT_EQ(std::count(second.begin(), second.end(), ';'), 9);

    // an empty foreign index: an empty export file beside the domestic one
    SCR::CALLM(12, true);
    // Index 11 is expected to write an empty Cust_Ex.csv and leave Custs.csv in place.
    session([] { ARP3::PRPE(11); }, {{{}, nullptr}});
    EXPECT_TRUE(TESTS::exists("Cust_Ex.csv"));
    EXPECT_EQ(TESTS::readFile("Cust_Ex.csv"), "");
    EXPECT_TRUE(TESTS::exists("Custs.csv"));
    SCR::CALLM(63, true);
    ARP3::PRPEPRINT(rows, 10);
    expectGolden("catalogue.prn", printed());
}

TEST_F(AllCustomers, TurnoverSummaryThresholdFlagsAndOrder) {
    customer("ΑΛΦΑ", 0, 0, "O");
    customer("ΒΗΤΑ");
    customer("ΓΑΜΜΑ");
    customer("ΔΕΛΤΑ");
    // The limit is 102225 drachmas, which is 300 euros at 340.75; only amounts strictly above it
    // count.
    store(0, 1, "010299", "ΑΛΦΑ", 0, 0, 102226);   // one drachma above the limit
    store(0, 2, "020299", "ΒΗΤΑ", 0, 0, 102225);   // exactly the limit
    store(0, 3, "030299", "ΒΗΤΑ", 0, 0, 200000);
    store(0, 4, "040299", "ΓΑΜΜΑ", 0, 0, 150000);
    store(0, 5, "050205", "ΓΑΜΜΑ", 0, 0, 300.01);  // euros above the limit at 340.75
    store(0, 6, "060205", "ΔΕΛΤΑ", 0, 0, 300);     // euros: exactly the limit
    const std::string E1 = std::string(30, ' '), E2 = UMAS::padTo(gr("Ω"), 30);
    ARP1::TURNOVER T = ARP1::PRPLCOLLECT(E1, E2, UMAS::HMVAL("010199"), UMAS::HMVAL("311205"), true);
    // With the threshold on, ΔΕΛΤΑ, whose only invoice equals the limit, drops out.
    ASSERT_EQ(T.CC(), 3) << "ΔΕΛΤΑ's only invoice is at the limit";
    EXPECT_EQ(T.K1[1].AT, 1) << "ΒΗΤΑ's invoice at the limit does not count";
    EXPECT_EQ(T.K1[2].AT, 2);
    // Four invoices pass: ΑΛΦΑ's 102226, ΒΗΤΑ's 200000 and both of ΓΑΜΜΑ's.
    EXPECT_EQ(T.count, 4);
    // turnover order: ΓΑΜΜΑ (150000/340.75 + 300.01), ΒΗΤΑ, ΑΛΦΑ
    EXPECT_EQ(T.K2[0].EP.substr(0, 5), gr("ΓΑΜΜΑ"));
    // In euros: ΓΑΜΜΑ about 440.21 + 300.01 = 740.22, ΒΗΤΑ about 586.94, ΑΛΦΑ about 300.00.
    EXPECT_EQ(T.K2[2].EP.substr(0, 4), gr("ΑΛΦΑ"));

    T = ARP1::PRPLCOLLECT(E1, E2, UMAS::HMVAL("010199"), UMAS::HMVAL("311205"), false);
    // Without the threshold all four customers and all six invoices count.
    EXPECT_EQ(T.CC(), 4);
    EXPECT_EQ(T.count, 6);
    // From "Β" to "ΓΑΜΜΑ" takes ΒΗΤΑ and ΓΑΜΜΑ only.
    T = ARP1::PRPLCOLLECT(UMAS::padTo(gr("Β"), 30), UMAS::padTo(gr("ΓΑΜΜΑ"), 30), 0, UMAS::HMVAL("311205"), false);
    ASSERT_EQ(T.CC(), 2) << "a name range";
    EXPECT_EQ(T.CC(), 2);
    EXPECT_EQ(ARP1::PRPLCOLLECT(E1, E1, 0, UMAS::HMVAL("311205"), false).CC(), 0) << "an empty to-name";

    // the printout of the summary: the flagged customer left off and the others numbered from 1
    ARP2::PERIOD P;
    P.H1 = "010199";
    P.H2 = "311205";
    P.HS1 = "1999";
    P.HS2 = "2005";
    // T is collected again with the threshold because the calls above replaced it.
    T = ARP1::PRPLCOLLECT(E1, E2, UMAS::HMVAL("010199"), UMAS::HMVAL("311205"), true);
    SCR::CALLM(63, true);
    ARP1::PRPLPRINT(T.K1, true, true, P);
    const std::string summary = printed();
    expectGolden("summary.prn", summary);
    // ΑΛΦΑ was created with SX "O", so it is left out of the printout.
    EXPECT_EQ(summary.find(gr("ΑΛΦΑ")), std::string::npos);
    EXPECT_NE(summary.find(gr("ΕΤΟΣ: 1999")), std::string::npos);
}

TEST_F(AllCustomers, TurnoverSortOfEqualAndDescendingFees) {
    std::vector<ARP1::BFT> K(5);
    const double pi[5] = {10, 30, 20, 30, 5};
    for (int i = 0; i < 5; ++i) {
        K[size_t(i)].PI = pi[i];
        K[size_t(i)].EP = std::to_string(i);
    }
    // Sorting by PI, largest first, with equal values keeping their input order: 30(1), 30(3),
    // 20(2), 10(0), 5(4) gives "13204"; bounds 1 and 5 cover all five.
    ARP1::TURNSORT(K, 1, 5);
    std::string order;
    for (const auto& b : K) order += b.EP;
    EXPECT_EQ(order, "13204");
}

TEST_F(AllCustomers, OneCustomersTotalsCountOnlyItsInvoices) {
    const uint16_t a = customer("ΑΛΦΑ ΑΕ");
    customer("ΒΗΤΑ");
    store(0, 1, "100105", "ΑΛΦΑ", 100);
    store(0, 2, "100205", "ΒΗΤΑ", 50);
    store(0, 3, "150205", "ΑΛΦΑ", 10);
    // an invoice of ΑΛΦΑ's record number under another name and tax number
    patch("TM.DAT", 2, [](TIM0::RTIM& r) {
        r.EA = UMAS::padTo("OTHER", 30);
        r.AF = "777777777 ";
    });
    // the customer's name changed after its fifth character: still counted
    patch("TM.DAT", 0, [](TIM0::RTIM& r) { r.EA = UMAS::padTo(gr("ΑΛΦΑ ΒΕ"), 30); r.AF = "1"; });
    APODI::PR = ARP0::NONE;
    SCR::CALLM(47, true);
    session([] { ARP3::KPPR(); },
            {{typed(gr("ΑΛ")) + std::vector<PLAT::Event>{ENTER},
              [&] { EXPECT_EQ(at(61, 2, 10), "099999999 "); }},
             {std::vector<PLAT::Event>{ENTER} + date("0105") + std::vector<PLAT::Event>{ENTER} + date("0305") +
                  std::vector<PLAT::Event>{ENTER},
              [&] {
                  EXPECT_EQ(at(10, 8, 15), gr("ΙΑΝΟΥΑΡΙΟΣ 2005"));
                  EXPECT_EQ(at(38, 8, 9), "   100.00");
                  // February holds ΒΗΤΑ's 50 and the renamed invoice, neither of them ΑΛΦΑ's, so
                  // it shows 0.00.
                  EXPECT_EQ(at(38, 9, 9), "     0.00") << "the other name's invoice is left out";
                  EXPECT_EQ(at(38, 10, 9), "     0.00");
              }},
             {{ESC, UP}, [&] { EXPECT_EQ(at(21, 2, 7), gr("ΑΛΦΑ ΑΕ")); }},
             {{ESC}, nullptr}});
    // KPPR is expected to leave APODI::PR as it found it.
    EXPECT_EQ(APODI::PR, ARP0::NONE) << "the report's customer is its own";
    (void)a;
}

// The turnover list takes every customer of the name range, past the hundred of its old table: its
// count and totals are those of all.
TEST_F(AllCustomers, TurnoverListTakesEveryCustomerOfTheRange) {
    double fees = 0;
    for (int i = 0; i < 101; ++i) {
        // Names are "C" plus two letters, from i = 0 giving "CAA" to i = 100 giving "CDW", so
        // index order matches i.
        const std::string name = "C" + std::string(1, char('A' + i / 26 % 26)) + std::string(1, char('A' + i % 26));
        TESTS::addCustomer(name);
        store(0, i + 1, "150325", name, 1 + i);
        fees += 1 + i;
    }
    const ARP1::TURNOVER T = ARP1::PRPLCOLLECT(std::string(30, ' '), UMAS::padTo(gr("Ω"), 30), 0, UMAS::HMVAL("311225"), false);
    ASSERT_EQ(T.CC(), 101);
    EXPECT_EQ(T.count, 101);
    // The fees 1 to 101 sum to 5151.
    EXPECT_NEAR(T.SP, fees, 1e-9);
    const std::vector<ARP0::Listed> all = ARP0::listAll(0);
    ASSERT_EQ(all.size(), 101u);
    EXPECT_EQ(T.K1.back().EP, UMAS::padTo(all[100].R.EA, 30)) << "the 101st in index order is read";
    // Customer i has the single fee 1 + i, so the largest, 101, must lead K2.
    EXPECT_DOUBLE_EQ(T.K2.front().PI, 101) << "the greatest turnover first";
    EXPECT_GE(T.K2.front().PI, T.K2.back().PI);
}

// A damaged customer record is left out of the balances and the catalogue with its export, and the
// clerk is told before the list.
TEST_F(AllCustomers, DamagedCustomersAreLeftOutAndTold) {
    customer("ΑΛΦΑ", 100, 0);
    const uint16_t beta = customer("ΒΗΤΑ", 20000, 0);
    customer("ΓΑΜΜΑ", 3, 0);
    const std::string path = company(0) + "/MF.DAT";
    std::string mf = TESTS::readFile(path);
    // The byte at offset 83 of ΒΗΤΑ's record is set to 3 and the one at 85 to 0x18, damaging only
    // that record.
    mf[size_t(beta) * ARP0::RR0::SIZE + 83] = 3;  // an address of three characters
    mf[size_t(beta) * ARP0::RR0::SIZE + 85] = '\x18';
    TESTS::writeFile(path, mf);
    std::vector<std::string> notices;
    // Each notice shown while collecting is captured from the screen and dismissed with Esc (27),
    // so the collection goes on.
    con->onIdle = [&] {
        notices.push_back(con->dump());
        con->ch(27);
    };
    const ARP3::BALANCES B = ARP3::YPOPCOLLECT();
    std::string name;
    const std::vector<ARP3::PERC> rows = ARP3::PRPECOLLECT(10, name);
    con->onIdle = nullptr;
    ASSERT_EQ(B.C(), 2);
    // Only ΑΛΦΑ's 100 and ΓΑΜΜΑ's 3 remain: 103.
    EXPECT_EQ(B.S1, 103);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(UMAS::CUTLEADSPACES(rows[1].EA), gr("ΓΑΜΜΑ"));
    const std::string csv = TESTS::readFile("Custs.csv");
    // The export has no header line, so two line ends mean two customers.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_EQ(csv.find('\x18'), std::string::npos);
    // One notice from the balances and one from the catalogue.
    ASSERT_EQ(notices.size(), 2u);
    for (const std::string& n : notices)
        EXPECT_NE(n.find("ΤΟ ΑΡΧΕΙΟ MF.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΑΛΛΟΙΩΜΕΝΟΙ ΠΕΛΑΤΕΣ ΠΑΡΑΛΕΙΦΘΗΚΑΝ"), std::string::npos) << n;
}
