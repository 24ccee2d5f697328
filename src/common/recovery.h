// What a store's checks and the completion of a stopped store tell: the types the journals of
// every kind share (the invoices', the receipts', and the stores' own checks before writing).
#pragma once
#include <string>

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
};

}  // namespace JOURNALS
