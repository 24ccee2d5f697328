// What the declaration editor asks of the store before it acts on the side files of a number it
// opens: whether a store still waits, the state of the declaration stored under the number, and
// whether the record file holds a declaration of the number that the index does not name.
#include <cstdio>
#include <memory>
#include <set>

#include "declarations/store.h"
#include "declarations/store_tx.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace STORE {

namespace {

// Reads the record file where asked, a piece at a time: a company's record file can hold tens of
// megabytes, and a record's chain only a few of them.
Source pieceSource(const std::string& path) {
    auto f = std::make_shared<PLAT::File>();
    Source s;
    if (!f->open(path, PLAT::File::READ, false)) return s;
    s.size = f->size();
    s.read = [f, size = s.size](int64_t off, void* buf, size_t n) {
        if (off < 0 || off + int64_t(n) > size) return false;
        return f->readSome(off, buf, n) == n;
    };
    return s;
}

std::string hex8(uint32_t v) {
    char b[9];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

// The first field of a record (box 1) as the store matches a record with its key.
bool holdsNumber(const Chain& c, const std::string& number) {
    if (!c.ok) return false;
    FieldReader fr(c.data);
    const std::string first = fr.next();
    return !fr.bad() && numberText(first) == number;
}

// The areas of the free-area list that lie inside the record file (a damaged entry names none).
std::vector<std::pair<int64_t, int64_t>> freeAreas(const std::string& path, int64_t mSize) {
    std::vector<std::pair<int64_t, int64_t>> out;
    const auto bytes = PLAT::readWhole(path);
    if (!bytes || bytes->size() < RD0::SIZE) return out;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes->data());
    const int64_t n = RD0::decode(p).RP;
    for (int64_t i = 1; i <= n && (i + 1) * int64_t(RD0::SIZE) <= int64_t(bytes->size()); ++i) {
        const RD0 a = RD0::decode(p + i * RD0::SIZE);
        if (a.RP >= 0 && a.SZ > 8 && int64_t(a.RP) + a.SZ <= mSize) out.emplace_back(a.RP, int64_t(a.RP) + a.SZ);
    }
    return out;
}

// Whether the record of NUMBER at pos was deleted by a version that did not mark it: an index
// record that no list links holds the number and names pos (the entry its deletion unlinked, its
// slot not taken since), and neither the day chain of its date nor its customer's chain names pos
// (its deletion took it off them). Read where a record of the number lies outside every free
// area while the index names none: the rare case only.
bool deletedUnmarked(const std::string& dir, const Chain& c, int32_t pos, const std::string& number) {
    const auto index = PLAT::readWhole(dir + DECL.I);
    if (!index) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(index->data());
    const int64_t recs = int64_t(index->size()) / DECL.recSize;
    // The records holding the number and naming pos.
    std::vector<int64_t> held;
    for (int64_t r = 0; r < recs; ++r) {
        if (r % DECL.stride == 0) continue;
        const uint8_t* e = b + r * DECL.recSize;
        if (PLAT::getL(e) != pos || e[6] == 0 || e[6] > DECL.keyLen) continue;
        if (numberText(decodeEntry(DECL, e).KL) == number) held.push_back(r);
    }
    if (held.empty()) return false;
    // None of them linked: the list of the number's partition walked whole (a broken list tells
    // nothing, and the record counts as stored).
    const int d = partitionOf(number);
    if (d == 0) return false;
    std::set<int64_t> linked;
    int64_t R = PLAT::getW(b + int64_t(d - 1) * DECL.stride * DECL.recSize + 4);
    for (int64_t steps = 0; R != 0; ++steps) {
        if (R < 0 || R >= recs || steps > recs) return false;
        linked.insert(R);
        R = PLAT::getW(b + R * DECL.recSize + 4);
    }
    for (const int64_t r : held)
        if (linked.count(r)) return false;
    // Off its day and customer chains. A record whose date or customer cannot be read is not
    // called deleted.
    FieldReader fr(c.data);
    std::string date;
    for (int i = 1; i <= MAIN_BOXES; ++i) {
        std::string s = fr.next();
        if (i == 8) date = s;
    }
    const std::string cust = fr.next();
    if (fr.bad() || cust.empty() || cust.size() > 5 || cust.find_first_not_of("0123456789") != std::string::npos)
        return false;
    auto names = [&](const char* file, int heads, int32_t head) {
        const Source src = fileSource(dir + file);
        if (src.size < int64_t(heads) * int64_t(RR1::SIZE)) return true;
        bool found = false;
        const bool whole = walkNodes(src, heads, head, [&](int32_t hr) { return !(found = hr == pos); });
        return found || !whole;
    };
    if (const auto day = dayKey(date.substr(0, std::min<size_t>(6, date.size())))) {
        if (names("DISH.DAT", DAY_HEADS, *day)) return false;
    }
    const long cn = std::stol(cust);
    if (cn < CUST_HEADS && names("DIPE.DAT", CUST_HEADS, int32_t(cn))) return false;
    return true;
}

}  // namespace

bool settledForSideFiles(const std::string& dirIn) {
    const std::string dir = withSlash(dirIn);
    return PLAT::Journal(dir + JOURNAL_FILE).read().state == PLAT::Journal::State::CLEAR &&
           !PLAT::fileExists(dir + JOURNAL_HELD);
}

std::string storedState(const std::string& dirIn, const std::string& number) {
    const std::string dir = withSlash(dirIn);
    const std::string n = numberText(number);
    if (n.empty()) return "-";
    // The store count last: a state taken where it was 0 (before the folder kept counts) reads as
    // an older version wrote it.
    const uint32_t count = storeCount(dir, n);
    const std::string counted = count == 0 ? std::string() : "G" + hex8(count);
    const Found f = find(dir, DECL, padKey(n, DECL.keyLen));
    if (f.damaged) return "?" + counted;
    if (!f.found) return "-" + counted;
    const Chain c = readChain(pieceSource(dir + DECL.M), f.pos, false);
    // A chain that cannot be read is told by its position alone: any store of the number moves it.
    return "D" + hex8(uint32_t(f.pos)) + (c.ok ? hex8(PLAT::crc32(c.data.data(), c.data.size())) : std::string("!")) +
           counted;
}

Unindexed unindexedRecord(const std::string& dirIn, const std::string& number) {
    Unindexed r;
    const std::string dir = withSlash(dirIn);
    const std::string n = numberText(number);
    if (n.empty()) return r;
    const Source src = pieceSource(dir + DECL.M);
    if (src.size <= 4) return r;
    // Box 1 is stored as text (a length byte, the characters, blanks and zeros perhaps before the
    // digits) or, for up to nine digits, as a number (100 + its byte count, the bytes low first).
    std::string asNumber;
    if (n.size() <= 9 && n.find_first_not_of("0123456789") == std::string::npos) {
        const uint32_t v = uint32_t(std::stoul(n));
        const int k = v <= 255 ? 1 : v <= 65535 ? 2 : v <= 16777215 ? 3 : 4;
        asNumber += char(100 + k);
        for (int i = 0; i < k; ++i) asNumber += char(uint8_t(v >> (8 * i)));
    }
    // Where a record of the number may begin (its area's header, 4 bytes before box 1).
    std::set<int64_t> heads;
    constexpr int64_t PIECE = int64_t(1) << 20, BACK = 4 + 1 + 99, OVERLAP = 2 * BACK;
    std::string buf;
    for (int64_t base = 0; base < src.size; base += PIECE - OVERLAP) {
        const int64_t len = std::min(PIECE, src.size - base);
        buf.resize(size_t(len));
        if (!src.read(base, buf.data(), buf.size())) break;
        // A hit is taken in the piece that has room before it (the first piece, or past the
        // overlap): every hit is met whole in some piece with the bytes before it.
        auto usable = [&](size_t h) { return base == 0 || int64_t(h) >= BACK; };
        if (!asNumber.empty())
            for (size_t h = buf.find(asNumber); h != std::string::npos; h = buf.find(asNumber, h + 1))
                if (usable(h) && base + int64_t(h) >= 4) heads.insert(base + int64_t(h) - 4);
        for (size_t h = buf.find(n); h != std::string::npos; h = buf.find(n, h + 1)) {
            if (!usable(h)) continue;
            const size_t end = h + n.size();
            for (size_t j = h; j-- > 0 && end - j <= 100;) {
                if (size_t(uint8_t(buf[j])) == end - j - 1 && base + int64_t(j) >= 4) heads.insert(base + int64_t(j) - 4);
                if (buf[j] != ' ' && buf[j] != '0') break;
            }
        }
        if (base + len >= src.size) break;
    }
    if (heads.empty()) return r;
    const auto freed = freeAreas(dir + DECL.D, src.size);
    for (const int64_t pos : heads) {
        if (pos >= POS_LIMIT) continue;
        if (!holdsNumber(readChain(src, int32_t(pos), false), n)) continue;
        bool isFree = false;
        for (const auto& [from, to] : freed) isFree = isFree || (pos >= from && pos < to);
        if (isFree) continue;
        if (deletedUnmarked(dir, readChain(src, int32_t(pos), false), int32_t(pos), n)) continue;
        r.found = true;
        r.pos = int32_t(pos);
        return r;
    }
    return r;
}

std::string replaceRefusal(const std::string& dirIn, const std::string& number) {
    const std::string dir = withSlash(dirIn);
    const std::string n = numberText(number);
    if (n.empty()) return "";
    const Found f = find(dir, DECL, padKey(n, DECL.keyLen));
    if (!f.found) return "";
    return notReplaced(leadOf(pieceSource(dir + DECL.M), f.pos, n));
}

}  // namespace STORE
