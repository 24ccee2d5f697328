// The store formats: records, keys, fields, area chains, the index find and the installed files.
#include "declarations/store.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "declarations/store_journal.h"
#include "declarations/store_tx.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/files.h"

namespace STORE {

// Each index record is 4 bytes RE or FA, a 2-byte word at offset 4, a length byte at offset 6 and
// keyLen key characters, so recSize is keyLen + 7 (10 + 7 = 17 here). Partition d's head record
// sits at record (d-1) × stride, and stride is one more than block.
const Layout DECL{"DISM.DAT", "DISD.DAT", "DISI.DAT", "DISN.DAT", 17, 10, 7201, 7200, 3599, 3600, 3598};
const Layout SHEET{"BISM.DAT", "BISD.DAT", "BISI.DAT", "BISN.DAT", 21, 14, 7001, 7000, 3499, 3500, 3498};

// ---- Records -----------------------------------------------------------------------------------

RR1 RR1::decode(const uint8_t* p) { return {PLAT::getL(p), PLAT::getW(p + 4)}; }
// Writes the 6 bytes RR1::decode reads back: HR at offset 0, NR at offset 4.
void RR1::encode(uint8_t* p) const {
    PLAT::putL(p, HR);
    PLAT::putW(p + 4, NR);
}
RD0 RD0::decode(const uint8_t* p) { return {PLAT::getL(p), PLAT::getW(p + 4)}; }
void RD0::encode(uint8_t* p) const {
    PLAT::putL(p, RP);
    PLAT::putW(p + 4, SZ);
}

// The string at offset 6 is a length byte followed by keyLen characters; find and itemsOf read
// that length byte (b[6]) and the characters (from b+7) directly from the raw record.
Head decodeHead(const Layout& L, const uint8_t* p) {
    return {PLAT::getW(p), PLAT::getW(p + 2), PLAT::getW(p + 4), PLAT::getS(p + 6, L.keyLen)};
}
void encodeHead(const Layout& L, const Head& h, uint8_t* p) {
    PLAT::putW(p, h.SY);
    PLAT::putW(p + 2, h.US);
    PLAT::putW(p + 4, h.FA);
    PLAT::putS(p + 6, L.keyLen, h.TI);
}
Entry decodeEntry(const Layout& L, const uint8_t* p) {
    return {PLAT::getL(p), PLAT::getW(p + 4), PLAT::getS(p + 6, L.keyLen)};
}
void encodeEntry(const Layout& L, const Entry& e, uint8_t* p) {
    PLAT::putL(p, e.RE);
    PLAT::putW(p + 4, e.AL);
    PLAT::putS(p + 6, L.keyLen, e.KL);
}

// ---- Keys and dates ----------------------------------------------------------------------------

std::string padKey(const std::string& key, int n) {
    // Cuts a longer key and pads a shorter one with blanks, e.g. "1500" with n = 10 gives "1500"
    // plus six blanks. Index keys are compared byte for byte in this padded form.
    std::string s = key.substr(0, size_t(n));
    s.resize(size_t(n), ' ');
    return s;
}

// For example, "5001" is partition 5, while "0123" and "" are 0. Callers treat 0 as "not in any
// partition".
int partitionOf(const std::string& key) {
    if (key.empty() || key[0] < '1' || key[0] > '9') return 0;
    return key[0] - '0';
}

// Positions past either string count as blanks. Because INS maps a blank and '0' both to 0, "15 "
// and "150" compare equal. A character below '0' wraps around as a byte, e.g. '-' gives 253 and
// sorts after every digit.
int compareKeys(const std::string& a, const std::string& b, int n) {
    for (int j = 0; j < n; ++j) {
        char x = size_t(j) < a.size() ? a[size_t(j)] : ' ';
        char y = size_t(j) < b.size() ? b[size_t(j)] : ' ';
        if (INS(x) != INS(y)) return INS(x) < INS(y) ? -1 : 1;
    }
    return 0;
}

// "  0500" becomes "0500" and then "500". An all-zero text such as "000" finds no non-zero
// character, so the whole string is erased and the result is "".
std::string numberText(const std::string& s) {
    std::string n;
    for (char c : s)
        if (c != ' ') n += c;
    n.erase(0, std::min(n.find_first_not_of('0'), n.size()));
    return n;
}

// box10 passes through numberText, so "01500" is matched as "1500". With n = "1500", key
// "15000102" and rest 4, len is 8: the key starts with n, is longer than 4 and is no longer than 4
// + 4, so the result is true. An all-blank key gives len 0 (npos + 1) and fails.
bool itemOf(const std::string& box10, const std::string& key, int rest) {
    const std::string n = numberText(box10);
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return true;
    const std::string k = padKey(key, SHEET.keyLen);
    const size_t len = k.find_last_not_of(' ') + 1;
    return k.compare(0, n.size(), n) == 0 && len > n.size() && (rest <= 0 || len <= n.size() + size_t(rest));
}

// Every month gets 31 day slots and every year 12 × 31 = 372. For example, "150395" gives 14 +
// 2×31 + 5×372 = 1936. Impossible dates such as 31 February still get a slot, so insertion and
// removal agree.
std::optional<int32_t> dayKey(const std::string& HM) {
    if (HM.size() != 6) return std::nullopt;
    for (char c : HM)
        if (c < '0' || c > '9') return std::nullopt;
    int dd = (HM[0] - '0') * 10 + (HM[1] - '0');
    int mm = (HM[2] - '0') * 10 + (HM[3] - '0');
    int yy = (HM[4] - '0') * 10 + (HM[5] - '0');
    if (dd < 1 || dd > 31 || mm < 1 || mm > 12) return std::nullopt;
    // Two-digit years below 90 are read as 2000s ("05" becomes 105). Years from 2050 on reach
    // 22320 or more and are rejected below.
    if (yy < 90) yy += 100;
    int32_t day = (dd - 1) + (mm - 1) * 31 + (yy - 90) * 372;
    if (day < 0 || day >= DAY_HEADS) return std::nullopt;
    return day;
}

// ---- Fields ------------------------------------------------------------------------------------

void putField(std::string& data, const std::string& text, bool numberAllowed) {
    size_t L = text.size();
    while (L > 0 && text[L - 1] == ' ') --L;
    bool number = numberAllowed && L >= 1 && L <= 9 && text[0] != '0';
    for (size_t i = 0; number && i < L; ++i)
        if (text[i] < '0' || text[i] > '9') number = false;
    if (number) {
        uint32_t v = 0;
        for (size_t i = 0; i < L; ++i) v = v * 10 + uint32_t(text[i] - '0');
        int n = v <= 255 ? 1 : v <= 65535 ? 2 : v <= 16777215 ? 3 : 4;
        data += char(100 + n);
        for (int k = 0; k < n; ++k) data += char(uint8_t(v >> (8 * k)));
        return;
    }
    // Capping text length at 99 keeps the length byte from ever equalling a number tag (101..104).
    if (L > 99) L = 99;
    data += char(L);
    data.append(text, 0, L);
}

// Returns "" both for a real empty field and for damage, so callers must test bad(). A damaged
// reader stays damaged. Tag 100 carries zero bytes and reads as "0".
std::string FieldReader::next() {
    if (damaged) return "";
    if (i >= data.size()) {
        damaged = true;
        return "";
    }
    uint8_t B = uint8_t(data[i++]);
    if (B <= 99) {
        if (i + B > data.size()) {
            damaged = true;
            return "";
        }
        std::string s = data.substr(i, B);
        i += B;
        return s;
    }
    // Tags 105..255 are never written by putField; FREED_MARK (0xFF) lands here, so a freed record
    // reads as damaged.
    if (B > 104) {
        damaged = true;
        return "";
    }
    size_t n = B - 100u;
    if (i + n > data.size()) {
        damaged = true;
        return "";
    }
    uint32_t v = 0;
    for (size_t k = 0; k < n; ++k) v |= uint32_t(uint8_t(data[i + k])) << (8 * k);
    i += n;
    return std::to_string(v);
}

bool FieldReader::skip() {
    // Sets damaged and returns false in one step.
    if (damaged || i >= data.size()) return !(damaged = true);
    uint8_t B = uint8_t(data[i]);
    // For an invalid tag, n is set to the whole data size so that the bounds test below always
    // fails and marks the reader damaged.
    size_t n = B <= 99 ? B : B <= 104 ? size_t(B - 100) : data.size();
    if (i + 1 + n > data.size()) return !(damaged = true);
    i += 1 + n;
    return true;
}

// On failure the output is zero-filled, so callers that ignore the result still see defined bytes.
bool FieldReader::raw(uint8_t* out, size_t n) {
    if (damaged || i + n > data.size()) {
        damaged = true;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, data.data() + i, n);
    i += n;
    return true;
}

// ---- Area chains -------------------------------------------------------------------------------

Source fileSource(const std::string& path) {
    auto bytes = std::make_shared<std::string>();
    PLAT::File f;
    if (f.open(path, PLAT::File::READ, false)) {
        bytes->resize(size_t(f.size()));
        bytes->resize(f.readSome(0, bytes->data(), bytes->size()));
    }
    Source s;
    s.size = int64_t(bytes->size());
    s.read = [bytes](int64_t off, void* buf, size_t n) {
        if (off < 0 || off + int64_t(n) > int64_t(bytes->size())) return false;
        std::memcpy(buf, bytes->data() + off, n);
        return true;
    };
    return s;
}

// Each area starts with a 4-byte header of big-endian words SIZ and REM. A middle area holds SIZ -
// 8 data bytes and ends with a 4-byte big-endian position of the next area. The last area (REM <=
// SIZ) holds REM - 4 bytes. Every middle area adds at least one byte and the total may not pass
// the first area's REM - 4, so a looping chain always ends in an error.
Chain readChain(const Source& src, int32_t pos, bool sheet) {
    Chain c;
    int64_t limit = -1;  // data bytes the first area announces
    for (;;) {
        // The header and at least one byte after it must lie inside the file.
        if (pos < 0 || int64_t(pos) + 4 >= src.size || pos >= POS_LIMIT) {
            c.error = "area position " + std::to_string(pos) + " outside the file";
            return c;
        }
        uint8_t h[4];
        if (!src.read(pos, h, 4)) {
            c.error = "area header unreadable";
            return c;
        }
        Area a{pos, PLAT::getWBE(h), PLAT::getWBE(h + 2)};
        c.areas.push_back(a);
        // A size or remainder below 5 would leave no room for even one data byte.
        if (a.SIZ < 5 || a.REM < 5) {
            c.error = "area header too small at " + std::to_string(pos);
            return c;
        }
        if (limit < 0) limit = int64_t(a.REM) - 4;
        bool last = a.REM <= a.SIZ;
        int64_t n;
        if (last) {
            n = int64_t(a.REM) - 4;
            int64_t avail = src.size - pos - 4;
            if (sheet) {
                // A sheet's REM counts the 4 bytes after its data.
                if (n > avail + 4) {
                    c.error = "area beyond the end of the file at " + std::to_string(pos);
                    return c;
                }
                n = std::min(n, avail);
            } else if (int64_t(pos) + a.SIZ > src.size) {
                c.error = "area beyond the end of the file at " + std::to_string(pos);
                return c;
            }
        } else {
            if (a.SIZ < 9 || int64_t(pos) + a.SIZ > src.size) {
                c.error = "bad area at " + std::to_string(pos);
                return c;
            }
            n = int64_t(a.SIZ) - 8;
        }
        // Example: a first area with REM 250 allows 246 bytes in total. A chain whose areas add up
        // to more than that is refused, whatever the later REM values say.
        if (int64_t(c.data.size()) + n > limit) {
            c.error = "area chain longer than announced at " + std::to_string(pos);
            return c;
        }
        size_t at = c.data.size();
        c.data.resize(at + size_t(n));
        if (n > 0 && !src.read(int64_t(pos) + 4, c.data.data() + at, size_t(n))) {
            c.error = "area data unreadable at " + std::to_string(pos);
            return c;
        }
        if (last) break;
        uint8_t nx[4];
        if (!src.read(int64_t(pos) + a.SIZ - 4, nx, 4)) {
            c.error = "next-area position unreadable at " + std::to_string(pos);
            return c;
        }
        pos = PLAT::getLBE(nx);
    }
    c.ok = true;
    return c;
}

Lead leadOf(const Source& records, int32_t pos, const std::string& number) {
    // Only a position whose header would start past the end counts as PAST_END. A position exactly
    // 4 bytes before the end fails readChain and is reported as DAMAGED.
    if (pos < 0 || int64_t(pos) + 4 > records.size) return Lead::PAST_END;
    // A chain that cannot be read: its header damaged, or its areas running past the end of the
    // file (cut there, or a header damaged to a size it never had: the two look alike).
    const Chain c = readChain(records, pos, false);
    if (!c.ok) return Lead::DAMAGED;
    // Every field as the store checker reads it: box 1, the boxes, the customer, the tax texts.
    FieldReader fr(c.data);
    const std::string box1 = fr.next();
    if (fr.bad()) return Lead::DAMAGED;
    // The numbers are compared after numberText, so "0500" and "500" name the same record.
    if (numberText(box1) != numberText(number)) return Lead::OTHER;
    // skip and raw do nothing once the reader is damaged, so the single bad() test below covers
    // every field read here.
    for (int i = 2; i <= MAIN_BOXES; ++i) fr.skip();
    const std::string cust = fr.next();
    for (int i = 0; i < 10; ++i) fr.skip();
    uint8_t eif[8];
    fr.raw(eif, 8);
    for (int i = 0; i < 7; ++i) fr.skip();
    // The customer must be 1 to 5 digits, so stol cannot overflow. For example, "70000" is DAMAGED
    // because it exceeds 65535.
    if (fr.bad() || cust.empty() || cust.size() > 5 || cust.find_first_not_of("0123456789") != std::string::npos ||
        std::stol(cust) > 65535)
        return Lead::DAMAGED;
    return Lead::SOUND;
}

// OTHER blames the index file DECL.I; PAST_END and DAMAGED blame the record file DECL.M.
std::string notReplaced(Lead lead) {
    switch (lead) {
    case Lead::SOUND: return "";
    case Lead::OTHER: return PLAT::gr("ΤΟ ΑΡΧΕΙΟ ") + DECL.I + PLAT::gr(" ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΑΝΤΙΚΑΤΑΣΤΑΘΗΚΕ (dstchk)");
    case Lead::PAST_END:
    case Lead::DAMAGED: break;
    }
    return PLAT::gr("ΤΟ ΑΡΧΕΙΟ ") + DECL.M + PLAT::gr(" ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΑΝΤΙΚΑΤΑΣΤΑΘΗΚΕ (dstchk)");
}

// ---- The store files as every update needs them ------------------------------------------------

namespace {

// Only ASCII letters change, so file names can be compared in any case.
std::string upperName(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The fixed part and record size of a store file: its index, freed slots, chains and free areas.
struct Shape {
    int64_t record = 1, least = 0;
};
std::optional<Shape> shapeOf(const std::string& name) {
    const std::string f = upperName(name);
    for (const Layout* L : {&DECL, &SHEET}) {
        // An index must hold all nine partitions, e.g. 9 × 7201 × 17 = 1,101,753 bytes for DECL. A
        // freed-slot file holds nine blocks of 500 words, which is 9000 bytes. A free-area file
        // needs at least one 6-byte RD0 record. A record file may have any size.
        if (f == L->I) return Shape{L->recSize, int64_t(9) * L->stride * L->recSize};
        if (f == L->N) return Shape{2, int64_t(9) * FREED_PER_PARTITION * 2};
        if (f == L->D) return Shape{1, int64_t(RD0::SIZE)};
        if (f == L->M) return Shape{1, 0};
    }
    // A chain file of the older layout (without its whole head area) takes stores, left off its
    // chains and told (the company choice widens it first).
    if (f == "DISH.DAT" || f == "DIPE.DAT") return Shape{int64_t(RR1::SIZE), 0};
    return std::nullopt;
}

}  // namespace

std::string sizeFault(const std::string& file, int64_t size) {
    const std::optional<Shape> s = shapeOf(file);
    // Names that shapeOf does not know, and negative (missing-file) sizes, are never faulted here.
    if (!s || size < 0) return "";
    // For example, a DISH.DAT of 13 bytes fails here because 13 % 6 = 1.
    if (size % s->record != 0)
        return std::to_string(size) + PLAT::gr(" bytes, όχι πολλαπλάσιο του ") + std::to_string(s->record);
    if (size < s->least) return std::to_string(size) + PLAT::gr(" bytes, λιγότερα από ") + std::to_string(s->least);
    return "";
}

// SY - 1 is computed as int. For SY 7200, US may be at most 7199.
bool headSound(const Layout& L, const Head& h) { return (h.SY == L.block || h.SY == L.lendKeep) && h.US <= h.SY - 1; }

std::vector<FilesState::Damage> damagedFiles(const std::string& dirIn, const std::vector<FilesState::Cut>& cut) {
    const std::string dir = withSlash(dirIn);
    std::vector<FilesState::Damage> out;
    const auto passed = [&](const std::string& f) {
        return std::any_of(cut.begin(), cut.end(), [&](const FilesState::Cut& c) { return upperName(c.file) == upperName(f); });
    };
    struct Set {
        const Layout* L;
        std::vector<std::string> files;
    };
    const Set sets[] = {{&DECL, {DECL.M, DECL.D, DECL.I, DECL.N, "DISH.DAT", "DIPE.DAT"}},
                        {&SHEET, {SHEET.M, SHEET.D, SHEET.I, SHEET.N}}};
    // A set with none of its files present is treated as not installed and reports nothing. Once
    // any file of the set exists, every missing one is reported.
    for (const Set& set : sets) {
        std::vector<int64_t> sizes;
        bool inUse = false;
        for (const std::string& f : set.files) {
            sizes.push_back(PLAT::fileSize(dir + f));
            inUse = inUse || sizes.back() >= 0;
        }
        if (!inUse) continue;
        for (size_t i = 0; i < set.files.size(); ++i) {
            const std::string& f = set.files[i];
            // Files already reported as cut are matched without regard to case and are not
            // reported a second time.
            if (passed(f)) continue;
            if (sizes[i] < 0) {
                out.push_back({f, true, ""});
                continue;
            }
            if (std::string why = sizeFault(f, sizes[i]); !why.empty()) {
                out.push_back({f, false, why});
                continue;
            }
            // The heads the updates read before anything else: the nine partition heads of the
            // index, the nine freed-slot counts.
            const Layout& L = *set.L;
            // Only the index and freed-slot files have heads to read. The record, free-area and
            // chain files are judged by size alone.
            if (f != L.I && f != L.N) continue;
            PLAT::File file;
            // A file that exists but cannot be opened adds no head damage.
            if (!file.open(dir + f, PLAT::File::READ, false)) continue;
            // Only the first bad head or count is reported, and it is marked all = false so that
            // only updates of that partition refuse it.
            for (int d = 1; d <= 9; ++d) {
                if (f == L.I) {
                    std::vector<uint8_t> b(size_t(L.recSize));
                    file.readAt(int64_t(d - 1) * L.stride * L.recSize, b.data(), b.size());
                    if (!headSound(L, decodeHead(L, b.data()))) {
                        out.push_back({f, false, PLAT::gr("η κεφαλή ") + std::to_string(d) + PLAT::gr(" είναι εκτός ορίων"), false});
                        break;
                    }
                } else {
                    uint8_t b[2];
                    file.readAt(int64_t(d - 1) * FREED_PER_PARTITION * 2, b, 2);
                    // Each partition's count is the first word of its 500-word block.
                    if (PLAT::getW(b) > FREED_KEPT) {
                        out.push_back({f, false, PLAT::gr("ο μετρητής ") + std::to_string(d) + PLAT::gr(" είναι εκτός ορίων"), false});
                        break;
                    }
                }
            }
        }
    }
    return out;
}

// The missing case and the altered case differ only in their wording; both end with notDone.
std::string damageRefusal(const FilesState::Damage& d, const char* notDone) {
    if (d.missing) return PLAT::gr("ΑΡΧΕΙΟ ") + d.file + PLAT::gr(" ΔΕΝ ΥΠΑΡΧΕΙ - ") + PLAT::gr(notDone);
    return PLAT::gr("ΤΟ ΑΡΧΕΙΟ ") + d.file + PLAT::gr(" ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ") + PLAT::gr(notDone);
}

std::string damageLine(const FilesState::Damage& d) {
    return d.file + ": " + (d.missing ? PLAT::gr("δεν υπάρχει") : d.why);
}

// ---- Index and chains, read only ---------------------------------------------------------------

Found find(const std::string& dir, const Layout& L, const std::string& keyIn) {
    Found r;
    std::string key = padKey(keyIn, L.keyLen);
    int d = partitionOf(key);
    if (d == 0) return r;
    Tx tx(dir);
    // Example: DECL partition 3 has its head at record 2 × 7201 = 14402.
    int64_t h = int64_t(d - 1) * L.stride;
    int64_t last = -1;
    try {
        // A missing index is no index to find the number in: told as damaged.
        int f = tx.open(L.I, false);
        int64_t recs = tx.records(f, L.recSize);
        // Within a group of updates (a renumbering) the index is read whole once, here, and handed
        // on to the updates of the items that follow.
        if (JOURNAL::grouped()) tx.image(f);
        std::vector<uint8_t> b(size_t(L.recSize));
        tx.read(f, h * L.recSize, b.data(), b.size());
        Head head = decodeHead(L, b.data());
        int64_t R = head.FA;
        for (int64_t steps = 0; R != 0; ++steps) {
            // A link outside the file, or more steps than there are records (a loop), marks the
            // list damaged.
            if (R >= recs || steps > recs) {
                r.damaged = true;
                return r;
            }
            tx.read(f, R * L.recSize, b.data(), b.size());
            last = R;
            const char* raw = reinterpret_cast<const char*>(b.data() + 7);
            int32_t RE = PLAT::getL(b.data());
            // A match needs the full padded length in the length byte, the same bytes and a live
            // position. An entry holding NONE is passed over.
            if (b[6] == L.keyLen && std::memcmp(raw, key.data(), size_t(L.keyLen)) == 0 && RE != NONE) {
                r.found = true;
                r.pos = RE;
                r.slot = int32_t(R);
                break;
            }
            // j is the first differing position. When none differs, the entry matched the key but
            // failed the test above, so the walk goes on.
            int j = L.keyLen - 1;
            for (int k = 0; k < L.keyLen; ++k)
                if (raw[k] != key[size_t(k)] || INS(raw[k]) != INS(key[size_t(k)])) {
                    j = k;
                    break;
                }
            if (INS(raw[j]) > INS(key[size_t(j)])) break;
            R = PLAT::getW(b.data() + 4);
        }
        // lastKey is the key of the last entry visited: the match, or the entry the walk stopped
        // at. It stays empty for an empty list.
        if (last >= 0) {
            tx.read(f, last * L.recSize, b.data(), b.size());
            r.lastKey = decodeEntry(L, b.data()).KL;
        }
    } catch (const Damaged&) {
        r.damaged = true;
    }
    return r;
}

Items itemsOf(const std::string& dir, const std::string& number) {
    Items r;
    const Layout& L = SHEET;
    const int d = partitionOf(number);
    // The number plus four item digits must fit in 14 characters, so the number has at most 10. A
    // number with blanks in it, or one that has no partition, yields no items.
    if (d == 0 || number.size() + 4 > size_t(L.keyLen) || number.find(' ') != std::string::npos) return r;
    Tx tx(dir);
    try {
        int f = tx.open(L.I, false);
        int64_t recs = tx.records(f, L.recSize);
        // Within a group of updates (a renumbering) the index is read whole once, here, and handed
        // on to the updates of the items that follow.
        if (JOURNAL::grouped()) tx.image(f);
        std::vector<uint8_t> b(size_t(L.recSize));
        tx.read(f, int64_t(d - 1) * L.stride * L.recSize, b.data(), b.size());
        int64_t R = decodeHead(L, b.data()).FA;
        // Unlike find, this walk does not stop early: it visits the whole partition list. A bad
        // link keeps the items found so far.
        for (int64_t steps = 0; R != 0; ++steps) {
            if (R >= recs || steps > recs) {
                r.damaged = true;
                break;
            }
            tx.read(f, R * L.recSize, b.data(), b.size());
            // The key is compared where it lies (blanks past its length): only an item of the
            // number is decoded.
            const int32_t RE = PLAT::getL(b.data());
            // The length byte is capped at keyLen so a damaged record cannot make the read go past
            // the 14 key characters.
            const size_t len = std::min<size_t>(b[6], size_t(L.keyLen));
            auto at = [&](size_t i) { return i < len ? char(b[7 + i]) : ' '; };
            bool mine = RE != NONE;
            for (size_t i = 0; mine && i < size_t(L.keyLen); ++i) {
                const char c = at(i);
                // Example with number "1500": the key "15000102" followed by blanks matches.
                // "1500010" fails because position 7 must be a digit, and "150001023" fails
                // because position 8 must be blank.
                mine = i < number.size() ? c == number[i] : i < number.size() + 4 ? c >= '0' && c <= '9' : c == ' ';
            }
            if (mine) r.items.emplace_back(padKey(decodeEntry(L, b.data()).KL, L.keyLen), RE);
            R = PLAT::getW(b.data() + 4);
        }
    } catch (const Damaged&) {
        r.damaged = true;
    }
    return r;
}

// A heads count of 0 means only links out of the file and loops count as damage. NONE rows are
// skipped.
ChainWalk walkChain(const Source& src, int32_t head) {
    ChainWalk w;
    w.damaged = !walkNodes(src, 0, head, [&](int32_t hr) {
        if (hr != NONE) w.positions.push_back(hr);
        return true;
    });
    return w;
}

// The record count is size / 6, so a trailing partial record is never read. Example: with heads
// 10000, a chain from head 7 that links to record 3 is damaged, since record 3 is another key's
// head. row returning false ends the walk as sound.
bool walkNodes(const Source& src, int64_t heads, int32_t head, const std::function<bool(int32_t)>& row) {
    const int64_t recs = src.size / 6;
    std::unordered_set<int64_t> seen;
    for (int64_t R = head;;) {
        uint8_t b[6];
        if (R < 0 || R >= recs || (R != head && R < heads) || !seen.insert(R).second || !src.read(R * 6, b, 6))
            return false;
        const RR1 n = RR1::decode(b);
        if (!row(n.HR)) return true;
        if (n.NR == 0) return true;
        R = n.NR;
    }
}

// ---- Installation ------------------------------------------------------------------------------

namespace {

// Every byte is zero except each partition head's SY, which is set to block. US and FA are 0, so
// every list is empty. The size equals shapeOf's least, so sizeFault accepts the new file and
// headSound accepts each head.
std::string indexImage(const Layout& L) {
    std::string img(size_t(9) * size_t(L.stride) * size_t(L.recSize), '\0');
    for (int d = 0; d < 9; ++d) {
        Head h;
        h.SY = uint16_t(L.block);
        encodeHead(L, h, reinterpret_cast<uint8_t*>(img.data()) + size_t(d) * size_t(L.stride) * size_t(L.recSize));
    }
    return img;
}

// Every node holds HR NONE and NR 0, so each head starts an empty chain.
std::string chainImage(int heads) {
    std::string img(size_t(heads) * 6, '\0');
    RR1 empty;
    for (int i = 0; i < heads; ++i) empty.encode(reinterpret_cast<uint8_t*>(img.data()) + size_t(i) * 6);
    return img;
}

// An existing file is never overwritten, and its image is built only when the file is missing.
void installOne(const std::string& dir, const std::string& name, const std::function<std::string()>& image) {
    std::string p = dir + name;
    if (PLAT::fileSize(p) >= 0) return;
    PLAT::writeWholeNew(p, image());
}

}  // namespace

// The free-area files get 2000 zero bytes (1000 words). The freed-slot files get 9000 zero bytes,
// so every count is 0. DISH.DAT gets 22320 × 6 = 133,920 bytes and DIPE.DAT 60,000 bytes.
void installFiles(const std::string& dirIn) {
    std::string dir = dirIn;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    installOne(dir, "DISM.DAT", [] { return std::string(); });
    installOne(dir, "DISD.DAT", [] { return std::string(2000, '\0'); });
    installOne(dir, "DISI.DAT", [] { return indexImage(DECL); });
    installOne(dir, "DISN.DAT", [] { return std::string(9000, '\0'); });
    installOne(dir, "DISH.DAT", [] { return chainImage(DAY_HEADS); });
    installOne(dir, "DIPE.DAT", [] { return chainImage(CUST_HEADS); });
    installOne(dir, "BISM.DAT", [] { return std::string(); });
    installOne(dir, "BISD.DAT", [] { return std::string(2000, '\0'); });
    installOne(dir, "BISI.DAT", [] { return indexImage(SHEET); });
    installOne(dir, "BISN.DAT", [] { return std::string(9000, '\0'); });
}

}  // namespace STORE
