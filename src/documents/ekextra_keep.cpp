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
// The stored state changes with every store under the number (the store's count of the number is
// part of it), so a copy taken before a store that changed only side files is no longer over it.
//
// The session keeps what it kept in memory too. Its snapshot's file found replaced or removed
// while it works (at its next side write, its store, its leaving) is told at once, the file put
// there kept aside and its own written again; leaving unstored still puts back, from memory, what
// it changed. A session opened while a stopped session's snapshot of the number waits (the
// stores held back, so the opening could not put it back) must leave that one in place: it
// keeps nothing, the clerk is told before its first side write that its changes will stay, and
// leaving still counts them as changes and tells that they stayed.
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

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

using Kept = SideKeeping::Kept;
using Snapshot = SideKeeping::Snapshot;

// What a snapshot's file holds.
struct Found {
    enum Kind { NONE, DAMAGED, OLD, SOUND } kind = NONE;
    Snapshot s;  // SOUND
};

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

SideKeeping& KEEPING() {
    static SideKeeping keeping;
    return keeping;
}

// The file under the session's snapshot name holds the session's own snapshot.
bool SideKeeping::onDisk() const {
    if (sessionNumber.empty()) return false;
    const Found f = readSnapshot(sessionNumber);
    return f.kind == Found::SOUND && f.s.token == sessionToken && f.s.number == sessionNumber;
}

// The session's snapshot written as it keeps it (its file removed when it keeps nothing).
void SideKeeping::save() {
    if (mine.files.empty())
        PLAT::removeFile(snapshotFile(sessionNumber));
    else
        PLAT::writeWholeAtomic(snapshotFile(sessionNumber), encode(mine));
}

// A notice for the clerk: at once where the keeping is looked at from an editor's own work (a
// side write, the question on leaving), else kept for told() (a store's group may be open).
void SideKeeping::tell(std::string notice, bool now) {
    if (now && teller)
        teller(notice);
    else
        toTell.push_back(std::move(notice));
}

// The session finds its snapshot's file otherwise than it wrote it: another put in its place (a
// backup's copy), or none. What was there is kept aside, the clerk told, and the session's own
// written again from memory, so that a stop from now on is put back as before. Its changes are
// still undone from memory either way.
void SideKeeping::lookAtOwn(bool now) {
    if (sessionNumber.empty() || mine.files.empty()) return;
    const Found f = readSnapshot(sessionNumber);
    if (f.kind == Found::SOUND && f.s.token == sessionToken && f.s.number == sessionNumber) return;
    if (f.kind == Found::NONE) {
        tell(PLAT::gr("ΑΡΧΕΙΟ ") + snapshotName(sessionNumber) + PLAT::gr(" ΔΕΝ ΥΠΗΡΧΕ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"), now);
    } else {
        const std::string kept = setAside(sessionNumber);
        tell(f.kind == Found::DAMAGED ? setAsideNotice(sessionNumber, true, kept)
                                      : PLAT::gr("ΑΡΧΕΙΟ ") + snapshotName(sessionNumber) +
                                            PLAT::gr(" ΑΝΤΙΚΑΤΑΣΤΑΘΗΚΕ - ΦΥΛΑΧΤΗΚΕ ΩΣ ") + kept,
             now);
    }
    save();
}

bool SideKeeping::isUnkept(const SIDESCOPE& scope) const {
    for (const std::string& ext : unkept)
        if (scope.holds(ext)) return true;
    return false;
}

// The side files of the scope written without being kept are no more this session's to account
// for: stored with the declaration, or left as they stand (told).
void SideKeeping::dropUnkept(const SIDESCOPE& scope, bool leaving) {
    if (!isUnkept(scope)) return;
    std::erase_if(unkept, [&](const std::string& ext) { return scope.holds(ext); });
    if (leaving)
        tell(PLAT::gr("ΟΙ ΑΛΛΑΓΕΣ ΣΤΑ ΑΡΧΕΙΑ ΤΗΣ ΔΙΑΣΑΦΗΣΗΣ ") + sessionNumber + PLAT::gr(" ΕΜΕΙΝΑΝ - ΔΕΝ ΑΝΑΙΡΕΘΗΚΑΝ"), false);
}

std::string SideKeeping::recover(const std::string& number, const std::string& storedState) {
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

void SideKeeping::begin(const std::string& number, const std::string& storedState) {
    // The same declaration again while it still keeps files (a store of it committed some and left
    // others kept): the session goes on, its snapshot now over the state the store left, in the
    // folder as it is now.
    if (!number.empty() && number == sessionNumber && (!mine.files.empty() || !unkept.empty())) {
        sessionState = storedState;
        if (!mine.files.empty()) {
            lookAtOwn(false);
            const std::string folder = folderIdentity().value_or(std::string());
            if (mine.state != storedState || mine.folder != folder) {
                mine.state = storedState;
                mine.folder = folder;
                save();
            }
        }
        return;
    }
    sessionNumber = number;
    sessionState = number.empty() ? std::string() : storedState;
    sessionToken = number.empty() ? std::string() : PLAT::drawJournalIdentity();
    sessionToken.resize(number.empty() ? 0 : TOKEN, '\0');
    mine = Snapshot{};
    unkept.clear();
    waitingTold = false;
    // A stopped session's snapshot of the number in this folder that the opening left in place.
    waiting = false;
    if (!number.empty()) {
        const Found f = readSnapshot(number);
        const auto folder = f.kind == Found::SOUND ? folderIdentity() : std::nullopt;
        // One taken over another state is no more to be put back: the first write keeps it aside.
        waiting = f.kind == Found::SOUND && f.s.number == number && f.s.state == storedState && folder &&
                  f.s.folder == *folder;
    }
}

void SideKeeping::over(const std::string& number, const std::string& storedState) {
    if (!number.empty() && number == sessionNumber) begin(number, storedState);
}

void SideKeeping::keep(const std::string& path) {
    if (sessionNumber.empty()) return;
    const std::string prefix = UMAS::PATH + sessionNumber + ".";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return;
    const std::string ext = path.substr(prefix.size() - 1);
    if (mine.files.empty()) {
        const Found found = readSnapshot(sessionNumber);
        const auto folder = folderIdentity();
        if (waiting && found.kind == Found::SOUND && found.s.number == sessionNumber && folder && found.s.folder == *folder &&
            found.s.token != sessionToken) {
            // The stopped session's snapshot waits for the stores to go on: it stays, and this
            // session's change cannot be undone. The clerk is told before the first such write.
            if (!waitingTold) {
                waitingTold = true;
                tell(PLAT::gr("ΑΡΧΕΙΟ ") + snapshotName(sessionNumber) +
                     PLAT::gr(" ΣΕ ΑΝΑΜΟΝΗ - ΟΙ ΑΛΛΑΓΕΣ ΘΑ ΜΕΙΝΟΥΝ ΚΑΙ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ"), true);
            }
            if (std::find(unkept.begin(), unkept.end(), ext) == unkept.end()) unkept.push_back(ext);
            return;
        }
        waiting = false;
        // Anything else under the name belongs to no session of this number here (damaged, of
        // another folder or number, or put there since the number was opened): it is kept aside,
        // told, and this session keeps its own.
        if (found.kind != Found::NONE && !(found.kind == Found::SOUND && found.s.token == sessionToken)) {
            const std::string kept = setAside(sessionNumber);
            tell(setAsideNotice(sessionNumber, found.kind == Found::DAMAGED, kept), true);
        }
        mine.token = sessionToken;
        mine.folder = folder.value_or(std::string());
        mine.number = sessionNumber;
        mine.state = sessionState;
    } else {
        lookAtOwn(true);
    }
    for (const Kept& k : mine.files)
        if (k.ext == ext) return;
    const auto now = PLAT::readWhole(path);
    mine.files.push_back(Kept{ext, now.has_value(), now.value_or(std::string())});
    save();
}

bool SideKeeping::changed(const SIDESCOPE& scope) {
    if (isUnkept(scope)) return true;
    lookAtOwn(true);
    for (const Kept& k : mine.files)
        if (scope.holds(k.ext) && differs(sessionNumber, k)) return true;
    return false;
}

void SideKeeping::restore(const SIDESCOPE& scope) {
    dropUnkept(scope, true);
    if (mine.files.empty()) return;
    lookAtOwn(false);
    for (const Kept& k : mine.files)
        if (scope.holds(k.ext)) putBack(sessionNumber, k);
    std::erase_if(mine.files, [&](const Kept& k) { return scope.holds(k.ext); });
    save();
}

void SideKeeping::commit(const SIDESCOPE& scope) {
    dropUnkept(scope, false);
    const size_t before = mine.files.size();
    std::erase_if(mine.files, [&](const Kept& k) { return scope.holds(k.ext); });
    // Only the session's own file: one put in its place since is no more the store's to drop.
    if (mine.files.size() != before && onDisk()) save();
}

bool SideKeeping::pending() const { return !mine.files.empty() || !unkept.empty(); }

void SideKeeping::check() { lookAtOwn(false); }

void SideKeeping::tellBy(std::function<void(const std::string&)> fn) { teller = std::move(fn); }

std::vector<std::string> SideKeeping::told() { return std::exchange(toTell, {}); }

}  // namespace EKEXTRA
