// The side files of the declaration in the editor as they stood when it was opened or last
// stored: the snapshot UMAS::PATH + number + ".OPN" that leaving unstored puts back.
//
// A snapshot names the company folder it was taken in (the identity that the declarations' count
// file "DJOURNAL.SEQ" holds, as the journals name theirs), the number it was taken for and the
// stored state of that number it was taken over. Found at the claim of a number, it is put back
// only when all three are the folder's, the number's and the number's state now: then the session
// that wrote it stopped before storing or leaving, and nothing was stored under the number since.
// Any other (a snapshot of an earlier session copied back after a later store, one copied in from
// another company's folder or under another number, one that fails its check, one of an older
// version that names none of the three) would write side data over files it does not belong to;
// it is never applied, never dropped: it is kept under a name of its own and the clerk is told.
#include <algorithm>
#include <optional>

#include "common/jnotices.h"
#include "common/umas.h"
#include "declarations/store.h"
#include "documents/ekextra.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace EKEXTRA {

namespace {

// The snapshot's file: "KVXOPN2" and a zero; the session's token (16 bytes); the folder's identity
// (16 bytes, or none when the folder had no count file), the number and the stored state, each a
// length (4 bytes, low byte first) and its bytes; then per kept file its extension (a length byte
// and the characters), 1 when it existed (else 0), its size (4 bytes, low byte first) and its
// bytes; then the CRC-32 of all before it (4 bytes).
// An older version wrote "KVXOPN1" and a zero, the token, the kept files and the CRC-32: it names
// no folder, number or state, so nothing shows that it belongs where it is found.
constexpr char MAGIC[8] = {'K', 'V', 'X', 'O', 'P', 'N', '2', '\0'};
constexpr char OLD_MAGIC[8] = {'K', 'V', 'X', 'O', 'P', 'N', '1', '\0'};
constexpr size_t TOKEN = 16;

struct Kept {
    std::string ext;
    bool existed = false;
    std::string bytes;
};
struct Snapshot {
    std::string token;
    std::string folder;  // the folder's identity, "" when it had no count file
    std::string number;
    std::string state;
    std::vector<Kept> files;
};

// What a snapshot's file holds.
struct Found {
    enum Kind { NONE, DAMAGED, OLD, SOUND } kind = NONE;
    Snapshot s;  // SOUND
};

// The declaration in the editor: its number ("" none), its session's token and the stored state
// it is worked on over.
std::string sessionNumber, sessionToken, sessionState;

void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}
uint32_t get32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    return v;
}
void putText(std::string& b, const std::string& t) {
    put32(b, uint32_t(t.size()));
    b += t;
}
// The text at `at` (moved past it); false when it runs past `end`.
bool getText(const std::string& b, size_t& at, size_t end, std::string& t) {
    if (end - at < 4) return false;
    const size_t n = get32(b, at);
    at += 4;
    if (n > end - at) return false;
    t = b.substr(at, n);
    at += n;
    return true;
}

bool startsWith(const std::string& b, const char (&magic)[8]) {
    return b.size() >= sizeof magic && b.compare(0, sizeof magic, std::string(magic, sizeof magic)) == 0;
}
bool crcHolds(const std::string& b) { return b.size() >= 4 && get32(b, b.size() - 4) == PLAT::crc32(b.data(), b.size() - 4); }

std::string encode(const Snapshot& s) {
    std::string b(MAGIC, sizeof MAGIC);
    b += s.token;
    putText(b, s.folder);
    putText(b, s.number);
    putText(b, s.state);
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

Found decode(const std::string& b) {
    Found f;
    if (startsWith(b, OLD_MAGIC)) {
        f.kind = b.size() >= sizeof OLD_MAGIC + TOKEN + 4 && crcHolds(b) ? Found::OLD : Found::DAMAGED;
        return f;
    }
    f.kind = Found::DAMAGED;
    const size_t head = sizeof MAGIC + TOKEN;
    if (b.size() < head + 4 || !startsWith(b, MAGIC) || !crcHolds(b)) return f;
    Snapshot s;
    s.token = b.substr(sizeof MAGIC, TOKEN);
    const size_t end = b.size() - 4;
    size_t at = head;
    if (!getText(b, at, end, s.folder) || !getText(b, at, end, s.number) || !getText(b, at, end, s.state)) return f;
    while (at < end) {
        Kept k;
        const size_t n = uint8_t(b[at++]);
        if (n + 5 > end - at) return f;
        k.ext = b.substr(at, n);
        at += n;
        k.existed = b[at++] != 0;
        const size_t size = get32(b, at);
        at += 4;
        if (size > end - at) return f;
        k.bytes = b.substr(at, size);
        at += size;
        s.files.push_back(std::move(k));
    }
    f.kind = Found::SOUND;
    f.s = std::move(s);
    return f;
}

std::string snapshotName(const std::string& number) { return number + ".OPN"; }
std::string snapshotFile(const std::string& number) { return UMAS::PATH + snapshotName(number); }
std::string sideFile(const std::string& number, const std::string& ext) { return UMAS::PATH + number + ext; }

Found readSnapshot(const std::string& number) {
    const auto bytes = PLAT::readWhole(snapshotFile(number));
    return bytes ? decode(*bytes) : Found{};
}

// The company folder's identity as its declarations' count file holds it: "" when there is no
// count file (a folder that never stored a declaration, installed before count files were laid
// out); nullopt when the count file fails its check (the folder cannot be told).
std::optional<std::string> folderIdentity() {
    const auto bytes = PLAT::readWhole(PLAT::Journal(UMAS::PATH + STORE::JOURNAL_FILE).countFile());
    if (!bytes) return std::string();
    const auto c = PLAT::decodeJournalCount(*bytes);
    if (!c) return std::nullopt;
    return c->folderId;
}

// The snapshot of the session's number when it is this session's (another workstation took the
// number over meanwhile, or none is kept: nullopt).
std::optional<Snapshot> own() {
    if (sessionNumber.empty()) return std::nullopt;
    Found f = readSnapshot(sessionNumber);
    if (f.kind != Found::SOUND || f.s.token != sessionToken || f.s.number != sessionNumber) return std::nullopt;
    return std::move(f.s);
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

// Keeps the number's snapshot file under the first free name "<number>.OP1", ".OP2", ... and
// removes the snapshot's name; the name it is kept under (no folder). No side file the program
// makes has such a name (an item's ".O" is followed by digits only), so it is never renamed,
// copied or removed with the declaration's files, nor read again. The new name is given first (a
// second name of the same file, never over a file kept before), then the old one goes: a stop in
// between leaves both names, and the next call finds the file kept already and only removes the
// old name.
std::string setAside(const std::string& number) {
    const std::string from = snapshotFile(number);
    for (int k = 1;; ++k) {
        const std::string name = number + ".OP" + std::to_string(k);
        if (PLAT::sameFile(from, UMAS::PATH + name) || PLAT::linkFile(from, UMAS::PATH + name)) {
            PLAT::removeFile(from);
            return name;
        }
    }
}

// The notice of a snapshot kept aside under KEPT (code page 737).
std::string setAsideNotice(const std::string& number, bool damaged, const std::string& kept) {
    if (damaged) return JNOTICES::SETASIDE(snapshotName(number), kept);
    return PLAT::gr("ΑΡΧΕΙΟ ") + snapshotName(number) + PLAT::gr(" ΔΕΝ ΑΝΗΚΕΙ ΣΤΗ ΔΙΑΣΑΦΗΣΗ - ΦΥΛΑΧΤΗΚΕ ΩΣ ") + kept;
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

std::string KEEPRECOVER(const std::string& number, const std::string& storedState) {
    if (number.empty()) return "";
    const Found f = readSnapshot(number);
    if (f.kind == Found::NONE) return "";
    // The session in the editor works on it: it is not a stopped one's.
    if (f.kind == Found::SOUND && number == sessionNumber && f.s.token == sessionToken) return "";
    const auto folder = folderIdentity();
    if (f.kind == Found::SOUND && f.s.number == number && f.s.state == storedState && folder && f.s.folder == *folder) {
        // The files first, the snapshot last: stopped again midway, the next claim finishes the work.
        for (const Kept& k : f.s.files) putBack(number, k);
        PLAT::removeFile(snapshotFile(number));
        return "";
    }
    return setAsideNotice(number, f.kind == Found::DAMAGED, setAside(number));
}

void KEEPBEGIN(const std::string& number, const std::string& storedState) {
    // The same declaration again while its snapshot still keeps files (a store of it committed
    // some and left others kept): the session goes on, its snapshot now over the state the store
    // left, in the folder as it is now.
    if (!number.empty() && number == sessionNumber) {
        if (auto s = own()) {
            sessionState = storedState;
            const std::string folder = folderIdentity().value_or(std::string());
            if (s->state != storedState || s->folder != folder) {
                s->state = storedState;
                s->folder = folder;
                save(*s);
            }
            return;
        }
    }
    sessionNumber = number;
    sessionState = number.empty() ? std::string() : storedState;
    sessionToken = number.empty() ? std::string() : PLAT::drawJournalIdentity();
    sessionToken.resize(number.empty() ? 0 : TOKEN, '\0');
}

void KEEP(const std::string& path) {
    if (sessionNumber.empty()) return;
    const std::string prefix = UMAS::PATH + sessionNumber + ".";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return;
    const std::string ext = path.substr(prefix.size() - 1);
    Snapshot s;
    Found found = readSnapshot(sessionNumber);
    if (found.kind == Found::SOUND && found.s.token == sessionToken && found.s.number == sessionNumber) {
        s = std::move(found.s);
    } else {
        const auto folder = folderIdentity();
        // Another session's of this number in this folder: another workstation has the number now,
        // and keeps its own.
        if (found.kind == Found::SOUND && found.s.number == sessionNumber && folder && found.s.folder == *folder)
            return;
        // Anything else under the name belongs to no session of this number here: it is kept aside,
        // and this session keeps its own.
        if (found.kind != Found::NONE) setAside(sessionNumber);
        s.token = sessionToken;
        s.folder = folder.value_or(std::string());
        s.number = sessionNumber;
        s.state = sessionState;
    }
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
