// APODI: shared state, the chains by day and by customer, and the notices of mask 42.
#include "invoicing/apodi.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "customers/arp0.h"
#include "invoicing/tim0.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/scr.h"

namespace APODI {

using UMAS::padTo;

// 65000 marks that there is no current customer, as it does for XN and BPR below; a chain head
// holding 65000 is empty.
uint16_t PR = 65000;
std::string EA, AF, ON, DI, PO, TH1;
std::array<std::string, 3> TH;
std::string EF, EG, BON, EAR;

bool BOO = false;
uint16_t XN = 65000;
std::string BHM;
uint16_t BPR = 65000;
double BXR = 0;
double BPI = 0;

RTIM1 R1;

// Accepts blank and the four signs, ASCII letters, the high bytes 128..175 and 224, and any byte
// that SCR's accented Greek set holds. Digits and every other byte are refused.
bool SAB(uint8_t c) {
    if (c == ' ' || c == '&' || c == '-' || c == '.' || c == '/') return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return (c >= 128 && c <= 175) || c == 224 || SCR::socGreekAccented().test(c);
}

// The input is cut to 30 characters before folding, and the result is cut or blank-padded to
// exactly 30. For example, "abc" folds to three capitals followed by 27 blanks.
std::string FOLDNAME(const std::string& S) {
    std::string r = ARP0::FOLD(S.substr(0, std::min<size_t>(S.size(), 30)));
    r.resize(30, ' ');
    return r;
}

// ---- Chains ---------------------------------------------------------------------------------------

int32_t HEADS(const std::string& S) {
    // The name is compared in capitals, so "th" counts as a day file. Every other name, known or
    // not, gets the 10000 customer heads.
    std::string u;
    for (char c : S) u += char(std::toupper(uint8_t(c)));
    return (u == "TH" || u == "SH" || u == "AH") ? DAYHEADS : PEHEADS;
}

namespace {

bool isDayFile(const std::string& S) { return HEADS(S) == DAYHEADS; }

}  // namespace

// Only the head count is worked out here; the file is not opened until the first load, write or
// page.
CHAINFILE::CHAINFILE(const std::string& S) : S_(S), heads_(HEADS(S)) {}

// The result is kept: later calls return the first answer without opening the file again. The size
// is taken once, and write() keeps it current as nodes are appended.
bool CHAINFILE::load() {
    if (read_) return exists_;
    read_ = true;
    if (!in_.open(UMAS::PATH + S_ + ".DAT", PLAT::File::READ, false)) return exists_ = false;
    exists_ = true;
    size_ = in_.size();
    return true;
}

void CHAINFILE::loaded() {
    if (!load()) file_.open(UMAS::PATH + S_ + ".DAT", PLAT::File::READWRITE);  // missing: fatal
}

// Each page is read at most once. A short read at the end of the file leaves zeros, so a node past
// the end decodes as HR 0, NR 0.
uint8_t* CHAINFILE::page(int64_t p) {
    if (size_t(p) >= pages_.size()) pages_.resize(size_t(p) + 1);
    std::unique_ptr<std::array<uint8_t, PAGE>>& pg = pages_[size_t(p)];
    if (!pg) {
        pg = std::make_unique<std::array<uint8_t, PAGE>>();
        // Bytes past the end of the file (nodes appended since) are those written into the page.
        const size_t got = in_.isOpen() ? in_.readSome(p * PAGE, pg->data(), size_t(PAGE)) : 0;
        std::fill(pg->begin() + std::ptrdiff_t(got), pg->end(), uint8_t(0));
        ++pagesRead_;
    }
    return pg->data();
}

// Node z starts at byte 4z. For z = 1030 that is byte 4120: page 1, offset 24.
RTIM1 CHAINFILE::at(int64_t z) {
    const int64_t b = z * int64_t(RTIM1::SIZE);
    return RTIM1::decode(page(b / PAGE) + b % PAGE);
}

// Each node goes both to the file and to the cached page. Appending at z = nodes raises size_ to
// (nodes+1)*4, so the next count of nodes includes it.
void CHAINFILE::write(int64_t z, const RTIM1& n) {
    if (!file_.isOpen()) file_.open(UMAS::PATH + S_ + ".DAT", PLAT::File::READWRITE);
    uint8_t b[RTIM1::SIZE];
    n.encode(b);
    const int64_t off = z * int64_t(RTIM1::SIZE);
    file_.writeAt(off, b, sizeof b);
    // A node never straddles a page (4096 is a whole number of nodes).
    std::copy_n(b, sizeof b, page(off / PAGE) + off % PAGE);
    size_ = std::max(size_, off + int64_t(sizeof b));
}

// Checks run in order: the file is shorter than its heads, then a partial node, then each link of
// the chain. A chain is sound only when it ends on a link of 0.
bool CHAINFILE::DAMAGED(int32_t K, int64_t records) {
    if (K < 0 || K >= heads_ || !load()) return false;  // a missing file is not this check's
    const int64_t nodes = size_ / 4;
    if (nodes < heads_) return true;  // a chain file is made with all its heads: it lost nodes
    if (size_ % 4 != 0) return true;
    int64_t Z = K;
    // The walk stops as damaged once it has taken more steps than there are nodes, which catches a
    // cycle.
    for (int64_t steps = 0;; ++steps) {
        const RTIM1 n = at(Z);
        if (n.HR < 65000 && n.HR >= records) return true;
        if (n.NR == 0) return false;
        if (n.NR < heads_ || n.NR >= nodes || steps > nodes) return true;
        Z = n.NR;
    }
}

// Day key 0 or less is refused before the range test, because 0 means the document has no date.
LINKED CHAINFILE::LINK(uint16_t N, int32_t K) {
    const int32_t heads = heads_;
    if (isDayFile(S_) && K <= 0) return LINKED::NOKEY;
    if (K < 0 || K >= heads) return LINKED::OUTSIDE;
    loaded();
    const int64_t nodes = size_ / 4;
    // A file shorter than its heads gives OUTSIDE here, whereas DAMAGED reports the same file as
    // damaged.
    if (K >= nodes || nodes < heads) return LINKED::OUTSIDE;
    int64_t Z = K;
    R1 = at(Z);
    int64_t steps = 0;
    // Every next link must point into the node area, and a walk never takes more steps than there
    // are nodes (a cycle).
    while (R1.HR < 65000 && R1.NR != 0) {
        if (R1.NR < heads || R1.NR >= nodes || ++steps > nodes) return LINKED::DAMAGED;
        Z = R1.NR;
        R1 = at(Z);
    }
    // The walk stops at the first empty node, even in the middle of the chain, so nodes emptied by
    // UNLINK are reused before anything is appended.
    if (R1.HR >= 65000) {
        R1.HR = N;
        write(Z, R1);
        return LINKED::DONE;
    }
    // The last node of the chain: the new node is appended first, then linked.
    if (nodes > 65535) return LINKED::FULL;
    write(nodes, RTIM1{N, 0});
    R1.NR = uint16_t(nodes);
    write(Z, R1);
    return LINKED::DONE;
}

// Only the first node holding N is emptied (HR 65000), and it stays in the chain for LINK to
// reuse. A bad link or a cycle ends the search silently, with nothing written.
void CHAINFILE::UNLINK(uint16_t N, int32_t K) {
    const int32_t heads = heads_;
    if (K < 0 || K >= heads) return;
    loaded();
    const int64_t nodes = size_ / 4;
    if (K >= nodes) return;
    int64_t Z = K, steps = 0;
    R1 = at(Z);
    while (R1.HR != N && R1.NR != 0) {
        if (R1.NR < heads || R1.NR >= nodes || ++steps > nodes) return;
        Z = R1.NR;
        R1 = at(Z);
    }
    if (R1.HR == N) {
        R1.HR = 65000;
        write(Z, R1);
    }
}

// Each old link is removed before the new one is made. A document that keeps its day or customer
// therefore refills the node it just emptied, and the chain does not grow.
std::pair<LINKED, LINKED> RELINK(CHAINFILE& DAYS, CHAINFILE& CUSTS, uint16_t XN, bool NEW, int32_t OLDDAY, int32_t DAY,
                                 uint16_t OLDCUST, uint16_t CUST, bool RECOVERING) {
    auto link = [RECOVERING, XN](CHAINFILE& c, int32_t K) { return RECOVERING ? c.ENSURELINK(XN, K) : c.LINK(XN, K); };
    if (!NEW && OLDDAY > 0) DAYS.UNLINK(XN, OLDDAY);
    const LINKED day = link(DAYS, DAY);
    // An old customer of 65000 lies outside the 10000 heads, so this unlink then does nothing.
    if (!NEW) CUSTS.UNLINK(XN, OLDCUST);
    const LINKED pe = link(CUSTS, CUST);
    return {day, pe};
}

// Each of these wrappers builds its own CHAINFILE, so pages are not shared between calls. A store
// that needs its check and its links to read the same pages passes one CHAINFILE to both.
LINKED LINK(const std::string& S, uint16_t N, int32_t K) { return CHAINFILE(S).LINK(N, K); }

bool CHAINDAMAGED(const std::string& S, int32_t K, int64_t records) { return CHAINFILE(S).DAMAGED(K, records); }

void UNLINK(const std::string& S, uint16_t N, int32_t K) { CHAINFILE(S).UNLINK(N, K); }

// The callback always returns true, so the whole chain is collected.
std::vector<uint16_t> WALK(const std::string& S, int32_t K) {
    std::vector<uint16_t> out;
    CHAINFILE f(S);
    f.WALK(K, [&](uint16_t HR) {
        if (HR != 65000) out.push_back(HR);
        return true;
    });
    return out;
}

// Links must point at node numbers of at least heads_, so a link back to head K is stopped by the
// range test and K need not be marked.
void CHAINFILE::WALK(int32_t K, const std::function<bool(uint16_t)>& ROW) {
    if (K < 0 || K >= heads_) return;
    loaded();
    const int64_t nodes = size_ / int64_t(RTIM1::SIZE);
    if (K >= nodes) return;
    std::vector<bool> walked;  // made at the first link (a chain of its head alone needs none)
    for (int64_t Z = K;;) {
        const RTIM1 n = at(Z);
        if (!ROW(n.HR)) return;
        if (n.NR == 0 || n.NR < heads_ || n.NR >= nodes) return;  // links point into the node area
        if (walked.empty()) walked.resize(size_t(nodes), false);
        if (walked[n.NR]) return;
        walked[n.NR] = true;
        Z = n.NR;
    }
}

// BHM is turned into a day key through UMAS::HMVAL. A key of 0 or less means no day, and nothing
// is unlinked.
void DEHM(const std::string& S) {
    int32_t K = UMAS::HMVAL(BHM);
    if (K <= 0) return;
    UNLINK(S, XN, K);
}

void DEPE(const std::string& S) { UNLINK(S, XN, BPR); }

// ok is only ever set to false, so the caller must start it at true. For example, a total of 10
// with a rate of 300 gives 3000.
double DRACHMAS(double total, const std::string& HM, bool& ok) {
    if (!TIM0::EURODOC(HM)) return total;
    if (UMAS::EURO == 0) {
        ok = false;
        return 0;
    }
    return total * UMAS::EURO;
}

// ---- Notices ----------------------------------------------------------------------------------------

void LINKNOTICE(LINKED r, bool dayChain) {
    // Each refusal shares the same second line; DONE and NOKEY show nothing.
    const char* stored = "Καταχωρήθηκε. Πατήστε ESC.";
    switch (r) {
        case LINKED::OUTSIDE:
            NOTICE42(dayChain ? " ΗΜΕΡΟΜΗΝΙΑ ΕΚΤΟΣ ΛΙΣΤΑΣ ΗΜΕΡΩΝ." : " ΠΕΛΑΤΗΣ ΕΚΤΟΣ ΛΙΣΤΑΣ ΠΕΛΑΤΩΝ.", stored);
            break;
        case LINKED::FULL: NOTICE42(" ΛΙΣΤΑ ΠΑΡΑΣΤΑΤΙΚΩΝ ΓΕΜΑΤΗ.", stored); break;
        case LINKED::DAMAGED: NOTICE42(" ΛΙΣΤΑ ΠΑΡΑΣΤΑΤΙΚΩΝ ΚΑΤΕΣΤΡΑΜΜΕΝΗ.", stored); break;
        default: break;
    }
}

// Faults are tested in order: a missing named file, a missing MF.DAT, a record number at or beyond
// the record count, then a damaged record. Only the first fault found is returned.
FILEFAULT FILESFAULT(std::initializer_list<std::string> names, uint16_t PR, uint16_t OLD) {
    for (const std::string& n : names)
        if (!PLAT::fileExists(UMAS::PATH + n)) return {n, true};
    if (!PLAT::fileExists(ARP0::fileName(0, "MF"))) return {"MF.DAT", true};
    const int32_t n = ARP0::recordCount(0);
    if (PR >= n || (OLD != 65000 && OLD >= n)) return {"MF.DAT", false};
    // A damaged record is not posted to: its totals are not the customer's.
    for (const uint16_t c : {PR, OLD}) {
        ARP0::RR0 r;
        bool damaged = false;
        // A failed read counts only when it also reports damage.
        if (c != 65000 && !ARP0::readSound(0, c, r, damaged) && damaged) return {"MF.DAT", false};
    }
    return {};
}

FILEFAULT CHAINSFAULT(CHAINFILE& DAYS, int32_t DAY, CHAINFILE& CUSTS, int32_t CUST, int64_t RECORDS) {
    // The day chain is checked only when DAY > 0, the same cases LINK would write.
    if (DAY > 0 && DAYS.DAMAGED(DAY, RECORDS)) return DAMAGED(DAYS.name() + ".DAT");
    if (CUSTS.DAMAGED(CUST, RECORDS)) return DAMAGED(CUSTS.name() + ".DAT");
    return {};
}

FILEFAULT CHAINSFAULT(const std::string& DAYS, int32_t DAY, const std::string& CUSTS, int32_t CUST, int64_t RECORDS) {
    CHAINFILE days(DAYS), custs(CUSTS);
    return CHAINSFAULT(days, DAY, custs, CUST, RECORDS);
}

// MISSING takes precedence over OLDER when choosing the wording.
void REFUSE(const FILEFAULT& f, const char* line23) {
    NOTICE42((" ΑΡΧΕΙΟ " + f.FILE +
              (f.MISSING ? " ΔΕΝ ΥΠΑΡΧΕΙ." : f.OLDER ? " ΠΑΛΑΙΟΤΕΡΟ." : " ΚΑΤΕΣΤΡΑΜΜΕΝΟ."))
                 .c_str(),
             line23);
}

// A file fault is worded by REFUSE; otherwise the refusal's own line is shown, if there is a
// refusal at all.
bool REFUSED(const JOURNALS::Refusal& r, const char* line23) {
    if (r.FAULT)
        REFUSE(r.FAULT, line23);
    else if (r)
        NOTICE42(r.LINE, line23);
    return bool(r);
}

// The stack pointer is compared to learn whether CALLM saved a screen. RECALL runs only then, so a
// mask 42 that was already showing is not popped.
void MESSAGE42(const std::string& line22, const std::string& line23) {
    const int before = SCR::STACKPOINTER();
    SCR::CALLM(42, true);
    const bool shown = SCR::STACKPOINTER() != before;
    SCR::PRINT(3, 22, line22);
    SCR::PRINT(3, 23, line23);
    PLAT::Console& c = PLAT::con();
    while (c.readKey().ch != 27) continue;
    if (shown) SCR::RECALL();
}

// Both texts are converted from UTF-8 and padded to 36 cells so they cover the mask's own text.
void NOTICE42(const char* line22, const char* line23) {
    MESSAGE42(padTo(PLAT::gr(line22), 36), padTo(PLAT::gr(line23), 36));
}

// Word i sits at byte 2i. For example, word 5 is read from bytes 10 and 11.
uint16_t WORDAT(const PLAT::File& f, int64_t i) {
    uint8_t b[2];
    f.readAt(i * 2, b, 2);
    return PLAT::getW(b);
}

void PUTWORDAT(PLAT::File& f, int64_t i, uint16_t v) {
    uint8_t b[2];
    PLAT::putW(b, v);
    f.writeAt(i * 2, b, 2);
}

// An existing file is left untouched, so running this on a folder that already exists keeps its
// data. A failed write throws.
void NEWFILE(const std::string& dir, const char* name, const std::string& bytes) {
    namespace fs = std::filesystem;
    const fs::path p = fs::path(dir) / name;
    if (fs::exists(p)) return;
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

// For example, WORDS(3, 65000) gives 6 bytes holding three copies of 65000.
std::string WORDS(size_t n, uint16_t v) {
    std::string s(n * 2, '\0');
    for (size_t i = 0; i < n; ++i) PLAT::putW(reinterpret_cast<uint8_t*>(s.data()) + 2 * i, v);
    return s;
}

// Each head is a default node (HR 65000, NR 0). EMPTYHEADS(DAYHEADS) is 89280 bytes.
std::string EMPTYHEADS(int32_t n) {
    std::string s(size_t(n) * 4, '\0');
    for (int32_t i = 0; i < n; ++i) RTIM1{}.encode(reinterpret_cast<uint8_t*>(s.data()) + 4 * i);
    return s;
}

KEPTCURRENT::KEPTCURRENT()
    : pr(PR), ea(EA), af(AF), on(ON), di(DI), po(PO), th1(TH1), th(TH), ef(EF), eg(EG), bon(BON), ear(EAR), boo(BOO),
      xn(XN), bhm(BHM), bpr(BPR), bxr(BXR), bpi(BPI) {}

// Restoring runs on every exit from the scope, including by an exception, so the caller's customer
// and document come back.
KEPTCURRENT::~KEPTCURRENT() {
    PR = pr, EA = ea, AF = af, ON = on, DI = di, PO = po, TH1 = th1, TH = th, EF = ef, EG = eg, BON = bon, EAR = ear;
    BOO = boo, XN = xn, BHM = bhm, BPR = bpr, BXR = bxr, BPI = bpi;
}

}  // namespace APODI
