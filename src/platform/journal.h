// Stores that are all or nothing: the writes of one store are first written, with their length and
// a CRC-32 over the whole, into the store kind's journal file and flushed; then made in order; then
// the files are flushed; then the journal is cleared (and flushed). After a process stop or a power
// cut at any point, the journal either fails its check (nothing of the store reached a store file)
// or holds the whole store, which the completion makes again: the writes are absolute, so making
// them twice is making them once.
//
// A journal names its files by their names in its own folder (the company folder): any workstation
// completes it, whatever its working folder.
#pragma once
#include <cstdint>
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
    };
    Kind kind = WRITE;
    std::string file;  // the name in the journal's folder, as spelled on the disk (no folder)
    int64_t off = 0;
    std::string bytes;
    bool operator==(const JournalOp&) const = default;
};

// The journal of one kind of store: a file such as "DATABASE\ARXEIO0\TJOURNAL.DAT".
class Journal {
public:
    explicit Journal(std::string dosPath);
    const std::string& path() const { return dos; }
    // The journal's folder as a DOS path ending in "\"; names of ops are relative to it.
    std::string folder() const;

    // Makes the ops all or nothing (see the head of this file). `what` is the caller's own
    // description of the store (kept in the journal, given back by read(): the document to name
    // when a completion is told). Fatal on an input/output error, as any store write.
    void commit(const std::vector<JournalOp>& ops, const std::string& what);

    enum class State {
        CLEAR,    // nothing pending (also: no journal file, or one of 0 bytes)
        PENDING,  // a whole, checked store waits for its completion
        DAMAGED,  // the journal fails its check: never applied
    };
    struct Read {
        State state = State::CLEAR;
        std::string what;              // PENDING: the caller's description
        std::vector<JournalOp> ops;    // PENDING: the store's writes
        std::string fault;             // DAMAGED: what failed, for the checker's details
    };
    Read read() const;

    // Makes a pending store's ops again, flushes the files and clears the journal. Repeatable: a
    // completion stopped midway is completed by the next one.
    void complete(const Read& pending);

    // Moves a damaged journal aside under a new name in its folder ("TJOURNAL.DAT" becomes
    // "TJOURNAL.B01", ".B02", ... the first free one) and leaves a clear journal; the new name.
    std::string setAside();

    // The size of every file that a store through this journal has written, as the last such store
    // left it: kept with the cleared journal (checked too) and carried from commit to commit, so a
    // file found shorter than this was cut. Empty when unknown (no journal yet, or a damaged one).
    std::map<std::string, int64_t> lastSizes() const;

private:
    std::string dos;
};

// While a Capture is open in this process, every write made through PLAT::File (writeAt, truncate,
// open in CREATE mode), writeWholeAtomic and writeSynced to a file of the capture's folder is held
// in memory instead of made, and every read of such a file through PLAT::File, readWhole,
// fileSize and fileExists sees the held writes. take() gives the held writes as journal ops in the
// order they were made, and ends the capture; the destructor ends it and drops what was not taken.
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
// KORVEX_KILL_AFTER_WRITES ("n" or "n:NAME").
void killAfterWrites(int n, const std::string& from = "");

// CRC-32 (the polynomial of zip and PNG).
uint32_t crc32(const void* data, size_t n, uint32_t crc = 0);

}  // namespace PLAT
