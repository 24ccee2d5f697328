// The store checker on the invoice, credit-note and receipt stores and the customers' totals: a
// sound folder is sound (a deleted customer's invoices off its chain included); each damage is
// found and named with its file, by the checker the stores wait on and by `dstchk`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "customers/arpel.h"
#include "helpers/docstores.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "upgrades/old_layouts.h"

namespace {

class DocChecker : public TESTS::DocStores {
protected:
    void putWord(const std::string& file, size_t i, uint16_t v) {
        std::string img = TESTS::readFile(dir() + "/" + file);
        PLAT::putW(reinterpret_cast<uint8_t*>(img.data()) + 2 * i, v);
        TESTS::writeFile(dir() + "/" + file, img);
    }
    uint16_t word(const std::string& file, size_t i) {
        const std::string img = TESTS::readFile(dir() + "/" + file);
        return PLAT::getW(reinterpret_cast<const uint8_t*>(img.data()) + 2 * i);
    }
    void addToTotals(uint16_t pr, int32_t xr, int32_t pi) {
        ARP0::RR0 r;
        ASSERT_TRUE(ARP0::readRecord(0, pr, r));
        r.XR += xr;
        r.PI += pi;
        ARP0::writeRecord(0, pr, r);
    }
};

TEST_F(DocChecker, EachDamageIsNamedWithItsFile) {
    const TIM::CHECKED sound = TIM::CHECKSTORES();
    EXPECT_TRUE(sound.PROBLEMS.empty()) << sound.PROBLEMS.front();
    EXPECT_EQ(sound.DOCUMENTS, 5);  // invoices 5 and 173, credit note 11, receipts 3 and 4
    const auto [rc, out] = dstchk();
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("5 invoices, credit notes and receipts: sound"), std::string::npos) << out;

    const uint16_t inv173 = word("TI.DAT", 173), rec3 = word("AI.DAT", 3);
    struct Damage {
        const char* name;
        const char* file;
        std::function<void()> make;
    };
    const Damage damages[] = {
        {"an index entry naming a record past the record file", "TI.DAT", [&] { putWord("TI.DAT", 9, 50); }},
        {"a record taken from the stack and never indexed", "TM.DAT", [&] { putWord("TD.DAT", 0, 0); }},
        {"an invoice indexed under a number it does not hold", "TM.DAT", [&] {
             putWord("TI.DAT", 9, inv173);
             putWord("TI.DAT", 173, 65000);
         }},
        {"an invoice out of its day chain", "TH.DAT",
         [&] { APODI::UNLINK("TH", inv173, UMAS::HMVAL("100326")); }},
        {"a credit note out of its customer chain", "SPE.DAT",
         [&] { APODI::UNLINK("SPE", word("SI.DAT", 11), A); }},
        {"a receipt named by two numbers", "AI.DAT", [&] { putWord("AI.DAT", 9, rec3); }},
        {"a customer chain linking outside the node area", "APE.DAT", [&] {
             APODI::RTIM1 n{rec3, 7};
             std::string img = TESTS::readFile(dir() + "/APE.DAT");
             n.encode(reinterpret_cast<uint8_t*>(img.data()) + 4 * A);
             TESTS::writeFile(dir() + "/APE.DAT", img);
         }},
        {"a debit total one drachma off", "MF.DAT", [&] { addToTotals(B, 1, 0); }},
        {"a credit total one drachma off", "MF.DAT", [&] { addToTotals(A, 0, -1); }},
    };
    // A deleted customer's invoices are taken off its chain and stay stored: sound.
    ARP0::RR0 b;
    ASSERT_TRUE(ARP0::readRecord(0, B, b));
    UMAS::LOCK("FTIM");
    ASSERT_TRUE(ARP0::DELETE(0, B, b.EA));
    ARPEL::clearInvoiceChain(B);
    UMAS::UNLOC("FTIM");
    const TIM::CHECKED afterDeletion = TIM::CHECKSTORES();
    EXPECT_TRUE(afterDeletion.PROBLEMS.empty()) << afterDeletion.PROBLEMS.front();
    EXPECT_EQ(APODI::WALK("TPE", B).size(), 0u);

    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        OLD::restore(base, dir());
        d.make();
        const TIM::CHECKED c = TIM::CHECKSTORES();
        ASSERT_FALSE(c.PROBLEMS.empty());
        EXPECT_NE(std::find(c.FILES.begin(), c.FILES.end(), d.file), c.FILES.end()) << c.PROBLEMS.front();
        // Each problem names its file first.
        for (size_t i = 0; i < c.PROBLEMS.size(); ++i) EXPECT_EQ(c.PROBLEMS[i].rfind(c.FILES[i] + ": ", 0), 0u);
    }
    // The tool says the same, and fails.
    const auto [rc2, out2] = dstchk();
    EXPECT_EQ(rc2, 1);
    EXPECT_NE(out2.find("ERROR: MF.DAT: customer " + std::to_string(A) + " has the credit total"), std::string::npos) << out2;
    EXPECT_NE(out2.find("DAMAGED"), std::string::npos);
}

// A day list grown to its 65536 nodes takes no further document whose day holds one already: the
// document is stored, told "ΛΙΣΤΑ ΠΑΡΑΣΤΑΤΙΚΩΝ ΓΕΜΑΤΗ", and the tool notes it once for the file and
// finds the folder sound; a document missing from a chain whose head is empty is damage still.
TEST_F(DocChecker, DocumentsLeftOffAFullListAreNotedNotDamage) {
    std::string th = TESTS::readFile(dir() + "/TH.DAT");
    std::string empty(4, '\0');
    APODI::RTIM1{65000, 0}.encode(reinterpret_cast<uint8_t*>(empty.data()));
    while (th.size() < 65536 * 4) th += empty;
    TESTS::writeFile(dir() + "/TH.DAT", th);
    ASSERT_TRUE(storeInvoice(0, 174, "ΑΛΦΑ", "100326", 30));  // day 10 March holds invoice 173
    ASSERT_TRUE(storeInvoice(0, 175, "ΑΛΦΑ", "100326", 35));
    EXPECT_TRUE(shown("ΛΙΣΤΑ ΠΑΡΑΣΤΑΤΙΚΩΝ ΓΕΜΑΤΗ"));
    // The checker's result: no problem, one finding that counts them.
    using F = TIM::FINDING;
    const TIM::CHECKED c = TIM::CHECKSTORES();
    EXPECT_TRUE(c.PROBLEMS.empty()) << c.PROBLEMS.front();
    EXPECT_EQ(c.FINDINGS, (std::vector<F>{{F::KIND::OFFLIST, "TH.DAT", "", 2}}));
    EXPECT_EQ(c.OFFLIST("TH.DAT"), 2);
    EXPECT_EQ(c.OFFLIST("TPE.DAT"), 0);
    // The check the invoice stores wait on after a damaged journal blames no file for them.
    EXPECT_TRUE(TIM::CHECKFILES().FILES.empty());
    auto [rc, out] = dstchk();
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_NE(out.find("note: TH.DAT is full: documents left off its lists (stored and found by number): 2\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(": sound"), std::string::npos) << out;

    // Invoice 5 taken off its day: the chain keeps an empty node, which would have taken it, and the
    // full file is no excuse.
    APODI::UNLINK("TH", word("TI.DAT", 5), UMAS::HMVAL("150326"));
    const TIM::CHECKED d = TIM::CHECKSTORES();
    ASSERT_EQ(d.FINDINGS.size(), 2u);
    EXPECT_EQ(d.FINDINGS[0].WHAT, F::KIND::DAMAGE);
    EXPECT_EQ(d.FINDINGS[0].FILE, "TH.DAT");
    EXPECT_EQ(d.PROBLEMS, std::vector<std::string>{"TH.DAT: " + d.FINDINGS[0].TEXT});
    EXPECT_EQ(d.FINDINGS[1], (F{F::KIND::OFFLIST, "TH.DAT", "", 2}));
    std::tie(rc, out) = dstchk();
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("ERROR: TH.DAT: "), std::string::npos) << out;
    EXPECT_NE(out.find("documents left off its lists (stored and found by number): 2"), std::string::npos) << out;
}

}  // namespace
