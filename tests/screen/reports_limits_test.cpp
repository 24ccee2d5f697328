// Reports over more documents than their lists hold: the count and every total take each document,
// the list keeps its first rows by date and says so, on screen and in print, and the count and the
// totals are shown whole and apart.
#include <map>
#include <sstream>
#include <tuple>

#include "reports/arp1.h"
#include "reports/arp3.h"
#include "reports_fixture.h"

using namespace REPTEST;

namespace {

// The words of a screen row or a printed line.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    return w;
}

class Limits : public Reports {};

// An agency's year: 6000 invoices (20 a day, 25 days a month) and 300 credit notes in 2026.
class AgencyYear : public Reports {
protected:
    void SetUp() override {
        Reports::SetUp();
        std::vector<TIM0::RTIM> inv, cred;
        for (int i = 0; i < 6000; ++i) {
            const std::string hm = ARP2::TWO(i % 500 / 20 + 1) + ARP2::TWO(i / 500 + 1) + "26";
            inv.push_back(doc(i + 1, hm, 0, gr("ΠΕΛΑΤΗΣ ") + std::to_string(i % 40), 50000 + i % 7, 5000));
            const int32_t l1 = 50000 + i % 7;
            S2 += l1 / 100.0;
            S3 += TIM0::VATOF(24, l1 / 100.0);
            S1 += l1 / 100.0 + 50 + TIM0::VATOF(24, l1 / 100.0);
        }
        for (int i = 0; i < 300; ++i) cred.push_back(doc(i + 1, "150626", 0, gr("ΠΕΛΑΤΗΣ 1"), 1000));
        bulk(inv);
        bulk(cred, true);
    }
    double S1 = 0, S2 = 0, S3 = 0;
};

}  // namespace

// The period movements of the whole year count every invoice and total them all; the list holds
// its 5500 rows and says up to which date; the totals line shows the count and each total whole
// and apart, on screen and in the printout.
TEST_F(AgencyYear, MovementsOfTheYearCountEveryInvoiceWithEachTotalApart) {
    const ARP1::KIPRLIST L = ARP1::KIPRCOLLECT(4, UMAS::HMVAL("010126"), UMAS::HMVAL("311226"));
    EXPECT_EQ(L.N, 6000);
    EXPECT_EQ(L.CC(), ARP1::KIPR_ROWS);
    EXPECT_NEAR(L.S1, S1, 1e-4);
    EXPECT_NEAR(L.S2, S2, 1e-4);
    EXPECT_NEAR(L.S3, S3, 1e-4);
    EXPECT_EQ(L.rows.back().HM, "251126") << "the first 5500 by date: up to the 25th of November";
    EXPECT_EQ(L.CUT.LAST, "251126");

    const std::string t1 = ARP2::NUM(S1, 9, 2), t2 = ARP2::NUM(S2, 9, 2), t3 = ARP2::NUM(S3, 7, 2);
    ASSERT_GT(t1.size(), 9u) << "the totals are wider than their columns";
    ASSERT_GT(t3.size(), 7u);
    SCR::CALLM(46, true);  // as the customers menu does
    session([] { ARP1::KIPR(4); },
            {{date("010126") + std::vector<PLAT::Event>{ENTER} + date("311226") + std::vector<PLAT::Event>{ENTER},
              [&] {
                  EXPECT_EQ(words(row(21)),
                            (std::vector<std::string>{gr("ΤΙΜΟΛΟΓΙΑ:"), "6000", gr("ΣΥΝΟΛΑ:"), UMAS::trim(t1),
                                                      UMAS::trim(t2), UMAS::trim(t3)}))
                      << PLAT::cp737ToUtf8(row(21));
                  EXPECT_NE(row(22).find(gr("ΣΤΗ ΛΙΣΤΑ ΟΙ ΠΡΩΤΕΣ 5500 ΑΠΟ 6000, ΕΩΣ 25/11/26. ΤΑ ΣΥΝΟΛΑ ΕΙΝΑΙ ΟΛΩΝ")),
                            std::string::npos)
                      << PLAT::cp737ToUtf8(row(22));
              }},
             {{SF1, PLAT::keyChar('N')}, nullptr},
             // the accounting journal holds every invoice of the period, not only the list's
             {{SF2, PLAT::keyChar('N')}, nullptr},
             {{ESC}, [&] { EXPECT_EQ(UMAS::trim(row(22)), "") << "the note goes with its list"; }},
             {{ESC}, nullptr}});
    const std::string p = printed();
    const size_t count = p.find(gr("| ΤΙΜΟΛΟΓΙΑ : "));
    ASSERT_NE(count, std::string::npos);
    EXPECT_NE(p.substr(count, 24).find("6000"), std::string::npos) << "the printed count is the year's";
    EXPECT_NE(p.find(gr("ΣΤΗ ΛΙΣΤΑ ΟΙ ΠΡΩΤΕΣ 5500 ΑΠΟ 6000, ΕΩΣ 25/11/26. ΤΑ ΣΥΝΟΛΑ ΕΙΝΑΙ ΟΛΩΝ")), std::string::npos);
    for (double t : {S1, S2, S3}) EXPECT_NE(p.find(UMAS::trim(ARP2::NUM(t, 10, 2)), count), std::string::npos) << t;
    const std::string journal = TESTS::readFile("drives/c/LOGIS.TXT");
    size_t entries = 0;
    for (size_t at = journal.find("30.00.00.000"); at != std::string::npos; at = journal.find("30.00.00.000", at + 1))
        ++entries;
    EXPECT_EQ(entries, 6000u);
}

// The turnover per period of the same year: twelve month rows, and by invoice the first 5000 with
// the totals of all.
TEST_F(AgencyYear, TotalsPerPeriodTakeEveryInvoice) {
    ARP1::PERIODLIST L = ARP1::PERIODWALK(ARP2::MODE::MHN, "010126", "311226", ARP1::PLPR_ROWS);
    EXPECT_EQ(L.CC(), 12);
    EXPECT_FALSE(L.CUT.cut());
    EXPECT_NEAR(L.SX, S2, 1e-4);
    L = ARP1::PERIODWALK(ARP2::MODE::HME, "010126", "311226", ARP1::PLPR_ROWS);
    EXPECT_EQ(L.CC(), 5000);
    EXPECT_NEAR(L.SX, S2, 1e-4);
    EXPECT_NEAR(L.SP, S3, 1e-4);
    EXPECT_EQ(L.CUT.ALL, 6000);
    EXPECT_EQ(L.CUT.LAST, "251026");
    // months held within 5 rows: up to the last day of May
    L = ARP1::PERIODWALK(ARP2::MODE::MHN, "010126", "311226", 5);
    EXPECT_EQ(L.CC(), 5);
    EXPECT_NEAR(L.SX, S2, 1e-4);
    EXPECT_EQ(ARP2::CUTLINE(L.CUT), gr("ΣΤΗ ΛΙΣΤΑ ΟΙ ΠΡΩΤΕΣ 5 ΑΠΟ 12, ΕΩΣ 31/05/26. ΤΑ ΣΥΝΟΛΑ ΕΙΝΑΙ ΟΛΩΝ"));
    const ARP3::ITEMLIST K = ARP3::KONDYLCOLLECT(1, UMAS::HMVAL("010126"), UMAS::HMVAL("311226"));
    EXPECT_EQ(K.N, 6000);
    EXPECT_EQ(K.CC(), ARP3::KONDYL_ROWS);
    EXPECT_NEAR(K.S1, S2, 1e-4);
    EXPECT_EQ(K.CUT.LAST, "100326");
}

// One customer's 1200 invoices: the ledger card lists them all (no cut at 999 invoices) with
// their total; held within fewer rows it keeps the first by date with the balance row first, the
// running balances whole, and the counts and totals of all.
TEST_F(Limits, LedgerCardAndInvoicesListCountEveryDocument) {
    std::vector<TIM0::RTIM> inv;
    for (int i = 0; i < 1200; ++i)
        inv.push_back(doc(i + 1, ARP2::TWO(i % 25 + 1) + ARP2::TWO(i / 100 + 1) + "26", 7, gr("ΓΑΜΜΑ"), 10000));
    bulk(inv);
    ARP2::KARPCARD C = ARP2::KARPSEARCH(7, gr("ΓΑΜΜΑ"), "099999999 ", "010126", "311226");
    EXPECT_EQ(C.LM - 1, 1200);
    EXPECT_EQ(C.N(), 1201);
    EXPECT_FALSE(C.CUT.cut());
    EXPECT_NEAR(C.SX, 1200 * 124.0, 1e-6);
    EXPECT_NEAR(C.rows.back().YP, C.SX, 1e-6);

    // the balance row and February's hundred invoices, four a day: the cut counts documents
    C = ARP2::KARPSEARCH(7, gr("ΓΑΜΜΑ"), "099999999 ", "010226", "311226", 101);
    EXPECT_EQ(C.LM - 1, 1100);
    EXPECT_EQ(C.N(), 101);
    EXPECT_NEAR(C.rows[0].XR, 100 * 124.0, 1e-6) << "January's invoices before the from-date in the balance row";
    EXPECT_NEAR(C.SX, 1200 * 124.0, 1e-6);
    EXPECT_NEAR(C.rows.back().YP, 200 * 124.0, 1e-6) << "February's hundred after the balance";
    EXPECT_EQ(C.rows.back().HM, "250226");
    EXPECT_EQ(ARP2::CUTLINE(C.CUT), gr("ΣΤΗ ΛΙΣΤΑ ΟΙ ΠΡΩΤΕΣ 100 ΑΠΟ 1100, ΕΩΣ 25/02/26. ΤΑ ΣΥΝΟΛΑ ΕΙΝΑΙ ΟΛΩΝ"));
    // within 100 rows the card stops before the day that does not fit whole: 24 days of February
    C = ARP2::KARPSEARCH(7, gr("ΓΑΜΜΑ"), "099999999 ", "010226", "311226", 100);
    EXPECT_EQ(C.N(), 97);
    EXPECT_EQ(C.rows.back().HM, "240226");
    EXPECT_NEAR(C.rows.back().YP, 196 * 124.0, 1e-6);
    EXPECT_EQ(ARP2::CUTLINE(C.CUT), gr("ΣΤΗ ΛΙΣΤΑ ΟΙ ΠΡΩΤΕΣ 96 ΑΠΟ 1100, ΕΩΣ 24/02/26. ΤΑ ΣΥΝΟΛΑ ΕΙΝΑΙ ΟΛΩΝ"));

    // 150 rows: January's hundred and the first twelve days of February whole, four a day
    const ARP2::TIMPLIST T = ARP2::TIMPSEARCH(7, gr("ΓΑΜΜΑ"), "099999999 ", UMAS::HMVAL("010126"),
                                              UMAS::HMVAL("311226"), 150);
    EXPECT_EQ(T.N, 1200);
    EXPECT_EQ(T.LM(), 148);
    EXPECT_NEAR(T.SX, 1200 * 124.0, 1e-6);
    EXPECT_EQ(T.CUT.LAST, "120226") << "the whole days of the first 150 by date";
    EXPECT_EQ(T.rows.back().HM, "120226");

    // From 1 January 1990 the balance row is dated in 1989, whose key sorts after the nineties:
    // a card held within its rows keeps it all the same.
    inv.clear();
    for (int i = 0; i < 5; ++i) inv.push_back(doc(i + 1, ARP2::TWO(i + 2) + "0190", 7, gr("ΓΑΜΜΑ"), 10000));
    bulk(inv);
    C = ARP2::KARPSEARCH(7, gr("ΓΑΜΜΑ"), "099999999 ", "010190", "311290", 3);
    ASSERT_EQ(C.N(), 3);
    EXPECT_EQ(C.rows[0].HM, "311289");
    EXPECT_EQ(C.rows[2].HM, "030190");
    EXPECT_EQ(C.LM - 1, 5);
}

// The ledger card on screen, its counts and totals whole and apart, the note of a card held within
// its rows on the rule under the list.
TEST_F(Limits, LedgerCardOnScreenShowsItsTotalsApart) {
    const uint16_t pr = TESTS::addCustomer("ΓΑΜΜΑ");
    std::vector<TIM0::RTIM> inv;
    for (int i = 0; i < 1200; ++i)
        inv.push_back(doc(i + 1, ARP2::TWO(i % 25 + 1) + ARP2::TWO(i / 100 + 1) + "26", pr, gr("ΓΑΜΜΑ"), 1000000));
    bulk(inv);
    const std::string sx = UMAS::trim(ARP2::NUM(1200 * 12400.0, 10, 2));
    ASSERT_EQ(sx.size(), 11u);
    SCR::CALLM(22, true);
    session([] { ARP2::KARP(); },
            {{typed(gr("ΓΑΜΜΑ")) + std::vector<PLAT::Event>{ENTER, ENTER} + date("010126") +
                  std::vector<PLAT::Event>{ENTER} + date("311226") + std::vector<PLAT::Event>{ENTER},
              [&] {
                  EXPECT_EQ(words(row(23)), (std::vector<std::string>{gr("ΤΙΜΟΛ.:"), "1200", gr("ΑΠΟΔΕΙΞΕΙΣ:"), "0",
                                                                      gr("ΣΥΝΟΛΑ:"), sx, "0.00", sx}))
                      << PLAT::cp737ToUtf8(row(23));
              }},
             {{ESC}, nullptr},
             {{ESC}, nullptr}});
}

// A list held within its rows, printed: the count and the totals of every invoice, and the line
// that says up to which date the list goes.
TEST_F(Limits, PrintedListHeldWithinItsRows) {
    TESTS::addCustomer("ΑΛΦΑ");
    store(0, 1, "050325", "ΑΛΦΑ", 100);
    store(0, 2, "060325", "ΑΛΦΑ", 200);
    store(0, 3, "070325", "ΑΛΦΑ", 300);
    store(0, 4, "080325", "ΑΛΦΑ", 400);
    const ARP1::KIPRLIST L = ARP1::KIPRCOLLECT(4, UMAS::HMVAL("010325"), UMAS::HMVAL("310325"), 3);
    EXPECT_EQ(L.N, 4);
    EXPECT_EQ(L.CC(), 3);
    EXPECT_DOUBLE_EQ(L.S2, 1000);
    SCR::CALLM(63, true);
    ARP1::KIPRPRINT(L, 4, gr("ΜΑΡΤΙΟ 2025"), gr("ΜΑΡΤΙΟ 2025"));
    expectGolden("movements_cut.prn", printed());
}

// Totals wider than their columns move left, each kept apart from the next by a blank, and the
// label moves left of the first; the row ends at column 80.
TEST_F(Limits, TotalsRowKeepsEachTotalWholeAndApart) {
    SCR::CALLM(46, true);
    ARP2::TOTALSROW(21, 40, gr("ΣΥΝΟΛΑ:"), {{52, 9, "12345678901.25"}, {62, 9, "2345678901.50"}, {72, 7, "345678901.75"}});
    EXPECT_EQ(words(row(21)), (std::vector<std::string>{gr("ΤΙΜΟΛΟΓΙΑ:"), gr("ΣΥΝΟΛΑ:"), "12345678901.25", "2345678901.50",
                                                        "345678901.75"}))
        << PLAT::cp737ToUtf8(row(21));
    EXPECT_EQ(at(69, 21, 12), "345678901.75");
    // totals that fit stand right-aligned in their columns, the label in its place
    ARP2::TOTALSROW(21, 40, gr("ΣΥΝΟΛΑ:"), {{52, 9, "   124.00"}, {62, 9, "100.00"}, {72, 7, "24.00"}});
    EXPECT_EQ(at(40, 21, 39), gr("ΣΥΝΟΛΑ:") + "        124.00    100.00   24.00");
    SCR::RECALL();
}

namespace {

// Two agency-years of one customer: 6100 invoices in 2025 and 6100 in 2026, 25 days to a month and
// 20 or 21 invoices a day, all of customer 7.
class AgencyTwoYears : public Reports {
protected:
    void SetUp() override {
        Reports::SetUp();
        pr = TESTS::addCustomer("ΓΑΜΜΑ");
        std::vector<TIM0::RTIM> inv;
        for (int y = 0; y < 2; ++y)
            for (int k = 0; k < 6100; ++k) {
                const int d = k * 300 / 6100;
                const std::string hm = ARP2::TWO(d % 25 + 1) + ARP2::TWO(d / 25 + 1) + ARP2::TWO(25 + y);
                inv.push_back(doc(y * 6100 + k + 1, hm, pr, gr("ΓΑΜΜΑ"), 10000));
                ++perDay[{25 + y, d / 25 + 1, d % 25 + 1}];
            }
        bulk(inv);
    }
    // The last day whose invoices, with those of the days before, fit in ROOM, and their number.
    std::pair<std::string, int> wholeDays(int room) const {
        int n = 0;
        std::string last;
        for (const auto& [ymd, count] : perDay) {
            if (n + count > room) break;
            n += count;
            last = ARP2::TWO(std::get<2>(ymd)) + ARP2::TWO(std::get<1>(ymd)) + ARP2::TWO(std::get<0>(ymd));
        }
        return {last, n};
    }
    uint16_t pr = 0;
    std::map<std::tuple<int, int, int>, int> perDay;  // (year, month, day): invoices
};

// How many times S holds PART.
size_t occurrences(const std::string& s, const std::string& part) {
    size_t n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// The movements of both years count 12200 on screen, in the printout and in the accounting file,
// which holds every invoice; the list stops before the first day that does not fit, and its line
// names the last day it holds whole.
TEST_F(AgencyTwoYears, MovementsCountEveryInvoiceAndTheCutListHoldsWholeDays) {
    const auto [last, held] = wholeDays(ARP1::KIPR_ROWS);
    ASSERT_LT(held, ARP1::KIPR_ROWS) << "the 5500th invoice falls within a day";
    const std::string note = gr("ΣΤΗ ΛΙΣΤΑ ΟΙ ΠΡΩΤΕΣ ") + std::to_string(held) + gr(" ΑΠΟ 12200, ΕΩΣ ") +
                             ARP2::SLASHED(last) + gr(". ΤΑ ΣΥΝΟΛΑ ΕΙΝΑΙ ΟΛΩΝ");
    const ARP1::KIPRLIST L = ARP1::KIPRCOLLECT(4, UMAS::HMVAL("010125"), UMAS::HMVAL("311226"));
    EXPECT_EQ(L.N, 12200);
    ASSERT_EQ(L.CC(), held);
    EXPECT_EQ(L.rows.back().HM, last);
    EXPECT_EQ(L.CUT.LAST, last);
    SCR::CALLM(46, true);
    session([] { ARP1::KIPR(4); },
            {{date("010125") + std::vector<PLAT::Event>{ENTER} + date("311226") + std::vector<PLAT::Event>{ENTER},
              [&] {
                  EXPECT_EQ(words(row(21))[1], "12200") << PLAT::cp737ToUtf8(row(21));
                  EXPECT_NE(row(22).find(note), std::string::npos) << PLAT::cp737ToUtf8(row(22));
              }},
             {{SF1, PLAT::keyChar('N')}, nullptr},
             {{SF2, PLAT::keyChar('N')},
              [&] { EXPECT_EQ(UMAS::trim(row(23)), "") << "nothing to tell: " << PLAT::cp737ToUtf8(row(23)); }},
             {{ESC}, nullptr},
             {{ESC}, nullptr}});
    const std::string p = printed();
    const size_t count = p.find(gr("| ΤΙΜΟΛΟΓΙΑ : "));
    ASSERT_NE(count, std::string::npos);
    EXPECT_NE(p.substr(count, 40).find("12200"), std::string::npos) << "the printed count whole";
    EXPECT_NE(p.find(note), std::string::npos);
    const std::string journal = TESTS::readFile("drives/c/LOGIS.TXT");
    EXPECT_EQ(occurrences(journal, "30.00.00.000"), 12200u) << "every invoice of the period";
    EXPECT_EQ(occurrences(journal, "25/12/26   1    12200"), 4u) << "the last invoice's four lines";
}

// The printed counts of one customer's invoices, its ledger card and one charge line take every
// digit; the card's line counts documents and names the last day it holds whole.
TEST_F(AgencyTwoYears, PrintedCountsOfTenThousandAndMoreAreWhole) {
    APODI::EA = UMAS::padTo(gr("ΓΑΜΜΑ"), 30);
    const ARP2::TIMPLIST T = ARP2::TIMPSEARCH(pr, gr("ΓΑΜΜΑ"), "099999999 ", UMAS::HMVAL("010125"), UMAS::HMVAL("311226"));
    EXPECT_EQ(T.N, 12200);
    EXPECT_EQ(T.LM(), wholeDays(ARP2::TIMP_ROWS).second);
    SCR::CALLM(63, true);
    ARP2::TIMPPRINT(T);
    std::string p = printed();
    size_t at = p.find(gr("| ΤΙΜΟΛΟΓΙΑ : "));
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(p.substr(at, 40).find("12200"), std::string::npos);

    const ARP2::KARPCARD C = ARP2::KARPSEARCH(pr, gr("ΓΑΜΜΑ"), "099999999 ", "010125", "311226");
    EXPECT_EQ(C.LM - 1, 12200);
    const auto [last, held] = wholeDays(ARP2::KARP_ROWS - 1);
    EXPECT_EQ(C.N(), held + 1) << "the balance row and the whole days";
    EXPECT_EQ(ARP2::CUTLINE(C.CUT), gr("ΣΤΗ ΛΙΣΤΑ ΟΙ ΠΡΩΤΕΣ ") + std::to_string(held) + gr(" ΑΠΟ 12200, ΕΩΣ ") +
                                        ARP2::SLASHED(last) + gr(". ΤΑ ΣΥΝΟΛΑ ΕΙΝΑΙ ΟΛΩΝ"));
    SCR::CALLM(63, true);
    ARP2::KARPPRINT(C, "010125", "311226");
    p = printed();
    at = p.find(gr("|  ΤΙΜΟΛΟΓΙΑ: "));
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(p.substr(at, 40).find("12200"), std::string::npos);

    const ARP3::ITEMLIST K = ARP3::KONDYLCOLLECT(1, UMAS::HMVAL("010125"), UMAS::HMVAL("311226"));
    EXPECT_EQ(K.CC(), wholeDays(ARP3::KONDYL_ROWS).second);
    EXPECT_EQ(K.CUT.LAST, wholeDays(ARP3::KONDYL_ROWS).first);
    SCR::CALLM(63, true);
    ARP3::KONDYLPRINT(K, "2025", "2026");
    p = printed();
    at = p.find(gr("| ΤΙΜΟΛΟΓΙΑ : "));
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(p.substr(at, 40).find("12200"), std::string::npos);

    const ARP1::PERIODLIST D = ARP1::PERIODWALK(ARP2::MODE::HME, "010125", "311226", ARP1::PLPR_ROWS);
    EXPECT_EQ(D.CC(), wholeDays(ARP1::PLPR_ROWS).second);
    EXPECT_EQ(D.CUT.LAST, wholeDays(ARP1::PLPR_ROWS).first);
}

// Totals of 13 characters on the totals row of one customer's invoices and of the ledger card
// leave the counts whole: the label gives way first.
TEST_F(Limits, WideTotalsLeaveTheCountsWhole) {
    const uint16_t pr = TESTS::addCustomer("ΓΑΜΜΑ");
    std::vector<TIM0::RTIM> inv;
    for (int i = 0; i < 100; ++i) inv.push_back(doc(i + 1, "150326", pr, gr("ΓΑΜΜΑ"), 10000, 1000000000));
    bulk(inv);
    const std::string sx = UMAS::trim(ARP2::NUM(100 * 10000124.0, 10, 2));
    ASSERT_EQ(sx.size(), 13u);
    SCR::CALLM(22, true);
    session([] { ARP2::KARP(); },
            {{typed(gr("ΓΑΜΜΑ")) + std::vector<PLAT::Event>{ENTER, ENTER} + date("010126") +
                  std::vector<PLAT::Event>{ENTER} + date("311226") + std::vector<PLAT::Event>{ENTER},
              [&] {
                  const std::vector<std::string> w = words(row(23));
                  ASSERT_GE(w.size(), 4u) << PLAT::cp737ToUtf8(row(23));
                  EXPECT_EQ(w[1], "100");
                  EXPECT_EQ(w[3], "0") << "the receipts' count whole: " << PLAT::cp737ToUtf8(row(23));
                  EXPECT_EQ(w.back(), sx);
              }},
             {{ESC}, nullptr},
             {{ESC}, nullptr}});
    SCR::CALLM(9, true);
    session([] { ARP2::TIMP(); },
            {{typed(gr("ΓΑΜΜΑ")) + std::vector<PLAT::Event>{ENTER, ENTER} + date("010126") +
                  std::vector<PLAT::Event>{ENTER} + date("311226") + std::vector<PLAT::Event>{ENTER},
              [&] {
                  const std::vector<std::string> w = words(row(23));
                  ASSERT_GE(w.size(), 3u) << PLAT::cp737ToUtf8(row(23));
                  EXPECT_EQ(w[1], "100") << "the count whole: " << PLAT::cp737ToUtf8(row(23));
                  EXPECT_EQ(w[2], sx);
              }},
             {{ESC}, nullptr},
             {{ESC}, nullptr}});
}
