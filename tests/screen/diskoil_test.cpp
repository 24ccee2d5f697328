// The excise export of spirits and wines: its field codes (a table of cases worked by hand, with
// their error lines byte for byte), its tax segments and wine lines, the declarant's standing, and
// whole runs on the headless console (names, reference, folder, count line, the stand-in client,
// golden files of a declaration of three items over two sheets).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "common/umas.h"
#include "declarations/bod.h"
#include "declarations/store_form.h"
#include "documents/ekextra.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/goodscode_cases.h"
#include "shell/install.h"
#include "submission/disket.h"
#include "submission/disket_counter.h"
#include "submission/diskoil.h"

using PLAT::gr;
namespace fs = std::filesystem;

namespace {

// One typed box: a main-page box number and its UTF-8 text, which box() converts with gr before
// storing.
struct Box {
    int n;
    const char* text;  // UTF-8
};

// One hand-worked row of the table: code KV walked over the given boxes, with the value and error
// lines it must produce. The trailing fields default to the excise export, standing 0, no TIMES
// and mode 1, so most entries give only four fields.
struct Case {
    int KV;
    std::vector<Box> boxes;
    const char* value;   // what the row wrote (UTF-8), without its "~"
    const char* errors;  // the error lines, each ended by "\n" (UTF-8)
    // The defaults are positional, so a case that sets TIMES must also spell out EXT and IDIOS, as
    // the code-999 row does with "DFK", 0, "LIT".
    const char* EXT = "DFK";
    uint8_t IDIOS = 0;
    const char* TIMES = "";
    uint8_t EDE = 1;
};

// Fixture shared by every test here. It installs one company, fixes the clock and sets the globals
// some codes read back, then clears the DFK form. The fixed time is what code 997 writes as
// "0905", LOGOTYPO[9] is what code 995 writes, and AFM_EKTEL is the number box 34 is matched
// against in the standing test.
class Oil : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 9, 5, 0, 0});
        UMAS::HLEK4 = false;
        UMAS::AFM_EKTEL = "099999999";
        UMAS::LOGOTYPO[9] = gr("ΑΦΟΙ ΠΑΠΑΔΟΠΟΥΛΟΙ");
        // clear() runs after the globals are set, so every test starts from the same box 1 and TM.
        clear();
    }
    void TearDown() override {
        // The idle callback is dropped before the base teardown, because the lambdas the tests
        // install capture their locals by reference.
        con->onIdle = nullptr;
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }
    // Selects the DFK form and fails the test if it is missing. It then blanks every main-page box
    // and resets AY. Box 1 and TM are both derived from "123", the same prefix the item files
    // (ITEMNAME) and the sheet keys (BM) use.
    void clear() {
        ASSERT_TRUE(BOD::SETFORM("DFK"));
        for (int b = 1; b <= BOD::BOXES; ++b) BOD::BOS(BOD::DIA, BOD::GV, b, "");
        BOD::AY = BOD::MOT{};
        box(1, "123");
        BOD::TM = UMAS::LEJU("123", 10);
    }
    void box(int n, const std::string& utf8) { BOD::BOS(BOD::DIA, BOD::GV, n, gr(utf8.c_str())); }
    // Path of file f inside the first installed company's folder.
    std::string co(const std::string& f) const { return company(0) + "/" + f; }
    // One row of the code walked over the boxes of the case (item 1).
    DISKOIL::RUN one(const Case& c, std::function<void(DISKOIL::RUN&)> pre = {}, const char* MIKOS = "..255") {
        // Clearing first means boxes from the previous case never leak into this one; it also
        // means boxes a caller needs must be set in pre, not before the call.
        clear();
        for (const Box& b : c.boxes) box(b.n, b.text);
        DISKOIL::RUN R;
        R.EXT = c.EXT;
        R.EDE = c.EDE;
        R.IDIOS = c.IDIOS;
        // Only row 1 of TAB is filled and its field is named "P", which is why error lines read
        // "Γραμμή 1" and length errors end in " P".
        R.TAB[0].KV = uint16_t(c.KV);
        R.TAB[0].PEDIO = "P";
        // The length rule defaults to "..255"; the tests on length pass "0", "..9", "2" or "3"
        // instead.
        R.TAB[0].MIKOS = MIKOS;
        R.TAB[0].TIMES = c.TIMES;
        // pre runs after the boxes and RUN fields are set but before the walk, so it can add tax
        // lines, wine files or alter TAB.
        if (pre) pre(R);
        DISKOIL::WALK(R);
        return R;
    }
    // The export's output is ISO-8859-7, while its error lines are already CP737 (see errors()),
    // so output goes through CP737 on its way to UTF-8.
    static std::string utf(const std::string& iso) { return PLAT::cp737ToUtf8(PLAT::iso88597ToCp737(iso)); }
    // Strips the single leading "~" separator so the table can state values without it; an empty
    // OUT stays "".
    static std::string val(const DISKOIL::RUN& R) { return utf(R.OUT.size() && R.OUT[0] == '~' ? R.OUT.substr(1) : R.OUT); }
    // Joins the error lines with "\n" so they compare byte for byte. The count CERR is kept apart:
    // code 988 writes three lines but counts one.
    static std::string errors(const DISKOIL::RUN& R) {
        std::string s;
        for (const auto& l : R.ERR) s += PLAT::cp737ToUtf8(l) + "\n";
        return s;
    }
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            auto R = one(c);
            // Codes repeat across the table, so KV and EXT are streamed to tell which row failed.
            EXPECT_EQ(val(R), c.value) << c.KV << " " << c.EXT;
            EXPECT_EQ(errors(R), c.errors) << c.KV << " " << c.EXT;
        }
    }
    // The item's tax line k (boxes 101.. of the main page).
    void tax(int k, const char* type, const char* base, const char* rate, const char* amount) {
        // Each tax line takes five boxes from 101. For example, k=3 gives J=111 and writes type,
        // base, rate and amount into boxes 111–114; box J+4 keeps what clear() left.
        const int J = 101 + 5 * (k - 1);
        box(J, type);
        box(J + 1, base);
        box(J + 2, rate);
        box(J + 3, amount);
    }
    // Marks the walk as being on item 1; the tax segments and wine lines of codes 980 and 1111 are
    // written for that item.
    static void item1(DISKOIL::RUN& R) {
        R.AREIDOS = 1;
        R.STEIDOS = "1";
    }
    void wines(int item, const std::vector<std::pair<int, EKEXTRA::TKRAS>>& lines) {
        EKEXTRA::KRASTABLE kb;
        // Record k goes to slot k-1, so {40, …} fills the fortieth slot; slots not given keep a
        // default TKRAS.
        for (const auto& [k, rec] : lines) kb.L[size_t(k - 1)] = rec;
        // The table is stored per item under ITEMNAME("123", ".K", item), the file WineLines later
        // removes to test a missing one.
        EKEXTRA::WRITEKRAS(EKEXTRA::ITEMNAME("123", ".K", std::to_string(item)), kb);
    }
};

// The two-line error for a tax type outside the listed ranges: 130 and 900 fall outside, while 250
// and 600 fall inside and give no error.
const char* const RANGE2 = "Kωδικός φόρου εκτός ορίων\n  100-127, 200-240, 300-323, 400-432, 500-515, 600-712, 800-824\n";

}  // namespace

TEST_F(Oil, HeaderCodes) {
    // Worked examples: code 8 turns box 8 "150307" into "20070315" and code 996 keeps only "2007".
    // Code 994 keeps the first word of box 2 ("COM A" gives "COM"). Code 907 gives 6, 3 or 1
    // according to whether boxes 28 or 144 are filled. Codes 797 and 798 depend on IDIOS: standing
    // 2 blanks 797 and fills 798.
    check({
        {8, {{8, "150307"}}, "20070315", ""},
        {998, {{8, "150307"}}, "20070315", ""},
        {996, {{8, "150307"}}, "2007", ""},
        {698, {{8, "150307"}}, "2007", ""},
        {997, {}, "0905", ""},
        {995, {}, "ΑΦΟΙ ΠΑΠΑΔΟΠΟΥΛΟΙ", ""},
        {999, {}, "LIT", "", "DFK", 0, "LIT"},
        {699, {{7, "1001"}}, "GR001001", ""},
        {56, {{56, "1.23450"}, {54, "USD"}}, "", ""},
        {56, {{56, "1.23450"}, {54, "EUR"}}, "1.00", ""},
        {56, {{56, "1.2300"}, {54, "USD"}}, "1.23", ""},
        {64, {{64, "GR002001"}}, "GR002001", ""},
        {64, {{64, "GR00200"}}, "GR00200", "Γραμμή 1 Στο Τελωνείο Εξόδου (29) απαιτείται διεθνής Κωδικός GR00200x\n"},
        {64, {{64, "GR0020011"}}, "GR002001", "Γραμμή 1 Στο Τελωνείο Εξόδου (29) απαιτείται διεθνής Κωδικός GR00200x\n"},
        {64, {}, "", ""},
        {993, {{3, "41"}}, "41", ""},
        {993, {{3, "9"}}, "9", ""},
        {993, {}, "", "Γραμμή 1 Λάθος καθεστώς ΔΕΦΚ\n"},
        {993, {{3, "31"}}, "31", "Γραμμή 1 Λάθος καθεστώς ΔΕΦΚ\n"},
        {994, {{2, "COM A"}}, "COM", ""},
        {994, {{2, "EU"}}, "EU", ""},
        {994, {{2, "IMA"}}, "IMA", "Γραμμή 1 Το Καθεστώς πρέπει να είναι [ IM,COM,EX,EU ] στα ΑΓΓΛΙΚΑ\n"},
        {994, {}, "", "Γραμμή 1 Το Καθεστώς πρέπει να είναι [ IM,COM,EX,EU ] στα ΑΓΓΛΙΚΑ\n"},
        {920, {{34, "099999999"}, {8, "150326"}, {20, "77"}}, "099999999/26/77", ""},
        {955, {{25, "GRLP123"}}, "", ""},
        {955, {{25, "GRPIR"}}, "GRPIR", ""},
        {901, {}, "1", ""},
        {901, {{21, "DE1"}}, "0", ""},
        {903, {}, "-", ""},
        {903, {{21, "DE1"}}, "", ""},
        {906, {}, "0", ""},
        {906, {{28, "X"}}, "", ""},
        {907, {}, "6", ""},
        {907, {{28, "X"}}, "3", ""},
        {907, {{144, "GRAB0012"}}, "1", ""},
        {908, {{144, "GRAB0012"}}, "GRAB", ""},
        {909, {{144, "GRAB0012"}}, "12", ""},
        {908, {}, "", ""},
        {701, {}, "0", "", "PTE"},
        {701, {}, "", ""},
        {702, {{21, "DE1"}}, "DE1", "", "PTE"},
        {702, {{21, "DE1"}}, "", ""},
        {703, {{22, "KUNDE"}}, "KUNDE", "", "PTE"},
        {910, {}, "13", "", "PTE"},
        {910, {}, "10", ""},
        {796, {}, "1", "", "DFK", 1},
        {797, {}, "00500", "", "DFK", 1},
        {797, {}, "00500", "", "PTE", 1},
        {797, {}, "00300", "", "EXP", 1},
        {797, {}, "", "", "EXP", 2},
        {798, {}, "GR", "", "DFK", 2},
        {798, {}, "", "", "DFK", 1},
        {799, {{34, "555"}}, "555", "", "DFK", 2},
        {799, {{34, "555"}}, "", "", "DFK", 1},
        {11, {}, "", "Οταν δεν υπάρχει Φορ.Αποθήκη ή Ειδική Αδεια, χρειάζεται ο ΑΦΜ Αποστολέα\n"},
        {11, {{28, "X"}}, "", ""},
        {40, {{40, "G"}}, "G", "Γραμμή 1 Ο κωδικός χώρας Καταγωγής πρέπει να είναι στα ΑΓΓΛΙΚΑ\n"},
        {40, {{40, "gr"}}, "gr", "Γραμμή 1 Ο κωδικός χώρας Καταγωγής πρέπει να είναι στα ΑΓΓΛΙΚΑ\n"},
        {40, {}, "", ""},
        {44, {{44, "1T"}}, "1T", "Γραμμή 1 Ο κωδικός χώρας Προορισμού πρέπει να είναι στα ΑΓΓΛΙΚΑ\n"},
        {53, {{53, "g"}}, "g", "Γραμμή 1 Ο κωδικός χώρας Μέσου Μεταφοράς πρέπει να είναι στα ΑΓΓΛΙΚΑ\n"},
        {54, {{54, "EUR"}}, "EUR", ""},
        {54, {{54, "eu"}}, "eu", "Γραμμή 1 Ο κωδικός χώρας Νομίσματος πρέπει να είναι στα ΑΓΓΛΙΚΑ\n"},
        {35, {{35, "ΑΒΓ"}}, "ΑΒΓ", ""},
        {921, {{35, "ΑΒΓ"}}, "ΑΒΓ", ""},
        {940, {{40, "GR"}}, "", ""},
        {500, {}, "", ""},
    });
}

TEST_F(Oil, ItemCodes) {
    // Shared by codes 84 and 884 when box 84 is one digit: 84 still writes the digit, 884 writes
    // nothing. With four digits, 84 takes the first pair ("4000" gives "40") and 884 the second
    // ("4071" gives "71").
    const char* const B37 = "Γραμμή 1 Κωδικός Καθεστώτος 37α να είναι Τετραψήφιο ( 2+2 ) π.χ 4000\n";
    // More traced rows: code 89 takes the quantity after the colon ("07:150" gives "150") and code
    // 890 the code before it, without its leading zero ("7"). A one-digit code such as "7" is
    // refused. Code 972 joins boxes 72–74 trimmed and uses box 77 only when they are empty. Codes
    // 992–989 split box 79 into its ten digits without the space, then its three four-digit
    // groups.
    check({
        {66, {}, "", "Γραμμή 1 Το πεδίο Σημεία & Αριθμοί - Κόλλα να συμπληρώνεται στο 1ο είδος\n"},
        {66, {{66, "ABC"}}, "ABC", ""},
        {84, {{84, "4000"}}, "40", ""},
        {884, {{84, "4071"}}, "71", ""},
        {84, {{84, "4"}}, "4", B37},
        {884, {{84, "4"}}, "", B37},
        {85, {{85, "A12"}}, "A", ""},
        {885, {{85, "A12"}}, "12", ""},
        {89, {{89, "07:150"}}, "150", ""},
        {89, {{89, "150"}}, "150", "Γραμμή 1 Οι συμπλ/κές μον. (41) γράφονται ως εξής   Κωδικός:Ποσότητα\n"},
        {89, {{89, ":150"}}, ":150", "Γραμμή 1 Οι συμπλ/κές μον. (41) γράφονται ως εξής   Κωδικός:Ποσότητα\n"},
        {89, {}, "", ""},
        {890, {{89, "07:150"}}, "7", ""},
        {890, {{89, "7:150"}}, "7", "Γραμμή 1 Κωδικός συμπλ/κών μονάδων (41) αριθμητικό πεδίο [ 01 έως 72 ]\n"},
        {890, {{89, "73:150"}}, "73", "Γραμμή 1 Κωδικός συμπλ/κών μονάδων (41) αριθμητικό πεδίο [ 01 έως 72 ]\n"},
        {890, {{89, "150"}}, "150", ""},
        {233, {{88, "AB/12"}}, "AB/12", ""},
        {766, {{88, "AB/12"}}, "AB", ""},
        {767, {{88, "AB/12"}}, "12", ""},
        {766, {{88, "AB12"}}, "", ""},
        {767, {{88, "AB12"}}, "AB12", ""},
        {82, {{82, "120.5"}}, "120.5", ""},
        {966, {{75, "A"}, {76, "B"}, {77, "C"}}, "A B C", ""},
        {972, {{73, "ΟΙΝΟΣ"}, {74, " ΕΡΥΘΡΟΣ"}, {77, "ΕΚΤΟ"}}, "ΟΙΝΟΣΕΡΥΘΡΟΣ", ""},
        {972, {{77, "ΕΚΤΟ"}}, "ΕΚΤΟ", ""},
        {972, {{72, "Α"}, {76, "Ε"}, {77, "ΣΤ"}}, "ΑΕ", ""},
        {987, {{93, "N935:ABC"}}, "N935", ""},
        {986, {{93, "N935:ABC"}}, "ABC", ""},
        {987, {{93, "0123:X"}}, "123", ""},
        {986, {{93, "0123:"}}, "", "Γραμμή 1 Λάθος στην 2η γραμμή επισυναπτόμενα (44). Δώσε αριθμό\n"},
        {984, {{94, "0123:"}}, "", "Γραμμή 1 Λάθος στην 3η γραμμή επισυναπτόμενα (44). Δώσε αριθμό\n"},
        {982, {{95, "0123:"}}, "", "Γραμμή 1 Λάθος στην 4η γραμμή επισυναπτόμενα (44). Δώσε αριθμό\n"},
        {986, {{93, "ABC"}}, "", ""},
        {988, {{92, "N380"}}, "N380", ""},
        {988, {{94, "N935:1"}}, "", ""},
        {988, {}, "",
         "Γραμμή 1 Στο πρώτο είδος Δ/σης η πρώτη γραμμή επισυναπτόμενων (44)\n"
         "          πρέπει να είναι συμπληρωμένη όταν καμία από τις επόμενες τρείς\n"
         "          δεν έχει συμπληρωθεί με τον τρόπο    Κωδικός:Αριθμός\n"},
        {992, {{79, "22042110 00 1234 5678 9012"}}, "2204211000", ""},
        {991, {{79, "22042110 00 1234 5678 9012"}}, "1234", ""},
        {990, {{79, "22042110 00 1234 5678 9012"}}, "5678", ""},
        {989, {{79, "22042110 00 1234 5678 9012"}}, "9012", ""},
    });
    // The three lines of code 988 count as one error.
    EXPECT_EQ(one({988, {}, "", ""}).CERR, 1);
}

TEST_F(Oil, TheCountRowTheItemRowAndCode605CountWithinEachItem) {
    clear();
    // Box 18 holds the item count; two items mean item 2 must come from a sheet.
    box(18, "02");
    // Item 2 on sheet 2 (two items to a sheet).
    const BOD::SCB saved = BOD::BIS;
    BOD::BIS = BOD::SHEETPAGE("DFK");
    for (int b = 1; b <= BOD::SHEET_BOXES; ++b) BOD::BOS(BOD::BIS, BOD::GB, b, "");
    BOD::BOS(BOD::BIS, BOD::GB, 3, "02");
    // The key joins the declaration's "123", the sheet "02" and the item "02", padded to 14, the
    // same layout threeItems uses.
    BOD::BM = UMAS::padTo("1230202", 14);
    BOD::BOB = false;
    // KATB stores the sheet under the FBIS lock and must report that it stored it.
    UMAS::LOCK("FBIS");
    EXPECT_TRUE(EKDO::KATB().stored);
    UMAS::UNLOC("FBIS");
    BOD::BIS = saved;
    DISKOIL::RUN R;
    R.EXT = "DFK";
    R.EDE = 1;
    // Row 3 carries the count code 18, and rows 111–114 form the item block that is walked once
    // per item; each row gets length rule "..9".
    for (auto [row, kv] : {std::pair{3, 18}, {111, 78}, {112, 605}, {113, 605}, {114, 905}}) {
        R.TAB[size_t(row - 1)].KV = uint16_t(kv);
        R.TAB[size_t(row - 1)].MIKOS = "..9";
    }
    DISKOIL::WALK(R);
    // Trace: "2" for the count, then per item 78 gives the item number, the two 605 rows count 1
    // and 2 afresh within each item, and 905 repeats the item number: item 1 gives 1,1,2,1 and
    // item 2 gives 2,1,2,2.
    EXPECT_EQ(R.OUT, "~2~1~1~2~1~2~1~2~2");
    EXPECT_EQ(errors(R), "");
    // Item 3 has no sheet: its error line, then the walk goes on from row 197.
    box(18, "3");
    DISKOIL::RUN S;
    S.EXT = "DFK";
    S.EDE = 1;
    S.TAB = R.TAB;
    // Row 197 gets code 999, which writes its TIMES, so each "Z" in the expected output marks a
    // pass over that row.
    S.TAB[196].KV = 999;
    S.TAB[196].TIMES = "Z";
    DISKOIL::WALK(S);
    EXPECT_EQ(S.OUT, "~3~1~1~2~1~Z~2~1~2~2~Z~Z");
    EXPECT_EQ(errors(S), "Δεν έχετε καταχωρήσει το 3ο προϊόν σε φύλλο BIS.\n");
}

TEST_F(Oil, Code888AddsUpItsLinesAndLeavesThemOutOfTheTaxSegments) {
    clear();
    // The two type-110 lines are summed by code 888 as 12.5 + 3 = 15.50: the minus sign of "-3" is
    // dropped, as amounts are elsewhere.
    tax(1, "110", "", "", "12.5");
    tax(2, "110", "", "", "-3");
    tax(3, "250", "100", "10", "4.00");
    DISKOIL::RUN R;
    R.EXT = "DFK";
    R.EDE = 1;
    R.STEIDOS = "1";
    R.TAB[0].KV = 888;
    R.TAB[0].TIMES = "110";
    R.TAB[0].TYPOS = gr("ν");
    R.TAB[0].MIKOS = "..9";
    R.TAB[1].KV = 980;
    R.TAB[1].MIKOS = "..9";
    DISKOIL::WALK(R);
    // Row 1 writes the sum with two decimals, and row 2 (code 980) emits only the type-250 line,
    // numbered 1, so the 110 lines stay out of the segments.
    EXPECT_EQ(R.OUT, "~15.50\r\n0114:1~2~1~1~250~4.00~A~0~100~10.0");
    EXPECT_EQ(errors(R), "");
    // No line of the type: empty.
    R = one({888, {}, "", "", "DFK", 0, "120"});
    EXPECT_EQ(R.OUT, "~");
}

TEST_F(Oil, TaxSegments) {
    struct T {
        const char* type;
        const char* base;
        const char* rate;
        const char* amount;
        const char* out;
        const char* errors;
        uint8_t EDE = 1;
        // Typed into box 89; kind V lines such as MWH take their quantity from it (for example
        // "05:1500" gives 1500.0 in place of the amount 99).
        const char* b89 = "";
    } cases[] = {
        {"250", "100", "10", "10", "\r\n0114:1~2~1~1~250~10.0~A~0~100~10.0", ""},
        {"130", "", "", "1", "\r\n0114:1~2~1~1~130~1.0~A~0~~", RANGE2},
        {"900", "", "", "1", "\r\n0114:1~2~1~1~900~1.0~A~0~~", RANGE2},
        {"A10", "", "", "", "\r\n0114:1~2~1~1~A10~~A~0~~", ""},
        {"D5", "", "", "", "\r\n0114:1~2~1~1~D5~~A~0~~", ""},
        {"MWH", "", "", "99", "\r\n0115:1~2~1~1~MWH~V~1500.0", "", 1, "05:1500"},
        {"KGM", "", "", "7.5", "\r\n0115:1~2~1~1~KGM~V~7.5", ""},
        {"811", "", "", "", "\r\n0115:1~2~1~1~811~V~", ""},
        {"600", "", "", "1", "\r\n0114:1~2~1~1~600~1.0~A~0~~", "", 1},
        {"600", "", "", "1", "", "", 5},
        {"610", "x", "23", "46.00", "\r\n0114:1~2~1~1~610~46.00~A~0~2.00~23.0", ""},
        {"610", "12.3456", "23.456", "1", "\r\n0114:1~2~1~1~610~1.0~A~0~12.34~23.45", ""},
        {"610", "", "", "-5", "\r\n0114:1~2~1~1~610~5.0~A~0~~", ""},
        {"610", "x", "0", "46", "\r\n0114:1~2~1~1~610~46.0~A~0~~0.0",
         "Βάση \"x\" με μηδενικό συντελεστή στην 1η γραμμή φόρου του 1ου είδους\n"},
        {" 250", "", "", "1", "", ""},
    };
    for (const T& c : cases) {
        // The boxes are set inside pre because one() clears the form first. EDE selects the mode:
        // type 600 is written in mode 1 but not in mode 5.
        auto R = one({980, {}, "", "", "DFK", 0, "", c.EDE}, [&](DISKOIL::RUN& r) {
            item1(r);
            tax(1, c.type, c.base, c.rate, c.amount);
            box(89, c.b89);
        });
        // Traced cases: base "x" with rate 23 and amount 46.00 gives the base 46/23 = 2.00.
        // "12.3456" and "23.456" are cut, not rounded, to 12.34 and 23.45. An amount without a
        // point gains ".0" and one with a point is kept as typed. A type with a leading space
        // writes nothing.
        EXPECT_EQ(R.OUT, c.out) << c.type << " " << c.base;
        EXPECT_EQ(errors(R), c.errors) << c.type << " " << c.base;
    }
    // Kind V and kind A lines are numbered apart; the last field built is the row's value.
    auto R = one({980, {}, "", ""}, [&](DISKOIL::RUN& r) {
        item1(r);
        tax(1, "250", "", "5", "1");
        tax(2, "KGM", "", "", "2");
        tax(4, "300", "", "7", "3");
    });
    EXPECT_EQ(R.OUT, "\r\n0114:1~2~1~1~250~1.0~A~0~~5.0\r\n0115:1~2~1~1~KGM~V~2.0\r\n0114:1~2~1~2~300~3.0~A~0~~7.0");
    // The last field built is what the length rule sees: "7.0" passes "3", fails "2".
    const auto last = [&](const char* MIKOS) {
        return one({980, {}, "", ""}, [&](DISKOIL::RUN& r) {
            item1(r);
            tax(1, "KGM", "", "", "2");
            tax(4, "300", "", "7", "3");
        }, MIKOS).CERR;
    };
    EXPECT_EQ(last("3"), 0);
    EXPECT_EQ(last("2"), 1);
}

TEST_F(Oil, WineLines) {
    // A nine-digit code with the quantity 0: two error lines, still written.
    auto R = one({1111, {}, "", ""}, [&](DISKOIL::RUN& r) {
        item1(r);
        // A nine-digit code is an error, and so is a quantity of 0; both lines are reported and
        // the line is still written.
        wines(1, {{1, {"220421100", "0"}}});
    });
    EXPECT_EQ(R.OUT, "\r\n0111:1~2~1~1~220421100~0");
    EXPECT_EQ(errors(R), "Λάθος 10ψηφιος Κωδικός στον 1ο στίχο του 1ου είδους\n"
                         "Μηδενική Ποσότητα στον 1ο στίχο του 1ου είδους\n");
    EXPECT_EQ(R.CERR, 2);
    // Records 1 and 40 are lines 1 and 2; a quantity of eleven characters is cut to ten.
    R = one({1111, {}, "", ""}, [&](DISKOIL::RUN& r) {
        item1(r);
        // Record 20 has no code and is skipped. The quantity "    12.5000" loses its leading
        // blanks, and "12345678.91" is cut to ten characters, "12345678.9".
        wines(1, {{1, {"2204211000", "    12.5000"}}, {40, {"2208301100", "12345678.91"}}, {20, {"", "5"}}});
    });
    EXPECT_EQ(R.OUT, "\r\n0111:1~2~1~1~2204211000~12.5000\r\n0111:1~2~1~2~2208301100~12345678.9");
    EXPECT_EQ(errors(R), "");
    // No file: no line, no error.
    PLAT::removeFile(EKEXTRA::ITEMNAME("123", ".K", "1"));
    R = one({1111, {}, "", ""}, item1);
    EXPECT_EQ(R.OUT, "");
    EXPECT_EQ(R.CERR, 0);
}

TEST_F(Oil, RowsOfCodes980And1111WithLengthRuleZero) {
    // With length rule "0", a row that writes anything gets this error and an empty row gets none,
    // for code 1111 and code 980 alike.
    const std::string len0 = "Γραμμή 1 Λάθος εγγραφή στη θέση ";
    // A wine line written: the length error; none without.
    auto R = one({1111, {}, "", ""}, [&](DISKOIL::RUN& r) {
        item1(r);
        wines(1, {{1, {"2204211000", "1"}}});
    }, "0");
    EXPECT_EQ(errors(R), len0 + " 111 P\n");
    PLAT::removeFile(EKEXTRA::ITEMNAME("123", ".K", "1"));
    R = one({1111, {}, "", ""}, item1, "0");
    EXPECT_EQ(errors(R), "");
    R = one({980, {}, "", ""}, [&](DISKOIL::RUN& r) {
        item1(r);
        tax(1, "KGM", "", "", "2");
    }, "0");
    EXPECT_EQ(errors(R), len0 + "980 P\n");
    R = one({980, {}, "", ""}, item1, "0");
    EXPECT_EQ(errors(R), "");
    // A row of code 980 is never mandatory.
    R = one({980, {}, "", ""}, [&](DISKOIL::RUN& r) { r.TAB[0].STATUS = "R"; }, "..9");
    EXPECT_EQ(errors(R), "");
    // Past row 155 nothing is checked.
    R = one({64, {}, "", ""}, [&](DISKOIL::RUN& r) {
        // The code-64 row is moved to row 161 and marked mandatory while row 1 is emptied; being
        // past row 155, its empty value is not reported.
        r.TAB[160] = r.TAB[0];
        r.TAB[160].STATUS = "R";
        r.TAB[0] = {};
    });
    EXPECT_EQ(errors(R), "");
}

TEST_F(Oil, TheDeclarantStanding) {
    struct C {
        const char* b34;
        uint8_t idios;
        bool warned;
    } cases[] = {{"123456789", 1, false}, {"GR777", 1, false}, {"099999999", 2, false}, {"555555555", 2, true}};
    for (const auto& c : cases) {
        clear();
        box(21, "123456789");
        box(11, "GR777");
        box(34, c.b34);
        int waits = 0;
        std::string screen;
        // The first idle dumps the warning and answers it with "x" and F2, and the second sends
        // Esc. With no warning the console never idles, so waits stays 0.
        con->onIdle = [&] {
            ++waits;
            if (waits == 1) {
                screen = con->dump();
                con->keys("x");
                con->key(PLAT::SC::F2);
            } else {
                con->keys("\x1b");
            }
        };
        DISKOIL::RUN R;
        DISKOIL::GET_IDIOS(R);
        // Dropped before the expectations so no later wait runs this callback, which refers to the
        // loop's locals.
        con->onIdle = nullptr;
        EXPECT_EQ(R.IDIOS, c.idios) << c.b34;
        EXPECT_EQ(waits, c.warned ? 2 : 0) << c.b34;
        if (c.warned) {
            EXPECT_NE(screen.find("ΠΡΟΣΟΧΗ: ΑΛΛΟΣ Α.Φ.Μ. ΔΙΑΣΑΦΙΣΤΗ"), std::string::npos);
        }
    }
}

// ---- Whole runs ----------------------------------------------------------------------------------

namespace {

// Reads the demo field table line by line from the source tree; if the file cannot be opened, the
// stream fails at once and the result is empty.
std::vector<std::string> demoTable() {
    std::vector<std::string> lines;
    std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/data/demo/tables/eformats/PARDEFK.txt");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

void expectGolden(const std::string& name, const std::string& bytes) { TESTS::expectGolden("diskoil/" + name, bytes); }

// Fixture for whole export runs. It adds the export counter, the field table NPARDEFK.dat built
// from the demo lines, and the folder list ASCI_OUT.TXT. It also creates the folders those runs
// write to: OILOUT, the client's normal and test working folders, and rec.
class OilRun : public Oil {
protected:
    void SetUp() override {
        Oil::SetUp();
        INSTALL::makeExportCounter(work->file("DATABASE"));
        TESTS::writeFile(co("NPARDEFK.dat"), INSTALL::fieldTableImage(demoTable()));
        // Three folder lines, each ended by a backslash and CRLF; the third, OILOUT, is where the
        // excise file is written.
        TESTS::writeFile(co("ASCI_OUT.TXT"), "OUT1\\\r\nOUT2\\\r\nOILOUT\\\r\n");
        fs::create_directories(work->file("OILOUT"));
        fs::create_directories(work->file("drives/c/jicis"));
        fs::create_directories(work->file("drives/c/trial_jicis"));
        // The client launched in mode 5 records its arguments and working folder here.
        fs::create_directories(work->file("rec"));
    }
    void TearDown() override {
        // The client setting is removed so it cannot reach a later test.
        unsetenv("KORVEX_JAVA");
        Oil::TearDown();
    }
    void client() {
        // Points the export's Java command at the recording client, with overwrite set so a
        // previous value is replaced.
        setenv("KORVEX_JAVA", (std::string(KORVEX_JICIS) + " --record " + work->file("rec")).c_str(), 1);
    }
    bool recorded() {
        // Polls for up to 200 × 50 ms = 10 s, since the arguments file may appear only after the
        // export returns.
        for (int i = 0; i < 200; ++i) {
            if (TESTS::exists(work->file("rec/JICIS-ARGS.TXT"))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void run(const std::string& EXT, uint8_t EDE, std::vector<std::string> waits, bool test = false) {
        // Each idle stores one screen dump, then types the next answer, so screens[k] is what was
        // shown before answer k. Once the answers run out the callback does nothing, and the
        // closing check requires every answer to have been used.
        screens.clear();
        size_t i = 0;
        con->onIdle = [this, &i, waits] {
            if (i >= waits.size()) return;
            screens.push_back(con->dump());
            con->keys(gr(waits[i++].c_str()));
        };
        DISKOIL::MAKE_DISK_OIL(EXT, EDE, test);
        con->onIdle = nullptr;
        EXPECT_EQ(i, waits.size()) << "waits left";
    }
    bool shown(size_t wait, const std::string& utf8) const {
        // False when fewer screens were seen than wait asks for.
        return wait < screens.size() && screens[wait].find(utf8) != std::string::npos;
    }
    // ERROR.TXT is CP737 with CRLF line ends, unlike the "\n" lines of errors().
    std::string errorList() const { return PLAT::cp737ToUtf8(TESTS::readFile(work->file("ERROR.TXT"))); }
    // An excise declaration of three items: item 1 on the main page, items 2 and 3 on sheet 2,
    // wine lines for items 1 and 3; each sheet passes through `sheet` (with its item) before it is
    // stored.
    void threeItems(const std::function<void(int)>& sheet = nullptr) {
        clear();
        box(2, "IM");
        box(3, "4000");
        box(7, "1001");
        box(8, "150326");
        box(11, "");
        box(12, "ΟΙΝΟΠΟΙΕΙΟ Α.Ε.");
        box(21, "123456789");
        box(22, "ΚΑΒΑ ΑΘΗΝΩΝ");
        // Three items, with a reference in box 20 of which the file name keeps the first seven
        // characters ("D1234567") and ANAF.DAT keeps all.
        box(18, "3");
        box(20, "1234567890");
        box(34, "123456789");
        box(28, "A123");
        box(54, "EUR");
        box(56, "1.0000");
        box(66, "ΧΩΡΙΣ ΣΗΜΑ");
        box(72, "ΟΙΝΟΣ ΕΡΥΘΡΟΣ");
        box(79, "22042110 00 0000 0000");
        box(84, "4000");
        box(86, "900");
        box(89, "07:750");
        // Main-page tax lines of item 1: two type-110 lines, a 250 line with base "x", a KGM line
        // and a 600 line.
        tax(1, "110", "", "", "12.5");
        tax(2, "110", "", "", "3");
        tax(3, "250", "x", "23", "46.00");
        tax(4, "KGM", "", "", "900");
        tax(5, "600", "", "", "1");
        // Items 1 and 3 get wine tables; item 2 gets none.
        wines(1, {{1, {"2204211000", "500"}}, {2, {"2204219300", "250"}}});
        wines(3, {{1, {"2208301100", "40.5"}}});
        const BOD::SCB saved = BOD::BIS;
        BOD::BIS = BOD::SHEETPAGE("DFK");
        for (int n = 2; n <= 3; ++n) {
            // Each sheet is blanked before filling, so item 3 does not inherit item 2's boxes.
            for (int b = 1; b <= BOD::SHEET_BOXES; ++b) BOD::BOS(BOD::BIS, BOD::GB, b, "");
            // The sheet boxes differ by item: n=2 gives quantity "07:20" in box 39 and "2.5" in
            // box 54, n=3 gives "07:30" and "3.5".
            auto sb = [](int b, const std::string& t) { BOD::BOS(BOD::BIS, BOD::GB, b, gr(t.c_str())); };
            sb(1, "02");
            sb(3, "0" + std::to_string(n));
            sb(23, n == 2 ? "ΟΙΝΟΣ ΛΕΥΚΟΣ" : "ΟΥΙΣΚΙ");
            sb(29, n == 2 ? "22042138 00 0000 0000" : "22083011 00 0000 0000");
            sb(34, "4000");
            sb(36, std::to_string(100 * n));
            sb(39, "07:" + std::to_string(10 * n));
            sb(51, "KGM");
            sb(54, std::to_string(n) + ".5");
            sb(56, "300");
            sb(57, "x");
            sb(58, "10");
            sb(59, "9.99");
            // The callback runs after the defaults and before storing, so it can override any
            // sheet box of item n.
            if (sheet) sheet(n);
            // Key "12302" followed by "0n", padded to 14: declaration "123", sheet 2, item n.
            BOD::BM = UMAS::padTo("1230" + std::string("2") + "0" + std::to_string(n), 14);
            BOD::BOB = false;
            BOD::AYB = BOD::MOT{};
            UMAS::LOCK("FBIS");
            EXPECT_TRUE(EKDO::KATB().stored);
            UMAS::UNLOC("FBIS");
        }
        // Restores the main page's BIS saved before the sheets were built.
        BOD::BIS = saved;
    }
    std::vector<std::string> screens;
};

}  // namespace

TEST_F(OilRun, Mode1WritesDPlusSevenCharactersIntoLine3AndCounts) {
    threeItems();
    const auto before = DISKET::readCount();
    // "Ν" answers the opening question and the space dismisses the count screen, which screens[1]
    // holds.
    run("DFK", 1, {"Ν", " "});
    EXPECT_TRUE(shown(0, "ΝΑ ΓΙΝΕΙ ΔΙΣΚΕΤΑ ΔΕΦΚ"));
    EXPECT_TRUE(shown(1, "     ΑΡΙΘΜΟΣ ΣΦΑΛΜΑΤΩΝ:   0    "));
    EXPECT_EQ(errorList(), "");
    expectGolden("oil3.txt", TESTS::readFile(work->file("OILOUT/D1234567.TXT")));
    EXPECT_EQ(TESTS::readFile(co("ANAF.DAT")), "1234567890\r\n");
    ASSERT_TRUE(before.has_value());
    // The counter rises by one, compared as uint16_t so a wrap at 65535 still matches.
    EXPECT_EQ(DISKET::readCount(), uint16_t(*before + 1));
    // Nothing else is written beside it (no log file).
    EXPECT_EQ(std::distance(fs::directory_iterator(work->file("OILOUT")), fs::directory_iterator()), 1);
}

// The commodity code of box 79 and sheet box 29 as typed, over the demo's table and over the same
// table naming box 79 and sheet box 29 themselves: each item's own code sent whole in its layout,
// or refused naming the item, no file left.
TEST_F(OilRun, TheCommodityCodeAsTypedIsSentWholeOrRefused) {
    // Each pass rewrites the field table, first as the demo has it, then naming box 79 and sheet
    // box 29 directly.
    for (const bool direct : {false, true}) {
        TESTS::writeFile(co("NPARDEFK.dat"),
                         INSTALL::fieldTableImage(direct ? GOODSCODES::naming79and29(demoTable()) : demoTable()));
        for (const GOODSCODES::Case& c : GOODSCODES::cases()) {
            const std::string at = std::string(direct ? "79/29 " : "") + c.box79 + " / " + c.box29;
            threeItems([&](int n) {
                // Only item 2's sheet takes the case's code; box 79 is set after threeItems
                // because threeItems clears the form and types its own code.
                if (n == 2) BOD::BOS(BOD::BIS, BOD::GB, 29, c.box29);
            });
            box(79, c.box79);
            const std::string out = work->file("OILOUT/D1234567.TXT");
            // Removed first so a refused case can check that no file was written.
            fs::remove(out);
            // The excise table asks for the code: an empty one is told as well.
            const std::string want = GOODSCODES::errors(
                c, std::string("Γραμμή 113 Κενή υποχρεωτική θέση ") + (direct ? "79" : "992") + " ΔΑΣΜΟΛΟΓΙΚΟΣ ΚΩΔΙΚΟΣ");
            if (want.empty()) {
                run("DFK", 1, {"Ν", " "});
                EXPECT_EQ(errorList(), "") << at;
                const std::string file = TESTS::readFile(out);
                // Read through code 992, item 1 carries the code and its TARIC part; named
                // directly, it carries the code as laid out, twice.
                const std::string item1 = direct ? std::string(c.laid1) + "~" + c.laid1 : std::string(c.code1) + "~" + c.taric1;
                EXPECT_NE(file.find("\r\n0010:1~1~" + item1 + "~"), std::string::npos) << at << "\n" << utf(file);
                EXPECT_NE(file.find("\r\n0010:1~2~" + std::string(direct ? c.laid2 : c.code2) + "~"), std::string::npos)
                    << at;
            } else {
                // A refused run needs a third key for the extra screen of error lines.
                run("DFK", 1, {"Ν", " ", " "});
                EXPECT_EQ(errorList(), want) << at;
                EXPECT_FALSE(TESTS::exists(out)) << at;
            }
        }
    }
}

TEST_F(OilRun, Mode5WritesInpTxtAndHandsItToTheClient) {
    threeItems();
    client();
    run("DFK", 5, {"Ν", " "});
    EXPECT_TRUE(shown(0, "ΝΑ ΓΙΝΕΙ ΑΠΟΣΤΟΛΗ ΔΕΦΚ"));
    EXPECT_EQ(errorList(), "");
    const std::string file = work->path() + "/inp.txt";
    expectGolden("oil3-send.txt", TESTS::readFile(file));
    ASSERT_TRUE(recorded());
    // The client gets the jar, the mode, the written file and the number from box 34, one argument
    // per line.
    EXPECT_EQ(TESTS::readFile(work->file("rec/JICIS-ARGS.TXT")),
              "-jar\nJIcis.jar\n-dsmode\n-f\n" + file + "\n-a\n123456789\n");
    EXPECT_EQ(TESTS::readFile(work->file("rec/JICIS-CWD.TXT")), fs::canonical(work->file("drives/c/jicis")).string() + "\n");
    EXPECT_FALSE(TESTS::exists(work->file("inp.log")));
    EXPECT_FALSE(TESTS::exists(work->file("inp0.log")));
    // The test environment.
    fs::remove(work->file("rec/JICIS-ARGS.TXT"));
    // test=true sends to the trial folder, and the first screen carries the test title.
    run("DFK", 5, {"Ν", " "}, true);
    EXPECT_TRUE(shown(0, "ΔΟΚΙΜΑΣΤΙΚΟ    ΔΕΦΚ"));
    ASSERT_TRUE(recorded());
    EXPECT_EQ(TESTS::readFile(work->file("rec/JICIS-CWD.TXT")),
              fs::canonical(work->file("drives/c/trial_jicis")).string() + "\n");
}

TEST_F(OilRun, FiveErrorsGiveTheirCountLineAndNoFile) {
    threeItems();
    client();
    // Box 2 fails code 994 and box 3 fails code 993; these are rows 6 and 7 of the table, as the
    // error lines show.
    box(2, "IMA");   // 994
    box(3, "3000");  // 993
    box(64, "GR1");  // not in the table: no error
    box(66, "");     // 66 is not in the table either
    // A code of eight digits with a quantity of 0 (two), a code of nine digits (one).
    wines(1, {{1, {"22042110", "0"}}, {2, {"220421100", "5"}}});
    run("DFK", 5, {"Ν", " ", " "});
    EXPECT_TRUE(shown(1, "     ΑΡΙΘΜΟΣ ΣΦΑΛΜΑΤΩΝ:   5    "));
    EXPECT_FALSE(TESTS::exists(work->file("inp.txt")));
    // Waits before checking that the client never started, since a launch would show up only
    // later.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(TESTS::exists(work->file("rec/JICIS-PID.TXT")));
    EXPECT_FALSE(TESTS::exists(co("ANAF.DAT")));
    EXPECT_EQ(errorList(),
              "Γραμμή 6 Το Καθεστώς πρέπει να είναι [ IM,COM,EX,EU ] στα ΑΓΓΛΙΚΑ\r\n"
              "Γραμμή 7 Λάθος καθεστώς ΔΕΦΚ\r\n"
              "Λάθος 10ψηφιος Κωδικός στον 1ο στίχο του 1ου είδους\r\n"
              "Μηδενική Ποσότητα στον 1ο στίχο του 1ου είδους\r\n"
              "Λάθος 10ψηφιος Κωδικός στον 2ο στίχο του 1ου είδους\r\n");
}

TEST_F(OilRun, TheReference) {
    threeItems();
    // Blanks: message 3 alone, no count line.
    box(20, "   ");
    run("DFK", 1, {"Ν", " "});
    EXPECT_EQ(errorList(), "Πρέπει να συμπληρωθεί ο αριθμός αναφοράς (θέση 7) \r\n");
    EXPECT_FALSE(shown(1, "ΑΡΙΘΜΟΣ ΣΦΑΛΜΑΤΩΝ"));
    // A character that cannot be in a file name: message 4.
    box(20, "12/34");
    run("DFK", 1, {"Ν", " "});
    EXPECT_EQ(errorList(), "Ο αριθμός αναφοράς (θέση 7) περιέχει λάθος χαρακτήρες\r\n");
    EXPECT_TRUE(fs::is_empty(work->file("OILOUT")));
    // Right-aligned in its box: trimmed first, then cut.
    box(20, "      77");
    run("DFK", 1, {"Ν", " "});
    EXPECT_TRUE(TESTS::exists(work->file("OILOUT/D77.TXT")));
    // No answer: nothing.
    fs::remove(work->file("OILOUT/D77.TXT"));
    // Answering "Ο" to the opening question ends the run with nothing written.
    run("DFK", 1, {"Ο"});
    EXPECT_FALSE(TESTS::exists(work->file("OILOUT/D77.TXT")));
}

TEST_F(OilRun, TheFolderOfLine3ItsListingAndAMissingTable) {
    threeItems();
    box(20, "77");
    TESTS::writeFile(work->file("OILOUT/OLD.TXT"), "x");
    // The listing of the excise run, then yes: erased.
    run("DFK", 1, {"Ν", "Ν", " "});
    EXPECT_TRUE(shown(1, "ΠΕΡΙΕΧΟΜΕΝΑ ΔΙΣΚΕΤΑΣ"));
    EXPECT_TRUE(shown(1, "Να σβηστούν όλα τα αρχεία της δισκέτας (Ν/Ο);"));
    EXPECT_FALSE(TESTS::exists(work->file("OILOUT/OLD.TXT")));
    EXPECT_TRUE(TESTS::exists(work->file("OILOUT/D77.TXT")));
    // A folder that cannot be written: the excise text, Esc gives up.
    TESTS::writeFile(co("ASCI_OUT.TXT"), "OUT1\\\r\nOUT2\\\r\nNOWHERE\\SUB\\\r\n");
    run("DFK", 1, {"Ν", "\x1b"});
    EXPECT_TRUE(shown(1, "ΠΑΡΑΚΑΛΩ ΒΑΛΤΕ ΔΙΣΚΕΤΑ ΣΤΟ DRIVE"));
    // A missing table: one line naming it.
    fs::remove(co("NPARDEFK.dat"));
    run("DFK", 1, {"Ν", " "});
    EXPECT_EQ(errorList(), "Δεν βρέθηκε ο πίνακας πεδίων NPARDEFK.dat (ή δεν έχει καμία γραμμή).\r\n");
}
