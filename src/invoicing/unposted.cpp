// The cancelled documents brought out of the customers' totals once, in one store with the mark.
#include "invoicing/unposted.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "common/umas.h"
#include "customers/arp0.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/docfiles.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace TIM {

namespace {

bool remembered() {
    return DOCFILES::LEFT(DOCFILES::LASTSIZES(DOCFILES::KIND::INVOICES), UNPOSTEDMARK) >= 0;
}

bool marked() { return PLAT::fileExists(UMAS::PATH + UNPOSTEDMARK) || remembered(); }

// HOLDINGOF where the mark is known to be missing.
HOLDING fromData(const CHECKED& invoices) {
    HOLDING h;
    const auto img = PLAT::readWhole(ARP0::fileName(0, "MF"));
    if (!img) return h;
    const int64_t n = int64_t(img->size() / ARP0::RR0::SIZE);
    for (const auto& [pr, c] : invoices.CANCELLED) {
        if (c.POSTS == 0 || int64_t(pr) >= n) continue;
        const ARP0::RR0 r = ARP0::RR0::decode(reinterpret_cast<const uint8_t*>(img->data()) + int64_t(pr) * int64_t(ARP0::RR0::SIZE));
        if (r.XR >= 2000000000 || r.PI >= 2000000000) continue;
        const auto p = invoices.POSTED.find(pr);
        const int64_t without = p == invoices.POSTED.end() ? 0 : p->second;
        if (r.XR == without + c.POSTS)
            h.HELD[pr] = c.POSTS;
        else if (r.XR == without)
            h.OUT.insert(pr);
        else
            h.ASTRAY.insert(pr);
    }
    return h;
}

void writeMark() {
    const uint8_t zero[4] = {0, 0, 0, 0};
    PLAT::File m(UMAS::PATH + UNPOSTEDMARK, PLAT::File::READWRITE_CREATE);
    m.writeAt(0, zero, sizeof zero);
    m.close();
}

}  // namespace

bool HOLDING::HOLDS(uint16_t PR) const {
    if (MARKED) return false;
    if (HELD.count(PR)) return true;
    if (OUT.count(PR) || ASTRAY.count(PR)) return false;
    return OUT.empty() && ASTRAY.empty();
}

int64_t HOLDING::HELDBY(uint16_t PR) const {
    const auto it = HELD.find(PR);
    return it == HELD.end() ? 0 : it->second;
}

HOLDING HOLDINGOF(const CHECKED& invoices) {
    if (marked()) return HOLDING{true, {}, {}, {}};
    return fromData(invoices);
}

HOLDING CANCELLEDHOLDING() {
    if (marked()) return HOLDING{true, {}, {}, {}};
    return fromData(CHECKFILES());
}

bool CANCELLEDUNPOSTED() {
    const HOLDING h = CANCELLEDHOLDING();
    return h.MARKED || !h.OUT.empty() || !h.ASTRAY.empty();
}

bool CANCELLEDUNPOSTED(uint16_t PR) { return !CANCELLEDHOLDING().HOLDS(PR); }

UNPOSTING UNPOSTCANCELLED() {
    UNPOSTING u;
    // The cost of every company choice after the first: one look for the mark.
    if (PLAT::fileExists(UMAS::PATH + UNPOSTEDMARK)) return u;
    HOLDING holding;
    std::map<uint16_t, int32_t> counts;  // the cancelled documents of each customer HELD
    int32_t unpostable = 0;
    bool already = false, lost = false;
    auto check = [&]() -> JOURNALS::Refusal {
        // Under "FTIM", every stopped store of the invoices completed: another workstation may have
        // made it meanwhile.
        holding = HOLDING{};
        counts.clear();
        unpostable = 0;
        already = PLAT::fileExists(UMAS::PATH + UNPOSTEDMARK);
        lost = !already && remembered();
        if (already) return {{}, ""};
        if (lost) return {};
        if (const JOURNALS::FILEFAULT f = DOCFILES::STOREFAULT(DOCFILES::W_INVOICES | DOCFILES::W_CREDITS)) return {f};
        // The documents as the checker finds them, and each customer's total against them.
        const CHECKED invoices = CHECKFILES();
        if (invoices.RATELESS) return {{}, " ΙΣΟΤΙΜΙΑ ΕΥΡΩ ΜΗΔΕΝ."};
        if (!invoices.CANCELLED.empty() && !PLAT::fileExists(ARP0::fileName(0, "MF"))) return {{"MF.DAT", true}};
        holding = fromData(invoices);
        // The cancelled documents of a customer whose total tells nothing of them, in a company whose
        // totals hold them: no record, or a total that stopped growing, takes their reversal.
        for (const auto& [pr, c] : invoices.CANCELLED)
            if (holding.HELD.count(pr))
                counts[pr] = c.COUNT;
            else if (c.POSTS != 0 && holding.HOLDS(pr))
                unpostable += c.COUNT;
        return {};
    };
    int32_t reversed = 0, failed = 0;
    const JOURNALS::Refusal refused = JOURNALS::STORE(JOURNALS::INVOICES, {"FPEL"}, check, [&] {
        reversed = failed = 0;
        const JOURNALS::COMPLETED doc{PLAT::gr("ΑΦΑΙΡΕΣΗ ΑΚΥΡΩΜΕΝΩΝ"), false, "MF.DAT"};
        APODI::COMMIT(TJOURNAL, doc, [&] {
            // One write of each customer's record: a store stopped and set aside leaves each total
            // with all of its cancelled documents or none, and the next choice finds which.
            for (const auto& [pr, posts] : holding.HELD)
                (APODI::MAIN(pr, -double(posts), 0) ? reversed : failed) += counts[pr];
            writeMark();
        });
    });
    if (already) return u;
    if (refused) {
        u.REFUSED = refused;
        return u;
    }
    u.DONE = true;
    u.REMARKED = lost || (holding.HELD.empty() && !holding.OUT.empty());
    u.ASTRAY = int32_t(holding.ASTRAY.size());
    u.DOCUMENTS = reversed + failed + unpostable;
    u.UNPOSTABLE = failed + unpostable;
    return u;
}

UNPOSTINGLINES TOLD(const UNPOSTING& u) {
    UNPOSTINGLINES out;
    if (u.REFUSED) {
        out.PROBLEMS.push_back(PLAT::gr("MF.DAT: ΤΑ ΑΚΥΡΩΜΕΝΑ ΠΑΡΑΣΤΑΤΙΚΑ ΔΕΝ ΑΦΑΙΡΕΘΗΚΑΝ ΑΠΟ ΤΑ ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ"));
        const JOURNALS::FILEFAULT& f = u.REFUSED.FAULT;
        if (f)
            out.PROBLEMS.push_back(PLAT::gr("ΑΡΧΕΙΟ ") + f.FILE +
                                   PLAT::gr(f.MISSING ? " ΔΕΝ ΥΠΑΡΧΕΙ." : f.OLDER ? " ΠΑΛΑΙΟΤΕΡΟ." : " ΚΑΤΕΣΤΡΑΜΜΕΝΟ."));
        else if (u.REFUSED.LINE && *u.REFUSED.LINE)
            out.PROBLEMS.push_back(UMAS::trim(PLAT::gr(u.REFUSED.LINE)));
        return out;
    }
    if (!u.DONE) return out;
    if (u.REMARKED) out.DONE.push_back(PLAT::gr("ΑΡΧΕΙΟ OKAKYR.DAT ΞΑΝΑΓΡΑΦΤΗΚΕ (ΤΑ ΥΠΟΛΟΙΠΑ ΕΙΧΑΝ ΗΔΗ ΕΝΗΜΕΡΩΘΕΙ)"));
    const int32_t made = u.DOCUMENTS - u.UNPOSTABLE;
    if (made > 0)
        out.DONE.push_back(PLAT::gr("MF.DAT: ΑΦΑΙΡΕΘΗΚΑΝ ΑΠΟ ΤΑ ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ ") + std::to_string(made) +
                           PLAT::gr(made == 1 ? " ΑΚΥΡΩΜΕΝΟ ΠΑΡΑΣΤΑΤΙΚΟ" : " ΑΚΥΡΩΜΕΝΑ ΠΑΡΑΣΤΑΤΙΚΑ"));
    if (u.UNPOSTABLE > 0)
        out.PROBLEMS.push_back(PLAT::gr("MF.DAT: ") + std::to_string(u.UNPOSTABLE) +
                               PLAT::gr(u.UNPOSTABLE == 1 ? " ΑΚΥΡΩΜΕΝΟ ΧΩΡΙΣ ΠΕΛΑΤΗ ΠΟΥ ΝΑ ΕΝΗΜΕΡΩΝΕΤΑΙ"
                                                           : " ΑΚΥΡΩΜΕΝΑ ΧΩΡΙΣ ΠΕΛΑΤΗ ΠΟΥ ΝΑ ΕΝΗΜΕΡΩΝΕΤΑΙ"));
    if (u.ASTRAY > 0)
        out.PROBLEMS.push_back(PLAT::gr("MF.DAT: ") + std::to_string(u.ASTRAY) +
                               PLAT::gr(u.ASTRAY == 1 ? " ΠΕΛΑΤΗΣ ΜΕ ΥΠΟΛΟΙΠΟ ΑΣΥΜΦΩΝΟ ΜΕ ΤΑ ΠΑΡΑΣΤΑΤΙΚΑ: ΔΕΝ ΑΛΛΑΞΕ"
                                                      : " ΠΕΛΑΤΕΣ ΜΕ ΥΠΟΛΟΙΠΟ ΑΣΥΜΦΩΝΟ ΜΕ ΤΑ ΠΑΡΑΣΤΑΤΙΚΑ: ΔΕΝ ΑΛΛΑΞΑΝ"));
    return out;
}

namespace {

// A balance as the balances show it: the totals' difference at the company's rate, to the cent.
std::string balance(int64_t xr, int64_t pi) {
    char b[40];
    if (UMAS::EURO > 0)
        std::snprintf(b, sizeof b, "%.2f", double(xr - pi) / UMAS::EURO);
    else
        std::snprintf(b, sizeof b, "%lld", static_cast<long long>(xr - pi));
    return b;
}

}  // namespace

JOURNALS::TOTALSJUDGED TOTALSINLINE(bool receipts) {
    JOURNALS::TOTALSJUDGED out;
    // The invoices' journal writes whole customer records (the customer editor's store): one stopped
    // there would put back the credit totals it read when completed. A store that writes them
    // completes it first, and judges the totals then.
    if (receipts && PLAT::Journal(UMAS::PATH + TJOURNAL).read().state != PLAT::Journal::State::CLEAR) {
        out.LATER = true;
        return out;
    }
    const CHECKED docs = receipts ? CHECKRECEIPTS() : CHECKFILES();
    if (!docs.FILES.empty()) {
        out.STUCK = APODI::DAMAGED(docs.FILES.front());
        return out;
    }
    if (!PLAT::fileExists(ARP0::fileName(0, "MF"))) {
        if (!docs.POSTED.empty() || !docs.CANCELLED.empty()) out.STUCK = {"MF.DAT", true};
        return out;
    }
    if (docs.RATELESS) {
        out.STUCK = {"MF.DAT", false};
        return out;
    }
    const CHECKED none;
    const CHECKED judged = receipts ? CHECKTOTALS(none, docs, false, true) : CHECKTOTALS(docs, none, true, false);
    if (judged.BEYOND) {
        out.STUCK = {"MF.DAT", false};
        return out;
    }
    std::vector<CHECKED::OFFTOTAL> off;
    for (const CHECKED::OFFTOTAL& o : judged.OFFTOTALS) {
        ARP0::RR0 r;
        bool damaged = false;
        if (!ARP0::readSound(0, o.PR, r, damaged)) continue;
        off.push_back(o);
        out.INLINED.push_back({UMAS::trim(r.EA), balance(o.XR, o.PI), balance(o.WANTXR, o.WANTPI)});
    }
    if (off.empty()) return out;
    const JOURNALS::COMPLETED doc{PLAT::gr("ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ"), false, "MF.DAT"};
    APODI::COMMIT(receipts ? APOD0::AJOURNAL : TJOURNAL, doc, [&] {
        for (const CHECKED::OFFTOTAL& o : off) APODI::MAIN(o.PR, double(o.WANTXR - o.XR), double(o.WANTPI - o.PI));
    });
    return out;
}

void MAKEUNPOSTEDMARK(const std::string& dir) {
    const std::filesystem::path p = std::filesystem::path(dir) / UNPOSTEDMARK;
    if (std::filesystem::exists(p)) return;
    std::ofstream(p, std::ios::binary).write("\0\0\0\0", 4);
}

}  // namespace TIM
