// The real program on the demo: a template slot takes the declaration number as "NUDI.DAT" holds
// it, left-aligned and blank-padded to ten ("YPDI.DAT" slot 1: 0A "4711      "); a slot of an older
// file holding the number unpadded (04 "4712") still opens its declaration and is written padded
// on the next store.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/demo_e2e.h"

namespace {

TEST(TemplatesEndToEnd, ASlotHoldsItsNumberPaddedToTenAndAnOldUnpaddedSlotStillOpens) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string ypdi = work.file("DATABASE/ARXEIO0/YPDI.DAT");
    ASSERT_TRUE(DEMOE2E::storeDeclaration("IMP", "4712", "010126", {{22, "OLD TEMPLATE LTD"}}));
    std::string slots = TESTS::readFile(ypdi);
    ASSERT_EQ(slots.size(), 55808u);
    slots.replace(218, 5, std::string("\x04" "4712"));  // slot 2 as an older program wrote it
    TESTS::writeFile(ypdi, slots);

    TESTS::Tmux t(work.path(), std::string(KORVEX_BIN) + " 1");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(INSTALL::demoCompanies()[0][0])) << t.screen();
    t.text("1");
    ASSERT_TRUE(t.waitFor("ΕΙΣΑΓΩΓΗΣ")) << t.screen();
    t.text("5");
    ASSERT_TRUE(t.waitFor("ΥΠΟΔΕΙΓΜΑΤΑ ΔΙΑΣΑΦΗΣΕΩΝ")) << t.screen();

    // Slot 1: a new declaration 4711, stored from the editor.
    t.keys("Enter");
    t.text("4711");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   2")) << t.screen();
    t.text("IM");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   3")) << t.screen();
    t.keys("F4");
    for (int i = 0; i < 100 && TESTS::readFile(ypdi)[0] == 0; ++i) usleep(50000);
    std::string y = TESTS::readFile(ypdi);
    ASSERT_EQ(y.size(), 55808u);
    EXPECT_EQ(y.substr(0, 11), std::string("\x0A" "4711      "));
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΥΠΟΔΕΙΓΜΑΤΑ ΔΙΑΣΑΦΗΣΕΩΝ")) << t.screen();

    // Slot 2, unpadded: its number opens declaration 4712; the store writes the slot padded.
    t.keys("Down");
    t.keys("Enter");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("αα   1")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("OLD TEMPLATE LTD")) << t.screen();
    t.keys("F4");
    for (int i = 0; i < 100 && TESTS::readFile(ypdi)[218] == 4; ++i) usleep(50000);
    y = TESTS::readFile(ypdi);
    EXPECT_EQ(y.substr(218, 11), std::string("\x0A" "4712      "));
    EXPECT_EQ(y.substr(218 + 51, 16), "OLD TEMPLATE LTD") << "its summary from the form";
    EXPECT_EQ(y.substr(0, 11), std::string("\x0A" "4711      ")) << "slot 1 as it was";
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΥΠΟΔΕΙΓΜΑΤΑ ΔΙΑΣΑΦΗΣΕΩΝ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΚΑΤΑΧΩΡΗΣΗ ΝΕΑΣ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor(INSTALL::demoCompanies()[0][0])) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
}

}  // namespace
