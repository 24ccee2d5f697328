// The real program on the demo: an export of two items on an invoice in dollars (box 54 USD at
// 1.085, box 55 the whole invoice, 13500). Item 1's value row USD 9000 /1.0850 is 8294.93, item 2 on
// the continuation sheet 4147.47. The cursor is taken through boxes 54 and 56, then F4 and the
// segment run (Shift-F2): the stored box 100 and the items' values sent are the sums of their
// rows, never the whole invoice (12442.40), which would declare 16589.87 for goods of 12442.40.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "declarations/store_form.h"
#include "e2e/demo_e2e.h"

namespace {

// Item 2 (sheet 02, item 02) of declaration NUMBER, stored by this process: its value row and the
// value box 50 as the sheet editor computes them.
bool storeItem2(const std::string& number) {
    for (int b = 1; b <= BOD::SHEET_BOXES; ++b) BOD::BOS(BOD::BIS, BOD::GB, b, "");
    BOD::AYB = BOD::MOT{};
    const std::vector<std::pair<int, std::string>> boxes = {
        {1, "02"},           {3, "02"},        {4, "MACHINE PARTS"}, {10, number}, {23, "MACHINE PARTS"},
        {50, "   4147.47"}, {92, "USD"},       {93, "4500 /1.0850"}, {94, "EUR"}, {95, "   4147.47"}};
    for (const auto& [b, text] : boxes) BOD::BOS(BOD::BIS, BOD::GB, b, text);
    BOD::BM = UMAS::LEJU(number + "0202", 14);
    BOD::BOB = false;
    return EKDO::KATB().stored;
}

// Box B of declaration NUMBER as stored (read whole into this process's form); "?" while it cannot
// be read.
std::string storedBox(const std::string& number, int b) {
    BOD::TM = UMAS::LEJU(number, 10);
    BOD::LL = 23;
    EK0::CHO();
    if (!BOD::BOO || !EK0::DISF_RUF(true)) return "?";
    return UMAS::trim(BOD::SOB(BOD::DIA, BOD::GV, b));
}

// The item lines ("0031:") of a segment file.
std::vector<std::string> itemLines(const std::string& segments) {
    std::vector<std::string> out;
    for (size_t at = segments.find("0031:"); at != std::string::npos; at = segments.find("0031:", at + 1))
        out.push_back(segments.substr(at, segments.find('\r', at) - at));
    return out;
}

TEST(ValueRowsEndToEnd, TheCursorThroughBoxes54And56LeavesEachItemTheSumOfItsRows) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    if (!TESTS::haveFixedClock()) GTEST_SKIP() << "libfaketime is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    ASSERT_TRUE(DEMOE2E::storeDeclaration(
        "EXP", "700", "101226",
        {{2, "EX A"},          {9, "101226"},       {11, "GR123456789"},  {12, "ACME"},
         {15, "01"},           {16, "02"},          {18, "2"},            {20, "7"},
         {22, "BUYER LTD"},    {23, "1 HIGH STREET"}, {24, "LONDON"},     {34, "123456789"},
         {54, "USD"},          {55, "13500"},       {56, "1.0850"},       {72, "MACHINE PARTS"},
         {100, "   8294.93"},  {142, "    EXP USD"}, {145, "USD"},        {146, "9000 /1.0850"},
         {147, "EUR"},         {148, "   8294.93"}, {179, "   8294.93"}}));
    ASSERT_TRUE(storeItem2("700"));

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(DEMOE2E::newDeclaration(t, "2", "ΕΞΑΓΩΓΗΣ", "700")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("BUYER LTD")) << t.screen();  // the stored export opened
    // A page down and box by box through 54, 55 and 56 to 57, where a mark tells the store's end.
    t.keys("NPage");
    ASSERT_TRUE(DEMOE2E::fillTo(t, "αα  57", {})) << t.screen();
    t.text("X");
    t.keys("F4");
    for (int i = 0; i < 100 && storedBox("700", 57) != "X"; ++i) usleep(50000);
    ASSERT_EQ(storedBox("700", 57), "X") << t.screen();
    EXPECT_EQ(storedBox("700", 100), "8294.93") << "the sum of the page's value rows, not 13500 / 1.085";

    t.keys("S-F2");
    // An export of more than one item names its transport document first.
    ASSERT_TRUE(t.waitFor("ΕΓΓΡΑΦΟ  ΜΕΤΑΦΟΡΑΣ")) << t.screen();
    t.text("N730");
    t.keys("Enter");
    t.text("CMR1");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("ΝΑ ΓΙΝΕΙ ΑΡΧΕΙΟ ASCII")) << t.screen();
    t.text("Ν");
    ASSERT_TRUE(t.waitFor("ΑΡΙΘΜΟΣ ΣΦΑΛΜΑΤΩΝ:   0")) << t.screen() << TESTS::readFile(work.file("ERROR.TXT"));
    const std::string segments = TESTS::readFile(work.file("drives/c/ICIS/EDE/D7.TXT"));
    const std::vector<std::string> items = itemLines(segments);
    ASSERT_EQ(items.size(), 2u) << segments;
    EXPECT_NE(items[0].find("~8294.93~"), std::string::npos) << items[0];
    EXPECT_NE(items[1].find("~4147.47~"), std::string::npos) << items[1];
    EXPECT_EQ(segments.find("12442.40"), std::string::npos) << segments;
    t.keys("Space");
    ASSERT_TRUE(t.waitGone("ΑΡΙΘΜΟΣ ΣΦΑΛΜΑΤΩΝ")) << t.screen();
}

}  // namespace
