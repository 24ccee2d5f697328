// The conversions of older layouts at the company choice: each old file of a small fixture, built
// field by field, compared byte for byte with its current layout after one company choice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/umas.h"
#include "customers/arp0.h"
#include "helpers/fixture.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "shell/korvex.h"
#include "upgrades/old_layouts.h"
#include "upgrades/rebuilds.h"

namespace {

using namespace OLD;
using PLAT::gr;

// Each test starts from one freshly installed company whose files are already in the current
// layouts; a test overwrites only the files it means to age, so every other step of the company
// choice finds its table current and leaves it.
class Upgrades : public TESTS::Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        install(TESTS::companies(1));
        UMAS::PATH = "DATABASE\\ARXEIO0\\";
        // The euro rate is cleared here so that a test reading UMAS::EURO sees only what the
        // conversions set during that test.
        UMAS::EURO = 0;
        UMAS::SEURO.clear();
    }
    std::string dir() const { return company(0); }
    std::string read(const std::string& name) const { return TESTS::readFile(dir() + "/" + name); }
    void write(const std::string& name, const std::string& bytes) const { TESTS::writeFile(dir() + "/" + name, bytes); }
    bool has(const std::string& name) const { return TESTS::exists(dir() + "/" + name); }
    // A company choice whose notices are answered with Esc: the screens that waited for a key.
    std::vector<std::string> chooseAnswering() {
        std::vector<std::string> screens;
        // Every time the console waits for a key, the screen is saved and Esc is pressed. So the
        // list holds one screen per notice, and the choice never blocks on a box.
        con->onIdle = [&] {
            screens.push_back(con->dump());
            con->ch(27);
        };
        KORVEX::afterChoice();
        // The hook is removed so that later console waits in the same test are not answered
        // automatically.
        con->onIdle = nullptr;
        return screens;
    }
    // The created count of a customer file set ("HF.DAT" or "XHF.DAT").
    void created(const std::string& hf, uint16_t n) const { write(hf, std::string{char(n & 0xFF), char(n >> 8)}); }
    // The run must end with the message of a failed step.
    std::string failing(const std::function<void()>& fn) {
        // Only PLAT::ProgramExit is caught. Any other exception escapes and fails the test on its
        // own. A run that returns normally also fails the test and yields an empty message.
        try {
            fn();
        } catch (const PLAT::ProgramExit& e) {
            // Code 2 is the exit code these tests expect from a failed upgrade step.
            EXPECT_EQ(e.code, 2);
            return e.message;
        }
        ADD_FAILURE() << "the run did not stop";
        return "";
    }
};

// ---- Code tables --------------------------------------------------------------------------------

TEST_F(Upgrades, CountriesOfEveryOldSizeGetTextCodes) {
    // The table is fed in each of its three old sizes. Every one must become the same 6240-byte
    // table, which is 240 entries of the 26 bytes that RECPOL writes (see the 26-byte replace
    // further down).
    for (int count : {84, 144, 240}) {
        std::string old, want;
        for (int i = 1; i <= count; ++i) {
            // Entry 1 has the code 0, entry 2 a five-digit code (cut to its first four digits).
            uint16_t kv = i == 1 ? 0 : i == 2 ? 12345 : uint16_t(i * 3);
            std::string name = gr("ΧΩΡΑ ") + std::to_string(i);
            old += ORECPOL({kv, name});
            want += RECPOL(i == 1 ? "0" : i == 2 ? "1234" : std::to_string(i * 3), name);
        }
        write("XVR.DAT", old);
        KORVEX::afterChoice();
        // Shorter tables are padded to the full 240 entries. With 84 entries, for example, 84 × 26
        // = 2184 bytes are converted and the rest is padding.
        EXPECT_EQ(read("XVR.DAT"), pad(want, 6240)) << count << " entries";
        EXPECT_EQ(read("XVR.BBB"), old) << "the old table is kept beside the new one";
        // The backup is removed before the next size, because an existing XVR.BBB would stop the
        // run (see AnExistingBackupStopsTheRunAndKeepsTheOldFile).
        std::remove((dir() + "/XVR.BBB").c_str());
    }
}

TEST_F(Upgrades, CurrenciesTwoLayoutsOldReachTheCurrentOneAndSetTheEuro) {
    std::string old = nomHead("010109", "311209"), want = nomHead("010109", "311209");
    for (int i = 1; i <= 24; ++i) {
        Nom n{"", gr("ΝΟΜΙΣΜΑ ") + std::to_string(i), "C" + std::to_string(i % 10), uint16_t(i), "1.2345", "9.87654"};
        // Three edge codes are used. Code 3 becomes 0 and stays "0", code 4 becomes 65535 and is
        // cut to "6553", and the rest keep their number as text.
        uint16_t kv = i == 3 ? 0 : i == 4 ? 65535 : uint16_t(i);
        // Only currency 24 carries the euro rate in its is field. The first layout's 340.750 must
        // reach both UMAS::EURO and its text form.
        if (i == 24) n.is = "340.750";
        old += OORECNOM(kv, n);
        n.kv = i == 3 ? "0" : i == 4 ? "6553" : std::to_string(i);
        want += RECNOM(n);
    }
    // 1094 = a 14-byte head + 24 records of 45 bytes. The current table is 14 + 24 × 50 = 1214
    // bytes, as the size notice further down reports.
    ASSERT_EQ(old.size(), 1094u);
    write("NOM.DAT", old);
    // The whole company choice is run here rather than a single step, because this oldest layout
    // must pass through the intermediate one to reach the current layout.
    KORVEX::afterChoice();
    EXPECT_EQ(read("NOM.DAT"), want);
    EXPECT_DOUBLE_EQ(UMAS::EURO, 340.75);
    EXPECT_EQ(UMAS::SEURO, "340.750");
}

TEST_F(Upgrades, CurrenciesOfTheSecondLayoutWidenTheRates) {
    std::string old = nomHead("010102", "311202"), want = nomHead("010102", "311202");
    for (int i = 1; i <= 24; ++i) {
        // A blank first rate (currency 5) is converted like the filled ones. The short rate "1.5"
        // of currency 24 becomes the euro.
        Nom n{"E" + std::to_string(i), gr("ΕΥΡΩ"), "EUR", 1, i == 5 ? "" : "1234567", i == 24 ? "1.5" : "7654321"};
        old += ORECNOM(n);
        want += RECNOM(n);
    }
    // 1166 = 14 + 24 × 46, the size by which the second layout is recognised.
    ASSERT_EQ(old.size(), 1166u);
    write("NOM.DAT", old);
    REBUILDS::REB_NOM_2();
    EXPECT_EQ(read("NOM.DAT"), want);
    EXPECT_DOUBLE_EQ(UMAS::EURO, 1.5);
    // The text form is right-aligned in seven characters with three decimals, so 1.5 is stored as
    // "  1.500".
    EXPECT_EQ(UMAS::SEURO, "  1.500");
}

// Each case writes one text into the euro field of the current table. Only a whole number in plain
// or exponent form, with optional leading blanks and sign, is taken. A comma, a bare trailing
// point, a trailing blank, a lone "e" or an overflowing exponent gives 0. The text form rounds to
// three decimals (0.0005 → "  0.001") and only exceeds seven characters when the number itself
// does ("12345.6").
TEST_F(Upgrades, EuroRateForms) {
    struct Case {
        const char* text;
        double euro;
        const char* seuro;
    } cases[] = {
        {"340.750", 340.75, "340.750"}, {"", 0, "  0.000"},        {"1,5", 0, "  0.000"},
        {" \t2.5", 2.5, "  2.500"},     {"-1.5", -1.5, " -1.500"}, {"+3", 3, "  3.000"},
        {"1E2", 100, "100.000"},        {"1.", 0, "  0.000"},      {"2.5 ", 0, "  0.000"},
        {"12345.6", 12345.6, "12345.6"}, {"0.0005", 0.0005, "  0.001"}, {"1e", 0, "  0.000"},
        {"1E999", 0, "  0.000"},
    };
    for (const Case& c : cases) {
        std::string nom = read("NOM.DAT");
        // The offset skips the 14-byte head and 23 records of 50 bytes to reach currency 24, then
        // goes 41 bytes into its euro field.
        nom.replace(14 + 23 * 50 + 41, 9, S(8, c.text));
        write("NOM.DAT", nom);
        REBUILDS::REB_NOM_2();
        EXPECT_DOUBLE_EQ(UMAS::EURO, c.euro) << c.text;
        EXPECT_EQ(UMAS::SEURO, c.seuro) << c.text;
        // On a current table REB_NOM_2 only reads the rate. The file must come back unchanged
        // after every case.
        EXPECT_EQ(read("NOM.DAT"), nom) << "the current table is only read";
    }
}

// The first choice loads the installed rate of 340.75. A 1000-byte table fits no layout, so the
// rate of the earlier choice must survive untouched.
TEST_F(Upgrades, CurrenciesOfAnotherSizeKeepTheEuroOfTheCompanyBefore) {
    KORVEX::afterChoice();
    EXPECT_DOUBLE_EQ(UMAS::EURO, 340.75);
    write("NOM.DAT", std::string(1000, 'x'));
    // The Esc is queued in advance and answers the one notice about the table's size; the pending
    // count of 0 below proves it was used.
    con->ch(27);  // the notice of the table's size
    KORVEX::afterChoice();
    EXPECT_EQ(con->pending(), 0u);
    EXPECT_DOUBLE_EQ(UMAS::EURO, 340.75);
    EXPECT_EQ(UMAS::SEURO, "340.750");
    EXPECT_EQ(read("NOM.DAT"), std::string(1000, 'x'));
}

TEST_F(Upgrades, DocumentsOfBothOldLayouts) {
    std::string old1, old2, want1, want2;
    for (int i = 1; i <= 48; ++i) {
        std::string ee = gr("ΠΑΡΑΣΤΑΤΙΚΟ ") + std::to_string(i);
        // Every fifth document has an empty code in the second layout. The first layout has no
        // code at all, so all its converted records get an empty one.
        std::string kv = i % 5 ? "N" + std::to_string(i) : "";
        old1 += ORECPRE1(ee);
        want1 += RECPRE("", ee);
        old2 += ORECPRE2(kv, ee);
        want2 += RECPRE(kv, ee);
    }
    write("PRE.DAT", old1);
    KORVEX::afterChoice();
    EXPECT_EQ(read("PRE.DAT"), want1);
    // The same company is chosen a second time with the other old layout. PRE.DAT is not a
    // backup-kept table in this test, so no backup blocks the second run.
    write("PRE.DAT", old2);
    KORVEX::afterChoice();
    EXPECT_EQ(read("PRE.DAT"), want2);
}

TEST_F(Upgrades, TaxesOfBothOldLayouts) {
    std::string old1, want1;
    for (int i = 1; i <= 24; ++i) {
        Tax t{gr("ΦΟΡΟΣ ") + std::to_string(i), "18.5", uint8_t(i)};
        old1 += RECTAX("A" + std::to_string(i), t);
    }
    // The first layout is current records but only 24 of them. Converting pads it to 1344 bytes,
    // the 48 records of 28 bytes that the second layout fills.
    want1 = pad(old1, 1344);
    write("TAX.DAT", old1);
    KORVEX::afterChoice();
    EXPECT_EQ(read("TAX.DAT"), want1);

    std::string old2, want2;
    for (int i = 1; i <= 48; ++i) {
        Tax t{gr("ΔΑΣΜΟΣ ") + std::to_string(i), std::to_string(i) + ".25", uint8_t(30 - i % 30)};
        // Code 0 becomes empty text and 1234 is cut to its first three digits "123". The others
        // are written out in full.
        uint16_t kv = i == 1 ? 0 : i == 2 ? 7 : i == 3 ? 1234 : uint16_t(100 + i);
        old2 += ORECTAX(kv, t);
        want2 += RECTAX(i == 1 ? "" : i == 2 ? "7" : i == 3 ? "123" : std::to_string(100 + i), t);
    }
    write("TAX.DAT", old2);
    KORVEX::afterChoice();
    EXPECT_EQ(read("TAX.DAT"), want2);
    // The table in memory, read from the old file before the sequence, is the converted one.
    EXPECT_EQ(std::string(UMAS::PTAX.begin(), UMAS::PTAX.end()), want2);
}

TEST_F(Upgrades, CustomsOfficesFullAndHalfTables) {
    // The full old table of 360 entries and a half one of 180 both become the 15840-byte current
    // table (360 × 44).
    for (int count : {360, 180}) {
        std::string old, want;
        for (int i = 1; i <= count; ++i) {
            std::string te = gr("ΤΕΛΩΝΕΙΟ ") + std::to_string(i);
            // Entry 1 keeps code 0 and every other entry gets 1000 + its number. The converted
            // record adds an empty third field.
            old += ORECTEL(uint16_t(i == 1 ? 0 : 1000 + i), te);
            want += RECTEL(uint16_t(i == 1 ? 0 : 1000 + i), te, "");
        }
        write("TEL.DAT", old);
        KORVEX::afterChoice();
        EXPECT_EQ(read("TEL.DAT"), pad(want, 15840)) << count;
        EXPECT_EQ(read("TEL.BBB"), old) << "the old table is kept beside the new one";
        std::remove((dir() + "/TEL.BBB").c_str());
    }
}

// A customs-office table of no layout (a current one cut to half, one longer than either layout,
// an emptied one) is never converted: it is left as it is and told by name at the company choice.
TEST_F(Upgrades, CustomsOfficesOfNoLayoutAreLeftAndTold) {
    const std::string current = read("TEL.DAT");
    ASSERT_EQ(current.size(), 15840u);
    // The three odd sizes are 7920, 9000 and 0 bytes. The empty file checks that a zero-length
    // table is reported by name and not converted.
    for (const std::string& odd : {current.substr(0, 7920), std::string(9000, 'x'), std::string()}) {
        write("TEL.DAT", odd);
        std::string screen;
        con->onIdle = [&] {
            // Only the first screen is kept, since it is the one that names the table. Later waits
            // are still answered with Esc.
            if (screen.empty()) screen = con->dump();
            con->ch(27);
        };
        KORVEX::afterChoice();
        con->onIdle = nullptr;
        EXPECT_EQ(read("TEL.DAT"), odd) << odd.size();
        EXPECT_FALSE(has("TEL.BBB"));
        // The notice text is kept in code page 737, so it is converted to UTF-8 before searching
        // the dumped screen.
        EXPECT_NE(screen.find("TEL.DAT " + PLAT::cp737ToUtf8(gr("έχει ")) + std::to_string(odd.size())), std::string::npos)
            << screen;
    }
}

TEST_F(Upgrades, AMissingTableStopsTheRunAtItsStep) {
    std::remove((dir() + "/PRE.DAT").c_str());
    std::string msg = failing([] { KORVEX::afterChoice(); });
    EXPECT_NE(msg.find("REB_PRE"), std::string::npos) << msg;
    EXPECT_NE(msg.find("PRE.DAT"), std::string::npos) << msg;
    // The sequence log's last entry shows that the run stopped in the step whose table is missing,
    // and that no later step started.
    EXPECT_EQ(KORVEX::sequenceLog.back(), "REB_PRE");
}

TEST_F(Upgrades, AReadOnlyTableStopsTheRunAtItsProbe) {
    // Root can write through mode 0444, so the probe would not fail and the test would prove
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser opens read-only files for writing";
    chmod((dir() + "/TEL.DAT").c_str(), 0444);
    std::string msg = failing([] { KORVEX::afterChoice(); });
    EXPECT_NE(msg.find("REB_TEL"), std::string::npos) << msg;
    // The step stops at its write probe even though TEL.DAT is already current. A current table is
    // still opened for writing.
    EXPECT_EQ(KORVEX::sequenceLog.back(), "REB_TEL");
}

TEST_F(Upgrades, ATableOfNoKnownSizeIsLeftAsItIsAndTold) {
    write("XVR.DAT", std::string(1933, 'k'));
    write("PRE.DAT", std::string(100, 'p'));
    // 607 bytes is half of the 1214-byte current table, so it matches neither the current layout
    // nor any old one.
    write("NOM.DAT", read("NOM.DAT").substr(0, 607));
    std::vector<std::string> screens;
    con->onIdle = [&] {
        screens.push_back(con->dump());
        con->ch(27);
    };
    KORVEX::afterChoice();
    con->onIdle = nullptr;
    EXPECT_EQ(read("XVR.DAT"), std::string(1933, 'k'));
    EXPECT_EQ(read("PRE.DAT"), std::string(100, 'p'));
    EXPECT_EQ(read("NOM.DAT").size(), 607u);
    // A table of no layout creates neither backup name, the .BBB of the first step or the .CCC of
    // the second.
    for (const char* f : {"XVR.BBB", "PRE.BBB", "PRE.CCC", "NOM.BBB", "NOM.CCC"}) EXPECT_FALSE(has(f)) << f;
    // One box names each table once, with its size and the table's.
    ASSERT_FALSE(screens.empty());
    const std::string& box = screens.front();
    const std::string has_ = PLAT::cp737ToUtf8(gr(".DAT έχει ")), instead = PLAT::cp737ToUtf8(gr(" bytes αντί "));
    // Each line gives the file's real size and the size the current layout needs. Here that is
    // 1214 for NOM, 6240 for XVR and 1728 for PRE.
    for (const std::string& l : {"NOM" + has_ + "607" + instead + "1214", "XVR" + has_ + "1933" + instead + "6240",
                                 "PRE" + has_ + "100" + instead + "1728"})
        EXPECT_NE(box.find(l), std::string::npos) << l << "\n" << box;
}

// ---- Customers ----------------------------------------------------------------------------------

TEST_F(Upgrades, CustomerRecordsAreWidenedAtTheirNumbers) {
    std::string old, want;
    for (int i = 0; i < 10; ++i) {
        old += ORECPEL(sample(i));
        want += RR0(sample(i));
    }
    // 2520 = 10 old records of 252 bytes. The current records are 302 bytes, so MF.DAT grows to
    // 3020.
    ASSERT_EQ(old.size(), 2520u);
    write("MF.DAT", old);
    created("HF.DAT", 10);
    // XMF.DAT of 1000 bytes is a multiple of neither 252 nor 302. It gets the only notice, while
    // the converted MF.DAT is not reported.
    write("XMF.DAT", std::string(1000, 'z'));
    auto told = chooseAnswering();
    EXPECT_EQ(read("MF.DAT"), want);
    EXPECT_EQ(read("MF.BBB"), old);
    EXPECT_FALSE(has("NewMF.DAT"));
    EXPECT_EQ(read("XMF.DAT"), std::string(1000, 'z'));  // a multiple of neither size
    EXPECT_FALSE(has("XMF.BBB"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("XMF.DAT: 1000 bytes"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find(" MF.DAT"), std::string::npos) << told[0];
    // A second choice finds MF.DAT current and shows nothing. Its MF.BBB from the first run is not
    // a problem because no conversion is tried.
    chooseAnswering();  // current now: nothing more
    EXPECT_EQ(read("MF.DAT"), want);
}

TEST_F(Upgrades, ACustomerFileBothSizesFitIsConvertedOnlyWhenItReadsAsOld) {
    // 38052 bytes: 151 old records or 126 current ones.
    std::string current;
    for (int i = 0; i < 126; ++i) current += RR0(sample(i));
    // 38052 = 126 × 302 = 151 × 252. The size alone cannot tell the layouts apart, so the content
    // has to decide.
    ASSERT_EQ(current.size(), 38052u);
    write("MF.DAT", current);
    created("HF.DAT", 126);
    // All-zero records read as valid in both layouts, and the tie goes to the current layout, so
    // the file is left as it is.
    std::string zeros(38052, '\0');  // empty records read in both layouts: current
    write("XMF.DAT", zeros);
    created("XHF.DAT", 126);
    KORVEX::afterChoice();
    EXPECT_EQ(read("MF.DAT"), current);
    EXPECT_EQ(read("XMF.DAT"), zeros);
    EXPECT_FALSE(has("MF.BBB"));
    EXPECT_FALSE(has("XMF.BBB"));

    std::string old, want;
    for (int i = 0; i < 151; ++i) {
        old += ORECPEL(sample(i));
        want += RR0(sample(i));
    }
    write("XMF.DAT", old);
    // The created count of 151 matches the old reading. With old records the content decides for
    // the old layout, and the file is widened.
    created("XHF.DAT", 151);
    KORVEX::afterChoice();
    EXPECT_EQ(read("XMF.DAT"), want);
    EXPECT_EQ(read("XMF.BBB"), old);
}

using TESTS::bytesRead;

// A current customer file of a size both layouts fit is told from its first record: the company
// choice does not read the whole file (5040 customers, 1.5 MB) to leave it as it is.
TEST_F(Upgrades, ACurrentCustomerFileBothSizesFitIsNotReadWhole) {
    std::string current;
    for (int i = 0; i < 126 * 40; ++i) current += RR0(sample(i % 126));
    write("MF.DAT", current);
    created("HF.DAT", 126 * 40);
    // bytesRead is a process-wide counter. Only its growth across the choice is measured, and a
    // negative start would mean the counter is unavailable.
    const long long before = bytesRead();
    ASSERT_GE(before, 0);
    KORVEX::afterChoice();
    // The rest of the company choice reads about 330 KB of this folder's other files.
    EXPECT_LT(bytesRead() - before, (long long)current.size() / 2) << "of a " << current.size() << "-byte customer file";
    EXPECT_EQ(read("MF.DAT"), current);
    EXPECT_FALSE(has("MF.BBB"));
}

// A current customer file cut short at a multiple of the old record size (2772 bytes: 11 old
// records, 9.18 current ones) is damage, not an old file: it is left as it is and told.
TEST_F(Upgrades, ACurrentCustomerFileCutShortAtAnOldSizeIsLeftAndTold) {
    std::string current;
    for (int i = 0; i < 10; ++i) current += RR0(sample(i));
    // 2772 = 11 × 252, but the bytes are the first 9.18 current records with HF.DAT saying 10. So
    // the old-size match is treated as damage.
    const std::string cut = current.substr(0, 2772);
    write("MF.DAT", cut);
    created("HF.DAT", 10);
    auto told = chooseAnswering();
    EXPECT_EQ(read("MF.DAT"), cut);
    EXPECT_FALSE(has("MF.BBB"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("MF.DAT: 2772 bytes"), std::string::npos) << told[0];
}

TEST_F(Upgrades, TheOldestIndexIsRebuiltFollowingItsChainsAndExtended) {
    // Bucket 3: customers 5 and then 300, the entries far from the bucket and in reverse order.
    OldIndex idx;
    // Bucket 3's head points to record 4000, which links to 2000, which ends the chain. The chain
    // order, not the record order, must decide the new order 5 then 300.
    idx.head(3, 4000);
    idx.entry(4000, 5, 2000);
    idx.entry(2000, 300, 0);
    // Bucket 0 has five customers. Bucket 49 holds the largest customer number that fits 16 bits,
    // to check that it is kept whole.
    idx.chain(0, {1, 2, 3, 4, 258});
    idx.chain(49, {65535});
    // Record 1000 is reachable from no head, so customer 77 must not appear in the rebuilt index.
    idx.entry(1000, 77, 0);  // an entry no chain reaches
    write("IF.DAT", idx.bytes());
    write("PN.DAT", std::string(16000, '\x11'));
    write("XPN.DAT", std::string(400, '\x22'));
    KORVEX::afterChoice();

    std::map<int, std::vector<int32_t>> chains{{0, {1, 2, 3, 4, 258}}, {3, {5, 300}}, {49, {65535}}};
    std::string want = newIndex(60, chains);
    std::string got = read("IF.DAT");
    // 2400480 = 60 buckets × 5001 slots × 8 bytes. The 50-bucket intermediate is 2000400 bytes.
    ASSERT_EQ(got.size(), 2400480u);
    EXPECT_TRUE(got == want);
    // Bucket 3's head is slot 3 × 5001 = 15003. It holds 5000, the count 2 and the link 15004;
    // slot 15004 holds customer 5 and a link to 15005; slot 15005 holds customer 300 and the end
    // link 0.
    EXPECT_EQ(got.substr(15003 * 8, 24), W(5000) + W(2) + L(15004) + L(5) + L(15005) + L(300) + L(0));
    EXPECT_EQ(read("IF.BBB"), idx.bytes());
    // The .BBB keeps the oldest index and the .CCC the 50-bucket one. Each step backs up what it
    // rewrote.
    EXPECT_TRUE(read("IF.CCC") == newIndex(50, chains));
    // Both freed-slot files are emptied and set to 16000 bytes, whatever their earlier size or
    // content.
    EXPECT_EQ(read("PN.DAT"), std::string(16000, '\0'));
    EXPECT_EQ(read("XPN.DAT"), std::string(16000, '\0'));
    EXPECT_FALSE(has("NewIF.DAT"));
    EXPECT_FALSE(has("XIF.BBB"));
    EXPECT_FALSE(has("XIF.CCC"));
}

TEST_F(Upgrades, OldCustomersAreFoundByNameThroughTheRebuiltIndex) {
    // An old company: records of the shorter layout and their oldest index, chains in name order.
    const char* names[] = {"ΑΛΦΑ Α.Ε.", "ΑΒΓ ΕΠΕ", "ΑΑΑ", "ALPHA LTD", "ΚΑΠΠΑ", "KAPPA", "ΚΑΡΑΣ", "ZETA", "0-ONE", "ΩΜΕΓΑ"};
    std::string mf;
    std::map<int, std::vector<uint16_t>> buckets;
    std::vector<std::string> keys;
    for (const char* n : names) {
        Customer c = sample(int(keys.size()));
        // The names mix Greek, Latin and a leading digit. A name starting with a digit falls in a
        // bucket of 50 or above.
        c.ea = ARP0::KEY(gr(n));
        keys.push_back(c.ea);
        mf += ORECPEL(c);
    }
    std::vector<uint16_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint16_t(i);
    // Chains are built in the comparison order that ARP0 itself uses, so each chain is sorted as a
    // current index must be.
    std::sort(order.begin(), order.end(), [&](uint16_t a, uint16_t b) { return ARP0::compareNames(keys[a], keys[b]) < 0; });
    for (uint16_t i : order) buckets[ARP0::bucketOf(keys[i])].push_back(i);
    OldIndex idx;
    for (auto& [b, chain] : buckets)
        if (b < 50) idx.chain(b, chain);  // the oldest index had no buckets for the digits
    write("MF.DAT", mf);
    created("HF.DAT", uint16_t(keys.size()));
    write("IF.DAT", idx.bytes());
    KORVEX::afterChoice();
    // An empty list from checkIndex means the rebuilt index holds no faults.
    EXPECT_EQ(ARP0::checkIndex(0), std::vector<std::string>{});
    for (size_t i = 0; i < keys.size(); ++i) {
        ARP0::EA = keys[i];
        bool digit = ARP0::bucketOf(keys[i]) >= 50;
        // Digit names had no bucket in the oldest index, so they cannot be found after the
        // rebuild. Every other name must be found at its own record number.
        EXPECT_EQ(ARP0::CHO(0), !digit) << i;
        if (!digit) {
            EXPECT_EQ(ARP0::XN, i);
        }
    }
}

TEST_F(Upgrades, TheForeignIndexAloneEmptiesBothFreedSlotFiles) {
    OldIndex idx;
    idx.chain(10, {9});
    write("XIF.DAT", idx.bytes());
    write("PN.DAT", std::string(16000, '\x11'));
    std::string ifBefore = read("IF.DAT");
    REBUILDS::REIDEX_PELAT("XIF");
    // Rebuilding only XIF still resets both freed-slot files, here to 10000 bytes for the
    // 50-bucket layout. IF.DAT is left untouched.
    EXPECT_EQ(read("PN.DAT"), std::string(10000, '\0'));
    EXPECT_EQ(read("XPN.DAT"), std::string(10000, '\0'));
    EXPECT_TRUE(read("XIF.DAT") == newIndex(50, {{10, {9}}}));
    EXPECT_TRUE(read("IF.DAT") == ifBefore);
}

TEST_F(Upgrades, ABrokenOldChainStopsTheRunBeforeAnyRename) {
    struct Case {
        const char* what;
        std::function<void(OldIndex&)> make;
    } cases[] = {
        {"past the end", [](OldIndex& i) { i.head(7, 5050); }},
        {"circle", [](OldIndex& i) { i.head(7, 800); i.entry(800, 1, 801); i.entry(801, 2, 800); }},
    };
    for (const Case& c : cases) {
        OldIndex idx;
        c.make(idx);
        write("IF.DAT", idx.bytes());
        std::string pn = read("PN.DAT");
        std::string msg = failing([] { KORVEX::afterChoice(); });
        EXPECT_NE(msg.find("REIDEX_PELAT IF"), std::string::npos) << msg;
        EXPECT_NE(msg.find("bucket 7"), std::string::npos) << msg;
        // The chain is checked before anything is written. IF.DAT, PN.DAT and the missing backup
        // all show that the run stopped before its first rename.
        EXPECT_EQ(read("IF.DAT"), idx.bytes()) << c.what;
        EXPECT_EQ(read("PN.DAT"), pn) << c.what;
        EXPECT_FALSE(has("IF.BBB")) << c.what;
    }
}

TEST_F(Upgrades, AnExistingBackupStopsTheRunAndKeepsTheOldFile) {
    std::string old = ORECPEL(sample(1)) + ORECPEL(sample(2));
    write("MF.DAT", old);
    write("MF.BBB", "an earlier backup");
    std::string msg = failing([] { KORVEX::afterChoice(); });
    EXPECT_NE(msg.find("REB_PELAT MF"), std::string::npos) << msg;
    EXPECT_NE(msg.find("MF.BBB"), std::string::npos) << msg;
    // The program has ended: the line says to start it again, not to choose the company again.
    EXPECT_NE(msg.find("move it away and start the program again"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("choose the company"), std::string::npos) << msg;
    EXPECT_EQ(read("MF.DAT"), old);
    EXPECT_EQ(read("MF.BBB"), "an earlier backup");
    // The same for the index steps and their own backup names.
    OldIndex idx;
    idx.chain(1, {1});
    // The customer backup is removed, so MF.DAT is converted and the run reaches the index step.
    std::remove((dir() + "/MF.BBB").c_str());
    write("IF.DAT", idx.bytes());
    write("IF.BBB", "x");
    msg = failing([] { KORVEX::afterChoice(); });
    EXPECT_NE(msg.find("REIDEX_PELAT IF"), std::string::npos) << msg;
    EXPECT_EQ(read("IF.DAT"), idx.bytes());
    std::remove((dir() + "/IF.BBB").c_str());
    write("IF.CCC", "y");
    msg = failing([] { KORVEX::afterChoice(); });
    EXPECT_NE(msg.find("REIDEX_PEL2 IF"), std::string::npos) << msg;
    // With IF.BBB gone, REIDEX_PELAT writes the 50-bucket index (2000400 bytes). REIDEX_PEL2 then
    // refuses because IF.CCC exists, so it does not extend the index to 60 buckets.
    EXPECT_EQ(read("IF.DAT").size(), 2000400u);  // the first step done, the second refused
    EXPECT_NE(msg.find("move it away and start the program again"), std::string::npos) << msg;
}

TEST_F(Upgrades, AnExistingCurrencyBackupStopsTheRunAndKeepsTheOldTable) {
    std::string old = nomHead("010102", "311202");
    for (int i = 1; i <= 24; ++i) old += ORECNOM(Nom{"E" + std::to_string(i), gr("ΕΥΡΩ"), "EUR", 1, "1234567", "7654321"});
    write("NOM.DAT", old);
    // Only NOM.CCC is taken, and that is enough to stop REB_NOM_2 before it changes the table.
    write("NOM.CCC", "an earlier backup");
    const std::string msg = failing([] { KORVEX::afterChoice(); });
    EXPECT_NE(msg.find("REB_NOM_2"), std::string::npos) << msg;
    EXPECT_NE(msg.find("NOM.CCC"), std::string::npos) << msg;
    EXPECT_NE(msg.find("move it away and start the program again"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("choose the company"), std::string::npos) << msg;
    EXPECT_EQ(read("NOM.DAT"), old);
    EXPECT_EQ(read("NOM.CCC"), "an earlier backup");
}

// ---- The whole folder -----------------------------------------------------------------------------

TEST_F(Upgrades, ACurrentFolderIsLeftByteForByteAndNothingIsCreated) {
    // Some content in every file, so that a rewrite would show.
    std::string mf;
    for (int i = 0; i < 3; ++i) mf += RR0(sample(i));
    write("MF.DAT", mf);
    created("HF.DAT", 3);
    std::string xvr = read("XVR.DAT");
    // The first 26-byte country entry is filled, so a rewrite of the table would show in the
    // bytes.
    xvr.replace(0, 26, RECPOL("GR", gr("ΕΛΛΑΔΑ")));
    write("XVR.DAT", xvr);
    auto before = snapshot(dir());
    KORVEX::afterChoice();
    // The choice runs twice, so that anything written on the first run that would change the
    // second run's result also shows.
    KORVEX::afterChoice();
    auto after = snapshot(dir());
    EXPECT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << "created: " << name;
    // after is a local copy, so its operator[] cannot change the compared snapshot. Every file
    // must match byte for byte.
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after[name] == bytes) << name;
    EXPECT_DOUBLE_EQ(UMAS::EURO, 340.75);
}

TEST_F(Upgrades, AZeroEuroRateIsReportedAfterTheSequence) {
    std::string nom = read("NOM.DAT");
    // The euro field of currency 24 is blanked, which parses to 0 (see EuroRateForms).
    nom.replace(14 + 23 * 50 + 41, 9, S(8, ""));
    write("NOM.DAT", nom);
    bool shown = false;
    con->onIdle = [&] {
        // Only the first wait is checked and answered with Enter. The flag also shows that the box
        // appeared at all.
        if (shown) return;
        shown = true;
        EXPECT_NE(con->dump().find("Η ισοτιμία του ευρώ (νόμισμα 24) είναι 0."), std::string::npos) << con->dump();
        con->ch(13);
    };
    KORVEX::afterChoice();
    EXPECT_TRUE(shown);
    // Once the box is closed the word must be gone from the screen, which shows that the screen
    // underneath was restored.
    EXPECT_EQ(con->dump().find("ισοτιμία"), std::string::npos);  // the screen under the box is back
}

}  // namespace
