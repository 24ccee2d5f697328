// A company of agency-years made with the program's own stores, for the benchmark of the company
// choice (bench/choice_bench.cpp) and its test from outside: per agency-year 5000 import
// declarations with a continuation item each, 6000 invoices, 300 credit notes, 3000 receipts and
// 300 customers, or a fraction of these in the same ratio. Header only, on the program's modules
// alone, so that the benchmark builds it too.
#pragma once
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "declarations/bod.h"
#include "declarations/store.h"
#include "declarations/store_form.h"
#include "invoicing/apod0.h"
#include "invoicing/apodi.h"
#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/codepage.h"

namespace AGENCY {

// The documents of one agency-year.
struct Scale {
    int declarations = 5000;  // import declarations, each with one continuation item
    int invoices = 6000;
    int credits = 300;
    int receipts = 3000;
    int customers = 300;
    // The fraction F of an agency-year, the ratio kept (at least one of each).
    static Scale part(double f) {
        auto n = [f](int full) { return std::max(1, int(full * f + 0.5)); };
        Scale s;
        s.declarations = n(5000), s.invoices = n(6000), s.credits = n(300), s.receipts = n(3000), s.customers = n(300);
        return s;
    }
};

namespace detail {

// A form of four boxes to a row, every box 12 cells of free text but the number and the date, and
// a sheet page of 165 boxes, five to a row (as the store benchmark's): the declarations' stores
// need no mask file.
struct Forms {
    std::vector<uint8_t> dia = std::vector<uint8_t>(BOD::SCB_BYTES), gv = std::vector<uint8_t>(BOD::GGV_BYTES);
    std::vector<uint8_t> bis = std::vector<uint8_t>(BOD::SCB_BYTES), gb = std::vector<uint8_t>(BOD::GGV_BYTES);
    // The forms, kept for the process (the form's globals point into them), bound again at each use.
    static Forms& bound() {
        static Forms f;
        f.bind();
        return f;
    }
    void bind() {
        BOD::DIA = BOD::SCB{dia.data(), BOD::PAGE_ROWS};
        BOD::GV = BOD::GGV{gv.data(), BOD::BOXES};
        for (size_t i = 0; i < dia.size(); i += 2) dia[i] = ' ', dia[i + 1] = 7;
        for (int i = 1; i <= BOD::BOXES; ++i) {
            BOD::GV.at(i, 1) = uint8_t(1 + ((i - 1) % 4) * 20);
            BOD::GV.at(i, 2) = uint8_t(1 + (i - 1) / 4);
            BOD::GV.at(i, 3) = 12;
            BOD::GV.at(i, 4) = BOD::TY_TEXT;
        }
        BOD::GV.at(1, 4) = BOD::TY_NUM;
        BOD::GV.at(8, 4) = BOD::TY_DATE;
        BOD::GV.at(8, 3) = 6;
        BOD::BIS = BOD::SCB{bis.data(), BOD::SHEET_ROWS};
        BOD::GB = BOD::GGV{gb.data(), BOD::BOXES};
        for (size_t i = 0; i < bis.size(); i += 2) bis[i] = ' ', bis[i + 1] = 7;
        for (int i = 1; i <= BOD::BOXES; ++i) {
            const int n = std::min(i, BOD::SHEET_BOXES);
            BOD::GB.at(i, 1) = uint8_t(1 + ((n - 1) % 5) * 16);
            BOD::GB.at(i, 2) = uint8_t(1 + (n - 1) / 5);
            BOD::GB.at(i, 3) = 12;
            BOD::GB.at(i, 4) = BOD::TY_TEXT;
        }
        for (int b : {1, 3}) BOD::GB.at(b, 3) = 2, BOD::GB.at(b, 4) = BOD::TY_ZNUM;
    }
};

inline std::string twoDigits(int n) { return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10); }

// Day D (0..335) of agency-year Y: 28 days to each month of 2020 + Y.
inline std::string dateOf(int Y, int D) { return twoDigits(D % 28 + 1) + twoDigits(D / 28 % 12 + 1) + twoDigits(20 + Y); }

inline bool declaration(const std::string& n, const std::string& date, int cust, std::mt19937& rnd) {
    for (int i = 1; i <= BOD::BOXES; ++i) BOD::BOS(BOD::DIA, BOD::GV, i, "");
    BOD::BOS(BOD::DIA, BOD::GV, 1, n);
    BOD::BOS(BOD::DIA, BOD::GV, 8, date);
    for (int k = 0; k < 30; ++k)
        BOD::BOS(BOD::DIA, BOD::GV, 2 + int(rnd() % 200), std::string(1 + rnd() % 12, char('A' + rnd() % 26)));
    BOD::BOS(BOD::DIA, BOD::GV, 142, "    IMP");
    BOD::TM = STORE::padKey(n, 10);
    BOD::HM = date;
    BOD::PR = cust;
    BOD::BOO = false;
    BOD::CSM.clear();  // counts as changed: stored all the same
    if (!EK0::KATD().stored) return false;
    // Its continuation item: sheet 01, item 01.
    for (int i = 1; i <= BOD::SHEET_BOXES; ++i) BOD::BOS(BOD::BIS, BOD::GB, i, "");
    BOD::BOS(BOD::BIS, BOD::GB, 1, "01");
    BOD::BOS(BOD::BIS, BOD::GB, 3, "01");
    BOD::BOS(BOD::BIS, BOD::GB, 10, n);
    for (int k = 0; k < 20; ++k)
        BOD::BOS(BOD::BIS, BOD::GB, 4 + int(rnd() % 150), std::string(1 + rnd() % 12, char('A' + rnd() % 26)));
    BOD::BM = STORE::padKey(n + "0101", 14);
    BOD::BOB = false;
    EKDO::CHOB();
    return EKDO::KATB().stored;
}

inline bool invoice(uint8_t kind, int number, const std::string& hm, const std::string& customer, double fee) {
    TIM::TIMOS t(kind);
    t.SETSEIRA("");
    TIM0::TM = UMAS::LEJU(std::to_string(number), 6);
    UMAS::LOCK("FTIM");
    t.CHO();
    const bool stored = APODI::BOO;
    if (!stored) {
        t.CLLS();
        t.BOX();
    }
    UMAS::UNLOC("FTIM");
    if (stored) return false;
    TIM0::HM = hm;
    APODI::EA = customer;
    APODI::CHEP();
    APODI::BON = APODI::EA;
    TIM0::XR[1] = fee;
    return t.KTT(true, false);
}

inline bool receipt(int number, const std::string& hm, const std::string& customer, const std::string& amount) {
    APOD0::APODS a(true);
    a.KV = std::to_string(number);
    a.CHO();
    if (APODI::BOO) return false;
    a.CLLS();
    a.BKV = a.KV;
    a.HM = hm;
    APODI::EA = customer;
    APODI::CHEP();
    APODI::BON = APODI::EA;
    a.PS = amount;
    return a.KTT();
}

}  // namespace detail

// The customers' names stored so far, by AGENCY::addYear.
inline std::vector<std::string>& customers() {
    static std::vector<std::string> names;
    return names;
}

// The documents of each kind stored so far by AGENCY::addYear: a year's are numbered on from them
// (the same numbers as year x scale where every year has the same scale).
struct Stored {
    int declarations = 0, invoices = 0, credits = 0, receipts = 0;
};
inline Stored& stored() {
    static Stored s;
    return s;
}

// Adds agency-year Y (0 for the first; its documents dated in 2020 + Y) to the company UMAS::PATH,
// the working folder being the installation's, the customers of every earlier year added by this
// process: first its customers, then its declarations with their items (50 declarations and their
// items to a store of the journal), its invoices, credit notes and receipts, each one store as the
// clerk's, numbered on from the earlier years, each of a customer drawn from all the years'. The
// item headings and the VAT rate are set for the invoices (fees of item 1 at 24 %). False, with
// WHY, when a store was refused.
inline bool addYear(int Y, const Scale& s, std::string* why = nullptr) {
    auto fail = [why](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    std::mt19937 rnd(uint32_t(1000 + Y));
    PARAMS::PARTIM1[1] = PLAT::gr("_ΑΜΟΙΒΗ");
    TIM0::FP = "24";
    if (UMAS::EURO <= 0) UMAS::EURO = 340.75;
    std::vector<std::string>& names = customers();
    const std::string letters = PLAT::gr("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ");
    for (int c = 0; c < s.customers; ++c) {
        ARP0::RR0 r;
        std::string n;
        for (int k = 0; k < 8; ++k) n += letters[rnd() % letters.size()];
        r.EA = ARP0::KEY(n + " " + std::to_string(Y) + "-" + std::to_string(c));
        r.AF = "099999999";
        r.PO = PLAT::gr("ΠΕΙΡΑΙΑΣ");
        if (ARP0::STORE(0, r) != ARP0::Stored::WRITTEN) return fail("customer " + std::to_string(c));
        names.push_back(r.EA);
    }
    auto someone = [&] { return names[rnd() % names.size()]; };
    Stored& before = stored();
    auto day = [&] { return detail::dateOf(Y, int(rnd() % 336)); };
    {
        detail::Forms::bound();
        constexpr int GROUP = 50;
        for (int i = 0; i < s.declarations; i += GROUP) {
            STORE::Group g(UMAS::PATH, STORE::declDoc("FILL"), false);
            // Falling numbers, which the index takes quickest.
            for (int k = i; k < std::min(s.declarations, i + GROUP); ++k) {
                const int n = 900000 - (before.declarations + k);
                const int cust = k % 4 == 0 ? int(rnd() % names.size()) : 65000;
                if (!detail::declaration(std::to_string(n), day(), cust, rnd)) return fail("declaration " + std::to_string(n));
            }
            if (!g.end().stored) return fail("declarations from " + std::to_string(i));
        }
    }
    before.declarations += s.declarations;
    for (int i = 1; i <= s.invoices; ++i)
        if (!detail::invoice(0, before.invoices + i, day(), someone(), double(10 + rnd() % 5000) / 10))
            return fail("invoice " + std::to_string(before.invoices + i));
    before.invoices += s.invoices;
    for (int i = 1; i <= s.credits; ++i)
        if (!detail::invoice(2, before.credits + i, day(), someone(), double(10 + rnd() % 500) / 10))
            return fail("credit note " + std::to_string(before.credits + i));
    before.credits += s.credits;
    for (int i = 1; i <= s.receipts; ++i)
        if (!detail::receipt(before.receipts + i, day(), someone(), std::to_string(1 + rnd() % 900)))
            return fail("receipt " + std::to_string(before.receipts + i));
    before.receipts += s.receipts;
    return true;
}

}  // namespace AGENCY
