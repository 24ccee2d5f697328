// The number proposed for a new receipt, invoice or credit note reads its number index once: the
// check that the index can tell the numbers used and the numbers themselves come from one reading
// (an invoice index is 200 KB, a receipt index 130 KB, whatever the documents stored).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "helpers/docstores.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

using TESTS::bytesRead;

class ProposalReads : public TESTS::DocStores {
protected:
    int64_t size(const std::string& name) const { return PLAT::fileSize(dir() + "/" + name); }
};

TEST_F(ProposalReads, AProposalReadsItsIndexOnce) {
    if (bytesRead() < 0) GTEST_SKIP() << "no /proc/self/io";
    struct C {
        const char* what;
        int kind;            // 0 invoices, 2 credit notes, -1 receipts
        const char* series;  // UTF-8
        bool collection;
        const char* index;
        const char* before;  // an index the check of the kind's indexes reads first ("" none)
    };
    const C cases[] = {
        {"collection receipt", -1, "", true, "AI.DAT", ""},
        {"payment receipt", -1, "", false, "AI.DAT", ""},
        {"invoice", 0, "", false, "TI.DAT", ""},
        {"invoice of series ΓΔ", 0, "ΓΔ", false, "TI_CD.DAT", "TI.DAT"},
        {"credit note", 2, "", false, "SI.DAT", ""},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t index = size(c.index), other = *c.before ? size(c.before) : 0;
        ASSERT_GT(index, 100000);
        screens.clear();
        const long long start = bytesRead();
        int32_t n = -1;
        if (c.kind < 0) {
            n = APOD0::PROPOSE(c.collection).N;
        } else {
            TIM::TIMOS t(uint8_t(c.kind));
            t.SETSEIRA(PLAT::gr(c.series));
            n = TIM::PROPOSENUMBER(t).value_or(-1);
        }
        const long long read = bytesRead() - start;
        EXPECT_GT(n, 0);
        EXPECT_TRUE(screens.empty()) << screens.front();
        // The index once (and the index read before it), with the small files beside it; a second
        // reading of the index would take the count past one and a half of it.
        EXPECT_GE(read, index + other);
        EXPECT_LT(read, index + other + index / 2) << "of a " << index << "-byte index";
    }
}

}  // namespace
