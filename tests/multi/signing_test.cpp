// The exchange with the signing server, against the stand-in server (tools/signsrv) running in a
// second process: request files byte for byte, a signature and its re-fetch, every failure of the
// server, the recovery of an open request, and two workstations signing at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/umas.h"
#include "helpers/fixture.h"
#include "invoicing/formix.h"
#include "invoicing/formixu.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/pause.h"

namespace fs = std::filesystem;
using FORMIX::EAFDSSREC;

namespace {

// Every Greek literal in these tests passes through this wrapper, so what is compared is what the
// program itself writes; messages read back from the screen are turned into UTF-8 with cp737ToUtf8
// before comparison instead.
std::string gr(const char* s) { return PLAT::gr(s); }
// Strips the blanks around a screen row read by con->text, so a row with no message trims to
// empty; the pause hook relies on that to tell an empty row from a filled one.
std::string trim(const std::string& s) { return UMAS::CUTLEADSPACES(UMAS::REMLCH(s, ' ')); }

// One document to sign: what the signing of a printed copy passes.
struct Doc {
    // Kind and series are passed as gr() gives them; RequestFilesByteForByte shows the .pqt keeps
    // them so while the .rqt holds other bytes.
    std::string kind = gr("ΤΠΥ");
    // The series is three characters wide: one letter and two blanks here, three blanks for the
    // unnamed series, three letters for a named one.
    std::string series = gr("Α") + "  ";
    // Also the record id: sign() passes the number as the id unless a recid is given, so a default
    // Doc is record 17.
    int32_t number = 17;
    // 0 for an invoice or credit note; the cancellation case and one recovery case use 1.
    int32_t reckind = 0;
    // The same day as the --now the server is started with, so the server's own date and the
    // document's agree.
    std::string date = "05/03/09";
};

// Each test runs on a fresh installation of one company, points the signing code at an exchange
// folder under the work directory, and collects every message the program shows before it reads a
// reply.
class Signing : public TESTS::Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        install(TESTS::companies(1));
        // A DOS path; the tests show "C:\\X" maps to work->file("drives/c/X"), which is why the
        // folder below is created at that host path.
        FORMIX::FORMIXPATH = "C:\\EAFDSS";
        // The terminal number: with 1 the request ids start "0301" (application 3, terminal 1);
        // with 123 the prefix becomes "03123".
        FORMIX::FORMIXSAA = 1;
        FORMIX::FORMIXBAD = 0;
        FORMIX::FORMIXSN.clear();
        folder = work->file("drives/c/EAFDSS");
        fs::create_directories(folder);
        state = work->file("SRVSTATE");
        // Only pauses of exactly 5000 ms are counted, so every other wait of the signing code adds
        // nothing to messages.
        PLAT::setPauseHook([this](int ms) {
            if (ms != 5000) return;  // the pause before a reply is read
            // Screen rows 12 and 13 are read; when both hold text they are joined with one blank,
            // otherwise the non-empty one is taken.
            std::string r12 = trim(con->text(15, 12, 52)), r13 = trim(con->text(15, 13, 52));
            messages.push_back(PLAT::cp737ToUtf8(r12.empty() ? r13 : r13.empty() ? r12 : r12 + " " + r13));
        });
    }
    void TearDown() override {
        // The server is stopped before the installation is torn down so that no child process
        // outlives the fixture; the hook is cleared because it captures this.
        stopServer();
        PLAT::setPauseHook(nullptr);
        Installation::TearDown();
    }

    pid_t startServer(const std::vector<std::string>& extra = {}) {
        // A fixed --now pins the date and time the server stamps (DATES "05/03/09", TIMES
        // "14:30"); --state names a directory whose journal and counters survive a restart of the
        // server.
        std::vector<std::string> args = {KORVEX_SIGNSRV, "--state", state, "--now", "05/03/09 14:30", "--log",
                                         work->file("SRV.LOG")};
        args.insert(args.end(), extra.begin(), extra.end());
        // The exchange folder comes last, after any switches a test adds.
        args.push_back(folder);
        server = TESTS::startSigningServer(args, state);
        return server;
    }
    // Stops the server; its exit status (-1 when none ran).
    int stopServer() {
        // server is set back to -1 below, so a second call, as in TearDown after a test stopped
        // its own server, returns -1 at once.
        if (server <= 0) return -1;
        int st = 0;
        // WNOHANG first: a server that already exited is only reaped; one still running gets
        // SIGTERM and is then waited for.
        if (waitpid(server, &st, WNOHANG) == 0) {
            kill(server, SIGTERM);
            waitpid(server, &st, 0);
        }
        server = -1;
        // The raw status filled in by waitpid.
        return st;
    }

    // The document file as the invoice print writes it with the no-printer driver.
    std::string writeDoc(const std::string& name = "DOC.tmp") {
        // Written under the work directory and handed to the signing code by this relative name; a
        // successful signing deletes it.
        TESTS::writeFile(work->file(name), docText());
        return name;
    }
    static std::string docText() {
        // Each "<<( n" marker moves the text to column n; three 0xC4 bytes open the second line.
        // RequestFilesByteForByte gives the .txt this must become.
        return "<<(  5" + gr("ΤΙΜΟΛΟΓΙΟ ΠΑΡΟΧΗΣ ΥΠΗΡΕΣΙΩΝ") + "<<( 40" + gr("Αρ. ") + "17\r\n" +
               std::string(3, char(0xC4)) + "<<(  2" + gr("ΑΜΟΙΒΗ ΕΚΤΕΛΩΝΙΣΜΟΥ") + "<<( 30" + "120.00\r\n\r\n";
    }

    int16_t sign(const std::string& fname, const Doc& d, EAFDSSREC& r, int32_t timeout = 5, int32_t recid = -1) {
        // The record id defaults to the document number; timeout is in seconds, as the failure
        // tests compare the elapsed time with std::chrono::seconds(timeout). Returns 0 on a
        // signature; these tests also see server codes passed through (3, 9, 11, 13, -100) and the
        // client's own codes (-11 to -19, -111).
        return FORMIX::GETSIGNATURE(fname, d.date, d.kind, d.series, d.number, FORMIX::FMAPPID, d.reckind,
                                    recid < 0 ? d.number : recid, timeout, r.AASERVER, r.CODESERVER, r.CODEDEV,
                                    r.DEVICEID, r.DATES, r.TIMES, r.AADAY, r.AATOTAL, r.AAZ, r.SIG, r.SIGPRN);
    }
    int16_t signOld(int32_t total, EAFDSSREC& r, int32_t timeout = 5, int32_t recid = 17) {
        // A re-fetch of an earlier signature by the server's total counter; no document file is
        // involved, and the record id defaults to 17.
        return FORMIX::GETOLDSIGNATURE(total, FORMIX::FMAPPID, 0, recid, timeout, r.AASERVER, r.CODESERVER,
                                       r.CODEDEV, r.DEVICEID, r.DATES, r.TIMES, r.AADAY, r.AAZ, r.SIG, r.SIGPRN);
    }

    std::vector<std::string> folderFiles() const {
        std::vector<std::string> v;
        // The server's own ".signsrv" entry is skipped, so an empty vector means no request file
        // is left.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != ".signsrv") v.push_back(e.path().filename().string());
        // Sorted so that tests can compare against a list written in order.
        std::sort(v.begin(), v.end());
        return v;
    }
    int journalLines() const {
        // One line per signature the server gave; tests count it to tell whether a new request was
        // sent.
        std::string j = TESTS::readFile(state + "/journal.txt");
        return int(std::count(j.begin(), j.end(), '\n'));
    }
    void waitUntil(const std::function<bool()>& cond, int ms = 5000) {
        // Polls every 5 ms and fails the test with "timed out" once ms milliseconds pass without
        // cond holding.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!cond()) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "timed out";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool any(const std::string& ext) const {
        for (const auto& n : folderFiles())
            if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0) return true;
        return false;
    }
    // The open request files of an id, written as the client writes them.
    void openRequest(const std::string& id, const Doc& d, bool rqt, bool flg, const std::string& rpl = "",
                     const std::string& command = "GETSIGN") {
        // The .pqt layout: command, application 3, record kind, record id (the number), the id
        // with ".txt", then date, kind, series and number, each ended by CRLF. The files given
        // choose the state: .rqt and .flg is written and never taken, .flg alone is taken and
        // unanswered, a reply without .flg is answered, .flg with a reply is being answered.
        std::string pqt = command + "\r\n3\r\n" + std::to_string(d.reckind) + "\r\n" + std::to_string(d.number) +
                          "\r\n" + id + ".txt\r\n" + d.date + "\r\n" + d.kind + "\r\n" + d.series + "\r\n" +
                          std::to_string(d.number) + "\r\n";
        TESTS::writeFile(folder + "/" + id + ".pqt", pqt);
        // Here the .rqt is a plain copy of the .pqt, not the differently encoded one the client
        // writes.
        if (rqt) TESTS::writeFile(folder + "/" + id + ".rqt", pqt);
        if (flg) TESTS::writeFile(folder + "/" + id + ".flg", "\r\n");
        if (!rpl.empty()) TESTS::writeFile(folder + "/" + id + ".rpl", rpl);
    }
    static std::string okReply(const Doc& d, int32_t total, const std::string& sig = std::string(40, 'F')) {
        // A sound reply: the echo of the request, OK, then the fields.
        // WaitingReplyIsTakenOnlyForTheSameDocument traces them into SIGPRN: with total 41 it
        // reads the signature, " 0003 00000041 0903040915 KVX00000009", the day counter 3 padded
        // to four digits, the total to eight, date and time as yymmddhhmm, then the device id.
        return "GETSIGN\r\n3\r\n" + std::to_string(d.reckind) + "\r\n" + std::to_string(d.number) +
               "\r\nOK\r\n5\r\n0\r\n0\r\nKVX00000009\r\n04/03/09\r\n09:15\r\n3\r\n" + std::to_string(total) +
               "\r\n2\r\n" + sig + "\r\n";
    }

    // folder is the host path of the exchange folder; state is the server's state directory.
    std::string folder, state;
    // -1 while no server runs; stopServer relies on that.
    pid_t server = -1;
    std::vector<std::string> messages;
};

// ---- Request files -------------------------------------------------------------------------------

TEST_F(Signing, RequestFilesByteForByte) {
    // With --keep the server leaves a copy of each request under KEEP/<id>/, so the request files
    // can be read after the folder is emptied.
    startServer({"--keep", work->file("KEEP")});
    struct Case {
        const char* name;
        Doc d;
        // The bytes the .rqt must hold for the kind and series, where the .pqt holds the gr()
        // strings.
        std::string kind1253, series1253;
    } cases[] = {
        {"invoice of a named series", Doc{gr("ΤΠΥ"), gr("Α") + "  ", 17, 0}, "\xD4\xD0\xD5", "\xC1  "},
        {"invoice of the unnamed series", Doc{gr("ΤΠΥ"), "   ", 1, 0}, "\xD4\xD0\xD5", "   "},
        {"credit note of a named series", Doc{gr("ΤΠΥ"), gr("ΠΙΣ"), 5, 0}, "\xD4\xD0\xD5", "\xD0\xC9\xD3"},
        {"credit note of the unnamed series", Doc{gr("ΤΠΥ"), "   ", 6, 0}, "\xD4\xD0\xD5", "   "},
        {"cancellation of an invoice", Doc{"A" + gr("ΤΠΥ"), gr("Β") + "  ", 17, 1}, "\x41\xD4\xD0\xD5", "\xC2  "},
    };
    const std::string txt = "     \xD4\xC9\xCC\xCF\xCB\xCF\xC3\xC9\xCF \xD0\xC1\xD1\xCF\xD7\xC7\xD3 "
                            "\xD5\xD0\xC7\xD1\xC5\xD3\xC9\xD9\xCD" + std::string(40 - 32, ' ') + "\xC1\xF1. 17\r\n"
                            "??? \xC1\xCC\xCF\xC9\xC2\xC7 \xC5\xCA\xD4\xC5\xCB\xD9\xCD\xC9\xD3\xCC\xCF\xD5" +
                            std::string(30 - 23, ' ') + "120.00\r\n\r\n";
    int n = 0;
    for (const auto& c : cases) {
        EAFDSSREC r;
        // writeDoc is called each time because a successful signing deletes the copy.
        ASSERT_EQ(sign(writeDoc(), c.d, r), 0) << c.name;
        ++n;
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(work->file("KEEP"))) kept.push_back(e.path());
        // One more kept directory per successful request: n counts them.
        ASSERT_EQ(int(kept.size()), n) << c.name;
        // directory_iterator has no set order, so the newest directory by write time is taken as
        // this request's.
        std::sort(kept.begin(), kept.end(), [](const fs::path& a, const fs::path& b) {
            return fs::last_write_time(a) < fs::last_write_time(b);
        });
        const std::string id = kept.back().filename().string();
        // Six characters: the four-character prefix and two more drawn by GETGUID.
        EXPECT_EQ(id.size(), 6u);
        EXPECT_EQ(id.substr(0, 4), "0301") << "application 3, terminal 1";
        const std::string dir = kept.back().string() + "/" + id;
        // The first six lines are the same in both request files; only kind and series differ
        // between .pqt and .rqt.
        std::string lines = "GETSIGN\r\n3\r\n" + std::to_string(c.d.reckind) + "\r\n" + std::to_string(c.d.number) +
                            "\r\n" + id + ".txt\r\n05/03/09\r\n";
        EXPECT_EQ(TESTS::readFile(dir + ".pqt"), lines + c.d.kind + "\r\n" + c.d.series + "\r\n" +
                                                      std::to_string(c.d.number) + "\r\n")
            << c.name;
        EXPECT_EQ(TESTS::readFile(dir + ".rqt"),
                  lines + c.kind1253 + "\r\n" + c.series1253 + "\r\n" + std::to_string(c.d.number) + "\r\n")
            << c.name;
        EXPECT_EQ(TESTS::readFile(dir + ".flg"), "\r\n") << c.name;
        EXPECT_EQ(TESTS::readFile(dir + ".txt"), txt) << c.name;
        // After success neither the temporary copy nor its .t_o companion is left, and the
        // exchange folder is empty.
        EXPECT_FALSE(TESTS::exists(work->file("DOC.tmp"))) << c.name << ": the temporary copy is deleted";
        EXPECT_FALSE(TESTS::exists(work->file("DOC.t_o"))) << c.name;
        EXPECT_TRUE(folderFiles().empty()) << c.name;
    }
    // A successful signing shows no message, so the pause hook never fired.
    EXPECT_TRUE(messages.empty());
}

TEST_F(Signing, RequestIdsAvoidOpenRequestsAndGrowWithTheTerminalNumber) {
    startServer({"--keep", work->file("KEEP")});
    Doc d;
    // A request of this terminal being answered keeps its id: the next id is drawn again.
    std::srand(7);
    // Seeded with 7, GETGUID draws taken and then next; reseeding below makes the signing draw
    // taken first.
    const std::string taken = FORMIX::GETGUID(FORMIX::FMAPPID);
    const std::string next = FORMIX::GETGUID(FORMIX::FMAPPID);
    ASSERT_NE(taken, next);
    Doc other = d;
    other.number = 5;
    // Flag and reply together: the request is being answered, so it is left alone and its id
    // counts as in use.
    openRequest(taken, other, false, true, okReply(other, 3));
    std::srand(7);
    EAFDSSREC r;
    ASSERT_EQ(sign(writeDoc(), d, r), 0);
    // taken was drawn, found in use and passed over: the request went out under next.
    EXPECT_FALSE(TESTS::exists(work->file("KEEP/" + taken)));
    EXPECT_TRUE(TESTS::exists(work->file("KEEP/" + next))) << "the id drawn next";
    // The open request's files are exactly as they were written.
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{taken + ".flg", taken + ".pqt", taken + ".rpl"}));
    // Cleared so that only the lone .txt below holds the name.
    for (const char* ext : {".flg", ".pqt", ".rpl"}) fs::remove(folder + "/" + taken + ext);
    // Any file left under a name (here a document copy without its request) keeps the name taken.
    TESTS::writeFile(folder + "/" + taken + ".txt", "left\r\n");
    Doc third = d;
    third.number = 6;
    std::srand(7);
    // Reseeded again, so the first draw is taken once more and only the leftover .txt makes it in
    // use.
    ASSERT_EQ(sign(writeDoc(), third, r), 0);
    EXPECT_FALSE(TESTS::exists(work->file("KEEP/" + taken))) << "the name was drawn again";
    EXPECT_EQ(TESTS::readFile(folder + "/" + taken + ".txt"), "left\r\n");
    fs::remove(folder + "/" + taken + ".txt");

    // With terminal 123 the prefix has three digits after "03", so an id grows from six to seven
    // characters.
    FORMIX::FORMIXSAA = 123;
    EXPECT_EQ(FORMIX::PREFIX(FORMIX::FMAPPID), "03123");
    ASSERT_EQ(sign(writeDoc(), d, r), 0);
    int longer = 0;
    // Counts the kept ids of seven characters that start with the longer prefix; exactly one is
    // expected.
    for (const auto& e : fs::directory_iterator(work->file("KEEP")))
        if (e.path().filename().string().size() == 7 && e.path().filename().string().rfind("03123", 0) == 0) ++longer;
    EXPECT_EQ(longer, 1);
    EXPECT_TRUE(folderFiles().empty());
}

// ---- Signatures -----------------------------------------------------------------------------------

TEST_F(Signing, SignatureAndItsRefetchByTotalCounter) {
    startServer();
    Doc d;
    EAFDSSREC a, b, old;
    // The first signature of a fresh server: both counters 1, date and time from --now, device id
    // "KVX00000001", server code 0.
    ASSERT_EQ(sign(writeDoc(), d, a), 0);
    EXPECT_EQ(a.AATOTAL, 1);
    EXPECT_EQ(a.AADAY, 1);
    EXPECT_EQ(a.DATES, "05/03/09");
    EXPECT_EQ(a.TIMES, "14:30");
    EXPECT_EQ(a.DEVICEID, "KVX00000001");
    EXPECT_EQ(a.CODESERVER, 0);
    EXPECT_GT(a.AASERVER, 0);
    ASSERT_EQ(a.SIG.size(), 40u);
    EXPECT_EQ(a.SIGPRN.size(), 77u);
    // 77 characters: the 40-character signature and " 0001 00000001 0903051430 KVX00000001", that
    // is 1 + 4 + 1 + 8 + 1 + 10 + 1 + 11 = 37.
    EXPECT_EQ(a.SIGPRN, a.SIG + " 0001 00000001 0903051430 KVX00000001");

    d.number = 18;
    ASSERT_EQ(sign(writeDoc(), d, b), 0);
    EXPECT_EQ(b.AATOTAL, 2);
    EXPECT_EQ(b.AADAY, 2);
    // Both counters move on by one, and another document gets another signature.
    EXPECT_NE(b.SIG, a.SIG);

    // Total counter 1 gives back the first document's signature and print line byte for byte.
    ASSERT_EQ(signOld(1, old), 0);
    EXPECT_EQ(old.SIG, a.SIG);
    EXPECT_EQ(old.SIGPRN, a.SIGPRN);
    EXPECT_EQ(old.AADAY, 1);
    EXPECT_EQ(old.DEVICEID, "KVX00000001");
    EXPECT_TRUE(messages.empty());

    // The counters survive a restart of the server, and so does the re-fetch.
    stopServer();
    startServer();
    ASSERT_EQ(signOld(2, old), 0);
    EXPECT_EQ(old.SIGPRN, b.SIGPRN);
    // No signature has total 99: the server's code 11 is both the result and CODESERVER, the
    // signature stays empty, and its message is the only one shown.
    EXPECT_EQ(signOld(99, old), 11);
    EXPECT_EQ(old.CODESERVER, 11);
    EXPECT_EQ(old.SIG, "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Server: Η υπογραφή ΔΕΝ βρέθηκε!");
    EXPECT_TRUE(folderFiles().empty());
}

TEST_F(Signing, ServerRefusesADocumentDateItCannotRead) {
    startServer();
    Doc d;
    // Day 32 and month 13: the server refuses with code 13 and journals nothing.
    d.date = "32/13/09";
    EAFDSSREC r;
    EXPECT_EQ(sign(writeDoc(), d, r), 13);
    EXPECT_EQ(r.CODESERVER, 13);
    EXPECT_EQ(messages, std::vector<std::string>{"Server: Ακατάλληλη ημ/νία παρ/κού!"});
    EXPECT_EQ(journalLines(), 0);
    EXPECT_TRUE(folderFiles().empty());
}

// ---- Failures before anything is sent -----------------------------------------------------------

TEST_F(Signing, NoFolderNoDocumentOrAMissingExchangeFolder) {
    Doc d;
    EAFDSSREC r;
    // A marker value: it must still be 77 after a failure found before anything is sent.
    r.AATOTAL = 77;
    FORMIX::FORMIXPATH = "";
    // No folder configured: -17 for a signing and a re-fetch alike.
    EXPECT_EQ(sign(writeDoc(), d, r), -17);
    EXPECT_EQ(r.AATOTAL, 77) << "out-values untouched";
    EXPECT_EQ(signOld(1, r), -17);
    FORMIX::FORMIXPATH = "C:\\EAFDSS";
    // A document file that does not exist: -18.
    EXPECT_EQ(sign("NODOC.tmp", d, r), -18);
    FORMIX::FORMIXPATH = "C:\\NOWHERE\\EAFDSS";
    // A folder path whose directory is missing: -16, and the directory is not created.
    EXPECT_EQ(sign(writeDoc(), d, r), -16);
    EXPECT_EQ(signOld(1, r), -16);
    EXPECT_FALSE(TESTS::exists(work->file("drives/c/NOWHERE"))) << "nothing created";
    // The temporary copy is gone after the -16 failure too.
    EXPECT_FALSE(TESTS::exists(work->file("DOC.tmp")));
    EXPECT_FALSE(TESTS::exists(work->file("DOC.t_o")));
    EXPECT_TRUE(folderFiles().empty());
    // One message for each of the five failures, in the order they happened.
    std::vector<std::string> want = {"Δεν έχετε δώσει την διεύθυνση του server!",
                                     "Δεν έχετε δώσει την διεύθυνση του server!",
                                     "Δεν βρέθηκε το αρχείο του παραστατικού προς υπογραφή!",
                                     "Αδυναμία αποστολής της αίτησης!", "Αδυναμία αποστολής της αίτησης!"};
    EXPECT_EQ(messages, want);
}

// ---- Failures of the server -----------------------------------------------------------------------

struct ServerFailure {
    // The name appears in the test's own name via the generator below.
    const char* name;
    std::vector<std::string> args;
    // The signing's limit in seconds.
    int32_t timeout;
    int16_t rc;
    const char* message;
};

// gtest prints a parameter with this, so a failing case shows only its name.
void PrintTo(const ServerFailure& f, std::ostream* os) { *os << f.name; }

class SigningFailure : public Signing, public ::testing::WithParamInterface<ServerFailure> {};

TEST_P(SigningFailure, ResultMessageAndAClearedFolder) {
    const ServerFailure& f = GetParam();
    startServer(f.args);
    Doc d;
    EAFDSSREC r;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(sign(writeDoc(), d, r, f.timeout), f.rc);
    // -13 (never taken) and -15 (taken, no answer in time) end by the limit, so more than timeout
    // seconds must have passed.
    if (f.rc == -13 || f.rc == -15) {
        EXPECT_GT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(f.timeout))
            << "a wait ends only when more than its limit has passed";
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], f.message);
    // Every failure clears the request: no request file, no temporary copy, no signature, total 0.
    EXPECT_TRUE(folderFiles().empty()) << "nothing of the request is left";
    EXPECT_FALSE(TESTS::exists(work->file("DOC.tmp")));
    EXPECT_EQ(r.SIG, "");
    EXPECT_EQ(r.SIGPRN, "");
    EXPECT_EQ(r.AATOTAL, 0);
    // A positive result is the server's own code: CODESERVER carries it and the server's counter
    // was filled in.
    if (f.rc > 0) {
        EXPECT_EQ(r.CODESERVER, f.rc);
        EXPECT_GT(r.AASERVER, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SigningFailure,
    ::testing::Values(
        ServerFailure{"NeverTakes", {"--never-take"}, 1, -13,
                      "Ο server δεν πήρε την αίτηση! Πιθανώς είναι εκτός λειτουργίας ή η σύνδεση έχει διακοπεί"},
        ServerFailure{"NeverAnswers", {"--no-answer"}, 1, -15, "Ο server έλαβε την αίτηση αλλά δεν απάντησε εμπρόθεσμα!"},
        ServerFailure{"TooSlow", {"--slow", "2500"}, 1, -15, "Ο server έλαβε την αίτηση αλλά δεν απάντησε εμπρόθεσμα!"},
        ServerFailure{"CrashesAfterTaking", {"--crash-after-take"}, 1, -15,
                      "Ο server έλαβε την αίτηση αλλά δεν απάντησε εμπρόθεσμα!"},
        ServerFailure{"DeviceFailure", {"--code", "9", "--dev", "520"}, 5, 9,
                      "Server: Αποτυχία υπογραφής! Device:  /Paper out /Busy"},
        ServerFailure{"NoDevice", {"--code", "3"}, 5, 3, "Server: Αδυναμία επικοινωνίας με συσκευή!"},
        ServerFailure{"CompanyData", {"--code", "-100"}, 5, -100, "Server: Ενημερώστε τα στοιχεία της επιχείρησης!"},
        ServerFailure{"WrongEcho", {"--wrong-echo"}, 5, -12, "GUID conflict!"},
        ServerFailure{"WrongFirstLine", {"--wrong-command"}, 5, -111, "GETSIGN EXPECTED!"},
        ServerFailure{"NotANumber", {"--bad-number"}, 5, -11, "CORRUPTED FILE!"}),
    [](const ::testing::TestParamInfo<ServerFailure>& i) { return std::string(i.param.name); });

TEST_F(Signing, SlowReplyWithinTheLimitIsTaken) {
    // A 600 ms delay within a 3 s limit is taken as an ordinary answer.
    startServer({"--slow", "600"});
    Doc d;
    EAFDSSREC r;
    EXPECT_EQ(sign(writeDoc(), d, r, 3), 0);
    EXPECT_EQ(r.AATOTAL, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Signing, RefetchFailures) {
    EAFDSSREC r;
    startServer({"--never-take"});
    // Unlike GETSIGNATURE's NeverTakes case, a re-fetch that is never taken shows no message.
    EXPECT_EQ(signOld(1, r, 1), -13);
    EXPECT_TRUE(messages.empty()) << "a re-fetch that was never taken shows nothing";
    EXPECT_TRUE(folderFiles().empty());
    stopServer();
    startServer({"--wrong-command"});
    // The wrong command line ends a re-fetch with -12 and "GUID conflict!", where a signing gets
    // -111.
    EXPECT_EQ(signOld(1, r, 5), -12);
    stopServer();
    startServer({"--no-answer"});
    EXPECT_EQ(signOld(1, r, 1), -15);
    std::vector<std::string> want = {"GUID conflict!", "Ο server έλαβε την αίτηση αλλά δεν απάντησε εμπρόθεσμα!"};
    EXPECT_EQ(messages, want);
    EXPECT_TRUE(folderFiles().empty());
}

TEST_F(Signing, EscGivesUpTheWaitForTheFlag) {
    startServer({"--never-take"});
    Doc d;
    EAFDSSREC r;
    // Esc is queued before the call, so it is read during the wait for the server to take the
    // request.
    con->ch(27);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(sign(writeDoc(), d, r, 60), -13);
    // Given up at once, not after the 60 s the wait allows (the bound only tells the two apart).
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_TRUE(folderFiles().empty());
    // The Esc is recorded in ESCPRESSED.
    EXPECT_TRUE(FORMIX::ESCPRESSED);
}

// Esc once the server has taken the request: the device signs it, so its answer is awaited (the
// box says so) and taken as this document's signature.
TEST_F(Signing, EscAfterTheServerTookTheRequestAwaitsItsAnswer) {
    const std::string answers = work->file("ANSWERS");
    // --answers names a file holding how many requests the server may answer so far; the server
    // holds every reply until the file allows it.
    startServer({"--answers", answers});
    bool esc = false, told = false;
    con->onPoll = [&] {
        // .pqt and .flg present with the .rqt gone means the server has taken the request; Esc is
        // pressed at that moment only once.
        if (!esc && any(".pqt") && any(".flg") && !any(".rqt")) {
            con->ch(27);
            esc = true;
        } else if (esc && !told && trim(con->text(15, 12, 52)) == gr("Η ΕΑΦΔΣΣ έλαβε την αίτηση: αναμονή της υπογραφής")) {
            TESTS::writeFile(answers, "1");
            told = true;
        }
    };
    Doc d;
    EAFDSSREC r;
    // Result 0 despite the Esc: the answer is taken as this document's signature, the only one the
    // server journaled.
    EXPECT_EQ(sign(writeDoc(), d, r, 30), 0);
    con->onPoll = nullptr;
    EXPECT_TRUE(esc && told);
    EXPECT_TRUE(FORMIX::ESCPRESSED);
    EXPECT_EQ(r.AATOTAL, 1);
    EXPECT_EQ(journalLines(), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(folderFiles().empty());
}

// ---- Replies read through the recovery (written here by hand) ---------------------------------------

TEST_F(Signing, RepliesThatAreNotSoundAreFailedRequests) {
    Doc d;
    struct Case {
        const char* name;
        std::string reply;
        int16_t rc;
        const char* message;
    } cases[] = {
        {"not OK with code 0", "GETSIGN\r\n3\r\n0\r\n17\r\nERROR\r\n4\r\n0\r\n0\r\n", -11, "CORRUPTED FILE!"},
        {"not OK beyond a result", "GETSIGN\r\n3\r\n0\r\n17\r\nERROR\r\n4\r\n70000\r\n0\r\n", -11, "CORRUPTED FILE!"},
        {"OK with total 0", okReply(d, 0), -11, "CORRUPTED FILE!"},
        {"OK with a negative total", okReply(d, -1), -11, "CORRUPTED FILE!"},
        {"cut short", "GETSIGN\r\n3\r\n0\r\n17\r\nOK\r\n4\r\n0\r\n0\r\nKVX\r\n", -11, "CORRUPTED FILE!"},
        {"echo not a number", "GETSIGN\r\nX\r\n0\r\n17\r\nOK\r\n", -11, "CORRUPTED FILE!"},
        {"device bits not a number", "GETSIGN\r\n3\r\n0\r\n17\r\nERROR\r\n4\r\n9\r\n1x\r\n", -11, "CORRUPTED FILE!"},
        {"other record", "GETSIGN\r\n3\r\n0\r\n18\r\nOK\r\n", -12, "GUID conflict!"},
        {"other application", "GETSIGN\r\n4\r\n0\r\n17\r\nOK\r\n", -12, "GUID conflict!"},
        {"wrong first line", "GETSIGNOLD\r\n3\r\n0\r\n17\r\nOK\r\n", -111, "GETSIGN EXPECTED!"},
        {"binary garbage", std::string("\x01\x02\x03\xFF\x00\x00", 6), -111, "GETSIGN EXPECTED!"},
        {"LF line ends", "GETSIGN\n3\n0\n17\nOK\n5\n0\n0\nKVX00000009\n04/03/09\n09:15\n3\n12\n2\nSIG\n", 0, ""},
    };
    for (const auto& c : cases) {
        messages.clear();
        // The same id each time, with only a reply: the state of an answered request, read before
        // anything is sent; no server runs, so a failing reply ends the call with its own code
        // rather than -13.
        openRequest("0301ZZ", d, false, false, c.reply);
        EAFDSSREC r;
        EXPECT_EQ(sign(writeDoc(), d, r, 1), c.rc) << c.name;
        // The one sound reply, with LF line ends, is taken as the signature and shows nothing.
        if (c.rc == 0)
            EXPECT_TRUE(messages.empty()) << c.name;
        else
            EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.name;
        // Whatever the reply, the request files and the temporary copy are removed.
        EXPECT_TRUE(folderFiles().empty()) << c.name;
        EXPECT_FALSE(TESTS::exists(work->file("DOC.tmp"))) << c.name;
    }
}

// ---- Recovery of an open request -------------------------------------------------------------------

TEST_F(Signing, CheckstateInEachState) {
    Doc d;
    FORMIX::OPENREQ o;
    // 3 is the application; an empty folder gives state 0.
    EXPECT_EQ(FORMIX::CHECKSTATE(3, o), 0);

    openRequest("0301AA", d, true, true);  // written, never taken
    // Written and never taken: state 1, the request's id, command and record id are returned, and
    // its files are removed.
    EXPECT_EQ(FORMIX::CHECKSTATE(3, o), 1);
    EXPECT_EQ(o.GUID, "0301AA");
    EXPECT_EQ(o.COMMAND, "GETSIGN");
    EXPECT_EQ(o.RECID, 17);
    // MESS begins with kind, series and number in fixed-width columns, then the state's text.
    EXPECT_EQ(PLAT::cp737ToUtf8(o.MESS),
              "ΤΠΥ        Α       17 O server δεν έλαβε κάποια αίτηση, η διαδικασία πρέπει να επαναληφθεί!");
    EXPECT_TRUE(folderFiles().empty());

    openRequest("0301AB", d, false, true);  // taken, not answered
    // Taken and not answered: state 2, files removed as well.
    EXPECT_EQ(FORMIX::CHECKSTATE(3, o), 2);
    EXPECT_EQ(PLAT::cp737ToUtf8(o.MESS), "ΤΠΥ        Α       17 O server έλαβε αίτηση αλλά δεν απάντησε! Ελέγξτε τον server");
    EXPECT_TRUE(folderFiles().empty());

    openRequest("0301AC", d, false, false, okReply(d, 4));  // answered, not read
    // Answered and not read: state 3, and both files stay for the signing that reads them.
    EXPECT_EQ(FORMIX::CHECKSTATE(3, o), 3);
    EXPECT_EQ(PLAT::cp737ToUtf8(o.MESS), "ΤΠΥ        Α       17 Η υπογραφή είναι έτοιμη! Εκκρεμεί η επεξεργασία της");
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"0301AC.pqt", "0301AC.rpl"})) << "nothing deleted";
    fs::remove(folder + "/0301AC.pqt");
    fs::remove(folder + "/0301AC.rpl");

    // Being answered: state 0, and its reply is kept even though stray replies are cleared.
    openRequest("0301AD", d, false, true, okReply(d, 5));
    TESTS::writeFile(folder + "/0301QQ.rpl", "stray");
    TESTS::writeFile(folder + "/0302QQ.rpl", "another terminal's");
    TESTS::writeFile(folder + "/0302QQ.pqt", "another terminal's");
    // A request being answered returns 0 and keeps its files; the stray reply of terminal 1 is
    // removed, those of terminal 2 are not touched.
    EXPECT_EQ(FORMIX::CHECKSTATE(3, o), 0);
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"0301AD.flg", "0301AD.pqt", "0301AD.rpl", "0302QQ.pqt",
                                                       "0302QQ.rpl"}));
}

TEST_F(Signing, RecoveryReportsAnUntakenAndAnUnansweredRequestThenSigns) {
    Doc d;
    // Flag alone: the state-2 request the signing reports before it signs.
    openRequest("0301AA", d, false, true);  // taken by a server that then stopped
    startServer();
    EAFDSSREC r;
    ASSERT_EQ(sign(writeDoc(), d, r), 0);
    EXPECT_EQ(r.AATOTAL, 1);
    ASSERT_EQ(messages.size(), 1u);
    // The recovery's report is the only message; the new request is then signed normally.
    EXPECT_NE(messages[0].find("O server έλαβε αίτηση αλλά δεν απάντησε! Ελέγξτε τον server"), std::string::npos)
        << messages[0];
    EXPECT_TRUE(folderFiles().empty());
    stopServer();

    messages.clear();
    // Request and flag: the state-1 request, followed by a server that never takes the new one.
    openRequest("0301AB", d, true, true);  // never taken; the server is down
    startServer({"--never-take"});
    EXPECT_EQ(sign(writeDoc(), d, r, 1), -13);
    // Two messages: the recovery's report first, then that of the -13 failure.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("O server δεν έλαβε κάποια αίτηση"), std::string::npos) << messages[0];
    EXPECT_TRUE(folderFiles().empty());
}

TEST_F(Signing, WaitingReplyIsTakenOnlyForTheSameDocument) {
    Doc d;
    // Same record: the waiting reply is the answer, nothing new is sent.
    openRequest("0301AA", d, false, false, okReply(d, 41, std::string(40, 'A')));
    startServer();
    EAFDSSREC r;
    ASSERT_EQ(sign(writeDoc(), d, r), 0);
    // The waiting reply is the answer: its total, signature and print line come back, and the
    // journal shows nothing new was sent.
    EXPECT_EQ(r.AATOTAL, 41);
    EXPECT_EQ(r.SIG, std::string(40, 'A'));
    EXPECT_EQ(r.SIGPRN, std::string(40, 'A') + " 0003 00000041 0903040915 KVX00000009");
    EXPECT_EQ(journalLines(), 0) << "no new request";
    EXPECT_FALSE(TESTS::exists(work->file("DOC.tmp"))) << "the temporary copy is deleted though not sent";
    EXPECT_TRUE(folderFiles().empty());

    // Same record id but another series or number: cleared, and this document is signed anew.
    for (auto change : {std::function<void(Doc&)>([](Doc& x) { x.series = gr("Β") + "  "; }),
                        std::function<void(Doc&)>([](Doc& x) { x.kind = "A" + gr("ΤΠΥ"); }),
                        std::function<void(Doc&)>([](Doc& x) { x.reckind = 1; })}) {
        Doc other = d;
        change(other);
        openRequest("0301AB", other, false, false, okReply(other, 42));
        ASSERT_EQ(sign(writeDoc(), d, r), 0);
        // 42 is the waiting reply's total; the server's own counter gives 1, 2 and 3 here, and the
        // journal grows to 3.
        EXPECT_NE(r.AATOTAL, 42);
        EXPECT_TRUE(folderFiles().empty());
    }
    EXPECT_EQ(journalLines(), 3);
    // A waiting re-fetch, or a request of another kind, is cleared too.
    openRequest("0301AC", d, false, false, okReply(d, 43), "GETSIGNOLD");
    ASSERT_EQ(sign(writeDoc(), d, r), 0);
    // A waiting GETSIGNOLD request is cleared and the document signed anew, so the server's
    // counter reaches 4.
    EXPECT_EQ(r.AATOTAL, 4);
    openRequest("0301AD", d, false, false, okReply(d, 44), "PRINTZ");
    // A waiting PRINTZ request ends the call with -11 and one message, and its files are removed.
    EXPECT_EQ(sign(writeDoc(), d, r), -11);
    EXPECT_TRUE(folderFiles().empty());
    EXPECT_EQ(messages, std::vector<std::string>{"CORRUPTED FILE!"});
}

TEST_F(Signing, GivingUpTheReplyLeavesItForTheNextRequest) {
    Doc d;
    // A reply holding only an empty line, so it cannot be read yet.
    openRequest("0301AA", d, false, false, "\r\n");  // a reply still being written
    EAFDSSREC r;
    // The reply carries a signature the device gave: Esc does not end its wait, the time limit does.
    con->ch(27);
    auto t0 = std::chrono::steady_clock::now();
    // The queued Esc does not end the wait for this reply; the 1 s limit does, with -19.
    EXPECT_EQ(sign(writeDoc(), d, r, 1), -19);
    EXPECT_GT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_TRUE(FORMIX::ESCPRESSED);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Η υπογραφή δεν έφτασε ακόμη! Αν φτάσει, θα παραληφθεί με την επόμενη αίτηση σήμανσης"});
    // The request and its unfinished reply stay for the next signing.
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"0301AA.pqt", "0301AA.rpl"}));
    TESTS::writeFile(folder + "/0301AA.rpl", okReply(d, 7));
    // Once the reply is complete the next signing of the same document takes it, total 7, and
    // clears the folder.
    ASSERT_EQ(sign(writeDoc(), d, r), 0);
    EXPECT_EQ(r.AATOTAL, 7);
    EXPECT_TRUE(folderFiles().empty());
}

// A workstation stopped while it waits (killed), and the next request of the same document.
TEST_F(Signing, ProgramStoppedWhileWaitingThenSigningAgain) {
    // A 400 ms delay lets the child be killed after the take but before the answer.
    startServer({"--slow", "400"});
    Doc d;
    // First the same document signs again, then another one; before is read each round, so the
    // second round counts from what the first left.
    for (bool same : {true, false}) {
        const int before = journalLines();
        pid_t child = fork();
        if (child == 0) {
            PLAT::setThrowOnExit(false);
            EAFDSSREC r;
            sign(writeDoc("CHILD.tmp"), d, r, 30);
            // _exit skips the atexit handlers and static destructors the forked copy of the test
            // process would otherwise run.
            _exit(0);
        }
        // Killed once the server has taken the request; the server answers after that.
        waitUntil([&] { return any(".pqt") && !any(".rqt") && any(".flg"); });
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // The server answers regardless: a reply appears and the flag goes.
        waitUntil([&] { return any(".rpl") && !any(".flg"); });
        EXPECT_EQ(journalLines(), before + 1);

        Doc again = d;
        if (!same) again.number = 99;
        EAFDSSREC r;
        // The record id must match for the waiting reply to be taken: 17 for the same document, 99
        // for the other.
        ASSERT_EQ(sign(writeDoc(), again, r, 5, same ? 17 : 99), 0);
        // Same document: the waiting signature, no new journal line. Other document: the reply is
        // cleared and a new signature raises both counters by one.
        EXPECT_EQ(r.AATOTAL, before + 1 + (same ? 0 : 1)) << (same ? "the waiting signature" : "a new one");
        EXPECT_EQ(journalLines(), before + (same ? 1 : 2));
        EXPECT_TRUE(folderFiles().empty());
        EXPECT_TRUE(messages.empty());
    }
}

// A request that a workstation's record names (NAMED) is that record's until its signature comes:
// the time limit, or Esc, after the server took it ends the wait but leaves it open; another
// request of the same terminal number passes it over in every state (untaken, taken, answered);
// its fate is read later, within a bounded wait that Esc ends.
TEST_F(Signing, ARequestARecordNamesIsNeverClearedAndItsLateAnswerIsFound) {
    const std::string answers = work->file("ANSWERS");
    startServer({"--answers", answers});
    // Static so the captureless hook lambdas can reach it.
    static std::set<std::string> named;
    named.clear();
    FORMIX::SIGNHOOKS hooks;
    // Every id the signing sends is added to the set NAMED returns, so each request of this test
    // is one a record names.
    hooks.SENDING = [](void*, const std::string& id) { named.insert(id); };
    hooks.NAMED = [](void*) { return FORMIX::NAMEDREQUESTS{named, false}; };
    auto signNamed = [&](Doc d, int32_t timeout, EAFDSSREC& r) {
        // As sign(), with the hooks as the final argument.
        return FORMIX::GETSIGNATURE(writeDoc(), d.date, d.kind, d.series, d.number, FORMIX::FMAPPID, d.reckind,
                                    d.number, timeout, r.AASERVER, r.CODESERVER, r.CODEDEV, r.DEVICEID, r.DATES,
                                    r.TIMES, r.AADAY, r.AATOTAL, r.AAZ, r.SIG, r.SIGPRN, &hooks);
    };
    const std::string late = "Η υπογραφή δεν έφτασε ακόμη! Αν φτάσει, θα παραληφθεί με την επόμενη αίτηση σήμανσης";
    // The files in the folder whose names begin with the given id, in sorted order.
    auto files = [&](const std::string& id) {
        std::vector<std::string> v;
        for (const std::string& n : folderFiles())
            if (n.rfind(id, 0) == 0) v.push_back(n);
        return v;
    };
    Doc first;
    EAFDSSREC r;
    // The limit runs out after the take: the request stays open.
    EXPECT_EQ(signNamed(first, 1, r), FORMIX::R_NOREPLYYET);
    ASSERT_EQ(named.size(), 1u);
    const std::string id = *named.begin();
    EXPECT_EQ(files(id), (std::vector<std::string>{id + ".flg", id + ".pqt", id + ".txt"}));
    EXPECT_EQ(messages, std::vector<std::string>{late});
    // Answered later: its reply waits beside it.
    TESTS::writeFile(answers, "1");
    // Allowed one answer, the server replies to the first request; the flag's removal marks that.
    waitUntil([&] { return !TESTS::exists(folder + "/" + id + ".flg"); });

    // Esc once the box tells that a second document's request was taken: at once, and that request
    // stays open too, the first one's reply untouched by its recovery.
    Doc second;
    second.number = 18;
    bool esc = false;
    std::string id2;
    con->onPoll = [&] {
        // The id that is not the first request's is the second document's, once SENDING has named
        // it.
        for (const std::string& n : named)
            if (n != id) id2 = n;
        // Esc only when the second request has been taken (.rqt gone) and the box shows its "Esc:
        // later" text.
        if (!esc && !id2.empty() && !TESTS::exists(folder + "/" + id2 + ".rqt") &&
            trim(con->text(15, 12, 52)) == gr("Η ΕΑΦΔΣΣ έλαβε την αίτηση: αναμονή (ESC: αργότερα)")) {
            con->ch(27);
            esc = true;
        }
    };
    EXPECT_EQ(signNamed(second, 60, r), FORMIX::R_NOREPLYYET);
    con->onPoll = nullptr;
    EXPECT_TRUE(esc);
    // The second signing's recovery left the first request's answered reply untouched, and the
    // second request stays open with its flag.
    EXPECT_EQ(files(id), (std::vector<std::string>{id + ".pqt", id + ".rpl"}));
    EXPECT_EQ(files(id2), (std::vector<std::string>{id2 + ".flg", id2 + ".pqt", id2 + ".txt"}));

    // Another workstation's request, of the same terminal number, passes both over (whatever
    // state they are in: one answered, one answered meanwhile) and is signed on its own.
    TESTS::writeFile(answers, "3");
    Doc third;
    third.number = 19;
    // The third document is signed on its own; the open requests of the same terminal number do
    // not stop it.
    EXPECT_EQ(signNamed(third, 10, r), 0);
    EXPECT_EQ(r.AATOTAL, 3);
    EXPECT_EQ(journalLines(), 3);
    EXPECT_EQ(files(id), (std::vector<std::string>{id + ".pqt", id + ".rpl"}));
    // Both named requests remain, each with its reply.
    EXPECT_EQ(files(id2), (std::vector<std::string>{id2 + ".pqt", id2 + ".rpl"}));

    // Their fate, each as its reply says.
    int32_t total = 0;
    // Arguments after the id are application, record kind, record id, wait and the total to fill;
    // a wait of 0 reads the reply as it is. Total 1 belongs to the first document.
    EXPECT_EQ(FORMIX::REQUESTFATE(id, FORMIX::FMAPPID, 0, 17, 0, total), FORMIX::FATE::SIGNED);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(FORMIX::REQUESTFATE(id2, FORMIX::FMAPPID, 0, 18, 0, total), FORMIX::FATE::SIGNED);
    EXPECT_EQ(total, 2);
    // One never answered waits no longer than asked, the clerk told; Esc ends the wait at once.
    stopServer();
    // A server that takes requests and never answers them.
    startServer({"--no-answer"});
    Doc fourth;
    fourth.number = 20;
    EXPECT_EQ(signNamed(fourth, 1, r), FORMIX::R_NOREPLYYET);
    std::string waiting;
    // The fourth request is the only named one whose flag remains.
    for (const std::string& n : named)
        if (TESTS::exists(folder + "/" + n + ".flg")) waiting = n;
    ASSERT_FALSE(waiting.empty());
    bool told = false;
    auto t0 = std::chrono::steady_clock::now();
    // The wait is in milliseconds, as the 5 s bound on a 1000 wait shows; the callback is called
    // to tell the clerk, and the result is WAITING.
    EXPECT_EQ(FORMIX::REQUESTFATE(waiting, FORMIX::FMAPPID, 0, 20, 1000, total, [&] { told = true; }),
              FORMIX::FATE::WAITING);
    EXPECT_TRUE(told);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // Esc queued ends a 60000 ms wait well before 30 s, and the request stays open.
    con->ch(27);
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(FORMIX::REQUESTFATE(waiting, FORMIX::FMAPPID, 0, 20, 60000, total), FORMIX::FATE::WAITING);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_TRUE(TESTS::exists(folder + "/" + waiting + ".pqt")) << "still open";
}

// Two workstations of one company, with one terminal number, sign at once against one server.
TEST_F(Signing, TwoWorkstationsSigningAtOnceLoseNothing) {
    startServer();
    // Requests per workstation; each child signs N documents in turn.
    const int N = 6;
    std::vector<pid_t> kids;
    for (int ws = 0; ws < 2; ++ws) {
        pid_t p = fork();
        if (p == 0) {
            PLAT::setThrowOnExit(false);
            // Different seeds make the two processes draw different ids under the same terminal
            // prefix.
            std::srand(unsigned(ws + 1));
            std::string totals;
            int rc = 0;
            for (int i = 0; i < N; ++i) {
                Doc d;
                // Numbers 100 to 105 for the first workstation, 200 to 205 for the second, so no
                // document is shared.
                d.number = 100 * (ws + 1) + i;
                EAFDSSREC r;
                std::string name = "WS" + std::to_string(ws) + "_" + std::to_string(i) + ".tmp";
                // The exit code is 1 if any signing failed; each total is written even then.
                if (sign(writeDoc(name), d, r, 20) != 0) rc = 1;
                totals += std::to_string(d.number) + " " + std::to_string(r.AATOTAL) + "\n";
            }
            TESTS::writeFile(work->file("WS" + std::to_string(ws) + ".OUT"), totals);
            _exit(rc);
        }
        kids.push_back(p);
    }
    for (pid_t p : kids) {
        int st = 0;
        waitpid(p, &st, 0);
        // Each child must end normally with code 0, that is with every signing answered.
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "every request of a workstation answered";
    }
    std::set<int> totals;
    for (int ws = 0; ws < 2; ++ws) {
        std::istringstream in(TESTS::readFile(work->file("WS" + std::to_string(ws) + ".OUT")));
        int number = 0, total = 0, count = 0;
        // Each line holds a number and its total; every total goes into one set.
        while (in >> number >> total) {
            totals.insert(total);
            ++count;
        }
        EXPECT_EQ(count, N);
    }
    // 12 distinct totals running from 1 to 12: no total given twice and none skipped.
    EXPECT_EQ(int(totals.size()), 2 * N) << "each document its own signature";
    EXPECT_EQ(*totals.begin(), 1);
    EXPECT_EQ(*totals.rbegin(), 2 * N);
    EXPECT_EQ(journalLines(), 2 * N) << "every request answered once";
    EXPECT_TRUE(folderFiles().empty());
    std::string log = TESTS::readFile(work->file("SRV.LOG"));
    // 24 log lines for 12 requests, two lines per request.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4 * N) << log;
}

}  // namespace
