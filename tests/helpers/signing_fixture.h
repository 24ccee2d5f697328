// The fixture of the tests that print invoices of a signing series against the stand-in signing
// server (tools/signsrv in a second process): one company, a layout of the number and the
// customer, the unnamed series signed in three copies, one customer, the exchange folder and the
// server's state folder, and the spool file every printed copy is appended to.
#pragma once
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "config/params.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "invoicing/formix.h"
#include "invoicing/tim.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/pause.h"
#include "screen/scr.h"

namespace TESTS {

class InvoiceSigning : public Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        install(companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        UMAS::EURO = 340.75;
        PARAMS::PARTIM1 = {};
        PARAMS::PARTIM1[1] = PLAT::gr("_ΑΜΟΙΒΗ");
        PARAMS::PARTIM1[18] = PLAT::gr("ΛΟΙΠΑ=24");
        TIM0::FP = "24";
        TIM0::SEIRA.clear();
        FORMIX::FORMIXPATH = "C:\\EAFDSS";
        FORMIX::FORMIXSAA = 1;
        FORMIX::FORMIXBAD = 0;
        FORMIX::FORMIXSN.clear();
        folder = work->file("drives/c/EAFDSS");
        std::filesystem::create_directories(folder);
        state = work->file("SRVSTATE");
        PLAT::setPauseHook([](int) {});
        // The spool file of each copy is appended to one file by the installation's script.
        writeFile("prn_tim.sh", "cat tim.txt >> spooled.prn\n");
        signing = 1;
        // A layout of two fields: the number and the customer.
        std::string layout(PARAMS::PARTIM4_SIZE, '\0');
        PARAMS::RECPARTIM4 f1{PLAT::gr("@Αρ."), 0, 0, 5, 1, 0, 0};
        PARAMS::RECPARTIM4 f3{"", 0, 0, 10, 2, 0, 0};
        f1.encode(reinterpret_cast<uint8_t*>(layout.data()));
        f3.encode(reinterpret_cast<uint8_t*>(layout.data()) + 2 * PARAMS::RECPARTIM4::SIZE);
        writeFile(company(0) + "/PARTIM4.dat", layout);
        series(3);
        addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    }
    void TearDown() override {
        stopServer();
        PLAT::setPauseHook(nullptr);
        PLAT::setFixedNow(std::nullopt);
        UMAS::EURO = 0;
        FORMIX::FORMIXPATH.clear();
        FORMIX::FORMIXBAD = 0;
        Installation::TearDown();
    }
    // The unnamed series: printed on "USB" with the EpsonFX driver, signed, `copies` copies (in
    // the series file of invoices, or of credit notes).
    void series(int copies, int32_t aa = 1, const char* file = "SEIRES.DAT") {
        PARAMS::SEIRESTABLE s{};
        s[0].AA = aa;
        s[0].PORTA = 6;
        s[0].EMUL = 1;
        s[0].MIKSEL = 66;
        s[0].POLAP = uint8_t(copies);
        s[0].FORMIX = uint8_t(signing);
        std::string b(PARAMS::SEIRES_SIZE, '\0');
        PARAMS::encodeSEIRES(s, reinterpret_cast<uint8_t*>(b.data()));
        writeFile(company(0) + "/" + file, b);
    }
    int32_t AA() const {
        std::string b = readFile(company(0) + "/SEIRES.DAT");
        return PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(b.data()))[0].AA;
    }
    TIM0::RTIM record(size_t r) const {
        std::string b = readFile(company(0) + "/TM.DAT");
        return TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(b.data()) + r * TIM0::RTIM::SIZE);
    }
    int32_t markAt(size_t r, int copy) const {
        std::string b = readFile(company(0) + "/TM.DAT");
        return PLAT::getL(reinterpret_cast<const uint8_t*>(b.data()) + r * TIM0::RTIM::SIZE + 1593 + 4 * (copy - 1));
    }

    pid_t startServer(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {KORVEX_SIGNSRV, "--state", state, "--now", "10/12/26 10:00"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(folder);
        server = startSigningServer(args, state);
        return server;
    }
    void stopServer() {
        if (server <= 0) return;
        int st = 0;
        if (waitpid(server, &st, WNOHANG) == 0) {
            kill(server, SIGTERM);
            waitpid(server, &st, 0);
        }
        server = -1;
    }

    // A new stored invoice (number n, one charge line), opened in t.
    void newInvoice(TIM::TIMOS& t, int n) {
        ASSERT_FALSE(openDoc(t, n));
        setCustomer("ΠΑΠ");
        TIM0::XR[1] = 100;
        ASSERT_TRUE(t.KTT(true, false));
    }
    bool print(TIM::TIMOS& t, int kind, const std::string& answers = "N") {
        con->keys(answers);
        const bool r = kind == 1 ? t.CANCEL() : t.PRINTPARAST(kind);
        EXPECT_EQ(con->pending(), 0u);
        EXPECT_EQ(SCR::STACKPOINTER(), 0);
        return r;
    }
    std::string spooled() {
        std::string s = readFile("spooled.prn");
        std::filesystem::remove("spooled.prn");
        return s;
    }
    // The total counters of the signatures the server gave, in order.
    std::vector<int32_t> serverTotals() const {
        std::vector<int32_t> v;
        std::istringstream in(readFile(state + "/journal.txt"));
        for (std::string line; std::getline(in, line);) v.push_back(int32_t(std::stol(line)));
        return v;
    }
    // The request in the exchange folder, by its files: "taken" once the server removed its ".rqt".
    bool requestWritten() const { return any(".rqt"); }
    bool requestTaken() const { return any(".pqt") && any(".flg") && !any(".rqt"); }
    bool any(const std::string& ext) const {
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ext) return true;
        return false;
    }
    static int count(const std::string& s, const std::string& what) { return TESTS::count(s, what); }

    std::string folder, state;
    pid_t server = -1;
    int signing = 1;
};

}  // namespace TESTS
