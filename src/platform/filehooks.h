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
// The path (as resolve gives it) of a name that is not on the disk as spelled, looked for without
// regard to case in the capture's folder as one listing of it, read at the capture's first such
// look, found it (a store's many looks for files that are not there read the folder once): the
// name as the disk spells it, or as given when none matches. nullopt when `folder` (resolved,
// ending in "/") is not the capture's folder.
std::optional<std::string> capNoCase(const std::string& folder, const std::string& name);
// A name of folder dir (resolved; "" the working folder) looked for without regard to ASCII case
// by trying each of its spellings, the folder not listed: false when that cannot stand for a
// listing (a byte outside ASCII, more than 6 letters); else true, found the entry (the first in
// byte order when several match) or empty when none does.
bool noCaseBySpelling(const std::string& dir, const std::string& name, std::string& found);
// Whether the capture's folder is `folder` and its listing was read: every name of it is then
// looked up there, the disk not asked.
bool capListed(const std::string& folder);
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
