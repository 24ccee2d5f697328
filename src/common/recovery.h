// What a store's checks and the completion of a stopped store tell: the types the journals of
// every kind share (the invoices', the receipts', and the stores' own checks before writing).
#pragma once
#include <string>
#include <vector>

namespace JOURNALS {

// What keeps a store or a deletion from writing: the first of its files (the name in the company
// folder) that is missing or damaged; FILE empty when there is none. The stores and deletions run
// every check before their first write, so that a refused one leaves every file as it was.
struct FILEFAULT {
    std::string FILE;
    bool MISSING = false;
    // Not missing: the file holds no more what the last store of its kind left (put back from an
    // older copy), rather than damaged.
    bool OLDER = false;
    explicit operator bool() const { return !FILE.empty(); }
};

// A document whose interrupted store or deletion was completed: DOC its kind and number (code page
// 737), empty when none; DELETION a deletion; FILE its record file.
struct COMPLETED {
    std::string DOC;
    bool DELETION = false;
    std::string FILE;
    explicit operator bool() const { return !DOC.empty(); }
};

// A customer's total brought in line with what its documents post, after its kind's journal was
// set aside or its count file lost (a store stopped there may have left it half moved): NAME the
// customer's name (code page 737, trimmed), BEFORE and AFTER its balance as the balances show it.
struct INLINE {
    std::string NAME, BEFORE, AFTER;
};

// The customers' totals judged against their documents: those brought in line; STUCK, where they
// cannot be judged (the customers' file missing or damaged, a rate of 0), what keeps the stores of
// the kind from writing until they can.
struct TOTALSJUDGED {
    std::vector<INLINE> INLINED;
    FILEFAULT STUCK;
    // Not judged yet: a store of another kind, stopped over the same records, is to be completed
    // first (by the store that writes them, before it writes, or by the next company choice).
    bool LATER = false;
};

// What the completion of the journal of a kind found and did.
struct RECOVERY {
    COMPLETED DONE;       // a store that was stopped midway, now completed
    COMPLETED WAITING;    // a stopped store left pending: a file it writes is missing (STUCK)
    std::string ASIDE;    // a journal that failed its check: never applied, kept under this name
    std::string NAME;     // the journal's name ("TJOURNAL.DAT")
    // What keeps the stores of the kind from writing: the file WAITING waits for (missing), or,
    // after a journal that failed its check or with its count file lost, the first file the store
    // checker finds damaged.
    FILEFAULT STUCK;
    // The journal's count file, when it is missing or damaged while the journal names it (its
    // name; COUNTMISSING when missing): the kind's files are checked against each other.
    std::string COUNTLOST;
    bool COUNTMISSING = false;
    // After a journal set aside or a count file lost: the customers' totals of the kind brought in
    // line with their documents.
    std::vector<INLINE> INLINED;
};

}  // namespace JOURNALS
