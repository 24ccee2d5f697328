// Internal to the file layer: what PLAT::File and the whole-file functions ask of an open capture
// (journal_capture.cpp), and the test modes: the recording of file events and the stop after n
// changes (journal_testmodes.cpp).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/journal.h"

namespace PLAT::HOOK {

// True while a capture holds the writes of the file (a resolved path).
bool captured(const std::string& path);
// The held writes. Each applies only to a captured path.
void capWrite(const std::string& path, int64_t off, const void* buf, size_t n);
void capCut(const std::string& path, int64_t size);
void capWhole(const std::string& path, const std::string& bytes);
void capRemove(const std::string& path);
// A rename of a file of the folder, held as a RENAME op (a file as it stands on the disk) or as the
// new name written whole and the old one removed. Both must be captured paths; false when the old
// one is missing.
bool capRename(const std::string& from, const std::string& to);
// The names a listing of the folder `dir` (resolved) found on the disk for `pattern`, as the capture
// sees them: with the files it made, without those it removed. Nothing when dir is not its folder.
void capList(const std::string& dir, const std::string& pattern, std::vector<std::string>& names);
// One name looked for without regard to (ASCII) case among the entries of a folder: the entry
// spelled exactly as the name when there is one, else the first in byte order of the entries that
// differ from it in case only. Every way of looking (outside a store, or in an open capture with the
// files it made and removed) offers what it finds to one of these, so that each gives the same file.
class CaseMatch {
public:
    explicit CaseMatch(std::string name) : wanted(std::move(name)) {}
    // entry: a name of the folder equal to the one looked for without regard to case.
    void offer(const std::string& entry);
    // The name itself was offered: no other entry can be chosen.
    bool exact() const { return isExact; }
    bool found() const { return !best.empty(); }
    // The chosen entry; the name as given when none was offered.
    const std::string& result() const { return found() ? best : wanted; }

private:
    std::string wanted, best;
    bool isExact = false;
};
// The spellings the kept listing of folder (resolved; "" the working folder) holds for the name
// without regard to ASCII case, in byte order, not looked for on the disk; the folder is listed
// when no listing of it is kept (see PLAT::readFolderOnce).
std::vector<std::string> keptSpellings(const std::string& folder, const std::string& name);
// ---- The names this process changes in a folder ----
// Every change this process makes to a folder's names is told through nameChanged, the one place
// that keeps the folder's kept listing (see PLAT::readFolderOnce) following them: the link, rename
// and removal calls below, each made nowhere else in the file layer, and every open that makes a
// file. A name changed without it would leave the listing answering wrongly without a word.
// (The files a child process makes, its output, are not this process's changes. The hidden
// temporary of a whole-file write is no name the listing keeps: made, then renamed over its file or
// removed within the one call, which tells only the name it leaves.)
//
// How a change is told besides the kept listing: recorded (the crash tests' file events) and
// counted towards a test stop (made), recorded only (a whole-file write's temporary, removed once
// linked to its name), or neither (files written beside no store: the exchange folders', a probe).
enum class Told { COUNTED, RECORDED, LISTED };
// A file made (CREATE) or removed (REMOVE) at PATH, or PATH renamed or linked (RENAME, LINK) as TO;
// the paths resolved.
void nameChanged(FileEvent::Kind kind, const std::string& path, const std::string& to = "", Told told = Told::COUNTED);
// The calls that change a folder's names, each told through nameChanged once it is made: false when
// it failed, errno then holding its error and nothing told.
bool linkName(const std::string& from, const std::string& to, Told told = Told::COUNTED);
bool renameName(const std::string& from, const std::string& to, Told told = Told::COUNTED);
bool removeName(const std::string& path, Told told = Told::COUNTED);
// Before `name` of `folder` (resolved) is written through a temporary: the temporaries of earlier
// writes of it that did not end, as the folder's kept listing knows them, removed when stale.
void clearTemporariesOf(const std::string& folder, const std::string& name);
// One reading of a folder's entries made elsewhere in the file layer (see PLAT::folderListings).
void countListing();
// Whether `folder` (resolved, ending in "/"; "" the working folder) is the open capture's folder.
bool capFolder(const std::string& folder);
// A name of the capture's folder looked for without regard to case in the folder as the store sees
// it (as the store found it, with the files the store made and without those it removed), by the
// rule of CaseMatch: true and found when an entry matches. The name as spelled is one look; else
// the store's own files and the kept listing's spellings of the name (each confirmed by one look)
// are offered. The folder is never listed for it.
bool capNoCase(const std::string& folder, const std::string& name, std::string& found);
// Whether the path names anything on the disk (one look, links not followed).
bool onDisk(const std::string& path);
// The file as the capture sees it: its size (-1 when missing), a read through the open descriptor
// (fd -1 when the file is not on the disk), its whole content.
int64_t capSize(const std::string& path);
size_t capRead(const std::string& path, int fd, int64_t off, void* buf, size_t n);
std::optional<std::string> capImage(const std::string& path);

// A change made on the disk, for the kill test mode (see killAfterWrites).
void made(const std::string& path);

bool recording();
void record(FileEvent::Kind kind, const std::string& path, int64_t off = 0, const void* bytes = nullptr, size_t n = 0,
            const std::string& path2 = "");

}  // namespace PLAT::HOOK
