// The count file beside a journal ("DJOURNAL.SEQ" beside "DJOURNAL.DAT"): the folder's identity and
// its store count, read, drawn anew, moved on, and matched against a pending record.
//
// The count file (32 bytes, written in place): "KVXS", the identity (16 bytes), the count (64-bit),
// CRC-32 of bytes 0..27. All integers little-endian.
#include <cerrno>
#include <chrono>
#include <sys/random.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/journal_internal.h"

namespace PLAT {

using namespace JRN;

namespace {

constexpr char COUNT_TAG[] = "KVXS";
constexpr size_t COUNT_SIZE = 4 + ID_SIZE + 8 + 4;

}  // namespace

// Drawn from the system's random source (a new company, or a folder's first store).
std::string drawJournalIdentity() {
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

namespace JRN {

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

// A new identity with the count 0, written and flushed with the folder: the count file is on the
// disk before any journal names it. It is written in place, no temporary file beside it: a stop in
// its writing leaves a count file that fails its check and that no journal names yet, written anew
// by the next store.
JournalCount newCount(const std::string& dos) {
    JournalCount c{drawJournalIdentity(), 0};
    const std::string b = encodeJournalCount(c);
    File f(dos, File::CREATE);
    f.writeAt(0, b.data(), b.size());
    syncData(f.handle(), f.path());
    const std::string path = f.path();
    f.close();
    syncFolder(path.substr(0, path.find_last_of('/') + 1));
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
    // An older version's journal names no folder: the files alone tell whether it fits.
    if (!r.bound) return "";
    if (k.state == Count::MISSING) return "a journal of another folder (this one counts no stores)";
    if (k.state == Count::BAD) return "the folder's store count is damaged";
    if (k.c.folderId != r.folderId) return "a journal of another folder";
    if (k.c.storeCount == r.storeCount || k.c.storeCount == r.storeCount + 1) return "";
    return "a journal written over store " + std::to_string(r.storeCount) + ", the folder is at store " +
           std::to_string(k.c.storeCount);
}

}  // namespace JRN

void Journal::renewCount() const { newCount(countFile()); }

void Journal::removeCountLeftovers(const std::vector<Journal>& journals) {
    // ".<count file's name>." for each journal, found without regard to case in the folder's kept
    // listing (the company choice's one listing of the folder).
    for (const Journal& j : journals) {
        const std::string count = j.countFile();
        const size_t slash = count.find_last_of("\\/");
        const std::string prefix = "." + (slash == std::string::npos ? count : count.substr(slash + 1)) + ".";
        for (const std::string& left : namesBeginning(j.folder(), prefix))
            if (left.size() > prefix.size()) removeFile(j.folder() + left);
    }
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

}  // namespace PLAT
