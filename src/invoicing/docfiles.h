// DOCFILES: the files of the three kinds of document (invoices, credit notes, receipts) taken as a
// whole: which record file, number indexes and chains belong to a kind, the files found shorter than
// the last store of their kind left them, the walk of a kind's chains for the readers that list
// documents (telling the first file found damaged on the way), the check of the company choice, and
// the number proposed for a new document.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "invoicing/apodi.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace DOCFILES {

// ---- The kinds and their files ------------------------------------------------------------------
enum class KIND { INVOICES, CREDITS, RECEIPTS };
struct KINDFILES {
    const char* REC;   // the record file
    size_t SIZE;       // its record size
    const char* DAY;   // the chain file by day, without ".DAT"
    const char* CUST;  // the chain file by customer, without ".DAT"
};
const KINDFILES& FILES(KIND k);
// The number indexes of a kind that exist: "TI.DAT" and the index of every named series of
// "SEIRES.DAT" ("SI.DAT", "PSEIRES.DAT" for credit notes), "AI.DAT" for receipts.
std::vector<std::string> INDEXES(KIND k);
// The numbers of the kind: the slots of each of its number indexes (100000 for invoices and credit
// notes, 65000 for receipts).
int32_t NUMBERSOF(KIND k);
// The record image at p is damaged: a text of its heading (number, date, declaration, customer)
// with a length byte beyond its capacity, which no write leaves.
bool DAMAGEDRECORD(KIND k, const uint8_t* p);
// The highest record number that an index of the kind names (-1 when none names any).
int64_t HIGHESTNAMED(KIND k);
// The file at fault where a number index of kind K names a record past the end of the record file,
// or the record file is not a whole number of records. The record file when it lost documents: not
// a whole number of records, shorter than the last store of the kind left it, or (those sizes
// unknown) every entry of the index that names a record inside it naming a record of its own
// number. Else the index, whose entries past the end no store wrote: the record file holds all
// that the last store left, or (those sizes unknown) entries inside it name sound records of other
// numbers, an invoice or credit-note index holds more than its 100000 entries, or an entry past
// the kind's numbers names a record (random bytes written into it, bytes appended). None when every index names records inside the record file, or the record file
// is missing (its own fault).
JOURNALS::FILEFAULT PASTEND(KIND k);
// PASTEND names the record file: a chain node naming a record past its end blames the record file,
// not the chain.
bool RECORDSSHORT(KIND k);
// The number index INDEX of kind K cannot tell which numbers hold a document: not a whole number
// of entries, an invoice or credit-note index of other than 100000 entries, or named by PASTEND.
// A number proposed over it is not worked out from it.
bool INDEXDAMAGED(KIND k, const std::string& INDEX);
// A number index read once for a number proposed: whether it cannot tell the numbers
// (INDEXDAMAGED), and its words, the reading of that check when it made one, else read when first
// asked for. An index of 100000 words is not read twice for one proposal.
class INDEXREADING {
public:
    INDEXREADING(KIND k, std::string INDEX);
    bool DAMAGED() const { return damaged; }
    // The index's words; nullptr when the file is missing.
    const std::vector<uint16_t>* WORDS();

private:
    std::string index;
    std::vector<uint16_t> words;
    bool damaged = false, tried = false, there = false;
};
// The kind holds documents: its record file is not empty or an index names a record. A kind that
// never held one needs none of its files (a company without credit notes has no credit-note files).
bool HASDOCUMENTS(KIND k);
// "SI.DAT", the credit notes' number index of the unnamed series, gone while the credit notes were
// in use: the credit notes hold documents (HASDOCUMENTS), or a store left "SI.DAT" (the sizes
// their journal keeps). Nothing makes it again empty in its place, which would lose the number of
// every credit note stored. A company whose credit-note files were never made (or whose making
// stopped before "SI.DAT", made last of the five) has none to lose.
bool CREDITINDEXLOST();
// Its notice, on mask 42 until Esc: " ΑΡΧΕΙΟ SI.DAT ΔΕΝ ΥΠΑΡΧΕΙ." and "ΛΕΙΠΟΥΝ ΠΑΡΑΣΤΑΤΙΚΑ. Πατήστε
// ESC.".
// A file that every store of kind K refuses, whatever the journal keeps of it: the stack of freed
// records ("TD.DAT", "SD.DAT") gone (MISSING), of an odd size or shorter than its count, or its top
// naming a record past the record file (its size and the two words read, as the stores read them);
// the count of records made ("HDT.DAT" of the invoices and credit notes, "HDA.DAT" of the receipts)
// gone (MISSING) or shorter than its count.
// None while the kind's record file is missing (a kind never used needs none of them). The company
// choice tells it, the store checker names it, the stores refuse it.
JOURNALS::FILEFAULT COUNTFAULT(KIND k);
// The files of kind K gone that its stores refuse, whatever the journal keeps of them: the record
// file while a number index of the kind is there, a number index (as INDEXES, whether there or not,
// but the credit notes' "SI.DAT", see CREDITINDEXLOST) while the record file is there. A kind whose
// files are all gone, or were never made, needs none. The company choice tells them, the store
// checker names them.
std::vector<std::string> GONE(KIND k);
void TELLCREDITINDEXLOST();

// ---- The sizes the last store left -------------------------------------------------------------------
// The journal of the kind's stores ("TJOURNAL.DAT" for invoices and credit notes, "AJOURNAL.DAT").
const char* JOURNALFILE(KIND k);
// The files of the kind whose sizes its stores leave: the record file, the number indexes (as
// INDEXES, whether they exist or not), the day and customer chains.
std::vector<std::string> STOREFILES(KIND k);
// The sizes that the kind's journal keeps of the files the last stores wrote (PLAT::Journal::lastSizes).
using SIZES = std::map<std::string, int64_t>;
SIZES LASTSIZES(KIND k);
// The size SIZES keeps of FILE (names compared without regard to case); -1 when it keeps none.
int64_t LEFT(const SIZES& sizes, const std::string& file);
// A file of the kind found shorter than the last store of its kind left it, or gone: a store never
// makes one shorter, so it was cut (restored from an older copy, emptied, damaged), and a store
// would write past its end over what was there, or take a number the lost entries held.
struct CUTFILE {
    std::string FILE;  // empty when none
    int64_t NOW = -1;  // its size now, -1 when it is gone
    int64_t LEFT = 0;  // the size the last store left
    explicit operator bool() const { return !FILE.empty(); }
};
// The first of STOREFILES(k) that SIZES (the kind's LASTSIZES) finds cut. None where the sizes are
// unknown: with the journal's count file lost, the store checks the files against each other
// instead (TIM::JOURNALFILESFAULT, through the kind's RECOVERLOCKED).
CUTFILE FIRSTCUT(KIND k, const SIZES& sizes);
CUTFILE FIRSTCUT(KIND k);
// The customers' files that the stores of the three kinds and the customers' own stores write:
// the totals ("MF.DAT", whose debit the invoices and credit notes write, whose credit the receipts
// write, whose records the customer editor writes), and, of each set, the records, the name index,
// the freed index positions and the deleted numbers that the customer editor and the deletion of a
// customer write ("IF.DAT", "PN.DAT", "PD.DAT", "XMF.DAT", "XIF.DAT", "XPN.DAT", "XPD.DAT").
std::vector<std::string> CUSTOMERFILES();

// ---- Which stores write which file -------------------------------------------------------------------
// The stores as the files they write set them apart: the invoices (and their deletions), the credit
// notes, the receipts, the customers (the customer editor's store and a customer's deletion).
enum WRITER : unsigned {
    W_INVOICES = 1,
    W_CREDITS = 2,
    W_RECEIPTS = 4,
    W_CUSTOMERS = 8,
    W_ALL = 15,
};
// The stores of kind K.
unsigned WRITEROF(KIND k);
// The stores that write FILE (names compared without regard to case): the kinds of STOREFILES and
// of their stacks of freed records ("TD.DAT", "SD.DAT"), the customers' files (CUSTOMERFILES:
// "MF.DAT" written by every store of the four, the others by the customers' stores), the
// invoices' customer chains "TPE.DAT" (a customer's deletion empties its chain). 0 for any other.
unsigned WRITERSOF(const std::string& file);
// The names of the stores of WRITERS, in the genitive as the notices say them (UTF-8), in the order
// above: "ΤΙΜΟΛΟΓΙΩΝ", "ΠΙΣΤΩΤΙΚΩΝ", "ΑΠΟΔΕΙΞΕΩΝ", "ΠΕΛΑΤΩΝ".
std::vector<const char*> STORENAMES(unsigned writers);

// The first file that a store of WRITERS writes whose bytes are not those the last stores left
// there (PLAT::Journal::firstRestored), by the marks of either journal: put back from an older copy,
// of the same size or not. A file that the stores of both journals write (the customers' totals) is
// checked against the marks of both, whichever store is about to write it: an invoice is refused
// over a customers' file put back from before the last receipt. A piece that a store of the other
// journal wrote since (its marks overlap and match it) is no fault; while a journal holds a store,
// the files it writes are passed over by the other's check. Bounded by what the last stores wrote.
PLAT::JournalRestored RESTORED(unsigned writers);
// The first file that a store of WRITERS writes found shorter than the last store left it, or gone:
// the files of the kinds among WRITERS by their own journal's sizes (FIRSTCUT), then the others of
// WRITERSOF (the customers' files, the stacks, the invoices' customer chains for a customer's
// deletion) by the larger size either journal keeps. None where the sizes are unknown.
CUTFILE CUTOF(unsigned writers);
// What refuses a store of WRITERS: CUTOF (missing when gone, else damaged); else RESTORED (OLDER);
// none when no file it writes is cut or older.
JOURNALS::FILEFAULT STOREFAULT(unsigned writers);
// STOREFAULT of the stores and deletions of kind K.
JOURNALS::FILEFAULT CUTFAULT(KIND k);

// ---- Walking the chains -----------------------------------------------------------------------------
// A file found damaged or missing by a reader (a record file, a chain file), JOURNALS::FILEFAULT.
using FAULT = JOURNALS::FILEFAULT;

// The documents of kind K along its chains by day (DAYS) or by customer, for a reader that holds the
// kind's lock ("FTIM" or "FAPO") from construction to the last walk. A store of the kind stopped
// midway on any workstation is completed first (COMPLETED tells what that did), so that its own
// half-written state is never taken for damage. The chain file is read whole at construction and
// the record file opened. What loses documents is noted as a fault, the first one
// kept: the chain file missing while the kind holds documents, shorter than its heads, a next link
// outside the node area or back to a node walked already; a node naming a record of a missing record
// file, or past the record file's end (the record file blamed when it is short, RECORDSSHORT, else
// the chain file), or a damaged record (the record file).
class CHAINWALK {
public:
    CHAINWALK(KIND k, bool days);
    // ROW(record number, record image) for every document on the chain of head K, in chain order,
    // until it returns false. A head at or beyond the heads gives nothing.
    void walk(int64_t K, const std::function<bool(uint16_t, const uint8_t*)>& ROW);
    const FAULT& fault() const { return fault_; }
    const JOURNALS::RECOVERY& completed() const { return completed_; }

private:
    void note(const std::string& file, bool missing = false);
    KIND k_;
    std::string chain_;  // "TPE.DAT", ...
    int64_t heads_ = 0, nodes_ = 0, records_ = 0;
    std::string img_;
    PLAT::File rec_;
    std::vector<uint8_t> buf_;
    std::vector<bool> walked_;
    int short_ = -1;  // RECORDSSHORT, read once when first needed
    FAULT fault_;
    JOURNALS::RECOVERY completed_;
};

// The faults met by the walks of a report, each file once, in the order met; and what the walks'
// completions of stopped stores did, to be told with them.
struct FAULTS {
    std::vector<FAULT> list;
    std::vector<JOURNALS::RECOVERY> completions;
    void add(const FAULT& f);
    // The walk's fault and its completion.
    void add(const CHAINWALK& w);
    bool empty() const { return list.empty(); }
};
// The notice of a report once its locks are let go: each completion of a stopped store as the
// stores tell it, then for each damaged file, on mask 42 until Esc, " ΑΡΧΕΙΟ <file>
// ΚΑΤΕΣΤΡΑΜΜΕΝΟ." (or "ΔΕΝ ΥΠΑΡΧΕΙ.") and "ΛΕΙΠΟΥΝ ΠΑΡΑΣΤΑΤΙΚΑ. Πατήστε ESC.".
void TELLFAULTS(const FAULTS& f);
// The line that says the totals shown lack documents of a damaged file (code page 737).
std::string INCOMPLETELINE(const FAULTS& f);

// ---- The check of the company choice --------------------------------------------------------------
// What the company choice tells of the files of the three kinds, one line per damaged file (code page
// 737, beginning with the file's name), the file that lost documents first. Its work is bounded by
// what may have changed since the last store, not by the documents stored: every file of a kind whose
// sizes stand as the kind's last store left them (LASTSIZES) is only measured; a kind with a file cut,
// grown or gone since, or whose journal keeps no sizes (no store yet, a journal set aside), has its
// indexes read too. A file whose marked bytes are no more those the last stores left
// (RESTORED) is told in two lines or three naming the stores it stops, those that write it
// (JNOTICES::OLDER); a customers' file cut or gone is told as the kinds' files are.
// Told: a record file missing while named, not a whole number of records, or
// shorter than its indexes name; an index naming records past the end of a record file that lost
// none (PASTEND), or an invoice or credit-note index grown past its numbers; a chain file missing while its kind holds documents, shorter than
// its heads, or not a whole number of nodes; an index, record or chain file shorter than the last
// store left it, or gone; "SI.DAT" lost (CREDITINDEXLOST); with the kind's count file lost (its sizes unknown), an index of a kind
// whose record file is there that is gone or shorter than the kind's numbers (NUMBERSOF). What lies
// inside the records and the chains (a damaged record, a link outside the node area, a loop, a node
// naming a record past the end) is told by the readers that walk them (CHAINWALK) and by the store
// checker, which reads every record (and which the first store after a lost count file waits on).
// Nothing is repaired.
std::vector<std::string> CHECK();

// ---- Numbers proposed for a new document ------------------------------------------------------------
// The numbers of a number index (its WORDS, one per number; none when nullptr) whose entry names a
// record.
std::vector<bool> STOREDNUMBERS(const std::vector<uint16_t>* WORDS);
// The first number after FROM whose slot in STORED holds no document (below LIMIT); FROM + 1 when
// none is free.
int32_t FIRSTFREE(const std::vector<bool>& STORED, int32_t FROM, int32_t LIMIT);
// The notice of a number proposed in place of what a counter file at fault would give (nothing when
// F names no file): " ΑΡΧΕΙΟ <file> ΔΕΝ ΥΠΑΡΧΕΙ." or " ΑΡΧΕΙΟ <file> ΚΑΤΕΣΤΡΑΜΜΕΝΟ." and
// "ΠΡΟΤΕΙΝΕΤΑΙ Ο <n>. Πατήστε ESC." on mask 42 until Esc.
void TELLCOUNTER(const FAULT& F, int32_t N);
// What the number index file INDEX of a series holds, read into the buffer kept for the readings of
// the indexes (a file of a fixed 100000 words, whatever the documents stored).
struct NUMBERUSE {
    int32_t HIGHEST = -1;  // the highest number that holds a document; -1 when none (or no file)
    bool TAKEN = false;    // the number asked about holds a document
    // The number a new document of the series is given in place of one already used: the first
    // after the highest used (1 when none is).
    int32_t PROPOSED() const { return (HIGHEST > 0 ? HIGHEST : 0) + 1; }
    // A series' next number N is already used: at or below the highest number used.
    bool USED(int32_t N) const { return N >= 0 && N <= HIGHEST; }
};
NUMBERUSE NUMBERUSED(const std::string& INDEX, int32_t N);
// The same of the index's words as read (nothing used when nullptr).
NUMBERUSE NUMBERUSED(const std::vector<uint16_t>* WORDS, int32_t N);
// The notice of a series' next number N already used, on mask 42 until Esc: "Ο ΑΡΙΘΜΟΣ <n>
// ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ ΗΔΗ." (n is N when a document holds it, else the highest number used) and
// "ΠΡΟΤΕΙΝΕΤΑΙ Ο <U.PROPOSED()>. Πατήστε ESC.".
void TELLUSED(const NUMBERUSE& U, int32_t N);

}  // namespace DOCFILES
