// The journal of the declaration and sheet stores: the completion of a stopped store, a damaged
// journal set aside, the stores held back until the checker finds their files sound, the check of
// the files' sizes and of files put back, the store counts made again where they were lost (by the
// completion of a stopped store too), and the groups of updates that are one store.
#include "declarations/store_journal.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "common/jnotices.h"
#include "common/journals.h"
#include "declarations/store.h"
#include "declarations/store_gen.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/files.h"

namespace STORE {

namespace JOURNAL {

namespace {

using PLAT::gr;

// A deletion is kept with this mark before the document's name.
constexpr char DELETION_MARK = '-';

struct GroupState {
    std::unique_ptr<PLAT::Capture> capture;
    std::string refusal;
    uint64_t serial = 0;
};
GroupState* group = nullptr;
uint64_t groupsOpened = 0;

PLAT::Journal journalOf(const std::string& dir) { return PLAT::Journal(dir + JOURNAL_FILE); }

// The files the last prepare() that refused nothing checked against their kept sizes, by folder
// (names in capitals).
struct Checked {
    std::string dir;
    std::vector<std::string> files;
};
Checked& checked() {
    static Checked c;
    return c;
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
// A folder as one spelling: "\" as "/", ending in "/" (the working folder as "./").
std::string folderKey(std::string d) {
    std::replace(d.begin(), d.end(), '\\', '/');
    if (d.empty()) return "./";
    if (d.back() != '/') d += '/';
    return d;
}

// The file a store wrote, named when it is told: the declarations' or the sheets' record file,
// else their index, else the first file it wrote. A deletion is named by the index it left (its
// write into the record file only marks the area it freed).
std::string recordFile(const std::vector<PLAT::JournalOp>& ops, bool deletion) {
    const std::initializer_list<const char*> stored{DECL.M, SHEET.M, DECL.I, SHEET.I}, deleted{DECL.I, SHEET.I};
    for (const char* f : deletion ? deleted : stored)
        for (const PLAT::JournalOp& op : ops)
            if (strcasecmp(op.file.c_str(), f) == 0) return op.file;
    return ops.empty() ? std::string(JOURNAL_FILE) : ops.front().file;
}

std::string docOf(const std::string& what) {
    return !what.empty() && what[0] == DELETION_MARK ? what.substr(1) : what;
}
bool deletionOf(const std::string& what) { return !what.empty() && what[0] == DELETION_MARK; }

std::string completedLine(const PLAT::Journal::Read& r) {
    return JNOTICES::COMPLETED(docOf(r.what), deletionOf(r.what), recordFile(r.ops, deletionOf(r.what)));
}

// The store counts: a file of counters only, which never holds the stores back.
bool isCounts(const std::string& name) { return strcasecmp(name.c_str(), GENERATIONS_FILE) == 0; }

// A file the pending store writes into that is gone: the store cannot be made again (a write
// would create it with nothing before the bytes it writes). A file given whole, or removed, needs
// nothing of what was there; nor do the store counts, which the completion makes again whole when
// it finds them lost (see the registration below).
std::string missingFile(const std::string& dir, const std::vector<PLAT::JournalOp>& ops) {
    for (const PLAT::JournalOp& op : ops)
        if ((op.kind == PLAT::JournalOp::WRITE || op.kind == PLAT::JournalOp::CUT) && !isCounts(op.file) &&
            !PLAT::fileExists(dir + op.file))
            return op.file;
    return "";
}

// A file of the declarations' or of their items' stores, whose loss the stores refuse: every file
// of theirs but the store counts.
bool isStoreFile(const std::string& name) {
    const std::string file = upper(name);
    return (file.rfind("DIS", 0) == 0 || file == "DIPE.DAT" || file.rfind("BIS", 0) == 0) && !isCounts(file);
}

// The first store file whose bytes are not those the last stores through the journal left
// (PLAT::Journal::firstRestored): no other kind of store writes them.
PLAT::JournalRestored restoredFile(const PLAT::Journal& j) { return j.firstRestored(isStoreFile); }

// The store counts against what the last stores through the journal left: the size they left, and
// the counters they wrote (their marks).
struct Counts {
    // CHANGED: a counter the stores wrote holds other bytes (zeroed, an older copy put back).
    enum State { SOUND, LOST, CUT, CHANGED } state = SOUND;
    std::string file;  // the name the stores wrote
};
Counts countsOf(const std::string& dir, const PLAT::Journal& j, const std::map<std::string, int64_t>& sizes) {
    for (const auto& [file, size] : sizes) {
        if (!isCounts(file)) continue;
        const int64_t now = PLAT::fileSize(dir + file);
        if (now < 0) return {Counts::LOST, file};
        if (now < size) return {Counts::CUT, file};
        PLAT::File f;
        if (!f.open(dir + file, PLAT::File::READ, false)) return {Counts::LOST, file};
        for (const PLAT::JournalMark& m : j.lastMarks()) {
            if (!isCounts(m.file)) continue;
            std::string b(size_t(m.len), '\0');
            if (f.readSome(m.off, b.data(), b.size()) != b.size()) return {Counts::CUT, file};
            if (PLAT::crc32(b.data(), b.size()) != m.crc) return {Counts::CHANGED, file};
        }
        return {Counts::SOUND, file};
    }
    return {};
}

// The line that tells the clerk (CP737) of store counts made again.
std::string renewedLine(const Counts& c) {
    const char* why = c.state == Counts::LOST  ? " ΔΕΝ ΥΠΑΡΧΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"
                      : c.state == Counts::CUT ? " ΕΧΕΙ ΚΟΠΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ"
                                               : " ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ΓΡΑΦΤΗΚΕ ΞΑΝΑ";
    return gr(c.state == Counts::LOST ? "ΑΡΧΕΙΟ " : "ΤΟ ΑΡΧΕΙΟ ") + c.file + gr(why);
}

// The store counts found lost, cut, put back from an older copy or otherwise changed since the last
// store: made again whole (renewedCounts), as one store of the journal, under "FDIA" with nothing
// pending. The line that tells the clerk, "" when they are as the last store left them.
// A snapshot of side files that waits under any number is then taken over a state no number has
// any more: it is kept aside and told when its number is opened, never put back.
// They are written whole in place first (a temporary file flushed, renamed over the name, the
// folder flushed), then the same bytes go through the journal as one store, which keeps their size
// and marks: a power cut that leaves the journal's record torn, set aside with the sizes and marks
// it would have kept, finds them whole all the same.
// AFTERSETASIDE: a damaged journal was set aside (now, or at a choice whose stores waited for the
// checker since) and the sizes and marks the last stores kept went with it: the store counts gone
// while the declarations' files are there are made again all the same.
std::string renewCounts(const std::string& dir, const PLAT::Journal& j, const std::map<std::string, int64_t>& sizes,
                        bool afterSetAside = false) {
    Counts c = countsOf(dir, j, sizes);
    if (c.state == Counts::SOUND && afterSetAside && !PLAT::fileExists(dir + GENERATIONS_FILE) &&
        PLAT::fileExists(dir + DECL.M))
        c = {Counts::LOST, GENERATIONS_FILE};
    if (c.state == Counts::SOUND) return "";
    const std::string whole = renewedCounts();
    PLAT::writeWholeAtomic(dir + c.file, whole);
    commit(dir, {PLAT::JournalOp{PLAT::JournalOp::WHOLE, c.file, 0, whole}}, what(gr("ΜΕΤΡΗΤΕΣ ΤΟΥ ") + c.file, false));
    return renewedLine(c);
}

// A stopped store that writes the store counts is completed whatever became of them: found gone or
// otherwise than the store can have left them, the completion makes them again whole in place of
// its writes into them (PLAT::JournalRemade), as renewCounts does, and the store's other files are
// checked and written as ever. So a lost count file never holds a stopped store, nor the stores
// after it, back.
const bool COUNTS_REMADE = PLAT::remadeByCompletion(JOURNAL_FILE, {isCounts, renewedCounts});

// Completes the pending store read as PENDING; the lines that tell it (the store completed, then
// the store counts made again with it, told as renewCounts tells them).
std::vector<std::string> completed(const std::string& dir, PLAT::Journal& j, const PLAT::Journal::Read& pending) {
    std::vector<std::string> told;
    for (const std::string& file : pending.remade) {
        Counts c = countsOf(dir, j, j.lastSizes());
        if (!PLAT::fileExists(dir + file)) c.state = Counts::LOST;
        else if (c.state != Counts::CUT) c.state = Counts::CHANGED;
        c.file = file;
        told.push_back(renewedLine(c));
    }
    if (!j.complete(pending)) told.clear();
    told.insert(told.begin(), completedLine(pending));
    return told;
}

// The damaged journal moved aside; the name it now has is kept in JOURNAL_HELD, so that the
// stores wait for the checker until it finds their files sound.
std::string setAside(const std::string& dir, PLAT::Journal& j) {
    const std::string kept = j.setAside();
    PLAT::writeWholeAtomic(dir + JOURNAL_HELD, kept + "\r\n");
    return kept;
}

std::string damagedLine(const std::string& kept) { return JNOTICES::SETASIDE(JOURNAL_FILE, kept); }

// The checker's verdict on the store files: empty when sound, else the file it blames.
std::string blamedByChecker(const std::string& dir) {
    const Report rep = check(dir);
    if (rep.errors.empty()) return "";
    return rep.file.empty() ? std::string(JOURNAL_FILE) : rep.file;
}

// After a damaged journal: the checker's verdict on the store files. Sound: the stores go on (the
// mark is removed); else the file it blames.
std::string heldBack(const std::string& dir) {
    if (!PLAT::fileExists(dir + JOURNAL_HELD)) return "";
    const std::string blamed = blamedByChecker(dir);
    if (blamed.empty()) PLAT::removeFile(dir + JOURNAL_HELD);
    return blamed;
}

}  // namespace

std::string what(const std::string& doc, bool deletion) { return deletion ? DELETION_MARK + doc : doc; }

Ready prepare(const std::string& dir, const char* notDone) {
    Ready r;
    checked() = Checked{};
    PLAT::Journal j = journalOf(dir);
    const PLAT::Journal::Read pending = j.read();
    if (pending.state == PLAT::Journal::State::PENDING) {
        const std::string missing = missingFile(dir, pending.ops);
        if (!missing.empty()) {
            r.refusal = gr("ΑΡΧΕΙΟ ") + missing + gr(" ΔΕΝ ΥΠΑΡΧΕΙ - ") + gr(notDone);
            return r;
        }
        for (std::string& line : completed(dir, j, pending)) r.notices.push_back(std::move(line));
    } else if (pending.state == PLAT::Journal::State::DAMAGED) {
        r.notices.push_back(damagedLine(setAside(dir, j)));
    }
    // A journal set aside (above, or at an earlier choice whose stores waited for the checker).
    const bool setAsideBefore = PLAT::fileExists(dir + JOURNAL_HELD);
    std::string blamed = heldBack(dir);
    // The count file lost, the store files are checked against each other by the checker before
    // the first store; sound, a new count file is written and the stores go on.
    if (blamed.empty() && j.countLost()) {
        blamed = blamedByChecker(dir);
        if (blamed.empty()) j.renewCount();
    }
    if (!blamed.empty()) {
        r.refusal = gr("ΤΟ ΑΡΧΕΙΟ ") + blamed + gr(" ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ") + gr(notDone);
        return r;
    }
    const std::map<std::string, int64_t> sizes = j.lastSizes();
    // A store file only grows but through the journal: one found shorter than the last store left
    // it was cut, and a store would write past its end over what was there. One put back from an
    // older copy, of any size: the bytes the last stores wrote are no more there, the entries and
    // records stored since are lost, and a store would write beside them as if they had never been
    // (a second declaration of a number).
    const FilesState state = filesState(dir);
    if (!state.cut.empty()) {
        const FilesState::Cut& c = state.cut.front();
        r.refusal = c.now < 0 ? gr("ΑΡΧΕΙΟ ") + c.file + gr(" ΔΕΝ ΥΠΑΡΧΕΙ - ") + gr(notDone)
                              : gr("ΤΟ ΑΡΧΕΙΟ ") + c.file + gr(" ΕΧΕΙ ΚΟΠΕΙ - ") + gr(notDone);
        return r;
    }
    if (const FilesState::Damage* d = state.refusingDamage()) {
        r.refusal = damageRefusal(*d, notDone);
        return r;
    }
    if (state.older) {
        r.refusal = JNOTICES::OLDERREFUSAL(state.older.file, notDone);
        return r;
    }
    Checked sound{folderKey(dir), {}};
    for (const auto& [file, size] : sizes)
        if (isStoreFile(file)) sound.files.push_back(upper(file));
    // The store counts hold nothing but counters: found otherwise than the last store left them,
    // they are made again on the safe side, and the update goes on. (Not before a refusal: a
    // refused update writes nothing; the company choice makes them again all the same.)
    if (std::string renewed = renewCounts(dir, j, sizes, setAsideBefore); !renewed.empty())
        r.notices.push_back(std::move(renewed));
    checked() = std::move(sound);
    return r;
}

bool sizeChecked(const std::string& dir, const std::string& file) {
    const Checked& c = checked();
    if (c.dir != folderKey(dir)) return false;
    const std::string f = upper(file);
    for (const std::string& x : c.files)
        if (x == f) return true;
    return false;
}

bool grouped() { return group != nullptr; }

uint64_t groupSerial() { return group && group->capture ? group->serial : 0; }

const std::string& groupRefusal() {
    static const std::string none;
    return group ? group->refusal : none;
}

void refuseGroup(const std::string& msg) {
    if (group && group->refusal.empty()) group->refusal = msg;
}

void commit(const std::string& dir, const std::vector<PLAT::JournalOp>& ops, const std::string& what) {
    if (!ops.empty()) journalOf(dir).commit(ops, what);
}

}  // namespace JOURNAL

std::string declDoc(const std::string& number) {
    std::string n = number;
    n.erase(0, n.find_first_not_of(' '));
    n.erase(n.find_last_not_of(' ') + 1);
    return PLAT::gr("ΔΙΑΣΑΦΗΣΗ ") + n;
}

std::string itemDoc(const std::string& key) {
    std::string k = key;
    k.erase(k.find_last_not_of(' ') + 1);
    // The key is the declaration's number, then the sheet and the item, two digits each.
    if (k.size() > 4) k = k.substr(0, k.size() - 4) + "/" + k.substr(k.size() - 4, 2) + "/" + k.substr(k.size() - 2);
    return PLAT::gr("ΕΙΔΟΣ ") + k;
}

Group::Group(const std::string& d, const std::string& doc, bool deletion)
    : dir(d), whatText(JOURNAL::what(doc, deletion)) {
    if (JOURNAL::group) PLAT::fatal("store", dir, "a group of updates is open already");
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    auto* g = new JOURNAL::GroupState;
    g->serial = ++JOURNAL::groupsOpened;
    JOURNAL::Ready r = JOURNAL::prepare(dir, deletion ? "ΔΕΝ ΔΙΑΓΡΑΦΗΚΕ" : "ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ");
    notices = std::move(r.notices);
    g->refusal = r.refusal;
    if (g->refusal.empty()) g->capture = std::make_unique<PLAT::Capture>(dir);
    JOURNAL::group = g;
}

bool Group::holds() const { return JOURNAL::group && JOURNAL::group->capture; }

Group::~Group() {
    delete JOURNAL::group;
    JOURNAL::group = nullptr;
}

Result Group::end() {
    Result res;
    if (ended || !JOURNAL::group) return res;
    ended = true;
    JOURNAL::GroupState* g = JOURNAL::group;
    res.notices = notices;
    if (!g->refusal.empty()) {
        res.refusal = g->refusal;
    } else {
        std::vector<PLAT::JournalOp> ops = g->capture->take();
        g->capture.reset();
        // The group is closed before its one store is made: the journal writes its own file.
        delete g;
        JOURNAL::group = nullptr;
        JOURNAL::commit(dir, ops, whatText);
        res.stored = true;
        return res;
    }
    delete g;
    JOURNAL::group = nullptr;
    return res;
}

Result joined(const Result& last, const Result& group) {
    Result r = last;
    r.notices = group.notices;
    if (!group.refusal.empty()) {
        r.stored = false;
        r.pos = 0;
        r.refusal = group.refusal;
    } else {
        r.notices.insert(r.notices.end(), last.notices.begin(), last.notices.end());
    }
    return r;
}

std::vector<std::string> recover(const std::string& dirIn) {
    std::string dir = dirIn;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    std::vector<std::string> lines;
    PLAT::Journal j = JOURNAL::journalOf(dir);
    const PLAT::Journal::Read pending = j.read();
    if (pending.state == PLAT::Journal::State::PENDING) {
        const std::string missing = JOURNAL::missingFile(dir, pending.ops);
        if (missing.empty()) {
            for (std::string& line : JOURNAL::completed(dir, j, pending)) lines.push_back(std::move(line));
        } else {
            lines.push_back(JNOTICES::WAITING(JOURNAL::docOf(pending.what), JOURNAL::deletionOf(pending.what), missing));
        }
    } else if (pending.state == PLAT::Journal::State::DAMAGED) {
        lines.push_back(JOURNAL::damagedLine(JOURNAL::setAside(dir, j)));
    }
    if (const PLAT::Journal::CountState cs = j.countState();
        cs == PLAT::Journal::CountState::MISSING || cs == PLAT::Journal::CountState::DAMAGED) {
        const std::string count = j.countFile();
        lines.push_back(JNOTICES::COUNTLOST(count.substr(count.find_last_of("\\/") + 1),
                                            cs == PLAT::Journal::CountState::MISSING));
    }
    const bool setAsideBefore = PLAT::fileExists(dir + JOURNAL_HELD);
    const std::string blamed = JOURNAL::heldBack(dir);
    if (!blamed.empty()) lines.push_back(JNOTICES::HELDBACK(blamed, false, "ΔΙΑΣΑΦΗΣΕΩΝ"));
    // Nothing more while a stopped store still waits (told above).
    if (j.read().state != PLAT::Journal::State::CLEAR) return lines;
    // The store counts lost, cut or put back: made again now, told once.
    if (blamed.empty())
        if (std::string renewed = JOURNAL::renewCounts(dir, j, j.lastSizes(), setAsideBefore); !renewed.empty())
            lines.push_back(std::move(renewed));
    // A store file cut shorter than the last store left it, or gone, and one put back from an older
    // copy: told here, before anything is stored over it, in the words of the other kinds' stores;
    // every store of the declarations and their items refuses it (prepare) until the files agree
    // again.
    constexpr const char* KIND = "ΔΙΑΣΑΦΗΣΕΩΝ";
    const FilesState state = filesState(dir);
    for (const FilesState::Cut& c : state.cut) lines.push_back(JNOTICES::CUT(c.file, c.now, c.left));
    // A damaged file the checker already blamed above is not told twice.
    bool damageTold = false;
    for (const FilesState::Damage& d : state.damaged)
        if (JOURNAL::upper(d.file) != JOURNAL::upper(blamed)) {
            lines.push_back(damageLine(d));
            damageTold = damageTold || d.all;
        }
    if (const PLAT::JournalRestored& old = state.older;
        old && std::none_of(state.cut.begin(), state.cut.end(), [&](const FilesState::Cut& c) {
            return JOURNAL::upper(c.file) == JOURNAL::upper(old.file);
        }))
        lines.push_back(JNOTICES::OLDER(old.file, KIND).front());
    // What stops, in the words of a file put back.
    if (!state.cut.empty() || state.older || damageTold) lines.push_back(JNOTICES::OLDER("", KIND).back());
    return lines;
}

FilesState filesState(const std::string& dirIn) {
    std::string dir = dirIn;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    FilesState out;
    const PLAT::Journal j = JOURNAL::journalOf(dir);
    const std::map<std::string, int64_t> sizes = j.lastSizes();
    for (const auto& [file, size] : sizes) {
        if (!JOURNAL::isStoreFile(file)) continue;
        const int64_t now = PLAT::fileSize(dir + file);
        if (now < size) out.cut.push_back({file, now < 0 ? -1 : now, size});
    }
    out.damaged = damagedFiles(dir, out.cut);
    out.older = JOURNAL::restoredFile(j);
    const JOURNAL::Counts c = JOURNAL::countsOf(dir, j, sizes);
    out.countsFile = c.file;
    out.counts = c.state == JOURNAL::Counts::LOST  ? FilesState::Counts::LOST
                 : c.state == JOURNAL::Counts::CUT ? FilesState::Counts::CUT
                 : c.state == JOURNAL::Counts::CHANGED ? FilesState::Counts::CHANGED
                                                       : FilesState::Counts::SOUND;
    return out;
}

// The declarations' completion, for the company choice and the stores that settle the journals
// first.
const bool JOURNALKIND = JOURNALS::REGISTER(recover);

}  // namespace STORE
