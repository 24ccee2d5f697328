// Internal to the store: the store count of each declaration number ("DISG.DAT", see
// store_gen.cpp), moved on by every update that writes under a number, in the update's own store.
#pragma once
#include <string>

#include "declarations/store_tx.h"

namespace STORE {

// Moves NUMBER's count on (box 1 in any form; nothing for an empty one) as one of tx's writes.
void countStore(Tx& tx, const std::string& dir, const std::string& number);
// The same for the declaration of a continuation item's sheet key.
void countItemStore(Tx& tx, const std::string& dir, const std::string& itemKey);

// The whole content of a store-count file made again in place of one lost, cut or changed
// otherwise than by the stores: every counter at one value no earlier file held (see
// store_gen.cpp), so that no snapshot taken over an earlier count matches a number's state again.
std::string renewedCounts();

}  // namespace STORE
