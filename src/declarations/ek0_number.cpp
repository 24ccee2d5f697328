// The declaration editor's box rules and the declaration number: the proposal from "DAR.DAT",
// opening, renumbering, replacing and copying from a template, the continuation records and side
// files that go with a number, and the duty and tax lines' rules.
#include <algorithm>
#include <array>
#include <cmath>

#include "codes/kvdi.h"
#include "common/journals.h"
#include "common/umas.h"
#include "declarations/ek0.h"
#include "declarations/ek0_editor.h"
#include "declarations/ekdo.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "declarations/taxlines.h"
#include "documents/ekextra.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "print/prns.h"

namespace EK0 {

using namespace BOD;

namespace {

// The declarations' lock taken to open a number, the way the stores take it: a declaration store
// stopped on any workstation is completed first (JOURNALS), so that what the opening then does to
// the side files (a stopped session's snapshot put back, a free number's leftovers removed) is done
// over the files as that store leaves them, and no store of this folder can be stopped in between.
// Side files are touched only where no store still waits (one waiting for a missing file, or the
// stores held back by a damaged journal): `sound`.
class Opening {
public:
    Opening() : settled(JOURNALS::DECLARATIONS), sound(STORE::settledForSideFiles(UMAS::PATH)) {}
    // The lock freed; what the completion told joins `told`, for the clerk once the lock is free.
    void release(std::vector<std::string>& told) {
        if (released) return;
        released = true;
        settled.release();
        told.insert(told.end(), settled.DECL.begin(), settled.DECL.end());
    }

private:
    JOURNALS::Settled settled;
    bool released = false;

public:
    const bool sound;
};

// The snapshot a stopped session left under the number put back (call under the opening's lock,
// the number claimed); what the put-back tells joins `told`.
void putBackStopped(const Opening& o, const std::string& number, std::vector<std::string>& told) {
    if (!o.sound) return;
    const std::string n = EKEXTRA::SIDENUMBER(number);
    if (std::string notice = EKEXTRA::KEEPING().recover(n, STOREDSTATE(n)); !notice.empty())
        told.push_back(std::move(notice));
}

bool isKindBox(int V) { return V >= 101 && V <= 136 && (V - 101) % 5 == 0; }
bool isTaxAmountBox(int V) { return V >= 104 && V <= 139 && (V - 104) % 5 == 0; }
bool isExpressionBox(int V) { return V >= 146 && V <= 174 && (V - 146) % 4 == 0; }
bool isValueAmountBox(int V) { return V >= 148 && V <= 176 && (V - 148) % 4 == 0; }

// The date and the customer the form shows. Reading a stored version only to delete it, when a
// declaration takes a new number, puts that version's date and customer into the form; the
// declaration then stored under the new number must carry the form's own.
struct Shown {
    std::string b8 = SOB(DIA, GV, 8), b9 = SOB(DIA, GV, 9), hm = HM;
    int pr = PR;
    std::array<std::string, 11> party{EA, AF, ON, DI, PO, TK, TH[1], TH[2], EP, EF, SX};
    void restore() const {
        BOS(DIA, GV, 8, b8);
        BOS(DIA, GV, 9, b9);
        HM = hm;
        PR = pr;
        std::array<std::string*, 11> to{&EA, &AF, &ON, &DI, &PO, &TK, &TH[1], &TH[2], &EP, &EF, &SX};
        for (size_t i = 0; i < to.size(); ++i) *to[i] = party[i];
    }
};

// What the form knows of its stored version (and whether it changed since), kept while a
// renumbering runs: a refused one gives it back.
struct Kept {
    bool boo = BOO, unread = BUNREAD;
    int32_t xn = XN;
    std::string oo = OO, bhm = BHM;
    int bpr = BPR;
    std::string csm = CSM;
    void restore() const {
        BOO = boo;
        BUNREAD = unread;
        XN = xn;
        OO = oo;
        BHM = bhm;
        BPR = bpr;
        CSM = csm;
    }
};

}  // namespace

// ---- "DAR.DAT" -----------------------------------------------------------------------------------

std::string READNODIAS() {
    auto lines = PLAT::readLines(UMAS::PATH + "DAR.DAT");
    if (!lines) return "1";  // a missing file proposes from 1; the next F4 creates it
    return lines->empty() ? std::string() : (*lines)[0];
}

void SAVENODIAS(const std::string& KD) {
    const std::string n7 = UMAS::REMLCH(KD, ' ').substr(0, 7);
    const double N = std::nearbyint(UMAS::EVAL(n7));
    const std::string line = READNODIAS();
    double L = 0;
    size_t blank = line.find(' ');
    if (blank != std::string::npos && blank + 1 <= 8) L = UMAS::EVAL(line.substr(0, blank + 1));
    if (L <= N && N <= L + 10) {
        std::string next = std::to_string(int64_t(N) + 1);
        PLAT::writeWholeAtomic(UMAS::PATH + "DAR.DAT", UMAS::LEJU(next, 10) + "\r\n");
    }
}

// The number proposed for a new declaration: "DAR.DAT" as the last store raised it, read once a
// declaration store stopped on any workstation is completed (its completion joins `told`). The
// number is raised after its store, outside it: a store stopped or completed before the raise
// leaves its own number there, so a number the index already holds is passed over, and the next
// free one proposed. A number the index cannot tell of (its list broken off at a bad link) stops
// the walk: the numbers past it would read the same, each one walked in vain under the lock. It is
// proposed itself (the counter's own number, unless stored numbers before it were passed over),
// and its opening and its store tell the damage, naming the index.
std::string PROPOSENODIAS(std::vector<std::string>& told) {
    JOURNALS::Settled settled(JOURNALS::DECLARATIONS);
    const std::string line = READNODIAS();
    std::string n = numberText(line);
    std::string proposed = line;
    if (!n.empty() && n.size() <= 9 && n.find_first_not_of("0123456789") == std::string::npos) {
        int64_t v = std::stoll(n);
        for (int step = 0; step < 1000 && v < 999999999; ++step) {
            const STORE::Found f = STORE::find(UMAS::PATH, STORE::DECL, STORE::padKey(n, STORE::DECL.keyLen));
            if (f.damaged || !f.found) break;
            n = std::to_string(++v);
            proposed = UMAS::LEJU(n, 10);
        }
    }
    settled.release();
    told.insert(told.end(), settled.DECL.begin(), settled.DECL.end());
    return proposed;
}

// ---- Box rules -----------------------------------------------------------------------------------

bool Disf::hasHint(int V) const {
    return isKindBox(V) || isExpressionBox(V) || isValueAmountBox(V) || ruleHint(V);
}

void Disf::recompute() {
    SUM(DIA, GV, MAIN_FV, MAIN_SJ, AY, EXT);
    SM2(DIA, GV, MAIN_FO, MAIN_FV, MAIN_SJ, AY, EXT);
}

void Disf::KEY(int V, int STA) {
    if (STA == 1 && hasHint(V) && !hint) {
        SCR::CALLM(20, true);
        hint = true;
    }
    if (STA == 2 && hint) {
        SCR::RECALL();
        hint = false;
    }
    if (V == 1) {
        if (STA == 2) box1();
        return;
    }
    if (V == 8) {
        if (STA == 2) {
            if (!UMAS::DATEOK(SOB(DIA, GV, 8))) {
                VV = 8;
                K = 0;
            }
            HM = SOB(DIA, GV, 8).substr(0, 6);
        }
        const std::string d = SOB(DIA, GV, 8);
        BOS(DIA, GV, 9, d);
        if (!d.empty() && d[0] != ' ')
            BOS(DIA, GV, 207, UMAS::LOGOTYPO[7] + " " + d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 2));
        return;
    }
    if (isKindBox(V)) {
        const int line = (V - 101) / 5 + 1;
        if (STA == 2 && SOB(DIA, GV, V) == "   ") {
            for (int b = V; b <= V + 4; ++b) BOS(DIA, GV, b, "");
            DIA.CCH(GV.ROW(V + 2), GV.COL(V + 2) + 7) = ' ';
            AY.EIF[size_t(line)] = 0;
            redraw();
        }
        if (STA == 3) {
            KVDI::V0C = uint16_t(std::lround(std::max(0.0, UMAS::EVAL(SOB(DIA, GV, V)))));
            uint8_t kk = 1;
            KVDI::TAX(KVDI::V0C, SOB(DIA, GV, V), true, kk);
            K = kk;
            const int forms = uval(SOB(DIA, GV, 16));
            if (kk == 0 && KVDI::V0C >= 1 && KVDI::V0C <= 48 && (EXT != "EXP" || (forms >= 2 && forms <= 30)))
                FOT(DIA, GV, V, MAIN_OFS, AY);
        }
        recompute();
        if (V == 101) redraw();
        return;
    }
    if (isTaxAmountBox(V)) {
        recompute();
        redraw();
        return;
    }
    if (isExpressionBox(V)) {
        if (STA == 3) {
            uint8_t kk = 0;
            KVDI::NOM(KVDI::V01, true, SOB(DIA, GV, 8), kk);
            K = kk;
            if (kk == 0) {
                const int row = GV.ROW(V), col = GV.COL(V);
                DIA.CCH(row, col + 10) = '/';
                BOS(DIA, GV, V - 1, KVDI::V01.ST);
                DIA.CCH(row, 65) = ' ';
                BOS(DIA, GV, V + 1, "EUR");
                std::string is = UMAS::EVAL(KVDI::V01.IS) == 0 ? std::string(7, ' ') : UMAS::LEJU(KVDI::V01.IS, 7);
                for (int i = 0; i < 7 && col + 11 + i <= PAGE_COLS; ++i) DIA.CCH(row, col + 11 + i) = uint8_t(is[size_t(i)]);
            }
        }
        PRD(DIA, GV, V);
        recompute();
        if (STA == 2 && UMAS::EVAL(SOB(DIA, GV, V + 2)) < 0.005 && SOB(DIA, GV, V - 1) != "   ") {
            SCR::CALLM(58, true);
            SCR::PRINT(4, 23, PLAT::gr("   ΠΡΟΣΟΧΗ! ΜΗΔΕΝΙΚΗ ΑΞΙΑ ...  "));
            PLAT::con().gotoXY(34, 23);
            PLAT::con().showCursor(true);
            // Told on leaving the box: the clerk's next key clears it and still acts.
            SCR::AWAITNEXT();
            SCR::CURSOR(false);
            SCR::RECALL();
        }
        if (V == 146) redraw();
        return;
    }
    if (isValueAmountBox(V)) {
        if (STA == 3) {
            uint8_t kk = 0;
            KVDI::KAY(KVDI::V00, true, SOB(DIA, GV, 8), kk);
            K = kk;
            if (kk == 0) {
                const std::string b89 = SOB(DIA, GV, 89);
                size_t colon = b89.find(':');
                const double q = UMAS::EVAL(colon == std::string::npos ? b89 : b89.substr(colon + 1));
                const std::string Q = FMT(q, 9, q != std::trunc(q) ? 3 : 0);
                BOS(DIA, GV, V - 2, Q + "*" + KVDI::V00.IS);
                BOS(DIA, GV, 224, "EURO " + KVDI::V00.IS);
                DIA.CCH(GV.ROW(V - 2), 65) = ' ';
                BOS(DIA, GV, V - 1, "EUR");
                BOS(DIA, GV, V - 3, KVDI::V00.NO);
                if (UMAS::PAREDE[15].TIMI == 1 && V < 168) {
                    BOS(DIA, GV, V + 2, PLAT::gr("ΡΑΕΕ ") + UMAS::REMLCH(Q, ' ') + "*" + FMT(UMAS::RAEE, 0, 6));
                    BOS(DIA, GV, V + 3, " = ");
                    BOS(DIA, GV, V + 4, FMT(UMAS::RAEE * q, 0, 2));
                }
            }
        }
        recompute();
        redraw();
        return;
    }
    RULES(V, STA);
}

// ---- Box 1: the declaration number ---------------------------------------------------------------

namespace {

// The declaration in the form, stored under BTM, renumbered to the number TM the clerk confirmed
// (with YPOD, copied there from a template). The declarations' lock is taken as an opening, and a
// stopped session's snapshot of TM put back, before anything else. A number whose entry does not
// lead to a sound record of it is refused; one that holds a declaration has it replaced when the
// clerk agrees; a free one takes the declaration. Each way is one store, all or nothing, with the
// continuation records and the side files; a refused one leaves the form on its stored number.
class Renumbering {
public:
    explicit Renumbering(Disf& d) : d(d) {}
    // Whether the form now counts as unchanged since it was stored: false after a refusal, and
    // when the clerk keeps the old number.
    bool run() {
        putBackStopped(opening, TM, told);
        const Kept stored;  // the form's own stored version, before the new number is looked up
        const STORE::Found free = CHO();
        // A number whose entry does not lead to a sound record of it (another number's record,
        // past the end of the record file, a damaged record) is never replaced: the clerk is told,
        // naming the file, and not asked to replace what he cannot open.
        const std::string unsound = BOO ? STORE::replaceRefusal(UMAS::PATH, TM) : std::string();
        if (!unsound.empty())
            refuse(stored, unsound);
        else if (BOO)
            askToReplace(stored);
        else
            moveToFree(stored, free);
        return resetChange;
    }

private:
    // What the opening completed and put back, told once the lock is free, and after it the lines
    // `more`: one notice.
    void tellOpening(const std::vector<std::string>& more = {}) {
        opening.release(told);
        told.insert(told.end(), more.begin(), more.end());
        message(told);
        told.clear();
    }
    // The store's answer, shown once the lock is free (with what the opening told, when not yet
    // told): a refusal leaves the form counted as changed (leaving asks), a notice tells what the
    // store could not do beside storing it.
    void report(const STORE::Result& r) {
        tellOpening(said(r));
        resetChange = r.stored;
    }
    // A renumbering refused (nothing of it written): the form goes back to the old number, which
    // still holds the stored declaration, as when the clerk answers no.
    void backToStored(const Kept& kept) {
        UMAS::ELDI(TM, BTM, "NUDI", 10);
        TM = BTM;
        BOS(DIA, GV, 1, TM);
        d.VV = 1;
        d.K = 1;
        kept.restore();
    }
    void refuse(const Kept& stored, const std::string& why) {
        tellOpening({why});
        backToStored(stored);
        resetChange = false;
    }
    void askToReplace(const Kept& stored) {
        tellOpening();
        SCR::CALLM(60, true);
        SCR::PRINT(42, 22, PLAT::gr("Η ΔΙΑΣΑΦΗΣΗ ") + UMAS::CUTLEADSPACES(TM) + PLAT::gr(" ΥΠΑΡΧΕΙ ΗΔΗ."));
        SCR::PRINT(42, 23, PLAT::gr("ΑΝΤΙΚΑΤΑΣΤΑΣΗ ΤΗΣ (Ν/Ο) ?"));
        if (PRNS::YES(78, 23))
            replace(stored);
        else
            keepOldNumber();
        SCR::RECALL();
    }
    // The clerk keeps the old number: the form still holds the declaration stored under it.
    void keepOldNumber() {
        UMAS::ELDI(TM, BTM, "NUDI", 10);
        TM = BTM;
        BOS(DIA, GV, 1, TM);
        d.VV = 1;
        d.K = 1;
        BOO = true;
        CHO();
        resetChange = false;
    }
    // Within the open group: the version stored under the old number deleted with its continuation
    // records, these copied under the new number OTM (a declaration moved, not copied from a
    // template). Whether one was stored.
    bool deleteOld() {
        TM = BTM;
        CHO();
        if (!BOO) return false;
        d.readToDelete();
        DELD();
        d.DALLB(true, true, OTM);
        return true;
    }
    // Within the open group: the form stored under the new number OTM, always written (the stored
    // copy under the old number is gone or stays apart).
    STORE::Result storeUnderNew() {
        TM = OTM;
        BOO = false;
        CSM.clear();
        return KATD();
    }
    // The declaration that had the new number goes, with its continuation records and side files,
    // and the form is stored under it: one store, all or nothing.
    void replace(const Kept& kept) {
        UMAS::LOCK("FDIA");
        OTM = TM;
        const Shown shown;
        const std::vector<int> ownItems = d.itemNumbers(BTM), replacedItems = d.itemNumbers(OTM);
        STORE::Result r;
        {
            UMAS::LOCK("FBIS");
            STORE::Group g(UMAS::PATH, STORE::declDoc(OTM), false);
            d.readToDelete();
            DELD(true);
            d.DALLB(false, true, OTM);
            const bool moved = d.YPOD == 0 && deleteOld();
            shown.restore();
            r = storeUnderNew();
            // The replaced declaration's side files go with it, and the declaration's own follow it
            // to the number: in the same store.
            if (g.holds()) {
                d.deleteSideFiles(OTM, replacedItems);
                d.followingSideFiles(moved, BTM, OTM, ownItems);
            }
            r = STORE::joined(r, g.end());
            UMAS::UNLOC("FBIS");
        }
        if (!r.stored)
            backToStored(kept);
        else
            d.beginKeeping(TM);
        UMAS::UNLOC("FDIA");
        report(r);
    }
    // No declaration holds the new number: it takes none of the side files left under it. Where the
    // record file holds a declaration of it all the same, nothing is removed and the renumbering is
    // refused: it would write over that declaration's side files.
    void moveToFree(const Kept& kept, const STORE::Found& free) {
        OTM = TM;
        const std::string damage = !free.damaged && opening.sound ? d.clearNumber(OTM) : std::string();
        STORE::Result r;
        if (!damage.empty())
            r.refusal = damage;
        else
            r = moveOrCopy();
        if (!r.stored)
            backToStored(kept);
        else
            d.beginKeeping(TM);
        report(r);
    }
    // The declaration moves to the new number with its continuation records (or, with YPOD, is
    // copied there with them), its side files following: one store, all or nothing.
    STORE::Result moveOrCopy() {
        const std::vector<int> ownItems = d.itemNumbers(BTM);
        STORE::Result r;
        bool moved = false;  // a stored version under the old number went
        UMAS::LOCK("FBIS");
        STORE::Group g(UMAS::PATH, STORE::declDoc(OTM), false);
        if (d.YPOD == 0) {
            const Shown shown;
            moved = deleteOld();
            shown.restore();
            r = storeUnderNew();
        } else {
            r = storeUnderNew();
            TM = BTM;
            d.DALLB(true, false, OTM);
            TM = OTM;
        }
        if (g.holds()) d.followingSideFiles(moved, BTM, OTM, ownItems);
        r = STORE::joined(r, g.end());
        UMAS::UNLOC("FBIS");
        return r;
    }

    Disf& d;
    Opening opening;
    std::vector<std::string> told;  // what the opening completed and put back, told at the end
    bool resetChange = true;
};

}  // namespace

void Disf::box1() {
    if (K == 6) proposeNumber();
    TM = UMAS::LEJU(numberText(SOB(DIA, GV, 1)), 10);
    if (UMAS::EVAL(TM) == 0 && K != 3) {
        if (K == 10) refusedStore(PLAT::gr("ΧΩΡΙΣ ΑΡΙΘΜΟ ΔΙΑΣΑΦΗΣΗΣ (ΘΕΣΗ 1)"));
        VV = 1;
        K = 1;
    }
    if (K == 1 || K == 3) return;
    if (K != 0 && K != 2) {
        // Only Enter and Down confirm a number. Any other key on a number that is not the one
        // confirmed does nothing: storing, deleting or printing would act on a number this
        // workstation has not claimed, under the stored declaration of another. F4 says why.
        if (TM != BTM) {
            if (K == 10) refusedStore(PLAT::gr("Ο ΑΡΙΘΜΟΣ ΤΗΣ ΘΕΣΗΣ 1 ΔΕΝ ΕΠΙΒΕΒΑΙΩΘΗΚΕ ΜΕ ENTER"));
            K = 1;
        }
        return;
    }
    if (TM == BTM) return;
    if (UMAS::ELDI(BTM, TM, "NUDI", 10)) {
        BOS(DIA, GV, 1, BTM);
        TM = BTM;
        VV = 1;
        K = 1;
        redraw();
        return;
    }
    // The number is this workstation's now. Each way on takes the declarations' lock as an opening
    // (a stopped store completed first) and puts back what a stopped workstation left of its work
    // on the number before anything else.
    bool resetChange = true;
    if (BOO) {
        SCR::CALLM(YPOD != 0 ? 76 : 59, true);
        if (PRNS::YES(38, 23)) {
            PLAT::con().gotoXY(1, 1);
            resetChange = Renumbering(*this).run();
        } else {
            openOther();
        }
        SCR::RECALL();
        redraw();
    } else {
        openOther();
    }
    BTM = TM;
    if (resetChange) CSM = CSUMAIN();
}

void Disf::proposeNumber() {
    if (!PLAT::fileExists(UMAS::PATH + "DAR.DAT")) {
        // An expected condition: said on row 24 until a key, and the proposal starts from 1.
        SCR::PRINT(3, 24, UMAS::LEJU(PLAT::gr("ΔΕΝ ΥΠΑΡΧΕΙ ΤΟ ΑΡΧΕΙΟ DAR.DAT - ΠΡΟΤΑΣΗ ΑΠΟ ΤΟ 1. ΠΑΤΗΣΤΕ ΕΝΑ ΠΛΗΚΤΡΟ"),
                                     HELP_TEXT_MAX));
        PLAT::con().refresh();
        PLAT::con().readKey();
    }
    std::vector<std::string> told;
    BOS(DIA, GV, 1, PROPOSENODIAS(told));
    redraw();
    message(told);
}

void Disf::openOther() {
    // The declaration left is dropped as it was opened, its side files too.
    EKEXTRA::KEEPING().restore({});
    std::vector<std::string> told = EKEXTRA::KEEPING().told();
    Opening opening;
    putBackStopped(opening, TM, told);
    const std::string notice = FERE(opening.sound);
    opening.release(told);
    beginKeeping(TM);
    if (!notice.empty()) told.push_back(notice);
    message(told);
}

void Disf::beginKeeping(const std::string& number) {
    const std::string n = EKEXTRA::SIDENUMBER(number);
    EKEXTRA::KEEPING().begin(n, STOREDSTATE(n));
}

std::string STOREDSTATE(const std::string& number) { return STORE::storedState(UMAS::PATH, number); }

void Disf::readToDelete() {
    // A damaged one is deleted all the same, as unread.
    if (!DISF_RUF(false)) unread();
}

void Disf::unread() {
    BUNREAD = true;
    BHM.clear();
    BPR = NO_CUSTOMER;
}

std::string Disf::FERE(bool sound) {
    const STORE::Found f = CHO();
    if (BOO) {
        // The side data kept in memory belong to the declaration that was in the form.
        UMAS::clearSideData();
        std::string damage;
        if (!DISF_RUF(true, &damage)) {
            // A damaged declaration is not opened: a new form comes up under its number. It still
            // counts as stored, with its date and customer unknown, so that F4 replaces it and F5
            // deletes it (its areas never reused, its entries looked for in every chain); else it
            // would stay in the index beside the new one and in its day's list for good.
            unread();
            CLLS();
            redraw();
            // The screen names what is damaged and where; the store checker gives the detail.
            return PLAT::gr("Η ΔΙΑΣΑΦΗΣΗ ΕΙΝΑΙ ΚΑΤΕΣΤΡΑΜΜΕΝΗ ΣΤΟ ΑΡΧΕΙΟ ") + STORE::DECL.M +
                   PLAT::gr(" (έλεγχος: dstchk)");
        }
        return "";
    }
    CLLS();
    redraw();
    // A list broken off at a bad link may hide the number: the new form is no proof that it is free.
    if (f.damaged)
        return PLAT::gr("ΤΟ ΑΡΧΕΙΟ ") + STORE::DECL.I + PLAT::gr(" ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - Η ΔΙΑΣΑΦΗΣΗ ΔΕΝ ΒΡΕΘΗΚΕ (έλεγχος: dstchk)");
    // A number no declaration holds starts with no side files: none left under it is inherited.
    return sound ? clearNumber(TM) : std::string();
}

void Disf::DALLB(bool KX1, bool KX2, const std::string& NTM) {
    const std::string S5 = numberText(TM), S6 = numberText(NTM);
    // Every item stored under the number, whatever box 16 of the form says: the items of sheets
    // past it (forms lowered since they were stored, or a replaced declaration that had more
    // forms) go with their number, and a later declaration of the number never inherits them.
    for (const auto& [key, pos] : STORE::itemsOf(UMAS::PATH, S5).items) {
        BM = key;
        BOB = true;
        XNB = pos;
        OOB = key;
        // a damaged item is deleted with its number, never copied
        const bool loaded = EKDO::RUFB(LL, false);
        if (KX2) EKDO::DELB();
        if (KX1 && loaded) {
            BM = UMAS::LEJU(S6 + key.substr(S5.size(), 4), 14);
            BOB = false;
            EKDO::XBOB(EXT);
            BOS(BIS, GB, 10, SOB(DIA, GV, 1));
            // A refusal refuses the whole group, told when it ends.
            EKDO::KATB();
        }
    }
}

std::vector<int> Disf::itemNumbers(const std::string& number) {
    std::vector<int> items{1};
    const std::string n = numberText(number);
    for (const auto& entry : STORE::itemsOf(UMAS::PATH, n).items) {
        const int item = uval(entry.first.substr(n.size() + 2, 2));
        if (item >= 2 && item <= 99 && std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    return items;
}

void Disf::followingSideFiles(bool moved, const std::string& from, const std::string& to, const std::vector<int>& items) {
    if (YPOD == 0 && moved) {
        renameSideFiles(from, to, items);
        // They stand under the new number as stored now.
        EKEXTRA::KEEPING().commit({});
    } else {
        if (YPOD != 0) FCOPY(from, to, items);
        // The declaration that stays under the old number keeps its side files as it was opened.
        EKEXTRA::KEEPING().restore({});
    }
}

// The side files of a declaration: each name of the one list (EKEXTRA::SIDEEXTS) for the goods
// items the declaration has, looked up one by one rather than listing a folder of tens of thousands
// of files for the number's names.
void Disf::renameSideFiles(const std::string& from, const std::string& to, const std::vector<int>& items) {
    for (const std::string& e : EKEXTRA::SIDEEXTS(items))
        PLAT::renameExisting(EKEXTRA::SIDENAME(from, e), EKEXTRA::SIDENAME(to, e));
}

void Disf::FCOPY(const std::string& SOUR, const std::string& DEST, const std::vector<int>& items) {
    if (EKEXTRA::SIDENUMBER(SOUR).empty() || EKEXTRA::SIDENUMBER(DEST).empty()) return;
    for (const std::string& e : EKEXTRA::SIDEEXTS(items)) {
        auto bytes = PLAT::readWhole(EKEXTRA::SIDENAME(SOUR, e));
        if (!bytes) continue;
        // The extension as the disk spells it, at most 4 characters.
        const std::string path = PLAT::resolve(EKEXTRA::SIDENAME(SOUR, e));
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const size_t dot = name.find('.');
        if (dot == std::string::npos) continue;
        PLAT::writeWholeAtomic(EKEXTRA::SIDENAME(DEST, name.substr(dot, 4)), *bytes);
    }
}

void Disf::deleteSideFiles(const std::string& number, const std::vector<int>& items) {
    EKEXTRA::REMOVESIDE(number, EKEXTRA::SIDEEXTS(items));
}

std::string Disf::clearNumber(const std::string& number) {
    // Only the names the folder can hold for the number are looked at.
    const std::vector<std::string> left = EKEXTRA::SIDEFILESOF(number);
    if (left.empty()) return "";
    // The index holds no entry for the number; the record file must agree before anything goes.
    // Where it holds a declaration of the number all the same (an index restored from an older
    // copy, an entry zeroed), its side files may be these: they are kept and the damage told.
    // Keeping a leftover is always better than deleting a stored declaration's side file.
    if (STORE::unindexedRecord(UMAS::PATH, number).found)
        return PLAT::gr("ΤΟ ΑΡΧΕΙΟ ") + STORE::DECL.I + PLAT::gr(" ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - Η ΔΙΑΣΑΦΗΣΗ ΕΙΝΑΙ ΣΤΟ ") +
               STORE::DECL.M + " (dstchk)";
    // A continuation item may be stored under a number no declaration holds (stored from its sheet,
    // the declaration then left unstored): its side files are its own, not leftovers. The items'
    // index says which items are stored, read only when a file of a continuation item is there; a
    // list that cannot be read soundly keeps every file, and the damage is told.
    const size_t numberLen = EKEXTRA::SIDENUMBER(number).size();
    auto itemOf = [numberLen](const std::string& name) {
        std::string ext = name.substr(numberLen);
        for (char& c : ext)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return EKEXTRA::ITEMOFEXT(ext);
    };
    std::vector<int> stored;
    if (std::any_of(left.begin(), left.end(), [&](const std::string& name) { return itemOf(name) >= 1; })) {
        const std::string n = numberText(number);
        const STORE::Items items = STORE::itemsOf(UMAS::PATH, n);
        if (items.damaged)
            return PLAT::gr("ΤΟ ΑΡΧΕΙΟ ") + STORE::SHEET.I + PLAT::gr(" ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΤΑ ΑΡΧΕΙΑ ΤΩΝ ΕΙΔΩΝ ΦΥΛΑΧΤΗΚΑΝ (dstchk)");
        for (const auto& entry : items.items) stored.push_back(uval(entry.first.substr(n.size() + 2, 2)));
    }
    for (const std::string& name : left) {
        const int item = itemOf(name);
        if (item >= 1 && std::find(stored.begin(), stored.end(), item) != stored.end()) continue;
        PLAT::removeFile(UMAS::PATH + name);
    }
    return "";
}

}  // namespace EK0
