// The cancellation numbers: "AKAR.DAT", the last number taken, one numbering for invoices and credit
// notes of every series.
#include <algorithm>
#include <optional>

#include "common/journals.h"
#include "common/umas.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "platform/files.h"

namespace TIM {

std::optional<int32_t> KEPTAKAR() {
    auto b = PLAT::readWhole(UMAS::PATH + AKARFILE);
    if (!b || b->size() != 4) return std::nullopt;
    const int32_t v = PLAT::getL(reinterpret_cast<const uint8_t*>(b->data()));
    if (v < 0) return std::nullopt;
    return v;
}

int32_t HIGHESTAKNUM() {
    int32_t high = 0;
    for (const char* name : {"TM.DAT", "SM.DAT"}) {
        PLAT::File f;
        if (!f.open(UMAS::PATH + name, PLAT::File::READ, false)) continue;
        const int64_t records = f.size() / int64_t(TIM0::RTIM::SIZE);
        for (int64_t r = 0; r < records; ++r) {
            uint8_t b[4];
            f.readAt(r * int64_t(TIM0::RTIM::SIZE) + int64_t(TIM0::RTIM::O_AKNUM), b, sizeof b);
            high = std::max(high, PLAT::getL(b));
        }
    }
    return high;
}

int32_t AKAR() {
    // Only a lost or damaged file costs a walk through the documents.
    if (const std::optional<int32_t> kept = KEPTAKAR()) return *kept;
    return HIGHESTAKNUM();
}

void SETAKAR(int32_t n) {
    std::string b(4, '\0');
    PLAT::putL(reinterpret_cast<uint8_t*>(b.data()), n);
    PLAT::writeWholeAtomic(UMAS::PATH + AKARFILE, b);
}

void KEEPAKNUM(int32_t n) { SETAKAR(std::max(AKAR(), n)); }

int32_t NEXTAKNUM() {
    const int32_t n = AKAR() + 1;
    SETAKAR(n);
    return n;
}

int32_t TIMOS::TAKEAKNUM() {
    // Every stopped store of the invoices and credit notes is completed first (a cancellation it
    // stored has its number kept by then), and the number is taken only where the store that will
    // give it to the document finds its files as it can write them.
    int32_t n = 0;
    if (APODI::REFUSED(STOREJUDGED([&] { n = NEXTAKNUM(); }), "ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ. Πατήστε ESC.")) return 0;
    return n;
}

void GIVEBACKAKNUM(int32_t n) {
    JOURNALS::Settled settled(JOURNALS::INVOICES);
    if (!settled.fault(JOURNALS::INVOICES) && KEPTAKAR() == n) SETAKAR(n - 1);
    settled.release();
    settled.tell();
}

}  // namespace TIM
