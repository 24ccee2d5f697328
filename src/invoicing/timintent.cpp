// What is about to go out to the signing device or the printer, recorded before it goes: one small
// file per workstation in the company folder ("SGN" + workstation + ".DAT"), and its completion
// after a stop, on any workstation, from what it recorded.
#include <algorithm>
#include <memory>
#include <optional>

#include "common/journals.h"
#include "common/umas.h"
#include "invoicing/apodi.h"
#include "invoicing/formix.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "platform/oslock.h"

namespace TIM {

namespace {

constexpr const char MAGIC[2] = {'S', 'G'};
// How long a completion waits for the answer to a request the server has taken.
constexpr int32_t FATEWAIT = 30;

std::string intentName(const std::string& ws) { return "SGN" + ws + ".DAT"; }
std::string ownerName(const std::string& ws) { return "SGN" + ws + ".LCK"; }

// The lock this workstation holds on its own "SGN*.LCK" while its intent is live.
std::unique_ptr<PLAT::File>& ownLock() {
    static std::unique_ptr<PLAT::File> f;
    return f;
}
int ownLockPid = 0;

// The editor's document in memory (TIM0 and APODI), kept aside while a completion loads and stores
// another document through the same state, and put back after it.
struct KeptDocument {
    std::string SEIRA = TIM0::SEIRA, TM = TIM0::TM, HM = TIM0::HM, KD = TIM0::KD, BP = TIM0::BP, FP = TIM0::FP;
    std::array<double, 20> XR = TIM0::XR;
    std::array<double, 15> DX = TIM0::DX;
    std::array<double, 9> FX = TIM0::FX;
    std::array<std::string, 13> NO = TIM0::NO;
    std::array<std::string, 17> AI = TIM0::AI;
    std::array<std::string, 3> DP = TIM0::DP;
    std::array<std::string, 4> FA = TIM0::FA;
    std::array<std::string, 23> DS = TIM0::DS;
    std::array<std::string, 9> FF = TIM0::FF;
    double SU = TIM0::SU, RAPTSU = TIM0::RAPTSU;
    std::array<std::string, 4> FO1 = TIM0::FO1;
    std::array<double, 4> A1 = TIM0::A1;
    uint16_t PR = APODI::PR;
    std::string EA = APODI::EA, AF = APODI::AF, ON = APODI::ON, DI = APODI::DI, PO = APODI::PO, TH1 = APODI::TH1;
    std::array<std::string, 3> TH = APODI::TH;
    std::string EF = APODI::EF, EG = APODI::EG, BON = APODI::BON, EAR = APODI::EAR;
    bool BOO = APODI::BOO;
    uint16_t XN = APODI::XN;
    std::string BHM = APODI::BHM;
    uint16_t BPR = APODI::BPR;
    double BXR = APODI::BXR, BPI = APODI::BPI;

    ~KeptDocument() {
        TIM0::SEIRA = SEIRA, TIM0::TM = TM, TIM0::HM = HM, TIM0::KD = KD, TIM0::BP = BP, TIM0::FP = FP;
        TIM0::XR = XR, TIM0::DX = DX, TIM0::FX = FX, TIM0::NO = NO, TIM0::AI = AI, TIM0::DP = DP;
        TIM0::FA = FA, TIM0::DS = DS, TIM0::FF = FF, TIM0::SU = SU, TIM0::RAPTSU = RAPTSU;
        TIM0::FO1 = FO1, TIM0::A1 = A1;
        APODI::PR = PR, APODI::EA = EA, APODI::AF = AF, APODI::ON = ON, APODI::DI = DI, APODI::PO = PO;
        APODI::TH1 = TH1, APODI::TH = TH, APODI::EF = EF, APODI::EG = EG, APODI::BON = BON, APODI::EAR = EAR;
        APODI::BOO = BOO, APODI::XN = XN, APODI::BHM = BHM, APODI::BPR = BPR, APODI::BXR = BXR, APODI::BPI = BPI;
        // Row 1 of the rate table stands as it was put back.
        TIM0::ROW1OWN(true);
    }
};

// The document of an intent, as the clerk is told of it ("ΤΙΜΟΛΟΓΙΟ 1 ΑΚΥΡΩΤΙΚΟ 3", code page 737).
std::string docOf(const SIGNINTENT& in) {
    std::string doc = PLAT::gr(in.TYPOS == 2 ? "ΠΙΣΤΩΤΙΚΟ" : "ΤΙΜΟΛΟΓΙΟ");
    if (!in.SEIRA.empty()) doc += " " + in.SEIRA;
    doc += " " + std::to_string(in.Z);
    if (in.COPY == 0)
        doc += PLAT::gr(" ΑΚΥΡΩΤΙΚΟ ") + std::to_string(in.AKNUM);
    else
        doc += PLAT::gr(" ΑΝΤΙΓΡΑΦΟ ") + std::to_string(in.COPY);
    return doc;
}

}  // namespace

std::string SIGNINTENT::encode() const {
    std::string b(SIZE, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(b.data());
    p[0] = uint8_t(MAGIC[0]);
    p[1] = uint8_t(MAGIC[1]);
    PLAT::putB(p + 2, TYPOS);
    PLAT::putS(p + 3, 2, SEIRA);
    PLAT::putL(p + 6, Z);
    PLAT::putB(p + 10, COPY);
    PLAT::putB(p + 11, uint8_t((SIGNING ? 1 : 0) | (TAKING ? 2 : 0)));
    PLAT::putL(p + 12, AKNUM);
    PLAT::putS(p + 16, 15, GUID);
    PLAT::putL(p + 32, AATOTAL);
    PLAT::putL(p + 36, int32_t(PLAT::crc32(p, 36)));
    return b;
}

std::optional<SIGNINTENT> SIGNINTENT::decode(const std::string& b) {
    if (b.size() != SIZE) return std::nullopt;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(b.data());
    if (p[0] != uint8_t(MAGIC[0]) || p[1] != uint8_t(MAGIC[1]) || uint32_t(PLAT::getL(p + 36)) != PLAT::crc32(p, 36))
        return std::nullopt;
    SIGNINTENT in;
    in.TYPOS = PLAT::getB(p + 2) == 2 ? 2 : 0;
    in.SEIRA = PLAT::getS(p + 3, 2);
    in.Z = PLAT::getL(p + 6);
    in.COPY = PLAT::getB(p + 10);
    in.SIGNING = (PLAT::getB(p + 11) & 1) != 0;
    in.TAKING = (PLAT::getB(p + 11) & 2) != 0;
    in.AKNUM = PLAT::getL(p + 12);
    in.GUID = PLAT::getS(p + 16, 15);
    in.AATOTAL = PLAT::getL(p + 32);
    if (in.COPY > 4 || in.Z < 0 || in.AKNUM < 0 || (in.COPY == 0) != (in.AKNUM > 0)) return std::nullopt;
    return in;
}

bool SIGNINTENT::SAMEDOC(uint8_t typos, const std::string& seira, int32_t z) const {
    return TYPOS == typos && SEIRA == seira && Z == z;
}

void WRITEINTENT(const SIGNINTENT& in) {
    auto& lock = ownLock();
    if (!lock || ownLockPid != PLAT::processId()) {
        // A lock inherited across fork is the parent's, not this process's.
        if (lock && ownLockPid != PLAT::processId()) (void)lock.release();
        lock = std::make_unique<PLAT::File>(UMAS::PATH + ownerName(UMAS::USER_ID), PLAT::File::READWRITE_CREATE);
        // A completer at work on this workstation's intent of an earlier run is waited for.
        PLAT::lockFd(lock->handle());
        ownLockPid = PLAT::processId();
    }
    PLAT::writeWholeAtomic(UMAS::PATH + intentName(UMAS::USER_ID), in.encode());
}

void CLEARINTENT() {
    PLAT::removeFile(UMAS::PATH + intentName(UMAS::USER_ID));
    LETINTENT();
}

void LETINTENT() {
    auto& lock = ownLock();
    if (!lock) return;
    if (ownLockPid == PLAT::processId()) {
        PLAT::unlockFd(lock->handle());
        lock.reset();
    } else {
        (void)lock.release();
    }
}

std::optional<SIGNINTENT> OWNINTENT() {
    auto b = PLAT::readWhole(UMAS::PATH + intentName(UMAS::USER_ID));
    if (!b) return std::nullopt;
    return SIGNINTENT::decode(*b);
}

void INTENTS::tell() const {
    for (const DONE& d : LIST) {
        if (d.GAP != 0)
            APODI::MESSAGE42(UMAS::padTo(PLAT::gr(" ΑΚΥΡΩΤΙΚΟ ") + std::to_string(d.GAP) + PLAT::gr(" ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ."), 36),
                             UMAS::padTo(PLAT::gr("Ο αριθμός μένει κενός. Πατήστε ESC"), 36));
        else
            APODI::TELLCOMPLETED(APODI::COMPLETED{d.DOC, false, d.FILE});
    }
}

std::vector<std::string> INTENTS::lines() const {
    std::vector<std::string> out;
    for (const DONE& d : LIST) {
        if (d.GAP != 0)
            out.push_back(std::string(AKARFILE) + ": " + PLAT::gr("ΑΚΥΡΩΤΙΚΟ ") + std::to_string(d.GAP) +
                          PLAT::gr(" ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ. Ο αριθμός μένει κενός."));
        else
            out.push_back(APODI::COMPLETEDLINE(APODI::COMPLETED{d.DOC, false, d.FILE}));
    }
    for (const std::string& name : WAITS) out.push_back(name + PLAT::gr(": ΕΚΚΡΕΜΕΙ ΣΗΜΑΝΣΗ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ ΑΚΟΜΗ"));
    for (const std::string& name : DAMAGED) out.push_back(PLAT::gr("ΑΡΧΕΙΟ ") + name + PLAT::gr(" ΚΑΤΕΣΤΡΑΜΜΕΝΟ"));
    return out;
}

namespace {

// A cancellation number that went nowhere: given back where it is still the last one kept (no later
// one taken meanwhile), else a gap, told.
void numberBack(int32_t n, INTENTS& r) {
    UMAS::LOCK("FTIM");
    GIVEBACKAKNUM(n);
    const bool back = KEPTAKAR().value_or(0) < n;
    UMAS::UNLOC("FTIM");
    if (!back) r.LIST.push_back({"", "", n});
}

// Whether a document or another workstation's intent holds cancellation number N.
bool numberHeld(int32_t n, const std::string& ownFile) {
    bool held = false;
    EACHAKNUM([&](int32_t v) {
        held = v == n;
        return !held;
    });
    if (held) return true;
    for (const std::string& name : PLAT::findFiles(UMAS::PATH + "SGN*.DAT")) {
        if (name == ownFile) continue;
        const std::optional<std::string> b = PLAT::readWhole(UMAS::PATH + name);
        const std::optional<SIGNINTENT> in = b ? SIGNINTENT::decode(*b) : std::nullopt;
        if (in && in->COPY == 0 && in->AKNUM == n) return true;
    }
    return false;
}

// A number recorded as about to be taken by a workstation that stopped right there: taken or not,
// it is never given back (another workstation may hold it by now); where it was taken and nothing
// holds it, a gap, told. Only a stop at that very moment costs this walk through the documents.
void numberMaybeTaken(int32_t n, const std::string& file, INTENTS& r) {
    UMAS::LOCK("FTIM");
    const bool gap = KEPTAKAR().value_or(0) >= n && !numberHeld(n, file);
    UMAS::UNLOC("FTIM");
    if (gap) r.LIST.push_back({"", "", n});
}

enum class Outcome { DONE, PENDING, RESERVED };

// The completion of one intent, its owner gone: the document stored with the mark or the number that
// went out, or the number given back or told as a gap where nothing went out.
Outcome completeOne(SIGNINTENT in, const std::string& file, const SIGNINTENT* reuse, INTENTS& r) {
    const std::string recFile = in.TYPOS == 2 ? "SM.DAT" : "TM.DAT";
    // What went out: for a signing, the device's counter, from the intent or from the reply left in
    // the exchange folder.
    bool out = !in.SIGNING && in.COPY == 0;
    if (in.SIGNING) {
        if (in.AATOTAL == 0 && !in.GUID.empty()) {
            int32_t total = 0;
            switch (FORMIX::REQUESTFATE(in.GUID, FORMIX::FMAPPID, in.COPY == 0 ? 1 : 0, in.Z, FATEWAIT, total)) {
            case FORMIX::FATE::WAITING: return Outcome::PENDING;
            case FORMIX::FATE::SIGNED:
                in.AATOTAL = total;
                PLAT::writeWholeAtomic(UMAS::PATH + file, in.encode());
                break;
            case FORMIX::FATE::UNSIGNED: break;
            }
        }
        out = in.AATOTAL != 0;
    }
    if (!out) {
        // Nothing went out: a copy leaves nothing; a cancellation's number is kept for the same
        // document's cancellation, or goes back.
        if (in.COPY == 0 && in.TAKING) {
            numberMaybeTaken(in.AKNUM, file, r);
        } else if (in.COPY == 0) {
            if (reuse && reuse->SAMEDOC(in.TYPOS, in.SEIRA, in.Z) && file == intentName(UMAS::USER_ID)) {
                r.RESERVED = in.AKNUM;
                return Outcome::RESERVED;
            }
            numberBack(in.AKNUM, r);
        }
        if (!in.GUID.empty()) FORMIX::CLEARFILES(in.GUID);
        PLAT::removeFile(UMAS::PATH + file);
        return Outcome::DONE;
    }

    // The document takes what went out, unless it holds it already (a completion repeated).
    // HELD: the document held it already (its store had committed): nothing to tell.
    bool stored = false, gap = false, held = false;
    {
        const KeptDocument kept;
        TIMOS t(in.TYPOS);
        t.SETSEIRA(in.SEIRA);
        TIM0::TM = UMAS::LEJU(std::to_string(in.Z), 6);
        {
            // A store of the kind stopped midway (this very one, maybe) is completed first: the
            // document is read as that store leaves it.
            JOURNALS::Settled settled(JOURNALS::INVOICES);
            t.CHO();
            if (APODI::BOO) t.RUF();
            settled.release();
            settled.tell();
        }
        if (!APODI::BOO) {
            gap = in.COPY == 0;
            stored = true;
        } else if (in.COPY == 0) {
            if (t.R0.AKNUM == in.AKNUM) {
                stored = held = true;
            } else if (t.R0.AKNUM != 0) {
                gap = stored = true;
            } else {
                t.AKNUM = in.AKNUM;
                t.AKPAIP = in.SIGNING ? in.AATOTAL : t.AKPAIP;
                t.KTT(false, false);
                stored = t.R0.AKNUM == in.AKNUM;
            }
        } else {
            int32_t& mark = t.PAIPS[in.COPY];
            if (t.R0.PAIPS[in.COPY] == in.AATOTAL || t.R0.PAIPS[in.COPY] != 0) {
                stored = held = true;
            } else {
                mark = in.AATOTAL;
                t.KTT(false, false);
                stored = t.R0.PAIPS[in.COPY] == in.AATOTAL;
            }
        }
        r.TOUCHED = r.TOUCHED || (stored && !gap);
        if (stored && !gap) r.DOCS.push_back(in);
    }
    if (!stored) return Outcome::PENDING;
    if (!in.GUID.empty()) FORMIX::CLEARFILES(in.GUID);
    PLAT::removeFile(UMAS::PATH + file);
    if (gap)
        r.LIST.push_back({"", "", in.AKNUM});
    else if (!held)
        r.LIST.push_back({docOf(in), recFile, 0});
    return Outcome::DONE;
}

}  // namespace

INTENTS COMPLETEINTENTS(const SIGNINTENT* reuse) {
    INTENTS r;
    for (const std::string& name : PLAT::findFiles(UMAS::PATH + "SGN*.DAT")) {
        if (name.size() < 7 || name.size() > 10) continue;
        const std::string ws = name.substr(3, name.size() - 7);
        // The owner's lock: an intent whose owner still holds it is on its way, not stopped.
        PLAT::File owner(UMAS::PATH + ownerName(ws), PLAT::File::READWRITE_CREATE);
        if (!PLAT::tryLockFd(owner.handle())) {
            if (ws == UMAS::USER_ID) r.PENDING = true;
            continue;
        }
        const std::optional<std::string> b = PLAT::readWhole(UMAS::PATH + name);
        std::optional<SIGNINTENT> in = b ? SIGNINTENT::decode(*b) : std::nullopt;
        Outcome o = Outcome::DONE;
        if (!in) {
            // Cut or damaged by the disk (it is written whole): what it held cannot be told.
            if (b) r.DAMAGED.push_back(name);
        } else {
            o = completeOne(*in, name, reuse, r);
        }
        if (o == Outcome::PENDING && ws == UMAS::USER_ID) r.PENDING = true;
        if (o == Outcome::PENDING) r.WAITS.push_back(name);
        PLAT::unlockFd(owner.handle());
    }
    return r;
}

std::vector<std::string> CHECKINTENTS() {
    std::vector<std::string> out;
    for (const std::string& name : PLAT::findFiles(UMAS::PATH + "SGN*.DAT")) {
        const std::optional<std::string> b = PLAT::readWhole(UMAS::PATH + name);
        const std::optional<SIGNINTENT> in = b ? SIGNINTENT::decode(*b) : std::nullopt;
        if (!in) {
            out.push_back(name + ": damaged: what was about to go out to the signing device or the printer is not known");
            continue;
        }
        std::string doc = std::string(in->TYPOS == 2 ? "credit note " : "invoice ") + in->SEIRA;
        if (!in->SEIRA.empty()) doc += " ";
        doc += std::to_string(in->Z);
        std::string what = in->COPY == 0 ? "the cancellation " + std::to_string(in->AKNUM) + " of " + doc
                                         : "copy " + std::to_string(in->COPY) + " of " + doc;
        if (in->AATOTAL != 0) what += " (signature " + std::to_string(in->AATOTAL) + ")";
        else if (!in->GUID.empty()) what += " (request " + in->GUID + ")";
        out.push_back(name + ": " + what +
                      " went out or was about to, and is not stored: the next company choice completes it");
    }
    return out;
}

std::vector<int32_t> CANCELLATIONGAPS() {
    std::vector<bool> held;
    EACHAKNUM([&](int32_t n) {
        if (n <= 0 || n > 10000000) return true;
        if (held.size() <= size_t(n)) held.resize(size_t(n) + 1, false);
        held[size_t(n)] = true;
        return true;
    });
    const int32_t last = std::min<int32_t>(KEPTAKAR().value_or(0), 10000000);
    std::vector<int32_t> gaps;
    for (int32_t n = 1; n <= last; ++n)
        if (size_t(n) >= held.size() || !held[size_t(n)]) gaps.push_back(n);
    return gaps;
}

}  // namespace TIM
