// APODI: the stores and deletions of documents made all or nothing through the journal of their
// kind, the completion of one that was stopped, and the older journal of stage marks.
#include <algorithm>
#include <set>

#include "common/jnotices.h"
#include "customers/arp0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim0.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace APODI {

namespace {

// The older journal's head: STATE, STAGE, then the two calls of 30 bytes each: PEL WORD, X and P
// doubles, the totals before the call XR0 and PI0 LONGINTs. The kind's part follows.
constexpr size_t CALL = 30;
constexpr size_t HEADSIZE = JOURNAL::HEAD;
static_assert(HEADSIZE == 2 + 2 * CALL, "the journal's head");

PLAT::Journal journalOf(const std::string& NAME) { return PLAT::Journal(UMAS::PATH + NAME); }

// "TJOURNAL.DAT" -> "TJOURNAL.CHK": present while a refusal after a damaged journal lasts.
std::string markerOf(const std::string& NAME) {
    const size_t dot = NAME.find_last_of('.');
    return UMAS::PATH + (dot == std::string::npos ? NAME : NAME.substr(0, dot)) + ".CHK";
}

void mark(const std::string& NAME, const std::string& aside) {
    const std::string m = markerOf(NAME), tmp = m + "_";
    const std::string text = aside + "\r\n";
    PLAT::writeSynced(tmp, text.data(), text.size());
    PLAT::renameFile(tmp, m);
}

// The first file of the first op that writes into a file of the folder that is not there (a file
// the op gives whole is created by it, as the store itself does; so is one whose first op cuts it to
// nothing, as a file the store makes anew, whose every byte its later ops give; one it removes
// needs nothing; nor does one the completion makes again whole, REMADE).
std::string missingFile(const std::vector<PLAT::JournalOp>& ops, const std::vector<std::string>& remade) {
    std::set<std::string> named, made(remade.begin(), remade.end());
    for (const PLAT::JournalOp& op : ops) {
        if (named.insert(op.file).second &&
            (op.kind == PLAT::JournalOp::WHOLE || (op.kind == PLAT::JournalOp::CUT && op.off == 0)))
            made.insert(op.file);
        if ((op.kind == PLAT::JournalOp::WRITE || op.kind == PLAT::JournalOp::CUT) && !made.count(op.file) &&
            !PLAT::fileExists(UMAS::PATH + op.file))
            return op.file;
    }
    return {};
}

struct Locks {
    std::vector<std::string> names;
    explicit Locks(std::initializer_list<const char*> l) {
        for (const char* n : l) {
            UMAS::LOCK(n);
            names.emplace_back(n);
        }
    }
    ~Locks() {
        for (auto it = names.rbegin(); it != names.rend(); ++it) UMAS::UNLOC(*it);
    }
};

}  // namespace

// ---- The description of a store ----------------------------------------------------------------------

std::string WHAT(const COMPLETED& c) { return c.DOC + "\n" + (c.DELETION ? "D" : "S") + "\n" + c.FILE; }

COMPLETED FROMWHAT(const std::string& what) {
    COMPLETED c;
    const size_t a = what.find('\n');
    const size_t b = a == std::string::npos ? a : what.find('\n', a + 1);
    if (b == std::string::npos) {
        c.DOC = what.empty() ? std::string("?") : what;
        return c;
    }
    c.DOC = what.substr(0, a);
    c.DELETION = what.substr(a + 1, b - a - 1) == "D";
    c.FILE = what.substr(b + 1);
    if (c.DOC.empty()) c.DOC = "?";
    return c;
}

// ---- The commit and the completion --------------------------------------------------------------------

void COMMIT(const std::string& NAME, const COMPLETED& DOC, const std::function<void()>& WRITES) {
    std::vector<PLAT::JournalOp> ops;
    {
        PLAT::Capture held(UMAS::PATH);
        WRITES();
        ops = held.take();
    }
    journalOf(NAME).commit(ops, WHAT(DOC));
}

bool JOURNALQUIET(const std::string& NAME) {
    const PLAT::Journal J = journalOf(NAME);
    const PLAT::Journal::CountState cs = J.countState();
    return J.read().state == PLAT::Journal::State::CLEAR && !PLAT::fileExists(markerOf(NAME)) &&
           (cs == PLAT::Journal::CountState::SOUND || cs == PLAT::Journal::CountState::FRESH);
}

RECOVERY COMPLETEJOURNAL(const std::string& NAME, std::initializer_list<const char*> LOCKS, const KINDCHECK& CHECK,
                         const OLDWAY& OLD, const KINDCHECK& LOSTCOUNT, const TOTALSCHECK& TOTALS) {
    RECOVERY r;
    PLAT::Journal J = journalOf(NAME);
    const PLAT::Journal::Read pending = J.read();
    if (pending.state == PLAT::Journal::State::PENDING) {
        const COMPLETED c = FROMWHAT(pending.what);
        if (const std::string f = missingFile(pending.ops, pending.remade); !f.empty()) {
            r.WAITING = c;
            r.STUCK = {f, true};
            r.NAME = NAME;
            return r;
        }
        Locks held(LOCKS);
        J.complete(pending);
        r.DONE = c;
    } else if (pending.state == PLAT::Journal::State::DAMAGED) {
        // A journal an older version left pending is completed the old way.
        std::optional<RECOVERY> old;
        {
            Locks held(LOCKS);
            old = OLD();
        }
        if (old) {
            r = *old;
            r.NAME = NAME;
            if (r.STUCK) return r;
        } else {
            // Nothing of a journal cut while it was written reached the files; one damaged later
            // may have left a store half made, its files or a customer's total. The mark, written
            // before the journal goes aside, keeps the stores of the kind waiting, whatever stops
            // meanwhile, until the files are found sound and the totals judged.
            mark(NAME, "");
            r.ASIDE = J.setAside();
        }
    }
    r.NAME = NAME;
    if (const PLAT::Journal::CountState cs = J.countState();
        cs == PLAT::Journal::CountState::MISSING || cs == PLAT::Journal::CountState::DAMAGED) {
        const std::string count = J.countFile();
        r.COUNTLOST = count.substr(count.find_last_of("\\/") + 1);
        r.COUNTMISSING = cs == PLAT::Journal::CountState::MISSING;
    }
    const std::string marker = markerOf(NAME);
    bool judge = PLAT::fileExists(marker);
    if (judge)
        if (FILEFAULT f = CHECK()) r.STUCK = f;
    // The files that agree with each other take a new count file, before the store; one found
    // damaged refuses the stores until they are sound, and is looked at again by the next store.
    // The sizes lost with the count file tell no more whether a store stopped over the totals: they
    // are judged as after a journal set aside, the mark first.
    if (!r.COUNTLOST.empty() && !r.STUCK && LOSTCOUNT) {
        Locks held(LOCKS);
        r.STUCK = LOSTCOUNT();
        if (!r.STUCK) {
            if (TOTALS && !judge) mark(NAME, "");
            judge = judge || bool(TOTALS);
            J.renewCount();
        }
    }
    // The files sound: the customers' totals that a stopped store may have left half moved are
    // brought in line with the documents (told), and the stores go on.
    if (judge && !r.STUCK && TOTALS) {
        Locks held(LOCKS);
        JOURNALS::TOTALSJUDGED t = TOTALS();
        r.INLINED = std::move(t.INLINED);
        r.STUCK = t.STUCK;
        if (!r.STUCK && !t.LATER) PLAT::removeFile(marker);
    }
    return r;
}

// ---- Telling ------------------------------------------------------------------------------------------

std::string COMPLETEDLINE(const COMPLETED& c) { return JNOTICES::COMPLETED(c.DOC, c.DELETION, c.FILE); }

void TELLCOMPLETED(const COMPLETED& c) {
    if (!c) return;
    const std::string l22 = JNOTICES::COMPLETEDHEAD(c.DELETION);
    std::string l23 = c.DOC + PLAT::gr(". Πατήστε ESC.");
    if (l23.size() > 36) l23 = c.DOC + ". ESC.";
    MESSAGE42(UMAS::padTo(l22, 36), UMAS::padTo(l23, 36));
}

namespace {

// The customers named one by one in the lines that tell the totals brought in line; the rest counted.
constexpr size_t NAMED = 5;

std::vector<std::string> inlineLines(const std::vector<JOURNALS::INLINE>& inlined) {
    std::vector<std::string> lines;
    if (inlined.empty()) return lines;
    lines.push_back(PLAT::gr("MF.DAT: ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ ΔΙΟΡΘΩΘΗΚΑΝ ΑΠΟ ΤΑ ΠΑΡΑΣΤΑΤΙΚΑ ΤΟΥΣ:"));
    for (size_t i = 0; i < inlined.size() && i < NAMED; ++i)
        lines.push_back("  " + inlined[i].NAME + ": " + inlined[i].BEFORE + " -> " + inlined[i].AFTER);
    if (inlined.size() > NAMED) {
        const size_t more = inlined.size() - NAMED;
        lines.push_back(PLAT::gr(more == 1 ? "  ΚΑΙ ΑΛΛΟΣ " : "  ΚΑΙ ΑΛΛΟΙ ") + std::to_string(more) +
                        PLAT::gr(more == 1 ? " ΠΕΛΑΤΗΣ" : " ΠΕΛΑΤΕΣ"));
    }
    return lines;
}

}  // namespace

std::vector<std::string> RECOVERYLINES(const RECOVERY& r, const char* KIND) {
    std::vector<std::string> lines;
    if (r.DONE) lines.push_back(COMPLETEDLINE(r.DONE));
    if (!r.ASIDE.empty()) lines.push_back(JNOTICES::SETASIDE(r.NAME, r.ASIDE));
    if (!r.COUNTLOST.empty()) lines.push_back(JNOTICES::COUNTLOST(r.COUNTLOST, r.COUNTMISSING));
    for (const std::string& l : inlineLines(r.INLINED)) lines.push_back(l);
    if (r.WAITING)
        lines.push_back(JNOTICES::WAITING(r.WAITING.DOC, r.WAITING.DELETION, r.STUCK.FILE));
    else if (r.STUCK)
        lines.push_back(JNOTICES::HELDBACK(r.STUCK.FILE, r.STUCK.MISSING, KIND));
    return lines;
}

void TELLRECOVERY(const RECOVERY& r) {
    TELLCOMPLETED(r.DONE);
    if (!r.ASIDE.empty())
        MESSAGE42(UMAS::padTo(PLAT::gr(" ΑΡΧΕΙΟ ") + r.NAME + PLAT::gr(" ΚΑΤΕΣΤΡΑΜΜΕΝΟ."), 36),
                  UMAS::padTo(PLAT::gr("ΦΥΛΑΧΤΗΚΕ ΩΣ ") + r.ASIDE + PLAT::gr(". ESC."), 36));
    for (size_t i = 0; i < r.INLINED.size() && i < NAMED; ++i) {
        const JOURNALS::INLINE& c = r.INLINED[i];
        std::string l23 = c.NAME.substr(0, 20) + ": " + c.AFTER + ". ESC.";
        MESSAGE42(UMAS::padTo(PLAT::gr(" ΥΠΟΛΟΙΠΟ ΠΕΛΑΤΗ ΔΙΟΡΘΩΘΗΚΕ:"), 36), UMAS::padTo(l23, 36));
    }
}

// ---- The older journal ----------------------------------------------------------------------------------

std::string JOURNAL::encode() const {
    std::string b(HEADSIZE, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(b.data());
    PLAT::putB(p, STATE);
    PLAT::putB(p + 1, STAGE);
    for (size_t k = 0; k < 2; ++k) {
        uint8_t* c = p + 2 + CALL * k;
        const POSTCALL& x = CALLS[k];
        PLAT::putW(c, x.PEL);
        PLAT::putD(c + 2, x.X);
        PLAT::putD(c + 10, x.P);
        PLAT::putL(c + 18, x.XR0);
        PLAT::putL(c + 22, x.PI0);
    }
    return b + BODY;
}

std::optional<JOURNAL> JREAD(const std::string& NAME, size_t BODYSIZE) {
    auto img = PLAT::readWhole(UMAS::PATH + NAME);
    if (!img || img->size() < HEADSIZE + BODYSIZE) return std::nullopt;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(img->data());
    JOURNAL j;
    j.STATE = PLAT::getB(p);
    if (j.STATE != 1 && j.STATE != 2) return std::nullopt;
    j.STAGE = std::min<uint8_t>(PLAT::getB(p + 1), 2);
    for (size_t k = 0; k < 2; ++k) {
        const uint8_t* c = p + 2 + CALL * k;
        POSTCALL& x = j.CALLS[k];
        x.PEL = PLAT::getW(c);
        x.X = PLAT::getD(c + 2);
        x.P = PLAT::getD(c + 10);
        x.XR0 = PLAT::getL(c + 18);
        x.PI0 = PLAT::getL(c + 22);
    }
    j.BODY = img->substr(HEADSIZE, BODYSIZE);
    return j;
}

bool JPOST(JOURNAL& j) {
    bool ok = true;
    for (uint8_t k = 0; k < 2; ++k) {
        POSTCALL& c = j.CALLS[k];
        if (c.PEL == 65000) continue;
        if (j.STAGE > k + 1) continue;  // made
        if (j.STAGE == k + 1) {
            // Begun: made when a total it changes no longer stands as noted.
            ARP0::RR0 r;
            if (!ARP0::readRecord(0, c.PEL, r)) continue;
            const bool made = (TIM0::ROUND(c.X) != 0 && r.XR != c.XR0) || (TIM0::ROUND(c.P) != 0 && r.PI != c.PI0);
            if (made) continue;
        }
        ok = MAIN(c.PEL, c.X, c.P) && ok;
    }
    j.STAGE = 2;
    return ok;
}

LINKED CHAINFILE::ENSURELINK(uint16_t N, int32_t K) {
    if (heads_ == DAYHEADS && K <= 0) return LINKED::NOKEY;
    bool on = false;
    WALK(K, [&](uint16_t HR) {
        on = HR == N;
        return !on;
    });
    return on ? LINKED::DONE : LINK(N, K);
}

LINKED ENSURELINK(const std::string& S, uint16_t N, int32_t K) { return CHAINFILE(S).ENSURELINK(N, K); }

}  // namespace APODI
