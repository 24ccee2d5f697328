// The cancellation numbers: "AKAR.DAT", the last number taken, one numbering for invoices and credit
// notes of every series.
//
// The file is judged before a number is taken from it, by what the invoices' journal keeps of it:
// every writer of the file (the store that gives a document its number, in place among its
// journaled writes; the taking and the giving back of a number, under "FTIM", with the journal's
// mark of it taken again) leaves the journal's mark of it matching its bytes. So a file found as the
// mark says is the last number, read in four bytes; one found gone, damaged, out of range or
// otherwise than its mark says (put back from an older copy, zeroed) is worked out from the
// documents, the only walk, which never runs for a file that is as its writers left it.
#include <strings.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "common/journals.h"
#include "common/umas.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace TIM {

namespace {

// A number no cancellation is ever given: one above it would not fit a LONGINT.
constexpr int32_t TOP = std::numeric_limits<int32_t>::max();

bool inRange(int32_t v) { return v >= 0 && v < TOP; }

// The file's bytes (nullopt when it is missing) and the value they hold where they read as one
// LONGINT.
struct Kept {
    std::optional<std::string> bytes;
    std::optional<int32_t> value() const {
        if (!bytes || bytes->size() != 4) return std::nullopt;
        return PLAT::getL(reinterpret_cast<const uint8_t*>(bytes->data()));
    }
};
Kept kept() { return {PLAT::readWhole(UMAS::PATH + AKARFILE)}; }

// The mark the invoices' journal keeps of the file: the bytes its last writer left there.
std::optional<PLAT::JournalMark> markOf() {
    for (const PLAT::JournalMark& m : PLAT::Journal(UMAS::PATH + TJOURNAL).lastMarks())
        if (strcasecmp(m.file.c_str(), AKARFILE) == 0) return m;
    return std::nullopt;
}

bool asMarked(const std::string& bytes, const PLAT::JournalMark& m) {
    return m.off == 0 && m.len == int64_t(bytes.size()) && PLAT::crc32(bytes.data(), bytes.size()) == m.crc;
}

// After the file was written outside a store (a number taken or given back): the journal's mark of
// it taken again from its bytes, by the holder of "FTIM".
void remark() { PLAT::Journal(UMAS::PATH + TJOURNAL).renewMarks({AKARFILE}); }

std::string lineOf(const AKARJUDGED& j) {
    switch (j.FOUND) {
        case AKARFOUND::LOST: return "ΔΕΝ ΥΠΑΡΧΕΙ";
        case AKARFOUND::DAMAGED: return "ΚΑΤΕΣΤΡΑΜΜΕΝΟ";
        case AKARFOUND::RANGE: return "ΕΚΤΟΣ ΟΡΙΩΝ";
        case AKARFOUND::BEHIND: return "ΠΑΛΑΙΟΤΕΡΟ";
        case AKARFOUND::SOUND: break;
    }
    return "";
}

// The finding told on mask 42 until Esc (nothing for a sound file).
void tellFound(const AKARJUDGED& j) {
    if (j.FOUND == AKARFOUND::SOUND) return;
    APODI::MESSAGE42(UMAS::padTo(PLAT::utf8ToCp737(" ΑΡΧΕΙΟ AKAR.DAT " + lineOf(j) + "."), 36),
                     UMAS::padTo(PLAT::gr("ΞΑΝΑΓΡΑΦΤΗΚΕ ΜΕ ") + std::to_string(j.LAST) + PLAT::gr(". Πατήστε ESC"), 36));
}

}  // namespace

std::optional<int32_t> KEPTAKAR() {
    const std::optional<int32_t> v = kept().value();
    if (!v || !inRange(*v)) return std::nullopt;
    return v;
}

void EACHAKNUM(const std::function<bool(int32_t)>& EACH) {
    // A block of records at a time.
    constexpr int64_t BLOCK = 64;
    std::vector<uint8_t> buf(size_t(BLOCK) * TIM0::RTIM::SIZE);
    for (const char* name : {"TM.DAT", "SM.DAT"}) {
        PLAT::File f;
        if (!f.open(UMAS::PATH + name, PLAT::File::READ, false)) continue;
        const int64_t records = f.size() / int64_t(TIM0::RTIM::SIZE);
        for (int64_t r = 0; r < records; r += BLOCK) {
            const int64_t n = std::min(BLOCK, records - r);
            f.readAt(r * int64_t(TIM0::RTIM::SIZE), buf.data(), size_t(n) * TIM0::RTIM::SIZE);
            for (int64_t i = 0; i < n; ++i)
                if (!EACH(PLAT::getL(buf.data() + i * int64_t(TIM0::RTIM::SIZE) + int64_t(TIM0::RTIM::O_AKNUM))))
                    return;
        }
    }
}

int32_t HIGHESTAKNUM() {
    // A number no cancellation can hold (damage) is passed over.
    int32_t high = 0;
    EACHAKNUM([&](int32_t v) {
        if (inRange(v)) high = std::max(high, v);
        return true;
    });
    return high;
}

AKARJUDGED JUDGEAKAR() {
    const Kept k = kept();
    const std::optional<int32_t> v = k.value();
    const std::optional<PLAT::JournalMark> m = markOf();
    AKARJUDGED j;
    j.MARKED = m.has_value();
    // As its last writer left it (or, never marked, a sound file, or none before any cancellation).
    if (v && inRange(*v) && (!m || asMarked(*k.bytes, *m))) {
        j.LAST = *v;
        return j;
    }
    j.WALKED = true;
    const int32_t high = HIGHESTAKNUM();
    j.LAST = std::max(v && inRange(*v) ? *v : 0, high);
    if (!k.bytes)
        j.FOUND = m || high > 0 ? AKARFOUND::LOST : AKARFOUND::SOUND;
    else if (!v)
        j.FOUND = AKARFOUND::DAMAGED;
    else if (!inRange(*v))
        j.FOUND = AKARFOUND::RANGE;
    else if (*v < high)
        j.FOUND = AKARFOUND::BEHIND;
    // Else a number taken since the mark (printed and never stored, or a workstation stopped before
    // the mark was taken again): above every document, and sound.
    j.KEPT = v.value_or(0);
    return j;
}

int32_t AKAR() { return JUDGEAKAR().LAST; }

void SETAKAR(int32_t n) {
    std::string b(4, '\0');
    PLAT::putL(reinterpret_cast<uint8_t*>(b.data()), n);
    PLAT::writeWholeAtomic(UMAS::PATH + AKARFILE, b);
}

void WRITEAKAR(int32_t n) {
    uint8_t b[4];
    PLAT::putL(b, n);
    PLAT::File f(UMAS::PATH + AKARFILE, PLAT::File::READWRITE_CREATE);
    f.writeAt(0, b, sizeof b);
    if (f.size() > int64_t(sizeof b)) f.truncate(sizeof b);
}

void KEEPAKNUM(int32_t n) { WRITEAKAR(std::max(AKAR(), n)); }

int32_t NEXTAKNUM(AKARJUDGED* judged) {
    const AKARJUDGED j = JUDGEAKAR();
    if (judged) *judged = j;
    // The last number a cancellation can take is below TOP.
    if (j.LAST >= TOP - 1) return 0;
    const int32_t n = j.LAST + 1;
    SETAKAR(n);
    remark();
    return n;
}

int32_t TIMOS::TAKEAKNUM() {
    // Every stopped store of the invoices and credit notes is completed first (a cancellation it
    // stored has its number kept by then), and the number is taken only where the store that will
    // give it to the document finds its files as it can write them.
    int32_t n = 0;
    AKARJUDGED j;
    if (APODI::REFUSED(STOREJUDGED([&] { n = NEXTAKNUM(&j); }), "ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ. Πατήστε ESC.")) return 0;
    tellFound(j);
    if (n == 0) APODI::NOTICE42(" ΑΡΙΘΜΟΣ ΑΚΥΡΩΤΙΚΟΥ ΕΚΤΟΣ ΟΡΙΩΝ.", "ΔΕΝ ΓΙΝΕΤΑΙ ΑΚΥΡΩΣΗ. Πατήστε ESC.");
    return n;
}

void GIVEBACKAKNUM(int32_t n) {
    JOURNALS::Settled settled(JOURNALS::INVOICES);
    if (!settled.fault(JOURNALS::INVOICES) && KEPTAKAR() == n) {
        SETAKAR(n - 1);
        remark();
    }
    settled.release();
    settled.tell();
}

std::vector<std::string> CHECKAKAR() {
    // Bounded: the file's four bytes and the journal's mark, read without the lock. A file never
    // marked is read as it stands (the first cancellation's store marks it); only one found gone,
    // damaged, out of range or otherwise than its mark says is worked out from the documents.
    {
        const Kept k = kept();
        const std::optional<int32_t> v = k.value();
        const std::optional<PLAT::JournalMark> m = markOf();
        if (m ? v && inRange(*v) && asMarked(*k.bytes, *m) : !k.bytes || (v && inRange(*v))) return {};
    }
    // Under "FTIM", every stopped store of the invoices completed, judged again and written back as
    // a store of its own, in place, which the journal marks.
    AKARJUDGED j;
    const JOURNALS::Refusal refused = JOURNALS::STORE(
        JOURNALS::INVOICES, {},
        [&]() -> JOURNALS::Refusal {
            j = JUDGEAKAR();
            return {};
        },
        [&] {
            if (!j.WALKED) return;
            APODI::COMMIT(TJOURNAL, {PLAT::gr("ΑΡΙΘΜΟΣ ΑΚΥΡΩΤΙΚΩΝ"), false, AKARFILE}, [&] { WRITEAKAR(j.LAST); });
        });
    if (refused || j.FOUND == AKARFOUND::SOUND) return {};
    return {PLAT::utf8ToCp737("ΑΡΧΕΙΟ AKAR.DAT " + lineOf(j) + " - ΞΑΝΑΓΡΑΦΤΗΚΕ: ΤΕΛΕΥΤΑΙΟ ΑΚΥΡΩΤΙΚΟ ") + std::to_string(j.LAST)};
}

}  // namespace TIM
