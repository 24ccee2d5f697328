// What is about to go out to the signing device or the printer, recorded before it goes: one small
// file per workstation in the company folder ("SGN" + workstation + ".DAT", a record for each
// copy or cancellation on its way or waiting), and its completion from what it recorded: by its
// own workstation while that runs, by any workstation once it is gone.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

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
#include "platform/exchfiles.h"
#include "config/params.h"
#include "platform/clock.h"
#include "platform/pause.h"
#include "platform/console.h"
#include "screen/scr.h"

namespace TIM {

namespace {

constexpr const char MAGIC[2] = {'S', 'G'};
// How long one completion (a company choice, an opening, a print) waits in all for the answers to
// requests the server has taken: a device that does not answer holds no work up for longer.
constexpr int64_t FATEWAITMS = 3000;

std::string intentName(const std::string& ws) { return "SGN" + ws + ".DAT"; }
std::string ownerName(const std::string& ws) { return "SGN" + ws + ".LCK"; }

// The locks this workstation holds on its own "SGN*.LCK", one in each company folder where its file
// holds a record (a record left waiting in one company stays this workstation's while it works in
// another), by the lock file's path.
struct OwnLocks {
    std::map<std::string, std::unique_ptr<PLAT::File>> held;
    int pid = 0;
};
OwnLocks& ownLocks() {
    static OwnLocks l;
    // Locks inherited across fork are the parent's, not this process's: never let go from here.
    if (l.pid != PLAT::processId()) {
        for (auto& [path, f] : l.held) (void)f.release();
        l.held.clear();
        l.pid = PLAT::processId();
    }
    return l;
}
std::string ownLockPath() { return UMAS::PATH + ownerName(UMAS::USER_ID); }

// The record of the print on its way (the last one WRITEINTENT wrote), while it is.
std::optional<SIGNINTENT>& current() {
    static std::optional<SIGNINTENT> c;
    return c;
}

bool holdsOwnLock() { return ownLocks().held.count(ownLockPath()) > 0; }

// Takes this workstation's lock in the company folder (WAIT: until it is free; else only when free
// at once).
bool takeOwnLock(bool wait) {
    if (holdsOwnLock()) return true;
    auto f = std::make_unique<PLAT::File>(ownLockPath(), PLAT::File::READWRITE_CREATE);
    if (wait)
        PLAT::lockFd(f->handle());
    else if (!PLAT::tryLockFd(f->handle()))
        return false;
    ownLocks().held[ownLockPath()] = std::move(f);
    return true;
}

void letOwnLock() {
    OwnLocks& l = ownLocks();
    auto it = l.held.find(ownLockPath());
    if (it == l.held.end()) return;
    PLAT::unlockFd(it->second->handle());
    l.held.erase(it);
}

// The records of a workstation's file: nullopt when it is cut or damaged (it is written whole).
std::optional<std::vector<SIGNINTENT>> decodeAll(const std::string& b) {
    if (b.empty() || b.size() % SIGNINTENT::SIZE != 0) return std::nullopt;
    std::vector<SIGNINTENT> v;
    for (size_t o = 0; o < b.size(); o += SIGNINTENT::SIZE) {
        std::optional<SIGNINTENT> in = SIGNINTENT::decode(b.substr(o, SIGNINTENT::SIZE));
        if (!in) return std::nullopt;
        v.push_back(*in);
    }
    return v;
}

// The records of the file NAME in the company folder; none when it is missing, nullopt when damaged.
std::optional<std::vector<SIGNINTENT>> readAll(const std::string& name) {
    const std::optional<std::string> b = PLAT::readWhole(UMAS::PATH + name);
    if (!b) return std::vector<SIGNINTENT>{};
    return decodeAll(*b);
}

// The file NAME written whole with RECS (flushed), or removed when none is left.
void writeAll(const std::string& name, const std::vector<SIGNINTENT>& recs) {
    if (recs.empty()) {
        PLAT::removeFile(UMAS::PATH + name);
        return;
    }
    std::string b;
    for (const SIGNINTENT& in : recs) b += in.encode();
    PLAT::writeWholeAtomic(UMAS::PATH + name, b);
}

// Every workstation's file of records, by name.
std::vector<std::string> recordFiles() {
    std::vector<std::string> out;
    for (const std::string& name : PLAT::findFiles(UMAS::PATH + "SGN*.DAT"))
        if (name.size() >= 7 && name.size() <= 10) out.push_back(name);
    return out;
}

// The editor's document in memory (TIM0 and APODI), kept aside while a completion loads and stores
// another document through the same state, and put back after it, row 1 of its rate table as it
// was put back.
struct KeptDocument {
    const APODI::KEPTCURRENT current;
    const TIM0::KEPTDOCUMENT document;
    ~KeptDocument() { TIM0::ROW1OWN(true); }
};

}  // namespace

std::string SIGNINTENT::DOC() const {
    std::string doc = PLAT::gr(TYPOS == 2 ? "ΠΙΣΤΩΤΙΚΟ" : "ΤΙΜΟΛΟΓΙΟ");
    if (!SEIRA.empty()) doc += " " + SEIRA;
    doc += " " + std::to_string(Z);
    if (COPY == 0)
        doc += PLAT::gr(" ΑΚΥΡΩΤΙΚΟ ") + std::to_string(AKNUM);
    else
        doc += PLAT::gr(" ΑΝΤΙΓΡΑΦΟ ") + std::to_string(COPY);
    return doc;
}

std::string SIGNINTENT::encode() const {
    std::string b(SIZE, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(b.data());
    p[0] = uint8_t(MAGIC[0]);
    p[1] = uint8_t(MAGIC[1]);
    PLAT::putB(p + 2, TYPOS);
    PLAT::putS(p + 3, 2, SEIRA);
    PLAT::putL(p + 6, Z);
    PLAT::putB(p + 10, COPY);
    PLAT::putB(p + 11, uint8_t((SIGNING ? 1 : 0) | (TAKING ? 2 : 0) | (GIVENUP ? 4 : 0)));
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
    in.GIVENUP = (PLAT::getB(p + 11) & 4) != 0;
    in.AKNUM = PLAT::getL(p + 12);
    in.GUID = PLAT::getS(p + 16, 15);
    in.AATOTAL = PLAT::getL(p + 32);
    if (in.COPY > 4 || in.Z < 0 || in.AKNUM < 0 || (in.COPY == 0) != (in.AKNUM > 0)) return std::nullopt;
    if (in.GIVENUP && in.GUID.empty()) return std::nullopt;
    return in;
}

bool SIGNINTENT::SAMEDOC(uint8_t typos, const std::string& seira, int32_t z) const {
    return TYPOS == typos && SEIRA == seira && Z == z;
}

bool SIGNINTENT::SAMEKEY(const SIGNINTENT& o) const {
    return SAMEDOC(o.TYPOS, o.SEIRA, o.Z) && COPY == o.COPY && !GIVENUP && !o.GIVENUP;
}

void WRITEINTENT(const SIGNINTENT& in) {
    // A completer at work on this workstation's records of an earlier run is waited for.
    takeOwnLock(true);
    const std::string name = intentName(UMAS::USER_ID);
    // A damaged file of this workstation (told at the company choice and by the checker) is
    // written over: what it held cannot be told apart anyway.
    std::vector<SIGNINTENT> recs = readAll(name).value_or(std::vector<SIGNINTENT>{});
    bool replaced = false;
    for (SIGNINTENT& r : recs)
        if (!replaced && r.SAMEKEY(in)) {
            r = in;
            replaced = true;
        }
    if (!replaced) recs.push_back(in);
    writeAll(name, recs);
    current() = in;
}

void HOLDINTENTS() { takeOwnLock(true); }

void CLEARINTENT() {
    std::optional<SIGNINTENT>& cur = current();
    if (cur) {
        const std::string name = intentName(UMAS::USER_ID);
        std::vector<SIGNINTENT> recs = readAll(name).value_or(std::vector<SIGNINTENT>{});
        std::erase_if(recs, [&](const SIGNINTENT& r) { return r.SAMEKEY(*cur); });
        writeAll(name, recs);
        cur.reset();
    }
    // The lock goes with the last record.
    if (holdsOwnLock() && !PLAT::fileExists(UMAS::PATH + intentName(UMAS::USER_ID))) letOwnLock();
}

void LETINTENT() { current().reset(); }

std::vector<SIGNINTENT> WAITINGFOR(uint8_t typos, const std::string& seira, int32_t z) {
    std::vector<SIGNINTENT> out;
    for (const std::string& name : recordFiles())
        for (const SIGNINTENT& in : readAll(name).value_or(std::vector<SIGNINTENT>{}))
            if (!in.GIVENUP && in.SAMEDOC(typos, seira, z)) out.push_back(in);
    return out;
}

FORMIX::NAMEDREQUESTS NAMEDREQUESTS() {
    FORMIX::NAMEDREQUESTS named;
    // Every company's records: companies may share one exchange folder.
    std::vector<std::string> folders = {UMAS::PATH};
    const std::string db = PARAMS::GETDATABASEPATH();
    for (const std::string& c : PLAT::findFiles(db, "ARXEIO*")) folders.push_back(db + c + "\\");
    for (const std::string& folder : folders) {
        for (const std::string& name : PLAT::findFiles(folder, "SGN*.DAT")) {
            const std::optional<std::string> b = PLAT::tryReadWhole(folder + name);
            if (!b) continue;
            const std::optional<std::vector<SIGNINTENT>> recs = decodeAll(*b);
            // A damaged file may name any request: what it names cannot be told.
            if (!recs) named.ALL = true;
            for (const SIGNINTENT& in : recs.value_or(std::vector<SIGNINTENT>{}))
                if (!in.GUID.empty()) named.IDS.insert(in.GUID);
        }
    }
    return named;
}

bool NUMBERBACK(int32_t n) {
    UMAS::LOCK("FTIM");
    GIVEBACKAKNUM(n);
    const bool back = KEPTAKAR().value_or(0) < n;
    UMAS::UNLOC("FTIM");
    return back;
}

void INTENTS::tell() const {
    for (const DONE& d : LIST) {
        if (d.GAP != 0)
            APODI::MESSAGE42(UMAS::padTo(PLAT::gr(" ΑΚΥΡΩΤΙΚΟ ") + std::to_string(d.GAP) + PLAT::gr(" ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ."), 36),
                             UMAS::padTo(PLAT::gr("Ο αριθμός μένει κενός. Πατήστε ESC"), 36));
        else if (d.LOST != 0)
            APODI::MESSAGE42(UMAS::padTo(" " + d.DOC, 36),
                             UMAS::padTo(PLAT::gr("ΣΗΜΑΝΣΗ ") + std::to_string(d.LOST) + PLAT::gr(" ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ. ESC"), 36));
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
        else if (d.LOST != 0)
            out.push_back(d.FILE + ": " + d.DOC + PLAT::gr(": ΣΗΜΑΝΣΗ ") + std::to_string(d.LOST) +
                          PLAT::gr(" ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"));
        else
            out.push_back(APODI::COMPLETEDLINE(APODI::COMPLETED{d.DOC, false, d.FILE}));
    }
    for (const std::string& name : WAITS) out.push_back(name + PLAT::gr(": ΕΚΚΡΕΜΕΙ ΣΗΜΑΝΣΗ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ ΑΚΟΜΗ"));
    for (const std::string& name : DAMAGED) out.push_back(PLAT::gr("ΑΡΧΕΙΟ ") + name + PLAT::gr(" ΚΑΤΕΣΤΡΑΜΜΕΝΟ"));
    return out;
}

namespace {

// Whether a document or another workstation's record holds cancellation number N.
bool numberHeld(int32_t n, const std::string& ownFile) {
    bool held = false;
    EACHAKNUM([&](int32_t v) {
        held = v == n;
        return !held;
    });
    if (held) return true;
    for (const std::string& name : recordFiles()) {
        if (name == ownFile) continue;
        for (const SIGNINTENT& in : readAll(name).value_or(std::vector<SIGNINTENT>{}))
            if (in.COPY == 0 && !in.GIVENUP && in.AKNUM == n) return true;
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
    if (gap) r.LIST.push_back({"", "", n, 0});
}

enum class Outcome { DONE, PENDING, RESERVED };

// One completion's state: the time it may still wait for the device, and what the clerk is asked.
struct Completion {
    const SIGNINTENT* reuse = nullptr;
    const std::function<bool(const SIGNINTENT&)>* giveUp = nullptr;
    int64_t deadline = 0;
    INTENTS& r;

    // The fate of a request the server took, waited for within what is left of the completion's
    // time, the clerk told which document it is for (Esc ends every further wait of the completion).
    FORMIX::FATE fate(const SIGNINTENT& in, int32_t& total, bool wait) {
        // A request waited for once in this run is only looked at after that: an answer that came
        // meanwhile is taken at once, and a device that does not answer costs each company choice,
        // proposal, opening or print of this workstation no more waits.
        static std::set<std::string> waited;
        const bool again = waited.count(UMAS::PATH + in.GUID) > 0;
        const int64_t left = wait && !again ? std::max<int64_t>(deadline - PLAT::monotonicMs(), 0) : 0;
        int before = -1;
        auto shown = [&] {
            if (!PLAT::haveConsole()) return;
            before = SCR::STACKPOINTER();
            SCR::CALLM(86, true);
            SCR::PRINT(15, 11, UMAS::CENTE(PLAT::gr("Αναμονή της σήμανσης από την ΕΑΦΔΣΣ"), 52));
            SCR::PRINT(15, 12, UMAS::CENTE(in.DOC(), 52));
            SCR::PRINT(15, 13, UMAS::CENTE(PLAT::gr("ESC: συνέχεια χωρίς αναμονή"), 52));
            PLAT::con().refresh();
        };
        FORMIX::ESCPRESSED = false;
        const FORMIX::FATE f =
            FORMIX::REQUESTFATE(in.GUID, FORMIX::FMAPPID, in.COPY == 0 ? 1 : 0, in.Z, left, total, shown);
        if (before >= 0 && SCR::STACKPOINTER() != before) SCR::RECALL();
        if (f == FORMIX::FATE::WAITING && left > 0) waited.insert(UMAS::PATH + in.GUID);
        if (FORMIX::ESCPRESSED) deadline = 0;
        FORMIX::ESCPRESSED = false;
        return f;
    }

    // A record given up by the clerk, kept only to find the signature the device may still give:
    // found, it is told (it is on no document) and the record ends; never answered, it stays.
    Outcome givenUp(const SIGNINTENT& in, const std::string& file) {
        int32_t total = 0;
        switch (fate(in, total, false)) {
        case FORMIX::FATE::WAITING: return Outcome::PENDING;
        case FORMIX::FATE::SIGNED: r.LIST.push_back({in.DOC(), file, 0, total}); break;
        case FORMIX::FATE::UNSIGNED: break;
        }
        FORMIX::CLEARFILES(in.GUID);
        return Outcome::DONE;
    }

    // The clerk gives up a record whose request the device never answered (its owner this
    // workstation, or gone): a copy stays unsigned, a cancellation's number a gap, told.
    bool giveUpNow(SIGNINTENT& in) {
        if (!giveUp || !*giveUp || in.GUID.empty() || in.AATOTAL != 0 || !(*giveUp)(in)) return false;
        in.GIVENUP = true;
        if (in.COPY == 0) r.LIST.push_back({"", "", in.AKNUM, 0});
        return true;
    }

    Outcome one(SIGNINTENT& in, const std::string& file, const std::function<void()>& persist);
};

// The completion of one record: the document stored with the mark or the number that went out, or
// the number given back or told as a gap where nothing went out. PERSIST writes IN back into its
// file as it now stands (a counter found) before anything follows from it.
Outcome Completion::one(SIGNINTENT& in, const std::string& file, const std::function<void()>& persist) {
    if (in.GIVENUP) return givenUp(in, file);
    const std::string recFile = in.TYPOS == 2 ? "SM.DAT" : "TM.DAT";
    // What went out: for a signing, the device's counter, from the record or from the reply left in
    // the exchange folder.
    bool out = !in.SIGNING && in.COPY == 0;
    if (in.SIGNING) {
        if (in.AATOTAL == 0 && !in.GUID.empty()) {
            int32_t total = 0;
            switch (fate(in, total, true)) {
            case FORMIX::FATE::WAITING:
                if (giveUpNow(in)) {
                    persist();
                    return givenUp(in, file) == Outcome::DONE ? Outcome::DONE : Outcome::PENDING;
                }
                return Outcome::PENDING;
            case FORMIX::FATE::SIGNED:
                in.AATOTAL = total;
                persist();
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
            if (!NUMBERBACK(in.AKNUM)) r.LIST.push_back({"", "", in.AKNUM, 0});
        }
        if (!in.GUID.empty()) FORMIX::CLEARFILES(in.GUID);
        return Outcome::DONE;
    }

    // The document takes what went out, unless it holds it already (a completion repeated).
    // HELD: the document held it already (its store had committed): nothing to tell. LOST: the
    // document is gone, or holds another mark or cancellation in its place: the signature (or the
    // number) is on no document, and told so with its counter.
    bool stored = false, held = false, lost = false;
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
            lost = stored = true;
        } else if (in.COPY == 0) {
            if (t.R0.AKNUM == in.AKNUM) {
                stored = held = true;
            } else if (t.R0.AKNUM != 0) {
                lost = stored = true;
            } else {
                t.AKNUM = in.AKNUM;
                t.AKPAIP = in.SIGNING ? in.AATOTAL : t.AKPAIP;
                t.KTT(false, false);
                stored = t.R0.AKNUM == in.AKNUM;
            }
        } else {
            const int32_t mark = t.R0.PAIPS[in.COPY];
            if (mark == in.AATOTAL) {
                stored = held = true;
            } else if (mark != 0) {
                lost = stored = true;
            } else {
                t.PAIPS[in.COPY] = in.AATOTAL;
                t.KTT(false, false);
                stored = t.R0.PAIPS[in.COPY] == in.AATOTAL;
            }
        }
        if (stored && !lost) r.DOCS.push_back(in);
    }
    if (!stored) return Outcome::PENDING;
    if (!in.GUID.empty()) FORMIX::CLEARFILES(in.GUID);
    if (lost) {
        if (in.COPY == 0) r.LIST.push_back({"", "", in.AKNUM, 0});
        if (in.SIGNING) r.LIST.push_back({in.DOC(), recFile, 0, in.AATOTAL});
    } else if (!held) {
        r.LIST.push_back({in.DOC(), recFile, 0, 0});
    }
    return Outcome::DONE;
}

}  // namespace

INTENTS COMPLETEINTENTS(const SIGNINTENT* reuse, const std::function<bool(const SIGNINTENT&)>& giveUp) {
    INTENTS r;
    Completion c{reuse, &giveUp, PLAT::monotonicMs() + FATEWAITMS, r};
    // The print on its way, if any, is over: this workstation's records all wait for completion.
    current().reset();
    for (const std::string& name : recordFiles()) {
        const std::string ws = name.substr(3, name.size() - 7);
        const bool own = ws == UMAS::USER_ID;
        // The owner's lock: a workstation that runs completes its records itself; another completes
        // them only once it is gone. This workstation takes its own lock for its records of an
        // earlier run, and keeps it while any is left.
        std::optional<PLAT::File> owner;
        if (own) {
            if (!takeOwnLock(false)) continue;
        } else {
            owner.emplace(UMAS::PATH + ownerName(ws), PLAT::File::READWRITE_CREATE);
            if (!PLAT::tryLockFd(owner->handle())) continue;
        }
        const std::optional<std::string> b = PLAT::readWhole(UMAS::PATH + name);
        std::optional<std::vector<SIGNINTENT>> recs = b ? decodeAll(*b) : std::vector<SIGNINTENT>{};
        if (!recs) {
            // Cut or damaged by the disk (it is written whole): what it held cannot be told.
            r.DAMAGED.push_back(name);
        } else {
            std::vector<SIGNINTENT> left = *recs;
            for (size_t i = 0; i < left.size();) {
                SIGNINTENT& in = left[i];
                const Outcome o = c.one(in, name, [&] { writeAll(name, left); });
                if (o == Outcome::DONE) {
                    left.erase(left.begin() + std::ptrdiff_t(i));
                    writeAll(name, left);
                } else {
                    if (o == Outcome::PENDING && !in.GIVENUP) r.WAITS.push_back(name + ": " + in.DOC());
                    ++i;
                }
            }
        }
        if (owner) PLAT::unlockFd(owner->handle());
        else if (!PLAT::fileExists(UMAS::PATH + name)) letOwnLock();
    }
    return r;
}

namespace {

// What the store checker says of each workstation's file: its records as read (nullopt: damaged).
void eachRecordFile(const std::function<void(const std::string&, const std::optional<std::vector<SIGNINTENT>>&)>& f) {
    for (const std::string& name : PLAT::findFiles(UMAS::PATH + "SGN*.DAT")) {
        const std::optional<std::string> b = PLAT::readWhole(UMAS::PATH + name);
        f(name, b ? decodeAll(*b) : std::nullopt);
    }
}

// "copy 2 of invoice 7", "the cancellation 3 of credit note AB 9".
std::string checkerDoc(const SIGNINTENT& in) {
    std::string doc = std::string(in.TYPOS == 2 ? "credit note " : "invoice ") + in.SEIRA;
    if (!in.SEIRA.empty()) doc += " ";
    doc += std::to_string(in.Z);
    return in.COPY == 0 ? "the cancellation " + std::to_string(in.AKNUM) + " of " + doc
                        : "copy " + std::to_string(in.COPY) + " of " + doc;
}

}  // namespace

std::vector<std::string> CHECKINTENTS() {
    std::vector<std::string> out;
    eachRecordFile([&](const std::string& name, const std::optional<std::vector<SIGNINTENT>>& recs) {
        if (!recs) {
            out.push_back(name + ": damaged: what was about to go out to the signing device or the printer is not known");
            return;
        }
        for (const SIGNINTENT& in : *recs) {
            if (in.GIVENUP) continue;
            std::string what = checkerDoc(in);
            if (in.AATOTAL != 0) what += " (signature " + std::to_string(in.AATOTAL) + ")";
            else if (!in.GUID.empty()) what += " (request " + in.GUID + ")";
            out.push_back(name + ": " + what + " went out or was about to, and is not stored: its completion stores it");
        }
    });
    return out;
}

std::vector<std::string> GIVENUPINTENTS() {
    std::vector<std::string> out;
    eachRecordFile([&](const std::string& name, const std::optional<std::vector<SIGNINTENT>>& recs) {
        for (const SIGNINTENT& in : recs.value_or(std::vector<SIGNINTENT>{}))
            if (in.GIVENUP)
                out.push_back(name + ": the request " + in.GUID + " for " + checkerDoc(in) +
                              " was given up; a signature the device still gives for it is told, never stored");
    });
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
