// The journals of the invoice and receipt stores: a journal that fails its check is told, kept
// aside and never applied; one over a half-made store keeps the stores of its kind refused until
// the store checker finds their files sound; one that waits for a missing file waits, told, and
// creates nothing; one left by an older version is completed once, the old way; and a completion
// writes again only what its store wrote.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "common/umas.h"
#include "customers/arp0.h"
#include "customers/arpel.h"
#include "helpers/crashstates.h"
#include "helpers/docstores.h"
#include "helpers/invoices.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/journal.h"
#include "upgrades/old_layouts.h"

using PLAT::gr;
using TESTS::DocOp;

namespace {

class DocJournals : public TESTS::DocStores {
protected:
    // One run of an operation with its file operations recorded; the folder is then as before it.
    struct Recorded {
        CRASH::Folder before, after;
        std::map<std::string, std::string> beforeData, afterData;
        std::vector<PLAT::FileEvent> events;
    };
    Recorded recorded(DocOp op) {
        Recorded r;
        r.before = CRASH::snapshot(rel());
        r.beforeData = data();
        PLAT::recordFileEvents(true);
        run(op);
        r.events = PLAT::recordedFileEvents();
        PLAT::recordFileEvents(false);
        r.after = CRASH::snapshot(rel());
        r.afterData = data();
        CRASH::restore(rel(), r.before);
        return r;
    }
    // The folder as the events up to and including number `last` leave it.
    void stateAfter(const Recorded& r, size_t last) {
        CRASH::Folder f = r.before;
        CRASH::applyEvents(f, std::vector<PLAT::FileEvent>(r.events.begin(), r.events.begin() + long(last) + 1), rel());
        CRASH::restore(rel(), f);
    }
    // The first event from `from` on of the kind on a file whose name ends with `name`.
    static size_t find(const Recorded& r, PLAT::FileEvent::Kind kind, const std::string& name, size_t from = 0) {
        for (size_t i = from; i < r.events.size(); ++i)
            if (r.events[i].kind == kind && r.events[i].path.size() >= name.size() &&
                r.events[i].path.compare(r.events[i].path.size() - name.size(), name.size(), name) == 0)
                return i;
        ADD_FAILURE() << "no event on " << name;
        return r.events.size() - 1;
    }
    // The state of a store whose journal is flushed and nothing else is written yet.
    // The journal's first sector is written last (the rest of its record before it), then flushed.
    size_t journalFlushed(const Recorded& r, bool receipt) {
        const std::string name = receipt ? "AJOURNAL.DAT" : "TJOURNAL.DAT";
        size_t first = find(r, PLAT::FileEvent::WRITE, name);
        while (first < r.events.size() && r.events[first].off != 0) first = find(r, PLAT::FileEvent::WRITE, name, first + 1);
        return find(r, PLAT::FileEvent::FLUSH, name, first);
    }
    std::string journalFile(bool receipt) const { return dir() + (receipt ? "/AJOURNAL.DAT" : "/TJOURNAL.DAT"); }
    static std::string randomBytes(size_t n, unsigned seed) {
        std::mt19937 g(seed);
        std::string s(n, '\0');
        for (char& c : s) c = char(g() & 0xFF);
        return s;
    }
    static std::string asideLine(bool receipt) {
        return receipt ? "ΑΡΧΕΙΟ AJOURNAL.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ AJOURNAL.B01"
                       : "ΑΡΧΕΙΟ TJOURNAL.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ TJOURNAL.B01";
    }
};

// A damaged journal, over a store whose journal was flushed and nothing more: told at the company
// choice (or by the next store of its kind), kept aside with its bytes, never applied (the folder
// as before the store), and the stores of its kind go on, the files being sound.
TEST_F(DocJournals, DamagedJournalsAreToldKeptAsideAndNeverApplied) {
    struct Damage {
        const char* name;
        DocOp op;
        bool receipt;
        std::string (*damage)(const std::string& journal, const std::string& record);
    };
    const Damage damages[] = {
        {"cut to 1000 bytes", DocOp::NEW_INVOICE, false,
         [](const std::string& j, const std::string&) { return j.substr(0, 1000); }},
        {"16 random bytes over the amounts of the record image", DocOp::CHANGED_INVOICE, false,
         [](const std::string& j, const std::string& rec) {
             std::string d = j;
             const size_t at = d.find(rec);
             if (at == std::string::npos) return std::string("no record image");
             d.replace(at + TIM0::RTIM::O_XR, 16, randomBytes(16, 7));
             return d;
         }},
        {"one byte flipped", DocOp::NEW_RECEIPT, true,
         [](const std::string& j, const std::string&) {
             std::string d = j;
             d[d.size() / 2] = char(d[d.size() / 2] ^ 0x10);
             return d;
         }},
        {"random bytes, the first 1, of the older journal's size", DocOp::NEW_INVOICE, false,
         [](const std::string&, const std::string&) {
             std::string d = randomBytes(APODI::JOURNAL::HEAD + TIM::TIMJ::SIZE, 11);
             d[0] = 1;
             return d;
         }},
        {"random bytes, the first 1", DocOp::DELETED_INVOICE, false,
         [](const std::string&, const std::string&) {
             std::string d = randomBytes(3000, 12);
             d[0] = 1;
             return d;
         }},
        {"random bytes", DocOp::CHANGED_RECEIPT, true,
         [](const std::string&, const std::string&) { return randomBytes(APODI::JOURNAL::HEAD + APOD0::RJ::SIZE, 13); }},
    };
    // The folder after the next store of each kind, made on the folder as before.
    std::map<std::string, std::string> nextOnly[2];
    for (bool receipt : {false, true}) {
        ASSERT_TRUE(next(receipt));
        nextOnly[receipt] = data();
        OLD::restore(base, dir());
    }
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        const Recorded r = recorded(d.op);
        ASSERT_FALSE(HasFailure());
        // The record image the store wrote.
        std::string rec;
        for (const PLAT::FileEvent& e : r.events)
            if (e.kind == PLAT::FileEvent::WRITE && (e.path.find("TM.DAT") != std::string::npos) &&
                e.bytes.size() == TIM0::RTIM::SIZE)
                rec = e.bytes;
        stateAfter(r, journalFlushed(r, d.receipt));
        const std::string damaged = d.damage(TESTS::readFile(journalFile(d.receipt)), rec);
        ASSERT_GT(damaged.size(), 20u);
        TESTS::writeFile(journalFile(d.receipt), damaged);

        // Found at the company choice, or by the next store of the kind, which then goes on.
        const bool byStore = &d - damages >= 4;
        if (byStore) {
            screens.clear();
            keepScreens();
            EXPECT_TRUE(next(d.receipt));
            EXPECT_TRUE(shown(d.receipt ? "ΑΡΧΕΙΟ AJOURNAL.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ." : "ΑΡΧΕΙΟ TJOURNAL.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ."));
            EXPECT_TRUE(shown(d.receipt ? "ΦΥΛΑΧΤΗΚΕ ΩΣ AJOURNAL.B01" : "ΦΥΛΑΧΤΗΚΕ ΩΣ TJOURNAL.B01"));
            EXPECT_TRUE(data() == nextOnly[d.receipt]) << "applied";
            OLD::restore(base, dir());
            continue;
        }
        start();
        EXPECT_TRUE(shown(asideLine(d.receipt))) << (screens.empty() ? "" : screens.back());
        EXPECT_TRUE(data() == r.beforeData) << "applied";
        EXPECT_EQ(TESTS::readFile(dir() + (d.receipt ? "/AJOURNAL.B01" : "/TJOURNAL.B01")), damaged);
        EXPECT_FALSE(TESTS::exists(dir() + (d.receipt ? "/AJOURNAL.CHK" : "/TJOURNAL.CHK")));
        EXPECT_EQ(PLAT::Journal(UMAS::PATH + (d.receipt ? APOD0::AJOURNAL : TIM::TJOURNAL)).read().state,
                  PLAT::Journal::State::CLEAR);
        // Told once: the next start says nothing of it.
        start();
        EXPECT_FALSE(shown(asideLine(d.receipt)));
        EXPECT_TRUE(next(d.receipt));
        expectSound("after the next store");
        OLD::restore(base, dir());
    }
}

// A journal damaged after its store was half made: set aside, never applied; the store checker
// finds the half-made store, so the stores of the kind are refused naming the file (the other kind
// goes on) until the files are sound again.
TEST_F(DocJournals, AHalfMadeStoreUnderADamagedJournalKeepsItsKindRefusedUntilTheFilesAreSound) {
    const Recorded r = recorded(DocOp::NEW_INVOICE);
    // The free record taken from the stack and written, not yet indexed.
    const size_t flushed = journalFlushed(r, false);
    stateAfter(r, find(r, PLAT::FileEvent::WRITE, "TM.DAT", flushed));
    TESTS::writeFile(journalFile(false), TESTS::readFile(journalFile(false)).substr(0, 1000));

    start();
    EXPECT_TRUE(shown(asideLine(false)));
    EXPECT_TRUE(shown("ΑΡΧΕΙΟ TM.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΤΙΜΟΛΟΓΙΩΝ")) << screens.back();
    EXPECT_TRUE(TESTS::exists(dir() + "/TJOURNAL.CHK"));
    screens.clear();
    EXPECT_FALSE(next(false));
    EXPECT_TRUE(shown("ΑΡΧΕΙΟ TM.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ.")) << (screens.empty() ? "" : screens.back());
    EXPECT_FALSE(deleteInvoice(0, 5));
    EXPECT_TRUE(next(true)) << "the receipts go on";
    start();
    EXPECT_TRUE(shown("ΑΡΧΕΙΟ TM.DAT ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ΤΙΜΟΛΟΓΙΩΝ"));
    EXPECT_FALSE(shown(asideLine(false)));

    // The record given back to the stack: the files are sound, and the stores go on.
    TESTS::writeFile(dir() + "/TD.DAT", r.beforeData.at("TD.DAT"));
    EXPECT_TRUE(next(false));
    EXPECT_FALSE(TESTS::exists(dir() + "/TJOURNAL.CHK"));
    expectSound("repaired");
}

// A store whose journal writes into a file that has gone missing waits for it: told at the company
// choice, the file not created, the stores of the kind (any series) refused naming it; once the
// file is back the next start completes the store.
TEST_F(DocJournals, AStoreWaitingForAMissingFileIsToldAndCompletedOnceTheFileIsBack) {
    const Recorded r = recorded(DocOp::NEW_SERIES_INVOICE);
    stateAfter(r, journalFlushed(r, false));
    const std::string ix = dir() + "/TI_CD.DAT", away = dir() + "/TI_CD.AWAY";
    ASSERT_EQ(std::rename(ix.c_str(), away.c_str()), 0);

    start();
    EXPECT_TRUE(shown("ΤΙΜΟΛΟΓΙΟ ΓΔ 174: ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ - ΛΕΙΠΕΙ ΤΟ ΑΡΧΕΙΟ TI_CD.DAT")) << screens.back();
    EXPECT_FALSE(TESTS::exists(ix));
    EXPECT_EQ(PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state, PLAT::Journal::State::PENDING);
    screens.clear();
    EXPECT_FALSE(next(false));
    EXPECT_TRUE(shown("ΑΡΧΕΙΟ TI_CD.DAT ΔΕΝ ΥΠΑΡΧΕΙ.")) << (screens.empty() ? "" : screens.back());
    EXPECT_FALSE(TESTS::exists(ix));

    ASSERT_EQ(std::rename(away.c_str(), ix.c_str()), 0);
    start();
    EXPECT_TRUE(told(TESTS::DOC_CASES[size_t(DocOp::NEW_SERIES_INVOICE)]));
    EXPECT_TRUE(data() == r.afterData);
    expectSound("completed");
}

// A journal of stage marks that an older version left pending is completed once, the old way; one
// with random bytes over its record image is no such journal, and is never applied.
TEST_F(DocJournals, AJournalOfTheOlderVersionIsCompletedOnce) {
    const Recorded inv = recorded(DocOp::NEW_INVOICE);
    const Recorded rec = recorded(DocOp::NEW_RECEIPT);
    // The journals the older version wrote for these stores.
    auto word = [](const std::string& img, size_t i) { return PLAT::getW(reinterpret_cast<const uint8_t*>(img.data()) + 2 * i); };
    TIM::TIMJ tj;
    tj.KIND = 0;
    tj.NEW = true;
    tj.POP = 1;
    tj.STACKN = word(inv.beforeData.at("TD.DAT"), 0);
    tj.CHECKPAIP = true;
    tj.Z = 174;
    tj.XN = word(inv.beforeData.at("TD.DAT"), tj.STACKN);
    tj.R = TIM0::RTIM::decode(reinterpret_cast<const uint8_t*>(inv.afterData.at("TM.DAT").data()) +
                              size_t(tj.XN) * TIM0::RTIM::SIZE);
    bool ok = true;
    APODI::JOURNAL tJ;
    tJ.STATE = 1;
    tJ.CALLS[1] = {A, APODI::DRACHMAS(TIM0::TOTAL(tj.R), tj.R.HM, ok), 0, 0, 0};
    tJ.BODY = tj.encode();
    APOD0::RJ rj;
    rj.BBB = true;
    rj.NEW = true;
    rj.HDA0 = word(rec.beforeData.at("HDA.DAT"), 0);
    rj.Z = 8;
    rj.XN = uint16_t(rec.beforeData.at("AM.DAT").size() / APOD0::TRECAP::SIZE);
    rj.R = APOD0::TRECAP::decode(reinterpret_cast<const uint8_t*>(rec.afterData.at("AM.DAT").data()) +
                                 size_t(rj.XN) * APOD0::TRECAP::SIZE);
    APODI::JOURNAL aJ;
    aJ.STATE = 1;
    aJ.CALLS[1] = {A, 0, APOD0::POSTING(rj.R, ok), 0, 0};
    aJ.BODY = rj.encode();

    struct Case {
        const char* name;
        const Recorded& r;
        bool receipt;
        bool made;  // the older version had made all of it, the posting included (stage 2)
    };
    for (const Case& c : {Case{"invoice, nothing made", inv, false, false}, Case{"invoice, all made", inv, false, true},
                          Case{"receipt, nothing made", rec, true, false}, Case{"receipt, all made", rec, true, true}}) {
        SCOPED_TRACE(c.name);
        CRASH::restore(rel(), c.made ? c.r.after : c.r.before);
        APODI::JOURNAL J = c.receipt ? aJ : tJ;
        if (c.made) J.STAGE = 2;
        TESTS::writeFile(journalFile(c.receipt), J.encode());
        start();
        EXPECT_TRUE(told(TESTS::DOC_CASES[size_t(c.receipt ? DocOp::NEW_RECEIPT : DocOp::NEW_INVOICE)]));
        EXPECT_TRUE(data() == c.r.afterData) << "posted once, linked once";
        expectSound("completed the old way");
        EXPECT_EQ(PLAT::Journal(UMAS::PATH + (c.receipt ? APOD0::AJOURNAL : TIM::TJOURNAL)).read().state,
                  PLAT::Journal::State::CLEAR);
    }

    // Random bytes over the amounts of the record image: no journal of the older version.
    CRASH::restore(rel(), inv.before);
    std::string bad = tJ.encode();
    bad.replace(APODI::JOURNAL::HEAD + 27 + TIM0::RTIM::O_XR, 16, randomBytes(16, 5));
    TESTS::writeFile(journalFile(false), bad);
    start();
    EXPECT_TRUE(shown(asideLine(false)));
    EXPECT_TRUE(data() == inv.beforeData) << "applied";
}

// A completion writes again only what its store wrote: a customer record rewritten while an
// invoice store waited for its completion is kept. A receipt posted to the same customer completes
// the invoice first (told at the receipt's store), and the invoice is posted once.
TEST_F(DocJournals, ACompletionKeepsWhatOthersWroteMeanwhile) {
    const Recorded r = recorded(DocOp::NEW_INVOICE);
    stateAfter(r, journalFlushed(r, false));
    ARP0::RR0 a;
    ASSERT_TRUE(ARP0::readRecord(0, A, a));
    a.PO = gr("ΒΟΛΟΣ");
    ASSERT_EQ(ARP0::STORE(0, a), ARP0::Stored::WRITTEN);
    keepScreens();
    ASSERT_TRUE(storeReceipt(true, 9, "ΑΛΦΑ", "190326", "15.00"));
    EXPECT_TRUE(told(TESTS::DOC_CASES[size_t(DocOp::NEW_INVOICE)]));
    EXPECT_EQ(PLAT::Journal(UMAS::PATH + TIM::TJOURNAL).read().state, PLAT::Journal::State::CLEAR);
    start();
    ARP0::RR0 now;
    ASSERT_TRUE(ARP0::readRecord(0, A, now));
    EXPECT_EQ(now.PO, gr("ΒΟΛΟΣ"));
    expectSound("completed");  // the totals: the invoice and the receipt each posted once
}

// The customer editor's store, of a customer changed and of one added (a name put into the index):
// every file it writes is flushed after its last write and before the store is counted made (the
// count file moves on, the journal is cleared), as an invoice's are; stopped after any of its
// changes, the company choice leaves the customer either as before or as stored, never half.
TEST_F(DocJournals, TheCustomerEditorsStoreIsFlushedBeforeItIsDone) {
    auto endsWith = [](const std::string& p, const std::string& name) {
        std::string u = p;
        for (char& ch : u) ch = char(toupper(static_cast<unsigned char>(ch)));
        return u.size() >= name.size() && u.compare(u.size() - name.size(), name.size(), name) == 0;
    };
    for (bool added : {false, true}) {
        SCOPED_TRACE(added ? "a customer added" : "a customer changed");
        OLD::restore(base, dir());
        ARP0::RR0 r;
        if (added) {
            r.EA = ARP0::KEY(gr("ΕΨΙΛΟΝ"));
            r.AF = "099999999";
        } else {
            ASSERT_TRUE(ARP0::readRecord(0, B, r));
        }
        r.DI = gr("ΟΔΟΣ 12");
        const CRASH::Folder before = CRASH::snapshot(rel());
        PLAT::recordFileEvents(true);
        ASSERT_EQ(ARPEL::STORECUSTOMER(0, r).st, ARP0::Stored::WRITTEN);
        const std::vector<PLAT::FileEvent> ev = PLAT::recordedFileEvents();
        PLAT::recordFileEvents(false);
        const CRASH::Folder after = CRASH::snapshot(rel());
        // From the journal's first write (the store's intent) to the count moving on (the store made).
        size_t intent = ev.size(), counted = ev.size();
        for (size_t i = 0; i < ev.size(); ++i) {
            if (ev[i].kind == PLAT::FileEvent::WRITE && endsWith(ev[i].path, "TJOURNAL.DAT") && intent == ev.size()) intent = i;
            if (ev[i].kind == PLAT::FileEvent::WRITE && endsWith(ev[i].path, "TJOURNAL.SEQ")) counted = i;
        }
        ASSERT_LT(counted, ev.size()) << "not a store of the invoices' journal";
        std::vector<std::string> written;
        for (size_t i = intent; i < counted; ++i) {
            const PLAT::FileEvent& e = ev[i];
            if (e.kind != PLAT::FileEvent::WRITE || endsWith(e.path, "JOURNAL.DAT") || endsWith(e.path, "JOURNAL.SEQ")) continue;
            bool flushed = false;
            for (size_t j = i + 1; j < counted && !flushed; ++j) flushed = ev[j].kind == PLAT::FileEvent::FLUSH && ev[j].path == e.path;
            EXPECT_TRUE(flushed) << e.path << " written and not flushed before the store is counted";
            written.push_back(e.path);
        }
        EXPECT_TRUE(std::any_of(written.begin(), written.end(), [&](const std::string& p) { return endsWith(p, "MF.DAT"); }));
        if (added) {
            EXPECT_TRUE(std::any_of(written.begin(), written.end(), [&](const std::string& p) { return endsWith(p, "IF.DAT"); }));
        }
        // A stop after each change: the customer as before or as stored once the company choice
        // completes it.
        for (size_t k = 0; k < ev.size(); ++k) {
            if (ev[k].kind == PLAT::FileEvent::FLUSH || ev[k].kind == PLAT::FileEvent::FLUSHDIR) continue;
            CRASH::Folder f = before;
            CRASH::applyEvents(f, std::vector<PLAT::FileEvent>(ev.begin(), ev.begin() + long(k) + 1), rel());
            CRASH::restore(rel(), f);
            start();
            const CRASH::Folder now = CRASH::snapshot(rel());
            for (const char* file : {"MF.DAT", "IF.DAT", "HF.DAT"}) {
                auto at = [&](const CRASH::Folder& x) {
                    for (const auto& [name, bytes] : x)
                        if (endsWith(name, std::string("/") + file) || name == file) return bytes;
                    return std::string();
                };
                const std::string n = at(now);
                EXPECT_TRUE(n == at(before) || n == at(after)) << file << " half stored after change " << k;
            }
        }
    }
}

}  // namespace

// A journal cut in its pending record's binding, as a copy or a disk can leave it, after a receipt
// and after an invoice (the store finished and counted): nothing ends the checker or the company
// choice. In the form the version before wrote (its binding after its ops): cut where the
// binding's identity and a byte of its count are left, it tells the store finished: nothing is
// told; cut shorter, nothing tells it: it is told naming the journal, kept aside, never applied, and
// the stores of its kind go on. In this version's form the binding stands in the record's first
// part, with a check of its own: cut within that part, the record tells nothing of its store and is
// told and kept aside alike; cut past it, the count file tells the store finished.
TEST_F(DocJournals, AJournalCutInItsBindingEndsNothing) {
    const size_t firstEnd = 13 + 28 + 4;  // this version's first part: head, binding, their check
    for (const bool previous : {true, false}) {
        for (const bool receipt : {true, false}) {
            for (const size_t past : {4, 11, 20, 21, 27, 32, 47}) {
                SCOPED_TRACE(std::string(previous ? "the version before's form, " : "this version's form, ") +
                             (receipt ? "receipt" : "invoice") + ", cut " + std::to_string(past) + " bytes past the binding's start");
                ASSERT_TRUE(next(receipt));
                const std::map<std::string, std::string> stored = data();
                std::string j = TESTS::readFile(journalFile(receipt));
                auto lengthOf = [](const std::string& b) {
                    uint32_t len = 0;
                    for (int i = 0; i < 4; ++i) len |= uint32_t(uint8_t(b[5 + size_t(i)])) << (8 * i);
                    return size_t(13) + len;
                };
                if (previous) {
                    const size_t end = lengthOf(j);
                    PLAT::JournalRecord r = PLAT::decodeJournal(j.substr(0, end));
                    ASSERT_TRUE(r.bindingFirst);
                    r.bindingFirst = false;
                    j = PLAT::encodeJournal(r) + j.substr(end);
                }
                const size_t binding = previous ? j.rfind("KVXB", lengthOf(j)) : j.find("KVXB");
                ASSERT_NE(binding, std::string::npos);
                if (!previous) {
                    ASSERT_EQ(binding, 13u);
                }
                TESTS::writeFile(journalFile(receipt), j.substr(0, binding + past));
                const bool counted = previous ? past > 20 : binding + past >= firstEnd;
                const TIM::CHECKED c = TIM::CHECKSTORES();
                if (counted) {
                    for (const auto& p : c.PROBLEMS) ADD_FAILURE() << p;
                }
                start();
                EXPECT_EQ(shown(asideLine(receipt)), !counted) << (screens.empty() ? "" : screens.back());
                EXPECT_TRUE(data() == stored) << "written";
                run(receipt ? DocOp::NEW_RECEIPT : DocOp::NEW_INVOICE);
                expectSound("after the next store");
                OLD::restore(base, dir());
            }
        }
    }
}

// Each operation reads what a journal keeps once, or only the parts it needs: after a store whose
// pending record is large (the store counts made again whole: a quarter of a megabyte), the company
// choice and the next store read no more of its journal than after a small one. A clear record that
// a stop of an earlier version left beside its journal (".CLR") goes at the first company choice.
TEST_F(DocJournals, TheCompanyChoiceAndAStoreReadAJournalsKeptStateOnce) {
    auto large = [](const std::string& journal) {
        PLAT::Journal(UMAS::PATH + journal).commit({{PLAT::JournalOp::WHOLE, "XLARGE.DAT", 0, std::string(262144, 'g')}}, "LARGE");
    };
    auto small = [](const std::string& journal) {
        PLAT::Journal(UMAS::PATH + journal).commit({{PLAT::JournalOp::WHOLE, "XSMALL.DAT", 0, std::string(100, 's')}}, "SMALL");
    };
    struct Read {
        uint64_t choice = 0, store = 0, size = 0;
    };
    auto measure = [&](const std::string& journal, bool receipt, const std::function<void(const std::string&)>& make) {
        make(journal);
        Read r;
        r.size = uint64_t(PLAT::fileSize(UMAS::PATH + journal));
        PLAT::countReads(true);
        start();
        r.choice = PLAT::bytesRead(journal);
        PLAT::countReads(true);
        EXPECT_TRUE(next(receipt));
        r.store = PLAT::bytesRead(journal);
        PLAT::countReads(false);
        OLD::restore(base, dir());
        return r;
    };
    for (const auto& [journal, receipt] : {std::pair<std::string, bool>{"TJOURNAL.DAT", false}, {"AJOURNAL.DAT", true},
                                           {"DJOURNAL.DAT", false}}) {
        SCOPED_TRACE(journal);
        const Read s = measure(journal, receipt, small), l = measure(journal, receipt, large);
        ASSERT_GT(l.size, 262144u);
        EXPECT_GT(s.choice, 0u);
        EXPECT_LE(l.choice, s.choice + 1024) << "small " << s.choice;
        EXPECT_LE(l.store, s.store + 1024) << "small " << s.store;
        EXPECT_LT(l.choice, l.size / 8);
    }

    // The earlier version's clear record beside a whole journal.
    for (const char* left : {"TJOURNAL.CLR", "AJOURNAL.CLR", "DJOURNAL.CLR"}) TESTS::writeFile(dir() + "/" + left, "KVXJ");
    start();
    for (const char* left : {"TJOURNAL.CLR", "AJOURNAL.CLR", "DJOURNAL.CLR"}) EXPECT_FALSE(TESTS::exists(dir() + "/" + left)) << left;
}
