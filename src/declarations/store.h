// STORE: the on-disk formats of the declaration store ("DISM", "DISD", "DISI", "DISN", "DISH",
// "DIPE" + ".DAT") and of the continuation-sheet store ("BISM", "BISD", "BISI", "BISN" + ".DAT"),
// and the operations on them that work on packed data. The form-facing operations (EK0.CHO,
// EK0.KATD, BOD.DELD, EKDO.KATB, ...) in store_form.h and the list reader DIAS.RUFD are built on
// this library; printing, submission, invoicing and the upgrades read the stores through it, and
// the store checker (tools/dstchk.cpp) verifies a company folder with it.
//
// Every read is checked before it is followed: a damaged file gives a Damaged result or a refused
// store with a message, never a crash or a read past the file. Every update is planned whole in
// memory first and refused before anything is written when it cannot complete; the writes are then
// made all or nothing through the stores' journal (see "All or nothing" below), in an order that
// never leaves a link to an unwritten record (the record first, the link after it; an index or
// chain entry is removed before the areas it names are freed).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/journal.h"

namespace STORE {

// ---- Constants ---------------------------------------------------------------------------------
constexpr int32_t NONE = 40000000;        // "no declaration" in chains and index entries
constexpr int64_t POS_LIMIT = 40000000;   // every area lies below this position
constexpr int DAY_HEADS = 22320;          // "DISH.DAT" heads: the days of 1990 to 2049
constexpr int CUST_HEADS = 10000;         // "DIPE.DAT" heads: customer records 0 to 9999
constexpr uint16_t NO_CUSTOMER = 65000;
constexpr int FREED_PER_PARTITION = 500;  // words per first digit in "DISN.DAT"/"BISN.DAT"
constexpr int FREED_KEPT = 49;
constexpr int MAIN_BOXES = 289;
constexpr int SHEET_BOXES = 165;
constexpr int LIST_BOXES = 286;           // the boxes the list reader decodes

// The two stores share their scheme; these are their differences.
struct Layout {
    const char* M;       // record file "DISM.DAT" / "BISM.DAT"
    const char* D;       // free-area file
    const char* I;       // index
    const char* N;       // freed index slots
    int recSize;         // index record: 17 / 21
    int keyLen;          // 10 / 14
    int stride;          // partition stride: 7201 / 7001
    int block;           // block size of an unlent partition: 7200 / 7000
    int lendKeep;        // SY the lender keeps: 3599 / 3499
    int lendHalf;        // SY of the lent half: 3600 / 3500
    int lendMaxUsed;     // the lender has used at most this many slots: 3598 / 3498
};
extern const Layout DECL, SHEET;

// ---- Records -----------------------------------------------------------------------------------
// "DISH.DAT"/"DIPE.DAT" node RR1, 6 bytes: HR LONGINT position, NR WORD next node.
struct RR1 {
    static constexpr size_t SIZE = 6;
    int32_t HR = NONE;
    uint16_t NR = 0;
    static RR1 decode(const uint8_t* p);
    void encode(uint8_t* p) const;
};
// Index head RR2/RB2: SY, US, FA WORDs, TI string[keyLen] (not used).
struct Head {
    uint16_t SY = 0, US = 0, FA = 0;
    std::string TI;
};
// Index entry RR3/RB3: RE LONGINT, AL WORD, KL string[keyLen]. FA and AL lie at offset 4.
struct Entry {
    int32_t RE = 0;
    uint16_t AL = 0;
    std::string KL;
};
Head decodeHead(const Layout& L, const uint8_t* p);
void encodeHead(const Layout& L, const Head& h, uint8_t* p);
Entry decodeEntry(const Layout& L, const uint8_t* p);
void encodeEntry(const Layout& L, const Entry& e, uint8_t* p);
// "DISD.DAT" record RD0, 6 bytes: RP LONGINT, SZ WORD.
struct RD0 {
    static constexpr size_t SIZE = 6;
    int32_t RP = 0;
    uint16_t SZ = 0;
    static RD0 decode(const uint8_t* p);
    void encode(uint8_t* p) const;
};

// ---- Keys and dates ----------------------------------------------------------------------------
// Value of a key character: 0 for a blank, else its code minus 48 (as a byte).
inline uint8_t INS(char C) { return C == ' ' ? 0 : uint8_t(uint8_t(C) - 48); }
// The key padded with blanks (or cut) to n characters.
std::string padKey(const std::string& key, int n);
// The partition (1..9) of a key, 0 when its first character is not "1".."9".
int partitionOf(const std::string& key);
// Key order: <0, 0, >0 comparing the key values position by position (blank = 0).
int compareKeys(const std::string& a, const std::string& b, int n);
// The number a box or a key holds, as a stored record is matched with its key: blanks dropped,
// then leading zeros ("  0500" and "500" hold 500).
std::string numberText(const std::string& s);
// Whether a sheet item whose box 10 holds box10 (the number of its declaration) may be stored
// under key: the key begins with that number and has at most `rest` characters after it (sheet
// and item); an empty box 10, or one that is no number, tells nothing.
bool itemOf(const std::string& box10, const std::string& key, int rest);
// The day number under which a date ddmmyy is chained: six digits, day 01..31, month 01..12,
// years 1990 to 2049. The one test for insertion and removal alike; nullopt when it does not count.
std::optional<int32_t> dayKey(const std::string& HM);

// ---- Fields ------------------------------------------------------------------------------------
// Appends one field: trailing blanks dropped, number form when allowed and the text is 1..9 digits
// without a leading zero, text form otherwise (texts are cut to 99 characters).
void putField(std::string& data, const std::string& text, bool numberAllowed);
// Reads the fields of a data string. After a damaged field (a length past the end, a first byte
// above 104) bad() is true and every further field is empty.
class FieldReader {
public:
    FieldReader(const std::string& d, size_t start = 0) : data(d), i(start) {}
    std::string next();
    bool skip();                       // passes over one field; false when it is damaged
    bool raw(uint8_t* out, size_t n);  // n raw bytes
    bool bad() const { return damaged; }
    size_t pos() const { return i; }

private:
    const std::string& data;
    size_t i;
    bool damaged = false;
};

// ---- Area chains -------------------------------------------------------------------------------
// Random access to the bytes of a record file (the store's own reader, a list's open file, a fuzz
// buffer). read returns false when the range is not wholly inside the file.
struct Source {
    int64_t size = 0;
    std::function<bool(int64_t off, void* buf, size_t n)> read;
};
Source fileSource(const std::string& path);  // reads the whole file; empty source when missing

struct Area {
    int32_t pos = 0;
    uint16_t SIZ = 0, REM = 0;
};
struct Chain {
    bool ok = false;
    std::string data;
    std::vector<Area> areas;
    std::string error;  // why the chain is damaged
};
// The data of the record at pos. Every area is checked against the file: its position, its header,
// its bytes within the file; a chain that carries more data than its first area announces, or that
// never ends, is damaged. sheet: the last area's data may run to the end of the file (a sheet's
// REM counts 4 bytes it does not occupy).
Chain readChain(const Source& src, int32_t pos, bool sheet);

// ---- Index and chains, read only ---------------------------------------------------------------
struct Found {
    bool found = false;
    int32_t pos = 0;
    int32_t slot = 0;       // record of the entry found
    std::string lastKey;    // the last key read (BOD.OO / BOD.OOB)
    bool damaged = false;   // the list was broken off at a bad link
};
// Finds key in the index at dir (a folder ending in "/" or "\", or empty for the working folder).
Found find(const std::string& dir, const Layout& L, const std::string& key);

// The continuation-sheet items stored under a declaration number (as the sheet keys begin: box 1
// formatted without blanks): every live entry of its partition whose key is the number followed by
// four digits (sheet and item), in list order. damaged when the list broke off at a bad link.
struct Items {
    std::vector<std::pair<std::string, int32_t>> items;  // key (14 characters), position
    bool damaged = false;
};
Items itemsOf(const std::string& dir, const std::string& number);

// The positions of a chain of "DISH.DAT" or "DIPE.DAT" from head k, in chain order (empty records
// skipped). damaged when a link points outside the file or the chain loops (links into the heads
// are not looked at).
struct ChainWalk {
    std::vector<int32_t> positions;
    bool damaged = false;
};
ChainWalk walkChain(const Source& src, int32_t head);
// The walk itself: calls row with the HR of every node of the chain from head on, in chain order,
// until it returns false. False (damaged) when a link leaves the file, leads into the heads
// (records below `heads` other than the head: another key's chain) or comes back to a node walked
// already; each node is met once.
bool walkNodes(const Source& src, int64_t heads, int32_t head, const std::function<bool(int32_t)>& row);

// ---- Updates -----------------------------------------------------------------------------------
// A stored version to remove (replacement or deletion).
struct Old {
    int32_t pos = 0;
    std::string key;      // BOD.OO / BOD.OOB: a key of the entry's partition
    std::string date;     // BOD.BHM (declarations)
    uint16_t cust = NO_CUSTOMER;  // BOD.BPR (declarations)
    // The stored version could not be read (a damaged declaration), so its date and customer are
    // not known: its entries are looked for by position in every day and customer chain, and its
    // areas are not freed.
    bool unread = false;
    // Removed so that another declaration takes its number (a renumbering or a template copy onto
    // it, "ΑΝΤΙΚΑΤΑΣΤΑΣΗ ΤΗΣ"): its entry must lead to a sound record of the number (see leadOf),
    // else the update is refused and nothing is written. A replacement by F4 (a Request's old) is
    // refused where the entry leads to another number's record or past the end of the record file.
    bool replacing = false;
};
struct Request {
    std::string key;      // BOD.TM / BOD.BM
    std::string data;     // the packed fields
    std::optional<Old> old;  // replace this stored version
    std::string date;     // BOD.HM (declarations)
    uint16_t cust = NO_CUSTOMER;  // BOD.PR (declarations)
};
struct Result {
    bool stored = false;
    int32_t pos = 0;
    std::string refusal;               // CP737: why nothing was written
    std::vector<std::string> notices;  // CP737: stored, but something the clerk must know
};
// Stores a declaration (EK0.KATD after its change check) or a sheet (EKDO.KATB).
Result storeDecl(const std::string& dir, const Request& r);
Result storeSheet(const std::string& dir, const Request& r);
// BOD.DELD: frees the areas of the declaration at old.pos and removes its index, day and customer
// entries. A damaged area chain forgets every free area (BOD.CLEARDISD) after the removals.
// A damaged index or chain file refuses the deletion (Result.refusal); nothing is then written.
Result deleteDecl(const std::string& dir, const Old& old);
// EKDO.DELB: removes the sheet's index entry.
Result deleteSheet(const std::string& dir, const Old& old);
// A store of a declaration's side files alone (its record and its items' unchanged): NUMBER's
// store count moved on (see storeCount), in the group that stores the side files with it.
Result countSideStore(const std::string& dir, const std::string& number);
// BOD.CLEARDISD: "DISD.DAT" as 1000 zero words; words: 2000 for DIAS.ERRORFILE.
void clearFree(const std::string& dir, int words = 1000);

// A declaration's areas freed by its deletion keep their bytes: once the list of free areas is
// lost (cleared as above), they would read as the declaration still stored. The deletion (or the
// replacement) that frees them therefore also writes FREED_MARK over the first byte of the first
// area's data, where box 1 began, in the same store: a field tag no store writes, so that the
// record reads as damaged, holds no number, and no reader takes it for a declaration. Freed areas
// are free space: the next store that takes one writes it whole.
constexpr uint8_t FREED_MARK = 0xFF;

// What the index entry of a number leads to: a sound record of the number (its chain read, box 1
// holding the number, every box and the customer number decoded), another number's record (the
// index damaged), a position past the end of the record file (the file cut, or the entry
// damaged), or a damaged record.
enum class Lead { SOUND, OTHER, PAST_END, DAMAGED };
Lead leadOf(const Source& records, int32_t pos, const std::string& number);
// The refusal of a renumbering, template copy or replacement onto a number whose entry leads to
// `lead` (CP737, naming the file at fault); empty for a sound record.
std::string notReplaced(Lead lead);

// ---- All or nothing ----------------------------------------------------------------------------
// Every update above is one store of the journal "DJOURNAL.DAT" of the company folder: its writes,
// with their length and a checksum, are written and flushed there first, then made and flushed,
// then the journal is cleared. A store stopped at any point (the process killed, the power cut) is
// completed whole by the next company choice or the next update, on any workstation, and the clerk
// told which document; a journal that fails its check is never applied: it is kept aside, told,
// and every update refused until the store checker finds the store files sound. The declaration
// and sheet stores share the journal, so every update takes "FDIA" ("FBIS" too for sheet items).
constexpr const char* JOURNAL_FILE = "DJOURNAL.DAT";
// Where a damaged journal was set aside, while the stores wait for the checker.
constexpr const char* JOURNAL_HELD = "DJOURNAL.CHK";

// A store of several updates (a renumbering with its items, a deletion with its items): every
// update made while the group is open is held and end() makes them all as ONE store of the journal.
// The caller holds the locks for the whole group ("FDIA", then "FBIS" when items are among the
// updates): no lock may be taken or claim made while a group is open (it would be held too).
// An update refused inside the group refuses the group: end() then writes nothing and gives the
// first refusal. A group left without end() writes nothing.
//
// While the group holds() its writes, the changes made through PLAT to the other files of the
// folder join its store too: a declaration's side files ("2001.T44", "2001.O1", ...) written whole,
// removed or renamed with the declaration are made with it, all or nothing. (A group refused at its
// start holds nothing: a change made then would reach the disk at once, so none is made.)
class Group {
public:
    // doc names the document for the clerk ("ΔΙΑΣΑΦΗΣΗ 1500", CP737); deletion: told as a deletion.
    Group(const std::string& dir, const std::string& doc, bool deletion);
    ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    // The group's writes are held (its start refused nothing, end() not yet called).
    bool holds() const;
    Result end();

private:
    std::string dir, whatText;
    bool ended = false;
    std::vector<std::string> notices;
};

// The result of a group whose last update gave `last` and whose end() gave `group`: the last
// update's, made or refused with the group, told after what the group's start completed.
Result joined(const Result& last, const Result& group);

// The company choice, under "FDIA": completes a pending store, sets a damaged journal aside, and
// sees whether stores refused after a damaged journal may go on. The lines to tell the clerk
// (CP737), none when all is well.
std::vector<std::string> recover(const std::string& dir);

// The files of the declarations' and their items' stores against what the last stores through the
// journal left them, read only: what the company choice tells of them (recover) and what refuses
// every update (Group) once a stopped store is completed. Nothing while the sizes are unknown (no
// store yet, a journal set aside, its count file lost).
struct FilesState {
    // A store file (every file of theirs but the store counts) shorter than the last store left it
    // (LEFT bytes), NOW bytes long, or gone (NOW -1): the updates are refused.
    struct Cut {
        std::string file;
        int64_t now = -1, left = 0;
    };
    std::vector<Cut> cut;
    // A store file whose bytes are no more those the last stores left (put back from an older
    // copy): the updates are refused.
    PLAT::JournalRestored older;
    // The store counts ("DISG.DAT") lost, cut, or holding other counters than the last store left:
    // made again whole before the next update and at the company choice, nothing lost.
    enum class Counts { SOUND, LOST, CUT, CHANGED } counts = Counts::SOUND;
    std::string countsFile;
    // A store file that no store leaves so, whatever the last one left (damagedFiles): gone, or of
    // a size or a head the updates refuse (WHY, code page 737). Known whether the journal keeps the
    // sizes or not; a file found cut above is not named here again. The updates are refused.
    struct Damage {
        std::string file;
        bool missing = false;
        std::string why;
        // Every update refuses it; else only those of the partition it names (a partition head of
        // an index, a freed-slot count), as they read it.
        bool all = true;
    };
    std::vector<Damage> damaged;
    // The first damaged file that every update refuses, none when there is none.
    const Damage* refusingDamage() const {
        for (const Damage& d : damaged)
            if (d.all) return &d;
        return nullptr;
    }
    // An update is refused.
    bool refused() const { return !cut.empty() || bool(older) || refusingDamage() != nullptr; }
};
FilesState filesState(const std::string& dir);

// The store files of the declarations and of their items (the record files, free areas, indexes,
// freed slots and the day and customer chains) as every update needs them, whatever the journal
// keeps: each of a set in use (any of its files there) that is gone, of a size that is not a whole
// number of its records or short of its fixed part (sizeFault), or whose index partition heads or
// freed-slot counts are out of range (read from the heads alone: nothing grows with the stores;
// only the updates of that partition refuse it).
// The files of CUT are passed over (told as cut). What the updates check before they read a file
// (Index::verify, the chains) is this same judgement, so that the company choice, the updates and
// the checker agree.
std::vector<FilesState::Damage> damagedFiles(const std::string& dir, const std::vector<FilesState::Cut>& cut = {});
// Why a store file FILE (its name in the folder, any case) of SIZE bytes cannot be worked on, in
// code page 737; empty when its size is one the stores leave.
std::string sizeFault(const std::string& file, int64_t size);
// A partition head of an index that the updates take (its block size one of the layout's, its
// used count within it).
bool headSound(const Layout& L, const Head& h);
// The refusal of an update over such a file (code page 737), NOTDONE (UTF-8) what was not done:
// "ΑΡΧΕΙΟ <file> ΔΕΝ ΥΠΑΡΧΕΙ - " or "ΤΟ ΑΡΧΕΙΟ <file> ΕΧΕΙ ΑΛΛΟΙΩΘΕΙ - ".
std::string damageRefusal(const FilesState::Damage& d, const char* notDone);
// Its line at the company choice (code page 737): "<file>: δεν υπάρχει" or "<file>: <why>".
std::string damageLine(const FilesState::Damage& d);

// The clerk's names of the documents (CP737): "ΔΙΑΣΑΦΗΣΗ 1500", "ΕΙΔΟΣ 1500/01/02".
std::string declDoc(const std::string& number);
std::string itemDoc(const std::string& key);

// ---- Checking a company's stores (tools/dstchk, the tests) -------------------------------------
struct CheckOptions {
    // A stored declaration missing from its day or customer chain is an error (else a warning:
    // a store or deletion stopped between its steps leaves that, and nothing worse).
    bool strict = false;
    // Expected contents: lines "D <number>\t<hex of the packed data>" or "D <number>\t-" (not
    // stored), "B <sheet key>\t<hex>" or "B <sheet key>\t-".
    std::string expectFile;
};
struct Report {
    std::vector<std::string> errors, warnings;
    std::string file;  // the file the first error names (a store file's name), empty when sound
    size_t declarations = 0, sheets = 0, freeAreas = 0;
};
// Verifies the index order and links, the blocks and freed slots, the area chains and that no two
// declarations and no free area share a byte, the day and customer chains, the journal (a damaged
// one is an error, a pending one a warning), the store files as the updates find them (filesState:
// one cut, gone or put back older an error, the store counts lost or changed a warning), and the
// expectations.
Report check(const std::string& dir, const CheckOptions& o = {});

// ---- Installation ------------------------------------------------------------------------------
// Creates the store files of a company folder that are missing, with their installed contents.
void installFiles(const std::string& dir);

// ---- Numbers opened in the declaration editor (store_free.cpp) ---------------------------------
// Read only: what the editor asks of the store before it acts on the side files of a number.

// No declaration store of the folder waits: the journal is clear and no damaged journal holds the
// stores back (call under "FDIA", after a stopped store was completed).
bool settledForSideFiles(const std::string& dir);
// The state of the declaration stored under NUMBER (box 1 in any form): one index look-up, the
// record's own bytes and the number's store count. It changes with every store under the number,
// whatever the store changed (a side file alone included), its deletion and a renumbering onto
// the number or away from it (the record's position and a CRC-32 of its bytes, then the store
// count when it is not 0); never with a store of another number (but one sharing its count, see
// storeCount). "-" for a number no declaration holds, "?" when the index cannot tell (a list
// broken off at a bad link), each followed by the store count too.
std::string storedState(const std::string& dir, const std::string& number);
// The store counts of the declaration numbers: moved on by every update that writes under a
// number (a declaration stored, replaced, renumbered, deleted; a continuation item of it stored or
// deleted), in the update's own store. A fixed table of counters indexed by a hash of the number:
// two numbers may share one. 0 for a number never stored since the file was made (a folder
// without it). Found lost, cut or otherwise than the last store left it, the file is made again
// whole before the next store (the company choice or the store tells it), every counter at a
// value no earlier file held: it never holds the stores back.
constexpr const char* GENERATIONS_FILE = "DISG.DAT";
uint32_t storeCount(const std::string& dir, const std::string& number);
// A declaration of NUMBER that the record file holds outside every free area, though the index
// has no entry for it (an index restored from an older copy, an entry zeroed): found is then true
// and pos its first area. Reads the record file once, front to back in pieces, and the free-area
// list; meant for the rare case where a number the index calls free has files to remove.
//
// A record is no declaration when it was deleted: its area marked FREED_MARK, or (a deletion by an
// older version, which did not mark it, once the free-area list was lost) an index record that no
// list links still holds the number and names the record (the entry the deletion unlinked, its
// slot not taken since), and no day or customer chain names its position (the deletion took it
// off them). Without that evidence it counts as a declaration the index lost: the caller keeps
// the files and tells the damage.
struct Unindexed {
    bool found = false;
    int32_t pos = 0;
};
Unindexed unindexedRecord(const std::string& dir, const std::string& number);
// Before a renumbering, template copy or replacement onto NUMBER: its refusal (CP737, see
// notReplaced) when the index has an entry for the number that does not lead to a sound record of
// it; empty when the entry leads to one, or when the number has no entry.
std::string replaceRefusal(const std::string& dir, const std::string& number);

}  // namespace STORE
