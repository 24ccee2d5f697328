// Stores made by this process in a company folder of the demo, for the end-to-end tests of the
// journals: what each store's journal held, and the company's data apart from its journals.
#include "helpers/journalstores.h"

#include <gtest/gtest.h>

#include <cctype>

#include "common/umas.h"
#include "config/params.h"
#include "declarations/bod.h"
#include "declarations/store_form.h"
#include "declarations/store.h"
#include "helpers/crashstates.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace JSTORES {

// This process works in the company folder DIR ("DATABASE/ARXEIO1"), its series' files made.
PLAT::HeadlessConsole& workIn(const std::string& dir) {
    PLAT::setThrowOnExit(true);
    PLAT::HeadlessConsole& console = TESTS::headless();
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
    return console;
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

bool invoice(int n, const char* hm, double fee, uint8_t kind) {
    TIM::TIMOS t{kind};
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

bool deleteReceipt(int n) {
    APOD0::APODS a(true);
    a.KV = std::to_string(n);
    a.CHO();
    if (!APODI::BOO) return false;
    bool zb = false;
    a.RUF(zb);
    return !zb && a.DEL();
}

// The pending record the store's journal `journal` held once flushed: its first write in the run.
std::string pendingOf(const std::string& journal, const std::function<bool()>& store) {
    PLAT::recordFileEvents(true);
    const bool stored = store();
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    PLAT::recordFileEvents(false);
    EXPECT_TRUE(stored) << journal;
    // The record of its first write, or of its first two (all but the first sector, then that).
    const std::vector<std::string> records = CRASH::journalRecords(events, [&](const PLAT::FileEvent& e) {
        return e.path.size() > journal.size() &&
               e.path.compare(e.path.size() - journal.size() - 1, journal.size() + 1, "/" + journal) == 0;
    });
    if (!records.empty()) return records.front();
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

}  // namespace JSTORES
