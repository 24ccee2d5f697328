// Printing an invoice copy by copy on its series' printer, each copy of a signing series first given
// its fiscal mark (a new signature, a signature fetched again, or the mark of a faulty device),
// the mark stored at once.
#include <algorithm>
#include <optional>

#include "common/journals.h"
#include "common/umas.h"
#include "config/params.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/scr.h"

namespace TIM {

namespace {

using UMAS::padTo;

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The two lines of mask 42 until Esc.
void notice(const char* l22, const char* l23) {
    APODI::MESSAGE42(padTo(PLAT::gr(l22), 36), padTo(PLAT::gr(l23), 36));
}

// Copies FROM to TO of a signing series were not printed (the mark of copy FROM could not be had
// or kept): the clerk is told which, and that a reprint prints them, the printed ones again with
// their own marks.
void notPrinted(int from, int to) {
    const bool one = from == to;
    const std::string which = one ? std::to_string(from) : std::to_string(from) + "-" + std::to_string(to);
    const std::string l22 = PLAT::gr(one ? " ΔΕΝ ΤΥΠΩΘΗΚΕ ΤΟ ΑΝΤΙΓΡΑΦΟ " : " ΔΕΝ ΤΥΠΩΘΗΚΑΝ ΤΑ ΑΝΤΙΓΡΑΦΑ ") + which + ".";
    const std::string l23 = PLAT::gr(one ? "Το τυπώνει η επανεκτύπωση. ESC" : "Τα τυπώνει η επανεκτύπωση. ESC");
    APODI::MESSAGE42(padTo(l22, 36), padTo(l23, 36));
}

GENPARS LOADPARAST(int KIND) {
    GENPARS g;
    g.ID = int32_t(TIM0::ROUND(UMAS::EVAL(TIM0::TM)));
    g.SEIRA = TIM0::SEIRA;
    g.PNUM = g.ID;
    g.PKIND = KIND == 1 ? "A" + PLAT::gr("ΤΠΥ") : PLAT::gr("ΤΠΥ");
    const std::string& H = TIM0::HM;
    g.DATE = H.size() >= 6 ? UMAS::S2DATE(H.substr(0, 2) + "/" + H.substr(2, 2) + "/" + H.substr(4, 2)) : 0;
    return g;
}

// The progress box (mask 86): three rows of 52 columns from column 15.
struct Progress {
    bool shown = false, kept = false;
    void open() {
        // The message bar and the key legend as they stand: the line of a parameter file missing
        // at the print goes there, at the cursor, and the rows come back when the box closes.
        int before = SCR::STACKPOINTER();
        SCR::SAVE(1, 23, PLAT::SCREEN_W, PLAT::SCREEN_H);
        kept = SCR::STACKPOINTER() != before;
        PLAT::con().gotoXY(1, 23);
        before = SCR::STACKPOINTER();
        SCR::CALLM(86, true);
        shown = SCR::STACKPOINTER() != before;
        row(11, PLAT::gr("Εκδοση παραστατικού"));
        row(12, "");
        row(13, "");
    }
    void row(int y, const std::string& cp737) {
        SCR::PRINT(15, y, UMAS::CENTE(cp737, 52));
        PLAT::con().refresh();
    }
    void close() {
        if (shown) SCR::RECALL();
        if (kept) SCR::RECALL();
        shown = kept = false;
    }
};

// Cancellation number N was printed or sent for signing, and the document could not be stored with
// it: the number is never given again, and the clerk is told of the gap.
void gapNotice(int32_t n) {
    APODI::MESSAGE42(padTo(PLAT::gr(" ΑΚΥΡΩΤΙΚΟ ") + std::to_string(n) + PLAT::gr(" ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ."), 36),
                     padTo(PLAT::gr("Ο αριθμός μένει κενός. Πατήστε ESC"), 36));
}

// A box of two rows of 53 columns (mask 129): the document named on row 22, the question or the
// notice on row 23. ASK: the answer (Ν/Ο) at the end of row 23; else until Esc.
bool box129(const std::string& line22, const std::string& line23, bool ask) {
    const int before = SCR::STACKPOINTER();
    SCR::CALLM(129, true);
    const bool shown = SCR::STACKPOINTER() != before;
    SCR::PRINT(3, 22, padTo(line22, 53));
    SCR::PRINT(3, 23, padTo(line23, 53));
    bool yes = false;
    if (ask) {
        yes = PRNS::YES(3 + int(line23.size()) + 1, 23);
    } else {
        PLAT::Console& c = PLAT::con();
        c.refresh();
        while (c.readKey().ch != 27) continue;
    }
    if (shown) SCR::RECALL();
    return yes;
}

// A record of the document still waits for the device's answer (or for its store): nothing of the
// document is printed meanwhile, so that no copy is signed twice and no cancellation made twice.
void tellWaiting(const SIGNINTENT& in) {
    box129(PLAT::gr(" ΕΚΚΡΕΜΕΙ Η ΣΗΜΑΝΣΗ: ") + in.DOC(), PLAT::gr(" ΔΕΝ ΓΙΝΕΤΑΙ ΕΚΤΥΠΩΣΗ ΤΟΥ ΠΑΡΑΣΤΑΤΙΚΟΥ. Πατήστε ESC."),
           false);
}

// With the device declared broken, the clerk may give up a signature the device took and never
// answered: the copy is then printed without the device, the cancellation takes another number.
bool askGiveUp(const SIGNINTENT& in) {
    return box129(PLAT::gr(" ΕΚΚΡΕΜΕΙ Η ΣΗΜΑΝΣΗ: ") + in.DOC(),
                  PLAT::gr(in.COPY == 0 ? " Εγκατάλειψη; ο αριθμός μένει κενός (Ν/Ο);"
                                        : " Εγκατάλειψη; τυπώνεται χωρίς σήμανση (Ν/Ο);"),
                  true);
}

const char* const PORTS[7] = {"", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "USB"};

}  // namespace

bool TIMOS::SETTLEPRINT(int KIND, int32_t& reserved) {
    // What a print left on its way (this workstation's own, or a gone workstation's) is completed
    // first, and told: this very document may be the one, which is then taken again from its file.
    SIGNINTENT self;
    self.TYPOS = TYPOSPARAST;
    self.SEIRA = TIM0::SEIRA;
    self.Z = int32_t(TIM0::ROUND(UMAS::EVAL(TIM0::TM)));
    const bool broken = FORMIX::FORMIXBAD == 1;
    const INTENTS done = COMPLETEINTENTS(KIND == 1 ? &self : nullptr, [&](const SIGNINTENT& in) {
        return broken && APODI::BOO && in.SAMEDOC(self.TYPOS, self.SEIRA, self.Z) && askGiveUp(in);
    });
    reserved = done.RESERVED;
    bool completed = false;
    for (const SIGNINTENT& d : done.DOCS) completed = completed || d.SAMEDOC(self.TYPOS, self.SEIRA, self.Z);
    done.tell();
    if (APODI::BOO && (completed || STALE())) {
        RELOAD();
        DRAWFORM(*this);
        if (!completed) {
            // Changed since this form read it (on another workstation): nothing is printed, signed
            // or numbered from the old form.
            APODI::NOTICE42(" ΑΛΛΑΞΕ ΣΕ ΑΛΛΟ ΣΤΑΘΜΟ ΕΡΓΑΣΙΑΣ.", "Ξαναδιαβάστηκε. Πατήστε ESC.");
            return false;
        }
        if (!APODI::BOO) return false;
    }
    // A record of this document still waiting, on any workstation: nothing of it is printed.
    if (APODI::BOO) {
        // (The number kept for this very cancellation, which never went out, waits for nothing.)
        for (const SIGNINTENT& w : WAITINGFOR(self.TYPOS, self.SEIRA, self.Z))
            if (!(w.COPY == 0 && w.AKNUM == reserved && reserved != 0)) {
                tellWaiting(w);
                return false;
            }
    }
    return true;
}

bool TIMOS::SIGNCOPY(int KIND, int n, const GENPARS& G, const PARAMS::RECSEIRES& SR, FORMIX::EAFDSSREC& DRV,
                     PrintState& st, const std::function<void(int, const std::string&)>& row) {
    // The mark of this copy.
    int32_t mark = KIND == 1 ? AKPAIP : PAIPS[size_t(n)];
    if (mark == 0 && FORMIX::FORMIXBAD == 1) mark = -1;
    // Keeps the copy's mark in the document and stores it. A refused store (a file of the store
    // gone or damaged since the document was stored) prints nothing and gives the document back as
    // stored, so that it can be printed again once the file is back.
    auto update = [&] {
        row(12, PLAT::gr("Καταχώρηση σήμανσης στο παρ/κό"));
        int32_t* held = KIND == 1 ? &AKPAIP : &PAIPS[size_t(n)];
        const int32_t before = *held;
        *held = DRV.AATOTAL;
        if (!KTT(false, false) && ALLA()) {
            *held = before;
            return false;
        }
        return true;
    };
    std::string device;
    int16_t rc = 0;
    st.keep = false;
    if (mark < 0) {
        row(11, PLAT::gr("Σήμανση ΧΩΡΙΣ ΕΑΦΔΣΣ"));
        DRV.AATOTAL = mark;
        if (!update())
            rc = -1;
        else if (KIND == 1)
            CLEARINTENT();
    } else if (mark == 0 && !ASKCUSTOMER()) {
        // The new mark would be stored with the form's customer, which the store refuses (KTT):
        // the signature is not asked for.
        rc = -1;
    } else if (mark == 0) {
        row(11, PLAT::gr("Αίτηση σήμανσης στην ΕΑΦΔΣΣ"));
        const bool outBefore = st.out;
        st.out = true;
        // The copy (or the cancellation) and the request's id are recorded before the request is
        // written, its counter as soon as the reply is read.
        SIGNINTENT in;
        in.TYPOS = TYPOSPARAST;
        in.SEIRA = TIM0::SEIRA;
        in.Z = G.ID;
        in.COPY = uint8_t(KIND == 1 ? 0 : n);
        in.SIGNING = true;
        in.AKNUM = KIND == 1 ? AKNUM : 0;
        FORMIX::SIGNHOOKS hooks;
        hooks.ctx = &in;
        hooks.SENDING = [](void* c, const std::string& id) {
            SIGNINTENT& i = *static_cast<SIGNINTENT*>(c);
            i.GUID = id;
            i.AATOTAL = 0;
            WRITEINTENT(i);
        };
        hooks.ANSWERED = [](void* c, const std::string& id, int32_t total) {
            SIGNINTENT& i = *static_cast<SIGNINTENT*>(c);
            i.GUID = id;
            i.AATOTAL = total;
            WRITEINTENT(i);
        };
        hooks.NAMED = [](void*) { return NAMEDREQUESTS(); };
        const std::string fname = FORMIX::GETGUID(FORMIX::FMAPPID) + ".tmp";
        EKTY(KIND, SR, fname, PRNS::PRNNONE, PRNS::TABNONE, FORMIX::EAFDSSREC{});
        FORMIX::FORMIXSN.clear();
        rc = FORMIX::GETSIGNATURE(fname, UMAS::DATE2S(G.DATE), G.PKIND, UMAS::LEJU(G.SEIRA, 3), G.PNUM,
                                  FORMIX::FMAPPID, KIND, G.ID, SIGNTIMEOUT, DRV.AASERVER, DRV.CODESERVER,
                                  DRV.CODEDEV, device, DRV.DATES, DRV.TIMES, DRV.AADAY, DRV.AATOTAL, DRV.AAZ,
                                  DRV.SIG, DRV.SIGPRN, &hooks);
        if (rc == 0) {
            FORMIX::FORMIXSN = UMAS::cut(device, 15);
            if (!update()) {
                rc = -1;
                st.keep = true;
            } else {
                CLEARINTENT();
            }
        } else if (rc == FORMIX::R_NOREPLYYET) {
            // The server took it and has not answered (the time limit, or Esc): its signature is
            // the record's, taken by its completion.
            st.keep = true;
        } else if (rc > 0 || rc == FORMIX::R_NOTTAKEN || rc == FORMIX::R_NOPATH || rc == FORMIX::R_NODOC ||
                   rc == FORMIX::R_NOSEND) {
            // Refused by the server, withdrawn or never sent: the device signed nothing.
            st.out = outBefore;
        }
    } else {
        row(11, PLAT::gr("Αναζήτηση σήμανσης στην ΕΑΦΔΣΣ"));
        st.out = true;
        FORMIX::FORMIXSN.clear();
        rc = FORMIX::GETOLDSIGNATURE(mark, FORMIX::FMAPPID, KIND, G.ID, SIGNTIMEOUT, DRV.AASERVER, DRV.CODESERVER,
                                     DRV.CODEDEV, device, DRV.DATES, DRV.TIMES, DRV.AADAY, DRV.AAZ, DRV.SIG,
                                     DRV.SIGPRN);
        DRV.AATOTAL = mark;
        if (rc == 0) FORMIX::FORMIXSN = UMAS::cut(device, 15);
    }
    return rc == 0;
}

bool TIMOS::PRINTPARAST(int KIND) {
    int32_t reserved = 0;
    if (!SETTLEPRINT(KIND, reserved)) return false;
    // Row 1 of the rate table as the store fills it (a document just stored is unchanged by it).
    TIM0::FILLROW1();
    const bool signedDoc = PAIPS[1] != 0;
    if (KIND == 0 && signedDoc && ALLA()) {
        notice("ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ", "  ΕΓΙΝΑΝ ΑΛΛΑΓΕΣ!  Πατήστε ESC  ");
        return false;
    }
    // Only a stored document with its customer is printed (and signed).
    if (!APODI::BOO || APODI::PR == 65000 || blank(APODI::EA) || (!signedDoc && ALLA())) {
        notice(" ΤΟ ΠΑΡΑΣΤΑΤΙΚΟ ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ.", "Καταχωρήστε το πρώτα. Πατήστε ESC.");
        return false;
    }

    const int before = SCR::STACKPOINTER();
    SCR::CALLM(55, true);
    const bool asked = SCR::STACKPOINTER() != before;
    auto restore = [&] {
        if (asked) SCR::RECALL();
    };
    const char* q = nullptr;
    if (KIND == 1)
        q = AKPAIP != 0 || R0.AKNUM != 0 ? " ΝΑ ΞΑΝΑΤΥΠΩΘΕΙ ΤΟ ΑΚΥΡΩΤΙΚΟ (Ν/Ο);"
            : TYPOSPARAST == 2           ? "ΝΑ ΤΥΠΩΘΕΙ ΑΚΥΡΩΤΙΚΟ ΠΙΣ.ΤΙΜ (Ν/Ο);"
                                         : " ΝΑ ΕΚΤΥΠΩΘΕΙ ΑΚΥΡΩΤΙΚΟ ΤΠΥ (Ν/Ο); ";
    else if (signedDoc)
        q = "    ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ  ";
    if (q) SCR::PRINT(2, 23, padTo(PLAT::gr(q), 42));
    if (!PRNS::YES(37, 23)) {
        restore();
        return false;
    }
    const GENPARS G = LOADPARAST(KIND);

    // The document's series.
    PARAMS::RECSEIRES SR;
    bool found = false;
    UMAS::LOCK("FPAR");
    auto img = PLAT::readWhole(UMAS::PATH + SERIESFILE());
    UMAS::UNLOC("FPAR");
    if (img && img->size() >= PARAMS::SEIRES_SIZE) {
        const PARAMS::SEIRESTABLE t = PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(img->data()));
        if (TIM0::SEIRA.empty()) {
            SR = t[0];
            found = true;
        } else {
            for (int i = 1; i < PARAMS::SEIRES_SLOTS; ++i)
                if (t[size_t(i)].SEIRA == TIM0::SEIRA) {
                    SR = t[size_t(i)];
                    found = true;
                }
        }
    }
    if (!found) {
        notice(" ΑΓΝΩΣΤΗ ΣΕΙΡΑ ΤΙΜΟΛΟΓΙΩΝ.", "ΔΕΝ ΓΙΝΕΤΑΙ ΕΚΤΥΠΩΣΗ. Πατήστε ESC.");
        restore();
        return false;
    }
    if (SR.PORTA < 1 || SR.PORTA > 6) {
        notice(" ΑΓΝΩΣΤΗ ΘΥΡΑ ΕΚΤΥΠΩΣΗΣ ΣΕΙΡΑΣ.", "ΔΕΝ ΓΙΝΕΤΑΙ ΕΚΤΥΠΩΣΗ. Πατήστε ESC.");
        restore();
        return false;
    }
    const bool signing = SR.FORMIX == 1;
    if (signing) {
        if (KIND == 0 && !signedDoc && G.ID != SR.AA) {
            notice("  ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΓΙΝΕΙ ΕΚΤΥΠΩΣΗ  ", "ΛΑΘΟΣ ΑΡΙΘ.ΤΙΜ/ΓΙΟΥ! Πατήστε ESC");
            restore();
            return false;
        }
        if (FORMIX::FORMIXBAD == 1) {
            const int b2 = SCR::STACKPOINTER();
            SCR::CALLM(42, true);
            const bool shown = SCR::STACKPOINTER() != b2;
            SCR::PRINT(3, 22, padTo(PLAT::gr("      Δηλώσατε Βλάβη ΕΑΦΔΣΣ.     "), 36));
            SCR::PRINT(2, 23, padTo(PLAT::gr("Να εκτυπωθεί χωρίς Σήμανση (Ν/Ο);"), 37));
            const bool yes = PRNS::YES(35, 23);
            if (shown) SCR::RECALL();
            if (!yes) {
                restore();
                return false;
            }
        }
        SCR::PRINT(2, 23, padTo(PLAT::gr("    Το παραστατικό εκτυπώνεται ... "), 42));
    }

    // The store that keeps what this print gives out (a copy's first mark, the cancellation's number
    // or mark) is judged before anything is signed or printed: refused, nothing goes out. A
    // cancellation that takes its number here is judged once, as the number is taken.
    const bool takes = KIND == 1 && R0.AKNUM == 0 && reserved == 0;
    if (!takes && !STOREFIRST(KIND, SR)) {
        restore();
        return false;
    }

    // A first cancellation takes its number here, once the clerk has said yes and before anything
    // carries it. st.out tells whether the number has gone out since (printed, or sent for signing).
    PrintState st;
    if (KIND == 1 && R0.AKNUM == 0) {
        // Recorded before it goes anywhere, from before it is taken: a stop from here on never
        // loses it silently. Under "FTIM" no other workstation takes a number meanwhile, so the
        // number about to be taken is the one after the last kept.
        SIGNINTENT in;
        in.TYPOS = TYPOSPARAST;
        in.SEIRA = TIM0::SEIRA;
        in.Z = G.ID;
        in.COPY = 0;
        in.SIGNING = signing;
        // A number this workstation took for this very document and never sent out is its again.
        if (reserved != 0) {
            st.taken = reserved;
        } else {
            // This workstation's own lock first, then "FTIM": the order a completer of its records
            // (which takes "FTIM" to store them) takes them in.
            HOLDINTENTS();
            UMAS::LOCK("FTIM");
            in.AKNUM = AKAR() + 1;
            in.TAKING = true;
            WRITEINTENT(in);
            st.taken = TAKEAKNUM();
            UMAS::UNLOC("FTIM");
        }
        if (st.taken == 0) {
            CLEARINTENT();
            restore();
            return false;
        }
        AKNUM = st.taken;
        in.AKNUM = st.taken;
        in.TAKING = false;
        WRITEINTENT(in);
    }

    Progress box;
    box.open();
    PRNS::PRNM P = nullptr;
    PRNS::TABM T = nullptr;
    PRNS::SET_PETIMOL(SR.EMUL, P, T);
    const std::string port = PORTS[SR.PORTA];
    // A signing series has a mark for four copies.
    int copies = SR.POLAP == 0 ? 1 : SR.POLAP;
    if (signing && copies > 4) copies = 4;
    auto stop = [&](int from) {
        box.close();
        restore();
        // A stop among the copies (Esc during the wait, a failed request or store) leaves the copies
        // before it printed and signed.
        if (from > 1 && from <= copies) notPrinted(from, copies);
        if (st.keep) {
            // Completed from the record (kept, with this workstation's lock): the mark or the number
            // is stored then, by this workstation's next print or opening.
            AKNUM = R0.AKNUM;
            AKPAIP = R0.AKPAIP;
            LETINTENT();
        } else {
            DROPAKNUM(st.taken, st.out);
            CLEARINTENT();
        }
        return false;
    };

    for (int n = 1; n <= copies; ++n) {
        box.row(13, PLAT::gr("Αντίγραφο Νο") + UMAS::RIJU(std::to_string(n), 2));
        FORMIX::EAFDSSREC DRV;
        DRV.CP = PLAT::gr(n == 1 ? "ΠΡΩΤΟΤΥΠΟ" : "ΑΝΤΙΓΡΑΦΟ");
        FORMIX::ESCPRESSED = false;
        if (signing && !SIGNCOPY(KIND, n, G, SR, DRV, st, [&](int y, const std::string& t) { box.row(y, t); }))
            return stop(n);
        st.out = true;
        EKTY(KIND, SR, port, P, T, DRV);
        // Esc pressed while the copy's signature was on its way: the device signed it all the same,
        // so the copy is stored with its mark and printed, and the print stops after it.
        if (FORMIX::ESCPRESSED && n < copies) {
            st.keep = false;
            return stop(n + 1);
        }
    }
    box.close();
    restore();
    return true;
}

void TIMOS::DROPAKNUM(int32_t taken, bool out) {
    if (taken == 0 || R0.AKNUM == taken) return;
    AKNUM = R0.AKNUM;
    AKPAIP = R0.AKPAIP;
    // Gone out, a gap; else given back while no later number was taken, otherwise a gap too. Told.
    if (out || !NUMBERBACK(taken)) gapNotice(taken);
}

}  // namespace TIM
