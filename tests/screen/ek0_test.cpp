// The declaration editor on the headless console: the number of box 1 (proposal, claim, opening,
// renumbering), the new form of each kind, the count checks, the help line, storing, deleting and
// leaving.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/ek0.h"
#include "declarations/ek0_editor.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/oslock.h"
#include "screen/scr.h"

using namespace BOD;
using PLAT::gr;
namespace SC = PLAT::SC;

namespace {

constexpr uint8_t ENTER = 13, ESC = 27, TAB = 9;

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

class Editor : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});  // a Thursday
        for (auto& p : UMAS::PAREDE) p.TIMI = 0;
        for (int i = 1; i <= 4; ++i) UMAS::LOGOTYPO[size_t(i)] = "HEADER " + std::to_string(i);
        UMAS::LOGOTYPO[7] = gr("ΘΕΣΣΑΛΟΝΙΚΗ");
        UMAS::AFM_EKTEL = "099999999";
        ASSERT_TRUE(SETFORM("IMP"));  // the form views point into this test's masks
    }
    void TearDown() override {
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }
    std::string path(const std::string& name) const { return company(0) + "/" + name; }
    bool leftByRunner = false;  // the last run was left by the runner's Esc (a snap's did not end it)
    // Runs the editor with the scripted keys. At each wait with the script used up the next snap
    // looks at the screen and may script more keys; when the snaps are used up, or a snap scripts
    // nothing, the editor is left with Esc (and "N" when it asks). Keys left over are dropped.
    void edit(const std::string& kind, std::vector<std::function<void()>> snaps = {}, const std::string& kd = "",
              int ypod = 0) {
        size_t next = 0;
        bool leaving = false;
        con->onIdle = [&] {
            if (leaving || con->pending() > 0) return;
            if (next < snaps.size()) {
                snaps[next++]();
                if (con->pending() > 0) return;
            }
            leaving = true;
            con->ch(ESC);
            con->ch('N');
        };
        try {
            EK0::DISF(kd, kind, ypod);
        } catch (const PLAT::ScriptEnd&) {
            ADD_FAILURE() << "the editor did not return";
        }
        con->onIdle = nullptr;
        leftByRunner = leaving;
        PLAT::Event ev;
        while (con->poll(ev)) {
        }
        EXPECT_EQ(next, snaps.size()) << "every snap ran";
        EXPECT_EQ(SCR::STACKPOINTER(), 0) << "the screen is restored";
    }
    bool claimed(const std::string& number) const {
        for (const std::string& s : slots())
            if (s == UMAS::LEJU(number, 10)) return true;
        return false;
    }
    void type(const std::string& s) { con->keys(s); }
    void enter() { con->ch(ENTER); }
    void key(uint8_t scan) { con->key(scan); }
    // Clicks a box on the first window (page rows 1..23).
    void click(int b) { con->click(GV.COL(b), GV.ROW(b)); }
    std::string box(int b) const { return trim(SOB(DIA, GV, b)); }
    std::string boxOnScreen(int b) const { return trim(con->text(GV.COL(b), GV.ROW(b) + 23 - LL, GV.LEN(b))); }
    bool stored(const std::string& number) const {
        return STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU(number, 10)).found;
    }
    bool sheetStored(const std::string& key) const {
        return STORE::find(UMAS::PATH, STORE::SHEET, UMAS::LEJU(key, 14)).found;
    }
    std::array<std::string, 4> slots() const {
        std::string img = TESTS::readFile(path("NUDI.DAT"));
        std::array<std::string, 4> s;
        for (int k = 0; k < 4; ++k) s[size_t(k)] = img.substr(size_t(k) * 11 + 1, uint8_t(img[size_t(k) * 11]));
        return s;
    }
    void claimElsewhere(int slot, const std::string& number) {
        std::string img = TESTS::readFile(path("NUDI.DAT"));
        std::string v = UMAS::LEJU(number, 10);
        img[size_t(slot) * 11] = char(v.size());
        img.replace(size_t(slot) * 11 + 1, 10, v);
        TESTS::writeFile(path("NUDI.DAT"), img);
        // A live workstation holds its claim: a lock on the slot's bytes through a file of its own.
        elsewhere = std::make_unique<PLAT::File>(path("NUDI.DAT"), PLAT::File::READWRITE);
        ASSERT_TRUE(PLAT::tryLockRange(elsewhere->handle(), int64_t(slot) * 11, 11));
    }
    std::unique_ptr<PLAT::File> elsewhere;
};

TEST_F(Editor, NewImportDefaultsStoreAndOpenAgain) {
    type("123");
    enter();
    edit("IMP", {[&] {
        EXPECT_EQ(box(1), "123");
        EXPECT_EQ(box(8), "101226");
        EXPECT_EQ(box(9), "101226");
        EXPECT_EQ(box(15), "01");
        EXPECT_EQ(box(78), "01");
        EXPECT_EQ(box(34), "099999999");
        EXPECT_EQ(box(35), "HEADER 1");
        EXPECT_EQ(box(38), "HEADER 4");
        EXPECT_EQ(box(207), gr("ΘΕΣΣΑΛΟΝΙΚΗ 10/12/26"));
        EXPECT_EQ(SOB(DIA, GV, 142).substr(4, 3), "IMP");
        EXPECT_EQ(box(62), gr("ΤΙΜΟΛ.ΑΡ.:"));
        EXPECT_EQ(box(68), gr("ΚΟΛΛΑ:"));
        EXPECT_EQ(box(221), gr("Ο ΔΙΑΧ/ΣΤΗΣ"));
        EXPECT_EQ(box(271), gr("Ο ΕΛΕΓΚΤΗΣ"));
        // The cursor went on to box 2: its number and help line on row 24.
        EXPECT_EQ(con->text(74, 24, 6), gr("αα   2"));
        // (Box 2 has a list: its hint covers the row from column 62.)
        EXPECT_EQ(trim(con->text(3, 24, 59)), trim(MES.line(GV.HLP(2)).substr(0, 59)));
        // Claimed in "NUDI".
        EXPECT_TRUE(claimed("123"));
    }});
    EXPECT_FALSE(claimed("123")) << "leaving frees the claim";
    EXPECT_FALSE(stored("123")) << "a new form is not stored by leaving";

    // Type a few boxes and store with F4; Esc then leaves at once.
    type("123");
    enter();
    click(22);
    type("ACME TRADING");
    enter();
    click(2);
    type("IM");
    enter();
    key(SC::F4);
    edit("IMP", {[&] {
        EXPECT_TRUE(stored("123"));
        con->ch(ESC);
    }});
    EXPECT_EQ(PLAT::readLines(path("DAR.DAT"))->at(0), "1         ") << "123 lies outside the proposal's window";

    // Opened again from its number.
    for (int b = 2; b <= 207; ++b) BOS(DIA, GV, b, "");
    type("123");
    enter();
    edit("IMP", {[&] {
        EXPECT_EQ(box(22), "ACME TRADING");
        EXPECT_EQ(box(2), "IM");
        EXPECT_EQ(boxOnScreen(22), "ACME TRADING");
        con->ch(ESC);
    }});
}

// The new form of each kind: the texts that differ by kind.
TEST_F(Editor, NewFormByKind) {
    struct K {
        const char* kind;
        bool invoiceLabel;
        const char* b221;
        const char* b268;
        const char* b271;
    };
    const K kinds[] = {{"IMP", true, "Ο ΔΙΑΧ/ΣΤΗΣ", "Σ Υ Ν Ο Λ Ο", "Ο ΕΛΕΓΚΤΗΣ"},
                       {"EXP", true, "", "", "Ο ΕΛΕΓΚΤΗΣ"},
                       {"MTF", true, "", "", ""},
                       {"MET", true, "", "", ""},
                       {"DFK", false, "", "Σ Υ Ν Ο Λ Ο", "Ο ΕΛΕΓΚΤΗΣ"}};
    UMAS::PAREDE[1].TIMI = 1;
    for (const K& k : kinds) {
        SCOPED_TRACE(k.kind);
        ASSERT_TRUE(SETFORM(k.kind));
        for (int b = 2; b <= BOXES; ++b) BOS(DIA, GV, b, "X");
        type("77");
        enter();
        edit(k.kind, {[&] {
            EXPECT_EQ(box(62), k.invoiceLabel ? gr("ΤΙΜΟΛ.ΑΡ.:") : "");
            EXPECT_EQ(box(68), "PC");
            EXPECT_EQ(box(70), gr("ΧΙΛ/ΜΑ:"));
            EXPECT_EQ(SOB(DIA, GV, 142).substr(4, 3), k.kind);
            EXPECT_EQ(box(221), gr(k.b221));
            EXPECT_EQ(box(268), gr(k.b268));
            EXPECT_EQ(box(271), gr(k.b271));
            EXPECT_EQ(box(100), "");
            EXPECT_EQ(box(2), "") << "the old boxes are emptied";
            EXPECT_EQ(BOD::FRONTLINES, std::string(k.kind) == "DFK" ? 84 : 113);
            con->ch(ESC);
        }});
    }
}

TEST_F(Editor, CountChecksOnForms16And18) {
    // The table of counts, each typed in a fresh editor run.
    struct C {
        const char* kind;
        const char* b16;
        const char* b18;  // nullptr: only box 16 is typed
        bool back;        // the cursor comes back to the box
    };
    const C cases[] = {{"IMP", "0", nullptr, true},   {"IMP", "34", nullptr, true}, {"IMP", "33", nullptr, false},
                       {"DFK", "34", nullptr, false}, {"DFK", "51", nullptr, true}, {"IMP", "3", "5", false},
                       {"IMP", "3", "7", false},      {"IMP", "3", "4", true},      {"IMP", "3", "8", true},
                       {"DFK", "3", "4", false},      {"DFK", "3", "6", true},      {"IMP", "1", "1", false},
                       {"IMP", "1", "2", true}};
    for (const C& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " 16=" + c.b16 + " 18=" + (c.b18 ? c.b18 : "-"));
        // A run per case: confirm the number, type the counts, look where the cursor is.
        ASSERT_TRUE(SETFORM(c.kind));
        int b = c.b18 ? 18 : 16;
        type("5");
        enter();
        if (c.b18) {
            click(16);
            type(c.b16);
            enter();
        }
        click(b);
        con->keys(std::string(2, char(25)));  // Ctrl-Y empties the field
        type(c.b18 ? c.b18 : c.b16);
        enter();
        edit(c.kind, {[&] {
            int expect = c.back ? b : b + 1;
            while (GV.TYP(expect) == TY_SHOW) ++expect;
            EXPECT_EQ(con->text(74, 24, 6), gr("αα ") + UMAS::RIJU(std::to_string(expect), 3));
        }});
    }
}

// F4 refused before the store (a count out of range in the box it leaves, a number of box 1 not
// confirmed) says why on row 23 until the next key (which acts), stores nothing and leaves the
// cursor on the box; a declaration stored before keeps its stored bytes. Enter on the same count
// stays silent.
TEST_F(Editor, ARefusedF4SaysWhyAndStoresNothing) {
    struct C {
        const char* kind;
        bool confirm;      // box 1 confirmed with Enter first
        const char* b16;   // typed into box 16 (nullptr: not typed)
        const char* b18;   // typed into box 18 last (nullptr: F4 on box 16, or on box 1)
        bool storedFirst;  // the declaration was stored (16=1, 18=1) before the counts were typed
        const char* told;
        int box;           // where the cursor stays
    };
    const C cases[] = {
        {"IMP", true, "2", "1", false, "ΘΕΣΗ 18: ΜΕ 2 ΕΝΤΥΠΑ (ΘΕΣΗ 16) ΤΑ ΕΙΔΗ ΕΙΝΑΙ 2 ΕΩΣ 4 - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 18},
        {"IMP", true, "2", "1", true, "ΘΕΣΗ 18: ΜΕ 2 ΕΝΤΥΠΑ (ΘΕΣΗ 16) ΤΑ ΕΙΔΗ ΕΙΝΑΙ 2 ΕΩΣ 4 - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 18},
        {"IMP", true, "1", "2", false, "ΘΕΣΗ 18: ΜΕ 1 ΕΝΤΥΠΑ (ΘΕΣΗ 16) ΤΑ ΕΙΔΗ ΕΙΝΑΙ 1 - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 18},
        {"DFK", true, "3", "6", false, "ΘΕΣΗ 18: ΜΕ 3 ΕΝΤΥΠΑ (ΘΕΣΗ 16) ΤΑ ΕΙΔΗ ΕΙΝΑΙ 4 ΕΩΣ 5 - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 18},
        {"IMP", true, "34", nullptr, true, "ΘΕΣΗ 16: ΤΑ ΕΝΤΥΠΑ ΕΙΝΑΙ ΑΠΟ 1 ΕΩΣ 33 - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 16},
        {"DFK", true, "51", nullptr, false, "ΘΕΣΗ 16: ΤΑ ΕΝΤΥΠΑ ΕΙΝΑΙ ΑΠΟ 1 ΕΩΣ 50 - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 16},
        {"IMP", false, nullptr, nullptr, false, "Ο ΑΡΙΘΜΟΣ ΤΗΣ ΘΕΣΗΣ 1 ΔΕΝ ΕΠΙΒΕΒΑΙΩΘΗΚΕ ΜΕ ENTER - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 1},
        {"IMP", false, nullptr, nullptr, false, "ΧΩΡΙΣ ΑΡΙΘΜΟ ΔΙΑΣΑΦΗΣΗΣ (ΘΕΣΗ 1) - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 1},
    };
    int run = 0;
    for (const C& c : cases) {
        const std::string number = std::to_string(60 + run++);
        SCOPED_TRACE(std::string(c.kind) + " " + number + ": " + c.told);
        ASSERT_TRUE(SETFORM(c.kind));
        // (Box 1 left empty where the number is what is missing.)
        if (std::string(c.told).rfind("ΧΩΡΙΣ", 0) != 0) type(number);
        if (c.confirm) enter();
        auto count = [&](int b, const char* n) {
            click(b);
            con->keys(std::string(2, char(25)));  // Ctrl-Y empties the field
            type(n);
        };
        if (c.storedFirst) {
            count(16, "1");
            enter();
            count(18, "1");
            enter();
            key(SC::F4);
        }
        std::string before;
        std::vector<std::function<void()>> snaps;
        snaps.push_back([&] {
            before = TESTS::readFile(path("DISM.DAT"));
            EXPECT_EQ(stored(number), c.storedFirst);
            if (c.b16) {
                count(16, c.b16);
                if (c.b18) enter();
            }
            if (c.b18) count(18, c.b18);
            key(SC::F4);
        });
        snaps.push_back([&] {
            EXPECT_NE(con->text(23).find(gr(c.told)), std::string::npos) << con->text(23);
            key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
        });
        snaps.push_back([&] {
            EXPECT_EQ(con->text(23).find(gr("ΚΑΤΑΧΩΡΗΘΗΚΕ")), std::string::npos) << "the message is gone";
            EXPECT_EQ(con->text(74, 24, 6), gr("αα ") + UMAS::RIJU(std::to_string(c.box), 3));
            EXPECT_EQ(stored(number), c.storedFirst);
            EXPECT_EQ(TESTS::readFile(path("DISM.DAT")), before) << "nothing written";
            // Enter on the same box sends the cursor back without a word, as before.
            if (c.box != 1) enter();
        });
        if (c.box != 1)
            snaps.push_back([&] {
                EXPECT_EQ(con->text(23).find(gr("ΚΑΤΑΧΩΡΗΘΗΚΕ")), std::string::npos);
                EXPECT_EQ(con->text(74, 24, 6), gr("αα ") + UMAS::RIJU(std::to_string(c.box), 3));
            });
        edit(c.kind, snaps);
    }
}

// After each notice of the editor that the clerk could not foresee (F4 refused for box 1, 16 or 18,
// a date refused) the keys he types next land whole: the first of them clears the notice and acts.
// The store files stay as they were.
TEST_F(Editor, TheKeysTypedAfterARefusalLandWhole) {
    struct Refusal {
        const char* what;
        std::function<void(const std::string&)> keys;  // from the editor's opening, the refused key last
        const char* told;
        int box;            // where the cursor stays
        const char* field;  // the box's text in the field after the refusal
        const char* good;   // typed over it, then Enter: taken
    };
    auto count = [&](int b, const char* n) {
        click(b);
        con->ch(25);  // Ctrl-Y empties the field
        type(n);
    };
    const Refusal refusals[] = {
        // The declaration stored, box 1 emptied, F4: the number typed next opens nothing else.
        {"box 1 empty",
         [&](const std::string& n) {
             type(n);
             enter();
             key(SC::F4);
             click(1);
             con->ch(25);
             key(SC::F4);
         },
         "ΧΩΡΙΣ ΑΡΙΘΜΟ ΔΙΑΣΑΦΗΣΗΣ (ΘΕΣΗ 1) - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 1, "", "$"},
        {"box 1 not confirmed",
         [&](const std::string& n) {
             type(n);
             key(SC::F4);
         },
         "Ο ΑΡΙΘΜΟΣ ΤΗΣ ΘΕΣΗΣ 1 ΔΕΝ ΕΠΙΒΕΒΑΙΩΘΗΚΕ ΜΕ ENTER - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 1, "$", "$"},
        {"box 16",
         [&](const std::string& n) {
             type(n);
             enter();
             count(16, "34");
             key(SC::F4);
         },
         "ΘΕΣΗ 16: ΤΑ ΕΝΤΥΠΑ ΕΙΝΑΙ ΑΠΟ 1 ΕΩΣ 33 - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 16, "34", "02"},
        {"box 18",
         [&](const std::string& n) {
             type(n);
             enter();
             key(SC::F4);
             count(16, "2");
             enter();
             count(18, "1");
             key(SC::F4);
         },
         "ΘΕΣΗ 18: ΜΕ 2 ΕΝΤΥΠΑ (ΘΕΣΗ 16) ΤΑ ΕΙΔΗ ΕΙΝΑΙ 2 ΕΩΣ 4 - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", 18, "1", "3"},
        {"a date",
         [&](const std::string& n) {
             type(n);
             enter();
             count(8, "320526");
             enter();
         },
         "320526", 8, "101226", "111226"},
    };
    struct Next {
        const char* what;
        int keys;  // 0: the good text then Enter; 1: Ctrl-Y; 2: End and a digit
    };
    const Next nexts[] = {{"digits then Enter", 0}, {"Ctrl-Y", 1}, {"a cursor key", 2}};
    // The company's files but the claims of the workstations.
    auto files = [&] {
        std::map<std::string, std::string> f;
        for (const auto& e : std::filesystem::directory_iterator(company(0)))
            if (e.is_regular_file() && e.path().filename() != "NUDI.DAT")
                f[e.path().filename().string()] = TESTS::readFile(e.path().string());
        return f;
    };
    int run = 0;
    for (const Refusal& r : refusals)
        for (const Next& n : nexts) {
            const std::string number = std::to_string(101 + run++);
            SCOPED_TRACE(std::string(r.what) + ", then " + n.what);
            ASSERT_TRUE(SETFORM("IMP"));
            auto subst = [&](const char* t) { return std::string(t) == "$" ? number : std::string(t); };
            const std::string told = std::string(r.told).size() == 6 ? UMAS::DATEREFUSAL(r.told) : gr(r.told);
            const std::string field = subst(r.field), good = subst(r.good);
            const int L = GV.LEN(r.box);
            auto onScreen = [&] { return con->text(GV.COL(r.box), GV.ROW(r.box) + 23 - LL, L); };
            std::map<std::string, std::string> before;
            r.keys(number);
            edit("IMP", {[&] {
                             EXPECT_NE(con->text(1, 23, 80).find(told), std::string::npos) << con->text(1, 23, 80);
                             before = files();
                             if (n.keys == 0) {
                                 type(good);
                                 enter();
                             } else if (n.keys == 1) {
                                 con->ch(25);
                             } else {
                                 key(SC::END);
                                 type("7");
                             }
                         },
                         [&] {
                             EXPECT_EQ(con->text(1, 23, 80).find(told), std::string::npos) << "the notice is gone";
                             EXPECT_EQ(con->text(1, 22, 80).find(gr("(Ν/Ο)")), std::string::npos) << "nothing asked";
                             EXPECT_EQ(con->text(1, 23, 80).find(gr("(Ν/Ο)")), std::string::npos) << "nothing asked";
                             int at = r.box;
                             if (n.keys == 0) {
                                 EXPECT_EQ(UMAS::EVAL(box(r.box)), UMAS::EVAL(good)) << box(r.box);
                                 for (++at; GV.TYP(at) == TY_SHOW; ++at) {
                                 }
                             } else {
                                 // The field as the keys leave it, every key taken.
                                 const std::string expect = n.keys == 1 ? "" : (field + "7").substr(0, size_t(L));
                                 EXPECT_EQ(onScreen(), expect + std::string(size_t(L) - expect.size(), '.'));
                             }
                             EXPECT_EQ(con->text(74, 24, 6), gr("αα ") + UMAS::RIJU(std::to_string(at), 3));
                             EXPECT_TRUE(files() == before) << "the store files as they were";
                         }});
        }
}

TEST_F(Editor, EscAsksOnlyAfterAChangeAndF4WritesOnce) {
    type("40");
    enter();
    click(2);
    type("AB");
    enter();
    con->ch(ESC);  // asks: answer no, the editor stays
    con->ch('O');
    key(SC::F4);
    std::string first;
    edit("IMP", {[&] {
        EXPECT_TRUE(stored("40"));
        first = TESTS::readFile(path("DISM.DAT"));
        key(SC::F4);  // nothing changed: nothing written
    },
                  [&] {
                      EXPECT_EQ(TESTS::readFile(path("DISM.DAT")), first);
                      con->ch(ESC);
                  }});
    // After the question was answered no, the text typed is still there and stored.
    EXPECT_EQ(box(2), "AB");
}

TEST_F(Editor, EscWithAChangeShowsTheQuestion) {
    type("41");
    enter();
    click(2);
    type("Z");
    enter();
    con->ch(ESC);
    edit("IMP", {[&] {
        EXPECT_NE(con->text(12).find(gr("ΕΞΟΔΟΣ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ")), std::string::npos);
        con->ch('N');
    }});
    EXPECT_FALSE(stored("41"));
}

// A date box takes only a real day of 1990 to 2049 (or nothing): anything else rings the bell, says
// why on row 23 until the next key (which acts), and leaves the box as it was, with the cursor in it.
TEST_F(Editor, ImpossibleDatesAreRefusedAndTheBoxKept) {
    type("50");
    enter();
    // Each step checks what the previous one typed, then types the next (a step that types
    // nothing would end the run).
    std::vector<std::function<void()>> snaps;
    int bells = 0;
    auto step = [&](std::function<void()> look, std::function<void()> act) {
        snaps.push_back([&, look, act] {
            look();
            act();
        });
    };
    auto typeDate = [&](int b, const std::string& d) {
        return [&, b, d] {
            bells = con->bells;
            click(b);
            con->ch(25);  // Ctrl-Y empties the field
            type(d);
            enter();
        };
    };
    std::function<void()> look = [] {};
    for (int b : {8, 10}) {
        const std::string kept = b == 8 ? "101226" : "";
        for (const char* d : {"310299", "000000", "290225", "310426", "010150", "0101", "3202"}) {
            step(look, typeDate(b, d));
            step(
                [&, d] {
                    EXPECT_EQ(con->bells, bells + 1) << d;
                    EXPECT_NE(con->text(1, 23, 80).find(UMAS::DATEREFUSAL(d)), std::string::npos) << d;
                },
                [&] { key(SC::HOME); });  // clears the notice and acts: the cursor to the field's start
            look = [&, b, d, kept] {
                EXPECT_EQ(con->text(1, 23, 80).find(UMAS::DATEREFUSAL(d)), std::string::npos) << d;
                EXPECT_EQ(box(b), kept) << d;
                EXPECT_EQ(box(9), "101226") << d;
                EXPECT_EQ(con->text(74, 24, 6), gr("αα ") + UMAS::RIJU(std::to_string(b), 3)) << d;
            };
        }
    }
    // A real date, a leap day and an emptied box are taken.
    step(look, typeDate(8, "290224"));
    step(
        [&] {
            EXPECT_EQ(con->bells, bells);
            EXPECT_EQ(box(8), "290224");
            EXPECT_EQ(box(9), "290224");
        },
        typeDate(10, "311249"));
    step([&] { EXPECT_EQ(box(10), "311249"); }, typeDate(10, ""));
    step([&] { EXPECT_EQ(box(10), ""); }, [] {});
    edit("IMP", snaps);
}

TEST_F(Editor, BusyNumberAndOwnClaim) {
    claimElsewhere(2, "123");
    type("123");
    enter();
    edit("IMP", {[&] {
        // The busy screen until Esc.
        EXPECT_NE(con->dump().find("ΠΡΟΣΟΧΗ"), std::string::npos);
        con->ch(ESC);
    },
                  [&] {
                      EXPECT_EQ(box(1), "") << "box 1 returns to the previous (no) number";
                      EXPECT_EQ(con->text(74, 24, 6), gr("αα   1"));
                      con->ch(ESC);
                  }});
    EXPECT_EQ(slots()[2], "123       ") << "the other workstation keeps its claim";

    // This workstation confirms 200, then types 123 without confirming it and leaves: only its own
    // claim is freed.
    type("200");
    enter();
    click(1);
    con->keys(std::string(1, char(25)));
    type("123");
    key(SC::UP);
    edit("IMP", {[&] {
        EXPECT_TRUE(claimed("200"));
        EXPECT_EQ(TM, "123       ");
    }});
    EXPECT_FALSE(claimed("200"));
    EXPECT_EQ(slots()[2], "123       ");
}

TEST_F(Editor, TabProposesTheNumberAndF4AdvancesIt) {
    TESTS::writeFile(path("DAR.DAT"), "1240      \r\n");
    con->ch(TAB);
    edit("IMP", {[&] {
        EXPECT_EQ(box(1), "1240");
        EXPECT_EQ(con->text(74, 24, 6), gr("αα   1")) << "Tab leaves the cursor on box 1";
        enter();
        type("X");
        enter();
        key(SC::F4);
    },
                  [&] {
                      EXPECT_TRUE(stored("1240"));
                      EXPECT_EQ(PLAT::readLines(path("DAR.DAT"))->at(0), "1241      ");
                      con->ch(ESC);
                  }});
}

// The last number is raised after its store, outside it: a store stopped (and completed since) or
// a workstation stopped between the two leaves "DAR.DAT" on a number the index holds. Tab passes
// over the held numbers and proposes the next free one; nothing is raised by the proposal itself.
TEST_F(Editor, TabPassesOverNumbersStoredBeforeTheirRaise) {
    for (const char* n : {"1240", "1241"}) {
        type(n);
        enter();
        edit("IMP", {[&] {
            enter();
            type("X");
            enter();
            key(SC::F4);
            con->ch(ESC);
        }});
    }
    ASSERT_TRUE(stored("1240"));
    ASSERT_TRUE(stored("1241"));
    TESTS::writeFile(path("DAR.DAT"), "1240      \r\n");
    con->ch(TAB);
    edit("IMP", {[&] {
        EXPECT_EQ(box(1), "1242");
        con->ch(ESC);
    }});
    EXPECT_EQ(PLAT::readLines(path("DAR.DAT"))->at(0), "1240      ");
}

// A number the index cannot tell of (its list broken off at a bad link) stops the proposal: the
// numbers past the break would read the same, each one walked in vain under the declarations'
// lock. That number is proposed; its opening and its store tell the damage, naming the index, and
// nothing is written.
TEST_F(Editor, TabStopsAtANumberTheIndexCannotTellOf) {
    for (const char* n : {"1240", "1241"}) {
        type(n);
        enter();
        edit("IMP", {[&] {
            enter();
            type("X");
            enter();
            key(SC::F4);
            con->ch(ESC);
        }});
    }
    // 1240's entry links past the end of the index: 1241 and every number after it lie past the break.
    const STORE::Found f = STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("1240", 10));
    ASSERT_TRUE(f.found);
    {
        PLAT::File i(path("DISI.DAT"), PLAT::File::READWRITE);
        const uint8_t link[2] = {0xFF, 0xFF};
        i.writeAt(int64_t(f.slot) * 17 + 4, link, 2);
    }
    ASSERT_TRUE(STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("1241", 10)).damaged);
    ASSERT_TRUE(STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("1242", 10)).damaged);
    TESTS::writeFile(path("DAR.DAT"), "1240      \r\n");
    const std::string dism = TESTS::readFile(path("DISM.DAT")), disi = TESTS::readFile(path("DISI.DAT"));
    std::string opened, refused;
    con->ch(TAB);
    edit("IMP", {[&] {
                     EXPECT_EQ(box(1), "1241") << "1240 passed over, the walk stopped at the break";
                     enter();
                 },
                 [&] {
                     opened = con->text(23);
                     enter();  // the notice read
                 },
                 [&] {
                     type("X");
                     enter();
                     key(SC::F4);
                 },
                 [&] {
                     refused = con->text(23);
                     enter();
                 }});
    EXPECT_NE(opened.find(gr("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ")), std::string::npos) << opened;
    EXPECT_NE(refused.find(gr("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ")), std::string::npos) << refused;
    EXPECT_EQ(TESTS::readFile(path("DISM.DAT")), dism);
    EXPECT_EQ(TESTS::readFile(path("DISI.DAT")), disi);
    EXPECT_EQ(PLAT::readLines(path("DAR.DAT"))->at(0), "1240      ");
}

// A missing last-number file is said on row 24; the proposal starts from 1 and F4 creates the file.
TEST_F(Editor, AMissingLastNumberFileProposesOne) {
    std::remove(path("DAR.DAT").c_str());
    std::string row24;
    con->ch(TAB);
    edit("IMP", {[&] {
        row24 = con->text(3, 24, 40);
        con->ch(' ');  // the key the notice waits for
    },
                  [&] {
                      EXPECT_EQ(box(1), "1");
                      enter();
                      type("X");
                      enter();
                      key(SC::F4);
                  },
                  [&] {
                      EXPECT_TRUE(stored("1"));
                      EXPECT_EQ(PLAT::readLines(path("DAR.DAT"))->at(0), "2         ");
                      con->ch(ESC);
                  }});
    EXPECT_NE(row24.find("DAR.DAT"), std::string::npos) << row24;
}

TEST_F(Editor, LastNumberFileWindow) {
    struct C {
        const char* stored;
        const char* after;
    };
    const C cases[] = {{"1240", "1241"}, {"1245", "1246"}, {"1250", "1251"}, {"1251", "1240"}, {"1239", "1240"}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.stored);
        TESTS::writeFile(path("DAR.DAT"), "1240      \r\n");
        EK0::SAVENODIAS(UMAS::LEJU(c.stored, 10));
        EXPECT_EQ(trim(PLAT::readLines(path("DAR.DAT"))->at(0)), c.after);
    }
    // A line without a blank proposes 0: only 0..10 advance it.
    TESTS::writeFile(path("DAR.DAT"), "1240\r\n");
    EK0::SAVENODIAS("5");
    EXPECT_EQ(trim(PLAT::readLines(path("DAR.DAT"))->at(0)), "6");
}

TEST_F(Editor, LeadingZerosAreDropped) {
    type("00123");
    enter();
    edit("IMP", {[&] {
        EXPECT_EQ(TM, "123       ");
        EXPECT_EQ(box(1), "123");
        con->ch(ESC);
    }});
}

// A stored declaration with continuation records and side files, renumbered in the editor.
class Renumber : public Editor {
protected:
    void makeStored(const std::string& number) {
        ASSERT_TRUE(SETFORM("IMP"));
        type(number);
        enter();
        click(16);
        type("2");
        enter();
        click(18);
        type("3");
        enter();
        click(2);
        type("IM");
        enter();
        key(SC::F4);
        edit("IMP", {[&] { con->ch(ESC); }});
        ASSERT_TRUE(stored(number));
        // Items 2 and 4 of sheet 2.
        UMAS::LOCK("FBIS");
        for (int item : {2, 4}) {
            for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
            BOS(BIS, GB, 1, "02");
            BOS(BIS, GB, 3, "0" + std::to_string(item));
            BOS(BIS, GB, 23, "GOODS " + std::to_string(item));
            BM = UMAS::LEJU(number + "020" + std::to_string(item), 14);
            BOB = false;
            EKDO::KATB();
        }
        UMAS::UNLOC("FBIS");
        for (const char* ext : {".T44", ".O1", ".L2", ".V1", ".02"}) TESTS::writeFile(path(number + ext), ext);
    }
    // Opens FROM, types TO into the number and gives ANSWER to the renumber question, then
    // REPLACE (when given) to the question whether TO's stored declaration is replaced.
    void renumber(const std::string& from, const std::string& to, char answer, char replace = 0) {
        type(from);
        enter();
        click(1);
        con->keys(std::string(1, char(25)));
        type(to);
        enter();
        con->ch(uint8_t(answer));
        if (replace) con->ch(uint8_t(replace));
        edit("IMP", {[&] { con->ch(ESC); }});
    }
    // Opens NUMBER, deletes it with F5 (yes to the question) and leaves the editor.
    void deleteByF5(const std::string& number) {
        type(number);
        enter();
        key(SC::F5);
        con->ch('N');
        edit("IMP", {[&] { con->ch(ESC); }});
    }
};

TEST_F(Renumber, ToAFreeNumberMovesItemsAndSideFiles) {
    makeStored("100");
    renumber("100", "200", 'N');
    EXPECT_FALSE(stored("100"));
    EXPECT_TRUE(stored("200"));
    EXPECT_FALSE(sheetStored("1000202"));
    EXPECT_FALSE(sheetStored("1000204"));
    EXPECT_TRUE(sheetStored("2000202"));
    EXPECT_TRUE(sheetStored("2000204"));
    // Every side file goes with the declaration, the tax bases too: a later declaration 100
    // inherits none.
    for (const char* ext : {".T44", ".O1", ".L2", ".V1", ".02"}) {
        EXPECT_TRUE(TESTS::exists(path(std::string("200") + ext))) << ext;
        EXPECT_FALSE(TESTS::exists(path(std::string("100") + ext))) << ext;
    }
    // The items carry the new number in sheet box 10, the declaration loads under it.
    BM = UMAS::LEJU("2000202", 14);
    EKDO::CHOB();
    ASSERT_TRUE(BOB);
    ASSERT_TRUE(EKDO::RUFB(LL, false));
    EXPECT_EQ(trim(SOB(BIS, GB, 10)), "200");
    EXPECT_EQ(trim(SOB(BIS, GB, 23)), "GOODS 2");
    EXPECT_EQ(trim(SOB(BIS, GB, 137)), gr("ΚΩΔ.TARIC:"));
    TM = "200       ";
    EK0::CHO();
    ASSERT_TRUE(BOO);
    ASSERT_TRUE(EK0::DISF_RUF(false));
}

// 151 and 232 have the same change checksum in box 1: the renumbered declaration is still written.
TEST_F(Renumber, SameChecksumIsStillWritten) {
    makeStored("151");
    renumber("151", "232", 'N');
    EXPECT_FALSE(stored("151"));
    EXPECT_TRUE(stored("232"));
    for (int b = 2; b <= 207; ++b) BOS(DIA, GV, b, "");
    type("232");
    enter();
    edit("IMP", {[&] {
        EXPECT_EQ(box(2), "IM");
        con->ch(ESC);
    }});
}

TEST_F(Renumber, AnsweringNoOpensTheTypedNumber) {
    makeStored("100");
    renumber("100", "300", 'O');
    EXPECT_TRUE(stored("100"));
    EXPECT_FALSE(stored("300")) << "a new form, not stored";
    EXPECT_TRUE(sheetStored("1000202"));
    EXPECT_EQ(box(2), "");
}

TEST_F(Renumber, ReplacingAnotherDeclaration) {
    makeStored("100");
    makeStored("300");
    renumber("100", "300", 'N', 'N');  // renumbered, replacing 300
    EXPECT_FALSE(stored("100"));
    EXPECT_TRUE(stored("300"));
    EXPECT_TRUE(sheetStored("3000202"));
    EXPECT_FALSE(sheetStored("1000202"));
}

// A template copied over the number of another stored declaration: the copy keeps the template's
// date and customer; the replaced declaration's are gone with it from the day and customer chains.
TEST_F(Renumber, ATemplateCopiedOverAnotherNumberKeepsItsOwnDateAndCustomer) {
    makeStored("100");  // the template: today, no customer
    // 300: another date and customer 7
    for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
    BOS(DIA, GV, 1, "300");
    BOS(DIA, GV, 8, "010125");
    TM = UMAS::LEJU("300", 10);
    HM = "010125";
    PR = 7;
    BOO = false;
    CSM.clear();
    ASSERT_TRUE(EK0::KATD().stored);
    PR = NO_CUSTOMER;

    enter();  // the template's number
    click(1);
    con->keys(std::string(1, char(25)));
    type("300");
    enter();
    con->ch('N');  // a copy under 300
    con->ch('N');  // replacing the stored 300
    edit("IMP", {[&] {
             EXPECT_EQ(box(8), "101226") << "the template's date on screen";
             con->ch(ESC);
         }},
         "100", 1);
    ASSERT_TRUE(stored("100")) << "the template stays";
    TM = UMAS::LEJU("300", 10);
    EK0::CHO();
    ASSERT_TRUE(BOO);
    ASSERT_TRUE(EK0::DISF_RUF(true));
    EXPECT_EQ(box(8), "101226");
    EXPECT_EQ(box(2), "IM");
    EXPECT_EQ(PR, NO_CUSTOMER);
    STORE::CheckOptions strict;
    strict.strict = true;
    const STORE::Report rep = STORE::check(UMAS::PATH, strict);
    EXPECT_TRUE(rep.errors.empty()) << rep.errors.front();
}

// Renumbered with the day-chain file of an older layout (without its whole head area): stored under
// the new number with the notice shown, and the stored form leaves without the question.
TEST_F(Renumber, ANoticeOfTheStoreIsShownAndTheFormCountsAsStored) {
    makeStored("100");
    std::filesystem::resize_file(path("DISH.DAT"), 6);
    // A folder of that layout has no journal yet to know the file's size (a shorter file than the
    // last store left is refused as cut).
    std::filesystem::remove(path("DJOURNAL.DAT"));
    std::string notice;
    type("100");
    enter();
    click(1);
    con->keys(std::string(1, char(25)));
    type("200");
    enter();
    con->ch('N');
    edit("IMP", {[&] {
                     notice = con->text(23);
                     key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
                 },
                 [&] {
                     EXPECT_TRUE(stored("200"));
                     EXPECT_EQ(box(1), "200");
                     con->ch(ESC);
                 }});
    EXPECT_NE(notice.find(gr("Η ΔΙΑΣΑΦΗΣΗ ΔΕΝ ΘΑ ΦΑΙΝΕΤΑΙ ΑΝΑ ΗΜΕΡΟΜΗΝΙΑ")), std::string::npos) << notice;
    EXPECT_FALSE(leftByRunner) << "Esc after the store asked whether to leave without storing";
    EXPECT_FALSE(stored("100"));
}

// A renumbering whose store is refused (the new number's partition of the index is damaged) writes
// nothing: the declaration, its items and side files stay under the old number, which the form
// shows again, and the clerk is told why.
TEST_F(Renumber, ARefusedRenumberingWritesNothingAndKeepsTheOldNumber) {
    makeStored("100");
    {
        // Partition 2's head: a block size no partition has.
        PLAT::File ix(path("DISI.DAT"), PLAT::File::READWRITE);
        uint8_t sy[2];
        PLAT::putW(sy, 5);
        ix.writeAt(int64_t(STORE::DECL.stride) * STORE::DECL.recSize, sy, 2);
    }
    const auto before = TESTS::folderFiles(company(0), true);
    std::string told;
    type("100");
    enter();
    // The damaged head, told at the opening as at the company choice: the click clears it.
    click(1);
    con->keys(std::string(1, char(25)));
    type("200");
    enter();
    con->ch('N');
    // The damaged head told again above the store's refusal, both gone with the next key.
    edit("IMP", {[&] {
                     told = con->text(22) + con->text(23);
                     key(SC::HOME);
                 },
                 [&] {
                     EXPECT_EQ(con->text(22).find(gr("ΑΛΛΟΙΩΘΕΙ")), std::string::npos);
                     EXPECT_EQ(con->text(23).find(gr("ΑΛΛΟΙΩΘΕΙ")), std::string::npos);
                     EXPECT_EQ(box(1), "100");
                     EXPECT_EQ(box(2), "IM");
                     con->ch(ESC);
                 }});
    EXPECT_NE(told.find(gr("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ")), std::string::npos) << told;
    EXPECT_EQ(TESTS::folderFiles(company(0), true), before) << "nothing written";
    EXPECT_TRUE(stored("100"));
    EXPECT_TRUE(sheetStored("1000202"));
    EXPECT_TRUE(sheetStored("1000204"));
    EXPECT_FALSE(stored("200"));
    EXPECT_FALSE(sheetStored("2000202"));
}

// 300's index entry leads to another number's record (500's), past the end of "DISM.DAT", or to a
// damaged record: 100 renumbered onto 300, template 100 copied onto 300, and F4 on the form that
// opened under 300 are refused before anything is written, naming the file at fault; the clerk is
// never asked to replace what he could not open. (F4 over a damaged record of 300's own replaces
// it: ADamagedDeclarationIsDeletedOrReplaced.)
TEST_F(Renumber, OntoANumberWhoseEntryLeadsElsewhereNothingIsReplaced) {
    enum class Lead { OTHER, PAST_END, DAMAGED };
    enum class Op { RENUMBER, TEMPLATE, F4 };
    const struct {
        Lead lead;
        Op op;
        const char* file;  // the file the refusal names
    } cases[] = {
        {Lead::OTHER, Op::RENUMBER, "DISI.DAT"},    {Lead::OTHER, Op::TEMPLATE, "DISI.DAT"},
        {Lead::OTHER, Op::F4, "DISI.DAT"},          {Lead::PAST_END, Op::RENUMBER, "DISM.DAT"},
        {Lead::PAST_END, Op::TEMPLATE, "DISM.DAT"}, {Lead::PAST_END, Op::F4, "DISM.DAT"},
        {Lead::DAMAGED, Op::RENUMBER, "DISM.DAT"},  {Lead::DAMAGED, Op::TEMPLATE, "DISM.DAT"},
    };
    makeStored("100");
    makeStored("300");
    makeStored("500");
    const auto sound = TESTS::folderFiles(company(0), true);
    const STORE::Found f100 = STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("100", 10));
    const STORE::Found f300 = STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("300", 10));
    const STORE::Found f500 = STORE::find(UMAS::PATH, STORE::DECL, UMAS::LEJU("500", 10));
    ASSERT_TRUE(f300.found && f500.found);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op == Op::RENUMBER ? "renumbering" : c.op == Op::TEMPLATE ? "template copy" : "F4") +
                     " onto an entry leading to " +
                     (c.lead == Lead::OTHER ? "500's record" : c.lead == Lead::PAST_END ? "past the end" : "a damaged record"));
        for (const auto& [name, bytes] : sound) TESTS::writeFile(path(name), bytes);
        if (c.lead == Lead::DAMAGED) {
            PLAT::File m(path("DISM.DAT"), PLAT::File::READWRITE);
            const uint8_t bad[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            m.writeAt(f300.pos, bad, 4);
        } else {
            const int32_t to = c.lead == Lead::OTHER ? f500.pos : int32_t(sound.at("DISM.DAT").size()) + 100;
            PLAT::File ix(path("DISI.DAT"), PLAT::File::READWRITE);
            uint8_t b[4];
            PLAT::putL(b, to);
            ix.writeAt(int64_t(f300.slot) * STORE::DECL.recSize, b, 4);
        }
        const auto before = TESTS::folderFiles(company(0), true);
        std::string told;
        auto tell = [&] {
            told += con->dump();
            key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
        };
        if (c.op == Op::F4) {
            type("300");
            enter();
            edit("IMP", {tell, [&] {
                             click(2);
                             type("TYPED AGAIN");
                             enter();
                             key(SC::F4);
                         },
                         tell});
        } else {
            if (c.op == Op::RENUMBER) type("100");
            enter();  // the template's number is in box 1
            click(1);
            con->keys(std::string(1, char(25)));
            type("300");
            enter();
            con->ch('N');  // yes: the number 300
            edit("IMP", {tell,
                         [&] {
                             EXPECT_EQ(box(1), "100") << "the form is back on its own number";
                             EXPECT_EQ(box(2), "IM");
                             EXPECT_TRUE(BOO) << "and its stored version";
                             EXPECT_EQ(XN, f100.pos);
                             con->ch(ESC);
                         }},
                 c.op == Op::TEMPLATE ? "100" : "", c.op == Op::TEMPLATE ? 1 : 0);
            EXPECT_EQ(told.find("ΥΠΑΡΧΕΙ ΗΔΗ"), std::string::npos) << "never asked\n" << told;
        }
        EXPECT_NE(told.find(std::string("ΤΟ ΑΡΧΕΙΟ ") + c.file + " ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ"), std::string::npos) << told;
        EXPECT_EQ(TESTS::folderFiles(company(0), true), before) << "nothing written";
    }
}

// After F5 deleted the declaration the cleared form has nothing to lose: Esc leaves at once.
TEST_F(Renumber, EscAfterADeletionAsksNothing) {
    makeStored("100");
    deleteByF5("100");
    EXPECT_FALSE(stored("100"));
    EXPECT_FALSE(leftByRunner) << "Esc asked about changes";
}

TEST_F(Renumber, DeleteTakesItemsAndSideFiles) {
    makeStored("100");
    type("100");
    enter();
    key(SC::F5);
    con->ch('N');
    edit("IMP", {[&] {
        EXPECT_EQ(box(1), "100");
        EXPECT_EQ(box(2), "") << "cleared to a new form";
        con->ch(ESC);
        con->ch('N');
    }});
    EXPECT_FALSE(stored("100"));
    EXPECT_FALSE(sheetStored("1000202"));
    EXPECT_FALSE(sheetStored("1000204"));
    for (const char* ext : {".T44", ".O1", ".L2", ".V1", ".02"})
        EXPECT_FALSE(TESTS::exists(path(std::string("100") + ext))) << ext;
}

// Items stored on a sheet past box 16 (the forms lowered after they were stored) belong to their
// number all the same: deleting takes them, renumbering moves them, replacing takes the replaced
// declaration's.
TEST_F(Renumber, ItemsPastTheFormsGoWithTheirNumber) {
    auto itemOnSheet3 = [&](const std::string& number) {
        UMAS::LOCK("FBIS");
        for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
        BOS(BIS, GB, 1, "03");
        BOS(BIS, GB, 3, "05");
        BM = UMAS::LEJU(number + "0305", 14);
        BOB = false;
        const bool ok = EKDO::KATB().stored;
        UMAS::UNLOC("FBIS");
        return ok;
    };
    makeStored("100");
    ASSERT_TRUE(itemOnSheet3("100"));
    deleteByF5("100");
    EXPECT_FALSE(stored("100"));
    EXPECT_FALSE(sheetStored("1000305")) << "deleted with its declaration";

    makeStored("100");
    ASSERT_TRUE(itemOnSheet3("100"));
    renumber("100", "200", 'N');
    EXPECT_FALSE(sheetStored("1000305"));
    EXPECT_TRUE(sheetStored("2000305")) << "moved with its declaration";
    EXPECT_TRUE(sheetStored("2000202"));

    makeStored("300");
    ASSERT_TRUE(itemOnSheet3("300"));
    renumber("200", "300", 'N', 'N');  // renumbered, replacing 300
    EXPECT_FALSE(stored("200"));
    EXPECT_TRUE(stored("300"));
    EXPECT_TRUE(sheetStored("3000305")) << "200's item moved in";
    EXPECT_TRUE(sheetStored("3000202"));
    EXPECT_FALSE(sheetStored("2000305"));
    // the replaced declaration's own item on sheet 3 is gone: only one item under the key
    EXPECT_EQ(STORE::itemsOf(UMAS::PATH, "300").items.size(), 3u);
    BM = UMAS::LEJU("3000305", 14);
    EKDO::CHOB();
    ASSERT_TRUE(BOB);
    ASSERT_TRUE(EKDO::RUFB(LL, false));
    EXPECT_EQ(trim(SOB(BIS, GB, 10)), "300") << "the item moved in, not the replaced one's";
    const STORE::Report rep = STORE::check(UMAS::PATH);
    EXPECT_TRUE(rep.errors.empty()) << rep.errors.front();
}

// A damaged item goes with its declaration's deletion; renumbering does not copy it.
TEST_F(Renumber, ADamagedItemIsDeletedWithItsNumberAndNotMoved) {
    auto damage = [&](const std::string& key) {
        const STORE::Found f = STORE::find(UMAS::PATH, STORE::SHEET, UMAS::LEJU(key, 14));
        ASSERT_TRUE(f.found);
        PLAT::File m(path("BISM.DAT"), PLAT::File::READWRITE);
        const uint8_t bad[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        m.writeAt(f.pos, bad, 4);
    };
    makeStored("100");
    damage("1000202");
    renumber("100", "200", 'N');
    EXPECT_FALSE(sheetStored("1000202"));
    EXPECT_FALSE(sheetStored("2000202")) << "not copied";
    EXPECT_TRUE(sheetStored("2000204"));
    damage("2000204");
    deleteByF5("200");
    EXPECT_FALSE(stored("200"));
    EXPECT_FALSE(sheetStored("2000204"));
}

// The value rows, the statistical value, the value for VAT and the euro total follow a change.
TEST_F(Editor, TheTotalsFollowAValueRow) {
    type("60");
    enter();
    key(SC::PGDN);
    key(SC::PGDN);
    edit("IMP", {[&] {
        ASSERT_EQ(LL, 69);
        // The expression first: entering it with an empty expression would blank the code.
        con->click(GV.COL(146), GV.ROW(146) + 23 - LL);
        type("1000/1.25");
        enter();
        con->click(GV.COL(145), GV.ROW(145) + 23 - LL);
        type("USD");
        enter();
        enter();
    },
                  [&] {
                      EXPECT_EQ(box(145), "USD");
                      EXPECT_EQ(box(146), "1000/1.25");
                      EXPECT_EQ(box(148), "800.00");
                      EXPECT_EQ(box(100), "800.00");
                      EXPECT_EQ(box(177), "800.00");
                      EXPECT_EQ(box(179), "800.00");
                      EXPECT_EQ(boxOnScreen(100), "800.00") << "shown";
                  }});
}

TEST_F(Editor, F5OnANewFormDoesNothing) {
    type("9");
    enter();
    click(2);
    type("Q");
    enter();
    key(SC::F5);
    edit("IMP", {[&] {
        EXPECT_EQ(box(2), "Q");
        con->ch(ESC);
        con->ch('N');
    }});
}

}  // namespace

// A stored declaration whose record file is damaged is not opened; the screen says in Greek what is
// damaged and in which file (the detail is the store checker's).
TEST_F(Editor, ADamagedDeclarationIsToldInGreekWithItsFile) {
    type("123");
    enter();
    click(22);
    type("ACME TRADING");
    enter();
    key(SC::F4);
    edit("IMP", {[&] {
        EXPECT_TRUE(stored("123"));
        con->ch(ESC);
    }});
    // The record file cut short: the declaration's areas now lie outside it. The opening tells the
    // cut file first, as the company choice does, then the declaration: one notice, a line each.
    std::filesystem::resize_file(path("DISM.DAT"), 8);
    type("123");
    enter();
    std::string cut, stops, shown;
    edit("IMP", {[&] {
        cut = con->text(21);
        stops = con->text(22);
        shown = con->dump();
        con->ch(ESC);
    }});
    EXPECT_NE(cut.find(gr("DISM.DAT: κόπηκε σε 8 bytes")), std::string::npos) << cut;
    EXPECT_NE(stops.find(gr("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΔΙΑΣΑΦΗΣΕΩΝ")), std::string::npos) << stops;
    EXPECT_NE(shown.find("Η ΔΙΑΣΑΦΗΣΗ ΕΙΝΑΙ ΚΑΤΕΣΤΡΑΜΜΕΝΗ ΣΤΟ ΑΡΧΕΙΟ DISM.DAT"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("outside"), std::string::npos) << shown;
}

// A damaged declaration opened by its number: the clerk can delete it with F5, or type it again
// and store it with F4 in its place; either way no entry of it stays in the index or the chains.
TEST_F(Editor, ADamagedDeclarationIsDeletedOrReplaced) {
    for (const char* how : {"F5", "F4"}) {
        SCOPED_TRACE(how);
        const std::string number = how == std::string("F5") ? "123" : "124";
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        BOS(DIA, GV, 1, number);
        BOS(DIA, GV, 8, "010325");
        TM = UMAS::LEJU(number, 10);
        HM = "010325";
        PR = 5;
        BOO = false;
        CSM.clear();
        const STORE::Result r = EK0::KATD();
        ASSERT_TRUE(r.stored);
        PR = NO_CUSTOMER;
        {
            PLAT::File m(path("DISM.DAT"), PLAT::File::READWRITE);
            const uint8_t bad[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            m.writeAt(r.pos, bad, 4);
        }
        type(number);
        enter();
        std::string shown;
        std::vector<std::function<void()>> snaps = {[&] {
            shown = con->dump();
            EXPECT_EQ(TESTS::readFile(path("FDIA.DAT")), std::string(1, '\0')) << "told with the store free";
            key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
        }};
        if (how == std::string("F5")) {
            snaps.push_back([&] {
                key(SC::F5);
                con->ch('N');
            });
        } else {
            snaps.push_back([&] {
                click(2);
                type("IM");
                enter();
                key(SC::F4);
            });
        }
        edit("IMP", snaps);
        EXPECT_NE(shown.find("Η ΔΙΑΣΑΦΗΣΗ ΕΙΝΑΙ ΚΑΤΕΣΤΡΑΜΜΕΝΗ"), std::string::npos) << shown;
        EXPECT_EQ(stored(number), how == std::string("F4"));
        STORE::CheckOptions strict;
        strict.strict = true;
        const STORE::Report rep = STORE::check(UMAS::PATH, strict);
        EXPECT_TRUE(rep.errors.empty()) << rep.errors.front();
        if (how == std::string("F4")) {
            TM = UMAS::LEJU(number, 10);
            EK0::CHO();
            ASSERT_TRUE(BOO);
            ASSERT_TRUE(EK0::DISF_RUF(true));
            EXPECT_EQ(box(2), "IM");
        }
    }
}

// A number behind a bad link of the index list: the new form that comes up is told as no proof.
TEST_F(Editor, ANumberBehindABrokenIndexListIsTold) {
    for (const char* n : {"100", "150"}) {
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        BOS(DIA, GV, 1, n);
        TM = UMAS::LEJU(n, 10);
        HM.clear();
        PR = NO_CUSTOMER;
        BOO = false;
        CSM.clear();
        ASSERT_TRUE(EK0::KATD().stored);
    }
    // the first entry of partition 1 (100) links past the end of the file
    TESTS::linkFirstEntryPastTheEnd(path("DISI.DAT"), STORE::DECL.recSize);
    type("150");
    enter();
    std::string shown;
    edit("IMP", {[&] {
        shown = con->dump();
        EXPECT_EQ(TESTS::readFile(path("FDIA.DAT")), std::string(1, '\0')) << "told with the store free";
        key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
    }});
    EXPECT_NE(shown.find("ΤΟ ΑΡΧΕΙΟ DISI.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ"), std::string::npos) << shown;
    // a number before the bad link opens as it is, without a word
    type("100");
    enter();
    edit("IMP", {[&] {
        EXPECT_EQ(con->dump().find("ΑΛΛΟΙΩΘΕΙ"), std::string::npos);
        con->ch(ESC);
    }});
}

// The help line of box 12 says what Tab does in the kind: the customer list where box 12 is a
// customer box, the canned texts elsewhere.
TEST_F(Editor, TheHelpLineOfBox12SaysWhatTabDoes) {
    const std::pair<const char*, const char*> cases[] = {{"IMP", "Tab: έτοιμα κείμενα"},
                                                         {"EXP", "Tab: κατάλογος πελατών"}};
    for (const auto& [kind, said] : cases) {
        type("123");
        enter();
        click(12);
        std::string row;
        edit(kind, {[&] {
            row = con->text(3, 24, 59);
            con->ch(ESC);
        }});
        EXPECT_NE(row.find(gr(said)), std::string::npos) << kind << ": " << row;
    }
}

// A declaration stored while its day-chain file is damaged is stored and the clerk is told it will
// not be listed by date; the form then counts as unchanged: Esc leaves without the question.
TEST_F(Editor, StoredDespiteADamagedDayChainLeavesWithoutTheQuestion) {
    ASSERT_TRUE(TESTS::exists(path("DISH.DAT")));
    std::filesystem::resize_file(path("DISH.DAT"), 6);  // the head area cut short
    type("126");
    enter();
    click(2);
    type("AB");
    enter();
    key(SC::F4);
    std::string notice;
    edit("IMP", {[&] {
                     notice = con->text(23);
                     key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
                 },
                 [&] {
                     EXPECT_TRUE(stored("126"));
                     con->ch(ESC);
                 }});
    EXPECT_NE(notice.find(gr("Η ΔΙΑΣΑΦΗΣΗ ΔΕΝ ΘΑ ΦΑΙΝΕΤΑΙ ΑΝΑ ΗΜΕΡΟΜΗΝΙΑ")), std::string::npos) << notice;
    EXPECT_FALSE(leftByRunner) << "Esc after the store asked whether to leave without storing";
}

// A box with a list shows "╡TAB.ΛΙΣΤΑ╞" from column 62 of row 24: its help line ends before it, in
// every kind (box 79, the goods code, on the screen).
TEST_F(Editor, HelpLinesOfBoxesWithAListEndBeforeTheHint) {
    for (const char* kind : {"IMP", "EXP", "MTF", "MET", "DFK"}) {
        ASSERT_TRUE(SETFORM(kind));
        EK0::Disf d;
        d.EXT = kind;
        for (int v = 1; v <= 207; ++v)
            if (GV.TYP(v) != TY_SHOW && d.hasHint(v)) {
                EXPECT_LE(d.help(v).size(), 59u) << kind << " box " << v << ": " << PLAT::cp737ToUtf8(d.help(v));
            }
    }
    ASSERT_TRUE(SETFORM("IMP"));
    type("127");
    enter();
    key(SC::PGDN);  // box 79 lies on the second window
    con->click(GV.COL(79), GV.ROW(79) - 23);
    std::string row;
    edit("IMP", {[&] {
        row = con->text(24);
        con->ch(ESC);
    }});
    EXPECT_NE(row.find(MES.line(GV.HLP(79))), std::string::npos) << PLAT::cp737ToUtf8(row);
    EXPECT_NE(row.find(gr("╡TAB.ΛΙΣΤΑ╞")), std::string::npos) << PLAT::cp737ToUtf8(row);
}

// Leaving the alternate view redraws the editor's page: a kind that the view filled into box 142
// shows at once, not after the next page key.
TEST_F(Editor, TheKindTheViewFillsShowsOnReturn) {
    auto kindOnScreen = [&] { return con->text(GV.COL(142) + 4, GV.ROW(142) + 23 - LL, 3); };
    type("124");
    enter();
    edit("IMP", {[&] {
                     std::string b = SOB(DIA, GV, 142);
                     b.replace(4, 3, "   ");
                     BOS(DIA, GV, 142, b);
                     key(SC::PGDN);
                     key(SC::PGDN);
                 },
                 [&] {
                     ASSERT_GE(GV.ROW(142), LL - 22);
                     ASSERT_LE(GV.ROW(142), LL);
                     EXPECT_EQ(kindOnScreen(), "   ");
                     key(SC::F7);
                     con->ch(ESC);
                 },
                 [&] {
                     EXPECT_EQ(SOB(DIA, GV, 142).substr(4, 3), "IMP");
                     EXPECT_EQ(kindOnScreen(), "IMP");
                 }});
}
