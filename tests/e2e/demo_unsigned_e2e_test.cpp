// The demo's signing series through the real program: an invoice or credit note stored with F1 and
// not printed keeps the series' next number, so the next new document is proposed it; the clerk is
// told at once, and another customer typed over it is stored only after a question, whose Ο leaves
// the stored document as it was. Printed, the documents are signed in the order of their numbers.
// A mark typed by hand over another customer asks as F1 does. Row 8's statement number is the
// invoice's own, or the next one with Tab; a receipt never stored prints nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/tmux.h"
#include "invoicing/tim0.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* ALEXIOU = "ΑΛΕΞΙΟΥ ΚΩΝΣΤΑΝΤΙΝΟΣ";
constexpr const char* VASILEIOU = "ΒΑΣΙΛΕΙΟΥ ΜΑΡΙΑ";  // as the screen shows the start of the name
constexpr const char* VASILEIOU_OE = "ΒΑΣΙΛΕΙΟΥ ΜΑΡΙΑ & ΣΙΑ Ο.Ε.";

// The file at PATH once it is SIZE bytes long (a store the screen does not wait for).
bool waitSize(const std::string& path, size_t size) {
    return DEMOE2E::fileOnce(path, [size](const std::string& s) { return s.size() == size; }).size() == size;
}

// From the editor's number: a new document for ΑΛΕΞΙΟΥ of 100.00, stored with F1 (not printed),
// once its record is the first of RECFILE.
bool storeHundredForAlexiou(TESTS::Tmux& t, const std::string& recFile) {
    if (!DEMOE2E::newInvoiceForAlexiou(t)) return false;
    t.text("100");
    t.keys("Enter");
    t.keys("F1");
    return waitSize(recFile, TIM0::RTIM::SIZE);
}

int32_t nextNumber(const std::string& seriesFile) {
    const std::string b = TESTS::readFile(seriesFile);
    if (b.size() < PARAMS::SEIRES_SIZE) return -1;
    return PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(b.data()))[0].AA;
}

TIM0::RTIM record(const std::string& recFile, size_t r) {
    const std::string b = TESTS::readFile(recFile);
    if (b.size() < (r + 1) * TIM0::RTIM::SIZE) return TIM0::RTIM{};
    return TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(b.data()) + r * TIM0::RTIM::SIZE);
}

// The size of every printer port file of the working folder WORK.
std::map<std::string, uintmax_t> ports(const TESTS::TempWorkDir& work) {
    std::map<std::string, uintmax_t> m;
    const fs::path d = work.file("drives/ports");
    if (fs::exists(d))
        for (const auto& e : fs::directory_iterator(d)) m[e.path().filename().string()] = fs::file_size(e.path());
    return m;
}

// Invoice 1 (credit note 1) for ΑΛΕΞΙΟΥ stored with F1 and not printed; the next new document
// follows the proposal and ΒΑΣΙΛΕΙΟΥ is typed over it: told at once, asked at F1, and with Ο the
// stored document is ΑΛΕΞΙΟΥ's still, unchanged, as are both customers' totals and the series'
// next number.
TEST(DemoUnsignedEndToEnd, FollowingTheProposalNeverReplacesAStoredDocumentUnasked) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    struct Kind {
        const char* what;
        const char* item;  // the invoices menu's digit
        const char* records;
        const char* series;
    } kinds[] = {{"invoice", "1", "TM.DAT", "SEIRES.DAT"}, {"credit note", "2", "SM.DAT", "PSEIRES.DAT"}};

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(DEMOE2E::toInvoicesMenu(t)) << t.screen();
    std::map<std::string, std::string> stored;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        const std::string rec = dir + "/" + k.records;
        ASSERT_EQ(nextNumber(dir + "/" + k.series), 1);
        t.text(k.item);
        ASSERT_TRUE(t.waitFor("ΓΕΝΙΚΟ ΣΥΝΟΛΟ")) << t.screen();
        ASSERT_TRUE(storeHundredForAlexiou(t, rec)) << t.screen();
        stored[k.records] = TESTS::readFile(rec);
        EXPECT_EQ(nextNumber(dir + "/" + k.series), 1);  // nothing signed
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();

        // A new document: the number proposed holds the stored one, and the clerk is told at once.
        t.text(k.item);
        ASSERT_TRUE(t.waitForLine(22, "ΤΟ 1 ΚΑΤΑΧΩΡΗΘΗΚΕ ΧΩΡΙΣ ΣΗΜΑΝΣΗ")) << t.screen();
        EXPECT_TRUE(t.waitForLine(23, "Shift-F1 σήμανση, ή άλλο αριθμό. ESC")) << t.screen();
        t.keys("Escape");
        ASSERT_TRUE(t.waitGone("ΧΩΡΙΣ ΣΗΜΑΝΣΗ")) << t.screen();
        t.keys("Enter");  // the proposal followed: the stored document
        ASSERT_TRUE(t.waitFor(ALEXIOU)) << t.screen();
        t.keys("Enter");  // the date
        t.keys("Enter");  // the declaration
        t.keys("C-y");
        ASSERT_TRUE(DEMOE2E::customer(t, "βασ", VASILEIOU)) << t.screen();
        t.keys("F1");
        ASSERT_TRUE(t.waitForLine(23, "Αλλαγή πελάτη; (Ν/Ο)")) << t.screen();
        EXPECT_TRUE(t.waitForLine(22, "ΤΟ 1 ΕΙΝΑΙ ΤΟΥ ΑΛΕΞΙΟΥ")) << t.screen();
        t.text("O");
        ASSERT_TRUE(t.waitGone("Αλλαγή πελάτη")) << t.screen();
        EXPECT_NE(t.screen().find(VASILEIOU), std::string::npos) << "the form keeps what was typed\n" << t.screen();
        EXPECT_EQ(TESTS::readFile(rec), stored[k.records]);
        // Leaving asks for the changes still on the form: not stored either.
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor("Καταχώρηση αλλαγών")) << t.screen();
        t.text("O");
        ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    }
    EXPECT_EQ(DEMOE2E::endFromInvoicesMenu(t), 0) << t.screen();

    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(TESTS::readFile(dir + "/" + k.records), stored[k.records]);
        EXPECT_EQ(UMAS::trim(record(dir + "/" + k.records, 0).EA), PLAT::gr(ALEXIOU));
        EXPECT_EQ(nextNumber(dir + "/" + k.series), 1);
    }
    // ΑΛΕΞΙΟΥ's invoice and credit note of 124.00 each cancel out; ΒΑΣΙΛΕΙΟΥ has none.
    UMAS::PATH = dir + "/";
    for (const char* name : {ALEXIOU, VASILEIOU_OE}) {
        ARP0::EA = ARP0::KEY(PLAT::gr(name));
        ASSERT_TRUE(ARP0::CHO(0)) << name;
        EXPECT_EQ(ARP0::R0.XR, 0) << name;
    }
}

// In the demo's signing series: invoice 1 stored and not printed, invoice 2 typed and stored; 2
// does not print before 1. Invoice 1 printed is signed and the series moves to 2; the proposal 2
// is then told as stored and unsigned, and printed it is signed after 1.
TEST(DemoUnsignedEndToEnd, ASigningSeriesSignsInTheOrderOfItsNumbers) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string tm = dir + "/TM.DAT";
    const DEMOE2E::SigningServer server({"--settings", "DATABASE/ARXEIO0/formi_01.txt", "--now", "10/12/26 09:05"});

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(DEMOE2E::openInvoiceEditor(t)) << t.screen();
    ASSERT_TRUE(storeHundredForAlexiou(t, tm)) << t.screen();

    // Invoice 2 typed, for ΒΑΣΙΛΕΙΟΥ, stored; its print is refused: 1 is not signed yet.
    t.keys("C-y");
    t.text("2");
    t.keys("Enter");
    t.keys("Enter");  // the date
    t.keys("Enter");  // the declaration
    ASSERT_TRUE(DEMOE2E::customer(t, "βασ", VASILEIOU)) << t.screen();
    t.keys("Enter");  // the reference of line 1
    t.text("200");
    t.keys("Enter");
    t.keys("F1");
    ASSERT_TRUE(waitSize(tm, 2 * TIM0::RTIM::SIZE)) << t.screen();
    t.keys("Enter");  // on into invoice 2 again
    t.keys("Enter");
    t.keys("Enter");
    t.keys("Enter");  // its confirmed customer: line 1
    t.keys("S-F1");
    ASSERT_TRUE(t.waitFor("ΣΤΟΙΧΕΙΑ ΤΙΜΟΛΟΓΙΟΥ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("(Ν/Ο)")) << t.screen();
    t.text("N");
    ASSERT_TRUE(t.waitFor("ΛΑΘΟΣ ΑΡΙΘ.ΤΙΜ/ΓΙΟΥ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΛΑΘΟΣ ΑΡΙΘ")) << t.screen();

    // Invoice 1 printed: signed, and the series moves on to 2.
    t.keys("F1");  // the unchanged form: back to the number
    t.keys("C-y");
    t.text("1");
    t.keys("Enter");
    ASSERT_TRUE(t.waitForLine(22, "ΤΟ 1 ΚΑΤΑΧΩΡΗΘΗΚΕ ΧΩΡΙΣ ΣΗΜΑΝΣΗ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΧΩΡΙΣ ΣΗΜΑΝΣΗ")) << t.screen();
    t.keys("Enter");
    t.keys("Enter");
    t.keys("Enter");
    t.keys("Enter");
    t.keys("S-F1");
    ASSERT_TRUE(t.waitFor("ΣΤΟΙΧΕΙΑ ΤΙΜΟΛΟΓΙΟΥ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("(Ν/Ο)")) << t.screen();
    t.text("N");
    // Signed and printed, the editor starts over: the proposal 2 holds invoice 2, stored unsigned.
    ASSERT_TRUE(t.waitForLine(22, "ΤΟ 2 ΚΑΤΑΧΩΡΗΘΗΚΕ ΧΩΡΙΣ ΣΗΜΑΝΣΗ", 30000)) << t.screen();
    EXPECT_GT(record(tm, 0).PAIPS[1], 0);
    EXPECT_EQ(record(tm, 1).PAIPS[1], 0);
    EXPECT_EQ(nextNumber(dir + "/SEIRES.DAT"), 2);
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΧΩΡΙΣ ΣΗΜΑΝΣΗ")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(VASILEIOU)) << t.screen();
    t.keys("Enter");
    t.keys("Enter");
    t.keys("Enter");
    t.keys("S-F1");
    ASSERT_TRUE(t.waitFor("ΣΤΟΙΧΕΙΑ ΤΙΜΟΛΟΓΙΟΥ")) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("(Ν/Ο)")) << t.screen();
    t.text("N");
    ASSERT_TRUE(t.waitFor("3....", 30000)) << t.screen();  // started over: the next number
    EXPECT_FALSE(t.screen().find("ΧΩΡΙΣ ΣΗΜΑΝΣΗ") != std::string::npos) << t.screen();
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0) << t.screen();

    const TIM0::RTIM one = record(tm, 0), two = record(tm, 1);
    EXPECT_EQ(one.TM, "1     ");
    EXPECT_EQ(two.TM, "2     ");
    EXPECT_GT(one.PAIPS[1], 0);
    EXPECT_GT(two.PAIPS[1], one.PAIPS[1]);
    EXPECT_EQ(UMAS::trim(one.EA), PLAT::gr(ALEXIOU));
    EXPECT_EQ(UMAS::trim(two.EA), PLAT::gr(VASILEIOU_OE));
    EXPECT_EQ(nextNumber(dir + "/SEIRES.DAT"), 3);
}

// Invoice 1 for ΑΛΕΞΙΟΥ stored with F1; still on it, ΒΑΣΙΛΕΙΟΥ is picked and a mark typed by hand
// (Shift-F4, Shift-F9, 5, Enter): the question names the whole stored name, and Ο leaves invoice 1
// ΑΛΕΞΙΟΥ's, unmarked, byte for byte, with both customers' totals; the form keeps ΒΑΣΙΛΕΙΟΥ and
// no mark.
TEST(DemoUnsignedEndToEnd, AMarkTypedByHandOverAnotherCustomerAsksFirst) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string tm = dir + "/TM.DAT";

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(DEMOE2E::openInvoiceEditor(t)) << t.screen();
    ASSERT_TRUE(storeHundredForAlexiou(t, tm)) << t.screen();
    const std::string stored = TESTS::readFile(tm);
    const std::string customers = TESTS::readFile(dir + "/MF.DAT");
    const int32_t next = nextNumber(dir + "/SEIRES.DAT");

    t.keys("Enter");  // still invoice 1
    t.keys("Enter");  // the date
    t.keys("Enter");  // the declaration
    t.keys("C-y");
    ASSERT_TRUE(DEMOE2E::customer(t, "βασ", VASILEIOU)) << t.screen();
    t.keys("S-F4");
    ASSERT_TRUE(t.waitFor("Α/Α ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ:")) << t.screen();
    t.keys("S-F9");
    t.text("5");
    t.keys("Enter");
    ASSERT_TRUE(t.waitForLine(23, "Αλλαγή πελάτη; (Ν/Ο)")) << t.screen();
    EXPECT_TRUE(t.waitForLine(22, std::string("ΤΟ 1 ΕΙΝΑΙ ΤΟΥ ") + ALEXIOU)) << t.screen();
    t.text("O");
    ASSERT_TRUE(t.waitGone("Αλλαγή πελάτη")) << t.screen();
    EXPECT_NE(t.screen().find(VASILEIOU), std::string::npos) << "the form keeps what was typed\n" << t.screen();
    EXPECT_EQ(t.line(23).find("ΣΗΜΑΝΣΗΣ"), std::string::npos) << t.line(23);
    EXPECT_EQ(TESTS::readFile(tm), stored);
    EXPECT_EQ(TESTS::readFile(dir + "/MF.DAT"), customers);
    // Leaving: the changes still on the form are not stored either.
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("Καταχώρηση αλλαγών")) << t.screen();
    t.text("O");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    EXPECT_EQ(DEMOE2E::endFromInvoicesMenu(t), 0) << t.screen();

    const TIM0::RTIM r = record(tm, 0);
    EXPECT_EQ(UMAS::trim(r.EA), PLAT::gr(ALEXIOU));
    EXPECT_EQ(r.PAIPS[1], 0);
    EXPECT_EQ(TESTS::readFile(tm), stored);
    EXPECT_EQ(TESTS::readFile(dir + "/MF.DAT"), customers);
    EXPECT_EQ(nextNumber(dir + "/SEIRES.DAT"), next);
}

// Row 8's statement number: a new invoice holds its own number there (7, in a company with no
// statement yet), which its store keeps in "DAPANES.TXT"; Tab there proposes the number after the
// file's for the next invoice, and its store moves the file on.
TEST(DemoUnsignedEndToEnd, Row8HoldsTheInvoicesNumberAndTabTheNextStatement) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");
    const std::string tm = dir + "/TM.DAT", dapanes = dir + "/DAPANES.TXT";
    std::filesystem::remove(dapanes);  // no statement numbered yet
    auto firstLine = [&] {
        const std::string f = TESTS::readFile(dapanes);
        return UMAS::trim(f.substr(0, f.find('\r')));
    };

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(DEMOE2E::openInvoiceEditor(t)) << t.screen();
    struct Step {
        int number;
        bool tab;
        const char* row8;  // the statement number shown on row 8 and stored
    } steps[] = {{7, false, "7"}, {2, true, "8"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.number);
        t.keys("C-y");
        t.text(std::to_string(s.number));
        ASSERT_TRUE(DEMOE2E::newInvoiceForAlexiou(t)) << t.screen();
        t.text("100");
        for (int i = 0; i < 13; ++i) t.keys("Enter");  // to the reference of line 8
        const auto onRow8 = [&](const std::string&) { return t.screenAndCursor().find("\n@54,11") != std::string::npos; };
        ASSERT_TRUE(t.waitFor(onRow8)) << t.screenAndCursor();
        EXPECT_NE(t.line(12).find(std::to_string(s.number)), std::string::npos) << t.line(12);  // the invoice's own
        if (s.tab) {
            t.keys("Tab");
            ASSERT_TRUE(t.waitForLine(12, s.row8)) << t.screen();
        }
        t.keys("F1");
        const size_t records = s.number == 7 ? 1 : 2;
        ASSERT_TRUE(waitSize(tm, records * TIM0::RTIM::SIZE)) << t.screen();
        const TIM0::RTIM r = record(tm, records - 1);
        EXPECT_EQ(UMAS::trim(r.TM), std::to_string(s.number));
        EXPECT_EQ(UMAS::trim(r.NO[8]), s.row8);
        EXPECT_EQ(firstLine(), s.row8);
    }
    EXPECT_EQ(DEMOE2E::endFromInvoiceEditor(t), 0) << t.screen();
}

// A new receipt for ΑΛΕΞΙΟΥ of 50 printed with Shift-F1 before F1: no paper, the clerk told to
// store it first; stored with F1, Shift-F1 prints it, 50.00 and its payer.
TEST(DemoUnsignedEndToEnd, AReceiptNeverStoredPrintsNothing) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string dir = work.file("DATABASE/ARXEIO0");

    TESTS::Tmux t(work.path(), DEMOE2E::fixedClockCommand());
    ASSERT_TRUE(DEMOE2E::toInvoicesMenu(t)) << t.screen();
    t.text("3");
    ASSERT_TRUE(t.waitFor("ΕΙΣΠΡΑΞΕΩΣ")) << t.screen();
    t.keys("Tab");  // the proposed number 1
    t.keys("Enter");
    t.keys("Enter");  // today
    t.keys("Enter");  // no declaration
    t.text("αλε");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor(ALEXIOU)) << t.screen();
    t.keys("Enter");
    t.text("50");
    t.keys("Enter");
    t.text("ENANTI");
    const auto printed = ports(work);
    t.keys("S-F1");
    ASSERT_TRUE(t.waitForLine(22, "Η ΑΠΟΔΕΙΞΗ ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ.")) << t.screen();
    EXPECT_TRUE(t.waitForLine(23, "Καταχωρήστε την πρώτα. Πατήστε ESC.")) << t.screen();
    usleep(500000);
    EXPECT_EQ(ports(work), printed);
    EXPECT_FALSE(TESTS::exists(dir + "/AM.DAT") && !TESTS::readFile(dir + "/AM.DAT").empty());
    t.keys("Escape");
    ASSERT_TRUE(t.waitGone("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ")) << t.screen();

    // Stored, then printed: the receipt as stored.
    t.keys("F1");
    ASSERT_TRUE(waitSize(dir + "/AM.DAT", 153)) << t.screen();
    t.keys("Enter");  // the number
    t.keys("Enter");  // the date
    t.keys("Enter");  // the declaration
    t.keys("S-F1");
    std::string paper;
    for (int i = 0; i < 200 && paper.find("EURO 50.00") == std::string::npos; ++i) {
        usleep(50000);
        paper.clear();
        for (const auto& [port, size] : ports(work)) {
            const std::string all = TESTS::readFile(work.file("drives/ports/" + port));
            const auto was = printed.find(port);
            paper += all.substr(was == printed.end() ? 0 : size_t(was->second));
        }
    }
    EXPECT_NE(paper.find("EURO 50.00"), std::string::npos) << paper;
    EXPECT_NE(paper.find(PLAT::gr(ALEXIOU)), std::string::npos) << paper;
    EXPECT_EQ(paper.find("EURO 0.00"), std::string::npos) << paper;
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor("ΑΠΟΔΕΙΞΕΙΣ ΠΛΗΡΩΜΗΣ")) << t.screen();
    EXPECT_EQ(DEMOE2E::endFromInvoicesMenu(t), 0) << t.screen();
}

}  // namespace
