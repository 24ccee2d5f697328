// JOURNALS: a journal of any kind completed before a store writes a file it names.
#include "common/journals.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

#include "common/umas.h"
#include "platform/fatal.h"
#include "platform/journal.h"

namespace JOURNALS {

namespace {

// The journals in the order their locks are taken.
struct Kind {
    unsigned bit;
    const char* lock;
};
constexpr Kind KINDS[] = {{INVOICES, "FTIM"}, {RECEIPTS, "FAPO"}, {DECLARATIONS, "FDIA"}};

// The owners' completions: plain pointers, zero before any static initializer runs, so that a
// registration made during the start (in whatever order) always finds the table ready.
DocumentKind invoices, receipts;
DeclarationsCompletion declarations = nullptr;

const DocumentKind& documents(unsigned kind) { return kind == RECEIPTS ? receipts : invoices; }

const char* kindName(unsigned kind) {
    return kind == INVOICES ? "TJOURNAL.DAT" : kind == RECEIPTS ? "AJOURNAL.DAT" : "DJOURNAL.DAT";
}

// The invoices' and the receipts' stores both write the customers' files: the marks they leave
// are ordered together.
const bool writingTogether = PLAT::journalsWritingTogether({kindName(INVOICES), kindName(RECEIPTS)});

bool registered(unsigned kind) {
    if (kind == DECLARATIONS) return declarations != nullptr;
    const DocumentKind& d = documents(kind);
    return d.complete && d.tell && d.lines;
}

// What a completion told, kept over a second completion of the same journal that found nothing.
void keepTold(JOURNALS::RECOVERY& now, const JOURNALS::RECOVERY& before) {
    if (!now.DONE) now.DONE = before.DONE;
    if (now.ASIDE.empty()) now.ASIDE = before.ASIDE;
    if (now.INLINED.empty()) now.INLINED = before.INLINED;
}

}  // namespace

PLAT::JournalRestored RENEWMARKS(const std::string& DIR, const std::string& FILE, REWRITE HOW) {
    auto marks = [&FILE](const std::vector<PLAT::JournalMark>& all) {
        return std::any_of(all.begin(), all.end(),
                           [&](const PLAT::JournalMark& m) { return strcasecmp(m.file.c_str(), FILE.c_str()) == 0; });
    };
    // The marks of every journal, each checked beside the others' (a piece of a file two journals'
    // stores write may have been written since by the other's).
    std::vector<PLAT::JournalMark> all[std::size(KINDS)];
    for (size_t i = 0; i < std::size(KINDS); ++i) all[i] = PLAT::Journal(DIR + kindName(KINDS[i].bit)).lastMarks();
    PLAT::JournalRestored first;
    for (size_t i = 0; i < std::size(KINDS); ++i) {
        if (!marks(all[i])) continue;
        const PLAT::Journal j(DIR + kindName(KINDS[i].bit));
        UMAS::LOCK(KINDS[i].lock);
        if (HOW == REWRITE::TAKEN) {
            j.renewMarks({FILE});
        } else {
            std::vector<PLAT::JournalMark> others;
            for (size_t o = 0; o < std::size(KINDS); ++o)
                if (o != i) others.insert(others.end(), all[o].begin(), all[o].end());
            if (const PLAT::JournalRestored r = j.checkConverted({FILE}, others); r && !first) first = r;
        }
        UMAS::UNLOC(KINDS[i].lock);
    }
    return first;
}

bool REGISTER(unsigned kind, const DocumentKind& completion) {
    (kind == RECEIPTS ? receipts : invoices) = completion;
    return true;
}

bool REGISTER(DeclarationsCompletion completion) {
    declarations = completion;
    return true;
}

Settled::Settled(unsigned kinds, unsigned sharing) : kinds_(kinds), sharing_(sharing & ~kinds) {
    // Checked before any lock is taken: a missing completion would let a store write over a
    // stopped one.
    for (const Kind& k : KINDS)
        if (((kinds | sharing) & k.bit) && !registered(k.bit))
            PLAT::fatal("JOURNALS", kindName(k.bit), "no completion registered");
    settle();
}

void Settled::settle() {
    for (const Kind& k : KINDS) {
        if (!(kinds_ & k.bit)) continue;
        UMAS::LOCK(k.lock);
        held |= k.bit;
        PLAT::Journal(UMAS::PATH + kindName(k.bit)).removeClearLeftover();
        if (k.bit == INVOICES) TIM = invoices.complete();
        if (k.bit == RECEIPTS) APO = receipts.complete();
        if (k.bit == DECLARATIONS) DECL = declarations(UMAS::PATH);
        settled |= k.bit;
    }
}

Settled::~Settled() { release(); }

bool Settled::sharedClear() const {
    for (const Kind& k : KINDS) {
        if (!(sharing_ & k.bit) || k.bit == DECLARATIONS) continue;
        if (PLAT::Journal(UMAS::PATH + kindName(k.bit)).read().state != PLAT::Journal::State::CLEAR) return false;
    }
    return true;
}

void Settled::widen() {
    const JOURNALS::RECOVERY tim = TIM, apo = APO;
    const std::vector<std::string> decl = DECL;
    release();
    kinds_ |= sharing_;
    sharing_ = 0;
    TIM = {};
    APO = {};
    DECL.clear();
    settle();
    keepTold(TIM, tim);
    keepTold(APO, apo);
    DECL.insert(DECL.begin(), decl.begin(), decl.end());
}

void Settled::release() {
    for (auto it = std::rbegin(KINDS); it != std::rend(KINDS); ++it)
        if (held & it->bit) UMAS::UNLOC(it->lock);
    held = 0;
}

JOURNALS::FILEFAULT Settled::fault(unsigned own) const {
    const JOURNALS::RECOVERY& mine = own == RECEIPTS ? APO : TIM;
    const JOURNALS::RECOVERY& other = own == RECEIPTS ? TIM : APO;
    if (mine.STUCK) return mine.STUCK;
    if (other.WAITING) return other.STUCK;
    return {};
}

void Settled::tell() const {
    if (settled & INVOICES) invoices.tell(TIM);
    if (settled & RECEIPTS) receipts.tell(APO);
}

std::vector<std::string> Settled::lines() const {
    std::vector<std::string> out;
    if (settled & INVOICES) out = invoices.lines(TIM, "ΤΙΜΟΛΟΓΙΩΝ");
    if (settled & RECEIPTS)
        for (const std::string& l : receipts.lines(APO, "ΑΠΟΔΕΙΞΕΩΝ")) out.push_back(l);
    out.insert(out.end(), DECL.begin(), DECL.end());
    return out;
}

Refusal STORE(unsigned own, std::initializer_list<const char*> locks, const std::function<Refusal()>& check,
              const std::function<void()>& write) {
    Settled late(own, CUSTOMERS & ~own);
    auto letGo = [&] {
        for (auto it = std::rbegin(locks); it != std::rend(locks); ++it) UMAS::UNLOC(*it);
    };
    for (;;) {
        Refusal refused;
        refused.FAULT = late.fault(own);
        if (!refused) refused = check();
        if (refused) {
            late.release();
            late.tell();
            return refused;
        }
        for (const char* l : locks) UMAS::LOCK(l);
        if (!late.sharedClear()) {
            letGo();
            late.widen();
            continue;
        }
        write();
        letGo();
        break;
    }
    late.release();
    late.tell();
    return {};
}

}  // namespace JOURNALS
