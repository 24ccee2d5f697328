// The declarations menu of a kind and the date-range entry of the lists.
#include <gtest/gtest.h>

#include <functional>

#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/dias.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "screen/scr.h"

using PLAT::gr;
namespace SC = PLAT::SC;

namespace {

// Single-byte keys fed to the console script.
constexpr uint8_t ENTER = 13, ESC = 27;

// Each test starts with one company, the clock frozen at 2026-12-10 10:00, and DIAS::E, M, H and
// B4 set to 2026, 12, 10 and "2026", so the date completions below are worked from that day.
class DeclMenu : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        DIAS::E = 2026;
        DIAS::M = 12;
        DIAS::H = 10;
        DIAS::B4 = "2026";
    }
    void TearDown() override {
        // Lifts the frozen clock so later tests see the real time again.
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }
    // Runs a screen; snap looks at it when the script is used up, then it is left with the keys.
    void run(const std::function<void()>& screen, const std::function<void()>& snap, const std::string& leave) {
        // done makes snap and the leave keys happen once; later idle calls return at once even
        // when the queue is empty again.
        bool done = false;
        // The hook acts only when the queued script is used up, so snap sees the screen after the
        // last scripted key.
        con->onIdle = [&] {
            if (done || con->pending() > 0) return;
            done = true;
            if (snap) snap();
            for (char c : leave) con->ch(uint8_t(c));
        };
        // A screen still waiting after leave is used up ends in PLAT::ScriptEnd, which is counted
        // as a failure so the checks after run still execute.
        try {
            screen();
        } catch (const PLAT::ScriptEnd&) {
            ADD_FAILURE() << "the screen did not return";
        }
        // The hook captures done by reference, so it is cleared before that local goes away.
        con->onIdle = nullptr;
    }
};

// HMERCOMPLETE rewrites the text in place as six digits and returns false to refuse it: with the
// day above, "" gives 101226 and "5" gives 051226, days past the month's end are cut back
// ("300213" to 280213), and years 50, 60 and 89 and 1989 are refused while 49, 90 and 1990 pass.
TEST_F(DeclMenu, ShorthandsClampsAndRefusals) {
    struct C {
        const char* typed;
        const char* result;  // nullptr: refused
    };
    const C cases[] = {
        {"", "101226"},       {"5", "051226"},      {"15", "151226"},     {"0312", "010312"},
        {"2015", "010115"},   {"0125", "010125"},   {"123", "010123"},    {"150690", "150690"},
        {"300213", "280213"}, {"290212", "290212"}, {"310426", "300426"}, {"31226", "031226"},
        {"0160", nullptr},    {"010150", nullptr},  {"010189", nullptr},  {"011326", nullptr},
        {"000126", nullptr},  {"1989", nullptr},    {"2049", "010149"},   {"1990", "010190"},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string t = c.typed;
        bool ok = DIAS::HMERCOMPLETE(t);
        EXPECT_EQ(ok, c.result != nullptr);
        if (c.result) {
            EXPECT_EQ(t, c.result);
        }
    }
}

TEST_F(DeclMenu, MonthLength) {
    struct C {
        uint16_t y, m, d, out;
    };
    for (C c : {C{2013, 2, 30, 28}, C{2012, 2, 30, 29}, C{2012, 2, 29, 29}, C{2026, 4, 31, 30}, C{2026, 1, 31, 31},
                C{2026, 11, 31, 30}, C{2026, 2, 15, 15}}) {
        // ELM takes the day by reference and lowers it to the month's length, giving February 29
        // only in a leap year such as 2012; a day already in range, like 15, is kept.
        DIAS::ELM(c.y, c.m, c.d);
        EXPECT_EQ(c.d, c.out) << c.y << "-" << c.m;
    }
}

TEST_F(DeclMenu, DateRangeEntry) {
    std::string h1, h2;
    // Starts at -1 so each check shows the value HMER wrote.
    int KK = -1;
    // Empty from-date: today; "5" in the to-date comes before it: bell, then 31 accepted.
    con->ch(ENTER);
    // Queued before the screen runs: Enter takes the empty from-date as 101226, then "5" and Enter
    // propose 051226, earlier than the from-date, which rings the bell counted in snap.
    con->keys("5");
    con->ch(ENTER);
    run([&] { DIAS::HMER(h1, h2, 10, 5, 30, 5, KK, true); },
        [&] {
            EXPECT_EQ(con->bells, 1);
            EXPECT_EQ(con->text(10, 5, 6), "101226");
            EXPECT_EQ(con->text(17, 5, 2), gr("Πε"));
            // Byte 25 is sent before "31"; the to-date reads 311226 once the leave Enter is taken.
            con->keys(std::string(1, char(25)));
            con->keys("31");
        },
        "\r");
    // 0 marks a finished entry; the Up case below gives 1.
    EXPECT_EQ(KK, 0);
    EXPECT_EQ(h1, "101226");
    EXPECT_EQ(h2, "311226");

    // An equal date is accepted; Up in the to-date goes back to the from-date, Up there returns 1.
    h1 = "011226";
    h2 = "";
    // Enter keeps the preset from-date, the first Up goes back to it and the second leaves the
    // entry.
    con->ch(ENTER);
    con->key(SC::UP);
    con->key(SC::UP);
    run([&] { DIAS::HMER(h1, h2, 10, 5, 30, 5, KK, false); }, {}, "");
    EXPECT_EQ(KK, 1);
    // A to-date equal to the from-date is accepted.
    con->ch(ENTER);
    con->keys("011226");
    con->ch(ENTER);
    run([&] { DIAS::HMER(h1, h2, 10, 5, 30, 5, KK, false); }, {}, "");
    EXPECT_EQ(KK, 0);
    EXPECT_EQ(h2, "011226");
}

TEST_F(DeclMenu, MenuOfEachKindOpensTheEditor) {
    // Each menu is left with Esc; a stack pointer back at 0 shows every screen the menu saved was
    // restored.
    run([&] { DIAS::DIAZ("DFK"); },
        [&] {
            EXPECT_NE(con->text(5).find(gr("ΔΗΛΩΣΕΙΣ Ε.Φ.Κ.")), std::string::npos);
            EXPECT_NE(con->text(10).find(gr("Δ.Ε.Φ.Κ. ΑΝΑ ΠΕΛΑΤΗ")), std::string::npos);
        },
        "\x1b");
    EXPECT_EQ(SCR::STACKPOINTER(), 0);
    run([&] { DIAS::DIAZ("IMP"); },
        [&] { EXPECT_NE(con->text(5).find(gr("ΕΙΣΑΓΩΓΗΣ")), std::string::npos); }, "\x1b");

    // Enter on the first entry: a new declaration of the kind (box 1 and its row-24 number).
    con->ch(ENTER);
    // The queued Enter picks the first entry; the first Esc of leave closes the editor, the second
    // the menu.
    run([&] { DIAS::DIAZ("EXP"); },
        [&] {
            EXPECT_EQ(con->text(74, 24, 6), gr("αα   1"));
            EXPECT_EQ(BOD::FRONTLINES, 113);
        },
        "\x1b\x1b");
    EXPECT_EQ(SCR::STACKPOINTER(), 0);
}

}  // namespace
