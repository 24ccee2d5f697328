// The real program on the demo: an invoice dated 31 February (main menu 6, 1, date 310226). The
// date is refused with the bell and why on row 23, whole within the row; the field then shows the
// date it had and keeps the cursor, and the invoice is stored with a real date only.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/demo_e2e.h"

namespace {

TEST(InvoiceDatesEndToEnd, ThirtyFirstOfFebruaryIsRefusedWithItsReasonAndTheCursorStays) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    if (!TESTS::haveFixedClock()) GTEST_SKIP() << "libfaketime is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string records = TESTS::readFile(dir + "/TM.DAT");

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(DEMOE2E::openInvoiceEditor(t)) << t.screen();
    t.keys("Enter");  // the proposed number
    ASSERT_TRUE(t.waitForLine(3, "101226")) << t.screen();
    t.keys("C-y");
    t.text("310226");
    t.keys("Enter");
    const std::string why = "ΑΚΥΡΗ ΗΜΕΡΟΜΗΝΙΑ 31/02/26: Ο ΜΗΝΑΣ 02/2026 ΕΧΕΙ 28 ΗΜΕΡΕΣ";
    ASSERT_TRUE(t.waitForLine(23, why)) << t.screen();
    // Row 23 holds it whole: after it only blanks up to the row's end.
    const std::string row = t.line(23);
    EXPECT_EQ(row.find_first_not_of(' ', row.find(why) + why.size()), std::string::npos) << row;
    t.keys("Space");
    ASSERT_TRUE(t.waitGone("ΑΚΥΡΗ")) << t.screen();
    EXPECT_NE(t.line(3).find("101226"), std::string::npos) << t.screen();
    EXPECT_EQ(t.format("#{cursor_y}"), "2") << "the cursor stays on the date's row";

    // A real day is taken: the cursor goes on to the declaration field (row 4).
    t.keys("C-y");
    t.text("280226");
    t.keys("Enter");
    for (int i = 0; i < 100 && t.format("#{cursor_y}") != "3"; ++i) usleep(50000);
    EXPECT_EQ(t.format("#{cursor_y}"), "3") << t.screen();
    EXPECT_NE(t.line(3).find("280226"), std::string::npos) << t.screen();
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0);
    EXPECT_EQ(TESTS::readFile(dir + "/TM.DAT"), records) << "nothing stored";
}

}  // namespace
