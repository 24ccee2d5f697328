// JOURNALS: a journal of any kind completed before a store writes a file it names.
#include "invoicing/journals.h"

#include "common/umas.h"
#include "declarations/store.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"

namespace JOURNALS {

namespace {

// The journals in the order their locks are taken.
struct Kind {
    unsigned bit;
    const char* lock;
};
// Locks are taken in this order and let go in reverse by release.
constexpr Kind KINDS[] = {{INVOICES, "FTIM"}, {RECEIPTS, "FAPO"}, {DECLARATIONS, "FDIA"}};

}  // namespace

Settled::Settled(unsigned kinds) {
    for (const Kind& k : KINDS) {
        if (!(kinds & k.bit)) continue;
        UMAS::LOCK(k.lock);
        // held records only the locks actually taken, so release unlocks just those.
        held |= k.bit;
        if (k.bit == INVOICES) TIM = TIM::RECOVERLOCKED();
        if (k.bit == RECEIPTS) APO = APOD0::RECOVERLOCKED();
        if (k.bit == DECLARATIONS) DECL = STORE::recover(UMAS::PATH);
    }
}

Settled::~Settled() { release(); }

void Settled::release() {
    for (auto it = std::rbegin(KINDS); it != std::rend(KINDS); ++it)
        if (held & it->bit) UMAS::UNLOC(it->lock);
    // Clearing held lets the destructor call release again after an explicit release without
    // unlocking anything twice.
    held = 0;
}

APODI::FILEFAULT Settled::fault(unsigned own) const {
    // With own RECEIPTS, mine is APO and other is TIM; any other value takes TIM as mine.
    const APODI::RECOVERY& mine = own == RECEIPTS ? APO : TIM;
    const APODI::RECOVERY& other = own == RECEIPTS ? TIM : APO;
    if (mine.STUCK) return mine.STUCK;
    // The other journal counts only while it is waiting for its completion.
    if (other.WAITING) return other.STUCK;
    return {};
}

void Settled::tell() const {
    APODI::TELLRECOVERY(TIM);
    APODI::TELLRECOVERY(APO);
}

std::vector<std::string> Settled::lines() const {
    std::vector<std::string> out = APODI::RECOVERYLINES(TIM, "ΤΙΜΟΛΟΓΙΩΝ");
    for (const std::string& l : APODI::RECOVERYLINES(APO, "ΑΠΟΔΕΙΞΕΩΝ")) out.push_back(l);
    // The declaration lines follow the invoice and receipt lines.
    out.insert(out.end(), DECL.begin(), DECL.end());
    return out;
}

}  // namespace JOURNALS
