// One customer's invoices in a date range: the search over the customer's invoice chain, the list
// and its printout.
#include "common/umas.h"
#include "customers/pelat.h"
#include "invoicing/apodi.h"
#include "platform/codepage.h"
#include "reports/arp2.h"

namespace ARP2 {

using UMAS::padTo;

TIMPLIST TIMPSEARCH(uint16_t PR, const std::string& EA, const std::string& AF, int32_t Z0, int32_t Z1, int CAP) {
    TIMPLIST L;
    UMAS::LOCK("FTIM");
    {
        DOCFILES::CHAINWALK chains(DOCFILES::KIND::INVOICES, false);
        chains.walk(PR, [&](uint16_t, const uint8_t* b) {
            TIM0::RTIM r;
            DOCFIELDS(b, r);
            // Records with a nonzero AKNUM or AKPAIP are passed over, as are records of another
            // name and tax number.
            if (r.AKNUM != 0 || r.AKPAIP != 0 || !SAMECUSTOMER(r.EA, r.AF, EA, AF)) return true;
            const int32_t z = UMAS::HMVAL(r.HM);
            // Only invoices whose day value lies within Z0..Z1, both ends included, are taken, and
            // there is no balance row.
            if (z < Z0 || z > Z1) return true;
            const FEEVAT a = AMOUNTS(r);
            // The row holds the value, fee and VAT, each shown in the currency for its date.
            KINT k{r.HM, r.TM, r.KD, DISPLAY(a.value, r.HM), DISPLAY(a.fee, r.HM), DISPLAY(a.vat, r.HM)};
            // The count and the sums are taken before the sort, so they cover every matching
            // invoice, whatever SORTWITHIN keeps within CAP.
            ++L.N;
            L.SX += k.XR;
            L.SP += k.PI;
            L.SF += k.FP;
            L.rows.push_back(std::move(k));
            return true;
        });
        L.FAULTS.add(chains);
    }
    UMAS::UNLOC("FTIM");
    std::vector<int64_t> keys;
    keys.reserve(L.rows.size());
    // Rows sort by date, then by the number read from the invoice number text.
    for (const KINT& k : L.rows) keys.push_back(HVAL(k.HM, DOCNUMBER(k.TM)));
    L.CUT = SORTWITHIN(L.rows, keys, CAP, [](const KINT& k) { return k.HM; });
    return L;
}

void TIMPPRINT(const TIMPLIST& L) {
    PRINTOUT p;
    // Switch 0 prints two decimals; any other value prints whole amounts.
    const int dec = UMAS::TIMEUR == 0 ? 2 : 0;
    const std::string rule80 = "+" + std::string(78, '=') + "+";
    const std::string rule = "+===========+========+=========+===========+===========+===========+===========+";
    // Pages hold 45 rows, and a form feed (12) goes before every page after the first.
    for (int page = 1; page <= PAGES(L.LM()); ++page) {
        if (page > 1) p.F.put(12);
        p.tab(31);
        p.text(PLAT::gr("ΤΙΜΟΛΟΓΙΑ ΠΕΛΑΤΗ"));
        p.tab(72);
        p.text(PLAT::gr("σελ. ") + std::to_string(page));
        p.line();
        p.mode(5);
        p.line(rule80);
        p.text(PLAT::gr("|ΟΝΟΜΑΣΙΑ: "));
        p.mode(4);
        p.text(APODI::EA);
        p.mode(5);
        p.text(PLAT::gr("    Α.Φ.Μ.: ") + APODI::AF);
        // The tab to column 79 closes the frame in the same place, whatever the length of the name
        // and tax number.
        p.tab(79);
        p.line("|");
        p.text(PLAT::gr("|ΔΙΕΥ/ΣΗ : ") + UMAS::cut(APODI::DI, 25) + PLAT::gr(" ΠΟΛΗ: ") + UMAS::cut(APODI::PO, 15) +
               PLAT::gr(" ΤΗΛ.: ") + APODI::TH[1]);
        p.tab(79);
        p.line("|");
        p.line(rule);
        p.line(PLAT::gr("|  ΗΜ/ΝΙΑ   | ΔΙΑ/ΣΗ |ΤΙΜΟΛΟΓΙΟ|   ΑΞΙΑ    |  ΑΜΟΙΒΗ   |   Φ.Π.Α.  |   ΣΥΝΟΛΟ  |"));
        p.line(rule);
        for (int i = 45 * (page - 1) + 1; i <= std::min(45 * page, L.LM()); ++i) {
            const KINT& r = L.rows[size_t(i - 1)];
            p.text("| " + padTo(r.HM, 6) + " " + WEEKDAY(r.HM) + " | " + padTo(UMAS::cut(r.KD, 7), 7) + "| " + r.TM);
            p.tab(31);
            p.text("|");
            // The four amounts are the value, the fee, the VAT, and the fee plus VAT as the last
            // column.
            for (double x : {r.XR, r.PI, r.FP, r.PI + r.FP}) p.text(NUM(x, 10, dec) + " |");
            p.line();
        }
        p.line(rule);
    }
    p.text(PLAT::gr("| ΤΙΜΟΛΟΓΙΑ : "));
    p.mode(4);
    p.text(COUNT(L.N, 4));
    p.mode(5);
    p.tab(23);
    p.text(PLAT::gr("ΣΥΝΟΛΑ: |"));
    // The totals follow the same order, and the last one is again fee plus VAT.
    for (double x : {L.SX, L.SP, L.SF, L.SP + L.SF}) {
        p.mode(4);
        p.text(NUM(x, 10, dec));
        p.mode(5);
        p.text(" |");
    }
    p.line();
    p.line("+==============================+===========+===========+===========+===========+");
    // The note on the cut list and the note on damaged files come after the totals frame.
    PRINTCUT(L.CUT, p);
    PRINTINCOMPLETE(L.FAULTS, p);
    p.mode(11);
    p.finish();
}

namespace {

// The characters of the customer name of the one-customer reports.
SCR::SOC nameChars() {
    // Collects every byte value from 0 to 255 that APODI::SAB accepts, as the characters the name
    // prompt allows.
    SCR::SOC s;
    for (int c = 0; c < 256; ++c)
        if (APODI::SAB(uint8_t(c))) s.set(size_t(c));
    return s;
}

}  // namespace

// Pads the shared APODI fields in place to fixed widths, so the padded values remain in them after
// the call. Each field is then printed at its own column on rows 3 to 5.
void HEADER::show() const {
    APODI::ON = padTo(APODI::ON, 31);
    APODI::EG = padTo(APODI::EG, 22);
    APODI::DI = padTo(APODI::DI, 30);
    APODI::AF = padTo(APODI::AF, 10);
    APODI::PO = padTo(APODI::PO, 20);
    APODI::TH[1] = padTo(APODI::TH[1], 13);
    APODI::TH[2] = padTo(APODI::TH[2], 13);
    SCR::PRINT(ON_X, 3, APODI::ON);
    SCR::PRINT(EG_X, 3, APODI::EG);
    SCR::PRINT(DI_X, 4, APODI::DI);
    SCR::PRINT(AF_X, 4, APODI::AF);
    SCR::PRINT(PO_X, 5, APODI::PO);
    SCR::PRINT(TH1_X, 5, APODI::TH[1]);
    SCR::PRINT(TH2_X, 5, APODI::TH[2]);
}

bool CURRENTPROMPT(int X, std::string& BON, const std::function<void()>& BX0) {
    // The static set is built on the first call only.
    static const SCR::SOC chars = nameChars();
    auto shown = [&] {
        SCR::PRINT(X, 2, padTo(APODI::EA, 30));
        BX0();
    };
    // A typed name is looked up through CHEP. NONE in PR means no customer, and the header is left
    // as it was.
    auto lookup = [&](const std::string& name) {
        APODI::EA = name;
        CHEP();
        if (APODI::PR == ARP0::NONE) return false;
        shown();
        return true;
    };
    // The picker path chooses a customer from the alphabetical list, reads its record through RUF,
    // and only then updates BON with the chosen name.
    auto pick = [&] {
        uint16_t pr = ARP0::NONE;
        PELAT::ALPHAPEL(APODI::EA, 0, pr, &ARP0::R0);
        if (pr == ARP0::NONE) return false;
        APODI::PR = pr;
        RUF();
        shown();
        BON = APODI::EA;
        return true;
    };
    return PROMPT(X, APODI::EA, BON, chars, lookup, pick);
}

// PR is not cleared here, only the text fields.
void CLEARCUSTOMER() {
    APODI::EA.clear();
    APODI::ON.clear();
    APODI::DI.clear();
    APODI::PO.clear();
    APODI::AF.clear();
    APODI::TH[1].clear();
    APODI::TH[2].clear();
    APODI::EG.clear();
}

void TIMP() {
    TODAY();
    std::string H1 = TODAYTEXT(), H2 = H1;
    CLEARCUSTOMER();
    std::string BON;  // the list's own confirmed name
    SCR::CALLM(2, true);
    TIMPLIST L;
    int II = 0;
    const HEADER head{13, 56, 17, 56, 12, 44, 58};
    auto BX0 = [&] { head.show(); };
    // Blanks the count cell and the totals row; it is used both for an empty result and before new
    // totals are written.
    auto blankRow23 = [] {
        SCR::PRINT(23, 23, std::string(5, ' '));
        TOTALSROW(23, 29, PLAT::gr("ΣΥΝΟΛΑ:"), {});
    };
    auto BX1 = [&](int from) {
        for (int i = 1; i <= 12; ++i) {
            const int y = 9 + i;
            SCR::PRINT(5, y, std::string(9, ' '));
            for (int x : {16, 27, 38, 49, 68}) SCR::PRINT(x, y, std::string(10, ' '));
            SCR::PRINT(60, y, std::string(7, ' '));
            if (from + i > L.LM()) continue;
            const KINT& r = L.rows[size_t(from + i - 1)];
            SCR::PRINT(5, y, padTo(r.HM, 6));
            SCR::PRINT(12, y, WEEKDAY(r.HM));
            SCR::PRINT(16, y, padTo(r.TM, 6));
            SCR::PRINT(27, y, padTo(r.KD, 10));
            SCR::PRINT(38, y, AMT(r.XR, 10, 9));
            SCR::PRINT(49, y, AMT(r.PI, 10, 9));
            SCR::PRINT(60, y, AMT(r.FP, 7, 7));
            SCR::PRINT(68, y, AMT(r.PI + r.FP, 10, 9));
        }
    };
    for (;;) {
        if (!CURRENTPROMPT(15, BON, BX0)) break;
        int KK = 0;
        HMER(H1, H2, 27, 6, 49, 6, KK);
        // KK 3 leaves the report, and KK 1 goes back to the customer prompt.
        if (KK == 3) break;
        if (KK == 1) continue;
        L = TIMPSEARCH(APODI::PR, APODI::EA, APODI::AF, UMAS::HMVAL(H1), UMAS::HMVAL(H2));
        II = 0;
        DOCFILES::TELLFAULTS(L.FAULTS);
        if (L.LM() == 0) {
            // With no rows, this call only blanks all 12 lines.
            BX1(0);
            blankRow23();
            // a search that met a damaged file has told it: nothing found is not the answer
            if (L.FAULTS.empty()) UNTILESC(NOTHINGFOUND);
            continue;
        }
        const INCOMPLETE mark(L.FAULTS);
        const CUTNOTE cut(L.CUT, 22);
        LEGEND();
        blankRow23();
        // the count and each total whole and apart
        TOTALSROW(23, 29, PLAT::gr("ΣΥΝΟΛΑ:"),
                  {AMTCELL(38, L.SX, 9, 9), AMTCELL(49, L.SP, 10, 9), AMTCELL(60, L.SF, 7, 7),
                   AMTCELL(68, L.SP + L.SF, 10, 9)},
                  29);
        // The count is L.N, every matching invoice, even when the list is cut.
        COUNTCELL(25, 23, 3, L.N);
        BX1(II);
        for (;;) {
            PLAT::KeyEvent k;
            const LK what = LISTKEY(II, L.LM(), 12, k);
            if (what == LK::ESC) break;
            if (what == LK::MOVED) BX1(II);
            if (what == LK::PRINT && ASKPRINT()) TIMPPRINT(L);
        }
    }
    SCR::RECALL();
    SCR::RECALL();
}

}  // namespace ARP2
