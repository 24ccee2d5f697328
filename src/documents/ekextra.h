// EKEXTRA: the side-data editors of a declaration (vehicles, packages, containers, tax bases,
// wine lines, additional codes, transport document, TIR data, transit carrier, guarantees, box 44)
// and the side files they keep beside the declaration: their names and their records. Every other
// module names and reads a side file only through the routines below.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "declarations/bod.h"

namespace EKEXTRA {

// ---- Names of the side files -------------------------------------------------------------------
// A side file is UMAS::PATH + the declaration number + an extension, and for the data of one goods
// item + the item's sheet suffix. Names are never cut.

// The number part of every side file's name, from box 1, a key or a number in any form: its blanks
// and leading zeros dropped, as the store matches a record with its key ("  0500 " and "500" name
// the same files). The routines below that take a number pass it through this one.
std::string SIDENUMBER(const std::string& number);
// The declaration number: SIDENUMBER of box 1 of the main page.
std::string DECLNUM();
// The sheet suffix of a goods item from the item-number box (box 3) of a continuation-sheet record:
// leading blanks, then leading zeros removed ("02" gives "2", "10" gives "10").
std::string SHEETSUFFIX(const std::string& box3);
// The suffix of the current item: "1" for the main page (sheet false), else from box 3 of the
// loaded continuation sheet.
std::string SHEETSUFFIX(bool sheet);
// UMAS::PATH + number + ext (".T44", ".TIT", ".EGR").
std::string SIDENAME(const std::string& number, const std::string& ext);
// UMAS::PATH + number + ext + suffix (".L", ".V", ".K", ".O" of one goods item).
std::string ITEMNAME(const std::string& number, const std::string& ext, const std::string& suffix);
// The sheet text of a container file: "01" for the main page, box 3 of the sheet as it stands.
std::string CONTAINERSHEET(bool sheet);
// The container file: UMAS::PATH + number + "." + sheet text.
std::string CONTAINERNAME(const std::string& number, const std::string& sheet);
// The name older installations gave it (the number cut to 8 characters); "" when the number has at
// most 8 characters, whose name never changed.
std::string OLDCONTAINERNAME(const std::string& number, const std::string& sheet);
// The same names for the current declaration (and, with sheet true, its loaded continuation sheet).
std::string SIDEFILE(const std::string& ext);
std::string ITEMFILE(const std::string& ext, bool sheet);
std::string CONTAINERFILE(bool sheet);

// The extensions of every side file the program makes under a declaration number: the
// declaration's own (".T44", ".TIT", ".EGR", the accompanying documents' values files) and those of
// each goods item given (1 the main page's, else a continuation item's number: ".V", ".K", ".O",
// ".L" + the item, the container file "." + the item in two digits, or in one as box 3 may hold it).
// Renumbering, copying from a template and deleting take this one list.
std::vector<std::string> SIDEEXTS(const std::vector<int>& items);
std::vector<std::string> ITEMEXTS(int item);
// Every item number a declaration can have (1..99): for a number whose items are not known.
std::vector<int> EVERYITEM();
// The goods item a side file's extension belongs to (".V2" gives 2, ".01" gives 1); 0 for a file of
// the declaration as a whole.
int ITEMOFEXT(const std::string& ext);
// Removes the side files of a number with the extensions given that exist.
void REMOVESIDE(const std::string& number, const std::vector<std::string>& exts);
// Whether EXT (".T44", ".v2", ...) is the extension of a side file the program makes (of the one
// list above, any item, any case).
bool ISSIDEEXT(const std::string& ext);
// The side files that stand under NUMBER, as the disk spells them (no folder part): of the names of
// the company folder beginning with the number and a point, only those whose rest is a side file's
// extension ("2001.XLS" and the snapshot "2001.OPN" are no side files). Only the names the folder
// can hold for the number are looked at, never each name of the list.
std::vector<std::string> SIDEFILESOF(const std::string& number);

// ---- The side files as the declaration was opened -------------------------------------------
// The side editors write their files as they go; the declaration in the editor keeps, in its
// snapshot UMAS::PATH + number + ".OPN", the state each side file had before its first write since
// the declaration was opened or last stored (written and flushed before that write). Leaving the
// declaration unstored puts the files back (files written since restored, files made since
// removed) and drops the snapshot; a store drops it within the store's own journaled store, so
// the files then stand as stored. A snapshot left behind by a workstation that stopped is put back
// when the number is next claimed: a declaration never stored, or stopped before its store, keeps
// none of the side data written since it was opened.
// A snapshot names the company folder (the identity of the declarations' count file), its number
// and the stored state of the number it was taken over (the caller's `storedState`: a short text
// that changes with every store, deletion or renumbering of the declaration under the number, and
// is one fixed text for a number no declaration holds). Only a snapshot whose three match is put
// back; any other is kept aside as "<number>.OP1" (".OP2", ... never over one kept before: no side
// file has such a name) and the clerk is told.
// Which side files an operation takes: every one, those of the continuation items (every item but
// the main page's), or those of one item.
struct SIDESCOPE {
    enum Kind { ALL, SHEETS, ITEM } kind = ALL;
    int item = 0;
    bool holds(const std::string& ext) const;
};

// The keeping of the side files of the declaration in the editor: its session (number, token,
// stored state), what it kept in memory and in its snapshot, and what waits to be told. One
// declaration editor runs at a time: the program has one keeping, reached through KEEPING().
class SideKeeping {
public:
    // A side file as the session kept it: its extension, whether it existed, its bytes.
    struct Kept {
        std::string ext;
        bool existed = false;
        std::string bytes;
    };
    // A snapshot's content: the session's token, the folder's identity ("" when it had no count
    // file), the number, the stored state it was taken over and the files kept.
    struct Snapshot {
        std::string token, folder, number, state;
        std::vector<Kept> files;
    };

    // Call once the number is claimed (no other workstation works on it) and any stopped store of
    // the declarations is completed. A snapshot a stopped session left for the number, taken in
    // this folder for this number over STOREDSTATE (the number's state now), is put back. One that
    // is not (taken over another state: a store was made since, or an older copy was put back; of
    // another folder; copied under another number; damaged or cut; of an older version, which
    // names none of them) is kept aside, no side file touched. Gives the notice to show the clerk
    // (code page 737), "" when there is nothing to tell: "ΑΡΧΕΙΟ 2001.OPN ΔΕΝ ΑΝΗΚΕΙ ΣΤΗ
    // ΔΙΑΣΑΦΗΣΗ - ΦΥΛΑΧΤΗΚΕ ΩΣ 2001.OP1", or for one that fails its check the journals' "ΑΡΧΕΙΟ
    // 2001.OPN ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ 2001.OP1".
    std::string recover(const std::string& number, const std::string& storedState);
    // The declaration of this number (box 1 without blanks) is in the editor now, its side files
    // as they stand, the number's stored state STOREDSTATE; "" none. Call it again with the same
    // number after every store of the declaration, with the state the store left: the files a
    // store left kept (another scope's) stay kept, now over that state, and a snapshot begun after
    // the store is taken over it (else a stop would find the snapshot over a state no longer
    // stored, and keep it aside instead of putting it back).
    void begin(const std::string& number, const std::string& storedState);
    // begin again for the declaration in the editor after a store that wrote under its number and
    // did not go through it (a continuation item stored or deleted): nothing when NUMBER is not the
    // declaration in the editor.
    void over(const std::string& number, const std::string& storedState);
    // Before a side file (a path UMAS::PATH + number + extension) is written or removed: its state
    // is kept (in memory and in the snapshot) when it is a file of the declaration in the editor
    // not kept yet. A file under the snapshot's name that is not the session's own is kept aside
    // first and told; a stopped session's that waited there since the opening stays, and the write
    // is counted unkept.
    void keep(const std::string& path);
    // A kept file of the scope stands otherwise than it was kept, or one was written unkept.
    bool changed(const SIDESCOPE& s);
    // Leaving unstored: the kept files of the scope put back (as the session keeps them in
    // memory), and no longer kept; those written unkept are told to stay.
    void restore(const SIDESCOPE& s);
    // Stored: the kept files of the scope stand as they are (call inside the store's group, whose
    // store then drops them from the snapshot with it).
    void commit(const SIDESCOPE& s);
    // Some side file of the declaration in the editor is kept, or was written unkept (a store then
    // commits it).
    bool pending() const;
    // The session looks at its snapshot's file (call before a store of the declaration, the
    // notices then taken with told()): one put in its place or removed since it was written is
    // told, what stands there kept aside, and the session's own written again. keep, changed,
    // restore and begin look too.
    void check();
    // Who tells the clerk at once what keep and changed find (the declaration editor's message
    // box); none: those notices wait for told() too. The others always wait (a store's group may
    // be open while they are found).
    void tellBy(std::function<void(const std::string&)> fn);
    // The notices that wait (code page 737), taken: a snapshot's file found replaced ("ΑΡΧΕΙΟ
    // 201.OPN ΑΝΤΙΚΑΤΑΣΤΑΘΗΚΕ - ΦΥΛΑΧΤΗΚΕ ΩΣ 201.OP1"), removed ("ΑΡΧΕΙΟ 201.OPN ΔΕΝ ΥΠΗΡΧΕ -
    // ΓΡΑΦΤΗΚΕ ΞΑΝΑ") or in the way of the first write; a stopped session's snapshot that waits
    // ("ΑΡΧΕΙΟ 2001.OPN ΣΕ ΑΝΑΜΟΝΗ - ΟΙ ΑΛΛΑΓΕΣ ΘΑ ΜΕΙΝΟΥΝ ΚΑΙ ΧΩΡΙΣ ΚΑΤΑΧΩΡΗΣΗ", before the first
    // side write), and the changes it could not undo left ("ΟΙ ΑΛΛΑΓΕΣ ΣΤΑ ΑΡΧΕΙΑ ΤΗΣ ΔΙΑΣΑΦΗΣΗΣ
    // 2001 ΕΜΕΙΝΑΝ - ΔΕΝ ΑΝΑΙΡΕΘΗΚΑΝ").
    std::vector<std::string> told();

private:
    // The declaration in the editor: its number ("" none), its session's token and the stored
    // state it is worked on over.
    std::string sessionNumber, sessionToken, sessionState;
    // What the session keeps, in memory as well as in its snapshot's file: the file on the disk is
    // what a stop leaves to the next claim; the memory is what the session itself puts back, so
    // that a file replaced or removed under the snapshot's name while it works (a backup's copy put
    // back) takes nothing of its own changes from it. `mine.files` empty: nothing kept (no file).
    Snapshot mine;
    // The session opened while another session's snapshot of the number waited under its name (the
    // opening could not put it back: the stores are held back): that one must stay for the claim
    // that puts it back, so this session keeps nothing of its own, and its side writes cannot be
    // undone.
    bool waiting = false, waitingTold = false;
    // The side files this session wrote that it could not keep (see `waiting`), by extension.
    std::vector<std::string> unkept;
    // What the clerk is to be told, and who tells it at once (see tellBy).
    std::vector<std::string> toTell;
    std::function<void(const std::string&)> teller;

    bool onDisk() const;
    void save();
    void tell(std::string notice, bool now);
    void lookAtOwn(bool now);
    bool isUnkept(const SIDESCOPE& scope) const;
    void dropUnkept(const SIDESCOPE& scope, bool leaving);
};
// The program's keeping of the side files.
SideKeeping& KEEPING();

// ---- Records of the side files -----------------------------------------------------------------
// Each decode takes a file image of any length: a short image fills the start of the table and
// leaves the rest empty, a longer one fills the table only; no text exceeds its capacity. Each
// encode gives the exact file image (texts zero-padded). Each write replaces the file whole
// (temporary file, flush, rename), the file's state kept first for the declaration in the editor
// (SideKeeping::keep); a missing file reads as an empty table.

// The box-40 reference grid ".L" + suffix: 45 rows of 8 cells of string[20].
struct TDILOS {
    static constexpr size_t SIZE = 7560;
    static constexpr int ROWS = 45, COLS = 8, CAP = 20;
    std::array<std::array<std::string, COLS>, ROWS> C;  // C[row 0..44][column 0..7]
    std::string& at(int row, int col) { return C[size_t(row - 1)][size_t(col - 1)]; }  // 1-based
    const std::string& at(int row, int col) const { return C[size_t(row - 1)][size_t(col - 1)]; }
    std::string encode() const;
    static TDILOS decode(const std::string& bytes);
    bool operator==(const TDILOS&) const = default;
};

// The box-44 list ".T44": 17 rows of a code and a reference, string[21] each (older files: 646
// bytes of string[18]). Rows 1..15 are documents, 16 and 17 special mentions.
struct THESI44 {
    static constexpr size_t SIZE = 748, OLD_SIZE = 646;
    static constexpr int ROWS = 17, CAP = 21, OLD_CAP = 18;
    std::array<std::string, ROWS> CODE, REF;  // [row 0..16]
    std::string encode() const;
    // A 646-byte image is read in the older layout, any other from its start.
    static THESI44 decode(const std::string& bytes);
    bool operator==(const THESI44&) const = default;
};

// The TIR data ".TIT": four texts of string[17] (older files: at most 64 bytes of string[15]).
struct ST_TIR {
    static constexpr size_t SIZE = 72, OLD_SIZE = 64;
    static constexpr int CAP = 17, OLD_CAP = 15;
    std::array<std::string, 4> T;  // [0..3]: carnet reference, identification, office, free text
    std::string encode() const;
    // An image of at most 64 bytes is read in the older layout, a longer one from its start.
    static ST_TIR decode(const std::string& bytes);
    bool operator==(const ST_TIR&) const = default;
};

// The container numbers of a page: 90 entries of string[11].
struct CONTBUF {
    static constexpr size_t SIZE = 1080;
    static constexpr int ENTRIES = 90, CAP = 11;
    std::array<std::string, ENTRIES> E;  // [0..89]
    std::string encode() const;
    static CONTBUF decode(const std::string& bytes);
    bool operator==(const CONTBUF&) const = default;
};

// The transport document ".EGR": two text lines, the code (4) and the number (18).
struct EGRDOC {
    static constexpr int CODE_CAP = 4, NAME_CAP = 18;
    std::string EGGRCODE, EGGRNAME;
    std::string encode() const;  // two lines ended by CR LF
    static EGRDOC decode(const std::string& bytes);
    bool operator==(const EGRDOC&) const = default;
};

// The tax bases of a goods item ".V" + suffix: 10 lines of code (15), description (25) and amount
// (11, right-justified).
struct TVAS {
    std::string VASCODE, VASPER, VASPOSOT;
    bool operator==(const TVAS&) const = default;
};
struct VASTABLE {
    static constexpr size_t SIZE = 540, REC = 54;
    static constexpr int LINES = 10;
    std::array<TVAS, LINES> L;  // [0..9]
    bool any() const;           // a line has a code
    std::string encode() const;
    static VASTABLE decode(const std::string& bytes);
    bool operator==(const VASTABLE&) const = default;
};

// The wines of a goods item ".K" + suffix: 40 lines of code (10) and quantity (11, right-justified).
struct TKRAS {
    std::string KRASCODE, KRASPOSOT;
    bool operator==(const TKRAS&) const = default;
};
struct KRASTABLE {
    static constexpr size_t SIZE = 920, REC = 23;
    static constexpr int LINES = 40;
    std::array<TKRAS, LINES> L;  // [0..39]
    bool any() const;            // a line has a code
    double total() const;        // the quantities of the lines that have a code
    std::string encode() const;
    static KRASTABLE decode(const std::string& bytes);
    bool operator==(const KRASTABLE&) const = default;
};

// The vehicles of a goods item ".O" + suffix: 200 MOT records.
struct PINAYT {
    static constexpr size_t SIZE = 51200;
    static constexpr int CARS = 200;
    std::array<BOD::MOT, CARS> V;  // [0..199]
    bool any() const;              // a vehicle has its kind (ON)
    std::string encode() const;
    static PINAYT decode(const std::string& bytes);
    bool operator==(const PINAYT&) const = default;
};

// Readers: false when the file is missing (the table is then empty).
bool READGRID(const std::string& name, TDILOS& t);
void WRITEGRID(const std::string& name, const TDILOS& t);
// oldLayout (optional) tells whether the file is the 646-byte layout.
bool READT44(const std::string& name, THESI44& t, bool* oldLayout = nullptr);
void WRITET44(const std::string& name, const THESI44& t);
bool READTIT(const std::string& name, ST_TIR& t);
void WRITETIT(const std::string& name, const ST_TIR& t);
bool READCONT(const std::string& name, CONTBUF& t);
void WRITECONT(const std::string& name, const CONTBUF& t);
bool READEGR(const std::string& name, EGRDOC& t);
void WRITEEGR(const std::string& name, const EGRDOC& t);
bool READVAS(const std::string& name, VASTABLE& t);
bool READKRAS(const std::string& name, KRASTABLE& t);
bool READCARS(const std::string& name, PINAYT& t);
// The per-item lists are written whole while a line counts; a list with no line that counts
// removes its file, so that emptied lines do not come back.
void WRITEVAS(const std::string& name, const VASTABLE& t);
void WRITEKRAS(const std::string& name, const KRASTABLE& t);
void WRITECARS(const std::string& name, const PINAYT& t);

// "Eggiisi.txt" in the working folder: the guarantee number entered last (first line, at most 20
// characters; "" when the file is missing).
constexpr const char* EGGIISI = "Eggiisi.txt";
constexpr int EGGIISI_CAP = 20;
bool READEGGIISI(std::string& number);
void WRITEEGGIISI(const std::string& number);

// The declaration editors' legend (BOD::GM1) with the arrows (characters 24 and 25) in entry 7.
UMAS::FUN GM1ARROWS();
// The vehicle editors' legend, [1..4]: Esc, PgUp/PgDn, F9, F8.
extern const UMAS::FUN GMAYT;

// ---- The editors ------------------------------------------------------------------------------
void AYT(BOD::SCB DI, BOD::GGV G, int VC, int KLASI, const std::string& CODEKLASI, const std::string& EXT,
         BOD::MOT& MAC);
void SYSKEYASIES(BOD::SCB DI, BOD::GGV G, int VC, BOD::MOT& MAC);
void CONTAINER_NUMS(bool B);
void GIVEVASIS(BOD::SCB DI, BOD::GGV G, int VC);
void KRASIA(BOD::SCB DI, BOD::GGV G, int VC);
void GIVEPROSTHETA();
void EGGMETAF();
void STOIXIA_TIR();
void T1_ASFAL();
void EGGIMP();
void DIAM44();
void AYTEXTRA();

// The ISO 6346 check digit of a container number typed as 4 capital letters and 6 digits; "?"
// when the text does not fit that pattern (a shorter text included).
char CONTAINER_DIGIT(const std::string& S);
// The letter values of ISO 6346 (A 10, B..K 12..21, L..U 23..32, V..Z 34..38); -1 for others.
int ISO6346VALUE(char c);
// A tax-base code from a goods code written 8 digits, point, 2 digits, point, 4 digits: the ten
// digits, a blank and the four digits.
std::string VASCODEOF(const std::string& KV);
// One line of a vehicle import file: false when it is no vehicle (its first character is not a
// digit); fields 2 and 3 (tab-separated, each taken only when a tab follows it) go into AP (25) and
// AK (20), which keep their value otherwise.
bool IMPORTLINE(const std::string& line, std::string& AP, std::string& AK);
// Boxes 92..95 of the main page from the box-44 list.
void CONDENSE44(const THESI44& t);

}  // namespace EKEXTRA
