// The journal's record as bytes: its encoding and decoding, and the CRC-32 that checks it and the
// count file.
//
// A journal file holds one record at its start (bytes after it are left from longer records and
// never read, but for the clear record that follows a store's pending record, see Journal::commit):
//   0  "KVXJ"
//   4  state: 0 clear, 1 a store pending (the version before's form), 2 a store pending (this
//      version's form, its binding first, see below)
//   5  body length (LONGINT)
//   9  CRC-32 of bytes 0..8 and of the body
//  13  body
// The body of a clear journal: the sizes (a WORD count, then for each file a BYTE name length, the
// name and the size as a 64-bit integer). The body of a pending one: the caller's description (WORD
// length and the bytes), the sizes before the store as in a clear body, a LONGINT count of the ops
// and each op: kind BYTE, name (BYTE length and bytes), offset 64-bit, LONGINT length and bytes.
// In this version's form (state 2) the body begins with the binding to its folder (below) and a
// LONGINT CRC-32 of the head's first 9 bytes and of the binding, all within the record's first
// sector, which a store writes last (see Journal::commit): that part alone tells which store the
// record is, whatever became of the rest; the description, sizes, ops, state and marks follow as
// below, without a second binding. In the version before's form (state 1), a pending body is
// followed by the binding to its folder: "KVXB", the folder's identity (16 bytes)
// and the store count it was written over (64-bit); then by the state of the files it was written
// over: "KVXF", a WORD count of files and for each: name (BYTE length and bytes), BYTE 1 when it was
// there, its size (64-bit), a LONGINT CRC-32 of its whole content (0 but for a file the ops only
// remove), a LONGINT count of pieces and a LONGINT CRC-32 of each (see journalPieces; for a file the
// ops rename to a name they then write, the pieces of that name), a LONGINT
// count (0 or 1) and a LONGINT CRC-32 of the bytes before the end of a file the store grows
// (JournalBefore::context).
// After its sizes (a clear body) or its state (a pending one), a record may hold the marks of the
// files its stores wrote in place (Journal::lastMarks): "KVXM", a WORD count and for each: name (BYTE
// length and bytes), offset (64-bit), LONGINT length, LONGINT CRC-32, a BYTE count (at most
// MARK_HISTORY) and the LONGINT CRC-32 of each earlier state. A record without them (an
// older version's, or one whose stores wrote nothing in place) has no marks. The marks are followed
// by their orders (JournalMark::order): "KVXO", a WORD count (that of the marks) and a 64-bit
// order for each mark in turn; marks without them (an older version's) have the order 0.
// A clear body starts with its binding, "KVXC", the identity and the count its store left, so that a
// clear record torn in its writing (the pending record's bytes after its first ones) still tells in
// its first 41 bytes the count file it cleared for; the sizes follow. (A store's clear record is now
// written after its pending record, which stays whole at the file's start, see Journal::commit;
// clear records torn over the pending one were written in place by earlier versions.)
// (Older versions: one wrote no binding, nor any state: its clear records are read as clear with
// their sizes, its pending records completed only over files that show they may be (see
// Journal::read). The next wrote the binding after the sizes of a clear body and no state after a
// pending one: read alike. Either takes a pending record with the state for a damaged one and never
// applies it, and reads a clear body that starts with its binding as clear, without sizes.)
// All integers little-endian. A journal file that is missing or of 0 bytes is clear, and so is one
// whose first byte is 0 (an older version's clear journal, see Journal::read for where it is one)
// unless its next bytes are those of this record: its first byte damaged.
#include <algorithm>
#include <array>

#include "platform/journal_internal.h"

namespace PLAT {

// ---- CRC-32 ------------------------------------------------------------------------------------

uint32_t crc32(const void* data, size_t n, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

namespace JRN {

void putU16(std::string& b, uint32_t v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char((v >> 8) & 0xFF));
}
void putU32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
}
void putI64(std::string& b, int64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(char((uint64_t(v) >> (8 * i)) & 0xFF));
}

bool fileName(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool headLike(const std::string& b) {
    if (b.size() < 4) return false;
    int other = 0;
    for (size_t i = 0; i < 4; ++i) other += b[i] != "KVXJ"[i];
    return other <= 1;
}

Parsed parse(const std::string& b) {
    Parsed p;
    if (b.empty() || (b[0] == 0 && !headLike(b))) return p;
    p.state = Journal::State::DAMAGED;
    if (b.size() < HEAD || b.compare(0, 4, "KVXJ") != 0) {
        p.fault = b.size() >= HEAD && headLike(b) ? "its first bytes damaged" : "not a journal";
        return p;
    }
    const uint8_t st = uint8_t(b[4]);
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(b[5 + size_t(i)])) << (8 * i);
    if (b.size() - HEAD < len) {
        p.fault = "cut short";
        return p;
    }
    uint32_t want = 0;
    for (int i = 0; i < 4; ++i) want |= uint32_t(uint8_t(b[9 + size_t(i)])) << (8 * i);
    uint32_t c = crc32(b.data(), 9);
    c = crc32(b.data() + HEAD, len, c);
    if (c != want) {
        p.fault = "checksum";
        return p;
    }
    if (st > PENDING_FIRST) {
        p.fault = "unknown state";
        return p;
    }
    p.state = st == 0 ? Journal::State::CLEAR : Journal::State::PENDING;
    p.body = b.substr(HEAD, len);
    return p;
}

std::optional<int64_t> bindingOffset(const std::function<size_t(int64_t, char*, size_t)>& read, uint32_t len) {
    // The heads are read a window at a time; the ops' bytes between them are passed over.
    const int64_t end = int64_t(HEAD) + int64_t(len);
    int64_t at = int64_t(HEAD), bufAt = 0;
    std::string buf;
    bool ok = true;
    auto need = [&](size_t n) -> const char* {
        if (!ok || end - at < int64_t(n)) {
            ok = false;
            return nullptr;
        }
        if (at < bufAt || at + int64_t(n) > bufAt + int64_t(buf.size())) {
            const size_t want = size_t(std::min<int64_t>(std::max<int64_t>(int64_t(n), 256), end - at));
            buf.resize(want);
            buf.resize(read(at, buf.data(), want));
            bufAt = at;
            if (buf.size() < n) {
                ok = false;
                return nullptr;
            }
        }
        return buf.data() + (at - bufAt);
    };
    auto le = [&](size_t n) -> uint64_t {
        const char* p = need(n);
        if (!p) return 0;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t(uint8_t(p[i])) << (8 * i);
        at += int64_t(n);
        return v;
    };
    auto skip = [&](uint64_t n) {
        if (!ok || uint64_t(end - at) < n) ok = false;
        else at += int64_t(n);
    };
    skip(le(2));  // the description
    for (uint64_t i = 0, n = le(2); i < n && ok; ++i) skip(le(1) + 8);  // the sizes
    for (uint64_t i = 0, n = le(4); i < n && ok; ++i) {
        le(1);          // kind
        skip(le(1));    // name
        skip(8);        // offset
        skip(le(4));    // bytes
    }
    if (!ok) return std::nullopt;
    return at;
}

}  // namespace JRN

using namespace JRN;

namespace {

constexpr char BIND_TAG[] = "KVXB";
constexpr char STATE_TAG[] = "KVXF";
constexpr char MARK_TAG[] = "KVXM";
constexpr char ORDER_TAG[] = "KVXO";

// A reader over a body that fails (ok false) instead of reading past its end.
struct Reader {
    const std::string& b;
    size_t at = 0;
    bool ok = true;
    bool need(size_t n) {
        if (!ok || b.size() - at < n) ok = false;
        return ok;
    }
    uint32_t u8() { return need(1) ? uint8_t(b[at++]) : 0; }
    uint32_t u16() {
        if (!need(2)) return 0;
        uint32_t v = uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8;
        at += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
        at += 4;
        return v;
    }
    int64_t i64() {
        if (!need(8)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(b[at + size_t(i)])) << (8 * i);
        at += 8;
        return int64_t(v);
    }
    std::string str(size_t n) {
        if (!need(n)) return {};
        std::string s = b.substr(at, n);
        at += n;
        return s;
    }
    size_t left() const { return ok ? b.size() - at : 0; }
};

void putSizes(std::string& b, const std::map<std::string, int64_t>& sizes) {
    putU16(b, uint32_t(sizes.size()));
    for (const auto& [name, size] : sizes) {
        b.push_back(char(name.size()));
        b += name;
        putI64(b, size);
    }
}

std::map<std::string, int64_t> getSizes(Reader& r) {
    std::map<std::string, int64_t> sizes;
    const uint32_t n = r.u16();
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        std::string name = r.str(r.u8());
        const int64_t size = r.i64();
        if (r.ok) sizes[name] = size;
    }
    return sizes;
}

std::string idOf(std::string id) {
    id.resize(ID_SIZE, '\0');
    return id;
}

void putBinding(std::string& b, const std::string& id, uint64_t count) {
    b += BIND_TAG;
    b += id;
    putI64(b, int64_t(count));
}

// The binding at the reader's place when exactly it is left (or, `more`, at least it); false
// (nothing read) otherwise.
bool getBinding(Reader& r, std::string& id, uint64_t& count, bool more = false, const char* tag = BIND_TAG) {
    if ((more ? r.left() < BIND_SIZE : r.left() != BIND_SIZE) || r.b.compare(r.at, 4, tag) != 0) return false;
    r.at += 4;
    id = r.str(ID_SIZE);
    count = uint64_t(r.i64());
    return r.ok;
}

void putState(std::string& b, const std::vector<JournalBefore>& before) {
    b += STATE_TAG;
    putU16(b, uint32_t(before.size()));
    for (const JournalBefore& f : before) {
        b.push_back(char(f.file.size()));
        b += f.file;
        b.push_back(char(f.existed ? 1 : 0));
        putI64(b, f.size);
        putU32(b, f.whole);
        putU32(b, uint32_t(f.pieces.size()));
        for (uint32_t c : f.pieces) putU32(b, c);
        putU32(b, uint32_t(f.context.size()));
        for (uint32_t c : f.context) putU32(b, c);
    }
}

bool getState(Reader& r, std::vector<JournalBefore>& before) {
    if (r.left() < 6 || r.b.compare(r.at, 4, STATE_TAG) != 0) return false;
    r.at += 4;
    const uint32_t n = r.u16();
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        JournalBefore f;
        f.file = r.str(r.u8());
        const uint32_t existed = r.u8();
        f.size = r.i64();
        f.whole = r.u32();
        const uint32_t pieces = r.u32();
        if (!r.ok || existed > 1 || !fileName(f.file) || f.size < 0 || r.left() / 4 < pieces) return false;
        f.existed = existed == 1;
        f.pieces.reserve(pieces);
        for (uint32_t k = 0; k < pieces; ++k) f.pieces.push_back(r.u32());
        const uint32_t sectors = r.u32();
        if (!r.ok || r.left() / 4 < sectors) return false;
        f.context.reserve(sectors);
        for (uint32_t k = 0; k < sectors; ++k) f.context.push_back(r.u32());
        before.push_back(std::move(f));
    }
    return r.ok;
}

void putMarks(std::string& b, const std::vector<JournalMark>& marks) {
    if (marks.empty()) return;
    b += MARK_TAG;
    putU16(b, uint32_t(marks.size()));
    for (const JournalMark& m : marks) {
        b.push_back(char(m.file.size()));
        b += m.file;
        putI64(b, m.off);
        putU32(b, uint32_t(m.len));
        putU32(b, m.crc);
        b.push_back(char(m.was.size()));
        for (uint32_t c : m.was) putU32(b, c);
    }
    b += ORDER_TAG;
    putU16(b, uint32_t(marks.size()));
    for (const JournalMark& m : marks) putI64(b, int64_t(m.order));
}

// The marks at the reader's place (nothing there: none); false when they do not read whole.
bool getMarks(Reader& r, std::vector<JournalMark>& marks) {
    if (r.left() == 0) return true;
    if (r.left() < 6 || r.b.compare(r.at, 4, MARK_TAG) != 0) return false;
    r.at += 4;
    const uint32_t n = r.u16();
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        JournalMark m;
        m.file = r.str(r.u8());
        m.off = r.i64();
        m.len = int64_t(r.u32());
        m.crc = r.u32();
        const uint32_t states = r.u8();
        if (!r.ok || !fileName(m.file) || m.off < 0 || m.len <= 0 || m.len > MARK_BYTES || states > MARK_HISTORY)
            return false;
        for (uint32_t k = 0; k < states; ++k) m.was.push_back(r.u32());
        marks.push_back(std::move(m));
    }
    // Their orders, where the record keeps them.
    if (!r.ok || r.left() == 0 || r.b.compare(r.at, 4, ORDER_TAG) != 0) return r.ok;
    r.at += 4;
    if (r.u16() != marks.size()) return false;
    for (JournalMark& m : marks) m.order = uint64_t(r.i64());
    return r.ok;
}

// The record of a state and body: the head, with its CRC-32, and the body.
std::string record(uint8_t state, const std::string& body) {
    std::string b = "KVXJ";
    b.push_back(char(state));
    putU32(b, uint32_t(body.size()));
    uint32_t c = crc32(b.data(), b.size());
    c = crc32(body.data(), body.size(), c);
    putU32(b, c);
    return b + body;
}

bool decodePending(const std::string& body, JournalRecord& out, std::string& fault, bool bindingFirst) {
    Reader r{body};
    if (bindingFirst) {
        // The binding and the check of the first part (checked by the caller).
        if (!getBinding(r, out.folderId, out.storeCount, true)) {
            fault = "bad body";
            return false;
        }
        r.u32();
        out.bound = out.bindingFirst = true;
    }
    out.what = r.str(r.u16());
    out.sizes = getSizes(r);
    const uint32_t n = r.u32();
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        JournalOp op;
        const uint32_t kind = r.u8();
        op.file = r.str(r.u8());
        op.off = r.i64();
        op.bytes = r.str(r.u32());
        if (!r.ok) break;
        if (kind < JournalOp::WRITE || kind > JournalOp::RENAME || !fileName(op.file) || op.off < 0 ||
            (kind == JournalOp::REMOVE && (op.off != 0 || !op.bytes.empty())) ||
            (kind == JournalOp::RENAME && (op.off != 0 || !fileName(op.bytes)))) {
            fault = "bad op";
            return false;
        }
        op.kind = JournalOp::Kind(kind);
        out.ops.push_back(std::move(op));
    }
    if (r.ok && r.left() > 0) {
        if (!bindingFirst) out.bound = getBinding(r, out.folderId, out.storeCount, true);
        if (out.bound && r.left() > 0) {
            out.stated = getState(r, out.before);
            if (!out.stated) out.before.clear();
            if (out.stated && !getMarks(r, out.marks)) out.marks.clear();
        }
    }
    if (!r.ok || r.left() != 0) {
        fault = "bad body";
        return false;
    }
    // Only a journal that names its folder may remove or rename a file (an older version never did).
    if (!out.bound)
        for (const JournalOp& op : out.ops)
            if (op.kind == JournalOp::REMOVE || op.kind == JournalOp::RENAME) {
                fault = "bad op";
                return false;
            }
    return true;
}

}  // namespace

std::optional<size_t> JRN::partsEnd(const std::string& b, size_t at) {
    if (at > b.size()) return std::nullopt;
    Reader r{b, at};
    std::vector<JournalBefore> before;
    // The version before ended its pending records with the binding.
    if (r.left() < 4 || b.compare(at, 4, STATE_TAG) != 0) return at;
    if (!getState(r, before)) return std::nullopt;
    std::vector<JournalMark> marks;
    if (r.left() >= 4 && b.compare(r.at, 4, MARK_TAG) == 0 && !getMarks(r, marks)) return std::nullopt;
    return r.at;
}

// ---- Records -----------------------------------------------------------------------------------

JournalRecord decodeJournal(const std::string& bytes) {
    JournalRecord out;
    const Parsed p = parse(bytes);
    out.state = p.state;
    out.fault = p.fault;
    if (p.state == Journal::State::CLEAR) {
        // An older version's clear record may be of a length byte 0 only, or hold no sizes; sizes
        // that do not read whole are unknown.
        if (p.body.empty()) return out;
        Reader r{p.body};
        if (getBinding(r, out.folderId, out.storeCount, true, CLEAR_TAG)) {
            out.bound = true;
            out.sizes = getSizes(r);
            if (r.ok && !getMarks(r, out.marks)) {
                out.marks.clear();
                r.ok = false;
            }
        } else {
            out.sizes = getSizes(r);
            if (r.ok && r.left() > 0) out.bound = getBinding(r, out.folderId, out.storeCount);
        }
        if (!r.ok || r.left() != 0) {
            out.sizes.clear();
            out.bound = false;
            out.folderId.clear();
            out.storeCount = 0;
            out.marks.clear();
        }
        return out;
    }
    if (p.state != Journal::State::PENDING) return out;
    JournalRecord pending;
    pending.state = Journal::State::PENDING;
    const bool first = uint8_t(bytes[4]) == PENDING_FIRST;
    if (first) {
        const std::optional<FirstPart> f = firstPart(bytes);
        if (!f || !f->sound) {
            out.state = Journal::State::DAMAGED;
            out.fault = "bad head";
            return out;
        }
    }
    if (!decodePending(p.body, pending, out.fault, first)) {
        out.state = Journal::State::DAMAGED;
        return out;
    }
    return pending;
}

std::string encodeJournal(const JournalRecord& r) {
    std::string b;
    const bool first = r.state == Journal::State::PENDING && r.bound && r.bindingFirst;
    if (r.state == Journal::State::PENDING) {
        if (first) {
            putBinding(b, idOf(r.folderId), r.storeCount);
            putU32(b, 0);  // the first part's check, below
        }
        putU16(b, uint32_t(r.what.size()));
        b += r.what;
        putSizes(b, r.sizes);
        putU32(b, uint32_t(r.ops.size()));
        for (const JournalOp& op : r.ops) {
            b.push_back(char(op.kind));
            b.push_back(char(op.file.size()));
            b += op.file;
            putI64(b, op.off);
            putU32(b, uint32_t(op.bytes.size()));
            b += op.bytes;
        }
        if (r.bound && !first) putBinding(b, r.folderId, r.storeCount);
        if (r.bound && r.stated) putState(b, r.before);
        if (r.bound && r.stated) putMarks(b, r.marks);
    } else {
        if (r.bound) {
            b += CLEAR_TAG;
            std::string id = r.folderId;
            id.resize(ID_SIZE, '\0');
            b += id;
            putI64(b, int64_t(r.storeCount));
        }
        putSizes(b, r.sizes);
        if (r.bound) putMarks(b, r.marks);
    }
    if (!first) return record(r.state == Journal::State::PENDING ? 1 : 0, b);
    // The first part's check: over the head's first 9 bytes (tag, state, length) and the binding.
    std::string head = "KVXJ";
    head.push_back(char(PENDING_FIRST));
    putU32(head, uint32_t(b.size()));
    std::string check;
    putU32(check, crc32(b.data(), BIND_SIZE, crc32(head.data(), head.size())));
    b.replace(BIND_SIZE, 4, check);
    return record(PENDING_FIRST, b);
}

std::optional<JRN::FirstPart> JRN::firstPart(const std::string& b) {
    if (b.size() < 5 || !headLike(b)) return std::nullopt;
    const bool tagged = b.size() >= HEAD + 4 && b.compare(HEAD, 4, "KVXB") == 0;
    if (uint8_t(b[4]) != PENDING_FIRST && !tagged) return std::nullopt;
    FirstPart f;
    if (b.size() < FIRST_SIZE || b.compare(0, 4, "KVXJ") != 0 || uint8_t(b[4]) != PENDING_FIRST || !tagged) return f;
    uint32_t want = 0;
    for (int i = 0; i < 4; ++i) want |= uint32_t(uint8_t(b[HEAD + BIND_SIZE + size_t(i)])) << (8 * i);
    if (crc32(b.data() + HEAD, BIND_SIZE, crc32(b.data(), 9)) != want) return f;
    f.sound = true;
    f.folderId = b.substr(HEAD + 4, ID_SIZE);
    for (size_t i = 0; i < 8; ++i) f.storeCount |= uint64_t(uint8_t(b[HEAD + 4 + ID_SIZE + i])) << (8 * i);
    return f;
}

}  // namespace PLAT
