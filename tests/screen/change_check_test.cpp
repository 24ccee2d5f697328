// The change check of the declaration editors (asked on Esc, and what F4 writes) against the store:
// every field a store keeps, changed alone on a loaded declaration or item, is a change, stored by
// F4 and read back; a field the store does not keep is none.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/ek0.h"
#include "declarations/ekdo.h"
#include "declarations/store_form.h"
#include "helpers/fixture.h"
#include "platform/codepage.h"

using namespace BOD;

namespace {

const std::string NUMBER = "300";

class ChangeCheck : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        ASSERT_TRUE(SETFORM("IMP"));
    }

    static MOT goods() {
        MOT m;
        for (std::string* s : MOTTEXTS(m)) *s = "A";
        for (std::string* s : MOTTAIL(m)) *s = "A";
        for (int i = 1; i <= 8; ++i) m.EIF[size_t(i)] = 1;
        return m;
    }
    static std::string itemKey() { return UMAS::LEJU(NUMBER + "0202", 14); }

    // Declaration 300 and its item 2 of sheet 2 stored, each with every field of its goods record
    // filled, then loaded afresh as the editors load them.
    void storeAndLoad() {
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        using Boxes = std::vector<std::pair<int, std::string>>;
        for (const auto& [b, text] : Boxes{{1, NUMBER}, {2, "IM A"}, {8, "101226"}, {16, "02"}}) BOS(DIA, GV, b, text);
        std::tie(TM, HM, PR, AY, BOO) = std::tuple(UMAS::LEJU(NUMBER, 10), "101226", NO_CUSTOMER, goods(), false);
        CSM.clear();
        ASSERT_TRUE(EK0::KATD().stored);
        for (int b = 1; b <= SHEET_BOXES; ++b) BOS(BIS, GB, b, "");
        for (const auto& [b, text] : Boxes{{1, "02"}, {3, "02"}, {10, NUMBER}}) BOS(BIS, GB, b, text);
        std::tie(BM, AYB, BOB) = std::tuple(itemKey(), goods(), false);
        ASSERT_TRUE(EKDO::KATB().stored);
        load();
        CSM = CSUMAIN();
        BSM = CSUSHEET();
    }
    void load() {
        AY = MOT{};
        ASSERT_TRUE(EK0::CHO().found);
        ASSERT_TRUE(EK0::DISF_RUF(true));
        AYB = MOT{};
        BM = itemKey();
        ASSERT_TRUE(EKDO::CHOB().found);
        ASSERT_TRUE(EKDO::RUFB(23, false));
    }
};

// One field of the goods record: its name, how it is changed and read, and whether the sheet store
// keeps it (the main page's keeps every field).
struct Field {
    std::string name;
    std::function<void(MOT&)> change;
    std::function<std::string(MOT&)> read;
    bool onSheet;
};

std::vector<Field> goodsFields() {
    static const char* const TEXTS[] = {"ON", "ER", "TY", "AP", "AK", "KY", "ET", "BA", "KA", "KT"};
    static const char* const TAIL[] = {"DAJ", "P1", "P2", "EPET", "NM", "ISO", "MON"};
    std::vector<Field> f;
    for (size_t k = 0; k < 10; ++k)
        f.push_back({TEXTS[k], [k](MOT& m) { *MOTTEXTS(m)[k] = "Z"; }, [k](MOT& m) { return *MOTTEXTS(m)[k]; }, true});
    for (size_t i = 1; i <= 8; ++i)
        f.push_back({"EIF[" + std::to_string(i) + "]", [i](MOT& m) { m.EIF[i] = 4; },
                     [i](MOT& m) { return std::to_string(m.EIF[i]); }, true});
    for (size_t k = 0; k < 7; ++k)
        f.push_back({TAIL[k], [k](MOT& m) { *MOTTAIL(m)[k] = "Z"; }, [k](MOT& m) { return *MOTTAIL(m)[k]; }, false});
    return f;
}

}  // namespace

TEST_F(ChangeCheck, EveryFieldOfTheGoodsRecordTheStoreKeepsIsAChange) {
    for (const Field& f : goodsFields()) {
        for (const bool sheet : {false, true}) {
            SCOPED_TRACE(f.name + (sheet ? " of the sheet item" : " of the main page"));
            storeAndLoad();
            ASSERT_FALSE(ALLAMAIN());
            ASSERT_FALSE(ALLASHEET());
            MOT& m = sheet ? AYB : AY;
            f.change(m);
            const std::string changed = f.read(m);
            const bool kept = !sheet || f.onSheet;
            EXPECT_EQ(sheet ? ALLASHEET() : ALLAMAIN(), kept);
            EXPECT_FALSE(sheet ? ALLAMAIN() : ALLASHEET()) << "the other page did not change";
            if (!kept) continue;
            if (sheet)
                ASSERT_TRUE(EKDO::KATB().stored);
            else
                ASSERT_TRUE(EK0::KATD().stored);
            EXPECT_FALSE(sheet ? ALLASHEET() : ALLAMAIN()) << "stored: no change left";
            load();
            EXPECT_EQ(f.read(m), changed) << "the store keeps it";
        }
    }
}

// The customer and the boxes, on the main page, are changes as well; the sheet's boxes too.
TEST_F(ChangeCheck, TheCustomerAndTheBoxesAreChanges) {
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"the customer", [] { PR = 7; }},
        {"a text box (2)", [] { BOS(DIA, GV, 2, "IM B"); }},
        {"a number box (16), its number written otherwise",
         [] {
             std::string s = SOB(DIA, GV, 16);  // "02" or " 2": one more or one less leading zero
             s[0] = s[0] == '0' ? ' ' : '0';
             BOS(DIA, GV, 16, s);
         }},
        {"a sheet box (23)", [] { BOS(BIS, GB, 23, "GOODS"); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        storeAndLoad();
        change();
        EXPECT_TRUE(what.find("sheet") != std::string::npos ? ALLASHEET() : ALLAMAIN());
    }
}
