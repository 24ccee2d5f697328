// Internal to the store: the journal that makes every update of the declaration and sheet stores
// all or nothing (see STORE::Group and STORE::recover in store.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/journal.h"

namespace STORE::JOURNAL {

// What stands before an update: a refusal (CP737, nothing may be written) and what the clerk must
// be told (a stopped store completed, a damaged journal set aside, the store counts made again).
struct Ready {
    std::string refusal;
    std::vector<std::string> notices;
};
// Under "FDIA": a pending store is completed, a damaged journal set aside; the update is refused
// while a file it waits for is missing, while the store files fail the checker after a damaged
// journal or with the journal's count file lost (sound, a new count file is written first), and
// while a store file of the declarations or of their items is shorter than the last store left it
// or put back from an older copy. Every update of either store checks them all: a declaration and
// its items are one document, and the company choice says that the declarations stop. The store
// counts ("DISG.DAT") never refuse: found lost, cut or otherwise than the last store left them,
// they are made again first (see renewCounts) and told. notDone ends the refusal
// ("ΔΕΝ ΚΑΤΑΧΩΡΗΘΗΚΕ", UTF-8).
Ready prepare(const std::string& dir, const char* notDone);

// Whether the last prepare() for dir that refused nothing (the open group's, inside a group) found
// `file` at least as long as the last store left it. The store files only grow, and every store
// leaves what its entries name inside them, so the file then holds every byte an entry names (the
// index damaged aside): an area appended at its end lies on nothing. False where the size is not
// known (no store through the journal yet, a journal lost or set aside, a count file renewed).
bool sizeChecked(const std::string& dir, const std::string& file);

// Whether a group of updates is open (their writes are then held by its capture).
bool grouped();
// A number of the open group, never the same for two groups of the process; 0 when none is open.
uint64_t groupSerial();
// The group's refusal so far (CP737), empty when none; an update refused inside a group refuses it.
const std::string& groupRefusal();
void refuseGroup(const std::string& msg);

// One store through the journal of the folder.
void commit(const std::string& dir, const std::vector<PLAT::JournalOp>& ops, const std::string& what);

// The description a journal keeps: a store of `doc` or (deletion) its deletion.
std::string what(const std::string& doc, bool deletion);

}  // namespace STORE::JOURNAL
