// The snapshot of a declaration's side files that a stopped workstation left is put back at the
// next claim of the number only when it was taken in this company folder, for this number, over
// the state the number is stored in now. Any other (taken before a later store, copied in from
// another company or under another number, damaged, cut, of an older version) is kept aside under
// a name no side file has, the side files untouched, and the clerk told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "common/umas.h"
#include "config/params.h"
#include "declarations/bod.h"
#include "declarations/ek0.h"
#include "declarations/store_form.h"
#include "documents/ekextra.h"
#include "helpers/fixture.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/fileops.h"
#include "platform/journal.h"
#include "shell/install.h"

using namespace EKEXTRA;
using PLAT::gr;

namespace {

// The files of a declaration the tests follow: box 44 and the container file of item 2, there when
// it is opened, and a tax base of item 1 that the session makes.
const char* const EXTS[] = {".T44", ".V1", ".02"};

class SnapshotFiles : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(2));
        // Each company with its own identity, as the installer lays a new company out.
        for (int co = 0; co < 2; ++co) INSTALL::makeJournalCounts(company(co));
        inCompany(0);
    }
    void TearDown() override {
        KEEPING().begin("", "");
        TESTS::Installation::TearDown();
    }

public:
    // Works in company CO from now on.
    void inCompany(int co) {
        UMAS::PATH = PARAMS::GETDATABASEPATH() + "ARXEIO" + std::to_string(co) + "\\";
        here = company(co);
    }
    std::string disk(const std::string& name) const { return here + "/" + name; }

    // The number's files as they stand ("-" missing).
    std::map<std::string, std::string> files(const std::string& number) const {
        std::map<std::string, std::string> m;
        for (const char* e : EXTS) m[e] = TESTS::exists(disk(number + e)) ? TESTS::readFile(disk(number + e)) : "-";
        return m;
    }
    // Writes the number's files through their writers, each holding FILL; ".V1" only with all.
    void write(const std::string& number, char fill, bool all) {
        THESI44 t;
        t.CODE[0] = std::string(4, fill);
        WRITET44(UMAS::PATH + number + ".T44", t);
        CONTBUF c;
        c.E[0] = std::string(11, fill);
        WRITECONT(UMAS::PATH + number + ".02", c);
        if (all) {
            VASTABLE v;
            v.L[0].VASCODE = std::string(3, fill);
            WRITEVAS(UMAS::PATH + number + ".V1", v);
        }
    }
    // The number as stored: its files as the declaration was opened.
    std::map<std::string, std::string> stored(const std::string& number, char fill = 'A') {
        write(number, fill, false);
        return files(number);
    }
    // A session of the number over STATE that rewrites every file and makes the tax base, then
    // stops: its snapshot stays.
    void stoppedSession(const std::string& number, const std::string& state) {
        KEEPING().begin(number, state);
        write(number, 'B', true);
        KEEPING().begin("", "");
        ASSERT_TRUE(TESTS::exists(disk(number + ".OPN")));
    }
    std::string notice(const std::string& number, bool damaged, int kept) const {
        return gr("ΑΡΧΕΙΟ ") + number + ".OPN" +
               gr(damaged ? " ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ " : " ΔΕΝ ΑΝΗΚΕΙ ΣΤΗ ΔΙΑΣΑΦΗΣΗ - ΦΥΛΑΧΤΗΚΕ ΩΣ ") +
               number + ".OP" + std::to_string(kept);
    }

private:
    std::string here;  // the company folder worked in (a Linux path)
};

// What a case leaves before the claim: the number claimed, its stored state now and, for a
// snapshot to put back, the files as the number was opened.
struct Claim {
    std::string number;
    std::string state;
    std::map<std::string, std::string> opened;
};
enum Outcome { PUT_BACK, NOT_ITS, DAMAGED };
struct Case {
    const char* name;
    std::function<Claim(SnapshotFiles&)> leave;
    Outcome outcome;
};

class SnapshotClaim : public SnapshotFiles, public ::testing::WithParamInterface<Case> {};

void flip(const std::string& path, size_t at) {
    std::string b = TESTS::readFile(path);
    b[at] = char(b[at] ^ 0x20);
    TESTS::writeFile(path, b);
}

// The snapshot of an older version: "KVXOPN1", a token, box 44 as it existed, the CRC-32.
std::string olderVersionSnapshot() {
    std::string b("KVXOPN1", 8);
    b += std::string(16, 'k');
    b += char(4);
    b += ".T44";
    b += char(1);
    b += std::string("\x03\0\0\0OLD", 7);
    const uint32_t crc = PLAT::crc32(b.data(), b.size());
    for (int i = 0; i < 4; ++i) b += char((crc >> (8 * i)) & 0xFF);
    return b;
}

const Case CASES[] = {
    {"OwnOverTheSameState",
     [](SnapshotFiles& t) {
         auto opened = t.stored("2001");
         t.stoppedSession("2001", "S1");
         return Claim{"2001", "S1", opened};
     },
     PUT_BACK},
    {"NoCountFileThenOrNow",
     [](SnapshotFiles& t) {
         std::remove(t.disk("DJOURNAL.SEQ").c_str());
         auto opened = t.stored("2001");
         t.stoppedSession("2001", "S1");
         return Claim{"2001", "S1", opened};
     },
     PUT_BACK},
    {"StaleStoredSince",
     [](SnapshotFiles& t) {
         t.stored("2001");
         t.stoppedSession("2001", "S1");
         return Claim{"2001", "S2", {}};
     },
     NOT_ITS},
    {"OlderCopyPutBackAfterALaterStore",
     [](SnapshotFiles& t) {
         t.stored("2001");
         t.stoppedSession("2001", "S1");
         const std::string old = TESTS::readFile(t.disk("2001.OPN"));
         EXPECT_EQ(KEEPING().recover("2001", "S1"), "");
         t.stored("2001", 'C');  // stored again, with other files
         TESTS::writeFile(t.disk("2001.OPN"), old);
         return Claim{"2001", "S2", {}};
     },
     NOT_ITS},
    {"AnotherNumbersCopiedUnderThisOne",
     [](SnapshotFiles& t) {
         t.stored("2001");
         t.stoppedSession("2001", "S1");
         t.stored("1500", 'F');
         TESTS::writeFile(t.disk("1500.OPN"), TESTS::readFile(t.disk("2001.OPN")));
         return Claim{"1500", "S1", {}};
     },
     NOT_ITS},
    {"AnotherCompanysCopiedIn",
     [](SnapshotFiles& t) {
         t.stored("2001");
         t.stoppedSession("2001", "S1");
         const std::string snapshot = TESTS::readFile(t.disk("2001.OPN"));
         t.inCompany(1);
         t.stored("2001", 'F');
         TESTS::writeFile(t.disk("2001.OPN"), snapshot);
         return Claim{"2001", "S1", {}};
     },
     NOT_ITS},
    {"CountFileDamagedFolderUnknown",
     [](SnapshotFiles& t) {
         t.stored("2001");
         t.stoppedSession("2001", "S1");
         flip(t.disk("DJOURNAL.SEQ"), 6);
         return Claim{"2001", "S1", {}};
     },
     NOT_ITS},
    {"OlderVersionNamesNothing",
     [](SnapshotFiles& t) {
         t.stored("2001");
         TESTS::writeFile(t.disk("2001.OPN"), olderVersionSnapshot());
         return Claim{"2001", "S1", {}};
     },
     NOT_ITS},
    {"AByteChanged",
     [](SnapshotFiles& t) {
         t.stored("2001");
         t.stoppedSession("2001", "S1");
         flip(t.disk("2001.OPN"), TESTS::readFile(t.disk("2001.OPN")).size() / 2);
         return Claim{"2001", "S1", {}};
     },
     DAMAGED},
    {"CutShort",
     [](SnapshotFiles& t) {
         t.stored("2001");
         t.stoppedSession("2001", "S1");
         const std::string b = TESTS::readFile(t.disk("2001.OPN"));
         TESTS::writeFile(t.disk("2001.OPN"), b.substr(0, b.size() - 9));
         return Claim{"2001", "S1", {}};
     },
     DAMAGED},
    {"OnlyItsHead",
     [](SnapshotFiles& t) {
         t.stored("2001");
         TESTS::writeFile(t.disk("2001.OPN"), std::string("KVXOPN2", 8));
         return Claim{"2001", "S1", {}};
     },
     DAMAGED},
};

}  // namespace

// Put back only when it is the stopped session's own over the same state; else kept aside whole
// as "<number>.OP1", no side file touched, and told. Either way the next claim finds nothing to do.
TEST_P(SnapshotClaim, PutBackOnlyWhereItBelongs) {
    const Case& c = GetParam();
    const Claim claim = c.leave(*this);
    const auto before = files(claim.number);
    const std::string snapshot = TESTS::readFile(disk(claim.number + ".OPN"));
    const std::string told = KEEPING().recover(claim.number, claim.state);
    EXPECT_FALSE(TESTS::exists(disk(claim.number + ".OPN")));
    if (c.outcome == PUT_BACK) {
        EXPECT_EQ(told, "");
        EXPECT_EQ(files(claim.number), claim.opened);
        EXPECT_FALSE(TESTS::exists(disk(claim.number + ".OP1")));
    } else {
        EXPECT_EQ(told, notice(claim.number, c.outcome == DAMAGED, 1));
        EXPECT_EQ(files(claim.number), before) << "no side file touched";
        EXPECT_EQ(TESTS::readFile(disk(claim.number + ".OP1")), snapshot) << "kept whole";
    }
    const auto now = files(claim.number);
    EXPECT_EQ(KEEPING().recover(claim.number, claim.state), "");
    EXPECT_EQ(files(claim.number), now);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapshotClaim, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A snapshot kept aside never replaces one kept before it; one whose keeping was stopped after its
// new name was given (the file under both names) is found kept already: only the old name goes.
TEST_F(SnapshotFiles, KeptAsideNeverOverOneKeptBefore) {
    stored("2001");
    stoppedSession("2001", "S1");
    const std::string first = TESTS::readFile(disk("2001.OPN"));
    EXPECT_EQ(KEEPING().recover("2001", "S2"), notice("2001", false, 1));
    stored("2001");
    stoppedSession("2001", "S3");
    const std::string second = TESTS::readFile(disk("2001.OPN"));
    ASSERT_NE(first, second);
    EXPECT_EQ(KEEPING().recover("2001", "S4"), notice("2001", false, 2));
    EXPECT_EQ(TESTS::readFile(disk("2001.OP1")), first);
    EXPECT_EQ(TESTS::readFile(disk("2001.OP2")), second);

    stoppedSession("2001", "S5");
    const std::string third = TESTS::readFile(disk("2001.OPN"));
    ASSERT_TRUE(PLAT::linkFile(UMAS::PATH + "2001.OPN", UMAS::PATH + "2001.OP3"));  // stopped here
    EXPECT_EQ(KEEPING().recover("2001", "S6"), notice("2001", false, 3));
    EXPECT_FALSE(TESTS::exists(disk("2001.OPN")));
    EXPECT_FALSE(TESTS::exists(disk("2001.OP4")));
    EXPECT_EQ(TESTS::readFile(disk("2001.OP3")), third);
    EXPECT_EQ(TESTS::readFile(disk("2001.OP1")), first);
}

// No side file the program makes, of any item, has the name a snapshot is kept aside under: the
// renumbering, the template copy, the deletion and the free-number clean-up never take it.
TEST_F(SnapshotFiles, KeptAsideNamesAreNoSideFiles) {
    std::vector<std::string> exts = SIDEEXTS(EVERYITEM());
    for (std::string& e : exts)
        for (char& ch : e) ch = char(std::toupper(uint8_t(ch)));
    for (int k = 1; k <= 120; ++k)
        EXPECT_EQ(std::count(exts.begin(), exts.end(), ".OP" + std::to_string(k)), 0) << k;
}

// The declaration stored and worked on further: called again with the state the store left, the
// session goes on over it, so that a stop afterwards is put back, never kept aside.
TEST_F(SnapshotFiles, TheSessionGoesOnOverTheStateAStoreLeft) {
    // Its items stored (their files committed), the main page's files still kept.
    const auto opened = stored("2001");
    KEEPING().begin("2001", "S1");
    write("2001", 'B', true);
    auto expected = opened;
    expected[".02"] = files("2001").at(".02");
    KEEPING().commit({SIDESCOPE::SHEETS});
    KEEPING().begin("2001", "S2");
    EXPECT_TRUE(KEEPING().pending()) << "the same session";
    KEEPING().begin("", "");  // stopped
    EXPECT_EQ(KEEPING().recover("2001", "S2"), "");
    EXPECT_EQ(files("2001"), expected);

    // Stored whole, then written again.
    KEEPING().begin("2001", "S2");
    write("2001", 'C', true);
    KEEPING().commit({});
    const auto storedNow = files("2001");
    KEEPING().begin("2001", "S3");
    write("2001", 'D', true);
    KEEPING().begin("", "");  // stopped
    EXPECT_EQ(KEEPING().recover("2001", "S3"), "");
    EXPECT_EQ(files("2001"), storedNow);
}

// A file under the snapshot's name that is no session's of the number (damaged, say) when the
// session first writes a side file: kept aside, and the session keeps its own snapshot.
TEST_F(SnapshotFiles, AFileInTheWayOfTheSessionsSnapshotIsKeptAside) {
    const auto opened = stored("2001");
    TESTS::writeFile(disk("2001.OPN"), "not a snapshot");
    KEEPING().begin("2001", "S1");
    write("2001", 'B', true);
    EXPECT_EQ(TESTS::readFile(disk("2001.OP1")), "not a snapshot");
    EXPECT_TRUE(KEEPING().changed({}));
    KEEPING().restore({});
    EXPECT_EQ(files("2001"), opened);
    EXPECT_FALSE(TESTS::exists(disk("2001.OPN")));
}

namespace {

// The declaration editor over stored declarations: a number opened in box 1 claims it.
class SnapshotOpening : public TESTS::Installation {
protected:
    void SetUp() override {
        TESTS::Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        UMAS::LOGOTYPO[7] = gr("ΘΕΣΣΑΛΟΝΙΚΗ");
        ASSERT_TRUE(BOD::SETFORM("IMP"));
    }
    void TearDown() override {
        PLAT::setFixedNow(std::nullopt);
        TESTS::Installation::TearDown();
    }
    std::string disk(const std::string& name) const { return company(0) + "/" + name; }

    // Stores the declaration NUMBER with box 2 BOX2 (a new one, or the stored one changed), and
    // its box-44 file T44 as stored with it.
    void store(const std::string& number, const std::string& box2, const std::string& t44) {
        using namespace BOD;
        for (int b = 1; b <= BOXES; ++b) BOS(DIA, GV, b, "");
        TM = UMAS::LEJU(number, 10);
        if (EK0::CHO().found) {
            ASSERT_TRUE(EK0::DISF_RUF(false));
        }
        BOS(DIA, GV, 1, number);
        BOS(DIA, GV, 2, box2);
        BOS(DIA, GV, 8, "101226");
        BOS(DIA, GV, 16, "01");
        BOS(DIA, GV, 18, "01");
        BOS(DIA, GV, 142, "    IMP");
        TM = UMAS::LEJU(number, 10);
        HM = "101226";
        PR = NO_CUSTOMER;
        CSM.clear();
        ASSERT_TRUE(EK0::KATD().stored);
        TESTS::writeFile(disk(number + ".T44"), t44);
    }

    // Opens NUMBER in the editor and leaves it; the screens of the notices shown on the way.
    std::vector<std::string> open(const std::string& number) {
        std::vector<std::string> shown;
        bool typed = false;
        int escapes = 0;
        con->onIdle = [&] {
            if (con->pending() > 0) return;
            if (!typed) {
                typed = true;
                con->keys(number);
                con->ch(13);
                return;
            }
            const std::string screen = con->dump();
            if (screen.find("ΦΥΛΑΧΤΗΚΕ") != std::string::npos) {
                shown.push_back(screen);
                con->ch(13);
                return;
            }
            if (++escapes > 20) return;
            con->ch(27);
            con->ch('N');
        };
        try {
            EK0::DISF("", "IMP", 0);
        } catch (const PLAT::ScriptEnd&) {
            ADD_FAILURE() << "the editor did not return\n" << con->dump();
        }
        con->onIdle = nullptr;
        PLAT::Event ev;
        while (con->poll(ev)) {
        }
        return shown;
    }
};

}  // namespace

// A snapshot of 200 put back when 200 is opened; an older copy of it put back on the disk after
// 200 was stored again, and the same copy as "1500.OPN": opening either number changes no side
// file, keeps the copy aside and tells it.
TEST_F(SnapshotOpening, AnOlderCopyAndACopyUnderAnotherNumberChangeNoSideFile) {
    store("200", "IM A", "STORED 1");
    store("1500", "IM A", "OF 1500");
    // A session of 200 that wrote its box-44 file, then stopped.
    KEEPING().begin("200", EK0::STOREDSTATE("200"));
    WRITET44(UMAS::PATH + "200.T44", THESI44{});
    KEEPING().begin("", "");
    const std::string old = TESTS::readFile(disk("200.OPN"));
    ASSERT_FALSE(old.empty());
    EXPECT_TRUE(open("200").empty());
    EXPECT_EQ(TESTS::readFile(disk("200.T44")), "STORED 1") << "put back at the opening";
    EXPECT_FALSE(TESTS::exists(disk("200.OPN")));

    store("200", "IM B", "STORED 2");
    TESTS::writeFile(disk("200.OPN"), old);
    TESTS::writeFile(disk("1500.OPN"), old);
    for (const std::string number : {"200", "1500"}) {
        SCOPED_TRACE(number);
        const std::string t44 = TESTS::readFile(disk(number + ".T44"));
        const auto shown = open(number);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(number + ".OPN ΔΕΝ ΑΝΗΚΕΙ ΣΤΗ ΔΙΑΣΑΦΗΣΗ - ΦΥΛΑΧΤΗΚΕ ΩΣ " + number + ".OP1"), std::string::npos)
            << shown[0];
        EXPECT_EQ(TESTS::readFile(disk(number + ".T44")), t44);
        EXPECT_FALSE(TESTS::exists(disk(number + ".OPN")));
        EXPECT_EQ(TESTS::readFile(disk(number + ".OP1")), old);
    }
}
