// The cancellation numbers of invoices and credit notes, one numbering kept in "AKAR.DAT": two
// workstations at the cancellation's question at once, a cancellation stopped after each of its
// writes or left in any state a power cut can leave, a cancellation declined and then a mark typed
// by hand, a store or a yes, a lost "AKAR.DAT". After each: no two documents hold one number, the
// kept last number is the highest stored (or the number of a printed cancellation that was never
// stored, a gap), every printed cancellation's number is on its own document or on none, and the
// store checker agrees.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/journals.h"
#include "common/umas.h"
#include "config/params.h"
#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "invoicing/formix.h"
#include "invoicing/tim.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/journal.h"
#include "screen/scr.h"

namespace fs = std::filesystem;
using PLAT::gr;

namespace {

class CancelNumbers : public TESTS::Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        UMAS::EURO = 340.75;
        PARAMS::PARTIM1 = {};
        PARAMS::PARTIM1[1] = gr("_ΑΜΟΙΒΗ");
        TIM0::FP = "24";
        TIM0::SEIRA.clear();
        FORMIX::FORMIXBAD = 0;
        // The number and the customer on the form; one copy on "LPT1" (drives/ports/LPT1), no
        // signing: the marks are typed by hand.
        std::string layout(PARAMS::PARTIM4_SIZE, '\0');
        PARAMS::RECPARTIM4{gr("@Αρ."), 0, 0, 5, 1, 0, 0}.encode(reinterpret_cast<uint8_t*>(layout.data()));
        PARAMS::RECPARTIM4{"", 0, 0, 10, 2, 0, 0}.encode(reinterpret_cast<uint8_t*>(layout.data()) +
                                                         2 * PARAMS::RECPARTIM4::SIZE);
        TESTS::writeFile(company(0) + "/PARTIM4.dat", layout);
        PARAMS::SEIRESTABLE s{};
        s[0].AA = 1;
        s[0].PORTA = 1;
        s[0].EMUL = 1;
        s[0].MIKSEL = 66;
        s[0].POLAP = 1;
        std::string b(PARAMS::SEIRES_SIZE, '\0');
        PARAMS::encodeSEIRES(s, reinterpret_cast<uint8_t*>(b.data()));
        TESTS::writeFile(company(0) + "/SEIRES.DAT", b);
        TESTS::writeFile(company(0) + "/PSEIRES.DAT", b);
        PARAMS::SEIRES_CREATEFILES(1, s);
        TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    }
    void TearDown() override {
        PLAT::setFixedNow(std::nullopt);
        UMAS::EURO = 0;
        Installation::TearDown();
    }

    // Document N of the kind (0 invoice, 2 credit note), 100.00 for ΠΑΠΑΔΟΠΟΥΛΟΣ, stored and
    // given a mark by hand.
    void signedDoc(uint8_t kind, int n) {
        TIM::TIMOS t(kind);
        ASSERT_FALSE(TESTS::openDoc(t, n));
        TESTS::setCustomer("ΠΑΠ");
        TIM0::XR[1] = 100;
        ASSERT_TRUE(t.KTT(true, false));
        con->key(PLAT::SC::SF9);
        con->keys(std::to_string(40 + n));
        con->ch(13);
        t.MANUALMARK();
        ASSERT_NE(t.R0.PAIPS[1], 0);
    }
    // Shift-F10 on document N, ANSWER typed at the question, every notice before or after it (a
    // stopped store or cancellation completed and told) taken away with Esc; true when printed.
    bool cancel(uint8_t kind, int n, const std::string& answer = "N") {
        TIM::TIMOS t(kind);
        t.ASKS = true;
        EXPECT_TRUE(TESTS::openDoc(t, n));
        con->onIdle = [this, answer, asked = false]() mutable {
            if (!asked && PLAT::cp737ToUtf8(con->text(1, 23, 80)).find("(Ν/Ο)") != std::string::npos) {
                asked = true;
                con->keys(answer);
                return;
            }
            con->ch(27);
        };
        const bool printed = t.CANCEL();
        con->onIdle = nullptr;
        EXPECT_EQ(con->pending(), 0u);
        EXPECT_EQ(SCR::STACKPOINTER(), 0);
        return printed;
    }
    // The stored record of document N.
    TIM0::RTIM stored(uint8_t kind, int n) {
        TIM::TIMOS t(kind);
        EXPECT_TRUE(TESTS::openDoc(t, n));
        return t.R0;
    }

    // The cancellation numbers the stored documents hold ("T1" invoice 1, "S1" credit note 1).
    std::multimap<int32_t, std::string> held() const {
        std::multimap<int32_t, std::string> m;
        for (const char* f : {"TM.DAT", "SM.DAT"}) {
            const std::string img = TESTS::readFile(company(0) + "/" + f);
            for (size_t at = 0; at + TIM0::RTIM::SIZE <= img.size(); at += TIM0::RTIM::SIZE) {
                const TIM0::RTIM r = TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(img.data()) + at);
                if (r.AKNUM != 0) m.emplace(r.AKNUM, std::string(1, f[0]) + UMAS::trim(r.TM));
            }
        }
        return m;
    }
    // The cancellations printed so far: each cancellation number with the document it cancels
    // ("T1", "S1"), as the printout reads "<number>  ΑΚΥΡΩΤΙΚΟ του ΤΠΥ με Αριθ: <document>".
    static std::multimap<int32_t, std::string> printed() {
        std::multimap<int32_t, std::string> m;
        const std::string out = TESTS::readFile("drives/ports/LPT1");
        for (const auto& [mark, kind] : {std::pair{gr("ΑΚΥΡΩΤΙΚΟ του ΤΠΥ με Αριθ: "), 'T'},
                                         std::pair{gr("ΑΚΥΡΩΤΙΚΟ του ΠΙΣΤ.ΤΙΜ. με Αριθ: "), 'S'}}) {
            for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
                size_t b = at;
                while (b > 0 && out[b - 1] == ' ') --b;
                size_t a = b;
                while (a > 0 && std::isdigit(static_cast<unsigned char>(out[a - 1]))) --a;
                size_t e = at + mark.size();
                while (e < out.size() && out[e] == ' ') ++e;
                size_t f = e;
                while (f < out.size() && std::isdigit(static_cast<unsigned char>(out[f]))) ++f;
                m.emplace(std::stoi(out.substr(a, b - a)), std::string(1, kind) + out.substr(e, f - e));
            }
        }
        return m;
    }

    // The numbers sound: no number on two documents; every number printed for one document only,
    // and on that document or on none; "AKAR.DAT" the highest stored, or (GAPS allowed) the highest
    // printed where that one is on no document; the store checker finds nothing.
    void expectNumbersSound(const std::string& what, bool gaps = false) {
        SCOPED_TRACE(what);
        const auto h = held(), p = printed();
        int32_t highest = 0, gap = 0;
        for (const auto& [n, doc] : h) {
            EXPECT_EQ(h.count(n), 1u) << "cancellation number " << n << " on " << doc << " and another";
            highest = std::max(highest, n);
        }
        for (const auto& [n, doc] : p) {
            const auto [a, b] = p.equal_range(n);
            for (auto it = a; it != b; ++it)
                EXPECT_EQ(it->second, doc) << "cancellation number " << n << " printed for " << doc << " and " << it->second;
            const auto on = h.find(n);
            if (on == h.end())
                gap = std::max(gap, n);
            else
                EXPECT_EQ(on->second, doc) << "cancellation number " << n << " printed for " << doc;
        }
        if (!gaps) {
            EXPECT_EQ(gap, 0) << "a printed cancellation's number on no document";
        }
        // (None taken yet: no file.)
        EXPECT_EQ(TIM::KEPTAKAR().value_or(0), std::max(highest, gap));
        for (const std::string& e : TIM::CHECKCANCELLATIONS()) ADD_FAILURE() << e;
    }
};

// ---- Two workstations at the question at once -------------------------------------------------------

// Workstation 1 at the question of invoice 1, workstation 2 (a second process) at that of invoice
// 2; both answer Ν, workstation 2 first or second: two numbers, 1 for the one that answered first.
class TwoAtTheQuestion : public CancelNumbers, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoAtTheQuestion, BothAnswerYesTwoNumbers) {
    const bool otherFirst = GetParam();
    signedDoc(0, 1);
    signedDoc(0, 2);
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t other = fork();
    if (other == 0) {
        int code = 0;
        try {
            TIM::TIMOS t(0);
            t.ASKS = true;
            bool asked = false;
            if (!TESTS::openDoc(t, 2)) _exit(4);
            con->onIdle = [&] {
                char c = 'r';
                if (asked || write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(6);
                asked = true;
                con->ch('N');
            };
            code = t.CANCEL() ? 0 : 5;
        } catch (...) {
            code = 3;
        }
        _exit(code);
    }
    ASSERT_GT(other, 0);
    int status = -1;
    auto letOtherAnswer = [&] {
        const char c = 'g';
        ASSERT_EQ(write(go[1], &c, 1), 1);
        ASSERT_EQ(waitpid(other, &status, 0), other);
    };
    TIM::TIMOS t(0);
    t.ASKS = true;
    ASSERT_TRUE(TESTS::openDoc(t, 1));
    bool asked = false;
    con->onIdle = [&] {
        if (asked) {
            con->ch(27);
            return;
        }
        asked = true;
        char c = 0;
        // The other workstation stands at its question too.
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        if (otherFirst) letOtherAnswer();
        con->ch('N');
    };
    EXPECT_TRUE(t.CANCEL());
    con->onIdle = nullptr;
    if (!otherFirst) letOtherAnswer();
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(stored(0, 1).AKNUM, otherFirst ? 2 : 1);
    EXPECT_EQ(stored(0, 2).AKNUM, otherFirst ? 1 : 2);
    EXPECT_EQ(TIM::KEPTAKAR(), std::optional<int32_t>(2));
    EXPECT_EQ(printed().size(), 2u);
    expectNumbersSound("two workstations");
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, TwoAtTheQuestion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "OtherAnswersFirst" : "ThisAnswersFirst"; });

// ---- Declined -------------------------------------------------------------------------------------------

enum class After { MARK, STORE, YES };
struct DeclinedCase {
    const char* name;
    After after;
};

void PrintTo(const DeclinedCase& c, std::ostream* o) { *o << c.name; }

class Declined : public CancelNumbers, public ::testing::WithParamInterface<DeclinedCase> {};

// Shift-F10 answered Ο, then, on the same form, a mark typed by hand, F1, or Shift-F10 answered Ν:
// only the last cancels the invoice, with number 1; the others leave it uncancelled and posted,
// "AKAR.DAT" untouched.
TEST_P(Declined, NothingOfTheDeclinedCancellationStays) {
    signedDoc(0, 1);
    const std::string tm = TESTS::readFile(company(0) + "/TM.DAT");
    const uint16_t pr = stored(0, 1).PR;
    const int32_t posted = TESTS::customerXR(pr);
    ASSERT_NE(posted, 0);
    TIM::TIMOS t(0);
    t.ASKS = true;
    ASSERT_TRUE(TESTS::openDoc(t, 1));
    con->keys("O");
    EXPECT_FALSE(t.CANCEL());
    EXPECT_EQ(t.AKNUM, 0);
    switch (GetParam().after) {
        case After::MARK:
            con->key(PLAT::SC::SF9);
            con->keys("77");
            con->ch(13);
            t.MANUALMARK();
            EXPECT_EQ(stored(0, 1).PAIPS[1], 77);
            EXPECT_EQ(stored(0, 1).AKNUM, 0);
            break;
        case After::STORE:
            EXPECT_FALSE(t.KTT(true, false));
            EXPECT_EQ(TESTS::readFile(company(0) + "/TM.DAT"), tm);
            break;
        case After::YES:
            con->keys("N");
            EXPECT_TRUE(t.CANCEL());
            EXPECT_EQ(stored(0, 1).AKNUM, 1);
            break;
    }
    EXPECT_EQ(con->pending(), 0u);
    const bool yes = GetParam().after == After::YES;
    EXPECT_EQ(TESTS::customerXR(pr), yes ? 0 : posted);
    EXPECT_EQ(TESTS::exists(company(0) + "/AKAR.DAT"), yes);
    // Opened again: cancelled only after the yes.
    TIM::TIMOS again(0);
    ASSERT_TRUE(TESTS::openDoc(again, 1));
    EXPECT_EQ(again.AKNUM, yes ? 1 : 0);
    expectNumbersSound(GetParam().name);
}

const DeclinedCase DECLINED[] = {
    {"ThenAMarkByHand", After::MARK},
    {"ThenF1", After::STORE},
    {"ThenYes", After::YES},
};

INSTANTIATE_TEST_SUITE_P(ThenAKey, Declined, ::testing::ValuesIn(DECLINED),
                         [](const ::testing::TestParamInfo<DeclinedCase>& i) { return std::string(i.param.name); });

// ---- One numbering for invoices and credit notes; "AKAR.DAT" lost or behind -----------------------------

TEST_F(CancelNumbers, InvoicesAndCreditNotesShareOneNumberingThatALostFileDoesNotStop) {
    signedDoc(0, 1);
    signedDoc(2, 1);
    signedDoc(0, 2);
    signedDoc(2, 2);
    ASSERT_TRUE(cancel(0, 1));
    ASSERT_TRUE(cancel(2, 1));
    EXPECT_EQ(stored(0, 1).AKNUM, 1);
    EXPECT_EQ(stored(2, 1).AKNUM, 2);
    expectNumbersSound("an invoice and a credit note");

    // Lost: the next number is worked out from the documents; the store writes the file again.
    fs::remove(company(0) + "/AKAR.DAT");
    EXPECT_TRUE(TIM::CHECKCANCELLATIONS().empty());
    ASSERT_TRUE(cancel(0, 2));
    EXPECT_EQ(stored(0, 2).AKNUM, 3);
    expectNumbersSound("AKAR.DAT lost");

    // Damaged (cut): the same.
    TESTS::writeFile(company(0) + "/AKAR.DAT", std::string("\x03", 1));
    ASSERT_TRUE(cancel(2, 2));
    EXPECT_EQ(stored(2, 2).AKNUM, 4);
    expectNumbersSound("AKAR.DAT cut");
}

// The checker tells a number on two documents and a kept number below the highest stored.
TEST_F(CancelNumbers, TheCheckerTellsANumberGivenTwiceAndAKeptNumberBehind) {
    signedDoc(0, 1);
    signedDoc(2, 1);
    ASSERT_TRUE(cancel(0, 1));
    ASSERT_TRUE(cancel(2, 1));
    EXPECT_TRUE(TIM::CHECKCANCELLATIONS().empty());
    // Credit note 1 given number 1 as well, and "AKAR.DAT" put back to 1.
    std::string sm = TESTS::readFile(company(0) + "/SM.DAT");
    PLAT::putL(reinterpret_cast<uint8_t*>(sm.data()) + TIM0::RTIM::O_AKNUM, 1);
    TESTS::writeFile(company(0) + "/SM.DAT", sm);
    const std::vector<std::string> twice = TIM::CHECKCANCELLATIONS();
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0], "SM.DAT: record 0 (credit note 1) holds cancellation number 1, given also to TM.DAT record 0 (invoice 1)");
    PLAT::putL(reinterpret_cast<uint8_t*>(sm.data()) + TIM0::RTIM::O_AKNUM, 3);
    TESTS::writeFile(company(0) + "/SM.DAT", sm);
    const std::vector<std::string> behind = TIM::CHECKCANCELLATIONS();
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_EQ(behind[0], "AKAR.DAT: keeps 2 as the last cancellation number, below 3 that a document holds: the next "
                         "cancellations would take numbers given already");
}

// ---- "AKAR.DAT" at fault before two more cancellations ------------------------------------------------

enum class Akar { LOST, CUT, ZEROED, OLDER, TOP, NEGATIVE };
struct AkarCase {
    const char* name;
    Akar how;
    const char* told;  // how the file is told (UTF-8)
};
void PrintTo(const AkarCase& c, std::ostream* o) { *o << c.name; }

// Invoices 1 and 2 cancelled (numbers 1 and 2), then "AKAR.DAT" lost, cut, zeroed, put back from
// the copy kept after the first cancellation, at the top of the LONGINT or negative; then (with the
// company choice first, or straight away) invoices 3 and 4 cancelled: numbers 3 and 4, none given
// twice, none negative, and the file told where it was found.
class AkarAtFault : public CancelNumbers, public ::testing::WithParamInterface<std::tuple<AkarCase, bool>> {};

TEST_P(AkarAtFault, TheNextNumbersFollowTheDocuments) {
    const auto& [c, choice] = GetParam();
    for (int n = 1; n <= 4; ++n) signedDoc(0, n);
    const std::string akar = company(0) + "/AKAR.DAT";
    ASSERT_TRUE(cancel(0, 1));
    const std::string afterFirst = TESTS::readFile(akar);
    ASSERT_TRUE(cancel(0, 2));
    ASSERT_EQ(TIM::KEPTAKAR(), std::optional<int32_t>(2));
    switch (c.how) {
        case Akar::LOST: fs::remove(akar); break;
        case Akar::CUT: TESTS::writeFile(akar, std::string("\x02\0", 2)); break;
        case Akar::ZEROED: TESTS::writeFile(akar, std::string(4, '\0')); break;
        case Akar::OLDER: TESTS::writeFile(akar, afterFirst); break;
        case Akar::TOP: TESTS::writeFile(akar, std::string("\xff\xff\xff\x7f", 4)); break;
        case Akar::NEGATIVE: TESTS::writeFile(akar, std::string("\xfe\xff\xff\xff", 4)); break;
    }
    const std::string expected = std::string("ΑΡΧΕΙΟ AKAR.DAT ") + c.told;
    std::vector<std::string> told;
    if (choice) {
        for (const std::string& l : TIM::CHECKAKAR()) told.push_back(PLAT::cp737ToUtf8(l));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], expected + " - ΞΑΝΑΓΡΑΦΤΗΚΕ: ΤΕΛΕΥΤΑΙΟ ΑΚΥΡΩΤΙΚΟ 2");
        EXPECT_EQ(TIM::KEPTAKAR(), std::optional<int32_t>(2));
        // Told once: the file is sound again.
        EXPECT_TRUE(TIM::CHECKAKAR().empty());
    }
    // The cancellations, every notice on mask 42 kept.
    for (int n = 3; n <= 4; ++n) {
        TIM::TIMOS t(0);
        t.ASKS = true;
        ASSERT_TRUE(TESTS::openDoc(t, n));
        con->keys("N");
        con->onIdle = [&] {
            told.push_back(UMAS::trim(PLAT::cp737ToUtf8(con->text(3, 22, 36))) + " " +
                           UMAS::trim(PLAT::cp737ToUtf8(con->text(3, 23, 36))));
            con->ch(27);
        };
        EXPECT_TRUE(t.CANCEL());
        con->onIdle = nullptr;
        EXPECT_EQ(con->pending(), 0u);
    }
    EXPECT_EQ(stored(0, 3).AKNUM, 3);
    EXPECT_EQ(stored(0, 4).AKNUM, 4);
    if (!choice) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], expected + ". ΞΑΝΑΓΡΑΦΤΗΚΕ ΜΕ 2. Πατήστε ESC");
    } else {
        EXPECT_EQ(told.size(), 1u);
    }
    expectNumbersSound(c.name);
}

const AkarCase AKARCASES[] = {
    {"Lost", Akar::LOST, "ΔΕΝ ΥΠΑΡΧΕΙ"},           {"Cut", Akar::CUT, "ΚΑΤΕΣΤΡΑΜΜΕΝΟ"},
    {"Zeroed", Akar::ZEROED, "ΠΑΛΑΙΟΤΕΡΟ"},        {"OlderCopy", Akar::OLDER, "ΠΑΛΑΙΟΤΕΡΟ"},
    {"TopOfTheLongint", Akar::TOP, "ΕΚΤΟΣ ΟΡΙΩΝ"}, {"Negative", Akar::NEGATIVE, "ΕΚΤΟΣ ΟΡΙΩΝ"},
};

INSTANTIATE_TEST_SUITE_P(Found, AkarAtFault, ::testing::Combine(::testing::ValuesIn(AKARCASES), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<AkarCase, bool>>& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "AtTheCompanyChoice" : "AtTheCancellation");
                         });

// The checker tells a kept number out of range.
TEST_F(CancelNumbers, TheCheckerTellsAKeptNumberOutOfRange) {
    signedDoc(0, 1);
    ASSERT_TRUE(cancel(0, 1));
    for (const auto& [bytes, value] : {std::pair{std::string("\xff\xff\xff\x7f", 4), "2147483647"},
                                       std::pair{std::string("\xfe\xff\xff\xff", 4), "-2"}}) {
        TESTS::writeFile(company(0) + "/AKAR.DAT", bytes);
        const std::vector<std::string> found = TIM::CHECKCANCELLATIONS();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], std::string("AKAR.DAT: keeps ") + value +
                                " as the last cancellation number, out of range: the next cancellation takes the "
                                "number after the highest a document holds");
    }
}

// ---- Stopped at every write, left in every state ---------------------------------------------------------

// The cancellation of invoice 1 killed right after each change it makes on the disk (its number
// taken, the copy printed, its store), then invoice 2 cancelled on another workstation: never a
// number printed or stored before, whatever the kill left.
TEST_F(CancelNumbers, ACancellationKilledAfterEachWriteThenAnotherOne) {
    signedDoc(0, 1);
    signedDoc(0, 2);
    const CRASH::Folder base = CRASH::snapshot("DATABASE/ARXEIO0");
    int n = 1;
    for (;; ++n) {
        CRASH::restore("DATABASE/ARXEIO0", base);
        fs::remove("drives/ports/LPT1");
        const int status = TESTS::runInChild([&] {
            PLAT::setThrowOnExit(false);
            PLAT::killAfterWrites(n);
            const bool ok = cancel(0, 1);
            PLAT::killAfterWrites(0);
            return ok && !::testing::Test::HasFailure() ? 0 : 2;
        });
        const std::string what = "killed after write " + std::to_string(n);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << what;
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what;
        const auto before = printed();
        EXPECT_TRUE(cancel(0, 2)) << what;
        const int32_t second = stored(0, 2).AKNUM;
        EXPECT_GT(second, 0) << what;
        EXPECT_EQ(before.count(second), 0u) << what << ": number " << second << " printed already";
        expectNumbersSound(what, true);
        if (HasFailure()) break;
    }
    // Its number taken, printed, its store's journal, writes and flushes.
    EXPECT_GE(n, 8);
    std::printf("[          ] a cancellation killed after each of %d writes\n", n - 1);
}

// The cancellation of invoice 1 stopped right after its store's journal was written, then
// "AKAR.DAT" lost: the completion makes the store whole all the same and writes the file again
// with the store's number, and the next cancellation takes the number after it.
TEST_F(CancelNumbers, AStoppedCancellationIsCompletedOverALostAkar) {
    signedDoc(0, 1);
    signedDoc(0, 2);
    const int status = TESTS::runInChild([&] {
        PLAT::setThrowOnExit(false);
        // The journal's second write: its pending record's first sector, written after the rest.
        PLAT::killAfterWrites(2, TIM::TJOURNAL);
        cancel(0, 1);
        PLAT::killAfterWrites(0);
        return 2;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state, PLAT::Journal::State::PENDING);
    fs::remove(company(0) + "/AKAR.DAT");
    const JOURNALS::RECOVERY r = TIM::RECOVER();
    EXPECT_TRUE(bool(r.DONE));
    EXPECT_FALSE(r.STUCK) << r.STUCK.FILE;
    EXPECT_EQ(stored(0, 1).AKNUM, 1);
    EXPECT_EQ(TIM::KEPTAKAR(), std::optional<int32_t>(1));
    ASSERT_TRUE(cancel(0, 2));
    EXPECT_EQ(stored(0, 2).AKNUM, 2);
    expectNumbersSound("AKAR.DAT lost under a stopped store");
}

// Every state a stop or a power cut can leave in the cancellation of invoice 1 (its number taken,
// printed, stored), completed by the cancellation of invoice 2 that follows: that one never takes a
// number that the first one had taken (kept in "AKAR.DAT" before anything was printed) or stored.
TEST_F(CancelNumbers, EveryStateOfACancellationThenAnotherOne) {
    signedDoc(0, 1);
    signedDoc(0, 2);
    const std::string dir = "DATABASE/ARXEIO0";
    const CRASH::Folder all = CRASH::snapshot(dir);
    PLAT::recordFileEvents(true);
    ASSERT_TRUE(cancel(0, 1));
    std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    PLAT::recordFileEvents(false);
    // The named locks and the in-use claims are taken over from a stopped workstation whatever
    // their bytes: their states are left out.
    std::erase_if(events, [](const PLAT::FileEvent& e) {
        const std::string base = e.path.substr(e.path.find_last_of('/') + 1);
        return base == "FTIM.DAT" || base == "FPAR.DAT" || base == "FPEL.DAT" || base == "FAPO.DAT" ||
               base == "FDIA.DAT" || base == "NUTI.DAT";
    });
    std::set<std::string> touched;
    for (const PLAT::FileEvent& e : events)
        for (const std::string& p : {e.path, e.path2})
            if (p.rfind(dir + "/", 0) == 0 && p.size() > dir.size() + 1 && e.kind != PLAT::FileEvent::FLUSHDIR)
                touched.insert(p);
    CRASH::Folder before;
    for (const std::string& p : touched)
        if (all.count(p)) before[p] = all.at(p);
    const std::string akar = dir + "/AKAR.DAT";
    const size_t count = CRASH::forEachState(before, events, dir, [&](const CRASH::State& s) {
        if (HasFailure()) return;
        // The folder as before but for the files the state holds otherwise.
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string p = dir + "/" + e.path().filename().string();
            if (!all.count(p) && !s.files.count(p)) fs::remove(p);
        }
        for (const std::string& p : touched) {
            if (s.files.count(p))
                TESTS::writeFile(p, s.files.at(p));
            else
                fs::remove(p);
        }
        for (const auto& [p, bytes] : s.files)
            if (!touched.count(p)) TESTS::writeFile(p, bytes);
        // The first number taken, where the state holds it.
        const bool taken = s.files.count(akar) && s.files.at(akar).size() == 4 &&
                           PLAT::getL(reinterpret_cast<const uint8_t*>(s.files.at(akar).data())) == 1;
        EXPECT_TRUE(cancel(0, 2)) << s.how;
        const int32_t first = stored(0, 1).AKNUM, second = stored(0, 2).AKNUM;
        EXPECT_TRUE(first == 0 || first == 1) << s.how;
        EXPECT_EQ(second, taken || first == 1 ? 2 : 1) << s.how;
        EXPECT_EQ(TIM::KEPTAKAR(), std::optional<int32_t>(second)) << s.how;
        for (const std::string& e : TIM::CHECKCANCELLATIONS()) ADD_FAILURE() << s.how << ": " << e;
    });
    EXPECT_GT(count, 10u);
    std::printf("[          ] %zu states of a cancellation\n", count);
}

}  // namespace
