// The waits of a signing print. A copy's signature (a series of three copies) or the cancellation
// of an invoice or a credit note, which the device answers at once, only after the print's wait ran
// out, never, or answers while the store that must keep it is refused; then the workstation that
// printed stays and presses the same key again, or another workstation comes first, or the
// printing workstation is killed while it waits and starts again. Whatever the order: the device
// gives one signature per copy and one per cancellation, each on its document; the customer's total
// is right; a record that waits blocks its own document only; the company choice and the opening
// never hold the clerk up for long; and a device declared broken lets the clerk give the record up.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/umas.h"
#include "config/params.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "helpers/signing_fixture.h"
#include "invoicing/apodi.h"
#include "invoicing/formix.h"
#include "invoicing/tim.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "screen/scr.h"

namespace fs = std::filesystem;
using PLAT::gr;

namespace {

// A workstation of its own: BODY runs in a forked child, which then stays in the program (its
// locks and records held) until end(). A child that dies on its way shows as such at ready().
class Workstation {
public:
    explicit Workstation(const std::function<int()>& body) {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0) throw std::runtime_error("pipe");
        pid = fork();
        if (pid == 0) {
            close(up[0]);
            close(down[1]);
            PLAT::setThrowOnExit(false);
            int code = 0;
            try {
                code = body();
            } catch (...) {
                code = 3;
            }
            const char c = char(code);
            (void)!write(up[1], &c, 1);
            char x = 0;
            while (read(down[0], &x, 1) < 0 && errno == EINTR) continue;
            _exit(0);
        }
        close(up[1]);
        close(down[0]);
        from = up[0];
        to = down[1];
    }
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;
    ~Workstation() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (from >= 0) close(from);
        if (to >= 0) close(to);
    }
    // What its body returned, once it has; nullopt when it died first (or hung for two minutes:
    // then it is killed).
    std::optional<int> ready() {
        pollfd p{from, POLLIN, 0};
        int n = 0;
        while ((n = poll(&p, 1, 120000)) < 0 && errno == EINTR) continue;
        if (n <= 0) {
            kill(pid, SIGKILL);
            return std::nullopt;
        }
        char c = 0;
        return read(from, &c, 1) == 1 ? std::optional<int>(c) : std::nullopt;
    }
    // It leaves the program (or is found dead): its wait status.
    int end() {
        close(to);
        to = -1;
        int st = 0;
        waitpid(pid, &st, 0);
        pid = -1;
        return st;
    }

private:
    pid_t pid = -1;
    int from = -1, to = -1;
};

double secondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool contains(const std::vector<std::string>& lines, const std::string& utf8) {
    for (const std::string& l : lines)
        if (PLAT::cp737ToUtf8(l).find(utf8) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += PLAT::cp737ToUtf8(l) + "\n";
    return s;
}

// The company choice and the opening of a document must not keep the clerk waiting on a device
// that does not answer: a bound far above the few seconds they may wait, for a busy machine.
constexpr double BOUND = 8.0;

enum class Doc { COPIES, CANCEL_INVOICE, CANCEL_CREDIT };

class WaitingSignatures : public TESTS::InvoiceSigning {
protected:
    static constexpr const char* OWNER = "1";
    static constexpr const char* OTHER = "2";

    void SetUp() override {
        InvoiceSigning::SetUp();
        keptUser = UMAS::USER_ID;
        UMAS::USER_ID = OWNER;
        answers = work->file("ANSWERS");
        TESTS::addCustomer("ΒΗΤΑ");
    }
    void TearDown() override {
        con->onIdle = nullptr;
        con->onPoll = nullptr;
        // A lock this process keeps on its records goes with the company folder.
        for (const char* ws : {OWNER, OTHER}) {
            UMAS::USER_ID = ws;
            fs::remove(company(0) + "/SGN" + ws + ".DAT");
            TIM::CLEARINTENT();
        }
        UMAS::USER_ID = keptUser;
        InvoiceSigning::TearDown();
    }

    // The document under test: its kind, the copies of its series, the copy whose signature waits
    // (0: the cancellation).
    void prepare(Doc what) {
        kind = what == Doc::CANCEL_CREDIT ? 2 : 0;
        copies = what == Doc::COPIES;
        // The kind's unnamed series signs; the other kind's does not.
        seriesOf(kind, copies ? 3 : 1, true);
        seriesOf(kind == 2 ? 0 : 2, 1, false);
    }
    void seriesOf(uint8_t k, int n, bool signs) {
        const int was = signing;
        signing = signs ? 1 : 0;
        series(n, 1, k == 2 ? "PSEIRES.DAT" : "SEIRES.DAT");
        signing = was;
        if (k == 2) {
            const std::string img = TESTS::readFile(company(0) + "/PSEIRES.DAT");
            PARAMS::SEIRES_CREATEFILES(1, PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(img.data())));
        }
    }
    std::string docFile() const { return company(0) + (kind == 2 ? "/SM.DAT" : "/TM.DAT"); }
    std::string chainFile() const { return company(0) + (kind == 2 ? "/SPE.DAT" : "/TPE.DAT"); }
    TIM0::RTIM doc() const {
        const std::string b = TESTS::readFile(docFile());
        return TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(b.data()));
    }
    // The document as the waiting box names it.
    std::string docName() const {
        return std::string(kind == 2 ? "ΠΙΣΤΩΤΙΚΟ 1 " : "ΤΙΜΟΛΟΓΙΟ 1 ") +
               (copies ? "ΑΝΤΙΓΡΑΦΟ " + std::to_string(waitCopy) : std::string("ΑΚΥΡΩΤΙΚΟ 1"));
    }

    // Document n of t's kind stored for customer `name`, opened in t.
    void storeDoc(TIM::TIMOS& t, int n, const char* name) {
        ASSERT_FALSE(TESTS::openDoc(t, n));
        TESTS::setCustomer(name);
        TIM0::XR[1] = 100;
        ASSERT_TRUE(t.KTT(true, false));
    }
    // Document 1 of the kind stored, and for a cancellation signed (copy 1) by a server that
    // answers; the server stopped. Its customer.
    uint16_t storeAndSign() {
        TIM::TIMOS t(kind);
        storeDoc(t, 1, "ΠΑΠ");
        const uint16_t pr = APODI::PR;
        if (!copies) {
            startServer();
            EXPECT_TRUE(print(t, 0));
            stopServer();
        }
        spooled();
        return pr;
    }

    // Every notice is noted in "told.txt" (a child's too) and taken away with Esc; every question
    // is noted and answered Ν. ATIDLE, when set, is called first at each wait for a key, ATPOLL at
    // each look at the keys.
    void noteNotices() {
        answered = 0;
        con->onIdle = [this] {
            if (atIdle) atIdle();
            const std::string row22 = PLAT::cp737ToUtf8(con->text(1, 22, 80)),
                              row23 = PLAT::cp737ToUtf8(con->text(1, 23, 80));
            const bool asked =
                row23.find("(Ν/Ο)") != std::string::npos || row23.find("ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ") != std::string::npos;
            std::ofstream("told.txt", std::ios::app) << (asked ? "Q: " : "") << row22 << row23 << "\n";
            if (asked && ++answered < 50) {
                con->ch('N');
                return;
            }
            con->ch(27);
        };
        // With ESCWAITS, a completion's wait for the device (its box) is left with Esc: the wait is
        // bounded whatever the clerk does, and its bound is measured where it counts. (One Esc at a
        // time: the keys are looked at in a loop that takes every key there is.)
        con->onPoll = [this] {
            if (atPoll) atPoll();
            if (!escWaits || PLAT::monotonicMs() - escSent < 100) return;
            if (PLAT::cp737ToUtf8(con->text(15, 11, 52)).find("Αναμονή της σήμανσης") == std::string::npos) return;
            con->ch(27);
            escSent = PLAT::monotonicMs();
        };
    }
    // Whether a question noted in SAID held both texts.
    static bool asked(const std::string& said, const std::string& a, const std::string& b) {
        for (size_t at = 0; at < said.size();) {
            const size_t end = std::min(said.find('\n', at), said.size());
            const std::string line = said.substr(at, end - at);
            if (line.rfind("Q: ", 0) == 0 && line.find(a) != std::string::npos && line.find(b) != std::string::npos)
                return true;
            at = end + 1;
        }
        return false;
    }
    std::string told() {
        const std::string s = TESTS::readFile("told.txt");
        fs::remove("told.txt");
        return s;
    }

    // The key pressed on document 1: its print (copies), or its cancellation (the reprint of it
    // once the form shows it cancelled).
    bool press(TIM::TIMOS& t) {
        const bool r = copies ? t.PRINTPARAST(0) : t.AKNUM == 0 ? t.CANCEL() : t.PRINTPARAST(1);
        EXPECT_EQ(SCR::STACKPOINTER(), 0);
        return r;
    }
    // Document 1 opened as the editor opens it: the records completed (and told) first, in a
    // bounded time.
    void open(TIM::TIMOS& t) {
        t.ASKS = true;
        t.SIGNTIMEOUT = 1;
        EXPECT_LT(secondsOf([] { TIM::COMPLETEINTENTS().tell(); }), BOUND) << "the opening";
        ASSERT_TRUE(TESTS::openDoc(t, 1));
    }
    // The company choice's completion, in a bounded time: its lines.
    std::vector<std::string> companyChoice() {
        std::vector<std::string> lines;
        EXPECT_LT(secondsOf([&] { lines = TIM::COMPLETEINTENTS().lines(); }), BOUND) << "the company choice";
        return lines;
    }
    // Until the server's reply to the request it holds is written whole.
    void awaitReply() {
        for (int i = 0; i < 1000 && (any(".flg") || !any(".rpl")); ++i) PLAT::sleepMs(10);
        ASSERT_TRUE(any(".rpl") && !any(".flg")) << "no reply";
    }

    // A document of the other kind, in its series without signing, for another customer: stored
    // and printed while a record of document 1 waits. Nothing of it goes to the device.
    void anotherDocumentPrints() {
        const size_t signedBefore = serverTotals().size();
        TIM::TIMOS u(kind == 2 ? 0 : 2);
        storeDoc(u, 1, "ΒΗΤΑ");
        spooled();
        EXPECT_TRUE(u.PRINTPARAST(0));
        EXPECT_EQ(count(spooled(), gr("Αρ.") + " 1"), 1);
        EXPECT_EQ(serverTotals().size(), signedBefore);
    }

    // The store checker over the company folder: its exit code and what it wrote.
    std::pair<int, std::string> dstchk() {
        std::string headings(PARAMS::PARTIM1_SIZE, '\0');
        PARAMS::encodePARTIM1(PARAMS::PARTIM1, reinterpret_cast<uint8_t*>(headings.data()));
        TESTS::writeFile(company(0) + "/PARTIM1.dat", headings);
        const std::string out = work->file("checker.out");
        const int rc =
            std::system((std::string(KORVEX_DSTCHK) + " --strict --euro 340.75 " + company(0) + " > " + out + " 2>&1").c_str());
        return {WEXITSTATUS(rc), TESTS::readFile(out)};
    }
    // Nothing left for the checkers: no record waiting, no cancellation number twice or above the
    // last kept, the documents' files, journals and customers' totals in line (the store
    // checker's own program too, where WHOLE).
    void expectChecked(bool whole = false) {
        for (const std::string& e : TIM::CHECKINTENTS()) ADD_FAILURE() << e;
        for (const std::string& e : TIM::CHECKCANCELLATIONS()) ADD_FAILURE() << e;
        for (const std::string& e : TIM::CHECKSTORES().PROBLEMS) ADD_FAILURE() << e;
        for (const std::string& e : TIM::CHECKJOURNALS().ERRORS) ADD_FAILURE() << e;
        if (!whole) return;
        const auto [rc, out] = dstchk();
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    }

    uint8_t kind = 0;
    bool copies = true;
    int waitCopy = 1;
    std::string answers, keptUser;
    std::function<void()> atIdle, atPoll;
    bool escWaits = false;
    int64_t escSent = 0;
    int answered = 0;
};

// ---- The table: what waits × how the device answers × what the workstation does -----------------

enum class Device { AT_ONCE, LATE, NEVER, STORE_REFUSED };
enum class Owner { STAYS, OTHER_FIRST, KILLED };
using WaitCase = std::tuple<Doc, Device, Owner>;

class SigningWaits : public WaitingSignatures, public ::testing::WithParamInterface<WaitCase> {
protected:
    // The company choice's lines once the record's workstation is gone: the document completed, or
    // (never answered) still waiting.
    void expectCompletionTold(const std::vector<std::string>& lines, Device device) {
        EXPECT_TRUE(contains(lines, docName())) << joined(lines);
        EXPECT_EQ(contains(lines, "ΕΚΚΡΕΜΕΙ ΣΗΜΑΝΣΗ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ ΑΚΟΜΗ"), device == Device::NEVER) << joined(lines);
    }
    // The workstation that holds the record, once the device has not answered: the print of
    // document 1 is refused (the same key again), and told; a document of another series prints;
    // with the device declared broken the clerk gives the record up: the copies are printed
    // without the device, a cancellation takes a new number and its first one stays a told gap.
    void neverAnswered(TIM::TIMOS& t) {
        escWaits = true;
        spooled();
        EXPECT_FALSE(press(t));
        std::string said = told();
        EXPECT_NE(said.find("ΕΚΚΡΕΜΕΙ Η ΣΗΜΑΝΣΗ: " + docName()), std::string::npos) << said;
        EXPECT_NE(said.find("ΔΕΝ ΓΙΝΕΤΑΙ ΕΚΤΥΠΩΣΗ ΤΟΥ ΠΑΡΑΣΤΑΤΙΚΟΥ"), std::string::npos) << said;
        EXPECT_EQ(spooled(), "");
        anotherDocumentPrints();
        ASSERT_TRUE(TESTS::openDoc(t, 1));
        FORMIX::FORMIXBAD = 1;
        FORMIX::FORMIXSN = "KVX00000001";
        EXPECT_TRUE(press(t));
        FORMIX::FORMIXBAD = 0;
        said = told();
        EXPECT_TRUE(asked(said, "ΕΚΚΡΕΜΕΙ Η ΣΗΜΑΝΣΗ: " + docName(), "Εγκατάλειψη;")) << said;
        if (!copies) {
            EXPECT_NE(said.find("ΑΚΥΡΩΤΙΚΟ 1 ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), std::string::npos) << said;
        }
        EXPECT_EQ(count(spooled(), gr("ΧΩΡΙΣ ΣΗΜΑΝΣΗ")), copies ? 3 : 1);
        escWaits = false;
    }
};

TEST_P(SigningWaits, OneSignatureForEachCopyAndCancellationOnItsDocument) {
    const auto [what, device, owner] = GetParam();
    prepare(what);
    // Copy 2 waits (copy 1 signed at once), but where the device answers nothing at all.
    waitCopy = !copies ? 0 : device == Device::NEVER ? 1 : 2;
    const uint16_t pr = storeAndSign();
    const int32_t posted = TESTS::customerXR(pr);
    ASSERT_NE(posted, 0);
    const size_t signedBefore = serverTotals().size();

    switch (device) {
    case Device::AT_ONCE:
        // Answered at once, a moment after the take: the moment a killed owner is killed in.
        if (owner == Owner::KILLED)
            startServer({"--slow", "100"});
        else
            startServer();
        break;
    case Device::NEVER: startServer({"--no-answer"}); break;
    case Device::LATE:
    case Device::STORE_REFUSED:
        TESTS::writeFile(answers, waitCopy == 2 ? "1" : "0");
        startServer({"--answers", answers});
        break;
    }

    // The owner's print. The device's wait is for the waiting copy's request, once the server
    // holds it (answered at once: once it is out): there the owner is killed (KILL), or the chain
    // file of the document's store is taken away and the device let answer (STORE_REFUSED; then
    // killed at the refusal).
    auto ownersPrint = [&](TIM::TIMOS& t, bool kill) {
        t.ASKS = true;
        t.SIGNTIMEOUT = 1;
        if (!TESTS::openDoc(t, 1)) return false;
        noteNotices();
        bool away = false;
        atPoll = [&, kill] {
            const bool held = (waitCopy != 2 || t.PAIPS[1] != 0) &&
                              (device == Device::AT_ONCE ? any(".pqt") : requestTaken());
            if (!held || away) return;
            if (device == Device::STORE_REFUSED) {
                fs::rename(chainFile(), chainFile() + ".away");
                TESTS::writeFile(answers, "100");
                away = true;
            } else if (kill) {
                ::kill(getpid(), SIGKILL);
            }
        };
        if (kill && device == Device::STORE_REFUSED)
            atIdle = [&] {
                if (away) ::kill(getpid(), SIGKILL);
            };
        const bool printed = press(t);
        atPoll = nullptr;
        atIdle = nullptr;
        return printed;
    };
    TIM::TIMOS mine(kind);
    std::unique_ptr<Workstation> ws;
    bool printed = false;
    if (owner == Owner::STAYS) {
        printed = ownersPrint(mine, false);
    } else {
        ws = std::make_unique<Workstation>([&] {
            TIM::TIMOS t(kind);
            return ownersPrint(t, owner == Owner::KILLED) ? 1 : 0;
        });
        const std::optional<int> r = ws->ready();
        if (owner == Owner::KILLED) {
            EXPECT_FALSE(r.has_value());
            const int st = ws->end();
            ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << st;
        } else {
            ASSERT_TRUE(r.has_value());
            printed = *r == 1;
        }
    }
    // What it printed, and told: the copies before the waiting one; a store refused, the store's
    // own refusal, and the copies it left to the reprint.
    const bool whole = device == Device::AT_ONCE && owner != Owner::KILLED;
    EXPECT_EQ(count(spooled(), gr("Αρ.") + " 1"), whole ? (copies ? 3 : 1) : waitCopy == 2 ? 1 : 0);
    const std::string first = told();
    if (device == Device::STORE_REFUSED && owner != Owner::KILLED) {
        EXPECT_NE(first.find(kind == 2 ? "ΑΡΧΕΙΟ SPE.DAT ΔΕΝ ΥΠΑΡΧΕΙ" : "ΑΡΧΕΙΟ TPE.DAT ΔΕΝ ΥΠΑΡΧΕΙ"), std::string::npos)
            << first;
    }
    if (waitCopy == 2 && owner != Owner::KILLED) {
        EXPECT_EQ(first.find("ΔΕΝ ΤΥΠΩΘΗΚΑΝ ΤΑ ΑΝΤΙΓΡΑΦΑ 2-3.") == std::string::npos, whole) << first;
    }

    // Printed whole where the device answered at once and nobody was killed; otherwise one record
    // waits, nothing of it stored, a cancelled document still counted in its customer's total.
    EXPECT_EQ(printed, whole);
    if (!whole) {
        const std::vector<TIM::SIGNINTENT> waits = TIM::WAITINGFOR(kind, "", 1);
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits[0].COPY, waitCopy);
        // Once signed the signature is recorded before its store is tried.
        const std::vector<int32_t> totals = serverTotals();
        if (device == Device::STORE_REFUSED) {
            ASSERT_FALSE(totals.empty());
            EXPECT_EQ(waits[0].AATOTAL, totals.back());
        } else {
            EXPECT_EQ(waits[0].AATOTAL, 0);
        }
        if (copies) {
            EXPECT_EQ(doc().PAIPS[size_t(waitCopy)], 0);
        } else {
            EXPECT_EQ(doc().AKNUM, 0);
        }
        EXPECT_EQ(TESTS::customerXR(pr), posted);
    }
    // The device answers now; the chain file is back.
    if (device == Device::LATE) TESTS::writeFile(answers, "100");
    if (device == Device::LATE || (device == Device::AT_ONCE && owner == Owner::KILLED)) awaitReply();
    if (device == Device::STORE_REFUSED) fs::rename(chainFile() + ".away", chainFile());

    noteNotices();
    if (owner == Owner::STAYS) {
        // The same form, the same key.
        if (device == Device::NEVER) {
            neverAnswered(mine);
        } else {
            EXPECT_TRUE(press(mine));
            if (!whole) {
                const std::string said = told();
                EXPECT_NE(said.find("ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << said;
                EXPECT_NE(said.find(docName()), std::string::npos) << said;
            }
        }
    } else if (owner == Owner::OTHER_FIRST) {
        // While the owner runs its record is its own: another workstation's company choice and
        // opening leave it, and the document's print is refused there, broken device or not.
        UMAS::USER_ID = OTHER;
        const std::string before = TESTS::readFile(docFile());
        const std::vector<std::string> lines = companyChoice();
        EXPECT_TRUE(lines.empty()) << joined(lines);
        if (!whole) {
            TIM::TIMOS t(kind);
            open(t);
            EXPECT_FALSE(press(t));
            FORMIX::FORMIXBAD = 1;
            EXPECT_FALSE(press(t));
            FORMIX::FORMIXBAD = 0;
            const std::string said = told();
            EXPECT_EQ(count(said, "ΕΚΚΡΕΜΕΙ Η ΣΗΜΑΝΣΗ: " + docName()), 2) << said;
            EXPECT_EQ(said.find("Εγκατάλειψη"), std::string::npos) << said;
            EXPECT_EQ(TIM::WAITINGFOR(kind, "", 1).size(), 1u);
        }
        EXPECT_EQ(TESTS::readFile(docFile()), before) << "completed while its workstation runs";
        // The owner leaves the program; then the other workstation completes it, or gives it up.
        const int st = ws->end();
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
        if (whole) {
            EXPECT_TRUE(companyChoice().empty());
        } else {
            expectCompletionTold(companyChoice(), device);
        }
    } else {
        // Started again.
        expectCompletionTold(companyChoice(), device);
    }
    if (owner != Owner::STAYS) {
        // Then the document opened and printed again on the workstation that completes it.
        TIM::TIMOS t(kind);
        escWaits = device == Device::NEVER;
        open(t);
        if (device == Device::NEVER) {
            neverAnswered(t);
        } else {
            EXPECT_TRUE(press(t));
        }
    }
    if (device != Device::NEVER) {
        EXPECT_TRUE(TIM::WAITINGFOR(kind, "", 1).empty());
    }

    // The owner once more (back from the other workstation's turn, or after its own): the
    // document printed again fetches what it holds, signs and stores nothing.
    UMAS::USER_ID = OWNER;
    const std::string stored = TESTS::readFile(docFile());
    const std::vector<int32_t> totals = serverTotals();
    spooled();
    {
        TIM::TIMOS t(kind);
        open(t);
        EXPECT_TRUE(press(t));
    }
    EXPECT_EQ(TESTS::readFile(docFile()), stored);
    EXPECT_EQ(serverTotals(), totals);
    const std::string out = spooled();

    const TIM0::RTIM r = doc();
    if (copies) {
        if (device == Device::NEVER) {
            EXPECT_TRUE(totals.empty());
            for (int c = 1; c <= 3; ++c) EXPECT_EQ(r.PAIPS[size_t(c)], -1) << c;
            EXPECT_EQ(count(out, gr("ΧΩΡΙΣ ΣΗΜΑΝΣΗ")), 3) << out;
        } else {
            ASSERT_EQ(totals.size(), 3u);
            EXPECT_EQ((std::set<int32_t>{r.PAIPS[1], r.PAIPS[2], r.PAIPS[3]}), (std::set<int32_t>(totals.begin(), totals.end())));
            for (const int32_t total : totals)
                EXPECT_EQ(count(out, " " + UMAS::LZ(std::to_string(total), 8) + " "), 1) << total << "\n" << out;
        }
        EXPECT_EQ(TESTS::customerXR(pr), posted);
    } else {
        ASSERT_FALSE(totals.empty());
        EXPECT_EQ(r.PAIPS[1], totals.front());
        if (device == Device::NEVER) {
            EXPECT_EQ(totals.size(), signedBefore);
            EXPECT_EQ(r.AKNUM, 2);
            EXPECT_EQ(r.AKPAIP, -1);
            EXPECT_EQ(TIM::CANCELLATIONGAPS(), (std::vector<int32_t>{1}));
        } else {
            EXPECT_EQ(totals.size(), signedBefore + 1);
            EXPECT_EQ(r.AKNUM, 1);
            EXPECT_EQ(r.AKPAIP, totals.back());
            EXPECT_TRUE(TIM::CANCELLATIONGAPS().empty());
        }
        EXPECT_EQ(TIM::KEPTAKAR(), std::optional<int32_t>(r.AKNUM));
        // A cancelled document counts in no total (the customer has no other).
        EXPECT_EQ(TESTS::customerXR(pr), 0);
    }
    // A record given up stays only to tell a signature the device may still give.
    EXPECT_EQ(TIM::GIVENUPINTENTS().size(), device == Device::NEVER ? 1u : 0u);
    if (device != Device::NEVER) {
        EXPECT_TRUE(fs::is_empty(folder)) << "a request left";
    }
    expectChecked();
}

std::string caseName(const ::testing::TestParamInfo<WaitCase>& i) {
    static const char* const DOCS[] = {"ThreeCopies", "CancelInvoice", "CancelCreditNote"};
    static const char* const DEVICES[] = {"AnsweredAtOnce", "AnsweredLate", "NeverAnswered", "StoreRefused"};
    static const char* const OWNERS[] = {"OwnerStays", "OtherFirst", "OwnerKilled"};
    const auto [d, v, o] = i.param;
    return std::string(DOCS[int(d)]) + "_" + DEVICES[int(v)] + "_" + OWNERS[int(o)];
}

INSTANTIATE_TEST_SUITE_P(Each, SigningWaits,
                         ::testing::Combine(::testing::Values(Doc::COPIES, Doc::CANCEL_INVOICE, Doc::CANCEL_CREDIT),
                                            ::testing::Values(Device::AT_ONCE, Device::LATE, Device::NEVER,
                                                              Device::STORE_REFUSED),
                                            ::testing::Values(Owner::STAYS, Owner::OTHER_FIRST, Owner::KILLED)),
                         caseName);

// ---- A record that waits blocks its own document only ------------------------------------------------

// The cancellation of invoice 1 waits for a device that never answers: with the device declared
// broken, invoice 2 of the same signing series prints without the device (the waiting record is
// not offered to be given up: it is another document's); a credit note of a series without
// signing prints; invoice 1 itself stays refused.
TEST_F(WaitingSignatures, OtherDocumentsPrintWhileARecordWaits) {
    prepare(Doc::COPIES);
    waitCopy = 0;
    const uint16_t pr = storeAndSign();
    const int32_t posted = TESTS::customerXR(pr);
    startServer();
    {
        TIM::TIMOS t;
        ASSERT_TRUE(TESTS::openDoc(t, 1));
        ASSERT_TRUE(print(t, 0));
    }
    stopServer();
    ASSERT_EQ(AA(), 2);
    spooled();
    startServer({"--no-answer"});
    noteNotices();
    TIM::TIMOS t;
    t.SIGNTIMEOUT = 1;
    ASSERT_TRUE(TESTS::openDoc(t, 1));
    EXPECT_FALSE(t.CANCEL());
    ASSERT_EQ(TIM::WAITINGFOR(0, "", 1).size(), 1u);
    EXPECT_EQ(TIM::WAITINGFOR(0, "", 1)[0].AKNUM, 1);
    told();
    spooled();

    escWaits = true;
    FORMIX::FORMIXBAD = 1;
    FORMIX::FORMIXSN = "KVX00000001";
    {
        TIM::TIMOS u;
        storeDoc(u, 2, "ΒΗΤΑ");
        EXPECT_TRUE(u.PRINTPARAST(0));
    }
    FORMIX::FORMIXBAD = 0;
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(markAt(1, c), -1) << c;
    EXPECT_EQ(count(spooled(), gr("ΧΩΡΙΣ ΣΗΜΑΝΣΗ")), 3);
    std::string said = told();
    EXPECT_EQ(said.find("Εγκατάλειψη"), std::string::npos) << said;

    {
        TIM::TIMOS c(2);
        storeDoc(c, 1, "ΒΗΤΑ");
        EXPECT_TRUE(c.PRINTPARAST(0));
    }
    EXPECT_EQ(count(spooled(), gr("Αρ.") + " 1"), 1);

    const std::vector<TIM::SIGNINTENT> waits = TIM::WAITINGFOR(0, "", 1);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_FALSE(waits[0].GIVENUP);
    EXPECT_TRUE(TIM::GIVENUPINTENTS().empty());
    EXPECT_EQ(serverTotals(), (std::vector<int32_t>{1, 2, 3}));
    ASSERT_TRUE(TESTS::openDoc(t, 1));
    EXPECT_FALSE(t.CANCEL());
    said = told();
    EXPECT_NE(said.find("ΕΚΚΡΕΜΕΙ Η ΣΗΜΑΝΣΗ: ΤΙΜΟΛΟΓΙΟ 1 ΑΚΥΡΩΤΙΚΟ 1"), std::string::npos) << said;
    EXPECT_EQ(record(0).AKNUM, 0);
    EXPECT_EQ(spooled(), "");
    EXPECT_EQ(TESTS::customerXR(pr), posted);
    // The checker names it, and only it.
    const std::vector<std::string> left = TIM::CHECKINTENTS();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find("the cancellation 1 of invoice 1"), std::string::npos) << left[0];
}

// ---- A workstation that changed company -----------------------------------------------------------------

// Two companies of one office: company 1 a copy of company 0 (the same series, customer and
// exchange folder), its path.
class TwoCompanies : public WaitingSignatures {
protected:
    void SetUp() override {
        WaitingSignatures::SetUp();
        prepare(Doc::COPIES);
        waitCopy = 1;
        fs::copy(company(0), work->file("DATABASE/ARXEIO1"), fs::copy_options::recursive);
        first = UMAS::PATH;
        second = first.substr(0, first.size() - 2) + "1\\";
    }
    void TearDown() override {
        UMAS::PATH = first;
        FORMIX::FORMIXSAA = 1;
        WaitingSignatures::TearDown();
    }
    // Invoice 1 of the current company stored and printed by workstation 1: false where its
    // copy 1 waits (the device's answer held past the print's wait).
    bool printInvoice1() {
        TIM::TIMOS t;
        storeDoc(t, 1, "ΠΑΠ");
        t.SIGNTIMEOUT = 1;
        return t.PRINTPARAST(0);
    }
    TIM0::RTIM invoice1(const std::string& path) const {
        const std::string b = TESTS::readFile(path + "/TM.DAT");
        return TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(b.data()));
    }
    std::string first, second;
};

// Workstation 1 leaves a copy's record waiting in company 0, then chooses company 1 (another
// terminal number there) and leaves a record waiting there too, whose signature then comes.
// While workstation 1 runs, workstation 2 of company 1 completes none of its records.
TEST_F(TwoCompanies, ARunningWorkstationsRecordsStayItsOwnInEveryCompany) {
    TESTS::writeFile(answers, "0");
    startServer({"--answers", answers});
    noteNotices();
    EXPECT_FALSE(printInvoice1());
    ASSERT_EQ(TIM::WAITINGFOR(0, "", 1).size(), 1u);
    TESTS::writeFile(answers, "1");
    awaitReply();

    UMAS::PATH = second;
    FORMIX::FORMIXSAA = 2;
    EXPECT_TRUE(TIM::COMPLETEINTENTS().lines().empty());
    EXPECT_FALSE(printInvoice1());
    ASSERT_EQ(TIM::WAITINGFOR(0, "", 1).size(), 1u);
    TESTS::writeFile(answers, "100");
    awaitReply();

    // Workstation 2 chooses company 1 while workstation 1 runs there.
    const int status = TESTS::runInChild([&] {
        PLAT::setThrowOnExit(false);
        UMAS::USER_ID = OTHER;
        TIM::COMPLETEINTENTS();
        return TIM::WAITINGFOR(0, "", 1).empty() ? 1 : 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "workstation 2 completed a record of workstation 1 while it runs";
    EXPECT_EQ(invoice1(work->file("DATABASE/ARXEIO1")).PAIPS[1], 0) << "stored by workstation 2";
}

// One exchange folder and one terminal number for both companies: workstation 1's request of
// company 0, answered while its record waits, is neither taken nor cleared by its print of an
// invoice of company 1, numbered as the waiting one or not. Each invoice ends with its own
// signatures, company 0's stored by its completion.
class ASharedExchange : public TwoCompanies, public ::testing::WithParamInterface<int> {};

TEST_P(ASharedExchange, ARequestOfAnotherCompanyIsNeitherTakenNorCleared) {
    const int number = GetParam();
    TESTS::writeFile(answers, "0");
    startServer({"--answers", answers});
    noteNotices();
    EXPECT_FALSE(printInvoice1());
    TESTS::writeFile(answers, "100");
    awaitReply();

    UMAS::PATH = second;
    if (number != 1) {
        // Company 1's series at that number.
        series(3, number);
        fs::copy_file(company(0) + "/SEIRES.DAT", work->file("DATABASE/ARXEIO1/SEIRES.DAT"),
                      fs::copy_options::overwrite_existing);
        series(3, 1);
    }
    EXPECT_TRUE(TIM::COMPLETEINTENTS().lines().empty());
    {
        TIM::TIMOS t;
        storeDoc(t, number, "ΠΑΠ");
        EXPECT_TRUE(t.PRINTPARAST(0));
    }
    const std::string b = TESTS::readFile(work->file("DATABASE/ARXEIO1/TM.DAT"));
    const TIM0::RTIM one = TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(b.data()));

    UMAS::PATH = first;
    const std::vector<std::string> lines = TIM::COMPLETEINTENTS().lines();
    const TIM0::RTIM zero = invoice1(company(0));
    // Company 0's copy 1 signed first (total 1), company 1's three copies after it.
    EXPECT_EQ(serverTotals(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(zero.PAIPS[1], 1) << "company 0's signature is on company 1's invoice, or lost\n" << joined(lines);
    EXPECT_EQ((std::vector<int32_t>{one.PAIPS[1], one.PAIPS[2], one.PAIPS[3]}), (std::vector<int32_t>{2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(Company1Invoice, ASharedExchange, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return "Number" + std::to_string(i.param); });

// ---- Given up, then signed after all -------------------------------------------------------------------

// A copy's signature, or a cancellation, held by the device past the print's wait and given up
// under a declared failure (the copies printed without the device, the cancellation numbered
// anew); then the device signs it. The next completion tells the signature as stored nowhere, once;
// the document keeps what it was printed with; no signature is on two documents.
class GivenUp : public WaitingSignatures, public ::testing::WithParamInterface<Doc> {};

TEST_P(GivenUp, ALateSignatureIsToldAndStoredNowhere) {
    prepare(GetParam());
    waitCopy = copies ? 1 : 0;
    storeAndSign();
    TESTS::writeFile(answers, "0");
    startServer({"--answers", answers});
    noteNotices();
    TIM::TIMOS t(kind);
    t.ASKS = true;
    t.SIGNTIMEOUT = 1;
    ASSERT_TRUE(TESTS::openDoc(t, 1));
    EXPECT_FALSE(press(t));
    ASSERT_EQ(TIM::WAITINGFOR(kind, "", 1).size(), 1u);
    told();

    escWaits = true;
    FORMIX::FORMIXBAD = 1;
    FORMIX::FORMIXSN = "KVX00000001";
    EXPECT_TRUE(press(t));
    FORMIX::FORMIXBAD = 0;
    escWaits = false;
    std::string said = told();
    EXPECT_TRUE(asked(said, "ΕΚΚΡΕΜΕΙ Η ΣΗΜΑΝΣΗ: " + docName(), "Εγκατάλειψη;")) << said;
    EXPECT_TRUE(TIM::WAITINGFOR(kind, "", 1).empty());
    ASSERT_EQ(TIM::GIVENUPINTENTS().size(), 1u);
    const TIM0::RTIM given = doc();
    if (copies) {
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(given.PAIPS[size_t(c)], -1) << c;
    } else {
        EXPECT_EQ(given.AKNUM, 2);
        EXPECT_EQ(given.AKPAIP, -1);
    }

    // The device signs the given-up request.
    const std::string stored = TESTS::readFile(docFile());
    const size_t before = serverTotals().size();
    TESTS::writeFile(answers, "100");
    awaitReply();
    const std::vector<int32_t> totals = serverTotals();
    ASSERT_EQ(totals.size(), before + 1);
    const int32_t late = totals.back();
    const std::vector<std::string> lines = companyChoice();
    EXPECT_TRUE(contains(lines, docName() + ": ΣΗΜΑΝΣΗ " + std::to_string(late) + " ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ")) << joined(lines);
    EXPECT_EQ(lines.size(), 1u) << joined(lines);
    EXPECT_TRUE(companyChoice().empty()) << "told twice";
    EXPECT_EQ(TESTS::readFile(docFile()), stored);
    const TIM0::RTIM r = doc();
    for (int c = 1; c <= 4; ++c) EXPECT_NE(r.PAIPS[size_t(c)], late) << c;
    EXPECT_NE(r.AKPAIP, late);
    EXPECT_TRUE(TIM::GIVENUPINTENTS().empty());
    EXPECT_TRUE(fs::is_empty(folder)) << "a request left";

    // Printed again: nothing signed.
    EXPECT_TRUE(press(t));
    EXPECT_EQ(serverTotals(), totals);
    EXPECT_EQ(TESTS::readFile(docFile()), stored);
    if (!copies) {
        EXPECT_EQ(TIM::CANCELLATIONGAPS(), (std::vector<int32_t>{1}));
    }
    expectChecked(true);
}

std::string givenUpName(const ::testing::TestParamInfo<Doc>& i) {
    static const char* const DOCS[] = {"ACopy", "ACancelledInvoice", "ACancelledCreditNote"};
    return DOCS[int(i.param)];
}
INSTANTIATE_TEST_SUITE_P(Each, GivenUp, ::testing::Values(Doc::COPIES, Doc::CANCEL_INVOICE, Doc::CANCEL_CREDIT),
                         givenUpName);

}  // namespace
