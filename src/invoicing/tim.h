// TIM: The invoices and receipts menu, and the invoice editor's working state with the procedures
// that find, load, store and delete the current document.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/params.h"
#include "invoicing/apodi.h"
#include "invoicing/formix.h"
#include "invoicing/tim0.h"
#include "print/prns.h"

namespace TIM {

// The invoices menu: invoices, credit notes (when "SI.DAT" exists), collection and payment receipts.
void EJOD();
// The invoice editor: TYPOSPARAST 0 invoices, 2 credit notes.
void TIMO(uint8_t TYPOSPARAST);
// The receipt book: kind 1 collection receipts, any other payment receipts.
void APOD(int kind);

// The identity of the document in a signing request.
struct GENPARS {
    int32_t ID = 0;
    std::string SEIRA;
    int32_t PNUM = 0;
    std::string PKIND;
    int32_t DATE = 0;
};
// Where a print stands: the cancellation number it took (0: none), whether anything of it went out
// (printed, or sent for signing), and whether its record stays for its completion.
struct PrintState {
    int32_t taken = 0;
    bool out = false;
    bool keep = false;
};

// The local state of the invoice editor (TIMO) and its nested procedures. The document itself is
// the module state of TIM0, its customer and previous version that of APODI.
struct TIMOS {
    explicit TIMOS(uint8_t typos = 0) : TYPOSPARAST(typos) {}

    uint8_t TYPOSPARAST = 0;  // 0 invoices, 2 credit notes
    std::string BTM;          // the number claimed in "NUTI"
    std::string OTM;          // scratch copy of the number
    std::string OLDTM;        // the number as loaded
    std::string FSEIR;        // file suffix of the series ("" for the unnamed series)
    int U = 1;                // the charge line being edited
    TIM0::RTIM R0;            // the document as last read or written
    std::array<int32_t, 5> PAIPS{};  // [1..4] fiscal marks
    int32_t AKNUM = 0, AKPAIP = 0;
    bool DECLFOUND = false;   // the load found the document's declaration
    int32_t XND = 0;          // position of the declaration found in "DISM.DAT"
    // The stores of the invoice editor ask the clerk before a stored document takes another
    // customer (ASKCUSTOMER); a TIMOS without a keyboard behind it (tools, tests) leaves it false
    // and is never stopped by a question.
    bool ASKS = false;
    bool DECLINED = false;    // the last ASKCUSTOMER was answered Ο (or refused): nothing was written

    // File names of the kind, without the folder: "TM.DAT"/"SM.DAT", the number index of the
    // series, "TD.DAT"/"SD.DAT", the chain files ("TH"/"SH", "TPE"/"SPE", without extension) and
    // the series file.
    std::string RECFILE() const;
    std::string INDEXFILE() const;
    std::string STACKFILE() const;
    std::string DAYCHAIN() const;
    std::string PECHAIN() const;
    std::string SERIESFILE() const;
    // Sets the series: TIM0::SEIRA := the code without blanks, FSEIR := its file suffix.
    void SETSEIRA(const std::string& code);

    // A new document: amounts 0, texts empty, no customer, today's date, the statement number
    // NO[8] := TM (the document's own number), the captions of lines 14..17 := item headings
    // 14..17, FA[1] the default caption, FF[1] := FP, marks 0, the two free reasons of the
    // expenses statement dotted.
    void CLLS();
    // Pads the text fields to their widths.
    void SPAC();
    // Recomputes the total SU from the lines (the form itself is drawn by the editor screen).
    void BOX();
    // The change test against R0.
    bool ALLA() const;
    // The document as it would be stored (texts padded, amounts in stored units).
    TIM0::RTIM IMAGE() const;
    // R0 := IMAGE().
    void REC0();
    // Fills the document in memory from a stored record (amounts by the year of its date).
    void FROMREC(const TIM0::RTIM& r);
    // The document in memory put back as last stored (R0): every amount, text, customer and mark,
    // the customs amount FX[5] included; the stored customer's profession and tax office read
    // again. True when the form held something else than the stored document (its cancellation's
    // number and mark aside), which is then dropped.
    bool ASSTORED();

    // Find the number TIM0::TM in the index of the kind and series (caller holds "FTIM").
    void CHO();
    // Load record APODI::XN (the customer looked up again by name).
    void RUF();
    // Store the current document; true when it was written. With ASKS, a stored document given
    // another customer is stored only after ASKCUSTOMER, whatever the path (F1, Shift-F1, leaving,
    // another number, the manual mark, the cancellation, the mark of a signed copy). A document
    // stored signed (R0) is written only as it was signed, with its marks, its cancellation's
    // number and mark and the customs amount FX[5] taken from memory, its posting untouched but by
    // its cancellation: anything else typed over it refuses the clerk's store (CHECKPAIP), and is
    // dropped by any other store, told, the form then showing the document as stored.
    bool KTT(bool CHECKPAIP, bool APOALLAGI);
    // The one check before a stored document is written with another customer or name than it
    // was stored with: true when it may go on. KTT passes it; the cancellation, and a copy's new
    // signature, ask it first, before anything is printed or signed. Unsigned as stored: mask 129
    // names the document and its whole stored name and asks "Αλλαγή πελάτη; (Ν/Ο)"; Ο gives false.
    // Signed as stored: its customer never changes (mask 42, until Esc), false. DECLINED tells a
    // false. Without ASKS, or with the stored customer, true at once.
    bool ASKCUSTOMER();
    // The judgement of the store's files that every store of the document in memory runs before
    // it writes (KTT): a file of the store missing or damaged (DAYS and CUSTS, the day and customer
    // chain files, read once here, are linked through by the store), shorter than the last store
    // left it or put back from an older copy. None when the store may write.
    JOURNALS::FILEFAULT STOREFILESFAULT(APODI::CHAINFILE& DAYS, APODI::CHAINFILE& CUSTS) const;
    // That judgement made as the store makes it (JOURNALS::STORE: the stopped stores completed and
    // told, the locks taken), and WRITE made under the store's locks only where it finds nothing;
    // what refused it, not yet told.
    JOURNALS::Refusal STOREJUDGED(const std::function<void()>& WRITE);
    // Before a print that a store must follow (a copy's first mark, the cancellation's number or
    // mark; KIND and the series SR as PRINTPARAST has them): that store's judgement, so that
    // nothing is signed or printed that the store would then refuse. False, the store's own
    // refusal told on mask 42 until Esc, when the store could not be made; true for a print that
    // stores nothing.
    bool STOREFIRST(int KIND, const PARAMS::RECSEIRES& SR);
    // Takes the next cancellation number for this workstation (NEXTAKNUM), under the judgement of
    // the store that will give it to the document (STOREJUDGED): 0, with the store's refusal told
    // on mask 42, when that store would be refused.
    int32_t TAKEAKNUM();
    // The delete dialog (masks 42 and 43); true when the document was deleted.
    bool DIAG();
    // The deletion itself, without questions; false when refused.
    bool DEL();

    // VAT of charge line K of the document in memory.
    static double EXEIFPA(int K);
    static int32_t MYROUND(double X) { return TIM0::MYROUND(X); }
    // Looks the declaration number TIM0::KD up in "DISI.DAT": DECLFOUND and XND (caller holds "FDIA").
    void CHOD();
    // Fills the document from the declaration at XND: the mapped detail lines, the customer by the
    // declaration's kind, the totals of packages, masses and value (caller holds "FDIA"). False
    // when the stored declaration cannot be read (nothing is then changed).
    bool RUFD();
    // Whether leaving the declaration field fills the document from its declaration: a new
    // document always, a stored one only when unsigned and dated before 16/09/03.
    bool FILLS() const;

    // Printing, signing, the detail lines, the customs amount, the manual mark and the
    // cancellation of the current document.
    bool PRINTPARAST(int kind);    // kind 0 the document, 1 its cancellation; true when printed
    // Before a print: the records of this workstation and of gone ones completed (this document,
    // completed, taken again from its file; RESERVED a number kept for its cancellation); false,
    // told, when the document changed on another workstation since the form read it, or a record
    // of it still waits (with the device declared broken the clerk is asked whether to give it up).
    bool SETTLEPRINT(int KIND, int32_t& RESERVED);
    // The mark of copy N (KIND 0) or of the cancellation (KIND 1) of a signing series, into DRV:
    // a new signature (its record written first), one fetched again, or the mark of a broken
    // device, stored at once. False when the print must stop there (ST.keep: the record stays).
    bool SIGNCOPY(int KIND, int N, const GENPARS& G, const PARAMS::RECSEIRES& SR, FORMIX::EAFDSSREC& DRV,
                  PrintState& ST, const std::function<void(int, const std::string&)>& ROW);
    // Whether the stored document differs from what the form read (R0) in what only a signing, a
    // cancellation or a deletion changes: its record, marks, cancellation number and mark.
    bool STALE() const;
    // The document taken again from its file (an empty form when it is gone).
    void RELOAD();
    // One printed copy of the document (KIND 0) or of its cancellation (KIND 1) on the form of
    // "PARTIM4": to port ST ("LPT1".."COM2", "USB" for the spool file "tim.txt") or to the file ST,
    // with the driver PRN and tab TAB, and the signing result DRV for the signature line.
    void EKTY(int KIND, const PARAMS::RECSEIRES& SR, const std::string& ST, PRNS::PRNM PRN, PRNS::TABM TAB,
              const FORMIX::EAFDSSREC& DRV) const;
    // The 144 field texts of a copy ([1..144]) and the signature line.
    std::array<std::string, 145> COLLECT(int KIND, const std::string& caption117) const;
    static std::string PRINTPAIPS(const FORMIX::EAFDSSREC& DRV);
    int32_t SIGNTIMEOUT = 120;     // seconds a signing request may take
    void DETAILS();                // the 22 detail lines (F4)
    void CUSTOMS();                // the customs amount FX[5] (F7)
    void MANUALMARK();             // a fiscal mark by hand (Shift-F4)
    bool CANCEL();                 // the cancellation of a signed document; true when printed
    // A cancellation that took number TAKEN (0: none) and ended without storing the document with
    // it: nothing of it stays in memory (AKNUM and AKPAIP as stored), and the number goes back where
    // it never went out (OUT false: GIVEBACKAKNUM), else it stays a gap, told on mask 42.
    void DROPAKNUM(int32_t taken, bool out);
    void SHOWCANCELLED();          // a cancelled document shown crossed out, until Esc
};

// ---- Stores and deletions ------------------------------------------------------------------------------
// The plan of a store or deletion of an invoice or credit note: what its file work needs. (Also the
// kind's part of the journal of stage marks that an older version wrote, "TJOURNAL.DAT" in the
// company folder; the journal of a store is now the one of PLAT::Journal, under the same name.)
struct TIMJ {
    static constexpr size_t SIZE = 27 + TIM0::RTIM::SIZE;
    uint8_t KIND = 0;         // TYPOSPARAST: 0 invoice, 2 credit note
    bool NEW = false;         // a new document (the store takes a record and an index entry)
    uint8_t POP = 0;          // a new document's record: 1 the stack's count lowered, 2 appended, 3 both
    uint16_t STACKN = 0;      // the stack's count before the store (before the deletion)
    uint16_t HDT0 = 0;        // "HDT.DAT" before the store
    bool CHECKPAIP = false, APOALLAGI = false;  // the store's arguments (the series' next number)
    std::string FSEIR;        // string[2] the series' file suffix
    int32_t Z = 0;            // the number
    uint16_t XN = 65000;      // the record
    std::string BHM;          // string[6] the previous version's date (a stored document)
    uint16_t BPR = 65000;     // the previous version's customer
    TIM0::RTIM R;             // the document as stored (for a deletion: as it was)
    std::string encode() const;
    static TIMJ decode(const std::string& b);
    // The document as the clerk is told of it ("ΤΙΜΟΛΟΓΙΟ 174", code page 737), its record file.
    JOURNALS::COMPLETED DOC(bool deletion) const;
};
constexpr const char* TJOURNAL = "TJOURNAL.DAT";
// The file work of a store: the record taken (stack count, counter), "DAPANES.TXT", the series' next
// number (the caller holds "FPAR"), the record, its index entry, the day and customer chains
// (RECOVERING: a document found on its new chain is not linked again). The results of the two links.
// A store passes the day and customer chain files its check read (DAYS, CUSTS), which it links
// through without reading them again.
std::pair<APODI::LINKED, APODI::LINKED> APPLYSTORE(const TIMJ& j, bool RECOVERING, APODI::CHAINFILE* DAYS = nullptr,
                                                   APODI::CHAINFILE* CUSTS = nullptr);
// The file work of a deletion: the index entry, the chains, the record freed.
void APPLYDELETE(const TIMJ& j);
// The completion of an invoice or credit-note store or deletion stopped midway, from the journal
// "TJOURNAL.DAT" (or from the journal of stage marks of an older version): what it did and what it
// found (JOURNALS::RECOVERY). RECOVER takes "FTIM" (and "FPAR", "FPEL" inside it) unless the journal is
// clear; RECOVERLOCKED is for a holder of "FTIM" (the stores, the company choice), and with the
// journal's count file lost it checks the files against each other first (JOURNALFILESFAULT;
// RECOVER, in the store checker's copy, only tells it); after a journal set aside or a count file
// lost it brings the customers' debit totals in line with the documents (TOTALSINLINE: RECOVER
// leaves that to the next RECOVERLOCKED). While STUCK is set the stores and deletions of the kind
// are refused, naming its file.
JOURNALS::RECOVERY RECOVER();
JOURNALS::RECOVERY RECOVERLOCKED();
// The first file of the invoice and credit-note stores that the store checker finds damaged (the
// check that a refusal after a damaged journal waits for). The customers' totals are not part of
// it: they are compared with postings worked out from today's item headings and euro rate, which
// the clerk may have changed since a document was stored; they are brought in line instead.
JOURNALS::FILEFAULT STORESFAULT();

// The cancellation numbers, one numbering for invoices and credit notes of every series. "AKAR.DAT"
// keeps the last number taken (one LONGINT). A number is taken once the clerk has said yes to the
// cancellation's print (TAKEAKNUM) and kept before anything carries it; the store that gives the
// document its number keeps it again in the same commit (KTT), so that a number stored is a
// number used whatever stopped the workstation, and one printed or sent for signing is never given
// again.
constexpr const char* AKARFILE = "AKAR.DAT";
// The value "AKAR.DAT" holds; nullopt when it is missing, damaged (not 4 bytes) or out of range
// (negative, or so high that the next number would not fit).
std::optional<int32_t> KEPTAKAR();
// The highest cancellation number the records of "TM.DAT" and "SM.DAT" carry (0 when none; one out
// of range, damage, passed over): a walk through every document, made only where "AKAR.DAT" is
// found at fault (JUDGEAKAR).
int32_t HIGHESTAKNUM();
// Walks the cancellation number of every record of "TM.DAT" and "SM.DAT" (as stored, unchecked),
// until EACH answers false.
void EACHAKNUM(const std::function<bool(int32_t)>& EACH);
// How JUDGEAKAR found "AKAR.DAT": as its writers left it (or, where the journal keeps no mark of it,
// sound; or a number taken since its mark, above every document), gone, damaged (not 4 bytes), out
// of range, or below the highest number a document holds (put back from an older copy, zeroed).
enum class AKARFOUND { SOUND, LOST, DAMAGED, RANGE, BEHIND };
struct AKARJUDGED {
    int32_t LAST = 0;        // the last cancellation number: never below a document's, never negative
    AKARFOUND FOUND = AKARFOUND::SOUND;
    int32_t KEPT = 0;        // WALKED: the value the file held (0 when it held none)
    bool WALKED = false;     // the documents were read (the file was not as its mark says)
    bool MARKED = false;     // the invoices' journal keeps a mark of the file
};
// The last cancellation number. Every writer of "AKAR.DAT" leaves the invoices' journal's mark of it
// matching it: a sound file as its mark says (or never marked) is read alone; any other is worked
// out from the documents: the higher of its value (where it reads as one) and HIGHESTAKNUM.
AKARJUDGED JUDGEAKAR();
int32_t AKAR();
// "AKAR.DAT" written whole with N (flushed, the folder too).
void SETAKAR(int32_t n);
// "AKAR.DAT" written in place with N (cut to 4 bytes): the write of a store through the journal,
// which marks it.
void WRITEAKAR(int32_t n);
// Inside the commit of the store that gives a document cancellation number N: "AKAR.DAT" := the
// higher of AKAR() and N, written in place among the store's journaled writes: the store keeps the
// highest, never lowers it.
void KEEPAKNUM(int32_t n);
// The next cancellation number taken, by a holder of "FTIM" who has completed every stopped store of
// the invoices and credit notes: "AKAR.DAT" := AKAR() + 1, its mark taken again (TIMOS::TAKEAKNUM).
// 0, nothing written, when the number would be out of range. JUDGED: how the file was found.
int32_t NEXTAKNUM(AKARJUDGED* JUDGED = nullptr);
// Number N, which never went out, given back (GIVEBACKAKNUM) under "FTIM": true when it went back,
// false when a later number was taken meanwhile and N stays a gap (the caller tells it).
bool NUMBERBACK(int32_t n);
// Gives number N back where nothing carries it (a cancellation stopped before anything was printed
// or sent for signing): "AKAR.DAT" := N - 1, under "FTIM", only while it still holds N (no later
// number taken meanwhile), its mark taken again; otherwise N stays a gap.
void GIVEBACKAKNUM(int32_t n);
// At the company choice: "AKAR.DAT" judged at the cost of its four bytes and the journal's mark;
// where it is not as its mark says (or, never marked, damaged or out of range), worked out again
// under "FTIM" and written back in a store of its own through the invoices' journal (which marks
// it). The lines that tell a file found at fault (code page 737), naming it and the number written.
std::vector<std::string> CHECKAKAR();

// ---- What goes out to the signing device or the printer, recorded first ------------------------------
// Before a copy's signature is asked for, and before a cancellation's number goes out (from the
// moment it is taken), the workstation records what is about to go out in its file "SGN" + its id +
// ".DAT" in the company folder (written whole and flushed; a record of 40 bytes for each copy or
// cancellation on its way or waiting), holding an OS lock on "SGN" + id + ".LCK" for as long as the
// file holds a record, that is until its records are completed or the program ends. The reply's
// total counter is recorded as soon as it is read, before the exchange's files are removed; a
// record is removed once the document holds the mark or the number. A workstation completes its own
// records at its next print, cancellation or opening; a file left by a workstation that is gone (its
// lock free) is completed at the next company choice, number proposal, opening or print, on any
// workstation. A request the server took is never cleared while a record names it: its signature is
// taken by the record's completion whenever it comes. A record the clerk gave up (the device
// declared broken) is kept only to find and tell the signature the device may still give for it.
struct SIGNINTENT {
    static constexpr size_t SIZE = 40;
    uint8_t TYPOS = 0;      // 0 invoice, 2 credit note
    std::string SEIRA;      // string[2], the series code as TIM0::SEIRA holds it
    int32_t Z = 0;          // the document's number
    uint8_t COPY = 0;       // 1..4 a copy of the document, 0 its cancellation
    bool SIGNING = false;   // the series signs (else the cancellation is printed only)
    bool TAKING = false;    // AKNUM is the number about to be taken, not yet known taken
    bool GIVENUP = false;   // given up by the clerk: kept to find a late signature, stored nowhere
    int32_t AKNUM = 0;      // the cancellation's number (COPY 0)
    std::string GUID;       // string[15], the signing request's id; empty before it is drawn
    int32_t AATOTAL = 0;    // the device's total counter, once the reply has been read
    std::string encode() const;
    static std::optional<SIGNINTENT> decode(const std::string& b);  // nullopt: cut or damaged
    bool SAMEDOC(uint8_t typos, const std::string& seira, int32_t z) const;
    // The same copy (or the cancellation) of the same document, neither given up.
    bool SAMEKEY(const SIGNINTENT& o) const;
    // The document as the clerk is told of it ("ΤΙΜΟΛΟΓΙΟ 1 ΑΝΤΙΓΡΑΦΟ 2", code page 737).
    std::string DOC() const;
};
// This workstation's record of the print on its way written (in place of its record of the same
// copy or cancellation, its lock taken first); that record removed (the lock let go with the last
// record); that record left waiting for its completion (its print ended with it still to be
// completed: the lock stays).
void WRITEINTENT(const SIGNINTENT& in);
// This workstation's lock taken (waited for) before a record is written under another lock.
void HOLDINTENTS();
void CLEARINTENT();
void LETINTENT();
// The records, of any workstation, that wait for a document's completion (given up ones aside).
std::vector<SIGNINTENT> WAITINGFOR(uint8_t typos, const std::string& seira, int32_t z);
// The signing requests that records of any workstation name (given up ones included), in every
// company of the database folder, since companies may share one exchange folder.
FORMIX::NAMEDREQUESTS NAMEDREQUESTS();
// What the completions did: each document completed (DOC, FILE), cancellation number left a gap
// (GAP), or signature the device gave that no document holds (LOST, its counter; DOC, FILE), told
// in message boxes or as the company choice's lines.
struct INTENTS {
    struct DONE {
        std::string DOC, FILE;
        int32_t GAP = 0;
        int32_t LOST = 0;
    };
    std::vector<DONE> LIST;
    std::vector<SIGNINTENT> DOCS;   // the documents that took a mark or a number
    std::vector<std::string> WAITS; // records left for later (a request unanswered, a store refused)
    std::vector<std::string> DAMAGED;
    int32_t RESERVED = 0;   // the number kept for the cancellation of REUSE's document
    void tell() const;
    std::vector<std::string> lines() const;
};
// Completes the records of this workstation and of every workstation that is gone, waiting for the
// device's answers a few seconds in all (the clerk told, Esc ending the waits). A cancellation of
// REUSE's document recorded by this workstation that never went out is kept for it (RESERVED)
// instead of going back. GIVEUP, asked of each record still waiting for the device's answer, gives
// it up when it answers true.
INTENTS COMPLETEINTENTS(const SIGNINTENT* reuse = nullptr,
                        const std::function<bool(const SIGNINTENT&)>& giveUp = {});
// The store checker's view: each record still waiting, as an error line naming its file; each
// record given up, as a note.
std::vector<std::string> CHECKINTENTS();
std::vector<std::string> GIVENUPINTENTS();
// The cancellation numbers up to the last one kept that no document holds.
std::vector<int32_t> CANCELLATIONGAPS();

// ---- The editor's screen (the form of mask 8) ---------------------------------------------------------
// The whole form from the document in memory; the total SU is recomputed.
void DRAWFORM(TIMOS& t);
// The header fields (series, number, date and weekday, declaration, customer, currency word).
void DRAWHEAD();
// Charge line U: its side text and its amount.
void DRAWLINE(int U);
// The rate, the VAT total and the total.
void DRAWTOTALS();
// The fiscal mark line on row 23 (28 cells from column 2): "Α/Α ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ: " from column 3
// and the mark in the five cells from column 24, where the manual mark is edited; cleared for 0.
void DRAWMARK(int32_t mark);
// A new amount on charge line U: the total loses the line's old amount and VAT and gains the new
// ones; the line and the totals are redrawn.
void SETLINE(int U, double amount);
// The sum of the VAT of lines 1..18.
double VATTOTAL();
// Completes a typed date as the date field does (1 digit: day of this month; 2: day of this month;
// 3: day and one-digit month; 4: day and month of this year; 6: as typed) and checks it: a day of
// its month, month 1..12, year 1990..2049. False (the text unchanged) when it is no date; WHY then
// gets the line row 23 tells the clerk.
bool COMPLETEDATE(std::string& S, std::string* why = nullptr);
// The weekday abbreviation of a DDMMYY date (two blanks when it is no date).
std::string WEEKDAYOF(const std::string& HM);

// The number proposed for a new document of T's kind in the series TIM0::SEIRA, as the editor's
// number field is given it (the series' next number, or the first free one after the highest used
// when that number is used or the series file is at fault, told on mask 42; over a number index
// that cannot tell the numbers used, DOCFILES::INDEXDAMAGED, the series' next number with the
// index told), once a store of the
// kind stopped midway on any workstation has been completed and told; nullopt, with nothing told
// but that completion, for a series the series file does not hold.
std::optional<int32_t> PROPOSENUMBER(const TIMOS& t);

// The invoice files an installation supplies, in folder dir (a Linux path), written only where
// missing: "TM.DAT" empty, "TI.DAT" 100000 entries of 65000, "TD.DAT" a stack of 1000 zero WORDs,
// "HDT.DAT" a zero counter, "TH.DAT" 22320 and "TPE.DAT" 10000 empty heads.
void makeInvoiceFiles(const std::string& dir);

}  // namespace TIM

namespace TIM {

// The store checker. CHECKFILES checks the invoice and credit-note files: the free-record stacks
// (entries inside the record file, none twice); every number index entry of every series names a
// record of the record file that holds that number and series, is not on the free stack and is
// named once; every record is indexed or free; every chain ("TH", "TPE", "SH", "SPE") keeps its
// links inside the node area without cycles and names each document at most once; every indexed
// document is on the chain of its day (when its day has a head) and of its customer (when the
// customer has a head; an invoice of a deleted customer may be on none, as the deletion leaves it),
// and no other document is on a chain. POSTED holds, per customer, the sum
// of what the documents post (invoices minus credit notes, in drachmas at UMAS::EURO), the cancelled
// ones left out; CANCELLED what the cancelled ones post by the earlier versions' rule, which left
// them in their customer's total (counted where the company's totals hold them, TIM::HOLDINGOF).
// Each problem names its file first; FILES holds those files in the same order.
//
// A document missing from the chain of its day or customer in a chain file that is full (65536
// nodes), where that chain holds documents already and no empty node, was left off the list by its
// store ("ΛΙΣΤΑ ΠΑΡΑΣΤΑΤΙΚΩΝ ΓΕΜΑΤΗ"): it is stored and found by number, and no damage. Such
// documents are no problem; one finding per full file counts them.
struct FINDING {
    enum class KIND {
        DAMAGE,   // FILE is damaged: TEXT tells how (the problem is FILE + ": " + TEXT)
        OFFLIST,  // COUNT documents were left off the lists of the full chain file FILE
    };
    KIND WHAT = KIND::DAMAGE;
    std::string FILE;
    std::string TEXT;
    int64_t COUNT = 0;
    bool operator==(const FINDING&) const = default;
};
struct CHECKED {
    std::vector<std::string> PROBLEMS;
    std::vector<std::string> FILES;
    // Every finding: the damage in the order of PROBLEMS, and one OFFLIST per full chain file that
    // left documents off, in the order the files were checked.
    std::vector<FINDING> FINDINGS;
    std::map<uint16_t, int64_t> POSTED;
    // Per customer, its cancelled documents: what they post and how many they are.
    struct CANCELLEDDOCS {
        int64_t POSTS = 0;
        int32_t COUNT = 0;
    };
    std::map<uint16_t, CANCELLEDDOCS> CANCELLED;
    // A euro document met a rate of 0 (UMAS::EURO): what it posts is not known.
    bool RATELESS = false;
    // CHECKTOTALS: each customer record whose totals compared are not what its documents post, with
    // what they should hold (a total not compared, as it is); BEYOND, documents posting to customers
    // beyond the file.
    struct OFFTOTAL {
        uint16_t PR = 0;
        int32_t XR = 0, PI = 0;
        int64_t WANTXR = 0, WANTPI = 0;
    };
    std::vector<OFFTOTAL> OFFTOTALS;
    bool BEYOND = false;
    int64_t DOCUMENTS = 0;
    // The documents left off the full chain file FILE (0 when none).
    int64_t OFFLIST(const std::string& FILE) const;
    // The findings of OTHER added after these.
    void add(const CHECKED& OTHER);
};
CHECKED CHECKFILES();
// The receipt files checked the same way ("AI.DAT" slots naming records of "AM.DAT" that hold their
// number, the chains "AH" and "APE"); POSTED the paid totals the receipts post.
CHECKED CHECKRECEIPTS();
// The customers' totals of "MF.DAT" against the postings: the debit totals XR against the invoices'
// (DEBITS), the cancelled documents counted for the customers whose totals hold them
// (TIM::HOLDINGOF), the credit totals PI against the receipts' (CREDITS). Totals at 2000000000 or
// more, which stop growing, are not compared.
CHECKED CHECKTOTALS(const CHECKED& invoices, const CHECKED& receipts, bool DEBITS, bool CREDITS);
// All of it: the invoice, credit-note and receipt files and the customers' totals.
CHECKED CHECKSTORES();
// The files of the stores of one journal checked against each other as CHECKSTORES checks them,
// less the customers' totals: the invoice and credit-note files ("TJOURNAL.DAT"), or (RECEIPTS)
// the receipt files ("AJOURNAL.DAT"). The first file found
// damaged; none when they agree. What a store waits on when the journal's count file is lost.
JOURNALS::FILEFAULT JOURNALFILESFAULT(bool RECEIPTS);
// The journals of the invoice, credit-note and receipt stores ("TJOURNAL.DAT", "AJOURNAL.DAT"), as
// the store checker reports the declarations' "DJOURNAL.DAT": errors for a journal that fails its
// check (never applied) and for a file of their kinds shorter than the last store left it, or gone
// (DOCFILES::FIRSTCUT); warnings for a stopped store that waits for its completion and for stores
// held back after a damaged journal (its ".CHK" mark). Each line names its file first.
struct JOURNALCHECK {
    std::vector<std::string> ERRORS, WARNINGS;
};
JOURNALCHECK CHECKJOURNALS();
// The cancellation numbers, as the store checker reports them (each line names its file first):
// two documents (invoices and credit notes alike, freed records aside) holding one cancellation
// number, and "AKAR.DAT" keeping a last number below the highest a document holds.
std::vector<std::string> CHECKCANCELLATIONS();

}  // namespace TIM
