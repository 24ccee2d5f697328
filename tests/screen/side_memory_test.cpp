// The side data the editors keep in memory (the transit carrier, the guarantees, the extra vehicle
// data, the additional codes of an item) belong to the declaration in the editor: typed on one,
// they are there again when their editor opens again on it, and neither the next stored
// declaration opened nor a new one offers them on its screens or sends them in the input file of
// the customs client.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/ek0.h"
#include "declarations/store_form.h"
#include "documents/ekextra.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "screen/scr.h"
#include "shell/install.h"

using namespace BOD;
using PLAT::gr;
namespace SC = PLAT::SC;
namespace fs = std::filesystem;

namespace {

constexpr uint8_t ENTER = 13, ESC = 27;
const std::string TYPED = "NINEHUNDRED", REF = "77";

class SideMemory : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        for (auto& p : UMAS::PAREDE) p.TIMI = 0;
        UMAS::HLEK4 = false;
        UMAS::AFM_EKTEL = "099999999";
        INSTALL::makeExportCounter(work->file("DATABASE"));
        // The field tables of the sends: the segments of the side data under test, nothing else.
        auto table = [&](const std::string& name, const std::vector<std::string>& rows) {
            std::vector<std::string> lines = {"1|1001|ΕΠΙΚΕΦΑΛΙΔΑ|R|6||"};
            lines.insert(lines.end(), rows.begin(), rows.end());
            lines.push_back("200|1099|ΤΕΛΟΣ|R|6||");
            TESTS::writeFile(company(0) + "/" + name, INSTALL::fieldTableImage(lines));
        };
        table("NPARDISK.dat", {"42|3180|ΕΓΓΥΗΣΕΙΣ||||", "101|1031|ΕΙΔΟΣ|R|6||", "102|78|ΑΥΞΩΝ ΑΡΙΘΜΟΣ|R|..3|N|",
                               "115|3120|ΟΧΗΜΑΤΑ||||"});
        table("NPART1.dat", {"40|1080|ΜΕΤΑΦΟΡΕΑΣ||||"});
        // Box 84 "GR" opens the guarantees before the send Alt-F2.
        TESTS::writeFile(work->file("Kath_Egg.txt"), "GR\r\n");
    }
    void TearDown() override {
        con->onIdle = nullptr;
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }

    // A declaration of the kind stored under the number, with what a send needs: the reference
    // (box 20), box 84 and one vehicle of item 1.
    void store(const std::string& kind, const std::string& number) {
        ASSERT_TRUE(SETFORM(kind));
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        BOS(DIA, GV, 1, number);
        BOS(DIA, GV, 2, kind == "MTF" ? "T1" : "IM A");
        BOS(DIA, GV, 8, "101226");
        BOS(DIA, GV, 16, "01");
        BOS(DIA, GV, 18, "01");
        BOS(DIA, GV, 20, REF);
        BOS(DIA, GV, 78, "01");
        BOS(DIA, GV, 84, "GR");
        BOS(DIA, GV, 142, "    " + kind);
        TM = UMAS::LEJU(number, 10);
        HM = "101226";
        PR = NO_CUSTOMER;
        AY = MOT{};
        BOO = false;
        CSM.clear();
        ASSERT_TRUE(EK0::KATD().stored);
        EKEXTRA::PINAYT cars;
        cars.V[0].ON = "1";
        cars.V[0].AP = "VIN" + number;
        EKEXTRA::WRITECARS(EKEXTRA::ITEMNAME(number, ".O", "1"), cars);
    }

    // Runs the declaration editor of the kind: the number typed in box 1 and confirmed, then the
    // snaps, one at each wait with the keys used up (a snap looks at the screen and scripts more
    // keys). After the snaps the editor is left: Esc, and "N" (yes) where something asks, as often as
    // it takes.
    void edit(const std::string& kind, const std::string& number, const std::vector<std::function<void()>>& snaps) {
        con->keys(number);
        con->ch(ENTER);
        size_t next = 0;
        int leaving = 0;
        con->onIdle = [&] {
            if (con->pending() > 0) return;
            if (next < snaps.size()) {
                snaps[next++]();
                if (con->pending() > 0) return;
            }
            if (leaving++ < 8) {
                con->ch(ESC);
                con->ch('N');
            }
        };
        try {
            EK0::DISF("", kind, 0);
        } catch (const PLAT::ScriptEnd&) {
            ADD_FAILURE() << "the editor did not return";
        }
        con->onIdle = nullptr;
        PLAT::Event ev;
        while (con->poll(ev)) {
        }
        EXPECT_EQ(next, snaps.size()) << "every snap ran";
        EXPECT_EQ(SCR::STACKPOINTER(), 0) << "the screen is restored";
    }
    bool onScreen(const std::string& text) const { return con->dump().find(text) != std::string::npos; }
    // The input file of the customs client that the last send wrote; "" when it wrote none.
    std::string sent() const { return TESTS::readFile(work->file("inp" + REF.substr(REF.size() - 1) + ".txt")); }
    std::string errors() const { return PLAT::cp737ToUtf8(TESTS::readFile(work->file("ERROR.TXT"))); }
    // Clicks box b of the main page, paging down to it first; the next snap finds it in view.
    void toBox(int b, std::vector<std::function<void()>>& snaps) {
        snaps.push_back([this, b] {
            for (int ll = 23; GV.ROW(b) > ll && ll < FRONTLINES; ll += 23) con->key(SC::PGDN);
            if (con->pending() == 0) con->key(SC::PGUP);
        });
        snaps.push_back([this, b] { con->click(GV.COL(b), GV.ROW(b) + 23 - LL); });
    }
};

// One editor kept in memory: the kind of declaration it serves, the keys that open it from the
// page (the box to stand on first, 0 for any), the keys that type TYPED into it and leave it and
// what follows it up to the send's question (the same untyped); whether the key that opens it is a
// send's (which asks next), and whether a send reads it.
struct Kept {
    const char* what;
    std::string kind;
    int box;
    std::function<void(PLAT::HeadlessConsole&)> open;
    std::function<void(PLAT::HeadlessConsole&)> typeAndLeave;
    std::function<void(PLAT::HeadlessConsole&)> leaveUntyped;
    bool viaSend, sent;
    bool throughVehicles = false;  // the vehicles open first: Esc takes to it
};

}  // namespace

TEST_F(SideMemory, TheNextDeclarationNeitherOffersNorSendsWhatTheLastOneTyped) {
    auto esc = [](PLAT::HeadlessConsole& c) { c.ch(ESC); };
    const Kept cases[] = {
        // Alt-F1 of a transit declaration: the carrier, then the packages, then the send.
        {"carrier", "MTF", 0, [](PLAT::HeadlessConsole& c) { c.key(SC::AF1, PLAT::MOD_ALT); },
         [](PLAT::HeadlessConsole& c) {
             c.keys(TYPED);
             c.ch(ENTER);  // (Esc in a field gives its text back as it was)
             c.ch(ESC);    // the carrier
             c.ch(ESC);    // the packages
         },
         [](PLAT::HeadlessConsole& c) {
             c.ch(ESC);
             c.ch(ESC);
         },
         true, true},
        // Alt-F2 with box 84 in "Kath_Egg.txt": the guarantees, then the send.
        {"guarantees", "IMP", 0, [](PLAT::HeadlessConsole& c) { c.key(SC::AF2, PLAT::MOD_ALT); },
         [](PLAT::HeadlessConsole& c) {
             c.keys(TYPED);
             c.ch(ENTER);
             c.keys("150");
             c.ch(ENTER);
             c.ch(ESC);
         },
         esc, true, true},
        // F9: the vehicles, and on closing them the extra vehicle data; Alt-F2 sends.
        {"extra vehicle data", "IMP", 0, [](PLAT::HeadlessConsole& c) { c.key(SC::F9); },
         [](PLAT::HeadlessConsole& c) {
             c.ch(ESC);  // the vehicles
             for (int i = 0; i < 3; ++i) c.ch(ENTER);
             c.keys(TYPED);  // the fourth field
             c.ch(ENTER);
             c.ch(ESC);
         },
         esc, false, true, true},
        // F10 on box 79: the additional codes; no send reads them.
        {"additional codes", "IMP", 79, [](PLAT::HeadlessConsole& c) { c.key(SC::F10); },
         [](PLAT::HeadlessConsole& c) {
             c.ch(ENTER);  // row 1 of the bar: its code
             c.keys("AB1234");
             c.ch(ENTER);
             c.keys("5");
             c.ch(ENTER);
             c.ch(ESC);
         },
         esc, false, false},
    };
    for (const Kept& k : cases) {
        SCOPED_TRACE(k.what);
        UMAS::clearSideData();
        store(k.kind, "900");
        store(k.kind, "901");
        const std::string typed = k.box == 79 ? "AB1234" : TYPED;
        // Typed on 900; opened again on it, its editor shows it.
        std::vector<std::function<void()>> snaps;
        if (k.box) toBox(k.box, snaps);
        snaps.push_back([&] { k.open(*con); });
        snaps.push_back([&] { k.typeAndLeave(*con); });
        if (k.viaSend) snaps.push_back([&] { con->ch('O'); });  // no send
        if (k.box) toBox(k.box, snaps);
        snaps.push_back([&] { k.open(*con); });
        if (k.throughVehicles) snaps.push_back([&] { con->ch(ESC); });
        bool shown = false;
        snaps.push_back([&] {
            shown = onScreen(typed);
            EXPECT_TRUE(shown) << "900 again:\n" << con->dump();
            k.leaveUntyped(*con);
        });
        if (k.viaSend) snaps.push_back([&] { con->ch('O'); });
        edit(k.kind, "900", snaps);
        if (!shown) continue;

        // Then the stored 901, and a new 902 given the reference and box 84.
        for (const std::string next : {"901", "902"}) {
            SCOPED_TRACE(next);
            fs::remove(work->file("inp" + REF.substr(REF.size() - 1) + ".txt"));
            snaps.clear();
            if (next == "902")
                for (const auto& [b, text] : std::vector<std::pair<int, std::string>>{{20, REF}, {84, "GR"}}) {
                    toBox(b, snaps);
                    snaps.push_back([this, text] {
                        con->keys(text);
                        con->ch(ENTER);
                    });
                }
            if (k.box) toBox(k.box, snaps);
            snaps.push_back([&] { k.open(*con); });
            if (k.throughVehicles) snaps.push_back([&] { con->ch(ESC); });
            snaps.push_back([&] {
                EXPECT_FALSE(onScreen(typed)) << con->dump();
                k.leaveUntyped(*con);
            });
            if (k.sent && !k.viaSend) {
                // The send Alt-F2, which opens the guarantees first.
                snaps.push_back([&] { con->key(SC::AF2, PLAT::MOD_ALT); });
                snaps.push_back([&] { con->ch(ESC); });
            }
            if (k.sent) snaps.push_back([&] { con->keys(gr("Ν")); });
            edit(k.kind, next, snaps);
            if (!k.sent) continue;
            EXPECT_EQ(errors(), "");
            const std::string file = sent();
            EXPECT_NE(file, "") << "the send wrote its file";
            EXPECT_EQ(file.find(TYPED), std::string::npos) << file;
        }
    }
}
