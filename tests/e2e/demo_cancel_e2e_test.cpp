// The demo through the real program with the signing stand-in running: invoice 1 for ΑΛΕΞΙΟΥ of
// 100.00 printed and signed, opened again, 500 typed over its amount, F1 refused, then cancelled
// from the charge line: the clerk is told that the change is dropped, the cancellation prints the
// signed amounts, the record keeps them, and the customer's record is again what it was before
// the invoice. A mark typed by hand over it instead keeps the signed amounts too.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/tmux.h"
#include "invoicing/tim0.h"
#include "platform/codepage.h"

namespace {

using TESTS::count;

// In the invoice editor of the demo, with the signing stand-in running: invoice 1 of 100.00 for
// ΑΛΕΞΙΟΥ printed and signed, then opened again and 500 typed over the amount of line 1 (the form
// totals 620.00), the cursor on the reference of line 2. SIGNED gets the record as signed. False
// when a screen did not come.
bool signedThenTypedOver(TESTS::Tmux& t, const std::string& tm, std::string& SIGNED) {
    if (!DEMOE2E::openInvoiceEditor(t) || !DEMOE2E::newInvoiceForAlexiou(t)) return false;
    t.text("100");
    t.keys("Enter");
    if (!DEMOE2E::storeAndPrint(t) || !t.waitFor("2....", 30000)) return false;  // signed and printed: started over
    SIGNED = TESTS::readFile(tm);
    t.keys("C-y");
    t.text("1");
    t.keys("Enter");
    if (!t.waitFor("ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ")) return false;
    t.keys("Enter");  // the date
    t.keys("Enter");  // the declaration
    t.keys("Enter");  // the customer, confirmed by the load
    t.keys("Enter");  // the reference of line 1
    t.keys("C-y");
    t.text("500");
    t.keys("Enter");
    return t.waitFor("620.00");
}

TEST(DemoCancelEndToEnd, ASignedInvoiceWithAnAmountTypedOverItIsCancelledAsSigned) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string tm = dir + "/TM.DAT", mf = dir + "/MF.DAT";
    const std::string port = work.file("drives/ports/LPT1");
    const std::string customers = TESTS::readFile(mf);
    ASSERT_FALSE(customers.empty());
    const DEMOE2E::SigningServer server({"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--now", "10/12/26 09:05"});

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    std::string signedRecord;
    ASSERT_TRUE(signedThenTypedOver(t, tm, signedRecord)) << t.screen();
    ASSERT_EQ(signedRecord.size(), TIM0::RTIM::SIZE);
    ASSERT_GT(TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(signedRecord.data())).PAIPS[1], 0);
    ASSERT_NE(TESTS::readFile(mf), customers);
    const size_t printedBefore = TESTS::readFile(port).size();
    ASSERT_GT(printedBefore, 0u);

    // Opened again, 500 typed over the amount of line 1: F1 is refused.
    t.keys("F1");
    ASSERT_TRUE(t.waitFor("ΔΕΝ ΓΙΝΕΤΑΙ ΑΛΛΑΓΗ ΣΤΟΙΧΕΙΩΝ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΔΕΝ ΓΙΝΕΤΑΙ ΑΛΛΑΓΗ")) << t.screen();
    // F1 left the cursor on the number: on to the charge line, the form still holding 500.
    t.keys("Enter");
    t.keys("Enter");
    t.keys("Enter");
    t.keys("Enter");
    EXPECT_NE(t.screen().find("620.00"), std::string::npos) << t.screen();

    // Cancelled: the change is told dropped, the form shows the signed invoice, and Ν prints it.
    t.keys("S-F10");
    ASSERT_TRUE(t.waitFor("ΟΙ ΑΛΛΑΓΕΣ ΔΕΝ ΚΡΑΤΗΘΗΚΑΝ.")) << t.screen();
    EXPECT_NE(t.screen().find("Ακυρώνεται όπως σημάνθηκε. ESC"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find("124.00"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("620.00"), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΑΚΥΡΩΤΙΚΟ ΤΠΥ")) << t.screen();
    t.text("N");
    ASSERT_TRUE(t.waitFor("2....", 30000)) << t.screen();  // printed: started over
    std::string out;
    for (int i = 0; i < 200; ++i) {
        out = TESTS::readFile(port).substr(printedBefore);
        if (count(out, PLAT::gr("ΑΚΥΡΩΤΙΚΟ του ΤΠΥ")) >= 3) break;
        usleep(50000);
    }
    EXPECT_EQ(count(out, PLAT::gr("ΑΚΥΡΩΤΙΚΟ του ΤΠΥ")), 3) << out;  // the series' three copies
    EXPECT_GE(count(out, "-124.00"), 3) << out;
    EXPECT_GE(count(out, "-100.00"), 3) << out;
    for (const char* never : {"500.00", "620.00", "-120.00"}) EXPECT_EQ(out.find(never), std::string::npos) << never << "\n" << out;
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0) << t.screen();

    // The record keeps 100.00 and all it was signed with, and holds its cancellation; the
    // customer's record is again what it was before the invoice.
    const std::string now = TESTS::readFile(tm);
    ASSERT_EQ(now.size(), TIM0::RTIM::SIZE);
    EXPECT_EQ(now.substr(0, TIM0::RTIM::O_AKNUM), signedRecord.substr(0, TIM0::RTIM::O_AKNUM));
    const TIM0::RTIM r = TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(now.data()));
    EXPECT_EQ(r.XR[1], 10000);
    EXPECT_EQ(r.AKNUM, 1);
    EXPECT_GT(r.AKPAIP, 0);
    EXPECT_EQ(TESTS::readFile(mf), customers);
}

// Signed, 500 typed over it, then a mark typed by hand (Shift-F4, Shift-F9, 7, Enter): the clerk is
// told that the change is dropped and the form shows the invoice as signed, with the new mark; the
// record keeps 100.00 and everything it was signed with but that mark, and ΑΛΕΞΙΟΥ's totals are as
// the signing left them.
TEST(DemoCancelEndToEnd, AMarkTypedByHandOverASignedInvoiceKeepsItAsSigned) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string tm = dir + "/TM.DAT", mf = dir + "/MF.DAT";
    const DEMOE2E::SigningServer server({"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--now", "10/12/26 09:05"});

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    std::string signedRecord;
    ASSERT_TRUE(signedThenTypedOver(t, tm, signedRecord)) << t.screen();
    ASSERT_EQ(signedRecord.size(), TIM0::RTIM::SIZE);
    const std::string signedCustomers = TESTS::readFile(mf);

    t.keys("S-F4");
    ASSERT_TRUE(t.waitFor("Α/Α ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ:")) << t.screen();
    t.keys("S-F9");
    t.text("7");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("ΟΙ ΑΛΛΑΓΕΣ ΔΕΝ ΚΡΑΤΗΘΗΚΑΝ.")) << t.screen();
    EXPECT_NE(t.screen().find("Καταχωρείται όπως σημάνθηκε. ESC"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find("124.00"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("620.00"), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΟΙ ΑΛΛΑΓΕΣ")) << t.screen();
    EXPECT_TRUE(t.waitForLine(23, "Α/Α ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ:     7")) << t.screen();
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0) << t.screen();

    const std::string now = TESTS::readFile(tm);
    ASSERT_EQ(now.size(), TIM0::RTIM::SIZE);
    TIM0::RTIM want = TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(signedRecord.data()));
    ASSERT_GT(want.PAIPS[1], 0);
    EXPECT_EQ(want.XR[1], 10000);
    want.PAIPS[1] = 7;
    std::string wantBytes(TIM0::RTIM::SIZE, '\0');
    want.encode(reinterpret_cast<uint8_t*>(wantBytes.data()));
    EXPECT_EQ(now, wantBytes);
    EXPECT_EQ(TESTS::readFile(mf), signedCustomers);
}

}  // namespace
