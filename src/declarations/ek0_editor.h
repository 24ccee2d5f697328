// Internal to the declaration editor: the state of one run of EK0::DISF shared by its files
// (the box loop and keys, the box rules, the declaration number).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "declarations/bod.h"
#include "platform/console.h"
#include "screen/scr.h"

namespace EK0 {

struct Disf {
    std::string KD, EXT;
    int YPOD = 0;
    int VV = 1;   // current box
    int K = 0;    // exit code of the last input
    std::array<int, 5> PP{1, 1, 1, 1, 1};
    int YR = 1;
    SCR::SOC ST;
    bool leave = false;
    bool hint = false;  // mask 20 is shown for the current box
    std::vector<PLAT::Cell> saved;

    void run();
    // Box loop helpers.
    void pass();
    void dispatch();
    void redraw();
    void follow();  // LL follows the current box
    void next();
    void prev();
    void scrollUp();
    void scrollDown();
    void pageUp();
    void pageDown();
    void mouse();
    bool countChecks();
    void store();
    // F4 refused before the store: why, told as the store's own refusals are.
    void refusedStore(const std::string& why);
    void leaveAsk();
    // The snapshot of the side files looked at, what it found told (a replaced one).
    void tellKeeping();
    void DIAG(bool YP);
    void CLLS();
    void SUMKOLLA();
    void F10();
    void NEASTATAXIA();
    void calculator();
    void PUTCLIP(int LAST);
    void PELI(int VA);
    std::string help(int v) const;
    // Whether Tab and the lookup of box v work on the customer files in this kind.
    bool customerBox(int v) const;
    // Box rules (KEY) and the declaration number.
    void KEY(int V, int STA);
    void box1();
    // Tab (or a right click) on box 1: the number proposed for a new declaration (PROPOSENODIAS).
    void proposeNumber();
    // Opens the number TM under "FDIA" held as an opening; what the clerk must be told (after
    // "FDIA" is free), or nothing. sound: no store waits, so a free number's leftovers may go.
    std::string FERE(bool sound);
    // The stored version at XN read before it is deleted: its date and customer for the deletion,
    // or, when it cannot be read, marked unread (BOD.BUNREAD).
    void readToDelete();
    void unread();
    // The continuation records of TM: deleted (KX2) and/or copied under NTM (KX1). Called within a
    // group of updates (STORE::Group), under "FDIA" and "FBIS".
    void DALLB(bool KX1, bool KX2, const std::string& NTM);
    // Leaving the declaration in the form for the number TM (not renumbering it): its side files
    // are put back as it was opened, then TM is opened (FERE) under "FDIA", a stopped store
    // completed and a stopped session's snapshot of TM put back first.
    void openOther();
    // The declaration of NUMBER is in the editor now: its side files kept as they stand.
    void beginKeeping(const std::string& number);
    // The goods items of a declaration number whose side files go with it: 1 (the main page) and
    // each item stored under the number.
    std::vector<int> itemNumbers(const std::string& number);
    // The side files of a declaration (those of its goods items given), changed inside the open
    // group of its store (STORE::Group), whose one store makes them with the declaration: copied
    // from a template (FCOPY), moved to a new number, removed with the declaration.
    // followingSideFiles moves them (moved: a stored version went from the old number) or, from a
    // template (YPOD), copies them, the template's own put back as it was opened.
    void FCOPY(const std::string& SOUR, const std::string& DEST, const std::vector<int>& items);
    void renameSideFiles(const std::string& from, const std::string& to, const std::vector<int>& items);
    void deleteSideFiles(const std::string& number, const std::vector<int>& items);
    void followingSideFiles(bool moved, const std::string& from, const std::string& to, const std::vector<int>& items);
    // A number the index calls free (no entry, the list sound): every side file left under it (a
    // declaration never stored, an older version's leftovers) removed when the record file agrees
    // that no declaration of it is stored, but those of a continuation item the items' index holds
    // under the number; else (the record file holds one, or the items' list cannot be read soundly)
    // nothing is removed and the damage is given, naming the index, for the clerk. Only the names
    // the folder can hold for the number are looked at, and the record file and the items' index
    // are read only when a leftover is there.
    std::string clearNumber(const std::string& number);
    void recompute();
    bool hasHint(int V) const;
    // The rules of the boxes other than the number, the date and the tax and value lines.
    void RULES(int V, int STA);
    bool ruleHint(int V) const;
    bool READANAF(std::string& S);
};

// A notice on row 23 (mask 58) until the clerk's next key, which clears it and acts (SCR::TELL).
void message(const std::string& cp737);
// Notices told together: one above another, gone together with that one key.
void message(const std::vector<std::string>& lines);
// The unsigned value of a box text as the counts use it (Val): digits after leading blanks,
// anything else gives 0.
int uval(const std::string& s);
// Box 1 as PNU gives it trimmed (no blanks, no leading zeros).
std::string numberText(const std::string& box1);

}  // namespace EK0
