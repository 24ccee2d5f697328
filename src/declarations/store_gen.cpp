// The store count of each declaration number: "DISG.DAT", a table of 65536 counters of 4 bytes
// (low byte first), the counter of a number at 4 times a hash of the number (box 1 as the store
// matches a record with its key). Every store that writes under a number (the declaration stored,
// replaced, renumbered onto it or away from it, deleted; one of its continuation items stored or
// deleted) moves the number's counter on, within the same journaled store: all or nothing with it.
//
// What a declaration's record holds does not show every store of it: a store that changed only a
// side file writes the record unchanged. The editor's snapshot of a number's side files is taken
// over the number's stored state, and the counter is part of that state, so that a copy of an
// earlier snapshot put back after any later store of the number is never applied.
//
// Two numbers may share a counter: a store of one then makes a snapshot of the other look taken
// over an older state, and it is kept aside and told, never wrongly put back. A store of any other
// number leaves the counter alone. The file is read and written 4 bytes at a time, whatever the
// company's age; a folder that has none yet (made before the counters were kept) reads every
// counter as 0 until its first store makes the file. The file only grows, as far as the highest
// counter written.
//
// The counters are no record of anything else: a file lost, cut, or put back (zeroed, an older
// copy) never holds the stores back. It is made again whole (the journal's prepare), every counter
// at one base drawn at random with its top bit set. Counters that only ever moved on by one from 0
// never reach that half (two thousand million stores of one number), so a snapshot taken over any
// of them never matches again; one taken over an earlier base matches only where the new base
// falls on its count, one chance in two thousand million.
#include <cstdint>

#include "declarations/store.h"
#include "declarations/store_tx.h"
#include "declarations/store_gen.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace STORE {

namespace {

constexpr uint32_t SLOTS = 65536;

int64_t slotOf(const std::string& number) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : number) {
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    return int64_t(h % SLOTS) * 4;
}

uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

uint32_t storeCount(const std::string& dir, const std::string& number) {
    const std::string n = numberText(number);
    if (n.empty()) return 0;
    PLAT::File f;
    if (!f.open(withSlash(dir) + GENERATIONS_FILE, PLAT::File::READ, false)) return 0;
    uint8_t b[4] = {0, 0, 0, 0};
    if (f.readSome(slotOf(n), b, 4) != 4) return 0;
    return get32(b);
}

void countStore(Tx& tx, const std::string& dir, const std::string& number) {
    const std::string n = numberText(number);
    if (n.empty()) return;
    // Made empty where it is missing (every counter 0): within a group of updates the capture
    // holds its making with the group's other writes.
    const std::string path = withSlash(dir) + GENERATIONS_FILE;
    if (!PLAT::fileExists(path)) {
        PLAT::File make;
        make.open(path, PLAT::File::READWRITE_CREATE);
    }
    const int G = tx.open(GENERATIONS_FILE, true);
    const int64_t at = slotOf(n);
    uint8_t b[4] = {0, 0, 0, 0};
    if (tx.inside(G, at, 4)) tx.read(G, at, b, 4);
    uint32_t v = get32(b) + 1;
    if (v == 0) v = 1;  // 0 is the count of a number never stored since the file was made
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
    tx.write(G, at, b, 4);
}

std::string renewedCounts() {
    const std::string drawn = PLAT::drawJournalIdentity();
    uint32_t base = 0;
    for (size_t i = 0; i < 4 && i < drawn.size(); ++i) base |= uint32_t(uint8_t(drawn[i])) << (8 * i);
    base |= 0x80000000u;
    // Room above it for the stores to come before the count would wrap past 0.
    if (base > 0xFF000000u) base -= 0x01000000u;
    std::string out(size_t(SLOTS) * 4, '\0');
    for (size_t i = 0; i < out.size(); i += 4)
        for (int k = 0; k < 4; ++k) out[i + size_t(k)] = char(uint8_t(base >> (8 * k)));
    return out;
}

void countItemStore(Tx& tx, const std::string& dir, const std::string& itemKey) {
    // A sheet key is the number, then the sheet and the item (two digits each).
    const size_t len = itemKey.find_last_not_of(' ') + 1;
    if (itemKey.find_first_not_of(' ') == std::string::npos || len <= 4) return;
    countStore(tx, dir, itemKey.substr(0, len - 4));
}

}  // namespace STORE
