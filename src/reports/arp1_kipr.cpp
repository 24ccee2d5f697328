// The movements and the expenses of a period: the walk over the invoice day chains, the list, its
// printout and the accounting journal export.
#include "common/umas.h"
#include "config/params.h"
#include "invoicing/apodi.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "reports/arp1.h"

namespace ARP1 {

using ARP2::AMT;
using ARP2::NUM;
using UMAS::padTo;
using UMAS::RIJU;

namespace {

// A DDMMYY date with its day lowered to its month's length.
std::string clamped(const std::string& HM) {
    // Days up to 28 exist in every month, so they come back unchanged; so do texts whose month
    // lies outside 1 to 12 or whose year reads as 0. Only a day of 29 to 31 goes through ELM. For
    // example, "310405" reads as day 31, month 4 and year 2005. ELM lowers the day to 30, and the
    // result is "300405", with the month and year characters copied from the input.
    const ARP2::YMD r = ARP2::READDATE(HM);
    if (r.d <= 28 || r.m < 1 || r.m > 12 || r.y == 0) return HM;
    uint16_t y = uint16_t(r.y), m = uint16_t(r.m), d = uint16_t(r.d);
    ARP2::ELM(y, m, d);
    return ARP2::TWO(d) + HM.substr(2);
}

BFK rowOf(const TIM0::RTIM& r, int KB) {
    BFK b;
    b.EA = padTo(UMAS::cut(r.EA, 26), 26);
    b.HM = clamped(padTo(r.HM, 6));
    b.TM = padTo(r.TM, 6);
    const ARP2::FEEVAT a = ARP2::AMOUNTS(r);
    if (KB == 5) {
        // the fee's own VAT is not an expense
        b.PI = ARP2::DISPLAY(a.value - a.vat18, r.HM);
        b.AM = ARP2::DISPLAY(ARP2::DOCUNIT(r.FX[5], r.HM), r.HM);
        // The difference is taken after both amounts are already in the display unit, so the row's
        // three columns agree as shown.
        b.FP = b.PI - b.AM;
    } else {
        b.PI = ARP2::DISPLAY(a.value, r.HM);
        b.AM = ARP2::DISPLAY(a.fee, r.HM);
        b.FP = ARP2::DISPLAY(a.vat, r.HM);
    }
    return b;
}

}  // namespace

// Walks the invoice chain of each day number from Z0 to Z1 under the "FTIM" lock and turns each
// kept document into a row. Each row is added to the count N and the totals S1 to S3 before any
// cut, so the totals also cover documents the list may later leave out. The rows are then sorted
// by date and number and cut to the earliest whole days that fit in CAP.
KIPRLIST KIPRCOLLECT(int KB, int32_t Z0, int32_t Z1, int CAP) {
    KIPRLIST L;
    UMAS::LOCK("FTIM");
    {
        DOCFILES::CHAINWALK days(DOCFILES::KIND::INVOICES, true);
        // A negative from-day starts at 0, and the walk stops at the last day head that exists,
        // whatever Z1 says.
        for (int32_t N = std::max<int32_t>(Z0, 0); N <= Z1 && N < APODI::DAYHEADS; ++N)
            days.walk(N, [&](uint16_t, const uint8_t* p) {
                TIM0::RTIM r;
                ARP2::DOCFIELDS(p, r);
                // A document with AKNUM or AKPAIP set is left out of the rows, the count and the
                // totals.
                if (r.AKNUM != 0 || r.AKPAIP != 0) return true;
                BFK b = rowOf(r, KB);
                ++L.N;
                L.S1 += b.PI;
                L.S2 += b.AM;
                L.S3 += b.FP;
                L.rows.push_back(std::move(b));
                return true;
            });
        // Recorded inside the block, so the damaged files the walk met are taken before the walker
        // goes out of scope and the lock is released.
        L.FAULTS.add(days);
    }
    UMAS::UNLOC("FTIM");
    std::vector<int64_t> keys;
    keys.reserve(L.rows.size());
    // The key orders by day first and number second. "150305" with number 123 gives (15 + 31 x 3 +
    // 372 x 105) x 100000 + 123 = 3916800123. A number that is not all digits counts as 0 and
    // sorts first in its day.
    for (const BFK& b : L.rows) keys.push_back(ARP2::HVAL(b.HM, ARP2::DOCNUMBER(b.TM)));
    // When the list is cut, WHOLE receives every row in sorted order before the rows are dropped.
    L.CUT = ARP2::SORTWITHIN(L.rows, keys, CAP, [](const BFK& b) { return b.HM; }, 0, &L.WHOLE);
    return L;
}

void KIPRPRINT(const KIPRLIST& L, int KB, const std::string& HS1, const std::string& HS2) {
    ARP2::PRINTOUT p;
    // Euros print with two decimals; any other unit setting prints whole numbers.
    const int dec = UMAS::TIMEUR == 0 ? 2 : 0;
    const std::string rule = "+==========================+========+======+===========+===========+===========+";
    // PAGES gives at least one, so an empty list still prints its header and totals.
    for (int page = 1; page <= ARP2::PAGES(L.CC()); ++page) {
        p.tab(31);
        p.line(PLAT::gr(KB == 5 ? "ΔΑΠΑΝΕΣ ΠΕΡΙΟΔΟΥ" : "ΚΙΝΗΣΕΙΣ ΠΕΡΙΟΔΟΥ"));
        p.tab(25);
        p.text(PLAT::gr("ΑΠΟ ") + HS1 + PLAT::gr(" ΕΩΣ ") + HS2);
        p.tab(72);
        p.text(PLAT::gr("σελ. ") + std::to_string(page));
        PRNS::LFE(p.F, 1);
        p.mode(5);
        p.line(rule);
        p.line(PLAT::gr(KB == 5 ? "|     Ε Π Ω Ν Υ Μ Ι Α      | ΗΜ/ΝΙΑ |ΤΙΜΟΛ.| ΕΠΑΓΓ.ΔΑΠ.| ΕΞΟΔΑ ΤΕΛ.|  ΔΙΑΦΟΡΑ  |"
                                : "|     Ε Π Ω Ν Υ Μ Ι Α      | ΗΜ/ΝΙΑ |ΤΙΜΟΛ.|   ΑΞΙΑ    |  ΑΜΟΙΒΗ   |   Φ.Π.Α.  |"));
        p.line(rule);
        // Page p holds rows 45(p-1)+1 to 45p; page 2 of a 100-row list prints rows 46 to 90.
        for (int i = 45 * (page - 1) + 1; i <= std::min(45 * page, L.CC()); ++i) {
            const BFK& b = L.rows[size_t(i - 1)];
            // The stored 26-character name is cut to 25 here to fit the printed column.
            p.line("| " + padTo(UMAS::cut(b.EA, 25), 25) + "| " + b.HM + " |" + b.TM + "|" + NUM(b.PI, 10, dec) + " |" +
                   NUM(b.AM, 10, dec) + " |" + NUM(b.FP, 10, dec) + " |");
        }
        p.line(rule);
        // The count and the totals go only under the last page, and they count every document,
        // including any the cut left out.
        if (page == ARP2::PAGES(L.CC())) {
            p.text(PLAT::gr("| ΤΙΜΟΛΟΓΙΑ : "));
            p.mode(4);
            p.text(ARP2::COUNT(L.N, 4));
            p.mode(5);
            p.tab(35);
            p.text(PLAT::gr("ΣΥΝΟΛΑ: |"));
            for (double x : {L.S1, L.S2, L.S3}) {
                p.mode(4);
                p.text(NUM(x, 10, dec));
                p.mode(5);
                p.text(" |");
            }
            p.line();
            p.line("+==========================================+===========+===========+===========+");
            ARP2::PRINTCUT(L.CUT, p);
            ARP2::PRINTINCOMPLETE(L.FAULTS, p);
        }
        p.mode(11);
    }
    p.finish();
}

// Writes four lines per row, each ended by CRLF, then a blank line. The first three lines carry,
// on the three accounts of the table, the value minus fee minus VAT, the fee and the VAT; the
// fourth carries the whole value on account 30.00.00.000. The three parts add up to PI. Amounts
// always carry two decimals, whatever the display unit.
bool JOURNAL(const KIPRLIST& L, std::string& out, int& BAD) {
    out.clear();
    const std::string accounts[3] = {PLAT::gr("73.00.00.100           ΕΣΟΔΑ ΓΙΑ ΛΟΓΑΡΙΑΣΜΟ ΤΡΙΤΩΝ   "),
                                     PLAT::gr("73.00.00.023           ΕΣΟΔΑ ΜΕ ΦΠΑ                  "),
                                     PLAT::gr("54.00.73.023           ΕΣΟΔΑ ΜΕ ΦΠΑ                  ")};
    const std::vector<BFK>& rows = L.every();
    for (size_t i = 0; i < rows.size(); ++i) {
        const BFK& b = rows[i];
        const std::string prefix = ARP2::SLASHED(b.HM) + "   1" + RIJU(UMAS::CUTLEADSPACES(b.TM), 9) +
                                   PLAT::gr("  6   1   ΤΠΥ ") + UMAS::LEJU(b.EA, 37);
        const double amounts[3] = {b.PI - b.AM - b.FP, b.AM, b.FP};
        for (int k = 0; k < 3; ++k) {
            const std::string a = NUM(amounts[k], 10, 2);
            // NUM widens a number that needs more than its width, so the length is checked here.
            // The first row whose amount overflows its field stops the export with false and its
            // 1-based position in BAD, and out then holds only the rows before it.
            if (a.size() > 24) {
                BAD = int(i) + 1;
                return false;
            }
            out += prefix + accounts[k] + RIJU(a, 24) + "\r\n";
        }
        const std::string a = NUM(b.PI, 10, 2);
        if (a.size() > 12) {
            BAD = int(i) + 1;
            return false;
        }
        out += prefix + "30.00.00.000           " + UMAS::LEJU(UMAS::CUTLEADSPACES(b.EA), 30) + RIJU(a, 12) + "\r\n";
        out += "\r\n";
    }
    return true;
}

// Asks on mask 63 whether to write the accounting file. On Yes, the whole text replaces
// C:\LOGIS.TXT in one atomic write; if an amount does not fit, its row is reported and nothing is
// written. The question's screen is restored either way, and the result says whether the file was
// written.
bool KEFALAIO(const KIPRLIST& L) {
    SCR::CALLM(63, true);
    SCR::PRINT(3, 23, PLAT::gr(" ΑΡΧΕΙΟ ΛΟΓΙΣΤΙΚΗΣ"));
    const bool yes = PRNS::YES(30, 23);
    bool written = false;
    if (yes) {
        std::string out;
        int bad = 0;
        if (JOURNAL(L, out, bad)) {
            PLAT::writeWholeAtomic("C:\\LOGIS.TXT", out);
            written = true;  // every invoice of the period, also those a cut list leaves out
        } else {
            PRNS::REPORT(PLAT::gr("ΠΟΣΟ ΠΟΥ ΔΕΝ ΧΩΡΑΕΙ ΣΤΟ ΑΡΧΕΙΟ, ΓΡΑΜΜΗ ") + std::to_string(bad) +
                         PLAT::gr(": ΔΕΝ ΓΡΑΦΤΗΚΕ"));
        }
    }
    SCR::RECALL();
    return written;
}

// With KB 5 the screen headings change to the expense columns before the list mask opens. Each
// round reads a period, collects it and tells any damaged files. It then shows either an empty
// list or the list with its totals until Esc, after which a new period is read. Esc in the period
// entry leaves.
void KIPR(uint8_t KB) {
    ARP2::TODAY();
    if (KB == 5) {
        SCR::PRINT(5, 1, PLAT::gr("ΔΑΠΑΝΕΣ "));
        SCR::PRINT(52, 6, PLAT::gr("ΕΠΑΓ.ΔΑΠ."));
        SCR::PRINT(62, 6, PLAT::gr("ΕΞΟΔΑ ΤΕΛ"));
        SCR::PRINT(72, 6, PLAT::gr("ΔΙΑΦΟΡΑ"));
    }
    SCR::CALLM(2, true);
    ARP2::PERIOD P;
    KIPRLIST L;
    int II = 0;
    // Draws 12 rows, starting after row T, on screen rows 8 to 19; each row is blanked first, so
    // rows past the end stay empty.
    auto BOX = [&](int T) {
        for (int i = 1; i <= 12; ++i) {
            const int y = 7 + i;
            ARP2::BLANKROW(y);
            if (T + i > L.CC()) continue;
            const BFK& b = L.rows[size_t(T + i - 1)];
            SCR::PRINT(3, y, b.EA);
            SCR::PRINT(31, y, b.HM);
            SCR::PRINT(38, y, ARP2::WEEKDAY(b.HM));
            SCR::PRINT(41, y, b.TM);
            SCR::PRINT(52, y, UMAS::cut(AMT(b.PI, 9, 9), 9));
            SCR::PRINT(62, y, UMAS::cut(AMT(b.AM, 9, 9), 9));
            SCR::PRINT(72, y, UMAS::cut(AMT(b.FP, 7, 7), 9));
        }
    };
    // the count and each total whole and apart, however many digits they take
    auto totals = [&](bool show) {
        SCR::PRINT(14, 21, std::string(26, ' '));
        if (!show) {
            ARP2::TOTALSROW(21, 40, PLAT::gr("ΣΥΝΟΛΑ:"), {});
            return;
        }
        ARP2::TOTALSROW(21, 40, PLAT::gr("ΣΥΝΟΛΑ:"),
                        {{52, 9, AMT(L.S1, 9, 9)}, {62, 9, AMT(L.S2, 9, 9)}, {72, 7, AMT(L.S3, 7, 7)}}, 28);
        ARP2::COUNTCELL(24, 21, 3, L.N);
    };
    for (;;) {
        int KK = 0;
        ARP2::PERIODIN(P, 35, 3, 35, 4, false, KK);
        if (KK == 3) break;
        // The list is rebuilt for each period and II is reset, so the view starts at the first
        // row.
        L = KIPRCOLLECT(KB, UMAS::HMVAL(P.H1), UMAS::HMVAL(P.H2));
        II = 0;
        DOCFILES::TELLFAULTS(L.FAULTS);
        if (L.CC() == 0) {
            BOX(0);
            totals(false);
            // a collection that met a damaged file has told it: nothing found is not the answer
            if (L.FAULTS.empty()) ARP2::UNTILESC(50);
            continue;
        }
        // Both objects live for the key loop below: their notices stand while the list is shown
        // and are taken away when the round ends.
        const ARP2::INCOMPLETE mark(L.FAULTS);
        const ARP2::CUTNOTE cut(L.CUT, 22);
        ARP2::LEGEND();
        totals(true);
        BOX(II);
        for (;;) {
            PLAT::KeyEvent k;
            const ARP2::LK what = ARP2::LISTKEY(II, L.CC(), 12, k);
            if (what == ARP2::LK::ESC) break;
            if (what == ARP2::LK::MOVED) BOX(II);
            if (what == ARP2::LK::PRINT && ARP2::ASKPRINT()) KIPRPRINT(L, KB, P.HS1, P.HS2);
            // Shift-F2 exports the journal of this list; its result is not used here.
            if (what == ARP2::LK::OTHER && k.extended() && k.scan == PLAT::SC::SF2) KEFALAIO(L);
        }
    }
    SCR::RECALL();
    SCR::RECALL();
}

}  // namespace ARP1
