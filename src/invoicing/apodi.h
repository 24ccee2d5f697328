// APODI: the current customer of the invoice and receipt screens, the previous version of the
// document being edited, the chains of documents by day and by customer, the posting of documents
// to the customers' totals, and the customer lookup by name.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/journals.h"
#include "common/recovery.h"
#include "common/umas.h"
#include "platform/codec.h"
#include "platform/files.h"

namespace ARP0 {
struct RR0;
}

namespace APODI {

// The journals' types, which the invoice and receipt code names as its own.
using JOURNALS::COMPLETED;
using JOURNALS::FILEFAULT;
using JOURNALS::RECOVERY;

// ---- The current customer ----------------------------------------------------------------------------
extern uint16_t PR;                   // record number in "MF.DAT", 65000 none
extern std::string EA;                // string[30], upper case, blank-padded to 30
extern std::string AF;                // string[10]
extern std::string ON, DI;            // string[40]
extern std::string PO;                // string[20]
extern std::string TH1;               // string[13]
extern std::array<std::string, 3> TH; // [1..2] string[13]
extern std::string EF, EG;            // string[30]
extern std::string BON;               // string[30], the name last confirmed
extern std::string EAR;               // 30 characters

// The characters of a customer-name field: blank, "&", "-", ".", "/", "A".."Z", "a".."z", the
// CP737 bytes 128..175 and 224.
bool SAB(uint8_t c);
// A typed name folded to capitals (Latin and Greek, final sigma to Σ, ω to Ω) and padded to 30.
std::string FOLDNAME(const std::string& S);

// ---- The previous version of the current document --------------------------------------------------
extern bool BOO;        // the document exists in the file
extern uint16_t XN;     // its record number
extern std::string BHM; // its date
extern uint16_t BPR;    // its customer
extern double BXR;      // its total
extern double BPI;      // a receipt's amount, positive, in the units of its year

// The current customer and the previous version of the current document kept aside while it is in
// scope and put back when it goes (for work that loads and stores another document meanwhile).
class KEPTCURRENT {
public:
    KEPTCURRENT();
    ~KEPTCURRENT();
    KEPTCURRENT(const KEPTCURRENT&) = delete;
    KEPTCURRENT& operator=(const KEPTCURRENT&) = delete;

private:
    uint16_t pr;
    std::string ea, af, on, di, po, th1;
    std::array<std::string, 3> th;
    std::string ef, eg, bon, ear;
    bool boo;
    uint16_t xn;
    std::string bhm;
    uint16_t bpr;
    double bxr, bpi;
};

// ---- Chains -----------------------------------------------------------------------------------------
// RTIM1: one node, 4 bytes: HR WORD document record (65000 empty), NR WORD next node (0 end).
struct RTIM1 {
    static constexpr size_t SIZE = 4;
    uint16_t HR = 65000;
    uint16_t NR = 0;
    static RTIM1 decode(const uint8_t* p) { return {PLAT::getW(p), PLAT::getW(p + 2)}; }
    void encode(uint8_t* p) const {
        PLAT::putW(p, HR);
        PLAT::putW(p + 2, NR);
    }
    bool operator==(const RTIM1&) const = default;
};
extern RTIM1 R1;  // the working node

// Head areas: the day files ("TH", "SH", "AH") hold one head per day of 1990 to 2049, the customer
// files ("TPE", "SPE", "APE") one head per customer record number below 10000.
constexpr int32_t DAYHEADS = 22320;
constexpr int32_t PEHEADS = 10000;
// The number of heads of chain file S ("TH", "TPE", ...).
int32_t HEADS(const std::string& S);

// What an insertion did.
enum class LINKED {
    DONE,     // linked
    NOKEY,    // a day number of 0 or less: not linked, as intended
    OUTSIDE,  // the key lies outside the head area (or the file is shorter): not linked
    FULL,     // the chain would need a node number above 65535: not linked
    DAMAGED   // the chain holds a link outside the node area or a cycle: not linked
};
// Inserts document record N into the chain of key K of file UMAS::PATH + S + ".DAT": the first
// empty node met on the chain takes it, else a node is appended and linked from the last one.
LINKED LINK(const std::string& S, uint16_t N, int32_t K);
// The chain of key K of file S checked before a store writes anything: true when the file is not
// a whole number of nodes or shorter than its heads, or the chain holds a link outside the node area,
// a cycle, or a document record at or beyond `records`. A key outside the heads is not damage: LINK
// does not write there.
bool CHAINDAMAGED(const std::string& S, int32_t K, int64_t records);
// A chain file S ("TH", "TPE", ...) read a page (4096 bytes) at a time as its nodes are met, each
// page once: for one store, by the holder of the kind's lock, the check before the store and the
// store's unlinks and links walk the same pages, and every node they change is written to the file
// as well (through the store's journal commit) and into the page read, so that the pages stay the
// file. A store reads the pages its chains pass through, not the whole file: its work does not grow
// with the file. CHAINDAMAGED, LINK, UNLINK and WALK each read the file through one.
class CHAINFILE {
public:
    explicit CHAINFILE(const std::string& S);
    CHAINFILE(const CHAINFILE&) = delete;
    CHAINFILE& operator=(const CHAINFILE&) = delete;
    const std::string& name() const { return S_; }
    bool DAMAGED(int32_t K, int64_t records);  // as CHAINDAMAGED
    LINKED LINK(uint16_t N, int32_t K);        // as LINK
    LINKED ENSURELINK(uint16_t N, int32_t K);  // as ENSURELINK
    void UNLINK(uint16_t N, int32_t K);        // as UNLINK
    // The HR of every node from head K on, in chain order, until ROW returns false. A link of 0, a
    // link outside the node area or a link back to a node walked already (a loop) ends it; a head
    // beyond the heads or the file gives nothing.
    void WALK(int32_t K, const std::function<bool(uint16_t)>& ROW);
    // The pages read so far (for the tests of what a store reads).
    size_t PAGESREAD() const { return pagesRead_; }

    static constexpr int64_t PAGE = 4096;

private:
    bool load();     // the file opened and measured once; false when it is missing
    void loaded();   // the same, fatal when it is missing
    RTIM1 at(int64_t z);
    uint8_t* page(int64_t p);  // page p, read at its first use
    void write(int64_t z, const RTIM1& n);
    std::string S_;
    int32_t heads_;
    bool read_ = false, exists_ = false;
    int64_t size_ = 0;
    std::vector<std::unique_ptr<std::array<uint8_t, PAGE>>> pages_;  // by page number, null until read
    size_t pagesRead_ = 0;
    PLAT::File in_;    // opened for reading at the first use
    PLAT::File file_;  // opened for writing at the first write
};
// Document XN taken off its old day chain (key OLDDAY, none when 0) and customer chain (OLDCUST),
// unless NEW, and linked on its day chain DAY and customer chain CUST (RECOVERING: not a second
// time where it stands already). The results of the two links.
std::pair<LINKED, LINKED> RELINK(CHAINFILE& DAYS, CHAINFILE& CUSTS, uint16_t XN, bool NEW, int32_t OLDDAY, int32_t DAY,
                                 uint16_t OLDCUST, uint16_t CUST, bool RECOVERING);
// Unlinks document XN from the day chain S under the date BHM / from the customer chain S under BPR.
void DEHM(const std::string& S);
void DEPE(const std::string& S);
// The unlink of document N under key K (nothing when K lies outside the head area).
void UNLINK(const std::string& S, uint16_t N, int32_t K);
// The document record numbers on the chain of key K of file S, in chain order (empty nodes left
// out). A link outside the node area or a loop ends the walk; a key outside the heads gives none.
// The caller holds the lock of the document kind.
std::vector<uint16_t> WALK(const std::string& S, int32_t K);
// The notice of an insertion that did not link the document (nothing for DONE and NOKEY).
void LINKNOTICE(LINKED r, bool dayChain);

// The empty files of a new company folder: NEWFILE writes DIR/NAME only when it is absent;
// WORDS is N words of V, EMPTYHEADS N empty chain heads.
void NEWFILE(const std::string& dir, const char* name, const std::string& bytes);
std::string WORDS(size_t n, uint16_t v);
std::string EMPTYHEADS(int32_t n);

// ---- Posting -----------------------------------------------------------------------------------------
// Adds Round(X) to XR and Round(P) to PI of customer PEL of "MF.DAT" (both left alone once either
// is at 2000000000 or more; a sum that would leave the LONGINT range is not made and the clerk is
// told). The caller holds "FPEL". False when nothing was added.
bool MAIN(int32_t PEL, double X, double P);
// The drachma value of a document total: the total itself in drachma years, total x UMAS::EURO in
// euro years. ok becomes false when the rate is 0 in a euro year.
double DRACHMAS(double total, const std::string& HM, bool& ok);

// ---- Customer lookup -----------------------------------------------------------------------------
// Finds the customer named EA (or the next one in collation order, or the last one before it) in
// the domestic customer index under "FPEL"; PR := 65000 when there is no customer at all. Damaged
// records are passed over, never taken; when any was met the clerk is told on mask 42
// (" ΑΡΧΕΙΟ MF.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ."), and PR is 65000 when no sound customer was found.
void CHEP();
// Customer record re (read as r) becomes the current customer: PR, name, address, town, tax number,
// first telephone, second name line, profession and tax office.
void TAKE(uint16_t re, const ARP0::RR0& r);
// The collation rank of C in the lookup's alphabet (0..64), 65 when absent.
int32_t INS(uint8_t C);

// ---- The files a store or a deletion writes ------------------------------------------------------------
// FILEFAULT: what keeps a store or a deletion from writing (common/recovery.h).
// The first of the files NAMES of the company folder that is missing; else the customer file
// ("MF.DAT") of the postings to customer PR and, when it is not 65000, to OLD: missing, or without
// the record of either or with either record damaged (ARP0::RR0::damaged): damaged.
FILEFAULT FILESFAULT(std::initializer_list<std::string> names, uint16_t PR, uint16_t OLD);
// The file NAME of the company folder as damaged.
inline FILEFAULT DAMAGED(const std::string& NAME) { return {NAME, false}; }
// The day chain DAYS (key DAY, none when 0) or else the customer chain CUSTS (key CUST) that a
// document about to join them finds damaged (CHAINDAMAGED with the store's RECORDS), as a fault.
FILEFAULT CHAINSFAULT(const std::string& DAYS, int32_t DAY, const std::string& CUSTS, int32_t CUST, int64_t RECORDS);
// The same over the chain files that the store then links through.
FILEFAULT CHAINSFAULT(CHAINFILE& DAYS, int32_t DAY, CHAINFILE& CUSTS, int32_t CUST, int64_t RECORDS);
// The refusal on mask 42 until Esc: " ΑΡΧΕΙΟ <file> ΔΕΝ ΥΠΑΡΧΕΙ.", " ΑΡΧΕΙΟ <file> ΚΑΤΕΣΤΡΑΜΜΕΝΟ." or
// (OLDER: put back from an older copy) " ΑΡΧΕΙΟ <file> ΠΑΛΑΙΟΤΕΡΟ."
// on row 22, line23 (UTF-8) on row 23.
void REFUSE(const FILEFAULT& f, const char* line23);
// What refused a store or deletion made through JOURNALS::STORE told on mask 42 until Esc: the file
// at fault as REFUSE tells it, else the store's own line on row 22; line23 (UTF-8) on row 23. False
// when nothing refused it.
bool REFUSED(const JOURNALS::Refusal& r, const char* line23);

// ---- Stores all or nothing ----------------------------------------------------------------------------
// Every store and deletion of a document is one commit through the journal of its kind, a file of
// the company folder ("TJOURNAL.DAT" for invoices and credit notes under "FTIM", "AJOURNAL.DAT" for
// receipts under "FAPO"): its writes (record, index, stack, counters, chains, the posting to the
// customer's totals, ...) are made by the usual code with the company folder's writes held
// (PLAT::Capture), and then made whole or not at all (PLAT::Journal). A store stopped at any point
// leaves either nothing of it or a checked journal that holds all of it, which the completion makes
// again (at the company choice and before each store of the kind, on any workstation), posting
// exactly once.

// COMPLETED: a document whose interrupted store or deletion was completed (common/recovery.h).
// The line that tells it at the company choice (code page 737), naming its record file.
std::string COMPLETEDLINE(const COMPLETED& c);
// The same on mask 42 until Esc (nothing when none).
void TELLCOMPLETED(const COMPLETED& c);
// The journal's own description of a store (what PLAT::Journal keeps) and back.
std::string WHAT(const COMPLETED& c);
COMPLETED FROMWHAT(const std::string& what);

// The journal of the stores of an older version: a head of STATE, STAGE and two posting calls, then
// the kind's part; left pending (STATE 1 a store, 2 a deletion) by a store that was stopped. It is
// completed once, the old way: the kind's file work done again, each call of the posting made
// unless the customer's totals noted before it (STAGE) no longer stand.
struct POSTCALL {
    uint16_t PEL = 65000;  // the customer; 65000 no call
    double X = 0, P = 0;   // MAIN's amounts
    int32_t XR0 = 0, PI0 = 0;  // the customer's totals just before the call
};
struct JOURNAL {
    static constexpr size_t HEAD = 2 + 2 * 30;
    uint8_t STATE = 0;  // 0 nothing pending, 1 a store, 2 a deletion
    uint8_t STAGE = 0;  // 0 the posting not begun; k: call k (1 or 2) begun, its totals noted
    std::array<POSTCALL, 2> CALLS;
    std::string BODY;   // the kind's own part
    // The journal's bytes (a test makes one as an older version left it).
    std::string encode() const;
};
// The older journal of file NAME of the company folder (BODY of BODYSIZE bytes) left pending;
// nullopt when the file is missing, short, or not of that kind.
std::optional<JOURNAL> JREAD(const std::string& NAME, size_t BODYSIZE);
// Its posting, from its STAGE on (the caller holds "FPEL"); false when a call was refused (a total
// out of range), as MAIN tells.
bool JPOST(JOURNAL& j);
// The document record N linked on the chain of key K of file S exactly once: a second link is not
// made (the completion of an older journal links what the store had not).
LINKED ENSURELINK(const std::string& S, uint16_t N, int32_t K);

// Makes the writes of WRITES one store of the journal NAME, described by DOC: WRITES runs with the
// company folder's writes held, which are then committed all or nothing. The caller holds the lock
// of the kind and every lock that WRITES needs (none may be taken while the writes are held: a
// lock file lies in the company folder).
void COMMIT(const std::string& NAME, const COMPLETED& DOC, const std::function<void()>& WRITES);

// RECOVERY: what the completion of the journal of a kind found and did (common/recovery.h).
// The check of the kind's files after a journal that failed its check: the first file damaged.
using KINDCHECK = std::function<FILEFAULT()>;
// The completion of the journal NAME when it is one that an older version left pending (DONE, or
// WAITING and STUCK, as RECOVERY); nullopt when it is none (it then failed its check).
using OLDWAY = std::function<std::optional<RECOVERY>()>;
// The completion of the journal NAME by a holder of the kind's lock, taking LOCKS (in their
// order) around its writes: a pending store is completed, unless a file it writes (not whole) is
// missing: it then waits, and the stores of the kind are refused naming the file, for completing
// would create the file anew with nothing but the store's bytes. A journal that fails its check is
// never applied: it is set aside, and the stores of the kind are refused, naming the damaged file,
// until CHECK finds their files sound (a refusal that lasts is marked by the file NAME with the
// extension ".CHK", written before the journal is set aside and removed once CHECK finds them sound
// and TOTALS has judged the customers' totals). With the journal's count file missing or damaged,
// the sizes the last stores left are unknown: before a store (LOSTCOUNT given) LOSTCOUNT checks the
// kind's files against each other under LOCKS; sound, the ".CHK" mark is written, a new count file
// too, and the totals are judged as after a journal set aside; else the stores are refused naming
// the file it finds damaged, and nothing is written.
// TOTALS (under LOCKS, the kind's files found sound): the customers' totals that the kind's stores
// write judged against the documents and brought in line, in a store of the journal NAME; where it
// cannot judge them, the ".CHK" mark stays and the stores of the kind are refused. Not given (the
// store checker's copy, which has no rate), the mark stays for the next completion that judges.
using TOTALSCHECK = std::function<JOURNALS::TOTALSJUDGED()>;
RECOVERY COMPLETEJOURNAL(const std::string& NAME, std::initializer_list<const char*> LOCKS, const KINDCHECK& CHECK,
                         const OLDWAY& OLD, const KINDCHECK& LOSTCOUNT = {}, const TOTALSCHECK& TOTALS = {});
// The journal NAME holds nothing to complete, no refusal lasts and its count file is sound (or not
// yet made): a completion need not take the lock (read without it).
bool JOURNALQUIET(const std::string& NAME);
// The lines that tell a completion at the company choice (code page 737); KIND names the kind's
// documents in the refusal ("ΤΙΜΟΛΟΓΙΩΝ", UTF-8).
std::vector<std::string> RECOVERYLINES(const RECOVERY& r, const char* KIND);
// What a completion before a store did, on mask 42 until Esc: the document completed, the journal
// set aside (a refusal is told by the store itself).
void TELLRECOVERY(const RECOVERY& r);

// ---- Messages ------------------------------------------------------------------------------------------
// A refusal or notice on mask 42: two lines (CP737) at column 3 of rows 22 and 23, until Esc.
void MESSAGE42(const std::string& line22, const std::string& line23);
// The same with two texts in UTF-8, each cut or padded to 36 cells so that it covers the mask's own.
void NOTICE42(const char* line22, const char* line23);

// ---- Index and stack words -----------------------------------------------------------------------------
// Word I (little-endian, at byte 2I) of an index or free-record stack file, and its writer.
uint16_t WORDAT(const PLAT::File& f, int64_t i);
void PUTWORDAT(PLAT::File& f, int64_t i, uint16_t v);

// ---- The receipt book --------------------------------------------------------------------------------
// The receipt book screen: collection receipts (BBB true) or payment receipts; returns on Esc.
void APOD(bool BBB);

}  // namespace APODI
