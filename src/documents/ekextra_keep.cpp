// The side files of the declaration in the editor as they stood when it was opened or last
// stored: the snapshot UMAS::PATH + number + ".OPN" that leaving unstored puts back.
#include <algorithm>
#include <optional>

#include "common/umas.h"
#include "documents/ekextra.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace EKEXTRA {

namespace {

// The snapshot's file: "KVXOPN1" and a zero, the session's token (16 bytes), then per kept file its
// extension (a length byte and the characters), 1 when it existed (else 0), its size (4 bytes, low
// byte first) and its bytes; then the CRC-32 of all before it (4 bytes).
constexpr char MAGIC[8] = {'K', 'V', 'X', 'O', 'P', 'N', '1', '\0'};
constexpr size_t TOKEN = 16;

struct Kept {
    std::string ext;
    bool existed = false;
    std::string bytes;
};
struct Snapshot {
    std::string token;
    std::vector<Kept> files;
};

std::string sessionNumber, sessionToken;

void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}
uint32_t get32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    return v;
}

std::string encode(const Snapshot& s) {
    std::string b(MAGIC, sizeof MAGIC);
    b += s.token;
    for (const Kept& k : s.files) {
        b += char(k.ext.size());
        b += k.ext;
        b += char(k.existed ? 1 : 0);
        put32(b, uint32_t(k.bytes.size()));
        b += k.bytes;
    }
    put32(b, PLAT::crc32(b.data(), b.size()));
    return b;
}

// nullopt when the bytes are no whole snapshot.
std::optional<Snapshot> decode(const std::string& b) {
    const size_t head = sizeof MAGIC + TOKEN;
    if (b.size() < head + 4 || b.compare(0, sizeof MAGIC, std::string(MAGIC, sizeof MAGIC)) != 0) return std::nullopt;
    if (get32(b, b.size() - 4) != PLAT::crc32(b.data(), b.size() - 4)) return std::nullopt;
    Snapshot s;
    s.token = b.substr(sizeof MAGIC, TOKEN);
    const size_t end = b.size() - 4;
    size_t at = head;
    while (at < end) {
        Kept k;
        const size_t n = uint8_t(b[at++]);
        if (at + n + 5 > end) return std::nullopt;
        k.ext = b.substr(at, n);
        at += n;
        k.existed = b[at++] != 0;
        const size_t size = get32(b, at);
        at += 4;
        if (size > end - at) return std::nullopt;
        k.bytes = b.substr(at, size);
        at += size;
        s.files.push_back(std::move(k));
    }
    return s;
}

std::string snapshotFile(const std::string& number) { return UMAS::PATH + number + ".OPN"; }
std::string sideFile(const std::string& number, const std::string& ext) { return UMAS::PATH + number + ext; }

// The snapshot of the session's number when it is this session's (another workstation took the
// number over meanwhile, or none is kept: nullopt).
std::optional<Snapshot> own() {
    if (sessionNumber.empty()) return std::nullopt;
    const auto bytes = PLAT::readWhole(snapshotFile(sessionNumber));
    if (!bytes) return std::nullopt;
    auto s = decode(*bytes);
    if (!s || s->token != sessionToken) return std::nullopt;
    return s;
}

void save(const Snapshot& s) {
    if (s.files.empty())
        PLAT::removeFile(snapshotFile(sessionNumber));
    else
        PLAT::writeWholeAtomic(snapshotFile(sessionNumber), encode(s));
}

bool differs(const std::string& number, const Kept& k) {
    const auto now = PLAT::readWhole(sideFile(number, k.ext));
    return now.has_value() != k.existed || (now && *now != k.bytes);
}

void putBack(const std::string& number, const Kept& k) {
    if (!differs(number, k)) return;
    if (k.existed)
        PLAT::writeWholeAtomic(sideFile(number, k.ext), k.bytes);
    else
        PLAT::removeFile(sideFile(number, k.ext));
}

}  // namespace

bool SIDESCOPE::holds(const std::string& ext) const {
    switch (kind) {
    case ALL: return true;
    case SHEETS: return ITEMOFEXT(ext) >= 2;
    case ITEM: return ITEMOFEXT(ext) == item;
    }
    return false;
}

void KEEPRECOVER(const std::string& number) {
    if (number.empty()) return;
    const auto bytes = PLAT::readWhole(snapshotFile(number));
    if (!bytes) return;
    // The files first, the snapshot last: stopped again midway, the next claim finishes the work.
    if (const auto s = decode(*bytes))
        for (const Kept& k : s->files) putBack(number, k);
    PLAT::removeFile(snapshotFile(number));
}

void KEEPBEGIN(const std::string& number) {
    sessionNumber = number;
    sessionToken = number.empty() ? std::string() : PLAT::drawJournalIdentity();
    sessionToken.resize(number.empty() ? 0 : TOKEN, '\0');
}

void KEEP(const std::string& path) {
    if (sessionNumber.empty()) return;
    const std::string prefix = UMAS::PATH + sessionNumber + ".";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return;
    const std::string ext = path.substr(prefix.size() - 1);
    Snapshot s;
    if (const auto bytes = PLAT::readWhole(snapshotFile(sessionNumber))) {
        auto found = decode(*bytes);
        // another workstation's: it has the number now, and keeps its own
        if (found && found->token != sessionToken) return;
        if (found) s = std::move(*found);
    }
    s.token = sessionToken;
    for (const Kept& k : s.files)
        if (k.ext == ext) return;
    const auto now = PLAT::readWhole(path);
    s.files.push_back(Kept{ext, now.has_value(), now.value_or(std::string())});
    save(s);
}

bool KEEPCHANGED(const SIDESCOPE& scope) {
    const auto s = own();
    if (!s) return false;
    for (const Kept& k : s->files)
        if (scope.holds(k.ext) && differs(sessionNumber, k)) return true;
    return false;
}

void KEEPRESTORE(const SIDESCOPE& scope) {
    auto s = own();
    if (!s) return;
    for (const Kept& k : s->files)
        if (scope.holds(k.ext)) putBack(sessionNumber, k);
    std::erase_if(s->files, [&](const Kept& k) { return scope.holds(k.ext); });
    save(*s);
}

void KEEPCOMMIT(const SIDESCOPE& scope) {
    auto s = own();
    if (!s) return;
    const size_t before = s->files.size();
    std::erase_if(s->files, [&](const Kept& k) { return scope.holds(k.ext); });
    if (s->files.size() != before) save(*s);
}

bool KEEPPENDING() { return own().has_value(); }

}  // namespace EKEXTRA
