// The frame of the customer reports: today, the date entries, amounts, document walks, the
// customer lookup and prompt, the sort key, the list keys and the printout helpers.
#include <cmath>
#include <climits>
#include <cstdio>
#include <tuple>

#include "common/umas.h"
#include "config/params.h"
#include "customers/pelat.h"
#include "declarations/dias.h"
#include "invoicing/apodi.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "print/prns.h"
#include "reports/arp2.h"

namespace ARP2 {

using UMAS::padTo;

// The current year as four digits of text, set by TODAY. FULLYEAR and COMPLETE call TODAY first
// whenever its size is not 4, so an empty B4 is filled on first use.
std::string B4;

// Keeps only the last two decimal digits of n: 7 gives "07" and 2024 gives "24".
std::string TWO(int n) { return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10); }
// Builds today as DDMMYY from ARP0::H (day), ARP0::M (month) and the last two digits of B4. TODAY
// must have run, because substr(2, 2) on an empty B4 throws std::out_of_range.
std::string TODAYTEXT() { return TWO(ARP0::H) + TWO(ARP0::M) + B4.substr(2, 2); }

namespace {

std::string two(int n) { return TWO(n); }

bool yearOk(int y) { return y >= FIRSTYEAR && y <= LASTYEAR; }

// The value of two characters when both are digits, else -1.
int digits2(const std::string& s, size_t at) {
    // Reading past the end counts as not digits, so a short text gives -1, the same as a
    // non-digit.
    if (s.size() < at + 2) return -1;
    const char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

}  // namespace

// Reads the platform clock once, so year, month, day, weekday and B4 all come from the same
// instant.
void TODAY() {
    const PLAT::DateTime t = PLAT::now();
    ARP0::E = uint16_t(t.year);
    ARP0::M = uint16_t(t.month);
    ARP0::H = uint16_t(t.day);
    ARP0::D = uint16_t(PLAT::weekday(t.year, t.month, t.day));
    B4 = std::to_string(t.year);
}

// ---- Dates ---------------------------------------------------------------------------------------------

void ELM(uint16_t& EA, uint16_t& MA, uint16_t& HA) { DIAS::ELM(EA, MA, HA); }

// Takes the century from B4 and then folds the result into 1921..2088. With B4 "2024", YY 10 gives
// 2010, and YY 95 gives 2095, which is lowered to 1995.
int FULLYEAR(int YY) {
    if (B4.size() != 4) TODAY();
    int y = std::stoi(B4.substr(0, 2)) * 100 + YY;
    if (y > 2088) y -= 100;
    if (y < 1921) y += 100;
    return y;
}

// Reads DDMMYY. A day or month that is not digits becomes 0, and so does the year. With B4 "2024",
// "150395" gives d 15, m 3, y 1995.
YMD READDATE(const std::string& HM) {
    YMD r;
    r.d = std::max(0, digits2(HM, 0));
    r.m = std::max(0, digits2(HM, 2));
    const int yy = digits2(HM, 4);
    r.y = yy < 0 ? 0 : FULLYEAR(yy);
    return r;
}

// Expands short entries into a full DDMMYY and reports the form that was read through FORM. An
// empty entry or a day alone takes today's month and year. Four digits are read as MMYY if that
// makes a valid month and year, otherwise as a year. For example, a from-date "324" becomes "0324"
// and then "010324" with MHN, while "1995" becomes "010195" with ETH.
bool COMPLETE(std::string& T, bool TO, MODE& FORM, std::string* why) {
    if (B4.size() != 4) TODAY();
    FORM = MODE::HME;
    std::string t;
    for (char c : T)
        if (c != ' ') t += c;
    // Spaces are removed before this check, so "15 03 95" is accepted as "150395".
    if (t.find_first_not_of("0123456789") != std::string::npos || t.size() > 6) {
        if (why) *why = UMAS::DATEREFUSAL(t);
        return false;
    }
    // An empty entry becomes today's day, and the two-digit step below then adds today's month and
    // year.
    if (t.empty()) t = two(ARP0::H);
    if (t.size() == 1) t = "0" + t;
    if (t.size() == 2) t += two(ARP0::M) + B4.substr(2, 2);
    if (t.size() == 3) t = "0" + t;
    if (t.size() == 4) {
        const int mm = digits2(t, 0);
        // The month reading wins. A text such as "0590" is read as May 1990, not as a year.
        if (mm >= 1 && mm <= 12 && yearOk(FULLYEAR(digits2(t, 2)))) {
            t = (TO ? "31" : "01") + t;
            FORM = MODE::MHN;
        } else if (yearOk(std::stoi(t))) {
            t = (TO ? "3112" : "0101") + t.substr(2, 2);
            FORM = MODE::ETH;
        } else {
            // The cleaned digits are written back so the field can show what was refused.
            T = t;  // neither a month nor a year
            if (why)
                *why = PLAT::gr("ΑΚΥΡΗ ΗΜΕΡΟΜΗΝΙΑ ") + t + PLAT::gr(": ΟΥΤΕ ΜΗΝΑΣ ΟΥΤΕ ΕΤΟΣ ΑΠΟ 1990 ΕΩΣ 2049");
            return false;
        }
    }
    if (t.size() == 5) t = "0" + t;
    T = t;
    // Returns before the DATEOK check. The day is rebuilt from what ELM leaves, and the MMYY that
    // was typed is kept.
    if (FORM == MODE::MHN && TO) {
        // A month's to-date: its last day, 31 lowered to the month's length.
        const YMD r = READDATE(t);
        uint16_t y = uint16_t(r.y), m = uint16_t(r.m), d = uint16_t(r.d);
        ELM(y, m, d);
        T = two(d) + t.substr(2);
        return true;
    }
    // A day typed is one its month has (31 February is refused, not taken as another day), of a
    // year 1990 to 2049 (two-digit years as everywhere: 90..99 and 00..49).
    if (!UMAS::DATEOK(t)) {
        if (why) *why = UMAS::DATEREFUSAL(t);
        return false;
    }
    return true;
}

// Returns two spaces for anything that is not a readable calendar date.
std::string WEEKDAY(const std::string& HM) {
    YMD r = READDATE(HM);
    if (r.d < 1 || r.d > 31 || r.m < 1 || r.m > 12 || r.y == 0) return "  ";
    uint16_t y = uint16_t(r.y), m = uint16_t(r.m), d = uint16_t(r.d);
    // Days above 28 go through ELM before validDate, as in the month's to-date in COMPLETE.
    if (d > 28) ELM(y, m, d);
    if (!PLAT::validDate(y, m, d)) return "  ";
    return UMAS::WE[size_t(PLAT::weekday(y, m, d))];
}

// MHN shows the month name and the year, ETH shows the year alone, and any other form shows the
// six digits and the weekday.
std::string SHOWDATE(const std::string& HM, MODE form) {
    const YMD r = READDATE(HM);
    switch (form) {
    case MODE::MHN: return (r.m >= 1 && r.m <= 12 ? UMAS::MH[size_t(r.m)] : "") + " " + std::to_string(r.y);
    case MODE::ETH: return std::to_string(r.y);
    default: return padTo(HM, 6) + " " + WEEKDAY(HM);
    }
}

// Pads to six characters first, so a short text still gives three parts. For example, "150395"
// gives "15/03/95".
std::string SLASHED(const std::string& HM) {
    const std::string h = padTo(HM, 6);
    return h.substr(0, 2) + "/" + h.substr(2, 2) + "/" + h.substr(4, 2);
}

namespace {

// Compares year, then month, then day. Comparing the DDMMYY strings would put "010196" before
// "311295".
bool before(const std::string& a, const std::string& b) {
    const YMD x = READDATE(a), y = READDATE(b);
    return std::tie(x.y, x.m, x.d) < std::tie(y.y, y.m, y.d);
}

// One date field: edited until it is complete and valid or left. KK as GINPUT gave it.
bool dateField(std::string& T, bool TO, MODE& form, int X, int Y, bool blank, int& KK) {
    const SCR::SOC digits = SCR::socDigits();
    for (;;) {
        // Sixteen columns is the width that PERIODIN gives the shown text, so old month names are
        // wiped before the digits are typed again.
        if (blank) SCR::PRINT(X, Y, std::string(16, ' '));
        T = SCR::GINPUT(X, Y, 6, T, "", digits, false, true, KK);
        // Only KK 0 or 2 finishes the entry. Any other key returns false with KK kept for the
        // caller.
        if (KK != 0 && KK != 2) return false;
        std::string why;
        if (!COMPLETE(T, TO, form, &why)) {
            SCR::PRINT(X, Y, padTo(T, 6));
            PRNS::REPORT(why);  // the bell and why on row 23 until a key; the field again
            continue;
        }
        return true;
    }
}

}  // namespace

// Asks for a from-date and then a to-date that is not before it. The forms that COMPLETE reports
// are dropped, and both dates are shown as digits with the weekday.
void HMER(std::string& H1, std::string& H2, int X1, int Y1, int X2, int Y2, int& KK) {
    MODE f1 = MODE::HME, f2 = MODE::HME;
    for (;;) {
        for (;;) {
            if (dateField(H1, false, f1, X1, Y1, false, KK)) break;
            // Keys other than 1 and 3 keep editing the from-date.
            if (KK == 1 || KK == 3) return;
        }
        SCR::PRINT(X1, Y1, H1 + " " + WEEKDAY(H1));
        for (;;) {
            if (!dateField(H2, true, f2, X2, Y2, false, KK)) {
                // Key 1 on the to-date goes back to the from-date, and key 3 leaves through the
                // check after the loop.
                if (KK == 1 || KK == 3) break;
                continue;
            }
            // A to-date before the from-date rings the bell and keeps the to-date field open.
            if (before(H2, H1)) {
                PLAT::con().bell();
                continue;
            }
            SCR::PRINT(X2, Y2, H2 + " " + WEEKDAY(H2));
            return;
        }
        if (KK == 3) return;
    }
}

// Works like HMER, but the from-date's form is stored in P.Q1 and the dates are shown as SHOWDATE
// text.
void PERIODIN(PERIOD& P, int X1, int Y1, int X2, int Y2, bool UPLEAVES, int& KK) {
    MODE f2 = MODE::HME;
    for (;;) {
        for (;;) {
            if (dateField(P.H1, false, P.Q1, X1, Y1, true, KK)) break;
            // Key 1 on the from-date leaves only when UPLEAVES is set. Otherwise the field is
            // edited again.
            if (KK == 3 || (KK == 1 && UPLEAVES)) return;
        }
        P.HS1 = SHOWDATE(P.H1, P.Q1);
        // over the whole field: a text shorter than the digits typed leaves none of them behind
        SCR::PRINT(X1, Y1, padTo(P.HS1, 16));
        for (;;) {
            if (!dateField(P.H2, true, f2, X2, Y2, true, KK)) {
                if (KK == 1 || KK == 3) break;
                continue;
            }
            if (before(P.H2, P.H1)) {
                PLAT::con().bell();
                continue;
            }
            // The to-date is shown in the from-date's form P.Q1, not in the form COMPLETE reported
            // for it.
            P.HS2 = SHOWDATE(P.H2, P.Q1);
            SCR::PRINT(X2, Y2, padTo(P.HS2, 16));
            return;
        }
        if (KK == 3) return;
    }
}

// ---- Amounts ---------------------------------------------------------------------------------------

double DOCUNIT(int32_t stored, const std::string& HM) { return TIM0::LOADED(stored, TIM0::EURODOC(HM)); }

// With TIMEUR 0, amounts of documents that are not euro documents are divided by EURO, which is
// skipped when EURO is 0. With TIMEUR 1, amounts of euro documents are multiplied by EURO. Any
// other setting leaves x as it is.
double DISPLAY(double x, const std::string& HM) {
    const bool euro = TIM0::EURODOC(HM);
    if (UMAS::TIMEUR == 0 && !euro && UMAS::EURO != 0) return x / UMAS::EURO;
    if (UMAS::TIMEUR == 1 && euro) return x * UMAS::EURO;
    return x;
}

bool SHOWAMOUNTS() { return UMAS::TIMEUR == 0 || UMAS::TIMEUR == 1; }

// Only DEC 2 rounds to cents. Any other DEC rounds to whole units but still prints DEC decimals.
std::string NUM(double x, int W, int DEC) {
    const double scale = DEC == 2 ? 100.0 : 1.0;
    double r = std::round(x * scale) / scale;
    // Rounding -0.004 gives -0.0, which compares equal to 0 and is replaced by +0, so the result
    // prints as "0.00".
    if (r == 0) r = 0;  // no "-0.00"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", W, DEC, r);
    return buf;
}

std::string AMT(double x, int W0, int W1) {
    if (UMAS::TIMEUR == 0) return NUM(x, W0, 2);
    if (UMAS::TIMEUR == 1) return NUM(x, W1, 0);
    return "";
}

FEEVAT AMOUNTS(const TIM0::RTIM& r) {
    FEEVAT a;
    const double R = r.FF[1];
    for (int K = 1; K <= 18; ++K) {
        if (!TIM0::LINEVAT(K, r.AI)) continue;
        const double x = DOCUNIT(r.XR[size_t(K)], r.HM);
        const double vat = TIM0::VATOF(R, x);
        a.fee += x;
        a.vat += vat;
        if (K == 18) a.vat18 = vat;
    }
    a.value = TIM0::TOTAL(r);
    return a;
}

// ---- Document walks --------------------------------------------------------------------------------

void DOCFIELDS(const uint8_t* b, TIM0::RTIM& R) {
    using T = TIM0::RTIM;
    // the fields the reports read, at their places in the record
    R = T{};
    // R is reset first, so every field not read here keeps its default. XR and FX are 4-byte
    // values, and AI 13..16 are 23-character texts set 24 bytes apart.
    R.TM = PLAT::getS(b + T::O_TM, 6);
    R.HM = PLAT::getS(b + T::O_HM, 6);
    R.KD = PLAT::getS(b + T::O_KD, 10);
    R.PR = PLAT::getW(b + T::O_PR);
    R.EA = PLAT::getS(b + T::O_EA, 30);
    R.AF = PLAT::getS(b + T::O_AF, 10);
    for (size_t k = 1; k <= 19; ++k) R.XR[k] = PLAT::getL(b + T::O_XR + 4 * (k - 1));
    for (size_t k = 13; k <= 16; ++k) R.AI[k] = PLAT::getS(b + T::O_AI + 24 * (k - 13), 23);
    for (size_t k = 1; k <= 8; ++k) R.FX[k] = PLAT::getL(b + T::O_FX + 4 * (k - 1));
    R.FF[1] = PLAT::getW(b + T::O_FF);
    R.AKNUM = PLAT::getL(b + T::O_AKNUM);
    R.AKPAIP = PLAT::getL(b + T::O_AKPAIP);
}

// Record N starts at N times SIZE. The offset is computed in 64 bits, so a large N cannot
// overflow.
bool READDOC(const PLAT::File& F, uint16_t N, TIM0::RTIM& R) {
    using T = TIM0::RTIM;
    const int64_t at = int64_t(N) * int64_t(T::SIZE);
    // A record that does not fit whole in the file is refused, so a partial record at the end is
    // never read.
    if (at + int64_t(T::SIZE) > F.size()) return false;
    uint8_t b[T::SIZE];
    F.readAt(at, b, sizeof b);
    DOCFIELDS(b, R);
    return true;
}

// Saves row 24 before writing the fault line over it. The destructor restores the row only if
// something was shown, so an empty FAULTS list leaves the screen untouched.
INCOMPLETE::INCOMPLETE(const DOCFILES::FAULTS& F) {
    if (F.empty()) return;
    const std::string line = UMAS::cut(DOCFILES::INCOMPLETELINE(F), 76);
    SCR::SAVE(1, 24, 80, 24);
    SCR::PRINT(3, 24, line);
    UMAS::ATR(3, 24, int(line.size()), 0x4F);
    shown_ = true;
}

INCOMPLETE::~INCOMPLETE() {
    if (shown_) SCR::RECALL();
}

// Names match on their first five characters after padding. Two equal AF values also match,
// including two empty ones.
bool SAMECUSTOMER(const std::string& docEA, const std::string& docAF, const std::string& EA,
                  const std::string& AF) {
    return padTo(docEA, 30).substr(0, 5) == padTo(EA, 30).substr(0, 5) || docAF == AF;
}

// ---- Customers ---------------------------------------------------------------------------------------

uint16_t FIND(const std::string& NAME, int LASTBUCKET, ARP0::RR0& R) {
    // The list is read under the FPEL lock. The lock is released on both exits, before any message
    // or wait.
    UMAS::LOCK("FPEL");
    // An empty customer file shows message 37 for 2000 ms and returns NONE.
    if (ARP0::EMPTY(0)) {
        UMAS::UNLOC("FPEL");
        SCR::CALLM(37, true);
        ARP0::WAIT(2000);
        SCR::RECALL();
        return ARP0::NONE;
    }
    int damaged = 0;
    JOURNALS::FILEFAULT fault;
    const std::vector<ARP0::Listed> all = ARP0::listAll(0, &damaged, &fault);
    UMAS::UNLOC("FPEL");
    if (ARP0::TELLREAD(0, fault, damaged)) return ARP0::NONE;
    const std::string sought = padTo(NAME, 30);
    // A blank first character searches from bucket 0. Any other character searches from INS of
    // that character minus one.
    const int b = sought[0] == ' ' ? 0 : int(ARP0::INS(sought[0])) - 1;
    const ARP0::Listed* last = nullptr;
    for (const ARP0::Listed& c : all) {
        const int cb = std::max(0, int(ARP0::bucketOf(c.R.EA)));
        // Remembers the last entry at or before the sought bucket. This is updated before the
        // range test, so lower buckets still count as a fallback.
        if (cb <= b) last = &c;
        if (cb < b || cb > LASTBUCKET) continue;
        const std::string stored = padTo(c.R.EA, 30);
        // Returns the first entry, in list order, that equals the sought name or for which
        // compareNames is positive.
        if (stored == sought || ARP0::compareNames(stored, sought) > 0) {
            R = c.R;
            return c.KV;
        }
    }
    // When nothing matches, the fallback is the last entry remembered, and if there is none, the
    // list's first entry.
    if (!last) {  // no name at or before the sought one's bucket: the first chain there is
        if (all.empty()) return ARP0::NONE;
        last = &all.front();
    }
    R = last->R;
    return last->KV;
}

// Steps the last character, or the one before it when the last is '&', to its successor in
// ARP0::AB. A character not in AB becomes a space, and the last character of AB stays as it is.
std::string NEXTNAME(const std::string& NAME) {
    std::string n = padTo(NAME, 30);
    const std::string& AB = ARP0::AB;
    const size_t at = n[29] == '&' ? 28 : 29;
    const size_t p = AB.find(n[at]);
    if (p == std::string::npos)
        n[at] = ' ';
    else if (p + 1 < AB.size())
        n[at] = AB[p + 1];
    return n;
}

// Copies the found customer R0 into the APODI fields. PO is cut to 20 characters, and TH[0] and
// TH[1] go to TH[1] and TH[2].
void RUF() {
    const ARP0::RR0& r = ARP0::R0;
    APODI::EA = padTo(r.EA, 30);
    APODI::AF = r.AF;
    APODI::ON = r.ON;
    APODI::DI = r.DI;
    APODI::PO = UMAS::cut(r.PO, 20);
    APODI::TH[1] = r.TH[0];
    APODI::TH[2] = r.TH[1];
    APODI::EG = r.EP;
}

// Searches every bucket for APODI::EA and fills APODI only when a customer is found. PR keeps NONE
// otherwise.
void CHEP() {
    APODI::PR = FIND(APODI::EA, ARP0::BUCKETS - 1, ARP0::R0);
    if (APODI::PR != ARP0::NONE) RUF();
}

// BON keeps the name as it stood before the edit, so the same non-blank name accepted twice counts
// as confirmed. Key 3 leaves with false, and confirming with key 0 or a true PICK after key 6
// leaves with true.
bool PROMPT(int X, std::string& NAME, std::string& BON, const SCR::SOC& CHARS,
            const std::function<bool(const std::string&)>& LOOKUP, const std::function<bool()>& PICK) {
    for (;;) {
        BON = NAME;
        int K = 0;
        SCR::CALLM(20, true);
        std::string T = SCR::GINPUT(X, 2, 30, NAME, "", CHARS, false, true, K);
        SCR::RECALL();
        if (K == 3) return false;
        T = ARP0::FOLD(T);
        // A name that starts with one of "&-./" is refused with the bell.
        if (!T.empty() && std::string("&-./").find(T[0]) != std::string::npos) {
            PLAT::con().bell();
            continue;
        }
        T = padTo(T, 30);
        NAME = T;
        const bool confirmed = T == BON && T.find_first_not_of(' ') != std::string::npos;
        if (K == 0) {
            if (confirmed) return true;
            LOOKUP(NAME);
        } else if (K == 2) {
            // Key 2 on a confirmed name moves the lookup past it by using NEXTNAME.
            if (confirmed) NAME = NEXTNAME(NAME);
            LOOKUP(NAME);
        } else if (K == 6) {
            if (PICK()) return true;
        }
    }
}

// ---- Sort and list -------------------------------------------------------------------------------

int64_t HVAL(const std::string& HM, int64_t N) {
    // Characters that are not digits count as 0. N must stay below 100000, or it would spill into
    // the date.
    const int64_t DD = std::max(0, digits2(HM, 0)), MM = std::max(0, digits2(HM, 2));
    int64_t Y = std::max(0, digits2(HM, 4));
    // Years 00 to 89 count as 100 to 189, so they sort after 90 to 99.
    if (Y < 90) Y += 100;
    // Since day plus 31 times month lies between 32 and 403, and each year adds 372, the keys rise
    // with the date. For example, "311295" gives 35743 and "010196" gives 35744, both before the
    // times 100000.
    return (DD + 31 * MM + 372 * Y) * 100000 + N;
}

// The exchange sort moves a row only while it is the smallest of the rows from the pass's place on:
// it is then carried to the next smaller row's place. So a key's rows never move among themselves
// before the first smaller row after the first of them, and from then on each smaller row (in
// place order) moves the key's row of the lowest place to its own place. Walking the places in
// order, the rows of a key met so far form a queue: each row of the key joins its end, each smaller
// row takes its front to its end. The queue when the walk ends is the order the exchanges leave,
// and the smaller rows are counted per stretch with a Fenwick tree of the keys taken so far.
void EXCHANGE(std::vector<int64_t>& KEYS, std::vector<int32_t>& AT, int N) {
    if (N < 2) return;
    int64_t* k = KEYS.data();
    int32_t* at = AT.data();
    bool sorted = true;
    for (int i = 1; i < N && sorted; ++i) sorted = k[i - 1] <= k[i];
    if (sorted) return;  // no pass exchanges anything
    std::vector<int32_t> byKey(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) byKey[size_t(i)] = i;
    // Places are grouped by key in ascending order, and within a key they are in place order.
    std::sort(byKey.begin(), byKey.end(),
              [&](int32_t a, int32_t b) { return k[a] != k[b] ? k[a] < k[b] : a < b; });
    // One-based Fenwick counts. Place p is stored at index p+1, and only places of keys already
    // handled are marked, so every mark is a smaller key.
    std::vector<int32_t> tree(static_cast<size_t>(N) + 1, 0);  // places of smaller keys
    auto below = [&](int32_t place) {  // smaller keys at places before PLACE
        int32_t n = 0;
        for (int32_t i = place; i > 0; i -= i & -i) n += tree[size_t(i)];
        return n;
    };
    std::vector<int64_t> keys(static_cast<size_t>(N));
    std::vector<int32_t> ats(static_cast<size_t>(N));
    std::vector<int32_t> queue;
    for (int from = 0; from < N;) {
        int to = from;
        while (to < N && k[byKey[size_t(to)]] == k[byKey[size_t(from)]]) ++to;
        queue.clear();
        for (int r = from; r < to; ++r) {
            const int32_t place = byKey[size_t(r)];
            if (!queue.empty()) {
                // Counts the smaller rows strictly between this key's previous row and this one.
                // Each of them moves one row from the front of the queue to its end, hence the
                // rotation by the count modulo the queue size.
                const int32_t smaller = below(place) - below(byKey[size_t(r - 1)] + 1);
                std::rotate(queue.begin(), queue.begin() + smaller % int32_t(queue.size()), queue.end());
            }
            queue.push_back(place);
        }
        if (queue.size() > 1) {
            // The smaller rows after the key's last row rotate the queue one last time.
            const int32_t smaller = below(N) - below(byKey[size_t(to - 1)] + 1);
            std::rotate(queue.begin(), queue.begin() + smaller % int32_t(queue.size()), queue.end());
        }
        // The key's slots in the result take the queue's places in order, and each place keeps its
        // AT entry paired with its key.
        for (int r = from; r < to; ++r) {
            const int32_t place = queue[size_t(r - from)];
            keys[size_t(r)] = k[place];
            ats[size_t(r)] = at[place];
        }
        // This key is marked only after its own queue is built, so its rows count as smaller only
        // for the keys that follow.
        for (int r = from; r < to; ++r)
            for (int32_t i = byKey[size_t(r)] + 1; i <= N; i += i & -i) ++tree[size_t(i)];
        from = to;
    }
    std::copy(keys.begin(), keys.end(), k);
    std::copy(ats.begin(), ats.end(), at);
}

// Leading spaces are skipped, and a blank text gives 0. Any other non-digit, including a trailing
// space, also gives 0: "  123" gives 123, but "12 " gives 0.
int64_t DOCNUMBER(const std::string& T) {
    size_t i = 0;
    while (i < T.size() && T[i] == ' ') ++i;
    if (i == T.size()) return 0;
    int64_t n = 0;
    for (; i < T.size(); ++i) {
        if (T[i] < '0' || T[i] > '9') return 0;
        n = n * 10 + (T[i] - '0');
    }
    return n;
}

// Reads one key. A plain Esc gives ESC, other plain keys give OTHER, and the arrow keys keep II
// within 0 to LM-1.
LK LISTKEY(int& II, int LM, int PAGE, PLAT::KeyEvent& K) {
    K = PLAT::con().readKey();
    if (!K.extended()) return K.ch == 27 ? LK::ESC : LK::OTHER;
    switch (K.scan) {
    case PLAT::SC::UP:
        if (II > 0) --II;
        return LK::MOVED;
    case PLAT::SC::DOWN:
        if (II < LM - 1) ++II;
        return LK::MOVED;
    case PLAT::SC::PGUP:
        // With PAGE 15, II 17 moves to 15, and II 15 moves to 0.
        if (II % PAGE != 0)
            II = II / PAGE * PAGE;
        else if (II > 0)
            II -= PAGE;
        return LK::MOVED;
    case PLAT::SC::PGDN: {
        if (II % PAGE != 0)
            II = II / PAGE * PAGE + PAGE;
        else
            II += PAGE;
        // Clamps to the first row of the last page. With LM 40 and PAGE 15, II 17 moves to 30, and
        // II 30 stays at 30.
        const int last = LM > 0 ? (LM - 1) / PAGE * PAGE : 0;
        if (II > last) II = last;
        return LK::MOVED;
    }
    case PLAT::SC::SF1: return LK::PRINT;
    default: return LK::OTHER;
    }
}

// Clears the six list columns one by one and leaves the single columns between them as they are.
void BLANKROW(int Y) {
    SCR::PRINT(3, Y, std::string(27, ' '));
    SCR::PRINT(31, Y, std::string(9, ' '));
    SCR::PRINT(41, Y, std::string(10, ' '));
    SCR::PRINT(52, Y, std::string(9, ' '));
    SCR::PRINT(62, Y, std::string(9, ' '));
    SCR::PRINT(72, Y, std::string(7, ' '));
}

void LEGEND() {
    ARP0::arrows(8);
    UMAS::FKEY({4, 7, 8, 9}, ARP0::GM1);
}

// Only a plain Esc closes the window. Every other key is read and ignored.
void UNTILESC(int mask) {
    SCR::CALLM(mask, true);
    for (;;) {
        const PLAT::KeyEvent k = PLAT::con().readKey();
        if (!k.extended() && k.ch == 27) break;
    }
    SCR::RECALL();
}

// ---- Lists held within their rows ---------------------------------------------------------------------

std::string CUTLINE(const LISTCUT& C) {
    // Gives empty text when the list was not cut. The date is added only when LAST is set.
    if (!C.cut()) return "";
    return PLAT::gr("ΣΤΗ ΛΙΣΤΑ ΟΙ ΠΡΩΤΕΣ ") + std::to_string(C.KEPT) + PLAT::gr(" ΑΠΟ ") + std::to_string(C.ALL) +
           (C.LAST.empty() ? "" : PLAT::gr(", ΕΩΣ ") + SLASHED(C.LAST)) + PLAT::gr(". ΤΑ ΣΥΝΟΛΑ ΕΙΝΑΙ ΟΛΩΝ");
}

// Works like INCOMPLETE, but on row Y, and the text is set between spaces before it is cut to 76
// characters.
CUTNOTE::CUTNOTE(const LISTCUT& C, int Y) {
    if (!C.cut()) return;
    const std::string line = UMAS::cut(" " + CUTLINE(C) + " ", 76);
    SCR::SAVE(1, Y, 80, Y);
    SCR::PRINT(3, Y, line);
    UMAS::ATR(3, Y, int(line.size()), 0x4F);
    shown_ = true;
}

CUTNOTE::~CUTNOTE() {
    if (shown_) SCR::RECALL();
}

// Places cells from the right. Each one ends at its X+width-1 but not beyond the limit, and the
// next cell to the left must end two columns before it. For example, a last cell at X 72 with
// width 7 and a text of 10 characters ends at 80 and starts at 71, so a cell at X 62 with width 9
// must end at 69 and starts at 61.
void TOTALSROW(int Y, int LX, const std::string& LABEL, const std::vector<CELL>& CELLS, int FROM) {
    const int n = int(CELLS.size());
    std::vector<int> start(static_cast<size_t>(n));
    int limit = 80;  // the last column the cell may end at
    for (int i = n - 1; i >= 0; --i) {
        const CELL& c = CELLS[size_t(i)];
        const int w = std::max(c.W, int(c.T.size()));
        start[size_t(i)] = std::min(c.X + w - 1, limit) - w + 1;
        limit = start[size_t(i)] - 2;
    }
    const int labelLen = int(LABEL.size());
    int lx = LX;
    // The label is moved left so that it ends one column before the first cell. It is printed only
    // if it still starts at FROM or later.
    if (n > 0 && lx + labelLen > start[0] - 1) lx = start[0] - 1 - labelLen;
    const bool labelled = !LABEL.empty() && lx >= std::max(FROM, 1);
    // The row is cleared from the leftmost of the label's columns, limited by FROM and by 1.
    const int from = std::max({FROM, 1, std::min(lx, LX)});
    SCR::PRINT(from, Y, std::string(size_t(80 - from + 1), ' '));
    if (labelled) SCR::PRINT(lx, Y, LABEL);
    for (int i = 0; i < n; ++i) {
        const CELL& c = CELLS[size_t(i)];
        SCR::PRINT(start[size_t(i)], Y, UMAS::RIJU(c.T, std::max(c.W, int(c.T.size()))));
    }
}

// The count always ends at X+W-1. A number longer than W grows to the left, so with W 3, 12345
// starts at X-2.
void COUNTCELL(int X, int Y, int W, int N) {
    const std::string n = std::to_string(N);
    SCR::PRINT(X + W - std::max(W, int(n.size())), Y, UMAS::RIJU(n, std::max(W, int(n.size()))));
}

// The cell's width follows AMT, using W1 for TIMEUR 1 and W0 otherwise.
CELL AMTCELL(int X, double x, int W0, int W1) { return CELL{X, UMAS::TIMEUR == 1 ? W1 : W0, AMT(x, W0, W1)}; }

// ---- Printouts ---------------------------------------------------------------------------------------

std::string COUNT(int64_t N, int W) {
    // Right-justifies to W and widens for longer numbers instead of cutting them.
    const std::string n = std::to_string(N);
    return UMAS::RIJU(n, std::max(W, int(n.size())));
}

// On a yes answer window 63 is left open. PRINTOUT::finish ends with the SCR::RECALL that restores
// it.
bool ASKPRINT() {
    SCR::CALLM(63, true);
    if (PRNS::YES(30, 23)) return true;
    SCR::RECALL();
    return false;
}

PRINTOUT::PRINTOUT() {
    PRNS::SET_PE(UMAS::PE_LIST, P, T, F);
    P(F, 66);
    P(F, 4);
    PRNS::LOGO(F);
}

// The file is closed before it is handed to the notepad or to USB printing.
void PRINTOUT::finish(bool notepad) {
    F.close();
    if (notepad)
        UMAS::PRINT_NOTEPAD();
    else
        UMAS::PRINTUSB();
    SCR::RECALL();
}

void PRINTINCOMPLETE(const DOCFILES::FAULTS& F, PRINTOUT& p) {
    if (!F.empty()) p.line(DOCFILES::INCOMPLETELINE(F));
}

void PRINTCUT(const LISTCUT& C, PRINTOUT& p) {
    if (C.cut()) p.line(CUTLINE(C));
}

// Rounds up to whole pages of 45 lines: 45 gives 1 page, 46 gives 2, and 0 gives 0.
int PAGES(int N) { return (N + 44) / 45; }

}  // namespace ARP2
