// The real program on the demo as `make run` lays it out, its two companies holding declarations,
// invoices and receipts stored by this process through the stores. A store's journal belongs to its
// company folder and to the state it was written over: the pending journals of a declaration, an
// invoice and a receipt of the second company copied into the first (another company's journals),
// and the same journals copied back into the second after later stores of each kind (a restored
// backup of stale journals), are each set aside and told at the company choice, never applied:
// every file of the company, every record, chain and customer total, stays as it was, and the store
// checker (dstchk) finds the company sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/umas.h"
#include "config/params.h"
#include "e2e/demo_e2e.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "helpers/killrun.h"
#include "helpers/tmux.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

// This process works in the company folder DIR ("DATABASE/ARXEIO1"), its series' files made.
void workIn(const std::string& dir) {
    PLAT::setThrowOnExit(true);
    TESTS::headless();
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

// Each journal written into the company folder DIR, the company chosen (row DOWN): every one is
// told set aside (kept as ".B01") and none completed; the data as before; the checker finds it
// sound; a second start tells nothing of them.
void expectSetAside(const std::string& work, const std::string& dir, int down, const std::map<std::string, std::string>& pending,
                    const std::string& what) {
    SCOPED_TRACE(what);
    const auto before = data(dir);
    for (const auto& [name, bytes] : pending) TESTS::writeFile(dir + "/" + name, bytes);
    const std::string told = KILLRUN::choose(work, down);
    for (const auto& [name, bytes] : pending) {
        const std::string aside = name.substr(0, name.find('.')) + ".B01";
        EXPECT_NE(told.find(aside), std::string::npos) << aside << " not told:\n" << told;
        EXPECT_EQ(TESTS::exists(dir + "/" + aside) ? TESTS::readFile(dir + "/" + aside) : "", bytes) << aside;
        EXPECT_EQ(PLAT::Journal(dir + "/" + name).read().state, PLAT::Journal::State::CLEAR) << name;
    }
    EXPECT_EQ(told.find("ΟΛΟΚΛΗΡΩΘΗΚΕ"), std::string::npos) << told;
    const std::string diff = difference(data(dir), before);
    EXPECT_EQ(diff, "") << "applied";
    const KILLRUN::Checked c = KILLRUN::dstchk(dir);
    EXPECT_EQ(c.rc, 0) << c.out;
    const std::string again = KILLRUN::choose(work, down);
    for (const auto& [name, bytes] : pending)
        EXPECT_EQ(again.find(name.substr(0, name.find('.')) + ".B"), std::string::npos) << "told again:\n" << again;
    EXPECT_EQ(difference(data(dir), before), "");
}

TEST(JournalBindingEndToEnd, AnotherCompanysJournalAndAStaleJournalAreSetAsideAndToldNeverApplied) {
    if (!TESTS::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TESTS::TempWorkDir work;
    ASSERT_TRUE(DEMOE2E::layOutDemo(work));
    const std::string one = "DATABASE/ARXEIO0", two = "DATABASE/ARXEIO1";

    // The first company: a declaration and a receipt of its own (its first series signs invoices,
    // through a signing server this test does not start: it stores none).
    workIn(one);
    ASSERT_TRUE(declaration("2001", "011226", "GOODS OF THE FIRST COMPANY"));
    ASSERT_TRUE(receipt(1, "021226", "ΑΛΕΞΙΟΥ", "35"));
    UMAS::releaseAllLocks();

    // The second company: declarations, invoices and receipts; the journals of one store of each
    // kind kept as they stood pending.
    workIn(two);
    ASSERT_TRUE(declaration("2001", "011226", "GOODS 2001"));
    ASSERT_TRUE(invoice(1, "011226", 30));
    ASSERT_TRUE(invoice(2, "021226", 30));
    ASSERT_TRUE(receipt(1, "051226", "ΑΛΕΞΙΟΥ", "60"));
    ASSERT_TRUE(receipt(2, "061226", "KOSTA", "20"));
    std::map<std::string, std::string> pending;
    pending["DJOURNAL.DAT"] = pendingOf("DJOURNAL.DAT", [] { return declaration("2002", "031226", "GOODS 2002"); });
    pending["TJOURNAL.DAT"] = pendingOf("TJOURNAL.DAT", [] { return invoice(3, "031226", 40); });
    pending["AJOURNAL.DAT"] = pendingOf("AJOURNAL.DAT", [] { return receipt(3, "071226", "KOSTA", "20"); });
    for (const auto& [name, bytes] : pending) ASSERT_EQ(PLAT::decodeJournal(bytes).state, PLAT::Journal::State::PENDING);
    // Later stores of each kind: 2002 changed, 3001 stored, invoice 4, receipt 4.
    ASSERT_TRUE(declaration("2002", "041226", "GOODS 2002 CHANGED"));
    ASSERT_TRUE(declaration("3001", "041226", "GOODS 3001"));
    ASSERT_TRUE(invoice(4, "041226", 50));
    ASSERT_TRUE(receipt(4, "081226", "KOSTA", "20"));
    UMAS::releaseAllLocks();

    // Each company chosen once, as it then stands (its first choice may lay out files of its own).
    KILLRUN::choose(work.path(), 0);
    KILLRUN::choose(work.path(), 1);
    for (const std::string& dir : {one, two}) {
        const KILLRUN::Checked c = KILLRUN::dstchk(dir);
        ASSERT_EQ(c.rc, 0) << dir << "\n" << c.out;
    }

    // The second company's pending journals copied into the first: another company's.
    expectSetAside(work.path(), one, 0, pending, "the journals of another company");
    // Copied back into the second company after the later stores: stale.
    expectSetAside(work.path(), two, 1, pending, "the journals of earlier stores");
}

}  // namespace
