// The invoice editor on the headless console with today fixed: the proposed number and its claim,
// the busy screen, dates, the customer name, the credit-note title, the question before a change
// is lost, and a document stored and loaded again.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/umas.h"
#include "config/params.h"
#include "helpers/fixture.h"
#include "helpers/invoices.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/oslock.h"
#include "screen/scr.h"

using PLAT::gr;
namespace SC = PLAT::SC;

namespace {

class InvoiceEditor : public TESTS::Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        install(TESTS::companies(1));
        PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
        UMAS::EURO = 340.75;
        PARAMS::PARTIM1 = {};
        PARAMS::PARTIM1[1] = gr("_ΑΜΟΙΒΗ");
        PARAMS::PARTIM1[2] = gr("ΕΞΟΔΑ");
        PARAMS::PARTIM1[18] = gr("ΛΟΙΠΑ=24");
        PARAMS::PARTIM3 = {};
        TIM0::SEIRA.clear();
    }
    void TearDown() override {
        PLAT::setFixedNow(std::nullopt);
        UMAS::EURO = 0;
        Installation::TearDown();
    }
    std::string file(const std::string& n) const { return company(0) + "/" + n; }
    std::string bytes(const std::string& n) const { return TESTS::readFile(file(n)); }
    TIM0::RTIM record(size_t r) const {
        std::string b = bytes("TM.DAT");
        return TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(b.data()) + r * TIM0::RTIM::SIZE);
    }
    uint16_t indexEntry(size_t n) const {
        std::string b = bytes("TI.DAT");
        return PLAT::getW(reinterpret_cast<const uint8_t*>(b.data()) + 2 * n);
    }

    // Steps run one after another whenever the editor waits with nothing scripted.
    void stages(std::vector<std::function<void()>> s) {
        auto list = std::make_shared<std::deque<std::function<void()>>>(s.begin(), s.end());
        con->onIdle = [list] {
            if (list->empty()) return;
            auto f = list->front();
            list->pop_front();
            f();
        };
    }
    void enter() { con->ch(13); }
    void esc() { con->ch(27); }
    void up() { con->key(SC::UP); }
    void clear() { con->ch(25); }
    void typed(const char* utf8) { con->keys(gr(utf8)); }
    std::string at(int x, int y, int n) const { return PLAT::cp737ToUtf8(con->text(x, y, n)); }

    void run(uint8_t kind = 0) {
        TIM::TIMO(kind);
        EXPECT_EQ(con->pending(), 0u);
        EXPECT_EQ(SCR::STACKPOINTER(), 0);
    }

    // Number (the proposal), date (today), declaration (none), the customer by the first letters
    // and its confirmation: the cursor is then on the reference text of line 1.
    void toLine1(const char* customer) {
        enter();
        enter();
        enter();
        typed(customer);
        enter();
        enter();
    }
};

TEST_F(InvoiceEditor, NewInvoiceStoredAndLoadedAgain) {
    const uint16_t pr = TESTS::addCustomer("Παπαδοπουλος Α.Ε.");
    toLine1("παπ");
    enter();
    typed("100");
    enter();
    enter();
    typed("50");
    enter();
    con->key(SC::F1);
    std::string shown;
    stages({[&] {
        shown = con->dump();
        EXPECT_EQ(at(20, 2, 5), "1....");  // the number field is being edited
        EXPECT_EQ(at(69, 5, 10), "    100.00");
        EXPECT_EQ(at(69, 6, 10), "     50.00");
        EXPECT_EQ(at(69, 23, 10), "     24.00");
        EXPECT_EQ(at(69, 24, 10), "    174.00");
        EXPECT_EQ(at(57, 24, 7), " ΕΥΡΩ  ");
        EXPECT_EQ(at(39, 2, 17), "ΠΑΠΑΔΟΠΟΥΛΟΣ Α.Ε.");
        // The number is claimed while it is open.
        EXPECT_NE(bytes("NUTI.DAT").find("1     "), std::string::npos);
        esc();
    }});
    run();
    ASSERT_EQ(bytes("TM.DAT").size(), TIM0::RTIM::SIZE) << shown;
    const TIM0::RTIM r = record(0);
    EXPECT_EQ(r.TM, "1     ");
    EXPECT_EQ(r.HM, "101226");
    EXPECT_EQ(r.PR, pr);
    EXPECT_EQ(r.XR[1], 10000);
    EXPECT_EQ(r.XR[2], 5000);
    EXPECT_EQ(r.FF[1], 24);
    EXPECT_EQ(TESTS::customerXR(pr), int32_t(std::nearbyint(174 * 340.75)));
    // Leaving released the claim.
    EXPECT_EQ(bytes("NUTI.DAT").find("1     "), std::string::npos);

    // Opened again by its number: the same lines and total.
    clear();
    typed("1");
    enter();
    stages({[&] {
        EXPECT_EQ(at(69, 5, 10), "    100.00");
        EXPECT_EQ(at(69, 6, 10), "     50.00");
        EXPECT_EQ(at(69, 24, 10), "    174.00");
        EXPECT_EQ(at(16, 3, 6), "101226");
        esc();
    }});
    run();
    EXPECT_EQ(bytes("TM.DAT").size(), TIM0::RTIM::SIZE);
    EXPECT_EQ(TESTS::customerXR(pr), int32_t(std::nearbyint(174 * 340.75)));
}

TEST_F(InvoiceEditor, ANumberOpenOnAnotherWorkstationShowsTheBusyScreen) {
    // Another workstation holds number 1: its slot written and held the way a live claim holds it
    // (a lock on the slot's bytes through a file of its own).
    {
        std::string img(4 * 7, '\0');
        img[0] = 6;
        img.replace(1, 6, "1     ");
        PLAT::File f(UMAS::PATH + "NUTI.DAT", PLAT::File::CREATE);
        f.writeAt(0, img.data(), img.size());
    }
    PLAT::File other(UMAS::PATH + "NUTI.DAT", PLAT::File::READWRITE);
    ASSERT_TRUE(PLAT::tryLockRange(other.handle(), 0, 7));
    enter();
    std::string busy, after;
    stages({[&] {
                busy = con->dump();
                esc();
            },
            [&] {
                after = at(20, 2, 5);
                esc();
            }});
    run();
    EXPECT_NE(busy.find("σε άλλο σταθμό εργασίας"), std::string::npos) << busy;
    EXPECT_EQ(after, ".....");  // the number field again, empty
}

// A refused date rings the bell and says why on row 23 until a key; the field then shows the date as
// it was and keeps the cursor. 31 February is no date (it would fall between two months' lists).
TEST_F(InvoiceEditor, DateCompletionAndRefusal) {
    enter();
    std::vector<std::function<void()>> steps;
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"12345", "ΑΚΥΡΗ ΗΜΕΡΟΜΗΝΙΑ: 6 ΨΗΦΙΑ, ΗΜΕΡΑ ΜΗΝΑΣ ΕΤΟΣ (π.χ. 150326)"},
        {"150150", "ΑΚΥΡΗ ΗΜΕΡΟΜΗΝΙΑ 15/01/50: ΤΟ ΕΤΟΣ ΕΙΝΑΙ ΑΠΟ 1990 ΕΩΣ 2049"},
        {"310226", "ΑΚΥΡΗ ΗΜΕΡΟΜΗΝΙΑ 31/02/26: Ο ΜΗΝΑΣ 02/2026 ΕΧΕΙ 28 ΗΜΕΡΕΣ"},
        {"3104", "ΑΚΥΡΗ ΗΜΕΡΟΜΗΝΙΑ 31/04/26: Ο ΜΗΝΑΣ 04/2026 ΕΧΕΙ 30 ΗΜΕΡΕΣ"},
    };
    int bells = 0;
    for (const auto& [typedDate, told] : refused) {
        steps.push_back([&, typedDate] {
            bells = con->bells;
            clear();
            typed(typedDate);
            enter();
        });
        steps.push_back([&, typedDate, told] {
            EXPECT_EQ(con->bells, bells + 1) << typedDate;
            EXPECT_NE(at(1, 23, 80).find(told), std::string::npos) << at(1, 23, 80);
            con->ch(' ');
        });
        steps.push_back([&, typedDate] {
            EXPECT_EQ(at(16, 3, 6), "101226") << typedDate;
            EXPECT_EQ(con->whereY(), 3) << typedDate << ": the cursor stays in the date";
            EXPECT_EQ(at(1, 23, 80).find("ΑΚΥΡΗ"), std::string::npos);
        });
    }
    steps.push_back([&] {
        clear();
        typed("5");
        enter();
    });
    steps.push_back([&] {
        EXPECT_EQ(at(16, 3, 6), "051226");
        EXPECT_EQ(at(23, 3, 2), PLAT::cp737ToUtf8(UMAS::WE[6]));  // 5 December 2026, a Saturday
        esc();
    });
    stages(steps);
    run();
}

TEST_F(InvoiceEditor, ATypedNameIsFoldedToCapitalsWithFinalSigma) {
    const uint16_t kostas = TESTS::addCustomer("ΚΩΣΤΑΣ");
    TESTS::addCustomer("ΛΑΜΠΡΟΥ");
    enter();
    enter();
    enter();
    typed("κωστας");
    enter();
    stages({[&] {
        EXPECT_EQ(at(39, 2, 6), "ΚΩΣΤΑΣ");
        EXPECT_EQ(APODI::PR, kostas);
        esc();
        con->ch('O');  // do not store
    }});
    run();
    EXPECT_EQ(bytes("TM.DAT").size(), 0u);
}

TEST_F(InvoiceEditor, CreditNoteTitle) {
    std::string title;
    uint8_t a1 = 0, a2 = 0;
    stages({[&] {
        title = at(27, 1, 27);
        a1 = con->attr(26, 2);
        a2 = con->attr(2, 4);
        esc();
    }});
    run(2);
    EXPECT_EQ(title, "    ΠΙΣΤΩΤΙΚΟ ΤΙΜΟΛΟΓΙΟ    ");
    EXPECT_EQ(a1, 0x2F);
    EXPECT_EQ(a2, 0x2F);
}

TEST_F(InvoiceEditor, LeavingAChangedDocumentAsks) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    struct Case {
        char answer;
        size_t records;
    } cases[] = {{'O', 0}, {'N', 1}};
    for (const auto& c : cases) {
        toLine1("π");
        enter();
        typed("10");
        enter();
        esc();
        std::string question;
        stages({[&] {
            question = con->dump();
            con->ch(uint8_t(c.answer));
        }});
        run();
        EXPECT_NE(question.find("Καταχώρηση αλλαγών"), std::string::npos) << question;
        EXPECT_EQ(bytes("TM.DAT").size(), c.records * TIM0::RTIM::SIZE) << c.answer;
    }
}

TEST_F(InvoiceEditor, MovingToAnotherNumberStoresTheOldDocumentUnderItsOwnNumber) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    toLine1("π");
    enter();
    typed("10");
    // Back to the number field: amount, reference, name, declaration, date, number.
    for (int i = 0; i < 5; ++i) up();
    clear();
    typed("2");
    enter();
    con->ch('N');
    stages({[&] {
        EXPECT_EQ(at(16, 3, 6), "101226");
        EXPECT_EQ(at(69, 5, 10), "          ");
        esc();
    }});
    run();
    ASSERT_EQ(bytes("TM.DAT").size(), TIM0::RTIM::SIZE);
    EXPECT_EQ(indexEntry(1), 0);
    EXPECT_EQ(indexEntry(2), 65000);
    EXPECT_EQ(record(0).TM, "1     ");
    EXPECT_EQ(record(0).XR[1], 1000);
    const std::string nuti = bytes("NUTI.DAT");
    EXPECT_EQ(nuti.find("1     "), std::string::npos);
    EXPECT_EQ(nuti.find("2     "), std::string::npos);
}

// With a file of the store missing, every way a document is stored refuses it whole and keeps it
// on screen: F1, Shift-F1 (which stores before it prints, and then prints nothing), another number
// with the store answered yes (the number goes back), and leaving with the store answered yes (the
// editor stays). Only "No" to the question lets it go. The company folder is never written.
TEST_F(InvoiceEditor, ARefusedStoreKeepsTheDocumentOnScreen) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    std::filesystem::remove(file("TH.DAT"));
    auto folder = [&] { return TESTS::folderFiles(company(0), true); };
    const auto before = folder();
    toLine1("π");
    enter();
    typed("10");
    enter();
    con->key(SC::F1);
    const std::string refusal = UMAS::padTo(gr(" ΑΡΧΕΙΟ TH.DAT ΔΕΝ ΥΠΑΡΧΕΙ."), 36);
    std::vector<std::string> notices;
    auto notice = [&] {
        notices.push_back(con->text(3, 22, 36));
        esc();
    };
    auto documentShown = [&](const char* when) {
        EXPECT_EQ(at(20, 2, 5), "1....") << when;
        EXPECT_EQ(at(39, 2, 12), "ΠΑΠΑΔΟΠΟΥΛΟΣ") << when;
        EXPECT_EQ(at(69, 5, 10), "     10.00") << when;
        EXPECT_EQ(at(69, 24, 10), "     12.40") << when;
    };
    stages({
        notice,  // F1
        [&] {
            documentShown("after F1");
            // Number, date, declaration, the name looked up and confirmed: line 1, where Shift-F1
            // prints.
            for (int i = 0; i < 5; ++i) enter();
            con->key(SC::F1, PLAT::MOD_SHIFT);
        },
        [&] { esc(); },  // the detail lines
        notice,          // the store before printing
        notice,          // the print: the document is not stored
        [&] {
            for (int i = 0; i < 4; ++i) up();  // name, declaration, date, number
            clear();
            typed("2");
            enter();
            con->ch('N');  // store the document on screen first
        },
        notice,
        [&] {
            documentShown("after another number");
            esc();
            con->ch('N');
        },
        notice,
        [&] {
            documentShown("after leaving");
            esc();
            con->ch('O');
        },
    });
    run();
    ASSERT_EQ(notices.size(), 5u);
    EXPECT_EQ(notices[0], refusal);
    EXPECT_EQ(notices[1], refusal);
    EXPECT_EQ(notices[2], UMAS::padTo(gr(" ΤΟ ΠΑΡΑΣΤΑΤΙΚΟ ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ."), 36));
    EXPECT_EQ(notices[3], refusal);
    EXPECT_EQ(notices[4], refusal);
    EXPECT_EQ(folder(), before);
    EXPECT_TRUE(TESTS::readFile("drives/ports/LPT1").empty());
    EXPECT_EQ(bytes("NUTI.DAT").find("1     "), std::string::npos);
    EXPECT_EQ(bytes("NUTI.DAT").find("2     "), std::string::npos);
}

// F1 with the cursor back on the number of a changed document whose store was refused stores it,
// or tells again why not: the clerk never presses a key that silently does nothing.
TEST_F(InvoiceEditor, F1OnTheNumberOfARefusedDocumentStoresItOrTellsWhyNot) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    const std::string th = bytes("TH.DAT");
    std::filesystem::remove(file("TH.DAT"));
    toLine1("π");
    enter();
    typed("10");
    enter();
    con->key(SC::F1);
    std::vector<std::string> notices;
    auto notice = [&] {
        notices.push_back(con->text(3, 22, 36));
        esc();
    };
    stages({
        notice,  // F1 on line 1: refused, the cursor back on the number
        [&] {
            EXPECT_EQ(at(20, 2, 5), "1....");
            con->key(SC::F1);
        },
        notice,  // F1 on the number: refused again, and told
        [&] {
            EXPECT_EQ(at(20, 2, 5), "1....");
            TESTS::writeFile(file("TH.DAT"), th);
            con->key(SC::F1);  // on the number: stored
        },
        [&] {
            EXPECT_EQ(bytes("TM.DAT").size(), TIM0::RTIM::SIZE);
            esc();
        },
    });
    run();
    const std::string refusal = UMAS::padTo(gr(" ΑΡΧΕΙΟ TH.DAT ΔΕΝ ΥΠΑΡΧΕΙ."), 36);
    EXPECT_EQ(notices, (std::vector<std::string>{refusal, refusal}));
    ASSERT_EQ(bytes("TM.DAT").size(), TIM0::RTIM::SIZE);
    EXPECT_EQ(record(0).TM, "1     ");
    EXPECT_EQ(record(0).XR[1], 1000);
    EXPECT_EQ(indexEntry(1), 0);
}

// A missing table of item headings (at the company choice) or print layout is told on the message
// bar of row 23 when the editor opens, and the layout again when a document is to be printed,
// before it is stored: the parameter service's own line, until a key, which goes to nothing else.
TEST_F(InvoiceEditor, MissingHeadingsAndLayoutAreToldBeforeTheDocumentIsStoredOrPrinted) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    PARAMS::PARTIM1MISSING = true;
    std::filesystem::remove(file("PARTIM4.dat"));
    const std::string path = UMAS::PATH;
    std::vector<std::string> bars;
    size_t recordsAtPrintNotice = 99;
    auto bar = [&](char key) {
        return [&, key] {
            bars.push_back(con->text(1, 23, 80));
            con->ch(uint8_t(key));
        };
    };
    stages({
        bar('7'),  // the headings: the key does not reach the number field
        bar('7'),  // the layout
        [&] {
            EXPECT_EQ(at(20, 2, 5), "1....");
            toLine1("π");
            enter();
            typed("10");
            enter();
            con->key(SC::F1, PLAT::MOD_SHIFT);
        },
        [&] { esc(); },  // the detail lines
        [&] {
            recordsAtPrintNotice = bytes("TM.DAT").size() / TIM0::RTIM::SIZE;
            bar(' ')();
        },
        [&] { con->ch('O'); },  // the print question: no
        [&] { esc(); },
    });
    run();
    PARAMS::PARTIM1MISSING = false;
    ASSERT_EQ(bars.size(), 3u);
    auto shows = [&](const std::string& row, const std::string& table) {
        return row.find("file not found " + path + table + ".dat call VALTERO") != std::string::npos;
    };
    EXPECT_TRUE(shows(bars[0], "PARTIM1")) << bars[0];
    EXPECT_TRUE(shows(bars[1], "PARTIM4")) << bars[1];
    EXPECT_TRUE(shows(bars[2], "PARTIM4")) << bars[2];
    EXPECT_EQ(recordsAtPrintNotice, 0u);
    // The tables are as they were: the layout still missing, the document stored after the notice.
    EXPECT_FALSE(TESTS::exists(file("PARTIM4.dat")));
    EXPECT_EQ(bytes("TM.DAT").size(), TIM0::RTIM::SIZE);
}

}  // namespace

namespace {

TEST_F(InvoiceEditor, NamedSeriesAndUnknownSeries) {
    // Series Α of the invoices, next number 7.
    PARAMS::SEIRESTABLE s{};
    s[0].AA = 1;
    s[1].SEIRA = gr("Α");
    s[1].AA = 7;
    std::string b(PARAMS::SEIRES_SIZE, '\0');
    PARAMS::encodeSEIRES(s, reinterpret_cast<uint8_t*>(b.data()));
    TESTS::writeFile(file("SEIRES.DAT"), b);
    std::string ix;
    for (int i = 0; i < 100000; ++i) ix += std::string("\xE8\xFD", 2);
    TESTS::writeFile(file("TI_A.DAT"), ix);

    typed("Β");
    enter();
    std::string unknown, proposed;
    stages({[&] {
                unknown = con->dump();
                esc();
                clear();
                typed("Α");
                enter();
            },
            [&] {
                proposed = at(20, 2, 5);
                esc();
            }});
    run();
    EXPECT_NE(unknown.find("ΑΓΝΩΣΤΗ ΣΕΙΡΑ ΤΙΜΟΛΟΓΙΩΝ"), std::string::npos) << unknown;
    EXPECT_EQ(proposed, "7....");
}

TEST_F(InvoiceEditor, UpInTheNumberProposesAgainAndDownStepsToTheNextCustomer) {
    TESTS::addCustomer("ΑΛΦΑ");
    const uint16_t beta = TESTS::addCustomer("ΒΗΤΑ");
    clear();
    typed("5");
    up();
    std::string proposed, next;
    stages({[&] {
                proposed = at(20, 2, 5);
                enter();
                enter();
                enter();
                typed("αλφα");
                enter();
                con->key(SC::DOWN);
            },
            [&] {
                next = at(39, 2, 4);
                EXPECT_EQ(APODI::PR, beta);
                esc();
                con->ch('O');
            }});
    run();
    EXPECT_EQ(proposed, "1....");
    EXPECT_EQ(next, "ΒΗΤΑ");
}

// The unnamed invoice series with next number AA, signing where FORMIX is 1 (the rest of
// "SEIRES.DAT" zero).
void seedSeries(const std::string& path, int32_t AA, uint8_t FORMIX = 0) {
    PARAMS::SEIRESTABLE s{};
    s[0].AA = AA;
    s[0].FORMIX = FORMIX;
    std::string b(PARAMS::SEIRES_SIZE, '\0');
    PARAMS::encodeSEIRES(s, reinterpret_cast<uint8_t*>(b.data()));
    TESTS::writeFile(path, b);
}

// A next number at or below the highest number stored in its series (typed so on the series screen,
// or a series file from an older copy) is told as used, not as a damaged file, and the first free
// number after the highest is proposed; a series file that no store or screen leaves is still told
// as damaged; a number above the stored ones is proposed untold.
TEST_F(InvoiceEditor, ANextNumberAlreadyUsedIsToldAsUsedAndAFreeOneProposed) {
    auto index = [](std::initializer_list<int> used) {
        std::string s;
        for (int i = 0; i < 100000; ++i) s += std::string("\xE8\xFD", 2);
        uint16_t rec = 0;
        for (int n : used) {
            s[2 * size_t(n)] = char(rec & 0xFF);
            s[2 * size_t(n) + 1] = char(rec++ >> 8);
        }
        return s;
    };
    struct Case {
        const char* what;
        int32_t AA;
        bool cut;  // the series file shorter than its twelve slots
        std::initializer_list<int> stored;
        const char* line22;  // "" when nothing is told
        const char* line23;
        const char* proposed;
    } cases[] = {
        {"the number itself used", 101, false, {100, 101}, "Ο ΑΡΙΘΜΟΣ 101 ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ ΗΔΗ.", "ΠΡΟΤΕΙΝΕΤΑΙ Ο 102. Πατήστε ESC.", "102.."},
        {"a free number below a used one", 5, false, {3, 7}, "Ο ΑΡΙΘΜΟΣ 7 ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ ΗΔΗ.", "ΠΡΟΤΕΙΝΕΤΑΙ Ο 8. Πατήστε ESC.", "8...."},
        {"the series file cut", 101, true, {100, 101}, "ΑΡΧΕΙΟ SEIRES.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.", "ΠΡΟΤΕΙΝΕΤΑΙ Ο 102. Πατήστε ESC.", "102.."},
        {"a negative number", -4, false, {100}, "ΑΡΧΕΙΟ SEIRES.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.", "ΠΡΟΤΕΙΝΕΤΑΙ Ο 101. Πατήστε ESC.", "101.."},
        {"above the stored numbers", 120, false, {100, 101}, "", "", "120.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seedSeries(file("SEIRES.DAT"), c.AA);
        if (c.cut) TESTS::writeFile(file("SEIRES.DAT"), bytes("SEIRES.DAT").substr(0, 100));
        TESTS::writeFile(file("TI.DAT"), index(c.stored));
        std::vector<std::string> screens;
        std::string proposed;
        con->onIdle = [&] {
            screens.push_back(con->dump());
            proposed = at(20, 2, 5);
            esc();
        };
        run();
        con->onIdle = nullptr;
        ASSERT_EQ(screens.size(), *c.line22 ? 2u : 1u);
        if (*c.line22) {
            EXPECT_NE(screens[0].find(c.line22), std::string::npos) << screens[0];
            EXPECT_NE(screens[0].find(c.line23), std::string::npos) << screens[0];
        }
        EXPECT_EQ(proposed, c.proposed);
    }
}

// The clerk types on the series screen a next number below the last one used: told there as used,
// the number proposed is stored; an invoice of the series then proposes it untold and is stored
// under it, a new number beside the stored ones. A series file left with a used number all the
// same (from an older copy) is told at the invoice as used, and the invoice is stored under the
// number proposed.
TEST_F(InvoiceEditor, ASeriesNumberTypedBelowTheLastUsedIsToldAsUsedAndNeverDuplicated) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    auto storeProposed = [&](std::vector<std::string>& screens) {
        toLine1("π");
        enter();
        typed("10");
        con->key(SC::F1);
        con->onIdle = [&] {
            screens.push_back(con->dump());
            esc();
        };
        run();
        con->onIdle = nullptr;
    };
    std::vector<std::string> screens;
    storeProposed(screens);  // 1
    storeProposed(screens);  // 2
    ASSERT_EQ(bytes("TM.DAT").size(), 2 * TIM0::RTIM::SIZE);
    for (const std::string& s : screens) EXPECT_EQ(s.find("ΠΡΟΤΕΙΝΕΤΑΙ"), std::string::npos) << s;

    // The series screen: slot 1 typed 1, stored with F1.
    screens.clear();
    enter();
    con->ch(25);
    typed("1");
    up();
    con->key(SC::F1);
    con->onIdle = [&] {
        screens.push_back(con->dump());
        esc();
    };
    PARAMS::SEIRES(0);
    con->onIdle = nullptr;
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[0].find("Ο ΑΡΙΘΜΟΣ 1 ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ ΗΔΗ."), std::string::npos) << screens[0];
    EXPECT_NE(screens[0].find("ΠΡΟΤΕΙΝΕΤΑΙ Ο 3. Πατήστε ESC."), std::string::npos) << screens[0];
    {
        std::string b = bytes("SEIRES.DAT");
        ASSERT_EQ(b.size(), PARAMS::SEIRES_SIZE);
        EXPECT_EQ(PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(b.data()))[0].AA, 3);
    }

    // The invoice: 3 proposed untold, stored as a new document.
    screens.clear();
    storeProposed(screens);
    for (const std::string& s : screens) {
        EXPECT_EQ(s.find("ΚΑΤΕΣΤΡΑΜΜΕΝΟ"), std::string::npos) << s;
        EXPECT_EQ(s.find("ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ"), std::string::npos) << s;
    }
    ASSERT_EQ(bytes("TM.DAT").size(), 3 * TIM0::RTIM::SIZE);

    // The series file with a used number all the same: told at the invoice, stored under 4.
    seedSeries(file("SEIRES.DAT"), 2);
    screens.clear();
    std::string notice;
    stages({[&] {
                notice = con->dump();
                esc();
                toLine1("π");
                enter();
                typed("10");
                con->key(SC::F1);
            },
            [&] {
                screens.push_back(con->dump());
                esc();
            }});
    run();
    con->onIdle = nullptr;
    screens.insert(screens.begin(), notice);
    EXPECT_NE(screens[0].find("Ο ΑΡΙΘΜΟΣ 2 ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ ΗΔΗ."), std::string::npos) << screens[0];
    EXPECT_NE(screens[0].find("ΠΡΟΤΕΙΝΕΤΑΙ Ο 4. Πατήστε ESC."), std::string::npos) << screens[0];
    for (const std::string& s : screens) EXPECT_EQ(s.find("ΚΑΤΕΣΤΡΑΜΜΕΝΟ"), std::string::npos) << s;
    ASSERT_EQ(bytes("TM.DAT").size(), 4 * TIM0::RTIM::SIZE);
    for (size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(record(r).TM, std::to_string(r + 1) + "     ") << r;
        EXPECT_EQ(indexEntry(r + 1), r) << r;
    }
}

TEST_F(InvoiceEditor, F5DeletesAStoredInvoice) {
    const uint16_t pr = TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    toLine1("π");
    enter();
    typed("10");
    con->key(SC::F1);
    // Back to line 1 of the stored document, then F5 and yes.
    enter();
    enter();
    enter();
    enter();
    enter();
    con->key(SC::F5);
    con->ch('N');
    std::string after;
    stages({[&] {
        after = at(20, 2, 5);
        esc();
    }});
    run();
    EXPECT_EQ(after, ".....");  // the number field, empty
    EXPECT_EQ(indexEntry(1), 65000);
    EXPECT_EQ(TESTS::customerXR(pr), 0);
    EXPECT_EQ(bytes("TD.DAT").substr(0, 4), std::string("\x01\0\0\0", 4));
}

}  // namespace

namespace {

TEST_F(InvoiceEditor, PgUpOpensTheStatementAndPgDnTheRateTable) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    toLine1("π");
    enter();
    typed("100");
    con->key(SC::PGUP);  // the statement, from the amount of line 1
    typed("25");
    enter();
    esc();
    std::string line8, total, table;
    stages({[&] {
                line8 = at(69, 12, 10);
                total = at(69, 24, 10);
                con->key(SC::PGDN);
            },
            [&] {
                table = at(16, 7, 10);  // row 1 of the rate table: the taxed line 1
                esc();
            },
            [&] {
                esc();
                con->ch('O');
            }});
    run();
    EXPECT_EQ(line8, "     25.00");
    EXPECT_EQ(total, "    149.00");  // 100 + 24 % VAT + 25
    EXPECT_EQ(table, "100.00....");  // being edited
}

// A new document takes item headings 14 to 17 as the captions of lines 14 to 17: they show on
// rows 18 to 21, and a heading beginning with "_" taxes its line.
TEST_F(InvoiceEditor, ANewDocumentTakesHeadings14To17AsItsCaptions) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    PARAMS::PARTIM1[14] = gr("_ΔΙΑΦΟΡΑ Α");
    PARAMS::PARTIM1[15] = gr("ΔΙΑΦΟΡΑ Β");
    PARAMS::PARTIM1[17] = gr("_ΑΠΟΘΗΚΕΥΤΙΚΑ ΜΕ ΠΟΛΥ ΜΑΚΡΥ ΟΝΟΜΑ");
    toLine1("π");
    for (int i = 0; i < 25; ++i) enter();  // lines 1 to 13, then the caption of line 14
    typed("100");
    enter();
    std::string rows[4], total;
    stages({[&] {
        for (int r = 0; r < 4; ++r) rows[r] = at(3, 18 + r, 23);
        total = at(69, 24, 10);
        esc();
        con->ch('O');
    }});
    run();
    EXPECT_EQ(rows[0], "_ΔΙΑΦΟΡΑ Α             ");
    EXPECT_EQ(rows[1], "ΔΙΑΦΟΡΑ Β              ");
    EXPECT_EQ(rows[2], std::string(23, ' '));
    EXPECT_EQ(rows[3], "_ΑΠΟΘΗΚΕΥΤΙΚΑ ΜΕ ΠΟΛΥ Μ");
    EXPECT_EQ(total, "    124.00");  // line 14 taxed at 24 %
}

}  // namespace

namespace {

// Row 1 of the rate table (the VAT analysis of the printout) is stored with the invoice's taxed
// amount whether or not the table was opened, unless the clerk typed an amount of their own into
// it after the last change of the charge lines or the rate.
TEST_F(InvoiceEditor, RateTableRow1IsTheTaxedAmountUnlessTheClerksOwnStands) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    auto key = [&](uint8_t k) { con->key(k); };
    auto amount = [&](const char* a) {
        clear();
        typed(a);
    };
    // From the number field after a store back to the reference text of line 1.
    auto backToLine1 = [&] {
        for (int i = 0; i < 4; ++i) enter();
    };
    // From the number field after a store: line 1's reference text changed, the table opened
    // again and left, the document stored.
    auto reopenTheTable = [&] {
        backToLine1();
        typed("X");
        enter();
        key(SC::PGDN);
        esc();
        key(SC::F1);
    };
    // Line 1 (taxed) 100.00; in the table row 1 80.00, with a rate of its own when one is given.
    auto typedRow1 = [&](const char* rate) {
        enter();
        typed("100");
        key(SC::PGDN);
        amount("80");
        enter();
        if (rate) {
            amount(rate);
            enter();
        }
        esc();
        key(SC::F1);
    };
    struct Case {
        const char* what;
        std::function<void()> keys;
        int32_t FX1;
        uint16_t FF1;
    };
    const Case cases[] = {
        {"the table never opened",
         [&] {
             enter();
             typed("100");
             key(SC::F1);
         },
         10000, 24},
        {"an amount typed into row 1", [&] { typedRow1(nullptr); }, 8000, 24},
        {"the typed amount, the table opened again and another field changed",
         [&] {
             typedRow1(nullptr);
             reopenTheTable();
         },
         8000, 24},
        {"the typed amount, then a charge line changed",
         [&] {
             typedRow1(nullptr);
             backToLine1();
             enter();
             amount("150");
             key(SC::F1);
         },
         15000, 24},
        {"an amount typed with a rate of its own", [&] { typedRow1("13"); }, 8000, 13},
        {"the next opening takes the invoice's rate again, and with it the taxed amount",
         [&] {
             typedRow1("13");
             reopenTheTable();
         },
         10000, 24},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        toLine1("π");
        c.keys();
        esc();
        run();
        ASSERT_EQ(bytes("TM.DAT").size(), (i + 1) * TIM0::RTIM::SIZE) << c.what;
        const TIM0::RTIM r = record(i);
        EXPECT_EQ(r.FX[1], c.FX1) << c.what;
        EXPECT_EQ(r.FF[1], c.FF1) << c.what;
    }
}

// A loaded document keeps the row 1 it was stored with, except an unsigned one stored with row 1
// empty, which the next store fills; a signed one is not changed by it, so that it can be printed
// again.
TEST_F(InvoiceEditor, ALoadedDocumentKeepsItsRow1UnlessItIsUnsignedAndEmpty) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    TIM0::FP = "24";
    struct Case {
        const char* what;
        int32_t stored;  // row 1 as an earlier store left it
        int32_t mark;
        int32_t FX1;  // row 1 after loading and storing again
    };
    const Case cases[] = {
        {"unsigned with row 1 empty", 0, 0, 10000},
        {"unsigned with an amount of the clerk's", 8000, 0, 8000},
        {"signed with row 1 empty", 0, 42, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int n = int(i) + 1;
        {
            TIM::TIMOS t;
            ASSERT_FALSE(TESTS::openDoc(t, n));
            TESTS::setCustomer("ΠΑΠ");
            TIM0::XR[1] = 100;
            t.PAIPS[1] = c.mark;
            ASSERT_TRUE(t.KTT(false, false));
        }
        std::string b = bytes("TM.DAT");
        PLAT::putL(reinterpret_cast<uint8_t*>(b.data()) + i * TIM0::RTIM::SIZE + TIM0::RTIM::O_FX, c.stored);
        TESTS::writeFile(file("TM.DAT"), b);

        TIM::TIMOS t;
        ASSERT_TRUE(TESTS::openDoc(t, n));
        t.KTT(true, false);
        EXPECT_FALSE(t.ALLA()) << c.what << ": a signed document still prints again";
        EXPECT_EQ(record(i).FX[1], c.FX1) << c.what;
        // A change of a charge line fills row 1 (a signed document refuses the store until Esc).
        TIM0::XR[1] = 150;
        if (c.mark != 0) esc();
        t.KTT(true, false);
        EXPECT_EQ(con->pending(), 0u) << c.what;
        EXPECT_EQ(record(i).FX[1], c.mark == 0 ? 15000 : 0) << c.what;
    }
}

// Shift-F4 on a signed document shows the mark line for the manual mark; a key other than
// Shift-F9 clears it, and it stays cleared on the form.
TEST_F(InvoiceEditor, ShiftF4ThenAnotherKeyLeavesTheMarkLineCleared) {
    TESTS::addCustomer("ΠΑΠΑΔΟΠΟΥΛΟΣ");
    {
        TIM::TIMOS t;
        ASSERT_FALSE(TESTS::openDoc(t, 1));
        TESTS::setCustomer("ΠΑΠ");
        TIM0::XR[1] = 10;
        t.PAIPS[1] = 42;
        ASSERT_TRUE(t.KTT(false, false));
    }
    clear();
    typed("1");
    enter();
    enter();  // the date
    enter();  // the declaration
    enter();  // the customer, confirmed by the load: the reference text of line 1
    std::string before, after;
    uint8_t attr = 0;
    stages({[&] {
                before = at(2, 23, 28);
                con->key(SC::SF4);
                enter();
            },
            [&] {
                after = at(2, 23, 28);
                attr = con->attr(2, 23);
                esc();
            }});
    run();
    EXPECT_EQ(before, " Α/Α ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ:    42 ");
    EXPECT_EQ(after, std::string(28, ' '));
    EXPECT_EQ(attr, 0x0E);
}

// In a signing series F1 leaves the series' next number on the invoice it stores unsigned, so the
// next new invoice is proposed that number: the clerk is told at once, on the number, and Enter
// goes on into the stored invoice. Another customer typed over it is stored only
// when the clerk says so: Ο leaves invoice 1 as it was (and the form as typed), Ν gives it the new
// customer. The series' next number stays 1 throughout: nothing was signed.
TEST_F(InvoiceEditor, AStoredUnsignedInvoiceOfASigningSeriesIsToldAndAnotherCustomerAsked) {
    const uint16_t alpha = TESTS::addCustomer("ΑΛΦΑ");
    const uint16_t beta = TESTS::addCustomer("ΒΗΤΑ");
    seedSeries(file("SEIRES.DAT"), 1, 1);
    auto nextNumber = [&] {
        const std::string img = bytes("SEIRES.DAT");
        return PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(img.data()))[0].AA;
    };
    toLine1("α");
    enter();
    typed("10");
    con->key(SC::F1);
    stages({[&] { esc(); }});
    run();
    ASSERT_EQ(bytes("TM.DAT").size(), TIM0::RTIM::SIZE);
    const std::string stored = bytes("TM.DAT");
    EXPECT_EQ(nextNumber(), 1);

    for (const char answer : {'O', 'N'}) {
        SCOPED_TRACE(answer);
        std::string notice, onNumber, question, after;
        stages({[&] {
                    notice = con->dump();
                    esc();
                },
                [&] {
                    onNumber = at(20, 2, 5) + "|" + at(39, 2, 4) + "|" + std::to_string(con->whereY());
                    enter();  // on into invoice 1, told no more
                    enter();  // the date
                    enter();  // the declaration
                    clear();
                    typed("β");
                    enter();
                    enter();
                    con->key(SC::F1);
                },
                [&] {
                    question = con->dump();
                    con->ch(uint8_t(answer));
                },
                [&] {
                    after = at(39, 2, 4);
                    esc();
                },
                [&] {
                    // Leaving asks for the changes still on the form (after Ο): not stored.
                    if (answer == 'O') con->ch('O');
                }});
        run();
        EXPECT_NE(notice.find("ΤΟ 1 ΚΑΤΑΧΩΡΗΘΗΚΕ ΧΩΡΙΣ ΣΗΜΑΝΣΗ"), std::string::npos) << notice;
        EXPECT_NE(notice.find("Shift-F1 σήμανση, ή άλλο αριθμό. ESC"), std::string::npos) << notice;
        EXPECT_EQ(onNumber, "1....|    |2");
        EXPECT_NE(question.find("ΤΟ 1 ΕΙΝΑΙ ΤΟΥ ΑΛΦΑ"), std::string::npos) << question;
        EXPECT_NE(question.find("Αλλαγή πελάτη; (Ν/Ο)"), std::string::npos) << question;
        EXPECT_EQ(after, "ΒΗΤΑ");
        ASSERT_EQ(bytes("TM.DAT").size(), TIM0::RTIM::SIZE);
        if (answer == 'O') {
            EXPECT_EQ(bytes("TM.DAT"), stored);
            EXPECT_EQ(record(0).PR, alpha);
        } else {
            EXPECT_EQ(record(0).PR, beta);
            EXPECT_EQ(record(0).TM, "1     ");
            EXPECT_EQ(TESTS::customerXR(alpha), 0);
        }
        EXPECT_EQ(nextNumber(), 1);
    }
}

// A number typed that opens a stored, unsigned invoice of a signing series is told too, the cursor
// staying on the number; Enter then goes on into it. A proposal that holds nothing, or the same
// number in a series that does not sign, is told nothing.
TEST_F(InvoiceEditor, ATypedNumberHoldingAStoredUnsignedInvoiceOfASigningSeriesIsTold) {
    TESTS::addCustomer("ΑΛΦΑ");
    {
        TIM::TIMOS t;
        ASSERT_FALSE(TESTS::openDoc(t, 5));
        TESTS::setCustomer("ΑΛΦΑ");
        TIM0::XR[1] = 10;
        ASSERT_TRUE(t.KTT(true, false));
    }
    for (const uint8_t signs : {1, 0}) {
        SCOPED_TRACE(int(signs));
        // A series that does not sign never proposes below a used number.
        seedSeries(file("SEIRES.DAT"), signs ? 1 : 6, signs);
        std::vector<std::string> screens;
        int row = 0;
        clear();
        typed("5");
        enter();
        con->onIdle = [&] {
            screens.push_back(con->dump());
            if (screens.size() == 1 && signs) return esc();   // the notice
            if (row == 0) {
                row = con->whereY();
                return enter();
            }
            esc();
        };
        run();
        con->onIdle = nullptr;
        ASSERT_EQ(screens.size(), signs ? 3u : 2u);
        const std::string& told = screens[0];
        EXPECT_EQ(told.find("ΚΑΤΑΧΩΡΗΘΗΚΕ ΧΩΡΙΣ") != std::string::npos, bool(signs)) << told;
        if (signs) {
            EXPECT_NE(told.find("ΤΟ 5 ΚΑΤΑΧΩΡΗΘΗΚΕ ΧΩΡΙΣ ΣΗΜΑΝΣΗ"), std::string::npos) << told;
        }
        EXPECT_EQ(row, signs ? 2 : 3);
        EXPECT_NE(screens.back().find("ΑΛΦΑ"), std::string::npos);
    }
}

// The proposal told as holding a stored, unsigned invoice of a signing series, and the same number
// then typed over it: told again, as any typed number is; the proposal taken as it stood (Enter) is
// not told twice and goes on into the invoice.
TEST_F(InvoiceEditor, TheProposedNumberTypedAgainIsToldToo) {
    TESTS::addCustomer("ΑΛΦΑ");
    {
        TIM::TIMOS t;
        ASSERT_FALSE(TESTS::openDoc(t, 1));
        TESTS::setCustomer("ΑΛΦΑ");
        TIM0::XR[1] = 10;
        ASSERT_TRUE(t.KTT(true, false));
    }
    seedSeries(file("SEIRES.DAT"), 1, 1);
    for (const bool typedAgain : {true, false}) {
        SCOPED_TRACE(typedAgain);
        int notices = 0, row = 0;
        con->onIdle = [&] {
            if (con->dump().find("ΤΟ 1 ΚΑΤΑΧΩΡΗΘΗΚΕ ΧΩΡΙΣ ΣΗΜΑΝΣΗ") != std::string::npos) {
                ++notices;
                return esc();
            }
            if (row == 0 && con->whereY() == 2 && notices == 1) {
                if (typedAgain) {
                    clear();
                    typed("1");
                }
                return enter();
            }
            if (row == 0 && con->whereY() == 2) return enter();  // told again: Enter goes on
            if (row == 0) row = con->whereY();
            esc();
        };
        run();
        con->onIdle = nullptr;
        EXPECT_EQ(notices, typedAgain ? 2 : 1);
        EXPECT_EQ(row, 3);  // on into invoice 1: its date
    }
}

// Row 8's statement number starts as the invoice's own number; Tab there proposes the one after
// "DAPANES.TXT" (1 without it) for an agency that numbers its statements apart.
TEST_F(InvoiceEditor, Row8HoldsTheInvoicesNumberAndTabProposesTheNextStatement) {
    TESTS::addCustomer("ΑΛΦΑ");
    for (const char* kept : {"", "7"}) {
        SCOPED_TRACE(kept);
        if (*kept) TESTS::writeFile(file("DAPANES.TXT"), std::string(kept) + "\r\n");
        toLine1("α");
        for (int i = 0; i < 14; ++i) enter();  // reference and amount of lines 1 to 7
        std::string before, proposed;
        stages({[&] {
                    before = at(55, 12, 9) + "|" + std::to_string(con->whereY());
                    con->ch(9);
                },
                [&] {
                    proposed = at(55, 12, 9);
                    esc();
                },
                [&] { con->ch('O'); }});
        run();
        EXPECT_EQ(before, "1        |12");  // the proposed number 1
        EXPECT_EQ(proposed, *kept ? "8        " : "1        ");
        EXPECT_EQ(bytes("TM.DAT").size(), 0u);
    }
}

}  // namespace

// ---- A signed document with something typed over it, by every key that stores or leaves ----------

namespace {

enum class Signed { INVOICE, CREDIT_NOTE, BY_HAND };
enum class Over { AMOUNT, TEXT, CUSTOMER, CUSTOMS };
enum class Key { MARK, F1, SHIFT_F1, LEAVE };

struct TypedOverCase {
    Signed doc;
    Over over;
    Key key;
};

std::string typedOverName(const ::testing::TestParamInfo<TypedOverCase>& i) {
    static const char* const DOCS[] = {"SignedInvoice", "SignedCreditNote", "MarkedByHand"};
    static const char* const OVERS[] = {"Amount", "Text", "Customer", "CustomsAmount"};
    static const char* const KEYS[] = {"MarkByHand", "F1", "ShiftF1", "Leaving"};
    return std::string(DOCS[int(i.param.doc)]) + "_" + OVERS[int(i.param.over)] + "_" + KEYS[int(i.param.key)];
}

class TypedOverSigned : public InvoiceEditor, public ::testing::WithParamInterface<TypedOverCase> {};

// Document 18 of 100.00 for ΓΕΩΡΓΙΟΥ, signed: an invoice or a credit note of a signing series
// with its three copies' marks stored one by one as the signing print stores them, or an invoice of
// a series without signing marked by hand (Shift-F4). Opened in the editor, 500 typed over the
// amount, a reference text, customer ΒΗΤΑ or a customs amount (F7), then a mark typed by hand, F1,
// Shift-F1 or Esc. Nothing typed over it but the customs amount ever reaches the record or a total:
// the record is the signed one byte for byte but the mark typed and the customs amount where it was
// stored, both customers' totals stay as signed. The mark typed by hand drops the rest and tells so,
// the form then showing the document as stored; F1 and Shift-F1 are refused as before (Shift-F1's
// reprint too); leaving a signed document asks nothing and stores nothing.
TEST_P(TypedOverSigned, OnlyItsMarksAndCustomsAmountAreStored) {
    const TypedOverCase& c = GetParam();
    const uint8_t kind = c.doc == Signed::CREDIT_NOTE ? 2 : 0;
    const uint8_t signing = c.doc == Signed::BY_HAND ? 0 : 1;
    seedSeries(file("SEIRES.DAT"), 18, signing);
    seedSeries(file("PSEIRES.DAT"), 18, signing);
    PARAMS::SEIRES_CREATEFILES(1, PARAMS::SEIRESTABLE{});
    const uint16_t first = TESTS::addCustomer("ΓΕΩΡΓΙΟΥ");
    const uint16_t beta = TESTS::addCustomer("ΒΗΤΑ");
    const std::string rec = kind == 2 ? "SM.DAT" : "TM.DAT";
    {
        TIM::TIMOS t(kind);  // no keyboard: never asks
        ASSERT_FALSE(TESTS::openDoc(t, 18));
        TESTS::setCustomer("ΓΕΩ");
        TIM0::XR[1] = 100;
        TIM0::NO[1] = UMAS::padTo("REF1", 9);
        ASSERT_TRUE(t.KTT(true, false));
        if (c.doc == Signed::BY_HAND) {
            con->key(SC::SF9);
            typed("7");
            enter();
            t.MANUALMARK();
        } else {
            // Each copy's mark stored as it is signed; the copies after the first store the document
            // as signed, its posting untouched.
            for (int n = 1; n <= 3; ++n) {
                t.PAIPS[size_t(n)] = 40 + n;
                ASSERT_TRUE(t.KTT(false, false));
            }
        }
        ASSERT_NE(t.PAIPS[1], 0);
        UMAS::releaseAllLocks();
    }
    const auto before = TESTS::folderFiles(company(0), true);
    const std::string signedRecord = bytes(rec);
    ASSERT_EQ(signedRecord.size(), TIM0::RTIM::SIZE);
    const int32_t firstXR = TESTS::customerXR(first), betaXR = TESTS::customerXR(beta);
    ASSERT_NE(firstXR, 0);

    clear();
    typed("18");
    enter();
    enter();  // the date
    enter();  // the declaration
    if (c.over == Over::CUSTOMER) {
        clear();
        typed("β");
        enter();
    }
    enter();  // the customer confirmed: the reference of line 1
    switch (c.over) {
    case Over::AMOUNT:
        enter();
        clear();
        typed("500");
        enter();
        break;
    case Over::TEXT:
        clear();
        typed("ΑΛΛΟ");
        enter();
        break;
    case Over::CUSTOMER: break;
    case Over::CUSTOMS:
        con->key(SC::F7);
        clear();
        typed("12.50");
        enter();
        break;
    }
    std::vector<std::string> steps;  // the rest of the keys, once nothing is shown to answer
    switch (c.key) {
    case Key::MARK:
        con->key(SC::SF4);
        con->key(SC::SF9);
        typed("9");
        enter();
        break;
    case Key::F1: con->key(SC::F1); break;
    case Key::SHIFT_F1:
        con->key(SC::F1, PLAT::MOD_SHIFT);
        steps.push_back("details");
        break;
    case Key::LEAVE: break;
    }
    steps.push_back("leave");
    // What is told on rows 22 and 23 is noted and answered; otherwise the next step.
    std::vector<std::string> told;
    std::string form;
    auto list = std::make_shared<std::deque<std::string>>(steps.begin(), steps.end());
    con->onIdle = [&, list] {
        const std::string rows = at(1, 22, 80) + at(1, 23, 80);
        for (const char* notice : {"ΟΙ ΑΛΛΑΓΕΣ ΔΕΝ ΚΡΑΤΗΘΗΚΑΝ.", "ΔΕΝ ΓΙΝΕΤΑΙ ΑΛΛΑΓΗ ΣΤΟΙΧΕΙΩΝ.", "ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ"})
            if (rows.find(notice) != std::string::npos) {
                told.push_back(notice);
                esc();
                return;
            }
        if (rows.find("ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ") != std::string::npos) {
            told.push_back("ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ");
            con->ch('O');
            return;
        }
        if (list->empty()) return;
        if (list->front() == "leave") {
            // The amount of line 1 as shown, in its field (dotted) when the cursor is on it.
            std::string amount = at(69, 5, 10);
            std::erase_if(amount, [](char ch) { return ch == ' ' || ch == '.'; });
            form = at(39, 2, 4) + "|" + at(55, 5, 9) + "|" + amount + "|" + at(2, 23, 28);
        }
        list->pop_front();
        esc();
    };
    run(kind);
    EXPECT_TRUE(list->empty());

    const bool others = c.over != Over::CUSTOMS;
    const bool stored = c.key == Key::MARK || (!others && (c.key == Key::F1 || c.key == Key::SHIFT_F1));
    std::vector<std::string> expected;
    if (c.key == Key::MARK && others) expected = {"ΟΙ ΑΛΛΑΓΕΣ ΔΕΝ ΚΡΑΤΗΘΗΚΑΝ."};
    if ((c.key == Key::F1 || c.key == Key::SHIFT_F1) && others) expected = {"ΔΕΝ ΓΙΝΕΤΑΙ ΑΛΛΑΓΗ ΣΤΟΙΧΕΙΩΝ."};
    if (c.key == Key::SHIFT_F1) expected.push_back(others ? "ΔΕΝ ΜΠΟΡΕΙ ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ" : "ΝΑ ΓΙΝΕΙ ΕΠΑΝΕΚΤΥΠΩΣΗ");
    EXPECT_EQ(told, expected);

    // The record: the signed one but the mark typed and the customs amount stored.
    TIM0::RTIM want = TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(signedRecord.data()));
    if (c.key == Key::MARK) want.PAIPS[1] = 9;
    if (stored && !others) want.FX[5] = 1250;
    std::string wantBytes(TIM0::RTIM::SIZE, '\0');
    want.encode(reinterpret_cast<uint8_t*>(wantBytes.data()));
    EXPECT_EQ(bytes(rec), wantBytes);
    if (!stored) {
        EXPECT_EQ(TESTS::folderFiles(company(0), true), before);
    }
    EXPECT_EQ(TESTS::customerXR(first), firstXR);
    EXPECT_EQ(TESTS::customerXR(beta), betaXR);
    // The mark typed by hand leaves the form showing the document as stored, with its new mark.
    if (c.key == Key::MARK) {
        EXPECT_EQ(form, std::string("ΓΕΩΡ|REF1     |10000|") + " Α/Α ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ:     9 ");
    }
    const TIM::CHECKED checked = TIM::CHECKSTORES();
    for (const auto& p : checked.PROBLEMS) ADD_FAILURE() << p;
}

std::vector<TypedOverCase> typedOverCases() {
    std::vector<TypedOverCase> v;
    for (Signed d : {Signed::INVOICE, Signed::CREDIT_NOTE, Signed::BY_HAND})
        for (Over o : {Over::AMOUNT, Over::TEXT, Over::CUSTOMER, Over::CUSTOMS})
            for (Key k : {Key::MARK, Key::F1, Key::SHIFT_F1, Key::LEAVE}) v.push_back({d, o, k});
    return v;
}

INSTANTIATE_TEST_SUITE_P(EveryKey, TypedOverSigned, ::testing::ValuesIn(typedOverCases()), typedOverName);

}  // namespace

// ---- A stored document given another customer, by every path that stores it ----------------------

namespace {

enum class Path { F1, SHIFT_F1, LEAVE, NUMBER, MARK, CANCEL_SIGNED, MARK_SIGNED };

struct AnotherCustomerCase {
    const char* name;
    Path path;
    char answer;  // to "Αλλαγή πελάτη; (Ν/Ο)"; 0 for a signed document, refused without a question
};

class AnotherCustomer : public InvoiceEditor, public ::testing::WithParamInterface<AnotherCustomerCase> {};

// The name of invoice 18's customer fills the 30 characters of the field.
constexpr const char* LONGNAME = "ΓΕΩΡΓΑΚΗΣ Α.Ε. ΤΕΧΝΙΚΗ ΕΤΑΙΡΙΑ";

// Invoice 18 stored for a customer whose name fills the field (signed with mark 42 for the
// signed rows), opened in the editor and given customer ΒΗΤΑ. Every path that would store it asks
// first, naming the whole stored name; Ο (and the refusal of a signed document) writes nothing:
// the record, the index, the chains, the counters and both customers' totals stay byte for byte,
// nothing is printed, and the form keeps what was typed (a mark typed by hand is not kept). Ν
// stores it with ΒΗΤΑ, the totals moving from one customer to the other. The cancellation of a
// signed document, and a mark typed again over it, take it as stored, its customer's change
// dropped and told (the mark typed again is stored).
TEST_P(AnotherCustomer, IsStoredOnlyAfterTheQuestion) {
    const AnotherCustomerCase& c = GetParam();
    const bool signedDoc = c.answer == 0;
    const uint16_t first = TESTS::addCustomer(LONGNAME);
    const uint16_t beta = TESTS::addCustomer("ΒΗΤΑ");
    {
        TIM::TIMOS t;  // no keyboard: never asks
        ASSERT_FALSE(TESTS::openDoc(t, 18));
        TESTS::setCustomer("ΓΕΩ");
        TIM0::XR[1] = 10;
        if (signedDoc) t.PAIPS[1] = 42;
        ASSERT_TRUE(t.KTT(false, false));
    }
    // Every file of the company but the in-use claims of the numbers.
    auto snapshot = [&] { return TESTS::folderFiles(company(0), true); };
    const auto before = snapshot();
    const int32_t firstXR = TESTS::customerXR(first);
    ASSERT_NE(firstXR, 0);
    ASSERT_EQ(TESTS::customerXR(beta), 0);
    auto printed = [&] { return TESTS::exists(work->file("tim.txt")) || TESTS::exists(work->file("drives/ports")); };

    clear();
    typed("18");
    enter();
    enter();  // the date
    enter();  // the declaration
    clear();
    typed("β");
    enter();
    enter();  // ΒΗΤΑ confirmed: the reference of line 1

    std::string question, form, mark;
    int asked = 0;
    // The question (or a signed document's refusal) on the screen: kept, and answered.
    auto answer = [&] {
        ++asked;
        question = at(3, 22, 53) + "|" + at(3, 23, 53);
        con->ch(signedDoc ? 27 : uint8_t(c.answer));
    };
    // Back on the form: what it shows, then leave (a form with a change not stored asks first).
    auto leave = [&] {
        form = at(39, 2, 4);
        mark = at(2, 23, 28);
        esc();
    };
    const bool kept = c.answer == 'N';
    std::vector<std::function<void()>> steps;
    switch (c.path) {
    case Path::F1:
        con->key(SC::F1);
        steps = {answer, leave};
        break;
    case Path::SHIFT_F1:
        con->key(SC::F1, PLAT::MOD_SHIFT);
        steps = {[&] { esc(); }, answer};  // the detail lines
        if (kept) steps.push_back([&] { con->ch('O'); });  // stored: the print question
        steps.push_back(leave);
        break;
    case Path::LEAVE:
        esc();
        steps = {[&] { con->ch('N'); }, answer};  // "Καταχώρηση αλλαγών;" yes
        if (!kept) steps.push_back(leave);        // kept with its customer: the editor stays
        break;
    case Path::NUMBER:
        for (int i = 0; i < 4; ++i) up();  // the name, the declaration, the date, the number
        clear();
        typed("19");
        enter();
        steps = {[&] { con->ch('N'); }, answer};  // "Καταχώρηση αλλαγών;" yes
        // Stored: number 19 is a new invoice, its date waits; kept: 18 stays on screen.
        steps.push_back(leave);
        break;
    case Path::MARK:
    case Path::MARK_SIGNED:
        con->key(SC::SF4);
        con->key(SC::SF9);
        typed(c.path == Path::MARK ? "5" : "43");
        enter();
        steps = {answer, leave};
        break;
    case Path::CANCEL_SIGNED:
        // The signed document is cancelled as stored: the clerk is told that the customer typed is
        // dropped, and the cancellation is declined.
        con->key(SC::SF10);
        steps = {answer, [&] { con->ch('O'); }, leave};
        break;
    }
    if (!kept && !signedDoc) steps.push_back([&] { con->ch('O'); });  // leaving: the changes are not stored
    stages(steps);
    run();

    EXPECT_EQ(asked, 1);
    if (c.path == Path::CANCEL_SIGNED || c.path == Path::MARK_SIGNED) {
        EXPECT_NE(question.find("ΟΙ ΑΛΛΑΓΕΣ ΔΕΝ ΚΡΑΤΗΘΗΚΑΝ."), std::string::npos) << question;
    } else if (signedDoc) {
        EXPECT_NE(question.find("ΔΕΝ ΓΙΝΕΤΑΙ ΑΛΛΑΓΗ ΣΤΟΙΧΕΙΩΝ"), std::string::npos) << question;
    } else {
        // The whole stored name, on the question's first row.
        EXPECT_EQ(question, PLAT::cp737ToUtf8(UMAS::padTo(PLAT::utf8ToCp737(" ΤΟ 18 ΕΙΝΑΙ ΤΟΥ " + std::string(LONGNAME)), 53) + "|" +
                                              UMAS::padTo(gr(" Αλλαγή πελάτη; (Ν/Ο)"), 53)));
    }
    EXPECT_FALSE(printed());
    EXPECT_FALSE(TESTS::exists(file("AKAR.DAT")));
    if (c.path == Path::MARK_SIGNED) {
        // The signed record but its mark; the form shows it as stored.
        TIM0::RTIM r = record(0);
        EXPECT_EQ(r.PAIPS[1], 43);
        r.PAIPS[1] = 42;
        std::string b(TIM0::RTIM::SIZE, '\0');
        r.encode(reinterpret_cast<uint8_t*>(b.data()));
        EXPECT_EQ(b, before.at("TM.DAT"));
        EXPECT_EQ(TESTS::customerXR(first), firstXR);
        EXPECT_EQ(TESTS::customerXR(beta), 0);
        EXPECT_EQ(form, "ΓΕΩΡ");
        EXPECT_EQ(mark, " Α/Α ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ:    43 ");
        return;
    }
    if (!kept) {
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(TESTS::customerXR(first), firstXR);
        EXPECT_EQ(TESTS::customerXR(beta), 0);
        // The form keeps what was typed; the cancellation puts back the document as stored.
        EXPECT_EQ(form, c.path == Path::CANCEL_SIGNED ? "ΓΕΩΡ" : "ΒΗΤΑ");
        // The mark line as it was: cleared for an unsigned document, 42 for a signed one.
        EXPECT_EQ(mark, signedDoc ? " Α/Α ΣΗΜΑΝΣΗΣ ΕΑΦΔΣΣ:    42 " : std::string(28, ' '));
        return;
    }
    const TIM0::RTIM r = record(0);
    EXPECT_EQ(r.TM, "18    ");
    EXPECT_EQ(r.PR, beta);
    EXPECT_EQ(UMAS::trim(r.EA), gr("ΒΗΤΑ"));
    EXPECT_EQ(r.PAIPS[1], c.path == Path::MARK ? 5 : 0);
    EXPECT_EQ(TESTS::customerXR(first), 0);
    EXPECT_EQ(TESTS::customerXR(beta), firstXR);
    EXPECT_EQ(bytes("TM.DAT").size(), TIM0::RTIM::SIZE);
}

const AnotherCustomerCase ANOTHERCUSTOMER[] = {
    {"F1_N", Path::F1, 'N'},
    {"F1_O", Path::F1, 'O'},
    {"ShiftF1_N", Path::SHIFT_F1, 'N'},
    {"ShiftF1_O", Path::SHIFT_F1, 'O'},
    {"Leaving_N", Path::LEAVE, 'N'},
    {"Leaving_O", Path::LEAVE, 'O'},
    {"AnotherNumber_N", Path::NUMBER, 'N'},
    {"AnotherNumber_O", Path::NUMBER, 'O'},
    {"ManualMark_N", Path::MARK, 'N'},
    {"ManualMark_O", Path::MARK, 'O'},
    {"SignedCancellation", Path::CANCEL_SIGNED, 0},
    {"SignedMarkTypedAgain", Path::MARK_SIGNED, 0},
};

INSTANTIATE_TEST_SUITE_P(EveryStore, AnotherCustomer, ::testing::ValuesIn(ANOTHERCUSTOMER),
                         [](const ::testing::TestParamInfo<AnotherCustomerCase>& i) { return std::string(i.param.name); });

}  // namespace
