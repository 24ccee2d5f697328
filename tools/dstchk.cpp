// dstchk: checks the stores of a company folder, read only.
//
//   dstchk [--strict] [--expect FILE] [--quiet] FOLDER
//
// Declarations and continuation sheets: verifies the number indexes ("DISI.DAT", "BISI.DAT": key
// order, links, blocks, freed slots in "DISN.DAT"/"BISN.DAT"), every declaration's and sheet item's
// area chain and fields, that no two declarations and no free area of "DISD.DAT" share a byte of
// "DISM.DAT", that no two entries name one position, that "DISM.DAT" and "BISM.DAT" hold every byte
// their entries and free areas name (a shorter one was cut, and the next store would append over
// it), that a declaration's box 1 and an item's box 10 hold the number they are indexed under, and
// the day and customer chains ("DISH.DAT", "DIPE.DAT"). --strict makes a declaration missing from
// its day or customer chain an error (a store stopped midway leaves that). --expect compares the
// stored data with lines "D <number>\t<hex>" / "B <key>\t<hex>" ("-" for not stored).
//
// Invoices, credit notes and receipts: the free-record stacks, every number index of every series
// ("TI.DAT", "TI_<suffix>.DAT", "SI...", "AI.DAT") against the records ("TM.DAT", "SM.DAT", "AM.DAT":
// each entry names a record that holds its number, none free, none named twice), the day and
// customer chains ("TH", "TPE", "SH", "SPE", "AH", "APE": links inside the node area, no cycles,
// every document on its day's and its customer's chain once, none other); and every customer's
// totals in "MF.DAT" against the postings of its documents (the debit total against its invoices
// minus credit notes, the credit total against its receipts), each document's posting worked out
// as its store did, from the folder's item headings ("PARTIM1") and euro rate ("NOM.DAT", or
// --euro RATE): a heading or a rate changed since a document was stored shows as a difference.
// Each fault is an error that names its file, as is a customer record of "MF.DAT" or "XMF.DAT"
// whose texts are longer than their fields or hold control characters.
//
// The journals: "DJOURNAL.DAT" of the declarations and sheets, "TJOURNAL.DAT" of the invoices and
// credit notes, "AJOURNAL.DAT" of the receipts. One that fails its check is an error (it is never
// applied); one pending is a warning (a stopped store waits for its completion at the next company
// choice or store of its kind), as is a ".CHK" mark (the stores of its kind wait for the checker
// after a damaged journal) and a count file (".SEQ") lost (the files are checked against each other
// and it is written again).
//
// The verdict on the files is the program's, reached through the routines the company choice and
// the stores use: a file whose state makes the program refuse stores (a store file shorter than the
// last store of any kind that writes it left it, or gone, or put back from an older copy; a file of
// the declarations', the items' or a customer set's files in use gone, or of a size or with heads
// that no store leaves, whatever the journals keep) is an error naming it, as is a file the company choice opens first and ends without (missing, in a
// folder a company choice opened or the installation laid out); a file
// the program makes again whole with nothing lost (the declarations' store counts "DISG.DAT") is a
// warning. The customers' files of a set that disagree with each other, as the company choice tells
// them, are an error where the customers' stores refuse them (a record file shorter than its count,
// an index of another size), else a warning (a record more than counted).
//
// A chain file that is full (65536 nodes: "ΛΙΣΤΑ ΠΑΡΑΣΤΑΤΙΚΩΝ ΓΕΜΑΤΗ" or "ΤΟ ΑΡΧΕΙΟ ... ΕΙΝΑΙ ΓΕΜΑΤΟ" at
// a store) takes no further document whose chain already holds one: such a document is stored and
// found by number, only left off that list. It is no damage: one note line per full file counts
// them, and they leave the exit code alone.
//
// A store stopped midway (a journal pending) is judged as its completion will leave the files: the
// company folder's files are copied into a folder of the checker's own in the temporary folder
// ($TMPDIR, else /tmp; the declarations' side files are left out but for those the journals name:
// neither the completions nor the checks read them), the pending journals are completed there as
// the next company choice completes them, and the copy is checked; one warning per journal tells
// it. So the verdict beside a stopped store is the verdict after its completion, and the company
// folder itself is never written. The copy is removed on every way out: the end of the run, a
// fatal error, and a stop by SIGTERM, SIGHUP, SIGINT or SIGQUIT (the checker then ends as the
// signal ends a program); only SIGKILL or a power cut leaves it, and the next run removes every such
// copy at its start (only those of the checker, by their name and marker, none a running checker
// keeps).
//
// Run it while no workstation stores (or holding the locks "FDIA", "FBIS", "FTIM" and "FAPO").
// Exit code: 0 sound, 1 errors found, 2 usage or an input/output error, 3 no temporary copy could
// be made (no room in the temporary folder, a file of the company that cannot be read).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/umas.h"
#include "config/params.h"
#include "customers/arp0.h"
#include "declarations/store.h"
#include "documents/ekextra.h"
#include "invoicing/apod0.h"
#include "invoicing/docfiles.h"
#include "invoicing/tim.h"
#include "platform/codec.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "platform/tempfolder.h"
#include "upgrades/rebuilds.h"

namespace {

// The exit code when no temporary copy could be made.
constexpr int NO_COPY = 3;
// The name the copies' folders begin with.
constexpr const char* COPY_PREFIX = "dstchk";

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The nodes of a chain file of NODE bytes a node (0 when missing).
int64_t nodesOf(const std::string& dir, const std::string& file, int node) {
    return PLAT::fileSize(dir + "/" + file) / node;
}

// Documents left off full chain files, per file.
struct OffLists {
    std::string dir;
    std::map<std::string, int64_t> count;
    // "declaration K: not in its day chain" (or customer chain) of a full "DISH.DAT" ("DIPE.DAT").
    bool declaration(const std::string& p) {
        const bool day = p.find(": not in its day chain") != std::string::npos;
        if (!day && p.find(": not in its customer chain") == std::string::npos) return false;
        const std::string file = day ? "DISH.DAT" : "DIPE.DAT";
        if (nodesOf(dir, file, 6) < 65536) return false;
        ++count[file];
        return true;
    }
};

// The files of a company folder a copy needs for the completion of its pending journals and for
// the checks: all but the declarations' side files ("2001.T44", "2001.O1", ...), which neither
// reads; those the journals name still go (the ops of a pending store, a file whose size or marks a
// journal keeps). A company of some years holds tens of thousands of side files.
std::vector<std::string> filesToCopy(const std::string& dir, const std::vector<PLAT::Journal>& journals) {
    std::set<std::string> named;
    auto name = [&](const std::string& f) { named.insert(upper(f)); };
    for (const PLAT::Journal& j : journals) {
        const PLAT::Journal::Read r = j.read();
        for (const PLAT::JournalOp& op : r.ops) {
            name(op.file);
            if (op.kind == PLAT::JournalOp::RENAME) name(op.bytes);
        }
        for (const auto& [file, size] : j.lastSizes()) name(file);
        for (const PLAT::JournalMark& m : j.lastMarks()) name(m.file);
    }
    std::vector<std::string> out;
    for (std::string& f : PLAT::findFiles(dir + "/*")) {
        const size_t dot = f.find('.');
        const bool side = dot != std::string::npos && dot > 0 && f[0] >= '0' && f[0] <= '9' &&
                          EKEXTRA::ISSIDEEXT(f.substr(dot));
        if (!side || named.count(upper(f))) out.push_back(std::move(f));
    }
    return out;
}

// The company folder as its pending journals' completions will leave it: a copy in a temporary
// folder of the program's own (removed with the object, and on every other way out: a fatal error,
// a stop by a signal) where the stopped stores are completed, or the folder itself when no journal
// is pending. The warnings name each pending journal.
class Judged {
public:
    explicit Judged(const std::string& dir) : dir_(dir) {
        struct Kind {
            const char* journal;
            unsigned bit;
        };
        static constexpr Kind kinds[] = {{TIM::TJOURNAL, 1}, {APOD0::AJOURNAL, 2}, {STORE::JOURNAL_FILE, 4}};
        unsigned pending = 0;
        std::vector<PLAT::Journal> journals;
        for (const Kind& k : kinds) {
            journals.emplace_back(dir + "/" + k.journal);
            if (journals.back().read().state == PLAT::Journal::State::PENDING) {
                pending |= k.bit;
                warnings.push_back(std::string(k.journal) +
                                   ": a stopped store waits for its completion; the files are judged as it will leave them");
            }
        }
        if (!pending) return;
        tmp_ = std::make_unique<PLAT::TempFolder>(COPY_PREFIX);
        if (!tmp_->made()) noCopy(dir, tmp_->error());
        for (const std::string& f : filesToCopy(dir, journals))
            if (!tmp_->copyIn(dir + "/" + f, f)) noCopy(dir, tmp_->error());
        dir_ = tmp_->path();
        // The completions in their order, as the company choice runs them, on the copy.
        UMAS::PATH = dir_ + "/";
        if (pending & 1) (void)TIM::RECOVER();
        if (pending & 2) (void)APOD0::RECOVER();
        if (pending & 4) (void)STORE::recover(UMAS::PATH);
        UMAS::releaseAllLocks();
    }
    Judged(const Judged&) = delete;
    Judged& operator=(const Judged&) = delete;
    const std::string& dir() const { return dir_; }
    std::vector<std::string> warnings;

private:
    std::string dir_;
    std::unique_ptr<PLAT::TempFolder> tmp_;

    [[noreturn]] static void noCopy(const std::string& dir, const std::string& why) {
        PLAT::die("dstchk: no temporary copy of " + dir + ": " + why, NO_COPY);
    }
};

}  // namespace

// The checks of the company folder DIR, as judged (see Judged); the exit code.
int judge(std::string dir, const STORE::CheckOptions& o, bool quiet, double euro) {
    const Judged judged(dir);
    dir = judged.dir();
    STORE::Report r = STORE::check(dir, o);
    r.warnings.insert(r.warnings.begin(), judged.warnings.begin(), judged.warnings.end());
    OffLists off{dir, {}};
    std::erase_if(r.errors, [&](const std::string& e) { return off.declaration(e); });
    std::erase_if(r.warnings, [&](const std::string& w) { return off.declaration(w); });
    for (const auto& e : r.errors) std::printf("ERROR: %s\n", e.c_str());
    if (!quiet)
        for (const auto& w : r.warnings) std::printf("warning: %s\n", w.c_str());

    UMAS::PATH = dir + (dir.back() == '/' ? "" : "/");
    if (euro >= 0)
        UMAS::EURO = euro;
    else
        REBUILDS::READEURO();
    // The item headings, which tell the lines that bear VAT, as the company choice loads them.
    if (auto img = PLAT::readWhole(PARAMS::PARFILE("PARTIM1"))) {
        std::vector<uint8_t> buf(PARAMS::PARTIM1_SIZE, 0);
        std::copy_n(img->begin(), std::min(img->size(), buf.size()), buf.begin());
        PARAMS::decodePARTIM1(buf.data(), PARAMS::PARTIM1);
    }
    const TIM::JOURNALCHECK jc = TIM::CHECKJOURNALS();
    for (const auto& e : jc.ERRORS) std::printf("ERROR: %s\n", e.c_str());
    if (!quiet)
        for (const auto& w : jc.WARNINGS) std::printf("warning: %s\n", w.c_str());
    const TIM::CHECKED d = TIM::CHECKSTORES();
    for (const TIM::FINDING& f : d.FINDINGS) {
        if (f.WHAT == TIM::FINDING::KIND::DAMAGE)
            std::printf("ERROR: %s: %s\n", f.FILE.c_str(), f.TEXT.c_str());
        else
            off.count[f.FILE] += f.COUNT;
    }
    // No cancellation number on two documents, none above the last one kept.
    const std::vector<std::string> cancellations = TIM::CHECKCANCELLATIONS();
    for (const auto& e : cancellations) std::printf("ERROR: %s\n", e.c_str());
    // A signature or a cancellation that went out (or was about to) from a workstation stopped
    // before its store, as it recorded it first; and the numbers taken that no document holds.
    const std::vector<std::string> intents = TIM::CHECKINTENTS();
    for (const auto& e : intents) std::printf("ERROR: %s\n", e.c_str());
    for (const auto& e : TIM::GIVENUPINTENTS()) std::printf("note: %s\n", e.c_str());
    if (const std::vector<int32_t> gaps = TIM::CANCELLATIONGAPS(); !gaps.empty()) {
        std::string list;
        for (size_t i = 0; i < gaps.size() && i < 20; ++i) list += (i ? ", " : "") + std::to_string(gaps[i]);
        if (gaps.size() > 20) list += ", ...";
        std::printf("note: %s: %zu cancellation numbers taken are on no document (gaps): %s\n", TIM::AKARFILE,
                    gaps.size(), list.c_str());
    }
    for (const auto& [file, n] : off.count)
        std::printf("note: %s is full: %s left off its lists (stored and found by number): %lld\n", file.c_str(),
                    file.rfind("DI", 0) == 0 ? "declarations" : "documents", (long long)n);
    // The customer records with a text longer than its field or holding control characters, of the
    // domestic and the foreign set (the company choice reads none; the readers pass them over).
    int damagedCustomers = 0;
    for (int MN : {0, 1}) {
        const std::optional<std::string> img = PLAT::readWhole(ARP0::fileName(MN, "MF"));
        if (!img) continue;
        long long count = 0, first = -1;
        for (size_t at = 0; at + ARP0::RR0::SIZE <= img->size(); at += ARP0::RR0::SIZE)
            if (ARP0::RR0::damaged(reinterpret_cast<const uint8_t*>(img->data()) + at)) {
                if (first < 0) first = (long long)(at / ARP0::RR0::SIZE);
                ++count;
            }
        if (count == 0) continue;
        ++damagedCustomers;
        std::printf("ERROR: %sMF.DAT: %lld damaged customer records, the first %lld\n", MN == 1 ? "X" : "", count, first);
    }

    // The customers' files of each set against each other, as the company choice and the customers'
    // stores find them: a disagreement that refuses the stores is an error, one told only a warning.
    int disagreements = 0;
    for (int MN : {0, 1})
        for (const ARP0::Disagreement& x : ARP0::CHECKFILES(MN)) {
            if (x.blocksStore) ++disagreements;
            if (x.blocksStore || !quiet)
                std::printf("%s: %s\n", x.blocksStore ? "ERROR" : "warning", PLAT::cp737ToUtf8(x.line).c_str());
        }

    // The stacks of freed records and the counts of records made of the documents' kinds in use, which
    // every store of the kind refuses to go without (DOCFILES::COUNTFAULT), as the company choice.
    int counts = 0;
    {
        std::set<std::string> named;
        for (DOCFILES::KIND k : {DOCFILES::KIND::INVOICES, DOCFILES::KIND::CREDITS, DOCFILES::KIND::RECEIPTS}) {
            if (const JOURNALS::FILEFAULT f = DOCFILES::COUNTFAULT(k); f && named.insert(f.FILE).second) {
                ++counts;
                std::printf("ERROR: %s: %s: the stores refuse it\n", f.FILE.c_str(), f.MISSING ? "missing" : "damaged");
            }
            // The record file or a number index gone beside the kind's other files, as the company
            // choice tells it.
            for (const std::string& f : DOCFILES::GONE(k))
                if (named.insert(f).second) {
                    ++counts;
                    std::printf("ERROR: %s: missing: the stores refuse it\n", f.c_str());
                }
        }
    }

    // The files the company choice opens first, whatever their layout: one missing ends it. Looked
    // for in a company's folder (not in one of a kind's stores alone). The stores' files are not
    // among them: one gone is told by the company choice and refused by its stores (above).
    int ends = 0;
    if (REBUILDS::OPENEDBEFORE())
        for (const std::string& f : REBUILDS::OPENEDALWAYS())
            if (!PLAT::fileExists(UMAS::PATH + f)) {
                ++ends;
                std::printf("ERROR: %s: missing: the company choice ends at it\n", f.c_str());
            }

    const bool sound = r.errors.empty() && jc.ERRORS.empty() && d.PROBLEMS.empty() && damagedCustomers == 0 && disagreements == 0 &&
                       counts == 0 && ends == 0 && cancellations.empty() && intents.empty();
    std::printf("%zu declarations, %zu sheet items, %zu free areas, %lld invoices, credit notes and receipts: %s\n",
                r.declarations, r.sheets, r.freeAreas, (long long)d.DOCUMENTS, sound ? "sound" : "DAMAGED");
    return sound ? 0 : 1;
}

int main(int argc, char** argv) {
    PLAT::keepFreedMemory();
    STORE::CheckOptions o;
    bool quiet = false;
    std::string dir;
    double euro = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--strict"))
            o.strict = true;
        else if (!std::strcmp(argv[i], "--quiet"))
            quiet = true;
        else if (!std::strcmp(argv[i], "--expect") && i + 1 < argc)
            o.expectFile = argv[++i];
        else if (!std::strcmp(argv[i], "--euro") && i + 1 < argc)
            euro = std::atof(argv[++i]);
        else if (argv[i][0] != '-' && dir.empty())
            dir = argv[i];
        else
            dir.clear(), i = argc;
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: dstchk [--strict] [--expect FILE] [--quiet] [--euro RATE] FOLDER\n");
        return 2;
    }
    // An exception is told and ends the run as a fatal error does, the temporary copy removed on
    // the way (unwound, never left to an abort).
    try {
        // The copies that earlier runs killed in their middle left behind.
        PLAT::TempFolder::removeLeftovers(COPY_PREFIX);
        return judge(dir, o, quiet, euro);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dstchk: %s\n", e.what());
        return 2;
    }
}
