// The real program on the demo: a pending journal is completed only over the state of the files
// its store was written over. A receipt's journal kept with its count file and put back after a
// later receipt (a restore of part of an older backup), and a pending journal copied with its count
// file into the other company, are set aside and told at the company choice, and nothing changes; a
// count file one ahead of a journal whose writes never reached the files is completed and told only
// once the store is in them; a count file deleted or damaged with the receipts' index emptied is
// told, and no receipt number is stored twice.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/umas.h"
#include "config/params.h"
#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "helpers/tmux.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

PLAT::HeadlessConsole* console = nullptr;

// This process works in the company folder DIR ("DATABASE/ARXEIO1"), its series' files made.
void workIn(const std::string& dir) {
    PLAT::setThrowOnExit(true);
    console = &TESTS::headless();
    TESTS::loadMasks();
    UMAS::PATH = dir.substr(0, dir.find('/')) + "\\" + dir.substr(dir.find('/') + 1) + "\\";
    UMAS::USER_ID = "1";
    UMAS::EURO = 340.75;
    TIM0::FP = "24";
    TIM0::SEIRA.clear();
    if (!PLAT::fileExists(UMAS::PATH + "SI.DAT")) {
        const std::string b = TESTS::readFile(dir + "/PSEIRES.DAT");
        PARAMS::SEIRES_CREATEFILES(1, PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(b.data())));
    }
}

bool declaration(const std::string& number, const std::string& hm, const std::string& goods) {
    if (!BOD::SETFORM("IMP")) return false;
    for (int b = 1; b <= BOD::BOXES; ++b) BOD::BOS(BOD::DIA, BOD::GV, b, "");
    BOD::BOS(BOD::DIA, BOD::GV, 1, number);
    BOD::BOS(BOD::DIA, BOD::GV, 2, "IM");
    BOD::BOS(BOD::DIA, BOD::GV, 8, hm);
    BOD::BOS(BOD::DIA, BOD::GV, 12, goods);
    BOD::TM = UMAS::LEJU(number, 10);
    BOD::HM = hm;
    BOD::AY = BOD::MOT{};
    BOD::PR = 0;
    BOD::BOO = false;
    BOD::CSM.clear();  // counts as changed: stored all the same
    // A stored one is replaced.
    const STORE::Found f = EK0::CHO();
    if (f.found) {
        EXPECT_TRUE(EK0::DISF_RUF(false));
    }
    BOD::BOS(BOD::DIA, BOD::GV, 12, goods);
    BOD::BOS(BOD::DIA, BOD::GV, 8, hm);
    BOD::HM = hm;
    BOD::PR = 0;
    BOD::CSM.clear();  // counts as changed: stored all the same
    return EK0::KATD().stored;
}

bool invoice(int n, const char* hm, double fee) {
    TIM::TIMOS t{0};
    TESTS::openDoc(t, n);
    TIM0::HM = hm;
    TESTS::setCustomer("ΑΛΕΞΙΟΥ");
    TIM0::XR[18] = fee;
    return t.KTT(false, false);
}

bool receipt(int n, const char* hm, const char* name, const char* ps) {
    APOD0::APODS a(true);
    a.KV = std::to_string(n);
    a.CHO();
    EXPECT_FALSE(APODI::BOO);
    a.CLLS();
    a.BKV = a.KV;
    a.HM = hm;
    TESTS::setCustomer(name);
    a.PS = ps;
    return a.KTT();
}

// The pending record the store's journal `journal` held once flushed: its first write in the run.
std::string pendingOf(const std::string& journal, const std::function<bool()>& store) {
    PLAT::recordFileEvents(true);
    const bool stored = store();
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    PLAT::recordFileEvents(false);
    EXPECT_TRUE(stored) << journal;
    for (const PLAT::FileEvent& e : events)
        if (e.kind == PLAT::FileEvent::WRITE && e.path.size() > journal.size() &&
            e.path.compare(e.path.size() - journal.size() - 1, journal.size() + 1, "/" + journal) == 0)
            return e.bytes;
    ADD_FAILURE() << "no write of " << journal;
    return {};
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The company's data: every file but the journals (with their counts and set-aside copies), the
// named locks and the claims.
std::map<std::string, std::string> data(const std::string& dir) {
    std::map<std::string, std::string> files = TESTS::folderFiles(dir, true);
    for (auto it = files.begin(); it != files.end();) {
        const std::string u = upper(it->first);
        const std::string stem = u.substr(0, u.find('.'));
        const bool journal = stem == "DJOURNAL" || stem == "TJOURNAL" || stem == "AJOURNAL";
        const bool lock = u == "FTIM.DAT" || u == "FPEL.DAT" || u == "FAPO.DAT" || u == "FPAR.DAT" || u == "FDIA.DAT" ||
                          u == "FBIS.DAT";
        it = journal || lock ? files.erase(it) : std::next(it);
    }
    return files;
}

// The first difference of two companies' data, empty when none.
std::string difference(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& want) {
    for (const auto& [name, bytes] : want) {
        auto it = got.find(name);
        if (it == got.end()) return name + " is missing";
        if (it->second != bytes) return name + " changed";
    }
    for (const auto& [name, bytes] : got)
        if (!want.count(name)) return name + " appeared";
    return "";
}

std::pair<int, std::string> checker(const std::string& dir) {
    const std::string out = dir + "/../checker.out";
    const int rc = std::system((std::string(KORVEX_DSTCHK) + " --strict " + dir + " > " + out + " 2>&1").c_str());
    return {WEXITSTATUS(rc), TESTS::readFile(out)};
}

// Starts the program, chooses the company on row `down` of the list and leaves it at once; the box
// of its files' problems, when one comes, is what it told.
std::string choose(const std::string& work, int down) {
    fs::remove(work + "/.exitcode");
    TESTS::Tmux t(work, std::string(KORVEX_BIN) + " 1");
    EXPECT_TRUE(t.waitFor("4.30")) << t.screen();
    for (int i = 0; i < down; ++i) t.keys("Down");
    t.keys("Enter");
    for (int i = 0; i < 200; ++i) {
        const std::string sc = t.screen();
        if (sc.find("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ") != std::string::npos || sc.find("1-9→Επιλογή") != std::string::npos) break;
        usleep(50000);
    }
    std::string told;
    if (t.screen().find("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ") != std::string::npos) {
        told = t.screen();
        t.keys("Enter");
        EXPECT_TRUE(t.waitGone("ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ")) << t.screen();
    }
    EXPECT_TRUE(t.waitFor("1-9→Επιλογή")) << t.screen();
    t.keys("Escape");
    EXPECT_TRUE(t.waitFor("4.30")) << t.screen();
    t.keys("End");
    EXPECT_EQ(t.waitExit(), 0);
    return told;
}


// The count file beside a journal.
std::string seqOf(const std::string& journal) { return journal.substr(0, journal.find('.')) + ".SEQ"; }

// The journals JOURNALS (name to bytes, count files among them) written into DIR, the company on
// row DOWN chosen: each journal told set aside (".B01"), none completed, the data as before and
// sound for the checker.
void expectSetAside(const std::string& work, const std::string& dir, int down, const std::map<std::string, std::string>& files,
                    const std::string& what) {
    SCOPED_TRACE(what);
    const auto before = data(dir);
    for (const auto& [name, bytes] : files) TESTS::writeFile(dir + "/" + name, bytes);
    const std::string told = choose(work, down);
    for (const auto& [name, bytes] : files) {
        if (upper(name).find(".SEQ") != std::string::npos) continue;
        const std::string aside = name.substr(0, name.find('.')) + ".B01";
        EXPECT_NE(told.find(aside), std::string::npos) << aside << " not told:\n" << told;
        EXPECT_EQ(PLAT::Journal(dir + "/" + name).read().state, PLAT::Journal::State::CLEAR) << name;
    }
    EXPECT_EQ(told.find("ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
    EXPECT_EQ(difference(data(dir), before), "") << "applied";
    auto [rc, out] = checker(dir);
    EXPECT_EQ(rc, 0) << out;
}

}  // namespace

TEST(JournalStateEndToEnd, AJournalPutBackWithItsCountFileOrCopiedIntoAnotherCompanyChangesNothingAndIsTold) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string one = "DATABASE/ARXEIO0", two = "DATABASE/ARXEIO1";
    workIn(one);
    ASSERT_TRUE(declaration("2001", "011226", "GOODS OF THE FIRST COMPANY"));
    ASSERT_TRUE(receipt(1, "021226", "ΑΛΕΞΙΟΥ", "35"));
    UMAS::releaseAllLocks();

    workIn(two);
    ASSERT_TRUE(declaration("2001", "011226", "GOODS 2001"));
    ASSERT_TRUE(invoice(1, "011226", 30));
    ASSERT_TRUE(receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60"));
    // Each kind's journal as it stood pending, with its count file as it then stood.
    std::map<std::string, std::string> kept;
    for (const char* j : {"DJOURNAL.DAT", "TJOURNAL.DAT", "AJOURNAL.DAT"})
        kept[seqOf(j)] = TESTS::readFile(two + "/" + seqOf(j));
    kept["DJOURNAL.DAT"] = pendingOf("DJOURNAL.DAT", [] { return declaration("2002", "031226", "GOODS 2002"); });
    kept["TJOURNAL.DAT"] = pendingOf("TJOURNAL.DAT", [] { return invoice(2, "031226", 40); });
    kept["AJOURNAL.DAT"] = pendingOf("AJOURNAL.DAT", [] { return receipt(2, "071226", "KOSTA", "20"); });
    for (const char* j : {"DJOURNAL.DAT", "TJOURNAL.DAT", "AJOURNAL.DAT"}) {
        ASSERT_EQ(PLAT::decodeJournal(kept[j]).state, PLAT::Journal::State::PENDING) << j;
        ASSERT_EQ(PLAT::decodeJournalCount(kept[seqOf(j)])->storeCount, PLAT::decodeJournal(kept[j]).storeCount) << j;
    }
    // Later stores of each kind: 2002 changed, invoice 2 changed, receipt 3.
    ASSERT_TRUE(declaration("2002", "041226", "GOODS 2002 CHANGED"));
    ASSERT_TRUE(invoice(2, "041226", 80));
    ASSERT_TRUE(receipt(3, "081226", "KOSTA", "25"));
    UMAS::releaseAllLocks();
    choose(work.path(), 0);
    choose(work.path(), 1);
    ASSERT_EQ(checker(one).first, 0) << checker(one).second;
    ASSERT_EQ(checker(two).first, 0) << checker(two).second;

    // Put back with their count files after the later stores: a part of an older backup.
    for (const char* j : {"DJOURNAL.DAT", "TJOURNAL.DAT", "AJOURNAL.DAT"}) {
        std::map<std::string, std::string> pair{{j, kept[j]}, {seqOf(j), kept[seqOf(j)]}};
        expectSetAside(work.path(), two, 1, pair, std::string(j) + " put back with its count file");
        fs::remove(two + "/" + std::string(j).substr(0, 8) + ".B01");
    }
    // Copied with their count files into the other company.
    for (const char* j : {"DJOURNAL.DAT", "TJOURNAL.DAT", "AJOURNAL.DAT"}) {
        std::map<std::string, std::string> pair{{j, kept[j]}, {seqOf(j), kept[seqOf(j)]}};
        expectSetAside(work.path(), one, 0, pair, std::string(j) + " copied into another company with its count file");
    }
}

TEST(JournalStateEndToEnd, ACountFileOneAheadOfAJournalNotInTheFilesIsToldCompletedOnlyOnceItIs) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string two = "DATABASE/ARXEIO1";
    workIn(two);
    ASSERT_TRUE(receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60"));
    UMAS::releaseAllLocks();
    choose(work.path(), 1);
    workIn(two);
    const auto before = data(two);
    const std::string pending = pendingOf("AJOURNAL.DAT", [] { return receipt(2, "071226", "KOSTA", "20"); });
    UMAS::releaseAllLocks();
    const auto after = data(two);
    ASSERT_NE(difference(after, before), "");
    // The files as before the store, its journal pending, the count file one ahead of it.
    for (const auto& [name, bytes] : before) TESTS::writeFile(two + "/" + name, bytes);
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) fs::remove(two + "/" + name);
    TESTS::writeFile(two + "/AJOURNAL.DAT", pending);
    const PLAT::JournalRecord rec = PLAT::decodeJournal(pending);
    TESTS::writeFile(two + "/AJOURNAL.SEQ", PLAT::encodeJournalCount({rec.folderId, rec.storeCount + 1}));
    ASSERT_EQ(difference(data(two), before), "");
    const std::string told = choose(work.path(), 1);
    // Told completed, and it is: the files hold the store.
    EXPECT_NE(told.find("ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
    EXPECT_EQ(difference(data(two), after), "") << "told completed, not stored";
    auto [rc, out] = checker(two);
    EXPECT_EQ(rc, 0) << out;
}

TEST(JournalStateEndToEnd, ACountFileDeletedOrDamagedWithTheIndexEmptiedIsToldAndNoNumberIsStoredTwice) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    for (bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "the count file deleted" : "a byte of the count file changed");
        TESTS::TempWorkDir work;
        ASSERT_TRUE(DEMOE2E::layOutDemo(work));
        const std::string two = "DATABASE/ARXEIO1";
        workIn(two);
        ASSERT_TRUE(receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60"));
        UMAS::releaseAllLocks();
        choose(work.path(), 1);
        if (deleted) {
            fs::remove(two + "/AJOURNAL.SEQ");
        } else {
            std::string s = TESTS::readFile(two + "/AJOURNAL.SEQ");
            s[10] ^= 0x01;
            TESTS::writeFile(two + "/AJOURNAL.SEQ", s);
        }
        TESTS::writeFile(two + "/AI.DAT", "");
        const std::string am = TESTS::readFile(two + "/AM.DAT");
        const std::string told = choose(work.path(), 1);
        EXPECT_NE(told.find("AJOURNAL.SEQ"), std::string::npos) << told;
        EXPECT_NE(told.find("AI.DAT"), std::string::npos) << told;
        workIn(two);
        // The refusal's message waits for Esc.
        console->onIdle = [] { console->ch(27); };
        EXPECT_FALSE(receipt(1, "061226", "KOSTA", "20")) << "a receipt number stored twice";
        console->onIdle = nullptr;
        UMAS::releaseAllLocks();
        EXPECT_EQ(TESTS::readFile(two + "/AM.DAT"), am);
    }
}
