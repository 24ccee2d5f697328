// Printing invoices of a signing series against the stand-in signing server (tools/signsrv in a
// second process): three copies signed and their marks stored, a second print fetching the same
// signatures, a failure on copy 2 of 3, Esc while a copy's signature is on its way, the
// faulty-device path and a cancellation.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/journals.h"
#include "common/umas.h"
#include "config/params.h"
#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "helpers/signing_fixture.h"
#include "invoicing/apodi.h"
#include "invoicing/formix.h"
#include "invoicing/tim.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/journal.h"
#include "platform/pause.h"
#include "screen/scr.h"

namespace fs = std::filesystem;
using PLAT::gr;

namespace {

using TESTS::InvoiceSigning;

TEST_F(InvoiceSigning, ThreeCopiesSignedThenFetchedAgain) {
    startServer();
    TIM::TIMOS t;
    newInvoice(t, 1);
    EXPECT_EQ(AA(), 1);  // the clerk's store leaves a signing series' number alone
    ASSERT_TRUE(print(t, 0));
    const TIM0::RTIM r = record(0);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_GT(markAt(0, c), 0) << c;
        EXPECT_EQ(markAt(0, c), t.PAIPS[size_t(c)]) << c;
    }
    EXPECT_NE(r.PAIPS[1], r.PAIPS[2]);
    EXPECT_NE(r.PAIPS[2], r.PAIPS[3]);
    EXPECT_EQ(r.PAIPS[4], 0);
    EXPECT_EQ(AA(), 2);
    EXPECT_EQ(FORMIX::FORMIXSN, "KVX00000001");
    const std::string first = spooled();
    EXPECT_EQ(count(first, gr("Αρ.") + " 1"), 3);
    EXPECT_EQ(count(first, "KVX00000001"), 3) << first;

    // Printed again: the same signatures are fetched and nothing is stored.
    const std::string before = TESTS::readFile(company(0) + "/TM.DAT");
    ASSERT_TRUE(print(t, 0));
    EXPECT_EQ(TESTS::readFile(company(0) + "/TM.DAT"), before);
    EXPECT_EQ(spooled(), first);
    EXPECT_EQ(AA(), 2);
}

TEST_F(InvoiceSigning, AFailureOnCopy2And3TheNextPrintCompletes) {
    TIM::TIMOS t;
    t.SIGNTIMEOUT = 1;
    // A print that stops among the copies tells, until Esc, which copies it left unprinted; the
    // screen of that wait.
    auto stopped = [&] {
        std::vector<std::string> screens;
        bool printed = true;
        EXPECT_EQ(TESTS::runWithWaits(*con, {"N", "\x1b"}, screens, [&] { printed = t.PRINTPARAST(0); }), 2u);
        EXPECT_FALSE(printed);
        EXPECT_EQ(con->pending(), 0u);
        EXPECT_EQ(SCR::STACKPOINTER(), 0);
        return screens.size() == 2 ? screens[1] : std::string();
    };
    startServer({"--count", "1"});
    newInvoice(t, 1);
    std::string told = stopped();
    EXPECT_NE(told.find("ΔΕΝ ΤΥΠΩΘΗΚΑΝ ΤΑ ΑΝΤΙΓΡΑΦΑ 2-3."), std::string::npos) << told;
    EXPECT_NE(told.find("Τα τυπώνει η επανεκτύπωση. ESC"), std::string::npos) << told;
    EXPECT_GT(markAt(0, 1), 0);
    EXPECT_EQ(markAt(0, 2), 0);
    EXPECT_EQ(markAt(0, 3), 0);
    EXPECT_EQ(count(spooled(), gr("Αρ.") + " 1"), 1);
    EXPECT_EQ(AA(), 2);
    stopServer();

    startServer();
    ASSERT_TRUE(print(t, 0));
    EXPECT_GT(markAt(0, 2), markAt(0, 1));
    EXPECT_GT(markAt(0, 3), markAt(0, 2));
    EXPECT_EQ(count(spooled(), "KVX00000001"), 3);
    stopServer();

    // A stop before the last copy alone.
    startServer({"--count", "2"});
    newInvoice(t, 2);
    told = stopped();
    EXPECT_NE(told.find("ΔΕΝ ΤΥΠΩΘΗΚΕ ΤΟ ΑΝΤΙΓΡΑΦΟ 3."), std::string::npos) << told;
    EXPECT_NE(told.find("Το τυπώνει η επανεκτύπωση. ESC"), std::string::npos) << told;
    EXPECT_EQ(count(spooled(), "KVX00000001"), 2);
    EXPECT_EQ(markAt(1, 3), 0);
}

// Esc while a copy's signature is on its way. Once the server has taken the request the device
// signs it whatever the clerk does: Esc ends the wait (the box says so), the print stops there, and
// the copy's record keeps the request, whose signature the next print takes and stores before it
// goes on. Before the take the request is withdrawn and nothing is signed. Either way every
// signature the server gave is on a printed copy, or printed by the reprint, and in the document.
TEST_F(InvoiceSigning, EscWhileACopyIsSignedLosesNoSignature) {
    const std::string answers = work->file("ANSWERS");
    TESTS::writeFile(answers, "1");  // copy 1 answered at once; copy 2 held until told
    startServer({"--answers", answers});
    TIM::TIMOS t;
    newInvoice(t, 1);
    // Esc once the box tells that copy 2's request was taken and its answer is awaited.
    bool esc = false;
    con->onPoll = [&] {
        if (!esc && t.PAIPS[1] != 0 && requestTaken() &&
            PLAT::cp737ToUtf8(con->text(15, 12, 52)).find("Η ΕΑΦΔΣΣ έλαβε την αίτηση: αναμονή (ESC: αργότερα)") !=
                std::string::npos) {
            con->ch(27);
            esc = true;
        }
    };
    std::vector<std::string> screens;
    bool printed = true;
    EXPECT_EQ(TESTS::runWithWaits(*con, {"N", "\x1b"}, screens, [&] { printed = t.PRINTPARAST(0); }), 2u);
    con->onPoll = nullptr;
    EXPECT_TRUE(esc);
    EXPECT_FALSE(printed);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[1].find("ΔΕΝ ΤΥΠΩΘΗΚΑΝ ΤΑ ΑΝΤΙΓΡΑΦΑ 2-3."), std::string::npos) << screens[1];
    EXPECT_EQ(SCR::STACKPOINTER(), 0);
    EXPECT_EQ(serverTotals(), (std::vector<int32_t>{1}));
    EXPECT_EQ(markAt(0, 1), 1);
    EXPECT_EQ(markAt(0, 2), 0);
    std::string out = spooled();
    EXPECT_EQ(count(out, "KVX00000001"), 1) << out;
    // The request stays open, named by copy 2's record: nothing clears it.
    EXPECT_TRUE(requestTaken());
    ASSERT_EQ(TIM::WAITINGFOR(0, "", 1).size(), 1u);
    EXPECT_EQ(TIM::WAITINGFOR(0, "", 1)[0].COPY, 2);

    // The device answers later; the reprint first stores copy 2's signature (told), then fetches
    // both and signs copy 3.
    TESTS::writeFile(answers, "100");
    for (int i = 0; i < 500 && (any(".flg") || !any(".rpl")); ++i) PLAT::sleepMs(10);
    EXPECT_EQ(TESTS::runWithWaits(*con, {"\x1b", "N"}, screens, [&] { printed = t.PRINTPARAST(0); }), 2u);
    EXPECT_TRUE(printed);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[0].find("ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << screens[0];
    EXPECT_EQ(serverTotals(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(markAt(0, 2), 2);
    EXPECT_EQ(markAt(0, 3), 3);
    EXPECT_TRUE(TIM::WAITINGFOR(0, "", 1).empty());
    out = spooled();
    for (const char* total : {" 00000001 ", " 00000002 ", " 00000003 "}) EXPECT_EQ(count(out, total), 1) << total;

    // Esc before the server takes copy 3's request: the server is stopped once copy 2 is answered
    // (at the pause before its reply is read) and goes on once the Esc has withdrawn the request.
    newInvoice(t, 2);
    int pauses = 0;
    bool stopped = false;
    esc = false;
    PLAT::setPauseHook([&](int ms) {
        if (ms == 1500 && ++pauses == 2) stopped = kill(server, SIGSTOP) == 0;
    });
    con->onPoll = [&] {
        if (stopped && !esc && requestWritten()) {
            con->ch(27);
            esc = true;
        }
    };
    EXPECT_EQ(TESTS::runWithWaits(*con, {"N", "\x1b"}, screens, [&] { printed = t.PRINTPARAST(0); }), 2u);
    con->onPoll = nullptr;
    PLAT::setPauseHook([](int) {});
    if (stopped) kill(server, SIGCONT);
    ASSERT_TRUE(stopped && esc);
    EXPECT_FALSE(printed);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[1].find("ΔΕΝ ΤΥΠΩΘΗΚΕ ΤΟ ΑΝΤΙΓΡΑΦΟ 3."), std::string::npos) << screens[1];
    EXPECT_TRUE(fs::is_empty(folder)) << "the withdrawn request is cleared";
    EXPECT_EQ(markAt(1, 3), 0);
    ASSERT_TRUE(print(t, 0));
    EXPECT_EQ(serverTotals(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6})) << "nothing signed for the withdrawn request";
    EXPECT_EQ(markAt(1, 1), 4);
    EXPECT_EQ(markAt(1, 2), 5);
    EXPECT_EQ(markAt(1, 3), 6);
}

TEST_F(InvoiceSigning, FaultyDevicePrintsWithoutMarks) {
    FORMIX::FORMIXBAD = 1;
    FORMIX::FORMIXSN = "KVX00000001";
    TIM::TIMOS t;
    newInvoice(t, 1);
    // "No" at the faulty-device question: nothing printed, nothing stored.
    EXPECT_FALSE(print(t, 0, "NO"));
    EXPECT_EQ(markAt(0, 1), 0);
    EXPECT_EQ(spooled(), "");
    ASSERT_TRUE(print(t, 0, "NN"));
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(markAt(0, c), -1) << c;
    EXPECT_EQ(AA(), 2);
    EXPECT_EQ(count(spooled(), gr("ΧΩΡΙΣ ΣΗΜΑΝΣΗ ΛΟΓΩ ΒΛΑΒΗΣ ΤΗΣ ΕΑΦΔΣΣ ΜΕ ΑΡ.ΜΗΤΡΩΟΥ: KVX00000001")), 3);
}

TEST_F(InvoiceSigning, AMarkTheStoreRefusesIsNotPrinted) {
    FORMIX::FORMIXBAD = 1;
    FORMIX::FORMIXSN = "KVX00000001";
    TIM::TIMOS t;
    newInvoice(t, 1);
    const std::string th = company(0) + "/TH.DAT";
    const std::string kept = TESTS::readFile(th);
    fs::remove(th);
    // The mark of copy 1 cannot be stored: the copy is not printed and the refusal waits for Esc.
    con->keys("NN");
    con->ch(27);
    EXPECT_FALSE(t.PRINTPARAST(0));
    EXPECT_EQ(con->pending(), 0u);
    EXPECT_EQ(SCR::STACKPOINTER(), 0);
    EXPECT_EQ(spooled(), "");
    EXPECT_EQ(markAt(0, 1), 0);
    // With the file back the same document, as stored, prints and stores its marks.
    TESTS::writeFile(th, kept);
    ASSERT_TRUE(print(t, 0, "NN"));
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(markAt(0, c), -1) << c;
    EXPECT_EQ(count(spooled(), gr("ΧΩΡΙΣ ΣΗΜΑΝΣΗ")), 3);
}

TEST_F(InvoiceSigning, RefusedPrints) {
    TIM::TIMOS t;
    // Not stored: never printed.
    ASSERT_FALSE(TESTS::openDoc(t, 1));
    TESTS::setCustomer("ΠΑΠ");
    TIM0::XR[1] = 10;
    // Every wait for a key is answered with Esc.
    con->onIdle = [this] { con->ch(27); };
    EXPECT_FALSE(t.PRINTPARAST(0));
    // A number other than the series' next one.
    series(3, 5);
    ASSERT_TRUE(t.KTT(true, false));
    con->ch('N');
    EXPECT_FALSE(t.PRINTPARAST(0));
    con->onIdle = nullptr;
    EXPECT_EQ(spooled(), "");
    EXPECT_EQ(SCR::STACKPOINTER(), 0);
}

TEST_F(InvoiceSigning, CancellationWithoutAkar) {
    startServer();
    series(2);
    TIM::TIMOS t;
    newInvoice(t, 1);
    ASSERT_TRUE(print(t, 0));
    spooled();
    ASSERT_FALSE(TESTS::exists(company(0) + "/AKAR.DAT"));

    // Declined: the number is not used up.
    EXPECT_FALSE(print(t, 1, "O"));
    EXPECT_FALSE(TESTS::exists(company(0) + "/AKAR.DAT"));
    EXPECT_EQ(record(0).AKNUM, 0);

    ASSERT_TRUE(print(t, 1));
    const TIM0::RTIM r = record(0);
    EXPECT_EQ(r.AKNUM, 1);
    EXPECT_GT(r.AKPAIP, r.PAIPS[2]);
    EXPECT_EQ(TESTS::readFile(company(0) + "/AKAR.DAT"), std::string("\x01\0\0\0", 4));
    const std::string printed = spooled();
    EXPECT_EQ(count(printed, gr("Αρ.") + " 1"), 2);
    // Both copies carry the cancellation's one signature.
    EXPECT_EQ(count(printed, gr("  ΑΚΥΡΩΤΙΚΟ του ΤΠΥ με Αριθ: ")), 2);
}

// A cancellation whose store would be refused (a file of it gone): judged before its number is
// taken, anything sent for signing or printed, the store's own refusal told; with the device
// declared faulty the same. Nothing of it stays in memory, and with the file back it takes number 1.
class CancelNotStored : public InvoiceSigning, public ::testing::WithParamInterface<bool> {};

TEST_P(CancelNotStored, RefusedBeforeItsNumberIsTaken) {
    const bool faulty = GetParam();
    series(1);
    FORMIX::FORMIXBAD = faulty ? 1 : 0;
    FORMIX::FORMIXSN = "KVX00000001";
    if (!faulty) startServer();
    TIM::TIMOS t;
    newInvoice(t, 1);
    ASSERT_TRUE(print(t, 0, faulty ? "NN" : "N"));
    spooled();
    const size_t signedBefore = faulty ? 0 : serverTotals().size();
    const std::string th = company(0) + "/TH.DAT";
    const std::string kept = TESTS::readFile(th);
    fs::remove(th);
    std::vector<std::string> notices;
    con->onIdle = [&] {
        notices.push_back(PLAT::cp737ToUtf8(con->text(3, 22, 36)));
        con->ch(27);
    };
    con->keys(faulty ? "NN" : "N");
    EXPECT_FALSE(t.CANCEL());
    con->onIdle = nullptr;
    EXPECT_EQ(con->pending(), 0u);
    EXPECT_EQ(SCR::STACKPOINTER(), 0);
    EXPECT_EQ(t.AKNUM, 0);
    EXPECT_EQ(t.AKPAIP, 0);
    EXPECT_EQ(record(0).AKNUM, 0);
    EXPECT_EQ(spooled(), "");
    if (!faulty) {
        EXPECT_EQ(serverTotals().size(), signedBefore);
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("ΑΡΧΕΙΟ TH.DAT ΔΕΝ ΥΠΑΡΧΕΙ"), std::string::npos) << notices[0];
    EXPECT_EQ(TIM::KEPTAKAR(), std::nullopt);

    // With the file back: number 1.
    TESTS::writeFile(th, kept);
    ASSERT_TRUE(print(t, 1, faulty ? "NN" : "N"));
    EXPECT_EQ(record(0).AKNUM, 1);
    EXPECT_EQ(TIM::KEPTAKAR(), std::optional<int32_t>(1));
    EXPECT_TRUE(TIM::CHECKCANCELLATIONS().empty());
    EXPECT_TRUE(TIM::CHECKINTENTS().empty());
}

// A store file gone or put back from an older copy before a print that a store must follow: the
// first signing of an invoice, the cancellation of a signed invoice (signing series) and of one
// signed by hand (series without signing). The store is judged before anything goes out: nothing
// sent for signing, nothing printed, no cancellation number taken, and the clerk sees the store's
// own refusal.
enum class Going { FIRSTSIGNING, CANCELSIGNED, CANCELUNSIGNEDSERIES };
enum class Fault { TPEGONE, TIOLDER };
struct StoreFirstCase {
    const char* name;
    Going going;
    Fault fault;
    const char* told;
};
void PrintTo(const StoreFirstCase& c, std::ostream* o) { *o << c.name; }

class StoreJudgedFirst : public InvoiceSigning, public ::testing::WithParamInterface<StoreFirstCase> {};

TEST_P(StoreJudgedFirst, NothingSignedNorPrinted) {
    const StoreFirstCase& c = GetParam();
    signing = c.going == Going::CANCELUNSIGNEDSERIES ? 0 : 1;
    series(1);
    if (signing) startServer();
    TIM::TIMOS t;
    newInvoice(t, 1);
    if (c.going == Going::CANCELSIGNED) {
        ASSERT_TRUE(print(t, 0));
    } else if (c.going == Going::CANCELUNSIGNEDSERIES) {
        con->key(PLAT::SC::SF9);
        con->keys("42");
        con->ch(13);
        t.MANUALMARK();
        ASSERT_EQ(markAt(0, 1), 42);
    }
    spooled();
    if (c.fault == Fault::TPEGONE) {
        fs::remove(company(0) + "/TPE.DAT");
    } else {
        // Invoice 2 stored, then the number index put back as it was before.
        const std::string ti = TESTS::readFile(company(0) + "/TI.DAT");
        TIM::TIMOS other;
        newInvoice(other, 2);
        TESTS::writeFile(company(0) + "/TI.DAT", ti);
    }
    ASSERT_TRUE(TESTS::openDoc(t, 1));
    const TIM0::RTIM before = record(0);
    const size_t signedBefore = signing ? serverTotals().size() : 0;
    std::vector<std::string> notices;
    con->onIdle = [&] {
        notices.push_back(UMAS::trim(PLAT::cp737ToUtf8(con->text(3, 22, 36))) + "|" +
                          UMAS::trim(PLAT::cp737ToUtf8(con->text(3, 23, 36))));
        con->ch(27);
    };
    con->keys("N");
    EXPECT_FALSE(c.going == Going::FIRSTSIGNING ? t.PRINTPARAST(0) : t.CANCEL());
    con->onIdle = nullptr;
    EXPECT_EQ(con->pending(), 0u);
    EXPECT_EQ(SCR::STACKPOINTER(), 0);
    if (signing) {
        EXPECT_EQ(serverTotals().size(), signedBefore) << "signed";
        EXPECT_TRUE(fs::is_empty(folder)) << "a request left";
    }
    EXPECT_EQ(spooled(), "");
    const TIM0::RTIM after = record(0);
    EXPECT_EQ(after.PAIPS, before.PAIPS);
    EXPECT_EQ(after.AKNUM, 0);
    EXPECT_EQ(after.AKPAIP, 0);
    EXPECT_EQ(TIM::KEPTAKAR(), std::nullopt);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::string(c.told) + "|ΔΕΝ ΓΙΝΕΤΑΙ ΚΑΤΑΧΩΡΗΣΗ. Πατήστε ESC.") << notices[0];
}

const StoreFirstCase STOREFIRST[] = {
    {"FirstSigningTPEGone", Going::FIRSTSIGNING, Fault::TPEGONE, "ΑΡΧΕΙΟ TPE.DAT ΔΕΝ ΥΠΑΡΧΕΙ."},
    {"FirstSigningTIOlder", Going::FIRSTSIGNING, Fault::TIOLDER, "ΑΡΧΕΙΟ TI.DAT ΠΑΛΑΙΟΤΕΡΟ."},
    {"CancelSignedTPEGone", Going::CANCELSIGNED, Fault::TPEGONE, "ΑΡΧΕΙΟ TPE.DAT ΔΕΝ ΥΠΑΡΧΕΙ."},
    {"CancelSignedTIOlder", Going::CANCELSIGNED, Fault::TIOLDER, "ΑΡΧΕΙΟ TI.DAT ΠΑΛΑΙΟΤΕΡΟ."},
    {"CancelWithoutSigningTPEGone", Going::CANCELUNSIGNEDSERIES, Fault::TPEGONE, "ΑΡΧΕΙΟ TPE.DAT ΔΕΝ ΥΠΑΡΧΕΙ."},
    {"CancelWithoutSigningTIOlder", Going::CANCELUNSIGNEDSERIES, Fault::TIOLDER, "ΑΡΧΕΙΟ TI.DAT ΠΑΛΑΙΟΤΕΡΟ."},
};

INSTANTIATE_TEST_SUITE_P(FileAtFault, StoreJudgedFirst, ::testing::ValuesIn(STOREFIRST),
                         [](const ::testing::TestParamInfo<StoreFirstCase>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(SignedOrFaulty, CancelNotStored, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DeviceFaulty" : "Signed"; });

TEST_F(InvoiceSigning, ASeriesWithoutSigningAndAChangedSignedDocument) {
    signing = 0;
    series(0);  // no copies set: one copy
    TIM::TIMOS t;
    newInvoice(t, 1);
    const std::string before = TESTS::readFile(company(0) + "/TM.DAT");
    ASSERT_TRUE(print(t, 0));
    EXPECT_EQ(TESTS::readFile(company(0) + "/TM.DAT"), before);
    EXPECT_EQ(count(spooled(), gr("Αρ.") + " 1"), 1);
    EXPECT_TRUE(fs::is_empty(folder));

    // A signed document changed afterwards: neither stored nor printed again.
    con->key(PLAT::SC::SF9);
    con->keys("42");
    con->ch(13);
    t.MANUALMARK();
    ASSERT_EQ(markAt(0, 1), 42);
    TIM0::XR[1] = 200;
    std::vector<std::string> notices;
    con->onIdle = [&] {
        notices.push_back(PLAT::cp737ToUtf8(con->text(3, 22, 36)));
        con->ch(27);
    };
    EXPECT_FALSE(t.KTT(true, false));
    EXPECT_FALSE(t.PRINTPARAST(0));
    con->onIdle = nullptr;
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0].find("ΔΕΝ ΓΙΝΕΤΑΙ ΑΛΛΑΓΗ ΣΤΟΙΧΕΙΩΝ"), std::string::npos);
    EXPECT_NE(notices[1].find("ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ"), std::string::npos);
    EXPECT_EQ(record(0).XR[1], 10000);
    EXPECT_EQ(spooled(), "");

    // Its cancellation in a series without signing: printed, then stored with its number.
    TIM0::XR[1] = 100;
    ASSERT_TRUE(print(t, 1));
    EXPECT_EQ(record(0).AKNUM, 1);
    EXPECT_EQ(record(0).AKPAIP, 0);
    EXPECT_EQ(TESTS::readFile(company(0) + "/AKAR.DAT"), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(count(spooled(), gr("  ΑΚΥΡΩΤΙΚΟ του ΤΠΥ με Αριθ: ")), 1);
}

// ---- The cancellation of a signed document, as it was signed -------------------------------------------

enum class Typed { AMOUNT, TEXT, CUSTOMER, NOTHING };

struct CancelCase {
    const char* name;
    uint8_t kind;  // 0 invoice, 2 credit note
    bool signing;  // the series signs; otherwise the mark is typed by hand
    Typed typed;   // what the clerk typed over the signed document before Shift-F10
};

class CancelAsSigned : public InvoiceSigning, public ::testing::WithParamInterface<CancelCase> {
protected:
    // The layout: the number, the customer, the reference of line 1, its amount, the VAT and the
    // total, one field a row.
    void layout() {
        std::string l(PARAMS::PARTIM4_SIZE, '\0');
        const std::pair<int, std::string> fields[] = {{1, gr("@Αρ.")}, {3, ""}, {49, ""}, {60, ""}, {79, ""}, {80, ""}};
        uint8_t row = 1;
        for (const auto& [f, per] : fields)
            PARAMS::RECPARTIM4{per, 0, 0, 5, row++, 0, 0}.encode(reinterpret_cast<uint8_t*>(l.data()) +
                                                                size_t(f - 1) * PARAMS::RECPARTIM4::SIZE);
        TESTS::writeFile(company(0) + "/PARTIM4.dat", l);
    }
    // Record XN of the kind's record file.
    std::string raw(uint8_t kind, uint16_t xn) const {
        const std::string f = TESTS::readFile(company(0) + (kind == 2 ? "/SM.DAT" : "/TM.DAT"));
        return f.size() < size_t(xn + 1) * TIM0::RTIM::SIZE ? std::string() : f.substr(size_t(xn) * TIM0::RTIM::SIZE, TIM0::RTIM::SIZE);
    }
    // An unsigned invoice stored for a customer, so that its totals are not 0.
    void earlier(int n, const char* name, double amount) {
        TIM::TIMOS t;
        ASSERT_FALSE(TESTS::openDoc(t, n));
        TESTS::setCustomer(name);
        TIM0::XR[1] = amount;
        ASSERT_TRUE(t.KTT(true, false));
    }
};

// A signed invoice or credit note (signed by the server, or marked by hand in a series without
// signing) of 100.00 for ΠΑΠΑΔΟΠΟΥΛΟΣ, with 500 typed over its amount, a text changed, another
// customer, or nothing, then cancelled: the clerk is told that the changes were dropped; the
// cancellation prints the signed amounts, customer and text; the record is the signed one byte for
// byte but its cancellation's number and mark; and both customers' totals are as they were before
// the document.
TEST_P(CancelAsSigned, PrintsStoresAndPostsTheDocumentAsSigned) {
    const CancelCase& c = GetParam();
    signing = c.signing ? 1 : 0;
    series(1);
    series(1, 1, "PSEIRES.DAT");
    {
        const std::string img = TESTS::readFile(company(0) + "/PSEIRES.DAT");
        PARAMS::SEIRES_CREATEFILES(1, PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(img.data())));
    }
    layout();
    const uint16_t beta = TESTS::addCustomer("ΒΗΤΑ");
    earlier(50, "ΠΑΠ", 10);
    earlier(51, "ΒΗΤΑ", 20);
    TESTS::setCustomer("ΠΑΠ");
    ASSERT_NE(APODI::PR, beta);
    const uint16_t first = APODI::PR;
    const int32_t firstXR = TESTS::customerXR(first), betaXR = TESTS::customerXR(beta);
    ASSERT_NE(firstXR, 0);
    ASSERT_NE(betaXR, 0);
    if (c.signing) startServer();

    TIM::TIMOS t(c.kind);
    t.ASKS = true;
    ASSERT_FALSE(TESTS::openDoc(t, 1));
    TESTS::setCustomer("ΠΑΠ");
    TIM0::XR[1] = 100;
    TIM0::NO[1] = UMAS::padTo("REF1", 9);
    ASSERT_TRUE(t.KTT(true, false));
    const uint16_t xn = APODI::XN;
    if (c.signing) {
        ASSERT_TRUE(print(t, 0));
    } else {
        con->key(PLAT::SC::SF9);
        con->keys("42");
        con->ch(13);
        t.MANUALMARK();
    }
    const std::string signedRecord = raw(c.kind, xn);
    ASSERT_NE(TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(signedRecord.data())).PAIPS[1], 0);
    ASSERT_NE(TESTS::customerXR(first), firstXR);
    spooled();

    switch (c.typed) {
        case Typed::AMOUNT: TIM::SETLINE(1, 500); break;
        case Typed::TEXT:
            TIM0::NO[1] = UMAS::padTo("CHANGED", 9);
            TIM0::DS[1] = "CHANGED";
            break;
        case Typed::CUSTOMER: TESTS::setCustomer("ΒΗΤΑ"); break;
        case Typed::NOTHING: break;
    }
    const bool changed = c.typed != Typed::NOTHING;
    if (changed) {
        // F1 is refused (until Esc).
        con->ch(27);
        EXPECT_FALSE(t.KTT(true, false));
        EXPECT_EQ(con->pending(), 0u);
    }
    std::vector<std::string> screens;
    bool printed = false;
    const std::vector<std::string> answers = changed ? std::vector<std::string>{"\x1b", "N"} : std::vector<std::string>{"N"};
    EXPECT_EQ(TESTS::runWithWaits(*con, answers, screens, [&] { printed = t.CANCEL(); }), answers.size());
    EXPECT_TRUE(printed);
    EXPECT_EQ(con->pending(), 0u);
    EXPECT_EQ(SCR::STACKPOINTER(), 0);
    ASSERT_EQ(screens.size(), answers.size());
    if (changed) {
        EXPECT_NE(screens[0].find("ΟΙ ΑΛΛΑΓΕΣ ΔΕΝ ΚΡΑΤΗΘΗΚΑΝ."), std::string::npos) << screens[0];
        EXPECT_NE(screens[0].find("Ακυρώνεται όπως σημάνθηκε. ESC"), std::string::npos) << screens[0];
    }
    EXPECT_NE(screens.back().find(c.kind == 2 ? "ΝΑ ΤΥΠΩΘΕΙ ΑΚΥΡΩΤΙΚΟ ΠΙΣ.ΤΙΜ" : "ΝΑ ΕΚΤΥΠΩΘΕΙ ΑΚΥΡΩΤΙΚΟ ΤΠΥ"),
              std::string::npos)
        << screens.back();

    // The cancellation document: the signed amounts, customer and reference.
    const std::string out = spooled();
    EXPECT_EQ(count(out, c.kind == 2 ? gr("ΑΚΥΡΩΤΙΚΟ του ΠΙΣΤ.ΤΙΜ. με Αριθ: 1") : gr("ΑΚΥΡΩΤΙΚΟ του ΤΠΥ με Αριθ: 1")), 1)
        << out;
    for (const char* amount : {"-100.00", "-24.00", "-124.00"}) EXPECT_EQ(count(out, amount), 1) << amount << "\n" << out;
    EXPECT_EQ(count(out, gr("ΠΑΠΑΔΟΠΟΥΛΟΣ")), 1) << out;
    EXPECT_EQ(count(out, "REF1"), 1) << out;
    for (const std::string& never : {std::string("500.00"), std::string("620.00"), gr("ΒΗΤΑ"), std::string("CHANGED")})
        EXPECT_EQ(out.find(never), std::string::npos) << never << "\n" << out;

    // The record: the signed one, but for its cancellation's number and mark.
    const std::string now = raw(c.kind, xn);
    ASSERT_EQ(now.size(), TIM0::RTIM::SIZE);
    EXPECT_EQ(now.substr(0, TIM0::RTIM::O_AKNUM), signedRecord.substr(0, TIM0::RTIM::O_AKNUM));
    EXPECT_EQ(now.substr(TIM0::RTIM::O_FILLER), signedRecord.substr(TIM0::RTIM::O_FILLER));
    const TIM0::RTIM r = TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(now.data()));
    EXPECT_EQ(r.AKNUM, 1);
    if (c.signing) {
        EXPECT_GT(r.AKPAIP, r.PAIPS[1]);
    } else {
        EXPECT_EQ(r.AKPAIP, 0);
    }
    EXPECT_EQ(TESTS::readFile(company(0) + "/AKAR.DAT"), std::string("\x01\0\0\0", 4));

    // Both customers' totals: as before the document.
    EXPECT_EQ(TESTS::customerXR(first), firstXR);
    EXPECT_EQ(TESTS::customerXR(beta), betaXR);
}

const CancelCase CANCELCASES[] = {
    {"SignedInvoice_Amount", 0, true, Typed::AMOUNT},
    {"SignedInvoice_Text", 0, true, Typed::TEXT},
    {"SignedInvoice_Customer", 0, true, Typed::CUSTOMER},
    {"SignedInvoice_Nothing", 0, true, Typed::NOTHING},
    {"SignedCreditNote_Amount", 2, true, Typed::AMOUNT},
    {"SignedCreditNote_Text", 2, true, Typed::TEXT},
    {"SignedCreditNote_Customer", 2, true, Typed::CUSTOMER},
    {"SignedCreditNote_Nothing", 2, true, Typed::NOTHING},
    {"MarkedByHand_Amount", 0, false, Typed::AMOUNT},
    {"MarkedByHand_Text", 0, false, Typed::TEXT},
    {"MarkedByHand_Customer", 0, false, Typed::CUSTOMER},
    {"MarkedByHand_Nothing", 0, false, Typed::NOTHING},
};

INSTANTIATE_TEST_SUITE_P(EveryKind, CancelAsSigned, ::testing::ValuesIn(CANCELCASES),
                         [](const ::testing::TestParamInfo<CancelCase>& i) { return std::string(i.param.name); });

// A document cancelled while its series did not sign, its cancellation reprinted once the series
// signs: the reprint signs the cancellation and stores its mark, and posts nothing again; the
// reprint after that fetches the mark and stores nothing.
TEST_F(InvoiceSigning, ACancellationReprintedLaterNeverPostsAgain) {
    signing = 0;
    series(1);
    TIM::TIMOS t;
    t.ASKS = true;
    newInvoice(t, 1);
    const uint16_t pr = APODI::PR;
    con->key(PLAT::SC::SF9);
    con->keys("42");
    con->ch(13);
    t.MANUALMARK();
    ASSERT_TRUE(print(t, 1));
    ASSERT_EQ(record(0).AKNUM, 1);
    EXPECT_EQ(TESTS::customerXR(pr), 0);
    spooled();

    signing = 1;
    series(1, 2);
    startServer();
    for (int reprint = 1; reprint <= 2; ++reprint) {
        SCOPED_TRACE(reprint);
        const std::string before = TESTS::readFile(company(0) + "/TM.DAT");
        TIM::TIMOS again;
        again.ASKS = true;
        ASSERT_TRUE(TESTS::openDoc(again, 1));
        ASSERT_EQ(again.AKNUM, 1);
        std::vector<std::string> screens;
        EXPECT_EQ(TESTS::runWithWaits(*con, {"N"}, screens, [&] { again.SHOWCANCELLED(); }), 1u);
        ASSERT_EQ(screens.size(), 1u);
        EXPECT_NE(screens[0].find("ΝΑ ΞΑΝΑΤΥΠΩΘΕΙ ΤΟ ΑΚΥΡΩΤΙΚΟ"), std::string::npos) << screens[0];
        const std::string after = TESTS::readFile(company(0) + "/TM.DAT");
        const TIM0::RTIM r = record(0);
        EXPECT_GT(r.AKPAIP, 0);
        if (reprint == 1) {
            EXPECT_EQ(after.substr(0, TIM0::RTIM::O_AKPAIP), before.substr(0, TIM0::RTIM::O_AKPAIP));
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(TESTS::customerXR(pr), 0);
        EXPECT_EQ(count(spooled(), gr("  ΑΚΥΡΩΤΙΚΟ του ΤΠΥ με Αριθ: ")), 1);
    }
}

// ---- Stopped between what went out and its store -----------------------------------------------------------

// The first signing of three copies, the cancellation of a signed invoice or credit note, the
// cancellation of an invoice of a series without signing (its mark typed by hand): the workstation
// killed right after each change it makes on the disk, from the opening of the document on, then,
// in turn, the same workstation printing (or cancelling) again at once, another workstation opening
// it first, or the company choice's completion first. Each time: the device signed one signature
// per copy and one per cancellation, each on its document; a cancelled document counts in no
// customer total; every cancellation number taken is on the document or a gap that was told; no
// intent is left and the checker finds nothing.
enum class Stopped { COPIES, CANCEL_INVOICE, CANCEL_CREDIT, CANCEL_UNSIGNED };
struct StopCase {
    const char* name;
    Stopped what;
};
void PrintTo(const StopCase& c, std::ostream* o) { *o << c.name; }

class StoppedSigning : public InvoiceSigning, public ::testing::WithParamInterface<StopCase> {
protected:
    // Every notice shown is noted in "told.txt" (the child's too) and taken away with Esc.
    // Ν at each question.
    void noteNotices() {
        con->onIdle = [this] {
            const std::string row22 = PLAT::cp737ToUtf8(con->text(1, 22, 80)),
                              row23 = PLAT::cp737ToUtf8(con->text(1, 23, 80));
            const bool asked =
                row23.find("(Ν/Ο)") != std::string::npos || row23.find("ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ") != std::string::npos;
            if (asked && ++answered < 20) {
                con->ch('N');
                return;
            }
            std::ofstream("told.txt", std::ios::app) << row22 << row23 << "\n";
            con->ch(27);
        };
    }
    int answered = 0;
    TIM0::RTIM doc(uint8_t kind) const {
        const std::string b = TESTS::readFile(company(0) + (kind == 2 ? "/SM.DAT" : "/TM.DAT"));
        return TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(b.data()));
    }
    // Opens document 1 as the editor does (a stopped store of the kind completed first) and prints
    // it (COPIES) or cancels it; a document found cancelled already is shown as such, and the reprint
    // of its cancellation that the display offers is taken.
    void act(uint8_t kind, bool copies) {
        TIM::TIMOS t(kind);
        t.ASKS = true;
        bool found = false;
        {
            JOURNALS::Settled late(JOURNALS::INVOICES);
            found = TESTS::openDoc(t, 1);
            late.release();
            late.tell();
        }
        if (!found) return;
        answered = 0;
        if (copies)
            t.PRINTPARAST(0);
        else if (t.AKNUM == 0)
            t.CANCEL();
        else
            t.PRINTPARAST(1);
    }
};

TEST_P(StoppedSigning, NothingThatWentOutIsLostOrGivenTwice) {
    const StopCase c = GetParam();
    const uint8_t kind = c.what == Stopped::CANCEL_CREDIT ? 2 : 0;
    const bool copies = c.what == Stopped::COPIES, signs = c.what != Stopped::CANCEL_UNSIGNED;
    signing = signs ? 1 : 0;
    series(copies ? 3 : 1, 1, kind == 2 ? "PSEIRES.DAT" : "SEIRES.DAT");
    if (kind == 2) {
        const std::string img = TESTS::readFile(company(0) + "/PSEIRES.DAT");
        PARAMS::SEIRES_CREATEFILES(1, PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(img.data())));
    }
    if (signs) startServer();
    {
        TIM::TIMOS t(kind);
        newInvoice(t, 1);
        if (copies) {
        } else if (signs) {
            ASSERT_TRUE(print(t, 0));
        } else {
            con->key(PLAT::SC::SF9);
            con->keys("41");
            con->ch(13);
            t.MANUALMARK();
        }
        ASSERT_NE(copies || doc(kind).PAIPS[1] != 0, false);
    }
    spooled();
    const uint16_t pr = doc(kind).PR;
    const size_t signedBefore = signs ? serverTotals().size() : 0;
    const std::string dir = "DATABASE/ARXEIO0";
    const CRASH::Folder base = CRASH::snapshot(dir), srv = CRASH::snapshot(state), xch = CRASH::snapshot(folder);
    const std::string ws = UMAS::USER_ID, other = ws == "2" ? "3" : "2";
    int k = 1;
    for (; k < 400; ++k) {
        stopServer();
        CRASH::restore(dir, base);
        CRASH::restore(state, srv);
        CRASH::restore(folder, xch);
        fs::remove("told.txt");
        UMAS::USER_ID = ws;
        if (signs) startServer();
        const int status = TESTS::runInChild([&] {
            PLAT::setThrowOnExit(false);
            noteNotices();
            PLAT::killAfterWrites(k);
            act(kind, copies);
            PLAT::killAfterWrites(0);
            return 0;
        });
        const std::string what = std::string(c.name) + ", killed after change " + std::to_string(k);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << what << ": " << status;
        if (killed) {
            // Started again: k % 3 says how.
            noteNotices();
            if (k % 3 == 1) UMAS::USER_ID = other;  // another workstation opens it first
            if (k % 3 != 2) TIM::COMPLETEINTENTS().tell();  // the company choice, or the opening
            act(kind, copies);
            con->onIdle = nullptr;
        }
        con->onIdle = nullptr;
        const TIM0::RTIM r = doc(kind);
        const std::vector<int32_t> totals = signs ? serverTotals() : std::vector<int32_t>{};
        if (copies) {
            ASSERT_EQ(totals.size(), 3u) << what;
            EXPECT_EQ((std::set<int32_t>{r.PAIPS[1], r.PAIPS[2], r.PAIPS[3]}),
                      (std::set<int32_t>(totals.begin(), totals.end())))
                << what;
        } else {
            if (signs) {
                ASSERT_EQ(totals.size(), signedBefore + 1) << what;
                EXPECT_EQ(r.AKPAIP, totals.back()) << what;
            }
            EXPECT_GE(r.AKNUM, 1) << what;
            EXPECT_EQ(TIM::KEPTAKAR(), std::optional<int32_t>(r.AKNUM)) << what;
            EXPECT_EQ(TESTS::customerXR(pr), 0) << what;
            // Every number below it is a gap that was told.
            const std::string told = TESTS::exists("told.txt") ? TESTS::readFile("told.txt") : "";
            for (const int32_t g : TIM::CANCELLATIONGAPS())
                EXPECT_NE(told.find("ΑΚΥΡΩΤΙΚΟ " + std::to_string(g) + " ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), std::string::npos)
                    << what << ": gap " << g << " untold:\n" << told;
        }
        for (const std::string& e : TIM::CHECKINTENTS()) ADD_FAILURE() << what << ": " << e;
        for (const std::string& e : TIM::CHECKCANCELLATIONS()) ADD_FAILURE() << what << ": " << e;
        if (HasFailure() || !killed) break;
    }
    UMAS::USER_ID = ws;
    EXPECT_GT(k, 5);
    std::printf("[          ] %s: killed after each of %d changes\n", c.name, k - 1);
}

const StopCase STOPCASES[] = {
    {"ThreeCopies", Stopped::COPIES},
    {"CancelInvoice", Stopped::CANCEL_INVOICE},
    {"CancelCreditNote", Stopped::CANCEL_CREDIT},
    {"CancelWithoutSigning", Stopped::CANCEL_UNSIGNED},
};
INSTANTIATE_TEST_SUITE_P(Each, StoppedSigning, ::testing::ValuesIn(STOPCASES),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

}  // namespace
