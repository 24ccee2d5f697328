// JOURNALS: the stores of every kind towards each other's journals. Before any store writes a file
// that a pending journal of any kind names, that journal's stopped store is completed first, so
// that no other store ever changes what a stopped one is about to finish: a stopped store is always
// completed, whatever else happened meanwhile on other workstations.
//
// Which journal names which files:
// - "TJOURNAL.DAT" (invoices, credit notes, customer deletions): the invoice files, the series files,
//   the customers' files (their totals, their index);
// - "AJOURNAL.DAT" (receipts): the receipt files, the receipts' last numbers, the customers' totals;
// - "DJOURNAL.DAT" (declarations and sheet items): the declaration and sheet files and the
//   declarations' side files, which no store of another kind writes.
// So a store that writes the customers' files (an invoice, a credit note, a receipt, a customer
// stored or deleted) completes both "TJOURNAL.DAT" and "AJOURNAL.DAT"; a declaration store its own
// journal (STORE::Group); the company choice all three.
//
// The locks of the journals are taken in one order, "FTIM", "FAPO", "FDIA" (then "FPAR" and "FPEL"
// inside them), and held until the store is made: no store of a kind whose journal was found clear
// can be stopped meanwhile over a file the store writes.
//
// An invoice or a receipt store holds only its own kind's lock for its whole length: the other
// kind's stores share with it nothing but the customers' files, and those are written, by every
// store and every completion of either kind, only under "FPEL". So the other kind's journal is
// looked at again under "FPEL", right before the store writes them (sharedClear): found clear, no
// store of the other kind can be stopped over them until "FPEL" is let go, and the store writes.
// Found holding a store, the store lets its locks go, takes both kinds' locks in order and
// completes both journals (widen), then makes its checks again. Hence, too, at most one of the two
// journals ever holds a store that writes the customers' files.
//
// This module lies below the modules whose stores it completes: each owner registers its kind's
// completion (REGISTER below) from the translation unit that defines it, when the program starts.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/recovery.h"
#include "platform/journal.h"

namespace JOURNALS {

enum : unsigned {
    INVOICES = 1,      // "TJOURNAL.DAT", under "FTIM"
    RECEIPTS = 2,      // "AJOURNAL.DAT", under "FAPO"
    DECLARATIONS = 4,  // "DJOURNAL.DAT", under "FDIA"
    // The journals that name the customers' files.
    CUSTOMERS = INVOICES | RECEIPTS,
    ALL = INVOICES | RECEIPTS | DECLARATIONS,
};

// The journals KINDS locked (in the order above) and each pending one completed (or set aside, or
// left waiting for a missing file, as its kind does); the locks are held until release() or the end
// of the object. SHARING: the other kinds whose stores write files this store writes too (the
// customers' files), looked at again under "FPEL" before those writes (sharedClear), not locked.
class Settled {
public:
    explicit Settled(unsigned kinds, unsigned sharing = 0);
    ~Settled();
    Settled(const Settled&) = delete;
    Settled& operator=(const Settled&) = delete;
    void release();

    // By a holder of "FPEL", right before the store writes the customers' files: true when no
    // journal of the sharing kinds holds a store (of this version or an older one, or one that fails
    // its check). False: the store lets "FPEL" go, calls widen() and makes its checks again.
    bool sharedClear() const;
    // Every lock let go, then the kinds and the sharing ones locked in order and completed; what
    // the first completion did is kept to be told, unless the second did the same.
    void widen();

    JOURNALS::RECOVERY TIM, APO;      // what the invoices' and the receipts' completions did
    std::vector<std::string> DECL; // the lines of the declarations' completion

    // What keeps a store of the kind OWN (INVOICES or RECEIPTS) from writing: its own kind's stuck
    // file; else the file a pending journal of another kind waits for, since the store would write
    // beside a store that is still to be completed.
    JOURNALS::FILEFAULT fault(unsigned own) const;
    // The completions told in message boxes (a store's screen).
    void tell() const;
    // The completions as lines (the company choice's list).
    std::vector<std::string> lines() const;

private:
    void settle();
    unsigned kinds_ = 0, sharing_ = 0;
    unsigned held = 0;
    unsigned settled = 0;  // the kinds completed (their results told by tell() and lines())
};

// ---- A store of the invoices or the receipts ------------------------------------------------------
// The loop every store and deletion of an invoice kind or of the receipts goes through, written once
// here so that none of them can leave a step out.
//
// What refused such a store, told by the store itself once every lock is let go and the
// completions are told: a file missing or damaged (FAULT), else the first line of the notice the
// store gives for a reason of its own (LINE: its number stored meanwhile, its record file full).
struct Refusal {
    JOURNALS::FILEFAULT FAULT;
    const char* LINE = nullptr;
    explicit operator bool() const { return bool(FAULT) || LINE != nullptr; }
};

// One store or deletion of the kind OWN (INVOICES or RECEIPTS), which writes the customers' files
// beside the stores of the other kind:
// 1. OWN's journal locked and completed (Settled(OWN, the other kind)), its lock held throughout;
// 2. the completions' faults (Settled::fault), then CHECK: everything that can refuse the store,
//    read from the files as they stand now (it prepares the store's journal record);
// 3. LOCKS taken in the order given, "FPEL" last, and the other kind's journal looked at under it
//    (sharedClear). Found holding a store: LOCKS let go, both journals completed (widen), and back
//    to 2, since the completion may have changed what CHECK read;
// 4. WRITE (the commit through OWN's journal), then LOCKS let go.
// Every lock is let go and the completions told (Settled::tell) before it returns: nothing when the
// store was made, else what refused it, nothing written.
Refusal STORE(unsigned own, std::initializer_list<const char*> locks, const std::function<Refusal()>& check,
              const std::function<void()>& write);

// The one door through which the marks the journals keep are taken again from a file that a writer
// other than the stores rewrote (PLAT::Journal::renewMarks, checkConverted), each journal under its
// kind's lock; nothing is locked or written for a file no journal marks. HOW the file was rewritten:
enum class REWRITE {
    // by a writer whose bytes are the newest: the marks are taken again from them, so that the file
    // is not taken for one put back from an older copy;
    TAKEN,
    // by an upgrade's conversion of a file of an older layout. Marks of the file are of stores of
    // the current layout, made after the file was converted once already: a file in the older
    // layout now was put back from a copy older than them. The converted file is checked against
    // the marks before anything is renewed: where it holds what the last stores left, nothing
    // changes; where it does not, the file is kept as put back from an older copy, told at the
    // company choice and refused by every store that writes it, never taken.
    CONVERTED,
};
// After FILE of the company folder DIR was rewritten: the first piece found older (CONVERTED only).
PLAT::JournalRestored RENEWMARKS(const std::string& DIR, const std::string& FILE, REWRITE HOW = REWRITE::TAKEN);

// ---- The owners' completions ----------------------------------------------------------------------
// The completion of a document kind's journal (INVOICES or RECEIPTS) by a holder of its lock, how
// its result is told on mask 42 and as the company choice's lines (KIND names the kind's documents,
// UTF-8).
struct DocumentKind {
    JOURNALS::RECOVERY (*complete)() = nullptr;
    void (*tell)(const JOURNALS::RECOVERY&) = nullptr;
    std::vector<std::string> (*lines)(const JOURNALS::RECOVERY&, const char* KIND) = nullptr;
};
// The completion of the declarations' journal in company folder DIR by a holder of "FDIA": the
// lines to tell the clerk (CP737).
using DeclarationsCompletion = std::vector<std::string> (*)(const std::string& DIR);
// Set once by the owners as the program starts (a static initializer beside the completion); true,
// so that it can initialize a constant. A Settled over a kind that no owner registered is a fault of
// the program's build and ends it.
bool REGISTER(unsigned kind, const DocumentKind& completion);
bool REGISTER(DeclarationsCompletion completion);

}  // namespace JOURNALS
