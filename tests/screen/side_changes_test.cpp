// What a clerk changes in a side editor whose data the declaration store keeps (the goods record
// of the page, or boxes the editor writes) is a change of the declaration like a typed box: on the
// main page and on a continuation-sheet item, Esc asks before leaving it unstored, F4 stores it,
// Esc then leaves at once, and the declaration opens with the change.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/ek0.h"
#include "declarations/ekdo.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "documents/ekextra.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/scr.h"

using namespace BOD;
using PLAT::gr;
namespace SC = PLAT::SC;

namespace {

constexpr uint8_t ENTER = 13, ESC = 27, TAB = 9;
const char* const QUESTION = "ΕΞΟΔΟΣ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ";  // the leaving question (UTF-8, as dump() gives it)
const std::string NUMBER = "200";

// The package rows 2 and 3 of the issue's goods record: "PK PALLETS 7" and nothing in row 3.
MOT withPackages() {
    MOT m;
    m.AP = "PK";
    m.AK = "PALLETS";
    m.KY = "7";
    return m;
}

class SideChanges : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        for (auto& p : UMAS::PAREDE) p.TIMI = 0;  // switch 13 at 0: Tab on box 92 opens the box-44 list
        UMAS::LOGOTYPO[7] = gr("ΘΕΣΣΑΛΟΝΙΚΗ");
        ASSERT_TRUE(SETFORM("IMP"));
    }
    void TearDown() override {
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }

    // Import declaration 200 of two forms and two items, box 2 "IM A", its goods record holding the
    // package row 2, stored with its item 2 of sheet 2 (holding the same package row).
    void storeDeclarationAndItem() {
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        BOS(DIA, GV, 1, NUMBER);
        BOS(DIA, GV, 2, "IM A");
        BOS(DIA, GV, 8, "101226");
        BOS(DIA, GV, 16, "02");
        BOS(DIA, GV, 18, "02");
        BOS(DIA, GV, 142, "    IMP");
        TM = UMAS::LEJU(NUMBER, 10);
        HM = "101226";
        PR = NO_CUSTOMER;
        AY = withPackages();
        BOO = false;
        CSM.clear();
        ASSERT_TRUE(EK0::KATD().stored);
        for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
        BOS(BIS, GB, 1, "02");
        BOS(BIS, GB, 3, "02");
        BOS(BIS, GB, 10, NUMBER);
        AYB = withPackages();
        BM = itemKey();
        BOB = false;
        ASSERT_TRUE(EKDO::KATB().stored);
    }
    static std::string itemKey() { return UMAS::LEJU(NUMBER + "0202", 14); }

    // The stored declaration and its item loaded afresh into the form.
    void reload() {
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        AY = MOT{};
        TM = UMAS::LEJU(NUMBER, 10);
        ASSERT_TRUE(EK0::CHO().found);
        ASSERT_TRUE(EK0::DISF_RUF(true));
        for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
        AYB = MOT{};
        BM = itemKey();
        ASSERT_TRUE(EKDO::CHOB().found);
        ASSERT_TRUE(EKDO::RUFB(23, false));
    }

    // Runs the declaration editor (from a template slot with ypod) with the scripted keys: at each wait with the keys used up the
    // next snap looks at the screen and may script more. When the snaps are used up the editor is
    // left with Esc and "Ν" (yes, when it asks); leftByRunner tells that it came to that.
    bool leftByRunner = false;
    int ypod = 0;  // the editor opened from a template slot
    void edit(std::vector<std::function<void()>> snaps) {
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
            EK0::DISF("", "IMP", ypod);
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

    // PgDn until the page row ROW shows, the view ending at row LAST at most; the view is then at
    // ll.
    void pageTo(int row, int last, int& ll) {
        ll = 23;
        while (row > ll && ll < last) {
            ll = std::min(ll + 23, last);
            con->key(SC::PGDN);
        }
    }
    bool asked() const { return con->dump().find(QUESTION) != std::string::npos; }

    // Runs an editor straight (not from the declaration editor): at each wait with the keys used up
    // the next snap types more; after the last, Esc until the editor returns.
    void runWriter(const std::function<void()>& fn, const std::vector<std::function<void(PLAT::HeadlessConsole&)>>& snaps) {
        size_t next = 0;
        int escapes = 0;
        con->onIdle = [&] {
            if (con->pending() > 0) return;
            if (next < snaps.size()) {
                snaps[next++](*con);
                if (con->pending() > 0) return;
            }
            if (++escapes > 30) return;
            con->ch(ESC);
        };
        try {
            fn();
        } catch (const PLAT::ScriptEnd&) {
            ADD_FAILURE() << "the editor did not return\n" << con->dump();
        }
        con->onIdle = nullptr;
        PLAT::Event ev;
        while (con->poll(ev)) {
        }
        EXPECT_EQ(next, snaps.size()) << "every snap ran";
        EXPECT_EQ(SCR::STACKPOINTER(), 0) << "the screen is restored";
    }
};

// One side editor reached from the page: the box it is opened from (0: a key that works on any
// box), the keys that open it, change one thing and leave it, and what the stored declaration
// reads back afterwards.
struct Change {
    const char* what;
    bool sheet;
    int box;
    std::function<void(PLAT::HeadlessConsole&)> keys;
    std::function<std::string()> readBack;
    std::string expected;
};

void typeIn(PLAT::HeadlessConsole& c, const std::string& s) { c.keys(s); }

// Box-40 references: the first cell of row 1, written back into the box as the list's text.
void box40Row1(PLAT::HeadlessConsole& c) {
    c.ch(TAB);
    typeIn(c, "X");
    c.ch(ENTER);
    c.ch(ESC);
}

// Box-44 documents: row 1's code and reference.
void box44Row1(PLAT::HeadlessConsole& c) {
    c.ch(TAB);
    typeIn(c, "N935");
    c.ch(ENTER);
    typeIn(c, "REF1");
    c.ch(ENTER);
    c.ch(ESC);
}

// The box-44 list as it opens: row 1's code and reference.
void box44Row1WithoutTab(PLAT::HeadlessConsole& c) {
    typeIn(c, "N935");
    c.ch(ENTER);
    typeIn(c, "REF1");
    c.ch(ENTER);
    c.ch(ESC);
}

// The tax bases as they open: line 1's code and description.
void taxBaseRow1(PLAT::HeadlessConsole& c) {
    c.ch(ENTER);  // the list's first line
    typeIn(c, "555");
    c.ch(ENTER);
    typeIn(c, "BASE");
    c.ch(ENTER);
    c.ch(ESC);  // Esc on the amount closes the list
}

// The wines as they open: line 1's code and quantity, the list closed (the notice that the
// quantity differs from the item's is left with Esc).
void wineRow1(PLAT::HeadlessConsole& c) {
    c.ch(ENTER);
    typeIn(c, "22042110");
    c.ch(ENTER);
    typeIn(c, "100");
    c.ch(ENTER);
    c.ch(ESC);
}

// The vehicles as they open: vehicle 1's kind, then the extra vehicle data left with Esc.
void vehicleRow1(PLAT::HeadlessConsole& c) {
    typeIn(c, "CAR");
    c.ch(ENTER);
    c.ch(ESC);
    c.ch(ESC);
}

// The box-40 grid as it opens: row 1's first cell.
void gridRow1(PLAT::HeadlessConsole& c) {
    typeIn(c, "X");
    c.ch(ENTER);
    c.ch(ESC);
}

// The containers as they open: one number, stored with F4.
void containerRow1(PLAT::HeadlessConsole& c) {
    typeIn(c, "CSQU305438");
    c.ch(ENTER);
    c.key(SC::F4);
    c.ch(ESC);
}

TEST_F(SideChanges, AChangeInASideEditorIsAskedAboutOnEscAndStoredByF4) {
    // Packages: kind, description and number of rows 1 to 3; row 2's kind is the fourth field.
    auto packagesRow2Kind = [](PLAT::HeadlessConsole& c) {
        c.key(SC::F10);
        for (int i = 0; i < 3; ++i) c.ch(ENTER);
        typeIn(c, "CT");
        c.ch(ENTER);  // (Esc in a field gives its text back as it was)
        c.ch(ESC);
    };
    // Vehicles: vehicle 1's type (the third field), copied into the goods record on closing; the
    // extra vehicle data that opens then is left with Esc.
    auto vehicle1Type = [](PLAT::HeadlessConsole& c) {
        c.key(SC::F9);
        c.ch(ENTER);
        c.ch(ENTER);
        typeIn(c, "TYPE9");
        c.ch(ENTER);
        c.ch(ESC);
        c.ch(ESC);
    };
    auto additionalValue = [](PLAT::HeadlessConsole& c) {
        c.key(SC::F10);
        typeIn(c, "125");
        c.ch(ENTER);
    };
    const Change cases[] = {
        {"main page: packages (F10 on box 68), row 2's kind", false, 68, packagesRow2Kind, [] { return AY.AP; }, "CT"},
        {"main page: vehicles (F9), vehicle 1's type", false, 0, vehicle1Type, [] { return AY.TY; }, "TYPE9"},
        {"main page: additional value (F10 on box 100)", false, 100, additionalValue, [] { return AY.DAJ; }, "125"},
        {"main page: box-40 references (Tab on box 88)", false, 88, box40Row1,
         [] { return SOB(DIA, GV, 88).substr(0, 2); }, "X-"},
        {"main page: box-44 documents (Tab on box 92)", false, 92, box44Row1,
         [] { return SOB(DIA, GV, 92).substr(0, 6); }, "N935:R"},
        {"sheet item: packages (F10 on box 19), row 2's kind", true, 19, packagesRow2Kind, [] { return AYB.AP; }, "CT"},
        {"sheet item: vehicles (F9), vehicle 1's type", true, 0, vehicle1Type, [] { return AYB.TY; }, "TYPE9"},
        {"sheet item: additional value (F10 on box 50)", true, 50, additionalValue, [] { return AYB.BA; }, "125"},
        {"sheet item: box-40 references (Tab on box 38)", true, 38, box40Row1,
         [] { return SOB(BIS, GB, 38).substr(0, 2); }, "X-"},
    };
    for (const Change& c : cases) {
        SCOPED_TRACE(c.what);
        storeDeclarationAndItem();
        reload();
        ASSERT_NE(c.readBack(), c.expected) << "the change is one";
        const std::string dism = TESTS::readFile(company(0) + "/DISM.DAT");
        const std::string bism = TESTS::readFile(company(0) + "/BISM.DAT");
        const GGV G = c.sheet ? GB : GV;
        int ll = 23;
        con->keys(NUMBER);
        con->ch(ENTER);
        bool stillAsked = false;
        std::vector<std::function<void()>> snaps = {
            [&] {
                // The declaration is loaded, the cursor on box 2; for a sheet item F6 opens the
                // sheet and sheet 2, item 2 is loaded.
                if (c.sheet) {
                    con->key(SC::F6);
                    for (const char* k : {"02", "", "02"}) {
                        con->keys(k);
                        con->ch(ENTER);
                    }
                }
                if (c.box) pageTo(G.ROW(c.box), c.sheet ? SHEET_UPPER_ROWS : FRONTLINES - 23, ll);
                if (con->pending() == 0) con->key(SC::PGUP);  // the first page already: a key all the same
            },
            [&] {
                if (c.box) {
                    ASSERT_EQ(LL, ll);
                    con->click(G.COL(c.box), G.ROW(c.box) + 23 - LL);
                }
                c.keys(*con);
                con->ch(ESC);  // leaving the page: asks
            },
            [&] {
                EXPECT_TRUE(asked()) << con->dump();
                con->ch('O');  // no: stay
            },
            [&] {
                EXPECT_FALSE(asked());
                con->key(SC::F4);
                con->ch(ESC);  // stored: leaves at once
            }};
        if (c.sheet)
            snaps.push_back([&] {
                // Back on the main page, which did not change: it is left at once too.
                stillAsked = asked();
                con->ch(ESC);
            });
        edit(snaps);
        EXPECT_FALSE(stillAsked) << "Esc after F4 asks nothing";
        EXPECT_FALSE(leftByRunner) << "Esc after F4 leaves at once";
        EXPECT_TRUE(TESTS::readFile(company(0) + (c.sheet ? "/BISM.DAT" : "/DISM.DAT")) != (c.sheet ? bism : dism))
            << "F4 wrote the store";
        reload();
        EXPECT_EQ(c.readBack(), c.expected) << "opened again";
    }
}

// The packages take their row 1 afresh from boxes 68 to 70 at every opening (on the sheet 19 to
// 21): opened and left, on the main page or on the item, they leave nothing to ask about.
TEST_F(SideChanges, PackagesOpenedAndLeftAskNothing) {
    for (const bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "sheet item" : "main page");
        storeDeclarationAndItem();
        BOS(DIA, GV, 68, "PK");
        BOS(DIA, GV, 70, "MARKS");
        CSM.clear();
        ASSERT_TRUE(EK0::KATD().stored);  // the boxes differ from the goods record's row 1
        const GGV G = sheet ? GB : GV;
        const int box = sheet ? 19 : 68;
        int ll = 23;
        con->keys(NUMBER);
        con->ch(ENTER);
        std::vector<std::function<void()>> snaps = {
            [&] {
                if (sheet) {
                    con->key(SC::F6);
                    for (const char* k : {"02", "", "02"}) {
                        con->keys(k);
                        con->ch(ENTER);
                    }
                }
                pageTo(G.ROW(box), sheet ? SHEET_UPPER_ROWS : FRONTLINES - 23, ll);
                if (con->pending() == 0) con->key(SC::PGUP);
            },
            [&] {
                con->click(G.COL(box), G.ROW(box) + 23 - LL);
                con->key(SC::F10);
                for (int i = 0; i < 3; ++i) con->ch(ENTER);  // through row 1
                con->ch(ESC);
                con->ch(ESC);  // leaving the page
            }};
        bool stillAsked = false;
        if (sheet)
            snaps.push_back([&] {
                stillAsked = asked();
                con->ch(ESC);
            });
        edit(snaps);
        EXPECT_FALSE(stillAsked);
        EXPECT_FALSE(leftByRunner) << "Esc asked";
    }
}

// ---- Where the side files go ----------------------------------------------------------------

// A side editor with a side file, on the main page or on item 02 (sheet 2): the box it is opened
// from (0: a key that works on any box), the keys that open it, change it and leave it, and the
// extension of its file under the declaration's number.
struct SideEditor {
    const char* what;
    bool sheet;
    int box;
    std::function<void(PLAT::HeadlessConsole&)> keys;
    const char* ext;
};

// What the clerk does after the change, and where the side file then stands: under the
// declaration's number 200, under the number it was given (renumbering, template copy).
enum class Act { F4, ESC_YES, RENUMBER, TEMPLATE, DELETE, DELETE_ITEM, OTHER };
struct Decision {
    const char* what;
    Act act;
    bool under200, underNew;
};

TEST_F(SideChanges, EverySideFileFollowsTheClerksDecision) {
    auto taxBase = [](PLAT::HeadlessConsole& c) {
        c.key(SC::F8);
        c.ch(ENTER);  // the bar's first line
        typeIn(c, "555");
        c.ch(ENTER);
        typeIn(c, "BASE");
        c.ch(ENTER);
        c.ch(ESC);  // Esc on the amount closes the list
    };
    auto vehicle = [](PLAT::HeadlessConsole& c) {
        c.key(SC::F9);
        typeIn(c, "CAR");
        c.ch(ENTER);
        c.ch(ESC);
        c.ch(ESC);  // the extra vehicle data
    };
    auto containers = [](PLAT::HeadlessConsole& c) {
        c.key(SC::F10);
        typeIn(c, "CSQU305438");
        c.ch(ENTER);
        c.key(SC::F4);
        c.ch(ESC);
    };
    const SideEditor editors[] = {
        {"main page: tax bases (F8 on box 72)", false, 72, taxBase, ".V1"},
        {"main page: vehicles (F9)", false, 0, vehicle, ".O1"},
        {"main page: box-40 references (Tab on box 88)", false, 88, box40Row1, ".L1"},
        {"main page: box-44 documents (Tab on box 92)", false, 92, box44Row1, ".T44"},
        {"main page: containers (F10 on box 72)", false, 72, containers, ".01"},
        {"item 02: tax bases (F8 on box 23)", true, 23, taxBase, ".V2"},
        {"item 02: vehicles (F9)", true, 0, vehicle, ".O2"},
        {"item 02: box-40 references (Tab on box 38)", true, 38, box40Row1, ".L2"},
        {"item 02: containers (F10 on box 23)", true, 23, containers, ".02"},
    };
    const Decision decisions[] = {
        {"stored (F4)", Act::F4, true, false},
        {"left unstored (Esc, yes)", Act::ESC_YES, false, false},
        {"renumbered", Act::RENUMBER, false, true},
        {"copied from the template", Act::TEMPLATE, false, true},
        {"declaration deleted (F5)", Act::DELETE, false, false},
        {"item deleted (F5 on the item)", Act::DELETE_ITEM, false, false},
        {"another number opened (box 1, no to renumbering)", Act::OTHER, false, false},
    };
    int target = 300;
    for (const SideEditor& ed : editors)
        for (const Decision& d : decisions) {
            if (d.act == Act::DELETE_ITEM && !ed.sheet) continue;
            SCOPED_TRACE(std::string(ed.what) + ", " + d.what);
            const std::string to = std::to_string(++target);
            const std::string dir = company(0) + "/";
            for (const std::string& n : {NUMBER, to}) ASSERT_FALSE(TESTS::exists(dir + n + ed.ext));
            storeDeclarationAndItem();
            reload();
            ypod = d.act == Act::TEMPLATE ? 1 : 0;
            const GGV G = ed.sheet ? GB : GV;
            int ll = 23;
            bool askedOnEsc = false;
            con->keys(NUMBER);
            con->ch(ENTER);
            std::vector<std::function<void()>> snaps = {
                [&] {
                    if (ed.sheet) {
                        con->key(SC::F6);
                        for (const char* k : {"02", "", "02"}) {
                            con->keys(k);
                            con->ch(ENTER);
                        }
                    }
                    if (ed.box) pageTo(G.ROW(ed.box), ed.sheet ? SHEET_UPPER_ROWS : FRONTLINES - 23, ll);
                    if (con->pending() == 0) con->key(SC::PGUP);
                },
                [&] {
                    if (ed.box) con->click(G.COL(ed.box), G.ROW(ed.box) + 23 - LL);
                    ed.keys(*con);
                    // The item's change is stored with the item before the declaration is acted on
                    // (deleting the item: it was stored).
                    if (ed.sheet && d.act != Act::ESC_YES) con->key(SC::F4);
                    if (ed.sheet && d.act == Act::DELETE_ITEM) {
                        con->key(SC::F5);
                        con->ch('N');
                    }
                    if (ed.sheet || d.act == Act::ESC_YES) con->ch(ESC);
                },
            };
            if (ed.sheet && d.act == Act::ESC_YES)
                snaps.push_back([&] {
                    askedOnEsc = asked();  // the item's side file alone is a change
                    con->ch('N');
                });
            switch (d.act) {
            case Act::F4:
                snaps.push_back([&] {
                    con->key(SC::F4);
                    con->ch(ESC);
                });
                break;
            case Act::ESC_YES:
                snaps.push_back([&] {
                    if (!ed.sheet) askedOnEsc = asked();
                    con->ch(ed.sheet ? ESC : 'N');
                });
                break;
            case Act::RENUMBER:
            case Act::TEMPLATE:
            case Act::OTHER:
                snaps.push_back([&] {
                    for (int i = 0; i < 4; ++i) con->key(SC::PGUP);
                });
                snaps.push_back([&] {
                    con->click(GV.COL(1), GV.ROW(1) + 23 - LL);
                    con->ch(25);  // Ctrl-Y: the box emptied
                    con->keys(to);
                    con->ch(ENTER);
                    // yes: the new number; no: the number typed is opened, this one left unstored
                    con->ch(d.act == Act::OTHER ? 'O' : 'N');
                });
                snaps.push_back([&] { con->ch(ESC); });
                break;
            case Act::DELETE:
                snaps.push_back([&] {
                    con->key(SC::F5);
                    con->ch('N');
                });
                snaps.push_back([&] { con->ch(ESC); });
                break;
            case Act::DELETE_ITEM: snaps.push_back([&] { con->ch(ESC); }); break;
            }
            edit(snaps);
            EXPECT_FALSE(leftByRunner) << "left as the clerk decided";
            if (d.act == Act::ESC_YES) {
                EXPECT_TRUE(askedOnEsc) << "Esc asks about the side file's change";
            }
            // An item stored with its side file in the template keeps it there, and the item's
            // store keeps it when the declaration is left for another number.
            const bool keptByItem = ed.sheet && (d.act == Act::TEMPLATE || d.act == Act::OTHER);
            EXPECT_EQ(TESTS::exists(dir + NUMBER + ed.ext), d.under200 || keptByItem) << NUMBER << ed.ext;
            EXPECT_EQ(TESTS::exists(dir + to + ed.ext), d.underNew) << to << ed.ext;
            EXPECT_FALSE(TESTS::exists(dir + NUMBER + ".OPN")) << "no snapshot is left";
            // The next case starts from no side file.
            for (const std::string& n : {NUMBER, to}) std::remove((dir + n + ed.ext).c_str());
        }
}

// The files of the company folder under a declaration number ("200.T44", "200.V2", ...) with their
// bytes; the snapshot of an open declaration and hidden temporaries are none of them.
std::map<std::string, std::string> sideFilesOf(const std::string& dir, const std::string& number) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() <= number.size() + 1 || name.compare(0, number.size() + 1, number + ".") != 0) continue;
        if (strcasecmp(name.c_str() + number.size(), ".OPN") == 0) continue;
        files[name.substr(number.size())] = TESTS::readFile(dir + name);
    }
    return files;
}

// One editor that writes a side file, run straight on the loaded declaration (and its item 02): the
// call, and the keys that fill something in and store it, a list of snaps as in edit().
struct Writer {
    const char* what;
    std::function<void()> run;
    std::vector<std::function<void(PLAT::HeadlessConsole&)>> snaps;
};

// Every side file the program makes under a stored declaration's number, whichever editor made it
// (the accompanying documents, the transport document and the TIR data among them), goes where the
// declaration goes: renumbered, all move; copied from the template, all are copied; deleted, all
// go. The names are those the editors wrote, not a list kept beside the code that moves them: a
// file an editor writes and the moves do not know stays behind under the old number.
TEST_F(SideChanges, EveryKindOfSideFileGoesWithTheDeclaration) {
    const std::string dir = company(0) + "/";
    auto type = [](const std::string& text) {
        return [text](PLAT::HeadlessConsole& c) { c.keys(text); };
    };
    auto keys = [](std::function<void(PLAT::HeadlessConsole&)> f) { return f; };
    // A document of the documents menu (its row typed), given a line of text where it starts and
    // stored with F4.
    auto document = [&](const char* what, const char* row) {
        return Writer{what, [] { EKDO::EKD("IMP", true); },
                      {type(row), keys([](PLAT::HeadlessConsole& c) {
                           c.keys("DOC");
                           c.key(SC::F4);
                       })}};
    };
    const Writer writers[] = {
        {"box-44 documents", [] { EKEXTRA::DIAM44(); }, {keys(box44Row1WithoutTab)}},
        {"transport document", [] { EKEXTRA::EGGMETAF(); },
         {keys([](PLAT::HeadlessConsole& c) {
             c.keys("N730");
             c.ch(ENTER);
             c.keys("CMR7");
             c.ch(ENTER);
         })}},
        {"TIR data", [] { EKEXTRA::STOIXIA_TIR(); },
         {keys([](PLAT::HeadlessConsole& c) {
             c.keys("TIR7");
             c.ch(ENTER);
             c.ch(ESC);
         })}},
        {"main page: tax bases", [] { EKEXTRA::GIVEVASIS(DIA, GV, 72); }, {keys(taxBaseRow1)}},
        {"main page: wines", [] { EKEXTRA::KRASIA(DIA, GV, 72); }, {keys(wineRow1)}},
        {"main page: vehicles", [] { EKEXTRA::AYT(DIA, GV, 72, 1, SOB(DIA, GV, 79), "IMP", AY); },
         {keys(vehicleRow1)}},
        {"main page: box-40 references",
         [] {
             std::string box = SOB(DIA, GV, 88);
             EKDO::DILOTIKO(1, box);
         },
         {keys(gridRow1)}},
        {"main page: containers", [] { EKEXTRA::CONTAINER_NUMS(false); }, {keys(containerRow1)}},
        {"item 02: tax bases", [] { EKEXTRA::GIVEVASIS(BIS, GB, 23); }, {keys(taxBaseRow1)}},
        {"item 02: wines", [] { EKEXTRA::KRASIA(BIS, GB, 23); }, {keys(wineRow1)}},
        {"item 02: vehicles", [] { EKEXTRA::AYT(BIS, GB, 23, 2, SOB(BIS, GB, 29), "IMP", AYB); }, {keys(vehicleRow1)}},
        {"item 02: box-40 references",
         [] {
             std::string box = SOB(BIS, GB, 38);
             EKDO::DILOTIKO(2, box);
         },
         {keys(gridRow1)}},
        {"item 02: containers", [] { EKEXTRA::CONTAINER_NUMS(true); }, {keys(containerRow1)}},
        document("zone document", "04"),
        document("EUR.1", "06"),
        document("CMR, layout A", "07"),
        document("CMR, layout B", "08"),
        document("manifest", "12"),
        document("DAO", "13"),
        document("invoice 1", "14"),
        document("invoice 2", "15"),
        document("BEYG", "16"),
        document("T5", "17"),
        document("TIR carnet", "18"),
        {"TIR application (F6 on the carnet)", [] { EKDO::EKD("IMP", true); },
         {type("18"), keys([](PLAT::HeadlessConsole& c) { c.key(SC::F6); }), keys([](PLAT::HeadlessConsole& c) {
              c.keys("APPLICATION");
              c.key(SC::F4);
          })}},
    };

    // What the editors write under 200, each on the stored declaration loaded as the editor loads it.
    storeDeclarationAndItem();
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        reload();
        const auto before = sideFilesOf(dir, NUMBER);
        runWriter(w.run, w.snaps);
        bool wrote = false;
        for (const auto& [ext, bytes] : sideFilesOf(dir, NUMBER)) {
            const auto was = before.find(ext);
            wrote = wrote || was == before.end() || was->second != bytes;
        }
        EXPECT_TRUE(wrote) << "the editor wrote a side file under " << NUMBER << "\n" << con->dump();
    }
    std::map<std::string, std::string> written = sideFilesOf(dir, NUMBER);
    for (const char* ext : {".T44", ".V2", ".O2", ".L2", ".02", ".cma", ".tir", ".ait"})
        EXPECT_TRUE(written.count(ext)) << "the editors wrote " << NUMBER << ext;
    // The names the moves know that no editor wrote here (a container file named from a box 3 of
    // one digit) go along too.
    for (const std::string& e : EKEXTRA::SIDEEXTS({1, 2})) written.emplace(e, "SIDE" + e);

    enum class Go { RENUMBER, TEMPLATE, DELETE };
    const struct {
        const char* what;
        Go act;
        bool under200, underNew;
    } cases[] = {
        {"renumbered", Go::RENUMBER, false, true},
        {"copied from the template", Go::TEMPLATE, true, true},
        {"deleted", Go::DELETE, false, false},
    };
    int target = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string to = std::to_string(++target);
        storeDeclarationAndItem();
        for (const auto& [ext, bytes] : written) TESTS::writeFile(dir + NUMBER + ext, bytes);
        ypod = c.act == Go::TEMPLATE ? 1 : 0;
        con->keys(NUMBER);
        con->ch(ENTER);
        if (c.act == Go::DELETE) {
            edit({[&] {
                con->key(SC::F5);
                con->ch('N');
            }});
        } else {
            edit({[&] {
                      con->click(GV.COL(1), GV.ROW(1) + 23 - LL);
                      con->ch(25);  // Ctrl-Y: the box emptied
                      con->keys(to);
                      con->ch(ENTER);
                      con->ch('N');  // yes: the new number
                  },
                  [&] { con->ch(ESC); }});
        }
        for (const auto& [ext, bytes] : written) {
            EXPECT_EQ(TESTS::exists(dir + NUMBER + ext), c.under200) << NUMBER << ext;
            EXPECT_EQ(TESTS::exists(dir + to + ext), c.underNew) << to << ext;
            if (c.underNew && TESTS::exists(dir + to + ext)) {
                EXPECT_EQ(TESTS::readFile(dir + to + ext), bytes) << to << ext;
            }
        }
        for (const std::string& n : {NUMBER, to})
            for (const auto& [ext, bytes] : sideFilesOf(dir, n)) std::remove((dir + n + ext).c_str());
        ypod = 0;
    }
}

// A number never stored, its boxes left as they opened, a side editor's change alone, F4: the
// declaration is stored with its side file (Esc then leaves at once), and the next opening of the
// number finds both, with nothing removed as a leftover and nothing to tell.
TEST_F(SideChanges, F4WithOnlyASideChangeOnANumberNeverStoredKeepsIt) {
    const std::string dir = company(0) + "/";
    auto taxBase = [](PLAT::HeadlessConsole& c) {
        c.key(SC::F8);
        c.ch(ENTER);  // the bar's first line
        typeIn(c, "555");
        c.ch(ENTER);
        typeIn(c, "BASE");
        c.ch(ENTER);
        c.ch(ESC);  // Esc on the amount closes the list
    };
    auto vehicle = [](PLAT::HeadlessConsole& c) {
        c.key(SC::F9);
        typeIn(c, "CAR");
        c.ch(ENTER);
        c.ch(ESC);
        c.ch(ESC);  // the extra vehicle data
    };
    const struct {
        const char* what;
        int box;
        std::function<void(PLAT::HeadlessConsole&)> keys;
        const char* ext;
    } editors[] = {
        {"tax bases (F8 on box 72)", 72, taxBase, ".V1"},
        {"vehicles (F9)", 0, vehicle, ".O1"},
        {"box-44 documents (Tab on box 92)", 92, box44Row1, ".T44"},
    };
    int number = 2000;
    for (const auto& ed : editors) {
        SCOPED_TRACE(ed.what);
        const std::string n = std::to_string(++number);
        TM = UMAS::LEJU(n, 10);
        ASSERT_FALSE(EK0::CHO().found);
        ASSERT_TRUE(sideFilesOf(dir, n).empty());
        int ll = 23;
        con->keys(n);
        con->ch(ENTER);
        edit({[&] {
                  if (ed.box) pageTo(GV.ROW(ed.box), FRONTLINES - 23, ll);
                  if (con->pending() == 0) con->key(SC::PGUP);
              },
              [&] {
                  if (ed.box) con->click(GV.COL(ed.box), GV.ROW(ed.box) + 23 - LL);
                  ed.keys(*con);
                  con->key(SC::F4);
              },
              [&] { con->ch(ESC); }});
        EXPECT_FALSE(leftByRunner) << "F4 stored the side change: Esc leaves at once";
        const auto written = sideFilesOf(dir, n);
        ASSERT_EQ(written.count(ed.ext), 1u) << "the editor wrote " << n << ed.ext;
        EXPECT_FALSE(TESTS::exists(dir + n + ".OPN")) << "no snapshot is left";
        TM = UMAS::LEJU(n, 10);
        EXPECT_TRUE(EK0::CHO().found) << "the declaration is stored with its side file";

        // Opened again (another workstation's listing of the folder as fresh as can be): the side
        // file stands, the form opens unchanged, nothing to tell.
        PLAT::readFolderOnce(UMAS::PATH);
        bool toldOnOpening = true;
        con->keys(n);
        con->ch(ENTER);
        edit({[&] {
            toldOnOpening = con->dump().find("ΑΡΧΕΙΟ") != std::string::npos;
            con->ch(ESC);
        }});
        EXPECT_FALSE(toldOnOpening) << con->dump();
        EXPECT_FALSE(leftByRunner) << "nothing to ask about";
        EXPECT_EQ(sideFilesOf(dir, n), written) << "the side data stay";
    }
}

// A continuation item stored under a number no declaration holds (stored from its sheet, the
// declaration left unstored) keeps its side files when the number is opened again: only the
// leftovers of nothing stored go, without a word. Where the items' index cannot be read soundly
// nothing goes, and the index is named to the clerk.
TEST_F(SideChanges, AnItemStoredUnderANumberNeverStoredKeepsItsSideFiles) {
    const std::string dir = company(0) + "/";
    const std::vector<std::string> itemExts = {".V2", ".K2", ".O2", ".L2", ".02"};
    const std::vector<std::string> leftExts = {".T44", ".TIT", ".V1", ".01", ".V3", ".O12"};
    const struct {
        const char* what;
        bool item;     // item 2 of sheet 2 stored under the number
        bool damaged;  // the items' list of the number broken
    } cases[] = {
        {"an item stored", true, false},
        {"nothing stored", false, false},
        {"an item stored, the items' index damaged", true, true},
    };
    int number = 2100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string n = std::to_string(++number);
        const std::string key = UMAS::LEJU(n + "0202", 14);
        TM = UMAS::LEJU(n, 10);
        ASSERT_FALSE(EK0::CHO().found);
        if (c.item) {
            for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
            BOS(BIS, GB, 1, "02");
            BOS(BIS, GB, 3, "02");
            BOS(BIS, GB, 10, n);
            BM = key;
            BOB = false;
            ASSERT_TRUE(EKDO::KATB().stored);
        }
        for (const std::string& e : itemExts) TESTS::writeFile(dir + n + e, "ITEM" + e);
        for (const std::string& e : leftExts) TESTS::writeFile(dir + n + e, "LEFT");
        const std::string sound = TESTS::readFile(dir + "BISI.DAT");
        if (c.damaged) {
            // The head of the number's list leads past the end of the index.
            std::string img = sound;
            auto* head = reinterpret_cast<uint8_t*>(img.data()) +
                         int64_t(STORE::partitionOf(n) - 1) * STORE::SHEET.stride * STORE::SHEET.recSize;
            STORE::Head h = STORE::decodeHead(STORE::SHEET, head);
            h.FA = 65535;
            STORE::encodeHead(STORE::SHEET, h, head);
            TESTS::writeFile(dir + "BISI.DAT", img);
        }
        PLAT::readFolderOnce(UMAS::PATH);
        std::string screen;
        con->keys(n);
        con->ch(ENTER);
        edit({[&] {
            screen = con->dump();
            if (c.damaged) con->ch(ESC);  // the notice
            con->ch(ESC);
        }});
        EXPECT_FALSE(leftByRunner) << "nothing to ask about";
        if (c.damaged) {
            EXPECT_NE(screen.find("BISI.DAT"), std::string::npos) << screen;
            TESTS::writeFile(dir + "BISI.DAT", sound);
        } else {
            EXPECT_EQ(screen.find("ΑΡΧΕΙΟ"), std::string::npos) << screen;
        }
        const bool itemKept = c.item, leftKept = c.damaged;
        for (const std::string& e : itemExts) {
            EXPECT_EQ(TESTS::exists(dir + n + e), itemKept) << n << e;
            if (itemKept && TESTS::exists(dir + n + e)) {
                EXPECT_EQ(TESTS::readFile(dir + n + e), "ITEM" + e) << n << e;
            }
        }
        for (const std::string& e : leftExts) EXPECT_EQ(TESTS::exists(dir + n + e), leftKept) << n << e;
        if (c.item) {
            BM = key;
            EXPECT_TRUE(EKDO::CHOB().found) << "the item stays stored";
        }
        TM = UMAS::LEJU(n, 10);
        EXPECT_FALSE(EK0::CHO().found) << "leaving stored nothing";
    }
}

// A number no declaration holds opens with no side file, whatever was left under it; a stored
// declaration whose workstation stopped with side files written opens with them put back.
TEST_F(SideChanges, LeftoversAreNotInheritedAndAStoppedSessionIsPutBack) {
    const std::string dir = company(0) + "/";
    for (const char* e : {".V1", ".TIT", ".EGR", ".K7", ".O12", ".T44"}) TESTS::writeFile(dir + "502" + e, "LEFT");
    // Left before the company was chosen, whose listing of the folder the clean-up looks in.
    PLAT::readFolderOnce(UMAS::PATH);
    con->keys("502");
    con->ch(ENTER);
    edit({[&] { con->ch(ESC); }});
    EXPECT_FALSE(leftByRunner) << "nothing to ask about";
    for (const char* e : {".V1", ".TIT", ".EGR", ".K7", ".O12", ".T44"}) EXPECT_FALSE(TESTS::exists(dir + "502" + e)) << e;

    storeDeclarationAndItem();
    TESTS::writeFile(dir + NUMBER + ".T44", "STORED");
    // A session that wrote the box-44 list and a tax base, then stopped.
    EKEXTRA::KEEPING().begin(NUMBER, EK0::STOREDSTATE(NUMBER));
    EKEXTRA::WRITET44(UMAS::PATH + NUMBER + ".T44", EKEXTRA::THESI44{});
    EKEXTRA::VASTABLE t;
    t.L[0].VASCODE = "555";
    EKEXTRA::WRITEVAS(UMAS::PATH + NUMBER + ".V1", t);
    EKEXTRA::KEEPING().begin("", "");
    ASSERT_TRUE(TESTS::exists(dir + NUMBER + ".OPN"));
    con->keys(NUMBER);
    con->ch(ENTER);
    edit({[&] {
        EXPECT_EQ(TESTS::readFile(dir + NUMBER + ".T44"), "STORED") << "put back when the number was claimed";
        EXPECT_FALSE(TESTS::exists(dir + NUMBER + ".V1"));
        con->ch(ESC);
    }});
    EXPECT_FALSE(TESTS::exists(dir + NUMBER + ".OPN"));
}

}  // namespace
