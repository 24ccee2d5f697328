// The customer ledger card: the balance before the from-date, the invoices, credit notes and
// receipts of a date range with a running balance; the card on screen and its printout.
#include <cmath>
#include <limits>

#include "common/umas.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "platform/codepage.h"
#include "reports/arp2.h"

namespace ARP2 {

using UMAS::padTo;

// Reads the text as DDMMYY after padding it to six characters, with each field floored at 0, and
// returns the calendar day before it in the same form through TWO. From the 2nd of a month on,
// only the day drops: 150698 gives 140698.
std::string DAYBEFORE(const std::string& H1) {
    const std::string h = padTo(H1, 6);
    int d = std::max(0, std::atoi(h.substr(0, 2).c_str()));
    int m = std::max(0, std::atoi(h.substr(2, 2).c_str()));
    int y = std::max(0, std::atoi(h.substr(4, 2).c_str()));
    if (d > 1) {
        --d;
    } else if (m == 3) {
        // The first of March goes back to the end of February, which is the 29th when the
        // two-digit year divides by 4: 010396 gives 290296, and 010398 gives 280298.
        d = y % 4 == 0 ? 29 : 28;
        m = 2;
    } else if (m == 5 || m == 7 || m == 10 || m == 12) {
        // These months follow a 30-day month: 010598 gives 300498.
        d = 30;
        --m;
    } else if (m == 1) {
        // The first of January goes back to 31 December of the year before, and year 00 wraps to
        // 99: 010100 gives 311299.
        d = 31;
        m = 12;
        y = y == 0 ? 99 : y - 1;
    } else {
        // The remaining months follow a 31-day month: 010298 gives 310198, and 010998 gives
        // 310898.
        d = 31;
        --m;
    }
    return TWO(d) + TWO(m) + TWO(y);
}

namespace {

// The number a row carries for its place within its day.
int64_t rowNumber(const std::string& AI) {
    // Reads the five characters at pos through UMAS::EVAL and rounds them; a text shorter than pos
    // gives an empty part.
    auto at = [&](size_t pos) {
        const std::string part = AI.size() > pos ? AI.substr(pos, 5) : "";
        // five characters hold at most 99999, unless a receipt's reason has an exponent there
        const double n = TIM0::ROUND(UMAS::EVAL(part));
        // A result of magnitude up to 99999 is kept with its sign, so -3 stays -3, while 200000
        // and -200000 both become 99999.
        return std::abs(n) <= 99999 ? int64_t(n) : int64_t(99999);
    };
    // A row whose text holds ΤΙΜΟ takes its number from position 11, and one holding Κ.Ε.Δ. takes
    // it from position 16. Rows with neither, credit-note rows included, all get 99999.
    if (AI.find(PLAT::gr("ΤΙΜΟ")) != std::string::npos) return at(11);
    if (AI.find(PLAT::gr("Κ.Ε.Δ.")) != std::string::npos) return at(16);
    return 99999;
}

// One pass over the invoice or credit-note chain of customer PR.
void documents(KARPCARD& C, DOCFILES::KIND kind, uint16_t PR, const std::string& EA, const std::string& AF,
               int32_t Z0, int32_t Z1) {
    // Credit notes enter with a negative sign, so they lower both the debit total and the running
    // balance.
    const bool credit = kind == DOCFILES::KIND::CREDITS;
    // a company that never held credit notes has no credit-note files, and nothing is missing
    DOCFILES::CHAINWALK chains(kind, false);
    chains.walk(PR, [&](uint16_t, const uint8_t* b) {
        TIM0::RTIM r;
        DOCFIELDS(b, r);
        // Records with a nonzero AKNUM or AKPAIP are passed over, as are records whose name and
        // tax number do not match the customer.
        if (r.AKNUM != 0 || r.AKPAIP != 0 || !SAMECUSTOMER(r.EA, r.AF, EA, AF)) return true;
        const int32_t z = UMAS::HMVAL(r.HM);
        // Undated records (a day value of 0 or less) and records after the to-date never count.
        // Records before the from-date still count, but only into the balance row.
        if (z <= 0 || z > Z1) return true;
        const double total = DISPLAY(AMOUNTS(r).value, r.HM) * (credit ? -1 : 1);
        // SX takes every counted document, before the range and within it, so SX − SP on the
        // screen and the printout is the closing balance.
        C.SX += total;
        if (z < Z0) {
            // rows[0] is the balance row, which KARPSEARCH pushes before any pass runs. Earlier
            // documents only raise its debit.
            C.rows[0].XR += total;
        } else {
            ++C.LM;
            // A document row carries its amount as debit, with zero credit; the running balance is
            // filled in after the sort.
            C.rows.push_back(KINK{r.HM, r.KD, PLAT::gr(credit ? " ΠΙΣΤΩΤΙΚΟ " : " ΤΙΜΟΛΟΓΙΟ ") + r.TM, total, 0, 0});
        }
        return true;
    });
    // The damaged files met are kept with the card, so that the screen and the printout can mark
    // it incomplete.
    C.FAULTS.add(chains);
}

// The pass over the receipt chain of customer PR, under "FAPO".
void receipts(KARPCARD& C, uint16_t PR, const std::string& EA, const std::string& AF, int32_t Z0, int32_t Z1) {
    // FAPO is held for the whole walk. The inner block destroys the walker before the lock is
    // released.
    UMAS::LOCK("FAPO");
    {
        DOCFILES::CHAINWALK chains(DOCFILES::KIND::RECEIPTS, false);
        chains.walk(PR, [&](uint16_t, const uint8_t* b) {
            const APOD0::TRECAP a = APOD0::TRECAP::decode(b);
            if (!SAMECUSTOMER(a.EA, a.AF, EA, AF)) return true;
            const int32_t z = UMAS::HMVAL(a.HM);
            if (z <= 0 || z > Z1) return true;
            const double amount = DISPLAY(DOCUNIT(a.PS, a.HM), a.HM);
            // SP takes every counted receipt, including those before the from-date.
            C.SP += amount;
            if (z < Z0) {
                // Earlier receipts only raise the credit of the balance row.
                C.rows[0].PI += amount;
            } else {
                ++C.LL;
                // A negative amount gets the ΑΠ.ΠΛ. prefix. The text is then cut to 22 characters,
                // the width of the reason column on screen and on paper.
                const std::string AI = PLAT::gr(amount >= 0 ? "ΑΠ. " : "ΑΠ.ΠΛ. ") + std::to_string(a.KV) + " " + a.AI;
                C.rows.push_back(KINK{a.HM, a.KD, UMAS::cut(AI, 22), 0, amount, 0});
            }
            return true;
        });
        C.FAULTS.add(chains);
    }
    UMAS::UNLOC("FAPO");
}

}  // namespace

KARPCARD KARPSEARCH(uint16_t PR, const std::string& EA, const std::string& AF, const std::string& H1,
                    const std::string& H2, int CAP) {
    KARPCARD C;
    C.rows.reserve(64);
    // Both dates become day values; documents are kept when their value is at most Z1, and listed
    // when it is at least Z0.
    const int32_t Z0 = UMAS::HMVAL(H1), Z1 = UMAS::HMVAL(H2);
    const std::string bd = DAYBEFORE(H1);
    // The opening-balance row is dated the day before H1, so 010398 gives a row dated 280298 with
    // the text ΥΠΟΛΟΙΠΟ ΕΩΣ and that date. Its amounts start at zero and are raised by the passes.
    C.rows.push_back(KINK{bd, "", PLAT::gr("ΥΠΟΛΟΙΠΟ ΕΩΣ ") + SLASHED(bd), 0, 0, 0});
    // FTIM covers both document passes and is released before the receipt pass takes FAPO, so the
    // two locks are never held together.
    UMAS::LOCK("FTIM");
    documents(C, DOCFILES::KIND::INVOICES, PR, EA, AF, Z0, Z1);
    documents(C, DOCFILES::KIND::CREDITS, PR, EA, AF, Z0, Z1);
    UMAS::UNLOC("FTIM");
    receipts(C, PR, EA, AF, Z0, Z1);
    std::vector<int64_t> keys;
    keys.reserve(C.rows.size());
    // Each row sorts by its date combined with the number rowNumber reads from its text.
    for (const KINK& k : C.rows) keys.push_back(HVAL(k.HM, rowNumber(k.AI)));
    // the card holds the documents of its first whole days, the balance row first: their running
    // balances are whole (a card held within its rows keeps its balance row whatever year its date
    // falls in); its cut counts documents, not the balance row
    if (int(C.rows.size()) > CAP) keys[0] = std::numeric_limits<int64_t>::min();
    C.CUT = SORTWITHIN(C.rows, keys, CAP, [](const KINK& k) { return k.HM; }, 1);
    double yp = 0;
    // The running balance accumulates debit minus credit in sorted order, starting with the
    // balance row. For example, a balance row with 100 debit and 30 credit shows 70, a 50 invoice
    // then shows 120, and a 40 receipt then shows 80.
    for (KINK& k : C.rows) {
        yp += k.XR - k.PI;
        k.YP = yp;
    }
    return C;
}

void KARPPRINT(const KARPCARD& C, const std::string& H1, const std::string& H2) {
    PRINTOUT p;
    p.line();
    // Switch 0 prints two decimals; any other value prints whole amounts.
    const bool euros = UMAS::TIMEUR == 0;
    const int dec = euros ? 2 : 0;
    const int N = C.N();
    const std::string rule = "+==========+========+=======================+===========+===========+==========+";
    // Pages hold 45 rows, and a form feed (12) goes before every page after the first.
    for (int page = 1; page <= PAGES(N); ++page) {
        if (page > 1) p.F.put(12);
        p.line(UMAS::CENTE(PLAT::gr("ΚΑΡΤΕΛΛΑ ΠΕΛΑΤΗ"), 80));
        p.line("       " + UMAS::CENTE(PLAT::gr("Για την περίοδο από ") + SLASHED(H1) + PLAT::gr(" έως ") + SLASHED(H2), 66));
        p.mode(5);
        p.line("+" + std::string(78, '=') + "+");
        p.text(PLAT::gr("|ΟΝΟΜΑΣΙΑ: "));
        p.mode(4);
        p.text(APODI::EA);
        p.mode(5);
        p.line(PLAT::gr("    Α.Φ.Μ.: ") + UMAS::LEJU(APODI::AF, 10) + "                |");
        p.line(PLAT::gr("|ΔΙΕΥ/ΣΗ : ") + UMAS::LEJU(APODI::DI, 25) + PLAT::gr(" ΠΟΛΗ: ") + UMAS::LEJU(APODI::PO, 15) +
               PLAT::gr(" ΤΗΛ.: ") + UMAS::LEJU(APODI::TH[1], 13) + " |");
        p.line(rule);
        p.line(PLAT::gr("|  ΗΜ/ΝΙΑ  |  Δ/ΣΗ  |       ΑΙΤΙΟΛΟΓΙΑ      |  ΧΡΕΩΣΗ   |  ΠΙΣΤΩΣΗ  | ΥΠΟΛΟΙΠΟ |"));
        p.line(rule);
        // Rows are counted from 1, so page 2 prints rows 46 to 90.
        for (int i = 45 * (page - 1) + 1; i <= std::min(45 * page, N); ++i) {
            const KINK& r = C.rows[size_t(i - 1)];
            p.line("|" + padTo(r.HM, 6) + " " + WEEKDAY(r.HM) + " | " + padTo(UMAS::cut(r.KD, 7), 7) + "| " +
                   UMAS::LEJU(r.AI, 22) + "|" + NUM(r.XR, 10, dec) + " |" + NUM(r.PI, 10, dec) + " |" +
                   NUM(r.YP, 9, dec) + " |");
        }
        p.line(rule);
    }
    p.text(PLAT::gr("|  ΤΙΜΟΛΟΓΙΑ: "));
    p.mode(4);
    p.text(COUNT(C.LM - 1, 4));
    p.mode(5);
    p.text(PLAT::gr("   ΑΠΟΔΕΙΞΕΙΣ: "));
    p.mode(4);
    p.text(COUNT(C.LL, 4));
    p.mode(5);
    p.text("     |");
    // The balance total is 11 wide in euros and 9 otherwise; the debit and credit totals are
    // always 10 wide.
    const int w[3] = {10, 10, euros ? 11 : 9};
    // The third total is the closing balance: all debits minus all credits.
    const double t[3] = {C.SX, C.SP, C.SX - C.SP};
    for (int i = 0; i < 3; ++i) {
        p.mode(4);
        p.text(NUM(t[i], w[i], dec));
        p.mode(5);
        p.text(" |");
    }
    p.line();
    p.line("+===========================================+===========+===========+==========+");
    // The note on the cut list and the note on damaged files come after the totals frame.
    PRINTCUT(C.CUT, p);
    PRINTINCOMPLETE(C.FAULTS, p);
    p.mode(11);
    p.finish();
}

void KARP() {
    TODAY();
    std::string H1 = TODAYTEXT(), H2 = H1;
    // The customer fields are emptied so that the header starts blank; PR is left as it was.
    CLEARCUSTOMER();
    SCR::CALLM(2, true);
    KARPCARD C;
    C.rows.reserve(64);
    int II = 0;
    const HEADER head{11, 58, 15, 58, 10, 42, 57};
    auto BX0 = [&] { head.show(); };
    auto BX1 = [&](int from) {
        const int N = C.N();
        for (int i = 1; i <= 12; ++i) {
            const int y = 9 + i;
            SCR::PRINT(3, y, std::string(9, ' '));
            SCR::PRINT(14, y, std::string(10, ' '));
            SCR::PRINT(25, y, std::string(22, ' '));
            for (int x : {48, 59, 70}) SCR::PRINT(x, y, std::string(10, ' '));
            if (from + i > N) continue;
            const KINK& r = C.rows[size_t(from + i - 1)];
            SCR::PRINT(3, y, padTo(r.HM, 6));
            SCR::PRINT(10, y, WEEKDAY(r.HM));
            SCR::PRINT(14, y, UMAS::cut(r.KD, 10));
            SCR::PRINT(25, y, UMAS::cut(r.AI, 22));
            SCR::PRINT(48, y, AMT(r.XR, 10, 10));
            SCR::PRINT(59, y, AMT(r.PI, 10, 10));
            SCR::PRINT(70, y, AMT(r.YP, 10, 10));
        }
    };
    for (;;) {
        // A false return from the customer prompt ends the report.
        if (!CURRENTPROMPT(13, APODI::BON, BX0)) break;
        int KK = 0;
        HMER(H1, H2, 27, 6, 49, 6, KK);
        // KK 3 leaves the report, and KK 1 goes back to the customer prompt.
        if (KK == 3) break;
        if (KK == 1) continue;
        C = KARPSEARCH(APODI::PR, APODI::EA, APODI::AF, H1, H2);
        // A new search always starts its list at the top.
        II = 0;
        DOCFILES::TELLFAULTS(C.FAULTS);
        const INCOMPLETE mark(C.FAULTS);
        const CUTNOTE cut(C.CUT, 22);
        LEGEND();
        // the counts and each total whole and apart
        SCR::PRINT(10, 23, std::string(8, ' '));
        SCR::PRINT(30, 23, std::string(6, ' '));
        TOTALSROW(23, 38, PLAT::gr("ΣΥΝΟΛΑ:"),
                  {AMTCELL(48, C.SX, 10, 10), AMTCELL(59, C.SP, 10, 10), AMTCELL(70, C.SX - C.SP, 10, 10)}, 37);
        COUNTCELL(14, 23, 4, C.LM - 1);
        COUNTCELL(32, 23, 4, C.LL);
        BX1(II);
        for (;;) {
            PLAT::KeyEvent k;
            // LISTKEY moves II over the card 12 rows at a time. A move redraws the list, and the
            // print key prints only after confirmation.
            const LK what = LISTKEY(II, C.N(), 12, k);
            if (what == LK::ESC) break;
            if (what == LK::MOVED) BX1(II);
            if (what == LK::PRINT && ASKPRINT()) KARPPRINT(C, H1, H2);
        }
    }
    SCR::RECALL();
    SCR::RECALL();
}

}  // namespace ARP2
