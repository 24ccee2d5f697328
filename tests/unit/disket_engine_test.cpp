// The row engine of the segment file: grammar, checks, item blocks over stored sheets, consumed
// rows, the character conversion.
#include "platform/codepage.h"
#include "submission/disket.h"
#include "submission/diskvas.h"
#include "unit/disket_fixture.h"

using namespace DISKETTEST;

// Codes from 1001 up start a segment line: 1001 writes "0001:1" and 1002 writes "\r\n0002:1". Box
// rows append "~" and the box value, box 8's 150326 turning into 20260315, and a 999 row appends
// its literal, here X.
TEST_F(Disket, HeadsFieldsAndLiteralsFormOneLinePerSegment) {
    box(5, "12");
    box(8, "150326");
    auto R = walk({{1, 1001, "H", "R", "6"}, {2, 5, "B5", "", "..12"}, {3, 8, "DATE", "", "8"},
                   {4, 1002, "H2", "", "6"}, {5, 999, "LIT", "", "..5", "", "X"}});
    EXPECT_EQ(R.OUT, "0001:1~12~20260315\r\n0002:1~X");
    EXPECT_EQ(R.CERR, 0) << errors(R);
}

// Each case walks a one-row table. The length rule "..5" allows up to five characters and "8"
// exactly eight; type ν gives 12 a decimal as 12.0, N refuses letters, and R in the fourth column
// makes an empty value an error. At table row 160 the same empty mandatory row brings no error
// line, and codes 1000 and 0 write nothing unless flagged C.
TEST_F(Disket, ValueChecksWriteTheirLinesAndStillWriteTheValue) {
    struct Case {
        Row row;
        const char* written;
        const char* error;  // "" for none
    } cases[] = {
        {{1, 999, "ΠΟΣΟ", "", "..12", "ν", "12"}, "~12.0", ""},
        {{1, 999, "ΠΟΣΟ", "", "..12", "ν", "12.5"}, "~12.5", ""},
        {{1, 999, "ΠΟΣΟ", "", "..12", "ν", "1.2.3"}, "~1.2.3", "Γραμμή 1 Λάθος δεκαδικά ψηφία στη θέση 999 ΠΟΣΟ"},
        {{1, 999, "ΑΡΙΘΜΟΣ", "", "..12", "N", "12A"}, "~12A", "Γραμμή 1 Γράμματα σε Αριθμητικό πεδίο ΑΡΙΘΜΟΣ"},
        {{1, 999, "ΑΡΙΘΜΟΣ", "", "..12", "Ν", "1.5"}, "~1.5", ""},
        {{1, 999, "ΚΩΔ", "", "..5", "", "ABCDEF"}, "~ABCDEF", "Γραμμή 1 Λάθος εγγραφή στη θέση 999 ΚΩΔ"},
        {{1, 999, "ΚΩΔ", "", "..5", "", "ABCDE"}, "~ABCDE", ""},
        {{1, 999, "ΚΩΔ", "", "8", "", "1234567"}, "~1234567", "Γραμμή 1 Λάθος εγγραφή στη θέση 999 ΚΩΔ"},
        {{1, 999, "ΚΩΔ", "", "8", "", "12345678"}, "~12345678", ""},
        {{1, 999, "ΚΩΔ", "", "", "", ""}, "~", ""},
        {{1, 999, "ΚΩΔ", "", "8", "R", ""}, "~", "Γραμμή 1 Λάθος εγγραφή στη θέση 999 ΚΩΔ"},
        {{1, 999, "ΚΩΔ", "R", "..5", "", ""}, "~", "Γραμμή 1 Κενή υποχρεωτική θέση 999 ΚΩΔ"},
        {{160, 999, "ΚΩΔ", "R", "1", "", ""}, "~", ""},
        {{1, 1000, "ΤΙΠΟΤΑ", "", "", "", "X"}, "", ""},
        {{1, 0, "", "", "", "", ""}, "", ""},
        {{1, 0, "ΚΕΝΟ", "C", "", "", ""}, "~", ""},
    };
    // errors joins the error lines each with a trailing "\n", so one failed check reads as the
    // message plus "\n" and a clean row as "".
    for (const auto& c : cases) {
        auto R = walk({c.row});
        EXPECT_EQ(R.OUT, gr(c.written)) << c.row.PEDIO << " " << c.row.TIMES;
        EXPECT_EQ(errors(R), *c.error ? std::string(c.error) + "\n" : "") << c.row.PEDIO << " " << c.row.TIMES;
    }
}

// The 399 row writes box 5 here. A small r is waived only for rows walked after that row while box
// 5 holds 12: placed before it, or with box 5 at 13, the empty field is reported at its own table
// line.
TEST_F(Disket, ASmallRIsMandatoryUnlessTheTypeRowFoundBox5To12) {
    box(5, "12");
    auto R = walk({{1, 399, "ΤΥΠΟΣ", "", "2"}, {2, 999, "ΠΕΔΙΟ", "r", "..5"}});
    EXPECT_EQ(R.OUT, "~12~");
    EXPECT_EQ(R.CERR, 0) << errors(R);
    R = walk({{1, 999, "ΠΕΔΙΟ", "r", "..5"}, {2, 399, "ΤΥΠΟΣ", "", "2"}});
    EXPECT_EQ(errors(R), "Γραμμή 1 Κενή υποχρεωτική θέση 999 ΠΕΔΙΟ\n");
    box(5, "13");
    R = walk({{1, 399, "ΤΥΠΟΣ", "", "2"}, {2, 999, "ΠΕΔΙΟ", "r", "..5"}});
    EXPECT_EQ(errors(R), "Γραμμή 2 Κενή υποχρεωτική θέση 999 ΠΕΔΙΟ\n");
}

// Codes from 1000 to 1999 lose their 1000 and are right-aligned in four (1031 gives "  31"), codes
// from 2000 stand as they are, and 12 gets no padding.
TEST_F(Disket, CodeTextsOfTheErrorLines) {
    EXPECT_EQ(DISKET::CODETEXT(1031), "  31");
    EXPECT_EQ(DISKET::CODETEXT(1999), " 999");
    EXPECT_EQ(DISKET::CODETEXT(2000), "2000");
    EXPECT_EQ(DISKET::CODETEXT(3125), "3125");
    EXPECT_EQ(DISKET::CODETEXT(12), "12");
    // A head that breaks its length rule is quoted by its segment number.
    auto R = walk({{1, 1031, "ΕΙΔΟΣ", "R", "5"}});
    EXPECT_EQ(errors(R), "Γραμμή 1 Λάθος εγγραφή στη θέση   31 ΕΙΔΟΣ\n");
}

namespace {

// A table with a goods block of rows 101..196 (the item row, the sheet's package code through a
// literal) and a trailer at row 200.
std::vector<Row> itemTable() {
    // Row 2 takes the item count from box 18, rows 101..103 form the block (head 1031, item number
    // from box 78, literal I), and 1099 at row 200 writes "0099:1" once after every item.
    return {{1, 1001, "H", "R", "6"},        {2, 18, "ΕΙΔΗ", "R", "..3", "N"}, {101, 1031, "ΕΙΔΟΣ", "R", "6"},
            {102, 78, "Α/Α", "R", "..3", "N"}, {103, 999, "ΣΤΑΘΕΡΟ", "", "..5", "", "I"}, {200, 1099, "ΤΕΛΟΣ", "", "6"}};
}

}  // namespace

// Items 2..5 come from stored sheets: code from sheet box 19, name "-", quantity from box 20, and
// box 42 split at its colon into code and name with blanks trimmed. Item 3 also gets a MOT, whose
// ON, ER and TY replace code, name and quantity.
TEST_F(Disket, TheGoodsBlockIsWalkedOncePerItemLoadingEachSheet) {
    box(18, "5");
    // The stored sheets below need a working store; the test ends here if it is not there.
    ASSERT_TRUE(STORETEST::store().stored);
    BOD::MOT m;
    m.ON = "PK";
    m.ER = "MARKS";
    m.TY = "7";
    for (int n = 2; n <= 5; ++n)
        storeItem("123", n, {{19, "CT"}, {20, std::to_string(10 * n)}, {42, "N935:  INV-" + std::to_string(n) + " "}},
                  n == 3 ? m : BOD::MOT{});
    auto R = walk(itemTable());
    EXPECT_EQ(R.CERR, 0) << errors(R);
    expectGolden("items5.txt", R.OUT);
    EXPECT_EQ(R.AREIDOS, 5);
    EXPECT_EQ(R.SYSBUF[2][1].CODE, "CT");
    EXPECT_EQ(R.SYSBUF[2][1].NAME, "-");
    EXPECT_EQ(R.SYSBUF[2][1].POSOT, "20      ");  // sheet box 20 as it stands, cut to 8
    EXPECT_EQ(R.SYSBUF[3][1].CODE, "PK");
    EXPECT_EQ(R.SYSBUF[3][1].NAME, "MARKS");
    EXPECT_EQ(R.SYSBUF[3][1].POSOT, "7");
    EXPECT_EQ(R.EGGR_BIS[5][1].EGGCODE, "N935");
    EXPECT_EQ(R.EGGR_BIS[5][1].EGGNAME, "INV-5");
}

// (n - 2) / 3 + 2 puts items 2, 3, 4 on sheet 2 and item 5 on sheet 3, which the codes S2 and S3
// bear out.
TEST_F(Disket, ItemsSitThreeToASheetAndTwoInTheVehicleModes) {
    box(18, "5");
    ASSERT_TRUE(STORETEST::store().stored);
    // Three to a sheet: items 2, 3, 4 on sheet 2 and item 5 on sheet 3.
    for (int n = 2; n <= 5; ++n) storeItem("123", n, {{19, "S" + std::to_string((n - 2) / 3 + 2)}});
    auto R = walk(itemTable());
    EXPECT_EQ(R.CERR, 0) << errors(R);
    EXPECT_EQ(R.SYSBUF[4][1].CODE, "S2");
    EXPECT_EQ(R.SYSBUF[5][1].CODE, "S3");
    // The vehicle modes: items 2 and 3 on sheet 2, 4 and 5 on sheet 3, block 111..217.
    for (int n = 2; n <= 5; ++n) storeItem("123", n, {{19, "V"}}, BOD::MOT{}, true);
    std::vector<Row> rows = {{1, 18, "ΕΙΔΗ", "R", "..3"}, {111, 78, "Α/Α", "R", "..3"}};
    // In the vehicle mode the block starts at 111, and each of the five items writes only its
    // number from box 78 after the count.
    R = walk(rows, "IMP", DISKET::ED_AUTO);
    EXPECT_EQ(R.CERR, 0) << errors(R);
    EXPECT_EQ(R.OUT, "~5~1~2~3~4~5");
}

// A table may name the commodity code's box itself (79, or 29 of the sheet): each item sends its
// own code, in its layout, in the declaration modes and in the vehicle modes (two items a sheet).
TEST_F(Disket, ATableNamingBox79Or29SendsEachItemsOwnCodeInItsLayout) {
    // Item 1's code comes from main box 79: 87032190.00. is written 87032190 00, and the sheets'
    // 8704219100 as 87042191 00; both the 79 and the 29 row write the item's own code.
    box(18, "3");
    box(79, "87032190.00.");
    ASSERT_TRUE(STORETEST::store().stored);
    for (const uint8_t EDE : {DISKET::ED_FILE, DISKET::ED_AUTO}) {
        const bool vehicles = EDE == DISKET::ED_AUTO;
        storeItem("123", 2, {{29, "8704219100"}}, BOD::MOT{}, vehicles);
        storeItem("123", 3, {{29, "87089997 00"}}, BOD::MOT{}, vehicles);
        // The block starts at 111 in the vehicle mode and at 101 otherwise.
        const int first = vehicles ? 111 : 101;
        auto R = walk({{1, 18, "ΕΙΔΗ", "R", "..3"},
                       {first, 78, "Α/Α", "R", "..3"},
                       {first + 1, 79, "ΚΩΔΙΚΟΣ", "", "..26"},
                       {first + 2, 29, "ΚΩΔΙΚΟΣ", "", "..26"}},
                      "IMP", EDE);
        EXPECT_EQ(R.CERR, 0) << errors(R);
        EXPECT_EQ(R.OUT, "~3~1~87032190 00~87032190 00~2~87042191 00~87042191 00~3~87089997 00~87089997 00")
            << int(EDE);
    }
}

// Item 4 has no sheet: its head "0031:1" is still written but nothing after it, item 5 is skipped,
// one error line is given, and the trailer 0099 still ends the output.
TEST_F(Disket, AMissingSheetIsOneLineAndPassesOverTheRestOfTheItems) {
    box(18, "5");
    ASSERT_TRUE(STORETEST::store().stored);
    storeItem("123", 2, {{19, "CT"}});
    storeItem("123", 3, {{19, "CT"}});
    auto R = walk(itemTable());
    EXPECT_EQ(errors(R), "Δεν έχετε καταχωρήσει το 4ο προϊόν σε φύλλο BIS.\n");
    EXPECT_EQ(R.OUT, "0001:1~5\r\n0031:1~1~I\r\n0031:1~2~I\r\n0031:1~3~I\r\n0031:1\r\n0099:1");
}

// No 78 row lies in 101..196, so the block is walked once: X and Y are both written and the one
// error line says the further items were not.
TEST_F(Disket, ABlockWithoutItemRowIsWalkedOnceWithAnErrorLine) {
    box(18, "3");
    auto R = walk({{1, 18, "ΕΙΔΗ", "", "..3"}, {101, 999, "X", "", "..1", "", "X"}, {197, 999, "Y", "", "..1", "", "Y"}});
    EXPECT_EQ(R.OUT, "~3~X~Y");
    EXPECT_EQ(errors(R),
              "Οι γραμμές 101-196 του πίνακα δεν έχουν γραμμή είδους: τα επόμενα είδη δεν γράφτηκαν.\n");
}

// For MTF in ED_TIRSEND the block is rows 149..172: each of the two items writes its head and
// number, and row 173 follows once after them.
TEST_F(Disket, TransitRunsRepeatRows149To172) {
    box(18, "2");
    ASSERT_TRUE(STORETEST::store().stored);
    storeItem("123", 2, {});
    auto R = walk({{1, 18, "ΕΙΔΗ", "", "..3"}, {149, 1031, "H", "", "6"}, {150, 78, "A", "", "..3"}, {173, 999, "E", "", "..1", "", "E"}},
                  "MTF", DISKET::ED_TIRSEND);
    EXPECT_EQ(R.OUT, "~2\r\n0031:1~1\r\n0031:1~2~E");
    EXPECT_EQ(R.CERR, 0) << errors(R);
}

// Box 43's X:1 is a wrong code, box 44's N380 has an empty number and box 45 has no colon, so its
// code stays empty. For MTF with mode 0 the code X is taken and only the empty number remains.
TEST_F(Disket, AttachedDocumentCodesOfASheetAreChecked) {
    box(18, "2");
    ASSERT_TRUE(STORETEST::store().stored);
    storeItem("123", 2, {{42, "N935:A1"}, {43, "X:1"}, {44, "N380:  "}, {45, "NO COLON"}});
    auto R = walk({{1, 18, "ΕΙΔΗ", "", "..3"}, {101, 78, "A", "", "..3"}});
    EXPECT_EQ(errors(R), "Λάθος κωδικός X σε BIS  επισυναπτόμενου εντύπου.(Θέση 44)\n"
                         "Κενός αριθμός συννημένου N380 σε BIS \n");
    EXPECT_EQ(R.EGGR_BIS[2][1].EGGNAME, "A1");
    EXPECT_EQ(R.EGGR_BIS[2][2].EGGCODE, "X");
    EXPECT_EQ(R.EGGR_BIS[2][3].EGGCODE, "N380");
    EXPECT_EQ(R.EGGR_BIS[2][4].EGGCODE, "");
    // Transit declarations take any code.
    R = walk({{1, 18, "ΕΙΔΗ", "", "..3"}, {149, 78, "A", "", "..3"}}, "MTF", 0);
    EXPECT_EQ(errors(R), "Κενός αριθμός συννημένου N380 σε BIS \n");
}

// For IMP the 3180 row writes nothing, so X joins the first line; for EXP it is a head, so its
// line break stands before ~X.
TEST_F(Disket, ConsumedRowsEndAtTheirWriter) {
    // 3180 is consumed for an import; in an export it is a head that is dropped after its line end.
    std::vector<Row> rows = {{1, 1001, "H", "", "6"}, {2, 3180, "ΕΓΓΥΗΣΕΙΣ", "R", "1"}, {3, 999, "X", "", "..1", "", "X"}};
    EXPECT_EQ(walk(rows, "IMP").OUT, "0001:1~X");
    auto R = walk(rows, "EXP");
    EXPECT_EQ(R.OUT, "0001:1\r\n~X");
    EXPECT_EQ(R.CERR, 0) << errors(R);
    // The TIR guarantee segment of modes 4 and 8, written as it stands.
    DISKET::RUN T;
    T.EXT = "MTF";
    T.EDE = DISKET::ED_TIR;
    T.TAB = table({{1, 1001, "H", "", "6"}, {2, 1032, "G", "", ""}});
    T.ST_TIR[1] = "  XA123 ";
    DISKET::WALK(T);
    EXPECT_EQ(T.OUT, "0001:1\r\n0032:1~2~1~1~~XA123~~1");
    // 1025 for a T2L is an ordinary head.
    box(2, "T2L");
    R = walk({{1, 1025, "C", "", "6"}});
    EXPECT_EQ(R.OUT, "\r\n0025:1");
}

// Each of the 256 bytes maps to exactly one byte and 0x00..0x7F stay as they are. Each range maps
// in step from dest, e.g. 0x85 gives 0xC1 + 5 = 0xC6.
TEST_F(Disket, TheConversionToIso88597CoversEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += char(c);
    const std::string iso = DISKET::ISO8859(all);
    ASSERT_EQ(iso.size(), 256u);
    auto at = [&](int c) { return int(uint8_t(iso[size_t(c)])); };
    for (int c = 0; c < 0x80; ++c) EXPECT_EQ(at(c), c);
    struct Range {
        int from, to, dest;
    } ranges[] = {{0x80, 0x90, 0xC1}, {0x91, 0x97, 0xD3}, {0x98, 0xA8, 0xE1}, {0xA9, 0xA9, 0xF3}, {0xAA, 0xAA, 0xF2},
                  {0xAB, 0xAF, 0xF4}, {0xE0, 0xE0, 0xF9}, {0xE1, 0xE3, 0xDC}, {0xE4, 0xE4, 0xFA}, {0xE5, 0xE5, 0xDF},
                  {0xE6, 0xE7, 0xFC}, {0xE8, 0xE8, 0xFB}, {0xE9, 0xE9, 0xFE}};
    for (const auto& r : ranges)
        for (int c = r.from; c <= r.to; ++c) EXPECT_EQ(at(c), r.dest + c - r.from) << c;
    // Outside the letters: the capitals with tonos to their letters, box drawing to "?".
    EXPECT_EQ(at(0xEA), 0xB6);  // Ά
    EXPECT_EQ(at(0xF0), 0xBF);  // Ώ
    EXPECT_EQ(at(0xF4), 0xDA);  // Ϊ
    EXPECT_EQ(at(0xF5), 0xDB);  // Ϋ
    EXPECT_EQ(at(0xC4), '?');
}

// A count of 150 is held at 99 with an error line, and since this table has no item row the block
// message follows.
TEST_F(Disket, MoreThan99ItemsAreRefusedAtTheCountRow) {
    box(18, "150");
    auto R = walk({{1, 18, "ΕΙΔΗ", "", "..3"}});
    EXPECT_EQ(R.SYNEIDH, 99);
    EXPECT_EQ(errors(R), "Γραμμή 1: τα είδη είναι περισσότερα από 99.\n"
                         "Οι γραμμές 101-196 του πίνακα δεν έχουν γραμμή είδους: τα επόμενα είδη δεν γράφτηκαν.\n");
}

// Only row 102's item row writes anything, item 1. Row 213 has no stored sheet behind it, yet the
// walk goes on to row 214 and writes E; CERR counts the two error lines.
TEST_F(Disket, AnItemRowPastRow198WithoutItsSheetGoesOnWithTheNextRow) {
    box(18, "5");
    auto R = walk({{1, 18, "ΕΙΔΗ", "", "..3"}, {102, 78, "A", "", "..3"}, {213, 78, "B", "", "..3"},
                   {214, 999, "E", "", "..1", "", "E"}});
    EXPECT_EQ(R.OUT, "~5~1~E");
    EXPECT_EQ(R.CERR, 2) << errors(R);
}
