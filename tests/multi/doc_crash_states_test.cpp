// Every disk state that a stop or a power cut can leave in the middle of a store or deletion of an
// invoice, a credit note or a receipt: the file operations of one run recorded, and from them the
// state after every prefix (a process stop) and, at each flush, the states where unflushed writes
// are lost (each alone, all of them, every subset where at most 8, long writes torn at 4096 bytes,
// the journal's clear record torn over every set of its sectors). On each state the completion runs (as at the next company choice): the folder then holds the
// old or the new store whole, every file byte for byte, the customers posted exactly once; the
// store checker finds it sound; a second completion changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/umas.h"
#include "helpers/crashstates.h"
#include "helpers/docstores.h"
#include "helpers/invoices.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "platform/codepage.h"
#include "platform/journal.h"
#include "upgrades/old_layouts.h"

namespace {

const std::set<std::string> NOT_DATA = {"TJOURNAL.*", "AJOURNAL.*", "FTIM.DAT", "FPEL.DAT", "FAPO.DAT",
                                        "FPAR.DAT",   "FDIA.DAT",   "NUTI.DAT", "NUAP.DAT"};

class CrashStates : public TESTS::DocStores {
protected:
    // Every state of the case's store, completed.
    void everyState(const TESTS::DocCase& c);
};

class DocCrashStates : public CrashStates, public ::testing::WithParamInterface<TESTS::DocCase> {};

TEST_P(DocCrashStates, EveryStateEndsOldOrNewWhole) { everyState(GetParam()); }

// The cancellation of signed invoice 173: in every state its cancellation number and the reversal
// of its posting are there together, or neither.
TEST_F(CrashStates, ACancellationEndsOldOrNewWhole) {
    {
        TIM::TIMOS t(0);
        ASSERT_TRUE(TESTS::openDoc(t, 173));
        t.PAIPS[1] = 42;  // signed by hand
        ASSERT_TRUE(t.KTT(false, false));
    }
    everyState({TESTS::DocOp::CANCELLED_INVOICE, "signed invoice cancelled", "ΤΙΜΟΛΟΓΙΟ 173", false, false});
}

void CrashStates::everyState(const TESTS::DocCase& c) {
    const CRASH::Folder before = CRASH::snapshot(rel());
    PLAT::recordFileEvents(true);
    run(c.op);
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    PLAT::recordFileEvents(false);
    ASSERT_FALSE(HasFailure());
    const CRASH::Folder after = CRASH::snapshot(rel());
    // The states are built over the files the store touches (the rest of the folder, megabytes of
    // customer and declaration files, is the same in every state).
    std::set<std::string> touched;
    for (const PLAT::FileEvent& e : events)
        for (const std::string& p : {e.path, e.path2})
            if (p.rfind(rel() + "/", 0) == 0 && p.size() > rel().size() + 1 && e.kind != PLAT::FileEvent::FLUSHDIR)
                touched.insert(p);
    auto only = [&](const CRASH::Folder& f) {
        CRASH::Folder o;
        for (const std::string& p : touched)
            if (f.count(p)) o[p] = f.at(p);
        return o;
    };
    const CRASH::Folder touchedBefore = only(before), touchedAfter = only(after);
    // The folder as far as the store and its completion write it: the touched files, and any file
    // that was not there before (a journal set aside, a mark of a refusal).
    auto view = [&] {
        CRASH::Folder f;
        for (const std::string& p : touched)
            if (TESTS::exists(p)) f[p] = TESTS::readFile(p);
        for (const auto& e : std::filesystem::directory_iterator(rel())) {
            const std::string p = rel() + "/" + e.path().filename().string();
            if (!before.count(p) && !touched.count(p)) f[p] = TESTS::readFile(p);
        }
        return f;
    };
    size_t asOld = 0, asNew = 0;
    const size_t states = CRASH::forEachState(touchedBefore, events, rel(), [&](const CRASH::State& s) {
        if (HasFailure()) return;
        const std::string what = std::string(c.name) + ", " + s.how;
        // What the last completion added (a journal set aside) goes; the touched files as the state
        // holds them.
        for (const auto& e : std::filesystem::directory_iterator(rel()))
            if (!before.count(rel() + "/" + e.path().filename().string())) std::filesystem::remove(e.path());
        for (const std::string& p : touched) {
            auto it = s.files.find(p);
            if (it != s.files.end())
                TESTS::writeFile(p, it->second);
            else
                std::remove(p.c_str());
        }
        const auto t0 = PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state;
        const auto a0 = PLAT::Journal(UMAS::PATH + APOD0::AJOURNAL).read().state;
        const bool wasPending = t0 == PLAT::Journal::State::PENDING || a0 == PLAT::Journal::State::PENDING;

        const JOURNALS::RECOVERY t = TIM::RECOVER(), a = APOD0::RECOVER();
        const CRASH::Folder once = view();
        std::string why;
        EXPECT_TRUE(CRASH::wholeOneOf(once, touchedBefore, touchedAfter, NOT_DATA, &why)) << what << ": " << why;
        if (CRASH::wholeOneOf(once, touchedBefore, touchedBefore, NOT_DATA))
            ++asOld;
        else
            ++asNew;
        // Completed and told exactly when a whole store waited.
        EXPECT_EQ(bool(t.DONE) || bool(a.DONE), wasPending) << what;
        if (wasPending) {
            EXPECT_EQ((c.receipt ? a : t).DONE.DOC, PLAT::gr(c.told)) << what;
        }
        EXPECT_FALSE(t.STUCK || a.STUCK) << what << ": stores refused, " << t.STUCK.FILE << a.STUCK.FILE;
        EXPECT_FALSE(TESTS::exists(dir() + "/TJOURNAL.CHK") || TESTS::exists(dir() + "/AJOURNAL.CHK")) << what;
        expectSound(what);

        const JOURNALS::RECOVERY t2 = TIM::RECOVER(), a2 = APOD0::RECOVER();
        EXPECT_FALSE(t2.DONE || a2.DONE || !t2.ASIDE.empty() || !a2.ASIDE.empty()) << what;
        EXPECT_TRUE(view() == once) << what << ": the second completion changed the folder";
    }, CRASH::journalClears({"TJOURNAL.DAT", "AJOURNAL.DAT"}));
    EXPECT_GT(states, 10u);
    EXPECT_GT(asOld, 0u);
    EXPECT_GT(asNew, 0u);
    std::printf("[          ] %s: %zu states (%zu ended as before the store, %zu as after it)\n", c.name, states, asOld,
                asNew);
}

// The clear record an earlier version wrote in place over the pending record of the store, torn
// over every set of its sectors (the first among them or not), after a store finished: the
// completion finds nothing to do and sets nothing aside, the folder as the store left it, sound.
TEST_P(DocCrashStates, AClearRecordAnEarlierVersionToreIsClear) {
    const TESTS::DocCase& c = GetParam();
    PLAT::recordFileEvents(true);
    run(c.op);
    const std::vector<PLAT::FileEvent> events = PLAT::recordedFileEvents();
    PLAT::recordFileEvents(false);
    ASSERT_FALSE(HasFailure());
    const std::string journal = rel() + "/" + (c.receipt ? APOD0::AJOURNAL : TIM::TJOURNAL);
    std::string pending, clear;
    const auto records = CRASH::journalRecords(events, [&](const PLAT::FileEvent& e) { return e.path == journal; });
    if (records.size() >= 2) pending = records.front(), clear = records.back();
    ASSERT_FALSE(pending.empty() || clear.empty()) << journal;
    const std::string after = TESTS::readFile(journal);
    const CRASH::Folder data = CRASH::snapshot(rel());
    const size_t sectors = CRASH::sectorsOf(0, clear.size());
    size_t torn = 0;
    for (uint64_t got = 1; got + 1 < (uint64_t(1) << std::min<size_t>(sectors, 12)); ++got) {
        const std::string what = std::string(c.name) + ", sectors reached " + std::to_string(got);
        std::string bytes = pending;
        CRASH::writeSectors(bytes, 0, clear, got);
        TESTS::writeFile(journal, bytes);
        ++torn;
        const JOURNALS::RECOVERY t = TIM::RECOVER(), a = APOD0::RECOVER();
        EXPECT_FALSE(t.DONE || a.DONE) << what << ": made again";
        EXPECT_TRUE(t.ASIDE.empty() && a.ASIDE.empty()) << what << ": set aside";
        EXPECT_FALSE(t.STUCK || a.STUCK) << what;
        std::string why;
        EXPECT_TRUE(CRASH::wholeOneOf(CRASH::snapshot(rel()), data, data, NOT_DATA, &why)) << what << ": " << why;
        expectSound(what);
        if (HasFailure()) break;
    }
    TESTS::writeFile(journal, after);
    std::printf("[          ] %s: the clear record of %zu sectors torn %zu ways\n", c.name, sectors, torn);
}

std::string caseName(const ::testing::TestParamInfo<TESTS::DocCase>& i) {
    static const char* const names[] = {"NewInvoice",    "ChangedInvoice", "NewSeriesInvoice",
                                        "DeletedInvoice", "NewCreditNote",  "DeletedCreditNote",
                                        "NewReceipt",     "ChangedReceipt", "DeletedReceipt",
                                        "DeletedCustomer"};
    return names[size_t(i.param.op)];
}

INSTANTIATE_TEST_SUITE_P(Stores, DocCrashStates, ::testing::ValuesIn(TESTS::DOC_CASES), caseName);

}  // namespace
