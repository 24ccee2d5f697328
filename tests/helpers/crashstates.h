// The disk states that a stop or a power cut can leave in the middle of a recorded run of file
// operations (PLAT::recordFileEvents), for the tests of all-or-nothing stores.
//
// A process stop after any operation leaves every operation before it. A power cut keeps what was
// flushed: a write or cut of a file is durable once a flush of that file follows it; unflushed ones
// may be lost, in any combination, and a write of more than 4096 bytes may reach the disk only up
// to a 4096-byte boundary. Renames, links, removals and creations are taken as made in order.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/journal.h"

namespace CRASH {

// The files of a folder tree: path (as the program's resolved paths name it) to bytes.
using Folder = std::map<std::string, std::string>;

// Every regular file under dir (recursively), keyed dir + "/" + relative path ("./" prefixes and
// doubled slashes dropped, as PLAT::resolve spells paths).
Folder snapshot(const std::string& dir);
// Makes the folder tree dir hold exactly the files of f that lie under it (others removed).
void restore(const std::string& dir, const Folder& f);

struct State {
    std::string how;  // e.g. "stop after 7", "cut at 12 losing {3,5}", "cut at 12 tearing 4 at 4096"
    Folder files;
};

// The writes that a power cut may tear sector by sector (each 512-byte sector of the disk that they
// write reaching it or not, in any combination), besides the 4096-byte tears of every long write:
// those the predicate takes.
using Sectored = std::function<bool(const PLAT::FileEvent&)>;
// The clear record of a journal named NAMES (base names, any case): written after the pending
// record, at an offset past the file's start.
Sectored journalClears(const std::set<std::string>& names);

// The distinct states: after every prefix of the events, and at each flush boundary (before each
// flush, and at the end) the states where unflushed writes are lost: each one alone, all of them,
// every subset when there are at most 8, each write over 4096 bytes torn at each boundary, and each
// unflushed write that SECTORED takes torn over every subset of its sectors (at most 12 of them;
// a longer one over each sector alone, and all but each one). Only events on paths under dir count;
// `before` is the folder before the first event.
std::vector<State> states(const Folder& before, const std::vector<PLAT::FileEvent>& events, const std::string& dir,
                          const Sectored& sectored = {});
// The same states given one at a time (told apart by a 64-bit hash of their files, none kept);
// returns how many there were.
size_t forEachState(const Folder& before, const std::vector<PLAT::FileEvent>& events, const std::string& dir,
                    const std::function<void(const State&)>& fn, const Sectored& sectored = {});
// A write of BYTES at OFF into FILE of which only the 512-byte sectors of the disk that SECTORS
// names (bit k: the write's k-th sector, the first one counted from where it starts) reached the
// disk: the rest holds what it held (zeros past the file's end), and the file ends at the last
// part written when that is past its end. Sectors past the 64th never reach it.
void writeSectors(std::string& file, int64_t off, const std::string& bytes, uint64_t sectors);
// The number of 512-byte sectors of the disk that a write of N bytes at OFF touches.
size_t sectorsOf(int64_t off, size_t n);

// The records written into the journal files that TAKES picks, in order, from recorded events: a
// store writes its pending record at the journal's start in two writes (all but its first 512-byte
// sector, then that sector; a record of one sector at once), joined here into the record; any other
// write (a clear record after it) is one record.
std::vector<std::string> journalRecords(const std::vector<PLAT::FileEvent>& events,
                                        const std::function<bool(const PLAT::FileEvent&)>& takes);

// Applies events to a folder image (what a disk holding all of them holds).
void applyEvents(Folder& f, const std::vector<PLAT::FileEvent>& events, const std::string& dir);

// True when every file of `got`, the names in `ignore` (base names, compared without regard to
// case, also matching "NAME.*" of set-aside copies when they end in "*") left out, equals the same
// file of `a`, and the same set of files exists, or likewise for `b`; `why` tells the first
// difference from each.
bool wholeOneOf(const Folder& got, const Folder& a, const Folder& b, const std::set<std::string>& ignore,
                std::string* why = nullptr);

}  // namespace CRASH
