// Totals per period of all customers: the walk of the invoice day chains by invoice, month or
// year, the list and its printout.
#include "common/umas.h"
#include "invoicing/apodi.h"
#include "platform/codepage.h"
#include "reports/arp1.h"

namespace ARP1 {

using ARP2::AMT;
using ARP2::MODE;
using ARP2::NUM;
using UMAS::padTo;

// Gives the fee and the VAT of a document as AMOUNTS has them, each turned into the display unit
// by the document's date.
void FEEVATSHOWN(const TIM0::RTIM& r, double& fee, double& vat) {
    const ARP2::FEEVAT a = ARP2::AMOUNTS(r);
    fee = ARP2::DISPLAY(a.fee, r.HM);
    vat = ARP2::DISPLAY(a.vat, r.HM);
}

// Walks the invoice chains of each day number from H1 to H2 and sums fee and VAT per row: one row
// per document with HME, per month with MHN and per year with ETH. A month row opens on each day
// number divisible by 31, and a year row on each divisible by 372. These rows are dated the first
// of the month or year, counted on from H1. Rows beyond CAP are not kept, but SX and SP take every
// counted document. COUNTS, when given, decides which documents count.
PERIODLIST PERIODWALK(MODE MO, const std::string& H1, const std::string& H2, int CAP,
                      const std::function<bool(const TIM0::RTIM&)>& COUNTS) {
    PERIODLIST L;
    L.MO = MO;
    const int32_t Z0 = UMAS::HMVAL(H1), Z1 = UMAS::HMVAL(H2);
    // The month and year of the first period row come from H1's MM and YY characters.
    int month = std::atoi(padTo(H1, 6).substr(2, 2).c_str());
    int year = std::atoi(padTo(H1, 6).substr(4, 2).c_str());
    int all = 0;           // the rows there would be
    bool listed = false;   // the current period (or invoice) has its row
    bool full = false;     // a row found no room: it and the later ones are left out
    size_t whole = 0;      // the rows of the days walked whole
    auto opened = [&](BFP b) {
        ++all;
        // Once one row finds no room, full keeps every later row out too, so the list stays an
        // unbroken run of the first rows.
        listed = L.CC() < CAP && !full;
        if (listed)
            L.rows.push_back(std::move(b));
        else
            full = true;
    };
    UMAS::LOCK("FTIM");
    {
        DOCFILES::CHAINWALK days(DOCFILES::KIND::INVOICES, true);
        for (int32_t RN = std::max<int32_t>(Z0, 0); RN <= Z1; ++RN) {
            if (MO == MODE::MHN && RN % 31 == 0) {
                opened(BFP{"01" + ARP2::TWO(month) + ARP2::TWO(year), 0, 0});
                if (++month > 12) {
                    month = 1;
                    // The two-digit year wraps, so December 99 is followed by January 00.
                    year = (year + 1) % 100;
                }
            } else if (MO == MODE::ETH && RN % 372 == 0) {
                opened(BFP{"0101" + ARP2::TWO(year), 0, 0});
                year = (year + 1) % 100;
            }
            days.walk(RN, [&](uint16_t, const uint8_t* p) {
                TIM0::RTIM r;
                ARP2::DOCFIELDS(p, r);
                if (r.AKNUM != 0 || r.AKPAIP != 0) return true;
                if (COUNTS && !COUNTS(r)) return true;
                if (MO == MODE::HME) opened(BFP{r.HM, 0, 0});
                // Until a first row has opened, a document belongs to no row and is counted in
                // neither the rows nor the totals.
                if (all == 0) return true;
                double fee = 0, vat = 0;
                FEEVATSHOWN(r, fee, vat);
                // A document whose row did not fit still adds to the totals.
                if (listed) {
                    L.rows.back().PI += fee;
                    L.rows.back().FP += vat;
                }
                L.SX += fee;
                L.SP += vat;
                return true;
            });
            // After each day walked with no row refused, whole records how many rows those days
            // made.
            if (!full) whole = L.rows.size();
        }
        L.FAULTS.add(days);
    }
    UMAS::UNLOC("FTIM");
    // a row per invoice: the list holds the days walked whole (the first invoices of the first day
    // when not even that one fits)
    if (MO == MODE::HME && all > L.CC() && whole > 0) L.rows.resize(whole);
    if (all > L.CC() && L.CC() > 0) {
        // the last day the list covers whole: the last row's day, month or year
        const std::string last = L.rows.back().HM;
        L.CUT.KEPT = L.CC();
        L.CUT.ALL = all;
        if (MO == MODE::HME) {
            L.CUT.LAST = whole > 0 ? last : "";
        } else if (MO == MODE::ETH) {
            // A year row ends on 31 December of its year: a row dated "010105" gives "311205".
            L.CUT.LAST = "3112" + last.substr(4, 2);
        } else {
            // A month row ends on its month's last day, because ELM lowers 31 to the month's
            // length: "010405" gives "300405".
            const ARP2::YMD d = ARP2::READDATE(last);
            uint16_t y = uint16_t(d.y), m = uint16_t(d.m), dd = 31;
            ARP2::ELM(y, m, dd);
            L.CUT.LAST = ARP2::TWO(dd) + last.substr(2);
        }
    }
    return L;
}

// A yy of 90 or more is read as 19yy, a lower one as 20yy. So "010305" with MHN gives UMAS::MH[3]
// followed by "Σ 2005". A month outside 1 to 12 leaves the month part empty.
std::string LABELSHOWN(const std::string& HM, MODE MO) {
    const int yy = std::atoi(padTo(HM, 6).substr(4, 2).c_str());
    const std::string year = std::to_string(yy >= 90 ? 1900 + yy : 2000 + yy);
    const int m = std::atoi(padTo(HM, 6).substr(2, 2).c_str());
    switch (MO) {
    case MODE::MHN: return (m >= 1 && m <= 12 ? UMAS::MH[size_t(m)] : "") + PLAT::gr("Σ ") + year;
    case MODE::ETH: return year;
    default: return padTo(HM, 6) + " " + ARP2::WEEKDAY(HM);
    }
}

// Gives the same labels as LABELSHOWN, except that the year is the full year READDATE gives rather
// than the 90 pivot.
std::string LABELPRINTED(const std::string& HM, MODE MO) {
    const ARP2::YMD r = ARP2::READDATE(HM);
    switch (MO) {
    case MODE::MHN:
        return (r.m >= 1 && r.m <= 12 ? UMAS::MH[size_t(r.m)] : "") + PLAT::gr("Σ ") + std::to_string(r.y);
    case MODE::ETH: return std::to_string(r.y);
    default: return padTo(HM, 6) + " " + ARP2::WEEKDAY(HM);
    }
}

void PLPRPRINT(const PERIODLIST& L) {
    ARP2::PRINTOUT p;
    const int dec = UMAS::TIMEUR == 0 ? 2 : 0;
    const std::string rule = "+==================+===========+===========+===========+";
    const int pages = ARP2::PAGES(L.CC());
    for (int page = 1; page <= pages; ++page) {
        // Character 12 starts each page after the first on a new sheet.
        if (page > 1) p.F.put(12);
        p.tab(22);
        p.text(PLAT::gr("ΣΥΝΟΛΑ ΠΕΛΑΤΩΝ ΑΝΑ ΠΕΡΙΟΔΟ"));
        p.tab(59);
        p.line(PLAT::gr("σελ. ") + std::to_string(page));
        p.mode(5);
        for (const std::string& s : {rule, PLAT::gr("|     ΠΕΡΙΟΔΟΣ     |  ΑΜΟΙΒΗ   |   Φ.Π.Α.  |   ΣΥΝΟΛΟ  |"), rule}) {
            p.tab(11);
            p.line(s);
        }
        for (int i = 45 * (page - 1) + 1; i <= std::min(45 * page, L.CC()); ++i) {
            const BFP& b = L.rows[size_t(i - 1)];
            p.tab(11);
            p.text("| " + LABELPRINTED(b.HM, L.MO));
            p.tab(30);
            // The third column is the row's fee plus its VAT.
            p.line("|" + NUM(b.PI, 10, dec) + " |" + NUM(b.FP, 10, dec) + " |" + NUM(b.PI + b.FP, 10, dec) + " |");
        }
        p.tab(11);
        p.line(rule);
        if (page == pages) {
            p.tab(11);
            p.text(PLAT::gr("|          ΣΥΝΟΛΑ: |"));
            // The totals are SX and SP over every counted document, not just the listed rows.
            for (double x : {L.SX, L.SP, L.SX + L.SP}) {
                p.mode(4);
                p.text(NUM(x, 10, dec));
                p.mode(5);
                p.text(" |");
            }
            p.line();
            p.tab(11);
            p.line(rule);
            ARP2::PRINTCUT(L.CUT, p);
            ARP2::PRINTINCOMPLETE(L.FAULTS, p);
            p.mode(11);
        }
    }
    p.finish();
}

// There is no branch for an empty result: the totals row and the blank rows are shown, and the key
// loop waits for Esc.
void PLPR() {
    ARP2::TODAY();
    SCR::CALLM(2, true);
    ARP2::PERIOD P;
    PERIODLIST L;
    int II = 0;
    auto BOX = [&](int T) {
        for (int i = 1; i <= 12; ++i) {
            const int y = 7 + i;
            SCR::PRINT(19, y, std::string(17, ' '));
            for (int x : {38, 49, 60}) SCR::PRINT(x, y, std::string(9, ' '));
            if (T + i > L.CC()) continue;
            const BFP& b = L.rows[size_t(T + i - 1)];
            SCR::PRINT(19, y, LABELSHOWN(b.HM, L.MO));
            SCR::PRINT(38, y, AMT(b.PI, 9, 9));
            SCR::PRINT(49, y, AMT(b.FP, 9, 9));
            SCR::PRINT(60, y, AMT(b.PI + b.FP, 9, 9));
        }
    };
    for (;;) {
        int KK = 0;
        ARP2::PERIODIN(P, 38, 3, 38, 4, false, KK);
        if (KK == 3) break;
        // The grouping follows the form the from-date was typed in: a month typed as MMYY gives
        // month rows, and a year gives year rows.
        L = PERIODWALK(P.Q1, P.H1, P.H2, PLPR_ROWS);
        II = 0;
        DOCFILES::TELLFAULTS(L.FAULTS);
        const ARP2::INCOMPLETE mark(L.FAULTS);
        const ARP2::CUTNOTE cut(L.CUT, 21);
        ARP2::LEGEND();
        // each total whole and apart
        ARP2::TOTALSROW(20, 27, PLAT::gr("ΣΥΝΟΛΑ:"),
                        {ARP2::AMTCELL(37, L.SX, 10, 10), ARP2::AMTCELL(48, L.SP, 10, 10),
                         ARP2::AMTCELL(59, L.SX + L.SP, 10, 10)});
        BOX(0);
        for (;;) {
            PLAT::KeyEvent k;
            const ARP2::LK what = ARP2::LISTKEY(II, L.CC(), 12, k);
            if (what == ARP2::LK::ESC) break;
            if (what == ARP2::LK::MOVED) BOX(II);
            if (what == ARP2::LK::PRINT && ARP2::ASKPRINT()) PLPRPRINT(L);
        }
    }
    SCR::RECALL();
    SCR::RECALL();
}

}  // namespace ARP1
