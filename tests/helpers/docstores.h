// A company folder with invoices, a credit note and receipts stored, and each kind of store and
// deletion of these documents, for the tests of stores stopped midway (killed, or cut by a power
// loss) and of their journals.
#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "helpers/fixture.h"

namespace TESTS {

enum class DocOp {
    NEW_INVOICE,         // invoice 174 of customer A, taking the free record of deleted invoice 6
    CHANGED_INVOICE,     // invoice 173: date, amount and customer (A to B) changed
    NEW_SERIES_INVOICE,  // invoice 174 of series ΓΔ (index "TI_CD.DAT")
    DELETED_INVOICE,     // invoice 5 deleted
    NEW_CREDIT,          // credit note 12 of customer B, appended
    DELETED_CREDIT,      // credit note 11 deleted
    NEW_RECEIPT,         // collection receipt 8 of customer A (its last-number file raised)
    CHANGED_RECEIPT,     // payment receipt 4: customer (A to B) and amount changed
    DELETED_RECEIPT,     // collection receipt 3 deleted
    DELETED_CUSTOMER,    // customer A deleted (invoice 173 taken off its invoice chain)
    CANCELLED_INVOICE,   // invoice 173, signed, cancelled: its cancellation number stored, its posting reversed
                         // (not among DOC_CASES: the test that signs invoice 173 first runs it)
};

struct DocCase {
    DocOp op;
    const char* name;
    const char* told;  // the document as the clerk is told of it (UTF-8)
    bool deletion;
    bool receipt;
};
// Constant data: ready before any test is registered.
inline constexpr DocCase DOC_CASES[] = {
    {DocOp::NEW_INVOICE, "new invoice from the free stack", "ΤΙΜΟΛΟΓΙΟ 174", false, false},
    {DocOp::CHANGED_INVOICE, "invoice changed: date, amount and customer", "ΤΙΜΟΛΟΓΙΟ 173", false, false},
    {DocOp::NEW_SERIES_INVOICE, "new invoice of series ΓΔ", "ΤΙΜΟΛΟΓΙΟ ΓΔ 174", false, false},
    {DocOp::DELETED_INVOICE, "invoice deleted", "ΤΙΜΟΛΟΓΙΟ 5", true, false},
    {DocOp::NEW_CREDIT, "new credit note appended", "ΠΙΣΤΩΤΙΚΟ 12", false, false},
    {DocOp::DELETED_CREDIT, "credit note deleted", "ΠΙΣΤΩΤΙΚΟ 11", true, false},
    {DocOp::NEW_RECEIPT, "new collection receipt", "ΑΠΟΔΕΙΞΗ ΕΙΣΠΡΑΞΗΣ 8", false, true},
    {DocOp::CHANGED_RECEIPT, "payment receipt changed: customer and amount", "ΑΠΟΔΕΙΞΗ ΠΛΗΡΩΜΗΣ 4", false, true},
    {DocOp::DELETED_RECEIPT, "collection receipt deleted", "ΑΠΟΔΕΙΞΗ ΕΙΣΠΡΑΞΗΣ 3", true, true},
    {DocOp::DELETED_CUSTOMER, "customer with invoices deleted", "ΠΕΛΑΤΗΣ ΑΛΦΑ Α.Ε.", true, false},
};

// A case as a test's parameter shows it.
inline void PrintTo(const DocCase& c, std::ostream* o) { *o << c.name; }

class DocStores : public Installation {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir() const { return company(0); }
    // The company folder as the working folder's paths name it ("DATABASE/ARXEIO0").
    static std::string rel() { return "DATABASE/ARXEIO0"; }

    // The company choice; the screens it waits on are kept in `screens`, each left with Esc.
    void start();
    // Every wait for a key from now on answered with Esc, its screen kept in `screens`.
    void keepScreens();
    bool storeInvoice(uint8_t kind, int number, const char* customer, const char* hm, double amount,
                      const char* series = "");
    bool deleteInvoice(uint8_t kind, int number);
    bool storeReceipt(bool collection, int n, const char* customer, const char* hm, const char* ps);
    bool deleteReceipt(bool collection, int n);
    // Runs the operation of a case (each refusal an assertion failure).
    void run(DocOp op);
    // The next store of the kind (a new document of customer B): true when it was stored.
    bool next(bool receipt);

    // The journal of the operation's store ("AJOURNAL.DAT" for receipts, else "TJOURNAL.DAT").
    static const char* journalOf(DocOp op);
    // The operation run in a child process killed (SIGKILL) after its n-th write, counted from the
    // first write of its journal; the child's wait status.
    int killedAfter(DocOp op, int n);
    // The operation killed after each of its writes in turn, the folder as SetUp leaves it before
    // each, until a run ends by itself; AFTER runs on each stop that left the journal pending. The
    // number of such stops.
    int eachPendingStop(DocOp op, const std::function<void(const std::string&)>& after);

    // The data of the folder: every file but the journals (with their set-aside copies), the named
    // locks and the in-use claims.
    std::map<std::string, std::string> data() const;
    // The store checker finds the folder sound, the customers' totals included (unless TOTALS is
    // false: the invoice, credit-note and receipt files alone).
    void expectSound(const std::string& what);
    // The store checker run on the folder, with the item headings the stores worked with written
    // into its parameter file: its exit code and output.
    std::pair<int, std::string> dstchk();
    // Some screen kept tells the case's document completed.
    bool told(const DocCase& c) const;
    // Some screen kept holds the text (UTF-8).
    bool shown(const std::string& text) const;
    // The lines of the company choice's box of problems, as the screens kept show them.
    std::vector<std::string> toldLines() const;
    // The company choice ends naming FILE (the conversions open it first), nothing written; the
    // locks it held let go.
    void expectChoiceEndsAt(const std::string& file);

    std::vector<std::string> screens;
    std::map<std::string, std::string> base;  // the folder as SetUp leaves it
    uint16_t A = 0, B = 0;
};

}  // namespace TESTS
