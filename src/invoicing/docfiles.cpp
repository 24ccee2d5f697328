// DOCFILES: the files of invoices, credit notes and receipts as a whole: the sizes the last stores
// left, the walk of their chains for the reports, the check of the company choice, and the free
// numbers of an index.
#include "invoicing/docfiles.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <set>

#include "common/journals.h"
#include "common/jnotices.h"
#include "common/umas.h"
#include "config/params.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/journal.h"

namespace DOCFILES {

namespace {

constexpr uint16_t NONE = 65000;

const KINDFILES KINDS[3] = {{"TM.DAT", TIM0::RTIM::SIZE, "TH", "TPE"},
                            {"SM.DAT", TIM0::RTIM::SIZE, "SH", "SPE"},
                            {"AM.DAT", APOD0::TRECAP::SIZE, "AH", "APE"}};

// A file of the company folder.
std::string inFolder(const std::string& name) { return UMAS::PATH + name; }

struct Text {
    size_t at;
    uint8_t cap;
};
// The texts of the heading of each record: where its length byte is and its capacity.
const Text RTIM_TEXTS[] = {{TIM0::RTIM::O_SEIRA, 2}, {TIM0::RTIM::O_TM, 6},  {TIM0::RTIM::O_HM, 6},
                           {TIM0::RTIM::O_KD, 10},   {TIM0::RTIM::O_EA, 30}, {TIM0::RTIM::O_ON, 30},
                           {TIM0::RTIM::O_PO, 20},   {TIM0::RTIM::O_DI, 30}, {TIM0::RTIM::O_AF, 10},
                           {TIM0::RTIM::O_TH1, 13}};
const Text TRECAP_TEXTS[] = {{APOD0::TRECAP::O_HM, 6}, {APOD0::TRECAP::O_KD, 10}, {APOD0::TRECAP::O_EA, 30},
                             {APOD0::TRECAP::O_DI, 30}, {APOD0::TRECAP::O_PO, 20}, {APOD0::TRECAP::O_AF, 10},
                             {APOD0::TRECAP::O_AI, 30}};

// The highest record an index names, and the index that names it.
struct Named {
    int64_t record = -1;
    std::string index;
};

// The highest word below NONE among the N words at W, -1 when none: one pass without branches (a
// mask in place of the test), which the compiler vectorizes; an index holds 100000 words and is
// read at every store.
int64_t highestWord(const uint16_t* w, size_t n) {
    uint16_t best = 0;  // the highest word below NONE plus one; 0 when none
    for (size_t i = 0; i < n; ++i) {
        const uint16_t x = w[i];
        const uint16_t named = uint16_t(-uint16_t(x < NONE));
        best = std::max<uint16_t>(best, uint16_t((x + 1) & named));
    }
    return int64_t(best) - 1;
}

// The words of an index file (little-endian on the disk), read whole in one read into a buffer kept
// for the next reading (an index is read at every store: a new buffer each time would be mapped and
// faulted in anew; its words are read anew every time); false when the file is missing.
bool readIndex(const std::string& name, std::vector<uint16_t>& words) {
    PLAT::File f;
    if (!f.open(inFolder(name), PLAT::File::READ, false)) return false;
    const int64_t size = f.size();
    words.resize(size_t(size) / 2);
    // A file cut meanwhile (read without the kind's lock) is taken as far as it goes.
    if (!words.empty()) words.resize(f.readSome(0, words.data(), words.size() * 2) / 2);
    if constexpr (std::endian::native == std::endian::big)
        for (uint16_t& w : words) w = uint16_t(w >> 8 | w << 8);
    return true;
}

std::vector<std::string> indexNames(KIND k, bool existing);

// The buffer the index readings of this module read into, kept from one reading to the next.
std::vector<uint16_t>& keptWords() {
    static std::vector<uint16_t> words;
    return words;
}

Named highestNamed(KIND k) {
    Named n;
    std::vector<uint16_t>& words = keptWords();
    // A missing index names nothing: it is passed over when it cannot be opened.
    for (const std::string& ix : indexNames(k, false)) {
        if (!readIndex(ix, words)) continue;
        const int64_t w = highestWord(words.data(), words.size());
        if (w > n.record) n = {w, ix};
    }
    return n;
}

std::string num(int64_t n) { return std::to_string(n); }

}  // namespace

// ---- The kinds and their files ------------------------------------------------------------------

const KINDFILES& FILES(KIND k) { return KINDS[size_t(k)]; }

namespace {

// The number indexes of a kind: "TI.DAT" and the index of every named series, "AI.DAT" for receipts;
// only those that exist when EXISTING.
std::vector<std::string> indexNames(KIND k, bool existing) {
    std::vector<std::string> out;
    auto add = [&](const std::string& n) {
        if ((!existing || PLAT::fileExists(inFolder(n))) && std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    };
    if (k == KIND::RECEIPTS) {
        add("AI.DAT");
        return out;
    }
    const std::string prefix = k == KIND::INVOICES ? "TI" : "SI";
    add(prefix + ".DAT");
    const std::optional<std::string> s = PLAT::readWhole(inFolder(PARAMS::SEIRES_FILE(k == KIND::INVOICES ? 0 : 1) + ".DAT"));
    if (s && s->size() >= PARAMS::SEIRES_SIZE) {
        const PARAMS::SEIRESTABLE t = PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(s->data()));
        for (int i = 1; i < PARAMS::SEIRES_SLOTS; ++i) {
            const std::string suf = PARAMS::SEIRES_SUFFIX(t[size_t(i)].SEIRA);
            if (!suf.empty()) add(prefix + "_" + suf + ".DAT");
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> INDEXES(KIND k) { return indexNames(k, true); }

int32_t NUMBERSOF(KIND k) { return k == KIND::RECEIPTS ? APOD0::NUMBERS : 100000; }

bool DAMAGEDRECORD(KIND k, const uint8_t* p) {
    auto bad = [p](const Text& t) { return p[t.at] > t.cap; };
    if (k == KIND::RECEIPTS) return std::any_of(std::begin(TRECAP_TEXTS), std::end(TRECAP_TEXTS), bad);
    return std::any_of(std::begin(RTIM_TEXTS), std::end(RTIM_TEXTS), bad);
}

int64_t HIGHESTNAMED(KIND k) { return highestNamed(k).record; }

namespace {

// The number a record of kind K holds.
int64_t numberOf(KIND k, const uint8_t* p) {
    if (k == KIND::RECEIPTS) return PLAT::getL(p + APOD0::TRECAP::O_KV);
    return UMAS::S2LO(PLAT::getS(p + TIM0::RTIM::O_TM, 6));
}

// Index IX of kind K names a record past the end of the record file of RECORDS whole records:
// the index is the damaged file (true), or the record file lost the documents (false). By the
// size the last store of the kind left the record file (LAST): a record file that still holds
// it lost nothing, and no store names a record it has not written. Where that size is unknown, by
// the index itself: more entries than the kind's numbers, an entry past them naming a record (a
// number no one can type), or an entry inside the record file naming a sound record of another
// number, are no store's.
// WORDS: the index as the caller read it.
bool indexAtFault(KIND k, const std::vector<uint16_t>& words, int64_t records, const SIZES& last) {
    const KINDFILES& f = FILES(k);
    if (const int64_t left = LEFT(last, f.REC); left >= 0) return records * int64_t(f.SIZE) >= left;
    if (k != KIND::RECEIPTS && words.size() > size_t(NUMBERSOF(k))) return true;
    for (size_t n = size_t(NUMBERSOF(k)); n < words.size(); ++n)
        if (words[n] < NONE) return true;
    const std::optional<std::string> rec = PLAT::readWhole(inFolder(f.REC));
    if (!rec) return false;
    const auto* base = reinterpret_cast<const uint8_t*>(rec->data());
    const int64_t have = std::min<int64_t>(records, int64_t(rec->size() / f.SIZE));
    for (size_t n = 0; n < words.size() && n < size_t(NUMBERSOF(k)); ++n) {
        if (words[n] >= NONE || words[n] >= have) continue;
        const uint8_t* p = base + size_t(words[n]) * f.SIZE;
        if (!DAMAGEDRECORD(k, p) && numberOf(k, p) != int64_t(n)) return true;
    }
    return false;
}

// The same of index IX read from the disk.
bool indexAtFault(KIND k, const std::string& IX, int64_t records, const SIZES& last) {
    if (LEFT(last, FILES(k).REC) >= 0) return indexAtFault(k, std::vector<uint16_t>{}, records, last);
    std::vector<uint16_t> words;
    return readIndex(IX, words) && indexAtFault(k, words, records, last);
}

// PASTEND. The index named KEEP, when the walk reads it, is read into *KEPT (and *READ set), so
// that a caller that needs its words does not read it again; and the walk ends there when it names
// nothing past the end, since no index after it can make KEEP the file at fault.
JOURNALS::FILEFAULT pastEnd(KIND k, const std::string& KEEP, std::vector<uint16_t>* KEPT, bool* READ) {
    const KINDFILES& f = FILES(k);
    const int64_t size = PLAT::fileSize(inFolder(f.REC));
    if (size < 0) return {};
    if (size % int64_t(f.SIZE) != 0) return {f.REC, false};
    const int64_t records = size / int64_t(f.SIZE);
    for (const std::string& ix : indexNames(k, false)) {
        const bool kept = KEPT && strcasecmp(ix.c_str(), KEEP.c_str()) == 0;
        std::vector<uint16_t>& words = kept ? *KEPT : keptWords();
        if (!readIndex(ix, words)) continue;
        if (kept) *READ = true;
        if (highestWord(words.data(), words.size()) < records) {
            if (kept) return {};
            continue;
        }
        return {indexAtFault(k, words, records, LASTSIZES(k)) ? ix : std::string(f.REC), false};
    }
    return {};
}

}  // namespace

JOURNALS::FILEFAULT PASTEND(KIND k) { return pastEnd(k, "", nullptr, nullptr); }

bool RECORDSSHORT(KIND k) {
    const JOURNALS::FILEFAULT f = PASTEND(k);
    return f && f.FILE == FILES(k).REC;
}

bool INDEXDAMAGED(KIND k, const std::string& INDEX) { return INDEXREADING(k, INDEX).DAMAGED(); }

INDEXREADING::INDEXREADING(KIND k, std::string INDEX) : index(std::move(INDEX)) {
    const int64_t size = PLAT::fileSize(inFolder(index));
    if (size < 0) {
        tried = true;  // missing: nothing to read
        return;
    }
    if (size % 2 != 0 || (k != KIND::RECEIPTS && size != int64_t(NUMBERSOF(k)) * 2)) {
        damaged = true;
        return;
    }
    const JOURNALS::FILEFAULT f = pastEnd(k, index, &words, &there);
    tried = there;
    damaged = f && strcasecmp(f.FILE.c_str(), index.c_str()) == 0;
}

const std::vector<uint16_t>* INDEXREADING::WORDS() {
    if (!tried) {
        tried = true;
        there = readIndex(index, words);
    }
    return there ? &words : nullptr;
}

bool HASDOCUMENTS(KIND k) { return PLAT::fileSize(inFolder(FILES(k).REC)) > 0 || HIGHESTNAMED(k) >= 0; }

namespace {
const char* const CREDITINDEX = "SI.DAT";
}  // namespace

bool CREDITINDEXLOST() {
    if (PLAT::fileExists(inFolder(CREDITINDEX))) return false;
    return HASDOCUMENTS(KIND::CREDITS) || LEFT(LASTSIZES(KIND::CREDITS), CREDITINDEX) > 0;
}

void TELLCREDITINDEXLOST() { APODI::REFUSE({CREDITINDEX, true}, "ΛΕΙΠΟΥΝ ΠΑΡΑΣΤΑΤΙΚΑ. Πατήστε ESC."); }

// ---- The sizes the last store left -------------------------------------------------------------------

const char* JOURNALFILE(KIND k) { return k == KIND::RECEIPTS ? APOD0::AJOURNAL : TIM::TJOURNAL; }

std::vector<std::string> STOREFILES(KIND k) {
    const KINDFILES& f = FILES(k);
    std::vector<std::string> out{f.REC};
    for (const std::string& ix : indexNames(k, false)) out.push_back(ix);
    out.push_back(std::string(f.DAY) + ".DAT");
    out.push_back(std::string(f.CUST) + ".DAT");
    return out;
}

SIZES LASTSIZES(KIND k) { return PLAT::Journal(inFolder(JOURNALFILE(k))).lastSizes(); }

int64_t LEFT(const SIZES& sizes, const std::string& file) {
    if (auto it = sizes.find(file); it != sizes.end()) return it->second;
    for (const auto& [name, size] : sizes)
        if (strcasecmp(name.c_str(), file.c_str()) == 0) return size;
    return -1;
}

CUTFILE FIRSTCUT(KIND k, const SIZES& sizes) {
    for (const std::string& file : STOREFILES(k)) {
        const int64_t left = LEFT(sizes, file);
        if (left <= 0) continue;
        const int64_t now = PLAT::fileSize(inFolder(file));
        if (now < left) return {file, now, left};
    }
    return {};
}

CUTFILE FIRSTCUT(KIND k) { return FIRSTCUT(k, LASTSIZES(k)); }

std::vector<std::string> CUSTOMERFILES() {
    return {"MF.DAT", "IF.DAT", "PN.DAT", "PD.DAT", "XMF.DAT", "XIF.DAT", "XPN.DAT", "XPD.DAT"};
}

// ---- Which stores write which file -------------------------------------------------------------------

namespace {

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool named(const std::vector<std::string>& list, const std::string& f) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return sameName(x, f); });
}

// The files the stores write, each with the stores that write it: read once per check (the series
// files name the indexes).
struct Writers {
    std::vector<std::pair<std::string, unsigned>> files;
    void add(const std::string& file, unsigned w) {
        for (auto& [f, ws] : files)
            if (sameName(f, file)) {
                ws |= w;
                return;
            }
        files.emplace_back(file, w);
    }
    Writers() {
        for (KIND k : {KIND::INVOICES, KIND::CREDITS, KIND::RECEIPTS}) {
            for (const std::string& f : STOREFILES(k)) add(f, WRITEROF(k));
            if (k != KIND::RECEIPTS) add(k == KIND::INVOICES ? "TD.DAT" : "SD.DAT", WRITEROF(k));
        }
        for (const std::string& f : CUSTOMERFILES()) add(f, W_CUSTOMERS);
        add("MF.DAT", W_ALL);
        add("TPE.DAT", W_CUSTOMERS);
    }
    unsigned of(const std::string& file) const {
        for (const auto& [f, ws] : files)
            if (sameName(f, file)) return ws;
        return 0;
    }
};

// The files a pending store of the journal writes (none when it holds none).
std::vector<std::string> busy(const PLAT::Journal& j) {
    std::vector<std::string> out;
    if (const PLAT::Journal::Read r = j.read(); r.state == PLAT::Journal::State::PENDING)
        for (const PLAT::JournalOp& op : r.ops) out.push_back(op.file);
    return out;
}

}  // namespace

unsigned WRITEROF(KIND k) { return k == KIND::INVOICES ? W_INVOICES : k == KIND::CREDITS ? W_CREDITS : W_RECEIPTS; }

unsigned WRITERSOF(const std::string& file) { return Writers().of(file); }

std::vector<const char*> STORENAMES(unsigned writers) {
    std::vector<const char*> out;
    if (writers & W_INVOICES) out.push_back("ΤΙΜΟΛΟΓΙΩΝ");
    if (writers & W_CREDITS) out.push_back("ΠΙΣΤΩΤΙΚΩΝ");
    if (writers & W_RECEIPTS) out.push_back("ΑΠΟΔΕΙΞΕΩΝ");
    if (writers & W_CUSTOMERS) out.push_back("ΠΕΛΑΤΩΝ");
    return out;
}

PLAT::JournalRestored RESTORED(unsigned writers) {
    const Writers table;
    const PLAT::Journal invoices(inFolder(JOURNALFILE(KIND::INVOICES))), receipts(inFolder(JOURNALFILE(KIND::RECEIPTS)));
    // The files a store of the other journal is writing (or stopped in) are as that store leaves
    // them: looked at once it is made.
    const std::vector<std::string> invoicesBusy = busy(invoices), receiptsBusy = busy(receipts);
    auto which = [&table, writers](const std::vector<std::string>* otherBusy) {
        return [&table, writers, otherBusy](const std::string& f) { return (table.of(f) & writers) != 0 && !named(*otherBusy, f); };
    };
    if (const PLAT::JournalRestored r = invoices.firstRestored(which(&receiptsBusy), receipts.lastMarks())) return r;
    return receipts.firstRestored(which(&invoicesBusy), invoices.lastMarks());
}

CUTFILE CUTOF(unsigned writers) {
    const SIZES documents = LASTSIZES(KIND::INVOICES), receipts = LASTSIZES(KIND::RECEIPTS);
    for (KIND k : {KIND::INVOICES, KIND::CREDITS, KIND::RECEIPTS})
        if (writers & WRITEROF(k))
            if (const CUTFILE c = FIRSTCUT(k, k == KIND::RECEIPTS ? receipts : documents)) return c;
    // The other files they write (the customers' files, the stacks, the invoices' customer chains
    // for a customer's deletion), by the larger size either journal keeps.
    const Writers table;
    for (const auto& [file, ws] : table.files) {
        if (!(ws & writers)) continue;
        const int64_t left = std::max(LEFT(documents, file), LEFT(receipts, file));
        if (left <= 0) continue;
        const int64_t now = PLAT::fileSize(inFolder(file));
        if (now < left) return {file, now, left};
    }
    return {};
}

JOURNALS::FILEFAULT STOREFAULT(unsigned writers) {
    if (const CUTFILE c = CUTOF(writers)) return {c.FILE, c.NOW < 0};
    if (const PLAT::JournalRestored r = RESTORED(writers)) return {r.file, false, true};
    return {};
}

JOURNALS::FILEFAULT CUTFAULT(KIND k) { return STOREFAULT(WRITEROF(k)); }

// ---- Walking the chains -----------------------------------------------------------------------------

CHAINWALK::CHAINWALK(KIND k, bool days) : k_(k) {
    // The kind's lock is held already (taken again, counted): the completion runs under it, as
    // before a store.
    {
        const JOURNALS::Settled late(k == KIND::RECEIPTS ? JOURNALS::RECEIPTS : JOURNALS::INVOICES);
        completed_ = k == KIND::RECEIPTS ? late.APO : late.TIM;
    }
    const KINDFILES& f = FILES(k);
    chain_ = std::string(days ? f.DAY : f.CUST) + ".DAT";
    heads_ = days ? APODI::DAYHEADS : APODI::PEHEADS;
    if (rec_.open(inFolder(f.REC), PLAT::File::READ, false)) records_ = rec_.size() / int64_t(f.SIZE);
    buf_.resize(f.SIZE);
    std::optional<std::string> b = PLAT::readWhole(inFolder(chain_));
    if (!b) {
        if (HASDOCUMENTS(k)) note(chain_, true);
        return;
    }
    img_ = std::move(*b);
    nodes_ = int64_t(img_.size() / APODI::RTIM1::SIZE);
    if (nodes_ < heads_) note(chain_);
    walked_.assign(size_t(nodes_), false);
}

void CHAINWALK::note(const std::string& file, bool missing) {
    if (!fault_) fault_ = {file, missing};
}

void CHAINWALK::walk(int64_t K, const std::function<bool(uint16_t, const uint8_t*)>& ROW) {
    if (K < 0 || K >= heads_ || K >= nodes_) return;
    const KINDFILES& f = FILES(k_);
    const auto* img = reinterpret_cast<const uint8_t*>(img_.data());
    std::vector<int64_t> seen;
    for (int64_t Z = K;;) {
        const APODI::RTIM1 n = APODI::RTIM1::decode(img + APODI::RTIM1::SIZE * size_t(Z));
        if (n.HR < NONE) {
            if (!rec_.isOpen()) {
                note(f.REC, true);
            } else if (n.HR >= records_) {
                if (short_ < 0) short_ = RECORDSSHORT(k_) ? 1 : 0;
                note(short_ ? f.REC : chain_);
            } else {
                rec_.readAt(int64_t(n.HR) * int64_t(f.SIZE), buf_.data(), buf_.size());
                if (DAMAGEDRECORD(k_, buf_.data()))
                    note(f.REC);
                else if (!ROW(n.HR, buf_.data()))
                    break;
            }
        }
        if (n.NR == 0) break;
        // A next link points into the node area, at a node this walk has not met.
        if (n.NR < heads_ || n.NR >= nodes_ || walked_[n.NR]) {
            note(chain_);
            break;
        }
        walked_[n.NR] = true;
        seen.push_back(n.NR);
        Z = n.NR;
    }
    for (int64_t z : seen) walked_[size_t(z)] = false;
}

void FAULTS::add(const FAULT& f) {
    if (!f) return;
    for (const FAULT& g : list)
        if (g.FILE == f.FILE) return;
    list.push_back(f);
}

namespace {

std::string said(const FAULT& f) {
    return f.FILE + (f.MISSING ? " ΔΕΝ ΥΠΑΡΧΕΙ" : f.OLDER ? " ΠΑΛΑΙΟΤΕΡΟ" : " ΚΑΤΕΣΤΡΑΜΜΕΝΟ");
}

}  // namespace

void FAULTS::add(const CHAINWALK& w) {
    add(w.fault());
    const JOURNALS::RECOVERY& r = w.completed();
    if (r.DONE || !r.ASIDE.empty()) completions.push_back(r);
}

void TELLFAULTS(const FAULTS& f) {
    for (const JOURNALS::RECOVERY& r : f.completions) APODI::TELLRECOVERY(r);
    for (const FAULT& g : f.list) APODI::NOTICE42((" ΑΡΧΕΙΟ " + said(g) + ".").c_str(), "ΛΕΙΠΟΥΝ ΠΑΡΑΣΤΑΤΙΚΑ. Πατήστε ESC.");
}

std::string INCOMPLETELINE(const FAULTS& f) {
    std::string s = "ΕΛΛΙΠΗ ΣΥΝΟΛΑ: ";
    for (size_t i = 0; i < f.list.size(); ++i) s += (i ? ", " : "") + said(f.list[i]);
    return PLAT::gr(s.c_str());
}

// ---- The check of the company choice --------------------------------------------------------------

namespace {

// One line per file, the first problem found in it.
struct Lines {
    std::vector<std::string> out;
    std::set<std::string> told;
    void tell(const std::string& file, const std::string& utf8) { add(file, file + PLAT::gr((": " + utf8).c_str())); }
    // LINE whole (code page 737), unless FILE was told already.
    void add(const std::string& file, std::string line) {
        if (told.insert(file).second) out.push_back(std::move(line));
    }
    bool has(const std::string& file) const { return told.count(file) != 0; }
};

// A chain file measured: missing while its kind holds documents, shorter than its heads, not a whole
// number of nodes.
void checkChain(const std::string& file, int64_t heads, bool hasDocs, Lines& L) {
    const int64_t size = PLAT::fileSize(inFolder(file));
    if (size < 0) {
        if (hasDocs) L.tell(file, "δεν υπάρχει");
        return;
    }
    const int64_t nodes = size / int64_t(APODI::RTIM1::SIZE);
    if (nodes < heads)
        L.tell(file, num(nodes) + " κόμβοι, λιγότεροι από τις " + num(heads) + " κεφαλές");
    else if (size % int64_t(APODI::RTIM1::SIZE) != 0)
        L.tell(file, num(size) + " bytes, όχι πολλαπλάσιο του 4");
}

// A file shorter than the last store of its kind left it, or gone.
void checkCut(const std::string& file, const SIZES& last, Lines& L) {
    const int64_t left = LEFT(last, file);
    if (left <= 0) return;
    const int64_t now = PLAT::fileSize(inFolder(file));
    if (now < left) L.add(file, JNOTICES::CUT(file, now, left));
}

void checkKind(KIND k, const SIZES& last, Lines& L) {
    const KINDFILES& f = FILES(k);
    const std::vector<std::string> files = STOREFILES(k);
    // Every file as the last store left it: nothing that a store does not do has changed them, and
    // what the stores leave is sound. Else (a file cut, grown or gone since, or sizes unknown) the
    // indexes are read for what the record file must hold.
    bool settled = !last.empty();
    for (size_t i = 0; i < files.size() && settled; ++i) {
        const int64_t left = LEFT(last, files[i]);
        settled = left >= 0 && PLAT::fileSize(inFolder(files[i])) == left;
    }
    const int64_t size = PLAT::fileSize(inFolder(f.REC));
    const Named named = settled ? Named{} : highestNamed(k);
    const int64_t records = size < 0 ? 0 : size / int64_t(f.SIZE);
    if (size < 0 && named.record >= 0)
        L.tell(f.REC, "δεν υπάρχει, το " + named.index + " ονομάζει την εγγραφή " + num(named.record));
    if (size >= 0 && size % int64_t(f.SIZE) != 0)
        L.tell(f.REC, num(size) + " bytes, όχι πολλαπλάσιο του " + num(int64_t(f.SIZE)));
    // An invoice or credit-note index grown past its numbers (bytes appended to it): no store grows
    // one, and the stores refuse it.
    if (!settled && k != KIND::RECEIPTS)
        for (const std::string& ix : indexNames(k, true))
            if (const int64_t have = PLAT::fileSize(inFolder(ix)); have > int64_t(NUMBERSOF(k)) * 2)
                L.tell(ix, "θέσεις για " + num(have / 2) + " αριθμούς, όχι για " + num(NUMBERSOF(k)));
    // An index naming a record past the end: the record file lost documents, or the index's entries
    // are no store's (PASTEND).
    if (size >= 0 && named.record >= records) {
        if (size % int64_t(f.SIZE) == 0 && indexAtFault(k, named.index, records, last))
            L.tell(named.index, "ονομάζει την εγγραφή " + num(named.record) + ", το " + f.REC + " έχει " + num(records) +
                                    " εγγραφές");
        else
            L.tell(f.REC, num(records) + " εγγραφές, το " + named.index + " ονομάζει την εγγραφή " + num(named.record));
    }
    const bool hasDocs = size > 0 || named.record >= 0;
    // Without the sizes the last stores left (the count file lost), an index of a kind in use
    // shorter than its numbers: it lost entries, and the first store will refuse it.
    if (size >= 0 && last.empty() && PLAT::Journal(inFolder(JOURNALFILE(k))).countLost())
        for (const std::string& ix : indexNames(k, false)) {
            const int64_t have = PLAT::fileSize(inFolder(ix));
            if (have < 0)
                L.tell(ix, "δεν υπάρχει");
            else if (have < int64_t(NUMBERSOF(k)) * 2)
                L.tell(ix, "θέσεις για " + num(have / 2) + " αριθμούς, όχι για " + num(NUMBERSOF(k)));
        }
    // The record file first, then the indexes, then the chains: the file that lost documents is
    // named before the files whose entries now name nothing.
    for (const std::string& file : files) {
        if (file == std::string(f.DAY) + ".DAT")
            checkChain(file, APODI::DAYHEADS, hasDocs, L);
        else if (file == std::string(f.CUST) + ".DAT")
            checkChain(file, APODI::PEHEADS, hasDocs, L);
        checkCut(file, last, L);
    }
    // The credit notes' index gone where no store's size tells it (the credit notes hold documents).
    if (k == KIND::CREDITS && CREDITINDEXLOST()) L.tell(CREDITINDEX, "δεν υπάρχει");
    // The record file or a number index gone beside the kind's other files, where neither the
    // documents nor the sizes the last store left tell it.
    for (const std::string& file : GONE(k)) L.tell(file, "δεν υπάρχει");
    // The stack of freed records and the count of records made, without which no store is made.
    if (const JOURNALS::FILEFAULT c = COUNTFAULT(k); c && !L.has(c.FILE)) {
        const int64_t size = PLAT::fileSize(inFolder(c.FILE));
        if (c.MISSING)
            L.tell(c.FILE, "δεν υπάρχει");
        else if (size < 2)
            L.tell(c.FILE, num(size) + " bytes, λιγότερα από 2");
        else if (size % 2 != 0)
            L.tell(c.FILE, num(size) + " bytes, όχι πολλαπλάσιο του 2");
        else
            L.tell(c.FILE, "ο μετρητής είναι εκτός ορίων");
    }
}

}  // namespace

std::vector<std::string> CHECK() {
    Lines L;
    const SIZES documents = LASTSIZES(KIND::INVOICES), receipts = LASTSIZES(KIND::RECEIPTS);
    for (KIND k : {KIND::INVOICES, KIND::CREDITS, KIND::RECEIPTS}) checkKind(k, k == KIND::RECEIPTS ? receipts : documents, L);
    // Any other file the stores write (the customers' files, the stacks) cut or gone: the larger size
    // either journal keeps.
    for (const auto& [file, ws] : Writers().files) {
        SIZES larger;
        larger[file] = std::max(LEFT(documents, file), LEFT(receipts, file));
        checkCut(file, larger, L);
    }
    // A file put back from an older copy: the stores that write it refuse it (STOREFAULT) until the
    // files agree again; the clerk learns which file, which stores stop, and that the folder goes
    // back whole.
    // One look over every store's files first: a sound folder, the usual case, is not read again.
    if (!RESTORED(W_ALL)) return L.out;
    for (unsigned w : {W_INVOICES, W_CREDITS, W_RECEIPTS, W_CUSTOMERS}) {
        const PLAT::JournalRestored r = RESTORED(w);
        if (!r || L.has(r.file)) continue;
        L.told.insert(r.file);
        for (const std::string& l : JNOTICES::OLDER(r.file, STORENAMES(WRITERSOF(r.file)))) L.out.push_back(l);
    }
    return L.out;
}

std::vector<std::string> GONE(KIND k) {
    std::vector<std::string> out;
    const std::vector<std::string> indexes = indexNames(k, false);
    const bool rec = PLAT::fileExists(inFolder(FILES(k).REC));
    bool anyIndex = false;
    for (const std::string& ix : indexes) {
        if (PLAT::fileExists(inFolder(ix)))
            anyIndex = true;
        else if (rec && !(k == KIND::CREDITS && ix == CREDITINDEX))
            out.push_back(ix);
    }
    if (!rec && anyIndex) out.insert(out.begin(), FILES(k).REC);
    return out;
}

JOURNALS::FILEFAULT COUNTFAULT(KIND k) {
    if (PLAT::fileSize(inFolder(FILES(k).REC)) < 0) return {};
    if (k != KIND::RECEIPTS) {
        // The stack: its size, its count (word 0) and the record its top names (word N).
        const char* stack = k == KIND::INVOICES ? "TD.DAT" : "SD.DAT";
        PLAT::File st;
        if (!st.open(inFolder(stack), PLAT::File::READ, false)) return {stack, true, false};
        const int64_t size = st.size();
        if (size < 2 || size % 2 != 0) return {stack, false, false};
        const uint16_t N = APODI::WORDAT(st, 0);
        const int64_t records = PLAT::fileSize(inFolder(FILES(k).REC)) / int64_t(FILES(k).SIZE);
        if (int64_t(N + 1) * 2 > size || (N > 0 && APODI::WORDAT(st, N) >= records)) return {stack, false, false};
    }
    const char* count = k == KIND::RECEIPTS ? "HDA.DAT" : "HDT.DAT";
    const int64_t size = PLAT::fileSize(inFolder(count));
    if (size < 2) return {count, size < 0, false};
    return {};
}

// ---- Numbers proposed for a new document ------------------------------------------------------------

std::vector<bool> STOREDNUMBERS(const std::vector<uint16_t>* WORDS) {
    std::vector<bool> out;
    if (!WORDS) return out;
    out.resize(WORDS->size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = (*WORDS)[i] < NONE;
    return out;
}

int32_t FIRSTFREE(const std::vector<bool>& STORED, int32_t FROM, int32_t LIMIT) {
    for (int64_t n = int64_t(FROM) + 1; n < LIMIT; ++n)
        if (size_t(n) >= STORED.size() || !STORED[size_t(n)]) return int32_t(n);
    return FROM + 1;
}

void TELLCOUNTER(const FAULT& F, int32_t N) {
    if (!F) return;
    APODI::NOTICE42((" ΑΡΧΕΙΟ " + said(F) + ".").c_str(), ("ΠΡΟΤΕΙΝΕΤΑΙ Ο " + std::to_string(N) + ". Πατήστε ESC.").c_str());
}

NUMBERUSE NUMBERUSED(const std::string& INDEX, int32_t N) {
    std::vector<uint16_t>& words = keptWords();
    if (!readIndex(INDEX, words)) return {};
    return NUMBERUSED(&words, N);
}

NUMBERUSE NUMBERUSED(const std::vector<uint16_t>* WORDS, int32_t N) {
    NUMBERUSE u;
    if (!WORDS) return u;
    const std::vector<uint16_t>& words = *WORDS;
    // From the top down: the numbers used lie low in an index of 100000.
    for (size_t i = words.size(); i-- > 0;)
        if (words[i] < NONE) {
            u.HIGHEST = int32_t(i);
            break;
        }
    u.TAKEN = N >= 0 && size_t(N) < words.size() && words[size_t(N)] < NONE;
    return u;
}

void TELLUSED(const NUMBERUSE& U, int32_t N) {
    const int32_t used = U.TAKEN ? N : U.HIGHEST;
    APODI::NOTICE42(("Ο ΑΡΙΘΜΟΣ " + std::to_string(used) + " ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ ΗΔΗ.").c_str(),
                    ("ΠΡΟΤΕΙΝΕΤΑΙ Ο " + std::to_string(U.PROPOSED()) + ". Πατήστε ESC.").c_str());
}

}  // namespace DOCFILES
