// The lists of the per-kind declarations menu: the declarations of one customer in a date range
// (DIAP) and the declarations of a date range by day (DIAH), their readers over the day and
// customer chains of the store, their sorts and their printouts on form 72.
#include <algorithm>

#include "customers/arp0.h"
#include "customers/pelat.h"
#include "declarations/dias.h"
#include "declarations/ek0.h"
#include "declarations/store.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/exchfiles.h"
#include "print/prns.h"
#include "screen/scr.h"

namespace DIAS {

// The opener of a picked row. open() calls it only when it is non-null, so setting it to nullptr
// makes choosing a row do nothing.
void (*OPENDISF)(const std::string& number, const std::string& EXT, int slot) = EK0::DISF;

namespace lists {

using UMAS::padTo;
using UMAS::cut;
// The last two decimal digits of n with a leading zero: 2024 gives "24", 7 gives "07".
std::string two(int n) { return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10); }

// Sets the date globals to the clock and makes both ends of the range today. On 5 March 2024, H1 =
// H2 = "050324" and B4 = "2024".
void today() {
    const PLAT::DateTime t = PLAT::now();
    E = uint16_t(t.year);
    M = uint16_t(t.month);
    H = uint16_t(t.day);
    D = uint16_t(PLAT::weekday(t.year, t.month, t.day));
    H1 = two(H) + two(M) + two(E % 100);
    H2 = H1;
    B4 = std::to_string(E);
}

// The weekday name of a row's date DDMMYY; a day above 28 is first clamped to its month and
// written back. Two blanks for a date that is not one.
std::string weekdayOf(std::string& hm) {
    // Anything but six leading digits has no weekday, so stoi below only ever sees digits.
    if (hm.size() < 6 || hm.substr(0, 6).find_first_not_of("0123456789") != std::string::npos) return "  ";
    uint16_t d = uint16_t(std::stoi(hm.substr(0, 2))), m = uint16_t(std::stoi(hm.substr(2, 2)));
    const int yy = std::stoi(hm.substr(4, 2));
    // Two-digit years 90..99 are read as 19yy and 00..89 as 20yy: "95" gives 1995, "07" gives
    // 2007.
    uint16_t y = uint16_t((yy >= 90 ? 1900 : 2000) + yy);
    if (d < 1 || d > 31 || m < 1 || m > 12) return "  ";
    if (d > 28) {
        ELM(y, m, d);
        // The clamped day goes back into the row, and the callers print r.HM after this call, so
        // the screen shows the corrected date.
        hm.replace(0, 2, two(d));
    }
    // Checked after the clamp, so only a day the clamp could not mend returns blanks.
    if (!PLAT::validDate(y, m, d)) return "  ";
    return UMAS::WE[size_t(PLAT::weekday(y, m, d))];
}

// DDMMYY as DD/MM/YY.
std::string slashed(const std::string& hm) {
    // Padding to six first keeps the three substr calls in range for a short or empty date: ""
    // gives "  /  /  ".
    const std::string h = padTo(hm, 6);
    return h.substr(0, 2) + "/" + h.substr(2, 2) + "/" + h.substr(4, 2);
}

// Walks a chain of "DISH.DAT" or "DIPE.DAT" (open as f, recs records of 6 bytes) from its head;
// calls row with the position of every node whose HR is below 40000000 until it returns false.
// False when a link leaves the file, leads into the heads (records below `heads`, another key's
// chain) or the chain loops (a node met again is not listed again).
bool walk(const PLAT::File& f, int64_t recs, int64_t heads, int64_t head, const std::function<bool(int32_t)>& row) {
    STORE::Source src;
    src.size = recs * int64_t(STORE::RR1::SIZE);
    // The source's size is the whole-record part of the chain file; any trailing partial record is
    // left out of the walk.
    src.read = [&f](int64_t off, void* buf, size_t n) {
        f.readAt(off, buf, n);
        return true;
    };
    // A node at or above STORE::NONE is passed over with true, so it ends nothing; every other
    // node goes to row, whose false stops the walk.
    return STORE::walkNodes(src, heads, int32_t(head), [&](int32_t hr) { return hr >= STORE::NONE || row(hr); });
}

// Opens "DISM.DAT" for the list reader and the chain file; runs fn; closes both. Under "FDIA".
void underStore(const char* chainFile, const std::function<void(const PLAT::File&, int64_t)>& fn) {
    UMAS::LOCK("FDIA");
    // Reset on each call, so ALLGOOD reports only this reading. The callers and fn can then only
    // clear it.
    ALLGOOD = true;
    PLAT::File chains;
    // A file gone (told at the company choice) lists nothing, and the list tells its files damaged.
    if (FT.open(UMAS::PATH + "DISM.DAT", PLAT::File::READ, false) &&
        chains.open(UMAS::PATH + chainFile, PLAT::File::READ, false)) {
        MFSIZE = FT.size();
        // The record count drops a partial last record. fn runs only when both files opened.
        fn(chains, chains.size() / int64_t(STORE::RR1::SIZE));
    } else {
        ALLGOOD = false;
    }
    chains.close();
    FT.close();
    // Both files are closed before the lock is released, on either path.
    UMAS::UNLOC("FDIA");
}

// A blank DIAP row: fields of 6, 10 and 50 blanks, so BOX prints an unused row as blanks.
REC1 blankP() { return REC1{std::string(6, ' '), std::string(10, ' '), std::string(50, ' ')}; }
// A blank DIAH row, each field filled with blanks to the width BOX prints it at.
REC blankH() {
    REC r;
    r.EA = std::string(20, ' ');
    r.HM = std::string(6, ' ');
    r.KD = std::string(10, ' ');
    r.EM = std::string(30, ' ');
    r.TEL = std::string(20, ' ');
    return r;
}

void open(const std::string& KD, const std::string& EXT, int slot) {
    // The row's number passes through REMLCH and CUTLEADSPACES before it reaches the opener.
    if (OPENDISF) OPENDISF(UMAS::CUTLEADSPACES(UMAS::REMLCH(KD, ' ')), EXT, slot);
}

// Asks for the printout (mask 63, answer at column 30 of row 23).
bool askPrint() {
    // On a yes, mask 63 stays up: the callers print, then call RECALL themselves.
    SCR::CALLM(63, true);
    const bool yes = PRNS::YES(30, 23);
    if (!yes) SCR::RECALL();
    return yes;
}

}  // namespace lists

using namespace lists;

std::string KINDNAME(const std::string& EXT) {
    if (EXT == "IMP") return PLAT::gr("ΕΙΣΑΓΩΓΗΣ");
    if (EXT == "DFK") return PLAT::gr("Ε.Φ.Κ.");
    if (EXT == "EXP") return PLAT::gr("ΕΞΑΓΩΓΗΣ");
    if (EXT == "MET") return PLAT::gr("ΑΠΟΤΑΜΙΕΥΣΗΣ");
    if (EXT == "MTF") return PLAT::gr("ΜΕΤΑΦΟΡΤΩΣΗΣ");
    // Any other kind gives "", so a heading then carries only its common text.
    return "";
}

// ---- Readers and sorts ----------------------------------------------------------------------------

void SORTP(std::vector<REC1>& P, int CC) {
    // An exchange sort of the first CC rows by HMVAL of the date, earliest first. Rows past CC are
    // not touched, and rows with equal dates may change places.
    for (int i = 1; i <= CC - 1; ++i)
        for (int j = i + 1; j <= CC; ++j)
            if (UMAS::HMVAL(P[size_t(i - 1)].HM) > UMAS::HMVAL(P[size_t(j - 1)].HM))
                std::swap(P[size_t(i - 1)], P[size_t(j - 1)]);
}

void READP(std::vector<REC1>& P, int& CC, int PR, int32_t Z0, int32_t Z1, const std::string& EA,
           const std::string& EXT) {
    P.assign(ROWS_P, blankP());
    CC = 0;
    ALLGOOD = true;
    // no customer, or one without a head in the customer chains: nothing to read
    if (PR < 0 || PR >= STORE::CUST_HEADS) return;
    underStore("DIPE.DAT", [&](const PLAT::File& f, int64_t recs) {
        if (PR >= recs) {
            // the file ends before the customer's head: cut short, its declarations unreadable
            ALLGOOD = false;
            return;
        }
        // Each node's position goes to XND before RUFD fills row CC. The walk stops once ROWS_P
        // rows are counted.
        const bool sound = walk(f, recs, STORE::CUST_HEADS, PR, [&](int32_t hr) {
            XND = hr;
            ++CC;
            RUFD(P, Z0, Z1, EA, EXT, false, CC);
            return CC < ROWS_P;
        });
        if (!sound) ALLGOOD = false;
    });
    // Every row past the last one counted is blanked again, whatever the reading left there.
    for (size_t i = size_t(CC); i < P.size(); ++i) P[i] = blankP();
    // One row or none needs no sort.
    if (CC > 1) SORTP(P, CC);
}

void READH(std::vector<REC>& P, int& CC, int32_t Z0, int32_t Z1, const std::string& EXT, bool TEXTOUT,
           const std::function<bool(const REC&)>& keep, bool search) {
    // A search run fills with default-built rows; a list run fills with blank-padded rows that
    // print as blanks.
    const REC empty = search ? REC{} : blankH();
    P.assign(ROWS_H, empty);
    CC = 0;
    underStore("DISH.DAT", [&](const PLAT::File& f, int64_t recs) {
        // A file shorter than STORE::DAY_HEADS records has only recs day heads.
        const int64_t heads = std::min<int64_t>(recs, STORE::DAY_HEADS);
        // a file that ends before the heads of the range: cut short, those days unreadable
        if (Z0 <= Z1 && std::min<int64_t>(Z1, STORE::DAY_HEADS - 1) >= heads) ALLGOOD = false;
        // The days are read in order from Z0 (never below 0) and stop at the file's heads or once
        // the table is full.
        for (int64_t J = std::max<int64_t>(Z0, 0); J <= Z1 && J < heads && CC < ROWS_H; ++J) {
            const bool sound = walk(f, recs, STORE::DAY_HEADS, J, [&](int32_t hr) {
                XND = hr;
                const int row = ++CC;
                RUFD(P, 0, 0, "", EXT, TEXTOUT, CC);
                // keep is asked only when RUFD left CC at the row just counted. A row keep refuses
                // is blanked and uncounted, so the next node reuses the slot.
                if (CC == row && keep && !keep(P[size_t(row - 1)])) {
                    P[size_t(row - 1)] = empty;
                    --CC;
                }
                return CC < ROWS_H;
            });
            if (!sound) ALLGOOD = false;
        }
    });
    for (size_t i = size_t(CC); i < P.size(); ++i) P[i] = empty;
}

// An exchange sort of the first CC rows by byte order of the name, ascending; the display order is
// lost on the next read.
void NAMESORT(std::vector<REC>& P, int CC) {
    for (int i = 1; i <= CC - 1; ++i)
        for (int j = i + 1; j <= CC; ++j)
            if (P[size_t(i - 1)].EA.compare(P[size_t(j - 1)].EA) > 0) std::swap(P[size_t(i - 1)], P[size_t(j - 1)]);
}

// ---- Printouts --------------------------------------------------------------------------------

namespace {

// Pages of 45 rows each, rounded up: CC = 45 gives 1 page, 46 gives 2, and 0 gives none, so only
// the logo block is printed.
int pagesOf(int CC) { return CC / 45 + 1 - (CC % 45 == 0 ? 1 : 0); }

}  // namespace

void EKKP_P(const std::vector<REC1>& P, int CC, const std::string& EXT, const std::string& EA) {
    PRNS::PRNM PM = nullptr;
    PRNS::TABM TM = nullptr;
    PRNS::PFILE F;
    PRNS::SET_PE(UMAS::PE_LIST, PM, TM, F);
    PM(F, 1);
    PM(F, 4);
    PRNS::LOGO(F);
    PM(F, 5);
    F.writeln();
    const std::string rule = "+=====+============+============+==========================================+";
    // Every page repeats the heading (kind, H1..H2, page number, customer) and its own ruled
    // table.
    for (int page = 1; page <= pagesOf(CC); ++page) {
        PM(F, 4);
        F.writeln(PLAT::gr("    ΚΑΤΑΣΤΑΣΗ ΔΙΑΣΑΦΗΣΕΩΝ ") + KINDNAME(EXT) + PLAT::gr(" ΑΠΟ ") + slashed(H1) +
                  PLAT::gr(" ΕΩΣ ") + slashed(H2) + PLAT::gr("          σελ. ") + std::to_string(page));
        TM(F, 24);
        F.write(PLAT::gr("ΠΕΛΑΤΗΣ: ") + EA);
        PM(F, 5);
        F.writeln();
        F.writeln(rule);
        F.writeln(PLAT::gr("| Α/Α | ΗΜΕΡΟΜΗΝΙΑ | ΑΡΙΘ.Δ/ΣΗΣ |             ΠΕΡΙΓΡΑΦΗ ΕΙΔΟΥΣ             |"));
        F.writeln(rule);
        // Row numbers run on across pages. Page 2, for example, lists rows 46 to min(90, CC).
        for (int i = 45 * (page - 1) + 1; i <= std::min(45 * page, CC); ++i) {
            const REC1& r = P[size_t(i - 1)];
            // The number is cut of leading blanks and right-aligned in 10, and the description is
            // left-aligned in 40, matching the column widths of rule.
            F.writeln("|" + UMAS::RIJU(std::to_string(i), 4) + " |  " + slashed(r.HM) + "  | " +
                      UMAS::RIJU(UMAS::CUTLEADSPACES(r.KD), 10) + " | " + UMAS::LEJU(r.EM, 40) + " |");
        }
        F.writeln(rule);
        PM(F, 11);
    }
    F.close();
    UMAS::PRINTUSB();
}

void EKKP_H(const std::vector<REC>& P, int CC, const std::string& EXT) {
    PRNS::PRNM PM = nullptr;
    PRNS::TABM TM = nullptr;
    PRNS::PFILE F;
    PRNS::SET_PE(UMAS::PE_LIST, PM, TM, F);
    PM(F, 1);
    PM(F, 4);
    PRNS::LOGO(F);
    PM(F, 5);
    F.writeln();
    const std::string rule = "+=====+============+==========+================+================================+";
    // The same paging as EKKP_P. The range stands on its own heading line, and the table adds the
    // TEL column.
    for (int page = 1; page <= pagesOf(CC); ++page) {
        PM(F, 4);
        F.writeln(PLAT::gr("              ΚΑΤΑΣΤΑΣΗ ΔΙΑΣΑΦΗΣΕΩΝ ") + KINDNAME(EXT));
        F.write(PLAT::gr("                 ΑΠΟ ") + slashed(H1) + PLAT::gr(" ΕΩΣ ") + slashed(H2) +
                PLAT::gr("                   σελ. ") + std::to_string(page));
        PM(F, 5);
        PM(F, 2);
        F.writeln();
        F.writeln(rule);
        F.writeln(PLAT::gr("| Α/Α | ΗΜΕΡΟΜΗΝΙΑ | ΑΡ.Δ/ΣΗΣ |    ΤΕΛΩΝΕΙΟ    |        ΠΕΡΙΓΡΑΦΗ ΕΙΔΟΥΣ        |"));
        F.writeln(rule);
        for (int i = 45 * (page - 1) + 1; i <= std::min(45 * page, CC); ++i) {
            const REC& r = P[size_t(i - 1)];
            F.writeln("|" + UMAS::RIJU(std::to_string(i), 4) + " |  " + slashed(r.HM) + "  |" +
                      UMAS::RIJU(UMAS::CUTLEADSPACES(r.KD), 9) + " | " + UMAS::LEJU(r.TEL, 14) + " | " + UMAS::LEJU(r.EM, 30) +
                      " |");
        }
        F.writeln(rule);
        PM(F, 1);
        PM(F, 11);
    }
    F.close();
    UMAS::PRINTUSB();
}

// ---- Declarations by customer -------------------------------------------------------------------

namespace {

// The alphabet of the name field's Down step.
const std::string& stepAlphabet() {
    // Built once. The Down step of DIAP replaces a character of the name with the one that follows
    // it here.
    static const std::string AB = PLAT::gr(" ΑAΒBVΓGΔDΕEΖZΗΘΙIΚKCQΛLΜMΝNΞXΟOΠPΡRΣSΤTΥYΦFΧHΨΩJUW/-.&");
    return AB;
}

// Blank, "&", "-", ".", "/", the Latin letters and the Greek letters of both cases (accented ones
// are folded to plain capitals with the rest).
SCR::SOC nameChars() {
    // The characters the name field of DIAP accepts, handed to GINPUT.
    SCR::SOC s = SCR::soc(" &-./") | SCR::socRange('A', 'Z') | SCR::socRange('a', 'z') | SCR::socRange(128, 175) |
                 SCR::socGreekAccented();
    s.set(224);
    return s;
}

// A name starting with "&", "-", "." or "/" is refused. An empty name passes.
bool badFirst(const std::string& s) { return !s.empty() && std::string("&-./").find(s[0]) != std::string::npos; }

}  // namespace

namespace lists {

// The customer at or after name in the name order of the domestic index (buckets 0 to 49), else
// the last customer before it. False, with PR 65000, when there is none.
bool CHPL(const std::string& name, int& PR, ARP0::RR0& rec) {
    // PR is set before any return, so every false leaves it at ARP0::NONE.
    PR = ARP0::NONE;
    // An empty domestic set: mask 37 is shown for WAIT(2000), then removed.
    if (ARP0::EMPTY(0)) {
        SCR::CALLM(37, true);
        ARP0::WAIT(2000);
        SCR::RECALL();
        return false;
    }
    int damaged = 0;
    JOURNALS::FILEFAULT fault;
    const std::vector<ARP0::Listed> all = ARP0::listAll(0, &damaged, &fault);
    // TELLREAD handles the read fault and the damaged count. When it returns true, the lookup
    // gives up.
    if (ARP0::TELLREAD(0, fault, damaged)) return false;
    const ARP0::Listed* taken = nullptr;
    const ARP0::Listed* last = nullptr;
    // The first name at or after the search is taken, else the last one before it. With the names
    // ALPHA, BETA and GAMMA, "BRAVO" takes GAMMA and "ZETA" takes GAMMA as the last. Names outside
    // buckets 0..49 are skipped.
    for (const auto& c : all) {
        const int32_t b = ARP0::bucketOf(c.R.EA);
        if (b < 0 || b >= 50) continue;
        if (ARP0::compareNames(c.R.EA, name) >= 0) {
            taken = &c;
            break;
        }
        last = &c;
    }
    if (!taken) taken = last;
    if (!taken) return false;
    PR = taken->KV;
    rec = taken->R;
    return true;
}

}  // namespace lists

void DIAP(const std::string& EXT) {
    today();
    std::string EA, AF, DI, PO, TH, EP;
    int PR = ARP0::NONE;
    SCR::CALLM(17, true);
    SCR::CALLM(2, true);
    UMAS::FKEY({1, 4, 6, 7}, GM1);
    std::vector<REC1> P(ROWS_P, blankP());
    int CC = 0;
    const SCR::SOC SAB = nameChars();

    // Shows page p: rows 12p+1..12p+12 on screen rows 7..18, with the page number at column 74 of
    // row 19. weekdayOf runs before the date is printed so a clamped day shows.
    auto BOX = [&](int p) {
        SCR::PRINT(74, 19, UMAS::RIJU(std::to_string(p + 1), 2));
        for (int line = 0; line < 12; ++line) {
            const int i = 12 * p + line + 1;
            REC1& r = P[size_t(i - 1)];
            const int y = 7 + line;
            SCR::PRINT(2, y, UMAS::RIJU(std::to_string(i), 3));
            const std::string wd = weekdayOf(r.HM);
            SCR::PRINT(6, y, padTo(r.HM, 6));
            SCR::PRINT(13, y, wd);
            SCR::PRINT(17, y, padTo(r.KD, 10));
            SCR::PRINT(29, y, padTo(r.EM, 49));
        }
    };
    auto BX0 = [&] {
        SCR::PRINT(16, 2, padTo(EA, 30));
        SCR::PRINT(16, 3, padTo(DI, 30));
        SCR::PRINT(16, 4, padTo(PO, 20));
        SCR::PRINT(59, 2, padTo(EP, 18));
        SCR::PRINT(59, 3, padTo(AF, 10));
        SCR::PRINT(59, 4, padTo(TH, 13));
    };
    auto take = [&](int pr, const ARP0::RR0& r) {
        PR = pr;
        // EA is padded to 30 as GINPUT's text is below, so the unchanged test compares like with
        // like.
        EA = padTo(cut(r.EA, 30), 30);
        AF = cut(r.AF, 10);
        DI = cut(r.DI, 30);
        PO = cut(r.PO, 20);
        TH = cut(r.TH[0], 13);
        EP = cut(r.EP, 20);
        BX0();
    };
    auto lookup = [&](const std::string& name) {
        ARP0::RR0 r;
        int pr = ARP0::NONE;
        if (CHPL(name, pr, r)) take(pr, r);
        else PR = ARP0::NONE;
    };
    // The date range, the reading and the browsing; false when the screen closes.
    auto list = [&]() -> bool {
        for (;;) {
            int KK = 0;
            // The two range dates are edited. KK 1 returns to the name field (true) and KK 3
            // closes the screen (false).
            HMER(H1, H2, 21, 5, 56, 5, KK, true);
            if (KK == 1) return true;
            if (KK == 3) return false;
            P.assign(ROWS_P, blankP());
            // The table is blanked on screen while the store is read, then redrawn with the rows
            // read.
            BOX(0);
            READP(P, CC, PR, UMAS::HMVAL(H1), UMAS::HMVAL(H2), EA, EXT);
            BOX(0);
            if (!ALLGOOD) ERRORFILE();
            int LI = 0, CO = 0, SE = 0;
            for (;;) {
                int K = 0;
                UMAS::EPIL(0, 14, 1, 0, 7, 1, 80, 11, 0, 15, LI, CO, SE, K, 0);
                if (K == 0) {
                    // SE is the page and LI the line on it, so the row picked is 12*SE+LI. The
                    // page is redrawn after the declaration closes.
                    open(P[size_t(12 * SE + LI)].KD, EXT, 0);
                    BOX(SE);
                } else if (K == 3) {
                    return true;
                } else if (K == 4 || K == 5) {
                    BOX(SE);
                } else if (K == 14) {
                    if (askPrint()) {
                        EKKP_P(P, CC, EXT, EA);
                        SCR::RECALL();
                    }
                }
            }
        }
    };

    BOX(0);
    for (;;) {
        const std::string before = EA;
        int K = 0;
        std::string T = SCR::GINPUT(16, 2, 30, EA, "", SAB, false, true, K);
        T = ARP0::FOLD(T);
        // A refused first character rings the bell. The text stays in the field and is asked for
        // again.
        if (badFirst(T)) {
            PLAT::con().bell();
            EA = T;
            continue;
        }
        T = padTo(T, 30);
        EA = T;
        // Enter on a name just typed looks the customer up; Enter again on the same non-blank name
        // opens the list. A blank name is never unchanged.
        const bool unchanged = T == before && T.find_first_not_of(' ') != std::string::npos;
        if (K == 3) break;
        if (K == 0) {
            if (unchanged) {
                if (!list()) break;
            } else {
                lookup(T);
            }
        } else if (K == 2) {
            std::string N = T;
            if (unchanged) {
                const std::string& AB = stepAlphabet();
                int at = 29;
                size_t rank = AB.find(N[size_t(at)]);
                if (rank == std::string::npos || rank + 1 >= AB.size()) {
                    at = 28;
                    rank = AB.find(N[size_t(at)]);
                }
                if (rank != std::string::npos && rank + 1 < AB.size()) N[size_t(at)] = AB[rank + 1];
            }
            lookup(N);
        } else if (K == 6) {
            uint16_t pr = ARP0::NONE;
            ARP0::RR0 r;
            PELAT::ALPHAPEL(T, 0, pr, &r);
            if (pr != ARP0::NONE) {
                take(pr, r);
                if (!list()) break;
            }
        }
    }
    // The two recalls remove masks 2 and 17, in that order.
    SCR::RECALL();
    SCR::RECALL();
}

// ---- Declarations by date -------------------------------------------------------------------------

void DIAH(const std::string& EXT) {
    today();
    SCR::CALLM(18, true);
    SCR::CALLM(2, true);
    UMAS::FKEY({1, 4, 6, 7, 10}, GM1);
    std::vector<REC> P(ROWS_H, blankH());
    int CC = 0;

    // Shows page p: rows 14p+1..14p+14 on screen rows 5..18. The nine date cells are blanked
    // first, so a row with no date shows no stale weekday.
    auto BOX = [&](int p) {
        SCR::PRINT(73, 19, UMAS::RIJU(std::to_string(p + 1), 2));
        for (int line = 0; line < 14; ++line) {
            const int i = 14 * p + line + 1;
            REC& r = P[size_t(i - 1)];
            const int y = 5 + line;
            SCR::PRINT(2, y, UMAS::RIJU(std::to_string(i), 3));
            SCR::PRINT(6, y, padTo(r.EA, 20));
            SCR::PRINT(27, y, std::string(9, ' '));
            if (!UMAS::CUTLEADSPACES(r.HM).empty()) {
                const std::string wd = weekdayOf(r.HM);
                SCR::PRINT(27, y, padTo(r.HM, 6));
                SCR::PRINT(34, y, wd);
            }
            SCR::PRINT(39, y, padTo(r.KD, 10));
            SCR::PRINT(50, y, padTo(r.EM, 30));
        }
    };
    auto read = [&](bool TEXTOUT) {
        P.assign(ROWS_H, blankH());
        BOX(0);
        // Each read replaces P in store order, which also undoes a NAMESORT.
        READH(P, CC, UMAS::HMVAL(H1), UMAS::HMVAL(H2), EXT, TEXTOUT);
        BOX(0);
        if (!ALLGOOD) ERRORFILE();
    };
    // The dump prompt and the probe of drive C; true when the dump is to be made (mask 58 stays).
    auto INITDRIVE = [&]() -> bool {
        SCR::CALLM(58, true);
        SCR::PRINT(3, 23, PLAT::gr("ΝΑ ΜΕΤΑΦΕΡΘΟΥΝ ΣΤΗ ΔΙΣΚΕΤΑ (Ν/Ο); "));
        if (!PRNS::YES(36, 23)) {
            SCR::RECALL();
            return false;
        }
        // Repeats until a probe file can be written and removed on C:, or Esc gives up. Mask 58 is
        // recalled only on giving up.
        for (;;) {
            SCR::PRINT(3, 23, PLAT::gr("      Εγγραφή στη δισκέτα ...     "));
            if (PLAT::tryWriteWhole("C:\\TEST.TXT", "")) {
                PLAT::tryRemove("C:\\TEST.TXT");
                return true;
            }
            PLAT::con().bell();
            SCR::PRINT(3, 23, PLAT::gr(" ΠΑΡΑΚΑΛΩ ΒΑΛΤΕ ΔΙΣΚΕΤΑ ΣΤΟ DRIVE  "));
            if (PLAT::con().readKey().ch == 27) {  // Esc gives up
                SCR::RECALL();
                return false;
            }
        }
    };

    BOX(0);
    for (;;) {
        int KK = 0;
        HMER(H1, H2, 18, 2, 18, 3, KK, true);
        if (KK == 3) break;
        // KK 1 asks for the range again, since this screen has no name field.
        if (KK == 1) continue;
        read(false);
        int LI = 0, CO = 0, SE = 0;
        for (;;) {
            int K = 0;
            // The same browsing as in DIAP, with 14 rows a page, so the row picked is 14*SE+LI.
            UMAS::EPIL(0, 14, 1, 0, 5, 1, 80, 13, 0, 17, LI, CO, SE, K, 0);
            if (K == 0) {
                open(P[size_t(14 * SE + LI)].KD, EXT, 0);
                BOX(SE);
            } else if (K == 3) {
                break;
            } else if (K == 4 || K == 5) {
                BOX(SE);
            } else if (K == 10) {
                NAMESORT(P, CC);
                BOX(SE);
            } else if (K == 14) {
                if (askPrint()) {
                    EKKP_H(P, CC, EXT);
                    SCR::RECALL();
                }
            } else if (K == 16) {
                // The dump reads the range again with TEXTOUT true, then removes mask 58 and
                // redraws the current page.
                if (INITDRIVE()) {
                    read(true);
                    SCR::RECALL();
                    BOX(SE);
                }
            }
        }
    }
    SCR::RECALL();
    SCR::RECALL();
}

}  // namespace DIAS
