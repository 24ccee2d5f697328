// The field codes of the segment file on the real declaration form: tables of cases per group of
// codes, worked by hand, with their error lines byte for byte; the declarant warning; the item
// pieces, the DAO and manifest fields, the 3122 segment and the description log.
#include <gtest/gtest.h>

#include <functional>

#include "common/umas.h"
#include "declarations/bod.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "submission/disket.h"
#include "submission/disket_ops.h"
#include "submission/disket_run.h"
#include "submission/disket_writers.h"
#include "submission/diskvas.h"

using PLAT::gr;

namespace {

// A box number of the form and the text to type into it, given in UTF-8 and converted by box()
// before it is stored.
struct Box {
    int n;
    const char* text;  // UTF-8
};

// One table row: the field code, the boxes to fill, and the value and error text expected from a
// single walk of that code. EXT picks the declaration kind and EDE the run's mode; both default to
// an ordinary import.
struct Case {
    // The field code put into the row that one() walks.
    int KV;
    std::vector<Box> boxes;
    const char* value;   // the row's value (UTF-8)
    const char* errors;  // the error lines, each ended by "\n" (UTF-8)
    // Only "DFK" selects the DFK form in kind(); any other value, such as "EXP" or "MTF", loads
    // the IMP form but still reaches the run as R.EXT.
    const char* EXT = "IMP";
    uint8_t EDE = 0;
};

// Gives each case a fresh form, a fixed clock and known global settings, so every table row starts
// from the same state.
class Values : public TESTS::Installation {
protected:
    // The clock is fixed so the time codes give the same result on every run; code 997 expects
    // "0905", the hour and minute of this clock.
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 9, 5, 0, 0});
        // These globals are read by the codes under test. AFM_EKTEL is the number that the
        // declarant warning test treats as the firm's own. LOGOTYPO entries 9 and 7 are what codes
        // 995, 554 (MTF) and 538 (EXP, T2L) are expected to write.
        UMAS::HLEK4 = false;
        UMAS::AFM_EKTEL = "099999999";
        UMAS::LOGOTYPO[7] = gr("ΠΕΙΡΑΙΑΣ");
        UMAS::LOGOTYPO[9] = gr("ΑΦΟΙ ΠΑΠΑΔΟΠΟΥΛΟΙ");
        // All switches start off; the goods test turns switch 14 on for a single check and then
        // off again.
        for (auto& p : UMAS::PAREDE) p.TIMI = 0;
        kind("IMP");
    }
    // The idle hook is cleared so that no later console wait calls a lambda that holds references
    // into a finished test. The fixed clock is also dropped before the base fixture tears down.
    void TearDown() override {
        con->onIdle = nullptr;
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }
    // Reloads the form and blanks every box, then resets BOD::AY, so a case sees only its own
    // boxes. Because it also clears AY, any AY value has to be set after this call.
    void kind(const std::string& EXT) {
        // ASSERT_TRUE in a void helper returns only from kind() on failure; the test itself goes
        // on.
        ASSERT_TRUE(BOD::SETFORM(EXT == "DFK" ? "DFK" : "IMP"));
        for (int b = 1; b <= BOD::BOXES; ++b) BOD::BOS(BOD::DIA, BOD::GV, b, "");
        BOD::AY = BOD::MOT{};
    }
    // Box text goes through gr before it is stored, so all tables can be written in UTF-8.
    void box(int n, const std::string& utf8) { BOD::BOS(BOD::DIA, BOD::GV, n, gr(utf8.c_str())); }
    // One row of the code (no length rule to speak of) walked over the boxes of the case.
    DISKET::RUN one(const Case& c, int row = 1, const DISKET::PBUF* buf = nullptr, std::function<void(DISKET::RUN&)> pre = {}) {
        // kind() runs first, so boxes left over from the previous case are blanked before this
        // case's boxes are written.
        kind(c.EXT);
        for (const Box& b : c.boxes) box(b.n, b.text);
        DISKET::RUN R;
        R.EXT = c.EXT;
        R.EDE = c.EDE;
        R.BUF = buf;
        // Taken after the boxes are written, so anything it reads from the form reflects this
        // case.
        R.IST2L = DISKET::ISDECLT2L();
        // Rows are counted from 1, so row 121 lands in TAB[120]. Only this one row gets a code;
        // the others keep their defaults.
        R.TAB[size_t(row - 1)].KV = uint16_t(c.KV);
        // PEDIO "P" appears in engine messages, as in "Κενή υποχρεωτική θέση 100 P". The "..255"
        // length is wide enough that no value in the tables is cut by the length rule.
        R.TAB[size_t(row - 1)].PEDIO = "P";
        R.TAB[size_t(row - 1)].MIKOS = "..255";
        // The hook runs after the row is set up and before the walk. Tests use it to change RUN
        // fields, or globals that kind() has just reset.
        if (pre) pre(R);
        DISKET::WALK(R);
        return R;
    }
    // The value the row wrote (UTF-8).
    static std::string val(const DISKET::RUN& R) {
        // A single row writes "~" and then its value, so one leading tilde is dropped: "~20"
        // becomes "20". Tildes between later rows are kept, which is why multi-row outputs read
        // "1~~N730~…".
        const std::string out = R.OUT.size() && R.OUT[0] == '~' ? R.OUT.substr(1) : R.OUT;
        // The output is held in ISO-8859-7; it goes through CP737 so it can be compared as UTF-8.
        return PLAT::cp737ToUtf8(PLAT::iso88597ToCp737(out));
    }
    // Each error line is converted from CP737 and ended with "\n", so a run with no errors gives
    // "" and two errors give two newline-ended lines.
    static std::string errors(const DISKET::RUN& R) {
        std::string s;
        for (const auto& l : R.ERR) s += PLAT::cp737ToUtf8(l) + "\n";
        return s;
    }
    // Every case runs through one() at row 1, with no buffer and no hook.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            auto R = one(c);
            // EDE is cast to int so the uint8_t prints as a number rather than as a character.
            EXPECT_EQ(val(R), c.value) << c.KV << " " << c.EXT << int(c.EDE);
            EXPECT_EQ(errors(R), c.errors) << c.KV << " " << c.EXT << int(c.EDE);
        }
    }
};

}  // namespace

TEST_F(Values, DatesTimeAndCompany) {
    // Box 8 "150307" is read as day 15, month 03, year 07: code 8 writes "20070315", code 996 only
    // "2007", and an empty box leaves just "20". Code 709 writes the box 9 date only on exports,
    // and box 5 "12" empties it.
    check({
        {8, {}, "20", ""},
        {996, {}, "20", ""},
        {998, {}, "20", ""},
        {8, {{8, "150307"}}, "20070315", ""},
        {996, {{8, "150307"}}, "2007", ""},
        {998, {{8, "150307"}}, "20070315", ""},
        {709, {{9, "010207"}}, "20070201", "", "EXP"},
        {709, {{9, "010207"}, {5, "12"}}, "", "", "EXP"},
        {709, {{9, "010207"}}, "", "", "IMP"},
        {997, {}, "0905", ""},
        {995, {}, "ΑΦΟΙ ΠΑΠΑΔΟΠΟΥΛΟΙ", ""},
    });
}

TEST_F(Values, HeaderFieldsAndTheirChecks) {
    // Codes 15 and 25 write "-" when their box gives nothing usable. Box 5 "11" is written as "10"
    // by code 399. Code 699 prefixes box 7 to get "GR000123". Code 244 keeps the part of box 2
    // after its blank, and code 245 takes box 62 for a Greek "Α" but keeps "IM A" as typed.
    check({
        {15, {}, "-", ""},
        {25, {{25, "X"}}, "-", ""},
        {17, {{17, "C"}}, "C", "Η Ένδειξη Ειδ. Περίπτωσης (θέση 4) πρέπει να είναι Α,Β,Ε (ΕΔΕ) ή ABCDE (T1)\n"},
        {17, {{17, "A"}}, "A", ""},
        {17, {{17, "AB"}}, "AB", ""},
        {33, {{33, "03"}}, "03", "Αποδεκτές Τιμές ΚΑΠ (θέση 13): 00,01,02\n"},
        {33, {{33, "02"}}, "02", ""},
        {48, {{48, "2"}}, "2", "Ενδειξη Conteiner (θέση 19) πρέπει να είναι 0 ή 1\n"},
        {12, {}, "", "Οταν δεν υπάρχει EORI Αποστολέα πρέπει να γράφονται τα υπόλοιπα στοιχεία\n"},
        {12, {}, "", "", "EXP"},
        {19, {}, "", "Σύνολο δεμάτων (θέση 6) να συμπληρώνεται στις εισαγωγές\n"},
        {19, {}, "", "", "IMP", DISKET::ED_TIR},
        {22, {}, "", "Οταν δεν υπάρχει EORI Παραλήπτη πρέπει να γράφονται τα υπόλοιπα στοιχεία\n", "EXP"},
        {22, {{2, "T2L"}}, "", "", "EXP"},
        {18, {{18, "05"}}, "5", "Οι γραμμές 101-196 του πίνακα δεν έχουν γραμμή είδους: τα επόμενα είδη δεν γράφτηκαν.\n"},
        {399, {{5, "12"}}, "12", ""},
        {399, {{5, "11"}}, "10", ""},
        {741, {}, "00400", "", "EXP"},
        {742, {}, "00500", ""},
        {699, {{7, "0123"}}, "GR000123", ""},
        {299, {{3, "A"}}, "A", ""},
        {299, {{3, "A"}}, "TIR", "", "MTF", DISKET::ED_TIRSEND},
        {204, {{204, "1"}}, "B", "", "MTF", DISKET::ED_TIR},
        {244, {{2, "A 1"}}, "1", ""},
        {245, {{2, "Α 1"}, {62, "XYZ"}}, "XYZ", ""},
        {245, {{2, "IM A"}}, "IM A", ""},
        {740, {{11, "GR123"}}, "GR", ""},
        {740, {{11, "GR123"}, {5, "12"}}, "", ""},
        {740, {{84, "7100"}, {80, "DE"}, {40, "IT"}}, "DE", "", "EXP"},
        {744, {{44, "FR"}}, "FR", ""},
        {940, {{5, "13"}, {59, "40"}}, "2", ""},
        {922, {{5, "13"}, {59, "10"}}, "ΠΛΟΙΟ", ""},
        {923, {{5, "13"}}, "-", ""},
        {554, {}, "", ""},
        {554, {}, "ΠΕΙΡΑΙΑΣ", "", "MTF"},
        {534, {{2, "T2L"}}, "-", "", "EXP"},
        {538, {{2, "T2L"}}, "ΠΕΙΡΑΙΑΣ", "", "EXP"},
        {946, {{46, "SHIP"}}, "EL", ""},
        {946, {{46, "SHIP"}, {2, "IM X"}}, "", ""},
        {52, {{52, "TRUCK"}, {2, "IM X"}}, "", ""},
        {52, {{52, "TRUCK"}, {2, "EX X"}}, "TRUCK", "", "EXP"},
    });
}

TEST_F(Values, EoriNumbersAndTheirPlacement) {
    // A "GR" prefix is stripped for code 271, while a foreign number such as "DE12345" is kept
    // whole. Box 5 "12" moves the number from 271 to 281. An import procedure 3153 empties 271; on
    // exports both codes write it.
    check({
        {271, {{11, "GR123456789"}}, "123456789", ""},
        {281, {{11, "GR123456789"}}, "", ""},
        {271, {{11, "DE12345"}}, "DE12345", ""},
        {271, {{11, "gr123"}}, "gr123", "Λάθος αριθμός EORI Αποστολέα\n"},
        {271, {{11, "GR123456789"}, {5, "12"}}, "", ""},
        {281, {{11, "GR123456789"}, {5, "12"}}, "123456789", ""},
        {271, {{11, "GR1"}, {84, "3153"}}, "", ""},
        {281, {{11, "GR1"}, {84, "5300"}}, "1", ""},
        {271, {{11, "GR1"}, {84, "3153"}}, "1", "", "EXP"},
        {281, {{11, "GR1"}, {84, "3153"}}, "1", "", "EXP"},
        {271, {}, "", "Πρέπει να συμπληρωθεί ο EORI του Αποστολέα\n", "EXP"},
        {272, {{21, "DE999"}}, "999", ""},
        {282, {{21, "DE999"}}, "", ""},
        {282, {{21, "DE999"}, {5, "12"}}, "999", ""},
        {272, {{21, "1"}}, "1", "Πρέπει να συμπληρωθεί ο EORI του Παραλήπτη\n"},
        {272, {{21, "de9"}}, "de9", "Λάθος αριθμός EORI Παραλήπτη\n", "EXP"},
    });
    // The consignor's number without its prefix is kept for the declarant check.
    auto R = one({271, {{11, "GR123456789"}}, "", ""});
    // The stripped consignor number is kept in AFM11 as well as being written.
    EXPECT_EQ(R.AFM11, "123456789");
}

TEST_F(Values, CountriesTransportModesAndOffices) {
    // Country codes must be two Latin capitals: "gr", "G" and "1T" are written as typed but
    // flagged. On MTF, transport mode 30 is accepted and 31 refused, and with ED_TIRSEND code 60
    // writes "30" whatever box 60 holds.
    check({
        {47, {{47, "gr"}}, "gr", "Γραμμή 1 Ο κωδικός χώρας Μέσου Μεταφοράς πρέπει να είναι στα ΑΓΓΛΙΚΑ\n"},
        {47, {{47, "G"}}, "G", "Γραμμή 1 Ο κωδικός χώρας Μέσου Μεταφοράς πρέπει να είναι στα ΑΓΓΛΙΚΑ\n"},
        {47, {}, "", ""},
        {40, {{84, "4000"}}, "", "Γραμμή 1 Οι κωδ.χωρών Αποσ/λής-Κατ/γής-Προορισμού να είναι συμπληρωμενοι\n"},
        {40, {{84, "7100"}}, "", ""},
        {44, {{44, "1T"}}, "1T", "Γραμμή 1 Οι κωδ.χωρών Αποσ/λής-Κατ/γής-Προορισμού να είναι στα ΑΓΓΛΙΚΑ\n"},
        {80, {{84, "4000"}}, "", "", "EXP"},
        {54, {{54, "eu"}}, "eu", "Ο κωδικός χώρας Νομίσματος πρέπει να είναι στα ΑΓΓΛΙΚΑ\n"},
        {53, {{59, "3"}}, "", "Στις εξαγωγές απαιτείται Κωδ. Χώρας Μέσου Μεταφοράς\n", "EXP"},
        {53, {{59, "2"}}, "", "", "EXP"},
        {59, {{59, "3"}}, "3", ""},
        {59, {{59, "6"}}, "6", "Λάθος κωδικός τρόπου μεταφοράς (θεση 25,26)\n"},
        {59, {{59, "0"}}, "0", "Λάθος κωδικός τρόπου μεταφοράς (θεση 25,26)\n"},
        {59, {{59, "30"}}, "30", "", "MTF"},
        {59, {{59, "31"}}, "31", "Λάθος κωδικός τρόπου μεταφοράς (θεση 25,26)\n", "MTF"},
        {60, {{60, "99"}}, "30", "", "MTF", DISKET::ED_TIRSEND},
        {59, {{59, "6"}, {2, "T2L"}}, "6", ""},
        {64, {{64, "GR001234"}}, "GR001234", ""},
        {64, {{64, "GR00123"}}, "GR00123", "Γραμμή 1 Στο Τελ. Εξόδου-Προορισμού απαιτείται διεθνής Κωδικός GR00200x\n"},
        {64, {{64, "1R001234"}}, "1R001234", "Γραμμή 1 Στο Τελ. Εξόδου-Προορισμού απαιτείται διεθνής Κωδικός GR00200x\n"},
        {64, {}, "", "Στις εξαγωγές πρέπει να συμπληρωθεί το τελωνείο εξόδου (Θέση 29)\n", "EXP"},
        {205, {{205, " GR123456789 "}}, "GR123456", ""},
    });
    // Modes 4 and 8 take the office from the TIR data; numbers of any size are compared whole.
    auto R = one({64, {}, "", "", "MTF", DISKET::ED_TIR}, 1, nullptr, [](DISKET::RUN& r) { r.ST_TIR[3] = "DE001234"; });
    // With ED_TIR on MTF, code 64 writes the office placed in ST_TIR[3] by the hook, even though
    // box 64 is empty.
    EXPECT_EQ(val(R), "DE001234");
    EXPECT_EQ(DISKET::ROUNDED(1e20), 1e15);
    EXPECT_EQ(DISKET::FIXED(1e20, 2), "100000000000000000000.00");
}

TEST_F(Values, DeclarationTypeProcedureWarehouseAndMarks) {
    // Box 2 is split at its first blank: code 994 writes the part before it and code 993 the part
    // after. With ED_AUTO, code 993 takes the first digit of box 84; 8 is refused. Code 989 takes
    // the last group of box 79 on imports and writes "0000" on exports.
    check({
        {994, {{2, "IM A"}}, "IM", ""},
        {993, {{2, "IM A"}}, "A", ""},
        // Box 2 is read as it stands, up to its first blank: a type alone is the type; the
        // missing sub-type is told by code 993.
        {994, {{2, "IM"}}, "IM", ""},
        {993, {{2, "IM"}}, "I", "Γραμμή 1 Λάθος καθεστώς Δ/σης 1β (A..F,Χ,Υ,Ζ)\n"},
        {994, {{2, "IMA"}}, "IMA", "Γραμμή 1 Το Καθεστώς πρέπει να είναι [ IM,CO,EX,EU ] στα ΑΓΓΛΙΚΑ\n"},
        {994, {{2, "IMABCDE"}}, "", "Γραμμή 1 Το Καθεστώς πρέπει να είναι [ IM,CO,EX,EU ] στα ΑΓΓΛΙΚΑ\n"},
        {994, {{2, " IM A"}}, "", "Γραμμή 1 Το Καθεστώς πρέπει να είναι [ IM,CO,EX,EU ] στα ΑΓΓΛΙΚΑ\n"},
        {993, {{2, "IMA"}}, "I", "Γραμμή 1 Λάθος καθεστώς Δ/σης 1β (A..F,Χ,Υ,Ζ)\n"},
        {993, {{84, "4000"}}, "4", "", "IMP", DISKET::ED_AUTO},
        {993, {{84, "8000"}}, "8", "Γραμμή 1 Λάθος καθεστώς Δ/σης\n", "IMP", DISKET::ED_AUTO},
        {85, {{85, "G"}}, "G", "Γραμμή 1 Λάθος Κατηγορία Μέτρου 37β (Σωστοί κωδικοί 0,3,Α..F)\n"},
        {85, {{85, "A01"}}, "A", ""},
        {911, {{144, "A123456"}}, "A", ""},
        {912, {{144, "A123456"}}, "GR", ""},
        {911, {{144, "A1234"}}, "", ""},
        {912, {{144, "G123456"}}, "", ""},
        {989, {{79, "12345678 90 1234 5678 ABCD"}}, "ABCD", ""},
        {989, {{79, "12345678 90 1234 5678 ABCD"}}, "0000", "", "EXP"},
        {66, {}, "", "Στο πρώτο είδος πρέπει να συμπληρωθούν τα Σημεία & Αριθμοί\n"},
        {66, {{66, "M1"}, {69, "3"}}, "M1  3", ""},
        {966, {{87, "CH1"}, {75, "B"}}, "ΠΛΑΙΣΙΟ: CH1  B", ""},
        {495, {{144, "A123456"}}, "12", ""},
        {910, {{144, "A123456"}}, "345", ""},
        {908, {{144, "12340056"}}, "1234", ""},
        {909, {{144, "12340056"}}, "56", ""},
        {600, {{144, "12340056"}}, "", ""},
        {600, {{144, "12340000"}}, "0", ""},
        {600, {{144, "1234A000"}}, "0", ""},
        {601, {{144, "1234567890123456"}}, "2", ""},
        {909, {{144, "1234567890123456"}}, "1234567890123456", ""},
    });
    // Marks written by a row above 120 are cut to 42.
    Case c{66, {{66, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}, {70, "CCCCCCCCCCCCCCC"}}, "", ""};
    // Box 66 and box 70 are joined with three blanks. At row 121 the result is cut to 42
    // characters (30 A's, three blanks, nine C's); at row 120 it is kept whole at 30 + 3 + 15 =
    // 48.
    EXPECT_EQ(val(one(c, 121)), std::string(30, 'A') + "   " + std::string(9, 'C'));
    EXPECT_EQ(val(one(c, 120)).size(), 48u);
}

TEST_F(Values, GoodsItemFields) {
    // Code 992 writes the first eight digits of box 79 plus its next two, padded with "00" on
    // exports; codes 991 and 990 take the third and fourth groups. Code 56 drops trailing zeros
    // after the point but keeps the point: "2.000" becomes "2.". With currency EUR it is "1.00".
    check({
        {992, {{79, "12345678"}}, "12345678", ""},
        {992, {{79, "12345678"}}, "1234567800", "", "EXP"},
        {991, {{79, "12345678"}}, "", ""},
        {990, {{79, "12345678"}}, "", ""},
        {992, {{79, "12345678 90 1234 5678"}}, "1234567890", ""},
        {991, {{79, "12345678 90 1234 5678"}}, "1234", ""},
        {990, {{79, "12345678 90 1234 5678"}}, "5678", ""},
        {68, {{68, "CTN"}}, "CTN", "Λάθος κωδικός συσκευασίας στο 0ο είδος.\n"},
        {84, {{84, "4200"}}, "42", "Οταν το καθεστώς είναι 42 απαιτείται Αριθ. VIES στον Οικ.Υπέυθυνο [9]\n"},
        {84, {{84, "4"}}, "4", "Κωδ. Καθεστώτος 37α να είναι Τετραψήφιο ( 2+2 ) π.χ 4000\n"},
        {884, {{84, "4078"}}, "78", ""},
        {86, {{86, "12"}, {82, "10"}}, "12", "Το Καθαρό βάρος δεν μπορεί να υπερβαίνει το μικτό βάρος !!\n"},
        {86, {{86, "12"}}, "12", ""},
        {83, {{84, "4000"}}, "", "Η ΠΡΟΤΙΜΗΣΗ να συμπληρώνεται στις εισαγωγές\n"},
        {83, {{2, "CO A"}}, "", ""},
        {90, {{84, "4000"}}, "", "Η τιμή προϊόντος (θέση 42) να συμπληρώνεται στις εισαγωγές\n"},
        {90, {{84, "7100"}}, "", ""},
        {100, {{100, "1234.5"}}, "1234.50", ""},
        {100, {{100, "0.004"}}, "", ""},
        {56, {{56, "1.2500"}}, "1.25", ""},
        {56, {{56, "2.000"}}, "2.", ""},
        {56, {{56, "340.75"}}, "340.75", ""},
        {56, {{56, "340.75"}, {54, "EUR"}}, "1.00", ""},
        {972, {{74, "A"}, {76, "B"}, {77, "C"}}, "A  B", ""},
        {972, {{77, "C"}}, "C", ""},
        {920, {{34, "099999999"}, {8, "010107"}, {20, "45"}}, "099999999/07/45", ""},
        {920, {{34, "099999999"}, {8, "010107"}, {20, "45"}}, "099999999/07/45T", "", "MTF", DISKET::ED_TIR},
        {920, {{34, "099999999"}, {8, "010107"}, {20, "45"}}, "ΔΑΟ/099999999/07/45", "", "IMP", DISKET::ED_DAO},
        {986, {{93, "N935:1234567890123456"}}, "1234567890", ""},
        {987, {{93, "0935:1"}}, "935", ""},
        {986, {{93, ":123"}}, "", ""},
        {986, {{93, "N935:"}}, "", "Γραμμή 1 Λάθος στην 2η γραμμή επισυναπτόμενα (44). Δώσε αριθμό\n"},
        {984, {{94, "N935:"}}, "", "Γραμμή 1 Λάθος στην 3η γραμμή επισυναπτόμενα (44). Δώσε αριθμό\n"},
    });
    // The additional statistical value; a procedure 71 makes the value optional for the run.
    BOD::AY.DAJ = "10";
    // AY.DAJ is set again in the hook because one() calls kind(), which resets BOD::AY; the hook's
    // value is the one the walk sees, and 1234.5 + 10 is written as "1244.50".
    auto R = one({100, {{100, "1234.5"}}, "", ""}, 1, nullptr, [](DISKET::RUN&) { BOD::AY.DAJ = "10"; });
    EXPECT_EQ(val(R), "1244.50");
    // With procedure 7100, an empty code 100 marked "R" gives no error and leaves the row's STATUS
    // as "C". With 4000, the same row gives the empty-mandatory error, which names the code and
    // its PEDIO.
    R = one({100, {{84, "7100"}}, "", ""}, 1, nullptr, [](DISKET::RUN& r) { r.TAB[0].STATUS = "R"; });
    EXPECT_EQ(errors(R), "");
    EXPECT_EQ(R.TAB[0].STATUS, "C");
    R = one({100, {{84, "4000"}}, "", ""}, 1, nullptr, [](DISKET::RUN& r) { r.TAB[0].STATUS = "R"; });
    EXPECT_EQ(errors(R), "Γραμμή 1 Κενή υποχρεωτική θέση 100 P\n");
    // The description from box 74 with switch 14; the ten or twenty characters of a document number.
    UMAS::PAREDE[14].TIMI = 1;
    EXPECT_EQ(val(one({972, {{72, "X"}, {74, "A"}, {75, "B"}}, "", ""})), "A B");
    UMAS::PAREDE[14].TIMI = 0;
    // With HLEK4 set, code 986 keeps all sixteen characters after the colon; otherwise it writes
    // the first ten.
    UMAS::HLEK4 = true;
    EXPECT_EQ(val(one({986, {{93, "N935:1234567890123456"}}, "", ""})), "1234567890123456");
}

// The commodity code taken in its layout however the clerk typed the separators; what fits no
// layout is refused, never cut.
TEST(GoodsCodeLayout, TypedCodesAreLaidOutOrRefused) {
    // A typed commodity code and the layout expected back, or nullptr where LAYGOODSCODE should
    // refuse it.
    struct Typed {
        const char* typed;
        const char* laid;  // nullptr: fits no layout
    };
    // Groups are 8 and 2 digits, then groups of four. Dots, single blanks and no separator all
    // give the same layout: "12345678901234" becomes "12345678 90 1234". A leftover of fewer than
    // four, as in thirteen digits, is refused, as are letters in the first two groups, a dash, a
    // double blank and a sixth group.
    const Typed cases[] = {
        {"", ""},
        {"   ", ""},
        {"12345678", "12345678"},
        {"1234567890", "12345678 90"},
        {"12345678 90", "12345678 90"},
        {"  12345678 90  ", "12345678 90"},
        {"12345678.90.1234", "12345678 90 1234"},
        {"12345678 90 1234 5678 ABCD", "12345678 90 1234 5678 ABCD"},
        // Letters of the further groups typed small: the same code, in capitals.
        {"12345678 90 a1b2 5678 fpa1", "12345678 90 A1B2 5678 FPA1"},
        {"1234567890.zz99", "12345678 90 ZZ99"},
        // A separator after the last group: nothing follows it.
        {"12345678.90.", "12345678 90"},
        {"12345678 90 1234.", "12345678 90 1234"},
        {"1234567890 1234 5678", "12345678 90 1234 5678"},
        {"12345678901234", "12345678 90 1234"},
        {"1234567890123456789ABC", "12345678 90 1234 5678 9ABC"},
        // The picker's eight-digit code: the two digits left blank, the further groups in place.
        {"12345678    0000 0000 1301", "12345678    0000 0000 1301"},
        {"1234567", nullptr},
        {"123456789", nullptr},
        {"12345678901", nullptr},
        {"1234567890123", nullptr},
        {"12345678 9", nullptr},
        {"12345678 9A", nullptr},
        {"12345678 90 123", nullptr},
        {"12345678 90  1234", nullptr},
        {"1234.5678.90", nullptr},
        {"1234 5678 90", nullptr},
        {"ABCDEFGH", nullptr},
        {"ABCDEFGH00", nullptr},
        {"12345678-90", nullptr},
        {"12345678 90 1234 5678 ABCD 1", nullptr},
        {"12345678 90 12\x80" "4", nullptr},
    };
    for (const Typed& c : cases) {
        // The output starts as "junk" so the check proves LAYGOODSCODE always overwrites it: with
        // the layout when the code fits, with "" when it is refused.
        std::string laid = "junk";
        const bool fits = DISKET::LAYGOODSCODE(c.typed, laid);
        EXPECT_EQ(fits, c.laid != nullptr) << c.typed;
        EXPECT_EQ(laid, c.laid ? c.laid : "") << c.typed;
    }
}

TEST_F(Values, TransitCodesAreEmptyOutsideTransit) {
    // Outside transit these codes write nothing and check nothing, even with boxes 181, 182, 11
    // and 65 filled. Box 93 is set empty for every code.
    for (int KV : {181, 182, 183, 184, 289, 291, 505, 511, 521, 565}) {
        auto R = one({KV, {{181, "gr1"}, {182, "NAME"}, {93, ""}, {11, "x"}, {65, "1"}}, "", ""});
        EXPECT_EQ(val(R), "") << KV;
        EXPECT_EQ(errors(R), "") << KV;
    }
    check({
        {181, {{181, "gr1"}}, "gr1", "Λάθος αριθμός EORI Υπόχρεου\n", "MTF"},
        {181, {}, "", "Πρέπει να συμπληρωθούν οι Aριθμοί EORI & Υπόχρεου TIR.\n", "MTF", DISKET::ED_TIR},
        {182, {}, "-", "", "MTF", DISKET::ED_TIR},
        {291, {{181, "DE123"}}, "DE", "", "MTF"},
        {505, {}, "", "Η 2η γραμμή των συνημμένων εγγράφων πρέπει να συμπληρωθεί ΚΩΔ:ΕΝΤΥΠΟ\n", "MTF"},
        {505, {{93, "N380:1"}}, "1", "", "MTF"},
        {511, {{11, "x1"}}, "x1", "Λάθος αριθμός EORI Αποστολέα\n", "MTF"},
    });
}

TEST_F(Values, DaoFields) {
    // The DAO buffer holds 36 lines, all empty at first; each check sets only the lines its code
    // reads.
    DISKET::PBUF dao;
    dao.LINES.assign(36, "");
    // Walks a single code in DAO mode over the buffer, with DAOTYPE set through the hook before
    // the walk.
    auto run = [&](int KV, int type) {
        Case c{KV, {}, "", ""};
        c.EDE = DISKET::ED_DAO;
        return one(c, 1, &dao, [type](DISKET::RUN& r) { r.DAOTYPE = type; });
    };
    struct Cap {
        const char* line5;
        const char* v332;
        const char* v336;
        const char* err336;
    } caps[] = {{"1", "1", "", ""},  {"2", "2", "", ""},  {"3", "", "3", ""},
                {"4", "", "1", ""},  {"5", "", "2", ""},  {"6", "", "4", ""},
                {"7", "", "", "Γραμμή 2 Η ιδιότητα του υπόχρεου πρέπει να είναι από 1 έως 6\n"},
                {"", "", "", "Γραμμή 1 Η ιδιότητα του υπόχρεου πρέπει να συμπληρωθεί\nΓραμμή 2 Η ιδιότητα του υπόχρεου πρέπει να είναι από 1 έως 6\n"}};
    // The run is built by hand so that 332 and 336 share one walk. The output is then "~" + 332's
    // value + "~" + 336's value, and the range error names row 2, where 336 sits.
    for (const auto& c : caps) {
        dao.LINES[5] = c.line5;
        kind("IMP");
        DISKET::RUN R;
        R.EXT = "IMP";
        R.EDE = DISKET::ED_DAO;
        R.BUF = &dao;
        R.TAB[0].KV = 332;
        R.TAB[0].MIKOS = "..5";
        R.TAB[1].KV = 336;
        R.TAB[1].MIKOS = "..5";
        DISKET::WALK(R);
        EXPECT_EQ(R.OUT, std::string("~") + c.v332 + "~" + c.v336) << c.line5;
        EXPECT_EQ(errors(R), c.err336) << c.line5;
    }
    dao.LINES[23] = "01/02/07";
    dao.LINES[26] = " GR001234 ";
    EXPECT_EQ(val(run(402, 2)), "2007");
    EXPECT_EQ(val(run(402, 1)), "");
    EXPECT_EQ(val(run(403, 1)), "GR001234");
    dao.LINES[23] = "1/2/07";
    EXPECT_EQ(errors(run(402, 2)), "Η Ημερομηνία υποβολής γράφεται ως εξής: ΗΗ/ΜΜ/ΕΕ π.χ 19/07/05\n");
    dao.LINES[26] = "";
    EXPECT_EQ(errors(run(403, 1)), "Για εξερχόμενο ΔΑΟ πρέπει να Συμπληρωθεί ο Κωδικός Τελωνείου Β\n");
    dao.LINES[14] = "WVW ZZZ";
    EXPECT_EQ(errors(run(599, 1)), "Γραμμή 1 Αριθμός πλαισίου μόνο Λατινικοί χαρακτήρες & Αριθμοί\n");
    dao.LINES[14] = "WVWZZZ1";
    EXPECT_EQ(errors(run(599, 1)), "");
    dao.LINES[14] = "WVWZZZ-";
    EXPECT_EQ(errors(run(599, 1)), "Γραμμή 1 Αριθμός πλαισίου μόνο Λατινικοί χαρακτήρες & Αριθμοί\n");
    dao.LINES[14] = "";
    EXPECT_EQ(errors(run(599, 1)), "Γραμμή 1 Ο Αριθμός πλαισίου είναι υποχρεωτικός. \n");
    dao.LINES[15] = "ΙΚΑ1234";
    EXPECT_EQ(errors(run(467, 1)), " Αριθμός Κυκλοφορίας: μόνο Λατινικοί χαρακτήρες & Αριθμοί\n");
    EXPECT_EQ(val(run(494, 1)), "-");
    dao.LINES[11] = " PAPAS GIORGOS ";
    EXPECT_EQ(val(run(494, 1)), "PAPAS GIORGOS");
    dao.LINES[23] = "01/02/07";
    UMAS::AFM_EKTEL = "099999999";
    DISKVAS::ANAFDAO = 42;
    EXPECT_EQ(val(run(442, 1)), "099999999/07/42");
    // Without a buffer the DAO codes are empty and check nothing.
    auto R = one({332, {}, "", ""});
    EXPECT_EQ(val(R), "");
    EXPECT_EQ(errors(R), "");
}

TEST_F(Values, ManifestFields) {
    // The manifest buffer holds 27 lines and 721 cells; each test fills only the cells its codes
    // read.
    DISKET::PBUF dil;
    dil.LINES.assign(27, "");
    dil.CELLS.assign(721, "");
    // Row 1 is always code 343 with SYNEIDH 1, and it writes "1". The given codes follow it as
    // rows 2 onward, all with the same length rule.
    auto lineRun = [&](std::vector<int> codes, const char* length = "..30") {
        kind("IMP");
        DISKET::RUN R;
        R.EXT = "IMP";
        R.EDE = DISKET::ED_DILO;
        R.BUF = &dil;
        R.SYNEIDH = 1;
        R.TAB[0].KV = 343;
        R.TAB[0].MIKOS = "..3";
        for (size_t i = 0; i < codes.size(); ++i) {
            R.TAB[i + 1].KV = uint16_t(codes[i]);
            R.TAB[i + 1].MIKOS = length;
            R.TAB[i + 1].PEDIO = "P";
        }
        DISKET::WALK(R);
        return R;
    };
    // Kind 7 in cell 1 has code 358 write "T1", and code 353 writes the state from cell 12.
    dil.CELLS[1] = "7";
    dil.CELLS[12] = "T2F";
    auto R = lineRun({358, 353});
    EXPECT_EQ(R.OUT, "~1~T1~T2F");
    EXPECT_EQ(errors(R), "");
    // An unknown kind leaves 358 empty. A state outside the listed set is still written as typed
    // ("T5") but is flagged.
    dil.CELLS[1] = "X";
    dil.CELLS[12] = "T5";
    R = lineRun({358, 353});
    EXPECT_EQ(R.OUT, "~1~~T5");
    EXPECT_EQ(errors(R), "Δηλωτικό γραμμή 1 θέση 1: Το είδος Φορτωτικής: 0 έως 9 ή κωδικός εγγράφου\n"
                         "Στίχος 1 Η κατάσταση πρέπει να είναι:T,N,T1,C,TRANSIT,T2,T2F,TD,T2M\n");
    // Cell 12 is cleared so the state check stays silent during the kinds table.
    dil.CELLS[12] = "";
    // Cell 1 of a line: a kind digit, or the code of a document as the documents list writes it
    // (a document of its own, as kinds 0 to 5). Line 1 gives the kind of the whole manifest (358),
    // and a fault of its cell 1 is told once, naming the line and the cell.
    struct Kind {
        // The cell 1 text tried, the joined output expected from rows 343, 358, 344, 345 and 346
        // (val drops the leading tilde), and the errors expected.
        const char* cell1;
        const char* out;  // rows 343, 358, 344, 345, 346
        const char* errors;
    } kinds[] = {
        {"N730", "1~~N730~ΦΟΡΤΩΤΙΚΗ ΟΔΙΚΗΣ~", ""},
        {" N730 ", "1~~N730~ΦΟΡΤΩΤΙΚΗ ΟΔΙΚΗΣ~", ""},
        {"Y9231", "1~~Y9231~ΦΟΡΤΩΤΙΚΗ ΟΔΙΚΗΣ~", ""},
        {"3", "1~~3~ΦΟΡΤΩΤΙΚΗ ΟΔΙΚΗΣ~", ""},
        {"7", "1~T1~~~T1", ""},
        {"", "1~~~ΦΟΡΤΩΤΙΚΗ ΟΔΙΚΗΣ~", ""},
        {"N73", "1~~N~ΦΟΡΤΩΤΙΚΗ ΟΔΙΚΗΣ~", "Δηλωτικό γραμμή 1 θέση 1: Το είδος Φορτωτικής: 0 έως 9 ή κωδικός εγγράφου\n"},
        {"ΦΟΡΤ", "1~~Φ~ΦΟΡΤΩΤΙΚΗ ΟΔΙΚΗΣ~", "Δηλωτικό γραμμή 1 θέση 1: Το είδος Φορτωτικής: 0 έως 9 ή κωδικός εγγράφου\n"},
    };
    // Cell 2 holds the name that code 345 writes for every kind except 7; for kind 7 that field is
    // empty and 346 writes "T1".
    dil.CELLS[2] = gr("ΦΟΡΤΩΤΙΚΗ ΟΔΙΚΗΣ");
    for (const Kind& k : kinds) {
        // Cell 1 is stored through gr, so the Greek "ΦΟΡΤ" reaches the engine in the same coding
        // as the form boxes.
        dil.CELLS[1] = gr(k.cell1);
        R = lineRun({358, 344, 345, 346});
        EXPECT_EQ(val(R), k.out) << k.cell1;
        EXPECT_EQ(errors(R), k.errors) << k.cell1;
    }
    // Both cells are emptied so that the container and length checks below see no kind.
    dil.CELLS[1] = dil.CELLS[2] = "";
    // Container lines must count one package: the error names the line and its cell 7.
    dil.CELLS[6] = "58";
    dil.CELLS[7] = "2";
    R = lineRun({350});
    EXPECT_EQ(errors(R), "Δηλωτικό γραμμή 1 θέση 7: Οταν η συσκευασία είναι Container [58] η ποσότητα είναι 1\n");
    // The engine's own checks of a line's cell name it too; a row before the first line names the
    // row of the field table.
    dil.CELLS[6] = "580";
    // "580" does not fit the "..2" rule of code 349, and the engine's own message is prefixed with
    // the manifest line and the cell.
    R = lineRun({349}, "..2");
    EXPECT_EQ(errors(R), "Δηλωτικό γραμμή 1 θέση 6: Λάθος εγγραφή στη θέση 349 P\n");
    // A cell read before the first line row is empty.
    kind("IMP");
    // No 343 row comes first here, so code 348 is walked before any manifest line. It writes
    // nothing, although cell 4 holds "X".
    DISKET::RUN early;
    early.EDE = DISKET::ED_DILO;
    early.BUF = &dil;
    early.TAB[0].KV = 348;
    early.TAB[0].MIKOS = "..9";
    dil.CELLS[4] = "X";
    DISKET::WALK(early);
    EXPECT_EQ(early.OUT, "~");
}

TEST_F(Values, The3122SegmentAndTheDescriptionLog) {
    // Box 144 holds eight digits and box 77 a label; with AREIDOS 1, SEG3122 writes a segment that
    // starts with a line break. It carries the text after the label ("ΑΒ1") in ISO-8859, and the
    // empty box 71 gives the credit quantity error.
    box(144, "12345678");
    box(77, "ΑΠΟΘΗΚΗ: ΑΒ1");
    box(71, "");
    DISKET::RUN R;
    R.EXT = "IMP";
    R.AREIDOS = 1;
    DISKET::WRITERS::SEG3122(R);
    EXPECT_EQ(R.OUT, "\r\n3122:1~2~1~1~" + DISKET::ISO8859(gr("ΑΒ1")) + "~");
    EXPECT_EQ(errors(R), "Οταν υπάρχει Φ.Α. πρέπει να συμπληρωθεί η ποσότητα πίστωσης\n");
    // With a fresh run and box 144 starting with a letter, the writer adds nothing and reports no
    // error.
    box(144, "A1234567");
    R = DISKET::RUN{};
    DISKET::WRITERS::SEG3122(R);
    EXPECT_EQ(R.OUT, "");
    // The log: box 4, then the groups that are not blank.
    box(4, " ΣΗΜΕΙΩΣΗ ");
    box(145, "A00");
    box(146, "1000*0.05");
    box(148, "50.00");
    box(152, "123.45");
    R = DISKET::RUN{};
    R.AREIDOS = 1;
    DISKET::WRITERS::DESCLOG(R);
    // Each box as it stands (the amounts left in their boxes), cut or padded: 3, 17, 3, and 12
    // right-justified.
    EXPECT_EQ(R.LOGT, DISKET::ISO8859(gr("0:ΣΗΜΕΙΩΣΗ")) + "\r\n" + "1:A00 1000*0.05" + std::string(8, ' ') + " " +
                          std::string(3, ' ') + " " + "  50.00     \r\n" + "1:" + std::string(26, ' ') +
                          "  123.45    \r\n");
}

TEST_F(Values, TheDeclarantWarningStaysUntilEsc) {
    // Box 34 against the consignee's stripped EORI "123456789": a match gives IDIOS 1. The firm's
    // own AFM_EKTEL gives 2 without a warning, and any other number gives 2 with the warning
    // shown.
    struct C {
        const char* b34;
        uint8_t idios;
        bool warned;
    } cases[] = {{"123456789", 1, false}, {"099999999", 2, false}, {"555555555", 2, true}};
    for (const auto& c : cases) {
        kind("IMP");
        box(21, "GR123456789");
        box(34, c.b34);
        int waits = 0;
        std::string screen, sheetLock;
        // At the first wait the hook records the screen and the sheet file, then sends keys that
        // must not close the warning. At the second wait it sends Esc. Two waits therefore prove
        // that only Esc ended the warning.
        con->onIdle = [&] {
            ++waits;
            if (waits == 1) {
                screen = con->dump();
                // the sheets' lock is free while the warning waits: other workstations go on
                sheetLock = TESTS::readFile(company(0) + "/FBIS.DAT");
                con->keys("x");
                con->key(PLAT::SC::F2);
                con->key(PLAT::SC::UP);
            } else {
                con->keys("\x1b");
            }
        };
        DISKET::RUN R;
        R.EXT = "IMP";
        R.EDE = DISKET::ED_SEND;
        R.TAB[0].KV = 272;
        R.TAB[0].MIKOS = "..20";
        R.TAB[1].KV = 798;
        R.TAB[1].MIKOS = "..2";
        R.TAB[2].KV = 796;
        R.TAB[2].MIKOS = "..2";
        DISKET::WALK(R);
        // The hook is dropped before the checks, since it holds references to locals of this loop
        // pass.
        con->onIdle = nullptr;
        EXPECT_EQ(R.IDIOS, c.idios) << c.b34;
        EXPECT_EQ(waits, c.warned ? 2 : 0) << c.b34;
        if (c.warned) {
            EXPECT_NE(screen.find("ΠΡΟΣΟΧΗ: ΑΛΛΟΣ Α.Φ.Μ. ΔΙΑΣΑΦΙΣΤΗ"), std::string::npos);
            EXPECT_EQ(sheetLock, std::string(1, '\0')) << "FBIS held during the warning";
        }
        // Code 272 writes the stripped number. Code 798 writes "GR" only when IDIOS is 2, and code
        // 796 writes IDIOS itself, giving "~123456789~GR~2" or "~123456789~~1".
        EXPECT_EQ(R.OUT, std::string("~123456789~") + (c.idios == 2 ? "GR" : "") + "~" + std::to_string(c.idios));
    }
}
