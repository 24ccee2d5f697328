// Stores that are all or nothing: the writes of one store are first written, with their length and
// a CRC-32 over the whole, into the store kind's journal file and flushed; then made in order; then
// the files are flushed; then the store count moves on (flushed), which ends the store: the clear
// record that follows, written after the pending one and not waited for, carries nothing a power
// cut must keep (the count tells a store made whole, see below). After a process stop or a power
// cut at any point,
// the journal either fails its check (nothing of the store reached a store file)
// or holds the whole store, which the completion makes again. The record's first sector, which
// names its store, is written last, once the rest is flushed: a power cut before leaves the first
// sector of the store before, which the count file tells finished (the journal is clear, the store
// not made); after it, a record that fails its check was damaged, and is never taken for clear
// while its store is not counted. The ops are absolute (bytes at an
// offset, a size, a whole content, a removal), so making them twice is making them once.
//
// A journal names its files by their names in its own folder (the company folder): any workstation
// completes it, whatever its working folder.
//
// A journal belongs to its folder and to the state it was written over. Beside each journal a small
// file, its store count ("DJOURNAL.SEQ" beside "DJOURNAL.DAT"), holds an identity drawn at random
// when the folder's first store through the journal is made, and the number of stores made through
// it; a pending journal names both, and the count moves on once its store is made whole (its files
// flushed), before the journal is cleared. A pending journal is completed only where the count
// file holds its identity and its count; one it names with its count + 1 was made and counted, and
// is clear whatever of its clear record reached the disk (torn, cut or lost, by this version or an
// earlier one): never made again nor set aside, what it kept (sizes, marks) unknown until the next
// store keeps it again; any other (a journal of another company's folder, or of
// an earlier store copied back over later ones) fails its check as a damaged one does, and is
// never applied. The count file travels with the folder's files: a whole folder copied elsewhere
// completes as it would have at home.
//
// A count file travels with its journal too (a restore of part of a backup, a copy of both into
// another company), so a pending journal also names the state of the files it was written over: for
// every file its ops name, whether it was there and its size, and for every piece of a region the
// ops write (split at every op's bounds and at every 512-byte sector) a CRC-32 of the bytes it held.
// Before anything is applied the files are checked (see JournalFit): every file its ops name must
// be as the stopped store can have left it (a size it had before or on the way, a whole content
// cut anywhere in its in-place write included, each piece holding its old bytes or the bytes of an
// op that writes it, a file it removes there as it was or gone, a file it writes in place within
// its end grown since by another store's appending); else the journal is damaged, and nothing is
// written. (A file of counters its kind makes again whole is the one exception, see JournalRemade.) No store of another kind changes a piece meanwhile: a store first completes every
// stopped store that writes a file it writes (see JOURNALS).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PLAT {

// One write of a store, on a file of the journal's folder.
struct JournalOp {
    enum Kind : uint8_t {
        WRITE = 1,  // bytes at off (the file created when missing)
        CUT = 2,    // the file cut (or extended with zeros) to off bytes
        WHOLE = 3,  // the file's whole content becomes bytes (created when missing)
        REMOVE = 4, // the file removed (nothing when it is missing); off 0, no bytes
        RENAME = 5, // the file renamed to the name `bytes` (of the same folder), over a file of that
                    // name; nothing when the file is missing (renamed already). off 0. A capture
                    // gives it for a file no other op of the store names before it, nor names again
                    // after it, and gives no op on the new name before it: made again, it renames
                    // only what it renamed.
    };
    Kind kind = WRITE;
    std::string file;  // the name in the journal's folder, as spelled on the disk (no folder)
    int64_t off = 0;
    std::string bytes;
    bool operator==(const JournalOp&) const = default;
};

// A piece of a file as the last store through a journal that wrote it there left it: [off, off +
// len) and a CRC-32 of its bytes; and a CRC-32 of the bytes it held before each of the last stores
// that wrote it (the newest first, at most MARK_HISTORY): an older copy of the file holds one of
// them there. Its order: the place of the store that left it among the stores of every journal
// that writes the same files (see journalsWritingTogether), later stores higher; 0 for a mark of
// an earlier version, which kept none (before every ordered one).
struct JournalMark {
    std::string file;
    int64_t off = 0;
    int64_t len = 0;
    uint32_t crc = 0;
    std::vector<uint32_t> was;
    uint64_t order = 0;
    bool operator==(const JournalMark&) const = default;
};
// The most pieces a journal keeps per file, the most bytes of one piece (a longer write is marked by
// its first bytes), the most earlier states kept of a piece: the check reads at most
// MARKS_PER_FILE * MARK_BYTES bytes per file.
inline constexpr size_t MARKS_PER_FILE = 8;
inline constexpr int64_t MARK_BYTES = 16384;
inline constexpr size_t MARK_HISTORY = 4;

// A file found other than the last store left it (Journal::firstRestored): the file (empty when
// none) and the first piece that differs.
struct JournalRestored {
    std::string file;
    int64_t off = 0, len = 0;
    explicit operator bool() const { return !file.empty(); }
    // What the store checker says of it (one line, without "ERROR:").
    std::string said() const {
        return file + ": older than the last store (bytes at " + std::to_string(off) +
               " differ): put back from an older copy; restore the whole company folder from one moment";
    }
};

// The journal of one kind of store: a file such as "DATABASE\ARXEIO0\TJOURNAL.DAT".
class Journal {
public:
    explicit Journal(std::string dosPath);
    const std::string& path() const { return dos; }
    // The journal's folder as a DOS path ending in "\"; names of ops are relative to it.
    std::string folder() const;
    // The file of the folder's identity and store count beside the journal: the journal's name with
    // the extension ".SEQ" (a DOS path).
    std::string countFile() const;

    // Makes the ops all or nothing (see the head of this file). `what` is the caller's own
    // description of the store (kept in the journal, given back by read(): the document to name
    // when a completion is told). Fatal on an input/output error, as any store write.
    void commit(const std::vector<JournalOp>& ops, const std::string& what);

    enum class State {
        CLEAR,    // nothing pending (also: no journal file, or one of 0 bytes)
        PENDING,  // a whole, checked store waits for its completion
        DAMAGED,  // the journal fails its check, or was not written over this folder as it
                  // stands (see the head of this file): never applied
    };
    struct Read {
        State state = State::CLEAR;
        std::string what;              // PENDING: the caller's description
        std::vector<JournalOp> ops;    // PENDING: the store's writes
        std::string fault;             // DAMAGED: what failed, for the checker's details
        // PENDING: the identity and the store count of the folder it was written over (an empty
        // identity: a journal of an older version, see complete()).
        std::string folderId;
        uint64_t storeCount = 0;
        // PENDING: the store is in the files already (made whole, its count not moved on):
        // complete() makes it again, the same bytes, and counts it. (One counted is read CLEAR.)
        bool made = false;
        // PENDING: the files the completion makes again whole in place of the store's writes into
        // them (see JournalRemade), found gone or otherwise than the stopped store can have left them.
        std::vector<std::string> remade;
    };
    Read read() const;

    // Makes a pending store's ops again, flushes the files, moves the store count on and clears the
    // journal (one found made whole, the count not moved on, is made again and counted; one the
    // count tells made is read CLEAR and never made again, but where none of it is in the files:
    // put back from before it with a journal and a count file of after it). Repeatable: a
    // completion stopped midway is completed by the next one. The journal and the files are read
    // again first: nothing is done when the journal is no more the one read (another workstation
    // completed it), or no more fits the files. True when the store is in the files after it.
    bool complete(const Read& pending);

    // Removes the clear record that a stop left beside the journal (a whole clear record is written
    // to the journal's name with the extension ".CLR" and renamed over it, by this version where no
    // store precedes it, by earlier ones after every store): never read, whatever of it was written.
    // By a holder of the journal's lock, who reads the journal next.
    void removeClearLeftover() const;

    // Moves a damaged journal aside under a new name in its folder ("TJOURNAL.DAT" becomes
    // "TJOURNAL.B01", ".B02", ... the first free one) and leaves a clear journal; the new name.
    std::string setAside();

    // The size of every file that a store through this journal has written in place (bytes at an
    // offset, a cut), as the last such store left it: kept with the cleared journal (checked too)
    // and carried from commit to commit, so a file found shorter than this was cut. Files only ever
    // written whole, and files a store removed, are not kept. Empty when unknown (no journal yet, a
    // damaged one, or one of another folder).
    std::map<std::string, int64_t> lastSizes() const;

    // The marks of the files that stores through this journal write in place: for each, the pieces
    // the last stores wrote (the regions of their writes, at most MARKS_PER_FILE per file, a later
    // store's pieces in place of those they overlap), each with a CRC-32 of the bytes as the store
    // left them. Kept with the cleared journal beside the sizes and carried from commit to commit;
    // a file written whole, removed or renamed by a store loses its mark. Empty where lastSizes is.
    std::vector<JournalMark> lastMarks() const;
    // The first file of the marks (those WHICH takes, all when empty) put back from an older copy: a
    // marked piece holds, in place of what the last store through this journal left there, the
    // bytes it held before one of the last stores that wrote it. Only what the marks name is read,
    // never a whole file. A piece that differs otherwise is no older copy (damage is told by the
    // readers and the store checker, which read the records); a piece of a file that is gone or now
    // ends before it is passed over (the sizes tell a cut file); a piece that a piece of OTHERS (the
    // marks of another journal whose stores write the same file) overlaps and matches was written
    // since by that journal's store, where its order is later than the piece's (a piece that store
    // wrote before is no excuse: a change made after it is lost). None while a store is pending or
    // where the marks are unknown.
    JournalRestored firstRestored(const std::function<bool(const std::string&)>& which = {},
                                  const std::vector<JournalMark>& others = {}) const;
    // The marks of FILES (names compared without regard to case) taken again from the files as
    // they stand, after a writer other than the stores (an upgrade's rewrite, a store of another
    // module that writes outside the journals) changed them: pieces now past a file's end, or of a
    // file gone, are dropped. By a holder of the journal's lock; nothing while a store is pending
    // or where the marks are unknown.
    void renewMarks(const std::vector<std::string>& files) const;
    // The marks of FILES checked against the files as an upgrade's conversion of an older layout
    // left them, by a holder of the journal's lock: stores of the current layout wrote the marked
    // pieces, so a piece that holds other bytes than the last store left there, and that no piece
    // of OTHERS (another journal's marks) overlapping it matches, was converted from a copy older
    // than those stores. Its bytes are kept as the newest earlier state of the piece, so that
    // firstRestored names the file until the bytes the last store left are back; the first such
    // piece is returned. Nothing while a store is pending or where the marks are unknown.
    JournalRestored checkConverted(const std::vector<std::string>& files, const std::vector<JournalMark>& others) const;

    // The count file as the journal beside it expects it. FRESH: no count file, and no journal that
    // names one (a folder that never stored through this journal, or a first store stopped before
    // its journal was written); the sizes kept, and the check for cut files with them, hold only
    // where it is SOUND.
    enum class CountState { SOUND, FRESH, MISSING, DAMAGED };
    CountState countState() const;
    // The count file is MISSING or DAMAGED: the sizes the last stores left are unknown.
    bool countLost() const {
        const CountState cs = countState();
        return cs == CountState::MISSING || cs == CountState::DAMAGED;
    }
    // A new count file (a new identity, no store counted yet) in place of one MISSING or DAMAGED,
    // written and flushed: for a caller that found the files of the journal's stores sound,
    // checked against each other, before the first store without it. The sizes the journal keeps
    // belong to the old identity and are no more read (lastSizes is empty until the next store).
    void renewCount() const;
    // Removes the hidden copies of the count files of JOURNALS (all of one folder) that an earlier
    // version's whole-file writes left when stopped (".AJOURNAL.SEQ.<random>" beside
    // "AJOURNAL.SEQ"); none is ever read. One listing of the folder serves them all.
    static void removeCountLeftovers(const std::vector<Journal>& journals);

private:
    std::string dos;
};

// Files that hold nothing another file relies on (counters), which a kind of store makes again whole
// where they are lost: the completion of a stopped store through a journal of that kind, finding
// such a file that the store writes gone, or otherwise than the store can have left it (cut, put
// back, changed; written in place only, a file shorter than it was before the store), makes it
// again whole with WHOLE's content in place of the store's writes into it, with the store's other
// writes, and the files the journal keeps (sizes, marks) as a store written whole leaves them. The
// store's other files are checked as ever: the journal's folder, its count and the state of every
// other file it writes decide as before whether it is completed. Registered once, before any
// journal is read, by the kind that owns the journals of the file name JOURNALNAME ("DJOURNAL.DAT",
// in any folder, case ignored); true.
struct JournalRemade {
    std::function<bool(const std::string& file)> which;
    std::function<std::string()> whole;
};
bool remadeByCompletion(const std::string& journalName, JournalRemade how);

// Journals of one folder whose stores write the same files (the invoices' and the receipts' both
// write the customers' totals), by their file names (any folder, case ignored): a store or a
// completion through one of them orders the marks it leaves after every mark that any of them
// keeps (JournalMark::order), so that a piece the other journal's store wrote over is told apart
// from one it wrote before. Registered once, before any store, by the owner of the journals; true.
bool journalsWritingTogether(const std::vector<std::string>& journalNames);

// A file named by a pending store's ops as it stood before the store: whether it was there, its
// size, a CRC-32 of every piece of the regions the ops write (in the order journalPieces gives
// them: the bytes it held, zeros past its end; for a file the ops rename to a name they then
// write, of that name's pieces), and of its whole content when the ops only remove it.
struct JournalBefore {
    std::string file;
    bool existed = false;
    int64_t size = 0;
    uint32_t whole = 0;
    std::vector<uint32_t> pieces;
    // For a file the ops grow, writing it in place only: a CRC-32 of the last 512 bytes it held (the
    // pieces' bytes taken as zeros), what the store appends after; none otherwise. No other kind of
    // store writes those bytes, nor any store of the kind but after this one.
    std::vector<uint32_t> context;
    bool operator==(const JournalBefore&) const = default;
};

// The pieces of the regions that the ops write into FILE, in order: the regions (WRITE, WHOLE) split
// at every op's bounds and cut point and at every 512-byte sector, so that each piece is wholly
// inside or outside every op, and within one sector.
struct JournalPiece {
    int64_t off = 0, end = 0;
};
std::vector<JournalPiece> journalPieces(const std::vector<JournalOp>& ops, const std::string& file);

// The state of the files before the ops, read from the disk of the folder (a DOS path ending in
// "\"), one entry per file the ops name, in the order they first name it.
std::vector<JournalBefore> journalBefore(const std::string& dosFolder, const std::vector<JournalOp>& ops);

// How the files of the folder stand against a pending store: `before` (empty for a record of an
// older version, which holds none: then only the sizes and the bytes the ops write are looked at).
struct JournalFit {
    bool fits = false;     // every file as the stopped store can have left it: applying it is sound
    bool made = false;     // every file as the whole store leaves it
    bool anyNew = false;   // some piece holds the store's bytes where they differ from the old ones
    bool contextChanged = false;  // the bytes a grown file held before what the store appends changed
    std::string missing;   // a file the ops write into, there before, now gone (the store waits)
    std::string fault;     // !fits: the first file found otherwise, and how
};
JournalFit journalFit(const std::string& dosFolder, const std::vector<JournalOp>& ops,
                      const std::vector<JournalBefore>& before, const std::map<std::string, int64_t>& sizesKnown = {});

// The record of a journal file as its bytes hold it, its folder not looked at: what read() and
// lastSizes() take from the disk, for the fuzz target and the tests. A missing file reads as "".
struct JournalRecord {
    Journal::State state = Journal::State::CLEAR;
    std::string fault;                     // DAMAGED: what failed
    std::string what;                      // PENDING: the caller's description
    std::vector<JournalOp> ops;            // PENDING: the store's writes
    std::map<std::string, int64_t> sizes;  // CLEAR: the sizes kept; PENDING: as they stood before
    bool bound = false;                    // names its folder (else an older version's record)
    std::string folderId;                  // bound: the folder's identity (16 bytes)
    uint64_t storeCount = 0;               // bound: PENDING the count it was written over; CLEAR the
                                           // count its store left
    bool bindingFirst = false;             // PENDING, bound: the binding at the record's start, in its
                                           // first sector with a check of its own (this version's
                                           // form; the version before wrote it after the ops)
    bool stated = false;                   // PENDING, bound: names the state it was written over
    std::vector<JournalBefore> before;     // stated: that state
    std::vector<JournalMark> marks;        // CLEAR, bound: the marks kept; PENDING, stated: as they
                                           // stood before (none in an older version's record)
    bool operator==(const JournalRecord&) const = default;
};
JournalRecord decodeJournal(const std::string& bytes);
// The bytes of a record (a CLEAR or a PENDING one), as commit writes them.
std::string encodeJournal(const JournalRecord& r);
// The count file's bytes: identity and count; nullopt when they fail their check.
struct JournalCount {
    std::string folderId;
    uint64_t storeCount = 0;
};
std::optional<JournalCount> decodeJournalCount(const std::string& bytes);
std::string encodeJournalCount(const JournalCount& c);
// A folder identity drawn at random (16 bytes): what a count file holds, for an installer that
// lays out a company folder's count files before its first store.
std::string drawJournalIdentity();

// While a Capture is open in this process, every write made through PLAT::File (writeAt, truncate,
// open in CREATE mode), writeWholeAtomic and writeSynced to a file of the capture's folder, and every
// removal (removeFile) and rename (renameExisting, renameFile) of one, is held in memory instead of
// made (a rename of a file the capture has not written is held as a RENAME op, its bytes left
// where they are on the disk; any other as the new name written whole and the old one removed), and every read of such a file
// through PLAT::File, readWhole, fileSize, fileExists and findFiles sees the held writes. take()
// gives the held writes as journal ops in the order they were made, and ends the capture; the
// destructor ends it and drops what was not taken.
// One capture at a time per process.
class Capture {
public:
    explicit Capture(const std::string& dosFolder);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::vector<JournalOp> take();
};

// A test mode of the file layer: every write, cut, rename, link, removal and flush that the
// program makes through PLAT (journals included) is recorded, in order, with the bytes written.
struct FileEvent {
    enum Kind : uint8_t { WRITE, CUT, RENAME, LINK, REMOVE, FLUSH, FLUSHDIR, CREATE };
    Kind kind = WRITE;
    std::string path;  // the resolved path (relative to the working folder, as PLAT::resolve gives)
    std::string path2; // RENAME, LINK: the new name
    int64_t off = 0;   // WRITE: where; CUT: the new size
    std::string bytes; // WRITE
};
void recordFileEvents(bool on);  // starts (clearing what was recorded) or stops recording
std::vector<FileEvent> recordedFileEvents();

// A test mode that stops the process for real (SIGKILL) right after the n-th change it makes on the
// disk (a write, cut, rename, link, removal or creation; journal writes included, captured writes
// not), counted from the first change made on a file named `from` (any folder, case ignored;
// empty: from now). n 0 turns it off. The program arms it at start from the environment variable
// KORVEX_KILL_AFTER_WRITES ("n" or "n:NAME"); with KORVEX_KILL_REPORT naming a file, each change
// counted is told there as it is made, one line "number path", so a test sees where the stop came.
void killAfterWrites(int n, const std::string& from = "");

// CRC-32 (the polynomial of zip and PNG).
uint32_t crc32(const void* data, size_t n, uint32_t crc = 0);

}  // namespace PLAT
