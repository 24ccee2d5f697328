// Internal to the journal's files (journal.cpp, journal_record.cpp, journal_count.cpp,
// journal_state.cpp): the pieces
// of the record format, of the count file and of the disk that more than one of them uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/journal.h"

namespace PLAT::JRN {

// ---- The record (journal_record.cpp) ----

inline constexpr size_t HEAD = 13;     // "KVXJ", state, body length, CRC-32
inline constexpr size_t ID_SIZE = 16;  // a folder's identity
inline constexpr char CLEAR_TAG[] = "KVXC";  // the binding that starts a clear body

void putU16(std::string& b, uint32_t v);
void putU32(std::string& b, uint32_t v);
void putI64(std::string& b, int64_t v);

// A name an op may carry: one file of the journal's folder.
bool fileName(const std::string& n);

// Whether B begins as a record of this layout: "KVXJ", one of its bytes damaged at most.
bool headLike(const std::string& b);

// A record's head checked: its state, what failed (DAMAGED), and its body.
struct Parsed {
    Journal::State state = Journal::State::CLEAR;
    std::string fault;
    std::string body;
};
Parsed parse(const std::string& b);

// The record at AT of the journal file F: its head and the body its length gives (bytes after it
// are not read). A record cut short reads what is there, which fails its check (journal.cpp).
std::string recordAt(File& f, int64_t at);

// The first part of a pending record of this version's form (its state byte PENDING_FIRST): the
// head, the binding and a CRC-32 of the head's first 9 bytes and the binding, all within the
// record's first sector, which a store writes only once the rest of the record is on the disk.
inline constexpr uint8_t PENDING_FIRST = 2;
struct FirstPart {
    bool sound = false;   // its own check holds: the binding below is the record's
    std::string folderId;
    uint64_t storeCount = 0;
};
// The first part of the record that B begins with, where B begins as one of this version's form
// (its state byte, or the binding's tag where the state byte should be, as such a record has them:
// one byte of damage never makes it look like another form); nullopt where it does not.
std::optional<FirstPart> firstPart(const std::string& b);

// Where the binding of a pending record stands: found from the heads of its parts alone (its
// description, its sizes, each op's head), the ops' bytes passed over unread. READ gives the
// record's bytes at an offset from its start (fewer at the file's end), LEN is its body length (from
// its head). Returns the binding's offset from the record's start, which may lie past the bytes
// there are (a record cut in or before its binding); nullopt where the heads before it do not read
// within the record.
std::optional<int64_t> bindingOffset(const std::function<size_t(int64_t at, char* buf, size_t n)>& read, uint32_t len);
inline constexpr size_t BIND_SIZE = 4 + ID_SIZE + 8;  // "KVXB", the identity, the count
inline constexpr size_t FIRST_SIZE = HEAD + BIND_SIZE + 4;  // PENDING_FIRST: head, binding, their check

// Where the parts that follow a pending record's binding (its state and its marks, read to their
// own ends) end in B, the binding ending at AT: the record's end, whatever its head says; AT itself
// where no state follows (the version before ended its records with the binding); nullopt where
// they do not read.
std::optional<size_t> partsEnd(const std::string& b, size_t at);

// The record that holds what the journal at DOS (a DOS path) keeps: the clear record that follows
// its store's pending record, else the record at its start (journal.cpp).
JournalRecord settledRecord(const std::string& dos);

// ---- The count file (journal_count.cpp) ----

struct Count {
    enum { MISSING, OK, BAD } state = MISSING;
    JournalCount c;
};
Count readCount(const std::string& dos);
// A new identity with the count 0, written whole and flushed with the folder: the count file is on
// the disk before any journal names it.
JournalCount newCount(const std::string& dos);
// The count moved on, in place, and flushed.
void writeCount(const std::string& dos, const JournalCount& c);
// Why a pending record may not be completed in the folder whose count file is `k`; empty when it
// may.
std::string misfit(const JournalRecord& r, const Count& k);

// ---- The marks (journal_marks.cpp) ----

// The marks kept after a store whose ops are made and flushed in the folder (a DOS path ending in
// "\"): the pieces of its writes in place, read back from the files, in place of the pieces they
// overlap; the marks of the files it wrote whole, removed or renamed dropped.
// BEFORE: the pieces the ops write in place with a CRC-32 of what they held before the store
// (marksBefore, read before the ops are made; none for a completion, which cannot know them).
// ORDER: the store's order (orderAfter), given to the pieces it leaves.
void keepMarks(std::vector<JournalMark>& marks, const std::string& dosFolder, const std::vector<JournalOp>& ops,
               uint64_t order, const std::vector<JournalMark>& before = {});
// The order of a store through the journal at DOS (a DOS path) whose marks are MARKS: one more
// than the highest order of those and of the marks every journal writing together with it keeps
// (journalsWritingTogether), read from their records in its folder.
uint64_t orderAfter(const std::string& dos, const std::vector<JournalMark>& marks);
// The pieces a store's ops will write in place, each with a CRC-32 of the bytes the files hold
// there now (a piece not wholly within its file's end has none): read before the ops are made.
std::vector<JournalMark> marksBefore(const std::string& dosFolder, const std::vector<JournalOp>& ops);
// The first of MARKS (those WHICH takes) whose bytes in the folder differ, as Journal::firstRestored.
JournalRestored checkMarks(const std::string& dosFolder, const std::vector<JournalMark>& marks,
                           const std::function<bool(const std::string&)>& which, const std::vector<JournalMark>& others);
// MARKS of FILES taken again from the folder, as Journal::renewMarks; false when nothing changed.
bool renewMarks(std::vector<JournalMark>& marks, const std::string& dosFolder, const std::vector<std::string>& files);
// MARKS of FILES checked against a conversion's output, as Journal::checkConverted: the pieces that
// differ (and that no overlapping piece of OTHERS matches) keep their bytes as the newest earlier
// state; the first of them.
JournalRestored keepConverted(std::vector<JournalMark>& marks, const std::string& dosFolder,
                              const std::vector<std::string>& files, const std::vector<JournalMark>& others);

// ---- The disk (journal.cpp) ----

// fdatasync, fatal on a failure, recorded in the test mode.
void syncData(int fd, const std::string& path);
// fsync of a folder (resolved, "" the working folder), fatal on a failure, recorded in the test mode.
void syncFolder(const std::string& dir);

}  // namespace PLAT::JRN
