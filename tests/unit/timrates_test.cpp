// The invoice's rate table computation (slots, ordering, normalised rates), the printed amount text
// and the completion of the invoice date.
#include <gtest/gtest.h>

#include "invoicing/tim.h"
#include "invoicing/tim0.h"
#include "platform/clock.h"

namespace {

// One typed row of the rate table: the amount is written to TIM0::FX and the rate text to
// TIM0::FF, both at index r.
struct RateRow {
    int r;
    const char* rate;
    double amount;
};

// A case's slots and sums are compared in order with FO1[1..3] and A1[1..3]; an empty slot text
// means the slot stays unused.
struct RateCase {
    const char* what;
    std::vector<RateRow> rows;
    std::array<const char*, 3> slots;
    std::array<double, 3> sums;
};

TEST(InvoiceRateTable, SlotsOrderingAndNormalisedRates) {
    const RateCase cases[] = {
        {"one taxed row", {{1, "23", 150}}, {" 23", "", ""}, {150, 0, 0}},
        {"rows 1 and 6 at 23, row 2 at 13: 13 first, 23 sums both",
         {{1, "23", 100}, {2, "13", 40}, {6, "23", 10}},
         {" 13", " 23", ""},
         {40, 110, 0}},
        {"a one-digit rate gets two leading blanks", {{1, "9", 10}}, {"  9", "", ""}, {10, 0, 0}},
        {"a row at rate 0 sums into no slot", {{1, "23", 10}, {2, "0", 99}}, {" 23", "  0", ""}, {10, 0, 0}},
        {"a slot holding a rate of value 0 is taken by the next non-zero rate",
         {{1, "0", 5}, {2, "9", 20}},
         {"  9", "", ""},
         {20, 0, 0}},
        {"three rates in ascending order", {{1, "19", 1}, {2, "13", 2}, {3, "9", 3}}, {"  9", " 13", " 19"}, {3, 2, 1}},
        {"a fourth distinct rate finds no slot",
         {{1, "5", 1}, {2, "9", 2}, {3, "13", 3}, {4, "23", 4}},
         {"  5", "  9", " 13"},
         {1, 2, 3}},
        {"row 5 is not part of the table", {{1, "23", 10}, {5, "9", 50}}, {" 23", "", ""}, {10, 0, 0}},
        {"a rate typed twice is taken once", {{2, "24", 10}, {3, "24", 5}}, {" 24", "", ""}, {15, 0, 0}},
    };
    // Each case clears FX and FF first, so rows left by an earlier case cannot reach this case's
    // slots.
    for (const auto& c : cases) {
        TIM0::FX.fill(0);
        for (auto& f : TIM0::FF) f.clear();
        TIM0::EUROYEAR = 26;
        for (const auto& row : c.rows) {
            TIM0::FF[size_t(row.r)] = row.rate;
            TIM0::FX[size_t(row.r)] = row.amount;
        }
        // BXO(false) fills FO1 and A1 from FF and FX. With rows 1, 2 and 6 at 23, 13 and 23, the
        // rates come out right-aligned to three characters in ascending order: " 13" sums 40 and "
        // 23" sums 100 + 10 = 110.
        TIM0::BXO(false);
        // Slots are indexed from 1, so element 0 of FO1 and A1 is never checked.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(TIM0::FO1[size_t(i)], c.slots[size_t(i - 1)]) << c.what << " slot " << i;
            EXPECT_DOUBLE_EQ(TIM0::A1[size_t(i)], c.sums[size_t(i - 1)]) << c.what << " slot " << i;
        }
    }
    // The normalised text is the document's own rate text.
    TIM0::FF[1] = "9";
    // FF[1] is the only row changed since the last case, and BXO pads it in place to three
    // characters.
    TIM0::BXO(false);
    EXPECT_EQ(TIM0::FF[1], "  9");
}

// Only plain digits give a value: empty, blank, mixed or signed text all read as 0.
TEST(InvoiceRateTable, RateValue) {
    EXPECT_EQ(TIM0::RATEVALUE("  9"), 9);
    EXPECT_EQ(TIM0::RATEVALUE(" 23"), 23);
    EXPECT_EQ(TIM0::RATEVALUE(""), 0);
    EXPECT_EQ(TIM0::RATEVALUE("   "), 0);
    EXPECT_EQ(TIM0::RATEVALUE("1a"), 0);
    EXPECT_EQ(TIM0::RATEVALUE("-5"), 0);
}

TEST(InvoiceAmountText, GroupingBlanksAndCancellationSign) {
    struct Case {
        double x;
        int kind;
        const char* text;
    } cases[] = {
        {1234.5, 0, "    1,234.50"},
        {12.5, 0, "       12.50"},
        {1234567.5, 0, "1,234,567.50"},
        {0.004, 0, "          "},
        {0.005, 0, "        0.01"},
        {-3, 0, "          "},
        {0, 1, "          "},
        {999.999, 0, "    1,000.00"},
        {12.5, 1, "      -12.50"},
        {1234.5, 1, "   -1,234.50"},
        {1000000, 1, "1,000,000.00"},
        {12345678.9, 0, "12,345,678.90"},
    };
    // PTL prints 0.005 as 0.01 and 999.999 as 1,000.00. Amounts that round to zero, and negative
    // ones, print as ten blanks. Kind 1 adds a minus sign. Twelve characters hold 1,234,567.50,
    // but 12,345,678.90 takes thirteen.
    for (const auto& c : cases) EXPECT_EQ(TIM0::PTL(c.x, c.kind), c.text) << c.x << " kind " << c.kind;
}

TEST(InvoiceDateEntry, CompletionAndRange) {
    // The fixed clock, 3 March 2004, supplies the missing month and year: "5" becomes "050304",
    // and "12", "123" and "1203" all become "120304". In the leap year 2004, 29 February is
    // accepted and the 30th refused.
    PLAT::setFixedNow(PLAT::DateTime{2004, 3, 3, 10, 0, 0, 0});
    struct Case {
        const char* typed;
        // The cases accept years 20 and 49 and also 90, but refuse 50 and 89.
        const char* date;  // nullptr: refused
    } cases[] = {
        {"5", "050304"},      {"1203", "120304"},   {"123", "120304"},    {"12", "120304"},
        {"290204", "290204"}, {"300204", nullptr},  {"310226", nullptr},  {"310426", nullptr},
        {"150120", "150120"}, {"150122", "150122"}, {"311249", "311249"},
        {"010150", nullptr},  {"010189", nullptr},  {"010190", "010190"}, {"12345", nullptr},
        {"", nullptr},        {"320104", nullptr},  {"001204", nullptr},  {"151304", nullptr},
        {"150004", nullptr},  {"0", nullptr},
    };
    for (const auto& c : cases) {
        std::string s = c.typed;
        std::string why;
        const bool ok = TIM::COMPLETEDATE(s, &why);
        EXPECT_EQ(ok, c.date != nullptr) << c.typed;
        // The reason is filled exactly when the date is refused.
        EXPECT_EQ(why.empty(), ok) << c.typed << ": a refusal says why";
        if (c.date) {
            EXPECT_EQ(s, c.date) << c.typed;
        }
    }
    // In a month of two digits the day alone takes the month's two digits.
    PLAT::setFixedNow(PLAT::DateTime{2026, 12, 10, 10, 0, 0, 0});
    std::string s = "5";
    EXPECT_TRUE(TIM::COMPLETEDATE(s));
    EXPECT_EQ(s, "051226");
    // Restoring the real clock keeps the fixed date from reaching later tests.
    PLAT::setFixedNow(std::nullopt);
    // 10 and 17 December 2026 are seven days apart, so they share a weekday text; text that is not
    // a date gives two blanks.
    EXPECT_EQ(TIM::WEEKDAYOF("101226"), TIM::WEEKDAYOF("171226"));
    EXPECT_EQ(TIM::WEEKDAYOF("xx"), "  ");
}

}  // namespace
