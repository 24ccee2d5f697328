// The end-to-end kill tests: the real program started in a terminal with its kill armed, killed
// (SIGKILL) right after the n-th change it makes on the disk, started again so that the company
// choice completes what was stopped, and the stores then checked by the store checker (dstchk).
//
// A test's kills are split into ranges of changes, each its own test, so that no test runs long
// on a busy machine; each range lays out its folder once and puts it back with a plain copy before
// every run.
#pragma once
#include <functional>
#include <ostream>
#include <string>

#include "helpers/crashstates.h"
#include "helpers/tmux.h"

namespace KILLRUN {

// The command that starts the program on workstation 1, its kill armed at the k-th change counted
// from the first change of the file JOURNAL (none with k 0), each change counted told in the file
// REPORT of its working folder.
std::string command(int k, const std::string& journal);
constexpr const char* REPORT = ".killreport";

// After the keys of the change of a run started with command(k, ...): true when the program was
// killed; false when it still runs (its session goes on) or, with k 0, after a second. The wait is
// a bound for a store that hangs, many times what a store takes. A kill is checked against the
// report: it came right after change k, changes 1 to k made and no other.
bool killed(const TESTS::Tmux& t, int k);

// Starts the program in WORK, chooses the company on row DOWN of the list (where a stopped store is
// completed) and leaves it at once; the boxes it showed (the stores completed, its files'
// problems), one after the other, are what it told ("" when none came).
std::string choose(const std::string& work, int down = 0);

// The store checker on the company folder DIR with ARGS before it: its exit code and its output.
struct Checked {
    int rc = -1;
    std::string out;
};
Checked dstchk(const std::string& dir, const std::string& args = "--strict");

// The files of the declarations' stores in the company folder DIR ("DIS*", "DIPE.DAT", "BIS*"),
// by path, with their bytes.
CRASH::Folder declarationStores(const std::string& dir);

// A folder as it stands now, kept beside it, and put back whole before each run.
class Kept {
public:
    explicit Kept(const std::string& folder);
    ~Kept();
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    void putBack() const;

private:
    std::string folder, copy;
};

// Changes FIRST to LAST of a run (LAST 0: on until a run is not killed or a check says stop).
struct Range {
    int first = 1, last = 0;
    bool open() const { return last == 0; }
};
// "1to6", "13on": the range in a test's name.
std::string name(const Range& r);
inline std::ostream& operator<<(std::ostream& o, const Range& r) { return o << name(r); }

// For k from the range's first change on: the folder put back, RUN(k) (true when the program was
// killed), and on a kill AFTER(k) (false when the kill came past the store: nothing later to stop).
// Ends at the range's end, at a run not killed, or when AFTER says so; a run is not let past LIMIT.
// The last k run.
int eachKill(const Range& r, const Kept& kept, const std::function<bool(int)>& run,
             const std::function<bool(int)>& after, int limit = 100);

}  // namespace KILLRUN
