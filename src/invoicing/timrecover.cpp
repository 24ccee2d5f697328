// The file work of the invoice and credit-note stores and deletions, and the completion of one that
// was stopped midway (from the journal, or from the journal of stage marks of an older version).
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/journals.h"
#include "common/umas.h"
#include "config/params.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/unposted.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace TIM {

namespace {

constexpr uint16_t NONE = 65000;

TIMOS namesOf(const TIMJ& j) {
    TIMOS t(j.KIND);
    t.FSEIR = j.FSEIR;
    return t;
}

}  // namespace

JOURNALS::COMPLETED TIMJ::DOC(bool deletion) const {
    std::string doc = PLAT::gr(KIND == 2 ? "ΠΙΣΤΩΤΙΚΟ" : "ΤΙΜΟΛΟΓΙΟ");
    if (!R.SEIRA.empty()) doc += " " + R.SEIRA;
    doc += " " + std::to_string(Z);
    return {doc, deletion, KIND == 2 ? "SM.DAT" : "TM.DAT"};
}

std::string TIMJ::encode() const {
    std::string b(SIZE, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(b.data());
    PLAT::putB(p, KIND);
    PLAT::putB(p + 1, NEW ? 1 : 0);
    PLAT::putB(p + 2, POP);
    PLAT::putW(p + 3, STACKN);
    PLAT::putW(p + 5, HDT0);
    PLAT::putB(p + 7, CHECKPAIP ? 1 : 0);
    PLAT::putB(p + 8, APOALLAGI ? 1 : 0);
    PLAT::putS(p + 9, 2, FSEIR);
    PLAT::putL(p + 12, Z);
    PLAT::putW(p + 16, XN);
    PLAT::putS(p + 18, 6, BHM);
    PLAT::putW(p + 25, BPR);
    R.encode(p + 27);
    return b;
}

TIMJ TIMJ::decode(const std::string& b) {
    TIMJ j;
    if (b.size() < SIZE) return j;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(b.data());
    j.KIND = PLAT::getB(p) == 2 ? 2 : 0;
    j.NEW = PLAT::getB(p + 1) != 0;
    j.POP = PLAT::getB(p + 2);
    j.STACKN = PLAT::getW(p + 3);
    j.HDT0 = PLAT::getW(p + 5);
    j.CHECKPAIP = PLAT::getB(p + 7) != 0;
    j.APOALLAGI = PLAT::getB(p + 8) != 0;
    j.FSEIR = PLAT::getS(p + 9, 2);
    j.Z = PLAT::getL(p + 12);
    j.XN = PLAT::getW(p + 16);
    j.BHM = PLAT::getS(p + 18, 6);
    j.BPR = PLAT::getW(p + 25);
    j.R = TIM0::RTIM::decode(p + 27);
    return j;
}

std::pair<APODI::LINKED, APODI::LINKED> APPLYSTORE(const TIMJ& j, bool RECOVERING, APODI::CHAINFILE* DAYS,
                                                   APODI::CHAINFILE* CUSTS) {
    const TIMOS t = namesOf(j);
    if (j.NEW) {
        // The record taken: the stack's count lowered, or the counter raised for an appended one.
        if (j.POP & 1) {
            PLAT::File st(UMAS::PATH + t.STACKFILE(), PLAT::File::READWRITE);
            APODI::PUTWORDAT(st, 0, uint16_t(j.STACKN - 1));
        }
        if (j.POP & 2) {
            PLAT::File hdt(UMAS::PATH + "HDT.DAT", PLAT::File::READWRITE);
            APODI::PUTWORDAT(hdt, 0, uint16_t(j.HDT0 + 1));
        }
    }

    // "DAPANES.TXT": the highest expenses-statement number used.
    if (TIM0::DAPANES() < UMAS::EVAL(j.R.NO[8])) {
        PLAT::writeWholeAtomic(UMAS::PATH + "DAPANES.TXT", j.R.NO[8] + "\r\n");
    }

    // The series' next number (the caller holds "FPAR"): it only grows, to one above the number
    // stored. Only its four bytes are written, so that the completion of a stopped store puts
    // back nothing that the series editor changed since (a code, a printer, another slot).
    {
        const std::string sf = UMAS::PATH + t.SERIESFILE();
        PLAT::File f;
        uint8_t img[PARAMS::SEIRES_SIZE] = {};
        if (!f.open(sf, PLAT::File::READWRITE, false) || f.size() < int64_t(sizeof img))
            PLAT::fatal("read", sf, "series file missing or short");
        f.readAt(0, img, sizeof img);
        const PARAMS::SEIRESTABLE s = PARAMS::decodeSEIRES(img);
        int K = 0;
        if (!j.R.SEIRA.empty())
            for (int i = 1; i < PARAMS::SEIRES_SLOTS; ++i)
                if (s[size_t(i)].SEIRA == j.R.SEIRA) K = i;
        if (!j.APOALLAGI && j.Z >= s[size_t(K)].AA && (s[size_t(K)].FORMIX == 0 || !j.CHECKPAIP)) {
            uint8_t aa[4];
            PLAT::putL(aa, j.Z + 1);
            f.writeAt(int64_t(size_t(K) * PARAMS::RECSEIRES::SIZE + PARAMS::RECSEIRES::O_AA), aa, sizeof aa);
        }
    }

    // The record, then its index entry, then the chains.
    {
        uint8_t b[TIM0::RTIM::SIZE];
        j.R.encode(b);
        PLAT::File rec(UMAS::PATH + t.RECFILE(), PLAT::File::READWRITE);
        rec.writeAt(int64_t(j.XN) * int64_t(TIM0::RTIM::SIZE), b, sizeof b);
    }
    if (j.NEW) {
        PLAT::File ix(UMAS::PATH + t.INDEXFILE(), PLAT::File::READWRITE);
        APODI::PUTWORDAT(ix, j.Z, j.XN);
    }
    APODI::CHAINFILE days(t.DAYCHAIN()), custs(t.PECHAIN());
    return APODI::RELINK(DAYS ? *DAYS : days, CUSTS ? *CUSTS : custs, j.XN, j.NEW, UMAS::HMVAL(j.BHM),
                         UMAS::HMVAL(j.R.HM), j.BPR, j.R.PR, RECOVERING);
}

void APPLYDELETE(const TIMJ& j) {
    const TIMOS t = namesOf(j);
    // What names the record goes first (index entry, chain nodes); the record is freed last, so
    // that an interrupted deletion never leaves a record that is both in use and free.
    if (j.Z >= 0 && j.Z < 100000) {
        PLAT::File ix(UMAS::PATH + t.INDEXFILE(), PLAT::File::READWRITE);
        if (ix.size() >= int64_t(j.Z + 1) * 2 && APODI::WORDAT(ix, j.Z) == j.XN) APODI::PUTWORDAT(ix, j.Z, NONE);
    }
    if (UMAS::HMVAL(j.BHM) > 0) APODI::UNLINK(t.DAYCHAIN(), j.XN, UMAS::HMVAL(j.BHM));
    APODI::UNLINK(t.PECHAIN(), j.XN, j.BPR);
    {
        PLAT::File st(UMAS::PATH + t.STACKFILE(), PLAT::File::READWRITE);
        const uint16_t N = uint16_t(j.STACKN + 1);
        APODI::PUTWORDAT(st, N, j.XN);
        APODI::PUTWORDAT(st, 0, N);
    }
}

namespace {

// The journal of stage marks that an older version left pending, when the journal is one: of the
// size that version wrote, its bytes exactly as it wrote them (flags of 0 or 1, texts padded with
// zeros), and the posting of the document as the record in it gives it. Random bytes, or a record
// image overwritten in part, are no such journal.
std::optional<std::pair<APODI::JOURNAL, TIMJ>> olderJournal() {
    const auto img = PLAT::readWhole(UMAS::PATH + TJOURNAL);
    if (!img || img->size() != APODI::JOURNAL::HEAD + TIMJ::SIZE) return std::nullopt;
    auto J = APODI::JREAD(TJOURNAL, TIMJ::SIZE);
    if (!J || J->encode() != *img) return std::nullopt;
    const TIMJ j = TIMJ::decode(J->BODY);
    if (j.encode() != J->BODY || j.Z < 0 || j.Z >= 100000 || UMAS::S2LO(j.R.TM) != j.Z) return std::nullopt;
    // The call that posts the record of the journal: the new version's, or the reversal of a
    // deleted one.
    const bool deletion = J->STATE == 2;
    const APODI::POSTCALL& c = J->CALLS[deletion ? 0 : 1];
    bool ok = true;
    const double sign = (j.KIND == 2) != deletion ? -1.0 : 1.0;
    const double want = sign * APODI::DRACHMAS(TIM0::TOTAL(j.R), j.R.HM, ok);
    if (c.PEL != (deletion ? j.BPR : j.R.PR) || !(std::fabs(c.X - want) < 0.01) || c.P != 0) return std::nullopt;
    return std::make_pair(*J, j);
}

// The completion of the older journal, the old way, in one commit: the file work done again (what
// is on its chain already is not linked again), the posting made from its stage on.
std::optional<JOURNALS::RECOVERY> completeOlder() {
    auto older = olderJournal();
    if (!older) return std::nullopt;
    auto& J = older->first;  // named, not a structured binding: a lambda below takes them (clang 14)
    auto& j = older->second;
    const bool deletion = J.STATE == 2;
    JOURNALS::RECOVERY r;
    const TIMOS t = namesOf(j);
    if (auto f = APODI::FILESFAULT({t.RECFILE(), t.INDEXFILE(), t.STACKFILE(), "HDT.DAT", t.SERIESFILE(),
                                    t.DAYCHAIN() + ".DAT", t.PECHAIN() + ".DAT"},
                                   deletion ? j.BPR : j.R.PR, j.NEW ? NONE : j.BPR)) {
        r.WAITING = j.DOC(deletion);
        r.STUCK = f;
        return r;
    }
    APODI::COMMIT(TJOURNAL, j.DOC(deletion), [&] {
        if (deletion)
            APPLYDELETE(j);
        else
            APPLYSTORE(j, true);
        APODI::JPOST(J);
    });
    r.DONE = j.DOC(deletion);
    return r;
}

}  // namespace

JOURNALS::FILEFAULT STORESFAULT() {
    const CHECKED c = CHECKFILES();
    if (!c.FILES.empty()) return APODI::DAMAGED(c.FILES.front());
    return {};
}

JOURNALS::RECOVERY RECOVERLOCKED() {
    return APODI::COMPLETEJOURNAL(TJOURNAL, {"FPAR", "FPEL"}, STORESFAULT, completeOlder,
                                  [] { return JOURNALFILESFAULT(false); }, [] { return TOTALSINLINE(false); });
}

JOURNALS::RECOVERY RECOVER() {
    // Read first without the lock: a journal that is clear needs no lock.
    if (APODI::JOURNALQUIET(TJOURNAL)) return {};
    UMAS::LOCK("FTIM");
    // The company choice reads no document: a lost count file is told, and the files are checked
    // against each other before the first store.
    const JOURNALS::RECOVERY r = APODI::COMPLETEJOURNAL(TJOURNAL, {"FPAR", "FPEL"}, STORESFAULT, completeOlder);
    UMAS::UNLOC("FTIM");
    return r;
}

namespace {

// A stopped store that keeps a cancellation's number finds "AKAR.DAT" gone or otherwise than it can
// have left it: its completion writes the file again whole, with the highest of the number the
// store keeps, the file's value where it reads as one and the numbers the documents carry, so
// that no number is ever given twice and the stopped store is completed all the same.
bool isAkar(const std::string& file) { return strcasecmp(file.c_str(), AKARFILE) == 0; }

std::string akarRemade() {
    int32_t n = std::max(AKAR(), HIGHESTAKNUM());
    if (auto j = PLAT::readWhole(UMAS::PATH + TJOURNAL)) {
        const PLAT::JournalRecord r = PLAT::decodeJournal(*j);
        for (const PLAT::JournalOp& op : r.ops)
            if ((op.kind == PLAT::JournalOp::WHOLE || (op.kind == PLAT::JournalOp::WRITE && op.off == 0)) &&
                isAkar(op.file) && op.bytes.size() == 4)
                n = std::max(n, PLAT::getL(reinterpret_cast<const uint8_t*>(op.bytes.data())));
    }
    std::string b(4, '\0');
    PLAT::putL(reinterpret_cast<uint8_t*>(b.data()), n);
    return b;
}

const bool AKAR_REMADE = PLAT::remadeByCompletion(TJOURNAL, {isAkar, akarRemade});

}  // namespace

// The invoices' completion, for the stores of every kind that settle the journals first.
const bool JOURNALKIND = JOURNALS::REGISTER(JOURNALS::INVOICES, {RECOVERLOCKED, APODI::TELLRECOVERY, APODI::RECOVERYLINES});

}  // namespace TIM
