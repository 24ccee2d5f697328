// JNOTICES: what the clerk is told of the journals of the all-or-nothing stores, in one wording for
// every kind of store (declarations and sheets, invoices and credit notes, receipts).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace JNOTICES {

// A journal that failed its check, moved aside unapplied under the name KEPT (code page 737):
// "ΑΡΧΕΙΟ <journal> ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ <kept>".
std::string SETASIDE(const std::string& journal, const std::string& kept);

// The stores of a kind held back after a damaged journal, or while a file they wait for is missing,
// naming the file (code page 737): "ΑΡΧΕΙΟ <file> ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ <kind>"
// ("ΔΕΝ ΥΠΑΡΧΕΙ" for a missing one); KIND the kind's documents in the genitive (UTF-8),
// "ΔΙΑΣΑΦΗΣΕΩΝ", "ΤΙΜΟΛΟΓΙΩΝ", "ΑΠΟΔΕΙΞΕΩΝ".
std::string HELDBACK(const std::string& file, bool missing, const char* kind);

// A stopped store (a deletion when DELETION) completed, naming its document DOC (code page 737)
// and the record file it wrote (code page 737): "<doc>: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (<file>)",
// "ΔΙΑΚΟΠΕΙΣΑ ΔΙΑΓΡΑΦΗ" for a deletion.
std::string COMPLETED(const std::string& doc, bool deletion, const std::string& file);
// Whether LINE is such a notice of a completed store (the company choice tells these apart from
// the problems it finds).
bool ISCOMPLETED(const std::string& line);
// The head of the same notice in a message box, the document following on the next line (code
// page 737): " ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ:".
std::string COMPLETEDHEAD(bool deletion);
// A stopped store left pending while a file it writes is missing, naming the file (code page 737):
// "<doc>: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ - ΛΕΙΠΕΙ ΤΟ ΑΡΧΕΙΟ <file>".
std::string WAITING(const std::string& doc, bool deletion, const std::string& file);
// The count file beside a journal missing or damaged while the journal names it: the files the
// journal's stores write are then checked against each other (code page 737):
// "ΑΡΧΕΙΟ <count> ΔΕΝ ΥΠΑΡΧΕΙ - ΤΑ ΑΡΧΕΙΑ ΕΛΕΓΧΟΝΤΑΙ ΜΕΤΑΞΥ ΤΟΥΣ" ("ΚΑΤΕΣΤΡΑΜΜΕΝΟ" for a damaged one).
std::string COUNTLOST(const std::string& count, bool missing);

// A store file shorter than the last store of its kind left it (LEFT bytes), NOW bytes long, or gone
// (NOW < 0), as the company choice lists it (code page 737): "<file>: κόπηκε σε <now> bytes, η
// τελευταία καταχώρηση άφησε <left>", "<file>: δεν υπάρχει, η τελευταία καταχώρηση άφησε <left> bytes".
std::string CUT(const std::string& file, int64_t now, int64_t left);

// A store file whose bytes are no more those the last store of its kind left (put back from an older
// copy, alone or with other files of another moment): two lines (code page 737), "ΤΟ ΑΡΧΕΙΟ <file>
// ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ" and "ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ <kind> - ΕΠΑΝΑΦΕΡΕΤΕ
// ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ" (KIND as for HELDBACK).
std::vector<std::string> OLDER(const std::string& file, const char* kind);
// The same for a file that the stores of several kinds write, naming each kind that stops (KINDS as
// for HELDBACK, joined by ", "); where the second line would not fit the company choice's box (74
// columns), "ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ" follows on a third.
std::vector<std::string> OLDER(const std::string& file, const std::vector<const char*>& kinds);
// The refusal of a store over such a file (code page 737): "ΤΟ ΑΡΧΕΙΟ <file> ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ - "
// and NOTDONE (UTF-8), in the style of "ΕΧΕΙ ΚΟΠΕΙ".
std::string OLDERREFUSAL(const std::string& file, const char* notDone);

}  // namespace JNOTICES
