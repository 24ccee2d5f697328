// The continuation-sheet editor on the headless console: the sheet and item numbers, the heading of a
// new item, storing, deleting and leaving, the paste, the calculator and F10, the item summary, and
// the printouts compared byte for byte with their golden files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/ekdo.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "print/prns.h"
#include "screen/scr.h"
#include "shell/install.h"

using namespace BOD;
using PLAT::gr;
namespace SC = PLAT::SC;

namespace {

// Character codes handed to con->ch for the Enter and Escape keys.
constexpr uint8_t ENTER = 13, ESC = 27;
// The F10 test on box 38 expects the copied list file to come out exactly this many bytes long: a
// longer source is cut to it and a shorter one is padded with zero bytes.
constexpr size_t EKDO_TABLE = 7560;  // the box-40 table of a side file

// Strips leading and trailing spaces only, not tabs or other whitespace; "  12 " gives "12", and
// an empty or all-blank text gives "". The tests read boxes and screen cells through it because
// both come padded.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Every test here starts from one installed company, a fixed clock, all PAREDE switches at zero
// and an empty IMP declaration 123 with 4 forms. Each test drives EKDO::CBIS through the scripted
// headless console.
class Sheets : public TESTS::Installation {
protected:
    // Fixing the clock keeps dates and anything printed from today stable from run to run, and
    // zeroing every switch makes switch-dependent output, such as the net-mass label or double
    // strike, opt-in per test.
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        for (auto& p : UMAS::PAREDE) p.TIMI = 0;
        UMAS::LOGOTYPO[7] = gr("ΘΕΣΣΑΛΟΝΙΚΗ");
        declaration("IMP", "123", 4);
    }
    // The fixed clock is released before the base teardown, so nothing outside these tests runs
    // with the frozen time.
    void TearDown() override {
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }
    // A declaration in the form: number, forms (main box 16), and an empty item page.
    void declaration(const std::string& kind, const std::string& number, int forms) {
        // An ASSERT in a void helper returns only from the helper, so a form that cannot be set
        // stops the setup here while the calling test carries on and reports the failure.
        ASSERT_TRUE(SETFORM(kind));
        // Both pages are cleared in full so a loop case in a test never sees boxes left by the
        // case before it.
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
        BOS(DIA, GV, 1, number);
        // Main box 16 gets two digits: 4 gives "04" and 12 gives "12". The editor's range checks
        // read the number of forms from here.
        BOS(DIA, GV, 16, std::string(forms < 10 ? "0" : "") + std::to_string(forms));
        // TM takes the declaration number through LEJU at width 10, while sheet keys elsewhere use
        // width 14.
        TM = UMAS::LEJU(number, 10);
        // BM, BOB and AYB are set back to their empty values, so no item from an earlier case
        // stays loaded.
        BM.clear();
        BOB = false;
        AYB = MOT{};
    }
    // Runs the sheet editor with the scripted keys; at each wait with the script used up the next
    // snap looks and may script more; at the end the editor is left with Esc (and "Ν" when asked).
    // Returns how many times the leaving Esc had to be followed by the answer.
    void sheet(const std::string& kind, std::vector<std::function<void()>> snaps = {}) {
        // next indexes the snap to run next; leaving counts the idle moments after the snaps were
        // used up, and those decide the keys that close the editor.
        size_t next = 0;
        int leaving = 0;
        // The closure captures the locals of this call by reference, so it must be cleared before
        // the call returns, as is done after the editor comes back.
        con->onIdle = [&] {
            // The closure acts only with the key queue empty, so a snap always sees the screen
            // after every key scripted before it has been handled.
            if (con->pending() > 0) return;
            if (next < snaps.size()) {
                snaps[next++]();
                // A snap that queued keys hands control back at once. The Esc is sent only on a
                // later idle with nothing left to do.
                if (con->pending() > 0) return;
            }
            if (++leaving > 6) return;  // the editor does not leave: the script ends
            // The first unscripted idle sends Esc and each later one sends 'N', the yes answer. A
            // lone Esc that leaves at once gives 1, Esc followed by one question gives 2, and a
            // snap's own closing Esc gives 0.
            con->ch(leaving == 1 ? ESC : 'N');
        };
        // A PLAT::ScriptEnd escaping the editor means the script ran dry without the editor
        // returning. It is turned into a recorded failure, so the checks after it still run.
        try {
            EKDO::CBIS(kind);
        } catch (const PLAT::ScriptEnd&) {
            ADD_FAILURE() << "the editor did not return";
        }
        // The closure is dropped because it refers to this call's locals. Queued events the editor
        // never read are drained so they cannot reach the next sheet() call.
        con->onIdle = nullptr;
        PLAT::Event ev;
        while (con->poll(ev)) {
        }
        // Tests read leaves after the call to tell whether leaving asked a question.
        leaves = leaving;
        EXPECT_EQ(next, snaps.size()) << "every snap ran";
        // The screen save stack must be back at zero: every window the editor opened was restored.
        EXPECT_EQ(SCR::STACKPOINTER(), 0) << "the screen is restored";
    }
    int leaves = 0;
    void type(const std::string& s) { con->keys(s); }
    void enter() { con->ch(ENTER); }
    void key(uint8_t scan, uint8_t mods = 0) { con->key(scan, mods); }
    // Names an item: sheet s, item j (box 1, Enter, box 2, Enter, box 3, Enter).
    void item(int s, int j) {
        type(two(s));
        enter();
        enter();
        type(two(j));
        enter();
    }
    // Pads numbers below 10 with one zero: 3 gives "03" and 12 gives "12".
    static std::string two(int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); }
    std::string box(int b) const { return trim(SOB(BIS, GB, b)); }
    // Reads three cells at column 77 of row 24. The tests compare them with a box number, such as
    // "4", to tell which box holds the cursor.
    std::string cursorBox() const { return trim(con->text(77, 24, 3)); }
    std::string path(const std::string& name) const { return company(0) + "/" + name; }
    // The key is the declaration number followed by two-digit sheet and item numbers, for example
    // "1230202", padded through LEJU to width 14 as the store index keeps it.
    bool sheetStored(const std::string& key) const {
        return STORE::find(UMAS::PATH, STORE::SHEET, UMAS::LEJU(key, 14)).found;
    }
    // Stores an item page directly: boxes given, the rest empty.
    void storeItem(int s, int j, const std::vector<std::pair<int, std::string>>& boxes, const MOT& m = MOT{}) {
        // Every sheet box is cleared first, so only box 1 (the sheet), box 3 (the item) and the
        // boxes given end up with text. Given texts go through gr like all the Greek text in these
        // tests.
        for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
        BOS(BIS, GB, 1, two(s));
        BOS(BIS, GB, 3, two(j));
        for (const auto& [b, t] : boxes) BOS(BIS, GB, b, gr(t.c_str()));
        AYB = m;
        // BM is built the same way as the key sheetStored looks up: with main box 1 "123", sheet 2
        // and item 3, it is "1230203" padded to 14.
        BM = UMAS::LEJU(trim(SOB(DIA, GV, 1)) + two(s) + two(j), 14);
        BOB = false;
        // The fixture needs the write to succeed, so a test built on stored items stops here
        // rather than failing later for a less obvious reason.
        ASSERT_TRUE(EKDO::KATB().stored);
    }
};

// ---- Sheet and item numbers ----------------------------------------------------------------------

TEST_F(Sheets, SheetAndItemNumbersByKind) {
    struct Case {
        const char* kind;
        int sheet, itemNo;
        bool sheetOk, itemOk;
    };
    // The accepted cases give the ranges under test. With 4 forms, sheets 2 to 4 are taken. IMP
    // holds three items a sheet (sheet 2 items 2 to 4, sheet 3 items 5 to 7) and DFK two (sheet 2
    // item 2, sheet 3 items 4 and 5).
    const Case cases[] = {
        {"IMP", 1, 0, false, false}, {"IMP", 5, 0, false, false},  // box 1: 1 or above main box 16
        {"IMP", 4, 8, true, true},   {"IMP", 3, 5, true, true},    {"IMP", 3, 6, true, true},
        {"IMP", 3, 7, true, true},   {"IMP", 3, 4, true, false},   {"IMP", 3, 8, true, false},
        {"IMP", 2, 2, true, true},   {"IMP", 2, 5, true, false},   {"DFK", 3, 4, true, true},
        {"DFK", 3, 5, true, true},   {"DFK", 3, 3, true, false},   {"DFK", 3, 6, true, false},
        {"DFK", 2, 2, true, true},   {"DFK", 6, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " sheet " + std::to_string(c.sheet) + " item " + std::to_string(c.itemNo));
        declaration(c.kind, "123", 4);
        type(two(c.sheet));
        enter();
        // After the sheet number and Enter the cursor moves to box 2 only for a sheet in range. A
        // refused sheet ends the case there, and sheet() leaves with its Esc.
        std::vector<std::function<void()>> snaps = {[&] {
            EXPECT_EQ(cursorBox(), c.sheetOk ? "2" : "1");
            if (!c.sheetOk) return;
            enter();
            type(two(c.itemNo));
            enter();
        }};
        if (c.sheetOk)
            snaps.push_back([&] {
                EXPECT_EQ(cursorBox(), c.itemOk ? "4" : "3");
                // BBM holds the padded key only once an item of the sheet's range is confirmed; a
                // refused item leaves it empty.
                EXPECT_EQ(BBM, c.itemOk ? UMAS::LEJU("123" + two(c.sheet) + two(c.itemNo), 14) : "")
                    << "only a number of the sheet's range is looked up";
            });
        sheet(c.kind, snaps);
    }
}

TEST_F(Sheets, NoDeclarationNumberSendsTheCursorToBox1) {
    declaration("IMP", "", 4);
    BOS(DIA, GV, 16, "04");
    item(2, 2);
    // Even with a valid sheet and item typed, an empty main box 1 sends the cursor back to box 1.
    sheet("IMP", {[&] { EXPECT_EQ(cursorBox(), "1"); }});
}

// ---- New item ------------------------------------------------------------------------------------

TEST_F(Sheets, NewItemHeadingForExportAndImport) {
    for (const char* kind : {"EXP", "IMP"}) {
        SCOPED_TRACE(kind);
        const bool exp = std::string(kind) == "EXP";
        declaration(kind, "123", 3);
        const std::pair<int, const char*> main[] = {
            {2, "EX1"},     {4, "PRESET"},  {5, "10"},        {6, "ΘΕΣΣΑΛΟΝΙΚΗ"}, {7, "1101"}, {8, "091226"},
            {9, "091226"},  {11, "EL11"},    {12, "SENDER"},   {13, "LINE 13"},   {14, "LINE 14"}, {21, "EL21"},
            {22, "RECEIVER"}, {23, "LINE 23"}, {24, "LINE 24"}, {80, "DE"},        {84, "4000"}, {85, "FR"},
            {88, "B40 TEXT"}, {187, "ΠΕΙΡΑΙΑ  "}, {188, "GR001234"}};
        // The main boxes are given distinct texts so each copy into the new item can be traced to
        // its source box, for example main 2 into sheet 4, main 1 into sheet 10 and main 88 into
        // sheet 38.
        for (const auto& [b, t] : main) BOS(DIA, GV, b, gr(t));
        item(2, 3);
        // With item 3 confirmed the cursor waits on box 4, and the heading has already been filled
        // from the main page.
        sheet(kind, {[&] {
            EXPECT_EQ(cursorBox(), "4");
            EXPECT_EQ(box(2), "03");
            EXPECT_EQ(box(4), "EX1");
            EXPECT_EQ(box(6), "PRESET");
            EXPECT_EQ(box(7), "10");
            EXPECT_EQ(box(8), gr("ΘΕΣΣΑΛΟΝΙΚΗ"));
            EXPECT_EQ(box(9), "1101");
            EXPECT_EQ(box(10), "123");
            EXPECT_EQ(box(11), "091226");
            EXPECT_EQ(box(12), "091226");
            // Boxes 13 to 16 take the sender lines (main 11 to 14) for an export and the receiver
            // lines (main 21 to 24) for an import.
            EXPECT_EQ(box(13), exp ? "EL11" : "EL21");
            EXPECT_EQ(box(14), exp ? "SENDER" : "RECEIVER");
            EXPECT_EQ(box(15), exp ? "LINE 13" : "LINE 23");
            EXPECT_EQ(box(16), exp ? "LINE 14" : "LINE 24");
            EXPECT_EQ(box(30), "DE");
            EXPECT_EQ(box(34), "4000");
            EXPECT_EQ(box(35), "FR");
            EXPECT_EQ(box(38), "B40 TEXT");
            // Only an export fills box 128. The trailing blanks of main 187 are dropped before one
            // blank and main 188 are added: "ΠΕΙΡΑΙΑ  " and "GR001234" give "ΠΕΙΡΑΙΑ GR001234".
            EXPECT_EQ(box(128), exp ? gr("ΠΕΙΡΑΙΑ GR001234") : "");
            EXPECT_EQ(box(19), gr("ΚΟΛΛΑ:"));
            EXPECT_EQ(box(21), gr("ΧΙΛ/ΜΑ:"));
            // The centred texts: blank for an export.
            EXPECT_EQ(SOB(BIS, GB, 43), exp ? std::string(size_t(GB.LEN(43)), ' ')
                                            : UMAS::CENTE(gr("ΟΠΩΣ ΣΤΟ 1ο ΦΥΛΛΟ"), GB.LEN(43)));
            EXPECT_EQ(SOB(BIS, GB, 144), exp ? std::string(size_t(GB.LEN(144)), ' ')
                                             : UMAS::CENTE(gr("ΧΡΕΩΣΗ ΘΕΣΗ 47"), GB.LEN(144)));
            EXPECT_EQ(SOB(BIS, GB, 145), UMAS::CENTE(gr("ΘΕΣΣΑΛΟΝΙΚΗ "), GB.LEN(145)));
            EXPECT_EQ(SOB(BIS, GB, 146), UMAS::CENTE(gr("Ο ΕΛΕΓΚΤΗΣ"), GB.LEN(146)));
            // Box 43 is all blanks exactly when the kind is EXP.
            EXPECT_EQ(SOB(BIS, GB, 43).find_first_not_of(' ') == std::string::npos, exp);
        }});
    }
}

TEST_F(Sheets, DateBoxFollowsTheYears1990To2049) {
    struct Case {
        const char* date;
        bool ok;
    };
    // The checks cover day and month limits, the 1990 to 2049 window ("010145" is taken, "010150"
    // is not, "010195" is taken), 29 February in the leap year 2024 but not in 2025, 31 April, an
    // all-zero date and a short text.
    const Case cases[] = {{"310525", true},  {"320525", false}, {"011325", false}, {"010145", true},
                          {"010150", false}, {"010195", true},  {"310225", false}, {"290224", true},
                          {"290225", false}, {"310426", false}, {"000000", false}, {"0101", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        declaration("IMP", "123", 2);
        item(2, 2);
        // Box 4 onwards to box 11.
        for (int b = 4; b < 11; ++b) enter();
        type(c.date);
        enter();
        // The bell count is read before the editor runs, because the keys are only queued at this
        // point. A refused date must add exactly one bell.
        const int bells = con->bells;
        std::vector<std::function<void()>> snaps = {[&] {
            EXPECT_EQ(cursorBox(), c.ok ? "12" : "11");
            if (c.ok) {
                EXPECT_EQ(box(12), c.date);
                // A taken date also rewrites box 145 as the town and the date with slashes:
                // "310525" gives "ΘΕΣΣΑΛΟΝΙΚΗ 31/05/25".
                EXPECT_EQ(trim(SOB(BIS, GB, 145)), gr("ΘΕΣΣΑΛΟΝΙΚΗ ") + std::string(c.date).substr(0, 2) + "/" +
                                                       std::string(c.date).substr(2, 2) + "/" +
                                                       std::string(c.date).substr(4, 2));
            } else {
                // Refused with the bell and why on row 23, until the next key (which acts).
                EXPECT_EQ(con->bells, bells + 1);
                EXPECT_NE(con->text(1, 23, 80).find(UMAS::DATEREFUSAL(c.date)), std::string::npos)
                    << con->text(1, 23, 80);
                key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
            }
        }};
        if (!c.ok)
            snaps.push_back([&] {
                // The box stays as it was (empty) and keeps the cursor.
                EXPECT_EQ(cursorBox(), "11");
                EXPECT_EQ(box(11), "");
                EXPECT_EQ(box(12), "");
                // The Home key cleared the notice and moved the cursor without leaving the box.
                EXPECT_EQ(con->text(1, 23, 80).find(UMAS::DATEREFUSAL(c.date)), std::string::npos);
                // This Esc closes the editor itself, so sheet() never sends one of its own and
                // leaves stays 0.
                con->ch(ESC);
            });
        sheet("IMP", snaps);
        if (c.ok)
            EXPECT_EQ(leaves, 2) << "Esc in the date box leaves it and asks about the change";
        else
            EXPECT_EQ(leaves, 0) << "a refused date changed nothing: Esc leaves without a question";
    }
}

// ---- Store, delete, leave ------------------------------------------------------------------------

// F4 refused before the store (a sheet or item number out of range in the box it leaves, F4 on box
// 3, an item not confirmed) says why on row 23 until the next key (which acts), stores nothing and
// leaves the cursor on its box.
TEST_F(Sheets, ARefusedF4SaysWhyAndStoresNothing) {
    struct C {
        const char* what;
        std::function<void()> keys;  // typed before F4
        const char* told;
        const char* box;             // where the cursor stays
    };
    const C cases[] = {
        {"sheet 5 of 4", [&] { type("05"); }, "ΘΕΣΗ 1: ΤΑ ΦΥΛΛΑ ΕΙΝΑΙ 2 ΕΩΣ 4 (ΘΕΣΗ 16)", "1"},
        {"item 8 of sheet 3",
         [&] {
             type("03");
             enter();
             enter();
             type("08");
         },
         "ΘΕΣΗ 3: ΣΤΟ ΦΥΛΛΟ 3 ΤΑ ΕΙΔΗ ΕΙΝΑΙ 5 ΕΩΣ 7", "3"},
        {"F4 on box 3",
         [&] {
             type("03");
             enter();
             enter();
             type("06");
         },
         "ΤΟ ΕΙΔΟΣ ΤΗΣ ΘΕΣΗΣ 3 ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ ΜΕ ENTER", "3"},
        {"an item not confirmed",
         [&] {
             type("03");
             enter();
             // The click lands on box 4 with box 3 never confirmed, since the Enter after "03"
             // only moved on to box 2.
             con->click(GB.COL(4), GB.ROW(4));
         },
         "ΤΟ ΕΙΔΟΣ ΤΗΣ ΘΕΣΗΣ 3 ΕΠΙΒΕΒΑΙΩΝΕΤΑΙ ΜΕ ENTER", "4"},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        declaration("IMP", "123", 4);
        c.keys();
        key(SC::F4);
        sheet("IMP", {[&] {
                          // The notice is the reason followed by " - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ".
                          EXPECT_NE(con->text(23).find(gr((std::string(c.told) + " - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ").c_str())),
                                    std::string::npos)
                              << con->text(23);
                          key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
                      },
                      [&] {
                          // Searching for "ΚΑΤΑΧΩΡΗΘΗΚΕ" also matches the tail of "ΔΕΝ
                          // ΚΑΤΑΧΩΡΗΘΗΚΕ", so finding neither shows the whole notice is gone.
                          EXPECT_EQ(con->text(23).find(gr("ΚΑΤΑΧΩΡΗΘΗΚΕ")), std::string::npos);
                          EXPECT_EQ(cursorBox(), c.box);
                          // Nothing was stored if the item file is absent or empty.
                          EXPECT_FALSE(std::filesystem::exists(path("BISM.DAT")) &&
                                       !TESTS::readFile(path("BISM.DAT")).empty())
                              << "nothing stored";
                      }});
    }
}

// After each notice of the sheet editor that the clerk could not foresee (F4 refused for the sheet
// or the item number, a date refused) the keys he types next land whole: the first of them clears
// the notice and acts. The store files stay as they were.
TEST_F(Sheets, TheKeysTypedAfterARefusalLandWhole) {
    struct Refusal {
        const char* what;
        std::function<void()> keys;  // typed from the opening, the refused key last
        std::string told;
        int box;            // where the cursor stays
        const char* field;  // the box's text in the field after the refusal (a number without zeros)
        const char* good;   // typed over it, then Enter: taken
    };
    const Refusal refusals[] = {
        {"sheet 5 of 4",
         [&] {
             type("05");
             key(SC::F4);
         },
         gr("ΘΕΣΗ 1: ΤΑ ΦΥΛΛΑ ΕΙΝΑΙ 2 ΕΩΣ 4 (ΘΕΣΗ 16) - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), 1, "5", "03"},
        {"item 8 of sheet 3",
         [&] {
             type("03");
             enter();
             enter();
             type("08");
             key(SC::F4);
         },
         gr("ΘΕΣΗ 3: ΣΤΟ ΦΥΛΛΟ 3 ΤΑ ΕΙΔΗ ΕΙΝΑΙ 5 ΕΩΣ 7 - ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ"), 3, "8", "06"},
        {"a date",
         [&] {
             item(2, 2);
             for (int b = 4; b < 11; ++b) enter();
             type("320525");
             enter();
         },
         UMAS::DATEREFUSAL("320525"), 11, "      ", "310525"},
    };
    struct Next {
        const char* what;
        int keys;  // 0: the good text then Enter; 1: Ctrl-Y; 2: End and a digit
    };
    const Next nexts[] = {{"digits then Enter", 0}, {"Ctrl-Y", 1}, {"a cursor key", 2}};
    // Takes a by-name image of every regular file in the company folder except NUDI.DAT. It is
    // compared whole before and after the next keys.
    auto files = [&] {
        std::map<std::string, std::string> f;
        for (const auto& e : std::filesystem::directory_iterator(company(0)))
            if (e.is_regular_file() && e.path().filename() != "NUDI.DAT")
                f[e.path().filename().string()] = TESTS::readFile(e.path().string());
        return f;
    };
    for (const Refusal& r : refusals)
        for (const Next& n : nexts) {
            SCOPED_TRACE(std::string(r.what) + ", then " + n.what);
            declaration("IMP", "123", 4);
            // L is the width of the refused box. It limits the text the expected field can hold.
            const int L = GB.LEN(r.box);
            const std::string field = r.field;
            std::map<std::string, std::string> before;
            r.keys();
            sheet("IMP", {[&] {
                              EXPECT_NE(con->text(1, 23, 80).find(r.told), std::string::npos) << con->text(1, 23, 80);
                              // The image is taken after the refusal, so only the keys typed next
                              // are judged.
                              before = files();
                              if (n.keys == 0) {
                                  type(r.good);
                                  enter();
                              } else if (n.keys == 1) {
                                  // Character 25 is Ctrl-Y, which here empties the field.
                                  con->ch(25);
                              } else {
                                  key(SC::END);
                                  type("7");
                              }
                          },
                          [&] {
                              EXPECT_EQ(con->text(1, 23, 80).find(r.told), std::string::npos) << "the notice is gone";
                              if (n.keys == 0) {
                                  EXPECT_EQ(box(r.box), r.good);
                                  EXPECT_EQ(cursorBox(), std::to_string(r.box + 1));
                              } else {
                                  // The field as the keys leave it, every key taken.
                                  const std::string expect = n.keys == 1 ? "" : (field + "7").substr(0, size_t(L));
                                  // The field is read on the cursor row at the box's column.
                                  // Positions without text are expected to show as dots.
                                  EXPECT_EQ(con->text(GB.COL(r.box), con->whereY(), L),
                                            expect + std::string(size_t(L) - expect.size(), '.'))
                                      << con->dump();
                                  EXPECT_EQ(cursorBox(), std::to_string(r.box));
                              }
                              EXPECT_TRUE(files() == before) << "the store files as they were";
                          }});
        }
}

TEST_F(Sheets, F4StoresOnceEscAsksNothingF5Deletes) {
    item(2, 2);
    sheet("IMP", {[&] {
                      EXPECT_EQ(cursorBox(), "4");
                      // The nineteen presses of Enter move from box 4 to the description box 23.
                      for (int b = 4; b < 23; ++b) enter();
                      type("WOODEN CHAIRS");
                      enter();
                      key(SC::F4);
                  },
                  [&] {
                      ASSERT_TRUE(sheetStored("1230202"));
                      const std::string bism = TESTS::readFile(path("BISM.DAT"));
                      const std::string data = EKDO::KATB_DATA();
                      // BISM.DAT holds two bytes of length, high byte first, the same two bytes
                      // again, then the record. The length is the record size plus 8: a 1000-byte
                      // record is declared as 1008, the bytes 0x03 and 0xF0.
                      ASSERT_EQ(bism.size(), data.size() + 4);
                      const int declared = int(data.size()) + 8;
                      EXPECT_EQ(uint8_t(bism[0]), declared >> 8);
                      EXPECT_EQ(uint8_t(bism[1]), declared & 0xFF);
                      EXPECT_EQ(bism.substr(2, 2), bism.substr(0, 2));
                      EXPECT_EQ(bism.substr(4), data);
                      EXPECT_NE(data.find("WOODEN CHAIRS"), std::string::npos);
                      // The index entry carries the key text.
                      const std::string bisi = TESTS::readFile(path("BISI.DAT"));
                      // The index entry holds the byte 14, the key width used throughout, followed
                      // by the key padded with blanks to 14.
                      EXPECT_NE(bisi.find(std::string(1, char(14)) + "1230202       "), std::string::npos);
                      key(SC::F4);  // nothing changed: nothing written
                  },
                  [&] {
                      // The file size is unchanged after the second F4, so the record was not
                      // appended again.
                      EXPECT_EQ(TESTS::readFile(path("BISM.DAT")).size(), EKDO::KATB_DATA().size() + 4);
                      con->ch(ESC);
                  }});
    EXPECT_EQ(leaves, 0) << "Esc after F4 asks nothing";

    // Open again: the item comes back; F5 with yes removes it.
    declaration("IMP", "123", 4);
    item(2, 2);
    sheet("IMP", {[&] {
                      EXPECT_EQ(box(23), "WOODEN CHAIRS");
                      // Loading the stored item sets BOB, and the deletion below clears it.
                      EXPECT_TRUE(BOB);
                      key(SC::F5);
                      // 'N' is the yes answer to the question F5 asks.
                      con->ch('N');
                  },
                  [&] {
                      EXPECT_FALSE(sheetStored("1230202"));
                      EXPECT_FALSE(BOB);
                      EXPECT_EQ(box(23), "");
                      // After the deletion the page is empty and the cursor returns to box 1 for a
                      // new sheet number.
                      EXPECT_EQ(cursorBox(), "1");
                  }});
    EXPECT_EQ(leaves, 1) << "the fresh item after a deletion has nothing to lose";
}

// A damaged item opened by its key comes up new: F5 deletes it, F4 stores the new one in its
// place; either way no second entry of the key is left in the index.
TEST_F(Sheets, ADamagedItemIsDeletedOrReplaced) {
    for (int j : {2, 3}) {
        SCOPED_TRACE(j);
        storeItem(2, j, {{23, "OLD GOODS"}});
        {
            // Four bytes of BISM.DAT at offset XNB are overwritten with 0xFF. The file is closed
            // at the end of the block, before the editor opens it.
            PLAT::File m(path("BISM.DAT"), PLAT::File::READWRITE);
            const uint8_t bad[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            m.writeAt(XNB, bad, 4);
        }
        declaration("IMP", "123", 4);
        item(2, j);
        std::string shown;
        sheet("IMP", {[&] {
                          // The whole screen is kept, so the notice about the damaged item can be
                          // checked after the editor has closed.
                          shown = con->dump();
                          key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
                      },
                      [&] {
                          EXPECT_EQ(box(23), "") << "a new item";
                          // Item 2 tests deleting the damaged entry and item 3 tests storing a new
                          // page over it.
                          if (j == 2) {
                              key(SC::F5);
                              con->ch('N');
                          } else {
                              for (int b = 4; b < 23; ++b) enter();
                              type("NEW GOODS");
                              enter();
                              key(SC::F4);
                          }
                      }});
        EXPECT_NE(shown.find("ΚΑΤΕΣΤΡΑΜΜΕΝΟ"), std::string::npos) << shown;
        const std::string key = "12302" + two(j);
        // The key must be gone after the deletion and present after the replacement.
        EXPECT_EQ(sheetStored(key), j == 3);
        // A gtest message is built only when the check fails, so front() is read only when the
        // error list is not empty.
        EXPECT_TRUE(STORE::check(UMAS::PATH).errors.empty()) << STORE::check(UMAS::PATH).errors.front();
        if (j == 3) {
            BM = UMAS::LEJU(key, 14);
            // The replacement is read back through CHOB and RUFB, which shows the new page, not
            // the damaged one, sits behind the key.
            ASSERT_TRUE(EKDO::CHOB().found);
            ASSERT_TRUE(EKDO::RUFB(LL, false));
            EXPECT_EQ(box(23), "NEW GOODS");
        }
    }
}

// An item behind a bad link of the index list: the new item that comes up is told as no proof.
TEST_F(Sheets, AnItemBehindABrokenIndexListIsTold) {
    storeItem(2, 2, {{23, "FIRST"}});
    storeItem(2, 3, {{23, "SECOND"}});
    // the first entry of partition 1 (1230202) links past the end of the file
    TESTS::linkFirstEntryPastTheEnd(path("BISI.DAT"), STORE::SHEET.recSize);
    declaration("IMP", "123", 4);
    item(2, 3);
    std::string shown;
    sheet("IMP", {[&] {
        shown = con->dump();
        key(SC::HOME);  // clears the notice and acts: the cursor to the field's start
    }});
    EXPECT_NE(shown.find("ΤΟ ΑΡΧΕΙΟ BISI.DAT ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ"), std::string::npos) << shown;
}

TEST_F(Sheets, EscAfterAChangeAsksAndNoKeepsTheEditorOpen) {
    item(2, 2);
    // Typing X into box 4 and pressing Enter makes a change and moves the cursor to box 5.
    type("X");
    enter();
    sheet("IMP", {[&] {
                      con->ch(ESC);
                      // 'O' is the no answer: the editor stays open, and sheet()'s own Esc later
                      // asks again.
                      con->ch('O');  // no: stay
                  },
                  [&] { EXPECT_EQ(cursorBox(), "5"); }});
    EXPECT_EQ(leaves, 2) << "the leaving Esc asked again";
}

// A stored item's description changed from "19" to "38", texts of the same characters' weight
// (1 x '1' + 2 x '9' = 1 x '3' + 2 x '8'), and nothing else (the click goes straight to the box):
// Esc asks before leaving it unstored, F4 stores it and Esc then asks nothing.
TEST_F(Sheets, AChangeOfTheSameCharactersWeightIsAskedAboutAndStored) {
    storeItem(2, 2, {{23, "19"}});
    declaration("IMP", "123", 4);
    item(2, 2);
    // The click needs box 23 on the screen shown first. Without that the click would miss and the
    // test would check nothing.
    ASSERT_LE(GB.ROW(23), 23) << "box 23 is on the first screen";
    sheet("IMP", {[&] {
                      EXPECT_EQ(box(23), "19");
                      con->click(GB.COL(23), GB.ROW(23));
                      type("38");
                      enter();
                      con->ch(ESC);
                  },
                  [&] {
                      EXPECT_NE(con->dump().find("ΕΞΟΔΟΣ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ"), std::string::npos) << con->dump();
                      con->ch('O');  // no: stay
                  },
                  [&] {
                      EXPECT_EQ(box(23), "38");
                      key(SC::F4);
                  }});
    // One leave: after F4 the lone closing Esc asks nothing.
    EXPECT_EQ(leaves, 1) << "Esc after F4 asks nothing";
    // The item is read back from the store, which shows F4 wrote "38" and not the old "19".
    declaration("IMP", "123", 4);
    BM = UMAS::LEJU("1230202", 14);
    ASSERT_TRUE(EKDO::CHOB().found);
    ASSERT_TRUE(EKDO::RUFB(LL, false));
    EXPECT_EQ(box(23), "38");
}

// ---- Paste, calculator, F10 ----------------------------------------------------------------------

TEST_F(Sheets, PasteOfEightLinesIntoTheDescription) {
    item(2, 2);
    sheet("IMP", {[&] {
        for (int b = 4; b < 23; ++b) enter();
        // Eight pasted lines reach the description starting at box 23.
        con->push(PLAT::pasteText("L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8"));
    },
                  [&] {
                      // The description takes six boxes, 23 to 28, one pasted line each. What does
                      // not fit stays in SCR::RESTCLIP, and box 29 is not touched.
                      for (int i = 0; i < 6; ++i) EXPECT_EQ(box(23 + i), "L" + std::to_string(i + 1));
                      EXPECT_EQ(SCR::RESTCLIP, "L7\r\nL8") << "the last two lines stay in the rest";
                      EXPECT_EQ(box(29), "");
                  }});
}

TEST_F(Sheets, CalculatorResultIsAppendedToTheBox) {
    item(2, 2);
    sheet("IMP", {[&] {
                      for (int b = 4; b < 23; ++b) enter();
                      type("ABC");
                      // Alt-C opens the calculator on box 23 after "ABC" was typed. The keys after
                      // it give 12.5 and close the calculator.
                      key(SC::ALT_C, PLAT::MOD_ALT);
                      type("12.5");
                      key(SC::DOWN);
                      con->ch(ESC);
                  },
                  [&] {
                      // The result is added after one blank: "ABC" and 12.5 give "ABC 12.5".
                      EXPECT_EQ(box(23), "ABC 12.5");
                      key(SC::DOWN);
                      key(SC::ALT_C, PLAT::MOD_ALT);
                      type("7");
                      key(SC::DOWN);
                      con->ch(ESC);
                  },
                  [&] { EXPECT_EQ(SOB(BIS, GB, 24).substr(0, 3), " 7 ") << "an empty box: one leading blank"; }});
}

TEST_F(Sheets, F10FillsDocumentLinesAndTheAdditionalValue) {
    item(2, 2);
    sheet("IMP", {[&] {
                      // The four document rows are written straight into boxes 96 to 111, four
                      // boxes a row: code, text, currency and amount.
                      for (int r = 0; r < 4; ++r) {
                          BOS(BIS, GB, 96 + 4 * r, "C" + std::to_string(r));
                          BOS(BIS, GB, 97 + 4 * r, "EXPR" + std::to_string(r));
                          BOS(BIS, GB, 98 + 4 * r, "EUR");
                          BOS(BIS, GB, 99 + 4 * r, "  " + std::to_string(r) + "00.00");
                      }
                      // Thirty-nine presses of Enter move from box 4 to box 43, where F10 is
                      // pressed.
                      for (int b = 4; b < 43; ++b) enter();
                      key(SC::F10);
                  },
                  [&] {
                      // Each row becomes one line in boxes 42 to 45: its four boxes with a blank
                      // after each, made up to 39 characters.
                      for (int r = 0; r < 4; ++r)
                          EXPECT_EQ(SOB(BIS, GB, 42 + r).substr(0, 39),
                                    UMAS::LEJU(SOB(BIS, GB, 96 + 4 * r) + " " + SOB(BIS, GB, 97 + 4 * r) + " " +
                                                   SOB(BIS, GB, 98 + 4 * r) + " " + SOB(BIS, GB, 99 + 4 * r) + " ",
                                               39));
                      // Seven more presses of Enter reach box 50. There F10 asks for an amount,
                      // and the typed "150.50" ends up in AYB.BA.
                      for (int b = 43; b < 50; ++b) enter();
                      key(SC::F10);
                      type("150.50");
                      enter();
                  },
                  [&] { EXPECT_EQ(AYB.BA, "150.50"); }});
}

TEST_F(Sheets, F10OnBox38CopiesTheBox40ListAtMostItsTable) {
    BOS(DIA, GV, 88, "B40 MAIN");
    // The two sizes test both limits of the table: 100 bytes are padded with zeros up to the table
    // size, and 8000 bytes are cut to it.
    for (size_t size : {size_t(100), size_t(8000)}) {
        SCOPED_TRACE(size);
        std::string l1(size, '\0');
        // The repeating letters make the point where the copy was cut show in the compared bytes.
        for (size_t i = 0; i < size; ++i) l1[i] = char('A' + i % 26);
        TESTS::writeFile(path("123.L1"), l1);
        item(2, 3);
        sheet("IMP", {[&] {
                          for (int b = 4; b < 38; ++b) enter();
                          // "OLD" is put in box 38 to show that F10 replaces the box with main box
                          // 88 rather than keeping the text there.
                          BOS(BIS, GB, 38, "OLD");
                          key(SC::F10);
                          // The longer file is told until the next key, which still acts.
                          con->ch(ENTER);
                      },
                      [&] {
                          EXPECT_EQ(cursorBox(), "39") << "Enter went on to the next box, notice or not";
                          EXPECT_EQ(box(38), "B40 MAIN");
                          std::string want = l1.substr(0, std::min(size, EKDO_TABLE));
                          want.resize(EKDO_TABLE, '\0');
                          // The list of item 3 is written to 123.L3, made from 123.L1.
                          EXPECT_EQ(TESTS::readFile(path("123.L3")), want);
                      }});
    }
}

TEST_F(Sheets, F10OnBox38WithAFolderForTheBox40ListKeepsTheItemsList) {
    BOS(DIA, GV, 88, "B40 MAIN");
    // 123.L1 is a folder, so there is no list to read from it.
    std::filesystem::create_directory(path("123.L1"));
    const std::string own(EKDO_TABLE, 'Q');
    TESTS::writeFile(path("123.L3"), own);
    item(2, 3);
    sheet("IMP", {[&] {
                      for (int b = 4; b < 38; ++b) enter();
                      key(SC::F10);
                  },
                  [&] {
                      // The cursor stays on box 38 in this case, unlike the case where a list was
                      // copied.
                      EXPECT_EQ(cursorBox(), "38");
                      EXPECT_EQ(box(38), "B40 MAIN");
                      // The item's own list file is left byte for byte as it was.
                      EXPECT_EQ(TESTS::readFile(path("123.L3")), own) << "nothing to copy: the list stays";
                  }});
}

TEST_F(Sheets, PickerHintStandsOnBoxesWithAList) {
    item(2, 2);
    sheet("IMP", {[&] {
                      // The hint is read from 11 cells at column 62 of row 24.
                      EXPECT_EQ(con->text(62, 24, 11), gr("╡TAB.ΛΙΣΤΑ╞")) << "box 4: the presets";
                      for (int b = 4; b < 11; ++b) enter();
                  },
                  [&] {
                      EXPECT_EQ(cursorBox(), "11");
                      EXPECT_NE(con->text(62, 24, 11), gr("╡TAB.ΛΙΣΤΑ╞")) << "the date has no list";
                  }});
}

TEST_F(Sheets, UnitsPickWritesTheCodeInTwoDigits) {
    // MON.DAT holds the unit codes 3 and 12. They are picked below to show how a one-digit code is
    // written.
    TESTS::writeFile(path("MON.DAT"), INSTALL::codeTableImage("MON", {"3|ΛΙΤΡΑ", "12|ΖΕΥΓΗ"}));
    for (int downs : {0, 1}) {
        SCOPED_TRACE(downs);
        item(2, 2);
        sheet("IMP", {[&] {
                          for (int b = 4; b < 39; ++b) enter();
                      },
                      [&] {
                          ASSERT_EQ(cursorBox(), "39");
                          // Character 9, Tab, opens the list on box 39.
                          con->ch(9);
                      },
                      [&] {
                          for (int i = 0; i < downs; ++i) key(SC::DOWN);
                          enter();
                      },
                      [&] { EXPECT_EQ(box(39), downs == 0 ? "03:" : "12:") << "the code as the list shows it"; }});
    }
}

TEST_F(Sheets, BlankTaxTypeClearsItsLineAndTheTotals) {
    item(2, 2);
    sheet("IMP", {[&] {
                      // Boxes 51 to 55 hold the first tax line and boxes 56 to 59 the second.
                      // Their amounts, 240.00 and 30.00, add up to the payable total in box 91.
                      const std::pair<int, const char*> line[] = {{51, "ΦΠΑ"}, {52, "1000.00"}, {53, "  24.00"},
                                                                  {54, "    240.00"}, {56, "ΔΑΣ"}, {59, "     30.00"}};
                      for (const auto& [b, t] : line) BOS(BIS, GB, b, gr(t));
                      AYB.EIF[1] = 4;  // amounts as typed
                      AYB.EIF[2] = 4;
                      for (int b = 4; b < 51; ++b) enter();
                  },
                  [&] {
                      EXPECT_EQ(cursorBox(), "51");
                      // 240.00 + 30.00 gives "270.00" as soon as the cursor enters box 51.
                      EXPECT_EQ(box(91), "270.00") << "the payable total follows the lines on entering";
                      type("   ");
                      enter();
                  },
                  [&] {
                      // Blanking the tax type in box 51 clears its whole line, 51 to 55, and sets
                      // the line's kind in AYB.EIF[1] to zero. The second line keeps kind 4, so
                      // the total drops to 30.00.
                      for (int b = 51; b <= 55; ++b) EXPECT_EQ(box(b), "") << b;
                      EXPECT_EQ(AYB.EIF[1], 0);
                      EXPECT_EQ(AYB.EIF[2], 4);
                      EXPECT_EQ(box(91), "30.00");
                  }});
}

// ---- Item summary --------------------------------------------------------------------------------

TEST_F(Sheets, ItemSummaryAndASecondF8) {
    const std::pair<int, const char*> page[] = {{19, "ΚΟΛΛΑ:"}, {20, "12"}, {21, "ΧΙΛ/ΜΑ:"}, {22, "7"},
                                                {32, "1500"},    {36, "1400"}, {23, "DESC 1"}, {28, "DESC 6"},
                                                {29, "9403601000"}, {50, "  12345.60"}, {96, "EUR"}, {97, "1000"}};
    for (const auto& [b, t] : page) BOS(BIS, GB, b, gr(t));
    EKDO::XBOB("IMP");
    const std::string A = gr("ΚΟΛΛΑ: 12");
    // Box 129 carries the packages text on the left and the gross mass right-justified in the rest
    // of 40 characters.
    EXPECT_EQ(SOB(BIS, GB, 129).substr(0, 40), A + UMAS::RIJU(gr("ΧΜ: 1500"), 40 - int(A.size())));
    EXPECT_EQ(SOB(BIS, GB, 130).substr(0, 40), UMAS::RIJU(gr("ΧΚ: 1400"), 40)) << "switch 13 is 0";
    EXPECT_EQ(box(131), "DESC 1");
    EXPECT_EQ(box(136), "DESC 6") << "nothing of the form beyond the description box";
    EXPECT_EQ(box(137), gr("ΚΩΔ.TARIC: 9403601000"));
    // Box 138 is the currency of the first value row, a blank, and the first 16 characters of its
    // amount.
    EXPECT_EQ(SOB(BIS, GB, 138).substr(0, 20), SOB(BIS, GB, 96) + " " + SOB(BIS, GB, 97).substr(0, 16));
    EXPECT_EQ(box(139), "") << "an empty value row gives blanks";
    // An IMP gives the CIF value label; the EXP call below gives FOB, and MTF leaves box 142
    // empty.
    EXPECT_EQ(SOB(BIS, GB, 142).substr(0, 37), UMAS::RIJU(gr("ΑΞΙΑΣ CIF:  EUR   12345.60"), 37));

    // A second F8 keeps the value lines filled by the first; switch 13 adds the net-mass label.
    BOS(BIS, GB, 97, "2000");
    BOS(BIS, GB, 100, "USD");
    UMAS::PAREDE[13].TIMI = 1;
    EKDO::XBOB("EXP");
    // Box 97 now reads 2000, but box 138 keeps the 1000 the first F8 wrote.
    EXPECT_NE(SOB(BIS, GB, 138).find("1000"), std::string::npos);
    EXPECT_EQ(SOB(BIS, GB, 139).substr(0, 3), "USD") << "a blank line is filled";
    const std::string B = gr("ΧΙΛ/ΜΑ: 7");
    EXPECT_EQ(SOB(BIS, GB, 130).substr(0, 40), B + UMAS::RIJU(gr("ΧΚ: 1400"), 40 - int(B.size())));
    EXPECT_EQ(trim(SOB(BIS, GB, 142)), gr("ΑΞΙΑΣ FOB:  EUR   12345.60"));
    EKDO::XBOB("MTF");
    EXPECT_EQ(box(142), "");
}

TEST_F(Sheets, FieldModeF8AndCannedBlockBoxes) {
    item(2, 2);
    sheet("IMP", {[&] {
                      BOS(BIS, GB, 20, "5");
                      BOS(BIS, GB, 32, "100");
                      // F7 goes to the lower part, where the cursor stands on box 129.
                      key(SC::F7);
                  },
                  [&] {
                      EXPECT_EQ(cursorBox(), "129");
                      key(SC::F8);
                  },
                  [&] {
                      // F8 there writes the summary from the boxes just set, so box 132's 100
                      // shows as "ΧΜ: 100".
                      EXPECT_NE(SOB(BIS, GB, 129).find(gr("ΧΜ: 100")), std::string::npos);
                      key(SC::UP);  // stays on 129
                  },
                  [&] {
                      EXPECT_EQ(cursorBox(), "129");
                      con->ch(ESC);  // back to the main view, no question
                  },
                  [&] { EXPECT_EQ(cursorBox(), "4"); }});
    // Two leaves: the summary changed the item, so the closing Esc asked a question and 'N'
    // answered it.
    EXPECT_EQ(leaves, 2) << "the summary is a change of the item";
}

// ---- Printing ------------------------------------------------------------------------------------

class SheetPrint : public Sheets {
protected:
    // Every printing test sets USER_ID and starts on the plain printer settings. epson() switches
    // to the other settings.
    void SetUp() override {
        Sheets::SetUp();
        UMAS::USER_ID = "1";
        plain();
    }
    // Writes the plain settings to UMAS::PE_DIAS. These tests expect the printout in KART.TXT.
    void plain() { PRNS::writeParEkt(UMAS::PE_DIAS, PRNS::PAR_EKT{66, 0, 0, 8, 0}); }
    void epson() {
        PRNS::writeParEkt(UMAS::PE_DIAS, PRNS::PAR_EKT{66, 0, 0, 7, 1});
        // The script in the work folder copies KVX.TXT, in any letter case, to printed.out.
        // print() reads that file when it exists.
        TESTS::writeFile(work->file("prntxt.sh"), "cat [Kk][Vv][Xx].[Tt][Xx][Tt] > printed.out\n");
    }
    // The items of a declaration with main box 16 = 3 and box 18 = 7.
    void items(const std::vector<int>& which) {
        declaration("IMP", "123", 3);
        BOS(DIA, GV, 207, gr("ΘΕΣΣΑΛΟΝΙΚΗ 10/12/26"));
        // The boxes a loaded item takes from the main page: office, code and the dates.
        BOS(DIA, GV, 6, gr("ΘΕΣΣΑΛΟΝΙΚΗ"));
        BOS(DIA, GV, 7, "1101");
        BOS(DIA, GV, 8, "091226");
        BOS(DIA, GV, 9, "091226");
        BOS(DIA, GV, 101, gr("ΦΠΑ"));
        BOS(DIA, GV, 104, "    100.00");
        BOS(DIA, GV, 141, "    100.00");
        for (int j : which) {
            // Items 2 to 4 go on sheet 2 and items 5 onward on sheet 3, as the IMP ranges require.
            const int s = j <= 4 ? 2 : 3;
            MOT m;
            // Each item's first tax line is of kind 2, printed as a percentage, and its second of
            // kind 13, which is not.
            m.EIF[1] = 2;
            m.EIF[2] = 13;
            storeItem(s, j,
                      {{2, "03"}, {4, "IM"}, {8, "ΘΕΣΣΑΛΟΝΙΚΗ"}, {9, "1101"}, {11, "091226"}, {12, "091226"},
                       {13, "EL21"}, {14, "RECEIVER"}, {19, "ΚΟΛΛΑ:"}, {20, std::to_string(j)},
                       {23, "ITEM " + std::to_string(j)}, {29, "9403601000"}, {30, "DE"}, {32, "1500"},
                       {34, "4000"}, {42, "N935:INV 1"}, {50, "   1000.00"}, {51, "ΦΠΑ"}, {52, "   1000.00"},
                       {53, "  24.00"}, {54, "    240.00"}, {56, "ΔΑΣ"}, {57, "   1000.00"}, {58, "   5.00"},
                       {59, std::string("     ") + std::to_string(j) + "0.00"}, {91, "    300.00"},
                       {129, "LOWER 129"}, {137, "LOWER 137"}, {146, "LOWER 146"}, {156, "BLOCK2 156"},
                       {163, "BLOCK2 163"}, {164, "NOT PRINTED"}},
                      m);
        }
        // The page is emptied again so the editor opens with nothing loaded, and print() names the
        // item itself.
        for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
    }
    // Names sheet s on the page, prints with the key (Shift-F1 and the like) and answers yes.
    std::string print(int s, int j, uint8_t scan, const std::string& kind = "IMP", bool lower = false) {
        item(s, j);
        sheet(kind, {[&] {
            // For the lower part, F7 is pressed before the print key, and the Esc after the answer
            // brings the editor back to the main view.
            if (lower) key(SC::F7);
            key(scan);
            con->ch('N');
            if (lower) con->ch(ESC);
        }});
        // The Epson script's output is read when it exists, otherwise KART.TXT.
        return TESTS::readFile(work->file(TESTS::exists(work->file("printed.out")) ? "printed.out" : "KART.TXT"));
    }
    void golden(const std::string& name, const std::string& got) {
        const std::string file = std::string(KORVEX_SOURCE_DIR) + "/tests/golden/sheets/" + name;
        // With KORVEX_UPDATE_GOLDEN set, the golden file is rewritten from this output before the
        // comparison, so the comparison passes.
        if (getenv("KORVEX_UPDATE_GOLDEN")) TESTS::writeFile(file, got);
        EXPECT_EQ(got, TESTS::readFile(file)) << "golden file " << file;
    }
};

TEST_F(SheetPrint, MiddleSheet) {
    items({2, 3, 4, 5, 6, 7});
    const std::string out = print(2, 2, SC::SF1);
    golden("middle.prn", out);
    EXPECT_NE(out.find("1101"), std::string::npos);
    EXPECT_NE(out.find("09/12/26"), std::string::npos) << "the dates with their slashes";
    EXPECT_NE(out.find("ITEM 2"), std::string::npos);
    EXPECT_NE(out.find("ITEM 4"), std::string::npos);
    // Sheet 2 prints only its own items, 2 to 4.
    EXPECT_EQ(out.find("ITEM 5"), std::string::npos);
    EXPECT_NE(out.find("  24.00%"), std::string::npos) << "a percentage kind";
    EXPECT_EQ(out.find("   5.00%"), std::string::npos) << "kind 13 is not a percentage";
}

TEST_F(SheetPrint, LastSheetWithTotalsPerCode) {
    items({2, 3, 4, 5, 6, 7});
    const std::string out = print(3, 5, SC::SF1);
    golden("last.prn", out);
    // Per-code totals over the main page and items 2..7: ΦΠΑ 100 + 6 x 240, ΔΑΣ 20+30+...+70.
    EXPECT_NE(out.find(gr("ΦΠΑ") + "   1540.00"), std::string::npos);
    EXPECT_NE(out.find(gr("ΔΑΣ") + "    270.00"), std::string::npos);
    // The grand total is checked as printed.
    EXPECT_NE(out.find("   1900.00"), std::string::npos) << "the grand total";
    // The item on screen is reloaded from the store afterwards.
    EXPECT_EQ(box(23), "ITEM 5");
}

TEST_F(SheetPrint, MissingItemLeavesItsSpace) {
    items({5, 7});
    const std::string out = print(3, 5, SC::SF1);
    golden("missing.prn", out);
    // With item 6 absent, item 7 still prints.
    EXPECT_NE(out.find("ITEM 7"), std::string::npos);
}

TEST_F(SheetPrint, DoubleStrikeWithSwitch6) {
    epson();
    UMAS::PAREDE[6].TIMI = 2;
    items({2, 3, 4});
    const std::string out = print(2, 3, SC::SF1);
    golden("switch6.prn", out);
    // ESC G and ESC H are the Epson double-strike on and off codes. The first must come before the
    // item text and the last before the final form feed.
    EXPECT_NE(out.find("\x1B" "G"), std::string::npos);
    EXPECT_NE(out.find("\x1B" "H"), std::string::npos);
    EXPECT_LT(out.find("\x1B" "G"), out.find("ITEM 2"));
    EXPECT_LT(out.rfind("\x1B" "H"), out.rfind('\x0C'));
}

TEST_F(SheetPrint, T5VariantOfAnExport) {
    items({2, 3, 4});
    const std::string out = print(2, 2, SC::SF9, "EXP");
    golden("t5.prn", out);
    EXPECT_NE(out.find("  09/12/26"), std::string::npos) << "two blanks before the dates";
    // The first place the town and a blank appear is main box 207's text, so box 8's town is not
    // printed before it.
    EXPECT_EQ(out.find(gr("ΘΕΣΣΑΛΟΝΙΚΗ") + " "), out.find(gr("ΘΕΣΣΑΛΟΝΙΚΗ 10/12/26"))) << "box 8 is blanked";
    EXPECT_EQ(out.find("IM"), std::string::npos) << "box 4 is blanked";
    EXPECT_NE(out.find(gr("ΘΕΣΣΑΛΟΝΙΚΗ 10/12/26")), std::string::npos) << "main box 207";
    EXPECT_EQ(out.find("1000.00"), std::string::npos) << "no tax block, box 50 blank";
}

TEST_F(SheetPrint, T1AndT2LVariants) {
    items({2, 3, 4});
    std::string out = print(2, 2, SC::SF10, "EXP");
    EXPECT_EQ(out.find("09/12/26"), std::string::npos) << "T1 leaves the dates out";
    EXPECT_EQ(out.find(gr("ΘΕΣΣΑΛΟΝΙΚΗ")), std::string::npos) << "nor the office name";
    EXPECT_NE(out.find("1000.00"), std::string::npos) << "with its tax block";
    // KART.TXT is emptied before the second print.
    TESTS::writeFile(work->file("KART.TXT"), "");
    out = print(2, 2, SC::SF4, "EXP");
    // The T2L variant prints box 4's "IM" followed by T2L.
    EXPECT_NE(out.find("IM      T2L"), std::string::npos);
    EXPECT_EQ(out.find("09/12/26"), std::string::npos);
    EXPECT_NE(out.find("1101"), std::string::npos);
}

TEST_F(SheetPrint, ExciseLastSheet) {
    declaration("DFK", "123", 2);
    BOS(DIA, GV, 104, "    100.00");
    BOS(DIA, GV, 101, gr("ΕΦΚ"));
    BOS(DIA, GV, 141, "    100.00");
    MOT m;
    m.EIF[1] = 4;
    // The stored item carries an ΕΦΚ line of 50.00, which is added to main box 104's 100.00.
    storeItem(2, 2, {{23, "SPIRITS"}, {51, "ΕΦΚ"}, {54, "     50.00"}, {91, "     50.00"}}, m);
    for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
    const std::string out = print(2, 2, SC::SF1, "DFK");
    golden("excise.prn", out);
    EXPECT_NE(out.find("SPIRITS"), std::string::npos);
    // The per-code total adds the main page and the item: 100.00 + 50.00 gives "    150.00".
    EXPECT_NE(out.find(gr("ΕΦΚ") + "    150.00"), std::string::npos) << "the per-code total";
}

TEST_F(SheetPrint, LowerParts) {
    items({2, 4});
    const std::string out = print(2, 2, SC::SF1, "IMP", true);
    golden("lower.prn", out);
    EXPECT_NE(out.find("BLOCK2 156"), std::string::npos);
    EXPECT_NE(out.find("BLOCK2 163"), std::string::npos);
    // Boxes 156 and 163 of the lower part are printed, but box 164 is not.
    EXPECT_EQ(out.find("NOT PRINTED"), std::string::npos);
}

}  // namespace
