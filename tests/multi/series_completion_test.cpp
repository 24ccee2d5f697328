// A store of an invoice of a series stopped (SIGKILL) after each of its writes, and its series file
// changed before the completion: by another workstation's writer of the file (the whole file
// rewritten), or by the series editor. The completion raises the series' next number and puts back
// nothing of what was changed since; the editor completes the stopped store before it writes, so
// that a number the clerk typed is not put back by a later completion.
#include <gtest/gtest.h>

#include "common/umas.h"
#include "config/params.h"
#include "helpers/docstores.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/journal.h"
#include "upgrades/old_layouts.h"

namespace {

using TESTS::DocOp;

class SeriesAfterStop : public TESTS::DocStores {
protected:
    const TESTS::DocCase& store() const { return TESTS::DOC_CASES[size_t(DocOp::NEW_SERIES_INVOICE)]; }

    PARAMS::SEIRESTABLE series() const {
        std::string b = TESTS::readFile(dir() + "/SEIRES.DAT");
        EXPECT_EQ(b.size(), PARAMS::SEIRES_SIZE);
        b.resize(PARAMS::SEIRES_SIZE, '\0');
        return PARAMS::decodeSEIRES(reinterpret_cast<const uint8_t*>(b.data()));
    }
    static bool pending() {
        return PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state == PLAT::Journal::State::PENDING;
    }
    // Invoice ΓΔ 174 is in its series' index.
    bool stored() const {
        const std::string ix = TESTS::readFile(dir() + "/TI_CD.DAT");
        return ix.size() == 200000 && PLAT::getW(reinterpret_cast<const uint8_t*>(ix.data()) + 2 * 174) < 65000;
    }

};

TEST_F(SeriesAfterStop, ASeriesRewrittenBeforeTheCompletionKeepsItsChangesAndTheStoresNumber) {
    ASSERT_EQ(series()[1].AA, 1);
    const int stops = eachPendingStop(DocOp::NEW_SERIES_INVOICE, [&](const std::string& what) {
        // Another workstation rewrites the file whole under "FPAR": a printer of the plain series,
        // a field of series ΓΔ besides its number, a new series in slot 3.
        uint8_t b[PARAMS::SEIRES_SIZE] = {};
        ASSERT_TRUE(PARAMS::RUFPAR("SEIRES", b, sizeof b));
        PARAMS::SEIRESTABLE t = PARAMS::decodeSEIRES(b);
        t[0].PORTA = 2;
        t[0].POLAP = 3;
        t[1].KATAK = 5;
        t[2].SEIRA = PLAT::gr("ΕΖ");
        t[2].AA = 40;
        PARAMS::encodeSEIRES(t, b);
        PARAMS::KATPAR("SEIRES", b, sizeof b);
        PARAMS::SEIRES_CREATEFILES(0, t);

        start();  // the company choice completes the store
        EXPECT_TRUE(told(store())) << what;
        EXPECT_FALSE(pending()) << what;
        EXPECT_TRUE(stored()) << what;
        const PARAMS::SEIRESTABLE s = series();
        EXPECT_EQ(s[1].AA, 175) << what << ": the store's next number";
        EXPECT_EQ(s[1].SEIRA, PLAT::gr("ΓΔ")) << what;
        EXPECT_EQ(s[1].KATAK, 5) << what;
        EXPECT_EQ(s[0].PORTA, 2) << what;
        EXPECT_EQ(s[0].POLAP, 3) << what;
        EXPECT_EQ(s[2].SEIRA, PLAT::gr("ΕΖ")) << what;
        EXPECT_EQ(s[2].AA, 40) << what;
        expectSound(what);
    });
    EXPECT_GE(stops, 3);
}

TEST_F(SeriesAfterStop, TheSeriesEditorCompletesAStoppedStoreBeforeItWrites) {
    const int stops = eachPendingStop(DocOp::NEW_SERIES_INVOICE, [&](const std::string& what) {
        // The clerk types 500 as the next number of series ΓΔ (slot 2) and stores with F1.
        screens.clear();
        con->key(PLAT::SC::DOWN);
        con->ch(13);  // the code
        con->ch(13);  // the number
        con->ch(25);  // Ctrl-Y
        con->keys("500");
        con->ch(13);
        con->ch(27);  // back to the table
        con->key(PLAT::SC::F1);
        keepScreens();  // then Esc at every wait: the notice of the completion, the table
        PARAMS::SEIRES(0);
        EXPECT_TRUE(told(store())) << what << ": the completion before the write was not told";
        EXPECT_FALSE(pending()) << what;
        EXPECT_TRUE(stored()) << what;
        EXPECT_EQ(series()[1].AA, 500) << what;
        start();
        EXPECT_EQ(series()[1].AA, 500) << what << ": put back after the editor's write";
        expectSound(what);
    });
    EXPECT_GE(stops, 3);
}

}  // namespace
