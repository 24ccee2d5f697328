// The invoice editor's document procedures: new document, change test, find, load, store, delete.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/journals.h"
#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "invoicing/apodi.h"
#include "invoicing/docfiles.h"
#include "invoicing/tim.h"
#include "invoicing/unposted.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "print/prns.h"
#include "screen/scr.h"

namespace TIM {

namespace {

constexpr uint16_t NONE = 65000;
constexpr int32_t INDEX_ENTRIES = 100000;

std::string pad(const std::string& s, size_t n) {
    std::string r = s.substr(0, std::min(s.size(), n));
    r.resize(n, ' ');
    return r;
}
using UMAS::cut;

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

uint16_t rateOf(const std::string& t) {
    int32_t v = UMAS::S2LO(t);
    return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

std::string rateText(uint16_t v) { return v == 0 ? std::string() : std::to_string(v); }

const char* const NOSTORE = "ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ. Πατήστε ESC.";
const char* const NODELETE = "ΔΕΝ ΓΙΝΕΤΑΙ ΔΙΑΓΡΑΦΗ. Πατήστε ESC.";
// The document was stored (signed, cancelled or deleted) on another workstation since the form read it.
const char* const STALELINE = " ΑΛΛΑΞΕ ΣΕ ΑΛΛΟ ΣΤΑΘΜΟ ΕΡΓΑΣΙΑΣ.";

DOCFILES::KIND kindOf(const TIM::TIMOS& t) {
    return t.TYPOSPARAST == 2 ? DOCFILES::KIND::CREDITS : DOCFILES::KIND::INVOICES;
}

// The first file of the kind's store that keeps a store from writing. Missing: the record file,
// the series' index, the free-record stack, the record counter, the series file, the day and
// customer chains, the customer file. Damaged: the record file not a whole number of records, the
// index not at its size, the stack with its count outside the file or its top outside the record
// file, the counter empty, the series file short, the day and customer chains the document is
// about to join, the customer file without the customers posted to. The files a store creates
// when missing ("DAPANES.TXT") are not among them.
// The chain files are read once here, and the store links through them (CHAINFILE).
JOURNALS::FILEFAULT storeFault(const TIM::TIMOS& t, int32_t day, uint16_t cust, uint16_t oldCust, APODI::CHAINFILE& days,
                            APODI::CHAINFILE& custs) {
    if (auto f = APODI::FILESFAULT({t.RECFILE(), t.INDEXFILE(), t.STACKFILE(), "HDT.DAT", t.SERIESFILE(),
                                    t.DAYCHAIN() + ".DAT", t.PECHAIN() + ".DAT"},
                                   cust, oldCust))
        return f;
    // A file of the kind shorter than the last store left it lost documents or numbers.
    if (auto f = DOCFILES::CUTFAULT(kindOf(t))) return f;
    const int64_t size = PLAT::fileSize(UMAS::PATH + t.RECFILE());
    if (size % int64_t(TIM0::RTIM::SIZE) != 0) return APODI::DAMAGED(t.RECFILE());
    const int64_t records = size / int64_t(TIM0::RTIM::SIZE);
    // An index naming a record past the end of the record file: the record file that lost documents
    // (the chains and the stack that name them past its end are not the damaged files), or the
    // index whose entries no store wrote.
    if (auto f = DOCFILES::PASTEND(kindOf(t))) return f;
    if (PLAT::fileSize(UMAS::PATH + t.INDEXFILE()) != int64_t(INDEX_ENTRIES) * 2) return APODI::DAMAGED(t.INDEXFILE());
    // The stack of freed records and the count of records made, as the company choice judges them.
    if (auto f = DOCFILES::COUNTFAULT(kindOf(t))) return f;
    if (PLAT::fileSize(UMAS::PATH + t.SERIESFILE()) < int64_t(PARAMS::SEIRES_SIZE)) return APODI::DAMAGED(t.SERIESFILE());
    return APODI::CHAINSFAULT(days, day, custs, cust, records);
}

std::string today() {
    PLAT::DateTime d = PLAT::now();
    return UMAS::LZ(std::to_string(d.day), 2) + UMAS::LZ(std::to_string(d.month), 2) +
           UMAS::LZ(std::to_string(d.year % 100), 2);
}

}  // namespace

// ---- Names of the kind's files ------------------------------------------------------------------------

std::string TIMOS::RECFILE() const { return TYPOSPARAST == 2 ? "SM.DAT" : "TM.DAT"; }
std::string TIMOS::INDEXFILE() const {
    std::string base = TYPOSPARAST == 2 ? "SI" : "TI";
    return FSEIR.empty() ? base + ".DAT" : base + "_" + FSEIR + ".DAT";
}
std::string TIMOS::STACKFILE() const { return TYPOSPARAST == 2 ? "SD.DAT" : "TD.DAT"; }
std::string TIMOS::DAYCHAIN() const { return TYPOSPARAST == 2 ? "SH" : "TH"; }
std::string TIMOS::PECHAIN() const { return TYPOSPARAST == 2 ? "SPE" : "TPE"; }
std::string TIMOS::SERIESFILE() const { return PARAMS::SEIRES_FILE(TYPOSPARAST == 2 ? 1 : 0) + ".DAT"; }

void TIMOS::SETSEIRA(const std::string& code) {
    size_t a = code.find_first_not_of(' ');
    TIM0::SEIRA = a == std::string::npos ? "" : code.substr(a, code.find_last_not_of(' ') - a + 1);
    FSEIR = PARAMS::SEIRES_SUFFIX(TIM0::SEIRA);
}

// ---- The document in memory ---------------------------------------------------------------------------

void TIMOS::CLLS() {
    using namespace TIM0;
    XR.fill(0);
    DX.fill(0);
    FX.fill(0);
    for (auto& t : NO) t.clear();
    // The captions of lines 14 to 17 start as item headings 14 to 17; a heading that begins with
    // "_" makes its line taxed from the start.
    for (size_t i = 13; i <= 16; ++i) AI[i] = UMAS::cut(PARAMS::PARTIM1[i + 1], 23);
    for (auto& t : DP) t.clear();
    for (auto& t : FA) t.clear();
    for (auto& t : DS) t.clear();
    for (auto& t : FF) t.clear();
    KD.clear();
    APODI::PR = NONE;
    APODI::EA.clear();
    APODI::ON.clear();
    APODI::DI.clear();
    APODI::PO.clear();
    APODI::AF.clear();
    APODI::TH1.clear();
    APODI::EG.clear();
    APODI::EF.clear();
    HM = today();
    EUROYEAR = YEAROF(HM);
    // The statement of professional expenses carries the document's own number (stored into
    // "DAPANES.TXT" as the highest one used); Tab on row 8 proposes the next after that file instead.
    NO[8] = TM;
    FA[1] = FA1DEFAULT();
    FF[1] = FP;
    PAIPS.fill(0);
    AKNUM = 0;
    AKPAIP = 0;
    PARAMS::DEP[12] = std::string(40, '.');
    PARAMS::DEP[13] = std::string(40, '.');
    SU = 0;
    APODI::BOO = false;
    APODI::XN = NONE;
    TIM0::ROW1OWN(false);
    // The reference of the change test is the empty document: a new document counts as changed
    // only once something is filled in.
    R0 = TIM0::RTIM{};
    R0 = IMAGE();
}

void TIMOS::SPAC() {
    using namespace TIM0;
    TM = pad(TM, 6);
    HM = pad(HM, 6);
    KD = pad(KD, 10);
    for (int i = 1; i <= 11; ++i) NO[size_t(i)] = pad(NO[size_t(i)], 9);
    for (int i = 13; i <= 16; ++i) AI[size_t(i)] = pad(AI[size_t(i)], 23);
    APODI::EA = pad(APODI::EA, 30);
    APODI::ON = pad(APODI::ON, 40);
    APODI::DI = pad(APODI::DI, 40);
    APODI::PO = pad(APODI::PO, 20);
    APODI::AF = pad(APODI::AF, 10);
    APODI::TH1 = pad(APODI::TH1, 13);
}

double TIMOS::EXEIFPA(int K) {
    if (K < 1 || K > 18 || !TIM0::LINEVAT(K, TIM0::AI)) return 0;
    return TIM0::VATOF(UMAS::EVAL(TIM0::FF[1]), TIM0::XR[size_t(K)]);
}

void TIMOS::BOX() {
    SPAC();
    double su = 0;
    for (int K = 1; K <= 18; ++K) su += TIM0::XR[size_t(K)] + EXEIFPA(K);
    TIM0::SU = su;
}

TIM0::RTIM TIMOS::IMAGE() const {
    using namespace TIM0;
    RTIM r = R0;  // FILLER is carried
    const bool euro = EURODOC(HM);
    r.SEIRA = cut(SEIRA, 2);
    r.TM = pad(TM, 6);
    r.HM = pad(HM, 6);
    r.KD = pad(KD, 10);
    r.PR = APODI::PR;
    r.EA = pad(APODI::EA, 30);
    r.ON = pad(APODI::ON, 40).substr(0, 30);
    r.PO = pad(APODI::PO, 20);
    r.DI = pad(APODI::DI, 40).substr(0, 30);
    r.AF = pad(APODI::AF, 10);
    r.TH1 = pad(APODI::TH1, 13);
    for (int i = 1; i <= 19; ++i) r.XR[size_t(i)] = STORED(XR[size_t(i)], euro);
    for (int i = 1; i <= 14; ++i) r.DX[size_t(i)] = STORED(DX[size_t(i)], euro);
    for (int i = 1; i <= 8; ++i) r.FX[size_t(i)] = STORED(FX[size_t(i)], euro);
    for (int i = 1; i <= 11; ++i) r.NO[size_t(i)] = pad(NO[size_t(i)], 9);
    r.NO[12] = cut(NO[12], 9);
    for (int i = 13; i <= 16; ++i) r.AI[size_t(i)] = pad(AI[size_t(i)], 23);
    for (int i = 1; i <= 2; ++i) r.DP[size_t(i)] = cut(DP[size_t(i)], 41);
    for (int i = 1; i <= 3; ++i) r.FA[size_t(i)] = cut(FA[size_t(i)], 13);
    for (int i = 1; i <= 22; ++i) r.DS[size_t(i)] = cut(DS[size_t(i)], 40);
    for (int i = 1; i <= 8; ++i) r.FF[size_t(i)] = rateOf(FF[size_t(i)]);
    r.PAIPS = PAIPS;
    r.AKNUM = AKNUM;
    r.AKPAIP = AKPAIP;
    return r;
}

void TIMOS::REC0() {
    SPAC();
    R0 = IMAGE();
}

void TIMOS::FROMREC(const TIM0::RTIM& r) {
    using namespace TIM0;
    const bool euro = EURODOC(r.HM);
    SEIRA = r.SEIRA;
    TM = r.TM;
    HM = r.HM;
    KD = r.KD;
    APODI::PR = r.PR;
    APODI::EA = r.EA;
    APODI::ON = r.ON;
    APODI::PO = r.PO;
    APODI::DI = r.DI;
    APODI::AF = r.AF;
    APODI::TH1 = r.TH1;
    for (int i = 1; i <= 19; ++i) XR[size_t(i)] = LOADED(r.XR[size_t(i)], euro);
    for (int i = 1; i <= 14; ++i) DX[size_t(i)] = LOADED(r.DX[size_t(i)], euro);
    for (int i = 1; i <= 8; ++i) FX[size_t(i)] = LOADED(r.FX[size_t(i)], euro);
    NO = r.NO;
    AI = r.AI;
    DP = r.DP;
    FA = r.FA;
    DS = r.DS;
    for (int i = 1; i <= 8; ++i) FF[size_t(i)] = rateText(r.FF[size_t(i)]);
    PAIPS = r.PAIPS;
    AKNUM = r.AKNUM;
    AKPAIP = r.AKPAIP;
    EUROYEAR = YEAROF(HM);
}

namespace {

// The change test of a document image C against the stored image O.
bool differs(const TIM0::RTIM& c, const TIM0::RTIM& o) {
    if (c.HM != o.HM || c.KD != o.KD || c.PR != o.PR || c.EA != o.EA) return true;
    if (c.XR != o.XR || c.DX != o.DX) return true;
    for (int i = 1; i <= 8; ++i)
        if (i != 5 && c.FX[size_t(i)] != o.FX[size_t(i)]) return true;
    if (c.NO != o.NO || c.AI != o.AI || c.DP != o.DP || c.FA != o.FA || c.DS != o.DS) return true;
    if (c.FF != o.FF) return true;
    return c.PAIPS != o.PAIPS || c.AKPAIP != o.AKPAIP || c.AKNUM != o.AKNUM;
}

// The document as stored (R0) when it was stored signed: the image a store of it may write. Only its
// marks, its cancellation's number and mark, and the customs amount FX[5] are taken from memory;
// everything else stays as signed, byte for byte.
TIM0::RTIM signedImage(const TIM::TIMOS& t) {
    TIM0::RTIM r = t.R0;
    r.PAIPS = t.PAIPS;
    r.AKNUM = t.AKNUM;
    r.AKPAIP = t.AKPAIP;
    r.FX[5] = TIM0::STORED(TIM0::FX[5], TIM0::EURODOC(r.HM));
    return r;
}

// Whether the form holds something typed over the stored document beyond what a signed document
// may take (its marks, its cancellation's number and mark, the customs amount).
bool typedOver(const TIM::TIMOS& t) {
    TIM0::RTIM now = t.IMAGE();
    now.PAIPS = t.R0.PAIPS;
    now.AKNUM = t.R0.AKNUM;
    now.AKPAIP = t.R0.AKPAIP;
    return differs(now, t.R0);
}

}  // namespace

bool TIMOS::ALLA() const { return differs(IMAGE(), R0); }

bool TIMOS::ASSTORED() {
    // Row 1 of the rate table as a store would take it (not stale from lines changed back).
    TIM0::FILLROW1();
    SPAC();
    // What was typed over the stored document, its cancellation's number and mark aside, and the
    // customs amount included.
    TIM0::RTIM now = IMAGE();
    now.AKNUM = R0.AKNUM;
    now.AKPAIP = R0.AKPAIP;
    const bool dropped = differs(now, R0) || now.FX[5] != R0.FX[5];
    // The profession and tax office are not in the record: those of the stored customer, read
    // again when the form shows another one.
    if (APODI::PR != R0.PR) {
        ARP0::RR0 c;
        bool damaged = false;
        UMAS::LOCK("FPEL");
        const bool read = R0.PR != NONE && PLAT::fileExists(ARP0::fileName(0, "MF")) && ARP0::readSound(0, R0.PR, c, damaged);
        UMAS::UNLOC("FPEL");
        APODI::EG = read ? c.EP : std::string();
        APODI::EF = read ? c.EF : std::string();
    }
    FROMREC(R0);
    SPAC();
    APODI::BON = APODI::EA;
    // Row 1 of the rate table stands as stored.
    TIM0::ROW1OWN(true);
    BOX();
    return dropped;
}

// ---- Find and load --------------------------------------------------------------------------------

void TIMOS::CHO() {
    const int32_t n = UMAS::S2LO(TIM0::TM);
    APODI::BOO = false;
    APODI::XN = NONE;
    if (n < 0 || n >= INDEX_ENTRIES) return;
    // An index gone finds no number (its store refuses it, naming it; the company choice told it).
    PLAT::File ix;
    if (!ix.open(UMAS::PATH + INDEXFILE(), PLAT::File::READ, false)) return;
    if (ix.size() < int64_t(n + 1) * 2) return;
    const uint16_t e = APODI::WORDAT(ix, n);
    if (e >= NONE) return;
    // An entry naming a record beyond the record file is not followed.
    if (int64_t(e) >= PLAT::fileSize(UMAS::PATH + RECFILE()) / int64_t(TIM0::RTIM::SIZE)) return;
    APODI::XN = e;
    APODI::BOO = true;
}

bool TIMOS::STALE() const {
    if (!APODI::BOO) return false;
    const int32_t n = UMAS::S2LO(R0.TM);
    if (n < 0 || n >= INDEX_ENTRIES) return false;
    PLAT::File ix;
    if (!ix.open(UMAS::PATH + INDEXFILE(), PLAT::File::READ, false)) return false;
    // Stored in another record since. (A number no entry names, or a record beyond the file, is for
    // the store's own checks to tell.)
    if (ix.size() < int64_t(n + 1) * 2) return false;
    const uint16_t e = APODI::WORDAT(ix, n);
    if (e >= NONE) return false;
    if (e != APODI::XN) return true;
    PLAT::File f;
    if (!f.open(UMAS::PATH + RECFILE(), PLAT::File::READ, false)) return false;
    if (f.size() < (int64_t(APODI::XN) + 1) * int64_t(TIM0::RTIM::SIZE)) return false;
    uint8_t b[TIM0::RTIM::SIZE];
    f.readAt(int64_t(APODI::XN) * int64_t(TIM0::RTIM::SIZE), b, sizeof b);
    const TIM0::RTIM r = TIM0::RTIM::decode(b);
    return r.TM != R0.TM || r.PAIPS != R0.PAIPS || r.AKNUM != R0.AKNUM || r.AKPAIP != R0.AKPAIP;
}

void TIMOS::RELOAD() {
    UMAS::LOCK("FTIM");
    TIM0::TM = R0.TM;
    CHO();
    if (APODI::BOO)
        RUF();
    else
        CLLS();
    UMAS::UNLOC("FTIM");
}

void TIMOS::RUF() {
    TIM0::RTIM r;
    {
        PLAT::File f(UMAS::PATH + RECFILE(), PLAT::File::READ);
        uint8_t b[TIM0::RTIM::SIZE];
        f.readAt(int64_t(APODI::XN) * int64_t(TIM0::RTIM::SIZE), b, sizeof b);
        r = TIM0::RTIM::decode(b);
    }
    FROMREC(r);
    APODI::BHM = r.HM;
    APODI::BPR = r.PR;
    OLDTM = r.TM;
    TIM0::FP = TIM0::FF[1];
    R0 = r;
    BOX();
    // A stored row 1 stands as it was stored, but an empty one of an unsigned document is filled.
    TIM0::ROW1OWN(PAIPS[1] != 0 || TIM0::FX[1] >= 0.01);
    // The posting of this version, as the store computed it: from the amounts as stored.
    APODI::BXR = TIM0::TOTAL(r);

    if (!blank(TIM0::KD)) {
        UMAS::LOCK("FDIA");
        CHOD();
        UMAS::UNLOC("FDIA");
    } else {
        DECLFOUND = false;
    }

    DRAWMARK(PAIPS[1]);

    // The customer is looked up again by the stored name.
    APODI::EA = pad(r.EA, 30);
    APODI::CHEP();
    if (APODI::PR != NONE) {
        SPAC();
        APODI::BON = APODI::EA;
    } else {
        APODI::BON.clear();
    }
}

// ---- Store -----------------------------------------------------------------------------------------

bool TIMOS::ASKCUSTOMER() {
    DECLINED = false;
    if (!ASKS || !APODI::BOO) return true;
    if (APODI::PR == APODI::BPR && pad(APODI::EA, 30) == pad(R0.EA, 30)) return true;
    if (R0.PAIPS[1] != 0) {
        // Signed as stored (the mark in memory may be one just typed or signed).
        APODI::NOTICE42(" ΔΕΝ ΓΙΝΕΤΑΙ ΑΛΛΑΓΗ ΣΤΟΙΧΕΙΩΝ.  ", "ΕΧΕΙ ΓΙΝΕΙ ΣΗΜΑΝΣΗ. Πατήστε ESC.");
        DECLINED = true;
        return false;
    }
    // The whole stored name: the box is wide enough for the longest number and 30 characters.
    const int before = SCR::STACKPOINTER();
    SCR::CALLM(129, true);
    const bool shown = SCR::STACKPOINTER() != before;
    SCR::PRINT(3, 22, pad(PLAT::utf8ToCp737(" ΤΟ " + UMAS::trim(TIM0::TM) + " ΕΙΝΑΙ ΤΟΥ ") + UMAS::trim(R0.EA), 53));
    SCR::PRINT(3, 23, pad(PLAT::gr(" Αλλαγή πελάτη; (Ν/Ο)"), 53));
    const bool yes = PRNS::YES(25, 23);
    if (shown) SCR::RECALL();
    DECLINED = !yes;
    return yes;
}

bool TIMOS::KTT(bool CHECKPAIP, bool APOALLAGI) {
    DECLINED = false;
    TIM0::FILLROW1();
    SPAC();
    // A document stored signed is stored again only as it was signed, with what a signed document
    // may take: its marks, its cancellation's number and mark, the customs amount. Whatever else
    // was typed over it never reaches the record nor a customer's total: the clerk's store is
    // refused below; a store that gives it a mark (typed by hand, or a copy's signature) drops it
    // and tells so, and the form shows the document as stored.
    const bool sealed = APODI::BOO && R0.PAIPS[1] != 0;
    if (sealed && !CHECKPAIP && typedOver(*this)) {
        const std::array<int32_t, 5> marks = PAIPS;
        const int32_t aknum = AKNUM, akpaip = AKPAIP;
        const double fx5 = TIM0::FX[5];
        ASSTORED();
        PAIPS = marks;
        AKNUM = aknum;
        AKPAIP = akpaip;
        TIM0::FX[5] = fx5;
        DRAWFORM(*this);
        APODI::NOTICE42(" ΟΙ ΑΛΛΑΓΕΣ ΔΕΝ ΚΡΑΤΗΘΗΚΑΝ.", "Καταχωρείται όπως σημάνθηκε. ESC");
    }
    const bool changed = ALLA();
    const bool euro = TIM0::EURODOC(TIM0::HM);
    const bool fx5 = TIM0::STORED(TIM0::FX[5], euro) != R0.FX[5];
    if ((!changed && !fx5) || APODI::PR == NONE || blank(APODI::EA)) return false;
    if (CHECKPAIP && PAIPS[1] != 0 && changed) {
        APODI::NOTICE42(" ΔΕΝ ΓΙΝΕΤΑΙ ΑΛΛΑΓΗ ΣΤΟΙΧΕΙΩΝ.  ", "ΕΧΕΙ ΓΙΝΕΙ ΣΗΜΑΝΣΗ. Πατήστε ESC.");
        return false;
    }
    // Every store of the editor, whichever key or step made it, passes the customer check here.
    if (!ASKCUSTOMER()) return false;

    // Everything that can refuse the store is checked before anything is written.
    const int32_t Z = UMAS::S2LO(TIM0::TM);
    if (Z < 0 || Z >= INDEX_ENTRIES || blank(TIM0::TM)) {
        APODI::NOTICE42(" ΑΡΙΘΜΟΣ ΕΚΤΟΣ ΟΡΙΩΝ.", NOSTORE);
        return false;
    }
    bool ok = true;
    for (int i = 1; i <= 19; ++i) TIM0::STORED(TIM0::XR[size_t(i)], euro, ok);
    for (int i = 1; i <= 14; ++i) TIM0::STORED(TIM0::DX[size_t(i)], euro, ok);
    for (int i = 1; i <= 8; ++i) TIM0::STORED(TIM0::FX[size_t(i)], euro, ok);
    TIM0::RTIM image = sealed ? signedImage(*this) : IMAGE();
    if (ok) {
        // The VAT of every line and the drachma posting of the stored form must fit a LONGINT.
        for (int K = 1; K <= 18; ++K)
            if (TIM0::LINEVAT(K, image.AI))
                TIM0::MYROUND(double(image.FF[1]) * TIM0::LOADED(image.XR[size_t(K)], euro), ok);
    }
    const double su = TIM0::TOTAL(image);
    // A cancelled document counts in no customer's totals: the store that cancels it reverses its
    // posting, and any later store of it (the mark of a reprinted cancellation) posts nothing.
    // Where the customer's total still holds its cancelled documents (a company not yet brought in
    // line at a company choice) the posting stays as it always was, so that bringing it in line
    // later takes each cancelled document out once; that is settled under "FTIM", in the store's
    // check (CANCELLEDUNPOSTED).
    const bool cancelled = TIM0::CANCELLED(image);
    // A signed document's posting moves only with its cancellation: a store of it that leaves it
    // as cancelled or uncancelled as it was posts nothing.
    const bool samePosting = sealed && cancelled == TIM0::CANCELLED(R0);
    bool postNew = !cancelled && !samePosting;
    bool wasPosted = APODI::BOO && !TIM0::CANCELLED(R0) && !samePosting;
    bool rateOk = true;
    const double newPost = APODI::DRACHMAS(su, image.HM, rateOk);
    double oldPost = 0;
    if (APODI::BOO) oldPost = APODI::DRACHMAS(APODI::BXR, APODI::BHM, rateOk);
    if (!rateOk) {
        APODI::NOTICE42(" ΙΣΟΤΙΜΙΑ ΕΥΡΩ ΜΗΔΕΝ.", NOSTORE);
        return false;
    }
    if (ok && postNew && !(std::fabs(TIM0::ROUND(newPost)) < 2147483647.0)) ok = false;
    if (!ok) {
        APODI::NOTICE42(" ΠΟΣΟ ΕΚΤΟΣ ΟΡΙΩΝ.", NOSTORE);
        return false;
    }

    // A store or deletion stopped midway on any workstation, of the invoices or of the receipts
    // (which post to the same customers' totals), is completed first (told once the locks are
    // released): the invoices' under "FTIM", held throughout, the receipts' when their journal is
    // found holding a store under "FPEL", right before the posting (JOURNALS::STORE).
    std::pair<APODI::LINKED, APODI::LINKED> links;
    bool posted = true;
    std::optional<APODI::CHAINFILE> days, custs;
    TIMJ j;
    auto check = [&]() -> JOURNALS::Refusal {
        // Nothing is written into a store with a file missing or damaged; the clerk is told which.
        days.emplace(DAYCHAIN());
        custs.emplace(PECHAIN());
        if (auto fault = STOREFILESFAULT(*days, *custs)) return {fault};
        // A stored document is written only over what the form read: its marks, cancellation and
        // record as they were (another workstation's completion may have stored a signature since).
        if (STALE()) return {{}, STALELINE};
        if (!CANCELLEDUNPOSTED(APODI::BOO ? APODI::BPR : APODI::PR) && !samePosting) {
            postNew = true;
            wasPosted = APODI::BOO;
        }
        j = TIMJ{};
        j.KIND = TYPOSPARAST;
        j.NEW = !APODI::BOO;
        j.CHECKPAIP = CHECKPAIP;
        j.APOALLAGI = APOALLAGI;
        j.FSEIR = FSEIR;
        j.Z = Z;
        j.XN = APODI::XN;
        j.BHM = APODI::BHM;
        j.BPR = APODI::BPR;
        j.R = image;
        if (!APODI::BOO) {
            const int64_t records = PLAT::fileSize(UMAS::PATH + RECFILE()) / int64_t(TIM0::RTIM::SIZE);
            // The number must still be free in its series (another workstation may have stored it).
            PLAT::File ix(UMAS::PATH + INDEXFILE(), PLAT::File::READ);
            const bool taken = ix.size() >= int64_t(Z + 1) * 2 && APODI::WORDAT(ix, Z) < NONE;
            PLAT::File st(UMAS::PATH + STACKFILE(), PLAT::File::READ);
            const uint16_t N = APODI::WORDAT(st, 0);
            // A free record is taken from the stack; a stack entry beyond the record file is not
            // followed (the record is appended instead).
            const uint16_t top = N > 0 && st.size() >= int64_t(N + 1) * 2 ? APODI::WORDAT(st, N) : NONE;
            const bool full = top >= records && records >= NONE;
            st.close();
            ix.close();
            if (taken || full) return {{}, taken ? " Ο ΑΡΙΘΜΟΣ ΥΠΑΡΧΕΙ ΗΔΗ." : " ΑΡΧΕΙΟ ΠΑΡΑΣΤΑΤΙΚΩΝ ΓΕΜΑΤΟ."};
            j.STACKN = N;
            if (N > 0) j.POP |= 1;
            if (top < records) {
                j.XN = top;
            } else {
                PLAT::File hdt(UMAS::PATH + "HDT.DAT", PLAT::File::READ);
                j.HDT0 = APODI::WORDAT(hdt, 0);
                j.POP |= 2;
                j.XN = uint16_t(records);
            }
        }
        return {};
    };
    // One commit through the journal: the record, index, stack, counter, series file and
    // "DAPANES.TXT", the chains, then the posting: the old version reversed, the new one posted
    // (credit notes the other way round). "FTIM" is held throughout, "FPAR" and "FPEL" inside it.
    // The store that gives the document its cancellation number keeps it in "AKAR.DAT" in the
    // same commit.
    const int32_t cancels = image.AKNUM != R0.AKNUM ? image.AKNUM : 0;
    const double sign = TYPOSPARAST == 2 ? -1.0 : 1.0;
    const JOURNALS::Refusal refused = JOURNALS::STORE(JOURNALS::INVOICES, {"FPAR", "FPEL"}, check, [&] {
        APODI::XN = j.XN;
        R0 = image;
        APODI::COMMIT(TJOURNAL, j.DOC(false), [&] {
            links = APPLYSTORE(j, false, &*days, &*custs);
            if (cancels > 0) KEEPAKNUM(cancels);
            if (wasPosted) posted = APODI::MAIN(APODI::BPR, -sign * oldPost, 0);
            if (postNew) posted = APODI::MAIN(APODI::PR, sign * newPost, 0) && posted;
        });
    });
    if (APODI::REFUSED(refused, NOSTORE)) return false;
    const auto [dayLink, peLink] = links;

    APODI::BOO = true;
    APODI::BHM = TIM0::HM;
    APODI::BPR = APODI::PR;
    OLDTM = TIM0::TM;
    APODI::BXR = su;

    APODI::LINKNOTICE(dayLink, true);
    APODI::LINKNOTICE(peLink, false);
    if (!posted) APODI::NOTICE42(" ΣΥΝΟΛΟ ΠΕΛΑΤΗ ΕΚΤΟΣ ΟΡΙΩΝ.", "Δεν ενημερώθηκε. Πατήστε ESC.");
    return true;
}

JOURNALS::FILEFAULT TIMOS::STOREFILESFAULT(APODI::CHAINFILE& DAYS, APODI::CHAINFILE& CUSTS) const {
    return storeFault(*this, UMAS::HMVAL(TIM0::HM), APODI::PR, APODI::BOO ? APODI::BPR : NONE, DAYS, CUSTS);
}

JOURNALS::Refusal TIMOS::STOREJUDGED(const std::function<void()>& WRITE) {
    auto check = [&]() -> JOURNALS::Refusal {
        APODI::CHAINFILE days(DAYCHAIN()), custs(PECHAIN());
        if (auto fault = STOREFILESFAULT(days, custs)) return {fault};
        if (STALE()) return {{}, STALELINE};
        return {};
    };
    return JOURNALS::STORE(JOURNALS::INVOICES, {"FPAR", "FPEL"}, check, WRITE ? WRITE : [] {});
}

bool TIMOS::STOREFIRST(int KIND, const PARAMS::RECSEIRES& SR) {
    const bool signing = SR.FORMIX == 1;
    // The copies of a signing series that get their first mark in this print: each is stored.
    bool marks = false;
    if (signing && KIND == 1) {
        marks = AKPAIP == 0;
    } else if (signing) {
        const int copies = std::min(SR.POLAP == 0 ? 1 : int(SR.POLAP), 4);
        for (int n = 1; n <= copies; ++n) marks = marks || PAIPS[size_t(n)] == 0;
    }
    // A first cancellation stores its number, whether the series signs or not.
    if (!marks && !(KIND == 1 && R0.AKNUM == 0)) return true;
    return !APODI::REFUSED(STOREJUDGED({}), NOSTORE);
}

// ---- Delete ----------------------------------------------------------------------------------------

bool TIMOS::DEL() {
    bool rateOk = true;
    // A cancelled document posts nothing: nothing to reverse (where the company's totals were
    // brought in line; settled in the check, under "FTIM").
    bool wasPosted = !TIM0::CANCELLED(R0);
    const double oldPost = APODI::DRACHMAS(APODI::BXR, APODI::BHM, rateOk);
    if (!rateOk) {
        APODI::NOTICE42(" ΙΣΟΤΙΜΙΑ ΕΥΡΩ ΜΗΔΕΝ.", NODELETE);
        return false;
    }
    // A store or deletion stopped midway, of the invoices or of the receipts, is completed first
    // (told once the locks are released), as for a store.
    bool posted = true;
    TIMJ j;
    auto check = [&]() -> JOURNALS::Refusal {
        // Every file the deletion writes must be there before the first of them is written, none of
        // the kind's files shorter than the last store left it.
        JOURNALS::FILEFAULT fault = APODI::FILESFAULT({INDEXFILE(), STACKFILE(), DAYCHAIN() + ".DAT", PECHAIN() + ".DAT"}, APODI::BPR, NONE);
        if (!fault) fault = DOCFILES::CUTFAULT(kindOf(*this));
        if (fault) return {fault};
        if (STALE()) return {{}, STALELINE};
        // A signature or a cancellation on its way to this document, or waiting for its store, on
        // any workstation: the document stays until it is completed.
        if (!WAITINGFOR(TYPOSPARAST, TIM0::SEIRA, UMAS::S2LO(OLDTM)).empty()) return {{}, " ΕΚΚΡΕΜΕΙ ΣΗΜΑΝΣΗ ΠΑΡΑΣΤΑΤΙΚΟΥ."};
        if (!CANCELLEDUNPOSTED(APODI::BPR)) wasPosted = true;
        j = TIMJ{};
        j.KIND = TYPOSPARAST;
        j.FSEIR = FSEIR;
        j.Z = UMAS::S2LO(OLDTM);
        j.XN = APODI::XN;
        j.BHM = APODI::BHM;
        j.BPR = APODI::BPR;
        j.R = R0;
        PLAT::File st(UMAS::PATH + STACKFILE(), PLAT::File::READ);
        j.STACKN = APODI::WORDAT(st, 0);
        return {};
    };
    // One commit: the index entry, the chains, the record freed, the posting reversed.
    const JOURNALS::Refusal refused = JOURNALS::STORE(JOURNALS::INVOICES, {"FPEL"}, check, [&] {
        APODI::COMMIT(TJOURNAL, j.DOC(true), [&] {
            APPLYDELETE(j);
            if (wasPosted) posted = APODI::MAIN(APODI::BPR, (TYPOSPARAST == 2 ? 1.0 : -1.0) * oldPost, 0);
        });
    });
    if (APODI::REFUSED(refused, NODELETE)) return false;
    UMAS::MHNU(BTM, "NUTI", 6);
    BTM.clear();
    TIM0::TM.clear();
    CLLS();
    BOX();
    if (!posted) APODI::NOTICE42(" ΣΥΝΟΛΟ ΠΕΛΑΤΗ ΕΚΤΟΣ ΟΡΙΩΝ.", "Δεν ενημερώθηκε. Πατήστε ESC.");
    return true;
}

bool TIMOS::DIAG() {
    if (!APODI::BOO) return false;
    if (PAIPS[1] != 0) {
        APODI::NOTICE42(" ΔΕΝ ΓΙΝΕΤΑΙ ΔΙΑΓΡΑΦΗ ΤΙΜΟΛΟΓΙΟΥ ", "ΕΧΕΙ ΓΙΝΕΙ ΣΗΜΑΝΣΗ. Πατήστε ESC. ");
        return false;
    }
    const int before = SCR::STACKPOINTER();
    SCR::CALLM(43, true);
    const bool shown = SCR::STACKPOINTER() != before;
    const bool yes = PRNS::YES(37, 23);
    if (shown) SCR::RECALL();
    if (!yes) return false;
    return DEL();
}

// ---- The installation's invoice files -----------------------------------------------------------

void makeInvoiceFiles(const std::string& dir) {
    auto put = [&](const char* name, const std::string& bytes) { APODI::NEWFILE(dir, name, bytes); };
    auto words = APODI::WORDS;
    auto heads = APODI::EMPTYHEADS;
    put("TM.DAT", "");
    put("TD.DAT", words(1000, 0));
    put("HDT.DAT", words(1, 0));
    put("TH.DAT", heads(APODI::DAYHEADS));
    put("TPE.DAT", heads(APODI::PEHEADS));
    put("TI.DAT", words(size_t(INDEX_ENTRIES), NONE));  // last: its presence means all are there
}

}  // namespace TIM
