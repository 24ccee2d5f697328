// The cancelled documents out of the customers' totals. A cancelled invoice or credit note (AKNUM or
// AKPAIP not 0) posts nothing to its customer's debit total: the cancellation reverses its posting
// in its own store. A company whose totals were kept by an earlier version, which left a cancelled
// document's posting in place, is brought in line once, at the company choice, before anything can
// be cancelled there: one store through the invoices' journal reverses the posting of every
// cancelled document still stored and writes the company's mark ("OKAKYR.DAT") with it, all or
// nothing. A new company is made with the mark.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/journals.h"
#include "invoicing/tim0.h"

namespace TIM {

// The mark of a company whose totals hold no cancelled document: one LONGINT 0.
constexpr const char* UNPOSTEDMARK = "OKAKYR.DAT";

// The customers' totals of the company folder UMAS::PATH hold no cancelled document: its mark is
// there, or, gone since, the invoices' journal keeps the size the store that wrote it left (the
// mark alone lost: the totals were brought in line all the same, and are never again).
bool CANCELLEDUNPOSTED();

// What bringing the totals in line did.
struct UNPOSTING {
    bool DONE = false;         // the store was made now (the mark written)
    bool REMARKED = false;     // only the mark was written again (it was lost, the totals in line)
    int32_t DOCUMENTS = 0;     // the cancelled documents whose posting was reversed
    int32_t UNPOSTABLE = 0;    // of those, the ones whose customer could not take the reversal
                               // (no such record, a total out of range): left as they were
    JOURNALS::Refusal REFUSED; // nothing written: a file missing, damaged or put back, a rate of 0
};
// Brings the totals of the company folder UMAS::PATH in line when its mark is missing (nothing at
// all, no lock taken, when it is there): under "FTIM" and "FPEL", the stopped stores of the
// invoices and the receipts completed first, the number indexes of both kinds walked once for the
// documents stored, and for every cancelled one its posting reversed on its customer as its
// deletion reverses it (in drachmas at UMAS::EURO for a euro document, rounded, totals of
// 2000000000 or more left alone), in one store with the mark.
UNPOSTING UNPOSTCANCELLED();
// The lines that tell it at the company choice (code page 737, each naming its file): DONE the
// reversal made (nothing when no document needed one) or the mark written again; PROBLEMS the
// refusal and why, or the documents whose customer could not take the reversal.
struct UNPOSTINGLINES {
    std::vector<std::string> DONE, PROBLEMS;
};
UNPOSTINGLINES TOLD(const UNPOSTING& u);

// The mark written into the new company folder DIR (a Linux path), where it is missing.
void MAKEUNPOSTEDMARK(const std::string& dir);

}  // namespace TIM
