// The cancelled documents brought out of the customers' totals once, in one store with the mark.
#include "invoicing/unposted.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/umas.h"
#include "invoicing/apodi.h"
#include "invoicing/docfiles.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace TIM {

namespace {

constexpr uint16_t NONE = 65000;

// One reversal: the amount MAIN adds to the customer's debit total.
struct Reversal {
    uint16_t PR = NONE;
    double X = 0;
};

// The cancelled documents stored in kind K (the records its number indexes name, each once) and
// their reversals; false when a euro document meets a rate of 0.
bool cancelledOf(DOCFILES::KIND k, std::vector<Reversal>& out) {
    const std::string rec = UMAS::PATH + DOCFILES::FILES(k).REC;
    if (!PLAT::fileExists(rec)) return true;
    PLAT::File f(rec, PLAT::File::READ);
    const int64_t records = f.size() / int64_t(TIM0::RTIM::SIZE);
    if (records <= 0) return true;
    std::vector<bool> live(size_t(records), false);
    for (const std::string& ix : DOCFILES::INDEXES(k)) {
        const auto img = PLAT::readWhole(UMAS::PATH + ix);
        if (!img) continue;
        const auto* p = reinterpret_cast<const uint8_t*>(img->data());
        for (size_t i = 0; i + 1 < img->size(); i += 2) {
            const uint16_t w = PLAT::getW(p + i);
            if (w < NONE && int64_t(w) < records) live[w] = true;
        }
    }
    // Credit notes post with the other sign: their reversal adds.
    const double sign = k == DOCFILES::KIND::CREDITS ? 1.0 : -1.0;
    constexpr int64_t BATCH = 512;
    std::vector<uint8_t> buf(size_t(BATCH) * TIM0::RTIM::SIZE);
    for (int64_t from = 0; from < records; from += BATCH) {
        const int64_t n = std::min(BATCH, records - from);
        bool any = false;
        for (int64_t r = from; r < from + n && !any; ++r) any = live[size_t(r)];
        if (!any) continue;
        f.readAt(from * int64_t(TIM0::RTIM::SIZE), buf.data(), size_t(n) * TIM0::RTIM::SIZE);
        for (int64_t r = from; r < from + n; ++r) {
            if (!live[size_t(r)]) continue;
            const TIM0::RTIM d = TIM0::RTIM::decode(buf.data() + size_t(r - from) * TIM0::RTIM::SIZE);
            if (!TIM0::CANCELLED(d)) continue;
            bool ok = true;
            const double post = APODI::DRACHMAS(TIM0::TOTAL(d), d.HM, ok);
            if (!ok) return false;
            out.push_back({d.PR, sign * post});
        }
    }
    return true;
}

bool remembered() {
    return DOCFILES::LEFT(DOCFILES::LASTSIZES(DOCFILES::KIND::INVOICES), UNPOSTEDMARK) >= 0;
}

void writeMark() {
    const uint8_t zero[4] = {0, 0, 0, 0};
    PLAT::File m(UMAS::PATH + UNPOSTEDMARK, PLAT::File::READWRITE_CREATE);
    m.writeAt(0, zero, sizeof zero);
    m.close();
}

}  // namespace

bool CANCELLEDUNPOSTED() { return PLAT::fileExists(UMAS::PATH + UNPOSTEDMARK) || remembered(); }

UNPOSTING UNPOSTCANCELLED() {
    UNPOSTING u;
    // The cost of every company choice after the first: one look for the mark.
    if (PLAT::fileExists(UMAS::PATH + UNPOSTEDMARK)) return u;
    std::vector<Reversal> reversals;
    bool already = false, lost = false;
    auto check = [&]() -> JOURNALS::Refusal {
        // Under "FTIM", every stopped store of the invoices completed: another workstation may have
        // made it meanwhile.
        reversals.clear();
        already = PLAT::fileExists(UMAS::PATH + UNPOSTEDMARK);
        lost = !already && remembered();
        if (already) return {{}, ""};
        if (lost) return {};
        if (const JOURNALS::FILEFAULT f = DOCFILES::STOREFAULT(DOCFILES::W_INVOICES | DOCFILES::W_CREDITS)) return {f};
        for (DOCFILES::KIND k : {DOCFILES::KIND::INVOICES, DOCFILES::KIND::CREDITS})
            if (!cancelledOf(k, reversals)) return {{}, " ΙΣΟΤΙΜΙΑ ΕΥΡΩ ΜΗΔΕΝ."};
        if (!reversals.empty() && !PLAT::fileExists(UMAS::PATH + "MF.DAT")) return {{"MF.DAT", true}};
        return {};
    };
    int32_t unpostable = 0;
    const JOURNALS::Refusal refused = JOURNALS::STORE(JOURNALS::INVOICES, {"FPEL"}, check, [&] {
        unpostable = 0;
        const JOURNALS::COMPLETED doc{PLAT::gr("ΑΦΑΙΡΕΣΗ ΑΚΥΡΩΜΕΝΩΝ"), false, "MF.DAT"};
        APODI::COMMIT(TJOURNAL, doc, [&] {
            for (const Reversal& r : reversals)
                if (!APODI::MAIN(r.PR, r.X, 0)) ++unpostable;
            writeMark();
        });
    });
    if (already) return u;
    if (refused) {
        u.REFUSED = refused;
        return u;
    }
    u.DONE = true;
    u.REMARKED = lost;
    u.DOCUMENTS = int32_t(reversals.size());
    u.UNPOSTABLE = unpostable;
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
    return out;
}

void MAKEUNPOSTEDMARK(const std::string& dir) {
    const std::filesystem::path p = std::filesystem::path(dir) / UNPOSTEDMARK;
    if (std::filesystem::exists(p)) return;
    std::ofstream(p, std::ios::binary).write("\0\0\0\0", 4);
}

}  // namespace TIM
