// The checker of the invoice, credit-note and receipt stores and of the customers' totals.
#include <algorithm>
#include <set>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/docfiles.h"
#include "invoicing/tim.h"
#include "invoicing/unposted.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace TIM {

namespace {

constexpr uint16_t NONE = 65000;

void fault(CHECKED& out, const std::string& file, const std::string& text) {
    out.PROBLEMS.push_back(file + ": " + text);
    out.FILES.push_back(file);
    out.FINDINGS.push_back({FINDING::KIND::DAMAGE, file, text, 0});
}

// A chain file of 65536 nodes takes no further node: a store whose chain holds documents and no
// empty node leaves the document off it.
constexpr int64_t FULLNODES = 65536;

// One chain file read whole: its nodes, and whether the chain of head K had no room for another
// document (the file full, and every node of the chain holding one).
struct Chains {
    std::string file;
    std::string img;
    int64_t nodes = 0;
    bool full() const { return nodes >= FULLNODES; }
    bool noRoom(int64_t K) const {
        if (!full() || K < 0 || K >= nodes) return false;
        const auto* b = reinterpret_cast<const uint8_t*>(img.data());
        for (int64_t z = K, steps = 0; steps <= nodes; ++steps) {
            const APODI::RTIM1 n = APODI::RTIM1::decode(b + 4 * z);
            if (n.HR >= NONE) return false;  // an empty node would have taken it
            if (n.NR == 0) return true;
            if (n.NR >= nodes) return false;
            z = n.NR;
        }
        return false;
    }
};

void offList(CHECKED& out, const std::string& file, int64_t count) {
    if (count > 0) out.FINDINGS.push_back({FINDING::KIND::OFFLIST, file, {}, count});
}

std::vector<uint16_t> words(const std::string& name) {
    std::vector<uint16_t> w;
    auto img = PLAT::readWhole(UMAS::PATH + name);
    if (!img) return w;
    w.resize(img->size() / 2);
    for (size_t i = 0; i < w.size(); ++i) w[i] = PLAT::getW(reinterpret_cast<const uint8_t*>(img->data()) + 2 * i);
    return w;
}

// Walks every chain of file S; fills where[record] with the keys whose chains name it.
void walkChains(const std::string& S, int64_t records, std::map<uint16_t, std::vector<int32_t>>& where,
                CHECKED& out, Chains& chains) {
    const std::string file = S + ".DAT";
    chains.file = file;
    auto img = PLAT::readWhole(UMAS::PATH + file);
    if (!img) {
        fault(out, file, "missing");
        return;
    }
    chains.img = std::move(*img);
    const int64_t nodes = int64_t(chains.img.size() / 4);
    chains.nodes = nodes;
    const int32_t heads = APODI::HEADS(S);
    if (nodes < heads) {
        fault(out, file, "fewer nodes than heads");
        return;
    }
    if (chains.img.size() % 4 != 0) fault(out, file, "not a whole number of nodes");
    const uint8_t* p = reinterpret_cast<const uint8_t*>(chains.img.data());
    std::vector<int32_t> owner(size_t(nodes), -1);  // the head whose chain reached each node
    for (int32_t k = 0; k < heads; ++k) {
        int64_t z = k;
        while (true) {
            APODI::RTIM1 n = APODI::RTIM1::decode(p + 4 * z);
            if (n.HR != NONE) {
                if (n.HR >= records)
                    fault(out, file, "node " + std::to_string(z) + " names record " + std::to_string(n.HR) + " beyond the file");
                else
                    where[n.HR].push_back(k);
            }
            if (n.NR == 0) break;
            if (n.NR < heads || n.NR >= nodes) {
                fault(out, file, "node " + std::to_string(z) + " links outside the node area");
                break;
            }
            if (owner[n.NR] >= 0) {
                fault(out, file, "node " + std::to_string(n.NR) + " reached twice (from keys " +
                                     std::to_string(owner[n.NR]) + " and " + std::to_string(k) + ")");
                break;
            }
            owner[n.NR] = k;
            z = n.NR;
        }
    }
}

// Every indexed document on the chains of its day (when the day has a head) and of its customer
// (when the customer has a head), once, or left off a full file's chain that had no room; no
// document on a chain that no index names.
void checkChains(const std::string& days, const std::string& custs, int64_t records,
                 const std::map<uint16_t, std::string>& live, const std::map<uint16_t, std::pair<int32_t, uint16_t>>& keys,
                 CHECKED& out, const std::set<uint16_t>& offCustomers = {}) {
    std::map<uint16_t, std::vector<int32_t>> byDay, byCustomer;
    Chains dayChains, custChains;
    walkChains(days, records, byDay, out, dayChains);
    walkChains(custs, records, byCustomer, out, custChains);
    const std::vector<int32_t> none;
    int64_t offDays = 0, offCusts = 0;
    for (const auto& [r, at] : live) {
        const auto [day, pr] = keys.at(r);
        const auto& d = byDay.count(r) ? byDay[r] : none;
        const auto& c = byCustomer.count(r) ? byCustomer[r] : none;
        const bool dayHead = day > 0 && day < APODI::DAYHEADS;
        const bool custHead = pr < APODI::PEHEADS;
        if (dayHead && d.empty() && dayChains.noRoom(day))
            ++offDays;
        else if (d.size() != (dayHead ? 1u : 0u) || (dayHead && d[0] != day))
            fault(out, days + ".DAT", at + " is on " + std::to_string(d.size()) + " day chains, day " + std::to_string(day));
        const bool off = c.empty() && offCustomers.count(pr);
        if (!off && custHead && c.empty() && custChains.noRoom(pr))
            ++offCusts;
        else if (!off && (c.size() != (custHead ? 1u : 0u) || (custHead && c[0] != pr)))
            fault(out, custs + ".DAT",
                  at + " is on " + std::to_string(c.size()) + " customer chains, customer " + std::to_string(pr));
    }
    for (const auto& [r, k] : byDay)
        if (!live.count(r)) fault(out, days + ".DAT", "record " + std::to_string(r) + " on a day chain but in no index");
    for (const auto& [r, k] : byCustomer)
        if (!live.count(r))
            fault(out, custs + ".DAT", "record " + std::to_string(r) + " on a customer chain but in no index");
    offList(out, days + ".DAT", offDays);
    offList(out, custs + ".DAT", offCusts);
}

// The record file that lost documents, named first: an index names records past its end and it is
// the file at fault (DOCFILES::PASTEND; an index whose entries no store wrote is told by its
// entries). The index PASTEND finds damaged, else empty.
std::string shortRecords(DOCFILES::KIND k, int64_t records, CHECKED& out) {
    const JOURNALS::FILEFAULT past = DOCFILES::PASTEND(k);
    if (past && past.FILE != DOCFILES::FILES(k).REC) return past.FILE;
    const int64_t named = DOCFILES::HIGHESTNAMED(k);
    if (named >= records)
        fault(out, DOCFILES::FILES(k).REC, "of " + std::to_string(records) + " records, an index names record " +
                                                std::to_string(named) + ": documents lost");
    return "";
}

void checkKind(bool credit, CHECKED& out) {
    const std::string recFile = credit ? "SM.DAT" : "TM.DAT";
    auto img = PLAT::readWhole(UMAS::PATH + recFile);
    if (!img) return;  // no credit notes yet
    if (img->size() % TIM0::RTIM::SIZE != 0) fault(out, recFile, "not a whole number of records");
    const int64_t records = int64_t(img->size() / TIM0::RTIM::SIZE);
    // A record file shorter than its indexes name lost documents: named before the index entries
    // and the stack that now name records past its end.
    const std::string damagedIndex = shortRecords(credit ? DOCFILES::KIND::CREDITS : DOCFILES::KIND::INVOICES, records, out);
    const std::string stackFile = credit ? "SD.DAT" : "TD.DAT";

    // Free records: on the stack once, inside the record file.
    std::vector<uint16_t> stack = words(stackFile);
    std::set<uint16_t> freeRecs;
    if (stack.empty())
        fault(out, stackFile, "missing or empty");
    else if (stack[0] >= stack.size())
        fault(out, stackFile, "count " + std::to_string(stack[0]) + " beyond the file");
    for (size_t i = 1; !stack.empty() && i <= stack[0] && i < stack.size(); ++i) {
        if (stack[i] >= records)
            fault(out, stackFile, "entry " + std::to_string(i) + " names record " + std::to_string(stack[i]) + " beyond " + recFile);
        else if (!freeRecs.insert(stack[i]).second)
            fault(out, stackFile, "record " + std::to_string(stack[i]) + " free twice");
    }

    // The number indexes of every series: each entry names a record of its own number and series,
    // not free, named by no other entry.
    std::vector<std::pair<std::string, std::string>> indexes{{credit ? "SI.DAT" : "TI.DAT", ""}};
    if (auto s = PLAT::readWhole(UMAS::PATH + PARAMS::SEIRES_FILE(credit ? 1 : 0) + ".DAT"); s && s->size() >= PARAMS::SEIRES_SIZE) {
        PARAMS::SEIRESTABLE t = PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(s->data()));
        for (int k = 1; k < PARAMS::SEIRES_SLOTS; ++k) {
            std::string suf = PARAMS::SEIRES_SUFFIX(t[size_t(k)].SEIRA);
            const std::string ix = std::string(credit ? "SI_" : "TI_") + suf + ".DAT";
            if (suf.empty()) continue;
            bool twice = false;
            for (auto& [name, code] : indexes)
                if (name == ix) twice = true, code = UMAS::trim(t[size_t(k)].SEIRA);  // the last slot of a code counts
            if (!twice) indexes.emplace_back(ix, UMAS::trim(t[size_t(k)].SEIRA));
        }
    }
    const uint8_t* base = reinterpret_cast<const uint8_t*>(img->data());
    std::map<uint16_t, std::string> live;  // record -> index and number
    std::map<uint16_t, std::pair<int32_t, uint16_t>> keys;
    for (const auto& [ix, seira] : indexes) {
        std::vector<uint16_t> w = words(ix);
        if (w.size() != 100000) {
            fault(out, ix, "of " + std::to_string(w.size()) + " entries, not 100000");
            if (w.empty()) continue;
        }
        for (size_t n = 0; n < w.size(); ++n) {
            if (w[n] == NONE) continue;
            const std::string at = ix + " " + std::to_string(n);
            if (w[n] >= records) {
                fault(out, ix, "number " + std::to_string(n) + " names record " + std::to_string(w[n]) + " beyond " + recFile);
                continue;
            }
            if (freeRecs.count(w[n])) fault(out, ix, "number " + std::to_string(n) + " names a free record");
            if (!live.emplace(w[n], at).second)
                fault(out, ix, "number " + std::to_string(n) + " names a record named also by " + live[w[n]]);
            const TIM0::RTIM d = TIM0::RTIM::decode(base + size_t(w[n]) * TIM0::RTIM::SIZE);
            // A record of another number: the index's entry where the index names records no store
            // wrote, else the record.
            if (UMAS::S2LO(d.TM) != int32_t(n) || UMAS::trim(d.SEIRA) != seira)
                fault(out, ix == damagedIndex ? ix : recFile,
                      "record " + std::to_string(w[n]) + " holds number " + UMAS::trim(d.TM) + " but is indexed as " + at);
            keys[w[n]] = {UMAS::HMVAL(d.HM), d.PR};
        }
    }
    // A deletion frees its record onto the stack: a record neither indexed nor free was taken by a
    // store that never finished (and is lost to later stores).
    for (int64_t r = 0; r < records; ++r)
        if (!live.count(uint16_t(r)) && !freeRecs.count(uint16_t(r)))
            fault(out, recFile, "record " + std::to_string(r) + " neither indexed nor free");
    // Deleting a customer takes its invoices off its chain (they stay stored and indexed).
    std::set<uint16_t> deleted;
    if (!credit && PLAT::fileExists(ARP0::fileName(0, "PD")))
        for (uint16_t n : ARP0::deletedNumbers(0)) deleted.insert(n);
    checkChains(credit ? "SH" : "TH", credit ? "SPE" : "TPE", records, live, keys, out, deleted);
    // A cancelled document posts nothing once the company's totals were brought out of the
    // cancelled documents; before, the earlier versions' postings stand: kept apart.
    for (const auto& [r, at] : live) {
        const TIM0::RTIM d = TIM0::RTIM::decode(base + size_t(r) * TIM0::RTIM::SIZE);
        ++out.DOCUMENTS;
        bool ok = true;
        const double dr = APODI::DRACHMAS(TIM0::TOTAL(d), d.HM, ok);
        if (!ok) out.RATELESS = true;
        const int64_t v = int64_t(TIM0::ROUND(dr));
        if (TIM0::CANCELLED(d)) {
            CHECKED::CANCELLEDDOCS& c = out.CANCELLED[d.PR];
            c.POSTS += credit ? -v : v;
            ++c.COUNT;
        } else {
            out.POSTED[d.PR] += credit ? -v : v;
        }
    }
}

}  // namespace

CHECKED CHECKFILES() {
    CHECKED out;
    checkKind(false, out);
    checkKind(true, out);
    return out;
}

CHECKED CHECKRECEIPTS() {
    CHECKED out;
    using APOD0::TRECAP;
    auto img = PLAT::readWhole(UMAS::PATH + "AM.DAT");
    if (!img) return out;  // a folder without receipts
    if (img->size() % TRECAP::SIZE != 0) fault(out, "AM.DAT", "not a whole number of records");
    const int64_t records = int64_t(img->size() / TRECAP::SIZE);
    const std::string damagedIndex = shortRecords(DOCFILES::KIND::RECEIPTS, records, out);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(img->data());
    // A deleted receipt's record stays in the file, named by nothing.
    std::map<uint16_t, std::string> live;
    std::map<uint16_t, std::pair<int32_t, uint16_t>> keys;
    const std::vector<uint16_t> w = words("AI.DAT");
    if (w.size() < size_t(APOD0::NUMBERS)) fault(out, "AI.DAT", "of " + std::to_string(w.size()) + " slots, not 65000");
    for (size_t n = 0; n < w.size(); ++n) {
        if (w[n] == NONE) continue;
        const std::string at = "AI.DAT " + std::to_string(n);
        if (w[n] >= records) {
            fault(out, "AI.DAT", "number " + std::to_string(n) + " names record " + std::to_string(w[n]) + " beyond AM.DAT");
            continue;
        }
        if (!live.emplace(w[n], at).second)
            fault(out, "AI.DAT", "number " + std::to_string(n) + " names a record named also by " + live[w[n]]);
        const TRECAP r = TRECAP::decode(base + size_t(w[n]) * TRECAP::SIZE);
        if (r.KV != int32_t(n))
            fault(out, damagedIndex == "AI.DAT" ? "AI.DAT" : "AM.DAT", "record " + std::to_string(w[n]) + " holds number " + std::to_string(r.KV) +
                                     " but is indexed as " + at);
        keys[w[n]] = {UMAS::HMVAL(r.HM), r.PR};
    }
    checkChains("AH", "APE", records, live, keys, out);
    for (const auto& [x, at] : live) {
        const TRECAP r = TRECAP::decode(base + size_t(x) * TRECAP::SIZE);
        bool ok = true;
        out.POSTED[r.PR] += int64_t(TIM0::ROUND(APOD0::POSTING(r, ok)));
        if (!ok) out.RATELESS = true;
        ++out.DOCUMENTS;
    }
    return out;
}

CHECKED CHECKTOTALS(const CHECKED& invoices, const CHECKED& receipts, bool debits, bool credits) {
    CHECKED out;
    auto img = PLAT::readWhole(ARP0::fileName(0, "MF"));
    if (!img) {
        if ((debits && !invoices.POSTED.empty()) || (credits && !receipts.POSTED.empty())) fault(out, "MF.DAT", "missing");
        return out;
    }
    const int64_t n = int64_t(img->size() / ARP0::RR0::SIZE);
    auto at = [](const std::map<uint16_t, int64_t>& m, int64_t k) {
        auto it = m.find(uint16_t(k));
        return it == m.end() ? int64_t(0) : it->second;
    };
    // The cancelled documents count where the customer's total still holds them.
    const HOLDING holding = debits ? HOLDINGOF(invoices) : HOLDING{};
    for (int64_t k = 0; k < n; ++k) {
        const ARP0::RR0 r = ARP0::RR0::decode(reinterpret_cast<const uint8_t*>(img->data()) + k * int64_t(ARP0::RR0::SIZE));
        // Totals at 2000000000 or more stop growing: they are no longer the documents' sum.
        if (r.XR >= 2000000000 || r.PI >= 2000000000) continue;
        const int64_t posts = at(invoices.POSTED, k) + holding.HELDBY(uint16_t(k));
        const int64_t paid = at(receipts.POSTED, k);
        const bool offDebit = debits && r.XR != posts, offCredit = credits && r.PI != paid;
        if (offDebit)
            fault(out, "MF.DAT", "customer " + std::to_string(k) + " has the debit total " + std::to_string(r.XR) +
                                     ", its invoices and credit notes post " + std::to_string(posts));
        if (offCredit)
            fault(out, "MF.DAT", "customer " + std::to_string(k) + " has the credit total " + std::to_string(r.PI) +
                                     ", its receipts post " + std::to_string(paid));
        if (offDebit || offCredit)
            out.OFFTOTALS.push_back({uint16_t(k), r.XR, r.PI, offDebit ? posts : r.XR, offCredit ? paid : r.PI});
    }
    auto beyond = [&](const std::map<uint16_t, int64_t>& m, const char* what) {
        for (const auto& [k, v] : m)
            if (int64_t(k) >= n && v != 0) {
                fault(out, "MF.DAT", std::string(what) + " post to customer " + std::to_string(k) + ", beyond the file");
                out.BEYOND = true;
            }
    };
    if (debits) {
        std::map<uint16_t, int64_t> all = invoices.POSTED;
        for (const auto& [k, c] : invoices.CANCELLED)
            if (holding.HOLDS(k)) all[k] += c.POSTS;
        beyond(all, "invoices");
    }
    if (credits) beyond(receipts.POSTED, "receipts");
    return out;
}

int64_t CHECKED::OFFLIST(const std::string& FILE) const {
    int64_t n = 0;
    for (const FINDING& f : FINDINGS)
        if (f.WHAT == FINDING::KIND::OFFLIST && f.FILE == FILE) n += f.COUNT;
    return n;
}

void CHECKED::add(const CHECKED& o) {
    PROBLEMS.insert(PROBLEMS.end(), o.PROBLEMS.begin(), o.PROBLEMS.end());
    FILES.insert(FILES.end(), o.FILES.begin(), o.FILES.end());
    FINDINGS.insert(FINDINGS.end(), o.FINDINGS.begin(), o.FINDINGS.end());
}

CHECKED CHECKSTORES() {
    const CHECKED inv = CHECKFILES(), rec = CHECKRECEIPTS();
    CHECKED out = inv;
    out.add(rec);
    // The totals of a kind of document are compared where the folder holds that kind's store.
    out.add(CHECKTOTALS(inv, rec, PLAT::fileExists(UMAS::PATH + "TM.DAT"), PLAT::fileExists(UMAS::PATH + "AM.DAT")));
    out.DOCUMENTS += rec.DOCUMENTS;
    out.POSTED.clear();
    return out;
}

JOURNALS::FILEFAULT JOURNALFILESFAULT(bool receipts) {
    // The records, their indexes and chains; not the customers' totals: those are worked out again
    // from today's item headings and euro rate, so a heading or the rate changed since the documents
    // were stored would refuse a sound folder's stores for good. Once the files agree they are
    // brought in line instead (TOTALSINLINE), as after a damaged journal.
    const CHECKED c = receipts ? CHECKRECEIPTS() : CHECKFILES();
    if (!c.FILES.empty()) return APODI::DAMAGED(c.FILES.front());
    return {};
}

JOURNALCHECK CHECKJOURNALS() {
    JOURNALCHECK out;
    for (const char* name : {TJOURNAL, APOD0::AJOURNAL}) {
        const std::string journal = name;
        const PLAT::Journal j(UMAS::PATH + journal);
        const PLAT::Journal::Read r = j.read();
        if (r.state == PLAT::Journal::State::DAMAGED)
            out.ERRORS.push_back(journal + ": damaged (" + r.fault + "), never applied");
        else if (r.state == PLAT::Journal::State::PENDING)
            out.WARNINGS.push_back(journal + ": a stopped store waits for its completion");
        if (j.countLost()) {
            const std::string count = j.countFile();
            out.WARNINGS.push_back(count.substr(count.find_last_of("\\/") + 1) +
                                   ": missing or damaged; the files of its stores are checked against each other "
                                   "before the next store, which writes it again when they are sound");
        }
        const std::string mark = journal.substr(0, journal.find_last_of('.')) + ".CHK";
        if (PLAT::fileExists(UMAS::PATH + mark))
            out.WARNINGS.push_back(mark + ": stores wait for the checker after a damaged journal");
    }
    // What refuses the stores of each kind (the invoices, the credit notes, the receipts, the
    // customers' own), as the stores and the company choice find it (DOCFILES::CUTOF, RESTORED): a
    // file they write shorter than the last store left it, or gone; a file put back from an older
    // copy. Each file once.
    auto add = [&out](const std::string& line) {
        if (std::find(out.ERRORS.begin(), out.ERRORS.end(), line) == out.ERRORS.end()) out.ERRORS.push_back(line);
    };
    for (unsigned w : {DOCFILES::W_INVOICES, DOCFILES::W_CREDITS, DOCFILES::W_RECEIPTS, DOCFILES::W_CUSTOMERS}) {
        if (const DOCFILES::CUTFILE c = DOCFILES::CUTOF(w)) {
            if (c.NOW < 0)
                add(c.FILE + ": missing, the last store left " + std::to_string(c.LEFT) + " bytes");
            else
                add(c.FILE + ": " + std::to_string(c.NOW) + " bytes, the last store left " + std::to_string(c.LEFT) + ": cut");
        }
        if (const PLAT::JournalRestored old = DOCFILES::RESTORED(w)) add(old.said());
    }
    return out;
}

}  // namespace TIM

namespace TIM {

std::vector<std::string> CHECKCANCELLATIONS() {
    std::vector<std::string> out;
    // Each cancellation number with the first document found carrying it; the highest.
    std::map<int32_t, std::string> given;
    int32_t highest = 0;
    for (const bool credit : {false, true}) {
        const std::string recFile = credit ? "SM.DAT" : "TM.DAT";
        PLAT::File f;
        if (!f.open(UMAS::PATH + recFile, PLAT::File::READ, false)) continue;
        // A freed record keeps what a deleted document held; a signed document is never deleted.
        std::set<uint16_t> freeRecs;
        const std::vector<uint16_t> stack = words(credit ? "SD.DAT" : "TD.DAT");
        for (size_t i = 1; !stack.empty() && i <= stack[0] && i < stack.size(); ++i) freeRecs.insert(stack[i]);
        const int64_t records = f.size() / int64_t(TIM0::RTIM::SIZE);
        for (int64_t r = 0; r < records; ++r) {
            if (r < NONE && freeRecs.count(uint16_t(r))) continue;
            uint8_t b[TIM0::RTIM::SIZE];
            f.readAt(r * int64_t(TIM0::RTIM::SIZE), b, sizeof b);
            const TIM0::RTIM d = TIM0::RTIM::decode(b);
            if (d.AKNUM == 0) continue;
            std::string doc = std::string(credit ? "credit note " : "invoice ") + UMAS::trim(d.SEIRA);
            if (!UMAS::trim(d.SEIRA).empty()) doc += " ";
            doc += UMAS::trim(d.TM);
            const std::string at = recFile + " record " + std::to_string(r) + " (" + doc + ")";
            if (const auto [it, first] = given.emplace(d.AKNUM, at); !first)
                out.push_back(recFile + ": record " + std::to_string(r) + " (" + doc + ") holds cancellation number " +
                              std::to_string(d.AKNUM) + ", given also to " + it->second);
            highest = std::max(highest, d.AKNUM);
        }
    }
    // A lost "AKAR.DAT" is worked out from the documents; one that keeps less than they carry
    // would give a number again.
    // One that no next number can follow (negative, or at the top of the LONGINT) is worked out
    // from the documents too, and told.
    if (const auto b = PLAT::readWhole(UMAS::PATH + AKARFILE); b && b->size() == 4 && !KEPTAKAR())
        out.push_back(std::string(AKARFILE) + ": keeps " +
                      std::to_string(PLAT::getL(reinterpret_cast<const uint8_t*>(b->data()))) +
                      " as the last cancellation number, out of range: the next cancellation takes the number after "
                      "the highest a document holds");
    if (const std::optional<int32_t> kept = KEPTAKAR(); kept && *kept < highest)
        out.push_back(std::string(AKARFILE) + ": keeps " + std::to_string(*kept) +
                      " as the last cancellation number, below " + std::to_string(highest) +
                      " that a document holds: the next cancellations would take numbers given already");
    return out;
}

}  // namespace TIM
