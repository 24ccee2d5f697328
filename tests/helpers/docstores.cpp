/*
 * A gtest fixture for tests of document stores, built on a one-company installation in a
 * memory-backed work folder. The fixture fixes the clock, adds a second invoice series, two
 * customers and a set of stored and deleted documents, then keeps that state as base. run performs
 * one DocOp. killedAfter runs an op in a child that is killed after n journal writes, and
 * eachPendingStop walks n upward, restoring base each time. Each screen the console shows while
 * idle is kept and answered with Escape, and shown, told and toldLines search those screens.
 * data() is the company's files without journals, lock files and claim files.
 */
#include "helpers/docstores.h"

#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "customers/arpel.h"
#include "helpers/invoices.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/journal.h"
#include "shell/korvex.h"
#include "upgrades/old_layouts.h"

using PLAT::gr;

namespace TESTS {


namespace {

// RUF is called when the receipt already exists and CLLS when it does not. The return value tells
// which, so deleteReceipt calls DEL only on an existing receipt.
bool openReceipt(APOD0::APODS& a, int n) {
    a.KV = std::to_string(n);
    a.CHO();
    bool zb = false;
    if (APODI::BOO)
        a.RUF(zb);
    else
        a.CLLS();
    a.BKV = a.KV;
    return APODI::BOO;
}

// Each char is passed through uint8_t so bytes above 127 reach toupper as valid values.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

}  // namespace

void DocStores::SetUp() {
    Installation::SetUp();
    // A memory file system where there is one: every store flushes its journal and its files.
    work.reset();
    work = std::make_unique<TempWorkDir>("/dev/shm");
    install(companies(1));
    // Gives every run the same now.
    PLAT::setFixedNow(PLAT::DateTime{2026, 3, 20, 10, 0, 0, 0});
    start();
    // The credit notes' files, and the series ΓΔ of invoices.
    std::string img = readFile(dir() + "/PSEIRES.DAT");
    // The first call creates the credit notes' files from PSEIRES.DAT. The table is then read from
    // SEIRES.DAT, entry 1 is set to series ΓΔ starting at 1, and it is written back before the
    // invoice files are created.
    PARAMS::SEIRES_CREATEFILES(1, PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(img.data())));
    const std::string sf = dir() + "/SEIRES.DAT";
    img = readFile(sf);
    PARAMS::SEIRESTABLE t = PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(img.data()));
    t[1].SEIRA = gr("ΓΔ");
    t[1].AA = 1;
    PARAMS::encodeSEIRES(t, reinterpret_cast<uint8_t*>(img.data()));
    writeFile(sf, img);
    PARAMS::SEIRES_CREATEFILES(0, t);
    A = addCustomer("ΑΛΦΑ Α.Ε.");
    B = addCustomer("ΒΗΤΑ");
    // The documents the cases change or delete; a deleted invoice leaves a free record.
    ASSERT_TRUE(storeInvoice(0, 5, "ΒΗΤΑ", "150326", 100));
    ASSERT_TRUE(storeInvoice(0, 6, "ΑΛΦΑ", "150326", 60));
    ASSERT_TRUE(storeInvoice(0, 173, "ΑΛΦΑ", "100326", 200));
    ASSERT_TRUE(deleteInvoice(0, 6));
    ASSERT_TRUE(storeInvoice(2, 11, "ΑΛΦΑ", "120326", 40));
    ASSERT_TRUE(storeReceipt(true, 3, "ΑΛΦΑ", "050326", "50.00"));
    ASSERT_TRUE(storeReceipt(false, 4, "ΑΛΦΑ", "060326", "20.00"));
    // eachPendingStop restores this image before each try.
    base = OLD::snapshot(dir());
    // Invoice 174 takes the free record.
    ASSERT_EQ(readFile(dir() + "/TD.DAT").substr(0, 4), std::string("\x01\x00\x01\x00", 4));
}

void DocStores::TearDown() {
    // Undoes the global state set by SetUp and start before the installation is torn down.
    PLAT::recordFileEvents(false);
    PLAT::setFixedNow(std::nullopt);
    UMAS::EURO = 0;
    con->onIdle = nullptr;
    Installation::TearDown();
}

void DocStores::keepScreens() {
    // Escape answers each prompt, so a store waiting for input returns instead of blocking the
    // test.
    con->onIdle = [this] {
        screens.push_back(con->dump());
        con->ch(27);
    };
}

void DocStores::start() {
    screens.clear();
    keepScreens();
    // Runs the company choice with screens being kept; expectChoiceEndsAt relies on this call
    // throwing ProgramExit.
    KORVEX::afterChoice();
    // The rate and the item headings every store of the tests works with.
    UMAS::EURO = 340.75;
    // Cleared first so no heading from an earlier start lingers.
    PARAMS::PARTIM1 = {};
    PARAMS::PARTIM1[1] = gr("_ΑΜΟΙΒΗ");
    PARAMS::PARTIM1[18] = gr("ΛΟΙΠΑ=24");
    TIM0::FP = "24";
}

bool DocStores::storeInvoice(uint8_t kind, int number, const char* customer, const char* hm, double amount,
                             const char* series) {
    TIM::TIMOS t(kind);
    openDoc(t, number, series);
    setCustomer(customer);
    TIM0::HM = hm;
    TIM0::XR[1] = amount;
    TIM0::XR[2] = 470.87;
    return t.KTT(true, false);
}

bool DocStores::deleteInvoice(uint8_t kind, int number) {
    TIM::TIMOS t(kind);
    // A document that can't be opened is not deleted, and the call returns false.
    if (!openDoc(t, number)) return false;
    t.BTM = TIM0::TM;
    return t.DEL();
}

bool DocStores::storeReceipt(bool collection, int n, const char* customer, const char* hm, const char* ps) {
    APOD0::APODS a(collection);
    openReceipt(a, n);
    a.HM = hm;
    setCustomer(customer);
    a.PS = ps;
    return a.KTT();
}

bool DocStores::deleteReceipt(bool collection, int n) {
    APOD0::APODS a(collection);
    return openReceipt(a, n) && a.DEL();
}

void DocStores::run(DocOp op) {
    switch (op) {
        // ASSERT macros return from run on failure, so a failed store skips the rest of the case.
        case DocOp::NEW_INVOICE: ASSERT_TRUE(storeInvoice(0, 174, "ΑΛΦΑ", "180326", 0)); break;
        case DocOp::NEW_SERIES_INVOICE: ASSERT_TRUE(storeInvoice(0, 174, "ΑΛΦΑ", "180326", 12, "ΓΔ")); break;
        case DocOp::CHANGED_INVOICE: {
            TIM::TIMOS t(0);
            ASSERT_TRUE(openDoc(t, 173));
            setCustomer("ΒΗΤΑ");
            TIM0::HM = "190326";
            TIM0::XR[1] = 250;
            ASSERT_TRUE(t.KTT(true, false));
            break;
        }
        case DocOp::DELETED_INVOICE: ASSERT_TRUE(deleteInvoice(0, 5)); break;
        case DocOp::NEW_CREDIT: ASSERT_TRUE(storeInvoice(2, 12, "ΒΗΤΑ", "180326", 30)); break;
        case DocOp::DELETED_CREDIT: ASSERT_TRUE(deleteInvoice(2, 11)); break;
        case DocOp::NEW_RECEIPT: ASSERT_TRUE(storeReceipt(true, 8, "ΑΛΦΑ", "180326", "470.87")); break;
        case DocOp::CHANGED_RECEIPT: {
            APOD0::APODS a(false);
            ASSERT_TRUE(openReceipt(a, 4));
            setCustomer("ΒΗΤΑ");
            a.PS = "25.00";
            ASSERT_TRUE(a.KTT());
            break;
        }
        case DocOp::DELETED_CUSTOMER: {
            ARP0::RR0 r;
            ASSERT_TRUE(ARP0::readRecord(0, A, r));
            JOURNALS::RECOVERY late;
            ASSERT_EQ(ARPEL::DELETECUSTOMER(0, A, r.EA, late), ARPEL::Deleted::DONE);
            break;
        }
        case DocOp::DELETED_RECEIPT: ASSERT_TRUE(deleteReceipt(true, 3)); break;
        case DocOp::CANCELLED_INVOICE: {
            // The cancellation's own store, as a series without signing makes it once printed.
            TIM::TIMOS t(0);
            ASSERT_TRUE(openDoc(t, 173));
            ASSERT_NE(t.PAIPS[1], 0);
            // Asserts that the invoice already has a nonzero PAIPS[1], and numbers the
            // cancellation one past AKAR().
            t.AKNUM = TIM::AKAR() + 1;
            ASSERT_TRUE(t.KTT(false, false));
            break;
        }
    }
}

bool DocStores::next(bool receipt) {
    return receipt ? storeReceipt(true, 300, "ΒΗΤΑ", "190326", "10.00") : storeInvoice(0, 300, "ΒΗΤΑ", "190326", 10);
}

const char* DocStores::journalOf(DocOp op) {
    // Receipt operations use APOD0's journal; every other operation, customer deletion included,
    // uses TIM's.
    return op == DocOp::NEW_RECEIPT || op == DocOp::CHANGED_RECEIPT || op == DocOp::DELETED_RECEIPT ? APOD0::AJOURNAL
                                                                                                   : TIM::TJOURNAL;
}

int DocStores::killedAfter(DocOp op, int n) {
    // The op runs in a child, so a kill leaves the parent's state intact. Exit status 2 reports a
    // gtest failure inside the child, and 0 a clean run.
    return runInChild([&] {
        PLAT::setThrowOnExit(false);
        PLAT::killAfterWrites(n, journalOf(op));
        run(op);
        PLAT::killAfterWrites(0);
        return ::testing::Test::HasFailure() ? 2 : 0;
    });
}

// Stops at the first n for which the child exits instead of being killed, which is when the op
// needs fewer than n journal writes. A kill that left the journal other than PENDING is not
// counted and gets no AFTER call. The loop also ends at the first failure AFTER records.
int DocStores::eachPendingStop(DocOp op, const std::function<void(const std::string&)>& after) {
    int stops = 0;
    for (int n = 1;; ++n) {
        OLD::restore(base, dir());
        const int status = killedAfter(op, n);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "write " << n;
            break;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "write " << n;
        if (PLAT::Journal(UMAS::PATH + journalOf(op)).read().state != PLAT::Journal::State::PENDING) continue;
        ++stops;
        after("killed after write " + std::to_string(n));
        if (::testing::Test::HasFailure()) break;
    }
    return stops;
}

std::map<std::string, std::string> DocStores::data() const {
    auto files = OLD::snapshot(dir());
    for (auto it = files.begin(); it != files.end();) {
        const std::string u = upper(it->first);
        const std::string stem = u.substr(0, u.find('.'));
        // Names are compared in upper case, and the journals are matched by the stem before the
        // first dot, whatever their extension.
        const bool journal = stem == "TJOURNAL" || stem == "AJOURNAL";
        const bool lock = u == "FTIM.DAT" || u == "FPEL.DAT" || u == "FAPO.DAT" || u == "FPAR.DAT" || u == "FDIA.DAT";
        const bool claims = u == "NUTI.DAT" || u == "NUAP.DAT";
        it = journal || lock || claims ? files.erase(it) : std::next(it);
    }
    return files;
}

void DocStores::expectSound(const std::string& what) {
    const TIM::CHECKED c = TIM::CHECKSTORES();
    for (const auto& p : c.PROBLEMS) ADD_FAILURE() << what << ": " << p;
}

std::pair<int, std::string> DocStores::dstchk() {
    // The item headings that start set are written to PARTIM1.dat first, so the checker sees the
    // same headings and, through --euro, the same rate. The exit code and the combined output are
    // returned.
    std::string headings(PARAMS::PARTIM1_SIZE, '\0');
    PARAMS::encodePARTIM1(PARAMS::PARTIM1, reinterpret_cast<uint8_t*>(headings.data()));
    writeFile(dir() + "/PARTIM1.dat", headings);
    const std::string out = work->file("checker.out");
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " --euro 340.75 " + dir() + " > " + out + " 2>&1").c_str());
    return {WEXITSTATUS(rc), readFile(out)};
}

bool DocStores::shown(const std::string& text) const {
    for (const std::string& s : screens)
        if (s.find(text) != std::string::npos) return true;
    return false;
}

// One screen must hold both the case's text and the completion line for a deletion or a store;
// text split across two screens does not count.
bool DocStores::told(const DocCase& c) const {
    for (const std::string& s : screens)
        if (s.find(c.told) != std::string::npos &&
            s.find(c.deletion ? "ΔΙΑΚΟΠΕΙΣΑ ΔΙΑΓΡΑΦΗ ΟΛΟΚΛΗΡΩΘΗΚΕ" : "ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ") != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> DocStores::toldLines() const {
    std::vector<std::string> out;
    for (const std::string& s : screens) {
        std::istringstream in(s);
        std::string row;
        bool inBox = false;
        // Collects the trimmed rows after the heading up to the first blank row. A screen without
        // the heading adds nothing.
        while (std::getline(in, row)) {
            if (row.find("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ") != std::string::npos) {
                inBox = true;
                continue;
            }
            if (!inBox) continue;
            const std::string t = UMAS::trim(row);
            if (t.empty()) break;
            out.push_back(t);
        }
    }
    return out;
}

void DocStores::expectChoiceEndsAt(const std::string& file) {
    const auto before = data();
    // The choice must end in ProgramExit naming FILE and must leave the data unchanged. Locks are
    // released afterwards so later steps can take them.
    try {
        start();
        ADD_FAILURE() << "the company choice went on";
    } catch (const PLAT::ProgramExit& e) {
        EXPECT_NE(e.message.find(file), std::string::npos) << e.message;
    }
    EXPECT_TRUE(data() == before) << "written";
    UMAS::releaseAllLocks();
}

}  // namespace TESTS
