// ARPEL: the customers menu and the customer editor, the only screen that creates, changes and
// deletes customers (file formats and index operations in ARP0, the picker in PELAT).
#pragma once
#include <cstdint>
#include <string>

#include "customers/arp0.h"
#include "invoicing/apodi.h"

namespace ARPEL {

// The editor's fields (the name is ARP0::EA), of the widths of the record fields they fill.
extern std::string ON, AF, DI, PO, TK, EP, SX, EF;
extern std::string TH[2];
extern uint8_t DK;

// The customers menu; returns to the main menu on Esc.
void PELA();
// The customer editor for set MN (0 domestic, 1 foreign); returns on Esc. It removes, besides its
// own masks, mask 7 that the customers menu showed for it.
void STPE(int MN);

// The head area of the per-customer invoice chains "TPE.DAT": a customer's chain starts at the
// node whose number is its record number when that number lies below this.
constexpr uint16_t TPE_HEADS = 10000;
// True when domestic customer n has a live invoice in its chain (HR below 65000). The walk is
// bounded; a missing file or a number outside the head area counts as no invoices.
bool hasInvoices(uint16_t n);
// Empties every node of customer n's invoice chain (HR 65000, NR kept). The caller holds "FTIM".
void clearInvoiceChain(uint16_t n);

// What the deletion of a customer did.
enum class Deleted {
    DONE,       // deleted
    NOT_FOUND,  // not in its name chain (deleted meanwhile, or a damaged index): nothing written
    REFUSED,    // the completion left the stores of invoices refused (late.STUCK: a stopped store
                // waits for a missing file; the invoice files found damaged with the journal's
                // count file lost; or, for a domestic customer, a file is damaged after a damaged
                // journal), or a stopped receipt store waits for a missing file
                // (lateReceipts.STUCK), or a file the deletion writes is cut, gone or put back
                // from an older copy (late.STUCK, DOCFILES::STOREFAULT): nothing written
};
// The deletion of customer n named EA (a KEY) of set MN, all or nothing: one commit through the
// invoices' journal "TJOURNAL.DAT" (a domestic customer's deletion takes its invoices off its
// chain in "TPE.DAT") under "FTIM" and "FPEL": the name unlinked and its index position freed, the
// number counted deleted, its invoice chain emptied. A store of an invoice, credit note or receipt
// stopped midway is completed first (JOURNALS::Settled; `late`: what the invoices' completion did,
// `lateReceipts` the receipts', for the caller to tell).
Deleted DELETECUSTOMER(int MN, uint16_t n, const std::string& EA, JOURNALS::RECOVERY& late,
                       JOURNALS::RECOVERY* lateReceipts = nullptr);

// The store of customer C of set MN (ARP0::STORELOCKED), all or nothing: one commit through the
// invoices' journal "TJOURNAL.DAT" under "FTIM", "FAPO" and "FPEL", its files flushed before it is
// taken as done, the marks of what it wrote kept by the journal as after every store. A store of an
// invoice, credit note or receipt, or a customer deletion, stopped midway is completed first
// (JOURNALS::Settled): that completion would put back the index links that a new name's store
// changes, or a total the store writes. MISSING: such a stopped store waits for that missing file,
// and nothing is written. FAULT: a file the customers' stores write cut, gone or put back from an
// older copy (DOCFILES::STOREFAULT), or the invoices' journal's count file lost while their files
// wait for the checker: nothing written. LATE, LATERECEIPTS: what the completions did, for the
// caller to tell.
struct CustomerStored {
    ARP0::Stored st = ARP0::Stored::UNCHANGED;
    std::string missing;
    JOURNALS::FILEFAULT fault;
    JOURNALS::RECOVERY late, lateReceipts;
};
CustomerStored STORECUSTOMER(int MN, const ARP0::RR0& C);

}  // namespace ARPEL
