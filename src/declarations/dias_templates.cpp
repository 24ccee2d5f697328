// The declaration templates: 256 numbered slots in "YPDI.DAT", each naming a stored declaration
// with a short summary of it; the table that opens them in the editor and sorts them; and the
// summary the editor writes after storing a declaration opened from a slot.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "declarations/bod.h"
#include "declarations/dias.h"
#include "declarations/ek0.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "print/prns.h"
#include "screen/scr.h"

namespace DIAS {

namespace lists {
using UMAS::padTo;
using UMAS::cut;
}  // namespace lists

// Each field is followed by one byte that is not read here, so a field starts one byte after the
// previous one ends (Y0 covers 0–9, Y1 starts at 11).
OYR OYR::decode(const uint8_t* p) {
    OYR r;
    r.Y0 = PLAT::getS(p + 0, 10);
    r.Y1 = PLAT::getS(p + 11, 19);
    r.Y1A = PLAT::getS(p + 31, 10);
    r.Y1B = PLAT::getS(p + 42, 7);
    r.Y2 = PLAT::getS(p + 50, 30);
    r.Y3 = PLAT::getS(p + 81, 20);
    r.Y4 = PLAT::getS(p + 102, 90);
    r.Y5 = PLAT::getS(p + 193, 24);
    return r;
}

// The whole record is zero-filled first, so the separator bytes between fields are always written
// as zeros.
void OYR::encode(uint8_t* p) const {
    std::fill(p, p + SIZE, uint8_t(0));
    PLAT::putS(p + 0, 10, Y0);
    PLAT::putS(p + 11, 19, Y1);
    PLAT::putS(p + 31, 10, Y1A);
    PLAT::putS(p + 42, 7, Y1B);
    PLAT::putS(p + 50, 30, Y2);
    PLAT::putS(p + 81, 20, Y3);
    PLAT::putS(p + 102, 90, Y4);
    PLAT::putS(p + 193, 24, Y5);
}
// The last field's 24 bytes plus its separator byte must end exactly at SIZE.
static_assert(193 + 25 == OYR::SIZE, "the last field ends the record");

namespace {

const char* const FILE_NAME = "YPDI.DAT";

// Concatenates the encoded records of the first `slots` entries; Y must hold at least that many.
std::string image(const SLOTTABLE& Y, size_t slots) {
    std::string img(slots * OYR::SIZE, '\0');
    for (size_t i = 0; i < slots; ++i) Y[i].encode(reinterpret_cast<uint8_t*>(img.data()) + i * OYR::SIZE);
    return img;
}

std::string sizeMessage(int64_t size) {
    return PLAT::gr("ΤΟ YPDI.DAT ΕΧΕΙ ΑΓΝΩΣΤΟ ΜΕΓΕΘΟΣ (") + std::to_string(size) + PLAT::gr(" bytes) - ΔΕΝ ΓΡΑΦΤΗΚΕ");
}

// Reads the table with "FYPO" held: a file of 128 slots is extended to 256 first.
bool readHeld(SLOTTABLE& Y, std::string* why) {
    const std::string name = UMAS::PATH + FILE_NAME;
    std::string bytes;
    if (!PLAT::fileExists(name)) {
        // the installation provides it: a folder without it is told, never ended
        if (why) *why = PLAT::gr("ΔΕΝ ΒΡΕΘΗΚΕ ΤΟ ΑΡΧΕΙΟ YPDI.DAT");
        return false;
    }
    {
        PLAT::File f(name, PLAT::File::READ);
        const int64_t size = f.size();
        // Only the two known file sizes are accepted; any other size is reported and the table is
        // left untouched.
        if (size != YPDI_SIZE && size != YPDI_OLD_SIZE) {
            if (why) *why = sizeMessage(size);
            return false;
        }
        bytes.resize(size_t(size));
        f.readAt(0, bytes.data(), bytes.size());
    }
    // The table always gets SLOTS entries, so slots past the end of an older file start as empty
    // records.
    Y.assign(SLOTS, OYR{});
    const size_t have = bytes.size() / OYR::SIZE;
    for (size_t i = 0; i < have; ++i) Y[i] = OYR::decode(reinterpret_cast<const uint8_t*>(bytes.data()) + i * OYR::SIZE);
    // The appended part is the empty-record image from the old file's length onward, so the old
    // bytes are written back unchanged ahead of it.
    if (have < size_t(SLOTS)) {
        // the older file of 128 slots: the free slots 129 to 256 are added to it
        PLAT::writeWholeAtomic(name, bytes + image(SLOTTABLE(SLOTS, OYR{}), SLOTS).substr(bytes.size()));
    }
    return true;
}

// The size is checked again before rewriting, and the whole table of SLOTS records is always
// written, so Y must hold at least SLOTS entries.
bool writeHeld(const SLOTTABLE& Y, std::string* why) {
    const std::string name = UMAS::PATH + FILE_NAME;
    const int64_t size = PLAT::fileSize(name);
    if (size != YPDI_SIZE && size != YPDI_OLD_SIZE) {
        if (why) *why = sizeMessage(size);
        return false;
    }
    PLAT::writeWholeAtomic(name, image(Y, SLOTS));
    return true;
}

// A number that rounds to 0 (an empty slot) gets a huge key so it sorts after every real number:
// keys 5, empty, 3 become 3, 5, empty.
double keyOf(const OYR& r) {
    const double v = numberOf(r.Y0);
    return std::round(v) == 0 ? 9999999999.0 : v;
}

}  // namespace

// The read is bracketed by the "FYPO" hold, so it never sees a half-written file from another
// workstation.
bool RUFY(SLOTTABLE& Y, std::string* why) {
    UMAS::LOCK("FYPO");
    const bool ok = readHeld(Y, why);
    UMAS::UNLOC("FYPO");
    return ok;
}

bool KTTY(const SLOTTABLE& Y, std::string* why) {
    UMAS::LOCK("FYPO");
    const bool ok = writeHeld(Y, why);
    UMAS::UNLOC("FYPO");
    return ok;
}

// Exchange sort by keyOf: each later slot with a smaller key is swapped in, so [5, E, 3] goes to
// [3, E, 5] and then [3, 5, E]. Equal keys may change order.
void SORTYPOD(SLOTTABLE& Y) {
    for (size_t i = 0; i + 1 < Y.size(); ++i)
        for (size_t j = i + 1; j < Y.size(); ++j)
            if (keyOf(Y[i]) > keyOf(Y[j])) std::swap(Y[i], Y[j]);
}

// Read, sort and write happen under one hold, so slots other workstations stored are sorted as
// well. The caller's table is replaced only when all three succeed.
bool SORTKTTY(SLOTTABLE& Y, std::string* why) {
    UMAS::LOCK("FYPO");
    SLOTTABLE now;
    bool ok = readHeld(now, why);
    if (ok) {
        SORTYPOD(now);
        ok = writeHeld(now, why);
    }
    UMAS::UNLOC("FYPO");
    if (ok) Y = std::move(now);
    return ok;
}

// Numbers are compared by value, not by text, so differently spaced entries of one number collide.
// The slot being edited (1-based) is skipped so it may keep its own number.
bool SLOTUSED(const SLOTTABLE& Y, int slot, const std::string& SYP) {
    const double v = numberOf(SYP);
    for (size_t i = 0; i < Y.size(); ++i)
        if (int(i) + 1 != slot && numberOf(Y[i].Y0) == v) return true;
    return false;
}

// All blanks are removed before evaluating, so the padded and unpadded forms of a stored number
// give the same value.
double numberOf(const std::string& Y0) { return UMAS::EVAL(UMAS::CUTLEADSPACES(UMAS::REMLCH(Y0, ' '))); }

// Creates a zero-filled file of the full size only when none exists; an existing file is never
// touched.
void installTemplates(const std::string& dir) {
    const std::filesystem::path p = std::filesystem::path(dir) / FILE_NAME;
    if (std::filesystem::exists(p)) return;
    PLAT::writeWholeAtomic(p.string(), std::string(size_t(YPDI_SIZE), '\0'));
}

// Three screens are pushed here, so both exits must pop exactly three.
void YPDI(const std::string& EXT) {
    SCR::CALLM(19, true);
    SCR::CALLM(2, true);
    UMAS::FKEY({1, 6, 9, 10}, GM1);
    SCR::CALLM(74, true);
    SLOTTABLE Y;
    std::string why;
    if (!RUFY(Y, &why)) {
        PRNS::REPORT(why);
        SCR::RECALL();
        SCR::RECALL();
        SCR::RECALL();
        return;
    }
    // L is the row (0–15), CO the column (0–3) and SL the page of 64 slots. SL=1, CO=2, L=5 gives
    // slot 64+32+5+1 = 102.
    int L = 0, CO = 0, SL = 0;
    constexpr int FS = 11;
    auto slot = [&] { return 64 * SL + 16 * CO + L + 1; };
    auto BOX = [&] {
        SCR::PRINT(43, 18, UMAS::RIJU(std::to_string(SL + 1), 2));
        for (int r = 1; r <= 16; ++r)
            for (int c = 0; c <= 3; ++c)
                SCR::PRINT(3 + FS * c, r + 1, lists::padTo(Y[size_t(64 * SL + 16 * c + r - 1)].Y0, 10));
    };
    auto BOXY = [&] {
        SCR::CALLM(74, false);
        const OYR& o = Y[size_t(slot() - 1)];
        SCR::PRINT(61, 3, o.Y1);
        // The status line is shown only when Y1B holds a nonzero number.
        if (std::round(UMAS::EVAL(UMAS::CUTLEADSPACES(UMAS::REMLCH(o.Y1B, ' ')))) != 0)
            SCR::PRINT(50, 4, o.Y1A + PLAT::gr("  Καθεστώς: ") + o.Y1B);
        SCR::PRINT(50, 7, o.Y2);
        SCR::PRINT(60, 9, o.Y3);
        // The 90-character Y4 is shown as up to three lines of 30 characters.
        for (int k = 0; k < 3; ++k)
            if (o.Y4.size() > size_t(30 * k)) SCR::PRINT(50, 10 + k, o.Y4.substr(size_t(30 * k), 30));
        SCR::PRINT(50, 15, o.Y5);
    };
    BOX();
    for (;;) {
        BOXY();
        int KK = 0;
        UMAS::EPIL(0, 14, 3, FS, 2, 1, 10, 15, 3, 3, L, CO, SL, KK, 0);
        // KK 3 leaves, 4 and 5 redraw the page, 0 edits the slot's number, and 10 sorts.
        if (KK == 3) break;
        if (KK == 4 || KK == 5) {
            BOX();
        } else if (KK == 0) {
            for (;;) {
                // The prompt repeats until a number used by no other slot is confirmed or a key
                // from 1 to 5 gives up.
                std::string SYP = Y[size_t(slot() - 1)].Y0;
                SCR::CALLM(2, true);
                UMAS::FKEY({1, 8}, GM1);
                int K = 0;
                SYP = SCR::GINPUT(3 + FS * CO, 2 + L, 10, SYP, "", SCR::socDigits(), false, true, K);
                SCR::RECALL();
                if (K == 0) {
                    if (SLOTUSED(Y, slot(), SYP)) {
                        PLAT::con().bell();
                        continue;
                    }
                    // The table is dropped and read again after the editor returns, since storing
                    // from the editor rewrites the file. On a failed read, SLOTS empty records
                    // keep BOX's indexing in range.
                    Y.clear();
                    if (OPENDISF) OPENDISF(UMAS::CUTLEADSPACES(SYP), EXT, slot());
                    if (!RUFY(Y, &why)) {
                        PRNS::REPORT(why);
                        Y.assign(SLOTS, OYR{});
                    }
                    BOX();
                    break;
                }
                if (K >= 1 && K <= 5) {
                    BOX();
                    break;
                }
            }
        } else if (KK == 10) {
            // The unsorted table is kept so that declining the store restores the view as it was.
            const SLOTTABLE kept = Y;
            SORTYPOD(Y);
            BOX();
            SCR::CALLM(58, true);
            SCR::PRINT(7, 23, PLAT::gr("ΚΑΤΑΧΩΡΗΘΕΙ Ο ΠΙΝΑΚΑΣ"));
            if (PRNS::YES(36, 23)) {
                // sorted again as the file stands now: the slots other workstations stored stay
                if (!SORTKTTY(Y, &why)) PRNS::REPORT(why);
                BOX();
            } else {
                Y = kept;
                BOX();
            }
            SCR::RECALL();
        }
    }
    SCR::RECALL();
    SCR::RECALL();
    SCR::RECALL();
}

}  // namespace DIAS

namespace EK0 {

void KATY(const std::string& EXT, int YPOD, const std::string& OPENED) {
    // An out-of-range slot writes nothing.
    if (YPOD <= 0 || YPOD > DIAS::SLOTS) return;
    using DIAS::lists::cut;
    auto box = [](int n) { return BOD::SOB(BOD::DIA, BOD::GV, n); };
    UMAS::LOCK("FYPO");
    DIAS::SLOTTABLE Y;
    std::string why;
    bool ok = DIAS::readHeld(Y, &why);
    size_t at = size_t(YPOD - 1);
    const double opened = DIAS::numberOf(OPENED);
    // A slot opened empty (number 0) is written in place without any search.
    if (ok && opened != 0) {
        const double now = DIAS::numberOf(Y[at].Y0);
        if (now != opened) {
            // another workstation's sort or store changed the slot: the template opened is looked
            // for by its number; another template in the slot is never overwritten
            size_t found = Y.size(), free = Y.size();
            for (size_t i = 0; i < Y.size(); ++i) {
                const double v = DIAS::numberOf(Y[i].Y0);
                // The first slot holding the opened number and the first free slot are each
                // recorded once.
                if (v == opened && found == Y.size()) found = i;
                if (v == 0 && free == Y.size()) free = i;
            }
            // An empty number means the declaration was deleted; a deletion never claims a free
            // slot.
            const bool deleting = UMAS::CUTLEADSPACES(BOD::TM).empty();
            // Opened 12 in slot 5: if a sort moved 12 to slot 2, slot 2 is written. If 12 is gone
            // and slot 5 is empty, slot 5 is written. If slot 5 now holds 30, the first free slot
            // is used.
            if (found < Y.size()) at = found;
            else if (now == 0) at = size_t(YPOD - 1);
            else if (!deleting && free < Y.size()) at = free;
            else ok = false;  // nothing of the template to change, or no room: the others stay
            // Skipping here is deliberate, so nothing is reported for it.
            if (!ok) why.clear();
        }
    }
    if (ok) {
        DIAS::OYR& o = Y[at];
        // The number as "NUDI.DAT" holds it: left-aligned, blank-padded to 10; a free slot empty.
        // (Slots of older files hold it unpadded: every reader takes both.)
        o.Y0 = UMAS::trim(BOD::TM).empty() ? std::string() : UMAS::padTo(UMAS::trim(BOD::TM), 10);
        // Each cut length equals the width decode and encode give that field.
        o.Y1 = cut(box(4), 19);
        o.Y1A = cut(box(2), 10);
        // Box 2 and box 5 share the 10 characters of Y1A, separated by a blank.
        o.Y1A = cut(o.Y1A + " " + box(5), 10);
        o.Y1B = cut(box(84), 7);
        o.Y2 = cut(box(22), 30);
        o.Y3 = cut(box(79), 20);
        o.Y4 = cut(box(72) + box(73) + cut(box(74), 10), 90);
        o.Y5 = cut(box(7) + " " + box(6), 24);
        // For EXP and MTF, Y5 and Y2 are taken from boxes 22 and 12 instead.
        if (EXT == "EXP" || EXT == "MTF") {
            o.Y5 = cut(box(22), 24);
            o.Y2 = cut(box(12), 30);
        }
        // The write stays under the same hold as the read, so no other workstation's store can
        // come between them.
        ok = DIAS::writeHeld(Y, &why);
    }
    UMAS::UNLOC("FYPO");
    if (!ok && !why.empty()) PRNS::REPORT(why);
}

}  // namespace EK0
