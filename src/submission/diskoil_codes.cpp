// The field codes of the excise export: the value of each code, the checks that follow some of
// them, the item's tax segments (code 980), its wine and spirits lines (code 1111) and the
// declarant's standing.
#include <cmath>

#include "common/umas.h"
#include "documents/ekextra.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "submission/disket_ops.h"
#include "submission/diskoil.h"
#include "submission/diskvas.h"

namespace DISKOIL {

using DISKET::copy;
using DISKET::FIXED;
using DISKET::ROUNDED;
using PLAT::gr;
using UMAS::trim;

namespace {

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The position of the first ":" after the first character, npos when there is none.
size_t colonAfterFirst(const std::string& s) { return s.size() > 1 ? s.find(':', 1) : std::string::npos; }

// The tax line k (1..8) of the current item: its first box.
int taxBox(const RUN& R, int k) { return (R.AREIDOS <= 1 ? 101 : 51) + 5 * (k - 1); }
std::string taxField(const RUN& R, int k, int offset) {
    const int J = taxBox(R, k) + offset;
    return R.AREIDOS <= 1 ? R.box(J) : R.sheetBox(J);
}

// Code 888: the amounts of the item's tax lines of the row's type, added up.
std::string sum888(RUN& R) {
    // Both the row's TIMES and each line's type go through EVAL and ROUNDED, so a line matches the
    // row by its numeric value, not its text.
    const double want = ROUNDED(UMAS::EVAL(R.row().TIMES));
    double sum = 0;
    bool any = false;
    for (int k = 1; k <= 8; ++k) {
        const std::string type = taxField(R, k, 0);
        // A blank line, or one whose type starts with a space, is skipped and counts toward
        // nothing.
        if (type.empty() || type[0] == ' ') continue;
        if (ROUNDED(UMAS::EVAL(type)) != want) continue;
        std::string amount = taxField(R, k, 3);
        // Only the first minus sign is dropped, so a negative amount is added as its size.
        const size_t minus = amount.find('-');
        if (minus != std::string::npos) amount.erase(minus, 1);
        sum += UMAS::EVAL(amount);
        any = true;
        // Marks line k as used by code 888, so FOROLOGIA skips it for this item; code 78 sets
        // every flag back to true.
        R.FOROI888[size_t(k)] = false;
    }
    // When no line matched, the value is empty rather than "0.00".
    return any ? FIXED(sum, 2) : std::string();
}

// Codes 987/986 (box 93), 985/984 (94), 983/982 (95): the code and the number of box 44's lines.
void line44(RUN& R, int n, int m, bool number, const char* which) {
    // The text is split at the first colon after its first character. With no such colon, the
    // function returns without touching BS.
    const std::string s = R.ibox(n, m);
    const size_t c = colonAfterFirst(s);
    if (c == std::string::npos) return;
    if (!number) {
        R.BS = UMAS::REMLCH(s.substr(0, c), '0');
        return;
    }
    R.BS = trim(s.substr(c + 1, 20));
    // An empty number after the colon reports an error that names the line given in which.
    if (R.BS.empty())
        R.errorRow(gr(" Λάθος στην ") + gr(which) + gr(" γραμμή επισυναπτόμενα (44). Δώσε αριθμό"));
}

void country(RUN& R, const char* what) {
    // An empty value passes; a non-empty one must pass LATIN2.
    if (!R.BS.empty() && !DISKET::LATIN2(R.BS))
        R.errorRow(gr(" Ο κωδικός χώρας ") + gr(what) + gr(" πρέπει να είναι στα ΑΓΓΛΙΚΑ"));
}

}  // namespace

// Sets R.BS to the export value of the current code KV. It reads form boxes for the first item and
// sheet boxes for later ones. Some codes also change run state (78, 605, 884) or write records
// (980).
void VALUE(RUN& R) {
    const uint16_t KV = R.KV();
    std::string& BS = R.BS;
    const bool pte = R.EXT == "PTE";
    const bool first = R.AREIDOS <= 1;
    switch (KV) {
    case 0:
    case 940: BS.clear(); return;
    case 18: {
        BS = UMAS::REMLCH(R.box(18), '0');
        const double v = ROUNDED(UMAS::EVAL(BS));
        // Capping at MAXITEMS + 1 before the int conversion keeps a huge box value in range and
        // still trips the check below. Zero, negative or non-numeric results give 0 items.
        R.SYNEIDH = v > 0 ? int(std::min(v, double(DISKET::MAXITEMS + 1))) : 0;
        if (R.SYNEIDH > DISKET::MAXITEMS) {
            // A declaration holds at most 99 items (the sheet key has two places for the item).
            R.SYNEIDH = DISKET::MAXITEMS;
            R.errorRow(gr(": τα είδη είναι περισσότερα από 99."));
        }
        return;
    }
    case 56: {
        std::string s = trim(R.box(56));
        const size_t p = s.find('.');
        // Trailing zeros are trimmed only when there is a dot. For example, "0.8500" becomes
        // "0.85", and "5.000" becomes "5.".
        if (p != std::string::npos)
            while (!s.empty() && s.back() == '0') s.pop_back();
        // If "EU" appears anywhere in box 54, the value is "1.00" whatever box 56 holds. Otherwise
        // more than three digits after the dot, as in "1.2345", gives an empty value.
        if (has(trim(R.box(54)), "EU")) BS = "1.00";
        else if (p != std::string::npos && s.size() > p + 4) BS.clear();
        else BS = s;
        return;
    }
    case 64: {
        const std::string s = trim(R.box(64));
        // An empty box passes; a filled one must be exactly 8 characters and start with "GR00".
        if (!s.empty() && (s.compare(0, 4, "GR00") != 0 || s.size() != 8))
            R.errorRow(gr(" Στο Τελωνείο Εξόδου (29) απαιτείται διεθνής Κωδικός GR00200x"));
        BS = copy(s, 1, 8);
        return;
    }
    case 66:
        // The five parts are joined with single spaces even when some are empty.
        BS = first ? R.box(66) + " " + R.box(68) + " " + R.box(69) + " " + R.box(70) + " " + R.box(71)
                   : R.sheetBox(17) + " " + R.sheetBox(19) + " " + R.sheetBox(20) + " " + R.sheetBox(21) + " " +
                         R.sheetBox(22);
        return;
    case 78:
        // Code 78 starts a new item, so it must come before that item's codes. It advances the
        // item number, makes all eight tax lines available to 888 and 980 again, and restarts the
        // 605 counter.
        ++R.AREIDOS;
        R.STEIDOS = std::to_string(R.AREIDOS);
        BS = R.STEIDOS;
        R.FOROI888.fill(true);
        R.C605 = 0;
        return;
    case 80: case 81: case 82: case 83: case 86: case 87: case 88: case 90: case 91: case 96:
    case 100: case 143:
        // Each code reads ibox with the code and the code minus 50; for example, 80 reads ibox(80,
        // 30).
        BS = R.ibox(KV, KV - 50);
        return;
    case 84: BS = copy(R.ibox(84, 34), 1, 2); return;
    case 884:
        // Code 884 stores characters 3 and 4 in B37, which code 844 reads, so 884 has to be
        // handled first. For example, "4078" gives 84 = "40", 884 = "78" and 844 = "1".
        R.B37 = copy(R.ibox(84, 34), 3, 2);
        BS = R.B37;
        return;
    case 844: BS = trim(R.B37) == "78" ? "1" : "0"; return;
    case 85: BS = copy(R.ibox(85, 35), 1, 1); return;
    case 885: BS = copy(R.ibox(85, 35), 2, 2); return;
    case 89: {
        const std::string s = trim(R.ibox(89, 39));
        // An empty box returns without touching BS.
        if (s.empty()) return;
        const size_t c = colonAfterFirst(s);
        // With no colon after the first character, error 11 is raised and the whole text is kept.
        if (c == std::string::npos) {
            R.errorRow(DISKVAS::ERRMESS(11));
            BS = s;
        } else {
            BS = s.substr(c + 1);
        }
        return;
    }
    case 890: {
        const std::string s = R.ibox(89, 39);
        const size_t c = colonAfterFirst(s);
        if (c == std::string::npos) {
            BS = s;
            return;
        }
        const std::string code = s.substr(0, c);
        const double v = ROUNDED(UMAS::EVAL(code));
        // The part before the colon must start with two digits and evaluate to 1..72. For example,
        // "07:12" passes, but "7:12" fails the digit test.
        if (!(code.size() >= 2 && isDigit(code[0]) && isDigit(code[1])) || v < 1 || v > 72)
            R.errorRow(gr(" Κωδικός συμπλ/κών μονάδων (41) αριθμητικό πεδίο [ 01 έως 72 ]"));
        BS = UMAS::REMLCH(code, '0');
        return;
    }
    case 233: BS = R.ibox(88, 38); return;
    case 766: {
        const std::string s = R.ibox(88, 38);
        const size_t p = s.find('/');
        // For example, "12/34" gives 766 = "12" and 767 = "34". Without a slash, 766 is empty and
        // 767 takes the whole text.
        BS = p == std::string::npos ? std::string() : s.substr(0, p);
        return;
    }
    case 767: {
        const std::string s = R.ibox(88, 38);
        const size_t p = s.find('/');
        BS = p == std::string::npos ? s : s.substr(p + 1);
        return;
    }
    // Numbers the 605 values within the current item from 1, since code 78 resets C605.
    case 605: BS = std::to_string(++R.C605); return;
    case 888: BS = sum888(R); return;
    case 905: BS = R.STEIDOS; return;
    case 966: BS = first ? trim(R.box(75)) + " " + trim(R.box(76)) + " " + trim(R.box(77)) : ""; return;
    case 972: {
        std::array<std::string, 7> L;
        for (int i = 1; i <= 6; ++i) L[size_t(i)] = trim(R.ibox(71 + i, 22 + i));
        int f = 1;
        while (f <= 5 && L[size_t(f)].empty()) ++f;
        if (f > 5) BS = L[6];
        else
            for (int i = f; i <= 5; ++i) BS += L[size_t(i)];
        return;
    }
    case 980: FOROLOGIA(R); return;
    case 987: line44(R, 93, 43, false, ""); return;
    case 985: line44(R, 94, 44, false, ""); return;
    case 983: line44(R, 95, 45, false, ""); return;
    case 986: line44(R, 93, 43, true, "2η"); return;
    case 984: line44(R, 94, 44, true, "3η"); return;
    case 982: line44(R, 95, 45, true, "4η"); return;
    case 988: {
        // The check is made only for the first item. It fails only when box 92 is empty and none
        // of boxes 93..95 has a colon after its first character.
        if (!first) return;
        BS = trim(R.box(92));
        if (!BS.empty()) return;
        for (int b = 93; b <= 95; ++b)
            if (colonAfterFirst(R.box(b)) != std::string::npos) return;
        R.errorRow(DISKVAS::ERRMESS(49));
        R.ERR.push_back(DISKVAS::ERRMESS(50));
        R.ERR.push_back(DISKVAS::ERRMESS(51));
        return;
    }
    case 79:
    case 29:
        // A table that names the commodity code's box itself: the item's own code, in its layout.
        BS = DISKET::GOODSCODE(R);
        return;
    case 992: {
        const std::string G = DISKET::GOODSCODE(R);
        // Takes characters 1–8 and 10–11 of the goods code, skipping character 9.
        BS = copy(G, 1, 8) + copy(G, 10, 2);
        return;
    }
    case 991: BS = copy(DISKET::GOODSCODE(R), 13, 4); return;
    case 990: BS = copy(DISKET::GOODSCODE(R), 18, 4); return;
    case 989: BS = copy(DISKET::GOODSCODE(R), 23, 4); return;
    case 993:
        BS = trim(R.box(3));
        // Box 3 must start with '4' or '9'; an empty box is an error.
        if (BS.empty() || (BS[0] != '4' && BS[0] != '9')) R.errorRow(gr(" Λάθος καθεστώς ΔΕΦΚ"));
        return;
    case 994: {
        const std::string s = R.box(2);
        // Takes the text up to the first space, or the whole box when there is no space.
        BS = s.substr(0, s.find(' '));
        if (BS != "IM" && BS != "COM" && BS != "EX" && BS != "EU")
            R.errorRow(gr(" Το Καθεστώς πρέπει να είναι [ IM,COM,EX,EU ] στα ΑΓΓΛΙΚΑ"));
        return;
    }
    case 995: BS = UMAS::LOGOTYPO[9]; return;
    case 698:
    case 996: BS = "20" + copy(R.box(8), 5, 2); return;
    case 997: {
        const PLAT::DateTime t = PLAT::now();
        char b[8];
        // Writes the clock as HHMM. The % 100 keeps each part to two digits, so the four
        // characters and terminator fit in the buffer.
        std::snprintf(b, sizeof b, "%02d%02d", t.hour % 100, t.minute % 100);
        BS = b;
        return;
    }
    case 998: BS = DISKET::date6(R.box(8)); return;
    case 999: BS = R.row().TIMES; return;
    case 699: BS = "GR00" + R.box(7); return;
    case 701: BS = pte ? "0" : ""; return;
    case 702: BS = pte ? R.box(21) : ""; return;
    case 703: BS = pte ? R.box(22) : ""; return;
    case 910: BS = pte ? "13" : "10"; return;
    // IDIOS is set by GET_IDIOS, which has to run before these four codes.
    case 796: BS = std::to_string(R.IDIOS); return;
    case 797: BS = R.IDIOS == 1 ? (R.EXT == "EXP" ? "00300" : "00500") : ""; return;
    case 798: BS = R.IDIOS == 2 ? "GR" : ""; return;
    case 799: BS = R.IDIOS == 2 ? R.box(34) : ""; return;
    // Codes 901 and 903 both depend only on whether box 21 is blank.
    case 901: BS = trim(R.box(21)).empty() ? "1" : "0"; return;
    case 903: BS = trim(R.box(21)).empty() ? "-" : ""; return;
    case 906: BS = trim(R.box(144)).empty() && trim(R.box(28)).empty() ? "0" : ""; return;
    case 907:
        // The result is "1" when box 144 is filled, "6" when both 144 and 28 are blank, and "3"
        // when only 28 is filled.
        BS = !trim(R.box(144)).empty() ? "1" : trim(R.box(28)).empty() ? "6" : "3";
        return;
    // Box 144 is split into characters 1–4 (code 908) and 5–8 (code 909).
    case 908: BS = copy(trim(R.box(144)), 1, 4); return;
    case 909: BS = UMAS::REMLCH(copy(trim(R.box(144)), 5, 4), '0'); return;
    case 920: BS = trim(R.box(34)) + "/" + copy(R.box(8), 5, 2) + "/" + trim(R.box(20)); return;
    case 921: BS = R.box(35); return;
    // The value is empty when box 25 contains "GRLP" anywhere.
    case 955: BS = has(R.box(25), "GRLP") ? "" : R.box(25); return;
    default:
        // Any other code from 1 to 289 reads the box with the same number; the rest give an empty
        // value.
        if (KV >= 1 && KV <= 289) BS = R.box(KV);
        else BS.clear();
        return;
    }
}

// Checks and adjusts R.BS after VALUE has set it. Codes 11 and 21 save their values in AFM11 and
// AFM21, which blank codes 12–13 and 22–23 when set, so 11 and 21 must be handled before them.
void AFTERVALUE(RUN& R) {
    std::string& BS = R.BS;
    switch (R.KV()) {
    case 8: BS = DISKET::date6(BS); return;
    case 11:
        R.AFM11 = BS;
        // The error needs all three blank: the sender's value, box 144 and box 28.
        if (BS.empty() && trim(R.box(144)).empty() && trim(R.box(28)).empty())
            R.error(gr("Οταν δεν υπάρχει Φορ.Αποθήκη ή Ειδική Αδεια, χρειάζεται ο ΑΦΜ Αποστολέα"));
        return;
    case 12:
    case 13:
        if (!R.AFM11.empty()) BS.clear();
        return;
    case 21: R.AFM21 = BS; return;
    case 22:
    case 23:
        if (!R.AFM21.empty()) BS.clear();
        return;
    case 40:
    case 80: country(R, "Καταγωγής"); return;
    case 44: country(R, "Προορισμού"); return;
    case 47:
    case 53: country(R, "Μέσου Μεταφοράς"); return;
    case 54: country(R, "Νομίσματος"); return;
    case 66:
        if (R.AREIDOS <= 1 && BS.empty())
            R.errorRow(gr(" Το πεδίο Σημεία & Αριθμοί - Κόλλα να συμπληρώνεται στο 1ο είδος"));
        return;
    case 84:
    case 884:
        // Requires a two-character part, which holds only when the ibox(84, 34) text has at least
        // four characters.
        if (BS.size() != 2) R.errorRow(gr(" Κωδικός Καθεστώτος 37α να είναι Τετραψήφιο ( 2+2 ) π.χ 4000"));
        return;
    default: return;
    }
}

// Writes one record per tax line of the current item that is non-blank and not already used by
// code 888. Each record is "0115" for V-kind types or "0114" for the others, carrying the item
// number and a running count kept separately for each kind. When EDE is 5, type "600" lines are
// left out.
void FOROLOGIA(RUN& R) {
    static const char* const VTYPES[] = {"MWH", "KGM", "TNE", "057", "072", "KLT", "MIL", "LPA"};
    int V = 0, A = 0;
    R.BS.clear();
    for (int k = 1; k <= 8; ++k) {
        const std::string raw = taxField(R, k, 0);
        if (raw.empty() || raw[0] == ' ' || !R.FOROI888[size_t(k)]) continue;
        const std::string type = trim(raw);
        if (R.EDE == 5 && type == "600") continue;
        R.lineEnd();
        // A type is V-kind when it starts with '0' or with 80–83, or equals one of VTYPES. For
        // example, "810" is V-kind and "600" is not.
        bool kindV = type[0] == '0';
        for (const char* p : {"80", "81", "82", "83"})
            if (type.compare(0, 2, p) == 0) kindV = true;
        for (const char* t : VTYPES)
            if (type == t) kindV = true;
        const int n = kindV ? ++V : ++A;
        R.put((kindV ? "0115:1~2~" : "0114:1~2~") + R.STEIDOS + "~" + std::to_string(n));
        // An A-kind type that does not start with A–D must evaluate into one of RANGES; outside
        // them, error 88 is raised but the record is still written.
        if (!kindV && type[0] != 'A' && type[0] != 'B' && type[0] != 'C' && type[0] != 'D') {
            static const int RANGES[][2] = {{100, 127}, {200, 260}, {300, 350}, {400, 432},
                                            {500, 515}, {600, 750}, {800, 824}};
            const double v = ROUNDED(UMAS::EVAL(type));
            bool inside = false;
            for (const auto& r : RANGES)
                if (v >= r[0] && v <= r[1]) inside = true;
            if (!inside) {
                R.error(DISKVAS::ERRMESS(88));
                R.ERR.push_back("  100-127, 200-240, 300-323, 400-432, 500-515, 600-712, 800-824");
            }
        }
        R.put("~" + type);
        std::string amount;
        if (type == "MWH") {
            const std::string s = R.ibox(89, 39);
            // Unlike colonAfterFirst, this split also accepts a colon in position 0.
            const size_t c = s.find(':');
            amount = c == std::string::npos ? s : s.substr(c + 1);
        } else {
            amount = taxField(R, k, 3);
        }
        amount = trim(amount);
        // The amount always goes out with a dot and without a leading minus; for example, "-12"
        // becomes "12.0".
        if (!amount.empty() && !has(amount, ".")) amount += ".0";
        if (!amount.empty() && amount[0] == '-') amount.erase(0, 1);
        if (kindV) {
            // A V-kind record ends with "V~" and the amount, which also stays in BS.
            R.BS = "V~" + amount;
            R.put("~" + R.BS);
            continue;
        }
        R.put("~" + amount + "~A~0");
        std::string base = trim(taxField(R, k, 1));
        // A base containing "x" is worked out as amount × 100 / rate, rounded, then divided by 100
        // to two decimals. For example, amount 50 and rate 10 give 500, then "5.00".
        if (has(base, "x")) {
            const double rate = UMAS::EVAL(taxField(R, k, 2));
            if (rate == 0 || !std::isfinite(rate)) {
                // A base worked out from the amount needs a rate to divide by.
                base.clear();
                R.error(gr("Βάση \"x\" με μηδενικό συντελεστή στην ") + std::to_string(k) +
                        gr("η γραμμή φόρου του ") + std::to_string(R.AREIDOS) + gr("ου είδους"));
            } else {
                base = FIXED(ROUNDED(UMAS::EVAL(taxField(R, k, 3)) * 100 / rate) / 100, 2);
            }
        }
        R.put("~" + DISKET::TWODECIMALS(base));
        std::string rate = DISKET::TWODECIMALS(trim(taxField(R, k, 2)));
        if (!rate.empty() && !has(rate, ".")) rate += ".0";
        // After the loop, BS holds the rate of the last A-kind line written.
        R.BS = rate;
        R.put("~" + rate);
    }
}

// Reads the current item's ".K" table and writes a "0111" record for each line with a non-empty
// code. Records are numbered 1, 2, … over the written lines only. A code that is not 10
// characters, or a quantity under 1e-6, raises an error but the record is still written, cut to 10
// characters.
void WRITEKRASIA(RUN& R) {
    EKEXTRA::KRASTABLE kb;
    EKEXTRA::READKRAS(EKEXTRA::ITEMNAME(EKEXTRA::DECLNUM(), ".K", std::to_string(R.AREIDOS)), kb);
    R.BS.clear();
    const std::string item = std::to_string(R.AREIDOS);
    int n = 0;
    for (int k = 1; k <= EKEXTRA::KRASTABLE::LINES; ++k) {
        const EKEXTRA::TKRAS& rec = kb.L[size_t(k - 1)];
        const std::string code = trim(rec.KRASCODE);
        if (code.empty()) continue;
        const std::string where = gr("ο στίχο του ") + item + gr("ου είδους");
        if (code.size() != 10) R.error(DISKVAS::ERRMESS(89) + std::to_string(k) + where);
        const std::string q = trim(rec.KRASPOSOT);
        // The negated >= also treats a NaN result as a zero quantity.
        if (!(UMAS::EVAL(q) >= 1e-6)) R.error(gr("Μηδενική Ποσότητα στον ") + std::to_string(k) + where);
        ++n;
        R.lineEnd();
        R.BS = "0111:1~2~" + item + "~" + std::to_string(n) + "~" + copy(code, 1, 10) + "~" + copy(q, 1, 10);
        R.put(R.BS);
    }
}

void GET_IDIOS(RUN& R) {
    const std::string D = trim(R.box(34));
    // Comparison is on trimmed text, so an empty box 34 matches an empty box 21 and gives 1.
    if (D == trim(R.box(21)) || D == trim(R.box(11))) R.IDIOS = 1;
    else if (D == UMAS::AFM_EKTEL) R.IDIOS = 2;
    else {
        // A declarant matching none of the three still gets IDIOS 2, after the warning.
        DISKET::DECLARANTWARNING();
        R.IDIOS = 2;
    }
}

}  // namespace DISKOIL
