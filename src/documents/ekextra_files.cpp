// The side files of a declaration: their names and the codecs and readers of their records.
#include <algorithm>
#include <set>
#include <vector>

#include "common/umas.h"
#include "declarations/store.h"
#include "documents/ekextra.h"
#include "platform/codec.h"
#include "platform/files.h"

namespace EKEXTRA {

// ---- Names ------------------------------------------------------------------------------------

// The number as the store matches a record with its key, so that a side file's name and the
// declaration's key can never disagree.
std::string SIDENUMBER(const std::string& number) { return STORE::numberText(number); }

// Box 1 is read again on each call, so every name built from DECLNUM follows what box 1 holds at
// that moment, normalised the same way as the store's key.
std::string DECLNUM() { return SIDENUMBER(BOD::SOB(BOD::DIA, BOD::GV, 1)); }

// Blanks go first so that a box 3 of " 02" loses its blank and then its zero and gives "2"; taking
// the zeros first would leave the leading blank in place.
std::string SHEETSUFFIX(const std::string& box3) { return UMAS::REMLCH(UMAS::REMLCH(box3, ' '), '0'); }

// The main page is always item "1", whatever the continuation-sheet record holds.
std::string SHEETSUFFIX(bool sheet) { return sheet ? SHEETSUFFIX(BOD::SOB(BOD::BIS, BOD::GB, 3)) : "1"; }

// The number is normalised here as well, so callers may pass box 1 or a key raw; SIDENAME("  0500
// ", ".T44") and SIDENAME("500", ".T44") give the same path.
std::string SIDENAME(const std::string& number, const std::string& ext) { return UMAS::PATH + SIDENUMBER(number) + ext; }

std::string ITEMNAME(const std::string& number, const std::string& ext, const std::string& suffix) {
    return UMAS::PATH + SIDENUMBER(number) + ext + suffix;
}

// Box 3 is taken unnormalised, so sheet "02" names the container file ".02", while SHEETSUFFIX
// gives "2" for the other item files; ITEMEXTS lists both container spellings for that reason.
std::string CONTAINERSHEET(bool sheet) { return sheet ? BOD::SOB(BOD::BIS, BOD::GB, 3) : "01"; }

std::string CONTAINERNAME(const std::string& number, const std::string& sheet) {
    return UMAS::PATH + SIDENUMBER(number) + "." + sheet;
}

// Example: number "1234567890" with sheet "01" gives UMAS::PATH + "12345678.01". The empty result
// for numbers of 8 characters or fewer lets callers skip a second lookup under the same name.
std::string OLDCONTAINERNAME(const std::string& numberIn, const std::string& sheet) {
    const std::string number = SIDENUMBER(numberIn);
    if (number.size() <= 8) return "";
    return UMAS::PATH + number.substr(0, 8) + "." + sheet;
}

std::string SIDEFILE(const std::string& ext) { return SIDENAME(DECLNUM(), ext); }

std::string ITEMFILE(const std::string& ext, bool sheet) { return ITEMNAME(DECLNUM(), ext, SHEETSUFFIX(sheet)); }

std::string CONTAINERFILE(bool sheet) { return CONTAINERNAME(DECLNUM(), CONTAINERSHEET(sheet)); }

// ---- The list of side files -----------------------------------------------------------------

std::vector<std::string> ITEMEXTS(int item) {
    // Example: item 7 gives .V7 .K7 .O7 .L7 .07 .7, and item 12 gives .V12 .K12 .O12 .L12 .12 with
    // no one-digit form. Digits are taken modulo 100, so only items 1..99 keep their own container
    // name.
    const std::string n = std::to_string(item);
    std::vector<std::string> e = {".V" + n, ".K" + n, ".O" + n, ".L" + n};
    e.push_back(std::string(".") + char('0' + item / 10 % 10) + char('0' + item % 10));
    if (item < 10) e.push_back("." + n);
    return e;
}

std::vector<std::string> SIDEEXTS(const std::vector<int>& items) {
    // These are the 15 extensions of the declaration as a whole, in mixed case. ISSIDEEXT compares
    // them upper-cased, so the case written here does not have to match the disk.
    std::vector<std::string> e = {".T44", ".TIT", ".EGR", ".eur", ".dil", ".cma", ".cmb", ".byg",
                                  ".in1", ".in2", ".zon", ".T5",  ".tir", ".ait", ".dao"};
    for (int item : items)
        for (std::string& x : ITEMEXTS(item)) e.push_back(std::move(x));
    return e;
}

// This covers every item from 1 to 99 in order, for callers that must sweep a number whose
// continuation items are unknown.
std::vector<int> EVERYITEM() {
    std::vector<int> all;
    for (int i = 1; i <= 99; ++i) all.push_back(i);
    return all;
}

// Traces: ".V2" skips the letter and gives 2; ".01" has no letter and gives 1; ".T44" leaves
// "T44", which is not all digits, and gives 0, as do ".T5" and ".in1".
int ITEMOFEXT(const std::string& ext) {
    // An empty text, a lone point or a text without a leading point belongs to no item.
    if (ext.size() < 2 || ext[0] != '.') return 0;
    size_t i = 1;
    if (std::string("VKOL").find(ext[1]) != std::string::npos) i = 2;
    const std::string digits = ext.substr(i);
    // More than two digits (".123") or nothing after the letter (".L") is no item file.
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    // ".V02" is no name the program makes; "." + "02" is the container file's
    if (i == 2 && digits[0] == '0') return 0;
    // At most two decimal digits reach stoi, so it cannot throw here.
    return std::stoi(digits);
}

// With an empty number the names would be UMAS::PATH + extension alone, files of no declaration,
// so nothing is removed.
void REMOVESIDE(const std::string& number, const std::vector<std::string>& exts) {
    if (SIDENUMBER(number).empty()) return;
    for (const std::string& e : exts) PLAT::removeFile(SIDENAME(number, e));
}

namespace {

// Only ASCII a..z are raised; bytes of the code page's own letters are left as they are.
std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

bool ISSIDEEXT(const std::string& ext) {
    // The set is built once, on the first call, from the declaration extensions and those of items
    // 1..99; repeated spellings collapse into one entry.
    static const std::set<std::string> all = [] {
        std::set<std::string> s;
        for (const std::string& e : SIDEEXTS(EVERYITEM())) s.insert(upperAscii(e));
        return s;
    }();
    // The match ignores ASCII case, so ".t44", ".T44" and ".v2" all count.
    return all.count(upperAscii(ext)) != 0;
}

// An empty number would turn the prefix into "." alone and match names of no declaration, so
// nothing is returned.
std::vector<std::string> SIDEFILESOF(const std::string& numberIn) {
    const std::string number = SIDENUMBER(numberIn);
    std::vector<std::string> out;
    if (number.empty()) return out;
    for (std::string& name : PLAT::namesBeginning(UMAS::PATH, number + "."))
        if (ISSIDEEXT(name.substr(number.size()))) out.push_back(std::move(name));
    return out;
}

// ---- Codecs -----------------------------------------------------------------------------------
namespace {

// A file image laid over a table of `size` bytes: the bytes the image has, zeros after them.
struct Image {
    // The buffer always holds exactly the table's size, so fixed offsets never read past it,
    // whatever length the file had.
    std::vector<uint8_t> b;
    size_t avail;  // bytes the image really covers
    // Bytes of the image beyond the table's size are ignored; missing bytes stay zero.
    Image(const std::string& bytes, size_t size) : b(size, 0), avail(std::min(bytes.size(), size)) {
        std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()), avail, b.begin());
    }
    // string[cap] at off: the length byte cut to the capacity and to the characters the image has.
    std::string S(size_t off, int cap) const {
        // The length is bounded by the capacity and by the bytes the image really has. Example:
        // avail 10, off 5, length byte 20, cap 15 gives min(20, 15) = 15, then min(15, 10 - 5 - 1)
        // = 4 characters.
        if (off >= avail) return "";
        size_t n = std::min<size_t>(b[off], size_t(cap));
        n = std::min(n, avail - off - 1);
        return std::string(reinterpret_cast<const char*>(b.data() + off + 1), n);
    }
};

std::string bytesOf(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// Cell (r, c) sits at (r*8 + c)*21, one length byte and 20 characters, so 45*8*21 = 7560 = SIZE.
std::string TDILOS::encode() const {
    std::vector<uint8_t> b(SIZE, 0);
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) PLAT::putS(b.data() + size_t(r * COLS + c) * (CAP + 1), CAP, C[size_t(r)][size_t(c)]);
    return bytesOf(b);
}

TDILOS TDILOS::decode(const std::string& bytes) {
    const Image im(bytes, SIZE);
    TDILOS t;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) t.C[size_t(r)][size_t(c)] = im.S(size_t(r * COLS + c) * (CAP + 1), CAP);
    return t;
}

// Each row is 44 bytes: the code as string[21] at 0 and the reference at 22, giving 17*44 = 748.
std::string THESI44::encode() const {
    std::vector<uint8_t> b(SIZE, 0);
    for (int r = 0; r < ROWS; ++r) {
        PLAT::putS(b.data() + size_t(r) * 44, CAP, CODE[size_t(r)]);
        PLAT::putS(b.data() + size_t(r) * 44 + 22, CAP, REF[size_t(r)]);
    }
    return bytesOf(b);
}

THESI44 THESI44::decode(const std::string& bytes) {
    THESI44 t;
    // Only an image of exactly 646 bytes takes the older stride of 38 (two string[18] at 0 and
    // 19); any other length, shorter ones included, is read in the current layout.
    if (bytes.size() == OLD_SIZE) {
        const Image im(bytes, OLD_SIZE);
        for (int r = 0; r < ROWS; ++r) {
            t.CODE[size_t(r)] = im.S(size_t(r) * 38, OLD_CAP);
            t.REF[size_t(r)] = im.S(size_t(r) * 38 + 19, OLD_CAP);
        }
        return t;
    }
    const Image im(bytes, SIZE);
    for (int r = 0; r < ROWS; ++r) {
        t.CODE[size_t(r)] = im.S(size_t(r) * 44, CAP);
        t.REF[size_t(r)] = im.S(size_t(r) * 44 + 22, CAP);
    }
    return t;
}

std::string ST_TIR::encode() const {
    std::vector<uint8_t> b(SIZE, 0);
    for (int i = 0; i < 4; ++i) PLAT::putS(b.data() + size_t(i) * (CAP + 1), CAP, T[size_t(i)]);
    return bytesOf(b);
}

ST_TIR ST_TIR::decode(const std::string& bytes) {
    ST_TIR t;
    // Anything up to 64 bytes, an empty image included, is read with the older stride of 16 (4*16
    // = 64); the current layout uses 4*18 = 72.
    const bool old = bytes.size() <= OLD_SIZE;
    const Image im(bytes, old ? OLD_SIZE : SIZE);
    const int cap = old ? OLD_CAP : CAP;
    for (int i = 0; i < 4; ++i) t.T[size_t(i)] = im.S(size_t(i) * size_t(cap + 1), cap);
    return t;
}

// There are 90 entries of 12 bytes each (length byte plus 11 characters): 1080.
std::string CONTBUF::encode() const {
    std::vector<uint8_t> b(SIZE, 0);
    for (int i = 0; i < ENTRIES; ++i) PLAT::putS(b.data() + size_t(i) * (CAP + 1), CAP, E[size_t(i)]);
    return bytesOf(b);
}

CONTBUF CONTBUF::decode(const std::string& bytes) {
    const Image im(bytes, SIZE);
    CONTBUF t;
    for (int i = 0; i < ENTRIES; ++i) t.E[size_t(i)] = im.S(size_t(i) * (CAP + 1), CAP);
    return t;
}

std::string EGRDOC::encode() const {
    return UMAS::cut(EGGRCODE, CODE_CAP) + "\r\n" + UMAS::cut(EGGRNAME, NAME_CAP) + "\r\n";
}

// A line the text lacks leaves its field empty; longer lines are cut to the capacities.
EGRDOC EGRDOC::decode(const std::string& bytes) {
    const std::vector<std::string> lines = PLAT::splitLines(bytes);
    EGRDOC d;
    if (lines.size() > 0) d.EGGRCODE = UMAS::cut(lines[0], CODE_CAP);
    if (lines.size() > 1) d.EGGRNAME = UMAS::cut(lines[1], NAME_CAP);
    return d;
}

// Only emptiness of the code is tested, so a code of blanks still counts as a line.
bool VASTABLE::any() const {
    for (const TVAS& l : L)
        if (!l.VASCODE.empty()) return true;
    return false;
}

// Each record places code string[15] at 0, description string[25] at 16 and amount string[11] at
// 42; 16 + 26 + 12 = 54 = REC.
std::string VASTABLE::encode() const {
    std::vector<uint8_t> b(SIZE, 0);
    for (int r = 0; r < LINES; ++r) {
        uint8_t* p = b.data() + size_t(r) * REC;
        PLAT::putS(p, 15, L[size_t(r)].VASCODE);
        PLAT::putS(p + 16, 25, L[size_t(r)].VASPER);
        PLAT::putS(p + 42, 11, L[size_t(r)].VASPOSOT);
    }
    return bytesOf(b);
}

VASTABLE VASTABLE::decode(const std::string& bytes) {
    const Image im(bytes, SIZE);
    VASTABLE t;
    for (int r = 0; r < LINES; ++r) {
        const size_t o = size_t(r) * REC;
        t.L[size_t(r)] = {im.S(o, 15), im.S(o + 16, 25), im.S(o + 42, 11)};
    }
    return t;
}

bool KRASTABLE::any() const {
    for (const TKRAS& l : L)
        if (!l.KRASCODE.empty()) return true;
    return false;
}

// A quantity on a line with no code is left out of the sum.
double KRASTABLE::total() const {
    double s = 0;
    for (const TKRAS& l : L)
        if (!l.KRASCODE.empty()) s += UMAS::EVAL(l.KRASPOSOT);
    return s;
}

// Each record places code string[10] at 0 and quantity string[11] at 11; 11 + 12 = 23 = REC, and
// 40*23 = 920.
std::string KRASTABLE::encode() const {
    std::vector<uint8_t> b(SIZE, 0);
    for (int r = 0; r < LINES; ++r) {
        uint8_t* p = b.data() + size_t(r) * REC;
        PLAT::putS(p, 10, L[size_t(r)].KRASCODE);
        PLAT::putS(p + 11, 11, L[size_t(r)].KRASPOSOT);
    }
    return bytesOf(b);
}

KRASTABLE KRASTABLE::decode(const std::string& bytes) {
    const Image im(bytes, SIZE);
    KRASTABLE t;
    for (int r = 0; r < LINES; ++r) {
        const size_t o = size_t(r) * REC;
        t.L[size_t(r)] = {im.S(o, 10), im.S(o + 11, 11)};
    }
    return t;
}

bool PINAYT::any() const {
    for (const BOD::MOT& m : V)
        if (!m.ON.empty()) return true;
    return false;
}

// Vehicle n is encoded at n*BOD::MOT::SIZE into a zeroed table of SIZE bytes.
std::string PINAYT::encode() const {
    std::vector<uint8_t> b(SIZE, 0);
    for (int n = 0; n < CARS; ++n) V[size_t(n)].encode(b.data() + size_t(n) * BOD::MOT::SIZE);
    return bytesOf(b);
}

PINAYT PINAYT::decode(const std::string& bytes) {
    const Image im(bytes, SIZE);
    PINAYT t;
    // A record the file does not cover whole is taken up to the file's end (the rest zero).
    for (int n = 0; n < CARS; ++n) {
        const size_t o = size_t(n) * BOD::MOT::SIZE;
        // Decoding stops at the first record that starts past the file's end, so later vehicles
        // stay default. A record only partly covered is decoded with zeros from the padded buffer.
        if (o >= im.avail) break;
        t.V[size_t(n)] = BOD::MOT::decode(im.b.data() + o);
    }
    return t;
}

// ---- Readers and writers ---------------------------------------------------------------------
namespace {

// A side file written whole, its state kept first for the declaration in the editor.
template <class T>
void writeKept(const std::string& name, const T& t) {
    // The file is kept before the write, so the snapshot holds the state it had before this
    // change.
    KEEPING().keep(name);
    PLAT::writeWholeAtomic(name, t.encode());
}

template <class T>
bool readInto(const std::string& name, T& t) {
    // A missing file decodes an empty image, giving an empty table, and reports false.
    const auto whole = PLAT::readWhole(name);
    t = T::decode(whole ? *whole : std::string());
    return whole.has_value();
}

}  // namespace

bool READGRID(const std::string& name, TDILOS& t) { return readInto(name, t); }
void WRITEGRID(const std::string& name, const TDILOS& t) { writeKept(name, t); }

bool READT44(const std::string& name, THESI44& t, bool* oldLayout) {
    const auto whole = PLAT::readWhole(name);
    t = THESI44::decode(whole ? *whole : std::string());
    // This is true only for a file that exists and is exactly 646 bytes long.
    if (oldLayout) *oldLayout = whole && whole->size() == THESI44::OLD_SIZE;
    return whole.has_value();
}
void WRITET44(const std::string& name, const THESI44& t) { writeKept(name, t); }

bool READTIT(const std::string& name, ST_TIR& t) { return readInto(name, t); }
void WRITETIT(const std::string& name, const ST_TIR& t) { writeKept(name, t); }

bool READCONT(const std::string& name, CONTBUF& t) { return readInto(name, t); }
void WRITECONT(const std::string& name, const CONTBUF& t) { writeKept(name, t); }

bool READEGR(const std::string& name, EGRDOC& t) { return readInto(name, t); }
void WRITEEGR(const std::string& name, const EGRDOC& t) { writeKept(name, t); }

bool READVAS(const std::string& name, VASTABLE& t) { return readInto(name, t); }
bool READKRAS(const std::string& name, KRASTABLE& t) { return readInto(name, t); }
bool READCARS(const std::string& name, PINAYT& t) { return readInto(name, t); }

namespace {

template <class T>
void writeOrRemove(const std::string& name, const T& t) {
    // Keeping comes first on both paths, because a removal also changes what the declaration had.
    KEEPING().keep(name);
    // A table whose lines all lack a code removes the file, so a later read finds it missing and
    // empty.
    if (t.any())
        PLAT::writeWholeAtomic(name, t.encode());
    else
        PLAT::removeFile(name);
}

}  // namespace

void WRITEVAS(const std::string& name, const VASTABLE& t) { writeOrRemove(name, t); }
void WRITEKRAS(const std::string& name, const KRASTABLE& t) { writeOrRemove(name, t); }
void WRITECARS(const std::string& name, const PINAYT& t) { writeOrRemove(name, t); }

bool READEGGIISI(std::string& number) {
    // The file is named relative to the working folder, not UMAS::PATH. A missing file gives ""
    // and false; an empty file gives "" and true.
    const auto lines = PLAT::readLines(EGGIISI);
    number = lines && !lines->empty() ? UMAS::cut((*lines)[0], EGGIISI_CAP) : std::string();
    return lines.has_value();
}

// This file is not under a declaration number, so it goes through no keeping; the number is
// written as given, and cut only on reading.
void WRITEEGGIISI(const std::string& number) { PLAT::writeWholeAtomic(EGGIISI, number + "\r\n"); }

// ---- ISO 6346 ---------------------------------------------------------------------------------

int ISO6346VALUE(char c) {
    // Values skip each multiple of 11. Trace for 'L': 10 + 11 = 21, then +1 for B or later gives
    // 22, then +1 for L or later gives 23.
    if (c < 'A' || c > 'Z') return -1;
    int v = 10 + (c - 'A');
    if (c >= 'B') ++v;  // 11 is skipped
    if (c >= 'L') ++v;  // 22
    if (c >= 'V') ++v;  // 33
    return v;
}

char CONTAINER_DIGIT(const std::string& S) {
    // Only the first ten characters count, so a check digit typed after them does not change the
    // result.
    if (S.size() < 10) return '?';
    long sum = 0;
    for (int i = 0; i < 10; ++i) {
        const char c = S[size_t(i)];
        int v;
        if (i < 4) {
            v = ISO6346VALUE(c);
            if (v < 0) return '?';
        } else {
            if (c < '0' || c > '9') return '?';
            v = c - '0';
        }
        // Character i is weighted 2^i, from 1 for the first letter to 512 for the last digit.
        sum += long(v) << i;
    }
    const int r = int(sum % 11);
    // A remainder of 10 gives the digit 0, so the result is always a single digit.
    return r == 10 ? '0' : char('0' + r);
}

}  // namespace EKEXTRA
