// The journal of all-or-nothing stores, the capture of a store's writes, and the recording of file
// events for the crash tests.
//
// A journal file holds one record at its start (bytes after it are left from longer records and
// never read):
//   0  "KVXJ"
//   4  state: 0 clear, 1 a store pending
//   5  body length (LONGINT)
//   9  CRC-32 of bytes 0..8 and of the body
//  13  body
// The body of a clear journal: the sizes (a WORD count, then for each file a BYTE name length, the
// name and the size as a 64-bit integer). The body of a pending one: the caller's description (WORD
// length and the bytes), the sizes before the store as in a clear body, a LONGINT count of the ops
// and each op: kind BYTE, name (BYTE length and bytes), offset 64-bit, LONGINT length and bytes.
// Either body is followed by the binding to its folder: "KVXB", the folder's identity (16 bytes)
// and a store count (64-bit): of a pending record the count it was written over, of a clear one
// the count its store left. (An older version wrote no binding: its clear records are read as
// clear, with their sizes; its pending records are completed only in a folder without a count file.
// An older version takes a pending record with a binding for a damaged one, and never applies it.)
// All integers little-endian. A journal file that is missing, of 0 bytes or whose first byte is 0
// (an older version's clear journal) is clear.
//
// The count file beside the journal (32 bytes, written in place): "KVXS", the identity (16 bytes),
// the count (64-bit), CRC-32 of bytes 0..27.
#include "platform/journal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <strings.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <set>

#include "platform/fatal.h"
#include "platform/filehooks.h"
#include "platform/files.h"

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

namespace {

// ---- Recording ---------------------------------------------------------------------------------

bool recordingOn = false;
std::vector<FileEvent> events;

// The kill test mode: the changes left before the stop, and the name that starts the count.
int killLeft = 0;
bool killCounting = false;
std::string killFrom;

void armFromEnvironment() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* v = std::getenv("KORVEX_KILL_AFTER_WRITES");
    if (!v || !*v) return;
    const std::string s = v;
    const size_t colon = s.find(':');
    const int n = std::atoi(s.substr(0, colon).c_str());
    if (n > 0) killAfterWrites(n, colon == std::string::npos ? std::string() : s.substr(colon + 1));
}

// ---- Capture -----------------------------------------------------------------------------------

constexpr int64_t PAGE = 4096;

struct Overlay {
    int fd = -1;           // the file on the disk, read-only; -1 when it is not there
    int64_t valid = 0;     // bytes of the disk's content that still show through
    int64_t logical = -1;  // the size as the capture sees it; -1 missing
    std::map<int64_t, std::vector<uint8_t>> pages;
    ~Overlay() {
        if (fd >= 0) ::close(fd);
    }
};

struct CaptureState {
    std::string folder;  // resolved, ending in "/" (empty: the working folder)
    std::map<std::string, std::unique_ptr<Overlay>> files;
    std::vector<JournalOp> ops;
};

CaptureState* cap = nullptr;

std::string nameIn(const std::string& path) { return path.substr(cap->folder.size()); }

Overlay& overlay(const std::string& path) {
    auto it = cap->files.find(path);
    if (it != cap->files.end()) return *it->second;
    auto o = std::make_unique<Overlay>();
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) != 0) fatal("size", path);
        o->fd = fd;
        o->valid = o->logical = int64_t(st.st_size);
    } else if (errno != ENOENT && errno != ENOTDIR) {
        fatal("open", path);
    }
    return *cap->files.emplace(path, std::move(o)).first->second;
}

std::vector<uint8_t>& page(const std::string& path, Overlay& o, int64_t p) {
    auto it = o.pages.find(p);
    if (it != o.pages.end()) return it->second;
    std::vector<uint8_t> buf(size_t(PAGE), 0);
    if (o.fd >= 0 && p * PAGE < o.valid) {
        const size_t want = size_t(std::min(PAGE, o.valid - p * PAGE));
        size_t got = 0;
        while (got < want) {
            ssize_t r = pread(o.fd, buf.data() + got, want - got, off_t(p * PAGE + int64_t(got)));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) fatal("read", path);
            if (r == 0) break;
            got += size_t(r);
        }
    }
    return o.pages.emplace(p, std::move(buf)).first->second;
}

void putBytes(const std::string& path, Overlay& o, int64_t off, const void* buf, size_t n) {
    const auto* in = static_cast<const uint8_t*>(buf);
    int64_t at = off;
    size_t left = n;
    while (left > 0) {
        const int64_t p = at / PAGE, in0 = at % PAGE;
        const size_t k = size_t(std::min<int64_t>(int64_t(left), PAGE - in0));
        std::memcpy(page(path, o, p).data() + in0, in, k);
        in += k;
        at += int64_t(k);
        left -= k;
    }
    o.logical = std::max<int64_t>(std::max<int64_t>(o.logical, 0), off + int64_t(n));
}

void cutTo(Overlay& o, int64_t n) {
    for (auto it = o.pages.begin(); it != o.pages.end();) {
        const int64_t start = it->first * PAGE;
        if (start >= n) {
            it = o.pages.erase(it);
            continue;
        }
        if (start + PAGE > n) std::fill(it->second.begin() + (n - start), it->second.end(), 0);
        ++it;
    }
    o.valid = std::min(o.valid, n);
    o.logical = n;
}

// ---- Journal records ---------------------------------------------------------------------------

constexpr size_t HEAD = 13;
constexpr char BIND_TAG[] = "KVXB";
constexpr size_t ID_SIZE = 16;
constexpr size_t BIND_SIZE = 4 + ID_SIZE + 8;
constexpr char COUNT_TAG[] = "KVXS";
constexpr size_t COUNT_SIZE = 4 + ID_SIZE + 8 + 4;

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

void putBinding(std::string& b, const std::string& id, uint64_t count) {
    b += BIND_TAG;
    b += id;
    putI64(b, int64_t(count));
}

// The binding at the reader's place when exactly it is left; false (nothing read) otherwise.
bool getBinding(Reader& r, std::string& id, uint64_t& count) {
    if (r.left() != BIND_SIZE || r.b.compare(r.at, 4, BIND_TAG) != 0) return false;
    r.at += 4;
    id = r.str(ID_SIZE);
    count = uint64_t(r.i64());
    return r.ok;
}

// A name an op may carry: one file of the journal's folder.
bool fileName(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string record(uint8_t state, const std::string& body) {
    std::string b = "KVXJ";
    b.push_back(char(state));
    putU32(b, uint32_t(body.size()));
    uint32_t c = crc32(b.data(), b.size());
    c = crc32(body.data(), body.size(), c);
    putU32(b, c);
    return b + body;
}

struct Parsed {
    Journal::State state = Journal::State::CLEAR;
    std::string fault;
    std::string body;
};

Parsed parse(const std::string& b) {
    Parsed p;
    if (b.empty() || b[0] == 0) return p;
    p.state = Journal::State::DAMAGED;
    if (b.size() < HEAD || b.compare(0, 4, "KVXJ") != 0) {
        p.fault = "not a journal";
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
    if (st > 1) {
        p.fault = "unknown state";
        return p;
    }
    p.state = st == 0 ? Journal::State::CLEAR : Journal::State::PENDING;
    p.body = b.substr(HEAD, len);
    return p;
}

// The journal's record: its head and the body its length gives (bytes after it, left from a longer
// record, are not read); "" when the file is missing. A length beyond the file reads what is there,
// which fails the check.
std::string readRecord(const std::string& dos) {
    File f;
    if (!f.open(dos, File::READ, false)) return {};
    std::string b(HEAD, '\0');
    b.resize(f.readSome(0, b.data(), HEAD));
    if (b.size() < HEAD || b.compare(0, 4, "KVXJ") != 0) return b;
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(b[5 + size_t(i)])) << (8 * i);
    const int64_t size = f.size();
    const size_t want = size_t(std::min<int64_t>(int64_t(len), std::max<int64_t>(0, size - int64_t(HEAD))));
    b.resize(HEAD + want);
    b.resize(HEAD + f.readSome(int64_t(HEAD), b.data() + HEAD, want));
    return b;
}

std::string folderOf(const std::string& resolved) {
    const size_t slash = resolved.find_last_of('/');
    return slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1);
}

void syncFolder(const std::string& dir) {
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) fatal("open folder", dir);
    if (fsync(dfd) != 0) fatal("sync", dir);
    ::close(dfd);
    HOOK::record(FileEvent::FLUSHDIR, dir);
}

void syncData(int fd, const std::string& path) {
    if (fdatasync(fd) != 0) fatal("sync", path);
    HOOK::record(FileEvent::FLUSH, path);
}

// Writes a record at the start of the journal file and flushes it (the folder too when the journal
// file is new); unflushed when `flush` is false.
void writeRecord(const std::string& path, const std::string& rec, bool flush = true) {
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    File f(path, File::READWRITE_CREATE);
    f.writeAt(0, rec.data(), rec.size());
    if (flush) syncData(f.handle(), path);
    f.close();
    if (!existed) syncFolder(folderOf(path));
}

// ---- The count file ----------------------------------------------------------------------------

struct Count {
    enum { MISSING, OK, BAD } state = MISSING;
    JournalCount c;
};

Count readCount(const std::string& dos) {
    Count k;
    File f;
    if (!f.open(dos, File::READ, false)) return k;
    std::string b(COUNT_SIZE + 1, '\0');
    b.resize(f.readSome(0, b.data(), b.size()));
    auto c = decodeJournalCount(b);
    k.state = c ? Count::OK : Count::BAD;
    if (c) k.c = *c;
    return k;
}

std::string randomId() {
    std::string id(ID_SIZE, '\0');
    size_t got = 0;
    while (got < id.size()) {
        const ssize_t n = getrandom(id.data() + got, id.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    if (got < id.size()) {
        // No random source: the time, the process and an address, spread over the bytes.
        uint64_t x = uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^
                     (uint64_t(::getpid()) << 32) ^ uint64_t(reinterpret_cast<uintptr_t>(&id));
        for (size_t i = 0; i < id.size(); ++i) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            id[i] = char(id[i] ^ char(x & 0xFF));
        }
    }
    return id;
}

// A new identity with the count 0, written whole and flushed with the folder: the count file is on
// the disk before any journal names it.
JournalCount newCount(const std::string& dos) {
    JournalCount c{randomId(), 0};
    writeWholeAtomic(dos, encodeJournalCount(c));
    return c;
}

// The count moved on, in place, and flushed.
void writeCount(const std::string& dos, const JournalCount& c) {
    const std::string b = encodeJournalCount(c);
    File f(dos, File::READWRITE);
    f.writeAt(0, b.data(), b.size());
    syncData(f.handle(), f.path());
}

// Why a pending record may not be completed in the folder whose count file is `k`; empty when it
// may.
std::string misfit(const JournalRecord& r, const Count& k) {
    if (!r.bound)
        return k.state == Count::MISSING ? std::string() : "an older version's journal in a folder that counts its stores";
    if (k.state == Count::MISSING) return "a journal of another folder (this one counts no stores)";
    if (k.state == Count::BAD) return "the folder's store count is damaged";
    if (k.c.folderId != r.folderId) return "a journal of another folder";
    if (k.c.storeCount == r.storeCount || k.c.storeCount == r.storeCount + 1) return "";
    return "a journal written over store " + std::to_string(r.storeCount) + ", the folder is at store " +
           std::to_string(k.c.storeCount);
}

// Makes the ops on the disk and flushes every file they wrote; the sizes they left (-1: removed).
std::map<std::string, int64_t> applyOps(const std::string& dir, const std::vector<JournalOp>& ops) {
    std::map<std::string, std::unique_ptr<File>> open;
    std::set<std::string> removed;
    bool created = false;
    for (const JournalOp& op : ops) {
        auto it = open.find(op.file);
        if (op.kind == JournalOp::REMOVE) {
            if (it != open.end()) open.erase(it);
            const std::string p = resolve(dir + op.file);
            if (::unlink(p.c_str()) == 0) {
                HOOK::record(FileEvent::REMOVE, p);
                HOOK::made(p);
            } else if (errno != ENOENT) {
                fatal("erase", p);
            }
            removed.insert(op.file);
            created = true;  // the folder changed: flushed at the end
            continue;
        }
        removed.erase(op.file);
        if (it == open.end()) {
            const std::string p = dir + op.file;
            if (::access(p.c_str(), F_OK) != 0) created = true;
            auto f = std::make_unique<File>();
            f->open(p, File::READWRITE_CREATE);
            it = open.emplace(op.file, std::move(f)).first;
        }
        File& f = *it->second;
        switch (op.kind) {
            case JournalOp::WRITE: f.writeAt(op.off, op.bytes.data(), op.bytes.size()); break;
            case JournalOp::CUT: f.truncate(op.off); break;
            case JournalOp::WHOLE:
                f.writeAt(0, op.bytes.data(), op.bytes.size());
                f.truncate(int64_t(op.bytes.size()));
                break;
            case JournalOp::REMOVE: break;
        }
    }
    // The writeback of every file started at once, then each waited for: the flushes overlap.
    for (auto& [name, f] : open) sync_file_range(f->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    std::map<std::string, int64_t> sizes;
    for (auto& [name, f] : open) {
        syncData(f->handle(), f->path());
        sizes[name] = f->size();
        f->close();
    }
    for (const std::string& name : removed) sizes[name] = -1;
    if (created) syncFolder(dir);
    return sizes;
}

// The sizes of the files of the ops as they stand (-1: missing), for a store found made.
std::map<std::string, int64_t> sizesNow(const std::string& dir, const std::vector<JournalOp>& ops) {
    std::map<std::string, int64_t> sizes;
    for (const JournalOp& op : ops) {
        if (sizes.count(op.file)) continue;
        struct stat st;
        sizes[op.file] = ::stat(resolve(dir + op.file).c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
    }
    return sizes;
}

// The sizes kept after a store: the files it wrote in place (and those kept already) as it left
// them; the files it removed no more.
void keepSizes(std::map<std::string, int64_t>& sizes, const std::vector<JournalOp>& ops,
               const std::map<std::string, int64_t>& after) {
    std::set<std::string> inPlace;
    for (const JournalOp& op : ops)
        if (op.kind == JournalOp::WRITE || op.kind == JournalOp::CUT) inPlace.insert(op.file);
    for (const auto& [name, size] : after) {
        if (size < 0)
            sizes.erase(name);
        else if (inPlace.count(name) || sizes.count(name))
            sizes[name] = size;
    }
}

bool decodePending(const std::string& body, JournalRecord& out, std::string& fault) {
    Reader r{body};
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
        if (kind < JournalOp::WRITE || kind > JournalOp::REMOVE || !fileName(op.file) || op.off < 0 ||
            (kind == JournalOp::REMOVE && (op.off != 0 || !op.bytes.empty()))) {
            fault = "bad op";
            return false;
        }
        op.kind = JournalOp::Kind(kind);
        out.ops.push_back(std::move(op));
    }
    if (r.ok && r.left() > 0) out.bound = getBinding(r, out.folderId, out.storeCount);
    if (!r.ok || r.left() != 0) {
        fault = "bad body";
        return false;
    }
    // Only a journal that names its folder may remove a file (an older version never did).
    if (!out.bound)
        for (const JournalOp& op : out.ops)
            if (op.kind == JournalOp::REMOVE) {
                fault = "bad op";
                return false;
            }
    return true;
}

}  // namespace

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
        out.sizes = getSizes(r);
        if (r.ok && r.left() > 0) out.bound = getBinding(r, out.folderId, out.storeCount);
        if (!r.ok || r.left() != 0) {
            out.sizes.clear();
            out.bound = false;
            out.folderId.clear();
            out.storeCount = 0;
        }
        return out;
    }
    if (p.state != Journal::State::PENDING) return out;
    JournalRecord pending;
    pending.state = Journal::State::PENDING;
    if (!decodePending(p.body, pending, out.fault)) {
        out.state = Journal::State::DAMAGED;
        return out;
    }
    return pending;
}

std::string encodeJournal(const JournalRecord& r) {
    std::string b;
    if (r.state == Journal::State::PENDING) {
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
    } else {
        putSizes(b, r.sizes);
    }
    if (r.bound) putBinding(b, r.folderId, r.storeCount);
    return record(r.state == Journal::State::PENDING ? 1 : 0, b);
}

std::optional<JournalCount> decodeJournalCount(const std::string& b) {
    if (b.size() != COUNT_SIZE || b.compare(0, 4, COUNT_TAG) != 0) return std::nullopt;
    uint32_t want = 0;
    for (int i = 0; i < 4; ++i) want |= uint32_t(uint8_t(b[COUNT_SIZE - 4 + size_t(i)])) << (8 * i);
    if (crc32(b.data(), COUNT_SIZE - 4) != want) return std::nullopt;
    JournalCount c;
    c.folderId = b.substr(4, ID_SIZE);
    for (int i = 0; i < 8; ++i) c.storeCount |= uint64_t(uint8_t(b[4 + ID_SIZE + size_t(i)])) << (8 * i);
    return c;
}

std::string encodeJournalCount(const JournalCount& c) {
    std::string b = COUNT_TAG;
    std::string id = c.folderId;
    id.resize(ID_SIZE, '\0');
    b += id;
    putI64(b, int64_t(c.storeCount));
    putU32(b, crc32(b.data(), b.size()));
    return b;
}

// ---- Journal -----------------------------------------------------------------------------------

Journal::Journal(std::string dosPath) : dos(std::move(dosPath)) {}

std::string Journal::folder() const {
    const size_t slash = dos.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : dos.substr(0, slash + 1);
}

std::string Journal::countFile() const {
    const size_t slash = dos.find_last_of("\\/");
    const size_t dot = dos.find_last_of('.');
    const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? dos : dos.substr(0, dot);
    return stem + ".SEQ";
}

std::map<std::string, int64_t> Journal::lastSizes() const {
    const JournalRecord r = decodeJournal(readRecord(dos));
    if (r.state == State::DAMAGED) return {};
    if (r.state == State::PENDING) return misfit(r, readCount(countFile())).empty() ? r.sizes : std::map<std::string, int64_t>{};
    // A clear record that names another folder (or one whose count file is gone) keeps sizes of
    // files that are not these.
    if (r.bound) {
        const Count k = readCount(countFile());
        if (k.state != Count::OK || k.c.folderId != r.folderId) return {};
    }
    return r.sizes;
}

void Journal::commit(const std::vector<JournalOp>& ops, const std::string& what) {
    if (ops.empty()) return;
    const std::string path = resolve(dos);
    const std::string dir = folderOf(path);
    for (const JournalOp& op : ops)
        if (!fileName(op.file)) fatal("journal", path, "a file outside the folder");
    std::map<std::string, int64_t> sizes = lastSizes();
    const Count k = readCount(countFile());
    const JournalCount count = k.state == Count::OK ? k.c : newCount(countFile());
    // The bytes a larger store left after the clear record are cut away first: they are never
    // read, and whether the cut reaches the disk or not, the clear record stands.
    {
        File f;
        if (f.open(path, File::READWRITE, false)) {
            const Parsed now = parse(readRecord(dos));
            if (now.state == State::CLEAR && !now.body.empty() && f.size() > int64_t(HEAD + now.body.size()) + 65536)
                f.truncate(int64_t(HEAD + now.body.size()));
        }
    }
    JournalRecord pending{State::PENDING, {}, what, ops, sizes, true, count.folderId, count.storeCount};
    writeRecord(path, encodeJournal(pending));
    keepSizes(sizes, ops, applyOps(dir, ops));
    // The store is made and flushed: the count moves on, then the journal is cleared. The clear
    // record is not waited for: the count on the disk tells it already (a pending journal one
    // count behind is only cleared, nothing is written again), and the next store's pending record
    // is flushed over it.
    const JournalCount next{count.folderId, count.storeCount + 1};
    writeCount(countFile(), next);
    writeRecord(path, encodeJournal(JournalRecord{State::CLEAR, {}, {}, {}, sizes, true, next.folderId, next.storeCount}),
                false);
}

Journal::Read Journal::read() const {
    Read out;
    const JournalRecord r = decodeJournal(readRecord(dos));
    out.state = r.state;
    out.fault = r.fault;
    if (r.state != State::PENDING) return out;
    out.fault = misfit(r, readCount(countFile()));
    if (!out.fault.empty()) {
        out.state = State::DAMAGED;
        return out;
    }
    out.what = r.what;
    out.ops = r.ops;
    out.folderId = r.folderId;
    out.storeCount = r.storeCount;
    return out;
}

void Journal::complete(const Read& pending) {
    if (pending.state != State::PENDING) return;
    const std::string path = resolve(dos);
    const std::string dir = folderOf(path);
    std::map<std::string, int64_t> sizes = lastSizes();
    if (pending.folderId.empty()) {
        // An older version's journal, in a folder that counts no stores yet.
        if (readCount(countFile()).state != Count::MISSING) return;
        keepSizes(sizes, pending.ops, applyOps(dir, pending.ops));
        writeRecord(path, encodeJournal(JournalRecord{State::CLEAR, {}, {}, {}, sizes, false, {}, 0}));
        return;
    }
    const Count k = readCount(countFile());
    if (k.state != Count::OK || k.c.folderId != pending.folderId) return;
    const JournalCount next{pending.folderId, pending.storeCount + 1};
    if (k.c.storeCount == pending.storeCount) {
        keepSizes(sizes, pending.ops, applyOps(dir, pending.ops));
        writeCount(countFile(), next);
    } else if (k.c.storeCount == next.storeCount) {
        // Made whole and counted: only the clear was stopped. Nothing is written again (a file that
        // another kind of store shares may have changed since).
        keepSizes(sizes, pending.ops, sizesNow(dir, pending.ops));
    } else {
        return;
    }
    writeRecord(path, encodeJournal(JournalRecord{State::CLEAR, {}, {}, {}, sizes, true, next.folderId, next.storeCount}));
}

std::string Journal::setAside() {
    const std::string path = resolve(dos);
    const std::string dir = folderOf(path);
    std::string base = path.substr(dir.size());
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
    for (int k = 1; k < 1000; ++k) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".B%02d", k);
        const std::string name = base + ext;
        if (::link(path.c_str(), (dir + name).c_str()) == 0) {
            HOOK::record(FileEvent::LINK, path, 0, nullptr, 0, dir + name);
            HOOK::made(dir + name);
            syncFolder(dir);
            // The damaged journal is kept under the new name (the same file); a clear journal, a
            // new file, takes the journal's name.
            writeWholeAtomic(dos, encodeJournal(JournalRecord{}));
            return name;
        }
        if (errno == ENOENT) return std::string();
        if (errno != EEXIST) fatal("link " + path + " as", dir + name);
    }
    fatal("journal", path, "no free name to keep it aside");
}

// ---- Capture -----------------------------------------------------------------------------------

Capture::Capture(const std::string& dosFolder) {
    if (cap) fatal("capture", dosFolder, "a capture is open already");
    cap = new CaptureState;
    std::string f = resolve(dosFolder);
    if (!f.empty() && f.back() != '/') f += '/';
    cap->folder = f;
}

Capture::~Capture() {
    delete cap;
    cap = nullptr;
}

std::vector<JournalOp> Capture::take() {
    if (!cap) return {};
    std::vector<JournalOp> ops = std::move(cap->ops);
    delete cap;
    cap = nullptr;
    return ops;
}

// ---- Recording ---------------------------------------------------------------------------------

void recordFileEvents(bool on) {
    recordingOn = on;
    if (on) events.clear();
}

std::vector<FileEvent> recordedFileEvents() { return events; }

void killAfterWrites(int n, const std::string& from) {
    killLeft = n > 0 ? n : 0;
    killFrom = from;
    killCounting = killLeft > 0 && from.empty();
}

namespace HOOK {

bool captured(const std::string& path) {
    if (!cap) return false;
    if (path.size() <= cap->folder.size() || path.compare(0, cap->folder.size(), cap->folder) != 0) return false;
    return path.find('/', cap->folder.size()) == std::string::npos;
}

void capWrite(const std::string& path, int64_t off, const void* buf, size_t n) {
    Overlay& o = overlay(path);
    putBytes(path, o, off, buf, n);
    JournalOp op{JournalOp::WRITE, nameIn(path), off, std::string(static_cast<const char*>(buf), n)};
    cap->ops.push_back(std::move(op));
}

void capCut(const std::string& path, int64_t size) {
    Overlay& o = overlay(path);
    cutTo(o, size);
    cap->ops.push_back(JournalOp{JournalOp::CUT, nameIn(path), size, {}});
}

void capWhole(const std::string& path, const std::string& bytes) {
    Overlay& o = overlay(path);
    o.pages.clear();
    o.valid = 0;
    o.logical = 0;
    putBytes(path, o, 0, bytes.data(), bytes.size());
    cap->ops.push_back(JournalOp{JournalOp::WHOLE, nameIn(path), 0, bytes});
}

void capRemove(const std::string& path) {
    Overlay& o = overlay(path);
    o.pages.clear();
    if (o.fd >= 0) ::close(o.fd);
    o.fd = -1;
    o.valid = 0;
    o.logical = -1;
    cap->ops.push_back(JournalOp{JournalOp::REMOVE, nameIn(path), 0, {}});
}

bool capRename(const std::string& from, const std::string& to) {
    if (!captured(from) || !captured(to)) fatal("rename " + from + " to", to, "a rename out of the store's folder");
    std::optional<std::string> bytes = capImage(from);
    if (!bytes) return false;
    if (from == to) return true;
    capWhole(to, *bytes);
    capRemove(from);
    return true;
}

void capList(const std::string& dirIn, const std::string& pattern, std::vector<std::string>& names) {
    if (!cap) return;
    std::string dir = dirIn == "." ? std::string() : dirIn;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (dir != cap->folder) return;
    bool changed = false;
    for (const auto& [path, o] : cap->files) {
        const std::string name = nameIn(path);
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        const auto at = std::find(names.begin(), names.end(), name);
        if (o->logical >= 0 && at == names.end()) {
            names.push_back(name);
            changed = true;
        } else if (o->logical < 0 && at != names.end()) {
            names.erase(at);
        }
    }
    if (changed) std::sort(names.begin(), names.end());
}

int64_t capSize(const std::string& path) { return overlay(path).logical; }

size_t capRead(const std::string& path, int, int64_t off, void* buf, size_t n) {
    Overlay& o = overlay(path);
    if (o.logical <= off) return 0;
    n = size_t(std::min<int64_t>(int64_t(n), o.logical - off));
    auto* out = static_cast<uint8_t*>(buf);
    int64_t at = off;
    size_t left = n;
    while (left > 0) {
        const int64_t p = at / PAGE, in0 = at % PAGE;
        size_t k = size_t(std::min<int64_t>(int64_t(left), PAGE - in0));
        auto it = o.pages.find(p);
        if (it != o.pages.end()) {
            std::memcpy(out, it->second.data() + in0, k);
        } else {
            // Pages the capture holds nothing of are read straight from the disk, a run at a time.
            size_t run = k;
            while (run < left && !o.pages.count((at + int64_t(run)) / PAGE))
                run += size_t(std::min<int64_t>(int64_t(left - run), PAGE));
            const int64_t onDisk = o.fd >= 0 ? std::clamp<int64_t>(o.valid - at, 0, int64_t(run)) : 0;
            size_t got = 0;
            while (got < size_t(onDisk)) {
                ssize_t r = pread(o.fd, out + got, size_t(onDisk) - got, off_t(at + int64_t(got)));
                if (r < 0 && errno == EINTR) continue;
                if (r < 0) fatal("read", path);
                if (r == 0) break;
                got += size_t(r);
            }
            std::memset(out + got, 0, run - got);
            k = run;
        }
        out += k;
        at += int64_t(k);
        left -= k;
    }
    return n;
}

std::optional<std::string> capImage(const std::string& path) {
    Overlay& o = overlay(path);
    if (o.logical < 0) return std::nullopt;
    std::string s(size_t(o.logical), '\0');
    capRead(path, -1, 0, s.data(), s.size());
    return s;
}

void made(const std::string& path) {
    armFromEnvironment();
    if (killLeft <= 0) return;
    if (!killCounting) {
        const size_t slash = path.find_last_of('/');
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        if (strcasecmp(base.c_str(), killFrom.c_str()) != 0) return;
        killCounting = true;
    }
    if (--killLeft == 0) {
        ::raise(SIGKILL);
        _exit(137);
    }
}

bool recording() { return recordingOn; }

void record(FileEvent::Kind kind, const std::string& path, int64_t off, const void* bytes, size_t n,
            const std::string& path2) {
    if (!recordingOn) return;
    FileEvent e;
    e.kind = kind;
    e.path = path;
    e.path2 = path2;
    e.off = off;
    if (bytes && n) e.bytes.assign(static_cast<const char*>(bytes), n);
    events.push_back(std::move(e));
}

}  // namespace HOOK

}  // namespace PLAT
