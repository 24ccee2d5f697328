// The cancelled documents out of the customers' totals. A cancelled invoice or credit note (AKNUM or
// AKPAIP not 0) posts nothing to its customer's debit total: the cancellation reverses its posting
// in its own store. A company whose totals were kept by an earlier version, which left a cancelled
// document's posting in place, is brought in line once, at the company choice, before anything can
// be cancelled there: one store through the invoices' journal reverses the posting of every
// cancelled document still stored and writes the company's mark ("OKAKYR.DAT") with it, all or
// nothing. A new company is made with the mark.
//
// The mark only spares the company choice the work of finding out: where it is missing (never
// written, or lost since, alone or with the journal's count file), whether a customer's total
// still holds its cancelled documents is read from the data, the total against what its documents
// post with them and without them, as the store checker works it out. A total that holds them has
// them taken out, one that does not is left as it is, so that however often the mark is lost, no
// cancelled document is taken out of its customer's total twice.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/journals.h"
#include "invoicing/tim0.h"

namespace TIM {

// The mark of a company whose totals hold no cancelled document: one LONGINT 0.
constexpr const char* UNPOSTEDMARK = "OKAKYR.DAT";

struct CHECKED;

// Whether the customers' debit totals still hold their cancelled documents, as the earlier versions
// left them.
struct HOLDING {
    // The company's mark is there, or, gone since, the invoices' journal keeps the size the store
    // that wrote it left: no total holds them, and nothing below was worked out.
    bool MARKED = false;
    // Else, of every customer whose cancelled documents post something and whose record holds a
    // debit and a credit total below 2000000000: its debit total is what its documents post with
    // them (HELD, with what they post), without them (OUT), or neither (ASTRAY).
    std::map<uint16_t, int64_t> HELD;
    std::set<uint16_t> OUT, ASTRAY;
    // Customer PR's total holds its cancelled documents: it was found to (HELD); one whose total
    // tells nothing of them (no cancelled document posting anything, no record, a total that stopped
    // growing) holds them where the company's do: no total found without them, none astray.
    bool HOLDS(uint16_t PR) const;
    // What PR's total holds of its cancelled documents: their posting where HELD, else 0.
    int64_t HELDBY(uint16_t PR) const;
};
// Whether the totals hold them, from the documents the checker found (CHECKFILES) and "MF.DAT"; the
// data read only where the mark is missing and the journal does not remember it.
HOLDING HOLDINGOF(const CHECKED& invoices);
// The same, the invoice and credit-note files walked where the data must be read.
HOLDING CANCELLEDHOLDING();

// The customers' totals of the company folder UMAS::PATH hold no cancelled document: marked or
// remembered (HOLDING::MARKED), else found so in the data (some total without them or astray).
bool CANCELLEDUNPOSTED();
// The rule by which a store or deletion posts a cancelled document of customer PR: nothing (true)
// unless PR's total still holds its cancelled documents (HOLDING::HOLDS). Where the data cannot tell
// (a total astray) the store posts nothing, a rule that never takes a document out twice. Only where
// the mark is missing is anything but the mark looked at.
bool CANCELLEDUNPOSTED(uint16_t PR);

// What bringing the totals in line did.
struct UNPOSTING {
    bool DONE = false;         // the store was made now (the mark written)
    bool REMARKED = false;     // only the mark was written again (it was lost, the totals in line)
    int32_t DOCUMENTS = 0;     // the cancelled documents whose posting was reversed
    int32_t UNPOSTABLE = 0;    // of those, the ones whose customer could not take the reversal
                               // (no such record, a total out of range): left as they were
    int32_t ASTRAY = 0;        // the customers whose total is neither with nor without their
                               // cancelled documents: left as they were, and told
    JOURNALS::Refusal REFUSED; // nothing written: a file missing, damaged or put back, a rate of 0
};
// Brings the totals of the company folder UMAS::PATH in line when its mark is missing (nothing at
// all, no lock taken, when it is there): under "FTIM" and "FPEL", the stopped stores of the
// invoices and the receipts completed first (a journal set aside whose stores wait for the checker
// refuses it as it refuses them), the documents of both kinds found as the checker finds them
// (CHECKFILES), and on every customer whose total still holds its cancelled documents
// (HOLDINGOF) their posting reversed, as their deletion reverses it (in drachmas at UMAS::EURO for
// a euro document, rounded), in one write of its record and in one store with the mark. A total
// already without them is left as it is (the mark was lost: only the mark is written again), and
// so is one astray.
UNPOSTING UNPOSTCANCELLED();
// The lines that tell it at the company choice (code page 737, each naming its file): DONE the
// reversal made (nothing when no document needed one) or the mark written again where the totals
// were found without their cancelled documents; PROBLEMS the refusal and why, the documents whose
// customer could not take the reversal, the customers astray.
struct UNPOSTINGLINES {
    std::vector<std::string> DONE, PROBLEMS;
};
UNPOSTINGLINES TOLD(const UNPOSTING& u);

// The customers' totals that the stores of the invoices (the debit totals) or of the receipts
// (RECEIPTS: the credit totals) write, after the kind's journal was set aside or its count file
// lost, when no record of the folder tells any more whether a store stopped over them: judged
// against the documents as the store checker judges them (CHECKTOTALS, a cancelled document
// counted where the company's rule counts it). A total otherwise (a store stopped over it, or, as
// the checker sees it too, a rate or an item heading changed since its documents were stored) is
// brought to what its documents post now, in one store of the kind's journal, and named with its
// balance before and after; a damaged record is left as it is (no store posts to it). STUCK where
// the totals cannot be judged: the customers' file missing, documents posting to customers beyond
// it, a rate of 0. LATER (the credit totals) while the invoices' journal holds a stopped store. By a
// holder of the kind's lock and "FPEL", its files found sound.
JOURNALS::TOTALSJUDGED TOTALSINLINE(bool RECEIPTS);

// The mark written into the new company folder DIR (a Linux path), where it is missing.
void MAKEUNPOSTEDMARK(const std::string& dir);

}  // namespace TIM
