// The cancelled documents taken out of the customers' totals of a company kept by an earlier
// version, which left their postings in place: once at the company choice, all or nothing, told,
// never twice; the balances and the ledger card then agree; the store checker judges the totals by
// the rule the company is kept by.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "helpers/docstores.h"
#include "helpers/invoices.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/unposted.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/journal.h"
#include "reports/arp2.h"
#include "reports/arp3.h"
#include "upgrades/old_layouts.h"
#include "upgrades/rebuilds.h"

namespace {

class Unposted : public TESTS::DocStores {
protected:
    // Document NUMBER of KIND signed and cancelled as an earlier version left it: the record holds
    // its mark and its cancellation number, its posting stays in its customer's total.
    void cancelledByOlder(uint8_t kind, int number, int32_t aknum) {
        TIM::TIMOS t(kind);
        ASSERT_TRUE(TESTS::openDoc(t, number));
        const std::string file = dir() + (kind == 2 ? "/SM.DAT" : "/TM.DAT");
        std::string img = TESTS::readFile(file);
        auto* r = reinterpret_cast<uint8_t*>(img.data()) + size_t(APODI::XN) * TIM0::RTIM::SIZE;
        PLAT::putL(r + TIM0::RTIM::O_PAIPS, 1000 + aknum);
        PLAT::putL(r + TIM0::RTIM::O_AKNUM, aknum);
        PLAT::putL(r + TIM0::RTIM::O_AKPAIP, 2000 + aknum);
        TESTS::writeFile(file, img);
        UMAS::releaseAllLocks();
    }
    // The company as an earlier version kept it: no mark.
    void older() { std::filesystem::remove(dir() + "/" + TIM::UNPOSTEDMARK); }
    bool marked() const { return std::filesystem::exists(dir() + "/" + TIM::UNPOSTEDMARK); }
    // What document NUMBER of KIND posts, in drachmas (credit notes negative).
    int32_t posting(uint8_t kind, int number) {
        TIM::TIMOS t(kind);
        EXPECT_TRUE(TESTS::openDoc(t, number));
        UMAS::releaseAllLocks();
        bool ok = true;
        const double d = APODI::DRACHMAS(APODI::BXR, APODI::BHM, ok);
        return (kind == 2 ? -1 : 1) * TIM0::ROUND(d);
    }
    ARP0::RR0 customer(uint16_t pr) {
        ARP0::RR0 r;
        EXPECT_TRUE(ARP0::readRecord(0, pr, r));
        return r;
    }
    // The balance of customer PR as the balances report shows it and as its ledger card shows it.
    std::pair<std::string, std::string> balances(uint16_t pr) {
        const ARP3::BALANCES B = ARP3::YPOPCOLLECT();
        const ARP0::RR0 r = customer(pr);
        std::string shown;
        for (const ARP3::PERB& p : B.rows)
            if (p.EA == r.EA) shown = ARP3::YPOPAMOUNT(double(p.XR) - double(p.PI), 10);
        const ARP2::KARPCARD C = ARP2::KARPSEARCH(pr, r.EA, r.AF, "010126", "311226");
        char card[32];
        std::snprintf(card, sizeof card, "%10.2f", C.SX - C.SP);
        return {shown, card};
    }
    // Document NUMBER of KIND signed and cancelled by this version's stores: its posting taken out
    // of its customer's total by the cancellation's store.
    void cancelledHere(uint8_t kind, int number, int32_t aknum) {
        TIM::TIMOS t(kind);
        ASSERT_TRUE(TESTS::openDoc(t, number));
        t.PAIPS[1] = 1000 + aknum;
        ASSERT_TRUE(t.KTT(false, false));
        t.AKNUM = aknum;
        t.AKPAIP = 2000 + aknum;
        ASSERT_TRUE(t.KTT(false, false));
        UMAS::releaseAllLocks();
    }
    // The conversion at the company choice run in a child killed after its n-th write, counted
    // from the first write of the invoices' journal: true when it was stopped.
    bool conversionStoppedAfter(int n) {
        const int status = TESTS::runInChild([&] {
            PLAT::setThrowOnExit(false);
            UMAS::EURO = 340.75;
            PLAT::killAfterWrites(n, TIM::TJOURNAL);
            TIM::UNPOSTCANCELLED();
            PLAT::killAfterWrites(0);
            return 0;
        });
        EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << n;
        return WIFSIGNALED(status);
    }
    // The lines of the company choice's box of conversions made.
    std::vector<std::string> doneLines() const {
        std::vector<std::string> out;
        for (const std::string& s : screens) {
            const size_t at = s.find("ΕΝΗΜΕΡΩΣΗ ΑΡΧΕΙΩΝ");
            if (at == std::string::npos) continue;
            const size_t line = s.find('\n', at);
            const size_t end = s.find('\n', line + 1);
            out.push_back(UMAS::trim(s.substr(line + 1, end - line - 1)));
        }
        return out;
    }
};

TEST_F(Unposted, ANewCompanyIsMadeInLineAndItsChoiceWritesNothing) {
    EXPECT_EQ(TESTS::readFile(dir() + "/" + TIM::UNPOSTEDMARK), std::string(4, '\0'));
    const auto before = data();
    const std::string journal = TESTS::readFile(dir() + "/" + TIM::TJOURNAL);
    start();
    EXPECT_TRUE(data() == before);
    EXPECT_EQ(TESTS::readFile(dir() + "/" + TIM::TJOURNAL), journal);
    EXPECT_TRUE(doneLines().empty());
}

TEST_F(Unposted, AnOlderCompanyIsBroughtInLineOnceAndTheReportsAgree) {
    // Invoice 173 of ΑΛΦΑ and credit note 11 of ΑΛΦΑ cancelled by an earlier version.
    cancelledByOlder(0, 173, 1);
    cancelledByOlder(2, 11, 2);
    older();
    const int32_t inv = posting(0, 173), cred = posting(2, 11);
    ASSERT_GT(inv, 0);
    ASSERT_LT(cred, 0);
    const ARP0::RR0 a0 = customer(A), b0 = customer(B);
    // Kept by the earlier rule, the folder is sound; the balances count what the card leaves out.
    expectSound("before");
    {
        const auto [rc, out] = dstchk();
        EXPECT_EQ(rc, 0) << out;
        const auto [shown, card] = balances(A);
        EXPECT_NE(shown, card);
    }

    start();
    EXPECT_TRUE(marked());
    const ARP0::RR0 a1 = customer(A), b1 = customer(B);
    EXPECT_EQ(a1.XR, a0.XR - inv - cred);
    EXPECT_EQ(a1.PI, a0.PI);
    EXPECT_EQ(b1.XR, b0.XR);
    EXPECT_EQ(b1.PI, b0.PI);
    EXPECT_EQ(doneLines(), std::vector<std::string>{"MF.DAT: ΑΦΑΙΡΕΘΗΚΑΝ ΑΠΟ ΤΑ ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ 2 ΑΚΥΡΩΜΕΝΑ ΠΑΡΑΣΤΑΤΙΚΑ"});
    EXPECT_TRUE(toldLines().empty());
    expectSound("after");
    {
        const auto [rc, out] = dstchk();
        EXPECT_EQ(rc, 0) << out;
        for (uint16_t pr : {A, B}) {
            const auto [shown, card] = balances(pr);
            EXPECT_EQ(shown, card) << pr;
        }
    }

    // A second choice converts nothing, writes nothing and tells nothing.
    const auto files = data();
    const std::string journal = TESTS::readFile(dir() + "/" + TIM::TJOURNAL);
    start();
    EXPECT_TRUE(data() == files);
    EXPECT_EQ(TESTS::readFile(dir() + "/" + TIM::TJOURNAL), journal);
    EXPECT_TRUE(doneLines().empty());
}

TEST_F(Unposted, TheCheckerJudgesTheTotalsByTheCompanysRule) {
    cancelledByOlder(0, 173, 1);
    older();
    const int32_t inv = posting(0, 173);
    const ARP0::RR0 a = customer(A);
    auto withTotal = [&](int32_t xr) {
        ARP0::RR0 r = a;
        r.XR = xr;
        ARP0::writeRecord(0, A, r);
    };
    struct Case {
        const char* what;
        bool converted;
        int32_t shift;  // from the totals as the company's rule wants them
        int rc;
    };
    // Without the mark a total is judged by what it holds: with the cancelled invoice (a company
    // never brought in line) or without it (one whose mark was lost), never a third figure.
    for (const Case& c : {Case{"older, sound", false, 0, 0}, Case{"no mark, cancelled left out", false, -inv, 0},
                          Case{"no mark, neither", false, 1, 1}, Case{"in line, sound", true, -inv, 0},
                          Case{"in line, cancelled counted", true, 0, 1}}) {
        SCOPED_TRACE(c.what);
        if (c.converted)
            TIM::MAKEUNPOSTEDMARK(dir());
        else
            older();
        withTotal(a.XR + c.shift);
        const auto [rc, out] = dstchk();
        EXPECT_EQ(rc, c.rc) << out;
        if (c.rc == 1) { EXPECT_NE(out.find("MF.DAT: customer " + std::to_string(A)), std::string::npos) << out; }
        EXPECT_EQ(TIM::CHECKSTORES().PROBLEMS.empty(), c.rc == 0);
    }
}

TEST_F(Unposted, AMarkLostAloneNeverTakesTheCancelledOutTwice) {
    cancelledByOlder(0, 173, 1);
    older();
    start();
    ASSERT_TRUE(marked());
    const ARP0::RR0 a = customer(A);
    // The mark gone (removed by hand, or a folder copied without it): the invoices' journal keeps
    // what the store that wrote it left.
    older();
    EXPECT_TRUE(TIM::CANCELLEDUNPOSTED());
    expectSound("mark lost");
    start();
    EXPECT_TRUE(marked());
    EXPECT_EQ(customer(A).XR, a.XR);
    EXPECT_EQ(doneLines(), std::vector<std::string>{"ΑΡΧΕΙΟ OKAKYR.DAT ΞΑΝΑΓΡΑΦΤΗΚΕ (ΤΑ ΥΠΟΛΟΙΠΑ ΕΙΧΑΝ ΗΔΗ ΕΝΗΜΕΡΩΘΕΙ)"});
    expectSound("marked again");
}

TEST_F(Unposted, ARefusedConversionWritesNothingAndIsTold) {
    cancelledByOlder(0, 173, 1);
    older();
    // A rate of 0 cannot convert the euro invoice's total.
    UMAS::EURO = 0;
    const auto before = data();
    const TIM::UNPOSTING u = TIM::UNPOSTCANCELLED();
    EXPECT_FALSE(u.DONE);
    EXPECT_TRUE(u.REFUSED);
    EXPECT_TRUE(data() == before);
    const TIM::UNPOSTINGLINES l = TIM::TOLD(u);
    EXPECT_TRUE(l.DONE.empty());
    ASSERT_EQ(l.PROBLEMS.size(), 2u);
    EXPECT_EQ(PLAT::cp737ToUtf8(l.PROBLEMS[1]), "ΙΣΟΤΙΜΙΑ ΕΥΡΩ ΜΗΔΕΝ.");
    // With the rate, the next choice makes it.
    start();
    EXPECT_TRUE(marked());
}

// A company not yet brought in line (its conversion refused at the choice, here by a rate of 0)
// keeps the earlier rule in its stores: a document cancelled there keeps its posting, and the
// conversion that follows takes it out once, never twice.
TEST_F(Unposted, ACancellationStoredBeforeTheConversionIsTakenOutOnce) {
    older();
    const ARP0::RR0 a0 = customer(A);
    const int32_t inv = posting(0, 173);
    ASSERT_GT(inv, 0);
    {
        TIM::TIMOS t(0);
        ASSERT_TRUE(TESTS::openDoc(t, 173));
        t.PAIPS[1] = 42;
        ASSERT_TRUE(t.KTT(false, false));
        t.AKNUM = 1;
        t.AKPAIP = 43;
        ASSERT_TRUE(t.KTT(false, false));
        UMAS::releaseAllLocks();
    }
    EXPECT_EQ(customer(A).XR, a0.XR);
    expectSound("cancelled before the conversion");
    start();
    EXPECT_TRUE(marked());
    EXPECT_EQ(customer(A).XR, a0.XR - inv);
    expectSound("after");
}

TEST_F(Unposted, ACancelledDocumentWithoutACustomerToTakeItIsToldAndTheRestMade) {
    cancelledByOlder(0, 173, 1);
    cancelledByOlder(0, 5, 2);
    older();
    const int32_t b = customer(B).XR - posting(0, 5);
    // Invoice 173 names a customer record the customer file does not hold.
    TIM::TIMOS t(0);
    ASSERT_TRUE(TESTS::openDoc(t, 173));
    UMAS::releaseAllLocks();
    std::string img = TESTS::readFile(dir() + "/TM.DAT");
    PLAT::putW(reinterpret_cast<uint8_t*>(img.data()) + size_t(APODI::XN) * TIM0::RTIM::SIZE + TIM0::RTIM::O_PR, 9000);
    TESTS::writeFile(dir() + "/TM.DAT", img);
    const int32_t a = customer(A).XR;
    const TIM::UNPOSTING u = TIM::UNPOSTCANCELLED();
    EXPECT_TRUE(u.DONE);
    EXPECT_EQ(u.DOCUMENTS, 2);
    EXPECT_EQ(u.UNPOSTABLE, 1);
    EXPECT_TRUE(marked());
    EXPECT_EQ(customer(A).XR, a);
    EXPECT_EQ(customer(B).XR, b);
    const TIM::UNPOSTINGLINES l = TIM::TOLD(u);
    ASSERT_EQ(l.DONE.size(), 1u);
    EXPECT_EQ(PLAT::cp737ToUtf8(l.DONE[0]), "MF.DAT: ΑΦΑΙΡΕΘΗΚΑΝ ΑΠΟ ΤΑ ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ 1 ΑΚΥΡΩΜΕΝΟ ΠΑΡΑΣΤΑΤΙΚΟ");
    ASSERT_EQ(l.PROBLEMS.size(), 1u);
    EXPECT_EQ(PLAT::cp737ToUtf8(l.PROBLEMS[0]), "MF.DAT: 1 ΑΚΥΡΩΜΕΝΟ ΧΩΡΙΣ ΠΕΛΑΤΗ ΠΟΥ ΝΑ ΕΝΗΜΕΡΩΝΕΤΑΙ");
}

TEST_F(Unposted, AStopAnywhereLeavesAllOrNothingAndTheNextChoiceCompletesIt) {
    cancelledByOlder(0, 173, 1);
    cancelledByOlder(2, 11, 2);
    older();
    const int32_t want = customer(A).XR - posting(0, 173) - posting(2, 11);
    const auto from = OLD::snapshot(dir());
    int stops = 0, pending = 0;
    for (int n = 1; n < 200; ++n) {
        OLD::restore(from, dir());
        const int status = TESTS::runInChild([&] {
            PLAT::setThrowOnExit(false);
            UMAS::EURO = 340.75;
            PLAT::killAfterWrites(n, TIM::TJOURNAL);
            TIM::UNPOSTCANCELLED();
            PLAT::killAfterWrites(0);
            return 0;
        });
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << n;
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << n;
        ++stops;
        const bool wasPending = PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state == PLAT::Journal::State::PENDING;
        pending += wasPending;
        // Nothing of it, or all of it once completed: the customer's total and the mark together.
        if (!wasPending) { EXPECT_EQ(marked(), customer(A).XR == want) << n; }
        if (wasPending && pending == 1) {
            // The checker judges the folder as the completion will leave it: in line, and sound.
            const auto [rc, out] = dstchk();
            EXPECT_EQ(rc, 0) << n << out;
            EXPECT_NE(out.find("TJOURNAL.DAT: a stopped store waits for its completion"), std::string::npos) << out;
        }
        start();
        EXPECT_TRUE(marked()) << n;
        if (wasPending) {
            EXPECT_TRUE(shown("ΑΦΑΙΡΕΣΗ ΑΚΥΡΩΜΕΝΩΝ: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ (MF.DAT)")) << n;
        }
        EXPECT_TRUE(toldLines().empty()) << n;
        EXPECT_EQ(customer(A).XR, want) << n;
        expectSound("stopped after write " + std::to_string(n));
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(stops, 0);
    EXPECT_GT(pending, 0);
}

// Whatever made the company (this version, whose mark is a plain file, or a conversion through the
// invoices' journal) and whatever small file is lost with the mark (the journal's count file, or
// the conversion's own record, damaged and set aside), the next company choice finds from the
// customers' totals whether they still hold their cancelled documents: no total changes, the
// mark is written again, and the balances, the ledger card and the store checker agree.
TEST_F(Unposted, ALostMarkNeverChangesACustomersTotal) {
    enum class Made { HERE, CONVERTED };
    enum class Lost { MARK, MARK_AND_COUNT, RECORD_SET_ASIDE };
    struct Cancelled {
        const char* what;
        uint8_t kind;
        int number;
    };
    const Cancelled cancelled[] = {{"a cancelled invoice", 0, 173}, {"a cancelled credit note", 2, 11}, {"nothing cancelled", 0, 0}};
    const auto fixture = OLD::snapshot(dir());
    const std::string mfFile = dir() + "/MF.DAT";
    for (const Made made : {Made::HERE, Made::CONVERTED})
        for (const Cancelled& c : cancelled) {
            OLD::restore(fixture, dir());
            if (made == Made::HERE) {
                if (c.number) cancelledHere(c.kind, c.number, 1);
            } else {
                if (c.number) cancelledByOlder(c.kind, c.number, 1);
                older();
            }
            // The folder before the company was brought in line (made here: as made; the mark is
            // lost before the conversion that writes it again).
            const auto unconverted = OLD::snapshot(dir());
            if (made == Made::CONVERTED) start();
            ASSERT_TRUE(marked());
            expectSound("made");
            const std::string mf = TESTS::readFile(mfFile);
            const auto inLine = OLD::snapshot(dir());
            for (const Lost lost : {Lost::MARK, Lost::MARK_AND_COUNT, Lost::RECORD_SET_ASIDE}) {
                const std::string what = std::string(made == Made::HERE ? "made here, " : "converted, ") + c.what +
                                         (lost == Lost::MARK ? ", the mark lost" : lost == Lost::MARK_AND_COUNT ? ", the mark and the count file lost" : ", the conversion's record set aside");
                SCOPED_TRACE(what);
                // Each state to be judged: the folder, then the company choice on it.
                auto judge = [&](const std::string& state) {
                    start();
                    EXPECT_TRUE(marked()) << state;
                    EXPECT_EQ(TESTS::readFile(mfFile), mf) << state;
                    for (const std::string& l : toldLines()) EXPECT_EQ(l.find("ΑΚΥΡΩΜΕΝ"), std::string::npos) << state << ": " << l;
                    expectSound(what + state);
                    for (uint16_t pr : {A, B}) {
                        const auto [shown, card] = balances(pr);
                        EXPECT_EQ(shown, card) << state << ", customer " << pr;
                    }
                    // Once marked again, the next choice writes nothing.
                    const auto files = data();
                    start();
                    EXPECT_TRUE(data() == files) << state;
                    EXPECT_TRUE(doneLines().empty()) << state;
                };
                if (lost != Lost::RECORD_SET_ASIDE) {
                    OLD::restore(inLine, dir());
                    older();
                    if (lost == Lost::MARK_AND_COUNT) std::filesystem::remove(PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).countFile());
                    judge("");
                    continue;
                }
                // The conversion (made here: the mark's writing again) stopped after each of its
                // writes in turn; every stop that left its record pending has a byte of it damaged.
                int damaged = 0;
                for (int n = 1; n < 100; ++n) {
                    OLD::restore(unconverted, dir());
                    older();
                    if (!conversionStoppedAfter(n)) break;
                    const std::string journal = dir() + "/" + TIM::TJOURNAL;
                    if (PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state != PLAT::Journal::State::PENDING) continue;
                    std::string j = TESTS::readFile(journal);
                    j[j.size() / 2] = char(j[j.size() / 2] ^ 0x10);
                    TESTS::writeFile(journal, j);
                    ++damaged;
                    judge(", stopped after write " + std::to_string(n));
                    if (HasFailure()) break;
                }
                EXPECT_GT(damaged, 0);
            }
            if (HasFailure()) return;
        }
}

// The mark lost alone or with the count file: where the totals are found without their cancelled
// documents the clerk is told the mark was written again, and nothing else.
TEST_F(Unposted, AMarkLostWithTheCountFileIsWrittenAgainAndTold) {
    cancelledHere(0, 173, 1);
    const std::string mf = TESTS::readFile(dir() + "/MF.DAT");
    older();
    std::filesystem::remove(PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).countFile());
    EXPECT_TRUE(TIM::CANCELLEDUNPOSTED());
    EXPECT_TRUE(TIM::CANCELLEDUNPOSTED(A));
    start();
    EXPECT_TRUE(marked());
    EXPECT_EQ(TESTS::readFile(dir() + "/MF.DAT"), mf);
    EXPECT_EQ(doneLines(), std::vector<std::string>{"ΑΡΧΕΙΟ OKAKYR.DAT ΞΑΝΑΓΡΑΦΤΗΚΕ (ΤΑ ΥΠΟΛΟΙΠΑ ΕΙΧΑΝ ΗΔΗ ΕΝΗΜΕΡΩΘΕΙ)"});
}

// A total that is neither with nor without its cancelled documents tells nothing: it stays as it
// is and the clerk is told, while the customers whose totals still hold theirs are brought in line;
// the stores post nothing for a cancelled document of the customer astray (a rule that never takes
// one out twice), and the checker names its total.
TEST_F(Unposted, ATotalThatTellsNothingIsLeftAndTold) {
    cancelledByOlder(0, 173, 1);  // of ΑΛΦΑ
    cancelledByOlder(0, 5, 2);    // of ΒΗΤΑ
    older();
    const int32_t b = customer(B).XR - posting(0, 5);
    ARP0::RR0 a = customer(A);
    a.XR += 7;
    ARP0::writeRecord(0, A, a);
    EXPECT_FALSE(TIM::CANCELLEDUNPOSTED(B));
    EXPECT_TRUE(TIM::CANCELLEDUNPOSTED(A));
    const TIM::UNPOSTING u = TIM::UNPOSTCANCELLED();
    EXPECT_TRUE(u.DONE);
    EXPECT_EQ(u.ASTRAY, 1);
    EXPECT_EQ(customer(A).XR, a.XR);
    EXPECT_EQ(customer(B).XR, b);
    const TIM::UNPOSTINGLINES l = TIM::TOLD(u);
    ASSERT_EQ(l.DONE.size(), 1u);
    EXPECT_EQ(PLAT::cp737ToUtf8(l.DONE[0]), "MF.DAT: ΑΦΑΙΡΕΘΗΚΑΝ ΑΠΟ ΤΑ ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ 1 ΑΚΥΡΩΜΕΝΟ ΠΑΡΑΣΤΑΤΙΚΟ");
    ASSERT_EQ(l.PROBLEMS.size(), 1u);
    EXPECT_EQ(PLAT::cp737ToUtf8(l.PROBLEMS[0]), "MF.DAT: 1 ΠΕΛΑΤΗΣ ΜΕ ΥΠΟΛΟΙΠΟ ΑΣΥΜΦΩΝΟ ΜΕ ΤΑ ΠΑΡΑΣΤΑΤΙΚΑ: ΔΕΝ ΑΛΛΑΞΕ");
    // The mark lost again: nothing changes a second time.
    older();
    const auto files = data();
    start();
    EXPECT_EQ(customer(A).XR, a.XR);
    EXPECT_EQ(customer(B).XR, b);
    auto now = data();
    now.erase(TIM::UNPOSTEDMARK);
    auto was = files;
    was.erase(TIM::UNPOSTEDMARK);
    EXPECT_TRUE(now == was);
    const auto [rc, out] = dstchk();
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("MF.DAT: customer " + std::to_string(A)), std::string::npos) << out;
}

struct Stopped {
    TESTS::DocOp op;
    const char* what;
    bool receipt;
};
inline void PrintTo(const Stopped& s, std::ostream* o) { *o << s.what; }

class StoppedUnderADamagedJournal : public Unposted, public ::testing::WithParamInterface<Stopped> {};

// A store stopped midway whose journal is then damaged (its first byte or its first sector zeroed,
// a byte of its binding or of its writes changed) or whose count file is lost: nothing tells any
// more how far the store went. The company choice judges the files and the customers' totals as the
// store checker does: a total the stop left half moved (a cancellation stopped after the invoice's
// record, chains and "AKAR.DAT", before the customers' file) is brought in line with the documents
// and told naming the customer; files left half made refuse the stores of the kind. Either way the
// checker agrees, the balances equal the ledger card, and where the files are sound the next store
// of the kind goes on.
TEST_P(StoppedUnderADamagedJournal, LeavesNoTotalHalfMoved) {
    const Stopped& s = GetParam();
    // Each damage of the journal NAME of the company folder.
    struct Damage {
        const char* what;
        std::function<void(const std::string& name)> make;
    };
    auto edit = [this](const std::string& name, const std::function<void(std::string&)>& f) {
        std::string j = TESTS::readFile(dir() + "/" + name);
        f(j);
        TESTS::writeFile(dir() + "/" + name, j);
    };
    const Damage damages[] = {
        {"its first byte zeroed", [&](const std::string& j) { edit(j, [](std::string& b) { b[0] = 0; }); }},
        {"its first sector zeroed",
         [&](const std::string& j) {
             edit(j, [](std::string& b) { b.replace(0, std::min<size_t>(512, b.size()), std::min<size_t>(512, b.size()), '\0'); });
         }},
        {"a byte of its binding changed",
         [&](const std::string& j) {
             edit(j, [](std::string& b) {
                 const size_t at = b.find("KVXB");
                 ASSERT_NE(at, std::string::npos);
                 b[at + 6] = char(b[at + 6] ^ 0x01);
             });
         }},
        {"a byte of its writes changed",
         [&](const std::string& j) { edit(j, [](std::string& b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x10); }); }},
        {"its count file deleted",
         [](const std::string& j) { std::filesystem::remove(PLAT::Journal(UMAS::PATH + j).countFile()); }},
    };
    // For the cancellation, invoice 173 of ΑΛΦΑ signed first.
    if (s.op == TESTS::DocOp::CANCELLED_INVOICE) {
        TIM::TIMOS t(0);
        ASSERT_TRUE(TESTS::openDoc(t, 173));
        t.PAIPS[1] = 42;
        ASSERT_TRUE(t.KTT(false, false));
        UMAS::releaseAllLocks();
        base = OLD::snapshot(dir());
    }
    const std::string inLine = "MF.DAT: ΥΠΟΛΟΙΠΑ ΠΕΛΑΤΩΝ ΔΙΟΡΘΩΘΗΚΑΝ ΑΠΟ ΤΑ ΠΑΡΑΣΤΑΤΙΚΑ ΤΟΥΣ:";
    for (const Damage& d : damages) {
        SCOPED_TRACE(std::string(s.what) + ", its journal " + d.what);
        int moved = 0, refused = 0;
        const int stops = eachPendingStop(s.op, [&](const std::string& when) {
            d.make(journalOf(s.op));
            const std::string mf = TESTS::readFile(dir() + "/MF.DAT");
            const ARP0::RR0 was[] = {customer(A), customer(B)};
            start();
            const std::vector<std::string> told = toldLines();
            auto said = [&](const std::string& text) {
                return std::any_of(told.begin(), told.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
            };
            const TIM::CHECKED checked = TIM::CHECKSTORES();
            if (said("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ")) {
                ++refused;
                EXPECT_FALSE(checked.PROBLEMS.empty()) << when << ": the checker finds the files sound";
                const auto files = data();
                EXPECT_FALSE(next(s.receipt)) << when;
                EXPECT_TRUE(data() == files) << when << ": written";
                return;
            }
            for (const std::string& p : checked.PROBLEMS) ADD_FAILURE() << when << ": " << p;
            for (uint16_t pr : {A, B}) {
                const auto [shown, card] = balances(pr);
                EXPECT_EQ(shown, card) << when << ", customer " << pr;
            }
            // The stopped store completed (its journal sound to the end), or its journal set
            // aside: then only the bringing in line changes a total, and says so.
            const bool completed = shown("ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ ΟΛΟΚΛΗΡΩΘΗΚΕ");
            const bool changed = TESTS::readFile(dir() + "/MF.DAT") != mf;
            moved += said(inLine);
            if (!completed) {
                EXPECT_EQ(said(inLine), changed) << when;
            }
            for (const ARP0::RR0& c : was) {
                if (completed) break;
                const ARP0::RR0 now = customer(c.EA == was[0].EA ? A : B);
                if (now.XR != c.XR || now.PI != c.PI) {
                    EXPECT_TRUE(said(PLAT::cp737ToUtf8(UMAS::trim(c.EA)) + ": ")) << when;
                }
            }
            EXPECT_FALSE(TESTS::exists(dir() + "/TJOURNAL.CHK") || TESTS::exists(dir() + "/AJOURNAL.CHK")) << when;
            EXPECT_TRUE(next(s.receipt)) << when;
            expectSound(when + ", then the next store");
        });
        EXPECT_GT(stops, 0);
        std::printf("[          ] %s, its journal %s: %d stops, %d totals brought in line, %d refused\n", s.what,
                    d.what, stops, moved, refused);
        // The store stopped after its record and chains, before the customers' file.
        if (s.op == TESTS::DocOp::CANCELLED_INVOICE && std::string(d.what) != "its count file deleted") {
            EXPECT_GT(moved, 0);
        }
        if (HasFailure()) return;
    }
}

const Stopped STOPPED[] = {
    {TESTS::DocOp::CANCELLED_INVOICE, "a cancellation", false},
    {TESTS::DocOp::NEW_INVOICE, "a new invoice", false},
    {TESTS::DocOp::CHANGED_INVOICE, "an invoice changed", false},
    {TESTS::DocOp::NEW_RECEIPT, "a new receipt", true},
};

std::string stoppedName(const ::testing::TestParamInfo<Stopped>& i) {
    static const char* const names[] = {"Cancellation", "NewInvoice", "ChangedInvoice", "NewReceipt"};
    return names[i.index];
}

INSTANTIATE_TEST_SUITE_P(Stores, StoppedUnderADamagedJournal, ::testing::ValuesIn(STOPPED), stoppedName);

}  // namespace
