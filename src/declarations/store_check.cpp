// The store checker: every rule of the two stores verified on a company folder, read only.
// A free area is free space: only where it lies is checked, never its bytes (a deletion marks the
// first byte of the record it frees, STORE::FREED_MARK, and the next store writes the area whole),
// and bytes of the record file that no entry and no free area names are no error.
#include <algorithm>
#include <map>
#include <set>

#include "declarations/store.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace STORE {

namespace {

// The whole content of one store file held in memory; present tells a file that opened, even an
// empty one, from one that did not, and at() points into the bytes without bounds checks, so
// callers compare offsets with size() first.
struct Bytes {
    std::string b;
    bool present = false;
    int64_t size() const { return int64_t(b.size()); }
    const uint8_t* at(int64_t off) const { return reinterpret_cast<const uint8_t*>(b.data()) + off; }
};

// A file that fails to open comes back empty with present false. The buffer is cut to what
// readSome returned, so a short read leaves fewer bytes rather than trailing zeros.
Bytes load(const std::string& path) {
    Bytes x;
    PLAT::File f;
    if (!f.open(path, PLAT::File::READ, false)) return x;
    x.present = true;
    x.b.resize(size_t(f.size()));
    x.b.resize(f.readSome(0, x.b.data(), x.b.size()));
    return x;
}

// The reader captures x by reference, so the Bytes must outlive the Source and every readChain
// made through it. A read at a negative offset or one reaching past the end fails without copying;
// e.g. with size 100, reading 8 bytes at 96 fails because 104 > 100.
Source sourceOf(const Bytes& x) {
    Source s;
    s.size = x.size();
    s.read = [&x](int64_t off, void* buf, size_t n) {
        if (off < 0 || off + int64_t(n) > x.size()) return false;
        std::memcpy(buf, x.b.data() + off, n);
        return true;
    };
    return s;
}

// Used only in messages. An all-space key becomes empty, and "  12 " gives "12".
std::string trimKey(const std::string& k) {
    size_t b = k.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    size_t e = k.find_last_not_of(' ');
    return k.substr(b, e - b + 1);
}

// One live index entry. pos and key come from the index; data, date, cust and areas are filled in
// only after its chain reads and parses soundly.
struct Live {
    int32_t pos = 0;
    std::string key;
    std::string data;
    std::string date;
    uint16_t cust = NO_CUSTOMER;
    std::vector<Area> areas;
};

// Gathers errors and warnings into the report while each store is checked. shortFiles lives here
// so that a file cut short is told once, whether an entry or a free area first runs past its end.
struct Checker {
    Report& rep;
    bool strict;
    // Only the first error sets rep.file, the store file the report points to; later errors only
    // add text.
    void err(const std::string& s) {
        if (rep.errors.empty()) rep.file = fileOf(s);
        rep.errors.push_back(s);
    }
    // The store file an error is about: the name it begins with, or the record file of the
    // declaration or sheet item it names.
    static std::string fileOf(const std::string& s) {
        if (s.rfind("declaration ", 0) == 0) return DECL.M;
        if (s.rfind("sheet item ", 0) == 0) return SHEET.M;
        const size_t end = s.find_first_of(": ");
        return s.substr(0, end);
    }
    void warn(const std::string& s) { rep.warnings.push_back(s); }
    // A record file holds every byte that an entry names; one shorter was cut, and the next store
    // would append over what lies past its end. Told once per file.
    std::set<std::string> shortFiles;
    // Passes quietly when [from, to) lies within [0, size); a negative start also counts as
    // outside. E.g. with size 100, from 98 and to 102 err, and a second overrun in the same file
    // is dropped because the set already holds it.
    void within(const std::string& file, int64_t size, int64_t from, int64_t to, const std::string& who) {
        if (from >= 0 && to <= size) return;
        if (!shortFiles.insert(file).second) return;
        err(file + ": " + std::to_string(size) + " bytes, shorter than what is named: " + who + " at " + std::to_string(from));
    }

    // The index and its freed slots; the live entries in list order.
    std::vector<Live> index(const Layout& L, const Bytes& I, const Bytes& N) {
        // Live entries gather across all nine partitions, partition 1 first, each in its list
        // order.
        std::vector<Live> live;
        std::string nm = L.I;
        // recs counts whole records only, so a trailing partial record is ignored. With a stride
        // of 50 the nine partitions need at least 450 records.
        int64_t recs = I.size() / L.recSize;
        if (!I.present || recs < int64_t(9) * L.stride) {
            err(nm + ": missing or shorter than 9 partitions");
            return live;
        }
        // seen marks every record reached by any list, so a record reached twice is a loop or a
        // node shared by two lists. The freed-slot check below uses it to find slots that are
        // still linked.
        std::vector<char> seen(size_t(recs), 0);
        for (int d = 1; d <= 9; ++d) {
            // Partition d's head is the record at (d-1) times the stride, and its head fields
            // start both the block walk and the list walk.
            int64_t H = int64_t(d - 1) * L.stride;
            std::string where = nm + " partition " + std::to_string(d);
            Head h = decodeHead(L, I.at(H * L.recSize));
            // The blocks of the partition.
            int64_t bh = H;
            Head b = h;
            // The walk ends quietly at a block whose head shows room or whose link is zero. A link
            // followed after more than 16 steps counts as damaged, so a cycle cannot run forever.
            for (int steps = 0;; ++steps) {
                if (b.SY < 2 || bh + b.SY >= recs || b.US > b.SY - 1) {
                    err(where + ": block head " + std::to_string(bh) + " damaged");
                    break;
                }
                if (b.US < b.SY - 1) break;
                int32_t link = PLAT::getL(I.at((bh + b.SY) * L.recSize));
                if (link == 0) break;  // full; the next store finds a lender or is refused
                // A link must lie inside the file and fall on lendHalf within its stride; e.g.
                // with stride 50 and lendHalf 25, records 75 and 125 pass and 80 fails.
                if (link < 0 || link >= recs || link % L.stride != L.lendHalf || steps > 16) {
                    err(where + ": link of block " + std::to_string(bh) + " to " + std::to_string(link) + " damaged");
                    break;
                }
                bh = link;
                b = decodeHead(L, I.at(bh * L.recSize));
            }
            // The list.
            int64_t R = h.FA;
            std::string prev;
            while (R != 0) {
                if (R < 0 || R >= recs) {
                    err(where + ": link to " + std::to_string(R) + " outside the file");
                    break;
                }
                if (seen[size_t(R)]) {
                    err(where + ": record " + std::to_string(R) + " linked twice (a loop or two lists)");
                    break;
                }
                seen[size_t(R)] = 1;
                // A record at a multiple of the stride is some partition's head and never a list
                // entry; the walk still goes on after reporting it.
                if (R % L.stride == 0) err(where + ": partition head " + std::to_string(R) + " in the list");
                Entry e = decodeEntry(L, I.at(R * L.recSize));
                std::string key = padKey(e.KL, L.keyLen);
                if (partitionOf(key) != d) err(where + ": key \"" + trimKey(key) + "\" in the wrong partition");
                // prev is empty only before the first record, so the first key is compared with
                // nothing. Equal keys pass because only a result above zero errs.
                if (!prev.empty() && compareKeys(prev, key, L.keyLen) > 0)
                    err(where + ": \"" + trimKey(prev) + "\" before \"" + trimKey(key) + "\" out of key order");
                prev = key;
                if (e.RE != NONE) live.push_back(Live{e.RE, key, "", "", NO_CUSTOMER, {}});
                R = e.AL;
            }
        }
        // Each partition has FREED_PER_PARTITION 16-bit words: a count, then that many slot
        // numbers. Nine partitions therefore need 9 * FREED_PER_PARTITION * 2 bytes.
        if (!N.present || N.size() < 9 * FREED_PER_PARTITION * 2) {
            err(std::string(L.N) + ": missing or short");
            return live;
        }
        for (int d = 1; d <= 9; ++d) {
            int64_t w = int64_t(d - 1) * FREED_PER_PARTITION;
            uint16_t C = PLAT::getW(N.at(w * 2));
            // A count above FREED_KEPT skips that partition's slots, so only counts within the
            // limit are read.
            if (C > FREED_KEPT) {
                err(std::string(L.N) + " partition " + std::to_string(d) + ": " + std::to_string(C) + " freed slots");
                continue;
            }
            for (int i = 1; i <= C; ++i) {
                uint16_t s = PLAT::getW(N.at((w + i) * 2));
                // A slot of 0, one at or past the index's record count, or one still reached by a
                // list is an error.
                if (s == 0 || s >= recs)
                    err(std::string(L.N) + ": freed slot " + std::to_string(s) + " outside the index");
                else if (seen[s])
                    err(std::string(L.N) + ": freed slot " + std::to_string(s) + " is still linked");
            }
        }
        return live;
    }

    // Takes the extents by value and sorts them by start, then end, then name. Neighbours share
    // bytes when the later start lies before the earlier end; e.g. [10,30) and [25,40) report
    // shared bytes at 25.
    void overlaps(std::vector<std::tuple<int64_t, int64_t, std::string>> ext, const std::string& file) {
        std::sort(ext.begin(), ext.end());
        for (size_t i = 1; i < ext.size(); ++i) {
            auto& [p0, e0, w0] = ext[i - 1];
            auto& [p1, e1, w1] = ext[i];
            if (p1 < e0) err(file + ": " + w0 + " and " + w1 + " share bytes at " + std::to_string(p1));
        }
    }

    // A chain file: entries must name live declarations keyed as the chain; each counted.
    void chains(const std::string& nm, const Bytes& F, int heads, const std::map<int32_t, Live*>& byPos,
                const std::function<std::optional<int32_t>(const Live&)>& keyOf, std::map<int32_t, int>& member) {
        // A chain file is an array of 6-byte nodes, and the first heads nodes are the chain heads,
        // each read as its chain's first node. Every link must land past the heads and inside the
        // file.
        int64_t recs = F.size() / 6;
        if (!F.present || recs < heads) {
            err(nm + ": missing or shorter than " + std::to_string(heads) + " heads");
            return;
        }
        // seen is shared by all chains of the file, so a node reached from two chains is reported
        // as reached twice, just as a loop within one chain is. Heads are not marked, and a link
        // back to a head fails the test against heads.
        std::vector<char> seen(size_t(recs), 0);
        for (int64_t k = 0; k < heads; ++k) {
            int64_t R = k;
            for (;;) {
                RR1 n = RR1::decode(F.at(R * 6));
                if (n.HR != NONE) {
                    auto it = byPos.find(n.HR);
                    if (it == byPos.end()) {
                        err(nm + ": chain " + std::to_string(k) + " names position " + std::to_string(n.HR) +
                            ", no stored declaration");
                    } else {
                        // keyOf gives the chain a declaration belongs in, or none. A declaration
                        // found in the wrong chain is reported but still counted in member, so
                        // check can tell a missing membership from a duplicated one.
                        auto want = keyOf(*it->second);
                        if (!want || *want != k)
                            err(nm + ": declaration " + trimKey(it->second->key) + " in chain " + std::to_string(k));
                        member[n.HR]++;
                    }
                }
                if (n.NR == 0) break;
                if (n.NR < heads || n.NR >= recs) {
                    err(nm + ": chain " + std::to_string(k) + " links to " + std::to_string(n.NR));
                    break;
                }
                if (seen[n.NR]) {
                    err(nm + ": node " + std::to_string(n.NR) + " reached twice");
                    break;
                }
                seen[n.NR] = 1;
                R = n.NR;
            }
        }
    }
};

// Turns hex digit pairs into bytes, and an odd trailing digit is dropped; e.g. "41420" gives "AB".
std::string fromHex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

// Runs the journal and file-state checks first, then declarations, then continuation sheets, then
// expectations, and gathers every finding in one Report. Files are only read.
Report check(const std::string& dirIn, const CheckOptions& o) {
    Report rep;
    Checker c{rep, o.strict, {}};
    std::string dir = dirIn;
    // A trailing separator lets file names be appended. An empty dir stays empty, so the names are
    // opened relative to the working directory.
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';

    // ---- The journal ----
    // A journal that fails its check was never applied; one pending waits for its completion (the
    // next company choice or store). The files against what the last stores left them, as the
    // stores see them (filesState): a store file cut or gone, or put back from an older copy (of
    // any size: what was stored since is lost from it), refuses every update; the store counts
    // lost or changed are made again whole, nothing lost.
    {
        PLAT::Journal j(dir + JOURNAL_FILE);
        const PLAT::Journal::Read r = j.read();
        if (r.state == PLAT::Journal::State::DAMAGED)
            c.err(std::string(JOURNAL_FILE) + ": damaged (" + r.fault + "), never applied");
        else if (r.state == PLAT::Journal::State::PENDING)
            c.warn(std::string(JOURNAL_FILE) + ": a stopped store waits for its completion");
        // Cut and damaged store files and an older copy are errors. A count file that is gone, cut
        // or changed is only a warning.
        const FilesState state = filesState(dir);
        for (const FilesState::Cut& cut : state.cut) {
            // A negative now means the file is gone; otherwise now is the present size, shown
            // beside the size the last store left.
            if (cut.now < 0)
                c.err(cut.file + ": missing, the last store left " + std::to_string(cut.left) + " bytes");
            else
                c.err(cut.file + ": " + std::to_string(cut.now) + " bytes, the last store left " +
                      std::to_string(cut.left) + ": cut");
        }
        for (const FilesState::Damage& d : state.damaged)
            c.err(d.file + (d.missing ? ": missing" : ": " + PLAT::cp737ToUtf8(d.why)) + ": the stores refuse it");
        if (state.older) c.err(state.older.said());
        if (state.counts != FilesState::Counts::SOUND)
            c.warn(state.countsFile +
                   (state.counts == FilesState::Counts::LOST  ? ": missing"
                    : state.counts == FilesState::Counts::CUT ? ": cut"
                                                              : ": other counters than the last store left") +
                   "; the store counts are made again whole at the company choice or the next store, nothing lost");
        if (j.countLost()) {
            const std::string count = j.countFile();
            // Only the part after the last separator is shown; with no separator, npos + 1 wraps
            // to 0 and the whole name is kept.
            c.warn(count.substr(count.find_last_of("\\/") + 1) +
                   ": missing or damaged; the store files are checked against each other before the next store, which "
                   "writes it again when they are sound");
        }
        if (PLAT::fileExists(dir + JOURNAL_HELD))
            c.warn(std::string(JOURNAL_HELD) + ": stores wait for the checker after a damaged journal");
    }

    // ---- Declarations ----
    Bytes M = load(dir + DECL.M), D = load(dir + DECL.D), I = load(dir + DECL.I), N = load(dir + DECL.N);
    Bytes H = load(dir + "DISH.DAT"), P = load(dir + "DIPE.DAT");
    // A missing record file is reported, but the index is still checked, and the live entries it
    // yields drive every read below.
    if (!M.present) c.err("DISM.DAT: missing");
    std::vector<Live> live = c.index(DECL, I, N);
    std::map<int32_t, Live*> byPos;
    std::map<std::string, Live*> byKey;
    std::vector<std::tuple<int64_t, int64_t, std::string>> ext;
    Source ms = sourceOf(M);
    for (Live& l : live) {
        std::string who = "declaration " + trimKey(l.key);
        c.within("DISM.DAT", M.size(), l.pos, int64_t(l.pos) + 4, who);
        // A second entry at a position already taken is skipped whole, so the same areas are not
        // claimed twice. A duplicate key is reported but still loaded, and byKey keeps the later
        // entry.
        if (byPos.count(l.pos)) {
            c.err(who + ": position " + std::to_string(l.pos) + " also indexed under " + trimKey(byPos[l.pos]->key));
            continue;
        }
        if (byKey.count(l.key)) c.err(who + ": number indexed twice");
        // On a failed read, the last area reached is checked against the file size, so a file cut
        // short is named as such and not only as a broken chain.
        Chain ch = readChain(ms, l.pos, false);
        if (!ch.ok) {
            if (!ch.areas.empty()) {
                const Area& a = ch.areas.back();
                c.within("DISM.DAT", M.size(), a.pos, int64_t(a.pos) + a.SIZ, who);
            }
            c.err(who + ": " + ch.error);
            continue;
        }
        // Fields are read in this order: box 1, boxes 2 to MAIN_BOXES with box 8 kept as the date,
        // the customer number, ten fields, eight raw bytes and seven more fields. All of them must
        // read without running off the data.
        FieldReader fr(ch.data);
        std::string box1 = fr.next();
        for (int i = 2; i <= MAIN_BOXES; ++i) {
            std::string s = fr.next();
            if (i == 8) l.date = s;
        }
        std::string cust = fr.next();
        for (int i = 0; i < 10; ++i) fr.next();
        uint8_t eif[8];
        fr.raw(eif, 8);
        for (int i = 0; i < 7; ++i) fr.next();
        // The customer field must be 1 to 5 decimal digits; e.g. "00123" gives 123, and "99999" is
        // capped to 65535 below.
        if (fr.bad() || cust.empty() || cust.size() > 5 || cust.find_first_not_of("0123456789") != std::string::npos) {
            c.err(who + ": field data damaged");
            continue;
        }
        // Data past the last field is reported, but the declaration is still kept and counted.
        if (fr.pos() != ch.data.size()) c.err(who + ": data longer than its fields");
        l.cust = uint16_t(std::min(65535L, std::stol(cust)));
        // Box 1 and the key must give the same numberText; a mismatch is reported but the entry is
        // kept.
        if (numberText(box1) != numberText(l.key)) c.err(who + ": box 1 holds \"" + box1 + "\"");
        l.data = ch.data;
        l.areas = ch.areas;
        // Only declarations that read soundly add their areas to ext, so the areas of a broken
        // chain never take part in the overlap check.
        for (const Area& a : ch.areas) ext.emplace_back(a.pos, int64_t(a.pos) + a.SIZ, who);
        byPos[l.pos] = &l;
        byKey[l.key] = &l;
        rep.declarations++;
    }
    if (!D.present || D.size() < 6) {
        c.err("DISD.DAT: missing or empty");
    } else {
        // The count comes from record 0, and n more 6-byte records must follow it; e.g. n = 3
        // needs 24 bytes.
        int32_t n = RD0::decode(D.at(0)).RP;
        if (n < 0 || int64_t(n) * 6 + 6 > D.size()) {
            c.err("DISD.DAT: " + std::to_string(n) + " free areas do not fit the file");
        } else {
            for (int32_t i = 1; i <= n; ++i) {
                RD0 f = RD0::decode(D.at(int64_t(i) * 6));
                // A free area needs a start of zero or more and more than 8 bytes inside the
                // record file. Sound areas join ext, so free space that shares bytes with a
                // declaration is caught.
                if (f.RP >= 0 && f.SZ > 8) c.within("DISM.DAT", M.size(), f.RP, int64_t(f.RP) + f.SZ, "free area " + std::to_string(i));
                if (f.RP < 0 || f.SZ <= 8 || int64_t(f.RP) + f.SZ > M.size())
                    c.err("DISD.DAT: free area " + std::to_string(i) + " (" + std::to_string(f.RP) + ", " +
                          std::to_string(f.SZ) + ") damaged");
                else
                    ext.emplace_back(f.RP, int64_t(f.RP) + f.SZ, "free area " + std::to_string(i));
            }
            // freeAreas counts all n areas, damaged ones included.
            rep.freeAreas = size_t(n);
        }
    }
    c.overlaps(ext, "DISM.DAT");

    // inDay and inCust count, per record position, how many chain nodes name it. Both chain files
    // are walked before any count is judged.
    std::map<int32_t, int> inDay, inCust;
    c.chains("DISH.DAT", H, DAY_HEADS, byPos, [](const Live& l) { return dayKey(l.date); }, inDay);
    c.chains("DIPE.DAT", P, CUST_HEADS, byPos,
             [](const Live& l) -> std::optional<int32_t> {
                 // A customer at or beyond CUST_HEADS has no chain, so it is neither required in
                 // one nor accepted in one.
                 if (l.cust >= CUST_HEADS) return std::nullopt;
                 return l.cust;
             },
             inCust);
    for (auto& [pos, l] : byPos) {
        std::string who = "declaration " + trimKey(l->key);
        // Missing membership is an error only in strict mode and a warning otherwise. Appearing
        // more than once is always an error.
        auto report = [&](const std::string& s) { o.strict ? c.err(s) : c.warn(s); };
        // A date that gives no dayKey needs no day chain.
        if (dayKey(l->date)) {
            if (inDay[pos] == 0) report(who + ": not in its day chain");
            if (inDay[pos] > 1) c.err(who + ": in its day chain " + std::to_string(inDay[pos]) + " times");
        }
        if (l->cust < CUST_HEADS) {
            if (inCust[pos] == 0) report(who + ": not in its customer chain");
            if (inCust[pos] > 1) c.err(who + ": in its customer chain " + std::to_string(inCust[pos]) + " times");
        }
    }

    // ---- Continuation sheets ----
    Bytes BM = load(dir + SHEET.M), BI = load(dir + SHEET.I), BN = load(dir + SHEET.N);
    std::map<std::string, std::string> sheetData;
    // Sheets are checked only when their index or record file exists. Once one does, the other
    // missing is an error, and the index check runs even without its own file.
    if (BI.present || BM.present) {
        if (!BM.present) c.err("BISM.DAT: missing");
        std::vector<Live> items = c.index(SHEET, BI, BN);
        Source bs = sourceOf(BM);
        std::set<int32_t> seenPos;
        for (Live& l : items) {
            std::string who = "sheet item " + trimKey(l.key);
            c.within("BISM.DAT", BM.size(), l.pos, int64_t(l.pos) + 4, who);
            if (!seenPos.insert(l.pos).second) c.err(who + ": position " + std::to_string(l.pos) + " indexed twice");
            if (sheetData.count(l.key)) c.err(who + ": key indexed twice");
            Chain ch = readChain(bs, l.pos, true);
            if (!ch.ok) {
                if (!ch.areas.empty()) {
                    // A sheet's REM counts 4 bytes after its data that it does not occupy.
                    const Area& a = ch.areas.back();
                    // E.g. with REM 20 and SIZ 24 the end is 16; with REM 30 above SIZ 24 it is
                    // 24.
                    const int64_t end = a.REM <= a.SIZ ? int64_t(a.REM) - 4 : a.SIZ;
                    c.within("BISM.DAT", BM.size(), a.pos, a.pos + end, who);
                }
                c.err(who + ": " + ch.error);
                continue;
            }
            FieldReader fr(ch.data);
            std::string box10;
            // Sheet data is read as SHEET_BOXES + 10 text fields, keeping box 10, then eight raw
            // bytes. Only the data up to those bytes goes into sheetData, so trailing bytes play
            // no part in the expectations.
            for (int i = 1; i <= SHEET_BOXES + 10; ++i) {
                std::string f = fr.next();
                if (i == 10) box10 = f;
            }
            uint8_t eif[8];
            fr.raw(eif, 8);
            if (fr.bad()) {
                c.err(who + ": field data damaged");
                continue;
            }
            // Box 10 is tested against the item key through itemOf; a mismatch is reported but the
            // item is still kept.
            if (!itemOf(box10, l.key, 4)) c.err(who + ": box 10 holds declaration \"" + box10 + "\"");
            sheetData[l.key] = ch.data.substr(0, fr.pos());
            rep.sheets++;
        }
    }

    // ---- Expectations ----
    if (!o.expectFile.empty()) {
        // Each expectation line is a type letter, one more character, the key up to a tab, then
        // hex data or "-". A leading B means a sheet item and any other letter a declaration;
        // lines under 3 characters or without a tab are skipped. A missing file is an error, and
        // the loop then runs over nothing.
        auto lines = PLAT::readLines(o.expectFile);
        if (!lines) c.err(o.expectFile + ": missing");
        for (const std::string& ln : lines.value_or(std::vector<std::string>{})) {
            if (ln.size() < 3) continue;
            size_t tab = ln.find('\t');
            if (tab == std::string::npos) continue;
            bool sheet = ln[0] == 'B';
            std::string key = padKey(ln.substr(2, tab - 2), sheet ? SHEET.keyLen : DECL.keyLen);
            std::string want = ln.substr(tab + 1);
            std::string who = (sheet ? "sheet item " : "declaration ") + trimKey(key);
            const std::string* have = nullptr;
            if (sheet) {
                auto it = sheetData.find(key);
                if (it != sheetData.end()) have = &it->second;
            } else {
                auto it = byKey.find(key);
                if (it != byKey.end()) have = &it->second->data;
            }
            // "-" expects the entry to be gone. Otherwise the stored data must equal the decoded
            // hex: the whole chain data for a declaration, and only the part up to the raw bytes
            // for a sheet item.
            if (want == "-") {
                if (have) c.err(who + ": stored, expected deleted");
            } else if (!have) {
                c.err(who + ": not found");
            } else if (*have != fromHex(want)) {
                c.err(who + ": loads back different from what was last stored");
            }
        }
    }
    return rep;
}

}  // namespace STORE
